#pragma once

#include "foundation/file_stream.h"

// The "MungeMaxCacheSize" option: the largest cache window in kilobytes, 0 for 300. The developer options
// set it at start-up.
extern u32 g_MungeMaxCacheSize;

class QVCCachedFileState : public QVCFileState {
public:
    ~QVCCachedFileState() override;

    QVCFileStream* m_Cache = nullptr; // a memory stream holding the window
    u32 m_CacheStart = 0;
    u32 m_CacheEnd = 0;
};

// A file stream with one window of its bytes held in a movable memory block, which a reader can use in
// place (the data file of a compound-file pair).
class QVCCachedFileStream : public QVCFileStream {
public:
    QVCCachedFileStream() = default;
    ~QVCCachedFileStream() override;

    // 3 the position less the cache start, 11 the cache's memory block, 12 the cache length, 13 the
    // cache start; others as a file stream.
    u64 GetInfo(u16 id, u64* out) override;
    u16 CloseBacking(i32 openCount, u16 deleteFile) override;
    QVCFileObjectState* CreateState() override;
    // As a file stream, with no window; the first open of any cached stream fixes the window limit.
    u16 OpenPath(const QVCWideName& path, u32 mode, u32 size) override;
    u16 Flush() override;

    // Reads the window [offset, offset + size) into the cache (size 0, or one above the limit, takes the
    // limit); fresh makes a new block, else the old one is resized. The window ends where the file does.
    virtual u16 LoadCache(u32 offset, u32 size, u16 fresh);
    virtual u16 DropCache();
    virtual u16 IsCached(u32 offset, u32 length);
    virtual u16 IsCachingEnabled();

    // The window limit in bytes: 0 until the first open of a cached stream.
    static u32 GetCacheLimit();

private:
    QVCCachedFileState* CachedState() const { return static_cast<QVCCachedFileState*>(m_State); }
};
