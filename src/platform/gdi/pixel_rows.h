#pragma once

#include "platform/kernel/types.h"

// Byte loops over 8-bit pixel rows, shared by the rasteriser and the drawing library above it.
namespace plat {

// Copies height rows of width bytes from source to dest, leaving each destination byte whose source byte is
// the key as it is; each pointer moves by its own step (negative where rows run up) from one row to the next.
void CopyKeyedRows(u8* dest, std::ptrdiff_t destStep, const u8* source, std::ptrdiff_t sourceStep, u32 width,
                   u32 height, u8 key);

} // namespace plat
