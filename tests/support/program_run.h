#pragma once

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace testsupport {

// A run of the program built here, headless, in folders of the test's own: its settings, its runtime folder
// (the single-instance lock) and its printer folder lie in dir, and what it writes on standard output and
// error goes to dir/output.txt. The sanitizers' leak check at exit is on.
struct ProgramRun {
    std::string m_Program; // the executable, beside its data file
    std::string m_Dir;
    std::string m_DriveTable;
    std::vector<std::string> m_Args;
    std::vector<std::pair<std::string, std::string>> m_Environment; // set besides the folders

    // The child's process id, or -1 when it could not be started.
    pid_t Start() const;
    std::string Output() const;
};

// Whether a run's output holds a report of AddressSanitizer, LeakSanitizer or UndefinedBehaviorSanitizer.
bool SanitizerReported(const std::string& output);

} // namespace testsupport
