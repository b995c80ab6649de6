/*
 * Drives the window manager through its public calls on a desktop that the fixture provides, and
 * compares return values, geometry, screen pixels and logged messages with what is expected. The
 * window procedure logs what it receives and consults s_hook, through which a test watches or
 * answers a message; these hooks capture nothing, so they hand results back through statics.
 * Creating a window itself sends messages and leaves areas to paint, so tests clear the log or
 * pump before the step they measure where that would blur the result. The last test uses no
 * fixture and makes its calls while no desktop runs.
 */
#include "desktop_fixture.h"

using namespace plat;
using plat_test::DesktopTest;

namespace {

class WindowsTest : public DesktopTest {};

constexpr u32 kMainStyle = 0x02CA0000; // clip children, caption, system menu, minimise box

TEST_F(WindowsTest, CreationSendsItsMessagesInOrderWithTheCreationParameter) {
    // Static because the hook captures nothing and can reach the test's results in no other way.
    static void* seen = nullptr;
    s_hook = [](WindowHandle, u32 msg, WParam, LParam lp, bool*) -> LResult {
        // lp holds a CreateStruct for this message; for other messages it means something else, so
        // the cast must stay behind the check.
        if (msg == WM_CREATE) seen = reinterpret_cast<CreateStruct*>(lp)->createParams;
        return 0;
    };
    int object = 0;
    const WindowHandle w =
        CreateWindowEx(0, "log", "Title", WS_POPUP | WS_VISIBLE, 5, 6, 70, 80, kNoWindow, &object);
    ASSERT_NE(w, kNoWindow) << "class names ignore case";
    EXPECT_EQ(seen, &object);
    // The first list picks which logged messages count, the second is the order they must have. A
    // message outside the list does not disturb the comparison.
    EXPECT_EQ(Messages({WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_ACTIVATEAPP, WM_ACTIVATE,
                        WM_SETFOCUS}),
              (std::vector<u32>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_ACTIVATEAPP,
                                WM_ACTIVATE, WM_SETFOCUS}));
    EXPECT_EQ(GetActiveWindow(), w);
    EXPECT_EQ(GetFocus(), w);
    char title[16];
    // The answer counts the characters without the terminator, so "Title" gives 5 while the buffer
    // needs 6.
    EXPECT_EQ(GetWindowText(w, title, sizeof title), 5);
    EXPECT_STREQ(title, "Title");
    EXPECT_EQ(FindWindow("LOG", "title"), w);
    EXPECT_EQ(FindWindow("Plain", nullptr), kNoWindow);
    EXPECT_EQ(CreateWindowEx(0, "Missing", "", WS_POPUP, 0, 0, 1, 1, kNoWindow, nullptr), kNoWindow);
    EXPECT_EQ(CreateWindowEx(0, "Log", "", WS_CHILD, 0, 0, 1, 1, kNoWindow, nullptr), kNoWindow)
        << "a child needs a parent";
}

TEST_F(WindowsTest, CreateFailsWhenTheProcedureRefuses) {
    // The hook's answer replaces the normal handling when handled is set, so the -1 below refuses
    // WM_CREATE and the other messages run their usual course.
    s_hook = [](WindowHandle, u32 msg, WParam, LParam, bool* handled) -> LResult {
        *handled = msg == WM_CREATE;
        return -1;
    };
    EXPECT_EQ(Make(WS_POPUP | WS_VISIBLE, {0, 0, 10, 10}), kNoWindow);
    // The window existed by the time WM_CREATE was refused, so it is torn down with exactly one
    // WM_DESTROY, although the caller never gets a handle.
    EXPECT_EQ(Messages({WM_DESTROY}).size(), 1u);
}

TEST_F(WindowsTest, RectanglesAndConversionsThroughNestedClientAreas) {
    const WindowHandle main = Make(kMainStyle | WS_VISIBLE, {10, 20, 410, 320});
    const WindowHandle page = Make(WS_CHILD | WS_VISIBLE, {30, 40, 230, 240}, main);
    // Three levels, each placed in the client area of the one before. The border takes one pixel
    // per side, so the 100 by 100 window has a client area of 98 by 98.
    const WindowHandle inner = Make(WS_CHILD | WS_VISIBLE | WS_BORDER, {5, 6, 105, 106}, page);
    Rect r;
    ASSERT_TRUE(GetWindowRect(main, &r));
    EXPECT_EQ(r, (Rect{10, 20, 410, 320}));
    const int frame = GetSystemMetrics(SM_CXDLGFRAME);
    const int top = frame + GetSystemMetrics(SM_CYCAPTION);
    ASSERT_TRUE(GetClientRect(main, &r));
    // The window is 400 by 300. The frame comes off both sides and the bottom, and frame plus
    // caption off the top; the client rectangle itself starts at 0, 0.
    EXPECT_EQ(r, (Rect{0, 0, 400 - 2 * frame, 300 - top - frame}));
    EXPECT_TRUE(GetWindowLong(main, GWL_EXSTYLE) & WS_EX_WINDOWEDGE);
    ASSERT_TRUE(GetWindowRect(page, &r));
    // A child's rectangle is given in its parent's client area, so the screen position adds the
    // main window's corner and its frame, and vertically the caption too.
    EXPECT_EQ(r, (Rect{10 + frame + 30, 20 + top + 40, 10 + frame + 230, 20 + top + 240}));
    ASSERT_TRUE(GetClientRect(inner, &r));
    EXPECT_EQ(r, (Rect{0, 0, 98, 98}));

    Point p{0, 0};
    ASSERT_TRUE(ClientToScreen(inner, &p));
    // The client origin of the innermost window adds up the offsets of all three levels, with the
    // last 1 for its own border.
    EXPECT_EQ(p, (Point{10 + frame + 30 + 5 + 1, 20 + top + 40 + 6 + 1}));
    ASSERT_TRUE(ScreenToClient(page, &p));
    // p still holds the screen point from above. Seen from the page, what remains is the inner
    // window's position plus its border: 5 + 1 and 6 + 1.
    EXPECT_EQ(p, (Point{6, 7}));
    Point pts[2] = {{1, 2}, {-3, -4}};
    // Both points shift by the same offset, 36 across and 47 down, since inner's client origin
    // lies there in main's client area. So (1, 2) becomes (37, 49) and the negative (-3, -4)
    // becomes (33, 43), without being cut to the client area.
    ASSERT_TRUE(MapWindowPoints(inner, main, pts, 2));
    EXPECT_EQ(pts[0], (Point{30 + 5 + 1 + 1, 40 + 6 + 1 + 2}));
    EXPECT_EQ(pts[1], (Point{30 + 5 + 1 - 3, 40 + 6 + 1 - 4}));

    // The point is (10, 10) in the page's client area, inside the inner window that starts at (5,
    // 6). The next one, (150, 150), lies beyond its far corner at (105, 106), so the page answers.
    EXPECT_EQ(WindowFromPoint({10 + frame + 30 + 10, 20 + top + 40 + 10}), inner);
    EXPECT_EQ(WindowFromPoint({10 + frame + 30 + 150, 20 + top + 40 + 150}), page);
    EXPECT_EQ(WindowFromPoint({12, 22}), main);
    EXPECT_EQ(WindowFromPoint({600, 400}), kNoWindow);
    ShowWindow(inner, SW_HIDE);
    EXPECT_EQ(WindowFromPoint({10 + frame + 30 + 10, 20 + top + 40 + 10}), page);
    EXPECT_EQ(GetParent(inner), page);
    EXPECT_TRUE(IsChild(main, inner));
    EXPECT_EQ(GetAncestor(inner, GA_ROOT), main);
}

TEST_F(WindowsTest, ShowAndHideAnswerThePreviousVisibility) {
    const WindowHandle w = Make(WS_POPUP, {0, 0, 10, 10});
    // The return value tells whether the window was visible before the call, not whether the call
    // worked, so the first show answers false.
    EXPECT_FALSE(ShowWindow(w, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_TRUE(ShowWindow(w, SW_SHOW));
    EXPECT_TRUE(ShowWindow(w, SW_HIDE));
    EXPECT_FALSE(ShowWindow(w, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(w));
    const WindowHandle child = Make(WS_CHILD | WS_VISIBLE, {0, 0, 5, 5}, w);
    EXPECT_FALSE(IsWindowVisible(child)) << "a hidden parent hides its children";
    ShowWindow(w, SW_SHOWNORMAL);
    ShowWindow(w, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(w));
    // A minimised window takes no hits, and neither does its child, though the child's own visible
    // style was never cleared. Restoring brings the child back without a call for it.
    EXPECT_EQ(WindowFromPoint({2, 2}), kNoWindow);
    ShowWindow(w, SW_RESTORE);
    EXPECT_FALSE(IsIconic(w));
    EXPECT_EQ(WindowFromPoint({2, 2}), child);
}

TEST_F(WindowsTest, ZOrderKeepsTopmostAndOwnedWindowsAbove) {
    const WindowHandle owner = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    const WindowHandle popup = Make(WS_POPUP | WS_VISIBLE, {10, 10, 60, 60}, owner);
    const WindowHandle other = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    // The window created last lies on top, so it hides the popup at this point even though the
    // popup is above its owner.
    EXPECT_EQ(WindowFromPoint({20, 20}), other);
    EXPECT_EQ(GetParent(popup), owner);
    EXPECT_EQ(GetWindowLong(popup, GWL_HWNDPARENT), ToParam(owner));
    SetActiveWindow(owner); // activation raises the owner, and its popup with it
    EXPECT_EQ(WindowFromPoint({20, 20}), popup);
    // (80, 80) lies outside the popup but inside both large windows, so this shows that the owner
    // itself rose above the other one.
    EXPECT_EQ(WindowFromPoint({80, 80}), owner);
    SetWindowPos(other, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(WindowFromPoint({20, 20}), other);
    SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(WindowFromPoint({20, 20}), other) << "a topmost window stays above";
    // Sending a topmost window to the bottom also takes its topmost state away, which the style
    // check at the end confirms; otherwise it would still cover the popup.
    SetWindowPos(other, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(WindowFromPoint({20, 20}), popup);
    EXPECT_FALSE(GetWindowLong(other, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(WindowsTest, PositionChangesHonourTheChangingHandler) {
    const WindowHandle w = Make(WS_POPUP | WS_VISIBLE, {0, 0, 50, 50});
    // Like the engine's alignment, the handler snaps x to a multiple of 4.
    s_hook = [](WindowHandle, u32 msg, WParam, LParam lp, bool* handled) -> LResult {
        // The handler edits the proposed position in place through lp before the move happens.
        // With SWP_NOMOVE set, x carries no position and is left alone.
        if (msg != WM_WINDOWPOSCHANGING) return 0;
        auto* wp = reinterpret_cast<WindowPos*>(lp);
        if (!(wp->flags & SWP_NOMOVE)) wp->x -= wp->x % 4;
        *handled = true;
        return 0;
    };
    ClearLog();
    // The request for x = 13 becomes 13 - 13 % 4 = 12. The width stays 60, so the right edge lands
    // on 72, not 73. SWP_NOZORDER makes the kNoWindow argument irrelevant.
    ASSERT_TRUE(SetWindowPos(w, kNoWindow, 13, 7, 60, 40, SWP_NOZORDER));
    Rect r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r, (Rect{12, 7, 72, 47}));
    const auto moves = Only({WM_MOVE});
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(XFromLParam(moves[0].lParam), 12);
    EXPECT_EQ(Only({WM_SIZE}).size(), 1u);
    ClearLog();
    // The window already has this rectangle, and 12 is a multiple of 4, so the handler changes
    // nothing either.
    MoveWindow(w, 12, 7, 60, 40, true);
    EXPECT_TRUE(Only({WM_MOVE, WM_SIZE}).empty()) << "nothing changed";
}

TEST_F(WindowsTest, MovesCarryTheirPixelsAndRepaintOnlyWhatWasHidden) {
    const WindowHandle back = Make(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200});
    WindowClass red{"Red", plat_test::LoggingProc};
    // A colour of its own lets the pixel checks below tell this window's background from the one
    // behind.
    red.background = 249;
    ASSERT_TRUE(RegisterClass(red));
    const WindowHandle front = Make(WS_POPUP | WS_VISIBLE, {0, 0, 50, 50}, kNoWindow, "Red");
    // Painting what creation left invalid empties the update regions, so what is found after a
    // move comes from that move.
    Pump();
    Region update;
    MoveWindow(front, 100, 100, 50, 50, false);
    EXPECT_FALSE(GetUpdateRegion(back, &update)) << "without repaint the caller repaints";
    EXPECT_FALSE(GetUpdateRegion(front, &update));
    EXPECT_EQ(GetScreen()->PixelAt(10, 10), 249) << "nothing was drawn";
    // A null window invalidates the whole screen, which clears away the stale pixels left at the
    // old place before the next step is measured.
    InvalidateRect(kNoWindow, nullptr, true); // the caller's repaint
    Pump();

    MoveWindow(front, 0, 0, 50, 50, true);
    ASSERT_TRUE(GetUpdateRegion(back, &update));
    EXPECT_EQ(update, Region(Rect{100, 100, 150, 150}));
    Pump();
    // The window goes from (0, 0) to (20, 10) and overlaps its old place. Screen point (60, 50)
    // was outside the old rectangle and is inside the new one, so its colour proves that the
    // pixels were carried along without a paint message.
    ASSERT_TRUE(MoveWindow(front, 20, 10, 50, 50, true));
    EXPECT_FALSE(GetUpdateRegion(front, &update)) << "all of it was on view: its pixels moved with it";
    EXPECT_EQ(GetScreen()->PixelAt(60, 50), 249);
    ASSERT_TRUE(GetUpdateRegion(back, &update));
    // What the back window must repaint is the old rectangle less the new one, an L shape of the
    // top 10 rows and the left 20 columns.
    Region uncovered(Rect{0, 0, 50, 50});
    uncovered.Subtract(Rect{20, 10, 70, 60});
    EXPECT_EQ(update, uncovered);

    // A part that was covered comes out invalid.
    Pump();
    // The front window spans x from 20 to 70 and the cover starts at 60, so the front's client
    // columns 40 to 50 are hidden and have no pixels on screen to carry along.
    const WindowHandle cover = Make(WS_POPUP | WS_VISIBLE, {60, 0, 100, 100});
    Pump();
    // The new place starts at y = 100, where the cover ends. The whole window is then on view, but
    // the strip that was hidden has to be painted.
    SetWindowPos(front, kNoWindow, 20, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(GetUpdateRegion(front, &update));
    EXPECT_EQ(update, Region(Rect{40, 0, 50, 50})) << "client coordinates of the once covered strip";
    (void)cover;
}

TEST_F(WindowsTest, ExtremeCoordinatesAreClampedNotOverflowed) {
    const WindowHandle w = Make(WS_POPUP | WS_VISIBLE, {0, 0, 10, 10});
    // Position and size are each clamped to the 16-bit range and a negative height becomes 0. So
    // the left edge is 32767, the right edge 32767 + 32767 = 65534, and top and bottom are both
    // -32768.
    ASSERT_TRUE(MoveWindow(w, 0x7FFFFFF0, -0x7FFFFFF0, 0x7FFFFFFF, -5, true));
    Rect r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r, (Rect{32767, -32768, 32767 + 32767, -32768}));
    Point p{0x7FFFFFFF, -0x7FFFFFFF};
    EXPECT_TRUE(ClientToScreen(w, &p)); // wraps like the original's arithmetic, without overflow
    EXPECT_TRUE(CreateCaret(w, 0x7FFFFFFF, 0x7FFFFFFF));
    EXPECT_TRUE(SetCaretPos(0x7FFFFFFF, 0x7FFFFFFF));
    PresentScreen();
    // The width of this rectangle, 4294967294, does not fit a signed 32-bit number, so code that
    // computes right minus left without clamping first would overflow.
    const Rect huge{-0x7FFFFFFF, -0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
    EXPECT_TRUE(InvalidateRect(w, &huge, true));
    EXPECT_TRUE(ValidateRect(w, &huge));
}

TEST_F(WindowsTest, SubclassingReplacesAndChainsTheProcedure) {
    static WindowProc previous = nullptr;
    static int seen = 0;
    const WindowHandle w = Make(WS_POPUP, {0, 0, 10, 10});
    // The new procedure calls through previous, which is assigned after SetWindowProc returns. No
    // message may reach the window in between, or the chain would call a null procedure.
    previous = SetWindowProc(w, [](WindowHandle h, u32 m, WParam wp, LParam lp) -> LResult {
        if (m == WM_USER) ++seen;
        return CallWindowProc(previous, h, m, wp, lp);
    });
    EXPECT_EQ(previous, &plat_test::LoggingProc);
    ClearLog();
    SendMessage(w, WM_USER, 0, 0);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(Only({WM_USER}).size(), 1u) << "the previous procedure still ran";
    EXPECT_EQ(GetWindowLong(w, GWL_WNDPROC), reinterpret_cast<LParam>(GetWindowProc(w)));
}

TEST_F(WindowsTest, ExtraWordsHoldPointers) {
    const WindowHandle w = Make(WS_POPUP, {0, 0, 10, 10});
    int object = 0;
    // SetWindowLong answers the value it replaces, here the initial 0. The word must be as wide as
    // a pointer, or the address read back would differ.
    EXPECT_EQ(SetWindowLong(w, 0, reinterpret_cast<LParam>(&object)), 0);
    EXPECT_EQ(reinterpret_cast<int*>(GetWindowLong(w, 0)), &object);
    // A failed write also answers 0, so the read that follows is needed to show that nothing was
    // stored.
    EXPECT_EQ(SetWindowLong(w, 1, 5), 0) << "outside the class's words";
    EXPECT_EQ(GetWindowLong(w, 1), 0);
    EXPECT_EQ(GetWindowLong(w, GWL_STYLE) & WS_POPUP, static_cast<LParam>(WS_POPUP));
}

TEST_F(WindowsTest, ParentChangeMovesTheWindowIntoTheNewClientArea) {
    const WindowHandle a = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    const WindowHandle b = Make(WS_POPUP | WS_VISIBLE, {200, 200, 300, 300});
    const WindowHandle c = Make(WS_CHILD | WS_VISIBLE, {10, 10, 20, 20}, a);
    EXPECT_EQ(SetParent(c, b), a);
    Rect r;
    GetWindowRect(c, &r);
    // The child keeps its position relative to its parent, so (10, 10) inside b is (210, 210) on
    // the screen.
    EXPECT_EQ(r, (Rect{210, 210, 220, 220}));
    // c is now a child of b, so putting b under c would make each its own ancestor, and walks up
    // the parents would not end.
    EXPECT_EQ(SetParent(b, c), kNoWindow) << "no loops";
    EXPECT_EQ(WindowFromPoint({215, 215}), c);
}

TEST_F(WindowsTest, DestroyedHandlesStaySafe) {
    const WindowHandle owner = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    const WindowHandle child = Make(WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, owner);
    const WindowHandle popup = Make(WS_POPUP | WS_VISIBLE, {0, 0, 10, 10}, owner);
    static WindowHandle ownerDuringDestroy;
    static WindowHandle s_popup;
    s_popup = popup;
    s_hook = [](WindowHandle w, u32 msg, WParam, LParam, bool*) -> LResult {
        // The owner link must still be readable while the popup handles WM_DESTROY, since a
        // program may want to reach the owner there. The value is kept for a check after the
        // handles are dead.
        if (msg == WM_DESTROY && w == s_popup)
            ownerDuringDestroy = WindowFromParam(GetWindowLong(w, GWL_HWNDPARENT));
        return 0;
    };
    // A posted message and a running timer are left pending on purpose. Both have to vanish with
    // the window, which the message loop further down checks.
    PostMessage(owner, WM_USER, 0, 0);
    SetTimer(owner, 1, 10);
    ClearLog();
    ASSERT_TRUE(DestroyWindow(owner));
    const auto destroyed = Only({WM_DESTROY});
    ASSERT_EQ(destroyed.size(), 3u);
    EXPECT_EQ(destroyed[0].window, popup) << "owned windows go first";
    EXPECT_EQ(destroyed[1].window, owner) << "then the window, then its children";
    EXPECT_EQ(destroyed[2].window, child);
    EXPECT_EQ(ownerDuringDestroy, owner);

    // A stale handle must make each call answer failure and leave capture and focus alone, because
    // programs keep handles longer than windows live.
    for (WindowHandle h : {owner, child, popup}) {
        EXPECT_FALSE(IsWindow(h));
        EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
        EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
        Rect r;
        EXPECT_FALSE(GetWindowRect(h, &r));
        EXPECT_EQ(SetWindowLong(h, 0, 1), 0);
        EXPECT_FALSE(DestroyWindow(h));
        EXPECT_FALSE(ShowWindow(h, SW_SHOW));
        EXPECT_FALSE(InvalidateRect(h, nullptr, true));
        EXPECT_EQ(SetCapture(h), kNoWindow);
        EXPECT_EQ(SetFocus(h), kNoWindow);
        EXPECT_EQ(GetFocus(), kNoWindow);
    }
    // 100 ms on the headless clock is ten periods of the 10 ms timer, so a timer that outlived its
    // window would show up in the loop below.
    m_backend.Advance(100);
    Message m;
    while (PeekMessage(&m, kNoWindow, 0, 0, PM_REMOVE)) {
        EXPECT_NE(m.window, owner);
    }
    // The slots come back with new handles; the old ones still name nothing.
    const WindowHandle again = Make(WS_POPUP, {0, 0, 10, 10});
    EXPECT_NE(again, owner);
    EXPECT_NE(again, child);
    EXPECT_NE(again, popup);
    EXPECT_FALSE(IsWindow(owner));
    EXPECT_FALSE(UnregisterClass("Log")) << "a window of the class still lives";
    DestroyWindow(again);
    EXPECT_TRUE(UnregisterClass("Log"));
}

TEST_F(WindowsTest, DestroyingInsideItsOwnDestroyMessageIsHarmless) {
    s_hook = [](WindowHandle w, u32 msg, WParam, LParam, bool*) -> LResult {
        if (msg == WM_DESTROY) {
            // The destruction is already under way, so the nested call answers false and does
            // nothing, while the outer one finishes and answers true.
            EXPECT_FALSE(DestroyWindow(w));
        }
        return 0;
    };
    const WindowHandle w = Make(WS_POPUP | WS_VISIBLE, {0, 0, 10, 10});
    EXPECT_TRUE(DestroyWindow(w));
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(WindowsTest, ActivationMovesToTheOwnerWhenAPopupCloses) {
    const WindowHandle owner = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    const WindowHandle popup = Make(WS_POPUP | WS_VISIBLE, {0, 0, 10, 10}, owner);
    // The popup was shown last and so took the activation; closing it must hand both activation
    // and focus to its owner, not leave them on a dead handle.
    EXPECT_EQ(GetActiveWindow(), popup);
    DestroyWindow(popup);
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(GetFocus(), owner);
}

} // namespace

namespace {

// Every call is safe, and answers failure, before a desktop starts.
TEST(NoDesktopTest, CallsFailQuietly) {
    // This test has no fixture, so it relies on no earlier test having left a desktop running. If
    // one had, the results below would mean nothing.
    ASSERT_FALSE(IsDesktopRunning());
    // A handle that is not kNoWindow, so calls get past a plain null check and have to notice that
    // there is no desktop.
    const WindowHandle w = static_cast<WindowHandle>(0x100000002);
    WindowClass c{"X", plat_test::LoggingProc};
    EXPECT_FALSE(RegisterClass(c));
    EXPECT_EQ(CreateWindowEx(0, "X", "", WS_POPUP, 0, 0, 1, 1, kNoWindow, nullptr), kNoWindow);
    EXPECT_FALSE(DestroyWindow(w));
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(SetParent(w, kNoWindow), kNoWindow);
    EXPECT_EQ(GetParent(w), kNoWindow);
    EXPECT_EQ(FindWindow(nullptr, nullptr), kNoWindow);
    EXPECT_EQ(WindowFromPoint({1, 1}), kNoWindow);
    EXPECT_FALSE(SetWindowPos(w, HWND_TOP, 0, 0, 1, 1, 0));
    EXPECT_FALSE(ShowWindow(w, SW_SHOW));
    EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessage(w, WM_USER, 0, 0));
    // There is no queue to hold the quit message, so the PeekMessage below finds nothing.
    // GetMessage answers false, which ends an ordinary message loop instead of blocking it.
    PostQuitMessage(0);
    Message m;
    EXPECT_FALSE(PeekMessage(&m, kNoWindow, 0, 0, PM_REMOVE));
    EXPECT_FALSE(GetMessage(&m, kNoWindow, 0, 0));
    EXPECT_FALSE(WaitMessage());
    EXPECT_EQ(DispatchMessage(&m), 0);
    EXPECT_FALSE(TranslateMessage(&m));
    EXPECT_FALSE(InvalidateRect(w, nullptr, true));
    EXPECT_FALSE(InvalidateRect(kNoWindow, nullptr, true));
    EXPECT_FALSE(UpdateWindow(w));
    PaintStruct ps;
    EXPECT_FALSE(BeginPaint(w, &ps));
    EXPECT_FALSE(EndPaint(w, &ps));
    DrawTarget t;
    EXPECT_FALSE(GetDrawTarget(w, DrawArea::Client, &t));
    // These two calls return nothing to check. What matters is that they come back, as a wait for
    // a frame without a clock behind it could hang.
    PresentScreen();
    WaitForNextFrame();
    EXPECT_EQ(SetTimer(w, 1, 10), 0u);
    EXPECT_FALSE(KillTimer(w, 1));
    EXPECT_EQ(SetCapture(w), kNoWindow);
    EXPECT_FALSE(ReleaseCapture());
    EXPECT_EQ(SetFocus(w), kNoWindow);
    EXPECT_EQ(SetActiveWindow(w), kNoWindow);
    EXPECT_FALSE(SetForegroundWindow(w));
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);
    Point p;
    EXPECT_FALSE(GetCursorPos(&p));
    EXPECT_FALSE(SetCursorPos(1, 1));
    EXPECT_FALSE(CreateCaret(w, 1, 1));
    EXPECT_FALSE(ShowCaret(w));
    EXPECT_EQ(LoadSystemCursor(IDC_ARROW), kNoCursor);
    EXPECT_EQ(SetCursor(kNoCursor), kNoCursor);
    // The screen width has an answer even without a desktop, unlike the tick count, which stays 0,
    // and the screen, which is null.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetTickCount(), 0u);
    EXPECT_EQ(GetScreen(), nullptr);
    EXPECT_TRUE(MapWindowPoints(kNoWindow, kNoWindow, &p, 1) == false);
}

} // namespace
