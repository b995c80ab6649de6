/*
 * Checks the values that text formatting rests on: dimensions read from and written to strings,
 * character formats, indents by line, and the style state that a builder carries. A dimension is a
 * whole number with 65536 to the point; device and font units are converted through the screen
 * metrics or a given font. Formats and indent tables are combined by merging, while the style
 * state keeps its font description and finds the matching font when asked.
 */
#include "text/char_string.h"
#include "text/formats.h"
#include "text_fixture.h"

#include <gtest/gtest.h>

using namespace text_test;

namespace {

// The value and the result are separate: an unknown unit gives result 0 but still sets the number
// in the default unit, so "3zz" in points is 3 * 65536 = 196608. Twelve points and one pica both
// give 12 * 65536 = 786432, and 20 twips make one point. An empty text is a valid zero. A value
// past the 32-bit range stops at its end and still counts as read.
TEST(DimensionTest, ParsesNumbersAndUnits) {
    struct Case {
        const char* text;
        u32 defaultUnit;
        QVCDimension value;
        u16 result;
    } cases[] = {
        {"12pt", kUnitSp, 786432, 1},
        {"12 pt", kUnitSp, 786432, 1},
        {"1pc", kUnitSp, 786432, 1},
        {"-0.5in", kUnitSp, -2368143, 1}, // -4736287 / 2 toward zero
        {"--1pt", kUnitSp, 65536, 1},     // each minus before the digits flips the sign
        {"3", kUnitPt, 196608, 1},
        {"3zz", kUnitPt, 196608, 0},
        {"3PT", kUnitPt, 196608, 0}, // unit names are lower case
        {"2 3pt", kUnitSp, 2, 0},    // a blank ends the number, "3p" names no unit
        {"1.25cm", kUnitSp, 2330850, 1},
        {"20tw", kUnitSp, 65536, 1},
        {"1x", kUnitPt, 65536, 1}, // one character names no unit
        {"", kUnitPt, 0, 1},
        {"7sp", kUnitPt, 7, 1},
        {"2dd", kUnitSp, 140248, 1},
        {"1cc", kUnitSp, 841488, 1},
        {"1bp", kUnitSp, 65782, 1},
        {"3mm", kUnitSp, 559404, 1},
        {"100000in", kUnitSp, 2147483647, 1}, // beyond the range: clamped
        {"-100000in", kUnitSp, -2147483647 - 1, 1},
    };
    for (const Case& c : cases) {
        // None of the expected values is -1, so a parse that leaves the dimension untouched shows
        // up.
        QVCDimension d = -1;
        EXPECT_EQ(ParseDimension(&d, c.text, c.defaultUnit), c.result) << c.text;
        EXPECT_EQ(d, c.value) << c.text;
    }
    // A null text reads like an empty one: zero, with result 1.
    QVCDimension d = -1;
    EXPECT_EQ(ParseDimension(&d, nullptr, kUnitPt), 1);
    EXPECT_EQ(d, 0);
}

// Pixel and em units depend on the device. Three vertical pixels are three times the units in one
// pixel, and turning them back with the same unit gives 3 again.
TEST(DimensionTest, DeviceAndFontUnits) {
    QVCDeviceMetrics& screen = GetScreenMetrics();
    const i32 ppy = screen.GetPointsPerPixelY();
    QVCDimension d = 0;
    ParseDimension(&d, "3yp", kUnitPt);
    EXPECT_EQ(d, 3 * ppy);
    EXPECT_EQ(DimensionToPixels(d, kUnitYp), 3);
    QVCFont* f20 = FixedFont(20);
    ParseDimension(&d, "1em", kUnitPt, nullptr, f20);
    // With a font given, one em is its 20 pixels in vertical device units, so it comes back as 20.
    EXPECT_EQ(d, (16 + 4) * ppy);
    EXPECT_EQ(DimensionToPixels(d, kUnitYp), 20);
    // Halves round away from zero in both directions, so 2.5 gives 3 and -2.5 gives -3, while 2.4
    // goes down to 2.
    EXPECT_EQ(DimensionToPixels(DimensionFromValue(2.5, kUnitXp), kUnitXp), 3);
    EXPECT_EQ(DimensionToPixels(DimensionFromValue(-2.5, kUnitXp), kUnitXp), -3);
    EXPECT_EQ(DimensionToPixels(DimensionFromValue(2.4, kUnitXp), kUnitXp), 2);
    EXPECT_EQ(DimensionFromValue(0, kUnitEm), 0);
    EXPECT_DOUBLE_EQ(DimensionToValue(786432, kUnitPc), 1.0);
}

// Without options a dimension is written in twips, so 65536 becomes 20tw. The largest value would
// be about 655360 twips and is held to the 16-bit limit of 32767. Option 0x200 writes a bare pixel
// count and 0x400 adds a unit; the horizontal flag selects which pixel size divides the value.
// Zero carries no unit.
TEST(DimensionTest, WritesTwipsPixelsAndZero) {
    struct Case {
        QVCDimension d;
        u32 options;
        bool horizontal;
        const char* text;
    } cases[] = {
        {0, 0, false, "0"},
        {65536, 0, false, "20tw"},
        {-65536, 0, false, "-20tw"},
        {2147483647, 0, false, "32767tw"}, // clamped, not wrapped
        {-2147483647, 0, false, "-32768tw"},
        {GetScreenMetrics().GetPointsPerPixelX() * 7, 0x200, true, "7"},
        {GetScreenMetrics().GetPointsPerPixelY() * 7, 0x400, false, "7bp"},
    };
    for (const Case& c : cases) {
        QVCCharString out;
        WriteDimension(out, c.d, c.options, c.horizontal);
        EXPECT_STREQ(out.Text(), c.text) << c.d;
    }
    // The first component takes the highest of the three bytes: 1 * 65536 + 2 * 256 + 3.
    EXPECT_EQ(PackColour(QVCColour(1, 2, 3)), 65536u + 512u + 3u);
}

// Equality decides whether neighbouring runs join, so a field left out of it, such as the rule
// colour, can be lost when runs merge.
TEST(FormatTest, CharFormatsCompareWithoutRuleColour) {
    QVCCharFormat a, b;
    EXPECT_EQ(a.m_TextColour, QVCColour(0));
    EXPECT_EQ(a.m_HighTextColour, QVCColour(7));
    EXPECT_EQ(a.m_Transparent, 1u);
    b.m_RuleColour = QVCColour(3);
    EXPECT_TRUE(a == b);
    b.m_Ess = 2;
    EXPECT_FALSE(a == b);
    b.m_Ess = 0;
    b.m_Offset = 5;
    EXPECT_FALSE(a == b);

    QVCCharFormat source;
    source.m_TextColour = QVCColour(3);
    source.m_BackColour = QVCColour(4);
    source.m_Ess = 9;
    QVCCharFormat m;
    // A merge copies the fields whose bits are in the mask; with the text bit alone the background
    // keeps its default of 7.
    m.Merge(source, QVCCharFormat::kMaskText);
    EXPECT_EQ(m.m_TextColour, QVCColour(3));
    EXPECT_EQ(m.m_BackColour, QVCColour(7));
    m.Merge(source, 0x7FFF); // every bit but a full merge: ess stays
    EXPECT_EQ(m.m_Ess, 0);
    m.Merge(source, QVCCharFormat::kMaskAll);
    EXPECT_EQ(m.m_Ess, 9);
}

// An entry pairs an indent with the number of lines it covers, and -1 covers the rest. Beyond the
// last entry the indent is 0. Merging adds two tables line by line: 10 for three lines and 5 for
// one give 15 for the first line and 10 for the next two.
TEST(FormatTest, IndentTables) {
    QVCIndentTable t(100, 2, 50, -1);
    EXPECT_EQ(t.IndentFor(0), 100);
    EXPECT_EQ(t.IndentFor(1), 100);
    EXPECT_EQ(t.IndentFor(2), 50);
    EXPECT_EQ(t.IndentFor(1000000), 50);
    QVCIndentTable once(7, 1);
    EXPECT_EQ(once.IndentFor(0), 7);
    EXPECT_EQ(once.IndentFor(1), 0);
    QVCIndentTable huge(1, 0x7FFFFFFF, 2, 0x7FFFFFFF); // the running count overflows: never ends
    EXPECT_EQ(huge.IndentFor(0x7FFFFFFF), 2);

    struct Merge {
        QVCIndentTable a, b;
        std::vector<QVCIndentEntry> expected;
    } merges[] = {
        {QVCIndentTable(10, 3), QVCIndentTable(5, 1), {{15, 1}, {10, 2}}},
        {QVCIndentTable(10, -1), QVCIndentTable(5, 2, 0, -1), {{15, 2}, {10, -1}}},
        {QVCIndentTable(0, 1, 30, 2), QVCIndentTable(0, 1, 30, 2), {{0, 1}, {60, 2}}},
        {QVCIndentTable(10, 2), QVCIndentTable(0, 2, 10, 1), {{10, 3}}}, // equal neighbours join
        {QVCIndentTable(), QVCIndentTable(4, 2), {{4, 2}}},
    };
    for (Merge& m : merges) {
        // The merge changes the first table in place, which is why the cases are walked by
        // non-const reference.
        m.a.MergeWith(m.b);
        // The sizes must agree before the loop below indexes both lists.
        ASSERT_EQ(m.a.Entries().size(), m.expected.size());
        for (std::size_t i = 0; i < m.expected.size(); ++i) {
            EXPECT_EQ(m.a.Entries()[i].m_Indent, m.expected[i].m_Indent) << i;
            EXPECT_EQ(m.a.Entries()[i].m_Lines, m.expected[i].m_Lines) << i;
        }
    }
}

// Going up shrinks 12 to 9 and sets an offset of -4 pixels, so negative is upwards; a subscript
// gets +3. The setters return 1 when they change something and 0 when the state was already so.
TEST(StyleStateTest, SuperscriptAndSubscript) {
    const i32 ppy = GetScreenMetrics().GetPointsPerPixelY();
    QVCStyleState s;
    s.m_FontDesc.SetSize(12);
    EXPECT_EQ(s.SetSuperscript(true, nullptr), 1);
    EXPECT_EQ(s.m_FontDesc.m_Size, 9);
    EXPECT_EQ(s.m_CharFormat.m_Offset, -4 * ppy);
    EXPECT_EQ(s.SetSuperscript(true, nullptr), 0);
    EXPECT_EQ(s.SetSubscript(true, nullptr), 1); // the superscript goes first
    EXPECT_EQ(s.m_Superscript, 0);
    // The size is 9 again because the superscript was undone back to 12 before the subscript
    // shrank it; otherwise 9 would have been reduced once more.
    EXPECT_EQ(s.m_FontDesc.m_Size, 9);
    EXPECT_EQ(s.m_CharFormat.m_Offset, 3 * ppy);
    EXPECT_EQ(s.SetSubscript(false, nullptr), 1);
    EXPECT_EQ(s.m_FontDesc.m_Size, 12);
    EXPECT_EQ(s.m_CharFormat.m_Offset, 0);
    EXPECT_EQ(s.SetSubscript(false, nullptr), 0);

    QVCStyleState small;
    // A size as small as 4 is not reduced further.
    small.m_FontDesc.SetSize(4);
    small.SetSuperscript(true, nullptr);
    EXPECT_EQ(small.m_FontDesc.m_Size, 4);
}

// Changing the description only marks the font stale. GetFont then looks up the matching font,
// stores it in the paragraph format as well and clears the mark, so call it before relying on the
// stored font.
TEST(StyleStateTest, FontFollowsTheDescription) {
    QVCStyleState s;
    QVCFont* system = s.GetFont();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->GetDesc().m_Family, QVCFontDesc::kSystem);
    EXPECT_EQ(s.m_ParFormat.m_Font, system);
    QVCFontDesc arial(QVCFontDesc::kArial, 14, 400, 0);
    // The flags limit the copy to family and size; the other fields of the style's description
    // stay.
    s.SetFontFields(arial, QVCFontDesc::kCopyFamily | QVCFontDesc::kCopySize);
    EXPECT_EQ(s.m_FontStale, 1);
    QVCFont* f = s.GetFont();
    EXPECT_EQ(f->GetDesc().m_Family, QVCFontDesc::kArial);
    EXPECT_EQ(f->GetDesc().m_Size, 14);
    EXPECT_EQ(s.m_ParFormat.m_Font, f);
    EXPECT_EQ(s.m_FontStale, 0);
    s.SetCaseMode(QVCStyleState::kCaseUpper);
    // The per-glyph mark follows the case mode both ways and is also set by math italic.
    EXPECT_EQ(s.m_PerGlyph, 1);
    s.SetCaseMode(QVCStyleState::kCaseNone);
    EXPECT_EQ(s.m_PerGlyph, 0);
    s.SetMathItalic(1);
    EXPECT_EQ(s.m_PerGlyph, 1);
}

} // namespace
