#pragma once

#include "engine/region_mask.h"
#include "foundation/point.h"
#include "foundation/types.h"

#include <vector>

class QVCOutputStream;
class QVCStream;

// One outline edge crossed by a move: the indices of the edge's vertices in the outline and where the
// crossing lies along the edge and along the move, both in 1/1024 (0 the start, 1024 the end).
struct QVCBoundaryCrossing {
    i32 edgeStart = 0;
    i32 edgeEnd = 0;
    i32 alongEdge = 0;
    i32 alongMove = 0;
};

// Crossings sorted by their position along the move; equal positions keep the order they came in.
using QVCBoundaryCrossingList = std::vector<QVCBoundaryCrossing>;

// The area a sprite's hot point keeps to: a hit-test mask (cell size 1) and the polygon outline it was
// made from, in the mask's own coordinates. A move that would leave the area slides along the outline.
class QVCSpriteBoundary : public QVCRegionMask {
public:
    QVCSpriteBoundary();
    ~QVCSpriteBoundary() override;

    // The region-mask record, a u16 vertex count, then the vertices. False when the record is cut short.
    static bool Read(QVCStream& s, QVCSpriteBoundary& boundary);
    static void Write(QVCOutputStream& s, const QVCSpriteBoundary& boundary);

    // Where a move from `from` (inside) toward `to` ends when it may not leave the area; panel coordinates.
    QVCPoint* ClampMove(QVCPoint* out, const QVCPoint& from, const QVCPoint& to) const;
    void SegmentTest(QVCPoint* out, const QVCPoint* from, const QVCPoint* to) const override;

    // Where p1-p2 crosses the line of q1-q2: s along p1-p2, u along q1-q2 (1/1024, may lie outside
    // 0..1024). False for an empty segment or parallel lines, leaving s and u alone.
    static bool IntersectSegments(const QVCPoint& p1, const QVCPoint& p2, i32* s, const QVCPoint& q1,
                                  const QVCPoint& q2, i32* u);
    // Every outline edge that the segment a-b crosses (mask coordinates), sorted along the move.
    i32 CollectCrossings(const QVCPoint& a, const QVCPoint& b, QVCBoundaryCrossingList& list) const;

    // Becomes a copy of other, mask and outline; false, and unchanged, when it cannot be allocated.
    bool Assign(const QVCSpriteBoundary& other);
    // Boundaries compare by their masks.
    bool operator==(const QVCSpriteBoundary& other) const { return Equals(other); }
    bool operator!=(const QVCSpriteBoundary& other) const { return !Equals(other); }

    std::vector<QVCPoint> m_Outline;
};
