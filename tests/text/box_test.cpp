/*
 * Checks the glyphs that markup makes besides plain characters: spaces, rules, framed boxes,
 * nested text blocks, hotspots and drop caps. Most tests lay a short markup string out through
 * Read, take a glyph of the first paragraph by index, and compare its size around the baseline and
 * the markup it writes back. Height counts pixels above the baseline and Depth those below, so
 * positions inside a box are negative upwards. The drawing tests paint on a small canvas and
 * compare palette indices or the set of marked pixels.
 */
#include "text/boxes.h"
#include "text/char_glyph.h"
#include "text/markup.h"
#include "text/paragraph.h"
#include "text/text.h"
#include "text_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

using namespace text_test;

namespace {

// The glyph k of the first paragraph of a text read from markup.
struct Read {
    // The layout is 400 by 400, wide enough that the short samples are not forced to wrap by it;
    // tests of overflow give the nested text a narrow column of its own.
    explicit Read(const char* markup) : m_Text(markup, QVCText::kMarkup, 400, 400, 1, 16) {}
    QVCGlyph* Glyph(u32 k) {
        QVCParagraph* p = m_Text.GetParagraph(0);
        return p && k < p->GetGlyphCount() ? p->m_Glyphs[k].Get() : nullptr;
    }
    // The glyph must exist, since it is used without a null check; tests assert it first where it
    // could be missing. The default flag 0x200 writes lengths in pixels, and flags of 0 write them
    // in twips.
    std::string Markup(u32 k, u32 flags = 0x200) {
        QVCCharString out;
        Glyph(k)->WriteMarkup(out, 2, flags, nullptr);
        return out.Text();
    }
    QVCText m_Text;
};

// A space given as a share of the em takes the code of the matching Unicode space, so 0.5em reads
// as 0x2002, and a share without a match, such as 0.4em, becomes the ordinary blank 0x20. A width
// in pixels has no character: its code is 0xFFFF and the length itself is written back.
TEST(BoxGlyphTest, SpacesByTheirShareOfTheEm) {
    struct Case {
        const char* m_Markup;
        u16 m_Code;
        const char* m_Written;
    } cases[] = {
        {"\\[hs\\]", 0x2003, "\\(2003\\)"},
        {"\\[hs\\|0.5em\\]", 0x2002, "\\(2002\\)"},
        {"\\[hs\\|0.25em\\]", 0x2005, "\\(2005\\)"},
        {"\\[hs\\|0.4em\\]", 0x20, "\\(20\\)"},
        {"\\[hs\\|0\\]", 0x200B, "\\(200b\\)"},
        {"\\[hsp\\|7\\]", 0xFFFF, "\\[hs\\|7\\]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Markup);
        Read r(c.m_Markup);
        ASSERT_NE(r.Glyph(0), nullptr);
        EXPECT_EQ(r.Glyph(0)->CharCode(), c.m_Code);
        EXPECT_EQ(r.Markup(0), c.m_Written);
    }
    // The blank written back reads as a plain character.
    Read blank("\\(20\\)");
    EXPECT_NE(dynamic_cast<QVCCharGlyph*>(blank.Glyph(0)), nullptr);
    Read pixels("\\[hsp\\|7\\]");
    EXPECT_EQ(pixels.Glyph(0)->Width(), 7);
    Read stretch("\\[ls\\|9\\]");
    EXPECT_EQ(stretch.Glyph(0)->Width(), 9);
    // The stretch is added to the natural width, 9 + 3 = 12, but stays out of the markup, which
    // still says 9. Written text therefore does not carry the slack of one particular layout.
    EXPECT_EQ(stretch.Glyph(0)->SetStretch(3), 1);
    EXPECT_EQ(stretch.Glyph(0)->Width(), 12);
    EXPECT_EQ(stretch.Markup(0), "\\[ls\\|9\\]");
}

TEST(BoxGlyphTest, RulesInfoAndTheirMarkup) {
    Read r("\\[r\\|10\\|-5\\|3\\]\\[r\\|4\\|2\\|1\\|5\\|6\\|7\\|8\\]\\[info\\|abc\\]");
    QVCGlyph* rule = r.Glyph(0);
    ASSERT_NE(rule, nullptr);
    // The negative height of -5 is clamped to 0 when read, and the clamped value is what gets
    // written back.
    EXPECT_EQ(rule->Height(), 0);
    EXPECT_EQ(rule->Depth(), 3);
    EXPECT_EQ(r.Markup(0), "\\[r\\|10\\|0\\|3\\]");
    QVCGlyph* spaced = r.Glyph(1);
    // The last four lengths are margins: 5 above, 6 below, and 7 and 8 at the sides. They enlarge
    // the glyph's extents to 19 wide, 7 high and 7 deep, yet the markup keeps them apart from the
    // rule's own 4, 2 and 1.
    EXPECT_EQ(spaced->Width(), 4 + 7 + 8);
    EXPECT_EQ(spaced->Height(), 2 + 5);
    EXPECT_EQ(spaced->Depth(), 1 + 6);
    EXPECT_EQ(r.Markup(1), "\\[r\\|4\\|2\\|1\\|5\\|6\\|7\\|8\\]");
    EXPECT_EQ(r.Glyph(2)->Width(), 0);
    EXPECT_EQ(r.Markup(2), "\\[info\\|abc\\]");
    // Without pixel options the lengths are twips.
    EXPECT_EQ(r.Markup(0, 0), "\\[r\\|150tw\\|0\\|45tw\\]");
}

TEST(BoxGlyphTest, BoxesAroundTheirContentAndCaptions) {
    Read plain("\\[dummy\\|60\\|40\\|\\|\\|3\\|5\\|2\\|1\\]");
    auto* box = dynamic_cast<QVCBoxGlyph*>(plain.Glyph(0));
    ASSERT_NE(box, nullptr);
    // The border on one side is the sum of the last three lengths, 8 pixels. The 3 before them is
    // the gap to a caption, which adds nothing while there are no captions.
    const i32 b = 5 + 2 + 1;
    EXPECT_EQ(box->Width(), 60 + 2 * b);
    EXPECT_EQ(box->Height(), 40 + 2 * b);
    EXPECT_EQ(box->Depth(), 0);
    // The content rectangle is relative to the glyph's origin on the baseline. The box is 56 high
    // and stands on the baseline, so the content runs from 8 to 68 across and from 8 - 56 = -48 to
    // -8 down.
    EXPECT_EQ(box->m_Content[0], b);
    EXPECT_EQ(box->m_Content[1], b - box->Height());
    EXPECT_EQ(box->m_Content[2], 60 + b);
    EXPECT_EQ(box->m_Content[3], b - box->Height() + 40);
    EXPECT_EQ(box->IsFigureBlock(), 1);
    EXPECT_EQ(plain.Markup(0), "\\[dummy\\|60\\|40\\|\\|\\|3\\|5\\|2\\|1\\]");

    Read captioned("\\[dummy\\|60\\|40\\|Above\\|Below\\|3\\|5\\|2\\|1\\]");
    box = dynamic_cast<QVCBoxGlyph*>(captioned.Glyph(0));
    ASSERT_NE(box, nullptr);
    const i32 above = box->m_Above.m_ContentHeight, below = box->m_Below.m_ContentHeight;
    EXPECT_GT(above, 0);
    // Each caption adds its laid-out height plus the gap of 3. Only the one above shifts the
    // content's top edge down from the top of the box.
    EXPECT_EQ(box->Height(), 40 + 2 * b + above + 3 + below + 3);
    EXPECT_EQ(box->m_Content[1], b - box->Height() + above + 3);
    const std::string written = captioned.Markup(0);
    EXPECT_NE(written.find("Above"), std::string::npos) << written;
    // A copy carries its captions.
    QVCGlyphRef copy(box->Clone());
    // The layout of the caption has to come along too: a copy holding just the caption's source
    // would have no content height here.
    EXPECT_EQ(static_cast<QVCBoxGlyph*>(copy.Get())->m_Below.m_ContentHeight, below);
}

TEST(BoxGlyphTest, TextBlocksAndHotspots) {
    Read shrink("\\[text\\|abc\nab\\]");
    auto* block = dynamic_cast<QVCTextBlockGlyph*>(shrink.Glyph(0));
    ASSERT_NE(block, nullptr);
    // As wide as the widest line, aligned on the first line's baseline.
    const QVCTextLine* first = block->m_Text.m_First->m_FirstLine;
    const QVCTextLine* second = block->m_Text.m_Last->m_FirstLine;
    EXPECT_EQ(block->Width(), first->m_Width);
    EXPECT_GT(first->m_Width, second->m_Width);
    EXPECT_EQ(block->Height(), first->m_Baseline);
    EXPECT_EQ(block->Height() + block->Depth(), block->m_Text.m_ContentHeight);

    Read columns("\\[text\\|x\\|1\\|50\\|30\\|2\\|10\\]");
    block = dynamic_cast<QVCTextBlockGlyph*>(columns.Glyph(0));
    ASSERT_NE(block, nullptr);
    // Two columns of 50 with a gap of 10 between them: the gap after the last column is taken off
    // again, giving 110.
    EXPECT_EQ(block->Width(), (50 + 10) * 2 - 10);
    // Alignment 1 centres the block on the baseline, so its height of 30 splits into 15 above and
    // 15 below.
    EXPECT_EQ(block->Depth(), 15);
    EXPECT_EQ(block->Height(), 15);
    // The nested text is written with its starting formats spelled out, and the two trailing
    // lengths that were left out of the source appear as zeros.
    EXPECT_EQ(columns.Markup(0), "\\[text\\|\\[dp\\]\\[dg\\]\\[df\\]\\[h\\|12\\]x\\|1\\|50\\|30\\|2\\|10\\|0\\|0\\]");

    Read fixed("\\[text\\|x\\|0\\|0\\|0\\|1\\|16\\|20\\|5\\]");
    // The last two lengths set height and depth outright, whatever the line inside measures.
    EXPECT_EQ(fixed.Glyph(0)->Height(), 20);
    EXPECT_EQ(fixed.Glyph(0)->Depth(), 5);

    Read link("go \\[hotspot\\|there\\|page 2\\]\\[hotspot\\|nowhere\\]");
    QVCTextEventResult r;
    QVCTextEvent e;
    // The three characters of "go " are glyphs 0 to 2, so the hotspots are 3 and 4. A press
    // reports code 8 with the target string as data; a hotspot without a target still reports 8,
    // with an empty string rather than a null pointer.
    link.Glyph(3)->OnMouseDown(r, e);
    EXPECT_EQ(r.m_Code, 8);
    EXPECT_STREQ(reinterpret_cast<const char*>(r.m_Data), "page 2");
    QVCTextEventResult none;
    link.Glyph(4)->OnMouseDown(none, e);
    EXPECT_EQ(none.m_Code, 8);
    EXPECT_STREQ(reinterpret_cast<const char*>(none.m_Data), "");
    QVCTextEventResult key;
    EXPECT_EQ(link.Glyph(3)->OnKey(key, e).m_Code, 0);
    EXPECT_NE(link.Markup(3).find("\\|page 2\\]"), std::string::npos);

    // A click on the text reaches the hotspot under it.
    QVCTextEventResult click;
    QVCTextEvent at;
    // Two pixels past the left edge of the hotspot and two above the baseline, so the text's own
    // hit test has to find glyph 3.
    at.m_X = link.Glyph(0)->Width() + link.Glyph(1)->Width() + link.Glyph(2)->Width() + 2;
    at.m_Y = link.m_Text.m_First->m_FirstLine->m_Baseline - 2;
    link.m_Text.OnMouseDown(click, at);
    EXPECT_EQ(click.m_Code, 8);
}

// Guards against running out of stack or failing outright on 200 levels of nesting; how many
// levels survive is left open.
TEST(BoxGlyphTest, NestedTextsStopAtTheirDepth) {
    std::string deep;
    for (int i = 0; i < 200; ++i)
        deep += "\\[text\\|";
    deep += "core";
    for (int i = 0; i < 200; ++i)
        deep += "\\]";
    QVCText text(deep.c_str(), QVCText::kMarkup, 400, 400, 1, 16);
    EXPECT_NE(text.GetParagraph(0), nullptr);
}

} // namespace

namespace {

TEST(DropCapTest, LetterSpansTheFirstLinesAndIndentsThem) {
    QVCText text("\\[drop\\|W\\|3\\]one two three four five six seven eight nine ten eleven twelve", QVCText::kMarkup,
                 90, 1000, 1, 16);
    QVCParagraph* p = text.GetParagraph(0);
    ASSERT_NE(p, nullptr);
    auto* letter = dynamic_cast<QVCTextBlockGlyph*>(p->m_Glyphs[0].Get());
    ASSERT_NE(letter, nullptr);
    // Three lines of the text's size: a letter far taller than one.
    QVCText one("X", QVCText::kMarkup, 90, 1000, 1, 16);
    EXPECT_GT(letter->Height() + letter->Depth(), 2 * one.m_ContentHeight);
    const QVCIndentTable& indents = p->m_Format.m_LeftIndents;
    const i32 w = DimensionToPixels(indents.IndentFor(1), kUnitXp);
    EXPECT_EQ(indents.IndentFor(0), 0);
    EXPECT_EQ(w, letter->Width());
    EXPECT_EQ(indents.IndentFor(2), indents.IndentFor(1));
    EXPECT_EQ(indents.IndentFor(3), 0);
    EXPECT_EQ(indents.IndentFor(50), 0);
}

TEST(DropCapTest, PendingDropCapAndTooFewLines) {
    struct Case {
        i16 m_Lines;
        // A drop cap over n lines indents n - 1 of them, as the first holds the letter. Counts of
        // 1 and -3 indent none, but the letter still becomes a text block.
        i32 m_IndentedLines;
    } cases[] = {{2, 1}, {1, 0}, {-3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Lines);
        QVCText text;
        {
            // The inner scope ends the builder before the paragraph is inspected.
            QVCMarkupBuilder b(&text);
            b.SetPendingDropCap(c.m_Lines);
            b.AddChar('W');
            for (char ch : std::string("ords of the paragraph"))
                b.AddChar(static_cast<u8>(ch));
        }
        QVCParagraph* p = text.GetParagraph(0);
        ASSERT_NE(p, nullptr);
        EXPECT_NE(dynamic_cast<QVCTextBlockGlyph*>(p->m_Glyphs[0].Get()), nullptr);
        const QVCIndentTable& indents = p->m_Format.m_LeftIndents;
        for (i32 line = 1; line < 40; ++line)
            EXPECT_EQ(indents.IndentFor(line) != 0, line <= c.m_IndentedLines) << line;
    }
}

} // namespace

namespace {

// The palette index a colour is drawn with.
u8 IndexOf(const QVCColour& c) {
    // Filling and reading back sends the colour through the same mapping as real drawing, so tests
    // need not know the palette.
    Canvas probe(4, 4);
    const QVCRect r(0, 0, 4, 4);
    probe.Slate()->FillRect(&r, c);
    return probe.At(1, 1);
}

TEST(BoxGlyphTest, DrawingBoxesAndRules) {
    Read r("\\[dummy\\|20\\|10\\|\\|\\|0\\|0\\|2\\|1\\]");
    auto* box = dynamic_cast<QVCBoxGlyph*>(r.Glyph(0));
    ASSERT_NE(box, nullptr);
    Canvas canvas(60, 60);
    const i32 x = 5, y = 40;
    box->Draw(canvas.Slate(), x, y, QVCCharFormat());
    // The border is 0 + 2 + 1 = 3 and the box 16 high, so the content starts at x = 8 and y = 40 +
    // 3 - 16 = 27. Its last pixel is 19 right and 9 down of that, since the far edges are
    // exclusive.
    const i32 left = x + box->m_Content[0], top = y + box->m_Content[1];
    const u8 blue = IndexOf(QVCColour(6)), red = IndexOf(QVCColour(3)), black = IndexOf(QVCColour(0));
    EXPECT_EQ(canvas.At(left + 10, top + 5), red);
    EXPECT_EQ(canvas.At(left, top), blue);
    EXPECT_EQ(canvas.At(left + 19, top + 9), blue);
    EXPECT_EQ(canvas.At(left - 1, top + 5), black); // the frame, outside the content
    EXPECT_EQ(canvas.At(left - 2, top + 5), black);
    EXPECT_EQ(canvas.At(x, y - box->Height()), black); // the outer frame on the whole box
    EXPECT_EQ(canvas.At(x + box->Width() - 1, y - 1), black);

    QVCText rules("\\[rc\\|red\\]\\[r\\|10\\|4\\|2\\]\\[r\\|3\\|-5\\|0\\]", QVCText::kMarkup, 60, 60, 1, 16);
    Canvas painted(60, 60);
    rules.Draw(painted.Slate(), 0, 0);
    const QVCTextLine* line = rules.m_First->m_FirstLine;
    std::set<std::pair<i32, i32>> expected;
    // Only the first rule leaves pixels: 10 wide, from 4 above the baseline to 2 below it. The
    // second has its height clamped to 0 and no depth, so it must paint nothing.
    AddBox(expected, line->m_X, line->m_Baseline - 4, line->m_X + 10, line->m_Baseline + 2);
    EXPECT_EQ(painted.Marked(), expected);
    EXPECT_EQ(painted.At(line->m_X, line->m_Baseline), red);
}

// A copy of a nested text that ran out of its column still marks that it did.
TEST(BoxGlyphTest, CopiesOfOverflowingTextsKeepTheirMark) {
    Read overflowing("\\[text\\|aaaa bbbb\\|0\\|30\\|12\\]");
    auto* block = dynamic_cast<QVCTextBlockGlyph*>(overflowing.Glyph(0));
    ASSERT_NE(block, nullptr);
    // A status of 0 means the text did not fit: the column is 30 wide and 12 high, room for one
    // line. The test is pointless unless this holds.
    ASSERT_EQ(block->m_Text.m_Status, 0);
    for (u16 mark : {0, 1}) {
        block->m_Text.m_MarkOverflow = mark;
        QVCGlyphRef copy(block->Clone());
        const QVCText& text = static_cast<QVCTextBlockGlyph*>(copy.Get())->m_Text;
        EXPECT_EQ(text.m_Status, 0) << mark;
        EXPECT_EQ(text.m_MarkOverflow, mark);
        // Drawn, the copy shows the red square at its origin only when marked.
        Canvas canvas(60, 60);
        // Drawing at a baseline of 10 plus the height puts the block's top left corner at (10,
        // 10), where the mark would be. The far corner (59, 59) stays background and serves as the
        // reference.
        copy->Draw(canvas.Slate(), 10, 10 + copy->Height(), QVCCharFormat());
        EXPECT_EQ(canvas.At(10, 10) != canvas.At(59, 59), mark != 0) << mark;
    }
}

// A block whose text runs out of its column keeps its baseline on the lines that fit: the paragraphs after,
// which hold no lines, do not count.
TEST(BoxGlyphTest, BlocksThatRunOutOfTheirColumnAlignOnTheLinesThatFit) {
    struct Case {
        const char* markup;
        i32 height, depth;
    } cases[] = {
        {"\\[text\\|aaaa bbbb\ncc\\|0\\|30\\|12\\]", 10, 2}, // the first line's baseline
        {"\\[text\\|aaaa bbbb\ncc\\|1\\|30\\|12\\]", 6, 6},  // the middle
        {"\\[text\\|aaaa bbbb\ncc\\|2\\|30\\|12\\]", 10, 2}, // the last line that fits
    };
    for (const Case& c : cases) {
        Read block(c.markup);
        auto* glyph = dynamic_cast<QVCTextBlockGlyph*>(block.Glyph(0));
        ASSERT_NE(glyph, nullptr) << c.markup;
        ASSERT_EQ(glyph->m_Text.m_Status, 0) << c.markup;
        // The second paragraph must have no line at all, otherwise alignment 2 would not be tested
        // on skipping it. The one line that fits is 12 high with its baseline at 10, hence 10 and
        // 2, or 6 and 6 when centred.
        ASSERT_EQ(glyph->m_Text.m_Last->m_FirstLine, nullptr) << c.markup;
        EXPECT_EQ(glyph->Height(), c.height) << c.markup;
        EXPECT_EQ(glyph->Depth(), c.depth) << c.markup;
    }
}

} // namespace
