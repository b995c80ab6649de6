/*
 * Moves pixels from a source surface into the clip rectangles of a target, changing format and
 * colours on the way. The drawing functions first resolve contexts and DIBs into a Target and a
 * Surface, with positions in surface coordinates; equal sizes then go through Copy and unequal
 * ones through Stretch, while keyed drawing has loops of its own. A Converter is built for one
 * operation: it settles how pixel values map, then runs over rows or single pixels. GetDIBits uses
 * the same converter in the other direction, and ScrollDC is a Copy of a surface onto itself
 * followed by region arithmetic.
 */
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/pixel_rows.h"
#include "platform/gdi/raster.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

// Copying pixels between surfaces: blits, stretches, DIB blits, reading bitmaps as DIBs, scrolling.
namespace plat::gdi {

namespace {

// The two structures order their colours differently, so the fields are named one by one; the
// fourth byte is set to zero.
RgbQuad ToQuad(const PaletteEntry& e) {
    return {e.blue, e.green, e.red, 0};
}

bool SameColour(const RgbQuad& a, const RgbQuad& b) {
    return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
}

// How source pixel values become destination pixel values.
class Converter {
public:
    // Copy moves bytes as they are, Table maps 8 bits to 8, Expand goes from 8 to 24 and Reduce
    // from 24 to 8. None means that no conversion can be done, and callers must check for it
    // before relying on Run.
    enum class Mode { Copy, Table, Expand, Reduce, None };

    // Keeps references to the destination context and surface, so both must outlive the converter.
    // The source is read here and not kept: its colours end up in the tables.
    Converter(DcObj& dstDc, const Surface& dst, const Surface& src) : m_dc(dstDc), m_dst(dst) {
        m_srcBytes = src.bpp / 8;
        m_dstBytes = dst.bpp / 8;
        if ((src.bpp != 8 && src.bpp != 24) || (dst.bpp != 8 && dst.bpp != 24)) {
            m_mode = Mode::None;
        } else if (src.bpp == 24) {
            m_mode = dst.bpp == 24 ? Mode::Copy : Mode::Reduce;
            if (m_mode == Mode::Reduce) {
                // Working memory for Reduce, too large to sit in the object. If it cannot be had,
                // the mode becomes None and the caller fails before drawing anything.
                m_cache.reset(new (std::nothrow) Cached[kCache]);
                if (!m_cache) m_mode = Mode::None;
            }
        } else {
            RgbQuad srcColours[256];
            ColoursOf(src, srcColours);
            if (dst.bpp == 24) {
                m_mode = Mode::Expand;
                // Each colour is packed as 0xRRGGBB once, so that expanding a pixel is one lookup.
                for (int i = 0; i < 256; ++i)
                    m_rgb[i] = (u32{srcColours[i].rgbRed} << 16) | (u32{srcColours[i].rgbGreen} << 8) |
                               srcColours[i].rgbBlue;
            } else {
                BuildTable(src, srcColours);
            }
        }
    }

    Mode GetMode() const { return m_mode; }

    // n pixels from s to d.
    void Run(u8* d, const u8* s, i32 n) {
        switch (m_mode) {
        case Mode::Copy:
            // Source and destination may be the same memory: KeyedDIBitsToDevice converts a table
            // in place, which memcpy would not allow.
            std::memmove(d, s, static_cast<std::size_t>(n) * m_dstBytes);
            break;
        case Mode::Table:
            for (i32 i = 0; i < n; ++i)
                d[i] = m_table[s[i]];
            break;
        case Mode::Expand:
            for (i32 i = 0; i < n; ++i, d += 3)
                Put24(d, m_rgb[s[i]]);
            break;
        // 24-bit pixels lie in memory as blue, green, red, so s[2] is the red byte.
        case Mode::Reduce:
            for (i32 i = 0; i < n; ++i, s += 3)
                d[i] = Reduce((u32{s[2]} << 16) | (u32{s[1]} << 8) | s[0]);
            break;
        case Mode::None:
            break;
        }
    }

    // One pixel, for stretching.
    void Pixel(u8* d, const u8* s) { Run(d, s, 1); }
    int SourceBytes() const { return m_srcBytes; }
    int DestBytes() const { return m_dstBytes; }

private:
    // The low byte goes first: 0x112233 is stored as 33 22 11.
    static void Put24(u8* d, u32 v) {
        d[0] = static_cast<u8>(v);
        d[1] = static_cast<u8>(v >> 8);
        d[2] = static_cast<u8>(v >> 16);
    }

    // Always fills 256 entries, since a pixel byte can hold any value. A surface on system colours
    // takes what the screen's palette holds at this moment, so the result must not be kept across
    // a palette change.
    static void ColoursOf(const Surface& s, RgbQuad* out) {
        if (s.systemColours) {
            PaletteEntry e[256];
            ActiveScreen().GetPaletteEntries(0, 256, e);
            for (int i = 0; i < 256; ++i)
                out[i] = ToQuad(e[i]);
            return;
        }
        // Values past the end of the surface's colour table count as black.
        for (int i = 0; i < 256; ++i)
            out[i] = i < s.colourCount ? s.colours[i] : RgbQuad{};
    }

    // 8 bits to 8 bits: a pixel keeps its value where both sides show the same colour there, else takes
    // the nearest colour the destination has.
    void BuildTable(const Surface& src, const RgbQuad* srcColours) {
        bool identity = true;
        // Both sides index the same system palette, so the values pass through without any colour
        // being compared.
        if (src.systemColours && m_dst.systemColours) {
            for (int i = 0; i < 256; ++i)
                m_table[i] = static_cast<u8>(i);
        } else if (m_dst.systemColours) {
            RgbQuad sys[256];
            ColoursOf(m_dst, sys);
            // The value is kept where the screen shows the same colour under it. Otherwise the
            // search runs over the palette selected into the context, and the entry found is
            // turned into its system index.
            PaletteObj& pal = SelectedPalette(m_dc);
            for (int i = 0; i < 256; ++i) {
                const RgbQuad& c = srcColours[i];
                m_table[i] = SameColour(sys[i], c)
                                 ? static_cast<u8>(i)
                                 : SystemIndex(pal, NearestEntry(pal, c.rgbRed, c.rgbGreen, c.rgbBlue));
            }
        } else {
            // The pixel's own value goes along as the last argument; Reduce, which has no such
            // value, passes -1.
            for (int i = 0; i < 256; ++i) {
                const RgbQuad& c = srcColours[i];
                m_table[i] =
                    NearestInTable(m_dst.colours, m_dst.colourCount, c.rgbRed, c.rgbGreen, c.rgbBlue, i);
            }
        }
        // One differing entry is enough to need the table. Finding none matters beyond this class:
        // Copy can then move blocks of rows in one piece, and keyed drawing can take its plain
        // path.
        for (int i = 0; i < 256 && identity; ++i)
            identity = m_table[i] == i;
        m_mode = identity ? Mode::Copy : Mode::Table;
    }

    // Remembers recent answers, because the nearest-colour search would otherwise run for each
    // pixel. The slot mixes the upper and lower 12 bits of the colour, and a newcomer simply
    // replaces what was there: 0x000000 and 0xFFFFFF both fall into slot 0 and push each other
    // out.
    u8 Reduce(u32 rgb) {
        Cached& c = m_cache[(rgb ^ (rgb >> 12)) & (kCache - 1)];
        if (c.key == (rgb | kValid)) return c.value;
        const u8 r = static_cast<u8>(rgb >> 16), g = static_cast<u8>(rgb >> 8), b = static_cast<u8>(rgb);
        u8 v;
        if (m_dst.systemColours) {
            PaletteObj& pal = SelectedPalette(m_dc);
            v = SystemIndex(pal, NearestEntry(pal, r, g, b));
        } else {
            v = NearestInTable(m_dst.colours, m_dst.colourCount, r, g, b, -1);
        }
        c = {rgb | kValid, v};
        return v;
    }

    // Must stay a power of two, since kCache - 1 is used as the mask of the slot number.
    static constexpr u32 kCache = 4096;
    // A bit above the 24 of the colour. An unused slot has key 0, which would otherwise pass for a
    // stored black.
    static constexpr u32 kValid = 0x1000000;
    struct Cached {
        u32 key = 0;
        u8 value = 0;
    };

    DcObj& m_dc;
    const Surface& m_dst;
    Mode m_mode = Mode::None;
    int m_srcBytes = 1;
    int m_dstBytes = 1;
    u8 m_table[256] = {};
    u32 m_rgb[256] = {};
    std::unique_ptr<Cached[]> m_cache;
};

// Columns are scaled by whole bytes, so this holds for 8 and 24 bits a pixel, not for packed
// formats.
u8* PixelAt(const Surface& s, i32 x, i32 y) {
    return s.Row(y) + static_cast<std::ptrdiff_t>(x) * (s.bpp / 8);
}

// Copies the source block at srcPos to dstArea (both surface coordinates, the same size), within the
// target's clip and the source's bounds. A source that overlaps the destination is read whole first.
bool Copy(const Target& t, Rect dstArea, const Surface& src, Point srcPos) {
    Converter conv(*t.dc, *t.surface, src);
    if (conv.GetMode() == Converter::Mode::None) return false;
    // Cut to the source.
    const Rect srcArea{srcPos.x, srcPos.y, srcPos.x + dstArea.Width(), srcPos.y + dstArea.Height()};
    // What is cut from the source is cut from the destination too. Ten columns drawn at x = 10
    // from source x = -3 keep source columns 0 to 6, and the destination then starts at 13.
    const Rect inSrc = srcArea.Intersect(src.Bounds());
    // A block wholly outside the source counts as success with nothing drawn.
    if (inSrc.IsEmpty()) return true;
    dstArea = inSrc.Offset(dstArea.left - srcArea.left, dstArea.top - srcArea.top);
    // Added to a destination coordinate, these give the source coordinate.
    const i32 dx = inSrc.left - dstArea.left, dy = inSrc.top - dstArea.top;

    const Surface* from = &src;
    Surface copy;
    u8* held = nullptr;
    i32 heldDx = dx, heldDy = dy;
    // With the same pixels on both sides, writing one row or clip rectangle could destroy pixels
    // that a later one has yet to read. The block is therefore set aside first.
    if (src.bits == t.surface->bits && dstArea.Intersects(inSrc)) {
        const i32 bytes = src.bpp / 8;
        const i32 stride = inSrc.Width() * bytes;
        held = static_cast<u8*>(std::malloc(static_cast<std::size_t>(stride) * inSrc.Height()));
        if (held == nullptr) return false;
        for (i32 y = 0; y < inSrc.Height(); ++y)
            std::memcpy(held + static_cast<std::ptrdiff_t>(y) * stride,
                        PixelAt(src, inSrc.left, inSrc.top + y), static_cast<std::size_t>(stride));
        // The copy keeps the depth and colours of the source, so the converter built above still
        // fits it; the layout alone changes, to rows without padding from the top.
        copy = src;
        copy.bits = held;
        copy.stride = stride;
        copy.width = inSrc.Width();
        copy.height = inSrc.Height();
        copy.topDown = true;
        from = &copy;
        // The first held pixel belongs to the top-left of dstArea, so the offsets now count from
        // there rather than from the source surface.
        heldDx = -dstArea.left;
        heldDy = -dstArea.top;
    }
    for (const Rect& c : *t.clip) {
        const Rect r = dstArea.Intersect(c);
        if (r.IsEmpty()) continue;
        u8* d = PixelAt(*t.surface, r.left, r.top);
        const u8* s = PixelAt(*from, r.left + heldDx, r.top + heldDy);
        // The steps come from the addresses of two rows and are negative on a surface stored
        // bottom-up.
        const std::ptrdiff_t dStep = PixelAt(*t.surface, r.left, r.top + 1) - d;
        const std::ptrdiff_t sStep = PixelAt(*from, r.left + heldDx, r.top + heldDy + 1) - s;
        // A step equal to this means that nothing lies between one row and the next. A clip 640
        // pixels wide on an 8-bit surface of stride 640 then goes as one move, 64000 bytes for 100
        // rows; bottom-up surfaces, with their negative step, go row by row.
        const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(r.Width()) * conv.DestBytes();
        // Whole rows that follow each other alike on both sides go in one piece.
        if (conv.GetMode() == Converter::Mode::Copy && dStep == sStep && dStep == rowBytes &&
            r.Height() > 1) {
            conv.Run(d, s, r.Width() * r.Height());
            continue;
        }
        for (i32 y = r.top; y < r.bottom; ++y, d += dStep, s += sStep)
            conv.Run(d, s, r.Width());
    }
    // Null when nothing was set aside, which free accepts.
    std::free(held);
    MarkDrawn(t, dstArea);
    return true;
}

// Nearest-pixel stretching of the source block srcArea onto dstArea; negative sizes mirror.
bool Stretch(const Target& t, Rect dst, const Surface& src, Rect srcArea) {
    Converter conv(*t.dc, *t.surface, src);
    if (conv.GetMode() == Converter::Mode::None) return false;
    bool mirrorX = false, mirrorY = false;
    i32 dw = dst.Width(), dh = dst.Height(), sw = srcArea.Width(), sh = srcArea.Height();
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return true;
    // A negative extent runs back from its start pixel: the pixels start, start - 1, ..., start + extent + 1.
    const auto flip = [](i32& start, i32& end, i32& extent, bool& mirror) {
        // Start 10, end 6 and extent -4 become start 7, end 11 and extent 4: the same pixels 10,
        // 9, 8, 7, now in rising order with the mirror noted.
        if (extent >= 0) return;
        const i32 first = end + 1;
        end = start + 1;
        start = first;
        extent = -extent;
        // Toggled rather than set, so that a negative source and a negative destination extent
        // cancel out.
        mirror = !mirror;
    };
    flip(dst.left, dst.right, dw, mirrorX);
    flip(dst.top, dst.bottom, dh, mirrorY);
    flip(srcArea.left, srcArea.right, sw, mirrorX);
    flip(srcArea.top, srcArea.bottom, sh, mirrorY);
    // Samples at the middle of each destination pixel. Two source pixels over four give 0, 0, 1,
    // 1, or 1, 1, 0, 0 when mirrored. As i is below d, the result stays below s; 64 bits keep the
    // product from overflowing.
    const auto sourceOf = [](i32 i, i32 d, i32 s, bool mirror) {
        const i64 k = (2 * static_cast<i64>(i) + 1) * s / (2 * static_cast<i64>(d));
        return static_cast<i32>(mirror ? s - 1 - k : k);
    };
    const Rect bounds = src.Bounds();
    for (const Rect& c : *t.clip) {
        const Rect r = dst.Intersect(c);
        for (i32 y = r.top; y < r.bottom; ++y) {
            const i32 sy = srcArea.top + sourceOf(y - dst.top, dh, sh, mirrorY);
            // Where the source has no row or column, the destination keeps its pixels.
            if (sy < bounds.top || sy >= bounds.bottom) continue;
            const u8* srcRow = src.Row(sy);
            u8* out = PixelAt(*t.surface, r.left, y);
            for (i32 x = r.left; x < r.right; ++x, out += conv.DestBytes()) {
                // Counted from the edge of the whole destination, not of the clip rectangle, so
                // that clipping does not shift which source pixel is chosen.
                const i32 sx = srcArea.left + sourceOf(x - dst.left, dw, sw, mirrorX);
                if (sx < bounds.left || sx >= bounds.right) continue;
                conv.Pixel(out, srcRow + static_cast<std::ptrdiff_t>(sx) * conv.SourceBytes());
            }
        }
    }
    MarkDrawn(t, dst);
    return true;
}

// The pixels of a context as a source, positioned in surface coordinates.
bool SourceOf(DcHandle handle, i32 x, i32 y, Surface*& surface, Point& pos) {
    DcObj* dc = FindDc(handle);
    if (dc == nullptr) return false;
    surface = SurfaceOf(*dc);
    if (surface == nullptr) return false;
    const Point d = ToDevice(*dc, x, y);
    // A memory context's coordinates are already those of its bitmap; for the others the context's
    // place on the surface is added.
    const Point origin = dc->dcKind == DcKind::Memory ? Point{} : dc->origin;
    pos = {d.x + origin.x, d.y + origin.y};
    return true;
}

// A DIB in the caller's memory as a source surface.
bool DibView(DcObj& dc, const BitmapInfo* info, const void* bits, u32 usage, Surface& out) {
    if (info == nullptr || bits == nullptr) return false;
    const BitmapInfoHeader& h = info->bmiHeader;
    // INT32_MIN is refused because its negation, needed for the height below, does not fit in 32
    // bits.
    if ((h.biBitCount != 8 && h.biBitCount != 24) || h.biCompression != BI_RGB || h.biWidth <= 0 ||
        h.biHeight == 0 || h.biHeight == INT32_MIN)
        return false;
    out.width = h.biWidth;
    out.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    out.bpp = h.biBitCount;
    out.stride = static_cast<i32>(DibStride(h.biWidth, h.biBitCount));
    out.topDown = h.biHeight < 0;
    // The surface type holds writable bits, but this view serves as a source and is read from
    // only. It borrows the caller's memory, so it must not outlive the call.
    out.bits = static_cast<u8*>(const_cast<void*>(bits));
    out.systemColours = false;
    if (h.biBitCount == 8) {
        // Zero stands for a full table, and larger counts are cut to the 256 entries that are
        // filled here.
        const u32 n = h.biClrUsed == 0 || h.biClrUsed > 256 ? 256 : h.biClrUsed;
        out.colourCount = static_cast<u16>(n);
        if (usage == DIB_PAL_COLORS) {
            const PaletteObj& pal = SelectedPalette(dc);
            // With DIB_PAL_COLORS the table after the header holds 16-bit palette indexes instead
            // of colours.
            const auto* indexes = reinterpret_cast<const u16*>(info->bmiColors);
            for (u32 i = 0; i < n; ++i)
                out.colours[i] = ToQuad(EffectiveEntry(pal, indexes[i]));
        } else {
            std::memcpy(out.colours, info->bmiColors, n * sizeof(RgbQuad));
        }
    }
    return true;
}

// The top row of a DIB block given its y as the caller counts it: from the bottom for bottom-up DIBs.
i32 DibTop(const Surface& dib, i32 y, i32 height) {
    // In a bottom-up DIB of 100 rows, a block of 20 at y = 10 covers rows 10 to 29 from the
    // bottom, which makes its top row 70.
    return dib.topDown ? y : dib.height - y - height;
}

// The colour-table entry of a DIB_PAL_COLORS result for each pixel value: the palette entry showing it.
void PaletteIndexes(DcObj& dc, const Surface& s, u16* out) {
    PaletteObj& pal = SelectedPalette(dc);
    const u32 n = static_cast<u32>(pal.entries.size());
    if (s.systemColours) {
        // 0xFFFF marks the pixel values that no palette entry has claimed yet.
        for (int i = 0; i < 256; ++i)
            out[i] = 0xFFFF;
        // SystemIndex of each entry, the map brought up to date once.
        const std::vector<u8>& map = SystemMap(pal);
        const u8 first = map.empty() ? 0 : map[0];
        // Runs downwards so that the lowest entry wins: if entries 3 and 9 both map to system
        // index 20, out[20] is first 9 and then 3.
        for (u32 k = n; k-- > 0;)
            out[k < map.size() ? map[k] : first] = static_cast<u16>(k);
        PaletteEntry sys[256];
        ActiveScreen().GetPaletteEntries(0, 256, sys);
        // System colours outside the selected palette get the entry that comes closest.
        for (int i = 0; i < 256; ++i)
            if (out[i] == 0xFFFF)
                out[i] = static_cast<u16>(NearestEntry(pal, sys[i].red, sys[i].green, sys[i].blue));
        return;
    }
    for (int i = 0; i < 256; ++i) {
        const RgbQuad c = i < s.colourCount ? s.colours[i] : RgbQuad{};
        // Entry 0 merely keeps the lookup in range for values past the palette's end; the test
        // below sends those to NearestEntry.
        const u32 k = static_cast<u32>(i) < n ? static_cast<u32>(i) : 0;
        const PaletteEntry e = EffectiveEntry(pal, k);
        // An entry that shows the right colour under the same number keeps that number, even if an
        // earlier one has the colour too.
        out[i] = static_cast<u16>(static_cast<u32>(i) < n && e.red == c.rgbRed && e.green == c.rgbGreen &&
                                          e.blue == c.rgbBlue
                                      ? k
                                      : NearestEntry(pal, c.rgbRed, c.rgbGreen, c.rgbBlue));
    }
}

} // namespace

} // namespace plat::gdi

namespace plat {

using namespace gdi;

bool BitBlt(DcHandle dst, i32 x, i32 y, i32 width, i32 height, DcHandle src, i32 srcX, i32 srcY, u32 rop) {
    if (rop != SRCCOPY) return false;
    Target t;
    Surface* from = nullptr;
    Point pos;
    if (!ResolveColourTarget(dst, t) || !SourceOf(src, srcX, srcY, from, pos)) return false;
    // Comes after the contexts are resolved, so an empty block still fails on a bad context.
    // Negative sizes draw nothing here; mirroring belongs to StretchBlt.
    if (width <= 0 || height <= 0) return true;
    const Point d = ToDevice(*t.dc, x, y);
    return Copy(t, ToSurface(t, {d.x, d.y, d.x + width, d.y + height}), *from, pos);
}

bool StretchBlt(DcHandle dst, i32 x, i32 y, i32 width, i32 height, DcHandle src, i32 srcX, i32 srcY,
                i32 srcWidth, i32 srcHeight, u32 rop) {
    // Equal positive sizes need no sampling, and Copy also copes with a source that overlaps the
    // destination. Equal negative sizes stay here and go through Stretch.
    if (width == srcWidth && height == srcHeight && width > 0 && height > 0)
        return BitBlt(dst, x, y, width, height, src, srcX, srcY, rop);
    if (rop != SRCCOPY) return false;
    Target t;
    Surface* from = nullptr;
    Point pos;
    if (!ResolveColourTarget(dst, t) || !SourceOf(src, srcX, srcY, from, pos)) return false;
    const Point d = ToDevice(*t.dc, x, y);
    return Stretch(t, ToSurface(t, {d.x, d.y, d.x + width, d.y + height}), *from,
                   {pos.x, pos.y, pos.x + srcWidth, pos.y + srcHeight});
}

int StretchDIBits(DcHandle dc, i32 x, i32 y, i32 width, i32 height, i32 srcX, i32 srcY, i32 srcWidth,
                  i32 srcHeight, const void* bits, const BitmapInfo* info, u32 usage, u32 rop) {
    Target t;
    Surface dib;
    if (rop != SRCCOPY || !ResolveColourTarget(dc, t) || !DibView(*t.dc, info, bits, usage, dib)) return 0;
    const Point d = ToDevice(*t.dc, x, y);
    if (srcWidth <= 0 || srcHeight <= 0) return 0; // the source runs forward; the destination may mirror
    // The caller counts srcY in the DIB's own row order, while Copy and Stretch count from the
    // top.
    const i32 top = DibTop(dib, srcY, srcHeight);
    const Rect srcArea{srcX, top, srcX + srcWidth, top + srcHeight};
    const Rect dstArea = ToSurface(t, {d.x, d.y, d.x + width, d.y + height});
    // The source sizes are known to be positive by now, so Copy does not meet a negative width or
    // height.
    const bool ok = width == srcWidth && height == srcHeight
                        ? Copy(t, dstArea, dib, {srcArea.left, srcArea.top})
                        : Stretch(t, dstArea, dib, srcArea);
    return ok ? srcHeight : 0;
}

int SetDIBitsToDevice(DcHandle dc, i32 x, i32 y, u32 width, u32 height, i32 srcX, i32 srcY, u32 startScan,
                      u32 lines, const void* bits, const BitmapInfo* info, u32 usage) {
    Target t;
    Surface dib;
    if (!ResolveColourTarget(dc, t) || !DibView(*t.dc, info, bits, usage, dib)) return 0;
    // Bands of rows are not supported: the bits hold the whole picture.
    if (startScan != 0 || lines < static_cast<u32>(dib.height) || width > 32767 || height > 32767) return 0;
    // Both are at most 32767 at this point, so the casts keep their values.
    const i32 w = static_cast<i32>(width), h = static_cast<i32>(height);
    const Point d = ToDevice(*t.dc, x, y);
    if (!Copy(t, ToSurface(t, {d.x, d.y, d.x + w, d.y + h}), dib, {srcX, DibTop(dib, srcY, h)})) return 0;
    return h;
}

// Draws an 8-bit DIB except where its pixels equal the key. Other surface pixels in the area,
// under the key or beside the picture, also pass through the back table, as though they had been
// read into the DIB and drawn again. srcY goes to dib.Row without DibTop, so it counts from the
// top whichever way the rows are stored.
bool KeyedDIBitsToDevice(DcHandle dc, i32 x, i32 y, i32 width, i32 height, i32 srcX, i32 srcY,
                         const void* bits, const BitmapInfo* info, u8 key) {
    Target t;
    Surface dib;
    if (!ResolveColourTarget(dc, t) || t.surface->bpp != 8 ||
        !DibView(*t.dc, info, bits, DIB_RGB_COLORS, dib) || dib.bpp != 8 || dib.bits == t.surface->bits)
        return false;
    if (width <= 0 || height <= 0) return true;
    Converter conv(*t.dc, *t.surface, dib);
    if (conv.GetMode() == Converter::Mode::None) return false;
    // What each value of the DIB becomes on the surface, and what a surface pixel becomes when it is read
    // back into the DIB and drawn again.
    u8 draw[256], back[256];
    // Starts as the list 0 to 255 and is converted in place, which leaves the surface value for
    // each DIB value.
    for (int i = 0; i < 256; ++i)
        draw[i] = static_cast<u8>(i);
    conv.Run(draw, draw, 256);
    u16 read[256];
    PaletteIndexes(*t.dc, *t.surface, read);
    bool plain = conv.GetMode() == Converter::Mode::Copy;
    for (int i = 0; i < 256; ++i) {
        // If surface value 20 reads back as 3, and 3 is drawn as 21, then back[20] is 21 and an
        // uncovered pixel changes from 20 to 21.
        back[i] = draw[static_cast<u8>(read[i])];
        // Plain requires both tables to leave values alone; uncovered pixels then need no visit at
        // all.
        plain = plain && back[i] == i;
    }
    const auto keep = [&](u8* out, i32 n) {
        if (plain) return;
        for (i32 i = 0; i < n; ++i)
            out[i] = back[out[i]];
    };
    const Point d = ToDevice(*t.dc, x, y);
    const Rect area = ToSurface(t, {d.x, d.y, d.x + width, d.y + height});
    // The distance from one row to the next one down the picture, negative for bottom-up storage.
    const auto step = [](const Surface& s) {
        return s.topDown ? static_cast<std::ptrdiff_t>(s.stride) : -static_cast<std::ptrdiff_t>(s.stride);
    };
    for (const Rect& c : *t.clip) {
        const Rect r = area.Intersect(c);
        if (r.IsEmpty()) continue;
        // The columns and rows of the picture that the rectangle meets; the rest of it only keeps its pixels.
        const i64 sx = i64{srcX} + (r.left - area.left), sy = i64{srcY} + (r.top - area.top);
        const auto within = [](i64 v, i32 limit) { return static_cast<i32>(std::clamp<i64>(v, 0, limit)); };
        // A picture 5 wide, drawn with srcX = -2 into 10 columns, gives before = 2 and inside = 5,
        // leaving 3 columns after it.
        const i32 before = within(-sx, r.Width());
        const i32 inside = std::max(within(dib.width - sx, r.Width()) - before, 0);
        const i32 first = within(-sy, r.Height());
        // With no column inside, last equals first, so no row counts as meeting the picture and no
        // DIB address is formed.
        const i32 last = inside > 0 ? std::max(within(dib.height - sy, r.Height()), first) : first;
        if (plain) {
            if (last > first)
                CopyKeyedRows(PixelAt(*t.surface, r.left + before, r.top + first), step(*t.surface),
                              dib.Row(static_cast<i32>(sy + first)) + (sx + before), step(dib),
                              static_cast<u32>(inside), static_cast<u32>(last - first), key);
            continue;
        }
        for (i32 i = 0; i < r.Height(); ++i) {
            u8* out = PixelAt(*t.surface, r.left, r.top + i);
            if (i < first || i >= last) {
                keep(out, r.Width());
                continue;
            }
            // The columns before, inside and after do not overlap. That matters because passing a
            // pixel through back twice could change it again.
            keep(out, before);
            keep(out + before + inside, r.Width() - before - inside);
            u8* o = out + before;
            const u8* in = dib.Row(static_cast<i32>(sy + i)) + (sx + before);
            for (i32 k = 0; k < inside; ++k)
                o[k] = in[k] != key ? draw[in[k]] : back[o[k]];
        }
    }
    MarkDrawn(t, area);
    return true;
}

int GetDIBits(DcHandle dc, BitmapHandle bitmap, u32 startScan, u32 lines, void* bits, BitmapInfo* info,
              u32 usage) {
    DcObj* d = FindDc(dc);
    BitmapObj* bm = FindBitmap(Raw(bitmap));
    if (d == nullptr || bm == nullptr || info == nullptr) return 0;
    const Surface& s = bm->surface;
    BitmapInfoHeader& h = info->bmiHeader;
    // A bit count of zero asks for the bitmap's description: the header is filled, and neither
    // colours nor pixels are written.
    if (h.biBitCount == 0) {
        h.biSize = 40;
        h.biWidth = s.width;
        h.biHeight = s.height;
        h.biPlanes = 1;
        h.biBitCount = s.bpp;
        h.biCompression = BI_RGB;
        h.biSizeImage = DibStride(s.width, s.bpp) * static_cast<u32>(s.height);
        return s.height;
    }
    if ((h.biBitCount != 8 && h.biBitCount != 24) || (s.bpp != 8 && s.bpp != 24)) return 0;
    if (h.biBitCount == 8 && s.bpp != 8) return 0;
    // The colour table is written even when bits is null, so a caller can fetch it together with
    // the size.
    if (h.biBitCount == 8) {
        if (usage == DIB_PAL_COLORS) {
            PaletteIndexes(*d, s, reinterpret_cast<u16*>(info->bmiColors));
        } else {
            // Writes 256 entries whatever the surface's own count, so the caller's structure needs
            // room for that many.
            for (int i = 0; i < 256; ++i)
                info->bmiColors[i] = s.systemColours     ? SystemColour(static_cast<u8>(i))
                                     : i < s.colourCount ? s.colours[i]
                                                         : RgbQuad{};
        }
    }
    if (h.biWidth == 0) h.biWidth = s.width;
    if (bits == nullptr) {
        h.biSizeImage = DibStride(h.biWidth, h.biBitCount) * static_cast<u32>(s.height);
        return s.height;
    }
    // Rows are converted whole, so a DIB of another width is refused rather than cut or padded.
    if (h.biWidth != s.width || h.biCompression != BI_RGB) return 0;
    // Rows are numbered as the DIB stores them: from the bottom unless the height is negative.
    const bool topDown = h.biHeight < 0;
    // Also keeps the unsigned subtraction in the next step from wrapping round.
    if (startScan >= static_cast<u32>(s.height)) return 0;
    // For a bitmap of 100 rows, a start of 90 with 20 lines gives 10.
    const u32 n = std::min<u32>(lines, static_cast<u32>(s.height) - startScan);
    const u32 stride = DibStride(s.width, h.biBitCount);
    // Describes the caller's buffer to the converter. It carries the bitmap's own colours, so
    // 8-bit values can pass through unchanged.
    Surface out;
    out.width = s.width;
    out.height = static_cast<i32>(n);
    out.bpp = h.biBitCount;
    out.stride = static_cast<i32>(stride);
    out.topDown = topDown;
    out.bits = static_cast<u8*>(bits);
    out.systemColours = s.systemColours;
    out.colourCount = s.colourCount;
    std::memcpy(out.colours, s.colours, sizeof out.colours);
    Converter conv(*d, out, s);
    for (u32 i = 0; i < n; ++i) {
        const i32 row = static_cast<i32>(startScan + i); // in the DIB's numbering
        // For a bottom-up DIB of a 100-row bitmap, stored row 0 is picture row 99.
        const i32 picture = topDown ? row : s.height - 1 - row;
        // The first row asked for goes to the start of the buffer, whatever startScan is.
        u8* target = static_cast<u8*>(bits) + static_cast<std::size_t>(i) * stride;
        conv.Run(target, s.Row(picture), s.width);
    }
    return static_cast<int>(n);
}

bool ScrollDC(DcHandle dc, i32 dx, i32 dy, const Rect* scroll, const Rect* clip, RegionHandle update,
              Rect* updateRect) {
    Target t;
    if (!ResolveColourTarget(dc, t)) return false;
    DcObj& d = *t.dc;
    const auto toSurface = [&](const Rect* logical) {
        // A missing rectangle means the whole surface; the clip regions below cut it down.
        if (logical == nullptr) return t.surface->Bounds();
        const Point a = ToDevice(d, logical->left, logical->top);
        return ToSurface(t, {a.x, a.y, a.x + logical->Width(), a.y + logical->Height()});
    };
    Region allowed;
    for (const Rect& c : *t.clip)
        allowed.Add(c);
    const Rect clipArea = toSurface(clip);
    // The pixels that may serve as a source: inside both rectangles and visible. Anything hidden
    // holds no picture of this context to move.
    Region moved(toSurface(scroll).Intersect(clipArea));
    moved.Intersect(allowed);
    // The same pixels at their new place, cut again because the shift can carry them out of the
    // clip.
    Region covered = moved;
    covered.Offset(dx, dy);
    covered.Intersect(clipArea);
    covered.Intersect(allowed);
    // The pixels that arrive, read before any is written.
    const Rect box = covered.Bounds();
    if (!box.IsEmpty()) {
        Target within = t;
        // within.clip points at these rectangles, so covered must stay unchanged until Copy has
        // returned.
        const std::vector<Rect>& rects = covered.Rects();
        within.clip = &rects;
        within.clipBounds = box;
        // The box may take in more than covered does, but the replaced clip limits the writing to
        // covered. Copy sets the block aside first when the old and new places overlap.
        if (!Copy(within, box, *t.surface, {box.left - dx, box.top - dy})) return false;
    }
    // What still has to be redrawn: the scrolled area less what has just arrived. Scrolling rows 0
    // to 49 up by 10 fills rows 0 to 39 and leaves 40 to 49.
    Region uncovered(toSurface(scroll).Intersect(clipArea));
    uncovered.Intersect(allowed);
    uncovered.Subtract(covered);
    // Taken off so that the region is in the context's device coordinates, not those of the
    // surface.
    uncovered.Offset(-t.origin.x, -t.origin.y);
    if (update != kNoRegion) {
        auto* r = static_cast<RegionObj*>(FindObject(Raw(update), Kind::Region));
        if (r == nullptr) return false;
        r->region = std::move(uncovered);
        // Read from the region object, because uncovered has been moved from. Adding the window
        // origin turns device coordinates into logical ones.
        if (updateRect) *updateRect = r->region.Bounds().Offset(d.windowOrg.x, d.windowOrg.y);
        return true;
    }
    if (updateRect) *updateRect = uncovered.Bounds().Offset(d.windowOrg.x, d.windowOrg.y);
    return true;
}

} // namespace plat
