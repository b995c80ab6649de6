/*
 * Creates, opens, navigates, searches and changes dBASE tables, with a memo file beside those that
 * have memo fields. A table object keeps the field descriptors and a 1-based current record; a
 * record object holds copies of one or more records, and a field accessor works on one field of
 * such a copy. Setters change only the copy and mark the field as a search key; Append and
 * WriteCurrent carry the copy to the file. Errors stick: after a failure most calls return the
 * stored code at once, until it is cleared or, for a table, Close hands it back.
 */
#include "shell/dbf_table.h"

#include "foundation/big_endian.h"
#include "foundation/little_endian.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

namespace {

// Written after the last descriptor. Open also stops at a zero byte where the next field name
// would start.
constexpr u8 kEndOfDescriptors = 0x0D;
// Append writes this byte after the last record; the next Append overwrites it with its record.
constexpr u8 kEndOfFile = 0x1A;
constexpr u32 kMemoHeaderSize = 2024;
constexpr u32 kMemoHeaderMinimum = 512; // the header other writers give a memo file
constexpr u32 kLanguageDriverAt = 29;
constexpr u8 kWindowsAnsi = 0x03; // the language driver of code page 1252
constexpr u32 kMemoBlockSize = 2048;
// OpenMemo allocates one block of the size the file states, so this bounds that allocation.
constexpr u32 kMaxMemoBlock = 1u << 20;
constexpr u32 kMaxSpecText = 11;

// Storing byte by byte gives the file's little-endian order on any processor: 97 becomes 0x61
// 0x00. Bits above the sixteenth are dropped, so callers pass values that fit.
void PutLittle16(u8* p, u32 v) {
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
}

void PutLittle32(u8* p, u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}


// toupper is undefined for negative values other than EOF, which characters above 0x7F would be
// where char is signed; hence the cast.
char Upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool IsMemoType(char type) {
    return type == 'M' || type == 'G';
}

// The decimal number at the start of a text, 0 when there is none (saturating, never overflowing).
u32 LeadingNumber(const char* text) {
    u32 n = 0;
    // Once the number exceeds 100000, further digits are passed over: "1234567" gives 123456.
    // Callers clamp to far smaller limits, so only the size matters.
    for (; *text >= '0' && *text <= '9'; ++text) n = n > 100000 ? n : n * 10 + static_cast<u32>(*text - '0');
    return n;
}

} // namespace

u32 QVCDbfDescriptor::GetOffset() const {
    return LittleEndian32(m_Offset);
}

void QVCDbfDescriptor::SetOffset(u32 offset) {
    PutLittle32(m_Offset, offset);
}

// ---------------------------------------------------------------------------------------------------------
// Field specs

u16 ParseFieldSpec(const char* spec, u32* count, char*** names, char*** types) {
    // Splits a spec such as "NAME:C20|QTY:N8.2" into the names NAME, QTY and the types C20, N8.2,
    // in upper case. The outputs are cleared first and set only on success; the caller then owns
    // both arrays and releases them with FreeFieldSpec.
    if (spec == nullptr || count == nullptr || names == nullptr || types == nullptr) return kDbfInvalidArgument;
    *count = 0;
    *names = nullptr;
    *types = nullptr;
    // The first pass only counts, so that the arrays can be sized. Empty items, as in "A||B" or
    // after a trailing bar, are skipped, and items beyond kMaxFields are dropped; the second pass
    // must apply the same rules.
    u32 items = 0;
    for (const char* p = spec; *p;) {
        const char* end = std::strchr(p, '|');
        if (end == nullptr) end = p + std::strlen(p);
        if (end != p && items < QVCDbfTable::kMaxFields) ++items;
        p = *end ? end + 1 : end;
    }
    if (items == 0) return kDbfInvalidArgument;
    // The trailing parentheses set every pointer to null, which lets FreeFieldSpec run on a partly
    // filled array.
    char** n = new (std::nothrow) char*[items]();
    char** t = new (std::nothrow) char*[items]();
    if (n == nullptr || t == nullptr) {
        delete[] n;
        delete[] t;
        return kDbfNoMemory;
    }
    u32 at = 0;
    for (const char* p = spec; *p && at < items;) {
        const char* end = std::strchr(p, '|');
        if (end == nullptr) end = p + std::strlen(p);
        if (end != p) {
            n[at] = new (std::nothrow) char[kMaxSpecText + 1]();
            t[at] = new (std::nothrow) char[kMaxSpecText + 1]();
            if (n[at] == nullptr || t[at] == nullptr) {
                // The count is at + 1 because one of this item's two allocations may have
                // succeeded; the other is null, which delete[] accepts.
                FreeFieldSpec(at + 1, n, t);
                return kDbfNoMemory;
            }
            // The search is bounded by the item's end, as strchr could find the colon of a later
            // item. Without a colon the type stays an empty string.
            const char* colon = static_cast<const char*>(std::memchr(p, ':', static_cast<size_t>(end - p)));
            const char* nameEnd = colon != nullptr ? colon : end;
            // Characters beyond kMaxSpecText are cut off; the zeroed extra byte keeps the text
            // terminated.
            for (u32 i = 0; p + i < nameEnd && i < kMaxSpecText; ++i) n[at][i] = Upper(p[i]);
            if (colon != nullptr)
                for (u32 i = 0; colon + 1 + i < end && i < kMaxSpecText; ++i) t[at][i] = Upper(colon[1 + i]);
            ++at;
        }
        p = *end ? end + 1 : end;
    }
    *count = items;
    *names = n;
    *types = t;
    return 0;
}

// Accepts null arrays and null entries, so error paths can call it at any stage. The count must
// not exceed the length of the arrays.
void FreeFieldSpec(u32 count, char** names, char** types) {
    for (u32 i = 0; i < count; ++i) {
        if (names != nullptr) delete[] names[i];
        if (types != nullptr) delete[] types[i];
    }
    delete[] names;
    delete[] types;
}

// ---------------------------------------------------------------------------------------------------------
// Tables

QVCDbfTable::~QVCDbfTable() {
    // The result of Close is lost here. A caller that needs to know whether the last writes
    // reached the file has to call Close itself beforehand.
    Close(0);
}

// The pointer leads into m_Descriptors, so it is valid only until the table is closed or reopened.
const QVCDbfDescriptor* QVCDbfTable::GetDescriptor(u32 index) const {
    if (m_Descriptors == nullptr || index >= m_FieldCount) return nullptr;
    return reinterpret_cast<const QVCDbfDescriptor*>(m_Descriptors + 32 * index);
}

// Moves a file's error to the table: the file's own code if it has one, else the given one. The
// file is cleared so that the code is held in one place only.
u16 QVCDbfTable::FileFailure(QVCDbfFile& file, u16 otherwise) {
    const u16 error = file.GetError() != 0 ? file.GetError() : otherwise;
    file.ClearError();
    return Fail(error);
}

// Leaves m_Error and both files alone. Failure paths therefore close the files themselves and can
// store their error after this call.
void QVCDbfTable::FreeState() {
    delete[] m_Descriptors;
    m_Descriptors = nullptr;
    m_DescriptorBytes = 0;
    delete[] m_MemoBlock;
    m_MemoBlock = nullptr;
    m_BlockSize = 0;
    m_NextBlock = 0;
    m_Version = 0;
    std::memset(m_Date, 0, sizeof m_Date);
    m_RecordsWritten = false;
    m_Current = 0;
    m_Count = 0;
    m_HeaderLength = 0;
    m_RecordLength = 0;
    m_FieldCount = 0;
}

// Any table still open is closed first, and its pending error is dropped with it. Only the value 1
// for openIfExists opens an existing file; otherwise the table is made anew from the spec.
u16 QVCDbfTable::Create(const char* path, const char* spec, u32 bufferSize, u16 openIfExists) {
    Close(0);
    if (path == nullptr) return Fail(kDbfInvalidArgument);
    if (openIfExists == 1 && QVCDbfFile::FileExists(path, "DBF") == 0) return Open(path, bufferSize);
    return MakeTable(path, spec, bufferSize);
}

// Builds the descriptors in memory, then writes the header and descriptors to a fresh file. For
// "NAME:C20|QTY:N8.2" the offsets are 1 and 21, the record length is 1 + 20 + 8 = 29 and the
// header length 32 * 2 + 33 = 97.
u16 QVCDbfTable::MakeTable(const char* path, const char* spec, u32 bufferSize) {
    u32 items = 0;
    char** names = nullptr;
    char** types = nullptr;
    if (const u16 error = ParseFieldSpec(spec, &items, &names, &types); error != 0) return Fail(error);

    // A table gets at least two fields. A spec with one item is filled up with a text field of
    // width 10, which is named by its index below.
    const u32 count = items < 2 ? 2 : items;
    // One byte more than the descriptors, for the end mark.
    m_DescriptorBytes = 32 * count + 1;
    m_Descriptors = new (std::nothrow) u8[m_DescriptorBytes]();
    if (m_Descriptors == nullptr) {
        FreeFieldSpec(items, names, types);
        return Fail(kDbfNoMemory);
    }
    if (m_Data.Open(path, "DBF", QVCDbfFile::kModeWrite, 4096) != 0) {
        FreeFieldSpec(items, names, types);
        const u16 error = FileFailure(m_Data, kDbfHardwareError);
        FreeState();
        return m_Error = error;
    }

    // The first byte of a dBASE record is its deletion flag, so the fields start at offset 1.
    u32 recordLength = 1;
    for (u32 i = 0; i < count; ++i) {
        auto* d = reinterpret_cast<QVCDbfDescriptor*>(m_Descriptors + 32 * i);
        const char* name = i < items ? names[i] : "";
        const char* type = i < items ? types[i] : "";
        std::memcpy(d->m_Name, name, strnlen(name, sizeof d->m_Name)); // zero-padded, no terminator at 11
        // These defaults hold for an item without a type. Memo fields and unknown type letters
        // keep the width of 10 as well.
        d->m_Type = 'C';
        d->m_Width = 10;
        if (type[0] != 0) {
            d->m_Type = type[0];
            char text[16] = {};
            for (u32 k = 0; k < 15 && type[k] != 0 && type[k] != ' '; ++k) text[k] = Upper(type[k]);
            switch (d->m_Type) {
            case 'C':
            case 'N': {
                if (d->m_Type == 'N') {
                    if (const char* dot = std::strrchr(text, '.')) {
                        // "N8.2" gives 2 decimals; more than 5 are reduced to 5.
                        const u32 decimals = LeadingNumber(dot + 1);
                        d->m_Decimals = static_cast<u8>(decimals < 5 ? decimals : 5);
                    }
                }
                // Skips the type letter; the number ends at the first character that is no digit,
                // so "N8.2" gives 8.
                u32 width = LeadingNumber(text + 1);
                // A type without digits takes the usual default width of its kind.
                if (width == 0) width = d->m_Type == 'C' ? 8 : 19;
                d->m_Width = static_cast<u8>(width > 255 ? 255 : width);
                break;
            }
            case 'L': d->m_Width = 1; break;
            case 'D': d->m_Width = 8; break;
            case 'M':
            case 'G':
                // All memo fields of a table share one memo file, so only the first of them
                // creates it.
                if (!m_Memo.IsOpen()) {
                    u8 header[kMemoHeaderSize] = {};
                    // The memo header is big-endian, unlike the table's: bytes 0 to 3 hold the
                    // next free block, 1, and bytes 4 to 7 the block size, where 8 in byte 6 makes
                    // 2048.
                    header[3] = 1;
                    header[6] = static_cast<u8>(kMemoBlockSize >> 8);
                    if (m_Memo.Open(path, "FPT", QVCDbfFile::kModeWrite, 2048) != 0 ||
                        m_Memo.Write(header, kMemoHeaderSize, 1) != 0) {
                        FreeFieldSpec(items, names, types);
                        const u16 error = FileFailure(m_Memo, kDbfHardwareError);
                        // Both files are new and incomplete at this point, so they are closed with
                        // the delete flag set.
                        m_Memo.Close(1);
                        m_Data.Close(1);
                        FreeState();
                        return m_Error = error;
                    }
                    m_BlockSize = kMemoBlockSize;
                    // With 1 as the next free block, HoldsMemoBlock refuses every number until the
                    // table is opened with a memo file that has blocks.
                    m_NextBlock = 1;
                }
                break;
            default: break;
            }
        }
        // A field without a name takes one from its index: the second field becomes "B".
        if (d->m_Name[0] == 0) {
            if (i < 90) {
                d->m_Name[0] = static_cast<char>('A' + i);
            } else {
                d->m_Name[0] = static_cast<char>(i - 25);
                d->m_Name[1] = static_cast<char>(i + 25);
            }
        }
        // Blanks become zeros, so a name ends at its first blank, and upper case is what FindField
        // compares with.
        for (char& c : d->m_Name) c = c == ' ' ? 0 : Upper(c);
        // The offset is the sum of the widths before this field plus the flag byte, so it has to
        // be set before the width is added.
        d->SetOffset(recordLength);
        recordLength += d->m_Width;
    }
    FreeFieldSpec(items, names, types);
    m_Descriptors[32 * count] = kEndOfDescriptors;

    m_FieldCount = static_cast<u16>(count);
    m_HeaderLength = static_cast<u16>(32 * count + 33);
    m_RecordLength = static_cast<u16>(recordLength);
    m_Count = 0;
    m_Current = 0;
    m_Version = 3;

    m_Data.Close(0);
    // From here on the file has to be readable too, since WriteHeader reads the existing header
    // back before changing it. The caller's buffer size also applies only from this point.
    if (m_Data.Open(path, "DBF", QVCDbfFile::kModeUpdate, bufferSize) != 0) {
        const u16 error = FileFailure(m_Data, kDbfHardwareError);
        m_Memo.Close(0);
        FreeState();
        return m_Error = error;
    }
    // WriteHeader takes the version, the count and both lengths from the members, so they must be
    // filled before this call.
    if (WriteHeader() != 0) return m_Error;
    if (m_Data.Seek(kHeaderSize) != 0 || m_Data.Write(m_Descriptors, m_HeaderLength - kHeaderSize, 1) != 0)
        return FileFailure(m_Data, kDbfWriteProtected);
    return 0;
}

// Reads the header, then the descriptors, then the memo file if a field needs one, and ends on
// record 1. An empty table opens without error and has no current record.
u16 QVCDbfTable::Open(const char* path, u32 bufferSize) {
    Close(0);
    if (path == nullptr) return Fail(kDbfInvalidArgument);
    if (m_Data.Open(path, "DBF", QVCDbfFile::kModeUpdate, bufferSize) != 0) return FileFailure(m_Data, 0);

    // Close would reset m_Error, so this closes the files directly and leaves the code in the
    // table for the caller.
    auto corrupted = [this]() {
        m_Data.Close(0);
        m_Memo.Close(0);
        FreeState();
        return m_Error = kDbfCorrupted;
    };
    u8 header[kHeaderSize];
    if (m_Data.Read(header, kHeaderSize, 1) != 0) {
        m_Data.ClearError();
        return corrupted();
    }
    // At least one descriptor and the end mark must fit below the limit.
    const u32 headerLength = LittleEndian16(header + 8);
    if (headerLength < kHeaderSize + 32 + 1 || headerLength >= kMaxHeaderLength) return corrupted();
    m_Version = header[0];
    std::memcpy(m_Date, header + 1, 3);
    const u32 count = LittleEndian32(header + 4);

    // Everything between the fixed header and the first record is read, including any bytes after
    // the end mark.
    m_DescriptorBytes = headerLength - kHeaderSize;
    m_Descriptors = new (std::nothrow) u8[m_DescriptorBytes];
    if (m_Descriptors == nullptr) {
        m_Data.Close(0);
        FreeState();
        return m_Error = kDbfNoMemory;
    }
    if (m_Data.Seek(kHeaderSize) != 0 || m_Data.Read(m_Descriptors, m_DescriptorBytes, 1) != 0) {
        m_Data.ClearError();
        return corrupted();
    }
    u32 fields = 0;
    // Counts whole descriptors up to the end mark, a zero name byte, the field limit or the end of
    // the bytes read, whichever comes first.
    while (fields < kMaxFields && 32 * (fields + 1) <= m_DescriptorBytes) {
        const u8 first = m_Descriptors[32 * fields];
        if (first == 0 || first == kEndOfDescriptors) break;
        ++fields;
    }
    if (fields == 0) return corrupted();
    m_FieldCount = static_cast<u16>(fields);

    u32 recordLength = 1;
    const char* memoPath = nullptr;
    for (u32 i = 0; i < fields; ++i) {
        auto* d = reinterpret_cast<QVCDbfDescriptor*>(m_Descriptors + 32 * i);
        // Offsets and record length are worked out from the field widths; the values stored in the
        // file for them are not used.
        d->SetOffset(recordLength);
        recordLength += d->m_Width;
        if (IsMemoType(d->m_Type) && memoPath == nullptr) memoPath = path;
    }
    // The record length is kept in 16 bits, so a larger sum would be cut silently by the cast
    // below.
    if (recordLength > 65535) {
        m_Data.Close(0);
        FreeState();
        return m_Error = kDbfRecordTooBig;
    }
    m_HeaderLength = static_cast<u16>(headerLength);
    m_RecordLength = static_cast<u16>(recordLength);
    // A header that counts more records than the file holds counts the whole records it holds: they are
    // all searched, and appends follow the last of them.
    u32 fileSize = 0;
    if (m_Data.GetSize(&fileSize) != 0) {
        m_Data.ClearError();
        return corrupted();
    }
    // With a header of 97 bytes, records of 29 and a file of 185, (185 - 97) / 29 gives 3 whole
    // records; the end-of-file byte is lost in the division.
    const u32 held = fileSize > headerLength ? (fileSize - headerLength) / recordLength : 0;
    // Every record must have a place that a 32-bit file position reaches.
    if (u64{headerLength} + u64{count} * recordLength > 0x7FFFFFFFu) return corrupted();
    m_Count = count < held ? count : held;

    if (memoPath != nullptr && OpenMemo(memoPath) != 0) {
        const u16 error = m_Error;
        m_Data.Close(0);
        m_Memo.Close(0);
        FreeState();
        return m_Error = error;
    }
    if (m_Count > 0) return GoTo(1);
    return 0;
}

// On failure the memo file may stay open and the error is in m_Error; Open does the closing and
// freeing.
u16 QVCDbfTable::OpenMemo(const char* path) {
    if (m_Memo.Open(path, "FPT", QVCDbfFile::kModeUpdate, 2048) != 0) return FileFailure(m_Memo, 0);
    // Our memo files have a header of 2024 bytes, those of other writers one of 512.
    u8 header[kMemoHeaderSize];
    u32 size = 0;
    if (m_Memo.GetSize(&size) != 0 || size < kMemoHeaderMinimum ||
        m_Memo.Read(header, size < kMemoHeaderSize ? size : kMemoHeaderSize, 1) != 0) {
        m_Memo.ClearError();
        return Fail(kDbfCorrupted);
    }
    // The first eight bytes are two big-endian numbers: the next free block and the block size.
    // The size check above guarantees that they were read.
    m_NextBlock = BigEndian32(header);
    m_BlockSize = BigEndian32(header + 4);
    if (m_BlockSize == 0 || m_BlockSize > kMaxMemoBlock) return Fail(kDbfCorrupted);
    m_MemoBlock = new (std::nothrow) u8[m_BlockSize];
    if (m_MemoBlock == nullptr) return Fail(kDbfNoMemory);
    return 0;
}

// With blocks of 64 bytes, block 8 starts at 512 and is accepted if it lies below the next free
// block, while block 7 at 448 falls in the header. The 64-bit type keeps the product from
// wrapping.
bool QVCDbfTable::HoldsMemoBlock(u64 block) const {
    // Blocks start after the memo file's header and end before its next free block.
    return m_BlockSize != 0 && block < m_NextBlock && block * m_BlockSize >= kMemoHeaderMinimum;
}

// Returns the table's pending error, or the first one that closing brings, and resets it, so the
// object can be used for another table. With nothing open it still hands back an error left by a
// failed Open or Create.
u16 QVCDbfTable::Close(u16 deleteFile) {
    if (!m_Data.IsOpen() && !m_Memo.IsOpen() && m_Descriptors == nullptr) {
        const u16 error = m_Error;
        m_Error = 0;
        return error;
    }
    // A table whose records were only read is left as it was.
    if (m_Error == 0 && m_RecordsWritten && m_Data.IsOpen() && m_HeaderLength != 0) {
        m_Data.BeginUpdate();
        WriteHeader();
        m_Data.EndUpdate();
    }
    // Whatever state the table is in, what was appended reaches the file.
    if (const u16 error = m_Data.Close(deleteFile); error != 0 && m_Error == 0) m_Error = error;
    if (const u16 error = m_Memo.Close(deleteFile); error != 0 && m_Error == 0) m_Error = error;
    FreeState();
    const u16 error = m_Error;
    m_Error = 0;
    return error;
}

// Record numbers run from 1 to the record count. The current record changes only after the seek
// has succeeded.
u16 QVCDbfTable::GoTo(u32 recordNumber) {
    if (m_Error != 0) return m_Error;
    if (!IsOpen()) return Fail(kDbfBadTableHandle);
    if (m_Count == 0) return Fail(kDbfEmptyTable);
    if (recordNumber < 1 || recordNumber > m_Count) return Fail(kDbfOutOfRange);
    if (m_Data.Seek(RecordPosition(recordNumber)) != 0) return FileFailure(m_Data, kDbfOutOfRange);
    m_Current = recordNumber;
    return 0;
}

// Moves n records forward or, if negative, backward. A move past either end leaves the current
// record where it is and stores an error: from record 8 of 10, Skip(3) aims at 11 and gives
// kDbfEndOfTable.
u16 QVCDbfTable::Skip(i32 n) {
    if (m_Error != 0) return m_Error;
    if (n == 0) return 0;
    if (!IsOpen()) return Fail(kDbfBadTableHandle);
    // An empty table has neither a record before nor one after the current place.
    if (m_Count <= 1) return Fail(n < 0 ? kDbfStartOfTable : kDbfEndOfTable);
    // The 64-bit sum cannot overflow, however large n is.
    const i64 target = i64{m_Current} + n;
    if (n < 0 && (m_Current == 1 || target < 1)) return Fail(kDbfStartOfTable);
    if (n > 0 && (m_Current == m_Count || target > i64{m_Count})) return Fail(kDbfEndOfTable);
    return GoTo(static_cast<u32>(target));
}

// Brings the header on disk up to date with the members. It leaves the file position behind the
// header, so callers seek again before they touch records. On a read-only file it does nothing and
// reports success.
u16 QVCDbfTable::WriteHeader() {
    if (m_Error != 0) return m_Error;
    if (!IsOpen()) return Fail(kDbfBadTableHandle);
    if (m_Data.IsReadOnly()) return 0;
    u8 header[kHeaderSize] = {};
    u32 size = 0;
    if (m_Data.GetSize(&size) == 0 && size >= kHeaderSize) {
        // The existing header is read first so that the bytes not set below, such as the language
        // driver, keep their values.
        if (m_Data.Seek(0) != 0 || m_Data.Read(header, kHeaderSize, 1) != 0) return FileFailure(m_Data, kDbfCorrupted);
    } else {
        // A new table: its texts are in the Windows ANSI code page.
        header[kLanguageDriverAt] = kWindowsAnsi;
    }
    m_Data.ClearError();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) return 0;

    // The version byte stays what the table's writer made it (another writer's may say it has memos).
    header[0] = m_Version;
    const u8 today[3] = {static_cast<u8>(local.tm_year), static_cast<u8>(local.tm_mon + 1),
                         static_cast<u8>(local.tm_mday)};
    // The three bytes are years since 1900, month and day, so comparing them in order compares the
    // dates: 5 March 2024 is 124, 3, 5. The stored date only ever moves forward.
    if (std::memcmp(header + 1, today, 3) < 0) std::memcpy(header + 1, today, 3);
    PutLittle32(header + 4, m_Count);
    PutLittle16(header + 8, m_HeaderLength);
    PutLittle16(header + 10, m_RecordLength);
    if (m_Data.Seek(0) != 0 || m_Data.Write(header, kHeaderSize, 1) != 0) {
        m_Data.ClearError();
        return Fail(kDbfCorrupted);
    }
    m_Version = header[0];
    std::memcpy(m_Date, header + 1, 3);
    return 0;
}

// Adds one record at the end and makes it the current one. If the record object holds several,
// only its first is written. The record's own error is returned but not stored in the table.
u16 QVCDbfTable::Append(const QVCDbfRecord& record) {
    // An empty table is no obstacle here, since appending is what ends that state; other errors
    // still block.
    if (m_Error == kDbfEmptyTable) m_Error = 0;
    if (m_Error != 0) return m_Error;
    if (!IsOpen()) return Fail(kDbfBadTableHandle);
    if (record.GetError() != 0) return record.GetError();
    if (record.GetRecordLength() != m_RecordLength || record.GetBuffer() == nullptr) return Fail(kDbfInvalidArgument);
    // The new record and the end-of-file byte after it must stay within 31-bit file positions.
    if (m_Count == 0xFFFFFFFFu || u64{m_HeaderLength} + (u64{m_Count} + 1) * m_RecordLength + 1 > 0x7FFFFFFFu)
        return Fail(kDbfOutOfRange);

    u16 result = m_Data.BeginUpdate();
    const u8 end = kEndOfFile;
    if (m_Data.IsReadOnly() || m_Data.Seek(RecordPosition(m_Count + 1)) != 0 ||
        m_Data.Write(record.GetBuffer(), m_RecordLength, 1) != 0 || m_Data.Write(&end, 1, 1) != 0) {
        m_Data.ClearError();
        Fail(kDbfWriteProtected);
    } else {
        // The count has to grow before WriteHeader, which stores it.
        ++m_Count;
        m_Current = m_Count;
        m_RecordsWritten = true;
        if (WriteHeader() == 0 && m_Data.Seek(RecordPosition(m_Current)) != 0) FileFailure(m_Data, kDbfOutOfRange);
    }
    // Runs after a failed write too, so that each BeginUpdate has its EndUpdate. The first of the
    // three results that is not 0 is returned.
    const u16 ended = m_Data.EndUpdate();
    if (result == 0) result = m_Error;
    if (result == 0) result = ended;
    return result;
}

// Reads count records into a buffer that must hold count times the record length. Errors are only
// returned: neither the table's error nor its current record changes, which Search relies on while
// it walks the table.
u16 QVCDbfTable::ReadRecords(u32 first, u32 count, u8* buffer) {
    if (!IsOpen()) return kDbfBadTableHandle;
    // The sum is taken in 64 bits, so a large count cannot wrap around and pass the check.
    if (first < 1 || count == 0 || u64{first} + count - 1 > m_Count) return kDbfOutOfRange;
    u16 error = m_Data.Seek(RecordPosition(first));
    if (error == 0) error = m_Data.Read(buffer, m_RecordLength, count);
    m_Data.ClearError();
    return error;
}

u16 QVCDbfTable::ReadCurrent(void* buffer, u32 count, u32 recordLength) {
    if (m_Error != 0) return m_Error;
    if (!IsOpen()) return Fail(kDbfBadTableHandle);
    if (m_Count == 0 || m_Current == 0) return Fail(kDbfEmptyTable);
    // The request may reach at most from the current record to the last one. At record 8 of 10
    // with 29-byte records, that is 3 * 29 = 87 bytes.
    if (buffer == nullptr || u64{count} * recordLength > u64{m_Count - m_Current + 1} * m_RecordLength)
        return Fail(kDbfOutOfRange);
    // The seek is needed every time, as other calls, such as ReadRecords, leave the file position
    // elsewhere.
    if (m_Data.Seek(RecordPosition(m_Current)) != 0 || m_Data.Read(buffer, recordLength, count) != 0)
        return FileFailure(m_Data, kDbfHardwareError);
    return 0;
}

// Overwrites existing records in place, starting at the current one. All records the object holds
// are written one after another, so they must fit before the end of the table; the current record
// stays the same.
u16 QVCDbfTable::WriteCurrent(const QVCDbfRecord& record) {
    if (m_Error != 0) return m_Error;
    if (!IsOpen()) return Fail(kDbfBadTableHandle);
    if (m_Count == 0 || m_Current == 0) return Fail(kDbfEmptyTable);
    if (record.GetError() != 0) return record.GetError();
    if (record.GetRecordLength() != m_RecordLength || record.GetBuffer() == nullptr) return Fail(kDbfInvalidArgument);
    if (record.GetHeld() > m_Count - m_Current + 1) return Fail(kDbfOutOfRange);
    if (m_Data.IsReadOnly()) return Fail(kDbfWriteProtected);
    if (m_Data.Seek(RecordPosition(m_Current)) != 0 ||
        m_Data.Write(record.GetBuffer(), m_RecordLength, record.GetHeld()) != 0)
        return FileFailure(m_Data, kDbfWriteProtected);
    // Makes Close rewrite the header, and with it the date of the last change.
    m_RecordsWritten = true;
    return 0;
}

// Treats field 0 as a key and field 1 as a number, and adds amount to the number in the first
// record with that key. A missing key is appended first: a counter at 41 with amount 1 becomes 42,
// a new one becomes 1.
u16 QVCDbfTable::AddToCounter(const char* key, u32 amount) {
    if (key == nullptr) return Fail(kDbfInvalidArgument);
    if (m_Error != 0 && m_Error != kDbfEmptyTable) return m_Error;
    if (!IsOpen()) return Fail(kDbfBadTableHandle);
    QVCDbfRecord found(this);
    QVCDbfRecord wanted(this);
    if (wanted.SetFieldText(0, key) != 0) return wanted.GetError();

    u32 number = 0;
    if (m_Count > 0) {
        u32 matches = 0;
        // A search option above 0 makes the key comparison depend on case; otherwise case is
        // ignored.
        const u32 flags = m_SearchOption > 0 ? 0u : u32{QVCDbfRecord::kSearchIgnoreCase};
        const u16 code = found.Search(wanted, QVCDbfRecord::kSearchFirst | flags, &matches);
        if (code == 0) number = found.GetMatchNumber(0);
        else if (code != kDbfNotFound) return code;
    }
    if (number == 0) {
        // Search left kDbfNotFound in this record, and the setters would refuse to work until it
        // is cleared.
        found.ClearError();
        if (found.SetFieldText(0, key) != 0) return found.GetError();
        if (Append(found) != 0) return m_Error;
        number = m_Count;
    }
    // In a new record the number field is still blank, which GetFieldInt reads as 0.
    i32 value = 0;
    if (found.GetFieldInt(1, &value) != 0) return found.GetError();
    // Added in 64 bits so that a sum beyond the 32-bit range is seen and refused before anything
    // is written.
    const i64 total = i64{value} + amount;
    if (total > INT32_MAX) return Fail(kDbfOutOfRange);
    if (found.SetFieldInt(1, static_cast<i32>(total)) != 0) return found.GetError();
    // The counter goes back to the record it came from, wherever the search left the table.
    if (GoTo(number) == 0) WriteCurrent(found);
    return m_Error;
}

// ---------------------------------------------------------------------------------------------------------
// Records

QVCDbfRecord::QVCDbfRecord(QVCDbfTable* table) : m_Table(table) {
    // A record copies the table's record length here, so it fits only a table with that layout. An
    // empty table is accepted, as its first record has to be built somehow.
    if (table == nullptr) {
        m_Error = kDbfBadTableHandle;
        return;
    }
    if (table->GetError() != 0 && table->GetError() != kDbfEmptyTable) {
        m_Error = table->GetError();
        return;
    }
    m_RecordLength = table->GetRecordLength();
    if (m_RecordLength == 0) {
        m_Error = kDbfEmptyTable;
        return;
    }
    if (!Hold(1)) return;
    // Blanks mean empty fields and, in the first byte, a record that is not deleted.
    std::memset(m_Buffer, ' ', m_RecordLength);
}

QVCDbfRecord::~QVCDbfRecord() {
    delete[] m_Buffer;
    delete[] m_Matches;
}

// Makes room for the given number of records and sets how many are held. The buffer never shrinks;
// when it grows, the old contents are copied, the added part is left unset, and pointers into the
// old buffer become invalid.
bool QVCDbfRecord::Hold(u32 records) {
    if (records <= m_Capacity) {
        m_Held = records;
        return true;
    }
    const u64 bytes = u64{records} * m_RecordLength;
    u8* buffer = bytes <= 0x7FFFFFFFu ? new (std::nothrow) u8[bytes] : nullptr;
    if (buffer == nullptr) {
        Fail(kDbfNoMemory);
        return false;
    }
    if (m_Buffer != nullptr) std::memcpy(buffer, m_Buffer, u64{m_Capacity} * m_RecordLength);
    delete[] m_Buffer;
    m_Buffer = buffer;
    m_Capacity = records;
    m_Held = records;
    return true;
}

// Any output pointer may be null. The data pointer refers to the first record held, and errors are
// returned without being stored.
u16 QVCDbfRecord::GetFieldInfo(u32 index, char* type, u8** data, u32* width, u32* decimals,
                               const QVCDbfDescriptor** descriptor) {
    if (m_Table == nullptr) return kDbfBadTableHandle;
    if (m_Table->GetError() != 0 && m_Table->GetError() != kDbfEmptyTable) return m_Table->GetError();
    const QVCDbfDescriptor* d = m_Table->GetDescriptor(index);
    if (d == nullptr) return kDbfBadFieldHandle;
    if (type) *type = d->m_Type;
    if (data) *data = m_Buffer != nullptr ? m_Buffer + d->GetOffset() : nullptr;
    if (width) *width = d->m_Width;
    if (decimals) *decimals = d->m_Decimals;
    if (descriptor) *descriptor = d;
    return 0;
}

// The form of GetFieldInfo that the getters and setters use: it checks the record's own state
// first and stores a failure in it.
u16 QVCDbfRecord::FieldFor(u32 index, const QVCDbfDescriptor** descriptor, u8** data) {
    if (m_Error != 0) return m_Error;
    if (m_Buffer == nullptr) return Fail(kDbfNoMemory);
    if (const u16 error = GetFieldInfo(index, nullptr, data, nullptr, nullptr, descriptor); error != 0)
        return Fail(error);
    return 0;
}

// Finds a field by name regardless of the case of the argument, and only returns its error, so a
// lookup that fails does not block the record.
u16 QVCDbfRecord::FindField(const char* name, u32* index, QVCString* rest) {
    if (name == nullptr || index == nullptr) return kDbfInvalidArgument;
    const size_t length = std::strlen(name);
    if (length == 0 || length > 255) return kDbfInvalidArgument;
    char copy[256];
    std::memcpy(copy, name, length + 1);
    if (rest != nullptr) {
        *rest = QVCString();
        // Only with rest given is the name split at its first slash or backslash: "note/part"
        // looks up NOTE and returns "part" with its case kept. Starting at 1 leaves a leading
        // slash in the name.
        for (size_t i = 1; i < length; ++i) {
            if (copy[i] == '\\' || copy[i] == '/') {
                *rest = copy + i + 1;
                copy[i] = 0;
                break;
            }
        }
    }
    size_t n = 0;
    while (copy[n] != 0 && copy[n] != ' ') {
        copy[n] = Upper(copy[n]);
        ++n;
    }
    if (m_Table == nullptr) return kDbfBadTableHandle;
    for (u32 i = 0; i < m_Table->GetFieldCount(); ++i) {
        const QVCDbfDescriptor* d = m_Table->GetDescriptor(i);
        // A name of 11 characters has no terminator in the descriptor, so the lengths are compared
        // first and then exactly that many bytes.
        if (strnlen(d->m_Name, sizeof d->m_Name) == n && std::memcmp(d->m_Name, copy, n) == 0) {
            *index = i;
            return 0;
        }
    }
    return kDbfBadFieldName;
}

QVCDbfField QVCDbfRecord::GetField(u32 index) {
    return QVCDbfField(this, index);
}

// Remembers which fields were set, since Search compares just these. A field is listed once, and
// fields beyond kMaxKeys are not added.
void QVCDbfRecord::AddKey(u32 index) {
    for (u32 i = 0; i < m_KeyCount; ++i)
        if (m_Keys[i] == index) return;
    if (m_KeyCount < kMaxKeys) m_Keys[m_KeyCount++] = index;
}

// Stores text right-aligned, as numbers are kept: "42" in a field of width 5 gets three blanks
// before it. Text that is too long is refused, not cut, because a cut number would be a different
// number.
u16 QVCDbfRecord::PutText(u32 index, const char* text) {
    const QVCDbfDescriptor* d = nullptr;
    u8* data = nullptr;
    if (FieldFor(index, &d, &data) != 0) return m_Error;
    const size_t length = std::strlen(text);
    if (length > d->m_Width) return Fail(kDbfOutOfRange);
    std::memset(data, ' ', d->m_Width);
    std::memcpy(data + d->m_Width - length, text, length);
    AddKey(index);
    return 0;
}

u16 QVCDbfRecord::PutMemoBlock(u32 index, const QVCDbfDescriptor* d, u8* data, const char* text) {
    // The field holds the number of the memo's first block, or blanks for no memo. No memo is written
    // here, so a text can only name a block that the memo file holds already.
    const char* p = text;
    while (*p == ' ')
        ++p;
    u64 block = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        block = block > 0xFFFFFFFFu ? block : block * 10 + static_cast<u64>(*p - '0');
    while (*p == ' ')
        ++p;
    if (*p != 0) return Fail(kDbfInvalidArgument);
    if (block == 0) {
        std::memset(data, ' ', d->m_Width);
        AddKey(index);
        return 0;
    }
    if (!m_Table->HoldsMemoBlock(block)) return Fail(kDbfOutOfRange);
    char number[24];
    // Writing the parsed number anew drops leading zeros and blanks: "0000000012" is stored as 12,
    // right-aligned.
    std::snprintf(number, sizeof number, "%llu", static_cast<unsigned long long>(block));
    return PutText(index, number);
}

// Stores true. Zero never gets here, because SetFieldInt and SetFieldDouble pass it to
// SetFieldEmpty, which writes F.
u16 QVCDbfRecord::PutLogical(u32 index, const QVCDbfDescriptor* d, u8* data) {
    if (d->m_Width == 0) return Fail(kDbfOutOfRange);
    std::memset(data, ' ', d->m_Width);
    data[0] = 'T';
    AddKey(index);
    return 0;
}

// Writes the zero value of the field's type, not always blanks. A numeric field of width 8 with 2
// decimals gets "0.00" after four blanks.
u16 QVCDbfRecord::SetFieldEmpty(u32 index) {
    const QVCDbfDescriptor* d = nullptr;
    u8* data = nullptr;
    if (FieldFor(index, &d, &data) != 0) return m_Error;
    const u32 width = d->m_Width;
    char text[300];
    switch (d->m_Type) {
    case 'N':
        if (d->m_Decimals == 0) std::snprintf(text, sizeof text, "%*d", static_cast<int>(width), 0);
        else std::snprintf(text, sizeof text, "%*.*f", static_cast<int>(width), d->m_Decimals, 0.0);
        return PutText(index, text);
    case 'D': std::strcpy(text, "19000101"); break;
    case 'L': std::strcpy(text, "F"); break;
    case 'M':
    case 'G': std::strcpy(text, "0000000000"); break;
    default: text[0] = 0; break;
    }
    std::memset(data, ' ', width);
    const size_t length = std::strlen(text);
    std::memcpy(data, text, length < width ? length : width);
    AddKey(index);
    return 0;
}

// A null or empty text leaves the field as it is and does not make it a key; SetFieldEmpty is the
// way to clear a field. Other text is stored left-aligned and cut at the field's width.
u16 QVCDbfRecord::SetFieldText(u32 index, const char* text) {
    if (text == nullptr || *text == 0) return m_Error;
    const QVCDbfDescriptor* d = nullptr;
    u8* data = nullptr;
    if (FieldFor(index, &d, &data) != 0) return m_Error;
    if (d->m_Type == 'N') {
        errno = 0;
        // A text that does not start with a number gives 0 and so ends in SetFieldEmpty.
        const double value = std::strtod(text, nullptr);
        if (errno == ERANGE) return Fail(kDbfOutOfRange);
        return SetFieldDouble(index, value);
    }
    if (IsMemoType(d->m_Type)) return PutMemoBlock(index, d, data, text);
    const size_t length = std::strlen(text);
    std::memset(data, ' ', d->m_Width);
    std::memcpy(data, text, length < d->m_Width ? length : d->m_Width);
    AddKey(index);
    return 0;
}

u16 QVCDbfRecord::SetFieldInt(u32 index, i32 value) {
    if (value == 0) return SetFieldEmpty(index);
    const QVCDbfDescriptor* d = nullptr;
    u8* data = nullptr;
    if (FieldFor(index, &d, &data) != 0) return m_Error;
    char text[300];
    const int width = d->m_Width;
    if (d->m_Type == 'L') return PutLogical(index, d, data);
    if (d->m_Type == 'D') {
        const u32 v = static_cast<u32>(value);
        // A date comes packed with the year in the upper 16 bits, then a byte each for month and
        // day: 2024 * 65536 + 3 * 256 + 5 is stored as 20240305.
        std::snprintf(text, sizeof text, "%04u%02u%02u", v >> 16, (v >> 8) & 0xFF, v & 0xFF);
    } else if (d->m_Decimals == 0) {
        std::snprintf(text, sizeof text, "%*d", width, value);
    } else {
        std::snprintf(text, sizeof text, "%*.*f", width, d->m_Decimals, static_cast<double>(value));
    }
    return PutText(index, text);
}

// Rounds to the field's decimals, but drops the fraction in a field without any: 12.9 becomes 12.
// Not-a-number is stored like 0.
u16 QVCDbfRecord::SetFieldDouble(u32 index, double value) {
    if (value == 0.0 || std::isnan(value)) return SetFieldEmpty(index);
    const QVCDbfDescriptor* d = nullptr;
    u8* data = nullptr;
    if (FieldFor(index, &d, &data) != 0) return m_Error;
    if (d->m_Type == 'L') return PutLogical(index, d, data);
    // Below this limit the cast to long long stays in range and the digits fit the text buffer.
    if (std::isinf(value) || std::fabs(value) >= 1e18) return Fail(kDbfOutOfRange);
    char text[320];
    const int width = d->m_Width;
    if (d->m_Decimals != 0)
        std::snprintf(text, sizeof text, "%*.*f", width, d->m_Decimals, value);
    else
        std::snprintf(text, sizeof text, "%*lld", width, static_cast<long long>(std::trunc(value)));
    return PutText(index, text);
}

// Reads the digits at the start of a field, so "42.50" gives 42, a blank field 0, and a date its
// digits as one number, such as 20240305. The result is set to 0 before anything can fail, except
// for a null pointer.
u16 QVCDbfRecord::GetFieldInt(u32 index, i32* value) {
    if (value == nullptr) return Fail(kDbfInvalidArgument);
    *value = 0;
    const QVCDbfDescriptor* d = nullptr;
    u8* data = nullptr;
    if (FieldFor(index, &d, &data) != 0) return m_Error;
    // Whatever is not F counts as true, including a blank.
    if (d->m_Type == 'L') {
        *value = d->m_Width > 0 && data[0] == 'F' ? 0 : 1;
        return 0;
    }
    char text[33];
    // Fields have no terminator, so up to 32 bytes are copied and ended with one before strtoll
    // sees them.
    const u32 n = d->m_Width < 32 ? d->m_Width : 32;
    std::memcpy(text, data, n);
    text[n] = 0;
    errno = 0;
    const long long v = std::strtoll(text, nullptr, 10);
    if (errno == ERANGE || v > INT32_MAX || v < INT32_MIN) return Fail(kDbfOutOfRange);
    *value = static_cast<i32>(v);
    return 0;
}

// Returns a pointer into the record's buffer. The text is not terminated, so the width is needed
// to read it, and the pointer is lost when the buffer grows or the record is destroyed.
const char* QVCDbfRecord::GetFieldText(u32 index, u32* width) {
    const QVCDbfDescriptor* d = nullptr;
    u8* data = nullptr;
    if (FieldFor(index, &d, &data) != 0) return nullptr;
    if (width) *width = d->m_Width;
    return reinterpret_cast<const char*>(data);
}

// Fills the first record of the buffer from the table's current one. A read error is stored in the
// table and returned, but not kept in this record.
u16 QVCDbfRecord::ReadCurrent() {
    if (m_Error != 0) return m_Error;
    if (m_Table == nullptr) return Fail(kDbfBadTableHandle);
    if (!Hold(1)) return m_Error;
    return m_Table->ReadCurrent(m_Buffer, 1, m_RecordLength);
}

// Compares the fields set in key with the table's records and loads the matches into this record.
// kDbfNotFound and kDbfMoreToSearch are stored like errors, so they must be cleared before this
// record can search again.
u16 QVCDbfRecord::Search(const QVCDbfRecord& key, u32 flags, u32* count) {
    if (m_Error != 0) return m_Error;
    QVCDbfTable* table = m_Table;
    if (table == nullptr || (table->GetError() != 0 && table->GetError() != kDbfEmptyTable))
        return Fail(kDbfBadTableHandle);
    // An empty table is the table's state, as its other operations keep it.
    if (table->GetRecordCount() == 0 || table->GetCurrent() == 0) return table->Fail(kDbfEmptyTable);
    m_IgnoreCase = (flags & kSearchIgnoreCase) != 0;
    // The case flag and bit 0x10 are taken out; the latter has no effect on the search.
    const u32 mode = flags & ~u32{kSearchIgnoreCase | 0x10};
    if (mode != kSearchFirst && mode != kSearchNext && mode != kSearchAll && mode != kSearchCount)
        return Fail(kDbfInvalidArgument);
    if (mode == kSearchCount && count == nullptr) return Fail(kDbfInvalidArgument);
    if (key.GetError() != 0 || key.m_KeyCount == 0 || key.m_Table == nullptr || key.m_Buffer == nullptr)
        return Fail(kDbfInvalidArgument);

    // The key fields as fields of this table.
    struct KeyField {
        u32 offset;
        u32 width;
        const u8* value;
        u32 valueWidth;
    } keys[kMaxKeys];
    u32 keyCount = 0;
    for (u32 i = 0; i < key.m_KeyCount; ++i) {
        // Key fields are matched by name, so the key may belong to another table with other
        // positions and widths. Fields this table lacks and memo fields are ignored, but at least
        // one must remain.
        const QVCDbfDescriptor* kd = key.m_Table->GetDescriptor(key.m_Keys[i]);
        if (kd == nullptr) continue;
        // The twelfth byte keeps a name of 11 characters terminated for FindField.
        char name[12] = {};
        std::memcpy(name, kd->m_Name, sizeof kd->m_Name);
        u32 index = 0;
        if (name[0] == 0 || FindField(name, &index, nullptr) != 0) continue;
        const QVCDbfDescriptor* d = table->GetDescriptor(index);
        if (IsMemoType(d->m_Type)) continue;
        keys[keyCount++] = {d->GetOffset(), d->m_Width, key.m_Buffer + kd->GetOffset(), kd->m_Width};
    }
    if (keyCount == 0) return Fail(kDbfInvalidArgument);

    const u32 total = table->GetRecordCount();
    const u32 recordLength = m_RecordLength;
    const u32 saved = table->GetCurrent();
    // Searching all and counting begin at the current record itself. To go on after
    // kDbfMoreToSearch, the table must first be moved one record, or the last match is found
    // again.
    u32 first = mode == kSearchFirst ? 1 : mode == kSearchNext ? saved + 1 : saved;
    // The batch sets how many records are read at a time and how many matches a search for all can
    // return. With 29-byte records it is 65535 / 33 = 1985; very long records give 0, which is
    // raised to 1.
    u32 batch = 65535 / (recordLength + 4);
    if (batch == 0) batch = 1;
    const u32 capacity = mode == kSearchFirst || mode == kSearchNext ? 1 : mode == kSearchAll ? batch : 0;

    u8* records = new (std::nothrow) u8[u64{batch} * recordLength];
    u32* matches = capacity != 0 ? new (std::nothrow) u32[capacity] : nullptr;
    if (records == nullptr || (capacity != 0 && matches == nullptr)) {
        delete[] records;
        delete[] matches;
        return Fail(kDbfNoMemory);
    }
    u32 found = 0;
    u32 last = saved;
    bool full = false;
    bool done = false;
    u16 failure = 0;
    for (u32 at = first; at <= total && !done;) {
        const u32 n = total - at + 1 < batch ? total - at + 1 : batch;
        if (const u16 error = table->ReadRecords(at, n, records); error != 0) {
            // A table shorter than its header says ends the walk.
            if (error != kDbfEndOfTable) failure = error;
            break;
        }
        for (u32 r = 0; r < n && !done; ++r) {
            const u8* record = records + u64{r} * recordLength;
            bool equal = true;
            for (u32 k = 0; k < keyCount && equal; ++k) {
                const KeyField& f = keys[k];
                for (u32 b = 0; b < f.width; ++b) {
                    // A key value shorter than the field is compared as if filled up with blanks;
                    // the part of a longer one beyond the field's width is not compared.
                    u8 want = b < f.valueWidth ? f.value[b] : ' ';
                    u8 have = record[f.offset + b];
                    if (m_IgnoreCase) {
                        want = static_cast<u8>(std::toupper(want));
                        have = static_cast<u8>(std::toupper(have));
                    }
                    if (want != have) {
                        equal = false;
                        break;
                    }
                }
            }
            if (!equal) continue;
            // Counting has no match array, so it must leave the loop body before the line that
            // stores a match.
            if (mode == kSearchCount) {
                ++found;
                continue;
            }
            matches[found++] = at + r;
            last = at + r;
            if (found == capacity) {
                done = true;
                // Says that records remain after the last match, not that another match is among
                // them.
                full = mode == kSearchAll && at + r < total;
            }
        }
        at += n;
    }
    delete[] records;

    // A read failure takes precedence over both search results.
    u16 result = failure;
    if (result == 0 && full) result = kDbfMoreToSearch;
    if (result == 0 && found == 0) result = kDbfNotFound;
    if (mode != kSearchCount && found > 0 && (result == 0 || result == kDbfMoreToSearch)) {
        // The buffer grows only after the walk: if key is this same record, the key values still
        // lie in the old buffer during the comparison.
        if (!Hold(found)) {
            delete[] matches;
            return m_Error;
        }
        for (u32 i = 0; i < found; ++i) {
            if (const u16 error = table->ReadRecords(matches[i], 1, m_Buffer + u64{i} * recordLength); error != 0) {
                result = error;
                break;
            }
        }
    }
    // The record owns the match numbers of its latest search, and the previous ones are released
    // here.
    delete[] m_Matches;
    m_Matches = matches;
    m_MatchCount = mode == kSearchCount ? 0 : found;
    if (count != nullptr) *count = found;

    // The table moves to the last match after a successful search for the next one, or when a
    // search for all ran out of room. In other cases it returns to the record where it was.
    const bool stay = result == kDbfMoreToSearch || (mode == kSearchNext && found > 0);
    const u32 current = stay ? last : saved;
    table->m_Current = current;
    table->m_Data.Seek(table->RecordPosition(current));
    return result != 0 ? Fail(result) : 0;
}

// ---------------------------------------------------------------------------------------------------------
// Field accessors

QVCDbfField::QVCDbfField(QVCDbfRecord* record, u32 index) : m_Index(index), m_Record(record) {
    // The accessor keeps a plain pointer, so the record must outlive it. An error found here makes
    // the methods below return without touching the record.
    if (record == nullptr || record->GetTable() == nullptr) m_Error = kDbfBadTableHandle;
    else if (index >= record->GetTable()->GetFieldCount()) m_Error = kDbfBadFieldHandle;
}

// The accessor keeps its own copy of the first error, so clearing the record's error does not
// revive it.
u16 QVCDbfField::SetText(const char* text) {
    if (m_Error == 0) m_Error = m_Record->SetFieldText(m_Index, text);
    return m_Error;
}

u16 QVCDbfField::SetInt(i32 value) {
    if (m_Error == 0) m_Error = m_Record->SetFieldInt(m_Index, value);
    return m_Error;
}

// Returns 0 on failure too; only the accessor's error tells that apart from a stored 0.
i32 QVCDbfField::GetInt() {
    i32 value = 0;
    if (m_Error == 0) m_Error = m_Record->GetFieldInt(m_Index, &value);
    return m_Error == 0 ? value : 0;
}

const char* QVCDbfField::GetText(u32* width) {
    if (m_Error != 0) return nullptr;
    const char* text = m_Record->GetFieldText(m_Index, width);
    // GetFieldText reports failure by a null pointer alone, so the reason is fetched from the
    // record.
    if (text == nullptr) m_Error = m_Record->GetError();
    return text;
}
