#pragma once

#include "platform/window/types.h"

#include <vector>

namespace plat {

// An area of the plane kept as a list of rectangles that never overlap. Update regions and visible regions of
// windows are regions; the drawing library clips to the rectangles of a visible region.
class Region {
public:
    Region() = default;
    explicit Region(const Rect& r) { Add(r); }

    bool IsEmpty() const { return m_rects.empty(); }
    const std::vector<Rect>& Rects() const { return m_rects; }
    Rect Bounds() const;
    bool Contains(Point p) const;
    bool Intersects(const Rect& r) const;

    void Clear() { m_rects.clear(); }
    void Add(const Rect& r);
    void Add(const Region& r);
    void Subtract(const Rect& r);
    void Subtract(const Region& r);
    void Intersect(const Rect& r);
    void Intersect(const Region& r);
    void Offset(i32 dx, i32 dy);

    bool operator==(const Region& o) const; // the same area, whatever the split into rectangles

private:
    // A region this fragmented is replaced by its bounds: repainting a little more is harmless.
    static constexpr std::size_t kMaxRects = 512;
    std::vector<Rect> m_rects;
};

} // namespace plat
