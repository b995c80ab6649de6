/*
 * Prints a bitmap as a one-page document or puts it on the clipboard, with caption text added
 * below the picture. In both cases CaptionBitmap first makes a taller bitmap, and
 * BitmapToPackedDIB then turns that into one global memory block of header, colour table and rows.
 * PrintDIB fits the block to the page of the chosen or default printer and sends it, while the
 * clipboard receives the block together with a copy of the palette. One job runs at a time, and
 * its abort flag and progress dialog are file globals shared by PrintDIB, the abort procedure and
 * the dialog procedure. The abort procedure dispatches window messages during a job, so other
 * program code can run in the middle of PrintDIB.
 */
#include "shell/printing.h"

#include "engine/page.h"
#include "engine/product.h"
#include "engine/product_definition.h"
#include "foundation/error_report.h"
#include "foundation/version_info.h"
#include "graphics/dib.h"
#include "graphics/display_host.h"
#include "graphics/draw_state.h"
#include "graphics/font.h"
#include "graphics/offscreen_slate.h"
#include "platform/clipboard/clipboard.h"
#include "platform/dialogs/dialogs.h"
#include "platform/window/window_manager.h"
#include "shell/entry_point.h"

#include <cstring>

namespace {

constexpr const char* kSource = "Core\\Windows\\Print";
constexpr u32 kShareZeroInit = plat::GMEM_SHARE | plat::GMEM_ZEROINIT;
// The header's 40 bytes plus 256 colours of 4 bytes make 1064, the offset of the first pixel row
// in a block built by BitmapToPackedDIB.
constexpr u32 kPackedHeaderSize = 40 + 256 * 4;
// Pixel rows added below the picture for one caption line. ComputePrintRect adds the same height
// to the screen in scaling 5, so the two must change together.
constexpr i32 kCaptionBand = 40;
constexpr i32 kSecondLine = 58;
constexpr i32 kLargestSide = 32767;
// The face of the desktop's icon-title font, in which captions are set.
constexpr u32 kIconTitleFamily = QVCFontDesc::kArial;

// The progress dialog of the job that runs.
plat::WindowHandle g_PrintDialog = plat::kNoWindow;
// Nonzero once the job is to be dropped. The dialog's commands and PrintAbortProc set it, and
// PrintDIB clears it when a new job starts.
u32 g_PrintAbort = 0;
// Guards against a second job being started from a message that is dispatched while the first one
// still prints.
bool g_PrintJobRunning = false;
plat::BrushHandle g_DialogBrush = plat::kNoBrush;

plat::WindowHandle FirstPageWindow() {
    QVCProduct* application = GetApplication();
    QVCPage* first = application != nullptr ? application->GetFirstPage() : nullptr;
    return first != nullptr ? first->GetWindow() : plat::kNoWindow;
}

plat::WindowHandle MainWindow() {
    return GetDisplayHost().GetMainWindow();
}

// The program palette; the system's static colours while there is none.
plat::PaletteHandle ProgramPalette() {
    const plat::PaletteHandle palette = GetCurrentPalette();
    return palette != plat::kNoPalette ? palette : plat::GetStockPalette();
}

QVCString TableText(u32 id) {
    QVCString text;
    text.LoadString(id);
    return text;
}

// The progress dialog through the dialog widget set; shown at once, as its description asks.
plat::WindowHandle CreateProgressDialog(const char* name, plat::WindowHandle owner, QVCDialogProc proc) {
    // The dialog is modeless: this call returns while it stays open, and during a job its messages
    // are fetched by the loop in PrintAbortProc.
    const plat::WindowHandle dialog = plat::CreateDialogParam(plat::GetModuleHandle(), name, owner, proc, 0);
    if (dialog != plat::kNoWindow) plat::ShowWindow(dialog, plat::SW_SHOW);
    return dialog;
}

QVCString GetDialogItemText(plat::WindowHandle dialog, int id) {
    return plat::GetDlgItemString(dialog, id).c_str();
}

QVCModelessDialogHost& DialogHost() {
    // The default functions are set on first use; SetModelessDialogHost replaces the four
    // together.
    static QVCModelessDialogHost host{&CreateProgressDialog, &plat::IsDialogMessage, &plat::SetDlgItemText,
                                      &GetDialogItemText};
    return host;
}

// Turns on or off the main window's close box for the time of a job.
void SetCloseBox(bool enabled) {
    const plat::WindowHandle main = MainWindow();
    if (main == plat::kNoWindow) return;
    // The close box is a style of the window class, so the current bits are read first and only
    // CS_NOCLOSE is changed. Writing a fresh value would drop the class's other styles.
    const u32 style = static_cast<u32>(plat::GetClassLong(main, plat::GCL_STYLE));
    plat::SetClassLong(main, plat::GCL_STYLE,
                       static_cast<plat::LParam>(enabled ? style & ~plat::CS_NOCLOSE : style | plat::CS_NOCLOSE));
    // Changing the class style redraws nothing by itself; this message makes the window paint its
    // title bar again with the new state of the box.
    plat::SendMessage(main, plat::WM_NCACTIVATE, 1, 0);
}

// Adds a half and cuts the fraction, so 2.5 becomes 3. This rounds to the nearest number only from
// zero up, which holds for the callers because a part never starts left of or above its area.
i32 Round(double v) {
    return static_cast<i32>(v + 0.5);
}

// Draws the piece of the picture that falls inside the band and answers error bits, 0 when nothing
// failed. The area is where the full picture lies on the page, in printer pixels.
u32 PrintDIBPart(plat::DcHandle printer, const plat::Rect& area, const plat::Rect& band, u16 graphics,
                 const plat::BitmapInfoHeader* header, const void* bits) {
    if (graphics == 0) return 0;
    const i32 dibWidth = header->biWidth;
    const i32 dibHeight = DIBHeight(header);
    const i32 areaWidth = area.right - area.left;
    const i32 areaHeight = area.bottom - area.top;
    if (dibWidth <= 0 || dibHeight <= 0 || areaWidth <= 0 || areaHeight <= 0) return 0;
    // Printer pixels per picture pixel: a picture 640 wide on an area 1280 wide gives 2.
    const double sx = static_cast<double>(areaWidth) / dibWidth;
    const double sy = static_cast<double>(areaHeight) / dibHeight;
    plat::Rect part{std::max(area.left, band.left), std::max(area.top, band.top), std::min(area.right, band.right),
                    std::min(area.bottom, band.bottom)};
    u32 errors = 0;
    if (part.right > part.left && part.bottom > part.top) {
        const i32 partWidth = part.right - part.left;
        const i32 partHeight = part.bottom - part.top;
        // The visible part is mapped back to picture pixels. With a scale of 2, an area starting
        // at 0 and a part from 320 to 640, x0 is 160 and x1 is 320 / 2 + 160 = 320.
        const i32 x0 = Round((part.left - area.left) / sx);
        const i32 y0 = Round((part.top - area.top) / sy);
        const i32 x1 = Round(partWidth / sx + x0);
        const i32 y1 = Round(partHeight / sy + y0);
        const auto* info = reinterpret_cast<const plat::BitmapInfo*>(header);
        // Stretching is needed only when the source and target sizes differ. The source row is
        // dibHeight - y1 because a bottom-up DIB counts rows from its lower edge: the top 120 of
        // 480 rows start at 360.
        if (partWidth != x1 - x0 || partHeight != y1 - y0) {
            if (plat::StretchDIBits(printer, part.left, part.top, partWidth, partHeight, x0, dibHeight - y1, x1 - x0,
                                    y1 - y0, bits, info, plat::DIB_RGB_COLORS, plat::SRCCOPY) == 0)
                errors |= kPrintStretchFailed;
        } else if (plat::SetDIBitsToDevice(printer, part.left, part.top, static_cast<u32>(partWidth),
                                           static_cast<u32>(partHeight), x0, dibHeight - y1, 0,
                                           static_cast<u32>(dibHeight), bits, info, plat::DIB_RGB_COLORS) == 0) {
            errors |= kPrintSetBitsFailed;
        }
    }
    // The test for zero protects the division. Adding half the divisor rounds the percentage: a
    // part ending at 2 of 3 gives (200 + 1) / 3 = 67.
    if (g_PrintDialog != plat::kNoWindow && area.bottom != 0) {
        const i64 percent = (static_cast<i64>(part.bottom) * 100 + area.bottom / 2) / area.bottom;
        plat::SendMessage(g_PrintDialog, kPrintProgressMessage, static_cast<plat::WParam>(percent), 0);
    }
    return errors;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The printer choice

plat::PrintDialogRecord& GetPrinterDialogRecord() {
    // Made on first use and kept, so that the printer picked in PrinterSetup is still there when
    // GetPrinterDC runs for a later job.
    static auto* record = new plat::PrintDialogRecord;
    return *record;
}

// Clearing the handles after freeing them makes a repeated call harmless and sends the next
// GetPrinterDC to the default printer.
void FreePrinterDialogRecord() {
    plat::PrintDialogRecord& record = GetPrinterDialogRecord();
    if (record.m_DevMode != nullptr) plat::GlobalFree(record.m_DevMode);
    if (record.m_DevNames != nullptr) plat::GlobalFree(record.m_DevNames);
    record.m_DevMode = nullptr;
    record.m_DevNames = nullptr;
}

plat::DcHandle GetPrinterDC() {
    plat::PrintDialogRecord& record = GetPrinterDialogRecord();
    record.m_Flags = plat::PD_RETURNDC;
    record.m_DC = plat::kNoDc;
    // A stored choice is used as it is: when no device context can be made from it, the answer is
    // kNoDc and the default printer is not tried. The caller deletes the context it gets.
    if (record.m_DevMode != nullptr && record.m_DevNames != nullptr) {
        const u32 namesSize = plat::GlobalSize(record.m_DevNames);
        const auto* names = static_cast<const char*>(plat::GlobalLock(record.m_DevNames));
        const auto* mode = static_cast<const plat::DevMode*>(plat::GlobalLock(record.m_DevMode));
        plat::DcHandle dc = plat::kNoDc;
        // Both blocks must be large enough for their structures, and the last byte of the names
        // must be zero. Any string that starts inside the block then also ends inside it; an
        // offset beyond the block is read as an empty string below.
        if (names != nullptr && mode != nullptr && namesSize >= sizeof(plat::DevNames) &&
            plat::GlobalSize(record.m_DevMode) >= sizeof(plat::DevMode) && names[namesSize - 1] == 0) {
            plat::DevNames offsets;
            std::memcpy(&offsets, names, sizeof offsets);
            const auto text = [&](u16 at) { return at < namesSize ? names + at : ""; };
            dc = plat::CreateDC(text(offsets.m_DriverOffset), text(offsets.m_DeviceOffset),
                                text(offsets.m_OutputOffset), mode);
        }
        if (names != nullptr) plat::GlobalUnlock(record.m_DevNames);
        if (mode != nullptr) plat::GlobalUnlock(record.m_DevMode);
        return dc;
    }
    // PD_RETURNDEFAULT requires both handles to be null, and one of them may still be set here. A
    // successful call stores the default printer's handles in the record, so later calls take the
    // branch above.
    FreePrinterDialogRecord();
    record.m_Flags |= plat::PD_RETURNDEFAULT;
    if (!plat::PrintDlg(&record)) return plat::kNoDc;
    return record.m_DC;
}

i16 PrinterSetup() {
    plat::PrintDialogRecord& record = GetPrinterDialogRecord();
    record.m_Flags = plat::PD_PRINTSETUP;
    record.m_Owner = FirstPageWindow();
    if (plat::PrintDlg(&record)) return 1;
    // PrintDlg also answers false when the user cancels. The extended error is then 0, so only
    // codes in the print dialog's range are reported.
    const u32 error = plat::CommDlgExtendedError();
    if (error >= 0x1001 && error <= 0x100C) ReportErrorId(1092, 0x170, kSource, __LINE__, __DATE__, __TIME__);
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// Captions and packed DIBs

QVCDibHandle CaptionBitmap(QVCDibHandle bitmap, const QVCString& line1, u16 deleteSource, const QVCString& line2) {
    // The result is a new bitmap that the caller must delete, or an empty handle when the source
    // has no size or the new bitmap can't be made. With deleteSource set, the source is deleted in
    // either case, so the caller must not use it again.
    const i32 w = GetBitmapWidth(bitmap.m_Bitmap);
    const i32 h = GetBitmapHeight(bitmap.m_Bitmap);
    const bool twoLines = !line2.IsEmpty();
    QVCDibHandle result;
    if (w > 0 && h > 0) {
        QVCFont* font = FindOrCreateFont(QVCFontDesc(kIconTitleFamily, 18, 400));
        i32 w1 = 0, w2 = 0;
        // The captions are measured before the new bitmap is made because its width depends on
        // them. Without a screen slate both widths stay 0 and the picture's own width decides.
        if (QVCSlate* measure = GetScreenMetrics().GetSlate()) {
            QVCSavedDrawState saved(measure);
            measure->GetDrawState()->SetFont(font);
            w1 = measure->GetTextWidth(line1.GetBuffer(), line1.GetLength());
            if (twoLines) w2 = measure->GetTextWidth(line2.GetBuffer(), line2.GetLength());
        }
        // Bitmap sides are 16-bit: a caption wider than that is cut at the edge.
        const i32 width = std::min(std::max(w, std::max(w1, w2)), kLargestSide);
        // A picture 480 high becomes 520 with one line and 560 with two.
        const i32 height = h + (twoLines ? 2 * kCaptionBand : kCaptionBand);
        QVCOffscreenSlate slate(width, height);
        QVCDibHandle made = slate.GetBitmap();
        if (made.m_Bitmap != plat::kNoBitmap) {
            const QVCRect all(0, 0, width + 1, height + 1);
            // The picture doesn't cover everything: the caption bands lie below it, and a caption
            // wider than the picture leaves a strip beside it. The fill gives those pixels a
            // defined colour.
            slate.FillRect(&all, QVCColour(7));
            {
                // The inner block ends this slate's life before the source bitmap it wraps may be
                // deleted at the end of the method.
                QVCOffscreenSlate source(bitmap);
                slate.CopyFrom(&source, nullptr, nullptr, 0);
            }
            {
                QVCSavedDrawState saved(&slate);
                QVCDrawState* state = slate.GetDrawState();
                state->SetFont(font);
                state->SetTextColour(QVCColour());
                state->SetTransparentText(1);
                const QVCRect band(0, h, width, h + kCaptionBand);
                slate.DrawTextInRect(&band, line1.GetBuffer(), line1.GetLength(), 1, 1);
                if (twoLines) {
                    // This rectangle has no height; it marks a row in the second band. For a
                    // picture 480 high that is 538, between 520 and 560.
                    const QVCRect second(0, h + kSecondLine, width, h + kSecondLine);
                    slate.DrawTextInRect(&second, line2.GetBuffer(), line2.GetLength(), 1, 1);
                }
            }
            slate.Attach(made.m_Bitmap, made.m_Bits, made.m_TopDown);
            result = made;
        }
    }
    if (deleteSource && bitmap.m_Bitmap != plat::kNoBitmap) plat::DeleteObject(bitmap.m_Bitmap);
    return result;
}

QVCDibHandle AddCaptionLines(QVCDibHandle bitmap, u16 deleteSource) {
    return CaptionBitmap(bitmap, TableText(6000), deleteSource, TableText(6002));
}

// On success the block is returned still locked, because header and bits point into it; the caller
// must unlock it and then free it or hand it on. Null comes back, with both pointers null, for an
// empty handle, a bitmap that isn't 8 bits deep, or a failed allocation or copy. The source bitmap
// is left to the caller.
plat::MemoryHandle BitmapToPackedDIB(QVCDibHandle bitmap, plat::BitmapInfoHeader** header, void** bits) {
    if (header) *header = nullptr;
    if (bits) *bits = nullptr;
    if (bitmap.m_Bitmap == plat::kNoBitmap) return nullptr;
    QVCOffscreenSlate slate(bitmap);

    plat::BitmapInfoHeader info;
    if (GetDIBInfo(bitmap.m_Bitmap, bitmap.m_Bits, bitmap.m_TopDown, &info) == nullptr || info.biBitCount != 8)
        return nullptr;
    // Starts as zeros, so colours beyond the palette's entry count are black in the block.
    plat::RgbQuad colours[256] = {};
    u16 entries = 256;
    plat::GetObject(ProgramPalette(), &entries);
    ::GetDIBColorTable(slate.GetDC(), 0u, entries > 256 ? 256u : u32{entries}, colours);

    const i32 rows = DIBHeight(&info);
    // An uncompressed DIB may give its image size as 0, so it is worked out here with rows padded
    // to 4 bytes. At 8 bits a width of 637 gives (5096 + 31) / 32 = 160 units, which is 640 bytes
    // a row.
    if (info.biSizeImage == 0)
        info.biSizeImage = static_cast<u32>(((info.biWidth * info.biBitCount + 31) / 32) * 4 * rows);
    plat::MemoryHandle block = plat::GlobalAlloc(kShareZeroInit, info.biSizeImage + kPackedHeaderSize);
    auto* out = static_cast<u8*>(plat::GlobalLock(block));
    // One test covers a failed allocation and a failed lock; only in the second case is there a
    // block to free.
    if (out == nullptr) {
        if (block != nullptr) plat::GlobalFree(block);
        ReportErrorId(1002, 0x170, kSource, __LINE__, __DATE__, __TIME__);
        return nullptr;
    }
    plat::BitmapInfoHeader packed = info;
    // A positive height declares the rows bottom-up, whatever the source's order. A biClrUsed of 0
    // means the full 256 colours at this depth, which matches the space kept for the table.
    packed.biHeight = rows;
    packed.biClrUsed = 0;
    std::memcpy(out, &packed, sizeof packed);
    std::memcpy(out + sizeof packed, colours, sizeof colours);
    const QVCRect all(0, 0, info.biWidth, rows);
    if (!CopyDIBRect(out + kPackedHeaderSize, &packed, &all, bitmap.m_Bits, &info, &all)) {
        plat::GlobalUnlock(block);
        plat::GlobalFree(block);
        return nullptr;
    }
    if (header) *header = reinterpret_cast<plat::BitmapInfoHeader*>(out);
    if (bits) *bits = out + kPackedHeaderSize;
    return block;
}

// ---------------------------------------------------------------------------------------------------------
// Printing

bool BeginPrintJob() {
    // Only a caller that got true may call EndPrintJob; otherwise it would clear the flag of a job
    // that still runs.
    if (g_PrintJobRunning) {
        ReportErrorIdNoLocation(1091, kErrOK, kErrKindMessage);
        return false;
    }
    g_PrintJobRunning = true;
    return true;
}

void EndPrintJob() {
    g_PrintJobRunning = false;
}

u32 GetPrintAbortFlag() {
    return g_PrintAbort;
}

void SetPrintAbortFlag(u32 flag) {
    g_PrintAbort = flag;
}

plat::WindowHandle GetPrintProgressDialog() {
    return g_PrintDialog;
}

// The printing system calls this during a job, and false cancels the job. Its message loop is what
// lets the progress dialog repaint and take a click while PrintDIB is busy.
bool PrintAbortProc(plat::DcHandle, int code) {
    // A nonzero code reports a spooling error, which drops the job just as a cancel does.
    if (g_PrintAbort != 0 || code != 0) g_PrintAbort = 1;
    plat::Message message;
    // The flag is tested before each message, so a cancel that was just dispatched ends the loop
    // and leaves later messages in the queue.
    while (g_PrintAbort == 0 && plat::PeekMessage(&message, plat::kNoWindow, 0, 0, plat::PM_REMOVE)) {
        if (message.message == plat::WM_QUIT) {
            // The program ends: the quit goes back for the main loop, and the job is dropped.
            plat::PostQuitMessage(static_cast<int>(message.wParam));
            g_PrintAbort = 1;
            break;
        }
        // A message that the dialog has handled must not be dispatched a second time.
        if (g_PrintDialog == plat::kNoWindow || !DialogHost().m_IsDialogMessage(g_PrintDialog, &message)) {
            plat::TranslateMessage(&message);
            plat::DispatchMessage(&message);
        }
    }
    return g_PrintAbort == 0;
}

plat::LResult PrintProgressDialogProc(plat::WindowHandle dialog, u32 message, plat::WParam wParam, plat::LParam) {
    switch (message) {
    case plat::WM_INITDIALOG:
        plat::SetFocus(dialog);
        CenterOverFirstPage(dialog);
        g_DialogBrush = plat::CreateSolidBrush(plat::Rgb(192, 192, 192));
        return 1;
    case plat::WM_COMMAND:
        // Any command from the dialog cancels, whichever control sent it. The dialog stays open
        // until PrintDIB sees the flag and destroys it.
        g_PrintAbort = 1;
        return 1;
    case kPrintProgressMessage: {
        // The percentage comes from PrintDIBPart in wParam. The built-in English text stands in
        // when the string table has none.
        QVCString format = TableText(1062);
        if (format.IsEmpty()) format = "%3d%% done";
        const QVCString text = FormatArgs(format.GetBuffer(), QVCErrorArg(static_cast<i32>(wParam)));
        DialogHost().m_SetItemText(dialog, kPrintProgressText, text.GetBuffer());
        return 1;
    }
    case plat::WM_DESTROY:
        if (g_DialogBrush != plat::kNoBrush) plat::DeleteObject(g_DialogBrush);
        g_DialogBrush = plat::kNoBrush;
        return 0;
    default:
        return 0;
    }
}

// The area is both input and output, and the scaling value decides how its input is read: as
// inches, as an offset on the page or as factors. Except for values that leave it as given, the
// result is in printer pixels.
void ComputePrintRect(plat::DcHandle printer, plat::Rect* area, u16 scaling, u16 width, u16 height) {
    if (area == nullptr) return;
    const i64 pageWidth = plat::GetDeviceCaps(printer, plat::HORZRES);
    const i64 pageHeight = plat::GetDeviceCaps(printer, plat::VERTRES);
    const i64 dpiX = plat::GetDeviceCaps(printer, plat::LOGPIXELSX);
    const i64 dpiY = plat::GetDeviceCaps(printer, plat::LOGPIXELSY);
    const i64 w = width, h = height;
    // The picture keeps its shape in inches, also where the page's pixels are not square.
    const bool resolved = dpiX > 0 && dpiY > 0;
    const i64 perInchX = resolved ? dpiX : 1, perInchY = resolved ? dpiY : 1;
    // Width and height are compared in inches. At 300 by 600 dots per inch, a 640 by 480 picture
    // printed 2400 wide is 8 inches across, so it needs 2400 * 480 * 600 / (640 * 300) = 3600
    // rows, or 6 inches. Both helpers divide by the picture's sides, so zero sizes must be caught
    // before they are called.
    auto heightFor = [&](i64 cx) { return cx * h * perInchY / (w * perInchX); };
    auto widthFor = [&](i64 cy) { return cy * w * perInchX / (h * perInchY); };
    switch (scaling) {
    case 0:
        // The input is in inches: a right edge of 8 at 300 dots per inch becomes 2400.
        area->left = static_cast<i32>(area->left * dpiX);
        area->right = static_cast<i32>(area->right * dpiX);
        area->top = static_cast<i32>(area->top * dpiY);
        area->bottom = static_cast<i32>(area->bottom * dpiY);
        break;
    case 1: *area = plat::Rect{0, 0, static_cast<i32>(pageWidth), static_cast<i32>(pageHeight)}; break;
    case 2: {
        // The picture is made as large as fits to the right of and below the given corner: first
        // by width, then by height if that runs off the page.
        if (w == 0 || h == 0) break;
        i64 cx = pageWidth - area->left;
        i64 cy = heightFor(cx);
        if (cy > pageHeight - area->top) {
            cy = pageHeight - area->top;
            cx = widthFor(cy);
        }
        area->right = static_cast<i32>(area->left + cx);
        area->bottom = static_cast<i32>(area->top + cy);
        break;
    }
    case 3:
        *area = plat::Rect{0, 0, static_cast<i32>(area->left * w), static_cast<i32>(area->top * h)};
        // Left and top were taken as whole-number factors and the result starts at the page's
        // origin: 2 and 3 with a 640 by 480 picture give 1280 by 1440.
        break;
    case 5: {
        QVCSize screen{640, 480};
        if (QVCProduct* application = GetApplication())
            if (QVCProductDefinition* definition = application->GetProductDefinition())
                if (definition->m_PageSize.cx > 0 && definition->m_PageSize.cy > 0) screen = definition->m_PageSize;
        if (w == 0 || h == 0) break;
        // The picture gets the share of the page width that it has of the screen, so one 320 wide
        // on a 640 screen fills half.
        i64 cx = (pageWidth - area->left) * w / screen.cx;
        i64 cy = heightFor(cx);
        if (cy > pageHeight - area->top) {
            // Too tall for the page, so the height is shared out against the screen plus one
            // caption band. On a page 2400 by 1500 with square pixels, a 640 by 560 picture on a
            // 480 screen first gets 2100 rows, then 1500 * 560 / 520 = 1615. The check below cuts
            // that to 1500, with a width of 1714.
            cy = (pageHeight - area->top) * h / (screen.cy + kCaptionBand);
            cx = widthFor(cy);
        }
        // A picture taller than a captioned screen still ends on the page.
        if (cy > pageHeight - area->top) {
            cy = pageHeight - area->top;
            cx = widthFor(cy);
        }
        // Centred across the page, so the given left only narrowed the space above. In that
        // example the left edge is (2400 - 1714) / 2 = 343. The top stays as given.
        const i64 left = (pageWidth - cx) / 2;
        area->left = static_cast<i32>(left < 0 ? 0 : left);
        area->right = static_cast<i32>(area->left + cx);
        area->bottom = static_cast<i32>(area->top + cy);
        break;
    }
    default: break; // 4 and any other value: the area as given
    }
}

// Answers error bits, 0 when none were set; a document dropped after a cancel adds no bit of its
// own. The area is overwritten with the computed rectangle. The memory block stays the caller's,
// and the lock taken here is released again.
u32 PrintDIB(plat::MemoryHandle dib, plat::Rect* area, u16 scaling, u16, u16 banding, u16, const char* documentName) {
    (void)banding; // bands are asked for only under Win32s, which this system never runs on
    if (dib == nullptr || area == nullptr) return kPrintNoDib;
    // Before anything of the job that runs is touched: its abort flag, dialog and close box stay its own.
    if (!BeginPrintJob()) return kPrintBusy;
    // From here on, each way out must turn the close box on again and end the job, or the window
    // could not be closed this way and later jobs would be refused.
    SetCloseBox(false);
    u32 errors = 0;
    auto* header = static_cast<plat::BitmapInfoHeader*>(plat::GlobalLock(dib));
    // The block is checked against its real size before anything in it is used to find the pixels.
    if (header == nullptr || CheckPackedDIB(header, plat::GlobalSize(dib)) == 0) {
        if (header != nullptr) plat::GlobalUnlock(dib);
        SetCloseBox(true);
        EndPrintJob();
        return kPrintNoDib;
    }
    const void* bits = DIBBits(header);
    const plat::DcHandle printer = GetPrinterDC();
    if (printer == plat::kNoDc) {
        errors |= kPrintNoPrinter;
    } else {
        plat::SetStretchBltMode(printer, plat::COLORONCOLOR);
        ComputePrintRect(printer, area, scaling, DIBWidth(header), static_cast<u16>(DIBHeight(header)));
        const plat::WindowHandle dialog =
            DialogHost().m_Create("PrintDLG", plat::GetFocus(), &PrintProgressDialogProc);
        // A dialog that could not be made is no error: the job prints without progress, since the
        // code that uses this handle tests it first.
        g_PrintDialog = dialog;
        // A flag left from a cancelled job would make the abort procedure drop this one at its
        // first call.
        g_PrintAbort = 0;
        if (plat::SetAbortProc(printer, &PrintAbortProc) <= 0) errors |= kPrintAbortProcFailed;
        plat::DocInfo doc;
        doc.m_DocName = documentName != nullptr ? documentName : "";
        const bool started = plat::StartDoc(printer, &doc) > 0;
        if (!started) errors |= kPrintStartDocFailed;
        // If the abort procedure could not be set, the document has been started but no page is
        // drawn, and it is dropped below.
        if (started && errors == 0) {
            if (plat::StartPage(printer) <= 0) errors |= kPrintStartPageFailed;
            errors |= PrintDIBPart(printer, *area, *area, 1, header, bits);
            if (plat::EndPage(printer) <= 0) errors |= kPrintEndPageFailed;
        }
        // A document that was started is always ended or dropped.
        if (started) {
            // Errors on the page itself don't drop the document; only a cancel or a missing abort
            // procedure does.
            if (g_PrintAbort == 0 && (errors & kPrintAbortProcFailed) == 0) {
                if (plat::EndDoc(printer) <= 0) errors |= kPrintEndDocFailed;
            } else {
                plat::AbortDoc(printer);
            }
        }
        // Messages ran during the job, so the dialog may already be gone.
        if (dialog != plat::kNoWindow && plat::IsWindow(dialog)) plat::DestroyWindow(dialog);
        g_PrintDialog = plat::kNoWindow;
        plat::DeleteDC(printer);
    }
    plat::GlobalUnlock(dib);
    SetCloseBox(true);
    EndPrintJob();
    return errors;
}

void PrintScreenArea(QVCDibHandle bitmap, u16 deleteSource, const QVCString* caption) {
    if (bitmap.m_Bitmap == plat::kNoBitmap) return;
    const QVCString line1 = caption != nullptr && !caption->IsEmpty() ? *caption : TableText(6000);
    // With deleteSource set, the given bitmap is gone after this call, even when no captioned one
    // was made.
    const QVCDibHandle captioned = CaptionBitmap(bitmap, line1, deleteSource, TableText(6002));
    if (captioned.m_Bitmap == plat::kNoBitmap) return;
    plat::BitmapInfoHeader* header = nullptr;
    plat::MemoryHandle dib = BitmapToPackedDIB(captioned, &header, nullptr);
    if (dib == nullptr) {
        plat::DeleteObject(captioned.m_Bitmap);
        return;
    }
    // The size has to be read before the bitmap is deleted. Scaling 5 uses only the left and top
    // of this area and replaces the right and bottom.
    plat::Rect area{0, 0, GetBitmapWidth(captioned.m_Bitmap), GetBitmapHeight(captioned.m_Bitmap)};
    plat::DeleteObject(captioned.m_Bitmap);
    const QVCString name = GetProductName();
    PrintDIB(dib, &area, 5, 0, 1, 1, name.GetBuffer());
    // Releases the lock that BitmapToPackedDIB left on the block; PrintDIB has already released
    // its own.
    plat::GlobalUnlock(dib);
    plat::GlobalFree(dib);
}

// ---------------------------------------------------------------------------------------------------------
// The clipboard

u16 CopyScreenAreaToClipboard(QVCDibHandle bitmap, u16 deleteSource) {
    if (bitmap.m_Bitmap == plat::kNoBitmap) return 0;
    const QVCDibHandle captioned = AddCaptionLines(bitmap, deleteSource);
    if (captioned.m_Bitmap == plat::kNoBitmap) return 0;
    plat::MemoryHandle dib = BitmapToPackedDIB(captioned, nullptr, nullptr);
    plat::DeleteObject(captioned.m_Bitmap);
    if (dib == nullptr) return 0;
    // The clipboard needs an unlocked block, and no pointers into it were asked for.
    plat::GlobalUnlock(dib);

    // A copy of the program palette with all its entries.
    plat::PaletteHandle palette = plat::kNoPalette;
    const plat::PaletteHandle current = ProgramPalette();
    u16 count = 0;
    plat::PaletteEntry entries[256];
    // The clipboard takes ownership of the palette it is given, so it gets a copy and the program
    // keeps its own.
    if (plat::GetObject(current, &count) && count > 0 && count <= 256 &&
        plat::GetPaletteEntries(current, 0, count, entries) == count)
        palette = plat::CreatePalette(entries, count);
    // Block and palette are both ready before the clipboard is emptied, so a failure up to this
    // point leaves its old contents in place.
    if (palette == plat::kNoPalette) {
        plat::GlobalFree(dib);
        return 0;
    }
    if (!plat::OpenClipboard(FirstPageWindow())) {
        plat::GlobalFree(dib);
        plat::DeleteObject(palette);
        return 0;
    }
    // Emptying makes the window that opened the clipboard its owner, which must come before data
    // is set.
    plat::EmptyClipboard();
    const bool dibTaken = plat::SetClipboardData(plat::CF_DIB, dib);
    const bool paletteTaken = plat::SetClipboardPalette(palette);
    plat::CloseClipboard();
    // What the clipboard did not take stays ours to free.
    if (!dibTaken) plat::GlobalFree(dib);
    if (!paletteTaken) plat::DeleteObject(palette);
    return dibTaken && paletteTaken ? 1 : 0;
}

void SetModelessDialogHost(const QVCModelessDialogHost& host) {
    // Best changed between jobs: an open progress dialog has its messages and text handled by
    // whichever host is set at that moment.
    DialogHost() = host;
}

const QVCModelessDialogHost& GetModelessDialogHost() {
    return DialogHost();
}
