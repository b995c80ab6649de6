/*
 * Gives one stream interface to two kinds of backing, an open file or a global memory block.
 * OpenPath and OpenMemory close what was open, make a QVCFileState and fill in either m_File or
 * m_Block; reads, writes, seeks and sizing then check for an open state and branch on m_File.
 * m_Position is the stream's own copy of the place, kept in step with the system's file pointer,
 * and the sole record of it for a block. kStreamOk must be zero, because codes are tested as
 * conditions.
 */
#include "foundation/file_stream.h"

#include "platform/kernel/last_error.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

QVCFileStream::~QVCFileStream() {
    Close(0);
}

// Asks for a state rather than an open one, because both opens call it before they set
// m_OpenCount.
u16 QVCFileStream::SetMode(u32 mode) {
    if (m_State == nullptr) return kStreamNotOpen;
    FileState()->m_Mode = mode;
    return Result(kStreamOk);
}

u16 QVCFileStream::GetMode(u32* mode) {
    if (m_State == nullptr) return kStreamNotOpen;
    if (mode == nullptr) return Result(kStreamRefused);
    *mode = FileState()->m_Mode;
    return Result(kStreamOk);
}

u16 QVCFileStream::GetTime(plat::FileTime* creation, plat::FileTime* access, plat::FileTime* write) {
    if (!HasOpenState()) return kStreamNotOpen;
    if (!creation && !access && !write) return Result(kStreamRefused);
    if (!plat::GetFileTime(FileState()->m_File, creation, access, write)) return Result(MapLastWin32Error());
    return Result(kStreamOk);
}

u16 QVCFileStream::GetWriteTime(plat::FileTime* time) {
    return GetTime(nullptr, nullptr, time);
}
u16 QVCFileStream::GetCreationTime(plat::FileTime* time) {
    return GetTime(time, nullptr, nullptr);
}
u16 QVCFileStream::GetAccessTime(plat::FileTime* time) {
    return GetTime(nullptr, time, nullptr);
}

u64 QVCFileStream::GetInfo(u16 id, u64* out) {
    u64 value = 0;
    // 10 answers the file handle as a number, 0 for a block; 5 and 9 answer 0 without asking the
    // base class.
    if (id == 10)
        value = reinterpret_cast<std::uintptr_t>(GetHandle());
    else if (id != 5 && id != 9)
        return QVCByteStream::GetInfo(id, out);
    if (out) *out = value;
    return value;
}

u16 QVCFileStream::IsReady() {
    return m_State != nullptr && m_State->m_LastError == 0 && (FileState()->m_Block || FileState()->m_File);
}

u16 QVCFileStream::CloseBacking(i32 openCount, u16 deleteFile) {
    if (openCount > 0 || m_State == nullptr) return kStreamOk;
    QVCFileState* s = FileState();
    s->m_Mode = 0;
    u16 code = kStreamOk;
    if (s->m_File) {
        // The handle goes first: OpenPath does not share deletion, so the file could not be
        // deleted while it is held. A failed deletion is reported, but the backing is closed by
        // then.
        plat::CloseHandle(s->m_File);
        s->m_File = nullptr;
        if (deleteFile && !plat::DeleteFile(s->m_Path.GetNarrow())) code = MapLastWin32Error();
    } else if (s->m_Block) {
        if (s->m_OwnsBlock) plat::GlobalFree(s->m_Block);
        s->m_Block = nullptr;
    }
    return code;
}

QVCFileObjectState* QVCFileStream::CreateState() {
    return new (std::nothrow) QVCFileState;
}

u16 QVCFileStream::OpenPath(const QVCWideName& path, u32 mode, u32) {
    QVCWideName upper(path);
    upper.MakeUpper();
    // Refused before anything is closed, so an empty path leaves the current backing alone.
    if (upper.IsEmpty()) return Result(kStreamRefused);
    u16 code;
    if (CloseForReopen(code)) return code;
    if (!MakeState()) return kStreamOutOfMemory;
    QVCFileState* s = FileState();
    s->m_Path = upper;
    SetMode(mode);
    const bool reads = mode == kModeRead;
    // kModeCreate empties an existing file, kModeCreateNew fails on one, and the other modes need
    // the file to exist.
    const u32 disposition = mode == kModeCreate      ? plat::CREATE_ALWAYS
                            : mode == kModeCreateNew ? plat::CREATE_NEW
                                                     : plat::OPEN_EXISTING;
    const u32 access = reads ? plat::GENERIC_READ : plat::GENERIC_READ | plat::GENERIC_WRITE;
    s->m_File = plat::CreateFile(upper.GetNarrow(), access, plat::FILE_SHARE_READ, disposition,
                                 plat::FILE_FLAG_SEQUENTIAL_SCAN);
    s->m_Position = 0;
    if (s->m_File == nullptr) return Result(MapLastWin32Error());
    // Set only after success; a failed open leaves a state with its path and mode but no file.
    s->m_OpenCount = 1;
    m_Closed = 0;
    return Result(kStreamOk);
}

u16 QVCFileStream::OpenMemory(plat::MemoryHandle block, u32 size, u16 ownsBlock) {
    u16 code;
    if (CloseForReopen(code)) return code;
    if (!MakeState()) return kStreamOutOfMemory;
    QVCFileState* s = FileState();
    // With a given block, size is not read and ownsBlock decides whether closing frees it. A block
    // made here is zero-filled, always owned and at least 4096 bytes: asking for 100 gives a
    // stream whose GetSize answers 4096 or more.
    if (block) {
        SetMode(kModeReadWrite);
        s->m_OwnsBlock = ownsBlock;
    } else {
        SetMode(kModeCreate);
        s->m_OwnsBlock = 1;
        if (size == 0) return Result(kStreamOutOfMemory);
        block = plat::GlobalAlloc(plat::GMEM_MOVEABLE | plat::GMEM_ZEROINIT, std::max<u32>(size, 4096));
        if (block == nullptr) return Result(kStreamOutOfMemory);
    }
    s->m_Block = block;
    s->m_Position = 0;
    s->m_OpenCount = 1;
    m_Closed = 0;
    return Result(kStreamOk);
}

namespace {

// Copies n bytes at position out of a block (into false) or into it; false when it cannot be locked.
bool CopyBlockBytes(plat::MemoryHandle block, u32 position, void* bytes, u32 n, bool into) {
    if (n == 0) return true;
    // A movable block has a dependable address only while locked. The range is the caller's to
    // check; nothing here compares it with the block's size.
    u8* data = static_cast<u8*>(plat::GlobalLock(block));
    if (data == nullptr) return false;
    if (into)
        std::memcpy(data + position, bytes, n);
    else
        std::memcpy(bytes, data + position, n);
    plat::GlobalUnlock(block);
    return true;
}

} // namespace

u16 QVCFileStream::StartTransfer(const void* buffer, u32 size, u32 count, u32* done, u32& n) {
    if (done) *done = 0;
    if (!HasOpenState()) return kStreamNotOpen;
    if (!ByteCount(buffer, size, count, n)) return Result(kStreamRefused);
    return kStreamOk;
}

u16 QVCFileStream::Read(void* buffer, u32 size, u32 count, u32* done) {
    u32 n;
    if (const u16 code = StartTransfer(buffer, size, count, done, n)) return code;
    QVCFileState* s = FileState();
    if (s->m_File) {
        // n comes back as the bytes really read, so a short read at the end of the file succeeds
        // with a smaller *done.
        if (!plat::ReadFile(s->m_File, buffer, n, &n)) return Result(MapLastWin32Error());
    } else {
        // A block gives all or nothing: at position 4090 of 4096, asking for 10 bytes reaches 4100
        // and is refused with the position unchanged. The 64-bit sum cannot wrap.
        if (u64{s->m_Position} + n > plat::GlobalSize(s->m_Block)) return Result(kStreamRefused);
        if (!CopyBlockBytes(s->m_Block, s->m_Position, buffer, n, false)) return Result(kStreamOutOfMemory);
    }
    s->m_Position += n;
    if (done) *done = n;
    return Result(kStreamOk);
}

u16 QVCFileStream::Write(const void* buffer, u32 size, u32 count, u32* done) {
    u32 n;
    if (const u16 code = StartTransfer(buffer, size, count, done, n)) return code;
    QVCFileState* s = FileState();
    if (s->m_File) {
        u32 put = 0;
        const bool written = plat::WriteFile(s->m_File, buffer, n, &put);
        // Counted even when the write failed, so m_Position follows what was put.
        s->m_Position += put;
        if (done) *done = put;
        return Result(written ? kStreamOk : MapLastWin32Error());
    }
    // A block grows just as far as the write needs, for example to 4090 + 10 = 4100. An end beyond
    // 32 bits is refused before anything changes.
    const u64 end = u64{s->m_Position} + n;
    if (end > UINT32_MAX) return Result(kStreamRefused);
    // A block that cannot grow takes nothing.
    if (end > plat::GlobalSize(s->m_Block))
        if (const u16 code = SetSize(static_cast<u32>(end))) return code;
    if (!CopyBlockBytes(s->m_Block, s->m_Position, const_cast<void*>(buffer), n, true))
        return Result(kStreamOutOfMemory);
    s->m_Position = static_cast<u32>(end);
    if (done) *done = n;
    return Result(kStreamOk);
}

u16 QVCFileStream::Seek(i32 offset, u32 origin, u32* position) {
    if (!HasOpenState()) return kStreamNotOpen;
    QVCFileState* s = FileState();
    if (s->m_File) {
        // From the start the offset is an unsigned position; otherwise a signed distance.
        i32 high = origin == plat::FILE_BEGIN || offset >= 0 ? 0 : -1;
        // A move of -10 from the current place goes as high -1 and low 0xFFFFFFF6, together a
        // 64-bit -10. The invalid value can also be a real low half, so the last error decides
        // whether the call failed.
        const u32 place = plat::SetFilePointer(s->m_File, offset, &high, origin);
        if (place == plat::INVALID_SET_FILE_POINTER && plat::GetLastError() != plat::kErrorSuccess)
            return Result(MapLastWin32Error());
        if (high != 0) { // beyond what a position can hold: back to where it was
            i32 zero = 0;
            plat::SetFilePointer(s->m_File, static_cast<i32>(s->m_Position), &zero, plat::FILE_BEGIN);
            return Result(kStreamRefused);
        }
        s->m_Position = place;
    } else {
        const u32 place = static_cast<u32>(offset);
        if (place > plat::GlobalSize(s->m_Block)) return Result(kStreamRefused);
        s->m_Position = place;
    }
    if (position) *position = s->m_Position;
    return Result(kStreamOk);
}

u16 QVCFileStream::Flush() {
    if (!HasOpenState()) return kStreamNotOpen;
    if (FileState()->m_File && !plat::FlushFileBuffers(FileState()->m_File))
        return Result(MapLastWin32Error());
    return Result(kStreamOk);
}

u16 QVCFileStream::Tell(u32* position) {
    if (!HasOpenState()) return kStreamNotOpen;
    if (position) *position = FileState()->m_Position;
    return Result(kStreamOk);
}

u16 QVCFileStream::SetSize(u32 size) {
    if (!HasOpenState()) return kStreamNotOpen;
    QVCFileState* s = FileState();
    if (s->m_File) {
        // SetEndOfFile cuts or extends at the file pointer, so the stream is moved there first and
        // its position ends up at size.
        if (const u16 code = Seek(static_cast<i32>(size), plat::FILE_BEGIN, nullptr)) return code;
        if (!plat::SetEndOfFile(s->m_File)) return Result(MapLastWin32Error());
        return Result(kStreamOk);
    }
    // A block only grows, with zeros in the new part; a smaller size succeeds and changes nothing.
    if (plat::GlobalSize(s->m_Block) < size &&
        plat::GlobalReAlloc(s->m_Block, size, plat::GMEM_MOVEABLE | plat::GMEM_ZEROINIT) == nullptr)
        return Result(kStreamOutOfMemory);
    return Result(kStreamOk);
}

u16 QVCFileStream::GetSize(u32* size) {
    if (!HasOpenState()) return kStreamNotOpen;
    QVCFileState* s = FileState();
    u32 bytes;
    if (s->m_File) {
        bytes = plat::GetFileSize(s->m_File, nullptr);
        // The invalid value may also be a true size, so the last error is asked too.
        if (bytes == plat::INVALID_FILE_SIZE && plat::GetLastError() != plat::kErrorSuccess)
            return Result(MapLastWin32Error());
    } else {
        bytes = plat::GlobalSize(s->m_Block);
    }
    if (size) *size = bytes;
    return Result(kStreamOk);
}

plat::FileHandle QVCFileStream::GetHandle() {
    // Null for a memory block as well as for a closed stream, so null alone does not tell the two
    // apart.
    return HasOpenState() ? FileState()->m_File : nullptr;
}

plat::MemoryHandle QVCFileStream::GetBlock() const {
    return HasOpenState() ? FileState()->m_Block : nullptr;
}
