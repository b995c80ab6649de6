/*
 * Times the low-level work under a title: comparing names, applying a file's name tables to a
 * registry, decoding records from a stream and reading members packed in one large file. The test
 * data is made in code from fixed formulas or a fixed seed, so runs can be compared. The three
 * file benchmarks share one media pair, built on first use, and report bytes per second over the
 * same total, which sets the packed reads beside a plain file read.
 */
#include "compound_file_writer.h"
#include "foundation/doc_file_path_stream.h"
#include "foundation/file_stream.h"
#include "foundation/registry.h"
#include "foundation/stream.h"
#include "foundation/string.h"
#include "foundation/text.h"
#include "platform/memory/global_memory.h"
#include "record_writer.h"
#include "temp_drive.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Names of the lengths the engine compares: object, page and resource names.
std::vector<std::string> Names() {
    std::vector<std::string> names;
    // All names share the 16 characters of NewsScreen_Panel, so a comparison has to get past them
    // before it finds a difference. The numbers do not repeat within 512 names: i = 1 gives 919, i
    // = 2 gives 838. Two names in three end in a byte above 127, which brings in letters outside
    // ASCII.
    for (int i = 0; i < 512; ++i)
        names.push_back("NewsScreen_Panel" + std::to_string(i * 7919 % 1000) +
                        (i % 3 ? "_Caf\xE9" : "_cafe"));
    return names;
}

void BM_CompareText(benchmark::State& state) {
    // The comparison depends on the language, so it is set before the first call.
    SetLanguageFromCountry(1033, "");
    const std::vector<std::string> names = Names();
    size_t i = 0;
    int sink = 0;
    for (auto _ : state) {
        const std::string& a = names[i % names.size()];
        // Picks a partner that is never the same name: the two indexes could only meet if 30 * i +
        // 7 were a multiple of 512, and that sum is odd. Round 0 compares names 0 and 7, round 1
        // names 1 and 38.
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
    // The two texts differ in case alone, so no early difference can end the comparison and all 36
    // characters are looked at. The bytes reported below count one of the texts, not both.
    const std::string a = "QVCChangePageAction_NewsInBrief_1914";
    const std::string b = "qvcchangepageaction_newsinbrief_1914";
    for (auto _ : state)
        benchmark::DoNotOptimize(CompareText(a.c_str(), b.c_str()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * a.size()));
}
BENCHMARK(BM_CompareTextEqualIgnoringCase);

// Name tables: a registry of n names registered in no particular order, and a data file's table of n names
// (three in four of them registered) with ids in an order of its own. The file's table is read (appended)
// and applied as a title open does; a first open meets the unsorted registry, a re-open the sorted one. The
// time per name should stay about the same from 100 names to 10,000.
struct NameTables {
    explicit NameTables(int n) {
        // The fixed seed gives the same shuffles on each run with the same library.
        std::mt19937 random(20);
        for (int i = 0; i < n; ++i)
            m_Registered.push_back("bench_name_" + std::to_string(i));
        std::shuffle(m_Registered.begin(), m_Registered.end(), random);
        // Each fourth name is known to the file alone: for n = 100 that makes 25 such names and 75
        // that the registry has too. The ids are filled in below.
        for (int i = 0; i < n; ++i)
            m_File.emplace_back(i % 4 == 3 ? "file_only_" + std::to_string(i) : m_Registered[i], 0);
        std::vector<int> ids(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            ids[static_cast<std::size_t>(i)] = i;
        // Shuffling 0 to n - 1 gives each name an id of its own, with no gaps and no order that
        // follows the names.
        std::shuffle(ids.begin(), ids.end(), random);
        for (int i = 0; i < n; ++i)
            m_File[static_cast<std::size_t>(i)].second = ids[static_cast<std::size_t>(i)];
    }
    // All entries point to the same dummy value, since only names and ids matter here. It is
    // static, so the address outlives any registry that holds it.
    void Register(QVCRegistry& registry) const {
        for (const std::string& name : m_Registered)
            registry.Register(name.c_str(), &m_Value, nullptr);
    }
    // Building the keyword table is timed along with applying it. The room is reserved at the
    // start, so growing the table does not blur the time per name.
    void Open(QVCRegistry& registry) const {
        QVCKeywordTable file;
        file.Reserve(static_cast<i32>(m_File.size()));
        for (const auto& [name, id] : m_File)
            file.Append(name.c_str(), id);
        registry.ApplyNameTable(file);
    }
    std::vector<std::string> m_Registered;
    std::vector<std::pair<std::string, int>> m_File;
    inline static int m_Value = 0;
};

void BM_NameTableFirstOpen(benchmark::State& state) {
    const NameTables tables(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        // A new registry for each round, because applying a table leaves it sorted and a second
        // use would measure a re-open. Making, filling and destroying it all happen while the
        // clock is stopped.
        auto registry = std::make_unique<QVCRegistry>(GetCreatorTraits());
        tables.Register(*registry);
        state.ResumeTiming();
        tables.Open(*registry);
        benchmark::DoNotOptimize(registry->GetCount());
        state.PauseTiming();
        registry.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<i64>(state.iterations() * state.range(0)));
}
BENCHMARK(BM_NameTableFirstOpen)->Arg(30)->Arg(100)->Arg(300)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_NameTableReopen(benchmark::State& state) {
    const NameTables tables(static_cast<int>(state.range(0)));
    QVCRegistry registry(GetCreatorTraits());
    tables.Register(registry);
    // This first open is outside the loop, so each timed round meets a registry that has already
    // been through one.
    tables.Open(registry);
    for (auto _ : state) {
        tables.Open(registry);
        benchmark::DoNotOptimize(registry.GetCount());
    }
    state.SetItemsProcessed(static_cast<i64>(state.iterations() * state.range(0)));
}
BENCHMARK(BM_NameTableReopen)->Arg(30)->Arg(100)->Arg(300)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A record set of about 1 MB: records of a header, a name, a rectangle, a colour and a few numbers.
std::vector<std::uint8_t> RecordSet(int* records) {
    testsupport::RecordWriter w(true);
    int n = 0;
    // Stops at the first record that reaches 1,048,576 bytes, so the set may run slightly over.
    // The number of records is handed back because the reader needs it to know when to stop.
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
    // A global switch: the records were written with class headers, and the reader must expect
    // them. It is turned off again after the loop so that later benchmarks are not affected.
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
            // The reads must follow the order and widths used in RecordSet. The fields carry no
            // names, so one read left out or swapped would shift all that come after it.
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

// A 50 MB index and data pair: 200 storages of four 64 KB members each, every storage's window within
// the cache limit.
struct PackedMedia {
    // 200 storages of 4 members of 65,536 bytes give 52,428,800 bytes of content.
    static constexpr int kStorages = 200;
    static constexpr int kMembers = 4;
    static constexpr u32 kMemberSize = 64 * 1024;

    PackedMedia() {
        std::vector<std::pair<std::string, std::string>> members;
        for (int s = 0; s < kStorages; ++s)
            for (int m = 0; m < kMembers; ++m) {
                // The same member is spelled in two ways: S3/M1.PNG for the builder of the pair,
                // and MEDIA.MNT!S3!M1.PNG after the drive's path for opening it. Both must change
                // together.
                const std::string name = ((std::string("S") += std::to_string(s)) += "/M") += std::to_string(m) + ".PNG";
                // The four members of a storage get different fill bytes, and the cast wraps the
                // larger values: storage 37, member 0 gives 259, stored as 3.
                members.emplace_back(name, std::string(kMemberSize, static_cast<char>(s * 7 + m)));
                m_Paths.push_back(
                    m_Drive.Path("MEDIA.MNT!S" + std::to_string(s) + "!M" + std::to_string(m) + ".PNG"));
            }
        const testsupport::MungePair pair = testsupport::BuildMungePair(members);
        m_Drive.Write("MEDIA.MNT", pair.m_Index);
        m_Drive.Write("MEDIA.MNG", pair.m_Data);
        m_Bytes = pair.m_Data.size();
    }
    testsupport::TempDrive m_Drive{'B'};
    std::vector<std::string> m_Paths;
    size_t m_Bytes = 0;
};

// Built by whichever benchmark asks first and kept until the process ends, so the 50 MB are
// written once. As that can happen inside a benchmark function, each one calls it before its loop.
PackedMedia& Media() {
    static auto* media = new PackedMedia;
    return *media;
}

QVCWideName WideName(const std::string& text) {
    QVCWideName n;
    n.SetFromNarrow(text.c_str());
    return n;
}

// Every member opened by its path and read through in 64 KB pieces.
void BM_CompoundFileReadEveryMember(benchmark::State& state) {
    PackedMedia& media = Media();
    std::vector<char> buffer(64 * 1024);
    // With argument 1 this stream stays open on the first member through all rounds, so the pair
    // is in use throughout. With 0 it is left unopened, and no stream is open between one member
    // and the next.
    QVCDocFilePathStream hold;
    if (state.range(0)) hold.OpenPath(WideName(media.m_Paths[0]), kModeRead, 0);
    for (auto _ : state) {
        u64 total = 0;
        for (const std::string& path : media.m_Paths) {
            QVCDocFilePathStream s;
            if (s.OpenPath(WideName(path), kModeRead, 0) != kStreamOk) state.SkipWithError("no member");
            // Starting done at 1 only gets the loop going and is not added to the total, because
            // the step runs after a read has replaced it. A 64 KB member takes two reads, one of
            // 65,536 bytes and one of 0 that ends the loop.
            for (u32 done = 1; done > 0; total += done)
                s.Read(buffer.data(), 1, static_cast<u32>(buffer.size()), &done);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * media.m_Bytes));
}
BENCHMARK(BM_CompoundFileReadEveryMember)
    ->ArgName("index_held")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// Every member used in place: its storage's window loaded into the cache, the bytes summed there.
void BM_CompoundFileViewEveryMember(benchmark::State& state) {
    PackedMedia& media = Media();
    for (auto _ : state) {
        u64 sum = 0;
        for (const std::string& path : media.m_Paths) {
            QVCDocFilePathStream s;
            u32 offset = 0, size = 0;
            s.OpenPath(WideName(path), kModeRead, 0);
            s.GetSize(&size);
            // The block can hold more than this member, so the offset says where its bytes begin.
            // The stream stays open until the bytes have been used.
            const plat::MemoryHandle block = s.GetMemoryView(&offset);
            if (block == nullptr) state.SkipWithError("no view");
            const auto* bytes = static_cast<const unsigned char*>(plat::GlobalLock(block));
            // Reads one byte in 64, so 1,024 per member. That touches each cache line where lines
            // are 64 bytes long, without the sum itself taking up most of the time.
            for (u32 i = 0; i < size; i += 64)
                sum += bytes[offset + i];
            plat::GlobalUnlock(block);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * media.m_Bytes));
}
BENCHMARK(BM_CompoundFileViewEveryMember)->Unit(benchmark::kMillisecond);

// The same bytes as one plain file, read through in 64 KB pieces.
void BM_PlainFileReadSameBytes(benchmark::State& state) {
    PackedMedia& media = Media();
    std::vector<char> buffer(64 * 1024);
    for (auto _ : state) {
        QVCFileStream s;
        // Opens the data half of the pair directly, without the index, as the baseline for the two
        // benchmarks above. The stream is new in each round, so reading begins at the start of the
        // file.
        s.OpenPath(WideName(media.m_Drive.Path("MEDIA.MNG")), kModeRead, 0);
        u64 total = 0;
        for (u32 done = 1; done > 0; total += done)
            s.Read(buffer.data(), 1, static_cast<u32>(buffer.size()), &done);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * media.m_Bytes));
}
BENCHMARK(BM_PlainFileReadSameBytes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
