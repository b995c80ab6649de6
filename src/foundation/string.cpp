/*
 * Implements a string whose copies share one reference-counted buffer until one of them changes.
 * Edits either call MakeUnique and write in place, or build new text and swap it in, so other
 * holders of the old buffer keep their text. Every empty string made here points at one static
 * record that is neither counted nor freed. When an allocation fails, most edits leave the old
 * text as it was. Searches and cuts work on byte positions, and the pointers they return lie
 * inside the buffer, so they last only until the string changes.
 */
#include "foundation/string.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "foundation/module.h"
#include "foundation/text.h"

namespace {

char g_EmptyText[1] = {0};

// Code that counts or frees buffers must first compare with this address: the record is static,
// and freeing it would be an error.
QVCStringBuffer* EmptyBuffer() {
    static QVCStringBuffer buffer{0, 0, 1, g_EmptyText};
    return &buffer;
}

// A new owned buffer with room for length bytes, the first copied of them taken from text; null when it
// cannot be allocated.
QVCStringBuffer* NewBuffer(const char* text, i32 length, i32 copied) {
    // Record, text and terminator share one allocation, with the text right behind the record, so
    // freeing the record frees the text too.
    void* block = std::malloc(sizeof(QVCStringBuffer) + static_cast<size_t>(length) + 1);
    if (block == nullptr) return nullptr;
    auto* buffer = static_cast<QVCStringBuffer*>(block);
    buffer->m_OwnsText = 1;
    buffer->m_Inline = 1;
    buffer->m_RefCount = 1;
    buffer->m_Text = reinterpret_cast<char*>(buffer + 1);
    // When copied is less than length, the bytes between are left unset for the caller to fill, as
    // operator+= does.
    if (copied > 0) std::memcpy(buffer->m_Text, text, static_cast<size_t>(copied));
    buffer->m_Text[length] = 0;
    return buffer;
}

QVCStringBuffer* NewBuffer(const char* text, i32 length) { return NewBuffer(text, length, length); }

// Makes a record for text that lives in its own allocation. When owns is set, Release passes the
// text to free, so it must have come from malloc.
QVCStringBuffer* WrapText(char* text, u16 owns) {
    auto* buffer = static_cast<QVCStringBuffer*>(std::malloc(sizeof(QVCStringBuffer)));
    if (buffer == nullptr) return nullptr;
    buffer->m_OwnsText = owns;
    buffer->m_Inline = 0;
    buffer->m_RefCount = 1;
    buffer->m_Text = text;
    return buffer;
}

i32 TextLength(const char* text) { return static_cast<i32>(std::strlen(text)); }

} // namespace

QVCString::QVCString() : m_Length(0), m_Buffer(EmptyBuffer()) {}

QVCString::QVCString(const char* text) : m_Length(0), m_Buffer(EmptyBuffer()) {
    if (text != nullptr) Assign(text, TextLength(text));
}

QVCString::QVCString(const QVCString& other) : QVCRootObject(other), m_Length(0), m_Buffer(EmptyBuffer()) {
    Copy(other);
}

// Takes over the buffer with its count unchanged, and leaves the other string empty and usable.
QVCString::QVCString(QVCString&& other) noexcept : m_Length(other.m_Length), m_Buffer(other.m_Buffer) {
    other.m_Length = 0;
    other.m_Buffer = EmptyBuffer();
}

QVCString::~QVCString() { Release(); }

// Null text empties the string, and so does a failed allocation.
QVCString& QVCString::operator=(const char* text) {
    if (text == m_Buffer->m_Text) return *this;
    // The text may lie inside this string's own buffer: copy it before letting go.
    if (text == nullptr || !Assign(text, TextLength(text))) Release();
    return *this;
}

QVCString& QVCString::operator=(const QVCString& other) {
    // This test also catches self-assignment, where the Release below would empty the source
    // before it is copied.
    if (*this == other) return *this; // keeps this string's own letter case
    Release();
    Copy(other);
    return *this;
}

QVCString& QVCString::operator=(QVCString&& other) noexcept {
    if (*this == other) return *this;
    Release();
    m_Length = other.m_Length;
    m_Buffer = other.m_Buffer;
    other.m_Length = 0;
    other.m_Buffer = EmptyBuffer();
    return *this;
}

void QVCString::Copy(const QVCString& other) {
    // Release would otherwise clear the very string being copied.
    if (&other == this) return;
    Release();
    if (other.m_Buffer != EmptyBuffer()) ++other.m_Buffer->m_RefCount;
    m_Buffer = other.m_Buffer;
    m_Length = other.m_Length;
}

// Gives up this string's share and leaves it empty. The last holder frees the record, and the text
// separately only when it is owned and not inline.
void QVCString::Release() {
    QVCStringBuffer* buffer = m_Buffer;
    m_Buffer = EmptyBuffer();
    m_Length = 0;
    if (buffer == EmptyBuffer() || --buffer->m_RefCount != 0) return;
    if (buffer->m_OwnsText && !buffer->m_Inline) std::free(buffer->m_Text);
    std::free(buffer);
}

// The new buffer is filled before the old one is released, because text may point into the old
// one. On failure the string is unchanged.
bool QVCString::Assign(const char* text, i32 length) {
    if (length == 0) {
        Release();
        return true;
    }
    QVCStringBuffer* buffer = NewBuffer(text, length);
    if (buffer == nullptr) return false;
    Release();
    m_Buffer = buffer;
    m_Length = length;
    return true;
}

// Must succeed before any write into the text, or every string sharing the buffer would change
// with it. An empty string gets a real buffer of its own, as the static one must not be written.
bool QVCString::MakeUnique() {
    if (m_Buffer != EmptyBuffer() && m_Buffer->m_RefCount == 1) return true;
    QVCStringBuffer* buffer = NewBuffer(m_Buffer->m_Text, m_Length);
    if (buffer == nullptr) return false;
    // Saved first, because Release sets m_Length to 0.
    const i32 length = m_Length;
    Release();
    m_Buffer = buffer;
    m_Length = length;
    return true;
}

// Takes ownership of malloc'd text in every case: it is freed even when no record can be made, so
// the caller must not use it afterwards. The length is measured up to the first NUL.
void QVCString::AdoptText(char* text, int /*firstChanged*/, int /*charCount*/) {
    Release();
    if (text == nullptr) return;
    QVCStringBuffer* buffer = WrapText(text, 1);
    if (buffer == nullptr) {
        std::free(text);
        return;
    }
    m_Buffer = buffer;
    m_Length = TextLength(text);
}

// The text is neither copied nor freed, so it must outlive this string and every copy that shares
// its record. A negative length means measure it.
void QVCString::AttachText(const char* text, i32 length) {
    Release();
    if (text == nullptr) return;
    QVCStringBuffer* buffer = WrapText(const_cast<char*>(text), 0);
    if (buffer == nullptr) return;
    m_Buffer = buffer;
    m_Length = length < 0 ? TextLength(text) : length;
}

// The flag is in the shared record, so this holds for all strings sharing the buffer: none of them
// will free the text.
void QVCString::DisownText() {
    if (m_Buffer == EmptyBuffer() || !m_Buffer->m_OwnsText) return;
    if (m_Buffer->m_Inline) {
        // The text must outlive its record: give it an allocation of its own, which the caller now owns.
        char* text = static_cast<char*>(std::malloc(static_cast<size_t>(m_Length) + 1));
        if (text == nullptr) return;
        std::memcpy(text, m_Buffer->m_Text, static_cast<size_t>(m_Length) + 1);
        m_Buffer->m_Text = text;
        m_Buffer->m_Inline = 0;
    }
    m_Buffer->m_OwnsText = 0;
}

const char* QVCString::GetCharPtr(int index) const {
    // An index out of range yields the pointer to the terminator, so the result can still be read
    // as an empty string.
    if (index < 0 || index > m_Length) index = m_Length;
    return m_Buffer->m_Text + index;
}

bool QVCString::NormalizeEnd(int& last) const {
    if (last == -1) last = m_Length;
    return last >= 0 && last <= m_Length;
}

u16 QVCString::LoadString(u32 id) {
    char text[512];
    int length = plat::LoadString(GetInstance(), id, text, sizeof text);
    const QVCResourceModuleList& extra = GetStringResourceModules();
    // The extra modules are tried in order only while no text has been found. If none has the id,
    // the string keeps its old text.
    for (i32 i = 0; length == 0 && i < extra.GetCount(); ++i)
        length = plat::LoadString(extra.GetAt(i), id, text, sizeof text);
    if (length == 0) return 0;
    *this = text;
    return 1;
}

int QVCString::ToInt() const {
    const char* p = m_Buffer->m_Text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long value = 0;
    // Stops at the first character that is not a digit, so " -12x" gives -12.
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Stops before value can overflow. The extra 1 lets "-2147483648" through exactly, while
        // "99999999999" stops after ten digits and is then held to INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

void QVCString::SetAt(char c, int index) {
    if (!IsValidIndex(index) || !MakeUnique()) return;
    m_Buffer->m_Text[index] = c;
}

void QVCString::MakeLower() {
    if (IsEmpty() || !MakeUnique()) return;
    for (char* p = m_Buffer->m_Text; *p; ++p) *p = static_cast<char>(CharToLower(static_cast<u8>(*p)));
}

// Inserts only the first character of c; an index out of range appends it.
void QVCString::InsertChar(const char* c, int index) {
    if (c == nullptr) return;
    if (index < 0 || index > m_Length) index = m_Length;
    char* text = static_cast<char*>(std::malloc(static_cast<size_t>(m_Length) + 2));
    if (text == nullptr) return;
    std::memcpy(text, m_Buffer->m_Text, static_cast<size_t>(index));
    text[index] = *c;
    // The extra byte is the terminator: putting X at 1 in "abc" copies "a", then X, then the three
    // bytes of "bc" with its NUL.
    std::memcpy(text + index + 1, m_Buffer->m_Text + index, static_cast<size_t>(m_Length - index) + 1);
    AdoptText(text, index);
}

// Both ends are included. Deleting 1 to 3 from "abcdef" leaves 6 - 3 = 3 characters, "aef".
void QVCString::Delete(int first, int last) {
    if (!IsValidIndex(first)) return;
    if (last == -1 || last >= m_Length) last = m_Length - 1;
    if (last < first) return;
    if (first == 0 && last == m_Length - 1) {
        Release();
        return;
    }
    const i32 length = m_Length - (last - first + 1);
    char* text = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (text == nullptr) return;
    std::memcpy(text, m_Buffer->m_Text, static_cast<size_t>(first));
    // m_Length - last counts the characters after last plus the terminator.
    std::memcpy(text + first, m_Buffer->m_Text + last + 1, static_cast<size_t>(m_Length - last));
    AdoptText(text, first);
}

QVCString& QVCString::operator+=(const QVCString& other) {
    if (other.IsEmpty()) return *this;
    const i64 total = static_cast<i64>(m_Length) + other.m_Length;
    // Leaves room for the terminator within 32 bits; a longer result is refused and the string
    // stays as it was.
    if (total > INT32_MAX - 1) return *this;
    QVCStringBuffer* buffer = NewBuffer(m_Buffer->m_Text, static_cast<i32>(total), m_Length);
    if (buffer == nullptr) return *this;
    // Copied before Release, so that appending a string to itself still finds its text.
    std::memcpy(buffer->m_Text + m_Length, other.m_Buffer->m_Text, static_cast<size_t>(other.m_Length));
    Release();
    m_Buffer = buffer;
    m_Length = static_cast<i32>(total);
    return *this;
}

QVCString& QVCString::operator+=(const char* text) {
    if (text == nullptr || *text == 0) return *this;
    return *this += QVCString(text);
}

QVCString QVCString::Mid(int first, int last) const {
    if (!IsValidIndex(first)) return QVCString();
    // last is included, and a value equal to the length is taken as the last character: Mid(1, 3)
    // of "abcdef" is "bcd". Anything larger gives an empty string.
    if (last == -1 || last == m_Length) last = m_Length - 1;
    else if (last < 0 || last > m_Length) return QVCString();
    if (last < first) return QVCString();
    return FromRange(m_Buffer->m_Text + first, m_Buffer->m_Text + last + 1);
}

QVCString QVCString::Left(int n) const {
    if (n < 1) return QVCString();
    // Asking for the whole text or more returns a copy that shares this buffer instead of a new
    // one.
    if (n >= m_Length) return *this;
    return FromRange(m_Buffer->m_Text, m_Buffer->m_Text + n);
}

QVCString QVCString::Right(int n) const {
    if (n < 1) return QVCString();
    if (n >= m_Length) return *this;
    return FromRange(m_Buffer->m_Text + m_Length - n, m_Buffer->m_Text + m_Length);
}

// Unlike Mid, end is not included and bounds out of range are clamped: Slice(1, 3) of "abcdef" is
// "bc".
QVCString QVCString::Slice(int first, int end) const {
    if (end == -1 || end > m_Length) end = m_Length;
    if (first < 0) first = 0;
    if (end <= first) return QVCString();
    if (first == 0 && end == m_Length) return *this;
    return FromRange(m_Buffer->m_Text + first, m_Buffer->m_Text + end);
}

QVCString QVCString::FromRange(const char* begin, const char* end) {
    QVCString result;
    if (begin == nullptr) return result;
    // A null end means that begin is NUL-terminated and is measured.
    const i32 length = end == nullptr ? TextLength(begin) : static_cast<i32>(end - begin);
    if (length > 0) result.Assign(begin, length);
    return result;
}

QVCString QVCString::LeftOf(const char* stop) const {
    const char* text = m_Buffer->m_Text;
    // A null stop, such as Find answers when nothing matches, gives the whole string; From gives
    // an empty one in that case.
    if (stop == nullptr || stop < text || stop > text + m_Length) return *this;
    return Slice(0, static_cast<int>(stop - text));
}

QVCString QVCString::From(const char* p) const {
    const char* text = m_Buffer->m_Text;
    if (p == nullptr || p < text || p > text + m_Length) return QVCString();
    return Slice(static_cast<int>(p - text), -1);
}

// Turns the caller's inclusive bounds into valid indexes, with -1 meaning the last character.
// False means there is nothing to search, and the indexes must then not be used.
bool QVCString::SearchRange(int& first, int& last) const {
    if (IsEmpty()) return false;
    if (last == -1 || last >= m_Length) last = m_Length - 1;
    if (first < 0) first = 0;
    return first <= last;
}

int QVCString::FindChar(const char* c, u16 caseSensitive, int first, int last) const {
    if (c == nullptr || !SearchRange(first, last)) return -1;
    const u8 wanted = static_cast<u8>(*c);
    u8 other = wanted;
    if (!caseSensitive) {
        // other becomes the opposite case: 'A' gives 'a', and 'a', already lower, gives 'A'. A
        // character without case is compared with itself twice.
        other = CharToLower(wanted);
        if (other == wanted) other = CharToUpper(wanted);
    }
    const u8* text = reinterpret_cast<const u8*>(m_Buffer->m_Text);
    for (int i = first; i <= last; ++i)
        if (text[i] == wanted || text[i] == other) return i;
    return -1;
}

const char* QVCString::FindOneOf(const char* set, u16 caseSensitive, int first, int last) const {
    if (set == nullptr || !SearchRange(first, last)) return nullptr;
    // A table indexed by byte makes each test a single lookup, however long the set is. Without
    // case sensitivity, both the set and the text are lowered.
    bool member[256] = {};
    for (const u8* s = reinterpret_cast<const u8*>(set); *s; ++s)
        member[caseSensitive ? *s : CharToLower(*s)] = true;
    const u8* text = reinterpret_cast<const u8*>(m_Buffer->m_Text);
    for (int i = first; i <= last; ++i)
        if (member[caseSensitive ? text[i] : CharToLower(text[i])]) return m_Buffer->m_Text + i;
    return nullptr;
}

const char* QVCString::Find(const char* sub, u16 caseSensitive, int first, int last) const {
    if (sub == nullptr || !SearchRange(first, last)) return nullptr;
    const i32 subLength = TextLength(sub);
    // An empty sub matches at the start of the range.
    if (subLength == 0) return m_Buffer->m_Text + first;
    // last bounds where a match may start, not where it ends. With 6 characters and a sub of 3,
    // the last start is 3; a sub longer than the text makes last negative and the loop does not
    // run.
    if (last > m_Length - subLength) last = m_Length - subLength;
    const u8* text = reinterpret_cast<const u8*>(m_Buffer->m_Text);
    const u8* s = reinterpret_cast<const u8*>(sub);
    for (int i = first; i <= last; ++i) {
        int k = 0;
        if (caseSensitive) {
            while (k < subLength && text[i + k] == s[k]) ++k;
        } else {
            while (k < subLength && CharToLower(text[i + k]) == CharToLower(s[k])) ++k;
        }
        if (k == subLength) return m_Buffer->m_Text + i;
    }
    return nullptr;
}

QVCString operator+(const QVCString& a, const QVCString& b) {
    // Shares a's buffer at first; the append builds a new one, so a is not changed.
    QVCString result(a);
    result += b;
    return result;
}

QVCString operator+(const QVCString& a, const char* b) {
    QVCString result(a);
    result += b;
    return result;
}

bool operator==(const QVCString& a, const QVCString& b) {
    // Strings that share a buffer are equal without comparing their text.
    if (a.GetStringBuffer() == b.GetStringBuffer()) return true;
    return CompareText(a.GetBuffer(), b.GetBuffer()) == 0;
}
bool operator==(const QVCString& a, const char* b) { return CompareText(a.GetBuffer(), b) == 0; }
bool operator!=(const QVCString& a, const QVCString& b) { return !(a == b); }
bool operator!=(const QVCString& a, const char* b) { return !(a == b); }
bool operator<(const QVCString& a, const QVCString& b) { return CompareText(a.GetBuffer(), b.GetBuffer()) < 0; }
