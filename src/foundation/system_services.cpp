/*
 * Wraps platform calls for starting programs, pumping messages, servicing sound and measuring in
 * twips. The sound functions share one installed service pointer, and without it servicing reports
 * no waiting work.
 */
#include "foundation/system_services.h"

#include <cstdio>

#include "foundation/error_report.h"
#include "platform/process/process.h"
#include "platform/window/window_manager.h"

namespace {
QVCSoundService g_SoundService = nullptr;
} // namespace

bool RunProgram(const char* arguments, const QVCString& program, u32 /*showCommand*/) {
    if (program.IsEmpty()) return false;
    int error = 0;
    if (plat::StartProgram(program.GetBuffer(), arguments ? arguments : "", &error)) return true;
    // The fixed words take 29 characters and a 32-bit number at most 10, so the text fits with its
    // NUL.
    char text[64];
    std::snprintf(text, sizeof text, "WinExec failed; error code = %u", static_cast<unsigned>(error));
    GetErrorPresenter().MessageBox(QVCString(text), kMbOK | kMbNoFocus, QVCString("Don't Hit Me"));
    return true;
}

// A result of 0 does not prove the queue empty: a dropped message, a quit or the window
// procedure's own answer can give it too.
int PumpMessageNoClose() {
    plat::Message m;
    if (!plat::PeekMessage(&m, plat::kNoWindow, 0, 0, plat::PM_REMOVE)) return 0;
    // A quit goes back for the main loop.
    if (m.message == plat::WM_QUIT) {
        plat::PostQuitMessage(static_cast<int>(m.wParam));
        return 0;
    }
    // The low four bits of a WM_SYSCOMMAND wParam are used by the system, so they are masked off
    // before the comparison.
    const bool closing = m.message == plat::WM_DESTROY || m.message == plat::WM_CLOSE ||
                         (m.message == plat::WM_NCLBUTTONDBLCLK && static_cast<plat::LResult>(m.wParam) == plat::HTSYSMENU) ||
                         (m.message == plat::WM_SYSCOMMAND && (m.wParam & 0xFFF0) == plat::SC_CLOSE);
    if (closing) return 0;
    plat::TranslateMessage(&m);
    return static_cast<int>(plat::DispatchMessage(&m));
}

void SetSoundService(QVCSoundService service) { g_SoundService = service; }

bool ServiceSoundChannels() { return g_SoundService != nullptr && g_SoundService(); }

void PumpWaveDoneMessages() {
    ServiceSoundChannels();
    plat::Message m;
    while (plat::PeekMessage(&m, plat::kNoWindow, plat::MM_WOM_DONE, plat::MM_WOM_DONE, plat::PM_REMOVE))
        plat::DispatchMessage(&m);
}

// At 96 pixels per inch, 1440 twips give 72 pixels. There 10 twips are half a pixel and give 1,
// -10 give -1, and 9 give 0. The product is widened first so that it cannot overflow an int.
int TwipsToPixelsAt(int twips, int pixelsPerInch) {
    const int d = (pixelsPerInch == 96 || pixelsPerInch == 120) ? 72 : pixelsPerInch;
    // MulDiv rounds half away from zero.
    const long long product = static_cast<long long>(twips) * d;
    const long long rounded = product >= 0 ? (product + 720) / 1440 : (product - 720) / 1440;
    return static_cast<int>(rounded);
}

int TwipsToPixels(int twips, plat::DcHandle dc) {
    if (dc != plat::kNoDc) return TwipsToPixelsAt(twips, plat::GetDeviceCaps(dc, plat::LOGPIXELSY));
    // The borrowed screen context is released here; a context passed in stays with the caller.
    const plat::DcHandle screen = GetScreenDC();
    const int pixels = TwipsToPixelsAt(twips, plat::GetDeviceCaps(screen, plat::LOGPIXELSY));
    ReleaseScreenDC(screen);
    return pixels;
}

plat::DcHandle GetScreenDC() { return plat::GetDC(plat::kNoWindow); }

bool ReleaseScreenDC(plat::DcHandle dc) { return plat::ReleaseDC(plat::kNoWindow, dc); }
