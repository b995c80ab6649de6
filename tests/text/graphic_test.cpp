/*
 * Exercises symbols that are drawn from small outline programs, both through markup and as glyphs
 * made directly. Program coordinates are thousandths of the symbol's size, counted right and up
 * from the origin on the baseline, so tests can work out the expected pixels by hand. The glyph
 * supplies the size, colour and written forms, while the program supplies the shape. Expected
 * boxes are compared with the set of marked pixels, so stray ink fails as well as missing ink.
 */
#include "text/char_string.h"
#include "text/formats.h"
#include "text/graphic_glyph.h"
#include "text/paragraph.h"
#include "text/text.h"
#include "text_fixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace text_test;

namespace {

using Pixels = std::set<std::pair<i32, i32>>;

// Gives null for a missing paragraph as well as an empty one. The pointer is borrowed from the
// text, which must stay alive while it is used.
QVCGlyph* FirstGlyph(QVCText& text) {
    QVCParagraph* p = text.GetParagraph(0);
    return p && p->GetGlyphCount() ? p->m_Glyphs[0].Get() : nullptr;
}

// The string is made with an explicit length because 16-bit output contains zero bytes.
std::string Written(QVCGlyph* glyph, u32 format) {
    QVCCharString out;
    glyph->WriteMarkup(out, format, 0x200, nullptr);
    return std::string(out.Text(), out.m_Length);
}

TEST(GraphicGlyphTest, SingleBondIsOneBarAboveTheBaseline) {
    QVCText text("\\[gg\\|sbond\\|100\\]", QVCText::kMarkup, 400, 400, 1, 16);
    QVCGlyph* bond = FirstGlyph(text);
    ASSERT_NE(bond, nullptr);
    EXPECT_EQ(bond->Width(), 100);
    EXPECT_EQ(bond->Height(), 37);
    EXPECT_EQ(bond->Depth(), 0);
    Canvas canvas(140, 240);
    bond->Draw(canvas.Slate(), 10, 200, QVCCharFormat());
    Pixels expected;
    // At size 100 from (10, 200), 80 is 8 pixels and gives x = 18, and 920 gives 102. Upwards, 380
    // gives y = 200 - 38 = 162 and 330 gives 167.
    AddBox(expected, 18, 162, 102, 167); // 80..920 across, 330..380 up
    EXPECT_EQ(canvas.Marked(), expected);
    EXPECT_EQ(Written(bond, 2), "\\[gg\\|sbond\\|100\\]");
}

TEST(GraphicGlyphTest, DrawnInTheTextColourOrTheHighlightedOne) {
    QVCGraphicGlyph bond(FindOutlineProgram("sbond"), 100);
    auto inkOf = [&](const QVCCharFormat& format) {
        Canvas canvas(140, 240);
        bond.Draw(canvas.Slate(), 10, 200, format);
        // This point lies inside the bar, which covers 18 to 102 across and 162 to 167 down at
        // this size and origin.
        return canvas.At(50, 164);
    };
    QVCCharFormat plain;
    plain.m_TextColour = QVCColour(3);
    plain.m_HighTextColour = QVCColour(6);
    // The two formats differ in the highlight mark alone, so a change of ink comes from choosing
    // the highlighted colour.
    QVCCharFormat lit = plain;
    lit.m_Highlight = 1;
    QVCCharFormat black;
    EXPECT_NE(inkOf(plain), inkOf(black));
    EXPECT_NE(inkOf(lit), inkOf(plain));
    // Rules out a highlighted symbol that falls back to the default colour 0, which would still
    // differ from plain.
    EXPECT_NE(inkOf(lit), inkOf(black));
}

// The same scale gives three separate bars: 210 to 260 lies 21 to 26 pixels above the baseline at
// 200, hence 174 to 179.
TEST(GraphicGlyphTest, BondsStackTheirBars) {
    QVCText text("\\[gg\\|tbond\\|100\\]", QVCText::kMarkup, 400, 400, 1, 16);
    QVCGlyph* bond = FirstGlyph(text);
    ASSERT_NE(bond, nullptr);
    EXPECT_EQ(bond->Height(), 49);
    Canvas canvas(140, 240);
    bond->Draw(canvas.Slate(), 10, 200, QVCCharFormat());
    Pixels expected;
    AddBox(expected, 18, 174, 102, 179); // 210..260
    AddBox(expected, 18, 159, 102, 164); // 360..410
    AddBox(expected, 18, 147, 102, 152); // 480..530
    EXPECT_EQ(canvas.Marked(), expected);
}

// An unknown name still makes a glyph, so it keeps its place in the paragraph. It has no extent,
// code or ink, and is written back without the name but with its size.
TEST(GraphicGlyphTest, UnknownNameIsAnEmptySymbol) {
    QVCText text("\\[gg\\|nosuch\\|20\\]", QVCText::kMarkup, 400, 400, 1, 16);
    QVCGlyph* empty = FirstGlyph(text);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->Width(), 0);
    EXPECT_EQ(empty->Height(), 0);
    EXPECT_EQ(empty->CharCode(), 0xFFFF);
    Canvas canvas(40, 40);
    empty->Draw(canvas.Slate(), 10, 30, QVCCharFormat());
    EXPECT_TRUE(canvas.Marked().empty());
    EXPECT_EQ(Written(empty, 2), "\\[gg\\|\\|20\\]");
}

TEST(GraphicGlyphTest, OutputsOtherThanMarkup) {
    QVCGraphicGlyph arrow(FindOutlineProgram("rarrlg"), 20);
    EXPECT_EQ(Written(&arrow, 0), "(long right arrow)");
    EXPECT_EQ(Written(&arrow, 3), "(long right arrow)");
    // The 16-bit form puts the low byte first, so 0x2192 becomes 92 21.
    EXPECT_EQ(Written(&arrow, 1), std::string("\x92\x21", 2));
    EXPECT_EQ(arrow.CharCode(), 0x2192);
    EXPECT_EQ(arrow.Width(), 30);
    EXPECT_EQ(arrow.Height(), 12);
    // Without a character of its own the 16-bit text spells the description.
    QVCGraphicGlyph bond(FindOutlineProgram("dbond"), 20);
    const std::string wide = Written(&bond, 1);
    // The 13 characters of the description take two bytes each, 26 in all.
    ASSERT_EQ(wide.size(), 2 * std::string("(double bond)").size());
    EXPECT_EQ(wide.substr(0, 4), std::string("(\0d\0", 4));
}

// Numbers collect until a command uses them. In the last case the moves end at 300 - 100 = 200
// across and 200 - 50 = 150 up; at size 100 that is (30, 185), and the bar of 100 by 100 reaches
// to (40, 175).
TEST(GraphicGlyphTest, ProgramTokens) {
    struct Case {
        const char* m_Program;
        i32 m_Left, m_Top, m_Right, m_Bottom; // the one box drawn at size 100 from (10, 200)
    } cases[] = {
        // A command empties the numbers: the bar is 50 across and no height, widened one up.
        {"80,330,o,840,x,50,R", 18, 166, 23, 167},
        // No width: widened one to the right.
        {"100,100,o,0,200,R", 20, 170, 21, 190},
        // Moves by each direction, then a bar from the reached point.
        {"300,r,100,l,200,u,50,d,100,100,R", 30, 175, 40, 185},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Program);
        Canvas canvas(140, 240);
        DrawOutlineProgram(canvas.Slate(), c.m_Program, 10, 200, 100);
        Pixels expected;
        AddBox(expected, c.m_Left, c.m_Top, c.m_Right, c.m_Bottom);
        EXPECT_EQ(canvas.Marked(), expected);
    }
    // A lone sign reads as 0; points and moves far outside draw nothing here.
    Canvas canvas(40, 40);
    DrawOutlineProgram(canvas.Slate(), "-,--,L,P,999999999999999999,-999999999999,o,zz,50,50,R,5,5,1,1,9,9,P", 10, 30, 20);
    EXPECT_TRUE(canvas.Marked().empty());
}

// The shapes are not compared pixel by pixel: there must be a fair amount of ink, and it must stay
// within the glyph's width and height. The far edges are allowed, and nothing may fall below the
// baseline at 80.
TEST(GraphicGlyphTest, ArrowIsFilledInsideItsBox) {
    QVCText text("\\[gg\\|rarrlg\\|40\\]\\[gg\\|rlhalg\\|40\\]", QVCText::kMarkup, 400, 400, 1, 16);
    QVCParagraph* p = text.GetParagraph(0);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GetGlyphCount(), 2u);
    for (u32 k = 0; k < 2; ++k) {
        QVCGlyph* g = p->m_Glyphs[k].Get();
        Canvas canvas(100, 100);
        g->Draw(canvas.Slate(), 10, 80, QVCCharFormat());
        const Pixels marked = canvas.Marked();
        EXPECT_GT(marked.size(), 100u);
        for (const auto& [x, y] : marked) {
            EXPECT_GE(x, 10);
            EXPECT_LE(x, 10 + g->Width());
            EXPECT_GE(y, 80 - g->Height());
            EXPECT_LE(y, 80);
        }
    }
}

} // namespace
