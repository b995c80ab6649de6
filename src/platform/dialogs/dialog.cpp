// The dialog manager: dialogs from descriptions, the modal loop, dialog keys and the item helpers.
#include "platform/dialogs/dialog_internal.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace plat {

namespace dlg {

// State of one dialog, kept in extra word 0 of its window. CreateDialogIndirectParam fills it, the
// window takes it over at WM_NCCREATE, and DialogWindowProc deletes it at WM_NCDESTROY.
struct DialogData {
    DialogProc proc = nullptr;
    LParam param = 0;
    // Set by EndDialog; the modal loop watches it and leaves when it is true.
    bool ended = false;
    LParam result = 0;
    int defId = IDOK;
    // The font WM_GETFONT reports. WM_SETFONT may replace it, so the one to release is kept apart
    // in ownFont.
    FontHandle font = kNoFont;
    FontHandle ownFont = kNoFont; // acquired for the dialog's life
    Size base{6, 13};
    // The answer to a WM_NOTIFY, set through SetDialogMsgResult while the dialog procedure runs.
    LResult msgResult = 0;
    // The control that gets the focus back when the dialog is activated again.
    WindowHandle lastFocus = kNoWindow;
};

namespace {

DialogScript* g_script = nullptr;

// Null for a window that is not a dialog, as word 0 means something else there. Many functions
// below use this as their test for a live dialog.
DialogData* Data(WindowHandle w) {
    if (GetWindowProc(w) != DialogWindowProc) return nullptr;
    return reinterpret_cast<DialogData*>(GetWindowLong(w, 0));
}

bool Usable(WindowHandle c) {
    return IsWindowVisible(c) && IsWindowEnabled(c);
}

// The controls in the order they were made (the tab order): the window manager keeps the last made on top.
std::vector<WindowHandle> Children(WindowHandle dialog) {
    std::vector<WindowHandle> out;
    for (WindowHandle c = GetWindow(dialog, GW_CHILD); c != kNoWindow; c = GetWindow(c, GW_HWNDNEXT))
        out.push_back(c);
    // For controls made as A, B, C the walk from the top gives C, B, A; reversed it is the tab
    // order.
    std::reverse(out.begin(), out.end());
    return out;
}

WindowHandle FirstTabStop(WindowHandle dialog) {
    for (WindowHandle c : Children(dialog))
        if ((GetWindowLong(c, GWL_STYLE) & WS_TABSTOP) && Usable(c)) return c;
    return kNoWindow;
}

// The control of the dialog that holds w (w itself, or its ancestor that is a direct child).
WindowHandle ControlOf(WindowHandle dialog, WindowHandle w) {
    while (w != kNoWindow && GetParent(w) != dialog) {
        // A window outside the dialog, or the dialog itself, has no such control. The test also
        // ends the climb.
        if (!IsChild(dialog, w)) return kNoWindow;
        w = GetParent(w);
    }
    return w;
}

// The list of stops is built at each key, so controls hidden or disabled meanwhile are passed
// over. If the starting control is not among them, the first stop gets the focus in either
// direction.
void MoveFocus(WindowHandle dialog, WindowHandle from, bool back) {
    std::vector<WindowHandle> stops;
    for (WindowHandle c : Children(dialog))
        if ((GetWindowLong(c, GWL_STYLE) & WS_TABSTOP) && Usable(c)) stops.push_back(c);
    if (stops.empty()) return;
    auto it = std::find(stops.begin(), stops.end(), from);
    size_t i = 0;
    if (it != stops.end()) {
        const size_t at = static_cast<size_t>(it - stops.begin());
        // Wraps around at both ends. Adding the size before subtracting keeps the unsigned value
        // from going below zero: with 4 stops, back from 0 is (0 + 3) % 4 = 3.
        i = back ? (at + stops.size() - 1) % stops.size() : (at + 1) % stops.size();
    }
    SetFocus(stops[i]);
}

void Command(WindowHandle dialog, int id) {
    const WindowHandle control = GetDlgItem(dialog, id);
    // A disabled button blocks its command, but a missing one does not: Esc reaches the dialog
    // procedure even when there is no cancel button.
    if (control != kNoWindow && !IsWindowEnabled(control)) return;
    SendMessage(dialog, WM_COMMAND, MakeWParam(static_cast<u32>(id), BN_CLICKED), ToParam(control));
}

// Gives the push button with this id the default look and takes it from the others. The id is
// stored even if no button carries it.
void SetDefault(WindowHandle dialog, DialogData& d, int id) {
    for (WindowHandle c : Children(dialog)) {
        const LResult code = SendMessage(c, WM_GETDLGCODE, 0, 0);
        // Controls that are not push buttons must be skipped, as BM_SETSTYLE would change their
        // type.
        if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) continue;
        const bool isDefault = static_cast<int>(GetWindowLong(c, GWL_ID)) == id;
        SendMessage(c, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, 1);
    }
    d.defId = id;
}

// What a dialog does with messages its procedure left unhandled. d may be null, as the window also
// gets messages before WM_NCCREATE has stored its data.
LResult DefDialogProc(WindowHandle w, DialogData* d, u32 message, WParam wParam, LParam lParam) {
    switch (message) {
    case WM_CLOSE:
        // Closing is only a cancel command; whether the dialog ends is up to its procedure.
        Command(w, IDCANCEL);
        return 0;
    case DM_SETDEFID:
        if (d) SetDefault(w, *d, static_cast<int>(wParam));
        return 1;
    case DM_GETDEFID:
        // The high word marks a valid answer. IsDialogMessage checks for it and uses IDOK when it
        // is missing.
        return d ? MakeLParam(d->defId, 0x534B) : 0;
    case WM_SETFONT:
        if (d) d->font = static_cast<FontHandle>(wParam);
        return 0;
    case WM_GETFONT:
        return d ? static_cast<LResult>(d->font) : 0;
    case WM_ACTIVATE:
        if (LoWord(wParam) == WA_INACTIVE) {
            // Remembers the focused control while the dialog is inactive.
            if (d && IsChild(w, GetFocus())) d->lastFocus = GetFocus();
            return 0;
        }
        // If the focus is already inside it stays; otherwise it returns to the remembered control,
        // or to the first tab stop when that one is gone.
        if (!IsChild(w, GetFocus())) {
            WindowHandle target = d && IsWindow(d->lastFocus) && IsChild(w, d->lastFocus) ? d->lastFocus : FirstTabStop(w);
            if (target != kNoWindow) SetFocus(target);
        }
        return 0;
    case WM_INITDIALOG:
        // Reached when the dialog has no procedure: the focus then goes to the first control.
        return 1;
    default:
        return DefWindowProc(w, message, wParam, lParam);
    }
}

} // namespace

LResult DialogWindowProc(WindowHandle w, u32 message, WParam wParam, LParam lParam) {
    if (message == WM_NCCREATE) {
        // The window takes the data here and frees it at WM_NCDESTROY, however its making ends.
        const auto* cs = reinterpret_cast<const CreateStruct*>(lParam);
        auto* made = cs ? static_cast<std::unique_ptr<DialogData>*>(cs->createParams) : nullptr;
        // release() leaves the creator's pointer empty, which is how CreateDialogIndirectParam
        // sees after a failure that the window had taken the data.
        SetWindowLong(w, 0, reinterpret_cast<LParam>(made ? made->release() : nullptr));
        return DefWindowProc(w, message, wParam, lParam);
    }
    DialogData* d = Data(w);
    if (message == WM_NCDESTROY) {
        // Frees ownFont, not font. The dialog procedure is not called for this message, so
        // WM_DESTROY is the last chance for its own clean-up.
        if (d) dlg::ReleaseDialogFont(d->ownFont);
        delete d;
        SetWindowLong(w, 0, 0);
        return DefWindowProc(w, message, wParam, lParam);
    }
    // The procedure can already be called while the window is being made, before its controls
    // exist. WM_CREATE itself is kept from it.
    if (d && d->proc && message != WM_CREATE) {
        d->msgResult = 0;
        const LResult handled = d->proc(w, message, wParam, lParam);
        d = Data(w); // none when the procedure destroyed the window
        // Returned as it is, zero included: zero tells the creator not to choose the focus.
        if (message == WM_INITDIALOG) return handled;
        // For WM_NOTIFY the procedure's answer only says that it handled the message; the value
        // for the sender is msgResult.
        if (handled) return message != WM_NOTIFY ? handled : d ? d->msgResult : 0;
        if (d == nullptr) return 0;
    }
    return DefDialogProc(w, d, message, wParam, lParam);
}

// False when waiting for a message would never end, with no backend or with one that is not in
// real time and has no input to come. ModalLoop then cancels.
bool InputCanCome() {
    Backend* b = GetBackend();
    return b != nullptr && (b->IsRealTime() || b->InputCanArrive());
}

namespace {

// Paints the window and everything in it that waits for painting.
void UpdateTree(WindowHandle w) {
    // The parent is painted before its children, and hidden children are skipped with all they
    // contain.
    UpdateWindow(w);
    for (WindowHandle c = GetWindow(w, GW_CHILD); c != kNoWindow; c = GetWindow(c, GW_HWNDNEXT))
        if (IsWindowVisible(c)) UpdateTree(c);
}

// Number of modal loops running inside one another.
int g_ModalDepth = 0;
void (*g_ModalEndHandler)() = nullptr;

} // namespace

void ModalLoop(WindowHandle w, ModalKind kind, WindowHandle dialog, const std::function<bool()>& ended,
               const std::function<void()>& cancel) {
    // The destructor runs on each way out of the loop, so the count stays right. The handler is
    // called when the outermost loop ends, not for nested ones.
    struct Depth {
        Depth() { ++g_ModalDepth; }
        ~Depth() {
            if (--g_ModalDepth == 0 && g_ModalEndHandler != nullptr) g_ModalEndHandler();
        }
    } depth;
    if (g_script) {
        // The script sees the window drawn.
        UpdateTree(w);
        g_script->OnModal(w, kind);
    }
    Message m;
    // Tested before the first message too, since the script may already have ended the dialog.
    while (!ended() && IsWindow(w)) {
        // Takes messages for all windows, so the other windows keep painting and working during
        // the loop.
        if (!PeekMessage(&m, kNoWindow, 0, 0, PM_REMOVE)) {
            if (!InputCanCome()) {
                cancel();
                // If cancelling did not end the dialog, the loop gives up; with no input to come
                // it would spin forever.
                if (!ended()) break;
                continue;
            }
            WaitMessage();
            continue;
        }
        if (m.message == WM_QUIT) {
            // The quit message has been taken from the queue, so it is posted again for the loop
            // outside this one; each nested loop passes it on in the same way.
            PostQuitMessage(static_cast<int>(m.wParam));
            cancel();
            break;
        }
        // Dialog keys are tried first; a key used up here is neither translated nor dispatched.
        if (dialog != kNoWindow && IsDialogMessage(dialog, &m)) continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

} // namespace dlg

using dlg::DialogData;

void SetDialogScript(DialogScript* script) {
    // Just the pointer is kept: the script must live until it is replaced, and null turns
    // scripting off.
    dlg::g_script = script;
}
DialogScript* GetDialogScript() {
    return dlg::g_script;
}

bool IsModalLoopRunning() {
    return dlg::g_ModalDepth > 0;
}

void SetModalLoopEndHandler(void (*handler)()) {
    dlg::g_ModalEndHandler = handler;
}

bool LoadDialogTemplate(ModuleHandle module, ResourceKey name, DialogTemplate* out) {
    const ResourceHandle res = FindResource(module, name, RT_DIALOG);
    if (res == nullptr) return false;
    const LoadedResource loaded = LoadResource(module, res);
    const void* data = LockResource(loaded);
    // The resource is freed only after parsing, which reads the locked data, and it is freed
    // whether or not parsing succeeds.
    const bool ok = data != nullptr && ParseDialogTemplate(data, SizeofResource(module, res), out);
    FreeResource(loaded);
    return ok;
}

WindowHandle CreateDialogIndirectParam(const DialogTemplate& t, WindowHandle owner, DialogProc proc,
                                       LParam param) {
    if (!IsDesktopRunning()) return kNoWindow;
    dlg::RegisterClasses();
    std::unique_ptr<DialogData> made(new (std::nothrow) DialogData);
    if (made == nullptr) return kNoWindow;
    made->proc = proc;
    made->param = param;
    // The font belongs to the dialog: it is released at WM_NCDESTROY, or below if the window never
    // took the data.
    const FontHandle font = made->font = made->ownFont = dlg::AcquireDialogFont(
        t.faceName.empty() ? "MS Sans Serif" : t.faceName, t.pointSize ? t.pointSize : 8);
    const Size base = made->base = dlg::BaseUnitsOf(font);
    auto map = [&](i32 x, i32 y, i32 cx, i32 cy) {
        // Dialog units to pixels: quarters of the base width and eighths of the base height. Right
        // and bottom are mapped from the sum, so neighbours meet without gaps: at base width 6, x
        // 1 and cx 1 give 1 to 3, and a control at x 2 starts at 3.
        return Rect{x * base.cx / 4, y * base.cy / 8, (x + cx) * base.cx / 4, (y + cy) * base.cy / 8};
    };
    const bool child = (t.style & WS_CHILD) != 0;
    // The low 16 bits are meant for the dialog manager, not the window. WS_VISIBLE is held back so
    // that the dialog appears only after WM_INITDIALOG.
    u32 style = (t.style & ~(WS_VISIBLE | 0xFFFFu)) | (child ? WS_CHILD : WS_POPUP);
    if (child) style &= ~WS_POPUP;
    if (child) style |= WS_CLIPSIBLINGS;
    const u32 exStyle = t.exStyle | ((t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
    const Rect client = map(0, 0, t.cx, t.cy);
    // The template gives the size of the client area; frame and caption come on top.
    const Size outer = dlg::OuterSize(style, exStyle, {client.Width(), client.Height()});
    // A child dialog goes where the template says. The others are centred over the owner, and the
    // template position is not used.
    Point at = child ? Point{map(t.x, t.y, 0, 0).left, map(t.x, t.y, 0, 0).top} : dlg::CentreOver(owner, outer);
    // From WM_NCCREATE on the data is the window's; its procedure may destroy it at any message from then
    // on, and then the dialog is none.
    const WindowHandle w = CreateWindowEx(exStyle, dlg::kDialogClass, t.caption.c_str(), style, at.x, at.y,
                                          outer.cx, outer.cy, owner, &made);
    if (w == kNoWindow) {
        // Still holding the data means WM_NCCREATE never took it, so the font is released here.
        // Otherwise WM_NCDESTROY has done it.
        if (made != nullptr) dlg::ReleaseDialogFont(made->ownFont);
        return kNoWindow;
    }
    for (const DialogItemTemplate& it : t.items) {
        const Rect r = map(it.x, it.y, it.cx, it.cy);
        // A control draws its own sunken border.
        const u32 itemEx = it.exStyle | ((it.style & WS_BORDER) ? dlg::kClientEdge : 0);
        const WindowHandle c = CreateWindowEx(itemEx, it.className.c_str(), it.text.c_str(),
                                              (it.style | WS_CHILD) & ~(WS_POPUP | WS_BORDER), r.left, r.top,
                                              r.Width(), r.Height(), w, nullptr);
        // An item whose window cannot be made is left out and the dialog goes on without it.
        if (c != kNoWindow) {
            SetWindowLong(c, GWL_ID, it.id);
            SendMessage(c, WM_SETFONT, static_cast<WParam>(font), 0);
        }
        // The dialog procedure may destroy the dialog in answer to a message sent while a control
        // is made.
        if (!IsWindow(w)) return kNoWindow;
    }
    SendMessage(w, WM_SETFONT, static_cast<WParam>(font), 0);
    for (WindowHandle c = GetWindow(w, GW_CHILD); c != kNoWindow; c = GetWindow(c, GW_HWNDNEXT))
        if ((GetWindowLong(c, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON &&
            (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)) {
            // The dialog code is asked as well as the style, because the low style bits mean other
            // things in other classes. The walk starts at the top, so of several default buttons
            // the last made counts.
            if (DialogData* d = dlg::Data(w)) d->defId = static_cast<int>(GetWindowLong(c, GWL_ID));
            break;
        }
    const WindowHandle first = dlg::FirstTabStop(w);
    // A result other than zero lets the dialog manager choose the first tab stop for the focus.
    const bool focusFirst = SendMessage(w, WM_INITDIALOG, ToParam(first), param) != 0;
    // Fetched anew, as WM_INITDIALOG may have destroyed the window and its data.
    DialogData* d = dlg::Data(w);
    if (d == nullptr) return kNoWindow;
    if (focusFirst && first != kNoWindow && IsWindow(first)) d->lastFocus = first;
    // A focus the procedure has set itself takes precedence over the first tab stop.
    if (IsChild(w, GetFocus())) d->lastFocus = GetFocus();
    if (t.style & WS_VISIBLE) ShowWindow(w, SW_SHOW);
    return IsWindow(w) ? w : kNoWindow;
}

WindowHandle CreateDialogParam(ModuleHandle module, ResourceKey name, WindowHandle owner, DialogProc proc,
                               LParam param) {
    DialogTemplate t;
    if (!LoadDialogTemplate(module, name, &t)) return kNoWindow;
    return CreateDialogIndirectParam(t, owner, proc, param);
}

LParam DialogBoxIndirectParam(const DialogTemplate& t, WindowHandle owner, DialogProc proc, LParam param) {
    return dlg::RunModalDialog(t, owner, proc, param, ModalKind::Dialog);
}

LParam dlg::RunModalDialog(const DialogTemplate& t, WindowHandle owner, DialogProc proc, LParam param,
                           ModalKind kind) {
    const WindowHandle w = CreateDialogIndirectParam(t, owner, proc, param);
    // -1 reports that no dialog was made; a dialog ended with -1 looks the same to the caller.
    if (w == kNoWindow) return -1;
    DialogData* d = dlg::Data(w);
    if (d == nullptr) return -1;
    // EndDialog was called during WM_INITDIALOG: the dialog is never shown and the owner never
    // disabled.
    if (d->ended) {
        const LParam result = d->result;
        DestroyWindow(w);
        return result;
    }
    // An owner that was already disabled, perhaps by an outer modal dialog, must stay so
    // afterwards.
    const bool reenable = owner != kNoWindow && IsWindowEnabled(owner);
    if (reenable) EnableWindow(owner, false);
    ShowWindow(w, SW_SHOW);
    // The procedure may destroy the dialog as it is shown; then it is over, as if cancelled.
    if (DialogData* shown = dlg::Data(w)) {
        if (shown->lastFocus != kNoWindow && IsWindow(shown->lastFocus)) SetFocus(shown->lastFocus);
        UpdateWindow(w);
        dlg::ModalLoop(
            w, kind, w, [&] { return !IsWindow(w) || dlg::Data(w)->ended; },
            [&] {
                if (!IsWindow(w)) return;
                // Sent directly, not through Command, so it arrives even if the cancel button is
                // disabled.
                SendMessage(w, WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED),
                            ToParam(GetDlgItem(w, IDCANCEL)));
                // If the procedure does not end the dialog on the command, it is ended here with
                // IDCANCEL.
                if (IsWindow(w) && !dlg::Data(w)->ended) EndDialog(w, IDCANCEL);
            });
    }
    // Read before DestroyWindow, which frees the data. A dialog destroyed from within counts as
    // cancelled.
    const LParam result = IsWindow(w) ? dlg::Data(w)->result : IDCANCEL;
    // The owner is enabled before the dialog goes; a disabled owner could not be activated, and
    // another window would come to the front.
    if (reenable) EnableWindow(owner, true);
    if (IsWindow(w)) DestroyWindow(w);
    if (reenable && IsWindow(owner)) SetActiveWindow(owner);
    return result;
}

LParam DialogBoxParam(ModuleHandle module, ResourceKey name, WindowHandle owner, DialogProc proc, LParam param) {
    DialogTemplate t;
    if (!LoadDialogTemplate(module, name, &t)) return -1;
    return DialogBoxIndirectParam(t, owner, proc, param);
}

// Only marks the dialog: the modal loop notices, and RunModalDialog destroys the window. A second
// call replaces the result. A dialog without a modal loop stays open until its owner destroys it.
bool EndDialog(WindowHandle dialog, LParam result) {
    DialogData* d = dlg::Data(dialog);
    if (d == nullptr) return false;
    d->ended = true;
    d->result = result;
    return true;
}

bool IsDialog(WindowHandle w) {
    return dlg::Data(w) != nullptr;
}

// Returns true when the message was used up as a dialog key; the caller must then not dispatch it.
// Messages for windows outside the dialog are left alone.
bool IsDialogMessage(WindowHandle dialog, const Message* m) {
    if (m == nullptr || dlg::Data(dialog) == nullptr) return false;
    if (m->window != dialog && !IsChild(dialog, m->window)) return false;
    if (m->message != WM_KEYDOWN && m->message != WM_CHAR) return false;
    const WindowHandle focus = GetFocus();
    // The focused control says which keys it wants for itself.
    const LResult code = focus != kNoWindow ? SendMessage(focus, WM_GETDLGCODE, m->wParam, 0) : 0;
    if (m->message == WM_CHAR) {
        // The characters of the dialog keys are not typed into the controls.
        return (m->wParam == '\t' && !(code & DLGC_WANTTAB)) || m->wParam == 27 ||
               (m->wParam == '\r' && !(code & DLGC_WANTALLKEYS));
    }
    switch (m->wParam) {
    case VK_TAB:
        // A control that asks for Tab or for all keys, such as an editable multi-line field, keeps
        // it.
        if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) return false;
    {
        // Tab moves within the innermost dialog that holds the focus (a property sheet's page).
        WindowHandle inner = GetParent(focus);
        while (inner != kNoWindow && inner != dialog && !IsDialog(inner)) inner = GetParent(inner);
        if (inner == kNoWindow) inner = dialog;
        // The focus may sit deeper inside a control, so ControlOf finds the direct child to start
        // from. A negative key state means Shift is down.
        dlg::MoveFocus(inner, dlg::ControlOf(inner, focus), GetKeyState(VK_SHIFT) < 0);
    }
        return true;
    case VK_RETURN: {
        if (code & DLGC_WANTALLKEYS) return false;
        // Enter on a focused push button presses that one; elsewhere it goes to the default
        // button.
        if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            dlg::Command(dialog, static_cast<int>(GetWindowLong(focus, GWL_ID)));
            return true;
        }
        const LResult def = SendMessage(dialog, DM_GETDEFID, 0, 0);
        dlg::Command(dialog, HiWord(static_cast<std::uintptr_t>(def)) == 0x534B ? LoWord(static_cast<std::uintptr_t>(def)) : IDOK);
        return true;
    }
    case VK_ESCAPE:
        // Esc cancels whatever the focused control asked for.
        dlg::Command(dialog, IDCANCEL);
        return true;
    default:
        return false;
    }
}

void SetDialogMsgResult(WindowHandle dialog, LResult result) {
    // DialogWindowProc clears this before each call of the procedure, so a message sent to the
    // dialog in between wipes it: set it just before returning.
    if (DialogData* d = dlg::Data(dialog)) d->msgResult = result;
}

Size GetDialogBaseUnits(WindowHandle dialog) {
    const DialogData* d = dlg::Data(dialog);
    return d ? d->base : dlg::BaseUnitsOf(dlg::DefaultDialogFont());
}

bool MapDialogRect(WindowHandle dialog, Rect* r) {
    if (r == nullptr || dlg::Data(dialog) == nullptr) return false;
    const Size b = GetDialogBaseUnits(dialog);
    *r = {r->left * b.cx / 4, r->top * b.cy / 8, r->right * b.cx / 4, r->bottom * b.cy / 8};
    return true;
}

// Looks at direct children only, from the top down; if two share an id, the one made last is
// found.
WindowHandle GetDlgItem(WindowHandle dialog, int id) {
    for (WindowHandle c = GetWindow(dialog, GW_CHILD); c != kNoWindow; c = GetWindow(c, GW_HWNDNEXT))
        if (static_cast<int>(GetWindowLong(c, GWL_ID)) == id) return c;
    return kNoWindow;
}

int GetDlgCtrlID(WindowHandle control) {
    return static_cast<int>(GetWindowLong(control, GWL_ID));
}

LResult SendDlgItemMessage(WindowHandle dialog, int id, u32 message, WParam wParam, LParam lParam) {
    const WindowHandle c = GetDlgItem(dialog, id);
    return c == kNoWindow ? 0 : SendMessage(c, message, wParam, lParam);
}

bool SetDlgItemText(WindowHandle dialog, int id, const char* text) {
    const WindowHandle c = GetDlgItem(dialog, id);
    return c != kNoWindow && SetWindowText(c, text ? text : "");
}

int GetDlgItemText(WindowHandle dialog, int id, char* buffer, int size) {
    const WindowHandle c = GetDlgItem(dialog, id);
    if (c == kNoWindow) {
        // A missing control leaves an empty string in the buffer rather than its old contents.
        if (buffer && size > 0) buffer[0] = 0;
        return 0;
    }
    return GetWindowText(c, buffer, size);
}

std::string GetDlgItemString(WindowHandle dialog, int id) {
    const WindowHandle c = GetDlgItem(dialog, id);
    if (c == kNoWindow) return {};
    // One byte more than the text for the closing NUL, cut off again below: "abc" needs 4, and the
    // result has 3.
    std::string text(static_cast<size_t>(std::max<LResult>(0, SendMessage(c, WM_GETTEXTLENGTH, 0, 0))) + 1, '\0');
    const int n = GetWindowText(c, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(std::max(0, n)));
    return text;
}

bool CheckDlgButton(WindowHandle dialog, int id, u32 check) {
    const WindowHandle c = GetDlgItem(dialog, id);
    if (c == kNoWindow) return false;
    SendMessage(c, BM_SETCHECK, check, 0);
    return true;
}

u32 IsDlgButtonChecked(WindowHandle dialog, int id) {
    // A missing control answers 0, the same as an unchecked one.
    return static_cast<u32>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

bool PressDlgButton(WindowHandle dialog, int id) {
    const WindowHandle c = GetDlgItem(dialog, id);
    // Returns false without sending anything for a missing or disabled button.
    if (c == kNoWindow || !IsWindowEnabled(c)) return false;
    SendMessage(c, BM_CLICK, 0, 0);
    return true;
}

bool ShowScrollBar(WindowHandle control, int bar, bool show) {
    // Only vertical bars exist; other kinds give false, as do windows that are not edit fields or
    // list boxes.
    return bar == SB_VERT && dlg::ControlShowScrollBar(control, show);
}

bool IsScrollBarShown(WindowHandle control, int bar) {
    return bar == SB_VERT && dlg::ControlScrollBarShown(control);
}

// ---------------------------------------------------------------------------------------------------------
// Icons: the four system icons drawn as shapes in the static colours.

IconHandle LoadIcon(u32 idi) {
    switch (idi) {
    case IDI_HAND:
    case IDI_QUESTION:
    case IDI_EXCLAMATION:
    case IDI_ASTERISK:
        // The handle is the icon's number itself, so there is nothing to load or free; DrawIcon
        // casts it back.
        return static_cast<IconHandle>(idi);
    default:
        return kNoIcon;
    }
}

bool DrawIcon(DcHandle dc, i32 x, i32 y, IconHandle icon) {
    const u32 id = static_cast<u32>(icon);
    // LoadIcon doubles as the test for a known icon, before any brush or pen is made.
    if (LoadIcon(id) == kNoIcon) return false;
    const ColourRef fill = id == IDI_HAND ? Rgb(255, 0, 0) : id == IDI_EXCLAMATION ? Rgb(255, 255, 0) : Rgb(0, 0, 255);
    const ColourRef ink = id == IDI_EXCLAMATION ? Rgb(0, 0, 0) : Rgb(255, 255, 255);
    const BrushHandle brush = CreateSolidBrush(fill);
    const PenHandle pen = CreatePen(PS_SOLID, 1, Rgb(0, 0, 0));
    const BrushHandle oldBrush = SelectObject(dc, brush);
    const PenHandle oldPen = SelectObject(dc, pen);
    if (id == IDI_EXCLAMATION) {
        const Point tri[3] = {{x + 16, y + 1}, {x + 31, y + 30}, {x + 1, y + 30}};
        Polygon(dc, tri, 3);
    } else {
        Ellipse(dc, x + 1, y + 1, x + 31, y + 31);
    }
    // Brush and pen are taken out of the context before they are deleted.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
    const BrushHandle inkBrush = CreateSolidBrush(ink);
    // Fills a rectangle given relative to the icon's top left corner; right and bottom are not
    // included.
    auto box = [&](i32 l, i32 t, i32 r, i32 b) {
        const Rect rc{x + l, y + t, x + r, y + b};
        FillRect(dc, &rc, inkBrush);
    };
    switch (id) {
    case IDI_HAND: // a cross
        for (i32 i = 0; i < 12; ++i) {
            // Squares of 2 by 2 pixels step along both diagonals: the first runs from (10, 10) to
            // (21, 21), the second from (20, 10) to (9, 21).
            box(10 + i, 10 + i, 12 + i, 12 + i);
            box(20 - i, 10 + i, 22 - i, 12 + i);
        }
        break;
    case IDI_EXCLAMATION:
        // The stroke, 3 wide and 12 high; the dot follows 3 pixels below.
        box(15, 9, 18, 21);
        box(15, 24, 18, 27);
        break;
    case IDI_ASTERISK: // an "i"
        box(14, 7, 18, 11);
        box(14, 13, 18, 25);
        break;
    case IDI_QUESTION:
        // The question mark in order: top bar, right side, middle bar, stem and dot.
        box(11, 8, 21, 11);
        box(18, 8, 21, 16);
        box(14, 14, 21, 17);
        box(14, 14, 17, 20);
        box(14, 23, 17, 26);
        break;
    default:
        break;
    }
    DeleteObject(inkBrush);
    return true;
}

} // namespace plat
