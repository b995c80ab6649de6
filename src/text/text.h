#pragma once

#include "foundation/rect.h"
#include "text/glyph.h"

#include <vector>

class QVCCharFormat;
class QVCDeviceMetrics;
class QVCFontDesc;
class QVCParFormat;
class QVCParagraph;
class QVCSlate;
class QVCText;
class QVCTextFrame;

// A place in a text: before glyph m_Char of paragraph m_Para; the glyph count is the paragraph's end.
// 0x7fffffff in both stands for the end of the text.
struct QVCTextPos {
    static constexpr i32 kEnd = 0x7fffffff;
    i32 m_Para = 0;
    i32 m_Char = 0;

    void Normalise(const QVCText& text);
    // One character on or back across paragraph ends; false at the ends of the text.
    bool Next(const QVCText& text);
    bool Prev(const QVCText& text);
    bool operator==(const QVCTextPos& o) const { return m_Para == o.m_Para && m_Char == o.m_Char; }
};

// Positions an editor keeps in a text; the edits move them so that each keeps pointing at the same place.
struct QVCTextPosArray {
    std::vector<QVCTextPos> m_Items;

    u32 Count() const { return static_cast<u32>(m_Items.size()); }
    QVCTextPos& operator[](u32 index) { return m_Items[index]; }
    const QVCTextPos& operator[](u32 index) const { return m_Items[index]; }
    void Add(const QVCTextPos& pos) { m_Items.push_back(pos); }
};

// The word-class function: for class 0 the class of a character (0 none, 1 word, 2 number, 3 other
// scripts), for classes 1-3 how the character takes part in a word of that class: bit 1 may start it, bit 2
// the word goes on through it, bit 4 may end it.
using QVCWordClassFunction = u16 (*)(u16 c, u16 wordClass);
// The process-wide word-class function; it starts as QVCText::WordClass.
extern QVCWordClassFunction WordClassHook;

// A laid-out text: paragraphs of glyphs in a frame, for one output device.
class QVCText : public QVCTextEventHandler {
public:
    enum : u32 { kPlain = 0, kMarkup = 2 };

    // Empty, on the shared unbounded frame, for the screen.
    QVCText();
    QVCText(QVCTextFrame* frame, bool owns);
    QVCText(const char* text, u32 format, i32 width, i32 height, u16 columns, i32 gap,
            QVCDeviceMetrics* device = nullptr);
    QVCText(const char* text, u32 format, QVCTextFrame* frame, u16 owns, QVCDeviceMetrics* device = nullptr);
    QVCText(const QVCText&) = delete;
    QVCText& operator=(const QVCText&) = delete;
    ~QVCText() override;

    // Replaces the content and the frame (owned columns of these measures); answers the status.
    u16 SetTextInColumns(const char* text, u32 format, i32 width, i32 height, u16 columns, i32 gap,
                         QVCDeviceMetrics* device = nullptr);
    u16 SetTextInFrame(const char* text, u32 format, QVCTextFrame* frame, u16 owns,
                       QVCDeviceMetrics* device = nullptr);
    // Appends the paragraphs of a string read as plain text (format 0); answers the status.
    u16 SetText(const char* text, u32 format);
    void Clear();
    void SetFrame(QVCTextFrame* frame, u16 owns);
    void SetDevice(QVCDeviceMetrics* device);
    u16 Relayout();
    // The paragraph of an index (negative: the first; past the last: the last), null when empty.
    QVCParagraph* GetParagraph(i32 index, i32* reached = nullptr) const;
    i32 GetParagraphCount() const;

    // Draws with the text's origin at (x, y). Clip modes: 0 lines meeting the clip, 1 lines between its
    // top and bottom, 2 lines wholly inside.
    void Draw(QVCSlate* slate, i32 x, i32 y, const QVCRect* clip = nullptr, u16 clipMode = 0);
    QVCRect GetBounds() const;
    void GetCounts(i32* paragraphs, i32* lines, i32* characters) const;
    // Appends a range (null: the start, the end) in a format: 0 plain, 1 16-bit, 2 markup, 3 RTF.
    void Write(QVCCharString& out, u32 format, u32 options, const QVCTextPos* from = nullptr,
               const QVCTextPos* to = nullptr) const;
    // Write into a fresh string handed to the caller (free()); null when nothing was written.
    char* WriteToNewString(u32 format, u32 options, const QVCTextPos* from, const QVCTextPos* to) const;
    // Puts the range on the clipboard, emptied first, in the chosen forms: RTF ("Rich Text Format"), plain
    // text, then markup ("QV Text Markup"); 0 when the clipboard could not take them.
    u16 CopyToClipboard(const QVCTextPos* from, const QVCTextPos* to, u16 plain, u16 rtf, u16 markup) const;

    // The position under (x, y) in text coordinates; see the layout for round and exact.
    u16 HitTest(QVCTextPos* pos, i32 x, i32 y, i32* outX, i32* outBaseline, u16 round, u16 exact);
    // The glyph under a point, or null.
    QVCGlyphRef* GlyphAt(QVCTextPos* pos, i32 x, i32 y, i32* outX, i32* outY);
    // Hands event slot k to the glyph under the event's point.
    QVCTextEventResult& ForwardEvent(u32 slot, QVCTextEventResult& r, const QVCTextEvent& e);

    QVCTextEventResult& OnMouseDown(QVCTextEventResult& r, const QVCTextEvent& e) override;
    QVCTextEventResult& OnMouse1(QVCTextEventResult& r, const QVCTextEvent& e) override;
    QVCTextEventResult& OnMouse2(QVCTextEventResult& r, const QVCTextEvent& e) override;
    QVCTextEventResult& OnMouse3(QVCTextEventResult& r, const QVCTextEvent& e) override;
    QVCTextEventResult& OnMouse4(QVCTextEventResult& r, const QVCTextEvent& e) override;
    QVCTextEventResult& OnKey(QVCTextEventResult& r, const QVCTextEvent& e) override;
    QVCTextEventResult& OnEvent6(QVCTextEventResult& r, const QVCTextEvent& e) override;

    // Editing (text_edit.cpp). Every edit answers the rectangle to redraw, moves the tracked positions (when
    // given) and bounds the changed characters by start and end (when given).

    // The caret at a position: x, baseline, the line's room above and below the baseline, and whether the
    // position is at the line's start or end. All 0 in an empty text. With line-end affinity, a position
    // where one line ends and the next begins is taken at the end of the first (QVCParagraph::LineOf).
    void GetCaretInfo(const QVCTextPos& pos, i32* x, i32* baseline, i32* above, i32* below, u16* atLineStart,
                      u16* atLineEnd, u16 lineEndAffinity = 0);
    // The counted line (lines thinner than 4 units join the next) that holds y, and its top; with nearest
    // the next line when y lies nearer this one's bottom. nested counts the lines of a line's one boxed text.
    i32 LineAtY(i32 y, u16 nearest, i32* lineTop, u16 nested);
    // The top of counted line n.
    i32 YOfLine(i32 n, u16 nested);
    // Replaces the range by markup (null or "": deletes it).
    void Replace(QVCRect& rect, const QVCTextPos* from, const QVCTextPos* to, const char* markup,
                 QVCTextPosArray* positions, QVCTextPos* start, QVCTextPos* end);
    void InsertText(QVCRect& rect, const QVCTextPos* pos, const char* markup, QVCTextPosArray* positions,
                    QVCTextPos* start, QVCTextPos* end);
    void DeleteRange(QVCRect& rect, const QVCTextPos* from, const QVCTextPos* to, QVCTextPosArray* positions,
                     QVCTextPos* start, QVCTextPos* end);
    // Types one glyph (taken out of the slot) in the format before the position.
    void InsertGlyph(QVCRect& rect, const QVCTextPos& pos, const QVCCharFormat& format, QVCGlyphRef& glyph,
                     QVCTextPosArray* positions, QVCTextPos* start, QVCTextPos* end);
    // Deletes characters [from, to) of one paragraph.
    void DeleteInParagraph(QVCRect& rect, i32 paragraph, i32 from, i32 to, QVCTextPosArray* positions,
                           QVCTextPos* start, QVCTextPos* end);
    // Gives the range the masked fields of the formats given; a format with mask 0 counts as absent.
    void ApplyFormat(QVCRect& rect, const QVCTextPos* from, const QVCTextPos* to, const QVCParFormat* parFormat,
                     u16 parMask, const QVCCharFormat* charFormat, u16 charMask, const QVCFontDesc* font,
                     u16 fontMask);
    void SetHighlight(QVCRect& rect, const QVCTextPos* from, const QVCTextPos* to, u16 on);
    // The formats in force at a position: of the character before it (the first at a paragraph start).
    void GetFormatsAt(const QVCTextPos& pos, QVCParFormat* parFormat, QVCCharFormat* charFormat,
                      QVCFontDesc* font);
    // Moves (single column) or lays out again the paragraphs from first on after a height change of dy,
    // joining what moved into the damage rectangle.
    void ShiftFollowing(QVCParagraph* first, i32 dy, QVCRect& damage, QVCTextPos* end);

    // Words and search (word_search.cpp).

    static u16 WordClass(u16 c, u16 wordClass);
    // The word around a position, both ends in its paragraph.
    void FindWordBounds(const QVCTextPos& pos, QVCTextPos& start, QVCTextPos& end);
    bool IsWordBoundary(const QVCTextPos& pos);
    // The word under a point written in a format, for the caller to free (free()); null outside the frame.
    char* GetWordAt(i32 x, i32 y, u32 format, u32 options, QVCTextPos* start, QVCTextPos* end);
    // Pattern format 0: a plain string, ' standing for U+2019; else markup read as the text shows it.
    // Options: 1 backwards, 2 without accents, 4 without case, 8 whole words only. 1 when found.
    u16 FindString(const char* pattern, u32 patternFormat, QVCTextPos* start, QVCTextPos* end, u16 options,
                   const QVCTextPos* from = nullptr, const QVCTextPos* to = nullptr);
    // Sets the highlight of every match in the range on or off.
    void HighlightString(QVCRect& rect, const char* pattern, u32 patternFormat, u16 options, u16 highlight,
                         const QVCTextPos* from = nullptr, const QVCTextPos* to = nullptr);

    // Links a made paragraph after the last one.
    void AppendParagraph(QVCParagraph* paragraph);

    QVCTextFrame* GetFrame() const { return m_Frame; }
    QVCDeviceMetrics* GetDevice() const { return m_Device; }

    QVCParagraph* m_First = nullptr;
    QVCParagraph* m_Last = nullptr;
    QVCTextFrame* m_Frame;
    QVCDeviceMetrics* m_Device;
    u16 m_OwnsFrame = 0;
    i32 m_ContentHeight = 0;
    u16 m_Status = 1;
    u16 m_MarkOverflow = 0;

private:
    void DeleteParagraphs();
    void ReplaceFrame(QVCTextFrame* frame, u16 owns);
};

// The unbounded single column that texts start on: width 0, height 0x7fffffff, gap 16.
QVCTextFrame* DefaultTextFrame();
