#include "component_writer.h"
#include "components/collage.h"
#include "components/component_names.h"
#include "engine_fixture.h"
#include "engine/panel_object.h"
#include "title/link_action.h"
#include "title/news_briefs.h"
#include "title/story_column.h"
#include "title/title_buttons.h"
#include "title_part_writer.h"

#include <gtest/gtest.h>

#include <string>

using namespace enginetest;
using namespace testsupport;

namespace {

enum : std::uint16_t { kCollageClass = 20, kBriefClass = 21, kGroupClass = 22, kColumnClass = 23 };
constexpr std::int16_t kStyleIndex = 4; // "briefs" in the fixture's string table
const QVCRect kBriefRect(10, 10, 110, 140);

// A text column that lays its text out as its record says: the text's height, then the ascent and the
// natural width of its last line.
class FakeColumn : public QVCDisplayObject, public StoryColumn {
public:
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override {
        if (!QVCDisplayObject::Load(stream, owner, className)) return 0;
        ReadI16(*stream, m_Height);
        ReadI16(*stream, m_Ascent);
        ReadI16(*stream, m_Width);
        return stream->HadShortRead() ? 0 : 1;
    }
    i16 Prepare() override {
        m_Rect.bottom = m_Rect.top + m_Height;
        return 1;
    }
    i16 SetStringProperty(u32 id, const QVCString* value) override {
        if (id != kPropStyleSheet) return QVCDisplayObject::SetStringProperty(id, value);
        m_Style = value->GetBuffer();
        return kPropertyDone;
    }
    void SetInlineText(const QVCString&) override {}
    u16 Layout() override {
        ++m_Layouts;
        return 1;
    }
    void GetLastLine(i32* ascent, i32* width) override {
        *ascent = m_Ascent;
        *width = m_Width;
    }
    static QVCDisplayObject* Create() { return new FakeColumn; }

    i32 m_Height = 0, m_Ascent = 0, m_Width = 0;
    std::string m_Style;
    int m_Layouts = 0;
};
const QVCDisplayClassRegistration g_Column("NSTextColumn", ToAnyFunction(&FakeColumn::Create), nullptr);

std::vector<std::uint8_t> ColumnRecord(std::int16_t height, std::int16_t ascent, std::int16_t width) {
    RecordWriter w;
    DisplayObjectRecord object;
    object.m_Right = 50;
    object.m_Bottom = 20;
    WriteDisplayObject(w, object);
    w.I16(height).I16(ascent).I16(width);
    return w.Data();
}

LinkTargetRecord LinkTo(std::uint32_t page) {
    LinkTargetRecord link;
    link.m_Address.m_Levels = {{page, "None"}};
    return link;
}

struct Brief {
    std::int16_t id;
    bool left, right;
    std::int16_t height = 30, ascent = 10, width = 30;
};

// A panel holding a NewsInBrief (window 1) with the briefs, its collage (window 2) and the group collage
// (window 3).
class NewsBriefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterComponentNames();
        ExtraClassNames() = {{"collage", kCollageClass},
                             {"newsinbrief", kBriefClass},
                             {"nsbriefsgroupcollage", kGroupClass},
                             {"nstextcolumn", kColumnClass}};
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
    QVCPanelObject* Open(const std::vector<Brief>& briefs) {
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
            item.m_Column = ColumnRecord(b.height, b.ascent, b.width);
            items.push_back(item);
        }
        ObjectSpec brief;
        brief.classId = kBriefClass;
        brief.window = 1;
        brief.rect = kBriefRect;
        RecordWriter tail;
        WriteNewsInBrief(tail, kStyleIndex, items);
        brief.tail = tail.Data();

        CollageRecord record;
        record.dataManager = "newsinbriefdata";
        ObjectSpec collage;
        collage.classId = kCollageClass;
        collage.window = 2;
        collage.rect = QVCRect(10, 10, 110, 42); // two units of 16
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
        return panel;
    }
    NewsBriefItem* Item(int i) { return m_Brief->GetItems().GetAt(i); }
    std::string Style(int i) { return static_cast<FakeColumn*>(Item(i)->GetColumn())->m_Style; }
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
    struct Case {
        const char* what;
        Brief brief;
        QVCRect right, item;
    };
    // Column (10,10)-(110,40); right button left 110-21, top 40+A-7; left button 21 further left (68).
    const Case cases[] = {
        {"short line", {1, true, true, 30, 10, 30}, {89, 30, 110, 37}, {10, 10, 110, 40}},
        {"line just short of the left button", {1, true, true, 30, 10, 57}, {89, 30, 110, 37}, {10, 10, 110, 40}},
        {"line reaching the left button", {1, true, true, 30, 10, 58}, {89, 43, 110, 50}, {10, 10, 110, 50}},
        {"long line", {1, false, true, 30, 12, 100}, {89, 45, 110, 52}, {10, 10, 110, 52}},
        {"tall short line", {1, true, false, 40, 16, 10}, {89, 34, 110, 41}, {10, 10, 110, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVCPanelObject* opened = Open({c.brief});
        ASSERT_NE(opened, nullptr);
        ASSERT_EQ(m_Brief->GetItems().GetCount(), 1);
        NewsBriefItem* item = Item(0);
        ASSERT_NE(item->GetRightButton(), nullptr);
        ASSERT_NE(item->GetLeftButton(), nullptr);
        EXPECT_EQ(item->GetColumn()->GetRect(), QVCRect(10, 10, 110, 10 + c.brief.height));
        EXPECT_EQ(item->GetRightButton()->GetRect(), c.right);
        QVCRect left = c.right;
        left.Offset(-21, 0);
        EXPECT_EQ(item->GetLeftButton()->GetRect(), left);
        EXPECT_EQ(item->GetRect(), c.item);
        // The side without a link shows its button disabled.
        EXPECT_EQ(item->GetLeftButton()->TestState(kStateDisabled), c.brief.left ? 0 : 1);
        EXPECT_EQ(item->GetRightButton()->TestState(kStateDisabled), c.brief.right ? 0 : 1);
    }
}

TEST_F(NewsBriefsTest, AnItemWithoutLinksHasNoButtonsAndTheRectangleOfItsText) {
    ASSERT_NE(Open({{1, false, false, 25, 10, 30}}), nullptr);
    EXPECT_EQ(Item(0)->GetLeftButton(), nullptr);
    EXPECT_EQ(Item(0)->GetRightButton(), nullptr);
    EXPECT_EQ(Item(0)->GetRect(), QVCRect(10, 10, 110, 35));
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

TEST_F(NewsBriefsTest, ACollageWithoutANewsInBriefIsRefused) {
    NewsInBriefData data;
    QVCCollage collage;
    EXPECT_EQ(data.Attach(&collage), 0);
}

} // namespace
