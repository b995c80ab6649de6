/*
 * Adds a memory window over part of a file to the file stream. LoadCache reads a stretch of the
 * file into a global memory block, and GetInfo and IsCached tell callers where that window lies
 * and what it covers. The window lives in the shared state, so the objects open on one state see
 * the same one. The size limit is fixed by the first OpenPath, which must come before LoadCache.
 */
#include "foundation/cached_file_stream.h"

#include "foundation/report_hook.h"

#include <algorithm>
#include <cstdint>
#include <new>

// Counted in units of 1024 bytes; 0 selects 300, which makes a limit of 307200 bytes.
u32 g_MungeMaxCacheSize = 0;

namespace {

u32 g_CacheLimit = 0;
bool g_CacheLimitFixed = false;

constexpr u16 kLowMemoryMessage = 1063;

void DeleteCache(QVCCachedFileState& s) {
    if (s.m_Cache) {
        s.m_Cache->Flush();
        s.m_Cache->Close(0);
        delete s.m_Cache;
        s.m_Cache = nullptr;
    }
    s.m_CacheStart = s.m_CacheEnd = 0;
}

// Whether a reader holds the window's block locked (a store item built over it in place).
bool WindowInUse(const QVCCachedFileState& s) {
    const plat::MemoryHandle block = s.m_Cache ? s.m_Cache->GetBlock() : nullptr;
    return block != nullptr && (plat::GlobalFlags(block) & plat::GMEM_LOCKCOUNT) != 0;
}

} // namespace

QVCCachedFileState::~QVCCachedFileState() {
    // Covers a state deleted without CloseBacking; after a normal close the window is already gone
    // and this does nothing.
    DeleteCache(*this);
}

QVCCachedFileStream::~QVCCachedFileStream() {
    // Closing here, while this class's CloseBacking can still be reached, releases the window
    // before the base destructors run.
    Close(0);
}

u32 QVCCachedFileStream::GetCacheLimit() {
    return g_CacheLimit;
}

u64 QVCCachedFileStream::GetInfo(u16 id, u64* out) {
    const QVCCachedFileState* s = HasOpenState() ? CachedState() : nullptr;
    u64 value = 0;
    switch (id) {
    case 3: {
        u32 position = 0;
        Tell(&position);
        // The position counts from the window's start: 5000 in a window starting at 4096 gives
        // 904.
        value = static_cast<u32>(position - (s ? s->m_CacheStart : 0));
        break;
    }
    case 11:
        if (s && s->m_Cache) value = reinterpret_cast<std::uintptr_t>(s->m_Cache->GetBlock());
        break;
    case 12:
        if (s && s->m_CacheEnd > s->m_CacheStart) value = s->m_CacheEnd - s->m_CacheStart;
        break;
    case 13:
        if (s) value = s->m_CacheStart;
        break;
    default:
        return QVCFileStream::GetInfo(id, out);
    }
    if (out) *out = value;
    return value;
}

u16 QVCCachedFileStream::CloseBacking(i32 openCount, u16 deleteFile) {
    // Other opens may still use the window, so it goes only with the last one.
    if (openCount == 0 && m_State) DeleteCache(*CachedState());
    return QVCFileStream::CloseBacking(openCount, deleteFile);
}

QVCFileObjectState* QVCCachedFileStream::CreateState() {
    return new (std::nothrow) QVCCachedFileState;
}

u16 QVCCachedFileStream::OpenPath(const QVCWideName& path, u32 mode, u32 size) {
    // Later changes to g_MungeMaxCacheSize have no effect.
    if (!g_CacheLimitFixed) {
        g_CacheLimitFixed = true;
        g_CacheLimit = (g_MungeMaxCacheSize ? g_MungeMaxCacheSize : 300) * 1024;
    }
    return QVCFileStream::OpenPath(path, mode, size);
}

u16 QVCCachedFileStream::Flush() {
    if (HasOpenState() && CachedState()->m_Cache) CachedState()->m_Cache->Flush();
    return QVCFileStream::Flush();
}

u16 QVCCachedFileStream::LoadCache(u32 offset, u32 size, u16 fresh) {
    if (size == 0 || size > g_CacheLimit) size = g_CacheLimit;
    if (!HasOpenState()) return kStreamNoCacheState;
    QVCCachedFileState* s = CachedState();
    // A window in use stays as it is: another is not made over it, and its reader keeps its bytes.
    if (WindowInUse(*s)) return Result(kStreamOutOfMemory);
    // The window takes room only for what the file holds from its start (at least a byte, so that a window
    // past the end is an empty one).
    u32 fileSize = 0;
    // For a file of 100000 bytes and offset 98000, a request for the full limit shrinks to 2000.
    // If the size cannot be had, the request stands.
    if (GetSize(&fileSize) == kStreamOk)
        size = std::min(size, std::max<u32>(fileSize > offset ? fileSize - offset : 0, 1));
    if (s->m_Cache == nullptr) {
        s->m_Cache = new (std::nothrow) QVCFileStream;
        if (s->m_Cache == nullptr) return Result(kStreamOutOfMemory);
        fresh = 1;
    } else if (fresh) {
        s->m_Cache->Flush();
        s->m_Cache->Close(0);
    }
    // The window counts as empty until the read succeeds, so a failure below cannot pass off old
    // bytes as the new range.
    s->m_CacheStart = s->m_CacheEnd = offset;
    u16 code;
    if (fresh) {
        code = s->m_Cache->OpenMemory(nullptr, size, 1);
        // Each report is followed by another try, even when the answer is 0; that answer only
        // makes the try the last.
        while (code != kStreamOk) {
            const u16 answer = RaiseReport(kLowMemoryMessage, 0x1F0, "Store\\Qvcmcach", 150, {});
            code = s->m_Cache->OpenMemory(nullptr, size, 1);
            if (answer == 0) break;
        }
    } else {
        code = s->m_Cache->SetSize(size);
    }
    if (code != kStreamOk) return Result(kStreamOutOfMemory);
    plat::MemoryHandle block = s->m_Cache->GetBlock();
    void* bytes = plat::GlobalLock(block);
    if (bytes == nullptr) return Result(kStreamOutOfMemory);
    u32 got = 0;
    code = Seek(static_cast<i32>(offset), 0, nullptr);
    if (code == kStreamOk) code = Read(bytes, 1, size, &got);
    // The lock must be released on failure too, or WindowInUse would refuse later loads.
    plat::GlobalUnlock(block);
    if (code != kStreamOk) return code;
    // The window holds only what the file gave: a short file makes a short window.
    s->m_CacheEnd = offset + got;
    // The read moved the position, so it is put back to the window's start.
    return Seek(static_cast<i32>(offset), 0, nullptr);
}

u16 QVCCachedFileStream::DropCache() {
    if (HasOpenState()) DeleteCache(*CachedState());
    return kStreamOk;
}

u16 QVCCachedFileStream::IsCached(u32 offset, u32 length) {
    if (!HasOpenState()) return 0;
    const QVCCachedFileState* s = CachedState();
    // The whole range must lie in the window. The 64-bit sum keeps an offset near the top of the
    // range from wrapping round to a small end.
    return s->m_Cache != nullptr && s->m_Cache->GetBlock() != nullptr && offset >= s->m_CacheStart &&
           u64{offset} + length <= s->m_CacheEnd;
}

u16 QVCCachedFileStream::IsCachingEnabled() {
    // The limit is 0 until the first OpenPath, so this answers 0 before then.
    return g_CacheLimit > 0;
}
