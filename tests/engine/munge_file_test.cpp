/*
 * Checks that named members packed into one file can be found and read as if each were a file. A
 * test composes the packed bytes, writes them to a temporary drive and opens them; the directory
 * then finds a member by name, and a stream reads it within its own bounds. The name search relies
 * on the directory being sorted already. Later tests cover serial numbers, the lifetimes of file
 * and streams, and the way from a full path to a member name. Shell services, error presenter and
 * discovery hooks are shared by the process, so whoever sets them puts them back.
 */
#include "engine/munge_file.h"
#include "engine/shell_services.h"
#include "foundation/data_file.h"
#include "foundation/error_report.h"
#include "foundation/scripted_presenter.h"
#include "foundation/text.h"
#include "packed_file_writer.h"
#include "temp_drive.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::TempDrive;

// What Seek answers when it refuses. All bits are set, so it cannot be confused with the valid
// position 0.
constexpr u32 kNoPosition = 0xFFFFFFFF;

using Member = testsupport::PackedMember;

// The count can be made to disagree with the members, and the trailer, the four closing bytes that
// say where the directory begins, can be left off. This is how damaged files are made.
std::string PackedFile(const std::vector<Member>& members, int count = testsupport::kAllPackedMembers,
                       bool trailer = true) {
    return testsupport::WritePackedFile(members, count, trailer);
}

// Puts members in the order the lookup needs. Plain byte order would set "PICS\\Banana.bmp" ahead
// of "pics\\apple.bmp", and a search that ignores case could then miss them.
std::vector<Member> Sorted(std::vector<Member> members) {
    std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
        return CompareText(a.name.c_str(), b.name.c_str()) < 0;
    });
    return members;
}

// Stands in for the shell's folder settings. The members are public and read on every call, so a
// test can change a folder between two calls.
class Folders : public QVCShellServices {
public:
    QVCString GetDataPath() override { return m_Data.c_str(); }
    QVCString GetMungePath() override { return m_Munge.c_str(); }
    std::string m_Data = "D:\\DATA";
    std::string m_Munge;
};

class MungeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguageFromCountry(1033, "");
        // The previous services are kept because m_Folders goes away with the fixture; TearDown
        // puts them back before that.
        m_Previous = SetShellServices(&m_Folders);
    }
    void TearDown() override { SetShellServices(m_Previous); }

    // The name is the same each time, so a call replaces the bytes of the one before. The result
    // is the full path to open.
    QVCString Write(const std::string& bytes) {
        m_Drive.Write("QUARN.MNG", bytes);
        return m_Drive.Path("QUARN.MNG").c_str();
    }

    TempDrive m_Drive{'P'};
    Folders m_Folders;
    QVCShellServices* m_Previous = nullptr;
};

TEST_F(MungeFileTest, MembersAreFoundByNameIgnoringCase) {
    const auto members = Sorted({{"pics\\apple.bmp", "A"},
                                 {"PICS\\Banana.bmp", "BB"},
                                 {"pics\\caf\xE9.bmp", "CCC"},
                                 {"pics\\cafe.bmp", "DDDD"},
                                 {"Sounds\\x.wav", "EEEEE"},
                                 {"z", "F"}});
    QVCMungeFile file(Write(PackedFile(members)));
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetDirectory().Count(), members.size());
    // The sum of the member sizes: 1 + 2 + 3 + 4 + 5 + 1.
    EXPECT_EQ(file.GetDirectory().GetTotalSize(), 16u);
    for (const Member& m : members) {
        std::string upper = m.name;
        // Only the letters a to z are raised. The byte 0xE9 stays as it is, so the accented name
        // is looked up with its accent unchanged in both rounds.
        for (char& c : upper)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        for (const QVCString& name : {QVCString(m.name.c_str()), QVCString(upper.c_str())}) {
            const QVCMungeEntry* e = file.GetDirectory().Find(name);
            ASSERT_NE(e, nullptr) << m.name;
            EXPECT_EQ(e->m_Size, m.bytes.size());
            // The two reserved words hold different values, so reading them in the wrong order
            // would show.
            EXPECT_EQ(e->m_Reserved1, 7u);
            EXPECT_EQ(e->m_Reserved2, 9u);
        }
    }
    EXPECT_EQ(file.GetDirectory().Find("pics\\durian.bmp"), nullptr);

    // The search does not sort: out of order, some members are lost.
    QVCMungeFile unsorted(Write(PackedFile({{"C", "c"}, {"A", "a"}, {"B", "b"}})));
    // This is how a halving search behaves on C, A, B: A stands in the middle and is met at once,
    // while C is looked for to the right of A, where only B is.
    EXPECT_NE(unsorted.GetDirectory().Find("A"), nullptr);
    EXPECT_EQ(unsorted.GetDirectory().Find("C"), nullptr);
}

TEST_F(MungeFileTest, DamagedDirectoriesLeaveOnlyWholeEntries) {
    const std::vector<Member> two = {{"A", "aaaa"}, {"B", "bbbbbbbb"}};
    const std::string bare = PackedFile(two, testsupport::kAllPackedMembers, false);
    std::string atEnd = "xyz";
    // The length 4 is given because the text begins with zero bytes, at which a plain C string
    // would end. The trailer says 3, which is just where the trailer itself starts after "xyz".
    atEnd += std::string("\0\0\0\x03", 4); // the directory would begin at the trailer
    // A file without a usable directory opens with no entries. The trailer "\0\1\0\0" reads as
    // 65536, far beyond these few bytes; a count that is too high still leaves the two entries
    // that are whole.
    const struct {
        const char* what;
        std::string bytes;
        u32 entries;
    } cases[] = {
        {"whole", PackedFile(two), 2},
        {"one entry more than there are", PackedFile(two, 3), 2}, // the third meets the end
        {"no entries", PackedFile(two, 0), 0},
        {"a negative count", PackedFile(two, -6), 0},
        {"no trailer", bare, 0},
        {"a directory at the trailer", atEnd, 0},
        {"a directory beyond the end", bare + std::string("\0\1\0\0", 4), 0},
        {"an empty file", "", 0},
        {"three bytes", "abc", 0},
    };
    for (const auto& c : cases) {
        QVCMungeFile file(Write(c.bytes));
        EXPECT_EQ(file.GetDirectory().Count(), c.entries) << c.what;
    }
}

// A directory's count and its members' sizes come from the file: the lookup index has room for the entries
// the directory can hold, and a member that claims bytes past the end of the file is reported and holds only
// those the file has from its offset on.
TEST_F(MungeFileTest, TheDirectoryClaimsNoMoreThanTheFileHolds) {
    QVCScriptedPresenter presenter;
    presenter.SetQuiet(true);
    // The presenter is a local object, so it has to be taken out again before the test returns.
    SetErrorPresenter(&presenter);
    const std::vector<Member> two = {{"A", "aaaa"}, {"B", "bbbbbbbb"}};
    {
        // The count claims 32767 entries where there are two. Room is made for what fits, and the
        // excess is not reported.
        QVCMungeFile file(Write(PackedFile(two, 32767)));
        EXPECT_EQ(file.GetDirectory().Count(), 2u);
        EXPECT_LE(file.GetDirectory().GetIndexRoom(), 2u);
        EXPECT_TRUE(presenter.GetShown().empty());
    }
    // Member A's directory entry: its size follows the count, its name and the two reserved words.
    const std::string whole = PackedFile(two);
    // 12 bytes of member data come first, then 2 for the count, 3 for the name and 8 for the
    // reserved words: the size is at 25 and the offset at 29.
    const size_t sizeField = 12 + 2 + 3 + 8, offsetField = sizeField + 4;
    const struct {
        const char* what;
        size_t field;
        u32 value;
        u32 size;
    } cases[] = {
        {"a size past the end", sizeField, 0x7FFFFFF0, static_cast<u32>(whole.size())},
        {"an offset past the end", offsetField, 0x00100000, 0},
        {"an offset near the end", offsetField, static_cast<u32>(whole.size()) - 3, 3},
    };
    for (const auto& c : cases) {
        presenter.Clear();
        std::string bytes = whole;
        // Numbers in the file have their highest byte first, so the shifts run 24, 16, 8, 0.
        for (int i = 0; i < 4; ++i)
            bytes[c.field + i] = static_cast<char>(c.value >> (24 - 8 * i));
        QVCMungeFile file(Write(bytes));
        const QVCMungeEntry* a = file.GetDirectory().Find("A");
        ASSERT_NE(a, nullptr) << c.what;
        EXPECT_EQ(a->m_Size, c.size) << c.what;
        // Damage to one entry leaves its neighbour as it was.
        EXPECT_EQ(file.GetDirectory().Find("B")->m_Size, 8u) << c.what;
        QVCMungeStream member("A", &file);
        EXPECT_EQ(member.GetSize(), c.size) << c.what;
        // One message for each damaged file, although the member is both looked up and opened as a
        // stream.
        ASSERT_EQ(presenter.GetShown().size(), 1u) << c.what;
        EXPECT_NE(std::string(presenter.GetShown()[0].m_Message.GetBuffer()).find("2502"), std::string::npos)
            << c.what;
    }
    SetErrorPresenter(nullptr);
}

TEST_F(MungeFileTest, AFileFoundOnAMovedCdIsReadThere) {
    // The CD was in D: when the path was made and is found in P: on the first open.
    static bool moved;
    // Static because the hooks capture nothing, and therefore set back by hand here.
    moved = false;
    DataDiscoveryHooks().m_IsDataCdInDrive = [] { return moved; };
    DataDiscoveryHooks().m_FindDataCdQuiet = [](QVCString* oldFolder, QVCString* newFolder) {
        *oldFolder = "D:\\";
        *newFolder = "P:\\";
        moved = true;
        return true;
    };
    QVCScriptedPresenter presenter;
    presenter.SetQuiet(true);
    SetErrorPresenter(&presenter);
    // The file is written to P: and the returned path is ignored, since the open below asks for D:
    // on purpose.
    Write(PackedFile(Sorted({{"A", "alpha"}, {"B", "beta"}})));
    {
        QVCMungeFile file("D:\\QUARN.MNG");
        EXPECT_TRUE(file.IsOpen());
        EXPECT_EQ(file.GetDirectory().Count(), 2u);
        // The file takes over the path where it was found, so later reads go to P: as well.
        EXPECT_STREQ(file.GetPath().GetBuffer(), "P:\\QUARN.MNG");
        QVCMungeStream s("B", &file);
        char buffer[8] = {};
        EXPECT_EQ(s.Read(buffer, 8), 4u);
        EXPECT_EQ(std::string(buffer, 4), "beta");
    }
    EXPECT_TRUE(presenter.GetShown().empty()); // nothing was reported missing
    SetErrorPresenter(nullptr);
    // Replaces both hooks with default ones, so that no later test is sent to P: by them.
    DataDiscoveryHooks() = QVCDataDiscoveryHooks{};
}

TEST_F(MungeFileTest, ReadsAndSeeksStayInsideTheMember) {
    const std::string a = "0123456789", b = "abcdefghijklmnopqrstuvwxyz";
    std::string bytes = PackedFile(Sorted({{"A", a}, {"B", b}}));
    QVCMungeFile file(Write(bytes));
    QVCMungeStream s("A", &file);
    ASSERT_TRUE(s.IsOk());
    char buffer[64] = {};
    EXPECT_EQ(s.Read(buffer, 4), 4u);
    EXPECT_TRUE(s.IsOk());
    EXPECT_EQ(std::string(buffer, 4), "0123");
    // 4 of the 10 bytes are read, so 6 remain. A short read still delivers them but turns IsOk
    // false.
    EXPECT_EQ(s.Read(buffer, 40), 6u); // only what remains
    EXPECT_FALSE(s.IsOk());
    EXPECT_EQ(std::string(buffer, 6), "456789");
    // The position is 10 here; adding this count in 32 bits would wrap round to 9 and look as if
    // it were inside the member.
    EXPECT_EQ(s.Read(buffer, 0xFFFFFFFF), 0u); // no wrap past the member
    EXPECT_EQ(s.Read(nullptr, 1), 0u);

    // Only origin 0, the start of the member, is accepted. Position 10, just behind the last byte,
    // is valid and 11 is not. The lowest i32 is written as a subtraction because its digits alone
    // do not fit the type. The last seek goes to 7, where the read below expects "789".
    const struct {
        i32 position;
        u32 origin;
        u32 answer;
    } seeks[] = {{10, 0, 10},
                 {11, 0, kNoPosition},
                 {0, 0, 0},
                 {-1, 0, kNoPosition},
                 {-2147483647 - 1, 0, kNoPosition},
                 {3, 1, kNoPosition},
                 {3, 2, kNoPosition},
                 {7, 0, 7}};
    for (const auto& c : seeks)
        EXPECT_EQ(s.Seek(c.position, c.origin), c.answer) << c.position << "/" << c.origin;
    EXPECT_EQ(s.Read(buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "789");

    // A member whose bytes run past the end of the file reads short.
    bytes = PackedFile({{"LONG", std::string(100, 'L')}});
    // Taking 40 of the 100 data bytes away leaves 60, so the directory now begins at 60 while its
    // entry still speaks of 100.
    bytes.erase(50, 40); // the directory moves: patch the trailer
    const u32 directory = 60;
    for (int i = 0; i < 4; ++i)
        bytes[bytes.size() - 4 + i] = static_cast<char>(directory >> (24 - 8 * i));
    QVCMungeFile shortFile(Write(bytes));
    QVCMungeStream cut("LONG", &shortFile);
    ASSERT_TRUE(cut.IsOk());
    std::string all(100, '\0');
    // Only the shortness is checked, not the exact number: the bytes of the directory and the
    // trailer also lie between the member's start and the end of the file.
    EXPECT_LT(cut.Read(all.data(), 100), 100u);
    EXPECT_FALSE(cut.IsOk());
}

TEST_F(MungeFileTest, MembersNotInTheFileReadNothing) {
    QVCMungeFile file(Write(PackedFile({{"A", "a"}})));
    QVCMungeStream missing("NOPE", &file);
    char b = 0;
    EXPECT_FALSE(missing.IsOk());
    // Serial 0 means that the stream is in no file's list.
    EXPECT_EQ(missing.GetSerial(), 0u);
    EXPECT_EQ(missing.Read(&b, 1), 0u);
    EXPECT_EQ(missing.Seek(0, 0), kNoPosition);
    EXPECT_EQ(missing.GetSize(), 0u);
    // A stream without a file is allowed and answers like one whose member was not found.
    QVCMungeStream noFile("A", nullptr);
    EXPECT_EQ(noFile.Read(&b, 1), 0u);
    EXPECT_EQ(noFile.Seek(0, 0), kNoPosition);
}

TEST_F(MungeFileTest, SerialsCountUpAndAreNeverReused) {
    QVCMungeFile file(Write(PackedFile(Sorted({{"A", "alpha"}, {"B", "beta"}}))));
    const u32 a = file.CreateResource("A");
    const u32 b = file.CreateResource("B");
    ASSERT_NE(a, 0u);
    EXPECT_EQ(b, a + 1);
    // A name that is not found gets 0 and uses up no serial, as the later b + 1 shows.
    EXPECT_EQ(file.CreateResource("C"), 0u);
    EXPECT_EQ(file.OpenResources(), 2u);
    char buffer[8] = {};
    EXPECT_EQ(file.ReadResource(b, buffer, 8), 4u);
    EXPECT_EQ(std::string(buffer, 4), "beta");
    EXPECT_EQ(file.SeekResource(a, 2, 0), 2u);
    // Each resource keeps its own position: reading b did not move a, and from 2 on "alpha" gives
    // "pha".
    EXPECT_EQ(file.ReadResource(a, buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "pha");
    EXPECT_EQ(file.CloseResource(a), 1);
    // A second close of the same serial finds nothing and answers 0.
    EXPECT_EQ(file.CloseResource(a), 0);
    EXPECT_EQ(file.FindResource(a), nullptr);
    EXPECT_EQ(file.ReadResource(a, buffer, 1), 0u);
    EXPECT_EQ(file.SeekResource(a, 0, 0), kNoPosition);
    // The same member opened again gets a new number, so a stale serial cannot reach it by
    // accident.
    EXPECT_EQ(file.CreateResource("A"), b + 1);
    {
        QVCMungeStream onStack("B", &file); // leaves the list when it goes
        EXPECT_EQ(onStack.GetSerial(), b + 2);
        EXPECT_EQ(file.OpenResources(), 3u);
    }
    EXPECT_EQ(file.OpenResources(), 2u);
}

TEST_F(MungeFileTest, MembersMayOutliveTheirFile) {
    // Members that are closed, or were never found, forget the file when it goes before them.
    auto file = std::make_unique<QVCMungeFile>(Write(PackedFile({{"A", "alpha"}})));
    // Three streams in different states: one closed by its serial, one still listed, and one whose
    // member does not exist. All of them must notice when the file goes.
    auto closed = std::make_unique<QVCMungeStream>("A", file.get());
    auto listed = std::make_unique<QVCMungeStream>("A", file.get());
    auto missing = std::make_unique<QVCMungeStream>("NOPE", file.get());
    ASSERT_NE(closed->GetSerial(), 0u);
    EXPECT_EQ(file->CloseResource(closed->GetSerial()), 1);
    char buffer[8] = {};
    EXPECT_EQ(closed->Read(buffer, 8), 5u); // a closed member still reads
    file.reset();
    for (QVCMungeStream* s : {closed.get(), listed.get(), missing.get()}) {
        EXPECT_EQ(s->Seek(0, 0), kNoPosition);
        EXPECT_EQ(s->Read(buffer, 8), 0u);
    }
    // Destroyed after the file, so their destructors must not try to leave a list that is gone.
    closed.reset();
    listed.reset();
    missing.reset();
}

TEST_F(MungeFileTest, NamesAreRelativeToThePackedFilesFolder) {
    // The folder is cut off by its length when the path starts with it, and then one leading
    // backslash. There is no check that a path part ends there, so "D:\\DATAX\\A.BMP" becomes
    // "X\\A.BMP".
    const struct {
        const char* munge;
        const char* path;
        const char* name;
    } cases[] = {
        {"", "D:\\DATA\\PICS\\A.BMP", "PICS\\A.BMP"}, // the data folder, without its backslash
        {"", "d:\\data\\pics\\a.bmp", "pics\\a.bmp"}, // compared ignoring case
        {"", "D:\\DATAX\\A.BMP", "X\\A.BMP"},         // a prefix, not a folder
        {"", "E:\\OTHER\\A.BMP", "E:\\OTHER\\A.BMP"}, // outside: the whole path
        {"", "D:\\DAT", "D:\\DAT"},                   // shorter than the folder
        {"C:\\MUNGE", "C:\\MUNGE\\A.BMP", "A.BMP"},   // the munge folder first
        {"C:\\MUNGE", "D:\\DATA\\A.BMP", "D:\\DATA\\A.BMP"},
    };
    for (const auto& c : cases) {
        m_Folders.m_Munge = c.munge;
        QVCString out;
        EXPECT_STREQ(MakeMungeName(out, c.path).GetBuffer(), c.name) << c.path;
    }

    // Members open by their path.
    m_Folders.m_Munge = "";
    // This folder already ends with a backslash, and "P:\\PICS\\A.BMP" still has to give
    // "PICS\\A.BMP", the name in the directory.
    m_Folders.m_Data = "P:\\";
    QVCMungeFile file(Write(PackedFile({{"PICS\\A.BMP", "BMxyz"}})));
    // Create makes the member name from the path and returns null when the file has no such
    // member. The caller deletes the stream.
    QVCMungeByteStream* s = QVCMungeByteStream::Create("P:\\PICS\\A.BMP", &file);
    ASSERT_NE(s, nullptr);
    u32 size = 0, done = 0, position = 0;
    s->GetSize(&size);
    EXPECT_EQ(size, 5u);
    char buffer[8] = {};
    // Origin 2 counts from the end here, 5 - 3 = 2, whereas QVCMungeStream refuses it.
    EXPECT_EQ(s->Seek(-3, 2, &position), kStreamOk);
    EXPECT_EQ(position, 2u);
    // Asking for 8 with 3 left is no failure: the status is good, and only the count tells how
    // much came.
    EXPECT_EQ(s->Read(buffer, 1, 8, &done), kStreamOk);
    EXPECT_EQ(std::string(buffer, done), "xyz");
    // Origin 1, relative to the current position, is refused, and the position pointer may be
    // null.
    EXPECT_EQ(s->Seek(1, 1, nullptr), kStreamRefused);
    EXPECT_EQ(s->Write("a", 1, 1, &done), kStreamUnsupported);
    delete s;
    EXPECT_EQ(QVCMungeByteStream::Create("P:\\PICS\\B.BMP", &file), nullptr);
}

} // namespace
