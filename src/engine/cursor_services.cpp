#include "engine/cursor_services.h"

#include <new>

namespace {
QVCCursorManagerFactory g_Factory = nullptr;
} // namespace

u16 QVCCursorManagerServices::BusyBeginEnd(u16 end) {
    if (!end) {
        SetWaitCursor();
        ++m_BusyCount;
        return 0;
    }
    if (m_BusyCount == 0) return 0;
    return --m_BusyCount <= 0;
}

void SetCursorManagerFactory(QVCCursorManagerFactory factory) { g_Factory = factory; }

QVCCursorManagerServices* CreateCursorManager() {
    return g_Factory ? g_Factory() : new (std::nothrow) QVCCursorManagerServices;
}
