/*
 * Checks how texts are broken into lines, placed in columns, hit-tested and walked, using a
 * fixed-metric face so that positions can be worked out by hand. A text is filled from a string,
 * from markup or through a builder; it then lays its paragraphs out in its frame, one after the
 * other, and stops at the first that does not fit. The lines hold character ranges and positions,
 * which drawing, hit tests and events use afterwards. Changing the frame lays the same paragraphs
 * out anew, so several tests look for leftovers of the earlier layout.
 */
#include "text/char_glyph.h"
#include "text/char_string.h"
#include "text/paragraph.h"
#include "text/text.h"
#include "text/text_builder.h"
#include "text_fixture.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>

using namespace text_test;

// The default style's font is System at 12 pixels: on the fixed-metric face every character advances 6,
// lines are 10 above the baseline and 2 below.
namespace {

// A plain copy of a laid-out line for comparing in one go. The range excludes its end, x is where
// the text starts, and the rectangle spans the column, not just the text.
struct Line {
    i32 first, end, x, baseline, left, top, right, bottom;
    bool operator==(const Line& o) const {
        return first == o.first && end == o.end && x == o.x && baseline == o.baseline && left == o.left &&
               top == o.top && right == o.right && bottom == o.bottom;
    }
};

// Lets the test framework print the values of lines that differ, in the order in which the
// expected lists are written.
std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << "{" << l.first << ", " << l.end << ", " << l.x << ", " << l.baseline << ", " << l.left << ", "
              << l.top << ", " << l.right << ", " << l.bottom << "}";
}

// The result is empty both for a paragraph that does not exist and for one that was not laid out;
// a test that cares which must look at the paragraph itself.
std::vector<Line> Lines(const QVCText& text, i32 paragraph = 0) {
    std::vector<Line> out;
    QVCParagraph* p = text.GetParagraph(paragraph);
    if (p == nullptr) return out;
    for (QVCTextLine* l = p->m_FirstLine; l; l = l->m_Next)
        out.push_back({l->m_First, l->m_End, l->m_X, l->m_Baseline, l->m_Rect[0], l->m_Rect[1], l->m_Rect[2],
                       l->m_Rect[3]});
    return out;
}

// Builds plain text with a paragraph format set on the builder's style first.
void Build(QVCText& text, const char* plain, void (*style)(QVCParFormat&)) {
    QVCPlainTextBuilder builder(&text);
    // A null style function leaves the default paragraph format.
    if (style) style(builder.Style().m_ParFormat);
    builder.Parse(plain);
}

// Horizontal and vertical pixels are converted apart because a device may have different
// resolutions in the two directions.
QVCDimension XPixels(i32 n) {
    return DimensionFromValue(n, kUnitXp);
}
QVCDimension YPixels(i32 n) {
    return DimensionFromValue(n, kUnitYp);
}

// At 6 pixels a character, a column of 60 takes "aaaa bbbb" (54) but not the third word (84 in
// all). The space at index 9 belongs to neither line, so the next starts at 10. A word too long is
// cut where the column ends, five characters in 30 pixels, and a line takes at least one character
// even where none fits, without which the layout could not advance. A hyphen stays on the line it
// ends. Width 0 means no limit, and the rectangle is then as wide as the text.
TEST(LayoutTest, LineBreaks) {
    struct Case {
        const char* name;
        const char* text;
        i32 width;
        std::vector<Line> lines;
    } cases[] = {
        {"words", "aaaa bbbb cccc", 60, {{0, 9, 0, 10, 0, 0, 60, 12}, {10, 14, 0, 22, 0, 12, 60, 24}}},
        {"exact fit", "aaaa bbbb", 54, {{0, 9, 0, 10, 0, 0, 54, 12}}},
        {"long word", "abcdefghijkl", 30,
         {{0, 5, 0, 10, 0, 0, 30, 12}, {5, 10, 0, 22, 0, 12, 30, 24}, {10, 12, 0, 34, 0, 24, 30, 36}}},
        {"narrower than a character", "abc", 4,
         {{0, 1, 0, 10, 0, 0, 4, 12}, {1, 2, 0, 22, 0, 12, 4, 24}, {2, 3, 0, 34, 0, 24, 4, 36}}},
        {"several spaces", "aa   bb", 24, {{0, 2, 0, 10, 0, 0, 24, 12}, {5, 7, 0, 22, 0, 12, 24, 24}}},
        {"after a hyphen", "aaa-bbb", 30, {{0, 4, 0, 10, 0, 0, 30, 12}, {4, 7, 0, 22, 0, 12, 30, 24}}},
        {"unbounded", "aaaa bbbb cccc", 0, {{0, 14, 0, 10, 0, 0, 84, 12}}},
        {"spaces only", "   ", 12, {{0, 1, 0, 10, 0, 0, 12, 12}}},
    };
    for (const Case& c : cases) {
        QVCText text;
        EXPECT_EQ(text.SetTextInColumns(c.text, 0, c.width, 1000, 1, 16), 1) << c.name;
        EXPECT_EQ(Lines(text), c.lines) << c.name;
    }
}

TEST(LayoutTest, SoftHyphenShowsOnlyAtALineEnd) {
    // The literal is in two parts because the letters b would otherwise be read as more digits of
    // the hexadecimal escape.
    QVCText narrow("aaa\xAD" "bbb", 0, 30, 1000, 1, 16);
    EXPECT_EQ(Lines(narrow), (std::vector<Line>{{0, 4, 0, 10, 0, 0, 30, 12}, {4, 7, 0, 22, 0, 12, 30, 24}}));
    QVCParagraph* p = narrow.GetParagraph(0);
    EXPECT_EQ(p->m_FirstLine->m_Width, 24); // the hyphen drawn
    QVCText wide("aaa\xAD" "bbb", 0, 100, 1000, 1, 16);
    EXPECT_EQ(wide.GetParagraph(0)->m_FirstLine->m_Width, 36); // the hyphen takes no room
    // Laid out again wider, the measures kept from the narrow layout do not bring the hyphen back.
    narrow.SetFrame(new QVCColumnFrame(100, 1000, 1, 16), 1);
    // The mark still counts as a character, so the single line ends at 7 although only six letters
    // have width.
    EXPECT_EQ(Lines(narrow), (std::vector<Line>{{0, 7, 0, 10, 0, 0, 100, 12}}));
    EXPECT_EQ(narrow.GetParagraph(0)->m_FirstLine->m_Width, 36);
    // Going back to the narrow frame must bring the hyphen's width in again: 4 * 6 = 24.
    narrow.SetFrame(new QVCColumnFrame(30, 1000, 1, 16), 1);
    EXPECT_EQ(narrow.GetParagraph(0)->m_FirstLine->m_Width, 24);
}

// The first line is 54 wide and the last 24. Right-justified lines end at 100 - 10 = 90, so they
// start at 36 and 66. Centred lines split what is left of the whole column: (100 - 54) / 2 = 23
// and (100 - 24) / 2 = 38.
TEST(LayoutTest, Justification) {
    struct Case {
        const char* name;
        u32 justify;
        i32 x0, x1;
    } cases[] = {{"left", 0, 12, 12}, {"centre", 1, 23, 38}, {"right", 2, 36, 66}, {"full", 3, 12, 12}};
    for (const Case& c : cases) {
        // Indents of 12 left and 10 right: a column of 100 leaves 78; "aaaa bbbb cccc" is 84 wide.
        QVCText text(nullptr, 0, 100, 1000, 1, 16);
        // Build takes a plain function pointer, so the lambda cannot capture; a static local is
        // reachable without capturing.
        static u32 justify;
        justify = c.justify;
        Build(text, "aaaa bbbb cccc", [](QVCParFormat& f) {
            f.m_Justify = justify;
            f.m_LeftIndents.Add(XPixels(12), -1);
            f.m_RightIndents.Add(XPixels(10), -1);
        });
        const std::vector<Line> lines = Lines(text);
        ASSERT_EQ(lines.size(), 2u) << c.name;
        EXPECT_EQ(lines[0].x, c.x0) << c.name;
        EXPECT_EQ(lines[1].x, c.x1) << c.name;
        // Indents move the text but do not narrow the line's rectangle, which still reaches the
        // column's edge.
        EXPECT_EQ(lines[0].right, 100) << c.name;
        QVCParagraph* p = text.GetParagraph(0);
        if (c.justify == 3) {
            // The first line is stretched to 78 at its one space, the last stays as it is.
            EXPECT_EQ(p->m_FirstLine->m_Width, 78);
            // Five characters advance 30, and the 24 pixels of stretch all fall on the one space
            // before this character.
            EXPECT_EQ(p->LineX(p->m_FirstLine, 5), 30 + 24);
            EXPECT_EQ(p->m_LastLine->m_Width, 24);
            EXPECT_TRUE(p->m_LastLine->m_Adjustments.empty());
        } else {
            EXPECT_EQ(p->m_FirstLine->m_Width, 54) << c.name;
        }
    }
}

// Eight characters take 48 of the 50 pixels, which leaves 2 for the gaps at indices 2 and 5, one
// for each. The character at 6 comes after both, so it starts at 36 + 2 = 38.
TEST(LayoutTest, JustifiedGapsAreSharedEvenly) {
    QVCText text(nullptr, 0, 50, 1000, 1, 16);
    Build(text, "aa bb cc dd", [](QVCParFormat& f) { f.m_Justify = 3; });
    QVCParagraph* p = text.GetParagraph(0);
    ASSERT_NE(p->m_FirstLine, nullptr);
    EXPECT_EQ(p->m_FirstLine->m_End, 8);
    ASSERT_EQ(p->m_FirstLine->m_Adjustments.size(), 2u);
    EXPECT_EQ(p->m_FirstLine->m_Adjustments[0].m_Index, 2);
    EXPECT_EQ(p->m_FirstLine->m_Adjustments[0].m_Extra, 1);
    EXPECT_EQ(p->m_FirstLine->m_Adjustments[1].m_Index, 5);
    EXPECT_EQ(p->LineX(p->m_FirstLine, 6), 38);
    i32 parts[3];
    // The parts must add up to the total for negative amounts too: -7 in three gives -2 for each,
    // and the remaining -1 goes to the first.
    DistributeEvenly(-7, parts, 3);
    EXPECT_EQ(parts[0], -3);
    EXPECT_EQ(parts[1], -2);
    EXPECT_EQ(parts[2], -2);
}

TEST(LayoutTest, LineDistances) {
    QVCText low(nullptr, 0, 30, 1000, 1, 16);
    // The least distance is measured between baselines: 10 + 20 = 30, where the lines' own height
    // would have given 22.
    Build(low, "aaaa bbbb", [](QVCParFormat& f) { f.m_MinLine = YPixels(20); });
    EXPECT_EQ(Lines(low), (std::vector<Line>{{0, 4, 0, 10, 0, 0, 30, 12}, {5, 9, 0, 30, 0, 12, 30, 32}}));

    // Lines closer than their own height take the difference from the line above's depth.
    QVCText tight(nullptr, 0, 30, 1000, 1, 16);
    Build(tight, "aaaa bbbb", [](QVCParFormat& f) { f.m_MaxLine = YPixels(8); });
    EXPECT_EQ(Lines(tight), (std::vector<Line>{{0, 4, 0, 10, 0, 0, 30, 10}, {5, 9, 0, 18, 0, 10, 30, 20}}));
    // The last line keeps its full depth, so the content ends at 18 + 2 = 20.
    EXPECT_EQ(tight.m_ContentHeight, 20);

    QVCText spaced(nullptr, 0, 30, 1000, 1, 16);
    Build(spaced, "aaaa bbbb\ncc", [](QVCParFormat& f) {
        f.m_SpaceAbove = YPixels(5);
        f.m_SpaceBelow = YPixels(3);
        f.m_Leading = YPixels(1);
    });
    // The first baseline is 5 above + 1 leading + 10 = 16 and the line ends at 18. The second
    // follows at 18 + 1 + 10 = 29 and ends at 29 + 2 + 3 = 34, since the space below belongs to
    // the paragraph's last line.
    EXPECT_EQ(Lines(spaced, 0), (std::vector<Line>{{0, 4, 0, 16, 0, 0, 30, 18}, {5, 9, 0, 29, 0, 18, 30, 34}}));
    // The next paragraph adds its own space above to the one before's space below: 34 + 5 + 1 + 10
    // = 50.
    EXPECT_EQ(Lines(spaced, 1), (std::vector<Line>{{0, 2, 0, 50, 0, 34, 30, 55}}));
    EXPECT_EQ(spaced.GetParagraph(1)->m_Top, 34);
    QVCParagraph* first = spaced.GetParagraph(0);
    i32 above = 0, below = 0;
    first->LineSpace(first->m_FirstLine, &above, &below);
    EXPECT_EQ(above, 11); // 16 less the 5 above the paragraph
    EXPECT_EQ(below, 2);
    first->LineSpace(first->m_LastLine, &above, &below);
    EXPECT_EQ(above, 11);
    EXPECT_EQ(below, 2); // 5 less the 3 below the paragraph
    i32 paragraphs = 0, lines = 0;
    // The walk crosses paragraphs and adds to the counters as it goes: two lines on, one paragraph
    // on. PrevLine takes the same amounts off, so one pair of counters can follow a walk in both
    // directions.
    QVCTextLine* third = NextLine(NextLine(first->m_FirstLine, &paragraphs, &lines), &paragraphs, &lines);
    EXPECT_EQ(third, spaced.GetParagraph(1)->m_FirstLine);
    EXPECT_EQ(paragraphs, 1);
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(NextLine(third), nullptr);
    EXPECT_EQ(PrevLine(third, &paragraphs, &lines), first->m_LastLine);
    EXPECT_EQ(paragraphs, 0);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(PrevLine(first->m_FirstLine), nullptr);
}

// The second column starts at 30 + 10 = 40, and its lines begin again at the top.
TEST(LayoutTest, ColumnsAndOverflow) {
    // Two columns of two lines each, 10 apart.
    QVCText fits("aaaa bbbb cccc dddd", 0, 30, 24, 2, 10);
    EXPECT_EQ(fits.m_Status, 1);
    EXPECT_EQ(Lines(fits), (std::vector<Line>{{0, 4, 0, 10, 0, 0, 30, 12},
                                              {5, 9, 0, 22, 0, 12, 30, 24},
                                              {10, 14, 40, 10, 40, 0, 70, 12},
                                              {15, 19, 40, 22, 40, 12, 70, 24}}));
    // The content height runs on through the columns, 24 in the first and 24 in the second.
    EXPECT_EQ(fits.m_ContentHeight, 48);
    EXPECT_TRUE(fits.GetFrame()->Contains(45, 5));
    EXPECT_FALSE(fits.GetFrame()->Contains(35, 5)); // in the gap
    EXPECT_FALSE(fits.GetFrame()->Contains(75, 5));
    // The bottom edge is outside: a frame 24 high contains y up to 23.
    EXPECT_FALSE(fits.GetFrame()->Contains(5, 24));

    QVCText over("aaaa bbbb cccc dddd eeee", 0, 30, 24, 2, 10);
    // The fifth word finds no room in either column. The status tells of it, while the four lines
    // already placed remain.
    EXPECT_EQ(over.m_Status, 0);
    EXPECT_EQ(Lines(over).size(), 4u);

    // A line that does not fit the room left moves to the next column's top.
    QVCText moved("aaaa bbbb cccc", 0, 30, 30, 2, 10);
    // Two lines use 24 of the 30 pixels; the third needs 12, so the 6 left over stay empty.
    EXPECT_EQ(Lines(moved).back(), (Line{10, 14, 40, 10, 40, 0, 70, 12}));

    // Paragraphs after the one that did not fit are not laid out.
    QVCText rest("aaaa bbbb cccc\ndd", 0, 30, 24, 1, 10);
    EXPECT_EQ(rest.m_Status, 0);
    EXPECT_EQ(rest.GetParagraphCount(), 2);
    EXPECT_EQ(rest.GetParagraph(1)->m_FirstLine, nullptr);
    // Laying out again in the same frame gives the same answer, so the result does not depend on
    // the earlier attempt.
    EXPECT_EQ(rest.Relayout(), 0);

    // Once a paragraph did not fit, a later one is not laid out even where it would fit.
    QVCText big(nullptr, 0, 60, 24, 1, 16);
    {
        QVCPlainTextBuilder b(&big);
        // A letter of 40 pixels cannot fit a frame 24 high, so even the first paragraph gets no
        // line.
        b.Style().SetFontFields(QVCFontDesc(QVCFontDesc::kTimesNewRoman, 40, 400, 0), QVCFontDesc::kCopyAll);
        b.AddChar('A');
        b.NewParagraph(0);
        // Back to the default font for the second paragraph, whose line would fit the frame if it
        // were tried.
        b.Style().SetFontFields(QVCFontDesc(), QVCFontDesc::kCopyAll);
        b.AddChar('d');
    }
    EXPECT_EQ(big.m_Status, 0);
    ASSERT_EQ(big.GetParagraphCount(), 2);
    EXPECT_EQ(big.GetParagraph(0)->m_FirstLine, nullptr);
    EXPECT_EQ(big.GetParagraph(1)->m_FirstLine, nullptr);
}

// Frames that make no sense must still end the layout with a definite status. A height of zero or
// less means no limit, and no columns means no room. A gap of -30 cancels the width of 30, so the
// columns lie on top of each other. Where the next column would start beyond the 32-bit range, it
// is not used, and the text stops after the two lines of the first.
TEST(LayoutTest, DegenerateFrames) {
    struct Case {
        const char* name;
        i32 width, height;
        u16 columns;
        i32 gap;
        u16 status;
        std::size_t lines;
    } cases[] = {
        {"no height: unlimited", 30, 0, 1, 16, 1, 3},
        {"negative height", 30, -5, 2, 16, 1, 3},
        {"no columns", 30, 100, 0, 16, 0, 0},
        {"negative gap, unbounded", 0, 100, 3, -50, 1, 1},
        {"gap cancelling the width", 30, 100, 3, -30, 1, 3},
        {"line taller than a column", 30, 5, 3, 16, 0, 0},
        {"columns past the coordinate range", 30, 24, 4, 0x7fffffff, 0, 2},
        {"a width past the coordinate range", 0x7fffffff, 24, 3, 0x7fffffff, 1, 1},
        {"many columns past the coordinate range", 0x7fffffff, 24, 6, 0x7fffffff, 1, 1},
        {"a gap far below zero", 30, 24, 3, -0x7fffffff, 1, 3},
    };
    for (const Case& c : cases) {
        QVCText text("aaaa bbbb cccc", 0, c.width, c.height, c.columns, c.gap);
        EXPECT_EQ(text.m_Status, c.status) << c.name;
        EXPECT_EQ(Lines(text).size(), c.lines) << c.name;
        QVCTextPos pos;
        i32 x, y;
        // The answers of these hit tests are not compared; they check that the search for a column
        // comes to an end in such frames, both near the origin and far to the right.
        text.HitTest(&pos, 1, 1, &x, &y, 0, 0);
        text.HitTest(&pos, 100000, 3, &x, &y, 0, 0);
        Canvas canvas(64, 32);
        text.GetFrame()->DrawColumnFrames(canvas.Slate(), 0, 0, QVCColour());
        // The offset is 15 below the largest 32-bit value, so adding a column's width to it would
        // pass the range.
        text.GetFrame()->DrawColumnFrames(canvas.Slate(), 0x7ffffff0, 0x7ffffff0, QVCColour());
    }
}

// Widths at the ends of the 32-bit range (pixel spaces of any size, indents far outside the frame under a drop
// capital) are held in range while lines are measured, placed and drawn: the layout finishes, and a line's
// start and width add up within the 32-bit range.
TEST(LayoutTest, HugeWidthsStayInRange) {
    // The spaces take the largest and smallest 32-bit values, singly and in rows whose sum passes
    // the range, and are combined with centring, right and full justification, since each works
    // out the line's start in its own way.
    const char* const texts[] = {
        "a\\[hsp\\|2147483647\\]b",
        "\\[hsp\\|2147483647\\]\\[hsp\\|2147483647\\]\\[hsp\\|2147483647\\]c",
        "a\\[hsp\\|-2147483648\\]\\[hsp\\|-2147483648\\]b",
        "\\[j\\|f\\]a b \\[hsp\\|2147483647\\] c d e f g h",
        "\\[j\\|c\\]a \\[hsp\\|2147483647\\]\\[hsp\\|2147483647\\]",
        "\\[j\\|r\\]a \\[hsp\\|2147483647\\]\\[k\\|99999in\\]b",
        "\\[in\\|99999in,1,-99999in,5\\]\\[drop\\|W\\]ords of a paragraph under a drop capital",
        "\\[in\\|99999in,1000\\]\\[drop\\|W\\]ords of a paragraph under a drop capital",
    };
    for (const char* markup : texts)
        for (i32 width : {100, 0}) {
            SCOPED_TRACE(std::string(markup) + " in width " + std::to_string(width));
            QVCText text(markup, QVCText::kMarkup, width, 1000, 1, 16);
            ASSERT_NE(text.m_First, nullptr);
            for (QVCParagraph* p = text.m_First; p; p = p->m_Next)
                for (QVCTextLine* l = p->m_FirstLine; l; l = l->m_Next) {
                    // The values are widened before the absolute value is taken: the smallest
                    // 32-bit number has no positive counterpart in 32 bits, and the sum may need
                    // more too.
                    EXPECT_LE(std::abs(static_cast<i64>(l->m_X)) + std::abs(static_cast<i64>(l->m_Width)),
                              i64{INT32_MAX});
                }
            Canvas canvas(120, 60);
            text.Draw(canvas.Slate(), 0, 0);
            QVCTextPos pos;
            i32 x = 0, y = 0;
            text.HitTest(&pos, 50, 5, &x, &y, 1, 0);
            QVCCharString written;
            text.Write(written, 2, 0x2);
            // Format 2 is markup, so what was written can be read back; the number of paragraphs
            // must survive the trip.
            QVCText again(written.Text(), QVCText::kMarkup, width, 1000, 1, 16);
            EXPECT_EQ(again.GetParagraphCount(), text.GetParagraphCount());
        }
}

// Carriage return and line feed together make one break and leave no character behind. Two breaks
// in a row make an empty paragraph, which still has a line of full height with the range 0 to 0.
TEST(LayoutTest, EmptyParagraphsAndLines) {
    QVCText text("a\r\nb", 0, 60, 1000, 1, 16);
    EXPECT_EQ(text.GetParagraphCount(), 2);
    EXPECT_EQ(text.GetParagraph(0)->GetGlyphCount(), 1u);
    EXPECT_EQ(text.GetParagraph(1)->GetGlyphCount(), 1u);

    QVCText blank("a\n\nb", 0, 60, 1000, 1, 16);
    ASSERT_EQ(blank.GetParagraphCount(), 3);
    EXPECT_EQ(blank.GetParagraph(1)->GetGlyphCount(), 0u);
    EXPECT_EQ(Lines(blank, 1), (std::vector<Line>{{0, 0, 0, 22, 0, 12, 60, 24}}));
    EXPECT_EQ(blank.m_ContentHeight, 36);
    i32 p, l, c;
    blank.GetCounts(&p, &l, &c);
    EXPECT_EQ(p, 3);
    EXPECT_EQ(l, 3);
    // Paragraph breaks are not counted as characters.
    EXPECT_EQ(c, 2);

    QVCText none;
    // A null or empty text is accepted but adds no paragraph, not even an empty one.
    EXPECT_EQ(none.SetText(nullptr, 0), 1);
    EXPECT_EQ(none.SetText("", 0), 1);
    EXPECT_EQ(none.GetParagraphCount(), 0);
    EXPECT_TRUE(none.GetBounds().IsEmpty());
    EXPECT_EQ(none.GetParagraph(3), nullptr);
}

// An empty paragraph gets one run of no length in the default character format, whatever the style holds;
// its line takes its height from the paragraph's font.
TEST(LayoutTest, AnEmptyParagraphHasOneDefaultRun) {
    QVCText text(nullptr, 0, 60, 1000, 1, 16);
    {
        QVCPlainTextBuilder b(&text);
        // Values unlike the defaults, so that a run taking its format from the style would be
        // noticed.
        b.Style().m_CharFormat.m_TextColour = QVCColour(221, 9, 7);
        b.Style().m_CharFormat.m_Transparent = 0;
        b.NewParagraph(1);
    }
    const QVCParagraph* p = text.GetParagraph(0);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->m_Runs.size(), 1u);
    EXPECT_EQ(p->m_Runs[0].m_Length, 0u);
    EXPECT_TRUE(p->m_Runs[0].m_Format == QVCCharFormat());
    EXPECT_EQ(text.m_ContentHeight, 12);
}

// A builder adds to what the text already holds, and one that was never used adds nothing.
// NewParagraph with 1 makes an empty paragraph, and the end of the builder does not add a second
// one after it.
TEST(LayoutTest, BuildersAppendAndEndParagraphs) {
    QVCText text(nullptr, 0, 60, 1000, 1, 16);
    { QVCPlainTextBuilder unused(&text); }
    EXPECT_EQ(text.GetParagraphCount(), 0);
    {
        QVCPlainTextBuilder b(&text);
        b.NewParagraph(1);
    }
    EXPECT_EQ(text.GetParagraphCount(), 1);
    EXPECT_EQ(text.m_ContentHeight, 12);
    text.SetText("xx", 0);
    ASSERT_EQ(text.GetParagraphCount(), 2);
    // The new paragraph goes below the empty one, whose line took the first 12 pixels.
    EXPECT_EQ(Lines(text, 1), (std::vector<Line>{{0, 2, 0, 22, 0, 12, 60, 24}}));
    text.Clear();
    EXPECT_EQ(text.GetParagraphCount(), 0);
    EXPECT_EQ(text.m_ContentHeight, 0);

    // Trailing spaces go with their runs and kerns.
    QVCPlainTextBuilder b(&text);
    b.AddChar('a');
    b.AddKern(3);
    b.AddChar(' ');
    b.AddChar(0xA0);
    // The no-break space goes as well as the plain one, so only the letter a remains.
    b.TrimTrailingSpaces();
    EXPECT_EQ(b.GetGlyphCount(), 1u);
    b.DiscardParagraph();
    EXPECT_EQ(b.GetGlyphCount(), 0u);
    // With nothing pushed, a pop reports 0.
    EXPECT_EQ(b.PopStyle(), 0);
    b.PushStyle();
    b.Style().m_CharFormat.m_TextColour = QVCColour(2);
    b.AddChar('r');
    EXPECT_EQ(b.PopStyle(), 1);
    u32* length = nullptr;
    QVCGlyphRef g(GlyphForCode(b.Style().GetFont(), 'k'));
    // AddGlyph returns a pointer to the length of the run that the glyph went into, which shows
    // here whether a run was started or continued.
    length = b.AddGlyph(g);
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(*length, 1u); // a new run: the format changed back
}

// A mark is joined to the character before it. Where the pair exists as a character of its own, as
// e with an acute does, that character replaces the letter; otherwise a composite is made that
// keeps the letter's code.
TEST(LayoutTest, CombiningMarksJoinThePreviousLetter) {
    QVCText text(nullptr, 0, 100, 1000, 1, 16);
    {
        QVCPlainTextBuilder b(&text);
        b.AddChar(0x301); // nothing before it: dropped
        b.AddChar('e');
        b.AddChar(0x301);
        b.AddChar('q');
        b.AddChar(0x301);
    }
    QVCParagraph* p = text.GetParagraph(0);
    ASSERT_EQ(p->GetGlyphCount(), 2u);
    EXPECT_EQ(p->m_Glyphs[0]->CharCode(), 0xE9);
    // The pointers are compared: the joined letter is the font's own glyph and not a copy of it.
    EXPECT_EQ(p->m_Glyphs[0].Get(), GlyphForCode(text.GetParagraph(0)->m_Format.m_Font, 0xE9));
    EXPECT_EQ(p->m_Glyphs[1]->CharCode(), 'q');
    EXPECT_EQ(p->m_Glyphs[1]->IsOwned(), 1); // a composite
}

// At file level because the hook is a plain function pointer, so its lambda has nowhere else to
// keep the messages.
std::vector<std::string> g_Errors;

TEST(LayoutTest, MissingCharactersAndSharedGlyphsAreReported) {
    g_Errors.clear();
    // The hook is shared by the whole program, so the earlier one is kept and put back after the
    // builder is done.
    QVCTextErrorFunction previous = TextErrorHook;
    TextErrorHook = [](const char* m) { g_Errors.push_back(m); };
    QVCText text(nullptr, 0, 100, 1000, 1, 16);
    {
        QVCPlainTextBuilder b(&text);
        b.AddChar(0x4E00);
        b.AddSharedGlyph(-1);
        b.AddSharedGlyph(5000);
        QVCGlyphRef space(new QVCSpaceGlyph(0x2003, 7));
        // A registered glyph can be added once; its index gives nothing the second time.
        const i16 index = RegisterSharedGlyph(space);
        ASSERT_GE(index, 0);
        b.AddSharedGlyph(index);
        b.AddSharedGlyph(index); // taken already
    }
    TextErrorHook = previous;
    // One message each for the missing character, the two bad indices and the index used twice.
    ASSERT_EQ(g_Errors.size(), 4u);
    EXPECT_EQ(g_Errors[0], "Unicode character 4e00 is not available");
    QVCParagraph* p = text.GetParagraph(0);
    // The missing character leaves a question mark in its place, while the failed shared glyphs
    // leave nothing.
    ASSERT_EQ(p->GetGlyphCount(), 2u);
    EXPECT_EQ(p->m_Glyphs[0]->CharCode(), '?');
    EXPECT_EQ(p->m_Glyphs[1]->Width(), 7);
}

TEST(LayoutTest, FormatRuns) {
    QVCText text("abcdef", 0, 100, 1000, 1, 16);
    QVCParagraph* p = text.GetParagraph(0);
    ASSERT_EQ(p->m_Runs.size(), 1u);
    QVCCharFormat red;
    red.m_TextColour = QVCColour(3);
    // The range excludes its end, so the single run splits into lengths of 2, 2 and 2.
    p->SetFormat(2, 4, red);
    ASSERT_EQ(p->m_Runs.size(), 3u);
    EXPECT_EQ(p->m_Runs[0].m_Length, 2u);
    EXPECT_EQ(p->m_Runs[1].m_Length, 2u);
    EXPECT_EQ(p->m_Runs[1].m_Format, red);
    i32 s, e;
    EXPECT_EQ(p->RunOf(3, &s, &e), &p->m_Runs[1]);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(e, 4);
    // An index past the end gives the first run, not null, so callers must check the range
    // themselves if it matters.
    EXPECT_EQ(p->RunOf(99, &s, &e), &p->m_Runs[0]);
    QVCCharFormat ruled = QVCCharFormat();
    ruled.m_RuleColour = QVCColour(5); // differs in the rule colour only: joins its neighbours
    // Runs that compare equal are joined, and the comparison leaves out the rule colour, so the
    // three runs become one again.
    p->SetFormat(2, 4, ruled);
    EXPECT_EQ(p->m_Runs.size(), 1u);
    // An empty range must not leave a run of no length behind.
    p->SetFormat(4, 4, red);
    EXPECT_EQ(p->m_Runs.size(), 1u);
}

// Without rounding, a point belongs to the character it lies in: x = 8 is in the second, which
// starts at 6. With rounding, x = 10 goes to the nearer boundary, 12. On the second line, x = 13
// is two characters on from index 10. An exact test fails beyond the text, while the other takes
// the line's end, or the end of the text below the last line. Outside the frame both fail, and a
// failure sets the position to -1 and the coordinates to 0.
TEST(HitTestTest, PointsAndPositions) {
    QVCText text("aaaa bbbb cccc", 0, 60, 1000, 1, 16);
    struct Case {
        const char* name;
        i32 x, y;
        u16 round, exact;
        u16 found;
        QVCTextPos pos;
        i32 outX, baseline;
    } cases[] = {
        {"first character", 0, 0, 0, 1, 1, {0, 0}, 0, 10},
        {"inside a character", 8, 5, 0, 1, 1, {0, 1}, 6, 10},
        {"rounded to the nearer boundary", 10, 5, 1, 1, 1, {0, 2}, 12, 10},
        {"not rounded when the left is nearer", 8, 5, 1, 1, 1, {0, 1}, 6, 10},
        {"second line", 13, 12, 0, 1, 1, {0, 12}, 12, 22},
        {"right of the text, not exact", 58, 3, 0, 0, 1, {0, 9}, 54, 10},
        {"right of the text, exact", 58, 3, 0, 1, 0, {-1, -1}, 0, 0},
        {"below the text, not exact", 5, 200, 0, 0, 1, {QVCTextPos::kEnd, QVCTextPos::kEnd}, 0, 0},
        {"below the text, exact", 5, 200, 0, 1, 0, {-1, -1}, 0, 0},
        {"outside the frame", -1, 3, 0, 0, 0, {-1, -1}, 0, 0},
        {"past the bottom of the frame", 5, 5000, 0, 0, 0, {-1, -1}, 0, 0},
    };
    for (const Case& c : cases) {
        // The starting values appear in no expected result, so an output left unset is noticed.
        QVCTextPos pos{7, 7};
        i32 x = -5, y = -5;
        EXPECT_EQ(text.HitTest(&pos, c.x, c.y, &x, &y, c.round, c.exact), c.found) << c.name;
        EXPECT_EQ(pos.m_Para, c.pos.m_Para) << c.name;
        EXPECT_EQ(pos.m_Char, c.pos.m_Char) << c.name;
        EXPECT_EQ(x, c.outX) << c.name;
        EXPECT_EQ(y, c.baseline) << c.name;
    }
    // A justified line without spaces keeps its characters at the left of its width.
    QVCText broken(nullptr, 0, 32, 1000, 1, 16);
    Build(broken, "abcdefghij kl", [](QVCParFormat& f) { f.m_Justify = 3; });
    QVCTextPos at;
    i32 ax = 0, ay = 0;
    // Full justification widens the line to 32 although it has no space to stretch. Its five
    // characters still end at 30, so x = 31 is inside the line but past the last of them.
    ASSERT_EQ(broken.GetParagraph(0)->m_FirstLine->m_Width, 32);
    EXPECT_EQ(broken.HitTest(&at, 31, 3, &ax, &ay, 0, 1), 1);
    EXPECT_EQ(at, (QVCTextPos{0, 5}));
    EXPECT_EQ(ax, 30);

    QVCText empty(nullptr, 0, 60, 1000, 1, 16);
    QVCTextPos pos;
    i32 x, y;
    // A text without paragraphs answers with its end, but never to an exact test.
    EXPECT_EQ(empty.HitTest(&pos, 5, 5, &x, &y, 0, 0), 1);
    EXPECT_EQ(pos.m_Para, QVCTextPos::kEnd);
    EXPECT_EQ(empty.HitTest(&pos, 5, 5, &x, &y, 0, 1), 0);
    QVCParagraph* p = text.GetParagraph(0);
    // CharAtX holds points to the line: 31 / 6 gives character 5, and 500 gives the line's end at
    // 9.
    EXPECT_EQ(p->CharAtX(p->m_FirstLine, 0, 0), 0);
    EXPECT_EQ(p->CharAtX(p->m_FirstLine, 31, 0), 5);
    EXPECT_EQ(p->CharAtX(p->m_FirstLine, 500, 0), 9);
    EXPECT_EQ(p->LineX(p->m_FirstLine, 3), 18);
    // The space dropped at the break, index 9, counts with the line before it, and an index past
    // the end gives the last line.
    EXPECT_EQ(p->LineOf(9), p->m_FirstLine);
    EXPECT_EQ(p->LineOf(10), p->m_LastLine);
    EXPECT_EQ(p->LineOf(500), p->m_LastLine);
}

// Normalising brings any position into the text. A paragraph past the last becomes the end of the
// text whatever the character was, so (9, 0) becomes (2, 3); a character past its paragraph's end
// is moved to that end.
TEST(TextPosTest, NormaliseAndStep) {
    QVCText text("ab\n\ncde", 0, 100, 1000, 1, 16);
    struct Case {
        QVCTextPos in, out;
    } cases[] = {{{-3, -3}, {0, 0}}, {{0, 9}, {0, 2}}, {{9, 0}, {2, 3}}, {{QVCTextPos::kEnd, QVCTextPos::kEnd}, {2, 3}},
                 {{1, 4}, {1, 0}}};
    for (const Case& c : cases) {
        QVCTextPos p = c.in;
        p.Normalise(text);
        EXPECT_EQ(p, c.out) << c.in.m_Para << "," << c.in.m_Char;
    }
    // The end of a paragraph is a position of its own, so stepping from (0, 2) reaches (1, 0), and
    // the empty paragraph has that one position only.
    QVCTextPos p{0, 2};
    EXPECT_TRUE(p.Next(text));
    EXPECT_EQ(p, (QVCTextPos{1, 0}));
    EXPECT_TRUE(p.Next(text));
    EXPECT_EQ(p, (QVCTextPos{2, 0}));
    EXPECT_TRUE(p.Prev(text));
    EXPECT_EQ(p, (QVCTextPos{1, 0}));
    EXPECT_TRUE(p.Prev(text));
    EXPECT_EQ(p, (QVCTextPos{0, 2}));
    QVCTextPos start{0, 0}, end{2, 3};
    // At either end of the text a step reports false.
    EXPECT_FALSE(start.Prev(text));
    EXPECT_FALSE(end.Next(text));
}

// A glyph that answers a click with a link target.
class LinkGlyph : public QVCSpaceGlyph {
public:
    LinkGlyph() : QVCSpaceGlyph(0xFFFF, 20) {}
    QVCGlyph* Clone() override { return new LinkGlyph(*this); }
    // With the baseline at 10, a height of 8 makes the glyph cover the clicks at y = 5.
    i32 Height() override { return 8; }
    QVCTextEventResult& OnMouseDown(QVCTextEventResult& r, const QVCTextEvent& e) override {
        r.m_Code = 8;
        // The result carries the pointer as an integer. A string literal lives as long as the
        // program, so the pointer outlasts the glyph.
        r.m_Data = reinterpret_cast<uintptr_t>("target");
        m_Seen = e;
        return r;
    }
    // Static, so the test can read the event without holding the glyph itself.
    static QVCTextEvent m_Seen;
};
QVCTextEvent LinkGlyph::m_Seen;

TEST(TextEventTest, EventsGoToTheGlyphUnderThePoint) {
    QVCText text(nullptr, 0, 100, 1000, 1, 16);
    {
        QVCPlainTextBuilder b(&text);
        b.AddChar('a');
        QVCGlyphRef link(new LinkGlyph);
        b.AddGlyph(link);
    }
    QVCTextEvent e;
    EXPECT_EQ(e.m_Code, 24u);
    EXPECT_EQ(e.m_Char, 0xFFFF);
    // The letter covers 0 to 6 and the link the next 20 pixels, so x = 10 is on the link, 3 on the
    // letter and 90 past both.
    e.m_X = 10;
    e.m_Y = 5;
    QVCTextEventResult r;
    text.OnMouseDown(r, e);
    EXPECT_EQ(r.m_Code, 8);
    EXPECT_STREQ(reinterpret_cast<const char*>(r.m_Data), "target");
    // The text enters itself as first receiver before it passes the event on, so the glyph can
    // tell where the event came from.
    EXPECT_EQ(LinkGlyph::m_Seen.m_Receiver[0], reinterpret_cast<uintptr_t>(&text));
    QVCTextEventResult other;
    text.OnKey(other, e); // the glyph answers clicks only
    EXPECT_EQ(other.m_Code, 0);
    e.m_X = 3;
    text.OnMouseDown(r, e); // a character glyph answers nothing
    EXPECT_EQ(r.m_Code, 0);
    e.m_X = 90;
    // Set beforehand to show that the result is cleared even when no glyph takes the event.
    r.m_Code = 5;
    text.OnMouseDown(r, e); // no glyph there
    EXPECT_EQ(r.m_Code, 0);
}

} // namespace

#include "text/text_iterator.h"

namespace {

// The iterator visits characters and also the end of each paragraph, where there is no run. Its
// run fields follow the position, so they must be read anew after every step.
TEST(TextIteratorTest, WalksCharactersRunsAndParagraphs) {
    QVCText text("abcd\nef", 0, 100, 1000, 1, 16);
    QVCCharFormat red;
    red.m_TextColour = QVCColour(3);
    text.GetParagraph(0)->SetFormat(2, 4, red);
    {
        QVCPlainTextBuilder b(&text); // a kern in a third paragraph
        b.AddChar('g');
        b.AddKern(4);
        b.AddChar('h');
    }
    QVCTextIterator it;
    it.Start(&text, nullptr, nullptr);
    EXPECT_EQ(it.m_Pos, (QVCTextPos{0, 0}));
    EXPECT_EQ(it.m_RunStart, 0);
    EXPECT_EQ(it.m_RunEnd, 2);
    // Two steps reach index 2, where the second run starts.
    ASSERT_TRUE(it.Next());
    ASSERT_TRUE(it.Next());
    EXPECT_EQ(it.m_RunStart, 2); // the next run
    EXPECT_EQ(it.m_Run->m_Format, red);
    EXPECT_TRUE(it.SkipToRunEnd());
    EXPECT_EQ(it.m_Pos, (QVCTextPos{0, 4}));
    EXPECT_EQ(it.m_Run, nullptr); // a paragraph end
    // With no run, the start holds the largest 32-bit value, which no character index reaches
    // here.
    EXPECT_EQ(it.m_RunStart, 0x7fffffff);
    // False means that the iterator was at the paragraph's end already and did not move.
    EXPECT_FALSE(it.SkipToParagraphEnd());
    ASSERT_TRUE(it.Next());
    EXPECT_EQ(it.m_Pos, (QVCTextPos{1, 0}));
    ASSERT_TRUE(it.Prev());
    EXPECT_EQ(it.m_Pos, (QVCTextPos{0, 4}));
    ASSERT_TRUE(it.Prev());
    EXPECT_EQ(it.m_Pos, (QVCTextPos{0, 3}));
    EXPECT_EQ(it.m_Run->m_Format, red);

    // A range: from (0, 1) to (1, 1), started at its end.
    const QVCTextPos from{0, 1}, to{1, 1};
    // The second and third arguments bound the walk and the fourth is where it starts; without it
    // the walk starts at the range's beginning, and null bounds take in the whole text.
    it.Start(&text, &from, &to, &to);
    EXPECT_FALSE(it.Next());
    int steps = 0;
    while (it.Prev())
        ++steps;
    EXPECT_EQ(steps, 5); // (1,1) (1,0) (0,4) (0,3) (0,2) to (0,1)
    EXPECT_EQ(it.m_Pos, from);
    it.Start(&text, &from, &to);
    // The three moves go from (0, 1) to (0, 4), over to (1, 0), and then to (1, 1), although that
    // paragraph ends at 2.
    EXPECT_TRUE(it.SkipToParagraphEnd());
    EXPECT_TRUE(it.Next());
    EXPECT_TRUE(it.SkipToParagraphEnd()); // clamped to the range end
    EXPECT_EQ(it.m_Pos, to);

    const QVCTextPos kern{2, 1};
    it.Start(&text, nullptr, nullptr, &kern);
    // A kern belongs to the character after it, so it is found at h and not at g.
    EXPECT_EQ(it.CurrentKern(), 4);
    EXPECT_TRUE(it.Prev());
    EXPECT_EQ(it.CurrentKern(), 0);

    QVCText empty;
    it.Start(&empty, nullptr, nullptr);
    EXPECT_FALSE(it.Next());
    EXPECT_FALSE(it.Prev());
}

// Laid out again in a frame too small for it, a text keeps no lines of the paragraphs after the one that
// did not fit: nothing is drawn or hit where they lay before.
TEST(LayoutTest, RelayoutDropsTheLinesOfParagraphsItDoesNotReach) {
    // At 60 wide the three paragraphs take one line each, 36 pixels in all.
    QVCText text("aaaa bbbb\ncccc\ndddd", 0, 60, 100, 1, 16);
    ASSERT_EQ(text.m_Status, 1);
    ASSERT_NE(text.GetParagraph(2)->m_FirstLine, nullptr);
    // The smaller frame breaks the first paragraph in two. Its second line would end at 24, past
    // the height of 20, so the layout stops there with one line placed.
    text.SetFrame(new QVCColumnFrame(30, 20, 1, 16), 1);
    EXPECT_EQ(text.m_Status, 0);
    EXPECT_EQ(text.GetParagraph(1)->m_FirstLine, nullptr);
    EXPECT_EQ(text.GetParagraph(2)->m_FirstLine, nullptr);
    i32 paragraphs = 0, lines = 0;
    // A null pointer stands for a count that is not wanted. The paragraphs still number three,
    // since losing lines does not remove them.
    text.GetCounts(&paragraphs, &lines, nullptr);
    EXPECT_EQ(paragraphs, 3);
    EXPECT_EQ(lines, 1);
    // The bounds cover the one line left, so a hit test or a redraw has nothing to find further
    // down.
    EXPECT_EQ(text.GetBounds(), QVCRect(0, 0, 30, 12));
    // Back in a frame with room, every paragraph is laid out again.
    text.SetFrame(new QVCColumnFrame(60, 100, 1, 16), 1);
    EXPECT_EQ(text.m_Status, 1);
    EXPECT_EQ(Lines(text, 2), (std::vector<Line>{{0, 4, 0, 34, 0, 24, 60, 36}}));
}

} // namespace
