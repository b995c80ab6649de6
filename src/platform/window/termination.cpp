#include "platform/window/termination.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace plat {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr unsigned kGraceSeconds = 3; // how long the user-interface thread has to end the run itself

std::atomic<int> g_Signal{0};
std::atomic<bool> g_Ending{false};
std::atomic<TerminationHandler> g_Handler{nullptr};

// The grace is over: the program ends with the first signal's status.
void OnGraceOver(int) {
    std::_Exit(TerminationStatus(g_Signal.load()));
}

// Notes the signal for the message loops, which look at least every few tenths of a second, and starts the
// grace; a second signal ends the program at once. No thread waits for signals: a live thread would hold
// up every exit of the process.
void OnSignal(int signal) {
    int first = 0;
    if (!g_Signal.compare_exchange_strong(first, signal)) std::_Exit(TerminationStatus(first));
    const int saved = errno;
    ::alarm(kGraceSeconds);
    errno = saved;
}

} // namespace

bool InstallTerminationSignals(TerminationHandler handler) {
    g_Handler = handler;
    static const bool installed = [] {
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        action.sa_handler = OnGraceOver;
        if (::sigaction(SIGALRM, &action, nullptr) != 0) return false;
        action.sa_handler = OnSignal;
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
    if (signal == 0 || g_Ending.exchange(true)) return;
    if (const TerminationHandler handler = g_Handler.load()) handler(signal);
    std::fflush(nullptr);
    std::_Exit(TerminationStatus(signal));
}

} // namespace plat
