#pragma once

#include "foundation/string.h"
#include "foundation/types.h"
#include "title/object_catalog.h"

// An entry of the index: the place it leads to, its text and the headings above it. The records of the
// "Index" catalogue.
class IndexEntry : public CatalogRecord {
public:
    IndexEntry() = default;
    IndexEntry(const IndexEntry&) = delete;
    IndexEntry& operator=(const IndexEntry&) = delete;
    ~IndexEntry() override { Clear(); }

    CatalogRecord* Create(const CatalogRecord* from) const override;
    // Id, name, heading count, next index, then count x {heading, skip index}. 0 (and empty) when the
    // count is negative or the record runs past the stream.
    u16 Read(QVCStream& stream) override;
    void Assign(const IndexEntry& other);
    void Clear();

    u32 m_Id = 0;
    QVCString m_Name;
    i32 m_HeadingCount = 0;
    u16 m_NextIndex = 0;
    QVCString* m_Headings = nullptr; // owned, heading level 1 first
    u16* m_SkipIndexes = nullptr;    // owned
};
