/*
 * Reads, writes and seeks files by sending messages to an I/O procedure picked at open time, and
 * walks RIFF chunks on top of that. Each open handle has a record with two positions: the logical
 * one the caller sees, and lDiskOffset, which the procedure keeps and which may run ahead after a
 * buffered read. Reads and writes bring the two together before they send a message, and the chunk
 * functions go through MmioRead and MmioSeek. One mutex guards the list of installed procedures
 * and the handle table, but it is not held while a procedure runs.
 */
#include "platform/mmio/mmio.h"

#include "platform/files/files.h"
#include "platform/kernel/handle_table.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace plat {

namespace {

constexpr u32 kInvalidParam = 11;

struct Installed {
    FourCC code;
    MmioProc proc;
};

// Lives on the heap at a fixed address, because procedures and MmioGetInfo's callers hold pointers
// to its info until the close.
struct Open {
    MmioInfo info;
    MmioProc proc = nullptr;
    std::string name; // the procedure's copy, which it may change
    i64 position = 0; // the logical position
    // Empty means unbuffered. Otherwise it holds the file's bytes from bufferStart up to, not
    // including, bufferStart + bufferFill; a fill of 0 means nothing is cached.
    std::vector<u8> buffer;
    i64 bufferStart = 0;
    u32 bufferFill = 0;
};

// Not recursive: FindProc and Find take it themselves, so they must not be called with it held.
std::mutex& Lock() {
    static std::mutex* m = new std::mutex;
    return *m;
}

std::vector<Installed>& Procs() {
    static std::vector<Installed>* procs = new std::vector<Installed>;
    return *procs;
}

HandleTable<Open>& Table() {
    static HandleTable<Open>* table = new HandleTable<Open>;
    return *table;
}

MmioProc FindProc(FourCC code) {
    std::lock_guard<std::mutex> held(Lock());
    for (const Installed& i : Procs())
        if (i.code == code) return i.proc;
    return nullptr;
}

// The built-in procedure: a file of the file layer, its handle in the first word.
LResult FileProc(MmioInfo* info, u32 message, LParam p1, LParam p2) {
    auto file = reinterpret_cast<FileHandle>(info->adwInfo[0]);
    switch (message) {
    case MMIOM_OPEN: {
        // The low two bits hold the access mode; the other flags lie above them.
        const u32 mode = info->dwFlags & 3;
        const u32 access = mode == MMIO_READ ? GENERIC_READ : mode == MMIO_WRITE ? GENERIC_WRITE
                                                                                 : GENERIC_READ | GENERIC_WRITE;
        const u32 disposition = (info->dwFlags & MMIO_CREATE) ? CREATE_ALWAYS : OPEN_EXISTING;
        file = CreateFile(reinterpret_cast<const char*>(p1), access, FILE_SHARE_READ, disposition,
                          FILE_ATTRIBUTE_NORMAL);
        if (file == nullptr) return MMIOERR_CANNOTOPEN;
        info->adwInfo[0] = reinterpret_cast<std::uintptr_t>(file);
        // SeekDisk trusts lDiskOffset to skip needless seeks, so each branch that moves the file
        // must update it.
        info->lDiskOffset = 0;
        return 0;
    }
    case MMIOM_CLOSE:
        // Cleared even if closing fails, so a later message finds no file instead of a stale
        // handle.
        info->adwInfo[0] = 0;
        return file && CloseHandle(file) ? 0 : MMIOERR_CANNOTCLOSE;
    case MMIOM_READ:
    case MMIOM_WRITE: {
        if (file == nullptr || p2 < 0) return -1;
        u32 done = 0;
        const bool ok = message == MMIOM_READ
                            ? ReadFile(file, reinterpret_cast<void*>(p1), static_cast<u32>(p2), &done)
                            : WriteFile(file, reinterpret_cast<const void*>(p1), static_cast<u32>(p2), &done);
        if (!ok) return -1;
        // Advances by the bytes really moved, which may be fewer than asked for at the end of the
        // file.
        info->lDiskOffset += static_cast<i32>(done);
        return done;
    }
    case MMIOM_SEEK: {
        if (file == nullptr || p2 < 0 || p2 > 2) return -1;
        const u32 at = SetFilePointer(file, static_cast<i32>(p1), nullptr, static_cast<u32>(p2));
        if (at == INVALID_SET_FILE_POINTER) return -1;
        info->lDiskOffset = static_cast<i32>(at);
        return at;
    }
    default:
        return -1;
    }
}

// The code of the extension before the first "+": upper-cased, padded with blanks.
FourCC PlusCode(const char* name) {
    const char* plus = std::strchr(name, '+');
    if (plus == nullptr) return 0;
    const char* dot = nullptr;
    // Keeps the last dot and forgets it at a path separator, so a dot in a folder name does not
    // count: "a.b/movie+" gives 0, while "movie.avi+x" gives "AVI ".
    for (const char* c = name; c < plus; ++c)
        if (*c == '.') dot = c;
        else if (*c == '\\' || *c == '/') dot = nullptr;
    // A code holds four characters, so longer or empty extensions give 0, which MmioOpen takes as
    // no code.
    if (dot == nullptr || plus - dot - 1 < 1 || plus - dot - 1 > 4) return 0;
    char code[4] = {' ', ' ', ' ', ' '};
    for (int i = 0; dot + 1 + i < plus; ++i) code[i] = static_cast<char>(std::toupper(static_cast<u8>(dot[1 + i])));
    return MakeFourCC(code[0], code[1], code[2], code[3]);
}

// Under the lock: a handle is used on the thread that services its sound while others are opened.
Open* Find(MmioHandle h) {
    // The lock covers the lookup alone and the record is used after it is released, so a handle
    // must not be closed while another call is using it.
    std::lock_guard<std::mutex> held(Lock());
    return Table().Find(static_cast<std::uintptr_t>(h));
}

LResult Send(Open& o, u32 message, LParam p1, LParam p2) {
    return o.proc(&o.info, message, p1, p2);
}

// Sends nothing when the file is already there. Otherwise the procedure must answer exactly the
// position asked for; another answer counts as failure.
bool SeekDisk(Open& o, i64 to) {
    if (o.info.lDiskOffset == to) return true;
    return Send(o, MMIOM_SEEK, static_cast<LParam>(to), 0) == to;
}

// Puts the first byte lowest whatever the machine's byte order, matching MakeFourCC, so codes read
// from a file compare directly. Bytes 24 00 00 00 (hex) give 36.
u32 ReadLE32(const u8* p) {
    return p[0] | (u32{p[1]} << 8) | (u32{p[2]} << 16) | (u32{p[3]} << 24);
}

} // namespace

MmioProc MmioInstallIOProc(FourCC code, MmioProc proc, u32 flags) {
    std::lock_guard<std::mutex> held(Lock());
    auto& procs = Procs();
    auto it = std::find_if(procs.begin(), procs.end(), [&](const Installed& i) { return i.code == code; });
    if (flags & MMIO_INSTALLPROC) {
        if (proc == nullptr) return nullptr;
        // Goes in front, so the newest procedure for a code hides older ones until it is removed.
        // The insertion invalidates the iterator found above, which is not used again on this
        // path.
        procs.insert(procs.begin(), Installed{code, proc});
        return proc;
    }
    if (flags & MMIO_REMOVEPROC) {
        // A null proc removes the newest entry for the code; a given one must be that newest
        // entry, or nothing is removed.
        if (it == procs.end() || (proc != nullptr && it->proc != proc)) return nullptr;
        MmioProc removed = it->proc;
        procs.erase(it);
        return removed;
    }
    if (flags & MMIO_FINDPROC) return it == procs.end() ? nullptr : it->proc;
    return nullptr;
}

MmioHandle MmioOpen(const char* name, MmioInfo* info, u32 flags) {
    MmioInfo given = info ? *info : MmioInfo{};
    MmioProc proc = given.pIOProc;
    // A code with no installed procedure is not an error: the choice falls through to the name's
    // extension and then to plain files.
    if (proc == nullptr && given.fccIOProc != 0) proc = given.fccIOProc == FOURCC_DOS ? FileProc : FindProc(given.fccIOProc);
    if (proc == nullptr && name != nullptr)
        if (const FourCC code = PlusCode(name)) proc = FindProc(code);
    if (proc == nullptr) proc = FileProc;
    auto fail = [&](u32 error) {
        if (info) info->wErrorRet = error;
        return kNoMmio;
    };
    if (name == nullptr) return fail(kInvalidParam);
    if (flags & MMIO_PARSE) return fail(kInvalidParam); // names are not made absolute here
    auto* o = new Open;
    // The procedure works on this copy, including any adwInfo words the caller filled in. The
    // caller's own record gets back wErrorRet alone.
    o->info = given;
    o->info.dwFlags = flags;
    o->info.pIOProc = proc;
    o->info.wErrorRet = 0;
    o->info.lDiskOffset = 0;
    o->proc = proc;
    o->name = name;
    // Sent without the lock, so a procedure may itself open or use other handles.
    const LResult r = Send(*o, MMIOM_OPEN, reinterpret_cast<LParam>(o->name.data()), 0);
    // A failed open gets no close message, so the procedure must release what it took before it
    // returns an error.
    if (r != 0) {
        delete o;
        return fail(static_cast<u32>(r));
    }
    if (flags & MMIO_ALLOCBUF) o->buffer.resize(MMIO_DEFAULTBUFFER);
    std::uintptr_t h = 0;
    {
        std::lock_guard<std::mutex> held(Lock());
        h = Table().Add(o);
    }
    if (h == 0) {
        // The open succeeded but no handle could be made, so the procedure is told to close before
        // its record goes.
        Send(*o, MMIOM_CLOSE, 0, 0);
        delete o;
        return fail(MMIOERR_OUTOFMEMORY);
    }
    if (info) info->wErrorRet = 0;
    return static_cast<MmioHandle>(h);
}

u32 MmioClose(MmioHandle h, u32) {
    Open* o = nullptr;
    {
        std::lock_guard<std::mutex> held(Lock());
        // Leaves the table before the close message, so no new lookup can find the handle while
        // the procedure shuts down.
        o = Table().Remove(static_cast<std::uintptr_t>(h));
    }
    if (o == nullptr) return 5; // an invalid handle
    const LResult r = Send(*o, MMIOM_CLOSE, 0, 0);
    delete o;
    return r == 0 ? 0 : MMIOERR_CANNOTCLOSE;
}

i32 MmioRead(MmioHandle h, void* buffer, i32 count) {
    Open* o = Find(h);
    if (o == nullptr || count < 0 || (buffer == nullptr && count > 0)) return -1;
    u8* out = static_cast<u8*>(buffer);
    i32 done = 0;
    // With an 8192-byte buffer, a read of 10000 bytes from position 0 fills the buffer, copies
    // 8192, refills at 8192 and copies the last 1808. The logical position is then 10000, while
    // the file may stand at 16384.
    while (done < count) {
        if (!o->buffer.empty()) {
            if (o->position >= o->bufferStart && o->position < o->bufferStart + o->bufferFill) {
                const u32 at = static_cast<u32>(o->position - o->bufferStart);
                const u32 n = std::min<u32>(o->bufferFill - at, static_cast<u32>(count - done));
                std::memcpy(out + done, o->buffer.data() + at, n);
                done += static_cast<i32>(n);
                o->position += n;
                continue;
            }
            // The file may stand past the logical position after earlier read-ahead. An error
            // after some bytes were copied returns those bytes; -1 means none were.
            if (!SeekDisk(*o, o->position)) return done > 0 ? done : -1;
            const LResult got = Send(*o, MMIOM_READ, reinterpret_cast<LParam>(o->buffer.data()),
                                     static_cast<LParam>(o->buffer.size()));
            if (got < 0) return done > 0 ? done : -1;
            o->bufferStart = o->position;
            o->bufferFill = static_cast<u32>(got);
            // No bytes means the end of the file; without this exit the loop would refill for
            // ever.
            if (got == 0) break;
            continue;
        }
        if (!SeekDisk(*o, o->position)) return done > 0 ? done : -1;
        const LResult got = Send(*o, MMIOM_READ, reinterpret_cast<LParam>(out + done), count - done);
        if (got < 0) return done > 0 ? done : -1;
        done += static_cast<i32>(got);
        o->position += got;
        if (got == 0) break;
    }
    return done;
}

i32 MmioWrite(MmioHandle h, const void* buffer, i32 count) {
    Open* o = Find(h);
    if (o == nullptr || count < 0 || (buffer == nullptr && count > 0)) return -1;
    // Writes bypass the buffer, so its bytes are dropped first: a later read would otherwise
    // return what the write replaced.
    o->bufferFill = 0;
    if (!SeekDisk(*o, o->position)) return -1;
    const LResult put = Send(*o, MMIOM_WRITE, reinterpret_cast<LParam>(buffer), count);
    if (put < 0) return -1;
    o->position += put;
    return static_cast<i32>(put);
}

i32 MmioSeek(MmioHandle h, i32 offset, i32 origin) {
    Open* o = Find(h);
    if (o == nullptr) return -1;
    i64 to = 0;
    if (origin == 0) {
        to = offset;
    } else if (origin == 1) {
        to = o->position + offset;
    } else if (origin == 2) {
        // Only the procedure knows the length, so it is sent to the end and its answer is the
        // base: for a 1000-byte file, offset -100 gives 900.
        const LResult end = Send(*o, MMIOM_SEEK, 0, 2);
        if (end < 0) return -1;
        to = end + offset;
    } else {
        return -1;
    }
    if (to < 0 || to > 0x7fffffff) return -1;
    // The buffer is kept, so a seek back into its range is followed by a read from memory.
    if (!SeekDisk(*o, to)) return -1;
    o->position = to;
    return static_cast<i32>(to);
}

u32 MmioSetBuffer(MmioHandle h, char* buffer, i32 size, u32) {
    Open* o = Find(h);
    if (o == nullptr || size < 0 || buffer != nullptr) return kInvalidParam;
    // The logical position does not change; the next read seeks the file back if the old buffer
    // had read ahead.
    o->buffer.assign(static_cast<std::size_t>(size), 0);
    o->bufferFill = 0;
    return 0;
}

MmioInfo* MmioGetInfo(MmioHandle h) {
    Open* o = Find(h);
    return o ? &o->info : nullptr;
}

u32 MmioDescend(MmioHandle h, MmckInfo* ck, const MmckInfo* parent, u32 flags) {
    Open* o = Find(h);
    if (o == nullptr || ck == nullptr) return kInvalidParam;
    // 64-bit sums keep a large offset plus size from wrapping. Without a parent, the end of the
    // file is what stops the search.
    const i64 end = parent ? i64{parent->dwDataOffset} + parent->cksize : INT64_MAX;
    const FourCC wantId = flags & MMIO_FINDRIFF ? FOURCC_RIFF : flags & MMIO_FINDLIST ? FOURCC_LIST : ck->ckid;
    // Taken before the loop, because ck is both the request and the result. It is written on a
    // match alone, so a failed search leaves it intact, though the position has moved.
    const FourCC wantType = ck->fccType;
    const bool find = (flags & (MMIO_FINDCHUNK | MMIO_FINDRIFF | MMIO_FINDLIST)) != 0;
    for (;;) {
        const i64 at = o->position;
        if (at + 8 > end) return MMIOERR_CHUNKNOTFOUND;
        u8 head[12];
        if (MmioRead(h, head, 8) != 8) return MMIOERR_CHUNKNOTFOUND;
        MmckInfo found;
        found.ckid = ReadLE32(head);
        found.cksize = ReadLE32(head + 4);
        // The size counts from here and includes a form type. A RIFF header at 0 with size 36
        // gives data offset 8 and end 44, but reading its type leaves the position at 12, where
        // its first inner chunk starts.
        found.dwDataOffset = static_cast<u32>(at + 8);
        const bool hasType = found.ckid == FOURCC_RIFF || found.ckid == FOURCC_LIST;
        if (hasType) {
            if (at + 12 > end || MmioRead(h, head + 8, 4) != 4) return MMIOERR_CHUNKNOTFOUND;
            found.fccType = ReadLE32(head + 8);
        }
        const bool match = !find || (found.ckid == wantId &&
                                     (!(flags & (MMIO_FINDRIFF | MMIO_FINDLIST)) || found.fccType == wantType));
        if (match) {
            *ck = found;
            return 0;
        }
        // Chunks start on even offsets: data at 20 with size 5 ends at 25, and the next header is
        // at 26.
        const i64 next = i64{found.dwDataOffset} + found.cksize + (found.cksize & 1);
        if (next > end || MmioSeek(h, static_cast<i32>(std::min<i64>(next, 0x7fffffff)), 0) < 0)
            return MMIOERR_CHUNKNOTFOUND;
    }
}

u32 MmioAscend(MmioHandle h, MmckInfo* ck, u32) {
    Open* o = Find(h);
    if (o == nullptr || ck == nullptr) return kInvalidParam;
    // Computed from the header alone, so it works wherever reading stopped inside the chunk.
    // Nested chunks are left from the inside out.
    const i64 next = i64{ck->dwDataOffset} + ck->cksize + (ck->cksize & 1);
    if (next > 0x7fffffff || MmioSeek(h, static_cast<i32>(next), 0) < 0) return MMIOERR_CANNOTSEEK;
    return 0;
}

} // namespace plat
