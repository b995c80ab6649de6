#include <benchmark/benchmark.h>

#include <string>

#include "engine/title_data.h"
#include "foundation/error_report.h"
#include "foundation/text.h"
#include "temp_drive.h"
#include "title_file_writer.h"

namespace {

// A title of 10,000 strings and 10,000 objects, with a name table of a few hundred names.
std::string LargeTitle(const testsupport::TempDrive& drive) {
    testsupport::TitleFileDescription title;
    for (int i = 0; i < 10000; ++i) title.m_Strings.push_back("Story headline number " + std::to_string(i));
    for (int i = 0; i < 10000; ++i) title.m_Objects.push_back(std::vector<std::uint8_t>(48, static_cast<std::uint8_t>(i)));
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
        QVCTitleData data;
        if (!data.Load(path.c_str(), loaders)) state.SkipWithError("the title did not load");
        benchmark::DoNotOptimize(data.GetStringCount());
    }
}
BENCHMARK(BM_OpenTitleData)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
