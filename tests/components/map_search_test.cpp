#include "components/agg_map.h"
#include "components/mapping_data.h"
#include "foundation/stream.h"
#include "mapping_fixture.h"

#include <algorithm>

using namespace testsupport;

namespace {

const std::vector<StoryWords> kStories = {
    {101, 1901, "Queen Victoria dies", "the queen of england died at osborne"},
    {102, 1903, "First powered flight", "the wright brothers fly at kitty hawk"},
    {103, 1912, "Titanic sinks", "the liner sank in the atlantic after hitting an iceberg"},
    {104, 1927, "Lindbergh flies the Atlantic", "first solo flight across the atlantic"},
    {105, 1936, "Abdication", "the king gives up the throne of england"},
};

class MapSearchTest : public MappingFixture {
protected:
    void SetUp() override {
        MappingFixture::SetUp();
        m_Index = MakeIndex();
        for (const auto& [name, bytes] : m_Index.m_Files) WriteBin(name, bytes);
        m_Data = std::make_unique<QVCMappingData>(QVCString(m_Drive.Path("").c_str()));
        m_Set = std::make_unique<QVCMapColumnSet>(0, 34, 8);
        ASSERT_EQ(m_Data->AddColumnSet(m_Set.get()), 1);
        QVCStream stream(m_Index.m_MappingData.data(), static_cast<u32>(m_Index.m_MappingData.size()));
        ASSERT_EQ(m_Data->Read(stream), 1) << ShownText();
        EXPECT_EQ(stream.Tell(), m_Index.m_MappingData.size());
        m_Search = std::make_unique<QVCMapSearch>(m_Data.get(), 0);
        ASSERT_EQ(m_Search->Start(nullptr), 1);
    }
    void TearDown() override {
        m_Search.reset();
        m_Data.reset();
        MappingFixture::TearDown();
    }
    virtual SearchIndex MakeIndex() { return BuildSearchIndex(kStories); }
    std::vector<i32> Found(const char* t1, const char* t2 = "", i32 mode = 0) {
        if (mode != 0) {
            EXPECT_EQ(m_Search->SetSourceMode(mode), 1);
        }
        EXPECT_EQ(m_Search->Search(QVCString(t1), QVCString(t2)), 1);
        return Numbers();
    }
    std::vector<i32> Numbers() const {
        std::vector<i32> numbers;
        for (const QVCQueryHit& hit : m_Search->GetHits()) numbers.push_back(hit.GetFirstNumber());
        return numbers;
    }

    SearchIndex m_Index;
    std::unique_ptr<QVCMappingData> m_Data;
    std::unique_ptr<QVCMapColumnSet> m_Set;
    std::unique_ptr<QVCMapSearch> m_Search;
};

TEST_F(MapSearchTest, QueriesGiveTheStoriesTheirTermsFind) {
    struct Case {
        const char* m_Term1;
        const char* m_Term2;
        i32 m_Mode; // 0: as the search leaves it
        std::vector<i32> m_Stories;
    } cases[] = {
        {"atlantic", "", 0, {103, 104}},
        {"ATLANTIC", "flight", 1, {104}},
        {"atlantic", "flight", 2, {102, 103, 104}},
        {"atlantic", "flight", 3, {103}},
        {"atlantic", "flight", 4, {102, 103}},
        {"fl*", "", 0, {102, 104}},
        {"england", "", 0, {101, 105}},
        {"a*", "", 0, {101, 102, 103, 104, 105}},
        {"ab*", "", 0, {105}},
        {"zebra", "", 0, {}},
        {"the", "england", 1, {101, 105}},
        // A second term alone in AND mode: the first term is searched as in OR mode.
        {"titanic", "", 1, {103}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Found(c.m_Term1, c.m_Term2, c.m_Mode), c.m_Stories) << c.m_Term1 << " " << c.m_Term2;
    EXPECT_EQ(Reports(), 0u) << ShownText();
}

TEST_F(MapSearchTest, HitsCountsAndLookUps) {
    ASSERT_EQ(Found("atlantic").size(), 2u);
    EXPECT_EQ(m_Search->GetResultCount(), 2);
    const QVCQueryHit hit = m_Search->GetHit(1);
    EXPECT_EQ(hit.GetFirstNumber(), 104);
    EXPECT_EQ(hit.GetSecondNumber(), 1927);
    EXPECT_STREQ(hit.GetText().GetBuffer(), "Lindbergh flies the Atlantic");
    EXPECT_EQ(hit.GetOwner(), m_Set.get());
    EXPECT_EQ(m_Search->GetTotalCount(), 5);
    const auto word = std::find(m_Index.m_Words.begin(), m_Index.m_Words.end(), "england") - m_Index.m_Words.begin();
    EXPECT_EQ(m_Search->LookUpValue(QVCString("England")), word);
    EXPECT_EQ(m_Search->LookUpValue(QVCString("")), 0);
    EXPECT_STREQ(m_Search->GetString(static_cast<i32>(word)).GetBuffer(), "england");
}

TEST_F(MapSearchTest, WhatTheQueriesRefuse) {
    Found("atlantic");
    // An empty first term changes nothing.
    EXPECT_EQ(m_Search->Search(QVCString(""), QVCString("flight")), 0);
    EXPECT_EQ(m_Search->GetHits().size(), 2u);
    EXPECT_EQ(m_Search->SetSourceMode(5), 0);
    EXPECT_EQ(m_Search->SetSourceMode(0), 0);
    EXPECT_EQ(m_Search->SetMode(1), 0); // this data has no source of the modes
    EXPECT_EQ(m_Search->SelectColumn(34), 0);
    EXPECT_EQ(m_Search->SelectColumn(8), 0);
    QVCMapSearch orphan(m_Data.get(), 3);
    EXPECT_EQ(orphan.Reset(nullptr), 0);
    EXPECT_EQ(orphan.Search(QVCString("atlantic"), QVCString("")), 0);
}

TEST_F(MapSearchTest, UniqueHitsDropRepeatedNumbers) {
    m_Set->m_UniqueHits = 1;
    Found("atlantic");
    EXPECT_EQ(m_Search->GetHits().size(), 2u);
}

// Every word's bit set is 4096 bytes of set bits: a search gives 32768 story numbers, of which only the
// first five name stories the texts hold.
class OverlongBitSetsMapSearchTest : public MapSearchTest {
protected:
    static constexpr std::uint32_t kBytes = 4096;
    SearchIndex MakeIndex() override {
        SearchIndex index = BuildSearchIndex(kStories);
        const auto words = static_cast<std::uint32_t>(index.m_Words.size());
        for (auto& [name, bytes] : index.m_Files)
            if (name == "WORDS.BIT") bytes = MappingFile(kBytes, words, std::string(kBytes * words, '\xFF'));
        return index;
    }
};

TEST_F(OverlongBitSetsMapSearchTest, HitsStopAtTheFirstRowNamingNoStory) {
    EXPECT_EQ(Found("atlantic"), (std::vector<i32>{101, 102, 103, 104, 105}));
    EXPECT_NE(ShownText().find("names no row"), std::string::npos) << ShownText();
    // The count is of the rows that map, however often it is asked; the rows are reported once.
    for (int ask = 0; ask < 3; ++ask) EXPECT_EQ(m_Search->GetResultCount(), 5);
    EXPECT_EQ(Reports(), 1u) << ShownText();
    EXPECT_EQ(m_Search->GetHit(4).GetFirstNumber(), 105);
    EXPECT_EQ(m_Search->GetHit(5).GetFirstNumber(), 0);
}

// The stories in sections 0, 1 and 0; sections 0 and 1 are switched by columns 22 and 13, as the title's
// section switches do.
class SectionedMapSearchTest : public MapSearchTest {
protected:
    SearchIndex MakeIndex() override {
        std::vector<StoryWords> stories = kStories;
        const int sections[] = {0, 1, 0, 1, 1};
        for (std::size_t i = 0; i < stories.size(); ++i) stories[i].m_Section = sections[i];
        const std::int32_t columns[] = {22, 13};
        return BuildSectionedSearchIndex(stories, columns, kCdromData, m_RowStyle);
    }
    std::string m_RowStyle; // the style tag of the result rows' texts, none when empty
    // The switches of the sections, each as the section buttons apply it, then the run.
    void Switch(const std::vector<std::pair<i32, bool>>& switches) {
        for (const auto& [column, on] : switches) {
            EXPECT_EQ(m_Search->SetMode(on ? 2 : 4), 1);
            EXPECT_EQ(m_Search->SelectColumn(column), 1);
        }
        m_Search->Run();
    }
    // The stories shown after the switches.
    std::vector<i32> Shown(const std::vector<std::pair<i32, bool>>& switches) {
        Switch(switches);
        m_Search->CollectHits();
        return Numbers();
    }
    void Reset() {
        ASSERT_EQ(m_Search->Start(nullptr), 1);
        for (i32 column : {9, 10, 11, 8}) m_Search->SelectColumn(column);
        m_Search->Run();
    }
    // Points the result rows' texts at other texts, as the title's "SetMap" does; the third row's text.
    std::string RowsFrom(std::int16_t texts) {
        SetMap map;
        map.Set(m_Data->FindMapping(kResultTextsMapping), m_Data->FindMapping(texts), nullptr);
        map.Execute();
        return m_Search->GetHit(2).GetText().GetBuffer();
    }
};

TEST_F(SectionedMapSearchTest, TheResultsKeepTheStoriesOfTheSectionsSwitchedOn) {
    Reset();
    EXPECT_EQ(Shown({}), (std::vector<i32>{101, 102, 103, 104, 105})) << "a reset shows every story";
    EXPECT_EQ(Shown({{13, false}}), (std::vector<i32>{101, 103}));
    EXPECT_EQ(Shown({{22, false}}), std::vector<i32>{}) << "every section off";
    EXPECT_EQ(Shown({{13, true}}), (std::vector<i32>{102, 104, 105}));
    // A search finds in the sections switched on only; switching one on again shows its finds too.
    EXPECT_EQ(Found("atlantic"), (std::vector<i32>{104}));
    EXPECT_EQ(Shown({{22, true}}), (std::vector<i32>{103, 104}));
    EXPECT_EQ(Found("england", "atlantic", 2), (std::vector<i32>{101, 103, 104, 105}));
    // A column of no section, and one past the set, change nothing.
    EXPECT_EQ(m_Search->SelectColumn(14), 0);
    EXPECT_EQ(m_Search->SelectColumn(34), 0);
    Reset();
    EXPECT_EQ(Shown({}).size(), 5u) << "a reset switches every section on again";
}

TEST_F(SectionedMapSearchTest, ASetMapGivesTheResultRowsAnotherText) {
    Reset();
    ASSERT_EQ(m_Search->GetResultCount(), 5);
    EXPECT_STREQ(m_Search->GetHit(2).GetText().GetBuffer(), "Titanic sinks");
    EXPECT_EQ(RowsFrom(kDatedHitTexts), "1912  Titanic sinks");
    EXPECT_EQ(m_Search->GetHit(2).GetFirstNumber(), 103);
    EXPECT_EQ(RowsFrom(kHitTexts), "Titanic sinks");
}

// The sectioned index with bit sets of 4096 bytes of set bits for the words and for every story: the
// results of a reset or a switch hold 32768 story numbers, of which only those below five name stories.
class OverlongSectionedMapSearchTest : public SectionedMapSearchTest {
protected:
    SearchIndex MakeIndex() override {
        SearchIndex index = SectionedMapSearchTest::MakeIndex();
        const auto words = static_cast<std::uint32_t>(index.m_Words.size());
        for (auto& [name, bytes] : index.m_Files) {
            if (name == "WORDS.BIT") bytes = MappingFile(4096, words, std::string(4096 * words, '\xFF'));
            if (name == "ALL.BIT") bytes = MappingFile(4096, 1, std::string(4096, '\xFF'));
        }
        return index;
    }
};

// The results list asks for the count after a reset or a switch, before any hits are collected: it is
// the count of the rows that map then too, and each result set is reported once, whoever reads it first.
TEST_F(OverlongSectionedMapSearchTest, TheResultCountIsOfTheRowsThatMapWhoeverAsksFirst) {
    struct Case {
        std::vector<std::pair<i32, bool>> m_Switches;
        std::vector<i32> m_Stories;
    } cases[] = {
        {{}, {101, 102, 103, 104, 105}},
        {{{13, false}}, {101, 103}},
        {{{22, false}}, {}},
        {{{13, true}}, {102, 104, 105}},
    };
    Reset();
    std::size_t reports = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Switches.size() == 1 ? c.m_Switches[0].first : 0);
        Switch(c.m_Switches);
        EXPECT_EQ(m_Search->GetResultCount(), static_cast<i32>(c.m_Stories.size()));
        EXPECT_EQ(Reports(), ++reports) << ShownText();
        m_Search->CollectHits();
        EXPECT_EQ(Numbers(), c.m_Stories);
        EXPECT_EQ(m_Search->GetResultCount(), static_cast<i32>(c.m_Stories.size()));
        EXPECT_EQ(Reports(), reports) << ShownText();
    }
}

// Rows given other texts by a "SetMap" are counted again: as many of them map as there are texts for them.
TEST_F(OverlongSectionedMapSearchTest, RowsGivenOtherTextsAreCountedAgain) {
    Reset();
    ASSERT_EQ(m_Search->GetResultCount(), 5);
    RowsFrom(1); // the word list
    EXPECT_EQ(m_Search->GetResultCount(), static_cast<i32>(m_Index.m_Words.size()));
    RowsFrom(kHitTexts);
    EXPECT_EQ(m_Search->GetResultCount(), 5);
}

// An index whose result rows are set in a style: each row's text, plain or dated, is that style's SGML
// element; the words searched stay those of the stories.
class StyledRowsMapSearchTest : public SectionedMapSearchTest {
protected:
    StyledRowsMapSearchTest() { m_RowStyle = "hit"; }
};

TEST_F(StyledRowsMapSearchTest, TheRowsTextsAreTheRowStylesElements) {
    Reset();
    EXPECT_STREQ(m_Search->GetHit(2).GetText().GetBuffer(), "<hit>Titanic sinks</hit>");
    EXPECT_EQ(RowsFrom(kDatedHitTexts), "<hit>1912  Titanic sinks</hit>");
    EXPECT_EQ(m_Search->GetHit(2).GetFirstNumber(), 103);
    EXPECT_EQ(Found("atlantic"), (std::vector<i32>{103, 104}));
    EXPECT_EQ(std::count(m_Index.m_Words.begin(), m_Index.m_Words.end(), "hit"), 0) << "the tag is no word";
}

TEST(QueryHit, NumbersStandInFixedColumns) {
    struct Case {
        std::string m_Text;
        i32 m_First, m_Second;
        const char* m_Heading;
    } cases[] = {
        {"      000123                            001987Heading", 123, 1987, "Heading"},
        {"AB12CD   123xxxxxxxxxxxxxxxxxxxxxxxxxxxx    -4", 123, -4, ""},
        {"short", 0, 0, ""},
        {"      12", 12, 0, ""},
        {"      001987                            42", 1987, 42, ""},
    };
    for (const Case& c : cases) {
        QVCQueryHit hit(QVCString(c.m_Text.c_str()), nullptr);
        EXPECT_EQ(hit.GetFirstNumber(), c.m_First) << c.m_Text;
        EXPECT_EQ(hit.GetSecondNumber(), c.m_Second) << c.m_Text;
        EXPECT_STREQ(hit.GetText().GetBuffer(), c.m_Heading);
    }
}

TEST_F(MappingFixture, MappingDataStopsAfterAFailedTable) {
    MappingTableWriter table;
    table.Base(1, kMapOR).Raw(2, 99, {0, 1, 0, 2});
    RecordWriter w;
    WriteMappingData(w, table, {1, 2, 3, 4, 5, 6}, {ColumnSetRecord()});
    QVCMappingData data(QVCString("C:\\"));
    QVCMapColumnSet set(0, 34, 8);
    data.AddColumnSet(&set);
    QVCStream stream(w.Data().data(), static_cast<u32>(w.Size()));
    EXPECT_EQ(data.Read(stream), 0);
    EXPECT_EQ(GetTitleMapSettings(), data.GetSettings());
    EXPECT_NE(data.FindMapping(1), nullptr);
    // Nothing after the table was read from inside it.
    EXPECT_EQ(data.GetId(0), 0);
    EXPECT_EQ(data.FindColumnSet(0), &set);
    EXPECT_EQ(data.FindColumnSet(1), nullptr);
}

} // namespace
