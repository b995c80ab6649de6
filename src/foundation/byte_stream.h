#pragma once

#include "foundation/root_object.h"
#include "foundation/types.h"
#include "foundation/wide_name.h"
#include "platform/files/files.h"
#include "platform/memory/global_memory.h"

// The byte streams: one interface over files, memory blocks, resources of the executable and members of
// compound files. Every operation answers a 16-bit code (0 success) and keeps it in the stream's state.

constexpr u16 kStreamOk = 0;
constexpr u16 kStreamOutOfMemory = 9060;
constexpr u16 kStreamRefused = 9072; // bad argument, empty path, unknown resource kind, beyond the end
constexpr u16 kStreamNotOpen = 9074; // no state
constexpr u16 kStreamNoCacheState = 9120;
constexpr u16 kStreamUnsupported = 9454; // an operation the compound-file reader does not offer

// The stream code of a Windows error number.
u16 MapWin32Error(u32 error);
// The stream code of the platform's last error.
u16 MapLastWin32Error();

// What a stream shares with the other objects open on it.
class QVCFileObjectState {
public:
    virtual ~QVCFileObjectState() = default;

    QVCWideName m_Path;
    i32 m_OpenCount = 0;
    u16 m_LastError = 0;
};

// The base of every stream and storage.
class QVCFileObject : public QVCRootObject {
public:
    QVCFileObject() = default;
    QVCFileObject(const QVCFileObject&) = delete;
    QVCFileObject& operator=(const QVCFileObject&) = delete;
    ~QVCFileObject() override;

    virtual u16 Open(const QVCWideName& path, u32 flags, u32 mode, u32 size) = 0;
    // Drops this object's open; the last open of the state closes what it holds.
    virtual u16 Close(u16 deleteFile);
    virtual u16 SetMode(u32 mode) = 0;
    virtual u16 GetMode(u32* mode) = 0;
    virtual u16 GetWriteTime(plat::FileTime* time) = 0;
    virtual u16 GetCreationTime(plat::FileTime* time) = 0;
    virtual u16 GetAccessTime(plat::FileTime* time) = 0;
    // A value by id (4: the open mode; others 0), also stored through out when out is not null.
    virtual u64 GetInfo(u16 id, u64* out);
    virtual void Reserved() {}
    virtual u16 IsReady();
    // Null while there is no state.
    virtual const QVCWideName* GetPath();
    // Closes what the state holds once no opens remain.
    virtual u16 CloseBacking(i32 openCount, u16 deleteFile);
    virtual QVCFileObjectState* CreateState() = 0;
    virtual void ReleaseState();

protected:
    // Keeps the code in the state, when there is one, and answers it.
    u16 Result(u16 code);
    // A state with at least one open.
    bool HasOpenState() const { return m_State != nullptr && m_State->m_OpenCount > 0; }
    // Closes before a new open. True when the state stays open for others: the open must then stop with
    // that state's last error, put in code.
    bool CloseForReopen(u16& code);
    // A new state for an open; false when it cannot be made.
    bool MakeState();

    QVCFileObjectState* m_State = nullptr;
    u16 m_Closed = 0;
    QVCFileObject* m_Container = nullptr;
};

class QVCByteStream : public QVCFileObject {
public:
    // OpenPath; the flags are not used.
    u16 Open(const QVCWideName& path, u32 flags, u32 mode, u32 size) override;
    // 1 the first four bytes (little-endian; the position is kept), 2 the size, 3 the position, 5 0,
    // 6 the creation time, 7 the last-write time, 8 the last-access time.
    u64 GetInfo(u16 id, u64* out) override;
    virtual u16 OpenPath(const QVCWideName& path, u32 mode, u32 size) = 0;
    virtual u16 Read(void* buffer, u32 size, u32 count, u32* done) = 0;
    virtual u16 Write(const void* buffer, u32 size, u32 count, u32* done) = 0;
    // origin 0 from the start, 1 from the position, 2 from the end.
    virtual u16 Seek(i32 offset, u32 origin, u32* position) = 0;
    virtual u16 Flush() = 0;
    virtual u16 Tell(u32* position) = 0;
    virtual u16 SetSize(u32 size) = 0;
    virtual u16 GetSize(u32* size) = 0;
    // Whether the stream's bytes lie in a memory block that can be read in place.
    virtual u16 HasMemoryView() { return 0; }
    // That block, and through offset where the stream's position lies in it; null when there is none.
    virtual plat::MemoryHandle GetMemoryView(u32* /*offset*/) { return nullptr; }
    virtual QVCFileObject* GetContainer() { return nullptr; }
};

// The byte count size x count of a read or write into buffer; false when a stream cannot move that many,
// or there is no buffer for them.
bool ByteCount(const void* buffer, u32 size, u32 count, u32& n);

// Seek to position from the start, then Read or Write.
u16 ReadAt(QVCByteStream& stream, u32 position, void* buffer, u32 size, u32 count, u32* done);
u16 WriteAt(QVCByteStream& stream, u32 position, const void* buffer, u32 size, u32 count, u32* done);

// A FILETIME as one number.
inline u64 FileTimeValue(const plat::FileTime& t) {
    return (u64{t.m_HighDateTime} << 32) | t.m_LowDateTime;
}
