/*
 * Sets close requests aside in arrival order and later posts each to the window it was meant for.
 */
#include "engine/held_closes.h"

#include "foundation/system_services.h"
#include "platform/window/window_manager.h"

namespace {

// Alt+F4, which closes the main window.
bool IsAltF4(const plat::Message& m) {
    // Bit 29 of a key message's lParam is set while Alt is held down.
    return m.message == plat::WM_SYSKEYDOWN && m.wParam == plat::VK_F4 &&
           (m.lParam & (plat::LParam{1} << 29)) != 0;
}

} // namespace

bool QVCHeldCloses::Hold(const plat::Message& m) {
    if (!IsCloseRequest(m) && !IsAltF4(m)) return false;
    m_Held.push_back(m);
    return true;
}

void QVCHeldCloses::Release() {
    for (const plat::Message& m : m_Held)
        plat::PostMessage(m.window, m.message, m.wParam, m.lParam);
    m_Held.clear();
}
