#pragma once

#include "foundation/string.h"
#include "foundation/types.h"
#include "platform/files/files.h"

// Table error codes (their texts are the string table's entries of the same numbers).
enum : u16 {
    kDbfDriveNotReady = 9501,
    kDbfDirectoryNotFound = 9502,
    kDbfFileBusy = 9503,
    kDbfFileLocked = 9504,
    kDbfFileNotFound = 9505,
    kDbfCorrupted = 9506,
    kDbfSharingViolation = 9510,
    kDbfSharingViolation2 = 9511,
    kDbfNoDirectoryAccess = 9512,
    kDbfDirectoryShared = 9514,
    kDbfNoRights = 9521,
    kDbfWriteProtected = 9522,
    kDbfOutOfRange = 9531,
    kDbfInvalidArgument = 9533,
    kDbfNoMemory = 9540,
    kDbfDiskFull = 9541,
    kDbfNoHandles = 9570,
    kDbfBadFieldName = 9574,
    kDbfBadFieldHandle = 9575,
    kDbfBadTableHandle = 9576,
    kDbfNotFound = 9589,
    kDbfEndOfTable = 9601,
    kDbfStartOfTable = 9602,
    kDbfEmptyTable = 9605,
    kDbfBadLockCode = 9606,
    kDbfBadFileName = 9608,
    kDbfTableLocked = 9619,
    kDbfDiskWriteProtected = 9624,
    kDbfRecordTooBig = 9625,
    kDbfHardwareError = 9626,
    kDbfNoStack = 9627,
    kDbfMoreToSearch = 9629,
};

// The table code of a platform error number.
u16 TableErrorFromWin32(u32 platformError);

// The file of the table engine: an error code, the path and the mode string.
class QVCFile {
public:
    virtual ~QVCFile() = default;
    u16 GetError() const { return m_Error; }
    void SetError(u16 error) { m_Error = error; }
    const QVCString& GetPath() const { return m_Path; }
    const char* GetMode() const { return m_Mode; }

protected:
    u16 m_Error = 0;
    QVCString m_Path;
    char m_Mode[4] = {};
};

// A buffered file: writes collect in the buffer until it is full, the position leaves it, or Flush.
// With an empty path the buffer alone is the file (a memory file of the buffer's size).
class QVCDbfFile : public QVCFile {
public:
    enum : u16 { kModeRead = 0, kModeWrite = 1, kModeUpdate = 2 };
    static constexpr u32 kMaxBuffer = 32768;
    static constexpr u32 kMinBuffer = 4096;

    QVCDbfFile() = default;
    QVCDbfFile(const QVCDbfFile&) = delete;
    QVCDbfFile& operator=(const QVCDbfFile&) = delete;
    ~QVCDbfFile() override;

    virtual u16 Open(const char* path, const char* extension, u16 mode, u32 bufferSize);
    // size x count bytes; a short transfer sets the error.
    virtual u16 Read(void* buffer, u32 size, u32 count);
    virtual u16 Write(const void* buffer, u32 size, u32 count);
    virtual u16 Seek(u32 position);
    virtual u16 BeginUpdate() { return 0; }
    virtual u16 EndUpdate() { return 0; }
    virtual u16 Flush();
    virtual u16 GetSize(u32* size);
    virtual u16 SetSize(u32 size);
    u16 Close(u16 deleteFile);

    bool IsOpen() const { return m_File != nullptr || m_Memory; }
    bool IsReadOnly() const;
    u32 GetPosition() const { return m_Position; }
    void ClearError() { m_Error = 0; }

    // 0 when the file exists.
    static u16 FileExists(const char* path, const char* extension);

private:
    u16 FailFromPlatform();
    u16 FlushBuffer();
    bool ReadAt(u32 position, u8* out, u32 n);

    plat::FileHandle m_File = nullptr;
    bool m_Memory = false;
    u8* m_Buffer = nullptr;
    u32 m_BufferSize = 0;
    u32 m_Position = 0;
    // The buffer holds the file's bytes [m_BufferStart, m_BufferStart + m_BufferUsed).
    u32 m_BufferStart = 0;
    u32 m_BufferUsed = 0;
    bool m_Dirty = false;
    u32 m_MemorySize = 0; // bytes written to a memory file
};
