#pragma once

#include "text/text.h"

class QVCParagraph;
struct QVCFormatRun;

// Walks a range of a text character by character with the format run of each.
class QVCTextIterator {
public:
    // from and to null: the text's start and end; start null: from. Positions are normalised.
    void Start(const QVCText* text, const QVCTextPos* from, const QVCTextPos* to, const QVCTextPos* start = nullptr);
    // One character on (a paragraph end leads to the next paragraph's start); false at the range end.
    bool Next();
    // One character back; false at the range start.
    bool Prev();
    // To the paragraph's end or the run's end, no further than the range end; false when already there.
    bool SkipToParagraphEnd();
    bool SkipToRunEnd();
    // The paragraph's extra x before the current character, 0 when none.
    i32 CurrentKern() const;

    const QVCText* m_Text = nullptr;
    QVCParagraph* m_Paragraph = nullptr;
    i32 m_GlyphCount = 0;
    const QVCFormatRun* m_Run = nullptr; // null at a paragraph end
    i32 m_RunStart = 0x7fffffff;
    i32 m_RunEnd = 0x7fffffff;
    QVCTextPos m_Pos;
    QVCTextPos m_From;
    QVCTextPos m_To;

private:
    void LoadParagraph();
    void LoadRun();
};

// Orders positions: paragraph first, then character.
bool operator<(const QVCTextPos& a, const QVCTextPos& b);
// Two optional positions normalised and in order; null stands for the start and the end of the text.
void OrderedRange(const QVCText& text, const QVCTextPos* from, const QVCTextPos* to, QVCTextPos& a, QVCTextPos& b);
