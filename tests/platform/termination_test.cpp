// Termination signals end the program from whatever message loop it is in, with the signal's status.
#include "platform/headless/headless_backend.h"
#include "platform/window/termination.h"
#include "platform/window/window_manager.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace plat;

namespace {

void SayEnded(int signal) {
    std::fprintf(stderr, "ended on signal %d\n", signal);
}

// Signals this process after a while, from another thread.
void SignalLater(int signal, int afterMs) {
    std::thread([=] {
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        ::kill(::getpid(), signal);
    }).detach();
}

// A message loop that would wait for ever: nothing is scripted on the headless clock.
void WaitInAMessageLoop() {
    HeadlessBackend backend;
    StartDesktop(&backend);
    InstallTerminationSignals(SayEnded);
    Message m;
    while (GetMessage(&m, kNoWindow, 0, 0))
        DispatchMessage(&m);
    std::fprintf(stderr, "the loop ended without the signal\n");
    std::_Exit(0);
}

class TerminationTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(TerminationTest, ASignalEndsAWaitingMessageLoopAfterTheProgramsEnding) {
    const struct {
        int signal;
        const char* said;
    } cases[] = {{SIGTERM, "ended on signal 15"}, {SIGINT, "ended on signal 2"}, {SIGHUP, "ended on signal 1"}};
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                SignalLater(c.signal, 200);
                WaitInAMessageLoop();
            },
            ::testing::ExitedWithCode(TerminationStatus(c.signal)), c.said);
    }
}

TEST_F(TerminationTest, AProgramThatDoesNotLookEndsAnyway) {
    // Busy without looking at messages: the signal ends it after a grace of a few seconds, a second one at once.
    long took[2] = {};
    for (int second : {0, 1}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EXIT(
            {
                InstallTerminationSignals(SayEnded);
                SignalLater(SIGTERM, 100);
                if (second) SignalLater(SIGINT, 300);
                std::this_thread::sleep_for(std::chrono::seconds(20));
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(143), "");
        took[second] = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count());
    }
    EXPECT_LT(took[0], 15000) << "the grace ends";
    EXPECT_GT(took[0] - took[1], 2000) << "the second signal ends it at once: " << took[0] << " " << took[1];
}

} // namespace
