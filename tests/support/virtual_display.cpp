/*
 * Runs an Xvfb server as a child process and learns its display number through a pipe. Start
 * forks, the child hands the pipe's write end to Xvfb with -displayfd, and the parent waits in
 * ReadUntil for the line that Xvfb writes once it has picked a number. m_pid ties the calls
 * together: Start sets it and Stop ends, reaps and clears it.
 */
#include "virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

bool ReadUntil(int fd, std::string* text, const std::string& until, int timeoutMs) {
    for (int waited = 0; text->find(until) == std::string::npos; waited += 50) {
        if (waited >= timeoutMs) return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        char buf[256];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return text->find(until) != std::string::npos;
        text->append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

bool WaitForExit(pid_t pid, int* status, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        if (waitpid(pid, status, WNOHANG) == pid) return true;
        usleep(20000);
    }
    return false;
}

bool VirtualDisplay::Start(std::string* why) {
    int fds[2];
    if (pipe(fds) != 0) {
        *why = "no pipe";
        return false;
    }
    m_pid = fork();
    if (m_pid < 0) {
        *why = "cannot fork";
        return false;
    }
    if (m_pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM); // the display ends with the test, even when the test crashes
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's write end closed, a child that exits early, as when exec fails, ends the
    // stream, so ReadUntil returns at once instead of waiting out its ten seconds.
    close(fds[1]);
    std::string number;
    const bool ok = ReadUntil(fds[0], &number, "\n", 10000);
    close(fds[0]);
    if (!ok || number.empty() || number[0] < '0' || number[0] > '9') {
        *why = "Xvfb did not report a display (is the xvfb package installed?)";
        Stop();
        return false;
    }
    // The text up to the newline follows a colon: "99\n" becomes ":99".
    m_display = std::string(":").append(number, 0, number.find('\n'));
    return true;
}

void VirtualDisplay::Stop() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    int status = 0;
    if (!WaitForExit(m_pid, &status, 5000)) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &status, 0);
    }
    // Makes a second call, such as the destructor's after an explicit Stop, return at once.
    m_pid = -1;
}

} // namespace testsupport
