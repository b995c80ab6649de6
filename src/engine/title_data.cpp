/*
 * Loads a title's data file and then serves strings and objects from it. Load opens the file until
 * the version check settles, reads five header words that locate the sections, and takes the
 * sections in turn: name tables, string table, product section, object index. Each is read whole
 * into a temporary block and parsed from memory, then the block is freed. A second stream then
 * stays open on the object area for SeekObject. Failures inside Load end in Clear, so the tables,
 * stream and path are either all loaded or all empty.
 */
#include "engine/title_data.h"

#include "foundation/data_file.h"
#include "foundation/error_report.h"
#include "foundation/registry.h"
#include "foundation/table_string.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr const char* kSource = "Core\\General\\Product";
constexpr u32 kMissingObject = 0xFFFFFFFF;

// The caller passes its own line so that the report names the place where memory ran out, not this
// helper.
u16 ReportOutOfMemory(int line) {
    return ReportErrorId(1019, 1, kSource, line, __DATE__, __TIME__);
}

// A section read whole into a new block; null when it cannot be allocated or read.
u8* ReadSection(QVCStream& s, u32 position, u32 size, bool* outOfMemory) {
    *outOfMemory = false;
    // An empty section still gets one byte: malloc(0) may answer null, which would be taken for a
    // failed allocation.
    u8* block = static_cast<u8*>(std::malloc(size ? size : 1));
    if (block == nullptr) {
        *outOfMemory = true;
        return nullptr;
    }
    s.Seek(position);
    // On a short read outOfMemory stays false, which is how the caller tells a damaged file from a
    // lack of memory. On success the caller frees the block with std::free.
    if (s.Read(block, size) != size) {
        std::free(block);
        return nullptr;
    }
    return block;
}

} // namespace

QVCStream& ReadVersionRecord(QVCStream& s, QVCVersionRecord& out) {
    ReadString(s, out.m_First);
    ReadString(s, out.m_VersionCode);
    ReadString(s, out.m_CountryCode);
    return ReadString(s, out.m_Last);
}

QVCStream& ReadNameIdTable(QVCStream& s, QVCKeywordTable& table) {
    // The reservation is capped by what the stream can still hold: a count of 65535 with 40 bytes
    // left reserves 10 entries.
    table.Clear();
    u16 count = 0;
    ReadU16BE(s, count);
    // Each entry takes at least a name's length and an id.
    table.Reserve(std::min<u32>(count, s.Remaining() / 4));
    QVCString name;
    // A short read ends the loop and the half-read pair is not appended. The caller has to test
    // HadShortRead, as the table then holds just the pairs before the break.
    for (u32 i = 0; i < count && !s.HadShortRead(); ++i) {
        u16 id = 0;
        ReadString(s, name);
        ReadU16BE(s, id);
        if (!s.HadShortRead()) table.Append(name, id);
    }
    return s;
}

QVCTitleData::~QVCTitleData() {
    Clear();
}

void QVCTitleData::Clear() {
    QVCCompiledStrings& compiled = CompiledStrings();
    // The compiled strings borrow this array, so they are detached before it is deleted. The
    // comparison leaves them alone when they point at another table.
    if (compiled.m_Entries == m_Strings) {
        compiled.m_Entries = nullptr;
        compiled.m_Count = 0;
    }
    delete[] m_Strings;
    m_Strings = nullptr;
    m_StringCount = 0;
    std::free(m_ObjectOffsets);
    m_ObjectOffsets = nullptr;
    m_ObjectCount = 0;
    delete m_Stream;
    m_Stream = nullptr;
    m_Path = QVCString();
}

QVCStream* QVCTitleData::OpenChecked(const QVCString& path, const Loaders& loaders) {
    for (;;) {
        u32 error = 0;
        QVCString opened;
        // This open finds out which path works. Its handle is closed at once, and the stream below
        // opens the file again by the path that was found, which is also the one kept.
        const plat::FileHandle handle = OpenDataFile(path.GetBuffer(), 0, &error, &opened);
        if (handle == nullptr) {
            ReportError(LoadMessageText(1134, path, loaders.m_ProductName), 1, kSource, __LINE__, __DATE__,
                        __TIME__);
            return nullptr;
        }
        FileClose(handle);
        m_Path = opened;
        SetClassHeaderReportPath(opened);
        auto* file = new (std::nothrow) QVCStream(0, opened.GetBuffer());
        if (file == nullptr || !file->IsOpen()) {
            delete file;
            ReportError(LoadMessageText(1134, path, loaders.m_ProductName), 1, kSource, __LINE__, __DATE__,
                        __TIME__);
            return nullptr;
        }
        u16 classHeaders = 0;
        ReadVersionRecord(*file, m_Version);
        // The word after the version record switches class headers on when it is not zero and off
        // otherwise. This happens before the version check and before the later sections are read.
        ReadU16BE(*file, classHeaders);
        if (file->HadShortRead()) {
            ReportError(LoadMessageText(2502, opened), 0x170, kSource, __LINE__, __DATE__, __TIME__);
            delete file;
            return nullptr;
        }
        (classHeaders ? EnableClassHeaders : DisableClassHeaders)();
        // Without a check function the data is accepted. A refusal adds no report here.
        const QVCVersionVerdict verdict = loaders.m_CheckVersion
                                              ? loaders.m_CheckVersion(m_Version, loaders.m_Context)
                                              : QVCVersionVerdict::kAccept;
        // The caller now owns the stream, which stands just after the class-header word, where
        // Load goes on reading.
        if (verdict == QVCVersionVerdict::kAccept) return file;
        delete file;
        if (verdict == QVCVersionVerdict::kReject) return nullptr;
        // The data was changed: it is read afresh, not compared again from memory.
    }
}

bool QVCTitleData::Load(const QVCString& path, const Loaders& loaders) {
    Clear();
    QVCStream* opened = OpenChecked(path, loaders);
    if (opened == nullptr) {
        Clear();
        return false;
    }
    QVCStream& file = *opened;
    const QVCString keptPath = m_Path;
    // A file whose sections do not fit it, or cannot be read whole, is damaged.
    auto damaged = [&] {
        ReportError(LoadMessageText(2502, keptPath), 0x170, kSource, __LINE__, __DATE__, __TIME__);
        delete opened;
        Clear();
        return false;
    };
    // Takes the line as an argument, since __LINE__ written inside the lambda would be the same
    // for each use.
    auto outOfMemory = [&](int line) {
        ReportOutOfMemory(line);
        delete opened;
        Clear();
        return false;
    };

    // a is the start of the object area, b the size of the string table, c the start of the object
    // index, d and e the position and size of the name tables. The string table begins at h, right
    // after these words. With h = 100, b = 50, c = 400 and a = 480, the strings take 100 to 149,
    // the product section 150 to 399 and the index 400 to 479.
    u32 a = 0, b = 0, c = 0, d = 0, e = 0;
    ReadU32BE(file, a);
    ReadU32BE(file, b);
    ReadU32BE(file, c);
    ReadU32BE(file, d);
    ReadU32BE(file, e);
    const u32 h = file.Tell();
    // The sums below are made in 64 bits, because in 32 bits a huge size could wrap round to a
    // small one and pass the test.
    const u64 size = file.GetSize();
    // H <= H + B <= C <= A <= size, and the name tables inside the file.
    if (file.HadShortRead() || u64{h} + b > c || c > a || a > size || u64{d} + e > size) return damaged();

    bool noMemory = false;
    if (u8* names = ReadSection(file, d, e, &noMemory)) {
        QVCStream tables(names, e);
        QVCKeywordTable table;
        // The order of this array is the order of the tables in the file. Each table is applied
        // before the next is read into the same object, and one cut short is not applied.
        void (*const apply[7])(const QVCKeywordTable&) = {
            QVCClassName::ApplyNameTable,      QVCActionName::ApplyNameTable,
            QVCPageTypeName::ApplyNameTable,   QVCPanelTypeName::ApplyNameTable,
            QVCEventName::ApplyNameTable,      QVCResourceTypeName::ApplyNameTable,
            QVCTransitionName::ApplyNameTable,
        };
        for (auto* applyTable : apply) {
            ReadNameIdTable(tables, table);
            if (tables.HadShortRead()) break;
            applyTable(table);
        }
        std::free(names);
        if (tables.HadShortRead()) return damaged();
    } else {
        return noMemory ? outOfMemory(__LINE__) : damaged();
    }

    // Reading the name tables moved the file position, so it goes back to the string table.
    file.Seek(h);
    switch (ReadStringTable(file, b)) {
    case Status::kLoaded:
        break;
    case Status::kNoMemory:
        return outOfMemory(__LINE__);
    case Status::kDamaged:
        return damaged();
    }

    // Cannot wrap below zero, as h + b <= c was checked above.
    const u32 productSize = c - b - h;
    if (u8* product = ReadSection(file, h + b, productSize, &noMemory)) {
        QVCStream section(product, productSize);
        // The string table is already in place when the loader runs. The block is freed right
        // after, so the loader must not keep the stream or pointers into it.
        const bool loaded =
            !loaders.m_LoadProductSection || loaders.m_LoadProductSection(section, loaders.m_Context);
        std::free(product);
        if (!loaded) {
            delete opened;
            Clear();
            return false;
        }
    } else {
        return noMemory ? outOfMemory(__LINE__) : damaged();
    }

    const u32 indexSize = a - c;
    if (u8* index = ReadSection(file, c, indexSize, &noMemory)) {
        QVCStream s(index, indexSize);
        u32 count = 0;
        ReadU32BE(s, count);
        // The short-read test comes first: it ensures indexSize is at least 4 before 4 is taken
        // off. An index of 80 bytes has room for 19 offsets.
        if (s.HadShortRead() || count > (indexSize - 4) / 4) {
            std::free(index);
            return damaged();
        }
        m_ObjectOffsets = static_cast<u32*>(std::calloc(count ? count : 1, sizeof(u32)));
        if (m_ObjectOffsets == nullptr) {
            std::free(index);
            return outOfMemory(__LINE__);
        }
        for (u32 i = 0; i < count; ++i)
            ReadU32BE(s, m_ObjectOffsets[i]);
        m_ObjectCount = count;
        std::free(index);
    } else {
        return noMemory ? outOfMemory(__LINE__) : damaged();
    }

    // The file used for loading closes; the object area is read through a stream of its own.
    delete opened;
    m_Stream = new (std::nothrow) QVCStream(a, keptPath.GetBuffer());
    if (m_Stream == nullptr || !m_Stream->IsOpen()) {
        ReportError(LoadMessageText(1134, path, loaders.m_ProductName), 1, kSource, __LINE__, __DATE__,
                    __TIME__);
        Clear();
        return false;
    }
    return true;
}

// Running out of memory is reported here; damage is answered by false alone.
bool QVCTitleData::LoadStringTable(QVCStream& file, u32 size) {
    const Status status = ReadStringTable(file, size);
    if (status == Status::kNoMemory) ReportOutOfMemory(__LINE__);
    return status == Status::kLoaded;
}

QVCTitleData::Status QVCTitleData::ReadStringTable(QVCStream& file, u32 size) {
    char* text = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
    if (text == nullptr) return Status::kNoMemory;
    text[size] = 0;
    const Status status = file.Read(text, size) == size ? ParseStringTable(text, size) : Status::kDamaged;
    std::free(text);
    return status;
}

// Each entry is a 16-bit length and its bytes. Every string owns a copy of its bytes, so that copies of it
// outlive the table and the block it was read from.
QVCTitleData::Status QVCTitleData::ParseStringTable(const char* text, u32 size) {
    QVCStream table(text, size);
    i32 count = 0;
    ReadI16(table, count);
    if (table.HadShortRead()) return Status::kDamaged;
    // A zero or negative count is a valid empty table and leaves the compiled strings as they are.
    if (count <= 0) return Status::kLoaded;
    // Each entry takes at least its length.
    if (static_cast<u32>(count) > (size - 2) / 2) return Status::kDamaged;
    m_Strings = new (std::nothrow) QVCString[count];
    if (m_Strings == nullptr) return Status::kNoMemory;
    u32 at = 2;
    for (i32 i = 0; i < count; ++i) {
        // The checks keep at within size, so the subtraction cannot wrap.
        if (size - at < 2) return Status::kDamaged;
        // The length is big-endian and signed: bytes 01 02 give 258, while FF FF gives -1 and is
        // refused. The casts to u8 keep bytes above 7F from being sign-extended.
        const i32 length = static_cast<i16>((static_cast<u8>(text[at]) << 8) | static_cast<u8>(text[at + 1]));
        if (length < 0 || static_cast<u32>(length) > size - at - 2) return Status::kDamaged;
        const char* bytes = text + at + 2;
        m_Strings[i] = QVCString::FromRange(bytes, bytes + length);
        // An empty result from a non-empty range is taken as a failed allocation.
        if (length > 0 && m_Strings[i].IsEmpty()) return Status::kNoMemory;
        at += 2 + static_cast<u32>(length);
    }
    // The count and the compiled strings are set once every entry has been read, so lookups never
    // see a partly filled table.
    m_StringCount = count;
    QVCCompiledStrings& compiled = CompiledStrings();
    compiled.m_Entries = m_Strings;
    compiled.m_Count = m_StringCount;
    return Status::kLoaded;
}

QVCStream* QVCTitleData::SeekObject(i32 index) {
    if (m_Stream == nullptr || index < 0 || static_cast<u32>(index) >= m_ObjectCount) return nullptr;
    const u32 offset = m_ObjectOffsets[index];
    if (offset == kMissingObject) return nullptr;
    // All objects share this one stream: finish reading an object before seeking another, and do
    // not delete the stream.
    m_Stream->Seek(offset);
    return m_Stream;
}

QVCStream& QVCTitleData::ReadTableString(QVCStream& s, QVCString& out) const {
    i32 n = 0;
    ReadI16(s, n);
    GetTableString(out, n - 1);
    return s;
}

void QVCTitleData::GetTableString(QVCString& out, i32 index) const {
    if (index < 0 || index >= m_StringCount) {
        out = "";
        return;
    }
    out.Copy(m_Strings[index]);
}
