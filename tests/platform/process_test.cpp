#include "platform/process/process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// The children of this process that have ended but were not reaped.
int Zombies() {
    int zombies = 0;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return -1;
    while (dirent* e = ::readdir(proc)) {
        std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid ...: the name may hold spaces, so read from its closing parenthesis.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        char state = 0;
        long ppid = 0;
        rest >> state >> ppid;
        if (ppid == ::getpid() && state == 'Z') ++zombies;
    }
    ::closedir(proc);
    return zombies;
}

TEST(StartProgramTest, AProgramThatEndsIsReaped) {
    ASSERT_EQ(Zombies(), 0);
    int error = 0;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(plat::StartProgram("true", "", &error)) << error;
    ASSERT_TRUE(plat::StartProgram("true", "an argument", &error)) << error;
    // The programs end at once; their reaping follows.
    int zombies = -1;
    for (int tries = 0; tries < 200 && zombies != 0; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        zombies = Zombies();
    }
    EXPECT_EQ(zombies, 0);
}

TEST(StartProgramTest, AProgramThatCannotStartGivesItsError) {
    int error = 0;
    EXPECT_FALSE(plat::StartProgram("", "", &error));
    EXPECT_EQ(error, ENOENT);
    error = 0;
    EXPECT_FALSE(plat::StartProgram("no-such-program-of-quarn", "", &error));
    EXPECT_EQ(error, ENOENT);
}

} // namespace
