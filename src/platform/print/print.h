#pragma once

#include "platform/gdi/gdi.h"
#include "platform/kernel/types.h"
#include "platform/memory/global_memory.h"
#include "platform/window/types.h"

#include <string>
#include <vector>

// Printing: a printer is a page of pixels at a resolution (a page device context, gdi.h) whose finished
// pages become a PDF document or PNG pages in a folder, or go to the system's print command. The print
// set-up dialog, the device-mode and device-names blocks, the document calls and the abort procedure
// behave as the engine expects of the spooler.
namespace plat {

// Where and how pages go.
struct PrinterSettings {
    enum class Format : u8 { Pdf, Png };
    std::string m_Name = "Quarn Page Printer"; // CP1252
    int m_DpiX = 300;
    int m_DpiY = 300;
    i32 m_PageWidth = 2550; // pixels: US Letter at 300 dpi
    i32 m_PageHeight = 3300;
    Format m_Format = Format::Pdf;
    // The host folder that receives the documents; empty: the current folder.
    std::string m_Folder;
    // With a command, each finished PDF is handed to it as the last argument (the file is kept in the
    // folder); run with an argument vector, never through a shell.
    std::vector<std::string> m_Command;
};

// The default printer: QUARN_PRINTER_DPI ("300" or "600x300"), QUARN_PRINTER_PAGE ("2550x3300" pixels),
// QUARN_PRINTER_FORMAT ("pdf" or "png"), QUARN_PRINTER_FOLDER and QUARN_PRINTER_COMMAND (words separated
// by blanks, for example "lp -d office") override the built-in values when set.
PrinterSettings GetDefaultPrinterSettings();
void SetDefaultPrinterSettings(const PrinterSettings& settings);

// The print dialog record.
constexpr u32 PD_PRINTSETUP = 0x40;
constexpr u32 PD_RETURNDC = 0x100;
constexpr u32 PD_RETURNDEFAULT = 0x400;

struct PrintDialogRecord {
    u32 m_Flags = 0;
    WindowHandle m_Owner = kNoWindow;
    DcHandle m_DC = kNoDc;
    MemoryHandle m_DevMode = nullptr;  // a block holding a DevMode
    MemoryHandle m_DevNames = nullptr; // a block holding a DevNames
};

// The device mode block: the settings in fixed fields.
struct DevMode {
    char m_DeviceName[32];
    i32 m_DpiX;
    i32 m_DpiY;
    i32 m_PageWidth;
    i32 m_PageHeight;
    u32 m_Format; // 0 PDF, 1 PNG
    char m_Folder[260];
    char m_Command[260]; // words separated by blanks
};

// The device names block: three NUL-terminated texts at the offsets, counted from the block's start.
struct DevNames {
    u16 m_DriverOffset;
    u16 m_DeviceOffset;
    u16 m_OutputOffset;
    u16 m_Default;
};

// The print set-up dialog: shows the settings and answers true when the user confirmed them (changed as
// the user chose). Without one installed, the dialog of our widget set runs (answered by the dialog
// script in headless runs).
using PrintSetupDialog = bool (*)(WindowHandle owner, PrinterSettings* settings);
void SetPrintSetupDialog(PrintSetupDialog dialog);

// Common-dialog error numbers.
constexpr u32 CDERR_GENERALCODES = 0x0000;
constexpr u32 CDERR_MEMALLOCFAILURE = 0x0009;
constexpr u32 CDERR_DIALOGFAILURE = 0xFFFF;
constexpr u32 PDERR_PRINTERCODES = 0x1000;
constexpr u32 PDERR_SETUPFAILURE = 0x1001;
constexpr u32 PDERR_LOADDRVFAILURE = 0x1004;
constexpr u32 PDERR_NODEFAULTPRN = 0x1008;
constexpr u32 PDERR_CREATEICFAILURE = 0x100A;

// PD_RETURNDEFAULT fills the two blocks for the default printer without a dialog; PD_PRINTSETUP shows the
// set-up dialog over the blocks' settings (false on cancel, with CommDlgExtendedError 0); PD_RETURNDC
// adds the device context. Any failure answers false with a code for CommDlgExtendedError.
bool PrintDlg(PrintDialogRecord* record);
u32 CommDlgExtendedError();

// A printer context from the device names' texts and the device mode (null: the default settings).
DcHandle CreateDC(const char* driver, const char* device, const char* output, const DevMode* mode);

// Reads the settings of a device mode block (the default settings for a null or damaged block).
PrinterSettings SettingsFromDevMode(const DevMode* mode);
// Blocks for settings; null when memory is short.
MemoryHandle MakeDevMode(const PrinterSettings& settings);
MemoryHandle MakeDevNames(const PrinterSettings& settings);

// The document calls. Each answers a value <= 0 on failure, as the spooler does.
constexpr int SP_ERROR = -1;
constexpr int SP_APPABORT = -2;
constexpr int SP_OUTOFDISK = -4;

// Asked while pages are spooled (code 0, or SP_OUTOFDISK when a page could not be written): true to go on.
using AbortProc = bool (*)(DcHandle dc, int code);
int SetAbortProc(DcHandle dc, AbortProc proc);

struct DocInfo {
    const char* m_DocName = nullptr; // CP1252; null or empty for none
};
int StartDoc(DcHandle dc, const DocInfo* info);
// Starts a page with a white page.
int StartPage(DcHandle dc);
// Ends a page and spools it; the abort procedure decides whether the job goes on.
int EndPage(DcHandle dc);
// Finishes the document: the PDF is written (or the PNG pages were) and handed to the print command.
int EndDoc(DcHandle dc);
// Drops the document: nothing of it is kept.
int AbortDoc(DcHandle dc);

// The files the last document of this process went to (host paths), for callers that show them and for
// tests; empty from StartDoc until that document is finished.
std::vector<std::string> GetLastPrintedFiles();

} // namespace plat
