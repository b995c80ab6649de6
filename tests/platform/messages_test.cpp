/*
 * Checks how the message queue orders, filters, time-stamps and delivers messages to windows on a
 * test desktop. Tests post, send or schedule messages, then take them back with PeekMessage,
 * GetMessage or Drain, which empties the queue into a list of message numbers. Timers fall due
 * when m_backend.Advance moves the virtual clock, so their timing is exact. Sent messages skip
 * retrieval; they are seen through the log, or answered by a handler placed in s_hook.
 */
#include "desktop_fixture.h"

#include <thread>

using namespace plat;
using plat_test::DesktopTest;

namespace {

class MessagesTest : public DesktopTest {};

// Nothing is dispatched here, so a paint is validated by hand: an area left invalid would yield
// WM_PAINT again and the loop would not end.
std::vector<u32> Drain(WindowHandle filter = kNoWindow, u32 min = 0, u32 max = 0) {
    std::vector<u32> got;
    Message m;
    while (PeekMessage(&m, filter, min, max, PM_REMOVE)) {
        got.push_back(m.message);
        if (m.message == WM_PAINT) ValidateRect(m.window, nullptr);
    }
    return got;
}

TEST_F(MessagesTest, RetrievalKeepsPostedInputQuitPaintTimerOrder) {
    const WindowHandle w = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    Drain();
    // The sources are filled in nearly the reverse of the expected order, so the result can't come
    // from the order of these calls. The timer is due after 10 and the clock moves 20, so it
    // already waits when the rest arrive.
    ASSERT_NE(SetTimer(w, 0, 10), 0u);
    m_backend.Advance(20);
    InvalidateRect(w, nullptr, false);
    Script("0 down left 10 10\n");
    PostQuitMessage(3);
    PostMessage(w, WM_USER + 1, 0, 0);
    // The higher number is posted first, so a queue sorted by number instead of by arrival would
    // fail.
    PostMessage(w, WM_USER, 0, 0);

    // A send made while all of these wait is handled at once.
    ClearLog();
    SendMessage(w, WM_USER + 5, 0, 0);
    ASSERT_EQ(Messages({WM_USER + 5}).size(), 1u);

    EXPECT_EQ(Drain(), (std::vector<u32>{WM_USER + 1, WM_USER, WM_LBUTTONDOWN, WM_QUIT, WM_PAINT, WM_TIMER}));
}

TEST_F(MessagesTest, FiltersLeaveOtherMessagesWaiting) {
    const WindowHandle a = Make(WS_POPUP, {0, 0, 10, 10});
    const WindowHandle b = Make(WS_POPUP, {0, 0, 10, 10});
    PostMessage(a, WM_USER, 1, 0);
    PostMessage(b, WM_USER + 1, 2, 0);
    PostMessage(a, MM_WOM_DONE, 3, 0);
    PostQuitMessage(0);
    Message m;
    ASSERT_TRUE(PeekMessage(&m, kNoWindow, MM_WOM_DONE, MM_WOM_DONE, PM_REMOVE));
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_FALSE(PeekMessage(&m, kNoWindow, MM_WOM_DONE, MM_WOM_DONE, PM_REMOVE))
        << "no quit through a filter";
    // PM_NOREMOVE leaves the message in place, so the next call finds it again and only the one
    // after that comes back empty.
    ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 1u);
    ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessage(&m, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(Drain(), (std::vector<u32>{WM_USER, WM_QUIT}));
}

TEST_F(MessagesTest, GetMessageEndsOnQuitAndStampsTimes) {
    const WindowHandle w = Make(WS_POPUP, {0, 0, 10, 10});
    const u32 t0 = GetTickCount();
    PostMessage(w, WM_USER, 0, 7);
    // The clock moves between post and retrieval, so a stamp taken at retrieval would read t0 + 40
    // and fail.
    m_backend.Advance(40);
    PostQuitMessage(5);
    Message m;
    ASSERT_TRUE(GetMessage(&m, kNoWindow, 0, 0));
    EXPECT_EQ(m.lParam, 7);
    EXPECT_EQ(m.time, t0);
    EXPECT_EQ(GetMessageTime(), t0);
    // GetMessage returns false for the quit but still fills the record; the exit code 5 arrives in
    // wParam.
    EXPECT_FALSE(GetMessage(&m, kNoWindow, 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 5u);
}

TEST_F(MessagesTest, NestedSendsAreSynchronousAndReentrant) {
    static WindowHandle a, b;
    a = Make(WS_POPUP, {0, 0, 10, 10});
    b = Make(WS_POPUP, {0, 0, 10, 10});
    // Each level sends to the other window with wp one lower and needs that result before it can
    // return. Level 0 gives 1, level 1 gives 10 * 1 + 1 = 11, level 2 gives 112 and level 3 gives
    // 1123. The windows are static so that the lambda can name them without a capture.
    s_hook = [](WindowHandle w, u32 msg, WParam wp, LParam, bool* handled) -> LResult {
        if (msg != WM_USER) return 0;
        *handled = true;
        if (wp == 0) return 1; // the innermost level
        return 10 * SendMessage(w == a ? b : a, WM_USER, wp - 1, 0) + static_cast<LResult>(wp); // nests
    };
    ClearLog();
    EXPECT_EQ(SendMessage(a, WM_USER, 3, 0), 1123);
    const auto log = Only({WM_USER});
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].window, a);
    EXPECT_EQ(log[1].window, b);
    EXPECT_EQ(log[2].window, a);
    EXPECT_EQ(log[3].wParam, 0u);
}

TEST_F(MessagesTest, TimersFireWhenDueOnceEvenWhenLate) {
    const WindowHandle w = Make(WS_POPUP, {0, 0, 10, 10});
    ASSERT_NE(SetTimer(w, 0, 100), 0u);
    ASSERT_NE(SetTimer(w, 7, 250), 0u);
    Message m;
    m_backend.Advance(99);
    EXPECT_FALSE(PeekMessage(&m, kNoWindow, WM_TIMER, WM_TIMER, PM_REMOVE));
    m_backend.Advance(1);
    ASSERT_TRUE(PeekMessage(&m, kNoWindow, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(m.window, w);
    EXPECT_EQ(m.wParam, 0u) << "id 0 is a timer like any other";
    EXPECT_FALSE(PeekMessage(&m, kNoWindow, WM_TIMER, WM_TIMER, PM_REMOVE));

    m_backend.Advance(500); // both late: one message each, no backlog
    std::vector<WParam> ids;
    while (PeekMessage(&m, kNoWindow, WM_TIMER, WM_TIMER, PM_REMOVE))
        ids.push_back(m.wParam);
    // The clock stands at 600 after the timers were set: the 100 timer missed several periods and
    // the 250 timer two, yet each gives one message.
    EXPECT_EQ(ids, (std::vector<WParam>{0, 7}));

    EXPECT_TRUE(KillTimer(w, 0));
    EXPECT_FALSE(KillTimer(w, 0));
    m_backend.Advance(1000);
    ids.clear();
    while (PeekMessage(&m, kNoWindow, WM_TIMER, WM_TIMER, PM_REMOVE))
        ids.push_back(m.wParam);
    EXPECT_EQ(ids, (std::vector<WParam>{7}));

    // GetMessage waits on the virtual clock for the next timer.
    const u32 before = GetTickCount();
    ASSERT_TRUE(GetMessage(&m, kNoWindow, 0, 0));
    EXPECT_EQ(m.message, WM_TIMER);
    // Timer 7 was last taken at 1600. The full wait of 250 shows that the next period counts from
    // there; a fixed grid from the start would fire at 1750, after only 150.
    EXPECT_EQ(GetTickCount() - before, 250u);

    DestroyWindow(w);
    EXPECT_EQ(SetTimer(w, 1, 10), 0u);
    m_backend.Advance(1000);
    EXPECT_FALSE(PeekMessage(&m, kNoWindow, WM_TIMER, WM_TIMER, PM_REMOVE));
}

TEST_F(MessagesTest, PostFailsWhenTheQueueIsFull) {
    // The limit is part of the start configuration, so the desktop is restarted with room for
    // three posted messages. The class is registered after the restart, before a window is made
    // from it.
    StopDesktop();
    DesktopConfig config;
    config.postedLimit = 3;
    ASSERT_TRUE(StartDesktop(&m_backend, config));
    WindowClass c{"Small", plat_test::LoggingProc};
    ASSERT_TRUE(RegisterClass(c));
    const WindowHandle w = Make(WS_POPUP, {0, 0, 10, 10}, kNoWindow, "Small");
    EXPECT_TRUE(PostMessage(w, WM_USER, 0, 0));
    EXPECT_TRUE(PostMessage(w, WM_USER, 0, 0));
    EXPECT_TRUE(PostMessage(w, WM_USER, 0, 0));
    EXPECT_FALSE(PostMessage(w, WM_USER, 0, 0));
    Message m;
    ASSERT_TRUE(PeekMessage(&m, kNoWindow, 0, 0, PM_REMOVE));
    // Taking one message out frees its place, so a full queue accepts posts again.
    EXPECT_TRUE(PostMessage(w, WM_USER, 0, 0));
}

TEST_F(MessagesTest, AnotherThreadsPostWakesAWaitingGetMessage) {
    const WindowHandle w = Make(WS_POPUP, {0, 0, 10, 10});
    std::thread poster([w] {
        // This is real time, not the virtual clock: it gives the main thread time to be waiting
        // inside GetMessage before the post arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PostMessage(w, MM_WOM_DONE, 1, 2);
    });
    Message m;
    ASSERT_TRUE(GetMessage(&m, kNoWindow, MM_WOM_DONE, MM_WOM_DONE));
    poster.join();
    EXPECT_EQ(m.message, MM_WOM_DONE);
    EXPECT_EQ(m.window, w);
    EXPECT_EQ(m.lParam, 2);
}

TEST_F(MessagesTest, ParametersCarryPointers) {
    const WindowHandle w = Make(WS_POPUP, {0, 0, 10, 10});
    static int object = 0;
    PostMessage(w, WM_USER + 1, 0, reinterpret_cast<LParam>(&object));
    Message m;
    ASSERT_TRUE(PeekMessage(&m, kNoWindow, WM_USER + 1, WM_USER + 1, PM_REMOVE));
    EXPECT_EQ(reinterpret_cast<int*>(m.lParam), &object);
}

} // namespace
