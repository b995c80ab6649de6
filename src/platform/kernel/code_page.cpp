/*
 * Converts text between CP1252 bytes and UTF-8 and folds letters for comparing file names. Both
 * directions pass through code points: bytes 0x80-0x9F go through one 32-entry table, read by
 * index one way and searched the other, while every other byte equals its code point. No state is
 * kept between calls.
 */
#include "platform/kernel/code_page.h"

#include <algorithm>

namespace plat {
namespace {

// Code points of bytes 0x80-0x9F; the undefined bytes keep their own number.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t CodePointOf(u8 c) {
    return c >= 0x80 && c < 0xA0 ? kHighControls[c - 0x80] : c;
}

// The byte of a code point, or -1 when CP1252 has none.
int ByteOf(char32_t cp) {
    // The range 0x80-0x9F is left to the table: code point 0x81 is found there as itself, while
    // 0x80 has no entry and gives -1.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == cp) return 0x80 + i;
    return -1;
}

} // namespace

char32_t Cp1252CodePoint(u8 c) {
    return CodePointOf(c);
}

namespace {

// Three bytes are enough, since the table's largest code point is 0x2122. For example, 0x20AC
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i]; answers its length, 0 when the bytes there are not UTF-8.
size_t DecodeUtf8(std::string_view text, size_t i, char32_t& cp) {
    const u8 lead = static_cast<u8>(text[i]);
    size_t length;
    char32_t min;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // The index lies inside the text, so the subtraction cannot wrap. A sequence cut off by the
    // end counts as not UTF-8.
    if (text.size() - i < length) return 0;
    for (size_t k = 1; k < length; ++k) {
        const u8 b = static_cast<u8>(text[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Refuses overlong forms, surrogates and values past Unicode's end: C0 80 would decode to 0,
    // below the two-byte minimum of 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

} // namespace

std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        AppendUtf8(out, CodePointOf(static_cast<u8>(c)));
    return out;
}

std::string Utf8ToCp1252(std::string_view text, bool* exact) {
    // ASCII reads the same in both.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<u8>(c) < 0x80; })) {
        if (exact) *exact = true;
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    bool allMapped = true;
    for (size_t i = 0; i < text.size();) {
        char32_t cp;
        const size_t length = DecodeUtf8(text, i, cp);
        if (length == 0) {
            // Just one byte is passed over, so decoding starts afresh at the next; exact is not
            // cleared for it.
            out += text[i++];
            continue;
        }
        const int byte = ByteOf(cp);
        if (byte < 0) allMapped = false;
        out += static_cast<char>(byte < 0 ? '?' : byte);
        i += length;
    }
    if (exact) *exact = allMapped;
    return out;
}

u8 FoldNameChar(u8 c) {
    if (c >= 'a' && c <= 'z') return static_cast<u8>(c - 32);
    // 0xF7 is the division sign, which sits among the lower-case letters but has no upper case.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<u8>(c - 32);
    switch (c) {
    case 0x9A:
        return 0x8A; // s caron
    case 0x9C:
        return 0x8C; // oe
    case 0x9E:
        return 0x8E; // z caron
    case 0xFF:
        return 0x9F; // y diaeresis
    default:
        return c;
    }
}

} // namespace plat
