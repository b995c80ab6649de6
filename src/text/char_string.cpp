/*
 * Holds the string's heap buffer and the stateless tests and mappings for single 16-bit
 * characters. Appending and inserting go through Reserve, which makes room for the new bytes and
 * the NUL or answers false, leaving the old content intact; the callers then return with the text
 * unchanged. Assign instead allocates a buffer of exactly the needed size. Buffers come from
 * malloc and leave through free, so one given out by Detach suits the caller's free().
 */
#include "text/char_string.h"

#include "text/char_tables.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

u32 LengthOf(const char* text, i32 length) {
    if (text == nullptr) return 0;
    if (length < 0) return static_cast<u32>(std::strlen(text));
    return static_cast<u32>(length);
}

} // namespace

void QVCCharString::Free() {
    std::free(m_Text);
    m_Text = nullptr;
    m_Length = m_Capacity = 0;
}

void QVCCharString::Assign(const char* text, u16 fresh, i32 length) {
    if (text != nullptr && text == m_Text) return;
    // The text may lie in the old buffer: it is copied before that goes.
    const u32 n = LengthOf(text, length);
    // Empty text and a failed allocation end alike: no buffer, and length and capacity zero.
    char* buffer = n ? static_cast<char*>(std::malloc(n + 1u)) : nullptr;
    if (buffer) {
        std::memcpy(buffer, text, n);
        buffer[n] = 0;
    }
    // With fresh set the old pointer is overwritten without being freed, so the caller must know
    // that it owns nothing.
    if (!fresh) std::free(m_Text);
    m_Text = buffer;
    m_Length = buffer ? n : 0;
    m_Capacity = buffer ? n + 1 : 0;
}

void QVCCharString::Move(QVCCharString& other) {
    if (&other == this) return;
    std::free(m_Text);
    m_Text = other.m_Text;
    m_Length = other.m_Length;
    m_Capacity = other.m_Capacity;
    // The source has to forget the buffer, or both destructors would free it.
    other.m_Text = nullptr;
    other.m_Length = other.m_Capacity = 0;
}

bool QVCCharString::Reserve(u32 extra) {
    // The comparison is strict to keep a byte for the NUL: with capacity 128 and length 120, 7
    // more bytes fit but 8 make the buffer grow.
    if (m_Capacity > m_Length && m_Capacity - m_Length > extra) return true;
    // The growth is added to the old capacity, so the first buffer has at least 128 bytes and a
    // later one at least triples: 128 becomes 384. The 64-bit sums can't wrap before the limit is
    // tested.
    u64 grow = static_cast<u64>(m_Capacity) * 2;
    if (grow < 128) grow = 128;
    const u64 shortfall = static_cast<u64>(m_Length) + extra - m_Capacity + 1;
    if (grow < shortfall) grow = shortfall;
    const u64 capacity = m_Capacity + grow;
    if (capacity > 0xFFFFFFF0u) return false;
    char* buffer = static_cast<char*>(std::malloc(static_cast<std::size_t>(capacity)));
    if (buffer == nullptr) return false;
    // The terminator is written separately because a string without a buffer has none to copy.
    if (m_Text) std::memcpy(buffer, m_Text, m_Length);
    buffer[m_Length] = 0;
    std::free(m_Text);
    m_Text = buffer;
    m_Capacity = static_cast<u32>(capacity);
    return true;
}

QVCCharString& QVCCharString::Insert(u32 position, const char* text, i32 length) {
    if (text == nullptr || length == 0) return *this;
    const u32 n = LengthOf(text, length);
    if (n == 0) return *this;
    if (position > m_Length) position = m_Length;
    // The text may lie in this string's own buffer, which growing frees.
    const bool own = m_Text && text >= m_Text && text < m_Text + m_Capacity;
    char* copy = nullptr;
    if (own) {
        copy = static_cast<char*>(std::malloc(n));
        if (copy == nullptr) return *this;
        std::memcpy(copy, text, n);
        text = copy;
    }
    if (Reserve(n)) {
        // The tail overlaps its new place, hence memmove. Inserting "cd" at 2 in "abef" moves "ef"
        // to 4 and fills 2 and 3; the NUL is not moved but written anew.
        std::memmove(m_Text + position + n, m_Text + position, m_Length - position);
        std::memcpy(m_Text + position, text, n);
        m_Length += n;
        m_Text[m_Length] = 0;
    }
    std::free(copy);
    return *this;
}

void QVCCharString::AppendChar(char c) {
    if (!Reserve(1)) return;
    m_Text[m_Length++] = c;
    m_Text[m_Length] = 0;
}

void QVCCharString::AppendU16(u16 c) {
    if (!Reserve(2)) return;
    m_Text[m_Length++] = static_cast<char>(c & 0xFF);
    m_Text[m_Length++] = static_cast<char>(c >> 8);
    m_Text[m_Length] = 0;
}

void QVCCharString::AppendNumber(i32 n) {
    // The longest number, -2147483648, takes 11 characters and the NUL.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(n));
    Append(buffer);
}

void QVCCharString::Clear() {
    m_Length = 0;
    if (m_Capacity > 256) {
        std::free(m_Text);
        m_Text = nullptr;
        m_Capacity = 0;
    } else if (m_Text) {
        m_Text[0] = 0;
    }
}

char* QVCCharString::Detach() {
    char* text = m_Text;
    m_Text = nullptr;
    m_Length = m_Capacity = 0;
    return text;
}

void QVCCharString::ToLower() {
    for (u32 i = 0; i < m_Length; ++i)
        if (m_Text[i] >= 'A' && m_Text[i] <= 'Z') m_Text[i] = static_cast<char>(m_Text[i] + 32);
}

// Bytes from 0x80 up are negative here and sort before ASCII and even before the NUL. Comparison
// ends at the first NUL, so 16-bit text is compared only up to its first zero byte.
i32 QVCCharString::Compare(const char* text, u16 ignoreCase) const {
    const signed char* a = reinterpret_cast<const signed char*>(m_Text ? m_Text : "");
    const signed char* b = reinterpret_cast<const signed char*>(text ? text : "");
    for (;; ++a, ++b) {
        signed char x = *a, y = *b;
        if (ignoreCase) {
            if (x >= 'A' && x <= 'Z') x = static_cast<signed char>(x + 32);
            if (y >= 'A' && y <= 'Z') y = static_cast<signed char>(y + 32);
        }
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Characters

u16 ToLowerChar(u16 c) {
    if (c < 0x200) return kLowerCaseTable[c];
    // U+03A2 is unassigned, the gap opposite the final sigma U+03C2.
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return static_cast<u16>(c + 32);
    if (c >= 0x410 && c <= 0x42F) return static_cast<u16>(c + 32);
    return c;
}

u16 ToUpperChar(u16 c) {
    if (c < 0x200) return kUpperCaseTable[c];
    // Subtracting 32 from the final sigma would give the unassigned U+03A2, so it shares the
    // capital U+03A3. Lower-casing that gives U+03C3, so the round trip loses the final form.
    if (c == 0x3C2) return 0x3A3;
    if (c >= 0x3B1 && c <= 0x3C9) return static_cast<u16>(c - 32);
    if (c >= 0x430 && c <= 0x44F) return static_cast<u16>(c - 32);
    return c;
}

bool IsLetterChar(u16 c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    // The gaps at U+00D7 and U+00F7 are the multiplication and division signs.
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x1F0);
}

bool IsBlankChar(u16 c) {
    return c == 0x20 || c == 0xA0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200B);
}

u16 ComposeChar(u16 base, u16 mark) {
    if (mark < 0x300 || mark > 0x341) return base;
    // The pair is packed as the table packs it, so one comparison tests both halves; the index of
    // the match, 0 to 304, gives U+00C0 to U+01F0.
    const u32 wanted = (static_cast<u32>(base) << 16) | mark;
    for (u32 i = 0; i < 305; ++i)
        if (kDecompositionTable[i] == wanted) return static_cast<u16>(0xC0 + i);
    return base;
}

void DecomposeChar(u16 c, u16* base, u16* mark) {
    u16 b = c, m = 0xFFFF;
    // The range test must come before the table access. An entry without a decomposition would
    // otherwise split into base 0xFF and mark 0xFFFF.
    if (c >= 0xC0 && c <= 0x1F0 && kDecompositionTable[c - 0xC0] != 0x00FFFFFF) {
        b = static_cast<u16>(kDecompositionTable[c - 0xC0] >> 16);
        m = static_cast<u16>(kDecompositionTable[c - 0xC0] & 0xFFFF);
    }
    if (base) *base = b;
    if (mark) *mark = m;
}

u32 ScriptClass(u16 c) {
    struct Range {
        u16 first, last;
        u8 script;
    };
    static constexpr Range kRanges[] = {
        {0x0000, 0x036F, 1},  {0x0370, 0x03FF, 2},  {0x0400, 0x04FF, 3},  {0x0500, 0x058F, 4},
        {0x0590, 0x05FF, 5},  {0x0600, 0x06FF, 6},  {0x0900, 0x097F, 7},  {0x0980, 0x09FF, 8},
        {0x0A00, 0x0A7F, 9},  {0x0A80, 0x0AFF, 10}, {0x0B00, 0x0B7F, 11}, {0x0B80, 0x0BFF, 12},
        {0x0C00, 0x0C7F, 13}, {0x0C80, 0x0CFF, 14}, {0x0D00, 0x0D7F, 15}, {0x0E00, 0x0E7F, 16},
        {0x0E80, 0x0EFF, 17}, {0x1000, 0x105F, 18}, {0x10A0, 0x10FF, 19}, {0x2000, 0x218F, 1},
        {0x2460, 0x24FF, 1},  {0x3000, 0x303F, 23}, {0x3040, 0x309F, 20}, {0x30A0, 0x30FF, 21},
        {0x3100, 0x312F, 22}, {0x3130, 0x318F, 24}, {0x3190, 0x33FF, 23}, {0x3400, 0x3CFF, 24},
        {0x4000, 0x8BFF, 25}, {0xFE70, 0xFEFE, 6},
    };
    // The ranges don't overlap, so their order doesn't affect the result; a character in a gap,
    // such as U+2200, gets 0.
    for (const Range& r : kRanges)
        if (c >= r.first && c <= r.last) return r.script;
    return 0;
}
