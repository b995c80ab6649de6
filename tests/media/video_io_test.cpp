/*
 * Tests the mmio procedure that reads videos named with a trailing "+": through the mmio calls, by
 * messages sent to it directly, and through a video device that plays a clip to its end. An open
 * looks the path up in one shared name table, adds a source or counts it again, and leaves the
 * source in adwInfo[0]; reads and seeks work from the handle's own position, and the last close
 * removes the entry. The table and the installed procedures outlive a test, so the fixture puts
 * the procedures back before and after each of its tests and requires an empty table at the end.
 */
#include "media/video_io.h"

#include "compound_file_writer.h"
#include "temp_drive.h"
#include "video_maker.h"

#include "platform/headless/headless_backend.h"
#include "platform/mci/mci.h"
#include "platform/window/window_manager.h"

#include "platform/mmio/mmio.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

using namespace plat;

namespace {

// Leaves exactly one installation of the procedure for each code.
void InstallOnce() {
    // Each pass removes one installation until the search finds none, so the install that follows
    // does not add to one left by an earlier test.
    for (const FourCC code : {MakeFourCC('A', 'V', 'I', ' '), MakeFourCC('M', 'O', 'V', ' ')})
        while (MmioInstallIOProc(code, nullptr, MMIO_FINDPROC) != nullptr)
            MmioInstallIOProc(code, nullptr, MMIO_REMOVEPROC);
    InstallVideoIoProcs();
}

class VideoIoTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallOnce();
        m_Bytes.resize(5000);
        // i * 7 alone would repeat every 256 bytes; i / 256 shifts each block by one, so byte 0 is
        // 0 and byte 256 is 1, and a read one block off shows.
        for (std::size_t i = 0; i < m_Bytes.size(); ++i)
            m_Bytes[i] = static_cast<char>(i * 7 + i / 256);
        m_Drive.Write("v.avi", m_Bytes);
    }
    // A test may have removed the procedures, so they are put back for the next one; an entry
    // still in the table means an open without its close.
    void TearDown() override {
        InstallOnce();
        EXPECT_EQ(VideoNameTable().GetCount(), 0);
    }
    // Gives just the bytes that were read: a short read shortens the string, and a failed one
    // gives an empty string, the same as a read at the end.
    std::string Read(MmioHandle h, i32 count) {
        std::string out(static_cast<std::size_t>(count), '\0');
        const i32 n = MmioRead(h, out.data(), count);
        out.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        return out;
    }

    testsupport::TempDrive m_Drive;
    std::string m_Bytes;
};

// Two opens of one path (in any letter case) share one source, yet each reads at its own position; the
// source goes with the last close.
TEST_F(VideoIoTest, SharedStreamKeepsEachHandlesPosition) {
    MmioInfo info1, info2;
    const MmioHandle a = MmioOpen("T:\\v.avi+", &info1, MMIO_READ);
    const MmioHandle b = MmioOpen("t:\\V.AVI+", &info2, MMIO_READ);
    ASSERT_NE(a, kNoMmio);
    ASSERT_NE(b, kNoMmio);
    EXPECT_EQ(VideoNameTable().GetCount(), 1);
    EXPECT_EQ(MmioGetInfo(a)->adwInfo[0], MmioGetInfo(b)->adwInfo[0]);

    EXPECT_EQ(Read(a, 100), m_Bytes.substr(0, 100));
    EXPECT_EQ(MmioSeek(b, 1000, 0), 1000);
    EXPECT_EQ(Read(b, 50), m_Bytes.substr(1000, 50));
    EXPECT_EQ(Read(a, 100), m_Bytes.substr(100, 100)) << "a reads on from its own position";
    // Two reads of 100 left a at 200, and 50 back is 150; the seek and read on b have not moved
    // it.
    EXPECT_EQ(MmioSeek(a, -50, 1), 150);
    EXPECT_EQ(Read(a, 10), m_Bytes.substr(150, 10));

    EXPECT_EQ(MmioClose(a, 0), 0u);
    EXPECT_EQ(VideoNameTable().GetCount(), 1) << "still open through b";
    EXPECT_EQ(Read(b, 10), m_Bytes.substr(1050, 10));
    EXPECT_EQ(MmioClose(b, 0), 0u);
    EXPECT_EQ(VideoNameTable().GetCount(), 0);
}

// Seeks to exactly the end answer the size; positions come from the handle; unknown origins and positions
// before the start fail; writes write nothing.
TEST_F(VideoIoTest, SeeksAndWrites) {
    MmioInfo info;
    const MmioHandle h = MmioOpen("T:\\v.avi+", &info, MMIO_READ);
    ASSERT_NE(h, kNoMmio);
    const i32 size = static_cast<i32>(m_Bytes.size());
    EXPECT_EQ(MmioSeek(h, size, 0), size);
    EXPECT_EQ(Read(h, 10), "");
    EXPECT_EQ(MmioSeek(h, 0, 2), size);
    EXPECT_EQ(MmioSeek(h, -10, 2), size - 10);
    EXPECT_EQ(Read(h, 100), m_Bytes.substr(m_Bytes.size() - 10));
    EXPECT_EQ(MmioSeek(h, -1, 0), -1);
    EXPECT_EQ(MmioSeek(h, 0, 0), 0);

    // From here the procedure is called directly with the handle's own info, to see its bare
    // answers. The position was put at 0 just before, so a seek that fails but still moves would
    // show.
    MmioInfo* raw = MmioGetInfo(h);
    EXPECT_EQ(VideoIoProc(raw, MMIOM_SEEK, 10, 3), -1) << "an unknown origin fails";
    EXPECT_EQ(raw->lDiskOffset, 0);
    const char junk[4] = {'j', 'u', 'n', 'k'};
    EXPECT_EQ(VideoIoProc(raw, MMIOM_WRITE, reinterpret_cast<LParam>(junk), 4), 0);
    EXPECT_EQ(VideoIoProc(raw, 99, 0, 0), 0);
    EXPECT_EQ(MmioClose(h, 0), 0u);
    EXPECT_EQ(m_Drive.Read("v.avi"), m_Bytes);
}

// The open takes the path without its "+" from a copy of its own; names without one, empty names, parse
// opens and missing files open nothing.
TEST_F(VideoIoTest, OpenRules) {
    // A writable array, so that cutting the "+" off in place would be caught.
    char name[] = "T:\\v.avi+";
    MmioInfo info;
    ASSERT_EQ(VideoIoProc(&info, MMIOM_OPEN, reinterpret_cast<LParam>(name), 0), 0);
    EXPECT_STREQ(name, "T:\\v.avi+") << "the caller's name is left as it was";
    EXPECT_NE(info.adwInfo[0], 0u);
    EXPECT_EQ(VideoIoProc(&info, MMIOM_OPEN, reinterpret_cast<LParam>(name), 0), 0) << "counted again";
    EXPECT_EQ(VideoIoProc(&info, MMIOM_CLOSE, 0, 0), 0);
    EXPECT_EQ(info.adwInfo[0], 0u);
    EXPECT_EQ(VideoNameTable().GetCount(), 1) << "the second open still holds it";
    // The first close cleared the info, so the source is fetched from the table, under the path
    // without "+", to give the second close something to release.
    info.adwInfo[0] = reinterpret_cast<std::uintptr_t>(VideoNameTable().Find("T:\\v.avi", nullptr)->m_Source);
    EXPECT_EQ(VideoIoProc(&info, MMIOM_CLOSE, 0, 0), 0);
    EXPECT_EQ(VideoNameTable().GetCount(), 0);

    const struct {
        const char* name;
        LResult result;
    } cases[] = {{"T:\\v.avi", MMIOERR_CANNOTOPEN}, {"", MMIOERR_CANNOTOPEN}, {"+", MMIOERR_CANNOTOPEN},
                 {"T:\\none.avi+", MMIOERR_CANNOTOPEN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string copy = c.name;
        MmioInfo fresh;
        EXPECT_EQ(VideoIoProc(&fresh, MMIOM_OPEN, reinterpret_cast<LParam>(copy.data()), 0), c.result);
        EXPECT_EQ(copy, c.name);
        EXPECT_EQ(fresh.adwInfo[0], 0u);
    }
    MmioInfo none;
    EXPECT_EQ(VideoIoProc(&none, MMIOM_OPEN, 0, 0), static_cast<LResult>(MMIOERR_CANNOTOPEN));
    MmioInfo parse;
    // A parse open answers 0, as a good open does, but takes no source, so there is nothing to
    // close.
    parse.dwFlags = MMIO_PARSE;
    EXPECT_EQ(VideoIoProc(&parse, MMIOM_OPEN, reinterpret_cast<LParam>(name), 0), 0);
    EXPECT_EQ(parse.adwInfo[0], 0u);
    EXPECT_EQ(VideoIoProc(&none, MMIOM_CLOSE, 0, 0), 0);
    EXPECT_EQ(VideoIoProc(&none, MMIOM_READ, 0, 0), -1);
    EXPECT_EQ(VideoNameTable().GetCount(), 0);
}

// The procedure is ours for "AVI " and "MOV " until exit, which removes only what is still ours.
TEST_F(VideoIoTest, InstallationAndRemoval) {
    const FourCC avi = MakeFourCC('A', 'V', 'I', ' '), mov = MakeFourCC('M', 'O', 'V', ' ');
    EXPECT_EQ(MmioInstallIOProc(avi, nullptr, MMIO_FINDPROC), &VideoIoProc);
    EXPECT_EQ(MmioInstallIOProc(mov, nullptr, MMIO_FINDPROC), &VideoIoProc);
    RemoveVideoIoProcs();
    EXPECT_EQ(MmioInstallIOProc(avi, nullptr, MMIO_FINDPROC), nullptr);
    EXPECT_EQ(MmioInstallIOProc(mov, nullptr, MMIO_FINDPROC), nullptr);
    // The "AVI" tag's factory installs the procedure once and makes no decoder.
    RegisterAviTag();
    // The null result is expected; what counts is the side effect, the installed procedure. The
    // second call must not add another, which the single removal below proves.
    EXPECT_EQ(CreateDecoder(GetAviTag(), nullptr), nullptr);
    EXPECT_EQ(MmioInstallIOProc(avi, nullptr, MMIO_FINDPROC), &VideoIoProc);
    EXPECT_EQ(CreateDecoder(GetAviTag(), nullptr), nullptr);
    EXPECT_EQ(MmioInstallIOProc(avi, &VideoIoProc, MMIO_REMOVEPROC), &VideoIoProc);
    EXPECT_EQ(MmioInstallIOProc(avi, nullptr, MMIO_FINDPROC), nullptr) << "installed once only";
    InstallVideoIoProcs();
}

// The name table: ordered, found ignoring case, refusing empty names and null sources.
TEST(VideoNameTableTest, InsertFindRemove) {
    QVCNameTable table;
    QVCVideoMediaSource a, b;
    QVCNameTable::Entry* entry = nullptr;
    EXPECT_EQ(table.Insert("", &a, &entry), 9072);
    EXPECT_EQ(table.Insert("x", nullptr, &entry), 9072);
    EXPECT_EQ(table.Insert("M:\\b.avi", &b, &entry), 0);
    EXPECT_EQ(table.Insert("M:\\a.avi", &a, &entry), 0);
    // The name is already there in other letters, so the call succeeds but b is not stored under
    // it: the table still has two entries.
    EXPECT_EQ(table.Insert("m:\\A.AVI", &b, &entry), 0);
    EXPECT_EQ(entry->m_Source, &a) << "an existing name answers its entry";
    QVCVideoMediaSource* found = nullptr;
    EXPECT_NE(table.Find("m:\\B.avi", &found), nullptr);
    EXPECT_EQ(found, &b);
    EXPECT_EQ(table.Remove(nullptr), 9072);
    EXPECT_EQ(table.Remove(&b), 0);
    EXPECT_EQ(table.Find("M:\\b.avi", &found), nullptr);
    // The search before left &b here, so a failed search must clear the result.
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(table.GetCount(), 1);
}

// A video that is a member of a compound file plays through the device: the "+" sends the device's reads
// through the procedure and the stream factory, which reads the member.
TEST_F(VideoIoTest, CompoundFileMemberPlaysToItsEnd) {
    testsupport::VideoSpec spec;
    spec.frames = 6;
    std::string error;
    ASSERT_TRUE(testsupport::MakeVideo(m_Drive.HostPath("loose.avi"), spec, &error)) << error;
    const testsupport::MungePair pair = testsupport::BuildMungePair({{"CLIPS/A.AVI", m_Drive.Read("loose.avi")}});
    m_Drive.Write("X.MNT", pair.m_Index);
    m_Drive.Write("X.MNG", pair.m_Data);

    HeadlessBackend backend;
    ASSERT_TRUE(StartDesktop(&backend));
    // The device gets the index file's name and then the member's path, with "!" between the parts
    // in place of the "/" used when packing.
    const std::string element = m_Drive.Path("X.MNT!CLIPS!A.AVI+");
    MciOpenParms open;
    open.lpstrDeviceType = "AVIVideo";
    open.lpstrElementName = element.c_str();
    ASSERT_EQ(MciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, &open), 0u);
    EXPECT_EQ(VideoNameTable().GetCount(), 1);
    MciSetParms frames;
    // Lengths and positions are now counted in frames, so they can be compared with the 6 frames
    // made.
    frames.dwTimeFormat = MCI_FORMAT_FRAMES;
    MciSendCommand(open.wDeviceID, MCI_SET, MCI_SET_TIME_FORMAT, &frames);
    MciStatusParms status;
    status.dwItem = MCI_STATUS_LENGTH;
    ASSERT_EQ(MciSendCommand(open.wDeviceID, MCI_STATUS, MCI_STATUS_ITEM, &status), 0u);
    EXPECT_EQ(status.dwReturn, 6u);
    MciPlayParms play;
    ASSERT_EQ(MciSendCommand(open.wDeviceID, MCI_PLAY, 0, &play), 0u);
    status.dwItem = MCI_STATUS_MODE;
    // The play command does not wait for the end; the messages dispatched here carry the clip
    // forward. The guard gives up after 1000 messages if the mode never leaves play.
    for (int guard = 0; guard < 1000; ++guard) {
        MciSendCommand(open.wDeviceID, MCI_STATUS, MCI_STATUS_ITEM, &status);
        if (status.dwReturn != MCI_MODE_PLAY) break;
        Message m;
        if (!GetMessage(&m, kNoWindow, 0, 0)) break;
        DispatchMessage(&m);
    }
    status.dwItem = MCI_STATUS_POSITION;
    MciSendCommand(open.wDeviceID, MCI_STATUS, MCI_STATUS_ITEM, &status);
    // At the end the position equals the length, 6, not the index of the last frame, 5.
    EXPECT_EQ(status.dwReturn, 6u);
    EXPECT_EQ(MciSendCommand(open.wDeviceID, MCI_CLOSE, 0, nullptr), 0u);
    EXPECT_EQ(VideoNameTable().GetCount(), 0);
    StopDesktop();

    // A member that is not there gives the device's file-not-found.
    const std::string missing = m_Drive.Path("X.MNT!CLIPS!B.AVI+");
    open.lpstrElementName = missing.c_str();
    EXPECT_EQ(MciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, &open), MCIERR_FILE_NOT_FOUND);
}

} // namespace
