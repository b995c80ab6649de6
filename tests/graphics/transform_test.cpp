/*
 * Tests the mapping between logical and device coordinates and the drawing state built on it. The
 * first tests check QVCTransform by itself: points, rectangles, lengths, and the kind it settles
 * on. The others work through a slate or a QVCDrawState, checking that a moved origin maps both
 * ways, that saved states are restored in nested order, and that copied states do not share a clip
 * region.
 */
#include "graphics/draw_state.h"
#include "graphics/offscreen_slate.h"
#include "graphics/transform.h"
#include "graphics_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(TransformTest, MapsRectangleOntoRectangle) {
    struct Case {
        QVCRect from, to;
        QVCPoint in, out;
        u32 kind;
    } cases[] = {
        {{0, 0, 100, 100}, {0, 0, 200, 50}, {10, 10}, {20, 5}, QVCTransform::kScaled},
        {{0, 0, 640, 480}, {10, 20, 650, 500}, {5, 5}, {15, 25}, QVCTransform::kOffset},
        {{0, 0, 640, 480}, {0, 0, 640, 480}, {7, 9}, {7, 9}, QVCTransform::kIdentity},
        {{5, 0, 5, 10}, {0, 0, 30, 20}, {7, 3}, {2, 6}, QVCTransform::kScaled},  // zero width keeps scale 1
        {{0, 0, 10, 10}, {0, 0, 5, 5}, {-5, 5}, {-3, 3}, QVCTransform::kScaled}, // -2.5 and 2.5 round away
        {{0, 0, 10, 10}, {0, 0, 4, 4}, {1, -1}, {0, 0}, QVCTransform::kScaled},  // 0.4 and -0.4 give 0
    };
    // A point is taken relative to the first rectangle, scaled, then moved to the second. With the
    // zero width, x = 7 gives (7 - 5) * 1 + 0 = 2, while y = 3 doubles to 6.
    for (const Case& c : cases) {
        const QVCTransform t(c.from, c.to);
        EXPECT_EQ(t.TransformPoint(c.in), c.out) << c.to.right;
        EXPECT_EQ(t.m_Kind, c.kind);
    }
    // Rectangles map corner by corner, without reordering.
    const QVCTransform mirror(QVCRect(0, 0, 10, 10), QVCRect(10, 0, 0, 10));
    // The mirror sends x to 10 - x, so left 2 becomes 8 and right 4 becomes 6, leaving left
    // greater than right.
    EXPECT_EQ(mirror.TransformRect(QVCRect(2, 2, 4, 4)), QVCRect(8, 2, 6, 4));
}

TEST(TransformTest, LengthsScaleOnlyOnScaledTransforms) {
    const QVCTransform offset(QVCRect(0, 0, 10, 10), QVCRect(3, 3, 13, 13));
    EXPECT_EQ(offset.ScaleX(7), 7);
    const QVCTransform half(QVCRect(0, 0, 10, 10), QVCRect(0, 0, 5, 20));
    // 2.5 rounds to 3, as for points.
    EXPECT_EQ(half.ScaleX(5), 3);
    EXPECT_EQ(half.ScaleY(5), 10);
    QVCTransform t;
    t.Translate(2, 0);
    EXPECT_EQ(t.m_Kind, QVCTransform::kOffset);
    // The kind is worked out again after each move, so undoing the offset returns to identity.
    t.Translate(-2, 0);
    EXPECT_EQ(t.m_Kind, QVCTransform::kIdentity);
    // A value too large for 32 bits is held at the largest one.
    EXPECT_EQ(QVCTransform::Round(3e10f), INT32_MAX);
}

class DrawStateTest : public graphics_test::GraphicsTest {};

TEST_F(DrawStateTest, OffsetOriginKeepsTheTransformsInverse) {
    struct Case {
        QVCRect device, logical;
    } cases[] = {{{0, 0, 100, 100}, {0, 0, 100, 100}}, {{0, 0, 200, 200}, {0, 0, 100, 100}}};
    for (const Case& c : cases) {
        QVCOffscreenSlate slate(c.device.Width(), c.device.Height());
        slate.SetMapping(c.device, c.logical);
        // In the scaled case this is device (0, 20). Moving the origin by 5 must leave that pixel
        // alone and change only its logical name, to (5, 10).
        const QVCPoint before = slate.ToDevicePoint(QVCPoint(0, 10));
        slate.OffsetOrigin(5, 0);
        // The pixel logical x = 0 reached is now logical x = 5, and back.
        EXPECT_EQ(slate.ToDevicePoint(QVCPoint(5, 10)), before);
        // The rectangle is shrunk to a single point to use the rectangle conversion as the inverse
        // of ToDevicePoint.
        const QVCRect back = slate.ToLogicalRect(QVCRect(before.x, before.y, before.x, before.y));
        EXPECT_EQ(back.GetTopLeft(), QVCPoint(5, 10));
        EXPECT_EQ(slate.GetLogicalRect().left, c.logical.left + 5);
    }
}

TEST_F(DrawStateTest, SavedStatesNestAndOutliveTheirSlate) {
    auto slate = std::make_unique<QVCOffscreenSlate>(10, 10);
    QVCDrawState* s = slate->GetDrawState();
    s->SetPenColour(QVCColour(1, 2, 3));
    {
        QVCSavedDrawState outer(slate.get());
        s->SetPenColour(QVCColour(4, 5, 6));
        s->SetClipRect(QVCRect(1, 1, 5, 5));
        {
            QVCSavedDrawState inner(slate.get());
            s->SetDrawMode(7);
            s->OffsetOrigin(3, 3);
        }
        // The inner guard undoes only what changed after it was made; the pen and clip set before
        // it stay until the outer one ends.
        EXPECT_EQ(s->m_DrawMode, 13u);
        EXPECT_EQ(s->m_LogicalRect, QVCRect(0, 0, 10, 10));
        EXPECT_EQ(s->m_Pen.m_Colour, QVCColour(4, 5, 6));
        EXPECT_EQ(s->m_ClipRegion.GetBox(), QVCRect(1, 1, 5, 5));
    }
    EXPECT_EQ(s->m_Pen.m_Colour, QVCColour(1, 2, 3));
    EXPECT_EQ(s->m_ClipRegion.GetBox(), QVCRect(0, 0, 32767, 32767));
    // A guard whose slate is destroyed first restores nothing.
    auto* orphan = new QVCSavedDrawState(slate.get());
    // This also destroys the state that s points to, so s must not be used from here on.
    slate.reset();
    delete orphan;
}

TEST_F(DrawStateTest, ColourSettersAnswerWhatTheyStored) {
    QVCDrawState s;
    EXPECT_EQ(s.SetTextColour(QVCColour(9, 8, 7)), QVCColour(9, 8, 7));
    EXPECT_EQ(s.SetBackColour(QVCColour(1, 1, 1)), QVCColour(1, 1, 1));
    EXPECT_EQ(s.GetTextColour(), QVCColour(9, 8, 7));
    EXPECT_EQ(s.m_TransparentText, 1u);
    EXPECT_EQ(s.m_Brush.m_Pattern[0], 0x55);
    EXPECT_EQ(s.m_Brush.m_Pattern[1], 0xAA);
    EXPECT_EQ(s.m_Font, nullptr);
    // Copies own their clip region.
    QVCDrawState copy(s);
    copy.SetClipRect(QVCRect(2, 2, 3, 3));
    EXPECT_EQ(s.m_ClipRegion.GetBox(), QVCRect(0, 0, 32767, 32767));
    // Assignment must duplicate the region as copying does: the boxes match but the handles
    // differ.
    s = copy;
    EXPECT_EQ(s.m_ClipRegion.GetBox(), QVCRect(2, 2, 3, 3));
    EXPECT_NE(s.m_ClipRegion.GetHandle(), copy.m_ClipRegion.GetHandle());
}

} // namespace
