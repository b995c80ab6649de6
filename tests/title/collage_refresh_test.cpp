/*
 * Tests the CollageRefresh action against a real list on a page. The fixture builds a one-panel
 * title in memory, opens a page on it and keeps the list it finds there. Each test loads an action
 * from a hand-written record, runs it, then reads the result, the list's selection and the
 * product's busy count. The list is reached either through the record's two ids or through a
 * target set directly.
 */
#include "component_writer.h"
#include "components/collage.h"
#include "engine_fixture.h"
#include "foundation/stream.h"
#include "title/link_action.h"
#include "components/component_names.h"
#include "title/small_actions.h"

#include <gtest/gtest.h>
#include <memory>

using namespace enginetest;

namespace {

constexpr std::uint16_t kCollageClass = 20;
constexpr std::int16_t kListPanel = 3;

// A page with a panel (id 3) holding a list of 30 pictures of 10 pixels (window 1) and a box (window 2).
class CollageRefreshTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterComponentNames();
        // The list record below carries this same number as its class id, so the table is filled
        // before the title loads.
        ExtraClassNames() = {{"collage", kCollageClass}};
        std::vector<std::string> names;
        for (int i = 0; i < 30; ++i) names.push_back("P" + std::to_string(i));
        const testsupport::CollageRecord collage = testsupport::PictureListCollage(10, names);
        ObjectSpec list;
        list.classId = kCollageClass;
        list.window = 1;
        list.rect = QVCRect(0, 0, 100, 100);
        list.tail = testsupport::CollageTail(collage);
        ObjectSpec box;
        box.window = 2;
        box.rect = QVCRect(110, 0, 130, 20);
        ASSERT_TRUE(m_World.LoadTitle({PanelRecord(0, kListPanel, {list, box})}));
        m_Page = m_World.OpenPage(QVCRect(0, 0, 200, 150));
        QVCPanelObject* panel = m_World.AddPanel(m_Page, 0);
        ASSERT_NE(panel, nullptr);
        const u32 window = 1;
        m_List = dynamic_cast<QVCCollage*>(panel->FindObjectByWindow(&window));
        ASSERT_NE(m_List, nullptr);
    }
    // The name table outlives the fixture, so it is emptied to keep the entry from later tests.
    void TearDown() override { ExtraClassNames().clear(); }

    // Writes the fields in the order Load reads them: object id, panel id, value. The check is an
    // EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<CollageRefresh> Make(std::int16_t objectId, std::int16_t panelId, std::uint32_t value) {
        testsupport::RecordWriter w;
        w.I16(objectId).I16(panelId).U32(value);
        QVCStream s(w.Data().data(), static_cast<u32>(w.Data().size()));
        auto action = std::make_unique<CollageRefresh>(ActionNamed("CollageRefresh"));
        EXPECT_EQ(action->Load(&s, nullptr), 1);
        return action;
    }

    EngineFixture m_World;
    TestPage* m_Page = nullptr;
    QVCCollage* m_List = nullptr;
};

TEST_F(CollageRefreshTest, TheListFoundByItsIdsIsRefreshedToTheValue) {
    struct Case {
        std::int16_t objectId, panelId;
        std::uint32_t value;
        i16 result;
        i32 selection;
    };
    // Ids that match nothing, or an object that is no list, change nothing.
    const Case cases[] = {{1, kListPanel, 25, 1, 25}, {1, kListPanel, 0xFFFFFFFF, 1, -1}, {1, 4, 7, 0, -1},
                          {9, kListPanel, 7, 0, -1},  {2, kListPanel, 7, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.objectId) + " " + std::to_string(c.panelId) + " " + std::to_string(c.value));
        // Clears what the previous case left. The second case expects this same -1, so only its
        // result of 1 tells it from the cases that fail.
        m_List->SelectItem(-1, &QVCCollage::NoScroll);
        std::unique_ptr<CollageRefresh> action = Make(c.objectId, c.panelId, c.value);
        EXPECT_EQ(action->Execute(), c.result);
        EXPECT_EQ(m_List->GetSelection(), c.selection);
        EXPECT_EQ(m_World.m_Product.m_Busy, 0); // the wait cursor always ends
    }
    // The later cases clear the selection without scrolling, so the position from the first case
    // remains. Ten rows of 10 pixels fit in the 100-pixel list, which puts item 25 below the first
    // view.
    EXPECT_GT(m_List->GetScrollPosition(), 0); // item 25 was scrolled into view
}

TEST_F(CollageRefreshTest, ASetListWinsAndCopiesKeepAllFourFields) {
    std::unique_ptr<CollageRefresh> action = Make(9, 9, 3);
    // Ids 9 and 9 match nothing, so success must come from the target; its 12 also replaces the
    // record's 3.
    action->SetTarget(m_List, 12);
    EXPECT_EQ(action->Execute(), 1);
    EXPECT_EQ(m_List->GetSelection(), 12);

    std::unique_ptr<QVCAction> copy(CopyAction(action.get()));
    auto* refresh = dynamic_cast<CollageRefresh*>(copy.get());
    ASSERT_NE(refresh, nullptr);
    EXPECT_TRUE(refresh->SameAs(*action));
    EXPECT_EQ(refresh->GetValue(), 12u);
    // Only the second id changes, which is enough to make the two unequal.
    refresh->SetIds(9, 8);
    EXPECT_FALSE(refresh->SameAs(*action));

    testsupport::RecordWriter w;
    w.I16(1).I16(2); // the value is missing
    QVCStream s(w.Data().data(), static_cast<u32>(w.Data().size()));
    CollageRefresh shortRecord(ActionNamed("CollageRefresh"));
    EXPECT_EQ(shortRecord.Load(&s, nullptr), 0);
}

// A queued copy whose set list goes before it runs finds nothing to refresh (its ids name no list).
TEST_F(CollageRefreshTest, ACopyWhoseListWentFindsNothing) {
    std::unique_ptr<CollageRefresh> action = Make(9, 9, 3);
    action->SetTarget(m_List, 12);
    std::unique_ptr<QVCAction> copy(CopyAction(action.get()));
    // Both actions still have the list as their target here. The fixture's own pointer is cleared
    // so nothing uses it after the removal.
    m_List->GetPanel()->GetObjects().Remove(m_List);
    m_List = nullptr;
    EXPECT_EQ(copy->Execute(), 0);
    EXPECT_EQ(action->Execute(), 0);
    EXPECT_EQ(m_World.m_Product.m_Busy, 0);
}

} // namespace
