/*
 * Keeps one zero-terminated heap string and the two ends of a selection in it. SetText and Insert
 * build the new string in a fresh block before they free the old one, while Move and the two
 * selection setters leave the text alone. The selection's start serves as the anchor and may lie
 * above its end, so code that needs a range sorts the two first. Positions given from outside pass
 * through Clamp, which relies on the character count being up to date.
 */
#include "components/edit_buffer.h"

#include <cstdlib>
#include <cstring>

QVCEditBuffer::QVCEditBuffer() {
    m_Text = static_cast<char*>(std::calloc(1, 1));
}

QVCEditBuffer::~QVCEditBuffer() { std::free(m_Text); }

bool QVCEditBuffer::SetText(const char* text) {
    if (text == nullptr) return false;
    const size_t length = std::strlen(text);
    // The copy is made before the old text goes: the text given may be the buffer's own.
    char* copy = length > 0x7FFFFFFF ? nullptr : static_cast<char*>(std::malloc(length + 1));
    if (copy != nullptr) std::memcpy(copy, text, length + 1);
    std::free(m_Text);
    m_Text = copy;
    // With no memory for the copy the old text is gone already, so the counts drop to 0 and both
    // selection ends clamp to 0.
    if (m_Text == nullptr) {
        m_ByteCount = m_CharCount = 0;
        m_SelStart = Clamp(m_SelStart);
        m_SelEnd = Clamp(m_SelEnd);
        return false;
    }
    m_ByteCount = m_CharCount = static_cast<i32>(length);
    // The box sets the selection afterwards; until then it stays inside the text.
    m_SelStart = Clamp(m_SelStart);
    m_SelEnd = Clamp(m_SelEnd);
    return true;
}

void QVCEditBuffer::SetSelStart(i32 n) { m_SelStart = Clamp(n); }

void QVCEditBuffer::SetSelEnd(i32 n) { m_SelEnd = Clamp(n); }

u16 QVCEditBuffer::SetFull(u16 full) {
    const u16 previous = m_Full;
    m_Full = full;
    return previous;
}

bool QVCEditBuffer::Move(i32 command) {
    const i32 lower = m_SelStart < m_SelEnd ? m_SelStart : m_SelEnd;
    auto collapse = [this](i32 at) { m_SelStart = m_SelEnd = Clamp(at); };
    switch (command) {
    case kCollapseToStart: collapse(lower); break;
    case kCollapseAfterStart: collapse(lower + 1); break;
    case kLeft: collapse(m_SelEnd - 1); break;
    case kRight: collapse(m_SelEnd + 1); break;
    case kHome: collapse(0); break;
    case kEnd: collapse(m_CharCount); break;
    case kGrowLeft: m_SelEnd = Clamp(m_SelEnd - 1); break;
    case kGrowRight: m_SelEnd = Clamp(m_SelEnd + 1); break;
    case kGrowToHome: m_SelEnd = 0; break;
    case kGrowToEnd: m_SelEnd = m_CharCount; break;
    default: break;
    }
    return command != 0;
}

bool QVCEditBuffer::Insert(const char* text, bool keepSelection) {
    if (text == nullptr) text = "";
    const i32 a = m_SelStart < m_SelEnd ? m_SelStart : m_SelEnd;
    const i32 n = m_SelStart < m_SelEnd ? m_SelEnd - m_SelStart : m_SelStart - m_SelEnd;
    const size_t textLength = std::strlen(text);
    if (textLength > 0x3FFFFFFF) return false;
    const i32 m = static_cast<i32>(textLength);
    if (n == 0 && m == 0) return false;
    // A full buffer still takes text no longer than the selection it replaces: 2 characters over 3
    // selected ones pass, 4 are refused.
    if (m > n && m_Full) return false;
    const i32 length = m_CharCount - n + m;
    char* grown = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (grown == nullptr) return false;
    const char* old = GetText();
    // With "abcdef" and a selection from 2 to 4, inserting "X" joins "ab", "X" and "ef" into 5
    // characters. The old block is freed only after this, since the outer pieces are read from it.
    std::memcpy(grown, old, static_cast<size_t>(a));
    std::memcpy(grown + a, text, static_cast<size_t>(m));
    std::memcpy(grown + a + m, old + a + n, static_cast<size_t>(m_CharCount - a - n));
    grown[length] = '\0';
    if (!keepSelection) m_SelStart = m_SelEnd = a + m;
    std::free(m_Text);
    m_Text = grown;
    m_ByteCount += m - n;
    m_CharCount += m - n;
    return true;
}
