#pragma once

#include "foundation/colour.h"
#include "foundation/rect.h"
#include "graphics/region.h"
#include "graphics/transform.h"
#include "platform/gdi/gdi.h"

class QVCFont;
class QVCSlate;

class QVCPen {
public:
    enum : u32 { kSolid = 0, kDash = 1, kDot = 2 };
    u32 m_Width = 1; // logical units
    QVCColour m_Colour;
    u32 m_Style = kSolid;
};

class QVCBrush {
public:
    QVCColour m_Colour;
    u32 m_PatternFlag =
        0; // non-zero: the 8 x 8 pattern, 0 bits in the text colour, 1 bits in the back colour
    u8 m_Pattern[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}; // rows, leftmost pixel in bit 7
};

// Where a slate's logical coordinates lie on its device, its clip region and the pen, brush, colours,
// modes and font of its drawing operations.
class QVCDrawState {
public:
    enum : u32 { kDrawCopy = 13, kDrawXor = 7 };

    QVCDrawState() = default;
    QVCDrawState(const QVCDrawState&) = default;
    QVCDrawState& operator=(const QVCDrawState&) = default;

    // The clip region becomes the rectangle mapped to device pixels.
    void SetClipRect(const QVCRect& logical);
    void SelectClip(plat::DcHandle dc) const { m_ClipRegion.Select(dc); }
    // Moves the logical coordinate system: afterwards a device pixel has logical coordinates larger by
    // (dx, dy).
    void OffsetOrigin(i32 dx, i32 dy);
    void SetPen(const QVCPen& pen) { m_Pen = pen; }
    void SetPenColour(QVCColour c) { m_Pen.m_Colour = c; }
    void SetBrushColour(QVCColour c) { m_Brush.m_Colour = c; }
    void SetBrush(const QVCBrush& brush) { m_Brush = brush; }
    QVCColour SetTextColour(QVCColour c) { return m_TextColour = c; }
    QVCColour SetBackColour(QVCColour c) { return m_BackColour = c; }
    QVCColour GetTextColour() const { return m_TextColour; }
    QVCColour GetBackColour() const { return m_BackColour; }
    void SetTransparentText(u32 transparent) { m_TransparentText = transparent; }
    void SetDrawMode(u32 mode) { m_DrawMode = mode; }
    void SetFont(QVCFont* font) { m_Font = font; }

    QVCRegion m_ClipRegion{0, 0, 32767, 32767}; // this large, it clips nothing
    QVCRect m_DeviceRect;
    QVCRect m_LogicalRect;
    QVCTransform m_LogicalToDevice;
    QVCTransform m_DeviceToLogical;
    QVCPen m_Pen;
    QVCBrush m_Brush;
    QVCColour m_TextColour;
    QVCColour m_BackColour;
    u32 m_TransparentText = 1;
    u32 m_DrawMode = kDrawCopy;
    QVCFont* m_Font = nullptr; // null until the font table provides the default font
};

// Saves a slate's whole drawing state and puts it back when it ends. Guards nest; a guard whose slate went
// first restores nothing.
class QVCSavedDrawState {
public:
    explicit QVCSavedDrawState(QVCSlate* slate);
    QVCSavedDrawState(const QVCSavedDrawState&) = delete;
    QVCSavedDrawState& operator=(const QVCSavedDrawState&) = delete;
    ~QVCSavedDrawState();

    void Detach() { m_Slate = nullptr; } // the slate is going

private:
    friend class QVCSlate;
    QVCSlate* m_Slate;
    QVCDrawState* m_Live;
    QVCDrawState m_Saved;
    QVCSavedDrawState* m_Next = nullptr; // the slate's list, newest first
};

// Selects a slate's clip region for one drawing call and then puts back the clip box the context had.
class QVCClipSelector {
public:
    explicit QVCClipSelector(QVCSlate* slate);
    QVCClipSelector(const QVCClipSelector&) = delete;
    QVCClipSelector& operator=(const QVCClipSelector&) = delete;
    ~QVCClipSelector();

private:
    plat::DcHandle m_Dc;
    QVCRegion m_Previous;
};

// Selects the device pen or brush of a drawing state for one call; the end selects the previous pen,
// brush and raster mode back and deletes what was made.
class QVCObjectSelector {
public:
    QVCObjectSelector(const QVCObjectSelector&) = delete;
    QVCObjectSelector& operator=(const QVCObjectSelector&) = delete;
    ~QVCObjectSelector();

protected:
    explicit QVCObjectSelector(plat::DcHandle dc);
    void SetCommon(const QVCDrawState& state) const; // back colour and background mode

    plat::DcHandle m_Dc;
    plat::PenHandle m_OldPen = plat::kNoPen;
    plat::BrushHandle m_OldBrush = plat::kNoBrush;
    int m_OldRop2 = 0;
    plat::PenHandle m_MadePen = plat::kNoPen;
    plat::BrushHandle m_MadeBrush = plat::kNoBrush;
};

class QVCPenSelector : public QVCObjectSelector {
public:
    QVCPenSelector(plat::DcHandle dc, const QVCDrawState& state);
};

class QVCBrushSelector : public QVCObjectSelector {
public:
    QVCBrushSelector(plat::DcHandle dc, const QVCDrawState& state);
};

// The palette-relative form of a colour.
inline plat::ColourRef PaletteRelative(QVCColour c) {
    return plat::PaletteRgb(c.red, c.green, c.blue);
}
