/*
 * Runs a one-line text box on a page: a text buffer holds the characters and both ends of the
 * selection, while the box draws them, turns keys and mouse positions into buffer changes and
 * keeps a shared caret in step. Prepare has to find the pictures and the character style before
 * text can be measured; the first Draw then works out the line height, and until then the box does
 * not claim the caret. Focus is recorded by the page, not by the box. A partner object, when set,
 * sees keys first and is left to redraw after a text change.
 */
#include "components/edit_box.h"

#include "components/component_host.h"
#include "components/partner_codes.h"
#include "foundation/saturating.h"
#include "components/style_table.h"
#include "components/text_style.h"
#include "engine/drawing_services.h"
#include "engine/page.h"
#include "engine/panel_object.h"
#include "engine/product_services.h"
#include "engine/resource.h"
#include "foundation/error_report.h"
#include "foundation/stream.h"
#include "graphics/slate.h"
#include "platform/gdi/gdi.h"
#include "platform/window/codes.h"
#include "shell/key_message.h"

#include <algorithm>
#include <new>

namespace {

// Replaces the default caret manager while it is not null; EditCaret falls back to
// GetEditCaretManager otherwise.
QVCEditCaretManager* g_Caret = nullptr;
// One mouse-move selection at a time for all edit boxes.
bool g_InMouseMove = false;

// A context to measure on: the panel's, else the screen's; given back when it goes.
class MeasuringDC {
public:
    // A box without a panel, or a panel that gives no context, falls back to the screen.
    // m_Panel_DC stays 0 in that case, which is how the destructor knows where the context came
    // from.
    explicit MeasuringDC(QVCDisplayObject* box) {
        m_Panel = box->GetPanel();
        if (m_Panel != nullptr) m_Panel_DC = m_Panel->GetDC();
        m_DC = m_Panel_DC ? static_cast<plat::DcHandle>(m_Panel_DC) : plat::GetDC(plat::kNoWindow);
    }
    MeasuringDC(const MeasuringDC&) = delete;
    MeasuringDC& operator=(const MeasuringDC&) = delete;
    ~MeasuringDC() {
        // A context has to go back to the source that gave it, so the panel's goes through the
        // panel and the screen's through the platform call.
        if (m_Panel_DC)
            m_Panel->ReleaseDC(m_Panel_DC);
        else if (m_DC != plat::kNoDc)
            plat::ReleaseDC(plat::kNoWindow, m_DC);
    }
    plat::DcHandle Get() const { return m_DC; }

private:
    QVCPanelObject* m_Panel = nullptr;
    std::uintptr_t m_Panel_DC = 0;
    plat::DcHandle m_DC = plat::kNoDc;
};

} // namespace

QVCEditCaretManager* EditCaret() { return g_Caret ? g_Caret : GetEditCaretManager(); }

// Returns the earlier override so a caller can put it back later; passing null brings the default
// manager back.
QVCEditCaretManager* SetEditCaret(QVCEditCaretManager* caret) {
    QVCEditCaretManager* previous = g_Caret;
    g_Caret = caret;
    return previous;
}

QVCDisplayObject* CreateEditBox() { return new (std::nothrow) QVCEditBox; }

QVCEditBox::QVCEditBox() { m_CursorName = "IBeam"; }

QVCEditBox::~QVCEditBox() {
    if (QVCEditCaretManager* caret = EditCaret()) caret->Release(this);
    if (m_Partner != nullptr) m_Partner->OnPartnerNotify(kPartnerEditDestroyed, 0, 0, 0);
    QVCDrawingServices& drawing = Drawing();
    drawing.ClearDib(&m_Focused);
    drawing.ClearDib(&m_Normal);
    drawing.ClearDib(&m_Disabled);
    // The page would otherwise keep a focus pointer to a destroyed box.
    if (HasFocus())
        if (QVCPage* page = GetPanel() ? GetPanel()->GetPage() : nullptr) page->ClearFocus();
}

// The answer is read from the page each time, so there is no flag here to keep in step. A box
// without a panel or page has no focus.
u16 QVCEditBox::HasFocus() const {
    QVCPanelObject* panel = GetPanel();
    QVCPage* page = panel ? panel->GetPage() : nullptr;
    return page != nullptr && page->GetFocusObject() == this ? 1 : 0;
}

QVCDisplayObject* QVCEditBox::SetPartner(QVCDisplayObject* partner) {
    QVCDisplayObject* previous = m_Partner.Get();
    m_Partner = partner;
    return previous;
}

i16 QVCEditBox::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (QVCDisplayObject::Load(stream, owner, className) != 1) return 0;
    QVCStream& s = *stream;
    ReadString(s, m_FocusedName);
    ReadString(s, m_NormalName);
    ReadString(s, m_DisabledName);
    ReadI16(s, m_StyleId);
    // Short reads are checked once, after all fields, so on failure the fields may hold partial
    // data.
    return s.HadShortRead() ? 0 : 1;
}

// Loads the pictures that are named and not loaded yet, so it can be called again. A picture that
// fails to load makes the result 0 but the work goes on, while a missing character style ends it
// at once, because measuring and drawing text need the style.
i16 QVCEditBox::Prepare() {
    SetStyle(kStyleOwnCapture);
    QVCDrawingServices& drawing = Drawing();
    i16 result = 1;
    for (auto [picture, name] : {std::pair{&m_Focused, &m_FocusedName}, std::pair{&m_Normal, &m_NormalName},
                                 std::pair{&m_Disabled, &m_DisabledName}}) {
        if (name->IsEmpty() || drawing.IsDibLoaded(picture)) continue;
        LoadBitmap(picture, *name, 0);
        if (!drawing.IsDibLoaded(picture)) result = 0;
    }
    const bool normal = drawing.IsDibLoaded(&m_Normal) != 0;
    const bool disabled = drawing.IsDibLoaded(&m_Disabled) != 0;
    // Each state falls back to a picture that is loaded: normal and disabled stand in for each
    // other, and the focused one serves both when neither is there.
    m_NormalShown = &m_Normal;
    m_DisabledShown = &m_Disabled;
    if (!normal && !disabled) {
        m_NormalShown = m_DisabledShown = &m_Focused;
    } else if (!normal) {
        m_NormalShown = &m_Disabled;
    } else if (!disabled) {
        m_DisabledShown = &m_Normal;
    }
    QVCStyleTable* table = GetEditStyleTable();
    m_Style = table ? table->FindCharStyle(m_StyleId) : nullptr;
    if (m_Style == nullptr) {
        ReportError(QVCString("QVCEditBox::Character style specified was not defined"), 368, "Editbox", __LINE__,
                    __DATE__, __TIME__);
        return 0;
    }
    return result;
}

// Centres one line in the box, with one unit of room above and below. The result is relative to
// the box, so Draw adds the box's position. For a height of 20 and a line of 15, middle is (20 + 1
// - 15) / 2 = 3, and the rectangle runs from 2 to 18.
void QVCEditBox::Layout() {
    MeasuringDC dc(this);
    QVCTextStyle text(dc.Get(), m_Style, QVCPoint(0, 0), &m_Rect);
    m_LineHeight = text.LineHeight();
    const i64 middle = (i64{HeightOf(m_Rect)} + 1 - m_LineHeight) / 2;
    m_TextRect = QVCRect(0, ClampToI32(middle - 1), WidthOf(m_Rect), ClampToI32(middle + m_LineHeight));
}

// The disabled picture wins over focus, but only when it is loaded. The focused picture is
// returned without that check, and Draw then skips the background if it is not loaded.
const QVCDibHandle* QVCEditBox::Background() {
    QVCDrawingServices& drawing = Drawing();
    if (TestState(kStateDisabled) && drawing.IsDibLoaded(m_DisabledShown)) return m_DisabledShown;
    if (HasFocus()) return &m_Focused;
    return m_NormalShown;
}

i16 QVCEditBox::Draw(QVCSlate* slate, const QVCRect* area) {
    if (!IsVisible()) return 0;
    // A line height of -1 means the box has not been laid out. If focus came before the first
    // draw, OnSetFocus had no line height to give the caret, so the caret is claimed here instead.
    if (m_LineHeight == -1) {
        Layout();
        if (HasFocus() && m_LineHeight > 0) {
            if (QVCEditCaretManager* caret = EditCaret()) caret->SetOwner(this, QVCPoint(0, 0), m_LineHeight);
            UpdateCaret();
        }
    }
    QVCDrawingServices& drawing = Drawing();
    const QVCRect clip = area ? CommonRect(*area, m_Rect) : m_Rect;
    QVCClipGuard clipped(slate, clip);
    i16 result = 1;
    const QVCDibHandle* picture = Background();
    if (drawing.IsDibLoaded(picture)) result = DrawBitmap(slate, &clip, picture, 0);
    const char* text = m_Buffer.GetText();
    const plat::DcHandle dc = static_cast<plat::DcHandle>(drawing.GetSlateDC(slate));
    QVCRect box = m_TextRect;
    // The text rectangle is moved from box to slate coordinates with sums that stop at the ends of
    // the i32 range instead of wrapping.
    box.Set(SumI32(box.left, m_Rect.left), SumI32(box.top, m_Rect.top), SumI32(box.right, m_Rect.left),
            SumI32(box.bottom, m_Rect.top));
    // The line may be taller than the box: it is cut at the box (and the area drawn).
    const QVCRect shown = CommonRect(box, clip);
    if (m_Buffer.GetLength() > 0 && dc != plat::kNoDc && !shown.IsEmpty()) {
        // The text is drawn straight on the device context, so both its position and its clip
        // rectangle must be in device coordinates.
        const QVCPoint topLeft = drawing.SlateToDevice(slate, box.GetTopLeft());
        const QVCPoint clipTopLeft = drawing.SlateToDevice(slate, shown.GetTopLeft());
        const QVCPoint clipBottomRight = drawing.SlateToDevice(slate, QVCPoint(shown.right, shown.bottom));
        const QVCRect device(clipTopLeft.x, clipTopLeft.y, clipBottomRight.x, clipBottomRight.y);
        QVCTextStyle line(dc, m_Style, topLeft, &device);
        // A selection can run backwards, so its ends are put in order first. With start 5 and end
        // 2, the line is drawn as 2 plain characters, 3 selected ones and then the rest.
        const i32 a = std::min(m_Buffer.GetSelStart(), m_Buffer.GetSelEnd());
        const i32 b = std::max(m_Buffer.GetSelStart(), m_Buffer.GetSelEnd());
        if (a == b) {
            line.DrawText(-1, text, 0);
        } else {
            line.DrawText(a, text, 0);
            line.DrawText(b - a, text + a, 1);
            line.DrawText(-1, text + b, 0);
        }
    }
    return result;
}

i16 QVCEditBox::Open() {
    OnSetFocus();
    return 1;
}

// Returns the object that had the focus before, or this box when it already had it, in which case
// selection and caret stay untouched. On a real change the selection closes at the end of the
// text.
QVCDisplayObject* QVCEditBox::OnSetFocus() {
    QVCPanelObject* panel = GetPanel();
    QVCPage* page = panel ? panel->GetPage() : nullptr;
    if (page == nullptr) return nullptr;
    QVCDisplayObject* previous = page->GetFocusObject();
    if (previous == this) return previous;
    page->SetFocusObject(this);
    m_Buffer.SetSelStart(m_Buffer.GetLength());
    m_Buffer.SetSelEnd(m_Buffer.GetLength());
    if (!TestState(kStateDisabled) && m_LineHeight > 0) {
        if (QVCEditCaretManager* caret = EditCaret()) caret->SetOwner(this, QVCPoint(0, 0), m_LineHeight);
        UpdateCaret();
    }
    RepaintInPanel(m_Rect);
    return previous;
}

// Does nothing but report the focus holder when that is another object, so Disable can call it
// without asking first. Ending the drag here keeps later mouse moves from changing the selection.
QVCDisplayObject* QVCEditBox::OnKillFocus() {
    QVCPanelObject* panel = GetPanel();
    QVCPage* page = panel ? panel->GetPage() : nullptr;
    if (page == nullptr) return nullptr;
    QVCDisplayObject* previous = page->GetFocusObject();
    if (previous != this) return previous;
    m_Dragging = 0;
    page->ClearFocus();
    if (QVCEditCaretManager* caret = EditCaret()) caret->Hide(this);
    RepaintInPanel(m_Rect);
    return previous;
}

void QVCEditBox::UpdateCaret() {
    QVCEditCaretManager* caret = EditCaret();
    if (TestState(kStateDisabled) || caret == nullptr) return;
    MeasuringDC dc(this);
    if (dc.Get() == plat::kNoDc) return;
    QVCTextStyle text(dc.Get(), m_Style, QVCPoint(0, 0), nullptr);
    i32 x = text.TextWidth(m_Buffer.GetText(), m_Buffer.GetSelEnd(), 0);
    // A caret that would fall at or past the right edge is put at the left edge instead: in a text
    // rectangle 100 wide, 99 stays and 100 becomes 0.
    if (x >= WidthOf(m_TextRect)) x = 0;
    caret->SetPosition(this, QVCPoint(SumI32(m_TextRect.left, x), m_TextRect.top));
}

u16 QVCEditBox::UpdateFull() {
    const plat::DcHandle dc = plat::GetDC(plat::kNoWindow);
    i32 width = 0;
    {
        // The inner block ends the text style's life while its device context is still held; the
        // context is released after it.
        QVCTextStyle text(dc, m_Style, QVCPoint(0, 0), nullptr);
        width = text.TextWidth(m_Buffer.GetText(), -1, 0);
    }
    if (dc != plat::kNoDc) plat::ReleaseDC(plat::kNoWindow, dc);
    // The text rectangle spans the box's width, laid out or not.
    const u16 full = WidthOf(m_Rect) < width ? 1 : 0;
    m_Buffer.SetFull(full);
    return full;
}

// Without redraw only the buffer's text is set; the full flag and the selection are not refreshed
// here. With redraw the caret goes to the end of the text, or to the start when the text is wider
// than the box.
bool QVCEditBox::SetText(const char* text, u16 redraw) {
    const bool result = m_Buffer.SetText(text);
    if (redraw) {
        const i32 at = UpdateFull() ? 0 : m_Buffer.GetLength();
        m_Buffer.SetSelStart(at);
        m_Buffer.SetSelEnd(at);
        RepaintInPanel(m_Rect);
    }
    return result;
}

// A negative start or end leaves that side alone, so (5, -1) moves the start only. The force flag
// updates the caret and repaints even when nothing moved. A disabled box changes nothing and still
// returns true.
bool QVCEditBox::SetSelection(i32 start, i32 end, u16 force) {
    if (TestState(kStateDisabled)) return true;
    bool changed = false;
    if (start >= 0 && start != m_Buffer.GetSelStart()) {
        m_Buffer.SetSelStart(start);
        changed = true;
    }
    if (end >= 0 && end != m_Buffer.GetSelEnd()) {
        m_Buffer.SetSelEnd(end);
        changed = true;
    }
    if (changed || force) {
        UpdateCaret();
        RepaintInPanel(m_Rect);
    }
    return changed;
}

void QVCEditBox::Disable(u16 redraw) {
    // The state is set before the focus is dropped, so the repaint asked for by OnKillFocus
    // already finds the box disabled.
    SetState(kStateDisabled);
    OnKillFocus();
    if (redraw) RepaintInPanel(m_Rect);
}

// Focus lost through Disable is not given back; the box has to be focused again.
void QVCEditBox::Enable(u16 redraw) {
    ClearState(kStateDisabled);
    if (redraw) RepaintInPanel(m_Rect);
}

i32 QVCEditBox::KeyToCommand(const QVCKeyMessage* key) {
    i32 command = 0;
    switch (key->m_KeyCode) {
    case plat::VK_END: command = QVCEditBuffer::kEnd; break;
    case plat::VK_HOME: command = QVCEditBuffer::kHome; break;
    case plat::VK_LEFT: command = QVCEditBuffer::kLeft; break;
    case plat::VK_RIGHT: command = QVCEditBuffer::kRight; break;
    default: return 0;
    }
    QVCComponentHost& host = ComponentHost();
    // A negative key state has its top bit set, which marks a key that is held down. Control adds
    // 2 to commands below kHome and Shift adds 4 to any of them, so both together add 6.
    if (host.GetAsyncKeyState(plat::VK_CONTROL) < 0 && command < QVCEditBuffer::kHome) command += 2;
    if (host.GetAsyncKeyState(plat::VK_SHIFT) < 0) command += 4;
    return command;
}

// Returns true when the buffer took a change or the key was a movement command, and OnKey
// refreshes the box only then.
bool QVCEditBox::ProcessKey(const QVCKeyMessage* key) {
    const bool character = key->m_Message == plat::WM_CHAR || key->m_Message == kInterimCharacter;
    // Characters are signed bytes: 128 to 255 count as control codes.
    const i32 c = character ? static_cast<i32>(static_cast<signed char>(key->m_KeyCode & 0xFF)) : 0;
    if (c == 8) {
        // Backspace works by selecting the character to the left and replacing the selection with
        // nothing. If the selection is still empty after the move, there was nothing to delete.
        if (m_Buffer.IsSelectionEmpty()) m_Buffer.Move(QVCEditBuffer::kGrowLeft);
        if (m_Buffer.IsSelectionEmpty()) return false;
        return m_Buffer.Insert("", false);
    }
    if (c == 0) {
        // Key releases stop here, so Delete and the movement keys act on the press alone.
        if (!key->m_KeyDown && key->m_Message != plat::WM_KEYDOWN) return false;
        if (key->m_KeyCode == plat::VK_DELETE) {
            if (m_Buffer.IsSelectionEmpty()) m_Buffer.Move(QVCEditBuffer::kGrowRight);
            return !m_Buffer.IsSelectionEmpty() && m_Buffer.Insert("", false);
        }
        const i32 command = KeyToCommand(key);
        if (command != 0) m_Buffer.Move(command);
        return command != 0;
    }
    // This also turns away the upper half of the byte range: code 233 became 233 - 256 = -23
    // above.
    if (c < 32) return false;
    const char text[2] = {static_cast<char>(c), '\0'};
    if (key->m_Message == plat::WM_CHAR) return m_Buffer.Insert(text, false);
    // An interim character replaces the one after the caret, the interim character before it.
    if (!m_Buffer.IsSelectionEmpty()) {
        m_Buffer.Insert("", false);
        UpdateCaret();
    }
    // Selecting the next character lets the insert overwrite it, which is why an open selection
    // had to be removed first.
    m_Buffer.Move(QVCEditBuffer::kGrowRight);
    const bool result = m_Buffer.Insert(text, true);
    // The selection is closed at its start, so the next interim message finds it empty and skips
    // the deletion above.
    m_Buffer.SetSelEnd(m_Buffer.GetSelStart());
    return result;
}

// The partner may consume the key, and then the box does nothing with it. After a change, a
// partner is notified and the box neither moves the caret nor repaints on its own. Without a
// partner it does both, except that an interim character leaves the caret where it is.
i16 QVCEditBox::OnKey(const QVCKeyMessage* key) {
    if (key == nullptr) return 0;
    if (m_Partner != nullptr && m_Partner->OnKey(key)) return 1;
    if (ProcessKey(key)) {
        UpdateFull();
        const u32 interim = key->m_Message == kInterimCharacter ? 1 : 0;
        if (m_Partner != nullptr) {
            m_Partner->OnPartnerNotify(kPartnerTextChanged, 0, interim, interim);
            return 1;
        }
        if (!interim) UpdateCaret();
        RepaintInPanel(m_Rect);
    }
    return 1;
}

i32 QVCEditBox::IndexAt(i32 x) {
    MeasuringDC dc(this);
    QVCTextStyle text(dc.Get(), m_Style, QVCPoint(0, 0), nullptr);
    // The point is made relative to the box: x = 52 in a box starting at 40 is measured as 12.
    // Widening before the minus sign keeps the smallest i32 value from overflowing.
    return text.CharIndexAt(m_Buffer.GetText(), SumI32(x, -i64{m_Rect.left}));
}

i16 QVCEditBox::OnMouseDown(const QVCPoint* point) {
    if (TestState(kStateDisabled) || point == nullptr) return 1;
    if (!m_Rect.Contains(*point)) return 1;
    if (QVCPanelObject* panel = GetPanel()) panel->SetCaptureObject(this);
    ServiceResources(0);
    // A press on a box without focus takes the capture but starts no drag; the focus follows in
    // OnClick.
    if (HasFocus()) {
        m_Dragging = 1;
        if (m_Buffer.GetLength() > 0) {
            const i32 i = IndexAt(point->x);
            SetSelection(i, i, 0);
        }
        RepaintInPanel(m_Rect);
    }
    return 1;
}

i16 QVCEditBox::OnMouseMove(const QVCPoint* point) {
    if (TestState(kStateDisabled)) {
        Product().SetCursorByName(QVCString("Arrow"));
        return 1;
    }
    Product().SetCursorByName(HasFocus() ? QVCString("IBeam") : GetCursorName());
    if (m_Dragging && !g_InMouseMove && point != nullptr) {
        g_InMouseMove = true;
        // Only the start follows the mouse. The end stays at the character set by the press, and
        // the caret stays with it, since UpdateCaret measures up to the selection's end.
        SetSelection(IndexAt(point->x), -1, 0);
        g_InMouseMove = false;
    }
    return 1;
}

i16 QVCEditBox::OnClick(const QVCPoint* point, u16 /*flags*/) {
    if (TestState(kStateDisabled) || point == nullptr) return 1;
    Product().ReleaseMouseCapture();
    m_Dragging = 0;
    if (HasFocus()) {
        // The release fixes the start at its final place. A first click on an unfocused box only
        // brings focus, so the caret lands at the end of the text and not under the mouse.
        if (m_Buffer.GetLength() > 0) SetSelection(IndexAt(point->x), -1, 0);
    } else if (m_Rect.Contains(*point)) {
        OnSetFocus();
    }
    return 1;
}

// For the text property the result is 0 on success and 2 for a null pointer; other ids go to the
// base class, as they do in the setter.
i16 QVCEditBox::GetStringProperty(u32 id, QVCString* out) {
    if (id != kPropText) return QVCDisplayObject::GetStringProperty(id, out);
    if (out == nullptr) return 2;
    *out = m_Buffer.GetText();
    return 0;
}

i16 QVCEditBox::SetStringProperty(u32 id, const QVCString* value) {
    if (id != kPropText) return QVCDisplayObject::SetStringProperty(id, value);
    if (value == nullptr) return 2;
    SetText(value->GetBuffer(), 1);
    RepaintInPanel(m_Rect);
    return 0;
}

u32 QVCEditBox::GetPropertyInfo(u32 id, u32* labelId) {
    if (id != kPropText) return QVCDisplayObject::GetPropertyInfo(id, labelId);
    if (labelId != nullptr) *labelId = 1332;
    return kPropertyString;
}
