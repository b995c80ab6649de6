/*
 * Runs the SDL backend against a real X server, Xvfb, and checks both directions: what the program
 * draws or copies reaches SDL, and SDL's events reach the window procedure. The fixture starts the
 * display, points SDL at it and opens one red window. Tests then push SDL events and call
 * PumpUntil, which dispatches messages until the effect shows. TestProc records what arrives in
 * g_seen, which SetUp clears for each test.
 */
#include "platform/clipboard/clipboard.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/window/window_manager.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include "sdl_x11.h"
#include "virtual_display.h"
#include <memory>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace plat;
using testsupport::ReadUntil;
using testsupport::VirtualDisplay;
using testsupport::WaitForExit;

// The display libraries that SDL loads (the X11 GL driver among them) are unloaded before the leak check at
// exit and leave their own allocations behind, which the check could not even name.
extern "C" int __lsan_is_turned_off() {
    // A nonzero answer makes LeakSanitizer leave out its check for the whole process.
    return 1;
}

namespace {

struct Seen {
    int downs = 0;
    Point client;
    int closes = 0;
    std::vector<WParam> keys;
    std::vector<WParam> chars;
};
// Global because the window procedure is a plain function and has no way to the test object.
Seen g_seen;

// Records the message and still passes it on, because the default handling is what turns a close
// command into the window's destruction.
LResult TestProc(WindowHandle w, u32 msg, WParam wp, LParam lp) {
    if (msg == WM_LBUTTONDOWN) {
        ++g_seen.downs;
        g_seen.client = {XFromLParam(lp), YFromLParam(lp)};
    }
    // The low four bits of a system command are reserved for the system, so they are masked off
    // before comparing.
    if (msg == WM_SYSCOMMAND && (wp & 0xFFF0) == SC_CLOSE) ++g_seen.closes;
    if (msg == WM_KEYDOWN) g_seen.keys.push_back(wp);
    if (msg == WM_CHAR) g_seen.chars.push_back(wp);
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProc(w, msg, wp, lp);
}

class SdlTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!m_display.Start(&why)) GTEST_SKIP() << "Xvfb cannot start here: " << why;
        // SDL reads these when its video starts, so they must be set before StartWithWindow.
        setenv("DISPLAY", m_display.Display().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "x11", 1);
        g_seen = Seen{};
    }
    // The desktop stops while the backend it was given still exists, and the backend goes while
    // its X server still runs.
    void TearDown() override {
        StopDesktop();
        m_backend.reset();
        m_display.Stop();
    }

    // A failed ASSERT here returns from this helper only, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void StartWithWindow(SdlBackend::Options options = {}) {
        m_backend = std::make_unique<SdlBackend>(options);
        ASSERT_TRUE(StartDesktop(m_backend.get())) << m_backend->Error();
        WindowClass cls{"Test", TestProc};
        cls.background = 249; // red
        ASSERT_TRUE(RegisterClass(cls));
        // The window covers x 100 to 299 and y 100 to 199 of the screen, which the pixel and click
        // checks rely on.
        m_window =
            CreateWindowEx(0, "Test", "test", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, kNoWindow, nullptr);
        ASSERT_NE(m_window, kNoWindow);
    }

    // Dispatches messages until done answers true or a few seconds pass.
    template <typename Done>
    bool PumpUntil(Done done) {
        // The unsigned difference stays right even if the tick count wraps to 0 during the wait.
        const u32 start = GetTickCount();
        Message m;
        while (!done()) {
            if (GetTickCount() - start > 5000) return false;
            if (PeekMessage(&m, kNoWindow, 0, 0, PM_REMOVE)) {
                // No more messages are expected after a quit, so the condition gets one last look.
                if (m.message == WM_QUIT) return done();
                TranslateMessage(&m);
                DispatchMessage(&m);
            } else {
                GetBackend()->Wait(10);
            }
        }
        return true;
    }

    VirtualDisplay m_display;
    std::unique_ptr<SdlBackend> m_backend;
    WindowHandle m_window = kNoWindow;
};

TEST_F(SdlTest, TheWindowShowsTheScreenAndClicksReachTheWindowProcedure) {
    SdlBackend::Options options;
    options.scale = 2;
    ASSERT_NO_FATAL_FAILURE(StartWithWindow(options));
    SdlBackend& backend = *m_backend;
    SDL_Window* sdl = SDL_GetWindowFromID(backend.WindowId());
    ASSERT_NE(sdl, nullptr);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN);
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    // The 640 x 480 screen at scale 2.
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 960);

    // What was drawn is what the window shows, each screen pixel as a 2 x 2 block.
    Message m;
    // Lets the window paint before the screen is presented and read back.
    while (PeekMessage(&m, kNoWindow, 0, 0, PM_REMOVE))
        DispatchMessage(&m);
    PresentScreen();
    std::vector<u32> pixels;
    ASSERT_TRUE(backend.ReadWindow(&pixels, &w, &h));
    ASSERT_EQ(w, 1280);
    // Rows follow each other w pixels apart. The mask drops the top byte, leaving red, green and
    // blue.
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF; };
    EXPECT_EQ(at(150 * 2, 150 * 2), 0xFF0000u);
    EXPECT_EQ(at(150 * 2 + 1, 150 * 2 + 1), 0xFF0000u);
    // Screen pixel (299, 199) is the window's last one, and the +1 picks the far corner of its 2 x
    // 2 block. Column 300 is already the desktop.
    EXPECT_EQ(at(299 * 2 + 1, 199 * 2 + 1), 0xFF0000u);
    EXPECT_EQ(at(300 * 2, 150 * 2), 0x008080u) << "the desktop beside the window";
    EXPECT_EQ(at(10, 10), 0x008080u);

    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = backend.WindowId();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.clicks = 1;
    // 301 halves to screen x 150, less the window's left edge at 100 gives 50. Likewise 321
    // becomes 160 and then 60.
    e.button.x = 150 * 2 + 1;
    e.button.y = 160 * 2 + 1;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    ASSERT_TRUE(PumpUntil([] { return g_seen.downs > 0; }));
    EXPECT_EQ(g_seen.client, (Point{50, 60}));
}

TEST_F(SdlTest, ClosingTheWindowIsTheCloseCommand) {
    ASSERT_NO_FATAL_FAILURE(StartWithWindow());
    SdlBackend& backend = *m_backend;
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = backend.WindowId();
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    // The window disappears only if the close event travels as a system command through TestProc
    // to the default handling.
    ASSERT_TRUE(PumpUntil([this] { return !IsWindow(m_window); }));
    EXPECT_EQ(g_seen.closes, 1);
}

// A window manager (twm) on the display, for as long as the object lives.
class WindowManager {
public:
    ~WindowManager() {
        // The test matters: kill with -1 would signal every process the user may signal.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool Start(const std::string& display) {
        if (access("/usr/bin/twm", X_OK) != 0) return false;
        m_pid = fork();
        if (m_pid == 0) {
            // The kernel kills twm if the test dies before the destructor can.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 1);
            dup2(null, 2);
            execl("/usr/bin/twm", "twm", "-display", display.c_str(), static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit leaves out the exit handlers and buffered output
            // copied from the test.
            _exit(127);
        }
        usleep(700000); // it takes the display over
        int status = 0;
        // With WNOHANG, 0 means the child is still running. A failed fork or a twm that quit at
        // once gives false.
        return m_pid > 0 && waitpid(m_pid, &status, WNOHANG) == 0;
    }

private:
    pid_t m_pid = -1;
};

// Without a window manager nothing iconifies the window: the program's window comes back by itself
// rather than leave an empty window with no way back.
TEST_F(SdlTest, MinimizeWithoutAWindowManagerComesBack) {
    ASSERT_NO_FATAL_FAILURE(StartWithWindow());
    ShowWindow(m_window, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(m_window));
    EXPECT_TRUE(PumpUntil([this] { return !IsIconic(m_window); }));
}

// With a window manager the real window is iconified, stays so, and comes back restored and drawn.
TEST_F(SdlTest, MinimizeIconifiesTheRealWindowAndItComesBackRestored) {
    WindowManager wm;
    if (!wm.Start(m_display.Display())) GTEST_SKIP() << "no window manager (twm) to iconify windows";
    ASSERT_NO_FATAL_FAILURE(StartWithWindow());
    SDL_Window* sdl = SDL_GetWindowFromID(m_backend->WindowId());
    ASSERT_NE(sdl, nullptr);
    const u32 start = GetTickCount();
    PumpUntil([&] { return GetTickCount() - start > 700; }); // the manager frames the window
    ShowWindow(m_window, SW_MINIMIZE);
    EXPECT_TRUE(PumpUntil([&] { return (SDL_GetWindowFlags(sdl) & SDL_WINDOW_MINIMIZED) != 0; }));
    const u32 iconified = GetTickCount();
    // The condition is only a timer: messages keep flowing for 1.5 seconds, so a window that came
    // back by itself would be noticed.
    PumpUntil([&] { return GetTickCount() - iconified > 1500; });
    EXPECT_TRUE(IsIconic(m_window)) << "an iconified window stays minimised";

    // The user restores it from the desktop: the window is mapped again, which the manager sees.
    ASSERT_TRUE(MapWindowAgain(sdl));
    EXPECT_TRUE(PumpUntil([this] { return !IsIconic(m_window); }));
    Message m;
    while (PeekMessage(&m, kNoWindow, 0, 0, PM_REMOVE))
        DispatchMessage(&m);
    PresentScreen();
    std::vector<u32> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(m_backend->ReadWindow(&pixels, &w, &h));
    const int scale = m_backend->Scale();
    // Screen point (150, 150) lies inside the window, whatever the scale.
    EXPECT_EQ(pixels[static_cast<std::size_t>(150 * scale) * w + 150 * scale] & 0xFFFFFF, 0xFF0000u)
        << "the window is drawn again";
}

TEST_F(SdlTest, PlainTextOnTheClipboardReachesTheDesktop) {
    ASSERT_NO_FATAL_FAILURE(StartWithWindow());
    const char text[] = "Caf\xE9 au lait";
    // sizeof counts the terminator, which CF_TEXT needs to mark its end.
    const MemoryHandle block = GlobalAlloc(GHND, sizeof text);
    std::memcpy(GlobalLock(block), text, sizeof text);
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(m_window));
    ASSERT_TRUE(EmptyClipboard());
    // Once this succeeds the clipboard owns the block, so the test does not free it.
    ASSERT_TRUE(SetClipboardData(CF_TEXT, block));
    ASSERT_TRUE(CloseClipboard());
    char* desktop = SDL_GetClipboardText();
    ASSERT_NE(desktop, nullptr);
    EXPECT_STREQ(desktop, "Caf\xC3\xA9 au lait");
    SDL_free(desktop);
    ASSERT_TRUE(OpenClipboard(m_window));
    EmptyClipboard();
    CloseClipboard();
}

TEST_F(SdlTest, KeysBecomeVirtualKeysAndTheirTextCp1252Characters) {
    ASSERT_NO_FATAL_FAILURE(StartWithWindow());
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_KEYDOWN;
    e.key.windowID = m_backend->WindowId();
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_e;
    // The order of the four events matters: each text follows the key it is paired with, and the
    // euro sign comes after an arrow key that types nothing.
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    SDL_Event t;
    SDL_zero(t);
    t.type = SDL_TEXTINPUT;
    t.text.windowID = m_backend->WindowId();
    std::strcpy(t.text.text, "\xC3\xA9"); // e acute, typed with that key
    ASSERT_EQ(SDL_PushEvent(&t), 1);
    e.key.keysym.sym = SDLK_LEFT;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    std::strcpy(t.text.text, "\xE2\x82\xAC"); // the euro sign, typed without a key of its own
    ASSERT_EQ(SDL_PushEvent(&t), 1);
    ASSERT_TRUE(PumpUntil([] { return g_seen.chars.size() >= 2; }));
    // The euro sign adds a character but no third key. In code page 1252 it is the single byte
    // 0x80.
    EXPECT_EQ(g_seen.keys, (std::vector<WParam>{'E', VK_LEFT}));
    EXPECT_EQ(g_seen.chars, (std::vector<WParam>{0xE9, 0x80}));
}

TEST(Utf8ToCp1252Test, KeepsWhatTheCodePageHas) {
    EXPECT_EQ(Utf8ToCp1252("abc"), "abc");
    EXPECT_EQ(Utf8ToCp1252("\xC3\xA9\xC3\xBF"), "\xE9\xFF");
    // The euro sign and the em dash, three bytes each in UTF-8, become one byte each.
    EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC\xE2\x80\x94"), "\x80\x97");
    // The literal is split because "\xA5b" would be read as one hex escape.
    EXPECT_EQ(Utf8ToCp1252("a\xE6\x97\xA5"
                           "b"),
              "ab")
        << "no such character";
    EXPECT_EQ(Utf8ToCp1252("\xF0\x9F\x98\x80"), "");
    EXPECT_EQ(Utf8ToCp1252("\xC3"), "") << "cut short";
    // 0xC3 needs a continuation byte and x is not one, so only the 0xC3 is dropped. 0x80 has no
    // lead byte before it.
    EXPECT_EQ(Utf8ToCp1252("\xC3x\x80y"), "xy") << "stray bytes";
    EXPECT_EQ(Utf8ToCp1252(nullptr), "");
}

} // namespace
