/*
 * Creates the shell's windows through the platform layer and gives access to the installed
 * services; the main window is a class window with a fixed style and class.
 */
#include "engine/shell_services.h"

#include "engine/service_slot.h"
#include "platform/window/window_manager.h"

plat::WindowHandle QVCShellServices::CreateMainWindow(const QVCString& title, i32 width, i32 height) {
    QVCWindowParams params;
    params.m_Title = title;
    params.m_Width = width;
    params.m_Height = height;
    params.m_Style = kMainWindowStyle;
    return CreateClassWindow(params, QVCString(kPageWindowClass));
}

plat::WindowHandle QVCShellServices::CreateClassWindow(const QVCWindowParams& params,
                                                       const QVCString& className) {
    return plat::CreateWindowEx(0, className.GetBuffer(), params.m_Title.GetBuffer(), params.m_Style,
                                params.m_X, params.m_Y, params.m_Width, params.m_Height, params.m_Parent,
                                nullptr);
}

u16 QVCShellServices::IsApplicationActive() {
    return plat::IsApplicationActive() ? 1 : 0;
}

QVCShellServices& Shell() {
    return QVCServiceSlot<QVCShellServices>::Get();
}

// Answers null when the defaults were in use, so giving the answer back later restores the earlier
// state either way. The slot deletes nothing, so ownership stays with the caller.
QVCShellServices* SetShellServices(QVCShellServices* services) {
    return QVCServiceSlot<QVCShellServices>::Set(services);
}
