#pragma once

#include "platform/window/region.h"
#include "platform/window/types.h"

#include <vector>

// The emulated display: one surface of 8-bit palette indexes (default 640 x 480) and the system palette of
// 256 entries, whose entries 0-9 and 246-255 hold the 20 static colours of a 256-colour display.
//
// Drawing hook for the drawing library: every window draws straight into this surface, clipped to its
// visible region, as on a display without a compositor. GetDrawTarget (window_manager.h) gives a window's
// origin on the screen and its visible region; BeginPaint narrows the region to the area being painted and
// hands the target to the device-context hook installed with SetPaintHooks. After drawing, call MarkDirty
// with the changed screen rectangle so that the next presentation shows it. Palette changes go through
// SetPaletteEntries, which marks the whole screen for presentation.
namespace plat {

struct PaletteEntry {
    u8 red = 0;
    u8 green = 0;
    u8 blue = 0;
    u8 flags = 0;
    bool operator==(const PaletteEntry&) const = default;
};

class Screen {
public:
    static constexpr int kStaticCount = 20;
    // The static colours in the order they sit in the palette (0-9, then 246-255).
    static const PaletteEntry kStaticColours[kStaticCount];

    Screen(int width, int height);
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Stride() const { return m_width; }
    Rect Bounds() const { return {0, 0, m_width, m_height}; }
    u8* Pixels() { return m_pixels.data(); }
    const u8* Pixels() const { return m_pixels.data(); }
    u8* Row(int y) { return m_pixels.data() + static_cast<std::size_t>(y) * m_width; }
    const u8* Row(int y) const { return m_pixels.data() + static_cast<std::size_t>(y) * m_width; }
    u8 PixelAt(int x, int y) const { return Row(y)[x]; }

    const PaletteEntry& Entry(int index) const { return m_palette[index & 255]; }
    // Copies count entries from first on, clipped to the palette; answers the number copied.
    int SetPaletteEntries(int first, int count, const PaletteEntry* entries);
    int GetPaletteEntries(int first, int count, PaletteEntry* out) const;
    // The nearest palette entry to a colour (first of equals).
    u8 NearestIndex(u8 red, u8 green, u8 blue) const;
    // The colour of an index as 0xAARRGGBB, alpha opaque.
    u32 ArgbOf(int index) const { return m_argb[index & 255]; }

    // Copies the pixels that lie dx, dy away from the part of dest that lies on the screen into dest, as if
    // all were read before any is written.
    void CopyArea(const Region& dest, int dx, int dy);

    // Fills the part of area that lies on the screen.
    void Fill(const Region& area, u8 index);
    void Fill(const Rect& r, u8 index);

    // Presentation bookkeeping: what changed since the last presentation.
    void MarkDirty(const Rect& r) { m_dirty = m_dirty.Union(r.Intersect(Bounds())); }
    void MarkAllDirty() { m_dirty = Bounds(); }
    Rect TakeDirty() {
        const Rect d = m_dirty;
        m_dirty = {};
        return d;
    }
    bool IsDirty() const { return !m_dirty.IsEmpty(); }

    // Converts area (clipped to the screen) to 0xAARRGGBB pixels at out, whose rows are outStride pixels
    // apart; out points at the pixel for (area.left, area.top). Pixels inside inverted show the inverse
    // colour (index XOR 0xFF), which is how the caret appears.
    void ConvertToArgb(const Rect& area, u32* out, int outStride, const std::vector<Rect>& inverted) const;

private:
    int m_width;
    int m_height;
    std::vector<u8> m_pixels;
    PaletteEntry m_palette[256];
    u32 m_argb[256];
    Rect m_dirty;
};

} // namespace plat
