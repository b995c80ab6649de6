/*
 * Pins the arithmetic of QVCRect and QVCPoint and the eight colours QVCColour builds from an
 * index. A rectangle keeps its edges as given, so its width and height may be zero or negative.
 */
#include <gtest/gtest.h>

#include "foundation/colour.h"
#include "foundation/rect.h"

namespace {

TEST(RectTest, EdgesBelongToTheRectangle) {
    // Zero width makes it empty, yet points on its edge are still contained.
    const QVCRect line(5, 0, 5, 10); // left = right
    EXPECT_TRUE(line.Contains(QVCPoint(5, 10)));
    EXPECT_FALSE(line.Contains(QVCPoint(6, 10)));
    EXPECT_TRUE(line.IsEmpty());
    EXPECT_EQ(line.Width(), 0);

    const QVCRect a(0, 0, 10, 10);
    EXPECT_TRUE(a.Intersects(QVCRect(10, 10, 20, 20))); // sharing a corner
    EXPECT_TRUE(a.Intersects(QVCRect(-5, 3, 0, 4)));
    EXPECT_FALSE(a.Intersects(QVCRect(11, 0, 20, 10)));
    EXPECT_FALSE(a.Intersects(QVCRect(0, -9, 10, -1)));
}

TEST(RectTest, ArithmeticKeepsTheOrder) {
    QVCRect r(10, 20, 5, 8); // never reordered
    EXPECT_EQ(r.Width(), -5);
    EXPECT_TRUE(r.IsEmpty());
    r.Offset(1, 2);
    EXPECT_EQ(r, QVCRect(11, 22, 6, 10));
    r.Offset(QVCPoint(-1, -2));
    // The two offsets cancel, so this starts from (10, 20, 5, 8). Left and top shrink while right
    // and bottom grow: 10-2, 20-3, 5+2, 8+3.
    r.Inflate(2, 3);
    EXPECT_EQ(r, QVCRect(8, 17, 7, 11));
    EXPECT_EQ(r.GetTopLeft(), QVCPoint(8, 17));
    EXPECT_EQ(r.TopLeft(), r.GetTopLeft());
    EXPECT_EQ(r.GetBottomRight(), QVCPoint(7, 11));
    EXPECT_EQ(r.GetSize(), (QVCSize{-1, -6}));
    r.SetFromPoints(QVCPoint(1, 2), QVCPoint(3, 4));
    EXPECT_EQ(r, QVCRect(1, 2, 3, 4));
    EXPECT_EQ(QVCPoint(5, 7) - QVCPoint(2, 3), QVCPoint(3, 4));
}

TEST(ColourTest, StandardColours) {
    const int expected[8][3] = {{0, 0, 0}, {252, 243, 5}, {242, 8, 133}, {221, 9, 7},
                                {2, 171, 235}, {0, 101, 18}, {0, 0, 212}, {255, 255, 255}};
    for (int i = 0; i < 8; ++i) {
        const QVCColour c(i);
        EXPECT_EQ(c, QVCColour(expected[i][0], expected[i][1], expected[i][2])) << i;
    }
    // The default colour is index 0, black.
    EXPECT_EQ(QVCColour(), QVCColour(0));
    EXPECT_NE(QVCColour(1), QVCColour(2));
}

} // namespace
