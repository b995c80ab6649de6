/*
 * Writes sprites, their boundaries, clip rectangles and sprite pools as records. A pool writes a
 * class id and then a sprite; a sprite writes its display object, its own fields, an optional
 * boundary, its path and its script blocks. The boundary is the one part that is rearranged on the
 * way: its rows of runs become a single array of packed, linked entries.
 */
#include "sprite_writer.h"

namespace testsupport {

// Box(10, 20, 3, 2) gives two rows with the run (0, 3) and the outline (0,0), (0,2), (3,2), (3,0),
// relative to the origin. h must not be negative, since it becomes the row count.
SpriteBoundaryRecord SpriteBoundaryRecord::Box(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    SpriteBoundaryRecord r;
    r.m_OriginX = x;
    r.m_OriginY = y;
    r.m_ExtentX = w;
    r.m_ExtentY = h;
    r.m_Rows.assign(static_cast<std::size_t>(h), {{0u, static_cast<std::uint32_t>(w)}});
    r.m_Outline = {{0, 0}, {0, h}, {w, h}, {w, 0}};
    return r;
}

void SpriteBoundaryRecord::Write(RecordWriter& w) const {
    // The first run of every line comes first; further runs of a line follow, each found by its step.
    std::vector<std::uint32_t> runs(m_Rows.size());
    std::vector<std::uint32_t> extra;
    for (std::size_t line = 0; line < m_Rows.size(); ++line) {
        const auto& row = m_Rows[line];
        std::size_t previous = line;
        for (std::size_t k = 0; k < row.size(); ++k) {
            // Start in the top 10 bits, length in the next 10, and the low 12 left at zero for the
            // step. Start and length must stay below 1024, or the mask cuts them.
            const std::uint32_t packed = (row[k].first & 0x3FF) << 22 | (row[k].second & 0x3FF) << 12;
            if (k == 0) {
                runs[line] = packed;
                continue;
            }
            // The index this run will have once extra is joined behind the first runs.
            const std::size_t at = m_Rows.size() + extra.size();
            if (previous < runs.size()) runs[previous] |= static_cast<std::uint32_t>(at - previous) & 0xFFF;
            else extra[previous - runs.size()] |= static_cast<std::uint32_t>(at - previous) & 0xFFF;
            extra.push_back(packed);
            previous = at;
        }
    }
    // Joined only now, because the steps were counted on the first runs filling the front of the
    // array, one per line. An empty row keeps a zero entry there.
    runs.insert(runs.end(), extra.begin(), extra.end());
    w.Point(m_OriginX, m_OriginY).Point(m_ExtentX, m_ExtentY);
    w.U16(static_cast<std::uint16_t>(m_Rows.size())).U16(m_CellSize).U16(static_cast<std::uint16_t>(runs.size())).U16(1);
    for (std::uint32_t run : runs) w.U8(run & 0xFF).U8((run >> 8) & 0xFF).U8((run >> 16) & 0xFF).U8(run >> 24);
    w.U16(static_cast<std::uint16_t>(m_Outline.size()));
    for (const auto& [px, py] : m_Outline) w.Point(px, py);
}

void SpriteRecord::Write(RecordWriter& w) const {
    WriteDisplayObject(w, m_Object);
    w.I16(m_FrameCount).String(m_BaseName).Point(m_LoadFirst, m_LoadLast).U16(m_LoadOrder).Point(m_StartX, m_StartY);
    w.Rect(m_Clip[0], m_Clip[1], m_Clip[2], m_Clip[3]).Rect(m_Boundary[0], m_Boundary[1], m_Boundary[2], m_Boundary[3]);
    // The order of this list is the order in the record. The members must share one type for the
    // braced list to be deduced.
    for (std::int16_t v : {m_StartFrame, m_MsPerFrame, m_Flags, m_FileType, m_PathType, m_LinkType, m_AtEnd,
                           m_AtBoundary, m_WhenHit, m_State, m_Placement, m_SpeedX, m_SpeedY, m_Loops, m_EntrySide})
        w.I16(v);
    w.Point(m_HotX, m_HotY).I16(m_LinkId);
    // The flag is written even without a region; the boundary follows only when it is 1.
    w.U16(m_Region ? 1 : 0);
    if (m_Region) m_Region->Write(w);
    w.I16(static_cast<std::int16_t>(m_Path.size()));
    for (const auto& [x, y] : m_Path) w.Point(x, y);
    w.I16(static_cast<std::int16_t>(m_Blocks.size()));
    for (const BlockRecord& b : m_Blocks) WriteBlock(w, b);
}

void ClipRectRecord::Write(RecordWriter& w) const {
    WriteDisplayObject(w, m_Object);
    w.I16(m_MinDelay).I16(m_DelayRange).I16(static_cast<std::int16_t>(m_Ids.size()));
    for (std::int16_t id : m_Ids) w.I16(id);
    // Offsets have a count of their own, so their number may differ from that of the ids.
    w.I16(static_cast<std::int16_t>(m_Offsets.size()));
    for (const auto& [x, y] : m_Offsets) w.Point(x, y);
}

void SpritePoolRecord::Write(RecordWriter& w) const {
    w.I16(m_Name).I16(static_cast<std::int16_t>(m_Sprites.size()));
    for (const auto& [classId, sprite] : m_Sprites) {
        // SpriteRecord::Write leaves out the class id, so it is written here.
        w.U16(classId);
        sprite.Write(w);
    }
}

} // namespace testsupport
