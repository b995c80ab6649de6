/*
 * Checks the dBase tables, their records and searches, the buffered file class and the coverage
 * log, mostly by comparing return codes and the bytes left on disk. A typical test creates a table
 * on a temporary drive, fills records tied to it, appends them, closes the table and then reads
 * the file back raw or through a new Open. Tables and records each keep their own error code,
 * which later calls answer until it is cleared, so many tests call ClearError or take a new record
 * between steps. Record numbers start at 1, field indexes at 0.
 */
#include "shell/coverage_log.h"
#include "shell/dbf_table.h"

#include "temp_drive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using testsupport::TempDrive;

// The casts to u8 matter where char is signed: a byte of 0x80 or more would otherwise spread its
// sign over the upper bits. The bytes 61 00 give 97.
u32 LittleEndianAt16(const std::string& b, size_t at) {
    return static_cast<u8>(b[at]) | (static_cast<u8>(b[at + 1]) << 8);
}

u32 LittleEndianAt32(const std::string& b, size_t at) {
    return LittleEndianAt16(b, at) | (LittleEndianAt16(b, at + 2) << 16);
}

// Path gives the name our engine takes, Host the same file for std::filesystem, and Bytes its
// whole content for comparing byte by byte. Each test has a drive of its own, so file names may
// repeat between tests.
class DbfTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return m_Drive.Path(name); }
    std::string Host(const std::string& name) const { return m_Drive.HostPath(name); }
    std::string Bytes(const std::string& name) const { return m_Drive.Read(name); }

    // Appends records whose first field holds each text and whose second holds its index + 1.
    void AppendAll(QVCDbfTable& table, const std::vector<std::string>& keys) {
        // The number starts again at 1 with each call, so a second call does not go on from the
        // first. Each round takes a new, blank record, and the table ends up standing on the last
        // record appended.
        for (size_t i = 0; i < keys.size(); ++i) {
            QVCDbfRecord record(&table);
            ASSERT_EQ(record.SetFieldText(0, keys[i].c_str()), 0);
            ASSERT_EQ(record.SetFieldInt(1, static_cast<i32>(i + 1)), 0);
            ASSERT_EQ(table.Append(record), 0);
        }
    }

    // A record object can hold several records after a search for all matches. They lie back to
    // back, so the same field of the next one is one record length further on: with 19-byte
    // records, held = 1 reads 19 bytes later. The text is not terminated, hence the width.
    static std::string FieldText(QVCDbfRecord& record, u32 index, u32 held = 0) {
        u32 width = 0;
        const char* text = record.GetFieldText(index, &width);
        // A std::string must not be built from a null pointer; this text matches no expected value
        // and shows up in the failure message.
        if (text == nullptr) return "<error>";
        return std::string(text + held * record.GetRecordLength(), width);
    }

    TempDrive m_Drive;
};

TEST_F(DbfTest, CreateWritesTheHeaderDescriptorsAndEndMark) {
    QVCDbfTable table;
    ASSERT_EQ(table.Create(Path("Coverage").c_str(), "page:C8|ACCESSED:N10", 4096, 0), 0);
    EXPECT_EQ(table.GetFieldCount(), 2);
    // 32 bytes of header, two descriptors of 32 and the end mark make 97. A record is the deletion
    // flag, 8 and 10 bytes: 19.
    EXPECT_EQ(table.GetHeaderLength(), 97);
    EXPECT_EQ(table.GetRecordLength(), 19);
    ASSERT_EQ(table.Close(0), 0);

    const std::string bytes = Bytes("Coverage.DBF");
    // A table without records is its header alone; no 0x1A follows until a record is written.
    ASSERT_EQ(bytes.size(), 97u);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(LittleEndianAt32(bytes, 4), 0u);
    EXPECT_EQ(LittleEndianAt16(bytes, 8), 97u);
    EXPECT_EQ(LittleEndianAt16(bytes, 10), 19u);
    EXPECT_EQ(bytes[29], 0x03); // the language driver of Windows ANSI (code page 1252)
    // The expected name is built with its length, since it holds zero bytes. The spec's lower-case
    // "page" is stored in capitals.
    EXPECT_EQ(bytes.substr(32, 11), std::string("PAGE\0\0\0\0\0\0\0", 11));
    EXPECT_EQ(bytes[43], 'C');
    // A field's offset in its record starts at 1, behind the deletion flag; the second field
    // follows at 1 + 8 = 9.
    EXPECT_EQ(LittleEndianAt32(bytes, 44), 1u);
    EXPECT_EQ(bytes[48], 8);
    EXPECT_EQ(bytes.substr(64, 11), std::string("ACCESSED\0\0\0", 11));
    EXPECT_EQ(bytes[75], 'N');
    EXPECT_EQ(LittleEndianAt32(bytes, 76), 9u);
    EXPECT_EQ(bytes[80], 10);
    // The end mark follows the second descriptor: 32 + 2 * 32 = 96.
    EXPECT_EQ(bytes[96], 0x0D);
}

TEST_F(DbfTest, TypeTextsGiveWidthsAndDecimals) {
    // The cases cover the limits and the defaults: C300 is held to 255, N10.9 comes out with 5
    // decimals, text after the width is ignored, and an unknown letter is kept with a width of 10.
    // An empty type becomes C10, but a bare "c" becomes C8.
    struct Case {
        const char* type;
        char letter;
        int width;
        int decimals;
    } cases[] = {
        {"N10.2", 'N', 10, 2}, {"N10.9", 'N', 10, 5}, {"C300", 'C', 255, 0}, {"C8 junk", 'C', 8, 0},
        {"L", 'L', 1, 0},      {"D", 'D', 8, 0},      {"X", 'X', 10, 0},     {"", 'C', 10, 0},
        {"c", 'C', 8, 0},      {"N", 'N', 19, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        QVCDbfTable table;
        // A table has at least two fields, so a known one-byte G is added to keep the record
        // length easy to predict: the flag, F's width and 1.
        const std::string spec = std::string("F:") + c.type + "|G:C1";
        ASSERT_EQ(table.Create(Path("types").c_str(), spec.c_str(), 0, 0), 0);
        const QVCDbfDescriptor* d = table.GetDescriptor(0);
        EXPECT_EQ(d->m_Type, c.letter);
        EXPECT_EQ(d->m_Width, c.width);
        EXPECT_EQ(d->m_Decimals, c.decimals);
        EXPECT_EQ(table.GetRecordLength(), 1 + c.width + 1);
        table.Close(1);
    }
}

TEST_F(DbfTest, SpecsWithoutNamesOrWithOneItemStillMakeTwoFields) {
    QVCDbfTable table;
    // The first item has a type but no name and is called "A"; the second field comes from nothing
    // at all and gets the name "B" and type C.
    ASSERT_EQ(table.Create(Path("one").c_str(), ":N4||", 0, 0), 0);
    ASSERT_EQ(table.GetFieldCount(), 2);
    EXPECT_STREQ(std::string(table.GetDescriptor(0)->m_Name, 1).c_str(), "A");
    EXPECT_EQ(table.GetDescriptor(0)->m_Width, 4);
    EXPECT_EQ(table.GetDescriptor(1)->m_Name[0], 'B');
    EXPECT_EQ(table.GetDescriptor(1)->m_Type, 'C');
    table.Close(0);

    // Empty items alone make no field, so Create refuses the spec.
    EXPECT_EQ(table.Create(Path("none").c_str(), "||", 0, 0), kDbfInvalidArgument);
    EXPECT_EQ(table.Create(Path("none").c_str(), "", 0, 0), kDbfInvalidArgument);
    // FileExists answers 0 for a file that is there and an error code otherwise, so this shows
    // that the refused Create left no file behind.
    EXPECT_NE(QVCDbfFile::FileExists(Path("none").c_str(), "DBF"), 0);
}

TEST_F(DbfTest, MemoFieldsMakeTheMemoFile) {
    QVCDbfTable table;
    // The extension "old" is dropped: the memo file is "notes.FPT", and the table opens again as
    // "notes".
    ASSERT_EQ(table.Create(Path("notes.old").c_str(), "NAME:C4|TEXT:M", 0, 0), 0);
    EXPECT_EQ(table.GetDescriptor(1)->m_Width, 10);
    ASSERT_EQ(table.Close(0), 0);
    const std::string memo = Bytes("notes.FPT");
    ASSERT_EQ(memo.size(), 2024u);
    // Both numbers are big-endian, unlike those of the table: the next free block is 1 and the
    // block size is 0x0800, which is 2048.
    EXPECT_EQ(memo.substr(0, 8), std::string("\0\0\0\1\0\0\x08\0", 8));
    ASSERT_EQ(table.Open(Path("notes").c_str(), 0), 0);
    EXPECT_EQ(table.GetFieldCount(), 2);
    table.Close(0);

    std::filesystem::remove(Host("notes.FPT"));
    // A table with a memo field does not open without its memo file.
    EXPECT_EQ(table.Open(Path("notes").c_str(), 0), kDbfFileNotFound);
}

TEST_F(DbfTest, MemoFieldTextsNameBlocksOfTheMemoFile) {
    QVCDbfTable table;
    ASSERT_EQ(table.Create(Path("memos").c_str(), "NAME:C4|TEXT:M", 0, 0), 0);
    {
        // Our own memo file holds no block yet.
        QVCDbfRecord r(&table);
        EXPECT_EQ(r.SetFieldText(1, "1"), kDbfOutOfRange);
    }
    ASSERT_EQ(table.Close(0), 0);
    // A memo file as other writers leave it: a 512-byte header, 64-byte blocks, blocks 8 and 9 in use.
    std::string memo(640, '\0');
    memo[3] = 10; // the next free block, big-endian
    memo[7] = 64; // the block size
    m_Drive.Write("memos.FPT", memo);
    ASSERT_EQ(table.Open(Path("memos").c_str(), 0), 0);
    // With 64-byte blocks the 512-byte header covers blocks 0 to 7, so 7 is refused, and so is 10,
    // the next free one. 4294967304 is 2^32 + 8 and would pass as block 8 if it were cut to 32
    // bits. "0" and blanks both leave the field blank, meaning no memo.
    const struct {
        const char* text;
        u16 error;
        const char* field;
    } cases[] = {
        {"9", 0, "         9"},          {" 8 ", 0, "         8"},   {"0", 0, "          "},
        {"   ", 0, "          "},        {"10", kDbfOutOfRange, ""}, {"7", kDbfOutOfRange, ""},
        {"4294967304", kDbfOutOfRange, ""}, {"note", kDbfInvalidArgument, ""}, {"12x", kDbfInvalidArgument, ""},
        {"-8", kDbfInvalidArgument, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QVCDbfRecord r(&table);
        EXPECT_EQ(r.SetFieldText(1, c.text), c.error);
        // The refusal stays in the record, so it is cleared before the field is looked at.
        r.ClearError();
        EXPECT_EQ(FieldText(r, 1), c.error == 0 ? c.field : "          "); // a refused text leaves the field
    }
    table.Close(0);

    // A memo file too short for its header.
    m_Drive.Write("memos.FPT", memo.substr(0, 100));
    EXPECT_EQ(table.Open(Path("memos").c_str(), 0), kDbfCorrupted);
}

TEST_F(DbfTest, FieldTextsFollowTheirTypes) {
    QVCDbfTable table;
    ASSERT_EQ(table.Create(Path("fields").c_str(), "N:N10|F:N10.2|D:D|L:L|C:C5|M:M|T:N3", 0, 0), 0);
    QVCDbfRecord r(&table);
    // Each case sets one field through a lambda without captures, which converts to the plain
    // function pointer, and then compares the characters stored in that field. All cases share the
    // record r, so the last one to touch a field decides what is read after the loop.
    struct Case {
        const char* what;
        u16 (*set)(QVCDbfRecord&);
        u32 field;
        const char* text;
        u16 error;
    } cases[] = {
        {"empty N", [](QVCDbfRecord& x) { return x.SetFieldEmpty(0); }, 0, "         0", 0},
        {"empty N.2", [](QVCDbfRecord& x) { return x.SetFieldEmpty(1); }, 1, "      0.00", 0},
        {"empty D", [](QVCDbfRecord& x) { return x.SetFieldInt(2, 0); }, 2, "19000101", 0},
        {"empty L", [](QVCDbfRecord& x) { return x.SetFieldEmpty(3); }, 3, "F", 0},
        {"empty M", [](QVCDbfRecord& x) { return x.SetFieldEmpty(5); }, 5, "0000000000", 0},
        {"int N", [](QVCDbfRecord& x) { return x.SetFieldInt(0, -42); }, 0, "       -42", 0},
        {"int N.2", [](QVCDbfRecord& x) { return x.SetFieldInt(1, 7); }, 1, "      7.00", 0},
        {"int D", [](QVCDbfRecord& x) { return x.SetFieldInt(2, (1996 << 16) | (7 << 8) | 4); }, 2, "19960704", 0},
        {"int L", [](QVCDbfRecord& x) { return x.SetFieldInt(3, 5); }, 3, "T", 0},
        {"double L", [](QVCDbfRecord& x) { return x.SetFieldDouble(3, 0.5); }, 3, "T", 0},
        {"double N", [](QVCDbfRecord& x) { return x.SetFieldDouble(0, -3.9); }, 0, "        -3", 0},
        {"double N.2", [](QVCDbfRecord& x) { return x.SetFieldDouble(1, 2.345); }, 1, "      2.35", 0},
        {"text N", [](QVCDbfRecord& x) { return x.SetFieldText(1, "12.5"); }, 1, "     12.50", 0},
        {"text C cut", [](QVCDbfRecord& x) { return x.SetFieldText(4, "abcdefg"); }, 4, "abcde", 0},
        {"text C pad", [](QVCDbfRecord& x) { return x.SetFieldText(4, "ab"); }, 4, "ab   ", 0},
        {"empty C", [](QVCDbfRecord& x) { return x.SetFieldEmpty(4); }, 4, "     ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.set(r), c.error);
        EXPECT_EQ(FieldText(r, c.field), c.text);
    }
    i32 value = 0;
    // Field 0 was last set by the "double N" case: -3.9 in a field without decimals is cut toward
    // zero to -3, not rounded to -4.
    ASSERT_EQ(r.GetFieldInt(0, &value), 0);
    EXPECT_EQ(value, -3);
    // Field 3 was last set from 0.5. Any value other than zero counts as true, even one whose
    // whole part is 0.
    ASSERT_EQ(r.GetFieldInt(3, &value), 0);
    EXPECT_EQ(value, 1);

    // A number wider than its field is refused and leaves the record in error.
    QVCDbfRecord wide(&table);
    // Field 6 is three characters wide and 1000 needs four.
    EXPECT_EQ(wide.SetFieldInt(6, 1000), kDbfOutOfRange);
    // Setting "x" would be fine in itself, but the record still answers the error of the call
    // before. That is why each refusal below starts with a new record.
    EXPECT_EQ(wide.SetFieldText(4, "x"), kDbfOutOfRange);
    QVCDbfRecord huge(&table);
    // 1e999 is beyond the range of a double and is refused instead of being stored as infinity.
    EXPECT_EQ(huge.SetFieldText(0, "1e999"), kDbfOutOfRange);
    QVCDbfRecord bad(&table);
    // The table has seven fields, so the highest index is 6.
    EXPECT_EQ(bad.SetFieldInt(7, 1), kDbfBadFieldHandle);
    // The field object keeps this error itself; r stays usable, as the next field object made on
    // it shows.
    EXPECT_EQ(QVCDbfField(&r, 7).GetError(), kDbfBadFieldHandle);
    QVCDbfField field(&r, 4);
    EXPECT_EQ(field.SetText("xy"), 0);
    EXPECT_EQ(std::string(field.GetText(), 5), "xy   ");
}

TEST_F(DbfTest, FindFieldIgnoresCaseAndSplitsTheRest) {
    QVCDbfTable table;
    ASSERT_EQ(table.Create(Path("names").c_str(), "PAGE:C8|ACCESSED:N10", 0, 0), 0);
    QVCDbfRecord r(&table);
    // Starts at a value no field has, so that the checks show FindField wrote it.
    u32 index = 99;
    QVCString rest;
    // The name ends at the slash, and what follows the slash goes to rest unchanged. A blank ends
    // the name as well, as the next lookup shows, and rest may be null.
    EXPECT_EQ(r.FindField("accessed/more\\x", &index, &rest), 0);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(rest, "more\\x");
    EXPECT_EQ(r.FindField("page junk", &index, nullptr), 0);
    EXPECT_EQ(index, 0u);
    // The beginning of a name is not enough for a match. The call after this one answers its own
    // code, so a failed lookup is not kept in the record.
    EXPECT_EQ(r.FindField("PAG", &index, nullptr), kDbfBadFieldName);
    EXPECT_EQ(r.FindField("", &index, nullptr), kDbfInvalidArgument);
}

TEST_F(DbfTest, AppendedRecordsAreReadBackAfterReopening) {
    QVCDbfTable table;
    ASSERT_EQ(table.Create(Path("log").c_str(), "PAGE:C8|ACCESSED:N10", 4096, 0), 0);
    AppendAll(table, {"HOME", "INDEX", "SEARCH"});
    EXPECT_EQ(table.GetCurrent(), 3u);
    ASSERT_EQ(table.Close(0), 0);

    const std::string bytes = Bytes("log.DBF");
    // The header, three records of 19 bytes and the closing 0x1A, 155 bytes in all.
    ASSERT_EQ(bytes.size(), 97u + 3 * 19 + 1);
    EXPECT_EQ(bytes.back(), 0x1A);
    // A blank deletion flag, the page padded to 8 characters on the right, and the number set to
    // the right in 10.
    EXPECT_EQ(bytes.substr(97, 19), " HOME             1");

    // With 1 as the last argument Create opens a table that is already there. The spec is not used
    // then, and the three records stay.
    ASSERT_EQ(table.Create(Path("log").c_str(), "IGNORED:C1", 4096, 1), 0);
    EXPECT_EQ(table.GetRecordCount(), 3u);
    EXPECT_EQ(table.GetCurrent(), 1u);
    ASSERT_EQ(table.GoTo(2), 0);
    QVCDbfRecord r(&table);
    ASSERT_EQ(r.ReadCurrent(), 0);
    EXPECT_EQ(FieldText(r, 0), "INDEX   ");
    i32 value = 0;
    EXPECT_EQ(r.GetFieldInt(1, &value), 0);
    EXPECT_EQ(value, 2);
}

TEST_F(DbfTest, CloseKeepsBufferedAppendsWhateverErrorIsStored) {
    // Every byte of this small table stays in the 4096-byte buffer until the close.
    QVCDbfTable table;
    ASSERT_EQ(table.Create(Path("torn").c_str(), "PAGE:C8|ACCESSED:N10", 4096, 0), 0);
    // Both records are appended before any error is stored, and they must reach the file although
    // the Close further down answers a failure.
    AppendAll(table, {"ONE", "TWO"});
    EXPECT_EQ(table.Skip(1), kDbfEndOfTable);
    EXPECT_EQ(table.GetError(), kDbfEndOfTable);
    // Close writes out what is buffered and then answers the stored code, so a nonzero answer does
    // not mean that the records were lost.
    EXPECT_EQ(table.Close(0), kDbfEndOfTable);

    QVCDbfTable again;
    ASSERT_EQ(again.Open(Path("torn").c_str(), 0), 0);
    EXPECT_EQ(again.GetRecordCount(), 2u);
    ASSERT_EQ(again.GoTo(2), 0);
    QVCDbfRecord r(&again);
    ASSERT_EQ(r.ReadCurrent(), 0);
    EXPECT_EQ(FieldText(r, 0), "TWO     ");
    // A second close of a closed table is harmless.
    EXPECT_EQ(again.Close(0), 0);
    EXPECT_EQ(again.Close(0), 0);
}

// The header's date may change only when a record is written, and even then the version byte and
// the language driver belong to whoever made the table and must stay.
TEST_F(DbfTest, OnlyWrittenRecordsRewriteTheHeader) {
    QVCDbfTable table;
    ASSERT_EQ(table.Create(Path("kept").c_str(), "PAGE:C8|ACCESSED:N10", 0, 0), 0);
    AppendAll(table, {"HOME", "INDEX"});
    ASSERT_EQ(table.Close(0), 0);
    const std::string made = Bytes("kept.DBF");
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ASSERT_NE(localtime_r(&now, &local), nullptr);
    // The header keeps the year as years since 1900, just as tm_year does, in one byte: 1995 is
    // 95, or 0x5F. tm_mon starts at 0, hence the + 1.
    const std::string today{static_cast<char>(local.tm_year), static_cast<char>(local.tm_mon + 1),
                            static_cast<char>(local.tm_mday)};

    // Other writers' version bytes (FoxPro with memos, dBase III with memos, Visual FoxPro), an old date
    // and another language driver.
    const struct {
        // Each use answers the code of its last operation, and written tells whether the header is
        // expected to change.
        const char* what;
        u16 (*use)(QVCDbfTable&);
        bool written;
    } uses[] = {
        {"read and searched", [](QVCDbfTable& t) {
             QVCDbfRecord key(&t), found(&t);
             key.SetFieldText(0, "INDEX");
             u32 count = 0;
             found.Search(key, QVCDbfRecord::kSearchFirst, &count);
             return found.ReadCurrent();
         }, false},
        {"a record appended", [](QVCDbfTable& t) {
             QVCDbfRecord r(&t);
             r.SetFieldText(0, "NEW");
             return t.Append(r);
         }, true},
        {"a record written over", [](QVCDbfTable& t) {
             QVCDbfRecord r(&t);
             r.SetFieldText(0, "OTHER");
             // Writes over the second record in place; when GoTo fails, its code is answered
             // instead.
             return t.GoTo(2) != 0 ? t.GetError() : t.WriteCurrent(r);
         }, true},
        {"a counter counted", [](QVCDbfTable& t) { return t.AddToCounter("HOME", 2); }, true},
    };
    // Each of the four version bytes goes through all four uses. The table has no memo field, so
    // even the versions that announce memos need no memo file.
    for (const u8 version : {0x03, 0x83, 0xF5, 0x30}) {
        for (const auto& use : uses) {
            SCOPED_TRACE(testing::Message() << use.what << ", version " << int{version});
            // Every round starts from the same saved bytes, so nothing one use writes can reach
            // the next.
            std::string before = made;
            before[0] = static_cast<char>(version);
            before.replace(1, 3, "\x5F\x01\x02"); // 1995-01-02
            before[29] = 0x57;
            m_Drive.Write("kept.DBF", before);
            ASSERT_EQ(table.Open(Path("kept").c_str(), 0), 0);
            EXPECT_EQ(use.use(table), 0);
            ASSERT_EQ(table.Close(0), 0);
            const std::string after = Bytes("kept.DBF");
            if (!use.written) {
                // Reading must leave the whole file alone, not just the date.
                EXPECT_EQ(after, before);
                continue;
            }
            // Guards the accesses below, which reach up to byte 29.
            ASSERT_GE(after.size(), 32u);
            EXPECT_EQ(static_cast<u8>(after[0]), version);
            EXPECT_EQ(after.substr(1, 3), today);
            EXPECT_EQ(after[29], 0x57);
        }
    }
}

TEST_F(DbfTest, MovingThroughRecordsGivesTheTableCodes) {
    QVCDbfTable table;
    ASSERT_EQ(table.Create(Path("moves").c_str(), "PAGE:C8|ACCESSED:N10", 0, 0), 0);
    EXPECT_EQ(table.GoTo(1), kDbfEmptyTable);
    table.ClearError();
    // Moving in an empty table meets its start or its end.
    EXPECT_EQ(table.Skip(1), kDbfEndOfTable);
    table.ClearError();
    EXPECT_EQ(table.Skip(-1), kDbfStartOfTable);
    table.ClearError();
    // Stores the empty-table code on purpose and leaves it uncleared: Append must still work and
    // must clear it.
    EXPECT_EQ(table.GoTo(1), kDbfEmptyTable);
    AppendAll(table, {"A"});
    EXPECT_EQ(table.GetError(), 0); // the append cleared the empty-table code
    EXPECT_EQ(table.Skip(-1), kDbfStartOfTable);
    table.ClearError();
    EXPECT_EQ(table.Skip(1), kDbfEndOfTable);
    table.ClearError();
    AppendAll(table, {"B", "C", "D"});

    // A move that would leave the table fails as a whole and the position stays: from record 3,
    // going back 5 ends at 3, not at 1. Moving by 0 is allowed.
    struct Case {
        u32 from;
        i32 n;
        u16 error;
        u32 at;
    } cases[] = {
        {1, -1, kDbfStartOfTable, 1}, {3, -5, kDbfStartOfTable, 3}, {3, -2, 0, 1},  {2, 2, 0, 4},
        {4, 1, kDbfEndOfTable, 4},    {2, 9, kDbfEndOfTable, 2},    {2, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " + " << c.n);
        ASSERT_EQ(table.GoTo(c.from), 0);
        EXPECT_EQ(table.Skip(c.n), c.error);
        EXPECT_EQ(table.GetCurrent(), c.at);
        table.ClearError();
    }
    // Record numbers run from 1 to the record count, here 4, so 0 and 5 are both refused.
    EXPECT_EQ(table.GoTo(0), kDbfOutOfRange);
    table.ClearError();
    EXPECT_EQ(table.GoTo(5), kDbfOutOfRange);
    // A stored code makes later operations answer it at once.
    EXPECT_EQ(table.GoTo(1), kDbfOutOfRange);
}

TEST_F(DbfTest, DamagedHeadersAreRefused) {
    QVCDbfTable good;
    ASSERT_EQ(good.Create(Path("good").c_str(), "PAGE:C8|ACCESSED:N10", 0, 0), 0);
    AppendAll(good, {"HOME"});
    ASSERT_EQ(good.Close(0), 0);
    const std::string original = Bytes("good.DBF");

    struct Case {
        const char* what;
        std::string bytes;
        u16 error;
    };
    std::vector<Case> cases;
    // Overwrites as many bytes as it is given, so the file keeps its size and a case differs from
    // the good table in one place only.
    auto patched = [&](size_t at, const std::string& with) {
        std::string b = original;
        b.replace(at, with.size(), with);
        return b;
    };
    // The header length is a little-endian number at byte 8: 00 20 is 8192, the first length that
    // is too long. A length of 40 has no room for the header, one descriptor and the end mark,
    // which take 65.
    cases.push_back({"header length 8192", patched(8, std::string("\x00\x20", 2)), kDbfCorrupted});
    cases.push_back({"header length 0", patched(8, std::string("\x00\x00", 2)), kDbfCorrupted});
    cases.push_back({"header length 40", patched(8, std::string("\x28\x00", 2)), kDbfCorrupted});
    // An end mark at byte 32 stands where the first descriptor should begin.
    cases.push_back({"no descriptor", patched(32, std::string(1, '\x0D')), kDbfCorrupted});
    cases.push_back({"short header", original.substr(0, 20), kDbfCorrupted});
    // The cut at 70 falls inside the second descriptor, which covers bytes 64 to 95.
    cases.push_back({"short descriptors", original.substr(0, 70), kDbfCorrupted});
    cases.push_back({"empty", "", kDbfCorrupted});
    // 0x7FFFFFFF records of 19 bytes go far beyond 2 GB and are refused, while a smaller count
    // that is merely too high is corrected, as a later test shows.
    cases.push_back({"records beyond 2 GB", patched(4, std::string("\xFF\xFF\xFF\x7F", 4)), kDbfCorrupted});
    // A descriptor area without its end mark: only the descriptors that fit are counted.
    cases.push_back({"no end mark", patched(96, "X"), 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Drive.Write("bad.DBF", c.bytes);
        QVCDbfTable table;
        EXPECT_EQ(table.Open(Path("bad").c_str(), 0), c.error);
        if (c.error == 0) {
            EXPECT_EQ(table.GetFieldCount(), 2);
        }
        // A refused table must not stay open.
        EXPECT_FALSE(table.IsOpen() && c.error != 0);
    }

    // A logical field of no width at the end of the record takes no value.
    std::string zero = original;
    // The second descriptor begins at 64; its type is at 64 + 11 and its width at 64 + 16.
    zero[75] = 'L';
    zero[80] = 0;
    m_Drive.Write("zero.DBF", zero);
    {
        QVCDbfTable table;
        ASSERT_EQ(table.Open(Path("zero").c_str(), 0), 0);
        // The length is added up from the descriptors, 1 + 8 + 0, and not taken from the header,
        // which still says 19.
        EXPECT_EQ(table.GetRecordLength(), 9);
        QVCDbfRecord r(&table);
        EXPECT_EQ(r.SetFieldInt(1, 5), kDbfOutOfRange);
        QVCDbfRecord d(&table);
        EXPECT_EQ(d.SetFieldDouble(1, 0.5), kDbfOutOfRange);
        // Starts at 7 so that the check shows GetFieldInt wrote it.
        i32 value = 7;
        QVCDbfRecord g(&table);
        EXPECT_EQ(g.GetFieldInt(1, &value), 0);
        EXPECT_EQ(value, 1);
        // The count would go to the second field, which has no room for it.
        EXPECT_EQ(table.AddToCounter("HOME", 1), kDbfOutOfRange);
    }

    // The most descriptors a header below 8192 bytes holds, each of the widest field.
    std::string big(32, '\0');
    big[0] = 3;
    // 254 descriptors make a header of 8161 bytes; one more would make 8193, beyond the limit.
    const u32 length = 32 * 254 + 33;
    big[8] = static_cast<char>(length & 0xFF);
    big[9] = static_cast<char>(length >> 8);
    for (int i = 0; i < 254; ++i) {
        // Only the name, the type and the width are set. All 254 fields have the same name, which
        // Open accepts.
        std::string d(32, '\0');
        d[0] = 'F';
        d[11] = 'C';
        d[16] = static_cast<char>(255);
        big += d;
    }
    big += '\x0D';
    m_Drive.Write("big.DBF", big);
    QVCDbfTable table;
    EXPECT_EQ(table.Open(Path("big").c_str(), 0), 0);
    // 64771, which still fits in 16 bits.
    EXPECT_EQ(table.GetRecordLength(), 1 + 254 * 255);
    table.Close(0);
    EXPECT_EQ(QVCDbfFile::FileExists(Path("missing").c_str(), "DBF"), kDbfFileNotFound);
}

TEST_F(DbfTest, AReadOnlyTableIsReadButNotWritten) {
    QVCDbfTable table;
    ASSERT_EQ(table.Create(Path("ro").c_str(), "PAGE:C8|ACCESSED:N10", 0, 0), 0);
    AppendAll(table, {"HOME"});
    ASSERT_EQ(table.Close(0), 0);
    // Files of a CD-ROM drive open for reading only, whoever runs the test.
    TempDrive cd('R', plat::DRIVE_CDROM, "QUARN");
    cd.Write("ro.DBF", Bytes("ro.DBF"));
    const std::string before = cd.Read("ro.DBF");
    ASSERT_EQ(table.Open(cd.Path("ro").c_str(), 0), 0);
    ASSERT_TRUE(table.IsReadOnly());
    QVCDbfRecord r(&table);
    ASSERT_EQ(r.ReadCurrent(), 0);
    EXPECT_EQ(FieldText(r, 0), "HOME    ");
    EXPECT_EQ(table.Append(r), kDbfWriteProtected);
    // Close answers the code left by the refused Append; the file on the drive must be unchanged
    // all the same.
    EXPECT_EQ(table.Close(0), kDbfWriteProtected);
    EXPECT_EQ(cd.Read("ro.DBF"), before);
}

TEST_F(DbfTest, SearchModes) {
    QVCDbfTable table;
    ASSERT_EQ(table.Create(Path("search").c_str(), "PAGE:C8|ACCESSED:N10", 0, 0), 0);
    AppendAll(table, {"HOME", "index", "HOME", "Index", "END"});
    ASSERT_EQ(table.GoTo(2), 0);

    QVCDbfRecord key(&table);
    ASSERT_EQ(key.SetFieldText(0, "Index"), 0);
    QVCDbfRecord result(&table);
    u32 count = 0;
    // Letter case counts unless kSearchIgnoreCase is added, so record 2, "index", is passed over
    // and record 4 matches.
    EXPECT_EQ(result.Search(key, QVCDbfRecord::kSearchFirst, &count), 0);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(result.GetMatchNumber(0), 4u);
    EXPECT_EQ(table.GetCurrent(), 2u); // put back

    EXPECT_EQ(result.Search(key, QVCDbfRecord::kSearchCount | QVCDbfRecord::kSearchIgnoreCase, &count), 0);
    // Counting begins with the current record, 2, and finds "index" and "Index".
    EXPECT_EQ(count, 2u);
    // A count has nowhere to go without the pointer, so null is refused. The result record keeps
    // that error and has to be cleared before its next search.
    EXPECT_EQ(result.Search(key, QVCDbfRecord::kSearchCount, nullptr), kDbfInvalidArgument);
    result.ClearError();

    // All matches land in the result record, which grows to hold them.
    EXPECT_EQ(result.Search(key, QVCDbfRecord::kSearchAll | QVCDbfRecord::kSearchIgnoreCase | 0x10, &count), 0);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(result.GetHeld(), 2u);
    EXPECT_EQ(FieldText(result, 0, 0), "index   ");
    EXPECT_EQ(FieldText(result, 0, 1), "Index   ");

    // Mode 1 walks on from the current record and stays on each match.
    QVCDbfRecord home(&table);
    ASSERT_EQ(home.SetFieldText(0, "HOME"), 0);
    ASSERT_EQ(table.GoTo(1), 0);
    QVCDbfRecord walker(&table);
    EXPECT_EQ(walker.Search(home, QVCDbfRecord::kSearchNext, &count), 0);
    // Record 1 is itself a "HOME", but this mode begins behind the current record and so reaches
    // 3.
    EXPECT_EQ(table.GetCurrent(), 3u);
    // Without a further match the count is set to 0 and the table stays on the last match.
    EXPECT_EQ(walker.Search(home, QVCDbfRecord::kSearchNext, &count), kDbfNotFound);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(table.GetCurrent(), 3u);

    QVCDbfRecord none(&table);
    ASSERT_EQ(none.SetFieldText(0, "NOWHERE"), 0);
    EXPECT_EQ(result.Search(none, QVCDbfRecord::kSearchFirst, &count), kDbfNotFound);
    result.ClearError();
    QVCDbfRecord blank(&table);
    // A key with no field set gives nothing to compare and is refused; it does not match every
    // record.
    EXPECT_EQ(result.Search(blank, QVCDbfRecord::kSearchFirst, &count), kDbfInvalidArgument);
}

TEST_F(DbfTest, SearchingMoreMatchesThanABatchHolds) {
    // Records of 6122 bytes make batches of 10 records.
    std::string spec = "K:C1";
    for (int i = 0; i < 24; ++i) spec += "|P" + std::to_string(i) + ":C255";
    QVCDbfTable table;
    ASSERT_EQ(table.Create(Path("wide").c_str(), spec.c_str(), 0, 0), 0);
    // The deletion flag, one byte for K and 24 fields of 255 bytes: 1 + 1 + 6120.
    ASSERT_EQ(table.GetRecordLength(), 6122);
    for (int i = 0; i < 15; ++i) {
        QVCDbfRecord r(&table);
        // The last of the 15 records does not match, so there are 14 matches, more than one batch
        // takes.
        ASSERT_EQ(r.SetFieldText(0, i == 14 ? "Y" : "X"), 0);
        ASSERT_EQ(table.Append(r), 0);
    }
    ASSERT_EQ(table.GoTo(1), 0);
    QVCDbfRecord key(&table);
    ASSERT_EQ(key.SetFieldText(0, "X"), 0);
    QVCDbfRecord result(&table);
    u32 count = 0;
    // kDbfMoreToSearch comes with a full batch: the ten matches are held and the table stands on
    // the tenth, so a caller can go on from there.
    EXPECT_EQ(result.Search(key, QVCDbfRecord::kSearchAll, &count), kDbfMoreToSearch);
    EXPECT_EQ(count, 10u);
    EXPECT_EQ(result.GetHeld(), 10u);
    EXPECT_EQ(table.GetCurrent(), 10u);
    result.ClearError();
    EXPECT_EQ(result.Search(key, QVCDbfRecord::kSearchCount, &count), 0);
    // Records 10 to 14. Record 10 counts again because the search includes the current record; a
    // caller who goes on after a full batch has to step past it first.
    EXPECT_EQ(count, 5u); // from record 10 on
    ASSERT_EQ(table.GoTo(1), 0);
    EXPECT_EQ(result.Search(key, QVCDbfRecord::kSearchCount, &count), 0);
    EXPECT_EQ(count, 14u);
}

// A search keeps its outcome in the result record, which answers it until it is cleared; an empty table
// is the table's state, which an append clears.
TEST_F(DbfTest, ASearchKeepsWhatItFound) {
    QVCDbfTable table;
    ASSERT_EQ(table.Create(Path("kept").c_str(), "PAGE:C8|ACCESSED:N10", 0, 0), 0);
    QVCDbfRecord key(&table);
    ASSERT_EQ(key.SetFieldText(0, "HOME"), 0);
    QVCDbfRecord result(&table);
    u32 count = 0;
    // The code goes to the table and not to the result record, so the result can be used again as
    // soon as a record is appended.
    EXPECT_EQ(result.Search(key, QVCDbfRecord::kSearchFirst, &count), kDbfEmptyTable);
    EXPECT_EQ(table.GetError(), kDbfEmptyTable);
    EXPECT_EQ(result.GetError(), 0);
    AppendAll(table, {"INDEX"});
    EXPECT_EQ(table.GetError(), 0);

    EXPECT_EQ(result.Search(key, QVCDbfRecord::kSearchFirst, &count), kDbfNotFound);
    EXPECT_EQ(result.GetError(), kDbfNotFound);
    AppendAll(table, {"HOME"});
    // "HOME" is in the table by now, but the result still answers the earlier outcome without
    // searching.
    EXPECT_EQ(result.Search(key, QVCDbfRecord::kSearchFirst, &count), kDbfNotFound) << "until it is cleared";
    result.ClearError();
    EXPECT_EQ(result.Search(key, QVCDbfRecord::kSearchFirst, &count), 0);
    EXPECT_EQ(result.GetMatchNumber(0), 2u);

    // More matches than a batch holds: "There are more records to search".
    std::string spec = "K:C1";
    for (int i = 0; i < 24; ++i) spec += "|P" + std::to_string(i) + ":C255";
    QVCDbfTable wide;
    ASSERT_EQ(wide.Create(Path("wide").c_str(), spec.c_str(), 0, 0), 0);
    for (int i = 0; i < 12; ++i) {
        QVCDbfRecord r(&wide);
        ASSERT_EQ(r.SetFieldText(0, "X"), 0);
        ASSERT_EQ(wide.Append(r), 0);
    }
    ASSERT_EQ(wide.GoTo(1), 0);
    QVCDbfRecord x(&wide), all(&wide);
    ASSERT_EQ(x.SetFieldText(0, "X"), 0);
    EXPECT_EQ(all.Search(x, QVCDbfRecord::kSearchAll, &count), kDbfMoreToSearch);
    // A full batch is the outcome of this search, so it is kept in the result record and the table
    // has no error.
    EXPECT_EQ(all.GetError(), kDbfMoreToSearch);
    EXPECT_EQ(wide.GetError(), 0);
}

// A header that counts more records than its file holds: the table counts the whole records the file holds,
// searches find each of them, and counting one writes no record twice.
TEST_F(DbfTest, AHeaderCountingRecordsTheFileLacksCountsThoseItHolds) {
    {
        QVCDbfTable table;
        ASSERT_EQ(table.Create(Path("Coverage").c_str(), QVCDbfCoverageLog::kCoverageSpec, 4096, 0), 0);
        AppendAll(table, {"HOME", "INDEX", "SEARCH"});
        ASSERT_EQ(table.Close(0), 0);
    }
    const std::string made = Bytes("Coverage.DBF");
    ASSERT_EQ(made.size(), 97u + 3 * 19 + 1);
    // The number held is what fits whole behind the 97-byte header. The full file has 155 bytes,
    // and 58 / 19 gives 3; the cut one has 45 bytes left, which gives 2.
    const struct {
        const char* what;
        u32 claimed;
        size_t size;
        u32 held;
        const char* counted;
    } cases[] = {
        {"ten records claimed", 10, made.size(), 3, "SEARCH"},
        {"the file cut inside its third record", 3, 97 + 2 * 19 + 7, 2, "INDEX"},
        {"a thousand records claimed", 1000, made.size(), 3, "HOME"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = made.substr(0, c.size);
        // Puts the claimed count at bytes 4 to 7, lowest byte first: 1000 becomes E8 03 00 00.
        for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>((c.claimed >> (8 * i)) & 0xFF);
        m_Drive.Write("Coverage.DBF", bytes);
        QVCDbfTable table;
        ASSERT_EQ(table.Open(Path("Coverage").c_str(), 4096), 0);
        EXPECT_EQ(table.GetRecordCount(), c.held);
        QVCDbfRecord key(&table), found(&table);
        ASSERT_EQ(key.SetFieldText(0, c.counted), 0);
        u32 count = 0;
        EXPECT_EQ(found.Search(key, QVCDbfRecord::kSearchCount, &count), 0);
        EXPECT_EQ(count, 1u);
        EXPECT_EQ(table.AddToCounter(c.counted, 10), 0);
        EXPECT_EQ(table.GetRecordCount(), c.held) << "no record written twice";
        ASSERT_EQ(table.Close(0), 0);
        const std::string after = Bytes("Coverage.DBF");
        // Writing the counter also puts the true record count into the header.
        EXPECT_EQ(LittleEndianAt32(after, 4), c.held);
        // Only a lower limit: the part of a record left by the cut may still lie behind the last
        // whole one.
        ASSERT_GE(after.size(), 97u + c.held * 19);
        int named = 0;
        // Looks through the raw records for the counted page, which starts behind the deletion
        // flag. Its counter is 9 bytes into the record and was set to the record's number, so
        // adding 10 must give, for example, 13 for "SEARCH" in record 3.
        for (u32 r = 0; r < c.held; ++r)
            if (after.substr(97 + r * 19 + 1, 8).find(c.counted) == 0) {
                ++named;
                const i32 index = static_cast<i32>(r) + 1;
                EXPECT_EQ(std::atoi(after.substr(97 + r * 19 + 9, 10).c_str()), index + 10);
            }
        // Had the counter been written as a new record as well, the page would show up twice.
        EXPECT_EQ(named, 1);
    }
}

TEST_F(DbfTest, CountersGoToTheRecordTheyCameFrom) {
    QVCDbfTable table;
    // With 1 as the last argument a table that does not exist yet is created.
    ASSERT_EQ(table.Create(Path("Coverage").c_str(), QVCDbfCoverageLog::kCoverageSpec, 4096, 1), 0);
    EXPECT_EQ(table.AddToCounter("home", 1), 0);
    AppendAll(table, {"INDEX", "SEARCH"});
    // Moves away from "home", so that the next call has to find its record and write there, not at
    // the current position.
    ASSERT_EQ(table.GoTo(3), 0);
    EXPECT_EQ(table.AddToCounter("HOME", 5), 0);     // found ignoring case
    EXPECT_EQ(table.AddToCounter("HOMEPAGE1", 1), 0); // cut to 8 characters: a new record
    EXPECT_EQ(table.AddToCounter("HOMEPAGE2", 1), 0); // shares the counter
    EXPECT_EQ(table.AddToCounter(nullptr, 1), kDbfInvalidArgument);
    // The table keeps the refusal and would answer it to the next count.
    table.ClearError();
    table.SetSearchOption(1);
    EXPECT_EQ(table.AddToCounter("Search", 1), 0); // letter case counts now: another record
    ASSERT_EQ(table.Close(0), 0);

    const std::string bytes = Bytes("Coverage.DBF");
    ASSERT_EQ(bytes.size(), 97u + 5 * 19 + 1);
    // The page keeps the spelling of its first visit, and the count is 1 + 5.
    EXPECT_EQ(bytes.substr(97 + 0 * 19, 19), " home             6");
    EXPECT_EQ(bytes.substr(97 + 1 * 19, 19), " INDEX            1");
    EXPECT_EQ(bytes.substr(97 + 2 * 19, 19), " SEARCH           2");
    // Both long names were cut to "HOMEPAGE" before the lookup, so the second found the record of
    // the first.
    EXPECT_EQ(bytes.substr(97 + 3 * 19, 19), " HOMEPAGE         2");
    EXPECT_EQ(bytes.substr(97 + 4 * 19, 19), " Search           1");
}

TEST_F(DbfTest, TheCoverageLogCountsVisitsOfThePagesOffsetsNames) {
    {
        QVCDbfTable offsets;
        // Create does not make missing folders.
        ASSERT_EQ(offsets.Create(Path("app\\Offsets").c_str(), QVCDbfCoverageLog::kOffsetsSpec, 0, 0),
                  kDbfDirectoryNotFound);
    }
    m_Drive.MakeFolder("app");
    {
        QVCDbfTable offsets;
        ASSERT_EQ(offsets.Create(Path("app\\Offsets").c_str(), QVCDbfCoverageLog::kOffsetsSpec, 0, 0), 0);
        // "Offsets" links each page name to a number; CountVisit gets the number and counts under
        // the name. "HOME" has 0, which must work as a number to look for and not as an empty
        // field.
        const std::pair<const char*, i32> pages[] = {{"HOME", 0}, {"INDEX", 1200}, {"STORY", 77}};
        for (const auto& [page, offset] : pages) {
            QVCDbfRecord r(&offsets);
            ASSERT_EQ(r.SetFieldText(0, page), 0);
            ASSERT_EQ(r.SetFieldInt(1, offset), 0);
            ASSERT_EQ(offsets.Append(r), 0);
        }
    }
    const QVCString folder = Path("app\\").c_str();
    {
        QVCDbfCoverageLog log;
        ASSERT_TRUE(log.Open(folder));
        log.CountVisit(1200);
        log.CountVisit(0);
        log.CountVisit(1200);
        log.CountVisit(555); // not in "Offsets"
        log.Close();
        // Closing a closed log does no harm.
        log.Close();
    }
    const std::string bytes = Bytes("app/Coverage.DBF");
    // Two records for four visits: 1200 came twice, and 555 belongs to no page and adds nothing.
    // "INDEX" comes first because records are added in the order of the first visits.
    ASSERT_EQ(bytes.size(), 97u + 2 * 19 + 1);
    EXPECT_EQ(bytes.substr(97, 19), " INDEX            2");
    EXPECT_EQ(bytes.substr(97 + 19, 19), " HOME             1");

    // Counting goes on in a later run; a missing "Offsets" is made empty and counts nothing.
    {
        QVCDbfCoverageLog log;
        ASSERT_TRUE(log.Open(folder));
        log.CountVisit(77);
        log.Close();
    }
    // The new page is added behind the two from the earlier run.
    EXPECT_EQ(Bytes("app/Coverage.DBF").substr(97 + 2 * 19, 19), " STORY            1");
    std::filesystem::remove(Host("app/Offsets.DBF"));
    {
        QVCDbfCoverageLog log;
        ASSERT_TRUE(log.Open(folder));
        log.CountVisit(77);
        log.Close();
    }
    EXPECT_EQ(Bytes("app/Offsets.DBF").size(), 97u);
    // Still the three records from before: with no offsets to look in, the visit was dropped.
    EXPECT_EQ(Bytes("app/Coverage.DBF").size(), 97u + 3 * 19 + 1);

    QVCDbfCoverageLog nowhere;
    EXPECT_FALSE(nowhere.Open(Path("gone\\").c_str()));
}

TEST_F(DbfTest, AnEmptyPathMakesAMemoryFile) {
    QVCDbfFile file;
    ASSERT_EQ(file.Open("", nullptr, QVCDbfFile::kModeUpdate, 100), 0);
    EXPECT_TRUE(file.IsOpen());
    const char text[] = "memory";
    // Size times count, as in fwrite: one item size of 1, six items.
    ASSERT_EQ(file.Write(text, 1, 6), 0);
    u32 size = 0;
    ASSERT_EQ(file.GetSize(&size), 0);
    // The size is the number of bytes written, although the later Seek to 4090 is accepted too.
    EXPECT_EQ(size, 6u);
    char back[7] = {};
    ASSERT_EQ(file.Seek(0), 0);
    ASSERT_EQ(file.Read(back, 1, 6), 0);
    EXPECT_STREQ(back, "memory");
    ASSERT_EQ(file.Seek(4090), 0);
    // 4090 + 7 is 4097, one byte beyond 4096.
    EXPECT_EQ(file.Read(back, 1, 7), kDbfHardwareError);
    file.Close(0);
    // 7 is not one of the open modes.
    EXPECT_EQ(file.Open("x", nullptr, 7, 0), kDbfInvalidArgument);
}

TEST_F(DbfTest, BufferedReadsAndWritesAgreeWithTheFile) {
    // Writes and reads at scattered places, some larger than the buffer, checked against a model.
    QVCDbfFile file;
    ASSERT_EQ(file.Open(Path("buffered").c_str(), "BIN", QVCDbfFile::kModeWrite, 4096), 0);
    EXPECT_EQ(file.GetPath(), Path("buffered.BIN").c_str());
    std::string model;
    // A fixed seed makes each run take the same 400 steps, so the step number in a failure can be
    // reached again.
    u32 seed = 12345;
    auto next = [&seed](u32 n) {
        seed = seed * 1103515245u + 12345u;
        // The lowest bits of such a generator repeat after a few steps, so they are dropped before
        // the remainder is taken.
        return (seed >> 8) % n;
    };
    for (int step = 0; step < 400; ++step) {
        // The + 1 lets a write start right at the end and lengthen the file, but not behind it,
        // which would leave a gap the model knows nothing about. It also keeps the divisor above 0
        // while the model is empty.
        const u32 at = next(static_cast<u32>(model.size()) + 1);
        // About one in five sizes lies between 4000 and 12999 bytes and mostly exceeds the
        // 4096-byte buffer; the others are 1 to 300 bytes and mostly stay within it.
        const u32 n = next(5) == 0 ? 4000 + next(9000) : 1 + next(300);
        if (next(3) != 0) {
            std::string bytes(n, '\0');
            for (char& c : bytes) c = static_cast<char>('a' + next(26));
            ASSERT_EQ(file.Seek(at), 0);
            ASSERT_EQ(file.Write(bytes.data(), 1, n), 0);
            if (model.size() < at + n) model.resize(at + n);
            model.replace(at, n, bytes);
        } else if (at < model.size()) {
            // Keeps the read inside the file, since reading past the end is an error that is
            // tested on its own below.
            const u32 m = std::min<u32>(n, static_cast<u32>(model.size()) - at);
            std::string back(m, '\0');
            ASSERT_EQ(file.Seek(at), 0);
            ASSERT_EQ(file.Read(back.data(), 1, m), 0);
            ASSERT_EQ(back, model.substr(at, m)) << "step " << step;
        }
    }
    u32 size = 0;
    ASSERT_EQ(file.GetSize(&size), 0);
    EXPECT_EQ(size, model.size());
    ASSERT_EQ(file.Seek(static_cast<u32>(model.size()) - 1), 0);
    char last = 0;
    ASSERT_EQ(file.Read(&last, 1, 1), 0);
    EXPECT_EQ(file.Read(&last, 1, 1), kDbfEndOfTable); // past the end of the file
    // Works right after the failed read: unlike a table, the file does not answer that error
    // again.
    ASSERT_EQ(file.SetSize(1000), 0);
    ASSERT_EQ(file.GetSize(&size), 0);
    EXPECT_EQ(size, 1000u);
    ASSERT_EQ(file.Close(0), 0);
    // Compared after the close, when buffered bytes must be on the disk and the part cut off must
    // be gone.
    EXPECT_EQ(Bytes("buffered.BIN"), model.substr(0, 1000));
    EXPECT_EQ(QVCDbfFile::FileExists(Path("buffered").c_str(), "BIN"), 0);
    ASSERT_EQ(file.Open(Path("buffered").c_str(), "BIN", QVCDbfFile::kModeRead, 0), 0);
    EXPECT_TRUE(file.IsReadOnly());
    EXPECT_EQ(file.Write("x", 1, 1), kDbfWriteProtected);
    // Closing with 1 also removes the file, even one opened for reading only, as the next line
    // checks.
    EXPECT_EQ(file.Close(1), 0);
    EXPECT_NE(QVCDbfFile::FileExists(Path("buffered").c_str(), "BIN"), 0);
}

TEST_F(DbfTest, PlatformErrorsBecomeTableCodes) {
    // Several platform codes may share one table code, as 3 and 267 do with 9502. 9999 and 0 both
    // give 9626, so even a platform code of 0 is answered as an error.
    const std::pair<u32, u16> cases[] = {{2, 9505}, {3, 9502}, {267, 9502}, {4, 9570}, {5, 9619}, {87, 9533},
                                         {8, 9540}, {110, 9512}, {112, 9541}, {19, 9511}, {21, 9501}, {29, 9624},
                                         {32, 9510}, {38, 9601}, {65, 9521}, {80, 9504}, {111, 9531}, {123, 9608},
                                         {131, 9602}, {146, 9514}, {173, 9606}, {170, 9503}, {276, 9506},
                                         {1001, 9627}, {9999, 9626}, {0, 9626}};
    for (const auto& [platform, table] : cases) EXPECT_EQ(TableErrorFromWin32(platform), table) << platform;
}

} // namespace
