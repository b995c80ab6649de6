/*
 * Loads collages, and the groups tying a collage to an edit box, buttons and a scroll bar, from
 * records built in memory, then drives them by direct calls and compares what they answer, store
 * and report. One list class feeds most collages, and its static fields carry settings in and
 * counts out, so a test sets them before the collage is made. Collages report to a recording
 * partner, while in the group tests the group takes that place. The panel owns the loaded objects,
 * so pointers held by a test or fixture are valid only until the object is removed from its list.
 */
#include "component_fixture.h"
#include "component_writer.h"
#include "components/collage.h"
#include "components/collage_button.h"
#include "components/edit_box.h"
#include "components/group_collage.h"
#include "components/picture_list.h"
#include "components/style_table.h"
#include "engine/hotspot.h"
#include "platform/font/font.h"
#include "platform/window/codes.h"
#include "shell/key_message.h"
#include "components/component_names.h"
#include "foundation/error_report.h"
#include "engine_fixture.h"

#include <algorithm>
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
    static inline std::vector<std::string> s_DoubleClicks;
    std::vector<i32> m_Ends;

    // The statics are read once, here, so changing s_Count later has no effect on a living list
    // until its Refresh runs.
    TestList() {
        m_Ends = s_Ends;
        SetCount(m_Ends.empty() ? s_Count : static_cast<i32>(m_Ends.size()));
        m_Hover = 1;
        // Drawing only counts. It never touches the slate, which is why the tests can pass a null
        // slate to Draw and still learn how many items were visited.
        m_DrawItem = [](const QVCItemRef&, const QVCRect&, QVCSlate*, u16, u16) -> u16 {
            ++s_Draws;
            return 1;
        };
        if (!m_Ends.empty())
            SetPositionHooks([](QVCDataManager* m, i32 i) -> i32 {
                auto* self = static_cast<TestList*>(m);
                return i >= 0 && i < static_cast<i32>(self->m_Ends.size()) ? self->m_Ends[i] : 0;
            }, IndexAtPositionBySearch);
        // Keys must rise with the index, because the lookup below is a lower-bound search.
        // Starting at 1000 keeps them four digits long up to index 8999, so text order and index
        // order agree: item 7 is k1007 and item 50 is k1050.
        m_GetKey = [](QVCString* out, const QVCItemRef& item) {
            *out = QVCString(("k" + std::to_string(1000 + item.m_Index)).c_str());
        };
        m_Use.m_LastRelease = [](QVCUseBlock*) { ++s_Released; };
        m_FindByKey = FindByKeyLowerBound;
        // Each call leaves one text of index and value, so "4 77" means that item 4 was given the
        // value 77. An index of -1 is recorded like any other.
        m_DoubleClick = [](const QVCItemRef& item, u32 value) -> u16 {
            s_DoubleClicks.push_back(std::to_string(item.m_Index) + " " + std::to_string(value));
            return 1;
        };
    }
    // The unit reaches the arrangement when the list is attached to its collage, so s_Unit has to
    // be set before Make and does not affect collages that already exist.
    u16 Attach(QVCCollage* collage) override {
        collage->GetArrangement()->SetUnitSize(s_Unit);
        return 1;
    }
    // Takes up a changed s_Count. A test that shrinks the list assigns s_Count first and then
    // refreshes the collage, which ends up here.
    void Refresh() override { SetCount(s_Count); }
};

QVCDataManager* CreateTestList() { return new TestList; }
// Registers the factory under the name that the records carry. It runs during static
// initialization, before any test asks for a list by that name.
const QVCDataManagerRegistration g_TestList("TestList", ToAnyFunction(&CreateTestList));

class CollageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The statics outlive each test, so they return to 100 items of 10 pixels here. A test
        // that needs other values changes them in its body, before its first Make.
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
        // A record that asks for the "standard" data manager gets the counting list instead. The
        // swap has to come before CollageTail, which turns the record into bytes.
        if (record.dataManager == "standard") record.dataManager = "TestList";
        spec.tail = testsupport::CollageTail(record);
        testsupport::RecordWriter w;
        WriteObject(w, spec);
        if (!m_Objects.Open({w.Data()})) return nullptr;
        auto* collage = m_Objects.Load<QVCCollage>(0);
        // A failed load is an answer, not a test failure: the test of unknown names expects null
        // here. Callers that need the collage assert on the result themselves.
        if (collage == nullptr) return nullptr;
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // function has to return a pointer.
        EXPECT_EQ(collage->Prepare(), 1);
        // The partner is set after Prepare, so the recorded codes begin with what the test itself
        // causes.
        collage->SetPartner(&m_Partner);
        return collage;
    }
    void MoveMouse(i32 x, i32 y) {
        // Sets the mouse position of the simulated world. The timer messages in these tests carry
        // no position, so this is how a test tells the auto-scroll where the mouse is.
        m_Objects.m_World.Input("0 move " + std::to_string(x) + " " + std::to_string(y) + "\n");
    }

    // The order of these three matters: members are destroyed from last to first, so the panel
    // with its collages goes while the host and the partner still exist. A dying collage needs
    // both, since it stops its timer and notifies its partner.
    FakeHost m_Host;
    RecordingPartner m_Partner;
    RecordPanel m_Objects;
};

// The two messages of the collage as the program's string table has them.
bool CollageTexts(u32 id, QVCString& out) {
    // The %s is filled with the name that was looked up, which lets a test search the shown text
    // for that name. Any other id answers false.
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
        // Each round breaks just one of the two names, so the message shown can only come from
        // that lookup. The expected fragments are in lower case although the records use capitals:
        // "Wobbly" is reported as 'wobbly'.
        testsupport::CollageRecord r;
        r.dataManager = dm;
        r.arrangement = arrangement;
        EXPECT_EQ(Make(QVCRect(0, 0, 100, 100), r), nullptr) << fragment;
        EXPECT_EQ(m_Objects.m_World.Shown(fragment), 1) << fragment;
    }
    // The text source is global, so it is taken out again before the next test. The checks above
    // are all non-fatal, so this line is reached even when one of them fails.
    SetMessageTextSource(nullptr);
}

TEST_F(CollageTest, ATruncatedRecordFailsTheLoad) {
    ObjectSpec spec;
    spec.rect = QVCRect(0, 0, 100, 100);
    testsupport::CollageRecord r;
    r.dataManager = "TestList";
    spec.tail = testsupport::CollageTail(r);
    // Cutting three bytes leaves a record whose beginning is well formed and whose last fields are
    // missing. Opening the data still succeeds; the load has to notice the missing end.
    spec.tail.resize(spec.tail.size() - 3);
    testsupport::RecordWriter w;
    WriteObject(w, spec);
    ASSERT_TRUE(m_Objects.Open({w.Data()}));
    EXPECT_EQ(m_Objects.Load<QVCCollage>(0), nullptr);
}

TEST_F(CollageTest, PageSizeFollowsTheAxisAndTheUnit) {
    // The page is the length along the scrolling axis divided by the unit, rounded down: 100 / 10
    // = 10 vertically, 50 / 10 = 5 horizontally, and 5 / 10 = 0 when not even one item fits. A
    // unit of zero or less counts as 1, so units 0 and -4 both give 100.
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

// A collage far longer than the screen steps through the items of the area drawn and stops past it,
// however many items it has.
TEST_F(CollageTest, DrawingStopsPastTheAreaDrawn) {
    // Static so that the hook below can count in it: a lambda converts to a plain function pointer
    // only when it captures nothing.
    static int s_Ends = 0;
    TestList::s_Count = 2000000;
    TestList::s_Unit = 1;
    for (u16 horizontal : {0, 1}) {
        SCOPED_TRACE(horizontal);
        testsupport::CollageRecord r;
        r.horizontal = horizontal;
        QVCCollage* collage =
            Make(horizontal ? QVCRect(0, 0, INT32_MAX, 100) : QVCRect(0, 0, 100, INT32_MAX), r);
        ASSERT_NE(collage, nullptr);
        // Replaces the position hook after loading, so that each question about an item's end is
        // counted. With a unit of 1, item i ends at i + 1, and the second hook, the search, is
        // left null.
        collage->GetDataManager()->SetPositionHooks(
            [](QVCDataManager*, i32 index) -> i32 {
                ++s_Ends;
                return index + 1;
            },
            nullptr);
        s_Ends = 0;
        TestList::s_Draws = 0;
        const QVCRect area = horizontal ? QVCRect(0, 0, 480, 100) : QVCRect(0, 0, 100, 480);
        EXPECT_EQ(collage->Draw(nullptr, &area), 1);
        EXPECT_EQ(TestList::s_Draws, 481); // the items of the area and the one at its edge
        // Items beyond the area must not even be asked for their ends. Walking the whole list
        // would cost two million calls, while the limit leaves about ten for each of the 481 items
        // drawn.
        EXPECT_LT(s_Ends, 5000);
        // The next round makes its own collage, so this one is removed from the panel first.
        m_Objects.m_Panel.GetObjects().RemoveAll();
    }
}

// A picture list keeps the pictures of the items its collage shows at once, one cut at each end, however
// many items it has: the picture drawn least lately makes room for the next.
TEST_F(CollageTest, APictureListKeepsThePicturesOfTheItemsShownAtOnce) {
    std::vector<std::string> names;
    for (int i = 0; i < 100; ++i)
        names.push_back("P" + std::to_string(i));
    for (QVCRect rect : {QVCRect(0, 0, 100, 100), QVCRect(0, 0, 100, INT32_MAX)}) {
        SCOPED_TRACE(rect.bottom);
        QVCCollage* collage = Make(rect, testsupport::PictureListCollage(10, names));
        ASSERT_NE(collage, nullptr);
        auto* list = dynamic_cast<QVCPictureList*>(collage->GetDataManager());
        ASSERT_NE(list, nullptr);
        // For the first rectangle this is 100 / 10 + 2 = 12. The second is endless on paper, but
        // ShownLength counts only what can be seen, so the limit stays small there too.
        const size_t most = static_cast<size_t>(collage->ShownLength() / 10) + 2;
        EXPECT_EQ(list->GetMostHeld(), most);
        for (i32 i = 0; i < 100; ++i)
            EXPECT_NE(list->GetPicture(i), nullptr);
        // Having asked for all 100 pictures, the list must be exactly full. That also bounds the
        // shown length: at 990 pixels or more the limit would pass 100 and could not be reached.
        EXPECT_EQ(list->GetHeldCount(), most);
        m_Objects.m_Panel.GetObjects().RemoveAll();
    }
}

// Pictures of a side's square of 8-bit pixels, each its own block of memory, counted while they live.
class SquarePictures : public QVCDrawingServices {
public:
    explicit SquarePictures(i32 side) : m_Side(side) {}
    void DecodePicture(QVCDibHandle* out, const QVCString& path, QVCRect*, u32) override {
        // A handle that is used again gives up its old picture first. Otherwise that picture would
        // leak and m_Live would stay too high. The handle then points to the TestPicture, not to
        // its pixels, and the other methods cast it back.
        ClearDib(out);
        auto* picture = new TestPicture{path.GetBuffer(), std::vector<u8>(size_t(m_Side) * size_t(m_Side)), m_Side, m_Side};
        m_Live += picture->m_Bits.size();
        out->m_Bits = picture;
    }
    // The only place where a picture is deleted and its bytes leave m_Live. The handle is cleared
    // afterwards, so a second call on it finds no picture and changes nothing.
    void ClearDib(QVCDibHandle* dib) override {
        if (dib == nullptr) return;
        if (auto* picture = static_cast<TestPicture*>(dib->m_Bits)) {
            m_Live -= picture->m_Bits.size();
            delete picture;
        }
        dib->Clear();
    }
    u16 IsDibLoaded(const QVCDibHandle* dib) override { return dib != nullptr && dib->m_Bits != nullptr; }
    // The pointer handed out leads into the picture's own vector, so it is valid only until
    // ClearDib runs on the handle.
    u16 GetDibBits(const QVCDibHandle* dib, QVCDibBits* out) override {
        if (!IsDibLoaded(dib) || out == nullptr) return 0;
        const auto* picture = static_cast<const TestPicture*>(dib->m_Bits);
        *out = {picture->m_Bits.data(), picture->m_Width, picture->m_Height};
        return 1;
    }
    const i32 m_Side;
    size_t m_Live = 0;
};

// However many items a collage shows at once, the pictures a list keeps fit in its budget of bytes; a
// picture larger than the budget is kept alone while it is the one drawn last.
TEST_F(CollageTest, APictureListKeepsLargePicturesWithinItsBytes) {
    // A picture of side 1024 takes 1,048,576 bytes, so as many are held as whole ones fit the
    // budget, and 48 names are meant to exceed that. One of side 6000 takes 36,000,000 bytes, and
    // only the last one drawn is held.
    struct Case {
        i32 side;
        i32 names;
        size_t held; // pictures kept at the end
    } cases[] = {{1024, 48, QVCPictureList::kMostBytes / (1024 * 1024)}, {6000, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        std::vector<std::string> names;
        for (int i = 0; i < c.names; ++i)
            names.push_back("BIG" + std::to_string(i));
        QVCCollage* collage = Make(QVCRect(0, 0, 100, INT32_MAX), testsupport::PictureListCollage(10, names));
        ASSERT_NE(collage, nullptr);
        auto* list = dynamic_cast<QVCPictureList*>(collage->GetDataManager());
        ASSERT_NE(list, nullptr);
        // Makes sure the limit by count cannot be reached with this many names, so any picture
        // dropped below is dropped because of its bytes.
        ASSERT_GT(list->GetMostHeld(), size_t(c.names));
        SquarePictures pictures(c.side);
        QVCDrawingServices* previous = SetDrawingServices(&pictures);
        size_t most = 0;
        for (i32 i = 0; i < c.names; ++i) {
            const QVCDibHandle* shown = list->GetPicture(i);
            ASSERT_NE(shown, nullptr);
            EXPECT_TRUE(pictures.IsDibLoaded(shown)) << i;
            // The list's own sum must match the bytes really alive after every step. A picture
            // dropped from the list but not released, or released but still counted, shows up here
            // at once.
            EXPECT_EQ(list->GetHeldBytes(), pictures.m_Live);
            most = std::max(most, pictures.m_Live);
        }
        EXPECT_LE(most, std::max(QVCPictureList::kMostBytes, size_t(c.side) * size_t(c.side)));
        EXPECT_EQ(list->GetHeldCount(), c.held);
        // The pictures are released through the services installed at that moment, so the collage
        // has to go before the previous services return and before the local object ends.
        m_Objects.m_Panel.GetObjects().RemoveAll();
        EXPECT_EQ(pictures.m_Live, 0u);
        SetDrawingServices(previous);
    }
}

TEST_F(CollageTest, HorizontalCollagesHitTestByX) {
    testsupport::CollageRecord r;
    r.horizontal = 1;
    QVCCollage* collage = Make(QVCRect(0, 0, 100, 20), r);
    ASSERT_NE(collage, nullptr);
    // Only x counts: 35 / 10 is item 3, and once the collage is scrolled by 4 the same point lies
    // on item 3 + 4 = 7.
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
    // The first number is the notification and the second its reason. Both calls are reported,
    // although the second changed nothing and drew nothing.
    EXPECT_EQ(m_Partner.m_Codes, (std::vector<std::string>{"3 0", "3 0"}));

    // A selection below the page scrolls it into view: its end at the page's end.
    m_Partner.m_Codes.clear();
    collage->SelectWithReason(25, kSelectByPress, &QVCCollage::ScrollSelectionIntoView);
    // With ten items to a page, item 25 is the last one visible when the page starts at 25 - 10 +
    // 1 = 16. The scroll, code 4, is reported before the selection, code 3, so a partner hears of
    // the selection when the position is already final.
    EXPECT_EQ(collage->GetScrollPosition(), 16);
    EXPECT_EQ(m_Partner.m_Codes, (std::vector<std::string>{"4 0", "3 3"}));
    collage->SelectItemAtTop(40, 0);
    EXPECT_EQ(collage->GetScrollPosition(), 40);
    // Scrolling to the same place, or past the end, stops at the last page.
    collage->ScrollTo(1000, &QVCCollage::Nothing);
    // The last page starts at 100 - 10 = 90, and positions below zero stop at 0.
    EXPECT_EQ(collage->GetScrollPosition(), 90);
    collage->ScrollTo(-5, &QVCCollage::Nothing);
    EXPECT_EQ(collage->GetScrollPosition(), 0);
}

TEST_F(CollageTest, ListsThatFitNeverScroll) {
    TestList::s_Count = 5;
    QVCCollage* collage = Make(QVCRect(0, 0, 100, 100));
    ASSERT_NE(collage, nullptr);
    collage->ScrollTo(3, &QVCCollage::Nothing);
    // Five items on a page of ten would give 5 - 10 = -5 as the last start, so the limit has to be
    // held at 0. Since the position does not change, the partner hears nothing.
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
    // A press that hits no item is not taken: it answers 0 and leaves the host's timer alone.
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
    // A press selects the item, captures the mouse and starts the timer that later drives the
    // auto-scroll. The earlier press outside started none, so the host has recorded a single call.
    EXPECT_EQ(m_Host.m_Calls, (std::vector<std::string>{"start 100"}));
    // The release counts where the mouse is now, not where it was pressed: the selection moves
    // from item 3 to item 7. It also stops the timer, and its reason, 4, differs from the 3 of the
    // press.
    EXPECT_EQ(collage->OnClick(&item7, 0), 1);
    EXPECT_EQ(collage->GetSelection(), 7);
    EXPECT_EQ(m_Host.m_Calls, (std::vector<std::string>{"start 100", "stop"}));
    EXPECT_EQ(m_Partner.m_Codes, (std::vector<std::string>{"3 3", "3 4"}));

    collage->Disable(0);
    // A disabled collage still answers 1, so the mouse event counts as taken, but the selection
    // stays at 7.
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
    // The message is default-built and carries no position, so the same one serves for every tick.
    const QVCTimerMessage tick;
    std::vector<i32> positions;
    for (int i = 0; i < 10; ++i) {
        collage->OnTimer(&tick);
        positions.push_back(collage->GetScrollPosition());
    }
    // The first nine ticks move one item each. The tenth raises the step to 2 before it scrolls,
    // which takes the position from 9 to 11 instead of 10.
    EXPECT_EQ(positions, (std::vector<i32>{1, 2, 3, 4, 5, 6, 7, 8, 9, 11}));
    // Each auto-scroll step selects the item under the clamped point, the last visible one.
    EXPECT_EQ(collage->GetSelection(), 11 + 9);
    std::vector<i32> steps;
    for (int i = 0; i < 80; ++i) {
        // The step is read before the tick, at the start of each group of ten. The first value is
        // therefore the 2 reached above, and the last is the step after 80 ticks in all.
        if (i % 10 == 0) steps.push_back(collage->GetAutoScrollStep());
        collage->OnTimer(&tick);
    }
    EXPECT_EQ(steps, (std::vector<i32>{2, 3, 5, 9, 16, 28, 49, 86}));
    // By now the step has reached its upper limit of 4095 and stays there, however long the mouse
    // is held outside.
    for (int i = 0; i < 400; ++i) collage->OnTimer(&tick);
    EXPECT_EQ(collage->GetAutoScrollStep(), 4095);

    MoveMouse(20, 10); // inside: nothing moves
    const i32 held = collage->GetScrollPosition();
    collage->OnTimer(&tick);
    EXPECT_EQ(collage->GetScrollPosition(), held);
    // Changing direction drops the step from 4095 to 1 at once, so the first tick upwards moves
    // the position by a single item.
    MoveMouse(20, -1); // above the middle line: back to one unit
    collage->OnTimer(&tick);
    EXPECT_EQ(collage->GetAutoScrollStep(), 1);
    EXPECT_EQ(collage->GetScrollPosition(), held - 1);
}

TEST_F(CollageTest, RefreshReloadsTheExtentAndScrollsBackWhenTheListShrinks) {
    QVCCollage* collage = Make(QVCRect(0, 0, 100, 100));
    ASSERT_NE(collage, nullptr);
    collage->ScrollTo(50, &QVCCollage::Nothing);
    // With 60 items the last page starts at 60 - 10 = 50, just where the collage stands, so this
    // is the smallest list that keeps the position.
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
    // The order is part of the contract: first the scroll back to 0, then the refresh, then the
    // new selection. A partner that reacts to the selection therefore already knows the new extent
    // and position.
    EXPECT_EQ(m_Partner.m_Codes, (std::vector<std::string>{"4 0", "5 0", "3 0"}));
    TestList::s_Count = 0;
    collage->Refresh(-1);
    EXPECT_EQ(collage->GetArrangement()->GetExtent(), 0);
}

// A selection that a record names at the ends of the range, past every item, scrolls within the list.
TEST_F(CollageTest, ASelectionPastTheItemsScrollsWithinTheList) {
    QVCCollage* collage = Make(QVCRect(0, 0, 100, 100));
    ASSERT_NE(collage, nullptr);
    // The extremes would overflow if an index were added to, subtracted from or negated
    // carelessly, and 100 is the first index past the last item, 99. The selection keeps the
    // number as given; only the scroll position is held to 0..90.
    for (i32 index : {INT32_MAX, INT32_MIN, INT32_MIN + 1, 100}) {
        SCOPED_TRACE(index);
        collage->Refresh(index);
        EXPECT_EQ(collage->GetSelection(), index);
        EXPECT_GE(collage->GetScrollPosition(), 0);
        EXPECT_LE(collage->GetScrollPosition(), 90);
        collage->SelectItemAtTop(index, kSelectByProgram);
        EXPECT_GE(collage->GetScrollPosition(), 0);
        EXPECT_LE(collage->GetScrollPosition(), 90);
    }
}

TEST_F(CollageTest, DestroyingTellsThePartnerAndStopsTheTimer) {
    QVCCollage* collage = Make(QVCRect(0, 0, 100, 100));
    ASSERT_NE(collage, nullptr);
    const QVCPoint p(5, 5);
    collage->OnMouseDown(&p);
    m_Partner.m_Codes.clear();
    // The press made the collage the panel's capture object, so the capture is given up before the
    // collage is deleted.
    m_Objects.m_Panel.ClearCaptureObject();
    m_Objects.m_Panel.GetObjects().RemoveAll();
    EXPECT_EQ(m_Partner.m_Codes, (std::vector<std::string>{"6 0"}));
    EXPECT_TRUE(m_Host.m_Running.empty());
}

// A scroll bar stand-in that records what the group asks of it.
class FakeScrollBar : public QVCDisplayObject, public QVCGroupScrollBar {
public:
    // A bar that goes first tells its partner, so that the group can drop its pointer. The partner
    // is null when the group went earlier and unlinked itself, hence the test.
    ~FakeScrollBar() override {
        if (m_Partner != nullptr) m_Partner->OnPartnerNotify(kPartnerScrollBarDestroyed, 0, 0, 0);
    }
    void SetScrollPartner(QVCDisplayObject* partner) override { m_Partner = partner; }
    void SetRangeAndPage(i32 minimum, i32 maximum, i32 step) override {
        m_Calls.push_back("range " + std::to_string(minimum) + ".." + std::to_string(maximum) + " step " +
                          std::to_string(step));
    }
    void SetRange(i32 minimum, i32 maximum) override {
        m_Calls.push_back("range " + std::to_string(minimum) + ".." + std::to_string(maximum));
    }
    void SetPageSize(i32 page) override { m_Calls.push_back("page " + std::to_string(page)); }
    // Only stores and records the position and sends nothing back to the partner. A test that
    // wants to imitate a user moving the bar sets m_Position and sends the notification itself.
    void ScrollToPosition(i32 position) override {
        m_Position = position;
        m_Calls.push_back("at " + std::to_string(position));
    }
    i32 GetPosition() override { return m_Position; }
    void EnableBar() override { m_Calls.push_back("enable"); }
    void DisableBar() override { m_Calls.push_back("disable"); }

    QVCDisplayObject* m_Partner = nullptr;
    i32 m_Position = 0;
    std::vector<std::string> m_Calls;
};

class GroupCollageTest : public CollageTest {
protected:
    void SetUp() override {
        CollageTest::SetUp();
        TestList::s_DoubleClicks.clear();
        plat::SetFixedMetricFonts(true);
        auto* style = new QVCCharStyle;
        style->m_Id = 1;
        m_Table.GetCharStyles().AddTail(style);
        SetEditStyleTable(&m_Table);
        m_PreviousCaret = SetEditCaret(&m_Caret);
    }
    void TearDown() override {
        // The objects have to go here, not with the fixture: m_Table and m_Caret belong to this
        // class and are destroyed before the base class's panel, so an edit box left in it would
        // outlive both. The global caret and style table are reset only after that.
        m_Objects.m_Panel.GetObjects().RemoveAll();
        SetEditCaret(m_PreviousCaret);
        SetEditStyleTable(nullptr);
        plat::SetFixedMetricFonts(false);
        CollageTest::TearDown();
    }
    // A collage (window 1), an edit box (2), a collage button (3), the fake scroll bar (4) and the group.
    bool MakeGroup(bool withEdit = true, bool withButton = true) {
        std::vector<std::vector<std::uint8_t>> records;
        // The spec is taken by value, so the tail is added to a copy and the caller can keep
        // changing one spec from record to record. The order of the calls gives the index that
        // Load uses: collage 0, edit box 1, button 2, groups 3 and 4.
        auto add = [&records](ObjectSpec spec, const std::vector<std::uint8_t>& tail) {
            spec.tail = tail;
            testsupport::RecordWriter w;
            WriteObject(w, spec);
            records.push_back(w.Data());
        };
        testsupport::CollageRecord collage;
        collage.dataManager = "TestList";
        ObjectSpec spec;
        spec.window = 1;
        spec.rect = QVCRect(0, 0, 100, 100);
        add(spec, testsupport::CollageTail(collage));
        spec.window = 2;
        spec.rect = QVCRect(0, 110, 190, 130);
        testsupport::RecordWriter edit;
        edit.String("").String("").String("").I16(1);
        add(spec, edit.Data());
        spec.window = 3;
        spec.rect = QVCRect(120, 0, 150, 20);
        spec.handlers = {{kOnClick, {{kLogAction, 3}}}};
        testsupport::RecordWriter button;
        button.String("up").String("down").String("").U16(0).U16(0).U16(0).U16(1).U32(77);
        add(spec, button.Data());
        spec.handlers.clear();
        spec.window = 5;
        spec.rect = QVCRect();
        testsupport::RecordWriter group;
        // Each part is a flag followed by its window number: collage 1, edit box 2, scroll bar 4.
        // With the flag at 0 the number is still written but the group has no edit box. Then come
        // the number of buttons and their windows.
        group.U16(1).I16(1).U16(withEdit).I16(2).U16(1).I16(4);
        group.I16(withButton ? 1 : 0);
        if (withButton) group.I16(3);
        group.U16(0);
        add(spec, group.Data());
        spec.window = 6; // a second group of the same parts
        add(spec, group.Data());
        Drawer().m_Pictures = {"\\UP.dib", "\\DOWN.dib"};
        return m_Objects.Open(records) && LoadGroup();
    }
    // The parts and the group, loaded and prepared anew.
    bool LoadGroup() {
        m_List = m_Objects.Load<QVCCollage>(0);
        m_Edit = m_Objects.Load<QVCEditBox>(1);
        m_Button = m_Objects.Load<QVCCollageButton>(2);
        // The bar has no record, so it is built by hand, given window 4 and put into the panel,
        // which owns it from then on. That must happen before the group's Prepare, which finds its
        // parts by window number.
        m_Bar = new FakeScrollBar;
        const u32 barWindow = 4;
        m_Bar->SetHwnd(&barWindow);
        m_Objects.m_Panel.GetObjects().Insert(m_Bar);
        m_Group = m_Objects.Load<QVCGroupCollage>(3);
        if (!m_List || !m_Edit || !m_Button || !m_Group) return false;
        // The group is prepared last, because it sizes the scroll bar from the list's extent and
        // page. These calls come after the null check, so a failed load ends in a false answer.
        m_List->Prepare();
        m_Edit->Prepare();
        m_Edit->Layout();
        m_Group->Prepare();
        return true;
    }
    // Hands the key straight to the group, past the focus. The answer is 1 when the group takes
    // the key and 0 when it leaves it to others.
    i16 Key(u16 vk, u32 message = plat::WM_KEYDOWN) {
        QVCKeyMessage k;
        k.m_Message = message;
        k.m_KeyCode = vk;
        k.m_KeyDown = message == plat::WM_KEYDOWN;
        return m_Group->OnKey(&k);
    }
    void Type(const std::string& text) {
        for (char c : text) {
            QVCKeyMessage k;
            k.m_Message = plat::WM_CHAR;
            // Goes through u8 so that a character above 127 does not become a large code by sign
            // extension.
            k.m_KeyCode = static_cast<u8>(c);
            m_Edit->OnKey(&k);
        }
    }

    QVCStyleTable m_Table;
    QVCEditCaretManager m_Caret;
    QVCEditCaretManager* m_PreviousCaret = nullptr;
    QVCCollage* m_List = nullptr;
    QVCEditBox* m_Edit = nullptr;
    QVCCollageButton* m_Button = nullptr;
    FakeScrollBar* m_Bar = nullptr;
    QVCGroupCollage* m_Group = nullptr;
};

TEST_F(GroupCollageTest, PrepareLinksThePartsAndSizesTheScrollBar) {
    ASSERT_TRUE(MakeGroup());
    EXPECT_EQ(m_List->GetPartner(), m_Group);
    EXPECT_EQ(m_Bar->m_Partner, m_Group);
    EXPECT_EQ(m_Group->GetCollage(), m_List);
    EXPECT_EQ(m_Group->GetEditBox(), m_Edit);
    ASSERT_EQ(m_Group->GetButtons().size(), 1u);
    EXPECT_EQ(m_Group->GetButtons()[0], m_Button);
    // 100 items on a page of 10 give 90 as the last position. The step is one less than a page, so
    // one item stays in view from page to page.
    EXPECT_EQ(m_Bar->m_Calls, (std::vector<std::string>{"range 0..90 step 9"}));
    EXPECT_EQ(m_Group->HitTest(nullptr), 0);
}

TEST_F(GroupCollageTest, KeysMoveTheSelection) {
    ASSERT_TRUE(MakeGroup());
    EXPECT_EQ(Key(plat::VK_DOWN), 1); // no selection: nothing, but the key is the group's
    EXPECT_EQ(m_List->GetSelection(), -1);
    struct Step {
        u32 vk;
        i32 selection;
    } steps[] = {{plat::VK_HOME, 0},  {plat::VK_DOWN, 1}, {plat::VK_DOWN, 2},  {plat::VK_UP, 1},
                 {plat::VK_NEXT, 10}, {plat::VK_NEXT, 19}, {plat::VK_PRIOR, 10}, {plat::VK_END, 99},
                 {plat::VK_NEXT, 99}, {plat::VK_DOWN, 99}, {plat::VK_PRIOR, 90}, {plat::VK_HOME, 0},
                 {plat::VK_UP, 0}};
    for (const Step& step : steps) {
        EXPECT_EQ(Key(static_cast<u16>(step.vk)), 1);
        EXPECT_EQ(m_List->GetSelection(), step.selection) << step.vk;
    }
    EXPECT_EQ(Key('A'), 0); // not the group's
    EXPECT_GE(m_List->GetScrollPosition(), 0);
    // Enter applies the double-click hook to the selection when the group has buttons.
    EXPECT_EQ(Key(13, plat::WM_CHAR), 1);
    EXPECT_EQ(TestList::s_DoubleClicks, (std::vector<std::string>{"0 0"}));
}

TEST_F(GroupCollageTest, TypingSelectsByKeyAndSelectingWritesTheKey) {
    ASSERT_TRUE(MakeGroup());
    m_Edit->OnSetFocus();
    Type("k105");
    EXPECT_STREQ(m_Edit->GetBuffer().GetText(), "k105"); // not rewritten while typing
    // The lower bound of "k105" is "k1050", the key of item 50. The shorter text sorts before
    // every key that begins with it, so a partial entry finds the first match.
    EXPECT_EQ(m_List->GetSelection(), 50);
    EXPECT_EQ(m_Bar->m_Position, m_List->GetScrollPosition());
    EXPECT_EQ(m_Button->GetGroupSelection(), 50);

    m_List->SelectItem(7, &QVCCollage::ScrollSelectionIntoView);
    EXPECT_STREQ(m_Edit->GetBuffer().GetText(), "k1007");
    // A selection made from the list replaces the text and marks all five characters, so the next
    // character typed replaces the whole key.
    EXPECT_EQ(m_Edit->GetBuffer().GetSelStart(), 0);
    EXPECT_EQ(m_Edit->GetBuffer().GetSelEnd(), 5);
    EXPECT_EQ(m_Button->GetGroupSelection(), 7);
}

TEST_F(GroupCollageTest, ScrollBarAndRefreshRouting) {
    ASSERT_TRUE(MakeGroup());
    m_Bar->m_Calls.clear();
    m_List->ScrollTo(30, &QVCCollage::Nothing);
    // One scroll causes one call to the bar. The group must not answer the bar's new position with
    // another scroll.
    EXPECT_EQ(m_Bar->m_Calls, (std::vector<std::string>{"at 30"}));
    // The other direction: the bar has moved, and the group has to bring the list to the same
    // position.
    m_Bar->m_Position = 12;
    m_Group->OnPartnerNotify(kPartnerScrollBarMoved, 0, 12, 0);
    EXPECT_EQ(m_List->GetScrollPosition(), 12);
    m_Bar->m_Calls.clear();
    TestList::s_Count = 4; // fits the page now
    m_List->Refresh(-1);
    EXPECT_EQ(m_List->GetScrollPosition(), 0);
    // The first "at 0" comes from the list scrolling back, and the rest from the refresh. The
    // maximum is 4 - 10 = -6, a negative number that goes to the bar as it is, after the bar was
    // disabled because everything fits.
    EXPECT_EQ(m_Bar->m_Calls, (std::vector<std::string>{"at 0", "disable", "range 0..-6", "at 0", "page 10"}));
}

TEST_F(GroupCollageTest, AButtonAppliesItsValueToTheSelection) {
    ASSERT_TRUE(MakeGroup());
    const QVCPoint on(130, 10);
    m_Button->OnClick(&on, 0); // nothing selected: the hook hears -1
    m_List->SelectItem(4, &QVCCollage::ScrollSelectionIntoView);
    m_Button->OnClick(&on, 0);
    EXPECT_EQ(TestList::s_DoubleClicks, (std::vector<std::string>{"-1 77", "4 77"}));
    // The button reaches the list only through its partner, so without one the click leaves the
    // count of calls at two.
    m_Button->SetPartner(nullptr); // without a group it applies nothing
    m_Button->OnClick(&on, 0);
    EXPECT_EQ(TestList::s_DoubleClicks.size(), 2u);
    m_Button->SetPartner(m_Group);
}

// Two groups name the same parts and the second claims them: whichever part goes, neither group keeps it,
// though only the second was told; and a group that goes leaves the other's claims alone.
TEST_F(GroupCollageTest, PartsClaimedByTwoGroupsAreForgottenByBothWhenTheyGo) {
    ASSERT_TRUE(MakeGroup());
    enum Gone { kCollageGoes, kEditGoes, kButtonGoes, kSecondGroupGoes, kFirstGroupGoes };
    for (Gone gone : {kCollageGoes, kEditGoes, kButtonGoes, kSecondGroupGoes, kFirstGroupGoes}) {
        SCOPED_TRACE(gone);
        const bool loaded = gone == kCollageGoes || LoadGroup(); // the first round uses MakeGroup's
        ASSERT_TRUE(loaded);
        auto* second = m_Objects.Load<QVCGroupCollage>(4);
        ASSERT_NE(second, nullptr);
        // Preparing the second group makes it the partner of all the parts. The first still points
        // to them but is no longer their partner, so it has to learn of their end in another way.
        second->Prepare();
        EXPECT_EQ(m_List->GetPartner(), second);
        EXPECT_EQ(m_Edit->GetPartner(), second);
        EXPECT_EQ(m_Button->GetPartner(), second);
        QVCDisplayObject* victim = nullptr;
        switch (gone) {
        case kCollageGoes: victim = m_List; break;
        case kEditGoes: victim = m_Edit; break;
        case kButtonGoes: victim = m_Button; break;
        case kSecondGroupGoes: victim = second; break;
        case kFirstGroupGoes: victim = m_Group; break;
        }
        m_Objects.m_Panel.GetObjects().Remove(victim); // the panel's list deletes it
        for (QVCGroupCollage* group : {m_Group, second}) {
            // The deleted object must not be used, so when a group is the victim only the other
            // one is examined. From here on, victim serves only as an address to compare.
            if (group == victim) continue;
            EXPECT_NE(group->GetCollage(), victim);
            EXPECT_NE(group->GetEditBox(), victim);
            for (QVCCollageButton* button : group->GetButtons()) EXPECT_NE(button, victim);
            // Every route that reaches the parts.
            for (u32 code : {kPartnerTextChanged, kPartnerSelection, kPartnerScrolled, kPartnerRefreshed,
                             kPartnerScrollBarMoved, kPartnerUpdateRequest})
                group->OnPartnerNotify(code, 0, 0, 0);
            for (u16 vk : {plat::VK_HOME, plat::VK_DOWN}) {
                QVCKeyMessage k;
                k.m_Message = plat::WM_KEYDOWN;
                k.m_KeyCode = vk;
                k.m_KeyDown = 1;
                group->OnKey(&k);
            }
            group->Disable(1);
            group->Enable(1);
        }
        if (gone == kFirstGroupGoes) { // the second group's claims stand
            EXPECT_EQ(m_List->GetPartner(), second);
            EXPECT_EQ(m_Edit->GetPartner(), second);
            EXPECT_EQ(m_Button->GetPartner(), second);
        }
        // Clears both groups and the remaining parts, so that LoadGroup can build the next round
        // from the same open records.
        m_Objects.m_Panel.GetObjects().RemoveAll();
    }
}

// Taking and giving up the focus answers the object that held it before.
TEST_F(GroupCollageTest, FocusCallsAnswerThePreviousFocusObject) {
    ASSERT_TRUE(MakeGroup());
    QVCPage* page = m_Objects.m_Panel.GetPage();
    ASSERT_NE(page, nullptr);
    page->ClearFocus();
    const struct {
        QVCDisplayObject* (*call)(QVCDisplayObject*);
        QVCDisplayObject* object;
        QVCDisplayObject* answer;
        QVCDisplayObject* focusAfter;
    } steps[] = {
        {[](QVCDisplayObject* o) { return o->OnSetFocus(); }, m_Edit, nullptr, m_Edit},
        {[](QVCDisplayObject* o) { return o->OnSetFocus(); }, m_Edit, m_Edit, m_Edit}, // held already
        {[](QVCDisplayObject* o) { return o->OnSetFocus(); }, m_Group, m_Edit, m_Group},
        {[](QVCDisplayObject* o) { return o->OnKillFocus(); }, m_Edit, m_Group, m_Group}, // not the box's
        {[](QVCDisplayObject* o) { return o->OnKillFocus(); }, m_Group, m_Group, nullptr},
        {[](QVCDisplayObject* o) { return o->OnKillFocus(); }, m_Group, nullptr, nullptr},
        {[](QVCDisplayObject* o) { return o->OnSetFocus(); }, m_Edit, nullptr, m_Edit},
        {[](QVCDisplayObject* o) { return o->OnKillFocus(); }, m_Edit, m_Edit, nullptr},
    };
    int i = 0;
    for (const auto& step : steps) {
        EXPECT_EQ(step.call(step.object), step.answer) << i;
        EXPECT_EQ(page->GetFocusObject(), step.focusAfter) << i++;
    }
}

TEST_F(GroupCollageTest, AButtonsClickCarriesItsClassAsTheFilter) {
    ASSERT_TRUE(MakeGroup());
    const QVCPoint on(130, 10);
    // The filter compares 16-bit class numbers, so the id is narrowed before it is passed on.
    const u16 buttonClass = static_cast<u16>(m_Button->GetClassName().m_Id);
    EXPECT_TRUE(FiresWithClassFilter(OnClickEvent(), buttonClass, [&] { m_Button->OnClick(&on, 0); }));
    m_Objects.m_World.Pump();
}

TEST_F(GroupCollageTest, PartsThatGoAreForgottenAndAGroupThatGoesUnlinksTheRest) {
    ASSERT_TRUE(MakeGroup(false, true));
    EXPECT_EQ(m_Group->GetEditBox(), nullptr); // a group without an edit box still routes
    m_List->SelectItem(3, &QVCCollage::ScrollSelectionIntoView);
    EXPECT_EQ(m_Button->GetGroupSelection(), 3);
    m_Objects.m_Panel.GetObjects().Remove(m_Button); // the panel's list deletes it
    EXPECT_TRUE(m_Group->GetButtons().empty());
    m_Objects.m_Panel.GetObjects().Remove(m_List);
    EXPECT_EQ(m_Group->GetCollage(), nullptr);
    // The same key answers 1 while the group has a collage, even with nothing selected. Without
    // one there is nothing to move, so the key is left to others.
    EXPECT_EQ(Key(plat::VK_DOWN), 0);
    m_Objects.m_Panel.GetObjects().Remove(m_Group);
    // The bar outlives the group here. If the group did not unlink itself, the bar's destructor
    // would notify a deleted object.
    EXPECT_EQ(m_Bar->m_Partner, nullptr);
}

} // namespace

namespace {

// Rectangles at the ends of the 32-bit range, as damaged records give them: the mouse, the auto-scroll and
// the drawing go through them without overflowing.
TEST_F(CollageTest, RectanglesAtTheEndsOfTheRangeAreHandled) {
    constexpr i32 kMin = INT32_MIN, kMax = INT32_MAX;
    for (QVCRect r : {QVCRect(kMin, kMin, kMin, kMin), QVCRect(kMin, kMin, kMax, kMax), QVCRect(kMax, kMax, kMax, kMax),
                      QVCRect(kMax, kMax, kMin, kMin), QVCRect(0, 0, 100, kMax)}) {
        for (u16 horizontal : {0, 1}) {
            SCOPED_TRACE(r.left);
            testsupport::CollageRecord rec;
            rec.horizontal = horizontal;
            QVCCollage* c = Make(r, rec);
            ASSERT_NE(c, nullptr);
            for (QVCPoint p : {QVCPoint(kMin, kMin), QVCPoint(kMax, kMax), QVCPoint(0, 0), QVCPoint(5, 5)}) {
                c->OnMouseDown(&p);
                c->OnMouseMove(&p);
                // Twelve ticks go past the tenth, where the step of the auto-scroll grows, so that
                // sum is reached as well. The message is null, which the timer handler has to
                // accept.
                for (int i = 0; i < 12; ++i) c->OnTimer(nullptr);
                c->OnClick(&p, 0);
                c->OnDoubleClick(&p);
                c->OnMouseLeave();
            }
            c->ScrollTo(kMax, &QVCCollage::Nothing);
            c->ScrollTo(kMin, &QVCCollage::Nothing);
            c->Refresh(5);
            // The calls above are not checked one by one, so the position and the answer of Draw
            // stand for the state they leave: whatever the rectangle, the position may not end up
            // negative.
            EXPECT_GE(c->GetScrollPosition(), 0);
            EXPECT_EQ(c->Draw(nullptr, nullptr), 1);
            m_Objects.m_Panel.GetObjects().RemoveAll();
        }
    }
}

} // namespace
