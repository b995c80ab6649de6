#pragma once

#include "platform/gdi/gdi.h"

// WinG: fast 8-bit drawing surfaces over the same bitmaps and contexts as the rest of the layer. The
// recommended format is top-down; bitmaps keep the header they were made with.
namespace plat {

DcHandle WinGCreateDC();
// Fills the header of the best 8-bit format: width 1, height -1 (top-down), no colour table entries used.
bool WinGRecommendDIBFormat(BitmapInfo* out);
// An 8-bit bitmap with the given header and 256-entry colour table; *bits receives its pixels.
BitmapHandle WinGCreateBitmap(DcHandle dc, const BitmapInfo* info, void** bits);
// The bitmap's pixels; header (when given) receives the header it was made with.
void* WinGGetDIBPointer(BitmapHandle bitmap, BitmapInfoHeader* header);
u32 WinGGetDIBColorTable(DcHandle dc, u32 first, u32 count, RgbQuad* out);
bool WinGBitBlt(DcHandle dst, i32 x, i32 y, i32 width, i32 height, DcHandle src, i32 srcX, i32 srcY);

} // namespace plat
