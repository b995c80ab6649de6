#pragma once

#include "foundation/root_object.h"
#include "foundation/string.h"
#include "foundation/types.h"

class QVCStream;

// A record of a catalogue: made from a prototype of its kind and read from the title data on demand.
class CatalogRecord : public QVCRootObject {
public:
    // A new record copied from the given one, or an empty one for null; null when memory runs out.
    virtual CatalogRecord* Create(const CatalogRecord* from) const = 0;
    virtual u16 Read(QVCStream& stream) = 0;
};

struct CatalogEntry {
    u32 m_Id = 0;
    u32 m_Offset = 0; // from the block start
};

// An index of records in the title data: ids and where each record lies. The records themselves are read
// one at a time when they are asked for.
class ObjectCatalog {
public:
    // Owns the prototype.
    ObjectCatalog(CatalogRecord* prototype, const char* name);
    ObjectCatalog(const ObjectCatalog&) = delete;
    ObjectCatalog& operator=(const ObjectCatalog&) = delete;
    ~ObjectCatalog();

    // Notes the block start, reads the block size and the entries, and leaves the stream at the block's
    // end. A block whose entries do not fit inside it, or that runs past the stream, is refused (0) with
    // the catalogue left empty and the stream at the block's end where it can be known.
    u16 Read(QVCStream& stream);

    u32 GetCount() const { return m_Count; }
    const CatalogEntry& GetEntry(u32 index) const { return m_Entries[index]; }
    u32 GetBlockStart() const { return m_BlockStart; }
    const CatalogRecord* GetPrototype() const { return m_Prototype; }
    const QVCString& GetName() const { return m_Name; }
    // The record of the entry at the index (the caller owns it), read through the catalogue's own stream
    // over the data file: opened at the first load and kept until the catalogue is read again. Null when the
    // index is out of range or the file cannot be opened.
    CatalogRecord* Load(u32 index) const;

private:
    void DropStream() const;

    mutable QVCStream* m_Stream = nullptr; // the data file from the section start; owned
    mutable u16 m_ClassHeaders = 0;        // the file header's class-header switch
    CatalogEntry* m_Entries = nullptr;
    u32 m_Count = 0;
    CatalogRecord* m_Prototype; // owned
    QVCString m_Name;
    u32 m_BlockStart = 0;
};

// The record of the first entry (in file order) with the id, read through the catalogue's stream; null when
// no entry has it or the data file cannot be opened (a record that reads badly is still given). The caller
// owns it.
CatalogRecord* CatalogFind(const ObjectCatalog* catalog, u32 id);
// The record of one entry.
CatalogRecord* CatalogLoad(const CatalogEntry& entry, const CatalogRecord* prototype, u32 blockStart);

// The file offset of the product-definition section of the title data file, read from the file's header
// (which also sets the class-header switch). 0 after reporting when the file cannot be opened or its
// header cannot be read.
u32 TitleDataOffset();
// A stream over the title data file whose position 0 lies at the section start + offset; null when the
// file cannot be opened (reported). The caller owns it.
QVCStream* OpenTitleSubStream(u32 offset);
