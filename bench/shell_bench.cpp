#include "sample_host.h"
#include "sample_title.h"

#include <benchmark/benchmark.h>

// The sample title through the shell on the headless backend: start-up to the first page painted, and a
// click on a navigation button to the next page painted.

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

} // namespace

BENCHMARK_MAIN();
