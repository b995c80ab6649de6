// The controls: buttons (push buttons, check boxes, group boxes), static texts, edit fields and list boxes.
#include "platform/dialogs/dialog_internal.h"

#include <algorithm>
#include <cstring>

namespace plat::dlg {

namespace {

// State kept per window and shared by the button, static, edit and list classes; which fields
// matter depends on the class. Common allocates it at WM_NCCREATE, stores the pointer in extra
// word 0 and deletes it at WM_NCDESTROY, so a pointer from Data is good only as long as the window
// lives.
struct ControlData {
    // While this is kNoFont, painting and measuring fall back to DefaultDialogFont().
    FontHandle font = kNoFont;
    // Fixed at creation from the extended style. Edit fields and list boxes then draw a sunken
    // edge themselves and keep 2 pixels free on each side for it.
    bool border = false;
    // Buttons.
    u32 check = BST_UNCHECKED;
    // Drawn pressed. During a mouse press it follows whether the pointer is over the button, and
    // its value at release decides whether the press counts as a click.
    bool pushed = false;
    // True from the mouse press until the release or the loss of capture; mouse moves mean nothing
    // to the button otherwise.
    bool tracking = false;
    bool focused = false;
    // Edit fields and list boxes.
    std::string text;
    // Byte offset into text, from 0 to text.size(): in "abc", 3 is the place after the last
    // letter.
    size_t caret = 0;
    // Pixels by which a single-line text is shifted left to keep the caret in view; adjusted by
    // PlaceCaret.
    i32 scrollX = 0;
    // Here first is the index of the top line or item, and shown tells whether the bar is drawn.
    ScrollState scroll;
    std::vector<std::string> items;
    // Index into items, or -1 for no selection.
    i32 selection = -1;
};

// Null until Common has handled WM_NCCREATE and again after WM_NCDESTROY, so the window procedures
// test it. The cast holds only for the control classes of this file; an arbitrary window goes
// through ScrollingControl instead.
ControlData* Data(WindowHandle w) {
    return reinterpret_cast<ControlData*>(GetWindowLong(w, 0));
}

u32 Style(WindowHandle w) {
    return static_cast<u32>(GetWindowLong(w, GWL_STYLE));
}

// Calls DefWindowProc directly, which reads the stored title without passing through the control's
// own procedure. The buffer limits the text to what fits in 1024 bytes, and a negative answer
// counts as empty.
std::string TitleOf(WindowHandle w) {
    char buffer[1024];
    const LResult n = DefWindowProc(w, WM_GETTEXT, sizeof buffer, reinterpret_cast<LParam>(buffer));
    return std::string(buffer, static_cast<size_t>(std::max<LResult>(0, n)));
}

void Repaint(WindowHandle w) {
    InvalidateRect(w, nullptr, true);
}

// Common handling: data, font, border; answers true when the message was handled here.
bool Common(WindowHandle w, u32 message, WParam wParam, LParam lParam, LResult* result) {
    switch (message) {
    case WM_NCCREATE: {
        // When memory runs out, the answer 0 to WM_NCCREATE refuses the window; a plain new would
        // throw through the window manager.
        auto* d = new (std::nothrow) ControlData;
        if (d == nullptr) {
            *result = 0;
            return true;
        }
        const auto* cs = reinterpret_cast<const CreateStruct*>(lParam);
        // CreateDialogIndirectParam turns WS_BORDER of a dialog item into this extended style bit.
        d->border = cs && (cs->exStyle & kClientEdge);
        d->font = DefaultDialogFont();
        SetWindowLong(w, 0, reinterpret_cast<LParam>(d));
        *result = DefWindowProc(w, message, wParam, lParam);
        return true;
    }
    case WM_NCDESTROY:
        // The word is cleared along with the delete, so a message that still arrives finds null
        // and takes the default path instead of reading freed memory.
        delete Data(w);
        SetWindowLong(w, 0, 0);
        *result = DefWindowProc(w, message, wParam, lParam);
        return true;
    case WM_SETFONT:
        if (ControlData* d = Data(w)) d->font = static_cast<FontHandle>(wParam);
        // lParam is the redraw flag. The dialog manager passes 0 when it hands out fonts during
        // creation.
        if (lParam) Repaint(w);
        *result = 0;
        return true;
    case WM_GETFONT:
        *result = Data(w) ? static_cast<LResult>(Data(w)->font) : 0;
        return true;
    case WM_ENABLE:
        // The enabled state is not stored here: painting asks IsWindowEnabled, so a change needs
        // no more than a repaint.
        Repaint(w);
        *result = 0;
        return true;
    // Reports the background as erased, because the paint code fills the client area itself. A
    // group box is the exception: it leaves its inside alone.
    case WM_ERASEBKGND:
        *result = 1;
        return true;
    default:
        return false;
    }
}

// Paints through a device context with the control's font selected.
template <typename Draw>
void Paint(WindowHandle w, Draw draw) {
    PaintStruct ps;
    // BeginPaint and EndPaint stay paired even when there is no context or no data to draw with;
    // BeginPaint marks the area as painted, and without it WM_PAINT would keep coming.
    BeginPaint(w, &ps);
    const auto dc = static_cast<DcHandle>(ps.dc);
    ControlData* d = Data(w);
    if (dc != kNoDc && d != nullptr) {
        const FontHandle old = SelectObject(dc, d->font != kNoFont ? d->font : DefaultDialogFont());
        Rect client;
        GetClientRect(w, &client);
        draw(dc, *d, client);
        // The previous font goes back before EndPaint gives up the context.
        if (old != kNoFont) SelectObject(dc, old);
    }
    EndPaint(w, &ps);
}

// ---------------------------------------------------------------------------------------------------------
// Buttons

void PaintButton(WindowHandle w, DcHandle dc, ControlData& d, const Rect& c) {
    const u32 style = Style(w);
    // The type is a number in the low style bits, not a set of flags, so the masked value is
    // compared as a whole.
    const u32 type = style & BS_TYPEMASK;
    const bool enabled = IsWindowEnabled(w);
    const std::string label = TitleOf(w);
    const i32 lh = LineHeight(dc);
    const int ink = enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT;
    if (type == BS_GROUPBOX) {
        // Only the frame and the label: the controls inside show through.
        const i32 top = c.top + lh / 2;
        // The frame starts half a line down, so its top edge runs through the middle of the label:
        // a line height of 13 puts it at c.top + 6.
        Rect box{c.left, top, c.right, c.bottom};
        // Two frames one pixel apart make an etched groove. The shadow is drawn second and wins
        // where they cross.
        Frame(dc, {box.left + 1, box.top + 1, box.right, box.bottom}, COLOR_BTNHIGHLIGHT);
        Frame(dc, {box.left, box.top, box.right - 1, box.bottom - 1}, COLOR_BTNSHADOW);
        if (!label.empty()) {
            const i32 width = LabelWidth(dc, label);
            // Blanks the groove behind the label with 2 pixels to spare on both sides: a label 40
            // wide covers 8 to 48, the fill 6 to 50.
            Fill(dc, {c.left + 6, c.top, c.left + 10 + width, c.top + lh}, COLOR_BTNFACE);
            DrawLabel(dc, label, c.left + 8, c.top, ink);
        }
        return;
    }
    if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) {
        Fill(dc, c, COLOR_BTNFACE);
        const i32 size = 13;
        // Centres the box vertically: in a client area 20 high, (20 - 13) / 2 leaves 3 pixels
        // above it.
        const i32 top = c.top + (c.Height() - size) / 2;
        const Rect box{c.left, top, c.left + size, top + size};
        Fill(dc, box, d.pushed ? COLOR_BTNFACE : COLOR_WINDOW);
        Edge(dc, box, false);
        if (d.check == BST_CHECKED) {
            // A tick of three strokes.
            for (i32 i = 0; i < 7; ++i) {
                // Draws one column, 1 wide and 3 high. Measured from box.top, the columns start at
                // 5, 6, 7 for i = 0 to 2 and at 8, 7, 6, 5 for i = 3 to 6: a short way down, then
                // a longer way up.
                const i32 x = box.left + 3 + i;
                const i32 y = i < 3 ? box.top + 5 + i : box.top + 9 - (i - 2);
                Fill(dc, {x, y, x + 1, y + 3}, ink);
            }
        }
        const i32 ty = c.top + (c.Height() - lh) / 2;
        DrawLabel(dc, label, c.left + size + 4, ty, ink);
        // The label starts at 17 from the left, so this focus frame runs from 15 to 19 plus the
        // label width, 2 pixels clear on both sides.
        if (d.focused) Frame(dc, {c.left + size + 2, ty - 1, c.left + size + 6 + LabelWidth(dc, label), ty + lh + 1},
                             COLOR_BTNSHADOW);
        return;
    }
    const bool isDefault = type == BS_DEFPUSHBUTTON;
    Fill(dc, c, COLOR_BTNFACE);
    Rect face = c;
    if (isDefault) {
        Frame(dc, c, COLOR_WINDOWFRAME);
        // The dark frame of the default button takes the outermost pixel, so the face and its edge
        // move in by one.
        face = {c.left + 1, c.top + 1, c.right - 1, c.bottom - 1};
    }
    if (d.pushed) {
        Frame(dc, face, COLOR_BTNSHADOW);
    } else {
        Edge(dc, face, true);
    }
    const i32 width = LabelWidth(dc, label);
    // A pressed button shifts its label one pixel right and down.
    const i32 shift = d.pushed ? 1 : 0;
    const i32 x = c.left + (c.Width() - width) / 2 + shift;
    const i32 y = c.top + (c.Height() - lh) / 2 + shift;
    DrawLabel(dc, label, x, y, ink);
    if (d.focused) Frame(dc, {face.left + 3, face.top + 3, face.right - 3, face.bottom - 3}, COLOR_BTNSHADOW);
}

// The one path for a click from mouse, space bar or BM_CLICK. Disabled buttons and group boxes
// ignore it. The parent is notified last, and ButtonProc reads no control data after calling this;
// keep it so, since the parent's answer may destroy the button.
void Click(WindowHandle w) {
    ControlData* d = Data(w);
    if (d == nullptr || !IsWindowEnabled(w)) return;
    const u32 type = Style(w) & BS_TYPEMASK;
    if (type == BS_GROUPBOX) return;
    // Only the automatic check box flips its own mark. A BS_CHECKBOX just reports the click and
    // waits for a BM_SETCHECK.
    if (type == BS_AUTOCHECKBOX) {
        d->check = d->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        Repaint(w);
    }
    NotifyParent(w, BN_CLICKED);
}

LResult ButtonProc(WindowHandle w, u32 message, WParam wParam, LParam lParam) {
    LResult result = 0;
    // Common goes first because it creates the data at WM_NCCREATE; Data would give null before
    // that.
    if (Common(w, message, wParam, lParam, &result)) return result;
    ControlData* d = Data(w);
    if (d == nullptr) return DefWindowProc(w, message, wParam, lParam);
    const u32 type = Style(w) & BS_TYPEMASK;
    switch (message) {
    case WM_PAINT:
        Paint(w, [&](DcHandle dc, ControlData& data, const Rect& c) { PaintButton(w, dc, data, c); });
        return 0;
    case WM_NCHITTEST:
        // The group box covers the controls inside it, so it lets the mouse through to them.
        if (type == BS_GROUPBOX) return HTTRANSPARENT;
        return DefWindowProc(w, message, wParam, lParam);
    case WM_GETDLGCODE:
        if (type == BS_GROUPBOX) return DLGC_STATIC;
        // The dialog manager recognises push buttons by these two codes: SetDefault restyles only
        // controls that answer one of them, and Enter presses the focused one. Check boxes answer
        // plain DLGC_BUTTON and are left out of both.
        if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        return DLGC_BUTTON;
    case WM_SETTEXT: {
        // The title must be stored before the repaint, because PaintButton reads it back through
        // TitleOf.
        const LResult r = DefWindowProc(w, message, wParam, lParam);
        Repaint(w);
        return r;
    }
    // The second press of a double click counts as an ordinary press, so fast clicking loses no
    // clicks.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (type == BS_GROUPBOX) return 0;
        SetFocus(w);
        // With the capture, moves and the release still arrive here when the pointer has left the
        // button.
        SetCapture(w);
        d->tracking = true;
        d->pushed = true;
        Repaint(w);
        return 0;
    case WM_MOUSEMOVE:
        if (d->tracking) {
            Rect c;
            GetClientRect(w, &c);
            // Dragging off the button lets it rise and dragging back presses it again; a repaint
            // is needed only when that changes.
            const bool inside = c.Contains({XFromLParam(lParam), YFromLParam(lParam)});
            if (inside != d->pushed) {
                d->pushed = inside;
                Repaint(w);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (d->tracking) {
            // Tracking ends before ReleaseCapture, so a WM_CAPTURECHANGED caused by that call
            // finds nothing to cancel. The pushed state is copied first, as it tells whether the
            // release happened over the button.
            d->tracking = false;
            const bool inside = d->pushed;
            d->pushed = false;
            ReleaseCapture();
            Repaint(w);
            if (inside) Click(w);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the capture in the middle of a press: the press is dropped without a
        // click.
        if (d->tracking) {
            d->tracking = false;
            d->pushed = false;
            Repaint(w);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) Click(w);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        d->focused = message == WM_SETFOCUS;
        Repaint(w);
        return 0;
    case BM_GETCHECK:
        return d->check;
    case BM_SETCHECK:
        // There are two states only; a value other than BST_CHECKED clears the mark.
        d->check = wParam == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
        Repaint(w);
        return 0;
    case BM_GETSTATE:
        return d->check | (d->pushed ? BST_PUSHED : 0) | (d->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        // Changes the look alone; no click is reported.
        d->pushed = wParam != 0;
        Repaint(w);
        return 0;
    case BM_SETSTYLE:
        // Replaces the low 16 bits, which hold the button type, and keeps the window style bits in
        // the high half.
        SetWindowLong(w, GWL_STYLE, static_cast<LParam>((Style(w) & ~0xFFFFu) | (wParam & 0xFFFF)));
        if (lParam) Repaint(w);
        return 0;
    case BM_CLICK:
        Click(w);
        return 0;
    default:
        return DefWindowProc(w, message, wParam, lParam);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Static texts

LResult StaticProc(WindowHandle w, u32 message, WParam wParam, LParam lParam) {
    LResult result = 0;
    if (Common(w, message, wParam, lParam, &result)) return result;
    switch (message) {
    case WM_PAINT:
        Paint(w, [&](DcHandle dc, ControlData&, const Rect& c) {
            Fill(dc, c, COLOR_BTNFACE);
            // The low two style bits choose the alignment; values other than SS_CENTER and
            // SS_RIGHT draw from the left.
            const u32 align = Style(w) & 3;
            const i32 lh = LineHeight(dc);
            i32 y = c.top;
            for (const std::string& line : WrapText(dc, TitleOf(w), c.Width())) {
                const i32 width = LabelWidth(dc, line);
                const i32 x = align == SS_CENTER ? c.left + (c.Width() - width) / 2
                              : align == SS_RIGHT ? c.right - width
                                                  : c.left;
                DrawLabel(dc, line, x, y, IsWindowEnabled(w) ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
                y += lh;
                // Tested after drawing, so a line that fits only in part still appears. With
                // height 30 and lines of 13, lines start at 0, 13 and 26, and the loop stops at
                // 39.
                if (y >= c.bottom) break;
            }
        });
        return 0;
    case WM_SETTEXT: {
        const LResult r = DefWindowProc(w, message, wParam, lParam);
        Repaint(w);
        return r;
    }
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_NCHITTEST:
        // Static texts never take the mouse; the window beneath gets it.
        return HTTRANSPARENT;
    default:
        return DefWindowProc(w, message, wParam, lParam);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Edit fields

constexpr i32 kEditMargin = 3;

// The rectangle for the text inside border and margin. With a border it lies 4 pixels in from left
// and right and 3 from top and bottom; without one, 2 and 1.
Rect TextArea(WindowHandle w, const ControlData& d) {
    Rect c;
    GetClientRect(w, &c);
    const i32 b = d.border ? 2 : 0;
    Rect r{c.left + b + kEditMargin - 1, c.top + b + 1, c.right - b - kEditMargin + 1, c.bottom - b - 1};
    // Room for the bar is reserved by the style, not by scroll.shown, so hiding or showing the bar
    // does not wrap the text anew.
    if (Style(w) & WS_VSCROLL) r.right = c.right - b - kScrollWidth - 1;
    return r;
}

Rect EditScrollBar(WindowHandle w, const ControlData& d) {
    Rect c;
    GetClientRect(w, &c);
    const i32 b = d.border ? 2 : 0;
    return ScrollBarRect({c.left + b, c.top + b, c.right - b, c.bottom - b});
}

// Lines of a multi-line field, wrapped to its width; the font selected in a screen context.
std::vector<std::string> EditLines(WindowHandle w, const ControlData& d, i32* lineHeight) {
    // Keys and clicks come without a paint context, so the text is measured in a screen context.
    // Font and width must be the ones PaintEdit uses, or scrolling would count other lines than
    // those drawn.
    const DcHandle dc = GetDC(kNoWindow);
    const FontHandle old = SelectObject(dc, d.font != kNoFont ? d.font : DefaultDialogFont());
    std::vector<std::string> lines = WrapText(dc, d.text, TextArea(w, d).Width());
    // At least 1, because VisibleLines divides by it.
    if (lineHeight) *lineHeight = std::max(1, LineHeight(dc));
    if (old != kNoFont) SelectObject(dc, old);
    ReleaseDC(kNoWindow, dc);
    return lines;
}

// Counts whole lines, rounding down but never below 1: an area 60 high with lines of 13 gives 4.
i32 VisibleLines(WindowHandle w, const ControlData& d, i32 lineHeight) {
    return std::max(1, TextArea(w, d).Height() / lineHeight);
}

// Scrolls a single-line field sideways until the caret is in view, then moves the caret there.
// Does nothing without the focus or in a multi-line field, which has no caret.
void PlaceCaret(WindowHandle w, ControlData& d) {
    if (GetFocus() != w || (Style(w) & ES_MULTILINE)) return;
    const DcHandle dc = GetDC(kNoWindow);
    const FontHandle old = SelectObject(dc, d.font != kNoFont ? d.font : DefaultDialogFont());
    const Rect area = TextArea(w, d);
    const i32 x = TextWidth(dc, d.text.substr(0, d.caret));
    // Keeps the caret 2 pixels short of the right edge: with an area 100 wide and the caret at
    // 150, scrollX becomes 52 and the caret is shown at 98.
    if (x - d.scrollX > area.Width() - 2) d.scrollX = x - area.Width() + 2;
    // A caret left of the visible part becomes its new left edge.
    if (x < d.scrollX) d.scrollX = x;
    SetCaretPos(area.left + x - d.scrollX, area.top);
    if (old != kNoFont) SelectObject(dc, old);
    ReleaseDC(kNoWindow, dc);
}

// Every change of the text after creation passes through here. The caret is clamped to the new
// length before it is placed, and notify is true only for changes made by the user's keys.
void SetEditText(WindowHandle w, ControlData& d, std::string text, bool notify) {
    d.text = std::move(text);
    d.caret = std::min(d.caret, d.text.size());
    // The window title is kept equal to the text, since WM_GETTEXT is left to DefWindowProc and
    // answers from the title.
    DefWindowProc(w, WM_SETTEXT, 0, reinterpret_cast<LParam>(d.text.c_str()));
    Repaint(w);
    PlaceCaret(w, d);
    if (notify) NotifyParent(w, EN_CHANGE);
}

void PaintEdit(WindowHandle w, DcHandle dc, ControlData& d, const Rect& c) {
    const bool enabled = IsWindowEnabled(w);
    const u32 style = Style(w);
    Fill(dc, c, enabled ? COLOR_WINDOW : COLOR_BTNFACE);
    if (d.border) Edge(dc, c, false);
    const Rect area = TextArea(w, d);
    const i32 lh = std::max(1, LineHeight(dc));
    const int ink = enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(ink));
    if (style & ES_MULTILINE) {
        const std::vector<std::string> lines = WrapText(dc, d.text, area.Width());
        i32 y = area.top;
        for (size_t i = static_cast<size_t>(std::max(0, d.scroll.first)); i < lines.size(); ++i) {
            // A last line may hang out by up to half its height: with lines of 13 and the area
            // ending at 60, a line starting at 53 is drawn and one at 54 is not.
            if (y + lh > area.bottom + lh / 2) break;
            TextOut(dc, area.left, y, lines[i].data(), static_cast<int>(lines[i].size()));
            y += lh;
        }
        if (d.scroll.shown)
            PaintScrollBar(dc, EditScrollBar(w, d), d.scroll.first, VisibleLines(w, d, lh),
                           static_cast<i32>(lines.size()));
        else if (style & WS_VSCROLL)
            Fill(dc, EditScrollBar(w, d), enabled ? COLOR_WINDOW : COLOR_BTNFACE);
        return;
    }
    // A scrolled text starts left of the area and may run past its right end; the clip keeps it
    // off the border and margin.
    const RegionHandle clip = CreateRectRgn(area.left, area.top, area.right, area.bottom);
    SelectClipRgn(dc, clip);
    TextOut(dc, area.left - d.scrollX, area.top, d.text.data(), static_cast<int>(d.text.size()));
    // The clip is taken out of the context before its region is deleted.
    SelectClipRgn(dc, kNoRegion);
    DeleteObject(clip);
}

void ScrollEditBy(WindowHandle w, ControlData& d, i32 delta) {
    i32 lh = 1;
    const i32 total = static_cast<i32>(EditLines(w, d, &lh).size());
    // Stops at the first line and at the last full page: with 20 lines, 8 visible and the top at
    // 10, a step of 5 ends at 12. A text that fits whole stays at 0.
    const i32 first = std::clamp(d.scroll.first + delta, 0, std::max(0, total - VisibleLines(w, d, lh)));
    if (first != d.scroll.first) {
        d.scroll.first = first;
        Repaint(w);
    }
}

LResult EditProc(WindowHandle w, u32 message, WParam wParam, LParam lParam) {
    LResult result = 0;
    if (Common(w, message, wParam, lParam, &result)) return result;
    ControlData* d = Data(w);
    if (d == nullptr) return DefWindowProc(w, message, wParam, lParam);
    const u32 style = Style(w);
    const bool editable = !(style & ES_READONLY);
    switch (message) {
    case WM_CREATE: {
        const auto* cs = reinterpret_cast<const CreateStruct*>(lParam);
        // Creation sets the title without a WM_SETTEXT to this procedure, so the copy in text is
        // taken from the creation name.
        d->text = cs && cs->name ? cs->name : "";
        d->scroll.shown = (style & WS_VSCROLL) != 0;
        return 0;
    }
    case WM_PAINT:
        Paint(w, [&](DcHandle dc, ControlData& data, const Rect& c) { PaintEdit(w, dc, data, c); });
        return 0;
    case WM_SETTEXT:
        // A new text starts from the beginning. These are reset first because SetEditText places
        // the caret by them, and no EN_CHANGE is sent for a text set by the program.
        d->caret = 0;
        d->scrollX = 0;
        d->scroll.first = 0;
        SetEditText(w, *d, lParam ? reinterpret_cast<const char*>(lParam) : "", false);
        return 1;
    case WM_GETDLGCODE:
        // Only an editable multi-line field asks for all keys, which keeps IsDialogMessage from
        // taking Tab and Enter away from it.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS |
               ((style & ES_MULTILINE) && editable ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS: {
        i32 lh = 13;
        EditLines(w, *d, &lh);
        if (!(style & ES_MULTILINE)) {
            // The caret must exist before it can be placed and shown. Gaining the focus also moves
            // it to the end of the text.
            CreateCaret(w, 1, lh);
            d->caret = d->text.size();
            PlaceCaret(w, *d);
            ShowCaret(w);
        }
        return 0;
    }
    case WM_KILLFOCUS:
        if (!(style & ES_MULTILINE)) DestroyCaret();
        return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(w);
        const Point p{XFromLParam(lParam), YFromLParam(lParam)};
        if (d->scroll.shown && EditScrollBar(w, *d).Contains(p)) {
            i32 lh = 1;
            const i32 total = static_cast<i32>(EditLines(w, *d, &lh).size());
            // ScrollClick turns the place of the click into a number of lines, and ScrollEditBy
            // clamps the result.
            ScrollEditBy(w, *d, ScrollClick(EditScrollBar(w, *d), p, d->scroll.first, VisibleLines(w, *d, lh), total));
        }
        return 0;
    }
    case WM_KEYDOWN:
        if (style & ES_MULTILINE) {
            // In a multi-line field the keys scroll the view: one line for the arrows, five for
            // the page keys.
            if (wParam == VK_UP || wParam == VK_DOWN) ScrollEditBy(w, *d, wParam == VK_UP ? -1 : 1);
            if (wParam == VK_PRIOR || wParam == VK_NEXT) ScrollEditBy(w, *d, wParam == VK_PRIOR ? -5 : 5);
            return 0;
        }
        switch (wParam) {
        case VK_LEFT:
            if (d->caret > 0) --d->caret;
            break;
        case VK_RIGHT:
            if (d->caret < d->text.size()) ++d->caret;
            break;
        case VK_HOME:
            d->caret = 0;
            break;
        case VK_END:
            d->caret = d->text.size();
            break;
        case VK_DELETE:
            if (editable && d->caret < d->text.size()) {
                std::string t = d->text;
                t.erase(d->caret, 1);
                SetEditText(w, *d, t, true);
            }
            break;
        default:
            return 0;
        }
        // Reached after the handled keys alone; the others returned above.
        PlaceCaret(w, *d);
        Repaint(w);
        return 0;
    case WM_CHAR: {
        if (!editable || (style & ES_MULTILINE)) return 0;
        // One byte is one character here, so the caret moves by one for each.
        const u8 c = static_cast<u8>(wParam);
        std::string t = d->text;
        if (c == VK_BACK) {
            if (d->caret == 0) return 0;
            // The caret steps back first, then the character now at the caret goes. With "abc" and
            // the caret at 2, "b" is erased and the caret ends at 1.
            t.erase(--d->caret, 1);
        } else if (c >= 0x20) {
            // Inserts at the old caret and then moves past the new character: "abc" with the caret
            // at 2 and X typed gives "abXc" and caret 3.
            t.insert(d->caret++, 1, static_cast<char>(c));
        } else {
            // Control characters other than backspace are dropped.
            return 0;
        }
        SetEditText(w, *d, t, true);
        return 0;
    }
    case EM_GETLINECOUNT:
        // An empty field still counts as one line.
        return static_cast<LResult>(std::max<size_t>(1, (style & ES_MULTILINE) ? EditLines(w, *d, nullptr).size() : 1));
    case EM_GETFIRSTVISIBLELINE:
        return d->scroll.first;
    case EM_LINESCROLL:
        // lParam is the number of lines to scroll; the sideways amount in wParam is ignored.
        ScrollEditBy(w, *d, static_cast<i32>(lParam));
        return 1;
    case EM_SETSEL:
        // No selection is kept, just a caret: the end of the requested range becomes its place, a
        // negative end means the end of the text, and one too large is clamped. EM_GETSEL
        // accordingly answers the same offset twice.
        d->caret = std::min<size_t>(d->text.size(), static_cast<size_t>(lParam < 0 ? d->text.size() : lParam));
        PlaceCaret(w, *d);
        return 0;
    case EM_GETSEL:
        return MakeLParam(static_cast<i32>(d->caret), static_cast<i32>(d->caret));
    default:
        return DefWindowProc(w, message, wParam, lParam);
    }
}

// ---------------------------------------------------------------------------------------------------------
// List boxes

i32 ItemHeight(const ControlData& d) {
    // Measures as the paint code does, so a click lands on the row that was drawn there. Never
    // below 1, as callers divide by it.
    const DcHandle dc = GetDC(kNoWindow);
    const FontHandle old = SelectObject(dc, d.font != kNoFont ? d.font : DefaultDialogFont());
    const i32 h = std::max(1, LineHeight(dc));
    if (old != kNoFont) SelectObject(dc, old);
    ReleaseDC(kNoWindow, dc);
    return h;
}

Rect ListArea(WindowHandle w, const ControlData& d) {
    Rect c;
    GetClientRect(w, &c);
    const i32 b = d.border ? 2 : 0;
    Rect r{c.left + b, c.top + b, c.right - b, c.bottom - b};
    // The width shrinks only while the bar is shown, unlike the text area of an edit field, which
    // reserves it by style.
    if (d.scroll.shown) r.right -= kScrollWidth;
    return r;
}

i32 ListVisible(WindowHandle w, const ControlData& d) {
    return std::max(1, ListArea(w, d).Height() / ItemHeight(d));
}

// To be called after the items, the size or scroll.first change. The bar appears only with
// WS_VSCROLL and more items than fit.
void ListUpdateScroll(WindowHandle w, ControlData& d) {
    d.scroll.shown = false;
    d.scroll.shown = (Style(w) & WS_VSCROLL) && static_cast<i32>(d.items.size()) > ListVisible(w, d);
    const i32 maxFirst = std::max(0, static_cast<i32>(d.items.size()) - ListVisible(w, d));
    // Brings the top item back into range: 10 items with 4 visible allow at most 6. The click on
    // the bar relies on this, as it adds its step unchecked.
    d.scroll.first = std::clamp(d.scroll.first, 0, maxFirst);
    Repaint(w);
}

void ListSelect(WindowHandle w, ControlData& d, i32 index, bool notify) {
    // An index out of range clears the selection.
    if (index < -1 || index >= static_cast<i32>(d.items.size())) index = -1;
    const bool changed = index != d.selection;
    d.selection = index;
    if (index >= 0) {
        const i32 visible = ListVisible(w, d);
        if (index < d.scroll.first) d.scroll.first = index;
        // Scrolls just far enough to make the item the last visible one: index 6 with 4 visible
        // gives 3, showing 3 to 6.
        if (index >= d.scroll.first + visible) d.scroll.first = index - visible + 1;
    }
    Repaint(w);
    // The parent hears of a real change only, and only if the list has LBS_NOTIFY.
    if (notify && changed && (Style(w) & LBS_NOTIFY)) NotifyParent(w, LBN_SELCHANGE);
}

LResult ListProc(WindowHandle w, u32 message, WParam wParam, LParam lParam) {
    LResult result = 0;
    if (Common(w, message, wParam, lParam, &result)) return result;
    ControlData* d = Data(w);
    if (d == nullptr) return DefWindowProc(w, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        Paint(w, [&](DcHandle dc, ControlData& data, const Rect& c) {
            Fill(dc, c, COLOR_WINDOW);
            if (data.border) Edge(dc, c, false);
            const Rect area = ListArea(w, data);
            const i32 h = std::max(1, LineHeight(dc));
            SetBkMode(dc, TRANSPARENT);
            i32 y = area.top;
            for (i32 i = data.scroll.first; i < static_cast<i32>(data.items.size()) && y < area.bottom; ++i) {
                // The last row is cut at the bottom of the area so that its highlight stays off
                // the border.
                const Rect row{area.left, y, area.right, std::min(y + h, area.bottom)};
                const bool selected = i == data.selection;
                if (selected) Fill(dc, row, COLOR_HIGHLIGHT);
                SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
                const std::string& text = data.items[static_cast<size_t>(i)];
                TextOut(dc, area.left + 2, y, text.data(), static_cast<int>(text.size()));
                y += h;
            }
            if (data.scroll.shown)
                PaintScrollBar(dc, ScrollBarRect({area.left, area.top, area.right + kScrollWidth, area.bottom}),
                               data.scroll.first, ListVisible(w, data), static_cast<i32>(data.items.size()));
        });
        return 0;
    case WM_SIZE:
        ListUpdateScroll(w, *d);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        SetFocus(w);
        const Point p{XFromLParam(lParam), YFromLParam(lParam)};
        const Rect area = ListArea(w, *d);
        // ListArea has already left out the bar, so a click at or beyond its right edge belongs to
        // the bar.
        if (d->scroll.shown && p.x >= area.right) {
            const Rect bar{area.right, area.top, area.right + kScrollWidth, area.bottom};
            const i32 delta = ScrollClick(bar, p, d->scroll.first, ListVisible(w, *d), static_cast<i32>(d->items.size()));
            d->scroll.first += delta;
            ListUpdateScroll(w, *d);
            return 0;
        }
        if (!area.Contains(p)) return 0;
        // With the top item 3 and rows of 13, a click 30 pixels down gives 3 + 30 / 13 = 5. Below
        // the last item the click selects nothing.
        const i32 index = d->scroll.first + (p.y - area.top) / ItemHeight(*d);
        if (index < static_cast<i32>(d->items.size())) {
            ListSelect(w, *d, index, true);
            if (message == WM_LBUTTONDBLCLK && (Style(w) & LBS_NOTIFY)) NotifyParent(w, LBN_DBLCLK);
        }
        return 0;
    }
    case WM_KEYDOWN: {
        const i32 n = static_cast<i32>(d->items.size());
        // With no items, n - 1 below would be -1.
        if (n == 0) return 0;
        i32 index = d->selection;
        // Without a selection the index is -1, and both Up and Down lead to item 0.
        if (wParam == VK_UP) index = std::max(0, index - 1);
        else if (wParam == VK_DOWN) index = std::min(n - 1, index + 1);
        else if (wParam == VK_HOME) index = 0;
        else if (wParam == VK_END) index = n - 1;
        else return 0;
        ListSelect(w, *d, index, true);
        return 0;
    }
    case LB_ADDSTRING:
        // Items keep the order they were added in; the answer is the new item's index.
        d->items.emplace_back(lParam ? reinterpret_cast<const char*>(lParam) : "");
        ListUpdateScroll(w, *d);
        return static_cast<LResult>(d->items.size() - 1);
    case LB_RESETCONTENT:
        d->items.clear();
        d->selection = -1;
        d->scroll.first = 0;
        ListUpdateScroll(w, *d);
        return 0;
    case LB_GETCOUNT:
        return static_cast<LResult>(d->items.size());
    case LB_SETCURSEL:
        // The low 16 bits are read as signed, so 0xFFFF becomes -1 and clears the selection, which
        // answers LB_ERR. The parent is not notified.
        ListSelect(w, *d, static_cast<i32>(static_cast<i16>(wParam)), false);
        return d->selection < 0 ? LB_ERR : d->selection;
    case LB_GETCURSEL:
        return d->selection < 0 ? LB_ERR : d->selection;
    case LB_GETTOPINDEX:
        return d->scroll.first;
    case LB_GETTEXTLEN:
        if (wParam >= d->items.size()) return LB_ERR;
        return static_cast<LResult>(d->items[wParam].size());
    case LB_GETTEXT: {
        if (wParam >= d->items.size() || lParam == 0) return LB_ERR;
        const std::string& s = d->items[wParam];
        // Copies the closing NUL as well, so the caller's buffer needs one byte more than
        // LB_GETTEXTLEN answers.
        std::memcpy(reinterpret_cast<char*>(lParam), s.c_str(), s.size() + 1);
        return static_cast<LResult>(s.size());
    }
    default:
        return DefWindowProc(w, message, wParam, lParam);
    }
}

bool Ensure(const char* name, WindowProc proc, u32 style, int background) {
    WindowClass existing;
    // A class already registered is left as it is, so RegisterClasses may run before each dialog.
    if (GetClassInfo(name, &existing)) return true;
    WindowClass cls;
    cls.name = name;
    cls.proc = proc;
    cls.style = style;
    // One extra word per window: it holds the ControlData or DialogData pointer that Data reads.
    cls.extraWords = 1;
    cls.background = background;
    cls.cursor = LoadSystemCursor(IDC_ARROW);
    return RegisterClass(cls);
}

} // namespace

void RegisterClasses() {
    if (!IsDesktopRunning()) return;
    // CS_DBLCLKS is given to the two controls that handle WM_LBUTTONDBLCLK; without it a second
    // press arrives as another WM_LBUTTONDOWN.
    Ensure("BUTTON", ButtonProc, CS_DBLCLKS, -1);
    Ensure("STATIC", StaticProc, 0, -1);
    Ensure("EDIT", EditProc, 0, -1);
    Ensure("LISTBOX", ListProc, CS_DBLCLKS, -1);
    Ensure(kDialogClass, DialogWindowProc, 0, GetSysColorIndex(COLOR_BTNFACE));
}

namespace {

// The data of an edit field or list box, null for any other window.
ControlData* ScrollingControl(WindowHandle w) {
    // Comparing the procedure shows that word 0 really holds ControlData before it is used as
    // such.
    const WindowProc proc = GetWindowProc(w);
    return proc == EditProc || proc == ListProc ? Data(w) : nullptr;
}

} // namespace

bool ControlShowScrollBar(WindowHandle w, bool show) {
    ControlData* d = ScrollingControl(w);
    if (d == nullptr) return false;
    d->scroll.shown = show;
    // Without a bar the view returns to the top. In a list box the next ListUpdateScroll decides
    // anew whether the bar is shown.
    if (!show) d->scroll.first = 0;
    Repaint(w);
    return true;
}

bool ControlScrollBarShown(WindowHandle w) {
    ControlData* d = ScrollingControl(w);
    return d != nullptr && d->scroll.shown;
}

} // namespace plat::dlg
