#pragma once

#include "foundation/root_object.h"
#include "foundation/types.h"

#include <utility>

// The shared text record behind QVCString. The text is NUL-terminated.
struct QVCStringBuffer {
    u16 m_OwnsText; // 1: the text is freed with the record
    u16 m_Inline;   // 1: the text lies in the same allocation, right after the record
    u32 m_RefCount;
    char* m_Text;
};

// Reference-counted string of code-page-1252 bytes. Copies share one buffer until one of them changes.
// Positions are character indexes (one byte per character); -1 stands for the end wherever an end
// position is taken. Equality and order ignore letter case (CompareText).
class QVCString : public QVCRootObject {
public:
    QVCString();
    QVCString(const char* text); // NOLINT: strings are made from C texts everywhere
    QVCString(const QVCString& other);
    QVCString(QVCString&& other) noexcept;
    ~QVCString() override;

    QVCString& operator=(const char* text);
    QVCString& operator=(const QVCString& other);
    QVCString& operator=(QVCString&& other) noexcept;

    void Copy(const QVCString& other);
    // Exchanges the two strings' texts as they stand (assignment would keep a text equal but for case).
    void Swap(QVCString& other) noexcept {
        std::swap(m_Buffer, other.m_Buffer);
        std::swap(m_Length, other.m_Length);
    }
    void Release();
    bool MakeUnique();
    // Takes a malloc'ed text; null gives the empty string.
    void AdoptText(char* text, int firstChanged = 0, int charCount = 0);
    // Wraps a text the string never frees; length -1 measures it.
    void AttachText(const char* text, i32 length = -1);
    // The text is no longer freed with the buffer: whoever holds GetBuffer() afterwards owns it (malloc).
    void DisownText();

    const char* GetBuffer() const { return m_Buffer->m_Text; }
    i32 GetLength() const { return m_Length; }
    bool IsEmpty() const { return m_Length == 0; }
    const char* GetCharPtr(int index) const;
    bool IsValidIndex(int i) const { return i >= 0 && i < m_Length; }
    bool NormalizeEnd(int& last) const;
    int ToInt() const;
    // String-table entry id of the program's module, else of the first extra string module that has it
    // (texts are cut at 511 characters); 0 and the string unchanged when none has it.
    u16 LoadString(u32 id);
    const QVCStringBuffer* GetStringBuffer() const { return m_Buffer; }

    void SetAt(char c, int index);
    void MakeLower();
    void InsertChar(const char* c, int index);
    void Delete(int first, int last = -1);
    QVCString& operator+=(const QVCString& other);
    QVCString& operator+=(const char* text);

    QVCString Mid(int first, int last = -1) const;
    QVCString Left(int n) const;
    QVCString Right(int n) const;
    QVCString Slice(int first, int end) const;
    QVCString Prefix(int n) const { return Slice(0, n); }
    static QVCString FromRange(const char* begin, const char* end);
    QVCString LeftOf(const char* stop) const;
    QVCString From(const char* p) const;

    int FindChar(const char* c, u16 caseSensitive, int first, int last = -1) const;
    const char* FindOneOf(const char* set, u16 caseSensitive, int first, int last = -1) const;
    const char* Find(const char* sub, u16 caseSensitive, int first, int last = -1) const;

private:
    // Replaces the text by a new owned copy of [text, text + length); false when it cannot be allocated.
    bool Assign(const char* text, i32 length);
    // Clamps the inclusive search range; false when nothing is left to search.
    bool SearchRange(int& first, int& last) const;

    i32 m_Length;
    QVCStringBuffer* m_Buffer;
};

QVCString operator+(const QVCString& a, const QVCString& b);
QVCString operator+(const QVCString& a, const char* b);

bool operator==(const QVCString& a, const QVCString& b);
bool operator==(const QVCString& a, const char* b);
bool operator!=(const QVCString& a, const QVCString& b);
bool operator!=(const QVCString& a, const char* b);
bool operator<(const QVCString& a, const QVCString& b);

// Object, bitmap, resource, product and page names.
class QVCNameString : public QVCString {
public:
    using QVCString::QVCString;
    QVCNameString() = default;
    QVCNameString(const QVCString& s) : QVCString(s) {} // NOLINT
    QVCNameString& operator=(const char* text) {
        QVCString::operator=(text);
        return *this;
    }
    QVCNameString& operator=(const QVCString& other) {
        QVCString::operator=(other);
        return *this;
    }
};

// A fixed word built once from a C text.
class QVCKeyword : public QVCString {
public:
    using QVCString::QVCString;
    QVCKeyword() = default;
    QVCKeyword(const QVCString& s) : QVCString(s) {} // NOLINT
    QVCKeyword& operator=(const char* text) {
        QVCString::operator=(text);
        return *this;
    }
    QVCKeyword& operator=(const QVCString& other) {
        QVCString::operator=(other);
        return *this;
    }
};
