#pragma once

#include "foundation/types.h"
#include "title/object_catalog.h"

// A place of the random tour: an "XREF" id and how long it is shown. The records of the "Tour" catalogue.
class TourRecord : public CatalogRecord {
public:
    CatalogRecord* Create(const CatalogRecord* from) const override;
    u16 Read(QVCStream& stream) override;

    u32 m_Id = 0xFFFFFFFFu;
    u32 m_DisplayMs = 0;
};
