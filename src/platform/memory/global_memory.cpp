/*
 * Hands out heap blocks behind opaque handles, so a block's bytes can be replaced while its handle
 * stays the same. One process-wide table leads from handles to blocks, and a map leads from a
 * block's start address back to its handle; both are guarded by one mutex that the public
 * functions take themselves. GlobalAlloc enters a block in both, GlobalReAlloc swaps the address
 * entry when the bytes move, and GlobalFree removes both entries.
 */
#include "platform/memory/global_memory.h"

#include "platform/kernel/handle_table.h"
#include "platform/kernel/last_error.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

namespace plat {

struct GlobalBlock {
    u8* m_Data;
    u32 m_Size;
    // Stays 0 for a fixed block, since GlobalLock counts movable ones alone.
    u32 m_Locks;
    bool m_Movable;
};

namespace {

struct Blocks {
    std::mutex m_Lock;
    HandleTable<GlobalBlock> m_Handles;
    std::unordered_map<const void*, MemoryHandle> m_ByAddress;

    // The caller must hold m_Lock: it is not taken here, and the mutex is not recursive. A miss
    // sets the last error, so callers just return their own failure value.
    GlobalBlock* Find(MemoryHandle handle) {
        GlobalBlock* block = m_Handles.Find(reinterpret_cast<std::uintptr_t>(handle));
        if (block == nullptr) SetLastError(kErrorInvalidHandle);
        return block;
    }
};

Blocks& TheBlocks() {
    // Not deleted, so calls made while static objects are being destroyed still find the table.
    static Blocks* blocks = new Blocks;
    return *blocks;
}

u8* Allocate(u32 bytes, bool zero) {
    // A request for 0 bytes takes one, so null means failure alone and an empty block still has
    // its own address for m_ByAddress.
    const size_t n = bytes ? bytes : 1;
    return static_cast<u8*>(zero ? std::calloc(n, 1) : std::malloc(n));
}

// Enters a block's address; false when it cannot.
bool EnterAddress(Blocks& blocks, const void* address, MemoryHandle handle) {
    try {
        blocks.m_ByAddress[address] = handle;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace

MemoryHandle GlobalAlloc(u32 flags, u32 bytes) {
    Blocks& blocks = TheBlocks();
    std::lock_guard<std::mutex> guard(blocks.m_Lock);
    auto* block = new (std::nothrow)
        GlobalBlock{Allocate(bytes, flags & GMEM_ZEROINIT), bytes, 0, bool(flags & GMEM_MOVEABLE)};
    MemoryHandle handle = nullptr;
    if (block && block->m_Data) handle = reinterpret_cast<MemoryHandle>(blocks.m_Handles.Add(block));
    // If the address cannot be entered, the handle is withdrawn before the block is freed below;
    // otherwise the table would keep a pointer to freed memory.
    if (handle && !EnterAddress(blocks, block->m_Data, handle)) {
        blocks.m_Handles.Remove(reinterpret_cast<std::uintptr_t>(handle));
        handle = nullptr;
    }
    if (handle == nullptr) {
        if (block) std::free(block->m_Data);
        delete block;
        SetLastError(kErrorNotEnoughMemory);
    }
    return handle;
}

void* GlobalLock(MemoryHandle handle) {
    Blocks& blocks = TheBlocks();
    std::lock_guard<std::mutex> guard(blocks.m_Lock);
    GlobalBlock* block = blocks.Find(handle);
    if (block == nullptr) return nullptr;
    // Stops at the maximum: wrapping to 0 would make a locked block look free to move.
    if (block->m_Movable && block->m_Locks < UINT32_MAX) ++block->m_Locks;
    return block->m_Data;
}

bool GlobalUnlock(MemoryHandle handle) {
    Blocks& blocks = TheBlocks();
    std::lock_guard<std::mutex> guard(blocks.m_Lock);
    GlobalBlock* block = blocks.Find(handle);
    if (block == nullptr) return false;
    if (block->m_Locks == 0) {
        SetLastError(block->m_Movable ? kErrorNotLocked : kErrorSuccess);
        return false;
    }
    // From a count of 2, the first unlock returns true and the second returns false with
    // kErrorSuccess; the error code tells a last unlock from a failure.
    if (--block->m_Locks > 0) return true;
    SetLastError(kErrorSuccess);
    return false;
}

MemoryHandle GlobalReAlloc(MemoryHandle handle, u32 bytes, u32 flags) {
    Blocks& blocks = TheBlocks();
    std::lock_guard<std::mutex> guard(blocks.m_Lock);
    GlobalBlock* block = blocks.Find(handle);
    if (block == nullptr) return nullptr;
    if (bytes == block->m_Size) return handle;
    const bool canMove = (flags & GMEM_MOVEABLE) || (block->m_Movable && block->m_Locks == 0);
    if (!canMove) {
        if (bytes > block->m_Size) {
            SetLastError(kErrorNotEnoughMemory);
            return nullptr;
        }
        // Only the recorded size changes. A block cut from 200 bytes to 100 here is later refused
        // 200 unless it may move.
        block->m_Size = bytes; // shrinks in place
        return handle;
    }
    u8* data = Allocate(bytes, false);
    // The new address is entered before the old one is dropped, so a failure leaves the old bytes,
    // size and entry intact.
    if (data == nullptr || !EnterAddress(blocks, data, handle)) {
        std::free(data);
        SetLastError(kErrorNotEnoughMemory);
        return nullptr;
    }
    // Going from 40 bytes to 100 copies 40, then GMEM_ZEROINIT clears the 60 from offset 40.
    std::memcpy(data, block->m_Data, bytes < block->m_Size ? bytes : block->m_Size);
    if (bytes > block->m_Size && (flags & GMEM_ZEROINIT))
        std::memset(data + block->m_Size, 0, bytes - block->m_Size);
    blocks.m_ByAddress.erase(block->m_Data);
    std::free(block->m_Data);
    block->m_Data = data;
    block->m_Size = bytes;
    return handle;
}

u32 GlobalSize(MemoryHandle handle) {
    Blocks& blocks = TheBlocks();
    std::lock_guard<std::mutex> guard(blocks.m_Lock);
    GlobalBlock* block = blocks.Find(handle);
    return block ? block->m_Size : 0;
}

u32 GlobalFlags(MemoryHandle handle) {
    Blocks& blocks = TheBlocks();
    std::lock_guard<std::mutex> guard(blocks.m_Lock);
    GlobalBlock* block = blocks.Find(handle);
    if (block == nullptr) return GMEM_INVALID_HANDLE;
    // Caps the count at the mask: 300 locks read as 255.
    return block->m_Locks < GMEM_LOCKCOUNT ? block->m_Locks : GMEM_LOCKCOUNT;
}

MemoryHandle GlobalHandle(const void* address) {
    Blocks& blocks = TheBlocks();
    std::lock_guard<std::mutex> guard(blocks.m_Lock);
    const auto it = blocks.m_ByAddress.find(address);
    if (it != blocks.m_ByAddress.end()) return it->second;
    SetLastError(kErrorInvalidHandle);
    return nullptr;
}

MemoryHandle GlobalFree(MemoryHandle handle) {
    if (handle == nullptr) return nullptr;
    Blocks& blocks = TheBlocks();
    std::lock_guard<std::mutex> guard(blocks.m_Lock);
    // The lock count is not consulted, so a locked block is freed too.
    GlobalBlock* block = blocks.m_Handles.Remove(reinterpret_cast<std::uintptr_t>(handle));
    if (block == nullptr) {
        SetLastError(kErrorInvalidHandle);
        return handle;
    }
    blocks.m_ByAddress.erase(block->m_Data);
    std::free(block->m_Data);
    delete block;
    return nullptr;
}

} // namespace plat
