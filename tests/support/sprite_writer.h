#pragma once

#include "record_writer.h"
#include "script_writer.h"
#include "title_file_writer.h"

#include <cstdint>
#include <optional>
#include <string>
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

// A sprite's record after its class id: the display-object record, then the sprite's own fields.
struct SpriteRecord {
    DisplayObjectRecord m_Object;
    std::int16_t m_FrameCount = 0;
    std::string m_BaseName;
    std::int32_t m_LoadFirst = -1, m_LoadLast = -1;
    std::uint16_t m_LoadOrder = 0;
    std::int32_t m_StartX = 0, m_StartY = 0;
    std::int32_t m_Clip[4] = {0, 0, 0, 0};
    std::int32_t m_Boundary[4] = {0, 0, 0, 0};
    std::int16_t m_StartFrame = 0, m_MsPerFrame = 0, m_Flags = 0x80, m_FileType = 0, m_PathType = 0,
                 m_LinkType = 0, m_AtEnd = 0, m_AtBoundary = 0, m_WhenHit = 0, m_State = 0x52, m_Placement = 3,
                 m_SpeedX = 0, m_SpeedY = 0, m_Loops = 1, m_EntrySide = 0;
    std::int32_t m_HotX = -1, m_HotY = -1;
    std::int16_t m_LinkId = -1;
    std::optional<SpriteBoundaryRecord> m_Region;
    std::vector<std::pair<std::int32_t, std::int32_t>> m_Path;
    std::vector<BlockRecord> m_Blocks;

    void Write(RecordWriter& w) const;
};

// An idler area's record after its class id.
struct ClipRectRecord {
    DisplayObjectRecord m_Object;
    std::int16_t m_MinDelay = 0, m_DelayRange = 0;
    std::vector<std::int16_t> m_Ids;
    std::vector<std::pair<std::int32_t, std::int32_t>> m_Offsets;

    void Write(RecordWriter& w) const;
};

// The shared sprite pool's record: its name (a string-table index: the folder of its pictures), then a count
// and each sprite's class id and record.
struct SpritePoolRecord {
    std::int16_t m_Name = 0;
    std::vector<std::pair<std::uint16_t, SpriteRecord>> m_Sprites;

    void Write(RecordWriter& w) const;
};

} // namespace testsupport
