/*
 * Loads windows of a 400 KB file into a stream's cache block and compares them with the bytes
 * written. Each test starts from the new drive, file and open stream that SetUp makes, calls
 * LoadCache with an offset, a size and a fresh flag, then asks IsCached and GetInfo about the
 * result. GetInfo(11) is the handle of the block, 12 the window's length and 13 its offset in the
 * file.
 */
#include "foundation/cached_file_stream.h"
#include "temp_drive.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr u32 kFileSize = 400 * 1024;
constexpr u32 kLimit = 300 * 1024; // the setting is 0 in this program

class CachedFileStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 7 and 251 share no factor, so the bytes repeat only every 251 places and a window loaded
        // from a slightly wrong offset cannot match the expected one.
        for (u32 i = 0; i < kFileSize; ++i)
            m_Bytes += static_cast<char>(i * 7 % 251);
        m_Drive.Write("QUARN.MNG", m_Bytes);
        QVCWideName path;
        path.SetFromNarrow("K:\\QUARN.MNG");
        ASSERT_EQ(m_Stream.OpenPath(path, kModeRead, 0), kStreamOk);
    }

    // The window's bytes as the cache block holds them.
    std::string Window() {
        // The block is locked just for the copy, because a lock left on it would make the next
        // LoadCache fail with kStreamOutOfMemory. If the lock gives null, the result is an empty
        // string.
        auto block =
            reinterpret_cast<plat::MemoryHandle>(static_cast<std::uintptr_t>(m_Stream.GetInfo(11, nullptr)));
        const u32 length = static_cast<u32>(m_Stream.GetInfo(12, nullptr));
        const char* bytes = static_cast<const char*>(plat::GlobalLock(block));
        std::string window = bytes ? std::string(bytes, length) : std::string();
        plat::GlobalUnlock(block);
        return window;
    }

    // Members are destroyed in reverse order, so the stream goes before the drive that holds its
    // file.
    testsupport::TempDrive m_Drive{'K'};
    std::string m_Bytes;
    QVCCachedFileStream m_Stream;
};

TEST_F(CachedFileStreamTest, AWindowOfTheLimit) {
    EXPECT_EQ(QVCCachedFileStream::GetCacheLimit(), kLimit);
    EXPECT_TRUE(m_Stream.IsCachingEnabled());
    // Size 0 asks for as much as the limit allows. The window ends at 1000 + 307200 = 308200,
    // short of the file's 409600 bytes, so the limit bounds it and not the end of the file.
    ASSERT_EQ(m_Stream.LoadCache(1000, 0, 1), kStreamOk);
    EXPECT_EQ(m_Stream.GetInfo(13, nullptr), 1000u);
    EXPECT_EQ(m_Stream.GetInfo(12, nullptr), kLimit);
    EXPECT_EQ(Window(), m_Bytes.substr(1000, kLimit));
    u32 position = 0;
    m_Stream.Tell(&position);
    EXPECT_EQ(position, 1000u);
    // GetInfo(3) counts the position from the window's start: 0 after the load, and 1500 - 1000 =
    // 500 after the seek.
    EXPECT_EQ(m_Stream.GetInfo(3, nullptr), 0u);
    m_Stream.Seek(1500, 0, nullptr);
    EXPECT_EQ(m_Stream.GetInfo(3, nullptr), 500u);

    const struct {
        u32 offset, length;
        bool cached;
    } cases[] = {
        {1000, kLimit, true}, {1000, kLimit + 1, false}, // one byte past the end
        {999, 1, false},      {1000 + kLimit - 1, 1, true}, {1000 + kLimit, 1, false}, {5000, 100, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_Stream.IsCached(c.offset, c.length), c.cached) << c.offset << "+" << c.length;

    ASSERT_EQ(m_Stream.LoadCache(0, 5 * kLimit, 1), kStreamOk); // above the limit: the limit
    EXPECT_EQ(m_Stream.GetInfo(12, nullptr), kLimit);
}

TEST_F(CachedFileStreamTest, TheWindowEndsWithTheFile) {
    // The window starts at 400000, where 9600 bytes are left, so the 50000 asked for shrink to
    // those.
    ASSERT_EQ(m_Stream.LoadCache(kFileSize - 9600, 50000, 1), kStreamOk);
    EXPECT_EQ(m_Stream.GetInfo(12, nullptr), 9600u);
    EXPECT_TRUE(m_Stream.IsCached(kFileSize - 9600, 9600));
    EXPECT_FALSE(m_Stream.IsCached(kFileSize - 9600, 9601));
    EXPECT_EQ(Window(), m_Bytes.substr(kFileSize - 9600));
    ASSERT_EQ(m_Stream.LoadCache(kFileSize + 10, 100, 1), kStreamOk); // wholly beyond: an empty window
    EXPECT_FALSE(m_Stream.IsCached(kFileSize + 10, 1));
}

// A window asked for beyond the end of the file has room for the bytes the file holds only (a block is never
// less than 4096 bytes).
TEST_F(CachedFileStreamTest, TheWindowTakesRoomForWhatTheFileHolds) {
    const struct {
        u32 offset, size, room;
    } cases[] = {
        {kFileSize - 9600, 50000, 9600},
        {kFileSize - 100, kLimit, 4096},
        {kFileSize + 10, 100, 4096},
        {kFileSize - kLimit - 5, 0, kLimit},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(m_Stream.LoadCache(c.offset, c.size, 1), kStreamOk) << c.offset;
        const auto block =
            reinterpret_cast<plat::MemoryHandle>(static_cast<std::uintptr_t>(m_Stream.GetInfo(11, nullptr)));
        EXPECT_EQ(plat::GlobalSize(block), c.room) << c.offset;
        // The min is needed because substr throws for a start beyond the string: offset 409610
        // becomes 409600 and gives the empty string expected of that window. A count that runs
        // past the end is simply cut.
        EXPECT_EQ(Window(), m_Bytes.substr(std::min(c.offset, kFileSize), c.size ? c.size : kLimit))
            << c.offset;
    }
}

TEST_F(CachedFileStreamTest, ANotFreshLoadResizesTheBlock) {
    ASSERT_EQ(m_Stream.LoadCache(0, 5000, 1), kStreamOk);
    // With fresh at 0 the block of 5000 bytes has to grow to 200000, and the new window replaces
    // the old one instead of joining it.
    ASSERT_EQ(m_Stream.LoadCache(10000, 200000, 0), kStreamOk);
    EXPECT_TRUE(m_Stream.IsCached(10000, 200000));
    EXPECT_FALSE(m_Stream.IsCached(0, 1));
    EXPECT_EQ(Window(), m_Bytes.substr(10000, 200000));
}

TEST_F(CachedFileStreamTest, AWindowInUseIsNotReplaced) {
    ASSERT_EQ(m_Stream.LoadCache(1000, 4096, 1), kStreamOk);
    // A reader works on the window in place.
    auto block = reinterpret_cast<plat::MemoryHandle>(static_cast<std::uintptr_t>(m_Stream.GetInfo(11, nullptr)));
    const char* bytes = static_cast<const char*>(plat::GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    // A lock blocks both kinds of load. The refused load must leave the old window whole, as the
    // reader still holds a pointer into it.
    for (u16 fresh : {1, 0}) {
        EXPECT_EQ(m_Stream.LoadCache(200000, 4096, fresh), kStreamOutOfMemory) << fresh;
        EXPECT_TRUE(m_Stream.IsCached(1000, 4096)) << fresh;
        EXPECT_EQ(std::string(bytes, 4096), m_Bytes.substr(1000, 4096)) << fresh;
    }
    plat::GlobalUnlock(block);
    // Given back, the window is replaced.
    ASSERT_EQ(m_Stream.LoadCache(200000, 4096, 1), kStreamOk);
    EXPECT_EQ(Window(), m_Bytes.substr(200000, 4096));
}

TEST_F(CachedFileStreamTest, DroppingAndClosing) {
    ASSERT_EQ(m_Stream.LoadCache(0, 4096, 1), kStreamOk);
    EXPECT_EQ(m_Stream.DropCache(), kStreamOk);
    EXPECT_FALSE(m_Stream.IsCached(0, 1));
    EXPECT_EQ(m_Stream.GetInfo(11, nullptr), 0u);
    EXPECT_EQ(m_Stream.GetInfo(12, nullptr), 0u);
    ASSERT_EQ(m_Stream.LoadCache(0, 4096, 0), kStreamOk); // a dropped cache is made again
    EXPECT_TRUE(m_Stream.IsCached(0, 4096));
    m_Stream.Close(0);
    // A closed stream answers like one that was never opened, whereas after DropCache alone a load
    // works again.
    EXPECT_EQ(m_Stream.LoadCache(0, 4096, 1), kStreamNoCacheState);
    EXPECT_FALSE(m_Stream.IsCached(0, 1));
    QVCCachedFileStream never;
    EXPECT_EQ(never.LoadCache(0, 0, 1), kStreamNoCacheState);
}

} // namespace
