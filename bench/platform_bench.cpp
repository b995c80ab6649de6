/*
 * Times message passing, mouse routing and frame presentation on a desktop whose main window is a
 * 640 x 480 popup. Each benchmark owns its backend and starts the desktop on it; the window's
 * start-up messages are drained before timing begins. After the timed loop the desktop is stopped
 * while the backend is still alive.
 */
#include "platform/headless/headless_backend.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/window/window_manager.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

using namespace plat;

namespace {

LResult CountingProc(WindowHandle w, u32 message, WParam wParam, LParam lParam) {
    // Volatile makes each addition a real read and write, so the handler's work cannot be
    // optimised away.
    static volatile LParam sink = 0;
    if (message == WM_USER) {
        sink = sink + lParam;
        return 1;
    }
    return DefWindowProc(w, message, wParam, lParam);
}

WindowHandle StartWithWindow(Backend* backend) {
    if (!StartDesktop(backend)) return kNoWindow;
    WindowClass cls{"Bench", CountingProc};
    cls.background = 7;
    RegisterClass(cls);
    const WindowHandle w =
        CreateWindowEx(0, "Bench", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, kNoWindow, nullptr);
    Message m;
    while (PeekMessage(&m, kNoWindow, 0, 0, PM_REMOVE))
        DispatchMessage(&m);
    return w;
}

// Messages per second through post, retrieval and dispatch, in batches of 1000.
void BM_PostGetDispatch(benchmark::State& state) {
    HeadlessBackend backend;
    const WindowHandle w = StartWithWindow(&backend);
    Message m;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            PostMessage(w, WM_USER, 0, i);
        while (PeekMessage(&m, kNoWindow, 0, 0, PM_REMOVE))
            DispatchMessage(&m);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    StopDesktop();
}
BENCHMARK(BM_PostGetDispatch);

// Mouse moves from the input queue to the window under the cursor (hit test and coordinates).
void BM_MouseMoveRouting(benchmark::State& state) {
    HeadlessBackend backend;
    const WindowHandle w = StartWithWindow(&backend);
    // The children are 60 wide at a pitch of 70, so a move at y 100 meets both children and bare
    // parent: x 65 falls in the gap after the first child, and x from 550 on is past the last.
    for (int i = 0; i < 8; ++i)
        CreateWindowEx(0, "Bench", "", WS_CHILD | WS_VISIBLE, i * 70, 40, 60, 300, w, nullptr);
    Message m;
    int x = 0;
    for (auto _ : state) {
        InputEvent ev;
        ev.kind = InputEvent::Kind::MouseMove;
        ev.time = backend.Ticks();
        ev.pt = {x, 100};
        // 7 and 640 share no factor, so x visits all 640 columns before repeating; after 637 comes
        // 644 % 640 = 4.
        x = (x + 7) % 640;
        backend.Queue(ev);
        while (PeekMessage(&m, kNoWindow, 0, 0, PM_REMOVE))
            DispatchMessage(&m);
    }
    state.SetItemsProcessed(state.iterations());
    StopDesktop();
}
BENCHMARK(BM_MouseMoveRouting);

void PresentFrames(benchmark::State& state, Backend* backend) {
    if (StartWithWindow(backend) == kNoWindow) {
        state.SkipWithError("the backend did not start");
        return;
    }
    Screen& screen = *GetScreen();
    u8 colour = 0;
    for (auto _ : state) {
        // The u8 wraps from 255 to 0, so neighbouring frames still differ.
        screen.Fill(screen.Bounds(), colour++); // every pixel changes
        PresentScreen();
    }
    state.SetItemsProcessed(state.iterations());
    StopDesktop();
}

// Presenting a whole changed 640 x 480 frame: palette conversion into the backend's picture.
void BM_PresentFrameHeadless(benchmark::State& state) {
    HeadlessBackend backend;
    PresentFrames(state, &backend);
}
BENCHMARK(BM_PresentFrameHeadless)->Unit(benchmark::kMicrosecond);

// The same through SDL (dummy video driver, software renderer, scale 1): conversion, texture upload, render.
void BM_PresentFrameSdl(benchmark::State& state) {
    // Set before the backend exists, because SDL reads the variable when its video starts; the
    // final 1 replaces a value already in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SdlBackend::Options options;
    options.scale = 1;
    SdlBackend backend(options);
    PresentFrames(state, &backend);
}
BENCHMARK(BM_PresentFrameSdl)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
