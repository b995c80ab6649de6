/*
 * Fits lines of text into a shape given as a list of samples, each with a height, a left end and a
 * width; between samples the edges run straight. The constructor measures the shape and notes
 * whether its heights ascend, which decides between a binary search and a full walk later. A
 * running text height is split into a column and a height within it, and the slot is the width
 * free at both the line and a probe height. Hit testing uses the same interpolation, while drawing
 * joins the samples directly.
 */
#include "title/shaped_frame.h"

#include "graphics/slate.h"

#include <algorithm>
#include <new>

namespace {

// Stands in for a missing outline so that the pointer is never null. It is shared, which is why
// the constructor refuses ownership when it is used.
const ShapeOutline& EmptyOutline() {
    static const auto* empty = new ShapeOutline;
    return *empty;
}

// Clamps to plus or minus 0x7fffffff instead of wrapping.
i32 ToI32(i64 v) {
    return v > 0x7fffffff ? 0x7fffffff : v < -0x7fffffff ? -0x7fffffff : static_cast<i32>(v);
}

struct Ends {
    i64 m_Left;
    i64 m_Right;
};

// The outline's left and right ends at t between two samples, in integers with the division last.
Ends Interpolate(const ShapePoint& a, const ShapePoint& b, i64 t) {
    const i64 aRight = static_cast<i64>(a.m_X) + a.m_Width;
    // Samples at the same height leave no span to divide by, so the first one's ends are taken.
    if (a.m_Y == b.m_Y) return {a.m_X, aRight};
    const i64 span = static_cast<i64>(b.m_Y) - a.m_Y, along = t - a.m_Y;
    const i64 bRight = static_cast<i64>(b.m_X) + b.m_Width;
    // Multiplying first keeps the precision: from 0 to 10 over a span of 4, a distance of 3 gives
    // 30 / 4 = 7, while dividing first would give 6.
    return {a.m_X + (static_cast<i64>(b.m_X) - a.m_X) * along / span, aRight + (bRight - aRight) * along / span};
}

} // namespace

ShapedTextFrame::ShapedTextFrame(const ShapeOutline* outline, u16 owns, i16 columns, i32 gap, i16 probeDepth)
    : m_ColumnCount(columns), m_Gap(gap), m_ProbeDepth(probeDepth), m_Outline(outline ? outline : &EmptyOutline()),
      m_OwnsOutline(outline ? owns : 0) {
    const ShapeOutline& points = *m_Outline;
    if (points.empty()) return;
    i64 left = points.front().m_X, right = static_cast<i64>(points.front().m_X) + points.front().m_Width;
    for (std::size_t i = 0; i < points.size(); ++i) {
        left = std::min<i64>(left, points[i].m_X);
        right = std::max<i64>(right, static_cast<i64>(points[i].m_X) + points[i].m_Width);
        // Equal heights still count as ascending; a single step back up switches the binary search
        // off.
        if (i > 0 && points[i].m_Y < points[i - 1].m_Y) m_Ordered = false;
    }
    // The width spans the outermost ends of the samples, not the widest one: ends 10 to 60 and 0
    // to 30 give 60.
    m_ColumnWidth = ToI32(right - left);
    if (points.size() >= 2) m_ColumnHeight = ToI32(static_cast<i64>(points.back().m_Y) - points.front().m_Y);
}

ShapedTextFrame::~ShapedTextFrame() {
    if (m_OwnsOutline) delete m_Outline;
}

// The copy shares the outline without owning it, so it must not be used after the owner is
// destroyed. Answers null when memory runs out.
QVCTextFrame* ShapedTextFrame::Clone() const {
    return new (std::nothrow) ShapedTextFrame(m_Outline, 0, m_ColumnCount, m_Gap, m_ProbeDepth);
}

// Index of the first sample at height y or lower down, or the sample count if there is none.
// Heights 0, 10, 20 give 1 for y = 10 and 2 for y = 11. An unordered outline gives 0, which makes
// the slot search walk it from the start.
std::size_t ShapedTextFrame::FirstNotBelow(i32 y) const {
    if (!m_Ordered) return 0;
    return static_cast<std::size_t>(
        std::partition_point(m_Outline->begin(), m_Outline->end(), [y](const ShapePoint& p) { return p.m_Y < y; }) -
        m_Outline->begin());
}

void ShapedTextFrame::GetLineSlot(i32 y, QVCLineSlot& slot) const {
    // An outline without height holds no line: the slot stays as preset, a full frame.
    if (y < 0 || m_ColumnHeight < 1) return;
    // With a column height of 100, y = 250 is height 50 in column 2, counting from 0.
    const i32 yIn = y % m_ColumnHeight;
    const i32 column = y / m_ColumnHeight;
    const i64 probe = static_cast<i64>(yIn) + m_ProbeDepth;
    slot.m_Y = yIn;
    // Past the last column, zero width and room show that the text no longer fits.
    if (column >= m_ColumnCount) {
        slot.m_Width = 0;
        slot.m_Room = 0;
        return;
    }
    // The walk from the first sample; in an ordered outline the samples above both the line and the probe
    // only ever make the last sample above the line, so it starts past them.
    const ShapeOutline& points = *m_Outline;
    const std::size_t n = points.size();
    // The smaller of the two heights is used because a negative probe depth puts the probe above
    // the line.
    const std::size_t start = FirstNotBelow(ToI32(std::min<i64>(yIn, probe)));
    const ShapePoint* a = start > 0 ? &points[start - 1] : nullptr;
    const ShapePoint *b = nullptr, *c = nullptr, *d = nullptr;
    for (std::size_t i = start; i < n; ++i) {
        // Samples a and b enclose the line, c and d the probe. The walk may stop at the probe,
        // where c and d are known.
        const ShapePoint& p = points[i];
        if (p.m_Y <= yIn) a = &p;
        if (b == nullptr && p.m_Y >= yIn) b = &p;
        if (p.m_Y == probe) {
            c = d = &p;
            break;
        }
        if (p.m_Y > probe) {
            d = &p;
            c = i > 0 ? &points[i - 1] : &p;
            break;
        }
    }
    // A line above the first sample takes that sample's ends.
    if (a == nullptr) a = b;
    if (a == nullptr || b == nullptr || c == nullptr || d == nullptr) return;
    // Each band holds the outline moved to the band's left edge.
    const i64 offset = (static_cast<i64>(m_ColumnWidth) + m_Gap) * column;
    const Ends top = Interpolate(*a, *b, yIn), below = Interpolate(*c, *d, probe);
    // The innermost ends win, so the text fits at both heights. With width 100, gap 5 and column 1
    // the offset is 105; ends 10 to 90 and 20 to 80 give 125 to 185, a width of 60.
    const i64 left = std::max({offset, top.m_Left + offset, below.m_Left + offset});
    const i64 right = std::min({m_ColumnWidth + offset, top.m_Right + offset, below.m_Right + offset});
    slot.m_X = ToI32(left);
    // Where the outline pinches shut the line is one pixel wide, never unbounded.
    slot.m_Width = ToI32(std::max<i64>(right - left, 1));
    slot.m_Room = m_ColumnHeight - yIn;
    slot.m_Column = static_cast<i16>(column);
    slot.m_AtTop = yIn == 0;
    slot.m_Last = column == m_ColumnCount - 1;
}

// Tests a single outline, without the column offsets. It needs a sample strictly above y and one
// at or below it: with samples at 0 and 100, y = 0 is outside and y = 100 inside. Both side edges
// count as inside.
u16 ShapedTextFrame::Contains(i32 x, i32 y) const {
    if (x < 0 || y < 0) return 0;
    const ShapeOutline& points = *m_Outline;
    const ShapePoint *above = nullptr, *below = nullptr;
    if (m_Ordered) {
        const std::size_t j = FirstNotBelow(y);
        if (j > 0) above = &points[j - 1];
        if (j < points.size()) below = &points[j];
    } else {
        for (const ShapePoint& p : points) {
            if (p.m_Y < y) above = &p;
            if (below == nullptr && p.m_Y >= y) below = &p;
        }
    }
    if (above == nullptr || below == nullptr) return 0;
    const Ends ends = Interpolate(*above, *below, y);
    return x >= ends.m_Left && x <= ends.m_Right ? 1 : 0;
}

// Draws the outline once at the given place, down the left ends and back up the right ends, with
// no line across the top or bottom.
void ShapedTextFrame::DrawColumnFrames(QVCSlate* slate, i32 x, i32 y, QVCColour colour) const {
    const ShapeOutline& points = *m_Outline;
    if (slate == nullptr || m_ColumnWidth < 1 || points.empty()) return;
    auto leftEnd = [&](const ShapePoint& p) { return QVCPoint(ToI32(static_cast<i64>(x) + p.m_X), ToI32(static_cast<i64>(y) + p.m_Y)); };
    auto rightEnd = [&](const ShapePoint& p) {
        return QVCPoint(ToI32(static_cast<i64>(x) + p.m_X + p.m_Width), ToI32(static_cast<i64>(y) + p.m_Y));
    };
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const QVCPoint from = leftEnd(points[i]), to = leftEnd(points[i + 1]);
        slate->DrawLineColoured(from.x, from.y, to.x, to.y, colour);
    }
    // The count is unsigned; the check for an empty outline above keeps the subtraction from
    // wrapping.
    for (std::size_t i = points.size() - 1; i > 0; --i) {
        const QVCPoint from = rightEnd(points[i]), to = rightEnd(points[i - 1]);
        slate->DrawLineColoured(from.x, from.y, to.x, to.y, colour);
    }
    // The sample marks have a fixed colour, whatever colour the lines were given.
    const QVCColour dot(3);
    for (const ShapePoint& p : points)
        for (const QVCPoint& corner : {leftEnd(p), rightEnd(p)}) {
            const QVCRect square(corner.x - 2, corner.y - 2, corner.x + 3, corner.y + 3);
            slate->FillEllipse(&square, dot);
        }
}

i32 ShapedTextFrame::GetMaxPointWidth() const {
    if (m_Outline->empty()) return 0;
    // Starting from the first sample instead of 0 keeps the result right even if all values are
    // negative.
    i32 widest = m_Outline->front().m_Width;
    for (const ShapePoint& p : *m_Outline) widest = std::max(widest, p.m_Width);
    return widest;
}

// Scans the whole outline because in an unordered one the last sample need not be the lowest.
i32 ShapedTextFrame::GetMaxPointY() const {
    if (m_Outline->empty()) return 0;
    i32 lowest = m_Outline->front().m_Y;
    for (const ShapePoint& p : *m_Outline) lowest = std::max(lowest, p.m_Y);
    return lowest;
}
