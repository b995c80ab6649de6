#include "../engine/app_fixture.h"
#include "video_maker.h"

#include "engine/digital_video.h"
#include "foundation/error_report.h"
#include "media/video_actions.h"
#include "media/video_io.h"
#include "media/video_resource.h"
#include "platform/mci/mci.h"
#include "platform/mmio/mmio.h"
#include "platform/window/window_manager.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace apptest;
using testsupport::MakeVideo;
using testsupport::VideoSpec;

namespace {

constexpr i32 kVideoWindow = 3; // the window number of the box that marks where videos play
constexpr i32 kPanel = 1;

class VideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterVideo();
        if (plat::MmioInstallIOProc(plat::MakeFourCC('A', 'V', 'I', ' '), nullptr, plat::MMIO_FINDPROC) == nullptr)
            InstallVideoIoProcs();
        // The first page's panel gains a box with a window number at (40, 20).
        enginetest::ObjectSpec box;
        box.window = kVideoWindow;
        box.id = 9;
        box.rect = QVCRect(40, 20, 104, 68);
        m_World.m_FirstPageExtras = {box};
        m_World.Build();
        m_World.m_Title.m_NameTables[5].push_back({"videoRes", 2});
        m_World.m_Title.m_NameTables[1].push_back({"_playv", 30});
        m_World.m_Title.m_NameTables[1].push_back({"_stopv", 31});
        m_World.m_Title.m_NameTables[1].push_back({"_seekv", 32});
        m_World.m_Shell.m_DataPath = "Q:\\DATA";
        ASSERT_TRUE(m_World.Start());
    }
    void TearDown() override {
        m_Actions.clear();
        m_World.Shutdown();
        EXPECT_EQ(plat::MciOpenDeviceCount(), 0);
        EXPECT_EQ(VideoNameTable().GetCount(), 0);
    }

    // A clip in the data folder.
    void Clip(const std::string& name, int frames, const std::string& codec = "cinepak") {
        VideoSpec spec;
        spec.codec = codec;
        spec.frames = frames;
        std::string error;
        m_World.m_Drive.MakeFolder("DATA");
        ASSERT_TRUE(MakeVideo(m_World.m_Drive.HostPath("DATA/" + name), spec, &error)) << error;
    }

    QVCBasePlayVideoAction* Play(const char* name, i16 param = 0, u16 fullScreen = 0) {
        auto* action = static_cast<QVCBasePlayVideoAction*>(CreateVideoAction(PlayVideoActionType()));
        m_Actions.emplace_back(action);
        action->Setup(name, 0, -1, param, 1, 0, nullptr, kVideoWindow, kPanel, 1, fullScreen);
        return action;
    }
    template <class T>
    T* Make(const QVCActionName& type) {
        auto* action = static_cast<T*>(CreateVideoAction(type));
        m_Actions.emplace_back(action);
        return action;
    }

    // Runs the message loop until the video no longer plays.
    void PlayOut(QVCDigitalVideo* video) {
        for (int guard = 0; guard < 1000 && video->IsPlaying(); ++guard)
            m_World.Pump(50);
    }

    AppFixture m_World;
    std::vector<std::unique_ptr<QVCAction>> m_Actions;
};


// A generated clip plays through the "path+" route: the device reads it through the engine's I/O procedure,
// in a window placed at the video window box on the page, to its end, where its position is its length.
TEST_F(VideoTest, PlaysThroughTheEnginesStreamsToItsEnd) {
    Clip("CLIP.avi", 8);
    QVCBasePlayVideoAction* play = Play("CLIP");
    QVCDigitalVideo* video = play->GetVideo();
    ASSERT_NE(video, nullptr);
    ASSERT_NE(video->m_Device, 0u);
    EXPECT_EQ(VideoNameTable().GetCount(), 1) << "the device opened the path through the I/O procedure";
    QVCVideoMediaSource* source = nullptr;
    EXPECT_NE(VideoNameTable().Find("Q:\\DATA\\CLIP.avi", &source), nullptr);
    EXPECT_EQ(video->GetLength(), 8);
    EXPECT_TRUE(video->IsAtStart());

    ASSERT_EQ(play->Execute(), 1);
    EXPECT_EQ(GetCurrentVideo(), video);
    EXPECT_TRUE(video->IsPlaying());
    EXPECT_TRUE(play->IsRunning());
    plat::Rect where;
    ASSERT_TRUE(plat::GetWindowRect(video->m_VideoWindow, &where));
    plat::Point page{0, 0};
    plat::ClientToScreen(m_World.Page(kFirstPage)->GetWindow(), &page);
    EXPECT_EQ(where.left - page.x, 40);
    EXPECT_EQ(where.top - page.y, 20);
    EXPECT_TRUE(plat::IsWindowVisible(video->m_VideoWindow));
    PlayOut(video);
    EXPECT_EQ(video->GetPosition(), 8);
    EXPECT_TRUE(video->IsAtEnd());
    EXPECT_TRUE(video->IsPaused()) << "a video at its end counts as paused";
    EXPECT_EQ(m_World.App()->GetBusyCount(), 0);
}

// A stop remembers the frame: PassToResource plays on from there, Execute from the action's from frame;
// a seek to 0 rewinds and hides the window.
TEST_F(VideoTest, StopAndSeekKeepTheirFrames) {
    Clip("LONG.avi", 40);
    QVCBasePlayVideoAction* play = Play("LONG");
    auto* stop = Make<QVCBaseStopVideoAction>(StopVideoActionType());
    ASSERT_TRUE(stop->Setup("LONG", nullptr));
    QVCDigitalVideo* video = play->GetVideo();
    ASSERT_EQ(stop->GetCurrentResource(), video) << "one resource shared by name";
    ASSERT_EQ(play->Execute(), 1);
    m_World.Pump(1000);
    ASSERT_EQ(stop->Execute(), 1);
    const i32 stopped = video->GetPosition();
    EXPECT_GT(stopped, 0);
    EXPECT_LT(stopped, 40);
    EXPECT_EQ(video->m_From, stopped);
    EXPECT_EQ(GetCurrentVideo(), nullptr);
    EXPECT_TRUE(play->IsPaused());
    EXPECT_FALSE(m_World.App()->IsVideoPlaying());

    ASSERT_EQ(play->PassToResource(), 1);
    EXPECT_GE(video->GetPosition(), stopped);
    stop->Execute();
    ASSERT_EQ(play->Execute(), 1);
    EXPECT_LT(video->GetPosition(), stopped) << "Execute starts again from the action's from frame";
    stop->Execute();

    auto* seek = Make<QVCBaseSeekVideoAction>(SeekVideoActionType());
    ASSERT_TRUE(seek->Setup("LONG", 0, nullptr));
    const plat::WindowHandle window = video->m_VideoWindow;
    ASSERT_EQ(seek->Execute(), 1);
    EXPECT_EQ(video->GetPosition(), 0);
    EXPECT_TRUE(video->IsAtStart());
    EXPECT_FALSE(plat::IsWindowVisible(window));
    EXPECT_EQ(video->m_VideoWindow, plat::kNoWindow);
}

// Starting a second video finishes the first; a video that did not open neither blocks the next one nor
// becomes the current video, and closing another video leaves the current one alone.
TEST_F(VideoTest, OneVideoPlaysAtATime) {
    Clip("A.avi", 40);
    Clip("B.avi", 40);
    QVCBasePlayVideoAction* a = Play("A");
    QVCBasePlayVideoAction* b = Play("B");
    QVCBasePlayVideoAction* missing = Play("GONE");
    EXPECT_EQ(m_World.Shown("Cannot find file 'GONE.avi'"), 1);
    ASSERT_NE(missing->GetVideo(), nullptr);
    EXPECT_EQ(missing->GetVideo()->m_Device, 0u);
    EXPECT_EQ(missing->GetVideo()->GetLength(), 0);

    ASSERT_EQ(a->Execute(), 1);
    m_World.Pump(500);
    ASSERT_EQ(b->Execute(), 1);
    EXPECT_EQ(GetCurrentVideo(), b->GetVideo());
    EXPECT_FALSE(a->GetVideo()->IsPlaying());
    EXPECT_GT(a->GetVideo()->m_From, 0) << "the first video's stopped frame is its next from frame";

    EXPECT_EQ(missing->Execute(), 1);
    EXPECT_EQ(GetCurrentVideo(), nullptr) << "the missing video finished B and did not become current";
    ASSERT_EQ(a->Execute(), 1) << "a missing video does not block the next";
    EXPECT_EQ(GetCurrentVideo(), a->GetVideo());

    // B goes away while A plays: A stays the current video and is finished by the next play.
    m_Actions.erase(m_Actions.begin() + 1);
    EXPECT_EQ(GetCurrentVideo(), a->GetVideo());
    QVCBasePlayVideoAction* again = Play("B");
    ASSERT_EQ(again->Execute(), 1);
    EXPECT_FALSE(a->GetVideo()->IsPlaying());
}

// The resource parameter -1 gives a video without a device and without a report; a damaged file is
// reported with the device's error.
TEST_F(VideoTest, NoDeviceAndDamagedFiles) {
    Clip("C.avi", 8);
    QVCBasePlayVideoAction* none = Play("C", -1);
    ASSERT_NE(none->GetVideo(), nullptr);
    EXPECT_EQ(none->GetVideo()->m_Device, 0u);
    EXPECT_EQ(m_World.Shown("Cannot find"), 0);
    EXPECT_FALSE(none->GetVideo()->IsAtStart());
    EXPECT_EQ(none->GetVideo()->GetPosition(), 0);
    m_Actions.clear();

    m_World.m_Drive.Write("DATA/BAD.avi", "RIFF\x10\0\0\0AVI LIST\x04\0\0\0hdrl" + std::string(40, '\x7f'));
    QVCBasePlayVideoAction* bad = Play("BAD");
    ASSERT_NE(bad->GetVideo(), nullptr);
    EXPECT_EQ(bad->GetVideo()->m_Device, 0u);
    EXPECT_EQ(m_World.Shown("MCI error opening file Q:\\DATA\\BAD.avi"), 1);
    EXPECT_EQ(bad->Execute(), 1);
    EXPECT_EQ(VideoNameTable().GetCount(), 0);
}

// A play action set up without a window number or panel id keeps no resource; the copier shares the
// resource and the comparers follow their rules.
TEST_F(VideoTest, ActionSetupCopiesAndComparisons) {
    Clip("D.avi", 8);
    auto* unplaced = Make<QVCBasePlayVideoAction>(PlayVideoActionType());
    EXPECT_FALSE(unplaced->Setup("D", 0, -1, 0, 0, 0, nullptr, 0, kPanel, 1, 0));
    EXPECT_EQ(unplaced->Execute(), 0);
    EXPECT_EQ(unplaced->GetLength(), 0u);
    QVCBasePlayVideoAction* play = Play("D");
    EXPECT_EQ(play->m_Repeat, 1);
    std::unique_ptr<QVCAction> copy(CopyAction(play));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetCurrentResource(), play->GetVideo());
    EXPECT_EQ(play->GetVideo()->GetUserCount(), 2);
    copy.reset();
    EXPECT_EQ(play->GetVideo()->GetUserCount(), 1);

    auto* same = Make<QVCBasePlayVideoAction>(PlayVideoActionType());
    same->Setup("d", 0, -1, 0, -1, 0, nullptr, kVideoWindow, kPanel, 1, 0);
    EXPECT_TRUE(play->IsEqual(*same)) << "names compare ignoring case; repeat -1 became 1";
    same->m_Zoom = 2;
    EXPECT_FALSE(play->IsEqual(*same));
}

} // namespace
