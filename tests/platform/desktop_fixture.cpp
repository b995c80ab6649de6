/*
 * Starts a headless desktop for each test and records the messages its windows receive. The window
 * procedure is a free function, so it reaches the running test through two static pointers, one to
 * the log and one to an optional hook. A test makes windows, loads scripted input, calls Pump to
 * have it dispatched, and then reads the log through the filters.
 */
#include "desktop_fixture.h"

using namespace plat;

namespace plat_test {

std::vector<Logged>* DesktopTest::s_log = nullptr;
LResult (*DesktopTest::s_hook)(WindowHandle, u32, WParam, LParam, bool*) = nullptr;

LResult LoggingProc(WindowHandle w, u32 message, WParam wParam, LParam lParam) {
    // Logged before the hook runs, so a message the hook answers itself is still recorded.
    if (DesktopTest::s_log) DesktopTest::s_log->push_back({w, message, wParam, lParam});
    if (DesktopTest::s_hook) {
        bool handled = false;
        const LResult r = DesktopTest::s_hook(w, message, wParam, lParam, &handled);
        if (handled) return r;
    }
    return DefWindowProc(w, message, wParam, lParam);
}

void DesktopTest::SetUp() {
    s_log = &m_log;
    s_hook = nullptr;
    ASSERT_TRUE(StartDesktop(&m_backend));
    WindowClass log;
    log.name = "Log";
    log.proc = LoggingProc;
    log.style = CS_DBLCLKS;
    log.extraWords = 1;
    log.background = 255;
    ASSERT_TRUE(RegisterClass(log));
    WindowClass plain = log;
    plain.name = "Plain";
    plain.style = 0;
    ASSERT_TRUE(RegisterClass(plain));
}

void DesktopTest::TearDown() {
    StopDesktop();
    // The log belongs to the fixture object, so the static pointer must not outlive it; it is
    // cleared after the desktop stops, which keeps messages sent during the stop loggable.
    s_log = nullptr;
    s_hook = nullptr;
}

WindowHandle DesktopTest::Make(u32 style, Rect r, WindowHandle parent, const char* cls, const char* title) {
    return CreateWindowEx(0, cls, title, style, r.left, r.top, r.Width(), r.Height(), parent, nullptr);
}

void DesktopTest::Pump() {
    for (;;) {
        Message m;
        while (PeekMessage(&m, kNoWindow, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                // Posted again because removing it took it from the queue, and a later loop may
                // still need to see it.
                PostQuitMessage(static_cast<int>(m.wParam));
                return;
            }
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        if (!m_backend.HasPendingEvents()) return;
        m_backend.Wait(Backend::kInfinite); // moves the clock to the next scripted event
    }
}

void DesktopTest::Script(const std::string& text) {
    std::string error;
    ASSERT_TRUE(m_backend.LoadScript(text, &error)) << error;
}

std::vector<Logged> DesktopTest::Only(std::initializer_list<u32> messages) const {
    std::vector<Logged> out;
    for (const Logged& l : m_log)
        for (u32 m : messages)
            if (l.message == m) out.push_back(l);
    return out;
}

std::vector<u32> DesktopTest::Messages(std::initializer_list<u32> messages) const {
    std::vector<u32> out;
    for (const Logged& l : Only(messages))
        out.push_back(l.message);
    return out;
}

void DesktopTest::ClearLog() {
    m_log.clear();
}

} // namespace plat_test
