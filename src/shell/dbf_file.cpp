/*
 * Gives table code one buffered file interface over a platform file or a fixed block of memory.
 * Read and Write work at m_Position through a single buffer that mirrors the file from
 * m_BufferStart for m_BufferUsed bytes. Written bytes stay there, marked by m_Dirty, until another
 * range is needed or Flush, SetSize or Close sends them out. Methods answer 0 or a table error,
 * which m_Error keeps, and platform failures are translated into the same codes. Open must succeed
 * before anything is read or written.
 */
#include "shell/dbf_file.h"

#include "platform/kernel/last_error.h"

#include <cstring>
#include <new>

// Several platform codes share one table error, and a code not listed, 0 included, becomes
// kDbfHardwareError.
u16 TableErrorFromWin32(u32 platformError) {
    switch (platformError) {
    case 2: return kDbfFileNotFound;
    case 3: case 15: case 20: case 144: case 267: return kDbfDirectoryNotFound;
    case 4: case 18: case 36: case 113: return kDbfNoHandles;
    case 5: return kDbfTableLocked;
    case 6: case 24: case 55: case 87: case 122: case 132: case 161: case 183: case 186: case 254:
        return kDbfInvalidArgument;
    case 8: return kDbfNoMemory;
    case 12: case 82: case 110: case 1005: return kDbfNoDirectoryAccess;
    case 14: case 39: case 112: return kDbfDiskFull;
    case 19: case 33: case 108: return kDbfSharingViolation2;
    case 21: return kDbfDriveNotReady;
    case 29: return kDbfDiskWriteProtected;
    case 32: case 148: return kDbfSharingViolation;
    case 38: return kDbfEndOfTable;
    case 65: case 86: case 994: return kDbfNoRights;
    case 80: return kDbfFileLocked;
    case 111: return kDbfOutOfRange;
    case 123: return kDbfBadFileName;
    case 131: return kDbfStartOfTable;
    case 146: case 147: return kDbfDirectoryShared;
    case 167: case 173: case 174: return kDbfBadLockCode;
    case 170: return kDbfFileBusy;
    case 276: return kDbfCorrupted;
    case 1001: return kDbfNoStack;
    default: return kDbfHardwareError;
    }
}

namespace {

constexpr u32 kMaxPath = 255;

// The path with the extension: it replaces the name's own extension, or is appended after a '.'.
bool PathWithExtension(const char* path, const char* extension, char* out) {
    // The caller's array must hold kMaxPath + 1 bytes, since a path of 255 characters still needs
    // its terminator.
    const size_t length = std::strlen(path);
    if (length > kMaxPath) return false;
    std::memcpy(out, path, length + 1);
    if (extension == nullptr || *extension == 0) return true;
    const char* name = out;
    for (const char* p = out; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    // The dot is sought only after the last separator, so a dotted folder is left alone: with
    // "dbf", "data.v1/Coverage" becomes "data.v1/Coverage.dbf" and "Coverage.old" becomes
    // "Coverage.dbf".
    char* dot = std::strrchr(const_cast<char*>(name), '.');
    size_t keep = dot != nullptr ? static_cast<size_t>(dot - out) : length;
    if (keep + 1 + std::strlen(extension) > kMaxPath) return false;
    out[keep] = '.';
    std::strcpy(out + keep + 1, extension);
    return true;
}

} // namespace

// Writes out what is still buffered, but the result is lost; a caller that needs to know of a
// failed write calls Close itself.
QVCDbfFile::~QVCDbfFile() {
    Close(0);
}

// Must run before another platform call can change the last error.
u16 QVCDbfFile::FailFromPlatform() {
    m_Error = TableErrorFromWin32(plat::GetLastError());
    return m_Error;
}

// Closes whatever was open first, so one object can be reused. An empty path makes a memory file,
// which needs a buffer size.
u16 QVCDbfFile::Open(const char* path, const char* extension, u16 mode, u32 bufferSize) {
    Close(0);
    m_Error = 0;
    static const char* const kModes[] = {"rb", "wb", "rb+"};
    if (mode > kModeUpdate || path == nullptr) return m_Error = kDbfInvalidArgument;

    if (bufferSize > kMaxBuffer) bufferSize = kMaxBuffer;
    // Zero is kept apart from small sizes: a memory file refuses it, and a disk file takes
    // kMinBuffer for it.
    if (bufferSize != 0 && bufferSize < kMinBuffer + 1) bufferSize = kMinBuffer;

    if (*path == 0) {
        // A memory file: the buffer alone.
        if (bufferSize == 0) return m_Error = kDbfInvalidArgument;
        // The block is zeroed because Read may cover bytes that were not written yet.
        m_Buffer = new (std::nothrow) u8[bufferSize]();
        if (m_Buffer == nullptr) return m_Error = kDbfNoMemory;
        m_BufferSize = bufferSize;
        m_Memory = true;
        std::strcpy(m_Mode, kModes[mode]);
        return 0;
    }

    char full[kMaxPath + 1];
    if (!PathWithExtension(path, extension, full)) return m_Error = kDbfBadFileName;
    m_Path = full;
    // A length that differs means the string could not take the path.
    if (m_Path.GetLength() != static_cast<i32>(std::strlen(full))) return m_Error = kDbfNoMemory;

    constexpr u32 share = plat::FILE_SHARE_READ | plat::FILE_SHARE_WRITE;
    u32 access = plat::GENERIC_READ;
    u32 disposition = plat::OPEN_EXISTING;
    if (mode == kModeWrite) {
        access |= plat::GENERIC_WRITE;
        // CREATE_ALWAYS empties a file that already exists.
        disposition = plat::CREATE_ALWAYS;
    } else if (mode == kModeUpdate) {
        access |= plat::GENERIC_WRITE;
    }
    m_File = plat::CreateFile(full, access, share, disposition, plat::FILE_ATTRIBUTE_NORMAL);
    std::strcpy(m_Mode, kModes[mode]);
    // When write access is refused, an existing file is opened for reading and Open still
    // succeeds. The mode becomes "rb", so IsReadOnly tells the caller and Write answers
    // kDbfWriteProtected.
    if (m_File == nullptr && mode != kModeRead) {
        m_File = plat::CreateFile(full, plat::GENERIC_READ, share, plat::OPEN_EXISTING, plat::FILE_ATTRIBUTE_NORMAL);
        std::strcpy(m_Mode, kModes[kModeRead]);
    }
    if (m_File == nullptr) {
        FailFromPlatform();
        m_Path = QVCString();
        m_Mode[0] = 0;
        return m_Error;
    }
    m_BufferSize = bufferSize != 0 ? bufferSize : kMinBuffer;
    m_Buffer = new (std::nothrow) u8[m_BufferSize];
    if (m_Buffer == nullptr) {
        const u16 error = kDbfNoMemory;
        Close(0);
        return m_Error = error;
    }
    return 0;
}

bool QVCDbfFile::IsReadOnly() const {
    return std::strcmp(m_Mode, "rb") == 0;
}

// Writes the used part of the buffer back to where it came from. The contents stay valid for later
// reads; a memory file has nothing to send.
u16 QVCDbfFile::FlushBuffer() {
    if (!m_Dirty || m_Memory || m_File == nullptr) return 0;
    m_Dirty = false;
    if (plat::SetFilePointer(m_File, static_cast<i32>(m_BufferStart), nullptr, plat::FILE_BEGIN) ==
        plat::INVALID_SET_FILE_POINTER)
        return FailFromPlatform();
    u32 done = 0;
    if (!plat::WriteFile(m_File, m_Buffer, m_BufferUsed, &done) || done != m_BufferUsed) return FailFromPlatform();
    return 0;
}

// Reads n bytes at a place of the host file, past the buffer.
bool QVCDbfFile::ReadAt(u32 position, u8* out, u32 n) {
    if (plat::SetFilePointer(m_File, static_cast<i32>(position), nullptr, plat::FILE_BEGIN) ==
        plat::INVALID_SET_FILE_POINTER)
        return false;
    u32 done = 0;
    if (!plat::ReadFile(m_File, out, n, &done)) return false;
    if (done != n) {
        // ReadFile succeeds even when the file ends early, so the code is set by hand;
        // FailFromPlatform turns 38 into kDbfEndOfTable.
        plat::SetLastError(38); // end of file
        return false;
    }
    return true;
}

u16 QVCDbfFile::Read(void* buffer, u32 size, u32 count) {
    if (!IsOpen()) return m_Error = kDbfBadTableHandle;
    // The product is taken in 64 bits: 65536 times 65536 would wrap to 0 in 32 bits and pass the
    // check.
    const u64 total64 = u64{size} * count;
    if (total64 > 0x7FFFFFFFu) return m_Error = kDbfOutOfRange;
    const u32 total = static_cast<u32>(total64);
    u8* out = static_cast<u8*>(buffer);
    if (m_Memory) {
        // A memory file is limited by its block, not by the bytes written so far, and a request
        // that does not fit copies nothing.
        if (u64{m_Position} + total > m_BufferSize) return m_Error = kDbfHardwareError;
        std::memcpy(out, m_Buffer + m_Position, total);
        m_Position += total;
        return 0;
    }
    u32 left = total;
    while (left > 0) {
        // Takes what the buffer holds, then goes round again. With 4096 bytes buffered from 0,
        // reading 200 at 4000 copies 96, refills from 4096 and copies the other 104.
        if (m_Position >= m_BufferStart && m_Position < m_BufferStart + m_BufferUsed) {
            const u32 from = m_Position - m_BufferStart;
            const u32 n = left < m_BufferUsed - from ? left : m_BufferUsed - from;
            std::memcpy(out, m_Buffer + from, n);
            out += n;
            left -= n;
            m_Position += n;
            continue;
        }
        // Pending bytes must reach the file before the buffer is refilled, and before a direct
        // read that could cover the same range.
        if (FlushBuffer() != 0) return m_Error;
        // A request at least as large as the buffer goes straight to the caller's memory, and the
        // buffer keeps its old range.
        if (left >= m_BufferSize) {
            if (!ReadAt(m_Position, out, left)) return FailFromPlatform();
            m_Position += left;
            return 0;
        }
        // Fill the buffer from the position.
        if (plat::SetFilePointer(m_File, static_cast<i32>(m_Position), nullptr, plat::FILE_BEGIN) ==
            plat::INVALID_SET_FILE_POINTER)
            return FailFromPlatform();
        u32 done = 0;
        if (!plat::ReadFile(m_File, m_Buffer, m_BufferSize, &done)) return FailFromPlatform();
        m_BufferStart = m_Position;
        m_BufferUsed = done;
        // The file ended before the request was filled. Bytes already copied stay with the caller
        // and m_Position has moved past them.
        if (done == 0) {
            plat::SetLastError(38);
            return FailFromPlatform();
        }
    }
    return 0;
}

u16 QVCDbfFile::Write(const void* buffer, u32 size, u32 count) {
    if (!IsOpen()) return m_Error = kDbfBadTableHandle;
    if (IsReadOnly()) return m_Error = kDbfWriteProtected;
    const u64 total64 = u64{size} * count;
    if (total64 > 0x7FFFFFFFu) return m_Error = kDbfOutOfRange;
    const u32 total = static_cast<u32>(total64);
    const u8* in = static_cast<const u8*>(buffer);
    if (m_Memory) {
        if (u64{m_Position} + total > m_BufferSize) return m_Error = kDbfHardwareError;
        std::memcpy(m_Buffer + m_Position, in, total);
        m_Position += total;
        // The size of a memory file is the furthest byte written, so overwriting earlier bytes
        // does not shrink it.
        if (m_Position > m_MemorySize) m_MemorySize = m_Position;
        return 0;
    }
    u32 left = total;
    while (left > 0) {
        // The buffer takes bytes that continue or overwrite what it holds, up to its size.
        const bool inside = m_Position >= m_BufferStart && m_Position <= m_BufferStart + m_BufferUsed &&
                            m_Position < m_BufferStart + m_BufferSize;
        if (inside) {
            const u32 from = m_Position - m_BufferStart;
            const u32 n = left < m_BufferSize - from ? left : m_BufferSize - from;
            std::memcpy(m_Buffer + from, in, n);
            if (from + n > m_BufferUsed) m_BufferUsed = from + n;
            m_Dirty = true;
            in += n;
            left -= n;
            m_Position += n;
            continue;
        }
        if (FlushBuffer() != 0) return m_Error;
        // The empty buffer now starts at the position, so the next pass is inside it and the loop
        // makes progress.
        m_BufferStart = m_Position;
        m_BufferUsed = 0;
    }
    return 0;
}

// Moves only the position; the buffer is dealt with by the next Read or Write. The limit keeps the
// value positive when it is cast to i32 for SetFilePointer.
u16 QVCDbfFile::Seek(u32 position) {
    if (!IsOpen()) return m_Error = kDbfBadTableHandle;
    if (position > 0x7FFFFFFFu || (m_Memory && position > m_BufferSize)) return m_Error = kDbfOutOfRange;
    m_Position = position;
    return 0;
}

u16 QVCDbfFile::Flush() {
    if (FlushBuffer() != 0) return m_Error;
    // The platform is asked to flush only a file open for writing, because FlushFileBuffers needs
    // write access.
    if (m_File != nullptr && !IsReadOnly() && !plat::FlushFileBuffers(m_File)) return FailFromPlatform();
    return 0;
}

u16 QVCDbfFile::GetSize(u32* size) {
    if (size == nullptr) return m_Error = kDbfInvalidArgument;
    if (m_Memory) {
        *size = m_MemorySize;
        return 0;
    }
    if (m_File == nullptr) return m_Error = kDbfBadTableHandle;
    const u32 onDisk = plat::GetFileSize(m_File, nullptr);
    if (onDisk == plat::INVALID_FILE_SIZE) return FailFromPlatform();
    // Unwritten bytes may reach past the end on disk: with 1000 bytes there and 300 dirty ones
    // from 900, the size is 1200.
    const u32 buffered = m_Dirty ? m_BufferStart + m_BufferUsed : 0;
    *size = onDisk > buffered ? onDisk : buffered;
    return 0;
}

u16 QVCDbfFile::SetSize(u32 size) {
    if (m_Memory) {
        if (size > m_BufferSize) return m_Error = kDbfOutOfRange;
        m_MemorySize = size;
        return 0;
    }
    if (m_File == nullptr) return m_Error = kDbfBadTableHandle;
    if (IsReadOnly()) return m_Error = kDbfWriteProtected;
    // Pending bytes go out before the cut; written later, they could extend the file again. The
    // buffer is then emptied because its range may lie beyond the new end.
    if (FlushBuffer() != 0) return m_Error;
    m_BufferUsed = 0;
    m_BufferStart = 0;
    if (size > 0x7FFFFFFFu) return m_Error = kDbfOutOfRange;
    if (plat::SetFilePointer(m_File, static_cast<i32>(size), nullptr, plat::FILE_BEGIN) ==
            plat::INVALID_SET_FILE_POINTER ||
        !plat::SetEndOfFile(m_File))
        return FailFromPlatform();
    return 0;
}

// Returns the first error met but carries on, so the handle and buffer are released in any case.
// Closing an object that is not open answers 0.
u16 QVCDbfFile::Close(u16 deleteFile) {
    u16 result = 0;
    if (m_File != nullptr) {
        // Buffered bytes go out whatever an earlier call failed at.
        if (FlushBuffer() != 0) result = m_Error;
        if (!plat::CloseHandle(m_File) && result == 0) result = FailFromPlatform();
        m_File = nullptr;
        // Deletion comes after CloseHandle because the file was opened without delete sharing, and
        // an open handle would block it.
        if (deleteFile && !m_Path.IsEmpty() && !plat::DeleteFile(m_Path.GetBuffer()) && result == 0)
            result = FailFromPlatform();
    }
    delete[] m_Buffer;
    m_Buffer = nullptr;
    m_BufferSize = 0;
    m_Memory = false;
    m_MemorySize = 0;
    m_Position = 0;
    m_BufferStart = 0;
    m_BufferUsed = 0;
    m_Dirty = false;
    m_Path = QVCString();
    m_Mode[0] = 0;
    return result;
}

// Answers 0 when the file can be opened for reading, otherwise the error of Open, so a file that
// exists but is locked also gives an error.
u16 QVCDbfFile::FileExists(const char* path, const char* extension) {
    QVCDbfFile file;
    const u16 error = file.Open(path, extension, kModeRead, 0);
    file.Close(0);
    return error;
}
