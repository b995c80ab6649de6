#pragma once

#include <benchmark/benchmark.h>

// The main of a benchmark program whose benchmarks share what it made once: the benchmarks the command line
// names are run, then the clean-up takes that down.
template <class CleanUp>
int RunBenchmarks(int argc, char** argv, CleanUp cleanUp) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    cleanUp();
    return 0;
}
