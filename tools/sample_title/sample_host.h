#pragma once

// The sample title run in this process on the headless backend, through the shell's own start-up chain:
// for benchmarks and tests that look inside while it runs.

#include "platform/headless/headless_backend.h"

#include <string>

class QVCProduct;

namespace sampletitle {

class SampleHost {
public:
    SampleHost();
    ~SampleHost();
    SampleHost(const SampleHost&) = delete;
    SampleHost& operator=(const SampleHost&) = delete;

    // Runs the start-up chain with the command line; the first page is open and painted on success, and
    // what it starts has played out unless playOut is false (then its messages wait in the queue).
    bool Start(const std::string& commandLine = "", bool playOut = true);
    void Stop();
    // Dispatches every waiting message, as the message loop does, with its idle passes; the clock moves on
    // while sound plays.
    void Pump();
    // Queues the script (the headless backend's) and handles what it brings.
    void Input(const std::string& script);
    // A left click in the main window's client area.
    void ClickClient(int x, int y);
    // The id of the page the main window shows; -1 when none.
    int ShownPage() const;
    QVCProduct* App() const;
    plat::HeadlessBackend& Backend() { return m_Backend; }
    const std::string& Folder() const { return m_Folder; }

private:
    plat::HeadlessBackend m_Backend;
    std::string m_Folder;
    bool m_Running = false;
};

// Whether a window or one of its descendants has something left to paint.
bool NeedsPaint(plat::WindowHandle w);

} // namespace sampletitle
