/*
 * Checks the style sheet compiler and the use of its styles in text. The first tests compile
 * source strings and compare the result, the error level, the message and the number of styles
 * left in the sheet, then the fields and masks of the compiled styles. The later ones share a
 * fixture that compiles a small sheet and makes it the current one, so that the markup command
 * "S", the SGML style tags or a direct call can apply its styles to a builder. Drop capitals get
 * most of the attention there, because they combine the style stack, the indents and the glyphs of
 * a paragraph.
 */
#include "text/style_sheet.h"

#include "text/boxes.h"
#include "text/char_glyph.h"
#include "text/markup.h"
#include "text/paragraph.h"
#include "text/sgml_builder.h"
#include "text/text.h"
#include "text_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

using namespace text_test;

namespace {

// What remains of a compilation once its source object is gone; the message is therefore held as a
// string of its own.
struct Compiled {
    u16 m_Result;
    u32 m_Level;
    std::string m_Message;
};

Compiled Compile(QVCStyleSheet& sheet, const char* source) {
    QVCStringStyleSource s(&sheet, source);
    // Parse has to run before the level and the message are asked for. The styles it completed
    // stay in the caller's sheet even if it failed.
    const u16 result = s.Parse();
    return {result, s.GetErrorLevel(), s.GetMessage()};
}

// m_Styles is the number of styles in the sheet afterwards, which can be above 0 for a source that
// failed further on.
struct CompileCase {
    const char* m_Source;
    u16 m_Result;
    u32 m_Level;
    const char* m_Message;
    u32 m_Styles;
};

// In these cases level 1 goes with a wrong token, 2 with an undefined base or colour, 3 with a
// duplicate name and 4 with a source that ends too early.
TEST(StyleSheetCompilerTest, ResultsLevelsAndMessages) {
    // Compiling stops at the first error, and the style being read is not added. A message begins
    // with the style and attribute reached, as in "a: height: number expected". Style names ignore
    // case, so "A" duplicates "a", but attribute names do not, so "Height" is refused. A base must
    // be defined before its use. A comment that runs to the end inside a block gives result 0 with
    // level 0 and no message, so success has to be judged by the result.
    const CompileCase cases[] = {
        {"", 1, 0, "", 0},
        {" \t\r\n// only a comment\n//", 1, 0, "", 0},
        {"style a { } // the end", 1, 0, "", 1},
        {"style a{}style b,a{}", 1, 0, "", 2},
        {"style a { } style A { }", 0, 3, "A: duplicate style name", 1},
        {"style b, a { }", 0, 2, "b: undefined base style a", 0},
        {"style a { } style b, c { } style c { }", 0, 2, "b: undefined base style c", 1},
        {"style a, 3 { }", 0, 1, "a: name expected", 0},
        {"style a { height 12 }", 0, 1, "a: height: name expected", 0},
        {"style a { height 12 qq }", 0, 1, "a: height: illegal unit in dimension", 0},
        {"style a { height 12 ptx }", 0, 1, "a: height: illegal unit in dimension", 0},
        {"style a { height pt }", 0, 1, "a: height: number expected", 0},
        {"style", 0, 4, "unexpected end of file\nend of style sheet after 'style'", 0},
        {"style a", 0, 4, "a: unexpected end of file\na: end of style sheet after style name", 0},
        {"style a {", 0, 4, "a: unexpected end of file", 0},
        {"style a { } style b { // the end inside a comment", 0, 0, "", 1},
        {"/", 0, 4, "end of file after '/'", 0},
        {"/x", 0, 1, "'/' expected after '/'", 0},
        {"style a { / }", 0, 1, "a: '/' expected after '/'", 0},
        {"@", 0, 1, "unrecognised token", 0},
        {"styles a { }", 0, 1, "'style' expected", 0},
        {"\"style\" a { }", 0, 1, "'style' expected", 0},
        {"style a b", 0, 1, "a: '{' expected", 0},
        {"style a { Height 12 pt }", 0, 1, "a: font, character style or paragraph style attribute expected", 0},
        {"style a { 12 }", 0, 1, "a: font, character style or paragraph style attribute expected", 0},
        {"style a { face \"Arial", 0, 4, "a: face: end of file while reading string", 0},
        {"style a { face Arial }", 0, 1, "a: face: string expected", 0},
        {"style a { weight x }", 0, 1, "a: weight: number expected", 0},
        {"style a { text_colour purple }", 0, 2, "a: text_colour: undefined colour 'purple'", 0},
        {"style a { back_colour 1 2 }", 0, 1, "a: back_colour: number expected", 0},
        {"style a { justify middle }", 0, 1, "a: justify: 'left', 'centre', 'right' or 'full' expected", 0},
        {"style a { indent 1 pt 2 }", 0, 1, "a: indent: number expected", 0},
        {"style a { italic 1 } style b { italic }", 0, 1, "b: italic: number expected", 1},
    };
    for (const CompileCase& c : cases) {
        SCOPED_TRACE(c.m_Source);
        QVCStyleSheet sheet;
        const Compiled got = Compile(sheet, c.m_Source);
        EXPECT_EQ(got.m_Result, c.m_Result);
        EXPECT_EQ(got.m_Level, c.m_Level);
        EXPECT_EQ(got.m_Message, c.m_Message);
        EXPECT_EQ(sheet.Count(), c.m_Styles);
    }
}

// A sheet of many styles, each made from the one before, compiles with every style found by name and
// duplicates still refused (how fast is for the text benchmark's BM_StyleSheetOfManyStyles).
TEST(StyleSheetCompilerTest, ManyStylesEachFromTheOneBeforeCompile) {
    // Styles are defined with a capital "S" and named as bases with a small one, so each of the
    // 2999 steps depends on a lookup that ignores case.
    std::string source = "style s0 { weight 700 }";
    for (int i = 1; i < 3000; ++i)
        source += " style S" + std::to_string(i) + ", s" + std::to_string(i - 1) + " { }";
    QVCStyleSheet sheet;
    const Compiled got = Compile(sheet, source.c_str());
    EXPECT_EQ(got.m_Result, 1);
    ASSERT_EQ(sheet.Count(), 3000u);
    for (int i : {0, 1, 1234, 2999}) {
        const QVCStyle* style = FindStyle(&sheet, ("s" + std::to_string(i)).c_str());
        ASSERT_NE(style, nullptr) << i;
        // The weight is set in s0 alone and reaches s2999 only if each step copies it from its
        // base.
        EXPECT_EQ(style->m_Font.m_Weight, 700) << i;
    }
    EXPECT_EQ(FindStyle(&sheet, "s3000"), nullptr);
    // The sheet keeps its styles in strcmp order of their names, so "s10" stands before "s2". The
    // strict comparison also excludes equal neighbours.
    for (u32 i = 1; i < sheet.Count(); ++i)
        EXPECT_LT(std::strcmp(sheet.At(i - 1).m_Name.Text(), sheet.At(i).m_Name.Text()), 0) << i;
    // AddStyle refuses a duplicate on its own, without the compiler: "S17" meets the stored "s17",
    // and the count stays the same.
    QVCStyle again;
    again.m_Name.Assign("S17", 0);
    EXPECT_EQ(AddStyle(&sheet, again), 0);
    EXPECT_EQ(sheet.Count(), 3000u);
}

TEST(StyleSheetCompilerTest, AttributesSetTheirFieldsAndMasks) {
    QVCStyleSheet sheet;
    // "body" sets a wide range of attributes, "Head" is made from it under another spelling, and
    // "sym" takes the default_ keywords. Commas between the parts of an indent are optional, and
    // both ways of writing it are used.
    const char* source =
        "style body {\n"
        "  face \"Times New Roman\" height 12 pt weight 700 width 0 italic 2 font_type \"aa_dit\"\n"
        "  text_colour 255 0 0 back_colour red rule_colour 300.9 -1 7 transparent 0 offset -2 pt highlight 1\n"
        "  justify full figure_justify centre indent 10 pt, 2, 0 pt right_indent 1 pt 3 4 pt\n"
        "  min_line_height 1 in max_line_height 2 cm leading 3 mm grid 1 above 1 pc below 1 bp table_width 72.27 pt\n"
        "  small_caps 0 superscript 1 math_italic 1 extra_space 1 sp new_par 1 drop_cap 3\n"
        "  weight 300 // the last value stands\n"
        "}\n"
        "style Head, BODY { height 18 pt all_caps 1 default_char_style }\n"
        "style sym { face \"SYMBOL\" default_font default_par_style default_scanner_style }\n";
    ASSERT_EQ(Compile(sheet, source).m_Result, 1);
    ASSERT_EQ(sheet.Count(), 3u);

    const QVCStyle* body = FindStyle(&sheet, "Body");
    ASSERT_NE(body, nullptr);
    EXPECT_STREQ(body->m_Name.Text(), "body");
    EXPECT_STREQ(body->m_Font.m_Face, "Times New Roman");
    // The font's height is held in pixels, unlike the dimensions of the paragraph, so the expected
    // value goes through the same conversion.
    EXPECT_EQ(body->m_Font.m_Size, DimensionToPixels(DimensionFromValue(12, kUnitPt), kUnitYp));
    EXPECT_EQ(body->m_Font.m_Weight, 300);
    EXPECT_EQ(body->m_Font.m_Width, 0);
    EXPECT_EQ(body->m_Font.m_Style & 1, 1u);
    EXPECT_STREQ(body->m_Font.m_KindName, "aa_dit");
    // Six font attributes are given and six bits are set. The width of 0 counts as given, which
    // its value alone could not show.
    EXPECT_EQ(body->m_FontMask, 1 | 2 | 4 | 8 | 16 | 128);
    EXPECT_EQ(body->m_CharFormat.m_TextColour, QVCColour(255, 0, 0));
    EXPECT_EQ(body->m_CharFormat.m_BackColour, QVCColour(221, 9, 7));
    // Components lose their fraction and keep their low eight bits: 300.9 becomes 300 and then 300
    // - 256 = 44, and -1 becomes 255.
    EXPECT_EQ(body->m_CharFormat.m_RuleColour, QVCColour(44, 255, 7));
    EXPECT_EQ(body->m_CharFormat.m_Transparent, 0u);
    // Dimensions count 65536 to the point, and an offset may be negative. The extra space of 1 sp
    // further down is the number 1 itself.
    EXPECT_EQ(body->m_CharFormat.m_Offset, -2 * 65536);
    EXPECT_EQ(body->m_CharFormat.m_Highlight, 1);
    EXPECT_EQ(body->m_CharMask, 1 | 4 | 16 | 32 | 64 | 128);
    EXPECT_EQ(body->m_ParFormat.m_Justify, 3u);
    EXPECT_EQ(body->m_ParFormat.m_FigureJustify, 1u);
    // "10 pt, 2, 0 pt" means 10 pt for two lines and nothing after them; the closing zero takes no
    // entry.
    ASSERT_EQ(body->m_ParFormat.m_LeftIndents.Entries().size(), 1u);
    EXPECT_EQ(body->m_ParFormat.m_LeftIndents.Entries()[0].m_Indent, 10 * 65536);
    EXPECT_EQ(body->m_ParFormat.m_LeftIndents.Entries()[0].m_Lines, 2);
    ASSERT_EQ(body->m_ParFormat.m_RightIndents.Entries().size(), 2u);
    EXPECT_EQ(body->m_ParFormat.m_RightIndents.IndentFor(2), 65536);
    EXPECT_EQ(body->m_ParFormat.m_RightIndents.IndentFor(3), 4 * 65536);
    EXPECT_EQ(body->m_ParFormat.m_RightIndents.IndentFor(1000), 4 * 65536);
    EXPECT_EQ(body->m_ParFormat.m_MinLine, DimensionFromValue(1, kUnitIn));
    EXPECT_EQ(body->m_ParFormat.m_MaxLine, DimensionFromValue(2, kUnitCm));
    EXPECT_EQ(body->m_ParFormat.m_Leading, DimensionFromValue(3, kUnitMm));
    EXPECT_EQ(body->m_ParFormat.m_Grid, 1);
    // One pc is 12 pt.
    EXPECT_EQ(body->m_ParFormat.m_SpaceAbove, 12 * 65536);
    EXPECT_EQ(body->m_ParFormat.m_SpaceBelow, DimensionFromValue(1, kUnitBp));
    EXPECT_EQ(body->m_ParFormat.m_TableWidth, DimensionFromValue(72.27, kUnitPt));
    // Eleven paragraph attributes are given and eleven bits are set.
    EXPECT_EQ(body->m_ParMask, 1 | 2 | 4 | 8 | 16 | 32 | 64 | 128 | 0x200 | 0x400 | 0x1000);
    EXPECT_EQ(body->m_Capitals, 0u);
    EXPECT_EQ(body->m_Superscript, 1);
    EXPECT_EQ(body->m_MathItalic, 1u);
    EXPECT_EQ(body->m_ExtraSpace, 1);
    EXPECT_EQ(body->m_DropCap, 3);
    EXPECT_EQ(body->m_NewParagraph, 1);
    EXPECT_EQ(body->m_ScannerMask, 1 | 4 | 8 | 16 | 32);

    // A base's fields and masks come along; the style keeps its own name.
    const QVCStyle* head = FindStyle(&sheet, "HEAD");
    ASSERT_NE(head, nullptr);
    EXPECT_STREQ(head->m_Name.Text(), "head");
    EXPECT_STREQ(head->m_Font.m_Face, "Times New Roman");
    EXPECT_EQ(head->m_Font.m_Size, DimensionToPixels(DimensionFromValue(18, kUnitPt), kUnitYp));
    EXPECT_EQ(head->m_Capitals, 2u);
    // default_char_style marks the whole character format as given, in place of the six bits that
    // came from the base, while the paragraph mask below is still the inherited one.
    EXPECT_EQ(head->m_CharMask, 0xFFFF);
    EXPECT_EQ(head->m_ParMask, body->m_ParMask);
    EXPECT_EQ(head->m_DropCap, 3);

    const QVCStyle* sym = FindStyle(&sheet, "sym");
    ASSERT_NE(sym, nullptr);
    // The symbol flag follows from the face name, here written in capitals.
    EXPECT_EQ(sym->m_Font.m_Symbol, 1u);
    EXPECT_EQ(sym->m_FontMask, 0xFFFF);
    EXPECT_EQ(sym->m_ParMask, 0xFFFF);
    EXPECT_EQ(sym->m_ScannerMask, 0xFFFF);
    // The beginning of a name does not match, and a null sheet simply has no styles.
    EXPECT_EQ(FindStyle(&sheet, "bod"), nullptr);
    EXPECT_EQ(FindStyle(nullptr, "body"), nullptr);
}

// Names longer than the font description holds are cut, never written past it.
TEST(StyleSheetCompilerTest, LongFaceAndKindNamesAreCut) {
    const std::string face(200, 'f');
    const std::string source = "style a { face \"" + face + "\" font_type \"" + face + "\" }";
    QVCStyleSheet sheet;
    ASSERT_EQ(Compile(sheet, source.c_str()).m_Result, 1);
    const QVCStyle* a = FindStyle(&sheet, "a");
    ASSERT_NE(a, nullptr);
    // 31 and 15 characters remain, each followed by the zero that lets the field be read as a
    // string here.
    EXPECT_EQ(std::string(a->m_Font.m_Face), face.substr(0, 31));
    EXPECT_EQ(std::string(a->m_Font.m_KindName), face.substr(0, 15));
}

class StyleCommandTest : public ::testing::Test {
protected:
    // The sheet is compiled before it is made current. If the ASSERT fails, GoogleTest skips the
    // test's body but still calls TearDown.
    void SetUp() override {
        ASSERT_EQ(Compile(m_Sheet, "style big { height 20 xp text_colour blue subscript 1 }\n"
                                   "style caps { small_caps 1 }\n"
                                   "style drop { drop_cap 1000 }\n"
                                   "style initial { drop_cap 2 }\n"
                                   "style green { text_colour green }\n")
                      .m_Result,
                  1);
        m_Previous = SetStyleSheetForStyleCommand(&m_Sheet);
    }
    // Runs before the fixture and its sheet are destroyed, so the current sheet does not go on
    // pointing at a member that is gone.
    void TearDown() override { SetStyleSheetForStyleCommand(m_Previous); }

    QVCStyleSheet m_Sheet;
    // Null from the start, so TearDown has a defined value to set even if SetUp stopped before its
    // last line.
    QVCStyleSheet* m_Previous = nullptr;
};

// "S" applies a style of the current sheet to the current state, found without regard to letter case; an
// unknown style, or no sheet, changes nothing.
TEST_F(StyleCommandTest, TheStyleCommandAppliesANamedStyle) {
    ErrorLog log;
    // BIG applies to "b" and everything after it, since no group encloses it. The unknown style
    // leaves "c" as it was, and the small capitals end with their group: "d" turns into "D" but
    // "e" stays small.
    QVCText text("a\\[S\\|BIG\\]b\\[S\\|none\\]c\\{\\[S\\|caps\\]d\\}e", QVCText::kMarkup, 1000, 1000, 1, 16);
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(Chars(text), std::vector<std::u16string>({u"abcDe"}));
    const QVCParagraph* p = text.m_First;
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->m_Glyphs.size(), 5u);
    const i32 plain = p->m_Glyphs[0]->GetFont()->GetDesc().m_Size;
    EXPECT_EQ(p->m_Glyphs[1]->GetFont()->GetDesc().m_Size, 20 * 3 / 4); // a subscript shrinks
    // Makes sure that the shrunk size of 20 * 3 / 4 = 15 differs from the plain one, without which
    // the line above would prove nothing.
    EXPECT_NE(plain, 15);
    // A new run begins where the character format changes, here once, at the blue "b"; the unknown
    // style and the small capitals start none.
    EXPECT_EQ(p->m_Runs.size(), 2u);
    EXPECT_EQ(p->m_Runs[1].m_Format.m_TextColour, QVCColour(0, 0, 212));

    SetStyleSheetForStyleCommand(nullptr);
    QVCText unstyled("a\\[S\\|big\\]b", QVCText::kMarkup, 1000, 1000, 1, 16);
    ASSERT_NE(unstyled.m_First, nullptr);
    EXPECT_EQ(unstyled.m_First->m_Glyphs[1]->GetFont()->GetDesc().m_Size, plain);
    // The setter returns null because no sheet was current, and this call makes the fixture's
    // sheet current again.
    EXPECT_EQ(SetStyleSheetForStyleCommand(&m_Sheet), nullptr);
}

// A drop capital asked for by a style spans no more lines than the markup's own command allows.
TEST_F(StyleCommandTest, AStylesDropCapitalIsBounded) {
    QVCText text;
    QVCMarkupBuilder b(&text);
    // The style is applied straight to the builder before any letter is read, so that the first
    // letter of the text becomes the drop capital.
    ApplyStyle(FindStyle(&m_Sheet, "drop"), &b);
    b.Parse("Long ago");
    // Ends the paragraph while the builder still exists, so that its indents can be examined here.
    b.NewParagraph(0);
    ASSERT_NE(text.m_First, nullptr);
    const QVCIndentTable& indents = text.m_First->m_Format.m_LeftIndents;
    i32 lines = 0;
    for (const QVCIndentEntry& e : indents.Entries())
        if (e.m_Indent != 0) lines += e.m_Lines;
    // The style asks for 1000 lines. The indented lines are one fewer than those the capital
    // spans, as it stands in the first line itself.
    EXPECT_EQ(lines, QVCTextBuilder::kMaxDropLines - 1);
}

// A drop capital asked for when the style stack is full: making the letter pushes a style, which grows the
// stack, and the letter's run still takes the format in force. In markup each group pushes a style, in SGML
// each style tag; the depths are those at which the stack is full, and some below.
TEST_F(StyleCommandTest, ADropCapitalInDeepGroupsTakesTheFormatInForce) {
    // The two readers reach the same depths in different ways: the SGML source adds two style tags
    // after its m_Depth ones, so 5 and 13 there correspond to 7 and 15 groups in markup.
    struct Case {
        bool m_Sgml;
        int m_Depth;
    } const cases[] = {{false, 0}, {false, 6}, {false, 7}, {false, 15}, {true, 0}, {true, 4}, {true, 5}, {true, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.m_Sgml ? "SGML" : "markup") + " at depth " + std::to_string(c.m_Depth));
        QVCText text;
        text.SetFrame(new QVCColumnFrame(400, 1000, 1, 16), 1);
        std::string source;
        // The groups and tags are left open on purpose, so the stack is still at this depth when
        // the capital is made.
        for (int i = 0; i < c.m_Depth; ++i)
            source += c.m_Sgml ? "<green>" : "\\{";
        source += c.m_Sgml ? "<green><initial>Wide" : "\\[S\\|green\\]\\[S\\|initial\\]Wide";
        {
            // Both readers are driven through their common base, and the block destroys the reader
            // before the paragraph is examined.
            std::unique_ptr<QVCTextBuilder> reader(c.m_Sgml ? static_cast<QVCTextBuilder*>(new QVCSgmlBuilder(&text))
                                                            : new QVCMarkupBuilder(&text));
            reader->Parse(source.c_str());
        }
        const QVCParagraph* p = text.m_First;
        ASSERT_NE(p, nullptr);
        // The dropped "W" counts as one glyph, followed by "i", "d" and "e".
        ASSERT_EQ(p->m_Glyphs.size(), 4u);
        EXPECT_NE(dynamic_cast<QVCTextBlockGlyph*>(p->m_Glyphs[0].Get()), nullptr);
        ASSERT_EQ(p->m_Runs.size(), 1u);
        // Green comes from the style in force. Anything kept by reference to the top of the stack
        // across the push would be left pointing at the old storage when the stack grows, and this
        // colour could then be wrong.
        EXPECT_EQ(p->m_Runs[0].m_Format.m_TextColour, QVCColour(0, 101, 18));
    }
}

// A drop capital asked for before a glyph that has no character (a link, a box) is not made of it: the glyph
// stays, with its text and target, and the letters after it are not dropped either.
TEST_F(StyleCommandTest, NoDropCapitalOfAGlyphWithoutACharacter) {
    QVCText text("\\[S\\|initial\\]\\[hotspot\\|Word\\|target\\] rest", QVCText::kMarkup, 400, 1000, 1, 16);
    const QVCParagraph* p = text.m_First;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_Next, nullptr);
    // The link is one glyph however long its text is; the space and the four letters of "rest"
    // make up the six, which puts the "r" at index 2.
    ASSERT_EQ(p->m_Glyphs.size(), 6u);
    auto* link = dynamic_cast<QVCHotspotGlyph*>(p->m_Glyphs[0].Get());
    ASSERT_NE(link, nullptr);
    EXPECT_STREQ(link->m_Target.Text(), "target");
    EXPECT_EQ(p->m_Glyphs[2]->CharCode(), u'r');
    QVCCharString plain;
    // Writing the text out again brings back the words of the link, so they were not lost with the
    // refused drop capital.
    text.Write(plain, 0, 0);
    EXPECT_STREQ(plain.Text(), "Word rest");
}

// Lengths beyond the 32-bit range are held at its ends, and text in such a style still lays out.
TEST_F(StyleCommandTest, HugeLengthsAreClamped) {
    QVCStyleSheet sheet;
    ASSERT_EQ(Compile(sheet, "style huge { height 99999999999999999999 pt offset -99999999999999999999 pt "
                             "extra_space 99999999999999999999 in }")
                  .m_Result,
              1);
    const QVCStyle* huge = FindStyle(&sheet, "huge");
    ASSERT_NE(huge, nullptr);
    // 10 to the power of 20 points, at 65536 units each, is far outside 32 bits. Holding the value
    // at the end of the range keeps its sign, which a wrapped value might not.
    EXPECT_EQ(huge->m_CharFormat.m_Offset, INT32_MIN);
    EXPECT_EQ(huge->m_ExtraSpace, INT32_MAX);
    // The height is turned into pixels after it is read, and the size must still come out
    // positive.
    EXPECT_GT(huge->m_Font.m_Size, 0);
    SetStyleSheetForStyleCommand(&sheet);
    QVCText text("\\[S\\|huge\\]ab", QVCText::kMarkup, 300, 1000, 1, 16);
    // Only the existence of a paragraph is asked for; the point is that the layout comes to an end
    // with such a size, offset and spacing.
    EXPECT_NE(text.m_First, nullptr);
}

} // namespace
