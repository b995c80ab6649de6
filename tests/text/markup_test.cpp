/*
 * Feeds markup strings to the reader and checks what comes out at three depths: the characters and
 * error messages of a finished QVCText, the fields and converted values of a QVCMarkupArgList, and
 * the style state a QVCMarkupBuilder holds after Parse. The path under test runs from Split, which
 * cuts a command into text fields, through MergeArguments and ConvertArgument, which give them
 * types and values, to the commands that change the style or add glyphs. Most tests are tables of
 * rows, and SCOPED_TRACE names the row that failed. The later tests turn to damaged, very deep and
 * very long input.
 */
#include "text/markup.h"

#include "graphics/font.h"
#include "text/char_glyph.h"
#include "text/paragraph.h"
#include "text/text.h"
#include "allocation_probe.h"
#include "text_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

using namespace text_test;
using testsupport::AllocationProbe;

namespace {

struct ReadCase {
    const char* m_Markup;
    // An empty list means that the text has no paragraph at all, which differs from one paragraph
    // holding u"". The row with the cut-off "h" command expects the first, the row with "par" and
    // the argument 1 expects the second before its u"a".
    std::vector<std::u16string> m_Paragraphs;
    // Compared as a whole, so an empty list demands that nothing was reported.
    std::vector<std::string> m_Errors;
};

TEST(MarkupReaderTest, EscapesGroupsAndErrors) {
    // C++ halves the backslashes, so the reader sees \(4g\)x in the fourth row: 4 * 16 + 16 is 80,
    // the code of 'P'. Four digits make one character, hence "AB" from eight, and a shorter run
    // still makes one. A bare "par" ends a paragraph only when there is something in it, so two in
    // a row before the 'a' leave no trace, while the argument 1 forces an empty paragraph. A pop
    // brings back the case mode along with the rest of the style, which is why the 'b' after the
    // group stays small.
    const ReadCase cases[] = {
        {"a\\\\b", {u"a\\b"}, {}},
        {"\\(41\\)", {u"A"}, {}},
        {"\\(00410042\\)", {u"AB"}, {}},
        {"\\(4g\\)x", {u"Px"}, {}},            // letters are digits from 10 on
        {"\\(4 1-\\)", {u"A"}, {}},            // other bytes are skipped
        {"\\(41", {u"A"}, {}},                 // the end closes the run
        {"ab\\", {u"ab\\"}, {}},
        {"a\\ \t  b", {u"ab"}, {}},
        {"a\\\r\nb", {u"ab"}, {}},
        {"a\\ \nb", {u"ab"}, {}},
        {"a\tb\rc", {u"abc"}, {}},
        {"a\nb", {u"a", u"b"}, {}},
        {"a\n\nb", {u"a", u"", u"b"}, {}},
        {"a\\qb", {u"ab"}, {"text markup error: unrecognised escape sequence '\\q'"}},
        {"\\[B\\]x", {u"x"}, {"text markup error: unrecognised command 'B'"}},
        {"\\[zz\\|\\[b\\]\\|q\\]y", {u"y"}, {"text markup error: unrecognised command 'zz'"}},
        {"a\\}b", {u"ab"}, {"text markup error: too many '\\}' (pop) commands"}},
        {"\\[-\\]", {u"\u00AD"}, {}},
        {"\\[uc\\]ab\\[uc\\|0\\]c", {u"ABc"}, {}},
        {"\\{\\[uc\\]a\\}b", {u"Ab"}, {}},
        {"\\[par\\]\\[par\\]a", {u"a"}, {}},
        {"\\[par\\|1\\]a", {u"", u"a"}, {}},
        {"a\\[par\\]b", {u"a", u"b"}, {}},
        {"\\[h\\|20", {}, {}}, // a command cut off by the end still runs
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.m_Markup);
        // The log has to exist before the text, because the constructor on the next line already
        // reads the markup and reports its errors.
        ErrorLog log;
        QVCText text(c.m_Markup, QVCText::kMarkup, 1000, 1000, 1, 16);
        EXPECT_EQ(Chars(text), c.m_Paragraphs);
        EXPECT_EQ(log.Messages(), c.m_Errors);
    }
}

TEST(MarkupReaderTest, FieldsSplitAtTheOuterLevel) {
    QVCMarkupArgList list;
    const char text[] = "cmd\\|a\\[x\\|y\\]b\\|\\\\\\|\\|c\\]rest";
    const char* after = list.Split(text, false);
    EXPECT_STREQ(after, "rest");
    ASSERT_EQ(list.Count(), 5u);
    const char* expected[] = {"cmd", "a\\[x\\|y\\]b", "\\\\", "", "c"};
    for (u32 i = 0; i < 5; ++i)
        EXPECT_STREQ(list[i].m_Text.Text(), expected[i]) << i;
    // Past the end: the shared empty field.
    EXPECT_STREQ(list[9].m_Text.Text(), "");
    // A caller may therefore index an argument that was not given and gets an empty field of type
    // 0 without checking Count first.
    EXPECT_EQ(list[9].m_Type, 0u);

    QVCMarkupArgList spec;
    // With true, the first letter of a field is taken off as its type when it is a known one: x1
    // becomes a horizontal value with the text "1". The q is no type letter, so that field stays
    // untyped and keeps its whole text. There is no closing bracket here; the end of the string
    // ends the list.
    spec.Split("r\\|x1\\|y9\\|q", true);
    ASSERT_EQ(spec.Count(), 4u);
    EXPECT_EQ(spec[1].m_Type, u32(QVCMarkupArg::kHorizontal));
    EXPECT_STREQ(spec[1].m_Text.Text(), "1");
    EXPECT_EQ(spec[2].m_Type, u32(QVCMarkupArg::kVertical));
    EXPECT_EQ(spec[3].m_Type, u32(QVCMarkupArg::kUntyped));
    EXPECT_STREQ(spec[3].m_Text.Text(), "q");
}

TEST(MarkupArgumentTest, NumbersAndColours) {
    QVCText text;
    QVCMarkupBuilder b(&text);
    // Every row gives the expected number, and a colour row is judged on its colour as well. A
    // single number fills the colour from the blue end, so "255" is pure blue. The space in "255,
    // 0, 0" breaks the triple, and what is left is read as that same single number. "1,2" is
    // neither form and leaves the default colour, though its number is still 1. Colour names must
    // be in small letters, as "Red" shows. Integers stop at the first byte that does not fit and
    // are held at INT_MAX or INT_MIN when too large.
    struct Case {
        u32 m_Type;
        const char* m_Text;
        i32 m_Number;
        QVCColour m_Colour;
    } cases[] = {
        {QVCMarkupArg::kColour, "255", 255, QVCColour(0, 0, 255)},
        {QVCMarkupArg::kColour, "255,0,0", 255, QVCColour(255, 0, 0)},
        {QVCMarkupArg::kColour, "255, 0, 0", 255, QVCColour(0, 0, 255)},
        {QVCMarkupArg::kColour, "Red", 0, QVCColour()},
        {QVCMarkupArg::kColour, "green", 0, QVCColour(5)},
        {QVCMarkupArg::kColour, "magenta", 0, QVCColour(2)},
        {QVCMarkupArg::kColour, "1,2", 1, QVCColour()},
        {QVCMarkupArg::kInteger, "  42abc", 42, QVCColour()},
        {QVCMarkupArg::kInteger, "x5", 0, QVCColour()},
        {QVCMarkupArg::kInteger, "-7,3", -7, QVCColour()},
        {QVCMarkupArg::kInteger, "99999999999999", INT_MAX, QVCColour()},
        {QVCMarkupArg::kInteger, "-99999999999999", INT_MIN, QVCColour()},
        {QVCMarkupArg::kBoolean, "7", 1, QVCColour()},
        {QVCMarkupArg::kBoolean, "0", 0, QVCColour()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Text);
        QVCMarkupArg arg;
        arg.m_Type = c.m_Type;
        arg.m_Text.Assign(c.m_Text, 0);
        ConvertArgument(b, arg);
        EXPECT_EQ(arg.m_Number, c.m_Number);
        // In the other rows the colour only fills the initialiser and says nothing about the
        // result.
        if (c.m_Type == QVCMarkupArg::kColour) {
            EXPECT_TRUE(arg.m_Colour == c.m_Colour);
        }
    }
    // The fallback 9 lies outside the results 0 to 3, so a row that expects 9 proves that the
    // fallback was returned. The whole word is not needed: "l" and "Centre" are both understood,
    // and so is the number itself.
    const std::pair<const char*, u32> justifications[] = {{"l", 0}, {"Centre", 1}, {"2", 2}, {"full", 3}, {"x", 9}, {"", 9}};
    for (const auto& [t, j] : justifications)
        EXPECT_EQ(ParseJustification(t, 9), j) << t;
}

TEST(MarkupArgumentTest, MergeKeepsDefaultsAndDropsSurplus) {
    QVCText text;
    QVCMarkupBuilder b(&text);
    QVCMarkupArgList spec, given, merged;
    spec.Split("r\\|x1\\|y9\\|i3", true);
    // Given arguments carry no type letters; their types come from the field at the same place in
    // the specification. Field 1 is empty, so the default 1 stays and becomes a horizontal
    // dimension. Field 2 replaces the 9 with 20 and is read as vertical because of the y. Field 3
    // is empty and keeps 3. The 5 and the 6 have no counterpart and are dropped, which leaves four
    // fields.
    given.Split("r\\|\\|20\\|\\|5\\|6\\]", false);
    MergeArguments(b, spec, given, merged);
    ASSERT_EQ(merged.Count(), 4u);
    EXPECT_EQ(merged[1].m_Dimension, DimensionFromValue(1, kUnitXp));
    EXPECT_EQ(merged[2].m_Dimension, DimensionFromValue(20, kUnitYp));
    EXPECT_EQ(merged[3].m_Number, 3);
}

struct StyleCase {
    const char* m_Markup;
    // Runs on the builder's style right after the parse, inside the row's trace, so an expectation
    // that fails in the lambda still names its markup.
    std::function<void(QVCStyleState&)> m_Check;
};

TEST(MarkupCommandTest, StyleCommands) {
    // Many rows pin down what a missing or odd argument does. A size or a weight out of range is
    // brought to a usable value: -4 gives size 1, 2000 gives weight 1000, -5 gives 400. A single
    // digit after "f" picks a family by number, but "12" is a face name, and a face is cut to 31
    // characters. An unknown word is not treated alike everywhere: "bm" keeps the value it had,
    // whereas "j" goes back to 0.
    const StyleCase cases[] = {
        {"\\[f\\|3\\]", [](QVCStyleState& s) { EXPECT_EQ(s.m_FontDesc.m_Family, u32(QVCFontDesc::kSymbol)); }},
        {"\\[f\\|Arial\\]",
         [](QVCStyleState& s) {
             EXPECT_EQ(s.m_FontDesc.m_Family, u32(QVCFontDesc::kNamed));
             EXPECT_STREQ(s.m_FontDesc.m_Face, "Arial");
         }},
        {"\\[f\\|12\\]", [](QVCStyleState& s) { EXPECT_STREQ(s.m_FontDesc.m_Face, "12"); }},
        {"\\[f\\|AVeryLongFaceNameThatIsFarLongerThanAnyFaceCanBe\\]",
         [](QVCStyleState& s) { EXPECT_EQ(std::string(s.m_FontDesc.m_Face).size(), 31u); }},
        {"\\[h\\|30\\]\\[h\\]", [](QVCStyleState& s) { EXPECT_EQ(s.m_FontDesc.m_Size, 12); }},
        {"\\[h\\|30\\]\\[h\\|\\]", [](QVCStyleState& s) { EXPECT_EQ(s.m_FontDesc.m_Size, 12); }},
        {"\\[h\\|-4\\]", [](QVCStyleState& s) { EXPECT_EQ(s.m_FontDesc.m_Size, 1); }},
        {"\\[h\\|100000in\\]", [](QVCStyleState& s) { EXPECT_GT(s.m_FontDesc.m_Size, 1); }},
        {"\\[w\\|2000\\]", [](QVCStyleState& s) { EXPECT_EQ(s.m_FontDesc.m_Weight, 1000); }},
        {"\\[w\\|-5\\]", [](QVCStyleState& s) { EXPECT_EQ(s.m_FontDesc.m_Weight, 400); }},
        {"\\[wi\\|-3\\]", [](QVCStyleState& s) { EXPECT_EQ(s.m_FontDesc.m_Width, 0); }},
        {"\\[wi\\|800\\]", [](QVCStyleState& s) { EXPECT_EQ(s.m_FontDesc.m_Width, 800); }},
        {"\\[b\\]", [](QVCStyleState& s) { EXPECT_EQ(s.m_FontDesc.m_Weight, 700); }},
        {"\\[b\\]\\[b\\|0\\]", [](QVCStyleState& s) { EXPECT_EQ(s.m_FontDesc.m_Weight, 400); }},
        {"\\[i\\]", [](QVCStyleState& s) { EXPECT_EQ(s.m_FontDesc.m_Style & 1, 1u); }},
        {"\\[ft\\|aa\\]", [](QVCStyleState& s) { EXPECT_STREQ(s.m_FontDesc.m_KindName, "aa"); }},
        {"\\{\\[b\\]\\}", [](QVCStyleState& s) { EXPECT_EQ(s.m_FontDesc.m_Weight, 400); }},
        {"\\[tc\\|255\\]\\[htc\\|red\\]\\[bc\\|0,255,0\\]\\[hbc\\|blue\\]\\[rc\\|yellow\\]",
         [](QVCStyleState& s) {
             // A number or a triple gives the three-component form of QVCColour, a name gives the
             // form made from one number, such as 3 for red.
             EXPECT_TRUE(s.m_CharFormat.m_TextColour == QVCColour(0, 0, 255));
             EXPECT_TRUE(s.m_CharFormat.m_HighTextColour == QVCColour(3));
             EXPECT_TRUE(s.m_CharFormat.m_BackColour == QVCColour(0, 255, 0));
             EXPECT_TRUE(s.m_CharFormat.m_HighBackColour == QVCColour(6));
             EXPECT_TRUE(s.m_CharFormat.m_RuleColour == QVCColour(1));
         }},
        {"\\[tc\\|red\\]\\[dg\\]", [](QVCStyleState& s) { EXPECT_TRUE(s.m_CharFormat == QVCCharFormat()); }},
        {"\\[bm\\|o\\]", [](QVCStyleState& s) { EXPECT_EQ(s.m_CharFormat.m_Transparent, 0u); }},
        {"\\[bm\\|o\\]\\[bm\\|x\\]", [](QVCStyleState& s) { EXPECT_EQ(s.m_CharFormat.m_Transparent, 0u); }},
        {"\\[bm\\|0\\]\\[bm\\]", [](QVCStyleState& s) { EXPECT_EQ(s.m_CharFormat.m_Transparent, 1u); }},
        {"\\[os\\|2pt\\]", [](QVCStyleState& s) { EXPECT_EQ(s.m_CharFormat.m_Offset, DimensionFromValue(2, kUnitPt)); }},
        {"\\[hi\\]\\[ess\\|9\\]",
         [](QVCStyleState& s) {
             EXPECT_EQ(s.m_CharFormat.m_Highlight, 1);
             EXPECT_EQ(s.m_CharFormat.m_Ess, 9);
         }},
        {"\\[j\\|c\\]\\[fj\\|r\\]",
         [](QVCStyleState& s) {
             EXPECT_EQ(s.m_ParFormat.m_Justify, 1u);
             EXPECT_EQ(s.m_ParFormat.m_FigureJustify, 2u);
         }},
        {"\\[j\\|f\\]\\[j\\|?\\]", [](QVCStyleState& s) { EXPECT_EQ(s.m_ParFormat.m_Justify, 0u); }},
        {"\\[in\\|2em,3,1em\\]",
         [](QVCStyleState& s) {
             // Indents come in pairs of an indent and a line count. "2em,3,1em" holds one whole
             // pair, and the 1em left without a count is dropped.
             ASSERT_EQ(s.m_ParFormat.m_LeftIndents.Entries().size(), 1u);
             EXPECT_EQ(s.m_ParFormat.m_LeftIndents.Entries()[0].m_Lines, 3);
             EXPECT_EQ(s.m_ParFormat.m_LeftIndents.Entries()[0].m_Indent, DimensionFromValue(2, kUnitEm));
         }},
        {"\\[rin\\|10,1,20,2\\]\\[in\\|5,1\\]\\[in\\]",
         [](QVCStyleState& s) {
             // A bare "in" clears the left indents only. The two pairs set by "rin" stay, and
             // their plain numbers count as horizontal units.
             EXPECT_TRUE(s.m_ParFormat.m_LeftIndents.Empty());
             ASSERT_EQ(s.m_ParFormat.m_RightIndents.Entries().size(), 2u);
             EXPECT_EQ(s.m_ParFormat.m_RightIndents.Entries()[1].m_Indent, DimensionFromValue(20, kUnitXp));
         }},
        {"\\[minh\\|1pt\\]\\[maxh\\|2pt\\]\\[le\\|3pt\\]\\[above\\|4pt\\]\\[below\\|5pt\\]\\[tw\\|6pt\\]\\[gr\\]",
         [](QVCStyleState& s) {
             EXPECT_EQ(s.m_ParFormat.m_MinLine, DimensionFromValue(1, kUnitPt));
             EXPECT_EQ(s.m_ParFormat.m_MaxLine, DimensionFromValue(2, kUnitPt));
             EXPECT_EQ(s.m_ParFormat.m_Leading, DimensionFromValue(3, kUnitPt));
             EXPECT_EQ(s.m_ParFormat.m_SpaceAbove, DimensionFromValue(4, kUnitPt));
             EXPECT_EQ(s.m_ParFormat.m_SpaceBelow, DimensionFromValue(5, kUnitPt));
             EXPECT_EQ(s.m_ParFormat.m_TableWidth, DimensionFromValue(6, kUnitPt));
             EXPECT_EQ(s.m_ParFormat.m_Grid, 1);
         }},
        {"\\[j\\|r\\]\\[le\\|3pt\\]\\[dp\\]",
         [](QVCStyleState& s) {
             EXPECT_EQ(s.m_ParFormat.m_Justify, 0u);
             EXPECT_EQ(s.m_ParFormat.m_Leading, 0);
         }},
        {"\\[u\\]\\[d\\]",
         [](QVCStyleState& s) {
             // Superscript and subscript exclude each other, so "d" has to clear what "u" set.
             EXPECT_EQ(s.m_Superscript, 0);
             EXPECT_EQ(s.m_Subscript, 1);
         }},
        {"\\[es\\|2\\]",
         [](QVCStyleState& s) {
             EXPECT_EQ(s.m_LetterSpacing, DimensionFromValue(2, kUnitXp));
             EXPECT_EQ(s.m_SkipNext, 1);
             EXPECT_EQ(s.m_PerGlyph, 1);
         }},
        {"\\[lc\\]", [](QVCStyleState& s) { EXPECT_EQ(s.m_CaseMode, u32(QVCStyleState::kCaseLower)); }},
        {"\\[sc\\]", [](QVCStyleState& s) { EXPECT_EQ(s.m_CaseMode, u32(QVCStyleState::kCaseSmallCaps)); }},
        {"\\[sc\\]\\[lc\\|0\\]",
         [](QVCStyleState& s) {
             // Turning off one case mode clears whichever is active: small capitals were on, and
             // "lc" with 0 still ends them. The per-glyph mark must go with it.
             EXPECT_EQ(s.m_CaseMode, u32(QVCStyleState::kCaseNone));
             EXPECT_EQ(s.m_PerGlyph, 0);
         }},
        {"\\[n\\]", [](QVCStyleState& s) { EXPECT_EQ(s.m_Flags & 1, 1u); }},
        {"\\[n\\]\\[n\\|0\\]", [](QVCStyleState& s) { EXPECT_EQ(s.m_Flags & 1, 0u); }},
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.m_Markup);
        ErrorLog log;
        QVCText text;
        QVCMarkupBuilder b(&text);
        b.Parse(c.m_Markup);
        // The style is read while the builder is alive and before any layout, so the row sees just
        // what the commands left. The empty log below shows that clamping and falling back are
        // silent.
        c.m_Check(b.Style());
        EXPECT_TRUE(log.Messages().empty());
    }
}

TEST(MarkupCommandTest, DefaultCommandsTakeTheFontTableAsItIsNow) {
    // The table goes at the program's end and is made again on a later use; the commands follow it.
    const char* const commands[] = {"\\[df\\]", "\\[dp\\]"};
    for (const char* markup : commands) {
        SCOPED_TRACE(markup);
        // The first round may use a table that already exists; the second must meet a new one,
        // since the table was destroyed in between. A command that remembered the default font
        // from round 0 would fail in round 1.
        for (int round = 0; round < 2; ++round) {
            {
                // The inner block ends the text and its builder before the font table goes, so
                // they are not left with fonts of a destroyed table.
                QVCText text;
                QVCMarkupBuilder b(&text);
                b.Parse(markup);
                EXPECT_EQ(b.Style().m_ParFormat.m_Font, GetFontTable().GetDefaultFont()) << round;
            }
            DestroyFontTable();
        }
    }
}

TEST(MarkupCommandTest, RunsAndKerns) {
    QVCText text("a\\[tc\\|red\\]bc\\[k\\|5\\]d\\{\\[tc\\|blue\\]e\\}f", QVCText::kMarkup, 1000, 1000, 1, 16);
    QVCParagraph* p = text.GetParagraph(0);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->m_Runs.size(), 4u);
    // The runs are a, bcd, e and f. The kern between c and d does not split a run, since it is
    // stored beside the glyphs, and the pop makes f red again in a run of its own because the blue
    // e stands between.
    const u32 lengths[] = {1, 3, 1, 1};
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(p->m_Runs[i].m_Length, lengths[i]);
    EXPECT_TRUE(p->m_Runs[1].m_Format.m_TextColour == QVCColour(3));
    EXPECT_TRUE(p->m_Runs[2].m_Format.m_TextColour == QVCColour(6));
    EXPECT_TRUE(p->m_Runs[3].m_Format.m_TextColour == QVCColour(3));
    ASSERT_EQ(p->m_Kerns.size(), 1u);
    // Counted in glyphs: a, b and c come before the kern, so it belongs to index 3, the d.
    EXPECT_EQ(p->m_Kerns[0].m_Index, 3);
    EXPECT_EQ(p->m_Kerns[0].m_Extra, 5);
}

TEST(MarkupCommandTest, RawCodesAreReadAfterEveryCommandAndPop) {
    QVCText text("\\{\\[n\\]\\\\\\}\\\\", QVCText::kMarkup, 1000, 1000, 1, 16);
    QVCParagraph* p = text.GetParagraph(0);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GetGlyphCount(), 2u);
    QVCFont* font = p->m_Glyphs[0]->GetFont();
    EXPECT_EQ(p->m_Glyphs[0].Get(), GlyphForRawCode(font, '\\'));
    EXPECT_EQ(p->m_Glyphs[1]->CharCode(), u16('\\'));
}

// Bad markup: reported, bounded, never past the end.
TEST(MarkupReaderTest, HostileInputStaysBounded) {
    ErrorLog log;
    // 5000 groups are opened and 5001 closed, so exactly one pop has nothing to undo and exactly
    // one message is due.
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "\\{";
    deep += "a";
    for (int i = 0; i < 5001; ++i)
        deep += "\\}";
    QVCText text;
    {
        QVCMarkupBuilder b(&text);
        b.Parse(deep.c_str());
        EXPECT_EQ(b.Style().m_FontDesc.m_Weight, 400);
    }
    // Checked before the next loop because the log goes on collecting, and the cut-off commands
    // may add messages of their own.
    EXPECT_EQ(log.Messages().size(), 1u);
    // Each string stops inside a command, a code run or an escape, or leaves the command name
    // empty. Nothing is expected of the result; the reader only has to come back.
    const char* cut[] = {"\\[", "\\[h\\|", "\\(", "\\(1", "\\[tc\\|\\[", "\\", "\\[\\]", "\\[\\|\\|\\]"};
    for (const char* c : cut) {
        QVCText t(c, QVCText::kMarkup, 100, 100, 1, 16);
        (void)t;
    }
}

// A command of very many fields is read with room that grows with its text, not with its square (how fast
// is for the text benchmark's BM_MarkupOfManyFields); the fields it takes still count.
TEST(MarkupReaderTest, ManyFieldsAreReadInRoomLinearInTheirText) {
    std::string markup = "\\[hsp\\|7";
    for (int i = 0; i < 20000; ++i)
        markup += "\\|";
    markup += "\\]x";
    QVCMarkupArgList fields;
    // Split starts behind the opening bracket, hence the + 2 that skips the backslash and the
    // bracket.
    const std::size_t split = AllocationProbe::TotalDuring([&] { fields.Split(markup.c_str() + 2, false); });
    if (AllocationProbe::Available()) {
        // The markup is 40011 bytes long, so the limit is about ten million bytes. Room that grew
        // with the square of the length would be about 1.6 thousand million.
        EXPECT_LT(split, 256 * markup.size());
    }
    QVCText text(markup.c_str(), QVCText::kMarkup, 1000, 1000, 1, 16);
    // The name, the 7 and 20000 empty fields.
    EXPECT_EQ(fields.Count(), 20002u);
    ASSERT_NE(text.m_First, nullptr);
    ASSERT_EQ(text.m_First->m_Glyphs.size(), 2u);
    EXPECT_EQ(text.m_First->m_Glyphs[0]->Width(), 7);
    EXPECT_EQ(text.m_First->m_Glyphs[1]->CharCode(), u16('x'));
}

} // namespace

namespace {

// Every character the table of accented letters names is made, whatever its parts are made of.
TEST(MarkupReaderTest, EveryAccentedLetterIsMade) {
    std::string markup;
    char escape[16];
    for (u32 c = 0x100; c <= 0x1F0; ++c) {
        // Four digits make each escape exactly one character. It takes 8 bytes and the terminator,
        // which fits the 16 of the buffer.
        std::snprintf(escape, sizeof escape, "\\(%04x\\)", c);
        markup += escape;
    }
    QVCText text(markup.c_str(), QVCText::kMarkup, 1000, 10000, 1, 16);
    ASSERT_NE(text.GetParagraph(0), nullptr);
    // Both ends count, which makes 241. A character that could not be built would show up here as
    // a missing glyph.
    EXPECT_EQ(text.GetParagraph(0)->GetGlyphCount(), 0x1F0u - 0x100u + 1u);
}

} // namespace
