// The dispatcher and the start-up chain in this process, on the sample title.
#include "engine/product.h"
#include "foundation/developer.h"
#include "platform/window/window_manager.h"
#include "sample_host.h"
#include "sample_title.h"
#include "shell/main_window_dispatcher.h"
#include "shell/window_class.h"

#include <gtest/gtest.h>

namespace {

using sampletitle::NavigationButtons;

class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        GetMainWindowDispatcher().Reset();
        ASSERT_TRUE(m_Host.Start());
        ASSERT_EQ(m_Host.ShownPage(), sampletitle::kFrontPage);
        m_Main = m_Host.App()->GetMainWindow();
    }
    void Click(int page) {
        const auto& b = NavigationButtons()[static_cast<std::size_t>(page)];
        m_Host.ClickClient(b.CentreX(), b.CentreY());
    }

    sampletitle::SampleHost m_Host;
    plat::WindowHandle m_Main = plat::kNoWindow;
};

TEST_F(DispatcherTest, ClicksChangePagesButNotWhileBusyOrJustAfter) {
    Click(sampletitle::kWorldPage);
    EXPECT_EQ(m_Host.ShownPage(), sampletitle::kWorldPage);
    EXPECT_EQ(m_Host.App()->GetBusyCount(), 0);
    EXPECT_EQ(m_Host.App()->IsChangingPage(), 0);

    // Busy: the click is dropped; inside the busy period's last window too, though handled after it.
    m_Host.App()->BeginBusy();
    Click(sampletitle::kSciencePage);
    EXPECT_EQ(m_Host.ShownPage(), sampletitle::kWorldPage);
    m_Host.App()->EndBusy();
    m_Host.Backend().Advance(600); // a second press there at once would be a double click
    Click(sampletitle::kSciencePage);
    EXPECT_EQ(m_Host.ShownPage(), sampletitle::kSciencePage);
}

TEST_F(DispatcherTest, TheClickThatReactivatesTheApplicationReachesNoObject) {
    m_Host.Input("0 deactivate\n");
    EXPECT_EQ(GetMainWindowDispatcher().IsApplicationActive(), 0);
    Click(sampletitle::kSportsPage); // activates the application, and only that
    EXPECT_EQ(GetMainWindowDispatcher().IsApplicationActive(), 1);
    EXPECT_EQ(m_Host.ShownPage(), sampletitle::kFrontPage);
    EXPECT_EQ(GetMainWindowDispatcher().IsJustActivated(), 0);
    m_Host.Backend().Advance(600);
    Click(sampletitle::kSportsPage);
    EXPECT_EQ(m_Host.ShownPage(), sampletitle::kSportsPage);
}

TEST_F(DispatcherTest, TheMainWindowIsNeverLargerThanTheScreenOfTheTitle) {
    plat::MinMaxInfo info;
    plat::SendMessage(m_Main, plat::WM_GETMINMAXINFO, 0, reinterpret_cast<plat::LParam>(&info));
    EXPECT_EQ(info.maxSize.x, 640);
    EXPECT_EQ(info.maxSize.y, 480);
    EXPECT_EQ(info.maxTrackSize.x, 640);
    EXPECT_EQ(info.maxTrackSize.y, 480);
}

TEST_F(DispatcherTest, ClosingTheMainWindowRemovesItsPageAndEndsTheLoop) {
    plat::SendMessage(m_Main, plat::WM_CLOSE, 0, 0);
    EXPECT_FALSE(plat::IsWindow(m_Main));
    EXPECT_EQ(m_Host.App()->GetPageCount(), 0);
    plat::Message m;
    bool quit = false;
    while (plat::PeekMessage(&m, plat::kNoWindow, 0, 0, plat::PM_REMOVE))
        quit = quit || m.message == plat::WM_QUIT;
    EXPECT_TRUE(quit);
}

// Maximise and restore from the system menu swallow the button-up that follows; any press or release of the
// right button ends that, whether or not the developer's menu is there to show.
TEST_F(DispatcherTest, RightButtonsEndTheSwallowedButtonUp) {
    ASSERT_EQ(IsDeveloperMode(), 0);
    for (const u32 message : {plat::WM_RBUTTONDOWN, plat::WM_RBUTTONUP, plat::WM_NCRBUTTONUP}) {
        plat::SendMessage(m_Main, plat::WM_SYSCOMMAND, plat::SC_RESTORE, 0);
        ASSERT_EQ(GetMainWindowDispatcher().IsSwallowingButtonUp(), 1);
        plat::SendMessage(m_Main, message, 0, plat::MakeLParam(5, 5));
        EXPECT_EQ(GetMainWindowDispatcher().IsSwallowingButtonUp(), 0) << std::hex << message;
    }
}

// Page windows keep their client area on a 4-pixel screen grid. The remainder of a position left of or
// above the origin is negative, so such a window moves towards the origin, by up to seven pixels.
TEST_F(DispatcherTest, WindowsAlignTheirClientAreaToFourPixels) {
    plat::WindowClass wc;
    wc.name = "AlignProbe";
    wc.proc = plat::DefWindowProc;
    ASSERT_TRUE(plat::RegisterClass(wc));
    const plat::WindowHandle w =
        plat::CreateWindowEx(0, "AlignProbe", "", plat::WS_POPUP, 0, 0, 50, 40, m_Main, nullptr);
    ASSERT_TRUE(plat::IsWindow(w));
    const struct {
        i32 from, to;
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 4}, {6, 4}, {7, 8}, {-1, 0}, {-3, 0}, {-4, -4},
                 {-5, 0}, {-6, 0}, {-8, -8}, {-9, -4}, {-10, -4}, {-11, -4}, {-12, -12}};
    for (const auto& c : cases) {
        plat::WindowPos pos{};
        pos.window = w;
        pos.x = c.from;
        pos.y = c.from;
        GetMainWindowDispatcher().OnWindowPosChanging(w, reinterpret_cast<plat::LParam>(&pos));
        EXPECT_EQ(pos.x, c.to) << c.from;
        EXPECT_EQ(pos.y, c.to) << c.from;
    }
    plat::DestroyWindow(w);
    plat::UnregisterClass("AlignProbe");
}

TEST(DispatcherStackTest, TheAccessorsSeeTheInnermostMessage) {
    QVCMainWindowDispatcher d;
    EXPECT_EQ(d.CurrentMessage(), 0u);
    d.PushMessage(plat::kNoWindow, 1, 2, 3);
    for (u32 level = 0; level < 12; ++level)
        d.PushMessage(plat::kNoWindow, 100 + level, level, level);
    EXPECT_EQ(d.CurrentMessage(), 111u); // deeper than the stack, the top entry is the innermost
    for (int level = 0; level < 12; ++level)
        d.PopMessage();
    d.PopMessage();
    EXPECT_EQ(d.CurrentMessage(), 0u);
    d.PushMessage(plat::kNoWindow, 5, 6, 7);
    d.PushMessage(plat::kNoWindow, 8, 9, 10);
    d.PopMessage();
    EXPECT_EQ(d.CurrentMessage(), 5u);
    EXPECT_EQ(d.CurrentWParam(), 6u);
    EXPECT_EQ(d.CurrentLParam(), 7);
}

plat::LResult OtherProc(plat::WindowHandle w, u32 m, plat::WParam wp, plat::LParam lp) {
    return plat::DefWindowProc(w, m, wp, lp);
}

TEST(WindowClassTest, AHigherPriorityReplacesTheClassOfItsNameAndALowerOneDoesNot) {
    ASSERT_NE(FindWindowClass(QVCString("video")), nullptr);
    const plat::WindowProc listed = FindWindowClass(QVCString("Video"))->m_WindowProc;
    QVCWindowClass video;
    video.m_Name = "VIDEO";
    video.m_WindowProc = OtherProc;
    static QVCWindowClassRegistration lower(video, -1); // registrations live as long as the program
    EXPECT_EQ(FindWindowClass(QVCString("Video"))->m_WindowProc, listed);
    {
        QVCWindowClassRegistration higher(video, 49);
        EXPECT_EQ(FindWindowClass(QVCString("Video"))->m_WindowProc, OtherProc);
    }
    EXPECT_EQ(FindWindowClass(QVCString("Video")), nullptr); // its removal takes the name out
    // Put the program's entry back for the tests that follow.
    QVCWindowClass original;
    original.m_Name = "Video";
    original.m_WindowProc = listed;
    original.m_Creator = CreatePlainWindowObject;
    static QVCWindowClassRegistration again(original, 0);
    EXPECT_EQ(FindWindowClass(QVCString("Video"))->m_WindowProc, listed);
}

} // namespace
