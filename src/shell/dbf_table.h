#pragma once

#include "shell/dbf_file.h"

// dBase tables: a "DBF" data file (and an "FPT" memo file for tables with memo fields) of fixed-length
// records of text fields. Every failure is a code (dbf_file.h) kept by the object that failed.
class QVCDbfRecord;

// The 32-byte field descriptor as it lies in the file.
struct QVCDbfDescriptor {
    char m_Name[11]; // upper case, zero-padded
    char m_Type;     // 'C', 'N', 'L', 'D', 'M' or 'G'
    u8 m_Offset[4];  // of the field inside the record (little-endian)
    u8 m_Width;
    u8 m_Decimals;
    u8 m_Reserved[14];

    u32 GetOffset() const;
    void SetOffset(u32 offset);
};
static_assert(sizeof(QVCDbfDescriptor) == 32);

class QVCDbfTable {
public:
    static constexpr u32 kHeaderSize = 32;
    static constexpr u32 kMaxHeaderLength = 0x2000;
    static constexpr u16 kMaxFields = 255;

    QVCDbfTable() = default;
    QVCDbfTable(const QVCDbfTable&) = delete;
    QVCDbfTable& operator=(const QVCDbfTable&) = delete;
    ~QVCDbfTable();

    // Creates the table from a field spec such as "PAGE:C8|ACCESSED:N10"; with openIfExists 1 an
    // existing table is opened instead.
    u16 Create(const char* path, const char* spec, u32 bufferSize, u16 openIfExists);
    u16 Open(const char* path, u32 bufferSize);
    // Writes the header when records were written (unless the table is in error), then always flushes
    // and closes both files.
    u16 Close(u16 deleteFile);
    u16 GoTo(u32 recordNumber);
    u16 Skip(i32 n);
    u16 Append(const QVCDbfRecord& record);
    u16 ReadCurrent(void* buffer, u32 count, u32 recordLength);
    u16 WriteCurrent(const QVCDbfRecord& record);
    u16 WriteHeader();
    u16 AddToCounter(const char* key, u32 amount);

    u16 GetError() const { return m_Error; }
    void ClearError() { m_Error = 0; }
    bool IsOpen() const { return m_HeaderLength != 0; }
    u32 GetCurrent() const { return m_Current; }
    u32 GetRecordCount() const { return m_Count; }
    u16 GetHeaderLength() const { return m_HeaderLength; }
    u16 GetRecordLength() const { return m_RecordLength; }
    u16 GetFieldCount() const { return m_FieldCount; }
    const QVCDbfDescriptor* GetDescriptor(u32 index) const;
    void SetSearchOption(i32 option) { m_SearchOption = option; }
    i32 GetSearchOption() const { return m_SearchOption; }
    bool IsReadOnly() const { return m_Data.IsReadOnly(); }

    // Reads count records from a record number (1-based) into the buffer, without moving the current
    // record; used by searches.
    u16 ReadRecords(u32 first, u32 count, u8* buffer);

private:
    friend class QVCDbfRecord;
    u16 Fail(u16 error) { return m_Error = error; }
    u16 FileFailure(QVCDbfFile& file, u16 otherwise);
    u16 MakeTable(const char* path, const char* spec, u32 bufferSize);
    u16 OpenMemo(const char* path);
    // A block of the memo file where a memo may start.
    bool HoldsMemoBlock(u64 block) const;
    void FreeState();
    u32 RecordPosition(u32 number) const { return m_HeaderLength + (number - 1) * u32{m_RecordLength}; }

    u16 m_Error = 0;
    QVCDbfFile m_Data;
    QVCDbfFile m_Memo;
    u8* m_MemoBlock = nullptr;
    u32 m_BlockSize = 0;
    u32 m_NextBlock = 0;
    u8 m_Version = 0;
    u8 m_Date[3] = {};
    bool m_RecordsWritten = false; // since the table was opened or created
    u32 m_Current = 0;
    u32 m_Count = 0;
    u16 m_HeaderLength = 0;
    u16 m_RecordLength = 0;
    u16 m_FieldCount = 0;
    u8* m_Descriptors = nullptr; // the descriptor area with its 0x0D byte
    u32 m_DescriptorBytes = 0;
    i32 m_SearchOption = 0;
};

class QVCDbfField;

// A record buffer of a table; the fields given values become the keys of a search.
class QVCDbfRecord {
public:
    static constexpr u32 kMaxKeys = 16;
    enum : u32 {
        kSearchFirst = 0,
        kSearchNext = 1,
        kSearchAll = 2,
        kSearchCount = 4,
        kSearchIgnoreCase = 0x100,
    };

    explicit QVCDbfRecord(QVCDbfTable* table);
    QVCDbfRecord(const QVCDbfRecord&) = delete;
    QVCDbfRecord& operator=(const QVCDbfRecord&) = delete;
    ~QVCDbfRecord();

    u16 GetError() const { return m_Error; }
    void ClearError() { m_Error = 0; }
    QVCDbfTable* GetTable() const { return m_Table; }
    const u8* GetBuffer() const { return m_Buffer; }
    u8* GetBuffer() { return m_Buffer; }
    u32 GetHeld() const { return m_Held; }
    u32 GetRecordLength() const { return m_RecordLength; }
    // The record number of the n-th match of the last search (0-based); 0 when there is none.
    u32 GetMatchNumber(u32 n) const { return n < m_MatchCount ? m_Matches[n] : 0; }

    u16 GetFieldInfo(u32 index, char* type, u8** data, u32* width, u32* decimals,
                     const QVCDbfDescriptor** descriptor);
    u16 FindField(const char* name, u32* index, QVCString* rest);
    QVCDbfField GetField(u32 index);

    u16 SetFieldEmpty(u32 index);
    u16 SetFieldText(u32 index, const char* text);
    u16 SetFieldInt(u32 index, i32 value);
    u16 SetFieldDouble(u32 index, double value);
    u16 GetFieldInt(u32 index, i32* value);
    // The field's characters inside the buffer (exactly its width, not terminated); null on error.
    const char* GetFieldText(u32 index, u32* width = nullptr);

    u16 Search(const QVCDbfRecord& key, u32 flags, u32* count);
    // Reads the table's current record into the buffer.
    u16 ReadCurrent();

private:
    u16 Fail(u16 error) { return m_Error = error; }
    u16 FieldFor(u32 index, const QVCDbfDescriptor** descriptor, u8** data);
    u16 PutText(u32 index, const char* text);
    u16 PutLogical(u32 index, const QVCDbfDescriptor* d, u8* data);
    u16 PutMemoBlock(u32 index, const QVCDbfDescriptor* d, u8* data, const char* text);
    void AddKey(u32 index);
    bool Hold(u32 records);

    QVCDbfTable* m_Table;
    u32 m_RecordLength = 0;
    u8* m_Buffer = nullptr;
    u32 m_Held = 1;
    u32 m_Capacity = 0; // records the buffer can hold
    u16 m_Error = 0;
    u32 m_Keys[kMaxKeys] = {};
    u32 m_KeyCount = 0;
    bool m_IgnoreCase = false;
    u32* m_Matches = nullptr;
    u32 m_MatchCount = 0;
};

// An accessor of one field of a record; once it has an error it does nothing further.
class QVCDbfField {
public:
    QVCDbfField(QVCDbfRecord* record, u32 index);
    u16 GetError() const { return m_Error; }
    u16 SetText(const char* text);
    u16 SetInt(i32 value);
    i32 GetInt();
    const char* GetText(u32* width = nullptr);

private:
    u32 m_Index;
    QVCDbfRecord* m_Record;
    u16 m_Error = 0;
};

// Splits a field spec into upper-cased names and type texts of at most 11 characters. The arrays are
// freed with FreeFieldSpec.
u16 ParseFieldSpec(const char* spec, u32* count, char*** names, char*** types);
void FreeFieldSpec(u32 count, char** names, char** types);
