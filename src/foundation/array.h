/*
 * Keeps plain values in one heap block that grows on demand. SetAtGrow and InsertAt go through
 * SetSize before they write, and SetSize hands out new elements zeroed. Values pass through
 * QVCArrayElement on their way in and out, so the block holds raw data that can be moved as bytes.
 * A failed allocation throws nothing: after InsertAt or Copy the caller sees it in the size.
 */
#pragma once

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "foundation/point.h"
#include "foundation/rect.h"
#include "foundation/types.h"

// How a typed array stores its elements: scalars as they are, points and rectangles as bare coordinates.
template <class T>
struct QVCArrayElement {
    using Stored = T;
    static Stored Store(const T& v) { return v; }
    static T Load(const Stored& s) { return s; }
};

template <>
struct QVCArrayElement<QVCPoint> {
    // Load builds a new point from these coordinates, so a change to what GetAt answers reaches
    // the array only through SetAt.
    struct Stored {
        i32 x, y;
        bool operator==(const Stored&) const = default;
    };
    static Stored Store(const QVCPoint& p) { return {p.x, p.y}; }
    static QVCPoint Load(const Stored& s) { return QVCPoint(s.x, s.y); }
};

template <>
struct QVCArrayElement<QVCRect> {
    struct Stored {
        i32 left, top, right, bottom;
        bool operator==(const Stored&) const = default;
    };
    static Stored Store(const QVCRect& r) { return {r.left, r.top, r.right, r.bottom}; }
    static QVCRect Load(const Stored& s) { return QVCRect(s.left, s.top, s.right, s.bottom); }
};

// Dynamic array of i32, u32, u16, f64, points or rectangles. Indexes below the size are the caller's to keep.
template <class T>
class QVCArray {
    using Element = QVCArrayElement<T>;
    using Stored = typename Element::Stored;
    // Growth, insertion and copying move elements as raw bytes, and FreeData runs no element
    // destructors.
    static_assert(std::is_trivially_copyable_v<Stored>);

public:
    QVCArray() = default;
    QVCArray(const QVCArray& other) { Copy(other); }
    QVCArray& operator=(const QVCArray& other) {
        Copy(other);
        return *this;
    }
    ~QVCArray() { FreeData(); }

    // False when the elements cannot be allocated; the array is then unchanged.
    bool SetSize(i32 newSize, i32 growBy = -1) {
        if (growBy != -1) m_GrowBy = growBy;
        // A negative size empties the array too, but answers false. The growth step survives in
        // both cases.
        if (newSize <= 0) {
            FreeData();
            return newSize == 0;
        }
        if (m_Data == nullptr) {
            m_Data = Allocate(newSize);
            if (m_Data == nullptr) return false;
            m_Size = m_Capacity = newSize;
            return true;
        }
        if (newSize > m_Capacity) {
            // The sum is taken in 64 bits so that it cannot overflow. With capacity 10 and a
            // growth step of 16, size 11 makes room for 26, while size 40 makes room for exactly
            // 40.
            i64 capacity = static_cast<i64>(m_Capacity) + (m_GrowBy > 0 ? m_GrowBy : 0);
            if (capacity < newSize || capacity > INT32_MAX) capacity = newSize;
            Stored* block = Allocate(static_cast<i32>(capacity));
            if (block == nullptr) return false;
            std::memcpy(block, m_Data, sizeof(Stored) * static_cast<size_t>(m_Size));
            std::free(m_Data);
            m_Data = block;
            m_Capacity = static_cast<i32>(capacity);
        } else if (newSize > m_Size) {
            // Shrinking keeps the block and its old values, so slots that come back into use are
            // cleared here. A new block needs no clearing, as calloc zeroes it.
            std::memset(static_cast<void*>(m_Data + m_Size), 0, sizeof(Stored) * static_cast<size_t>(newSize - m_Size));
        }
        m_Size = newSize;
        return true;
    }

    void SetAt(i32 index, const T& value) { m_Data[index] = Element::Store(value); }
    T GetAt(i32 index) const { return Element::Load(m_Data[index]); }

    void SetAtGrow(i32 index, const T& value) {
        if (index < 0) return;
        if (index >= m_Size && !SetSize(index + 1)) return;
        SetAt(index, value);
    }

    // Inserting 9 twice at index 1 of {1, 2, 3} gives {1, 9, 9, 2, 3}. An index past the end
    // leaves zeros in between: index 5 in an array of 3 zeroes elements 3 and 4.
    void InsertAt(i32 index, const T& value, i32 count = 1) {
        if (index < 0 || count <= 0) return;
        if (index < m_Size) {
            // SetSize changes m_Size and may move the block, so the old size is kept for the count
            // of elements to shift.
            const i32 oldSize = m_Size;
            if (!SetSize(m_Size + count)) return;
            std::memmove(static_cast<void*>(m_Data + index + count), m_Data + index,
                         sizeof(Stored) * static_cast<size_t>(oldSize - index));
        } else if (!SetSize(index + count)) {
            return;
        }
        for (i32 i = index; i < index + count; ++i) SetAt(i, value);
    }

    u16 IsEqual(const QVCArray& other) const {
        if (m_Size != other.m_Size) return 0;
        for (i32 i = m_Size - 1; i >= 0; --i)
            if (!(m_Data[i] == other.m_Data[i])) return 0;
        return 1;
    }

    void Copy(const QVCArray& src) {
        // Without this test, copying an array to itself would free the source first.
        if (&src == this) return;
        FreeData();
        if (src.m_Size == 0) return;
        m_Data = Allocate(src.m_Size);
        // The old contents are already gone, so a failed copy leaves the array empty. The growth
        // step is not copied.
        if (m_Data == nullptr) return;
        std::memcpy(static_cast<void*>(m_Data), src.m_Data, sizeof(Stored) * static_cast<size_t>(src.m_Size));
        m_Size = m_Capacity = src.m_Size;
    }

    void FreeData() {
        std::free(m_Data);
        m_Data = nullptr;
        m_Size = m_Capacity = 0;
    }

    i32 GetSize() const { return m_Size; }
    i32 GetCapacity() const { return m_Capacity; }
    i32 GetGrowBy() const { return m_GrowBy; }

private:
    static Stored* Allocate(i32 n) { return static_cast<Stored*>(std::calloc(static_cast<size_t>(n), sizeof(Stored))); }

    Stored* m_Data = nullptr;
    i32 m_Size = 0;
    i32 m_Capacity = 0;
    i32 m_GrowBy = 0;
};

using QVCIntArray = QVCArray<i32>;
using QVCU32Array = QVCArray<u32>;
using QVCU16Array = QVCArray<u16>;
using QVCRealArray = QVCArray<f64>;
using QVCPointArray = QVCArray<QVCPoint>;
using QVCRectArray = QVCArray<QVCRect>;
