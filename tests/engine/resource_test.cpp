#include "app_fixture.h"
#include "engine/base_object.h"
#include "engine/digital_video.h"
#include "engine/resource.h"
#include "engine/resource_controller.h"
#include "foundation/registry.h"
#include "platform/gdi/gdi.h"
#include "platform/window/window_manager.h"

#include <climits>
#include <gtest/gtest.h>

using namespace apptest;
using enginetest::Log;
using enginetest::ObjectSpec;

namespace {

constexpr i32 kVideoWindow = 3; // the window number of the box that marks where a video plays

// ---------------------------------------------------------------------------------------------------------
// Resource paths

class ResourcePathTest : public ::testing::Test {
protected:
    void Start(u16 munged) {
        m_World.m_Shell.m_DataPath = "Q:\\DATA";
        m_World.m_Shell.m_MntFilePath = "Q:\\quarn.mnt";
        m_World.m_Shell.m_MungedData = munged;
        ASSERT_TRUE(m_World.Start());
        m_World.Pump();
        m_Page = m_World.Page(kFirstPage); // its folder is "NEWS\"
        ASSERT_NE(m_Page, nullptr);
    }
    std::string Resolved(const char* name, QVCBaseObject* owner, u16 useOwnerFolder) {
        QVCString out;
        ResolveResourcePathFor(out, name, ".avi", owner, useOwnerFolder);
        return out.GetBuffer();
    }

    AppFixture m_World;
    QVCPage* m_Page = nullptr;
};

TEST_F(ResourcePathTest, PlainPathsComeFromTheDataFolderOrTheOwnersFolder) {
    Start(0);
    struct Case {
        const char* name;
        bool owner;
        u16 useOwnerFolder;
        const char* path;
    };
    const Case cases[] = {
        {"CLIP", true, 1, "Q:\\DATA\\NEWS\\CLIP.avi"},
        {"SUB\\CLIP", true, 1, "Q:\\DATA\\NEWS\\SUB\\CLIP.avi"},
        {"\\TOP\\CLIP", true, 1, "Q:\\DATA\\TOP\\CLIP.avi"}, // never from the owner's folder
        {"CLIP", true, 0, "Q:\\DATA\\CLIP.avi"},
        {"CLIP", false, 1, "Q:\\DATA\\CLIP.avi"},
        {"\\CLIP", false, 1, "Q:\\DATA\\CLIP.avi"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Resolved(c.name, c.owner ? m_Page : nullptr, c.useOwnerFolder), c.path) << c.name;

    struct Built {
        const char* name;
        const char* folder;
        const char* path;
    };
    const Built built[] = {
        {"A", "PICS\\", "Q:\\DATA\\PICS\\A.avi"},
        {"A", "\\PICS\\", "Q:\\DATA\\PICS\\A.avi"},
        {"\\A", "", "Q:\\DATA\\A.avi"},
        {"A", "", "Q:\\DATA\\A.avi"},
    };
    for (const Built& b : built) {
        QVCString out;
        BuildResourcePath(out, b.name, ".avi", b.folder, 0);
        EXPECT_STREQ(out.GetBuffer(), b.path) << b.name << " in " << b.folder;
    }
    QVCString none = "left over";
    ResolveResourcePath(none, "CLIP", ".avi", nullptr);
    EXPECT_STREQ(none.GetBuffer(), "") << "without a requester";
}

// A base object's picture names follow the resources' rule: a name of an object on a page comes from the
// page's folder, a rooted name and a name of an object with no owner from the data folder.
TEST_F(ResourcePathTest, PictureNamesFollowTheResourcesRule) {
    for (u16 munged : {0, 1}) {
        m_World.Shutdown();
        Start(munged);
        QVCBaseObject placed, alone;
        placed.SetOwner(m_Page);
        struct Case {
            QVCBaseObject* object;
            const char* name;
            const char* plain;
            const char* packed;
        };
        const Case cases[] = {
            {&placed, "PIC", "Q:\\DATA\\NEWS\\PIC", "Q:\\quarn.mnt!NEWS!PIC"},
            {&placed, "SUB\\PIC", "Q:\\DATA\\NEWS\\SUB\\PIC", "Q:\\quarn.mnt!NEWS!SUB!PIC"},
            {&placed, "\\TOP\\PIC", "Q:\\DATA\\TOP\\PIC", "Q:\\quarn.mnt!TOP!PIC"},
            {&alone, "PIC", "Q:\\DATA\\PIC", "Q:\\quarn.mnt!PIC"},
            {&alone, "\\TOP\\PIC", "Q:\\DATA\\TOP\\PIC", "Q:\\quarn.mnt!TOP!PIC"},
        };
        for (const Case& c : cases) {
            QVCString resolved;
            c.object->ResolveFileName(&resolved, c.name, 0);
            EXPECT_STREQ(resolved.GetBuffer(), munged ? c.packed : c.plain) << c.name;
            c.object->ResolveFileName(&resolved, c.name, 1);
            EXPECT_STREQ(resolved.GetBuffer(), c.name) << "as given";
        }
    }
}

TEST_F(ResourcePathTest, PackedPathsAreMembersOfTheIndexFile) {
    Start(1);
    EXPECT_EQ(Resolved("SUB\\CLIP", m_Page, 1), "Q:\\quarn.mnt!NEWS!SUB!CLIP.avi");
    EXPECT_EQ(Resolved("\\TOP\\CLIP", m_Page, 1), "Q:\\quarn.mnt!TOP!CLIP.avi");
    EXPECT_EQ(Resolved("SUB\\CLIP", nullptr, 1), "Q:\\quarn.mnt!SUB!CLIP.avi");
    QVCString out;
    BuildResourcePath(out, "A\\B", ".wav", "\\F\\", 1);
    EXPECT_STREQ(out.GetBuffer(), "Q:\\quarn.mnt!F!A!B.wav");
}

// The application's munged-data word, taken at start-up, decides for every path, as it does for the
// pages' folders: a later answer of the options does not split the two.
TEST_F(ResourcePathTest, TheApplicationsWordDecidesThePackedForm) {
    Start(1);
    m_World.m_Shell.m_MungedData = 0;
    EXPECT_EQ(Resolved("CLIP", nullptr, 1), "Q:\\quarn.mnt!CLIP.avi");
    EXPECT_EQ(Resolved("SUB\\CLIP", m_Page, 1), "Q:\\quarn.mnt!NEWS!SUB!CLIP.avi");
}

TEST_F(ResourcePathTest, ThePlainFormStaysWhenTheOptionsChangeLater) {
    Start(0);
    m_World.m_Shell.m_MungedData = 1;
    EXPECT_EQ(Resolved("CLIP", nullptr, 1), "Q:\\DATA\\CLIP.avi");
    EXPECT_EQ(Resolved("SUB\\CLIP", m_Page, 1), "Q:\\DATA\\NEWS\\SUB\\CLIP.avi");
}

// ---------------------------------------------------------------------------------------------------------
// Digital video on a device of the test's own

class FakeVideo : public QVCDigitalVideo {
public:
    ~FakeVideo() override { Close(); }
    i16 PlayDevice() override { return Play(u16{0}); }
    u32 OpenDevice(const QVCString&, u16*, i32) override { return m_OpenResult; }
    i16 PlayInWindow(plat::WindowHandle parent, i16 from, i16 to, i32 x, i32 y, plat::WindowHandle* window,
                     u16) override {
        ++m_Plays;
        m_PlayedParent = parent;
        m_PlayedFrom = from;
        m_PlayedTo = to;
        m_PlayedAt = QVCPoint(x, y);
        if (*window == plat::kNoWindow) *window = parent;
        m_Playing = 1;
        return 1;
    }
    i16 OpenWindow(plat::WindowHandle parent, const QVCRect* rect, plat::WindowHandle* window) override {
        m_OpenedRect = *rect;
        *window = parent;
        return 1;
    }
    void GetSize(i32* width, i32* height) override {
        *width = m_Width;
        *height = m_Height;
    }
    i16 CloseDevice() override { return 1; }
    i16 StopDevice() override {
        m_Playing = 0;
        return m_StopResult;
    }
    i32 GetDeviceLength() override { return 40; }
    i32 GetDevicePosition() override { return m_Position; }
    i16 IsDevicePlaying() override { return m_Playing; }
    i16 SeekDevice(u16 position) override {
        m_Position = position;
        return 1;
    }
    i16 HideWindow() override {
        ++m_Hides;
        return 1;
    }

    u32 m_OpenResult = 5;
    i16 m_StopResult = 1;
    i32 m_Width = 32, m_Height = 24;
    i32 m_Position = 0;
    i16 m_Playing = 0;
    int m_Plays = 0, m_Hides = 0;
    plat::WindowHandle m_PlayedParent = plat::kNoWindow;
    i16 m_PlayedFrom = 0, m_PlayedTo = 0;
    QVCPoint m_PlayedAt;
    QVCRect m_OpenedRect;
};

class DigitalVideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The first page's panel 1 has a box with the window number at (40, 20); the child page's panel 5
        // has one at (10, 10).
        ObjectSpec box;
        box.window = kVideoWindow;
        box.id = 9;
        box.rect = QVCRect(40, 20, 104, 68);
        m_World.m_FirstPageExtras = {box};
        m_World.Build();
        testsupport::PageRecord child;
        child.m_Name = "Child";
        child.m_PageType = kChildPageType;
        child.m_TemplateId = kChildTemplate;
        child.m_X = 20;
        child.m_Y = 30;
        ObjectSpec inChild = box;
        inChild.rect = QVCRect(10, 10, 50, 40);
        child.m_Panels = {{1, testsupport::PanelRecord{0, 5, {}, {}, {}}}};
        testsupport::RecordWriter w(ClassHeadersEnabled() != 0);
        enginetest::WriteObject(w, inChild);
        child.m_Panels[0].second.m_Objects.emplace_back(inChild.classId, w.Data());
        m_World.m_Objects[kChildPage] = testsupport::WritePageRecord(child, m_World.m_Title.m_ClassHeaders);
        ASSERT_TRUE(m_World.Start());
        m_World.Pump();
        m_First = m_World.Page(kFirstPage);
        ASSERT_NE(m_First, nullptr);
    }
    void Place(FakeVideo& video, u32 panel) {
        ASSERT_EQ(video.Init("CLIP", 0), 1);
        ASSERT_EQ(video.Open(nullptr), 1);
        video.m_PanelId = panel;
        video.m_ObjectWindow = kVideoWindow;
    }

    AppFixture m_World;
    QVCPage* m_First = nullptr;
};

TEST_F(DigitalVideoTest, EveryResourceAnswersTheQueriesAndTimersOfItsKind) {
    enginetest::TestResource plain;
    FakeVideo video;
    Place(video, 1);
    QVCObject follower;
    for (QVCResource* resource : {static_cast<QVCResource*>(&plain), static_cast<QVCResource*>(&video)}) {
        EXPECT_EQ(resource->QueryValue(1, 2), 0.0f);
        EXPECT_EQ(resource->QueryReady(), 1);
        resource->Notice(3, 4); // does nothing
        EXPECT_EQ(resource->HasUsers(), 0);
    }
    // A plain resource is at neither end, has no length and no position.
    EXPECT_EQ(plain.IsAtStart(), 0);
    EXPECT_EQ(plain.IsAtEnd(), 0);
    EXPECT_EQ(plain.IsPaused(), 0);
    EXPECT_EQ(plain.GetLength(), 0);
    EXPECT_EQ(plain.GetPosition(), 0);
    // A plain resource has no timer; a video's is the application's, as the resource controller's.
    EXPECT_EQ(plain.StartTimerFor(&follower), 0);
    EXPECT_EQ(plain.StopTimerFor(&follower), 0);
    QVCResource& asResource = video;
    EXPECT_EQ(asResource.StartTimerFor(&follower), 1);
    bool timing = false;
    for (i32 slot = 0; slot < QVCProduct::kTimerSlots; ++slot)
        timing = timing || m_World.App()->GetTimerSlot(slot).m_Owner == &follower;
    EXPECT_TRUE(timing);
    EXPECT_EQ(asResource.StopTimerFor(&follower), 1);

    CountedAction user;
    plain.AddUser(&user);
    EXPECT_EQ(plain.HasUsers(), 1);
    plain.RemoveUser(&user);
    EXPECT_EQ(plain.HasUsers(), 0);
}

TEST_F(DigitalVideoTest, PlaysAtItsObjectOnTheCurrentPage) {
    FakeVideo video;
    Place(video, 1);
    video.m_From = 2;
    video.m_To = 9;
    ASSERT_EQ(video.Play(u16{1}), 1);
    EXPECT_EQ(video.m_PlayedParent, m_First->GetWindow());
    EXPECT_EQ(video.m_PlayedAt, QVCPoint(40, 20));
    EXPECT_EQ(video.m_PlayedFrom, 2);
    EXPECT_EQ(video.m_PlayedTo, 9);
    EXPECT_EQ(GetCurrentVideo(), &video);

    // Finishing pauses: the stopped position is the next from frame.
    video.m_Position = 17;
    video.FinishPlaying();
    EXPECT_EQ(video.m_From, 17);
    EXPECT_EQ(GetCurrentVideo(), nullptr);

    // Zoomed, the window is opened at the natural size times the zoom.
    video.m_Zoom = 2;
    ASSERT_EQ(video.Play(u16{1}), 1);
    EXPECT_EQ(video.m_OpenedRect, QVCRect(40, 20, 104, 68));
    // A size the device reports that the zoom would carry past the coordinates' range stays in range.
    video.m_Width = INT_MAX - 8;
    video.m_Height = INT_MAX / 2;
    video.m_Zoom = 3;
    ASSERT_EQ(video.Play(u16{1}), 1);
    EXPECT_EQ(video.m_OpenedRect, QVCRect(40, 20, INT_MAX, INT_MAX));
}

// The current page must hold the panel; an open page that has it while the current page has not does
// not lend its object.
TEST_F(DigitalVideoTest, APanelTheCurrentPageLacksPlaysNothing) {
    m_World.App()->BeginBusy();
    ASSERT_TRUE(m_World.App()->OpenPageById(kChildPage, 0, 0, 0, nullptr));
    m_World.Pump();
    ASSERT_NE(m_World.Page(kChildPage), nullptr);
    ASSERT_EQ(m_World.App()->GetCurrentPage(), m_First);

    FakeVideo video;
    Place(video, 5);
    EXPECT_EQ(video.Play(u16{1}), 0);
    EXPECT_EQ(video.m_Plays, 0);
    EXPECT_EQ(GetCurrentVideo(), nullptr);
}

TEST_F(DigitalVideoTest, StopSeeksAndAtTheStartHidesAndForgetsTheWindow) {
    FakeVideo video;
    Place(video, 1);
    ASSERT_EQ(video.Play(u16{1}), 1);
    video.StopDevice();
    ASSERT_NE(video.m_VideoWindow, plat::kNoWindow);
    EXPECT_EQ(video.Stop(12), 1);
    EXPECT_EQ(video.m_Position, 12);
    EXPECT_NE(video.m_VideoWindow, plat::kNoWindow);
    EXPECT_TRUE(video.IsPaused());
    EXPECT_EQ(video.Stop(0), 1);
    EXPECT_EQ(video.m_Position, 0);
    EXPECT_EQ(video.m_VideoWindow, plat::kNoWindow);
    EXPECT_GE(video.m_Hides, 1);
    EXPECT_TRUE(video.IsAtStart());
    EXPECT_FALSE(video.IsPaused());
}

// A video whose device will not stop keeps playing, and the next video's play fails.
TEST_F(DigitalVideoTest, AVideoThatWillNotFinishHoldsOffTheNext) {
    FakeVideo first, second;
    Place(first, 1);
    Place(second, 1);
    ASSERT_EQ(first.Play(u16{1}), 1);
    first.m_StopResult = 0;
    EXPECT_EQ(second.Play(u16{1}), 0);
    EXPECT_EQ(second.m_Plays, 0);
    first.m_StopResult = 1;
    EXPECT_EQ(second.Play(u16{1}), 1);
    EXPECT_EQ(GetCurrentVideo(), &second);
    second.Close();
    EXPECT_EQ(GetCurrentVideo(), nullptr);
}

// ---------------------------------------------------------------------------------------------------------
// The resource controller

// The controlled action, with the position, length and state the test gives it.
class ControlAction : public QVCAction {
public:
    explicit ControlAction(std::string name)
        : QVCAction(enginetest::MediaActionType()), m_Name(std::move(name)) {
        m_ResourceType.m_Id = 1; // the controller hears actions of a resource type only
        m_CompletesAtOnce = 0;
    }
    i16 Execute() override {
        Log().push_back(m_Name);
        return 1;
    }
    i16 Trigger(u16) override {
        Log().push_back(m_Name + " triggered");
        m_Done = 0;
        return 1;
    }
    i16 PassToResource() override {
        Log().push_back(m_Name + " continues");
        return 1;
    }
    u32 GetPosition() override { return m_Position; }
    u32 GetLength() override { return m_Length; }
    i16 IsRunning() override { return m_Running; }
    i16 IsPaused() override { return m_Paused; }
    QVCResource* GetCurrentResource() override { return m_Resource; }

    std::string m_Name;
    u32 m_Position = 0, m_Length = 0;
    i16 m_Running = 0, m_Paused = 0;
    QVCResource* m_Resource = nullptr;
};

// A resource that is at its end when the test says so, and counts its finishes.
class EndingResource : public QVCResource {
public:
    u16 IsAtEnd() override { return m_AtEnd; }
    void FinishPlaying() override { ++m_Finishes; }
    u16 m_AtEnd = 0;
    int m_Finishes = 0;
};

// Draws what it is asked into a list: the bitmap and the rectangle.
class RecordingDrawing : public AppDrawing {
public:
    u16 IsDibLoaded(const QVCDibHandle* dib) override {
        return dib != nullptr && (dib->m_Bitmap != plat::kNoBitmap || AppDrawing::IsDibLoaded(dib));
    }
    i16 DrawBitmap(QVCSlate*, const QVCRect& dest, QVCPoint, const QVCDibHandle* bitmap, u16) override {
        m_Drawn.push_back({bitmap->m_Bitmap, dest});
        return 1;
    }
    std::vector<std::pair<plat::BitmapHandle, QVCRect>> m_Drawn;
};

// A controller of 10 by 8 buttons: play at (15, 0), rewind at (0, 0), a 100-pixel bar at (4, 3).
class TestController : public QVCResourceController {
public:
    explicit TestController(bool pressedImages) : m_PressedImages(pressedImages) {}
    i16 Prepare() override {
        m_Action = new ControlAction("play");
        m_StopAction = new ControlAction("stop");
        m_RewindAction = new ControlAction("rewind");
        for (QVCDibHandle* b : {&m_Play, &m_Pause, &m_Rewind, &m_RewindAtStart})
            *b = Bitmap(10, 8);
        if (m_PressedImages)
            for (QVCDibHandle* b :
                 {&m_PlayPressed, &m_PausePressed, &m_RewindPressed, &m_RewindAtStartPressed})
                *b = Bitmap(10, 8);
        m_Background = Bitmap(200, 20);
        m_ProgressBar = Bitmap(100, 4);
        m_PlayOrigin = GetPlayButtonOrigin();
        m_RewindOrigin = GetRewindButtonOrigin();
        m_ProgressOrigin = GetProgressBarOrigin();
        m_PlayArea = AreaAt(m_PlayOrigin, m_Play);
        m_RewindArea = AreaAt(m_RewindOrigin, m_Rewind);
        return 1;
    }
    i16 Draw(QVCSlate* slate, const QVCRect* area) override {
        ++m_Draws;
        return QVCResourceController::Draw(slate, area);
    }
    ControlAction* Action() const { return static_cast<ControlAction*>(m_Action); }
    void SetAutoPlay(u16 on) { m_AutoPlay = on; }
    void SetAutoRewind(u16 on) { m_AutoRewind = on; }
    const QVCDibHandle& Pictures(int which) const {
        const QVCDibHandle* all[] = {&m_Play,          &m_PlayPressed, &m_Pause,
                                     &m_PausePressed,  &m_Rewind,      &m_RewindPressed,
                                     &m_RewindAtStart, &m_ProgressBar, &m_Background};
        return *all[which];
    }
    void Drop(int which) { DeleteBitmap(const_cast<QVCDibHandle&>(Pictures(which))); }
    int m_Draws = 0;

private:
    static QVCDibHandle Bitmap(i32 w, i32 h) {
        return QVCDibHandle(plat::CreateBitmap(w, h, 1, 1, nullptr), nullptr);
    }
    bool m_PressedImages;
};
enum Picture {
    kPlay,
    kPlayPressed,
    kPause,
    kPausePressed,
    kRewindPic,
    kRewindPressed,
    kAtStart,
    kBar,
    kBack
};

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDrawingServices(&m_Drawing);
        ASSERT_TRUE(m_World.Start());
        m_World.Pump();
        m_Panel = m_World.Page(kFirstPage)->FindPanel(1);
        ASSERT_NE(m_Panel, nullptr);
        Log().clear();
    }
    // A prepared and opened controller at (20, 150) of the first page's panel, in its list (which draws it
    // and deletes it) unless told otherwise.
    TestController* Make(bool pressedImages, bool inPanel = true) {
        auto* c = new TestController(pressedImages);
        c->SetOwner(m_Panel);
        c->SetRect(QVCRect(20, 150, 220, 170));
        EXPECT_EQ(c->Prepare(), 1);
        EXPECT_EQ(c->Open(), 1);
        if (inPanel) m_Panel->GetObjects().Insert(c);
        return c;
    }
    i16 Press(TestController* c, i32 x, i32 y) {
        const QVCPoint p(20 + x, 150 + y);
        return c->OnMouseDown(&p);
    }
    i16 Release(TestController* c, i32 x, i32 y) {
        const QVCPoint p(20 + x, 150 + y);
        return c->OnClick(&p, 0);
    }
    // What the actions did (the panel's own boxes log their drawing too).
    static std::vector<std::string> Actions() {
        std::vector<std::string> done;
        for (const std::string& line : Log())
            if (line.rfind("draw ", 0) != 0) done.push_back(line);
        return done;
    }
    // The pictures the controller draws now, and where.
    std::vector<std::pair<plat::BitmapHandle, QVCRect>> Drawn(TestController* c) {
        m_Drawing.m_Drawn.clear();
        int fake = 0;
        c->QVCResourceController::Draw(reinterpret_cast<QVCSlate*>(&fake), nullptr);
        return m_Drawing.m_Drawn;
    }

    RecordingDrawing m_Drawing; // outlives the application
    AppFixture m_World;
    QVCPanelObject* m_Panel = nullptr;
};

TEST_F(ControllerTest, PlayPauseAndRewindClicks) {
    TestController* c = Make(true);
    ControlAction* play = c->Action();
    play->m_Length = 40;

    Release(c, 16, 2); // at the start: the action is watched and triggered
    EXPECT_EQ(Actions(), std::vector<std::string>{"play triggered"});
    EXPECT_TRUE(c->IsStarted());

    play->m_Running = 1;
    play->m_Position = 10;
    Log().clear();
    Release(c, 16, 2); // running: the stop action
    EXPECT_EQ(Actions(), std::vector<std::string>{"stop"});
    EXPECT_FALSE(c->IsStarted());

    play->m_Running = 0;
    play->m_Paused = 1;
    Log().clear();
    Release(c, 16, 2); // paused: it plays on
    EXPECT_EQ(Actions(), std::vector<std::string>{"play continues"});
    EXPECT_TRUE(c->IsStarted());

    play->m_Paused = 0;
    Log().clear();
    Release(c, 2, 2); // rewind, away from the start
    EXPECT_EQ(Actions(), std::vector<std::string>{"rewind"});
    EXPECT_TRUE(play->IsDone());
    EXPECT_FALSE(c->IsStarted());

    play->m_Position = 0;
    Log().clear();
    const int draws = c->m_Draws;
    Release(c, 2, 2); // at the start, not running: rewind does nothing
    EXPECT_TRUE(Actions().empty());
    EXPECT_EQ(c->m_Draws, draws);
}

TEST_F(ControllerTest, AtItsEndThePlayButtonDoesNothing) {
    TestController* c = Make(false);
    ControlAction* play = c->Action();
    play->m_Length = 40;
    play->m_Position = 40;
    const int draws = c->m_Draws;
    Release(c, 16, 2);
    EXPECT_TRUE(Actions().empty());
    EXPECT_FALSE(c->IsStarted());
    EXPECT_EQ(c->m_Draws, draws) << "nothing is redrawn";
}

TEST_F(ControllerTest, PressedLookOnlyWithPressedImagesAndAlwaysCleared) {
    TestController* plain = Make(false);
    EXPECT_EQ(Press(plain, 16, 2), 1);
    EXPECT_FALSE(plain->IsPressed()) << "no pressed feedback without the pressed images";

    TestController* c = Make(true);
    Press(c, 16, 2);
    EXPECT_TRUE(c->IsPressed());
    auto drawn = Drawn(c);
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].first, c->Pictures(kPlayPressed).m_Bitmap);
    // The press ends away from both buttons: the pressed look goes, with a redraw.
    const int draws = c->m_Draws;
    Release(c, 150, 10);
    EXPECT_FALSE(c->IsPressed());
    EXPECT_GT(c->m_Draws, draws);
    EXPECT_TRUE(Actions().empty());
    drawn = Drawn(c);
    EXPECT_EQ(drawn[1].first, c->Pictures(kPlay).m_Bitmap);
}

TEST_F(ControllerTest, DrawsItsButtonsAndAProgressBarAsLongAsThePosition) {
    TestController* c = Make(false);
    ControlAction* play = c->Action();
    struct Case {
        u32 position, length;
        i32 barWidth; // -1: no bar
        Picture rewind;
    };
    const Case cases[] = {
        {0, 0, -1, kAtStart},
        {0, 40, -1, kAtStart}, // an empty bar is not drawn
        {10, 40, 25, kRewindPic},
        {40, 40, 100, kRewindPic},
        {0x7FFFFFF0u, 0x7FFFFFF1u, 99, kRewindPic}, // byte positions of a large file
    };
    for (const Case& k : cases) {
        play->m_Position = k.position;
        play->m_Length = k.length;
        const auto drawn = Drawn(c);
        ASSERT_EQ(drawn.size(), k.barWidth < 0 ? 3u : 4u) << k.position;
        EXPECT_EQ(drawn[0].first, c->Pictures(kBack).m_Bitmap);
        EXPECT_EQ(drawn[0].second, QVCRect(20, 150, 220, 170));
        EXPECT_EQ(drawn[1].first, c->Pictures(kPlay).m_Bitmap);
        EXPECT_EQ(drawn[1].second, QVCRect(35, 150, 45, 158));
        EXPECT_EQ(drawn[2].first, c->Pictures(k.rewind).m_Bitmap);
        EXPECT_EQ(drawn[2].second, QVCRect(20, 150, 30, 158));
        if (k.barWidth >= 0) {
            EXPECT_EQ(drawn[3].first, c->Pictures(kBar).m_Bitmap);
            EXPECT_EQ(drawn[3].second, QVCRect(24, 153, 24 + k.barWidth, 157)) << k.position;
        }
    }
    Release(c, 16, 2);
    play->m_Position = 0;
    play->m_Length = 0;
    EXPECT_EQ(Drawn(c)[1].first, c->Pictures(kPause).m_Bitmap) << "started, the play button shows pause";
}

// Background, play button, rewind button, progress bar: each is drawn only when the one before it was, and a
// missing picture fails the drawing there.
TEST_F(ControllerTest, AMissingPictureEndsTheDrawingThere) {
    const struct {
        Picture missing;
        std::size_t drawn;
    } cases[] = {{kBack, 0}, {kPlay, 1}, {kRewindPic, 2}, {kBar, 3}};
    for (const auto& k : cases) {
        TestController* c = Make(false);
        c->Action()->m_Position = 10;
        c->Action()->m_Length = 40;
        c->Drop(k.missing);
        m_Drawing.m_Drawn.clear();
        int fake = 0;
        const i16 drew = c->QVCResourceController::Draw(reinterpret_cast<QVCSlate*>(&fake), nullptr);
        EXPECT_EQ(drew, 0) << k.missing;
        EXPECT_EQ(m_Drawing.m_Drawn.size(), k.drawn) << k.missing;
    }
}

// The timer finishes the action at its resource's end; with auto-rewind the finish of a started play
// rewinds, and a picture animation's finish rewinds once more.
TEST_F(ControllerTest, TheEndIsHeardAndRewindsWhenAsked) {
    QVCActionName pictures;
    pictures.m_Id = ActionRegistry().FindId(QVCString("playpics"));
    ASSERT_GT(pictures.m_Id, 0);
    for (bool picture : {false, true}) {
        SCOPED_TRACE(picture ? "PlayPics" : "another action");
        TestController* c = Make(false);
        c->SetAutoRewind(1);
        ControlAction* play = c->Action();
        EndingResource resource;
        play->m_Resource = &resource;
        if (picture) play->SetType(pictures);
        play->m_Length = 40;
        Release(c, 16, 2);
        ASSERT_TRUE(c->IsStarted());
        Log().clear();
        const int draws = c->m_Draws;
        EXPECT_EQ(c->OnTimer(nullptr), 1);
        EXPECT_GT(c->m_Draws, draws);
        EXPECT_FALSE(play->IsDone());
        resource.m_AtEnd = 1;
        c->OnTimer(nullptr);
        EXPECT_TRUE(play->IsDone());
        EXPECT_EQ(resource.m_Finishes, 1);
        EXPECT_FALSE(c->IsStarted());
        const std::vector<std::string> rewinds(picture ? 2 : 1, "rewind");
        EXPECT_EQ(Actions(), rewinds);
        m_Panel->GetObjects().Remove(c); // goes before its resource
    }
}

// A controller that goes while its action plays marks the action done first; its own finish is heard by the
// controller itself, which must not draw through the cache it has already let go of.
TEST_F(ControllerTest, GoingWhileItsActionPlays) {
    TestController* c = Make(false, false);
    c->SetAutoPlay(1);
    ASSERT_EQ(c->Open(), 1); // watches the action and triggers it
    ASSERT_EQ(Actions(), std::vector<std::string>{"play triggered"});
    ControlAction* play = c->Action();
    ASSERT_FALSE(play->IsDone());
    delete c;
    m_World.Pump();
}

} // namespace
