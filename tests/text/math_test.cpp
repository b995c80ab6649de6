/*
 * Builds fractions, stacked fractions, roots and scripts from markup and checks their inner
 * structure, their measures and the forms they write themselves in. A formula is one glyph of the
 * outer text and holds a nested QVCText, whose paragraphs and glyphs are its parts, often blocks
 * with nested texts again; the tests walk down these levels with GlyphOf. Parts reach a
 * construction as shared glyphs, lent under a slot number that a "glyph" command names, so some
 * tests look at those slots. Errors arrive in g_Errors through the global TextErrorHook, which the
 * fixture swaps for each test.
 */
#include "text/boxes.h"
#include "text/char_glyph.h"
#include "text/char_string.h"
#include "text/formats.h"
#include "text/markup.h"
#include "text/math.h"
#include "text/paragraph.h"
#include "text/text.h"
#include "text/text_builder.h"
#include "text_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace text_test;

namespace {

// Kept outside the fixture because the hook is a plain function pointer: the lambda that fills it
// can capture nothing and so cannot reach a member.
std::vector<std::string> g_Errors;

class MathTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Errors.clear();
        m_Saved = TextErrorHook;
        TextErrorHook = [](const char* m) { g_Errors.emplace_back(m); };
    }
    // Also runs after a failed ASSERT in the test body, so the hook does not stay set for the
    // tests that follow.
    void TearDown() override { TextErrorHook = m_Saved; }

    QVCTextErrorFunction m_Saved = nullptr;
};

// Passes a null text through as a null paragraph, which lets a chain of lookups end in one null
// check.
QVCParagraph* Para(QVCText* text, i32 k) {
    return text ? text->GetParagraph(k) : nullptr;
}

// Gives null for a text, paragraph or glyph that is not there. A paragraph that was found implies
// a text, so the later use of text needs no check of its own. The pointer holds no reference and
// lasts only as long as the text keeps the glyph.
QVCGlyph* GlyphOf(QVCText* text, i32 para, u32 k) {
    QVCParagraph* p = Para(text, para);
    return p && k < p->GetGlyphCount() && para < text->GetParagraphCount() ? p->m_Glyphs[k].Get() : nullptr;
}

// In these tests format 0 is plain text, 1 is 16-bit text, 2 is markup that can be read again and
// 3 is RTF. The string is made with its length because format 1 contains zero bytes.
std::string Written(QVCGlyph* glyph, u32 format, u32 flags = 0x200) {
    QVCCharString out;
    glyph->WriteMarkup(out, format, flags, nullptr);
    return std::string(out.Text(), out.m_Length);
}

// The -1 matches no real size, so a missing glyph or font fails the comparison instead of crashing
// the test.
i32 SizeOf(QVCGlyph* g) {
    return g && g->GetFont() ? g->GetFont()->GetDesc().m_Size : -1;
}

i32 SixPoints() {
    return DimensionToPixels(DimensionFromValue(6, kUnitPt), kUnitYp);
}

struct Read {
    explicit Read(const std::string& markup) : m_Text(markup.c_str(), QVCText::kMarkup, 600, 600, 1, 16) {}
    QVCGlyph* Glyph(u32 k = 0) { return GlyphOf(&m_Text, 0, k); }
    QVCText m_Text;
};

TEST_F(MathTest, FractionNumbersShrinkFromEightPixelsOn) {
    // From 8 on the numbers take two thirds of the text size, rounded down: 8 gives 5, 12 gives 8
    // and 20 gives 13. At 7 the same sum would give 4, and there the size is left alone.
    struct Case {
        i32 m_Text, m_Numbers;
    } cases[] = {{6, 6}, {7, 7}, {8, 5}, {12, 8}, {20, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Text);
        Read r("\\[h\\|" + std::to_string(c.m_Text) + "\\]\\[fr\\|1\\|2\\]");
        auto* fraction = dynamic_cast<QVCFractionGlyph*>(r.Glyph(0));
        ASSERT_NE(fraction, nullptr);
        QVCText* inner = fraction->GetNestedText();
        ASSERT_EQ(inner->GetParagraphCount(), 1);
        QVCParagraph* p = Para(inner, 0);
        ASSERT_EQ(p->GetGlyphCount(), 3u);
        EXPECT_EQ(p->m_Glyphs[0]->CharCode(), '1');
        EXPECT_EQ(SizeOf(p->m_Glyphs[0].Get()), c.m_Numbers);
        EXPECT_EQ(SizeOf(p->m_Glyphs[1].Get()), c.m_Text); // the slash
        EXPECT_EQ(SizeOf(p->m_Glyphs[2].Get()), c.m_Numbers);
        EXPECT_EQ(Written(fraction, 2), "\\[fr\\|1\\|2\\]");
        EXPECT_EQ(Written(fraction, 0), "1/2");
    }
}

TEST_F(MathTest, ScriptsWithoutScriptsAreTheBaseItself) {
    for (const char* markup : {"\\[ss\\|x\\|\\|\\]", "\\[ss\\|x\\]"}) {
        SCOPED_TRACE(markup);
        // With both scripts empty or left out there is nothing to place, so the paragraph holds
        // the plain character and no block around it.
        Read r(markup);
        QVCParagraph* p = Para(&r.m_Text, 0);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->GetGlyphCount(), 1u);
        EXPECT_NE(dynamic_cast<QVCCharGlyph*>(r.Glyph(0)), nullptr);
        EXPECT_EQ(r.Glyph(0)->CharCode(), 'x');
    }
}

TEST_F(MathTest, ScriptsStandBesideTheBase) {
    Read r("\\[h\\|12\\]\\[ss\\|x\\|2\\|i\\]");
    auto* script = dynamic_cast<QVCScriptGlyph*>(r.Glyph(0));
    ASSERT_NE(script, nullptr);
    QVCText* inner = script->GetNestedText();
    // The nested text is one line of base and stack. The stack is a block of two paragraphs, the
    // superscript above the subscript, and each of these holds a lent block with the character
    // itself, which is why the sizes below are looked up one level further down.
    QVCGlyph* base = GlyphOf(inner, 0, 0);
    QVCGlyph* stack = GlyphOf(inner, 0, 1);
    ASSERT_NE(base, nullptr);
    ASSERT_NE(stack, nullptr);
    QVCGlyph* up = GlyphOf(stack->GetNestedText(), 0, 0);
    QVCGlyph* low = GlyphOf(stack->GetNestedText(), 1, 0);
    ASSERT_NE(up, nullptr);
    ASSERT_NE(low, nullptr);
    // Three quarters of the text's 12.
    EXPECT_EQ(SizeOf(GlyphOf(up->GetNestedText(), 0, 0)), 9);
    EXPECT_EQ(SizeOf(GlyphOf(low->GetNestedText(), 0, 0)), 9);
    // No gap is put between the base and its scripts.
    EXPECT_EQ(script->Width(), base->Width() + stack->Width());
    // The superscript reaches above the base and the subscript below it.
    EXPECT_GT(stack->Height(), base->Height());
    EXPECT_GT(stack->Depth(), base->Depth());
    EXPECT_EQ(Written(script, 0), "x^(2)_(i)");
    Read sub("\\[ss\\|x\\|\\|i\\]");
    EXPECT_EQ(Written(sub.Glyph(0), 0), "x_(i)");
    // Markup reads back to the same plain text.
    Read again(Written(script, 2));
    ASSERT_NE(dynamic_cast<QVCScriptGlyph*>(again.Glyph(0)), nullptr);
    EXPECT_EQ(Written(again.Glyph(0), 0), "x^(2)_(i)");
}

TEST_F(MathTest, OverStacksWithOrWithoutARule) {
    // A fourth argument of 0 leaves out the rule, so the numerator and denominator are the only
    // two paragraphs and plain text separates them with a space. In plain text a+b gets
    // parentheses, but (a+b) does not get a second pair, and cd and a+ stay bare.
    struct Case {
        const char* m_Markup;
        i32 m_Paragraphs;
        const char* m_Plain;
    } cases[] = {
        {"\\[over\\|1\\|2\\]", 3, "1/2"},
        {"\\[over\\|1\\|2\\|0\\]", 2, "1 2"},
        {"\\[over\\|a+b\\|2\\]", 3, "(a+b)/2"},
        {"\\[over\\|(a+b)\\|cd\\]", 3, "(a+b)/cd"},
        {"\\[over\\|a+\\|xyz\\]", 3, "a+/xyz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Markup);
        Read r(std::string("\\[h\\|12\\]") + c.m_Markup);
        auto* over = dynamic_cast<QVCOverGlyph*>(r.Glyph(0));
        ASSERT_NE(over, nullptr);
        QVCText* inner = over->GetNestedText();
        EXPECT_EQ(inner->GetParagraphCount(), c.m_Paragraphs);
        QVCGlyph* n = GlyphOf(inner, 0, 0);
        // The denominator is the last paragraph, number 2 below a rule and number 1 without one.
        QVCGlyph* d = GlyphOf(inner, c.m_Paragraphs - 1, 0);
        ASSERT_NE(n, nullptr);
        ASSERT_NE(d, nullptr);
        if (c.m_Paragraphs == 3) {
            auto* rule = dynamic_cast<QVCRuleGlyph*>(GlyphOf(inner, 1, 0));
            ASSERT_NE(rule, nullptr);
            EXPECT_EQ(rule->m_Width, std::max(n->Width(), d->Width()));
            EXPECT_GE(rule->m_Height, 1);
        }
        EXPECT_EQ(Written(over, 0), c.m_Plain);
        EXPECT_EQ(over->Height() + over->Depth(), inner->m_ContentHeight);
    }
    // The rule's middle lies on the axis, a third of the ascent above the baseline for a block this tall.
    Read r("\\[h\\|12\\]\\[over\\|1\\|2\\]");
    auto* over = dynamic_cast<QVCOverGlyph*>(r.Glyph(0));
    ASSERT_NE(over, nullptr);
    QVCText* inner = over->GetNestedText();
    QVCGlyph* n = GlyphOf(inner, 0, 0);
    auto* rule = dynamic_cast<QVCRuleGlyph*>(GlyphOf(inner, 1, 0));
    ASSERT_NE(rule, nullptr);
    // Height reaches from the baseline to the top of the block. Taking away the numerator, the
    // space above the rule and half of the rule's thickness leaves the distance from the baseline
    // to the rule's middle.
    EXPECT_EQ(over->Height() - (n->Height() + n->Depth() + rule->m_Above + rule->m_Height / 2),
              FixedFont(12)->GetMetrics()[0] / 3);
}

TEST_F(MathTest, LineDistancesOfTheParagraphStayOutOfFormulas) {
    for (const char* formula :
         {"\\[over\\|1\\|2\\]", "\\[root\\|x\\|3\\]", "\\[ss\\|x\\|2\\|i\\]", "\\[fr\\|1\\|2\\]"}) {
        // Measured once for each formula as the reference. The spaced copies differ only in the
        // paragraph command in front, so any change in a measure must have come from that spacing
        // leaking into the nested text.
        Read plain(std::string("\\[h\\|12\\]") + formula);
        ASSERT_NE(plain.Glyph(), nullptr);
        for (const char* spacing : {"\\[above\\|5\\]", "\\[below\\|5\\]", "\\[le\\|3\\]", "\\[minh\\|30\\]",
                                    "\\[maxh\\|4\\]", "\\[gr\\]\\[minh\\|17\\]"}) {
            SCOPED_TRACE(std::string(formula) + spacing);
            Read spaced(std::string("\\[h\\|12\\]") + spacing + formula);
            ASSERT_NE(spaced.Glyph(), nullptr);
            EXPECT_EQ(spaced.Glyph()->Height(), plain.Glyph()->Height());
            EXPECT_EQ(spaced.Glyph()->Depth(), plain.Glyph()->Depth());
            EXPECT_EQ(spaced.Glyph()->Width(), plain.Glyph()->Width());
        }
    }
}

TEST_F(MathTest, RootIndexInScriptSize) {
    // The index sizes in the table rest on this, so the test stops here if the unit comes out
    // differently.
    ASSERT_EQ(SixPoints(), 8); // the screen's 96 pixels to the inch
    // The index takes three quarters of the text size, but not less than six points and not more
    // than the text itself. 12 gives 9 and 40 gives 30; 9 would give 6 and is raised to 8; 6 would
    // be raised to 8 as well and is held at 6.
    struct Case {
        i32 m_Text, m_Index;
    } cases[] = {{12, 9}, {9, 8}, {6, 6}, {40, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Text);
        Read r("\\[h\\|" + std::to_string(c.m_Text) + "\\]\\[root\\|x\\|3\\]");
        auto* root = dynamic_cast<QVCRootGlyph*>(r.Glyph(0));
        ASSERT_NE(root, nullptr);
        QVCText* inner = root->GetNestedText();
        QVCGlyph* index = GlyphOf(inner, 0, 0);
        QVCGlyph* sign = GlyphOf(inner, 0, 1);
        QVCGlyph* bar = GlyphOf(inner, 0, 2);
        // Checking the third glyph is enough, since the index and the sign stand before it in the
        // same paragraph.
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(SizeOf(GlyphOf(index->GetNestedText(), 0, 0)), c.m_Index);
        QVCGlyph* radical = GlyphOf(sign->GetNestedText(), 0, 0);
        ASSERT_NE(radical, nullptr);
        // The radical sign is set in a font as large as the whole bar block, rule and radicand
        // together, so that it grows with what it covers.
        EXPECT_EQ(SizeOf(radical), bar->Height() + bar->Depth());
        EXPECT_EQ(sign->Height(), bar->Height());
        EXPECT_EQ(index->Height(), sign->Height());
        auto* rule = dynamic_cast<QVCRuleGlyph*>(GlyphOf(bar->GetNestedText(), 0, 0));
        ASSERT_NE(rule, nullptr);
        QVCGlyph* radicand = GlyphOf(bar->GetNestedText(), 1, 0);
        ASSERT_NE(radicand, nullptr);
        EXPECT_EQ(rule->m_Width, radicand->Width());
    }
    Read r("\\[root\\|a+b\\|3\\]");
    EXPECT_EQ(Written(r.Glyph(0), 0), "root3 (a+b)");
    // Eight 16-bit characters, low byte first, beginning with U+221A, the root sign. The length is
    // given because of the zero bytes, and the literal is split after \x22 because the 3 would
    // otherwise be read as part of the hex escape.
    EXPECT_EQ(Written(r.Glyph(0), 1), std::string("\x1A\x22" "3\0 \0(\0a\0+\0b\0)\0", 16));
    Read again(Written(r.Glyph(0), 2));
    ASSERT_NE(dynamic_cast<QVCRootGlyph*>(again.Glyph(0)), nullptr);
    EXPECT_EQ(Written(again.Glyph(0), 0), "root3 (a+b)");
}

TEST_F(MathTest, SharedGlyphSlotsOutsideTheTable) {
    QVCGlyphRef lent(new QVCSpaceGlyph(0xFFFF, 5));
    const i16 slot = RegisterSharedGlyph(lent);
    ASSERT_GE(slot, 0);
    // A number beyond 16 bits does not wrap onto a real slot.
    Read wrapped("\\[glyph\\|" + std::to_string(slot + 65536) + "\\]\\[glyph\\|-3\\]");
    EXPECT_EQ(wrapped.m_Text.GetParagraphCount(), 0);
    EXPECT_EQ(g_Errors, (std::vector<std::string>{"Shared glyph " + std::to_string(slot + 65536) + " does not exist",
                                                  "Shared glyph -3 does not exist"}));
    Read taken("\\[glyph\\|" + std::to_string(slot) + "\\]");
    ASSERT_NE(taken.Glyph(0), nullptr);
    EXPECT_EQ(taken.Glyph(0)->Width(), 5);
}

TEST_F(MathTest, DeepFormulasEnd) {
    std::string markup = "x";
    // Each pass makes the formula so far the base of a new one and adds a subscript that is itself
    // a fraction with a root in it, so depth and the number of lent parts grow together. The test
    // asks only that reading ends and yields a glyph.
    for (int i = 0; i < 60; ++i)
        markup = "\\[ss\\|" + markup + "\\|2\\|\\[over\\|1\\|\\[root\\|y\\]\\]\\]";
    Read r(markup);
    EXPECT_NE(r.Glyph(0), nullptr);
    // What the lent parts of the cut-off levels left behind is gone: the next loan gets a low slot again.
    QVCGlyphRef probe(new QVCSpaceGlyph(0xFFFF, 1));
    const i16 slot = RegisterSharedGlyph(probe);
    // Parts left in their slots by 60 levels would have pushed the next free number well past 8.
    EXPECT_LT(slot, 8);
    Read taken("\\[glyph\\|" + std::to_string(slot) + "\\]");
}

// A letter x that counts how often it is written.
class CountedLetter : public QVCLineSpaceGlyph {
public:
    explicit CountedLetter(i32* writes) : QVCLineSpaceGlyph(6), m_Writes(writes) {}
    // The copy shares the counter, so writing a clone is counted in the same place.
    QVCGlyph* Clone() override { return new CountedLetter(*this); }
    u16 IsSpace() override { return 0; }
    u16 IsBreakPoint() override { return 0; }
    u16 IsStretchable() override { return 0; }
    void WriteMarkup(QVCCharString& out, u32 format, u32, QVCDeviceMetrics*) override {
        ++*m_Writes;
        if (format == 1)
            out.AppendU16('x');
        else
            out.AppendChar('x');
    }
    i32* m_Writes;
};

// Fractions and radicals nested in turn, the letter innermost: as plain text, 16-bit text and RTF each part
// is written about once, however deep the formula, and the parentheses stay where they were.
TEST_F(MathTest, NestedFormulasWriteEachPartOnce) {
    i32 writes = 0;
    // Levels alternate from the inside out, fraction first. A depth of 3 gives x/2, then the root
    // of that, then that root over 2, which is the plain text expected below.
    auto nested = [&](i32 depth) {
        QVCGlyphRef letter(new CountedLetter(&writes));
        std::string markup = "\\[glyph\\|" + std::to_string(RegisterSharedGlyph(letter)) + "\\]";
        for (i32 level = 0; level < depth; ++level)
            markup = level % 2 ? "\\[root\\|" + markup + "\\|3\\]" : "\\[over\\|" + markup + "\\|2\\]";
        return std::make_unique<Read>(markup);
    };
    auto written = [&](Read& r, u32 format) {
        writes = 0;
        QVCCharString out;
        r.m_Text.Write(out, format, 0);
        return std::string(out.Text(), out.m_Length);
    };
    auto shallow = nested(3);
    EXPECT_EQ(written(*shallow, 0), "(root3 (x/2))/2");
    EXPECT_EQ(writes, 2);
    auto deep = nested(14);
    ASSERT_NE(deep->Glyph(0), nullptr);
    for (u32 format : {0u, 1u, 3u}) {
        SCOPED_TRACE(format);
        written(*deep, format);
        // If each level wrote its operand twice, depth 14 would come to 2 to the power of 14, or
        // 16384 writes. The limit is the same 2 that the shallow formula needs.
        EXPECT_LE(writes, 2);
    }
    EXPECT_TRUE(g_Errors.empty());
}

// The markup a construction makes for itself (the "glyph" commands placing its parts, the radical sign, the
// sizes of a fraction) is read as markup even when the reader reads another language.
TEST_F(MathTest, ConstructionsReadTheirOwnMarkupWhateverTheReader) {
    struct Case {
        // The fields as Split would deliver them, the command's name first. They go straight to
        // Dispatch, since a plain text reader would not recognise the command in its input.
        std::vector<const char*> m_Args;
        const char* m_Plain;
        // Glyphs expected in the first nested paragraph: the numerator alone, the index with sign
        // and bar, or the base with its scripts. Had the construction's own markup been read as
        // plain text, its letters and backslashes would stand there instead. -1 leaves the count
        // unchecked.
        i32 m_Glyphs;
    } const cases[] = {
        {{"over", "1", "2"}, "1/2", 1},
        {{"root", "x", "3"}, "root3 x", 3},
        {{"ss", "x", "2", "i"}, "x^(2)_(i)", 2},
        {{"fr", "1", "2"}, "1/2", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Plain);
        QVCText text;
        text.SetFrame(new QVCColumnFrame(600, 600, 1, 16), 1);
        {
            QVCPlainTextBuilder reader(&text);
            QVCMarkupArgList args;
            for (const char* field : c.m_Args)
                args.Append().m_Text.Assign(field, 0);
            ASSERT_EQ(MarkupCommands().Dispatch(reader, args), 1);
            // Ends the paragraph, so that the glyph just made can be found in paragraph 0.
            reader.NewParagraph(1);
        }
        QVCGlyph* made = GlyphOf(&text, 0, 0);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(Written(made, 0), c.m_Plain);
        auto* block = dynamic_cast<QVCTextBlockGlyph*>(made);
        ASSERT_NE(block, nullptr);
        QVCParagraph* first = Para(block->GetNestedText(), 0);
        ASSERT_NE(first, nullptr);
        if (c.m_Glyphs >= 0) {
            EXPECT_EQ(first->GetGlyphCount(), static_cast<u32>(c.m_Glyphs));
        }
    }
    EXPECT_TRUE(g_Errors.empty());
}

} // namespace
