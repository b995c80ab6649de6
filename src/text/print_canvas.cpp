/*
 * Runs one print job through a slate whose device context belongs to the printer. The constructor
 * claims the job, opens the progress dialog, disables the main window, starts document and first
 * page, then sets mapping and print metrics; NewPage moves on, and the destructor undoes those
 * steps and hands over or drops the document. Job state sits in file-level variables, since the
 * dialog procedure and the abort procedure are plain functions without a canvas. Both stop the job
 * by setting g_Cancelled, which NewPage and the destructor test.
 */
#include "text/print_canvas.h"

#include "graphics/dib.h"
#include "graphics/display_host.h"
#include "graphics/font.h"
#include "graphics/offscreen_slate.h"
#include "graphics/window_slate.h"
#include "platform/print/print.h"
#include "platform/window/window_manager.h"
#include "shell/entry_point.h"
#include "shell/printing.h"

#include <cmath>

namespace {

u16 g_Printing = 0;
u16 g_Cancelled = 0;
plat::WindowHandle g_Dialog = plat::kNoWindow;

plat::LResult DialogProc(plat::WindowHandle dialog, u32 message, plat::WParam, plat::LParam) {
    switch (message) {
    case plat::WM_INITDIALOG:
        plat::SetFocus(dialog);
        CenterOverFirstPage(dialog);
        return 1;
    // WM_COMMAND cancels whichever control sent it, so another button added to the dialog would
    // stop the job too.
    case plat::WM_COMMAND: g_Cancelled = 1; return 1;
    default: return 0;
    }
}

// 72.27 points to the inch in 16.16 fixed point, per device pixel.
i32 PointsPerPixel(int dpi) {
    // The factor is 72.27 * 65536 = 4736286.72. At 600 dpi the result is 7893, about 0.12 points
    // per pixel; a resolution of zero or less gives 65536, one point per pixel.
    return dpi > 0 ? static_cast<i32>(4736286.72 / dpi) : 65536;
}

} // namespace

u16 IsTextPrinting() {
    return g_Printing;
}

plat::WindowHandle GetTextPrintDialog() {
    return g_Dialog;
}

bool TextPrintAbortProc(plat::DcHandle, int code) {
    if (code != 0) g_Cancelled = 1;
    plat::Message message;
    // Runs on the thread that prints, which is otherwise busy in the job, so the dialog gets its
    // clicks and repaints here. The loop stops once a message has set g_Cancelled, or when there
    // is no dialog.
    while (g_Dialog != plat::kNoWindow && !g_Cancelled &&
           plat::PeekMessage(&message, plat::kNoWindow, 0, 0, plat::PM_REMOVE)) {
        if (message.message == plat::WM_QUIT) {
            // The program ends: the quit goes back for the main loop, and the job is dropped.
            plat::PostQuitMessage(static_cast<int>(message.wParam));
            g_Cancelled = 1;
            break;
        }
        if (!GetModelessDialogHost().m_IsDialogMessage(g_Dialog, &message)) {
            plat::TranslateMessage(&message);
            plat::DispatchMessage(&message);
        }
    }
    return g_Cancelled == 0;
}

QVCPrintCanvas::QVCPrintCanvas(const char* documentName, const QVCRect* logical) {
    // One job at a time, of a text or a screen: code that runs while a page spools cannot start another.
    if (!BeginPrintJob()) return;
    m_OwnsJob = 1;
    g_Cancelled = 0;
    g_Printing = 1;
    m_DC = GetPrinterDC();
    if (m_DC == plat::kNoDc) return;
    // The abort procedure has to be registered before StartDoc; if that fails, the document is not
    // started at all.
    const bool aborting = plat::SetAbortProc(m_DC, &TextPrintAbortProc) > 0;
    g_Dialog = GetModelessDialogHost().m_Create("PrintDlg", plat::GetFocus(), &DialogProc);
    // Only the dialog takes input while the job runs, so that no page change or quit pulls the text away.
    const plat::WindowHandle main = GetDisplayHost().GetMainWindow();
    if (main != plat::kNoWindow) m_MainWasDisabled = plat::EnableWindow(main, false) ? 1 : 0;
    plat::DocInfo doc;
    doc.m_DocName = documentName != nullptr ? documentName : "QV document";
    m_DocStarted = aborting && plat::StartDoc(m_DC, &doc) > 0 ? 1 : 0;
    if (!m_DocStarted || plat::StartPage(m_DC) <= 0) {
        // Fail drops only the document and the printer context. The job, the dialog and the
        // disabled main window stay until the destructor, which still runs because m_OwnsJob is
        // set.
        Fail();
        return;
    }
    const QVCRect page(0, 0, plat::GetDeviceCaps(m_DC, plat::HORZRES), plat::GetDeviceCaps(m_DC, plat::VERTRES));
    SetMappingKeepAspect(page, logical);
    // Devices with more colours than a palette holds answer -1, and count as monochrome as well.
    const u16 monochrome = plat::GetDeviceCaps(m_DC, plat::NUMCOLORS) <= 2 ? 1 : 0;
    SetPrintMetrics(this, PointsPerPixel(plat::GetDeviceCaps(m_DC, plat::LOGPIXELSX)),
                    PointsPerPixel(plat::GetDeviceCaps(m_DC, plat::LOGPIXELSY)), monochrome);
    m_Ready = 1;
}

QVCPrintCanvas::~QVCPrintCanvas() {
    if (!m_OwnsJob) return;
    SetPrintMetrics(nullptr, 0, 0, 0);
    if (g_Dialog != plat::kNoWindow) plat::DestroyWindow(g_Dialog);
    g_Dialog = plat::kNoWindow;
    const plat::WindowHandle main = GetDisplayHost().GetMainWindow();
    if (main != plat::kNoWindow && !m_MainWasDisabled) plat::EnableWindow(main, true);
    if (m_DC != plat::kNoDc) {
        // A cancelled job keeps nothing; a finished one is handed to the spooler.
        if (g_Cancelled || plat::EndPage(m_DC) <= 0 || plat::EndDoc(m_DC) <= 0) {
            if (m_DocStarted) plat::AbortDoc(m_DC);
        }
        plat::DeleteDC(m_DC);
        m_DC = plat::kNoDc;
    }
    g_Printing = 0;
    EndPrintJob();
}

void QVCPrintCanvas::Fail() {
    if (m_DC != plat::kNoDc) {
        if (m_DocStarted) plat::AbortDoc(m_DC);
        plat::DeleteDC(m_DC);
    }
    m_DC = plat::kNoDc;
    m_DocStarted = 0;
    m_Ready = 0;
}

QVCDeviceMetrics* QVCPrintCanvas::GetDeviceMetrics() {
    return &GetPrintMetrics();
}

i16 QVCPrintCanvas::GetBitsPerPixel() {
    return m_DC != plat::kNoDc ? static_cast<i16>(plat::GetDeviceCaps(m_DC, plat::BITSPIXEL)) : 0;
}

u16 QVCPrintCanvas::NewPage() {
    // g_Cancelled is tested again after EndPage because the abort procedure can run inside that
    // call and take a click on Cancel. Once Fail has cleared m_Ready, later calls answer 0 without
    // touching the printer.
    if (m_Ready && !g_Cancelled && plat::EndPage(m_DC) > 0 && !g_Cancelled && plat::StartPage(m_DC) > 0) return 1;
    Fail();
    return 0;
}

void QVCPrintCanvas::Cancel() {
    g_Cancelled = 1;
}

u16 QVCPrintCanvas::IsCancelled() const {
    return g_Cancelled;
}

void QVCPrintCanvas::SetMappingKeepAspect(const QVCRect& device, const QVCRect* logical) {
    QVCRect d = device;
    if (logical != nullptr && logical->Width() > 0 && logical->Height() > 0) {
        const double sx = static_cast<double>(d.Width()) / logical->Width();
        const double sy = static_cast<double>(d.Height()) / logical->Height();
        // The smaller scale wins, so the logical rectangle fits on the page. With a page of 4800 x
        // 6400 and a logical size of 640 x 400 the scales are 7.5 and 16, and the bottom moves up
        // to 400 * 7.5 = 3000.
        if (sx > sy)
            d.right = d.left + static_cast<i32>(std::lround(logical->Width() * sy));
        else
            d.bottom = d.top + static_cast<i32>(std::lround(logical->Height() * sx));
        SetMapping(d, *logical);
    } else {
        SetMapping(d, d);
    }
}

i16 QVCPrintCanvas::CopyFromWindowSlate(QVCWindowSlate* source, const QVCRect* sourceRect, const QVCRect* destRect,
                                        u16) {
    if (m_DC == plat::kNoDc || source == nullptr || sourceRect == nullptr || destRect == nullptr) return 0;
    return plat::StretchBlt(m_DC, destRect->left, destRect->top, destRect->Width(), destRect->Height(),
                            source->GetDC(), sourceRect->left, sourceRect->top, sourceRect->Width(),
                            sourceRect->Height(), plat::SRCCOPY)
               ? 1
               : 0;
}

i16 QVCPrintCanvas::CopyFromOffscreenSlate(QVCOffscreenSlate* source, const QVCRect* sourceRect,
                                           const QVCRect* destRect, u16) {
    if (m_DC == plat::kNoDc || source == nullptr || sourceRect == nullptr || destRect == nullptr) return 0;
    if (!(plat::GetDeviceCaps(m_DC, plat::RASTERCAPS) & plat::RC_STRETCHDIB)) return 0;
    const QVCDibHandle bitmap = source->GetBitmap();
    plat::BitmapInfo info;
    void* bits = GetDIBInfo(bitmap.m_Bitmap, bitmap.m_Bits, bitmap.m_TopDown, &info.bmiHeader);
    if (bits == nullptr) return 0;
    plat::GetDIBColorTable(source->GetDC(), 0, 256, info.bmiColors);
    // Rows of a bottom-up picture count from its bottom.
    const i32 srcY = info.bmiHeader.biHeight < 0 ? sourceRect->top : info.bmiHeader.biHeight - sourceRect->bottom;
    return plat::StretchDIBits(m_DC, destRect->left, destRect->top, destRect->Width(), destRect->Height(),
                               sourceRect->left, srcY, sourceRect->Width(), sourceRect->Height(), bits, &info,
                               plat::DIB_RGB_COLORS, plat::SRCCOPY) > 0
               ? 1
               : 0;
}

void QVCPrintCanvas::SelectPalette(plat::PaletteHandle palette, i16 background) {
    QVCSlate::SelectPalette(palette, background);
    if (m_DC != plat::kNoDc && palette != plat::kNoPalette) plat::RealizePalette(m_DC);
}
