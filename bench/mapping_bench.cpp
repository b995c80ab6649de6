// The title's search over mapping files on disk for 20,000 stories, beside SQLite's FTS5 answering the same
// queries over the same words: a two-term query (both words) and a prefix query ("a*"); and reading a large
// mapping table whose aggregates name all its mappings.
#include "components/map_settings.h"
#include "components/mapping.h"
#include "components/mapping_data.h"
#include "foundation/error_report.h"
#include "foundation/module.h"
#include "foundation/scripted_presenter.h"
#include "foundation/stream.h"
#include "mapping_writer.h"
#include "platform/files/drives.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Word can tell 20 x 20 x 20 = 8,000 indexes apart, so a vocabulary of 4,000 has no repeated
// words. The stories hold 20,000 x 40 = 800,000 words in all.
constexpr int kStories = 20000;
constexpr int kVocabulary = 4000;
constexpr int kWordsPerStory = 40;
const char* const kSyllables[] = {"a", "be", "ci", "do", "e", "fu", "ga", "hi", "i", "jo", "ku", "la", "mo", "nu",
                                  "o", "pe", "ri", "sa", "tu", "vo"};

// Spells i as three base-20 digits, lowest first, with one syllable for each: 40 has the digits 0,
// 2, 0 and gives "acia"; 70 has 10, 3, 0 and gives "kudoa". Because the lowest digit leads, the
// words beginning with "a" are those whose index is a multiple of 20, which is 200 of the 4,000.
std::string Word(int i) {
    std::string w;
    for (int k = 0; k < 3; ++k) {
        w += kSyllables[i % 20];
        i /= 20;
    }
    return w;
}

// The same stories for both: words drawn with a skew, so that a few are common and most are rare.
std::vector<testsupport::StoryWords> Stories() {
    std::vector<testsupport::StoryWords> stories;
    // A fixed seed gives the same stories in every run, so hit counts can be compared from run to
    // run.
    std::uint64_t seed = 12345;
    auto next = [&seed] {
        // Unsigned arithmetic wraps the state modulo 2^64. Its top 53 bits divided by 2^53 give a
        // double from 0 up to, but not including, 1.
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    for (int s = 0; s < kStories; ++s) {
        testsupport::StoryWords story;
        story.m_First = static_cast<std::uint32_t>(s);
        story.m_Second = static_cast<std::uint32_t>(1900 + s % 100);
        for (int k = 0; k < kWordsPerStory; ++k) {
            const double u = next();
            // Cubing u crowds the draws towards the low indexes: u = 0.5 gives word 500, so half
            // of the draws fall among the first 500 words. The first four words of a story go to
            // its heading and the other 36 to its text.
            const std::string w = Word(static_cast<int>(kVocabulary * u * u * u));
            (k < 4 ? story.m_Heading : story.m_Text) += w + " ";
        }
        stories.push_back(std::move(story));
    }
    return stories;
}

// m_Data is given m_Set, and m_Search is given m_Data, as plain pointers, so the three have to
// live equally long.
struct World {
    std::string m_Folder;
    std::unique_ptr<QVCMappingData> m_Data;
    std::unique_ptr<QVCMapColumnSet> m_Set;
    std::unique_ptr<QVCMapSearch> m_Search;
    sqlite3* m_Db = nullptr;
    sqlite3_stmt* m_Query = nullptr;
    std::string m_Term1, m_Term2;
};

// Built on the first call and then kept until the process ends. A benchmark function may be run
// several times while the library settles its iteration count, and the static keeps that from
// writing the index and the database again. Callers fetch it ahead of their loop, so the set-up is
// not timed.
World& TheWorld() {
    static World* world = [] {
        auto* w = new World;
        static QVCScriptedPresenter presenter;
        presenter.SetQuiet(true);
        SetErrorPresenter(&presenter);
        std::string pattern = (std::filesystem::temp_directory_path() / "quarn-map-bench-XXXXXX").string();
        // mkdtemp writes the folder's final name over the X characters, which is why it gets the
        // string's own buffer.
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        w->m_Folder = pattern;
        const auto stories = Stories();
        const testsupport::SearchIndex index = testsupport::BuildSearchIndex(stories, testsupport::kCdromData);
        std::string error;
        if (!testsupport::WriteSearchIndex(index, w->m_Folder + "/MAPBIN", &error)) std::abort();
        plat::DriveInfo drive;
        drive.m_Folder = w->m_Folder;
        // The drive has to be mapped before "B:\\" becomes the module directory, and that has to
        // be set before QVCMappingData takes it from GetModuleDirectory.
        plat::MapDrive('B', drive);
        SetModuleDirectory("B:\\");
        w->m_Data = std::make_unique<QVCMappingData>(GetModuleDirectory());
        w->m_Set = std::make_unique<QVCMapColumnSet>(0, 34, 8);
        w->m_Data->AddColumnSet(w->m_Set.get());
        QVCStream stream(index.m_MappingData.data(), static_cast<u32>(index.m_MappingData.size()));
        if (!w->m_Data->Read(stream)) std::abort();
        w->m_Search = std::make_unique<QVCMapSearch>(w->m_Data.get(), 0);
        w->m_Search->Start(nullptr);
        w->m_Term1 = Word(40);
        w->m_Term2 = Word(70);

        if (sqlite3_open((w->m_Folder + "/stories.db").c_str(), &w->m_Db) != SQLITE_OK) std::abort();
        // The BEGIN puts all 20,000 inserts into one transaction, so SQLite does not commit after
        // each row.
        sqlite3_exec(w->m_Db, "CREATE VIRTUAL TABLE stories USING fts5(heading, text); BEGIN", nullptr, nullptr,
                     nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(w->m_Db, "INSERT INTO stories(rowid, heading, text) VALUES(?, ?, ?)", -1, &insert, nullptr);
        for (const auto& s : stories) {
            // Row ids are the story numbers plus one, so story 0 is row 1. SQLITE_STATIC below
            // makes SQLite use the strings in place, and stories outlives the insert statement.
            sqlite3_bind_int(insert, 1, static_cast<int>(s.m_First) + 1);
            sqlite3_bind_text(insert, 2, s.m_Heading.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 3, s.m_Text.c_str(), -1, SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(w->m_Db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(w->m_Db, "SELECT rowid, heading FROM stories WHERE stories MATCH ? ORDER BY rowid", -1,
                           &w->m_Query, nullptr);
        return w;
    }();
    return *world;
}

// The hits of a search: each row's story number and heading, as the results list reads them.
void Mapping(benchmark::State& state, const std::string& term1, const std::string& term2, i32 mode) {
    World& w = TheWorld();
    std::size_t hits = 0;
    for (auto _ : state) {
        w.m_Search->SetSourceMode(mode);
        w.m_Search->Search(QVCString(term1.c_str()), QVCString(term2.c_str()));
        hits = w.m_Search->GetHits().size();
        benchmark::DoNotOptimize(hits);
    }
    // The count from the last pass, reported under the same name as in Fts5 so that the two
    // engines' results can be compared.
    state.counters["hits"] = static_cast<double>(hits);
}

void Fts5(benchmark::State& state, const std::string& match) {
    World& w = TheWorld();
    std::size_t hits = 0;
    for (auto _ : state) {
        // The statement is prepared once and only its match text changes. SQLITE_TRANSIENT has
        // SQLite take its own copy of that text.
        sqlite3_bind_text(w.m_Query, 1, match.c_str(), -1, SQLITE_TRANSIENT);
        hits = 0;
        while (sqlite3_step(w.m_Query) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int(w.m_Query, 0));
            benchmark::DoNotOptimize(sqlite3_column_text(w.m_Query, 1));
            ++hits;
        }
        // A statement that has been stepped must be reset before the next pass can bind to it.
        sqlite3_reset(w.m_Query);
    }
    state.counters["hits"] = static_cast<double>(hits);
}

void BM_MappingTwoTerms(benchmark::State& state) {
    Mapping(state, TheWorld().m_Term1, TheWorld().m_Term2, 1);
}
void BM_Fts5TwoTerms(benchmark::State& state) {
    // The match text becomes "acia AND kudoa"; FTS5 recognises the operator only in capitals.
    Fts5(state, TheWorld().m_Term1 + " AND " + TheWorld().m_Term2);
}
void BM_MappingPrefix(benchmark::State& state) {
    Mapping(state, "a*", "", 2);
}
void BM_Fts5Prefix(benchmark::State& state) {
    Fts5(state, "a*");
}

// Reading a mapping table of 30,000 entries and three aggregates that each name all of them.
void BM_AggregatesOverALargeTable(benchmark::State& state) {
    // Small enough for a 16-bit id to step past it and end the loop. The ids are listed from
    // 30,000 down to 1, the reverse of the table's order, and three aggregates naming them all
    // make 90,000 references.
    constexpr std::int16_t kEntries = 30000;
    testsupport::MappingTableWriter table;
    std::vector<std::int16_t> ids;
    for (std::int16_t id = 1; id <= kEntries; ++id) {
        table.Base(id, kMapR2R);
        ids.push_back(static_cast<std::int16_t>(kEntries + 1 - id));
    }
    for (std::int16_t agg = -3; agg < 0; ++agg)
        table.Agg(agg, ids, {{2, 1, 0, 0}, {1, 1, 0, 0}});
    const std::vector<std::uint8_t> bytes = table.Bytes();
    for (auto _ : state) {
        // A new object for each pass, so that no Read meets entries left by the one before; its
        // construction and destruction are part of the time.
        QVCMapSettings map;
        QVCStream stream(bytes.data(), static_cast<u32>(bytes.size()));
        if (!map.Read(stream)) state.SkipWithError("the table was not read");
    }
}
BENCHMARK(BM_AggregatesOverALargeTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MappingTwoTerms)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fts5TwoTerms)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MappingPrefix)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fts5Prefix)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
