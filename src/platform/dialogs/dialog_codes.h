/*
 * The numbers here are used to build and read window styles, messages and dialog results, and
 * nothing in the header runs or holds state. They belong to separate number spaces, so one value
 * recurs with different meanings: 1 is IDOK, BST_CHECKED and LBN_SELCHANGE. A number can be read
 * only together with the message, window class or parameter it came with. The template compiler
 * combines the style bits, and the template writer stores them as raw 32-bit values, so changing
 * one alters the meaning of templates already written.
 */
#pragma once

#include "platform/window/codes.h"

// The numbers of dialogs, controls, message boxes, property sheets, file choosers and menus. They keep the
// values of the system the engine was written for.
namespace plat {

// Messages.
inline constexpr u32 WM_NEXTDLGCTL = 0x0028;
inline constexpr u32 WM_SETFONT = 0x0030;
inline constexpr u32 WM_GETFONT = 0x0031;
inline constexpr u32 WM_NOTIFY = 0x004E;
inline constexpr u32 WM_GETDLGCODE = 0x0087;
// Numbers from WM_USER up are private to a window class. DM_, PSM_ and CDM_ messages therefore
// make sense only when sent to a window of the matching kind.
inline constexpr u32 DM_GETDEFID = WM_USER + 0;
inline constexpr u32 DM_SETDEFID = WM_USER + 1;

// Window styles of controls.
inline constexpr u32 WS_GROUP = 0x00020000;
inline constexpr u32 WS_TABSTOP = 0x00010000;
inline constexpr u32 WS_VSCROLL = 0x00200000;
inline constexpr u32 WS_HSCROLL = 0x00100000;

// Dialog styles.
inline constexpr u32 DS_SETFONT = 0x40;
// The low 16 style bits belong to the window class: 0x80 is a modal frame on a dialog but
// ES_AUTOHSCROLL on an edit field.
inline constexpr u32 DS_MODALFRAME = 0x80;

// Dialog codes (WM_GETDLGCODE).
inline constexpr LResult DLGC_WANTARROWS = 0x0001;
inline constexpr LResult DLGC_WANTTAB = 0x0002;
inline constexpr LResult DLGC_WANTALLKEYS = 0x0004;
inline constexpr LResult DLGC_HASSETSEL = 0x0008;
inline constexpr LResult DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr LResult DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr LResult DLGC_WANTCHARS = 0x0080;
inline constexpr LResult DLGC_STATIC = 0x0100;
inline constexpr LResult DLGC_BUTTON = 0x2000;

// Command ids.
inline constexpr int IDOK = 1;
// Template items carry ids from the same space, so a PUSHBUTTON with id 2 is the cancel button.
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Buttons.
inline constexpr u32 BS_PUSHBUTTON = 0x0;
inline constexpr u32 BS_DEFPUSHBUTTON = 0x1;
inline constexpr u32 BS_CHECKBOX = 0x2;
inline constexpr u32 BS_AUTOCHECKBOX = 0x3;
inline constexpr u32 BS_GROUPBOX = 0x7;
// The button type is a number, not a set of bits: 3 is BS_AUTOCHECKBOX, not DEFPUSHBUTTON plus
// CHECKBOX. Mask first, then compare: 0x10003 & 0xF gives 3.
inline constexpr u32 BS_TYPEMASK = 0xF;
inline constexpr u32 BM_GETCHECK = 0x00F0;
inline constexpr u32 BM_SETCHECK = 0x00F1;
inline constexpr u32 BM_GETSTATE = 0x00F2;
inline constexpr u32 BM_SETSTATE = 0x00F3;
inline constexpr u32 BM_SETSTYLE = 0x00F4;
inline constexpr u32 BM_CLICK = 0x00F5;
inline constexpr u32 BN_CLICKED = 0;
inline constexpr u32 BST_UNCHECKED = 0;
inline constexpr u32 BST_CHECKED = 1;
// From here on the states are bits that add to the check value: checked, pushed and focused is 1 +
// 4 + 8 = 13.
inline constexpr u32 BST_PUSHED = 4;
inline constexpr u32 BST_FOCUS = 8;

// Static texts.
inline constexpr u32 SS_LEFT = 0x0;
inline constexpr u32 SS_CENTER = 0x1;
inline constexpr u32 SS_RIGHT = 0x2;

// Edit fields.
inline constexpr u32 ES_LEFT = 0x0000;
inline constexpr u32 ES_MULTILINE = 0x0004;
inline constexpr u32 ES_AUTOHSCROLL = 0x0080;
inline constexpr u32 ES_READONLY = 0x0800;
inline constexpr u32 EM_GETSEL = 0x00B0;
inline constexpr u32 EM_SETSEL = 0x00B1;
inline constexpr u32 EM_LINESCROLL = 0x00B6;
inline constexpr u32 EM_GETLINECOUNT = 0x00BA;
inline constexpr u32 EM_LIMITTEXT = 0x00C5;
inline constexpr u32 EM_GETFIRSTVISIBLELINE = 0x00CE;
inline constexpr u32 EN_CHANGE = 0x0300;

// List boxes.
inline constexpr u32 LBS_NOTIFY = 0x0001;
inline constexpr u32 LB_ADDSTRING = 0x0180;
inline constexpr u32 LB_RESETCONTENT = 0x0184;
inline constexpr u32 LB_SETCURSEL = 0x0186;
inline constexpr u32 LB_GETCURSEL = 0x0188;
inline constexpr u32 LB_GETTEXT = 0x0189;
inline constexpr u32 LB_GETTEXTLEN = 0x018A;
inline constexpr u32 LB_GETCOUNT = 0x018B;
inline constexpr u32 LB_GETTOPINDEX = 0x018E;
// Index 0 is a valid list entry, so a failed answer must be tested against -1 and not against
// zero.
inline constexpr LResult LB_ERR = -1;
inline constexpr u32 LBN_SELCHANGE = 1;
inline constexpr u32 LBN_DBLCLK = 2;

// Scroll bars.
inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;

// Message boxes.
inline constexpr u32 MB_OK = 0x00;
inline constexpr u32 MB_OKCANCEL = 0x01;
inline constexpr u32 MB_ABORTRETRYIGNORE = 0x02;
inline constexpr u32 MB_YESNOCANCEL = 0x03;
inline constexpr u32 MB_YESNO = 0x04;
inline constexpr u32 MB_RETRYCANCEL = 0x05;
// A message box style packs one field into each hex digit. 0x134 has type 4 (MB_YESNO), icon 0x30
// (MB_ICONEXCLAMATION) and default 0x100 (the second button).
inline constexpr u32 MB_TYPEMASK = 0x0F;
inline constexpr u32 MB_ICONHAND = 0x10;
inline constexpr u32 MB_ICONQUESTION = 0x20;
inline constexpr u32 MB_ICONEXCLAMATION = 0x30;
inline constexpr u32 MB_ICONASTERISK = 0x40;
// MB_ICONEXCLAMATION has the bits of both HAND and QUESTION, so compare the whole masked field
// instead of testing single bits.
inline constexpr u32 MB_ICONMASK = 0xF0;
inline constexpr u32 MB_DEFBUTTON2 = 0x100;
inline constexpr u32 MB_DEFBUTTON3 = 0x200;
inline constexpr u32 MB_DEFMASK = 0xF00;
inline constexpr u32 MB_SYSTEMMODAL = 0x1000;
inline constexpr u32 MB_NOFOCUS = 0x8000;

// System icons.
inline constexpr u32 IDI_HAND = 32513;
// These follow the order of the MB_ICON values: 32512 plus the icon digit, so 0x30 gives 32515.
inline constexpr u32 IDI_QUESTION = 32514;
inline constexpr u32 IDI_EXCLAMATION = 32515;
inline constexpr u32 IDI_ASTERISK = 32516;

// Notifications.
inline constexpr i32 PSN_SETACTIVE = -200;
// Notification codes are negative and must be compared as signed; read as u32, -200 would be
// 4294967096.
inline constexpr i32 PSN_KILLACTIVE = -201;
inline constexpr i32 PSN_APPLY = -202;
inline constexpr i32 PSN_RESET = -203;
inline constexpr i32 CDN_INITDONE = -601;
inline constexpr i32 CDN_SELCHANGE = -602;
inline constexpr i32 CDN_FOLDERCHANGE = -603;

// Property sheets.
inline constexpr u32 PSM_PRESSBUTTON = WM_USER + 113;
// These are button positions for PSM_PRESSBUTTON, not command ids: 3 here is OK, while command 3
// is IDABORT.
inline constexpr int PSBTN_OK = 3;
inline constexpr int PSBTN_APPLYNOW = 4;
inline constexpr int PSBTN_CANCEL = 5;

// File choosers.
inline constexpr u32 OFN_HIDEREADONLY = 0x00000004;
inline constexpr u32 OFN_ENABLEHOOK = 0x00000020;
inline constexpr u32 OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr u32 OFN_EXPLORER = 0x00080000;
inline constexpr u32 CDM_GETFOLDERPATH = WM_USER + 102;
inline constexpr u32 CDM_SETCONTROLTEXT = WM_USER + 104;
inline constexpr u32 CDM_HIDECONTROL = WM_USER + 105;
// Controls of the file chooser.
inline constexpr int kChooserFolderText = 0x440; // stc1
inline constexpr int kChooserFilterText = 0x441; // stc2
inline constexpr int kChooserList = 0x460;       // lst1
inline constexpr int kChooserFileName = 0x480;   // edt1

// Menus.
inline constexpr u32 MF_STRING = 0x0000;
inline constexpr u32 MF_ENABLED = 0x0000;
inline constexpr u32 MF_UNCHECKED = 0x0000;
inline constexpr u32 MF_BYCOMMAND = 0x0000;
// The flags above are zero and can't be tested with &. An item is enabled when neither this bit
// nor MF_DISABLED is set, and addressed by command when MF_BYPOSITION is absent.
inline constexpr u32 MF_GRAYED = 0x0001;
inline constexpr u32 MF_DISABLED = 0x0002;
inline constexpr u32 MF_CHECKED = 0x0008;
inline constexpr u32 MF_POPUP = 0x0010;
inline constexpr u32 MF_BYPOSITION = 0x0400;
inline constexpr u32 MF_SEPARATOR = 0x0800;
inline constexpr u32 TPM_RETURNCMD = 0x0100;

} // namespace plat
