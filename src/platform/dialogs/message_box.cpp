// Message boxes: a text, an icon and one of the standard button sets.
#include "platform/dialogs/dialog_internal.h"

#include <algorithm>

namespace plat {

namespace {

struct BoxButton {
    int id;
    const char* label;
};

// The order matters: it is the order on screen, the order MB_DEFBUTTON2 and MB_DEFBUTTON3 count
// in, and the last button is the fallback answer in MessageBox. Unknown types get a lone OK, so
// the list is never empty.
std::vector<BoxButton> ButtonsOf(u32 style) {
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default:
        return {{IDOK, "OK"}};
    }
}

// 0 means no icon, which also drops the icon's column from the layout.
u32 IconOf(u32 style) {
    switch (style & MB_ICONMASK) {
    case MB_ICONHAND:
        return IDI_HAND;
    case MB_ICONQUESTION:
        return IDI_QUESTION;
    case MB_ICONEXCLAMATION:
        return IDI_EXCLAMATION;
    case MB_ICONASTERISK:
        return IDI_ASTERISK;
    default:
        return 0;
    }
}

// Owned by MessageBox's stack frame and reached by BoxProc through the window's user data, so it
// must outlive the modal run.
struct Box {
    u32 style = 0;
    u32 icon = 0;
    Point iconAt;
    std::vector<BoxButton> buttons;
    int defaultId = IDOK;
};

LResult BoxProc(WindowHandle w, u32 message, WParam wParam, LParam lParam) {
    // Stored before the read below, so the initialisation message already sees the box. Messages
    // that come earlier find null and are left unhandled.
    if (message == WM_INITDIALOG) SetWindowLong(w, GWL_USERDATA, lParam);
    Box* box = reinterpret_cast<Box*>(GetWindowLong(w, GWL_USERDATA));
    switch (message) {
    case WM_INITDIALOG:
        if (box == nullptr) return 0;
        SendMessage(w, DM_SETDEFID, static_cast<WParam>(box->defaultId), 0);
        // With MB_NOFOCUS the default button still answers Enter through DM_SETDEFID, but the
        // focus is not moved to it.
        if (!(box->style & MB_NOFOCUS)) SetFocus(GetDlgItem(w, box->defaultId));
        return 0;
    case WM_PAINT: {
        // Leaves before BeginPaint, so a box without an icon does not consume the paint request.
        if (box == nullptr || box->icon == 0) return 0;
        PaintStruct ps;
        BeginPaint(w, &ps);
        DrawIcon(static_cast<DcHandle>(ps.dc), box->iconAt.x, box->iconAt.y, LoadIcon(box->icon));
        EndPaint(w, &ps);
        return 1;
    }
    case WM_COMMAND: {
        if (box == nullptr) return 0;
        const int id = LoWord(wParam);
        // Only ids of this box's own buttons end it. A Yes/No box therefore ignores IDCANCEL,
        // while an OK box turns it into IDOK.
        const bool known = std::any_of(box->buttons.begin(), box->buttons.end(), [&](const BoxButton& b) { return b.id == id; });
        // Escape closes only a box that has a Cancel button or only OK.
        if (known) EndDialog(w, id);
        else if (id == IDCANCEL && (box->style & MB_TYPEMASK) == MB_OK) EndDialog(w, IDOK);
        return 1;
    }
    default:
        return 0;
    }
}

} // namespace

int MessageBox(WindowHandle owner, const char* text, const char* caption, u32 style) {
    if (!IsDesktopRunning()) return 0;
    dlg::RegisterClasses();
    Box box;
    box.style = style;
    box.icon = IconOf(style);
    box.buttons = ButtonsOf(style);
    // The index is capped at the last button: MB_DEFBUTTON3 on a Yes/No box makes No the default.
    const size_t def = (style & MB_DEFMASK) == MB_DEFBUTTON3 ? 2 : (style & MB_DEFMASK) == MB_DEFBUTTON2 ? 1 : 0;
    box.defaultId = box.buttons[std::min(def, box.buttons.size() - 1)].id;

    // The layout in pixels, then in dialog units of the box's font.
    const FontHandle font = dlg::DefaultDialogFont();
    const Size base = dlg::BaseUnitsOf(font);
    const DcHandle dc = GetDC(kNoWindow);
    const FontHandle old = SelectObject(dc, font);
    const std::string message = text ? text : "";
    // Text wraps at two thirds of the screen less 80 pixels, which is 602 on a screen 1024 wide.
    const i32 maxText = GetSystemMetrics(SM_CXSCREEN) * 2 / 3 - 80;
    std::vector<std::string> lines = dlg::WrapText(dc, message, maxText);
    i32 textWidth = 0;
    for (const std::string& l : lines) textWidth = std::max(textWidth, dlg::TextWidth(dc, l));
    const i32 lineHeight = dlg::LineHeight(dc);
    if (old != kNoFont) SelectObject(dc, old);
    ReleaseDC(kNoWindow, dc);

    // For OK and Cancel with an icon and one line of text 200 by 13, textLeft is 12 + 32 + 12 = 56
    // and the buttons take 2 * 81 - 6 = 156. The width is the larger of 268 and 180, and the
    // height is 12 + 32 + 12 + 23 + 12 = 91.
    const i32 margin = 12, iconSize = 32, bw = 75, bh = 23, gap = 6;
    const i32 textLeft = margin + (box.icon ? iconSize + margin : 0);
    const i32 textHeight = static_cast<i32>(lines.size()) * lineHeight;
    const i32 top = std::max(textHeight, box.icon ? iconSize : 0);
    const i32 buttonsWidth = static_cast<i32>(box.buttons.size()) * (bw + gap) - gap;
    const i32 width = std::max(textLeft + textWidth + margin, buttonsWidth + 2 * margin);
    const i32 height = margin + top + margin + bh + margin;
    box.iconAt = {margin, margin};

    // A dialog unit is a quarter of the base width or an eighth of the base height. Rounding up
    // keeps controls from shrinking: 268 pixels at a base width of 6 become 179 units, or 268.5
    // pixels.
    auto dlu = [&](i32 px, bool vertical) {
        const i32 unit = vertical ? base.cy : base.cx;
        const i32 per = vertical ? 8 : 4;
        return static_cast<i16>((px * per + unit - 1) / unit);
    };
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    if (style & MB_SYSTEMMODAL) t.exStyle |= WS_EX_TOPMOST;
    t.cx = dlu(width, false);
    t.cy = dlu(height, true);
    t.caption = caption ? caption : "Error";
    DialogItemTemplate label;
    label.className = "STATIC";
    label.style = WS_CHILD | WS_VISIBLE | SS_LEFT;
    label.id = 0xFFFF;
    label.x = dlu(textLeft, false);
    // Centres text shorter than the icon beside it: 13 pixels against 32 start at 12 + 9 = 21.
    label.y = dlu(margin + (top - textHeight) / 2, true);
    // The extra units leave slack around the measured text, so the label has some room beyond the
    // wrapped lines.
    label.cx = static_cast<i16>(dlu(textWidth, false) + 2);
    label.cy = static_cast<i16>(dlu(textHeight, true) + 1);
    label.text = message;
    t.items.push_back(label);
    // Centres the row of buttons: 156 in a width of 268 starts at 56, and the second button
    // follows at 137.
    i32 x = (width - buttonsWidth) / 2;
    for (const BoxButton& b : box.buttons) {
        DialogItemTemplate item;
        item.className = "BUTTON";
        item.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (b.id == box.defaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        item.id = static_cast<u16>(b.id);
        item.x = dlu(x, false);
        item.y = dlu(height - margin - bh, true);
        item.cx = dlu(bw, false);
        item.cy = dlu(bh, true);
        item.text = b.label;
        t.items.push_back(item);
        x += bw + gap;
    }
    // Returns only when the dialog has ended, so passing the address of the local box is valid.
    const LParam result = dlg::RunModalDialog(t, owner, BoxProc, reinterpret_cast<LParam>(&box), ModalKind::MessageBox);
    // IDCANCEL is not passed on when the box offers no such button. An OK box answers IDOK, the
    // others their last button: No for Yes/No, Ignore for Abort/Retry/Ignore.
    if (result == IDCANCEL && std::none_of(box.buttons.begin(), box.buttons.end(), [](const BoxButton& b) { return b.id == IDCANCEL; }))
        return (style & MB_TYPEMASK) == MB_OK ? IDOK : box.buttons.back().id;
    // A negative result becomes 0, the same answer as when no desktop is running.
    return result < 0 ? 0 : static_cast<int>(result);
}

} // namespace plat
