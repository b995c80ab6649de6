#pragma once

#include "foundation/rect.h"
#include "foundation/types.h"
#include "platform/gdi/gdi.h"

// Copying pixels between DIBs: 8 to 8 bits, 8 to 24 bits through the colours the current program palette
// shows, and 24 to 24 bits; mode 1 leaves the destination where the source shows the transparent colour (for
// 24-bit sources the colour of that index in the current palette), other modes above 1 copy 8-bit rows not at
// all. Both rectangles are cut to their images, each cut applied to the other too. Answers 0 for a
// missing argument or an unsupported pair of formats, else 1.
u16 CopyPixelsMapped(void* destBits, const plat::BitmapInfoHeader* dest, const QVCRect* destRect,
                     const void* sourceBits, const plat::BitmapInfoHeader* source, const QVCRect* sourceRect,
                     u32 mode, u8 transparent);

// Row loops for 8-bit data: height rows of widthBytes bytes. With flip the destination starts at its
// last row and moves back, so that a block lands upside down.
void CopyRows(u8* dest, i32 destStride, const u8* source, i32 sourceStride, u32 widthBytes, u32 height,
              u16 flip);
// Leaves destination bytes alone where the source byte is the transparent index.
void CopyRowsTransparent(u8* dest, i32 destStride, const u8* source, i32 sourceStride, u32 widthBytes,
                         u32 height, u16 flip, u8 transparent);
