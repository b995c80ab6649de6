/*
 * Keeps an area as disjoint rectangles by cutting: Add stores just the parts of a rectangle not
 * yet covered, and Subtract splits what a hole touches, both through AppendDifference. AreaOf
 * depends on this, since it simply sums the rectangles and would count an overlap twice.
 */
#include "platform/window/region.h"

namespace plat {

namespace {

// Appends what is left of r once hole is cut out of it: up to four pieces.
void AppendDifference(const Rect& r, const Rect& hole, std::vector<Rect>& out) {
    // Cutting (3, 3, 6, 6) out of (0, 0, 10, 10) gives the full-width bands (0, 0, 10, 3) and (0,
    // 6, 10, 10), then the sides (0, 3, 3, 6) and (6, 3, 10, 6): 30 + 40 + 9 + 12 = 91, the 100
    // less the hole's 9.
    const Rect common = r.Intersect(hole);
    if (common.IsEmpty()) {
        out.push_back(r);
        return;
    }
    if (r.top < common.top) out.push_back({r.left, r.top, r.right, common.top});
    if (common.bottom < r.bottom) out.push_back({r.left, common.bottom, r.right, r.bottom});
    if (r.left < common.left) out.push_back({r.left, common.top, common.left, common.bottom});
    if (common.right < r.right) out.push_back({common.right, common.top, r.right, common.bottom});
}

i64 AreaOf(const std::vector<Rect>& rects) {
    i64 area = 0;
    for (const Rect& r : rects)
        area += static_cast<i64>(r.Width()) * r.Height();
    return area;
}

} // namespace

Rect Region::Bounds() const {
    Rect b;
    for (const Rect& r : m_rects)
        b = b.Union(r);
    return b;
}

bool Region::Contains(Point p) const {
    for (const Rect& r : m_rects)
        if (r.Contains(p)) return true;
    return false;
}

bool Region::Intersects(const Rect& x) const {
    for (const Rect& r : m_rects)
        if (r.Intersects(x)) return true;
    return false;
}

void Region::Add(const Rect& r) {
    if (r.IsEmpty()) return;
    std::vector<Rect> pieces{r};
    std::vector<Rect> next;
    for (const Rect& have : m_rects) {
        // Adding (5, 5, 15, 15) to (0, 0, 10, 10) appends (5, 10, 15, 15) and (10, 5, 15, 10), but
        // not the shared corner.
        if (!have.Intersects(r)) continue;
        next.clear();
        for (const Rect& p : pieces)
            AppendDifference(p, have, next);
        pieces.swap(next);
        if (pieces.empty()) return;
    }
    m_rects.insert(m_rects.end(), pieces.begin(), pieces.end());
    if (m_rects.size() > kMaxRects) {
        // From here on the region may cover area that was never added. Subtract and Intersect do
        // not apply this limit.
        const Rect b = Bounds();
        m_rects.assign(1, b);
    }
}

void Region::Add(const Region& r) {
    for (const Rect& x : r.m_rects)
        Add(x);
}

void Region::Subtract(const Rect& hole) {
    if (hole.IsEmpty() || m_rects.empty()) return;
    std::vector<Rect> out;
    out.reserve(m_rects.size() + 4);
    for (const Rect& r : m_rects)
        AppendDifference(r, hole, out);
    m_rects.swap(out);
}

void Region::Subtract(const Region& r) {
    for (const Rect& x : r.m_rects)
        Subtract(x);
}

void Region::Intersect(const Rect& clip) {
    std::size_t n = 0;
    for (const Rect& r : m_rects) {
        const Rect c = r.Intersect(clip);
        // Compacts in place: n never passes the rectangle being read, so nothing unread is
        // overwritten.
        if (!c.IsEmpty()) m_rects[n++] = c;
    }
    m_rects.resize(n);
}

void Region::Intersect(const Region& other) {
    std::vector<Rect> out;
    for (const Rect& a : m_rects)
        for (const Rect& b : other.m_rects) {
            // Both lists are free of overlap, so the pieces from different pairs are too and can
            // be appended unchecked.
            const Rect c = a.Intersect(b);
            if (!c.IsEmpty()) out.push_back(c);
        }
    m_rects.swap(out);
}

void Region::Offset(i32 dx, i32 dy) {
    for (Rect& r : m_rects)
        r = r.Offset(dx, dy);
}

bool Region::operator==(const Region& o) const {
    Region a = *this;
    a.Subtract(o);
    if (!a.IsEmpty()) return false;
    Region b = o;
    b.Subtract(*this);
    return b.IsEmpty() && AreaOf(m_rects) == AreaOf(o.m_rects);
}

} // namespace plat
