/*
 * Runs the query and builder programs as child processes over a sample title and checks their
 * output, exit codes and files. Each test works in a temporary folder of its own, filled before it
 * and deleted after it. RunTool collects a child's output through a file, and Read loads whole
 * files so that built ones can be compared byte for byte.
 */
#include "sample_search_page.h"
#include "sample_title.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

// Runs a program with its arguments; its standard output, and its exit code in *code.
std::string RunTool(std::vector<std::string> args, int* code) {
    // The process id keeps test processes running side by side apart; calls within one process
    // share the name, so each removes the file before it returns.
    const std::string out = std::filesystem::temp_directory_path() / ("quarn-mapquery-" + std::to_string(::getpid()));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only the child's descriptor 1 goes to the file; the test's own output stays where it was.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // These pointers lead into args, which must stay unchanged until the spawn; the null ends the
    // list.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    *code = -1;
    // No PATH search is done, so argv[0] must be a path. If the spawn fails, or a signal ends the
    // child, the code is -1.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(out);
    return text.str();
}

std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class MapQueryTool : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the folder's real name over the six X's, so it needs a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "quarn-sample-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
        std::string error;
        ASSERT_TRUE(sampletitle::WriteSampleTitle(m_Folder + "/program", m_Folder + "/cd", &error)) << error;
    }
    void TearDown() override {
        std::error_code ignored;
        // The error_code overload doesn't throw, so a failed removal leaves the test's result
        // alone.
        std::filesystem::remove_all(m_Folder, ignored);
    }
    std::string m_Folder;
};

TEST_F(MapQueryTool, AnswersQueriesOverTheSampleTitlesMappingFiles) {
    struct Case {
        std::vector<std::string> m_Args;
        std::string m_Output;
    } cases[] = {
        // The rows' texts are SGML: each headline in the results' row style.
        {{"moon"}, "1 hits\n2\t1969\t<qresult>Men walk on the moon</qresult>\n"},
        {{"titanic", "moon"},
         "2 hits\n1\t1912\t<qresult>Titanic sinks</qresult>\n2\t1969\t<qresult>Men walk on the moon</qresult>\n"},
        {{"--and", "the", "atlantic"}, "1 hits\n1\t1912\t<qresult>Titanic sinks</qresult>\n"},
        {{"--except", "first", "moon"}, "1 hits\n0\t1903\t<qresult>First powered flight</qresult>\n"},
        {{"w*"}, "4 hits\n0\t1901\t<qresult>The new century</qresult>\n0\t1903\t<qresult>First powered flight</qresult>\n"
                 "2\t1969\t<qresult>Men walk on the moon</qresult>\n3\t1966\t<qresult>World cup final</qresult>\n"},
        {{"zebra"}, "0 hits\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{QUARN_MAPQUERY};
        // An option goes before the folder and the words after it: {"--and", "the", "atlantic"}
        // runs as --and, program folder, the, atlantic.
        if (c.m_Args[0].rfind("--", 0) == 0) args.push_back(c.m_Args[0]);
        args.push_back(m_Folder + "/program");
        for (const std::string& a : c.m_Args)
            if (a.rfind("--", 0) != 0) args.push_back(a);
        int code = 0;
        EXPECT_EQ(RunTool(args, &code), c.m_Output) << c.m_Args[0];
        EXPECT_EQ(code, 0);
    }
    int code = 0;
    RunTool({QUARN_MAPQUERY, m_Folder + "/cd", "moon"}, &code);
    EXPECT_EQ(code, 1);
}

TEST_F(MapQueryTool, TheBuilderMakesTheSampleTitlesFilesFromItsWordList) {
    int code = 0;
    const std::string program = m_Folder + "/rebuilt";
    RunTool({QUARN_MAKE_MAPPING_FILES, "--row-style", sampletitle::kResultRowStyle, m_Folder + "/program/MAPBIN/STORIES.TXT",
             program},
            &code);
    ASSERT_EQ(code, 0);
    for (const char* name : {"WORDS.OFF", "WORDS.CHR", "WORDS.BIT", "STORIES.OFF", "STORIES.CHR", "DATED.OFF", "DATED.CHR",
                             "MAPDATA.REC"}) {
        const std::string built = Read(program + "/MAPBIN/" + name);
        // Read gives an empty string for a file it can't open, so two missing files would
        // otherwise compare equal.
        EXPECT_FALSE(built.empty()) << name;
        EXPECT_EQ(built, Read(m_Folder + "/program/MAPBIN/" + name)) << name;
    }
    // Without the row style the rows are plain text; a style that is no tag name is refused.
    RunTool({QUARN_MAKE_MAPPING_FILES, m_Folder + "/program/MAPBIN/STORIES.TXT", program}, &code);
    ASSERT_EQ(code, 0);
    // The second build writes to the same folder, so this reads its texts in place of the styled
    // ones.
    EXPECT_EQ(Read(program + "/MAPBIN/STORIES.CHR").find('<'), std::string::npos);
    RunTool({QUARN_MAKE_MAPPING_FILES, "--row-style", "a>b", m_Folder + "/program/MAPBIN/STORIES.TXT", program}, &code);
    EXPECT_EQ(code, 2);
}

} // namespace
