#pragma once

#include "foundation/types.h"

// A stream or storage name: 16-bit characters with their terminator, followed in the same buffer by an
// 8-bit copy of every character (its low byte), which is what the file functions receive.
class QVCWideName {
public:
    QVCWideName() = default;
    QVCWideName(const QVCWideName& other);
    QVCWideName& operator=(const QVCWideName& other);
    virtual ~QVCWideName();

    // byteLength counts the 16-bit part with its terminator; fromNarrow says the text is 8-bit. An empty
    // or null text, or a length below 2, leaves the name unchanged.
    virtual void Set(const void* text, i32 byteLength, u16 fromNarrow);
    void SetFromNarrow(const char* text);
    void SetFromWide(const u16* text);
    void Clear();
    // Shorter byte length first; equal lengths by 16-bit characters.
    int Compare(const QVCWideName& other) const;
    // a-z to A-Z in both parts.
    void MakeUpper();

    i32 GetByteLength() const { return m_ByteLength; }
    bool IsEmpty() const { return m_ByteLength <= 2; }
    const u16* GetWide() const;
    const char* GetNarrow() const;

private:
    i32 m_ByteLength = 0;
    u8* m_Buffer = nullptr;
};
