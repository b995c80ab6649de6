/*
 * Starts the program in a child process with its output and environment redirected into the test's
 * folder, and reads that output back. Start does not wait for the child, so Output returns
 * whatever has been written by then.
 */
#include "program_run.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace testsupport {

pid_t ProgramRun::Start() const {
    const pid_t pid = fork();
    // The parent leaves here, also with -1 when fork failed; all that follows runs in the child.
    if (pid != 0) return pid;
    const int out = open((m_Dir + "/output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(out, 2);
    // The kernel kills the child if the test that started it dies first.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    setenv("QUARN_DRIVES", m_DriveTable.c_str(), 1);
    setenv("QUARN_CONFIG_DIR", (m_Dir + "/config").c_str(), 1);
    setenv("QUARN_PRINTER_FOLDER", m_Dir.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", m_Dir.c_str(), 1);
    setenv("XDG_CACHE_HOME", (m_Dir + "/cache").c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Added after the inherited options, since a later setting overrides an earlier one.
    setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=1").c_str(), 1);
    // Applied last, so a test can replace the values set above.
    for (const auto& [name, value] : m_Environment) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>("quarn"), const_cast<char*>("--backend=headless")};
    for (const std::string& a : m_Args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(m_Program.c_str(), argv.data());
    // Reached only when execv fails; _exit skips the exit handlers copied from the parent.
    _exit(127);
}

std::string ProgramRun::Output() const {
    std::ifstream in(m_Dir + "/output.txt", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool SanitizerReported(const std::string& output) {
    for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "SUMMARY: "})
        if (output.find(mark) != std::string::npos) return true;
    return false;
}

} // namespace testsupport
