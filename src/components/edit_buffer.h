#pragma once

#include "foundation/root_object.h"
#include "foundation/types.h"

// The text and selection of an edit box, and every change to them. Positions are character indexes from
// 0 to the length; the caret is at the selection's end.
class QVCEditBuffer : public QVCRootObject {
public:
    // Selection commands of Move.
    enum : i32 {
        kCollapseToStart = 1,
        kCollapseAfterStart = 2,
        kLeft = 3,
        kRight = 4,
        kHome = 5,
        kEnd = 6,
        kGrowLeft = 7,
        kGrowRight = 8,
        kGrowToHome = 9,
        kGrowToEnd = 10,
    };

    QVCEditBuffer();
    QVCEditBuffer(const QVCEditBuffer&) = delete;
    QVCEditBuffer& operator=(const QVCEditBuffer&) = delete;
    ~QVCEditBuffer() override;

    // A copy of the text; the selection stays as it was. Null changes nothing (answers false).
    bool SetText(const char* text);
    void SetSelStart(i32 n);
    void SetSelEnd(i32 n);
    bool IsSelectionEmpty() const { return m_SelStart == m_SelEnd; }
    // Answers whether the command is not 0.
    bool Move(i32 command);
    // Replaces the selection by the text; growth is refused while the buffer is full.
    bool Insert(const char* text, bool keepSelection);
    // Answers the previous flag.
    u16 SetFull(u16 full);

    const char* GetText() const { return m_Text ? m_Text : ""; }
    i32 GetLength() const { return m_CharCount; }
    i32 GetSelStart() const { return m_SelStart; }
    i32 GetSelEnd() const { return m_SelEnd; }
    u16 IsFull() const { return m_Full; }

private:
    i32 Clamp(i32 n) const { return n < 0 ? 0 : (n > m_CharCount ? m_CharCount : n); }

    i32 m_SelStart = 0;
    i32 m_SelEnd = 0;
    i32 m_ByteCount = 0;
    i32 m_CharCount = 0;
    char* m_Text = nullptr;
    u16 m_Full = 0;
};
