#pragma once

#include "foundation/byte_stream.h"
#include "foundation/rect.h"
#include "foundation/string.h"
#include "foundation/types.h"
#include "graphics/dib_handle.h"
#include "platform/gdi/gdi.h"
#include "platform/memory/global_memory.h"

// Making and inspecting the bitmaps slates draw into: 8-bit bitmaps whose colour table is the program
// palette (WinG bitmaps, or DIB sections without WinG), 24-bit DIB sections, and packed DIBs grabbed from
// the screen. A packed DIB is an information header (40 bytes, or 108 or 124 with the same first 40), its
// colour table right after it, then its pixels. Pictures from files and resources are loaded by name; a
// packed DIB from outside is checked against the size of the memory it came in before anything reads it.

u16 DIBNumColors(const plat::BitmapInfoHeader* header);
u32 DIBPaletteSize(const plat::BitmapInfoHeader* header);
u8* DIBBits(plat::BitmapInfoHeader* header);
u16 DIBWidth(const plat::BitmapInfoHeader* header);  // the low 16 bits of the width
i32 DIBHeight(const plat::BitmapInfoHeader* header); // rows, whatever their order
// The most pixels of a BI_RLE8 picture. Its data bounds nothing: an end of picture, or a delta, may leave any
// number of pixels unwritten, so two bytes describe any size; 16 M is far beyond what a page shows.
inline constexpr u64 kLargestRunLengthPixels = u64{1} << 24;
// The pixel bytes of an 8-bit packed DIB of size bytes (header, colour table and pixels) that the bitmap
// functions can take: a header of 40, 108 or 124 bytes, one plane, 8 bits, uncompressed or BI_RLE8
// (bottom-up, at most kLargestRunLengthPixels), at most 256 colours, sides from 1 to 32767, and
// (uncompressed) every row within the size. 0 when it is not one.
u32 CheckPackedDIB(const plat::BitmapInfoHeader* header, u32 size);

i16 GetBitmapWidth(plat::BitmapHandle bitmap);
i16 GetBitmapHeight(plat::BitmapHandle bitmap);
// The bitmap's pixels; header, when given, receives its header with the height's sign from topDown.
void* GetDIBInfo(plat::BitmapHandle bitmap, void* bits, u16 topDown, plat::BitmapInfoHeader* header);
u32 GetDIBColorTable(plat::DcHandle dc, u32 first, u32 count, plat::RgbQuad* out);
// Replaces each pixel byte p of the bitmap by the low byte of table[p].
void MapBitmapPixels(const QVCDibHandle& bitmap, const u16 table[256]);
u16 GetBitmapBitsPerPixel(const QVCDibHandle& bitmap);

// Makes the count colours (red, green, blue) of entries a logical palette: with 256 colours, on an 8-bit
// display, the first and last `keep` entries name the display's static colours of the same index
// (keep < 0: half the display's reserved colours) and the others do not collapse; other counts keep their
// colours with flags 0.
void MakeLogicalPalette(plat::PaletteEntry* entries, u32 count, int keep);

// A palette of the DIB's colours, size bytes from its header: with 256 colours on an 8-bit display the
// display's 20 static colours at both ends, the rest not collapsed. 0 without colours; message 1002 when
// memory is short.
plat::PaletteHandle CreateDIBPalette(const plat::BitmapInfoHeader* header, u32 size);
// The palette of the program's bitmap resource; 0 when it is missing.
plat::PaletteHandle CreatePaletteFromBitmapResource(u16 id);

// The colour table an 8-bit bitmap made for the palette gets (CreateWinGBitmap): the palette's colours, on an
// 8-bit display with the system palette's static colours at both ends. False for a bad palette.
bool BitmapColourTable(plat::DcHandle dc, plat::PaletteHandle palette, plat::RgbQuad* colours);
// An 8-bit, 256-colour bitmap in the palette's colours (the display's static colours at both ends on an
// 8-bit display); a negative height asks for top-down rows. header, when given, receives the 1064-byte
// block of header and colour table, which the caller frees.
QVCDibHandle CreateWinGBitmap(plat::DcHandle dc, plat::PaletteHandle palette, i16 width, i16 height,
                              void** bits, plat::MemoryHandle* header);
QVCDibHandle CreateDIBSection24(plat::DcHandle dc, plat::PaletteHandle palette, i16 width, i16 height,
                                void** bits, plat::MemoryHandle* header);

// A WinG bitmap holding the pixels of an 8-bit packed DIB of size bytes (BI_RLE8 expanded); bits default to
// the DIB's own. A zero handle when the DIB does not pass CheckPackedDIB or a step fails.
QVCDibHandle CreateWinGBitmapFromDIB(const plat::BitmapInfoHeader* header, plat::PaletteHandle palette,
                                     const void* bits, u32 size);
// The same with the palette realised in the background of the main window meanwhile.
QVCDibHandle CreateBitmapFromDIB(const plat::BitmapInfoHeader* header, plat::PaletteHandle palette, u32 size);
QVCDibHandle CreateBitmapFromPackedDIB(plat::MemoryHandle dib, plat::PaletteHandle palette);
// Copies 8-bit pixels between the rectangles of two DIBs: a negative destination left or top moves the
// source by as much; both are cut to their images and to each other. 0 for a missing argument or a DIB
// that is not 8-bit, else 1.
u16 CopyDIBRect(void* destBits, const plat::BitmapInfoHeader* dest, const QVCRect* destRect,
                const void* sourceBits, const plat::BitmapInfoHeader* source, const QVCRect* sourceRect);

// A packed DIB of the area of dc, in the palette, as a movable block (0 on failure).
plat::MemoryHandle ScreenToDIB(plat::DcHandle dc, const QVCRect* area, plat::PaletteHandle palette,
                               u16 bitsPerPixel, u16 compression, u16 usage);
// An 8-bit packed DIB of the area with its right and bottom edges, colour table in palette indexes,
// pixels from byte 1068.
plat::MemoryHandle GrabScreenDIB(plat::DcHandle dc, const QVCRect* area);

bool BlitToScreen(plat::DcHandle dst, i32 x, i32 y, i32 width, i32 height, plat::DcHandle src, i32 srcX,
                  i32 srcY);

// Picture files and resources.
// 0 "BM", 1 "GIF", 2 the PNG signature, -1 anything else; the stream is put back at its start.
i32 GetImageFileType(QVCByteStream* stream);
// The packed DIB of a BMP file as a movable block, its pixels taken from where the file header says and
// put right after the colour table; 0 for anything else (message 1094 or 1002 when memory is short).
plat::MemoryHandle ReadPackedDIB(QVCByteStream* stream);
// A BMP of the application's packed resource file, in the program palette.
QVCDibHandle LoadBitmapFile(const char* name);
// The program's bitmap resource; missing or unusable, message 1045 unless quiet.
QVCDibHandle LoadBitmapResource(u16 id, u16 quiet);
QVCDibHandle LoadBitmapResourceOrReport(u16 id);
// A picture by name through the picture source: "@" is put in front and ".dib" after unless there; a
// missing one is reported as message 1045 unless quiet. The caller owns the bitmap.
QVCDibHandle LoadDIBByName(const QVCString& name, u16 quiet);
