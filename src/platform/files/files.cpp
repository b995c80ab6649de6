/*
 * Carries Windows-style file calls out on the host's descriptors. A path call resolves its name
 * through FileSystem and then works on the host path, while a handle call looks up the OpenFile or
 * OpenFind that an earlier open stored in the handle tables. Apart from the date conversion at the
 * end, the public calls run inside Locked, so the tables, the file pointers and the folder
 * listings change under one lock. Failures mostly leave through Fail, which sets the last error. A
 * call that adds or removes a name also makes FileSystem forget that folder's listing.
 */
#include "platform/files/files.h"

#include "platform/files/file_system.h"
#include "platform/files/wildcard.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/last_error.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace plat {

// A file of a read-only drive cannot change while it is open: its size is the one it was opened with, and
// small reads are served from one read of kReadAhead bytes.
constexpr u32 kReadAhead = 16384;

// The state of one open handle, which owns its descriptor until CloseHandle. The access and share
// mode are kept because later opens and deletes are checked against them.
struct OpenFile {
    int m_Fd;
    u32 m_Access;
    u32 m_Share;
    // Device and inode together identify the host file, so handles opened through different names
    // of one file are still matched.
    dev_t m_Device;
    ino_t m_Inode;
    // The file pointer lives here and not in the descriptor: reads and writes pass it to pread and
    // pwrite, which leave the descriptor's own offset alone.
    u64 m_Position;
    bool m_Unchanging = false;
    u64 m_Size = 0; // of an unchanging file
    // Null until the first buffered read. It holds m_AheadSize valid bytes, the first of them from
    // file offset m_AheadAt; a size of 0 means that it holds nothing.
    std::unique_ptr<u8[]> m_Ahead;
    u64 m_AheadAt = 0;
    u32 m_AheadSize = 0;
};

// A search's results, gathered whole by FindFirstFile, so later changes in the folder do not show.
// m_Next indexes the entry that FindNextFile hands out next.
struct OpenFind {
    std::vector<FindData> m_Entries;
    size_t m_Next;
};

namespace {

using files::FileSystem;
using files::Locked;
using files::ResolvedPath;

// Seconds from 1601 to 1970.
constexpr u64 kEpochDifference = 11644473600ull;

struct Handles {
    HandleTable<OpenFile> m_Files;
    HandleTable<OpenFind> m_Finds;
};

// The tables are created on first use and never destroyed, so a call made while static objects are
// torn down at exit still finds them.
Handles& TheHandles() {
    static Handles* handles = new Handles;
    return *handles;
}

// R is deduced from the failure value and must equal the calling lambda's return type, which is
// why callers pass 0u or std::string() rather than a plain 0 or "".
template <class R>
R Fail(u32 error, R failure) {
    SetLastError(error);
    return failure;
}

// Sets kErrorInvalidHandle itself, so a caller that gets null just returns its failure value.
OpenFile* FindFile(FileHandle file) {
    OpenFile* f = TheHandles().m_Files.Find(reinterpret_cast<std::uintptr_t>(file));
    if (f == nullptr) SetLastError(kErrorInvalidHandle);
    return f;
}

// Moves the seconds to the 1601 epoch, then counts 100-nanosecond ticks. The start of 1970 gives
// 11644473600 * 10,000,000 = 116444736000000000, and 250 further nanoseconds add 2. A time before
// 1601 becomes 0 instead of wrapping to a huge unsigned number.
FileTime FileTimeOf(const struct statx_timestamp& t) {
    const i64 seconds = t.tv_sec + static_cast<i64>(kEpochDifference);
    const u64 ticks = seconds < 0 ? 0 : static_cast<u64>(seconds) * 10'000'000 + t.tv_nsec / 100;
    return {static_cast<u32>(ticks), static_cast<u32>(ticks >> 32)};
}

// Creation (the birth time where the host keeps one, else the change time), access and write times.
bool TimesOf(int dirFd, const char* path, int flags, FileTime* creation, FileTime* access, FileTime* write) {
    struct statx st;
    if (::statx(dirFd, path, flags, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) return false;
    // The returned mask tells whether the file system supplied a birth time; asking for it in the
    // call does not ensure that.
    if (creation) *creation = FileTimeOf(st.stx_mask & STATX_BTIME ? st.stx_btime : st.stx_ctime);
    if (access) *access = FileTimeOf(st.stx_atime);
    if (write) *write = FileTimeOf(st.stx_mtime);
    return true;
}

// Whether this process's other opens of the file let an open with this access and share mode in.
bool SharingAllows(dev_t device, ino_t inode, u32 access, u32 share) {
    bool allowed = true;
    // The check runs both ways: each existing handle must share what the new open wants, and the
    // new open must share what each handle already has. A file held with GENERIC_READ and
    // FILE_SHARE_READ thus refuses a GENERIC_WRITE open, whatever share mode that open offers.
    TheHandles().m_Files.ForEach([&](const OpenFile* o) {
        if (o->m_Device != device || o->m_Inode != inode) return;
        if (((access & GENERIC_READ) && !(o->m_Share & FILE_SHARE_READ)) ||
            ((access & GENERIC_WRITE) && !(o->m_Share & FILE_SHARE_WRITE)) ||
            ((o->m_Access & GENERIC_READ) && !(share & FILE_SHARE_READ)) ||
            ((o->m_Access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE)))
            allowed = false;
    });
    return allowed;
}

// Every open handle on the file must have granted FILE_SHARE_DELETE; a file without handles
// passes.
bool DeleteAllowed(dev_t device, ino_t inode) {
    bool allowed = true;
    TheHandles().m_Files.ForEach([&](const OpenFile* o) {
        if (o->m_Device == device && o->m_Inode == inode && !(o->m_Share & FILE_SHARE_DELETE))
            allowed = false;
    });
    return allowed;
}

// Whether the file pointer of an unchanging file lies within what its read-ahead holds.
bool InReadAhead(const OpenFile& f) {
    // The end is exclusive, so with m_AheadSize 0 no position lies inside.
    return f.m_Position >= f.m_AheadAt && f.m_Position < f.m_AheadAt + f.m_AheadSize;
}

// Copies up to n bytes at the file pointer of an unchanging file from its read-ahead, refilled first when
// the pointer lies outside it. Answers the bytes copied, 0 at the end of the file, or -1 with errno set.
ssize_t FromReadAhead(OpenFile& f, u8* out, u32 n) {
    // The file pointer may stand past the end, because SetFilePointer allows it; that reads as end
    // of file.
    if (f.m_Position >= f.m_Size) return 0;
    if (!InReadAhead(f)) {
        if (f.m_Ahead == nullptr) f.m_Ahead.reset(new (std::nothrow) u8[kReadAhead]);
        if (f.m_Ahead == nullptr) {
            errno = ENOMEM;
            return -1;
        }
        // Emptied before pread overwrites the buffer, so a failed read cannot leave the old offset
        // and size describing changed bytes.
        f.m_AheadSize = 0;
        const ssize_t r = ::pread(f.m_Fd, f.m_Ahead.get(), kReadAhead, static_cast<off_t>(f.m_Position));
        if (r <= 0) return r;
        f.m_AheadAt = f.m_Position;
        f.m_AheadSize = static_cast<u32>(r);
    }
    // The copy stops at the end of the buffer and Transfer calls again for the rest. With 16384
    // bytes held from offset 0 and the pointer at 16380, a read of 100 takes 4 here; the other 96
    // come after a refill at 16384.
    const u32 offset = static_cast<u32>(f.m_Position - f.m_AheadAt);
    const u32 take = std::min(n, f.m_AheadSize - offset);
    std::memcpy(out, f.m_Ahead.get() + offset, take);
    return take;
}

// The size of the file, that an unchanging file was opened with; false with errno set.
bool SizeOf(const OpenFile& f, u64* size) {
    // Only a file that cannot change may answer from the stored size; others are asked each time,
    // since a write through another handle may have moved their end.
    if (f.m_Unchanging) {
        *size = f.m_Size;
        return true;
    }
    struct stat st;
    if (::fstat(f.m_Fd, &st) != 0) return false;
    *size = static_cast<u64>(st.st_size);
    return true;
}

// Reads (access GENERIC_READ) or writes (GENERIC_WRITE) n bytes at the file pointer; a read stops early
// at the end of the file.
bool Transfer(FileHandle file, u32 access, u8* buffer, u32 n, u32* done) {
    // Cleared before any check, so a call that fails early reports 0 bytes.
    if (done) *done = 0;
    return Locked(false, [&](FileSystem&) {
        OpenFile* f = FindFile(file);
        if (f == nullptr) return false;
        if (!(f->m_Access & access)) return Fail(kErrorAccessDenied, false);
        // A null buffer passes when n is 0; the loop is then skipped and the call succeeds.
        if (buffer == nullptr && n > 0) return Fail(kErrorInvalidParameter, false);
        const bool writing = access == GENERIC_WRITE;
        u32 moved = 0;
        // The host may move fewer bytes than asked, so each pass goes on from the advanced file
        // pointer until n is reached.
        while (moved < n) {
            const off_t at = static_cast<off_t>(f->m_Position);
            // An unchanging file's reads smaller than its read-ahead go through it.
            const bool ahead = !writing && f->m_Unchanging && (n - moved < kReadAhead || InReadAhead(*f));
            // Large reads go straight into the caller's buffer and save a copy, unless the pointer
            // lies in bytes already held; those are used up first.
            const ssize_t r = writing ? ::pwrite(f->m_Fd, buffer + moved, n - moved, at)
                              : ahead ? FromReadAhead(*f, buffer + moved, n - moved)
                                      : ::pread(f->m_Fd, buffer + moved, n - moved, at);
            if (r < 0 && errno == EINTR) continue;
            // Bytes moved by earlier passes are not taken back: the file pointer and *done keep
            // them although the call fails.
            if (r < 0) return Fail(ErrorFromErrno(errno), false);
            if (r == 0) {
                // A write that moves nothing would repeat forever, so it ends as a full disk. For
                // a read, 0 is the end of the file and the call succeeds with a short count.
                if (writing) return Fail(kErrorDiskFull, false);
                break;
            }
            moved += static_cast<u32>(r);
            f->m_Position += static_cast<u64>(r);
            if (done) *done = moved;
        }
        SetLastError(kErrorSuccess);
        return true;
    });
}

// O_CLOEXEC keeps the descriptor out of programs that this process starts. The mode matters only
// when the file is created, and the umask narrows it.
int OpenHost(const std::string& path, int flags) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Fills an entry from the host's file; false when it is gone or the name does not fit.
bool FillFindData(const std::string& host, const std::string& name, bool readOnlyDrive, FindData& data) {
    struct stat st;
    if (name.size() >= MAX_PATH || ::stat(host.c_str(), &st) != 0) return false;
    // The zeroes also end the file name, which is copied without a terminator and is at most
    // MAX_PATH - 1 = 259 bytes long. They leave a folder's size at 0 and the times at 0 when these
    // cannot be read.
    std::memset(&data, 0, sizeof data);
    if (S_ISDIR(st.st_mode)) data.m_Attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (readOnlyDrive || !(st.st_mode & S_IWUSR)) data.m_Attributes |= FILE_ATTRIBUTE_READONLY;
    // FILE_ATTRIBUTE_NORMAL is used only when no other attribute is set.
    if (data.m_Attributes == 0) data.m_Attributes = FILE_ATTRIBUTE_NORMAL;
    if (!S_ISDIR(st.st_mode)) {
        data.m_FileSizeLow = static_cast<u32>(st.st_size);
        // A file of 5368709120 bytes (0x140000000) gives 1 here and 0x40000000 in the low half.
        data.m_FileSizeHigh = static_cast<u32>(static_cast<u64>(st.st_size) >> 32);
    }
    TimesOf(AT_FDCWD, host.c_str(), 0, &data.m_CreationTime, &data.m_LastAccessTime, &data.m_LastWriteTime);
    std::memcpy(data.m_FileName, name.data(), name.size());
    return true;
}

} // namespace

// The request is judged in full against the resolved path before the host file is touched, because
// O_CREAT and O_TRUNC take effect at the open. The order of the checks decides which error a
// caller sees when several apply.
FileHandle CreateFile(const char* path, u32 access, u32 share, u32 disposition, u32 flags) {
    return Locked<FileHandle>(nullptr, [&](FileSystem& fs) -> FileHandle {
        if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING)
            return Fail(kErrorInvalidParameter, nullptr);
        const ResolvedPath r = fs.Resolve(path);
        if (r.m_Error) return Fail(r.m_Error, nullptr);
        // Comes before the disposition checks, so CREATE_NEW on an existing folder gives
        // kErrorAccessDenied, not kErrorFileExists.
        if (r.m_IsDirectory) return Fail(kErrorAccessDenied, nullptr);
        const bool mustExist = disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING;
        if (mustExist && !r.m_Exists) return Fail(kErrorFileNotFound, nullptr);
        if (disposition == CREATE_NEW && r.m_Exists) return Fail(kErrorFileExists, nullptr);
        if (disposition == TRUNCATE_EXISTING && !(access & GENERIC_WRITE))
            return Fail(kErrorInvalidParameter, nullptr);
        const bool truncates = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
        // A missing file gets here only with a disposition that would create it, which a read-only
        // drive refuses even for GENERIC_READ.
        if (r.m_ReadOnlyDrive && ((access & GENERIC_WRITE) || truncates || !r.m_Exists))
            return Fail(kErrorAccessDenied, nullptr);
        // A truncating open is checked against the other handles before it changes the file; any other
        // open changes nothing, so the file it opened is checked.
        const auto shared = [&] {
            struct stat st;
            // A failed stat counts as allowed, which leaves it to the open to report the real
            // error.
            return ::stat(r.m_Host.c_str(), &st) != 0 || SharingAllows(st.st_dev, st.st_ino, access, share);
        };
        if (r.m_Exists && truncates && !shared()) return Fail(kErrorSharingViolation, nullptr);
        // Without either access bit the file is opened for reading, but Transfer still refuses
        // reads because it checks m_Access.
        int oflags = (access & GENERIC_WRITE) ? ((access & GENERIC_READ) ? O_RDWR : O_WRONLY) : O_RDONLY;
        // O_EXCL makes the open fail if the name has appeared since it was resolved, instead of
        // taking over a file that was never checked for sharing.
        if (!r.m_Exists)
            oflags |= O_CREAT | O_EXCL;
        else if (truncates)
            oflags |= O_TRUNC;
        const int fd = OpenHost(r.m_Host, oflags);
        if (fd < 0) {
            // Saved because the stat in shared() may overwrite errno.
            const int error = errno;
            if (r.m_Exists && !truncates && !shared()) return Fail(kErrorSharingViolation, nullptr);
            return Fail(ErrorFromErrno(error), nullptr);
        }
        struct stat st;
        const bool known = ::fstat(fd, &st) == 0;
        if (r.m_Exists && !truncates && known && !SharingAllows(st.st_dev, st.st_ino, access, share)) {
            ::close(fd);
            return Fail(kErrorSharingViolation, nullptr);
        }
        // The folder has gained a name that a listing taken earlier lacks.
        if (!r.m_Exists) fs.Forget(r.m_Folder);
        if (flags & FILE_FLAG_SEQUENTIAL_SCAN) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        // Only a regular file has a size that can stand for its end, so anything else on a
        // read-only drive is read directly.
        const bool unchanging = r.m_ReadOnlyDrive && known && S_ISREG(st.st_mode);
        auto* file = new (std::nothrow) OpenFile{
            fd, access, share, st.st_dev, st.st_ino, 0, unchanging, unchanging ? static_cast<u64>(st.st_size) : 0,
            nullptr, 0, 0};
        const std::uintptr_t handle = file ? TheHandles().m_Files.Add(file) : 0;
        // Until the table accepts it, the object and its descriptor belong to this call, so both
        // are released here.
        if (handle == 0) {
            delete file;
            ::close(fd);
            return Fail(kErrorNotEnoughMemory, nullptr);
        }
        // A successful open may leave kErrorAlreadyExists, so callers must judge success by the
        // handle and not by the last error.
        const bool found = r.m_Exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
        SetLastError(found ? kErrorAlreadyExists : kErrorSuccess);
        return reinterpret_cast<FileHandle>(handle);
    });
}

// The handle keeps ownership: the descriptor must not be closed by the caller and is void after
// CloseHandle.
int HostDescriptor(FileHandle file) {
    return Locked(-1, [&](FileSystem&) {
        const OpenFile* f = FindFile(file);
        return f != nullptr ? f->m_Fd : -1;
    });
}

// The handle leaves the table before its object is deleted, so closing it a second time gives
// kErrorInvalidHandle.
bool CloseHandle(FileHandle file) {
    return Locked(false, [&](FileSystem&) {
        OpenFile* f = TheHandles().m_Files.Remove(reinterpret_cast<std::uintptr_t>(file));
        if (f == nullptr) return Fail(kErrorInvalidHandle, false);
        ::close(f->m_Fd);
        delete f;
        return true;
    });
}

bool ReadFile(FileHandle file, void* buffer, u32 n, u32* done) {
    return Transfer(file, GENERIC_READ, static_cast<u8*>(buffer), n, done);
}

bool WriteFile(FileHandle file, const void* buffer, u32 n, u32* done) {
    // Transfer takes one buffer type for both directions; with GENERIC_WRITE it only reads from
    // the buffer, so the cast breaks no promise.
    return Transfer(file, GENERIC_WRITE, static_cast<u8*>(const_cast<void*>(buffer)), n, done);
}

u32 SetFilePointer(FileHandle file, i32 distance, i32* distanceHigh, u32 method) {
    return Locked(INVALID_SET_FILE_POINTER, [&](FileSystem&) {
        OpenFile* f = FindFile(file);
        if (f == nullptr) return INVALID_SET_FILE_POINTER;
        // The low half is taken as unsigned, so its top bit does not spill into the high half.
        // High -1 with low -10 joins to 0xFFFFFFFFFFFFFFF6, which is -10; high 0 with low -1 is
        // 4294967295 forward.
        const i64 move = distanceHigh
                             ? static_cast<i64>((u64(static_cast<u32>(*distanceHigh)) << 32) | u32(distance))
                             : i64{distance};
        i64 from;
        if (method == FILE_BEGIN) {
            from = 0;
        } else if (method == FILE_CURRENT) {
            from = static_cast<i64>(f->m_Position);
        } else if (method == FILE_END) {
            u64 size;
            if (!SizeOf(*f, &size)) return Fail(ErrorFromErrno(errno), INVALID_SET_FILE_POINTER);
            from = static_cast<i64>(size);
        } else {
            return Fail(kErrorInvalidParameter, INVALID_SET_FILE_POINTER);
        }
        // A place past the end is accepted and does not change the file by itself.
        const i64 place = from + move;
        if (place < 0) return Fail(kErrorNegativeSeek, INVALID_SET_FILE_POINTER);
        // The largest place allowed here is 4294967294, since 4294967295 would look like
        // INVALID_SET_FILE_POINTER.
        if (!distanceHigh && place > i64{UINT32_MAX} - 1)
            return Fail(kErrorInvalidParameter, INVALID_SET_FILE_POINTER);
        f->m_Position = static_cast<u64>(place);
        if (distanceHigh) *distanceHigh = static_cast<i32>(static_cast<u64>(place) >> 32);
        // With distanceHigh a valid low half may equal INVALID_SET_FILE_POINTER; the cleared error
        // is what tells the two apart.
        SetLastError(kErrorSuccess);
        return static_cast<u32>(place);
    });
}

bool SetEndOfFile(FileHandle file) {
    return Locked(false, [&](FileSystem&) {
        OpenFile* f = FindFile(file);
        if (f == nullptr) return false;
        if (!(f->m_Access & GENERIC_WRITE)) return Fail(kErrorAccessDenied, false);
        // Cuts the file or extends it with zeroes, and leaves the file pointer in place. No
        // read-ahead goes stale, as CreateFile refuses GENERIC_WRITE on the read-only drives whose
        // files use it.
        if (::ftruncate(f->m_Fd, static_cast<off_t>(f->m_Position)) != 0)
            return Fail(ErrorFromErrno(errno), false);
        return true;
    });
}

u32 GetFileSize(FileHandle file, u32* sizeHigh) {
    return Locked(INVALID_FILE_SIZE, [&](FileSystem&) {
        OpenFile* f = FindFile(file);
        if (f == nullptr) return INVALID_FILE_SIZE;
        u64 size;
        if (!SizeOf(*f, &size)) return Fail(ErrorFromErrno(errno), INVALID_FILE_SIZE);
        if (sizeHigh) *sizeHigh = static_cast<u32>(size >> 32);
        // A size whose low half is 0xFFFFFFFF equals INVALID_FILE_SIZE, so callers need the
        // cleared error to recognise success.
        SetLastError(kErrorSuccess);
        return static_cast<u32>(size);
    });
}

bool FlushFileBuffers(FileHandle file) {
    return Locked(false, [&](FileSystem&) {
        OpenFile* f = FindFile(file);
        if (f == nullptr) return false;
        if (!(f->m_Access & GENERIC_WRITE)) return Fail(kErrorAccessDenied, false);
        // EINVAL means that the descriptor does not support syncing, which counts as nothing to
        // flush.
        if (::fsync(f->m_Fd) != 0 && errno != EINVAL) return Fail(ErrorFromErrno(errno), false);
        return true;
    });
}

bool GetFileTime(FileHandle file, FileTime* creation, FileTime* lastAccess, FileTime* lastWrite) {
    return Locked(false, [&](FileSystem&) {
        OpenFile* f = FindFile(file);
        if (f == nullptr) return false;
        // The empty path with AT_EMPTY_PATH makes statx describe the descriptor itself, so this
        // works even after the file was renamed.
        if (!TimesOf(f->m_Fd, "", AT_EMPTY_PATH, creation, lastAccess, lastWrite))
            return Fail(ErrorFromErrno(errno), false);
        return true;
    });
}

bool DeleteFile(const char* path) {
    return Locked(false, [&](FileSystem& fs) {
        const ResolvedPath r = fs.Resolve(path);
        if (r.m_Error) return Fail(r.m_Error, false);
        if (!r.m_Exists) return Fail(kErrorFileNotFound, false);
        if (r.m_IsDirectory || r.m_ReadOnlyDrive) return Fail(kErrorAccessDenied, false);
        struct stat st;
        // If the stat fails the sharing check is skipped and unlink reports the error.
        if (::stat(r.m_Host.c_str(), &st) == 0 && !DeleteAllowed(st.st_dev, st.st_ino))
            return Fail(kErrorSharingViolation, false);
        if (::unlink(r.m_Host.c_str()) != 0) return Fail(ErrorFromErrno(errno), false);
        fs.Forget(r.m_Folder);
        return true;
    });
}

FindHandle FindFirstFile(const char* pattern, FindData* data) {
    return Locked<FindHandle>(nullptr, [&](FileSystem& fs) -> FindHandle {
        if (data == nullptr) return Fail(kErrorInvalidParameter, nullptr);
        const ResolvedPath r = fs.Resolve(pattern, true);
        if (r.m_Error) return Fail(r.m_Error, nullptr);
        const files::Listing* listing = fs.List(r.m_Folder);
        if (listing == nullptr) return Fail(kErrorPathNotFound, nullptr);
        // m_Next starts at 1 because entry 0 is handed out by this call.
        auto* find = new (std::nothrow) OpenFind{{}, 1};
        if (find == nullptr) return Fail(kErrorNotEnoughMemory, nullptr);
        FindData entry;
        // The pattern is tested on the CP1252 name while the file is reached by its host name. An
        // entry that has vanished or whose name is too long is left out without failing the
        // search.
        auto take = [&](const std::string& host, const std::string& name) {
            if (MatchesFindPattern(r.m_Last, name) && FillFindData(host, name, r.m_ReadOnlyDrive, entry))
                find->m_Entries.push_back(entry);
        };
        try {
            if (!r.m_IsRoot) {
                take(r.m_Folder, ".");
                take(r.m_Folder + "/..", "..");
            }
            for (const files::ListingEntry& e : listing->m_Entries)
                take(r.m_Folder + "/" + e.m_Host, e.m_Name);
        } catch (...) {
            // The search is not in a table yet, so nothing else would free it. Rethrowing lets
            // Locked turn a std::bad_alloc into kErrorNotEnoughMemory.
            delete find;
            throw;
        }
        const std::uintptr_t handle = find->m_Entries.empty() ? 0 : TheHandles().m_Finds.Add(find);
        if (handle == 0) {
            // Read before the delete, to tell a search without matches from a table that could not
            // take the handle.
            const bool none = find->m_Entries.empty();
            delete find;
            return Fail(none ? kErrorFileNotFound : kErrorNotEnoughMemory, nullptr);
        }
        *data = find->m_Entries[0];
        SetLastError(kErrorSuccess);
        return reinterpret_cast<FindHandle>(handle);
    });
}

bool FindNextFile(FindHandle find, FindData* data) {
    return Locked(false, [&](FileSystem&) {
        OpenFind* f = TheHandles().m_Finds.Find(reinterpret_cast<std::uintptr_t>(find));
        if (f == nullptr) return Fail(kErrorInvalidHandle, false);
        if (data == nullptr) return Fail(kErrorInvalidParameter, false);
        // m_Next stays at the end, so further calls give the same error until FindClose.
        if (f->m_Next >= f->m_Entries.size()) return Fail(kErrorNoMoreFiles, false);
        *data = f->m_Entries[f->m_Next++];
        return true;
    });
}

bool FindClose(FindHandle find) {
    return Locked(false, [&](FileSystem&) {
        OpenFind* f = TheHandles().m_Finds.Remove(reinterpret_cast<std::uintptr_t>(find));
        if (f == nullptr) return Fail(kErrorInvalidHandle, false);
        delete f;
        return true;
    });
}

u32 GetModuleFileName(char* buffer, u32 size) {
    return Locked(0u, [&](FileSystem& fs) {
        if (buffer == nullptr) return Fail(kErrorInvalidParameter, 0u);
        const std::string path = fs.WindowsPathOf(fs.ExecutablePath());
        if (path.empty()) return Fail(kErrorPathNotFound, 0u);
        // Must come before the next line, where size - 1 would wrap for 0.
        if (size == 0) return Fail(kErrorInsufficientBuffer, 0u);
        // One byte is kept for the terminator. A path of 20 characters with size 10 copies 9, ends
        // the buffer at index 9 and answers 10; size 21 takes it whole and answers 20.
        const u32 n = path.size() < size ? static_cast<u32>(path.size()) : size - 1;
        std::memcpy(buffer, path.data(), n);
        buffer[n] = 0;
        if (n < path.size()) return Fail(kErrorInsufficientBuffer, size);
        SetLastError(kErrorSuccess);
        return n;
    });
}

std::string GetHostPath(const char* path) {
    return Locked(std::string(), [&](FileSystem& fs) {
        if (path == nullptr) return Fail(kErrorInvalidParameter, std::string());
        const ResolvedPath r = fs.Resolve(path);
        if (r.m_Error) return Fail(r.m_Error, std::string());
        if (!r.m_Exists) return Fail(kErrorFileNotFound, std::string());
        SetLastError(kErrorSuccess);
        return r.m_Host;
    });
}

bool FileTimeToSystemTime(const FileTime* time, SystemTime* out) {
    if (time == nullptr || out == nullptr) return Fail(kErrorInvalidParameter, false);
    const u64 ticks = (u64{time->m_HighDateTime} << 32) | time->m_LowDateTime;
    // Refuses counts with the top bit set, which would be negative as signed 64-bit times.
    if (ticks >> 63) return Fail(kErrorInvalidParameter, false);
    const u64 milliseconds = ticks / 10'000;
    const i64 days = static_cast<i64>(milliseconds / 86'400'000);
    const u64 ofDay = milliseconds % 86'400'000;
    // Civil date from days since 1 March of year 0 (proleptic Gregorian calendar).
    const i64 z = days + 584'694; // 1601-01-01 is day 584694 after 0000-03-01
    // The calendar repeats every 400 years, or 146097 days. For 1601-01-01, z is 584694, which
    // gives era 4 and day 306 of it.
    const i64 era = z / 146'097;
    const i64 dayOfEra = z - era * 146'097;
    // Takes out the leap days passed so far, so that dividing by 365 gives whole years; the last
    // term keeps day 146096, the cycle's leap day, in year 399.
    const i64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146'096) / 365;
    const i64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0, which puts the leap day at the end of the year; five months
    // from March span 153 days. Day 306 gives (1530 + 2) / 153 = 10, which is January.
    const i64 mp = (5 * dayOfYear + 2) / 153;
    const i64 month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the year that began the March before, so they add one: 0 +
    // 1600 + 1 = 1601.
    out->m_Year = static_cast<u16>(yearOfEra + era * 400 + (month <= 2));
    out->m_Month = static_cast<u16>(month);
    out->m_Day = static_cast<u16>(dayOfYear - (153 * mp + 2) / 5 + 1);
    out->m_DayOfWeek = static_cast<u16>((days + 1) % 7); // 1601-01-01 was a Monday
    out->m_Hour = static_cast<u16>(ofDay / 3'600'000);
    out->m_Minute = static_cast<u16>(ofDay / 60'000 % 60);
    out->m_Second = static_cast<u16>(ofDay / 1000 % 60);
    out->m_Milliseconds = static_cast<u16>(ofDay % 1000);
    return true;
}

} // namespace plat
