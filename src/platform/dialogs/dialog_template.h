#pragma once

#include "platform/kernel/types.h"

#include <string>
#include <vector>

// Dialog descriptions: what a dialog resource holds. In the resource folder a dialog is a text (below),
// which the resource compiler turns into the binary form that the program reads back; both forms carry
// the same description.
//
// Text form, one statement a line (blank lines and lines starting with '#' skipped):
//   DIALOG <cx> <cy>                          the size in dialog units; first
//   STYLE <flag>...                           CAPTION SYSMENU MODALFRAME CHILD
//   CAPTION "<text>"
//   FONT <points> "<face>"                    1 to 72 points (kMaxDialogPoints)
//   <kind> <id> <x> <y> <cx> <cy> ["<text>"] [<flag>...]
// with the kinds PUSHBUTTON DEFPUSHBUTTON CHECKBOX GROUPBOX LTEXT CTEXT RTEXT EDITTEXT LISTBOX and the
// flags MULTILINE READONLY VSCROLL BORDER HIDDEN DISABLED TABSTOP NOTABSTOP GROUP AUTOHSCROLL NOTIFY.
// Texts take the escapes \" \\ \n. The controls' order is the tab order; a later control lies above an
// earlier one.
//
// Binary form, little-endian: "QDLG", u16 version 1, u32 style, u32 extended style, i16 x, y, cx, cy,
// u16 points, string face, string caption, u16 item count, then per item u32 style, u32 extended style,
// i16 x, y, cx, cy, u16 id, string class, string text; a string is a u16 length and its bytes.
namespace plat {

struct DialogItemTemplate {
    u32 style = 0;
    u32 exStyle = 0;
    i16 x = 0, y = 0, cx = 0, cy = 0;
    u16 id = 0;
    std::string className; // "BUTTON", "STATIC", "EDIT", "LISTBOX"
    std::string text;
};

struct DialogTemplate {
    u32 style = 0;
    u32 exStyle = 0;
    i16 x = 0, y = 0, cx = 0, cy = 0;
    u16 pointSize = 8;
    std::string faceName = "MS Sans Serif";
    std::string caption;
    std::vector<DialogItemTemplate> items;
};

inline constexpr u32 kMaxDialogItems = 255;
// The largest font a description may name, in points: the text refuses more, and a binary description
// that asks for more gets this size.
inline constexpr u16 kMaxDialogPoints = 72;

// False, with the line and the reason in *error, on a bad text.
bool CompileDialogText(const std::string& text, DialogTemplate* out, std::string* error);
std::vector<u8> WriteDialogTemplate(const DialogTemplate& dialog);
// False on a truncated or malformed description; nothing is read beyond size.
bool ParseDialogTemplate(const void* data, u32 size, DialogTemplate* out);

} // namespace plat
