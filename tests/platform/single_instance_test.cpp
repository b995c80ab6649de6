/*
 * Checks that one copy of a program holds a lock and that later copies ask it to bring its window
 * forward. Several SingleInstance objects in one process stand for the copies. A later copy's
 * Acquire returns Other at once, and its request takes effect when the first copy pumps messages
 * or calls ServeRequests. The first two tests keep lock and socket in a temporary folder, while
 * the last uses the default place.
 */
#include "desktop_fixture.h"
#include "platform/window/single_instance.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace plat;
using plat_test::DesktopTest;

namespace {

class SingleInstanceTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        char pattern[] = "/tmp/quarn_instance_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override {
        // rmdir removes only an empty folder, so the files have to go first.
        unlink((m_dir + "/quarn.lock").c_str());
        unlink((m_dir + "/quarn.sock").c_str());
        rmdir(m_dir.c_str());
        DesktopTest::TearDown();
    }
    std::string m_dir;
};

TEST_F(SingleInstanceTest, ASecondCopyBringsTheFirstCopysWindowForward) {
    const WindowHandle main = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100}, kNoWindow, "Log", "Quarn");
    const WindowHandle other = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100}, kNoWindow, "Log", "Other");
    // Minimising the main window makes the other one active, so the request has something to
    // change.
    ShowWindow(main, SW_MINIMIZE);
    ASSERT_EQ(GetActiveWindow(), other);

    SingleInstance first(m_dir);
    ASSERT_EQ(first.Acquire("quarn", "Log", "Quarn"), SingleInstance::Result::First);
    SingleInstance second(m_dir);
    EXPECT_EQ(second.Acquire("quarn", "Log", "Quarn"), SingleInstance::Result::Other);
    Pump(); // the first copy serves the request while it looks at input
    EXPECT_FALSE(IsIconic(main));
    EXPECT_EQ(GetActiveWindow(), main);

    // A copy that comes while the first spins through its input is served within a few milliseconds.
    ShowWindow(main, SW_MINIMIZE);
    SingleInstance third(m_dir);
    EXPECT_EQ(third.Acquire("quarn", "Log", "Quarn"), SingleInstance::Result::Other);
    // A deadline keeps the loop from hanging the test if the request is never served.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (IsIconic(main) && std::chrono::steady_clock::now() < giveUp) Pump();
    EXPECT_FALSE(IsIconic(main));

    first.Release();
    // The object that was answered Other can try again and become the first.
    EXPECT_EQ(second.Acquire("quarn", "Log", "Quarn"), SingleInstance::Result::First)
        << "the lock is free again";
}

TEST_F(SingleInstanceTest, AStaleSocketAndBadRequestsDoNoHarm) {
    // An ordinary file where the socket belongs must not stop a first copy from starting.
    std::ofstream(m_dir + "/quarn.sock") << "left over";
    SingleInstance first(m_dir);
    ASSERT_EQ(first.Acquire("quarn", "Log", "Quarn"), SingleInstance::Result::First);
    SingleInstance second(m_dir);
    // An overlong title still finds the lock held, but moves no window, so ServeRequests counts 0.
    // The unknown class below ends the same way.
    EXPECT_EQ(second.Acquire("quarn", "Log", std::string(600, 'x')), SingleInstance::Result::Other);
    EXPECT_EQ(first.ServeRequests(), 0);
    EXPECT_EQ(second.Acquire("quarn", "NoSuchClass", "Quarn"), SingleInstance::Result::Other);
    EXPECT_EQ(first.ServeRequests(), 0);
    SingleInstance odd(m_dir);
    // The slash becomes an underscore, giving ".._quarn", as the unlink below shows. That is a
    // different lock from the one held as "quarn", hence First.
    EXPECT_EQ(odd.Acquire("../quarn", "Log", "Quarn"), SingleInstance::Result::First)
        << "the name cannot leave the folder";
    odd.Release();
    unlink((m_dir + "/.._quarn.lock").c_str());
}

// Without a runtime folder the lock lies in a folder of the user's own, which another user's copy never shares.
TEST_F(SingleInstanceTest, EachUserHasALockOfTheirOwn) {
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    // Copied before unsetenv, which may make the pointer from getenv invalid.
    const std::string saved = run ? run : "";
    unsetenv("XDG_RUNTIME_DIR");
    // The process id keeps this lock apart from those of other test runs at the same time.
    const std::string name = "quarn-test-" + std::to_string(getpid());
    SingleInstance first;
    EXPECT_EQ(first.Acquire(name, "Log", "Quarn"), SingleInstance::Result::First);
    const std::string own = "/tmp/quarn-" + std::to_string(geteuid());
    struct stat info;
    // lstat does not follow links, so a symbolic link in the folder's place would fail the
    // directory check.
    ASSERT_EQ(lstat(own.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, geteuid());
    EXPECT_EQ(access((own + "/" + name + ".lock").c_str(), F_OK), 0);
    SingleInstance again;
    EXPECT_EQ(again.Acquire(name, "Log", "Quarn"), SingleInstance::Result::Other);

    if (geteuid() == 0) {
        // Another user (nobody) starting the same program is a first copy too.
        const pid_t child = fork();
        if (child == 0) {
            // The group goes first: once the user is no longer root, the process may not change
            // its group. Exit code 3 tells this failure from a lock that was refused, which gives
            // 1.
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
            SingleInstance theirs;
            _exit(theirs.Acquire(name, "Log", "Quarn") == SingleInstance::Result::First ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        unlink(("/tmp/quarn-65534/" + name + ".lock").c_str());
        unlink(("/tmp/quarn-65534/" + name + ".sock").c_str());
    }
    // Held until here, so the other user's copy is tried while this one still has its lock.
    first.Release();
    unlink((own + "/" + name + ".lock").c_str());
    if (!saved.empty()) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

} // namespace
