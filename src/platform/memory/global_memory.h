#pragma once

#include "platform/kernel/types.h"

// Global memory blocks reached through handles. A block has exactly the size asked for. A movable
// block has a lock count; a resize moves its bytes unless it is locked, and a resize with
// GMEM_MOVEABLE moves them even then (earlier GlobalLock addresses go stale: lock again). A fixed
// block never moves unless a resize says GMEM_MOVEABLE, and a fixed or locked block grows only by
// moving. Handles are checked: a freed or made-up handle gives kErrorInvalidHandle, never a crash.
namespace plat {

constexpr u32 GMEM_FIXED = 0x0000;
constexpr u32 GMEM_MOVEABLE = 0x0002;
constexpr u32 GMEM_ZEROINIT = 0x0040;
constexpr u32 GMEM_SHARE = 0x2000; // accepted; blocks are the process's own
constexpr u32 GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr u32 GPTR = GMEM_FIXED | GMEM_ZEROINIT;
// GlobalFlags: the lock count, and the mark of a handle that is not a block.
constexpr u32 GMEM_LOCKCOUNT = 0x00FF;
constexpr u32 GMEM_INVALID_HANDLE = 0x8000;

struct GlobalBlock;
using MemoryHandle = GlobalBlock*;

// A new block; GMEM_ZEROINIT fills it with zeros. Null when it cannot be allocated.
MemoryHandle GlobalAlloc(u32 flags, u32 bytes);
// The block's address; a movable block's lock count goes up by one.
void* GlobalLock(MemoryHandle block);
// Lowers the lock count: true while the block stays locked; false with kErrorNotLocked when it was not.
bool GlobalUnlock(MemoryHandle block);
// Resizes a block and answers its handle, or null (the block unchanged) when it cannot. With
// GMEM_ZEROINIT the added bytes are zeros.
MemoryHandle GlobalReAlloc(MemoryHandle block, u32 bytes, u32 flags);
u32 GlobalSize(MemoryHandle block);
u32 GlobalFlags(MemoryHandle block);
// The block whose bytes start at address; null when none does.
MemoryHandle GlobalHandle(const void* address);
// Null when freed; the handle itself when it is not a block.
MemoryHandle GlobalFree(MemoryHandle block);

} // namespace plat
