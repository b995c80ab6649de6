/*
 * Checks text comparison, the case and weight tables beneath it, and the choice of language that
 * decides how comparison works. Under language 1033 text is ordered by letter weight first and
 * accents second, while under an East Asian language lowered bytes are compared. The language is
 * global state, so each test sets what it needs before comparing, and the country tests put 1033
 * back at the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/text.h"

namespace {

class CompareTextTest : public ::testing::Test {
protected:
    void SetUp() override { SetLanguageFromCountry(1033, ""); }
};

// Reduces a result to -1, 0 or 1, as the cases state a direction and not a size: -7 gives 0 - 1 =
// -1.
int Sign(int v) { return (v > 0) - (v < 0); }

struct Ordering {
    const char* a;
    const char* b;
    int sign;
};

TEST_F(CompareTextTest, OrdersLatin1ByWeightThenAccent) {
    const Ordering cases[] = {
        {"ABC", "abc", 0},
        {"", "", 0},
        {"", "a", -1},
        {"a", "", 1},
        {"e", "\xE9", -1},       // e before e-acute
        {"\xE9" "a", "eb", -1},  // the first level decides before the accent
        {"\xC9", "\xE9", 0},     // accented capitals fold to their small letters
        {"a", "\xC6", -1},       // AE between a and b
        {"\xC6", "b", -1},
        {"s", "\xDF", -1},       // sharp s after s and sz, before t
        {"sz", "\xDF", -1},
        {"\xDF", "t", -1},
        {"1", "a", -1},          // unweighted bytes before letters
        {"_", "a", -1},
        {"\xD7", "\xF7", 0},     // multiplication sign lowers to division sign
        {"a", "ab", -1},         // a prefix first
        {"ab", "b", -1},
        {"o", "\x9C", -1},       // oe between o and p
        {"\x8C", "p", -1},
        {"\x8C", "\x9C", -1},    // OE and oe differ only by their second level
        {"a1", "a2", -1},
        {"a 1", "a1", -1},
        {"NAME", "name", 0},
        {"abc", "abd", -1},
    };
    for (const Ordering& c : cases) {
        EXPECT_EQ(Sign(CompareText(c.a, c.b)), c.sign) << '"' << c.a << "\" vs \"" << c.b << '"';
        // Swapping the operands must flip the sign, which catches an order that depends on
        // argument position.
        EXPECT_EQ(Sign(CompareText(c.b, c.a)), -c.sign) << '"' << c.b << "\" vs \"" << c.a << '"';
    }
}

TEST_F(CompareTextTest, CaseTablesChangeOnlyLetters) {
    for (int c = 0; c < 128; ++c) {
        const bool upper = c >= 'A' && c <= 'Z';
        const bool lower = c >= 'a' && c <= 'z';
        EXPECT_EQ(CharToLower(static_cast<u8>(c)), upper ? c + 32 : c) << c;
        EXPECT_EQ(CharToUpper(static_cast<u8>(c)), lower ? c - 32 : c) << c;
    }
    EXPECT_EQ(CharToLower(0xC0), 0xE0);
    EXPECT_EQ(CharToLower(0xD7), 0xF7);
    EXPECT_EQ(CharToLower(0xDE), 0xFE);
    EXPECT_EQ(CharToLower(0xDF), 0xDF);
    EXPECT_EQ(CharToLower(0x8C), 0x8C);
    EXPECT_EQ(CharToUpper(0xE0), 0xC0);
    EXPECT_EQ(CharToUpper(0xF7), 0xD7);
    // 0xFF - 32 would be 0xDF, which is sharp s and not a capital y with diaeresis, so 0xFF stays
    // as it is.
    EXPECT_EQ(CharToUpper(0xFF), 0xFF);
    EXPECT_EQ(CharToUpper(0xDF), 0xDF);
}

TEST_F(CompareTextTest, WeightTable) {
    EXPECT_EQ(CharWeight('A'), 4);
    EXPECT_EQ(CharWeight('s'), 76);
    EXPECT_EQ(CharWeight('T'), 80);
    EXPECT_EQ(CharWeight('z'), 104);
    // Accented letters share the weight of their base letter, here A with ring and A at 4; the
    // accent is left to the second level.
    EXPECT_EQ(CharWeight(0xC5), 4);
    EXPECT_EQ(CharWeight(0xE6), 6);
    EXPECT_EQ(CharWeight(0xD8), 60);
    EXPECT_EQ(CharWeight(0xFF), 100);
    for (int c : {int{'0'}, int{' '}, int{'_'}, 0xD0, 0xD7, 0xDE, 0xF0, 0xF7, 0xFE, 0x80, 0xBF})
        EXPECT_EQ(CharWeight(static_cast<u8>(c)), 0) << c;
}

TEST(CountryTest, SettingChoosesLanguageByCodeOrAbbreviation) {
    struct Case {
        const char* setting;
        u16 language;
    } cases[] = {
        {"", 1033}, {"kor", 1042}, {"KO", 1042}, {"us", 1033}, {"USA", 1033}, {"uk", 2057},
        {"XX", 1033}, {"Ge", 1031}, {"deu", 1031}, {"sve", 1053},
    };
    for (const Case& c : cases) {
        SetLanguageFromCountry(1033, c.setting);
        EXPECT_EQ(GetLanguageId(), c.language) << c.setting;
    }
    // An unknown setting leaves the language passed in, so 1036 stands and gives its own code.
    SetLanguageFromCountry(1036, "nowhere");
    EXPECT_EQ(GetLanguageId(), 1036);
    EXPECT_STREQ(GetCountryCode(), "FR");
    // No country goes with 9999, and without a setting nothing replaces it, so the code is null.
    SetLanguageFromCountry(9999, nullptr);
    EXPECT_EQ(GetCountryCode(), nullptr);
    SetLanguageFromCountry(1033, "");
}

TEST(CountryTest, EastAsianLanguagesCompareLoweredBytes) {
    SetLanguageFromCountry(1033, "JP");
    EXPECT_EQ(CompareText("ABC", "abc"), 0);
    EXPECT_LT(CompareText("a", "b"), 0);
    EXPECT_GT(CompareText("{", "a"), 0); // plain byte order: '{' is 0x7B
    EXPECT_LT(CompareText("a", "ab"), 0);
    SetLanguageFromCountry(1033, "");
    EXPECT_LT(CompareText("{", "a"), 0); // unweighted before letters
}

} // namespace
