// Words of a text (bounds, the word under a point) and the search for a string in its characters.

#include "text/text.h"

#include "text/char_string.h"
#include "text/paragraph.h"
#include "text/text_iterator.h"

#include <algorithm>
#include <vector>

QVCWordClassFunction WordClassHook = QVCText::WordClass;

namespace {

u16 CharAt(const QVCParagraph* p, i32 i) {
    QVCGlyph* g = p->m_Glyphs[static_cast<std::size_t>(i)].Get();
    return g ? g->CharCode() : 0xFFFF;
}

// The character at the iterator: a paragraph end reads as a line feed.
u16 CharAt(const QVCTextIterator& it) {
    return it.m_Pos.m_Char < it.m_GlyphCount ? CharAt(it.m_Paragraph, it.m_Pos.m_Char) : 10;
}

// A character as the options compare it: its base letter without accents (2), in lower case (4).
u16 Fold(u16 c, u16 options) {
    if (options & 2) {
        u16 base = c, mark = 0xFFFF;
        DecomposeChar(c, &base, &mark);
        c = base;
    }
    if (options & 4) c = ToLowerChar(c);
    return c;
}

// The pattern as the characters it must match, folded, and reversed for a backward search.
std::vector<u16> PatternChars(const char* pattern, u32 format, u16 options, QVCDeviceMetrics* device) {
    std::vector<u16> out;
    if (pattern == nullptr) return out;
    if (format == 0) {
        for (const char* p = pattern; *p; ++p) {
            const u8 b = static_cast<u8>(*p);
            out.push_back(b == '\'' ? 0x2019 : b);
        }
    } else {
        // Markup matches what it displays: laid out and written as 16-bit text.
        QVCText laid;
        laid.SetTextInColumns(pattern, format, 0, 0x7fffffff, 1, 16, device);
        QVCCharString wide;
        laid.Write(wide, 1, 0);
        for (u32 i = 0; i + 1 < wide.m_Length; i += 2)
            out.push_back(static_cast<u16>(static_cast<u8>(wide.m_Text[i]) | static_cast<u8>(wide.m_Text[i + 1]) << 8));
    }
    for (u16& c : out)
        c = Fold(c, options);
    if (options & 1) std::reverse(out.begin(), out.end());
    return out;
}

// The last characters read, with where each lies and where the reading went on after it.
class Ring {
public:
    explicit Ring(std::size_t size) : m_Chars(size), m_At(size), m_After(size) {}
    void Push(u16 c, const QVCTextPos& at, const QVCTextPos& after) {
        m_Chars[m_Head] = c;
        m_At[m_Head] = at;
        m_After[m_Head] = after;
        m_Newest = m_Head;
        m_Head = (m_Head + 1) % m_Chars.size();
        if (m_Count < m_Chars.size()) ++m_Count;
    }
    // Oldest to newest against the pattern.
    bool Matches(const std::vector<u16>& pattern) const {
        if (m_Count < pattern.size() || m_Chars[m_Newest] != pattern.back()) return false;
        for (std::size_t k = 0; k < pattern.size(); ++k)
            if (m_Chars[(m_Head + k) % m_Chars.size()] != pattern[k]) return false;
        return true;
    }
    const QVCTextPos& OldestAt() const { return m_At[m_Head]; }
    const QVCTextPos& OldestAfter() const { return m_After[m_Head]; }
    const QVCTextPos& NewestAt() const { return m_At[m_Newest]; }
    const QVCTextPos& NewestAfter() const { return m_After[m_Newest]; }

private:
    std::vector<u16> m_Chars;
    std::vector<QVCTextPos> m_At, m_After;
    std::size_t m_Head = 0, m_Newest = 0, m_Count = 0;
};

// Searches [from, to) for the prepared pattern; a paragraph end reads as a line feed.
u16 Search(QVCText& text, const std::vector<u16>& pattern, u16 options, const QVCTextPos& from, const QVCTextPos& to,
           QVCTextPos& start, QVCTextPos& end) {
    if (pattern.empty() || text.m_First == nullptr) return 0;
    const bool backward = options & 1;
    Ring ring(pattern.size());
    QVCTextIterator it;
    it.Start(&text, &from, &to, backward ? &to : &from);
    for (;;) {
        QVCTextPos at, after;
        u16 c = 0;
        if (backward) {
            after = it.m_Pos;
            if (!it.Prev()) return 0;
            at = it.m_Pos;
            c = CharAt(it);
        } else {
            at = it.m_Pos;
            if (!(at < it.m_To)) return 0;
            c = CharAt(it);
            if (!it.Next()) return 0;
            after = it.m_Pos;
        }
        ring.Push(Fold(c, options), at, after);
        if (!ring.Matches(pattern)) continue;
        const QVCTextPos s = backward ? ring.NewestAt() : ring.OldestAt();
        const QVCTextPos e = backward ? ring.OldestAfter() : ring.NewestAfter();
        // A match inside a word is passed over; reading goes on with what was read.
        if ((options & 8) && !(text.IsWordBoundary(s) && text.IsWordBoundary(e))) continue;
        start = s;
        end = e;
        return 1;
    }
}

} // namespace

u16 QVCText::WordClass(u16 c, u16 wordClass) {
    const bool digit = c >= '0' && c <= '9';
    switch (wordClass) {
    case 0:
        return digit ? 2 : IsLetterChar(c) ? 1 : ScriptClass(c) != 1 ? 3 : 0;
    case 1:
        if (IsLetterChar(c) || c == 0x00AD) return 7;
        if (c == '-') return 6;
        return c == '\'' || c == 0x2019 ? 2 : 0;
    case 2:
        if (digit) return 7;
        if (c == '.') return 2;
        return c == '+' || c == '-' || c == 0x2212 ? 1 : 0;
    case 3:
        return ScriptClass(c) != 1 ? 7 : 0;
    default:
        return 0;
    }
}

void QVCText::FindWordBounds(const QVCTextPos& pos, QVCTextPos& start, QVCTextPos& end) {
    QVCTextPos at = pos;
    at.Normalise(*this);
    start = end = at;
    const QVCParagraph* p = GetParagraph(at.m_Para);
    if (p == nullptr) return;
    const i32 n = static_cast<i32>(p->GetGlyphCount());
    const i32 c = at.m_Char;
    // The class comes from the character at the position, the one before, then forwards, then backwards.
    u16 wordClass = 0;
    i32 rest = c;
    const auto tryAt = [&](i32 i) {
        if (i < 0 || i >= n) return false;
        rest = i;
        wordClass = WordClassHook(CharAt(p, i), 0);
        return wordClass != 0;
    };
    if (!tryAt(c) && !tryAt(c - 1)) {
        for (i32 i = c + 1; i < n && !tryAt(i);)
            ++i;
        for (i32 i = c - 2; wordClass == 0 && i >= 0 && !tryAt(i);)
            --i;
    }
    if (wordClass == 0) {
        start.m_Char = end.m_Char = rest;
        return;
    }
    i32 s = rest, e = rest;
    for (i32 i = rest; i < n; ++i) {
        const u16 a = WordClassHook(CharAt(p, i), wordClass);
        if (a & 4) e = i + 1;
        if (!(a & 2)) break;
    }
    for (i32 i = rest;; --i) {
        const u16 a = WordClassHook(CharAt(p, i), wordClass);
        if (a & 1) s = i;
        if (!(a & 2) || i == 0) break;
    }
    start.m_Char = s;
    end.m_Char = e;
}

bool QVCText::IsWordBoundary(const QVCTextPos& pos) {
    QVCTextPos at = pos, start, end;
    at.Normalise(*this);
    FindWordBounds(at, start, end);
    return at == start || at == end;
}

char* QVCText::GetWordAt(i32 x, i32 y, u32 format, u32 options, QVCTextPos* start, QVCTextPos* end) {
    QVCTextPos hit;
    if (!HitTest(&hit, x, y, nullptr, nullptr, 1, 0)) return nullptr;
    QVCTextPos s, e;
    FindWordBounds(hit, s, e);
    if (start) *start = s;
    if (end) *end = e;
    return WriteToNewString(format, options, &s, &e);
}

u16 QVCText::FindString(const char* pattern, u32 patternFormat, QVCTextPos* start, QVCTextPos* end, u16 options,
                        const QVCTextPos* from, const QVCTextPos* to) {
    const std::vector<u16> chars = PatternChars(pattern, patternFormat, options, m_Device);
    QVCTextPos a, b, s, e;
    OrderedRange(*this, from, to, a, b);
    if (!Search(*this, chars, options, a, b, s, e)) return 0;
    if (start) *start = s;
    if (end) *end = e;
    return 1;
}

void QVCText::HighlightString(QVCRect& rect, const char* pattern, u32 patternFormat, u16 options, u16 highlight,
                              const QVCTextPos* from, const QVCTextPos* to) {
    rect = QVCRect();
    const std::vector<u16> chars = PatternChars(pattern, patternFormat, options, m_Device);
    QVCTextPos a, b, s, e;
    OrderedRange(*this, from, to, a, b);
    while (Search(*this, chars, options, a, b, s, e)) {
        QVCRect r;
        SetHighlight(r, &s, &e, highlight);
        JoinRect(rect, r);
        // On from the match, and only on: a match that does not advance ends the search.
        if (options & 1) {
            if (!(s < b)) break;
            b = s;
        } else {
            if (!(a < e)) break;
            a = e;
        }
    }
}
