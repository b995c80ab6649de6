#include "component_writer.h"
#include "components/collage.h"
#include "components/component_names.h"
#include "engine_fixture.h"
#include "engine/panel_object.h"
#include "title/link_action.h"
#include "title/news_briefs.h"
#include "text/formats.h"
#include "text/paragraph.h"
#include "text/text.h"
#include "title/ns_text_column.h"
#include "title/title_buttons.h"
#include "title_part_writer.h"

#include <gtest/gtest.h>

#include <string>

using namespace enginetest;
using namespace testsupport;

namespace {

enum : std::uint16_t { kCollageClass = 20, kBriefClass = 21, kGroupClass = 22, kColumnClass = 23 }; // the column's id is not used
constexpr std::int16_t kStyleIndex = 4; // "briefs" in the fixture's string table
const QVCRect kBriefRect(10, 10, 310, 140);

std::vector<std::uint8_t> ColumnRecord(const std::string& sgml, bool keepText = true) {
    NSTextColumnRecord column;
    column.m_Rect = {0, 0, 50, 20};
    column.m_KeepText = keepText ? 1 : 0;
    column.m_Text.m_Text = sgml;
    RecordWriter w;
    column.Write(w);
    return w.Data();
}

// The ascent and the natural width of a column's last line.
std::pair<i32, i32> LastLine(QVCDisplayObject* object) {
    auto* column = dynamic_cast<NSTextColumn*>(object);
    if (column == nullptr) return {0, 0};
    QVCParagraph* last = column->GetText().GetParagraph(column->GetText().GetParagraphCount() - 1);
    if (last == nullptr || last->m_LastLine == nullptr) return {0, 0};
    i32 above = 0, below = 0;
    last->LineSpace(last->m_LastLine, &above, &below);
    return {above, last->m_LastLine->m_Width};
}

const std::string kShort = "<p>Mill fire.</p>";

LinkTargetRecord LinkTo(std::uint32_t page) {
    LinkTargetRecord link;
    link.m_Address.m_Levels = {{page, "None"}};
    return link;
}

struct Brief {
    std::int16_t id;
    bool left, right;
    std::string text = kShort;
    bool keepText = true;
};

// A panel holding a NewsInBrief (window 1) with the briefs, its collage (window 2) and the group collage
// (window 3).
class NewsBriefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterComponentNames();
        ExtraClassNames() = {{"collage", kCollageClass},
                             {"newsinbrief", kBriefClass},
                             {"nsbriefsgroupcollage", kGroupClass}};
        RegisterNSTextColumn();
        m_World.m_Strings.push_back("briefs");
        for (const char* side : {"l", "r"})
            for (const char* state : {"up", "dn", "ro", "ds"})
                Drawer().m_Pictures.push_back(std::string("@nbpl") + side + state + ".dib");
    }
    void TearDown() override {
        DeletePendingLinkTarget();
        ExtraClassNames().clear();
        Drawer().m_Pictures.clear();
    }
    QVCPanelObject* Open(const std::vector<Brief>& briefs, const QVCRect& rect = kBriefRect) {
        std::vector<NewsBriefRecord> items;
        std::uint16_t end = 0;
        for (const Brief& b : briefs) {
            NewsBriefRecord item;
            item.m_Id = b.id;
            if (b.left) item.m_Left = LinkTo(100);
            if (b.right) item.m_Right = LinkTo(200);
            end = static_cast<std::uint16_t>(end + 2);
            item.m_End = end;
            item.m_ClassId = static_cast<std::int16_t>(kColumnClass);
            item.m_Column = ColumnRecord(b.text, b.keepText);
            items.push_back(item);
        }
        ObjectSpec brief;
        brief.classId = kBriefClass;
        brief.window = 1;
        brief.rect = rect;
        RecordWriter tail;
        WriteNewsInBrief(tail, kStyleIndex, items);
        brief.tail = tail.Data();

        CollageRecord record;
        record.dataManager = "newsinbriefdata";
        ObjectSpec collage;
        collage.classId = kCollageClass;
        collage.window = 2;
        collage.rect = QVCRect(10, 10, 310, 42); // two units of 16
        collage.tail = CollageTail(record);

        ObjectSpec group;
        group.classId = kGroupClass;
        group.window = 3;
        RecordWriter groupTail;
        groupTail.U16(1).I16(2).U16(0).U16(0).I16(0).U16(0);
        group.tail = groupTail.Data();

        EXPECT_TRUE(m_World.LoadTitle({enginetest::PanelRecord(0, 3, {brief, collage, group})}));
        m_Page = m_World.OpenPage(QVCRect(0, 0, 200, 150));
        QVCPanelObject* panel = m_World.AddPanel(m_Page, 0);
        if (panel == nullptr) return nullptr;
        m_Brief = FindNewsInBrief(panel);
        const u32 collageWindow = 2, groupWindow = 3;
        m_Collage = dynamic_cast<QVCCollage*>(panel->FindObjectByWindow(&collageWindow));
        m_Group = dynamic_cast<NSBriefsGroupCollage*>(panel->FindObjectByWindow(&groupWindow));
        // The fixture's slates draw no texts.
        if (m_Collage != nullptr) m_Collage->GetDataManager()->m_DrawItem = [](const QVCItemRef&, const QVCRect&, QVCSlate*, u16, u16) -> u16 { return 1; };
        return panel;
    }
    NewsBriefItem* Item(int i) { return m_Brief->GetItems().GetAt(i); }
    std::string Style(int i) { return static_cast<NSTextColumn*>(Item(i)->GetColumn())->GetStyleSheetName().GetBuffer(); }
    void Pend(std::int16_t objectId) {
        LinkTarget target;
        target.m_ObjectId = objectId;
        SetPendingLinkTarget(target);
    }

    EngineFixture m_World;
    TestPage* m_Page = nullptr;
    NewsInBrief* m_Brief = nullptr;
    QVCCollage* m_Collage = nullptr;
    NSBriefsGroupCollage* m_Group = nullptr;
};

// The buttons sit on a short last line, and under a last line that reaches below them; each item is laid
// out at the NewsInBrief's width and ends at the union of its text and its right button.
TEST_F(NewsBriefsTest, LinkButtonsSitOnAShortLastLineAndBelowALongOne) {
    // The same last line is short in a wide column and reaches under the buttons in a narrow one.
    const QVCRect narrow(10, 10, 90, 140);
    struct Case {
        Brief brief;
        QVCRect rect;
        bool onTheLine;
    };
    const Case cases[] = {{{1, true, true, kShort}, kBriefRect, true},
                          {{1, false, true, kShort}, kBriefRect, true},
                          {{1, true, false, kShort}, narrow, false},
                          {{1, true, true, kShort}, narrow, false},
                          {{1, true, true, "<p>Two lines: the first runs on past the edge of the column, the</p><p>next short.</p>"},
                           kBriefRect, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brief.text + " " + std::to_string(c.rect.Width()));
        ASSERT_NE(Open({c.brief}, c.rect), nullptr);
        ASSERT_EQ(m_Brief->GetItems().GetCount(), 1);
        NewsBriefItem* item = Item(0);
        ASSERT_NE(item->GetRightButton(), nullptr);
        ASSERT_NE(item->GetLeftButton(), nullptr);
        const QVCRect column = item->GetColumn()->GetRect();
        EXPECT_EQ(column.left, c.rect.left);
        EXPECT_EQ(column.right, c.rect.right);
        EXPECT_GT(column.Height(), 0);
        const auto [ascent, width] = LastLine(item->GetColumn());
        ASSERT_GT(ascent, 7);
        EXPECT_EQ(column.left + width < c.rect.right - 42, c.onTheLine) << width;
        // On the last line the buttons' top is at the text's bottom less the ascent; else 7 above the
        // bottom of the line below.
        const i32 top = c.onTheLine ? column.bottom - ascent : column.bottom + ascent - 7;
        EXPECT_EQ(item->GetRightButton()->GetRect(), QVCRect(c.rect.right - 21, top, c.rect.right, top + 7));
        EXPECT_EQ(item->GetLeftButton()->GetRect(), QVCRect(c.rect.right - 42, top, c.rect.right - 21, top + 7));
        EXPECT_EQ(item->GetRect(), QVCRect(column.left, column.top, column.right, c.onTheLine ? column.bottom : top + 7));
        // The side without a link shows its button disabled.
        EXPECT_EQ(item->GetLeftButton()->TestState(kStateDisabled), c.brief.left ? 0 : 1);
        EXPECT_EQ(item->GetRightButton()->TestState(kStateDisabled), c.brief.right ? 0 : 1);
    }
}

TEST_F(NewsBriefsTest, AnItemWithoutLinksHasNoButtonsAndTheRectangleOfItsText) {
    ASSERT_NE(Open({{1, false, false, kShort}}), nullptr);
    EXPECT_EQ(Item(0)->GetLeftButton(), nullptr);
    EXPECT_EQ(Item(0)->GetRightButton(), nullptr);
    EXPECT_EQ(Item(0)->GetRect(), Item(0)->GetColumn()->GetRect());
}

// The pending link's target is drawn highlighted and selected at the top; of two items with its id, the
// later one. A link to no item selects nothing.
TEST_F(NewsBriefsTest, APendingLinkSelectsAndHighlightsItsTargetItem) {
    struct Case {
        std::int16_t target;
        i32 selected;
    };
    for (const Case& c : {Case{7, 3}, Case{9, 2}, Case{-1, -1}, Case{4, -1}}) {
        SCOPED_TRACE(c.target);
        Pend(c.target);
        ASSERT_NE(Open({{5, false, true}, {7, true, true}, {9, false, false}, {7, true, false}}), nullptr);
        ASSERT_NE(m_Collage, nullptr);
        EXPECT_EQ(m_Collage->GetSelection(), c.selected);
        const std::int16_t ids[] = {5, 7, 9, 7};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Style(i), ids[i] == c.target ? "briefsH" : "briefs") << i;
        // Opening the page scrolls the selection to the top.
        ASSERT_NE(m_Group, nullptr);
        EXPECT_EQ(m_Group->Open(), 1);
        EXPECT_EQ(m_Collage->GetScrollPosition(), c.selected >= 0 ? m_Collage->ItemStart(c.selected) : 0);
    }
}

// The words a pending link names are marked in the text of its target item alone, wherever they stand
// whole; the other items keep their texts unmarked.
TEST_F(NewsBriefsTest, APendingLinksWordsAreMarkedInItsTargetItem) {
    LinkTarget target;
    target.m_ObjectId = 7;
    target.AddParameter(QVCString("mill"));
    SetPendingLinkTarget(target);
    const std::string text = "<p>Mill fire at the old mill; the millers escaped.</p>";
    ASSERT_NE(Open({{5, false, true, text}, {7, true, true, text}}), nullptr);
    // The marked letters of an item's text, as the text with "*" for each marked one.
    const auto marked = [this](int i) {
        const QVCText& laid = static_cast<NSTextColumn*>(Item(i)->GetColumn())->GetText();
        std::string out;
        for (i32 p = 0; p < laid.GetParagraphCount(); ++p) {
            const QVCParagraph* paragraph = laid.GetParagraph(p);
            for (i32 c = 0; c < static_cast<i32>(paragraph->GetGlyphCount()); ++c) {
                const QVCFormatRun* run = paragraph->RunOf(c, nullptr, nullptr);
                out += run != nullptr && run->m_Format.m_Highlight ? '*' : '.';
            }
        }
        return out;
    };
    EXPECT_EQ(marked(0).find('*'), std::string::npos);
    const std::string target7 = marked(1);
    EXPECT_EQ(target7.substr(0, 5), "****.");          // "Mill "
    EXPECT_EQ(target7.substr(20, 6), ".****.");         // " mill;"
    EXPECT_EQ(target7.find('*', 26), std::string::npos); // not inside "millers"
    EXPECT_EQ(Style(1), "briefsH");
}

// After a later link, the brief selected before is drawn normally again and the new target highlighted
// and selected; a link that targets no brief leaves nothing selected.
TEST_F(NewsBriefsTest, AFinishedLinkMovesTheHighlightAndTheSelection) {
    Pend(7);
    ASSERT_NE(Open({{5, false, true}, {7, true, true}, {9, false, false}, {11, true, false}}), nullptr);
    ASSERT_NE(m_Group, nullptr);
    ASSERT_EQ(m_Collage->GetSelection(), 1);
    const auto linkFinished = [](std::int16_t target) {
        LinkTarget t;
        t.m_ObjectId = target;
        SetPendingLinkTarget(t);
        BroadcastActionFinish(ActionNamed("link"), 0, nullptr);
    };
    linkFinished(11);
    EXPECT_EQ(m_Collage->GetSelection(), 3);
    EXPECT_EQ(m_Collage->GetScrollPosition(), 6);
    EXPECT_EQ(Style(1), "briefs");
    EXPECT_EQ(Style(3), "briefsH");
    linkFinished(11);
    EXPECT_EQ(m_Collage->GetSelection(), 3);
    EXPECT_EQ(Style(3), "briefsH");
    linkFinished(-1);
    EXPECT_EQ(m_Collage->GetSelection(), -1);
    EXPECT_EQ(Style(3), "briefs");
}

// Every item's text takes the briefs' style (the target's highlighted one), also when its column does not
// keep its source text; a restyle lays the text out once.
TEST_F(NewsBriefsTest, ItemsTakeTheBriefsStyleAndARestyleLaysOutOnce) {
    Pend(7);
    ASSERT_NE(Open({{5, false, true}, {7, true, false, kShort, false}, {9, false, false, kShort, false}}), nullptr);
    EXPECT_EQ(Style(0), "briefs");
    EXPECT_EQ(Style(1), "briefsH");
    EXPECT_EQ(Style(2), "briefs");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(static_cast<NSTextColumn*>(Item(i)->GetColumn())->GetText().GetParagraphCount(), 1) << i;
    auto* column = static_cast<NSTextColumn*>(Item(0)->GetColumn());
    const u32 layouts = column->GetLayoutCount();
    Item(0)->Restyle();
    EXPECT_EQ(column->GetLayoutCount(), layouts + 1);
    EXPECT_EQ(Style(0), "briefs");
}

TEST_F(NewsBriefsTest, ACollageWithoutANewsInBriefIsRefused) {
    NewsInBriefData data;
    QVCCollage collage;
    EXPECT_EQ(data.Attach(&collage), 0);
}

} // namespace
