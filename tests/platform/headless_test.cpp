#include "desktop_fixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace plat;
using plat_test::DesktopTest;

namespace {

class HeadlessTest : public DesktopTest {};

TEST_F(HeadlessTest, ScriptEventsArriveAtTheirTimes) {
    Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    Pump();
    const u32 start = GetTickCount();
    Script("# comment\n\n250 move 5 6\n100 move 1 2\n");
    Message m;
    ASSERT_TRUE(GetMessage(&m, kNoWindow, WM_MOUSEMOVE, WM_MOUSEMOVE));
    EXPECT_EQ(m.time, start + 100);
    EXPECT_EQ(m.pt, (Point{1, 2}));
    ASSERT_TRUE(GetMessage(&m, kNoWindow, WM_MOUSEMOVE, WM_MOUSEMOVE));
    EXPECT_EQ(m.time, start + 250);
    EXPECT_EQ(GetTickCount(), start + 250) << "the clock moved only as far as needed";
}

TEST_F(HeadlessTest, BadScriptsQueueNothingAndSayWhy) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"10 move 1", "line 1: move needs x and y"},
        {"0 move 1 2\nx move 1 2", "line 2: the time must be a number"},
        {"-5 move 1 2", "line 1: the time must be"},
        {"5 jump", "line 1: unknown command \"jump\""},
        {"5 down thumb 1 2", "line 1: the button must be"},
        {"5 key NOSUCHKEY", "line 1: unknown key"},
        {"5 key F25", "line 1: unknown key"},
        {"5 move 99999 0", "line 1: move needs x and y"},
        {"5 char 0x100", "line 1: char needs one character"},
        {"5", "line 1: a command must follow"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(m_backend.LoadScript(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
        EXPECT_FALSE(m_backend.HasPendingEvents());
    }
}

TEST_F(HeadlessTest, TheScreenGoesToAPngFile) {
    Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    Pump();
    const std::string path = ::testing::TempDir() + "platform_screen.png";
    std::remove(path.c_str());
    Script("0 screenshot " + path + "\n");
    PresentScreen();
    Pump();
    std::ifstream f(path, std::ios::binary);
    ASSERT_TRUE(f.good());
    char sig[8] = {};
    f.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    std::string error;
    EXPECT_FALSE(m_backend.WriteScreenshot("/nonexistent-dir/x.png", &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
}

// The frame shows each area in the colours and with the caret it was presented with, and what the screen
// holds since then only once it is presented; presentations of the same area pile up into one.
TEST(HeadlessFrame, EachPresentationShowsItsAreaAsItWasThen) {
    Screen screen(8, 4);
    HeadlessBackend backend;
    ASSERT_TRUE(backend.Open(screen));
    // Nothing presented yet: black, and all of it.
    EXPECT_EQ(backend.FramePixel(7, 3), 0xFF000000u);
    EXPECT_EQ(backend.Frame().size(), 32u);
    const PaletteEntry red{200, 0, 0, 0}, blue{0, 0, 200, 0}, green{0, 200, 0, 0};
    screen.SetPaletteEntries(100, 1, &red);
    screen.Fill(Rect{0, 0, 8, 4}, 100);
    backend.Present(screen, {0, 0, 4, 4}, {});
    screen.SetPaletteEntries(100, 1, &blue);
    backend.Present(screen, {4, 0, 8, 4}, {});
    EXPECT_EQ(backend.FramePixel(1, 1), 0xFFC80000u);
    EXPECT_EQ(backend.FramePixel(5, 1), 0xFF0000C8u);
    // Painted but not presented: the frame keeps what was presented.
    screen.SetPaletteEntries(101, 1, &green);
    screen.Fill(Rect{0, 0, 8, 4}, 101);
    EXPECT_EQ(backend.FramePixel(5, 1), 0xFF0000C8u);
    for (int i = 0; i < 100; ++i) backend.Present(screen, {0, 0, 8, 2}, {});
    backend.Present(screen, {2, 2, 8, 4}, {Rect{6, 3, 7, 4}});
    EXPECT_EQ(backend.FramePixel(1, 1), 0xFF00C800u);
    EXPECT_EQ(backend.FramePixel(1, 3), 0xFFC80000u);
    EXPECT_EQ(backend.FramePixel(3, 3), 0xFF00C800u);
    EXPECT_EQ(backend.FramePixel(6, 3), screen.ArgbOf(101 ^ 0xFF));
    EXPECT_EQ(backend.Frame()[3 * 8 + 7], 0xFF00C800u);
    EXPECT_EQ(backend.PresentCount(), 103u);
    // Opened again, of the same size: black again until presented.
    ASSERT_TRUE(backend.Open(screen));
    EXPECT_EQ(backend.FramePixel(1, 1), 0xFF000000u);
}

// A screenshot's file is the rest of its line, blanks inside included, or a name in double quotes; a file that
// cannot be written is counted.
TEST_F(HeadlessTest, ScreenshotNamesTakeTheRestOfTheLine) {
    Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    Pump();
    const std::string folder = ::testing::TempDir() + "screen shots of a run";
    std::filesystem::create_directories(folder);
    const struct {
        std::string line;
        std::string file; // empty: the line is refused
    } cases[] = {
        {"0 screenshot " + folder + "/first page.png", folder + "/first page.png"},
        {"0 screenshot   " + folder + "/two  blanks.png  \r", folder + "/two  blanks.png"},
        {"0 screenshot \"" + folder + "/ quoted .png\"", folder + "/ quoted .png"},
        {"0 screenshot \"" + folder + "/x.png\" more", ""},
        {"0 screenshot \"\"", ""},
        {"0 screenshot   ", ""},
    };
    for (const auto& c : cases) {
        std::string error;
        if (c.file.empty()) {
            EXPECT_FALSE(m_backend.LoadScript(c.line, &error)) << c.line;
            EXPECT_NE(error.find("screenshot needs a file name"), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(m_backend.LoadScript(c.line, &error)) << c.line << ": " << error;
        PresentScreen();
        Pump();
        EXPECT_TRUE(std::filesystem::exists(c.file)) << c.line;
    }
    EXPECT_EQ(m_backend.FailedScreenshots(), 0u);
    Script("0 screenshot " + folder + "/no such folder/x.png\n0 screenshot /nonexistent-dir/y.png\n");
    Pump();
    EXPECT_EQ(m_backend.FailedScreenshots(), 2u);
    std::filesystem::remove_all(folder);
}

// A program that spins (its idle pass keeps working) sees the clock move on a millisecond a pass, whether or
// not anything is due, and the script's events still come at their times.
TEST_F(HeadlessTest, ASpinningProgramSeesTheClockMoveOnAMillisecondAPass) {
    Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    Pump();
    u32 start = GetTickCount();
    for (int pass = 1; pass <= 5; ++pass) {
        LetTimePass();
        EXPECT_EQ(GetTickCount(), start + pass * HeadlessBackend::kSpinMs) << "nothing due";
    }
    start = GetTickCount();
    Script("40 move 1 2\n");
    Message m;
    int passes = 0;
    while (!PeekMessage(&m, kNoWindow, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE) && passes < 1000) {
        LetTimePass();
        ++passes;
        EXPECT_LE(GetTickCount(), start + 40);
    }
    EXPECT_EQ(passes, 40);
    EXPECT_EQ(m.time, start + 40);
    EXPECT_EQ(GetTickCount(), start + 40);
}

TEST_F(HeadlessTest, FramesAdvanceTheVirtualClock) {
    const u32 start = GetTickCount();
    WaitForNextFrame();
    EXPECT_EQ(GetTickCount(), start + HeadlessBackend::kFrameMs);
}

} // namespace
