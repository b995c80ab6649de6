#include "graphics/display_host.h"
#include "graphics/offscreen_slate.h"
#include "graphics/pixel_loops.h"
#include "graphics/window_slate.h"
#include "headless_desktop.h"
#include "program_palette_host.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

// Drawing a 640 x 480 8-bit page, each against what the memory allows in the same run: memcpy or memset
// of the same bytes.
namespace {

constexpr i32 kW = 640, kH = 480;
constexpr std::size_t kBytes = static_cast<std::size_t>(kW) * kH;

// The program palette current while the object lives.
class BenchHost : public testsupport::ProgramPaletteHost {
public:
    BenchHost() : ProgramPaletteHost(200) { SetDisplayHost(this); }
    ~BenchHost() override { SetDisplayHost(nullptr); }
};

// A picture with a transparent background and something on every row.
void Paint(QVCOffscreenSlate& s) {
    const QVCDibHandle b = s.GetBitmap();
    auto* p = static_cast<u8*>(b.m_Bits);
    for (std::size_t i = 0; i < kBytes; ++i)
        p[i] = (i % 7) < 3 ? 200 : static_cast<u8>(10 + i % 200);
}

// The two blocks do not start at the same offset in a page: a copy between blocks that do runs several times
// slower on some processors, which would flatter everything measured against it.
void BM_Memcpy(benchmark::State& state) {
    std::vector<u8> a(kBytes, 1), b(kBytes + 64, 2);
    for (auto _ : state) {
        std::memcpy(b.data() + 64, a.data(), kBytes);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<i64>(state.iterations() * kBytes));
}
BENCHMARK(BM_Memcpy);

void BM_Memset(benchmark::State& state) {
    std::vector<u8> a(kBytes, 1);
    for (auto _ : state) {
        std::memset(a.data(), 7, kBytes);
        benchmark::DoNotOptimize(a.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<i64>(state.iterations() * kBytes));
}
BENCHMARK(BM_Memset);

// flags 0: opaque; 1: transparent.
void BM_CopyOffscreen(benchmark::State& state, u16 flags) {
    BenchHost host;
    QVCOffscreenSlate src(kW, kH), dst(kW, kH);
    Paint(src);
    for (auto _ : state)
        benchmark::DoNotOptimize(dst.CopyFrom(&src, nullptr, nullptr, flags));
    state.SetBytesProcessed(static_cast<i64>(state.iterations() * kBytes));
}
BENCHMARK_CAPTURE(BM_CopyOffscreen, opaque, 0);
BENCHMARK_CAPTURE(BM_CopyOffscreen, transparent, 1);

// Onto a window of the whole screen, with the program palette realised.
class ScreenPage {
public:
    ScreenPage() : m_Window(m_Desktop.MakeWindow({0, 0, kW, kH})) {
        m_Desktop.Pump();
        const plat::DcHandle dc = plat::GetDC(m_Window);
        plat::SelectPalette(dc, GetCurrentPalette(), false);
        plat::RealizePalette(dc);
        plat::ReleaseDC(m_Window, dc);
    }
    plat::WindowHandle Window() const { return m_Window; }

private:
    testsupport::HeadlessDesktop m_Desktop;
    plat::WindowHandle m_Window;
};

void BM_CopyToWindow(benchmark::State& state, u16 flags) {
    BenchHost host;
    ScreenPage screen;
    QVCOffscreenSlate src(kW, kH);
    Paint(src);
    QVCWindowSlate window(screen.Window(), 0, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(window.CopyFrom(&src, nullptr, nullptr, flags));
    state.SetBytesProcessed(static_cast<i64>(state.iterations() * kBytes));
}
BENCHMARK_CAPTURE(BM_CopyToWindow, opaque, 0);
BENCHMARK_CAPTURE(BM_CopyToWindow, transparent, 1);

void BM_Fill(benchmark::State& state) {
    BenchHost host;
    QVCOffscreenSlate dst(kW, kH);
    const QVCRect all(0, 0, kW, kH);
    const QVCColour colour(100, 150, 88); // entry 100 of the bench palette
    for (auto _ : state) {
        dst.FillRect(&all, colour);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<i64>(state.iterations() * kBytes));
}
BENCHMARK(BM_Fill);

// One step of the dissolve: a tenth of the page's pixels in the register's order.
void BM_DissolveStep(benchmark::State& state) {
    std::vector<u8> a(kBytes, 1), b(kBytes, 2);
    const u32 n = static_cast<u32>(kBytes / 10);
    u32 s = 1;
    for (auto _ : state) {
        s = DissolveStep(a.data(), b.data(), static_cast<i32>(kBytes), s, 0x72000, n, kW);
        benchmark::DoNotOptimize(s);
    }
    state.SetBytesProcessed(static_cast<i64>(state.iterations() * n));
}
BENCHMARK(BM_DissolveStep);

// The limit for the dissolve: the same pixels copied in the same scattered order from a list made
// beforehand, so that only the memory traffic is left.
void BM_ScatteredCopy(benchmark::State& state) {
    std::vector<u8> a(kBytes, 1), b(kBytes, 2);
    const u32 n = static_cast<u32>(kBytes / 10);
    std::vector<u32> order;
    for (u32 s = 1, k = 0; order.size() < size_t{n} * 10 && k < (1u << 20); ++k) {
        s = (s & 1) ? (s >> 1) ^ 0x72000 : s >> 1;
        if (s < kBytes) order.push_back(s);
    }
    std::size_t next = 0;
    for (auto _ : state) {
        if (next + n > order.size()) next = 0;
        const u32* at = order.data() + next;
        for (u32 i = 0; i < n; ++i)
            b[at[i]] = a[at[i]];
        next += n;
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<i64>(state.iterations() * n));
}
BENCHMARK(BM_ScatteredCopy);

// The dissolve as it copies: a frame's pixels from the kept frames, each frame's in ascending order.
void BM_DissolveFrameCopy(benchmark::State& state) {
    std::vector<u8> a(kBytes, 1), b(kBytes, 2);
    const u32 n = static_cast<u32>(kBytes / 10);
    const auto frames = DissolveFrames(static_cast<i32>(kBytes), 0x72000, n);
    if (frames == nullptr) {
        state.SkipWithError("no frames");
        return;
    }
    std::size_t next = 0;
    for (auto _ : state) {
        if (next + n > frames->size()) next = 0;
        CopyAtIndexes(a.data(), b.data(), frames->data() + next, n);
        next += n;
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<i64>(state.iterations() * n));
}
BENCHMARK(BM_DissolveFrameCopy);

} // namespace

// ---------------------------------------------------------------------------------------------------------
// A hotspot's light on and off over a 640 x 480 panel of one background picture.

#include "engine/drawing_services.h"
#include "engine/hotspot.h"
#include "engine/page.h"
#include "engine/panel_object.h"
#include "engine/product_services.h"
#include "foundation/registry.h"

namespace {

// The panel's background: a 640 x 480 picture.
class Background : public QVCDisplayObject {
public:
    Background() : m_Picture(kW, kH) { Paint(m_Picture); }
    i16 Draw(QVCSlate* slate, const QVCRect* area) override {
        return slate->CopyFrom(&m_Picture, area, area, 0) ? 1 : 0;
    }
    QVCOffscreenSlate m_Picture;
};

class WindowPage : public QVCPage {
public:
    explicit WindowPage(plat::WindowHandle w) { m_Window = w; }
    i16 Prepare() override { return 1; }
    QVCSlate* CreateSlate() override { return new QVCWindowSlate(m_Window, 0, 0); }
    i16 ReleaseSlate(QVCSlate* slate) override {
        delete slate;
        return 1;
    }
};

class TintProduct : public QVCProductServices {
public:
    ~TintProduct() override {
        for (plat::MemoryHandle t : m_Tables)
            if (t != nullptr) plat::GlobalFree(t);
    }
    plat::MemoryHandle GetHighlightTable(u32 mode) override {
        if (mode > 4) return nullptr;
        if (m_Tables[mode] == nullptr) m_Tables[mode] = Drawing().MakePaletteMap(mode ? 1 : 0, 0x0080FFFF);
        return m_Tables[mode];
    }
    plat::MemoryHandle m_Tables[5] = {};
};

void BM_HotspotHighlight(benchmark::State& state) {
    BenchHost host;
    ScreenPage screen;
    TintProduct product;
    QVCProductServices* previous = SetProductServices(&product);
    WindowPage page(screen.Window());
    QVCDisplayPanel panel;
    panel.SetPage(&page);
    panel.SetRect(QVCRect(0, 0, kW, kH));
    QVCClassName bitmap;
    bitmap.m_Id = DisplayClassRegistry().FindId(QVCString("bitmap"));
    if (bitmap.m_Id < 0) bitmap.Register(QVCString("Bitmap"), QVCAnyFunction(), 0);
    auto* background = new Background;
    background->InitObject(&panel, bitmap);
    background->SetRect(QVCRect(0, 0, kW, kH));
    panel.GetObjects().Insert(background);
    auto* hotspot = new QVCHotspot;
    hotspot->InitObject(&panel, QVCClassName());
    hotspot->SetRect(QVCRect(static_cast<i32>(state.range(0)), 100, static_cast<i32>(state.range(0)) + 200, 200));
    hotspot->SetIntProperty(kPropHighlight, 1);
    panel.GetObjects().Insert(hotspot);
    for (auto _ : state) {
        hotspot->Highlight(1);
        hotspot->Highlight(0);
    }
    page.SetDefinition(nullptr);
    SetProductServices(previous);
}
BENCHMARK(BM_HotspotHighlight)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
