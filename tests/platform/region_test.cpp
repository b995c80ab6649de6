/*
 * Checks Region through the rectangles it hands out. One test adds, cuts and clips a small region
 * and compares area and membership; the other adds 2000 separate cells and bounds the rectangle
 * count. Area sums rectangle by rectangle, so its totals hold as long as no two overlap.
 */
#include "platform/window/region.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

long Area(const Region& r) {
    long a = 0;
    for (const Rect& x : r.Rects())
        a += static_cast<long>(x.Width()) * x.Height();
    return a;
}

TEST(RegionTest, UnionSubtractionAndIntersectionKeepRectanglesApart) {
    Region r(Rect{0, 0, 10, 10});
    r.Add(Rect{5, 5, 15, 15});
    EXPECT_EQ(Area(r), 100 + 100 - 25);
    EXPECT_EQ(r.Bounds(), (Rect{0, 0, 15, 15}));
    for (std::size_t i = 0; i < r.Rects().size(); ++i)
        for (std::size_t j = i + 1; j < r.Rects().size(); ++j)
            EXPECT_FALSE(r.Rects()[i].Intersects(r.Rects()[j]));
    r.Subtract(Rect{2, 2, 12, 12});
    // The hole is 10 by 10, but its parts at x 10 to 12, y 2 to 5 and at x 2 to 5, y 10 to 12 lay
    // outside r: 6 cells each, so 88 go and 87 stay.
    EXPECT_EQ(Area(r), 175 - (100 - 6 - 6)); // the hole misses two corners of r
    EXPECT_FALSE(r.Contains({5, 5}));
    EXPECT_TRUE(r.Contains({0, 0}));
    EXPECT_TRUE(r.Contains({14, 14}));
    EXPECT_FALSE(r.Contains({15, 14})) << "right and bottom edges lie outside";
    r.Intersect(Rect{0, 0, 5, 5});
    EXPECT_EQ(Area(r), 25 - 9);
    Region hole(Rect{0, 0, 4, 4});
    hole.Subtract(Rect{1, 1, 3, 3});
    Region ring;
    ring.Add(Rect{0, 0, 4, 1});
    ring.Add(Rect{0, 3, 4, 4});
    ring.Add(Rect{0, 0, 1, 4});
    ring.Add(Rect{3, 0, 4, 4});
    EXPECT_EQ(hole, ring);
    hole.Offset(10, 20);
    EXPECT_TRUE(hole.Contains({10, 20}));
    EXPECT_TRUE(Region(Rect{3, 3, 3, 9}).IsEmpty());
}

TEST(RegionTest, ManyFragmentsCollapseToTheirBounds) {
    Region r;
    for (int i = 0; i < 2000; ++i)
        r.Add(Rect{i * 2, 0, i * 2 + 1, 1});
    EXPECT_LE(r.Rects().size(), 513u);
    EXPECT_TRUE(r.Contains({0, 0}));
    EXPECT_TRUE(r.Contains({3998, 0}));
}

} // namespace
