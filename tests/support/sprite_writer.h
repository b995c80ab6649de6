#pragma once

#include "record_writer.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace testsupport {

// A sprite boundary: a region mask (cell size 1, one row per line) and its outline, as the sprite record
// holds it after its boundary flag.
struct SpriteBoundaryRecord {
    std::int32_t m_OriginX = 0, m_OriginY = 0;
    std::int32_t m_ExtentX = 0, m_ExtentY = 0;
    std::uint16_t m_CellSize = 1;
    // Per row, the runs as (start, length) in cells.
    std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> m_Rows;
    std::vector<std::pair<std::int32_t, std::int32_t>> m_Outline;

    // A rectangle of w x h cells at the origin, with the outline of its border running so that the edge
    // normals point inward.
    static SpriteBoundaryRecord Box(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);

    void Write(RecordWriter& w) const;
};

} // namespace testsupport
