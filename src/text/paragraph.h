#pragma once

#include "foundation/colour.h"
#include "foundation/rect.h"
#include "text/formats.h"
#include "text/glyph.h"

#include <vector>

class QVCParagraph;
class QVCSlate;
class QVCText;

// Where a line whose top lies at a running y goes.
struct QVCLineSlot {
    i32 m_X = 0;     // the column's left edge
    i32 m_Y = 0;     // inside the column
    i32 m_Width = 0; // 0 or less: unbounded
    i32 m_Room = 0;  // left below y
    i16 m_Column = -1; // -1: the frame is full
    u16 m_AtTop = 1;
    u16 m_Last = 1;
};

// The shape a text is laid out into: one running y mapped to places for lines.
class QVCTextFrame {
public:
    virtual ~QVCTextFrame() = default;
    virtual QVCTextFrame* Clone() const = 0;
    virtual void GetLineSlot(i32 y, QVCLineSlot& slot) const = 0;
    virtual u16 Contains(i32 x, i32 y) const = 0;
    // Paragraphs follow one another strictly downwards.
    virtual u16 IsSingleColumn() const = 0;
    virtual void DrawColumnFrames(QVCSlate* slate, i32 x, i32 y, QVCColour colour) const;
};

// Equal columns side by side: y in [0, height) is column 0, [height, 2 x height) column 1 and so on. A
// width of 0 or less gives unbounded lines; a height below 1 is unlimited.
class QVCColumnFrame : public QVCTextFrame {
public:
    QVCColumnFrame(i32 width, i32 height, u16 count, i32 gap);
    QVCTextFrame* Clone() const override;
    void GetLineSlot(i32 y, QVCLineSlot& slot) const override;
    u16 Contains(i32 x, i32 y) const override;
    u16 IsSingleColumn() const override { return m_Count == 1; }
    void DrawColumnFrames(QVCSlate* slate, i32 x, i32 y, QVCColour colour) const override;

    i32 m_Width;
    i32 m_Height;
    u16 m_Count;
    i32 m_Gap;
};

// Extra x before a glyph.
struct QVCKern {
    i32 m_Index;
    i32 m_Extra;
};

class QVCTextLine {
public:
    explicit QVCTextLine(QVCParagraph* paragraph) : m_Paragraph(paragraph) {}
    QVCRect GetRect() const { return QVCRect(m_Rect[0], m_Rect[1], m_Rect[2], m_Rect[3]); }

    QVCParagraph* m_Paragraph;
    i32 m_First = 0;
    i32 m_End = 0; // exclusive
    std::vector<QVCKern> m_Adjustments; // justification gaps
    i32 m_Width = 0;
    i32 m_Height = 0;
    i32 m_Depth = 0;
    i32 m_Stretchables = 0;
    i32 m_Figures = 0;
    i32 m_X = 0;
    i32 m_Baseline = 0;
    u16 m_FigureLine = 0;
    i32 m_Rect[4] = {}; // left, top, right, bottom; right and bottom exclusive
    i32 m_RunningTop = 0; // the running y of the line's top
    QVCTextLine* m_Prev = nullptr;
    QVCTextLine* m_Next = nullptr;
};

// The measures of a range of glyphs.
struct QVCRangeMetrics {
    i32 m_Width = 0;
    i32 m_Height = 0;
    i32 m_Depth = 0;
    i32 m_Stretchables = 0;
    i32 m_Figures = 0;
};

// A paragraph of glyphs with their format runs, laid out into lines.
class QVCParagraph {
public:
    QVCParagraph(QVCText* text, std::vector<QVCGlyphRef>&& glyphs, std::vector<QVCFormatRun>&& runs,
                 std::vector<QVCKern>&& kerns, const QVCParFormat& format);
    QVCParagraph(const QVCParagraph&) = delete;
    QVCParagraph& operator=(const QVCParagraph&) = delete;
    ~QVCParagraph();

    // Lays the paragraph out from the line holding start (all of it when y is not its stored top),
    // advancing y past it. 0 when it ran out of frame.
    u16 Layout(i32& y, i32 start);
    // Clip modes: 0 lines meeting the clip, 1 lines between its top and bottom, 2 lines wholly inside.
    void Draw(QVCSlate* slate, i32 x, i32 y, const QVCRect* clip, u16 clipMode);
    QVCRect GetRect() const;
    void Move(i32 dy);
    // The line holding a character position. A position where one line ends and the next begins is the next
    // line's start, or, with line-end affinity, the end of the line that ends there.
    QVCTextLine* LineOf(i32 character, u16 lineEndAffinity = 0) const;
    // The measured width of the line's characters before the character.
    i32 LineX(const QVCTextLine* line, i32 character);
    // The character at an x offset from the line's start.
    i32 CharAtX(const QVCTextLine* line, i32 dx, u16 round);
    // The room above and below the line's baseline, without the paragraph's space above or below.
    void LineSpace(const QVCTextLine* line, i32* above, i32* below);
    // The character under (x, y) of a line, or -1.
    i32 HitTestLine(const QVCTextLine* line, i32 x, i32 y, i32* outX, i32* outBaseline, u16 round, u16 exact);
    // The run covering a character, with its start and end; past the last run, the first.
    const QVCFormatRun* RunOf(i32 character, i32* start, i32* end) const;
    // Gives a range the format, splitting and joining runs.
    void SetFormat(i32 from, i32 to, const QVCCharFormat& format);
    // Measures a range as the lines draw it.
    void Measure(i32 first, i32 end, const QVCTextLine* line, QVCRangeMetrics& out);
    // Drops the lines and the break table (after the glyphs changed).
    void Invalidate();
    // Drops the lines only, so that the next layout starts afresh with the measures kept.
    void ForgetLines();

    // No layout reached it: it comes after a paragraph that did not fit.
    bool IsUnreached() const { return m_FirstLine == nullptr && m_Top == kNotLaidOut; }

    u32 GetGlyphCount() const { return static_cast<u32>(m_Glyphs.size()); }
    QVCDeviceMetrics* GetDevice() const;

    QVCText* m_Text;
    std::vector<QVCGlyphRef> m_Glyphs;
    QVCParFormat m_Format;
    std::vector<QVCFormatRun> m_Runs;
    std::vector<QVCKern> m_Kerns;
    QVCTextLine* m_FirstLine = nullptr;
    QVCTextLine* m_LastLine = nullptr;
    struct BreakEntry {
        i32 m_Index;
        i32 m_Width; // of the chunk that ends here; -32767 until measured
    };
    std::vector<BreakEntry> m_Breaks;
    static constexpr i32 kNotLaidOut = -2147483647 - 1;
    i32 m_Top = kNotLaidOut;
    QVCParagraph* m_Prev = nullptr;
    QVCParagraph* m_Next = nullptr;

private:
    struct RenderTarget;
    void Render(RenderTarget* target, const QVCTextLine* line, i32 first, i32 end, i32 lastOfLine,
                bool figureLine, bool resetStretch, QVCRangeMetrics& out);
    void MakeBreaks();
    // The first break entry after an index.
    std::size_t FirstBreakAfter(i32 index) const;
    i32 MeasureWidth(i32 first, i32 end);
    struct PrefixWidths;
    // MeasureWidth from one start, answered from glyph widths summed once for a whole layout.
    i32 MeasureWidth(PrefixWidths& widths, i32 first, i32 end);
    i32 FindLineEnd(i32 start, i32 available, PrefixWidths& widths);
    void DeleteLinesFrom(QVCTextLine* line);
    void AppendLine(QVCTextLine* line);
    void Justify(QVCTextLine* line, i32 available);
    u16 PlaceFigures(QVCTextLine* line, i32& y);
    bool IsSpaceChar(i32 index) const;
    i32 SearchLine(const QVCTextLine* line, i32 dx, u16 round, i32* at);
};

// The line after or before, across paragraphs; the counters (when given) follow the paragraphs and lines
// passed.
QVCTextLine* NextLine(QVCTextLine* line, i32* paragraphs = nullptr, i32* lines = nullptr);
QVCTextLine* PrevLine(QVCTextLine* line, i32* paragraphs = nullptr, i32* lines = nullptr);

// Each part |total| / n, the first |total| mod n one more, all with the sign of total.
void DistributeEvenly(i32 total, i32* out, i32 n);
// Joins r into acc; empty rectangles add nothing.
void JoinRect(QVCRect& acc, const QVCRect& r);
// Whether two rectangles (left, top, right, bottom) overlap; the common part, or zeros, into out.
bool IntersectRects(const i32* a, const i32* b, i32* out);
