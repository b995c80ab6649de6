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

} // namespace

ObjectCatalog::ObjectCatalog(CatalogRecord* prototype, const char* name) : m_Prototype(prototype), m_Name(name) {}

ObjectCatalog::~ObjectCatalog() {
    delete[] m_Entries;
    delete m_Prototype;
}

u16 ObjectCatalog::Read(QVCStream& stream) {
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
        if (catalog->GetEntry(i).m_Id == id)
            return CatalogLoad(catalog->GetEntry(i), catalog->GetPrototype(), catalog->GetBlockStart());
    return nullptr;
}

CatalogRecord* CatalogLoad(const CatalogEntry& entry, const CatalogRecord* prototype, u32 blockStart) {
    if (prototype == nullptr) return nullptr;
    QVCStream* stream = OpenTitleSubStream(0);
    if (stream == nullptr) return nullptr;
    CatalogRecord* record = prototype->Create(nullptr);
    if (record != nullptr) {
        stream->Seek(entry.m_Offset + blockStart);
        record->Read(*stream);
    }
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

QVCStream* OpenTitleSubStream(u32 offset) {
    const u32 base = TitleDataOffset();
    if (base == 0) return nullptr;
    const QVCString path = DataFilePath();
    auto* stream = new (std::nothrow) QVCStream(base + offset, path.GetBuffer());
    if (stream == nullptr) return nullptr;
    if (!stream->IsOpen()) {
        delete stream;
        ReportCannotOpen(path);
        return nullptr;
    }
    stream->Seek(0);
    return stream;
}
