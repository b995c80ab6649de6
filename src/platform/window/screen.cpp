/*
 * Holds the display as palette indexes and turns them into colours only when pixels are converted
 * for presentation. The drawing methods clip to the screen, write indexes and widen a single dirty
 * rectangle, which the presenting side takes away. m_argb mirrors m_palette and must change
 * together with it, since ConvertToArgb reads only the mirror.
 */
#include "platform/window/screen.h"

#include <algorithm>

namespace plat {

const PaletteEntry Screen::kStaticColours[kStaticCount] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

namespace {

u32 Argb(const PaletteEntry& e) {
    return 0xFF000000u | (static_cast<u32>(e.red) << 16) | (static_cast<u32>(e.green) << 8) | e.blue;
}

} // namespace

Screen::Screen(int width, int height)
    : m_width(std::max(1, width)), m_height(std::max(1, height)),
      m_pixels(static_cast<std::size_t>(m_width) * m_height, 0) {
    for (int i = 0; i < 10; ++i)
        m_palette[i] = kStaticColours[i];
    for (int i = 0; i < 10; ++i)
        m_palette[246 + i] = kStaticColours[10 + i];
    // Covers entries 10 to 245 as well; they hold zero components until set, which Argb turns into
    // opaque black.
    for (int i = 0; i < 256; ++i)
        m_argb[i] = Argb(m_palette[i]);
    m_dirty = Bounds();
}

int Screen::SetPaletteEntries(int first, int count, const PaletteEntry* entries) {
    if (first < 0 || first > 255 || count <= 0 || entries == nullptr) return 0;
    // Starting at 250 with 10 entries, only 256 - 250 = 6 are taken.
    const int n = std::min(count, 256 - first);
    for (int i = 0; i < n; ++i) {
        m_palette[first + i] = entries[i];
        m_argb[first + i] = Argb(entries[i]);
    }
    // Pixels store indexes, so a changed entry can alter the look of pixels anywhere on the
    // screen.
    MarkAllDirty();
    return n;
}

int Screen::GetPaletteEntries(int first, int count, PaletteEntry* out) const {
    if (first < 0 || first > 255 || count <= 0 || out == nullptr) return 0;
    const int n = std::min(count, 256 - first);
    std::copy(m_palette + first, m_palette + first + n, out);
    return n;
}

u8 Screen::NearestIndex(u8 red, u8 green, u8 blue) const {
    int best = 0;
    // A negative value means no candidate yet. The largest possible distance, 3 * 255 * 255 =
    // 195075, fits a long.
    long bestDistance = -1;
    for (int i = 0; i < 256; ++i) {
        const long dr = m_palette[i].red - red;
        const long dg = m_palette[i].green - green;
        const long db = m_palette[i].blue - blue;
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
            if (d == 0) break;
        }
    }
    return static_cast<u8>(best);
}

void Screen::Fill(const Rect& r, u8 index) {
    const Rect c = r.Intersect(Bounds());
    if (c.IsEmpty()) return;
    for (int y = c.top; y < c.bottom; ++y)
        std::fill(Row(y) + c.left, Row(y) + c.right, index);
    MarkDirty(c);
}

void Screen::CopyArea(const Region& dest, int dx, int dy) {
    Region d = dest;
    d.Intersect(Bounds());
    // With dx = 10 on a screen 640 wide, dest columns 0 to 9 would read from columns -10 to -1, so
    // the copy starts at column 10.
    Region src = d;
    src.Offset(-dx, -dy);
    src.Intersect(Bounds());
    src.Offset(dx, dy);
    d.Intersect(src); // only what has a source on the screen
    if (d.IsEmpty()) return;
    const Rect from = d.Bounds().Offset(-dx, -dy);
    // A separate buffer is needed because source and destination may overlap. It spans the bounds
    // of all source pieces, so its rows are from.Width() apart.
    std::vector<u8> copy(static_cast<std::size_t>(from.Width()) * from.Height());
    for (int y = from.top; y < from.bottom; ++y)
        std::copy(Row(y) + from.left, Row(y) + from.right,
                  copy.data() + static_cast<std::size_t>(y - from.top) * from.Width());
    for (const Rect& r : d.Rects()) {
        for (int y = r.top; y < r.bottom; ++y) {
            const u8* s = copy.data() + static_cast<std::size_t>(y - dy - from.top) * from.Width() +
                          (r.left - dx - from.left);
            std::copy(s, s + r.Width(), Row(y) + r.left);
        }
        MarkDirty(r);
    }
}

void Screen::Fill(const Region& area, u8 index) {
    for (const Rect& r : area.Rects())
        Fill(r, index);
}

void Screen::ConvertToArgb(const Rect& area, u32* out, int outStride,
                           const std::vector<Rect>& inverted) const {
    const Rect c = area.Intersect(Bounds());
    if (c.IsEmpty() || out == nullptr) return;
    // Where area begins left of or above the screen, the output is shifted in: an area.left of -5
    // leaves the first 5 columns at out untouched.
    const int dx = c.left - area.left;
    const int dy = c.top - area.top;
    for (int y = c.top; y < c.bottom; ++y) {
        const u8* src = Row(y) + c.left;
        u32* dst = out + static_cast<std::ptrdiff_t>(y - c.top + dy) * outStride + dx;
        const int n = c.Width();
        for (int x = 0; x < n; ++x)
            dst[x] = m_argb[src[x]];
    }
    for (const Rect& inv : inverted) {
        const Rect ic = inv.Intersect(c);
        for (int y = ic.top; y < ic.bottom; ++y) {
            const u8* src = Row(y);
            // Shifted back by area.left so that dst can be indexed by screen column. Colours come
            // from the surface, not from out, so overlapping rectangles do not cancel each other.
            u32* dst = out + static_cast<std::ptrdiff_t>(y - area.top) * outStride - area.left;
            for (int x = ic.left; x < ic.right; ++x)
                dst[x] = m_argb[src[x] ^ 0xFF];
        }
    }
}

} // namespace plat
