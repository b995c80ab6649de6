#pragma once

#include <string>
#include <sys/types.h>

namespace testsupport {

// Reads from fd until the text holds `until`, the stream ends or the time runs out.
bool ReadUntil(int fd, std::string* text, const std::string& until, int timeoutMs);
bool WaitForExit(pid_t pid, int* status, int timeoutMs);

// A virtual X display of our own on a free display number, for as long as the object lives.
class VirtualDisplay {
public:
    VirtualDisplay() = default;
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    ~VirtualDisplay() { Stop(); }
    bool Start(std::string* why);
    void Stop();
    const std::string& Display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

} // namespace testsupport
