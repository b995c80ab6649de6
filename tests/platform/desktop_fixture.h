#pragma once

#include "platform/headless/headless_backend.h"
#include "platform/window/window_manager.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// A running desktop on the headless backend, with a window class whose procedure logs every message.
namespace plat_test {

struct Logged {
    plat::WindowHandle window;
    plat::u32 message;
    plat::WParam wParam;
    plat::LParam lParam;
};

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates a window of the logging class ("Log", with double clicks) or of the plain one ("Plain").
    plat::WindowHandle Make(plat::u32 style, plat::Rect r, plat::WindowHandle parent = plat::kNoWindow,
                            const char* cls = "Log", const char* title = "");
    // Retrieves and dispatches everything that waits, moving the clock through the scripted events.
    void Pump();
    void Script(const std::string& text);
    // The logged messages among those named, in order.
    std::vector<Logged> Only(std::initializer_list<plat::u32> messages) const;
    std::vector<plat::u32> Messages(std::initializer_list<plat::u32> messages) const;
    void ClearLog();

    plat::HeadlessBackend m_backend;

public:
    static std::vector<Logged>* s_log;
    // Runs before the default handling; setting handled answers the message with its result.
    static plat::LResult (*s_hook)(plat::WindowHandle, plat::u32, plat::WParam, plat::LParam, bool* handled);

private:
    std::vector<Logged> m_log;
};

plat::LResult LoggingProc(plat::WindowHandle w, plat::u32 message, plat::WParam wParam, plat::LParam lParam);

} // namespace plat_test
