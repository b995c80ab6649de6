#pragma once

// The program's shell around the application object: the single-instance guard, the start-up chain (a
// failing step ends the program after its own message), the window procedures, the message loop with its
// idle counter, and the shut-down.

#include "foundation/string.h"
#include "foundation/types.h"
#include "platform/window/types.h"

#include <string>

// What the start-up chain hands down: the instance, the previous instance (always none) and the command
// line.
struct QVCStartRecord {
    void* m_Instance = nullptr;
    void* m_PreviousInstance = nullptr;
    char* m_CommandLine = nullptr;
};

// The whole run: answers the final quit message's code, 0 when another copy runs, or 1 when start-up failed
// (after saying why).
// The window manager must be started (on its backend) before.
int WinMain(void* instance, void* previousInstance, char* commandLine, int show);

// True when another copy runs; its main window was asked to come forward.
bool CheckSingleInstance();
void CloseSingleInstance();
// What a run that ends at once (on a termination signal) closes first: the single-instance lock and the
// error log. Settings need nothing: each write is in place when it returns.
void EndRunAtOnce();
// The program's orderly end: the fonts, the off-screen contexts and the name registries, made on first use
// and kept for the run, are destroyed.
void ReleaseProgramObjects();
// The folder of the single-instance lock and socket (empty: the platform's default).
void SetSingleInstanceFolder(const std::string& folder);

bool InitApplication(QVCStartRecord* start);
// The names of the classes that the engine, the shell and the media store make, known to their registries.
void RegisterCoreNames();
bool CreateApplication(QVCStartRecord* start);
bool RegisterWindowClasses(QVCStartRecord* start);
bool CheckDevices();
bool ShowMainWindow();
plat::WindowHandle CreateMainWindow(const QVCString& title, i32 width, i32 height);
bool BuildSystemMenu();
bool RunIdle(u32 count);
// Runs the message loop until the quit message; answers its code.
int RunMessageLoop();
void ShutdownApplication();

plat::LResult MainWindowProc(plat::WindowHandle w, u32 message, plat::WParam wParam, plat::LParam lParam);
plat::LResult ChildWindowProc(plat::WindowHandle w, u32 message, plat::WParam wParam, plat::LParam lParam);
// Moves the window, without repainting, so that its centre lies on the first open page's centre.
void CenterOverFirstPage(plat::WindowHandle w);
QVCString GetVersionProductName();
// The idle counter of the message loop.
u32 GetIdleCounter();
