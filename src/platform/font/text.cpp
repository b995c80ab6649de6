/*
 * Measures and draws text through the font object selected into a context, with the stock font
 * standing in when none is. Creating a font stores its logical description and no more; the face
 * is asked for when something is measured or drawn. Widths are sums of glyph advances, and drawing
 * walks the same glyphs, so a measured string and a drawn one agree. TextOut joins the parts:
 * alignment, background cell, glyphs, then the report of the area drawn.
 */
#include "platform/font/face.h"
#include "platform/gdi/raster.h"

#include <algorithm>
#include <cstring>
#include <new>

// Fonts as objects of the graphics device interface, and the text functions over them.
namespace plat {

using namespace gdi;
using font::FontObj;
using font::Glyph;

namespace {

FontObj* FindFont(std::uintptr_t handle) {
    return static_cast<FontObj*>(FindObject(handle, Kind::Font));
}

// Made at the first call and shared from then on. Contexts store 0 in place of this handle, as
// SelectObject shows.
std::uintptr_t StockSystemFont() {
    static const std::uintptr_t stock = [] {
        auto* f = new FontObj;
        f->stock = true;
        std::strcpy(f->logical.lfFaceName, "System");
        f->logical.lfHeight = -12;
        f->logical.lfWeight = FW_NORMAL;
        return AddObject(f);
    }();
    return stock;
}

// The font selected into a context; null when the context is not one.
FontObj* SelectedFont(DcHandle dc, DcObj** context = nullptr) {
    DcObj* d = FindDc(dc);
    if (context) *context = d;
    if (d == nullptr) return nullptr;
    // A context with the stock font selected has 0 here, so the lookup falls through to the stock
    // object.
    if (FontObj* f = FindFont(d->font)) return f;
    return FindFont(StockSystemFont());
}

i32 Advance(FontObj& f, const char* text, int length) {
    i32 w = 0;
    for (int i = 0; i < length; ++i)
        w += f.GlyphOf(static_cast<u8>(text[i])).advance;
    return w;
}

// The mask of a glyph as GGO_BITMAP gives it; answers its size.
u32 PackMask(const Glyph& g, u32 bufferSize, void* buffer) {
    // Rows are padded to whole 32-bit words: a width of 32 takes 4 bytes, a width of 33 takes 8.
    const u32 pitch = ((static_cast<u32>(g.width) + 31) / 32) * 4;
    const u32 size = pitch * static_cast<u32>(g.height);
    // A buffer that is missing or too small is left untouched, and the size tells the caller how
    // much to bring.
    if (buffer == nullptr || bufferSize < size) return size;
    auto* out = static_cast<u8*>(buffer);
    std::memset(out, 0, size);
    // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x20 in the row's byte 1.
    for (i32 y = 0; y < g.height; ++y)
        for (i32 x = 0; x < g.width; ++x)
            if (g.mask[static_cast<std::size_t>(y) * g.width + x])
                out[static_cast<u32>(y) * pitch + (static_cast<u32>(x) >> 3)] |=
                    static_cast<u8>(0x80 >> (x & 7));
    return size;
}

bool IsIdentity(const Mat2* m) {
    return m == nullptr ||
           (m->eM11.value == 1 && m->eM11.fract == 0 && m->eM22.value == 1 && m->eM22.fract == 0 &&
            m->eM12.value == 0 && m->eM12.fract == 0 && m->eM21.value == 0 && m->eM21.fract == 0);
}

// Writes the glyph's ink at the pen position (surface coordinates of the baseline).
void DrawGlyph(const Target& t, const Glyph& g, i32 penX, i32 baseline, const Paint& ink) {
    if (g.width <= 0 || g.height <= 0 || ink.none) return;
    // The usual glyph: solid ink on 8-bit pixels, inside one rectangle of the clip, its mask laid on the
    // rows straight.
    const Surface& s = *t.surface;
    if (s.bpp == 8 && !ink.pattern && ink.rop2 == R2_COPYPEN) {
        const Rect box{penX + g.left, baseline - g.top, penX + g.left + g.width, baseline - g.top + g.height};
        for (const Rect& c : *t.clip) {
            // The glyph must lie wholly within this one rectangle, because the loop below does no
            // clipping. A glyph that straddles two rectangles takes the span path instead.
            if (c.Intersect(box) != box) continue;
            const u8 v = static_cast<u8>(ink.ink & 0xFF);
            for (i32 y = 0; y < g.height; ++y) {
                const u8* mask = g.mask.data() + static_cast<std::size_t>(y) * g.width;
                u8* d = s.Row(box.top + y) + box.left;
                // Pixels off the ink are written back with the value they had.
                for (i32 x = 0; x < g.width; ++x) d[x] = mask[x] ? v : d[x];
            }
            return;
        }
    }
    for (i32 y = 0; y < g.height; ++y) {
        const u8* row = g.mask.data() + static_cast<std::size_t>(y) * g.width;
        const i32 sy = baseline - g.top + y;
        for (i32 x = 0; x < g.width;) {
            if (!row[x]) {
                ++x;
                continue;
            }
            i32 end = x + 1;
            // Neighbouring ink pixels join into one span: a mask row 0 1 1 0 1 gives the spans [1,
            // 3) and [4, 5).
            while (end < g.width && row[end])
                ++end;
            FillSpan(t, sy, penX + g.left + x, penX + g.left + end, ink);
            x = end;
        }
    }
}

} // namespace

FontHandle CreateFontIndirect(const LogFont* logical) {
    if (logical == nullptr) return kNoFont;
    auto* f = new (std::nothrow) FontObj;
    if (f == nullptr) return kNoFont;
    f->logical = *logical;
    // The caller's name may fill the whole array without a terminator, and later readers take it
    // as a C string.
    f->logical.lfFaceName[sizeof f->logical.lfFaceName - 1] = '\0';
    return static_cast<FontHandle>(AddObject(f));
}

bool DeleteObject(FontHandle font) {
    return RemoveObject(Raw(font), Kind::Font);
}

bool GetObject(FontHandle font, LogFont* out) {
    FontObj* f = FindFont(Raw(font));
    if (f == nullptr || out == nullptr) return false;
    *out = f->logical;
    return true;
}

FontHandle GetStockSystemFont() {
    return static_cast<FontHandle>(StockSystemFont());
}

FontHandle SelectObject(DcHandle dc, FontHandle font) {
    DcObj* d = FindDc(dc);
    if (d == nullptr || FindFont(Raw(font)) == nullptr) return kNoFont;
    // Read before Reselect changes d->font; 0 is turned back into the stock handle for the caller.
    const auto old = static_cast<FontHandle>(d->font ? d->font : StockSystemFont());
    // The stock font is stored as 0, the same as in a context where nothing was selected.
    Reselect(d->font, Raw(font) == StockSystemFont() ? 0 : Raw(font));
    return old;
}

bool GetTextMetrics(DcHandle dc, TextMetric* out) {
    FontObj* f = SelectedFont(dc);
    if (f == nullptr || out == nullptr) return false;
    // Called for its effect, not its result: the metrics are copied once the face has been asked
    // for.
    f->GetFace();
    *out = f->metrics;
    return true;
}

bool GetTextExtentPoint32(DcHandle dc, const char* text, int length, Size* out) {
    FontObj* f = SelectedFont(dc);
    // Null text is accepted with a length of zero; the width is then 0 and the height still that
    // of the font.
    if (f == nullptr || out == nullptr || length < 0 || (text == nullptr && length > 0)) return false;
    out->cx = Advance(*f, text, length);
    out->cy = f->GetFace().Metrics().tmHeight;
    return true;
}

u32 GetGlyphOutline(DcHandle dc, u32 character, u32 format, GlyphMetrics* metrics, u32 bufferSize,
                    void* buffer, const Mat2* matrix) {
    FontObj* f = SelectedFont(dc);
    if (f == nullptr || metrics == nullptr || character > 0xFF ||
        (format != GGO_METRICS && format != GGO_BITMAP))
        return GDI_ERROR;
    // Lives as long as g, which points either here or at the font's own glyph; the transformed
    // glyph is made afresh for this call.
    Glyph transformed;
    const Glyph* g = &transformed;
    if (IsIdentity(matrix)) {
        g = &f->GlyphOf(static_cast<u8>(character));
    } else if (!f->GetFace().Render(static_cast<u8>(character), matrix, transformed)) {
        return GDI_ERROR;
    }
    // A glyph without ink, such as a space, reports a black box of 1 x 1 at the origin, while its
    // mask size is still answered as 0.
    const bool empty = g->width == 0 || g->height == 0;
    metrics->gmBlackBoxX = empty ? 1 : static_cast<u32>(g->width);
    metrics->gmBlackBoxY = empty ? 1 : static_cast<u32>(g->height);
    metrics->gmptGlyphOrigin = empty ? Point{0, 0} : Point{g->left, g->top};
    metrics->gmCellIncX = static_cast<i16>(g->advance);
    metrics->gmCellIncY = 0;
    // For GGO_METRICS the null buffer makes PackMask answer the size without writing.
    return PackMask(*g, format == GGO_BITMAP ? bufferSize : 0, format == GGO_BITMAP ? buffer : nullptr);
}

int GetTextFace(DcHandle dc, int bufferSize, char* out) {
    FontObj* f = SelectedFont(dc);
    if (f == nullptr) return 0;
    const char* name = f->GetFace().Name();
    const int n = static_cast<int>(std::strlen(name));
    if (out != nullptr && bufferSize > 0) {
        const int copied = std::min(n, bufferSize - 1);
        std::memcpy(out, name, static_cast<std::size_t>(copied));
        out[copied] = '\0';
        return copied;
    }
    // Without a buffer the answer counts the terminator, with one it does not: a name of 5 letters
    // gives 6 here, but 3 when copied into a buffer of 4.
    return n + 1;
}

bool TextOut(DcHandle dc, i32 x, i32 y, const char* text, int length) {
    DcObj* d = nullptr;
    FontObj* f = SelectedFont(dc, &d);
    if (f == nullptr || length < 0 || (text == nullptr && length > 0)) return false;
    Target t;
    if (!ResolveColourTarget(*d, t)) return false;
    const TextMetric m = f->GetFace().Metrics();
    const i32 width = Advance(*f, text, length);
    // TA_CENTER (6) contains the bit of TA_RIGHT (2), so the field is masked and compared whole;
    // testing single bits would take centred text for right-aligned. TA_BASELINE (24) and
    // TA_BOTTOM (8) are related in the same way.
    const u32 horizontal = d->textAlign & TA_CENTER;
    if (horizontal == TA_RIGHT) x -= width;
    if (horizontal == TA_CENTER) x -= width / 2;
    const u32 vertical = d->textAlign & TA_BASELINE;
    // From here on y means the baseline, wherever the reference point was.
    if (vertical == TA_TOP) y += m.tmAscent;
    if (vertical == TA_BOTTOM) y -= m.tmDescent;
    const Point device = ToDevice(*d, x, y);
    const i32 left = device.x + t.origin.x, baseline = device.y + t.origin.y;
    const Rect cell{left, baseline - m.tmAscent, left + width, baseline + m.tmDescent};
    if (d->bkMode == OPAQUE) FillArea(t, cell, SolidPaint(t, d->back, R2_COPYPEN));
    const Paint ink = SolidPaint(t, d->text, R2_COPYPEN);
    // Ink can reach outside the cell, for instance where a glyph overhangs its advance, so the
    // area reported grows with each inked glyph.
    Rect inked = cell;
    i32 pen = left;
    for (int i = 0; i < length; ++i) {
        // The reference is used up within this turn, since making another glyph may push a kept
        // one out of the cache.
        const Glyph& g = f->GlyphOf(static_cast<u8>(text[i]));
        DrawGlyph(t, g, pen, baseline, ink);
        if (g.width > 0 && g.height > 0)
            inked = inked.Union(
                {pen + g.left, baseline - g.top, pen + g.left + g.width, baseline - g.top + g.height});
        pen += g.advance;
    }
    MarkDrawn(t, inked);
    // A context with a page bitmap also records the text itself, in surface coordinates, beside
    // the pixels.
    if (d->pageBitmap != 0 && length > 0) {
        PageTextRun run;
        run.x = left;
        run.baseline = baseline;
        run.em = m.tmHeight - m.tmInternalLeading;
        run.width = width;
        run.text.assign(text, static_cast<std::size_t>(length));
        d->pageText.push_back(std::move(run));
    }
    return true;
}

u32 SetTextAlign(DcHandle dc, u32 align) {
    DcObj* d = FindDc(dc);
    if (d == nullptr) return GDI_ERROR;
    const u32 old = d->textAlign;
    d->textAlign = align;
    return old;
}

u32 GetTextAlign(DcHandle dc) {
    DcObj* d = FindDc(dc);
    return d ? d->textAlign : GDI_ERROR;
}

} // namespace plat
