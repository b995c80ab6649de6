/*
 * Builds maps from palette index to palette index by way of colours. MakePaletteMapDIB takes 256
 * source colours, transforms each as the mode says in integer arithmetic on channels of 0-255, and
 * looks up the nearest colour in the same palette. BuildPaletteMapTable wraps it for a caller who
 * wants a plain table: it copies the entries out of the block and frees it. Both use byte 40 as
 * the start of the entries, so that offset must change in both or not at all.
 */
#include "graphics/palette_map.h"

#include "graphics/dib.h"

#include <algorithm>

namespace {

struct Rgb {
    int r, g, b;
};

// The weights add up to 100, so a grey of v gives exactly v and white gives 255.
int Luminance(const Rgb& c) {
    return (11 * c.b + 30 * c.r + 59 * c.g) / 100;
}
bool IsWhite(const Rgb& c) {
    return c.r == 255 && c.g == 255 && c.b == 255;
}
Rgb Grey(int v) {
    return {v, v, v};
}
// Moves c0 towards white by t/255: a t of 0 gives c0, 255 gives white. A channel of 100 with t of
// 128 becomes 100 + 155 * 128 / 255 = 177.
Rgb Lighten(const Rgb& c0, int t) {
    return {c0.r + (255 - c0.r) * t / 255, c0.g + (255 - c0.g) * t / 255, c0.b + (255 - c0.b) * t / 255};
}
Rgb FromColourRef(plat::ColourRef c) {
    return {plat::RedOf(c), plat::GreenOf(c), plat::BlueOf(c)};
}

} // namespace

plat::MemoryHandle MakePaletteMapDIB(plat::PaletteHandle palette, const u16* map, u16 mode,
                                     plat::ColourRef colour, plat::ColourRef second) {
    // The count itself is not used; the call is here to turn away a bad palette handle.
    u16 count = 0;
    if (!plat::GetObject(palette, &count)) return nullptr;
    const plat::MemoryHandle block = plat::GlobalAlloc(plat::GHND, 556);
    if (block == nullptr) return nullptr;
    if (mode > kMapInactiveGrey) {
        plat::GlobalFree(block);
        return nullptr;
    }
    auto* bytes = static_cast<u8*>(plat::GlobalLock(block));
    if (bytes == nullptr) {
        plat::GlobalFree(block);
        return nullptr;
    }
    u16* out = reinterpret_cast<u16*>(bytes + 40);
    const Rgb c0 = FromColourRef(colour);
    const int lum0 = Luminance(c0);
    int limit = Luminance(FromColourRef(second));
    // Keeps the divisor 255 - limit in kMapLightenAbove from being 0.
    if (limit == 255) limit = 254;

    const plat::DcHandle screen = plat::GetDC(plat::kNoWindow);
    for (int i = 0; i < 256; ++i) {
        const u32 index = map ? map[i] : static_cast<u32>(i);
        plat::PaletteEntry e;
        if (plat::GetPaletteEntries(palette, index, 1, &e) == 1 && (e.flags & plat::PC_EXPLICIT))
            plat::GetSystemPaletteEntries(screen, index, 1, &e);
        const Rgb c{e.red, e.green, e.blue};
        const int lum = Luminance(c);
        Rgb t = c;
        switch (mode) {
        case kMapUnchanged:
            break;
        case kMapMultiplyKeepWhite:
            // White leaves the switch with t still equal to c.
            if (IsWhite(c)) break;
            [[fallthrough]];
        case kMapMultiply:
            t = {c.r * c0.r / 255, c.g * c0.g / 255, c.b * c0.b / 255};
            break;
        case kMapLightenKeepWhite:
            if (IsWhite(c)) break;
            [[fallthrough]];
        case kMapLighten:
            t = Lighten(c0, lum);
            break;
        case kMapFlat:
            if (!IsWhite(c)) t = c0;
            break;
        case kMapGrey:
            if (!IsWhite(c)) t = Grey(lum);
            break;
        case kMapLightenAbove:
            // Colours up to the limit become c0 itself and the range above it is stretched to
            // 0-255: with a limit of 155, luminance 205 gives 50 * 255 / 100 = 127.
            if (!IsWhite(c)) t = Lighten(c0, (std::max(lum, limit) - limit) * 255 / (255 - limit));
            break;
        case kMapGreyAtLeast:
            if (!IsWhite(c)) t = Grey(std::max(lum, lum0));
            break;
        case kMapScale:
            t = {c0.r * lum / 255, c0.g * lum / 255, c0.b * lum / 255};
            break;
        case kMapInactiveGrey:
            // Luminance 200 gives 150; from 227 up the result stays at 170.
            t = Grey(std::min(static_cast<int>(static_cast<double>(lum) * 0.75), 170));
            break;
        }
        out[i] = static_cast<u16>(plat::GetNearestPaletteIndex(
            palette, plat::PaletteRgb(static_cast<u8>(t.r), static_cast<u8>(t.g), static_cast<u8>(t.b))));
    }
    plat::ReleaseDC(plat::kNoWindow, screen);
    plat::GlobalUnlock(block);
    // The block goes back unlocked, and the caller has to free it.
    return block;
}

i16 BuildPaletteMapTable(plat::PaletteHandle palette, i32 mode, plat::ColourRef colour,
                         plat::ColourRef second, u16 table[256]) {
    const plat::DcHandle screen = plat::GetDC(plat::kNoWindow);
    if (screen == plat::kNoDc) return 0;
    const QVCRect corner(0, 0, 10, 10);
    // The pixels are not used, but a failed grab ends the call before a map is made.
    const plat::MemoryHandle grab = GrabScreenDIB(screen, &corner);
    plat::ReleaseDC(plat::kNoWindow, screen);
    if (grab == nullptr) return 0;
    plat::GlobalFree(grab);
    // A mode that does not fit u16 becomes 0xFFFF, which is refused; a plain cast would turn 65536
    // into the valid mode 0.
    const plat::MemoryHandle block = MakePaletteMapDIB(
        palette, nullptr, static_cast<u16>(mode < 0 || mode > 0xFFFF ? 0xFFFF : mode), colour, second);
    const auto* bytes = static_cast<const u8*>(plat::GlobalLock(block));
    if (bytes == nullptr) {
        plat::GlobalFree(block);
        return 0;
    }
    std::copy_n(reinterpret_cast<const u16*>(bytes + 40), 256, table);
    plat::GlobalUnlock(block);
    plat::GlobalFree(block);
    return 1;
}
