#pragma once

#include "foundation/types.h"

// A format tag: at most 8 bytes, taken from text up to its first zero byte. Two tags match when neither is
// empty and they agree over the length of the shorter, so "BM" matches every BMP file's first bytes.
class QVCMediaTag {
public:
    QVCMediaTag() = default;
    explicit QVCMediaTag(const char* text);
    // The first count bytes (at most 8) up to the first zero byte.
    QVCMediaTag(const u8* bytes, u32 count);
    // The four bytes of a number, least significant first.
    static QVCMediaTag FromNumber(u32 value);

    bool IsEmpty() const { return m_Bytes[0] == 0; }
    u32 GetLength() const;
    bool Matches(const QVCMediaTag& other) const;
    const char* GetText() const { return reinterpret_cast<const char*>(m_Bytes); }

private:
    u8 m_Bytes[9] = {};
};
