/*
 * Times two slow jobs that end in files, each in a temporary place of its own. The coverage
 * benchmark first writes the table of page offsets that the log needs, then opens the log on the
 * same folder and counts visits by offset. The print benchmark changes the global display host and
 * printer settings, prints one filled slate per round and puts the settings back at the end.
 */
#include "graphics/display_host.h"
#include "graphics/offscreen_slate.h"
#include "platform/print/print.h"
#include "shell/coverage_log.h"
#include "shell/printing.h"
#include "program_palette_host.h"
#include "temp_drive.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

// The coverage log counting page visits in tables of many pages, and a screen printed to a PDF page.

namespace {

void BM_CoverageVisit(benchmark::State& state) {
    testsupport::TempDrive drive('B');
    const i32 pages = static_cast<i32>(state.range(0));
    {
        // The block ends the table's life before the log opens the same folder, so the log does
        // not meet a file still in use here.
        QVCDbfTable offsets;
        offsets.Create(drive.Path("Offsets").c_str(), QVCDbfCoverageLog::kOffsetsSpec, 4096, 0);
        for (i32 i = 0; i < pages; ++i) {
            QVCDbfRecord r(&offsets);
            r.SetFieldText(0, (std::string("P") += std::to_string(i)).c_str());
            // Page i is given offset 100 * i, and the CountVisit calls below use the same formula,
            // so each visit meets a page that the table knows.
            r.SetFieldInt(1, 100 * i);
            offsets.Append(r);
        }
    }
    QVCDbfCoverageLog log;
    if (!log.Open(drive.Path("").c_str())) {
        state.SkipWithError("the coverage log did not open");
        return;
    }
    // Every page is visited once beforehand, so the timed loop measures repeated visits and not
    // the first one of a page.
    for (i32 i = 0; i < pages; ++i) log.CountVisit(static_cast<u32>(100 * i));
    u32 n = 0;
    for (auto _ : state) {
        // 7919 is prime and divides neither 100 nor 1000, so the visits jump about and reach every
        // page before one repeats. With 100 pages, n = 1, 2, 3 gives pages 19, 38, 57. When the
        // product wraps, the remainder still names a valid page.
        log.CountVisit(100 * (n * 7919 % static_cast<u32>(pages)));
        ++n;
    }
    log.Close();
}
BENCHMARK(BM_CoverageVisit)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_PrintScreenToPdf(benchmark::State& state) {
    testsupport::HeadlessDesktop desktop;
    testsupport::ProgramPaletteHost host;
    SetDisplayHost(&host);
    const std::string folder = (std::filesystem::temp_directory_path() / "quarn-print-bench").string();
    std::filesystem::create_directories(folder);
    plat::PrinterSettings settings;
    settings.m_Folder = folder;
    const plat::PrinterSettings saved = plat::GetDefaultPrinterSettings();
    plat::SetDefaultPrinterSettings(settings); // a letter page at 300 dpi
    for (auto _ : state) {
        QVCOffscreenSlate slate(640, 480);
        const QVCRect all(0, 0, 640, 480);
        slate.FillRect(&all, QVCColour(255, 0, 0));
        QVCDibHandle bitmap = slate.GetBitmap();
        slate.Attach(bitmap.m_Bitmap, bitmap.m_Bits, bitmap.m_TopDown);
        const QVCString caption = "Benchmark";
        PrintScreenArea(bitmap, 1, &caption);
        // Looking up and deleting the output is kept out of the time. Filling the slate at the top
        // of the loop is counted with the printing.
        state.PauseTiming();
        const auto files = plat::GetLastPrintedFiles();
        if (files.empty()) {
            state.SkipWithError("nothing was printed");
            break;
        }
        for (const std::string& file : files) std::filesystem::remove(file);
        state.ResumeTiming();
    }
    SetDisplayHost(nullptr);
    plat::SetDefaultPrinterSettings(saved);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PrintScreenToPdf)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
