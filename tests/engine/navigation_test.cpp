#include "app_fixture.h"
#include "engine/change_page_action.h"
#include "engine/page_definition.h"
#include "engine/panel_object.h"
#include "foundation/error_report.h"
#include "platform/window/window_manager.h"

#include <gtest/gtest.h>

using namespace apptest;
using testsupport::HandlerRecord;
using testsupport::RecordWriter;

namespace {

// Remembers what each run was given.
class RecordingWipe : public Transition {
public:
    struct Run_ {
        QVCSlate* target;
        QVCSlate* first;
        QVCSlate* second;
        QVCRect area;
    };
    bool SwapsPictures() const override { return m_Swap; }
    bool Run(QVCSlate* target, QVCSlate* first, QVCSlate* second, const QVCRect* area, u32) override {
        m_Runs.push_back({target, first, second, area ? *area : QVCRect()});
        return true;
    }
    bool m_Swap = false;
    std::vector<Run_> m_Runs;
};

RecordingWipe& Wipe() {
    static RecordingWipe* wipe = [] {
        auto* w = new RecordingWipe;
        TransitionList::Instance().Add("testwipe", w);
        RegisterTransitionName(QVCString("testwipe"), 0, 1);
        return w;
    }();
    return *wipe;
}

std::vector<std::uint8_t> ChangePageRecord(std::uint32_t page, std::int16_t transition) {
    return RecordWriter(ClassHeadersEnabled() != 0)
        .ClassHeader("QVCChangePageAction")
        .U32(page)
        .I16(transition)
        .Data();
}

class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Wipe().m_Runs.clear();
        Wipe().m_Swap = false;
    }
    // Starts the title with the first page's handlers changed as given.
    void StartWith(const std::vector<HandlerRecord>& firstPageHandlers, bool secondSharesPanel = false,
                   std::uint16_t firstClass = enginetest::kBoxClass,
                   const std::vector<HandlerRecord>& objectHandlers = {}) {
        testsupport::PageRecord first;
        first.m_Name = "Front";
        first.m_PageType = kChildPageType;
        first.m_TemplateId = kMainTemplate;
        first.m_Handlers = firstPageHandlers;
        first.m_FolderRef = 2;
        first.m_Panels = {{1, PanelWith(1, 7, firstClass, objectHandlers)}};
        m_World.m_Objects[kFirstPage] = testsupport::WritePageRecord(first, ClassHeadersEnabled() != 0);
        testsupport::PageRecord second = first;
        second.m_Name = "Second";
        second.m_Handlers = {
            HandlerRecord{enginetest::kOnOpen, {{enginetest::kLogAction, RecordWriter().I16(200).Data()}}}};
        second.m_Panels.clear();
        if (secondSharesPanel) second.m_Panels = {{1, PanelWith(1, 8, enginetest::kBoxClass)}};
        m_World.m_Objects[kSecondPage] = testsupport::WritePageRecord(second, ClassHeadersEnabled() != 0);
        ASSERT_TRUE(m_World.Start(1));
        m_World.Pump();
        m_App = m_World.App();
        m_Page = m_World.Page(kFirstPage);
        ASSERT_NE(m_Page, nullptr);
    }
    static testsupport::PanelRecord PanelWith(std::int16_t id, std::int16_t objectId, std::uint16_t classId,
                                              const std::vector<HandlerRecord>& handlers = {}) {
        enginetest::ObjectSpec box;
        box.classId = classId;
        box.handlerRecords = handlers;
        box.id = objectId;
        box.rect = QVCRect(10, 10, 110, 60);
        RecordWriter w(ClassHeadersEnabled() != 0);
        enginetest::WriteObject(w, box);
        return testsupport::PanelRecord{0, id, {{classId, w.Data()}}, {}, {}};
    }
    // Starts a change to the page as a handler would, and lets the scheduler perform it.
    void Change(std::uint32_t page, i32 transition = -1) {
        QVCChangePageAction action{QVCActionName(static_cast<i32>(kChangePageAction))};
        action.SetTarget(&page, transition);
        ASSERT_EQ(action.Start(), 1);
        EXPECT_EQ(m_App->IsChangingPage(), 1);
        m_World.Pump();
    }
    void ClickObject() {
        plat::Point p{20, 20};
        plat::ClientToScreen(m_App->GetMainWindow(), &p);
        m_World.Input("0 click left " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n");
    }
    void ExpectSettled() {
        EXPECT_EQ(m_App->GetBusyCount(), 0);
        EXPECT_EQ(m_App->IsChangingPage(), 0);
    }

    AppFixture m_World;
    QVCProduct* m_App = nullptr;
    QVCPage* m_Page = nullptr;
};

TEST_F(NavigationTest, ClickedChangeRefillsTheOpenPageOfTheSameType) {
    StartWith({HandlerRecord{enginetest::kOnClick, {{kChangePageAction, ChangePageRecord(kSecondPage, -1)}}}},
              false, enginetest::kHotspotClass);
    QVCPanelObject* templatePanel = m_Page->FindPanel(2);
    enginetest::Log().clear();
    const plat::WindowHandle main = m_App->GetMainWindow();
    plat::Point p{20, 20};
    plat::ClientToScreen(main, &p);
    m_World.Input("0 click left " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n");

    EXPECT_EQ(m_World.Page(kSecondPage), m_Page); // the same page, refilled
    EXPECT_EQ(m_World.Page(kFirstPage), nullptr);
    EXPECT_EQ(m_App->GetPageCount(), 1);
    EXPECT_EQ(m_App->GetCurrentPage(), m_Page);
    // The template's panels that the second page does not give itself stay as they were.
    EXPECT_EQ(m_Page->FindPanel(2), templatePanel);
    ASSERT_NE(m_Page->FindPanel(1), nullptr);
    EXPECT_EQ(m_Page->FindPanel(1)->GetObjects().GetCount(), 1);
    EXPECT_TRUE(Wipe().m_Runs.empty());
    ExpectSettled();
}

// The change deletes the page's old definition and the clicked object with its panel, which the new page
// gives itself: an action queued behind the change in the same handler still runs, but without an owner.
TEST_F(NavigationTest, ActionsQueuedBehindAChangeOutliveTheirOwner) {
    const std::vector<HandlerRecord> handlers = {
        HandlerRecord{enginetest::kOnClick,
                      {{kChangePageAction, ChangePageRecord(kSecondPage, -1)},
                       {enginetest::kLogAction, RecordWriter().I16(51).Data()}}}};
    for (const bool onObject : {true, false}) {
        SCOPED_TRACE(onObject ? "the clicked object's handler" : "the page's handler");
        StartWith(onObject ? std::vector<HandlerRecord>{} : handlers, true, enginetest::kHotspotClass,
                  onObject ? handlers : std::vector<HandlerRecord>{});
        enginetest::Log().clear();
        enginetest::OwnerKinds().clear();
        QVCString folder;
        m_Page->GetResourceFolder(&folder);
        ASSERT_FALSE(folder.IsEmpty());
        const std::string inOwnersFolder = std::string(folder.GetBuffer()) + "X.WAV";
        ClickObject();

        EXPECT_EQ(m_World.Page(kSecondPage), m_Page);
        EXPECT_TRUE(m_World.Logged("action 51"));
        EXPECT_EQ(enginetest::OwnerKinds()[51], enginetest::kNoOwner);
        // Its files are still looked for in the folder of the page it came from.
        EXPECT_EQ(enginetest::ResolvedPaths()[51], inOwnersFolder);
        ExpectSettled();
        m_World.Shutdown();
    }
}

TEST_F(NavigationTest, SharedPanelsRunTheTransitionBetweenTheNewAndTheOldImage) {
    StartWith({}, true);
    QVCPanelObject* oldPanel = m_Page->FindPanel(1);
    Change(kSecondPage, kWipeTransition);
    QVCPanelObject* newPanel = m_Page->FindPanel(1);
    ASSERT_NE(newPanel, nullptr);
    EXPECT_NE(newPanel, oldPanel);
    ASSERT_EQ(newPanel->GetObjects().GetCount(), 1);
    EXPECT_EQ(newPanel->GetObjects().GetFirst()->GetObjectId(), 8);
    ASSERT_EQ(Wipe().m_Runs.size(), 1u); // only the shared panel is animated
    const RecordingWipe::Run_ run = Wipe().m_Runs[0];
    EXPECT_EQ(run.area, QVCRect(0, 0, 320, 240));
    EXPECT_NE(run.first, run.second);
    EXPECT_TRUE(m_World.Logged("action 200")); // the incoming panel opened
    ExpectSettled();

    // A transition the title does not have changes the page without animation.
    Wipe().m_Runs.clear();
    Change(kFirstPage, kUnknownTransition);
    EXPECT_EQ(m_World.Page(kFirstPage), m_Page);
    EXPECT_TRUE(Wipe().m_Runs.empty());
    ExpectSettled();
}

TEST_F(NavigationTest, ChangeToTheShownPageOnlyClosesItsChildren) {
    StartWith({});
    m_App->BeginBusy();
    ASSERT_TRUE(m_App->OpenPageById(kChildPage, 0, 0, 0, nullptr));
    m_World.Pump();
    ASSERT_EQ(m_App->GetPageCount(), 2);
    QVCPanelObject* panel = m_Page->FindPanel(1);
    Change(kFirstPage);
    EXPECT_EQ(m_App->GetPageCount(), 1);
    EXPECT_EQ(m_Page->FindPanel(1), panel);
    ExpectSettled();
}

TEST_F(NavigationTest, NoOpenPageOfTheTargetsTypeIsReported) {
    StartWith({});
    Change(kChildPage); // a child page: no open page has its type
    EXPECT_EQ(m_World.Shown("ChangePage() cannot find matching template"), 1);
    EXPECT_EQ(m_World.Page(kFirstPage), m_Page);
    ExpectSettled();

    Change(kMissingPage); // a record that cannot be read: nothing changes
    EXPECT_EQ(m_World.Page(kFirstPage), m_Page);
    ExpectSettled();
}

TEST_F(NavigationTest, OpenAppendAndClose) {
    StartWith({});
    std::uint32_t child = kChildPage;
    QVCOpenPageAction open{QVCActionName(static_cast<i32>(kOpenPageAction))};
    open.SetTarget(&child, 0, new CountedAction);
    ASSERT_EQ(open.Start(), 1);
    EXPECT_EQ(open.GetPending(), nullptr); // the pending action went with the working copy
    m_World.Pump();
    ASSERT_NE(m_World.Page(kChildPage), nullptr);
    EXPECT_EQ(CountedAction::s_Alive, 1); // the page's definition holds it
    ExpectSettled();

    ASSERT_EQ(open.Start(), 1); // open already: kept as it is
    m_World.Pump();
    EXPECT_EQ(m_App->GetPageCount(), 2);
    ExpectSettled();

    // CLOSEPAGE never closes the first page, yet answers that it found it.
    for (std::uint32_t id :
         {std::uint32_t(kFirstPage), std::uint32_t(kChildPage), std::uint32_t(kChildPage)}) {
        QVCClosePageAction close{QVCActionName(static_cast<i32>(kClosePageAction))};
        close.SetTarget(&id);
        EXPECT_EQ(close.Execute(), id == kFirstPage || m_World.Page(static_cast<i32>(id)) != nullptr) << id;
    }
    EXPECT_EQ(m_App->GetPageCount(), 1);
    EXPECT_EQ(CountedAction::s_Alive, 0);
    EXPECT_EQ(m_App->GetCurrentPage(), m_Page);

    // AppendPage opens on top of the newest page that does not survive its owner.
    QVCAppendPageAction append{QVCActionName(static_cast<i32>(kAppendPageAction))};
    append.SetTarget(&child, 0, nullptr);
    ASSERT_EQ(append.Start(), 1);
    m_World.Pump();
    ASSERT_NE(m_World.Page(kChildPage), nullptr);
    EXPECT_EQ(m_World.Page(kChildPage)->GetOwnerPage(), m_Page);
    ExpectSettled();
}

// A second base page shares the main window: closing it leaves the window and the first page as they are,
// and the program goes on.
TEST_F(NavigationTest, ClosingASecondBasePageKeepsTheMainWindow) {
    StartWith({});
    std::uint32_t second = kSecondPage;
    QVCOpenPageAction open{QVCActionName(static_cast<i32>(kOpenPageAction))};
    open.SetTarget(&second, 0, nullptr);
    ASSERT_EQ(open.Start(), 1);
    m_World.Pump();
    QVCPage* page = m_World.Page(kSecondPage);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetWindow(), m_App->GetMainWindow());

    QVCClosePageAction close{QVCActionName(static_cast<i32>(kClosePageAction))};
    close.SetTarget(&second);
    EXPECT_EQ(close.Execute(), 1);
    m_World.Pump();
    EXPECT_EQ(m_World.Page(kSecondPage), nullptr);
    EXPECT_TRUE(plat::IsWindow(m_App->GetMainWindow()));
    EXPECT_EQ(m_World.Page(kFirstPage), m_Page);
    EXPECT_EQ(m_App->GetFirstPage(), m_Page);
    plat::Message m;
    EXPECT_FALSE(plat::PeekMessage(&m, plat::kNoWindow, plat::WM_QUIT, plat::WM_QUIT, plat::PM_NOREMOVE));
}

TEST_F(NavigationTest, ActionsCloneAndCompareTheirFields) {
    StartWith({});
    std::uint32_t page = 4;
    QVCChangePageAction change{QVCActionName(static_cast<i32>(kChangePageAction))};
    change.SetTarget(&page, 3);
    QVCAction* copy = CopyAction(&change);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(static_cast<QVCChangePageAction*>(copy)->IsEqual(change));
    delete copy;

    i32 id = 7, message = 9;
    QVCSendMessageAction send{QVCActionName(static_cast<i32>(kSendMessageAction))};
    send.SetTarget(&id, &message, &send);
    copy = CopyAction(&send);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(static_cast<QVCSendMessageAction*>(copy)->IsEqual(send));
    EXPECT_EQ(copy->Execute(), 1); // no object of that id anywhere
    delete copy;

    QVCString text;
    change.Describe(&text);
    EXPECT_STREQ(text.GetBuffer(), "m_PageName, ");
}

TEST_F(NavigationTest, NavigationSoundPaths) {
    testsupport::TempDrive data('N');
    data.Write("NAV/CHIME.WAV", "RIFF");
    const QVCString folder(data.Path("").substr(0, 2).c_str());
    struct Case {
        const char* name;
        const char* path;
    } cases[] = {
        {"chime", "NAV\\chime"}, // the file exists (names ignore case)
        {"gong", ""},            // no such file: no sound
        {"@ding", "@ding"},      // a resource of the program: no file check
        {"..\\..\\secret", ""},  // not a plain file name
        {"@a:b", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(NavigationSoundPath(QVCString(c.name), folder).GetBuffer(), c.path) << c.name;
}

} // namespace
