#pragma once

// Termination signals (SIGTERM, SIGINT, SIGHUP) end the program cleanly whatever it shows: the signal is
// noted, a watching thread wakes the desktop, and the user-interface thread, at its next look at messages
// in whatever message loop it is (a dialog's or an alert's included), runs the program's ending and exits
// with the signal's conventional status, 128 + its number. A program that does not look within a few
// seconds, or a second signal, ends at once with that status.
namespace plat {

// Runs on the user-interface thread before the exit: it closes what must be closed.
using TerminationHandler = void (*)(int signal);

// Installs the signal handlers and the watching thread (once; later calls only change the handler).
bool InstallTerminationSignals(TerminationHandler handler);
// The signal waiting to end the program, 0 for none.
int PendingTerminationSignal();
// On the user-interface thread: ends the program when a signal waits (called by message retrieval).
void EndForPendingSignal();

// The exit status of a program ended by the signal.
constexpr int TerminationStatus(int signal) { return 128 + signal; }

} // namespace plat
