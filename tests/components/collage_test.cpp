#include "component_fixture.h"
#include "component_writer.h"
#include "components/collage.h"
#include "components/component_names.h"
#include "foundation/error_report.h"
#include "engine_fixture.h"

#include <gtest/gtest.h>

using namespace enginetest;
using namespace componenttest;

namespace {

// The list of the tests: count items of one unit each (or of the lengths in s_Ends), each unit 10 pixels.
struct TestList : QVCDataManager {
    static inline i32 s_Count = 100;
    static inline i32 s_Unit = 10;
    static inline std::vector<i32> s_Ends;
    static inline int s_Draws = 0;
    static inline int s_Released = 0;
    std::vector<i32> m_Ends;

    TestList() {
        m_Ends = s_Ends;
        SetCount(m_Ends.empty() ? s_Count : static_cast<i32>(m_Ends.size()));
        m_Hover = 1;
        m_DrawItem = [](const QVCItemRef&, const QVCRect&, QVCSlate*, u16, u16) -> u16 {
            ++s_Draws;
            return 1;
        };
        if (!m_Ends.empty())
            SetPositionHooks([](QVCDataManager* m, i32 i) -> i32 {
                auto* self = static_cast<TestList*>(m);
                return i >= 0 && i < static_cast<i32>(self->m_Ends.size()) ? self->m_Ends[i] : 0;
            }, IndexAtPositionBySearch);
        m_GetKey = [](QVCString* out, const QVCItemRef& item) {
            *out = QVCString(("k" + std::to_string(1000 + item.m_Index)).c_str());
        };
        m_Use.m_LastRelease = [](QVCUseBlock*) { ++s_Released; };
    }
    u16 Attach(QVCCollage* collage) override {
        collage->GetArrangement()->SetUnitSize(s_Unit);
        return 1;
    }
    void Refresh() override { SetCount(s_Count); }
};

QVCDataManager* CreateTestList() { return new TestList; }
const QVCDataManagerRegistration g_TestList("TestList", ToAnyFunction(&CreateTestList));

class CollageTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterComponentNames();
        TestList::s_Count = 100;
        TestList::s_Unit = 10;
        TestList::s_Ends.clear();
        TestList::s_Draws = 0;
    }
    void TearDown() override { TestList::s_Ends.clear(); }

    // Collages at the given rectangles on a 200x150 panel; the panel owns them.
    QVCCollage* Make(QVCRect rect, testsupport::CollageRecord record = {}) {
        ObjectSpec spec;
        spec.rect = rect;
        if (record.dataManager == "standard") record.dataManager = "TestList";
        spec.tail = testsupport::CollageTail(record);
        testsupport::RecordWriter w;
        WriteObject(w, spec);
        if (!m_Objects.Open({w.Data()})) return nullptr;
        auto* collage = m_Objects.Load<QVCCollage>(0);
        if (collage == nullptr) return nullptr;
        EXPECT_EQ(collage->Prepare(), 1);
        collage->SetPartner(&m_Partner);
        return collage;
    }
    void MoveMouse(i32 x, i32 y) {
        m_Objects.m_World.Input("0 move " + std::to_string(x) + " " + std::to_string(y) + "\n");
    }

    FakeHost m_Host;
    RecordingPartner m_Partner;
    RecordPanel m_Objects;
};

// The two messages of the collage as the program's string table has them.
bool CollageTexts(u32 id, QVCString& out) {
    if (id == 2800) out = "There is no registered Arrangement Manager called '%s'";
    else if (id == 2801) out = "There is no registered Data Manager called '%s'";
    else return false;
    return true;
}

TEST_F(CollageTest, UnknownNamesAreReportedAndFailTheLoad) {
    SetMessageTextSource(CollageTexts);
    for (auto [dm, arrangement, fragment] :
         {std::tuple{"NoSuchList", "standard", "no registered Data Manager called 'nosuchlist'"},
          std::tuple{"TestList", "Wobbly", "no registered Arrangement Manager called 'wobbly'"}}) {
        testsupport::CollageRecord r;
        r.dataManager = dm;
        r.arrangement = arrangement;
        EXPECT_EQ(Make(QVCRect(0, 0, 100, 100), r), nullptr) << fragment;
        EXPECT_EQ(m_Objects.m_World.Shown(fragment), 1) << fragment;
    }
    SetMessageTextSource(nullptr);
}

TEST_F(CollageTest, ATruncatedRecordFailsTheLoad) {
    ObjectSpec spec;
    spec.rect = QVCRect(0, 0, 100, 100);
    testsupport::CollageRecord r;
    r.dataManager = "TestList";
    spec.tail = testsupport::CollageTail(r);
    spec.tail.resize(spec.tail.size() - 3);
    testsupport::RecordWriter w;
    WriteObject(w, spec);
    ASSERT_TRUE(m_Objects.Open({w.Data()}));
    EXPECT_EQ(m_Objects.Load<QVCCollage>(0), nullptr);
}

TEST_F(CollageTest, PageSizeFollowsTheAxisAndTheUnit) {
    struct Case {
        QVCRect rect;
        u16 horizontal;
        i32 unit;
        i32 page;
    } cases[] = {
        {QVCRect(0, 0, 50, 100), 0, 10, 10}, {QVCRect(0, 0, 50, 100), 1, 10, 5},
        {QVCRect(0, 0, 50, 5), 0, 10, 0},    {QVCRect(0, 0, 50, 100), 0, 0, 100},
        {QVCRect(0, 0, 50, 100), 0, -4, 100},
    };
    for (const Case& c : cases) {
        TestList::s_Unit = c.unit;
        testsupport::CollageRecord r;
        r.horizontal = c.horizontal;
        QVCCollage* collage = Make(c.rect, r);
        ASSERT_NE(collage, nullptr);
        EXPECT_EQ(collage->GetPageSize(), c.page);
        EXPECT_EQ(collage->GetArrangement()->IsVertical(), c.horizontal ? 0 : 1);
        // A hit test never fails, whatever the unit.
        EXPECT_NE(collage->HitTest(QVCPoint(2, 2)), -2);
    }
}

TEST_F(CollageTest, HorizontalCollagesHitTestByX) {
    testsupport::CollageRecord r;
    r.horizontal = 1;
    QVCCollage* collage = Make(QVCRect(0, 0, 100, 20), r);
    ASSERT_NE(collage, nullptr);
    EXPECT_EQ(collage->HitTest(QVCPoint(35, 5)), 3);
    collage->ScrollTo(4, &QVCCollage::Nothing);
    EXPECT_EQ(collage->HitTest(QVCPoint(35, 5)), 7);
}

TEST_F(CollageTest, SelectionRedrawsOnlyWhenSomethingChangedAndAlwaysTellsThePartner) {
    QVCCollage* collage = Make(QVCRect(0, 0, 100, 100));
    ASSERT_NE(collage, nullptr);
    collage->SelectItem(4, &QVCCollage::ScrollSelectionIntoView);
    EXPECT_EQ(collage->GetSelection(), 4);
    const int drawsAfterFirst = TestList::s_Draws;
    EXPECT_GT(drawsAfterFirst, 0);
    collage->SelectItem(4, &QVCCollage::ScrollSelectionIntoView); // already selected and visible
    EXPECT_EQ(TestList::s_Draws, drawsAfterFirst);
    EXPECT_EQ(m_Partner.m_Codes, (std::vector<std::string>{"3 0", "3 0"}));

    // A selection below the page scrolls it into view: its end at the page's end.
    m_Partner.m_Codes.clear();
    collage->SelectWithReason(25, kSelectByPress, &QVCCollage::ScrollSelectionIntoView);
    EXPECT_EQ(collage->GetScrollPosition(), 16);
    EXPECT_EQ(m_Partner.m_Codes, (std::vector<std::string>{"4 0", "3 3"}));
    collage->SelectItemAtTop(40, 0);
    EXPECT_EQ(collage->GetScrollPosition(), 40);
    // Scrolling to the same place, or past the end, stops at the last page.
    collage->ScrollTo(1000, &QVCCollage::Nothing);
    EXPECT_EQ(collage->GetScrollPosition(), 90);
    collage->ScrollTo(-5, &QVCCollage::Nothing);
    EXPECT_EQ(collage->GetScrollPosition(), 0);
}

TEST_F(CollageTest, ListsThatFitNeverScroll) {
    TestList::s_Count = 5;
    QVCCollage* collage = Make(QVCRect(0, 0, 100, 100));
    ASSERT_NE(collage, nullptr);
    collage->ScrollTo(3, &QVCCollage::Nothing);
    EXPECT_EQ(collage->GetScrollPosition(), 0);
    EXPECT_TRUE(m_Partner.m_Codes.empty());
}

TEST_F(CollageTest, AnEmptyListHitsNothingAndAPressStartsNoTimer) {
    TestList::s_Count = 0;
    QVCCollage* collage = Make(QVCRect(0, 0, 100, 100));
    ASSERT_NE(collage, nullptr);
    EXPECT_EQ(collage->GetArrangement()->GetExtent(), 0);
    EXPECT_EQ(collage->HitTest(QVCPoint(5, 5)), -1);
    const QVCPoint p(5, 5);
    EXPECT_EQ(collage->OnMouseDown(&p), 0);
    EXPECT_TRUE(m_Host.m_Calls.empty());
    EXPECT_EQ(collage->Draw(nullptr, nullptr), 1);
}

TEST_F(CollageTest, PressReleaseAndDisabledMouse) {
    QVCCollage* collage = Make(QVCRect(0, 0, 100, 100));
    ASSERT_NE(collage, nullptr);
    const QVCPoint outside(150, 50), item3(20, 35), item7(20, 75);
    EXPECT_EQ(collage->OnMouseDown(&outside), 0);
    EXPECT_EQ(collage->OnMouseDown(&item3), 1);
    EXPECT_EQ(collage->GetSelection(), 3);
    EXPECT_EQ(m_Objects.m_Panel.GetCaptureObject(), collage);
    EXPECT_EQ(m_Host.m_Calls, (std::vector<std::string>{"start 100"}));
    EXPECT_EQ(collage->OnClick(&item7, 0), 1);
    EXPECT_EQ(collage->GetSelection(), 7);
    EXPECT_EQ(m_Host.m_Calls, (std::vector<std::string>{"start 100", "stop"}));
    EXPECT_EQ(m_Partner.m_Codes, (std::vector<std::string>{"3 3", "3 4"}));

    collage->Disable(0);
    EXPECT_EQ(collage->OnMouseDown(&item3), 1);
    EXPECT_EQ(collage->OnMouseMove(&item3), 1);
    EXPECT_EQ(collage->OnDoubleClick(&item3), 1);
    EXPECT_EQ(collage->GetSelection(), 7);
    collage->Enable(0);
    EXPECT_EQ(collage->OnDoubleClick(&outside), 0);
}

TEST_F(CollageTest, HoverFollowsTheMouseAndLeavesWithIt) {
    QVCCollage* collage = Make(QVCRect(0, 0, 100, 100));
    ASSERT_NE(collage, nullptr);
    const QVCPoint item2(10, 25), item5(10, 55), below(10, 130);
    collage->OnMouseMove(&item2);
    EXPECT_EQ(collage->GetHover(), 2);
    collage->OnMouseMove(&item5);
    EXPECT_EQ(collage->GetHover(), 5);
    collage->OnMouseMove(&below); // clamped to the last row, but outside: the hover goes
    EXPECT_EQ(collage->GetHover(), -1);
    collage->OnMouseMove(&item2);
    collage->OnMouseLeave();
    EXPECT_EQ(collage->GetHover(), -1);
}

TEST_F(CollageTest, AutoScrollGrowsItsStepEveryTenTicksAndRestartsOnATurn) {
    TestList::s_Count = 100000;
    QVCCollage* collage = Make(QVCRect(0, 0, 100, 100));
    ASSERT_NE(collage, nullptr);
    const QVCPoint top(20, 5);
    ASSERT_EQ(collage->OnMouseDown(&top), 1);
    MoveMouse(20, 140); // below the collage
    const QVCTimerMessage tick;
    std::vector<i32> positions;
    for (int i = 0; i < 10; ++i) {
        collage->OnTimer(&tick);
        positions.push_back(collage->GetScrollPosition());
    }
    EXPECT_EQ(positions, (std::vector<i32>{1, 2, 3, 4, 5, 6, 7, 8, 9, 11}));
    // Each auto-scroll step selects the item under the clamped point, the last visible one.
    EXPECT_EQ(collage->GetSelection(), 11 + 9);
    std::vector<i32> steps;
    for (int i = 0; i < 80; ++i) {
        if (i % 10 == 0) steps.push_back(collage->GetAutoScrollStep());
        collage->OnTimer(&tick);
    }
    EXPECT_EQ(steps, (std::vector<i32>{2, 3, 5, 9, 16, 28, 49, 86}));
    for (int i = 0; i < 400; ++i) collage->OnTimer(&tick);
    EXPECT_EQ(collage->GetAutoScrollStep(), 4095);

    MoveMouse(20, 10); // inside: nothing moves
    const i32 held = collage->GetScrollPosition();
    collage->OnTimer(&tick);
    EXPECT_EQ(collage->GetScrollPosition(), held);
    MoveMouse(20, -1); // above the middle line: back to one unit
    collage->OnTimer(&tick);
    EXPECT_EQ(collage->GetAutoScrollStep(), 1);
    EXPECT_EQ(collage->GetScrollPosition(), held - 1);
}

TEST_F(CollageTest, RefreshReloadsTheExtentAndScrollsBackWhenTheListShrinks) {
    QVCCollage* collage = Make(QVCRect(0, 0, 100, 100));
    ASSERT_NE(collage, nullptr);
    collage->ScrollTo(50, &QVCCollage::Nothing);
    TestList::s_Count = 60; // still more than a page: the position stays
    collage->Refresh(-1);
    EXPECT_EQ(collage->GetArrangement()->GetExtent(), 60);
    EXPECT_EQ(collage->GetScrollPosition(), 50);
    TestList::s_Count = 4;
    m_Partner.m_Codes.clear();
    collage->Refresh(2);
    EXPECT_EQ(collage->GetArrangement()->GetExtent(), 4);
    EXPECT_EQ(collage->GetScrollPosition(), 0);
    EXPECT_EQ(collage->GetSelection(), 2);
    EXPECT_EQ(m_Partner.m_Codes, (std::vector<std::string>{"4 0", "5 0", "3 0"}));
    TestList::s_Count = 0;
    collage->Refresh(-1);
    EXPECT_EQ(collage->GetArrangement()->GetExtent(), 0);
}

TEST_F(CollageTest, DestroyingTellsThePartnerAndStopsTheTimer) {
    QVCCollage* collage = Make(QVCRect(0, 0, 100, 100));
    ASSERT_NE(collage, nullptr);
    const QVCPoint p(5, 5);
    collage->OnMouseDown(&p);
    m_Partner.m_Codes.clear();
    m_Objects.m_Panel.ClearCaptureObject();
    m_Objects.m_Panel.GetObjects().RemoveAll();
    EXPECT_EQ(m_Partner.m_Codes, (std::vector<std::string>{"6 0"}));
    EXPECT_TRUE(m_Host.m_Running.empty());
}

} // namespace
