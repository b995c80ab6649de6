#include "components/collage.h"
#include "engine/page.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "engine/transition.h"
#include "platform/window/window_manager.h"
#include "run_benchmarks.h"
#include "sample_host.h"
#include "sample_search_page.h"
#include "sample_title.h"
#include "shell/entry_point.h"
#include "title/search_settings.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

// The sample title through the shell on the headless backend: start-up to the first page painted; a click
// on each navigation button and on each section button of the masthead to its page painted (with its
// transition and without); and a search on the Search screen to its results painted.

namespace {

using sampletitle::NeedsPaint;

bool RunUntil(sampletitle::SampleHost& host, const std::function<bool()>& done);

// The host of every benchmark here, made once: the sample title's files are left to settle first, as those
// of an installed title have, so that the file layer may trust what it lists of their folders.
// main takes it down, and its folder with it, after the benchmarks.
sampletitle::SampleHost* g_Host = nullptr;
sampletitle::SampleHost& Host() {
    if (g_Host == nullptr) {
        g_Host = new sampletitle::SampleHost;
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    }
    return *g_Host;
}

// The host with the title running; null, with the benchmark skipped, when it does not start.
sampletitle::SampleHost* Running(benchmark::State& state) {
    sampletitle::SampleHost& host = Host();
    if (host.App() == nullptr && !host.Start()) {
        state.SkipWithError("the sample title did not start");
        return nullptr;
    }
    return &host;
}

// The start-up chain to the front page painted (what the page starts, its animation and sounds, plays out
// afterwards, outside the timing).
void BM_StartupToFirstPage(benchmark::State& state) {
    sampletitle::SampleHost& host = Host();
    host.Stop();
    for (auto _ : state) {
        if (!host.Start("", false) ||
            !RunUntil(host, [&] { return host.ShownPage() == sampletitle::kFrontPage; })) {
            state.SkipWithError("the sample title did not start");
            return;
        }
        state.PauseTiming();
        host.Pump();
        host.Stop();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToFirstPage)->Unit(benchmark::kMillisecond);

void BM_ClickToPaintedPageChange(benchmark::State& state) {
    sampletitle::SampleHost* host = Running(state);
    if (host == nullptr) return;
    const auto& buttons = sampletitle::NavigationButtons();
    int page = sampletitle::kFrontPage;
    for (auto _ : state) {
        page = page == sampletitle::kWorldPage ? sampletitle::kSportsPage : sampletitle::kWorldPage;
        const sampletitle::Button& b = buttons[static_cast<std::size_t>(page)];
        host->ClickClient(b.CentreX(), b.CentreY());
        if (host->ShownPage() != page) {
            state.SkipWithError("the click did not change the page");
            return;
        }
    }
}
BENCHMARK(BM_ClickToPaintedPageChange)->Unit(benchmark::kMicrosecond);

// Queues a left click at a point of the main window's client area a moment from now and moves the clock to
// it, so that the click waits in the input queue.
void QueueClick(sampletitle::SampleHost& host, int x, int y) {
    plat::Point p{x, y};
    plat::ClientToScreen(host.App()->GetMainWindow(), &p);
    std::string error;
    host.Backend().LoadScript("30 click left " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n", &error);
    host.Backend().Advance(30);
}

// Runs the message loop until the input is handled, the condition holds and nothing is left to paint (or,
// with no condition, until the program has nothing left to do), then presents the screen; false when that
// never comes.
bool RunUntil(sampletitle::SampleHost& host, const std::function<bool()>& done) {
    plat::Message m;
    for (int guard = 0; guard < 100000; ++guard) {
        const bool waiting = plat::PeekMessage(&m, plat::kNoWindow, 0, 0, plat::PM_REMOVE);
        if (waiting) {
            plat::TranslateMessage(&m);
            plat::DispatchMessage(&m);
        }
        const bool input = host.Backend().HasPendingEvents();
        bool finished = !input && done && done() && !NeedsPaint(host.App()->GetMainWindow());
        if (!finished && !waiting) {
            const bool busy = RunIdle(0);
            finished = !done && !busy && !input && !plat::PeekMessage(&m, plat::kNoWindow, 0, 0, plat::PM_NOREMOVE);
            if (!finished) plat::LetTimePass();
        }
        if (finished) {
            plat::PresentScreen();
            return true;
        }
    }
    return false;
}

// A click on a button to its page painted, with the page's transition or with none (the title's list of
// transitions emptied, and filled again by a new start afterwards); the frames presented on the way are
// counted. Between clicks, outside the timing, the program plays out what the page started and goes back to
// another page (the world page for the front page's button, else the front page).
void ClickToPage(benchmark::State& state, const sampletitle::Button& button, bool transitions) {
    sampletitle::SampleHost* host = Running(state);
    if (host == nullptr) return;
    if (!transitions) TransitionList::Instance().Clear();
    const int away = button.m_Page == sampletitle::kFrontPage ? sampletitle::kWorldPage : sampletitle::kFrontPage;
    const sampletitle::Button& back = sampletitle::NavigationButtons()[static_cast<std::size_t>(away)];
    u32 frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (host->ShownPage() != away) {
            host->ClickClient(back.CentreX(), back.CentreY());
            host->Pump();
        }
        QueueClick(*host, button.CentreX(), button.CentreY());
        const u32 presents = host->Backend().PresentCount();
        state.ResumeTiming();
        if (!RunUntil(*host, [&] { return host->ShownPage() == button.m_Page; })) {
            state.SkipWithError("the click did not change the page");
            break;
        }
        state.PauseTiming();
        frames += host->Backend().PresentCount() - presents;
        host->Pump();
        state.ResumeTiming();
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    if (!transitions) {
        host->Stop();
        host->Start();
    }
}

// The QVCCollage of a page's content panel with the object id; null when there is none.
QVCCollage* ContentCollage(sampletitle::SampleHost& host, u32 id) {
    QVCPage* page = host.App()->GetCurrentPage();
    QVCPanelObject* content = page ? page->FindPanel(3) : nullptr;
    return content ? dynamic_cast<QVCCollage*>(content->FindObjectById(&id)) : nullptr;
}

// On the Search screen, a query typed into the query field, then the search button's click to the results
// painted.
void BM_SearchToResultsPainted(benchmark::State& state) {
    using namespace sampletitle;
    SampleHost* running = Running(state);
    if (running == nullptr) return;
    SampleHost& host = *running;
    // From a fresh start on the front page (after the sports page the query field takes no keys).
    host.Stop();
    if (!host.Start()) {
        state.SkipWithError("the sample title did not start");
        return;
    }
    const Button& screen = MastheadButtons()[kSearchPage - kNewsPage];
    host.ClickClient(screen.CentreX(), screen.CentreY());
    host.Pump();
    QVCCollage* results = ContentCollage(host, kResultCollageId);
    if (host.ShownPage() != kSearchPage || results == nullptr) {
        state.SkipWithError("the sample title did not show the Search screen");
        return;
    }
    u32 fieldId = kField1Id;
    auto* field = dynamic_cast<EditControl*>(host.App()->GetCurrentPage()->FindPanel(3)->FindObjectById(&fieldId));
    if (field == nullptr) {
        state.SkipWithError("the Search screen has no query field");
        return;
    }
    // Searches for "world" (one story) and "the" (most) take turns, so that every search changes the list.
    const char* const queries[] = {"world", "the"};
    u32 frames = 0, turn = 0;
    i32 hits[2] = {0, 0};
    for (auto _ : state) {
        state.PauseTiming();
        turn ^= 1;
        // A click at the field's end, the query there taken back and the other typed.
        host.ClickClient(kContentLeft + kSearchField1.m_Right - 4, kContentTop + kSearchField1.CentreY());
        std::string typing;
        for (i32 i = 0; i < field->GetTextString().GetLength(); ++i) typing += "10 key BACK\n";
        for (const char* c = queries[turn]; *c != 0; ++c) typing += "10 char " + std::string(1, *c) + "\n";
        host.Input(typing);
        if (field->GetTextString() != QVCString(queries[turn])) {
            state.SkipWithError("the query was not typed");
            break;
        }
        QueueClick(host, kContentLeft + kSearchButton.CentreX(), kContentTop + kSearchButton.CentreY());
        state.ResumeTiming();
        const u32 presents = host.Backend().PresentCount();
        if (!RunUntil(host, nullptr)) {
            state.SkipWithError("the search did not end");
            break;
        }
        state.PauseTiming();
        frames += host.Backend().PresentCount() - presents;
        hits[turn] = results->GetDataManager() ? results->GetDataManager()->GetCount() : 0;
        state.ResumeTiming();
    }
    if (state.iterations() >= 2 && (hits[0] == 0 || hits[1] <= hits[0])) state.SkipWithError("unexpected results");
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["results_world"] = hits[0];
    state.counters["results_the"] = hits[1];
}
BENCHMARK(BM_SearchToResultsPainted)->Unit(benchmark::kMillisecond);

// One case a button: the navigation panel's pages, then the masthead's screens.
const bool g_PageCases = [] {
    std::vector<sampletitle::Button> buttons = sampletitle::NavigationButtons();
    for (const sampletitle::Button& b : sampletitle::MastheadButtons()) buttons.push_back(b);
    for (const bool transitions : {true, false})
        for (const sampletitle::Button& b : buttons)
            benchmark::RegisterBenchmark(("BM_ClickToPagePainted/" + std::string(sampletitle::PageName(b.m_Page)) +
                                          (transitions ? "/transition" : "/no_transition"))
                                             .c_str(),
                                         [b, transitions](benchmark::State& state) { ClickToPage(state, b, transitions); })
                ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, [] { delete g_Host; });
}
