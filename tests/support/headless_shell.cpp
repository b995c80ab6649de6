/*
 * Runs an application object on a headless desktop by standing in for the shell's window procedure
 * and message loop. PumpMessages dispatches queued messages to PageWindowProc, which looks up the
 * application and the page that owns the window on each message and hands the event on.
 * StartHeadlessShell must come first, as it registers the page window class, and StopHeadlessShell
 * undoes it.
 */
#include "headless_shell.h"

#include "engine/action_scheduler.h"
#include "engine/product.h"
#include "engine/shell_services.h"
#include "foundation/module.h"
#include "media/wave_channel.h"
#include "platform/window/window_manager.h"

namespace testsupport {

namespace {

plat::LResult PageWindowProc(plat::WindowHandle w, u32 message, plat::WParam wParam, plat::LParam lParam) {
    QVCProduct* app = GetApplication();
    // Both pointers may be null, as messages can arrive before an application exists or for a
    // window that belongs to no page.
    QVCPage* page = app ? app->FindPageByWindow(w) : nullptr;
    const QVCPoint point(plat::XFromLParam(lParam), plat::YFromLParam(lParam));
    switch (message) {
    case plat::WM_PAINT:
        if (page != nullptr) {
            page->Show();
        } else {
            // With no page to draw, an empty BeginPaint and EndPaint pair marks the window as
            // painted; under Win32 rules WM_PAINT would otherwise keep coming back.
            plat::PaintStruct ps;
            plat::BeginPaint(w, &ps);
            plat::EndPaint(w, &ps);
        }
        return 0;
    case plat::WM_ERASEBKGND:
        return 0;
    case plat::WM_TIMER:
        if (app != nullptr) {
            const QVCTimerMessage timer{wParam, lParam};
            app->OnTimer(&timer);
        }
        return 0;
    case plat::WM_LBUTTONDOWN:
        // A page is found only through app, so a non-null page means app is valid too. Mouse input
        // during a busy spell is dropped, not kept for later.
        if (page != nullptr && !app->IsBusy()) page->OnButtonDown(&point);
        return 0;
    case plat::WM_LBUTTONUP:
        if (page != nullptr && !app->IsBusy()) page->OnButtonUp(&point);
        return 0;
    case plat::WM_MOUSEMOVE:
        if (page != nullptr && !app->IsBusy()) page->OnMouseMove(&point);
        return 0;
    case kRunActionsMessage:
        return HandleRunActionsMessage(message, lParam);
    case QVCProduct::kOpenPagePanelsMessage:
        return app ? app->OnOpenPagePanels(lParam) : 0;
    case plat::MM_WOM_OPEN:
    case plat::MM_WOM_CLOSE:
    case plat::MM_WOM_DONE:
        return OnWaveOutMessage(message, static_cast<plat::WaveOutHandle>(wParam),
                                reinterpret_cast<plat::WaveHdr*>(lParam));
    default:
        return plat::DefWindowProc(w, message, wParam, lParam);
    }
}

} // namespace

void StartHeadlessShell(plat::HeadlessBackend* backend, const std::string& executableFolder) {
    plat::StartDesktop(backend, plat::DesktopConfig{});
    plat::WindowClass pageClass;
    pageClass.name = kPageWindowClass;
    pageClass.proc = PageWindowProc;
    plat::RegisterClass(pageClass);
    SetModuleDirectory(QVCString(executableFolder.c_str()));
}

void StopHeadlessShell() {
    StopAllSounds();
    plat::StopDesktop();
    SetModuleDirectory(QVCString());
}

void PumpMessages() {
    plat::Message m;
    // One call handles at most 10000 messages, so handlers that keep posting new ones cannot hang
    // a test.
    for (int guard = 0; guard < 10000 && plat::PeekMessage(&m, plat::kNoWindow, 0, 0, plat::PM_REMOVE);
         ++guard) {
        plat::TranslateMessage(&m);
        plat::DispatchMessage(&m);
    }
}

} // namespace testsupport
