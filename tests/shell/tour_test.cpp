// The whole headless tour of scripts/run on the sample title, under AddressSanitizer and
// UndefinedBehaviorSanitizer with the leak check at exit; and its first part in this process, up to the copy
// of the news screen, whose clipboard it reads.
#include "platform/clipboard/clipboard.h"
#include "platform/memory/global_memory.h"
#include "print_folder.h"
#include "program_run.h"
#include "sample_host.h"
#include "sample_news_actions.h"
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

// scripts/run's tour, written into the folder with its screenshots there; empty when it cannot be.
std::string WriteTour(const std::string& dir) {
    const std::string tour = dir + "/tour.txt", shots = dir + "/shots";
    const std::string command = "QUARN_TOUR_ONLY='" + tour + "' QUARN_SCREENSHOTS='" + shots +
                                "' QUARN_PRINTER_FOLDER='" + dir + "' bash '" + QUARN_SOURCE_DIR + "/scripts/run'";
    return std::system(command.c_str()) == 0 ? tour : std::string();
}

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
    const std::string tour = WriteTour(dir);
    ASSERT_FALSE(tour.empty());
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

// The tour's clicks up to its press of the news screen's Copy button, run in this process without their
// screenshots: the clipboard then holds the screen's story, its body as well as its headline.
TEST(TourTest, TheToursCopyOfTheNewsScreenHoldsItsStory) {
    char pattern[] = "/tmp/quarn-tour-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string tour = WriteTour(dir);
    ASSERT_FALSE(tour.empty());
    const sampletitle::Area& copy = sampletitle::kNewsCopyButton;
    const std::string press = " click left " + std::to_string(1 + copy.CentreX()) + " " + std::to_string(21 + copy.CentreY());
    std::ifstream in(tour);
    std::string script;
    bool pressed = false;
    for (std::string line; !pressed && std::getline(in, line);) {
        if (line.find(" screenshot ") != std::string::npos) continue;
        script += line + "\n";
        if (line.size() >= press.size() && line.compare(line.size() - press.size(), press.size(), press) == 0) {
            script += std::to_string(std::stol(line) + 500) + " move 5 5\n";
            pressed = true;
        }
    }
    ASSERT_TRUE(pressed) << "the tour presses no Copy button at" << press;

    // What the tour prints on the way goes to a folder of the test's.
    const testsupport::PrintFolder printer(100, 850, 1100);
    sampletitle::SampleHost host;
    ASSERT_TRUE(host.Start());
    host.Input(script);
    std::string copied;
    if (plat::MemoryHandle text = plat::GetClipboardData(plat::CF_TEXT)) {
        copied = static_cast<const char*>(plat::GlobalLock(text));
        plat::GlobalUnlock(text);
    }
    host.Stop();
    EXPECT_NE(copied.find("Armistice signed in a railway carriage"), std::string::npos) << copied;
    EXPECT_NE(copied.find("The war in the west ended at eleven o"), std::string::npos) << copied;
    EXPECT_NE(copied.find("Word reached the trenches by field telephone"), std::string::npos) << copied;
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

} // namespace
