#include "platform/memory/global_memory.h"

#include "platform/kernel/last_error.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

namespace plat {
namespace {

struct Slot {
    u8* m_Data;
    u32 m_Size;
    u32 m_Locks;
    u32 m_Generation; // bumped at each free, so that old handles stop matching
    bool m_Used;
    bool m_Movable;
    u32 m_NextFree;
};

constexpr u32 kNoSlot = UINT32_MAX;

// Handles carry the slot index plus one and the slot's generation.
class BlockTable {
public:
    std::mutex m_Lock;

    MemoryHandle Add(u8* data, u32 size, bool movable) {
        u32 index = m_FreeHead;
        if (index == kNoSlot) {
            if (!Grow()) return nullptr;
            index = m_FreeHead;
        }
        try {
            m_ByAddress[data] = index;
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        Slot& s = m_Slots[index];
        m_FreeHead = s.m_NextFree;
        s.m_Data = data;
        s.m_Size = size;
        s.m_Locks = 0;
        s.m_Used = true;
        s.m_Movable = movable;
        return HandleOf(index);
    }

    Slot* Find(MemoryHandle handle) {
        const auto value = reinterpret_cast<std::uintptr_t>(handle);
        const u64 index = (value & 0xFFFFFFFFu) - 1;
        if (index >= m_Count) return nullptr;
        Slot& s = m_Slots[index];
        return s.m_Used && s.m_Generation == static_cast<u32>(u64{value} >> 32) ? &s : nullptr;
    }

    MemoryHandle FindAddress(const void* address) {
        const auto it = m_ByAddress.find(address);
        return it == m_ByAddress.end() ? nullptr : HandleOf(it->second);
    }

    // Enters the slot's new address; false when it cannot, and the slot then keeps its old one.
    bool Move(Slot& s, u8* data) {
        try {
            m_ByAddress[data] = static_cast<u32>(&s - m_Slots);
        } catch (const std::bad_alloc&) {
            return false;
        }
        m_ByAddress.erase(s.m_Data);
        s.m_Data = data;
        return true;
    }

    void Remove(Slot& s) {
        m_ByAddress.erase(s.m_Data);
        std::free(s.m_Data);
        s.m_Data = nullptr;
        s.m_Used = false;
        ++s.m_Generation;
        s.m_NextFree = m_FreeHead;
        m_FreeHead = static_cast<u32>(&s - m_Slots);
    }

private:
    MemoryHandle HandleOf(u32 index) const {
        const u64 value = (u64{m_Slots[index].m_Generation} << 32) | (u64{index} + 1);
        return reinterpret_cast<MemoryHandle>(static_cast<std::uintptr_t>(value));
    }

    bool Grow() {
        const u32 count = m_Count ? m_Count * 2 : 256;
        if (count <= m_Count || count >= kNoSlot) return false;
        auto* slots = static_cast<Slot*>(std::realloc(m_Slots, sizeof(Slot) * count));
        if (slots == nullptr) return false;
        for (u32 i = m_Count; i < count; ++i)
            slots[i] = {nullptr, 0, 0, 1, false, false, i + 1 < count ? i + 1 : kNoSlot};
        m_Slots = slots;
        m_FreeHead = m_Count;
        m_Count = count;
        return true;
    }

    Slot* m_Slots = nullptr;
    u32 m_Count = 0;
    u32 m_FreeHead = kNoSlot;
    std::unordered_map<const void*, u32> m_ByAddress;
};

BlockTable& Table() {
    static BlockTable* table = new BlockTable;
    return *table;
}

u8* Allocate(u32 bytes, bool zero) {
    const size_t n = bytes ? bytes : 1;
    return static_cast<u8*>(zero ? std::calloc(n, 1) : std::malloc(n));
}

Slot* FindOrFail(BlockTable& table, MemoryHandle block) {
    Slot* s = table.Find(block);
    if (s == nullptr) SetLastError(kErrorInvalidHandle);
    return s;
}

} // namespace

MemoryHandle GlobalAlloc(u32 flags, u32 bytes) {
    u8* data = Allocate(bytes, flags & GMEM_ZEROINIT);
    if (data == nullptr) {
        SetLastError(kErrorNotEnoughMemory);
        return nullptr;
    }
    BlockTable& table = Table();
    std::lock_guard<std::mutex> guard(table.m_Lock);
    MemoryHandle handle = table.Add(data, bytes, flags & GMEM_MOVEABLE);
    if (handle == nullptr) {
        std::free(data);
        SetLastError(kErrorNotEnoughMemory);
    }
    return handle;
}

void* GlobalLock(MemoryHandle block) {
    BlockTable& table = Table();
    std::lock_guard<std::mutex> guard(table.m_Lock);
    Slot* s = FindOrFail(table, block);
    if (s == nullptr) return nullptr;
    if (s->m_Movable && s->m_Locks < UINT32_MAX) ++s->m_Locks;
    return s->m_Data;
}

bool GlobalUnlock(MemoryHandle block) {
    BlockTable& table = Table();
    std::lock_guard<std::mutex> guard(table.m_Lock);
    Slot* s = FindOrFail(table, block);
    if (s == nullptr) return false;
    if (s->m_Locks == 0) {
        SetLastError(s->m_Movable ? kErrorNotLocked : kErrorSuccess);
        return false;
    }
    if (--s->m_Locks > 0) return true;
    SetLastError(kErrorSuccess);
    return false;
}

MemoryHandle GlobalReAlloc(MemoryHandle block, u32 bytes, u32 flags) {
    BlockTable& table = Table();
    std::lock_guard<std::mutex> guard(table.m_Lock);
    Slot* s = FindOrFail(table, block);
    if (s == nullptr) return nullptr;
    if (bytes == s->m_Size) return block;
    const bool canMove = (flags & GMEM_MOVEABLE) || (s->m_Movable && s->m_Locks == 0);
    if (!canMove) {
        if (bytes > s->m_Size) {
            SetLastError(kErrorNotEnoughMemory);
            return nullptr;
        }
        s->m_Size = bytes; // shrinks in place
        return block;
    }
    u8* data = Allocate(bytes, false);
    u8* old = s->m_Data;
    if (data == nullptr || !table.Move(*s, data)) {
        std::free(data);
        SetLastError(kErrorNotEnoughMemory);
        return nullptr;
    }
    std::memcpy(data, old, bytes < s->m_Size ? bytes : s->m_Size);
    if (bytes > s->m_Size && (flags & GMEM_ZEROINIT)) std::memset(data + s->m_Size, 0, bytes - s->m_Size);
    std::free(old);
    s->m_Size = bytes;
    return block;
}

u32 GlobalSize(MemoryHandle block) {
    BlockTable& table = Table();
    std::lock_guard<std::mutex> guard(table.m_Lock);
    Slot* s = FindOrFail(table, block);
    return s ? s->m_Size : 0;
}

u32 GlobalFlags(MemoryHandle block) {
    BlockTable& table = Table();
    std::lock_guard<std::mutex> guard(table.m_Lock);
    Slot* s = FindOrFail(table, block);
    if (s == nullptr) return GMEM_INVALID_HANDLE;
    return s->m_Locks < GMEM_LOCKCOUNT ? s->m_Locks : GMEM_LOCKCOUNT;
}

MemoryHandle GlobalHandle(const void* address) {
    BlockTable& table = Table();
    std::lock_guard<std::mutex> guard(table.m_Lock);
    MemoryHandle handle = address ? table.FindAddress(address) : nullptr;
    if (handle == nullptr) SetLastError(kErrorInvalidHandle);
    return handle;
}

MemoryHandle GlobalFree(MemoryHandle block) {
    if (block == nullptr) return nullptr;
    BlockTable& table = Table();
    std::lock_guard<std::mutex> guard(table.m_Lock);
    Slot* s = FindOrFail(table, block);
    if (s == nullptr) return block;
    table.Remove(*s);
    return nullptr;
}

} // namespace plat
