/*
 * Tests how a page window opens and closes: the outlines that zoom between two rectangles, the
 * navigation animation, and the sounds chosen for them. Apart from the plain geometry test, the
 * cases run in a started application whose data folder holds two sound files, and they judge an
 * effect by elapsed ticks, screen contents and logged calls. Sounds arrive through a plain
 * function pointer, so the list they land in is shared by the tests and is emptied before each
 * fixture test. The fake animation's settings are static too, and a case that changes them puts
 * them back.
 */
#include "app_fixture.h"
#include "engine/change_page_action.h"
#include "engine/page_window.h"
#include "foundation/registry.h"
#include "platform/window/window_manager.h"

#include <gtest/gtest.h>

using namespace apptest;

namespace {

std::vector<std::string>& Played() {
    static std::vector<std::string> played;
    return played;
}
void RecordSound(const QVCString& path) {
    Played().push_back(path.GetBuffer());
}

TEST(ZoomBoxTest, OutlinesRunFromTheFirstRectangleToTheSecond) {
    // The start is an empty rectangle, and bottom is 100 in both, so that edge has to stay still
    // while the other three move.
    const QVCRect point(100, 100, 100, 100), window(0, 0, 200, 100);
    const QVCZoomBox growing(point, window, 1);
    const QVCZoomBox shrinking(window, point, 0);
    EXPECT_EQ(growing.GetRect(0), point);
    EXPECT_EQ(growing.GetRect(9), window);
    EXPECT_EQ(shrinking.GetRect(0), window);
    EXPECT_EQ(shrinking.GetRect(9), point);
    EXPECT_EQ(growing.GetRect(7), QVCRect(50, 50, 150, 100));   // 50 %
    EXPECT_EQ(growing.GetRect(1), QVCRect(99, 99, 101, 100));   // 1 %: slow at first
    // Left covers 30 of its 100 units in this one step and right falls from 200 to 170, while the
    // growing box covers only 1 unit in its first step.
    EXPECT_EQ(shrinking.GetRect(1), QVCRect(30, 30, 170, 100)); // 70 % of the way back: fast at first
    // Terms are cut to 16 bits each.
    const QVCZoomBox wide(QVCRect(0, 0, 0, 0), QVCRect(0, 0, 70000, 10), 1);
    // The cast keeps the low 16 bits, so the expected right edge is 70000 - 65536 = 4464.
    EXPECT_EQ(wide.GetRect(9).right, static_cast<i16>(70000));
}

class PageWindowTest : public ::testing::Test {
protected:
    // No flight.ani is written here: two tests add it themselves, and the last one depends on its
    // absence. The bell has no file either.
    void SetUp() override {
        RegisterTransitionNameWithText(QVCString("zoomdoor"), kZoomBoxTransition, QVCString("door"));
        RegisterTransitionNameWithText(QVCString("resdoor"), 5, QVCString("@bell"));
        RegisterTransitionNameWithText(QVCString("navflight"), kNavAnimationTransition, QVCString("flight"));
        m_World.m_Drive.Write("DATA/NAV/door.wav", "RIFF");
        m_World.m_Drive.Write("DATA/NAV/rdoor.wav", "RIFF");
        m_World.m_Shell.m_DataPath = m_World.m_Drive.Path("DATA").c_str();
        // A fatal failure here skips the test body, so no test runs against an application that
        // did not start.
        ASSERT_TRUE(m_World.Start(1));
        m_World.Pump();
        m_App = m_World.App();
        m_Zoom = FindTransitionNameId(QVCString("zoomdoor"));
        Played().clear();
        SetNavigationSoundPlayer(&RecordSound);
    }
    // The player is set through a free function and outlives the fixture, so it has to be taken
    // out again or later sounds would still reach RecordSound.
    void TearDown() override { SetNavigationSoundPlayer(nullptr); }
    plat::Point ToScreen(int x, int y) {
        plat::Point p{x, y};
        plat::ClientToScreen(m_App->GetMainWindow(), &p);
        return p;
    }
    // The screen as palette indexes.
    std::vector<u8> Screen() {
        // Copies every row into one vector, so that two calls compare the whole screen for exact
        // equality; any unrelated drawing between them would break the comparison as well.
        plat::Screen& s = *plat::GetScreen();
        std::vector<u8> pixels;
        for (int y = 0; y < s.Height(); ++y)
            pixels.insert(pixels.end(), s.Row(y), s.Row(y) + s.Width());
        return pixels;
    }

    AppFixture m_World;
    QVCProduct* m_App = nullptr;
    i32 m_Zoom = -1;
};

TEST_F(PageWindowTest, TransitionSoundsAreChosenByTheTransitionsText) {
    const QVCString data = m_World.m_Drive.Path("DATA").c_str();
    struct Case {
        const char* text;
        u16 closing;
        const char* path;
    };
    // Closing puts an r before the name, and behind the @ where there is one. A plain name needs
    // its file in NAV, so "gone" gives an empty path, while "@bell" is accepted with no file
    // present. Text with a backslash gives an empty path in both forms.
    const Case cases[] = {
        {"door", 0, "NAV\\door"},    {"door", 1, "NAV\\rdoor"}, {"@bell", 0, "@bell"}, {"@bell", 1, "@rbell"},
        {"gone", 0, ""},             {"", 0, ""},               {"..\\x", 0, ""},       {"@a\\b", 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(TransitionSoundPath(QVCString(c.text), c.closing, data).GetBuffer(), c.path) << c.text;
}

TEST_F(PageWindowTest, ZoomingWindowGrowsFromTheClickAndShrinksBackWithItsSounds) {
    m_App->SetLastMouseDownPoint(QVCPoint(30, 40));
    const std::vector<u8> before = Screen();
    const u32 start = plat::GetTickCount();
    const u32 presents = m_World.m_Backend.PresentCount();
    QVCPoint origin;
    const plat::WindowHandle w = OpenPageWindow(QVCString(), 100, 80, 120, 90, m_App->GetMainWindow(), m_Zoom,
                                                &origin, plat::WS_POPUP);
    ASSERT_TRUE(plat::IsWindow(w));
    const plat::Point click = ToScreen(30, 40);
    EXPECT_EQ(origin, QVCPoint(click.x, click.y)); // the caller learns where the box started
    EXPECT_GE(plat::GetTickCount() - start, 550u); // ten outlines 50 ms apart
    EXPECT_GE(m_World.m_Backend.PresentCount() - presents, 10u); // every step reached the screen
    EXPECT_EQ(m_App->GetBusyCount(), 0);
    EXPECT_EQ(Played(), std::vector<std::string>{"NAV\\door"});
    // This also needs the new window itself to leave the screen alone; its style is WS_POPUP
    // without WS_VISIBLE.
    EXPECT_EQ(Screen(), before); // every outline inverted twice

    // The origin filled in by the opening call is handed back, which gives the closing effect the
    // point to shrink to.
    EXPECT_EQ(ClosePageWindow(w, m_Zoom, &origin), 1);
    EXPECT_FALSE(plat::IsWindow(w));
    EXPECT_EQ(Played(), (std::vector<std::string>{"NAV\\door", "NAV\\rdoor"}));
    EXPECT_EQ(ClosePageWindow(w, m_Zoom, &origin), 0); // gone already
    EXPECT_EQ(m_App->GetBusyCount(), 0);

    // A silent application plays no sound; a window made while a popup makes its window has no effect.
    m_App->SetSilent(1);
    m_App->SetCreatingPageWindow(1);
    const u32 quiet = plat::GetTickCount();
    const plat::WindowHandle again = OpenPageWindow(QVCString(), 0, 0, 10, 10, m_App->GetMainWindow(),
                                                    m_Zoom, nullptr, plat::WS_POPUP);
    EXPECT_TRUE(plat::IsWindow(again));
    EXPECT_LT(plat::GetTickCount() - quiet, 50u);
    // Still two entries: neither the second close of the dead window nor the silent opening added
    // a sound.
    EXPECT_EQ(Played().size(), 2u);
    m_App->SetCreatingPageWindow(0);
    ClosePageWindow(again, 0, nullptr);
}

TEST_F(PageWindowTest, TheOutlinesShowWhileTheBoxZoomsAndOtherMessagesAreHandled) {
    // A window whose timer looks at the screen while the effect runs.
    static std::vector<u8> s_Before;
    static int s_Ticks = 0, s_Changed = 0;
    // The statics keep their values when the test is repeated in one process, so the counts start
    // from zero here.
    s_Ticks = s_Changed = 0;
    plat::WindowClass probe;
    probe.name = "ZoomProbe";
    // A lambda can become a plain window procedure only without captures, which is why the
    // counters and the reference picture are statics.
    probe.proc = [](plat::WindowHandle w, u32 m, plat::WParam wp, plat::LParam lp) -> plat::LResult {
        if (m != plat::WM_TIMER) return plat::DefWindowProc(w, m, wp, lp);
        ++s_Ticks;
        plat::Screen& screen = *plat::GetScreen();
        std::vector<u8> now;
        for (int y = 0; y < screen.Height(); ++y)
            now.insert(now.end(), screen.Row(y), screen.Row(y) + screen.Width());
        s_Changed += now != s_Before;
        return 0;
    };
    ASSERT_TRUE(plat::RegisterClass(probe));
    const plat::WindowHandle w =
        plat::CreateWindowEx(0, "ZoomProbe", "", plat::WS_POPUP, 0, 0, 1, 1, plat::kNoWindow, nullptr);
    ASSERT_TRUE(plat::SetTimer(w, 1, 100));
    // Taken after the probe window exists, so that the window itself cannot count as a change.
    s_Before = Screen();
    PlayZoomBox(QVCRect(100, 100, 100, 100), QVCRect(50, 50, 300, 200), 1);
    plat::KillTimer(w, 1);
    plat::DestroyWindow(w);
    plat::UnregisterClass("ZoomProbe");
    // Without this lower bound the next check would pass with 0 == 0 if no timer message had been
    // handled at all.
    EXPECT_GE(s_Ticks, 4); // the timer's messages were handled meanwhile
    EXPECT_EQ(s_Changed, s_Ticks); // and each time outlines were on the screen
    EXPECT_EQ(Screen(), s_Before); // none is left
}

TEST_F(PageWindowTest, MessagesThatNeverStopCannotHoldTheZoomBoxUp) {
    // A window that posts itself a message each time it gets one.
    plat::WindowClass chatty;
    chatty.name = "ZoomChatty";
    chatty.proc = [](plat::WindowHandle w, u32 m, plat::WParam wp, plat::LParam lp) -> plat::LResult {
        // Each message handled puts the next one into the queue, so a loop that works until the
        // queue is empty would never return.
        if (m == plat::WM_USER + 7) plat::PostMessage(w, m, 0, 0);
        return plat::DefWindowProc(w, m, wp, lp);
    };
    ASSERT_TRUE(plat::RegisterClass(chatty));
    const plat::WindowHandle w =
        plat::CreateWindowEx(0, "ZoomChatty", "", plat::WS_POPUP, 0, 0, 1, 1, plat::kNoWindow, nullptr);
    plat::PostMessage(w, plat::WM_USER + 7, 0, 0);
    const std::vector<u8> before = Screen();
    // Returning at all is the main check: a failure shows as a test that hangs, not as a failed
    // expectation.
    PlayZoomBox(QVCRect(10, 10, 10, 10), QVCRect(0, 0, 100, 100), 1);
    EXPECT_EQ(Screen(), before);
    plat::DestroyWindow(w);
    plat::UnregisterClass("ZoomChatty");
}

TEST_F(PageWindowTest, AQuitDuringTheZoomBoxReachesTheMainLoop) {
    // The quit is already waiting when the effect starts, so the box has to notice it early
    // instead of playing for its half second.
    plat::PostQuitMessage(3);
    const u32 start = plat::GetTickCount();
    PlayZoomBox(QVCRect(0, 0, 0, 0), QVCRect(0, 0, 100, 100), 1);
    EXPECT_LT(plat::GetTickCount() - start, 50u); // the effect ends at once
    plat::Message m;
    // The quit must still be found with its exit code after the effect has seen it. PM_REMOVE then
    // takes it out, so that it does not stay behind in the queue.
    ASSERT_TRUE(plat::PeekMessage(&m, plat::kNoWindow, plat::WM_QUIT, plat::WM_QUIT, plat::PM_REMOVE));
    EXPECT_EQ(m.wParam, 3u);
}

TEST_F(PageWindowTest, TheNavigationAnimationPlaysToItsEndBeforeTheWindowOpens) {
    m_World.m_Drive.Write("DATA/NAV/flight.ani", "ANI");
    const i32 nav = FindTransitionNameId(QVCString("navflight"));
    enginetest::Log().clear();
    enginetest::FakeAnimation::s_Frames = 5;
    const plat::WindowHandle capture = plat::GetCapture();
    const u32 start = plat::GetTickCount();
    const plat::WindowHandle w =
        OpenPageWindow(QVCString(), 0, 0, 50, 50, m_App->GetMainWindow(), nav, nullptr, plat::WS_POPUP);
    // The count is static, so it goes back to 0 before the checks; otherwise the next animation
    // made would run for five frames too.
    enginetest::FakeAnimation::s_Frames = 0;
    EXPECT_TRUE(plat::IsWindow(w));
    // The whole log is compared, so the order of the calls counts, and there must be no "pause",
    // the entry that ends the log of a stalled animation.
    EXPECT_EQ(enginetest::Log(),
              (std::vector<std::string>{"wait 0", "setup nav\\flight 0 -1 1 at 0,0", "transparent", "execute"}));
    EXPECT_GE(plat::GetTickCount() - start, 5u * 16u); // a display frame between the looks at the animation
    EXPECT_EQ(plat::GetCapture(), capture);            // the capture is given back
    EXPECT_EQ(m_App->GetBusyCount(), 0);
    ClosePageWindow(w, nav, nullptr);
}

TEST_F(PageWindowTest, AStalledNavigationAnimationIsNotWaitedForWithoutEnd) {
    m_World.m_Drive.Write("DATA/NAV/flight.ani", "ANI");
    const i32 nav = FindTransitionNameId(QVCString("navflight"));
    enginetest::Log().clear();
    enginetest::FakeAnimation::s_Frames = 1 << 30; // it says it runs, and never gets on
    enginetest::FakeAnimation::s_Stalled = true;
    const u32 start = plat::GetTickCount();
    const plat::WindowHandle w =
        OpenPageWindow(QVCString(), 0, 0, 50, 50, m_App->GetMainWindow(), nav, nullptr, plat::WS_POPUP);
    enginetest::FakeAnimation::s_Frames = 0;
    enginetest::FakeAnimation::s_Stalled = false;
    EXPECT_TRUE(plat::IsWindow(w));
    const u32 waited = plat::GetTickCount() - start;
    // The wait is given up after about five seconds without progress. The upper bound allows one
    // second for the steps around it, and the window opens all the same.
    EXPECT_GE(waited, 5000u);
    EXPECT_LT(waited, 6000u);
    EXPECT_EQ(enginetest::Log().back(), "pause");
    EXPECT_EQ(m_App->GetBusyCount(), 0);
    ClosePageWindow(w, nav, nullptr);
}

TEST_F(PageWindowTest, WithoutTheAnimationFileTheNavigationAnimationOpensThePlainWindow) {
    const i32 nav = FindTransitionNameId(QVCString("navflight"));
    const plat::WindowHandle w =
        OpenPageWindow(QVCString(), 0, 0, 50, 50, m_App->GetMainWindow(), nav, nullptr, plat::WS_POPUP);
    EXPECT_TRUE(plat::IsWindow(w));
    ClosePageWindow(w, nav, nullptr);
    // Without a current page no window opens.
    QVCPage* current = m_App->SetCurrentPage(nullptr);
    EXPECT_EQ(OpenPageWindow(QVCString(), 0, 0, 50, 50, m_App->GetMainWindow(), nav, nullptr, plat::WS_POPUP),
              plat::kNoWindow);
    m_App->SetCurrentPage(current);
    // The early return without a page has to give back its busy level just as the full path does.
    EXPECT_EQ(m_App->GetBusyCount(), 0);
}

} // namespace
