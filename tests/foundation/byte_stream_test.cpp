/*
 * Checks the byte streams over files, storage members, resources and memory blocks, and the wide
 * and narrow name that opens them. A path's last special character chooses the stream class; the
 * stream must then be opened before reads, writes and seeks work on its current position. Calls
 * answer with a status code and give counts and positions through pointers. QVCFileStream serves
 * both disk files and memory blocks, but with different limits: a file read past the end is cut
 * short, while a memory read is refused whole.
 */
#include "foundation/doc_file_path_stream.h"
#include "foundation/file_stream.h"
#include "foundation/resource_stream.h"
#include "foundation/stream_path.h"
#include "platform/memory/global_memory.h"
#include "temp_drive.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testsupport::TempDrive;

QVCWideName Name(const char* text) {
    QVCWideName n;
    n.SetFromNarrow(text);
    return n;
}

TEST(WideName, HoldsBothForms) {
    QVCWideName n = Name("Abc");
    // The length counts bytes of the wide form with its terminator: (3 + 1) * 2 = 8.
    EXPECT_EQ(n.GetByteLength(), 8);
    EXPECT_STREQ(n.GetNarrow(), "Abc");
    EXPECT_EQ(n.GetWide()[0], u16{'A'});
    EXPECT_EQ(n.GetWide()[3], 0);
    n.MakeUpper();
    EXPECT_STREQ(n.GetNarrow(), "ABC");
    EXPECT_EQ(n.GetWide()[2], u16{'C'});
    n.Set("", 2, 1); // an empty text leaves the name
    // A null text and a second argument of 0 are ignored in the same way, so the old name survives
    // all three calls.
    n.Set(nullptr, 8, 1);
    n.Set("x", 0, 1);
    EXPECT_STREQ(n.GetNarrow(), "ABC");
    const u16 wide[] = {'d', 0xE9, 0};
    n.SetFromWide(wide);
    EXPECT_EQ(n.GetByteLength(), 6);
    EXPECT_STREQ(n.GetNarrow(), "d\xE9");
    QVCWideName copy(n);
    EXPECT_EQ(copy.Compare(n), 0);
    n.Clear();
    EXPECT_STREQ(n.GetNarrow(), "");
    // The copy has its own text, so clearing the source does not reach it.
    EXPECT_STREQ(copy.GetNarrow(), "d\xE9");
}

TEST(WideName, CompareShorterFirst) {
    const struct {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"ZZ", "AAA", -1}, {"AAA", "ZZ", 1}, {"ABC", "ABD", -1}, {"ABC", "ABC", 0}, {"abc", "ABC", 1}};
    for (const auto& c : cases) {
        const int r = Name(c.a).Compare(Name(c.b));
        // Only the sign of the result is promised, so it is reduced to -1, 0 or 1 first. The
        // length decides before the letters do, and case counts.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b;
    }
}

TEST(StreamPath, TheLastSpecialCharacterChooses) {
    enum Kind { kNone, kFile, kMember, kResource };
    // The special characters are the backslash, '!' and '@', and the one furthest to the right
    // wins. In DATA!X\FILE the backslash follows the '!', so the path means a file; in
    // DOC.STG!PICS!ONE a '!' comes last, so it means a member.
    const struct {
        const char* path;
        Kind kind;
        const char* extension;
    } cases[] = {
        {"C:\\DATA\\FILE.BIN", kFile, "unchanged"},
        {"C:\\DATA\\DOC.STG!PICS!ONE", kMember, "unchanged"},
        {"C:\\DATA\\X.MNT!!PICS!!ONE.PNG", kMember, "unchanged"},
        {"@CLICK1.WAV", kResource, "WAV"},
        {"C:\\SOUNDS\\NAV@CLICK", kResource, "unchanged"},
        {"C:\\A.B\\@NAME", kResource, "B\\@NAME"}, // the whole path's last '.'
        {"C:\\DATA!X\\FILE", kFile, "unchanged"},
        {"PLAIN.TXT", kNone, "unchanged"},
        {"C:/DATA/FILE.BIN", kNone, "unchanged"}, // a forward slash does not choose
        {"", kNone, "unchanged"},
    };
    for (const auto& c : cases) {
        // The marker shows whether the call wrote an extension at all. It does so only for
        // resource paths that contain a '.'.
        const char* extension = "unchanged";
        QVCByteStream* s = CreateStreamForPath(c.path, &extension);
        Kind kind = kNone;
        if (dynamic_cast<QVCFileStream*>(s))
            kind = kFile;
        else if (dynamic_cast<QVCDocFilePathStream*>(s))
            kind = kMember;
        else if (dynamic_cast<QVCResourceStream*>(s))
            kind = kResource;
        EXPECT_EQ(kind, c.kind) << c.path;
        EXPECT_STREQ(extension, c.extension) << c.path;
        // The caller owns the stream. For paths that choose nothing the pointer is null, which
        // delete accepts.
        delete s;
    }
    EXPECT_EQ(CreateStreamForPath(nullptr, nullptr), nullptr);
}

TEST(StreamPath, AMemberOfAMissingIndexFileLeavesNothingOpen) {
    // The class is chosen from the path's form alone, so a missing file shows up only when the
    // stream is opened.
    QVCByteStream* s = CreateStreamForPath("Q:\\DATA\\X.MNT!PICS!ONE.PNG", nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->OpenPath(Name("Q:\\DATA\\X.MNT!PICS!ONE.PNG"), kModeRead, 0), kStreamOk);
    EXPECT_FALSE(s->IsReady());
    u8 b;
    EXPECT_EQ(s->Read(&b, 1, 1, nullptr), kStreamNotOpen);
    delete s;
}

TEST(Win32Errors, MapToStreamCodes) {
    // Different system errors can share a stream code: 3 and 267 both give 9020. A number without
    // a mapping of its own, such as 99999, gives 9012.
    const struct {
        u32 error;
        u16 code;
    } cases[] = {{2, 9032},   {3, 9020},    {267, 9020}, {4, 9063},    {5, 9041},    {6, 9072},   {183, 9072},
                 {8, 9060},   {21, 9010},   {29, 9011},  {32, 9021},   {80, 9031},   {112, 9061}, {123, 9081},
                 {131, 9054}, {1001, 9062}, {0, 9012},   {1814, 9012}, {99999, 9012}};
    for (const auto& c : cases)
        EXPECT_EQ(MapWin32Error(c.error), c.code) << c.error;
}

class ByteFileStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each byte holds its own offset, so the value read tells where the read took place.
        std::string bytes;
        for (int i = 0; i < 100; ++i)
            bytes += static_cast<char>(i);
        m_Drive.Write("Data/File.bin", bytes);
    }
    u16 Open(QVCFileStream& s, const char* path, u32 mode = kModeRead) {
        return s.OpenPath(Name(path), mode, 0);
    }
    TempDrive m_Drive{'F'};
};

TEST_F(ByteFileStreamTest, ReadsAcrossTheEndWithoutError) {
    QVCFileStream s;
    ASSERT_EQ(Open(s, "f:\\data\\file.bin"), kStreamOk);
    EXPECT_TRUE(s.IsReady());
    EXPECT_STREQ(s.GetPath()->GetNarrow(), "F:\\DATA\\FILE.BIN"); // opened upper-cased
    u32 position = 0, done = 0, size = 0;
    ASSERT_EQ(s.Seek(90, 0, &position), kStreamOk);
    EXPECT_EQ(position, 90u);
    u8 buffer[100];
    // Only 10 of the 100 bytes remain after offset 90, yet the status is still good. A caller has
    // to look at the count to notice the end.
    EXPECT_EQ(s.Read(buffer, 1, 100, &done), kStreamOk);
    EXPECT_EQ(done, 10u);
    EXPECT_EQ(buffer[0], 90);
    s.Tell(&position);
    EXPECT_EQ(position, 100u);
    EXPECT_EQ(s.Read(buffer, 4, 25, &done), kStreamOk);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(s.GetSize(&size), kStreamOk);
    EXPECT_EQ(size, 100u);
    // Origin 2 counts from the end, 100 - 30 = 70, and origin 1 from the current position, so the
    // next seek aims at 70 - 80 = -10 and fails.
    EXPECT_EQ(s.Seek(-30, 2, &position), kStreamOk);
    EXPECT_EQ(position, 70u);
    EXPECT_EQ(s.Seek(-80, 1, &position), 9054); // before the start
    // The failed seek clears the ready state but does not close the file; the ReadAt that follows
    // still works.
    EXPECT_EQ(s.IsReady(), 0);
    EXPECT_EQ(ReadAt(s, 3, buffer, 1, 2, &done), kStreamOk);
    EXPECT_EQ(buffer[1], 4);

    // The answer is the first four bytes, 0 to 3, as a little-endian number. They come from the
    // start of the file although the position is 5.
    EXPECT_EQ(s.GetInfo(1, nullptr), 0x03020100u);
    s.Tell(&position);
    EXPECT_EQ(position, 5u); // kept
    u64 value = 0;
    EXPECT_EQ(s.GetInfo(2, &value), 100u);
    EXPECT_EQ(value, 100u);
    EXPECT_EQ(s.GetInfo(3, nullptr), 5u);
    EXPECT_EQ(s.GetInfo(4, nullptr), 0u);
    EXPECT_NE(s.GetInfo(10, nullptr), 0u);
    EXPECT_NE(s.GetInfo(7, nullptr), 0u);
    EXPECT_EQ(s.GetInfo(9, nullptr), 0u);
    plat::FileTime written{0, 0};
    EXPECT_EQ(s.GetWriteTime(&written), kStreamOk);
    EXPECT_NE(written.m_HighDateTime, 0u);
    EXPECT_EQ(s.GetWriteTime(nullptr), kStreamRefused);
    // This is the code that system error 5, access denied, maps to.
    EXPECT_EQ(s.Write(buffer, 1, 1, &done), 9041); // opened for reading
    s.Close(0);
    EXPECT_EQ(s.Read(buffer, 1, 1, &done), kStreamNotOpen);
    // Closing drops the path, whereas a failed open keeps it.
    EXPECT_EQ(s.GetPath(), nullptr);
}

TEST_F(ByteFileStreamTest, OpenErrors) {
    TempDrive cd('G', plat::DRIVE_CDROM);
    // A CD drive that is not ready gives 9010, the code for system error 21.
    plat::SetDriveReady('G', false);
    const struct {
        const char* path;
        u32 mode;
        u16 code;
    } cases[] = {
        {"F:\\DATA\\MISSING.BIN", kModeRead, 9032},
        {"F:\\NOWHERE\\FILE.BIN", kModeRead, 9020},
        {"G:\\FILE.BIN", kModeRead, 9010},
        {"F:\\DATA\\FILE.BIN", kModeCreateNew, 9031},
        {"F:\\DATA\\MISSING.BIN", kModeReadWrite, 9032},
        {"F:\\DATA\\A|B", kModeRead, 9081},
    };
    for (const auto& c : cases) {
        // A fresh stream for each case makes sure that the path found afterwards comes from this
        // failed open.
        QVCFileStream s;
        EXPECT_EQ(Open(s, c.path, c.mode), c.code) << c.path;
        EXPECT_FALSE(s.IsReady());
        ASSERT_NE(s.GetPath(), nullptr); // the failed open keeps the path for its report
        EXPECT_STREQ(s.GetPath()->GetNarrow(), c.path);
        u8 b;
        EXPECT_EQ(s.Read(&b, 1, 1, nullptr), kStreamNotOpen);
    }
    QVCFileStream s;
    EXPECT_EQ(s.OpenPath(QVCWideName(), kModeRead, 0), kStreamRefused);
}

TEST_F(ByteFileStreamTest, CreateWriteResizeDelete) {
    QVCFileStream s;
    ASSERT_EQ(Open(s, "F:\\DATA\\NEW.BIN", kModeCreate), kStreamOk);
    u32 done = 0, size = 0, mode = 1;
    EXPECT_EQ(s.Write("abcdef", 1, 6, &done), kStreamOk);
    EXPECT_EQ(done, 6u);
    EXPECT_EQ(s.GetMode(&mode), kStreamOk);
    EXPECT_EQ(mode, kModeCreate);
    EXPECT_EQ(s.GetMode(nullptr), kStreamRefused);
    EXPECT_EQ(s.SetSize(3), kStreamOk);
    s.GetSize(&size);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(s.Flush(), kStreamOk);
    ASSERT_EQ(Open(s, "F:\\DATA\\NEW.BIN", kModeReadWrite), kStreamOk); // reopening closes first
    // The buffer starts as zeros, so the three bytes that are left after the cut are terminated
    // for the text comparison.
    char text[8] = {};
    EXPECT_EQ(s.Read(text, 1, 8, &done), kStreamOk);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(s.Close(1), kStreamOk); // deletes the file
    EXPECT_EQ(Open(s, "F:\\DATA\\NEW.BIN"), 9032);
    ASSERT_EQ(Open(s, "F:\\DATA\\FILE.BIN", kModeCreate), kStreamOk); // replaces the old file
    s.GetSize(&size);
    EXPECT_EQ(size, 0u);
}

TEST(MemoryStream, ANewBlockIs4096Zeros) {
    QVCFileStream s;
    // The request for 10 bytes is raised to 4096.
    ASSERT_EQ(s.OpenMemory(nullptr, 10, 0), kStreamOk);
    u32 size = 0, mode = 0, position = 0, done = 0;
    s.GetSize(&size);
    EXPECT_EQ(size, 4096u);
    s.GetMode(&mode);
    EXPECT_EQ(mode, kModeCreate);
    // The buffer is filled with ones first, so the zeros counted below must come from the stream.
    std::vector<u8> all(4096, 1);
    EXPECT_EQ(s.Read(all.data(), 4096, 1, &done), kStreamOk);
    EXPECT_EQ(std::count(all.begin(), all.end(), 0), 4096);
    EXPECT_EQ(s.GetHandle(), nullptr);
    EXPECT_NE(s.GetBlock(), nullptr);
    EXPECT_TRUE(s.IsReady());

    EXPECT_EQ(s.Seek(4096, 0, &position), kStreamOk); // exactly the size
    EXPECT_EQ(s.Seek(4097, 0, &position), kStreamRefused);
    // The refused seek left the position where the previous one had put it.
    s.Tell(&position);
    EXPECT_EQ(position, 4096u);
    EXPECT_EQ(s.Seek(10, 2, &position), kStreamOk); // the origin is not used
    EXPECT_EQ(position, 10u);

    u8 buffer[10];
    // 4090 + 10 passes the size of 4096 by 4 bytes. The 6 bytes that are there are not delivered,
    // and the position stays.
    s.Seek(4090, 0, nullptr);
    EXPECT_EQ(s.Read(buffer, 1, 10, &done), kStreamRefused); // past the end: nothing
    EXPECT_EQ(done, 0u);
    s.Tell(&position);
    EXPECT_EQ(position, 4090u);
    // The write starts at 4090, so the new size is 4090 + 20 = 4110, without rounding up.
    EXPECT_EQ(s.Write("0123456789ABCDEFGHIJ", 1, 20, &done), kStreamOk); // grows the block
    s.GetSize(&size);
    EXPECT_EQ(size, 4110u);
    // Offset 4100 is 10 bytes into the written text, where the letters begin.
    EXPECT_EQ(ReadAt(s, 4100, buffer, 1, 10, &done), kStreamOk);
    EXPECT_EQ(std::memcmp(buffer, "ABCDEFGHIJ", 10), 0);
    EXPECT_EQ(s.SetSize(100), kStreamOk); // larger already: kept
    s.GetSize(&size);
    EXPECT_EQ(size, 4110u);
    // From position 4110 the end would wrap in 32 bits to 4094, which would look like a write that
    // fits.
    EXPECT_EQ(s.Write(buffer, 1, 0xFFFFFFF0u, &done), kStreamRefused); // would pass 4 GB
    // Here the product of element size and count is 2 to the power of 32, which wraps to 0 and
    // would pass for an empty read.
    EXPECT_EQ(s.Read(buffer, 0x10000, 0x10000, &done), kStreamRefused);
    EXPECT_EQ(s.GetInfo(10, nullptr), 0u);
}

TEST(MemoryStream, GivenBlocks) {
    plat::MemoryHandle block = plat::GlobalAlloc(plat::GMEM_MOVEABLE, 8);
    {
        QVCFileStream s;
        // For a given block the size argument of 0 plays no part; the block's own 8 bytes count.
        ASSERT_EQ(s.OpenMemory(block, 0, 0), kStreamOk);
        u32 mode = 0, size = 0;
        s.GetMode(&mode);
        EXPECT_EQ(mode, kModeReadWrite);
        s.GetSize(&size);
        EXPECT_EQ(size, 8u);
        EXPECT_EQ(WriteAt(s, 0, "12345678", 1, 8, nullptr), kStreamOk);
    }
    EXPECT_EQ(plat::GlobalSize(block), 8u); // not owned: still there
    {
        QVCFileStream s;
        // The last argument, 1, hands the block over to the stream, which frees it at the end of
        // this scope.
        s.OpenMemory(block, 0, 1);
        char text[9] = {};
        s.Read(text, 8, 1, nullptr);
        EXPECT_STREQ(text, "12345678");
    }
    EXPECT_EQ(plat::GlobalSize(block), 0u); // owned: freed with the stream

    QVCFileStream s;
    // With no block and a size of 0 there is nothing to work on, and the open fails even though
    // ownership is offered.
    EXPECT_EQ(s.OpenMemory(nullptr, 0, 1), kStreamOutOfMemory);
    EXPECT_FALSE(s.IsReady());
}

TEST(MemoryStream, WithoutAnOpenEverythingIsNotOpen) {
    QVCFileStream s;
    u32 v = 0;
    u8 b = 0;
    EXPECT_EQ(s.Read(&b, 1, 1, &v), kStreamNotOpen);
    EXPECT_EQ(s.Write(&b, 1, 1, &v), kStreamNotOpen);
    EXPECT_EQ(s.Seek(0, 0, &v), kStreamNotOpen);
    EXPECT_EQ(s.Tell(&v), kStreamNotOpen);
    EXPECT_EQ(s.GetSize(&v), kStreamNotOpen);
    EXPECT_EQ(s.SetSize(1), kStreamNotOpen);
    EXPECT_EQ(s.Flush(), kStreamNotOpen);
    EXPECT_EQ(s.GetMode(&v), kStreamNotOpen);
    EXPECT_FALSE(s.IsReady());
    // Closing succeeds without an open and can be repeated, so clean-up code may call it without
    // checking first.
    EXPECT_EQ(s.Close(0), kStreamOk);
    EXPECT_EQ(s.Close(0), kStreamOk);
}

} // namespace
