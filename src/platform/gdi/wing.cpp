/*
 * A thin 8-bit front over the ordinary context and bitmap calls: most functions only forward, so
 * what is made here stays an ordinary context or bitmap to the rest of the layer.
 */
#include "platform/gdi/wing.h"

#include "platform/gdi/gdi_objects.h"

namespace plat {

using namespace gdi;

DcHandle WinGCreateDC() {
    return CreateCompatibleDC(kNoDc);
}

bool WinGRecommendDIBFormat(BitmapInfo* out) {
    if (out == nullptr) return false;
    out->bmiHeader = BitmapInfoHeader{};
    out->bmiHeader.biWidth = 1;
    out->bmiHeader.biHeight = -1;
    out->bmiHeader.biBitCount = 8;
    return true;
}

BitmapHandle WinGCreateBitmap(DcHandle dc, const BitmapInfo* info, void** bits) {
    // Any other depth is refused before a section is made; *bits is cleared too, so the caller is
    // not left with an old pointer.
    if (info == nullptr || info->bmiHeader.biBitCount != 8) {
        if (bits) *bits = nullptr;
        return kNoBitmap;
    }
    return CreateDIBSection(dc, info, DIB_RGB_COLORS, bits);
}

void* WinGGetDIBPointer(BitmapHandle bitmap, BitmapInfoHeader* header) {
    const BitmapObj* bm = FindBitmap(Raw(bitmap));
    // Bitmaps without the dib mark give nothing out, and header then stays as it was.
    if (bm == nullptr || !bm->dib) return nullptr;
    if (header) *header = bm->header;
    return bm->memory;
}

u32 WinGGetDIBColorTable(DcHandle dc, u32 first, u32 count, RgbQuad* out) {
    return GetDIBColorTable(dc, first, count, out);
}

bool WinGBitBlt(DcHandle dst, i32 x, i32 y, i32 width, i32 height, DcHandle src, i32 srcX, i32 srcY) {
    return BitBlt(dst, x, y, width, height, src, srcX, srcY, SRCCOPY);
}

} // namespace plat
