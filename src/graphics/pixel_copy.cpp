/*
 * Copies a rectangle of pixels between two bitmaps in memory that may differ in depth and row
 * order. CopyPixelsMapped checks the formats, brings both rectangles to one size and cuts them to
 * their images, then takes one of two ways. Where colours must be looked up or compared it goes
 * pixel by pixel in picture order; otherwise it hands whole blocks to CopyRows or
 * CopyRowsTransparent, which work in memory order and turn the block over when the row orders
 * differ.
 */
#include "graphics/pixel_copy.h"

#include "graphics/display_host.h"
#include "platform/gdi/pixel_rows.h"

#include <cstring>

void CopyRows(u8* dest, i32 destStride, const u8* source, i32 sourceStride, u32 widthBytes, u32 height,
              u16 flip) {
    if (widthBytes == 0 || height == 0) return;
    std::ptrdiff_t step = destStride;
    if (flip) {
        // With a stride of 100 and 3 rows the walk starts at byte 200 and steps by -100.
        dest += static_cast<std::ptrdiff_t>(destStride) * (height - 1);
        step = -step;
    } else if (destStride == sourceStride && static_cast<u32>(destStride) == widthBytes) {
        // Rows without gaps on both sides form a single block. With any gap the rows go one by
        // one, so that bytes beyond widthBytes stay untouched.
        std::memmove(dest, source, static_cast<std::size_t>(widthBytes) * height);
        return;
    }
    for (u32 y = 0; y < height; ++y, dest += step, source += sourceStride)
        std::memmove(dest, source, widthBytes);
}

void CopyRowsTransparent(u8* dest, i32 destStride, const u8* source, i32 sourceStride, u32 widthBytes,
                         u32 height, u16 flip, u8 transparent) {
    if (widthBytes == 0 || height == 0) return;
    std::ptrdiff_t step = destStride;
    if (flip) {
        dest += static_cast<std::ptrdiff_t>(destStride) * (height - 1);
        step = -step;
    }
    plat::CopyKeyedRows(dest, step, source, sourceStride, widthBytes, height, transparent);
}

namespace {

struct Image {
    u8* bits;
    i32 width;
    i32 height;
    u32 stride;
    bool topDown;
    u16 bytes; // per pixel
    // The first byte of picture row y at column x.
    u8* At(i32 x, i32 y) const {
        // In a bottom-up image 10 rows high, picture row 0 is memory row 9.
        const i32 row = topDown ? y : height - 1 - y;
        return bits + static_cast<std::ptrdiff_t>(row) * stride + static_cast<std::ptrdiff_t>(x) * bytes;
    }
    // Picture rows run down memory (+stride) or up (-stride).
    std::ptrdiff_t Step() const {
        return topDown ? static_cast<std::ptrdiff_t>(stride) : -static_cast<std::ptrdiff_t>(stride);
    }
};

// The const is cast away so that one type serves both images; the source is only read through it.
Image Describe(const void* bits, const plat::BitmapInfoHeader* h) {
    const i32 height = h->biHeight < 0 ? -h->biHeight : h->biHeight;
    return {static_cast<u8*>(const_cast<void*>(bits)),  h->biWidth,      height,
            plat::DibStride(h->biWidth, h->biBitCount), h->biHeight < 0, static_cast<u16>(h->biBitCount / 8)};
}

// Cuts a to the image of width x height and b by the same amounts.
void Cut(QVCRect& a, QVCRect& b, i32 width, i32 height) {
    // An a.left of -5 becomes 0 and b.left moves 5 to the right, so both rectangles lose the same
    // columns and stay paired.
    if (a.left < 0) {
        b.left -= a.left;
        a.left = 0;
    }
    if (a.top < 0) {
        b.top -= a.top;
        a.top = 0;
    }
    if (a.right > width) {
        b.right -= a.right - width;
        a.right = width;
    }
    if (a.bottom > height) {
        b.bottom -= a.bottom - height;
        a.bottom = height;
    }
}

// INT32_MIN is refused because Describe negates negative heights, and that one has no positive
// counterpart in i32.
bool Supported(const plat::BitmapInfoHeader* h) {
    return (h->biBitCount == 8 || h->biBitCount == 24) && h->biWidth > 0 && h->biHeight != 0 &&
           h->biHeight != INT32_MIN;
}

} // namespace

u16 CopyPixelsMapped(void* destBits, const plat::BitmapInfoHeader* dest, const QVCRect* destRect,
                     const void* sourceBits, const plat::BitmapInfoHeader* source, const QVCRect* sourceRect,
                     u32 mode, u8 transparent) {
    if (!destBits || !dest || !destRect || !sourceBits || !source || !sourceRect) return 0;
    if (destRect->IsEmpty() || sourceRect->IsEmpty()) return 1;
    if (!Supported(dest) || !Supported(source)) return 0;
    const bool destDeep = dest->biBitCount == 24, sourceDeep = source->biBitCount == 24;
    if (sourceDeep && !destDeep) return 0;
    const Image d = Describe(destBits, dest), s = Describe(sourceBits, source);

    // Nothing is scaled: the smaller width and the smaller height count, from each top left
    // corner. A 100 x 50 destination and an 80 x 60 source copy 80 x 50.
    const i32 w = destRect->Width() < sourceRect->Width() ? destRect->Width() : sourceRect->Width();
    const i32 h = destRect->Height() < sourceRect->Height() ? destRect->Height() : sourceRect->Height();
    QVCRect dr(destRect->left, destRect->top, destRect->left + w, destRect->top + h);
    QVCRect sr(sourceRect->left, sourceRect->top, sourceRect->left + w, sourceRect->top + h);
    // Writes stay inside the destination and reads inside the source.
    Cut(dr, sr, d.width, d.height);
    // Cuts only move edges inwards, so this second one cannot push dr out of the destination
    // again.
    Cut(sr, dr, s.width, s.height);
    if (dr.IsEmpty() || sr.IsEmpty()) return 1;
    const i32 cw = dr.Width(), ch = dr.Height();

    // An 8-bit source always needs its colours looked up here; a 24-bit one comes this way only in
    // mode 1, where pixels are compared with a colour.
    if (destDeep && (sourceDeep ? mode == 1 : true)) {
        plat::PaletteEntry palette[256] = {};
        // Explicit entries stand for the system colours they name, not for their stored bytes.
        if (sourceDeep)
            GetShownPaletteEntries(GetCurrentPalette(), transparent, 1, &palette[transparent]);
        else
            GetShownPaletteEntries(GetCurrentPalette(), 0, 256, palette);
        const plat::PaletteEntry key = palette[transparent];
        u8* drow = d.At(dr.left, dr.top);
        const u8* srow = s.At(sr.left, sr.top);
        for (i32 y = 0; y < ch; ++y, drow += d.Step(), srow += s.Step()) {
            u8* dp = drow;
            const u8* sp = srow;
            if (sourceDeep) {
                // Pixels lie in memory as blue, green, red. All three have to match the key for a
                // pixel to be skipped.
                for (i32 x = 0; x < cw; ++x, dp += 3, sp += 3)
                    if (sp[0] != key.blue || sp[1] != key.green || sp[2] != key.red) std::memcpy(dp, sp, 3);
            } else {
                for (i32 x = 0; x < cw; ++x, dp += 3) {
                    const u8 i = sp[x];
                    // Any mode but 0 skips the transparent index here, whereas the row loops below
                    // do so for mode 1 alone.
                    if (mode != 0 && i == transparent) continue;
                    dp[0] = palette[i].blue;
                    dp[1] = palette[i].green;
                    dp[2] = palette[i].red;
                }
            }
        }
        return 1;
    }

    // Row loops: each block starts at its first row in memory, the bottom one for bottom-up images.
    const u32 widthBytes = static_cast<u32>(cw) * d.bytes;
    // Finds the lowest row of the block in memory. In a bottom-up image 100 high, a block of 20
    // rows from top 10 starts at row 100 - 10 - 20 = 70, which holds picture row 29.
    const auto first = [ch](const Image& im, const QVCRect& r) {
        const i32 row = im.topDown ? r.top : im.height - r.top - ch;
        return im.bits + static_cast<std::ptrdiff_t>(row) * im.stride +
               static_cast<std::ptrdiff_t>(r.left) * im.bytes;
    };
    // Both blocks start at their lowest memory row, so when the row orders differ the destination
    // has to be filled from its other end.
    const u16 flip = d.topDown != s.topDown ? 1 : 0;
    if (mode == 0)
        CopyRows(first(d, dr), static_cast<i32>(d.stride), first(s, sr), static_cast<i32>(s.stride),
                 widthBytes, static_cast<u32>(ch), flip);
    else if (mode == 1)
        CopyRowsTransparent(first(d, dr), static_cast<i32>(d.stride), first(s, sr),
                            static_cast<i32>(s.stride), widthBytes, static_cast<u32>(ch), flip, transparent);
    // Reached with nothing copied when the mode is above 1.
    return 1;
}
