#include "components/agg_map.h"
#include "components/mapping.h"
#include "foundation/settings.h"
#include "foundation/stream.h"
#include "mapping_fixture.h"
#include "platform/registry/profile.h"

#include <memory>

using namespace testsupport;

namespace {

class MappingTest : public MappingFixture {
protected:
    // Reads a table into the fixture's manager; answers the read's result.
    u16 ReadTable(const MappingTableWriter& table) {
        m_Bytes = table.Bytes();
        QVCStream stream(m_Bytes.data(), static_cast<u32>(m_Bytes.size()));
        return m_Map->Read(stream);
    }
    // Writes the word list's files and a table: 1 STRINGS over them, 2 V2RR on 1.
    void Words(const std::vector<std::string>& words) {
        auto [ends, chars] = TextFiles(words);
        WriteBin("W.OFF", ends);
        WriteBin("W.CHR", chars);
        MappingTableWriter table;
        table.Strings(1, {kCdromData, "W.OFF"}, {kMemoryData, "W.CHR"}).V2RR(2, 1);
        ASSERT_EQ(ReadTable(table), 1);
    }
    // The integers of mapping id's output for the input.
    std::vector<i32> Ints(i32 id, QVCMapValueList& input) {
        QVCMapValueList output;
        std::vector<i32> out;
        QVCMapping* m = m_Map->FindMapping(id);
        if (m == nullptr || !m->Map(input, output)) return {-999};
        for (i32 i = 0; i < output.GetCount(); ++i)
            for (u32 e = 0; e < output.GetAt(i)->m_Count; ++e) {
                i32 v = 0;
                if (output.GetIntAt(i, e, &v)) out.push_back(v);
            }
        return out;
    }
    std::vector<i32> Key(const std::string& key) {
        QVCMapValueList input;
        input.AddString(key.c_str(), static_cast<u32>(key.size()));
        return Ints(2, input);
    }
    std::vector<std::uint8_t> m_Bytes;
};

TEST_F(MappingTest, TextKeysGiveRowRanges) {
    Words({"apple", "apricot", "banana", "bank", "cherry"});
    struct Case {
        const char* m_Key;
        std::vector<i32> m_Range;
    } cases[] = {
        {"banana", {2, 2}},  {"BANK", {3, 3}},      {"ap*", {0, 1}},     {"a*", {0, 1}},     {"ban*", {2, 3}},
        {"cherry*", {4, 4}}, {"c*", {4, 4}},        {"*", {0, -1}},      {"b", {2, -1}},     {"az*", {2, -1}},
        {"zebra", {4, -1}},  {"", {0, -1}},         {"apples", {1, -1}},
        {"apricotsandmoreapricotsandmoreapricotsandmoreapricots*", {2, -1}},
    };
    for (const Case& c : cases) EXPECT_EQ(Key(c.m_Key), c.m_Range) << c.m_Key;
}

TEST_F(MappingTest, KindsOverRecords) {
    WriteBin("R.BIN", IntRecordsFile({3, 7, 12}));
    WriteBin("N.BIN", IntRecordsFile({10, 20, 30, 40}));
    WriteBin("L.BIN", IntRecordsFile({10, 20, 3, 40}));
    WriteBin("O.BIN", IntRecordsFile({1, 4, 4}));
    WriteBin("B.BIN", BitSetFile(2, {{0, 3}, {3, 9}, {15}}));
    MappingTableWriter table;
    table.Base(1, kMapR2R, {kCdromData, "R.BIN"})
        .Base(2, kMapR2RR, {kMemoryData, "R.BIN"})
        .Base(3, kMapRR2V, {kCdromData, "N.BIN"})
        .Base(4, kMapRR2BIN, {kCdromData, "B.BIN"})
        .Base(5, kMapBIN2RN)
        .R2BC(6, 2, {kMemoryData, "O.BIN"}, {kCdromData, "L.BIN"})
        .Base(7, kMapR2V, {kCdromData, "N.BIN"});
    ASSERT_EQ(ReadTable(table), 1) << ShownText();
    QVCMapValueList in;
    EXPECT_EQ(Ints(1, in), (std::vector<i32>{3})); // no input: row 0
    in.AddInt(2);
    EXPECT_EQ(Ints(1, in), (std::vector<i32>{12}));
    in.Clear();
    in.AddInt(0);
    EXPECT_EQ(Ints(2, in), (std::vector<i32>{0, 3}));
    in.Clear();
    in.AddInt(2);
    EXPECT_EQ(Ints(2, in), (std::vector<i32>{7, 12}));
    const i32 range[] = {1, 3}, empty[] = {3, 3};
    in.Clear();
    in.AddIntArray(range, 2);
    EXPECT_EQ(Ints(3, in), (std::vector<i32>{20, 30}));
    in.Clear();
    in.AddIntArray(empty, 2);
    EXPECT_TRUE(Ints(3, in).empty());
    // Rows 0 to 1 inclusive, OR-ed, then their bit numbers.
    in.Clear();
    in.AddInt(0);
    in.AddInt(1);
    QVCMapValueList bits;
    ASSERT_EQ(m_Map->FindMapping(4)->Map(in, bits), 1);
    EXPECT_EQ(Ints(5, bits), (std::vector<i32>{0, 3, 9}));
    // Rows 0 to 2 to the bits of the numbers they list: 10; 20, 3, 40; none (past 16 bits is ignored).
    in.Clear();
    in.AddInt(0);
    in.AddInt(2);
    QVCMapValueList listed;
    ASSERT_EQ(m_Map->FindMapping(6)->Map(in, listed), 1);
    EXPECT_EQ(Ints(5, listed), (std::vector<i32>{3, 10}));
    // A row past the records fails the mapping.
    in.Clear();
    in.AddInt(9);
    EXPECT_EQ(Ints(1, in), (std::vector<i32>{-999}));
    EXPECT_EQ(m_Map->FindMapping(4)->GetCount(), 3);
    EXPECT_EQ(m_Map->FindMapping(6)->GetCount(), 3);
    in.Clear();
    in.AddInt(1);
    QVCMapValueList raw;
    ASSERT_EQ(m_Map->FindMapping(7)->Map(in, raw), 1);
    EXPECT_EQ(raw.GetInt(0), 20);
}

TEST_F(MappingTest, StringsGiveTheRowText) {
    Words({"alpha", "beta"});
    QVCMapValueList in, out;
    in.AddInt(1);
    ASSERT_EQ(m_Map->FindMapping(1)->Map(in, out), 1);
    EXPECT_STREQ(out.GetString(0).GetBuffer(), "beta");
    EXPECT_EQ(m_Map->FindMapping(1)->GetCount(), 2);
}

// Bit sets of one byte each.
QVCMapBitSetValue* Bits(u8 byte, u32 length = 1) {
    auto* a = new QVCBitArray(length);
    a->GetBytes()[0] = byte;
    return new QVCMapBitSetValue(a);
}

TEST_F(MappingTest, SetOperations) {
    MappingTableWriter table;
    table.Base(1, kMapOR).Base(2, kMapXOR).Base(3, kMapAND).Base(4, kMapEXCEPT);
    ASSERT_EQ(ReadTable(table), 1);
    struct Case {
        i32 m_Id;
        std::vector<u8> m_Inputs;
        u8 m_Result;
    } cases[] = {
        {1, {0x0C}, 0x0C}, {1, {0x0C, 0x03}, 0x0F}, {2, {0x0C, 0x06}, 0x0A},     {3, {0x0C, 0x06}, 0x04},
        {4, {0x0C}, 0x0C}, {4, {0x0F, 0x06}, 0x09}, {3, {0x0F, 0x0E, 0x07}, 0x06}, {2, {0x0C}, 0x0C},
    };
    for (const Case& c : cases) {
        QVCMapValueList in, out;
        for (u8 b : c.m_Inputs) in.Add(Bits(b));
        ASSERT_EQ(m_Map->FindMapping(c.m_Id)->Map(in, out), 1);
        ASSERT_NE(BitsOf(out.GetAt(0)), nullptr);
        EXPECT_EQ(BitsOf(out.GetAt(0))->GetBytes()[0], c.m_Result) << c.m_Id;
    }
    // A shorter later input counts as zeros past its end; no input, or one that is no bit set, fails.
    QVCMapValueList in, out;
    in.Add(Bits(0xFF, 2));
    BitsOf(in.GetAt(0))->GetBytes()[1] = 0xFF;
    in.Add(Bits(0x01, 1));
    ASSERT_EQ(m_Map->FindMapping(3)->Map(in, out), 1);
    EXPECT_EQ(BitsOf(out.GetAt(0))->GetBytes()[1], 0);
    QVCMapValueList none, ints;
    EXPECT_EQ(m_Map->FindMapping(1)->Map(none, out), 0);
    ints.AddInt(5);
    EXPECT_EQ(m_Map->FindMapping(3)->Map(ints, out), 0);
    // No set bit: a value of no numbers.
    MappingTableWriter more;
    QVCMapValueList zero, numbers;
    zero.Add(Bits(0));
    BIN2RNMap toNumbers;
    ASSERT_EQ(toNumbers.Map(zero, numbers), 1);
    EXPECT_EQ(numbers.GetAt(0)->m_Count, 0u);
}

TEST_F(MappingTest, TableReadStopsAtTheFirstFailingEntry) {
    MappingTableWriter table;
    table.Base(1, kMapOR).Base(2, kMapAND).Raw(3, 42, {}).Base(4, kMapXOR);
    EXPECT_EQ(ReadTable(table), 0);
    EXPECT_EQ(m_Map->GetEntries().size(), 2u);
    EXPECT_NE(ShownText().find("Couldn't find Display Object 42"), std::string::npos);
    // Steps are no table kinds; a V2RR whose source stands nowhere fails.
    for (i16 type : {0, 1, 5, 20}) {
        MappingTableWriter steps;
        steps.Raw(9, type, {0, 0, 0, 0});
        EXPECT_EQ(ReadTable(steps), 0) << type;
    }
    m_Presenter.Clear();
    MappingTableWriter orphan;
    orphan.V2RR(10, 77);
    EXPECT_EQ(ReadTable(orphan), 0);
    EXPECT_NE(ShownText().find("Source mapping no found for V2RMap"), std::string::npos);
    // A missing file fails its mapping.
    MappingTableWriter missing;
    missing.Base(11, kMapR2R, {kCdromData, "GONE.BIN"});
    EXPECT_EQ(ReadTable(missing), 0);
    EXPECT_EQ(m_Map->FindMapping(11), nullptr);
}

TEST_F(MappingTest, BitSetLengthsComeOnlyFromRecords) {
    // A table of no rows whose header claims huge bit sets, and a record asking for a huge bit set.
    WriteBin("NONE.BIN", MappingFile(0x7FFFFFF0u, 0, ""));
    WriteBin("R.BIN", IntRecordsFile({1}));
    MappingTableWriter table;
    table.Base(1, kMapRR2BIN, {kCdromData, "NONE.BIN"});
    ASSERT_EQ(ReadTable(table), 1);
    QVCMapValueList in, out;
    in.AddInt(0);
    in.AddInt(-1);
    EXPECT_EQ(m_Map->FindMapping(1)->Map(in, out), 0);
    EXPECT_TRUE(out.IsEmpty());
    MappingTableWriter huge;
    huge.R2BC(2, 0x40000000u, {kMemoryData, "R.BIN"}, {kMemoryData, "R.BIN"});
    EXPECT_EQ(ReadTable(huge), 0);
    EXPECT_EQ(m_Map->FindMapping(2), nullptr);
    // Records of no bytes give no texts.
    WriteBin("EMPTY.BIN", MappingFile(0, 50, ""));
    MappingTableWriter texts;
    texts.Strings(3, {kMemoryData, "R.BIN"}, {kCdromData, "EMPTY.BIN"});
    ASSERT_EQ(ReadTable(texts), 1);
    QVCMapValueList row, text;
    row.AddInt(0);
    EXPECT_EQ(m_Map->FindMapping(3)->Map(row, text), 0);
}

// A table of bit sets without rows answers an empty range (a key that is not found) with a bit set of its
// record size and no bits; a row it does not have still fails.
TEST_F(MappingTest, AnEmptyBitSetTableAnswersAnEmptyRange) {
    WriteBin("EMPTY.BIN", MappingFile(4, 0, ""));
    MappingTableWriter table;
    table.Base(1, kMapRR2BIN, {kCdromData, "EMPTY.BIN"}).Base(2, kMapBIN2RN);
    ASSERT_EQ(ReadTable(table), 1) << ShownText();
    QVCMapValueList in, out;
    in.AddInt(0);
    in.AddInt(-1);
    ASSERT_EQ(m_Map->FindMapping(1)->Map(in, out), 1);
    ASSERT_EQ(out.GetCount(), 1);
    const auto* bits = dynamic_cast<const QVCMapBitSetValue*>(out.GetAt(0));
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits->GetBits()->GetBitCount(), 32u);
    EXPECT_TRUE(Ints(2, out).empty());
    QVCMapValueList row, none;
    row.AddInt(0);
    EXPECT_EQ(m_Map->FindMapping(1)->Map(row, none), 0);
}

TEST_F(MappingTest, FoldersComeFromTheProductSettings) {
    const QVCString ini = GetProductIniPath();
    struct Case {
        const char* m_Binary;    // null: absent
        const char* m_Temporary; // null: absent
        std::string m_BinaryFolder, m_TemporaryFolder;
    } cases[] = {
        {nullptr, nullptr, m_Drive.Path("MAPBIN\\"), m_Drive.Path("maptmp\\")},
        {"", "", "\\mapbin\\", m_Drive.Path("maptmp\\")},
        {"D:\\MAPS", "C:\\TEMP", "D:\\MAPS\\", "C:\\TEMP\\"},
    };
    for (const Case& c : cases) {
        plat::WritePrivateProfileString("Mappings", "Dir for Binary Files", c.m_Binary, ini.GetBuffer());
        plat::WritePrivateProfileString("Mappings", "Dir for Temporary Files", c.m_Temporary, ini.GetBuffer());
        QVCMapSettings settings;
        EXPECT_EQ(std::string(settings.GetBinaryFolder().GetBuffer()), c.m_BinaryFolder);
        EXPECT_EQ(std::string(settings.GetTemporaryFolder().GetBuffer()), c.m_TemporaryFolder);
    }
}

} // namespace

namespace {

using MappingPrefixes = MappingTest;

// A prefix that is itself a word: the range goes on over the longer words that begin with it, wherever the
// search first meets the word.
TEST_F(MappingPrefixes, APrefixThatIsAWordKeepsTheWordsAfterIt) {
    Words({"ab", "ban", "bana"});
    struct Case {
        const char* m_Key;
        std::vector<i32> m_Range;
    } cases[] = {
        {"ban*", {1, 2}}, {"BAN*", {1, 2}}, {"bana*", {2, 2}}, {"ba*", {1, 2}},
        {"ab*", {0, 0}},  {"ban", {1, 1}},  {"bz*", {2, -1}},
    };
    for (const Case& c : cases) EXPECT_EQ(Key(c.m_Key), c.m_Range) << c.m_Key;
}

} // namespace
