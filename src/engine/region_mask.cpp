/*
 * Holds a shape as chains of packed runs and answers whether a point lies in it. Load and Assign
 * build a new run array and hand it to SetRuns, which frees the old one. HitTest follows one
 * line's chain, and SegmentTest calls it point by point, so a subclass's own HitTest shapes both
 * results.
 */
#include "engine/region_mask.h"

#include "foundation/stream.h"

#include <algorithm>
#include <new>

QVCRegionMask::QVCRegionMask() = default;

QVCRegionMask::~QVCRegionMask() {
    delete[] m_Runs;
}

// The array must come from new[] and must not be the one already held, which is freed first. A
// null array forces the run count to 0.
void QVCRegionMask::SetRuns(u32* runs, u16 runCount, u16 lineCount) {
    delete[] m_Runs;
    m_Runs = runs;
    m_RunCount = runs ? runCount : 0;
    m_LineCount = lineCount;
}

bool QVCRegionMask::Assign(const QVCRegionMask& other) {
    if (&other == this) return true;
    u32* runs = nullptr;
    if (other.m_Runs) {
        runs = new (std::nothrow) u32[other.m_RunCount ? other.m_RunCount : 1];
        if (runs == nullptr) return false;
        std::copy(other.m_Runs, other.m_Runs + other.m_RunCount, runs);
    }
    SetRuns(runs, other.m_RunCount, other.m_LineCount);
    m_Origin = other.m_Origin;
    m_Extent = other.m_Extent;
    m_CellSize = other.m_CellSize;
    m_Rows = other.m_Rows;
    m_Word = other.m_Word;
    return true;
}

bool QVCRegionMask::Equals(const QVCRegionMask& other) const {
    if (m_Origin != other.m_Origin || m_Extent != other.m_Extent || m_LineCount != other.m_LineCount ||
        m_CellSize != other.m_CellSize || m_RunCount != other.m_RunCount || m_Rows != other.m_Rows ||
        m_Word != other.m_Word)
        return false;
    // With no runs on either side, a null array and an allocated empty one count as equal.
    if (m_RunCount == 0) return true;
    if (m_Runs == nullptr || other.m_Runs == nullptr) return m_Runs == other.m_Runs;
    return std::equal(m_Runs, m_Runs + m_RunCount, other.m_Runs);
}

QVCRegionMask::LoadResult QVCRegionMask::Load(QVCStream& s) {
    ReadU32BE(s, m_Origin.x);
    ReadU32BE(s, m_Origin.y);
    ReadU32BE(s, m_Extent.x);
    ReadU32BE(s, m_Extent.y);
    u16 runCount = 0;
    ReadU16BE(s, m_LineCount);
    ReadU16BE(s, m_CellSize);
    ReadU16BE(s, runCount);
    ReadU16BE(s, m_Rows);

    // A count beyond the runs the stream holds is damage: the mask keeps those it holds, and the stream is
    // read to its end as the whole count would have read it.
    const u32 held = s.Remaining() / 4;
    const bool cut = runCount > held;
    if (cut) {
        ReportDamagedRecord();
        runCount = static_cast<u16>(held);
    }
    // When the allocation fails the loop still consumes the runs, so the stream ends up in the
    // same place; SetRuns then sets the count to 0 and the mask is dropped.
    auto* runs = new (std::nothrow) u32[runCount ? runCount : 1];
    bool complete = !cut;
    for (u32 i = 0; i < runCount; ++i) {
        u8 b[4] = {};
        if (s.Read(b, 4) != 4) complete = false;
        if (runs) runs[i] = u32(b[0]) | u32(b[1]) << 8 | u32(b[2]) << 16 | u32(b[3]) << 24;
    }
    if (cut) {
        u8 rest[4];
        s.Read(rest, sizeof rest);
    }
    SetRuns(runs, runCount, m_LineCount);
    // The fields read stay in the mask even when it is dropped. The line count may not exceed the
    // run count because HitTest uses a line's number as the index of its first run.
    const bool usable =
        complete && m_RunCount > 0 && static_cast<i16>(m_CellSize) > 0 && m_LineCount <= m_RunCount;
    return usable ? LoadResult::kLoaded : LoadResult::kDropped;
}

i16 QVCRegionMask::HitTest(const QVCPoint* point) const {
    if (point == nullptr || m_Runs == nullptr) return 0;
    const i64 cell = static_cast<i16>(m_CellSize);
    if (cell <= 0) return 0;
    const i64 dx = i64(point->x) - m_Origin.x;
    const i64 dy = i64(point->y) - m_Origin.y;
    const i64 line = (m_Rows ? dy : dx) / cell;
    const i64 along = (m_Rows ? dx : dy) / cell;
    if (line < 0 || line >= m_LineCount) return 0;
    // A position before the line's start, taken as unsigned, lies past every run.
    const u64 position = along < 0 ? ~u64(0) : u64(along);
    // Start 3, length 4, step 5 covers cells 3 to 6: cell 2 answers 0, and cell 7 moves on five
    // entries. Stopping at a start beyond the position needs a line's runs in ascending order. A
    // step of 0 ends the chain; other steps go forward, so the loop ends.
    for (u32 i = static_cast<u32>(line); i < m_RunCount;) {
        const u32 run = m_Runs[i];
        const u32 start = run >> 22;
        const u32 length = (run >> 12) & 0x3FF;
        const u32 step = run & 0xFFF;
        if (position < start) return 0;
        if (position < u64(start) + length) return 1;
        if (step == 0) return 0;
        i += step;
    }
    return 0;
}

void QVCRegionMask::SegmentTest(QVCPoint* out, const QVCPoint* from, const QVCPoint* to) const {
    if (out == nullptr || from == nullptr || to == nullptr) return;
    *out = *from;
    // The result may share its object with from but not with to, which the copy above would
    // overwrite before it is read here.
    if (*from == *to || !HitTest(to) || HitTest(from)) return;
    QVCPoint p = *from;
    const i64 dx = to->x > from->x ? i64(to->x) - from->x : i64(from->x) - to->x;
    const i64 dy = to->y > from->y ? i64(to->y) - from->y : i64(from->y) - to->y;
    const i32 sx = to->x > from->x ? 1 : -1;
    const i32 sy = to->y > from->y ? 1 : -1;
    // Steps along the longer axis; the error term (doubled) says when the shorter one moves too.
    const bool alongX = dx >= dy;
    const i64 longer = alongX ? dx : dy, shorter = alongX ? dy : dx;
    i32& major = alongX ? p.x : p.y;
    i32& minor = alongX ? p.y : p.x;
    const i32 majorStep = alongX ? sx : sy, minorStep = alongX ? sy : sx;
    // For dx 4 and dy 2 the error starts at 0 and the walk visits offsets (1,1), (2,1), (3,2) and
    // (4,2), ending exactly on the target.
    i64 error = 2 * shorter - longer;
    for (i64 i = 0; i < longer; ++i) {
        major += majorStep;
        if (error >= 0) {
            minor += minorStep;
            error -= 2 * longer;
        }
        error += 2 * shorter;
        if (HitTest(&p)) break;
    }
    *out = p;
}

QVCStream& ReadRegionMask(QVCStream& s, QVCRegionMask& mask) {
    mask.Load(s);
    return s;
}

// Neither m_Word nor m_Items is part of the record.
void WriteRegionMask(QVCOutputStream& s, const QVCRegionMask& mask) {
    WritePoint(s, mask.m_Origin);
    WritePoint(s, mask.m_Extent);
    WriteU16BE(s, mask.m_LineCount);
    WriteU16BE(s, mask.m_CellSize);
    WriteU16BE(s, mask.m_RunCount);
    WriteU16BE(s, mask.m_Rows);
    for (u16 i = 0; i < mask.m_RunCount && mask.m_Runs; ++i) {
        const u32 run = mask.m_Runs[i];
        // Start 3, length 4, step 5 packs to 0x00C04005 and goes out as 05 40 C0 00.
        const u8 bytes[4] = {static_cast<u8>(run), static_cast<u8>(run >> 8), static_cast<u8>(run >> 16),
                             static_cast<u8>(run >> 24)};
        s.Write(bytes, 4);
    }
}
