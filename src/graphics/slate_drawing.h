#pragma once

#include "engine/drawing_services.h"

// The engine's drawing carried out on slates: window and off-screen slates, fills and copies, clipping, the
// program palette from the executable's resources and the WinG pool, and the bitmaps and pictures of the
// media store.
class QVCSlateDrawing : public QVCDrawingServices {
public:
    void ClearDib(QVCDibHandle* dib) override;
    std::uintptr_t GetSlateDC(QVCSlate* slate) override;
    void* SaveDrawState(QVCSlate* slate) override;
    void RestoreDrawState(void* token) override;
    QVCPoint SlateToDevice(QVCSlate* slate, QVCPoint point) override;
    u16 IsDibLoaded(const QVCDibHandle* dib) override;
    u16 GetDibBits(const QVCDibHandle* dib, QVCDibBits* out) override;
    void DecodePicture(QVCDibHandle* out, const QVCString& path, QVCRect* area, u32 flag) override;
    i16 DrawBitmap(QVCSlate* slate, const QVCRect& dest, QVCPoint source, const QVCDibHandle* dib,
                   u16 transparent) override;
    void MoveOrigin(QVCSlate* slate, i32 dx, i32 dy) override;
    void* BeginClip(QVCSlate* slate) override;
    void EndClip(void* token) override;
    void SetClipRect(QVCSlate* slate, const QVCRect& clip) override;
    std::uintptr_t SelectCurrentPalette(QVCSlate* slate) override;
    void RestorePalette(QVCSlate* slate, std::uintptr_t previous) override;
    // A panel that is not opaque composes on the transparent colour and is copied without it.
    QVCSlate* CreateOffscreen(const QVCRect& area, u16 opaque) override;
    void SuspendOffscreen(QVCSlate* slate) override;
    u16 ResumeOffscreen(QVCSlate* slate) override;
    void DeleteOffscreen(QVCSlate* slate) override;
    i16 CopyArea(QVCSlate* from, QVCSlate* to, const QVCRect& area) override;
    QVCSlate* CreateWindowSlate(plat::WindowHandle window, i32 x, i32 y) override;
    void DeleteWindowSlate(QVCSlate* slate) override;
    QVCRect GetSlateRect(QVCSlate* slate) override;
    QVCSlate* CreatePageOffscreen(const QVCRect& area, u16 deep) override;
    std::uintptr_t GetWindowDC(plat::WindowHandle window) override;
    i16 ReleaseWindowDC(plat::WindowHandle window, std::uintptr_t dc) override;
    i16 FillSolid(QVCSlate* slate, const QVCRect& area, const QVCColour& colour) override;
    i16 TintArea(QVCSlate* slate, const QVCRect& area, const u16* table) override;
    plat::MemoryHandle MakePaletteMap(u16 mode, u32 colour) override;
    std::uintptr_t LoadProgramPalette() override;
    void DeletePalette(std::uintptr_t palette) override;
    void SetWinGPoolSize(i16 count) override;
};

// The one instance (made on first use, never destroyed).
QVCSlateDrawing& SlateDrawing();
