#pragma once

// Window classes and window objects. Every window of the program belongs to a class described once by a
// QVCWindowClass and kept in one class list, filled by static registrations before start-up; a later
// registration of a name with a higher priority replaces the earlier one. A window carries a window
// object, kept in its first extra word, that handles its activation.

#include "engine/shell_services.h"
#include "foundation/string.h"
#include "foundation/types.h"
#include "platform/window/types.h"

class QVCWindow;

using QVCWindowObjectCreator = QVCWindow* (*)();

class QVCWindowClass {
public:
    QVCString m_Name;
    QVCWindowObjectCreator m_Creator = nullptr;
    plat::WindowProc m_WindowProc = nullptr;
    int m_Brush = -1; // the palette index the default erase fills with; -1: hollow
    const char* m_MenuName = nullptr;
    u16 m_IconId = 0;
    u16 m_NoClose = 0;
    plat::CursorHandle m_Cursor = plat::kNoCursor;
    u16 m_DoubleClicks = 0;
};

// The class list: newest entry first.
struct QVCWindowClassEntry {
    QVCWindowClass m_Class;
    i32 m_Priority = 0;
    QVCWindowClassEntry* m_Next = nullptr;
    QVCWindowClassEntry* m_Prev = nullptr;
};
QVCWindowClassEntry* GetWindowClassList();
// The listed class of the name; null when none is.
const QVCWindowClass* FindWindowClass(const QVCString& name);

// Adds its class to the list while it lives.
class QVCWindowClassRegistration {
public:
    QVCWindowClassRegistration(const QVCWindowClass& descriptor, i32 priority);
    ~QVCWindowClassRegistration();
    QVCWindowClassRegistration(const QVCWindowClassRegistration&) = delete;
    QVCWindowClassRegistration& operator=(const QVCWindowClassRegistration&) = delete;

private:
    QVCString m_Name;
};

// The object of a window: bound to it on WM_CREATE, deleted on WM_DESTROY.
class QVCWindow {
public:
    QVCWindow() = default;
    QVCWindow(const QVCWindow&) = delete;
    QVCWindow& operator=(const QVCWindow&) = delete;
    // Unless the window is being destroyed, unbinds itself and destroys the window.
    virtual ~QVCWindow();
    virtual void OnCreated() {}
    // kind 0 application, 1 frame, 2 window activation, 3 focus.
    virtual plat::LResult Activate(u32 kind, plat::WParam wParam, plat::LParam lParam);

    plat::WindowHandle m_Window = plat::kNoWindow;
    u16 m_Destroying = 0;
};

// The object of every "QVZantu" window: the main window and the page windows.
class QVCPageWindow : public QVCWindow {
public:
    ~QVCPageWindow() override;
    plat::LResult Activate(u32 kind, plat::WParam wParam, plat::LParam lParam) override;
};

QVCWindow* CreatePlainWindowObject();
QVCWindow* CreatePageWindowObject();

// Stores the object in the window's first extra word and the window in the object; answers the previous
// word.
plat::LParam BindWindowObject(plat::WindowHandle window, QVCWindow* object);
QVCWindow* GetWindowObject(plat::WindowHandle window);
// On WM_CREATE: binds the window object of the creation data (lParam) and runs its creation operation.
void BindCreatedWindowObject(plat::WindowHandle window, plat::LParam createStruct);
// On WM_DESTROY: the object is marked as being destroyed and deleted.
void DeleteWindowObject(plat::WindowHandle window);
// A window of the listed class with a new window object of the class; no window when the class is not
// listed or the window cannot be made.
plat::WindowHandle CreateClassWindow(const QVCWindowParams& params, const QVCString& className);
// Registers every listed class with the window manager; on a failure every one is unregistered again.
bool RegisterListedClasses();
void UnregisterListedClasses();
