#pragma once

#include "foundation/byte_stream.h"
#include "foundation/types.h"
#include "graphics/dib_handle.h"
#include "platform/gdi/gdi.h"

// PNG pictures through libpng, into the same 8-bit bitmaps as every other picture. Palette pictures keep
// their indexes, grey ones use their 8-bit samples as indexes (16-bit samples cut to their high byte), and
// true-colour ones are mapped to the nearest colours of their own palette when they carry one, else of the
// program palette as the screen shows it. Alpha is dropped; pictures of fewer than 8 bits a pixel are
// unpacked.

enum : u32 {
    kPngOk = 0,
    kPngNoMemory = 1,   // no memory, or a picture the reader cannot make into 8-bit rows
    kPngBadData = 2,    // the library found the data damaged
    kPngShortRead = 19, // the data ended early
};

// Decodes the PNG at the stream's position, or the size bytes at data when data is given, into a new
// top-down bitmap for the current program palette; out receives it (the caller owns it) or is cleared.
u32 LoadPngImage(QVCByteStream* stream, QVCDibHandle* out, const void* data, u32 size);

// The logical palette of the PNG: its own colours (the display's static colours at both ends on an 8-bit
// display when it has 256) or, without a palette, the program palette's. Reports message 1002 and answers
// no palette when a step fails.
plat::PaletteHandle CreatePngPalette(QVCByteStream* stream);

// The index each 5-5-5 colour maps to for a palette, as libpng's quantizer chooses it: the first entry
// nearest by the largest channel difference plus the sum of the differences, in 5-bit units.
void BuildQuantizeTable(const plat::PaletteEntry* palette, u32 count, u8 table[32768]);
// The table's entry for one 5-5-5 colour (red in bits 10-14), chosen alone.
u8 QuantizeIndex(const plat::PaletteEntry* palette, u32 count, u32 colour);
