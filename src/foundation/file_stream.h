#pragma once

#include "foundation/byte_stream.h"

// Open modes of a file stream: 0 reads an existing file, 4096 creates one (replacing any), 65535 creates
// a new one; any other mode reads and writes an existing file.
constexpr u32 kModeRead = 0;
constexpr u32 kModeReadWrite = 2;
constexpr u32 kModeCreate = 4096;
constexpr u32 kModeCreateNew = 65535;

class QVCFileState : public QVCFileObjectState {
public:
    u32 m_Mode = 0;
    u32 m_Position = 0;
    plat::FileHandle m_File = nullptr;
    plat::MemoryHandle m_Block = nullptr;
    u16 m_OwnsBlock = 0;
};

// A stream over a file, or over a movable memory block. A file reads short at its end, which is no
// error; a block refuses a read past its end and grows to take a write.
class QVCFileStream : public QVCByteStream {
public:
    QVCFileStream() = default;
    ~QVCFileStream() override;

    u16 SetMode(u32 mode) override;
    u16 GetMode(u32* mode) override;
    u16 GetWriteTime(plat::FileTime* time) override;
    u16 GetCreationTime(plat::FileTime* time) override;
    u16 GetAccessTime(plat::FileTime* time) override;
    // 5 and 9 give 0, 10 the file handle; others as a byte stream.
    u64 GetInfo(u16 id, u64* out) override;
    u16 IsReady() override;
    u16 CloseBacking(i32 openCount, u16 deleteFile) override;
    QVCFileObjectState* CreateState() override;
    // Opens the file of a Windows path, upper-cased, in one of the open modes.
    u16 OpenPath(const QVCWideName& path, u32 mode, u32 size) override;
    u16 Read(void* buffer, u32 size, u32 count, u32* done) override;
    u16 Write(const void* buffer, u32 size, u32 count, u32* done) override;
    // A file takes origins 0-2 (with 0 the offset is an unsigned position); a block takes the offset as
    // the position whatever the origin.
    u16 Seek(i32 offset, u32 origin, u32* position) override;
    u16 Flush() override;
    u16 Tell(u32* position) override;
    // A file is cut or lengthened to size; a block grows when it is smaller.
    u16 SetSize(u32 size) override;
    u16 GetSize(u32* size) override;
    // Opens over a movable block (kept as it is, owned when ownsBlock), or without one over a new
    // zero-filled block of at least 4096 bytes.
    virtual u16 OpenMemory(plat::MemoryHandle block, u32 size, u16 ownsBlock);
    virtual plat::FileHandle GetHandle();

    // The memory block while open over one.
    plat::MemoryHandle GetBlock() const;

protected:
    QVCFileState* FileState() const { return static_cast<QVCFileState*>(m_State); }
    u16 GetTime(plat::FileTime* creation, plat::FileTime* access, plat::FileTime* write);
    // Starts a read or a write: clears done, checks the state and puts the byte count in n.
    u16 StartTransfer(const void* buffer, u32 size, u32 count, u32* done, u32& n);
};
