/*
 * Opens one member of an index file by a path with exclamation marks and offers it as a byte
 * stream for reading. OpenPath cuts the path up, walks from the index file through its storages to
 * the member and reads the member's stub. The stub's tag decides what later calls do: m_Outside
 * sends them on to m_File, otherwise the first 112 bytes come from m_Stub and the rest from the
 * root's data file. That data file is shared through the root, so the stream keeps its own
 * m_Position and puts the file in place before it reads. CloseBacking gives the member up with the
 * last open.
 */
#include "foundation/doc_file_path_stream.h"

#include "foundation/doc_file.h"
#include "foundation/little_endian.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr size_t kPathLimit = 260;

constexpr u8 kLinkTag[4] = {'L', 'I', 'N', 'K'};
constexpr u8 kRefTag[4] = {'R', 'E', 'F', ' '};

// Empty parts are dropped: "A!!B!" gives "A" and "B". The closing NUL ends a part just as a mark
// does, so the last part is kept without a mark behind it.
std::vector<std::string> SplitAtMarks(const char* path) {
    std::vector<std::string> parts;
    std::string part;
    for (const char* p = path;; ++p) {
        if (*p == '!' || *p == 0) {
            if (!part.empty()) parts.push_back(part);
            part.clear();
            if (*p == 0) break;
        } else {
            part += *p;
        }
    }
    return parts;
}

QVCWideName Name(const std::string& text) {
    QVCWideName name;
    name.SetFromNarrow(text.c_str());
    return name;
}

// The member stream at the end of the parts, each open of the way handed on to the next.
u16 OpenMember(const std::vector<std::string>& parts, QVCDocFileStream** member) {
    // Needs at least two parts, which OpenPath checks beforehand. With three, the loop opens
    // parts[1] as a storage and the last part is opened as a stream; with two the loop does not
    // run and the member is looked up directly under the root.
    QVCDocFile* root = nullptr;
    if (const u16 code = OpenDocFile(Name(parts.front()), &root)) return code;
    QVCStorage* storage = root;
    for (size_t i = 1; i + 1 < parts.size(); ++i) {
        QVCDocFileStorage* child = nullptr;
        const u16 code = storage->OpenStorage(Name(parts[i]), &child);
        // The parent is released before the code is tested, so a failed open leaves nothing held.
        // After a good one the child has its own open of the parent, which keeps the parent alive.
        ReleaseDocObject(storage);
        if (code != kStreamOk) return code;
        storage = child;
    }
    const u16 code = storage->OpenStream(Name(parts.back()), member);
    ReleaseDocObject(storage);
    return code;
}

} // namespace

// Closed here and not left to the base: once this destructor has ended, virtual calls no longer
// reach this class's CloseBacking, and m_File is gone.
QVCDocFilePathStream::~QVCDocFilePathStream() {
    Close(0);
}

QVCFileObjectState* QVCDocFilePathStream::CreateState() {
    return new (std::nothrow) QVCFileObjectState;
}

// While opens remain, nothing is touched. With the last one the member is released, which may in
// turn close its storages and the index file, and the fields go back to their values before the
// first open.
u16 QVCDocFilePathStream::CloseBacking(i32 openCount, u16) {
    if (openCount > 0) return kStreamOk;
    m_File.Close(0);
    ReleaseDocObject(m_Member);
    m_Member = nullptr;
    m_Outside = false;
    m_Position = m_DataOffset = m_DataLength = 0;
    return kStreamOk;
}

u16 QVCDocFilePathStream::OpenPath(const QVCWideName& path, u32 mode, u32 size) {
    u16 code;
    if (CloseForReopen(code)) return code;
    if (const u16 refused = ReadOnlyModeCode(mode)) return refused;
    const char* text = path.GetNarrow();
    if (std::strlen(text) >= kPathLimit) return kStreamRefused;
    const std::vector<std::string> parts = SplitAtMarks(text);
    if (parts.size() < 2) return kStreamRefused;
    QVCDocFileStream* member = nullptr;
    if ((code = OpenMember(parts, &member)) != kStreamOk) return code;
    if (!MakeState()) {
        ReleaseDocObject(member);
        return kStreamOutOfMemory;
    }
    // From here on the stream counts as open, so a later failure is undone through Close(0); up to
    // this point releasing the member was enough.
    m_State->m_Path = path;
    m_State->m_OpenCount = 1;
    m_Closed = 0;
    m_Member = member;
    m_Position = 0;

    u32 got = 0;
    // Zeroed first because the member may be shorter than the stub: what is not read then counts
    // as zeros, which also end a short outside path.
    std::memset(m_Stub, 0, sizeof m_Stub);
    code = member->Read(m_Stub, kStubSize, &got);
    // Four bytes are enough to accept "REF ", while "LINK" needs the whole stub, as Read later
    // takes the member's first 112 bytes from it.
    if (code == kStreamOk && got >= sizeof kRefTag && std::memcmp(m_Stub, kRefTag, sizeof kRefTag) == 0) {
        // The head holds the outside file's path, NUL-terminated or filling the head.
        m_Outside = true;
        m_DataOffset = LittleEndian32(m_Stub + 8);
        const char* head = reinterpret_cast<const char*>(m_Stub + 16);
        const std::string outside(head, strnlen(head, kHeadSize));
        code = m_File.OpenPath(Name(outside), kModeRead, size);
    } else if (code == kStreamOk && got == kStubSize && std::memcmp(m_Stub, kLinkTag, sizeof kLinkTag) == 0) {
        m_DataOffset = LittleEndian32(m_Stub + 8);
        // The length is cut to what the data file holds. With offset 1000 and length 500, a data
        // file of 1200 bytes leaves 200; one of 1050 bytes leaves 112, since the head is in the
        // stub even where the data file ends early.
        m_DataLength = LittleEndian32(m_Stub + 12);
        code = member->GetRoot()->OpenDataFile();
        // A member whose bytes would start past the end of the data file has none there: the stub is damaged.
        u32 dataSize = 0;
        // An offset equal to the size passes only for an empty member. Refusing larger ones also
        // keeps the subtraction below from wrapping under zero.
        if (code == kStreamOk && (member->GetRoot()->DataFile().GetSize(&dataSize) != kStreamOk ||
                                  m_DataOffset > dataSize || (m_DataOffset == dataSize && m_DataLength > 0)))
            code = StorageErrorCode(kStgFileNotFound);
        // One that would run past its end holds the bytes there only (its head aside), and is no larger.
        if (code == kStreamOk)
            m_DataLength = std::min(m_DataLength, std::max(kHeadSize, dataSize - m_DataOffset));
    } else if (code == kStreamOk) {
        code = kStreamNotOpen;
    }
    if (code != kStreamOk) {
        Close(0);
        return code;
    }
    return Result(kStreamOk);
}

// Nothing is switched: the mode is only judged, and reading is the one accepted.
u16 QVCDocFilePathStream::SetMode(u32 mode) {
    if (!HasOpenState()) return kStreamNotOpen;
    return Result(ReadOnlyModeCode(mode));
}

u16 QVCDocFilePathStream::GetMode(u32* mode) {
    if (!HasOpenState()) return kStreamNotOpen;
    if (mode) *mode = kModeRead;
    return Result(kStreamOk);
}

u16 QVCDocFilePathStream::GetWriteTime(plat::FileTime* time) {
    if (!HasOpenState()) return kStreamNotOpen;
    return Result(m_Outside ? m_File.GetWriteTime(time) : m_Member->GetWriteTime(time));
}

u16 QVCDocFilePathStream::GetCreationTime(plat::FileTime* time) {
    if (!HasOpenState()) return kStreamNotOpen;
    return Result(m_Outside ? m_File.GetCreationTime(time) : m_Member->GetCreationTime(time));
}

u16 QVCDocFilePathStream::GetAccessTime(plat::FileTime* time) {
    if (!HasOpenState()) return kStreamNotOpen;
    return Result(m_Outside ? m_File.GetAccessTime(time) : m_Member->GetAccessTime(time));
}

// Id 13 is tested before m_Outside, so an outside member also answers with the offset from its
// stub and not with that of m_File.
u64 QVCDocFilePathStream::GetInfo(u16 id, u64* out) {
    u64 value = 0;
    if (id == 13) {
        value = HasOpenState() ? m_DataOffset : 0;
    } else if (m_Outside) {
        return m_File.GetInfo(id, out);
    } else if (id != 11 && id != 12) {
        return QVCByteStream::GetInfo(id, out);
    }
    if (out) *out = value;
    return value;
}

u16 QVCDocFilePathStream::Read(void* buffer, u32 size, u32 count, u32* done) {
    if (done) *done = 0;
    if (!HasOpenState()) return kStreamNotOpen;
    if (m_Outside) return Result(m_File.Read(buffer, size, count, done));
    u32 n;
    if (!ByteCount(buffer, size, count, n)) return Result(kStreamRefused);
    // Nothing is left at or after the end, however far a seek went.
    n = m_Position >= m_DataLength ? 0 : std::min(n, m_DataLength - m_Position);
    auto* into = static_cast<u8*>(buffer);
    u32 got = 0;
    if (m_Position < kHeadSize && n > 0) {
        // The head part. Reading 50 bytes at position 100 takes 12 from the stub, and the other 38
        // from the data file at m_DataOffset + 112.
        got = std::min(n, kHeadSize - m_Position);
        std::memcpy(into, m_Stub + 16 + m_Position, got);
    }
    u16 code = kStreamOk;
    if (got < n) {
        const u64 at = u64{m_DataOffset} + m_Position + got;
        // Other members under the same root move this file's place too, so it is compared with the
        // wanted one before each read; a sequential reader is spared the seek.
        QVCCachedFileStream& data = m_Member->GetRoot()->DataFile();
        u32 place = 0;
        u32 more = 0;
        // Seek takes a signed 32-bit offset, so a place beyond that range is refused before the
        // cast. The 64-bit sum keeps it from wrapping into range.
        if (at > INT32_MAX) {
            code = kStreamRefused;
        } else if (data.Tell(&place) != kStreamOk || place != at) {
            code = data.Seek(static_cast<i32>(at), 0, nullptr);
        }
        if (code == kStreamOk) code = data.Read(into + got, 1, n - got, &more);
        got += more;
    }
    // Bytes that did arrive count even when the data file fails: the position and *done move on by
    // the head part although an error code is returned.
    m_Position += got;
    if (done) *done = got;
    return Result(code);
}

u16 QVCDocFilePathStream::Write(const void* buffer, u32 size, u32 count, u32* done) {
    if (done) *done = 0;
    if (!HasOpenState()) return kStreamNotOpen;
    if (m_Outside) return Result(m_File.Write(buffer, size, count, done));
    return Result(kStreamUnsupported);
}

u16 QVCDocFilePathStream::Seek(i32 offset, u32 origin, u32* position) {
    if (!HasOpenState()) return kStreamNotOpen;
    if (m_Outside) return Result(m_File.Seek(offset, origin, position));
    i64 place;
    switch (origin) {
    case 0:
        place = offset;
        break;
    case 1:
        place = i64{m_Position} + offset;
        break;
    case 2:
        // With a length of 500, offset 20 gives 480 and offset -20 gives 520; at the latter Read
        // finds nothing left and succeeds with 0 bytes.
        place = i64{m_DataLength} - offset;
        break;
    default:
        return Result(kStreamRefused);
    }
    // Computed in 64 bits, so an overflow shows up here as out of range; the old position then
    // stays.
    if (place < 0 || place > INT32_MAX) return Result(kStreamRefused);
    m_Position = static_cast<u32>(place);
    if (position) *position = m_Position;
    return Result(kStreamOk);
}

u16 QVCDocFilePathStream::Flush() {
    if (!HasOpenState()) return kStreamNotOpen;
    return Result(m_Outside ? m_File.Flush() : kStreamOk);
}

u16 QVCDocFilePathStream::Tell(u32* position) {
    if (!HasOpenState()) return kStreamNotOpen;
    if (m_Outside) return Result(m_File.Tell(position));
    if (position) *position = m_Position;
    return Result(kStreamOk);
}

u16 QVCDocFilePathStream::SetSize(u32 size) {
    if (!HasOpenState()) return kStreamNotOpen;
    return Result(m_Outside ? m_File.SetSize(size) : kStreamUnsupported);
}

u16 QVCDocFilePathStream::GetSize(u32* size) {
    if (!HasOpenState()) return kStreamNotOpen;
    if (m_Outside) return Result(m_File.GetSize(size));
    if (size) *size = m_DataLength;
    return Result(kStreamOk);
}

u16 QVCDocFilePathStream::HasMemoryView() {
    if (!HasOpenState() || !IsLink()) return 0;
    QVCCachedFileStream& data = m_Member->GetRoot()->DataFile();
    QVCStorage* parent = m_Member->GetParent();
    const QVCStorage* storage = parent ? parent : m_Member->GetRoot();
    if (!data.IsCachingEnabled() || !const_cast<QVCStorage*>(storage)->IsReady()) return 0;
    const u64 start = storage->GetWindowStart();
    const u64 end = start + storage->GetWindowLength();
    // The size is measured from the window's start, because the cache is loaded from there. For a
    // window at 1000 and a member of 400 bytes at 3000, the cache must be able to hold 2400 bytes.
    const u64 memberEnd = u64{m_DataOffset} + m_DataLength;
    // Only a member the cache can hold in one window of the storage's.
    return m_DataOffset >= start && memberEnd <= end &&
           memberEnd - start <= QVCCachedFileStream::GetCacheLimit();
}

// Gives the handle of the whole cache block and the current position as an offset in it, without
// moving the position. Null means the caller has to use Read.
plat::MemoryHandle QVCDocFilePathStream::GetMemoryView(u32* offset) {
    if (!HasMemoryView() || m_Position > m_DataLength) return nullptr;
    QVCCachedFileStream& data = m_Member->GetRoot()->DataFile();
    const QVCStorage* storage = m_Member->GetParent() ? m_Member->GetParent() : m_Member->GetRoot();
    if (!data.IsCached(m_DataOffset, m_DataLength) &&
        data.LoadCache(storage->GetWindowStart(), storage->GetWindowLength(), 1) != kStreamOk)
        return nullptr;
    // A data file shorter than the window holds less than the member.
    if (!data.IsCached(m_DataOffset, m_DataLength)) return nullptr;
    // The block may start anywhere before the member. With the cache at 1000, the member at 3000
    // and position 50, the offset is 2050.
    const u64 cacheStart = data.GetInfo(13, nullptr);
    if (offset) *offset = static_cast<u32>(m_DataOffset - cacheStart + m_Position);
    return reinterpret_cast<plat::MemoryHandle>(static_cast<std::uintptr_t>(data.GetInfo(11, nullptr)));
}

QVCFileObject* QVCDocFilePathStream::GetContainer() {
    return m_Member ? m_Member->GetParent() : nullptr;
}
