/*
 * Pins down how QVCCharString manages its buffer and how the table functions map, compose and
 * classify 16-bit characters. The string tests read m_Text, m_Length and m_Capacity directly, so
 * they fix when a buffer is allocated, grown, kept or freed as well as what it holds. The table
 * tests call functions that share no state with the strings. Each test builds its own data, so
 * their order does not matter.
 */
#include "text/char_string.h"
#include "text/char_tables.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(CharStringTest, AssignKeepsNoBufferForEmptyText) {
    QVCCharString s;
    s.Assign("", 0);
    // Empty text is held as a null buffer of capacity 0, the same state that assigning null gives
    // further down.
    EXPECT_EQ(s.m_Text, nullptr);
    EXPECT_EQ(s.m_Capacity, 0u);
    s.Assign("abc", 0);
    EXPECT_STREQ(s.m_Text, "abc");
    EXPECT_EQ(s.m_Length, 3u);
    // Assign allocates exactly the length plus the NUL: 3 + 1 = 4.
    EXPECT_EQ(s.m_Capacity, 4u);
    s.Assign(s.m_Text, 0); // its own buffer: nothing happens
    EXPECT_STREQ(s.m_Text, "abc");
    s.Assign("abcdef", 0, 2);
    EXPECT_STREQ(s.m_Text, "ab");
    s.Assign(nullptr, 0);
    EXPECT_EQ(s.m_Text, nullptr);
    EXPECT_EQ(s.m_Length, 0u);
}

// Text that lies in the string's own buffer, taken while the buffer is freed or grown: the result is made of
// the text as it was. After Assign the buffer is exactly full, so that every addition grows it.
TEST(CharStringTest, TextFromItsOwnBuffer) {
    struct Case {
        const char* m_Name;
        void (*m_Change)(QVCCharString&);
        const char* m_Result;
    } const cases[] = {
        {"assign a suffix", [](QVCCharString& s) { s.Assign(s.m_Text + 3, 0); }, "defgh"},
        {"assign a middle part", [](QVCCharString& s) { s.Assign(s.m_Text + 2, 0, 3); }, "cde"},
        {"assign the last byte", [](QVCCharString& s) { s.Assign(s.m_Text + 7, 0, 1); }, "h"},
        {"append itself", [](QVCCharString& s) { s.Append(s.m_Text); }, "abcdefghabcdefgh"},
        {"append a middle part", [](QVCCharString& s) { s.Append(s.m_Text + 1, 2); }, "abcdefghbc"},
        {"insert its tail at its start", [](QVCCharString& s) { s.Insert(0, s.m_Text + 5); }, "fghabcdefgh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        QVCCharString s;
        s.Assign("abcdefgh", 0);
        // Eight characters and the NUL fill the 9 bytes. With spare room the append and insert
        // cases would not have to grow the buffer their source lies in.
        ASSERT_EQ(s.m_Capacity, 9u);
        c.m_Change(s);
        EXPECT_STREQ(s.Text(), c.m_Result);
        EXPECT_EQ(s.m_Length, std::strlen(c.m_Result));
    }
}

TEST(CharStringTest, GrowthAndClear) {
    QVCCharString s;
    s.Insert(0, "x");
    // Insert grows with room to spare, whereas Assign would take 2 bytes for this text.
    EXPECT_GE(s.m_Capacity, 128u);
    const u32 first = s.m_Capacity;
    std::string big(first, 'y'); // more than the room left: grows by the shortfall or doubles
    s.Append(big.c_str());
    EXPECT_EQ(s.m_Length, first + 1);
    EXPECT_GT(s.m_Capacity, s.m_Length);
    // With a first capacity of 128 the text is now 129 characters long and the buffer has at least
    // 384 bytes.
    EXPECT_GE(s.m_Capacity, first * 3);
    EXPECT_EQ(s.m_Text[s.m_Length], 0);

    s.Clear(); // a large buffer goes
    EXPECT_EQ(s.m_Text, nullptr);
    s.Append(std::string(100, 'z').c_str());
    char* kept = s.m_Text;
    s.Clear(); // a small one stays
    EXPECT_EQ(s.m_Text, kept);
    EXPECT_EQ(s.m_Length, 0u);
    // The kept buffer is terminated again at its start, so the old characters no longer count as
    // text.
    EXPECT_STREQ(s.m_Text, "");
}

TEST(CharStringTest, InsertAppendAndDetach) {
    QVCCharString s;
    s.Append("held");
    s.Insert(0, "he");
    s.Insert(2, "llo w", 5);
    EXPECT_STREQ(s.m_Text, "hello wheld");
    // A count of 0 inserts nothing, while a negative one takes the whole source.
    s.Insert(3, "zz", 0);
    s.Insert(3, "zz", -5 + 4); // negative: up to the NUL
    EXPECT_STREQ(s.m_Text, "helzzlo wheld");
    s.Append(s.m_Text + 3, 2); // from its own buffer
    EXPECT_STREQ(s.m_Text, "helzzlo wheldzz");
    s.Clear();
    s.AppendChar('a');
    s.AppendU16(0x2014);
    s.AppendNumber(-42);
    ASSERT_EQ(s.m_Length, 6u);
    // AppendU16 stores the low byte first, as two separate bytes of the text.
    EXPECT_EQ(static_cast<u8>(s.m_Text[1]), 0x14);
    EXPECT_EQ(static_cast<u8>(s.m_Text[2]), 0x20);
    EXPECT_STREQ(s.m_Text + 3, "-42");
    // Detach hands the buffer to the caller, who must release it with free. The string is left
    // empty and can be filled again.
    char* owned = s.Detach();
    EXPECT_EQ(s.m_Text, nullptr);
    EXPECT_EQ(s.m_Length, 0u);
    std::free(owned);

    QVCCharString a, b;
    a.Assign("moved", 0);
    b.Move(a);
    EXPECT_STREQ(b.m_Text, "moved");
    EXPECT_EQ(a.m_Text, nullptr);
}

TEST(CharStringTest, CompareAndLowerFoldOnlyAsciiLetters) {
    QVCCharString s;
    // As a signed byte 0xC4 is -60, which decides the order in the comparisons below.
    s.Assign("Abc\xC4", 0);
    EXPECT_EQ(s.Compare("abc\xC4", 1), 0);
    EXPECT_NE(s.Compare("abc\xC4", 0), 0);
    // In Latin-1 0xE4 is the small form of 0xC4, yet the two stay different with folding on.
    EXPECT_NE(s.Compare("ABC\xE4", 1), 0); // only A-Z fold
    EXPECT_LT(s.Compare("Abd", 0), 0);
    EXPECT_LT(s.Compare("Abc", 0), 0);  // signed bytes: 0xC4 lies below the NUL
    EXPECT_LT(s.Compare("AbcA", 0), 0); // signed bytes: 0xC4 lies below 'A'
    QVCCharString empty;
    EXPECT_EQ(empty.Compare(nullptr, 0), 0);
    EXPECT_LT(empty.Compare("a", 0), 0);
    s.ToLower();
    EXPECT_STREQ(s.m_Text, "abc\xC4");
}

TEST(CharTablesTest, CaseMappings) {
    // Characters without a counterpart come back unchanged, such as 0x3A2 in both directions. A
    // mapping may leave its block, as 0xFF does on its way up to 0x178, and 0x1C5 differs from
    // both its lower form 0x1C6 and its upper form 0x1C4.
    struct Case {
        u16 c, lower, upper;
    } cases[] = {
        {'A', 'a', 'A'},       {'z', 'z', 'Z'},          {0xC9, 0xE9, 0xC9},      {0xFF, 0xFF, 0x178},
        {0x178, 0xFF, 0x178},  {0xD7, 0xF7, 0xD7},       {0x19E, 0x272, 0x19E},   {0x1A7, 0x1A8, 0x1A8},
        {0x1B0, 0x1B0, 0x1B3}, {0x19D, 0x19D, 0x19D},    {0xB5, 0xB5, 0xB5},      {0x17F, 0x17F, 0x17F},
        {0x1F2, 0x1F2, 0x1F2}, {0x130, 0x69, 0x130},     {0x3C2, 0x3C2, 0x3A3},   {0x3A2, 0x3A2, 0x3A2},
        {0x391, 0x3B1, 0x391}, {0x3C9, 0x3C9, 0x3A9},    {0x410, 0x430, 0x410},   {0x44F, 0x44F, 0x42F},
        {0x450, 0x450, 0x450}, {0x1C5, 0x1C6, 0x1C4},    {0x2C65, 0x2C65, 0x2C65},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(ToLowerChar(k.c), k.lower) << std::hex << k.c;
        EXPECT_EQ(ToUpperChar(k.c), k.upper) << std::hex << k.c;
    }
}

TEST(CharTablesTest, Letters) {
    // The signs 0xD7 and 0xF7 lie among the Latin-1 letters, '@' lies just before 'A', and 0x1F1
    // just past the run tested below.
    EXPECT_FALSE(IsLetterChar(0xD7));
    EXPECT_FALSE(IsLetterChar(0xF7));
    EXPECT_FALSE(IsLetterChar('@'));
    EXPECT_FALSE(IsLetterChar(0x1F1));
    EXPECT_TRUE(IsLetterChar('q'));
    for (u16 c = 0xF8; c <= 0x1F0; ++c)
        EXPECT_TRUE(IsLetterChar(c)) << std::hex << c;
}

TEST(CharTablesTest, ComposeAndDecompose) {
    EXPECT_EQ(ComposeChar('e', 0x301), 0xE9);
    EXPECT_EQ(ComposeChar('A', 0x301), 0xC1);
    EXPECT_EQ(ComposeChar('e', 0x308), 0xEB);
    EXPECT_EQ(ComposeChar('o', 0x338), 0xF8);
    EXPECT_EQ(ComposeChar('L', 0x337), 0x141);
    EXPECT_EQ(ComposeChar('q', 0x301), 'q');
    EXPECT_EQ(ComposeChar('e', 0x342), 'e'); // outside the marks
    u16 base = 0, mark = 0;
    DecomposeChar(0xC6, &base, &mark);
    EXPECT_EQ(base, 0xC6);
    // 0xFFFF reports that there is no mark; the base is then the character itself.
    EXPECT_EQ(mark, 0xFFFF);
    DecomposeChar(0x151, &base, &mark);
    EXPECT_EQ(base, 'o');
    EXPECT_EQ(mark, 0x30B);
    DecomposeChar(0x19B, &base, &mark);
    EXPECT_EQ(base, 0x3BB);
    EXPECT_EQ(mark, 0x335);
    DecomposeChar(0x1D5, &base, &mark); // two marks: none
    EXPECT_EQ(base, 0x1D5);
    EXPECT_EQ(mark, 0xFFFF);
    DecomposeChar(0x1E2, &base, nullptr);
    EXPECT_EQ(base, 0xC6);
    DecomposeChar(0x2000, &base, &mark);
    EXPECT_EQ(base, 0x2000);
    // Every entry composes back to its own character.
    for (u16 c = 0xC0; c <= 0x1F0; ++c) {
        DecomposeChar(c, &base, &mark);
        // Marks above 0x341 are left out because they do not compose: the 0x342 case above returns
        // the bare base.
        if (mark != 0xFFFF && mark <= 0x341) {
            EXPECT_EQ(ComposeChar(base, mark), c) << std::hex << c;
        }
    }
}

TEST(CharTablesTest, ScriptClasses) {
    // Many samples sit at the edges of ranges, so that a shifted bound shows: 0xFEFE is still 6
    // and 0xFEFF is 0. Class 0 is given to characters in no range, and one class may cover
    // separate ranges, as 24 does at 0x3130 and 0x3400.
    struct Case {
        u16 c;
        u32 script;
    } cases[] = {{'a', 1},     {0x36F, 1},   {0x370, 2},   {0x4FF, 3},  {0x58F, 4},   {0x5D0, 5},  {0x600, 6},
                 {0xFE70, 6},  {0xFEFE, 6},  {0xFEFF, 0},  {0x700, 0},  {0x905, 7},   {0x9FF, 8},  {0xA00, 9},
                 {0xA80, 10},  {0xB00, 11},  {0xB80, 12},  {0xC00, 13}, {0xC80, 14},  {0xD00, 15}, {0xD80, 0},
                 {0xE00, 16},  {0xE80, 17},  {0xF00, 0},   {0x1000, 18}, {0x1060, 0}, {0x10A0, 19}, {0x1100, 0},
                 {0x2000, 1},  {0x218F, 1},  {0x2190, 0},  {0x2460, 1}, {0x2500, 0},  {0x3000, 23}, {0x3040, 20},
                 {0x30A0, 21}, {0x3100, 22}, {0x3130, 24}, {0x3190, 23}, {0x3400, 24}, {0x3D00, 0}, {0x4E00, 25},
                 {0x8C00, 0},  {0xFFFF, 0}};
    for (const Case& k : cases)
        EXPECT_EQ(ScriptClass(k.c), k.script) << std::hex << k.c;
}

} // namespace
