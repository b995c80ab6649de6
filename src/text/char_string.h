#pragma once

#include "foundation/types.h"

// The growable byte string of the text library. All zero is the empty string without a buffer; while a buffer exists it holds a terminating NUL after the content.
// 16-bit text is kept as little-endian byte pairs, the length counting bytes.
struct QVCCharString {
    QVCCharString() = default;
    QVCCharString(const QVCCharString&) = delete;
    QVCCharString& operator=(const QVCCharString&) = delete;
    ~QVCCharString() { Free(); }

    char* m_Text = nullptr;
    u32 m_Length = 0;
    u32 m_Capacity = 0;

    // Sets the content (length -1: up to the NUL). Unless fresh, the old buffer goes first; the string's
    // own buffer given back does nothing. Null or empty text leaves no buffer.
    void Assign(const char* text, u16 fresh, i32 length = -1);
    void Move(QVCCharString& other);
    // Inserts at a byte position between 0 and the length (length -1: up to the NUL).
    QVCCharString& Insert(u32 position, const char* text, i32 length = -1);
    QVCCharString& Append(const char* text, i32 length = -1) { return Insert(m_Length, text, length); }
    void AppendChar(char c);
    void AppendU16(u16 c);
    void AppendNumber(i32 n);
    // Empties the string; a buffer of up to 256 bytes stays for reuse.
    void Clear();
    // The buffer, for the caller to free (free()); the string is left empty.
    char* Detach();
    void ToLower();
    // Byte comparison (signed bytes) against a C string, null standing for ""; ignoreCase folds A-Z only.
    i32 Compare(const char* text, u16 ignoreCase) const;
    void Free();

    const char* Text() const { return m_Text ? m_Text : ""; }

private:
    bool Reserve(u32 extra);
};

u16 ToLowerChar(u16 c);
u16 ToUpperChar(u16 c);
bool IsLetterChar(u16 c);
// The precomposed character of a base and a combining mark (U+0300-U+0341), or the base when none.
u16 ComposeChar(u16 base, u16 mark);
// The base and mark of a precomposed character; c itself and mark 0xFFFF for any other.
void DecomposeChar(u16 c, u16* base, u16* mark);
// The blanks that lines and paragraphs drop at their ends: U+0020, U+00A0, U+3000 and U+2000-U+200B.
bool IsBlankChar(u16 c);
// The script a character belongs to, 0-25; 1 is the Latin, symbol and punctuation script.
u32 ScriptClass(u16 c);
