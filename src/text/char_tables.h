#pragma once

#include "foundation/types.h"

// The 16-bit character tables of the text library: the simple case mappings of U+0000-U+01FF, the
// one-mark decompositions of U+00C0-U+01F0 and the parts of the accented letters U+0100-U+01F0 that fonts
// may lack. The case tables keep a few mappings of their own (U+00D7 lower-cases to U+00F7, U+019E to
// U+0272, U+01A7 upper-cases to U+01A8, U+01B0 to U+01B3) and leave letters whose partner lies outside
// the tables, or came later to the standard, unchanged. The decompositions add the letters drawn as a base
// with an overlaid stroke or slash and leave out those with two marks.

extern const u16 kLowerCaseTable[512];
extern const u16 kUpperCaseTable[512];
// (base << 16) | mark for U+00C0 + i, or 0x00FFFFFF for a character without one.
extern const u32 kDecompositionTable[305];

// How an accent is placed on its base letter: 0 centred above a small letter, 1 centred and moved down
// by the base's depth, 2 centred and raised above a capital, 3 after the base, 4 a digraph whose second
// letter takes a caron, 5 right-aligned, 6 over the base's origin, 7 no accent: the base alone.
struct QVCCompositeEntry {
    u16 m_Base;
    u16 m_Accent; // 0xFFFF for none
    u32 m_Kind;
};
// U+0100 + i.
extern const QVCCompositeEntry kCompositeCharTable[241];
