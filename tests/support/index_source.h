#pragma once

// Index entries from records held in memory, read one at a time as the catalogue would, with a count of
// the loads. After a cap of loads it answers nothing, so that a walk that never ends shows as too many.

#include "foundation/stream.h"
#include "title/index_list.h"
#include "title_part_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Loads the first rows of the outline and puts row r at (0, 16 r), the given width wide, as drawing them
// would.
inline void PlaceRows(IndexDataManager& index, i32 count, i32 width) {
    for (i32 r = 0; r < index.GetCount() && r < count; ++r) {
        index.EnsureLoaded(r);
        if (IndexListItem* row = index.CachedRow(r)) index.PlaceItem(row, QVCRect(0, 16 * r, width, 16 * r + 16));
    }
}

// The visible rows of an outline, each as its indent and text ("+" an open heading, "-" a closed one).
inline std::vector<std::string> OutlineRows(IndexNode* root, i32 count) {
    std::vector<std::string> rows;
    for (i32 r = 0; r < count; ++r) {
        IndexNode* n = root ? root->Find(r) : nullptr;
        if (n == nullptr) {
            rows.push_back("?");
            continue;
        }
        const std::string mark = n->IsHeading() ? (n->m_Open ? "+" : "-") : "";
        rows.push_back(std::string(2 * (n->m_Level - root->m_Level - 1), ' ') + mark + n->m_Text.GetBuffer());
    }
    return rows;
}

class IndexSourceFixture : public IndexEntrySource {
public:
    void Set(const std::vector<IndexEntryRecord>& entries) {
        m_Records.clear();
        for (const IndexEntryRecord& e : entries) m_Records.push_back(IndexEntryBytes(e));
        m_Loads = 0;
    }
    void SetRecords(std::vector<std::vector<std::uint8_t>> records) {
        m_Records = std::move(records);
        m_Loads = 0;
    }
    // Keeps only the first bytes of a record.
    void Cut(std::size_t index, std::size_t bytes) { m_Records.at(index).resize(bytes); }
    int Loads() const { return m_Loads; }

    u32 GetCount() const override { return static_cast<u32>(m_Records.size()); }
    IndexEntry* LoadEntry(u32 index) const override {
        if (index >= m_Records.size() || ++m_Loads > m_Cap) return nullptr;
        const std::vector<std::uint8_t>& r = m_Records[index];
        QVCStream s(r.data(), static_cast<u32>(r.size()));
        auto* entry = new IndexEntry;
        if (!entry->Read(s)) {
            delete entry;
            return nullptr;
        }
        return entry;
    }

    int m_Cap = 1000000;

private:
    std::vector<std::vector<std::uint8_t>> m_Records;
    mutable int m_Loads = 0;
};

} // namespace testsupport
