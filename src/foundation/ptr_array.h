#pragma once

#include "foundation/root_object.h"
#include "foundation/types.h"

// Growable array of pointers. The grow step adapts: it doubles after as many automatic growths as its
// exponent, up to 16384.
class QVCPtrArray {
public:
    QVCPtrArray();
    QVCPtrArray(const QVCPtrArray&) = delete;
    QVCPtrArray& operator=(const QVCPtrArray&) = delete;
    ~QVCPtrArray();

    u16 SetSize(u32 newSize, i16 growBy = -1);
    i32 Add(void* item);
    // The slot at index; callers keep index below the count.
    void** GetAt(u32 index) { return &m_Data[index]; }
    void* const* GetAt(u32 index) const { return &m_Data[index]; }
    u16 RemoveAt(u32 index, u32 n = 1);
    void RemoveAll();
    void SetGrowBy(i16 step);
    void AdvanceGrowBy();
    void UpdateGrowBy() { AdvanceGrowBy(); }

    u32 GetSize() const { return m_Size; }
    u32 GetCount() const { return m_Count; }
    void SetOwnsItems(u16 owns) { m_OwnsItems = owns; }
    i16 GetGrowBy() const { return m_GrowBy; }

protected:
    using ItemDeleter = void (*)(void* item);
    explicit QVCPtrArray(ItemDeleter deleter);

private:
    void** m_Data = nullptr;
    u32 m_Size = 0;  // slots the array offers
    u32 m_Count = 0; // slots in use
    u32 m_Capacity = 0; // slots allocated
    u16 m_OwnsItems = 0;
    i16 m_GrowBy = 16;
    u16 m_Exponent = 0;
    i16 m_Countdown = 0;
    ItemDeleter m_Deleter;
};

// A pointer array whose items are T; an owning one deletes them as T.
template <class T>
class QVCTypedPtrArray : public QVCPtrArray {
public:
    QVCTypedPtrArray() : QVCPtrArray([](void* item) { delete static_cast<T*>(item); }) {}
    i32 Add(T* item) { return QVCPtrArray::Add(item); }
    T* Get(u32 index) const { return static_cast<T*>(*GetAt(index)); }
};
