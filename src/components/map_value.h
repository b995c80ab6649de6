#pragma once

#include "foundation/root_object.h"
#include "foundation/string.h"
#include "foundation/types.h"

#include <vector>

// A row of bits, least significant bit of byte 0 first.
class QVCBitArray : public QVCRootObject {
public:
    // Zero-filled, byteCount bytes.
    explicit QVCBitArray(u32 byteCount);
    // A copy of the bytes.
    QVCBitArray(const u8* bytes, u32 byteCount);
    QVCBitArray(const QVCBitArray&) = delete;
    QVCBitArray& operator=(const QVCBitArray&) = delete;
    ~QVCBitArray() override;

    // False when the bytes could not be allocated.
    bool IsValid() const { return m_ByteCount == 0 || m_Bytes != nullptr; }
    bool Test(u32 bit) const;
    // Bits past the end are ignored.
    void Set(u32 bit, bool on);
    // Byte-wise OR over the shorter of the two.
    void Or(const QVCBitArray& other);
    u32 GetBitCount() const { return m_BitCount; }
    u32 GetByteCount() const { return m_ByteCount; }
    const u8* GetBytes() const { return m_Bytes; }
    u8* GetBytes() { return m_Bytes; }

private:
    u32 m_BitCount = 0;
    u32 m_ByteCount = 0;
    u8* m_Bytes = nullptr;
};

// What mappings pass between each other: shared by reference count; the last release deletes it. The
// builders copy what they are given, so a value outlives the records it was read from.
class QVCMapValue : public QVCRootObject {
public:
    enum Kind : u32 { kInteger = 0, kText = 1, kIntArray = 2, kRaw = 4 };

    QVCMapValue() = default;
    QVCMapValue(u32 kind, u32 elementSize, u32 count, void* data, u32 ownsData)
        : m_Kind(kind), m_ElementSize(elementSize), m_Count(count), m_Data(data), m_OwnsData(ownsData) {}
    QVCMapValue(const QVCMapValue&) = delete;
    QVCMapValue& operator=(const QVCMapValue&) = delete;
    ~QVCMapValue() override;

    virtual u16 IsBitSet() const { return 0; }

    void AddRef() { ++m_RefCount; }
    void Release();

    // The bytes the value describes: element size x count.
    u64 GetByteSize() const { return static_cast<u64>(m_ElementSize) * m_Count; }

    u32 m_RefCount = 0;
    u32 m_Kind = kInteger;
    u32 m_ElementSize = 0;
    u32 m_Count = 0;
    void* m_Data = nullptr;
    u32 m_OwnsData = 0; // 1: freed with the value (malloc)
    // Where the builders keep a copy of up to 16 bytes.
    alignas(8) u8 m_Inline[16];
};

// A value holding a bit array, which it owns.
class QVCMapBitSetValue : public QVCMapValue {
public:
    // Takes the array.
    explicit QVCMapBitSetValue(QVCBitArray* bits);
    ~QVCMapBitSetValue() override;
    u16 IsBitSet() const override { return 1; }
    QVCBitArray* GetBits() const { return m_Bits; }

private:
    QVCBitArray* m_Bits;
};

// The bit array of a value, or null when the value holds none.
QVCBitArray* BitsOf(QVCMapValue* value);

// An ordered list of value references.
class QVCMapValueList {
public:
    QVCMapValueList() = default;
    QVCMapValueList(const QVCMapValueList&) = delete;
    QVCMapValueList& operator=(const QVCMapValueList&) = delete;
    ~QVCMapValueList() { Clear(); }

    // Takes a reference; false (and the value, when unreferenced, deleted) when it cannot be stored.
    bool Add(QVCMapValue* value);
    void Clear();
    i32 GetCount() const { return static_cast<i32>(m_Values.size()); }
    bool IsEmpty() const { return m_Values.empty(); }
    // Null outside the list.
    QVCMapValue* GetAt(i32 i) const;
    void MoveAllTo(QVCMapValueList& other);
    // Value i goes to the other list; nothing outside the list.
    void MoveAt(QVCMapValueList& other, i32 i);
    // Removes value i, releasing it.
    void RemoveAt(i32 i);

    // The first 32-bit integer (little-endian as stored) of value i; 0 when it has fewer than four bytes.
    i32 GetInt(i32 i) const;
    // Integer e of value i's data; false when it holds no such integer.
    bool GetIntAt(i32 i, u32 e, i32* out) const;
    // Value i's characters, up to its first zero byte and never past its element count.
    QVCString GetString(i32 i) const;

    bool AddInt(i32 n);
    bool AddIntArray(const i32* values, u32 n);
    bool AddString(const char* text, u32 length);
    // n raw bytes (kind 4, element size 1).
    bool AddRaw(const u8* bytes, u32 n);

private:
    std::vector<QVCMapValue*> m_Values;
};
