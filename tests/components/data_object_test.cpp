/*
 * Checks how data objects serve fixed-size records from memory, from the CD's files and from the
 * hard disk's temporary folder. One parameterised suite holds the behaviour the three kinds share,
 * and plain tests on the same fixture cover what differs between them. Tests write a file, open it
 * through Opened, then read m_Opened and the records, in that order. Error texts collect in the
 * fixture's presenter, so a test that provokes several errors clears it before the next one.
 */
#include "components/data_object.h"
#include "components/map_value.h"
#include "foundation/stream.h"
#include "mapping_fixture.h"

#include <cstring>
#include <memory>

using namespace testsupport;

namespace {

// Record i holds i * 3 + 1, so a value names its row and differs from it: row 2000 holds 6001. A
// reader that returned the row number, zeros or a neighbouring record would fail the comparison.
std::vector<std::uint32_t> Counting(std::uint32_t n) {
    std::vector<std::uint32_t> v(n);
    for (std::uint32_t i = 0; i < n; ++i) v[i] = i * 3 + 1;
    return v;
}

// Copies the four bytes because a record address is a byte pointer that need not be aligned for a
// 32-bit read. The caller makes sure that p is not null.
std::uint32_t U32At(const u8* p) {
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

class DataObjectTest : public MappingFixture {
protected:
    // A data object of the kind opened on the file of the binary folder (the temporary folder for HARD_DISK).
    std::unique_ptr<QVCDataObject> Opened(i32 kind, const std::string& name) {
        std::unique_ptr<QVCDataObject> data(CreateDataObject(kind));
        EXPECT_NE(data, nullptr);
        if (data) m_Opened = data->Open(QVCString(BinPath(name).c_str()));
        return data;
    }
    u16 m_Opened = 0;
};

struct KindCase {
    i32 m_Kind;
    const char* m_Name;
};

class DataObjectKinds : public DataObjectTest, public ::testing::WithParamInterface<KindCase> {
protected:
    // The kind of the case opened on INTS.BIN of n counting records (in both folders).
    std::unique_ptr<QVCDataObject> OpenedInts(std::uint32_t n) {
        const std::string file = IntRecordsFile(Counting(n));
        WriteBin("INTS.BIN", file);
        m_Drive.Write("maptmp/INTS.BIN", file);
        return Opened(GetParam().m_Kind, "INTS.BIN");
    }
};

TEST_P(DataObjectKinds, RecordsAreTheFileRecordsInRowOrder) {
    auto data = OpenedInts(5000);
    ASSERT_EQ(m_Opened, 1);
    EXPECT_EQ(data->GetAccessSize(), 4u);
    EXPECT_EQ(data->GetDataSize(), 5000u);
    // A file window refuses 3073 of these records at once, as the window test below shows, so rows
    // 3071 and 3072 probe its edge. Row 7 after 4999 makes a windowed reader go back.
    for (i32 row : {0, 1, 2000, 3071, 3072, 4999, 7}) {
        const u8* p = data->RecordAddress(row, 1);
        ASSERT_NE(p, nullptr) << row;
        EXPECT_EQ(U32At(p), static_cast<std::uint32_t>(row) * 3 + 1) << row;
    }
    // Rows outside the records are refused, whatever the kind.
    EXPECT_EQ(data->RecordAddress(-1, 1), nullptr);
    EXPECT_EQ(data->RecordAddress(5000, 1), nullptr);
    // The first row is valid but the count is not: 4999 + 2 passes the 5000 records, so the whole
    // request is refused.
    EXPECT_EQ(data->RecordAddress(4999, 2), nullptr);
    EXPECT_EQ(Reports(), 0u);
}

TEST_P(DataObjectKinds, DamagedFilesAreReportedAndRefused) {
    struct Damage {
        const char* m_What;
        std::string m_Bytes;
    };
    const std::string good = IntRecordsFile(Counting(10));
    // Cutting three bytes leaves 37 of the 40 bytes that ten records need. In the last case
    // 0x10000 * 0x10001 wraps to 65536 in 32 bits, and the file holds just 64 bytes of records.
    const Damage damages[] = {
        {"short header", good.substr(0, 6)},
        {"records missing", good.substr(0, good.size() - 3)},
        {"count overflows", MappingFile(0x10000, 0x10001, std::string(64, 'x'))},
    };
    for (const Damage& d : damages) {
        m_Presenter.Clear();
        WriteBin("BAD.BIN", d.m_Bytes);
        m_Drive.Write("maptmp/BAD.BIN", d.m_Bytes);
        auto data = Opened(GetParam().m_Kind, "BAD.BIN");
        EXPECT_EQ(m_Opened, 0) << d.m_What;
        EXPECT_NE(ShownText().find("An error has occurred reading from file"), std::string::npos) << d.m_What;
        EXPECT_EQ(data->RecordAddress(0, 1), nullptr) << d.m_What;
    }
    m_Presenter.Clear();
    auto missing = Opened(GetParam().m_Kind, "NONE.BIN");
    EXPECT_EQ(m_Opened, 0);
    EXPECT_NE(ShownText().find("NONE.BIN not found"), std::string::npos);
}

// A value stored into a file's records replaces them: later requests read the value, not the file.
TEST_P(DataObjectKinds, AStoredValueReplacesTheFileRecords) {
    auto data = OpenedInts(5000);
    ASSERT_EQ(m_Opened, 1);
    ASSERT_NE(data->RecordAddress(1, 1), nullptr);
    QVCMapValueList list;
    // The numbers differ from the file's first records 1, 4 and 7 in each row, so a stale window
    // or buffer would show.
    const i32 numbers[] = {4, 5, 6};
    list.AddIntArray(numbers, 3);
    list.AddString("abcdefgh", 8);
    ASSERT_EQ(data->AssignFromValue(list.GetAt(0)), 1);
    EXPECT_EQ(data->GetDataSize(), 3u);
    for (i32 row : {0, 1, 2}) {
        const u8* p = data->RecordAddress(row, 1);
        ASSERT_NE(p, nullptr) << row;
        EXPECT_EQ(U32At(p), static_cast<std::uint32_t>(numbers[row])) << row;
    }
    // Row 3 exists in the file but not in the value, so the file's count must be gone too.
    EXPECT_EQ(data->RecordAddress(3, 1), nullptr);
    // A text's characters past the file's first rows: one record per character.
    ASSERT_EQ(data->AssignFromValue(list.GetAt(1)), 1);
    ASSERT_EQ(data->GetAccessSize(), 1u);
    const u8* chars = data->RecordAddress(2, 6);
    ASSERT_NE(chars, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chars), 6), "cdefgh");
    QVCMapValue empty;
    ASSERT_EQ(data->AssignFromValue(&empty), 1);
    EXPECT_EQ(data->GetDataSize(), 0u);
    EXPECT_EQ(data->RecordAddress(0, 1), nullptr);
    EXPECT_EQ(Reports(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DataObjectKinds,
                         ::testing::Values(KindCase{kDataMemory, "memory"}, KindCase{kDataCdrom, "cdrom"},
                                           KindCase{kDataHardDisk, "harddisk"}),
                         [](const auto& p) { return std::string(p.param.m_Name); });

TEST_F(DataObjectTest, NoRecordsAreRefusedInMemoryAndAcceptedFromTheCd) {
    WriteBin("EMPTY.BIN", MappingFile(4, 0, ""));
    // The header gives size 4 and count 0. The memory kind reports the zero product and fails; the
    // CD kind opens and refuses row 0.
    auto memory = Opened(kDataMemory, "EMPTY.BIN");
    EXPECT_EQ(m_Opened, 0);
    EXPECT_NE(ShownText().find("m_DataSize*m_AccessSize = NULL"), std::string::npos);
    m_Presenter.Clear();
    auto cd = Opened(kDataCdrom, "EMPTY.BIN");
    EXPECT_EQ(m_Opened, 1);
    EXPECT_EQ(Reports(), 0u);
    EXPECT_EQ(cd->RecordAddress(0, 1), nullptr);
}

// Records of no bytes take no room in the file: a header that counts billions of them is reported and
// gives no rows, so that nothing is stepped through or made for each.
TEST_F(DataObjectTest, RecordsOfNoBytesAreReportedAndGiveNoRows) {
    WriteBin("ZERO.BIN", MappingFile(0, 0x7FFFFFFFu, ""));
    auto cd = Opened(kDataCdrom, "ZERO.BIN");
    // Open answers 1 although the header is reported, so callers see the problem in the count of
    // 0, not in the result.
    EXPECT_EQ(m_Opened, 1);
    EXPECT_EQ(cd->GetDataSize(), 0u);
    EXPECT_NE(ShownText().find("An error has occurred reading from file"), std::string::npos);
    EXPECT_EQ(cd->RecordAddress(0, 1), nullptr);
}

TEST_F(DataObjectTest, TheWindowIsReusedAndRefilledAtTheRequest) {
    WriteBin("INTS.BIN", IntRecordsFile(Counting(5000)));
    auto data = Opened(kDataCdrom, "INTS.BIN");
    auto* window = static_cast<QVCFileWindowDataObject*>(data.get());
    ASSERT_NE(data->RecordAddress(0, 1), nullptr);
    ASSERT_NE(data->RecordAddress(100, 1500), nullptr);
    // Row 3070 ends at 3071, one short of the window's 3072 records, so the first refill still
    // serves it.
    ASSERT_NE(data->RecordAddress(3070, 1), nullptr);
    EXPECT_EQ(window->GetRefillCount(), 1u);
    // A request whose end reaches the window's end reloads it from the request.
    ASSERT_NE(data->RecordAddress(3071, 1), nullptr);
    EXPECT_EQ(window->GetRefillCount(), 2u);
    // The start counts bytes from the first record, not from the file's beginning: 3071 * 4 =
    // 12284.
    EXPECT_EQ(window->GetWindowStart(), 3071 * 4);
    // Near the end the window holds only what is left of the file.
    const u8* last = data->RecordAddress(4990, 10);
    ASSERT_NE(last, nullptr);
    // Ten records from row 4990 end with row 4999, which starts 9 * 4 = 36 bytes in and holds
    // 14998.
    EXPECT_EQ(U32At(last + 36), 4999u * 3 + 1);
    // A request larger than the window cannot be served.
    EXPECT_EQ(data->RecordAddress(0, 3073), nullptr);
}

TEST_F(DataObjectTest, HardDiskReadsTheNameFromTheTemporaryFolder) {
    m_Drive.Write("maptmp/WORDS.BIN", IntRecordsFile({7, 8, 9}));
    WriteBin("WORDS.BIN", IntRecordsFile({1}));
    std::unique_ptr<QVCDataObject> data(CreateDataObject(kDataHardDisk));
    ASSERT_EQ(data->Open(QVCString("Z:\\ELSEWHERE\\WORDS.BIN")), 1);
    EXPECT_EQ(data->GetDataSize(), 3u);
    EXPECT_EQ(U32At(data->RecordAddress(2, 1)), 9u);
}

TEST_F(DataObjectTest, LoadTakesTheLastPartOfThePathInTheBinaryFolder) {
    WriteBin("TEXT.BIN", IntRecordsFile({5, 6}));
    RecordWriter w;
    w.String("D:\\SOMEWHERE\\TEXT.BIN");
    QVCStream stream(w.Data().data(), static_cast<u32>(w.Size()));
    std::unique_ptr<QVCDataObject> data(CreateDataObject(kDataMemory));
    ASSERT_EQ(data->Load(stream), 1);
    EXPECT_EQ(std::string(data->GetFileName().GetBuffer()), BinPath("TEXT.BIN"));
}

TEST_F(DataObjectTest, UnknownKindsAreReported) {
    for (i32 kind : {0, 5, 99}) {
        m_Presenter.Clear();
        EXPECT_EQ(CreateDataObject(kind), nullptr);
        EXPECT_NE(ShownText().find("Couldn't find Display Object " + std::to_string(kind)), std::string::npos);
    }
}

TEST_F(DataObjectTest, AssignFromValueCopiesBitSetsAndArrays) {
    QVCDataObject data;
    auto* bits = new QVCBitArray(40);
    bits->Set(9, true);
    QVCMapValueList list;
    list.Add(new QVCMapBitSetValue(bits));
    const i32 numbers[] = {4, 5, 6};
    list.AddIntArray(numbers, 3);
    ASSERT_EQ(data.AssignFromValue(list.GetAt(0)), 1);
    // The bit set is stored as a single record whose access size is 40, its count of bits. Bit 9
    // is bit 1 of byte 1, hence the value 2 there.
    EXPECT_EQ(data.GetDataSize(), 1u);
    EXPECT_EQ(data.GetAccessSize(), 40u);
    EXPECT_EQ(data.RecordAddress(0, 1)[1], 2);
    ASSERT_EQ(data.AssignFromValue(list.GetAt(1)), 1);
    EXPECT_EQ(data.GetDataSize(), 3u);
    EXPECT_EQ(U32At(data.RecordAddress(2, 1)), 6u);
    QVCMapValue empty;
    ASSERT_EQ(data.AssignFromValue(&empty), 1);
    EXPECT_EQ(data.GetDataSize(), 0u);
    EXPECT_EQ(data.RecordAddress(0, 1), nullptr);
}

} // namespace
