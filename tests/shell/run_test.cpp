// The program run whole on the sample title: headless with scripted clicks, and in a window under a
// virtual X display.
#include "headless_desktop.h"
#include "program_run.h"
#include "platform/window/single_instance.h"
#include "platform/window/window_manager.h"
#include "sample_print.h"
#include "sample_results_pages.h"
#include "sample_briefs_page.h"
#include "sample_common.h"
#include "sample_films.h"
#include "sample_gallery_page.h"
#include "sample_games_page.h"
#include "sample_index_page.h"
#include "sample_letters.h"
#include "sample_news_actions.h"
#include "sample_news_page.h"
#include "sample_search_page.h"
#include "sample_timeline_page.h"
#include "sample_title.h"
#include "sample_video.h"
#include "virtual_display.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <png.h>
#include <set>
#include <sstream>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The display libraries that SDL loads leave their own allocations behind at exit.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

namespace {

namespace fs = std::filesystem;
using sampletitle::NavigationButtons;

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    sampletitle::Colour At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

bool ReadPng(const std::string& path, Image* out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    out->width = static_cast<int>(image.width);
    out->height = static_cast<int>(image.height);
    out->rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr) != 0;
}

bool Same(sampletitle::Colour a, sampletitle::Colour b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// How many pixels of the picture the screenshot does not show with its top-left corner at (x, y) on the
// screen, or within a few pixels of it (where the window's frame puts its client area), each pixel drawn
// zoom times larger. A film's pixel shows as the palette's grey nearest its own (within a step of the
// palette's greys); any other picture's pixel exactly.
int Misses(const Image& image, int x, int y, const sampletitle::Picture& picture, int zoom = 1, bool film = false) {
    const auto at = [&](int ox, int oy) {
        int misses = 0;
        for (int py = 0; py < picture.m_Height; ++py)
            for (int px = 0; px < picture.m_Width; ++px) {
                const int sx = ox + px * zoom + zoom / 2, sy = oy + py * zoom + zoom / 2;
                if (sx < 0 || sy < 0 || sx >= image.width || sy >= image.height) {
                    ++misses;
                    continue;
                }
                const sampletitle::Colour c = image.At(sx, sy);
                const std::uint32_t want = picture.m_Pixels[static_cast<std::size_t>(py * picture.m_Width + px)];
                if (!film) {
                    misses += !Same(c, {std::uint8_t(want >> 16), std::uint8_t(want >> 8), std::uint8_t(want)});
                    continue;
                }
                const int grey = sampletitle::FilmGrey(want);
                misses += std::abs(c.r - grey) > 12 || std::abs(c.g - grey) > 12 || std::abs(c.b - grey) > 12;
            }
        return misses;
    };
    const int slack = zoom == 1 ? 4 : 0;
    int fewest = picture.m_Width * picture.m_Height;
    for (int dy = -slack; dy <= slack; ++dy)
        for (int dx = -slack; dx <= slack; ++dx) fewest = std::min(fewest, at(x + dx, y + dy));
    return fewest;
}
// The part (l, t)-(r, b) of a picture.
sampletitle::Picture Crop(const sampletitle::Picture& p, int l, int t, int r, int b) {
    sampletitle::Picture part(r - l, b - t, {0, 0, 0});
    part.Paste(p, -l, -t);
    return part;
}
// How many pixels of the rectangle of w x h at (x, y) differ between two screenshots.
int Differing(const Image& a, const Image& b, int x, int y, int w, int h) {
    int differ = 0;
    for (int dy = 0; dy < h; ++dy)
        for (int dx = 0; dx < w; ++dx) differ += !Same(a.At(x + dx, y + dy), b.At(x + dx, y + dy));
    return differ;
}
// The fewest misses of the film's frames there: a few when the screenshot shows one of them.
int FilmMisses(const Image& image, int x, int y, const sampletitle::Film& film, int zoom = 1) {
    int fewest = 1 << 30;
    for (const sampletitle::Picture& frame : film.m_Frames) fewest = std::min(fewest, Misses(image, x, y, frame, zoom, true));
    return fewest;
}

class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quarn-run-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Dir = pattern;
        fs::create_directories(m_Dir + "/prog");
        fs::copy_file(QUARN_EXECUTABLE, m_Dir + "/prog/quarn");
        fs::permissions(m_Dir + "/prog/quarn", fs::perms::owner_all);
        std::string error;
        ASSERT_TRUE(sampletitle::WriteSampleTitle(m_Dir + "/prog", m_Dir + "/cd", &error)) << error;
        ASSERT_TRUE(sampletitle::WriteDriveTable(m_Dir + "/drives.txt", m_Dir + "/cd", &error)) << error;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_Dir, ignored);
    }

    // Starts quarn with the arguments; its output goes to m_Output.
    pid_t Start(const std::vector<std::string>& args, const std::string& display = "",
                const std::vector<std::pair<std::string, std::string>>& environment = {}) {
        int out[2];
        if (pipe(out) != 0) return -1;
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(out[1], 1);
            dup2(out[1], 2);
            close(out[0]);
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            setenv("QUARN_DRIVES", (m_Dir + "/drives.txt").c_str(), 1);
            setenv("QUARN_CONFIG_DIR", (m_Dir + "/config").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", m_Dir.c_str(), 1);
            setenv("XDG_CACHE_HOME", (m_Dir + "/cache").c_str(), 1);
            for (const auto& [name, value] : environment)
                setenv(name.c_str(), value.c_str(), 1);
            if (display.empty())
                unsetenv("DISPLAY");
            else
                setenv("DISPLAY", display.c_str(), 1);
            const char* asan = std::getenv("ASAN_OPTIONS");
            setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
            std::vector<char*> argv{const_cast<char*>("quarn")};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv((m_Dir + "/prog/quarn").c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        m_Out = out[0];
        return pid;
    }
    // Waits for the program; answers its exit code, or -1 when it did not end by itself.
    int Finish(pid_t pid, int timeoutMs = 20000) {
        int status = 0;
        const bool ended = testsupport::WaitForExit(pid, &status, timeoutMs);
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        testsupport::ReadUntil(m_Out, &m_Output, "\x01", 200);
        close(m_Out);
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int Run(const std::vector<std::string>& args) { return Finish(Start(args)); }
    std::string Script(const std::string& text) {
        const std::string path = m_Dir + "/tour.txt";
        std::ofstream(path) << text;
        return "--input=" + path;
    }
    // The click on a navigation button, as a script line; the main window's client area starts at
    // (1, 21) on the screen.
    static std::string Click(int at, int page) {
        const auto& b = NavigationButtons()[static_cast<std::size_t>(page)];
        return std::to_string(at) + " click left " + std::to_string(b.CentreX() + 1) + " " +
               std::to_string(b.CentreY() + 21) + "\n";
    }
    // The click on the masthead's button of a screen, as a script line.
    static std::string ScreenClick(int at, int screen) {
        const auto& b = sampletitle::MastheadButtons()[static_cast<std::size_t>(screen - sampletitle::kNewsPage)];
        return std::to_string(at) + " click left " + std::to_string(b.CentreX() + 1) + " " +
               std::to_string(b.CentreY() + 21) + "\n";
    }
    // A point of the content panel on the screen, as a script's "x y".
    static std::string ContentPoint(int x, int y) {
        return std::to_string(1 + sampletitle::kContentLeft + x) + " " + std::to_string(21 + sampletitle::kContentTop + y);
    }
    // The content colour of the page a screenshot shows, in the content panel's bottom-right corner, which
    // every page leaves free.
    int PageShown(const std::string& shot) {
        Image image;
        if (!ReadPng(shot, &image)) return -1;
        const auto c = image.At(1 + sampletitle::kContentLeft + 485, 21 + sampletitle::kContentTop + 380);
        for (int page = 0; page <= sampletitle::kLastPage; ++page)
            if (page != sampletitle::kPopupPage && page != sampletitle::kTourPage &&
                Same(c, sampletitle::ContentColour(page)))
                return page;
        return -2;
    }

    std::string m_Dir;
    int m_Out = -1;
    std::string m_Output;
};

TEST_F(RunTest, HeadlessTourReachesEveryPageItClicks) {
    const std::string shots = m_Dir + "/shot";
    std::string tour = "200 screenshot " + shots + "0.png\n";
    const int pages[] = {sampletitle::kWorldPage, sampletitle::kSportsPage, sampletitle::kSciencePage,
                         sampletitle::kSciencePage, sampletitle::kFrontPage};
    int t = 500;
    for (int i = 0; i < 5; ++i, t += 800) {
        tour += Click(t, pages[i]);
        tour += std::to_string(t + 600) + " screenshot " + shots + std::to_string(i + 1) + ".png\n";
    }
    EXPECT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;
    EXPECT_EQ(PageShown(shots + "0.png"), sampletitle::kFrontPage);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(PageShown(shots + std::to_string(i + 1) + ".png"), pages[i]) << i;

    // The shared navigation panel stays where it was: its paper colour left of the content, below its buttons;
    // and the pictures are drawn: the masthead's black.
    Image image;
    ASSERT_TRUE(ReadPng(shots + "3.png", &image));
    EXPECT_TRUE(Same(image.At(60, 450), sampletitle::Colour{192, 192, 192}));
    EXPECT_TRUE(Same(image.At(5, 21 + 65), sampletitle::Colour{0, 0, 0})); // the masthead's rule
}

// The masthead's section buttons open the title's screens, each button drawn inverted on its own screen.
TEST_F(RunTest, TheMastheadsSectionButtonsOpenTheTitlesScreens) {
    const std::string shots = m_Dir + "/screen";
    std::string tour;
    int t = 500;
    for (const sampletitle::Button& b : sampletitle::MastheadButtons()) {
        tour += std::to_string(t) + " click left " + std::to_string(b.CentreX() + 1) + " " +
                std::to_string(b.CentreY() + 21) + "\n";
        tour += std::to_string(t + 1400) + " screenshot " + shots + std::to_string(b.m_Page) + ".png\n";
        t += 1500;
    }
    EXPECT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;
    for (const sampletitle::Button& b : sampletitle::MastheadButtons()) {
        const std::string shot = shots + std::to_string(b.m_Page) + ".png";
        EXPECT_EQ(PageShown(shot), b.m_Page) << sampletitle::PageName(b.m_Page);
        Image image;
        ASSERT_TRUE(ReadPng(shot, &image));
        EXPECT_TRUE(Same(image.At(1 + b.m_Left + 30, 21 + b.m_Top + 3), sampletitle::Colour{0, 0, 0}))
            << sampletitle::PageName(b.m_Page) << ": its button inverted";
    }
}

// How often a row of the screenshot changes between ink and anything else from x0 to x1: lettering makes
// many changes, a block few.
int InkChanges(const Image& image, int y, int x0, int x1) {
    int changes = 0;
    bool ink = false;
    for (int x = x0; x < x1; ++x) {
        const sampletitle::Colour c = image.At(x, y);
        const bool now = c.r < 64 && c.g < 64 && c.b < 64;
        changes += now != ink;
        ink = now;
    }
    return changes;
}

// The masthead carries the title's name and each navigation button its section's name, drawn in the
// program palette's colours; the current page's button is drawn inverted.
TEST_F(RunTest, TheSampleTitleWearsItsWordsAndShowsTheCurrentPage) {
    const std::string shots = m_Dir + "/words";
    const std::string tour = "300 screenshot " + shots + "0.png\n" + Click(800, sampletitle::kWorldPage) +
                             "1400 screenshot " + shots + "1.png\n";
    EXPECT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;
    Image front, world;
    ASSERT_TRUE(ReadPng(shots + "0.png", &front));
    ASSERT_TRUE(ReadPng(shots + "1.png", &world));
    // Screen points of the client area start at (1, 21).
    EXPECT_GE(InkChanges(front, 21 + 40, 1 + 250, 1 + 390), 8) << "the title's name";
    const sampletitle::Colour paper{192, 192, 192}, ink{0, 0, 0};
    for (const sampletitle::Button& b : sampletitle::NavigationButtons()) {
        const int y = 21 + (b.m_Top + b.m_Bottom) / 2, x0 = 1 + b.m_Left + 30, x1 = 1 + b.m_Right - 4;
        const int ground = 21 + b.m_Top + 8, x = 1 + b.m_Left + 40;
        EXPECT_GE(InkChanges(b.m_Page == sampletitle::kFrontPage ? world : front, y, x0, x1), 6)
            << sampletitle::PageName(b.m_Page) << ": its name";
        const bool currentOnFront = b.m_Page == sampletitle::kFrontPage;
        const bool currentOnWorld = b.m_Page == sampletitle::kWorldPage;
        EXPECT_TRUE(Same(front.At(x, ground), currentOnFront ? ink : paper)) << sampletitle::PageName(b.m_Page);
        EXPECT_TRUE(Same(world.At(x, ground), currentOnWorld ? ink : paper)) << sampletitle::PageName(b.m_Page);
    }
}

// The science page plays its film when it opens: the dome under the stars, which moves while it plays and
// after its end shows its last frame, in the video window right of the section picture.
TEST_F(RunTest, SciencePagePlaysItsFilmToTheEnd) {
    using namespace sampletitle;
    const std::string shot = m_Dir + "/video.png";
    const std::string tour = Click(500, kSciencePage) + "1300 screenshot " + shot + "a\n" + "2300 screenshot " + shot +
                             "b\n" + "5000 screenshot " + shot + "\n";
    EXPECT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;
    Image image, early, later;
    ASSERT_TRUE(ReadPng(shot, &image)) << m_Output;
    ASSERT_TRUE(ReadPng(shot + "a", &early));
    ASSERT_TRUE(ReadPng(shot + "b", &later));
    const int x = 1 + kContentLeft + kVideoLeft, y = 21 + kContentTop + kVideoTop;
    const Film film = ObservatoryFilm(kVideoWidth, kVideoHeight);
    const int few = kVideoWidth * kVideoHeight / 50;
    // While it plays, two moments show two of its frames.
    EXPECT_LE(FilmMisses(early, x, y, film), few);
    EXPECT_LE(FilmMisses(later, x, y, film), few);
    EXPECT_GE(Differing(early, later, x, y, kVideoWidth, kVideoHeight), kVideoHeight) << "the film does not move";
    EXPECT_EQ(PageShown(shot), kSciencePage);
    EXPECT_LE(Misses(image, x, y, film.m_Frames.back(), 1, true), few);
    EXPECT_GT(Misses(image, x, y, film.m_Frames.front(), 1, true), few);
}

// The film is the same file on every build, small enough for the title's CD; each frame is a key frame of
// the film's size. The science page's film has played out before the tour moves on from its page.
TEST(SampleFilmTest, TheFilmsAreTheSameBytesOnEveryBuildAndSmall) {
    using namespace sampletitle;
    const Film films[] = {ObservatoryFilm(kVideoWidth, kVideoHeight), Newsreel(64, 48), MoonReel(64, 48)};
    for (const Film& film : films) {
        const std::string avi = FilmAvi(film);
        EXPECT_EQ(avi, FilmAvi(film));
        EXPECT_GT(film.m_Frames.size(), 10u);
        EXPECT_LT(avi.size(), 100u * 1024) << "a film of " << film.m_Frames.size() << " frames";
        for (const Picture& frame : film.m_Frames) {
            EXPECT_EQ(frame.m_Width, film.m_Frames[0].m_Width);
            EXPECT_EQ(frame.m_Height, film.m_Frames[0].m_Height);
        }
    }
    EXPECT_EQ(FilmAvi(Newsreel(64, 48)), FilmAvi(films[1]));
    EXPECT_LT(static_cast<int>(films[0].m_Frames.size()) * 1000 / films[0].m_Fps, kTourPlaceMs);
}

TEST_F(RunTest, TheHotspotOpensThePopupPageAndItsCloseBoxClosesIt) {
    // Screen points of the main window's client points: its client area starts at (1, 21).
    auto at = [](int x, int y) { return " " + std::to_string(x + 1) + " " + std::to_string(y + 21) + "\n"; };
    const sampletitle::Area window = sampletitle::PopupWindow();
    const sampletitle::Area close = sampletitle::PopupCloseBox();
    const int panelX = window.m_Left + sampletitle::kPopupWidth / 2;
    const int panelY = window.m_Top + sampletitle::kPopupCaption + sampletitle::kPopupHeight / 2;
    const std::string shots = m_Dir + "/popup";
    const std::string tour = "400 screenshot " + shots + "0.png\n" + "500 click left" +
                             at(sampletitle::kPopupHotspot.m_Left + 20, panelY) + "1500 screenshot " + shots +
                             "1.png\n" +
                             "2000 click left" + at(close.CentreX(), close.CentreY()) +
                             "3000 screenshot " + shots + "2.png\n";
    EXPECT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;

    Image before, open, closed;
    ASSERT_TRUE(ReadPng(shots + "0.png", &before));
    ASSERT_TRUE(ReadPng(shots + "1.png", &open));
    ASSERT_TRUE(ReadPng(shots + "2.png", &closed));
    // Open: the popup's panel over the front page, its caption bar above it, its shadow beside it. The panel
    // shows its card: the picture small, and its words as they were lettered.
    const int panelLeft = window.m_Left + 1, panelTop = window.m_Top + sampletitle::kPopupCaption + 21;
    EXPECT_TRUE(Same(open.At(panelLeft + 3, panelTop + 3), sampletitle::kPopupColour));
    EXPECT_FALSE(Same(open.At(window.m_Left + 60 + 1, window.m_Top + 5 + 21), sampletitle::kPopupColour));
    const sampletitle::Picture card = sampletitle::AboutCard();
    constexpr int kWordsLeft = 110; // right of the picture; the caption bar covers the panel's first rows
    const sampletitle::Picture words = Crop(card, kWordsLeft, 2, card.m_Width, card.m_Height);
    EXPECT_EQ(Misses(open, panelLeft + kWordsLeft, panelTop + 2, words), 0);
    EXPECT_GT(Misses(before, panelLeft + kWordsLeft, panelTop + 2, words), words.m_Width * words.m_Height / 2);
    EXPECT_EQ(PageShown(shots + "1.png"), sampletitle::kFrontPage);
    // Closed: the section picture shows there again, as it is (the hotspot's light is out).
    EXPECT_TRUE(Same(closed.At(panelX + 1, panelY + 21), before.At(panelX + 1, panelY + 21)));
    EXPECT_FALSE(Same(closed.At(panelX + 1, panelY + 21), sampletitle::kPopupColour));
    EXPECT_EQ(PageShown(shots + "2.png"), sampletitle::kFrontPage);
}

TEST_F(RunTest, TheAnimationHotspotPlaysItsAnimationWhereItIsClicked) {
    auto at = [](int x, int y) { return " " + std::to_string(x + 1) + " " + std::to_string(y + 21) + "\n"; };
    const sampletitle::Area& a = sampletitle::kAnimationHotspot;
    const std::string shots = m_Dir + "/anim";
    const std::string tour = Click(500, sampletitle::kWorldPage) + "1500 screenshot " + shots + "1.png\n" +
                             "2000 click left" + at(a.CentreX(), a.CentreY()) + "3600 screenshot " + shots +
                             "2.png\n";
    EXPECT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;
    Image before, playing;
    ASSERT_TRUE(ReadPng(shots + "1.png", &before));
    ASSERT_TRUE(ReadPng(shots + "2.png", &playing));
    // The animation's corner: the world page's blue before, the animation's ground once its frames show.
    const int x = a.m_Left + 2 + 1, y = a.m_Top + 2 + 21;
    EXPECT_TRUE(Same(before.At(x, y), sampletitle::ContentColour(sampletitle::kWorldPage)));
    EXPECT_FALSE(Same(playing.At(x, y), sampletitle::ContentColour(sampletitle::kWorldPage)));
    EXPECT_EQ(PageShown(shots + "2.png"), sampletitle::kWorldPage);
}

// The world page's animation strip: rewound, its bar is empty; played, it fills from the left as the frames
// show beside the hotspot.
TEST_F(RunTest, TheAnimationStripRewindsAndPlaysItsAnimation) {
    auto at = [](int x, int y) { return " " + std::to_string(x + 1) + " " + std::to_string(y + 21) + "\n"; };
    const sampletitle::Area& s = sampletitle::kAnimationStrip;
    const std::string shots = m_Dir + "/strip";
    const std::string tour = Click(500, sampletitle::kWorldPage) + "1600 click left" + at(s.m_Left + 315, s.m_Top + 6) +
                             "1900 screenshot " + shots + "1.png\n" + "2000 click left" + at(s.m_Left + 7, s.m_Top + 6) +
                             "2300 screenshot " + shots + "2.png\n" + "2600 screenshot " + shots + "3.png\n";
    EXPECT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;
    // The bar's pixels along its middle row, between the strip's buttons.
    auto filled = [&](const std::string& shot) {
        Image image;
        if (!ReadPng(shot, &image)) return -1;
        const sampletitle::Colour bar{0, 0, 255};
        int n = 0;
        for (int x = s.m_Left + 15; x < s.m_Left + 307; ++x) n += Same(image.At(1 + x, 21 + s.m_Top + 6), bar);
        return n;
    };
    const int rewound = filled(shots + "1.png"), early = filled(shots + "2.png"), later = filled(shots + "3.png");
    EXPECT_LT(rewound, early);
    EXPECT_LT(early, later);
    EXPECT_LT(later, 283);
    Image playing;
    ASSERT_TRUE(ReadPng(shots + "3.png", &playing));
    const sampletitle::Area& f = sampletitle::kStripFrames;
    EXPECT_FALSE(Same(playing.At(f.m_Left + 3, f.m_Top + 3 + 21), sampletitle::ContentColour(sampletitle::kWorldPage)));
}

// Screenshots go to paths with blanks in them; one that cannot be written makes the run fail, saying so.
TEST_F(RunTest, ScreenshotsOfTheInputScript) {
    const std::string folder = m_Dir + "/shots of a run";
    fs::create_directories(folder);
    EXPECT_EQ(Run({"--backend=headless", Script("200 screenshot " + folder + "/front page.png\n")}), 0)
        << m_Output;
    EXPECT_EQ(PageShown(folder + "/front page.png"), sampletitle::kFrontPage);

    m_Output.clear();
    const std::string lost = m_Dir + "/no such folder/x.png";
    EXPECT_EQ(Run({"--backend=headless", Script("200 screenshot " + lost + "\n")}), 1) << m_Output;
    EXPECT_NE(m_Output.find("cannot write " + lost), std::string::npos) << m_Output;
    EXPECT_NE(m_Output.find("1 screenshot of the input script could not be written"), std::string::npos)
        << m_Output;
}

// The close that ends a headless run follows the times as the backend reads them: one it does not take is
// its to report, and one written in hexadecimal is waited for.
TEST_F(RunTest, TheRunClosesAfterTheScriptsTimesAsTheBackendReadsThem) {
    for (const char* late : {"9223372036854775807", "2147483648"}) {
        m_Output.clear();
        EXPECT_EQ(Run({"--backend=headless", Script(std::string(late) + " close\n")}), 2) << m_Output;
        EXPECT_NE(m_Output.find("input script line 1: the time must be"), std::string::npos) << m_Output;
    }
    m_Output.clear();
    EXPECT_EQ(Run({"--backend=headless", Script("0x3E8 screenshot " + m_Dir + "/late.png\n")}), 0)
        << m_Output;
    EXPECT_EQ(PageShown(m_Dir + "/late.png"), sampletitle::kFrontPage) << m_Output;
}

// An input script drives only the headless backend: asked for a window with one, the program refuses; with
// no backend named, the script chooses the headless one, even where a display is named.
TEST_F(RunTest, AnInputScriptGoesWithTheHeadlessBackendOnly) {
    const std::string script = Script("200 screenshot " + m_Dir + "/s.png\n");
    EXPECT_EQ(Run({"--backend=sdl", script}), 2) << m_Output;
    EXPECT_NE(m_Output.find("--input drives the headless backend only"), std::string::npos) << m_Output;
    EXPECT_FALSE(fs::exists(m_Dir + "/s.png"));

    m_Output.clear();
    EXPECT_EQ(Finish(Start({script}, ":99999")), 0) << m_Output;
    EXPECT_EQ(PageShown(m_Dir + "/s.png"), sampletitle::kFrontPage) << m_Output;
}

// Settings that cannot be read are told, kept aside, and never overwritten; the title runs with defaults.
TEST_F(RunTest, DamagedSettingsAreToldAndKept) {
    const std::string config = m_Dir + "/config";
    ASSERT_EQ(Run({"--backend=headless"}), 0) << m_Output; // the first run writes the settings
    const std::string hive = config + "/hklm.reg";
    ASSERT_TRUE(fs::exists(hive)) << m_Output;
    const std::string damaged("\x01\x02garbage\0\0\xff", 12);
    std::ofstream(hive, std::ios::binary) << damaged;
    m_Output.clear();
    const std::string shot = m_Dir + "/s.png";
    EXPECT_EQ(Run({"--backend=headless", Script("200 screenshot " + shot + "\n")}), 0) << m_Output;
    EXPECT_NE(m_Output.find("quarn: The settings file " + hive + " is damaged: it was moved to " + hive +
                            ".damaged"),
              std::string::npos)
        << m_Output;
    std::ifstream in(hive + ".damaged", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), damaged);
    EXPECT_EQ(PageShown(shot), sampletitle::kFrontPage);
}

TEST_F(RunTest, StartOptionOpensTheStartEntry) {
    // The title has one start page: every entry opens it.
    const std::string shot = m_Dir + "/start.png";
    EXPECT_EQ(Run({"--backend=headless", Script("200 screenshot " + shot + "\n"), "/START=7"}), 0)
        << m_Output;
    EXPECT_EQ(PageShown(shot), sampletitle::kFrontPage);
}

TEST_F(RunTest, MissingOrDamagedDataFileGivesTheMessageAndAnEndWithoutCrash) {
    const std::string data = m_Dir + "/prog/quarn.png";
    std::ifstream in(data, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The byte after the first template's height (460, the page below the caption): a word of the template
    // that, flipped, turns the rest of the product definition to nonsense.
    std::string flipped = whole;
    const std::size_t height = whole.find(std::string("\0\0\x01\xcc", 4));
    ASSERT_NE(height, std::string::npos);
    flipped[height + 4] = static_cast<char>(flipped[height + 4] ^ 0xFF);
    struct Case {
        const char* what;
        std::string bytes; // empty: no file
    } cases[] = {{"missing", ""},
                 {"cut short", whole.substr(0, whole.size() / 2)},
                 {"garbage", std::string(400, 'x')},
                 {"one byte flipped", flipped}};
    for (const Case& c : cases) {
        fs::remove(data);
        if (!c.bytes.empty()) std::ofstream(data, std::ios::binary) << c.bytes;
        m_Output.clear();
        const int code = Run({"--backend=headless"});
        EXPECT_EQ(code, 1) << c.what << "\n" << m_Output;
        EXPECT_NE(m_Output.find("quarn: "), std::string::npos) << c.what << ": no message\n" << m_Output;
    }
}

TEST_F(RunTest, SecondCopyEndsAndBringsTheFirstForward) {
    // This test is the first copy: it holds the name and has the main window, minimised.
    testsupport::HeadlessDesktop desktop;
    plat::WindowClass cls;
    cls.name = "QVZantu";
    cls.proc = plat::DefWindowProc;
    ASSERT_TRUE(plat::RegisterClass(cls));
    const plat::WindowHandle main =
        plat::CreateWindowEx(0, "QVZantu", "Quarn", plat::WS_OVERLAPPED | plat::WS_CAPTION | plat::WS_VISIBLE,
                             0, 0, 300, 200, plat::kNoWindow, nullptr);
    plat::ShowWindow(main, plat::SW_MINIMIZE);
    plat::SingleInstance first(m_Dir);
    ASSERT_EQ(first.Acquire("Quarn", "QVZantu", "Quarn"), plat::SingleInstance::Result::First);
    // The first copy's error log, which a new run without KeepLog would start afresh.
    const std::string log = m_Dir + "/prog/QVERRORS.LOG";
    std::ofstream(log, std::ios::binary) << "the first copy's report\r\n";

    const pid_t second = Start({"--backend=headless"});
    EXPECT_EQ(Finish(second), 0) << m_Output;
    EXPECT_NE(m_Output.find("quarn: Quarn already runs for this user: that copy was brought forward"),
              std::string::npos)
        << m_Output;
    EXPECT_EQ(first.ServeRequests(), 1);
    EXPECT_FALSE(plat::IsIconic(main));
    // The second copy leaves the log alone.
    std::ifstream in(log, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "the first copy's report\r\n");
}

TEST_F(RunTest, WindowUnderXvfbShowsTheFirstPageAndEndsOnClose) {
    testsupport::VirtualDisplay display;
    std::string why;
    if (!display.Start(&why)) GTEST_SKIP() << "Xvfb cannot start here: " << why;
    // A first run, headless, answers the first-run message (the INI file copied to the registry), which a
    // window would show in the alert dialog.
    ASSERT_EQ(Run({"--backend=headless"}), 0) << m_Output;
    const pid_t pid = Start({"--backend=sdl"}, display.Display());
    ASSERT_GT(pid, 0);
    // The screen of the display, taken once the first page is painted.
    const std::string shot = m_Dir + "/x.png";
    int paper = 0;
    for (int tries = 0; tries < 120 && paper < 20000; ++tries) {
        usleep(250000);
        const std::string command =
            "import -display " + display.Display() + " -window root " + shot + " 2>/dev/null";
        if (std::system(command.c_str()) != 0) continue;
        Image image;
        if (!ReadPng(shot, &image)) continue;
        paper = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                paper += Same(image.At(x, y), sampletitle::Colour{192, 192, 192});
    }
    kill(pid, SIGTERM);
    EXPECT_EQ(Finish(pid), 128 + SIGTERM) << m_Output;
    EXPECT_GE(paper, 20000) << "the masthead and the navigation panel were not seen";
}

// A termination signal ends a window run whatever it shows, with the signal's status, and leaves the
// settings as they were: the next run finds them whole.
TEST_F(RunTest, ATerminationSignalEndsAWindowRunWhateverItShows) {
    testsupport::VirtualDisplay display;
    std::string why;
    if (!display.Start(&why)) GTEST_SKIP() << "Xvfb cannot start here: " << why;
    const std::string data = m_Dir + "/prog/quarn.png";
    const std::string kept = m_Dir + "/quarn.png.kept";
    fs::copy_file(data, kept);
    const struct {
        const char* what;
        bool firstRun;
        bool withoutData;
        std::vector<std::string> args;
        int signal;
    } cases[] = {
        {"the first-run alert", true, false, {"--backend=sdl"}, SIGTERM},
        {"the missing-data alert", false, true, {"--backend=sdl"}, SIGTERM},
        {"the options sheet", false, false, {"--backend=sdl", "Developer"}, SIGINT},
        {"the front page", false, false, {"--backend=sdl"}, SIGTERM},
    };
    for (const auto& c : cases) {
        std::error_code ignored;
        fs::remove_all(m_Dir + "/config", ignored);
        fs::copy_file(kept, data, fs::copy_options::overwrite_existing);
        m_Output.clear();
        if (!c.firstRun) {
            ASSERT_EQ(Run({"--backend=headless"}), 0) << m_Output;
        }
        if (c.withoutData) fs::remove(data);
        const pid_t pid = Start(c.args, display.Display());
        ASSERT_GT(pid, 0);
        // Something shows on the screen (which is black without a window), and stays a moment.
        const std::string shot = m_Dir + "/x.png";
        bool shown = false;
        for (int tries = 0; tries < 80 && !shown; ++tries) {
            usleep(250000);
            const std::string command =
                "import -display " + display.Display() + " -window root " + shot + " 2>/dev/null";
            Image image;
            if (std::system(command.c_str()) != 0 || !ReadPng(shot, &image)) continue;
            int lit = 0;
            for (int y = 0; y < image.height; y += 4)
                for (int x = 0; x < image.width; x += 4)
                    lit += !Same(image.At(x, y), sampletitle::Colour{0, 0, 0});
            shown = lit > 1000;
        }
        EXPECT_TRUE(shown) << c.what;
        usleep(1000000);
        kill(pid, c.signal);
        EXPECT_EQ(Finish(pid, 8000), 128 + c.signal) << c.what << "\n" << m_Output;

        fs::copy_file(kept, data, fs::copy_options::overwrite_existing);
        m_Output.clear();
        EXPECT_EQ(Run({"--backend=headless"}), 0) << c.what << "\n" << m_Output;
        EXPECT_EQ(m_Output.find("settings file"), std::string::npos) << c.what << "\n" << m_Output;
        if (!c.firstRun) {
            EXPECT_EQ(m_Output.find("copied to the Windows Registry"), std::string::npos)
                << c.what << ": the settings were lost\n" << m_Output;
        }
    }
}

// The display library forks helpers as it starts (the session bus's launcher, when no bus is named): a
// child forked while another thread of the program held the allocator's lock hangs on it, and the window
// never opens. Here the launcher is a script of the test's that counts the program's threads at the fork.
TEST_F(RunTest, NoThreadOfTheProgramRunsWhileTheDisplayLibraryForksItsHelpers) {
    if (fs::exists("/usr/bin/dbus-launch"))
        GTEST_SKIP() << "the session bus's own launcher is installed: it is run in place of the test's";
    testsupport::VirtualDisplay display;
    std::string why;
    if (!display.Start(&why)) GTEST_SKIP() << "Xvfb cannot start here: " << why;
    ASSERT_EQ(Run({"--backend=headless"}), 0) << m_Output; // the first-run message, answered
    const std::string bin = m_Dir + "/bin", counted = m_Dir + "/threads";
    fs::create_directories(bin);
    std::ofstream(bin + "/dbus-launch") << "#!/bin/sh\nls /proc/$PPID/task | wc -l > " << counted << ".part\nmv "
                                        << counted << ".part " << counted << "\nexit 1\n";
    fs::permissions(bin + "/dbus-launch", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string named = bus ? bus : "";
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    const pid_t pid = Start({"--backend=sdl"}, display.Display(), {{"PATH", bin + ":" + (path ? path : "")}});
    if (bus) setenv("DBUS_SESSION_BUS_ADDRESS", named.c_str(), 1);
    ASSERT_GT(pid, 0);
    for (int tries = 0; tries < 100 && !fs::exists(counted); ++tries)
        usleep(100000);
    kill(pid, SIGTERM);
    EXPECT_EQ(Finish(pid), 128 + SIGTERM) << m_Output;
    std::ifstream in(counted);
    int threads = 0;
    if (!(in >> threads)) GTEST_SKIP() << "the display library did not start the session bus's launcher here";
    EXPECT_LE(threads, 2) << "only the main thread and the termination signals' watcher";
}

TEST_F(RunTest, WindowUnderXvfbPlaysTheFrontPagesSoundsThroughSdl) {
    testsupport::VirtualDisplay display;
    std::string why;
    if (!display.Start(&why)) GTEST_SKIP() << "Xvfb cannot start here: " << why;
    ASSERT_EQ(Run({"--backend=headless"}), 0) << m_Output; // the first-run message, answered
    // SDL's disk driver writes what the device plays to a file: 16-bit samples.
    const std::string raw = m_Dir + "/sound.raw";
    const pid_t pid =
        Start({"--backend=sdl"}, display.Display(), {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", raw}});
    ASSERT_GT(pid, 0);
    // The narration (the loudest of the front page's sounds, at most 9000) follows the animation's sound.
    int loud = 0, peak = 0;
    for (int tries = 0; tries < 120 && loud < 5000; ++tries) {
        usleep(250000);
        std::ifstream in(raw, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        loud = peak = 0;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const int v = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                    (static_cast<std::uint8_t>(bytes[i + 1]) << 8));
            loud += std::abs(v) > 6500;
            peak = std::max(peak, std::abs(v));
        }
    }
    kill(pid, SIGTERM);
    EXPECT_EQ(Finish(pid), 128 + SIGTERM) << m_Output;
    EXPECT_GE(loud, 5000) << "the narration was not heard";
    EXPECT_LE(peak, 9000);
}

// A window run whose sound device cannot open says so in its one line: the sound library's own messages
// stay out of the program's output.
TEST_F(RunTest, AWindowRunWithoutASoundDeviceSaysSoInOneLine) {
    testsupport::VirtualDisplay display;
    std::string why;
    if (!display.Start(&why)) GTEST_SKIP() << "Xvfb cannot start here: " << why;
    ASSERT_EQ(Run({"--backend=headless"}), 0) << m_Output; // the first-run message, answered
    m_Output.clear();
    // ALSA, asked for a device that no machine has.
    const pid_t pid = Start({"--backend=sdl"}, display.Display(),
                            {{"SDL_AUDIODRIVER", "alsa"}, {"AUDIODEV", "quarn_no_such_device"}});
    ASSERT_GT(pid, 0);
    testsupport::ReadUntil(m_Out, &m_Output, "no sound output", 20000);
    kill(pid, SIGTERM);
    EXPECT_EQ(Finish(pid), 128 + SIGTERM) << m_Output;
    std::istringstream lines(m_Output);
    int said = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.rfind("quarn: ", 0), 0u) << "a line not of the program's: " << line;
        said += line.rfind("quarn: no sound output: ", 0) == 0;
    }
    EXPECT_EQ(said, 1) << m_Output;
}

} // namespace

namespace {

// Pixels of a colour in a band across the content panel, above its picture.
int CountInContentBand(const Image& image, sampletitle::Colour c) {
    int n = 0;
    for (int y = sampletitle::kContentTop + 21 + 5; y < sampletitle::kContentTop + 21 + 60; ++y)
        for (int x = sampletitle::kContentLeft + 1; x < 639; ++x) n += Same(image.At(x, y), c) ? 1 : 0;
    return n;
}

} // namespace

// The world page dissolves in and the science page slides in: among the frames shown while each page
// changes there is one that is neither page, holding pixels of both.
TEST_F(RunTest, PageChangesShowTheirTransitionsFrameByFrame) {
    const std::string shots = m_Dir + "/shot";
    struct Change {
        int from, to, at;
    };
    const Change changes[] = {{sampletitle::kFrontPage, sampletitle::kWorldPage, 500},
                              {sampletitle::kWorldPage, sampletitle::kSciencePage, 1500}};
    std::string tour;
    for (const Change& c : changes) {
        tour += Click(c.at, c.to);
        for (int t = 0; t < 800; t += 20)
            tour += std::to_string(c.at + t) + " screenshot " + shots + std::to_string(c.at + t) + ".png\n";
    }
    tour += "2500 screenshot " + shots + "end.png\n";
    EXPECT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;
    for (const Change& c : changes) {
        int between = 0;
        for (int t = 0; t < 800; t += 20) {
            Image image;
            ASSERT_TRUE(ReadPng(shots + std::to_string(c.at + t) + ".png", &image));
            if (CountInContentBand(image, sampletitle::ContentColour(c.from)) > 0 &&
                CountInContentBand(image, sampletitle::ContentColour(c.to)) > 0)
                ++between;
        }
        EXPECT_GE(between, 3) << "to page " << c.to;
        EXPECT_EQ(PageShown(shots + std::to_string(c.at + 780) + ".png"), c.to);
    }
    EXPECT_EQ(PageShown(shots + "end.png"), sampletitle::kSciencePage);
}

TEST_F(RunTest, TheCommandButtonRunsItsScript) {
    auto at = [](int x, int y) { return " " + std::to_string(x + 1) + " " + std::to_string(y + 21) + "\n"; };
    const std::string shots = m_Dir + "/command";
    const sampletitle::Area& button = sampletitle::kCommandButton;
    const std::string tour = Click(500, sampletitle::kSportsPage) + "1500 screenshot " + shots + "1.png\n" +
                             "2000 click left" + at(button.CentreX(), button.CentreY()) + "3000 screenshot " +
                             shots + "2.png\n";
    EXPECT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;
    Image before, after;
    ASSERT_TRUE(ReadPng(shots + "1.png", &before));
    ASSERT_TRUE(ReadPng(shots + "2.png", &after));
    auto centre = [](const Image& image, const sampletitle::Area& a) { return image.At(a.CentreX() + 1, a.CentreY() + 21); };
    const sampletitle::Colour page = sampletitle::ContentColour(sampletitle::kSportsPage);
    // Before: the star in its first place with its first picture (the ball on the spot), the net empty, the
    // dot hidden.
    EXPECT_TRUE(Same(centre(before, sampletitle::kStarBefore), sampletitle::kStarColour));
    EXPECT_FALSE(Same(centre(before, sampletitle::kStarAfter), sampletitle::kChangedStarColour));
    EXPECT_TRUE(Same(centre(before, sampletitle::kCommandDot), page));
    // After: the star moved and shows its second picture, the dot shows.
    EXPECT_TRUE(Same(centre(after, sampletitle::kStarBefore), page));
    EXPECT_TRUE(Same(centre(after, sampletitle::kStarAfter), sampletitle::kChangedStarColour));
    EXPECT_TRUE(Same(centre(after, sampletitle::kCommandDot), sampletitle::kDotColour));
    EXPECT_EQ(PageShown(shots + "2.png"), sampletitle::kSportsPage);
}

// On the sports page the link hotspot goes to the world page; Back returns to the sports page, and Back
// again to the front page the tour started on.
TEST_F(RunTest, ALinkGoesToItsPageAndBackReturns) {
    auto at = [](const sampletitle::Area& a) {
        return " " + std::to_string(a.CentreX() + 1) + " " + std::to_string(a.CentreY() + 21) + "\n";
    };
    const std::string shots = m_Dir + "/link";
    const std::string tour = Click(500, sampletitle::kSportsPage) + "1500 click left" + at(sampletitle::kLinkHotspot) +
                             "3000 screenshot " + shots + "1.png\n" + "3500 click left" +
                             at(sampletitle::kBackButton) + "5000 screenshot " + shots + "2.png\n" +
                             "5500 click left" + at(sampletitle::kBackButton) + "7000 screenshot " + shots +
                             "3.png\n";
    EXPECT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;
    EXPECT_EQ(PageShown(shots + "1.png"), sampletitle::kLinkTargetPage);
    EXPECT_EQ(PageShown(shots + "2.png"), sampletitle::kSportsPage);
    EXPECT_EQ(PageShown(shots + "3.png"), sampletitle::kFrontPage);
}

// The masthead's Tour button opens the tour page, which shows the three places of the tour in some order,
// one after another, and then closes. Over the masthead's nameplate, clear of the places it shows, the tour
// page says what it is and how to stop it.
TEST_F(RunTest, TheTourShowsEachOfItsPlacesOnceAndCloses) {
    auto at = [](const sampletitle::Area& a) {
        return " " + std::to_string(a.CentreX() + 1) + " " + std::to_string(a.CentreY() + 21) + "\n";
    };
    const int panelX = sampletitle::kTourWindow.m_Left + 1, panelY = sampletitle::kTourWindow.m_Top + sampletitle::kPopupCaption + 21;
    // The caption bar covers the panel's first rows.
    const sampletitle::Picture full = sampletitle::TourCaption(), caption = Crop(full, 0, 2, full.m_Width, full.m_Height);
    const std::string shots = m_Dir + "/tour";
    const int count = 4 * sampletitle::kTourPlaceMs / 250 + 16;
    std::string tour = "500 click left" + at(sampletitle::kTourButton);
    for (int i = 0; i < count; ++i)
        tour += std::to_string(1000 + i * 250) + " screenshot " + shots + std::to_string(i) + ".png\n";
    EXPECT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;
    // The places shown while the tour page is open, each once; then the tour page is gone.
    std::vector<int> places;
    bool closed = false;
    for (int i = 0; i < count; ++i) {
        Image image;
        ASSERT_TRUE(ReadPng(shots + std::to_string(i) + ".png", &image)) << i;
        const bool open = Same(image.At(panelX + 2, panelY + 2), sampletitle::kPopupColour);
        if (!open) {
            closed = closed || !places.empty();
            EXPECT_GT(Misses(image, panelX, panelY + 2, caption), caption.m_Width * caption.m_Height / 2) << i;
            continue;
        }
        EXPECT_FALSE(closed) << i;
        EXPECT_EQ(Misses(image, panelX, panelY + 2, caption), 0) << i;
        const int page = PageShown(shots + std::to_string(i) + ".png");
        if (page != sampletitle::kFrontPage && (places.empty() || places.back() != page)) places.push_back(page);
    }
    EXPECT_TRUE(closed);
    std::set<int> distinct(places.begin(), places.end());
    EXPECT_EQ(places.size(), 3u);
    EXPECT_EQ(distinct.size(), 3u);
}

// The tour page's close box stops the tour: the page shown stays, and no other place follows.
TEST_F(RunTest, TheTourPagesCloseBoxStopsTheTour) {
    auto at = [](const sampletitle::Area& a) {
        return " " + std::to_string(a.CentreX() + 1) + " " + std::to_string(a.CentreY() + 21) + "\n";
    };
    const std::string shots = m_Dir + "/stop";
    const std::string tour = "500 click left" + at(sampletitle::kTourButton) + "2600 screenshot " + shots + "0.png\n" +
                             "2700 click left" + at(sampletitle::kTourCloseBox) + "3400 screenshot " + shots + "1.png\n" +
                             "8000 screenshot " + shots + "2.png\n";
    EXPECT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;
    const int panelX = sampletitle::kTourWindow.m_Left + 3, panelY = sampletitle::kTourWindow.m_Top + sampletitle::kPopupCaption + 23;
    Image open, stopped;
    ASSERT_TRUE(ReadPng(shots + "0.png", &open));
    ASSERT_TRUE(ReadPng(shots + "1.png", &stopped));
    EXPECT_TRUE(Same(open.At(panelX, panelY), sampletitle::kPopupColour));
    EXPECT_FALSE(Same(stopped.At(panelX, panelY), sampletitle::kPopupColour));
    const int place = PageShown(shots + "0.png");
    EXPECT_NE(place, sampletitle::kFrontPage);
    EXPECT_EQ(PageShown(shots + "1.png"), place);
    EXPECT_EQ(PageShown(shots + "2.png"), place);
}

// On the sports page the edit box has the keys: typed letters show in it, dark on its white ground; a click
// on the second radio button checks it and leaves the first unchecked.
TEST_F(RunTest, TheSportsPageTakesTypingAndRadioClicks) {
    const std::string shots = m_Dir + "/entry";
    std::string tour = Click(500, sampletitle::kSportsPage) + "1400 screenshot " + shots + "0.png\n";
    int t = 1500;
    for (char c : std::string("WWWW")) tour += std::to_string(t += 50) + " char " + c + "\n";
    for (int i = 0; i < 2; ++i) {
        const int x = sampletitle::RadioButtonLeft(i) + sampletitle::kRadioSide / 2 + 1;
        const int y = sampletitle::kRadioTop + sampletitle::kRadioSide / 2 + 21;
        tour += std::to_string(t += 200) + " click left " + std::to_string(x) + " " + std::to_string(y) + "\n";
    }
    tour += std::to_string(t + 400) + " screenshot " + shots + "1.png\n";
    EXPECT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;
    // Dark pixels in the box: none before typing, many after.
    const sampletitle::Area& box = sampletitle::kEntryBox;
    auto darkInBox = [&](const std::string& shot) {
        Image image;
        if (!ReadPng(shot, &image)) return -1;
        int dark = 0;
        for (int y = box.m_Top + 21; y < box.m_Bottom + 21; ++y)
            for (int x = box.m_Left + 1; x < box.m_Right + 1; ++x)
                if (Same(image.At(x, y), sampletitle::Colour{0, 0, 0})) ++dark;
        return dark;
    };
    EXPECT_EQ(darkInBox(shots + "0.png"), 0);
    // The radio buttons show from the start, unchecked: rings on the paper colour.
    Image opened;
    ASSERT_TRUE(ReadPng(shots + "0.png", &opened));
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(Same(opened.At(sampletitle::RadioButtonLeft(i) + sampletitle::kRadioSide / 2 + 1,
                                   sampletitle::kRadioTop + sampletitle::kRadioSide / 2 + 21),
                         sampletitle::Colour{192, 192, 192}))
            << i;
    EXPECT_GT(darkInBox(shots + "1.png"), 40);
    Image image;
    ASSERT_TRUE(ReadPng(shots + "1.png", &image));
    auto centre = [&](int i) {
        return image.At(sampletitle::RadioButtonLeft(i) + sampletitle::kRadioSide / 2 + 1,
                        sampletitle::kRadioTop + sampletitle::kRadioSide / 2 + 21);
    };
    EXPECT_TRUE(Same(centre(1), sampletitle::Colour{0, 0, 0}));
    EXPECT_FALSE(Same(centre(0), sampletitle::Colour{0, 0, 0}));
}

// The sports page's list of tiles scrolls while the button is held below it: the first tile shown goes from
// the first picture to a later one, and the item under the pointer is selected (framed in ink).
TEST_F(RunTest, TheSportsPageListAutoScrollsWhileHeldBelowIt) {
    const std::string shots = m_Dir + "/list";
    const sampletitle::Area& list = sampletitle::kTileList;
    const int x = list.m_Left + sampletitle::kTileRow / 2 + 1, top = list.m_Top + 21;
    std::string tour = Click(500, sampletitle::kSportsPage) + "1400 screenshot " + shots + "0.png\n";
    tour += "1500 down left " + std::to_string(x) + " " + std::to_string(top + 10) + "\n";
    tour += "1600 move " + std::to_string(x) + " " + std::to_string(list.m_Bottom + 21 + 60) + "\n";
    tour += "2600 screenshot " + shots + "1.png\n";
    tour += "2700 up left " + std::to_string(x) + " " + std::to_string(list.m_Bottom + 21 + 60) + "\n";
    EXPECT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;
    const sampletitle::Colour firstTile{255, 255, 0}, ink{0, 0, 0};
    Image before, after;
    ASSERT_TRUE(ReadPng(shots + "0.png", &before));
    ASSERT_TRUE(ReadPng(shots + "1.png", &after));
    // The middle of the first tile's shirt.
    const int px = list.m_Left + 19, py = top + 22;
    EXPECT_TRUE(Same(before.At(px, py), firstTile));
    EXPECT_FALSE(Same(after.At(px, py), firstTile));
    // The last row shown is the selected one: its frame runs down the list's right edge there (the tiles
    // keep to the left), and not in the first row.
    auto frameAt = [&](int y) {
        for (int column = list.m_Right - 6; column < list.m_Right + 4; ++column)
            if (Same(after.At(column, y), ink)) return true;
        return false;
    };
    EXPECT_TRUE(frameAt(list.m_Bottom + 21 - 20));
    EXPECT_FALSE(frameAt(top + 20));
}

// The science page's Print button prints a story of three pages, each after the first headed with its
// number, into a PDF where the printer writes; the caption beside the button is smoothed into the page's
// green.
TEST_F(RunTest, TheSciencePagePrintsThreePagesAndShowsASmoothedCaption) {
    if (std::system("pdfinfo -v >/dev/null 2>&1") != 0 || std::system("pdftotext -v >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "poppler-utils is not installed";
    const std::string folder = m_Dir + "/printed";
    fs::create_directories(folder);
    const std::string shot = m_Dir + "/science-print.png";
    const int x = 1 + sampletitle::kContentLeft, y = 21 + sampletitle::kContentTop;
    const sampletitle::Area& b = sampletitle::kPrintButton;
    const std::string tour = Click(500, sampletitle::kSciencePage) + "2000 click left " +
                             std::to_string(x + b.CentreX()) + " " + std::to_string(y + b.CentreY()) + "\n" +
                             "3500 screenshot " + shot + "\n";
    EXPECT_EQ(Finish(Start({"--backend=headless", Script(tour)}, "", {{"QUARN_PRINTER_FOLDER", folder}})), 0)
        << m_Output;
    const std::string pdf = folder + "/" + sampletitle::kPrintDocument + ".pdf";
    ASSERT_TRUE(fs::exists(pdf)) << m_Output;
    const auto output = [&](const std::string& command) {
        const std::string out = m_Dir + "/poppler.txt";
        if (std::system((command + " > '" + out + "' 2>&1").c_str()) != 0) return std::string("(failed)");
        std::ifstream in(out);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string info = output("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.find("Pages:           " + std::to_string(sampletitle::kPrintedPages) + "\n"), std::string::npos)
        << info;
    for (int page = 1; page <= sampletitle::kPrintedPages; ++page) {
        const std::string text =
            output("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf + "' -");
        EXPECT_EQ(text.find("Science, page " + std::to_string(page)) != std::string::npos, page > 1) << text;
        EXPECT_NE(text.find("Telescope report"), std::string::npos) << text;
    }
    // The caption: black letters with shades of green at their edges.
    Image image;
    ASSERT_TRUE(ReadPng(shot, &image));
    EXPECT_EQ(PageShown(shot), sampletitle::kSciencePage);
    const sampletitle::Area& c = sampletitle::kPrintCaption;
    int ink = 0, shades = 0;
    for (int py = y + c.m_Top; py < y + c.m_Bottom; ++py)
        for (int px = x + c.m_Left; px < x + c.m_Right; ++px) {
            const auto p = image.At(px, py);
            if (Same(p, sampletitle::Colour{0, 0, 0})) ++ink;
            else if (!Same(p, sampletitle::ContentColour(sampletitle::kSciencePage))) ++shades;
        }
    EXPECT_GT(ink, 100);
    EXPECT_GT(shades, 50);
}
// A close asked for just as the page starts printing waits until the job has ended: the document is printed
// whole, and then the run ends.
TEST_F(RunTest, ACloseWhileATextPrintsWaitsForTheJob) {
    const std::string folder = m_Dir + "/printed";
    fs::create_directories(folder);
    const int x = 1 + sampletitle::kContentLeft, y = 21 + sampletitle::kContentTop;
    const sampletitle::Area& b = sampletitle::kPrintButton;
    const std::string tour = Click(500, sampletitle::kSciencePage) + "2000 click left " +
                             std::to_string(x + b.CentreX()) + " " + std::to_string(y + b.CentreY()) + "\n" +
                             "2000 close\n";
    EXPECT_EQ(Finish(Start({"--backend=headless", Script(tour)}, "", {{"QUARN_PRINTER_FOLDER", folder}})), 0)
        << m_Output;
    EXPECT_FALSE(testsupport::SanitizerReported(m_Output)) << m_Output;
    const std::string pdf = folder + "/" + sampletitle::kPrintDocument + ".pdf";
    ASSERT_TRUE(fs::exists(pdf)) << m_Output;
    if (std::system("pdfinfo -v >/dev/null 2>&1") != 0) return;
    const std::string info = m_Dir + "/info.txt";
    ASSERT_EQ(std::system(("pdfinfo '" + pdf + "' > '" + info + "' 2>&1").c_str()), 0);
    std::ifstream in(info);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Pages:           " + std::to_string(sampletitle::kPrintedPages) + "\n"), std::string::npos)
        << text;
}

// The letters page: the letter field takes typing, a key that takes a mistake back, a new line and a
// selection made with Shift and the arrows; the readers' letters beside it scroll by their keys.
TEST_F(RunTest, TheLettersPageTakesTypingAndScrollsItsLetters) {
    using namespace sampletitle;
    const std::string shots = m_Dir + "/letters";
    const int left = 1 + kContentLeft, top = 21 + kContentTop; // the content panel on the screen
    auto at = [](int t, const std::string& what) { return std::to_string(t) + " " + what + "\n"; };
    std::string tour = Click(500, kLettersPage) + at(1300, "screenshot " + shots + "0.png");
    int t = 1400;
    auto step = [&](int dt, const std::string& what) { tour += at(t += dt, what); };
    step(0, "click left " + std::to_string(left + kLetterLeft + 60) + " " + std::to_string(top + kLetterTop + 6));
    for (const char* c : {"S", "i", "r", "x"}) step(50, std::string("char ") + c);
    step(50, "key BACK");
    step(50, "key RETURN");
    for (const char* c : {"W", "e", "0x20", "l", "i", "k", "e"}) step(50, std::string("char ") + c);
    for (const char* k : {"keydown SHIFT", "key LEFT", "key UP", "keyup SHIFT"}) step(50, k);
    step(300, "screenshot " + shots + "1.png");
    step(100, "click left " + std::to_string(left + kLettersLeft + 60) + " " + std::to_string(top + kLettersTop + 60));
    step(100, "key NEXT");
    step(100, "key NEXT");
    step(100, "key DOWN");
    step(300, "screenshot " + shots + "2.png");
    // The scroll bar beside the letters: its page-up area held, which pages back to the thumb.
    const std::string bar = std::to_string(left + kLettersRight + 8) + " " + std::to_string(top + kLettersTop + 40);
    step(100, "down left " + bar);
    step(700, "up left " + bar);
    step(300, "screenshot " + shots + "3.png");
    EXPECT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;
    Image before, typed, scrolled, paged;
    ASSERT_TRUE(ReadPng(shots + "0.png", &before));
    ASSERT_TRUE(ReadPng(shots + "1.png", &typed));
    ASSERT_TRUE(ReadPng(shots + "2.png", &scrolled));
    ASSERT_TRUE(ReadPng(shots + "3.png", &paged));
    EXPECT_EQ(PageShown(shots + "0.png"), kLettersPage);
    const Colour ink{0, 0, 0};
    // The ink of the field's second line (the letter's lines are 16 high), and the longest run of ink in its
    // first two lines: a selection is drawn on black.
    auto secondLineInk = [&](const Image& image) {
        int n = 0;
        for (int y = top + kLetterTop + 17; y < top + kLetterTop + 31; ++y)
            for (int x = left + kLetterLeft; x < left + kLetterRight; ++x)
                n += Same(image.At(x, y), ink);
        return n;
    };
    auto longestInkRun = [&](const Image& image) {
        int longest = 0;
        for (int y = top + kLetterTop; y < top + kLetterTop + 32; ++y)
            for (int x = left + kLetterLeft, run = 0; x < left + kLetterRight; ++x) {
                run = Same(image.At(x, y), ink) ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        return longest;
    };
    EXPECT_EQ(secondLineInk(before), 0);
    EXPECT_GT(secondLineInk(typed), 40);
    EXPECT_LT(longestInkRun(before), 12);
    EXPECT_GT(longestInkRun(typed), 30);
    // The letters' first lines are others once scrolled; the field keeps what was typed.
    int changed = 0;
    for (int y = top + kLettersTop; y < top + kLettersTop + 40; ++y)
        for (int x = left + kLettersLeft; x < left + kLettersRight; ++x)
            changed += !Same(typed.At(x, y), scrolled.At(x, y));
    EXPECT_GT(changed, 200);
    EXPECT_GT(secondLineInk(scrolled), 40);
    // The bar's thumb follows: at the top of its track, lower once the text scrolled, higher again after
    // the page area was held.
    auto thumbTop = [&](const Image& image) {
        for (int y = top + kLettersTop; y < top + kLettersBottom; ++y)
            if (Same(image.At(left + kLettersRight + 8, y), kGalleryThumbColour)) return y;
        return -1;
    };
    const int atStart = thumbTop(typed), afterKeys = thumbTop(scrolled), afterPaging = thumbTop(paged);
    EXPECT_GT(atStart, top + kLettersTop + kGalleryArrow - 1); // inside its frame, below the track's end
    EXPECT_LT(atStart, top + kLettersTop + kGalleryArrow + 8);
    EXPECT_GT(afterKeys, atStart);
    EXPECT_GT(afterPaging, atStart);
    EXPECT_LT(afterPaging, afterKeys);
}

namespace {

// Screen points of the Gallery page: the bar's middle column at a client y, and a point of the list.
int GalleryBarX() { return sampletitle::kGalleryBar.m_Left + sampletitle::kGalleryBarWidth / 2 + 1; }
std::string ScriptLine(int t, const std::string& what, int x, int clientY) {
    return std::to_string(t) + " " + what + " " + std::to_string(x) + " " + std::to_string(clientY + 21) + "\n";
}
// How far below the bar's top the thumb's top lies: from the bar's first row of ink (its up arrow's frame)
// to the thumb's first row of its colour (or its dragged colour) less its frame; -1 when no thumb shows.
int ThumbOffset(const Image& image) {
    int barTop = -1;
    for (int y = sampletitle::kGalleryBar.m_Top + 10; y < sampletitle::kGalleryBar.m_Bottom + 21; ++y) {
        const sampletitle::Colour c = image.At(GalleryBarX(), y);
        if (barTop < 0 && Same(c, sampletitle::Colour{0, 0, 0})) barTop = y;
        if (barTop >= 0 && (Same(c, sampletitle::kGalleryThumbColour) || Same(c, sampletitle::kGalleryDraggedColour)))
            return y - 2 - barTop;
    }
    return -1;
}
// The colour of the first row's picture of the list.
sampletitle::Colour FirstPicture(const Image& image) {
    return image.At(sampletitle::kGalleryList.m_Left + 12 + 1, sampletitle::kGalleryList.m_Top + 12 + 21);
}

// The Gallery page's scroll bar on the virtual clock: a click on the down arrow steps once; a page area
// held for 1450 ms steps at once, again on the third tick (300 ms) and on every tick after, the tenth repeat
// and those after it by the larger step; the thumb dragged shows its dragged form and moves the list to the
// value of its pixel. Each position shows as the first picture of the list and as the thumb's place.
TEST_F(RunTest, TheGalleryScrollBarStepsRepeatsSpeedsUpAndDrags) {
    using namespace sampletitle;
    const std::string shots = m_Dir + "/gallery";
    const int x = GalleryBarX();
    const int trackBottom = kGalleryBar.m_Bottom - kGalleryArrow;
    std::string tour = Click(500, kGalleryPage) + "1500 screenshot " + shots + "0.png\n";
    tour += ScriptLine(1700, "click left", x, kGalleryBar.m_Bottom - kGalleryArrow / 2);
    tour += "1900 screenshot " + shots + "1.png\n";
    tour += ScriptLine(2050, "down left", x, trackBottom - 4);
    tour += ScriptLine(3500, "up left", x, trackBottom - 4);
    tour += "3700 screenshot " + shots + "2.png\n";
    // The thumb pressed 13 pixels below its top (at 243 below the bar's), then moved to 170.
    tour += ScriptLine(3900, "down left", x, kGalleryBar.m_Top + 243 + 13);
    tour += ScriptLine(4000, "move", x, 170);
    tour += "4100 screenshot " + shots + "3.png\n";
    tour += ScriptLine(4200, "up left", x, 170);
    tour += "4400 screenshot " + shots + "4.png\n";
    EXPECT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;
    // The list has 56 rows, 4 on its page: positions 0 to 52, a page step of 3 (0.9 of the page). The
    // positions: 0; 1 after the click; 1 + 3 at once + 9 repeats of 3 + 3 of 5 = 46 after the hold; the
    // dragged thumb's pixel 170 - 16 - 106 = 48 of 257 gives 52 x 48 / 257 = 9.7, so 10.
    struct Shot {
        int position, thumbTop; // the thumb's offset below the bar's top
        bool dragged;
    };
    // The thumb lies 16 (the arrow) + 257 x position / 52 pixels (rounded) below the bar's top.
    const Shot expected[] = {{0, 16, false}, {1, 21, false}, {46, 243, false}, {10, 65, true}, {10, 65, false}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        Image image;
        ASSERT_TRUE(ReadPng(shots + std::to_string(i) + ".png", &image));
        EXPECT_EQ(ThumbOffset(image), expected[i].thumbTop);
        EXPECT_TRUE(Same(FirstPicture(image), GalleryColour(expected[i].position % kGalleryPictures)));
        const int thumbMiddle = kGalleryBar.m_Top + expected[i].thumbTop + kGalleryThumb / 2 + 21;
        EXPECT_EQ(Same(image.At(x, thumbMiddle), kGalleryDraggedColour), expected[i].dragged);
    }
}

// The Gallery page's radio buttons: "Strip" shows the pictures in columns over the bar, a click there
// selects a column; "List" brings the rows and the bar back with the first picture selected.
TEST_F(RunTest, TheGalleryRadioButtonsChooseTheArrangement) {
    using namespace sampletitle;
    const std::string shots = m_Dir + "/arrangement";
    const int radioX = kGalleryRadioLeft + kRadioSide / 2 + 1;
    std::string tour = Click(500, kGalleryPage);
    tour += ScriptLine(1500, "click left", radioX, GalleryRadioTop(1) + kRadioSide / 2);
    tour += "1800 screenshot " + shots + "0.png\n";
    tour += ScriptLine(2000, "click left", kGalleryList.m_Left + 2 * kGalleryColumn + 45 + 1, kGalleryList.m_Top + 200);
    tour += "2300 screenshot " + shots + "1.png\n";
    tour += ScriptLine(2500, "click left", radioX, GalleryRadioTop(0) + kRadioSide / 2);
    tour += "2800 screenshot " + shots + "2.png\n";
    EXPECT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;
    Image strip, chosen, list;
    ASSERT_TRUE(ReadPng(shots + "0.png", &strip));
    ASSERT_TRUE(ReadPng(shots + "1.png", &chosen));
    ASSERT_TRUE(ReadPng(shots + "2.png", &list));
    // The second picture stands beside the first in the strip, where the list shows the first row's caption
    // paper beside its photograph.
    const int secondX = kGalleryList.m_Left + kGalleryColumn + 12 + 1, firstRowY = kGalleryList.m_Top + 12 + 21;
    EXPECT_TRUE(Same(strip.At(secondX, firstRowY), GalleryColour(1)));
    EXPECT_FALSE(Same(list.At(secondX, firstRowY), GalleryColour(1)));
    EXPECT_TRUE(Same(list.At(kGalleryList.m_Left + kGalleryRowPicture + 12, firstRowY), kGalleryCaptionPaper));
    EXPECT_EQ(ThumbOffset(strip), -1);
    // Under the columns the strip's paper hides the bar's track.
    EXPECT_TRUE(Same(strip.At(GalleryBarX(), kGalleryBar.m_Top + 250 + 21), Colour{192, 192, 192}));
    // The third column chosen: its frame runs down its left edge below the pictures, which the first
    // column's does not.
    auto frame = [](const Image& image, int column) {
        const int left = kGalleryList.m_Left + column * kGalleryColumn;
        for (int x = left - 1; x < left + 6; ++x)
            if (Same(image.At(x, kGalleryList.m_Top + 200 + 21), Colour{0, 0, 0})) return true;
        return false;
    };
    EXPECT_TRUE(frame(chosen, 2));
    EXPECT_FALSE(frame(chosen, 0));
    EXPECT_TRUE(frame(strip, 0)); // the refresh selected the first picture
    EXPECT_EQ(ThumbOffset(list), kGalleryArrow);
    EXPECT_TRUE(Same(FirstPicture(list), GalleryColour(0)));
}

// The Gallery page's Enlarge button: it shows the picture selected in the list, or in the strip, large over
// them with its caption under it; a click on the enlargement puts it away and the list or the strip shows
// again as it was. An enlargement shown stays over the list chosen by the radio buttons meanwhile, and the
// Enlarge button then shows the list's first picture in its place.
TEST_F(RunTest, TheGalleryEnlargesThePictureSelected) {
    using namespace sampletitle;
    const std::string shots = m_Dir + "/enlarged";
    const int radioX = kGalleryRadioLeft + kRadioSide / 2 + 1;
    const int enlargeX = kGalleryEnlarge.CentreX() + 1, enlargeY = kGalleryEnlarge.CentreY();
    const int largeX = kGalleryEnlargement.CentreX() + 1, largeY = kGalleryEnlargement.CentreY();
    std::string tour = Click(500, kGalleryPage);
    tour += ScriptLine(1500, "click left", kGalleryList.m_Left + 201, kGalleryList.m_Top + 2 * kGalleryRow + 40);
    tour += ScriptLine(1800, "click left", enlargeX, enlargeY) + "2200 screenshot " + shots + "-list.png\n";
    tour += ScriptLine(2400, "click left", largeX, largeY) + "2800 screenshot " + shots + "-list-away.png\n";
    tour += ScriptLine(3000, "click left", radioX, GalleryRadioTop(1) + kRadioSide / 2);
    tour += ScriptLine(3300, "click left", kGalleryList.m_Left + 3 * kGalleryColumn + 46, kGalleryList.m_Top + 200);
    tour += ScriptLine(3600, "click left", enlargeX, enlargeY) + "4000 screenshot " + shots + "-strip.png\n";
    tour += ScriptLine(4200, "click left", largeX, largeY) + "4600 screenshot " + shots + "-strip-away.png\n";
    tour += ScriptLine(4800, "click left", enlargeX, enlargeY);
    tour += ScriptLine(5100, "click left", radioX, GalleryRadioTop(0) + kRadioSide / 2);
    tour += "5400 screenshot " + shots + "-under.png\n";
    tour += ScriptLine(5600, "click left", enlargeX, enlargeY) + "6000 screenshot " + shots + "-new.png\n";
    tour += ScriptLine(6200, "click left", largeX, largeY) + "6600 screenshot " + shots + "-new-away.png\n";
    EXPECT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;
    std::map<std::string, Image> shot;
    for (const char* name : {"-list", "-list-away", "-strip", "-strip-away", "-under", "-new", "-new-away"}) {
        ASSERT_TRUE(ReadPng(shots + name + ".png", &shot[name])) << name;
        EXPECT_EQ(PageShown(shots + name + ".png"), kGalleryPage) << name;
    }
    // The enlargement's photograph, by the colour of its top-left corner, and the ink of its caption under it.
    const auto large = [](const Image& image) {
        return image.At(kGalleryEnlargement.m_Left + kGalleryLargeLeft + 10 + 1,
                        kGalleryEnlargement.m_Top + kGalleryLargeTop + 10 + 21);
    };
    const auto captionInk = [](const Image& image) {
        int ink = 0;
        const int top = kGalleryEnlargement.m_Top + kGalleryLargeTop + kGalleryLargeHeight + 21;
        for (int y = top + 4; y < kGalleryEnlargement.m_Bottom + 21 - 4; ++y)
            for (int x = kGalleryEnlargement.m_Left + 10; x < kGalleryEnlargement.m_Right - 10; ++x)
                ink += Same(image.At(x, y), Colour{0, 0, 0});
        return ink;
    };
    EXPECT_TRUE(Same(large(shot["-list"]), GalleryColour(2)));
    EXPECT_GT(captionInk(shot["-list"]), 200);
    EXPECT_EQ(ThumbOffset(shot["-list"]), -1); // the enlargement lies over the bar too
    EXPECT_TRUE(Same(FirstPicture(shot["-list-away"]), GalleryColour(0)));
    EXPECT_EQ(ThumbOffset(shot["-list-away"]), kGalleryArrow);
    EXPECT_TRUE(Same(large(shot["-strip"]), GalleryColour(3)));
    EXPECT_GT(captionInk(shot["-strip"]), 200);
    const int secondX = kGalleryList.m_Left + kGalleryColumn + 12 + 1, firstRowY = kGalleryList.m_Top + 12 + 21;
    EXPECT_TRUE(Same(shot["-strip-away"].At(secondX, firstRowY), GalleryColour(1)));
    EXPECT_TRUE(Same(large(shot["-under"]), GalleryColour(3)));
    EXPECT_EQ(ThumbOffset(shot["-under"]), -1);
    EXPECT_TRUE(Same(large(shot["-new"]), GalleryColour(0)));
    EXPECT_GT(captionInk(shot["-new"]), 200);
    EXPECT_TRUE(Same(FirstPicture(shot["-new-away"]), GalleryColour(0)));
    EXPECT_EQ(ThumbOffset(shot["-new-away"]), kGalleryArrow);
}

} // namespace
// The Games page's content panel on the screen: its top-left, found where its page colour begins beside the
// navigation panel and under the masthead, at points that no sprite reaches.
struct Origin {
    int x = -1, y = -1;
};
Origin GamesPanelOrigin(const Image& image) {
    using namespace sampletitle;
    const Colour page = ContentColour(kGamesPage);
    Origin o;
    const int row = 21 + kContentTop + kGamesArea.m_Bottom + 10;
    for (int x = kContentLeft - 4; x < kContentLeft + 8 && o.x < 0; ++x)
        if (Same(image.At(x, row), page)) o.x = x;
    const int column = 1 + kContentLeft + kGamesArea.m_Right - 20;
    for (int y = 21 + kContentTop - 4; y < 21 + kContentTop + 8 && o.y < 0; ++y)
        if (Same(image.At(column, y), page)) o.y = y;
    return o;
}

// Where a sprite of the Games page is drawn, in the content panel's coordinates: the bounding box of the
// pixels of its own colours (found nowhere else on the page) in the sprites' area; left -1 when there are none.
struct Box {
    int left = -1, top = -1, right = -1, bottom = -1;
    bool Found() const { return left >= 0; }
};
Box SpriteBox(const Image& image, const Origin& o, std::initializer_list<sampletitle::Colour> colours) {
    Box b;
    const sampletitle::Area& area = sampletitle::kGamesArea;
    for (int y = area.m_Top; y < area.m_Bottom; ++y)
        for (int x = area.m_Left; x < area.m_Right; ++x) {
            const sampletitle::Colour c = image.At(o.x + x, o.y + y);
            bool mine = false;
            for (const sampletitle::Colour& m : colours) mine = mine || Same(c, m);
            if (!mine) continue;
            if (!b.Found()) b = Box{x, y, x + 1, y + 1};
            b.left = std::min(b.left, x), b.top = std::min(b.top, y);
            b.right = std::max(b.right, x + 1), b.bottom = std::max(b.bottom, y + 1);
        }
    return b;
}

// The Games page: the kite flies its path, the ball moves at its speeds in whole-pixel steps of 25 ms, the
// ball and the boat collide and their scripts change their pictures; the sun is dragged, dropped where the
// pointer leaves it, and thrown on at the speed of the throw until it stops at the edges.
TEST_F(RunTest, TheGamesPageSpritesMoveCollideAndAreThrown) {
    using namespace sampletitle;
    const std::string shots = m_Dir + "/games";
    const auto screen = [](int x, int y) {
        return " " + std::to_string(1 + kContentLeft + x) + " " + std::to_string(21 + kContentTop + y) + "\n";
    };
    const int grabX = kSun.m_StartX + kSun.m_Width / 2, grabY = kSun.m_StartY + kSun.m_Height / 2;
    const int throwX = -150, throwY = 100;
    std::string tour = Click(500, kGamesPage);
    for (const char* at : {"1200", "1800", "3000"}) tour += std::string(at) + " screenshot " + shots + at + ".png\n";
    tour += "4000 down left" + screen(grabX, grabY);
    tour += "4100 move" + screen(grabX + throwX / 2, grabY + throwY / 2);
    tour += "4200 move" + screen(grabX + throwX, grabY + throwY);
    tour += "4300 up left" + screen(grabX + throwX, grabY + throwY);
    for (const char* at : {"4305", "5300", "8300"}) tour += std::string(at) + " screenshot " + shots + at + ".png\n";
    // Leaving the page, its transition finds the off-screen contexts it needs.
    tour += Click(8400, kGalleryPage) + "9400 screenshot " + shots + "left.png\n";
    EXPECT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;
    EXPECT_EQ(m_Output.find("limit of"), std::string::npos) << m_Output;
    EXPECT_EQ(PageShown(shots + "left.png"), kGalleryPage);
    std::map<int, Image> shot;
    for (int at : {1200, 1800, 3000, 4305, 5300, 8300}) {
        ASSERT_TRUE(ReadPng(shots + std::to_string(at) + ".png", &shot[at])) << at;
        EXPECT_EQ(PageShown(shots + std::to_string(at) + ".png"), kGamesPage) << at;
    }

    const Origin o = GamesPanelOrigin(shot[1200]);
    ASSERT_TRUE(o.x >= 0 && o.y >= 0);
    const auto box = [&](int at, std::initializer_list<Colour> colours) { return SpriteBox(shot[at], o, colours); };

    // The kite is at two points of its path, 600 ms apart.
    const Box kite0 = box(1200, {kKiteColours[0], kKiteColours[1]}), kite1 = box(1800, {kKiteColours[0], kKiteColours[1]});
    ASSERT_TRUE(kite0.Found() && kite1.Found());
    bool onPath = false;
    for (int i = 0; i < kKiteFrames; ++i)
        for (int j = 0; j < kKiteFrames; ++j)
            onPath = onPath || (i != j && kite1.left - kite0.left == kKitePath[j].first - kKitePath[i].first &&
                                kite1.top - kite0.top == kKitePath[j].second - kKitePath[i].second);
    EXPECT_TRUE(onPath) << kite0.left << "," << kite0.top << " then " << kite1.left << "," << kite1.top;

    // The ball moves 2 pixels across and 1 down every 25 ms (90 and 60 pixels a second, the fractions dropped).
    const Box ball0 = box(1200, {kBallColour}), ball1 = box(1800, {kBallColour});
    ASSERT_TRUE(ball0.Found() && ball1.Found());
    EXPECT_EQ(ball0.right - ball0.left, kBall.m_Width);
    const int steps = ball1.top - ball0.top;
    EXPECT_NEAR(steps, 600 / 25, 1);
    EXPECT_EQ(ball1.left - ball0.left, 2 * steps);

    // Before they meet, both show their first pictures; after, the collision's scripts have shown the second.
    EXPECT_FALSE(box(1800, {kHitBallColour}).Found());
    EXPECT_TRUE(box(1800, {kBoatSail}).Found());
    EXPECT_FALSE(box(3000, {kBallColour}).Found());
    EXPECT_TRUE(box(3000, {kHitBallColour}).Found());
    EXPECT_FALSE(box(3000, {kBoatSail}).Found());
    EXPECT_TRUE(box(3000, {kHitBoatSail}).Found());

    // The sun: at its start until it is dragged, dropped where the pointer leaves it, then on at the throw's
    // speed, -150 and 100 pixels a second in steps of 25 ms (-3 and 2 pixels), until it rests in the corner of
    // its area.
    const Box start = box(3000, {kSunColour, kSunRim});
    EXPECT_EQ(start.left, kSun.m_StartX);
    EXPECT_EQ(start.top, kSun.m_StartY);
    EXPECT_EQ(start.right - start.left, kSun.m_Width);
    const Box dropped = box(4305, {kSunColour, kSunRim});
    EXPECT_EQ(dropped.left, kSun.m_StartX + throwX);
    EXPECT_EQ(dropped.top, kSun.m_StartY + throwY);
    const Box thrown = box(5300, {kSunColour, kSunRim});
    EXPECT_NEAR(thrown.left, dropped.left - 3 * 40, 3);
    EXPECT_NEAR(thrown.top, dropped.top + 2 * 40, 2);
    EXPECT_EQ((dropped.left - thrown.left) / 3, (thrown.top - dropped.top) / 2);
    const Box rest = box(8300, {kSunColour, kSunRim});
    EXPECT_EQ(rest.left, kGamesArea.m_Left);
    EXPECT_EQ(rest.bottom, kGamesArea.m_Bottom);
}

// The News page's Print button prints the page's picture: one page in a PDF where the printer writes.
TEST_F(RunTest, TheNewsPagePrintsItsPicture) {
    if (std::system("pdfinfo -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "poppler-utils is not installed";
    const std::string folder = m_Dir + "/printed";
    fs::create_directories(folder);
    const sampletitle::Area& b = sampletitle::kNewsPrintButton;
    const std::string tour = ScreenClick(500, sampletitle::kNewsPage) + "2000 click left " +
                             std::to_string(1 + b.CentreX()) + " " + std::to_string(21 + b.CentreY()) + "\n" +
                             "3500 screenshot " + m_Dir + "/news-print.png\n";
    EXPECT_EQ(Finish(Start({"--backend=headless", Script(tour)}, "", {{"QUARN_PRINTER_FOLDER", folder}})), 0)
        << m_Output;
    EXPECT_EQ(PageShown(m_Dir + "/news-print.png"), sampletitle::kNewsPage);
    std::vector<std::string> pdfs;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".pdf") pdfs.push_back(entry.path().string());
    ASSERT_EQ(pdfs.size(), 1u) << m_Output;
    const std::string out = m_Dir + "/info.txt";
    ASSERT_EQ(std::system(("pdfinfo '" + pdfs[0] + "' > '" + out + "' 2>&1").c_str()), 0);
    std::ifstream in(out);
    const std::string info((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
}

// The news screens: the first story's, its news extra's text turning after five seconds; its story column
// paged down to the link, which leads to the next story, and Back; the review bar's slots to the story after
// next and to the one before it; there the "See also" link, whose words are marked on arrival; and the
// news extra's popup, opened by its text and closed by its close box.
TEST_F(RunTest, TheNewsScreensTurnScrollFollowTheirLinksAndMarkThemOnArrival) {
    namespace st = sampletitle;
    auto at = [](int x, int y) { return " " + std::to_string(x + 1) + " " + std::to_string(y + 21) + "\n"; };
    auto content = [&at](const st::Area& a) { return at(st::kContentLeft + a.CentreX(), st::kContentTop + a.CentreY()); };
    auto slot = [&at](int i) {
        return at(st::kContentLeft + st::NewsSlotLeft(i) + st::kNewsSlotWidth / 2,
                  st::kContentTop + (st::kNewsBarTop + st::kNewsBarBottom) / 2);
    };
    const st::Button& news = st::MastheadButtons()[0];
    const std::string shots = m_Dir + "/news-";
    const char* const names[] = {"first", "turned", "scrolled", "link", "back", "next", "previous", "see", "popup", "closed"};
    const std::string pageDown = "click left" + at(st::kNewsStoryPageDown.CentreX(), st::kNewsStoryPageDown.CentreY());
    const std::string steps[] = {
        "500 click left" + at(news.CentreX(), news.CentreY()),
        "7000 " + pageDown + "7600 " + pageDown,
        "8500 click left" + at(st::kNewsScrolledLinkX, st::kNewsScrolledLinkY),
        "10500 click left" + at(st::kBackButton.CentreX(), st::kBackButton.CentreY()),
        "12500 click left" + slot(2),
        "14500 click left" + slot(0),
        "16500 click left" + content(st::kNewsSeeAlso),
        "18500 click left" + content(st::kNewsExtraText),
        "20500 click left" + at(st::PopupCloseBox().CentreX(), st::PopupCloseBox().CentreY()),
    };
    const int shotAt[] = {2000, 6600 + 500, 8200, 10000, 12000, 14000, 16000, 18000, 20000, 22000};
    std::string tour;
    for (const std::string& s : steps) tour += s;
    for (int i = 0; i < 10; ++i) tour += std::to_string(shotAt[i]) + " screenshot " + shots + names[i] + ".png\n";
    EXPECT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;
    std::map<std::string, Image> shot;
    for (const char* n : names) {
        ASSERT_TRUE(ReadPng(shots + n + ".png", &shot[n])) << n;
        EXPECT_EQ(PageShown(shots + n + ".png"), st::kNewsPage) << n;
    }
    // Pixels of a content area that differ between two shots; and those that are dark in the first only.
    auto differ = [](const Image& a, const Image& b, const st::Area& area, bool darkInA) {
        int n = 0;
        for (int y = area.m_Top; y < area.m_Bottom; ++y)
            for (int x = area.m_Left; x < area.m_Right; ++x) {
                const st::Colour p = a.At(1 + st::kContentLeft + x, 21 + st::kContentTop + y),
                                 q = b.At(1 + st::kContentLeft + x, 21 + st::kContentTop + y);
                const bool dark = p.r < 64 && p.g < 64 && p.b < 64, wasLight = q.r > 192 && q.g > 192 && q.b > 192;
                n += darkInA ? dark && wasLight : !Same(p, q);
            }
        return n;
    };
    const st::Area headline = st::kNewsHeadline, extra = st::kNewsExtraText, view = st::kNewsStoryView;
    EXPECT_GT(differ(shot["turned"], shot["first"], extra, false), 200) << "the extra's next text";
    EXPECT_EQ(differ(shot["turned"], shot["first"], headline, false), 0);
    EXPECT_GT(differ(shot["scrolled"], shot["first"], view, false), 500) << "the column scrolled";
    EXPECT_GT(differ(shot["link"], shot["first"], headline, false), 200) << "the next story";
    EXPECT_EQ(differ(shot["back"], shot["first"], headline, false), 0) << "Back to the first story";
    EXPECT_GT(differ(shot["next"], shot["link"], headline, false), 200) << "the story after next";
    EXPECT_EQ(differ(shot["previous"], shot["link"], headline, false), 0) << "the story before it";
    // The "See also" link arrives on the story after next, with its words marked: dark where they were paper.
    EXPECT_EQ(differ(shot["see"], shot["next"], st::kNewsSectionTitle, false), 0);
    EXPECT_GT(differ(shot["see"], shot["next"], headline, true), 300) << "the headline's word marked";
    EXPECT_GT(differ(shot["see"], shot["next"], view, true), 100) << "the story's words marked";
    // The extra's text opens its popup over the screen; its close box closes it.
    const st::Area popup = st::PopupWindow(); // a point of its panel below its text
    const int px = 1 + popup.m_Left + 150, py = 21 + popup.m_Top + st::kPopupCaption + st::kPopupHeight - 10;
    EXPECT_TRUE(Same(shot["popup"].At(px, py), st::kPopupColour));
    EXPECT_FALSE(Same(shot["closed"].At(px, py), st::kPopupColour));
    // The headline in a serif face, the section's name too: ink across the area.
    int lettered = 0;
    for (int y = headline.m_Top; y < headline.m_Top + 30; ++y)
        lettered += InkChanges(shot["first"], 21 + st::kContentTop + y, 1 + st::kContentLeft + headline.m_Left,
                               1 + st::kContentLeft + headline.m_Right) > 10;
    EXPECT_GT(lettered, 10) << "the headline is drawn";
}

// The Briefs page: the third brief's right button leads to the fourth brief, drawn in the highlighted
// style (dark blue); the first brief's right button leads to the sports page.
TEST_F(RunTest, TheBriefsLinkButtonsHighlightABriefAndLeadToAnotherPage) {
    const sampletitle::Area& list = sampletitle::kBriefsList;
    // Screen points of the right buttons under the first and the third brief's last lines.
    const std::string third = " " + std::to_string(list.m_Right - 9) + " 304\n";
    const std::string first = " " + std::to_string(list.m_Right - 9) + " 131\n";
    const std::string shots = m_Dir + "/briefs";
    const std::string tour = "500 click left 103 42\n2000 screenshot " + shots + "1.png\n2500 click left" + third +
                             "4000 screenshot " + shots + "2.png\n4500 click left" + first + "6000 screenshot " +
                             shots + "3.png\n";
    EXPECT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;
    // Dark blue lettering in the fourth brief's rows.
    auto blue = [&list](const std::string& shot) {
        Image image;
        EXPECT_TRUE(ReadPng(shot, &image));
        int count = 0;
        const int top = 21 + list.m_Top + 3 * 80;
        for (int y = top; y < top + 40 && y < image.height; ++y)
            for (int x = 1 + list.m_Left; x < 1 + list.m_Right; ++x) {
                const sampletitle::Colour c = image.At(x, y);
                count += c.b >= 100 && c.r < 80 && c.g < 80;
            }
        return count;
    };
    EXPECT_EQ(PageShown(shots + "1.png"), sampletitle::kBriefsPage);
    EXPECT_EQ(blue(shots + "1.png"), 0);
    EXPECT_EQ(PageShown(shots + "2.png"), sampletitle::kBriefsPage);
    EXPECT_GT(blue(shots + "2.png"), 50);
    EXPECT_EQ(PageShown(shots + "3.png"), sampletitle::kSportsPage);
}

// The Index screen: its outline shows the paper's sections; a click on "Sport" opens it below itself and
// one on "Football" opens that, a click on the cup final's entry marks it in the selection's colours, and a
// double-click on it follows its link to the sports page.
TEST_F(RunTest, TheIndexOpensAHeadingAndFollowsAnEntry) {
    using namespace sampletitle;
    const std::string shots = m_Dir + "/index";
    const auto at = [](int t, const char* what, int row) {
        return std::to_string(t) + " " + what + " left " + std::to_string(IndexRowX() + 1) + " " +
               std::to_string(IndexRowY(row) + 21) + "\n";
    };
    std::string tour = ScreenClick(500, kIndexPage);
    tour += "1900 screenshot " + shots + "-closed.png\n" + at(2000, "click", 4) + at(2300, "click", 5);
    tour += "2600 screenshot " + shots + "-open.png\n" + at(2700, "click", 6);
    tour += "3200 screenshot " + shots + "-marked.png\n" + at(3300, "click", 6) + at(3400, "click", 6);
    tour += "4800 screenshot " + shots + "-followed.png\n";
    EXPECT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;

    std::map<std::string, Image> shot;
    for (const char* name : {"closed", "open", "marked"}) {
        ASSERT_TRUE(ReadPng(shots + "-" + name + ".png", &shot[name])) << name;
        EXPECT_EQ(PageShown(shots + "-" + name + ".png"), kIndexPage) << name;
    }
    // How many pixels of a row are lettered (not the list's paper), and how many have the selection's colour.
    const auto count = [](Image& image, int r, bool selection) {
        int n = 0;
        for (int y = IndexRowY(r) - kIndexRowHeight / 2; y <= IndexRowY(r) + kIndexRowHeight / 2; ++y)
            for (int x = kIndexList.m_Left + 2; x < kIndexList.m_Right - 2; ++x) {
                const Colour c = image.At(1 + x, 21 + y);
                n += selection ? Same(c, Colour{0, 0, 128}) : !Same(c, Colour{192, 192, 192});
            }
        return n;
    };
    // Five sections and the front page; opened, "Sport" shows "Football" with its two subjects and the rowing.
    for (int r = 0; r < 6; ++r) EXPECT_GT(count(shot["closed"], r, false), 20) << r;
    EXPECT_EQ(count(shot["closed"], 6, false), 0);
    for (int r = 0; r < 10; ++r) EXPECT_GT(count(shot["open"], r, false), 20) << r;
    EXPECT_EQ(count(shot["open"], 10, false), 0);
    for (int r = 0; r < 10; ++r) {
        EXPECT_EQ(count(shot["open"], r, true), 0) << r;
        if (r == 6)
            EXPECT_GT(count(shot["marked"], r, true), 300);
        else
            EXPECT_EQ(count(shot["marked"], r, true), 0) << r;
    }
    EXPECT_EQ(PageShown(shots + "-followed.png"), kSportsPage);
}

// On the Search page a word typed into the query field and searched for fills the results; a double-click
// on the first result follows its link to the page of its story, and the Search page shows again.
TEST_F(RunTest, TheSearchPageFindsAWordAndFollowsAResult) {
    using namespace sampletitle;
    const std::string shots = m_Dir + "/search";
    const auto at = ContentPoint;
    std::string tour = ScreenClick(500, kSearchPage);
    tour += "1500 screenshot " + shots + "-empty.png\n";
    tour += "1600 click left " + at(kSearchField1.m_Left + 10, kSearchField1.CentreY()) + "\n";
    int t = 1700;
    for (char c : std::string("world")) tour += std::to_string(t += 50) + " char " + c + "\n";
    tour += "2200 screenshot " + shots + "-typed.png\n";
    tour += "2400 click left " + at(kSearchButton.CentreX(), kSearchButton.CentreY()) + "\n";
    tour += "3000 screenshot " + shots + "-results.png\n";
    const std::string row = at(kSearchResults.m_Left + 20, kSearchResults.m_Top + 4);
    tour += "3200 click left " + row + "\n3300 click left " + row + "\n";
    tour += "5000 screenshot " + shots + "-followed.png\n";
    EXPECT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;
    EXPECT_EQ(PageShown(shots + "-empty.png"), kSearchPage);
    EXPECT_EQ(PageShown(shots + "-results.png"), kSearchPage);
    // Before any search the results list every story; the search leaves one row, its first.
    Image empty, results;
    ASSERT_TRUE(ReadPng(shots + "-empty.png", &empty));
    ASSERT_TRUE(ReadPng(shots + "-results.png", &results));
    const auto ink = [](const Image& image, int top, int bottom) {
        int n = 0;
        for (int y = kSearchResults.m_Top + top; y < kSearchResults.m_Top + bottom; ++y)
            for (int x = kSearchResults.m_Left + 2; x < kSearchResults.m_Right - 2; ++x)
                n += !Same(image.At(1 + kContentLeft + x, 21 + kContentTop + y), Colour{192, 192, 192});
        return n;
    };
    EXPECT_GT(ink(empty, 16, 100), 20) << "the later rows before the search";
    EXPECT_GT(ink(results, 2, 12), 20) << "the first row after it";
    EXPECT_EQ(ink(results, 16, 100), 0) << "the later rows after it";
    // "world" finds the world cup final, a story of the sports page.
    EXPECT_EQ(PageShown(shots + "-followed.png"), kSportsPage);
}

// The world, science and sports pages read as a newspaper's section pages: on the page's paper, the heading,
// the picture's caption and both columns of the story carry lines of lettering in ink.
TEST_F(RunTest, TheSectionPagesSetTheirStoriesInColumns) {
    using namespace sampletitle;
    const std::string shots = m_Dir + "/section";
    const int pages[] = {kWorldPage, kSciencePage, kSportsPage};
    std::string tour;
    int t = 500;
    for (int page : pages) {
        tour += Click(t, page) + std::to_string(t + 1200) + " screenshot " + shots + std::to_string(page) + ".png\n";
        t += 1500;
    }
    EXPECT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;
    struct Part {
        const char* m_Name;
        int m_Column; // -1: the heading, -2: the caption
        int m_Rows;   // rows of lettering at least
    };
    const Part parts[] = {{"heading", -1, 18}, {"caption", -2, 5}, {"first column", 0, 120}, {"second column", 1, 25}};
    for (int page : pages) {
        const std::string shot = shots + std::to_string(page) + ".png";
        EXPECT_EQ(PageShown(shot), page);
        Image image;
        ASSERT_TRUE(ReadPng(shot, &image));
        for (const Part& part : parts) {
            const Area a = part.m_Column == -1   ? kSectionHeading
                           : part.m_Column == -2 ? kSectionCaption
                                                 : SectionColumn(page, part.m_Column);
            // A row of lettering changes between ink and paper often; a rule or a block does not.
            int rows = 0;
            for (int y = a.m_Top; y < a.m_Bottom; ++y) rows += InkChanges(image, 21 + y, 1 + a.m_Left, 1 + a.m_Right) >= 10;
            EXPECT_GE(rows, part.m_Rows) << PageName(page) << ": its " << part.m_Name;
        }
    }
}

TEST_F(RunTest, TheTimelineScreenShowsItsDecadesErasAndLamp) {
    using namespace sampletitle;
    const std::string shots = m_Dir + "/timeline";
    const auto at = [](const Area& a) {
        return std::to_string(1 + a.CentreX()) + " " + std::to_string(21 + a.CentreY());
    };
    const auto Pixel = [](const Image& image, int x, int y) { return image.At(1 + x, 21 + y); };
    std::string tour = "1000 click left " + at(kCenturyButton) + "\n";
    tour += "2500 screenshot " + shots + "-open.png\n";
    tour += "2600 move " + at(DecadeArea(4)) + "\n";
    tour += "2900 screenshot " + shots + "-decade.png\n";
    tour += "3000 move " + at(kWebButton) + "\n";
    tour += "3100 down left " + at(kLaterButton) + "\n4100 up left " + at(kLaterButton) + "\n";
    tour += "4300 screenshot " + shots + "-later.png\n";
    for (int era = 0; era < 2; ++era) {
        const int t = 4500 + era * 2500;
        tour += std::to_string(t) + " click left " + at(EraButton(era)) + "\n";
        tour += std::to_string(t + 1200) + " screenshot " + shots + "-era" + std::to_string(era) + ".png\n";
        tour += std::to_string(t + 1400) + " click left " + at(kEraCloseBox) + "\n";
    }
    tour += "9000 screenshot " + shots + "-read.png\n";
    for (int lamp = 0; lamp < 2; ++lamp) {
        const int t = 9200 + lamp * 600;
        tour += std::to_string(t) + " click left " + at(LampButton(lamp)) + "\n";
        tour += std::to_string(t + 400) + " screenshot " + shots + "-lamp" + std::to_string(lamp) + ".png\n";
    }
    tour += "10600 click left " + at(kBackButton) + "\n";
    tour += "12000 screenshot " + shots + "-back.png\n";
    ASSERT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;

    const char* names[] = {"open", "decade", "later", "era0", "era1", "read", "lamp0", "lamp1", "back"};
    std::map<std::string, Image> shot;
    for (const char* name : names) ASSERT_TRUE(ReadPng(shots + "-" + name + ".png", &shot[name])) << name;
    const Colour corner = Pixel(shot["open"], kContentLeft + 485, kContentTop + 380);
    EXPECT_TRUE(Same(corner, kTimelineColour));
    // The caption under the strip shows while the mouse is over its decade only.
    const Area& caption = kDecadeCaption;
    EXPECT_TRUE(Same(Pixel(shot["open"], caption.m_Left + 5, caption.CentreY()), kTimelineColour));
    EXPECT_TRUE(Same(Pixel(shot["decade"], caption.m_Left + 5, caption.CentreY()), Colour{255, 255, 0}));
    EXPECT_TRUE(Same(Pixel(shot["later"], caption.m_Left + 5, caption.CentreY()), kTimelineColour));
    // Held, the "Later" button moves the pointer along the axis: a step at once and one a period after.
    const int pointerY = kPointer.m_Top + 2;
    const auto pointerAt = [&](const Image& image) {
        for (int x = kContentLeft + 10; x < kContentLeft + 500; ++x)
            if (Same(Pixel(image, x, pointerY), Colour{255, 0, 0})) return x;
        return -1;
    };
    const int before = pointerAt(shot["open"]), after = pointerAt(shot["later"]);
    EXPECT_TRUE(before > kPointer.m_Left && before < kPointer.m_Right) << before;
    EXPECT_GE(after - before, 4 * kPointerStep);
    EXPECT_EQ((after - before) % kPointerStep, 0);
    // Each era button gives the era page that era's scene.
    const int sceneX = kEraWindow.m_Left + 20, sceneY = kEraWindow.m_Top + 40;
    EXPECT_TRUE(Same(Pixel(shot["era0"], sceneX, sceneY), kEraSky[0]));
    EXPECT_TRUE(Same(Pixel(shot["era1"], sceneX, sceneY), kEraSky[1]));
    // Under the scene, the buttons of the era's broadcast.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Same(Pixel(shot["era0"], EraSoundButton(i).m_Left + 4, EraSoundButton(i).m_Top + 4),
                         Colour{192, 192, 192}))
            << i;
    // Closed again, the era page leaves the note that a chronicle was read over the help line.
    const int noteX = kChronicleNote.m_Left + 6, noteY = kChronicleNote.m_Top + 6;
    EXPECT_FALSE(Same(Pixel(shot["later"], noteX, noteY), kNoteColour));
    EXPECT_FALSE(Same(Pixel(shot["read"], sceneX, sceneY), kEraSky[1]));
    EXPECT_TRUE(Same(Pixel(shot["read"], noteX, noteY), kNoteColour));
    // The lamp's lights change the palette the lamp's glow is drawn in.
    const int glowX = LampButton(0).m_Left + 10, glowY = LampButton(0).m_Top + 8;
    const Colour low = Pixel(shot["open"], glowX, glowY), bright = Pixel(shot["lamp0"], glowX, glowY);
    EXPECT_FALSE(Same(low, bright));
    EXPECT_GT(bright.g, low.g);
    EXPECT_TRUE(Same(Pixel(shot["lamp1"], glowX, glowY), low));
    // The era pages were no places of their own: Back returns to the front page.
    EXPECT_TRUE(Same(Pixel(shot["back"], kContentLeft + 485, kContentTop + 380), ContentColour(kFrontPage)));
}

// The Timeline screen's newsreel plays in its window, the second reel on its still; each is its film (the
// newsreel's frames in black and white, the landing on the Moon), and full screen the newsreel fills the
// screen, its frames ten times their size.
TEST_F(RunTest, TheTimelineNewsreelsPlayEndAndTellOfTheFullScreenAndTheReturn) {
    using namespace sampletitle;
    const std::string shots = m_Dir + "/reel";
    const auto at = [](int x, int y) { return std::to_string(1 + x) + " " + std::to_string(21 + y); };
    const int barY = kReelControl.m_Top + 9;
    std::string tour = "1000 click left " + at(kCenturyButton.CentreX(), kCenturyButton.CentreY()) + "\n";
    tour += "2500 screenshot " + shots + "-open.png\n";
    tour += "2600 click left " + at(kReelControl.m_Left + 9, barY) + "\n"; // play
    tour += "3400 screenshot " + shots + "-playing.png\n";
    tour += "5400 screenshot " + shots + "-playing-later.png\n";
    tour += "9000 click left " + at(kReelSpot.CentreX(), kReelSpot.CentreY()) + "\n";
    tour += "9800 screenshot " + shots + "-spot.png\n";
    tour += "12000 screenshot " + shots + "-end.png\n";
    tour += "12100 click left " + at(kReelControl.m_Left + kFullScreenOrigin + 9, barY) + "\n";
    tour += "12500 screenshot " + shots + "-full.png\n";
    tour += "15000 screenshot " + shots + "-full-later.png\n";
    tour += "19000 screenshot " + shots + "-full-ended.png\n";
    tour += "19200 deactivate\n19600 click left " + at(320, 30) + "\n";
    tour += "20100 screenshot " + shots + "-welcome.png\n";
    tour += "20200 move " + at(DecadeArea(2).CentreX(), DecadeArea(2).CentreY()) + "\n";
    tour += "20500 screenshot " + shots + "-decade.png\n";
    ASSERT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;
    std::map<std::string, Image> shot;
    for (const char* name : {"open", "playing", "playing-later", "spot", "end", "full", "full-later", "full-ended",
                             "welcome", "decade"})
        ASSERT_TRUE(ReadPng(shots + "-" + name + ".png", &shot[name])) << name;
    const auto Pixel = [&shot](const char* name, int x, int y) { return shot[name].At(1 + x, 21 + y); };
    const int w = kReelWindow.m_Right - kReelWindow.m_Left, h = kReelWindow.m_Bottom - kReelWindow.m_Top;
    const Film reel = Newsreel(w, h), moon = MoonReel(w, h);
    const int few = w * h / 50;
    // The control bar's reel plays in its window: frames of the newsreel, two moments two frames.
    const auto reelMisses = [&](const char* name, const Film& film, const Area& a) {
        return FilmMisses(shot[name], 1 + a.m_Left, 21 + a.m_Top, film);
    };
    EXPECT_GT(reelMisses("open", reel, kReelWindow), w * h / 2);
    EXPECT_LE(reelMisses("playing", reel, kReelWindow), few);
    EXPECT_LE(reelMisses("playing-later", reel, kReelWindow), few);
    EXPECT_GE(Differing(shot["playing"], shot["playing-later"], 1 + kReelWindow.m_Left, 21 + kReelWindow.m_Top, w, h), h);
    // The second reel plays over its still, the Moon landing, and ends on its title card.
    EXPECT_GT(reelMisses("open", moon, kReelSpot), w * h / 2);
    EXPECT_LE(reelMisses("spot", moon, kReelSpot), few);
    EXPECT_TRUE(Same(Pixel("end", kReelSpot.CentreX(), kReelSpot.m_Top + 3), kEndCardColour));
    // Full screen, the newsreel covers the whole window, its frames ten times their size; when it has ended,
    // the note shows under the bar.
    EXPECT_LE(FilmMisses(shot["full"], 0, 0, reel, 640 / w), few);
    EXPECT_LE(FilmMisses(shot["full-later"], 0, 0, reel, 640 / w), few);
    EXPECT_FALSE(Same(Pixel("end", kReelCaption.m_Left + 6, kReelCaption.m_Top + 6), kReelNoteColour));
    EXPECT_TRUE(Same(Pixel("full-ended", kReelCaption.m_Left + 6, kReelCaption.m_Top + 6), kReelNoteColour));
    // Active again, the program greets; a decade's caption takes its place.
    const int captionX = kDecadeCaption.m_Left + 6, captionY = kDecadeCaption.m_Top + 6;
    EXPECT_FALSE(Same(Pixel("full-ended", captionX, captionY), kGreetingColour));
    EXPECT_TRUE(Same(Pixel("welcome", captionX, captionY), kGreetingColour));
    EXPECT_TRUE(Same(Pixel("decade", kDecadeCaption.m_Left + 5, kDecadeCaption.CentreY()), Colour{255, 255, 0}));
}

TEST_F(RunTest, TheSearchPagesReadButtonFollowsTheSelectedResultAndIsDisabledWithoutResults) {
    using namespace sampletitle;
    const std::string shots = m_Dir + "/read";
    const auto at = ContentPoint;
    std::string tour = ScreenClick(500, kSearchPage);
    tour += "1500 screenshot " + shots + "-first.png\n";
    tour += "1600 click left " + at(kSearchField1.m_Left + 10, kSearchField1.CentreY()) + "\n";
    int t = 1700;
    const auto type = [&tour, &t](const std::string& keys) {
        for (char c : keys) tour += std::to_string(t += 50) + " char " + c + "\n";
    };
    type("zzzz");
    tour += "2400 click left " + at(kSearchButton.CentreX(), kSearchButton.CentreY()) + "\n";
    tour += "3000 screenshot " + shots + "-nothing.png\n";
    tour += "3100 click left " + at(kSearchField1.m_Left + 100, kSearchField1.CentreY()) + "\n";
    t = 3200;
    for (int i = 0; i < 4; ++i) tour += std::to_string(t += 50) + " char 0x08\n";
    type("world");
    tour += "4000 click left " + at(kSearchButton.CentreX(), kSearchButton.CentreY()) + "\n";
    tour += "4600 screenshot " + shots + "-results.png\n";
    tour += "4800 click left " + at(kSearchResults.m_Left + 20, kSearchResults.m_Top + 4) + "\n";
    tour += "5400 click left " + at(kReadButton.CentreX(), kReadButton.CentreY()) + "\n";
    tour += "6600 screenshot " + shots + "-followed.png\n";
    ASSERT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;
    Image first, nothing, results;
    ASSERT_TRUE(ReadPng(shots + "-first.png", &first));
    ASSERT_TRUE(ReadPng(shots + "-nothing.png", &nothing));
    ASSERT_TRUE(ReadPng(shots + "-results.png", &results));
    // Enabled (white) at first and while there are results, disabled (grey) by a search that finds nothing.
    const int x = 1 + kContentLeft + kReadButton.m_Left + 6, y = 21 + kContentTop + kReadButton.m_Top + 6;
    EXPECT_TRUE(Same(first.At(x, y), Colour{255, 255, 255}));
    EXPECT_TRUE(Same(nothing.At(x, y), Colour{192, 192, 192}));
    EXPECT_TRUE(Same(results.At(x, y), Colour{255, 255, 255}));
    EXPECT_EQ(PageShown(shots + "-results.png"), kSearchPage);
    // "world" finds the world cup final, a story of the sports page.
    EXPECT_EQ(PageShown(shots + "-followed.png"), kSportsPage);
}

// The search field takes the keys after a page whose edit box held them: that box cleared the focus as it went.
TEST_F(RunTest, TheSearchFieldTakesTheKeysAfterThePageOfAnEditBox) {
    using namespace sampletitle;
    const std::string shots = m_Dir + "/after-edit-box";
    const std::string field = ContentPoint(kSearchField1.m_Left + 10, kSearchField1.CentreY());
    std::string tour = Click(500, kSportsPage);
    tour += ScreenClick(2000, kSearchPage);
    tour += "3500 click left " + field + "\n";
    int t = 3600;
    for (char c : std::string("world")) tour += std::to_string(t += 50) + " char " + c + "\n";
    tour += "4500 screenshot " + shots + ".png\n";
    EXPECT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;
    EXPECT_EQ(PageShown(shots + ".png"), kSearchPage);
    Image typed;
    ASSERT_TRUE(ReadPng(shots + ".png", &typed));
    int ink = 0;
    for (int y = kSearchField1.m_Top + 2; y < kSearchField1.m_Bottom - 2; ++y)
        for (int x = kSearchField1.m_Left + 6; x < kSearchField1.m_Right - 2; ++x)
            ink += Same(typed.At(1 + kContentLeft + x, 21 + kContentTop + y), Colour{0, 0, 0});
    EXPECT_GT(ink, 30) << "the word typed shows in the field";
}

// The news review bar's handlers show its notes: where the review begins on the first story's screen, and
// around the story on the screen of the story after next.
TEST_F(RunTest, TheNewsReviewBarShowsWhereTheReviewBegins) {
    namespace st = sampletitle;
    auto at = [](int x, int y) { return " " + std::to_string(x + 1) + " " + std::to_string(y + 21) + "\n"; };
    const std::string slot2 = at(st::kContentLeft + st::NewsSlotLeft(2) + st::kNewsSlotWidth / 2,
                                 st::kContentTop + (st::kNewsBarTop + st::kNewsBarBottom) / 2);
    const std::string shots = m_Dir + "/review-";
    const std::string tour = ScreenClick(500, st::kNewsPage) + "1500 screenshot " + shots +
                             "begins.png\n" + "2000 click left" + slot2 + "3500 click left" + slot2 +
                             "5000 screenshot " + shots + "around.png\n";
    ASSERT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;
    const st::Area& note = st::kNewsReviewNote;
    std::map<std::string, Image> shot;
    for (const char* n : {"begins", "around"}) {
        ASSERT_TRUE(ReadPng(shots + n + ".png", &shot[n])) << n;
        EXPECT_EQ(PageShown(shots + n + ".png"), st::kNewsPage) << n;
        int blue = 0;
        for (int y = note.m_Top; y < note.m_Bottom; ++y)
            for (int x = note.m_Left; x < note.m_Right; ++x) {
                const st::Colour c = shot[n].At(1 + st::kContentLeft + x, 21 + st::kContentTop + y);
                blue += c.b >= 100 && c.r < 60 && c.g < 60;
            }
        EXPECT_GT(blue, 100) << n << ": the note is shown";
    }
    int differ = 0;
    for (int y = note.m_Top; y < note.m_Bottom; ++y)
        for (int x = note.m_Left; x < note.m_Right; ++x)
            differ += !Same(shot["begins"].At(1 + st::kContentLeft + x, 21 + st::kContentTop + y),
                            shot["around"].At(1 + st::kContentLeft + x, 21 + st::kContentTop + y));
    EXPECT_GT(differ, 100) << "the review begins: another note";
}

// The Briefs page's town crier: his note is hidden until his button cries the news, and shown after.
TEST_F(RunTest, TheBriefsTownCrierCriesTheNewsAndShowsItsNote) {
    namespace st = sampletitle;
    auto at = [](int x, int y) { return " " + std::to_string(x + 1) + " " + std::to_string(y + 21) + "\n"; };
    const std::string shots = m_Dir + "/crier-";
    const std::string tour = ScreenClick(500, st::kBriefsPage) + "1400 screenshot " + shots +
                             "before.png\n1500 click left" + at(st::kBriefsCrier.CentreX(), st::kBriefsCrier.CentreY()) +
                             "3500 screenshot " + shots + "after.png\n";
    ASSERT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;
    const st::Area& note = st::kBriefsCrierNote;
    auto lettered = [&note](const std::string& file) {
        Image image;
        EXPECT_TRUE(ReadPng(file, &image)) << file;
        int n = 0;
        for (int y = note.m_Top + 4; y < note.m_Bottom - 4; ++y)
            for (int x = note.m_Left + 4; x < note.m_Right - 4; ++x) {
                const st::Colour c = image.At(1 + x, 21 + y);
                n += c.r < 64 && c.g < 64 && c.b < 64;
            }
        return n;
    };
    EXPECT_EQ(PageShown(shots + "before.png"), st::kBriefsPage);
    EXPECT_EQ(PageShown(shots + "after.png"), st::kBriefsPage);
    EXPECT_EQ(lettered(shots + "before.png"), 0) << "the note is hidden";
    EXPECT_GT(lettered(shots + "after.png"), 100) << "the note is shown";
}

// The sports page's link names the word "treaty": on the world page it opens, the story's columns mark it,
// which the world page reached by its own button does not.
TEST_F(RunTest, TheLinksWordIsMarkedInTheColumnsOfThePageItOpens) {
    using namespace sampletitle;
    const std::string shots = m_Dir + "/marked";
    const std::string link = std::to_string(1 + kLinkHotspot.CentreX()) + " " + std::to_string(21 + kLinkHotspot.CentreY());
    const std::string tour = Click(500, kWorldPage) + "2000 screenshot " + shots + "-plain.png\n" +
                             Click(2500, kSportsPage) + "4000 click left " + link + "\n" + "5500 screenshot " +
                             shots + "-linked.png\n";
    EXPECT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;
    const auto ink = [](const std::string& shot) {
        Image image;
        if (!ReadPng(shot, &image)) return -1;
        int n = 0;
        const Area a = SectionColumn(kWorldPage, 0);
        for (int y = a.m_Top; y < a.m_Bottom; ++y)
            for (int x = a.m_Left; x < a.m_Right; ++x) n += Same(image.At(1 + x, 21 + y), Colour{0, 0, 0});
        return n;
    };
    EXPECT_EQ(PageShown(shots + "-plain.png"), kWorldPage);
    EXPECT_EQ(PageShown(shots + "-linked.png"), kWorldPage);
    EXPECT_GT(ink(shots + "-linked.png"), ink(shots + "-plain.png") + 100) << "the marked word shows inverted";
}

// The Gallery page's projector: its reel runs by itself as the page opens; Stop pauses it where it is; Rewind
// shows the note of the rewind with the reel's still over the stopped frame; Play runs the reel again from its
// start, and once it has played to its end Rewind brings back the still.
TEST_F(RunTest, TheGalleryProjectorStopsRewindsAndPlaysItsReel) {
    namespace st = sampletitle;
    auto at = [](const st::Area& a) {
        return " " + std::to_string(a.CentreX() + 1) + " " + std::to_string(a.CentreY() + 21) + "\n";
    };
    const std::string shots = m_Dir + "/reel-";
    auto shot = [&shots](int t, const char* name) { return std::to_string(t) + " screenshot " + shots + name + ".png\n"; };
    const std::string tour = Click(500, st::kGalleryPage) + shot(1900, "running") + "2000 click left" +
                             at(st::kGalleryReelButton[st::kReelStop]) + shot(2300, "stopped") + shot(3100, "still-stopped") +
                             "3200 click left" + at(st::kGalleryReelButton[st::kReelRewind]) + shot(3600, "rewound") +
                             "3800 click left" + at(st::kGalleryReelButton[st::kReelPlay]) + shot(4300, "playing") +
                             shot(4800, "played-on") + shot(7800, "played") + "7900 click left" +
                             at(st::kGalleryReelButton[st::kReelRewind]) + shot(8400, "rewound-again");
    ASSERT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;
    std::map<std::string, Image> image;
    for (const char* name :
         {"running", "stopped", "still-stopped", "rewound", "playing", "played-on", "played", "rewound-again"}) {
        ASSERT_TRUE(ReadPng(shots + name + ".png", &image[name])) << name;
        EXPECT_EQ(PageShown(shots + name + ".png"), st::kGalleryPage) << name;
    }
    auto count = [&image](const char* name, const st::Area& a, st::Colour c) {
        int n = 0;
        for (int y = a.m_Top; y < a.m_Bottom; ++y)
            for (int x = a.m_Left; x < a.m_Right; ++x) n += Same(image[name].At(1 + x, 21 + y), c);
        return n;
    };
    auto swept = [&count](const char* name) { return count(name, st::kGalleryReel, st::kGalleryReelSweep); };
    auto lettered = [&count](const char* name) { return count(name, st::kGalleryReelNote, st::Colour{0, 0, 0}); };
    EXPECT_GT(swept("running"), 0) << "the reel runs as the page opens";
    EXPECT_GE(swept("stopped"), swept("running"));
    EXPECT_EQ(swept("still-stopped"), swept("stopped")) << "Stop pauses the reel where it is";
    EXPECT_EQ(lettered("still-stopped"), 0) << "the note is hidden";
    EXPECT_EQ(swept("rewound"), 0) << "the rewind paints the still over the stopped frame";
    EXPECT_GT(lettered("rewound"), 100) << "the note tells of the rewind";
    EXPECT_GT(swept("playing"), 0) << "Play runs the reel";
    EXPECT_LT(swept("playing"), swept("stopped")) << "from its start";
    EXPECT_GT(swept("played-on"), swept("playing"));
    // Played to its end, the reel is rewound again from there.
    EXPECT_GT(swept("played"), swept("played-on"));
    EXPECT_EQ(swept("rewound-again"), 0);
}

// The Search page's windows: switching two sections off in the sections window changes nothing until the
// apply button gives the choice to the search, whose results then keep the other sections' stories and light
// the page's lamp; the results window opened by year starts at the result chosen on the page, and a result
// followed from it leads to its story with the window still open over it.
TEST_F(RunTest, TheSearchWindowsSwitchSectionsAndShowTheResultsByYear) {
    using namespace sampletitle;
    const std::string shots = m_Dir + "/windows";
    const auto at = [](int left, int top, const Area& a, int dy = 0) {
        return std::to_string(1 + left + a.CentreX()) + " " + std::to_string(21 + top + a.CentreY() + dy);
    };
    const auto page = [&](const Area& a, int dy = 0) { return at(kContentLeft, kContentTop, a, dy); };
    const auto sections = [&](const Area& a) { return at(kSectionsLeft, kSectionsTop, a); };
    const auto window = [&](const Area& a, int dy = 0) { return at(kResultsLeft, kResultsTop, a, dy); };
    // The results' rows, a line of the serif face and one pixel apart from the list's top.
    const int pitch = 14;
    const int row = kSearchResults.m_Top + 6 + 2 * pitch - kSearchResults.CentreY();
    const int windowRow = kWindowResults.m_Top + 6 + 2 * pitch - kWindowResults.CentreY();
    std::string tour = ScreenClick(500, kSearchPage);
    tour += "1500 screenshot " + shots + "-page.png\n";
    tour += "1700 click left " + page(kSectionsButton) + "\n";
    tour += "2200 click left " + sections(SectionSwitch(1)) + "\n2400 click left " + sections(SectionSwitch(3)) + "\n";
    tour += "2800 screenshot " + shots + "-switched.png\n";
    tour += "3000 click left " + sections(kApplyButton) + "\n";
    tour += "3600 screenshot " + shots + "-applied.png\n";
    tour += "3800 click left " + sections(kSectionsClose) + "\n";
    tour += "4400 click left " + page(kSearchResults, row) + "\n";
    tour += "4800 click left " + page(kByYearButton) + "\n";
    tour += "5800 screenshot " + shots + "-window.png\n";
    tour += "6000 click left " + window(kWindowResults, windowRow) + "\n";
    tour += "6100 click left " + window(kWindowResults, windowRow) + "\n";
    tour += "7600 screenshot " + shots + "-followed.png\n";
    EXPECT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;

    Image shot[5];
    const char* names[5] = {"-page", "-switched", "-applied", "-window", "-followed"};
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(ReadPng(shots + names[i] + ".png", &shot[i])) << names[i];
    // The ink of the page's results below their fourth row: the whole list has eight stories, the two
    // sections switched off hold four of them.
    const auto laterRows = [pitch](const Image& image) {
        int n = 0;
        for (int y = kSearchResults.m_Top + 4 * pitch + 2; y < kSearchResults.m_Top + 8 * pitch; ++y)
            for (int x = kSearchResults.m_Left + 2; x < kSearchResults.m_Right - 2; ++x)
                n += !Same(image.At(1 + kContentLeft + x, 21 + kContentTop + y), Colour{192, 192, 192});
        return n;
    };
    const auto lampLit = [](const Image& image) {
        return Same(image.At(1 + kContentLeft + kSectionsOffLamp.m_Left + 4, 21 + kContentTop + kSectionsOffLamp.m_Top + 4),
                    kLampLit);
    };
    const auto pixel = [](const Image& image, int left, int top, int x, int y) {
        return image.At(1 + left + x, 21 + top + y);
    };
    EXPECT_GT(laterRows(shot[0]), 20);
    EXPECT_FALSE(lampLit(shot[0]));
    // A switch shows its state at once; the results wait for the apply button.
    EXPECT_TRUE(Same(pixel(shot[1], kSectionsLeft, kSectionsTop, SectionSwitch(0).m_Left + 4, SectionSwitch(0).m_Top + 4), kSectionOn));
    EXPECT_TRUE(Same(pixel(shot[1], kSectionsLeft, kSectionsTop, SectionSwitch(1).m_Left + 4, SectionSwitch(1).m_Top + 4), kSectionOff));
    EXPECT_FALSE(lampLit(shot[1]));
    EXPECT_TRUE(lampLit(shot[2]));
    // The window opens at the row chosen on the page: it is the one drawn selected (in black).
    EXPECT_TRUE(Same(pixel(shot[3], kResultsLeft, kResultsTop, kWindowResults.m_Left + 2, kWindowResults.m_Top + 6 + 2 * pitch),
                     Colour{0, 0, 0}));
    EXPECT_FALSE(Same(pixel(shot[3], kResultsLeft, kResultsTop, kWindowResults.m_Left + 2, kWindowResults.m_Top + 6),
                      Colour{0, 0, 0}));
    // Its black runs, right of its text, from its top to the foot of its line in the serif face, a row of
    // that pitch.
    const auto selected = [&](int y) {
        return Same(pixel(shot[3], kResultsLeft, kResultsTop, kWindowResults.m_Right - 4, kWindowResults.m_Top + y), Colour{0, 0, 0});
    };
    EXPECT_FALSE(selected(2 * pitch - 1));
    EXPECT_TRUE(selected(2 * pitch));
    EXPECT_TRUE(selected(3 * pitch - 2));
    // The stories left after Science and Home are off: the Titanic, the treaty, the mile, the cup; the third,
    // followed, is a story of the sports page.
    EXPECT_EQ(PageShown(shots + "-followed.png"), kSportsPage);
    EXPECT_TRUE(Same(pixel(shot[4], kResultsLeft, kResultsTop, kResultsClose.m_Right + 20, kResultsClose.m_Top),
                     Colour{255, 251, 240}))
        << "the results window stays open over the story";
}

// The news screens' periods ruler marks the period of the story shown, which the bar's script reads from
// the story data: the first story's, the third's and, back one slot, the second's. The late news follow
// the sports stories' last "See also": on both their screens the review bar's note tells that the review
// ends, the last story in the bar's last slot.
TEST_F(RunTest, TheNewsScreensMarkTheirPeriodAndTheLateNewsEndTheReview) {
    namespace st = sampletitle;
    auto at = [](int x, int y) { return " " + std::to_string(x + 1) + " " + std::to_string(y + 21) + "\n"; };
    auto slot = [&at](int i) {
        return "click left" + at(st::kContentLeft + st::NewsSlotLeft(i) + st::kNewsSlotWidth / 2,
                                 st::kContentTop + (st::kNewsBarTop + st::kNewsBarBottom) / 2);
    };
    const std::string see = "click left" + at(st::kContentLeft + st::kNewsSeeAlso.CentreX(), st::kContentTop + st::kNewsSeeAlso.CentreY());
    const st::Button& news = st::MastheadButtons()[0];
    // Each step, and the screenshot after it (empty: none): story 0, 2, 1, 2, 6, 7, 8, 9 and 10.
    const std::pair<std::string, std::string> steps[] = {
        {"click left" + at(news.CentreX(), news.CentreY()), "first"}, {slot(2), "third"}, {slot(0), "second"},
        {slot(2), ""}, {see, ""}, {slot(2), ""}, {slot(2), "sports"}, {see, "late"}, {slot(2), "last"}};
    const std::string shots = m_Dir + "/periods-";
    std::string tour;
    int t = 500;
    for (const auto& [step, shot] : steps) {
        tour += std::to_string(t) + " " + step;
        if (!shot.empty()) tour += std::to_string(t + 1300) + " screenshot " + shots + shot + ".png\n";
        t += 1500;
    }
    ASSERT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;
    std::map<std::string, Image> shot;
    for (const char* n : {"first", "third", "second", "sports", "late", "last"}) {
        ASSERT_TRUE(ReadPng(shots + n + ".png", &shot[n])) << n;
        EXPECT_EQ(PageShown(shots + n + ".png"), st::kNewsPage) << n;
    }
    auto count = [](const Image& image, const st::Area& a, bool (*counts)(st::Colour)) {
        int n = 0;
        for (int y = a.m_Top; y < a.m_Bottom; ++y)
            for (int x = a.m_Left; x < a.m_Right; ++x) n += counts(image.At(1 + st::kContentLeft + x, 21 + st::kContentTop + y));
        return n;
    };
    auto red = [](st::Colour c) { return c.r > 160 && c.g < 40 && c.b < 40; };
    auto blue = [](st::Colour c) { return c.b >= 100 && c.r < 60 && c.g < 60; };
    // The red mark under each period's cell (inside its ends).
    auto marked = [&](const Image& image, int period) {
        const int left = st::kNewsPeriodRuler.m_Left + period * st::kNewsPeriodWidth;
        return count(image, st::Area{left + 4, st::kNewsPeriodMarkTop - 1, left + st::kNewsPeriodWidth - 4, st::kNewsPeriodMarkBottom + 1},
                     red);
    };
    const std::pair<const char*, int> periods[] = {{"first", 0}, {"third", 2}, {"second", 1}, {"sports", 2}};
    for (const auto& [n, period] : periods)
        for (int p = 0; p < st::kNewsPeriods; ++p) {
            if (p == period)
                EXPECT_GT(marked(shot[n], p), 300) << n << ": its period " << p << " is marked";
            else
                EXPECT_EQ(marked(shot[n], p), 0) << n << ": period " << p;
        }
    // The late news lie in no period: no ruler, no mark.
    for (const char* n : {"late", "last"})
        for (int p = 0; p < st::kNewsPeriods; ++p) EXPECT_EQ(marked(shot[n], p), 0) << n;
    // The review bar's notes: the review ends on the late screens, another note than where it begins and
    // than around the sports story.
    const st::Area& note = st::kNewsReviewNote;
    auto differ = [&note](const Image& a, const Image& b) {
        int n = 0;
        for (int y = note.m_Top; y < note.m_Bottom; ++y)
            for (int x = note.m_Left; x < note.m_Right; ++x)
                n += !Same(a.At(1 + st::kContentLeft + x, 21 + st::kContentTop + y), b.At(1 + st::kContentLeft + x, 21 + st::kContentTop + y));
        return n;
    };
    for (const char* n : {"late", "last"}) {
        EXPECT_GT(count(shot[n], note, blue), 100) << n << ": a note is shown";
        EXPECT_GT(differ(shot[n], shot["first"]), 100) << n << ": not where the review begins";
        EXPECT_GT(differ(shot[n], shot["sports"]), 100) << n << ": not around the story";
    }
    EXPECT_EQ(differ(shot["late"], shot["last"]), 0) << "the same note on both";
    // The last screen is the review's last story's, which the bar's last slot shows in its bold style (dark
    // blue) there, as the story shown.
    const st::Area lastSlot{st::NewsSlotLeft(2) + st::kNewsSlotPicture + 6, st::kNewsBarTop + 6, st::NewsSlotLeft(2) + st::kNewsSlotWidth,
                            st::kNewsBarBottom - 4};
    EXPECT_GT(count(shot["last"], lastSlot, blue), 50) << "the last story, shown";
    EXPECT_EQ(count(shot["late"], lastSlot, blue), 0) << "the last story, clickable";
}

// The Games page's idlers, the title's pool sprites: none comes while the pointer moves; half a second after
// it rests, one of them appears in the sky, entering its area from its own side (the bird from the left, the
// balloon from below) and seen only inside the area; once its four seconds are over it has gone, and two
// seconds later the other one comes.
TEST_F(RunTest, TheGamesPageShowsThePoolsIdlersWhenLeftAlone) {
    using namespace sampletitle;
    const std::string shots = m_Dir + "/idlers-";
    std::string tour = Click(500, kGamesPage);
    const int rest = 2000;
    for (int t = 800, i = 0; t <= rest; t += 300, ++i)
        tour += std::to_string(t) + " move " + std::to_string(1 + kContentLeft + 480 + i % 2) + " " +
                std::to_string(21 + kContentTop + 380) + "\n";
    const int first = rest + kIdlerFirstDelayMs, second = first + kIdlerPlayMs + kIdlerDelayMs;
    const std::map<std::string, int> moments = {
        {"moving", rest - 100},      {"resting", first - 100},          {"first-enters", first + 150},
        {"first", first + 2000},     {"between", second - kIdlerDelayMs / 2}, {"second-enters", second + 150},
        {"second", second + 2000}};
    for (const auto& [name, at] : moments) tour += std::to_string(at) + " screenshot " + shots + name + ".png\n";
    ASSERT_EQ(Finish(Start({"--backend=headless", Script(tour)}), 40000), 0) << m_Output;

    std::map<std::string, Image> shot;
    for (const auto& [name, at] : moments) {
        ASSERT_TRUE(ReadPng(shots + name + ".png", &shot[name])) << name;
        EXPECT_EQ(PageShown(shots + name + ".png"), kGamesPage) << name;
    }
    const Origin o = GamesPanelOrigin(shot["moving"]);
    ASSERT_TRUE(o.x >= 0 && o.y >= 0);
    const auto bird = [&](const std::string& name) { return SpriteBox(shot[name], o, {kBirdColours[0], kBirdColours[1]}); };
    const auto balloon = [&](const std::string& name) {
        return SpriteBox(shot[name], o, {kBalloonColours[0], kBalloonColours[1]});
    };
    for (const char* none : {"moving", "resting", "between"}) {
        EXPECT_FALSE(bird(none).Found()) << none;
        EXPECT_FALSE(balloon(none).Found()) << none;
    }
    // Which comes first is drawn at random; the other follows.
    const bool birdFirst = bird("first").Found();
    EXPECT_NE(birdFirst, balloon("first").Found());
    EXPECT_EQ(birdFirst, balloon("second").Found());
    EXPECT_NE(birdFirst, bird("second").Found());
    const auto inArea = [](const Box& b) {
        return b.left >= kIdlerArea.m_Left && b.right <= kIdlerArea.m_Right && b.top >= kIdlerArea.m_Top &&
               b.bottom <= kIdlerArea.m_Bottom;
    };
    const std::string birdTurn = birdFirst ? "first" : "second", balloonTurn = birdFirst ? "second" : "first";
    // 150 ms after it came the bird is half inside the area's left edge, the balloon a few pixels above its
    // bottom edge; two seconds in, each has moved on at its speed.
    const Box birdEnters = bird(birdTurn + "-enters"), birdFlies = bird(birdTurn);
    ASSERT_TRUE(birdEnters.Found() && birdFlies.Found());
    EXPECT_TRUE(inArea(birdEnters) && inArea(birdFlies));
    EXPECT_EQ(birdEnters.left, kIdlerArea.m_Left);
    EXPECT_LT(birdEnters.right - birdEnters.left, kBird.m_Width);
    EXPECT_NEAR(birdFlies.left, kIdlerArea.m_Left - kBird.m_Width + kBird.m_SpeedX * 2, 4);
    EXPECT_GE(birdFlies.top, kIdlerArea.m_Top + kBird.m_StartY);
    EXPECT_LE(birdFlies.bottom, kIdlerArea.m_Top + kBird.m_StartY + kBird.m_Height);
    const Box balloonEnters = balloon(balloonTurn + "-enters"), balloonRises = balloon(balloonTurn);
    ASSERT_TRUE(balloonEnters.Found() && balloonRises.Found());
    EXPECT_TRUE(inArea(balloonEnters) && inArea(balloonRises));
    EXPECT_EQ(balloonEnters.bottom, kIdlerArea.m_Bottom);
    EXPECT_LT(balloonEnters.bottom - balloonEnters.top, kBalloon.m_Height);
    EXPECT_NEAR(balloonRises.top, kIdlerArea.m_Bottom + kBalloon.m_SpeedY * 2, 3);
    EXPECT_EQ(balloonRises.left, kIdlerArea.m_Left + kBalloon.m_StartX + 1);
}

// The era page's buttons stay drawn when clicked, and its postcard button appends the postcard over the era
// page: a popup centred over it, whose opening puts its stamp on; its close box leaves the era page as it was.
TEST_F(RunTest, TheEraPagesButtonsStayDrawnAndItsPostcardOpensOverItStamped) {
    using namespace sampletitle;
    const std::string shots = m_Dir + "/postcard-";
    const auto at = [](const Area& a) {
        return " " + std::to_string(1 + a.CentreX()) + " " + std::to_string(21 + a.CentreY()) + "\n";
    };
    const std::string tour = "1000 click left" + at(kCenturyButton) + "2500 click left" + at(EraButton(0)) +
                             "3800 screenshot " + shots + "era.png\n" + "4000 click left" + at(EraSoundButton(0)) +
                             "5000 screenshot " + shots + "listened.png\n" + "5200 click left" + at(kCardButton) +
                             "6500 screenshot " + shots + "card.png\n" + "7000 click left" + at(kCardCloseBox) +
                             "8000 screenshot " + shots + "closed.png\n";
    ASSERT_EQ(Run({"--backend=headless", Script(tour)}), 0) << m_Output;
    std::map<std::string, Image> shot;
    for (const char* n : {"era", "listened", "card", "closed"})
        ASSERT_TRUE(ReadPng(shots + n + ".png", &shot[n])) << n;
    // Clicked, a broadcast button and the postcard button still show their faces.
    const auto face = [](const Image& image, const Area& a) { return image.At(1 + a.m_Left + 4, 21 + a.m_Top + 4); };
    for (const char* n : {"era", "listened", "card"}) {
        EXPECT_TRUE(Same(face(shot[n], EraSoundButton(0)), kPaper)) << n;
        EXPECT_TRUE(Same(face(shot[n], kCardButton), kPaper)) << n;
    }
    const int panelLeft = kCardWindow.m_Left, panelTop = kCardWindow.m_Top + kCardCaption;
    const auto ground = [&](const Image& image) { return image.At(1 + panelLeft + 8, 21 + panelTop + 90); };
    const auto stamp = [&](const Image& image) {
        return image.At(1 + panelLeft + kCardStamp.m_Left + 6, 21 + panelTop + kCardStamp.m_Top + 6);
    };
    const auto scene = [](const Image& image) {
        return image.At(1 + kEraWindow.m_Left + 20, 21 + kEraWindow.m_Top + 40);
    };
    EXPECT_TRUE(Same(scene(shot["era"]), kEraSky[0]));
    EXPECT_FALSE(Same(ground(shot["era"]), kCardColour));
    EXPECT_TRUE(Same(ground(shot["card"]), kCardColour)) << "the postcard is over the era page";
    EXPECT_TRUE(Same(stamp(shot["card"]), kStampColour)) << "its opening has put the stamp on";
    EXPECT_TRUE(Same(scene(shot["card"]), kEraSky[0])) << "the era page is still open under it";
    EXPECT_FALSE(Same(ground(shot["closed"]), kCardColour)) << "closed, the postcard is gone";
    EXPECT_FALSE(Same(stamp(shot["closed"]), kStampColour));
    EXPECT_TRUE(Same(scene(shot["closed"]), kEraSky[0])) << "and the era page stays";
}
