#include "engine/panel_object.h"
#include "title/paged_list.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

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

// The window after a run of draws: what is loaded, its first and last index, and what each draw loaded.
TEST(PagedListTest, WindowTables) {
    struct Case {
        i32 window;
        std::vector<i32> draws;
        std::set<i32> loaded;
        i32 first, last;
        std::vector<u16> results;
    };
    const Case cases[] = {
        {1, {0, 1, 2}, {2}, 2, 2, {1, 1, 1}},
        {2, {0, 1, 2, 1, 0}, {0, 1}, 0, 1, {1, 1, 1, 0, 1}},
        {3, {0, 1, 2, 3, 4, 5}, {3, 4, 5}, 3, 5, {1, 1, 1, 1, 1, 1}},
        {3, {5, 4, 3, 2}, {2, 3, 4}, 2, 4, {1, 1, 1, 1}},
        {3, {0, 1, 2, 1, 0, 2}, {0, 1, 2}, 0, 2, {1, 1, 1, 0, 0, 0}},
        {4, {0, 10}, {10}, 10, 10, {1, 1}}, // a jump past the window's room drops its first entry
        {2, {0, 10, 11}, {10, 11}, 10, 11, {1, 1, 1}},
        {3, {6, 0}, {0}, 0, 0, {1, 1}}, // and one back before it its last
        {0, {0, 1}, {1}, 1, 1, {1, 1}},  // a window of no entries drops the first it loads, then nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "window " << c.window << ", " << c.draws.size() << " draws");
        TestList list(nullptr, c.window);
        std::vector<u16> results;
        for (i32 d : c.draws) results.push_back(list.Draw(d));
        EXPECT_EQ(results, c.results);
        EXPECT_EQ(list.Loaded(), c.loaded);
        EXPECT_EQ(list.GetFirstLoaded(), c.first);
        EXPECT_EQ(list.GetLastLoaded(), c.last);
        EXPECT_EQ(list.MinLoadedIndex(), c.loaded.empty() ? -1 : *c.loaded.begin());
        EXPECT_EQ(list.MaxLoadedIndex(), c.loaded.empty() ? -1 : *c.loaded.rbegin());
    }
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
