/*
 * Closes the program by posting WM_CLOSE to the main window, so the shutdown runs through that
 * window's own message handling after Execute has returned.
 */
#include "components/quit_action.h"

#include "components/queued_action.h"
#include "engine/product_services.h"
#include "platform/window/codes.h"
#include "platform/window/window_manager.h"

#include <new>

i16 QVCQuitAction::Execute() {
    const plat::WindowHandle main = Product().GetMainWindow();
    // Without a main window nothing is posted, yet the action still counts as having succeeded.
    if (main != plat::kNoWindow) plat::PostMessage(main, plat::WM_CLOSE, 0, 0);
    return 1;
}

i16 QVCQuitAction::Start() {
    return QueueActionCopy(CopyQuitAction(this), this);
}

QVCAction* CreateQuitAction(const QVCActionName& type) {
    return new (std::nothrow) QVCQuitAction(type);
}

QVCAction* CopyQuitAction(const QVCAction* source) {
    return CopyWithBaseFields<QVCQuitAction>(source);
}

// The class adds no fields of its own, so two quit actions match without being looked at.
i16 CompareQuitActions(const QVCAction* /*a*/, const QVCAction* /*b*/) {
    return 1;
}
