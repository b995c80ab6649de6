/*
 * Starts programs without waiting for them, looks for runnable files on the PATH and reports the
 * memory available. The three jobs are independent; their one shared variable is an atomic
 * override that SetFreePhysicalMemoryKB stores and GetFreePhysicalMemoryKB consults before it
 * measures.
 */
#include "platform/process/process.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

extern char** environ;

namespace plat {
namespace {
// UINT32_MAX means no override, so measured values are capped one below it.
std::atomic<u32> g_PretendedFree{UINT32_MAX};
} // namespace

bool StartProgram(const std::string& program, const std::string& argument, int* error) {
    if (program.empty()) {
        if (error) *error = ENOENT;
        return false;
    }
    std::string p = program, a = argument;
    // The argument is passed as a single word, blanks included; an empty one is left out.
    char* argv[3] = {p.data(), a.empty() ? nullptr : a.data(), nullptr};
    pid_t pid;
    // The error number is the return value; errno is not consulted.
    const int result = ::posix_spawnp(&pid, p.c_str(), nullptr, nullptr, argv, environ);
    if (result != 0) {
        if (error) *error = result;
        return false;
    }
    // Nobody waits for the program: a thread of its own reaps it when it ends, so that it leaves no zombie.
    try {
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread the program is reaped when this one ends.
    }
    return true;
}

bool FindProgramOnPath(const std::string& name, std::string* path) {
    auto runnable = [](const std::string& p) {
        struct stat st;
        // Directories can pass the X_OK test too, hence the check for a regular file.
        return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
    };
    if (name.empty()) return false;
    if (name.find('/') != std::string::npos) {
        if (!runnable(name)) return false;
        *path = name;
        return true;
    }
    const char* env = std::getenv("PATH");
    const std::string folders = env ? env : "/usr/bin:/bin";
    std::size_t start = 0;
    // The <= lets an empty last entry count as the current folder: "/bin:" is searched as "/bin"
    // and then ".".
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        const std::string candidate = folder + "/" + name;
        if (runnable(candidate)) {
            *path = candidate;
            return true;
        }
        start = end + 1;
    }
    return false;
}

u32 GetFreePhysicalMemoryKB() {
    const u32 pretended = g_PretendedFree;
    if (pretended != UINT32_MAX) return pretended;
    std::FILE* f = std::fopen("/proc/meminfo", "r");
    // Where memory cannot be measured, the answer is the largest value, as if plenty were free.
    if (f == nullptr) return UINT32_MAX - 1;
    char line[128];
    unsigned long long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) break;
    std::fclose(f);
    return kb > UINT32_MAX - 1 ? UINT32_MAX - 1 : static_cast<u32>(kb);
}

void SetFreePhysicalMemoryKB(u32 kb) { g_PretendedFree = kb; }

} // namespace plat
