/*
 * Draws text with softened edges: each glyph pixel has a level from 0 to 15 that picks a shade
 * from a ramp between background and text colour. Levels come either from the neighbours of each
 * pixel in a normal-size outline or from counting covered pixels in an outline four times as
 * large. DrawText selects the font, builds a painter with the ramp and clip area, then fetches and
 * paints glyph by glyph. All fonts share one list of kept glyphs with a common byte budget, and
 * all painters share the list of ramps.
 */
#include "text/antialias_font.h"

#include "graphics/dib.h"
#include "graphics/display_host.h"
#include "graphics/offscreen_slate.h"
#include "graphics/slate.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// Indexed by the number of set pixels in a 4 by 4 block, 0 to 16. The curve is not linear: a half
// covered block, 8 of 16, gets level 10, and 14 or more get the full 15.
const u8 SupersampleLevelTable[17] = {0, 1, 2, 3, 4, 5, 7, 9, 10, 11, 12, 13, 14, 14, 15, 15, 15};

namespace {

// Newest first; a hit does not move a ramp, so the tail is the one made earliest, not the one
// least used.
QVCColourRamp* g_Ramps = nullptr;

// Floor division and the remainder that goes with it.
i32 FloorDiv(i32 a, i32 b) {
    // Needs b > 0. Plain division rounds toward zero, so -1 / 4 would give 0; here -((1 + 3) / 4)
    // gives -1.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

bool Bit(const u8* bits, i32 width, i32 height, i32 pitch, i32 x, i32 y) {
    // Pixels outside the bitmap read as clear, which lets SmoothBitmap ask for neighbours at the
    // edges without checks.
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    return (bits[static_cast<std::ptrdiff_t>(y) * pitch + (x >> 3)] >> (7 - (x & 7))) & 1;
}

u8 ShadeComponent(u8 text, u8 back, int k) {
    // Level 15 gives the text colour exactly. Level 0 stops one sixteenth short of the background:
    // text 0 on back 255 gives 15 * 255 / 16 = 239, but Draw skips that level.
    return static_cast<u8>(text + (15 - k) * (back - text) / 16);
}

// The glyph outline of a code as a 1-bit bitmap: false when it cannot be had.
bool GlyphBitmap(plat::DcHandle dc, u8 code, const plat::Mat2& matrix, plat::GlyphMetrics& gm, std::vector<u8>& bits) {
    // The first call, without a buffer, only asks for the size. The limit also catches the
    // all-ones error result.
    const u32 size = plat::GetGlyphOutline(dc, code, plat::GGO_BITMAP, &gm, 0, nullptr, &matrix);
    if (size > 0xFFFF) return false;
    bits.assign(size, 0);
    // A blank such as the space has no bits but valid metrics, so it counts as success.
    if (size == 0) return true;
    return plat::GetGlyphOutline(dc, code, plat::GGO_BITMAP, &gm, size, bits.data(), &matrix) == size;
}

QVCAntiAliasGlyph* NewGlyph(i32 width, i32 height) {
    auto* glyph = new (std::nothrow) QVCAntiAliasGlyph;
    if (glyph == nullptr) return nullptr;
    if (width > 0 && height > 0) {
        glyph->m_Levels.reset(new (std::nothrow) u8[static_cast<std::size_t>(width) * static_cast<std::size_t>(height)]);
        // The glyph is still usable without levels: callers fill in its advance, so the pen moves
        // on though nothing is drawn.
        if (glyph->m_Levels == nullptr) return glyph; // empty
        glyph->m_Width = width;
        glyph->m_Height = height;
    }
    return glyph;
}

QVCFont* CreateSmoothedFont(const QVCFontDesc& desc) {
    return new (std::nothrow) QVCAntiAliasFont(desc, QVCAntiAliasFont::kSmoothed);
}

QVCFont* CreateSupersampledFont(const QVCFontDesc& desc) {
    return new (std::nothrow) QVCAntiAliasFont(desc, QVCAntiAliasFont::kSupersampled);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Colour ramps

QVCColourRamp* FindColourRamp(const QVCColour& text, const QVCColour& back, plat::DcHandle dc) {
    // Only the two colours are the key. A ramp keeps the indexes and values found with the palette
    // and device context of its making until it is dropped or FreeColourRamps runs.
    u32 count = 0;
    QVCColourRamp* last = nullptr;
    QVCColourRamp* beforeLast = nullptr;
    for (QVCColourRamp* r = g_Ramps; r != nullptr; r = r->m_Next) {
        if (r->m_Text == text && r->m_Back == back) return r;
        beforeLast = last;
        last = r;
        ++count;
    }
    // At the limit the tail is deleted before the new ramp is made. Painters hold plain pointers
    // to ramps, so a painter must not be used after a later lookup that may drop its ramp.
    if (count >= kMaxColourRamps && last != nullptr) {
        if (beforeLast != nullptr)
            beforeLast->m_Next = nullptr;
        else
            g_Ramps = nullptr;
        delete last;
    }
    auto* ramp = new (std::nothrow) QVCColourRamp;
    if (ramp == nullptr) return nullptr;
    // The static's initialiser runs once, so the exit handler is registered with the first ramp
    // and not again.
    static const bool freedAtExit = std::atexit(&FreeColourRamps) == 0;
    (void)freedAtExit;
    ramp->m_Text = text;
    ramp->m_Back = back;
    plat::PaletteHandle palette = GetCurrentPalette();
    if (palette == plat::kNoPalette) palette = plat::GetStockPalette();
    for (int k = 0; k < 16; ++k) {
        const plat::ColourRef rgb = plat::Rgb(ShadeComponent(text.red, back.red, k),
                                              ShadeComponent(text.green, back.green, k),
                                              ShadeComponent(text.blue, back.blue, k));
        const u32 index = plat::GetNearestPaletteIndex(palette, rgb);
        // Each level is stored twice: a palette index for direct writes into 8-bit bitmaps and a
        // colour for SetPixelV. A failed lookup falls back to index 0 or to the unmatched colour.
        ramp->m_Index[k] = static_cast<u8>(index == plat::CLR_INVALID ? 0 : index);
        const plat::ColourRef value = plat::GetNearestColor(dc, rgb);
        ramp->m_Value[k] = value == plat::CLR_INVALID ? rgb : value;
    }
    ramp->m_Next = g_Ramps;
    g_Ramps = ramp;
    return ramp;
}

const QVCColourRamp* FirstColourRamp() {
    return g_Ramps;
}

void FreeColourRamps() {
    while (g_Ramps != nullptr) {
        QVCColourRamp* next = g_Ramps->m_Next;
        delete g_Ramps;
        g_Ramps = next;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Glyph levels

void SmoothBitmap(const u8* bits, i32 width, i32 height, i32 pitch, u8* levels) {
    for (i32 y = 0; y < height; ++y) {
        for (i32 x = 0; x < width; ++x) {
            const auto at = [&](i32 dx, i32 dy) { return Bit(bits, width, height, pitch, x + dx, y + dy); };
            const bool up = at(0, -1), down = at(0, 1), left = at(-1, 0), right = at(1, 0);
            const bool upLeft = at(-1, -1), upRight = at(1, -1), downLeft = at(-1, 1), downRight = at(1, 1);
            const int n = up + down + left + right + upLeft + upRight + downLeft + downRight;
            u8 level = 0;
            if (at(0, 0)) {
                // A set pixel inside a horizontal or vertical stroke stays full, one inside a
                // diagonal gets 11. Any other, such as a stroke's end or corner, gets 13 with up
                // to three set neighbours and 9 with more.
                if ((up && down) || (left && right))
                    level = 15;
                else if ((upLeft && downRight) || (upRight && downLeft))
                    level = 11;
                else
                    level = n + 1 <= 4 ? 13 : 9;
            } else if ((left || right) && (up || down) && n != 5) {
                // A clear pixel is filled only in the corner between a horizontal and a vertical
                // neighbour, with the neighbour count as its level: left, down and down-left set
                // give 3. A count of exactly five leaves it at 0.
                level = static_cast<u8>(n);
            }
            levels[static_cast<std::ptrdiff_t>(y) * width + x] = level;
        }
    }
}

i32 SupersampledRows(i32 height, i32 originY) {
    if (height <= 0) return 0;
    // Rows are grouped in fours counted from the baseline, so that it falls between two output
    // rows. With originY 10 and height 10, first is 2, lead is 2, and (10 + 2 + 3) / 4 gives 3
    // rows, made of 2, 4 and 4 source rows.
    const i32 first = originY - 4 * FloorDiv(originY, 4); // rows of the shortened first group
    const i32 lead = first == 0 ? 0 : 4 - first;           // missing rows above the bitmap
    return (height + lead + 3) / 4;
}

void SupersampleBitmap(const u8* bits, i32 width, i32 height, i32 pitch, i32 originY, u8* levels,
                       i32* outWidth, i32* outHeight) {
    static const u8 kBitCount[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
    const i32 columns = width > 0 ? (width + 3) / 4 : 0;
    const i32 rows = SupersampledRows(height, originY);
    const i32 first = originY - 4 * FloorDiv(originY, 4);
    const i32 lead = first == 0 ? 0 : 4 - first;
    for (i32 row = 0; row < rows; ++row) {
        for (i32 column = 0; column < columns; ++column) {
            int covered = 0;
            for (i32 k = 0; k < 4; ++k) {
                const i32 y = row * 4 + k - lead;
                // The missing rows of the first group and those past the last group's end count as
                // uncovered.
                if (y < 0 || y >= height) continue;
                // A byte holds eight source pixels, hence two output columns: the even one in the
                // high nibble, the odd one in the low.
                const u8 byte = bits[static_cast<std::ptrdiff_t>(y) * pitch + (column >> 1)];
                u8 nibble = column & 1 ? byte & 0x0F : byte >> 4;
                // Bits past the bitmap's right edge do not count.
                const i32 past = (column + 1) * 4 - width;
                // For width 10, column 2 has past = 2, so the mask keeps the nibble's two left
                // bits. Rounding up the columns keeps past at 3 or less.
                if (past > 0) nibble &= static_cast<u8>(0x0F << past);
                covered += kBitCount[nibble & 0x0F];
            }
            levels[static_cast<std::ptrdiff_t>(row) * columns + column] = SupersampleLevelTable[covered];
        }
    }
    if (outWidth) *outWidth = columns;
    if (outHeight) *outHeight = rows;
}

QVCAntiAliasGlyph* RenderSmoothedGlyph(plat::DcHandle dc, u8 code) {
    plat::GlyphMetrics gm;
    std::vector<u8> bits;
    // A failed outline yields an empty glyph with advance 0 instead of null, so GetGlyph can keep
    // it and need not ask again.
    if (!GlyphBitmap(dc, code, plat::Mat2(), gm, bits)) return NewGlyph(0, 0);
    const i32 width = static_cast<i32>(gm.gmBlackBoxX);
    // Outline rows are padded to 32 bits: a width of 33 takes 8 bytes. The height follows from the
    // data size, and is 0 for a blank.
    const i32 pitch = (width + 31) / 32 * 4;
    const i32 height = pitch > 0 ? static_cast<i32>(bits.size()) / pitch : 0;
    QVCAntiAliasGlyph* glyph = NewGlyph(width, height);
    if (glyph == nullptr) return nullptr;
    glyph->m_Advance = gm.gmCellIncX;
    glyph->m_XOffset = gm.gmptGlyphOrigin.x;
    // The origin is measured upward from the baseline while device rows grow downward, hence the
    // sign change.
    glyph->m_YOffset = -gm.gmptGlyphOrigin.y;
    if (glyph->m_Levels) SmoothBitmap(bits.data(), width, height, pitch, glyph->m_Levels.get());
    return glyph;
}

QVCAntiAliasGlyph* RenderSupersampledGlyph(plat::DcHandle dc, u8 code) {
    plat::Mat2 fourTimes;
    // Enlarges the outline four times in both directions; the metrics come back enlarged too and
    // are divided by 4 below.
    fourTimes.eM11 = plat::Fixed{0, 4};
    fourTimes.eM22 = plat::Fixed{0, 4};
    plat::GlyphMetrics gm;
    std::vector<u8> bits;
    if (!GlyphBitmap(dc, code, fourTimes, gm, bits)) return NewGlyph(0, 0);
    const i32 width = static_cast<i32>(gm.gmBlackBoxX);
    const i32 pitch = (width + 31) / 32 * 4;
    const i32 height = pitch > 0 ? static_cast<i32>(bits.size()) / pitch : 0;
    const i32 originY = gm.gmptGlyphOrigin.y;
    // The size must match what SupersampleBitmap computes for itself, since it writes into these
    // levels without checking their extent.
    QVCAntiAliasGlyph* glyph = NewGlyph(width > 0 ? (width + 3) / 4 : 0, SupersampledRows(height, originY));
    if (glyph == nullptr) return nullptr;
    // Rounds to whole pixels: 26 quarter pixels are 6.5, plus 0.5 gives an advance of 7.
    glyph->m_Advance = static_cast<i32>(gm.gmCellIncX / 4.0 + 0.5);
    glyph->m_XOffset = static_cast<i32>(std::lround(gm.gmptGlyphOrigin.x / 4.0));
    // Rounding up matches the shortened first group: originY 10 gives -3, three rows above the
    // baseline, as SupersampledRows counts them.
    glyph->m_YOffset = -static_cast<i32>(std::ceil(originY / 4.0));
    if (glyph->m_Levels)
        SupersampleBitmap(bits.data(), width, height, pitch, originY, glyph->m_Levels.get(), nullptr, nullptr);
    return glyph;
}

// ---------------------------------------------------------------------------------------------------------
// The painter

QVCAntiAliasPainter::QVCAntiAliasPainter(QVCSlate* slate, plat::DcHandle dc) : m_Dc(dc) {
    const QVCDrawState& state = *slate->GetDrawState();
    m_Ramp = FindColourRamp(state.GetTextColour(), state.GetBackColour(), dc);
    plat::Rect box{};
    // When the clip area cannot be had, an empty one is used and Draw paints nothing.
    if (plat::GetClipBox(dc, &box) == plat::RGN_ERROR) box = plat::Rect{};
    m_Clip = CommonRect(QVCRect(box.left, box.top, box.right, box.bottom), slate->GetDeviceRect());
    QVCOffscreenSlate* offscreen = slate->AsOffscreenSlate();
    if (offscreen == nullptr || !offscreen->IsValid()) return;
    const QVCDibHandle bitmap = offscreen->GetBitmap();
    plat::BitmapInfoHeader header;
    // On each early return here m_Bits stays unset, and Draw goes through the device context
    // instead.
    void* bits = GetDIBInfo(bitmap.m_Bitmap, bitmap.m_Bits, bitmap.m_TopDown, &header);
    // Only 8-bit bitmaps take palette indexes; deeper ones are drawn pixel by pixel.
    if (bits == nullptr || header.biBitCount != 8 || header.biWidth <= 0) return;
    m_Bits = static_cast<u8*>(bits);
    // Rows are padded to four bytes: a width of 10 gives a stride of 12.
    m_Stride = (header.biWidth + 3) & ~3;
    m_BottomUp = header.biHeight > 0;
    m_Height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    // Direct writes bypass the device context's clipping, so the clip area must also lie within
    // the bitmap's memory.
    m_Clip = CommonRect(m_Clip, QVCRect(0, 0, header.biWidth, m_Height));
}

void QVCAntiAliasPainter::Draw(const QVCAntiAliasGlyph& glyph, i32 x, i32 y) {
    if (m_Ramp == nullptr || !glyph.m_Levels) return;
    const u8* level = glyph.m_Levels.get();
    for (i32 r = 0; r < glyph.m_Height; ++r) {
        const i32 py = y + glyph.m_YOffset + r;
        // The level pointer advances in the loop header so that skipped pixels, transparent or
        // clipped, still consume their level.
        for (i32 c = 0; c < glyph.m_Width; ++c, ++level) {
            // The mask keeps the index within the ramp's 16 entries.
            const u8 v = *level & 15;
            if (v == 0) continue;
            const i32 px = x + glyph.m_XOffset + c;
            if (px < m_Clip.left || px >= m_Clip.right || py < m_Clip.top || py >= m_Clip.bottom) continue;
            if (m_Bits != nullptr) {
                // A bottom-up bitmap stores its last row first: with height 100, device row 0 is
                // at stored row 99.
                const i32 row = m_BottomUp ? m_Height - py - 1 : py;
                m_Bits[static_cast<std::ptrdiff_t>(row) * m_Stride + px] = m_Ramp->m_Index[v];
            } else {
                plat::SetPixelV(m_Dc, px, py, m_Ramp->m_Value[v]);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// The font

// A kept glyph, in the list of every font's kept glyphs from the least lately used on.
struct QVCKeptAntiAliasGlyph {
    std::unique_ptr<QVCAntiAliasGlyph> m_Glyph;
    // The size as it was charged to the shared total; Forget subtracts this same number.
    std::size_t m_Bytes = 0;
    u8 m_Code = 0;
    QVCKeptAntiAliasGlyph* m_Older = nullptr;
    QVCKeptAntiAliasGlyph* m_Newer = nullptr;
    // Leads from the shared list back to the font whose table holds this glyph, so that one font
    // can evict another's.
    QVCAntiAliasFont* m_Font = nullptr;
};

namespace {

constexpr std::size_t kTableBytes = 256 * sizeof(QVCKeptAntiAliasGlyph*);

struct KeptGlyphs {
    QVCKeptAntiAliasGlyph* m_Oldest = nullptr;
    QVCKeptAntiAliasGlyph* m_Newest = nullptr;
    std::size_t m_Bytes = 0;
    // Replaced by the next glyph that is not kept, which ends the life of the pointer GetGlyph
    // returned for it.
    std::unique_ptr<QVCAntiAliasGlyph> m_Passing; // the last glyph made and not kept
};

KeptGlyphs& Kept() {
    // Not deleted at exit, so fonts destroyed late in the shutdown can still unlink their glyphs.
    static auto* kept = new KeptGlyphs;
    return *kept;
}

void Unlink(QVCKeptAntiAliasGlyph* g) {
    // Where a neighbour is missing, the matching end of the list is updated in its place, so the
    // ends need no separate cases.
    KeptGlyphs& k = Kept();
    (g->m_Older ? g->m_Older->m_Newer : k.m_Oldest) = g->m_Newer;
    (g->m_Newer ? g->m_Newer->m_Older : k.m_Newest) = g->m_Older;
    g->m_Older = g->m_Newer = nullptr;
}

void LinkNewest(QVCKeptAntiAliasGlyph* g) {
    KeptGlyphs& k = Kept();
    // Expects a glyph that is not linked, with m_Newer null, as Unlink leaves it or as it is when
    // new.
    g->m_Older = k.m_Newest;
    (k.m_Newest ? k.m_Newest->m_Newer : k.m_Oldest) = g;
    k.m_Newest = g;
}

std::size_t GlyphBytes(const QVCAntiAliasGlyph& g) {
    const std::size_t levels =
        g.m_Levels ? static_cast<std::size_t>(g.m_Width) * static_cast<std::size_t>(g.m_Height) : 0;
    return sizeof(QVCKeptAntiAliasGlyph) + sizeof(QVCAntiAliasGlyph) + levels;
}

} // namespace

std::size_t AntiAliasGlyphBytes() {
    return Kept().m_Bytes;
}

QVCAntiAliasFont::QVCAntiAliasFont(const QVCFontDesc& desc, u32 mode) : QVCGdiFont(desc), m_Mode(mode) {}

QVCAntiAliasFont::~QVCAntiAliasFont() {
    // The table is tested on each pass because forgetting the last glyph also frees the table.
    for (u32 code = 0; m_Kept && code < 256; ++code)
        if (m_Kept[code]) Forget(m_Kept[code]);
}

void QVCAntiAliasFont::Forget(QVCKeptAntiAliasGlyph* kept) {
    Unlink(kept);
    Kept().m_Bytes -= kept->m_Bytes;
    m_Kept[kept->m_Code] = nullptr;
    delete kept;
    --m_KeptCount;
    // Comes after the count went down; with the last glyph gone, the table and its bytes are given
    // back.
    DropEmptyTable();
}

void QVCAntiAliasFont::DropEmptyTable() {
    if (m_Kept == nullptr || m_KeptCount != 0) return;
    m_Kept.reset();
    Kept().m_Bytes -= kTableBytes;
}

void QVCAntiAliasFont::MakeRoom(std::size_t bytes) {
    KeptGlyphs& k = Kept();
    // Evicts from the oldest on, whichever font owns the glyph, and stops at an empty list even if
    // the total is still too high.
    while (k.m_Oldest && k.m_Bytes + bytes > kMaxAntiAliasGlyphBytes)
        k.m_Oldest->m_Font->Forget(k.m_Oldest);
}

const QVCAntiAliasGlyph* QVCAntiAliasFont::GetGlyph(plat::DcHandle dc, u8 code) {
    // A hit makes the glyph the newest. The pointer returned by this method is good only until the
    // next GetGlyph call of any font, since that may evict the glyph.
    if (QVCKeptAntiAliasGlyph* kept = m_Kept ? m_Kept[code] : nullptr) {
        Unlink(kept);
        LinkNewest(kept);
        return kept->m_Glyph.get();
    }
    std::unique_ptr<QVCAntiAliasGlyph> made(m_Mode == kSupersampled ? RenderSupersampledGlyph(dc, code)
                                                                    : RenderSmoothedGlyph(dc, code));
    if (made == nullptr) return nullptr;
    KeptGlyphs& k = Kept();
    const std::size_t bytes = GlyphBytes(*made);
    QVCKeptAntiAliasGlyph* kept = nullptr;
    if (bytes <= kMaxKeptAntiAliasGlyphBytes) {
        MakeRoom(bytes + kTableBytes); // with room for a table of codes, should the font have none
        // Tested only after MakeRoom, which may have evicted this font's last glyph and its table
        // with it.
        if (m_Kept == nullptr) {
            m_Kept.reset(new (std::nothrow) QVCKeptAntiAliasGlyph*[256]());
            if (m_Kept) k.m_Bytes += kTableBytes;
        }
        if (m_Kept) kept = new (std::nothrow) QVCKeptAntiAliasGlyph;
    }
    // Reached for a glyph too large to keep or when memory ran out. The table is dropped if it
    // holds nothing, and the glyph is still handed out for immediate use.
    if (kept == nullptr) {
        DropEmptyTable();
        k.m_Passing = std::move(made);
        return k.m_Passing.get();
    }
    kept->m_Glyph = std::move(made);
    kept->m_Bytes = bytes;
    kept->m_Code = code;
    kept->m_Font = this;
    LinkNewest(kept);
    k.m_Bytes += bytes;
    m_Kept[code] = kept;
    ++m_KeptCount;
    return kept->m_Glyph.get();
}

void QVCAntiAliasFont::DrawText(QVCSlate* slate, plat::DcHandle dc, QVCFontCoord x, QVCFontCoord y,
                                const char* text, i32 length) {
    if (slate == nullptr || text == nullptr) return;
    // Outlines are taken from the font selected in the device context, so the selection must last
    // through the loop.
    QVCFontSelection selected(dc, GetHandle());
    QVCAntiAliasPainter painter(slate, dc);
    i32 pen = x.m_Whole;
    for (i32 i = 0; i < length; ++i) {
        // The cast keeps characters above 127 from becoming negative table indexes.
        const QVCAntiAliasGlyph* glyph = GetGlyph(dc, static_cast<u8>(text[i]));
        if (glyph == nullptr) continue;
        painter.Draw(*glyph, pen, y.m_Whole);
        pen += glyph->m_Advance;
    }
}

QVCFontCoord* QVCAntiAliasFont::GetTextExtent(QVCFontCoord* out, QVCSlate* slate, plat::DcHandle dc,
                                              const char* text, i32 length) {
    // Smoothed text is measured by the base font. Supersampled text sums the same rounded advances
    // that move the pen in DrawText, so measured and drawn widths agree.
    if (m_Mode == kSmoothed) return QVCGdiFont::GetTextExtent(out, slate, dc, text, length);
    QVCFontSelection selected(dc, GetHandle());
    i32 width = 0;
    for (i32 i = 0; text != nullptr && i < length; ++i)
        if (const QVCAntiAliasGlyph* glyph = GetGlyph(dc, static_cast<u8>(text[i]))) width += glyph->m_Advance;
    out->m_Whole = width;
    out->m_Fraction = 0;
    return out;
}

void RegisterAntiAliasFont(const char* kind) {
    if (kind == nullptr) return;
    // A kind other than these two is ignored without notice.
    if (std::strcmp(kind, "aa_dit") == 0) RegisterFontKind(kind, &CreateSmoothedFont, nullptr);
    if (std::strcmp(kind, "aa_sup") == 0) RegisterFontKind(kind, &CreateSupersampledFont, nullptr);
}
