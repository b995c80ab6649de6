/*
 * Reads members out of one container file whose directory of names, sizes and offsets is found
 * through the file's last four bytes. QVCMungeFile loads that directory, keeps the file open and
 * hands members out by serial number. The members share its one file handle, so each read first
 * seeks to the member's own position. QVCMungeByteStream wraps a single member as a read-only byte
 * stream. File and members may go in either order, because each side unlinks itself from the
 * other.
 */
#include "engine/munge_file.h"

#include "engine/shell_services.h"
#include "foundation/data_file.h"
#include "foundation/error_report.h"
#include "foundation/stream.h"
#include "foundation/text.h"

#include <algorithm>
#include <new>

namespace {

// Shared by all container files, so a serial is not repeated between them. It is raised before
// use, which leaves 0 to mean that no member was found.
u32 g_MungeSerial = 0;

constexpr const char* kSource = "Core\\General\\Munge";
constexpr u32 kNoPosition = 0xFFFFFFFF;
// The smallest directory entry: an empty name's length, then two reserved words, the size and the offset.
constexpr u32 kEntryBytes = 2 + 4 * 4;

} // namespace

QVCMungeDirectory::~QVCMungeDirectory() {
    Clear();
}

void QVCMungeDirectory::Clear() {
    for (QVCMungeEntry* e : m_Entries)
        delete e;
    // The index only borrows the entries that m_Entries owns, so both lists must be emptied
    // together.
    m_Entries.clear();
    m_Index.clear();
    m_TotalSize = 0;
}

// Opens the file only to learn its size and where it was found; ReadEntries then opens it again as
// a stream. On failure the directory stays empty and the path comes back unchanged.
QVCString QVCMungeDirectory::Load(const QVCString& path) {
    Clear();
    u32 error = 0;
    QVCString opened(path);
    const plat::FileHandle file = OpenDataFile(path.GetBuffer(), 0, &error, &opened);
    if (file == nullptr || error != 0) {
        if (file) FileClose(file);
        return path;
    }
    const u32 size = FileSize(file);
    FileClose(file);
    ReadEntries(opened, size);
    return opened;
}

void QVCMungeDirectory::ReadEntries(const QVCString& path, u32 size) {
    QVCStream s(0, path.GetBuffer());
    if (!s.IsOpen() || size < 4) return;
    // The last four bytes hold the directory's position, high byte first: in a 1000-byte file they
    // start at 996.
    s.Seek(size - 4);
    u32 directory = 0;
    ReadU32BE(s, directory);
    s.Seek(directory);
    if (s.AtEnd()) return;
    i32 count = 0;
    ReadI16(s, count);
    if (count < 1) return;
    // Room for the entries the directory can hold (a name's length and four words each, before the trailer).
    const u32 end = size - 4;
    // Keeps a wrong count from reserving too much: with 94 bytes left before the trailer there is
    // room for 94 / 18 = 5 entries, even if the count says 30000.
    const u32 held = end > s.Tell() ? (end - s.Tell()) / kEntryBytes : 0;
    m_Index.reserve(std::min(static_cast<size_t>(count), static_cast<size_t>(held)));
    bool beyondFile = false;
    for (i32 i = 0; i < count && !s.AtEnd(); ++i) {
        auto* entry = new (std::nothrow) QVCMungeEntry;
        if (entry == nullptr) break;
        ReadString(s, entry->m_Name);
        ReadU32BE(s, entry->m_Reserved1);
        ReadU32BE(s, entry->m_Reserved2);
        ReadU32BE(s, entry->m_Size);
        ReadU32BE(s, entry->m_Offset);
        // An entry cut short by the end of the file is not kept.
        if (s.AtEnd() || entry->m_Valid == 0) {
            delete entry;
            continue;
        }
        // A member cannot hold more bytes than the file has from its offset on.
        const u32 there = entry->m_Offset < size ? size - entry->m_Offset : 0;
        // In a 1000-byte file, an entry at offset 900 with size 200 is cut to 100; an offset at or
        // past the end leaves 0.
        if (entry->m_Size > there) {
            entry->m_Size = there;
            beyondFile = true;
        }
        m_Entries.push_back(entry);
        if (m_Index.size() < static_cast<size_t>(count)) m_Index.push_back(entry);
        m_TotalSize += entry->m_Size;
    }
    // Reported once after the loop, however many entries were cut.
    if (beyondFile) ReportError(LoadMessageText(2502, path), 0x170, kSource, __LINE__, __DATE__, __TIME__);
}

// A binary search over the order in which the file lists its entries. Nothing here sorts them, so
// the directory must be stored ascending by QVCString's own comparison, or names that exist are
// missed.
QVCMungeEntry* QVCMungeDirectory::Find(const QVCString& name) const {
    if (m_Index.empty()) {
        for (QVCMungeEntry* e : m_Entries)
            if (name == e->m_Name) return e;
        return nullptr;
    }
    // Signed, because high becomes -1 when the name sorts before the first entry.
    i32 low = 0;
    i32 high = static_cast<i32>(m_Index.size()) - 1;
    while (high >= low) {
        const i32 middle = (low + high) / 2;
        QVCMungeEntry* e = m_Index[static_cast<size_t>(middle)];
        if (name == e->m_Name) return e;
        if (name < e->m_Name)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return nullptr;
}

// Makes a directory name from a full path by taking off the munge path, or the data path when that
// is empty. A path that does not start with the base is kept whole.
QVCString& MakeMungeName(QVCString& out, const char* path) {
    const QVCString whole(path ? path : "");
    QVCString base = Shell().GetMungePath();
    if (base.IsEmpty()) base = Shell().GetDataPath();
    const i32 n = base.GetLength();
    if (n > 0 && n <= whole.GetLength() && CompareText(whole.Left(n).GetBuffer(), base.GetBuffer()) == 0) {
        const i32 skip = n < whole.GetLength() && whole.GetBuffer()[n] == '\\' ? n + 1 : n;
        out = whole.Mid(skip);
    } else {
        out = whole;
    }
    return out;
}

QVCMungeResource::QVCMungeResource(const QVCString& name, QVCMungeFile* file)
    : QVCMungeSource(name), m_File(file) {
    MakeMungeName(m_Name, name.GetBuffer());
    if (m_File == nullptr) return;
    // Listed even if the lookup below fails, so that the file's destructor can clear m_File in
    // every member still alive. Only a member that was found gets a serial and joins m_Resources.
    m_File->m_Members.push_back(this);
    if (m_File->m_File == nullptr) return;
    m_Entry = m_File->m_Directory.Find(m_Name);
    if (m_Entry == nullptr) return;
    m_File->m_Resources.push_back(this);
    m_Serial = ++g_MungeSerial;
    m_Ok = 1;
}

QVCMungeResource::~QVCMungeResource() {
    // A member that goes while still listed leaves the list.
    if (m_File != nullptr) {
        for (auto* list : {&m_File->m_Resources, &m_File->m_Members})
            list->erase(std::remove(list->begin(), list->end(), this), list->end());
    }
}

u32 QVCMungeStream::Read(void* buffer, u32 count) {
    m_Ok = 0;
    if (m_File == nullptr || m_File->GetFileHandle() == nullptr || m_Entry == nullptr || buffer == nullptr)
        return 0;
    // Another member may have moved the shared handle, so it is put back to this member's place
    // before each read.
    if (Seek(static_cast<i32>(m_Position), 0) != m_Position) return 0;
    m_Ok = 0;
    const u32 asked = count;
    // The position never passes the size, so this cannot wrap. With size 100 and position 90,
    // asking for 20 reads at most 10 and leaves m_Ok at 0.
    count = std::min(count, m_Entry->m_Size - m_Position);
    u32 error = 0;
    const u32 got = count ? FileRead(m_File->GetFileHandle(), buffer, count, &error) : 0;
    m_Position += got;
    m_Ok = got == asked;
    return got;
}

u32 QVCMungeStream::Seek(i32 position, u32 origin) {
    m_Ok = 0;
    // Only positions inside the member, from its start.
    if (m_File == nullptr || m_File->GetFileHandle() == nullptr || m_Entry == nullptr || origin != 0 ||
        position < 0 || static_cast<u32>(position) > m_Entry->m_Size)
        return kNoPosition;
    // Added in 64 bits so that a large offset cannot wrap; FileSeek takes a signed 32-bit
    // position, so larger targets are refused.
    const u64 target = u64{m_Entry->m_Offset} + static_cast<u32>(position);
    if (target > INT32_MAX) return kNoPosition;
    const u32 answer = FileSeek(m_File->GetFileHandle(), static_cast<i32>(target), origin);
    // The handle did not land where asked: its answer is passed on, and m_Position keeps the old
    // value.
    if (answer != target) return answer;
    m_Ok = 1;
    m_Position = static_cast<u32>(position);
    return m_Position;
}

QVCMungeFile::QVCMungeFile(const QVCString& path) {
    // Where the file was found is where it is opened again.
    m_Path = m_Directory.Load(path);
    m_File = OpenDataFile(m_Path.GetBuffer(), 0, &m_LastError);
    if (m_File != nullptr && m_LastError == 0) m_OpenFlag = 1;
}

QVCMungeFile::~QVCMungeFile() {
    // Members still alive, open or closed, forget the file; those it made go.
    for (QVCMungeResource* r : m_Members)
        r->m_File = nullptr;
    // m_File is null in these by now, so their destructors leave the member lists alone.
    for (QVCMungeResource* r : m_Created)
        delete r;
    if (m_File) FileClose(m_File);
}

// The stream's constructor does the lookup, and a serial of 0 tells that it failed. Deleting the
// stream then also takes it out of m_Members.
u32 QVCMungeFile::CreateResource(const QVCString& name) {
    auto* stream = new (std::nothrow) QVCMungeStream(name, this);
    if (stream == nullptr) return 0;
    if (stream->GetSerial() == 0) {
        delete stream;
        return 0;
    }
    m_Created.push_back(stream);
    return stream->GetSerial();
}

QVCMungeResource* QVCMungeFile::FindResource(u32 serial) {
    for (QVCMungeResource* r : m_Resources)
        if (r->GetSerial() == serial) return r;
    return nullptr;
}

u32 QVCMungeFile::ReadResource(u32 serial, void* buffer, u32 count) {
    QVCMungeResource* r = FindResource(serial);
    return r ? r->Read(buffer, count) : 0;
}

u32 QVCMungeFile::SeekResource(u32 serial, i32 position, u32 origin) {
    QVCMungeResource* r = FindResource(serial);
    return r ? r->Seek(position, origin) : kNoPosition;
}

// Takes the member out of the serial lookup. One made by CreateResource is deleted as well; any
// other belongs to its maker and stays in m_Members, so it still learns when the file goes.
u16 QVCMungeFile::CloseResource(u32 serial) {
    QVCMungeResource* r = FindResource(serial);
    if (r == nullptr) return 0;
    m_Resources.erase(std::remove(m_Resources.begin(), m_Resources.end(), r), m_Resources.end());
    const auto made = std::find(m_Created.begin(), m_Created.end(), r);
    if (made != m_Created.end()) {
        // Taken off the list before the delete, or the file's destructor would delete it again.
        m_Created.erase(made);
        delete r;
    }
    return 1;
}

// Answers null when the member is not in the directory or the state cannot be made. The caller
// gets the stream closed or not at all: on failure it is deleted here.
QVCMungeByteStream* QVCMungeByteStream::Create(const QVCString& name, QVCMungeFile* file) {
    auto* stream = new (std::nothrow) QVCMungeByteStream(name, file);
    if (stream == nullptr) return nullptr;
    if (stream->m_Member.GetSerial() == 0 || !stream->MakeState()) {
        delete stream;
        return nullptr;
    }
    stream->m_State->m_Path.SetFromNarrow(stream->m_Member.GetName().GetBuffer());
    stream->m_State->m_OpenCount = 1;
    stream->m_Closed = 0;
    return stream;
}

QVCMungeByteStream::~QVCMungeByteStream() {
    Close(0);
}

// A stream is tied to its member by Create, so it cannot be opened on another path.
u16 QVCMungeByteStream::OpenPath(const QVCWideName&, u32, u32) {
    return kStreamRefused;
}

u16 QVCMungeByteStream::SetMode(u32 mode) {
    // Result is called only once there is an open state, so this check comes first here and in the
    // operations below.
    if (!HasOpenState()) return kStreamNotOpen;
    return Result(mode == 0 ? kStreamOk : kStreamUnsupported);
}

u16 QVCMungeByteStream::GetMode(u32* mode) {
    if (!HasOpenState()) return kStreamNotOpen;
    if (mode) *mode = 0;
    return Result(kStreamOk);
}

u16 QVCMungeByteStream::GetWriteTime(plat::FileTime*) {
    return HasOpenState() ? Result(kStreamUnsupported) : kStreamNotOpen;
}
u16 QVCMungeByteStream::GetCreationTime(plat::FileTime*) {
    return HasOpenState() ? Result(kStreamUnsupported) : kStreamNotOpen;
}
u16 QVCMungeByteStream::GetAccessTime(plat::FileTime*) {
    return HasOpenState() ? Result(kStreamUnsupported) : kStreamNotOpen;
}

QVCFileObjectState* QVCMungeByteStream::CreateState() {
    return new (std::nothrow) QVCFileObjectState;
}

// A read cut short by the member's end still answers kStreamOk; the caller learns of it from done,
// which counts bytes, not items.
u16 QVCMungeByteStream::Read(void* buffer, u32 size, u32 count, u32* done) {
    if (done) *done = 0;
    if (!HasOpenState()) return kStreamNotOpen;
    u32 n;
    if (!ByteCount(buffer, size, count, n)) return Result(kStreamRefused);
    const u32 got = n ? m_Member.Read(buffer, n) : 0;
    if (done) *done = got;
    return Result(kStreamOk);
}

u16 QVCMungeByteStream::Write(const void*, u32, u32, u32* done) {
    if (done) *done = 0;
    return HasOpenState() ? Result(kStreamUnsupported) : kStreamNotOpen;
}

// Turns the three origins into a position from the member's start, the only kind the member
// accepts. Origin 2 with offset -10 in a 100-byte member gives 90; position 100, the end itself,
// is allowed and 101 is refused.
u16 QVCMungeByteStream::Seek(i32 offset, u32 origin, u32* position) {
    if (!HasOpenState()) return kStreamNotOpen;
    const i64 base = origin == 0 ? 0 : origin == 1 ? i64{m_Member.GetPosition()} : i64{m_Member.GetSize()};
    // An unknown origin becomes -1, which the next test refuses; 64 bits keep the sum from
    // overflowing.
    const i64 place = origin > 2 ? -1 : base + offset;
    if (place < 0 || place > INT32_MAX || m_Member.Seek(static_cast<i32>(place), 0) != place)
        return Result(kStreamRefused);
    if (position) *position = m_Member.GetPosition();
    return Result(kStreamOk);
}

u16 QVCMungeByteStream::Flush() {
    // Nothing is ever written, so there is nothing to flush.
    return HasOpenState() ? Result(kStreamOk) : kStreamNotOpen;
}

u16 QVCMungeByteStream::Tell(u32* position) {
    if (!HasOpenState()) return kStreamNotOpen;
    if (position) *position = m_Member.GetPosition();
    return Result(kStreamOk);
}

u16 QVCMungeByteStream::SetSize(u32) {
    return HasOpenState() ? Result(kStreamUnsupported) : kStreamNotOpen;
}

u16 QVCMungeByteStream::GetSize(u32* size) {
    if (!HasOpenState()) return kStreamNotOpen;
    // The size of the member, not of the container file around it.
    if (size) *size = m_Member.GetSize();
    return Result(kStreamOk);
}
