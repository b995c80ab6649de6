#include "app_fixture.h"
#include "engine/action_scheduler.h"
#include "engine/page_definition.h"
#include "engine/panel_object.h"
#include "engine/product_definition.h"
#include "platform/window/window_manager.h"
#include "shell/main_window_dispatcher.h"

#include <gtest/gtest.h>

using namespace apptest;

namespace {

// The procedure a page window had before the test gave the program's own dispatcher its closes.
plat::WindowProc g_PlainPageProc = nullptr;

plat::LResult ClosingPageProc(plat::WindowHandle w, u32 message, plat::WParam wParam, plat::LParam lParam) {
    if (message == plat::WM_CLOSE || message == plat::WM_SYSCOMMAND)
        return GetMainWindowDispatcher().Dispatch(w, message, wParam, lParam);
    return plat::CallWindowProc(g_PlainPageProc, w, message, wParam, lParam);
}

class PageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_World.Start(1));
        m_World.Pump();
        m_App = m_World.App();
        m_First = m_World.Page(kFirstPage);
    }
    // Opens the page as an action would: with a busy level of its own, which the opening ends.
    QVCPage* Open(i32 id) {
        m_App->BeginBusy();
        if (!m_App->OpenPageById(id, 0, 0, 0, nullptr)) return nullptr;
        m_World.Pump();
        return m_World.Page(id);
    }
    plat::Point ToScreen(plat::WindowHandle w, int x, int y) {
        plat::Point p{x, y};
        plat::ClientToScreen(w, &p);
        return p;
    }
    std::string At(const char* what, plat::Point p) {
        return "0 " + std::string(what) + " " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    }

    AppFixture m_World;
    QVCProduct* m_App = nullptr;
    QVCPage* m_First = nullptr;
};

TEST_F(PageTest, ChildPageOpensInAChildWindowOfItsOpener) {
    enginetest::Log().clear();
    QVCPage* child = Open(kChildPage);
    ASSERT_NE(child, nullptr);
    EXPECT_NE(dynamic_cast<QVCChildPage*>(child), nullptr);
    EXPECT_TRUE(plat::IsChild(m_App->GetMainWindow(), child->GetWindow()));
    EXPECT_EQ(child->GetOwnerPage(), m_First);
    EXPECT_TRUE(m_First->HasChild(child));
    EXPECT_EQ(m_App->GetCurrentPage(), m_First);
    EXPECT_EQ(m_App->GetActivePage(), m_First); // a child page is never the active one
    EXPECT_EQ(child->GetOffsetTo(m_First), QVCPoint(20, 30));
    plat::Rect client;
    plat::GetClientRect(child->GetWindow(), &client);
    EXPECT_EQ(client.Width(), 100); // the template's size
    EXPECT_EQ(client.Height(), 80);

    const plat::Point inside = ToScreen(child->GetWindow(), 5, 5);
    EXPECT_EQ(m_World.ScreenPixel(inside.x, inside.y), 9);
    // Its "on_open" reaches the current page's handlers, not the child's own definition's.
    EXPECT_TRUE(m_World.Logged("action 100"));
    EXPECT_FALSE(m_World.Logged("action 300"));
    EXPECT_EQ(m_App->GetBusyCount(), 0);

    // Closing it: the window goes and the opener is current again.
    m_App->SetCurrentPage(child);
    const plat::WindowHandle window = child->GetWindow();
    m_First->CloseChildPages(0);
    EXPECT_EQ(m_World.Page(kChildPage), nullptr);
    EXPECT_FALSE(plat::IsWindow(window));
    EXPECT_EQ(m_App->GetCurrentPage(), m_First);
    EXPECT_FALSE(m_First->HasChild(child));
}

TEST_F(PageTest, ClosingRules) {
    QVCPage* child = Open(kChildPage);
    QVCPage* independent = Open(kIndependentPage);
    QVCPage* survivor = Open(kSurvivorPage);
    QVCPage* floating = Open(kFloatingPage);
    ASSERT_TRUE(child && independent && survivor && floating);
    EXPECT_EQ(m_First->GetChildren().GetCount(), 4);
    EXPECT_TRUE(floating->SurvivesOwner()); // floating implies surviving
    EXPECT_EQ(m_App->GetFloatingList().GetFirst(), floating);
    EXPECT_TRUE(m_First->AnyChildClosesWithOwner());

    // Without force: the independent page stays a child, survivors go to the kept list, the rest close.
    m_First->CloseChildPages(0);
    EXPECT_EQ(m_World.Page(kChildPage), nullptr);
    EXPECT_EQ(m_World.Page(kIndependentPage), independent);
    EXPECT_TRUE(m_First->HasChild(independent));
    EXPECT_EQ(m_World.Page(kSurvivorPage), survivor);
    EXPECT_EQ(m_World.Page(kFloatingPage), floating);
    EXPECT_FALSE(m_First->HasChild(survivor));
    EXPECT_EQ(m_App->GetKeptList().GetCount(), 2);
    EXPECT_FALSE(m_First->AnyChildClosesWithOwner());

    // With force the independent page closes as well.
    m_First->CloseChildPages(1);
    EXPECT_EQ(m_World.Page(kIndependentPage), nullptr);
    EXPECT_EQ(m_App->GetPageCount(), 3);

    // A closed kept page leaves every list.
    QVCPage::ClosePage(floating);
    EXPECT_EQ(m_App->GetFloatingList().GetCount(), 0);
    EXPECT_EQ(m_App->GetKeptList().GetCount(), 1);
    EXPECT_EQ(m_App->GetClosingPages(), 0);
}

TEST_F(PageTest, FloatingPageIsAdoptedByItsOwnersOwner) {
    QVCPage* independent = Open(kIndependentPage);
    ASSERT_NE(independent, nullptr);
    m_App->SetCurrentPage(independent); // as a click on it would
    QVCPage* floating = Open(kFloatingPage);
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(floating->GetOwnerPage(), independent);

    QVCPage::ClosePage(independent);
    EXPECT_EQ(m_World.Page(kIndependentPage), nullptr);
    ASSERT_EQ(m_World.Page(kFloatingPage), floating);
    EXPECT_EQ(floating->GetOwnerPage(), m_First);
    EXPECT_TRUE(m_First->HasChild(floating));
    EXPECT_EQ(m_App->GetKeptList().GetCount(), 0);
    EXPECT_EQ(m_App->GetFloatingList().GetFirst(), floating);
}

TEST_F(PageTest, ChildWhoseOpenerClosedFirstNeverLeavesAClosedPageCurrent) {
    // The current page survives its owner, so the child's owner becomes that owner while the current page
    // stays its opener; the opener then closes without the child.
    QVCPage* survivor = Open(kSurvivorPage);
    ASSERT_NE(survivor, nullptr);
    m_App->SetCurrentPage(survivor);
    QVCPage* child = Open(kChildPage);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(static_cast<QVCChildPage*>(child)->GetOpener(), survivor);
    EXPECT_EQ(child->GetOwnerPage(), m_First);
    EXPECT_EQ(m_App->GetCurrentPage(), m_First);

    QVCPage::ClosePage(survivor);
    EXPECT_EQ(static_cast<QVCChildPage*>(child)->GetOpener(), nullptr);
    ASSERT_EQ(m_World.Page(kChildPage), child);
    m_App->SetCurrentPage(child);
    QVCPage::ClosePage(child);
    ASSERT_NE(m_App->GetCurrentPage(), nullptr);
    EXPECT_TRUE(m_App->IsPageOpen(m_App->GetCurrentPage()));
    EXPECT_EQ(m_App->GetCurrentPage(), m_First);
}

TEST_F(PageTest, PaintingComposesInTheDepthItsPanelsAsk) {
    ASSERT_FALSE(m_World.m_Drawing.m_PageOffscreens.empty());
    for (u16 deep : m_World.m_Drawing.m_PageOffscreens)
        EXPECT_EQ(deep, 0);
    QVCPage* deep = Open(kDeepPage);
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(m_World.m_Drawing.m_PageOffscreens.back(), 1);

    // Nothing damaged: success without composing.
    const size_t made = m_World.m_Drawing.m_PageOffscreens.size();
    EXPECT_EQ(m_First->Paint(nullptr, 1), 1);
    EXPECT_EQ(m_World.m_Drawing.m_PageOffscreens.size(), made);

    // A page whose definition is not ready paints nothing.
    m_First->GetPageDefinition()->ClearReady();
    EXPECT_EQ(m_First->Paint(nullptr, 1), 0);
    m_First->GetPageDefinition()->SetReady();
}

TEST_F(PageTest, PageWithoutSizeTakesItsOnlyPanelsExtent) {
    m_World.Shutdown();
    m_World.Build();
    auto& child = m_World.m_Product.m_Templates[kChildTemplate - 1];
    child.m_Width = child.m_Height = 0;
    child.m_Panels[0].m_Width = child.m_Panels[0].m_Height = 0;
    testsupport::PageRecord page;
    page.m_Name = "Sized by its panel";
    page.m_TemplateId = kChildTemplate;
    testsupport::PanelRecord panel{0, 5, {}, {}, {}};
    enginetest::ObjectSpec box;
    box.id = 3;
    box.rect = QVCRect(0, 0, 33, 22);
    testsupport::RecordWriter w;
    enginetest::WriteObject(w, box);
    panel.m_Objects.emplace_back(enginetest::kBoxClass, w.Data());
    page.m_Panels = {{1, panel}};
    m_World.m_Objects[kChildPage] = testsupport::WritePageRecord(page, false);
    ASSERT_TRUE(m_World.Start(1));
    m_World.Pump();
    m_App = m_World.App();
    QVCPage* sized = Open(kChildPage);
    ASSERT_NE(sized, nullptr);
    plat::Rect client;
    plat::GetClientRect(sized->GetWindow(), &client);
    EXPECT_EQ(client.Width(), 33);
    EXPECT_EQ(client.Height(), 22);
}

TEST_F(PageTest, MouseReachesThePanelUnderIt) {
    const plat::WindowHandle main = m_App->GetMainWindow();
    enginetest::Log().clear();
    m_World.Input(At("move", ToScreen(main, 20, 20)) + At("click left", ToScreen(main, 250, 150)));
    EXPECT_TRUE(m_World.Logged("enter 7"));
    EXPECT_TRUE(m_World.Logged("leave 7"));
    EXPECT_TRUE(m_World.Logged("click 5"));
    EXPECT_TRUE(m_World.Logged("action 50"));
    EXPECT_EQ(m_App->GetBusyCount(), 0);

    // A closing panel ends the walk: the panel after it never sees the mouse.
    enginetest::Log().clear();
    m_First->FindPanel(1)->StopDrawing();
    m_World.Input(At("move", ToScreen(main, 330, 10)));
    EXPECT_FALSE(m_World.Logged("enter 11"));
    EXPECT_EQ(m_First->PanelAt(QVCPoint(330, 10)), m_First->FindPanel(2));
}

// A handler that starts actions while the queue is full has the waiting messages handled at once; a request
// to close the page among them waits until the handler is over, and then closes it.
TEST_F(PageTest, AClosePostedBeforeTheQueueFilledWaitsForTheHandlerThatStartsActions) {
    const struct {
        const char* name;
        u32 message;
        plat::WParam wParam;
    } cases[] = {{"WM_CLOSE", plat::WM_CLOSE, 0}, {"SC_CLOSE", plat::WM_SYSCOMMAND, plat::SC_CLOSE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVCPage* child = Open(kChildPage);
        ASSERT_NE(child, nullptr);
        const plat::WindowHandle window = child->GetWindow();
        g_PlainPageProc = plat::SetWindowProc(window, ClosingPageProc);
        ASSERT_TRUE(plat::PostMessage(window, c.message, c.wParam, 0));
        int filler = 0;
        while (plat::PostMessage(m_App->GetMainWindow(), plat::WM_NULL, 0, 0))
            ++filler;
        ASSERT_GT(filler, 0);
        m_App->SetCurrentPage(child); // its definition's handler, which logs 300, runs
        enginetest::Log().clear();

        child->FireEvent(OnOpenEvent(), 0);

        EXPECT_EQ(m_World.Page(kChildPage), child); // still open while its handler ran
        EXPECT_TRUE(m_App->GetScheduler()->IsPosted());
        m_World.Pump();
        EXPECT_EQ(m_World.Page(kChildPage), nullptr);
        EXPECT_FALSE(plat::IsWindow(window));
        EXPECT_TRUE(m_World.Logged("action 300"));
        EXPECT_EQ(m_App->GetCurrentPage(), m_First);
    }
}

// A run of the scheduler may still wait in the queue when the scheduler was flushed after it was posted. A
// handler that starts actions while the queue is full leaves it there: the actions, among them one that
// closes the handler's page, run after the handler is over.
TEST_F(PageTest, ARunWaitingInAFullQueueLeavesTheHandlersActionsForAfterTheHandler) {
    m_World.Shutdown();
    m_World.Build();
    testsupport::PageRecord page;
    page.m_Name = "Closes itself";
    page.m_PageType = kChildPageType;
    page.m_TemplateId = kChildTemplate;
    const bool headers = ClassHeadersEnabled() != 0;
    page.m_Handlers = {testsupport::HandlerRecord{
        enginetest::kOnOpen,
        {{kClosePageAction,
          testsupport::RecordWriter(headers).ClassHeader("QVCClosePageAction").U32(kChildPage).Data()},
         {enginetest::kLogAction, testsupport::RecordWriter().I16(301).Data()}}}};
    m_World.m_Objects[kChildPage] = testsupport::WritePageRecord(page, headers);
    ASSERT_TRUE(m_World.Start(1));
    m_World.Pump();
    m_App = m_World.App();
    QVCPage* child = Open(kChildPage);
    ASSERT_NE(child, nullptr);
    QVCActionScheduler* scheduler = m_App->GetScheduler();
    scheduler->PostRunActions();
    scheduler->Flush(0);
    ASSERT_FALSE(scheduler->IsPosted()); // its message still waits
    while (plat::PostMessage(m_App->GetMainWindow(), plat::WM_NULL, 0, 0)) {
    }
    m_App->SetCurrentPage(child);
    enginetest::Log().clear();

    child->FireEvent(OnOpenEvent(), 0);

    EXPECT_EQ(m_World.Page(kChildPage), child);
    EXPECT_TRUE(enginetest::Log().empty());
    EXPECT_TRUE(scheduler->IsPosted());
    m_World.Pump();
    EXPECT_EQ(m_World.Page(kChildPage), nullptr);
    EXPECT_TRUE(m_World.Logged("action 301"));
}

} // namespace
