#pragma once

// Index entries from records held in memory, read one at a time as the catalogue would, with a count of
// the loads. After a cap of loads it answers nothing, so that a walk that never ends shows as too many.

#include "foundation/stream.h"
#include "title/index_list.h"
#include "title_part_writer.h"

#include <cstdint>
#include <vector>

namespace testsupport {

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
