/*
 * Checks opening, reading, seeking and RIFF chunk walking through the Mmio calls. Most tests read
 * g_File, a byte array in memory served by MemoryProc, which SetUp installs for the extension code
 * QVW and TearDown removes. A name such as "x.qvw+" leads MmioOpen to that procedure, and later
 * reads and seeks reach it as messages. The last test takes the ordinary route instead, through a
 * real file on a temporary drive.
 */
#include "platform/mmio/mmio.h"
#include "riff_writer.h"
#include "temp_drive.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace plat;
using Bytes = std::vector<u8>;

namespace {

// An I/O procedure over bytes in memory, which records the name it was opened with.
Bytes g_File;
std::string g_OpenedName;
// Counts the read messages that reach the procedure, which shows how far buffering spares it.
int g_Reads = 0;

// The position lives in info->lDiskOffset and has to be moved by each read and seek here. The
// result depends on the message: zero or an error code for open, a byte count for read, the new
// position or -1 for seek.
LResult MemoryProc(MmioInfo* info, u32 message, LParam p1, LParam p2) {
    switch (message) {
    case MMIOM_OPEN: {
        char* name = reinterpret_cast<char*>(p1);
        g_OpenedName = name;
        const std::size_t n = std::strlen(name);
        if (n == 0 || name[n - 1] != '+') return MMIOERR_CANNOTOPEN;
        name[n - 1] = '\0'; // the procedure may change its copy
        info->lDiskOffset = 0;
        return 0;
    }
    case MMIOM_CLOSE:
        return 0;
    case MMIOM_READ: {
        ++g_Reads;
        const i64 at = info->lDiskOffset;
        // The count is cut to what is left, and to 0 at or past the end: with 20000 bytes and the
        // position at 19995, a request for 10 gives 5.
        const i64 n = std::max<i64>(0, std::min<i64>(p2, static_cast<i64>(g_File.size()) - at));
        if (n > 0) std::memcpy(reinterpret_cast<void*>(p1), g_File.data() + at, static_cast<std::size_t>(n));
        info->lDiskOffset += static_cast<i32>(n);
        return n;
    }
    case MMIOM_SEEK: {
        // p2 picks the base: 0 is the start, 1 the current position, 2 the end. A target before
        // the start is refused, while one past the end is allowed and later reads there give 0
        // bytes.
        const i64 base = p2 == 0 ? 0 : p2 == 1 ? info->lDiskOffset : static_cast<i64>(g_File.size());
        if (p2 < 0 || p2 > 2 || base + p1 < 0) return -1;
        info->lDiskOffset = static_cast<i32>(base + p1);
        return info->lDiskOffset;
    }
    default:
        return -1;
    }
}

// The "odd " chunk has 3 bytes, so RIFF puts a pad byte after it; a walk that forgets the pad
// would look for "data" one byte too early.
Bytes Wave() {
    return testsupport::WriteRiff(
        "WAVE", {{"fmt ", testsupport::WriteWaveFormat({})}, {"odd ", Bytes(3, 7)}, {"data", Bytes(100, 0x42)},
                 {"LIST", Bytes{'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M', 2, 0, 0, 'x', 0, 0}}});
}

class MmioTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_File = Wave();
        g_Reads = 0;
        ASSERT_EQ(MmioInstallIOProc(MakeFourCC('Q', 'V', 'W', ' '), MemoryProc, MMIO_INSTALLPROC), MemoryProc);
    }
    void TearDown() override {
        // The result is not checked, since a test may already have removed the procedure itself.
        MmioInstallIOProc(MakeFourCC('Q', 'V', 'W', ' '), MemoryProc, MMIO_REMOVEPROC);
    }
};

TEST_F(MmioTest, ThePlusRuleChoosesTheProcedureOfTheExtension) {
    EXPECT_EQ(MmioInstallIOProc(MakeFourCC('Q', 'V', 'W', ' '), nullptr, MMIO_FINDPROC), MemoryProc);
    MmioInfo info;
    const MmioHandle h = MmioOpen("D:\\SOUND\\narration.qvw+", &info, MMIO_READ);
    ASSERT_NE(h, kNoMmio);
    // The procedure receives the whole name with its "+"; the name is recorded before the
    // procedure cuts that character from its copy.
    EXPECT_EQ(g_OpenedName, "D:\\SOUND\\narration.qvw+");
    char head[4];
    EXPECT_EQ(MmioRead(h, head, 4), 4);
    EXPECT_EQ(std::memcmp(head, "RIFF", 4), 0);
    EXPECT_EQ(MmioClose(h, 0), 0u);
    // Without the "+", or with another extension, the file procedure opens the name (here: nothing).
    EXPECT_EQ(MmioOpen("T:\\none.qvw", &info, MMIO_READ), kNoMmio);
    EXPECT_EQ(info.wErrorRet, MMIOERR_CANNOTOPEN);
    EXPECT_EQ(MmioOpen("T:\\none.avi+", &info, MMIO_READ), kNoMmio);
    // A procedure given in the record is used whatever the name.
    MmioInfo own;
    own.pIOProc = MemoryProc;
    EXPECT_EQ(MmioOpen("plain", &own, MMIO_READ), kNoMmio); // it refuses names without "+"
    EXPECT_EQ(own.wErrorRet, MMIOERR_CANNOTOPEN);
    EXPECT_EQ(MmioInstallIOProc(MakeFourCC('Q', 'V', 'W', ' '), MemoryProc, MMIO_REMOVEPROC), MemoryProc);
    EXPECT_EQ(MmioInstallIOProc(MakeFourCC('Q', 'V', 'W', ' '), nullptr, MMIO_FINDPROC), nullptr);
}

TEST_F(MmioTest, RiffChunksAreFoundWithinTheirParent) {
    const MmioHandle h = MmioOpen("x.qvw+", nullptr, MMIO_READ | MMIO_ALLOCBUF);
    ASSERT_NE(h, kNoMmio);
    MmckInfo riff;
    riff.fccType = MakeFourCC('W', 'A', 'V', 'E');
    ASSERT_EQ(MmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), 0u);
    EXPECT_EQ(riff.ckid, FOURCC_RIFF);
    // The data begins after the 4-byte id and the 4-byte size, so the form type WAVE is counted in
    // cksize.
    EXPECT_EQ(riff.dwDataOffset, 8u);
    EXPECT_EQ(riff.cksize, g_File.size() - 8);

    // The chunks in order, each ascended past its pad byte.
    std::vector<std::string> ids;
    MmckInfo ck;
    // The parent bounds the search: descending fails once the end of riff is reached, which ends
    // the loop.
    while (MmioDescend(h, &ck, &riff, 0) == 0) {
        ids.emplace_back(reinterpret_cast<const char*>(&ck.ckid), 4);
        EXPECT_EQ(MmioAscend(h, &ck, 0), 0u);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"fmt ", "odd ", "data", "LIST"}));

    // A chunk by its id, with its bytes.
    ASSERT_EQ(MmioSeek(h, 12, 0), 12);
    MmckInfo data;
    data.ckid = MakeFourCC('d', 'a', 't', 'a');
    ASSERT_EQ(MmioDescend(h, &data, &riff, MMIO_FINDCHUNK), 0u);
    EXPECT_EQ(data.cksize, 100u);
    Bytes body(100);
    EXPECT_EQ(MmioRead(h, body.data(), 100), 100);
    EXPECT_EQ(body, Bytes(100, 0x42));
    EXPECT_EQ(MmioAscend(h, &data, 0), 0u);

    // A list's form type; a chunk that is not there is not found past the parent.
    MmckInfo list;
    // Lists share the id LIST, so this search compares the form type in fccType and not ckid.
    list.fccType = MakeFourCC('I', 'N', 'F', 'O');
    ASSERT_EQ(MmioDescend(h, &list, &riff, MMIO_FINDLIST), 0u);
    MmckInfo missing;
    missing.ckid = MakeFourCC('c', 'u', 'e', ' ');
    EXPECT_EQ(MmioDescend(h, &missing, &list, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
    EXPECT_EQ(MmioSeek(h, 0, 2), static_cast<i32>(g_File.size()));
    EXPECT_EQ(MmioSeek(h, -1, 0), -1);
    EXPECT_EQ(MmioSeek(h, 0, 7), -1);
    MmioClose(h, 0);
}

TEST_F(MmioTest, BufferedReadsGoThroughTheProcedureInBlocks) {
    g_File.resize(20000);
    for (std::size_t i = 0; i < g_File.size(); ++i) g_File[i] = static_cast<u8>(i * 13);
    const MmioHandle h = MmioOpen("x.qvw+", nullptr, MMIO_READ);
    ASSERT_EQ(MmioSetBuffer(h, nullptr, 8192, 0), 0u);
    Bytes got(20000);
    std::size_t at = 0;
    // The sizes add up to 20000. The 9000 read covers 5101 to 14100 and so crosses the block edge
    // at 8192; the last one crosses 16384.
    for (int n : {1, 100, 5000, 9000, 5899}) {
        ASSERT_EQ(MmioRead(h, got.data() + at, n), n);
        at += static_cast<std::size_t>(n);
    }
    EXPECT_EQ(got, g_File);
    // Three blocks of at most 8192 cover 20000 bytes, which leaves one call to spare.
    EXPECT_LE(g_Reads, 4);
    EXPECT_EQ(MmioRead(h, got.data(), 10), 0);
    // Four bytes from 8190 straddle the edge at 8192, so the read must join two blocks after a
    // seek.
    ASSERT_EQ(MmioSeek(h, 8190, 0), 8190);
    u8 two[4];
    EXPECT_EQ(MmioRead(h, two, 4), 4);
    EXPECT_EQ(two[0], g_File[8190]);
    EXPECT_EQ(two[3], g_File[8193]);
    MmioClose(h, 0);
    EXPECT_EQ(MmioRead(h, two, 1), -1);
}

TEST(Mmio, FilesOpenThroughTheFileLayer) {
    testsupport::TempDrive drive('M');
    const Bytes wave = Wave();
    drive.Write("SOUND.WAV", std::string(wave.begin(), wave.end()));
    MmioInfo info;
    const MmioHandle h = MmioOpen(drive.Path("SOUND.WAV").c_str(), &info, MMIO_READ | MMIO_ALLOCBUF);
    ASSERT_NE(h, kNoMmio);
    MmckInfo riff;
    // With no search flag the next chunk is taken whatever it is, and its form type is filled in
    // for a RIFF chunk.
    ASSERT_EQ(MmioDescend(h, &riff, nullptr, 0), 0u);
    EXPECT_EQ(riff.fccType, MakeFourCC('W', 'A', 'V', 'E'));
    MmckInfo fmt;
    fmt.ckid = MakeFourCC('f', 'm', 't', ' ');
    ASSERT_EQ(MmioDescend(h, &fmt, &riff, MMIO_FINDCHUNK), 0u);
    EXPECT_EQ(fmt.cksize, 18u);
    EXPECT_EQ(MmioClose(h, 0), 0u);
}

} // namespace
