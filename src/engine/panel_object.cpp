/*
 * Fills panels from a stored record and their panel definition, then paints their display objects
 * and hands them mouse and key input. Load or InitFromDefinition clears the page, so SetPage has
 * to come after them. Prepare drops objects that cannot be shown and settles the panel's size.
 * Input arrives in page coordinates and becomes panel coordinates through the panel's rectangle
 * and scroll origin, the same two values that place the drawing. The captured object, the focus
 * and the object under the mouse are plain pointers into the panel's own object list. Display and
 * transparent panels build on this base and differ in background, opening and button handling.
 */
#include "engine/panel_object.h"

#include "engine/caret_services.h"
#include "engine/page_definition.h"
#include "engine/product_definition.h"
#include "engine/drawing_services.h"
#include "engine/page.h"
#include "engine/product_services.h"
#include "engine/resource.h"
#include "engine/shown_part.h"
#include "engine/title_services.h"
#include "foundation/error_report.h"
#include "foundation/stream.h"
#include "platform/gdi/gdi.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <new>

// ---------------------------------------------------------------------------------------------------------
// Registered names

namespace {

// Gives null when memory runs out, as the allocation does not throw.
QVCPanelObject* CreateDisplayPanel() {
    return new (std::nothrow) QVCDisplayPanel;
}
QVCPanelObject* CreateTransparentPanel() {
    return new (std::nothrow) QVCTransparentPanel;
}

// The handle is made on first use, so the registrations below and static initialisers elsewhere
// can reach it in any order. It is never deleted, so a panel destroyed late in shutdown can still
// name its type when it fires its close event.
QVCPanelTypeName& DisplayTypeHandle() {
    static auto* handle = new QVCPanelTypeName;
    return *handle;
}
QVCEventName& OnOpenHandle() {
    static auto* handle = new QVCEventName;
    return *handle;
}
QVCEventName& OnCloseHandle() {
    static auto* handle = new QVCEventName;
    return *handle;
}

const QVCPanelTypeRegistration g_DisplayPanel("Display", ToAnyFunction(&CreateDisplayPanel),
                                              &DisplayTypeHandle());
// Text panels are made by the same function as Display panels, and their open and close events
// also carry the id of DisplayPanelType().
const QVCPanelTypeRegistration g_TextPanel("Text", ToAnyFunction(&CreateDisplayPanel), nullptr);
const QVCPanelTypeRegistration g_TransparentPanel("Transparent", ToAnyFunction(&CreateTransparentPanel),
                                                  nullptr);
const QVCEventRegistration g_OnOpen("on_open", &OnOpenHandle());
const QVCEventRegistration g_OnClose("on_close", &OnCloseHandle());

const QVCString& ArrowCursor() {
    static const QVCString* arrow = new QVCString("Arrow");
    return *arrow;
}

// Rectangles that do not meet give one whose edges are crossed: 0..10 and 20..30 make left 20 and
// right 10. Painting code therefore tests the result with IsEmpty before using it.
QVCRect Intersection(const QVCRect& a, const QVCRect& b) {
    return QVCRect(a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                   a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom);
}

bool IsOfClass(QVCDisplayObject* object, const char* lowerName) {
    // A name that is not registered gives a negative id; the test for that keeps it from matching
    // an object whose own id is negative.
    const i32 id = DisplayClassRegistry().FindId(QVCString(lowerName));
    return id >= 0 && object->GetClassName().m_Id == id;
}

} // namespace

const QVCPanelTypeName& DisplayPanelType() {
    return DisplayTypeHandle();
}
const QVCEventName& OnOpenEvent() {
    return OnOpenHandle();
}
const QVCEventName& OnCloseEvent() {
    return OnCloseHandle();
}

// ---------------------------------------------------------------------------------------------------------
// Panel lists

QVCPanelList::QVCPanelList() {
    SetOwnsItems(1);
}

// Gives 0 for null and for a panel that is not in this list, before the panel itself is touched.
// The drawing stop and the mouse release come before the base call because that call may delete
// the panel. A list that does not own its panels only unlinks them.
i16 QVCPanelList::Remove(QVCPanelObject* panel) {
    if (panel == nullptr || FindNode(panel) == nullptr) return 0;
    if (OwnsItems()) {
        panel->StopDrawing();
        if (panel->GetCaptureObject() != nullptr) Product().ReleaseMouseCapture();
    }
    return QVCTypedList<QVCPanelObject>::Remove(panel);
}

// Takes the first panel again each round instead of walking the nodes, since every removal changes
// the list. The break prevents an endless loop should a removal fail; the base call then clears
// what is left.
void QVCPanelList::RemoveAll() {
    while (QVCPanelObject* panel = GetFirst())
        if (!Remove(panel)) break;
    QVCTypedList<QVCPanelObject>::RemoveAll();
}

// ---------------------------------------------------------------------------------------------------------
// Panels

QVCPanelObject::QVCPanelObject() {
    m_Objects.SetOwnsItems(1);
}

QVCPanelObject::~QVCPanelObject() {
    // Set before anything else, so the flag already stands while the page is told to let go of
    // this panel.
    m_NoDrawing = 1;
    if (m_Focus != nullptr && m_Page != nullptr) m_Page->ClearFocus();
    // A panel that goes is no page's capture panel any more.
    if (m_CaptureFlag) SetCaptureFlag(0);
    // SetCaptureFlag(0) reaches only the pages in the open page list and runs only when the flag
    // is set; this covers the panel's own page in the other cases.
    if (m_Page != nullptr && m_Page->GetCapturePanel() == this) m_Page->ReleaseCapturePanel();
    // These point at objects the list owns, so they are cleared before RemoveAll deletes the
    // objects.
    m_Focus = m_Captured = m_MouseOver = nullptr;
    m_Objects.RemoveAll();
}

// The page brings its definition along; a null page clears both.
void QVCPanelObject::SetPage(QVCPage* page) {
    m_Page = page;
    m_Definition = page ? page->GetPageDefinition() : nullptr;
}

// Leaves the page alone and returns the earlier definition, so a caller can put it back.
QVCPageDefinition* QVCPanelObject::SetPageDefinition(QVCPageDefinition* definition) {
    QVCPageDefinition* previous = m_Definition;
    m_Definition = definition;
    return previous;
}

void QVCPanelObject::GetResourceFolder(QVCString* out) {
    if (out == nullptr) return;
    if (m_Definition)
        m_Definition->GetResourceFolder(out);
    else
        *out = EmptyString();
}

// Returns the page's device context, set up so that drawing uses panel coordinates and stays
// inside the panel. With the page origin at 0, a panel at left 100 scrolled by 30 gets origin 30 -
// 100 = -70, so panel x 30 lands on device x 100, the panel's left edge. Gives 0 without a page;
// any other result goes back through ReleaseDC.
std::uintptr_t QVCPanelObject::GetDC() {
    if (m_Page == nullptr) return 0;
    const std::uintptr_t dc = m_Page->GetDC();
    if (dc == 0) return 0;
    const auto context = static_cast<plat::DcHandle>(dc);
    // The panel's rectangle on the device, as the page's own origin places it.
    plat::Point origin;
    plat::GetWindowOrgEx(context, &origin);
    // The clip region is in device units, so it is worked out from the origin as it was before the
    // shift below.
    const plat::RegionHandle clip = plat::CreateRectRgn(m_Rect.left - origin.x, m_Rect.top - origin.y,
                                                        m_Rect.right - origin.x, m_Rect.bottom - origin.y);
    plat::OffsetWindowOrgEx(context, m_Scroll.cx - m_Rect.left, m_Scroll.cy - m_Rect.top, nullptr);
    if (clip != plat::kNoRegion) {
        plat::SelectClipRgn(context, clip);
        // Selecting a clip region makes GDI copy it, so this one can be deleted at once.
        plat::DeleteObject(clip);
    }
    return dc;
}

i16 QVCPanelObject::ReleaseDC(std::uintptr_t dc) {
    return m_Page ? m_Page->ReleaseDC(dc) : 0;
}

// Makes the same shift as GetDC, scroll minus rectangle, but sets no clip; Paint adds its own.
// Null without a page or when the page cannot make a slate.
QVCSlate* QVCPanelObject::CreateSlate() {
    if (m_Page == nullptr) return nullptr;
    QVCSlate* slate = m_Page->CreateSlate();
    if (slate != nullptr) {
        Drawing().MoveOrigin(slate, -m_Rect.left, -m_Rect.top);
        Drawing().MoveOrigin(slate, m_Scroll.cx, m_Scroll.cy);
    }
    return slate;
}

i16 QVCPanelObject::ReleaseSlate(QVCSlate* slate) {
    return m_Page ? m_Page->ReleaseSlate(slate) : 0;
}

// Looks the panel up by template id and panel id and copies type, colour, size and rectangle from
// what it finds. On false the panel's fields are as they were.
bool QVCPanelObject::TakeDefinition(u16 report) {
    if (m_Definition == nullptr) return false;
    const QVCPanelDefinition* definition =
        Product().FindPanelDefinition(m_Definition->m_TemplateId, static_cast<i32>(m_PanelId), report);
    if (definition == nullptr) return false;
    m_PanelType = definition->m_PanelType;
    m_Visible = 1;
    m_Colour = definition->m_Colour;
    m_DefinitionSize = definition->m_Size;
    // Position and size are held within the edge limit when read; so are the edges made of them.
    const QVCPoint at = definition->m_Position;
    // The sums are made in 64 bits so that position plus size cannot overflow before ClampEdge
    // sees it.
    m_Rect.Set(at.x, at.y, ClampEdge(i64{at.x} + definition->m_Size.cx), ClampEdge(i64{at.y} + definition->m_Size.cy));
    return true;
}

// The extent is measured from the content's origin, so it takes right and bottom edges, not
// widths: an object at 50..120 makes it at least 120. It only grows here.
void QVCPanelObject::GrowExtent(QVCDisplayObject* object) {
    const QVCRect r = object->GetRect();
    if (r.right > m_Extent.cx) m_Extent.cx = r.right;
    if (r.bottom > m_Extent.cy) m_Extent.cy = r.bottom;
}

// A null id counts as panel 0. The result is 1 even when no definition is found, and the panel
// then keeps its earlier type, colour and rectangle.
i16 QVCPanelObject::InitFromDefinition(const u32* id, QVCPageDefinition* definition) {
    m_Page = nullptr;
    m_Scroll = {};
    m_Extent = {};
    m_PanelId = id ? *id : 0;
    m_Definition = definition;
    m_NeedsRepaint = 1;
    TakeDefinition(1);
    return 1;
}

// The read order is the record's layout: capture flag, class header, panel id, object count,
// objects, handlers, extension. On 0 the objects read so far stay in the list and go with the
// panel.
i16 QVCPanelObject::Load(QVCStream* stream, QVCPageDefinition* definition) {
    QVCStream& s = *stream;
    m_Definition = definition;
    m_Page = nullptr;
    m_Scroll = {};
    m_Extent = {};
    m_NeedsRepaint = 1;
    // Only stored here; Prepare passes it on to the open pages.
    ReadU16BE(s, m_CaptureFlag);
    CheckClassHeader(s, "QVCPanelObject");
    i32 id = 0;
    ReadI16(s, id);
    m_PanelId = static_cast<u32>(id);
    TakeDefinition(1);

    i32 count = 0;
    ReadI16(s, count);
    for (i32 i = 0; i < count; ++i) {
        if (s.AtEnd()) return 0; // the count promises more objects than the record holds
        QVCClassName className;
        ReadClassName(s, className);
        QVCDisplayObject* object = className.CreateObject<QVCDisplayObject>();
        if (object == nullptr) {
            ReportMessageId(1030, QVCErrorArg(static_cast<int>(className.m_Id)));
            return 0;
        }
        // Until Insert succeeds nobody else owns the object, so both failures delete it here.
        if (!object->Load(stream, this, className) || !m_Objects.Insert(object)) {
            delete object;
            return 0;
        }
        GrowExtent(object);
    }
    if (!m_Handlers.Load(stream, this)) return 0;
    if (!LoadExtension(stream)) return 0;
    // Taken a second time, so the definition's values win over changes made while the objects,
    // handlers and extension were read. Report is 0 because the first call has already asked for
    // it.
    TakeDefinition(0);
    return 1;
}

// Goes on after a failure so that every object whose class is not blocked gets its check; one
// failure makes the result 0.
i16 QVCPanelObject::CheckObjects() {
    i16 result = 1;
    for (QVCListNode* n = m_Objects.GetHeadNode(); n != nullptr; n = n->m_Next) {
        QVCDisplayObject* object = QVCDisplayList::ItemOf(n);
        if (!IsDisplayClassBlocked(object) && !object->CheckObject()) result = 0;
    }
    return result;
}

i16 QVCPanelObject::Prepare() {
    QVCProductServices& product = Product();
    for (QVCListNode* n = m_Objects.GetHeadNode(); n != nullptr;) {
        // Read before the object is prepared, because removing the object also takes its node
        // away.
        QVCListNode* next = n->m_Next;
        QVCDisplayObject* object = QVCDisplayList::ItemOf(n);
        product.HandleWaitingWaveDone();
        if (object->Prepare()) {
            // Measured again, as Prepare may have changed the object's rectangle since Load.
            GrowExtent(object);
        } else {
            // An object that cannot be shown goes, and with it everything it holds.
            m_Objects.Remove(object);
        }
        n = next;
    }

    // With target window -1, the links go to every stextcolumn, using the story records, and every
    // nstextcolumn, using the general ones. With another target they go only to an sbtextcolumn
    // with that window number, through the nstextcolumn setter. This follows the loop above, so
    // removed objects get none.
    const QVCLinkSetting* links = g_LinkSetting;
    if (links != nullptr && links->m_LinksOn) {
        const QVCTextColumnLinks& setLinks = TextColumnLinks();
        for (QVCListNode* n = m_Objects.GetHeadNode(); n != nullptr; n = n->m_Next) {
            QVCDisplayObject* object = QVCDisplayList::ItemOf(n);
            QVCSetLinksFn set = nullptr;
            const void* const* records = links->m_Records;
            if (links->m_TargetWindow == -1) {
                if (IsOfClass(object, "stextcolumn")) {
                    set = setLinks.m_STextColumn;
                    records = links->m_StoryRecords;
                } else if (IsOfClass(object, "nstextcolumn")) {
                    set = setLinks.m_NSTextColumn;
                }
            } else if (IsOfClass(object, "sbtextcolumn") && object->GetHwnd() == links->m_TargetWindow) {
                set = setLinks.m_NSTextColumn;
            }
            if (set) set(object, 1, records, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF);
        }
    }

    // One missing dimension makes both follow the content. A panel at (20, 10) defined as 0 by 200
    // with an extent of 300 by 150 ends at right 320 and bottom 160; the 200 is not used. The
    // extent has to be final by now.
    if (m_DefinitionSize.cx == 0 || m_DefinitionSize.cy == 0) {
        m_Rect.right = ClampEdge(i64{m_Rect.left} + m_Extent.cx);
        m_Rect.bottom = ClampEdge(i64{m_Rect.top} + m_Extent.cy);
    }
    if (m_CaptureFlag) SetCaptureFlag(1);
    return 1;
}

i16 QVCPanelObject::ReleaseBitmapNames() {
    for (QVCListNode* n = m_Objects.GetHeadNode(); n != nullptr; n = n->m_Next)
        QVCDisplayList::ItemOf(n)->ReleaseBitmapNames();
    return 1;
}

QVCDisplayObject* QVCPanelObject::FindObjectByWindow(const u32* number) {
    // 0xFFFFFFFF is -1 in the signed window number, so it finds nothing, even when an object
    // reports -1.
    if (number == nullptr || *number == 0xFFFFFFFFu) return nullptr;
    for (QVCListNode* n = m_Objects.GetHeadNode(); n != nullptr; n = n->m_Next)
        if (static_cast<u32>(QVCDisplayList::ItemOf(n)->GetHwnd()) == *number)
            return QVCDisplayList::ItemOf(n);
    return nullptr;
}

// The first match in list order wins. Unlike FindObjectByWindow, no id is ruled out.
QVCDisplayObject* QVCPanelObject::FindObjectById(const u32* id) {
    if (id == nullptr) return nullptr;
    for (QVCListNode* n = m_Objects.GetHeadNode(); n != nullptr; n = n->m_Next)
        if (static_cast<u32>(QVCDisplayList::ItemOf(n)->GetObjectId()) == *id)
            return QVCDisplayList::ItemOf(n);
    return nullptr;
}

// Searches from the tail because DrawObjects paints from the head: where objects overlap, the one
// painted last is found first. Objects of blocked classes let the point through to those beneath.
QVCDisplayObject* QVCPanelObject::FindObjectAt(const QVCPoint* panelPoint) {
    for (QVCListNode* n = m_Objects.GetTailNode(); n != nullptr; n = n->m_Prev) {
        QVCDisplayObject* object = QVCDisplayList::ItemOf(n);
        if (!IsDisplayClassBlocked(object) && object->HitTest(panelPoint)) return object;
    }
    return nullptr;
}

// Makes this panel the page's capture panel as well, even when the object is null. Returns the
// object captured before.
QVCDisplayObject* QVCPanelObject::SetCaptureObject(QVCDisplayObject* object) {
    QVCDisplayObject* previous = m_Captured;
    m_Captured = object;
    if (m_Page) m_Page->SetCapturePanel(this);
    return previous;
}

// 1 makes this panel the capture panel of every open page. 0 releases only the pages that still
// name this panel, so another panel's capture survives. Any other value is stored and changes no
// page.
void QVCPanelObject::SetCaptureFlag(u16 flag) {
    m_CaptureFlag = flag;
    QVCProductServices& product = Product();
    const i32 count = product.GetOpenPageCount();
    for (i32 i = 0; i < count; ++i) {
        QVCPage* page = product.GetOpenPage(i);
        if (page == nullptr) continue;
        if (flag == 1)
            page->SetCapturePanel(this);
        else if (flag == 0 && page->GetCapturePanel() == this)
            page->ReleaseCapturePanel();
    }
}

// Takes a page point with the caption already left out. For a panel at left 100 scrolled by 30,
// page x 150 becomes panel x 80.
QVCPoint QVCPanelObject::ToPanelPoint(const QVCPoint& pagePoint) {
    return QVCPoint(pagePoint.x - m_Rect.left + m_Scroll.cx, pagePoint.y - m_Rect.top + m_Scroll.cy);
}

void QVCPanelObject::GetCursorPos(QVCPoint* out) {
    if (out == nullptr) return;
    plat::Point p;
    plat::GetCursorPos(&p);
    const plat::WindowHandle under = plat::WindowFromPoint(p);
    plat::ScreenToClient(under, &p);
    // Client coordinates include the caption and page coordinates start below it, so its height
    // comes off before the conversion.
    const i32 caption = m_Page ? m_Page->GetCaptionHeight() : 0;
    *out = ToPanelPoint(QVCPoint(p.x, p.y - caption));
}

// A null area means everything the panel shows: scrolled down by 40, a 200 by 100 panel gives 0,
// 40 to 200, 140. An area outside that comes back empty, so callers have to test the result.
void QVCPanelObject::ToPanelArea(QVCRect* out, const QVCRect* area) {
    if (out == nullptr) return;
    const QVCRect visible(m_Scroll.cx, m_Scroll.cy, m_Scroll.cx + m_Rect.Width(),
                          m_Scroll.cy + m_Rect.Height());
    *out = area ? Intersection(*area, visible) : visible;
}

// The reverse of ToPanelPoint, with the caption added because the window counts from its client
// origin. The false asks for no separate background erase; Paint lays down the background itself.
void QVCPanelObject::InvalidateArea(const QVCRect& area) {
    if (m_Page == nullptr) return;
    const plat::WindowHandle window = m_Page->GetWindow();
    if (window == plat::kNoWindow) return;
    const i32 dx = m_Rect.left - m_Scroll.cx;
    const i32 dy = m_Rect.top - m_Scroll.cy + m_Page->GetCaptionHeight();
    const plat::Rect r{area.left + dx, area.top + dy, area.right + dx, area.bottom + dy};
    plat::InvalidateRect(window, &r, false);
}

// ---------------------------------------------------------------------------------------------------------
// Painting

QVCCaretManager* QVCPanelObject::HideCaret(const QVCRect* area) {
    QVCCaretManager* caret = Product().GetCaretManager();
    if (caret != nullptr && m_Page != nullptr) caret->HideForPaint(m_Page->GetWindow(), area);
    return caret;
}

i16 QVCPanelObject::ShowCaret(QVCCaretManager* caret) {
    if (caret != nullptr) caret->RestoreAfterPaint();
    return 1;
}

// A slate passed in must already be in panel coordinates, and it stays the caller's. With none,
// one is made, clipped to the visible part and given the current palette, then released at the
// end. Nothing visible counts as success and leaves the repaint mark set; 0 means that no slate
// could be made.
i16 QVCPanelObject::Paint(QVCSlate* slate, const QVCRect* area, u16 offscreen) {
    QVCRect visible;
    ToPanelArea(&visible, area);
    if (visible.IsEmpty()) return 1;
    QVCDrawingServices& drawing = Drawing();
    QVCSlate* made = nullptr;
    std::uintptr_t palette = 0;
    if (slate == nullptr) {
        made = slate = CreateSlate();
        if (slate == nullptr) return 0;
        drawing.SetClipRect(slate, visible);
        palette = drawing.SelectCurrentPalette(slate);
    }
    // Stays in force until the finished picture is on the slate, so ShowCaret comes after the
    // copy.
    QVCCaretManager* caret = HideCaret(&visible);
    if (Product().ForceScreenPaint()) offscreen = 0;
    // Composed off screen, only the part that shows is drawn.
    const QVCRect part = offscreen ? ShownPart(this, visible) : visible;
    QVCSlate* offscreenSlate =
        offscreen && !part.IsEmpty() ? drawing.CreateOffscreen(part, IsBackgroundOpaque()) : nullptr;
    // When no off-screen slate could be made, the panel is drawn straight onto the given one.
    QVCSlate* target = offscreenSlate ? offscreenSlate : slate;
    if (!part.IsEmpty()) {
        // The order is the stacking: background, objects from the list's head, then whatever the
        // hook adds on top.
        EraseBackground(target, &part, 0);
        DrawObjects(target, &part);
        AfterDrawHook(target, &part);
    }
    if (offscreenSlate != nullptr) {
        drawing.CopyArea(offscreenSlate, slate, part);
        drawing.DeleteOffscreen(offscreenSlate);
    }
    ShowCaret(caret);
    m_NeedsRepaint = 0;
    if (made != nullptr) {
        // The palette goes back while the slate still exists, so this precedes its release.
        drawing.RestorePalette(made, palette);
        ReleaseSlate(made);
    }
    return 1;
}

void QVCPanelObject::DrawObjects(QVCSlate* slate, const QVCRect* area) {
    if (area == nullptr) return;
    for (QVCListNode* n = m_Objects.GetHeadNode(); n != nullptr; n = n->m_Next) {
        QVCDisplayObject* object = QVCDisplayList::ItemOf(n);
        const QVCRect part = Intersection(object->GetRect(), *area);
        if (!part.IsEmpty()) object->Draw(slate, &part);
    }
}

// A panel that is not opaque paints nothing and still reports success. An opaque one needs an area
// and fills it with the definition's colour.
i16 QVCPanelObject::EraseBackground(QVCSlate* slate, const QVCRect* area, u16 /*flag*/) {
    if (!m_Opaque) return 1;
    if (area == nullptr) return 0;
    return Drawing().FillSolid(slate, *area, m_Colour) ? 1 : 0;
}

// Open pages are listed from the bottom up, so the loop paints each page before this one and ends
// at its own page or at a null entry. The result is that of this page's own panels alone; what the
// pages below return is not looked at.
i16 QVCPanelObject::PaintFromPagesBelow(QVCSlate* slate, const QVCRect* area) {
    if (area == nullptr || m_Page == nullptr) return 0;
    QVCProductServices& product = Product();
    // The area in this page's client coordinates, then on the screen.
    const i32 caption = m_Page->GetCaptionHeight();
    // Where panel point (0, 0) lies in this page, which is negative when scrolled far enough.
    const QVCPoint toPage(m_Rect.left - m_Scroll.cx, m_Rect.top - m_Scroll.cy);
    plat::Point screen{toPage.x, toPage.y + caption};
    plat::ClientToScreen(m_Page->GetWindow(), &screen);
    const i32 count = product.GetOpenPageCount();
    for (i32 i = 0; i < count; ++i) {
        QVCPage* below = product.GetOpenPage(i);
        if (below == m_Page || below == nullptr) break;
        // A fresh copy each round, because ScreenToClient overwrites the point. If the panel
        // origin is at screen x 600 and the page below starts at 200, dx is 400, and an area
        // 10..60 becomes 410..460 there.
        plat::Point there = screen;
        plat::ScreenToClient(below->GetWindow(), &there);
        // Panel point p lies at p + shift in that page's coordinates (caption left out).
        const i32 dx = there.x;
        const i32 dy = there.y - below->GetCaptionHeight();
        QVCRect moved = *area;
        moved.Offset(dx, dy);
        Drawing().MoveOrigin(slate, dx, dy);
        below->DrawPanels(slate, moved, nullptr);
        // Undone after every page so that the next shift starts from panel coordinates and the
        // slate goes back to the caller as it came.
        Drawing().MoveOrigin(slate, -dx, -dy);
    }
    // This page's own panels behind this one.
    QVCRect own = *area;
    own.Offset(toPage.x, toPage.y);
    Drawing().MoveOrigin(slate, toPage.x, toPage.y);
    const i16 result = m_Page->DrawPanels(slate, own, this);
    Drawing().MoveOrigin(slate, -toPage.x, -toPage.y);
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// Input

i16 QVCPanelObject::OnLButtonDown(const QVCPoint* point) {
    if (point == nullptr) return 0;
    const QVCPoint p = ToPanelPoint(*point);
    QVCDisplayObject* object = FindObjectAt(&p);
    if (object == nullptr) return 0;
    // Captured before OnMouseDown, so the object's handler already runs with the capture in place.
    // Objects with the own-capture style are left to take it themselves.
    if (!object->TestStyle(kStyleOwnCapture)) SetCaptureObject(object);
    object->OnMouseDown(&p);
    return 1;
}

i16 QVCPanelObject::OnLButtonUp(const QVCPoint* point) {
    if (point == nullptr) return 0;
    const QVCPoint p = ToPanelPoint(*point);
    if (m_Captured != nullptr) {
        // Such an object gets the click wherever the button is released, and it stays captured.
        if (m_Captured->TestStyle(kStyleOwnCapture)) return m_Captured->OnClick(&p, 0);
        m_Captured = nullptr;
        Product().ReleaseMouseCapture();
    }
    // The click goes to the object under the release point, which need not be the one that was
    // pressed. DisplayPanelButtonUp differs: there the captured object is the one that gets it.
    if (!m_Objects.IsEmpty())
        if (QVCDisplayObject* object = FindObjectAt(&p)) object->OnClick(&p, 0);
    return 1;
}

void QVCPanelObject::OnPageActivate(u32 active) {
    for (QVCListNode* n = m_Objects.GetHeadNode(); n != nullptr; n = n->m_Next)
        QVCDisplayList::ItemOf(n)->OnPageActivate(active);
}

i16 QVCPanelObject::OnDoubleClick(const QVCPoint* point) {
    if (point == nullptr) return 1;
    const QVCPoint p = ToPanelPoint(*point);
    if (QVCDisplayObject* object = FindObjectAt(&p)) object->OnDoubleClick(&p);
    return 1;
}

i16 QVCPanelObject::OnMouseMove(const QVCPoint* point) {
    if (point == nullptr) return 1;
    const QVCPoint p = ToPanelPoint(*point);
    // While an object is captured it gets every move, even from outside its rectangle, and no
    // enter or leave is sent.
    if (m_Captured != nullptr) {
        m_Captured->OnMouseMove(&p);
        return 1;
    }
    QVCDisplayObject* object = FindObjectAt(&p);
    if (object == nullptr) {
        Product().SetCursorByName(ArrowCursor());
        return 1;
    }
    if (object != m_MouseOver) {
        // The old object hears of the leave before the new one hears of the enter.
        if (m_MouseOver != nullptr) m_MouseOver->OnMouseLeave();
        m_MouseOver = object;
        object->OnMouseEnter();
    }
    object->OnMouseMove(&p);
    return 1;
}

// The focus object comes first, then the captured one, and their answer is returned. With neither,
// every object is offered the key, their answers are dropped and the result is 1.
i16 QVCPanelObject::OnKey(const QVCKeyMessage* key) {
    if (m_Focus != nullptr) return m_Focus->OnKey(key);
    if (m_Captured != nullptr) return m_Captured->OnKey(key);
    for (QVCListNode* n = m_Objects.GetHeadNode(); n != nullptr; n = n->m_Next)
        QVCDisplayList::ItemOf(n)->OnKey(key);
    return 1;
}

void QVCPanelObject::OnMouseLeave() {
    if (m_MouseOver != nullptr) m_MouseOver->OnMouseLeave();
    m_MouseOver = nullptr;
}

// The result says whether the page's closing call succeeded; closed says whether fewer pages are
// open than before, as with 3 before and 2 after. Without a page nothing closes and the result is
// 1.
i16 QVCPanelObject::CloseChildPages(u16* closed, u32 force) {
    QVCProductServices& product = Product();
    u16 wentDown = 0;
    i16 result = 1;
    product.BeginBusy();
    if (m_Page != nullptr) {
        const i32 before = product.GetOpenPageCount();
        result = m_Page->CloseChildPages(force);
        wentDown = product.GetOpenPageCount() < before;
    }
    product.EndBusy();
    if (closed) *closed = wentDown;
    return result;
}

void QVCPanelObject::RefreshPageCloseIfClicked() {
    m_PageCloseIfClicked = m_Page != nullptr && m_Page->AnyChildClosesWithOwner();
}

// ---------------------------------------------------------------------------------------------------------
// Properties

u32 QVCPanelObject::GetPropertyInfo(u32 id, u32* labelId) {
    u32 kind = kPropertyNone;
    if ((id >= kPropLeft && id <= kPropHeight) || id == kPropScrollWidth || id == kPropScrollHeight)
        kind = kPropertyInt;
    else if (id == kPropPageCloseIfClicked)
        kind = kPropertyBool;
    else if (id == kPropName)
        kind = kPropertyString;
    // Written only for a known property, so the caller's label keeps its value for any other id.
    if (kind != kPropertyNone && labelId != nullptr) *labelId = 1299 + id;
    return kind;
}

i16 QVCPanelObject::GetIntProperty(u32 id, i32* out) {
    i32 value = 0;
    if (id == kPropScrollWidth)
        value = m_Scroll.cx;
    else if (id == kPropScrollHeight)
        value = m_Scroll.cy;
    else if (!GetRectProperty(id, m_Rect, &value))
        return kPropertyUnknown;
    return GiveIntProperty(value, out);
}

i16 QVCPanelObject::SetIntProperty(u32 id, i32 value) {
    if (id == kPropScrollWidth || id == kPropScrollHeight) {
        // The scroll origin stays a point of the content.
        const i32 extent = id == kPropScrollWidth ? m_Extent.cx : m_Extent.cy;
        (id == kPropScrollWidth ? m_Scroll.cx : m_Scroll.cy) = std::clamp(value, 0, std::max(extent, 0));
        QVCRect whole;
        // Taken after the scroll has changed; InvalidateArea subtracts the same new scroll, so the
        // area is exactly the panel's rectangle in the window.
        ToPanelArea(&whole, nullptr);
        InvalidateArea(whole);
        return kPropertyDone;
    }
    // The panel is its own owner: its rectangle bounds its own coordinates.
    const QVCSize bounds = m_Rect.GetSize();
    return ApplyRectProperty(id, value, m_Rect, &bounds);
}

i16 QVCPanelObject::GetBoolProperty(u32 id, u16* out) {
    if (id != kPropPageCloseIfClicked) return kPropertyUnknown;
    if (out == nullptr) return kPropertyBadArgument;
    *out = m_PageCloseIfClicked;
    return kPropertyDone;
}

i16 QVCPanelObject::SetBoolProperty(u32 id, u16 value) {
    if (id != kPropPageCloseIfClicked) return kPropertyUnknown;
    // Only 1 switches it on; a value such as 2 switches it off.
    m_PageCloseIfClicked = value == 1;
    return kPropertyDone;
}

i16 QVCPanelObject::GetStringProperty(u32 id, QVCString* out) {
    // A status other than zero means the id is not a string property, and it is returned as it is.
    if (const i16 status = CheckPropertyKind(id, kPropertyString)) return status;
    if (out == nullptr) return kPropertyBadArgument;
    *out = "m_Name";
    return kPropertyDone;
}

i16 QVCPanelObject::SetStringProperty(u32 id, const QVCString* /*value*/) {
    if (const i16 status = CheckPropertyKind(id, kPropertyString)) return status;
    return kPropertyReadOnly;
}

// ---------------------------------------------------------------------------------------------------------
// Display panels

QVCDisplayPanel::~QVCDisplayPanel() {
    // The close event and the closing of child pages happen here, while the display objects still
    // exist; the base destructor deletes them afterwards. The children are closed with force 1,
    // where a click uses 0.
    m_NoDrawing = 1;
    FireEvent(OnCloseEvent(), static_cast<u16>(DisplayPanelType().m_Id));
    if (m_Page != nullptr) {
        m_Page->CloseChildPages(1);
        Product().RepaintActiveFrame();
    }
}

// The event comes before the objects open, so its handlers run first. The first object that fails
// ends the opening with 0; those opened before it stay open.
i16 QVCDisplayPanel::Open() {
    FireEvent(OnOpenEvent(), static_cast<u16>(DisplayPanelType().m_Id));
    for (QVCListNode* n = m_Objects.GetHeadNode(); n != nullptr; n = n->m_Next) {
        QVCDisplayObject* object = QVCDisplayList::ItemOf(n);
        if (!IsDisplayClassBlocked(object) && !object->Open()) return 0;
    }
    return 1;
}

i16 QVCDisplayPanel::Close() {
    FireEvent(OnCloseEvent(), static_cast<u16>(DisplayPanelType().m_Id));
    return 1;
}

i16 QVCDisplayPanel::OnLButtonUp(const QVCPoint* point) {
    return DisplayPanelButtonUp(point);
}

// The button handling shared by display and transparent panels. Without a captured object the
// click only closes child pages. Otherwise the capture ends, child pages close unless the object's
// style keeps them, and the object gets its click if none closed. A failed close makes the result
// 0 but does not by itself hold back the click.
i16 QVCPanelObject::DisplayPanelButtonUp(const QVCPoint* point) {
    if (point == nullptr) return 0;
    QVCProductServices& product = Product();
    const QVCPoint p = ToPanelPoint(*point);
    // One busy level for the whole click, ended on every way out.
    product.BeginBusy();
    i16 result = 1;
    u16 closed = 0;
    if (m_Captured == nullptr) {
        if (!CloseChildPages(&closed, 0)) result = 0;
    } else {
        // Kept in a local because the member is cleared before the mouse is released, and the
        // object is still needed for its click.
        QVCDisplayObject* object = m_Captured;
        m_Captured = nullptr;
        product.ReleaseMouseCapture();
        if (m_PageCloseIfClicked) ServiceResources(0);
        if (!object->TestStyle(kStyleKeepChildPages)) {
            if (!CloseChildPages(&closed, 0)) result = 0;
        }
        // A click that closed a page is used up by that and does not reach the object.
        if (!closed) {
            // Letting go outside the object cancels the click, unless the object handles its own
            // capture.
            if (object->TestStyle(kStyleOwnCapture) || object->HitTest(&p))
                object->OnClick(&p, 0);
            else
                ServiceResources(0);
        }
    }
    product.RepaintActiveFrame();
    product.EndBusy();
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// Transparent panels

i16 QVCTransparentPanel::Open() {
    // Has to precede the first paint, which already draws this object. The panel is painted before
    // the open event fires, and a failed paint returns 0 without firing it.
    if (QVCDisplayObject* first = m_Objects.GetFirst()) first->SetTransparent();
    if (!Paint(nullptr, nullptr, 1)) return 0;
    return QVCDisplayPanel::Open();
}

// In place of a solid fill, the pages below and this page's panels behind are drawn, and the
// objects then go on top of them.
i16 QVCTransparentPanel::EraseBackground(QVCSlate* slate, const QVCRect* area, u16 /*flag*/) {
    return PaintFromPagesBelow(slate, area);
}

i16 QVCTransparentPanel::OnLButtonUp(const QVCPoint* point) {
    if (point == nullptr) return 0;
    QVCDisplayObject* first = m_Objects.GetFirst();
    const QVCPoint p = ToPanelPoint(*point);
    // With an object captured, this test is skipped and the release takes the normal path.
    if (m_Captured == nullptr && first != nullptr && first->GetPicture() != nullptr &&
        first->HitTestBitmapPixel(first->GetPicture(), &p)) {
        // A click on a see-through pixel goes to the last open page below whose rectangle holds it.
        QVCProductServices& product = Product();
        // The point comes without the caption, so its height is added before the conversion to
        // screen coordinates.
        plat::Point screen{point->x, point->y + (m_Page ? m_Page->GetCaptionHeight() : 0)};
        if (m_Page) plat::ClientToScreen(m_Page->GetWindow(), &screen);
        QVCPage* target = nullptr;
        const i32 count = product.GetOpenPageCount();
        for (i32 i = 0; i < count; ++i) {
            QVCPage* page = product.GetOpenPage(i);
            if (page == m_Page || page == nullptr) break;
            // Later matches replace earlier ones, so the page nearest below this one wins. The
            // loop ends at this panel's own page, so pages above it are not considered.
            if (page->GetRect().Contains(QVCPoint(screen.x, screen.y))) target = page;
        }
        if (target == nullptr) return 0;
        plat::Point there = screen;
        plat::ScreenToClient(target->GetWindow(), &there);
        const QVCPoint inTarget(there.x, there.y);
        target->OnButtonUp(&inTarget);
        return 1;
    }
    return DisplayPanelButtonUp(point);
}
