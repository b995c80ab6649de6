#pragma once

#include "platform/dialogs/dialog_codes.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/font/font.h"
#include "platform/resources/resources.h"
#include "platform/window/window_manager.h"

#include <string>
#include <vector>

// Dialogs drawn by a small widget set of our own through the graphics device interface into the window
// tree: push buttons (one of them the default), check boxes, group boxes, static texts, edit fields (one
// line, or several read-only lines with a scroll bar) and list boxes; modal and modeless dialogs built from
// dialog descriptions; message boxes with the standard button sets; property sheets; the open-file chooser;
// menus (menus.h). Dialog units come from the dialog's font as the original system computes them. Enter
// presses the default button, Escape cancels, Tab moves between controls.
//
// A modal loop never waits for input that cannot come: on a backend without a real clock whose input
// script has run out, a modal dialog ends as cancelled. A dialog script (below) answers modal dialogs in
// tests. User-interface thread only.
namespace plat {

// A dialog procedure answers nonzero when it handled the message.
using DialogProc = LResult (*)(WindowHandle dialog, u32 message, WParam wParam, LParam lParam);

// Where modal dialogs report that they are up, for a script to answer them.
enum class ModalKind { Dialog, MessageBox, PropertySheet, FileChooser, PopupMenu };
class DialogScript {
public:
    virtual ~DialogScript() = default;
    // The window is shown and set up; the script may press its buttons, type, choose, or leave it to run.
    virtual void OnModal(WindowHandle window, ModalKind kind) = 0;
};
void SetDialogScript(DialogScript* script);
DialogScript* GetDialogScript();

// Whether a modal loop runs (of a modal dialog, message box, property sheet, file chooser or popup menu):
// it handles messages inside the call that opened it. The handler, when set, is called each time the
// outermost one has ended.
bool IsModalLoopRunning();
void SetModalLoopEndHandler(void (*handler)());

// Dialogs.
bool LoadDialogTemplate(ModuleHandle module, ResourceKey name, DialogTemplate* out);
// A modeless dialog: owner is its owner (a top-level window) or, for a WS_CHILD description, its parent.
// WM_INITDIALOG reaches the procedure with the param; null on failure.
WindowHandle CreateDialogIndirectParam(const DialogTemplate& dialog, WindowHandle owner, DialogProc proc,
                                       LParam param);
WindowHandle CreateDialogParam(ModuleHandle module, ResourceKey name, WindowHandle owner, DialogProc proc,
                               LParam param);
// A modal dialog: the owner is disabled while it runs. Answers the value given to EndDialog, -1 when the
// dialog could not be made.
LParam DialogBoxIndirectParam(const DialogTemplate& dialog, WindowHandle owner, DialogProc proc, LParam param);
LParam DialogBoxParam(ModuleHandle module, ResourceKey name, WindowHandle owner, DialogProc proc, LParam param);
bool EndDialog(WindowHandle dialog, LParam result);
bool IsDialog(WindowHandle w);
// Handles the dialog keys (Tab, Enter, Escape) of a message meant for the dialog or its controls.
bool IsDialogMessage(WindowHandle dialog, const Message* m);
// The result of a WM_NOTIFY that the procedure handled.
void SetDialogMsgResult(WindowHandle dialog, LResult result);
// Dialog units to pixels with the dialog's font.
bool MapDialogRect(WindowHandle dialog, Rect* r);
Size GetDialogBaseUnits(WindowHandle dialog);

WindowHandle GetDlgItem(WindowHandle dialog, int id);
int GetDlgCtrlID(WindowHandle control);
LResult SendDlgItemMessage(WindowHandle dialog, int id, u32 message, WParam wParam, LParam lParam);
bool SetDlgItemText(WindowHandle dialog, int id, const char* text);
int GetDlgItemText(WindowHandle dialog, int id, char* buffer, int size);
std::string GetDlgItemString(WindowHandle dialog, int id);
bool CheckDlgButton(WindowHandle dialog, int id, u32 check);
u32 IsDlgButtonChecked(WindowHandle dialog, int id);
// Presses a button as a click does (tests and scripts).
bool PressDlgButton(WindowHandle dialog, int id);
// Shows or hides a control's own scroll bar.
bool ShowScrollBar(WindowHandle control, int bar, bool show);
bool IsScrollBarShown(WindowHandle control, int bar);

// Message boxes: the text, the caption (null: "Error"), and the style's buttons, icon and default. Answers
// the id of the pressed button, 0 when the box could not be shown.
int MessageBox(WindowHandle owner, const char* text, const char* caption, u32 style);

// Icons of the system, drawn 32 x 32.
enum class IconHandle : std::uintptr_t {};
inline constexpr IconHandle kNoIcon{};
IconHandle LoadIcon(u32 idi);
bool DrawIcon(DcHandle dc, i32 x, i32 y, IconHandle icon);

// Property sheets.
struct NmHdr {
    WindowHandle hwndFrom = kNoWindow;
    std::uintptr_t idFrom = 0;
    i32 code = 0;
};
struct PropSheetPage {
    ModuleHandle module = nullptr;
    std::string templateName; // the dialog resource's name
    DialogProc proc = nullptr;
    LParam param = 0;
};
struct PropSheetHeader {
    WindowHandle owner = kNoWindow;
    std::string caption;
    std::vector<PropSheetPage> pages;
    u32 startPage = 0;
};
// A modal sheet of tabbed pages with OK, Cancel and Apply. Pages are made when first shown; OK and Apply
// send PSN_APPLY to every page made. Answers 1 after OK, 0 after Cancel, -1 when it could not be shown.
LParam PropertySheet(const PropSheetHeader& header);
// The page windows of a running sheet, in order (null for pages not made yet), and the current page.
std::vector<WindowHandle> GetPropertySheetPages(WindowHandle sheet);
bool SelectPropertySheetPage(WindowHandle sheet, u32 index);

// The open-file chooser on Windows paths.
using OfnHookProc = LResult (*)(WindowHandle hook, u32 message, WParam wParam, LParam lParam);
struct OpenFileName {
    WindowHandle owner = kNoWindow;
    const char* filter = nullptr; // pairs of NUL-terminated texts, ended by an empty one
    u32 filterIndex = 1;
    char* file = nullptr; // in: the initial name or pattern; out: the chosen path
    u32 maxFile = 0;
    char* fileTitle = nullptr; // out: the chosen name
    u32 maxFileTitle = 0;
    const char* initialDir = nullptr;
    const char* title = nullptr;
    u32 flags = 0;
    OfnHookProc hook = nullptr; // with OFN_ENABLEHOOK: a child dialog of the chooser gets its notifications
    LParam custData = 0;
};
struct OfNotify {
    NmHdr hdr;
    OpenFileName* ofn = nullptr;
    char* file = nullptr;
};
// True when a file was chosen.
bool GetOpenFileName(OpenFileName* ofn);
// Moves a running chooser to a folder (tests and scripts).
bool SetChooserFolder(WindowHandle chooser, const char* folder);

} // namespace plat
