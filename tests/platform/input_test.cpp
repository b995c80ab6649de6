/*
 * Checks how scripted mouse, key and application input turns into window messages and into focus,
 * capture, activation and cursor state. A typical test makes its windows, pumps and clears the log
 * so that creation messages don't count, then queues timed input with Script and lets Pump deliver
 * it. Only then returns the logged records of the named messages and Messages just their codes,
 * both compared in order of arrival. Some tests act through direct calls instead and read the log
 * without pumping, which shows that those messages are sent inside the call. The frame and drag
 * tests also depend on hit-test answers, some of them supplied by a hook.
 */
#include "desktop_fixture.h"

using namespace plat;
using plat_test::DesktopTest;

namespace {

// Adds nothing to the fixture; it gives the suite its name and is the base of the parameterised
// double-click tests.
class InputTest : public DesktopTest {};

TEST_F(InputTest, FocusMessagesArriveBeforeSetFocusReturns) {
    const WindowHandle main = Make(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200});
    const WindowHandle a = Make(WS_CHILD | WS_VISIBLE, {0, 0, 50, 50}, main);
    const WindowHandle b = Make(WS_CHILD | WS_VISIBLE, {60, 0, 110, 50}, main);
    // The main window already has the focus from its creation, and making the two children did not
    // take it away.
    EXPECT_EQ(SetFocus(a), main);
    ClearLog();
    EXPECT_EQ(SetFocus(b), a);
    // There is no Pump between SetFocus and this read, so both messages must have been sent before
    // the call returned. Each one names the other window in wParam: the loser learns who gains the
    // focus, the gainer who lost it.
    auto log = Only({WM_KILLFOCUS, WM_SETFOCUS});
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].window, a);
    EXPECT_EQ(log[0].message, WM_KILLFOCUS);
    EXPECT_EQ(WindowFromParam(log[0].wParam), b);
    EXPECT_EQ(log[1].window, b);
    EXPECT_EQ(log[1].message, WM_SETFOCUS);
    EXPECT_EQ(WindowFromParam(log[1].wParam), a);

    ClearLog();
    SetFocus(b);
    EXPECT_TRUE(Only({WM_KILLFOCUS, WM_SETFOCUS}).empty()) << "no change, no messages";
    // Clearing and setting again runs the set-focus handler again.
    SetFocus(kNoWindow);
    EXPECT_EQ(GetFocus(), kNoWindow);
    // The log is not cleared after the focus was set to none, so the WM_KILLFOCUS expected below
    // comes from that call and the WM_SETFOCUS from this one.
    SetFocus(b);
    EXPECT_EQ(Messages({WM_KILLFOCUS, WM_SETFOCUS}), (std::vector<u32>{WM_KILLFOCUS, WM_SETFOCUS}));
}

TEST_F(InputTest, CaptureSendsMouseMessagesToTheCapturingWindow) {
    const WindowHandle a = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    const WindowHandle b = Make(WS_POPUP | WS_VISIBLE, {200, 0, 300, 100});
    Pump();
    EXPECT_EQ(SetCapture(a), kNoWindow);
    EXPECT_EQ(GetCapture(), a);
    // Both points lie inside b, which spans x from 200 to 300, yet a must get them while it holds
    // the capture. The client area of a starts at the screen's origin, so its client x stays 250
    // and 260, beyond its own width of 100.
    Script("0 move 250 50\n1 up left 260 40\n");
    ClearLog();
    Pump();
    auto log = Only({WM_MOUSEMOVE, WM_LBUTTONUP});
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].window, a);
    EXPECT_EQ(XFromLParam(log[0].lParam), 250);
    EXPECT_EQ(log[1].window, a);
    EXPECT_EQ(XFromLParam(log[1].lParam), 260);

    EXPECT_EQ(SetCapture(b), a);
    // Moving the capture directly to another window tells the one that loses it; the last such
    // record is the one from this call.
    EXPECT_EQ(Only({WM_CAPTURECHANGED}).back().window, a);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_TRUE(ReleaseCapture()) << "releasing nothing is fine";
    // With no capture left, the window under the point gets the message again: (20, 30) lies in a,
    // although b was the last to hold the capture.
    Script("0 move 20 30\n");
    ClearLog();
    Pump();
    log = Only({WM_MOUSEMOVE});
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].window, a);
    EXPECT_EQ(YFromLParam(log[0].lParam), 30);
}

// One double-click case: the input to play, the window class to play it on ("Log" takes double
// clicks, "Plain" does not) and the exact order of button messages expected. The name also becomes
// part of the test's name.
struct ClickCase {
    const char* name;
    const char* script;
    const char* cls;
    std::vector<u32> expected;
};

class DoubleClickTest : public InputTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(DoubleClickTest, GivesTheMessagesOfTheRule) {
    const ClickCase& c = GetParam();
    Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100}, kNoWindow, c.cls);
    Pump();
    ClearLog();
    Script(c.script);
    Pump();
    // Moves the clock past the latest scripted time, 501, so that a message still outstanding
    // after the first Pump shows up in the second and spoils the comparison.
    m_backend.Advance(2000);
    Pump();
    EXPECT_EQ(Messages({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}), c.expected) << c.name;
}

constexpr u32 D = WM_LBUTTONDOWN, U = WM_LBUTTONUP, DC = WM_LBUTTONDBLCLK;

// The cases fix both sides of each limit. A second click 500 after the first still counts as
// double, 501 does not; one pixel off on each axis is near enough, three pixels across is too far.
// In the triple case the second click uses up the pair, so the third starts afresh as a plain
// down, though it comes only 100 later.
INSTANTIATE_TEST_SUITE_P(
    Rule, DoubleClickTest,
    ::testing::Values(
        ClickCase{"double", "0 click left 10 10\n100 click left 11 9\n", "Log", {D, U, DC, U}},
        ClickCase{"at the time limit", "0 click left 10 10\n500 click left 10 10\n", "Log", {D, U, DC, U}},
        ClickCase{"too slow", "0 click left 10 10\n501 click left 10 10\n", "Log", {D, U, D, U}},
        ClickCase{"too far", "0 click left 10 10\n100 click left 13 10\n", "Log", {D, U, D, U}},
        ClickCase{"class without double clicks",
                  "0 click left 10 10\n100 click left 10 10\n",
                  "Plain",
                  {D, U, D, U}},
        ClickCase{"triple",
                  "0 click left 10 10\n100 click left 10 10\n200 click left 10 10\n",
                  "Log",
                  {D, U, DC, U, D, U}}),
    [](const ::testing::TestParamInfo<ClickCase>& i) {
        // GoogleTest allows only letters, digits and underscores in these names, so "too slow"
        // becomes "too_slow". Names must also stay distinct after the change.
        std::string n = i.param.name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

TEST_F(InputTest, AltF4BecomesACloseOfTheTopLevelWindow) {
    const WindowHandle main = Make(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200});
    const WindowHandle page = Make(WS_CHILD | WS_VISIBLE, {0, 0, 50, 50}, main);
    SetFocus(page);
    Pump();
    ClearLog();
    Script("0 keydown ALT\n10 key F4\n20 keyup ALT\n");
    Pump();
    // Two are expected because the Alt key going down is itself a system key; the second is F4.
    // Both go to the window with the focus, here the child.
    const auto sys = Only({WM_SYSKEYDOWN});
    ASSERT_EQ(sys.size(), 2u);
    EXPECT_EQ(sys[1].window, page);
    EXPECT_EQ(sys[1].wParam, VK_F4);
    EXPECT_TRUE(static_cast<std::uintptr_t>(sys[1].lParam) & (1u << 29)) << "the Alt bit";
    // The key went to the child, but the command goes to its top-level window, which then closes
    // and is destroyed in that order.
    const auto cmd = Only({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY});
    // A lower bound, since destroying the main window takes its child along and that may log a
    // further WM_DESTROY.
    ASSERT_GE(cmd.size(), 3u);
    EXPECT_EQ(cmd[0].window, main);
    EXPECT_EQ(cmd[0].wParam, SC_CLOSE);
    EXPECT_EQ(cmd[1].message, WM_CLOSE);
    EXPECT_EQ(cmd[2].message, WM_DESTROY);
    EXPECT_FALSE(IsWindow(main));
}

TEST_F(InputTest, F4WithoutAltIsAnOrdinaryKey) {
    const WindowHandle w = Make(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200});
    Pump();
    ClearLog();
    Script("0 key F4\n");
    Pump();
    // The system messages are in the filter to prove their absence: without Alt, F4 gives a plain
    // down and up and no close command.
    EXPECT_EQ(Messages({WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSCOMMAND}),
              (std::vector<u32>{WM_KEYDOWN, WM_KEYUP}));
    EXPECT_TRUE(IsWindow(w));
}

TEST_F(InputTest, TheCloseCommandGoesToTheMainWindow) {
    const WindowHandle main = Make(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200});
    // A second popup, made later and belonging to main, so that the command has a wrong window it
    // could go to.
    Make(WS_POPUP | WS_VISIBLE, {0, 0, 20, 20}, main);
    Pump();
    ClearLog();
    Script("0 close\n");
    Pump();
    const auto cmd = Only({WM_SYSCOMMAND});
    ASSERT_EQ(cmd.size(), 1u);
    EXPECT_EQ(cmd[0].window, main);
    EXPECT_EQ(cmd[0].wParam, SC_CLOSE);
    EXPECT_FALSE(IsWindow(main));
}

// A modal dialog or a print job disables the main window inside a call that goes on with the pages: a
// close asked for meanwhile waits for the window to take input again, while the rest of the input goes on.
TEST_F(InputTest, ACloseWaitsWhileTheMainWindowIsDisabled) {
    const WindowHandle main = Make(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200});
    const WindowHandle dialog = Make(WS_POPUP | WS_VISIBLE, {250, 0, 300, 50}, main);
    Pump();
    EnableWindow(main, false);
    ClearLog();
    // The click comes after the close in the script and falls in the dialog, which spans x from
    // 250 to 300. It must arrive although the close ahead of it is held back.
    Script("0 close\n1 click left 260 10\n");
    Pump();
    EXPECT_TRUE(Only({WM_SYSCOMMAND}).empty());
    EXPECT_EQ(Only({WM_LBUTTONDOWN}).size(), 1u);
    EXPECT_TRUE(IsWindow(main));
    // Enabling the window is enough to let the held close through: no new input is scripted before
    // the next Pump.
    EnableWindow(main, true);
    Pump();
    const auto cmd = Only({WM_SYSCOMMAND});
    ASSERT_EQ(cmd.size(), 1u);
    EXPECT_EQ(cmd[0].window, main);
    EXPECT_FALSE(IsWindow(main));
    // The dialog goes too, because it was made with the main window as its owner.
    EXPECT_FALSE(IsWindow(dialog));
}

TEST_F(InputTest, KeysTranslateIntoCharactersAndKeepTheirState) {
    const WindowHandle w = Make(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200});
    Pump();
    ClearLog();
    // Shift is down only for the second A and the 1, which gives 'a', then 'A' and '!'. RETURN
    // gives 13, the char entry delivers 0xE9 as it is, and LEFT gives no character. LEFT is never
    // released, so it still reads as down below, while Shift reads as up.
    Script("0 key A\n1 keydown SHIFT\n2 key A\n3 key 1\n4 keyup SHIFT\n5 key RETURN\n6 char 0xE9\n7 keydown "
           "LEFT\n");
    Pump();
    std::vector<WParam> chars;
    for (const auto& l : Only({WM_CHAR}))
        chars.push_back(l.wParam);
    EXPECT_EQ(chars, (std::vector<WParam>{'a', 'A', '!', 13, 0xE9}));
    // A negative key state means the key is down, as its high bit is set.
    EXPECT_LT(GetKeyState(VK_LEFT), 0);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    const auto left = Only({WM_KEYDOWN}).back();
    EXPECT_EQ(left.wParam, VK_LEFT);
    EXPECT_TRUE(static_cast<std::uintptr_t>(left.lParam) & (1u << 24)) << "an extended key";
    EXPECT_EQ(LoWord(static_cast<std::uintptr_t>(left.lParam)), 1) << "repeat count";
    (void)w;

    // The queue state follows retrieval; the asynchronous state follows arrival.
    Script("0 keydown CTRL\n");
    EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    Pump();
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
}

TEST_F(InputTest, ClickingAnInactiveWindowActivatesItAsAClick) {
    const WindowHandle a = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    const WindowHandle b = Make(WS_POPUP | WS_VISIBLE, {200, 0, 300, 100});
    // The window made last is the active one, so the click on a below has to change the
    // activation.
    EXPECT_EQ(GetActiveWindow(), b);
    Pump();
    ClearLog();
    Script("0 click left 10 10\n");
    Pump();
    // The order matters: b is told it goes inactive, then a that a click activates it, and only
    // then does a get the button message. LoWord picks out the activation code, as the high word
    // of wParam tells whether the window is minimised.
    const auto act = Only({WM_ACTIVATE, WM_LBUTTONDOWN});
    ASSERT_EQ(act.size(), 3u);
    EXPECT_EQ(act[0].window, b);
    EXPECT_EQ(LoWord(act[0].wParam), WA_INACTIVE);
    EXPECT_EQ(act[1].window, a);
    EXPECT_EQ(LoWord(act[1].wParam), WA_CLICKACTIVE);
    EXPECT_EQ(WindowFromParam(act[1].lParam), b);
    EXPECT_EQ(act[2].message, WM_LBUTTONDOWN);
    EXPECT_EQ(GetActiveWindow(), a);
}

TEST_F(InputTest, ApplicationActivationReachesEveryTopLevelWindow) {
    const WindowHandle a = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    const WindowHandle b = Make(WS_POPUP | WS_VISIBLE, {200, 0, 300, 100});
    Pump();
    ClearLog();
    Script("0 deactivate\n");
    Pump();
    EXPECT_FALSE(IsApplicationActive());
    EXPECT_EQ(GetActiveWindow(), kNoWindow);
    EXPECT_EQ(GetFocus(), kNoWindow);
    // One message for each of the two top-level windows, with 0 in wParam for going inactive and 1
    // for becoming active.
    auto app = Only({WM_ACTIVATEAPP});
    ASSERT_EQ(app.size(), 2u);
    EXPECT_EQ(app[0].wParam, 0u);
    ClearLog();
    Script("0 activate\n");
    Pump();
    EXPECT_TRUE(IsApplicationActive());
    EXPECT_EQ(GetActiveWindow(), b) << "the window active before comes back";
    app = Only({WM_ACTIVATEAPP});
    ASSERT_EQ(app.size(), 2u);
    EXPECT_EQ(app[1].wParam, 1u);
    (void)a;
}

TEST_F(InputTest, TheFramesCloseBoxAndCaptionAnswerTheMouse) {
    const WindowHandle w = Make(0x02CA0000 | WS_VISIBLE, {100, 100, 400, 300}); // caption and system menu
    Pump();
    // The points below are offset by the frame's thickness, so they hit the intended part whatever
    // the metric is. WM_NCHITTEST takes screen coordinates, hence the window's own 100 in each.
    const int f = GetSystemMetrics(SM_CXDLGFRAME);
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MakeLParam(200, 100 + f + 5)), HTCAPTION);
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MakeLParam(100 + f + 2, 100 + f + 5)), HTSYSMENU);
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MakeLParam(200, 200)), HTCLIENT);
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MakeLParam(100, 200)), HTBORDER);
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MakeLParam(50, 50)), HTNOWHERE);
    ClearLog();
    // Aims five pixels inside the frame at the top right, where the close box is. With a frame of
    // 3, for example, that is (392, 108).
    Script("0 click left " + std::to_string(400 - f - 5) + " " + std::to_string(100 + f + 5) + "\n");
    Pump();
    // The close command follows the button's release, not its press.
    EXPECT_EQ(Messages({WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_SYSCOMMAND, WM_CLOSE}),
              (std::vector<u32>{WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_SYSCOMMAND, WM_CLOSE}));
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(InputTest, TheUserMinimisesAndRestoresTheMainWindow) {
    const WindowHandle main = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    Pump();
    Script("0 minimize\n");
    Pump();
    EXPECT_TRUE(IsIconic(main));
    Script("0 restore\n");
    Pump();
    EXPECT_FALSE(IsIconic(main));
    EXPECT_EQ(GetActiveWindow(), main);
}

// A popup without a frame whose top 20 pixels act as its caption, as the engine's popups answer.
LResult CaptionHook(WindowHandle w, u32 msg, WParam, LParam lp, bool* handled) {
    // Other messages return with the handled flag left as it was; only the hit test sets it.
    if (msg != WM_NCHITTEST) return 0;
    *handled = true;
    // The hit test brings screen coordinates, while the caption strip is measured from the popup's
    // own corner. For a popup at (100, 100), a press at (150, 105) becomes (50, 5), the caption,
    // and one at (105, 105) becomes (5, 5), the system menu area.
    Point p{XFromLParam(lp), YFromLParam(lp)};
    ScreenToClient(w, &p);
    if (p.y < 20) return p.x < 20 ? HTSYSMENU : HTCAPTION;
    return HTCLIENT;
}

TEST_F(InputTest, DraggingTheCaptionMovesThePopup) {
    s_hook = CaptionHook;
    const WindowHandle w = Make(WS_POPUP | WS_VISIBLE, {100, 100, 300, 250});
    Pump();
    ClearLog();
    Script("0 down left 150 105\n10 move 160 110\n20 move 180 125\n30 up left 181 126\n");
    // Each turn moves the clock on by 10, the spacing of the script's four entries, so the drag
    // sees its input spread over time.
    for (int i = 0; i < 4; ++i) {
        Pump();
        m_backend.Advance(10);
    }
    Rect r;
    GetWindowRect(w, &r);
    // The release counts as the last move: from (150, 105) to (181, 126) is 31 across and 21 down,
    // added to the starting corner (100, 100). The size stays 200 by 150.
    EXPECT_EQ(r, (Rect{131, 121, 331, 271}));
    EXPECT_GE(Only({WM_MOVE}).size(), 2u);
    // Each announced change of position must also be completed, so the two counts agree.
    EXPECT_EQ(Only({WM_WINDOWPOSCHANGING}).size(), Only({WM_WINDOWPOSCHANGED}).size());
    EXPECT_EQ(GetCapture(), kNoWindow);
    EXPECT_EQ(Messages({WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}),
              (std::vector<u32>{WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}));
}

TEST_F(InputTest, ADragWhoseButtonNeverComesUpEndsWithTheScript) {
    s_hook = CaptionHook;
    const WindowHandle w = Make(WS_POPUP | WS_VISIBLE, {100, 100, 300, 250});
    Pump();
    Script("0 down left 150 105\n10 move 170 115\n");
    Pump(); // returns: the move loop does not wait for input that cannot come
    Rect r;
    GetWindowRect(w, &r);
    // The last move went 20 to the right, from 150 to 170, and stays in force although no release
    // ended the drag.
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(GetCapture(), kNoWindow);
}

TEST_F(InputTest, AButtonUpFollowsADownOnTheSystemMenuArea) {
    s_hook = CaptionHook;
    const WindowHandle w = Make(WS_POPUP | WS_VISIBLE, {100, 100, 300, 250});
    Pump();
    ClearLog();
    // A press on the system menu area must not swallow its release: the up arrives as a non-client
    // message with the same hit code. A single click there leaves the window open.
    Script("0 down left 105 105\n50 up left 105 105\n");
    Pump();
    const auto nc = Only({WM_NCLBUTTONDOWN, WM_NCLBUTTONUP});
    ASSERT_EQ(nc.size(), 2u);
    EXPECT_EQ(nc[0].wParam, static_cast<WParam>(HTSYSMENU));
    EXPECT_EQ(nc[1].message, WM_NCLBUTTONUP);
    EXPECT_EQ(nc[1].wParam, static_cast<WParam>(HTSYSMENU));
    EXPECT_EQ(XFromLParam(nc[1].lParam), 105) << "screen coordinates";
    EXPECT_TRUE(IsWindow(w));
}

TEST_F(InputTest, DisabledWindowsGetNoInput) {
    const WindowHandle w = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    const WindowHandle c = Make(WS_CHILD | WS_VISIBLE, {10, 10, 50, 50}, w);
    Pump();
    // EnableWindow returns whether the window was disabled before the call, hence false the first
    // time and true the second.
    EXPECT_FALSE(EnableWindow(c, false));
    EXPECT_TRUE(EnableWindow(c, false));
    ClearLog();
    Script("0 click left 20 20\n");
    Pump();
    auto log = Only({WM_LBUTTONDOWN});
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].window, w) << "the parent takes the click";
    ClearLog();
    EnableWindow(w, false);
    // This point lies outside the child, on the disabled window itself, which has no parent to
    // take the click, so nobody gets it.
    Script("0 click left 80 80\n");
    Pump();
    EXPECT_TRUE(Only({WM_LBUTTONDOWN}).empty());
    // The log was cleared just before the window was disabled, so this one message comes from that
    // call.
    EXPECT_EQ(Only({WM_ENABLE}).size(), 1u);
}

TEST_F(InputTest, TheCursorIsTrackedAndSet) {
    Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    Script("0 move 40 50\n");
    Pump();
    Point p;
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p, (Point{40, 50}));
    EXPECT_EQ(m_backend.CursorId(), IDC_ARROW);
    const CursorHandle wait = LoadSystemCursor(IDC_WAIT);
    // Loading the same system cursor again gives the same handle, which lets the checks compare
    // handles directly.
    EXPECT_EQ(LoadSystemCursor(IDC_WAIT), wait);
    EXPECT_EQ(SetCursor(wait), LoadSystemCursor(IDC_ARROW));
    EXPECT_EQ(GetCursor(), wait);
    EXPECT_EQ(m_backend.CursorId(), IDC_WAIT);
    const u32 pixels[4] = {0xFF000000, 0xFFFFFFFF, 0, 0xFF000000};
    const CursorHandle own = CreateCursor(1, 1, 2, 2, pixels);
    SetCursor(own);
    EXPECT_TRUE(m_backend.CursorVisible());
    // Destroying the cursor in use leaves no cursor set. Its handle is dead afterwards, so a
    // second destroy fails.
    EXPECT_TRUE(DestroyCursor(own));
    EXPECT_EQ(GetCursor(), kNoCursor);
    EXPECT_FALSE(DestroyCursor(own));
    EXPECT_EQ(SetCursor(own), kNoCursor);
    // ShowCursor keeps a count and returns its new value: hiding takes it from 0 to -1, showing
    // brings it back to 0.
    EXPECT_EQ(ShowCursor(false), -1);
    EXPECT_EQ(ShowCursor(true), 0);
}

} // namespace
