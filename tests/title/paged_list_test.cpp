#include "engine/panel_object.h"
#include "title/paged_list.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Items of the panel, one per index; none for the indexes it is told to refuse.
class TestList : public QVCPagedListDataManager {
public:
    explicit TestList(QVCPanelObject* panel, i32 window) : m_Panel(panel) {
        SetWindowSize(window);
        Attach(nullptr);
        SetGeometry(nullptr);
    }
    QVCDisplayObject* CreateItem(i32 index) override {
        if (m_Refused.count(index)) return nullptr;
        auto* item = new QVCDisplayObject;
        if (m_Panel) item->InitObject(m_Panel, QVCClassName());
        item->SetRect(QVCRect(0, 0, 30, 10));
        return item;
    }
    std::set<i32> Loaded() {
        std::set<i32> loaded;
        for (i32 i = -1; i < 20; ++i)
            if (FindEntry(i)) loaded.insert(i);
        return loaded;
    }
    u16 Draw(i32 index) {
        QVCItemRef ref(this, index, nullptr);
        return m_DrawItem(ref, QVCRect(5, 12 * index, 100, 12 * index + 12), nullptr, 0, 0);
    }

    QVCPanelObject* m_Panel;
    std::set<i32> m_Refused;
};

// The window slides with the drawing: down loads at the end and drops the first, up loads at the start
// and drops the last; an item that cannot be made changes nothing, and a gap inside the window stays.
TEST(PagedListTest, TheLoadedWindowSlidesWithTheDrawing) {
    TestList list(nullptr, 3);
    for (i32 i = 0; i < 6; ++i) EXPECT_EQ(list.Draw(i), 1) << i;
    EXPECT_EQ(list.Loaded(), (std::set<i32>{3, 4, 5}));
    EXPECT_EQ(list.Draw(4), 0); // loaded already
    EXPECT_EQ(list.Draw(2), 1);
    EXPECT_EQ(list.Loaded(), (std::set<i32>{2, 3, 4}));
    EXPECT_EQ(list.GetFirstLoaded(), 2);
    EXPECT_EQ(list.GetLastLoaded(), 4);

    TestList refusing(nullptr, 3);
    refusing.m_Refused = {1};
    EXPECT_EQ(refusing.Draw(0), 1);
    EXPECT_EQ(refusing.Draw(1), 0);
    EXPECT_EQ(refusing.Loaded(), (std::set<i32>{0}));
    EXPECT_EQ(refusing.GetFirstLoaded(), 0);
    EXPECT_EQ(refusing.GetLastLoaded(), 0);
    // Nor on the way up.
    TestList up(nullptr, 3);
    up.m_Refused = {2};
    for (i32 i = 3; i < 6; ++i) up.Draw(i);
    EXPECT_EQ(up.Draw(2), 0);
    EXPECT_EQ(up.GetFirstLoaded(), 3);
    EXPECT_EQ(up.GetLastLoaded(), 5);
    EXPECT_EQ(up.Loaded(), (std::set<i32>{3, 4, 5}));

    TestList gap(nullptr, 5);
    gap.Draw(0);
    gap.Draw(2);
    EXPECT_EQ(gap.Draw(1), 0);
    EXPECT_EQ(gap.Loaded(), (std::set<i32>{0, 2}));
}

// Loaded items are objects of their panel, moved to their rows; unloaded ones leave it.
TEST(PagedListTest, LoadedItemsJoinTheirPanelAtTheirRows) {
    QVCDisplayPanel panel;
    {
        TestList list(&panel, 2);
        list.Draw(0);
        list.Draw(1);
        ASSERT_EQ(panel.GetObjects().GetCount(), 2);
        QVCPagedEntry* second = list.FindEntry(1);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->m_Item->GetRect(), QVCRect(5, 12, 35, 22)); // its size, at the row's corner
        list.Draw(2);
        EXPECT_EQ(panel.GetObjects().GetCount(), 2);
        EXPECT_EQ(list.FindEntry(0), nullptr);
    }
    EXPECT_EQ(panel.GetObjects().GetCount(), 0);
}

} // namespace
