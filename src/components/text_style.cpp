/*
 * Draws and measures text on a borrowed device context, using a character style for font and
 * colours. The constructor selects the font and alignment and the destructor puts the old ones
 * back, so the object must end before its context does. DrawText moves the current position on by
 * the width it measures, which lets pieces drawn one after another form a line. Fonts are made
 * once and kept in the style.
 */
#include "components/text_style.h"

#include "foundation/saturating.h"
#include "components/style_table.h"
#include "foundation/system_services.h"
#include "platform/gdi/gdi.h"

#include <algorithm>
#include <cstring>

namespace {

plat::ColourRef PaletteColour(const QVCColour& c) { return plat::PaletteRgb(c.red, c.green, c.blue); }

} // namespace

plat::FontHandle CharStyleFont(QVCCharStyle* style, plat::DcHandle dc) {
    // Once made, the font is reused for other contexts too, and later changes to the style's
    // fields do not reach it.
    if (style->m_Font != plat::kNoFont) return style->m_Font;
    plat::LogFont font;
    // The negative height asks for a character height instead of a cell height. A size of 240
    // twips at 96 pixels per inch gives 240 * 96 / 1440 = 16, so lfHeight is -16.
    font.lfHeight = -TwipsToPixelsAt(style->m_Size, plat::GetDeviceCaps(dc, plat::LOGPIXELSY));
    font.lfWeight = style->m_Weight != 0 ? style->m_Weight : (style->m_Bold ? plat::FW_BOLD : plat::FW_NORMAL);
    font.lfItalic = style->m_Italic ? 1 : 0;
    font.lfUnderline = style->m_Underline ? 1 : 0;
    font.lfCharSet = plat::DEFAULT_CHARSET;
    font.lfQuality = 2; // proof quality
    // A longer face name is cut so that the last byte of lfFaceName stays free for the terminating
    // zero.
    const i32 n = std::min<i32>(style->m_Face.GetLength(), sizeof font.lfFaceName - 1);
    std::memcpy(font.lfFaceName, style->m_Face.GetBuffer(), static_cast<size_t>(n));
    style->m_Font = plat::CreateFontIndirect(&font);
    return style->m_Font;
}

QVCTextStyle::QVCTextStyle(plat::DcHandle dc, QVCCharStyle* style, QVCPoint origin, const QVCRect* clip)
    : m_Style(style), m_DC(dc), m_Limit(clip ? SumI32(WidthOf(*clip), -1) : 1000) {
    if (clip != nullptr) {
        m_Clip = *clip;
        m_HasClip = true;
    }
    if (m_DC == plat::kNoDc) return;
    // The text's reference point is its top-left; the current position is kept here.
    m_PreviousAlign = plat::SetTextAlign(m_DC, plat::TA_LEFT | plat::TA_TOP);
    if (m_Style != nullptr) {
        const plat::FontHandle font = CharStyleFont(m_Style, m_DC);
        // Without a style or a font, the context's own font stays selected and is the one
        // measured.
        if (font != plat::kNoFont) m_PreviousFont = plat::SelectObject(m_DC, font);
    }
    plat::MoveToEx(m_DC, origin.x, origin.y, nullptr);
    m_CurrentX = m_StartX = origin.x;
    m_Y = origin.y;
    // Called once the font is selected, because the height is cached from whichever font the
    // context holds at that moment.
    LineHeight();
}

QVCTextStyle::~QVCTextStyle() {
    if (m_DC == plat::kNoDc) return;
    if (m_PreviousAlign != plat::GDI_ERROR) plat::SetTextAlign(m_DC, m_PreviousAlign);
    if (m_PreviousFont != plat::kNoFont) plat::SelectObject(m_DC, m_PreviousFont);
}

i32 QVCTextStyle::LineHeight() {
    // A height of -1 means not yet known; it stays -1 on a null context or when the metrics cannot
    // be read, and is then tried again.
    if (m_LineHeight == -1 && m_DC != plat::kNoDc) {
        plat::TextMetric metrics;
        if (plat::GetTextMetrics(m_DC, &metrics)) m_LineHeight = metrics.tmHeight + metrics.tmExternalLeading;
    }
    return m_LineHeight;
}

i32 QVCTextStyle::TextWidth(const char* text, i32 count, i32 start) {
    if (text == nullptr || m_DC == plat::kNoDc) return 0;
    const i32 length = static_cast<i32>(std::strlen(text));
    start = std::clamp(start, 0, length);
    // With a text of 5 characters, start 3 and count 10, only the 2 characters left are measured.
    if (count < 0 || count > length - start) count = length - start;
    if (count == 0) return m_LastWidth = 0;
    plat::Size size;
    if (!plat::GetTextExtentPoint32(m_DC, text + start, count, &size)) return m_LastWidth = 0;
    return m_LastWidth = size.cx;
}

i32 QVCTextStyle::CharIndexAt(const char* text, i32 x) {
    if (m_DC == plat::kNoDc || text == nullptr || x <= 0) return 0;
    const i32 length = static_cast<i32>(std::strlen(text));
    // Measures ever longer prefixes until one reaches x. With characters 7 pixels wide, x = 7
    // gives 1 and x = 10 gives 2; an x beyond the text gives its length.
    for (i32 n = 1; n <= length; ++n)
        if (TextWidth(text, n, 0) >= x) return n;
    return length;
}

void QVCTextStyle::DrawText(i32 count, const char* text, u16 selected) {
    if (text == nullptr || m_DC == plat::kNoDc || count == 0) return;
    const i32 length = static_cast<i32>(std::strlen(text));
    if (count < 0 || count > length) count = length;
    plat::ColourRef previousText = plat::CLR_INVALID;
    if (m_Style != nullptr) {
        // Selected text is drawn opaque even in a transparent style, as its background colour
        // would not show otherwise.
        plat::SetBkMode(m_DC, selected || !m_Style->m_Transparent ? plat::OPAQUE : plat::TRANSPARENT);
        previousText = plat::SetTextColor(m_DC, PaletteColour(selected ? m_Style->m_SelectedText : m_Style->m_Text));
        plat::SetBkColor(m_DC, PaletteColour(selected ? m_Style->m_SelectedBackground : m_Style->m_Background));
    } else {
        plat::SetBkMode(m_DC, plat::TRANSPARENT);
    }
    plat::RegionHandle clip = plat::kNoRegion;
    if (m_HasClip) {
        clip = plat::CreateRectRgn(m_Clip.left, m_Clip.top, m_Clip.right, m_Clip.bottom);
        plat::SelectClipRgn(m_DC, clip);
    }
    plat::TextOut(m_DC, m_CurrentX, m_Y, text, count);
    if (m_HasClip) {
        // SelectClipRgn works with a copy of the region, so the region made here must be deleted
        // here. Selecting no region removes the clipping from the context.
        plat::SelectClipRgn(m_DC, plat::kNoRegion);
        plat::DeleteObject(clip);
    }
    // Advances by the measured width, saturating instead of overflowing, so the next piece starts
    // where this one ended.
    m_CurrentX = SumI32(m_CurrentX, TextWidth(text, count, 0));
    plat::MoveToEx(m_DC, m_CurrentX, m_Y, nullptr);
    if (previousText != plat::CLR_INVALID) plat::SetTextColor(m_DC, previousText);
}
