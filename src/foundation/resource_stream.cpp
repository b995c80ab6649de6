/*
 * Presents a resource inside a module as a read-only, seekable stream of bytes. OpenResource turns
 * a name into a resource name and type, searches the program's module and then the extra ones, and
 * fills the state from which Read, Seek, Tell and GetSize work. A bitmap resource has no file
 * header, so its size and positions count 14 bytes that Read makes up when asked for them. The
 * position stays between 0 and the size, and the reading arithmetic relies on that.
 */
#include "foundation/resource_stream.h"

#include "foundation/module.h"
#include "foundation/text.h"
#include "platform/kernel/last_error.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr u32 kBitmapFileHeaderSize = 14;
constexpr i32 kMaxResourceName = 255;

// A kind with a type name is looked up by that name and its number stays 0; a null name means the
// number is used.
struct ResourceKind {
    const char* m_Extension;
    u32 m_TypeNumber;
    const char* m_TypeName;
};

constexpr ResourceKind kKinds[] = {
    {"DIB", plat::RT_BITMAP, nullptr},
    {"PNG", plat::RT_RCDATA, nullptr},
    {"GIF", plat::RT_RCDATA, nullptr},
    {"WAV", 0, "WAVE"},
    {"ANI", 0, "winpics"},
    {"AVI", 0, "AVI"},
    {"MOV", 0, "MOV"},
};

// Built byte by byte, so the address needs no alignment and the host's byte order does not matter.
u32 LittleU32(const u8* p) {
    return p[0] | (u32{p[1]} << 8) | (u32{p[2]} << 16) | (u32{p[3]} << 24);
}

void PutLittleU32(u8* p, u32 v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<u8>(v >> (8 * i));
}

// The bitmap file header of a bitmap resource (which starts at its information header). Fields the
// resource is too short to hold count as 0.
void MakeBitmapFileHeader(const u8* info, u32 size, u8 header[kBitmapFileHeaderSize]) {
    auto field32 = [&](u32 at) { return at + 4 <= size ? LittleU32(info + at) : 0u; };
    const u32 headerSize = field32(0);
    const u32 bitCount = size >= 16 ? info[14] | (u32{info[15]} << 8) : 0;
    const u32 compression = field32(16);
    const u32 coloursUsed = field32(32);
    // A colour count of 0 means a full table for depths up to 8 bits, so 4 bits give 16 entries
    // and 24 bits none. The sum is kept in 64 bits because four times a count read from the
    // resource can pass 32 bits.
    const u64 colours = coloursUsed ? coloursUsed : bitCount <= 8 ? u64{1} << bitCount : 0;
    // The pixels follow the information header, the colour masks of a 40-byte bit-field header and the
    // colour table.
    const u64 infoSize = headerSize > 40 ? headerSize : 40;
    const u64 masks = compression == 3 && infoSize == 40 ? 12 : 0;
    // For an 8-bit bitmap with a 40-byte header and no colour count this is 14 + 40 + 0 + 4 * 256
    // = 1078.
    const u64 offset = kBitmapFileHeaderSize + infoSize + masks + 4 * colours;
    header[0] = 'B';
    header[1] = 'M';
    // This cannot wrap: OpenResource refuses a bitmap too large to have 14 bytes added.
    PutLittleU32(header + 2, size + kBitmapFileHeaderSize);
    PutLittleU32(header + 6, 0);
    PutLittleU32(header + 10, offset > UINT32_MAX ? UINT32_MAX : static_cast<u32>(offset));
}

} // namespace

QVCResourceStream::~QVCResourceStream() {
    // Closed here because virtual calls still reach this class's CloseBacking; from a base
    // destructor they no longer would.
    Close(0);
}

u16 QVCResourceStream::SetMode(u32 mode) {
    if (m_State == nullptr) return kStreamNotOpen;
    if (mode == 0) ResourceState()->m_ModeText = "rb";
    return Result(kStreamOk);
}

u16 QVCResourceStream::GetMode(u32* mode) {
    if (m_State == nullptr) return kStreamNotOpen;
    // Refused until SetMode(0) has run, which OpenResource does once it has accepted the name.
    if (ResourceState()->m_ModeText == nullptr) return Result(kStreamRefused);
    if (mode) *mode = 0;
    return Result(kStreamOk);
}

u16 QVCResourceStream::GetWriteTime(plat::FileTime*) {
    return m_State ? m_State->m_LastError : kStreamNotOpen;
}
u16 QVCResourceStream::GetCreationTime(plat::FileTime*) {
    return m_State ? m_State->m_LastError : kStreamNotOpen;
}
u16 QVCResourceStream::GetAccessTime(plat::FileTime*) {
    return m_State ? m_State->m_LastError : kStreamNotOpen;
}

u16 QVCResourceStream::CloseBacking(i32 openCount, u16) {
    // The resource is kept while any opens remain; clearing both handles below makes a repeated
    // call harmless.
    if (openCount > 0 || m_State == nullptr) return kStreamOk;
    QVCResourceState* s = ResourceState();
    if (s->m_Loaded) plat::FreeResource(s->m_Loaded);
    s->m_Loaded = nullptr;
    s->m_Found = nullptr;
    return kStreamOk;
}

QVCFileObjectState* QVCResourceStream::CreateState() {
    return new (std::nothrow) QVCResourceState;
}

u16 QVCResourceStream::OpenPath(const QVCWideName& path, u32, u32) {
    return OpenResource(path.GetNarrow());
}

u16 QVCResourceStream::OpenResource(const char* name) {
    if (name == nullptr || *name == 0) return Result(kStreamRefused);
    u16 code;
    if (CloseForReopen(code)) return code;
    if (!MakeState()) return kStreamOutOfMemory;
    QVCResourceState* s = ResourceState();
    s->m_Path.SetFromNarrow(name);

    // The last dot splits the name, so "A.B.WAV" is resource "A.B" with extension "WAV".
    const char* dot = std::strrchr(name, '.');
    if (dot == nullptr) return Result(kStreamRefused);
    const ResourceKind* kind = nullptr;
    for (const ResourceKind& k : kKinds) {
        if (CompareText(dot + 1, k.m_Extension) == 0) {
            kind = &k;
            break;
        }
    }
    // "@CLICK1.WAV" gives a start at 'C' and a length of 6, hence "CLICK1" of type "WAVE". The dot
    // cannot lie before the start, so the length is not negative, and the limit below leaves room
    // for the closing NUL: 254 characters are the most accepted.
    const char* first = name[0] == '@' ? name + 1 : name;
    const i32 length = static_cast<i32>(dot - first);
    if (kind == nullptr || length >= kMaxResourceName) return Result(kStreamRefused);
    char resourceName[kMaxResourceName];
    std::memcpy(resourceName, first, static_cast<size_t>(length));
    resourceName[length] = 0;
    s->m_TypeNumber = kind->m_TypeNumber;
    s->m_TypeName = kind->m_TypeName;

    SetMode(0);
    const plat::ResourceKey type =
        kind->m_TypeName ? plat::ResourceKey(kind->m_TypeName) : plat::ResourceKey(kind->m_TypeNumber);
    plat::ModuleHandle module = GetInstance();
    plat::ResourceHandle found = plat::FindResource(module, resourceName, type);
    const QVCResourceModuleList& extra = GetStreamResourceModules();
    // The module moves along with the search, since the size and load calls below need the module
    // in which the resource was found.
    for (i32 i = 0; found == nullptr && i < extra.GetCount(); ++i) {
        module = extra.GetAt(i);
        found = plat::FindResource(module, resourceName, type);
    }
    if (found == nullptr) return Result(MapLastWin32Error());
    u32 size = plat::SizeofResource(module, found);
    if (kind->m_TypeNumber == plat::RT_BITMAP) {
        if (size > UINT32_MAX - kBitmapFileHeaderSize) return Result(kStreamRefused);
        size += kBitmapFileHeaderSize;
    }
    s->m_Loaded = plat::LoadResource(module, found);
    if (s->m_Loaded == nullptr) return Result(MapLastWin32Error());
    // The open count and position are set only after loading has succeeded, so a failure above
    // does not mark the stream as open.
    s->m_Found = found;
    s->m_Module = module;
    s->m_Size = size;
    s->m_Position = 0;
    s->m_OpenCount = 1;
    m_Closed = 0;
    return Result(kStreamOk);
}

u16 QVCResourceStream::Read(void* buffer, u32 size, u32 count, u32* done) {
    if (done) *done = 0;
    if (!HasOpenState()) return kStreamNotOpen;
    QVCResourceState* s = ResourceState();
    const u8* data = static_cast<const u8*>(plat::LockResource(s->m_Loaded));
    if (data == nullptr) return Result(kStreamOutOfMemory);
    // The product of two 32-bit numbers fits 64 bits, and the minimum with the bytes left fits 32
    // again. At the end of the resource this gives 0 bytes and still answers kStreamOk.
    const u64 asked = u64{size} * count;
    const u32 n = static_cast<u32>(std::min<u64>(asked, s->m_Size - s->m_Position));
    u32 checked;
    if (!ByteCount(buffer, 1, n, checked)) return Result(kStreamRefused);
    u8* out = static_cast<u8*>(buffer);
    u32 position = s->m_Position;
    u32 copied = 0;
    if (n > 0 && s->m_TypeNumber == plat::RT_BITMAP) {
        // A read may straddle the made header and the resource. From position 10 with 20 bytes
        // wanted, 4 come from the header, the position becomes 14, and the other 16 start at byte
        // 0 of the resource.
        if (position < kBitmapFileHeaderSize) {
            u8 header[kBitmapFileHeaderSize];
            MakeBitmapFileHeader(data, s->m_Size - kBitmapFileHeaderSize, header);
            copied = std::min<u32>(n, kBitmapFileHeaderSize - position);
            std::memcpy(out, header + position, copied);
            position += copied;
        }
        if (n > copied) std::memcpy(out + copied, data + (position - kBitmapFileHeaderSize), n - copied);
    } else if (n > 0) {
        std::memcpy(out, data + position, n);
    }
    s->m_Position += n;
    // The count given back is in bytes, not in elements of the given size.
    if (done) *done = n;
    return Result(kStreamOk);
}

u16 QVCResourceStream::Write(const void*, u32, u32, u32* done) {
    // The answer is success even when nothing is open; only the count of 0 shows that nothing was
    // written.
    if (done) *done = 0;
    return kStreamOk;
}

u16 QVCResourceStream::Seek(i32 offset, u32 origin, u32* position) {
    if (!HasOpenState()) return kStreamNotOpen;
    QVCResourceState* s = ResourceState();
    // In 64 bits the sum cannot overflow before it is checked: position 100 with offset -150 gives
    // -50, which is refused and leaves the position alone.
    i64 place;
    if (origin == 0)
        place = static_cast<u32>(offset);
    else if (origin == 1)
        place = i64{s->m_Position} + offset;
    else if (origin == 2)
        place = s->m_Size;
    else
        return Result(kStreamRefused);
    // A place equal to the size is allowed; Read has nothing left to copy there.
    if (place < 0 || place > s->m_Size) return Result(kStreamRefused);
    s->m_Position = static_cast<u32>(place);
    if (position) *position = s->m_Position;
    return Result(kStreamOk);
}

u16 QVCResourceStream::Flush() {
    return kStreamOk;
}

u16 QVCResourceStream::Tell(u32* position) {
    if (!HasOpenState()) return kStreamNotOpen;
    if (position) *position = ResourceState()->m_Position;
    return Result(kStreamOk);
}

u16 QVCResourceStream::SetSize(u32) {
    return HasOpenState() ? Result(kStreamRefused) : kStreamNotOpen;
}

u16 QVCResourceStream::GetSize(u32* size) {
    if (!HasOpenState()) return kStreamNotOpen;
    if (size) *size = ResourceState()->m_Size;
    return Result(kStreamOk);
}
