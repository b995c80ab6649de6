#include "text/paragraph.h"
#include "text/text.h"
#include "text_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace text_test;

namespace {

u16 UnderscoreJoins(u16 c, u16 wordClass) {
    if (c == '_') return wordClass == 0 ? 1 : 7;
    return QVCText::WordClass(c, wordClass);
}

} // namespace

TEST(WordSearchTest, WordBounds) {
    // d0 o1 n2 '3 t4, two blanks, -7 1 2 .10 5 x12, w14 ... -18 ... n23
    QVCText text("don't  -12.5x well-known", 0, 0, 0x7fffffff, 1, 16);
    struct Case {
        i32 at;
        i32 start, end;
    } cases[] = {
        {1, 0, 5},   // an apostrophe inside a word
        {5, 0, 5},   // after the word: the character before it
        {6, 7, 12},  // between two blanks: forwards to the number, the minus sign starting it
        {10, 7, 12}, // at the point: the digit before it
        {12, 12, 13}, {16, 14, 24}, {24, 14, 24},
    };
    for (const Case& c : cases) {
        QVCTextPos s, e;
        text.FindWordBounds(QVCTextPos{0, c.at}, s, e);
        EXPECT_EQ(Pos(s) + Pos(e), Pos({0, c.start}) + Pos({0, c.end})) << c.at;
    }
    struct Other {
        const char* text;
        u32 format;
        i32 at;
        const char* bounds;
    } others[] = {
        {"don\\(2019\\)t go", 2, 1, "(0,0)(0,5)"}, // the typographic apostrophe too
        {"-abc", 0, 0, "(0,1)(0,4)"},             // a minus sign does not start a word
        {"abc   ", 0, 5, "(0,0)(0,3)"},           // backwards to the word
        {"   ", 0, 1, "(0,2)(0,2)"},              // no word: where the search stopped
        {"a.5 +7", 0, 4, "(0,4)(0,6)"},           // a plus sign starts a number
        {"", 0, 0, "(0,0)(0,0)"},
    };
    for (const Other& o : others) {
        QVCText t(o.text, o.format, 0, 0x7fffffff, 1, 16);
        QVCTextPos s, e;
        t.FindWordBounds(QVCTextPos{0, o.at}, s, e);
        EXPECT_EQ(Pos(s) + Pos(e), o.bounds) << o.text;
    }
    EXPECT_TRUE(text.IsWordBoundary(QVCTextPos{0, 0}));
    EXPECT_FALSE(text.IsWordBoundary(QVCTextPos{0, 2}));
    EXPECT_TRUE(text.IsWordBoundary(QVCTextPos{0, 5}));
    EXPECT_FALSE(text.IsWordBoundary(QVCTextPos{0, 9}));

    // A program may replace the classes.
    QVCText snake("snake_case x", 0, 0, 0x7fffffff, 1, 16);
    QVCTextPos s, e;
    snake.FindWordBounds(QVCTextPos{0, 2}, s, e);
    EXPECT_EQ(Pos(e), "(0,5)");
    WordClassHook = UnderscoreJoins;
    snake.FindWordBounds(QVCTextPos{0, 2}, s, e);
    WordClassHook = QVCText::WordClass;
    EXPECT_EQ(Pos(e), "(0,10)");
}

TEST(WordSearchTest, WordUnderAPoint) {
    QVCText text("hello world", 0, 600, 100, 1, 16);
    QVCTextPos s, e;
    char* word = text.GetWordAt(40, 5, 0, 0, &s, &e);
    ASSERT_NE(word, nullptr);
    EXPECT_STREQ(word, "world");
    std::free(word);
    EXPECT_EQ(Pos(s) + Pos(e), "(0,6)(0,11)");
    EXPECT_EQ(text.GetWordAt(-5, 5, 0, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(text.GetWordAt(40, 500, 0, 0, nullptr, nullptr), nullptr);
}

TEST(WordSearchTest, FindString) {
    // T0 h e _3 c4 a t ’7 s8 _9 c10 o n c13 a t e n a t e20 | n0 e x t _4 C5 A T _8 c9 a f é12 _13 c14 a t16
    QVCText text("The cat\\(2019\\)s concatenate\nnext CAT caf\\(e9\\) cat", 2, 0, 0x7fffffff, 1, 16);
    ASSERT_EQ(text.GetParagraphCount(), 2);
    struct Case {
        const char* name;
        const char* pattern;
        u32 format;
        u16 options;
        QVCTextPos from, to;
        const char* found; // empty: not found
    } cases[] = {
        {"plain", "cat", 0, 0, {0, 0}, {QVCTextPos::kEnd, QVCTextPos::kEnd}, "(0,4)(0,7)"},
        {"apostrophe", "cat's", 0, 0, {0, 0}, {QVCTextPos::kEnd, QVCTextPos::kEnd}, "(0,4)(0,9)"},
        {"whole words", "cat", 0, 8, {0, 0}, {QVCTextPos::kEnd, QVCTextPos::kEnd}, "(1,14)(1,17)"},
        {"as story links search", "cat", 0, 14, {0, 0}, {QVCTextPos::kEnd, QVCTextPos::kEnd}, "(1,5)(1,8)"},
        {"without case", "CONCAT", 0, 4, {0, 0}, {QVCTextPos::kEnd, QVCTextPos::kEnd}, "(0,10)(0,16)"},
        {"case counts", "CONCAT", 0, 0, {0, 0}, {QVCTextPos::kEnd, QVCTextPos::kEnd}, ""},
        {"without accents", "cafe", 0, 2, {0, 0}, {QVCTextPos::kEnd, QVCTextPos::kEnd}, "(1,9)(1,13)"},
        {"accents count", "cafe", 0, 0, {0, 0}, {QVCTextPos::kEnd, QVCTextPos::kEnd}, ""},
        {"across a paragraph end", "e\nnext", 0, 0, {0, 0}, {QVCTextPos::kEnd, QVCTextPos::kEnd}, "(0,20)(1,4)"},
        {"backwards", "cat", 0, 1, {0, 0}, {QVCTextPos::kEnd, QVCTextPos::kEnd}, "(1,14)(1,17)"},
        {"backwards before a point", "cat", 0, 1, {0, 0}, {1, 14}, "(0,13)(0,16)"},
        {"from a point", "cat", 0, 0, {0, 5}, {QVCTextPos::kEnd, QVCTextPos::kEnd}, "(0,13)(0,16)"},
        {"up to a point", "cat", 0, 0, {0, 5}, {0, 15}, ""},
        {"markup as displayed", "c\\[h\\|20bp\\]a\\(74\\)", 2, 0, {0, 0}, {QVCTextPos::kEnd, QVCTextPos::kEnd},
         "(0,4)(0,7)"},
        {"an empty pattern", "", 0, 0, {0, 0}, {QVCTextPos::kEnd, QVCTextPos::kEnd}, ""},
        {"markup showing nothing", "\\[dg\\]", 2, 0, {0, 0}, {QVCTextPos::kEnd, QVCTextPos::kEnd}, ""},
        {"a shared glyph that is not there", "\\[glyph\\|999\\]", 2, 0, {0, 0},
         {QVCTextPos::kEnd, QVCTextPos::kEnd}, ""},
    };
    for (const Case& c : cases) {
        QVCTextPos s{-1, -1}, e{-1, -1};
        const u16 found = text.FindString(c.pattern, c.format, &s, &e, c.options, &c.from, &c.to);
        EXPECT_EQ(found, *c.found ? 1 : 0) << c.name;
        if (found) {
            EXPECT_EQ(Pos(s) + Pos(e), c.found) << c.name;
        }
    }
    EXPECT_EQ(text.FindString(nullptr, 0, nullptr, nullptr, 0), 0);
    QVCText empty;
    EXPECT_EQ(empty.FindString("a", 0, nullptr, nullptr, 0), 0);

    // A match passed over keeps what was read: the overlapping one after it is found.
    QVCText overlap("xx x x", 0, 0, 0x7fffffff, 1, 16);
    QVCTextPos s, e;
    ASSERT_EQ(overlap.FindString("x x", 0, &s, &e, 8), 1);
    EXPECT_EQ(Pos(s) + Pos(e), "(0,3)(0,6)");
}

TEST(WordSearchTest, HighlightString) {
    // c0 a t _3 a n d _7 c8 a t10 _11 a n d _15 c16 ... e26
    struct Case {
        const char* name;
        const char* pattern;
        u16 options;
        u16 highlight;
        const char* runs;
    } cases[] = {
        {"whole words", "cat", 8, 1, "3h 5 3h 16 "},
        {"whole words backwards", "cat", 9, 1, "3h 5 3h 16 "},
        {"every match", "cat", 0, 1, "3h 5 3h 8 3h 5 "},
        {"an empty pattern", "", 0, 1, "27 "},
        {"nothing", "dog", 0, 1, "27 "},
    };
    for (const Case& c : cases) {
        QVCText text("cat and cat and concatenate", 0, 600, 1000, 1, 16);
        QVCRect rect;
        text.HighlightString(rect, c.pattern, 0, c.options, c.highlight);
        EXPECT_EQ(Runs(text, 0), c.runs) << c.name;
        EXPECT_EQ(rect.IsEmpty(), std::string(c.runs) == "27 ") << c.name;
    }
    // Off again, in a range only.
    QVCText text("cat cat cat", 0, 600, 1000, 1, 16);
    QVCRect rect;
    text.HighlightString(rect, "cat", 0, 0, 1);
    const QVCTextPos from{0, 4}, to{0, 11};
    text.HighlightString(rect, "CAT", 0, 4, 0, &from, &to);
    EXPECT_EQ(Runs(text, 0), "3h 8 ");
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.bottom, 12);
}
