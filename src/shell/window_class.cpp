/*
 * Keeps a linked list of window class descriptions and ties a C++ object to a window through the
 * window's first extra word. Registrations fill the list, RegisterListedClasses hands it to the
 * window manager, and CreateClassWindow then makes an object and passes it along as creation data,
 * which BindCreatedWindowObject stores in the window. Window and object can each be destroyed
 * first, so both paths clear the extra word before going on, which keeps the object from being
 * deleted twice.
 */
#include "shell/window_class.h"

#include "platform/window/window_manager.h"
#include "shell/main_window_dispatcher.h"

#include <new>

namespace {

// A function's static, so the list is ready for registrations that run during static
// initialisation; the reference lets callers replace the head.
QVCWindowClassEntry*& Head() {
    static QVCWindowClassEntry* head = nullptr;
    return head;
}

QVCWindowClassEntry* FindEntry(const QVCString& name) {
    for (QVCWindowClassEntry* e = Head(); e != nullptr; e = e->m_Next)
        if (e->m_Class.m_Name == name) return e;
    return nullptr;
}

// Frees the entry as well, so a pointer obtained earlier from FindWindowClass for this name is
// dangling afterwards.
void Unlink(QVCWindowClassEntry* entry) {
    if (entry->m_Prev)
        entry->m_Prev->m_Next = entry->m_Next;
    else
        Head() = entry->m_Next;
    if (entry->m_Next) entry->m_Next->m_Prev = entry->m_Prev;
    delete entry;
}

u16 g_RegistrationFailed = 0;

} // namespace

QVCWindowClassEntry* GetWindowClassList() {
    return Head();
}

const QVCWindowClass* FindWindowClass(const QVCString& name) {
    const QVCWindowClassEntry* entry = FindEntry(name);
    return entry ? &entry->m_Class : nullptr;
}

QVCWindowClassRegistration::QVCWindowClassRegistration(const QVCWindowClass& descriptor, i32 priority)
    : m_Name(descriptor.m_Name) {
    if (QVCWindowClassEntry* existing = FindEntry(descriptor.m_Name)) {
        // On equal priority the earlier entry stays: with 1 listed, a new 1 is ignored and a 2
        // replaces it.
        if (existing->m_Priority >= priority) return;
        Unlink(existing);
    }
    auto* entry = new (std::nothrow) QVCWindowClassEntry;
    if (entry == nullptr) return;
    entry->m_Class = descriptor;
    entry->m_Priority = priority;
    entry->m_Next = Head();
    if (Head()) Head()->m_Prev = entry;
    Head() = entry;
}

QVCWindowClassRegistration::~QVCWindowClassRegistration() {
    if (QVCWindowClassEntry* entry = FindEntry(m_Name)) Unlink(entry);
}

QVCWindow::~QVCWindow() {
    // m_Destroying is set when the deletion comes from the window's own destruction; destroying
    // the window again would then be wrong.
    if (m_Destroying || !plat::IsWindow(m_Window)) return;
    // Must come before DestroyWindow: DeleteWindowObject then finds a null word and does not
    // delete this object a second time.
    plat::SetWindowLong(m_Window, 0, 0);
    plat::DestroyWindow(m_Window);
}

plat::LResult QVCWindow::Activate(u32 kind, plat::WParam wParam, plat::LParam lParam) {
    static constexpr u32 kMessages[] = {plat::WM_ACTIVATEAPP, plat::WM_NCACTIVATE, plat::WM_ACTIVATE,
                                        plat::WM_SETFOCUS};
    if (kind > 3) return 0;
    return plat::DefWindowProc(m_Window, kMessages[kind], wParam, lParam);
}

QVCPageWindow::~QVCPageWindow() {
    // Runs before the base destructor, thus before that destructor destroys the window.
    OnWindowDestroyed(m_Window);
}

plat::LResult QVCPageWindow::Activate(u32 kind, plat::WParam wParam, plat::LParam lParam) {
    return GetMainWindowDispatcher().ActivatePageWindow(m_Window, kind, wParam, lParam, 1);
}

QVCWindow* CreatePlainWindowObject() {
    return new (std::nothrow) QVCWindow;
}
QVCWindow* CreatePageWindowObject() {
    return new (std::nothrow) QVCPageWindow;
}

plat::LParam BindWindowObject(plat::WindowHandle window, QVCWindow* object) {
    if (object) object->m_Window = window;
    return plat::SetWindowLong(window, 0, reinterpret_cast<plat::LParam>(object));
}

QVCWindow* GetWindowObject(plat::WindowHandle window) {
    return reinterpret_cast<QVCWindow*>(plat::GetWindowLong(window, 0));
}

void BindCreatedWindowObject(plat::WindowHandle window, plat::LParam createStruct) {
    const auto* create = reinterpret_cast<const plat::CreateStruct*>(createStruct);
    // Windows of a class without a creator arrive with null creation parameters and stay without
    // an object.
    if (create == nullptr || create->createParams == nullptr) return;
    auto* object = static_cast<QVCWindow*>(create->createParams);
    // Binding comes first so that OnCreated can already use m_Window.
    BindWindowObject(window, object);
    object->OnCreated();
}

void DeleteWindowObject(plat::WindowHandle window) {
    QVCWindow* object = GetWindowObject(window);
    if (object == nullptr) return;
    // With the word cleared, messages sent during the deletion find no object.
    plat::SetWindowLong(window, 0, 0);
    object->m_Destroying = 1;
    delete object;
}

plat::WindowHandle CreateClassWindow(const QVCWindowParams& params, const QVCString& className) {
    const QVCWindowClass* cls = FindWindowClass(className);
    if (cls == nullptr) return plat::kNoWindow;
    QVCWindow* object = cls->m_Creator ? cls->m_Creator() : nullptr;
    const plat::WindowHandle window =
        plat::CreateWindowEx(0, className.GetBuffer(), params.m_Title.GetBuffer(), params.m_Style, params.m_X,
                             params.m_Y, params.m_Width, params.m_Height, params.m_Parent, object);
    // A window that was never made never took its object.
    if (window == plat::kNoWindow && object != nullptr && object->m_Window == plat::kNoWindow) {
        // Tells the destructor that there is no window to destroy.
        object->m_Destroying = 1;
        delete object;
    }
    return window;
}

bool RegisterListedClasses() {
    g_RegistrationFailed = 0;
    for (QVCWindowClassEntry* e = Head(); e != nullptr && !g_RegistrationFailed; e = e->m_Next) {
        plat::WindowClass cls;
        cls.name = e->m_Class.m_Name.GetBuffer();
        cls.proc = e->m_Class.m_WindowProc;
        cls.style =
            (e->m_Class.m_DoubleClicks ? plat::CS_DBLCLKS : 0u) | (e->m_Class.m_NoClose ? 0x200u : 0u);
        // This extra word holds the object pointer that BindWindowObject stores at offset 0.
        cls.extraWords = 1;
        cls.background = e->m_Class.m_Brush;
        cls.icon = e->m_Class.m_IconId;
        if (!plat::RegisterClass(cls)) g_RegistrationFailed = 1;
    }
    if (!g_RegistrationFailed) return true;
    // The loop stopped at the first failure, but this walks the whole list, including classes that
    // were not reached.
    UnregisterListedClasses();
    return false;
}

void UnregisterListedClasses() {
    for (QVCWindowClassEntry* e = Head(); e != nullptr; e = e->m_Next)
        plat::UnregisterClass(e->m_Class.m_Name.GetBuffer());
}
