#include "platform/sdl/sdl_backend.h"
#include "platform/window/window_manager.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace plat;

// The display libraries that SDL loads (the X11 GL driver among them) are unloaded before the leak check at
// exit and leave their own allocations behind, which the check could not even name.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

namespace {

// Reads from fd until the text holds `until`, the stream ends or the time runs out.
bool ReadUntil(int fd, std::string* text, const std::string& until, int timeoutMs) {
    for (int waited = 0; text->find(until) == std::string::npos; waited += 50) {
        if (waited >= timeoutMs) return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        char buf[256];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return text->find(until) != std::string::npos;
        text->append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

bool WaitForExit(pid_t pid, int* status, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        if (waitpid(pid, status, WNOHANG) == pid) return true;
        usleep(20000);
    }
    return false;
}

// A virtual X display of our own on a free display number, for as long as the test runs.
class VirtualDisplay {
public:
    bool Start(std::string* why) {
        int fds[2];
        if (pipe(fds) != 0) {
            *why = "no pipe";
            return false;
        }
        m_pid = fork();
        if (m_pid < 0) {
            *why = "cannot fork";
            return false;
        }
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM); // the display ends with the test, even when the test crashes
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, 1);
                dup2(null, 2);
            }
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        const bool ok = ReadUntil(fds[0], &number, "\n", 10000);
        close(fds[0]);
        if (!ok || number.empty() || number[0] < '0' || number[0] > '9') {
            *why = "Xvfb did not report a display (is the xvfb package installed?)";
            Stop();
            return false;
        }
        m_display = ":" + number.substr(0, number.find('\n'));
        return true;
    }
    void Stop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        int status = 0;
        if (!WaitForExit(m_pid, &status, 5000)) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }
    const std::string& Display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

struct Seen {
    int downs = 0;
    Point client;
    int closes = 0;
    std::vector<WParam> keys;
    std::vector<WParam> chars;
};
Seen g_seen;

LResult TestProc(WindowHandle w, u32 msg, WParam wp, LParam lp) {
    if (msg == WM_LBUTTONDOWN) {
        ++g_seen.downs;
        g_seen.client = {XFromLParam(lp), YFromLParam(lp)};
    }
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
        setenv("DISPLAY", m_display.Display().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "x11", 1);
        g_seen = Seen{};
    }
    void TearDown() override {
        StopDesktop();
        m_backend.reset();
        m_display.Stop();
    }

    void StartWithWindow(SdlBackend::Options options = {}) {
        m_backend = std::make_unique<SdlBackend>(options);
        ASSERT_TRUE(StartDesktop(m_backend.get())) << m_backend->Error();
        WindowClass cls{"Test", TestProc};
        cls.background = 249; // red
        ASSERT_TRUE(RegisterClass(cls));
        m_window =
            CreateWindowEx(0, "Test", "test", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, kNoWindow, nullptr);
        ASSERT_NE(m_window, kNoWindow);
    }

    // Dispatches messages until done answers true or a few seconds pass.
    template <typename Done>
    bool PumpUntil(Done done) {
        const u32 start = GetTickCount();
        Message m;
        while (!done()) {
            if (GetTickCount() - start > 5000) return false;
            if (PeekMessage(&m, kNoWindow, 0, 0, PM_REMOVE)) {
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
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 960);

    // What was drawn is what the window shows, each screen pixel as a 2 x 2 block.
    Message m;
    while (PeekMessage(&m, kNoWindow, 0, 0, PM_REMOVE))
        DispatchMessage(&m);
    PresentScreen();
    std::vector<u32> pixels;
    ASSERT_TRUE(backend.ReadWindow(&pixels, &w, &h));
    ASSERT_EQ(w, 1280);
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF; };
    EXPECT_EQ(at(150 * 2, 150 * 2), 0xFF0000u);
    EXPECT_EQ(at(150 * 2 + 1, 150 * 2 + 1), 0xFF0000u);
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
    ASSERT_TRUE(PumpUntil([this] { return !IsWindow(m_window); }));
    EXPECT_EQ(g_seen.closes, 1);
}

TEST_F(SdlTest, KeysBecomeVirtualKeysAndTheirTextCp1252Characters) {
    ASSERT_NO_FATAL_FAILURE(StartWithWindow());
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_KEYDOWN;
    e.key.windowID = m_backend->WindowId();
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_e;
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
    EXPECT_EQ(g_seen.keys, (std::vector<WParam>{'E', VK_LEFT}));
    EXPECT_EQ(g_seen.chars, (std::vector<WParam>{0xE9, 0x80}));
}

TEST(Utf8ToCp1252Test, KeepsWhatTheCodePageHas) {
    EXPECT_EQ(Utf8ToCp1252("abc"), "abc");
    EXPECT_EQ(Utf8ToCp1252("\xC3\xA9\xC3\xBF"), "\xE9\xFF");
    EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC\xE2\x80\x94"), "\x80\x97");
    EXPECT_EQ(Utf8ToCp1252("a\xE6\x97\xA5"
                           "b"),
              "ab")
        << "no such character";
    EXPECT_EQ(Utf8ToCp1252("\xF0\x9F\x98\x80"), "");
    EXPECT_EQ(Utf8ToCp1252("\xC3"), "") << "cut short";
    EXPECT_EQ(Utf8ToCp1252("\xC3x\x80y"), "xy") << "stray bytes";
    EXPECT_EQ(Utf8ToCp1252(nullptr), "");
}

TEST_F(SdlTest, QuarnOpensItsWindowAndEndsOnTheCloseCommand) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string options = std::string(asan ? asan : "") + ":detect_leaks=0"; // as above
        setenv("ASAN_OPTIONS", options.c_str(), 1);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        execl(QUARN_EXECUTABLE, "quarn", "--backend=sdl", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    const bool opened = ReadUntil(out[0], &text, "window is open", 10000);
    kill(pid, SIGTERM); // SDL turns the signal into a quit request: the close command
    int status = 0;
    const bool ended = WaitForExit(pid, &status, 10000);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    ReadUntil(out[0], &text, "was closed", 2000);
    close(out[0]);
    EXPECT_TRUE(opened) << text;
    ASSERT_TRUE(ended) << text;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    EXPECT_NE(text.find("The main window was closed."), std::string::npos) << text;
}

} // namespace
