#pragma once

#include "foundation/types.h"
#include "platform/gdi/gdi.h"
#include "platform/memory/global_memory.h"

// Palette maps: for each index of a palette, the index of its colour transformed (grey, tinted, lightened).
// Modes 0-10; mode 10 is the grey of inactive areas. Colours are 0x00bbggrr.
enum : u16 {
    kMapUnchanged = 0,
    kMapMultiply = 1,
    kMapMultiplyKeepWhite = 2,
    kMapLighten = 3,
    kMapLightenKeepWhite = 4,
    kMapFlat = 5,
    kMapGrey = 6,
    kMapLightenAbove = 7,
    kMapGreyAtLeast = 8,
    kMapScale = 9,
    kMapInactiveGrey = 10,
};

// A movable block of 556 bytes whose 256 u16 entries from byte 40 hold the map; source index i is map[i]
// when a map is given. 0 without a palette or for a mode above 10.
plat::MemoryHandle MakePaletteMapDIB(plat::PaletteHandle palette, const u16* map, u16 mode,
                                     plat::ColourRef colour, plat::ColourRef second);
// Fills table with the map of the palette (after grabbing a corner of the screen with the program palette
// realised); 0 on failure.
i16 BuildPaletteMapTable(plat::PaletteHandle palette, i32 mode, plat::ColourRef colour,
                         plat::ColourRef second, u16 table[256]);
