/*
 * Tests the story text column from its stored record to a laid-out, clickable text, along with the
 * link colour rule and the list of hyperlink records. A test builds a record, writes it to bytes,
 * loads a column from them and has it prepared, directly or through a panel; size, links and
 * highlights are read from the result. The style sheet and string table must be in place before a
 * column loads, because the record names its sheet by index. Link marking during panel preparation
 * is steered by the global g_LinkSetting, which the test using it sets and clears again.
 */
#include "engine/panel_object.h"
#include "engine/title_services.h"
#include "foundation/registry.h"
#include "foundation/stream.h"
#include "news_fixture.h"
#include "sgml_writer.h"
#include "text/char_string.h"
#include "text/formats.h"
#include "text/paragraph.h"
#include "text/text_iterator.h"
#include "title/hyperlinks.h"
#include "title/link_target.h"
#include "title/ns_text_column.h"
#include "title/registered_names.h"

#include <gtest/gtest.h>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace testsupport;
using namespace newstest;

namespace {

// The string table names the sheet: index 2 reads "LINKS".
constexpr std::int16_t kLinkSheet = 2;

// The runs are placed to catch mix-ups. Peace ends the first paragraph and Conference opens the
// second, so two link runs meet at the paragraph break, while League and of Nations are parted by
// one unlinked space.
const char* const kStory =
    "<p>Leaders signed the <link>Treaty of Versailles</link> in June; the <link>Peace</link></p>"
    "<p><link>Conference</link> ends, and the <link>League</link> <link>of Nations</link> meets.</p>";

// Gives each test a title whose story sheet colours links, and the helpers to turn a record into a
// live column.
class ColumnTest : public NewsTitleFixture {
protected:
    // The link colour has to pass the same rule that LinkColourTest checks, or a click would find
    // no link: red 200 is above the 190 accepted there, and 20 for green and blue is well under
    // 189.
    TitlePartDescription Part() override {
        TitlePartDescription part = ReviewPart();
        part.m_StyleSheets = {{"LINKS", StoryStyleSheet() + StyleDefinition("link", "text_colour 200 20 20")}};
        return part;
    }
    // The base set-up runs first because m_App is used here. The table is a count of 2 and then
    // the strings, so kLinkSheet, 2, picks the second one: indexes count from 1.
    void SetUp() override {
        NewsTitleFixture::SetUp();
        LinkRegisteredNames();
        RecordWriter strings;
        strings.I16(2).String("other").String("LINKS");
        QVCStream s(strings.Data().data(), static_cast<u32>(strings.Size()));
        ASSERT_TRUE(m_App->GetTitleData().LoadStringTable(s, static_cast<u32>(strings.Size())));
    }
    // The default bottom of 999 is a value the laid-out column should not keep; a test that finds
    // it again knows the height was not taken from the text.
    static NSTextColumnRecord Record(const std::string& sgml, QVCRect rect = QVCRect(10, 20, 400, 999)) {
        NSTextColumnRecord r;
        r.m_Object.m_Window = 5;
        r.m_Rect = {rect.left, rect.top, rect.right, rect.bottom};
        r.m_StyleSheet = kLinkSheet;
        r.m_Text.m_Text = sgml;
        return r;
    }
    // Uses EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value.
    // With prepare false the column comes back loaded but not laid out, for tests that leave this
    // to a panel. The stream ends with this call, so a later Prepare has to work from what Load
    // took out of it.
    static std::unique_ptr<NSTextColumn> Load(const NSTextColumnRecord& record, bool prepare = true,
                                              const QVCClassName& name = NSTextColumn::ClassName()) {
        RecordWriter w;
        record.Write(w);
        QVCStream s(w.Data().data(), static_cast<u32>(w.Size()));
        auto column = std::make_unique<NSTextColumn>();
        EXPECT_EQ(column->Load(&s, nullptr, name), 1);
        if (prepare) {
            EXPECT_EQ(column->Prepare(), 1);
        }
        return column;
    }
};

// The positions are taken by value so that their addresses can be handed to Write.
std::string Plain(const QVCText& text, QVCTextPos from, QVCTextPos to) {
    QVCCharString out;
    text.Write(out, 0, 0, &from, &to);
    return out.Text();
}

std::string ParagraphText(const QVCText& text, i32 para) {
    return Plain(text, {para, 0}, {para, static_cast<i32>(text.GetParagraph(para)->GetGlyphCount())});
}

// A point of the panel inside the character at an offset of the first occurrence of a word.
QVCPoint PointAt(NSTextColumn& column, i32 para, const std::string& word, i32 offset) {
    // The index in the plain string is used as the glyph offset in the paragraph, so the text
    // before the word must give one character per glyph.
    const std::size_t at = ParagraphText(column.GetText(), para).find(word);
    EXPECT_NE(at, std::string::npos) << word;
    i32 x = 0, baseline = 0, above = 0, below = 0;
    u16 start = 0, end = 0;
    column.GetText().GetCaretInfo({para, static_cast<i32>(at) + offset}, &x, &baseline, &above, &below, &start, &end);
    const QVCRect r = column.GetRect();
    // The caret is relative to the text, so the column's corner is added to get a panel point. One
    // to the right and one above the baseline moves it off the caret's edge and into the
    // character.
    return QVCPoint(r.left + x + 1, r.top + baseline - 1);
}

// The highlighted stretches of each paragraph, in order.
std::vector<std::string> Highlighted(const QVCText& text) {
    std::vector<std::string> out;
    QVCTextIterator it;
    it.Start(&text, nullptr, nullptr);
    // A paragraph of -1 means that no stretch is open.
    QVCTextPos start{-1, -1};
    auto lit = [&] { return it.m_Run != nullptr && it.m_Run->m_Format.m_Highlight != 0; };
    // Each position is looked at before stepping on. A stretch opens at its first lit position and
    // is added at the first unlit one after it, which is its exclusive end.
    for (;;) {
        if (lit() && start.m_Para < 0) start = it.m_Pos;
        if (!lit() && start.m_Para >= 0) {
            out.push_back(Plain(text, start, it.m_Pos));
            start = {-1, -1};
        }
        if (!it.Next()) break;
    }
    return out;
}

// The cases sit on both sides of each limit: red 190 passes and 189 fails, green or blue 189
// passes and 190 fails. White fails in spite of its full red.
TEST(LinkColourTest, OnlyAStrongRedIsALink) {
    struct Case {
        u8 r, g, b;
        bool link;
    } cases[] = {{190, 0, 0, true},     {255, 189, 189, true}, {189, 0, 0, false},
                 {255, 190, 0, false},  {255, 0, 190, false},  {0, 0, 0, false}, {255, 255, 255, false}};
    // The plus signs turn the bytes into ints, so a failure prints numbers and not characters.
    for (const Case& c : cases) EXPECT_EQ(IsLinkColour(QVCColour(c.r, c.g, c.b)), c.link) << +c.r << " " << +c.g << " " << +c.b;
}

// Clear must leave iterators that are still alive without a current record, as they would
// otherwise point at deleted ones. Here second stands on "b" when the list is cleared.
TEST(HyperlinkListTest, ClearingParksLiveIteratorsAndDeletesTheRecords) {
    HyperlinkList list;
    for (const char* name : {"a", "b", "c"}) {
        auto* record = new HyperlinkRecord;
        record->m_Name = name;
        ASSERT_EQ(list.AddTail(record), 1);
    }
    EXPECT_EQ(list.GetCount(), 3);
    HyperlinkListIterator first(list), second(list);
    std::string order;
    for (first.First(); first.HasCurrent(); first.Next()) order += first.Current()->m_Name.GetBuffer();
    EXPECT_EQ(order, "abc");
    second.First();
    second.Next();
    {
        // This iterator is destroyed before Clear, so the list must have let go of it by then.
        HyperlinkListIterator gone(list);
        gone.First();
    }
    list.Clear();
    EXPECT_FALSE(second.HasCurrent());
    EXPECT_EQ(second.Current(), nullptr);
    EXPECT_EQ(list.GetCount(), 0);
    second.Next(); // nothing to step on
    second.First();
    EXPECT_FALSE(second.HasCurrent());
}

// The record's left, top and right stay, while its bottom of 999 gives way to the top plus the
// content height. The hyperlink count comes from the record's two entries, not from the five link
// runs in the text.
TEST_F(ColumnTest, ThePlainColumnTakesTheRecordsWidthAndTheTextsHeight) {
    NSTextColumnRecord record = Record(kStory);
    record.m_Stored = {7, 8, 9, 10};
    record.m_Links = {{"Treaty of Versailles", 3, 1}, {"Peace", 4, 2}};
    std::unique_ptr<NSTextColumn> column = Load(record);
    const QVCRect r = column->GetRect();
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 400);
    EXPECT_GT(r.Height(), 0);
    EXPECT_EQ(r.Height(), column->GetText().m_ContentHeight);
    EXPECT_EQ(column->GetStyleSheetName(), QVCString("LINKS"));
    EXPECT_EQ(column->GetText().GetParagraphCount(), 2);
    EXPECT_EQ(column->GetHyperlinks().GetCount(), 2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(column->GetStoredValue(i), 7 + i);
    EXPECT_TRUE(column->GetSource().m_Text.IsEmpty()); // not kept
    EXPECT_EQ(column->IsPrepared(), 1);
    // A second Prepare still reports success but does not lay out again.
    EXPECT_EQ(column->Prepare(), 1);
    EXPECT_EQ(column->GetLayoutCount(), 1u);
}

// The outline overrides the record's right edge of 1000: its widest reach is 200, so the right
// edge is 30 + 200 = 230. The bottom of 41 is replaced by the text's height, as in a plain column.
TEST_F(ColumnTest, AShapedColumnTakesTheOutlinesWidth) {
    NSTextColumnRecord record = Record(kStory, QVCRect(30, 40, 1000, 41));
    record.m_Points = {{0, 0, 200}, {50, 300, 100}};
    std::unique_ptr<NSTextColumn> column = Load(record);
    const QVCRect r = column->GetRect();
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.right, 230);
    EXPECT_EQ(r.Height(), column->GetText().m_ContentHeight);
    EXPECT_GT(r.Height(), 0);
    ASSERT_EQ(column->GetShape().size(), 2u);
    // The lines follow the outline: narrower further down.
    const QVCParagraph* last = column->GetText().GetParagraph(1);
    ASSERT_NE(last, nullptr);
    EXPECT_LT(last->m_LastLine->m_Width, 200);
}

// An outline whose points lie at the ends of the range lays out and hit-tests without overflowing; its
// points are held within the edge limit.
TEST_F(ColumnTest, AnOutlineAtTheEndsOfTheRangeLaysOut) {
    using Points = std::vector<std::array<std::int32_t, 3>>;
    for (const Points& points : {Points{{INT32_MIN, INT32_MIN, 0}, {INT32_MAX, INT32_MAX, 65535}},
                                 Points{{INT32_MAX, INT32_MIN, 65535}, {0, 0, 100}, {INT32_MIN, INT32_MAX, 0}}}) {
        NSTextColumnRecord record = Record(kStory);
        record.m_Points = points;
        std::unique_ptr<NSTextColumn> column = Load(record);
        ASSERT_EQ(column->GetShape().size(), points.size());
        // Points are held within the limit, not dropped, so the count matches. This must have
        // happened on loading or preparing, since the absolute value of INT32_MIN does not fit an
        // int.
        for (const ShapePoint& p : column->GetShape()) {
            EXPECT_LE(std::abs(p.m_X), kEdgeLimit);
            EXPECT_LE(std::abs(p.m_Y), kEdgeLimit);
        }
        EXPECT_GE(column->GetText().m_ContentHeight, 0);
        QVCTextPos pos;
        // The largest y leaves room for just one more before overflow, so the hit test must not
        // add freely to it.
        for (i32 y : {0, 1000, INT32_MAX - 1}) column->GetText().HitTest(&pos, 0, y, nullptr, nullptr, 1, 0);
    }
}

// A point on the space right after a run still finds that run, so the space between League and of
// Nations gives League. At the paragraph break the answer stops at Peace and does not take in
// Conference.
TEST_F(ColumnTest, AClickFindsTheLinkRunInItsParagraph) {
    std::unique_ptr<NSTextColumn> column = Load(Record(kStory));
    struct Case {
        i32 para;
        const char* word;
        i32 offset;
        const char* link;
    } cases[] = {
        {0, "Treaty", 0, "Treaty of Versailles"},
        {0, "Versailles", 4, "Treaty of Versailles"},
        {0, " in June", 0, "Treaty of Versailles"}, // just after the run's end
        {0, "signed", 2, ""},
        {0, "June", 1, ""},
        {0, "Peace", 2, "Peace"},                  // the run goes on past the paragraph end
        {1, "Conference", 0, "Conference"},
        {1, "League", 3, "League"},
        {1, "of Nations", 3, "of Nations"},
        {1, " of Nations", 0, "League"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(std::string(column->FindLinkText(PointAt(*column, c.para, c.word, c.offset)).GetBuffer()), c.link);
    }
    // Points below the text or left of the column find no link, even though lines with links are
    // near.
    const QVCRect r = column->GetRect();
    EXPECT_TRUE(column->FindLinkText(QVCPoint(r.left + 5, r.bottom + 40)).IsEmpty());
    EXPECT_TRUE(column->FindLinkText(QVCPoint(r.left - 50, r.top + 2)).IsEmpty());
}

TEST_F(ColumnTest, SetLinksMarksWholeWordsWhateverTheirAccentsAndCase) {
    // The anchor cafe must match the accented and the capital form but not the start of cafeteria.
    // The anchor with an apostrophe matches the curly one in the text, but not obrien, which has
    // none.
    const std::string sgml = "<p>The Caf&eacute; opened. CAFE owners and the cafe crowd met in a cafeteria.</p>"
                             "<p>O&rsquo;Brien spoke; obrien listened.</p>";
    struct Case {
        std::vector<std::string> anchors;
        std::vector<std::string> marked;
    } cases[] = {
        {{"cafe"}, {"Caf\xE9", "CAFE", "cafe"}},
        {{"teri"}, {}},
        {{"CAFÉ"}, {}}, // a plain byte pattern: the accent is a byte, not a letter
        {{"crowd", "opened"}, {"opened", "crowd"}},
        {{"o'brien"}, {"O'Brien"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchors.empty() ? "none" : c.anchors.front());
        std::unique_ptr<NSTextColumn> column = Load(Record(sgml));
        // The strings are all stored before any address is taken, because a growing vector moves
        // its elements and would leave the pointers dangling.
        std::vector<QVCString> texts;
        for (const std::string& a : c.anchors) texts.emplace_back(a.c_str());
        std::vector<const QVCString*> anchors;
        for (const QVCString& t : texts) anchors.push_back(&t);
        // The null pointer ends the list. For the case without anchors it is the sole entry, and
        // such an empty list marks nothing, unlike the null list in the next test, which marks the
        // range itself.
        anchors.push_back(nullptr);
        TextColumnLinks().m_NSTextColumn(column.get(), 0, reinterpret_cast<const void* const*>(anchors.data()), 0, 0,
                                         0x7FFFFFFF, 0x7FFFFFFF);
        // Stretches come in text order, so opened is expected before crowd although the anchors
        // name crowd first.
        EXPECT_EQ(Highlighted(column->GetText()), c.marked);
    }
}

TEST_F(ColumnTest, SetLinksWithoutAnchorsSetsAndClearsARange) {
    std::unique_ptr<NSTextColumn> column = Load(Record("<p>One two three</p>"));
    // The end is exclusive: offsets 4 to 7 cover "two". Clearing 0 to 5 then takes away just its
    // "t" and leaves "wo".
    column->SetLinks(1, nullptr, 0, 4, 0, 7);
    EXPECT_EQ(Highlighted(column->GetText()), std::vector<std::string>{"two"});
    column->SetLinks(0, nullptr, 0, 0, 0, 5);
    EXPECT_EQ(Highlighted(column->GetText()), std::vector<std::string>{"wo"});
}

// The column of the class's own name is marked without a target window, while an sbtextcolumn is
// marked when its window is the target. With target 3, the column in window 2 stays plain and the
// one in window 3 is marked.
TEST_F(ColumnTest, PanelPreparationMarksTheLinksOfTheRightColumns) {
    const QVCClassName sb(DisplayClassRegistry().FindId(QVCString("sbtextcolumn")));
    ASSERT_GE(sb.m_Id, 0);
    QVCPanelObject panel;
    auto add = [&](const QVCClassName& name, i16 window) {
        NSTextColumnRecord record = Record("<p>The Armistice was signed.</p>");
        record.m_Object.m_Window = window;
        // The columns are handed over unprepared, so that their layout and marking both come from
        // the panel's Prepare.
        NSTextColumn* column = Load(record, false, name).release();
        panel.GetObjects().Insert(column);
        return column;
    };
    NSTextColumn* ns = add(NSTextColumn::ClassName(), 1);
    NSTextColumn* sb1 = add(sb, 2);
    NSTextColumn* sb2 = add(sb, 3);
    const QVCString armistice("armistice");
    const void* records[] = {&armistice, nullptr};
    QVCLinkSetting setting;
    setting.m_LinksOn = 1;
    setting.m_Records = records;
    g_LinkSetting = &setting;
    EXPECT_EQ(panel.Prepare(), 1);
    EXPECT_EQ(Highlighted(ns->GetText()), std::vector<std::string>{"Armistice"});
    EXPECT_TRUE(Highlighted(sb1->GetText()).empty());
    setting.m_TargetWindow = 3;
    EXPECT_EQ(panel.Prepare(), 1);
    EXPECT_TRUE(Highlighted(sb1->GetText()).empty());
    EXPECT_EQ(Highlighted(sb2->GetText()), std::vector<std::string>{"Armistice"});
    // The setting is a local of this test, so the global must be cleared before it goes out of
    // scope.
    g_LinkSetting = nullptr;
    EXPECT_EQ(ns->GetLayoutCount(), 1u); // prepared twice, laid out once
}

// Without the kept text a column has nothing to lay out anew. Reading the text then reports done
// but leaves the caller's string alone, and a new style sheet is ignored, with the layout count
// still 1.
TEST_F(ColumnTest, PropertiesLayOutOnceAndTheStyleNeedsTheKeptText) {
    std::unique_ptr<NSTextColumn> column = Load(Record("<p>Short</p>"));
    const i32 shortHeight = column->GetRect().Height();
    QVCString out("untouched");
    EXPECT_EQ(column->GetStringProperty(StoryColumn::kPropText, &out), kPropertyDone);
    EXPECT_EQ(out, QVCString("untouched"));
    const QVCString other("other");
    EXPECT_EQ(column->SetStringProperty(StoryColumn::kPropStyleSheet, &other), kPropertyDone);
    EXPECT_EQ(column->GetStyleSheetName(), QVCString("LINKS"));
    EXPECT_EQ(column->GetLayoutCount(), 1u);

    const QVCString longer("<p>A first paragraph</p><p>and a second one</p><p>and a third</p>");
    // New text is laid out at once, with no call to Prepare, so the height and the paragraph count
    // can be checked straight away.
    EXPECT_EQ(column->SetStringProperty(StoryColumn::kPropText, &longer), kPropertyDone);
    EXPECT_EQ(column->GetLayoutCount(), 2u);
    EXPECT_GT(column->GetRect().Height(), shortHeight);
    EXPECT_EQ(column->GetText().GetParagraphCount(), 3);

    NSTextColumnRecord kept = Record("<p>Kept</p>");
    // Keeping the text lets the column answer with it and lay out again under another sheet, which
    // brings the layout count to 2.
    kept.m_KeepText = 1;
    std::unique_ptr<NSTextColumn> keeper = Load(kept);
    EXPECT_EQ(keeper->GetStringProperty(StoryColumn::kPropText, &out), kPropertyDone);
    EXPECT_EQ(out, QVCString("<p>Kept</p>"));
    EXPECT_EQ(keeper->SetStringProperty(StoryColumn::kPropStyleSheet, &other), kPropertyDone);
    EXPECT_EQ(keeper->GetStyleSheetName(), QVCString("other"));
    EXPECT_EQ(keeper->GetLayoutCount(), 2u);
    u16 repaint = 0;
    EXPECT_EQ(keeper->SetBoolProperty(NSTextColumn::kPropRepaintOnChange, 0), kPropertyDone);
    EXPECT_EQ(keeper->GetBoolProperty(NSTextColumn::kPropRepaintOnChange, &repaint), kPropertyDone);
    EXPECT_EQ(repaint, 0);
    // Starts at 9 so that the 0 expected below shows that the call wrote it.
    u32 label = 9;
    EXPECT_EQ(keeper->GetPropertyInfo(StoryColumn::kPropText, &label), static_cast<u32>(kPropertyString));
    EXPECT_EQ(label, 0u);
    EXPECT_EQ(keeper->GetPropertyInfo(NSTextColumn::kPropRepaintOnChange, &label), static_cast<u32>(kPropertyBool));
}

TEST_F(ColumnTest, CutAndOddRecordsNeverCrash) {
    NSTextColumnRecord record = Record(kStory);
    record.m_Points = {{0, 0, 100}};
    record.m_Links = {{"Peace", 1, 1}};
    RecordWriter w;
    record.Write(w);
    // Cuts the record at every length, from no bytes to the whole. The result of Load is left
    // open, but Prepare must still succeed and a click must be survived.
    for (std::size_t n = 0; n <= w.Size(); ++n) {
        QVCStream s(w.Data().data(), static_cast<u32>(n));
        NSTextColumn column;
        column.Load(&s, nullptr, NSTextColumn::ClassName());
        EXPECT_EQ(column.Prepare(), 1);
        column.FindLinkText(QVCPoint(12, 25));
    }
    // An outline without columns, or with a count that reads negative, holds no line.
    for (std::uint16_t columns : {std::uint16_t(0), std::uint16_t(0x8000)}) {
        NSTextColumnRecord odd = Record(kStory);
        odd.m_Points = {{0, 0, 100}, {0, 200, 100}};
        odd.m_Columns = columns;
        std::unique_ptr<NSTextColumn> column = Load(odd);
        EXPECT_TRUE(column->FindLinkText(QVCPoint(12, 25)).IsEmpty());
    }
    // The counts disagree with the entries written. A negative one must give an empty outline;
    // 0x7FFF promises 32767 entries that the bytes do not hold, and there it is enough that
    // loading and preparing succeed.
    for (std::int16_t count : {std::int16_t(-5), std::int16_t(0x7FFF)}) {
        NSTextColumnRecord odd = Record(kStory);
        odd.m_PointCount = count;
        odd.m_LinkCount = count;
        std::unique_ptr<NSTextColumn> column = Load(odd);
        if (count < 0) {
            EXPECT_TRUE(column->GetShape().empty());
        }
    }
}

} // namespace
