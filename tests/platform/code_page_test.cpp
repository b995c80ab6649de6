/*
 * Checks the conversions between CP1252 and UTF-8, the flag that tells whether a host text had an
 * exact form, and the folding of single CP1252 characters to upper case.
 */
#include "platform/kernel/code_page.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace plat;

TEST(CodePage, EveryByteComesBack) {
    std::string all;
    // Zero is left out; the other 255 values go through in one string, those that CP1252 leaves
    // undefined included.
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    bool exact = false;
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all), &exact), all);
    EXPECT_TRUE(exact);
    EXPECT_EQ(Cp1252ToUtf8("\x80\xE9\x9F"), "\u20AC\u00E9\u0178");
}

TEST(CodePage, HostTextWithoutAForm) {
    const struct {
        const char* utf8;
        const char* cp1252;
        bool exact;
    } cases[] = {
        {"Caf\u00E9", "Caf\xE9", true},
        {"\u4E2D.txt", "?.txt", false},     // no CP1252 form
        {"\xE9t\xE9", "\xE9t\xE9", true},   // not UTF-8: the bytes stand for themselves
        {"\xC3", "\xC3", true},             // a cut sequence
        {"\xF0\x9F\x98\x80!", "?!", false}, // outside the basic plane
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so a call that never writes the flag
        // fails.
        bool exact = !c.exact;
        EXPECT_EQ(Utf8ToCp1252(c.utf8, &exact), c.cp1252) << c.utf8;
        EXPECT_EQ(exact, c.exact) << c.utf8;
    }
}

TEST(CodePage, NamesFoldToUpperCase) {
    EXPECT_EQ(FoldNameChar('a'), 'A');
    EXPECT_EQ(FoldNameChar('Z'), 'Z');
    EXPECT_EQ(FoldNameChar(0xE9), 0xC9);
    EXPECT_EQ(FoldNameChar(0xF7), 0xF7); // division sign
    // Subtracting 0x20, as 0xE9 does, would give 0xDF, the sharp s; this capital lies at 0x9F.
    EXPECT_EQ(FoldNameChar(0xFF), 0x9F);
    EXPECT_EQ(FoldNameChar(0x9C), 0x8C);
    EXPECT_EQ(FoldNameChar(0xDF), 0xDF);
    EXPECT_EQ(FoldNameChar('_'), '_');
}

} // namespace
