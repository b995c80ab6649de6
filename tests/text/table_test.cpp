/*
 * Tests tables at two levels. Column widths are solved straight from table content on a layout
 * object, while whole tables are read from markup and examined as a glyph whose nested text holds
 * one paragraph for a row or for the rules between rows. Both helpers work at 12 pixels, so the
 * expected numbers can be added up by hand from characters of 6 and paddings of 2. From the glyph
 * the tests go on to its generated lines, its drawn pixels, its clone, or the markup and RTF it
 * writes back.
 */
#include "text/boxes.h"
#include "text/char_glyph.h"
#include "text/char_string.h"
#include "text/paragraph.h"
#include "text/table.h"
#include "text/text.h"
#include "text_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace text_test;

namespace {

using Pixels = std::set<std::pair<i32, i32>>;

// A layout of table content in a 12-pixel fixed-metric style: characters advance 6 pixels and the padding
// is 2.
struct Solved {
    // A width of 0 asks for the natural widths. m_Style has to stay declared before m_Layout,
    // because members are initialised in that order and the layout is constructed from the style.
    // The content is read before it is solved, and the solved total is kept in m_Result.
    Solved(const std::string& content, i32 width, i32 border = 0, i32 available = 0)
        : m_Style(Style12()), m_Layout(nullptr, m_Style, border, 1) {
        m_Layout.Read(content.c_str());
        m_Result = m_Layout.Layout(width, available);
    }
    // Starts from the default style's font description and copies back only the size, so the other
    // font fields keep their defaults.
    static QVCStyleState Style12() {
        QVCStyleState style;
        QVCFontDesc desc = style.m_FontDesc;
        desc.SetSize(12);
        style.SetFontFields(desc, QVCFontDesc::kCopySize);
        return style;
    }
    QVCStyleState m_Style;
    QVCTableLayout m_Layout;
    i32 m_Result = 0;
};

// The table glyph of a text read from markup, and the paragraphs of its generated lines.
struct Table {
    // The leading size command adds no glyph of its own, which is why the table can be looked up
    // as the first glyph of the first paragraph.
    explicit Table(const std::string& markup, i32 width = 600)
        : m_Text(("\\[h\\|12\\]" + markup).c_str(), QVCText::kMarkup, width, 2000, 1, 16) {}
    // Null when the paragraph is missing or empty or when its first glyph is something else, so a
    // test asserts on it before going further.
    QVCTableGlyph* Glyph() {
        QVCParagraph* p = m_Text.GetParagraph(0);
        return p && p->GetGlyphCount() ? dynamic_cast<QVCTableGlyph*>(p->m_Glyphs[0].Get()) : nullptr;
    }
    // Empty when there is no table. The pointers lead into the glyph's nested text, so they must
    // not outlive this Table.
    std::vector<QVCParagraph*> Lines() {
        std::vector<QVCParagraph*> out;
        for (QVCParagraph* p = Glyph() ? Glyph()->GetNestedText()->m_First : nullptr; p; p = p->m_Next)
            out.push_back(p);
        return out;
    }
    // Needs a table to be there. The tests use format 2 for markup and 3 for RTF; 0 and 1 are the
    // plain and 16-bit texts.
    std::string Written(u32 format, u32 flags = 0x200) {
        QVCCharString out;
        Glyph()->WriteMarkup(out, format, flags, nullptr);
        return out.Text();
    }
    QVCText m_Text;
};

// Null for an index past the end as well as for a glyph of another kind, so one null check covers
// both.
QVCRuleGlyph* RuleOf(QVCParagraph* p, u32 k = 0) {
    return p && k < p->GetGlyphCount() ? dynamic_cast<QVCRuleGlyph*>(p->m_Glyphs[k].Get()) : nullptr;
}

TEST(TableTest, EmptyCellsWithoutBorderAreSpacesOnly) {
    Table t("\\[table\\|\\[\\[\\]\\[\\]\\]\\]");
    ASSERT_NE(t.Glyph(), nullptr);
    const std::vector<QVCParagraph*> lines = t.Lines();
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0]->GetGlyphCount(), 2u);
    for (const QVCGlyphRef& g : lines[0]->m_Glyphs) {
        auto* space = dynamic_cast<QVCSpaceGlyph*>(g.Get());
        ASSERT_NE(space, nullptr);
        EXPECT_EQ(space->m_Code, 0xFFFF);
        // The solved width of an empty column is 0, as the width cases below show, yet its space
        // is still generated one pixel wide.
        EXPECT_EQ(space->m_Width, 1); // content widths are at least 1
    }
}

TEST(TableTest, ColumnWidths) {
    struct Case {
        const char* m_Name;
        std::string m_Content;
        i32 m_Width;
        std::vector<i32> m_Widths;
    } cases[] = {
        // Needs: "a" 6 + 2 padding before the next cell, "b" 6, the spanning ten letters 60.
        {"a spanning cell widens the later column", "\\[\\[aaaaaaaaaa\\|s2\\]\\]\\[\\[a\\]\\[b\\]\\]", 0, {8, 52}},
        {"natural", "\\[\\[aaaaaaaaaa\\]\\[b\\]\\[c\\]\\]", 0, {62, 8, 6}},
        {"only the wide column narrows", "\\[\\[aaaaaaaaaa\\]\\[b\\]\\[c\\]\\]", 50, {36, 8, 6}},
        {"wide columns share evenly", "\\[\\[aaaaaaaaaa\\]\\[aaaaaaaaaa\\]\\[c\\]\\]", 80, {37, 37, 6}},
        {"the larger share first", "\\[\\[aaaaaaaaaa\\]\\[aaaaaaaaaa\\]\\[c\\]\\]", 81, {38, 37, 6}},
        {"only columns with content widen", "\\[\\[a\\]\\[\\]\\[b\\]\\]", 30, {16, 0, 14}},
        {"empty columns alone keep their width", "\\[\\[\\]\\[\\]\\]", 30, {0, 0}},
    };
    // At 50 the natural 62 + 8 + 6 = 76 is 26 too wide, and the first column alone gives it up: 62
    // - 26 = 36. At 80 two columns of 62 share an excess of 50, 25 each, leaving 37; at 81 the
    // excess is 49, so one of them keeps 38. Widening 14 to 30 hands 8 each to the two filled
    // columns: 16, 0 and 14.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        Solved s(c.m_Content, c.m_Width);
        EXPECT_EQ(s.m_Layout.m_Widths, c.m_Widths);
        i32 total = 0;
        for (i32 w : c.m_Widths)
            total += w;
        // The table takes the width asked for even when no column can.
        EXPECT_EQ(s.m_Result, c.m_Width ? c.m_Width : total);
    }
    // The spanning cell's content width covers both columns; the others lose their overhead.
    Solved spanned("\\[\\[aaaaaaaaaa\\|s2\\]\\]\\[\\[a\\]\\[b\\]\\]", 0);
    // 8 + 52 = 60 for the spanning cell. Below it, the first column's 8 less its padding of 2
    // leaves 6, and the last column has no padding to lose.
    EXPECT_EQ(spanned.m_Layout.m_Rows[0].m_Cells[0].m_ContentWidth, 60);
    EXPECT_EQ(spanned.m_Layout.m_Rows[1].m_Cells[0].m_ContentWidth, 6);
    EXPECT_EQ(spanned.m_Layout.m_Rows[1].m_Cells[1].m_ContentWidth, 52);
    // The solved width must also reach the cell's element, not just the cell's record.
    EXPECT_EQ(spanned.m_Layout.m_Rows[1].m_Cells[1].m_Element->Width(), 52);
}

// The natural width is 62 + 8 + 6 = 76. A text 40 wide cuts that down to 40, while a text of width
// 0 sets no limit.
TEST(TableTest, AvailableWidthLimitsTheTable) {
    Table wide("\\[table\\|\\[\\[aaaaaaaaaa\\]\\[b\\]\\[c\\]\\]\\]", 40);
    ASSERT_NE(wide.Glyph(), nullptr);
    EXPECT_EQ(wide.Glyph()->Width(), 40);
    Table free("\\[table\\|\\[\\[aaaaaaaaaa\\]\\[b\\]\\[c\\]\\]\\]", 0);
    EXPECT_EQ(free.Glyph()->Width(), 76);
    // A width asked for is kept.
    Table asked("\\[table\\|\\[\\[a\\]\\[b\\]\\]\\|90\\]", 400);
    EXPECT_EQ(asked.Glyph()->Width(), 90);
    // Without a width of its own the table takes the style's table width.
    Table styled("\\[tw\\|70\\]\\[table\\|\\[\\[a\\]\\[b\\]\\]\\]", 400);
    EXPECT_EQ(styled.Glyph()->Width(), 70);
}

// The lines alternate: top border, row, merged rule, row, bottom border. The middle one is as
// thick as the thickest of 2, 3 and the border's 1, not their sum, and it takes one line rather
// than two.
TEST(TableTest, RulesMergeWithTheirNeighbours) {
    // Below rule 2 over above rule 3 with border 1: one full rule of 3 between the rows.
    Table t("\\[table\\|\\[\\[x\\]\\|b2\\]\\[\\[y\\]\\|a3\\]\\|0\\|1\\]");
    ASSERT_NE(t.Glyph(), nullptr);
    const std::vector<QVCParagraph*> lines = t.Lines();
    ASSERT_EQ(lines.size(), 5u);
    const i32 width = t.Glyph()->Width();
    // -1 marks a row, whose height comes from its text and is not compared here.
    const i32 thickness[] = {1, -1, 3, -1, 1};
    for (std::size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        QVCRuleGlyph* rule = RuleOf(lines[k]);
        ASSERT_NE(rule, nullptr);
        if (thickness[k] < 0) { // a row: its left rule standing as high as the row
            EXPECT_EQ(rule->m_Width, 1);
            EXPECT_EQ(lines[k]->GetGlyphCount(), 5u); // rule, padding, cell, padding, rule
            continue;
        }
        EXPECT_EQ(lines[k]->GetGlyphCount(), 1u);
        EXPECT_EQ(rule->m_Width, width);
        EXPECT_EQ(rule->m_Height, thickness[k]);
        // With no depth the whole thickness lies above the baseline, so the rule's line is exactly
        // as high as the rule.
        EXPECT_EQ(rule->m_Depth, 0);
    }
    // The table stands on the baseline.
    EXPECT_EQ(t.Glyph()->Depth(), 0);
    EXPECT_EQ(t.Glyph()->Height(), t.Glyph()->GetNestedText()->m_ContentHeight);
}

// The second row is one cell over both columns, so the frame has to close beside a spanning cell
// too.
TEST(TableTest, BorderDrawsAClosedFrame) {
    Table t("\\[table\\|\\[\\[x\\]\\[y\\]\\]\\[\\[z\\|s2\\]\\]\\|0\\|1\\]");
    QVCTableGlyph* table = t.Glyph();
    ASSERT_NE(table, nullptr);
    const i32 w = table->Width(), h = table->Height();
    // Border, padding, character and padding, then the inner rule and the same again: 23 pixels.
    // With a border the last cell is padded on its right as well.
    EXPECT_EQ(w, 1 + 2 + 6 + 2 + 1 + 2 + 6 + 2 + 1);
    // Ten spare pixels on every side let a stray mark show up instead of falling off the canvas.
    Canvas canvas(w + 20, h + 20);
    // The y passed is the baseline. The table has no depth, so a baseline at 10 + h puts its top
    // row of pixels at 10.
    table->Draw(canvas.Slate(), 10, 10 + h, QVCCharFormat());
    const Pixels marked = canvas.Marked();
    for (i32 x = 0; x < w; ++x) {
        EXPECT_TRUE(marked.count({10 + x, 10})) << x;
        EXPECT_TRUE(marked.count({10 + x, 10 + h - 1})) << x;
    }
    for (i32 y = 0; y < h; ++y) {
        EXPECT_TRUE(marked.count({10, 10 + y})) << y;
        EXPECT_TRUE(marked.count({10 + w - 1, 10 + y})) << y;
    }
    // Nothing outside the table.
    for (const auto& [x, y] : marked) {
        EXPECT_GE(x, 10);
        EXPECT_LT(x, 10 + w);
        EXPECT_GE(y, 10);
        EXPECT_LT(y, 10 + h);
    }
}

// The spacing commands stand before the table and would open gaps in its rules if the generated
// lines inherited them.
TEST(TableTest, LinesTouchWhateverTheLineSpacing) {
    const std::string table = "\\[table\\|\\[\\[x\\]\\[y\\]\\]\\[\\[z\\|s2\\]\\]\\|0\\|1\\]";
    for (const char* spacing : {"", "\\[above\\|5\\]", "\\[below\\|5\\]", "\\[le\\|3\\]", "\\[minh\\|30\\]",
                                "\\[maxh\\|4\\]", "\\[gr\\]\\[minh\\|17\\]"}) {
        SCOPED_TRACE(spacing);
        Table t(spacing + table);
        const std::vector<QVCParagraph*> lines = t.Lines();
        ASSERT_EQ(lines.size(), 5u);
        // Bottom edge of the line before. Each line must start exactly there, and the last one
        // gives the table's height.
        i32 top = 0;
        for (QVCParagraph* p : lines) {
            const QVCTextLine* line = p->m_FirstLine;
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->m_Rect[1], top);
            // A line's box holds its glyphs' height and depth and nothing more, so no extra
            // spacing hides inside it.
            EXPECT_EQ(line->m_Rect[3] - line->m_Rect[1], line->m_Height + line->m_Depth);
            top = line->m_Rect[3];
        }
        EXPECT_EQ(t.Glyph()->Height(), top);
    }
}

TEST(TableTest, PartialRulesFollowTheCells) {
    // Without a border only the cells' own rules show: one segment over the first two cells, a gap, one
    // over the last.
    Table t("\\[table\\|\\[\\[a\\|a2\\]\\[b\\|a2\\]\\[c\\]\\[d\\|a1\\]\\]\\]");
    const std::vector<QVCParagraph*> lines = t.Lines();
    // The rule line and the row; nothing is generated below, since no cell asks for a rule there.
    ASSERT_EQ(lines.size(), 2u);
    QVCParagraph* line = lines[0];
    // Neighbouring cells with equal rules join into one segment, and the cell without a rule
    // becomes a space that keeps the last segment in its place: 16 + 8 + 6 = 30, the full row.
    ASSERT_EQ(line->GetGlyphCount(), 3u);
    QVCRuleGlyph* first = RuleOf(line, 0);
    auto* gap = dynamic_cast<QVCSpaceGlyph*>(line->m_Glyphs[1].Get());
    QVCRuleGlyph* last = RuleOf(line, 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(gap, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(first->m_Height, 2);
    EXPECT_EQ(first->m_Width, 8 + 8); // two cells of 6 with padding before the next
    EXPECT_EQ(gap->m_Width, 8);
    EXPECT_EQ(last->m_Height, 1);
    EXPECT_EQ(last->m_Width, 6);
}

// The rule covers just the first column, 8 of the table's 50 pixels, so a justification taken over
// from the surrounding text would visibly shift that short line away from its cell.
TEST(TableTest, LinesStartAtTheTablesLeftEdgeWhateverTheJustification) {
    for (const char* justify : {"l", "c", "r", "f"}) {
        SCOPED_TRACE(justify);
        Table t(std::string("\\[j\\|") + justify + "\\]\\[table\\|\\[\\[a\\|a2\\]\\[bbbbbbb\\]\\]\\[\\[x\\]\\[y\\]\\]\\]");
        const std::vector<QVCParagraph*> lines = t.Lines();
        ASSERT_EQ(lines.size(), 3u);
        ASSERT_NE(RuleOf(lines[0]), nullptr);
        EXPECT_EQ(RuleOf(lines[0])->m_Width, 8);
        for (QVCParagraph* line : lines)
            EXPECT_EQ(line->m_FirstLine->m_X, 0);
    }
}

TEST(TableTest, WrittenAsMarkup) {
    Table t("\\[table\\|\\[\\[\\]\\[x\\|s2,i\\]\\|jr\\]\\[\\[y\\|b2,vb\\]\\]\\|0\\|3\\|r\\]");
    ASSERT_NE(t.Glyph(), nullptr);
    const std::string written = t.Written(2);
    // An empty cell has no attributes; every other one carries j and v.
    EXPECT_EQ(written.rfind("\\{", 0), 0u);
    ASSERT_NE(written.find("\\[table\\|\\[\\[\\]\\["), std::string::npos) << written;
    // Attributes come back in the writer's own order and form: "s2,i" is written with i first and
    // s2 last, and "vb" in the next row turns into v2. That second row also writes jr, although
    // its source names no justification.
    EXPECT_NE(written.find("\\|i,jr,v0,s2\\]\\|jr,v0\\]"), std::string::npos) << written;
    EXPECT_NE(written.find("\\|b2,jr,v2\\]\\|jr,v0\\]"), std::string::npos) << written;
    EXPECT_EQ(written.substr(written.size() - 13), "\\|0\\|3\\|r\\]\\}");
    // Read again, it writes the same.
    Table again(written);
    // The braces put around the written table add no glyph, so it is found as the first glyph
    // again.
    ASSERT_NE(again.Glyph(), nullptr);
    EXPECT_EQ(again.Written(2), written);
    // Plain and 16-bit texts hold nothing of a table.
    EXPECT_EQ(t.Written(0), "");
    EXPECT_EQ(t.Written(1), "");
}

TEST(TableTest, WrittenAsRtf) {
    Table t("\\[table\\|\\[\\[wide\\|s3\\]\\]\\[\\[a\\]\\[b\\]\\[c\\]\\]\\|0\\|1\\]");
    ASSERT_NE(t.Glyph(), nullptr);
    const std::string rtf = t.Written(3);
    ASSERT_EQ(rtf.rfind("\\par\n{\\trowd\\trgaph30 ", 0), 0u) << rtf;
    // Only the first row, up to its end mark, is searched here; its single cell spans all three
    // columns.
    const std::string first = rtf.substr(0, rtf.find("\\row\n"));
    EXPECT_EQ(CountOf(first, "\\clmgf "), 1);
    EXPECT_EQ(CountOf(first, "\\clmrg "), 2);
    EXPECT_EQ(CountOf(first, "\\cell "), 3);
    std::vector<std::string> edges;
    // Each piece runs from the control word to the next space, number included, so equal strings
    // mean equal right edges. The merged cells must all end where the spanning cell ends.
    for (std::size_t at = first.find("\\cellx"); at != std::string::npos; at = first.find("\\cellx", at + 1))
        edges.push_back(first.substr(at, first.find(' ', at) - at));
    ASSERT_EQ(edges.size(), 3u);
    EXPECT_EQ(edges[0], edges[1]);
    EXPECT_EQ(edges[1], edges[2]);
    // The top border is given once for the row, the left border once for each of the three cells,
    // merged ones included.
    EXPECT_EQ(CountOf(first, "\\trbrdrt\\brdrs "), 1);
    EXPECT_EQ(CountOf(first, "\\clbrdrl\\brdrs "), 3);
    EXPECT_EQ(rtf.substr(rtf.size() - 7), "\\row\n}\n");
    EXPECT_EQ(CountOf(rtf, "\\trowd"), 2);
}

TEST(TableTest, BadContentStaysBounded) {
    // Spans below one count as one column.
    Solved spans("\\[\\[x\\|s0\\]\\[y\\|s-1\\]\\]", 0);
    EXPECT_EQ(spans.m_Layout.m_Columns, 2);
    EXPECT_EQ(spans.m_Layout.m_Widths.size(), 2u);
    // Past 181 columns nothing is solved and the cells keep their natural width.
    std::string many = "\\[";
    // 182 is the first count that is refused. The single cell spanning 99999 columns meets the
    // same limit through its span.
    for (int i = 0; i < 182; ++i)
        many += "\\[x\\]";
    many += "\\]";
    for (const std::string& content : {many, std::string("\\[\\[x\\|s99999\\]\\]")}) {
        Solved s(content, 0);
        // A refused table yields a result of 0 and no widths, and the cell's content width stays
        // unset at 0.
        EXPECT_EQ(s.m_Result, 0);
        EXPECT_TRUE(s.m_Layout.m_Widths.empty());
        EXPECT_EQ(s.m_Layout.m_Rows[0].m_Cells[0].m_ContentWidth, 0);
        EXPECT_EQ(s.m_Layout.m_Rows[0].m_Cells[0].m_Element->Width(), 6);
    }
    Solved solvable(many.substr(0, many.size() - 6) + "\\]", 0);
    EXPECT_EQ(solvable.m_Layout.m_Widths.size(), 181u);
    // Truncated and stray content ends without harm.
    for (const char* markup : {"\\[table\\|\\[\\[abc", "\\[table\\|\\[\\[a\\|", "\\[table\\|\\[\\[a\\|s", "\\[table\\|x\\y\\]",
                               "\\[table\\|\\[\\[a\\|a99999in,l-5,v9,jq,zz,,\\]\\]\\]", "\\[table\\]"}) {
        SCOPED_TRACE(markup);
        Table t(markup);
        // Even markup that breaks off or has no content must give a table glyph. The two writes
        // that follow check no output; they only have to get through the half-read cells and
        // return.
        EXPECT_NE(t.Glyph(), nullptr);
        QVCCharString out;
        t.m_Text.Write(out, 2, 0);
        t.m_Text.Write(out, 3, 0);
    }
}

TEST(TableTest, CloneKeepsTheTable) {
    Table t("\\[table\\|\\[\\[a\\]\\[bb\\]\\]\\|0\\|1\\]");
    ASSERT_NE(t.Glyph(), nullptr);
    // The reference holds the clone while the plain pointer taken from it below is in use.
    QVCGlyphRef copy(t.Glyph()->Clone());
    auto* table = dynamic_cast<QVCTableGlyph*>(copy.Get());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Width(), t.Glyph()->Width());
    EXPECT_EQ(table->Height(), t.Glyph()->Height());
    QVCCharString a, b;
    // Comparing the written markup checks the copied rows, cells and attributes without reaching
    // into the layout.
    table->WriteMarkup(a, 2, 0x200, nullptr);
    t.Glyph()->WriteMarkup(b, 2, 0x200, nullptr);
    EXPECT_STREQ(a.Text(), b.Text());
}

} // namespace
