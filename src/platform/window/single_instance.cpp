/*
 * Lets one copy of a program run per folder and name, and has later copies bring its window
 * forward. Acquire decides by a file lock: the holder listens on a local socket, while a copy that
 * finds the lock taken sends its window class and title there and reports Other. In the first copy
 * a registered poller leads through ServeWhenDue to ServeRequests, which finds and activates the
 * window. Release undoes all this and also runs at the start of Acquire and on destruction.
 */
#include "platform/window/single_instance.h"

#include "platform/window/window_manager.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr std::size_t kMaxRequest = 512;

// Replacing slashes keeps the result a single file name; "My App!" becomes "My_App_". Different
// names can end up equal, for instance when they differ only after 64 characters.
std::string SafeName(const std::string& name) {
    std::string out;
    for (char c : name.substr(0, 64)) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_' || c == '.';
        out.push_back(ok ? c : '_');
    }
    return out.empty() ? std::string("program") : out;
}

bool MakeAddress(const std::string& path, sockaddr_un* addr) {
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    if (path.size() >= sizeof addr->sun_path) return false;
    std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
    return true;
}

void Serve(void* self) {
    static_cast<SingleInstance*>(self)->ServeWhenDue();
}

constexpr i64 kLookEveryMs = 5;

i64 CoarseMilliseconds() {
    timespec t{};
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &t) != 0) clock_gettime(CLOCK_MONOTONIC, &t);
    return i64{t.tv_sec} * 1000 + t.tv_nsec / 1'000'000;
}

// A folder of this user's own under /tmp: made when missing; refused when it is a link, someone else's, or
// open to others.
std::string OwnTemporaryFolder() {
    const std::string dir = "/tmp/quarn-" + std::to_string(static_cast<unsigned long>(geteuid()));
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat info;
    // lstat looks at a link itself, not at its target, so a link fails the directory test.
    if (lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & 077) != 0)
        return {};
    return dir;
}

} // namespace

SingleInstance::SingleInstance(std::string dir) : m_dir(std::move(dir)) {
    if (m_dir.empty()) {
        const char* run = std::getenv("XDG_RUNTIME_DIR");
        m_dir = run && *run ? run : OwnTemporaryFolder();
    }
}

SingleInstance::~SingleInstance() {
    Release();
}

SingleInstance::Result SingleInstance::Acquire(const std::string& name, const std::string& windowClass,
                                               const std::string& windowTitle) {
    Release();
    if (m_dir.empty()) return Result::Failed;
    const std::string base = m_dir + "/" + SafeName(name);
    m_lockPath = base + ".lock";
    m_socketPath = base + ".sock";
    sockaddr_un addr;
    if (!MakeAddress(m_socketPath, &addr)) return Result::Failed;
    // The lock lives as long as this open file, so the system drops it even after a crash.
    // O_CLOEXEC keeps programs started from here from holding on to it. Release leaves the file
    // itself in place.
    m_lock = open(m_lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lock < 0) return Result::Failed;
    if (flock(m_lock, LOCK_EX | LOCK_NB) != 0) {
        close(m_lock);
        m_lock = -1;
        if (errno != EWOULDBLOCK) return Result::Failed;
        // Another copy runs: ask it to come forward. It may be gone in between; this copy ends anyway.
        const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s >= 0) {
            if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
                const std::string request = "activate\n" + windowClass + "\n" + windowTitle + "\n";
                // Class Main and title Notes make 9 + 5 + 6 = 20 bytes. A request longer than the
                // reader accepts is not sent, and the result is still Other.
                if (request.size() <= kMaxRequest) {
                    // MSG_NOSIGNAL keeps a vanished receiver from ending this process with
                    // SIGPIPE.
                    const ssize_t sent = send(s, request.data(), request.size(), MSG_NOSIGNAL);
                    (void)sent;
                }
            }
            close(s);
        }
        return Result::Other;
    }
    unlink(m_socketPath.c_str()); // left by a copy that did not end cleanly; the lock says it is gone
    m_listen = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(m_listen, 4) != 0) {
        if (m_listen >= 0) close(m_listen);
        m_listen = -1; // still the first copy, only unreachable
        return Result::First;
    }
    AddPoller(Serve, this);
    return Result::First;
}

void SingleInstance::Release() {
    RemovePoller(Serve, this);
    if (m_listen >= 0) {
        close(m_listen);
        m_listen = -1;
        unlink(m_socketPath.c_str());
    }
    // The lock goes last: let go earlier, it would allow a new copy to bind its socket before the
    // unlink above removed that path.
    if (m_lock >= 0) {
        close(m_lock);
        m_lock = -1;
    }
}

void SingleInstance::ServeWhenDue() {
    const i64 now = CoarseMilliseconds();
    // 0 in m_lastLook means no look yet, which is why a clock value of 0 is stored as 1. After a
    // look at 1000, a call at 1003 returns and one at 1005 looks; a clock that went back also
    // leads to a look.
    if (m_lastLook != 0 && now - m_lastLook < kLookEveryMs && now >= m_lastLook) return;
    m_lastLook = now != 0 ? now : 1;
    ServeRequests();
}

int SingleInstance::ServeRequests() {
    int served = 0;
    for (int guard = 0; m_listen >= 0 && guard < 16; ++guard) {
        // A look costs less than an accept that finds nobody.
        pollfd waiting{m_listen, POLLIN, 0};
        if (poll(&waiting, 1, 0) <= 0) break;
        const int c = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) break;
        std::string request;
        char buf[kMaxRequest];
        pollfd p{c, POLLIN, 0};
        // Ends when the sender closes, the limit is reached or 50 ms pass without data. The
        // accepted socket is blocking, so read is called only after poll reports something.
        while (request.size() < kMaxRequest && poll(&p, 1, 50) > 0) {
            const ssize_t n = read(c, buf, std::min(sizeof buf, kMaxRequest - request.size()));
            if (n <= 0) break;
            request.append(buf, static_cast<std::size_t>(n));
        }
        close(c);
        // "activate", class, title: one a line.
        const std::size_t a = request.find('\n');
        const std::size_t b = a == std::string::npos ? a : request.find('\n', a + 1);
        // With class Main and title Notes the newlines sit at 8, 13 and 19, so the fields start at
        // 9 and 14. A missing newline carries npos along, so testing e alone covers all three.
        const std::size_t e = b == std::string::npos ? b : request.find('\n', b + 1);
        if (e == std::string::npos || request.compare(0, a, "activate") != 0) continue;
        const std::string cls = request.substr(a + 1, b - a - 1);
        const std::string title = request.substr(b + 1, e - b - 1);
        const WindowHandle w = FindWindow(cls.empty() ? nullptr : cls.c_str(), title.c_str());
        if (w == kNoWindow) continue;
        if (IsIconic(w)) ShowWindow(w, SW_RESTORE);
        SetForegroundWindow(w);
        ++served;
    }
    return served;
}

} // namespace plat
