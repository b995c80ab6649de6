#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "foundation/alert_dialog.h"
#include "foundation/error_log.h"
#include "foundation/error_report.h"
#include "foundation/scripted_presenter.h"
#include "foundation/settings.h"
#include "foundation/text.h"
#include "platform/files/file_system.h"
#include "platform/registry/config.h"
#include "platform/window/termination.h"

namespace {

class ErrorLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguageFromCountry(1033, "");
        std::string pattern = (std::filesystem::temp_directory_path() / "quarn-log-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_Config = pattern;
        plat::SetConfigFolders(m_Config, m_Config + "/windows");
        ResetErrorLog();
        ResetErrorReporting();
        m_Presenter.SetQuiet(true);
        SetErrorPresenter(&m_Presenter);
        SetErrorLog(&m_Log);
        // The log lies beside the executable.
        const std::string exe = plat::files::Files().ExecutablePath();
        m_Host = exe.substr(0, exe.find_last_of('/') + 1) + "QVERRORS.LOG";
        std::filesystem::remove(m_Host);
    }
    void TearDown() override {
        ResetErrorLog();
        SetErrorLog(nullptr);
        SetErrorPresenter(nullptr);
        ResetErrorReporting();
        std::filesystem::remove(m_Host);
        plat::SetConfigFolders("", "");
        std::filesystem::remove_all(m_Config);
    }
    std::string Contents() const {
        std::ifstream in(m_Host, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string m_Config;
    std::string m_Host;
    QVCScriptedPresenter m_Presenter;
    QVCFileErrorLog m_Log;
};

TEST_F(ErrorLogTest, ExactBytesAndKeepLog) {
    ASSERT_TRUE(OpenErrorLog()); // held from start-up to exit
    QVCBannerInfo banner;
    banner.m_ProductName = "Quarn";
    banner.m_ExePath = "C:\\QUARN.EXE";
    banner.m_FileVersion = "1.0.0.0";
    InitErrorReporting(1, 0, 1, 0, 1, banner);
    ReportError(QVCString("Something broke"), 0x170, "Core\\General\\Stream", 510, "", "");
    ReportError(QVCString("Only a note"), 0x1001, "Core\\General\\Stream", 511, "", ""); // not logged
    EXPECT_TRUE(CloseErrorLog()); // at exit
    const std::string log = Contents();
    const size_t firstLineEnd = log.find("\r\n");
    ASSERT_NE(firstLineEnd, std::string::npos);
    EXPECT_EQ(log.rfind("Starting 'Quarn' - ", 0), 0u);
    EXPECT_EQ(log.substr(firstLineEnd),
              "\r\n\r\nEXE path  :  C:\\QUARN.EXE\r\nVersion   : 1.0.0.0 \r\n"
              "Something broke\r\nline 510 in Core\\General\\Stream\r\n\r\n\r\n");

    // KeepLog decides whether a run starts a new log. (One test: the log is one file beside the executable.)
    ResetErrorLog();
    {
        std::ofstream(m_Host, std::ios::binary) << "old run\r\n";
    }
    GetProgramSettings().WriteInt("KeepLog", 1, "Errors", 0);
    ASSERT_TRUE(WriteErrorLogLine("new line"));
    EXPECT_EQ(Contents(), "old run\r\nnew line\r\n");

    ResetErrorLog();
    GetProgramSettings().WriteInt("KeepLog", 0, "Errors", 0);
    ASSERT_TRUE(WriteErrorLogLine("fresh"));
    EXPECT_EQ(Contents(), "fresh\r\n");
    DeleteErrorLog();
    EXPECT_FALSE(std::filesystem::exists(m_Host));
}

TEST_F(ErrorLogTest, AProgramEndedByExitStillClosesItsLog) {
    // The Quit button ends the program through exit(): the run's hold on the log goes at exit, with the final
    // line end a normal end writes.
    GetProgramSettings().WriteInt("KeepLog", 0, "Errors", 0);
    EXPECT_EXIT(
        {
            HoldErrorLogForRun();
            WriteErrorLogLine("last report");
            QuitApplication();
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(Contents(), "last report\r\n\r\n");

    // A normal end gives the hold back once; the exit handler then finds nothing to close.
    ResetErrorLog();
    ASSERT_TRUE(HoldErrorLogForRun());
    ASSERT_TRUE(HoldErrorLogForRun()); // one hold per run
    ASSERT_TRUE(WriteErrorLogLine("x"));
    EXPECT_TRUE(ReleaseErrorLogForRun());
    EXPECT_TRUE(ReleaseErrorLogForRun());
    EXPECT_EQ(Contents(), "x\r\n\r\n");
}

TEST_F(ErrorLogTest, ATerminationSignalThatEndsTheProgramAtOnceStillClosesItsLog) {
    // A second signal ends the program from the signals' watching thread, without the user-interface thread's
    // ending: the log still gets the final line end, after a report written once the log had been deleted.
    GetProgramSettings().WriteInt("KeepLog", 0, "Errors", 0);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ResetErrorLog();
        EXPECT_EXIT(
            {
                HoldErrorLogForRun();
                WriteErrorLogLine("first report");
                DeleteErrorLog();
                WriteErrorLogLine("last report");
                plat::InstallTerminationSignals(nullptr);
                ::kill(::getpid(), signal);
                ::kill(::getpid(), SIGTERM);
                ::sleep(20);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(plat::TerminationStatus(signal)), "");
        EXPECT_EQ(Contents(), "last report\r\n\r\n") << signal;
    }
}

TEST_F(ErrorLogTest, WithoutLoggingTheOldLogGoesAtConfigurationAndTheRunLeavesNone) {
    // An old log kept by KeepLog, and the run's hold on it taken at start-up.
    {
        std::ofstream(m_Host, std::ios::binary) << "old run\r\n";
    }
    GetProgramSettings().WriteInt("KeepLog", 1, "Errors", 0);
    ASSERT_TRUE(HoldErrorLogForRun());
    InitErrorReporting(0, 0, 0, 0, 0, QVCBannerInfo{}); // logging off
    EXPECT_FALSE(std::filesystem::exists(m_Host));
    EXPECT_TRUE(ReleaseErrorLogForRun());
    EXPECT_FALSE(std::filesystem::exists(m_Host)) << Contents();

    // A line written after the configuration starts a new log, held to the end of the run.
    ResetErrorLog();
    ASSERT_TRUE(HoldErrorLogForRun());
    DeleteErrorLog();
    ASSERT_TRUE(WriteErrorLogLine("later"));
    EXPECT_TRUE(ReleaseErrorLogForRun());
    EXPECT_EQ(Contents(), "later\r\n\r\n");
}

} // namespace
