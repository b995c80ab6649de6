/*
 * Values are shared by counting references: a new one starts at 0, each list entry adds one, and a
 * release that finds 0 or 1 deletes the value. Integers, texts and raw bytes are all added through
 * AddCopy, so the caller keeps its own buffer. The integer readers judge a value by its byte size
 * and not by its kind. A bit set travels the same way, as a value whose data points into the array
 * it owns.
 */
#include "components/map_value.h"

#include <cstdlib>
#include <cstring>
#include <new>

QVCBitArray::QVCBitArray(u32 byteCount) {
    if (byteCount == 0) return;
    m_Bytes = static_cast<u8*>(std::calloc(byteCount, 1));
    if (m_Bytes == nullptr) return;
    m_ByteCount = byteCount;
    m_BitCount = byteCount * 8u;
}

QVCBitArray::QVCBitArray(const u8* bytes, u32 byteCount) : QVCBitArray(byteCount) {
    if (m_Bytes != nullptr && bytes != nullptr) std::memcpy(m_Bytes, bytes, byteCount);
}

QVCBitArray::~QVCBitArray() {
    std::free(m_Bytes);
}

bool QVCBitArray::Test(u32 bit) const {
    if (bit >= m_BitCount) return false;
    // Bit 10 is in byte 1 under mask 4, since 10 / 8 is 1 and 10 % 8 is 2.
    return (m_Bytes[bit / 8] & (1u << (bit % 8))) != 0;
}

void QVCBitArray::Set(u32 bit, bool on) {
    if (bit >= m_BitCount) return;
    const u8 mask = static_cast<u8>(1u << (bit % 8));
    if (on) m_Bytes[bit / 8] |= mask;
    else m_Bytes[bit / 8] &= static_cast<u8>(~mask);
}

void QVCBitArray::Or(const QVCBitArray& other) {
    const u32 n = m_ByteCount < other.m_ByteCount ? m_ByteCount : other.m_ByteCount;
    for (u32 i = 0; i < n; ++i) m_Bytes[i] |= other.m_Bytes[i];
}

QVCMapValue::~QVCMapValue() {
    if (m_OwnsData) std::free(m_Data);
}

void QVCMapValue::Release() {
    if (m_RefCount <= 1) {
        delete this;
        return;
    }
    --m_RefCount;
}

// The data pointer borrows the array's bytes and m_OwnsData stays 0, so the bytes are freed once,
// by the array, and not again by the base destructor.
QVCMapBitSetValue::QVCMapBitSetValue(QVCBitArray* bits) : m_Bits(bits) {
    m_Kind = kRaw;
    m_ElementSize = 1;
    m_Count = bits != nullptr ? bits->GetByteCount() : 0;
    m_Data = bits != nullptr ? bits->GetBytes() : nullptr;
}

QVCMapBitSetValue::~QVCMapBitSetValue() {
    delete m_Bits;
}

QVCBitArray* BitsOf(QVCMapValue* value) {
    if (value == nullptr || !value->IsBitSet()) return nullptr;
    return static_cast<QVCMapBitSetValue*>(value)->GetBits();
}

// The reference is taken before the push so that the failure path can simply release: a fresh
// value drops from 1 and is deleted, one held elsewhere returns to its former count.
bool QVCMapValueList::Add(QVCMapValue* value) {
    if (value == nullptr) return false;
    value->AddRef();
    try {
        m_Values.push_back(value);
    } catch (const std::bad_alloc&) {
        value->Release();
        return false;
    }
    return true;
}

void QVCMapValueList::Clear() {
    for (QVCMapValue* v : m_Values) v->Release();
    m_Values.clear();
}

QVCMapValue* QVCMapValueList::GetAt(i32 i) const {
    if (i < 0 || i >= GetCount()) return nullptr;
    return m_Values[static_cast<size_t>(i)];
}

void QVCMapValueList::MoveAllTo(QVCMapValueList& other) {
    // Each value gains its new reference before Clear drops the old one; the other order would
    // delete a value that only this list holds.
    for (QVCMapValue* v : m_Values) other.Add(v);
    Clear();
}

void QVCMapValueList::MoveAt(QVCMapValueList& other, i32 i) {
    QVCMapValue* v = GetAt(i);
    if (v == nullptr) return;
    other.Add(v);
    RemoveAt(i);
}

void QVCMapValueList::RemoveAt(i32 i) {
    QVCMapValue* v = GetAt(i);
    if (v == nullptr) return;
    m_Values.erase(m_Values.begin() + i);
    v->Release();
}

bool QVCMapValueList::GetIntAt(i32 i, u32 e, i32* out) const {
    const QVCMapValue* v = GetAt(i);
    // The size is computed in 64 bits so that a large e cannot wrap. Integer 1 needs 8 bytes,
    // whatever the element size.
    if (v == nullptr || v->m_Data == nullptr || v->GetByteSize() < (static_cast<u64>(e) + 1) * 4) return false;
    u32 n = 0;
    std::memcpy(&n, static_cast<const u8*>(v->m_Data) + static_cast<size_t>(e) * 4, 4);
    *out = static_cast<i32>(n);
    return true;
}

i32 QVCMapValueList::GetInt(i32 i) const {
    i32 n = 0;
    return GetIntAt(i, 0, &n) ? n : 0;
}

QVCString QVCMapValueList::GetString(i32 i) const {
    const QVCMapValue* v = GetAt(i);
    if (v == nullptr || v->m_Data == nullptr) return QVCString();
    const u64 size = v->GetByteSize();
    const char* chars = static_cast<const char*>(v->m_Data);
    const void* zero = std::memchr(chars, 0, static_cast<size_t>(size));
    const size_t n = zero ? static_cast<size_t>(static_cast<const char*>(zero) - chars) : static_cast<size_t>(size);
    QVCString out;
    if (n == 0) return out;
    char* text = static_cast<char*>(std::malloc(n + 1));
    if (text == nullptr) return out;
    std::memcpy(text, chars, n);
    text[n] = 0;
    out.AdoptText(text);
    return out;
}

namespace {

// A value over its own copy of the bytes (plus a zero byte for texts), kept inside the value when small.
bool AddCopy(QVCMapValueList& list, u32 kind, u32 elementSize, u32 count, const void* data, u32 extra) {
    const size_t bytes = static_cast<size_t>(elementSize) * count;
    auto* v = new (std::nothrow) QVCMapValue(kind, elementSize, count, nullptr, 0);
    if (v == nullptr) return false;
    u8* copy = v->m_Inline;
    // Up to 16 bytes stay inside the value: a text of 15 characters fits with its zero byte, one
    // of 16 goes to malloc.
    if (bytes + extra > sizeof v->m_Inline) {
        copy = static_cast<u8*>(std::malloc(bytes + extra));
        if (copy == nullptr) {
            delete v;
            return false;
        }
        v->m_OwnsData = 1;
    }
    if (bytes > 0) std::memcpy(copy, data, bytes);
    // The zero byte is not part of m_Count, so GetByteSize leaves it out.
    if (extra > 0) copy[bytes] = 0;
    v->m_Data = copy;
    // When Add fails it has already deleted v, whose only reference was the one just taken.
    return list.Add(v);
}

} // namespace

bool QVCMapValueList::AddInt(i32 n) {
    return AddCopy(*this, QVCMapValue::kInteger, 4, 1, &n, 0);
}

bool QVCMapValueList::AddIntArray(const i32* values, u32 n) {
    return AddCopy(*this, QVCMapValue::kIntArray, 4, n, values, 0);
}

bool QVCMapValueList::AddString(const char* text, u32 length) {
    return AddCopy(*this, QVCMapValue::kText, 1, length, text, 1);
}

bool QVCMapValueList::AddRaw(const u8* bytes, u32 n) {
    return AddCopy(*this, QVCMapValue::kRaw, 1, n, bytes, 0);
}
