/*
 * Checks the SGML reader from its small parts up to whole stories. Inputs are read into a text,
 * and the characters of its paragraphs are compared, often together with the messages an error log
 * gathered meanwhile. Elements are looked at twice: a builder that overrides the command hook
 * records what fractions, roots, pictures and tables ask for, and the later tests let the real
 * commands run and inspect the glyphs they leave. Style tags are looked up in a current style
 * sheet that lives outside the builders, so a test that sets one puts the former one back when it
 * is done.
 */
#include "text/sgml_builder.h"

#include "sgml_writer.h"
#include "text/boxes.h"
#include "text/graphic_glyph.h"
#include "text/markup.h"
#include "text/math.h"
#include "text/paragraph.h"
#include "text/style_sheet.h"
#include "text/table.h"
#include "text/text.h"
#include "allocation_probe.h"
#include "text_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

using namespace text_test;
using testsupport::AllocationProbe;

namespace {

// Reads the SGML from a buffer of exactly its size, so that a read past its end is caught.
void ReadSgml(QVCText& text, const std::string& sgml) {
    std::vector<char> buffer(sgml.begin(), sgml.end());
    // Parse is given no length, so the zero is what stops it; being the last byte of the block, it
    // leaves nothing readable behind it.
    buffer.push_back(0);
    // The builder is local, so it is gone before the caller looks at the text. Tests that build
    // directly get the same order from an inner block.
    QVCSgmlBuilder builder(&text);
    builder.Parse(buffer.data());
}

// One input with the two things it must produce. An empty m_Paragraphs means that the text has no
// paragraph at all, not one empty paragraph.
struct ReadCase {
    const char* m_Sgml;
    std::vector<std::u16string> m_Paragraphs;
    std::vector<std::string> m_Errors;
};

// Text and messages are both compared for each row, so a case fixes what is kept after an error as
// well as how the error is worded.
TEST(SgmlReaderTest, CharactersEntitiesTagsAndErrors) {
    // A run of white space becomes one space, and is dropped at the start: " \n a\t" gives "a ".
    // An entity may lack its semicolon, and the space after it stays: "&amp y" gives "& y". An
    // undefined tag is reported at its opening and again at its closing, but its content is kept.
    // An unclosed <q> yields neither its opening mark nor its content, while text before a broken
    // tag survives, as "a<b" gives "a".
    const ReadCase cases[] = {
        {"a  \r\n  b", {u"a b"}, {}},
        {" \n a\t", {u"a "}, {}},
        {"&amp;x &amp y", {u"&x & y"}, {}},
        {"& b", {u"& b"}, {}},
        {"&;", {u"&"}, {}},
        {"&AMP;", {}, {"unknown SGML entity reference 'AMP'"}},
        {"&Agrave;&agrave;&quot;&frac12;&half;&rarr;", {u"\u00C0\u00E0'\u00BD\u00BD\u2192"}, {}},
        {"&qvbullet;", {u"\u2022\u2003"}, {}},
        {"a\xE9\x01~\x7F" "b", {u"a~\x7F" u"b"}, {}},
        {"<Q>hi</q>", {u"\u201Chi\u201D"}, {}},
        {"<q>a<q>b</Q>c</q>", {u"\u201Ca\u201Cb\u201Dc\u201D"}, {}},
        {"a<!-- c -->b", {u"ab"}, {}},
        {"a<!-- <q> -->b", {u"a -->b"}, {}}, // a comment ends at its first ">"
        {"<q>a<!-- </q> -->b</q>", {u"\u201Ca -->b\u201D"}, {}},
        {"<x y=1>a</x>", {u"a"}, {"undefined SGML tag <x>", "undefined SGML tag <x>"}},
        {"<q>abc", {}, {"end of text while looking for '</q>'"}},
        {"</q>x", {u"x"}, {"section starts with closing tag 'q>'"}},
        {"a<b", {u"a"}, {"end of text inside the SGML tag <b"}},
        {"a</b c", {u"a"}, {"end of text inside the SGML tag </b"}},
        {"a<!-- b", {u"a"}, {"end of text inside an SGML comment"}},
        {"<fr><de>1</de><nu>2</nu></fr>", {}, {"fraction: <nu> expected in <fr>"}},
        {"<fr><nu>1</nu>x<de>2</de></fr>", {}, {"fraction: <de> expected in <fr>"}},
        {"<fr><nu>1</nu></fr>", {}, {"fraction: <de> expected in <fr>"}},
        {"<rad><rdx>1</rdx></rad>", {}, {"root: <rcd> expected in <rad>"}},
        {"<math></math>", {}, {"'source' attribute required in <math>"}},
        {"<math source=''></math><pic source></pic>", {}, {}},
        {"<pic></pic>", {}, {"'source' attribute required in <pic>"}},
        {"<ttable><row></row></ttable>", {}, {"table: neither <thead> nor <tbody> found"}},
        {"<ttable>x<tbody></tbody></ttable>", {}, {"table: neither <thead> nor <tbody> found"}},
        {"<ttable><thead></thead><row></row></ttable>", {}, {"table: <thead> not followed by <tbody>"}},
        {"<ttable><tbody><cell></cell></tbody></ttable>", {}, {"table: <row> expected in <thead> or <tbody>"}},
        {"<ttable><tbody><row><x></x></row></tbody></ttable>", {}, {"table: <cell> expected in <row>"}},
        {"<ttable><tbody><row></row></tbody></ttable>", {}, {"table: row contains no cells"}},
        {"<ttable><tbody><row> </row></tbody></ttable>", {}, {"table: row contains no cells"}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.m_Sgml);
        // The log is not handed to the reader, so it has to exist before the read whose messages
        // it is to hold; a new one for each row keeps the cases apart.
        ErrorLog log;
        QVCText text;
        ReadSgml(text, c.m_Sgml);
        EXPECT_EQ(Chars(text), c.m_Paragraphs);
        EXPECT_EQ(log.Messages(), c.m_Errors);
    }
}

// Deeply nested quotations, style tags and unclosed sections stay bounded in depth and time.
TEST(SgmlReaderTest, DeepNestingIsBounded) {
    // 200 levels are more than kMaxNesting, and the quotations are properly closed, so the single
    // message can come only from the depth limit.
    std::string quotes;
    for (int i = 0; i < 200; ++i)
        quotes += "<q>";
    quotes += "x";
    for (int i = 0; i < 200; ++i)
        quotes += "</q>";
    {
        ErrorLog log;
        QVCText text;
        ReadSgml(text, quotes);
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(log.Messages()[0], "SGML texts nested too deeply");
        ASSERT_EQ(Chars(text).size(), 1u);
        // The quotations within the limit keep both of their marks, and what lies deeper is
        // dropped whole. That is why the "x" in the innermost one is missing between the last
        // opening and the first closing mark.
        EXPECT_EQ(Chars(text)[0], std::u16string(QVCSgmlBuilder::kMaxNesting, u'\u201C') +
                                      std::u16string(QVCSgmlBuilder::kMaxNesting, u'\u201D'));
    }
    // Each group of four characters becomes "<q>a": the first "<" stays and the three after it are
    // replaced by as many, so the length does not change under the loop. 400000 characters give
    // 100000 openings without a closing tag.
    std::string open(400000, '<');
    for (std::size_t i = 1; i < open.size(); i += 4)
        open.replace(i, 3, "q>a");
    ErrorLog log;
    QVCText text;
    ReadSgml(text, open);
    // One message, not one for each of the 100000 tags: reading ends once the outermost section is
    // found to have no end.
    EXPECT_EQ(log.Messages(), std::vector<std::string>({"end of text while looking for '</q>'"}));
}

// A tag of very many attributes is read with room that grows with its text, not with its square (how fast
// is for the text benchmark's BM_SgmlTagOfManyAttributes); every attribute is kept.
TEST(SgmlReaderTest, ManyAttributesAreReadInRoomLinearInTheirText) {
    // The same name is used 20000 times, so the test also shows that repeated names are not
    // merged.
    std::string attributes;
    for (int i = 0; i < 20000; ++i)
        attributes += " a=" + std::to_string(i);
    QVCSgmlAttributeList list;
    // The list is parsed by itself here, so that the allocations of a builder and a text do not
    // enter the measure.
    const std::size_t parsed = AllocationProbe::TotalDuring([&] { ParseSgmlAttributes(attributes.c_str(), list); });
    // Where the probe cannot measure, only the limit is skipped; the checks of the content below
    // still run.
    if (AllocationProbe::Available()) {
        // The attributes take 148890 characters, so the limit is 256 * 148890 = 38115840. Copying
        // the rest of the text for each attribute would come to about 1.5 thousand million
        // characters and go far beyond it.
        EXPECT_LT(parsed, 256 * attributes.size());
    }
    ErrorLog log;
    QVCText text;
    // The same attributes once more through the whole reader: <q> has no use for them, and they
    // must neither raise a message nor show up in the text.
    ReadSgml(text, "<q" + attributes + ">x</q>");
    ASSERT_EQ(list.Count(), 20000u);
    // The values count up from 0 in the order written, so the last index holding "19999" shows
    // that the order is kept and nothing was lost at the end.
    EXPECT_STREQ(list[19999].m_Value.Text(), "19999");
    EXPECT_EQ(log.Messages(), std::vector<std::string>());
    EXPECT_EQ(Chars(text), std::vector<std::u16string>({u"\u201Cx\u201D"}));
}

// Goes from the attribute list to the lookup in it, and then to the section reader that fills such
// a list from an opening tag.
TEST(SgmlReaderTest, AttributesAndSections) {
    // Names come out in lower case, and spaces around "=" are allowed. A name without a value, or
    // with nothing after its "=", has the empty value, and a quote left open takes the rest:
    // "e='open" gives "open".
    struct AttributeCase {
        const char* m_Text;
        std::vector<std::pair<std::string, std::string>> m_Pairs;
    } cases[] = {
        {"a=1 B = \"x y\" c='q'  d", {{"a", "1"}, {"b", "x y"}, {"c", "q"}, {"d", ""}}},
        {"e='open", {{"e", "open"}}},
        {"f=\"\" g=", {{"f", ""}, {"g", ""}}},
        {"", {}},
    };
    for (const AttributeCase& c : cases) {
        SCOPED_TRACE(c.m_Text);
        QVCSgmlAttributeList list;
        ParseSgmlAttributes(c.m_Text, list);
        // The pairs are copied into a vector so that their order and number are compared too, not
        // just their presence.
        std::vector<std::pair<std::string, std::string>> got;
        for (u32 i = 0; i < list.Count(); ++i)
            got.emplace_back(list[i].m_Name.Text(), list[i].m_Value.Text());
        EXPECT_EQ(got, c.m_Pairs);
    }
    QVCSgmlAttributeList list;
    ParseSgmlAttributes("w=2 w=3", list);
    ErrorLog log;
    // With a repeated name the first value counts, so "w=2 w=3" gives "2".
    EXPECT_STREQ(GetSgmlAttribute(list, "w", "t"), "2");
    EXPECT_EQ(GetSgmlAttribute(list, "v", nullptr), nullptr);
    // The third argument decides whether a missing attribute is an error: given a tag name it is
    // reported for that tag, given null the lookup stays silent. The log therefore holds one
    // message after three lookups.
    EXPECT_EQ(GetSgmlAttribute(list, "v", "t"), nullptr);
    EXPECT_EQ(log.Messages(), std::vector<std::string>({"'v' attribute required in <t>"}));

    // The depth goes to 1 at <Sec a=1>, to 2 at the inner <sec>, back to 1 at </SEC> and to 0 at
    // "</sec >". Names match without regard to case, and the closing tag inside the comment is not
    // counted; if it were, the content would end there.
    const char* text = " \n<Sec a=1>x<sec>y</SEC><!-- </sec> -->&amp;</sec >rest";
    const char* cursor = text;
    QVCCharString name, content;
    ASSERT_EQ(ReadSgmlSection(&cursor, name, list, content), 1);
    EXPECT_STREQ(name.Text(), "sec");
    // The content is handed back raw, with tags, comment and entity unread, so that it can be
    // parsed again by whoever uses the section.
    EXPECT_STREQ(content.Text(), "x<sec>y</SEC><!-- </sec> -->&amp;");
    EXPECT_STREQ(cursor, "rest");
    // The list still held the two "w" entries from above; a count of 1 shows that reading a
    // section replaces the list instead of adding to it.
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_STREQ(list[0].m_Value.Text(), "1");
    // Without an opening tag the result is 0, but the remaining text is still delivered as content
    // and the cursor moves to the end, so a caller must go by the result to tell the two apart.
    EXPECT_EQ(ReadSgmlSection(&cursor, name, list, content), 0);
    EXPECT_STREQ(content.Text(), "rest");
    EXPECT_STREQ(cursor, "");
}

TEST(SgmlEntityTest, TheTableHoldsEveryNameOnce) {
    u32 count = 0;
    const QVCSgmlEntity* table = SgmlEntityTable(&count);
    // Adding or removing an entity changes this number, which has to be altered along with the
    // table.
    ASSERT_EQ(count, 521u);
    std::set<std::string> names;
    for (u32 i = 0; i < count; ++i) {
        // insert reports false for a name already in the set. Letter case counts, so "Agrave" and
        // "agrave" are two names with codes of their own.
        EXPECT_TRUE(names.insert(table[i].m_Name).second) << table[i].m_Name;
        EXPECT_EQ(FindSgmlEntity(table[i].m_Name), table[i].m_Code) << table[i].m_Name;
        // The codes have to fit into one 16-bit character.
        EXPECT_LE(table[i].m_Code, 0xFFFFu);
    }
    EXPECT_EQ(FindSgmlEntity("Agrave"), 0xC0u);
    EXPECT_EQ(FindSgmlEntity("agrave"), 0xE0u);
    EXPECT_EQ(FindSgmlEntity("sextile"), 0x2736u);
    // An unknown name gives 0xFFFFFFFF, which cannot be mistaken for a code because the table
    // stays within 0xFFFF. "AMP" is unknown although "amp" is not, since the lookup regards case.
    EXPECT_EQ(FindSgmlEntity("AMP"), 0xFFFFFFFFu);
    EXPECT_EQ(FindSgmlEntity(""), 0xFFFFFFFFu);
}

// Style tags push and pop the style of the current sheet; new-paragraph styles end paragraphs around them.
TEST(SgmlReaderTest, StyleTagsComeFromTheCurrentSheet) {
    QVCStyleSheet sheet;
    QVCStringStyleSource source(&sheet, "style head { new_par 1 height 20 xp justify centre }\n"
                                        "style em { italic 1 }\n");
    ASSERT_EQ(source.Parse(), 1);
    // The setter returns the sheet it replaces; it is kept so that the end of the test can put it
    // back, before which the local sheet must not go away.
    QVCStyleSheet* previous = SetStyleSheetForStyleCommand(&sheet);
    {
        ErrorLog log;
        QVCText text;
        // The second </em> has nothing to close. Unlike a stray </q> it is passed over without a
        // message, and the style in force stays as it is.
        ReadSgml(text, "Before <HEAD> The title </head> after <em>it</EM></em> ends.");
        EXPECT_TRUE(log.Messages().empty());
        // The space before the heading stays at the end of its paragraph, while those at both ends
        // of the title and the one after </head> disappear.
        EXPECT_EQ(Chars(text), std::vector<std::u16string>({u"Before ", u"The title", u"after it ends."}));
        const QVCParagraph* head = text.GetParagraph(1);
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->m_Format.m_Justify, 1u);
        EXPECT_EQ(head->m_Glyphs[0]->GetFont()->GetDesc().m_Size, 20);
        const QVCParagraph* body = text.GetParagraph(2);
        // The paragraph after the heading is back at the default justification, so the closing tag
        // undoes the paragraph format as well as the font.
        EXPECT_EQ(body->m_Format.m_Justify, 0u);
        EXPECT_EQ(body->m_Glyphs[6]->GetFont()->GetDesc().m_Style & 1, 1u);   // i
        EXPECT_EQ(body->m_Glyphs[9]->GetFont()->GetDesc().m_Style & 1, 0u);   // e
        EXPECT_EQ(body->m_Glyphs[9]->GetFont()->GetDesc().m_Size, body->m_Glyphs[0]->GetFont()->GetDesc().m_Size);
    }
    {
        // Beyond the deepest style the tags are counted, and their closing tags only count down.
        std::string deep;
        // Ten tags more than the builder stacks. They have to be counted, as otherwise their
        // closing tags would take away styles that belong to outer tags.
        for (u32 i = 0; i < QVCSgmlBuilder::kMaxStyles + 10; ++i)
            deep += "<em>";
        deep += "x";
        for (u32 i = 0; i < QVCSgmlBuilder::kMaxStyles + 10; ++i)
            deep += "</em>";
        deep += "y";
        QVCText text;
        ReadSgml(text, deep);
        const QVCParagraph* p = text.GetParagraph(0);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->m_Glyphs.size(), 2u);
        EXPECT_EQ(p->m_Glyphs[0]->GetFont()->GetDesc().m_Style & 1, 1u);
        // After as many closing tags as opening ones the "y" is plain again, so the count and the
        // stack both came back to where they began.
        EXPECT_EQ(p->m_Glyphs[1]->GetFont()->GetDesc().m_Style & 1, 0u);
    }
    // Without a sheet a style name is like any other undefined tag and is reported at its opening
    // and its closing.
    SetStyleSheetForStyleCommand(nullptr);
    ErrorLog log;
    QVCText text;
    ReadSgml(text, "<em>x</em>");
    EXPECT_EQ(log.Messages(), std::vector<std::string>({"undefined SGML tag <em>", "undefined SGML tag <em>"}));
    SetStyleSheetForStyleCommand(previous);
}

// The elements' commands as the structures and entities ask for them, each one's fields as given, and a
// "#" for the element.
class RecordingBuilder : public QVCSgmlBuilder {
public:
    // The log belongs to the caller and has to outlive the builder.
    RecordingBuilder(QVCText* target, std::vector<std::string>* log) : QVCSgmlBuilder(target), m_Log(log) {}
    // Standing in for the real commands, this joins the fields with "|", the command's name first,
    // and lays nothing out. A bar inside a field looks like a separator in the result, which
    // matters when a recorded line is taken apart again. The "#" enters the text in the element's
    // place, with the style and paragraph format in force at that moment.
    u16 RunCommand(const QVCMarkupArgList& args) override {
        std::string line;
        for (u32 i = 0; i < args.Count(); ++i)
            line += (i ? "|" : "") + std::string(args[i].m_Text.Text());
        m_Log->push_back(line);
        AddChar('#');
        return 1;
    }

private:
    std::vector<std::string>* m_Log;
};

std::vector<std::string> Commands(QVCText& text, const char* sgml) {
    std::vector<std::string> log;
    // The log is declared before the builder, so the builder is destroyed first and its pointer
    // stays valid. The text belongs to the caller, who can look at the "#" characters in it
    // afterwards.
    RecordingBuilder builder(&text, &log);
    builder.Parse(sgml);
    return log;
}

TEST(SgmlElementTest, StructuresAndEntitiesAskForTheirCommands) {
    // Drawn symbols are given the current font size. Taking it from a default style state keeps
    // the expected lines right if that default changes.
    const std::string size = std::to_string(QVCStyleState().m_FontDesc.m_Size);
    // A root whose <rdx> is absent, or parted from <rcd> by other text, has an empty last field.
    // Of a picture the <credit> is left out and the first of two captions is taken. Entities such
    // as &frac38; and &ABvect; turn into commands of the same kind as those the tags ask for.
    struct Case {
        const char* m_Sgml;
        std::vector<std::string> m_Commands;
    } cases[] = {
        // The texts of formulas go to their commands as SGML, read by the same builder.
        {"<fr> <nu>1</nu> <de>x &amp; <q>y</q></de></fr>", {"over|1|x &amp; <q>y</q>|0.075em|0.2em"}},
        {"<rad><rcd>2</rcd><rdx>3</rdx></rad>", {"root|2|3"}},
        {"<rad><rcd>2</rcd></rad>", {"root|2|"}},
        {"<rad><rcd>2</rcd>z<rdx>3</rdx></rad>", {"root|2|"}},
        {"<math source=eq1></math>", {"bmchar|eq1"}},
        {"<pic source='p.bmp'><credit>x</credit><caption>A <q>c</q></caption><caption>B</caption></pic>",
         {"figure|p.bmp||A <q>c</q>|3|3|0|0"}},
        {"&frac38;&frac13", {"fr|3|8", "fr|1|3"}},
        {"&sbond;&rlhalg;", {"gg|sbond|" + size, "gg|rlhalg|" + size}},
        {"&rlarr2;&lrarr2;", {"over|&rarr;|&larr;|0|0", "over|&larr;|&rarr;|0|0"}},
        {"&ABvect;", {"over|&rarr;|AB|0|0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Sgml);
        QVCText text;
        EXPECT_EQ(Commands(text, c.m_Sgml), c.m_Commands);
    }
    ErrorLog log;
    QVCText text;
    // A different tag where <rdx> may stand is an error, whereas leaving <rdx> out is allowed.
    Commands(text, "<rad><rcd>2</rcd><idx>3</idx></rad>");
    EXPECT_EQ(log.Messages(), std::vector<std::string>({"root: <rdx> expected in <rad>"}));
}

// Pictures, formulas and tables stand in centred paragraphs of their own without line heights; the
// caption of a picture is italic.
TEST(SgmlElementTest, DisplayElementsTakeParagraphsOfTheirOwn) {
    QVCText text;
    Commands(text, "a<math source=m></math>b <fr><nu>1</nu><de>2</de></fr> c<ttable><tbody><row><cell>x</cell>"
                   "</row></tbody></ttable>d");
    // The fraction stays in its line between "b " and " c"; the formula picture and the table
    // split the text around them, which makes five paragraphs.
    EXPECT_EQ(Chars(text), std::vector<std::u16string>({u"a", u"#", u"b # c", u"#", u"d"}));
    for (i32 i : {1, 3}) {
        const QVCParagraph* p = text.GetParagraph(i);
        EXPECT_EQ(p->m_Format.m_Justify, 1u) << i;
        EXPECT_EQ(p->m_Format.m_MinLine, 0) << i;
        EXPECT_EQ(p->m_Format.m_MaxLine, 0) << i;
    }
    QVCText picture;
    Commands(picture, "<pic source=p><caption>c</caption></pic>x");
    EXPECT_EQ(Chars(picture), std::vector<std::u16string>({u"#", u"x"}));
    // The "#" takes the style in force when the command runs, so it shows that italic is already
    // on for the figure; the "x" after it shows that it is switched off again.
    EXPECT_EQ(picture.GetParagraph(0)->m_Glyphs[0]->GetFont()->GetDesc().m_Style & 1, 1u);
    EXPECT_EQ(picture.GetParagraph(1)->m_Glyphs[0]->GetFont()->GetDesc().m_Style & 1, 0u);
}

// The fields of a markup group from its "\[", and the text after it.
std::vector<std::string> Group(const char*& p) {
    // The caller must stand at the start of a group, because two characters are read here and
    // skipped below.
    EXPECT_EQ(std::string(p, 2), "\\[");
    QVCMarkupArgList fields;
    // Split returns the place after the group, and p moves there, so repeated calls walk along
    // neighbouring groups. Groups nested in a field stay unsplit in it and can be walked in the
    // same way.
    p = fields.Split(p + 2, false);
    std::vector<std::string> out;
    for (u32 i = 0; i < fields.Count(); ++i)
        out.emplace_back(fields[i].m_Text.Text());
    return out;
}

// A table's content: a group a row, head rows first, each cell laid out and written back as markup with
// its justification, then the joined attributes.
TEST(SgmlElementTest, TablesBecomeTableMarkup) {
    QVCText text;
    const std::vector<std::string> commands = Commands(text, "<ttable width=\"200\" border=1 j=R><thead><row><cell j=c>H</cell></row></thead><tbody>"
                       "<row j=l v=c><cell>a  b </cell><cell s=2 J=f>&amp;c</cell><cell></cell></row></tbody></ttable>");
    ASSERT_EQ(commands.size(), 1u);
    const std::string& line = commands[0];
    // The line is cut at its two ends rather than at each "|", since the markup in the middle has
    // bars of its own. "table|" is 6 characters and "|200|1|r" is 8, and the markup is what lies
    // between them.
    ASSERT_EQ(line.rfind("table|", 0), 0u);
    const std::size_t tail = line.rfind("|200|1|r");
    ASSERT_EQ(tail, line.size() - 8);
    const std::string markup = line.substr(6, tail - 6);

    struct Cell {
        std::u16string m_Chars;
        u32 m_Justify;
        std::string m_Attributes;
    };
    // The attributes of a cell or row are joined as name and value with commas, so s=2 J=f becomes
    // "s2,jf". The justification of a row stays in the row's own field: "a b" has no attribute and
    // is laid out with 0.
    const std::vector<std::vector<Cell>> rows = {{{u"H", 1, "jc"}}, {{u"a b", 0, ""}, {u"&c", 3, "s2,jf"}, {u"", 0, ""}}};
    const std::vector<std::string> rowAttributes = {"", "jl,vc"};
    const char* p = markup.c_str();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(r);
        const std::vector<std::string> row = Group(p);
        ASSERT_EQ(row.size(), 2u);
        EXPECT_EQ(row[1], rowAttributes[r]);
        // q walks through the first field of the row, so that vector has to live as long as the
        // loop over the cells.
        const char* q = row[0].c_str();
        for (const Cell& expected : rows[r]) {
            const std::vector<std::string> cell = Group(q);
            ASSERT_EQ(cell.size(), 2u);
            EXPECT_EQ(cell[1], expected.m_Attributes);
            // The cell is laid out again from its markup, so the test compares what it means and
            // does not depend on how the markup is spelled.
            QVCText laid(cell[0].c_str(), QVCText::kMarkup, 0, 0x7FFFFFFF, 1, 16);
            // An empty cell keeps its group, so later cells do not shift, but it lays out to no
            // paragraph and has no format to compare.
            if (expected.m_Chars.empty()) {
                EXPECT_EQ(laid.m_First, nullptr);
                continue;
            }
            EXPECT_EQ(Chars(laid), std::vector<std::u16string>({expected.m_Chars}));
            EXPECT_EQ(laid.m_First->m_Format.m_Justify, expected.m_Justify);
        }
        // Nothing may be left in the row after the expected cells; the same check below does this
        // for rows, so a surplus one is noticed.
        EXPECT_STREQ(q, "");
    }
    EXPECT_STREQ(p, "");
}

} // namespace

namespace {

// The elements of a paragraph: characters as they are, and a letter for each kind of element.
std::u16string Kinds(const QVCParagraph* p) {
    std::u16string out;
    // Exactly one character is added per glyph, so a position in the result is also an index into
    // m_Glyphs. The character case comes after the element kinds, so an element that has a font
    // still shows as its letter. A real "T" or "O" in the text looks the same as an element.
    for (const QVCGlyphRef& g : p->m_Glyphs) {
        QVCGlyph* glyph = g.Get();
        if (dynamic_cast<QVCTableGlyph*>(glyph)) out += u'T';
        else if (dynamic_cast<QVCFigureGlyph*>(glyph)) out += u'P';
        else if (dynamic_cast<QVCBitmapCharGlyph*>(glyph)) out += u'M';
        else if (dynamic_cast<QVCOverGlyph*>(glyph)) out += u'O';
        else if (dynamic_cast<QVCRootGlyph*>(glyph)) out += u'R';
        else if (dynamic_cast<QVCFractionGlyph*>(glyph)) out += u'F';
        else if (dynamic_cast<QVCGraphicGlyph*>(glyph)) out += u'G';
        else if (glyph->GetFont()) out += static_cast<char16_t>(glyph->CharCode());
        else out += u'?';
    }
    return out;
}

// Every character of a text and of the texts nested in its elements, in order.
std::u16string AllChars(QVCText& text) {
    std::u16string out;
    for (QVCParagraph* p = text.m_First; p; p = p->m_Next)
        for (const QVCGlyphRef& g : p->m_Glyphs) {
            // The text inside an element is taken in place of the element's own code, at any
            // depth. 0xFFFF stands for a glyph without a character and is left out.
            if (QVCText* nested = g->GetNestedText())
                out += AllChars(*nested);
            else if (g->CharCode() != 0xFFFF)
                out += static_cast<char16_t>(g->CharCode());
        }
    return out;
}

// A story with its style sheet lays out, through the real element commands, to its paragraphs: headings,
// styled text with entities and quotations, a fraction, a radical, a small fraction, a drawn bond, a
// table with a spanning cell, a picture with its caption and a formula picture, each display element in a
// paragraph of its own.
TEST(SgmlStoryTest, AStoryLaysOutToItsParagraphs) {
    QVCStyleSheet sheet;
    // The source is given only a pointer to these characters, so the string is kept in a variable
    // for as long as the source is used.
    const std::string sheetText = testsupport::StoryStyleSheet();
    QVCStringStyleSource source(&sheet, sheetText.c_str());
    ASSERT_EQ(source.Parse(), 1) << source.GetMessage();
    QVCStyleSheet* previous = SetStyleSheetForStyleCommand(&sheet);
    ErrorLog log;
    QVCText text(new QVCColumnFrame(400, 0x7FFFFFFF, 1, 16), true);
    {
        QVCSgmlBuilder builder(&text);
        const std::string story = "<head>The &Agrave; la carte treaty</head>\n"
                      "<p>Delegates <em>signed</em> it: <q>at last</q> &mdash; a third was " +
                      testsupport::SgmlFraction("1", "3") + " and the root " + testsupport::SgmlRoot("2", "3") +
                      " &frac38;.</p>\n" +
                      "<ttable border=1><tbody><row><cell>Year</cell><cell>Tonnes</cell></row>"
                      "<row><cell s=2 j=l>Total 4&thinsp;200</cell></row></tbody></ttable>"
                      "\n<p>After &sbond; the table.</p><pic source=nowhere><caption>The <b>span</b></caption></pic>"
                      "<math source=formula></math>";
        builder.Parse(story.c_str());
    }
    // The sheet is put back before the checks, so that an ASSERT leaving the test early cannot
    // leave the local sheet behind as the current one.
    SetStyleSheetForStyleCommand(previous);
    // The message is streamed only when the check fails, and then the log has a first entry to
    // show.
    EXPECT_TRUE(log.Messages().empty()) << log.Messages()[0];
    // Heading, first text, table, second text, picture and formula picture make six; the line
    // breaks between the elements add no empty paragraphs.
    ASSERT_EQ(text.GetParagraphCount(), 6);
    EXPECT_EQ(Kinds(text.GetParagraph(0)), u"The \u00C0 la carte treaty");
    EXPECT_EQ(Kinds(text.GetParagraph(1)),
              u"Delegates signed it: \u201Cat last\u201D \u2014 a third was O and the root R F.");
    EXPECT_EQ(Kinds(text.GetParagraph(2)), u"T");
    EXPECT_EQ(Kinds(text.GetParagraph(3)), u"After G the table.");
    EXPECT_EQ(Kinds(text.GetParagraph(4)), u"P");
    EXPECT_EQ(Kinds(text.GetParagraph(5)), u"M");
    // The picture's caption is italic, its style tags read too.
    auto* figure = dynamic_cast<QVCFigureGlyph*>(text.GetParagraph(4)->m_Glyphs[0].Get());
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(Chars(figure->m_Below), std::vector<std::u16string>({u"The span"}));
    EXPECT_EQ(figure->m_Below.m_First->m_Glyphs[0]->GetFont()->GetDesc().m_Style & 1, 1u);
    // Index 4 is the "s" of "span", which is bold through its <b> tag inside the italic caption.
    EXPECT_EQ(figure->m_Below.m_First->m_Glyphs[4]->GetFont()->GetDesc().m_Weight, 700);

    const QVCParagraph* head = text.GetParagraph(0);
    EXPECT_EQ(head->m_Format.m_Justify, 1u);
    EXPECT_EQ(head->m_Glyphs[0]->GetFont()->GetDesc().m_Weight, 700);
    const QVCParagraph* body = text.GetParagraph(1);
    EXPECT_EQ(body->m_Glyphs[10]->GetFont()->GetDesc().m_Style & 1, 1u); // "signed"
    const QVCParagraph* table = text.GetParagraph(2);
    EXPECT_EQ(table->m_Format.m_Justify, 1u);
    EXPECT_EQ(AllChars(*table->m_Glyphs[0]->GetNestedText()), u"YearTonnesTotal 4\u2009200");
    const std::u16string kinds = Kinds(body);
    // The letter's position serves as the glyph's index. This works because the sentence has no
    // capital O or R of its own.
    QVCGlyph* over = body->m_Glyphs[kinds.find(u'O')].Get();
    QVCGlyph* root = body->m_Glyphs[kinds.find(u'R')].Get();
    ASSERT_NE(over->GetNestedText(), nullptr);
    ASSERT_NE(root->GetNestedText(), nullptr);
    EXPECT_EQ(AllChars(*over->GetNestedText()), u"13");
    // The index 3 comes first, then the radical sign, then the radicand 2, although the SGML names
    // the radicand first.
    EXPECT_EQ(AllChars(*root->GetNestedText()), u"3\u221A2");
    EXPECT_GT(over->Height() + over->Depth(), body->m_Glyphs[0]->Height() + body->m_Glyphs[0]->Depth());
}

// The texts of formulas are SGML: their entities, quotations and style tags are read in the parts.
TEST(SgmlStoryTest, FormulaTextsAreReadAsSgml) {
    // Each input makes a single element, and its nested characters show that entities and
    // quotations inside the parts were read and not copied as they stand.
    struct Case {
        const char* m_Sgml;
        char16_t m_Kind;
        std::u16string m_Chars;
    } const cases[] = {
        {"<fr> <nu>1</nu> <de>x &amp; <q>y</q></de></fr>", u'O', u"1x & \u201Cy\u201D"},
        {"<rad><rcd>&alpha;</rcd><rdx><q>3</q></rdx></rad>", u'R', u"\u201C3\u201D\u221A\u03B1"},
        {"&ABvect;", u'O', u"\u2192AB"},
        {"&rlarr2;", u'O', u"\u2192\u2190"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Sgml);
        ErrorLog log;
        QVCText text;
        {
            QVCSgmlBuilder builder(&text);
            builder.Parse(c.m_Sgml);
        }
        EXPECT_TRUE(log.Messages().empty());
        ASSERT_NE(text.m_First, nullptr);
        EXPECT_EQ(Kinds(text.m_First), std::u16string(1, c.m_Kind));
        EXPECT_EQ(AllChars(text), c.m_Chars);
    }
}

// The parts of a formula stand inside a line: the paragraph spacing around them does not reach them.
TEST(SgmlStoryTest, FormulaPartsTakeNoParagraphSpacing) {
    QVCStyleSheet sheet;
    QVCStringStyleSource source(&sheet, "style spaced { above 20 pt below 20 pt min_line_height 30 pt }");
    ASSERT_EQ(source.Parse(), 1);
    QVCStyleSheet* previous = SetStyleSheetForStyleCommand(&sheet);
    i32 extents[2] = {};
    // The same line without and with the style. The style does not ask for a new paragraph, so
    // both lines have the fraction as their third glyph.
    const char* texts[] = {"a <fr><nu>1</nu><de>2</de></fr>", "<spaced>a <fr><nu>1</nu><de>2</de></fr></spaced>"};
    for (int i = 0; i < 2; ++i) {
        QVCText text;
        {
            QVCSgmlBuilder builder(&text);
            builder.Parse(texts[i]);
        }
        ASSERT_NE(text.m_First, nullptr);
        ASSERT_EQ(Kinds(text.m_First), u"a O");
        QVCGlyph* over = text.m_First->m_Glyphs[2].Get();
        extents[i] = over->Height() + over->Depth();
    }
    SetStyleSheetForStyleCommand(previous);
    // If the 20 pt above and below or the 30 pt line height reached the numerator and denominator,
    // the second fraction would be taller than the first.
    EXPECT_EQ(extents[1], extents[0]);
}

// Cell attributes go to the table as they are written: spans of none or fewer columns, rules and
// alignments of any value lay out without harm.
TEST(SgmlStoryTest, CellAttributesOfAnyValueLayOut) {
    ErrorLog log;
    QVCText text;
    {
        QVCSgmlBuilder builder(&text);
        builder.Parse("<ttable width=-5 border=9999999><tbody><row a=-3 j=zz><cell s=0>a</cell><cell s=-1 v=q>b</cell>"
                      "<cell s=99999 l=-2 r=1e9>c</cell></row><row><cell s=2>d</cell></row></tbody></ttable>");
    }
    // Odd values are accepted in silence; what counts is that the four cells below still appear in
    // order.
    EXPECT_TRUE(log.Messages().empty());
    ASSERT_NE(text.m_First, nullptr);
    EXPECT_EQ(Kinds(text.m_First), u"T");
    EXPECT_EQ(AllChars(*text.m_First->m_Glyphs[0]->GetNestedText()), u"abcd");
}

// A picture's figure keeps 3 device pixels between its caption and the picture and around the picture,
// and has no frames; its caption stands below it.
TEST(SgmlStoryTest, PictureFiguresKeepThreePixelsAroundThePicture) {
    QVCText text;
    ReadSgml(text, "<pic source=nowhere.bmp><caption>c</caption></pic>");
    ASSERT_NE(text.m_First, nullptr);
    ASSERT_EQ(text.m_First->m_Glyphs.size(), 1u);
    auto* figure = dynamic_cast<QVCFigureGlyph*>(text.m_First->m_Glyphs[0].Get());
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->m_Gap, 3);
    EXPECT_EQ(figure->m_Margin, 3);
    EXPECT_EQ(figure->m_Frame, 0);
    EXPECT_EQ(figure->m_OuterFrame, 0);
    EXPECT_EQ(figure->m_Above.m_First, nullptr);
    ASSERT_NE(figure->m_Below.m_First, nullptr);
    // No picture: the box is the margins, the caption and the gap.
    EXPECT_EQ(figure->Width(), 2 * 3);
    // The height is the caption's content height plus 9, but the width is just the margins' 6, so
    // the caption does not widen the figure.
    EXPECT_EQ(figure->Height(), 2 * 3 + figure->m_Below.m_ContentHeight + 3);
}

} // namespace
