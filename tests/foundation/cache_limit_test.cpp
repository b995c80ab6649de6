/*
 * Opens one 10000-byte file through two streams to show that the window limit is worked out once
 * and then stays. The setting of 2 gives 2 * 1024 = 2048 bytes, and raising it to 600 before the
 * second open changes nothing.
 */
#include "foundation/cached_file_stream.h"
#include "temp_drive.h"

#include <gtest/gtest.h>
#include <string>

// Runs in a process of its own: the first open fixes the window limit for the run.
TEST(CacheLimit, TheFirstOpenFixesItFromTheSetting) {
    testsupport::TempDrive drive('K');
    drive.Write("QUARN.MNG", std::string(10000, 'm'));
    QVCWideName path;
    path.SetFromNarrow("K:\\QUARN.MNG");
    g_MungeMaxCacheSize = 2;
    QVCCachedFileStream first;
    ASSERT_EQ(first.OpenPath(path, kModeRead, 0), kStreamOk);
    EXPECT_EQ(QVCCachedFileStream::GetCacheLimit(), 2048u);
    g_MungeMaxCacheSize = 600;
    QVCCachedFileStream second;
    ASSERT_EQ(second.OpenPath(path, kModeRead, 0), kStreamOk);
    EXPECT_EQ(QVCCachedFileStream::GetCacheLimit(), 2048u);
    ASSERT_EQ(second.LoadCache(0, 0, 1), kStreamOk);
    EXPECT_EQ(second.GetInfo(12, nullptr), 2048u);
    // 5000 bytes are asked for and 9900 are left in the file, so it is the limit that cuts the
    // window, to bytes 100 to 2147.
    ASSERT_EQ(second.LoadCache(100, 5000, 1), kStreamOk);
    EXPECT_EQ(second.GetInfo(12, nullptr), 2048u);
    EXPECT_FALSE(second.IsCached(100, 2049));
}
