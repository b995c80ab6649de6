// The alert dialog and the developer options' sheet in a real window on a virtual X display: what is drawn
// is what the window shows, the controls sit where the layout puts them, and real clicks press the buttons.
#include "foundation/alert_dialog.h"
#include "foundation/error_report.h"
#include "foundation/module.h"
#include "foundation/scripted_presenter.h"
#include "foundation/settings.h"
#include "platform/dialogs/dialogs.h"
#include "platform/registry/config.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/window/window_manager.h"
#include "shell/developer_options.h"
#include "shell/developer_sheet.h"

#include "dialog_script.h"
#include "picture_writer.h"
#include "virtual_display.h"

#include <SDL.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>

using namespace plat;

// The display libraries SDL loads leave allocations behind at exit that the leak check cannot name.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

namespace {

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!m_Display.Start(&why)) GTEST_SKIP() << "Xvfb cannot start here: " << why;
        setenv("DISPLAY", m_Display.Display().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "x11", 1);
        SdlBackend::Options options;
        options.scale = 1;
        m_Backend = std::make_unique<SdlBackend>(options);
        ASSERT_TRUE(StartDesktop(m_Backend.get())) << m_Backend->Error();
        std::string pattern = (std::filesystem::temp_directory_path() / "quarn-shots-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
        SetConfigFolders(m_Folder, m_Folder + "/windows");
    }
    void TearDown() override {
        m_Done = true;
        if (m_Watchdog.joinable()) m_Watchdog.join();
        StopDesktop();
        m_Backend.reset();
        m_Display.Stop();
        SetConfigFolders("", "");
        std::error_code ignored;
        if (!m_Folder.empty()) std::filesystem::remove_all(m_Folder, ignored);
    }

    // The window's pixels, after checking that they are the screen's; written as a PNG beside the tests.
    std::vector<u32> Shoot(const char* name) {
        PresentScreen();
        std::vector<u32> pixels;
        int w = 0, h = 0;
        EXPECT_TRUE(m_Backend->ReadWindow(&pixels, &w, &h));
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 480);
        if (w != 640 || h != 480) return {};
        const Screen& screen = *GetScreen();
        int differ = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((pixels[static_cast<size_t>(y * w + x)] & 0xFFFFFF) != (screen.ArgbOf(screen.PixelAt(x, y)) & 0xFFFFFF)) ++differ;
        EXPECT_EQ(differ, 0) << "the window shows what was drawn";
        testsupport::PngSpec png;
        png.width = 640;
        png.height = 480;
        png.colourType = 2;
        for (u32 p : pixels)
            for (int shift : {16, 8, 0}) png.samples.push_back(static_cast<std::uint16_t>((p >> shift) & 0xFF));
        const testsupport::Bytes bytes = testsupport::WritePng(png);
        std::filesystem::create_directories(QUARN_SCREENSHOT_DIR);
        std::ofstream(std::string(QUARN_SCREENSHOT_DIR) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        m_Pixels = pixels;
        return pixels;
    }
    u32 At(int x, int y) const { return m_Pixels[static_cast<size_t>(y * 640 + x)] & 0xFFFFFF; }
    static Rect ScreenRect(WindowHandle w) {
        Rect r;
        GetWindowRect(w, &r);
        return r;
    }
    // A real click through SDL at a screen point.
    void Click(Point p) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e;
            SDL_zero(e);
            e.type = type;
            e.button.windowID = m_Backend->WindowId();
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = p.x;
            e.button.y = p.y;
            SDL_PushEvent(&e);
        }
    }
    // Cancels the dialog should the click never arrive, so that the test ends.
    void Guard(WindowHandle dialog) {
        m_Watchdog = std::thread([this, dialog] {
            for (int i = 0; i < 2000 && !m_Done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!m_Done) PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        });
    }

    testsupport::VirtualDisplay m_Display;
    std::unique_ptr<SdlBackend> m_Backend;
    std::string m_Folder;
    testsupport::DialogScript m_Script;
    std::vector<u32> m_Pixels;
    std::atomic<bool> m_Done{false};
    std::thread m_Watchdog;
};

constexpr u32 kBlack = 0x000000, kWhite = 0xFFFFFF, kFace = 0xC0C0C0, kRed = 0xFF0000;

TEST_F(ScreenshotTest, TheAlertDialogWithFiveButtons) {
    QVCAlertPresenter presenter;
    QVCErrorDialogSetup setup;
    const char* labels[] = {"Continue", "Retry", "Quit", "Yes", "No"};
    const u16 bits[] = {kErrContinue, kErrRetry, kErrQuit, kErrYes, kErrNo};
    for (int i = 0; i < 5; ++i) setup.m_Buttons[i] = {bits[i], labels[i]};
    setup.m_ButtonCount = 5;
    setup.m_DefaultButton = kErrContinue;
    setup.m_Icon = kErrKindError;
    m_Script.Then([&](WindowHandle dialog, ModalKind) {
        Guard(dialog);
        Shoot("alert_five_buttons.png");
        ASSERT_FALSE(m_Pixels.empty());
        Rect b[5];
        for (int i = 0; i < 5; ++i) b[i] = ScreenRect(GetDlgItem(dialog, 101 + i));
        // Three above two, inside the dialog.
        EXPECT_EQ(b[0].top, b[2].top);
        EXPECT_EQ(b[3].top, b[4].top);
        EXPECT_GT(b[3].top, b[0].bottom);
        const Rect d = ScreenRect(dialog);
        for (const Rect& r : b) EXPECT_TRUE(d.Contains({r.left, r.top}) && d.Contains({r.right - 1, r.bottom - 1}));
        // The default button has the black frame, the others the raised white edge; faces are grey and
        // carry their labels in black.
        EXPECT_EQ(At(b[0].left, b[0].top + 5), kBlack);
        for (int i = 1; i < 5; ++i) EXPECT_EQ(At(b[i].left, b[i].top + 5), kWhite) << i;
        for (const Rect& r : b) {
            int ink = 0, face = 0;
            for (int y = r.top + 3; y < r.bottom - 3; ++y)
                for (int x = r.left + 3; x < r.right - 3; ++x) {
                    const u32 c = At(x, y);
                    if (c == kBlack) ++ink;
                    else if (c == kFace) ++face;
                }
            EXPECT_GT(ink, 10);
            EXPECT_GT(face, ink);
        }
        // The stop icon left of the message.
        Point icon{10 + 6, 36 + 16};
        ClientToScreen(dialog, &icon);
        EXPECT_EQ(At(icon.x, icon.y), kRed);
        // A real click on "Quit".
        Click({(b[2].left + b[2].right) / 2, (b[2].top + b[2].bottom) / 2});
    });
    u16 checked = 0;
    EXPECT_EQ(presenter.RunDialog(setup, "The file could not be read.\nPress a button.", "Core\\Stream line 12", &checked),
              static_cast<int>(kErrQuit));
}

TEST_F(ScreenshotTest, TheOptionsPropertySheet) {
    QVCScriptedPresenter quiet;
    quiet.SetQuiet(true);
    SetErrorPresenter(&quiet);
    DeveloperOptions() = QVCDeveloperOptions{};
    DeveloperOptions().m_Developer = 1;
    DeveloperOptions().m_DataPath = "D:";
    m_Script.Then([&](WindowHandle sheet, ModalKind kind) {
        EXPECT_EQ(kind, ModalKind::PropertySheet);
        Guard(sheet);
        Shoot("options_sheet.png");
        ASSERT_FALSE(m_Pixels.empty());
        const WindowHandle page = GetPropertySheetPages(sheet).at(0);
        // The Developer box is ticked: black ink inside its white square; Disable is empty.
        const Rect dev = ScreenRect(GetDlgItem(page, kOptDeveloper));
        const Rect off = ScreenRect(GetDlgItem(page, kOptDisableDialog));
        auto inkInBox = [&](const Rect& r) {
            const int top = r.top + (r.Height() - 13) / 2;
            int ink = 0, white = 0;
            for (int y = top + 2; y < top + 11; ++y)
                for (int x = r.left + 2; x < r.left + 11; ++x) ++(At(x, y) == kWhite ? white : ink);
            return std::make_pair(ink, white);
        };
        EXPECT_GT(inkInBox(dev).first, 5);
        EXPECT_EQ(inkInBox(off).first, 0);
        EXPECT_GT(inkInBox(off).second, 50);
        // The page's own OK button is hidden: only the face shows where it would be.
        const Rect hidden = ScreenRect(GetDlgItem(page, IDOK));
        EXPECT_EQ(At(hidden.left, hidden.top + 5), kFace);
        // The sheet's buttons along the bottom; a real click on Cancel ends it.
        const Rect ok = ScreenRect(GetDlgItem(sheet, IDOK));
        const Rect cancel = ScreenRect(GetDlgItem(sheet, IDCANCEL));
        EXPECT_EQ(ok.top, cancel.top);
        EXPECT_LT(ok.right, cancel.left);
        EXPECT_EQ(At(ok.left, ok.top + 5), kBlack); // the default
        Click({(cancel.left + cancel.right) / 2, (cancel.top + cancel.bottom) / 2});
    });
    ShowDeveloperOptions();
    EXPECT_EQ(m_Script.Seen().size(), 1u);
    SetErrorPresenter(nullptr);
}

} // namespace
