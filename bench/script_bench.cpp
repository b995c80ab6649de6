// The script runtime: running a block of 1,000 assignments, firing a script event that ten blocks
// handle, and one idle pass of a sprite panel with 50 moving sprites (step, collisions, redraw), to be set
// against a display frame of 16.7 ms; the crossings of a move over the longest outline a record holds.
#include "engine/product_services.h"
#include "graphics/offscreen_slate.h"
#include "graphics/display_host.h"
#include "graphics/window_slate.h"
#include "headless_desktop.h"
#include "program_palette_host.h"
#include "foundation/stream.h"
#include "script/script_block.h"
#include "script/script_function.h"
#include "script/script_host.h"
#include "script/sprite_boundary.h"
#include "script/sprite_object.h"
#include "script/sprite_panel.h"
#include "script/variable.h"
#include "script_writer.h"
#include "sprite_writer.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

using testsupport::ArgRecord;

class ScriptProduct : public QVCProductServices {
public:
    QVCProductExtension* GetProductExtension() override { return &m_Context; }
    QVCScopeStack m_Context;
};

// The context (global variable 1, a number) installed while it lives.
struct ScriptWorld {
    ScriptProduct product;
    QVCProductServices* previous;
    ScriptWorld() : previous(SetProductServices(&product)) {
        testsupport::VariableRecord counter;
        counter.m_Name = 1;
        counter.m_Type = 1;
        counter.m_Numbers = {0};
        const std::vector<std::uint8_t> bytes = testsupport::ScriptContextBytes({{counter}, {}, {}, {}});
        QVCStream s(bytes.data(), static_cast<u32>(bytes.size()));
        product.m_Context.ReadRecord(&s);
    }
    ~ScriptWorld() { SetProductServices(previous); }
};

// A block of the event whose code runs count assignments "variable 1 = variable 1 + 1".
std::unique_ptr<QVCScriptBlock> CountingBlock(int count, std::int16_t event = 0) {
    testsupport::BlockRecord record;
    record.m_Id = event;
    record.m_Assignments = {{{{18}, {ArgRecord::Name(1)}, {}},
                             {{18, 18, 7}, {ArgRecord::Name(1), ArgRecord::Number(1)}, {}}}};
    for (int i = 0; i < count; ++i) record.m_Code.insert(record.m_Code.end(), {4, 0});
    const std::vector<std::uint8_t> bytes = testsupport::BlockBytes(record);
    QVCStream s(bytes.data(), static_cast<u32>(bytes.size()));
    auto block = std::make_unique<QVCScriptBlock>();
    block->Read(s, nullptr);
    return block;
}

void BM_RunThousandStatementBlock(benchmark::State& state) {
    ScriptWorld world;
    auto block = CountingBlock(1000);
    for (auto _ : state) benchmark::DoNotOptimize(block->Run(nullptr));
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_RunThousandStatementBlock);

void BM_FireEventWithTenHandlers(benchmark::State& state) {
    ScriptWorld world;
    QVCScriptHandlerList handlers;
    for (int i = 0; i < 10; ++i) handlers.Add(CountingBlock(1, 5).release());
    for (auto _ : state) benchmark::DoNotOptimize(handlers.FireScriptEvent(5, nullptr, 0, nullptr));
}
BENCHMARK(BM_FireEventWithTenHandlers);

u32 g_Now = 1000;
u32 BenchTicks() { return g_Now; }

// A sprite panel that draws on a 640 x 480 window of a headless desktop, in the program palette.
class BenchPanel : public SpritePanel {
public:
    BenchPanel() : m_Host(200), m_Window(m_Desktop.MakeWindow({0, 0, 640, 480})) {
        SetDisplayHost(&m_Host);
        m_Desktop.Pump();
        // The program palette realised on the window, as a page's window has it.
        const plat::DcHandle dc = plat::GetDC(m_Window);
        plat::SelectPalette(dc, GetCurrentPalette(), false);
        plat::RealizePalette(dc);
        plat::ReleaseDC(m_Window, dc);
    }
    ~BenchPanel() override { SetDisplayHost(nullptr); }
    QVCSlate* CreateSlate() override { return new QVCWindowSlate(m_Window, 0, 0); }
    i16 ReleaseSlate(QVCSlate* slate) override {
        delete slate;
        return 1;
    }
    testsupport::ProgramPaletteHost m_Host;
    testsupport::HeadlessDesktop m_Desktop;
    plat::WindowHandle m_Window;
};

void BM_SpritePanelIdlePass(benchmark::State& state) {
    SetScriptTickSource(&BenchTicks);
    {
        BenchPanel panel;
        // One 32 x 32 picture, half of it see-through, that every sprite shows.
        QVCOffscreenSlate picture(32, 32);
        if (auto* bits = static_cast<u8*>(picture.GetBitmap().m_Bits))
            for (int i = 0; i < 32 * 32; ++i) bits[i] = (i % 32) < 16 ? 200 : static_cast<u8>(10 + i % 100);
        panel.SetRect(QVCRect(0, 0, 640, 480));
        panel.Sprites().m_Notifier.m_Panel = &panel;
        for (u32 i = 0; i < 50; ++i) {
            auto* s = new SpriteObject;
            s->InitObject(&panel, SpriteObject::ClassName());
            const i32 x = static_cast<i32>(i % 10) * 60 + 10, y = static_cast<i32>(i / 10) * 90 + 10;
            s->SetRect(QVCRect(x, y, x + 32, y + 32));
            s->m_StartPosition = s->m_Position = QVCPoint(x, y);
            s->m_Boundary = s->m_ClipTo = QVCRect(0, 0, 640, 480);
            s->m_FrameCount = 1;
            s->m_Frames.assign(1, picture.GetBitmap());
            s->m_Loaded.assign(1, 1);
            s->m_CurrentBitmap = 0;
            s->m_SpeedX = 40 + static_cast<i32>(i * 7 % 120);
            s->m_SpeedY = 30 + static_cast<i32>(i * 11 % 90);
            s->m_PathType = 1;
            s->m_AtBoundary = 2;
            s->m_Flags |= kSpritePathed | kSpriteTransparent;
            s->m_StateFlags |= kSpriteEnabled;
            panel.GetObjects().Insert(s);
            panel.Sprites().Append(s);
            s->SetNotifier(&panel.Sprites().m_Notifier);
            s->Start(g_Now);
        }
        for (auto _ : state) {
            g_Now += 17;
            benchmark::DoNotOptimize(panel.StepSprites());
        }
        // Rectangles left over would mean the redraw did not happen.
        state.counters["left_pending"] = static_cast<double>(panel.PendingRects().size());
        for (SpriteObject* s : panel.Sprites()) s->m_Frames.assign(1, QVCDibHandle());
    }
    SetScriptTickSource(nullptr);
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_SpritePanelIdlePass)->Unit(benchmark::kMicrosecond);

// The crossings of a move over a boundary outline of 65,535 points that zigzags across it, each edge
// crossing it before the one ahead.
void BM_CrossingsOfALongOutline(benchmark::State& state) {
    auto zigzag = testsupport::SpriteBoundaryRecord::Box(0, 0, 10, 10);
    zigzag.m_Outline.clear();
    const std::int32_t n = 0xFFFF;
    for (std::int32_t k = 0; k < n; ++k)
        zigzag.m_Outline.emplace_back(n - k, k % 2 ? 10 : -10);
    testsupport::RecordWriter w;
    zigzag.Write(w);
    QVCStream s(w.Data().data(), static_cast<u32>(w.Size()));
    QVCSpriteBoundary boundary;
    if (!QVCSpriteBoundary::Read(s, boundary)) state.SkipWithError("the outline was not read");
    for (auto _ : state) {
        QVCBoundaryCrossingList list;
        benchmark::DoNotOptimize(boundary.CollectCrossings(QVCPoint(0, 0), QVCPoint(n + 1, 0), list));
    }
}
BENCHMARK(BM_CrossingsOfALongOutline)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
