#pragma once

#include "foundation/string.h"
#include "foundation/types.h"
#include "graphics/dib_handle.h"
#include "platform/print/print.h"
#include "platform/window/types.h"

// Printing screen areas and copying them to the clipboard: the area arrives as a bitmap, gets its caption
// lines, and goes to the printer scaled to the page or to the clipboard with the program palette.

// Error bits of a print.
enum : u32 {
    kPrintNoDib = 1,
    kPrintNoPrinter = 2,
    kPrintNoBanding = 4,
    kPrintBandInfoFailed = 8,
    kPrintSetBitsFailed = 16,
    kPrintStretchFailed = 32,
    kPrintStartDocFailed = 64,
    kPrintAbortProcFailed = 128,
    kPrintStartPageFailed = 0x100,
    kPrintEndPageFailed = 512,
    kPrintEndDocFailed = 1024,
    kPrintNextBandFailed = 0x800,
    kPrintBusy = 0x1000, // another job was printing: nothing was done
};

// The progress dialog's percentage message and text control.
constexpr u32 kPrintProgressMessage = 0x400 + 1000;
constexpr int kPrintProgressText = 1100;
constexpr int kPrintCancel = 2;

// The application's printer choice, kept between jobs and shared with text printing.
plat::PrintDialogRecord& GetPrinterDialogRecord();
// Frees the record's device-mode and device-names blocks.
void FreePrinterDialogRecord();

void PrintScreenArea(QVCDibHandle bitmap, u16 deleteSource, const QVCString* caption);
u16 CopyScreenAreaToClipboard(QVCDibHandle bitmap, u16 deleteSource);
i16 PrinterSetup();
plat::DcHandle GetPrinterDC();

QVCDibHandle CaptionBitmap(QVCDibHandle bitmap, const QVCString& line1, u16 deleteSource, const QVCString& line2);
QVCDibHandle AddCaptionLines(QVCDibHandle bitmap, u16 deleteSource);
plat::MemoryHandle BitmapToPackedDIB(QVCDibHandle bitmap, plat::BitmapInfoHeader** header, void** bits);
u32 PrintDIB(plat::MemoryHandle dib, plat::Rect* area, u16 scaling, u16 unused1, u16 banding, u16 unused2,
             const char* documentName);
void ComputePrintRect(plat::DcHandle printer, plat::Rect* area, u16 scaling, u16 width, u16 height);

// One print job at a time, of a screen area or of a text: the abort procedures handle messages while a
// job spools, and a print asked for meanwhile is refused with message 1091 (false).
bool BeginPrintJob();
void EndPrintJob();

// The abort flag: set by the progress dialog's Cancel, by the abort procedure on a spooler error, and by
// the main window's close handler to stop printing.
u32 GetPrintAbortFlag();
void SetPrintAbortFlag(u32 flag);
bool PrintAbortProc(plat::DcHandle printer, int code);
plat::LResult PrintProgressDialogProc(plat::WindowHandle dialog, u32 message, plat::WParam wParam,
                                      plat::LParam lParam);
plat::WindowHandle GetPrintProgressDialog();

// How the progress dialog "PrintDLG" is made and spoken to: through the dialog widget set unless a test
// puts itself in between.
using QVCDialogProc = plat::LResult (*)(plat::WindowHandle, u32, plat::WParam, plat::LParam);
struct QVCModelessDialogHost {
    plat::WindowHandle (*m_Create)(const char* name, plat::WindowHandle owner, QVCDialogProc proc) = nullptr;
    bool (*m_IsDialogMessage)(plat::WindowHandle dialog, const plat::Message* message) = nullptr;
    bool (*m_SetItemText)(plat::WindowHandle dialog, int id, const char* text) = nullptr;
    QVCString (*m_GetItemText)(plat::WindowHandle dialog, int id) = nullptr;
};
void SetModelessDialogHost(const QVCModelessDialogHost& host);
const QVCModelessDialogHost& GetModelessDialogHost();
