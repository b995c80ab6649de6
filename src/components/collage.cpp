/*
 * Turns mouse input, timer ticks and program calls into a selection and a scroll position over
 * items that a data manager supplies and an arrangement lays out. The mouse handlers hit-test
 * through the arrangement and hand the item to ChangeSelection, which runs a callback that may
 * scroll and an after step that may repaint. Load creates the two helpers and Prepare then links
 * them to the collage, so Load has to come first. Scroll position, page size and extent are in the
 * same position units, and -1 stands for no item.
 */
#include "components/collage.h"

#include "components/component_host.h"
#include "engine/drawing_services.h"
#include "engine/page.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "engine/product_services.h"
#include "foundation/error_report.h"
#include "graphics/slate.h"
#include "platform/gdi/gdi.h"
#include "platform/window/codes.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <new>

namespace {

// Ticks until the step grows; with a period of 100 ms that is about one second.
constexpr i32 kAutoScrollTicks = 10;
// Bounds the step, so the growth formula in OnTimer stays far from overflow.
constexpr i32 kMaxAutoScrollStep = 0xFFF;
constexpr u32 kAutoScrollPeriod = 100;

void ReportName(u16 messageId, const QVCString& name) {
    ReportError(LoadMessageText(messageId, name), 0x170, "Collage", __LINE__, __DATE__, __TIME__);
}

// The colour that stands for see-through: the current palette's entry of the transparent index when its
// flags are 0, else black.
QVCColour TransparentColour() {
    QVCProduct* app = GetApplication();
    if (app == nullptr) return QVCColour(0, 0, 0);
    const auto palette = static_cast<plat::PaletteHandle>(app->GetCurrentPalette());
    plat::PaletteEntry entry;
    if (plat::GetPaletteEntries(palette, Product().GetTransparentIndex(), 1, &entry) != 1 || entry.flags != 0)
        return QVCColour(0, 0, 0);
    return QVCColour(entry.red, entry.green, entry.blue);
}

bool SameColour(const QVCColour& a, const QVCColour& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

} // namespace

QVCDisplayObject* CreateCollage() { return new (std::nothrow) QVCCollage; }

QVCCollage::QVCCollage() {
    QVCArrangementName::EnsureRegistrySorted();
    QVCDataManagerName::EnsureRegistrySorted();
}

QVCCollage::~QVCCollage() {
    StopAutoScroll();
    // The partner hears this while the arrangement and the data manager still exist, so its
    // handler can still reach them through the collage.
    TellPartner(kPartnerCollageDestroyed, 0);
    delete m_Arrangement;
    delete m_DataManager;
}

void QVCCollage::TellPartner(u32 code, u32 value) {
    if (m_Partner != nullptr) m_Partner->OnPartnerNotify(code, 0, value, 0);
}

void QVCCollage::StopAutoScroll() {
    if (!m_TimerRunning) return;
    ComponentHost().StopTimer(this, m_TimerSlot);
    m_TimerRunning = 0;
    m_TimerSlot = -1;
}

// The stream order is fixed: base object, background, orientation, data manager name, arrangement
// name, then the data of the manager and of the arrangement. A failure answers 0 and leaves a
// helper already created to the destructor.
i16 QVCCollage::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (QVCDisplayObject::Load(stream, owner, className) != 1) return 0;
    QVCStream& s = *stream;
    ReadColour(s, m_Background);
    ReadU16BE(s, m_Horizontal);
    ReadName(s, m_DataManagerName);
    if (s.HadShortRead()) return 0;
    m_DataManager = CreateDataManager(m_DataManagerName);
    if (m_DataManager == nullptr) {
        ReportName(2801, m_DataManagerName.GetAskedName());
        return 0;
    }
    ReadName(s, m_ArrangementName);
    if (s.HadShortRead()) return 0;
    m_Arrangement = CreateArrangement(m_ArrangementName);
    if (m_Arrangement == nullptr) {
        ReportName(2800, m_ArrangementName.GetAskedName());
        return 0;
    }
    if (!m_DataManager->Load(stream) || !m_Arrangement->Load(stream)) return 0;
    return s.HadShortRead() ? 0 : 1;
}

i16 QVCCollage::Prepare() {
    SetStyle(kStyleOwnCapture);
    if (m_DataManager == nullptr || m_Arrangement == nullptr) return 1;
    m_DataManager->m_Collage = this;
    m_Arrangement->m_Collage = this;
    // Orientation comes before Attach and UpdatePageSize, because AxisLength asks the arrangement
    // which side of the rectangle to measure.
    if (m_Horizontal) m_Arrangement->SetHorizontal(1);
    m_DataManager->Attach(this);
    m_Arrangement->Attach(this);
    UpdatePageSize();
    return 1;
}

// Worked out in 64 bits, as a rectangle reaching across the whole i32 range is longer than an i32
// can hold.
i64 QVCCollage::AxisLength() const {
    return m_Arrangement == nullptr || m_Arrangement->IsVertical() ? i64{m_Rect.bottom} - m_Rect.top
                                                                   : i64{m_Rect.right} - m_Rect.left;
}

i32 QVCCollage::UpdatePageSize() {
    const i64 length = AxisLength();
    const i32 unit = m_Arrangement ? m_Arrangement->m_UnitSize : 1;
    // Whole units count and the rest is dropped: a length of 105 with units of 10 gives a page of
    // 10. A unit of 1 or less leaves the length as it is.
    i64 page = unit > 1 ? length / unit : length;
    m_PageSize = static_cast<i32>(std::clamp<i64>(page, 0, INT32_MAX));
    return m_PageSize;
}

i32 QVCCollage::ShownLength() const {
    const bool vertical = m_Arrangement == nullptr || m_Arrangement->IsVertical();
    const i64 screen = plat::GetSystemMetrics(vertical ? plat::SM_CYSCREEN : plat::SM_CXSCREEN);
    return static_cast<i32>(std::clamp<i64>(std::min(AxisLength(), screen), 0, INT32_MAX));
}

i32 QVCCollage::VisibleEnd() const {
    const i32 extent = m_Arrangement ? m_Arrangement->GetExtent() : 0;
    // With extent 50, page 10 and scroll position 5 the visible part ends at 15; with extent 8
    // everything fits and the end is 8.
    if (extent > m_PageSize) return static_cast<i32>(std::min<i64>(i64{m_ScrollPosition} + m_PageSize, INT32_MAX));
    return extent;
}

i32 QVCCollage::HitTest(QVCPoint point) { return m_Arrangement ? m_Arrangement->HitTest(point, this) : -1; }

i32 QVCCollage::ItemStart(i32 index) {
    if (index == -1 || m_Arrangement == nullptr) return -1;
    return m_Arrangement->ItemStart(index);
}

i32 QVCCollage::ItemEnd(i32 index) {
    if (index == -1 || m_Arrangement == nullptr) return -1;
    return m_Arrangement->ItemEnd(index);
}

// The data manager's select hook has the last word: it may answer another index than the one asked
// for, or the current selection to refuse the change. The callback decides about scrolling and
// receives the step to run if it scrolls. The partner is told the reason, not the index, even when
// the selection stays the same.
void QVCCollage::ChangeSelection(i32 index, i32 reason, Callback callback, After after) {
    i32 chosen = index;
    if (m_DataManager != nullptr) {
        QVCItemRef item(m_DataManager, index, this);
        chosen = m_DataManager->m_Select(item, reason, m_Selection);
    }
    // For an unchanged selection the after step goes to the callback, so with
    // ScrollSelectionIntoView a repaint happens just when the view moves.
    if (chosen == m_Selection) {
        (this->*callback)(after);
    } else {
        // Stored before the callback, which reads m_Selection to find where to scroll. The
        // callback gets Nothing and after runs once behind it, so a scroll and a new selection
        // share one repaint.
        m_Selection = chosen;
        (this->*callback)(&QVCCollage::Nothing);
        (this->*after)();
    }
    TellPartner(kPartnerSelection, static_cast<u32>(reason));
}

// Clamps the position so that the last page stays full: with extent 50 and page 10, a request for
// 45 ends at 40. If everything fits or the position stays the same, neither after nor the partner
// is called.
void QVCCollage::ScrollTo(i32 position, After after) {
    if (m_Arrangement == nullptr) return;
    const i32 extent = m_Arrangement->GetExtent();
    if (extent <= m_PageSize) return;
    position = std::clamp(position, 0, extent - m_PageSize);
    if (position == m_ScrollPosition) return;
    m_ScrollPosition = position;
    // The pointer stands still while the items move under it, so the hover item is looked up
    // again.
    if (m_Hover != -1) m_Hover = HitTest(m_LastPoint);
    (this->*after)();
    TellPartner(kPartnerScrolled, 0);
}

// Scrolls as little as needed. With page 10 at position 0, an item from 12 to 13 moves the view to
// 3. The minimum with the item's start brings back an item above the view, and shows the beginning
// of one longer than the page.
void QVCCollage::ScrollSelectionIntoView(After after) {
    if (m_Selection == -1) return;
    i32 top = m_ScrollPosition;
    const i32 end = ItemEnd(m_Selection);
    if (end > VisibleEnd()) top = end - m_PageSize;
    ScrollTo(std::min(top, ItemStart(m_Selection)), after);
}

void QVCCollage::ScrollSelectionToTop(After after) {
    if (m_Selection == -1) return;
    ScrollTo(ItemStart(m_Selection), after);
}

// The extent is set from the end of the last item before the selection changes, because ScrollTo
// clamps against it. Neither step passed on here repaints.
void QVCCollage::Refresh(i32 index) {
    if (m_DataManager == nullptr || m_Arrangement == nullptr) return;
    m_DataManager->Refresh();
    const i32 last = m_Arrangement->Previous(-1);
    m_Arrangement->SetExtent(last == -1 ? 0 : m_DataManager->ItemEnd(last));
    TellPartner(kPartnerRefreshed, 0);
    SelectItemThen(index, &QVCCollage::ScrollSelectionIntoView, &QVCCollage::Nothing);
}

void QVCCollage::Redraw() {
    if (QVCPanelObject* panel = GetPanel()) panel->Paint(nullptr, &m_Rect, 1);
}

void QVCCollage::UpdateCursor(i32 index) {
    if (index == -1 || m_DataManager == nullptr) {
        Product().SetCursorByName(QVCString("Arrow"));
        return;
    }
    QVCItemRef item(m_DataManager, index, this);
    m_DataManager->m_SetCursor(item);
}

void QVCCollage::Disable(u16 repaint) {
    SetState(kStateDisabled);
    if (repaint) Redraw();
}

void QVCCollage::Enable(u16 repaint) {
    ClearState(kStateDisabled);
    if (repaint) Redraw();
}

QVCDisplayObject* QVCCollage::SetPartner(QVCDisplayObject* partner) {
    QVCDisplayObject* previous = m_Partner.Get();
    m_Partner = partner;
    return previous;
}

i16 QVCCollage::Draw(QVCSlate* slate, const QVCRect* area) {
    if (m_Arrangement == nullptr) return 1;
    const QVCRect clip = area ? CommonRect(*area, m_Rect) : m_Rect;
    QVCClipGuard clipped(slate, clip);
    // A background equal to the transparent colour is left unfilled, so what is already on the
    // slate shows through.
    if (!SameColour(m_Background, TransparentColour())) Drawing().FillSolid(slate, m_Rect, m_Background);
    return m_Arrangement->Draw(slate, &clip, this);
}

// Right and bottom edges lie outside the rectangle: for 0 to 100, an x of 130 becomes 99. The far
// edge is handled before the near one, so an empty rectangle gives its left or top edge.
QVCPoint QVCCollage::ClampIntoRect(QVCPoint p, bool* outside) const {
    const QVCPoint before = p;
    // The last pixel before an edge; an edge at the bottom of the range has none and stands for it.
    const auto lastBefore = [](i32 edge) { return edge == INT32_MIN ? edge : edge - 1; };
    if (p.x >= m_Rect.right) p.x = lastBefore(m_Rect.right);
    if (p.x < m_Rect.left) p.x = m_Rect.left;
    if (p.y >= m_Rect.bottom) p.y = lastBefore(m_Rect.bottom);
    if (p.y < m_Rect.top) p.y = m_Rect.top;
    *outside = p.x != before.x || p.y != before.y;
    return p;
}

i16 QVCCollage::OnMouseDown(const QVCPoint* point) {
    if (point == nullptr) return 0;
    m_LastPoint = *point;
    if (!m_Rect.Contains(*point)) return 0;
    if (TestState(kStateDisabled)) return 1;
    const i32 item = HitTest(*point);
    UpdateCursor(item);
    if (item == -1) return 0;
    // With the capture, moves beyond the rectangle still arrive here and OnMouseMove can treat
    // them as a drag.
    if (QVCPanelObject* panel = GetPanel()) panel->SetCaptureObject(this);
    m_Hover = -1;
    ChangeSelection(item, kSelectByPress, &QVCCollage::ScrollSelectionIntoView, &QVCCollage::Redraw);
    if (!m_TimerRunning) {
        m_Step = 1;
        m_CountDown = kAutoScrollTicks;
        m_Wait = 1;
        m_Direction = 0;
        // The flag records whether the start succeeded, so StopAutoScroll does nothing when no
        // timer was obtained.
        m_TimerRunning = ComponentHost().StartTimer(this, &m_TimerSlot, kAutoScrollPeriod) ? 1 : 0;
    }
    return 1;
}

i16 QVCCollage::OnClick(const QVCPoint* point, u16 /*flags*/) {
    if (point == nullptr) return 0;
    m_LastPoint = *point;
    // Capture and timer end before the tests below, so a release outside the rectangle, or on a
    // disabled collage, ends the drag too.
    Product().ReleaseMouseCapture();
    StopAutoScroll();
    if (!m_Rect.Contains(*point)) return 0;
    if (TestState(kStateDisabled)) return 1;
    const i32 item = HitTest(*point);
    UpdateCursor(item);
    if (item == -1) return 0;
    ChangeSelection(item, kSelectByRelease, &QVCCollage::ScrollSelectionIntoView, &QVCCollage::Redraw);
    return 1;
}

i16 QVCCollage::OnDoubleClick(const QVCPoint* point) {
    if (point == nullptr) return 0;
    m_LastPoint = *point;
    if (!m_Rect.Contains(*point)) return 0;
    if (TestState(kStateDisabled)) return 1;
    if (m_DataManager != nullptr) {
        // Acts on the selection, which the press has already set, not on the item under the point.
        // Without a selection the hook gets index -1.
        QVCItemRef item(m_DataManager, m_Selection, this);
        m_DataManager->m_DoubleClick(item, 0);
    }
    return 1;
}

i16 QVCCollage::OnMouseMove(const QVCPoint* point) {
    if (point == nullptr) return 0;
    bool outside = false;
    // The clamped point lets a drag past an edge select the item at that edge.
    m_LastPoint = ClampIntoRect(*point, &outside);
    const i32 item = HitTest(m_LastPoint);
    UpdateCursor(item);
    if (TestState(kStateDisabled)) return 1;
    if (item == -1) return 0;
    QVCPanelObject* panel = GetPanel();
    // A drag needs both levels of capture: the panel must have given it to this object and the
    // page to that panel.
    const bool held = panel != nullptr && panel->GetCaptureObject() == this && panel->GetPage() != nullptr &&
                      panel->GetPage()->GetCapturePanel() == panel;
    if (held && item != m_Selection) {
        m_Hover = -1;
        ChangeSelection(item, kSelectByDrag, &QVCCollage::ScrollSelectionIntoView, &QVCCollage::Redraw);
        return 1;
    }
    if (m_DataManager == nullptr || !m_DataManager->m_Hover) return 1;
    if (outside) {
        if (m_Hover != -1) {
            m_Hover = -1;
            Redraw();
        }
    } else if (item != m_Hover) {
        m_Hover = item;
        Redraw();
    }
    return 1;
}

i16 QVCCollage::OnMouseLeave() {
    if (m_Hover != -1 && m_DataManager != nullptr && m_DataManager->m_Hover) {
        m_Hover = -1;
        Redraw();
    }
    return 1;
}

// While the pointer is outside, scrolls by the current step towards it and selects the item at
// that edge. The step grows after each full countdown: 1, 2, 3, 5, 9 and so on up to the maximum.
i16 QVCCollage::OnTimer(const QVCTimerMessage* /*message*/) {
    if (--m_Wait != 0) return 1;
    if (--m_CountDown == 0) {
        m_CountDown = kAutoScrollTicks;
        m_Step = std::min((7 * m_Step + 1) / 4, kMaxAutoScrollStep);
    }
    m_Wait = 1;
    QVCPoint p;
    QVCPanelObject* panel = GetPanel();
    if (panel != nullptr) panel->GetCursorPos(&p);
    if (m_Rect.Contains(p) || m_Arrangement == nullptr) return 1;
    const bool vertical = m_Arrangement->IsVertical();
    // The middle of the rectangle decides the direction, so a pointer beside a vertical collage
    // also scrolls, up from the upper half and down from the lower one.
    const i64 line = vertical ? m_Rect.top + (i64{m_Rect.bottom} - m_Rect.top) / 2
                              : m_Rect.left + (i64{m_Rect.right} - m_Rect.left) / 2;
    const i32 direction = (vertical ? p.y : p.x) < line ? -1 : 1;
    if (m_Direction != 0 && m_Direction != direction) {
        // Turning round starts again slowly instead of keeping the speed gained the other way.
        m_Step = 1;
        m_CountDown = kAutoScrollTicks;
        m_Wait = 1;
    }
    m_Direction = direction;
    if (direction < 0 && m_ScrollPosition != 0) {
        ScrollTo(m_ScrollPosition - m_Step, &QVCCollage::Nothing);
    } else if (direction > 0 && VisibleEnd() != m_Arrangement->GetExtent()) {
        ScrollTo(static_cast<i32>(std::min<i64>(i64{m_ScrollPosition} + m_Step, INT32_MAX)), &QVCCollage::Nothing);
    } else {
        return 1;
    }
    bool outside = false;
    // Hit-tested after the scroll, to find the item that has just come to the edge. NoScroll keeps
    // the selection from moving the view again, and the Redraw below covers both changes.
    const i32 item = HitTest(ClampIntoRect(p, &outside));
    if (item != -1) ChangeSelection(item, kSelectByAutoScroll, &QVCCollage::NoScroll, &QVCCollage::Nothing);
    Redraw();
    return 1;
}
