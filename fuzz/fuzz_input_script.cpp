/*
 * Plays an input script against three windows that share one window procedure. The script is
 * loaded into the backend before the desktop starts on it, and the loop then alternates between
 * emptying the message queue and waiting for the backend's next event. It ends when no events are
 * pending, or after 10000 rounds.
 */
#include "platform/headless/headless_backend.h"
#include "platform/window/window_manager.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Holds the mouse from button press to release, so that the moves between them go to the pressed
// window even outside its bounds.
plat::LResult Proc(plat::WindowHandle w, plat::u32 message, plat::WParam wParam, plat::LParam lParam) {
    if (message == plat::WM_LBUTTONDOWN) plat::SetCapture(w);
    if (message == plat::WM_LBUTTONUP) plat::ReleaseCapture();
    return plat::DefWindowProc(w, message, wParam, lParam);
}

} // namespace

// Feeds arbitrary text to the input-script reader, then routes whatever it accepted through a desktop of a
// captioned window, a child and an owned popup.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find("screenshot") != std::string::npos) return 0; // would write files
    plat::HeadlessBackend backend;
    std::string error;
    if (!backend.LoadScript(text, &error)) return 0;
    if (!plat::StartDesktop(&backend)) return 0;
    plat::WindowClass cls{"Fuzz", Proc};
    // Without this style the windows would get no double-click messages.
    cls.style = plat::CS_DBLCLKS;
    cls.background = 7;
    plat::RegisterClass(cls);
    const plat::WindowHandle main = plat::CreateWindowEx(0, "Fuzz", "main", 0x02CA0000 | plat::WS_VISIBLE, 0,
                                                         0, 400, 300, plat::kNoWindow, nullptr);
    plat::CreateWindowEx(0, "Fuzz", "", plat::WS_CHILD | plat::WS_VISIBLE, 10, 10, 100, 100, main, nullptr);
    plat::CreateWindowEx(0, "Fuzz", "", plat::WS_POPUP | plat::WS_VISIBLE, 200, 150, 150, 100, main, nullptr);
    // The bound ends a run whose script keeps events pending for very long.
    for (int steps = 0; steps < 10000; ++steps) {
        plat::Message m;
        while (plat::PeekMessage(&m, plat::kNoWindow, 0, 0, plat::PM_REMOVE)) {
            plat::TranslateMessage(&m);
            plat::DispatchMessage(&m);
        }
        if (!backend.HasPendingEvents()) break;
        // An endless wait is acceptable here because the check above has just found an event still
        // to come.
        backend.Wait(plat::Backend::kInfinite);
    }
    plat::StopDesktop();
    return 0;
}
