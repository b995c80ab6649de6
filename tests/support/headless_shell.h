#pragma once

#include "platform/headless/headless_backend.h"

#include <string>

namespace testsupport {

// What the shell does for an application on the headless backend, in small: the desktop, the window class
// "QVZantu" with a main-window procedure that routes paint, timers, mouse input, the scheduler's run message
// and the open-panels message to the application object and its pages, and the executable's folder pretended
// to be the given Windows folder (where the title data file lies).
void StartHeadlessShell(plat::HeadlessBackend* backend, const std::string& executableFolder);
void StopHeadlessShell();
// Handles every waiting message.
void PumpMessages();

} // namespace testsupport
