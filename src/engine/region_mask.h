#pragma once

#include "foundation/list.h"
#include "foundation/point.h"
#include "foundation/root_object.h"
#include "foundation/types.h"

class QVCOutputStream;
class QVCStream;

// A run-encoded shape for hit tests of objects that are not rectangles. Each line (a row, or a column
// when the rows flag is clear) is a chain of runs of cells; entries 0 to line count - 1 are the first runs
// of the lines. A run packs start (bits 31-22), length (21-12) and the step to the line's next run (11-0).
class QVCRegionMask : public QVCRootObject {
public:
    enum class LoadResult { kLoaded, kDropped };

    QVCRegionMask();
    QVCRegionMask(const QVCRegionMask&) = delete;
    QVCRegionMask& operator=(const QVCRegionMask&) = delete;
    ~QVCRegionMask() override;

    // Reads the mask record: origin, extent, line count, cell size, run count, rows flag, then the runs in
    // little-endian order. A mask that cannot be evaluated (no runs, a cell size below 1, fewer runs than
    // lines, runs missing from the data) is dropped.
    LoadResult Load(QVCStream& stream);

    virtual i16 HitTest(const QVCPoint* point) const;
    // The first point inside the mask on the line from `from` to `to` when `to` lies inside and `from`
    // does not; `from` otherwise.
    virtual void SegmentTest(QVCPoint* out, const QVCPoint* from, const QVCPoint* to) const;

    // Takes the runs (owned from here on).
    void SetRuns(u32* runs, u16 runCount, u16 lineCount);
    // Becomes a copy of other with runs of its own; false, and unchanged, when they cannot be allocated.
    // The further items belong to the subclasses that add them and are neither copied nor compared.
    bool Assign(const QVCRegionMask& other);
    // Same origin, extent, line count, cell size, rows flag, word and runs.
    bool Equals(const QVCRegionMask& other) const;

    QVCPoint m_Origin;
    QVCPoint m_Extent;
    u16 m_LineCount = 0;
    u16 m_CellSize = 2;
    u32* m_Runs = nullptr;
    u16 m_RunCount = 0;
    u16 m_Rows = 1;
    u16 m_Word = 1;
    QVCList m_Items;
};

// The mask record's reader and writer: origin and extent, the four 16-bit fields, then the runs as they
// stand (least significant byte first).
QVCStream& ReadRegionMask(QVCStream& s, QVCRegionMask& mask);
void WriteRegionMask(QVCOutputStream& s, const QVCRegionMask& mask);

// A run from its three fields.
inline constexpr u32 PackRegionRun(u32 start, u32 length, u32 step) {
    return (start & 0x3FF) << 22 | (length & 0x3FF) << 12 | (step & 0xFFF);
}
