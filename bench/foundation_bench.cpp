#include "foundation/stream.h"
#include "foundation/string.h"
#include "foundation/text.h"
#include "record_writer.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

// Names of the lengths the engine compares: object, page and resource names.
std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < 512; ++i)
        names.push_back("NewsScreen_Panel" + std::to_string(i * 7919 % 1000) +
                        (i % 3 ? "_Caf\xE9" : "_cafe"));
    return names;
}

void BM_CompareText(benchmark::State& state) {
    SetLanguageFromCountry(1033, "");
    const std::vector<std::string> names = Names();
    size_t i = 0;
    int sink = 0;
    for (auto _ : state) {
        const std::string& a = names[i % names.size()];
        const std::string& b = names[(i * 31 + 7) % names.size()];
        sink += CompareText(a.c_str(), b.c_str());
        ++i;
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_CompareText);

void BM_CompareTextEqualIgnoringCase(benchmark::State& state) {
    SetLanguageFromCountry(1033, "");
    const std::string a = "QVCChangePageAction_NewsInBrief_1914";
    const std::string b = "qvcchangepageaction_newsinbrief_1914";
    for (auto _ : state)
        benchmark::DoNotOptimize(CompareText(a.c_str(), b.c_str()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * a.size()));
}
BENCHMARK(BM_CompareTextEqualIgnoringCase);

// A record set of about 1 MB: records of a header, a name, a rectangle, a colour and a few numbers.
std::vector<std::uint8_t> RecordSet(int* records) {
    testsupport::RecordWriter w(true);
    int n = 0;
    while (w.Size() < (1u << 20)) {
        w.ClassHeader("QVCBitmap").String("picture_" + std::to_string(n)).Rect(n, n + 1, n + 100, n + 80);
        w.Colour(1, 2, 3).U16(static_cast<std::uint16_t>(n)).I16(-1).U32(static_cast<std::uint32_t>(n) * 3);
        ++n;
    }
    *records = n;
    return w.Data();
}

void BM_StreamReadRecordSet(benchmark::State& state) {
    int records = 0;
    const std::vector<std::uint8_t> data = RecordSet(&records);
    EnableClassHeaders();
    for (auto _ : state) {
        QVCStream s(data.data(), static_cast<u32>(data.size()));
        QVCString name;
        QVCRect rect;
        QVCColour colour;
        u16 word = 0;
        i32 shortValue = 0;
        u32 value = 0;
        for (int i = 0; i < records; ++i) {
            CheckClassHeader(s, "QVCBitmap");
            ReadString(s, name);
            ReadRect(s, rect);
            ReadColour(s, colour);
            ReadU16BE(s, word);
            ReadI16(s, shortValue);
            ReadU32BE(s, value);
        }
        benchmark::DoNotOptimize(value);
    }
    DisableClassHeaders();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_StreamReadRecordSet)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
