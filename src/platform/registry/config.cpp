/*
 * Settles where the program's settings live and gives the settings code its file helpers:
 * whole-file read, replace by rename, a writability test and moving a damaged file aside. Both
 * folders are worked out on first use and kept until SetConfigFolders drops them. Notices about
 * unusable files follow a separate path: NoticeSettingsFile queues a text under the lock, and
 * DeliverSettingsNotices later hands it out with that lock released. Folders and notices each have
 * their own state and mutex.
 */
#include "platform/registry/config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <vector>

namespace plat {
namespace {

struct Folders {
    std::mutex m_Lock;
    std::string m_Config;
    std::string m_Windows;
    std::string m_ConfigOverride;
    std::string m_WindowsOverride;
    bool m_Known = false;
};

// Allocated once and never deleted, so the state stays usable while other statics are destroyed at
// exit.
Folders& State() {
    static Folders* folders = new Folders;
    return *folders;
}

struct Notices {
    std::mutex m_Lock;
    SettingsNoticeHandler m_Handler = nullptr;
    std::set<std::string> m_Told;       // host paths
    std::vector<std::string> m_Waiting; // texts
    bool m_Delivering = false;
};

Notices& NoticeState() {
    static Notices* notices = new Notices;
    return *notices;
}

// The caller holds m_Lock. An override wins over the environment, and a variable set to an empty
// string counts as unset.
void Settle(Folders& f) {
    if (f.m_Known) return;
    if (!f.m_ConfigOverride.empty()) {
        f.m_Config = f.m_ConfigOverride;
    } else if (const char* dir = std::getenv(kConfigFolderVariable); dir && *dir) {
        f.m_Config = dir;
    } else if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        f.m_Config = std::string(xdg) + "/quarn";
    } else {
        const char* home = std::getenv("HOME");
        f.m_Config = std::string(home && *home ? home : "/tmp") + "/.config/quarn";
    }
    if (!f.m_WindowsOverride.empty()) {
        f.m_Windows = f.m_WindowsOverride;
    } else if (const char* dir = std::getenv(kWindowsFolderVariable); dir && *dir) {
        f.m_Windows = dir;
    } else {
        // Built from m_Config, so the config folder has to be settled first.
        f.m_Windows = f.m_Config + "/windows";
    }
    f.m_Known = true;
}

// Works from the deepest folder up: for /a/b/c with only /a there, it recurses to /a/b, makes
// that, then makes c. An existing path that is not a folder answers false.
bool MakeFolders(const std::string& folder) {
    if (folder.empty()) return true;
    struct stat info;
    if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    const size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash))) return false;
    // EEXIST counts as success because another process may make the folder between the stat and
    // the mkdir.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

} // namespace

const std::string& ConfigFolder() {
    Folders& f = State();
    std::lock_guard<std::mutex> guard(f.m_Lock);
    Settle(f);
    return f.m_Config;
}

const std::string& WindowsFolder() {
    Folders& f = State();
    std::lock_guard<std::mutex> guard(f.m_Lock);
    Settle(f);
    return f.m_Windows;
}

void SetConfigFolders(const std::string& config, const std::string& windows) {
    Folders& f = State();
    std::lock_guard<std::mutex> guard(f.m_Lock);
    f.m_ConfigOverride = config;
    f.m_WindowsOverride = windows;
    // The next call of either getter settles both folders again, reading the environment anew.
    f.m_Known = false;
}

bool ReplaceFileContents(const std::string& hostPath, const std::string& bytes) {
    const size_t slash = hostPath.find_last_of('/');
    if (slash != std::string::npos && !MakeFolders(hostPath.substr(0, slash))) return false;
    // Named for this process: two processes replacing one file do not write into each other's.
    const std::string temporary = hostPath + ".new-" + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing ends the loop too, which would otherwise spin; the short
        // count then makes the replacement fail.
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    // The bytes are flushed before the rename, so the final name is not given to contents still
    // unwritten.
    const bool ok = written == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    // The temporary lies in the target's own folder, so the rename swaps it in as one step; on
    // failure the old file stays as it was.
    if (!ok || std::rename(temporary.c_str(), hostPath.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool ReadFileContents(const std::string& hostPath, std::string* bytes) {
    bytes->clear();
    std::FILE* f = std::fopen(hostPath.c_str(), "rb");
    if (f == nullptr) return false;
    char buffer[8192];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes->append(buffer, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool IsWritableFile(const std::string& hostPath) {
    struct stat info;
    if (::stat(hostPath.c_str(), &info) != 0) return true; // nothing there yet
    // The write bits count even where the user could override them (root), as a read-only attribute does.
    return (info.st_mode & 0222) != 0 && ::access(hostPath.c_str(), W_OK) == 0;
}

std::string MoveAside(const std::string& hostPath) {
    for (int n = 1; n <= 100; ++n) {
        std::string aside = hostPath + ".damaged";
        if (n > 1) aside.append("-").append(std::to_string(n));
        struct stat info;
        // A rename would overwrite an existing file, so taken names are passed over, dangling
        // links included: with name.damaged there, n = 2 gives name.damaged-2. After 100 taken
        // names the answer is empty.
        if (::lstat(aside.c_str(), &info) == 0) continue;
        return std::rename(hostPath.c_str(), aside.c_str()) == 0 ? aside : std::string();
    }
    return {};
}

void SetSettingsNoticeHandler(SettingsNoticeHandler handler) {
    Notices& n = NoticeState();
    std::lock_guard<std::mutex> guard(n.m_Lock);
    n.m_Handler = handler;
}

void NoticeSettingsFile(const std::string& hostPath, const std::string& text) {
    Notices& n = NoticeState();
    std::lock_guard<std::mutex> guard(n.m_Lock);
    // Only the first notice for a path is queued; later ones are dropped even if their text
    // differs.
    if (n.m_Told.insert(hostPath).second) n.m_Waiting.push_back(text);
}

void DeliverSettingsNotices() {
    Notices& n = NoticeState();
    {
        std::lock_guard<std::mutex> guard(n.m_Lock);
        if (n.m_Delivering) return; // the outer delivery takes what comes meanwhile
        n.m_Delivering = true;
    }
    for (;;) {
        std::vector<std::string> texts;
        SettingsNoticeHandler handler;
        {
            std::lock_guard<std::mutex> guard(n.m_Lock);
            if (n.m_Waiting.empty()) {
                // Cleared under the same lock that found the queue empty, so a notice queued
                // afterwards is left for the next delivery to take.
                n.m_Delivering = false;
                return;
            }
            // Texts and handler are taken out under the lock and used after it is released, since
            // a handler may cause new notices, which the next round picks up.
            texts.swap(n.m_Waiting);
            handler = n.m_Handler;
        }
        for (const std::string& text : texts) {
            if (handler)
                handler(text);
            else
                std::fprintf(stderr, "quarn: %s\n", text.c_str());
        }
    }
}

void ForgetSettingsNotices() {
    Notices& n = NoticeState();
    std::lock_guard<std::mutex> guard(n.m_Lock);
    n.m_Told.clear();
    n.m_Waiting.clear();
}

} // namespace plat
