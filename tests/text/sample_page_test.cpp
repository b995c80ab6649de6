/*
 * Runs the sample title on a headless screen and compares its pixels with a second layout of the
 * same column, made in the test by LayOutSampleColumn. That layout gives the expected place of
 * each line and glyph; the host gives what was really drawn. Layout positions are relative to the
 * column, so they are moved by the content and text offsets into the window, and by ClientToScreen
 * to the pixels of the frame.
 */
#include "engine/product.h"
#include "platform/headless/headless_backend.h"
#include "platform/window/window_manager.h"
#include "sample_host.h"
#include "sample_text.h"
#include "sample_title.h"
#include "text/boxes.h"
#include "text/paragraph.h"
#include "text/text.h"

#include <gtest/gtest.h>

// The front page of the sample title shows its column of text where the layout puts each line.
namespace {

TEST(SamplePageTest, TheColumnShowsTheLayoutsLineBreaks) {
    sampletitle::SampleHost host;
    ASSERT_TRUE(host.Start());
    ASSERT_EQ(host.ShownPage(), sampletitle::kFrontPage);
    const plat::HeadlessBackend& screen = host.Backend();

    QVCText text;
    sampletitle::LayOutSampleColumn(text);
    ASSERT_EQ(text.m_Status, 1);
    plat::Point origin{sampletitle::kContentLeft + sampletitle::kTextLeft,
                       sampletitle::kContentTop + sampletitle::kTextTop};
    // Changes origin in place from window to screen coordinates, which FramePixel is asked in.
    ASSERT_TRUE(plat::ClientToScreen(host.App()->GetMainWindow(), &origin));
    const int left = origin.x, top = origin.y;
    // Taken 3 pixels left of the column, just outside the strip scanned below, which begins at
    // left - 2.
    const u32 paper = screen.FramePixel(left - 3, top + 2);
    int lines = 0, inked = 0;
    for (QVCParagraph* p = text.GetParagraph(0); p; p = p->m_Next)
        for (QVCTextLine* l = p->m_FirstLine; l; l = l->m_Next, ++lines) {
            // Values no pixel can give: if last is still -1 after the scan, the line has no ink.
            int first = 10000, last = -1;
            for (int y = top + l->m_Rect[1]; y < top + l->m_Rect[3]; ++y)
                for (int x = left - 2; x < left + sampletitle::kTextWidth + 6; ++x)
                    if (screen.FramePixel(x, y) != paper) {
                        // Relative to the column's left edge, like m_X and m_Width. The scan
                        // reaches a little past both sides so that ink outside the column is
                        // noticed.
                        first = std::min(first, x - left);
                        last = std::max(last, x - left);
                    }
            if (l->m_Width == 0) {
                EXPECT_EQ(last, -1) << "line " << lines << " is empty";
                continue;
            }
            ++inked;
            // The ink starts at the line's start and ends within the last character's advance.
            EXPECT_GE(first, l->m_X) << "line " << lines;
            EXPECT_LE(first, l->m_X + 2) << "line " << lines;
            EXPECT_LE(last, l->m_X + l->m_Width) << "line " << lines;
            // A line at 0 with a width of 100 must have its first ink between 0 and 2 and its last
            // between 96 and 100.
            EXPECT_GE(last, l->m_X + l->m_Width - 4) << "line " << lines;
        }
    // Without this a layout that produced no lines would pass, as the loops would check nothing.
    EXPECT_GE(inked, 15);
    // Nothing below the last line.
    const int bottom = top + text.GetBounds().bottom;
    for (int y = bottom + 3; y < top + sampletitle::kTextBottom - sampletitle::kTextTop; ++y)
        for (int x = left; x < left + sampletitle::kTextWidth; ++x)
            ASSERT_EQ(screen.FramePixel(x, y), paper) << x << "," << y;
    host.Stop();
}

} // namespace

namespace {

// The column's markup: a drop capital, a figure from the picture cache and a hotspot that lights when clicked.
TEST(SamplePageTest, TheColumnsHotspotLightsWhenClicked) {
    sampletitle::SampleHost host;
    ASSERT_TRUE(host.Start());
    QVCText text;
    sampletitle::LayOutSampleColumn(text);
    QVCGlyph* hotspot = nullptr;
    QVCTextLine* line = nullptr;
    i32 x = 0;
    bool drop = false, figure = false;
    for (QVCParagraph* p = text.GetParagraph(0); p; p = p->m_Next)
        for (QVCTextLine* l = p->m_FirstLine; l; l = l->m_Next) {
            // Follows the pen along the line by adding up the glyph widths, which gives the
            // hotspot's left edge when it is reached.
            i32 at = l->m_X;
            for (i32 i = l->m_First; i < l->m_End; ++i) {
                QVCGlyph* g = p->m_Glyphs[static_cast<std::size_t>(i)].Get();
                drop |= i == 0 && dynamic_cast<QVCTextBlockGlyph*>(g) != nullptr && g->Height() > 15;
                if (auto* f = dynamic_cast<QVCFigureGlyph*>(g)) figure = f->m_Picture.m_Width == 40;
                if (dynamic_cast<QVCHotspotGlyph*>(g)) {
                    hotspot = g;
                    line = l;
                    x = at;
                }
                at += g->Width();
            }
        }
    EXPECT_TRUE(drop);
    EXPECT_TRUE(figure);
    ASSERT_NE(hotspot, nullptr);
    const int left = sampletitle::kContentLeft + sampletitle::kTextLeft + x;
    // Height counts upwards from the baseline, so subtracting it gives the top of the word.
    const int top = sampletitle::kContentTop + sampletitle::kTextTop + line->m_Baseline - hotspot->Height();
    // Two sets of coordinates are needed: left and top stay in the window for the click, origin
    // goes to the screen for reading pixels.
    plat::Point origin{left, top};
    ASSERT_TRUE(plat::ClientToScreen(host.App()->GetMainWindow(), &origin));
    const plat::HeadlessBackend& screen = host.Backend();
    auto count = [&](u32 colour) {
        int n = 0;
        for (int y = origin.y; y < origin.y + hotspot->Height(); ++y)
            for (int px = origin.x; px < origin.x + hotspot->Width(); ++px)
                n += screen.FramePixel(px, y) == colour;
        return n;
    };
    // The lit word stands on the highlight's black.
    const u32 black = 0xFF000000u;
    // Counted before the click, because the test rests on the change and not on one picture alone.
    const int before = count(black);
    host.ClickClient(left + 2, top + hotspot->Height() / 2);
    // Lets the host handle the click before the frame is read again.
    host.Pump();
    const int after = count(black);
    const int area = hotspot->Width() * hotspot->Height();
    // For a word of 40 by 12 pixels the area is 480: fewer than 120 may be black at first, and
    // more than 240 must be once the highlight fills it.
    EXPECT_LT(before, area / 4);
    EXPECT_GT(after, area / 2);
    host.Stop();
}

} // namespace
