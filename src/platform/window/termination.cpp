/*
 * Turns a termination signal into an orderly exit with a deadline. OnSignal notes the signal in
 * g_Signal and writes a byte to g_Pipe; the Watch thread, blocked on that pipe, posts an empty
 * message so that the user-interface thread looks at its messages and reaches EndForPendingSignal.
 * If the process still runs after kGraceMs, or a second byte arrives, Watch ends it instead.
 */
#include "platform/window/termination.h"

#include "platform/window/window_manager.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace plat {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kGraceMs = 3000; // how long the user-interface thread has to end the run itself

std::atomic<int> g_Signal{0};
std::atomic<bool> g_Ending{false};
std::atomic<TerminationHandler> g_Handler{nullptr};
int g_Pipe[2] = {-1, -1};

// Runs in signal context, so it keeps to an atomic and write, and restores errno for the code it
// interrupted. The exchange keeps the first signal: SIGTERM followed by SIGINT still ends with 128
// + 15 = 143.
void OnSignal(int signal) {
    const int saved = errno;
    int none = 0;
    g_Signal.compare_exchange_strong(none, signal);
    const char byte = 1;
    const ssize_t written = ::write(g_Pipe[1], &byte, 1);
    (void)written;
    errno = saved;
}

// Waits for a signal, wakes the message loop, and ends the process itself when the loop does not.
void Watch() {
    char byte;
    while (::read(g_Pipe[0], &byte, 1) != 1)
        if (errno != EINTR) return;
    PostMessage(kNoWindow, WM_NULL, 0, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGraceMs);
    pollfd p{g_Pipe[0], POLLIN, 0};
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        const int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r > 0 || (r < 0 && errno != EINTR)) break; // a second signal
    }
    std::fflush(nullptr);
    std::_Exit(TerminationStatus(g_Signal.load()));
}

} // namespace

bool InstallTerminationSignals(TerminationHandler handler) {
    g_Handler = handler;
    // The pipe and its reader are set up before the handlers, which write to that pipe.
    static const bool installed = [] {
        if (::pipe2(g_Pipe, O_CLOEXEC) != 0) return false;
        try {
            std::thread(Watch).detach();
        } catch (...) {
            return false;
        }
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int signal : kSignals)
            if (::sigaction(signal, &action, nullptr) != 0) return false;
        return true;
    }();
    return installed;
}

int PendingTerminationSignal() {
    return g_Signal.load();
}

void EndForPendingSignal() {
    const int signal = g_Signal.load();
    // The exchange lets one caller through, so a handler that retrieves messages itself does not
    // start the ending again.
    if (signal == 0 || g_Ending.exchange(true)) return;
    if (const TerminationHandler handler = g_Handler.load()) handler(signal);
    // _Exit flushes no streams, so buffered output has to be written first.
    std::fflush(nullptr);
    std::_Exit(TerminationStatus(signal));
}

} // namespace plat
