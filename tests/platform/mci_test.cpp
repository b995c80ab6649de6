#include "desktop_fixture.h"
#include "allocation_probe.h"
#include "avi_writer.h"
#include "loaded_libraries.h"
#include "temp_drive.h"
#include "video_maker.h"

#include "platform/gdi/gdi.h"
#include "platform/mci/ffmpeg_library.h"
#include "platform/mci/mci.h"
#include "platform/mmio/mmio.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

using namespace plat;
using plat_test::DesktopTest;
using testsupport::IsLoaded;
using testsupport::MakeVideo;
using testsupport::TempDrive;
using testsupport::VideoSpec;

namespace {

const char* const kFfmpegLibraries[] = {"libavutil.so", "libswscale.so", "libavcodec.so", "libavformat.so"};

// A program palette whose first and last ten entries name the screen's static colours, with greys between.
PaletteHandle ExplicitStaticsPalette() {
    PaletteEntry entries[256];
    for (int i = 0; i < 256; ++i)
        entries[i] = i < 10 || i >= 246 ? PaletteEntry{static_cast<u8>(i), 0, 0, PC_EXPLICIT}
                                        : PaletteEntry{static_cast<u8>(i), static_cast<u8>(i), static_cast<u8>(i),
                                                       PC_NOCOLLAPSE};
    return CreatePalette(entries, 256);
}

class MciTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        m_parent = Make(WS_VISIBLE | WS_CLIPCHILDREN, {0, 0, 320, 240});
    }
    void TearDown() override {
        for (MciDeviceId id : m_open)
            MciSendCommand(id, MCI_CLOSE, 0, nullptr);
        EXPECT_EQ(MciOpenDeviceCount(), 0);
        DesktopTest::TearDown();
    }

    std::string Video(const std::string& name, const VideoSpec& spec) {
        std::string error;
        EXPECT_TRUE(MakeVideo(m_drive.HostPath(name), spec, &error)) << error;
        return m_drive.Path(name);
    }

    u32 Open(const std::string& element, MciDeviceId* id) {
        MciOpenParms p;
        p.lpstrDeviceType = "AVIVideo";
        p.lpstrElementName = element.c_str();
        p.dwStyle = WS_CHILD;
        p.hWndParent = m_parent;
        const u32 r = MciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_DGV_OPEN_WS | MCI_DGV_OPEN_PARENT, &p);
        *id = p.wDeviceID;
        if (r == 0) {
            m_open.push_back(p.wDeviceID);
            MciSetParms set;
            set.dwTimeFormat = MCI_FORMAT_FRAMES;
            EXPECT_EQ(MciSendCommand(*id, MCI_SET, MCI_SET_TIME_FORMAT, &set), 0u);
        }
        return r;
    }

    static std::uintptr_t Status(MciDeviceId id, u32 item) {
        MciStatusParms p;
        p.dwItem = item;
        EXPECT_EQ(MciSendCommand(id, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, &p), 0u);
        return p.dwReturn;
    }

    // Opens a clip of 50 frames and plays it all full screen, notifying the parent; the full-screen window
    // (none when anything failed), with the log cleared before the play.
    WindowHandle PlayFullScreen(const std::string& name, MciDeviceId* id, MciPlayParms* play) {
        VideoSpec spec;
        spec.frames = 50;
        if (Open(Video(name, spec), id) != 0) return kNoWindow;
        ClearLog();
        play->dwCallback = m_parent;
        play->dwFrom = 0;
        play->dwTo = 50;
        if (MciSendCommand(*id, MCI_PLAY, MCI_NOTIFY | MCI_FROM | MCI_TO | MCI_MCIAVI_PLAY_FULLSCREEN, play) != 0)
            return kNoWindow;
        const WindowHandle full = WindowFromPoint({320, 240});
        return full == m_parent ? kNoWindow : full;
    }

    // Plays the clip of that many frames in the palette, in a window at (100, 50) as large as the clip; where
    // the window lies on the screen.
    Rect PlayInPalette(MciDeviceId id, PaletteHandle palette, u32 frames) {
        MciSetVideoParms set;
        set.dwItem = MCI_DGV_SETVIDEO_PALHANDLE;
        set.dwValue = static_cast<std::uintptr_t>(palette);
        EXPECT_EQ(MciSendCommand(id, MCI_SETVIDEO, MCI_DGV_SETVIDEO_ITEM | MCI_DGV_SETVIDEO_VALUE, &set), 0u);
        const auto window = WindowFromParam(Status(id, MCI_DGV_STATUS_HWND));
        MciWhereParms where;
        EXPECT_EQ(MciSendCommand(id, MCI_WHERE, MCI_DGV_WHERE_SOURCE, &where), 0u);
        MoveWindow(window, 100, 50, where.rc.Width(), where.rc.Height(), true);
        MciPlayParms play;
        play.dwFrom = 0;
        play.dwTo = frames;
        EXPECT_EQ(MciSendCommand(id, MCI_PLAY, MCI_FROM | MCI_TO, &play), 0u);
        PlayOut(id);
        Rect at;
        EXPECT_TRUE(GetWindowRect(window, &at));
        return at;
    }

    // Closes the devices opened, before the palette they were given goes.
    void CloseAll() {
        for (MciDeviceId id : m_open)
            MciSendCommand(id, MCI_CLOSE, 0, nullptr);
        m_open.clear();
    }

    // Runs the message loop on the virtual clock until the device stops playing.
    void PlayOut(MciDeviceId id) {
        for (int guard = 0; guard < 10000 && Status(id, MCI_STATUS_MODE) == MCI_MODE_PLAY; ++guard) {
            Message m;
            if (!GetMessage(&m, kNoWindow, 0, 0)) break;
            DispatchMessage(&m);
        }
    }

    TempDrive m_drive;
    WindowHandle m_parent = kNoWindow;
    std::vector<MciDeviceId> m_open;
};

// FFmpeg's libraries are loaded when the first video opens, not with the program. Without them no video
// opens and the device says why; once they can be loaded, videos open.
TEST_F(MciTest, FfmpegLoadsWhenTheFirstVideoOpens) {
    for (const char* library : kFfmpegLibraries)
        ASSERT_FALSE(IsLoaded(library)) << library << " is loaded before any video opened";
    VideoSpec spec;
    const std::string clip = Video("first.avi", spec);
    MciDeviceId id = 0;
    MciSetFfmpegFolder(m_drive.HostPath("no-libraries").c_str());
    EXPECT_EQ(Open(clip, &id), MCIERR_CANNOT_LOAD_DRIVER);
    EXPECT_EQ(Open(m_drive.Path("missing.avi"), &id), MCIERR_FILE_NOT_FOUND) << "a missing file is missing";
    EXPECT_EQ(MciOpenDeviceCount(), 0);
    char text[512];
    EXPECT_TRUE(MciGetErrorString(MCIERR_CANNOT_LOAD_DRIVER, text, sizeof text));
    EXPECT_NE(std::strstr(text, "FFmpeg"), nullptr) << text;
    for (const char* library : kFfmpegLibraries)
        EXPECT_FALSE(IsLoaded(library)) << library;

    MciSetFfmpegFolder(nullptr);
    ASSERT_EQ(Open(clip, &id), 0u);
    EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 10u);
    for (const char* library : kFfmpegLibraries)
        EXPECT_TRUE(IsLoaded(library)) << library;
}

// Each codec of the period, in its container, opens with its size and its length in frames, and a play
// to the end leaves the position at the length.
TEST_F(MciTest, CodecsOpenAndPlayToTheirEnd) {
    const struct {
        const char* file;
        const char* codec;
    } cases[] = {{"cinepak.avi", "cinepak"}, {"video1.avi", "msvideo1"}, {"anim.mov", "qtrle"}, {"rpza.mov", "rpza"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        VideoSpec spec;
        spec.codec = c.codec;
        spec.frames = 12;
        MciDeviceId id = 0;
        ASSERT_EQ(Open(Video(c.file, spec), &id), 0u);
        EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 12u);
        EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 0u);
        MciWhereParms where;
        ASSERT_EQ(MciSendCommand(id, MCI_WHERE, MCI_DGV_WHERE_SOURCE, &where), 0u);
        EXPECT_EQ(where.rc, (Rect{0, 0, 64, 48}));
        const auto window = WindowFromParam(Status(id, MCI_DGV_STATUS_HWND));
        EXPECT_TRUE(IsWindow(window));
        EXPECT_EQ(GetParent(window), m_parent);
        EXPECT_FALSE(IsWindowVisible(window));

        MciPlayParms play;
        play.dwFrom = 0;
        play.dwTo = 12;
        ASSERT_EQ(MciSendCommand(id, MCI_PLAY, MCI_FROM | MCI_TO, &play), 0u);
        EXPECT_TRUE(IsWindowVisible(window)) << "a play shows the window";
        EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_PLAY);
        PlayOut(id);
        EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
        EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 12u);
    }
}

// The picture lands in the window in the palette given: a red clip shows the palette's red.
TEST_F(MciTest, FramesAreDrawnInTheGivenPalette) {
    VideoSpec spec;
    spec.source = "color=c=red";
    spec.frames = 4;
    MciDeviceId id = 0;
    ASSERT_EQ(Open(Video("red.avi", spec), &id), 0u);
    PaletteEntry entries[256];
    for (int i = 0; i < 256; ++i)
        entries[i] = {static_cast<u8>(i), static_cast<u8>(i), static_cast<u8>(i), PC_NOCOLLAPSE};
    entries[77] = {255, 0, 0, PC_NOCOLLAPSE};
    const PaletteHandle palette = CreatePalette(entries, 256);
    const Rect at = PlayInPalette(id, palette, 4);
    const Screen* screen = GetScreen();
    const PaletteEntry& shown = screen->Entry(screen->PixelAt(at.left + 32, at.top + 24));
    EXPECT_GT(shown.red, 200);
    EXPECT_LT(shown.green, 40);
    EXPECT_LT(shown.blue, 40);
    CloseAll();
    DeleteObject(palette);
}

// Palettes given in turn, to new devices and to one device again, each show their own red: greys with red at
// one entry, then at another (where the first palette had red, a grey), then the first again.
TEST_F(MciTest, EachPaletteGivenInTurnShowsItsOwnColours) {
    VideoSpec spec;
    spec.source = "color=c=red";
    spec.frames = 2;
    const std::string clip = Video("red2.avi", spec);
    MciDeviceId kept = 0;
    ASSERT_EQ(Open(clip, &kept), 0u);
    for (const int red : {77, 140, 77, 200}) {
        SCOPED_TRACE(red);
        PaletteEntry entries[256];
        for (int i = 0; i < 256; ++i)
            entries[i] = {static_cast<u8>(i), static_cast<u8>(i), static_cast<u8>(i), PC_NOCOLLAPSE};
        entries[red] = {255, 0, 0, PC_NOCOLLAPSE};
        const PaletteHandle palette = CreatePalette(entries, 256);
        const auto showsRed = [&](MciDeviceId id) {
            const Rect at = PlayInPalette(id, palette, 2);
            const Screen* screen = GetScreen();
            const PaletteEntry& shown = screen->Entry(screen->PixelAt(at.left + 32, at.top + 24));
            return shown.red > 200 && shown.green < 40 && shown.blue < 40;
        };
        MciDeviceId fresh = 0;
        ASSERT_EQ(Open(clip, &fresh), 0u);
        EXPECT_TRUE(showsRed(fresh)) << "a new device";
        MciSendCommand(fresh, MCI_CLOSE, 0, nullptr);
        m_open.erase(std::remove(m_open.begin(), m_open.end(), fresh), m_open.end());
        EXPECT_TRUE(showsRed(kept)) << "the device kept open";
        DeleteObject(palette);
    }
    CloseAll();
}

// Columns of red and cyan, one pixel wide, over a red bottom half keep their colours in every codec: a
// palettised frame (QuickTime Graphics, raw 8-bit, MS RLE) goes through its own palette, and an entry of the
// program palette that names a static colour counts as that colour.
TEST_F(MciTest, ColumnsKeepTheirColoursInThePaletteGiven) {
    const std::string cyan = "(mod(X,2)*lt(Y,H/2))";
    const std::string columns = "format=rgb24,geq=r='255-255*" + cyan + "':g='255*" + cyan + "':b='255*" + cyan + "'";
    const std::string toPalette = ",split[a][b];[a]palettegen[p];[b][p]paletteuse";
    const struct {
        const char* file;
        const char* codec; // null: our MS RLE writer
        std::string filters;
        const char* pixelFormat;
    } cases[] = {{"smc.mov", "smc", columns + toPalette, ""},
                 {"pal8.avi", "rawvideo", columns + toPalette, "pal8"},
                 {"rle.avi", nullptr, "", ""},
                 {"rgb.mov", "qtrle", columns, "rgb24"}};
    constexpr int kWidth = 64, kHeight = 48, kFrames = 4;
    const PaletteHandle palette = ExplicitStaticsPalette();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string element;
        if (c.codec == nullptr) {
            std::vector<std::vector<u8>> rows(kHeight, std::vector<u8>(kWidth, 0));
            for (int y = 0; y < kHeight / 2; ++y)
                for (int x = 1; x < kWidth; x += 2)
                    rows[y][x] = 1;
            m_drive.Write(c.file, testsupport::WriteRleAvi(kWidth, kHeight, kFrames, {0xFF0000, 0x00FFFF}, rows));
            element = m_drive.Path(c.file);
        } else {
            VideoSpec spec;
            spec.codec = c.codec;
            spec.source = "color=c=black:duration=1";
            spec.filters = c.filters;
            spec.pixelFormat = c.pixelFormat;
            spec.frames = kFrames;
            element = Video(c.file, spec);
        }
        MciDeviceId id = 0;
        ASSERT_EQ(Open(element, &id), 0u);
        const Rect at = PlayInPalette(id, palette, kFrames);
        const Screen* screen = GetScreen();
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const PaletteEntry& e = screen->Entry(screen->PixelAt(at.left + x, at.top + y));
                const bool red = x % 2 == 0 || y >= kHeight / 2;
                if (e.red != (red ? 255 : 0) || e.green != (red ? 0 : 255) || e.blue != (red ? 0 : 255)) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "of " << kWidth * kHeight << " pixels";
        CloseAll();
    }
    DeleteObject(palette);
}

// A play with MCI_NOTIFY tells its callback window how it ended: at its end, superseded by another play,
// or aborted by a stop; a seek moves the position and stops.
TEST_F(MciTest, NotificationsAndSeeks) {
    VideoSpec spec;
    spec.frames = 20;
    MciDeviceId id = 0;
    ASSERT_EQ(Open(Video("n.avi", spec), &id), 0u);
    ClearLog();
    MciPlayParms play;
    play.dwCallback = m_parent;
    play.dwFrom = 15;
    play.dwTo = 20;
    ASSERT_EQ(MciSendCommand(id, MCI_PLAY, MCI_NOTIFY | MCI_FROM | MCI_TO, &play), 0u);
    PlayOut(id);
    Pump();
    auto notes = Only({MM_MCINOTIFY});
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].wParam, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(notes[0].lParam, static_cast<LParam>(id));

    ClearLog();
    play.dwFrom = 0;
    ASSERT_EQ(MciSendCommand(id, MCI_PLAY, MCI_NOTIFY | MCI_FROM | MCI_TO, &play), 0u);
    ASSERT_EQ(MciSendCommand(id, MCI_PLAY, MCI_NOTIFY | MCI_FROM | MCI_TO, &play), 0u);
    ASSERT_EQ(MciSendCommand(id, MCI_STOP, 0, nullptr), 0u);
    Pump();
    notes = Only({MM_MCINOTIFY});
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].wParam, MCI_NOTIFY_SUPERSEDED);
    EXPECT_EQ(notes[1].wParam, MCI_NOTIFY_ABORTED);

    MciSeekParms seek;
    seek.dwTo = 7;
    ASSERT_EQ(MciSendCommand(id, MCI_SEEK, MCI_TO | MCI_WAIT, &seek), 0u);
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 7u);
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
    seek.dwTo = 21;
    EXPECT_EQ(MciSendCommand(id, MCI_SEEK, MCI_TO | MCI_WAIT, &seek), MCIERR_OUTOFRANGE);
    seek.dwTo = static_cast<u32>(-1);
    EXPECT_EQ(MciSendCommand(id, MCI_SEEK, MCI_TO | MCI_WAIT, &seek), MCIERR_OUTOFRANGE);
    play.dwFrom = 10;
    play.dwTo = 5;
    EXPECT_EQ(MciSendCommand(id, MCI_PLAY, MCI_FROM | MCI_TO, &play), MCIERR_OUTOFRANGE);
}

// A full-screen play covers the screen and ends early when the user clicks.
TEST_F(MciTest, FullScreenPlayEndsOnAClick) {
    MciDeviceId id = 0;
    MciPlayParms play;
    const WindowHandle full = PlayFullScreen("f.avi", &id, &play);
    ASSERT_NE(full, kNoWindow);
    SendMessage(full, WM_LBUTTONDOWN, 0, 0);
    EXPECT_FALSE(IsWindow(full));
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
    Pump();
    const auto notes = Only({MM_MCINOTIFY});
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].wParam, MCI_NOTIFY_ABORTED);
}

// A play in the window that follows a full-screen play still running takes over: the full-screen window
// goes, the first play is superseded, and the frames are drawn in the playback window.
TEST_F(MciTest, PlayInTheWindowTakesOverFromFullScreen) {
    MciDeviceId id = 0;
    MciPlayParms play;
    const WindowHandle full = PlayFullScreen("g.avi", &id, &play);
    ASSERT_NE(full, kNoWindow);
    ASSERT_EQ(MciSendCommand(id, MCI_PLAY, MCI_FROM | MCI_TO, &play), 0u);
    EXPECT_FALSE(IsWindow(full));
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_PLAY);
    EXPECT_TRUE(IsWindowVisible(WindowFromParam(Status(id, MCI_DGV_STATUS_HWND))));
    Pump();
    const auto notes = Only({MM_MCINOTIFY});
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].wParam, MCI_NOTIFY_SUPERSEDED);
    PlayOut(id);
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 50u);
}

// Files that are missing, not video or damaged fail with the device's errors and leave nothing open.
TEST_F(MciTest, BadFilesGiveErrors) {
    MciDeviceId id = 0;
    EXPECT_EQ(Open(m_drive.Path("missing.avi"), &id), MCIERR_FILE_NOT_FOUND);
    m_drive.Write("text.avi", std::string(100, 'x'));
    EXPECT_EQ(Open(m_drive.Path("text.avi"), &id), MCIERR_INVALID_FILE);
    m_drive.Write("empty.avi", "");
    EXPECT_EQ(Open(m_drive.Path("empty.avi"), &id), MCIERR_INVALID_FILE);

    VideoSpec spec;
    Video("good.avi", spec);
    const std::string good = m_drive.Read("good.avi");
    ASSERT_GT(good.size(), 1000u);
    // Cut short, and with its frame data overwritten: opens fail cleanly or plays end.
    for (std::size_t keep : {std::size_t{12}, std::size_t{200}, good.size() / 2}) {
        m_drive.Write("cut.avi", good.substr(0, keep));
        if (Open(m_drive.Path("cut.avi"), &id) == 0) {
            MciPlayParms play;
            MciSendCommand(id, MCI_PLAY, 0, &play);
            PlayOut(id);
        }
    }
    std::string noisy = good;
    for (std::size_t i = 600; i < noisy.size(); i += 7)
        noisy[i] = static_cast<char>(noisy[i] * 31 + 17);
    m_drive.Write("noisy.avi", noisy);
    if (Open(m_drive.Path("noisy.avi"), &id) == 0) {
        MciPlayParms play;
        MciSendCommand(id, MCI_PLAY, 0, &play);
        PlayOut(id);
    }
    MciOpenParms wrongType;
    wrongType.lpstrDeviceType = "waveaudio";
    wrongType.lpstrElementName = "x.avi";
    EXPECT_EQ(MciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, &wrongType), MCIERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(MciSendCommand(999, MCI_PLAY, 0, nullptr), MCIERR_INVALID_DEVICE_ID);
    char text[512];
    EXPECT_TRUE(MciGetErrorString(MCIERR_INVALID_FILE, text, sizeof text));
    EXPECT_FALSE(MciGetErrorString(12345, text, sizeof text));
}

// A QuickTime file of 133 bytes whose chunk-offset table counts 134 million entries: FFmpeg may not take
// room for them, and the open fails.
TEST_F(MciTest, AHeaderCountFarBeyondTheFileTakesNoRoomForIt) {
    if (!testsupport::AllocationProbe::Available()) GTEST_SKIP() << "allocations cannot be seen in this build";
    const unsigned char kMovie[] = {
        0,   0,   0,   20,  102, 116, 121, 112, 0, 0,   0,   0,   0,   0,   0,   0,   0,   0,   0, 2,   0,   0, 2,
        81,  116, 114, 97,  107, 0,   0,   0,   92, 116, 107, 104, 100, 0,   0,   0,   1,   234, 0, 0,   0,   194,
        0,   0,   2,   6,   0,   0,   0,   20,  115, 116, 99, 111, 0,   0,   194, 0,   0,   2,   6, 0,   0,   0,
        20,  115, 116, 99,  111, 0,   0,   0,   0,   8,   0,  0,   0,   0,   8,   0,   0,   0,   0, 0,   0,   0,
        0,   48,  122, 0,   0,   0,   0,   0,   0,   0,   0,  0,   0,   0,   4,   0,   0,   2,   178, 0, 0,   1,
        234, 0,   0,   0,   194, 0,   0,   2,   6,   0,   0,  0,   20,  115, 116, 99,  111, 0,   0,   0, 0,   8};
    m_drive.Write("stco.mov", std::string(reinterpret_cast<const char*>(kMovie), sizeof kMovie));
    MciDeviceId id = 0;
    u32 result = 0;
    const std::size_t largest =
        testsupport::AllocationProbe::LargestDuring([&] { result = Open(m_drive.Path("stco.mov"), &id); });
    EXPECT_EQ(result, MCIERR_INVALID_FILE);
    EXPECT_LE(largest, kFfmpegLargestBlock);
}

// A header may name a frame of 4096 x 4096 in a file of a few hundred KB: opening it takes no room for the
// frame, which comes with the first frame decoded.
TEST_F(MciTest, AFrameTakesRoomOnlyWhenItIsDecoded) {
    if (!testsupport::AllocationProbe::Available()) GTEST_SKIP() << "allocations cannot be seen in this build";
    constexpr int kSide = 4096;
    constexpr std::size_t kFrame = std::size_t{kSide} * kSide; // a byte a pixel
    m_drive.Write("big.avi", testsupport::WriteRleAvi(kSide, kSide, 1));
    MciDeviceId id = 0;
    u32 result = 1;
    const std::size_t opened =
        testsupport::AllocationProbe::HeldAfter([&] { result = Open(m_drive.Path("big.avi"), &id); });
    ASSERT_EQ(result, 0u);
    EXPECT_LT(opened, kFrame / 8);

    const auto window = WindowFromParam(Status(id, MCI_DGV_STATUS_HWND));
    MoveWindow(window, 10, 10, 64, 48, true);
    ShowWindow(window, SW_SHOW);
    MciSeekParms seek;
    seek.dwTo = 0;
    const std::size_t shown = testsupport::AllocationProbe::HeldAfter(
        [&] { EXPECT_EQ(MciSendCommand(id, MCI_SEEK, MCI_TO | MCI_WAIT, &seek), 0u); });
    EXPECT_GE(shown, kFrame);
    Rect at;
    ASSERT_TRUE(GetWindowRect(window, &at));
    const Screen* screen = GetScreen();
    const PaletteEntry left = screen->Entry(screen->PixelAt(at.left + 5, at.top + 20));
    EXPECT_GT(left.red, 200);
    EXPECT_LT(left.green, 60);
}

// Every video a title names may have its device open: past the bound an open fails as if memory ran out,
// and a close makes room again.
TEST_F(MciTest, OpenDevicesAreBounded) {
    m_drive.Write("clip.avi", testsupport::WriteRleAvi(16, 16, 2));
    const std::string clip = m_drive.Path("clip.avi");
    MciDeviceId id = 0;
    for (int i = 0; i < kMciMaxDevices; ++i)
        ASSERT_EQ(Open(clip, &id), 0u) << i;
    for (int again = 0; again < 3; ++again)
        EXPECT_EQ(Open(clip, &id), MCIERR_OUT_OF_MEMORY);
    EXPECT_EQ(MciOpenDeviceCount(), kMciMaxDevices);
    char text[512];
    EXPECT_TRUE(MciGetErrorString(MCIERR_OUT_OF_MEMORY, text, sizeof text));

    const MciDeviceId closed = m_open.front();
    ASSERT_EQ(MciSendCommand(closed, MCI_CLOSE, 0, nullptr), 0u);
    m_open.erase(m_open.begin());
    ASSERT_EQ(Open(clip, &id), 0u);
    EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 2u);
    EXPECT_EQ(std::count(m_open.begin(), m_open.end(), id), 1) << "a new device has an id of its own";
}

// MS RLE, the codec of the period that ffmpeg does not write: a hand-made clip decodes into the palette.
TEST_F(MciTest, MsRleClipDecodes) {
    m_drive.Write("rle.avi", testsupport::WriteRleAvi(64, 48, 5));
    MciDeviceId id = 0;
    ASSERT_EQ(Open(m_drive.Path("rle.avi"), &id), 0u);
    EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 5u);
    const auto window = WindowFromParam(Status(id, MCI_DGV_STATUS_HWND));
    MoveWindow(window, 10, 10, 64, 48, true);
    MciPlayParms play;
    play.dwFrom = 0;
    play.dwTo = 5;
    ASSERT_EQ(MciSendCommand(id, MCI_PLAY, MCI_FROM | MCI_TO, &play), 0u);
    PlayOut(id);
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 5u);
    Rect at;
    ASSERT_TRUE(GetWindowRect(window, &at));
    const Screen* screen = GetScreen();
    const PaletteEntry left = screen->Entry(screen->PixelAt(at.left + 5, at.top + 20));
    const PaletteEntry right = screen->Entry(screen->PixelAt(at.left + 60, at.top + 20));
    EXPECT_GT(left.red, 200);
    EXPECT_LT(left.green, 60);
    EXPECT_GT(right.green, 200);
    EXPECT_LT(right.red, 60);
}

} // namespace
