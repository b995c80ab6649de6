#pragma once

#include "foundation/rect.h"
#include "text/glyph.h"

class QVCDeviceMetrics;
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
