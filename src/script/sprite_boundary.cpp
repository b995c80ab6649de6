/*
 * Keeps a point inside a polygon area while it moves. Points are widened to 64-bit vectors, and
 * Intersect gives crossings in units of 1/1024. CollectCrossings lists the outline edges a move
 * meets; ClampMove takes the first one that blocks it and projects the target onto that edge,
 * walking to neighbouring edges when the projection misses. The mask decides about the start, an
 * unblocked target and a projected point. The vertex order must keep the inside on the (e.y, -e.x)
 * side of an edge e.
 */
#include "script/sprite_boundary.h"

#include "foundation/stream.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <new>

namespace {

// Products of two coordinate differences, times 1024, need more than 64 bits.
__extension__ typedef __int128 i128;

struct Vec {
    i64 x = 0;
    i64 y = 0;
};

Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec ToVec(const QVCPoint& p) { return {p.x, p.y}; }

i32 Saturate(i128 v) {
    if (v > std::numeric_limits<i32>::max()) return std::numeric_limits<i32>::max();
    if (v < std::numeric_limits<i32>::min()) return std::numeric_limits<i32>::min();
    return static_cast<i32>(v);
}

QVCPoint ToPoint(Vec v) { return QVCPoint(Saturate(v.x), Saturate(v.y)); }

// Solves both lines with cross products. For (0,0)-(10,0) and (4,-5)-(4,15) the divisor is 200, s
// is 80 * 1024 / 200 = 409 and u is 50 * 1024 / 200 = 256. Division truncates toward zero, so a
// crossing less than 1/1024 before a start counts as 0.
bool Intersect(Vec p1, Vec p2, i32* s, Vec q1, Vec q2, i32* u) {
    const Vec d1 = p2 - p1;
    const Vec d2 = q2 - q1;
    if ((d1.x == 0 && d1.y == 0) || (d2.x == 0 && d2.y == 0)) return false;
    const i128 den = i128(d1.x) * d2.y - i128(d1.y) * d2.x;
    if (den == 0) return false;
    const Vec w = p1 - q1;
    *s = Saturate((i128(w.y) * d2.x - i128(w.x) * d2.y) * 1024 / den);
    *u = Saturate((i128(w.y) * d1.x - i128(w.x) * d1.y) * 1024 / den);
    return true;
}

} // namespace

QVCSpriteBoundary::QVCSpriteBoundary() {
    m_CellSize = 1;
}

QVCSpriteBoundary::~QVCSpriteBoundary() = default;

bool QVCSpriteBoundary::Read(QVCStream& s, QVCSpriteBoundary& boundary) {
    ReadRegionMask(s, boundary);
    u16 count = 0;
    ReadU16BE(s, count);
    // Emptied before the check, so a short record does not leave the old outline beside the new
    // mask.
    boundary.m_Outline.clear();
    if (s.HadShortRead()) return false;
    for (u32 i = 0; i < count; ++i) {
        QVCPoint p;
        ReadPoint(s, p);
        if (s.HadShortRead()) return false;
        boundary.m_Outline.push_back(p);
    }
    return true;
}

void QVCSpriteBoundary::Write(QVCOutputStream& s, const QVCSpriteBoundary& boundary) {
    WriteRegionMask(s, boundary);
    const size_t count = std::min<size_t>(boundary.m_Outline.size(), 0xFFFF);
    WriteU16BE(s, static_cast<u16>(count));
    for (size_t i = 0; i < count; ++i) WritePoint(s, boundary.m_Outline[i]);
}

bool QVCSpriteBoundary::Assign(const QVCSpriteBoundary& other) {
    if (&other == this) return true;
    // Copied before the mask changes; the swap cannot fail, so a failed mask copy leaves the
    // outline as it was.
    std::vector<QVCPoint> outline(other.m_Outline);
    if (!QVCRegionMask::Assign(other)) return false;
    m_Outline.swap(outline);
    return true;
}

bool QVCSpriteBoundary::IntersectSegments(const QVCPoint& p1, const QVCPoint& p2, i32* s, const QVCPoint& q1,
                                          const QVCPoint& q2, i32* u) {
    i32 sv = 0, uv = 0;
    if (!Intersect(ToVec(p1), ToVec(p2), &sv, ToVec(q1), ToVec(q2), &uv)) return false;
    if (s) *s = sv;
    if (u) *u = uv;
    return true;
}

// A move through a vertex lists both edges that share it. The result counts the whole list,
// earlier entries included, and those must already be sorted for the merge.
i32 QVCSpriteBoundary::CollectCrossings(const QVCPoint& a, const QVCPoint& b, QVCBoundaryCrossingList& list) const {
    const i32 n = static_cast<i32>(m_Outline.size());
    const size_t before = list.size();
    for (i32 k = 0; k < n; ++k) {
        // The closing edge (last to first) comes first.
        const i32 start = k == 0 ? n - 1 : k - 1;
        const i32 end = k == 0 ? 0 : k;
        i32 s = 0, u = 0;
        if (!Intersect(ToVec(a), ToVec(b), &s, ToVec(m_Outline[start]), ToVec(m_Outline[end]), &u)) continue;
        if (s < 0 || s > 1024 || u < 0 || u > 1024) continue;
        list.push_back(QVCBoundaryCrossing{start, end, u, s});
    }
    // In move order; crossings at one position keep the order they were found in, after those listed before.
    const auto byMove = [](const QVCBoundaryCrossing& x, const QVCBoundaryCrossing& y) {
        return x.alongMove < y.alongMove;
    };
    const auto added = list.begin() + static_cast<std::ptrdiff_t>(before);
    std::stable_sort(added, list.end(), byMove);
    std::inplace_merge(list.begin(), added, list.end(), byMove);
    return static_cast<i32>(list.size());
}

void QVCSpriteBoundary::SegmentTest(QVCPoint* out, const QVCPoint* from, const QVCPoint* to) const {
    if (out == nullptr || from == nullptr || to == nullptr) return;
    ClampMove(out, *from, *to);
}

QVCPoint* QVCSpriteBoundary::ClampMove(QVCPoint* out, const QVCPoint& from, const QVCPoint& to) const {
    if (out == nullptr) return out;
    // Copies, since out may point at from or to.
    const QVCPoint start = from, target = to;
    *out = start;
    if (!HitTest(&start)) return out;
    const auto endOfMove = [&]() {
        *out = HitTest(&target) ? target : start;
        return out;
    };

    const Vec origin = ToVec(m_Origin);
    const Vec a = ToVec(start) - origin;
    const Vec b = ToVec(target) - origin;
    const Vec d = b - a;
    QVCBoundaryCrossingList crossings;
    if (CollectCrossings(ToPoint(a), ToPoint(b), crossings) == 0) return endOfMove();

    const i32 n = static_cast<i32>(m_Outline.size());
    const auto vertex = [&](i32 i) { return ToVec(m_Outline[i]); };
    size_t current = 0;
    i32 p = crossings[0].edgeStart, q = crossings[0].edgeEnd;
    // 1 after a step to the previous edge, -1 after one to the next; a turn in direction ends the
    // walk.
    i32 memory = 0;
    // Each crossing is taken once and the walk along the outline visits each edge at most twice.
    const i64 limit = i64(crossings.size()) + 2 * i64(n) + 2;
    for (i64 round = 0; round < limit; ++round) {
        const Vec e = vertex(q) - vertex(p);
        const Vec m{e.y, -e.x};
        const i128 md = i128(m.x) * d.x + i128(m.y) * d.y;
        // m points inward, so a positive product means the move enters through this edge, which
        // cannot block it. The next crossing is tried; after the last, the target itself.
        if (md >= 1) {
            if (++current >= crossings.size()) return endOfMove();
            p = crossings[current].edgeStart;
            q = crossings[current].edgeEnd;
            continue;
        }
        // Drops a perpendicular from the target. For edge (0,0)-(0,10) and target (-5,6), m is
        // (10,0) and s is (-15,6); t is 1536 and u is 614, so the foot is (0,6).
        const Vec s = b - m;
        i32 t = 0, u = 0;
        const bool crosses = Intersect(s, b, &t, vertex(p), vertex(q), &u);
        if (crosses && u >= 0 && u <= 1024) {
            // Inward from the foot of the perpendicular until the mask holds the point, at most across the
            // mask's extent: where the mask and the outline disagree the move stays where it began.
            const i64 length = std::max<i64>(1, std::max(m.x < 0 ? -m.x : m.x, m.y < 0 ? -m.y : m.y));
            const i64 reach = std::clamp<i64>(std::max<i64>(m_LineCount, 2048), 0, 4096) + 2;
            // One step of t moves the point by m/1024, so a short m needs more steps: length 10
            // and reach 2050 give 209922.
            const i64 steps = reach * 1024 / length + 2;
            QVCPoint tried(std::numeric_limits<i32>::min(), std::numeric_limits<i32>::min());
            for (i64 k = 0; k <= steps; ++k, ++t) {
                const Vec foot{s.x + static_cast<i64>(i128(t) * m.x / 1024),
                               s.y + static_cast<i64>(i128(t) * m.y / 1024)};
                const QVCPoint point = ToPoint(origin + foot);
                // Several steps can round to one point; it is tested once.
                if (point != tried && HitTest(&point)) {
                    *out = point;
                    return out;
                }
                tried = point;
                if (t == std::numeric_limits<i32>::max()) break;
            }
            return out;
        }
        // Before the edge's start (or a degenerate edge while walking backward): the previous edge.
        if ((crosses && u < 0) || (!crosses && memory == 1)) {
            // The previous edge was left at its end and the foot lies before this one's start, so
            // the move ends at the vertex they share.
            if (memory == -1) {
                *out = ToPoint(origin + vertex(p));
                return out;
            }
            q = p;
            p = p == 0 ? n - 1 : p - 1;
            memory = 1;
        } else {
            if (memory == 1) {
                *out = ToPoint(origin + vertex(q));
                return out;
            }
            p = q;
            q = q + 1 >= n ? 0 : q + 1;
            memory = -1;
        }
    }
    // No edge settled it within the limit; out still holds the start.
    return out;
}
