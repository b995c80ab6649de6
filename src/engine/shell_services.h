#pragma once

// What the application object and the pages ask of the application shell: the main window, windows of the
// shell's classes, the application's active flag and the developer options. The shell installs its
// implementation at start-up; until then the defaults create plain windows of the named class and answer
// the options' defaults (empty paths, switches off).

#include "foundation/string.h"
#include "foundation/types.h"
#include "platform/window/types.h"

// Where and how a window of one of the shell's classes is made.
struct QVCWindowParams {
    QVCString m_Title;
    i32 m_X = 0;
    i32 m_Y = 0;
    i32 m_Width = 0;
    i32 m_Height = 0;
    u32 m_Style = 0;
    plat::WindowHandle m_Parent = plat::kNoWindow;
};

// The class of the main window and of every page window.
constexpr const char* kPageWindowClass = "QVZantu";
// The main window's style: clip children, caption, system menu and minimize box.
constexpr u32 kMainWindowStyle = 0x02CA0000;

class QVCShellServices {
public:
    virtual ~QVCShellServices() = default;

    // The main window at (0, 0) with the title and size; no window when it cannot be made.
    virtual plat::WindowHandle CreateMainWindow(const QVCString& title, i32 width, i32 height);
    // A window of the named class; no window when the class is unknown or the window cannot be made.
    virtual plat::WindowHandle CreateClassWindow(const QVCWindowParams& params, const QVCString& className);
    // The application-active flag: cleared while another application has the user's attention.
    virtual u16 IsApplicationActive();

    // Developer options.
    virtual QVCString GetDataPath() { return QVCString(); }  // "Data"
    virtual QVCString GetMungePath() { return QVCString(); } // "MungePath"
    virtual QVCString GetPagesPath() { return QVCString(); } // "Pages"
    virtual u16 GetDisplayPageName() { return 0; }           // "DisplayPageName"
    virtual u16 GetTestSwitch() { return 0; }                // "TestSwitch": set means no WinG
    // "UseMunge" is on and the packed index file is a compound file.
    virtual u16 IsMungedData() { return 0; }
    // The packed index file's full path.
    virtual QVCString GetMntFilePath() { return QVCString(); }
    // The packed data file: the "MungeFile" name with ".mng", in the data folder, else in the munge folder.
    virtual QVCString GetMngFilePath() { return QVCString(); }
};

// The installed services (never null).
QVCShellServices& Shell();
// Installs services (null: the defaults again); answers the previous ones.
QVCShellServices* SetShellServices(QVCShellServices* services);
