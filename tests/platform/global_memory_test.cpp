/*
 * Checks the global memory calls through their handles: exact sizes, lock counts, resizing in
 * place or by moving, and the refusal of handles that name no live block. Blocks that only need
 * cleaning up sit in a Block, while tests that check what GlobalFree returns call it themselves.
 * Error codes travel through the last-error value, so a test sets that to a known value before the
 * call it examines.
 */
#include "platform/kernel/last_error.h"
#include "platform/memory/global_memory.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

using namespace plat;

// Frees its block at the end of a test.
struct Block {
    // A Block must not be copied, since both copies would free the same handle.
    explicit Block(u32 flags, u32 size) : m_Handle(GlobalAlloc(flags, size)) {}
    ~Block() { GlobalFree(m_Handle); }
    u8* Lock() const { return static_cast<u8*>(GlobalLock(m_Handle)); }
    MemoryHandle m_Handle;
};

TEST(GlobalMemory, ExactSizeAndZeroFill) {
    Block b(GHND, 4097);
    ASSERT_NE(b.m_Handle, nullptr);
    EXPECT_EQ(GlobalSize(b.m_Handle), 4097u);
    const u8* p = b.Lock();
    EXPECT_EQ(std::count(p, p + 4097, 0), 4097);
    GlobalUnlock(b.m_Handle);
    Block empty(GMEM_MOVEABLE, 0);
    EXPECT_NE(empty.Lock(), nullptr);
    EXPECT_EQ(GlobalSize(empty.m_Handle), 0u);
}

TEST(GlobalMemory, LockCounts) {
    Block movable(GMEM_MOVEABLE, 16);
    movable.Lock();
    movable.Lock();
    EXPECT_EQ(GlobalFlags(movable.m_Handle) & GMEM_LOCKCOUNT, 2u);
    EXPECT_TRUE(GlobalUnlock(movable.m_Handle));
    // The odd value 99 shows that the unlock itself writes the error. False with success means the
    // count has just reached zero; false with kErrorNotLocked means it was zero already.
    SetLastError(99);
    EXPECT_FALSE(GlobalUnlock(movable.m_Handle));
    EXPECT_EQ(GetLastError(), kErrorSuccess);
    EXPECT_FALSE(GlobalUnlock(movable.m_Handle));
    EXPECT_EQ(GetLastError(), kErrorNotLocked);

    Block fixed(GMEM_FIXED, 16);
    EXPECT_EQ(fixed.Lock(), fixed.Lock());
    EXPECT_EQ(GlobalFlags(fixed.m_Handle), 0u); // fixed blocks keep no count
}

TEST(GlobalMemory, ResizeMovesAnUnlockedBlock) {
    Block b(GMEM_MOVEABLE, 8);
    u8* before = b.Lock();
    std::memcpy(before, "abcdefgh", 8);
    GlobalUnlock(b.m_Handle);
    // Growing from 8 to 12 bytes keeps the first 8 and zeroes only the 4 new ones. The handle
    // survives, but the address does not, so the block has to be locked again.
    ASSERT_EQ(GlobalReAlloc(b.m_Handle, 12, GMEM_MOVEABLE | GMEM_ZEROINIT), b.m_Handle);
    EXPECT_EQ(GlobalSize(b.m_Handle), 12u);
    const u8* after = b.Lock();
    EXPECT_NE(after, before);
    EXPECT_EQ(std::memcmp(after, "abcdefgh\0\0\0\0", 12), 0);
    EXPECT_EQ(GlobalFlags(b.m_Handle) & GMEM_LOCKCOUNT, 1u);
    GlobalUnlock(b.m_Handle);
    ASSERT_EQ(GlobalReAlloc(b.m_Handle, 3, 0),
              b.m_Handle); // an unlocked movable block moves without the flag
    const u8* shrunk = b.Lock();
    EXPECT_EQ(std::memcmp(shrunk, "abc", 3), 0);
    EXPECT_EQ(GlobalSize(b.m_Handle), 3u);
    GlobalUnlock(b.m_Handle);
}

TEST(GlobalMemory, LockedAndFixedBlocksGrowOnlyByMoving) {
    struct Case {
        u32 allocFlags;
        bool locked;
    } cases[] = {{GMEM_MOVEABLE, true}, {GMEM_FIXED, false}};
    for (const Case& c : cases) {
        Block b(c.allocFlags, 8);
        u8* p = b.Lock();
        // The movable case keeps its lock, which pins it just as a fixed block is pinned.
        if (!c.locked) GlobalUnlock(b.m_Handle);
        SetLastError(0);
        // A refused resize returns null and leaves the block at its old 8 bytes, still usable.
        EXPECT_EQ(GlobalReAlloc(b.m_Handle, 100, 0), nullptr);
        EXPECT_EQ(GetLastError(), kErrorNotEnoughMemory);
        EXPECT_EQ(GlobalSize(b.m_Handle), 8u);
        EXPECT_EQ(GlobalReAlloc(b.m_Handle, 4, 0), b.m_Handle); // shrinks in place
        EXPECT_EQ(b.Lock(), p);
        EXPECT_EQ(GlobalSize(b.m_Handle), 4u);
        // With the flag even a locked or fixed block may move, and its handle stays the same.
        EXPECT_EQ(GlobalReAlloc(b.m_Handle, 100, GMEM_MOVEABLE), b.m_Handle);
        EXPECT_EQ(GlobalSize(b.m_Handle), 100u);
        EXPECT_EQ(GlobalHandle(p), nullptr) << "the old address is no block any more";
        EXPECT_EQ(GlobalHandle(b.Lock()), b.m_Handle);
    }
}

TEST(GlobalMemory, BadHandlesAreRefused) {
    MemoryHandle h = GlobalAlloc(GMEM_MOVEABLE, 10);
    ASSERT_EQ(GlobalFree(h), nullptr);
    MemoryHandle reused = GlobalAlloc(GMEM_MOVEABLE, 10); // may take the same slot
    // A freed handle, a made-up one and null must all fail alike, even if the new block took the
    // freed slot.
    for (MemoryHandle bad :
         {h, reinterpret_cast<MemoryHandle>(0x12345678), static_cast<MemoryHandle>(nullptr)}) {
        SetLastError(0);
        EXPECT_EQ(GlobalSize(bad), 0u);
        EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
        EXPECT_EQ(GlobalLock(bad), nullptr);
        EXPECT_FALSE(GlobalUnlock(bad));
        EXPECT_EQ(GlobalReAlloc(bad, 20, GMEM_MOVEABLE), nullptr);
        EXPECT_EQ(GlobalFlags(bad), GMEM_INVALID_HANDLE);
    }
    // GlobalFree hands the handle back on failure and returns null on success; freeing null counts
    // as success.
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
    EXPECT_EQ(GlobalSize(reused), 10u);
    int local = 0;
    EXPECT_EQ(GlobalHandle(&local), nullptr);
    GlobalFree(reused);
}

TEST(GlobalMemory, ManyBlocksHaveTheirOwnHandles) {
    std::vector<MemoryHandle> blocks;
    std::set<MemoryHandle> distinct;
    for (u32 i = 0; i < 1000; ++i) {
        blocks.push_back(GlobalAlloc(GMEM_MOVEABLE, i));
        distinct.insert(blocks.back());
    }
    EXPECT_EQ(distinct.size(), blocks.size());
    // Sizes are read only after all 1000 allocations, so a later block that disturbed an earlier
    // one would show, the zero-sized first block included.
    for (u32 i = 0; i < 1000; ++i)
        ASSERT_EQ(GlobalSize(blocks[i]), i);
    for (MemoryHandle b : blocks)
        EXPECT_EQ(GlobalFree(b), nullptr);
}

} // namespace
