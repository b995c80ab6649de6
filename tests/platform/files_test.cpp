/*
 * Runs Windows-style file, find and drive calls against real host folders that are mapped to drive
 * letters, and compares the contents, names and error numbers that come back. A test makes its
 * host files through a TempDrive, reaches them by drive-letter paths, and reads the last error
 * before another call can replace it. The drive mappings are shared by the whole process. Tests
 * that reload the drive table therefore unset the variable naming it, reload again and map their
 * scratch drive back before they end.
 */
#include "platform/files/drives.h"
#include "platform/files/file_system.h"
#include "platform/files/files.h"
#include "platform/files/wildcard.h"
#include "platform/kernel/last_error.h"
#include "temp_drive.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace plat;
using testsupport::TempDrive;

// Opens, reads whole and closes; "<error n>" when it cannot be opened.
std::string ReadAll(const std::string& path) {
    FileHandle f = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
    if (f == nullptr) return "<error " + std::to_string(GetLastError()) + ">";
    std::string out(GetFileSize(f, nullptr), '\0');
    u32 done = 0;
    ReadFile(f, out.data(), static_cast<u32>(out.size()), &done);
    CloseHandle(f);
    return out.substr(0, done);
}

// Tries an open and returns its error, or 0 when it succeeds, closing the file again. The last
// error is cleared first so that an old number is not taken for this call's. The open shares
// reading only, and a disposition that creates or truncates has its effect on the file.
u32 OpenError(const std::string& path, u32 access = GENERIC_READ, u32 disposition = OPEN_EXISTING) {
    SetLastError(0);
    FileHandle f = CreateFile(path.c_str(), access, FILE_SHARE_READ, disposition, 0);
    if (f == nullptr) return GetLastError();
    CloseHandle(f);
    return 0;
}

class FilesTest : public ::testing::Test {
protected:
    TempDrive m_Drive{'T'};
};

// Covers the ways one file can be spelt: other case, forward and doubled slashes, . and .. steps,
// .. above the root, which stays at the root, trailing dots and spaces, which are dropped, and a
// drive letter with no slash after it.
TEST_F(FilesTest, ComponentsResolveIgnoringCase) {
    m_Drive.Write("Nav/Sub/x.Png", "picture");
    const char* paths[] = {
        "T:\\NAV\\SUB\\X.PNG",         "t:/nav/sub/x.png",        "T:\\NAV\\.\\SUB\\..\\SUB\\X.PNG",
        "T:\\..\\..\\NAV\\SUB\\X.PNG", "T:\\NAV\\\\SUB\\X.PNG. ", "T:NAV\\SUB\\X.PNG"};
    for (const char* path : paths) {
        EXPECT_EQ(ReadAll(path), "picture") << path;
        EXPECT_EQ(GetHostPath(path), m_Drive.HostPath("Nav/Sub/x.Png")) << path; // for a host program
    }
    EXPECT_EQ(GetHostPath("T:\\NAV\\SUB\\MISSING.PNG"), "");
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    EXPECT_EQ(GetHostPath(nullptr), "");
}

TEST_F(FilesTest, ExactNameWinsOverOtherCase) {
    m_Drive.Write("data.bin", "lower");
    m_Drive.Write("DATA.BIN", "upper");
    EXPECT_EQ(ReadAll("T:\\DATA.BIN"), "upper");
    EXPECT_EQ(ReadAll("T:\\data.bin"), "lower");
    // This spelling matches neither name exactly, so either file may answer; the test asks only
    // that the result is not file-not-found.
    EXPECT_NE(ReadAll("T:\\Data.Bin"), "<error 2>");
}

TEST_F(FilesTest, WindowsErrorNumbers) {
    m_Drive.Write("DIR/FILE.TXT", "x");
    TempDrive notReady('U', DRIVE_CDROM, "QUARN");
    SetDriveReady('U', false);
    // A missing last name gives file-not-found, while a missing folder or a file used as a folder
    // gives path-not-found. Truncating needs write access, and 0 is no disposition; both are
    // refused as invalid parameters.
    const struct {
        std::string path;
        u32 access, disposition, error;
    } cases[] = {
        {"T:\\DIR\\MISSING.TXT", GENERIC_READ, OPEN_EXISTING, kErrorFileNotFound},
        {"T:\\NODIR\\FILE.TXT", GENERIC_READ, OPEN_EXISTING, kErrorPathNotFound},
        {"T:\\DIR\\FILE.TXT\\MORE", GENERIC_READ, OPEN_EXISTING, kErrorPathNotFound},
        {"Q:\\FILE.TXT", GENERIC_READ, OPEN_EXISTING, kErrorPathNotFound},
        {"U:\\FILE.TXT", GENERIC_READ, OPEN_EXISTING, kErrorNotReady},
        {"T:\\DIR\\A|B", GENERIC_READ, OPEN_EXISTING, kErrorInvalidName},
        {"T:\\DIR\\A?B", GENERIC_READ, OPEN_EXISTING, kErrorInvalidName},
        {"T:\\" + std::string(300, 'A'), GENERIC_READ, OPEN_EXISTING, kErrorFilenameTooLong},
        {"T:\\DIR", GENERIC_READ, OPEN_EXISTING, kErrorAccessDenied},
        {"T:\\DIR\\FILE.TXT", GENERIC_READ | GENERIC_WRITE, CREATE_NEW, kErrorFileExists},
        {"T:\\DIR\\FILE.TXT", GENERIC_READ, TRUNCATE_EXISTING, kErrorInvalidParameter},
        {"T:\\DIR\\FILE.TXT", GENERIC_READ, 0, kErrorInvalidParameter},
        {"\\\\SERVER\\SHARE\\FILE.TXT", GENERIC_READ, OPEN_EXISTING, kErrorBadNetPath},
        {"", GENERIC_READ, OPEN_EXISTING, kErrorPathNotFound},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenError(c.path, c.access, c.disposition), c.error) << c.path;
}

// The caller's bytes are CP-1252 and the host's names UTF-8. C9 and E9 are the capital and small e
// acute, so the first open also needs case to be ignored beyond ASCII.
TEST_F(FilesTest, NamesAreCp1252) {
    m_Drive.Write("Caf\u00E9.txt", "coffee");
    EXPECT_EQ(ReadAll("T:\\CAF\xC9.TXT"), "coffee");
    FileHandle f = CreateFile("T:\\NA\xCFVE.TXT", GENERIC_WRITE, 0, CREATE_NEW, 0);
    ASSERT_NE(f, nullptr);
    CloseHandle(f);
    EXPECT_TRUE(std::filesystem::exists(m_Drive.HostPath("NA\u00CFVE.TXT")));
    FindData data;
    FindHandle find = FindFirstFile("T:\\CAF*", &data);
    ASSERT_NE(find, nullptr);
    EXPECT_STREQ(data.m_FileName, "Caf\xE9.txt");
    FindClose(find);
}

TEST_F(FilesTest, Dispositions) {
    m_Drive.Write("OLD.BIN", "old contents");
    FileHandle f = CreateFile("T:\\OLD.BIN", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0);
    ASSERT_NE(f, nullptr);
    // Success also sets the last error here: already-exists tells the caller that an old file was
    // replaced, and the size of 0 that its contents are gone.
    EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
    EXPECT_EQ(GetFileSize(f, nullptr), 0u);
    CloseHandle(f);
    f = CreateFile("T:\\NEW.BIN", GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(GetLastError(), kErrorSuccess);
    CloseHandle(f);
    f = CreateFile("T:\\NEW.BIN", GENERIC_READ, 0, OPEN_ALWAYS, 0);
    EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
    CloseHandle(f);
}

TEST_F(FilesTest, ReadWriteSeek) {
    FileHandle f =
        CreateFile("T:\\DATA.BIN", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW, FILE_FLAG_SEQUENTIAL_SCAN);
    ASSERT_NE(f, nullptr);
    std::vector<u8> bytes(100);
    for (int i = 0; i < 100; ++i)
        bytes[i] = static_cast<u8>(i);
    u32 done = 0;
    ASSERT_TRUE(WriteFile(f, bytes.data(), 100, &done));
    EXPECT_EQ(done, 100u);
    EXPECT_EQ(GetFileSize(f, nullptr), 100u);

    // With 100 bytes in the file, reading from 90 delivers 10 and leaves the position at 100. The
    // next read succeeds with 0 bytes, which is how the end of the file shows.
    EXPECT_EQ(SetFilePointer(f, 90, nullptr, FILE_BEGIN), 90u);
    u8 buffer[100] = {};
    ASSERT_TRUE(ReadFile(f, buffer, 100, &done)); // across the end: no error
    EXPECT_EQ(done, 10u);
    EXPECT_EQ(buffer[0], 90);
    ASSERT_TRUE(ReadFile(f, buffer, 100, &done));
    EXPECT_EQ(done, 0u);

    // From 100, back 20 is 80; from the end, back 1 is 99. Back 200 would be -100, which is
    // refused.
    EXPECT_EQ(SetFilePointer(f, -20, nullptr, FILE_CURRENT), 80u);
    EXPECT_EQ(SetFilePointer(f, -1, nullptr, FILE_END), 99u);
    EXPECT_EQ(SetFilePointer(f, -200, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), kErrorNegativeSeek);
    EXPECT_EQ(SetFilePointer(f, 0, nullptr, 7), INVALID_SET_FILE_POINTER);
    // The high half is given and returned through the pointer, so this position is 2^32 + 5.
    // Seeking past the end is allowed.
    i32 high = 1;
    EXPECT_EQ(SetFilePointer(f, 5, &high, FILE_BEGIN), 5u);
    EXPECT_EQ(high, 1);
    EXPECT_EQ(SetFilePointer(f, 40, nullptr, FILE_BEGIN), 40u);
    ASSERT_TRUE(SetEndOfFile(f));
    EXPECT_EQ(GetFileSize(f, nullptr), 40u);
    ASSERT_TRUE(FlushFileBuffers(f));
    CloseHandle(f);
    EXPECT_EQ(m_Drive.Read("DATA.BIN").size(), 40u);

    f = CreateFile("T:\\DATA.BIN", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
    EXPECT_FALSE(WriteFile(f, bytes.data(), 1, &done));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    EXPECT_FALSE(SetEndOfFile(f));
    CloseHandle(f);
    // A handle that is already closed must be recognised: a second close fails as an invalid
    // handle, and a read fails too.
    EXPECT_FALSE(CloseHandle(f));
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
    EXPECT_FALSE(ReadFile(f, buffer, 1, &done));
}

TEST_F(FilesTest, ShareModesOfThisProcess) {
    m_Drive.Write("SHARED.BIN", "abc");
    FileHandle reader = CreateFile("T:\\SHARED.BIN", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
    ASSERT_NE(reader, nullptr);
    // The first handle shares reading only, so a second reader gets in while a writer or a delete
    // is refused. The check goes by file and not by spelling, as shared.bin is refused as well.
    EXPECT_EQ(OpenError("T:\\SHARED.BIN"), 0u);
    EXPECT_EQ(OpenError("T:\\shared.bin", GENERIC_READ | GENERIC_WRITE), kErrorSharingViolation);
    // Refused before it could cut the file short.
    for (u32 disposition : {CREATE_ALWAYS, TRUNCATE_EXISTING})
        EXPECT_EQ(OpenError("T:\\SHARED.BIN", GENERIC_WRITE, disposition), kErrorSharingViolation);
    EXPECT_EQ(ReadAll("T:\\SHARED.BIN"), "abc");
    EXPECT_FALSE(DeleteFile("T:\\SHARED.BIN"));
    EXPECT_EQ(GetLastError(), kErrorSharingViolation);
    CloseHandle(reader);

    FileHandle writer = CreateFile("T:\\SHARED.BIN", GENERIC_WRITE, 0, OPEN_EXISTING, 0);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(OpenError("T:\\SHARED.BIN"), kErrorSharingViolation); // it shares nothing
    CloseHandle(writer);

    EXPECT_TRUE(DeleteFile("T:\\SHARED.BIN"));
    EXPECT_EQ(OpenError("T:\\SHARED.BIN"), kErrorFileNotFound);
    EXPECT_FALSE(DeleteFile("T:\\SHARED.BIN"));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

TEST_F(FilesTest, ChangesMadeOutsideAreSeen) {
    m_Drive.MakeFolder("NEW");
    m_Drive.MakeFolder("OLD");
    // A folder changed long ago keeps its listing until its times change.
    std::filesystem::last_write_time(m_Drive.HostPath("OLD"),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    // NEW has just changed; OLD looks an hour old, so its listing may be kept from the first
    // lookup. The lookup before the file exists is what makes a stale listing possible.
    for (const char* folder : {"NEW", "OLD"}) {
        const std::string path = std::string("T:\\") + folder + "\\LATER.BIN";
        EXPECT_EQ(OpenError(path), kErrorFileNotFound) << path; // the folder is listed now
        m_Drive.Write(std::string(folder) + "/later.bin", "here");
        EXPECT_EQ(ReadAll(path), "here") << path;
        std::filesystem::remove(m_Drive.HostPath(std::string(folder) + "/later.bin"));
        EXPECT_EQ(OpenError(path), kErrorFileNotFound) << path;
    }
    // A listing kept once its folder's times lie behind the clock still sees changes that follow it at
    // once, within the same tick of the clock the times come from.
    for (int i = 0; i < 300; ++i) {
        // Three names take turns, so after the first rounds each has been both present and absent,
        // and a stale listing would give a wrong answer either way.
        const std::string name = "QUICK" + std::to_string(i % 3) + ".BIN";
        EXPECT_EQ(OpenError("T:\\NEW\\" + name), kErrorFileNotFound) << i;
        m_Drive.Write("NEW/" + name, "quick");
        EXPECT_EQ(ReadAll("T:\\NEW\\" + name), "quick") << i;
        std::filesystem::remove(m_Drive.HostPath("NEW/" + name));
        if (i % 50 == 0) ::usleep(5000); // now and then a listing made in a later tick
    }
}

// A folder's listing is kept once the clock has moved a whole step of its times' granularity past them; on a
// network file system its times come from the server's clock, which the clock here does not follow, and the
// listing is kept only once they are two seconds old.
TEST(FolderListings, AreKeptOnceTheClockTheirTimesComeFromHasPassedThem) {
    // File system type numbers as statfs reports them; they decide how coarse the folder's times
    // are taken to be and whose clock they come from.
    constexpr long kExt4 = 0xEF53, kFat = 0x4D44, kExFat = 0x2011BAB0, kNfs = 0x6969, kCifs = 0xFF534D42,
                   kSmb2 = 0xFE534D42, kFuse = 0x65735546;
    // The limits show in the rows: 10 ms for exFAT, where 5 ms is too soon, and 2 s for FAT, where
    // 1.5 s is too soon. On ext4 1 ms is enough, while on the network and FUSE types it is not.
    struct Case {
        long fileSystem;
        long nanoseconds; // of the folder's times, at second 1000
        long long after;  // nanoseconds from the folder's times to the listing
        bool kept;
    } const kCases[] = {
        {kExt4, 123'456'789, 0, false},          {kExt4, 123'456'789, 1'000'000, true},
        {kExFat, 120'000'000, 5'000'000, false}, {kExFat, 120'000'000, 10'000'000, true},
        {kFat, 0, 1'500'000'000, false},         {kFat, 0, 2'000'000'000, true},
        {kNfs, 123'456'789, 1'000'000, false},   {kNfs, 123'456'789, 2'500'000'000, true},
        {kCifs, 123'456'700, 1'000'000, false},  {kSmb2, 123'456'700, 1'000'000, false},
        {kFuse, 123'456'789, 1'000'000, false},  {kFuse, 123'456'789, 2'000'000'000, true},
    };
    for (const Case& c : kCases) {
        struct stat folder {};
        folder.st_mtim = {1000, c.nanoseconds};
        folder.st_ctim = {1000, c.nanoseconds};
        // Worked through for NFS with 2.5 s: 1000 s + 123456789 ns + 2500000000 ns gives second
        // 1002 and 623456789 ns. The clock is passed in, so the test need not wait.
        const long long now = 1000'000'000'000LL + c.nanoseconds + c.after;
        const struct timespec clock = {static_cast<time_t>(now / 1'000'000'000),
                                       static_cast<long>(now % 1'000'000'000)};
        EXPECT_EQ(files::ListingSettled(folder, c.fileSystem, clock), c.kept)
            << std::hex << c.fileSystem << std::dec << " " << c.nanoseconds << " +" << c.after;
    }
}

TEST(Drives, CdRomDrivesAreReadOnly) {
    TempDrive cd('V', DRIVE_CDROM, "QUARN_CD");
    cd.Write("DATA/QUARN.PNG", "title");
    EXPECT_EQ(ReadAll("V:\\DATA\\QUARN.PNG"), "title");
    EXPECT_EQ(OpenError("V:\\DATA\\QUARN.PNG", GENERIC_READ | GENERIC_WRITE), kErrorAccessDenied);
    // Read access alone is asked for, but OPEN_ALWAYS would have to create the missing file, which
    // a CD cannot take.
    EXPECT_EQ(OpenError("V:\\DATA\\NEW.PNG", GENERIC_READ, OPEN_ALWAYS), kErrorAccessDenied);
    EXPECT_FALSE(DeleteFile("V:\\DATA\\QUARN.PNG"));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    EXPECT_EQ(GetDriveType("V:\\"), DRIVE_CDROM);
    EXPECT_EQ(GetDriveType("v:\\"), DRIVE_CDROM);
    EXPECT_EQ(GetDriveType("Q:\\"), DRIVE_NO_ROOT_DIR);
    EXPECT_TRUE(GetLogicalDrives() & (1u << ('V' - 'A')));
    // Room for five characters and the terminator: the label QUARN_CD is cut to QUARN and the call
    // still succeeds.
    char label[6];
    ASSERT_TRUE(GetVolumeInformation("V:\\", label, sizeof label));
    EXPECT_STREQ(label, "QUARN");
    SetDriveReady('V', false);
    EXPECT_FALSE(GetVolumeInformation("V:\\", label, sizeof label));
    EXPECT_EQ(GetLastError(), kErrorNotReady);
    EXPECT_EQ(OpenError("V:\\DATA\\QUARN.PNG"), kErrorNotReady);
    EXPECT_EQ(GetDriveType("V:\\"), DRIVE_CDROM);
    // The root needs its trailing backslash. The drive is still not ready here, so the form of the
    // name is checked before readiness.
    EXPECT_FALSE(GetVolumeInformation("V:", label, sizeof label));
    EXPECT_EQ(GetLastError(), kErrorInvalidName);
    EXPECT_FALSE(GetVolumeInformation("Q:\\", label, sizeof label));
    EXPECT_EQ(GetLastError(), kErrorPathNotFound);
}

// A CD-ROM file read in pieces of every size, at positions sought from the start, the current position and
// the end, gives the file's bytes and stops at its end.
TEST(Drives, ReadsOfACdRomFileInPiecesGiveItsBytes) {
    TempDrive cd('V', DRIVE_CDROM, "QUARN_CD");
    std::string bytes(40000, '\0');
    // 131 * i alone would repeat after 256 bytes and hide a read that is off by a multiple of
    // that. The second term shifts each block by one: byte 0 is 0 and byte 256 is 1.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + i / 256);
    cd.Write("DATA/STORY.STR", bytes);
    FileHandle f = CreateFile("V:\\DATA\\STORY.STR", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(GetFileSize(f, nullptr), bytes.size());
    EXPECT_EQ(SetFilePointer(f, -10, nullptr, FILE_END), bytes.size() - 10);
    u64 position = bytes.size() - 10;
    // A fixed seed makes the same sequence in each run, so a failing i can be reproduced. The low
    // bits of such a generator repeat quickly, hence the shift by 8 in next, which gives 0 to
    // below - 1.
    u32 seed = 12345;
    auto next = [&seed](u32 below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    std::vector<char> got(40000);
    for (int i = 0; i < 3000; ++i) {
        switch (next(4)) {
        case 0:
            // From 0 to 40099, so some positions lie past the end, where a seek succeeds and a
            // read gives 0 bytes.
            position = next(static_cast<u32>(bytes.size()) + 100);
            ASSERT_EQ(SetFilePointer(f, static_cast<i32>(position), nullptr, FILE_BEGIN), position);
            break;
        case 1: {
            const i32 move = static_cast<i32>(next(2000)) - 1000;
            if (static_cast<i64>(position) + move < 0) break;
            position = static_cast<u64>(static_cast<i64>(position) + move);
            ASSERT_EQ(SetFilePointer(f, move, nullptr, FILE_CURRENT), position);
            break;
        }
        default: {
            const u32 n = next(8) == 0 ? next(40000) : next(600);
            u32 done = 99;
            ASSERT_TRUE(ReadFile(f, got.data(), n, &done)) << i;
            // What remains from position, or 0 past the end, where the subtraction would wrap
            // round. The read must give the smaller of this and n.
            const u64 left = position < bytes.size() ? bytes.size() - position : 0;
            ASSERT_EQ(done, std::min<u64>(n, left)) << i;
            ASSERT_EQ(std::string(got.data(), done), bytes.substr(std::min<u64>(position, bytes.size()), done)) << i;
            position += done;
        }
        }
    }
    EXPECT_TRUE(CloseHandle(f));
}

// Collects the names in the order found and checks that the listing ends with no-more-files and
// not with another error. When the first call already fails the result is empty and error holds
// the number; otherwise error is 0.
std::vector<std::string> Find(const std::string& pattern, u32* error = nullptr) {
    std::vector<std::string> names;
    FindData data;
    SetLastError(0);
    FindHandle find = FindFirstFile(pattern.c_str(), &data);
    if (error) *error = find ? 0 : GetLastError();
    if (find == nullptr) return names;
    do
        names.push_back(data.m_FileName);
    while (FindNextFile(find, &data));
    EXPECT_EQ(GetLastError(), kErrorNoMoreFiles);
    EXPECT_TRUE(FindClose(find));
    return names;
}

using Names = std::vector<std::string>;

TEST_F(FilesTest, FindWithWildcards) {
    for (const char* name : {"DIR/A.TXT", "DIR/b.txt", "DIR/README", "DIR/ab.c.txt", "DIR/sub/deep.txt"})
        m_Drive.Write(name, "12345");
    // The order is part of the check: . and .. first, then the names sorted without regard to
    // case, so b.txt comes before README.
    const struct {
        const char* pattern;
        Names names;
    } cases[] = {
        {"T:\\DIR\\*", {".", "..", "A.TXT", "ab.c.txt", "b.txt", "README", "sub"}},
        {"T:\\DIR\\*.*", {".", "..", "A.TXT", "ab.c.txt", "b.txt", "README", "sub"}},
        {"T:\\dir\\*.TXT", {"A.TXT", "ab.c.txt", "b.txt"}},
        {"T:\\DIR\\?.TXT", {"A.TXT", "b.txt"}},
        {"T:\\DIR\\A?.TXT", {"A.TXT"}},
        {"T:\\DIR\\README.*", {"README"}},
        {"T:\\DIR\\*.", {".", "..", "README", "sub"}},
        {"T:\\DIR\\SUB", {"sub"}},
        {"T:\\*", {"DIR"}}, // a root lists no "." and ".."
    };
    for (const auto& c : cases)
        EXPECT_EQ(Find(c.pattern), c.names) << c.pattern;

    u32 error = 0;
    EXPECT_TRUE(Find("T:\\DIR\\*.PNG", &error).empty());
    EXPECT_EQ(error, kErrorFileNotFound);
    EXPECT_TRUE(Find("T:\\NODIR\\*", &error).empty());
    EXPECT_EQ(error, kErrorPathNotFound);
    // The trailing backslash leaves an empty pattern: the folder exists, so this is file-not-found
    // and not path-not-found.
    EXPECT_TRUE(Find("T:\\DIR\\", &error).empty());
    EXPECT_EQ(error, kErrorFileNotFound);

    FindData data;
    FindHandle find = FindFirstFile("T:\\DIR\\SUB", &data);
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(data.m_Attributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    FindClose(find);
    find = FindFirstFile("T:\\DIR\\A.TXT", &data);
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(data.m_FileSizeLow, 5u);
    EXPECT_EQ(data.m_Attributes, FILE_ATTRIBUTE_NORMAL);
    // The high half counts steps of about 429 seconds from 1601, so it is non-zero for a time that
    // was really filled in.
    EXPECT_NE(data.m_LastWriteTime.m_HighDateTime, 0u);
    EXPECT_FALSE(FindClose(find) && FindClose(find));
}

// The DOS rules the cases pin down: ? may match nothing at the end of the name or before a dot, .*
// and *.* also accept a name without a dot, and *. accepts names without an extension.
TEST(Wildcards, FindPatterns) {
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*", "anything.at.all", true},
        {"*.*", "NODOT", true},
        {"*.*", ".profile", true},
        {"*.txt", "A.TXT", true},
        {"*.txt", "a.txt.bak", false},
        {"*.txt", "a.b.txt", true},
        {"?", "a", true},
        {"?", "ab", false},
        {"??", "a", true},
        {"a?.txt", "a.txt", true},
        {"a?.txt", "ab.txt", true},
        {"a?.txt", "abc.txt", false},
        {"NAME.*", "name", true},
        {"NAME.*", "name.x", true},
        {"NAME.*", "names", false},
        {"*.", "noext", true},
        {"*.", "has.ext", false},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXbY", false},
        {"CAF\xC9", "caf\xE9", true},
        {"", "", true},
        {"", "a", false},
        {"x", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesFindPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
    // Trying each way to split the a's among 250 stars would take practically for ever, so the
    // matcher has to keep its backtracking bounded.
    EXPECT_FALSE(MatchesFindPattern(std::string(250, '*') + "x", std::string(250, 'a'))); // no blow-up
}

TEST(ModuleFileName, NamesTheExecutable) {
    char path[MAX_PATH];
    const u32 n = GetModuleFileName(path, sizeof path);
    ASSERT_GT(n, 3u);
    EXPECT_EQ(path[1], ':');
    EXPECT_EQ(path[2], '\\');
    FileHandle f = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
    ASSERT_NE(f, nullptr) << path;
    EXPECT_EQ(GetFileSize(f, nullptr), std::filesystem::file_size("/proc/self/exe"));
    FileTime created, written;
    EXPECT_TRUE(GetFileTime(f, &created, nullptr, &written));
    CloseHandle(f);
    // Too short a buffer returns its full size, 4, with an error set, and holds the first three
    // characters and a terminator: the drive letter, colon and backslash.
    char small[4];
    EXPECT_EQ(GetModuleFileName(small, sizeof small), 4u);
    EXPECT_EQ(GetLastError(), kErrorInsufficientBuffer);
    EXPECT_EQ(std::string(small), std::string(path, 3));
}

TEST(FileTimes, ToSystemTime) {
    // Ticks are 100 ns steps from 1601, and the weekday counts from Sunday as 0. The second row is
    // the start of Unix time, a Thursday. The last is 29 February in 2000, a leap year because 400
    // divides it.
    const struct {
        u64 ticks;
        SystemTime time;
    } cases[] = {
        {0, {1601, 1, 1, 1, 0, 0, 0, 0}},
        {116444736000000000ull, {1970, 1, 4, 1, 0, 0, 0, 0}},
        {125911620967890000ull, {2000, 1, 6, 1, 1, 1, 36, 789}},
        {131331924000000000ull, {2017, 3, 0, 5, 13, 0, 0, 0}},
        {125962992000000000ull, {2000, 2, 2, 29, 12, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const FileTime t{static_cast<u32>(c.ticks), static_cast<u32>(c.ticks >> 32)};
        SystemTime s;
        ASSERT_TRUE(FileTimeToSystemTime(&t, &s));
        EXPECT_EQ(s.m_Year, c.time.m_Year) << c.ticks;
        EXPECT_EQ(s.m_Month, c.time.m_Month) << c.ticks;
        EXPECT_EQ(s.m_DayOfWeek, c.time.m_DayOfWeek) << c.ticks;
        EXPECT_EQ(s.m_Day, c.time.m_Day) << c.ticks;
        EXPECT_EQ(s.m_Hour, c.time.m_Hour) << c.ticks;
        EXPECT_EQ(s.m_Minute, c.time.m_Minute) << c.ticks;
        EXPECT_EQ(s.m_Second, c.time.m_Second) << c.ticks;
        EXPECT_EQ(s.m_Milliseconds, c.time.m_Milliseconds) << c.ticks;
    }
    // The top bit is set, which would be negative as a signed count, and is refused.
    const FileTime bad{0, 0x80000000u};
    SystemTime s;
    EXPECT_FALSE(FileTimeToSystemTime(&bad, &s));
}

TEST(DriveTable, ReadFromTheSetting) {
    TempDrive scratch('W');
    scratch.MakeFolder("cd");
    // The folder cd is taken relative to the table's own folder. E: shows that a colon after the
    // letter is accepted. The last two lines cannot be used and must not cost the good ones above
    // them.
    scratch.Write("drives.tsv", "# letter\ttype\tlabel\tstate\tfolder\n"
                                "D\tcdrom\tQUARN95\tready\tcd\n"
                                "E:\tremote\t-\tnotready\t-\n"
                                "F\tfloppy\tX\tready\t/tmp\n"
                                "short line\n");
    ::setenv(kDriveTableVariable, scratch.HostPath("drives.tsv").c_str(), 1);
    ReloadDriveTable();
    ::unsetenv(kDriveTableVariable);
    DriveInfo d;
    ASSERT_TRUE(GetDrive('D', &d));
    EXPECT_EQ(d.m_Type, DRIVE_CDROM);
    EXPECT_EQ(d.m_Label, "QUARN95");
    EXPECT_EQ(d.m_Folder, std::filesystem::canonical(scratch.HostPath("cd")).string());
    ASSERT_TRUE(GetDrive('e', &d));
    EXPECT_EQ(d.m_Type, DRIVE_REMOTE);
    EXPECT_FALSE(d.m_Ready);
    EXPECT_EQ(OpenError("E:\\X"), kErrorNotReady);
    EXPECT_FALSE(GetDrive('F', &d)); // an unknown type: the line is skipped
    EXPECT_FALSE(GetDrive('W', &d)); // the table replaces what was mapped
    char path[MAX_PATH];
    EXPECT_GT(GetModuleFileName(path, sizeof path), 0u); // the executable's folder is a drive again
    EXPECT_EQ(path[0], 'C');
    // The variable is unset by now, so this reload ends with no table and D: is gone.
    ReloadDriveTable();
    EXPECT_FALSE(GetDrive('D', &d));
    // The reloads dropped W:, so it is mapped again while scratch is alive.
    MapDrive('W', DriveInfo{scratch.Folder(), DRIVE_FIXED, "", true});
}

// A drive marked not ready is looked up again once its table changed: the CD put in, Retry finds it.
TEST(DriveTable, ANotReadyDriveIsLookedUpAgainWhenTheTableChanged) {
    TempDrive scratch('W');
    scratch.MakeFolder("cd");
    scratch.Write("cd/DATA.TXT", "x");
    scratch.Write("drives.tsv", "D\tcdrom\tQUARN95\tnotready\tcd\n");
    ::setenv(kDriveTableVariable, scratch.HostPath("drives.tsv").c_str(), 1);
    ReloadDriveTable();
    char label[32];
    EXPECT_FALSE(GetVolumeInformation("D:\\", label, sizeof label));
    EXPECT_EQ(GetLastError(), kErrorNotReady);
    EXPECT_EQ(OpenError("D:\\DATA.TXT"), kErrorNotReady);

    scratch.Write("drives.tsv", "D\tcdrom\tQUARN95\tready\tcd\n");
    // No reload is called in between: the open itself has to notice the changed table. The
    // variable must still be set here, as it names the table to look at.
    EXPECT_EQ(OpenError("D:\\DATA.TXT"), kErrorSuccess);
    ASSERT_TRUE(GetVolumeInformation("D:\\", label, sizeof label));
    EXPECT_STREQ(label, "QUARN95");
    ::unsetenv(kDriveTableVariable);
    ReloadDriveTable();
    MapDrive('W', DriveInfo{scratch.Folder(), DRIVE_FIXED, "", true});
}

TEST(DriveTable, ATableThatIsAFolderSaysSo) {
    TempDrive scratch('W');
    scratch.MakeFolder("drives");
    ::setenv(kDriveTableVariable, scratch.HostPath("drives").c_str(), 1);
    ::testing::internal::CaptureStderr();
    // Only this call runs while stderr is captured, so the message found is its own.
    ReloadDriveTable();
    const std::string said = ::testing::internal::GetCapturedStderr();
    ::unsetenv(kDriveTableVariable);
    EXPECT_NE(said.find("the drive table " + scratch.HostPath("drives") + " is a folder"), std::string::npos)
        << said;
    ReloadDriveTable();
    MapDrive('W', DriveInfo{scratch.Folder(), DRIVE_FIXED, "", true});
}

} // namespace
