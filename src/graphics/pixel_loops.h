#pragma once

#include "foundation/types.h"

#include <cstddef>
#include <memory>
#include <vector>

// Tight loops over 8-bit pixel memory.
//
// The run-length format of animation frames: a control byte c with bit 7 set is followed by c & 0x7F
// literal bytes; one with bit 7 clear by a byte written c times. The decoders read only within the source
// and write only within the output; each answers true when the output was filled exactly, false when the
// data ran out or a run would pass the end of the output (decoding stops there).

bool RleDecode(const u8* source, u32 sourceSize, i32 outputSize, u8* output);
// Rows of rowWidth pixels lie rowWidth + 2 bytes apart; outputSize includes the padding.
bool RleDecodeRows(const u8* source, u32 sourceSize, i32 outputSize, u8* output, u16 rowWidth);
// Pixels of the transparent index are not written; the output position moves past them.
bool RleDecodeTransparent(const u8* source, u32 sourceSize, u32 outputSize, u8* output, u8 transparent);
bool RleDecodeRowsTransparent(const u8* source, u32 sourceSize, u32 outputSize, u8* output, u16 rowWidth,
                              u8 transparent);

// Expands BI_RLE8 data of a picture `width` pixels wide into rows of (width + 3) & ~3 bytes, bottom row
// first unless topDown, which turns the bottom-up data upright. Answers false when the data is cut short
// or points outside the picture.
bool ExpandRle8(i32 width, u8* output, const u8* source, u32 sourceSize, u32 outputSize, u16 topDown);

// One step of the dissolve: walks the linear feedback shift register from state, copying the pixel at each
// visited index below pixelCount from source to destination, until n pixels were copied or the state is
// back at 1. Answers the state to continue from.
u32 DissolveStep(const u8* source, u8* destination, i32 pixelCount, u32 state, u32 taps, u32 n, i16 width);

// The indexes below pixelCount that the register visits from 1 until it is back at 1, in that order (1 itself
// last when it lies below pixelCount): n at a time they are the pixels of DissolveStep's calls from 1. The
// orders of the last few pixel counts and taps are kept, as a title dissolves the same panels again and
// again. Null for a register without taps (it never comes back to 1), or without the memory.
std::shared_ptr<const std::vector<u32>> DissolveOrder(i32 pixelCount, u32 taps);
// DissolveOrder's indexes perFrame at a time (all of them at once for 0), each frame's in ascending order: a
// frame copies the pixels it copies in the walk's order, walking the memory forwards. Kept as the orders are.
std::shared_ptr<const std::vector<u32>> DissolveFrames(i32 pixelCount, u32 taps, u32 perFrame);
// Copies the pixels at the n indexes from source to destination.
void CopyAtIndexes(const u8* source, u8* destination, const u32* indexes, std::size_t n);
