#include "engine/caret_services.h"

#include <new>

namespace {

// Stands in until the components register theirs: there is never a caret.
class NoCaret final : public QVCCaretManager {
public:
    void OnWindowDestroyed(plat::WindowHandle) override {}
    u16 OnSetFocus(plat::WindowHandle) override { return 1; }
    u16 OnKillFocus(plat::WindowHandle) override { return 0; }
    void HideForPaint(plat::WindowHandle, const QVCRect*) override {}
    void RestoreAfterPaint() override {}
};

QVCCaretManagerFactory g_Factory = nullptr;

} // namespace

void SetCaretManagerFactory(QVCCaretManagerFactory factory) { g_Factory = factory; }

QVCCaretManager* CreateCaretManager() { return g_Factory ? g_Factory() : new (std::nothrow) NoCaret; }
