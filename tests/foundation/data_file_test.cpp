/*
 * Runs data-file opening, low-memory reports, program starts, single-message pumping and twips
 * conversion without a real desktop. In the fixture tests a scripted presenter stands in for the
 * user: a test queues answers, calls the function and then reads back what was shown. A queued
 * answer can carry a callback that changes drives or memory while the dialogue is up, which lets a
 * retry succeed. The presenter pointer, developer mode, discovery hooks and free-memory figure are
 * shared by the whole process, so the fixture puts them back after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "foundation/data_file.h"
#include "foundation/developer.h"
#include "foundation/error_report.h"
#include "foundation/memory_reserve.h"
#include "foundation/scripted_presenter.h"
#include "foundation/system_services.h"
#include "foundation/text.h"
#include "platform/files/drives.h"
#include "platform/kernel/last_error.h"
#include "platform/process/process.h"
#include "headless_desktop.h"
#include "temp_drive.h"

namespace {

class DataFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguageFromCountry(1033, "");
        ResetErrorReporting();
        m_Presenter.SetQuiet(true);
        SetErrorPresenter(&m_Presenter);
        SetDeveloperMode(0);
        DataDiscoveryHooks() = QVCDataDiscoveryHooks{};
    }
    void TearDown() override {
        // The presenter is a member of the fixture, so the shared pointer must be cleared before
        // the fixture is destroyed.
        SetErrorPresenter(nullptr);
        SetDeveloperMode(0);
        DataDiscoveryHooks() = QVCDataDiscoveryHooks{};
        // The largest value keeps a low figure set by one test from causing low-memory reports in
        // the next.
        plat::SetFreePhysicalMemoryKB(UINT32_MAX);
    }
    // at() throws when fewer reports were shown than expected, so a wrong index fails the test
    // instead of reading past the end.
    std::string Message(size_t i) const { return m_Presenter.GetShown().at(i).m_Message.GetBuffer(); }
    QVCScriptedPresenter m_Presenter;
};

TEST_F(DataFileTest, MissingFileAsksAndRetries) {
    testsupport::TempDrive drive('D', plat::DRIVE_CDROM, "QUARN");
    u32 error = 0;
    // Retry twice, then give up.
    m_Presenter.QueueDialogAnswer(kErrRetry);
    // The callback creates the file before the answer takes effect: two attempts fail, each with a
    // dialogue, and the third finds the file.
    m_Presenter.QueueDialogAnswer(kErrRetry, 0, [&] { drive.Write("LATE.PNG", "x"); });
    EXPECT_NE(OpenDataFile("D:\\LATE.PNG", 0, &error), nullptr);
    ASSERT_EQ(m_Presenter.GetShown().size(), 2u);
    // rfind with position 0 can match only at the start, so this checks a prefix and leaves the
    // rest of the text free.
    EXPECT_EQ(Message(0).rfind("Cannot find file 'D:\\LATE.PNG'.", 0), 0u);

    m_Presenter.Clear();
    m_Presenter.QueueDialogAnswer(kErrContinue);
    EXPECT_EQ(OpenDataFile("D:\\NONE.PNG", 0, &error), nullptr);
    EXPECT_EQ(error, plat::kErrorFileNotFound);
    EXPECT_EQ(m_Presenter.GetShown().size(), 1u);

    m_Presenter.Clear();
    EXPECT_EQ(OpenDataFile("D:\\NONE.PNG", kOpenQuietIfMissing, &error), nullptr); // no dialogue
    EXPECT_TRUE(m_Presenter.GetShown().empty());

    // Developer mode changes the wording: the path appears without quotes.
    SetDeveloperMode(1);
    m_Presenter.QueueDialogAnswer(kErrContinue);
    EXPECT_EQ(OpenDataFile("D:\\NONE.PNG", 0, &error), nullptr);
    EXPECT_EQ(Message(0).rfind("Cannot find file D:\\NONE.PNG.", 0), 0u);
}

TEST_F(DataFileTest, TheCdFoundElsewhereMovesThePath) {
    testsupport::TempDrive drive('E', plat::DRIVE_CDROM, "QUARN");
    drive.Write("NAV/X.PNG", "x");
    DataDiscoveryHooks().m_IsDataCdInDrive = [] { return false; };
    DataDiscoveryHooks().m_FindDataCdQuiet = [](QVCString* oldFolder, QVCString* newFolder) {
        *oldFolder = "D:\\";
        *newFolder = "E:\\";
        return true;
    };
    u32 error = 0;
    plat::FileHandle file = OpenDataFile("D:\\NAV\\X.PNG", 0, &error);
    EXPECT_NE(file, nullptr); // the retry looks on the drive the CD was found in
    EXPECT_TRUE(m_Presenter.GetShown().empty());
    FileClose(file);
}

TEST_F(DataFileTest, NotReadyDriveReportsAndSearches) {
    testsupport::TempDrive drive('F', plat::DRIVE_CDROM, "QUARN");
    plat::SetDriveReady('F', false);
    // The hook's lambda captures nothing, so it counts in a static. A static keeps its value when
    // the test is repeated in one process, hence the separate reset.
    static int searched = 0;
    searched = 0;
    DataDiscoveryHooks().m_FindDataCd = [] { ++searched; };
    m_Presenter.QueueDialogAnswer(kErrContinue);
    u32 error = 0;
    EXPECT_EQ(OpenDataFile("F:\\X.PNG", 0, &error), nullptr);
    EXPECT_EQ(error, plat::kErrorNotReady);
    EXPECT_EQ(Message(0), "CD-ROM not ready.\n\nPlease check your CD-ROM drive.");
    EXPECT_EQ(searched, 1);
}

TEST_F(DataFileTest, LowMemoryReportNamesBothAmounts) {
    plat::SetFreePhysicalMemoryKB(2000);
    // The callback raises free memory above the limit while the report is open. Without it the
    // check after Retry would still find 2000 below 2500 and report again.
    m_Presenter.QueueDialogAnswer(kErrRetry, 0, [] { plat::SetFreePhysicalMemoryKB(4000); });
    CheckFreeMemory(2500);
    ASSERT_EQ(m_Presenter.GetShown().size(), 1u);
    EXPECT_EQ(Message(0).rfind("Your system has 2000k of free memory. For best performance, this application "
                               "really needs at least 2500k of memory.", 0),
              0u);
    m_Presenter.Clear();
    CheckFreeMemory(2500); // enough now
    EXPECT_TRUE(m_Presenter.GetShown().empty());

    // The first low-memory report uses up the reserve and answers true. The handler call after it
    // therefore starts with no reserve, and Cancel makes it return 0.
    InstallMemoryReserve();
    EXPECT_TRUE(HasMemoryReserve());
    m_Presenter.QueueDialogAnswer(kErrContinue);
    EXPECT_TRUE(ReportLowMemory());
    EXPECT_FALSE(HasMemoryReserve());
    m_Presenter.QueueDialogAnswer(kErrCancel);
    EXPECT_EQ(MemoryNewHandler(64), 0);
    // The new handler belongs to the whole process. With none installed, a failed allocation in a
    // later test throws at once.
    std::set_new_handler(nullptr);
}

TEST_F(DataFileTest, ProgramsStartWithoutAShell) {
    // An empty program name answers false and shows nothing.
    EXPECT_FALSE(RunProgram("x", QVCString(), 1));
    EXPECT_TRUE(m_Presenter.GetShown().empty());
    // A program that cannot start is told in a box without focus, and the call still answers true.
    EXPECT_TRUE(RunProgram("page; rm -rf /", QVCString("/nonexistent/editor"), 1));
    ASSERT_EQ(m_Presenter.GetShown().size(), 1u);
    EXPECT_EQ(Message(0), "WinExec failed; error code = 2");
    EXPECT_STREQ(m_Presenter.GetShown()[0].m_Caption.GetBuffer(), "Don't Hit Me");
    EXPECT_EQ(m_Presenter.GetShown()[0].m_Style, kMbOK | kMbNoFocus);
    // A successful start also answers true, so only the box tells the two outcomes apart.
    EXPECT_TRUE(RunProgram("", QVCString("true"), 1));
}

// One message at a time while video plays: closing messages are dropped, a quit goes back for the main loop.
TEST(PumpTest, OneMessageIsHandledClosesAreDroppedAndAQuitStays) {
    testsupport::HeadlessDesktop desktop;
    static std::vector<plat::u32> s_Seen;
    s_Seen.clear();
    testsupport::HeadlessDesktop::s_Paint = nullptr;
    plat::WindowClass cls;
    cls.name = "PumpProbe";
    cls.proc = [](plat::WindowHandle w, plat::u32 m, plat::WParam wp, plat::LParam lp) -> plat::LResult {
        // Messages below WM_USER other than WM_CLOSE, such as those sent during creation, are left
        // out, so the later comparison sees just what matters here.
        if (m >= plat::WM_USER || m == plat::WM_CLOSE) s_Seen.push_back(m);
        // The distinct result 5 shows that the pump passes on the window procedure's own return
        // value.
        return m == plat::WM_USER ? 5 : plat::DefWindowProc(w, m, wp, lp);
    };
    ASSERT_TRUE(plat::RegisterClass(cls));
    const plat::WindowHandle w =
        plat::CreateWindowEx(0, "PumpProbe", "", plat::WS_POPUP, 0, 0, 10, 10, plat::kNoWindow, nullptr);
    plat::PostMessage(w, plat::WM_CLOSE, 0, 0);
    plat::PostMessage(w, plat::WM_USER, 0, 0);
    plat::PostQuitMessage(9);
    EXPECT_EQ(PumpMessageNoClose(), 0); // the close, dropped
    EXPECT_EQ(PumpMessageNoClose(), 5);
    EXPECT_EQ(PumpMessageNoClose(), 0); // the quit, put back
    EXPECT_EQ(s_Seen, std::vector<plat::u32>{plat::WM_USER});
    plat::Message m;
    // Taking the quit out proves that it kept its exit code and leaves none behind for a later
    // message loop.
    ASSERT_TRUE(plat::PeekMessage(&m, plat::kNoWindow, plat::WM_QUIT, plat::WM_QUIT, plat::PM_REMOVE));
    EXPECT_EQ(m.wParam, 9u);
    // A close that reached DefWindowProc would have destroyed the window.
    EXPECT_TRUE(plat::IsWindow(w));
    plat::DestroyWindow(w);
}

// 1440 twips make one inch, so the result is the resolution in effect: 96 and 120 are replaced by
// 72, while 300 is used as given.
TEST(TwipsTest, ScreenResolutionsCountAs72) {
    EXPECT_EQ(TwipsToPixelsAt(1440, 96), 72);
    EXPECT_EQ(TwipsToPixelsAt(1440, 120), 72);
    EXPECT_EQ(TwipsToPixelsAt(1440, 300), 300);
    EXPECT_EQ(TwipsToPixelsAt(10, 72), 1); // 0.5 rounds up
}

TEST(TwipsTest, TheContextsResolutionElseTheScreens) {
    // The two resolutions differ so that the result shows which one was used: 150, not 300.
    const plat::DcHandle page = plat::CreatePageDC(8, 8, 300, 150);
    ASSERT_NE(page, plat::kNoDc);
    EXPECT_EQ(TwipsToPixels(1440, page), 150); // the vertical resolution
    plat::DeleteDC(page);

    const plat::DisplaySettings saved = plat::GetDisplaySettings();
    // Without a context the display's dpi decides. 96 and 120 again count as 72, but 144 stays
    // 144. EXPECT does not leave the test on failure, so the saved settings are still restored
    // below.
    for (const auto& [dpi, pixels] : {std::pair{96, 72}, {120, 72}, {144, 144}}) {
        plat::DisplaySettings settings = saved;
        settings.dpi = dpi;
        plat::SetDisplaySettings(settings);
        EXPECT_EQ(TwipsToPixels(1440, plat::kNoDc), pixels) << dpi;
    }
    plat::SetDisplaySettings(saved);

    const plat::DcHandle screen = GetScreenDC();
    ASSERT_NE(screen, plat::kNoDc);
    EXPECT_EQ(plat::GetDeviceCaps(screen, plat::HORZRES), 640);
    EXPECT_TRUE(ReleaseScreenDC(screen));
}

} // namespace
