#pragma once

#include "platform/dialogs/dialogs.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// What the parts of the widget set share: drawing helpers, the control classes, the modal loop.
namespace plat::dlg {

// Drawing in the system colours.
void Fill(DcHandle dc, const Rect& r, int sysColour);
void Frame(DcHandle dc, const Rect& r, int sysColour);
// A raised (buttons) or sunken (fields, boxes) edge two pixels wide inside r.
void Edge(DcHandle dc, const Rect& r, bool raised);
// A label with '&' marking the underlined letter ("&&" is one '&'); align SS_LEFT, SS_CENTER or SS_RIGHT.
void DrawLabel(DcHandle dc, const std::string& label, i32 x, i32 y, int sysColour);
i32 LabelWidth(DcHandle dc, const std::string& label);
i32 TextWidth(DcHandle dc, const std::string& text);
i32 LineHeight(DcHandle dc);
// The text cut into lines at its line ends and, to fit width, at blanks.
std::vector<std::string> WrapText(DcHandle dc, const std::string& text, i32 width);

// Fonts by face and points, shared while used and kept for a while after. DialogFont's answer is for use
// at once; a dialog acquires its font for as long as it is open and releases it when it goes. The default
// font stays for good.
inline constexpr std::size_t kKeptDialogFonts = 8; // fonts kept that no open dialog uses
FontHandle DialogFont(const std::string& face, u16 points);
FontHandle AcquireDialogFont(const std::string& face, u16 points);
void ReleaseDialogFont(FontHandle font);
FontHandle DefaultDialogFont();
Size BaseUnitsOf(FontHandle font);

// Registers the control classes and the dialog class on the running desktop when they are missing.
void RegisterClasses();
inline constexpr const char* kDialogClass = "QDialog";
LResult DialogWindowProc(WindowHandle w, u32 message, WParam wParam, LParam lParam);
inline constexpr int kScrollWidth = 16;
inline constexpr u32 kClientEdge = 0x200; // WS_EX_CLIENTEDGE: the control draws a sunken border

// The vertical scroll bar that edit fields and list boxes draw inside their client area.
struct ScrollState {
    bool shown = false;
    i32 first = 0; // first line shown
};
Rect ScrollBarRect(const Rect& client);
void PaintScrollBar(DcHandle dc, const Rect& bar, i32 first, i32 visible, i32 total);
// The change of the first line a click on the bar asks for.
i32 ScrollClick(const Rect& bar, Point p, i32 first, i32 visible, i32 total);

// Opens the window's system menu (the window manager calls it).
void TrackSystemMenuHook(WindowHandle w, Point screen);

bool ControlShowScrollBar(WindowHandle control, bool show);
bool ControlScrollBarShown(WindowHandle control);

// Runs messages until ended answers true. The script, when installed, sees the window first; when no input
// can come any more, cancel is called.
void ModalLoop(WindowHandle w, ModalKind kind, WindowHandle dialog, const std::function<bool()>& ended,
               const std::function<void()>& cancel);
bool InputCanCome();
LParam RunModalDialog(const DialogTemplate& dialog, WindowHandle owner, DialogProc proc, LParam param,
                      ModalKind kind);

// Sends WM_COMMAND from a control to its parent.
void NotifyParent(WindowHandle control, u32 code);
// The centre position of a window of this size over the owner (the screen without one).
Point CentreOver(WindowHandle owner, Size size);
// The window size that gives this client size for the style.
Size OuterSize(u32 style, u32 exStyle, Size client);

} // namespace plat::dlg
