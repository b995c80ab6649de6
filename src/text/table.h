#pragma once

#include "text/boxes.h"
#include "text/char_string.h"
#include "text/formats.h"

#include <memory>
#include <string>
#include <vector>

class QVCMarkupCommandTable;
class QVCSharedGlyphLoan;

// The rules, flag, alignments and span of a row or a cell; rules in device pixels.
struct QVCTableAttributes {
    i32 m_Above = 0, m_Below = 0, m_Left = 0, m_Right = 0;
    u16 m_I = 0;
    u32 m_Justify = 1;
    u16 m_Align = 0; // 0 top, 1 centre, 2 bottom
    u16 m_Span = 1;
};

struct QVCTableCell {
    std::unique_ptr<QVCTextBlockGlyph> m_Element; // none for an empty cell
    i32 m_ContentWidth = 0;
    i32 m_Overhead = 0; // rules and padding inside the cell's columns
    QVCTableAttributes m_Attributes;
    i32 m_LeftRule = 0, m_RightRule = 0; // merged with the neighbours'
};

struct QVCTableRow {
    std::vector<QVCTableCell> m_Cells;
    i32 m_Height = 0, m_Depth = 0;
    QVCTableAttributes m_Attributes;
    i32 m_AboveRule = 0, m_BelowRule = 0; // merged with the neighbours'
};

// The rows and cells of a table's content, its column widths and the markup of its lines. Built for each
// layout and each write.
class QVCTableLayout {
public:
    // Tables wider than this many columns are not solved: each n x n matrix stays below 128 KB.
    static constexpr i32 kMaxColumns = 181;

    // The border is in device pixels; cells are read in the style (which the layout keeps a pointer to).
    QVCTableLayout(QVCDeviceMetrics* device, QVCStyleState& style, i32 border, u32 justify);
    // Reads the content: row groups of cell groups, each cell's markup made an element.
    void Read(const char* content);
    // Solves the column widths for the table width (0: natural) within the available width (below 1: no
    // limit) and lays each element out at its cell's width; answers the table's width, 0 when unsolved.
    i32 Layout(i32 width, i32 available);
    // The markup of the table's lines, the elements lent to it.
    void Generate(std::string& markup, QVCSharedGlyphLoan& loan, i32 width);
    // The rows as the table command's content.
    void WriteContent(QVCCharString& out, u32 flags) const;
    void WriteRtf(QVCCharString& out, u32 flags) const;

    QVCDeviceMetrics* m_Device;
    QVCStyleState* m_Style;
    std::vector<QVCTableRow> m_Rows;
    u16 m_Columns = 0;
    std::vector<i32> m_Widths; // per column, once solved
    i32 m_Width = 0, m_Border;
    i32 m_Padding = 0;            // device pixels across
    QVCDimension m_PaddingLength; // 1/6 em of the table's font
    u32 m_Justify;

private:
    void MergeRules();
    void PartialRule(std::string& markup, const QVCTableRow& row, bool above) const;
    void WriteAttributes(QVCCharString& out, const QVCTableAttributes& a, u32 flags) const;
};

// A table: its nested text holds the generated lines of rules, spaces and cells.
class QVCTableGlyph : public QVCTextBlockGlyph {
public:
    // The width and border are lengths (0 width: the style's table width); the available width comes from
    // the first line of the builder's target when its frame has one column.
    QVCTableGlyph(const char* content, QVCTextBuilder& builder, QVCDimension width, QVCDimension border, u32 justify);
    QVCTableGlyph(const QVCTableGlyph& o);
    QVCGlyph* Clone() override { return new (std::nothrow) QVCTableGlyph(*this); }
    void WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics* device) override;

    QVCCharString m_Source;
    QVCStyleState m_Style;
    QVCDimension m_TableWidth, m_Border;
    u32 m_Justify;

private:
    void Build(i32 available);
};

void RegisterTableCommands(QVCMarkupCommandTable& table);
