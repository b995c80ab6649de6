#include "foundation/stream.h"
#include "script/sprite_boundary.h"
#include "sprite_writer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::RecordWriter;
using testsupport::SpriteBoundaryRecord;

std::unique_ptr<QVCSpriteBoundary> Make(const SpriteBoundaryRecord& record) {
    RecordWriter w;
    record.Write(w);
    QVCStream s(w.Data().data(), static_cast<u32>(w.Size()));
    auto boundary = std::make_unique<QVCSpriteBoundary>();
    EXPECT_TRUE(QVCSpriteBoundary::Read(s, *boundary));
    return boundary;
}

QVCPoint Clamp(const QVCSpriteBoundary& b, QVCPoint from, QVCPoint to) {
    QVCPoint out(-7, -7);
    b.ClampMove(&out, from, to);
    return out;
}

TEST(SpriteBoundary, ReadsMaskAndOutlineAndRefusesShortRecords) {
    const auto box = SpriteBoundaryRecord::Box(10, 20, 100, 50);
    auto b = Make(box);
    EXPECT_EQ(b->m_CellSize, 1);
    ASSERT_EQ(b->m_Outline.size(), 4u);
    EXPECT_EQ(b->m_Outline[2], QVCPoint(100, 50));
    const QVCPoint corner(10, 20);
    EXPECT_EQ(b->HitTest(&corner), 1);

    RecordWriter w;
    box.Write(w);
    for (std::size_t cut : {std::size_t(3), w.Size() - 1}) {
        QVCStream s(w.Data().data(), static_cast<u32>(cut));
        QVCSpriteBoundary short_;
        EXPECT_FALSE(QVCSpriteBoundary::Read(s, short_)) << cut;
    }
}

TEST(SpriteBoundary, IntersectSegments) {
    struct Case {
        QVCPoint p1, p2, q1, q2;
        bool crosses;
        i32 s, u;
    } cases[] = {
        {{0, 0}, {100, 0}, {50, -10}, {50, 10}, true, 512, 512},
        {{0, 0}, {100, 0}, {25, -10}, {25, 30}, true, 256, 256},
        {{0, 0}, {100, 0}, {200, -10}, {200, 10}, true, 2048, 512},   // beyond the segment: callers test
        {{0, 0}, {100, 0}, {0, 5}, {100, 5}, false, 0, 0},            // parallel
        {{0, 0}, {0, 0}, {50, -10}, {50, 10}, false, 0, 0},           // empty move
        {{0, 0}, {100, 0}, {50, 10}, {50, 10}, false, 0, 0},          // degenerate edge
        {{-2000000000, 0}, {2000000000, 0}, {0, -2000000000}, {0, 2000000000}, true, 512, 512},
    };
    for (const Case& c : cases) {
        i32 s = -1, u = -1;
        EXPECT_EQ(QVCSpriteBoundary::IntersectSegments(c.p1, c.p2, &s, c.q1, c.q2, &u), c.crosses);
        if (c.crosses) {
            EXPECT_EQ(s, c.s);
            EXPECT_EQ(u, c.u);
        } else {
            EXPECT_EQ(s, -1);
        }
    }
}

TEST(SpriteBoundary, CollectsCrossingsInMoveOrderClosingEdgeFirst) {
    auto b = Make(SpriteBoundaryRecord::Box(0, 0, 100, 100));
    QVCBoundaryCrossingList list;
    // Downward through the whole box: the closing edge (last to first, y = 0) first, then the bottom.
    EXPECT_EQ(b->CollectCrossings(QVCPoint(50, -50), QVCPoint(50, 150), list), 2);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].edgeStart, 3);
    EXPECT_EQ(list[0].edgeEnd, 0);
    EXPECT_EQ(list[0].alongMove, 256);
    EXPECT_EQ(list[0].alongEdge, 512);
    EXPECT_EQ(list[1].edgeStart, 1);
    EXPECT_EQ(list[1].alongMove, 768);

    // Through a corner both edges cross at the same position; the first edge in outline order stays first.
    list.clear();
    EXPECT_EQ(b->CollectCrossings(QVCPoint(50, 50), QVCPoint(150, 150), list), 2);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].alongMove, list[1].alongMove);
    EXPECT_EQ(list[0].edgeStart, 1);
    EXPECT_EQ(list[1].edgeStart, 2);

    // A repeated vertex makes an empty edge, which nothing crosses.
    auto withDuplicate = SpriteBoundaryRecord::Box(0, 0, 100, 100);
    withDuplicate.m_Outline.insert(withDuplicate.m_Outline.begin() + 1, {0, 100});
    auto d = Make(withDuplicate);
    list.clear();
    EXPECT_EQ(d->CollectCrossings(QVCPoint(-10, 100), QVCPoint(10, 100), list), 1);
}

// An outline of the most points a record holds, zigzagging across a move so that each edge crosses it
// before the one ahead of it: the crossings are still gathered in move order (how fast is for the script
// benchmark's BM_CrossingsOfALongOutline).
TEST(SpriteBoundary, CrossingsOfALongOutlineAreGatheredInMoveOrder) {
    auto zigzag = SpriteBoundaryRecord::Box(0, 0, 10, 10);
    zigzag.m_Outline.clear();
    const std::int32_t n = 0xFFFF;
    for (std::int32_t k = 0; k < n; ++k)
        zigzag.m_Outline.emplace_back(n - k, k % 2 ? 10 : -10);
    auto b = Make(zigzag);
    ASSERT_EQ(b->m_Outline.size(), static_cast<std::size_t>(n));
    QVCBoundaryCrossingList list;
    const i32 count = b->CollectCrossings(QVCPoint(0, 0), QVCPoint(n + 1, 0), list);
    EXPECT_EQ(count, n - 1);
    ASSERT_EQ(list.size(), static_cast<std::size_t>(n - 1));
    for (std::size_t i = 1; i < list.size(); ++i) {
        ASSERT_LE(list[i - 1].alongMove, list[i].alongMove) << i;
        // Crossings at one position keep the outline's order.
        if (list[i - 1].alongMove == list[i].alongMove) {
            ASSERT_LT(list[i - 1].edgeStart, list[i].edgeStart) << i;
        }
    }
}

TEST(SpriteBoundary, ClampMove) {
    auto b = Make(SpriteBoundaryRecord::Box(10, 10, 100, 100));
    struct Case {
        const char* what;
        QVCPoint from, to, expected;
    } cases[] = {
        {"from outside stays", {0, 0}, {50, 50}, {0, 0}},
        {"inside to inside", {20, 20}, {80, 90}, {80, 90}},
        {"slides along the right edge", {60, 60}, {160, 70}, {109, 70}},
        {"slides along the top edge", {60, 60}, {40, -40}, {40, 10}},
        {"beyond a corner stops on it", {60, 70}, {170, 160}, {110, 110}},
    };
    for (const Case& c : cases) EXPECT_EQ(Clamp(*b, c.from, c.to), c.expected) << c.what;
}

TEST(SpriteBoundary, ClampMoveWhereMaskAndOutlineDisagreeEnds) {
    // The mask covers only the top half of the outlined box.
    auto record = SpriteBoundaryRecord::Box(0, 0, 100, 100);
    record.m_Rows.resize(50);
    auto b = Make(record);
    // No edge crossed but the target is off the mask: the move is refused.
    EXPECT_EQ(Clamp(*b, {10, 10}, {70, 80}), QVCPoint(10, 10));
    // Where they agree the move slides along the edge.
    EXPECT_EQ(Clamp(*b, {10, 10}, {170, 30}), QVCPoint(99, 30));
    // The mask holds no point inward of the edge's foot: the move is refused.
    EXPECT_EQ(Clamp(*b, {10, 10}, {170, 80}), QVCPoint(10, 10));

    // An outline wound the wrong way walks around the polygon; it ends.
    auto reversed = SpriteBoundaryRecord::Box(0, 0, 100, 100);
    reversed.m_Outline = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    auto r = Make(reversed);
    for (QVCPoint to : {QVCPoint(170, 50), QVCPoint(50, 170), QVCPoint(-90, -90), QVCPoint(2000000000, -2000000000)})
        Clamp(*r, {50, 50}, to);
}

TEST(SpriteBoundary, AssignCopiesOutlineAndEqualityComparesMasks) {
    auto a = Make(SpriteBoundaryRecord::Box(0, 0, 20, 20));
    QVCSpriteBoundary c;
    ASSERT_TRUE(c.Assign(*a));
    EXPECT_EQ(c.m_Outline.size(), 4u);
    EXPECT_TRUE(c == *a);
    c.m_Outline.clear();
    EXPECT_TRUE(c == *a);
    auto other = Make(SpriteBoundaryRecord::Box(0, 0, 21, 20));
    EXPECT_TRUE(*other != *a);
}

} // namespace
