#pragma once

#include "text/edit_text.h"
#include "text/formats.h"
#include "text/glyph.h"
#include "text/text.h"

#include <vector>

// An interactive editor over an editable field: a caret and a selection moved by the mouse and by key
// codes, typing in the style found at the caret, deleting and breaking paragraphs; after each event it
// redraws what changed and scrolls the caret into view.
//
// Key codes of the key slot (the caller maps its keys to them; m_Extend is Shift, m_ByWord Ctrl):
// 0 line up, 1 line down, 2 left, 3 right, 4 start of line, 5 end of line, 9 backspace, 10 delete,
// 11 new paragraph, 25 the typed character m_Char; the others do nothing. Mouse points are in view
// coordinates. End, a line move or a click past a line's end leaves the caret at the end of that line also
// where the next line begins at the same character (a line broken inside a word): its line-end affinity,
// which every other move and every edit clears.
class QVCTextEditor : public QVCTextEventHandler {
public:
    enum : u32 {
        kLineUp = 0,
        kLineDown = 1,
        kLeft = 2,
        kRight = 3,
        kLineStart = 4,
        kLineEnd = 5,
        kBackspace = 9,
        kDelete = 10,
        kNewParagraph = 11,
        kNoKey = 24,
        kCharacter = 25
    };
    // The tracked positions.
    enum : u32 { kCaret = 0, kSelStart = 1, kSelEnd = 2, kDamageStart = 3, kDamageEnd = 4 };

    QVCTextEditor(i32 width, i32 viewHeight, i32 fontSize);
    QVCTextEditor(const QVCTextEditor&) = delete;
    QVCTextEditor& operator=(const QVCTextEditor&) = delete;

    // Replaces the whole content by markup.
    void SetText(const char* markup);
    // Replaces a range by markup (null: deletes it).
    void DeleteRange(const QVCTextPos& from, const QVCTextPos& to, const char* replacement);
    // Redraws the damage and scrolls the caret into view on the slate, the view's top-left at (x, y).
    void Update(QVCSlate* slate, i32 x, i32 y);
    void SetFontSize(i32 size);

    QVCTextEventResult& OnMouseDown(QVCTextEventResult& r, const QVCTextEvent& e) override;
    QVCTextEventResult& OnMouse1(QVCTextEventResult& r, const QVCTextEvent& e) override;
    QVCTextEventResult& OnMouse2(QVCTextEventResult& r, const QVCTextEvent& e) override;
    QVCTextEventResult& OnMouse3(QVCTextEventResult& r, const QVCTextEvent& e) override;
    QVCTextEventResult& OnMouse4(QVCTextEventResult& r, const QVCTextEvent& e) override;
    QVCTextEventResult& OnKey(QVCTextEventResult& r, const QVCTextEvent& e) override;
    QVCTextEventResult& OnEvent6(QVCTextEventResult& r, const QVCTextEvent& e) override;

    QVCEditText& GetField() { return m_Field; }
    const QVCTextPos& GetPosition(u32 which) const { return m_Positions[which]; }
    // 1 when the caret stands at the end of a line that ends where the next begins.
    u16 GetCaretAffinity() const { return m_CaretAffinity; }
    bool HasSelection() const;
    QVCStyleState& TypingStyle() { return m_Styles[m_CurrentStyle]; }
    u16 IsDamagePending() const { return m_DamagePending; }

protected:
    // Carries out a key code without limits.
    void HandleKey(const QVCTextEvent& e);
    // With line-end affinity a position where one line ends and the next begins stays at the end of the
    // first (QVCParagraph::LineOf).
    void MoveCaret(QVCTextPos pos, bool extend, u16 affinity = 0);
    void SelectRange(QVCTextPos from, QVCTextPos to, bool caretAtStart);
    void AddDamage(const QVCTextPos& from, const QVCTextPos& to);
    // 1 when there was a selection to delete.
    u16 DeleteSelection();
    void TypeCharacter(u16 c);
    void BreakParagraph();
    void DeleteSpan(const QVCTextPos& from, const QVCTextPos& to);
    QVCTextEventResult& Finish(QVCTextEventResult& r, const QVCTextEvent& e);

private:
    void ResetTypingStyle();
    void AfterEdit();
    void EnsureParagraph();
    QVCTextPos LineTarget(i32 direction, u16* affinity);
    QVCTextPos WordTarget(i32 direction);
    // The position nearest a point of the view, on the line the point is on; false outside the text.
    bool PointTarget(const QVCTextEvent& e, QVCTextPos& pos, u16& affinity);
    void ScrollCaretIntoView(QVCSlate* slate, i32 x, i32 y);

    QVCEditText m_Field;
    std::vector<QVCStyleState> m_Styles;
    u32 m_CurrentStyle = 0;
    QVCTextPosArray m_Positions;
    u16 m_DamagePending = 0;
    u16 m_CaretMoved = 0;
    u16 m_CaretAffinity = 0;
    i32 m_DrawnHeight = 0; // the content height at the last update
};

// An editor that keeps its text within a number of lines, of characters and a content height.
class QVCLimitedTextEditor : public QVCTextEditor {
public:
    QVCLimitedTextEditor(i32 width, i32 viewHeight, i32 maxLines, i32 maxChars, i32 maxHeight);

    QVCTextEventResult& OnKey(QVCTextEventResult& r, const QVCTextEvent& e) override;

    i32 m_MaxLines;
    i32 m_MaxChars;
    i32 m_MaxHeight;
};

// The one-line editor of text entry fields.
class QVCLineEditor : public QVCLimitedTextEditor {
public:
    QVCLineEditor(i32 width, i32 viewHeight, i32 maxChars);
};
