/*
 * Serves fixed-size records by row number, either from a block in memory or through a window onto
 * a mapping file that begins with an 8-byte header of record size and count. Open checks that
 * header against the file's size, and the offsets worked out later in RecordAddress rely on the
 * check. AssignFromValue turns an object over to a copy in memory, after which the file kinds
 * answer from that copy too. Loading goes through LoadPathRecord, which calls the virtual Open, so
 * each kind applies its own folder and way of reading.
 */
#include "components/data_object.h"

#include "components/map_settings.h"
#include "components/map_value.h"
#include "foundation/data_file.h"
#include "foundation/error_report.h"
#include "foundation/stream.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr const char* kSource = "generic\\Mappings\\Datobj";
constexpr u32 kHeaderSize = 8;

// Each byte is widened before its shift, so a top byte of 0x80 or more does not run into the sign
// bit of an int. The bytes 10 01 00 00 (hex) give 0x110, which is 272.
u32 ReadLittleU32(const u8* p) {
    return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
           static_cast<u32>(p[3]) << 24;
}

// Opens a mapping file for reading, shared with other readers; null when it does not open.
plat::FileHandle OpenMappingFile(const QVCString& path) {
    return plat::CreateFile(path.GetBuffer(), plat::GENERIC_READ, plat::FILE_SHARE_READ, plat::OPEN_EXISTING, 0);
}

// Reads the record size and count; false on a short read.
bool ReadHeader(plat::FileHandle file, u32* accessSize, u32* dataSize) {
    u8 header[kHeaderSize];
    u32 error = 0;
    if (FileRead(file, header, kHeaderSize, &error) != kHeaderSize) return false;
    *accessSize = ReadLittleU32(header);
    *dataSize = ReadLittleU32(header + 4);
    return true;
}

// The records the header promises fit in a file of that size.
bool RecordsFit(u32 accessSize, u32 dataSize, u32 fileSize) {
    // The product is taken in 64 bits, so a damaged header cannot wrap round to a small size.
    // Records of 16 bytes, 100 of them, need a file of at least 1608 bytes.
    return static_cast<u64>(accessSize) * dataSize + kHeaderSize <= fileSize;
}

} // namespace

QVCString LastPathPart(const QVCString& path) {
    const char* text = path.GetBuffer();
    const char* slash = std::strrchr(text, '\\');
    return slash != nullptr ? QVCString(slash + 1) : path;
}

QVCDataObject::~QVCDataObject() {
    FreeRecords();
}

// A count below 1 is taken as one row, and the sum is made in 64 bits so it cannot overflow. With
// 10 records, first 8 and count 2 pass (10 <= 10), while first 9 and count 2 fail (11).
bool QVCDataObject::RowsInside(i32 first, i32 count) const {
    if (count < 1) count = 1;
    return first >= 0 && static_cast<u64>(first) + static_cast<u64>(count) <= m_DataSize;
}

const u8* QVCDataObject::RecordAddress(i32 first, i32 count) {
    if (m_Records == nullptr || !RowsInside(first, count)) return nullptr;
    return m_Records + static_cast<size_t>(first) * m_AccessSize;
}

// The old records are freed before anything is checked, so they are gone even when this fails.
// Sizes that multiply to 0 succeed without a buffer: m_Records stays null, and the base
// RecordAddress then gives null for any row.
u16 QVCDataObject::AllocateRecords(u32 accessSize, u32 dataSize) {
    FreeRecords();
    const u64 bytes = static_cast<u64>(accessSize) * dataSize;
    if (bytes == 0) {
        m_AccessSize = accessSize;
        m_DataSize = dataSize;
        return 1;
    }
    if (bytes > 0xFFFFFFFFu) return 0;
    m_Records = static_cast<u8*>(std::malloc(static_cast<size_t>(bytes)));
    if (m_Records == nullptr) return 0;
    m_AccessSize = accessSize;
    m_DataSize = dataSize;
    return 1;
}

// Clearing the pointer makes a second call harmless. The record size and count stay as they were,
// so callers that need them at 0 reset them on their own.
void QVCDataObject::FreeRecords() {
    std::free(m_Records);
    m_Records = nullptr;
}

u16 QVCDataObject::AssignFromValue(const QVCMapValue* value) {
    FreeRecords();
    m_Stored = true;
    m_AccessSize = 0;
    m_DataSize = 0;
    // A null value is a valid way to empty the object: it succeeds with no records.
    if (value == nullptr) return 1;
    if (value->IsBitSet()) {
        const QVCBitArray* bits = static_cast<const QVCMapBitSetValue*>(value)->GetBits();
        const u32 n = bits != nullptr ? bits->GetByteCount() : 0;
        if (!AllocateRecords(n, 1)) return 0;
        if (n > 0) std::memcpy(m_Records, bits->GetBytes(), n);
        return 1;
    }
    if (value->m_Count == 0 || value->m_Data == nullptr) return 1;
    if (!AllocateRecords(value->m_ElementSize, value->m_Count)) return 0;
    if (m_Records != nullptr) std::memcpy(m_Records, value->m_Data, static_cast<size_t>(value->GetByteSize()));
    return 1;
}

u16 QVCDataObject::LoadPathRecord(QVCStream& stream) {
    QVCString stored;
    ReadString(stream, stored);
    QVCMapSettings* settings = GetTitleMapSettings();
    const QVCString folder = settings != nullptr ? settings->GetBinaryFolder() : QVCString();
    // Open is virtual, so the kind being loaded decides what happens to this path; the hard disk
    // kind swaps the folder once more. No separator is added here, so the folder must bring its
    // own.
    return Open(folder + LastPathPart(stored).GetBuffer());
}

u16 QVCMemoryDataObject::Open(const QVCString& path) {
    m_FileName = path;
    plat::FileHandle file = OpenMappingFile(path);
    if (file == nullptr) {
        ReportError(LoadMessageText(1067, path), 0x170, kSource, __LINE__, __DATE__, __TIME__);
        return 0;
    }
    u32 accessSize = 0, dataSize = 0;
    if (!ReadHeader(file, &accessSize, &dataSize)) {
        ReportError(LoadMessageText(1003, path), 0x170, kSource, __LINE__, __DATE__, __TIME__);
        FileClose(file);
        return 0;
    }
    // AllocateRecords would accept a product of 0 as a success without a buffer, so an empty file
    // is turned away here first.
    if (static_cast<u64>(accessSize) * dataSize == 0) {
        ReportMessageId(1068, "m_DataSize*m_AccessSize = NULL");
        FileClose(file);
        return 0;
    }
    // A header that promises more records than the file holds is a damaged file.
    if (!RecordsFit(accessSize, dataSize, FileSize(file))) {
        ReportError(LoadMessageText(1003, path), 0x170, kSource, __LINE__, __DATE__, __TIME__);
        FileClose(file);
        return 0;
    }
    if (!AllocateRecords(accessSize, dataSize)) {
        ReportMessageId(1068, "Couldnt allocate memory for dataobject");
        FileClose(file);
        return 0;
    }
    // This 32-bit product cannot wrap, because AllocateRecords has refused anything above
    // 0xFFFFFFFF bytes.
    const u32 bytes = accessSize * dataSize;
    u32 error = 0;
    const u32 got = FileRead(file, m_Records, bytes, &error);
    FileClose(file);
    if (got != bytes) {
        // A partly filled block is dropped and the sizes are cleared, so no row of it can be
        // handed out.
        FreeRecords();
        m_AccessSize = m_DataSize = 0;
        ReportError(LoadMessageText(1003, path), 0x170, kSource, __LINE__, __DATE__, __TIME__);
        return 0;
    }
    return 1;
}

QVCFileWindowDataObject::QVCFileWindowDataObject() {
    m_Window = static_cast<u8*>(std::malloc(kWindowSize));
}

QVCFileWindowDataObject::~QVCFileWindowDataObject() {
    CloseFile();
    std::free(m_Window);
}

void QVCFileWindowDataObject::CloseFile() {
    if (m_File != nullptr) FileClose(m_File);
    m_File = nullptr;
}

u16 QVCFileWindowDataObject::Open(const QVCString& path) {
    CloseFile();
    // The window is marked empty before the new file is opened, otherwise bytes of the previous
    // file could answer a request for the new one.
    m_WindowStart = -1;
    m_WindowValid = 0;
    plat::FileHandle file = OpenMappingFile(path);
    if (file == nullptr) {
        ReportMessageId(1067, path);
        return 0;
    }
    m_FileName = path;
    u32 accessSize = 0, dataSize = 0;
    const bool header = ReadHeader(file, &accessSize, &dataSize);
    const u32 fileSize = FileSize(file);
    if (!header || !RecordsFit(accessSize, dataSize, fileSize)) {
        ReportMessageId(1003, path);
        FileClose(file);
        return 0;
    }
    // Records of no bytes take no room in the file, however many the header counts: it holds none of them.
    if (accessSize == 0 && dataSize != 0) {
        ReportMessageId(1003, path);
        // The open still succeeds, and with a count of 0 RowsInside refuses every row.
        dataSize = 0;
    }
    m_AccessSize = accessSize;
    m_DataSize = dataSize;
    m_FileSize = fileSize;
    m_File = file;
    return 1;
}

const u8* QVCFileWindowDataObject::RecordAddress(i32 first, i32 count) {
    if (m_Stored) return QVCDataObject::RecordAddress(first, count);
    if (m_Window == nullptr || !RowsInside(first, count)) return nullptr;
    if (count < 1) count = 1;
    const u64 a = static_cast<u64>(first) * m_AccessSize;
    const u64 b = static_cast<u64>(count) * m_AccessSize;
    if (b > kWindowSize) return nullptr; // the request does not fit in the window
    if (m_WindowStart >= 0) {
        const u64 start = static_cast<u64>(m_WindowStart);
        // The test against the window's end is strict. With 4096-byte records and a window
        // starting at 0, row 2 covers bytes 8192 to 12288, and 12288 < 12288 fails, so the window
        // is refilled starting at 8192.
        if (a >= start && a + b < start + kWindowSize && a + b <= start + m_WindowValid)
            return m_Window + (a - start);
    }
    if (m_File == nullptr) {
        m_File = OpenMappingFile(m_FileName);
        if (m_File == nullptr) {
            ReportMessageId(1067, m_FileName);
            return nullptr;
        }
    }
    // The records past a: a whole window, or what is left of the file.
    u64 n = kWindowSize;
    // Offset a leaves out the header. For a file of 20008 bytes and a = 12288, a full window would
    // need 24584 bytes, so n becomes 20008 - 8 - 12288 = 7712.
    if (m_FileSize < a + kWindowSize + kHeaderSize) n = m_FileSize - kHeaderSize - a;
    // The window counts as empty until the read has succeeded, because a failed read may leave the
    // buffer with mixed contents.
    m_WindowStart = -1;
    m_WindowValid = 0;
    ++m_Refills;
    u32 error = 0;
    if (FileSeek(m_File, static_cast<i32>(a + kHeaderSize), 0) != a + kHeaderSize) return nullptr;
    const u32 got = FileRead(m_File, m_Window, static_cast<u32>(n), &error);
    // The value 0xFFFFFFFF needs its own test, since as an unsigned number it would pass for a
    // very long read. A short read is accepted as long as it covers the request.
    if (got == 0xFFFFFFFFu || got < b) return nullptr;
    m_WindowStart = static_cast<i32>(a);
    m_WindowValid = got;
    return m_Window;
}

// Whatever folder the caller gives is dropped and only the file name is kept, so a path built by
// LoadPathRecord ends up in the temporary folder.
u16 QVCHardDiskDataObject::Open(const QVCString& path) {
    QVCMapSettings* settings = GetTitleMapSettings();
    const QVCString folder = settings != nullptr ? settings->GetTemporaryFolder() : QVCString();
    return QVCFileWindowDataObject::Open(folder + LastPathPart(path).GetBuffer());
}

// The caller owns the new object, which has no file open yet. Null also comes back when memory
// runs out, and in that case nothing is reported.
QVCDataObject* CreateDataObject(i32 kind) {
    switch (kind) {
    case kDataCdrom: return new (std::nothrow) QVCCdromDataObject;
    case kDataHardDisk: return new (std::nothrow) QVCHardDiskDataObject;
    case kDataMemory: return new (std::nothrow) QVCMemoryDataObject;
    case kDataDynamic: return new (std::nothrow) QVCDataObject;
    default: ReportMessageId(1030, kind); return nullptr;
    }
}
