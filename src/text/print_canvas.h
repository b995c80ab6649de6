#pragma once

#include "graphics/slate.h"

// A slate on the printer that runs one print job: the document starts when the canvas is made, with its
// first page open and a progress dialog whose Cancel stops the job, and ends when the canvas goes. Its
// logical units are those of the rectangle it was given, else printer pixels; while it exists the print
// metrics describe its printer. Without a printer, or after a failure or Cancel, it is not ready and draws
// nothing.
class QVCPrintCanvas : public QVCSlate {
public:
    // A null name gives "QV document".
    QVCPrintCanvas(const char* documentName, const QVCRect* logical);
    ~QVCPrintCanvas() override;

    QVCDeviceMetrics* GetDeviceMetrics() override;
    i16 GetBitsPerPixel() override;
    i16 GreyRect(const QVCRect*, const u16*) override { return 0; }
    i16 CopyFromWindowSlate(QVCWindowSlate* source, const QVCRect* sourceRect, const QVCRect* destRect,
                            u16 flags) override;
    // Only to printers that stretch device-independent bitmaps; 0 when nothing was drawn.
    i16 CopyFromOffscreenSlate(QVCOffscreenSlate* source, const QVCRect* sourceRect, const QVCRect* destRect,
                               u16 flags) override;
    void SelectPalette(plat::PaletteHandle palette, i16 background) override;

    // Ends the page and starts the next: 1; 0 after Cancel or a spooler failure, which end the job.
    u16 NewPage();
    void Cancel();
    u16 IsCancelled() const;
    u16 IsReady() const { return m_Ready; }
    // The device rectangle shortened across or down so that both directions scale alike; without a logical
    // rectangle the logical units are the device's.
    void SetMappingKeepAspect(const QVCRect& device, const QVCRect* logical);

private:
    // Drops the document and the printer context.
    void Fail();

    u16 m_Ready = 0;
    u16 m_DocStarted = 0;
    u16 m_OwnsJob = 0;
    u16 m_MainWasDisabled = 0;
};

// Whether a print job runs (a canvas that owns it exists).
u16 IsTextPrinting();
// The progress dialog of the running job, or none.
plat::WindowHandle GetTextPrintDialog();
// Asked by the spooler between pages: lets the progress dialog work; false once the job is cancelled.
bool TextPrintAbortProc(plat::DcHandle printer, int code);
