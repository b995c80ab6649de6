/*
 * Stores pointers in one block of which m_Count slots are used, m_Size offered and m_Capacity
 * allocated, in that rising order. Add asks SetSize for one more slot when the offered ones run
 * out, and SetSize rounds that up by the adaptive grow step. An owning array deletes its items in
 * RemoveAll, which the destructor calls.
 */
#include "foundation/ptr_array.h"

#include <cstdlib>
#include <cstring>

QVCPtrArray::QVCPtrArray() : m_Deleter([](void* item) { delete static_cast<QVCRootObject*>(item); }) {}

QVCPtrArray::QVCPtrArray(ItemDeleter deleter) : m_Deleter(deleter) {}

QVCPtrArray::~QVCPtrArray() { RemoveAll(); }

void QVCPtrArray::SetGrowBy(i16 step) {
    if (step == m_GrowBy) return;
    m_GrowBy = step;
    u16 exponent = 0;
    // Counts halvings down to 1, so a step of 16 gives exponent 4 and the fourth automatic growth
    // doubles it.
    for (i32 v = step; v > 1; v /= 2) ++exponent;
    m_Exponent = exponent;
    m_Countdown = static_cast<i16>(exponent);
}

void QVCPtrArray::AdvanceGrowBy() {
    if (--m_Countdown > 0) return;
    if (m_GrowBy > 0 && m_GrowBy * 2 <= INT16_MAX) m_GrowBy = static_cast<i16>(m_GrowBy * 2);
    ++m_Exponent;
    m_Countdown = static_cast<i16>(m_Exponent);
}

u16 QVCPtrArray::SetSize(u32 newSize, i16 growBy) {
    if (growBy == -1) AdvanceGrowBy();
    else SetGrowBy(growBy);

    if (newSize == 0) {
        RemoveAll();
        return 1;
    }
    if (m_Data == nullptr) {
        m_Data = static_cast<void**>(std::calloc(newSize, sizeof(void*)));
        m_Size = m_Capacity = m_Data ? newSize : 0;
        m_Count = 0;
        return 1;
    }
    if (newSize > m_Size) {
        // Filling an array of default step with Add offers 1, 65, then 129 slots: the step has
        // doubled to 64 by the second growth and holds for the third.
        const u64 stepped = static_cast<u64>(m_Size) + (m_GrowBy > 0 ? m_GrowBy : 0);
        const u64 wanted = newSize >= stepped ? newSize : stepped;
        if (wanted > m_Capacity) {
            if (wanted > UINT32_MAX) return 1;
            auto* block = static_cast<void**>(std::calloc(wanted, sizeof(void*)));
            if (block == nullptr) return 1;
            std::memcpy(block, m_Data, m_Count * sizeof(void*));
            std::free(m_Data);
            m_Data = block;
            m_Capacity = static_cast<u32>(wanted);
        } else {
            std::memset(m_Data + m_Count, 0, (wanted - m_Count) * sizeof(void*));
        }
        m_Size = static_cast<u32>(wanted);
        return 1;
    }
    // Shrinking keeps the block. The count never stays above the size, so Add cannot run past it.
    if (newSize > m_Count) std::memset(m_Data + m_Count, 0, (newSize - m_Count) * sizeof(void*));
    else m_Count = newSize;
    m_Size = newSize;
    return 1;
}

i32 QVCPtrArray::Add(void* item) {
    if (m_Count >= m_Size) {
        SetSize(m_Count + 1, -1);
        // SetSize answers 1 even when the allocation failed, so the size itself is checked.
        if (m_Count >= m_Size) return -1;
    }
    m_Data[m_Count] = item;
    return static_cast<i32>(m_Count++);
}

u16 QVCPtrArray::RemoveAt(u32 index, u32 n) {
    // Summed in 64 bits so that a huge n cannot wrap past the check. Removed items are not
    // deleted, even by an owning array.
    if (static_cast<u64>(index) + n > m_Count) return 1;
    std::memmove(m_Data + index, m_Data + index + n, (m_Count - index - n) * sizeof(void*));
    m_Count -= n;
    return 1;
}

void QVCPtrArray::RemoveAll() {
    if (m_OwnsItems && m_Data)
        for (u32 i = 0; i < m_Count; ++i)
            if (m_Data[i]) m_Deleter(m_Data[i]);
    std::free(m_Data);
    m_Data = nullptr;
    m_Size = m_Count = m_Capacity = 0;
}
