#pragma once

#include "foundation/colour.h"
#include "foundation/types.h"
#include "graphics/font.h"

#include <vector>

struct QVCCharString;

// A length in 1/65536 point, 72.27 points to the inch; 0 means "not set" where a length is optional.
using QVCDimension = i32;

enum QVCUnit : u32 {
    kUnitPt = 0,
    kUnitPc = 1,
    kUnitIn = 2,
    kUnitBp = 3,
    kUnitCm = 4,
    kUnitMm = 5,
    kUnitDd = 6,
    kUnitCc = 7,
    kUnitSp = 8,
    kUnitXp = 9,  // a device pixel across
    kUnitYp = 10, // a device pixel down
    kUnitTw = 11,
    kUnitEm = 12, // the font's ascent + descent, in pixels down
    kUnitCount = 13
};

// Truncated towards zero and clamped to the 32-bit range; 0 for NaN.
i32 TruncateToI32(double v);
// A null device is the screen, a null font the default font. Values beyond the 32-bit range are clamped.
QVCDimension DimensionFromValue(double value, u32 unit, QVCDeviceMetrics* device = nullptr,
                                QVCFont* font = nullptr);
double DimensionToValue(QVCDimension d, u32 unit, QVCDeviceMetrics* device = nullptr, QVCFont* font = nullptr);
// The value in the unit, rounded half away from zero.
i32 DimensionToPixels(QVCDimension d, u32 unit, QVCDeviceMetrics* device = nullptr, QVCFont* font = nullptr);
// The unit of a two-letter name ("pt", "cm", ...), kUnitCount when none.
u32 UnitByName(const char* name);
// A number with an optional two-letter unit. 0 when two letters follow that name no unit (the default
// unit is then used), else 1.
u16 ParseDimension(QVCDimension* out, const char* text, u32 defaultUnit, QVCDeviceMetrics* device = nullptr,
                   QVCFont* font = nullptr);
// "0"; with option 0x200 or 0x400 whole device pixels (across when horizontal), "bp" after them with 0x400;
// otherwise whole twips, clamped to the 16-bit range, and "tw".
void WriteDimension(QVCCharString& out, QVCDimension d, u32 options, bool horizontal,
                    QVCDeviceMetrics* device = nullptr);
// Red x 65536 + green x 256 + blue.
u32 PackColour(const QVCColour& c);

// The look of a run of characters.
class QVCCharFormat {
public:
    enum : u16 {
        kMaskText = 0x01,
        kMaskHighText = 0x02,
        kMaskBack = 0x04,
        kMaskHighBack = 0x08,
        kMaskRule = 0x10,
        kMaskTransparent = 0x20,
        kMaskOffset = 0x40,
        kMaskHighlight = 0x80,
        kMaskAll = 0xFFFF
    };
    QVCCharFormat();
    void Merge(const QVCCharFormat& source, u16 mask);
    // The rule colour does not count.
    bool operator==(const QVCCharFormat& o) const;
    bool operator!=(const QVCCharFormat& o) const { return !(*this == o); }

    QVCColour m_TextColour;
    QVCColour m_HighTextColour;
    QVCColour m_BackColour;
    QVCColour m_HighBackColour;
    QVCColour m_RuleColour;
    u32 m_Transparent = 1;
    QVCDimension m_Offset = 0; // negative raises, positive lowers
    u16 m_Highlight = 0;
    u16 m_Ess = 0;
};

// A format and the number of glyphs it covers.
struct QVCFormatRun {
    QVCCharFormat m_Format;
    u32 m_Length = 0;
};

// Indents by line: each entry holds for its number of lines; a negative count never ends.
struct QVCIndentEntry {
    QVCDimension m_Indent;
    i32 m_Lines;
};
class QVCIndentTable {
public:
    QVCIndentTable() = default;
    QVCIndentTable(QVCDimension first, i32 firstLines);
    QVCIndentTable(QVCDimension first, i32 firstLines, QVCDimension second, i32 secondLines);
    void Add(QVCDimension indent, i32 lines);
    // The indent of line k; 0 past the end.
    QVCDimension IndentFor(i32 line) const;
    // Adds the other table's indents line by line; equal neighbours join.
    void MergeWith(const QVCIndentTable& other);
    void Clear() { m_Entries.clear(); }
    bool Empty() const { return m_Entries.empty(); }
    const std::vector<QVCIndentEntry>& Entries() const { return m_Entries; }

private:
    std::vector<QVCIndentEntry> m_Entries;
};

// The layout of a paragraph. Justifications: 0 left, 1 centre, 2 right, 3 full.
class QVCParFormat {
public:
    enum : u16 {
        kMaskJustify = 0x0001,
        kMaskFigureJustify = 0x0002,
        kMaskLeftIndents = 0x0004,
        kMaskRightIndents = 0x0008,
        kMaskMinLine = 0x0010,
        kMaskMaxLine = 0x0020,
        kMaskLeading = 0x0040,
        kMaskGrid = 0x0080,
        kMaskFont = 0x0100,
        kMaskSpaceAbove = 0x0200,
        kMaskSpaceBelow = 0x0400,
        kMaskGlyphMetrics = 0x0800,
        kMaskTableWidth = 0x1000,
        kMaskAll = 0xFFFF
    };
    QVCParFormat();
    void Merge(const QVCParFormat& source, u16 mask);
    // No space above or below, leading, line limits or grid: each line right below the one before.
    void ClearLineDistances();

    u32 m_Justify = 0;
    u32 m_FigureJustify = 0;
    QVCIndentTable m_LeftIndents;
    QVCIndentTable m_RightIndents;
    QVCDimension m_MinLine = 0;
    QVCDimension m_MaxLine = 0;
    QVCDimension m_Leading = 0;
    i32 m_Grid = 0;
    QVCFont* m_Font; // the default font
    QVCDimension m_SpaceAbove = 0;
    QVCDimension m_SpaceBelow = 0;
    u16 m_GlyphMetrics = 0;
    QVCDimension m_TableWidth = 0;
};

class QVCGlyph;

// The style in force while a text is built.
class QVCStyleState {
public:
    enum : u32 { kCaseNone = 0, kCaseLower = 1, kCaseUpper = 2, kCaseSmallCaps = 3 };
    QVCStyleState();

    // The font of the description, found again when the description changed.
    QVCFont* GetFont();
    void SetFont(QVCFont* font);
    // Copies the chosen fields (QVCFontDesc::CopyFields mask) and marks the font to be found again.
    void SetFontFields(const QVCFontDesc& desc, u16 mask);
    // 1 when the state changed, 0 when it already was so.
    u16 SetSuperscript(bool on, QVCDeviceMetrics* device);
    u16 SetSubscript(bool on, QVCDeviceMetrics* device);
    void SetCaseMode(u32 mode);
    void SetLetterSpacing(QVCDimension spacing);
    void SetMathItalic(u16 on);
    // Changes a glyph as the case mode and the italics ask; answers the extra space before it, in device
    // pixels across. The glyph may be replaced.
    i32 TransformGlyph(QVCGlyph*& glyph, QVCDeviceMetrics* device);

    QVCFont* m_FontRef = nullptr;
    QVCFontDesc m_FontDesc;
    QVCCharFormat m_CharFormat;
    QVCParFormat m_ParFormat;
    u16 m_FontStale = 1;
    u16 m_Superscript = 0;
    u16 m_Subscript = 0;
    i32 m_SavedSize = 12;
    u32 m_Flags = 0;
    u16 m_PerGlyph = 0;
    u32 m_CaseMode = kCaseNone;
    QVCDimension m_LetterSpacing = 0;
    u16 m_SkipNext = 0;
    u16 m_MathItalic = 0;

private:
    void UpdatePerGlyph();
    u16 SetScript(u16& which, u16& other, bool on, bool raise, QVCDeviceMetrics* device);
};
