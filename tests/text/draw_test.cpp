/*
 * Draws laid-out texts onto a small canvas and compares the set of marked pixels with ink computed
 * from fixed metrics. InkOf builds the expected set one character at a time through AddInk, and
 * AddBox adds plain rectangles such as highlight cells and outlines. Baselines follow from the
 * drawing origin plus 10 for the first line and 12 for each further one. Comparing whole sets
 * catches stray ink as well as missing ink.
 */
#include "text/paragraph.h"
#include "text/text.h"
#include "text/text_builder.h"
#include "text_fixture.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace text_test;

namespace {

using Pixels = std::set<std::pair<i32, i32>>;

// The ink of a fixed-metric 12-pixel character drawn with its pen at (x, baseline): one pixel narrower
// than its advance of 6, up to 6 above the baseline for small letters without ascenders, 10 for the rest,
// 2 below for descenders.
void AddInk(Pixels& out, char c, i32 x, i32 baseline) {
    if (c == ' ') return;
    const bool small = c >= 'a' && c <= 'z' && !std::strchr("bdfhklt", c);
    const i32 top = small ? 6 : 10;
    const i32 depth = std::strchr("gjpqy", c) ? 2 : 0;
    AddBox(out, x, baseline - top, x + 5, baseline + depth);
}

// gaps[i] is the extra space after character i, as justification adds it; characters past the end
// of the list get none.
Pixels InkOf(const char* text, i32 x, i32 baseline, const std::vector<i32>& gaps = {}) {
    Pixels out;
    for (std::size_t i = 0; text[i]; ++i) {
        AddInk(out, text[i], x, baseline);
        x += 6 + (i < gaps.size() ? gaps[i] : 0);
    }
    return out;
}

TEST(DrawTest, LinesAtTheirPlaces) {
    QVCText text("ab gh xy", 0, 30, 1000, 1, 16);
    Canvas canvas(60, 40);
    text.Draw(canvas.Slate(), 3, 4);
    // Five characters of 6 fill the width of 30, so "xy" wraps; its baseline is 4 + 10 + 12 = 26.
    Pixels expected = InkOf("ab gh", 3, 14);
    const Pixels second = InkOf("xy", 3, 26);
    expected.insert(second.begin(), second.end());
    EXPECT_EQ(canvas.Marked(), expected);
}

TEST(DrawTest, JustifiedGapsAndClipModes) {
    QVCText text(nullptr, 0, 50, 1000, 1, 16);
    {
        QVCPlainTextBuilder b(&text);
        b.Style().m_ParFormat.m_Justify = 3;
        b.Parse("aa bb cc dd");
    }
    Canvas canvas(60, 40);
    text.Draw(canvas.Slate(), 0, 0);
    // "aa bb cc" takes 48 of the 50 units, so its two spaces, at indices 2 and 5, get one unit
    // more each. The last line is not stretched.
    Pixels expected = InkOf("aa bb cc", 0, 10, {0, 0, 1, 0, 0, 1});
    const Pixels last = InkOf("dd", 0, 22);
    expected.insert(last.begin(), last.end());
    EXPECT_EQ(canvas.Marked(), expected);

    struct Case {
        const char* name;
        QVCRect clip;
        // Mode 0 takes lines that meet the clip, mode 1 compares heights alone, and mode 2 wants
        // the line wholly inside, so a bottom of 23 leaves out the second line, which spans 12 to
        // 24.
        u16 mode;
        bool first, second;
    } cases[] = {
        {"meets the first line", QVCRect(0, 0, 5, 2), 0, true, false},
        {"meets both", QVCRect(0, 11, 5, 13), 0, true, true},
        {"between top and bottom", QVCRect(200, 13, 300, 14), 1, false, true},
        {"wholly inside", QVCRect(0, 0, 50, 23), 2, true, false},
        {"wholly inside, both", QVCRect(0, 0, 50, 24), 2, true, true},
    };
    for (const Case& c : cases) {
        Canvas clipped(60, 40);
        text.Draw(clipped.Slate(), 0, 0, &c.clip, c.mode);
        Pixels want;
        // A chosen line is expected whole even though the clip may be 5 units wide: here the clip
        // selects lines and cuts no ink.
        if (c.first) want = InkOf("aa bb cc", 0, 10, {0, 0, 1, 0, 0, 1});
        if (c.second) want.insert(last.begin(), last.end());
        EXPECT_EQ(clipped.Marked(), want) << c.name;
    }
}

TEST(DrawTest, HighlightAndBackgrounds) {
    QVCText text("abc", 0, 60, 1000, 1, 16);
    QVCCharFormat high;
    high.m_Highlight = 1; // white on black
    text.GetParagraph(0)->SetFormat(1, 2, high);
    Canvas canvas(40, 20);
    text.Draw(canvas.Slate(), 0, 0);
    Pixels expected = InkOf("a", 0, 10);
    Pixels cell;
    // The highlighted cell is as wide as the character's advance and as high as the line, so it
    // also covers the space around the letter.
    AddBox(cell, 6, 0, 12, 12);
    for (const auto& p : InkOf("b", 6, 10))
        cell.erase(p); // the letter in white on the black cell
    expected.insert(cell.begin(), cell.end());
    const Pixels c = InkOf("c", 12, 10);
    expected.insert(c.begin(), c.end());
    EXPECT_EQ(canvas.Marked(), expected);
}

TEST(DrawTest, OverflowMark) {
    for (u16 mark : {0, 1}) {
        QVCText text("aaaa bbbb", 0, 30, 12, 1, 16);
        ASSERT_EQ(text.m_Status, 0);
        text.m_MarkOverflow = mark;
        Canvas canvas(40, 40);
        text.Draw(canvas.Slate(), 5, 6);
        Pixels expected = InkOf("aaaa", 5, 16);
        if (mark) {
            // The mark is a square of 16 units at the drawing origin and lies over the text.
            AddBox(expected, 5, 6, 21, 22);
            EXPECT_EQ(canvas.At(5, 6), canvas.At(20, 21));
            // (23,12) is in the ink of the fourth 'a' and right of the mark, which ends at 21.
            EXPECT_NE(canvas.At(5, 6), canvas.At(23, 12)); // red, not the black of the text
        }
        EXPECT_EQ(canvas.Marked(), expected) << mark;
    }
    QVCText empty;
    Canvas canvas(10, 10);
    empty.Draw(canvas.Slate(), 0, 0);
    EXPECT_TRUE(canvas.Marked().empty());
}

TEST(DrawTest, ColumnFrames) {
    QVCColumnFrame frame(10, 8, 2, 4);
    Canvas canvas(40, 20);
    frame.DrawColumnFrames(canvas.Slate(), 1, 2, QVCColour(0));
    Pixels expected;
    // The second column starts at 1 + 10 + 4 = 15: origin, column width and gap.
    for (i32 left : {1, 15}) {
        AddBox(expected, left, 2, left + 10, 3);
        AddBox(expected, left, 9, left + 10, 10);
        AddBox(expected, left, 2, left + 1, 10);
        AddBox(expected, left + 9, 2, left + 10, 10);
    }
    EXPECT_EQ(canvas.Marked(), expected);
    // A width of 0 sets no bound, so there is no outline to draw.
    QVCColumnFrame unbounded(0, 8, 2, 4);
    Canvas none(40, 20);
    unbounded.DrawColumnFrames(none.Slate(), 1, 2, QVCColour(0));
    EXPECT_TRUE(none.Marked().empty());
}

// A text that did not fit draws its lines that fit through a clip too: the paragraphs after, which hold no
// lines, do not make the drawing start past them.
TEST(DrawTest, ClippedDrawingOfATextThatDidNotFit) {
    QVCText text("aaaa bbbb cccc\ndd\nee", 0, 30, 24, 1, 16);
    ASSERT_EQ(text.m_Status, 0);
    ASSERT_EQ(text.GetParagraph(1)->m_FirstLine, nullptr);
    // The clip meets the second line alone, which spans 12 to 24; "cccc" would end at 36 and has
    // no line.
    const QVCRect clip(0, 13, 40, 24);
    Canvas canvas(40, 40);
    text.Draw(canvas.Slate(), 0, 0, &clip);
    EXPECT_EQ(canvas.Marked(), InkOf("bbbb", 0, 22));
}

} // namespace
