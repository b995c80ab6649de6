#pragma once

#include "platform/gdi/gdi.h"
#include "platform/kernel/types.h"
#include "platform/memory/global_memory.h"
#include "platform/window/types.h"

#include <string>

// The clipboard of the process: data by format, owned by the clipboard once set. Plain text is also
// offered to the desktop's clipboard when a desktop sink is installed (the SDL backend installs one
// while it has a display).
namespace plat {

constexpr u32 CF_TEXT = 1;
constexpr u32 CF_DIB = 8;
constexpr u32 CF_PALETTE = 9;

// The number of a named format ("Rich Text Format", "QV Text Markup"), the same for the same name
// whatever its letter case; from 0xC000 on. 0 for an empty name.
u32 RegisterClipboardFormat(const char* name);
// The name of a registered format; false for the standard ones and unknown numbers.
bool GetClipboardFormatName(u32 format, std::string* name);

// Opening takes the clipboard for the window (kNoWindow: the process); false while another opening holds
// it.
bool OpenClipboard(WindowHandle owner);
bool CloseClipboard();
// Frees everything the clipboard holds and makes the opener its owner; only while open.
bool EmptyClipboard();
// Hands a global memory block to the clipboard (CF_TEXT: NUL-terminated CP1252 text). On success the
// clipboard owns it; on failure (not open, null data) the caller still does. A format set twice keeps
// the second block and frees the first.
bool SetClipboardData(u32 format, MemoryHandle data);
// CF_PALETTE: hands a palette to the clipboard, on the same terms.
bool SetClipboardPalette(PaletteHandle palette);
// What the clipboard holds; it keeps owning it. Null / kNoPalette when the format is absent.
MemoryHandle GetClipboardData(u32 format);
PaletteHandle GetClipboardPalette();
bool IsClipboardFormatAvailable(u32 format);
u32 CountClipboardFormats();
// The formats in the order they were set: 0 gives the first, each answer the next; 0 after the last.
u32 EnumClipboardFormats(u32 format);
WindowHandle GetClipboardOwner();

// Receives the UTF-8 form of the text each time the clipboard closes with CF_TEXT newly set.
using DesktopClipboardSink = void (*)(const std::string& utf8);
void SetDesktopClipboardSink(DesktopClipboardSink sink);

} // namespace plat
