#pragma once

#include "foundation/root_object.h"
#include "foundation/string.h"
#include "foundation/types.h"
#include "platform/files/files.h"

class QVCMapValue;
class QVCStream;

// Kind ids of the data objects, as the title data names them.
enum QVCDataObjectKind : i32 { kDataNull = 0, kDataCdrom = 1, kDataHardDisk = 2, kDataMemory = 3, kDataDynamic = 4,
                               kDataLast = 5 };

// The fixed-size records behind a mapping: row r is record r. The base holds its records in memory
// (kind DYNAMIC, filled by AssignFromValue).
class QVCDataObject : public QVCRootObject {
public:
    QVCDataObject() = default;
    QVCDataObject(const QVCDataObject&) = delete;
    QVCDataObject& operator=(const QVCDataObject&) = delete;
    ~QVCDataObject() override;

    virtual i32 GetTypeId() const { return kDataDynamic; }
    virtual u16 Load(QVCStream& /*stream*/) { return 1; }
    // The records first .. first + count - 1 (at least one); null when they lie outside the records.
    // The pointer stays valid until the next request or until the records change.
    virtual const u8* RecordAddress(i32 first, i32 count);
    virtual u16 Open(const QVCString& /*path*/) { return 1; }

    // The records become a copy of the value's data (a bit set: one record of its bytes), held in memory
    // whatever the kind: a file's records are no longer read.
    u16 AssignFromValue(const QVCMapValue* value);

    u32 GetAccessSize() const { return m_AccessSize; }
    u32 GetDataSize() const { return m_DataSize; }
    const QVCString& GetFileName() const { return m_FileName; }

protected:
    // The request's rows lie inside the records.
    bool RowsInside(i32 first, i32 count) const;
    // Sets the record size and count and allocates their bytes; 0 when that fails.
    u16 AllocateRecords(u32 accessSize, u32 dataSize);
    void FreeRecords();
    // The path record of the file kinds: the last part of the stored path in the binary folder.
    u16 LoadPathRecord(QVCStream& stream);

    u32 m_AccessSize = 0;
    u32 m_DataSize = 0;
    u8* m_Records = nullptr;
    bool m_Stored = false; // the records are a stored value's
    QVCString m_FileName;
};

// The whole file in memory.
class QVCMemoryDataObject : public QVCDataObject {
public:
    i32 GetTypeId() const override { return kDataMemory; }
    u16 Load(QVCStream& stream) override { return LoadPathRecord(stream); }
    u16 Open(const QVCString& path) override;
};

// Records read through a window of 12288 bytes of the file, refilled when a request falls outside it. The
// file stays open between refills. A header that counts records of no bytes is reported and gives none.
class QVCFileWindowDataObject : public QVCDataObject {
public:
    static constexpr u32 kWindowSize = 12288;

    QVCFileWindowDataObject();
    ~QVCFileWindowDataObject() override;

    u16 Load(QVCStream& stream) override { return LoadPathRecord(stream); }
    const u8* RecordAddress(i32 first, i32 count) override;
    u16 Open(const QVCString& path) override;

    // How many times the window was read from the file.
    u32 GetRefillCount() const { return m_Refills; }
    i32 GetWindowStart() const { return m_WindowStart; }

private:
    void CloseFile();

    u8* m_Window = nullptr;
    i32 m_WindowStart = -1; // byte offset of the window in the records; -1: empty
    u32 m_WindowValid = 0;  // bytes the last refill brought
    u32 m_FileSize = 0;
    plat::FileHandle m_File = nullptr;
    u32 m_Refills = 0;
};

class QVCCdromDataObject : public QVCFileWindowDataObject {
public:
    i32 GetTypeId() const override { return kDataCdrom; }
};

// The file of the same name in the temporary folder.
class QVCHardDiskDataObject : public QVCFileWindowDataObject {
public:
    i32 GetTypeId() const override { return kDataHardDisk; }
    u16 Open(const QVCString& path) override;
};

// A new data object of that kind; unknown kinds are reported (1030) and give null.
QVCDataObject* CreateDataObject(i32 kind);

// The part of a path after its last "\" (the whole path when it has none).
QVCString LastPathPart(const QVCString& path);
