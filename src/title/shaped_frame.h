#pragma once

#include "text/paragraph.h"

#include <vector>

// One sample of an outline: the line at height y starts at x and is width wide.
struct ShapePoint {
    i32 m_X = 0;
    i32 m_Y = 0;
    i32 m_Width = 0;
};
using ShapeOutline = std::vector<ShapePoint>;

// A text frame whose lines follow an outline of samples in order of y, sampled at a line's top and at the
// probe depth below it. Column bands of one outline height stand side by side, each holding the outline.
class ShapedTextFrame : public QVCTextFrame {
public:
    ShapedTextFrame(const ShapeOutline* outline, u16 owns, i16 columns, i32 gap, i16 probeDepth);
    ShapedTextFrame(const ShapedTextFrame&) = delete;
    ShapedTextFrame& operator=(const ShapedTextFrame&) = delete;
    ~ShapedTextFrame() override;

    // Shares the outline without owning it.
    QVCTextFrame* Clone() const override;
    void GetLineSlot(i32 y, QVCLineSlot& slot) const override;
    u16 Contains(i32 x, i32 y) const override;
    u16 IsSingleColumn() const override { return m_ColumnCount == 1; }
    void DrawColumnFrames(QVCSlate* slate, i32 x, i32 y, QVCColour colour) const override;

    i32 GetMaxPointWidth() const;
    i32 GetMaxPointY() const;
    i32 GetColumnWidth() const { return m_ColumnWidth; }
    i32 GetColumnHeight() const { return m_ColumnHeight; }

private:
    // The first index whose y is not below y when the outline is in order, else 0.
    std::size_t FirstNotBelow(i32 y) const;

    i32 m_ColumnWidth = 0;
    i32 m_ColumnHeight = 0;
    i16 m_ColumnCount = 1;
    i32 m_Gap = 0;
    i16 m_ProbeDepth = 0;
    const ShapeOutline* m_Outline; // never null
    u16 m_OwnsOutline;
    bool m_Ordered = true; // the samples' y never decreases
};
