/*
 * Tests path streams that open a member by a path such as X.MNT!PICS!ONE.PNG. The index file is a
 * compound file whose small streams are stubs; a link stub gives a member's offset and length in
 * the data file and holds its first 112 bytes itself, while a reference stub names an outside
 * file. Most tests build an index, write it with its .MNG file on a temporary drive and compare
 * what a stream delivers. The open index files and the source of the data file's path are shared
 * by the whole process, so each fixture test resets the source first and must leave no index open.
 */
#include "compound_file_writer.h"
#include "foundation/cached_file_stream.h"
#include "foundation/doc_file.h"
#include "foundation/doc_file_path_stream.h"
#include "foundation/sorted_table.h"
#include "foundation/stream_path.h"
#include "platform/memory/global_memory.h"
#include "temp_drive.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using testsupport::BuildMungePair;
using testsupport::CompoundFileWriter;
using testsupport::LinkStub;
using testsupport::RefStub;
using testsupport::TempDrive;

QVCWideName Name(const std::string& text) {
    QVCWideName n;
    n.SetFromNarrow(text.c_str());
    return n;
}

// The seed shifts every byte by 17 per step modulo 251: seed 1 starts with 17 and seed 2 with 34.
// Two members with neighbouring seeds thus differ at every index, and mixed-up members cannot
// compare equal.
std::string Pattern(size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 131 + seed * 17 + (i >> 8)) % 251);
    return s;
}

// Everything a path stream delivers, read in pieces of the given size.
std::string ReadAll(QVCByteStream& s, u32 piece = 1000) {
    std::string all;
    std::string buffer(piece, '\0');
    // The append is the loop's last step, so it runs only after a read that delivered something.
    // Reading starts at the current position and a short piece does not end it. A failed read
    // does, so it shows up as missing bytes in the caller's comparison.
    for (u32 done = 0;; all.append(buffer, 0, done)) {
        if (s.Read(buffer.data(), 1, piece, &done) != kStreamOk || done == 0) break;
    }
    return all;
}

class CompoundFileTest : public ::testing::Test {
protected:
    // With no source set, the data file is looked for beside the index. A source left by another
    // test would send these tests to the wrong file.
    void SetUp() override { SetMngFilePathSource(nullptr); }
    // The streams a test holds as locals are gone by now, so an index still counted here was not
    // released by its last user.
    void TearDown() override { EXPECT_EQ(StorageManager().Count(), 0u) << "an index file was left open"; }

    // Writes the index and its data file (beside it, .MNG) on the drive.
    void WritePair(const std::string& name, const std::string& index, const std::string& data) {
        // Both files get the same base name, since a path to X.MNT reads its members from X.MNG in
        // the same directory.
        Write(name + ".MNT", index);
        Write(name + ".MNG", data);
    }
    // A file of a Windows path on the drive.
    void Write(std::string path, const std::string& bytes) {
        for (char& c : path)
            if (c == '\\') c = '/';
        m_Drive.Write(path, bytes);
    }
    std::string Path(const std::string& rest) { return m_Drive.Path(rest); }

    TempDrive m_Drive{'M'};
};

TEST_F(CompoundFileTest, PathsOpenTheirMembers) {
    // 3000 and 700 bytes run from the stub into the data file, while the 50 bytes of the second
    // member fit in its stub.
    const std::string one = Pattern(3000, 1), two = Pattern(50, 2), top = Pattern(700, 3);
    const auto pair = BuildMungePair({{"PICS/ONE.PNG", one}, {"PICS/TWO.BMP", two}, {"TOP.WAV", top}});
    WritePair("DATA\\X", pair.m_Index, pair.m_Data);
    // The rows show how a path is split: empty parts between or after separators are dropped, and
    // lower-case names find members stored in upper case.
    const struct {
        std::string path;
        const std::string* bytes;
    } cases[] = {
        {"DATA\\X.MNT!PICS!ONE.PNG", &one}, {"DATA\\X.MNT!!PICS!!ONE.PNG", &one},
        {"DATA\\X.MNT!pics!one.png", &one}, {"DATA\\X.MNT!PICS!TWO.BMP", &two},
        {"DATA\\X.MNT!TOP.WAV", &top},      {"DATA\\X.MNT!PICS!ONE.PNG!", &one},
    };
    for (const auto& c : cases) {
        std::unique_ptr<QVCByteStream> s(CreateStreamForPath(Path(c.path).c_str(), nullptr));
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->OpenPath(Name(Path(c.path)), kModeRead, 0), kStreamOk) << c.path;
        u32 size = 0;
        s->GetSize(&size);
        EXPECT_EQ(size, c.bytes->size()) << c.path;
        // Pieces of 77 bytes do not line up with the 112 in the stub: the second piece covers
        // bytes 77 to 153 and has to be put together from both sources.
        EXPECT_EQ(ReadAll(*s, 77), *c.bytes) << c.path;
    }
}

TEST_F(CompoundFileTest, PathsThatNameNoMemberFail) {
    const auto pair = BuildMungePair({{"PICS/ONE.PNG", "one"}});
    // The path's names are raised to upper case before they are compared, so a name stored in
    // lower case cannot be reached by either spelling.
    CompoundFileWriter lower;
    lower.AddStream("pics/one.png", LinkStub(0, 3, "one"));
    WritePair("X", pair.m_Index, pair.m_Data);
    WritePair("LOWER", lower.Build(), "one");
    // 600 bytes are more than a header's 512, so the file fails for its signature and not for its
    // length.
    m_Drive.Write("NOTOLE.MNT", std::string(600, 'x'));
    // The code tells how far an open got. A malformed path or an unknown mode is refused outright,
    // a known mode that would write is unsupported, an index that cannot be opened gives 9032, and
    // one that opens but does not lead to the member gives 9202.
    const struct {
        std::string path;
        u32 mode;
        u16 code;
    } cases[] = {
        {"X.MNT", kModeRead, kStreamRefused},         // one part
        {"X.MNT!", kModeRead, kStreamRefused},        // empty parts are skipped
        {"X.MNT!PICS!TWO.PNG", kModeRead, 9202},      // no such member
        {"X.MNT!PICS", kModeRead, 9202},              // a storage is no member
        {"X.MNT!ONE.PNG", kModeRead, 9202},           // the member is in PICS
        {"X.MNT!PICS!ONE.PNG!MORE", kModeRead, 9202}, // a member is no storage
        {"LOWER.MNT!PICS!ONE.PNG", kModeRead, 9202},  // stored in lower case
        {"LOWER.MNT!pics!one.png", kModeRead, 9202},
        {"NOTOLE.MNT!PICS!ONE.PNG", kModeRead, 9202}, // no signature
        {"NONE.MNT!PICS!ONE.PNG", kModeRead, 9032},   // no index file
        {"X.MNT!PICS!ONE.PNG", kModeReadWrite, kStreamUnsupported},
        {"X.MNT!PICS!ONE.PNG", kModeCreate, kStreamUnsupported},
        {"X.MNT!PICS!ONE.PNG", kModeCreateNew, kStreamUnsupported},
        {"X.MNT!PICS!ONE.PNG", 7, kStreamRefused},
        {"X.MNT!" + std::string(260, 'A'), kModeRead, kStreamRefused}, // too long a path
    };
    for (const auto& c : cases) {
        QVCDocFilePathStream s;
        EXPECT_EQ(s.OpenPath(Name(Path(c.path)), c.mode, 0), c.code) << c.path;
        EXPECT_FALSE(s.IsReady()) << c.path;
        // After a failed open the stream must act as if it had never been opened, so a read has to
        // fail too.
        u8 b = 0;
        EXPECT_EQ(s.Read(&b, 1, 1, nullptr), kStreamNotOpen);
    }
}

TEST_F(CompoundFileTest, ReadsTakeTheHeadFromTheStubAndTheRestFromTheDataFile) {
    // The data file's first bytes differ from the stub's head, so each byte shows where it came from.
    const std::string member = Pattern(1000, 4);
    // The member begins at 64. Its first 112 bytes are spoiled with D here, so they can come right
    // only from the stub, and byte 112 is the first one taken from the file, at 64 + 112 = 176.
    // The four bytes of tail would show a read that goes too far.
    const std::string data = std::string(64, 'p') + std::string(112, 'D') + member.substr(112) + "tail";
    CompoundFileWriter index;
    index.AddStream("PICS/ONE.PNG", LinkStub(64, 1000, member));
    WritePair("X", index.Build(), data);
    QVCDocFilePathStream s;
    ASSERT_EQ(s.OpenPath(Name(Path("X.MNT!PICS!ONE.PNG")), kModeRead, 0), kStreamOk);
    std::string buffer(200, '\0');
    u32 done = 0, position = 0;
    // Bytes 100 to 299 are read: 12 from the stub, then 188 from the data file.
    ASSERT_EQ(s.Seek(100, 0, &position), kStreamOk);
    ASSERT_EQ(s.Read(buffer.data(), 1, 200, &done), kStreamOk);
    EXPECT_EQ(done, 200u);
    EXPECT_EQ(buffer, member.substr(100, 200));
    s.Tell(&position);
    EXPECT_EQ(position, 300u);

    // Reads end at the member's end, whatever is asked and however far a seek went.
    const struct {
        i32 offset;
        u32 origin;
        u16 code;
        u32 position;
        u32 readable;
    } cases[] = {
        {10, 2, kStreamOk, 990, 10},      {0, 2, kStreamOk, 1000, 0},       {-50, 2, kStreamOk, 1050, 0},
        {5, 0, kStreamOk, 5, 200},        {-10, 1, kStreamRefused, 5, 200}, {900, 1, kStreamOk, 905, 95},
        {-1, 0, kStreamRefused, 905, 95}, {3, 9, kStreamRefused, 905, 95},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s.Seek(c.offset, c.origin, nullptr), c.code) << c.offset << "/" << c.origin;
        s.Tell(&position);
        EXPECT_EQ(position, c.position) << c.offset << "/" << c.origin;
        ASSERT_EQ(s.Read(buffer.data(), 1, 200, &done), kStreamOk);
        EXPECT_EQ(done, c.readable) << c.offset << "/" << c.origin;
        // The read has moved the position, so it is put back for the next row's relative seek.
        s.Seek(static_cast<i32>(c.position), 0, nullptr);
    }
    // For a member, 13 gives its start in the data file and 2 its size.
    EXPECT_EQ(s.GetInfo(13, nullptr), 64u);
    EXPECT_EQ(s.GetInfo(12, nullptr), 0u);
    EXPECT_EQ(s.GetInfo(2, nullptr), 1000u);
    EXPECT_EQ(s.Write("x", 1, 1, &done), kStreamUnsupported);
    EXPECT_EQ(s.SetSize(5), kStreamUnsupported);
    EXPECT_EQ(s.SetMode(kModeRead), kStreamOk);
    EXPECT_EQ(s.SetMode(kModeReadWrite), kStreamUnsupported);
    EXPECT_EQ(s.SetMode(3), kStreamRefused);
}

// A stub whose length runs past the end of the data file gives a member of the bytes there (and of its head,
// which the stub holds), so that no reader takes room for more.
TEST_F(CompoundFileTest, AMemberHoldsNoMoreThanTheDataFile) {
    const std::string data = Pattern(1000, 6);
    CompoundFileWriter index;
    // 200 + 100 MB runs far past the file's 1000 bytes, so 800 are left.
    index.AddStream("P/LONG", LinkStub(200, 100u << 20, data.substr(200)));
    // The file has only 10 bytes from 990 on, but the stub holds 112, so the member has 112. In 32
    // bits 990 + 0xFFFFFFFF wraps round to 989, which would look like an end inside the file.
    index.AddStream("P/HEAD", LinkStub(990, 0xFFFFFFFF, data.substr(990) + std::string(102, 'h')));
    // 100 + 900 is exactly the file's size, so nothing is cut.
    index.AddStream("P/WHOLE", LinkStub(100, 900, data.substr(100)));
    WritePair("L", index.Build(), data);
    const struct {
        const char* member;
        u32 size;
        std::string bytes;
    } cases[] = {
        {"LONG", 800, data.substr(200)},
        {"HEAD", 112, data.substr(990) + std::string(102, 'h')},
        {"WHOLE", 900, data.substr(100)},
    };
    for (const auto& c : cases) {
        QVCDocFilePathStream s;
        ASSERT_EQ(s.OpenPath(Name(Path(std::string("L.MNT!P!") + c.member)), kModeRead, 0), kStreamOk)
            << c.member;
        u32 size = 0, position = 0;
        EXPECT_EQ(s.GetSize(&size), kStreamOk);
        EXPECT_EQ(size, c.size) << c.member;
        // A seek from the end has to use the cut size. With the stub's own length it would land
        // far beyond the last byte.
        EXPECT_EQ(s.Seek(0, 2, &position), kStreamOk);
        EXPECT_EQ(position, c.size) << c.member;
        s.Seek(0, 0, nullptr);
        EXPECT_EQ(ReadAll(s, 300), c.bytes) << c.member;
    }
}

TEST_F(CompoundFileTest, AMemberOutsideAnyWindowHasNoMemoryView) {
    const std::string a = Pattern(5000, 5), b = Pattern(7000, 6), c = Pattern(9000, 7);
    CompoundFileWriter index;
    // The window covers bytes 1000 to 13999 of the data file. The first two members fill 1000 to
    // 12999, and the third starts inside but runs on to 21999.
    index.AddStorage("PICS", 1, 1000, 13000); // a from 1000, b from 6000; c crosses the end
    index.AddStream("PICS/A", LinkStub(1000, 5000, a));
    index.AddStream("PICS/B", LinkStub(6000, 7000, b));
    index.AddStream("PICS/C", LinkStub(13000, 9000, c));
    WritePair("X", index.Build(), Pattern(1000, 9) + a + b + c);
    for (const char* name : {"A", "B", "C"}) {
        QVCDocFilePathStream s;
        ASSERT_EQ(s.OpenPath(Name(Path(std::string("X.MNT!PICS!") + name)), kModeRead, 0), kStreamOk);
        const std::string& bytes = *name == 'A' ? a : *name == 'B' ? b : c;
        ASSERT_EQ(s.HasMemoryView(), *name != 'C') << name;
        // Without a view the member can still be read in the ordinary way, so callers need both
        // ways.
        if (*name == 'C') {
            EXPECT_EQ(s.GetMemoryView(nullptr), nullptr);
            EXPECT_EQ(ReadAll(s), bytes);
            continue;
        }
        // The offset handed out follows the stream's position, so 10 is taken off again below to
        // reach the member's first byte. For the second member it is 6000 - 1000 + 10 = 5010.
        s.Seek(10, 0, nullptr);
        u32 offset = 0;
        const plat::MemoryHandle block = s.GetMemoryView(&offset);
        ASSERT_NE(block, nullptr);
        const char* view = static_cast<const char*>(plat::GlobalLock(block));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(std::string(view + offset - 10, bytes.size()), bytes) << name;
        plat::GlobalUnlock(block);
        // Looking at the view has not moved the stream: reading goes on from position 10.
        EXPECT_EQ(ReadAll(s), bytes.substr(10));
    }
}

// A storage answers for its last operation only: a refused one makes it not ready (and its members lose their
// view) until the next one succeeds.
TEST_F(CompoundFileTest, AStorageIsReadyAgainAfterARefusal) {
    const std::string a = Pattern(500, 5);
    CompoundFileWriter index;
    index.AddStorage("PICS", 1, 0, 1000);
    index.AddStream("PICS/A", LinkStub(0, 500, a));
    WritePair("X", index.Build(), a);
    QVCDocFilePathStream s;
    ASSERT_EQ(s.OpenPath(Name(Path("X.MNT!PICS!A")), kModeRead, 0), kStreamOk);
    // The pointer is borrowed from the open stream and must not be used after the stream is
    // closed.
    auto* storage = static_cast<QVCStorage*>(s.GetContainer());
    ASSERT_NE(storage, nullptr);
    ASSERT_TRUE(s.HasMemoryView());
    plat::FileTime time{};
    u32 mode = 0;
    const struct {
        const char* what;
        std::function<u16()> succeed;
    } cases[] = {{"GetMode", [&] { return storage->GetMode(&mode); }},
                 {"GetWriteTime", [&] { return storage->GetWriteTime(&time); }},
                 {"GetCreationTime", [&] { return storage->GetCreationTime(&time); }},
                 {"SetMode", [&] { return storage->SetMode(kModeRead); }}};
    // The refused SetMode comes first in every round to make the storage not ready again. Without
    // it only the first row would show a recovery.
    for (const auto& c : cases) {
        EXPECT_EQ(storage->SetMode(kModeReadWrite), kStreamUnsupported);
        EXPECT_FALSE(storage->IsReady());
        EXPECT_FALSE(s.HasMemoryView());
        EXPECT_EQ(c.succeed(), kStreamOk) << c.what;
        EXPECT_TRUE(storage->IsReady()) << c.what;
        EXPECT_TRUE(s.HasMemoryView()) << c.what;
    }
}

TEST_F(CompoundFileTest, AViewNeverReachesPastTheCacheOrTheDataFile) {
    // The limit is 300 KB: a window of 400 KB is cached only in part.
    const u32 limit = 300 * 1024;
    // The front member lies within the first 307200 bytes, which are cached. The back one, at
    // 307300 to 309299, is inside the storage's window but beyond the cached part.
    const std::string front = Pattern(1000, 1), back = Pattern(2000, 2);
    CompoundFileWriter index;
    index.AddStorage("BIG", 0, 0, 400 * 1024);
    index.AddStream("BIG/FRONT", LinkStub(0, 1000, front));
    index.AddStream("BIG/BACK", LinkStub(limit + 100, 2000, back));
    index.AddStorage("CUT", 0, 400 * 1024, 50000); // the data file ends inside this window
    // The member should cover 449600 to 457599, but the data file ends at 409600 + 44000 = 453600.
    index.AddStream("CUT/LAST", LinkStub(400 * 1024 + 40000, 8000, Pattern(8000, 3)));
    // The filler brings the back member to offset 307300, and the resize then pads the data up to
    // the start of the second window.
    std::string data = front + std::string(limit + 100 - 1000, 'z') + back;
    data.resize(400 * 1024, 'y');
    data += std::string(44000, 'w');
    WritePair("X", index.Build(), data);

    QVCDocFilePathStream s;
    ASSERT_EQ(s.OpenPath(Name(Path("X.MNT!BIG!FRONT")), kModeRead, 0), kStreamOk);
    EXPECT_TRUE(s.HasMemoryView());
    EXPECT_NE(s.GetMemoryView(nullptr), nullptr);
    // The same stream opens one member after another without a Close between them; nothing of the
    // earlier member, such as its view, may remain.
    ASSERT_EQ(s.OpenPath(Name(Path("X.MNT!BIG!BACK")), kModeRead, 0), kStreamOk);
    EXPECT_FALSE(s.HasMemoryView());
    EXPECT_EQ(s.GetMemoryView(nullptr), nullptr);
    EXPECT_EQ(ReadAll(s), back);
    ASSERT_EQ(s.OpenPath(Name(Path("X.MNT!CUT!LAST")), kModeRead, 0), kStreamOk);
    EXPECT_TRUE(s.HasMemoryView());
    // The file holds 4000 of its 8000 bytes: the member is those, and its view ends with the file.
    u32 offset = 0;
    const plat::MemoryHandle view = s.GetMemoryView(&offset);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(offset, 40000u);
    // The sum is made in 64 bits so that it cannot wrap. The 44000 bytes up to the member's end
    // must lie within the block, or a reader of the view would leave it.
    EXPECT_LE(u64{offset} + 4000, plat::GlobalSize(view));
    std::string buffer(8000, '\0');
    u32 done = 0;
    EXPECT_EQ(s.Read(buffer.data(), 1, 8000, &done), kStreamOk);
    EXPECT_EQ(done, 4000u);
}

TEST_F(CompoundFileTest, OutsideFilesAndOtherStubs) {
    Write("MEDIA\\CLIP.AVI", Pattern(3000, 8));
    // A stub with no end mark in its path: the path must be taken as at most 112 characters. It
    // names no file, so the open fails as for a missing one.
    const std::string longPath(112, 'Q'); // fills the head without a terminator
    CompoundFileWriter index;
    index.AddStream("V/CLIP", RefStub(Path("MEDIA\\CLIP.AVI")));
    index.AddStream("V/GONE", RefStub(Path("MEDIA\\GONE.AVI")));
    index.AddStream("V/LONG", RefStub(longPath));
    // This stub has the full 128 bytes but an unknown tag, and the next has a known tag but only
    // half the bytes. Both are found in the index and then fail as not open.
    index.AddStream("V/ODD", "ODD!" + std::string(124, 'x'));
    index.AddStream("V/SHORT", "LINK" + std::string(60, '\0'));
    index.AddStream("V/EMPTY", "");
    WritePair("X", index.Build(), "");
    QVCDocFilePathStream s;
    ASSERT_EQ(s.OpenPath(Name(Path("X.MNT!V!CLIP")), kModeRead, 0), kStreamOk);
    EXPECT_FALSE(s.IsLink());
    EXPECT_EQ(ReadAll(s), Pattern(3000, 8));
    u32 position = 0;
    // The call goes to the outside file, where an offset from the end is added: 3000 + 10 = 3010.
    // For a member of the data file the same seek would go back by 10.
    EXPECT_EQ(s.Seek(10, 2, &position), kStreamOk); // as the file does it
    EXPECT_EQ(position, 3010u);
    EXPECT_FALSE(s.HasMemoryView());
    EXPECT_EQ(s.Write("x", 1, 1, nullptr) != kStreamOk, true); // the file is open for reading only
    const struct {
        const char* member;
        u16 code;
    } failures[] = {{"GONE", 9032},
                    {"LONG", 9032},
                    {"ODD", kStreamNotOpen},
                    {"SHORT", kStreamNotOpen},
                    {"EMPTY", kStreamNotOpen}};
    // The stream still has the outside file open when the loop starts, so each round also shows
    // that a failed open leaves nothing of the member before it.
    for (const auto& f : failures) {
        EXPECT_EQ(s.OpenPath(Name(Path(std::string("X.MNT!V!") + f.member)), kModeRead, 0), f.code)
            << f.member;
        EXPECT_FALSE(s.IsReady());
    }
}

TEST_F(CompoundFileTest, StubsAnywhereInTheMiniStreamAndInEitherByteOrder) {
    // A stub from mini sector 7 runs over into the next sector of the mini stream; a reversed chain
    // and a big-endian file read the same.
    const std::string member = Pattern(400, 9);
    for (int variant = 0; variant < 4; ++variant) {
        CompoundFileWriter index;
        // A stub takes two mini sectors of 64 bytes and a sector holds eight of them. With 7
        // skipped, the stub lies in the last one of a sector and the first one of the next.
        // Variant 0 is the plain layout to compare with.
        index.SetMiniPadding(variant == 1 ? 7 : variant == 2 ? 3 : 0);
        index.SetReversedMiniChains(variant == 2);
        index.SetBigEndian(variant == 3);
        index.AddStream("P/M", LinkStub(0, 400, member));
        WritePair("X", index.Build(), member);
        QVCDocFilePathStream s;
        ASSERT_EQ(s.OpenPath(Name(Path("X.MNT!P!M")), kModeRead, 0), kStreamOk) << variant;
        // Pieces of 64 bytes make the second one, bytes 64 to 127, cross from the stub into the
        // data file.
        EXPECT_EQ(ReadAll(s, 64), member) << variant;
    }
}

// Two streams open the same member and a third opens its neighbour, then they are closed one by
// one. The counts show which objects are shared and when the last user lets the index go.
TEST_F(CompoundFileTest, OpenObjectsAreSharedAndGoWithTheirLastUser) {
    const auto pair = BuildMungePair({{"PICS/ONE", "first"}, {"PICS/TWO", "second"}});
    WritePair("X", pair.m_Index, pair.m_Data);
    auto first = std::make_unique<QVCDocFilePathStream>();
    auto second = std::make_unique<QVCDocFilePathStream>();
    auto other = std::make_unique<QVCDocFilePathStream>();
    ASSERT_EQ(first->OpenPath(Name(Path("X.MNT!PICS!ONE")), kModeRead, 0), kStreamOk);
    ASSERT_EQ(second->OpenPath(Name(Path("X.MNT!PICS!ONE")), kModeRead, 0), kStreamOk);
    ASSERT_EQ(other->OpenPath(Name(Path("X.MNT!PICS!TWO")), kModeRead, 0), kStreamOk);
    EXPECT_EQ(StorageManager().Count(), 1u);
    auto* pics = static_cast<QVCStorage*>(first->GetContainer());
    ASSERT_NE(pics, nullptr);
    EXPECT_EQ(pics, second->GetContainer());
    EXPECT_EQ(pics->OpenChildren(), 2u); // ONE once, shared by two streams, and TWO
    EXPECT_EQ(pics->GetInfo(1, nullptr), 1u);
    EXPECT_EQ(pics->GetInfo(13, nullptr), 0u);
    // The storage's window spans both members: 5 bytes of the first and 6 of the second.
    EXPECT_EQ(pics->GetInfo(12, nullptr), 11u);
    EXPECT_EQ(pics->GetInfo(10, nullptr), 0u);

    // Each stream keeps its own position.
    char a[3] = {}, b[6] = {};
    u32 done = 0;
    // Three bytes are read through one stream, yet the other still starts at the first byte, so
    // the position belongs to the stream and not to the shared object.
    first->Read(a, 1, 3, &done);
    second->Read(b, 1, 5, &done);
    EXPECT_EQ(std::string(a, 3), "fir");
    EXPECT_EQ(std::string(b, 5), "first");
    first.reset();
    EXPECT_EQ(ReadAll(*second), "");
    second->Seek(1, 0, nullptr);
    EXPECT_EQ(ReadAll(*second), "irst");
    second.reset();
    // The third stream still keeps the storage alive, so the borrowed pointer may be used here.
    // That stream is closed just below and the pointer is not used again.
    EXPECT_EQ(pics->OpenChildren(), 1u);
    EXPECT_EQ(ReadAll(*other), "second");
    // Close lets go of the index just as destroying the stream does.
    other->Close(0);
    EXPECT_EQ(StorageManager().Count(), 0u);

    // The same index file named in two ways is opened twice.
    first = std::make_unique<QVCDocFilePathStream>();
    ASSERT_EQ(first->OpenPath(Name(Path("X.MNT!PICS!ONE")), kModeRead, 0), kStreamOk);
    second = std::make_unique<QVCDocFilePathStream>();
    // Only the spelling changes, drive letter included. Open index files are told apart by the
    // path as it was given, so this one does not match the first.
    std::string lower = Path("x.mnt!PICS!ONE");
    lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
    ASSERT_EQ(second->OpenPath(Name(lower), kModeRead, 0), kStreamOk);
    EXPECT_EQ(StorageManager().Count(), 2u);
    EXPECT_EQ(ReadAll(*second), "first");
    first.reset();
    second.reset();
}

TEST_F(CompoundFileTest, DamagedIndexFilesFailCleanly) {
    // One sector of FAT, the directory in sector 1 (entries: the root, M), the mini FAT in sector 2.
    CompoundFileWriter w;
    w.AddStream("M", LinkStub(0, 5, "fives"));
    const std::string good = w.Build();
    // Sector n starts at 512 + 512 * n, after the header. The directory is thus at 1024, its
    // second entry 128 bytes later at 1152, and the mini FAT at 1536.
    const size_t directory = 512 + 512, entry1 = directory + 128, miniFat = 512 + 2 * 512;
    // Overwrites bytes in a copy of the good file without changing its length, so each case
    // differs from the good one in a single place.
    auto patched = [&](size_t at, std::string bytes) {
        std::string file = good;
        file.replace(at, bytes.size(), bytes);
        return file;
    };
    // The lengths are given because the first string has zero bytes in it and would otherwise end
    // after one character.
    const std::string self("\x01\0\0\0", 4), none("\xFF\xFF\xFF\xFF", 4);
    auto withStub = [](const std::string& stub) {
        CompoundFileWriter other;
        other.AddStream("M", stub);
        return other.Build();
    };
    // Each row damages one link on the way from the header through the FAT and the directory to
    // the stub. The looping tree makes the entry M its own right neighbour, so the search is for
    // N, which sorts after M and has to follow that link. An error before the entry is found gives
    // 9202. In the last rows a start at 5, the file's very end, is accepted only for a length of
    // 0.
    const struct {
        const char* what;
        std::string index;
        const char* member;
        u16 code;
    } cases[] = {
        {"whole", good, "M", kStreamOk},
        {"a wrong signature", patched(7, "\xE0"), "M", 9202},
        {"a short header", good.substr(0, 300), "M", 9202},
        {"4096-byte sectors", patched(30, "\x0C"), "M", 9202},
        {"64-byte mini sectors missing", patched(32, "\x07"), "M", 9202},
        {"the root of another type", patched(directory + 66, "\x01"), "M", 9202},
        {"a FAT sector beyond the file", patched(76, "\x40\0\0\0"), "M", 9202},
        {"a directory beyond the file", patched(48, "\x40\0\0\0"), "M", 9202},
        {"a tree that loops", patched(entry1 + 72, self), "N", 9202},
        {"a child beyond the directory", patched(directory + 76, "\x09\0\0\0"), "M", 9202},
        {"no mini FAT", patched(miniFat, none), "M", kStreamNotOpen}, // the stub cannot be read
        {"a mini chain that loops", patched(miniFat, std::string(4, '\0')), "M", 9202},
        {"a directory chain that loops", patched(512 + 4 * 1, self), "M", 9202},
        {"a mini stream whose chain loops", patched(512 + 4 * 3, std::string("\x03\0\0\0", 4)), "M", 9202},
        {"a member of another type", patched(entry1 + 66, "\x01"), "M", 9202},
        // The data file holds five bytes.
        {"a stub past the data file", withStub(LinkStub(6, 0, "")), "M", 9202},
        {"a stub at the data file's end", withStub(LinkStub(5, 1, "s")), "M", 9202},
        {"an empty stub at the data file's end", withStub(LinkStub(5, 0, "")), "M", kStreamOk},
        {"a stub across the data file's end", withStub(LinkStub(3, 5, "essss")), "M", kStreamOk}, // reads short
    };
    // The same two files are written over in every round, which works because the stream of the
    // round before has already been destroyed.
    for (const auto& c : cases) {
        Write("BAD.MNT", c.index);
        Write("BAD.MNG", "fives");
        QVCDocFilePathStream s;
        EXPECT_EQ(s.OpenPath(Name(Path(std::string("BAD.MNT!") + c.member)), kModeRead, 0), c.code) << c.what;
    }
}

TEST_F(CompoundFileTest, AFatBeyondTheHeaderIsFoundThroughTheDifat) {
    // A stream of 7.5 MB takes more FAT sectors than the header's 109 list. The directory and the mini
    // stream lie after it, so their chains are in FAT sectors that only the DIFAT names.
    CompoundFileWriter w;
    w.SetTablesLast(true);
    // 7500000 bytes take 14649 sectors, and at 128 sectors to each FAT sector that makes at least
    // 115.
    w.AddStream("BULK", std::string(7500000, 'b'));
    w.AddStream("PICS/ONE.PNG", LinkStub(0, 5, "fives"));
    const std::string good = w.Build();
    // The casts to u8 keep a byte above 0x7F from being widened as a negative number, which would
    // set all the higher bits of the result.
    auto at32 = [](const std::string& b, size_t at) {
        return static_cast<u32>(static_cast<u8>(b[at]) | static_cast<u8>(b[at + 1]) << 8 |
                                static_cast<u8>(b[at + 2]) << 16 | static_cast<u8>(b[at + 3]) << 24);
    };
    auto put32 = [](std::string& b, size_t at, u32 v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<char>(v >> (8 * i));
    };
    const u32 fatSectors = at32(good, 44);
    ASSERT_GT(fatSectors, 109u);
    // The header gives the number of the first DIFAT sector at 68. The checks around this line
    // make sure that the patches below hit an existing one.
    const size_t difat = 512 + size_t{at32(good, 68)} * 512;
    ASSERT_LT(difat, good.size());
    // A FAT that needs a second DIFAT sector; the first lists only sector numbers of the file.
    auto longer = [&](u32 next) {
        std::string file = good;
        put32(file, 44, fatSectors + 127);
        for (u32 i = fatSectors - 109; i < 127; ++i)
            put32(file, difat + 4 * i, 0);
        put32(file, difat + 508, next);
        return file;
    };
    auto patched = [&](size_t offset, u32 v) {
        std::string file = good;
        put32(file, offset, v);
        return file;
    };
    // A chain ended by 0xFFFFFFFE has fewer sectors than the count calls for, and one that names
    // its own sector never ends; both must be refused. The last row damages the list itself and
    // leaves the chain alone.
    const struct {
        const char* what;
        std::string index;
        u16 code;
    } cases[] = {
        {"whole", good, kStreamOk},
        {"a DIFAT sector beyond the file", patched(68, 0x01000000), 9202},
        {"a FAT sector count beyond the file", patched(44, 0x7FFFFFFF), 9202},
        {"a DIFAT chain that ends too soon", longer(0xFFFFFFFE), 9202},
        {"a DIFAT chain that loops", longer(at32(good, 68)), 9202},
        {"a FAT sector listed in the DIFAT beyond the file", patched(difat, 0x01000000), 9202},
    };
    for (const auto& c : cases) {
        WritePair("BIG", c.index, "fives");
        QVCDocFilePathStream s;
        ASSERT_EQ(s.OpenPath(Name(Path("BIG.MNT!PICS!ONE.PNG")), kModeRead, 0), c.code) << c.what;
        if (c.code == kStreamOk) {
            EXPECT_EQ(ReadAll(s), "fives");
        }
    }
}

TEST(SortedTable, KeepsPathOrderAndReusesNodes) {
    // The least that can stand in the table: an object with a path. The state is made first
    // because the path is stored in it, and the other operations only satisfy the base class.
    struct Named : QVCFileObject {
        explicit Named(const char* path) {
            MakeState();
            m_State->m_Path.SetFromNarrow(path);
        }
        u16 Open(const QVCWideName&, u32, u32, u32) override { return 0; }
        u16 SetMode(u32) override { return 0; }
        u16 GetMode(u32*) override { return 0; }
        u16 GetWriteTime(plat::FileTime*) override { return 0; }
        u16 GetCreationTime(plat::FileTime*) override { return 0; }
        u16 GetAccessTime(plat::FileTime*) override { return 0; }
        QVCFileObjectState* CreateState() override { return new QVCFileObjectState; }
    };
    // Gives the test a look at the list behind the table: the order of its items and the number of
    // spare nodes.
    struct Table : QVCSortedTable {
        QVCFileObject* CreateEntry() override { return nullptr; }
        std::string Order() {
            std::string s;
            for (auto* n = m_List.Head(); n; n = n->m_Next)
                s += std::string(static_cast<QVCFileObject*>(n->m_Item)->GetPath()->GetNarrow()) + " ";
            return s;
        }
        u32 Pool() const { return m_List.FreeCount(); }
    } table;
    EXPECT_EQ(table.GetLastError(), kTableNotUsed);
    // The table is given plain pointers, so the objects are owned here and have to outlive their
    // time in it.
    std::vector<std::unique_ptr<Named>> objects;
    for (const char* p : {"BB", "A", "CCC", "AB", "B", "AA", "Z", "ZZZZ", "YY", "X", "Q", "W"}) {
        objects.push_back(std::make_unique<Named>(p));
        EXPECT_EQ(table.InsertSorted(objects.back().get()), kStreamOk);
    }
    // Shorter paths come first and equal lengths go by letter, which is why Z stands before AA. A
    // search relies on the same order.
    EXPECT_EQ(table.Order(), "A B Q W X Z AA AB BB YY CCC ZZZZ ");
    for (const auto& o : objects)
        EXPECT_EQ(table.Find(*o->GetPath()), o.get());
    // A path of one letter that would belong between B and Q, so the search has to stop in the
    // middle of the table.
    EXPECT_EQ(table.Find(Name("C")), nullptr);
    for (const auto& o : objects)
        EXPECT_EQ(table.Remove(o.get()), kStreamOk);
    EXPECT_EQ(table.Remove(objects[0].get()), kTableNotFound);
    EXPECT_EQ(table.Count(), 0u);
    // Twelve nodes have been freed, but the pool keeps no more than its limit. The next insert
    // takes one of them, which leaves one less.
    EXPECT_EQ(table.Pool(), QVCSortedList::kPoolLimit);
    EXPECT_EQ(table.InsertSorted(objects[0].get()), kStreamOk);
    EXPECT_EQ(table.Pool(), QVCSortedList::kPoolLimit - 1);
    EXPECT_EQ(table.Find(Name("BB")), objects[0].get()); // a table of one
    // The objects are destroyed before the table, since they were declared after it, so the table
    // must not keep a pointer to one.
    table.Remove(objects[0].get());
}

TEST_F(CompoundFileTest, TheDataFileComesFromItsSource) {
    const auto pair = BuildMungePair({{"P/M", "moved"}});
    Write("IDX\\X.MNT", pair.m_Index);
    Write("ELSEWHERE\\QUARN.MNG", pair.m_Data);
    // Static, because the source is a function without captures and cannot reach a local variable.
    // The value is assigned separately so that it is set anew each time the test runs.
    static std::string source;
    source = Path("ELSEWHERE\\QUARN.MNG");
    SetMngFilePathSource([] { return QVCString(source.c_str()); });
    QVCDocFilePathStream s;
    ASSERT_EQ(s.OpenPath(Name(Path("IDX\\X.MNT!P!M")), kModeRead, 0), kStreamOk);
    EXPECT_EQ(ReadAll(s), "moved");
    s.Close(0);
    SetMngFilePathSource(nullptr);
    // The same path fails now although the index is still there, so the source is asked at each
    // open and its answer is not kept.
    EXPECT_EQ(s.OpenPath(Name(Path("IDX\\X.MNT!P!M")), kModeRead, 0), 9032); // no X.MNG beside it
}

} // namespace
