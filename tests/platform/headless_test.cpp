/*
 * Exercises the headless backend: scripted input on a virtual clock, the frame put together from
 * presented areas, and the PNG files written from it. The HeadlessTest cases load script text into
 * the fixture's backend and then pump messages or let time pass so that the events take effect.
 * The frame test instead opens a backend of its own on a small screen, to control each
 * presentation. The PNG test writes one picture in two ways and checks the files with libpng and
 * zlib rather than with the code that wrote them.
 */
#include "desktop_fixture.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <png.h>
#include <string>
#include <vector>
#include <zlib.h>

using namespace plat;
using plat_test::DesktopTest;

namespace {

class HeadlessTest : public DesktopTest {};

TEST_F(HeadlessTest, ScriptEventsArriveAtTheirTimes) {
    Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    Pump();
    const u32 start = GetTickCount();
    // The later event is listed first, so the queue has to order by time and not by line. Times
    // count from the moment of loading: 100 becomes start + 100. The comment and the blank line
    // queue nothing.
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
    // A file left by an earlier run would let the checks below pass without a new screenshot.
    std::remove(path.c_str());
    Script("0 screenshot " + path + "\n");
    PresentScreen();
    Pump();
    std::ifstream f(path, std::ios::binary);
    ASSERT_TRUE(f.good());
    char sig[8] = {};
    f.read(sig, 8);
    // A PNG file starts with one non-text byte followed by the letters PNG, hence the skip of one.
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
    // Changing the palette between the two presentations recolours index 100, but the left half
    // already shown must stay red (200 is 0xC8) while the right half comes out blue.
    screen.SetPaletteEntries(100, 1, &blue);
    backend.Present(screen, {4, 0, 8, 4}, {});
    EXPECT_EQ(backend.FramePixel(1, 1), 0xFFC80000u);
    EXPECT_EQ(backend.FramePixel(5, 1), 0xFF0000C8u);
    // Painted but not presented: the frame keeps what was presented.
    screen.SetPaletteEntries(101, 1, &green);
    screen.Fill(Rect{0, 0, 8, 4}, 101);
    EXPECT_EQ(backend.FramePixel(5, 1), 0xFF0000C8u);
    // A hundred presentations of the top two rows may merge into one piece of work, yet each still
    // counts: 2 before, 100 here and 1 after make the 103 checked below.
    for (int i = 0; i < 100; ++i) backend.Present(screen, {0, 0, 8, 2}, {});
    // Right and bottom edges are exclusive, so this covers columns 2 to 7 of rows 2 and 3, and the
    // caret is the single pixel (6, 3). Pixel (1, 3) lies outside and keeps the red of the first
    // presentation.
    backend.Present(screen, {2, 2, 8, 4}, {Rect{6, 3, 7, 4}});
    EXPECT_EQ(backend.FramePixel(1, 1), 0xFF00C800u);
    EXPECT_EQ(backend.FramePixel(1, 3), 0xFFC80000u);
    EXPECT_EQ(backend.FramePixel(3, 3), 0xFF00C800u);
    // The caret inverts the palette index, not the colour: 101 ^ 0xFF is 154, and the pixel takes
    // that entry's colour.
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
    // Unquoted names lose the blanks around them and a trailing carriage return but keep double
    // blanks inside. Quotes preserve a leading blank, and nothing may follow the closing quote.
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
    // Both lines are well formed, so the script loads; the missing folders only show when the
    // files are written, and then they raise the count instead of stopping the run.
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
    // PeekMessage does not wait, so the clock moves only through LetTimePass. The limit of 1000
    // passes ends the loop if the event never arrives.
    while (!PeekMessage(&m, kNoWindow, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE) && passes < 1000) {
        LetTimePass();
        ++passes;
        EXPECT_LE(GetTickCount(), start + 40);
    }
    // The peeks at offsets 0 to 39 find nothing and each is followed by one pass, so the 41st
    // peek, at offset 40, gets the event.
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

namespace png_file {

// A file that cannot be opened gives an empty string, which RowFilters turns into an empty list.
std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The filter byte before each row, from the file's image data inflated.
std::vector<int> RowFilters(const std::string& file, int width, int height) {
    std::string data;
    // After the 8 signature bytes each chunk has a 4-byte big-endian length, a 4-byte type, its
    // data and a 4-byte checksum, so the next one starts 12 + length further on. A header chunk of
    // 13 bytes at offset 8 leads to offset 33. The image data may be split over several IDAT
    // chunks that form one zlib stream, so they are joined before inflating.
    for (std::size_t at = 8; at + 12 <= file.size();) {
        // Going through unsigned char keeps bytes of 0x80 and above from being sign-extended into
        // the length.
        const auto byte = [&](std::size_t i) { return static_cast<u32>(static_cast<unsigned char>(file[i])); };
        const u32 length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
        if (file.compare(at + 4, 4, "IDAT") == 0) data += file.substr(at + 8, length);
        at += 12 + length;
    }
    // Each row is one filter byte plus three bytes a pixel: 121 bytes for a width of 40, so 30
    // rows inflate to 3630. Any other total returns an empty list.
    const std::size_t stride = static_cast<std::size_t>(width) * 3 + 1;
    std::vector<unsigned char> rows(stride * height);
    uLongf size = rows.size();
    if (uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(data.data()), data.size()) != Z_OK ||
        size != rows.size())
        return {};
    std::vector<int> filters;
    for (int y = 0; y < height; ++y) filters.push_back(rows[y * stride]);
    return filters;
}

// The file's pixels as 0xFFRRGGBB, read with the PNG library.
std::vector<u32> ReadPixels(const std::string& path, int width, int height) {
    std::vector<u32> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here with a nonzero value, which skips the reading and
    // goes on to the cleanup. The caller then gets fewer pixels than expected and its comparison
    // fails.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_read_info(png, info);
        // A picture of another size yields no pixels, and the row buffer below is sized for
        // exactly this width at three bytes a pixel.
        if (static_cast<int>(png_get_image_width(png, info)) == width &&
            static_cast<int>(png_get_image_height(png, info)) == height) {
            std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
            for (int y = 0; y < height; ++y) {
                png_read_row(png, row.data(), nullptr);
                for (int x = 0; x < width; ++x)
                    out.push_back(0xFF000000u | u32{row[x * 3]} << 16 | u32{row[x * 3 + 1]} << 8 | row[x * 3 + 2]);
            }
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return out;
}

} // namespace png_file

// A picture's rows written unfiltered read back as the same pixels as rows the library filters.
TEST(PngFile, RowsWrittenUnfilteredReadBackAlike) {
    // The left 20 columns are flat and the rest is a gradient, which gives the library's filters
    // something to gain. The largest values, 39 * 6 = 234 and 29 * 8 = 232, still fit a byte;
    // pixel (20, 1) is 0xFF780840.
    constexpr int kWidth = 40, kHeight = 30;
    std::vector<u32> picture;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            picture.push_back(x < 20 ? 0xFF102030u : 0xFF000000u | u32(x * 6) << 16 | u32(y * 8) << 8 | 0x40);
    const std::string adaptive = ::testing::TempDir() + "platform_png_adaptive.png";
    const std::string none = ::testing::TempDir() + "platform_png_none.png";
    std::string error;
    ASSERT_TRUE(WritePng(adaptive, picture.data(), kWidth, kHeight, &error)) << error;
    ASSERT_TRUE(WritePng(none, picture.data(), kWidth, kHeight, &error, PngFilter::None)) << error;
    EXPECT_EQ(png_file::ReadPixels(adaptive, kWidth, kHeight), picture);
    EXPECT_EQ(png_file::ReadPixels(none, kWidth, kHeight), picture);
    // Equal pixels alone would not show that the filter choice took effect, so the filter bytes
    // are read as well. Type 0 means unfiltered: all 30 rows must have it here, and at least one
    // row must not in the other file.
    const std::vector<int> unfiltered = png_file::RowFilters(png_file::ReadAll(none), kWidth, kHeight);
    ASSERT_EQ(unfiltered.size(), static_cast<std::size_t>(kHeight));
    EXPECT_EQ(std::count(unfiltered.begin(), unfiltered.end(), 0), kHeight);
    const std::vector<int> filtered = png_file::RowFilters(png_file::ReadAll(adaptive), kWidth, kHeight);
    ASSERT_EQ(filtered.size(), static_cast<std::size_t>(kHeight));
    EXPECT_LT(std::count(filtered.begin(), filtered.end(), 0), kHeight) << "the gradient is filtered";
    std::remove(adaptive.c_str());
    std::remove(none.c_str());
}
