// The whole headless tour of scripts/run on the sample title, under AddressSanitizer and
// UndefinedBehaviorSanitizer with the leak check at exit.
#include "program_run.h"
#include "sample_title.h"
#include "virtual_display.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(TourTest, TheWholeTourRunsWithoutASanitizersReportOrALeak) {
    char pattern[] = "/tmp/quarn-tour-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    std::string error;
    ASSERT_TRUE(sampletitle::WriteSampleTitle(dir + "/prog", dir + "/cd", &error)) << error;
    ASSERT_TRUE(sampletitle::WriteDriveTable(dir + "/drives.txt", dir + "/cd", &error)) << error;
    const std::string program = dir + "/prog/quarn";
    if (link(QUARN_EXECUTABLE, program.c_str()) != 0) fs::copy_file(QUARN_EXECUTABLE, program);

    // scripts/run writes its tour, with the screenshots in a folder of the test's.
    const std::string tour = dir + "/tour.txt", shots = dir + "/shots";
    const std::string command = "QUARN_TOUR_ONLY='" + tour + "' QUARN_SCREENSHOTS='" + shots +
                                "' QUARN_PRINTER_FOLDER='" + dir + "' bash '" + QUARN_SOURCE_DIR + "/scripts/run'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(tour);
    std::set<std::string> screenshots;
    const std::string mark = " screenshot ";
    for (std::string line; std::getline(in, line);)
        if (const std::size_t at = line.find(mark); at != std::string::npos) screenshots.insert(line.substr(at + mark.size()));
    ASSERT_GT(screenshots.size(), 20u);

    const testsupport::ProgramRun run{program, dir, dir + "/drives.txt", {"--input=" + tour}, {}};
    const pid_t pid = run.Start();
    ASSERT_GT(pid, 0);
    int status = 0;
    const bool ended = testsupport::WaitForExit(pid, &status, 600000);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    const std::string output = run.Output();
    EXPECT_TRUE(ended) << "the tour did not end\n" << output;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_FALSE(testsupport::SanitizerReported(output)) << output;
    for (const std::string& shot : screenshots) EXPECT_TRUE(fs::exists(shot)) << shot << " was not written";
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

} // namespace
