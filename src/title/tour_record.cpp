/*
 * Reads and copies tour records, each two big-endian 32-bit values: the id, then the milliseconds.
 */
#include "title/tour_record.h"

#include "foundation/stream.h"

#include <new>

CatalogRecord* TourRecord::Create(const CatalogRecord* from) const {
    auto* record = new (std::nothrow) TourRecord;
    // The cast is unchecked; from must be a TourRecord.
    if (record != nullptr && from != nullptr) *record = *static_cast<const TourRecord*>(from);
    return record;
}

u16 TourRecord::Read(QVCStream& s) {
    ReadU32BE(s, m_Id);
    ReadU32BE(s, m_DisplayMs);
    return s.HadShortRead() ? 0 : 1;
}
