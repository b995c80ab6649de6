/*
 * Measures how long one MCI seek takes when it has to decode a video frame and draw it. Both
 * benchmarks go through one routine that differs only in the codec it is given. The routine starts
 * a headless desktop, writes a clip to a temporary drive, opens it as a child of a parent window
 * and hands the device a palette. Only the seeks lie inside the timed loop, and the teardown
 * follows in dependency order.
 */
#include "temp_drive.h"
#include "video_maker.h"

#include "platform/gdi/gdi.h"
#include "platform/headless/headless_backend.h"
#include "platform/mci/mci.h"
#include "platform/window/window_manager.h"

#include <benchmark/benchmark.h>
#include <string>

// Video: a 320 x 240 Cinepak clip decoded frame by frame and drawn into a window in a 256-colour program
// palette by the "AVIVideo" device; the items are frames.
namespace {

using namespace plat;

constexpr int kFrames = 150;

void DecodeAndDraw(benchmark::State& state, const char* codec) {
    HeadlessBackend backend;
    if (!StartDesktop(&backend)) {
        state.SkipWithError("no desktop");
        return;
    }
    testsupport::TempDrive drive;
    testsupport::VideoSpec spec;
    spec.codec = codec;
    spec.width = 320;
    spec.height = 240;
    spec.frames = kFrames;
    spec.fps = 15;
    std::string error;
    if (!testsupport::MakeVideo(drive.HostPath("clip.avi"), spec, &error)) {
        StopDesktop();
        state.SkipWithError(error.c_str());
        return;
    }
    WindowClass cls;
    cls.name = "BenchParent";
    cls.proc = DefWindowProc;
    RegisterClass(cls);
    const WindowHandle parent = CreateWindowEx(0, "BenchParent", "", WS_VISIBLE, 0, 0, 640, 480, kNoWindow, nullptr);

    PaletteEntry entries[256];
    // Spreads the index over the colour cube: three bits of red, three of green, two of blue.
    // Index 10 gives red 2 * 36 = 72, green 1 * 36 = 36 and blue 0; index 255 gives 252, 252, 255.
    for (int i = 0; i < 256; ++i)
        entries[i] = {static_cast<u8>((i & 7) * 36), static_cast<u8>(((i >> 3) & 7) * 36),
                      static_cast<u8>((i >> 6) * 85), PC_NOCOLLAPSE};
    const PaletteHandle palette = CreatePalette(entries, 256);

    // Kept in a named string because the open parameters hold only a raw pointer into it.
    const std::string element = drive.Path("clip.avi");
    MciOpenParms open;
    open.lpstrDeviceType = "AVIVideo";
    open.lpstrElementName = element.c_str();
    open.dwStyle = WS_CHILD;
    open.hWndParent = parent;
    if (MciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_DGV_OPEN_WS | MCI_DGV_OPEN_PARENT, &open)) {
        StopDesktop();
        state.SkipWithError("open failed");
        return;
    }
    const MciDeviceId id = open.wDeviceID;
    // Must come before the first seek, since dwTo is counted in the device's current time format.
    MciSetParms frames;
    frames.dwTimeFormat = MCI_FORMAT_FRAMES;
    MciSendCommand(id, MCI_SET, MCI_SET_TIME_FORMAT, &frames);
    MciSetVideoParms video;
    video.dwItem = MCI_DGV_SETVIDEO_PALHANDLE;
    video.dwValue = static_cast<std::uintptr_t>(palette);
    MciSendCommand(id, MCI_SETVIDEO, MCI_DGV_SETVIDEO_ITEM | MCI_DGV_SETVIDEO_VALUE, &video);
    MciWindowParms show;
    show.nCmdShow = SW_SHOW;
    MciSendCommand(id, MCI_WINDOW, MCI_DGV_WINDOW_STATE, &show);

    u32 frame = 0;
    for (auto _ : state) {
        // Each seek decodes the next frame and draws it.
        MciSeekParms seek;
        seek.dwTo = frame;
        MciSendCommand(id, MCI_SEEK, MCI_TO | MCI_WAIT, &seek);
        // Wraps from frame 149 back to 0, so a long run never seeks past the clip.
        frame = (frame + 1) % kFrames;
    }
    state.SetItemsProcessed(state.iterations());
    // The device goes first, as it still draws with the palette and into the parent's child
    // window.
    MciSendCommand(id, MCI_CLOSE, 0, nullptr);
    DeleteObject(palette);
    DestroyWindow(parent);
    StopDesktop();
}

void BM_Cinepak320x240(benchmark::State& state) {
    DecodeAndDraw(state, "cinepak");
}
BENCHMARK(BM_Cinepak320x240)->Unit(benchmark::kMillisecond);

void BM_MsVideo1_320x240(benchmark::State& state) {
    DecodeAndDraw(state, "msvideo1");
}
BENCHMARK(BM_MsVideo1_320x240)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
