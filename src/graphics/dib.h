#pragma once

#include "foundation/rect.h"
#include "foundation/types.h"
#include "graphics/dib_handle.h"
#include "platform/gdi/gdi.h"
#include "platform/memory/global_memory.h"

// Making and inspecting the bitmaps slates draw into: 8-bit bitmaps whose colour table is the program
// palette (WinG bitmaps, or DIB sections without WinG), 24-bit DIB sections, and packed DIBs grabbed from
// the screen. A packed DIB is a 40-byte header, its colour table at byte 40, then its pixels.

u16 DIBNumColors(const plat::BitmapInfoHeader* header);
u32 DIBPaletteSize(const plat::BitmapInfoHeader* header);
u8* DIBBits(plat::BitmapInfoHeader* header);

i16 GetBitmapWidth(plat::BitmapHandle bitmap);
i16 GetBitmapHeight(plat::BitmapHandle bitmap);
// The bitmap's pixels; header, when given, receives its header with the height's sign from topDown.
void* GetDIBInfo(plat::BitmapHandle bitmap, void* bits, u16 topDown, plat::BitmapInfoHeader* header);

// An 8-bit, 256-colour bitmap in the palette's colours (the display's static colours at both ends on an
// 8-bit display); a negative height asks for top-down rows. header, when given, receives the 1064-byte
// block of header and colour table, which the caller frees.
QVCDibHandle CreateWinGBitmap(plat::DcHandle dc, plat::PaletteHandle palette, i16 width, i16 height,
                              void** bits, plat::MemoryHandle* header);
QVCDibHandle CreateDIBSection24(plat::DcHandle dc, plat::PaletteHandle palette, i16 width, i16 height,
                                void** bits, plat::MemoryHandle* header);

// A packed DIB of the area of dc, in the palette, as a movable block (0 on failure).
plat::MemoryHandle ScreenToDIB(plat::DcHandle dc, const QVCRect* area, plat::PaletteHandle palette,
                               u16 bitsPerPixel, u16 compression, u16 usage);
// An 8-bit packed DIB of the area with its right and bottom edges, colour table in palette indexes,
// pixels from byte 1068.
plat::MemoryHandle GrabScreenDIB(plat::DcHandle dc, const QVCRect* area);

bool BlitToScreen(plat::DcHandle dst, i32 x, i32 y, i32 width, i32 height, plat::DcHandle src, i32 srcX,
                  i32 srcY);
