#include "title/object_catalog.h"

#include "engine/product.h"
#include "foundation/error_report.h"
#include "foundation/stream.h"

#include <new>

namespace {

const char kSource[] = "objcat.cpp";

// Message 1134 with the data file's path and the product's title.
void ReportCannotOpen(const QVCString& path) {
    QVCString title;
    title.LoadString(1200);
    ReportError(FormatById2(1134, path, title), 0x170, kSource, __LINE__, __DATE__, __TIME__);
}

QVCString DataFilePath() {
    QVCString path;
    if (const QVCProduct* app = GetApplication()) app->GetProductDataFilePath(&path);
    return path;
}

// Reads the data file's header from the stream's start and sets the class-header switch from it: the
// section start, 0 after reporting when the header cannot be read.
u32 ReadTitleHeader(QVCStream& header, const QVCString& path) {
    QVCString version[4];
    for (QVCString& s : version) ReadString(header, s);
    u16 classHeaders = 0;
    ReadU16BE(header, classHeaders);
    u32 fields[5] = {};
    for (u32& f : fields) ReadU32BE(header, f);
    if (header.HadShortRead()) {
        ReportCannotOpen(path);
        return 0;
    }
    if (classHeaders) EnableClassHeaders();
    else DisableClassHeaders();
    const u64 offset = static_cast<u64>(header.Tell()) + fields[1];
    if (offset > header.GetSize()) {
        ReportCannotOpen(path);
        return 0;
    }
    return static_cast<u32>(offset);
}

// A new record of the prototype's kind read at the entry; the stream is left where the record ends.
CatalogRecord* ReadRecord(QVCStream& stream, const CatalogEntry& entry, const CatalogRecord* prototype,
                          u32 blockStart) {
    CatalogRecord* record = prototype->Create(nullptr);
    if (record != nullptr) {
        stream.Seek(entry.m_Offset + blockStart);
        record->Read(stream);
    }
    return record;
}

} // namespace

ObjectCatalog::ObjectCatalog(CatalogRecord* prototype, const char* name) : m_Prototype(prototype), m_Name(name) {}

ObjectCatalog::~ObjectCatalog() {
    DropStream();
    delete[] m_Entries;
    delete m_Prototype;
}

void ObjectCatalog::DropStream() const {
    delete m_Stream;
    m_Stream = nullptr;
}

CatalogRecord* ObjectCatalog::Load(u32 index) const {
    if (index >= m_Count || m_Prototype == nullptr) return nullptr;
    if (m_Stream == nullptr) {
        m_Stream = OpenTitleSubStream(0);
        if (m_Stream == nullptr) return nullptr;
        m_ClassHeaders = ClassHeadersEnabled();
    } else if (m_ClassHeaders) {
        // As an opening would, from the file's header.
        EnableClassHeaders();
    } else {
        DisableClassHeaders();
    }
    CatalogRecord* record = ReadRecord(*m_Stream, m_Entries[index], m_Prototype, m_BlockStart);
    // A stream that met the end answers so for good: the next load opens the file again.
    if (m_Stream->HadShortRead()) DropStream();
    return record;
}

u16 ObjectCatalog::Read(QVCStream& stream) {
    DropStream();
    delete[] m_Entries;
    m_Entries = nullptr;
    m_Count = 0;
    m_BlockStart = stream.Tell();
    u32 blockSize = 0, count = 0;
    ReadU32BE(stream, blockSize);
    ReadU32BE(stream, count);
    const u64 end = static_cast<u64>(m_BlockStart) + blockSize;
    const u64 entriesEnd = static_cast<u64>(m_BlockStart) + 8 + static_cast<u64>(count) * 8;
    if (stream.HadShortRead() || entriesEnd > end || end > stream.GetSize()) {
        if (end <= stream.GetSize()) stream.Seek(static_cast<u32>(end));
        return 0;
    }
    if (count > 0) {
        m_Entries = new (std::nothrow) CatalogEntry[count];
        if (m_Entries == nullptr) {
            stream.Seek(static_cast<u32>(end));
            return 0;
        }
        for (u32 i = 0; i < count; ++i) {
            ReadU32BE(stream, m_Entries[i].m_Offset);
            ReadU32BE(stream, m_Entries[i].m_Id);
        }
        m_Count = count;
    }
    stream.Seek(static_cast<u32>(end));
    return 1;
}

CatalogRecord* CatalogFind(const ObjectCatalog* catalog, u32 id) {
    if (catalog == nullptr) return nullptr;
    for (u32 i = 0; i < catalog->GetCount(); ++i)
        if (catalog->GetEntry(i).m_Id == id) return catalog->Load(i);
    return nullptr;
}

CatalogRecord* CatalogLoad(const CatalogEntry& entry, const CatalogRecord* prototype, u32 blockStart) {
    if (prototype == nullptr) return nullptr;
    QVCStream* stream = OpenTitleSubStream(0);
    if (stream == nullptr) return nullptr;
    CatalogRecord* record = ReadRecord(*stream, entry, prototype, blockStart);
    delete stream;
    return record;
}

u32 TitleDataOffset() {
    const QVCString path = DataFilePath();
    QVCStream header(0, path.GetBuffer());
    if (!header.IsOpen()) {
        ReportCannotOpen(path);
        return 0;
    }
    return ReadTitleHeader(header, path);
}

QVCStream* OpenTitleSubStream(u32 offset) {
    // One opening of the file: its header is read through the stream, which then counts from the section.
    const QVCString path = DataFilePath();
    auto* stream = new (std::nothrow) QVCStream(0, path.GetBuffer());
    if (stream == nullptr) return nullptr;
    if (!stream->IsOpen()) {
        delete stream;
        ReportCannotOpen(path);
        return nullptr;
    }
    const u32 base = ReadTitleHeader(*stream, path);
    if (base == 0) {
        delete stream;
        return nullptr;
    }
    stream->Rebase(base + offset);
    stream->Seek(0);
    return stream;
}
