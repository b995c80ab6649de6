/*
 * Times three parts of the engine: loading a large title file, running actions fired by an event,
 * and finding the object under a point. The event benchmark needs the most around it: a registered
 * action and event, a product that supplies a scheduler and a main window, and a window procedure
 * that lets the scheduler run when its message arrives. FireEvent starts the work, and the message
 * loop after it carries it to the end. A global counter then shows whether each action ran.
 */
#include "engine/title_data.h"
#include "foundation/error_report.h"
#include "foundation/text.h"
#include "temp_drive.h"
#include "title_file_writer.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

// A title of 10,000 strings and 10,000 objects, with a name table of a few hundred names.
std::string LargeTitle(const testsupport::TempDrive& drive) {
    testsupport::TitleFileDescription title;
    for (int i = 0; i < 10000; ++i)
        title.m_Strings.push_back("Story headline number " + std::to_string(i));
    // Each object is 48 bytes of one value, the low byte of its number, so object 256 has the same
    // content as object 0. The loading is timed by count and size, not by what the objects mean.
    for (int i = 0; i < 10000; ++i)
        title.m_Objects.push_back(std::vector<std::uint8_t>(48, static_cast<std::uint8_t>(i)));
    // Seven tables of 300 names make 2,100 in all. The table number is part of each name, so no
    // name occurs twice, while the ids start again from 0 in each table.
    for (int t = 0; t < 7; ++t)
        for (int i = 0; i < 300; ++i)
            title.m_NameTables[t].emplace_back("bench" + std::to_string(t) + "_" + std::to_string(i), i);
    title.m_ProductSection.assign(4096, 0);
    const std::vector<std::uint8_t> bytes = testsupport::WriteTitleFile(title);
    drive.Write("QUARN.PNG", std::string(bytes.begin(), bytes.end()));
    return drive.Path("QUARN.PNG");
}

void BM_OpenTitleData(benchmark::State& state) {
    SetLanguageFromCountry(1033, "");
    testsupport::TempDrive drive('T');
    const std::string path = LargeTitle(drive);
    QVCTitleData::Loaders loaders;
    for (auto _ : state) {
        // The data object lives inside the loop, so each round loads into an empty one, and
        // destroying it is part of the time.
        QVCTitleData data;
        if (!data.Load(path.c_str(), loaders)) state.SkipWithError("the title did not load");
        benchmark::DoNotOptimize(data.GetStringCount());
    }
}
BENCHMARK(BM_OpenTitleData)->Unit(benchmark::kMillisecond);

} // namespace

// Defines main for the whole program. The benchmarks further down are still run, because BENCHMARK
// registers them during static initialisation, before main starts.
BENCHMARK_MAIN();

// ---------------------------------------------------------------------------------------------------------
// The object engine

#include "engine/action.h"
#include "engine/action_scheduler.h"
#include "engine/panel_object.h"
#include "engine/product_services.h"
#include "engine/region_mask.h"
#include "platform/headless/headless_backend.h"
#include "platform/window/window_manager.h"

#include <new>

namespace {

// Raised by each CountAction that runs and compared with the expected total after the loop.
int g_Performed = 0;

class CountAction : public QVCAction {
public:
    using QVCAction::QVCAction;
    i16 Execute() override {
        ++g_Performed;
        return 1;
    }
};

QVCAction* CreateCount(const QVCActionName& type) {
    return new (std::nothrow) CountAction(type);
}
// The type goes in through the constructor and the other base fields through CopyBaseFields. Gives
// null when memory runs out, so the fields are copied only if there is an object.
QVCAction* CopyCount(const QVCAction* source) {
    auto* copy = new (std::nothrow) CountAction(source->GetType());
    if (copy) copy->CopyBaseFields(source);
    return copy;
}

// Kept on the heap and never freed, like the event name below, so that the static registrations
// can point to it during start-up and until exit.
QVCActionName& CountType() {
    static auto* name = new QVCActionName;
    return *name;
}
QVCEventName& BenchEvent() {
    static auto* name = new QVCEventName;
    return *name;
}
const QVCActionRegistration g_CountRegistration("BenchCount", ToAnyFunction(&CreateCount),
                                                ToAnyFunction(&CopyCount), nullptr, &CountType());
const QVCEventRegistration g_EventRegistration("on_bench", &BenchEvent());

class BenchProduct : public QVCProductServices {
public:
    QVCActionScheduler* GetScheduler() override { return &m_Scheduler; }
    plat::WindowHandle GetMainWindow() override { return m_Main; }
    QVCActionScheduler m_Scheduler;
    plat::WindowHandle m_Main = plat::kNoWindow;
};

// The scheduler's own message is offered to the engine first, and anything it does not take gets
// the default handling. Without the first line fired actions would stay queued.
plat::LResult BenchMainProc(plat::WindowHandle w, u32 message, plat::WParam wParam, plat::LParam lParam) {
    if (HandleRunActionsMessage(message, lParam)) return 0;
    return plat::DefWindowProc(w, message, wParam, lParam);
}

// One event with n handlers of one action each, fired and run to the end through the scheduler. The time
// per handler should not grow with n.
void BM_FireEventThroughTheScheduler(benchmark::State& state) {
    const int handlers = static_cast<int>(state.range(0));
    plat::HeadlessBackend backend;
    plat::StartDesktop(&backend);
    plat::WindowClass cls;
    cls.name = "EngineBenchMain";
    cls.proc = BenchMainProc;
    plat::RegisterClass(cls);
    {
        // The block ends the lives of the object and the product, and with it the scheduler,
        // before the desktop is stopped.
        BenchProduct product;
        product.m_Main = plat::CreateWindowEx(0, "EngineBenchMain", "", plat::WS_POPUP, 0, 0, 640, 480,
                                              plat::kNoWindow, nullptr);
        SetProductServices(&product);
        QVCBaseObject object;
        for (int i = 0; i < handlers; ++i) {
            auto* handler = new QVCEventHandler;
            // The handler must carry the same event name that FireEvent is given below, or it
            // would not be chosen. Each one gets a single action, so n handlers mean n actions per
            // firing.
            handler->m_Event = BenchEvent();
            handler->ResetActions()->AddTail(CreateActionByType(CountType()));
            object.GetHandlers()->AddTail(handler);
        }
        g_Performed = 0;
        plat::Message m;
        for (auto _ : state) {
            object.FireEvent(BenchEvent(), 0);
            // Drains the queue before the next firing, so that rounds do not pile up and each one
            // pays for its own actions.
            while (plat::PeekMessage(&m, plat::kNoWindow, 0, 0, plat::PM_REMOVE))
                plat::DispatchMessage(&m);
        }
        // Guards against a good time reached by dropping work: 500 iterations with 10 handlers
        // must have performed 5,000 actions.
        if (g_Performed != static_cast<int>(state.iterations()) * handlers)
            state.SkipWithError("actions were lost");
        state.SetItemsProcessed(static_cast<i64>(state.iterations()) * handlers);
        SetProductServices(nullptr);
    }
    plat::StopDesktop();
}
BENCHMARK(BM_FireEventThroughTheScheduler)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

// A panel of 200 objects in a 20 x 10 grid of 30 x 40 cells, the points spread over it.
void BM_HitTestPanelOf200Objects(benchmark::State& state) {
    QVCDisplayPanel panel;
    for (int i = 0; i < 200; ++i) {
        auto* object = new QVCDisplayObject;
        object->InitObject(&panel, QVCClassName());
        // Objects are 28 x 38 in cells of 30 x 40, which leaves gaps of 2 pixels. Object 21 is in
        // column 1, row 1 and covers 30, 40 to 58, 78; the grid as a whole ends at 600 x 400.
        const i32 x = (i % 20) * 30, y = (i / 20) * 40;
        object->SetRect(QVCRect(x, y, x + 28, y + 38));
        panel.GetObjects().Insert(object);
    }
    std::vector<QVCPoint> points;
    // The multipliers scatter the points without a random generator, so each run tests the same
    // ones. Point 1 is 37, 53, inside object 21. The limits of 620 and 420 reach past the grid, so
    // points outside it can occur.
    for (int i = 0; i < 64; ++i)
        points.emplace_back((i * 37) % 620, (i * 53) % 420);
    points.emplace_back(629, 439); // between cells: every object is tried
    std::size_t hits = 0;
    for (auto _ : state)
        for (const QVCPoint& p : points)
            hits += panel.FindObjectAt(&p) != nullptr;
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * points.size()));
}
BENCHMARK(BM_HitTestPanelOf200Objects);

} // namespace
