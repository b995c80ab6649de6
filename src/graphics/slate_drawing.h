#pragma once

#include "engine/drawing_services.h"

// The engine's drawing through the real slates, bitmaps and picture decoders. It serves every engine
// object unless other services are installed (SetDrawingServices).
class QVCSlateDrawing : public QVCDrawingServices {
public:
    void ClearDib(QVCDibHandle* dib) override;
    u16 IsDibLoaded(const QVCDibHandle* dib) override;
    u16 GetDibBits(const QVCDibHandle* dib, QVCDibBits* out) override;
    void DecodePicture(QVCDibHandle* out, const QVCString& path, QVCRect* area, u32 flag) override;
    i16 DrawBitmap(QVCSlate* slate, const QVCRect& dest, QVCPoint source, const QVCDibHandle* dib,
                   u16 transparent) override;
    void MoveOrigin(QVCSlate* slate, i32 dx, i32 dy) override;
    void SetClipRect(QVCSlate* slate, const QVCRect& clip) override;
    std::uintptr_t SelectCurrentPalette(QVCSlate* slate) override;
    void RestorePalette(QVCSlate* slate, std::uintptr_t previous) override;
    // A panel that is not opaque composes on the transparent colour and is copied without it.
    QVCSlate* CreateOffscreen(const QVCRect& area, u16 opaque) override;
    void DeleteOffscreen(QVCSlate* slate) override;
    i16 CopyArea(QVCSlate* from, QVCSlate* to, const QVCRect& area) override;
    i16 FillSolid(QVCSlate* slate, const QVCRect& area, const QVCColour& colour) override;
};

QVCSlateDrawing& GetSlateDrawing();
