#include "platform/headless/headless_backend.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/window/window_manager.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kClassName = "QVZantu";
constexpr plat::u32 kMainStyle = 0x02CA0000; // clip children, caption, system menu, minimise box

plat::LResult MainWindowProc(plat::WindowHandle w, plat::u32 message, plat::WParam wParam,
                             plat::LParam lParam) {
    if (message == plat::WM_DESTROY) {
        plat::PostQuitMessage(0);
        return 0;
    }
    return plat::DefWindowProc(w, message, wParam, lParam);
}

plat::WindowHandle OpenMainWindow() {
    plat::WindowClass cls;
    cls.name = kClassName;
    cls.proc = MainWindowProc;
    cls.style = plat::CS_DBLCLKS;
    cls.extraWords = 1;
    cls.background = plat::GetSysColorIndex(plat::COLOR_BTNFACE);
    if (!plat::RegisterClass(cls)) return plat::kNoWindow;
    const int width = plat::GetSystemMetrics(plat::SM_CXFULLSCREEN);
    const int height =
        plat::GetSystemMetrics(plat::SM_CYFULLSCREEN) + plat::GetSystemMetrics(plat::SM_CYCAPTION);
    return plat::CreateWindowEx(0, kClassName, "quarn", kMainStyle | plat::WS_VISIBLE, 0, 0, width, height,
                                plat::kNoWindow, nullptr);
}

int RunHeadless() {
    plat::HeadlessBackend backend;
    if (!plat::StartDesktop(&backend)) {
        std::fprintf(stderr, "quarn: the headless display could not start.\n");
        return 1;
    }
    const bool open = OpenMainWindow() != plat::kNoWindow;
    std::printf("Headless backend: the main window %s.\n", open ? "was created" : "could not be created");
    plat::StopDesktop();
    return open ? 0 : 1;
}

// Answers -1 when the window could not open at all.
int RunSdl() {
    plat::SdlBackend backend;
    if (!plat::StartDesktop(&backend)) {
        std::fprintf(stderr, "quarn: %s\n", backend.Error().c_str());
        return -1;
    }
    if (OpenMainWindow() == plat::kNoWindow) {
        std::fprintf(stderr, "quarn: the main window could not be created.\n");
        plat::StopDesktop();
        return 1;
    }
    std::printf("SDL backend: the main window is open (scale %d).\n", backend.Scale());
    std::fflush(stdout);
    plat::Message m;
    while (plat::GetMessage(&m, plat::kNoWindow, 0, 0)) {
        plat::TranslateMessage(&m);
        plat::DispatchMessage(&m);
    }
    plat::StopDesktop();
    std::printf("The main window was closed.\n");
    return static_cast<int>(m.wParam);
}

void Usage(FILE* to) {
    std::fprintf(to, "usage: quarn [--backend=sdl|headless]\n"
                     "  --backend  where to show the title: sdl opens a window, headless shows nothing\n"
                     "             (default: sdl when a display is present, else headless)\n");
}

} // namespace

int main(int argc, char** argv) {
    std::string backend;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strncmp(a, "--backend=", 10) == 0) {
            backend = a + 10;
            if (backend != "sdl" && backend != "headless") {
                std::fprintf(stderr, "quarn: unknown backend \"%s\"\n", backend.c_str());
                Usage(stderr);
                return 2;
            }
        } else if (std::strcmp(a, "--help") == 0) {
            Usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "quarn: unknown option \"%s\"\n", a);
            Usage(stderr);
            return 2;
        }
    }
    std::printf("quarn %s: a presentation engine for an illustrated historical reference title.\n",
                QUARN_VERSION);
    std::printf("The engine cannot show a title yet.\n");
    const bool chosen = !backend.empty();
    if (!chosen) backend = plat::SdlBackend::DisplayNamed() ? "sdl" : "headless";
    if (backend == "headless") return RunHeadless();
    const int result = RunSdl();
    if (result >= 0) return result;
    if (chosen) return 1;
    std::fprintf(stderr, "quarn: going on without a window.\n");
    return RunHeadless();
}
