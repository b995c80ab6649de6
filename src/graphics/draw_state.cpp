/*
 * Turns the logical settings of a drawing state into device settings and lends them to a device
 * context for one call. The selectors work by scope: the constructor notes what the context held
 * and selects the state's clip region, pen or brush, and the destructor puts the old things back.
 * QVCSavedDrawState does the same for a slate's whole drawing state.
 */
#include "graphics/draw_state.h"

#include "graphics/slate.h"

void QVCDrawState::SetClipRect(const QVCRect& logical) {
    const QVCRect d = m_LogicalToDevice.TransformRect(logical);
    m_ClipRegion.SetRect(d.left, d.top, d.right, d.bottom);
}

void QVCDrawState::OffsetOrigin(i32 dx, i32 dy) {
    m_LogicalRect.Offset(dx, dy);
    // With m_M11 at 2, a dx of 10 moves this transform by 10 and the other by -20.
    m_DeviceToLogical.Translate(static_cast<f32>(dx), static_cast<f32>(dy));
    // Device units: the logical shift times the scale, so the two transforms stay inverse on scaled slates.
    m_LogicalToDevice.Translate(-static_cast<f32>(dx) * m_LogicalToDevice.m_M11,
                                -static_cast<f32>(dy) * m_LogicalToDevice.m_M22);
}

QVCSavedDrawState::QVCSavedDrawState(QVCSlate* slate)
    : m_Slate(slate), m_Live(slate ? slate->GetDrawState() : nullptr),
      m_Saved(m_Live ? *m_Live : QVCDrawState()) {
    if (m_Slate) m_Slate->Link(this);
}

QVCSavedDrawState::~QVCSavedDrawState() {
    // After Detach the slate is gone, so m_Live, which came from it, must not be written.
    if (m_Slate == nullptr) return;
    *m_Live = m_Saved;
    m_Slate->Unlink(this);
}

QVCClipSelector::QVCClipSelector(QVCSlate* slate) : m_Dc(slate->GetDC()), m_Previous(m_Dc) {
    // m_Previous has read the old clip box by now, because members are built before the body runs.
    if (m_Dc != plat::kNoDc) slate->GetDrawState()->SelectClip(m_Dc);
}

QVCClipSelector::~QVCClipSelector() {
    if (m_Dc != plat::kNoDc) m_Previous.Select(m_Dc);
}

QVCObjectSelector::QVCObjectSelector(plat::DcHandle dc) : m_Dc(dc), m_OldRop2(plat::GetROP2(dc)) {}

QVCObjectSelector::~QVCObjectSelector() {
    // GDI does not delete a pen or brush that is still selected, so the old ones go back before
    // the made ones are deleted.
    if (m_OldPen != plat::kNoPen) plat::SelectObject(m_Dc, m_OldPen);
    if (m_OldBrush != plat::kNoBrush) plat::SelectObject(m_Dc, m_OldBrush);
    // The raster mode goes back too, so that an exclusive-or fill leaves later lines alone.
    if (m_OldRop2 != 0) plat::SetROP2(m_Dc, m_OldRop2);
    if (m_MadePen != plat::kNoPen) plat::DeleteObject(m_MadePen);
    if (m_MadeBrush != plat::kNoBrush) plat::DeleteObject(m_MadeBrush);
}

void QVCObjectSelector::SetCommon(const QVCDrawState& state) const {
    plat::SetBkColor(m_Dc, PaletteRelative(state.m_BackColour));
    plat::SetBkMode(m_Dc, state.m_TransparentText ? plat::TRANSPARENT : plat::OPAQUE);
}

namespace {

bool Is(const QVCColour& c, u8 v) {
    return c.red == v && c.green == v && c.blue == v;
}

} // namespace

QVCPenSelector::QVCPenSelector(plat::DcHandle dc, const QVCDrawState& state) : QVCObjectSelector(dc) {
    const i32 w = static_cast<i32>(state.m_Pen.m_Width);
    const QVCRect square = state.m_LogicalToDevice.TransformRect(QVCRect(0, 0, w, w));
    // The side of the mapped square is the width in device pixels: a pen of width 1 at scale 2
    // becomes 2 and takes no stock pen.
    const i32 width = square.right - square.left;
    const QVCPen& pen = state.m_Pen;
    plat::PenHandle use = plat::kNoPen;
    if (pen.m_Style == QVCPen::kSolid && width == 1 && Is(pen.m_Colour, 0)) {
        use = plat::GetStockPen(plat::BLACK_PEN);
    } else if (pen.m_Style == QVCPen::kSolid && width == 1 && Is(pen.m_Colour, 255)) {
        use = plat::GetStockPen(plat::WHITE_PEN);
    } else {
        const int style = pen.m_Style == QVCPen::kDash  ? plat::PS_DASH
                          : pen.m_Style == QVCPen::kDot ? plat::PS_DOT
                                                        : plat::PS_SOLID;
        m_MadePen = plat::CreatePen(style, width, PaletteRelative(pen.m_Colour));
        use = m_MadePen;
    }
    m_OldPen = plat::SelectObject(dc, use);
    // Without the null brush, closed shapes drawn with this pen would be filled too.
    m_OldBrush = plat::SelectObject(dc, plat::GetStockBrush(plat::NULL_BRUSH));
    SetCommon(state);
}

QVCBrushSelector::QVCBrushSelector(plat::DcHandle dc, const QVCDrawState& state) : QVCObjectSelector(dc) {
    const QVCBrush& brush = state.m_Brush;
    plat::BrushHandle use = plat::kNoBrush;
    if (brush.m_PatternFlag == 0 && Is(brush.m_Colour, 0)) {
        use = plat::GetStockBrush(plat::BLACK_BRUSH);
    } else if (brush.m_PatternFlag == 0 && Is(brush.m_Colour, 255)) {
        use = plat::GetStockBrush(plat::WHITE_BRUSH);
    } else if (brush.m_PatternFlag != 0) {
        u16 rows[8];
        for (int i = 0; i < 8; ++i)
            rows[i] = brush.m_Pattern[i];
        // Rows of a one-bit bitmap are padded to 16 bits, so each pattern byte sits in the low,
        // first byte of a word. The brush keeps its own copy, so the bitmap can go at once.
        const plat::BitmapHandle bits = plat::CreateBitmap(8, 8, 1, 1, rows);
        m_MadeBrush = plat::CreatePatternBrush(bits);
        plat::DeleteObject(bits);
        use = m_MadeBrush;
    } else {
        m_MadeBrush = plat::CreateSolidBrush(PaletteRelative(brush.m_Colour));
        use = m_MadeBrush;
    }
    m_OldBrush = plat::SelectObject(dc, use);
    m_OldPen = plat::SelectObject(dc, plat::GetStockPen(plat::NULL_PEN));
    SetCommon(state);
    plat::SetROP2(dc, state.m_DrawMode == QVCDrawState::kDrawXor ? plat::R2_XORPEN : plat::R2_COPYPEN);
}
