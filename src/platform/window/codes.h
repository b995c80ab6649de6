/*
 * Gives the window code its shared numbers; there are constants here and nothing that runs. Some
 * groups are single values compared for equality, such as messages and hit codes, and others are
 * bits joined with OR, such as styles, SWP_ and MK_ flags. The input code also counts on the
 * spacing: it adds 1 or 2 to a button-down message to get the button-up or double-click, and it
 * tests whole ranges through the FIRST and LAST markers. A value therefore can't be moved without
 * checking the arithmetic built on it.
 */
#pragma once

#include "platform/window/types.h"

// The numbers of the window manager's messages, styles, flags and key codes. They keep the values of the
// system the engine was written for, since title data and the engine's own code compare against them.
namespace plat {

// Messages.
inline constexpr u32 WM_NULL = 0x0000;
inline constexpr u32 WM_CREATE = 0x0001;
inline constexpr u32 WM_DESTROY = 0x0002;
inline constexpr u32 WM_MOVE = 0x0003;
inline constexpr u32 WM_SIZE = 0x0005;
// The low word of wParam is a WA_ code and the high word is 1 for a minimised window; lParam is
// the other window involved, or 0.
inline constexpr u32 WM_ACTIVATE = 0x0006;
// Sent after the focus has moved, with the window that lost it in wParam; WM_KILLFOCUS goes out
// before the move, with the window about to gain it.
inline constexpr u32 WM_SETFOCUS = 0x0007;
inline constexpr u32 WM_KILLFOCUS = 0x0008;
inline constexpr u32 WM_ENABLE = 0x000A;
inline constexpr u32 WM_SETTEXT = 0x000C;
inline constexpr u32 WM_GETTEXT = 0x000D;
inline constexpr u32 WM_GETTEXTLENGTH = 0x000E;
inline constexpr u32 WM_PAINT = 0x000F;
inline constexpr u32 WM_CLOSE = 0x0010;
inline constexpr u32 WM_QUIT = 0x0012;
inline constexpr u32 WM_ERASEBKGND = 0x0014;
inline constexpr u32 WM_SHOWWINDOW = 0x0018;
// Goes to the desktop's children when the whole application gains (wParam 1) or loses (wParam 0)
// activation, not on a switch between its own windows.
inline constexpr u32 WM_ACTIVATEAPP = 0x001C;
// Asks a clicked window, before it gets the click, whether its top-level window should become
// active; the answer is an MA_ code.
inline constexpr u32 WM_MOUSEACTIVATE = 0x0021;
inline constexpr u32 WM_GETMINMAXINFO = 0x0024;
inline constexpr u32 WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr u32 WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr u32 WM_NCCREATE = 0x0081;
inline constexpr u32 WM_NCDESTROY = 0x0082;
// lParam holds screen coordinates and the answer is an HT code, which decides between client and
// non-client mouse messages.
inline constexpr u32 WM_NCHITTEST = 0x0084;
inline constexpr u32 WM_NCPAINT = 0x0085;
inline constexpr u32 WM_NCACTIVATE = 0x0086;
// Non-client mouse messages carry the hit code in wParam and screen coordinates in lParam; the
// client ones carry MK_ bits and client coordinates.
inline constexpr u32 WM_NCMOUSEMOVE = 0x00A0;
// Down, up and double-click are consecutive for each button, here and in the client group, because
// Route computes them as base, base + 1 and base + 2.
inline constexpr u32 WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr u32 WM_NCLBUTTONUP = 0x00A2;
inline constexpr u32 WM_NCLBUTTONDBLCLK = 0x00A3;
inline constexpr u32 WM_NCRBUTTONDOWN = 0x00A4;
inline constexpr u32 WM_NCRBUTTONUP = 0x00A5;
inline constexpr u32 WM_NCRBUTTONDBLCLK = 0x00A6;
inline constexpr u32 WM_NCMBUTTONDOWN = 0x00A7;
inline constexpr u32 WM_NCMBUTTONUP = 0x00A8;
inline constexpr u32 WM_NCMBUTTONDBLCLK = 0x00A9;
// A range marker with the same number as WM_KEYDOWN, so the two can't both be case labels in one
// switch.
inline constexpr u32 WM_KEYFIRST = 0x0100;
inline constexpr u32 WM_KEYDOWN = 0x0100;
inline constexpr u32 WM_KEYUP = 0x0101;
inline constexpr u32 WM_CHAR = 0x0102;
// Replaces WM_KEYDOWN when Alt is held without Ctrl, for F10, and when no window has the focus.
inline constexpr u32 WM_SYSKEYDOWN = 0x0104;
inline constexpr u32 WM_SYSKEYUP = 0x0105;
inline constexpr u32 WM_SYSCHAR = 0x0106;
inline constexpr u32 WM_KEYLAST = 0x0108;
inline constexpr u32 WM_INTERIM = 0x010C; // interim character of an input method; never generated here
inline constexpr u32 WM_INITDIALOG = 0x0110;
inline constexpr u32 WM_COMMAND = 0x0111;
inline constexpr u32 WM_SYSCOMMAND = 0x0112;
inline constexpr u32 WM_TIMER = 0x0113;
inline constexpr u32 WM_MOUSEFIRST = 0x0200;
inline constexpr u32 WM_MOUSEMOVE = 0x0200;
// The client button messages: the right button's double-click, for example, is 0x0204 + 2 =
// 0x0206.
inline constexpr u32 WM_LBUTTONDOWN = 0x0201;
inline constexpr u32 WM_LBUTTONUP = 0x0202;
inline constexpr u32 WM_LBUTTONDBLCLK = 0x0203;
inline constexpr u32 WM_RBUTTONDOWN = 0x0204;
inline constexpr u32 WM_RBUTTONUP = 0x0205;
inline constexpr u32 WM_RBUTTONDBLCLK = 0x0206;
inline constexpr u32 WM_MBUTTONDOWN = 0x0207;
inline constexpr u32 WM_MBUTTONUP = 0x0208;
inline constexpr u32 WM_MBUTTONDBLCLK = 0x0209;
inline constexpr u32 WM_MOUSELAST = 0x0209;
// Tells a window that it lost the mouse capture; lParam is the window that took it, or 0 on a
// plain release.
inline constexpr u32 WM_CAPTURECHANGED = 0x0215;
// Sent with WM_EXITSIZEMOVE around the modal move loop; the closing one is skipped if the window
// was destroyed meanwhile.
inline constexpr u32 WM_ENTERSIZEMOVE = 0x0231;
inline constexpr u32 WM_EXITSIZEMOVE = 0x0232;
inline constexpr u32 WM_QUERYNEWPALETTE = 0x030F;
inline constexpr u32 WM_PALETTECHANGED = 0x0311;
inline constexpr u32 MM_MCINOTIFY = 0x03B9;
inline constexpr u32 MM_WOM_OPEN = 0x03BB;
inline constexpr u32 MM_WOM_CLOSE = 0x03BC;
inline constexpr u32 MM_WOM_DONE = 0x03BD;
// Numbers from here up to 0x7FFF are for messages private to a window class.
inline constexpr u32 WM_USER = 0x0400;

// Window styles.
inline constexpr u32 WS_OVERLAPPED = 0x00000000;
inline constexpr u32 WS_POPUP = 0x80000000;
inline constexpr u32 WS_CHILD = 0x40000000;
inline constexpr u32 WS_MINIMIZE = 0x20000000;
inline constexpr u32 WS_VISIBLE = 0x10000000;
// Set on a top-level window, this also keeps mouse input from its children, since Route checks the
// root window.
inline constexpr u32 WS_DISABLED = 0x08000000;
inline constexpr u32 WS_CLIPSIBLINGS = 0x04000000;
inline constexpr u32 WS_CLIPCHILDREN = 0x02000000;
inline constexpr u32 WS_MAXIMIZE = 0x01000000;
// Both bits of WS_BORDER and WS_DLGFRAME (0x00800000 | 0x00400000), so a test for a caption must
// compare against the full value, not just for non-zero.
inline constexpr u32 WS_CAPTION = 0x00C00000;
inline constexpr u32 WS_BORDER = 0x00800000;
inline constexpr u32 WS_DLGFRAME = 0x00400000;
inline constexpr u32 WS_SYSMENU = 0x00080000;
inline constexpr u32 WS_THICKFRAME = 0x00040000;
inline constexpr u32 WS_MINIMIZEBOX = 0x00020000;
inline constexpr u32 WS_MAXIMIZEBOX = 0x00010000;
inline constexpr u32 WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr u32 WS_EX_TOPMOST = 0x00000008;
inline constexpr u32 WS_EX_WINDOWEDGE = 0x00000100;

// Class styles.
inline constexpr u32 CS_VREDRAW = 0x0001;
inline constexpr u32 CS_HREDRAW = 0x0002;
// Without this class style the second click in a client area arrives as another button-down;
// non-client double-clicks don't depend on it.
inline constexpr u32 CS_DBLCLKS = 0x0008;
inline constexpr u32 CS_NOCLOSE = 0x0200;

// Window words (negative indexes; non-negative ones address the class's extra words).
inline constexpr int GWL_WNDPROC = -4;
inline constexpr int GWL_HWNDPARENT = -8;
inline constexpr int GWL_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_USERDATA = -21;
// Names a word of the window's class, shared by its windows, whereas the GWL_ indexes name words
// of one window.
inline constexpr int GCL_STYLE = -26;

// Relations for GetWindow and GetAncestor.
inline constexpr u32 GW_HWNDFIRST = 0;
inline constexpr u32 GW_HWNDLAST = 1;
inline constexpr u32 GW_HWNDNEXT = 2;
inline constexpr u32 GW_HWNDPREV = 3;
inline constexpr u32 GW_OWNER = 4;
inline constexpr u32 GW_CHILD = 5;
inline constexpr u32 GA_PARENT = 1;
inline constexpr u32 GA_ROOT = 2;
// Follows owners as well as parents, where GA_ROOT stops at the top of the parent chain.
inline constexpr u32 GA_ROOTOWNER = 3;

// Show commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

// Position flags and special insert-after windows.
inline constexpr u32 SWP_NOSIZE = 0x0001;
// Each SWP_NO flag switches off one part of the call, and the arguments for that part are ignored:
// a caller that only raises a window passes zeros with SWP_NOMOVE | SWP_NOSIZE.
inline constexpr u32 SWP_NOMOVE = 0x0002;
inline constexpr u32 SWP_NOZORDER = 0x0004;
inline constexpr u32 SWP_NOREDRAW = 0x0008;
inline constexpr u32 SWP_NOACTIVATE = 0x0010;
inline constexpr u32 SWP_FRAMECHANGED = 0x0020;
inline constexpr u32 SWP_SHOWWINDOW = 0x0040;
inline constexpr u32 SWP_HIDEWINDOW = 0x0080;
inline constexpr u32 SWP_NOCOPYBITS = 0x0100;
inline constexpr u32 SWP_NOOWNERZORDER = 0x0200;
inline constexpr u32 SWP_NOSENDCHANGING = 0x0400;
inline constexpr WindowHandle HWND_TOP{0};
inline constexpr WindowHandle HWND_BOTTOM{1};
// Minus one converted to the unsigned handle type, which sets all its bits; it is a marker for the
// insert-after argument, not a window.
inline constexpr WindowHandle HWND_TOPMOST{static_cast<std::uintptr_t>(-1)};
inline constexpr WindowHandle HWND_NOTOPMOST{static_cast<std::uintptr_t>(-2)};

// Non-client hit codes.
inline constexpr LResult HTERROR = -2;
// The window lets the point through: HitTest leaves it out and asks the next window at that point.
inline constexpr LResult HTTRANSPARENT = -1;
// Like HTERROR, this makes Route produce no message for the mouse event.
inline constexpr LResult HTNOWHERE = 0;
inline constexpr LResult HTCLIENT = 1;
inline constexpr LResult HTCAPTION = 2;
inline constexpr LResult HTSYSMENU = 3;
inline constexpr LResult HTMINBUTTON = 8;
inline constexpr LResult HTBORDER = 18;
inline constexpr LResult HTCLOSE = 20;

// Activation.
inline constexpr u32 WA_INACTIVE = 0;
inline constexpr u32 WA_ACTIVE = 1;
// Activation by a mouse click, as opposed to WA_ACTIVE for activation by a call or by the
// application coming forward.
inline constexpr u32 WA_CLICKACTIVE = 2;
inline constexpr LResult MA_ACTIVATE = 1;
// The window is activated but the click that caused it is swallowed; MA_NOACTIVATEANDEAT swallows
// it without activating.
inline constexpr LResult MA_ACTIVATEANDEAT = 2;
inline constexpr LResult MA_NOACTIVATE = 3;
inline constexpr LResult MA_NOACTIVATEANDEAT = 4;

// System commands (compare after masking the low 4 bits).
inline constexpr WParam SC_SIZE = 0xF000;
// The system may use the low bits for itself: 0xF012 masked with 0xFFF0 gives 0xF010, a move.
inline constexpr WParam SC_MOVE = 0xF010;
inline constexpr WParam SC_MINIMIZE = 0xF020;
inline constexpr WParam SC_MAXIMIZE = 0xF030;
inline constexpr WParam SC_CLOSE = 0xF060;
inline constexpr WParam SC_RESTORE = 0xF120;

// What wParam of WM_SIZE says about the window's new state.
inline constexpr WParam SIZE_RESTORED = 0;
inline constexpr WParam SIZE_MINIMIZED = 1;

// Message retrieval.
inline constexpr u32 PM_NOREMOVE = 0;
// Removing a message also applies its effects, such as activation and key state; looking with
// PM_NOREMOVE leaves those for later.
inline constexpr u32 PM_REMOVE = 1;

// Mouse key state in wParam.
inline constexpr WParam MK_LBUTTON = 0x0001;
// These bits differ from the virtual keys of the same buttons: the middle one is 0x10 here but
// 0x04 as VK_MBUTTON, so MouseKeys translates.
inline constexpr WParam MK_RBUTTON = 0x0002;
inline constexpr WParam MK_SHIFT = 0x0004;
inline constexpr WParam MK_CONTROL = 0x0008;
inline constexpr WParam MK_MBUTTON = 0x0010;

// System metrics.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXCURSOR = 13;
inline constexpr int SM_CYCURSOR = 14;
// The client area of a maximised window, so the height that goes with it is the screen height less
// the caption.
inline constexpr int SM_CXFULLSCREEN = 16;
inline constexpr int SM_CYFULLSCREEN = 17;
inline constexpr int SM_MOUSEPRESENT = 19;
inline constexpr int SM_SWAPBUTTON = 23;
inline constexpr int SM_CXFRAME = 32;
inline constexpr int SM_CYFRAME = 33;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;
inline constexpr int SM_CMOUSEBUTTONS = 43;

// System colours.
inline constexpr int COLOR_BACKGROUND = 1;
inline constexpr int COLOR_ACTIVECAPTION = 2;
inline constexpr int COLOR_INACTIVECAPTION = 3;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_CAPTIONTEXT = 9;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;

// System cursors.
inline constexpr u32 IDC_ARROW = 32512;
inline constexpr u32 IDC_IBEAM = 32513;
inline constexpr u32 IDC_WAIT = 32514;
inline constexpr u32 IDC_CROSS = 32515;
inline constexpr u32 IDC_UPARROW = 32516;
// The numbers jump here from 32516, so valid cursors are checked against a list and not a range.
inline constexpr u32 IDC_SIZEALL = 32646;
inline constexpr u32 IDC_NO = 32648;
inline constexpr u32 IDC_HAND = 32649;
inline constexpr u32 IDC_APPSTARTING = 32650;

// Virtual keys. Digits and letters are their ASCII codes ('0'-'9', 'A'-'Z').
inline constexpr u32 VK_LBUTTON = 0x01;
inline constexpr u32 VK_RBUTTON = 0x02;
inline constexpr u32 VK_MBUTTON = 0x04;
inline constexpr u32 VK_BACK = 0x08;
inline constexpr u32 VK_TAB = 0x09;
inline constexpr u32 VK_CLEAR = 0x0C;
inline constexpr u32 VK_RETURN = 0x0D;
// Key messages carry this generic code for either Shift key; the sided codes from VK_LSHIFT on
// live in the key state tables. Ctrl and Alt work alike.
inline constexpr u32 VK_SHIFT = 0x10;
inline constexpr u32 VK_CONTROL = 0x11;
inline constexpr u32 VK_MENU = 0x12;
inline constexpr u32 VK_PAUSE = 0x13;
inline constexpr u32 VK_CAPITAL = 0x14;
inline constexpr u32 VK_ESCAPE = 0x1B;
inline constexpr u32 VK_SPACE = 0x20;
inline constexpr u32 VK_PRIOR = 0x21;
inline constexpr u32 VK_NEXT = 0x22;
inline constexpr u32 VK_END = 0x23;
inline constexpr u32 VK_HOME = 0x24;
inline constexpr u32 VK_LEFT = 0x25;
inline constexpr u32 VK_UP = 0x26;
inline constexpr u32 VK_RIGHT = 0x27;
inline constexpr u32 VK_DOWN = 0x28;
inline constexpr u32 VK_SNAPSHOT = 0x2C;
inline constexpr u32 VK_INSERT = 0x2D;
inline constexpr u32 VK_DELETE = 0x2E;
inline constexpr u32 VK_LWIN = 0x5B;
inline constexpr u32 VK_RWIN = 0x5C;
inline constexpr u32 VK_APPS = 0x5D;
inline constexpr u32 VK_NUMPAD0 = 0x60;
// The keypad digits are contiguous, so the code writes VK_NUMPAD0 + 7 for the key 7.
inline constexpr u32 VK_NUMPAD9 = 0x69;
inline constexpr u32 VK_MULTIPLY = 0x6A;
inline constexpr u32 VK_ADD = 0x6B;
inline constexpr u32 VK_SUBTRACT = 0x6D;
inline constexpr u32 VK_DECIMAL = 0x6E;
inline constexpr u32 VK_DIVIDE = 0x6F;
inline constexpr u32 VK_F1 = 0x70;
// The function keys are contiguous as well: F4 is 0x70 + 3 and F12 is 0x70 + 11 = 0x7B.
inline constexpr u32 VK_F4 = 0x73;
inline constexpr u32 VK_F10 = 0x79;
inline constexpr u32 VK_F12 = 0x7B;
inline constexpr u32 VK_F24 = 0x87;
inline constexpr u32 VK_NUMLOCK = 0x90;
inline constexpr u32 VK_SCROLL = 0x91;
inline constexpr u32 VK_LSHIFT = 0xA0;
inline constexpr u32 VK_RSHIFT = 0xA1;
inline constexpr u32 VK_LCONTROL = 0xA2;
inline constexpr u32 VK_RCONTROL = 0xA3;
inline constexpr u32 VK_LMENU = 0xA4;
inline constexpr u32 VK_RMENU = 0xA5;
// The characters noted at these keys are those of the US layout, plain and with Shift; CharForKey
// uses the same pairs.
inline constexpr u32 VK_OEM_1 = 0xBA;      // ;:
inline constexpr u32 VK_OEM_PLUS = 0xBB;   // =+
inline constexpr u32 VK_OEM_COMMA = 0xBC;  // ,<
inline constexpr u32 VK_OEM_MINUS = 0xBD;  // -_
inline constexpr u32 VK_OEM_PERIOD = 0xBE; // .>
inline constexpr u32 VK_OEM_2 = 0xBF;      // /?
inline constexpr u32 VK_OEM_3 = 0xC0;      // `~
inline constexpr u32 VK_OEM_4 = 0xDB;      // [{
inline constexpr u32 VK_OEM_5 = 0xDC;      // \|
inline constexpr u32 VK_OEM_6 = 0xDD;      // ]}
inline constexpr u32 VK_OEM_7 = 0xDE;      // '"

} // namespace plat
