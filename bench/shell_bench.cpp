#include "components/collage.h"
#include "engine/page.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "platform/window/window_manager.h"
#include "sample_host.h"
#include "sample_search_page.h"
#include "sample_title.h"
#include "shell/entry_point.h"

#include <benchmark/benchmark.h>
#include <functional>
#include <string>

// The sample title through the shell on the headless backend: start-up to the first page painted; a click
// on each navigation button and on each section button of the masthead to its page painted (its transition
// included); and a search on the Search screen to its results painted.

namespace {

void BM_StartupToFirstPage(benchmark::State& state) {
    sampletitle::SampleHost host;
    for (auto _ : state) {
        if (!host.Start()) {
            state.SkipWithError("the sample title did not start");
            return;
        }
        state.PauseTiming();
        host.Stop();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToFirstPage)->Unit(benchmark::kMillisecond);

void BM_ClickToPaintedPageChange(benchmark::State& state) {
    sampletitle::SampleHost host;
    if (!host.Start()) {
        state.SkipWithError("the sample title did not start");
        return;
    }
    const auto& buttons = sampletitle::NavigationButtons();
    int page = sampletitle::kFrontPage;
    for (auto _ : state) {
        page = page == sampletitle::kWorldPage ? sampletitle::kSportsPage : sampletitle::kWorldPage;
        const sampletitle::Button& b = buttons[static_cast<std::size_t>(page)];
        host.ClickClient(b.CentreX(), b.CentreY());
        if (host.ShownPage() != page) {
            state.SkipWithError("the click did not change the page");
            return;
        }
    }
}
BENCHMARK(BM_ClickToPaintedPageChange)->Unit(benchmark::kMicrosecond);

// Whether a window or one of its descendants has something left to paint.
bool NeedsPaint(plat::WindowHandle w) {
    plat::Rect r;
    if (plat::GetUpdateRect(w, &r, false)) return true;
    for (plat::WindowHandle c = plat::GetWindow(w, plat::GW_CHILD); c != plat::kNoWindow;
         c = plat::GetWindow(c, plat::GW_HWNDNEXT))
        if (NeedsPaint(c)) return true;
    return false;
}

// Queues a left click at a point of the main window's client area a moment from now and moves the clock to
// it, so that the click waits in the input queue.
void QueueClick(sampletitle::SampleHost& host, int x, int y) {
    plat::Point p{x, y};
    plat::ClientToScreen(host.App()->GetMainWindow(), &p);
    std::string error;
    host.Backend().LoadScript("30 click left " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n", &error);
    host.Backend().Advance(30);
}

// Runs the message loop until the input is handled, the condition holds and nothing is left to paint (or
// until the program has nothing left to do, with no condition); false when it never holds.
bool RunUntil(sampletitle::SampleHost& host, const std::function<bool()>& done) {
    plat::Message m;
    for (int guard = 0; guard < 100000; ++guard) {
        const bool waiting = plat::PeekMessage(&m, plat::kNoWindow, 0, 0, plat::PM_REMOVE);
        if (waiting) {
            plat::TranslateMessage(&m);
            plat::DispatchMessage(&m);
        }
        if (!host.Backend().HasPendingEvents() && done && done() && !NeedsPaint(host.App()->GetMainWindow()))
            return true;
        if (waiting) continue;
        if (!RunIdle(0) && !plat::PeekMessage(&m, plat::kNoWindow, 0, 0, plat::PM_NOREMOVE)) {
            if (!done && !host.Backend().HasPendingEvents()) return true;
        }
        plat::LetTimePass();
    }
    return false;
}

// A click on a button to its page painted. Between clicks, outside the timing, the program plays out what
// the page started and goes back to another page (the world page for the front page's button, else the
// front page).
void ClickToPage(benchmark::State& state, const sampletitle::Button& button) {
    sampletitle::SampleHost host;
    if (!host.Start()) {
        state.SkipWithError("the sample title did not start");
        return;
    }
    const int away = button.m_Page == sampletitle::kFrontPage ? sampletitle::kWorldPage : sampletitle::kFrontPage;
    const sampletitle::Button& back = sampletitle::NavigationButtons()[static_cast<std::size_t>(away)];
    for (auto _ : state) {
        state.PauseTiming();
        if (host.ShownPage() != away) {
            host.ClickClient(back.CentreX(), back.CentreY());
            host.Pump();
        }
        QueueClick(host, button.CentreX(), button.CentreY());
        state.ResumeTiming();
        if (!RunUntil(host, [&] { return host.ShownPage() == button.m_Page; })) {
            state.SkipWithError("the click did not change the page");
            break;
        }
        state.PauseTiming();
        host.Pump();
        state.ResumeTiming();
    }
}

// The QVCCollage of a page's content panel with the object id; null when there is none.
QVCCollage* ContentCollage(sampletitle::SampleHost& host, u32 id) {
    QVCPage* page = host.App()->GetCurrentPage();
    QVCPanelObject* content = page ? page->FindPanel(3) : nullptr;
    return content ? dynamic_cast<QVCCollage*>(content->FindObjectById(&id)) : nullptr;
}

// On the Search screen, "world" typed into the query field, then the search button's click to the results
// painted.
void BM_SearchToResultsPainted(benchmark::State& state) {
    using namespace sampletitle;
    SampleHost host;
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
    host.ClickClient(kContentLeft + kSearchField1.m_Left + 10, kContentTop + kSearchField1.CentreY());
    host.Input("10 char w\n20 char o\n30 char r\n40 char l\n50 char d\n");
    host.Pump();
    if (results->GetDataManager() != nullptr && results->GetDataManager()->GetCount() != 0) {
        state.SkipWithError("the results were not empty before the search");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QueueClick(host, kContentLeft + kSearchButton.CentreX(), kContentTop + kSearchButton.CentreY());
        state.ResumeTiming();
        if (!RunUntil(host, nullptr)) {
            state.SkipWithError("the search did not end");
            break;
        }
    }
    const i32 hits = results->GetDataManager() ? results->GetDataManager()->GetCount() : 0;
    if (hits == 0) state.SkipWithError("the search found nothing");
    state.counters["results"] = hits;
}
BENCHMARK(BM_SearchToResultsPainted)->Unit(benchmark::kMillisecond);

// One case a button: the navigation panel's pages, then the masthead's screens.
const bool g_PageCases = [] {
    std::vector<sampletitle::Button> buttons = sampletitle::NavigationButtons();
    for (const sampletitle::Button& b : sampletitle::MastheadButtons()) buttons.push_back(b);
    for (const sampletitle::Button& b : buttons)
        benchmark::RegisterBenchmark(("BM_ClickToPagePainted/" + std::string(sampletitle::PageName(b.m_Page))).c_str(),
                                     [b](benchmark::State& state) { ClickToPage(state, b); })
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

BENCHMARK_MAIN();
