#include "graphics/display_host.h"
#include "graphics/offscreen_slate.h"
#include "headless_desktop.h"
#include "platform/gdi/gdi.h"
#include "program_palette_host.h"
#include "text/text.h"
#include "title/shaped_frame.h"

#include <gtest/gtest.h>
#include <memory>

using namespace testsupport;

namespace {

// Wide at the top, narrowing to half at y 100.
const ShapeOutline kFunnel = {{0, 0, 200}, {50, 100, 100}};

QVCLineSlot SlotAt(const QVCTextFrame& frame, i32 y) {
    QVCLineSlot slot; // preset as the layout presets it
    frame.GetLineSlot(y, slot);
    return slot;
}

TEST(ShapedFrameTest, MeasuresTheOutline) {
    const ShapeOutline outline = {{10, 5, 40}, {0, 20, 100}, {30, 65, 20}};
    ShapedTextFrame frame(&outline, 0, 1, 0, 4);
    EXPECT_EQ(frame.GetColumnWidth(), 100);
    EXPECT_EQ(frame.GetColumnHeight(), 60);
    EXPECT_EQ(frame.GetMaxPointWidth(), 100);
    EXPECT_EQ(frame.GetMaxPointY(), 65);
    EXPECT_TRUE(frame.IsSingleColumn());
    ShapedTextFrame empty(nullptr, 1, 2, 0, 4);
    EXPECT_EQ(empty.GetColumnWidth(), 0);
    EXPECT_EQ(empty.GetMaxPointWidth(), 0);
    EXPECT_EQ(empty.GetMaxPointY(), 0);
    EXPECT_FALSE(empty.IsSingleColumn());
}

TEST(ShapedFrameTest, LineSlotsFollowTheOutlineAtTheTopAndAtTheProbe) {
    struct Case {
        i16 columns;
        i32 gap;
        i32 y;
        i32 x, width, room;
        i16 column;
        u16 atTop, last;
    };
    const QVCLineSlot preset;
    const Case cases[] = {
        // The line at 50 is narrower below (30..170 at 60) than at its top (25..175).
        {1, 0, 50, 30, 140, 50, 0, 0, 1},
        {1, 0, 0, 5, 190, 100, 0, 1, 1},
        // The probe reaches the last sample exactly.
        {1, 0, 90, 50, 100, 10, 0, 0, 1},
        // The probe passes the last sample: the preset slot, where the layout stops.
        {1, 0, 95, preset.m_X, preset.m_Width, preset.m_Room, -1, 1, 1},
        // Past the last band.
        {1, 0, 100, preset.m_X, 0, 0, -1, 1, 1},
        // The second band holds the outline moved right by its width and the gap.
        {2, 10, 150, 240, 140, 50, 1, 0, 1},
        {2, 10, 50, 30, 140, 50, 0, 0, 0},
        {2, 10, 200, preset.m_X, 0, 0, -1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "columns " << c.columns << " y " << c.y);
        ShapedTextFrame frame(&kFunnel, 0, c.columns, c.gap, 10);
        const QVCLineSlot slot = SlotAt(frame, c.y);
        EXPECT_EQ(slot.m_X, c.x);
        EXPECT_EQ(slot.m_Width, c.width);
        EXPECT_EQ(slot.m_Room, c.room);
        EXPECT_EQ(slot.m_Column, c.column);
        EXPECT_EQ(slot.m_AtTop, c.atTop);
        EXPECT_EQ(slot.m_Last, c.last);
    }
}

TEST(ShapedFrameTest, OutlinesWithoutHeightOrOrderHoldNoBadSlot) {
    // One sample, or samples at one height: no line fits, and nothing is divided by the zero height.
    const ShapeOutline single = {{0, 0, 50}};
    const ShapeOutline flat = {{0, 30, 50}, {10, 30, 20}};
    for (const ShapeOutline* outline : {&single, &flat}) {
        ShapedTextFrame frame(outline, 0, 1, 0, 10);
        EXPECT_EQ(SlotAt(frame, 0).m_Column, -1);
        EXPECT_EQ(SlotAt(frame, 30).m_Column, -1);
    }
    // A pinch where the line and the probe disagree gives a one-pixel line, never an unbounded one.
    const ShapeOutline pinch = {{0, 0, 10}, {0, 10, 10}, {100, 20, 100}, {100, 200, 100}};
    ShapedTextFrame narrow(&pinch, 0, 1, 0, 10);
    const QVCLineSlot slot = SlotAt(narrow, 5);
    EXPECT_EQ(slot.m_Column, 0);
    EXPECT_EQ(slot.m_Width, 1);
    // Samples out of order are walked as they stand.
    const ShapeOutline shuffled = {{0, 100, 200}, {50, 0, 100}};
    ShapedTextFrame odd(&shuffled, 0, 1, 0, 10);
    EXPECT_EQ(odd.GetColumnHeight(), -100);
    EXPECT_EQ(SlotAt(odd, 50).m_Column, -1);
    EXPECT_EQ(odd.Contains(30, 50), 1);
    EXPECT_EQ(odd.Contains(10, 50), 0);
}

TEST(ShapedFrameTest, ContainsBetweenTheInterpolatedEnds) {
    ShapedTextFrame frame(&kFunnel, 0, 1, 0, 10);
    const struct {
        i32 x, y;
        u16 in;
    } cases[] = {{25, 50, 1}, {175, 50, 1}, {24, 50, 0}, {176, 50, 0}, {100, 100, 1},
                 {100, 0, 0}, {100, 101, 0}, {-1, 50, 0}, {10, -1, 0}, {1, 1, 1}};
    for (const auto& c : cases) EXPECT_EQ(frame.Contains(c.x, c.y), c.in) << c.x << "," << c.y;
}

TEST(ShapedFrameTest, AnOwningFrameDeletesItsOutlineAndItsCloneDoesNot) {
    auto* frame = new ShapedTextFrame(new ShapeOutline(kFunnel), 1, 1, 0, 10);
    QVCTextFrame* clone = frame->Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(SlotAt(*clone, 50).m_Width, 140);
    delete clone;
    // The outline outlives the clone (the sanitizer would see a use after free), and goes with its owner
    // (or it would leak).
    EXPECT_EQ(SlotAt(*frame, 50).m_X, 30);
    delete frame;
}

class ShapedFrameDrawTest : public ::testing::Test {
protected:
    void SetUp() override { SetDisplayHost(&m_Host); }
    void TearDown() override { SetDisplayHost(nullptr); }

    static u8 At(QVCOffscreenSlate& slate, i32 x, i32 y) {
        plat::BitmapDesc d;
        plat::GetObject(slate.GetBitmap().m_Bitmap, &d);
        const i32 row = slate.GetBitmap().m_TopDown ? y : d.bmHeight - 1 - y;
        return static_cast<const u8*>(slate.GetBitmap().m_Bits)[static_cast<std::size_t>(row) * d.bmWidthBytes + x];
    }
    static u8 IndexOf(QVCColour colour) {
        QVCOffscreenSlate probe(4, 4);
        const QVCRect all(0, 0, 4, 4);
        probe.FillRect(&all, colour);
        return At(probe, 1, 1);
    }

    HeadlessDesktop m_Desktop;
    ProgramPaletteHost m_Host;
};

TEST_F(ShapedFrameDrawTest, DrawsBothEndsWithADotAtEachCorner) {
    const ShapeOutline outline = {{0, 0, 30}, {10, 20, 10}};
    ShapedTextFrame frame(&outline, 0, 1, 0, 2);
    QVCOffscreenSlate slate(60, 40);
    ASSERT_TRUE(slate.IsValid());
    const QVCRect all(0, 0, 60, 40);
    const QVCColour white(255, 255, 255), line(0, 0, 255);
    slate.FillRect(&all, white);
    frame.DrawColumnFrames(&slate, 5, 5, line);
    const u8 dot = IndexOf(QVCColour(3)), blue = IndexOf(line), paper = IndexOf(white);
    for (const QVCPoint& corner : {QVCPoint(5, 5), QVCPoint(35, 5), QVCPoint(15, 25), QVCPoint(25, 25)}) {
        EXPECT_EQ(At(slate, corner.x, corner.y), dot);
        EXPECT_EQ(At(slate, corner.x + 1, corner.y), dot);
        EXPECT_EQ(At(slate, corner.x, corner.y + 1), dot);
        EXPECT_EQ(At(slate, corner.x - 3, corner.y), paper);
    }
    // Halfway down, the left end at x 10 and the right end at x 30.
    EXPECT_EQ(At(slate, 10, 15), blue);
    EXPECT_EQ(At(slate, 30, 15), blue);
    EXPECT_EQ(At(slate, 22, 15), paper);
    // A frame without width draws nothing.
    const ShapeOutline none = {{0, 0, 0}, {0, 20, 0}};
    ShapedTextFrame empty(&none, 0, 1, 0, 2);
    slate.FillRect(&all, white);
    empty.DrawColumnFrames(&slate, 5, 5, line);
    EXPECT_EQ(At(slate, 5, 5), paper);
}

TEST_F(ShapedFrameDrawTest, TextFlowsInsideTheOutline) {
    std::string words;
    for (int i = 0; i < 60; ++i) words += "word ";
    const ShapeOutline tall = {{0, 0, 300}, {100, 400, 100}};
    QVCText text(words.c_str(), QVCText::kPlain, new ShapedTextFrame(&tall, 0, 1, 0, 10), 1);
    const QVCParagraph* paragraph = text.GetParagraph(0);
    ASSERT_NE(paragraph, nullptr);
    ShapedTextFrame frame(&tall, 0, 1, 0, 10);
    i32 lines = 0;
    for (const QVCTextLine* l = paragraph->m_FirstLine; l != nullptr; l = l->m_Next, ++lines) {
        const QVCLineSlot slot = SlotAt(frame, l->m_RunningTop);
        EXPECT_GE(l->m_Rect[0], slot.m_X);
        EXPECT_LE(l->m_Rect[0] + l->m_Width, slot.m_X + slot.m_Width);
    }
    EXPECT_GT(lines, 2);
}

} // namespace
