#include "graphics/font.h"
#include "text/char_string.h"
#include "text/paragraph.h"
#include "text/text.h"
#include "text_fixture.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

using namespace text_test;

namespace {

// Sizes at the ends of what markup can say: spaces of two thousand million pixels, and dimensions that a
// printer of the finest resolution (one internal unit to the pixel) measures in as many pixels. Each text is
// laid out, drawn, hit-tested and written in every format without a sum leaving the 32-bit range.
struct Case {
    const char* m_Name;
    const char* m_Markup;
    bool m_Fine; // on the printer of one unit to the pixel, else on the screen
    i32 m_Width; // of the frame; 0 unbounded
};

const Case kCases[] = {
    {"CellSpanningColumnsAsWideAsLinesCanBe",
     "\\[table\\|\\[\\[\\[hsp\\|2000000000\\]\\]\\[\\[hsp\\|2000000000\\]\\]\\[\\[hsp\\|2000000000\\]\\]"
     "\\[\\[hsp\\|2000000000\\]\\]\\[\\[hsp\\|2000000000\\]\\]\\]\\[\\[x\\|s5\\]\\]\\]",
     false, 0},
    {"TextBlockOfManyWideColumns", "\\[text\\|x\\|0\\|99999in\\|0\\|64\\|99999in\\]", true, 200},
    {"BoxWithFramesWiderThanLines", "\\[dummy\\|1sp\\|1sp\\|\\|\\|0\\|99999in\\|99999in\\|99999in\\]", true,
     200},
    {"BoxWithATallCaptionFarBelow", "\\[dummy\\|1sp\\|1sp\\|\\[text\\|x\\|0\\|0\\|99999in\\]\\|\\|99999in\\]",
     true, 200},
    {"RuleOfTheLargestSizes", "\\[r\\|99999in\\|99999in\\|99999in\\|99999in\\|99999in\\|99999in\\|99999in\\]",
     true, 200},
    {"RuleDrawnAfterACharacter", "a\\[r\\|99999in\\]b", true, 200},
    {"PictureCharacterRaisedFarUp", "\\[bmchar\\|x\\|-99999in\\]", true, 200},
    {"TextBlockBelowItsBaseline", "\\[text\\|x\\|0\\|0\\|0\\|1\\|16\\|-99999in\\]", true, 200},
    {"FractionBarFarFromItsParts", "\\[over\\|a\\|b\\|0.075em\\|99999in\\]", true, 200},
    {"LargestLeading", "\\[le\\|99999in\\]a\\[par\\]b", true, 200},
    {"LeadingFarUpwards", "\\[le\\|-99999in\\]a\\[par\\]b", true, 200},
    {"LargestLeastLineDistance", "\\[minh\\|99999in\\]a\\[par\\]b", true, 200},
    {"LargestNegativeLineDistance", "\\[maxh\\|-99999in\\]a\\[par\\]b", true, 200},
    {"LargestSpaceAbove", "\\[above\\|99999in\\]a\\[par\\]b", true, 200},
    {"LargestSpaceBelow", "\\[below\\|99999in\\]a\\[par\\]b", true, 200},
    {"SymbolOfTheLargestSizeAfterACharacter", "a\\[gg\\|\\|99999999in\\]b c", true, 200},
    {"SuperscriptInTheLargestFont", "\\[h\\|99999in\\]\\[u\\]x", true, 200},
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.m_Markup;
}

class ExtremeSizesTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (GetParam().m_Fine) SetPrintMetrics(m_Printer.Slate(), 1, 1, 0);
    }
    void TearDown() override {
        if (GetParam().m_Fine) SetPrintMetrics(nullptr, 0, 0, 0);
    }
    QVCDeviceMetrics* Device() { return GetParam().m_Fine ? &GetPrintMetrics() : nullptr; }

    Canvas m_Printer{8, 8};
};

TEST_P(ExtremeSizesTest, LaysOutDrawsAndWrites) {
    const Case& c = GetParam();
    QVCText text(c.m_Markup, QVCText::kMarkup, c.m_Width, 0x7fffffff, 1, 16, Device());
    ASSERT_NE(text.m_First, nullptr);
    ASSERT_NE(text.m_First->m_FirstLine, nullptr);
    Canvas canvas(120, 80);
    text.Draw(canvas.Slate(), 0, 0);
    text.Draw(canvas.Slate(), -60, -40);
    QVCTextPos pos;
    i32 x = 0, baseline = 0, above = 0, below = 0;
    for (i32 y : {0, 40, 79})
        text.HitTest(&pos, 60, y, &x, &baseline, 1, 0);
    text.GetCaretInfo(QVCTextPos{0, 0}, &x, &baseline, &above, &below, nullptr, nullptr);
    for (u32 format = 0; format < 4; ++format) {
        QVCCharString out;
        text.Write(out, format, 0x2);
        if (format != 2) continue;
        // What is written reads again into a text of as many elements.
        QVCText again(out.Text(), QVCText::kMarkup, c.m_Width, 0x7fffffff, 1, 16, Device());
        ASSERT_NE(again.m_First, nullptr);
        EXPECT_EQ(again.m_First->GetGlyphCount(), text.m_First->GetGlyphCount());
        again.Draw(canvas.Slate(), 0, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExtremeSizesTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& c) { return std::string(c.param.m_Name); });

} // namespace
