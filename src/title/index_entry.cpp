/*
 * Reads, copies and empties one index record with its two parallel heap arrays, the headings and
 * their skip indexes. Read and Assign both begin with Clear and set the heading count only once
 * both arrays are filled. A failure on the way ends in Clear again, so a record is either complete
 * or empty.
 */
#include "title/index_entry.h"

#include "foundation/stream.h"

#include <new>

CatalogRecord* IndexEntry::Create(const CatalogRecord* from) const {
    auto* entry = new (std::nothrow) IndexEntry;
    // The cast is unchecked, so from must be an IndexEntry; a null from gives an empty record.
    if (entry != nullptr && from != nullptr) entry->Assign(*static_cast<const IndexEntry*>(from));
    return entry;
}

u16 IndexEntry::Read(QVCStream& s) {
    Clear();
    ReadU32BE(s, m_Id);
    ReadString(s, m_Name);
    i32 count = 0;
    ReadI16(s, count);
    ReadU16BE(s, m_NextIndex);
    // Each heading takes at least four bytes.
    if (count < 0 || static_cast<u64>(count) * 4 > s.GetSize() - s.Tell()) {
        // With 10 bytes left, a count of 3 needs at least 12 and is refused before anything is
        // allocated.
        Clear();
        return 0;
    }
    if (count > 0) {
        m_Headings = new (std::nothrow) QVCString[count];
        m_SkipIndexes = new (std::nothrow) u16[count];
        if (m_Headings == nullptr || m_SkipIndexes == nullptr) {
            Clear();
            return 0;
        }
        for (i32 i = 0; i < count; ++i) {
            m_SkipIndexes[i] = 0;
            ReadString(s, m_Headings[i]);
            ReadU16BE(s, m_SkipIndexes[i]);
        }
        m_HeadingCount = count;
    }
    // The size check covers only the least a heading can take; longer texts can still run past the
    // end.
    if (s.HadShortRead()) {
        Clear();
        return 0;
    }
    return 1;
}

void IndexEntry::Assign(const IndexEntry& other) {
    // Clear would otherwise empty the source before it is copied.
    if (&other == this) return;
    Clear();
    m_Id = other.m_Id;
    m_Name = other.m_Name;
    m_NextIndex = other.m_NextIndex;
    if (other.m_HeadingCount > 0) {
        m_Headings = new (std::nothrow) QVCString[other.m_HeadingCount];
        m_SkipIndexes = new (std::nothrow) u16[other.m_HeadingCount];
        if (m_Headings == nullptr || m_SkipIndexes == nullptr) {
            Clear();
            return;
        }
        for (i32 i = 0; i < other.m_HeadingCount; ++i) {
            m_Headings[i] = other.m_Headings[i];
            m_SkipIndexes[i] = other.m_SkipIndexes[i];
        }
        m_HeadingCount = other.m_HeadingCount;
    }
}

void IndexEntry::Clear() {
    delete[] m_Headings;
    delete[] m_SkipIndexes;
    m_Headings = nullptr;
    m_SkipIndexes = nullptr;
    m_HeadingCount = 0;
    m_Id = 0;
    m_Name = QVCString();
    m_NextIndex = 0;
}
