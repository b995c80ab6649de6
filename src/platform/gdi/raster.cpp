#include "platform/gdi/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

// Fills, lines, rectangles, ellipses and polygons.
namespace plat::gdi {

namespace {

// The binary raster operations: code - 1 is the truth table over (pen, destination) bit pairs.
inline u32 Combine(int rop2, u32 pen, u32 dst) {
    const u32 t = static_cast<u32>(rop2 - 1);
    u32 r = 0;
    if (t & 8) r |= pen & dst;
    if (t & 4) r |= pen & ~dst;
    if (t & 2) r |= ~pen & dst;
    if (t & 1) r |= ~pen & ~dst;
    return r;
}

inline u32 InkAt(const Paint& p, i32 x, i32 y) {
    if (!p.pattern) return p.ink;
    const u8 row = p.bits[static_cast<u32>(y - p.patternOrigin.y) & 7];
    return p.patternInk[(row >> (7 - (static_cast<u32>(x - p.patternOrigin.x) & 7))) & 1];
}

void WriteRun(const Target& t, i32 y, i32 x0, i32 x1, const Paint& p) {
    if (x1 <= x0) return;
    const Surface& s = *t.surface;
    u8* row = s.Row(y);
    if (s.bpp == 8) {
        u8* d = row + x0;
        const i32 n = x1 - x0;
        if (!p.pattern && p.rop2 == R2_COPYPEN) {
            std::memset(d, static_cast<int>(p.ink & 0xFF), static_cast<std::size_t>(n));
            return;
        }
        for (i32 i = 0; i < n; ++i)
            d[i] = static_cast<u8>(Combine(p.rop2, InkAt(p, x0 + i, y), d[i]));
        return;
    }
    u8* d = row + static_cast<std::ptrdiff_t>(x0) * 3;
    for (i32 x = x0; x < x1; ++x, d += 3) {
        const u32 v = InkAt(p, x, y);
        u32 out = v;
        if (p.rop2 != R2_COPYPEN) out = Combine(p.rop2, v, (u32{d[2]} << 16) | (u32{d[1]} << 8) | d[0]);
        d[0] = static_cast<u8>(out);
        d[1] = static_cast<u8>(out >> 8);
        d[2] = static_cast<u8>(out >> 16);
    }
}

// A line's pen: its paint, the paint of the gaps of a styled line (none when transparent) and the width.
struct LinePen {
    Paint paint;
    Paint gap;
    int style = PS_SOLID;
    int width = 1;
};

bool PenOf(const Target& t, LinePen& out) {
    DcObj& dc = *t.dc;
    const auto* pen = static_cast<const PenObj*>(FindObject(dc.pen, Kind::Pen));
    if (pen == nullptr || pen->style == PS_NULL) return false;
    out.paint = SolidPaint(t, pen->colour, dc.rop2);
    out.width = pen->width;
    out.style = pen->width > 1 ? PS_SOLID : pen->style;
    out.gap.none = dc.bkMode != OPAQUE;
    if (!out.gap.none) out.gap = SolidPaint(t, dc.back, dc.rop2);
    return true;
}

// Whether step i of a styled line is drawn: dashes of 18 on and 6 off, dots of 3 and 3.
bool StyleOn(int style, u32 i) {
    if (style == PS_DASH) return i % 24 < 18;
    if (style == PS_DOT) return i % 6 < 3;
    return true;
}

// Per-row extents of a convex shape, in surface coordinates.
class RowSpans {
public:
    // The rows from top to bottom that lie within the clip: only those can be drawn.
    RowSpans(i64 top, i64 bottom, const Rect& clip)
        : m_top(static_cast<i32>(std::max<i64>(top, clip.top))),
          m_rows(static_cast<std::size_t>(std::max<i64>(0, std::min<i64>(bottom, clip.bottom) - m_top))) {}
    i32 Top() const { return m_top; }
    i32 Bottom() const { return m_top + static_cast<i32>(m_rows.size()); }
    void Add(i32 y, double x0, double x1) {
        if (y < m_top || y >= m_top + static_cast<i32>(m_rows.size()) || x1 < x0) return;
        Span& s = m_rows[static_cast<std::size_t>(y - m_top)];
        s.x0 = std::min(s.x0, x0);
        s.x1 = std::max(s.x1, x1);
    }
    void Fill(const Target& t, const Paint& p) const {
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            const Span& s = m_rows[i];
            if (s.x1 <= s.x0) continue;
            // Pixels whose centres lie inside.
            const i32 a = static_cast<i32>(std::ceil(s.x0 - 0.5));
            const i32 b = static_cast<i32>(std::ceil(s.x1 - 0.5));
            FillSpan(t, m_top + static_cast<i32>(i), a, b, p);
        }
    }

private:
    struct Span {
        double x0 = 1e300;
        double x1 = -1e300;
    };
    i32 m_top;
    std::vector<Span> m_rows;
};

// Adds a disc of the given radius around a pixel centre.
void AddDisc(RowSpans& rows, double cx, double cy, double radius) {
    const i32 y0 = static_cast<i32>(std::max<double>(std::floor(cy - radius), rows.Top()));
    const i32 y1 = static_cast<i32>(std::min<double>(std::ceil(cy + radius), rows.Bottom()));
    for (i32 y = y0; y <= y1; ++y) {
        const double dy = y + 0.5 - cy;
        const double h = radius * radius - dy * dy;
        if (h <= 0) continue; // a row that only touches the edge stays out, as the straight edges do

        const double w = std::sqrt(h);
        rows.Add(y, cx - w, cx + w);
    }
}

// Adds a convex polygon (pixel-centre coordinates).
void AddConvex(RowSpans& rows, const double* xs, const double* ys, int n) {
    for (int i = 0; i < n; ++i) {
        const double xa = xs[i], ya = ys[i];
        const double xb = xs[(i + 1) % n], yb = ys[(i + 1) % n];
        if (ya == yb) continue;
        const double lo = std::min(ya, yb), hi = std::min<double>(std::max(ya, yb), rows.Bottom());
        for (i32 y = static_cast<i32>(std::max<double>(std::ceil(lo - 0.5), rows.Top())); y + 0.5 < hi; ++y) {
            const double yc = y + 0.5;
            if (yc < lo) continue;
            const double x = xa + (yc - ya) * (xb - xa) / (yb - ya);
            rows.Add(y, x, x);
        }
    }
}

// A line wider than one pixel: round-ended, centred on the pixel centres of its two points.
void WideLine(const Target& t, i64 x0, i64 y0, i64 x1, i64 y1, const LinePen& pen) {
    const double r = pen.width / 2.0;
    const double ax = x0 + 0.5, ay = y0 + 0.5, bx = x1 + 0.5, by = y1 + 0.5;
    RowSpans rows(std::min(y0, y1) - pen.width, std::max(y0, y1) + pen.width + 1, t.clipBounds);
    AddDisc(rows, ax, ay, r);
    AddDisc(rows, bx, by, r);
    const double len = std::hypot(bx - ax, by - ay);
    if (len > 0) {
        const double nx = -(by - ay) / len * r, ny = (bx - ax) / len * r;
        const double xs[4] = {ax + nx, bx + nx, bx - nx, ax - nx};
        const double ys[4] = {ay + ny, by + ny, by - ny, ay - ny};
        // Row extents need the edge crossings and the corners.
        AddConvex(rows, xs, ys, 4);
    }
    rows.Fill(t, pen.paint);
}

i64 FloorDiv(i64 a, i64 b) {
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

// A one-pixel line in surface coordinates, its end point left out. Only the steps whose major coordinate
// lies within the clip are taken, the minor one worked out for the first of them.
void ThinLine(const Target& t, i64 x0, i64 y0, i64 x1, i64 y1, const LinePen& pen) {
    const i64 dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const i64 sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    const i64 steps = std::max(dx, dy);
    if (steps == 0) return;
    const bool alongX = dx > dy;
    const i64 err0 = (alongX ? dx : -dy) / 2;
    // The steps at which the major coordinate is within the clip.
    const i64 from = alongX ? x0 : y0, sign = alongX ? sx : sy;
    const i64 low = alongX ? t.clipBounds.left : t.clipBounds.top;
    const i64 high = alongX ? t.clipBounds.right : t.clipBounds.bottom;
    const i64 first = std::max<i64>(0, sign > 0 ? low - from : from - high + 1);
    const i64 end = std::min<i64>(steps, sign > 0 ? high - from : from - low + 1);
    if (first >= end) return;
    // The error stays in [0, dx) along x and in (-dy, 0] along y, which gives the minor steps taken.
    i64 x = 0, y = 0, err = 0;
    if (alongX) {
        const i64 v = err0 - first * dy;
        const i64 minor = -FloorDiv(v, dx);
        err = v + minor * dx;
        x = x0 + sx * first;
        y = y0 + sy * minor;
    } else {
        const i64 v = err0 + first * dx;
        const i64 minor = -FloorDiv(-v, dy); // the least with v - minor * dy <= 0
        err = v - minor * dy;
        x = x0 + sx * minor;
        y = y0 + sy * first;
    }
    for (i64 i = first; i < end; ++i) {
        const i32 px = static_cast<i32>(x), py = static_cast<i32>(y);
        if (StyleOn(pen.style, static_cast<u32>(i)))
            Plot(t, px, py, pen.paint);
        else if (!pen.gap.none)
            Plot(t, px, py, pen.gap);
        const i64 e = err;
        if (e > -dx) {
            err -= dy;
            x += sx;
        }
        if (e < dy) {
            err += dx;
            y += sy;
        }
    }
}

// Draws from a to b (device coordinates) with the context's pen.
void DrawLine(const Target& t, Point a, Point b) {
    LinePen pen;
    if (!PenOf(t, pen)) return;
    const i64 ax = i64{a.x} + t.origin.x, ay = i64{a.y} + t.origin.y;
    const i64 bx = i64{b.x} + t.origin.x, by = i64{b.y} + t.origin.y;
    if (pen.width > 1)
        WideLine(t, ax, ay, bx, by, pen);
    else
        ThinLine(t, ax, ay, bx, by, pen);
    const i64 w = pen.width;
    const Rect& c = t.clipBounds;
    auto within = [](i64 v, i32 lo, i32 hi) { return static_cast<i32>(std::clamp<i64>(v, lo, hi)); };
    MarkDrawn(t,
              {within(std::min(ax, bx) - w, c.left, c.right), within(std::min(ay, by) - w, c.top, c.bottom),
               within(std::max(ax, bx) + w + 1, c.left, c.right),
               within(std::max(ay, by) + w + 1, c.top, c.bottom)});
}

// The target of a shape and its box in device coordinates, corners put in order.
bool ShapeBox(DcHandle dc, i32 left, i32 top, i32 right, i32 bottom, Target& t, Point& a, Point& b) {
    if (!ResolveColourTarget(dc, t)) return false;
    a = ToDevice(*t.dc, std::min(left, right), std::min(top, bottom));
    b = ToDevice(*t.dc, std::max(left, right), std::max(top, bottom));
    return true;
}

Paint ContextBrush(const Target& t) {
    const auto* brush = static_cast<const BrushObj*>(FindObject(t.dc->brush, Kind::Brush));
    if (brush == nullptr) {
        Paint none;
        none.none = true;
        return none;
    }
    return BrushPaint(t, *brush, t.dc->rop2);
}

bool HasPen(const DcObj& dc) {
    const auto* pen = static_cast<const PenObj*>(FindObject(dc.pen, Kind::Pen));
    return pen && pen->style != PS_NULL;
}

// The spans of the ellipse inscribed in a box of whole pixels [l, r) x [t, b), surface coordinates:
// the pixels whose centres lie inside it. Only the rows from `from` to `to` are made: a box may reach far
// beyond what can be drawn.
struct EllipseRows {
    i32 top = 0;
    std::vector<std::pair<i32, i32>> spans;
};

__extension__ typedef unsigned __int128 u128;

EllipseRows EllipseSpans(i32 l, i32 t, i32 r, i32 b, i32 from, i32 to) {
    EllipseRows out;
    const i64 w = i64{r} - l, h = i64{b} - t;
    const i64 first = std::max<i64>(t, from), last = std::min<i64>(b, to);
    out.top = static_cast<i32>(first);
    if (w <= 0 || h <= 0 || first >= last) return out;
    out.spans.resize(static_cast<std::size_t>(last - first));
    // Products of four sides need 128 bits; none exceeds w^2 h^2.
    const u128 ww = u128(w) * u128(w), hh = u128(h) * u128(h);
    for (i64 y = first - t; y < last - t; ++y) {
        // In half pixels from the centre: (2x + 1 - w)^2 h^2 + (2y + 1 - h)^2 w^2 <= w^2 h^2.
        const u128 ry = static_cast<u64>(std::abs(2 * y + 1 - h)); // below h
        const u128 room = ww * (hh - ry * ry);
        // The largest |2x + 1 - w| allowed (at most w), with the parity of w - 1.
        i64 m = std::min(w, static_cast<i64>(std::sqrt(static_cast<double>(room) / static_cast<double>(hh))));
        while (m > 0 && u128(m) * u128(m) * hh > room)
            --m;
        while (m < w && u128(m + 1) * u128(m + 1) * hh <= room)
            ++m;
        if (((m ^ (w - 1)) & 1) != 0) --m;
        if (m < 0) continue;
        const i64 x0 = (w - 1 - m) / 2, x1 = (w - 1 + m) / 2;
        out.spans[static_cast<std::size_t>(y - (first - t))] = {static_cast<i32>(l + x0),
                                                                static_cast<i32>(l + x1 + 1)};
    }
    return out;
}

// The part of a span left over when another is taken out, as at most two pieces.
void FillExcept(const Target& t, i32 y, std::pair<i32, i32> span, i32 a, i32 b, const Paint& p) {
    if (b <= a) {
        FillSpan(t, y, span.first, span.second, p);
        return;
    }
    FillSpan(t, y, span.first, std::min(a, span.second), p);
    FillSpan(t, y, std::max(b, span.first), span.second, p);
}

} // namespace

Paint SolidPaint(const Target& t, ColourRef colour, int rop2) {
    Paint p;
    p.ink = ResolveColour(*t.dc, *t.surface, colour);
    p.rop2 = rop2;
    return p;
}

Paint BrushPaint(const Target& t, const BrushObj& brush, int rop2) {
    Paint p;
    p.rop2 = rop2;
    if (brush.style == BS_NULL) {
        p.none = true;
        return p;
    }
    if (brush.style == BS_PATTERN) {
        p.pattern = true;
        p.patternInk[0] = ResolveColour(*t.dc, *t.surface, t.dc->text);
        p.patternInk[1] = ResolveColour(*t.dc, *t.surface, t.dc->back);
        std::memcpy(p.bits, brush.pattern, 8);
        p.patternOrigin = t.origin;
        return p;
    }
    p.ink = ResolveColour(*t.dc, *t.surface, brush.colour);
    return p;
}

void FillSpan(const Target& t, i32 y, i32 x0, i32 x1, const Paint& p) {
    if (p.none || x1 <= x0) return;
    for (const Rect& c : *t.clip) {
        if (y < c.top || y >= c.bottom) continue;
        WriteRun(t, y, std::max(x0, c.left), std::min(x1, c.right), p);
    }
}

void FillArea(const Target& t, const Rect& area, const Paint& p) {
    if (p.none || area.IsEmpty()) return;
    const Surface& s = *t.surface;
    const bool plain = s.bpp == 8 && !p.pattern && p.rop2 == R2_COPYPEN && s.stride == s.width;
    for (const Rect& c : *t.clip) {
        const Rect r = area.Intersect(c);
        if (r.IsEmpty()) continue;
        if (plain && r.left == 0 && r.right == s.width) {
            // Whole rows lie one after another: one block from the row lowest in memory.
            u8* first = std::min(s.Row(r.top), s.Row(r.bottom - 1));
            std::memset(first, static_cast<int>(p.ink & 0xFF),
                        static_cast<std::size_t>(s.stride) * r.Height());
            continue;
        }
        for (i32 y = r.top; y < r.bottom; ++y)
            WriteRun(t, y, r.left, r.right, p);
    }
    MarkDrawn(t, area);
}

void Plot(const Target& t, i32 x, i32 y, const Paint& p) {
    for (const Rect& c : *t.clip) {
        if (c.Contains({x, y})) {
            WriteRun(t, y, x, x + 1, p);
            return;
        }
    }
}

} // namespace plat::gdi

namespace plat {

using namespace gdi;

bool MoveToEx(DcHandle dc, i32 x, i32 y, Point* previous) {
    DcObj* d = FindDc(dc);
    if (d == nullptr) return false;
    if (previous) *previous = d->position;
    d->position = {x, y};
    return true;
}

bool LineTo(DcHandle dc, i32 x, i32 y) {
    DcObj* d = FindDc(dc);
    if (d == nullptr) return false;
    Target t;
    if (ResolveColourTarget(*d, t))
        DrawLine(t, ToDevice(*d, d->position.x, d->position.y), ToDevice(*d, x, y));
    d->position = {x, y};
    return true;
}

bool Polyline(DcHandle dc, const Point* points, int count) {
    if (points == nullptr || count < 2) return false;
    Target t;
    if (!ResolveColourTarget(dc, t)) return FindDc(dc) != nullptr;
    for (int i = 0; i + 1 < count; ++i)
        DrawLine(t, ToDevice(*t.dc, points[i].x, points[i].y),
                 ToDevice(*t.dc, points[i + 1].x, points[i + 1].y));
    return true;
}

bool Polygon(DcHandle dc, const Point* points, int count) {
    if (points == nullptr || count < 2) return false;
    Target t;
    if (!ResolveColourTarget(dc, t)) return FindDc(dc) != nullptr;
    const Paint fill = ContextBrush(t);
    if (!fill.none) {
        // Alternate filling of the pixels whose centres lie inside.
        std::vector<Point> sp(static_cast<std::size_t>(count));
        i32 top = INT32_MAX, bottom = INT32_MIN;
        for (int i = 0; i < count; ++i) {
            const Point d = ToDevice(*t.dc, points[i].x, points[i].y);
            sp[static_cast<std::size_t>(i)] = {d.x + t.origin.x, d.y + t.origin.y};
            top = std::min(top, sp[static_cast<std::size_t>(i)].y);
            bottom = std::max(bottom, sp[static_cast<std::size_t>(i)].y);
        }
        top = std::max(top, t.clipBounds.top);
        bottom = std::min(bottom, t.clipBounds.bottom);
        std::vector<double> xs;
        for (i32 y = top; y < bottom; ++y) {
            const double yc = y + 0.5;
            xs.clear();
            for (int i = 0; i < count; ++i) {
                const Point a = sp[static_cast<std::size_t>(i)];
                const Point b = sp[static_cast<std::size_t>((i + 1) % count)];
                if ((a.y <= yc) == (b.y <= yc)) continue;
                xs.push_back(a.x + (yc - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
            }
            std::sort(xs.begin(), xs.end());
            for (std::size_t k = 0; k + 1 < xs.size(); k += 2)
                FillSpan(t, y, static_cast<i32>(std::ceil(xs[k] - 0.5)),
                         static_cast<i32>(std::ceil(xs[k + 1] - 0.5)), fill);
        }
        MarkDrawn(t, t.clipBounds.Intersect({t.clipBounds.left, top, t.clipBounds.right, bottom}));
    }
    if (HasPen(*t.dc)) {
        for (int i = 0; i < count; ++i) {
            const Point& a = points[i];
            const Point& b = points[(i + 1) % count];
            DrawLine(t, ToDevice(*t.dc, a.x, a.y), ToDevice(*t.dc, b.x, b.y));
        }
    }
    return true;
}

bool Rectangle(DcHandle dc, i32 left, i32 top, i32 right, i32 bottom) {
    Target t;
    Point a, b;
    if (!ShapeBox(dc, left, top, right, bottom, t, a, b)) return FindDc(dc) != nullptr;
    const Paint fill = ContextBrush(t);
    if (!HasPen(*t.dc)) {
        FillArea(t, ToSurface(t, {a.x, a.y, b.x - 1, b.y - 1}), fill);
        return true;
    }
    FillArea(t, ToSurface(t, {a.x + 1, a.y + 1, b.x - 1, b.y - 1}), fill);
    LinePen pen;
    PenOf(t, pen);
    // The outline: the ring of pixels just inside the rectangle.
    const Rect ring[4] = {{a.x, a.y, b.x, std::min(a.y + 1, b.y)},
                          {a.x, std::max(b.y - 1, a.y + 1), b.x, b.y},
                          {a.x, a.y + 1, std::min(a.x + 1, b.x), b.y - 1},
                          {std::max(b.x - 1, a.x + 1), a.y + 1, b.x, b.y - 1}};
    for (const Rect& r : ring)
        FillArea(t, ToSurface(t, r), pen.paint);
    return true;
}

bool Ellipse(DcHandle dc, i32 left, i32 top, i32 right, i32 bottom) {
    Target t;
    Point a, b;
    if (!ShapeBox(dc, left, top, right, bottom, t, a, b)) return FindDc(dc) != nullptr;
    const bool pen = HasPen(*t.dc);
    const Rect box = ToSurface(t, {a.x, a.y, pen ? b.x : b.x - 1, pen ? b.y : b.y - 1});
    const Paint fill = ContextBrush(t);
    // The rows that can be drawn, and one on each side for the outline's neighbours.
    const EllipseRows rows =
        EllipseSpans(box.left, box.top, box.right, box.bottom, t.clipBounds.top - 1, t.clipBounds.bottom + 1);
    const auto spanAt = [&](std::size_t i) {
        return i < rows.spans.size() ? rows.spans[i] : std::pair<i32, i32>{0, 0};
    };
    LinePen outline;
    if (pen) PenOf(t, outline);
    for (std::size_t i = 0; i < rows.spans.size(); ++i) {
        const i32 y = rows.top + static_cast<i32>(i);
        const auto s = rows.spans[i];
        if (!pen) {
            FillSpan(t, y, s.first, s.second, fill);
            continue;
        }
        // Inside pixels have all four neighbours in the ellipse; the others are the outline.
        const auto up = i > 0 ? spanAt(i - 1) : std::pair<i32, i32>{0, 0};
        const auto down = spanAt(i + 1);
        const i32 ia = std::max({s.first + 1, up.first, down.first});
        const i32 ib = std::min({s.second - 1, up.second, down.second});
        FillSpan(t, y, ia, ib, fill);
        FillExcept(t, y, s, ia, ib, outline.paint);
    }
    MarkDrawn(t, box);
    return true;
}

bool FillRect(DcHandle dc, const Rect* r, BrushHandle brush) {
    const auto* b = static_cast<const BrushObj*>(FindObject(Raw(brush), Kind::Brush));
    if (r == nullptr || b == nullptr) return false;
    Target t;
    if (!ResolveColourTarget(dc, t)) return FindDc(dc) != nullptr;
    const Point a = ToDevice(*t.dc, r->left, r->top);
    FillArea(t, ToSurface(t, {a.x, a.y, a.x + r->Width(), a.y + r->Height()}), BrushPaint(t, *b, R2_COPYPEN));
    return true;
}

bool SetPixelV(DcHandle dc, i32 x, i32 y, ColourRef colour) {
    Target t;
    if (!ResolveColourTarget(dc, t)) return false;
    const Point a = ToDevice(*t.dc, x, y);
    const Rect pixel = ToSurface(t, {a.x, a.y, a.x + 1, a.y + 1});
    Plot(t, pixel.left, pixel.top, SolidPaint(t, colour, R2_COPYPEN));
    MarkDrawn(t, pixel);
    return true;
}

ColourRef GetNearestColor(DcHandle dc, ColourRef colour) {
    Target t;
    if (!ResolveColourTarget(dc, t)) return CLR_INVALID;
    const u32 value = ResolveColour(*t.dc, *t.surface, colour);
    if (t.surface->bpp == 24) return Rgb(static_cast<u8>(value >> 16), static_cast<u8>(value >> 8), static_cast<u8>(value));
    const RgbQuad q = t.surface->systemColours ? SystemColour(static_cast<u8>(value))
                                                : t.surface->colours[value & 0xFF];
    return Rgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

} // namespace plat
