/*
 * Builds format tags from text, bytes or a number and compares them over their common length.
 */
#include "media/media_tag.h"

QVCMediaTag::QVCMediaTag(const char* text) {
    for (u32 i = 0; text && i < 8 && text[i]; ++i)
        m_Bytes[i] = static_cast<u8>(text[i]);
}

QVCMediaTag::QVCMediaTag(const u8* bytes, u32 count) {
    for (u32 i = 0; bytes && i < count && i < 8 && bytes[i]; ++i)
        m_Bytes[i] = bytes[i];
}

// A zero byte ends the tag early: 0x00004D42 gives "BM" with length 2.
QVCMediaTag QVCMediaTag::FromNumber(u32 value) {
    const u8 b[4] = {static_cast<u8>(value), static_cast<u8>(value >> 8), static_cast<u8>(value >> 16),
                     static_cast<u8>(value >> 24)};
    return QVCMediaTag(b, 4);
}

u32 QVCMediaTag::GetLength() const {
    u32 n = 0;
    while (n < 8 && m_Bytes[n])
        ++n;
    return n;
}

bool QVCMediaTag::Matches(const QVCMediaTag& other) const {
    const u32 a = GetLength(), b = other.GetLength();
    // Without this test an empty tag would match every other, as the loop below would compare
    // nothing.
    if (a == 0 || b == 0) return false;
    const u32 n = a < b ? a : b;
    for (u32 i = 0; i < n; ++i)
        if (m_Bytes[i] != other.m_Bytes[i]) return false;
    return true;
}
