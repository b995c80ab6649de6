#include "components/agg_map.h"
#include "components/mapping_data.h"
#include "foundation/stream.h"
#include "mapping_fixture.h"
#include "report_recorder.h"

#include <cstdio>

using namespace testsupport;

namespace {

class AggMapTest : public MappingFixture {
protected:
    void SetUp() override {
        MappingFixture::SetUp();
        WriteBin("X.BIN", IntRecordsFile({100, 101, 102}));
        WriteBin("Y.BIN", IntRecordsFile({200, 201, 202}));
    }
    // 1 and 2: rows to integers of X and Y; then the given entries.
    void Read(MappingTableWriter& table, u16 expected = 1) {
        MappingTableWriter all;
        m_Bytes = table.Bytes();
        QVCStream stream(m_Bytes.data(), static_cast<u32>(m_Bytes.size()));
        ASSERT_EQ(m_Map->Read(stream), expected);
    }
    MappingTableWriter Base() {
        MappingTableWriter t;
        t.Base(1, kMapR2R, {kMemoryData, "X.BIN"}).Base(2, kMapR2R, {kCdromData, "Y.BIN"});
        return t;
    }
    AGGMap* Agg(i32 id) { return dynamic_cast<AGGMap*>(m_Map->FindMapping(id)); }
    std::vector<i32> Run(i32 id, std::vector<i32> inputs, u16* result = nullptr) {
        QVCMapValueList in, out;
        for (i32 v : inputs) in.AddInt(v);
        const u16 r = m_Map->FindMapping(id)->Map(in, out);
        if (result) *result = r;
        std::vector<i32> values;
        for (i32 i = 0; i < out.GetCount(); ++i) values.push_back(out.GetInt(i));
        return values;
    }
    std::vector<std::uint8_t> m_Bytes;
};

TEST_F(AggMapTest, StepsMoveValuesThroughLinks) {
    MappingTableWriter t = Base();
    // One link in and out: the link's mapping.
    t.Agg(10, {1}, {{2, 1, 0, 0}, {1, 1, 0, 0}});
    // Flagged inputs go to different links; only the second output value of the second.
    t.Agg(11, {1, 2}, {{2, 1, 0, 1}, {2, 2, 0, 1}, {1, 1, 0, 0}, {1, 2, 0, 1}});
    // Link X's output through link Y.
    t.Agg(12, {}, {{2, 1, 0, 0}, {3, 1, 2, 0}, {1, 2, 0, 0}});
    ASSERT_NO_FATAL_FAILURE(Read(t));
    EXPECT_EQ(Run(10, {2}), (std::vector<i32>{102}));
    EXPECT_EQ(Agg(10)->GetCount(), 3);
    EXPECT_EQ(Run(11, {0, 1}), (std::vector<i32>{100, 201}));
    // X's 100 is past Y's rows: the run fails, and the links are left empty.
    u16 result = 1;
    EXPECT_TRUE(Run(12, {0}, &result).empty());
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Agg(12)->LinksAreEmpty());
    EXPECT_TRUE(Agg(10)->LinksAreEmpty());
    // Y has no row 9: X keeps the 101 it was given when the run fails.
    Run(11, {1, 9}, &result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Agg(11)->LinksAreEmpty());
    // A failed run leaves nothing behind for the next one.
    EXPECT_EQ(Run(11, {0, 2}), (std::vector<i32>{100, 202}));
}

TEST_F(AggMapTest, StoreAttachesADynamicDataObject) {
    MappingTableWriter t = Base();
    t.Base(3, kMapR2R);
    // The aggregate's input stored in 3; then link 1's empty output stored in 3.
    t.Agg(10, {}, {{5, 0, 3, 0}});
    t.Agg(11, {1}, {{5, 1, 3, 0}});
    ASSERT_NO_FATAL_FAILURE(Read(t));
    QVCMapping* target = m_Map->FindMapping(3);
    EXPECT_EQ(target->GetDataObject(), nullptr);
    EXPECT_TRUE(Run(10, {42}).empty());
    ASSERT_NE(target->GetDataObject(), nullptr);
    EXPECT_EQ(target->GetCount(), 1);
    EXPECT_EQ(Run(3, {0}), (std::vector<i32>{42}));
    u16 result = 0;
    Run(11, {}, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(target->GetCount(), 0);
}

// A value taken from a mapping's records stays what it was when the records are replaced by a store, even a
// store of that value into its own source.
TEST_F(AggMapTest, AStoreIntoTheSourceOfAValueKeepsTheValue) {
    MappingTableWriter t = Base();
    t.Base(4, kMapR2V, {kMemoryData, "X.BIN"}).Base(5, kMapR2V, {kMemoryData, "X.BIN"});
    // Row 1 of 4 stored into 4.
    t.Agg(10, {4}, {{2, 4, 0, 0}, {5, 4, 4, 0}});
    // Row 1 of 5 handed out, then the aggregate's next input stored into 5.
    t.Agg(11, {5}, {{2, 5, 0, 1}, {1, 5, 0, 0}, {5, 0, 5, 0}});
    ASSERT_NO_FATAL_FAILURE(Read(t));
    u16 result = 0;
    EXPECT_TRUE(Run(10, {1}, &result).empty());
    EXPECT_EQ(result, 1);
    // The row's four bytes became four records of one byte.
    QVCDataObject* stored = m_Map->FindMapping(4)->GetDataObject();
    ASSERT_EQ(stored->GetDataSize(), 4u);
    ASSERT_EQ(stored->GetAccessSize(), 1u);
    EXPECT_EQ(std::vector<u8>(stored->RecordAddress(0, 4), stored->RecordAddress(0, 4) + 4),
              (std::vector<u8>{101, 0, 0, 0}));
    EXPECT_EQ(Run(11, {1, 7}, &result), (std::vector<i32>{101}));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Run(5, {0}), (std::vector<i32>{7}));
}

// A value read through a file's window keeps its bytes when a later read of the same mapping moves the
// window.
TEST_F(AggMapTest, ValuesKeepTheirBytesWhenTheWindowMoves) {
    std::vector<std::uint32_t> numbers;
    std::vector<std::string> words;
    for (std::uint32_t i = 0; i < 4000; ++i) {
        numbers.push_back(1000 + i);
        char word[16];
        std::snprintf(word, sizeof word, "w%05u", i);
        words.emplace_back(word);
    }
    WriteBin("N.BIN", IntRecordsFile(numbers));
    auto [ends, chars] = TextFiles(words);
    WriteBin("W.OFF", ends);
    WriteBin("W.CHR", chars);
    MappingTableWriter t = Base();
    t.Base(4, kMapR2V, {kCdromData, "N.BIN"}).Strings(5, {kMemoryData, "W.OFF"}, {kCdromData, "W.CHR"});
    // Two rows of a link, each handed out as soon as it is read.
    for (i16 link : {4, 5})
        t.Agg(static_cast<i16>(10 + link), {link},
              {{2, link, 0, 1}, {1, link, 0, 0}, {2, link, 0, 1}, {1, link, 0, 0}});
    ASSERT_NO_FATAL_FAILURE(Read(t));
    EXPECT_EQ(Run(14, {0, 3999}), (std::vector<i32>{1000, 4999}));
    QVCMapValueList in, out;
    in.AddInt(1);
    in.AddInt(3998);
    ASSERT_EQ(m_Map->FindMapping(15)->Map(in, out), 1);
    ASSERT_EQ(out.GetCount(), 2);
    EXPECT_STREQ(out.GetString(0).GetBuffer(), "w00001");
    EXPECT_STREQ(out.GetString(1).GetBuffer(), "w03998");
}

TEST_F(AggMapTest, StepsWithoutTheirLinkFailTheRun) {
    MappingTableWriter t = Base();
    t.Agg(10, {}, {{2, 77, 0, 0}});
    t.Agg(11, {}, {{3, 1, 77, 0}});
    t.Agg(12, {}, {{5, 1, 88, 0}});
    ASSERT_NO_FATAL_FAILURE(Read(t));
    for (i32 id : {10, 11, 12}) {
        u16 result = 1;
        Run(id, {0}, &result);
        EXPECT_EQ(result, 0) << id;
    }
    MappingTableWriter bad = Base();
    bad.Agg(13, {}, {{9, 1, 0, 0}});
    m_Map = std::make_unique<QVCMapSettings>();
    SetTitleMapSettings(m_Map.get());
    ASSERT_NO_FATAL_FAILURE(Read(bad, 0));
    EXPECT_NE(ShownText().find("Couldn't find Display Object 9"), std::string::npos);
}

// A record that ends inside its lists fails the table, reported, whatever its counts promise.
TEST_F(AggMapTest, ARecordCutShortFailsTheLoad) {
    const std::vector<std::uint8_t> records[] = {
        {0x7F, 0xFF},                                     // 32767 links, none there
        {0x00, 0x01, 0x00, 0x01},                         // one link, no step count
        {0x00, 0x00, 0x7F, 0xFF},                         // 32767 steps, none there
        {0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x01}, // an IPlay without its flag
    };
    for (const auto& record : records) {
        m_Map = std::make_unique<QVCMapSettings>();
        SetTitleMapSettings(m_Map.get());
        ReportRecorder recorder;
        MappingTableWriter t = Base();
        t.Raw(10, kMapAGG, record);
        ASSERT_NO_FATAL_FAILURE(Read(t, 0));
        EXPECT_EQ(m_Map->FindMapping(10), nullptr) << record.size();
        EXPECT_NE(m_Map->FindMapping(2), nullptr);
        ASSERT_EQ(recorder.Reports().size(), 1u) << record.size();
        EXPECT_EQ(recorder.Reports()[0].messageId, 2502u);
    }
}

// Aggregates that name every mapping of a large table link each one (how fast is for the mapping
// benchmark's BM_AggregatesOverALargeTable); an id the table holds twice names its first entry.
TEST_F(AggMapTest, ManyLinksOverALargeTableNameTheirMappings) {
    constexpr std::int16_t kEntries = 30000;
    MappingTableWriter t;
    std::vector<std::int16_t> ids;
    for (std::int16_t id = 1; id <= kEntries; ++id) {
        t.Base(id, kMapR2R, id == 1 ? DataRef{kMemoryData, "X.BIN"} : DataRef{});
        ids.push_back(static_cast<std::int16_t>(kEntries + 1 - id));
    }
    t.Base(1, kMapR2V);
    for (std::int16_t agg = -3; agg < 0; ++agg)
        t.Agg(agg, ids, {{2, 1, 0, 0}, {1, 1, 0, 0}});
    ASSERT_NO_FATAL_FAILURE(Read(t));
    EXPECT_EQ(Agg(-1)->GetLinkCount(), kEntries);
    EXPECT_EQ(m_Map->FindMapping(1)->GetTypeId(), static_cast<u32>(kMapR2R));
    EXPECT_EQ(Run(-2, {2}), (std::vector<i32>{102}));
}

TEST_F(AggMapTest, SetMapRedirectsAggregatesOnly) {
    MappingTableWriter t = Base();
    t.Agg(10, {1}, {{2, 1, 0, 0}, {1, 1, 0, 0}});
    t.Agg(11, {10}, {{2, 10, 0, 0}, {1, 10, 0, 0}});
    ASSERT_NO_FATAL_FAILURE(Read(t));
    RecordWriter w;
    w.I16(10).I16(2);
    SetMap action;
    QVCStream stream(w.Data().data(), static_cast<u32>(w.Size()));
    ASSERT_EQ(action.Load(&stream, nullptr), 1);
    EXPECT_EQ(Reports(), 0u);
    EXPECT_EQ(action.Execute(), 1);
    EXPECT_EQ(Run(10, {1}), (std::vector<i32>{201}));
    EXPECT_EQ(Agg(10)->GetStepCount(), 2);
    EXPECT_EQ(Agg(10)->GetLinkCount(), 1);
    // A mapping that is no aggregate is left as it is.
    SetMap other;
    other.Set(m_Map->FindMapping(1), m_Map->FindMapping(2), nullptr);
    EXPECT_EQ(other.Execute(), 1);
    EXPECT_EQ(Run(1, {1}), (std::vector<i32>{101}));
    // An aggregate redirected so that it reaches itself fails instead of recursing.
    SetMap loop;
    loop.Set(m_Map->FindMapping(10), m_Map->FindMapping(11), nullptr);
    loop.Execute();
    u16 result = 1;
    Run(11, {0}, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Agg(11)->GetCount(), 0);
    // Ids that name no mapping are reported at load; the action does nothing.
    RecordWriter missing;
    missing.I16(55).I16(66);
    QVCStream s2(missing.Data().data(), static_cast<u32>(missing.Size()));
    SetMap unresolved;
    unresolved.Load(&s2, nullptr);
    EXPECT_EQ(Reports(), 2u);
    EXPECT_NE(ShownText().find("Undefined reference to Mapping in SetMapping Action"), std::string::npos);
    EXPECT_EQ(unresolved.Execute(), 1);
}

} // namespace
