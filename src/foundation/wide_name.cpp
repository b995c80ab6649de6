/*
 * Stores a name as 16-bit and 8-bit text in one zero-filled allocation, the 8-bit part starting
 * m_ByteLength bytes in. New text enters through Set, which replaces the buffer as a whole. An
 * empty name has a null buffer and length 0, and the getters then answer constant empty texts.
 */
#include "foundation/wide_name.h"

#include <cstdlib>
#include <cstring>

namespace {

const u16 kNoWide[1] = {0};

} // namespace

QVCWideName::QVCWideName(const QVCWideName& other) {
    *this = other;
}

// Assigning a name to itself has to stop here, as Set would free the buffer it is about to read.
// An empty source needs Clear, because Set ignores empty text and would keep the old name.
QVCWideName& QVCWideName::operator=(const QVCWideName& other) {
    if (&other == this) return *this;
    if (other.m_Buffer == nullptr)
        Clear();
    else
        Set(other.GetWide(), other.m_ByteLength, 0);
    return *this;
}

QVCWideName::~QVCWideName() {
    std::free(m_Buffer);
}

// The text must not point into this name's own buffer, which Clear frees before the characters are
// read. If the allocation fails, the name is left empty and the old one is gone.
void QVCWideName::Set(const void* text, i32 byteLength, u16 fromNarrow) {
    const i32 chars = byteLength / 2;
    if (text == nullptr || chars < 1) return;
    if (fromNarrow ? *static_cast<const char*>(text) == 0 : *static_cast<const u16*>(text) == 0) return;
    Clear();
    // Room for the 16-bit part and half as much again, at least 8 bytes more; zeros throughout.
    const size_t wideBytes = static_cast<size_t>(chars) * 2;
    // For "ab", byteLength is 6 and chars is 3: the 16-bit part takes 6 bytes, the 8-bit copy
    // starts at byte 6 and the block has 14 bytes.
    const size_t room = wideBytes + (static_cast<size_t>(chars) > 8 ? static_cast<size_t>(chars) : 8);
    m_Buffer = static_cast<u8*>(std::calloc(room, 1));
    if (m_Buffer == nullptr) return;
    m_ByteLength = static_cast<i32>(wideBytes);
    auto* wide = reinterpret_cast<u16*>(m_Buffer);
    char* narrow = reinterpret_cast<char*>(m_Buffer + wideBytes);
    // Characters up to the text's terminator or the length, whichever comes first; the last one is
    // always the terminator.
    for (i32 i = 0; i < chars - 1; ++i) {
        const u16 c = fromNarrow ? static_cast<u8>(static_cast<const char*>(text)[i])
                                 : static_cast<const u16*>(text)[i];
        if (c == 0) break;
        wide[i] = c;
        narrow[i] = static_cast<char>(c);
    }
}

void QVCWideName::SetFromNarrow(const char* text) {
    if (text == nullptr) return;
    const size_t length = std::strlen(text);
    // Keeps 2 * (length + 1) within a signed 32-bit length.
    if (length >= 0x3FFFFFFF) return;
    Set(text, static_cast<i32>(2 * (length + 1)), 1);
}

void QVCWideName::SetFromWide(const u16* text) {
    if (text == nullptr) return;
    size_t length = 0;
    while (text[length] != 0 && length < 0x3FFFFFFF)
        ++length;
    Set(text, static_cast<i32>(2 * (length + 1)), 0);
}

void QVCWideName::Clear() {
    std::free(m_Buffer);
    m_Buffer = nullptr;
    m_ByteLength = 0;
}

// Length decides before content, so "b" comes before "aa". This is not alphabetical order.
int QVCWideName::Compare(const QVCWideName& other) const {
    if (m_ByteLength != other.m_ByteLength) return m_ByteLength < other.m_ByteLength ? -1 : 1;
    const u16* a = GetWide();
    const u16* b = other.GetWide();
    for (i32 i = 0; i < m_ByteLength / 2; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        if (a[i] == 0) break;
    }
    return 0;
}

void QVCWideName::MakeUpper() {
    if (m_Buffer == nullptr) return;
    auto* wide = reinterpret_cast<u16*>(m_Buffer);
    char* narrow = reinterpret_cast<char*>(m_Buffer + m_ByteLength);
    for (i32 i = 0; i < m_ByteLength / 2; ++i) {
        if (wide[i] >= 'a' && wide[i] <= 'z') wide[i] = static_cast<u16>(wide[i] - 32);
        if (narrow[i] >= 'a' && narrow[i] <= 'z') narrow[i] = static_cast<char>(narrow[i] - 32);
    }
}

// The pointers from GetWide and GetNarrow end with the next Clear, successful Set or destruction.
const u16* QVCWideName::GetWide() const {
    return m_Buffer ? reinterpret_cast<const u16*>(m_Buffer) : kNoWide;
}

const char* QVCWideName::GetNarrow() const {
    return m_Buffer ? reinterpret_cast<const char*>(m_Buffer + m_ByteLength) : "";
}
