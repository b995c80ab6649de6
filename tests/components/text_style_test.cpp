/*
 * Checks how a character style becomes a font and how text is measured, drawn and mapped from x
 * positions to characters. Fixed metric fonts are switched on before each test and off after it,
 * which keeps the expected widths exact.
 */
#include "components/style_table.h"
#include "components/text_style.h"
#include "platform/font/font.h"
#include "platform/gdi/gdi.h"

#include <gtest/gtest.h>

namespace {

class TextStyleTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetFixedMetricFonts(true);
        m_DC = plat::CreatePageDC(200, 40, 96, 96);
        ASSERT_NE(m_DC, plat::kNoDc);
    }
    void TearDown() override {
        plat::DeleteDC(m_DC);
        plat::SetFixedMetricFonts(false);
    }
    plat::DcHandle m_DC = plat::kNoDc;
};

TEST_F(TextStyleTest, FontsFollowTheStyleSizeAndWeight) {
    // The height is minus a twentieth of the size: 240 gives -12, 200 gives -10. A weight other
    // than 0 wins over the bold flag; with 0, bold gives 700 and plain 400.
    struct Case {
        i32 size, weight;
        u16 bold;
        i32 height, realWeight;
    } cases[] = {{240, 0, 1, -12, 700}, {240, 300, 1, -12, 300}, {200, 0, 0, -10, 400}, {0, 0, 0, 0, 400}};
    for (const Case& c : cases) {
        QVCCharStyle style;
        style.m_Size = c.size;
        style.m_Weight = c.weight;
        style.m_Bold = c.bold;
        QVCTextStyle text(m_DC, &style, QVCPoint(0, 0), nullptr);
        plat::LogFont font;
        ASSERT_TRUE(plat::GetObject(style.m_Font, &font));
        EXPECT_EQ(font.lfHeight, c.height) << c.size;
        EXPECT_EQ(font.lfWeight, c.realWeight) << c.weight;
    }
}

TEST_F(TextStyleTest, MeasuresAndMapsPositionsToCharacters) {
    QVCCharStyle style;
    style.m_Size = 240; // 12 pixels: every character advances 6
    QVCTextStyle text(m_DC, &style, QVCPoint(4, 2), nullptr);
    EXPECT_GT(text.LineHeight(), 12);
    EXPECT_EQ(text.TextWidth("hello", -1, 0), 30);
    EXPECT_EQ(text.TextWidth("hello", 2, 3), 12);
    EXPECT_EQ(text.TextWidth("hello", 0, 0), 0);
    EXPECT_EQ(text.TextWidth("hello", 50, 40), 0); // past the end: nothing
    // A character counts as soon as x enters it, so 6 gives 1 and 7 gives 2. Results stay between
    // 0 and the length, 5.
    const std::pair<i32, i32> at[] = {{-3, 0}, {0, 0}, {1, 1}, {6, 1}, {7, 2}, {30, 5}, {400, 5}};
    for (auto [x, index] : at) EXPECT_EQ(text.CharIndexAt("hello", x), index) << x;
    text.DrawText(2, "hello", 0);
    EXPECT_EQ(text.GetCurrentX(), 16);
    // The position moves on from 16 by all three characters, 18 pixels, so the last argument is
    // not a start index.
    text.DrawText(-1, "abc", 1);
    EXPECT_EQ(text.GetCurrentX(), 34);

    QVCTextStyle nothing(plat::kNoDc, &style, QVCPoint(0, 0), nullptr);
    EXPECT_EQ(nothing.CharIndexAt("hello", 10), 0);
    EXPECT_EQ(nothing.LineHeight(), -1);
}

} // namespace
