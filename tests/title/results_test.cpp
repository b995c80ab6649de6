#include "component_writer.h"
#include "components/collage.h"
#include "components/component_names.h"
#include "engine_fixture.h"
#include "foundation/stream.h"
#include "engine/base_object.h"
#include "engine/change_page_action.h"
#include "foundation/settings.h"
#include "isolated_settings.h"
#include "platform/window/codes.h"
#include "platform/window/window_manager.h"
#include "title/link_action.h"
#include "title/results_control.h"
#include "title/results_list.h"
#include "title/search_settings.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace enginetest;

namespace {

// A results list whose rows have the heights given, and which notes the rows it draws.
class TestResults : public ResultsListDataManager {
public:
    TestResults() {
        SetItemHooks(
            [](const QVCItemRef& item, const QVCRect&, QVCSlate*, u16, u16) -> u16 {
                static_cast<TestResults*>(static_cast<QVCDataManager*>(item.m_DataManager))
                    ->m_Drawn.push_back(item.m_Index);
                return 1;
            },
            nullptr, nullptr, nullptr, nullptr);
    }
    i32 GetCount() override { return static_cast<i32>(s_Heights.size()); }
    i32 MeasureRow(i32 index) override { return s_Heights[static_cast<size_t>(index)]; }

    static std::vector<i32> s_Heights;
    std::vector<i32> m_Drawn;
};
std::vector<i32> TestResults::s_Heights;

QVCDataManager* CreateTestResults() { return new TestResults; }
const QVCDataManagerRegistration g_TestResults("TestResults", ToAnyFunction(&CreateTestResults));

class ResultsListTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterComponentNames();
        RegisterResultsList();
        SetSearchContext(&m_Settings, nullptr);
    }
    void TearDown() override { SetSearchContext(nullptr, nullptr); }

    // A collage 100 x 50 (or of the rectangle and arrangement given) over rows of the heights, prepared.
    QVCCollage* Make(const std::vector<i32>& heights, const QVCRect& rect = QVCRect(0, 0, 100, 50),
                     const char* arrangement = "ResultsArrangement") {
        TestResults::s_Heights = heights;
        testsupport::CollageRecord record;
        record.dataManager = "TestResults";
        record.arrangement = arrangement;
        testsupport::RecordWriter dm;
        dm.String("heads").U32(9);
        record.dataManagerPart = dm.Data();
        ObjectSpec spec;
        spec.rect = rect;
        spec.tail = testsupport::CollageTail(record);
        testsupport::RecordWriter w;
        WriteObject(w, spec);
        m_Bytes = w.Data();
        QVCStream s(m_Bytes.data(), static_cast<u32>(m_Bytes.size()));
        auto* collage = new QVCCollage;
        EXPECT_EQ(collage->Load(&s, &m_Panel, QVCClassName()), 1);
        m_Panel.GetObjects().Insert(collage);
        EXPECT_EQ(collage->Prepare(), 1);
        return collage;
    }
    static ResultsArrangement* Arrangement(QVCCollage* c) { return static_cast<ResultsArrangement*>(c->GetArrangement()); }
    static TestResults* Rows(QVCCollage* c) { return static_cast<TestResults*>(c->GetDataManager()); }
    static std::vector<i32> Drawn(QVCCollage* c) {
        Rows(c)->m_Drawn.clear();
        c->GetArrangement()->Draw(nullptr, nullptr, c);
        return Rows(c)->m_Drawn;
    }
    static QVCRect Rect(QVCCollage* c, i32 i) {
        QVCRect r;
        c->GetArrangement()->ItemRect(&r, c, i);
        return r;
    }

    EngineFixture m_World;
    SearchSettings m_Settings;
    std::vector<std::uint8_t> m_Bytes;
    QVCDisplayPanel m_Panel;
};

// Rows of different heights: the page is the whole rows that fit at the end; at the top the rows hang from
// the top, and a last page that is not full is anchored to the bottom with one more row above.
TEST_F(ResultsListTest, RowsOfDifferentHeightsFitAndHitTestFromTopAndBottom) {
    QVCCollage* list = Make({10, 20, 15, 30, 10, 5});
    ResultsArrangement* a = Arrangement(list);
    EXPECT_EQ(Rows(list)->m_PageId, 9u);
    EXPECT_EQ(a->GetExtent(), 6);
    EXPECT_EQ(a->m_UnitSize, 16); // 5 + 10 + 30 fit, 15 more is clipped: three rows
    EXPECT_EQ(list->GetPageSize(), 3);

    EXPECT_EQ(Drawn(list), (std::vector<i32>{0, 1, 2, 3}));
    EXPECT_EQ(a->m_BottomAnchored, 0);
    EXPECT_EQ(a->m_LastClipped, 1);
    EXPECT_EQ(list->GetPageSize(), 3);
    EXPECT_EQ(Rect(list, 1), QVCRect(0, 10, 100, 30));
    EXPECT_EQ(Rect(list, 3), QVCRect(0, 45, 100, 75));
    struct Hit {
        i32 y, item;
    };
    for (const Hit& h : {Hit{0, 0}, Hit{9, 0}, Hit{10, 1}, Hit{29, 1}, Hit{30, 2}, Hit{44, 2}, Hit{45, 3}, Hit{49, 3}})
        EXPECT_EQ(list->HitTest(QVCPoint(50, h.y)), h.item) << h.y;
    EXPECT_EQ(list->HitTest(QVCPoint(150, 5)), -1);

    list->ScrollTo(3, &QVCCollage::Nothing);
    ASSERT_EQ(list->GetScrollPosition(), 3);
    EXPECT_EQ(Drawn(list), (std::vector<i32>{2, 3, 4, 5}));
    EXPECT_EQ(a->m_BottomAnchored, 1);
    EXPECT_EQ(list->GetPageSize(), 3);
    EXPECT_EQ(Rect(list, 5), QVCRect(0, 45, 100, 50));
    EXPECT_EQ(Rect(list, 4), QVCRect(0, 35, 100, 45));
    EXPECT_EQ(Rect(list, 2), QVCRect(0, -10, 100, 5));
    for (const Hit& h : {Hit{49, 5}, Hit{45, 5}, Hit{44, 4}, Hit{35, 4}, Hit{34, 3}, Hit{5, 3}, Hit{4, 2}, Hit{0, 2}})
        EXPECT_EQ(list->HitTest(QVCPoint(50, h.y)), h.item) << h.y;
}

TEST_F(ResultsListTest, TallRowsAndNoRows) {
    QVCCollage* tall = Make({80, 90});
    EXPECT_EQ(Arrangement(tall)->m_UnitSize, 50);
    EXPECT_EQ(tall->GetPageSize(), 1);
    EXPECT_EQ(Drawn(tall), (std::vector<i32>{0}));
    EXPECT_EQ(tall->HitTest(QVCPoint(5, 49)), 0);

    QVCCollage* empty = Make({});
    EXPECT_EQ(Drawn(empty), (std::vector<i32>{}));
    EXPECT_EQ(empty->HitTest(QVCPoint(5, 5)), -1);
    EXPECT_EQ(Arrangement(empty)->GetExtent(), 0);
}

// 20,000 rows: only the rows about the page shown are measured, once until the count is given again.
TEST_F(ResultsListTest, LongListsMeasureOnlyTheRowsTheyShow) {
    std::vector<i32> heights(20000);
    for (size_t i = 0; i < heights.size(); ++i) heights[i] = 8 + static_cast<i32>(i % 5) * 3;
    QVCCollage* list = Make(heights);
    ResultsArrangement* a = Arrangement(list);
    const i32 atAttach = a->m_Measured;
    EXPECT_LT(atAttach, 10);
    for (i32 position : {0, 9000, 9001, 19990}) {
        list->ScrollTo(position, &QVCCollage::Nothing);
        Drawn(list);
        list->HitTest(QVCPoint(5, 25));
    }
    const i32 shown = a->m_Measured;
    EXPECT_LT(shown, atAttach + 40);
    list->ScrollTo(9000, &QVCCollage::Nothing);
    Drawn(list);
    EXPECT_EQ(a->m_Measured, shown); // measured once
    a->SetItemCount(20000);
    EXPECT_EQ(a->m_Measured, 0);
}

// Builds empty rows and counts them.
class CountingRows : public ResultsRowSource {
public:
    u16 BuildRow(i32, QVCText&) override {
        ++m_Built;
        return 1;
    }
    i32 m_Built = 0;
};

// The paint cache holds one more row than the list can show at once: its page size, but no more than its
// rows nor than the screen's height at one pixel a row, however long the list's rectangle makes its page.
TEST_F(ResultsListTest, ThePaintCacheHoldsNoMoreRowsThanCanBeShown) {
    struct Case {
        const char* what;
        QVCRect rect;
        const char* arrangement;
        bool horizontal;
        size_t rows;
        i32 pageSize, slots;
    };
    const i32 screen = plat::GetSystemMetrics(plat::SM_CYSCREEN);
    const Case cases[] = {
        {"a page of fifty", QVCRect(0, 0, 100, 50), "standard", false, 100, 50, 51},
        {"a page of fifty over six rows", QVCRect(0, 0, 100, 50), "standard", false, 6, 50, 7},
        {"no height", QVCRect(0, 0, 100, 0), "standard", false, 6, 0, 1},
        {"a page of millions over six rows", QVCRect(0, 0, 100, 4000000), "standard", false, 6, 4000000, 7},
        {"a page of millions over many rows", QVCRect(0, 0, 100, 4000000), "standard", false, 5000, 4000000,
         screen + 1},
        {"a wide page across", QVCRect(0, 0, 4000000, 20), "standard", true, 5000, 4000000,
         plat::GetSystemMetrics(plat::SM_CXSCREEN) + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVCCollage* list = Make(std::vector<i32>(c.rows, 10), c.rect, c.arrangement);
        if (c.horizontal) list->GetArrangement()->SetHorizontal(1);
        list->UpdatePageSize();
        ASSERT_EQ(list->GetPageSize(), c.pageSize);
        ResultsPaintCache cache(list);
        EXPECT_EQ(cache.GetSlotCount(), c.slots);

        // The rows shown are built once and then found.
        CountingRows rows;
        const i32 shown = std::min<i32>(static_cast<i32>(c.rows), c.slots - 1);
        for (int pass = 0; pass < 2; ++pass)
            for (i32 i = 0; i < shown; ++i) EXPECT_NE(cache.Get(i, rows), nullptr);
        EXPECT_EQ(rows.m_Built, shown);
    }
}

// While open, the results panel hears every finished link: with "Keep Searches Open" off it closes its
// page, otherwise it stays.
TEST(ResultsPanelTest, AFollowedLinkClosesThePageUnlessSearchesAreKeptOpen) {
    testsupport::IsolatedSettings isolated("results");
    EngineFixture world;
    RegisterResultsControl();
    TestPage* page = world.OpenPage(QVCRect(0, 0, 320, 420));
    std::vector<u32> closed;
    SetResultStarter([&](QVCAction& action) -> i16 {
        if (auto* close = dynamic_cast<QVCClosePageAction*>(&action)) closed.push_back(close->GetPageId());
        return 1;
    });
    QVCString section;
    section.LoadString(704);
    LinkAction link(ActionNamed("link"));
    auto* panel = static_cast<ResultsPanel*>(ResultsPanel::Create());
    panel->SetPage(page);
    BroadcastActionFinish(ActionNamed("link"), 0, &link);
    EXPECT_TRUE(closed.empty());
    panel->Open();
    BroadcastActionFinish(ActionNamed("link"), 0, &link); // kept open by default
    EXPECT_TRUE(closed.empty());
    ASSERT_TRUE(GetProgramSettings().WriteIntById(705, 0, section, 1));
    BroadcastActionFinish(ActionNamed("link"), 0, &link);
    BroadcastActionFinish(ActionNamed("back"), 0, &link); // only links count
    EXPECT_EQ(closed, (std::vector<u32>{static_cast<u32>(page->GetId())}));
    panel->Close();
    BroadcastActionFinish(ActionNamed("link"), 0, &link);
    EXPECT_EQ(closed.size(), 1u);
    delete panel;
    SetResultStarter({});
}

} // namespace

// A selection at the ends of the range, past every row, finds its row's start, end and place without
// overflowing, and keeps the list scrolled within its rows.
TEST_F(ResultsListTest, ASelectionPastTheRowsScrollsWithinTheList) {
    QVCCollage* list = Make({10, 20, 15, 30, 10, 5});
    for (i32 index : {INT32_MAX, INT32_MIN, INT32_MIN + 1, 100}) {
        SCOPED_TRACE(index);
        list->Refresh(index);
        EXPECT_EQ(list->GetSelection(), index);
        EXPECT_GE(list->GetScrollPosition(), 0);
        EXPECT_LE(list->GetScrollPosition(), 5);
        list->SelectItemAtTop(index, kSelectByProgram);
        EXPECT_GE(list->GetScrollPosition(), 0);
        EXPECT_LE(list->GetScrollPosition(), 5);
        EXPECT_LE(Drawn(list).size(), 6u);
        Rect(list, index);
    }
}
