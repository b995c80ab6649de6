#pragma once

#include "platform/kernel/types.h"

#include <string>

// One running copy of the program per name. The first copy holds a lock file and listens on a local socket
// beside it; a later copy finds the lock held, sends the first copy an "activate" request naming the class
// and title of the window to bring forward, and ends. The first copy serves requests whenever it looks at
// input: it restores that window when it is minimised and brings it to the foreground.
namespace plat {

class SingleInstance {
public:
    enum class Result { First, Other, Failed };

    // dir: the folder for the lock and the socket; empty uses $XDG_RUNTIME_DIR, else the user's own folder
    // /tmp/quarn-<uid> (0700), so that each user runs a copy of their own.
    explicit SingleInstance(std::string dir = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // name: the program's name (characters unsafe in a file name become '_').
    Result Acquire(const std::string& name, const std::string& windowClass, const std::string& windowTitle);
    void Release();
    // Serves the waiting requests; answers how many brought a window forward.
    int ServeRequests();
    // As the program looks at its input: serves the waiting requests when a few milliseconds have passed
    // since it last looked (a program that spins looks thousands of times a second).
    void ServeWhenDue();

private:
    std::string m_dir;
    std::string m_lockPath;
    std::string m_socketPath;
    int m_lock = -1;
    int m_listen = -1;
    i64 m_lastLook = 0; // milliseconds of the monotonic clock; 0 before the first look
};

} // namespace plat
