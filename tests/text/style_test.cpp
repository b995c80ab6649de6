#include "text/char_glyph.h"
#include "text/paragraph.h"
#include "text/text.h"
#include "text/text_builder.h"
#include "text_fixture.h"

#include <gtest/gtest.h>

using namespace text_test;

// The style's changes to each glyph added, and glyphs that take lines of their own or stretch.
namespace {

TEST(StyleGlyphTest, CaseSpacingAndItalics) {
    QVCText text(nullptr, 0, 1000, 1000, 1, 16);
    {
        QVCPlainTextBuilder b(&text);
        b.Style().SetFontFields(QVCFontDesc(QVCFontDesc::kTimesNewRoman, 20, 400, 0), QVCFontDesc::kCopyAll);
        b.Style().SetCaseMode(QVCStyleState::kCaseUpper);
        b.AddChar('a');
        b.AddChar('B');
        b.Style().SetCaseMode(QVCStyleState::kCaseSmallCaps);
        b.AddChar('c');
        b.AddChar('D');
        b.Style().SetCaseMode(QVCStyleState::kCaseLower);
        b.AddChar('E');
        b.Style().SetCaseMode(QVCStyleState::kCaseNone);
        b.Style().SetLetterSpacing(DimensionFromValue(3, kUnitXp));
        b.AddChar('f'); // the first after the change: no spacing
        b.AddChar('g');
        b.AddChar('h');
        b.Style().SetLetterSpacing(0);
        b.Style().SetMathItalic(1);
        b.AddChar('x');
        b.AddChar('1');
    }
    QVCParagraph* p = text.GetParagraph(0);
    ASSERT_EQ(p->GetGlyphCount(), 10u);
    const char expected[] = "ABCDefghx1";
    for (u32 i = 0; i < 10; ++i)
        EXPECT_EQ(p->m_Glyphs[i]->CharCode(), expected[i]) << i;
    EXPECT_EQ(p->m_Glyphs[2]->GetFont()->GetDesc().m_Size, 15); // small capitals at three quarters
    EXPECT_EQ(p->m_Glyphs[3]->GetFont()->GetDesc().m_Size, 20); // a capital stays as it is
    ASSERT_EQ(p->m_Kerns.size(), 2u);
    EXPECT_EQ(p->m_Kerns[0].m_Index, 6);
    EXPECT_EQ(p->m_Kerns[0].m_Extra, 3);
    EXPECT_EQ(p->m_Kerns[1].m_Index, 7);
    EXPECT_EQ(p->m_Glyphs[8]->GetFont()->GetDesc().m_Style & 1, 1u);  // a letter in italics
    EXPECT_EQ(p->m_Glyphs[9]->GetFont()->GetDesc().m_Style & 1, 0u);  // a digit is not
    // The kerns move what follows them.
    EXPECT_EQ(p->LineX(p->m_FirstLine, 7), 10 + 10 + 8 + 10 + 10 + 10 + 3 + 10);
}

// A glyph that stands in a line of its own beside the text.
class FigureGlyph : public QVCSpaceGlyph {
public:
    FigureGlyph() : QVCSpaceGlyph(0xFFFF, 30) {}
    QVCGlyph* Clone() override { return new FigureGlyph(*this); }
    i32 Height() override { return 20; }
    i32 Depth() override { return 4; }
    u16 IsFigureBlock() override { return 1; }
    u16 IsSpace() override { return 0; }
    u16 IsBreakPoint() override { return 0; }
};

// A space that takes the justification's extra width.
class StretchGlyph : public QVCSpaceGlyph {
public:
    StretchGlyph() : QVCSpaceGlyph(0xFFFF, 6) {}
    QVCGlyph* Clone() override { return new StretchGlyph(*this); }
    i32 Width() override { return m_Width + m_Stretch; }
    u16 IsSpace() override { return 1; }
    u16 IsBreakPoint() override { return 1; }
    u16 IsStretchable() override { return 1; }
    u16 SetStretch(i32 extra) override {
        m_Stretch = extra;
        return 1;
    }
    i32 m_Stretch = 0;
};

template <class G>
void AddOwn(QVCTextBuilder& b) {
    QVCGlyphRef g(new G);
    b.AddGlyph(g);
}

TEST(StyleGlyphTest, FigureBlocksTakeLinesOfTheirOwn) {
    struct Case {
        u32 justify;
        i32 x;
    } cases[] = {{0, 0}, {1, 15}, {2, 30}, {3, 15}};
    for (const Case& c : cases) {
        QVCText text(nullptr, 0, 60, 1000, 1, 16);
        {
            QVCPlainTextBuilder b(&text);
            b.Style().m_ParFormat.m_FigureJustify = c.justify;
            b.AddChar('a');
            AddOwn<FigureGlyph>(b);
            b.AddChar('b');
        }
        QVCParagraph* p = text.GetParagraph(0);
        ASSERT_NE(p->m_FirstLine, nullptr);
        QVCTextLine* line = p->m_FirstLine;
        EXPECT_EQ(line->m_Width, 12); // the figure takes no room in the running line
        EXPECT_EQ(line->m_Figures, 1);
        QVCTextLine* figure = line->m_Next;
        ASSERT_NE(figure, nullptr);
        EXPECT_EQ(figure->m_FigureLine, 1);
        EXPECT_EQ(figure->m_First, 1);
        EXPECT_EQ(figure->m_End, 2);
        EXPECT_EQ(figure->m_X, c.x) << c.justify;
        EXPECT_EQ(figure->m_Baseline, 12 + 20);
        EXPECT_EQ(figure->GetRect(), QVCRect(0, 12, 60, 36));
        EXPECT_EQ(text.m_ContentHeight, 36);
        EXPECT_EQ(p->LineOf(1), line);
        EXPECT_EQ(p->LineOf(2), line);
    }
    // No room for the figure in the last column.
    QVCText tight(nullptr, 0, 60, 30, 1, 16);
    {
        QVCPlainTextBuilder b(&tight);
        b.AddChar('a');
        AddOwn<FigureGlyph>(b);
    }
    EXPECT_EQ(tight.m_Status, 0);
}

TEST(StyleGlyphTest, StretchableGlyphsTakeTheJustification) {
    QVCText text(nullptr, 0, 40, 1000, 1, 16);
    {
        QVCPlainTextBuilder b(&text);
        b.Style().m_ParFormat.m_Justify = 3;
        b.AddChar('a');
        AddOwn<StretchGlyph>(b);
        b.AddChar('b');
        AddOwn<StretchGlyph>(b);
        b.AddChar('c');
    }
    QVCParagraph* p = text.GetParagraph(0);
    QVCTextLine* line = p->m_FirstLine;
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_Next, nullptr);
    EXPECT_EQ(line->m_Stretchables, 2);
    EXPECT_EQ(line->m_Width, 40); // stretched although it is the last line
    EXPECT_TRUE(line->m_Adjustments.empty());
    EXPECT_EQ(static_cast<StretchGlyph*>(p->m_Glyphs[1].Get())->m_Stretch, 5); // 10 shared by two
    EXPECT_EQ(static_cast<StretchGlyph*>(p->m_Glyphs[3].Get())->m_Stretch, 5);
    EXPECT_EQ(p->LineX(line, 4), 6 + 11 + 6 + 11);
}

} // namespace
