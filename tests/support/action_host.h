#pragma once

#include "engine/action_scheduler.h"
#include "engine/product_services.h"
#include "engine/shell_services.h"
#include "media/wave_channel.h"
#include "platform/window/window_manager.h"

#include <memory>

// The application's side of running actions for tests that play media: a main window whose messages run the
// scheduler and service the wave channels, and a data folder on the drive T:.
namespace testsupport {

inline plat::LResult ActionHostProc(plat::WindowHandle w, u32 message, plat::WParam wParam, plat::LParam lParam) {
    if (message == kRunActionsMessage) return HandleRunActionsMessage(message, lParam);
    if (message >= plat::MM_WOM_OPEN && message <= plat::MM_WOM_DONE)
        return OnWaveOutMessage(message, static_cast<plat::WaveOutHandle>(wParam),
                                reinterpret_cast<plat::WaveHdr*>(lParam));
    return plat::DefWindowProc(w, message, wParam, lParam);
}

// The main window and a scheduler, run by the window's messages.
class ActionHostProduct : public QVCProductServices {
public:
    plat::WindowHandle GetMainWindow() override { return m_Window; }
    QVCActionScheduler* GetScheduler() override { return m_Scheduler.get(); }
    plat::WindowHandle m_Window = plat::kNoWindow;
    std::unique_ptr<QVCActionScheduler> m_Scheduler = std::make_unique<QVCActionScheduler>();
};

class DataOnDriveT : public QVCShellServices {
public:
    QVCString GetDataPath() override { return QVCString("T:"); }
};

// Both installed for a test: Install makes the main window, of a class of the given name, and puts the
// product and shell services in place; Restore gives back the ones they replaced.
class ActionHost {
public:
    void Install(const char* windowClass) {
        plat::WindowClass cls;
        cls.name = windowClass;
        cls.proc = ActionHostProc;
        plat::RegisterClass(cls);
        m_Product.m_Window =
            plat::CreateWindowEx(0, windowClass, "", plat::WS_POPUP, 0, 0, 10, 10, plat::kNoWindow, nullptr);
        m_OldProduct = SetProductServices(&m_Product);
        m_OldShell = SetShellServices(&m_Shell);
    }
    void Restore() {
        SetProductServices(m_OldProduct);
        SetShellServices(m_OldShell);
    }

    ActionHostProduct m_Product;
    DataOnDriveT m_Shell;

private:
    QVCProductServices* m_OldProduct = nullptr;
    QVCShellServices* m_OldShell = nullptr;
};

} // namespace testsupport
