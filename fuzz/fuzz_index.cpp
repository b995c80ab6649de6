#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/stream.h"
#include "index_source.h"
#include "quiet_reports.h"
#include "title/index_list.h"

// Reads arbitrary bytes as the index data manager's record, then a u16 count of index entry records,
// each a u16 length and its bytes, and opens every heading of the outline they make, row by row.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QuietReports().Clear();
    QVCStream stream(data, static_cast<u32>(size));
    IndexDataManager index;
    if (!index.Load(&stream)) return 0;
    u16 count = 0;
    ReadU16BE(stream, count);
    std::vector<std::vector<std::uint8_t>> records;
    for (u32 i = 0; i < count && !stream.HadShortRead(); ++i) {
        u16 length = 0;
        ReadU16BE(stream, length);
        std::vector<std::uint8_t> record(length);
        if (length != 0 && stream.Read(record.data(), length) != length) break;
        records.push_back(std::move(record));
    }
    testsupport::IndexSourceFixture source;
    source.SetRecords(std::move(records));
    source.m_Cap = 20000;
    index.SetSource(&source);
    index.LoadRoot();
    index.Recount();
    // Every heading opened in row order, as far as a few hundred rows go.
    for (i32 row = 0; row < index.GetCount() && row < 400; ++row) {
        IndexNode* node = index.GetRoot()->Find(row);
        if (node == nullptr) break;
        if (node->IsHeading() && !node->m_Open) {
            node->m_Open = 1;
            node->Expand(source);
            index.Recount();
        }
        std::unique_ptr<QVCDisplayObject> item(index.CreateItem(row));
    }
    return 0;
}
