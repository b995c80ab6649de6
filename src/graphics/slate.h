#pragma once

#include "foundation/point.h"
#include "foundation/rect.h"
#include "graphics/dib_handle.h"
#include "graphics/draw_state.h"
#include "platform/gdi/gdi.h"

class QVCDeviceMetrics;
class QVCFont;
class QVCWindowSlate;
class QVCOffscreenSlate;

// The drawing surface of the whole system: one device context and one drawing state. Callers give every
// position in logical units; the slate maps them to device pixels. Each drawing operation applies the
// state's clip region for that call alone. A slate without a device context draws nothing.
class QVCSlate {
public:
    explicit QVCSlate(plat::DcHandle dc = plat::kNoDc) : m_DC(dc) {}
    QVCSlate(const QVCSlate&) = delete;
    QVCSlate& operator=(const QVCSlate&) = delete;
    virtual ~QVCSlate();

    virtual QVCWindowSlate* AsWindowSlate() { return nullptr; }
    virtual QVCOffscreenSlate* AsOffscreenSlate() { return nullptr; }
    // The device whose fonts the slate draws with: the screen.
    virtual QVCDeviceMetrics* GetDeviceMetrics();
    virtual i16 GetBitsPerPixel() = 0;
    // Greys the logical area: 8-bit pixels through the table, 24-bit ones by their brightness.
    virtual i16 GreyRect(const QVCRect* area, const u16 table[256]) = 0;
    // Copies between device rectangles; flags 1 leaves the destination where the source has the
    // transparent colour. 0 on failure.
    virtual i16 CopyFromWindowSlate(QVCWindowSlate* source, const QVCRect* sourceRect,
                                    const QVCRect* destRect, u16 flags) = 0;
    virtual i16 CopyFromOffscreenSlate(QVCOffscreenSlate* source, const QVCRect* sourceRect,
                                       const QVCRect* destRect, u16 flags) = 0;
    // Selects the palette into the device context and remembers it; nothing without either.
    virtual void SelectPalette(plat::PaletteHandle palette, i16 background);

    QVCRect GetLogicalRect() const { return m_State.m_LogicalRect; }
    QVCRect GetRect() const { return m_State.m_LogicalRect; }
    QVCPoint GetOrigin() const { return m_State.m_LogicalRect.GetTopLeft(); }
    QVCRect GetDeviceRect() const { return m_State.m_DeviceRect; }
    QVCDrawState* GetDrawState() { return &m_State; }
    plat::DcHandle GetDC() const { return m_DC; }
    plat::PaletteHandle GetPalette() const { return m_Palette; }

    void SetMapping(const QVCRect& device, const QVCRect& logical);
    // Moves the logical coordinate system by (dx, dy) (see QVCDrawState::OffsetOrigin).
    void OffsetOrigin(i32 dx, i32 dy) { m_State.OffsetOrigin(dx, dy); }
    QVCPoint ToDevicePoint(const QVCPoint& p) const { return m_State.m_LogicalToDevice.TransformPoint(p); }
    QVCRect ToDeviceRect(const QVCRect& r) const { return m_State.m_LogicalToDevice.TransformRect(r); }
    QVCRect ToLogicalRect(const QVCRect& r) const { return m_State.m_DeviceToLogical.TransformRect(r); }

    // Lines leave out their end point.
    void DrawLine(i32 x1, i32 y1, i32 x2, i32 y2);
    void DrawLineColoured(i32 x1, i32 y1, i32 x2, i32 y2, QVCColour colour);
    void DrawPolyline(const QVCPoint* points, i32 n);
    void FillPolygon(const QVCPoint* points, i32 n);
    // Fills cover the rectangle's pixels from left to right - 1 and from top to bottom - 1.
    void PaintRect(const QVCRect* r);
    void FillRect(const QVCRect* r, QVCColour colour);
    // A border inside the rectangle, of the pen's width, in the pen's colour.
    void DrawFrame(const QVCRect* r);
    void FrameRect(const QVCRect* r, QVCColour colour);
    void PaintEllipse(const QVCRect* r);
    void FillEllipse(const QVCRect* r, QVCColour colour);
    // Moves the pixels of the area by (dx, dy) device pixels; uncovered receives the area to repaint.
    i16 Scroll(i32 dx, i32 dy, const QVCRect* area, QVCRect* uncovered);
    // Copies from another slate; the source area defaults to its logical rectangle, the destination area
    // to the source area.
    u16 CopyFrom(QVCSlate* source, const QVCRect* sourceArea, const QVCRect* destArea, u16 flags);
    i16 DrawBitmap(const QVCDibHandle& bitmap, const QVCRect* sourceArea, const QVCRect* destArea, u16 flags);

    // Text with the slate's font; (x, y) is the left end of the baseline; a negative length reads up to the
    // terminating NUL.
    void DrawText(i32 x, i32 y, const char* text, i32 length);
    // Horizontal 0 left, 1 centred, 2 right; vertical 0 top, 1 centred, 2 bottom.
    void DrawTextInRect(const QVCRect* r, const char* text, i32 length, u16 horizontal, u16 vertical);
    // The drawing state's font realised for this slate's scale and device.
    QVCFont* GetFont();
    i32 GetTextWidth(const char* text, i32 length);
    // Ascent without internal leading, descent, internal leading, external leading, widest character.
    void GetFontMetrics(i32 out[5]);
    // The ink of one character; all three 0 and the answer 0 when the font cannot tell.
    i16 GetGlyphMetrics(u16 character, i32* width, i32* height, i32* depth);

protected:
    friend class QVCSavedDrawState;
    void PaintShape(const QVCRect* r, bool ellipse);
    void Link(QVCSavedDrawState* saved);
    void Unlink(QVCSavedDrawState* saved);

    plat::DcHandle m_DC;
    QVCDrawState m_State;
    plat::PaletteHandle m_Palette = plat::kNoPalette;
    QVCSavedDrawState* m_SavedStates = nullptr; // newest first
};

// The common part of two rectangles: the larger left and top, the smaller right and bottom (empty when
// they do not meet).
QVCRect CommonRect(const QVCRect& a, const QVCRect& b);

// Fills the slate's logical rectangle with the page background colour.
void FillSlateWithBackground(QVCSlate* slate);

// Draws the part of a bitmap from origin on, no larger than destination, with the palette selected into
// it; transparent non-zero skips the transparent colour. 0 only for a null slate or bitmap.
i16 DrawBitmapWithPalette(QVCSlate* slate, QVCRect destination, const QVCDibHandle& bitmap, QVCPoint origin,
                          plat::PaletteHandle palette, u16 transparent);
