#pragma once

#include "foundation/rect.h"
#include "foundation/types.h"
#include "platform/window/types.h"

// The application's single text caret. The generic components implement it and register its factory
// at start-up; the application object makes one and owns it.
class QVCCaretManager {
public:
    virtual ~QVCCaretManager() = default;
    // A page window is being destroyed: when it is the caret's window, the caret goes and the owner is
    // forgotten.
    virtual void OnWindowDestroyed(plat::WindowHandle window) = 0;
    // 0 when the window is the caret's (the caret is made and shown again as it was), 1 otherwise.
    virtual u16 OnSetFocus(plat::WindowHandle window) = 0;
    // Hides and destroys the caret; answers 0.
    virtual u16 OnKillFocus(plat::WindowHandle window) = 0;
    // Hides the caret when it is shown in the window and the area (null: all) meets its owner's rectangle.
    virtual void HideForPaint(plat::WindowHandle window, const QVCRect* area) = 0;
    // Shows the caret again when painting hid it.
    virtual void RestoreAfterPaint() = 0;
};

using QVCCaretManagerFactory = QVCCaretManager* (*)();
void SetCaretManagerFactory(QVCCaretManagerFactory factory);
// A new caret manager: the registered one, or one that has no caret to manage.
QVCCaretManager* CreateCaretManager();
