#pragma once

#include "platform/kernel/types.h"

#include <cstdint>
#include <cstdlib>

namespace plat {

// Objects reached through checked handle values. A value names a slot and the slot's generation,
// which changes whenever the slot is emptied, so a value that was freed, or never made, finds nothing.
// Not locked: callers serialise their use.
template <class T>
class HandleTable {
public:
    HandleTable() = default;
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;
    ~HandleTable() { std::free(m_Slots); }

    // The handle of a new entry; 0 when the table cannot grow.
    std::uintptr_t Add(T* object) {
        if (m_FreeHead == kNone && !Grow()) return 0;
        const u32 index = m_FreeHead;
        Slot& s = m_Slots[index];
        m_FreeHead = s.m_NextFree;
        s.m_Object = object;
        return (std::uintptr_t{s.m_Generation} << 32) | (std::uintptr_t{index} + 1);
    }

    T* Find(std::uintptr_t handle) const {
        const Slot* s = SlotOf(handle);
        return s ? s->m_Object : nullptr;
    }

    // Takes the entry out and answers its object; null when the handle finds nothing.
    T* Remove(std::uintptr_t handle) {
        Slot* s = SlotOf(handle);
        if (s == nullptr) return nullptr;
        T* object = s->m_Object;
        s->m_Object = nullptr;
        ++s->m_Generation;
        s->m_NextFree = m_FreeHead;
        m_FreeHead = static_cast<u32>(s - m_Slots);
        return object;
    }

    template <class F>
    void ForEach(F f) const {
        for (u32 i = 0; i < m_Count; ++i)
            if (m_Slots[i].m_Object) f(m_Slots[i].m_Object);
    }

private:
    static constexpr u32 kNone = UINT32_MAX;
    struct Slot {
        T* m_Object;
        u32 m_Generation;
        u32 m_NextFree;
    };

    Slot* SlotOf(std::uintptr_t handle) const {
        const u64 index = (u64{handle} & 0xFFFFFFFFu) - 1;
        if (index >= m_Count) return nullptr;
        Slot* s = &m_Slots[index];
        return s->m_Object && s->m_Generation == static_cast<u32>(u64{handle} >> 32) ? s : nullptr;
    }

    bool Grow() {
        const u64 count = m_Count ? u64{m_Count} * 2 : 64;
        if (count >= kNone) return false;
        auto* slots = static_cast<Slot*>(std::realloc(m_Slots, sizeof(Slot) * count));
        if (slots == nullptr) return false;
        for (u64 i = m_Count; i < count; ++i)
            slots[i] = {nullptr, 1, i + 1 < count ? static_cast<u32>(i + 1) : kNone};
        m_Slots = slots;
        m_FreeHead = m_Count;
        m_Count = static_cast<u32>(count);
        return true;
    }

    Slot* m_Slots = nullptr;
    u32 m_Count = 0;
    u32 m_FreeHead = kNone;
};

} // namespace plat
