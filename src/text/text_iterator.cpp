/*
 * Steps a position through the paragraphs and glyphs of a text and keeps the paragraph, its glyph
 * count and the format run at that position loaded beside it. Start fixes the range and loads all
 * three; a step into another paragraph reloads them, while a single step inside one reloads the
 * run only when it leaves it. A move that returns false has left the position where it was.
 */
#include "text/text_iterator.h"

#include "text/paragraph.h"

bool operator<(const QVCTextPos& a, const QVCTextPos& b) {
    return a.m_Para != b.m_Para ? a.m_Para < b.m_Para : a.m_Char < b.m_Char;
}

void QVCTextIterator::Start(const QVCText* text, const QVCTextPos* from, const QVCTextPos* to,
                            const QVCTextPos* start) {
    m_Text = text;
    m_From = from ? *from : QVCTextPos{0, 0};
    m_To = to ? *to : QVCTextPos{QVCTextPos::kEnd, QVCTextPos::kEnd};
    m_Pos = start ? *start : m_From;
    if (text) {
        m_From.Normalise(*text);
        m_To.Normalise(*text);
        m_Pos.Normalise(*text);
    }
    LoadParagraph();
}

void QVCTextIterator::LoadParagraph() {
    m_Paragraph = m_Text ? m_Text->GetParagraph(m_Pos.m_Para) : nullptr;
    m_GlyphCount = m_Paragraph ? static_cast<i32>(m_Paragraph->GetGlyphCount()) : 0;
    LoadRun();
}

void QVCTextIterator::LoadRun() {
    m_Run = nullptr;
    // A paragraph end has no run, and bounds of 0x7fffffff keep any character index below them.
    m_RunStart = m_RunEnd = 0x7fffffff;
    if (m_Paragraph == nullptr || m_Pos.m_Char >= m_GlyphCount) return;
    m_Run = m_Paragraph->RunOf(m_Pos.m_Char, &m_RunStart, &m_RunEnd);
    if (m_Run == nullptr) m_RunStart = m_RunEnd = 0x7fffffff;
}

bool QVCTextIterator::Next() {
    if (m_Paragraph == nullptr || !(m_Pos < m_To)) return false;
    // The end of a paragraph is a position of its own: 3 glyphs give positions 0 to 3, and the
    // step from 3 goes to 0 of the next paragraph. Prev goes back the same way, from 0 to the
    // previous paragraph's 3.
    if (m_Pos.m_Char >= m_GlyphCount) {
        if (m_Paragraph->m_Next == nullptr) return false;
        ++m_Pos.m_Para;
        m_Pos.m_Char = 0;
        LoadParagraph();
        return true;
    }
    ++m_Pos.m_Char;
    if (m_Pos.m_Char >= m_RunEnd || m_Pos.m_Char >= m_GlyphCount) LoadRun();
    return true;
}

bool QVCTextIterator::Prev() {
    if (m_Paragraph == nullptr || !(m_From < m_Pos)) return false;
    if (m_Pos.m_Char == 0) {
        if (m_Paragraph->m_Prev == nullptr) return false;
        --m_Pos.m_Para;
        m_Pos.m_Char = static_cast<i32>(m_Paragraph->m_Prev->GetGlyphCount());
        LoadParagraph();
        return true;
    }
    --m_Pos.m_Char;
    if (m_Run == nullptr || m_Pos.m_Char < m_RunStart) LoadRun();
    return true;
}

bool QVCTextIterator::SkipToParagraphEnd() {
    if (m_Paragraph == nullptr) return false;
    QVCTextPos end{m_Pos.m_Para, m_GlyphCount};
    if (m_To < end) end = m_To;
    if (!(m_Pos < end)) return false;
    m_Pos = end;
    LoadRun();
    return true;
}

bool QVCTextIterator::SkipToRunEnd() {
    if (m_Paragraph == nullptr || m_Run == nullptr) return false;
    QVCTextPos end{m_Pos.m_Para, m_RunEnd < m_GlyphCount ? m_RunEnd : m_GlyphCount};
    if (m_To < end) end = m_To;
    if (!(m_Pos < end)) return false;
    m_Pos = end;
    LoadRun();
    return true;
}

i32 QVCTextIterator::CurrentKern() const {
    if (m_Paragraph == nullptr) return 0;
    i32 extra = 0;
    // Several entries may name the same character; their extras add up.
    for (const QVCKern& k : m_Paragraph->m_Kerns)
        if (k.m_Index == m_Pos.m_Char) extra += k.m_Extra;
    return extra;
}
