#include "../engine/app_fixture.h"
#include "video_maker.h"

#include "engine/digital_video.h"
#include "foundation/error_report.h"
#include "media/video_actions.h"
#include "media/video_io.h"
#include "media/video_objects.h"
#include "engine/panel_object.h"
#include "platform/gdi/gdi.h"
#include "media/video_resource.h"
#include "platform/mci/mci.h"
#include "platform/mmio/mmio.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <gtest/gtest.h>

using namespace apptest;
using testsupport::MakeVideo;
using testsupport::VideoSpec;

namespace {

constexpr i32 kVideoWindow = 3; // the window number of the box that marks where videos play
constexpr i32 kPanel = 1;
constexpr std::uint16_t kControlClass = 20, kWindowClass = 21, kVideoHotspotClass = 22;
constexpr std::int16_t kHotspotId = 13;

// A "VideoHotspot" at (200, 250) that plays "SPOT" in its own rectangle.
enginetest::ObjectSpec VideoHotspotObject() {
    enginetest::ObjectSpec o;
    o.classId = kVideoHotspotClass;
    o.id = kHotspotId;
    o.rect = QVCRect(200, 250, 264, 298);
    testsupport::RecordWriter w(ClassHeadersEnabled() != 0);
    w.ClassHeader("QVCHotspot").I16(0).I16(0).String("SPOT");
    o.tail = w.Data();
    return o;
}
constexpr i32 kControlWindow = 4; // the video window of the control
constexpr std::int16_t kControlId = 12;
constexpr std::int16_t kControlMessage = 77;

// A "VideoWindow" with the control's window number (the fixture's lies at (60, 100)); its record is its own
// alone.
enginetest::ObjectSpec VideoWindowObject(const QVCRect& rect) {
    enginetest::ObjectSpec o;
    o.classId = kWindowClass;
    o.tailOnly = true;
    testsupport::RecordWriter w;
    w.I16(kControlWindow).Rect(rect.left, rect.top, rect.right, rect.bottom);
    o.tail = w.Data();
    return o;
}

// A "VideoControl" at (0, 200) for the clip "CTRL" with a full-screen button and a page button, for
// resources of the type of that id; the record's origins of the play button, rewind button and progress bar
// are there to be ignored. A far origin, when given, stands for every origin the record holds; else the page
// button lies at its default place.
enginetest::ObjectSpec ControlObject(std::int16_t resourceType, const QVCPoint& far) {
    enginetest::ObjectSpec o;
    o.classId = kControlClass;
    o.id = kControlId;
    o.rect = QVCRect(0, 200, 10, 210);
    testsupport::RecordWriter w(ClassHeadersEnabled() != 0);
    w.ClassHeader("QVCResourceController").I16(0).Rect(0, 200, 10, 210).I16(3).I16(4).U16(0).U16(0);
    if (far == QVCPoint())
        w.Point(50, 0).Point(60, 0).Point(70, 0);
    else
        w.Point(far.x, far.y).Point(far.x, far.y).Point(far.x, far.y);
    w.I16(kControlWindow).I16(kControlMessage).I16(resourceType);
    w.I16(1);                            // zoom
    w.I16(0).Point(1, 1);                // full screen; button 1's origin is always the default
    w.I16(2).U32(kChildPage).Point(far.x, far.y); // opens the child page
    w.I16(3).Point(0, 0);
    o.tail = w.Data();
    return o;
}

constexpr std::int16_t kVideoResId = 2, kAltVideoId = 3;

// A second video resource type, as a title registers for videos of its own.
QVCResourceTypeName& AltVideoHandle() {
    static auto* handle = new QVCResourceTypeName;
    return *handle;
}
QVCResource* CreateAltVideo() {
    return new (std::nothrow) videoRes;
}
const QVCResourceTypeRegistration g_AltVideo("altVideo", ToAnyFunction(&CreateAltVideo), &AltVideoHandle());

// Counts the firings of an event on the application.
class EventCounter : public QVCObject {
public:
    void OnPostNotify(QVCSubscription*, void*) override { ++m_Count; }
    int m_Count = 0;
};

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
        m_World.m_FirstPageExtras = {box, VideoWindowObject(m_WindowRect),
                                     ControlObject(m_ControlResourceType, m_FarOrigin), VideoHotspotObject()};
        m_World.Build();
        m_World.m_Title.m_NameTables[0].push_back({"videocontrol", kControlClass});
        m_World.m_Title.m_NameTables[0].push_back({"videowindow", kWindowClass});
        m_World.m_Title.m_NameTables[0].push_back({"videohotspot", kVideoHotspotClass});
        m_World.m_Title.m_Strings.push_back("CTRL"); // 3
        m_World.m_Title.m_Strings.push_back("Hand"); // 4
        m_World.m_Title.m_NameTables[5].push_back({"videores", kVideoResId});
        m_World.m_Title.m_NameTables[5].push_back({"altvideo", kAltVideoId});
        m_World.m_Title.m_NameTables[1].push_back({"_playv", 30});
        m_World.m_Title.m_NameTables[1].push_back({"_stopv", 31});
        m_World.m_Title.m_NameTables[1].push_back({"_seekv", 32});
        m_World.m_Shell.m_DataPath = "Q:\\DATA";
        // The control's pictures are made in a real program palette.
        plat::PaletteEntry entries[256];
        for (int i = 0; i < 256; ++i)
            entries[i] = {static_cast<u8>(i), static_cast<u8>(255 - i), static_cast<u8>(i / 2), 0};
        m_Palette = plat::CreatePalette(entries, 256);
        m_World.m_Drawing.m_Palette = static_cast<std::uintptr_t>(m_Palette);
        ASSERT_TRUE(m_World.Start());
    }
    void TearDown() override {
        // Actions triggered in place may still stand in the scheduler's levels.
        if (m_World.App() != nullptr) m_World.App()->Flush(0);
        m_World.Pump();
        m_Actions.clear();
        m_World.Shutdown();
        EXPECT_EQ(plat::MciOpenDeviceCount(), 0);
        EXPECT_EQ(VideoNameTable().GetCount(), 0);
        plat::DeleteObject(m_Palette);
    }

    // A clip in the data folder.
    void Clip(const std::string& name, int frames, const std::string& codec = "cinepak") {
        VideoSpec spec;
        spec.codec = codec;
        spec.frames = frames;
        std::string error;
        m_World.m_Drive.MakeFolder("DATA");
        if (const auto slash = name.rfind('/'); slash != std::string::npos)
            m_World.m_Drive.MakeFolder("DATA/" + name.substr(0, slash));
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

    // Where the video's window lies in the first page's client area.
    QVCPoint PlacedAt(QVCDigitalVideo* video) {
        plat::Rect where;
        if (!plat::GetWindowRect(video->m_VideoWindow, &where)) return QVCPoint(-1, -1);
        plat::Point page{0, 0};
        plat::ClientToScreen(m_World.Page(kFirstPage)->GetWindow(), &page);
        return QVCPoint(where.left - page.x, where.top - page.y);
    }
    template <class T>
    T* Object(std::int16_t id) {
        QVCPanelObject* panel = m_World.Page(kFirstPage)->FindPanel(kPanel);
        const u32 key = static_cast<u32>(id);
        return panel != nullptr ? dynamic_cast<T*>(panel->FindObjectById(&key)) : nullptr;
    }
    QVCVideoControl* Control() {
        QVCPanelObject* panel = m_World.Page(kFirstPage)->FindPanel(kPanel);
        const u32 id = static_cast<u32>(kControlId);
        return panel != nullptr ? dynamic_cast<QVCVideoControl*>(panel->FindObjectById(&id)) : nullptr;
    }
    void Click(QVCVideoControl* control, i32 x, i32 y) {
        const QVCPoint at(control->GetRect().left + x, control->GetRect().top + y);
        control->OnMouseDown(&at);
        control->OnClick(&at, 0);
    }

    std::int16_t m_ControlResourceType = kVideoResId;
    QVCRect m_WindowRect = QVCRect(60, 100, 124, 148);
    QVCPoint m_FarOrigin;
    plat::PaletteHandle m_Palette = plat::kNoPalette;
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
    EXPECT_EQ(PlacedAt(video), QVCPoint(40, 20));
    EXPECT_TRUE(plat::IsWindowVisible(video->m_VideoWindow));
    PlayOut(video);
    EXPECT_EQ(video->GetPosition(), 8);
    EXPECT_TRUE(video->IsAtEnd());
    EXPECT_FALSE(video->IsPaused()) << "a video at its end has finished";
    EXPECT_EQ(m_World.App()->GetBusyCount(), 0);
}

int g_WaveOutHeard[3];
plat::LResult CountWaveOut(plat::WindowHandle w, u32 message, plat::WParam wParam, plat::LParam lParam) {
    if (message >= plat::MM_WOM_OPEN && message <= plat::MM_WOM_DONE) {
        ++g_WaveOutHeard[message - plat::MM_WOM_OPEN];
        return 0;
    }
    return plat::DefWindowProc(w, message, wParam, lParam);
}

// Starting a play handles every wave-out message that waits (open, close and done), so that sound channels
// that ended meanwhile are serviced; other messages wait for the loop.
TEST_F(VideoTest, StartingAPlayHandlesTheWaitingWaveOutMessages) {
    Clip("W.avi", 8);
    QVCBasePlayVideoAction* play = Play("W");
    ASSERT_NE(play->GetVideo()->m_Device, 0u);
    plat::WindowClass counter;
    counter.name = "WaveOutCounter";
    counter.proc = CountWaveOut;
    ASSERT_TRUE(plat::RegisterClass(counter));
    const plat::WindowHandle w =
        plat::CreateWindowEx(0, "WaveOutCounter", "", plat::WS_POPUP, 0, 0, 1, 1, plat::kNoWindow, nullptr);
    ASSERT_NE(w, plat::kNoWindow);
    for (int i = 0; i < 4; ++i)
        plat::PostMessage(w, plat::WM_USER + 50, 0, 0);
    plat::PostMessage(w, plat::MM_WOM_OPEN, 0, 0);
    plat::PostMessage(w, plat::MM_WOM_DONE, 0, 0);
    plat::PostMessage(w, plat::MM_WOM_CLOSE, 0, 0);
    std::fill(std::begin(g_WaveOutHeard), std::end(g_WaveOutHeard), 0);
    ASSERT_EQ(play->Execute(), 1);
    EXPECT_EQ(g_WaveOutHeard[0], 1) << "open";
    EXPECT_EQ(g_WaveOutHeard[1], 1) << "close";
    EXPECT_EQ(g_WaveOutHeard[2], 1) << "done";
    plat::DestroyWindow(w);
    plat::UnregisterClass("WaveOutCounter");
}

// A play started through the scheduler that runs to its end is done then, and is not performed again.
TEST_F(VideoTest, AScheduledPlayIsDoneAtItsEnd) {
    Clip("E.avi", 6);
    QVCBasePlayVideoAction* play = Play("E");
    QVCDigitalVideo* video = play->GetVideo();
    ASSERT_NE(video->m_Device, 0u);
    ASSERT_EQ(play->Trigger(0), 1);
    m_World.Pump();
    ASSERT_TRUE(video->IsPlaying());
    EXPECT_FALSE(play->IsDone());
    PlayOut(video);
    m_World.Pump(500);
    EXPECT_TRUE(play->IsDone());
    EXPECT_FALSE(video->IsPlaying()) << "not played again";
    EXPECT_EQ(video->GetPosition(), 6);
    EXPECT_EQ(GetCurrentVideo(), nullptr);
    // And it plays again when triggered again.
    play->SetDone(0);
    ASSERT_EQ(play->Trigger(0), 1);
    m_World.Pump();
    EXPECT_TRUE(video->IsPlaying());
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
    EXPECT_EQ(m_World.Shown("Cannot find file 'C.avi'"), 0);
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

// Without FFmpeg's libraries a video is reported with the device's error and plays nothing.
TEST_F(VideoTest, WithoutTheVideoLibrariesAVideoIsReported) {
    Clip("L.avi", 8);
    plat::MciSetFfmpegFolder(m_World.m_Drive.HostPath("no-libraries").c_str());
    QVCBasePlayVideoAction* play = Play("L");
    plat::MciSetFfmpegFolder(nullptr);
    ASSERT_NE(play->GetVideo(), nullptr);
    EXPECT_EQ(play->GetVideo()->m_Device, 0u);
    EXPECT_EQ(m_World.Shown("MCI error opening file Q:\\DATA\\L.avi: The video device cannot be loaded"), 1);
    EXPECT_EQ(play->Execute(), 1);
    EXPECT_FALSE(play->GetVideo()->IsPlaying());
}

// A play action set up without a window number or panel id keeps no resource; the copier shares the
// resource and the comparers follow their rules.
TEST_F(VideoTest, ActionSetupCopiesAndComparisons) {
    Clip("D.avi", 8);
    auto* unplaced = Make<QVCBasePlayVideoAction>(PlayVideoActionType());
    EXPECT_FALSE(unplaced->Setup("D", 0, -1, 0, 0, 0, nullptr, 0, kPanel, 1, 0));
    EXPECT_EQ(unplaced->Execute(), 0);
    EXPECT_EQ(unplaced->GetLength(), 0u);
    // Set up again without a window number or a panel id, a placed action lets its resource go.
    const struct {
        i32 window, panel;
    } unplacedAgain[] = {{0, kPanel}, {kVideoWindow, 0}};
    for (const auto& c : unplacedAgain) {
        ASSERT_TRUE(unplaced->Setup("D", 0, -1, 0, 0, 0, nullptr, kVideoWindow, kPanel, 1, 0));
        EXPECT_FALSE(unplaced->Setup("D", 0, -1, 0, 0, 0, nullptr, c.window, c.panel, 1, 0));
        EXPECT_EQ(unplaced->GetVideo(), nullptr);
        EXPECT_EQ(unplaced->Execute(), 0);
        EXPECT_EQ(unplaced->GetLength(), 0u);
    }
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

// The control takes its size from its background, its buttons from their pictures at the default origins
// (the record's count only for buttons 2 and 3), and its video from the control's resource name.
TEST_F(VideoTest, ControlPreparesFromItsPictures) {
    QVCVideoControl* control = Control();
    ASSERT_NE(control, nullptr);
    ASSERT_NE(control->GetPlayAction(), nullptr) << "the bitmaps and actions were made";
    EXPECT_EQ(control->GetRect(), QVCRect(0, 200, 327, 219));
    EXPECT_EQ(control->GetButtonArea(0), QVCRect(308, 0, 327, 19));
    EXPECT_EQ(control->GetButtonKind(1), QVCVideoControl::kPageButton);
    EXPECT_EQ(control->GetButtonKind(2), QVCVideoControl::kNoButton);
    EXPECT_EQ(control->GetResourceName(), QVCString(VideoUsesMmxFiles() ? "CTRLm" : "CTRL"));
    EXPECT_EQ(control->GetPlayAction()->GetLength(), 0u) << "no such clip: a resource without a device";
    EXPECT_EQ(m_World.Shown("Cannot find file 'CTRL"), 1);
}

TEST(ProgressBarTest, WidthFollowsThePosition) {
    const struct {
        i32 bar, position, length, width;
    } cases[] = {{220, 0, 40, 0},   {220, 20, 40, 110}, {220, 40, 40, 220}, {220, 5, 0, 0},
                 {150, 2000000000, 2000000000, 150}, {150, 1999999999, 2000000000, 149}, {150, -3, 10, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(QVCResourceController::ProgressWidth(c.bar, c.position, c.length), c.width)
            << c.bar << " " << c.position << "/" << c.length;
}

class VideoControlTest : public VideoTest {
protected:
    void SetUp() override {
        // The control plays from its page's folder, the "m" file on a processor with MMX.
        Clip("NEWS/CTRL.avi", 20);
        Clip("NEWS/CTRLm.avi", 20);
        VideoTest::SetUp();
    }
};

// The play button plays in the video window and the progress follows; the control hears the end.
TEST_F(VideoControlTest, PlayButtonPlaysToTheEnd) {
    QVCVideoControl* control = Control();
    ASSERT_NE(control, nullptr);
    QVCBasePlayVideoAction* play = control->GetPlayAction();
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->GetLength(), 20u);
    const i32 busy = m_World.App()->GetBusyCount();
    Click(control, 5, 5);
    m_World.Pump();
    EXPECT_TRUE(control->IsStarted());
    EXPECT_FALSE(control->IsPressed());
    QVCDigitalVideo* video = play->GetVideo();
    ASSERT_TRUE(video->IsPlaying());
    EXPECT_EQ(PlacedAt(video), QVCPoint(60, 100));
    PlayOut(video);
    m_World.Pump(1100); // the controller's timer hears the end
    EXPECT_EQ(play->GetPosition(), 20u);
    EXPECT_TRUE(play->IsDone());
    EXPECT_FALSE(control->IsStarted());
    EXPECT_EQ(m_World.App()->GetBusyCount(), busy);

    // At its end, the play button does nothing.
    Click(control, 5, 5);
    m_World.Pump();
    EXPECT_FALSE(video->IsPlaying());
    // The rewind button seeks to the start and hides the window.
    Click(control, 300, 5);
    EXPECT_EQ(play->GetPosition(), 0u);
    EXPECT_EQ(video->m_VideoWindow, plat::kNoWindow);
    // The control's message number presses the play button.
    control->ReceiveMessage(kControlMessage);
    m_World.Pump();
    EXPECT_TRUE(video->IsPlaying());
    m_World.Pump(500);
    Click(control, 5, 5); // pauses
    EXPECT_FALSE(video->IsPlaying());
    EXPECT_TRUE(play->IsPaused());
}

// A video window and the control's buttons placed at the ends of the range the record's numbers reach: they
// are held within the edge limit, so the control prepares and draws, and its video plays out of sight.
class FarOffControlTest : public VideoControlTest {
protected:
    FarOffControlTest() {
        m_WindowRect = QVCRect(INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN);
        m_FarOrigin = QVCPoint(INT32_MAX, INT32_MIN);
    }
};

TEST_F(FarOffControlTest, PlaysToTheEndOutOfSight) {
    QVCVideoControl* control = Control();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetButtonKind(1), QVCVideoControl::kPageButton);
    const QVCRect button = control->GetButtonArea(1);
    EXPECT_EQ(button.left, kEdgeLimit);
    EXPECT_EQ(button.top, -kEdgeLimit);
    QVCBasePlayVideoAction* play = control->GetPlayAction();
    ASSERT_NE(play, nullptr);
    Click(control, 5, 5);
    m_World.Pump();
    QVCDigitalVideo* video = play->GetVideo();
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->IsPlaying());
    PlayOut(video);
    m_World.Pump(1100);
    EXPECT_EQ(play->GetPosition(), 20u);
    EXPECT_TRUE(play->IsDone());
}

class OtherTypeControlTest : public VideoControlTest {
protected:
    OtherTypeControlTest() { m_ControlResourceType = kAltVideoId; }
};

// A control for another video resource type pauses and rewinds the video its play button plays: its stop
// and rewind actions share the play action's resource of that type.
TEST_F(OtherTypeControlTest, StopAndRewindReachTheVideoThatPlays) {
    QVCVideoControl* control = Control();
    ASSERT_NE(control, nullptr);
    QVCBasePlayVideoAction* play = control->GetPlayAction();
    ASSERT_NE(play, nullptr);
    QVCDigitalVideo* video = play->GetVideo();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->GetType().m_Id, AltVideoHandle().m_Id);
    EXPECT_EQ(video->GetUserCount(), 3) << "the play, stop and rewind actions";
    Click(control, 5, 5);
    m_World.Pump(500);
    ASSERT_TRUE(video->IsPlaying());
    Click(control, 5, 5); // pauses
    EXPECT_FALSE(video->IsPlaying());
    EXPECT_TRUE(play->IsPaused());
    EXPECT_GT(play->GetPosition(), 0u);
    Click(control, 300, 5); // rewinds
    EXPECT_EQ(play->GetPosition(), 0u);
    EXPECT_EQ(video->m_VideoWindow, plat::kNoWindow);
}

// A full-screen play fires "on_fullscreenfinished" once at its end and ends its busy level once, also
// when a click on the control ends it early.
TEST_F(VideoControlTest, FullScreenPlayEndsOnceWithItsBusyLevel) {
    QVCVideoControl* control = Control();
    ASSERT_NE(control, nullptr);
    EventCounter finished;
    QVCSubscription* heard = SubscribeToEvent(&finished, OnFullScreenFinishedEvent(), 0, nullptr);
    ASSERT_NE(heard, nullptr);
    const i32 busy = m_World.App()->GetBusyCount();

    Click(control, 310, 5);
    EXPECT_NE(GetFullScreenAction(), nullptr);
    EXPECT_EQ(m_World.App()->GetBusyCount(), busy + 1);
    m_World.Pump();
    QVCDigitalVideo* video = control->GetPlayAction()->GetVideo();
    ASSERT_TRUE(video->IsPlaying());
    PlayOut(video);
    m_World.Pump();
    EXPECT_EQ(finished.m_Count, 1);
    EXPECT_EQ(GetFullScreenAction(), nullptr);
    EXPECT_EQ(m_World.App()->GetBusyCount(), busy);

    // Ended early by a click on the control: the click ends the full-screen state, and the end heard
    // afterwards ends no busy level of anyone else's.
    Click(control, 310, 5);
    m_World.Pump();
    ASSERT_TRUE(video->IsPlaying());
    m_World.App()->BeginBusy(); // someone else's level, which must survive
    m_World.App()->BeginBusy();
    Click(control, 100, 5);
    EXPECT_EQ(GetFullScreenAction(), nullptr);
    EXPECT_FALSE(video->IsPlaying());
    const i32 afterClick = m_World.App()->GetBusyCount();
    EXPECT_GE(afterClick, busy + 1);
    m_World.Pump();
    EXPECT_EQ(finished.m_Count, 2) << "the aborted play is heard once";
    EXPECT_EQ(m_World.App()->GetBusyCount(), afterClick);
    m_World.App()->SetBusyCount(busy);
    Unsubscribe(heard);
}

// A full-screen play that cannot start (no video window of its number on the page) has no end to hear: the
// control's timer finds its action done and gives the busy level back.
TEST_F(VideoControlTest, FullScreenPlayThatCannotStartGivesItsBusyLevelBack) {
    QVCVideoControl* control = Control();
    ASSERT_NE(control, nullptr);
    auto* fullScreen = dynamic_cast<QVCBasePlayVideoAction*>(control->GetButtonAction(0));
    ASSERT_NE(fullScreen, nullptr);
    fullScreen->m_ObjectWindow = 99;
    const i32 busy = m_World.App()->GetBusyCount();
    Click(control, 310, 5);
    ASSERT_NE(GetFullScreenAction(), nullptr);
    m_World.Pump();
    EXPECT_FALSE(fullScreen->GetVideo()->IsPlaying());
    EXPECT_TRUE(fullScreen->IsDone());
    m_World.Pump(1100);
    EXPECT_EQ(GetFullScreenAction(), nullptr);
    EXPECT_EQ(m_World.App()->GetBusyCount(), busy);
}

// Preparing a control again while its full-screen play runs replaces the button's action: the full-screen
// state ends with it, and the end heard afterwards touches nothing that is gone.
TEST_F(VideoControlTest, PreparingAgainEndsTheFullScreenPlayOfTheOldAction) {
    QVCVideoControl* control = Control();
    ASSERT_NE(control, nullptr);
    const i32 busy = m_World.App()->GetBusyCount();
    Click(control, 310, 5);
    ASSERT_NE(GetFullScreenAction(), nullptr);
    m_World.Pump();
    ASSERT_TRUE(control->GetPlayAction()->GetVideo()->IsPlaying());
    ASSERT_EQ(control->Prepare(), 1);
    EXPECT_EQ(GetFullScreenAction(), nullptr);
    EXPECT_EQ(m_World.App()->GetBusyCount(), busy);
    QVCDigitalVideo* video = control->GetPlayAction()->GetVideo();
    PlayOut(video);
    m_World.Pump();
    EXPECT_EQ(m_World.App()->GetBusyCount(), busy);
}

// A page button opens its page and leaves no busy level behind: the control takes no full-screen state, so
// the mouse reaches the pages afterwards.
TEST_F(VideoControlTest, PageButtonOpensItsPageWithoutHoldingABusyLevel) {
    QVCVideoControl* control = Control();
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(control->GetButtonKind(1), QVCVideoControl::kPageButton);
    EXPECT_EQ(control->GetButtonArea(1), QVCRect(246, 0, 265, 19));
    ASSERT_NE(control->GetButtonAction(1), nullptr);
    const i32 busy = m_World.App()->GetBusyCount();
    Click(control, 250, 5);
    EXPECT_EQ(GetFullScreenAction(), nullptr);
    m_World.Pump();
    EXPECT_NE(m_World.Page(kChildPage), nullptr);
    EXPECT_EQ(m_World.App()->GetBusyCount(), busy);
    EXPECT_FALSE(m_World.App()->IsBusy());
}

// A full-screen button whose clip cannot be opened plays nothing, so it takes no full-screen state and no
// busy level that no end would ever give back.
TEST_F(VideoTest, FullScreenButtonWithoutAClipHoldsNoBusyLevel) {
    QVCVideoControl* control = Control();
    ASSERT_NE(control, nullptr);
    ASSERT_NE(control->GetButtonAction(0), nullptr);
    const i32 busy = m_World.App()->GetBusyCount();
    Click(control, 310, 5);
    EXPECT_EQ(GetFullScreenAction(), nullptr);
    m_World.Pump();
    EXPECT_EQ(m_World.App()->GetBusyCount(), busy);
    EXPECT_EQ(GetFullScreenAction(), nullptr);
}

// A hotspot that goes while its timer still watches (its video stopped or never played) takes the timer
// with it: no timer tick reaches the freed object.
TEST_F(VideoTest, AHotspotTakesItsTimerWithIt) {
    auto* hotspot = new QVCVideoHotspot;
    const QVCObject* gone = hotspot;
    QVCSubscription start;
    start.m_Kind = QVCSubscription::kAction;
    start.m_Value = 1;
    hotspot->OnPreNotify(&start, nullptr); // the watched play started: the timer runs
    delete hotspot;
    EXPECT_FALSE(m_World.App()->StopTimer(const_cast<QVCObject*>(gone), -1)) << "no timer left for it";
    m_World.Pump(300);
}

// A video hotspot plays in its own rectangle; a click while it plays stops it where it is; at the end its
// timer finishes the video, hides its window and fires "on_finish".
TEST_F(VideoControlTest, HotspotPlaysInItsRectangle) {
    auto* hotspot = Object<QVCVideoHotspot>(kHotspotId);
    ASSERT_NE(hotspot, nullptr);
    EXPECT_EQ(hotspot->GetVideoName(), QVCString(VideoUsesMmxFiles() ? "SPOTm" : "SPOT"));
    QVCDigitalVideo* video = hotspot->GetPlayAction()->GetVideo();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->m_Device, 0u) << "no such clip yet";
    QVCPoint inside(210, 260);
    hotspot->OnClick(&inside, 0);
    m_World.Pump();
    EXPECT_FALSE(video->IsPlaying());
    EXPECT_EQ(m_World.App()->GetBusyCount(), 0);
}

TEST_F(VideoControlTest, HotspotClipPlaysToItsEndAndFinishes) {
    Clip("NEWS/SPOT.avi", 10);
    Clip("NEWS/SPOTm.avi", 10);
    auto* hotspot = Object<QVCVideoHotspot>(kHotspotId);
    ASSERT_NE(hotspot, nullptr);
    ASSERT_EQ(hotspot->Prepare(), 1); // again, now that the clip is there
    QVCDigitalVideo* video = hotspot->GetPlayAction()->GetVideo();
    ASSERT_NE(video, nullptr);
    ASSERT_NE(video->m_Device, 0u);
    EXPECT_EQ(hotspot->GetVideoName(), QVCString(VideoUsesMmxFiles() ? "SPOTm" : "SPOT")) << "suffixed once";

    QVCPoint inside(210, 260);
    hotspot->OnClick(&inside, 0);
    m_World.Pump();
    ASSERT_TRUE(video->IsPlaying());
    EXPECT_EQ(PlacedAt(video), QVCPoint(200, 250));
    m_World.Pump(300);
    hotspot->OnClick(&inside, 0);
    EXPECT_FALSE(video->IsPlaying()) << "a click while it plays stops it";
    const i32 stopped = video->GetPosition();
    EXPECT_GT(stopped, 0);

    hotspot->OnClick(&inside, 0);
    m_World.Pump();
    ASSERT_TRUE(video->IsPlaying());
    PlayOut(video);
    m_World.Pump(300); // the hotspot's timer hears the end
    EXPECT_EQ(video->GetPosition(), 0) << "finished, rewound";
    EXPECT_FALSE(plat::IsWindowVisible(video->m_VideoWindow));
    EXPECT_EQ(m_World.App()->GetBusyCount(), 0);
}

} // namespace
