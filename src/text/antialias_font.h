#pragma once

#include "foundation/colour.h"
#include "foundation/rect.h"
#include "graphics/font.h"

#include <cstddef>
#include <memory>

class QVCSlate;

// One character of an anti-aliased font: shade levels 0 (none) to 15 (the text colour), row after row.
struct QVCAntiAliasGlyph {
    std::unique_ptr<u8[]> m_Levels;
    i32 m_Width = 0;
    i32 m_Height = 0;
    i32 m_XOffset = 0; // from the pen position on the baseline to the bitmap's top-left
    i32 m_YOffset = 0;
    i32 m_Advance = 0;
};

// The 16 shades between a text colour and a background colour: shade 15 is the text colour.
struct QVCColourRamp {
    QVCColourRamp* m_Next = nullptr;
    QVCColour m_Text;
    QVCColour m_Back;
    u8 m_Index[16] = {};         // nearest entries of the program palette
    plat::ColourRef m_Value[16] = {}; // nearest colours of the device
};

// The ramp of a colour pair, made when missing; the process keeps at most kMaxColourRamps, newest first.
constexpr u32 kMaxColourRamps = 8;
QVCColourRamp* FindColourRamp(const QVCColour& text, const QVCColour& back, plat::DcHandle dc);
const QVCColourRamp* FirstColourRamp();
void FreeColourRamps();

// Shade level of a 4 x 4 cell by its number of covered sub-pixels.
extern const u8 SupersampleLevelTable[17];

// Levels of a 1-bit bitmap (rows of pitch bytes, the leftmost pixel in the top bit) by each pixel's
// neighbours: strokes keep the full level, steps and edges get lighter ones.
void SmoothBitmap(const u8* bits, i32 width, i32 height, i32 pitch, u8* levels);
// Levels of a bitmap at four times the size: 4 x 4 cells from the left edge, rows grouped so that a group
// ends at originY (rows above the baseline at row 0). out receives ceil(width / 4) columns and rows.
void SupersampleBitmap(const u8* bits, i32 width, i32 height, i32 pitch, i32 originY, u8* levels,
                       i32* outWidth, i32* outHeight);
// The number of output rows of SupersampleBitmap.
i32 SupersampledRows(i32 height, i32 originY);

// A character of the font selected into the context; an empty glyph when its outline cannot be had.
QVCAntiAliasGlyph* RenderSmoothedGlyph(plat::DcHandle dc, u8 code);
QVCAntiAliasGlyph* RenderSupersampledGlyph(plat::DcHandle dc, u8 code);

// Writes glyphs in the shades of the slate's text and background colours: straight into the bits of an
// 8-bit off-screen bitmap, else pixel by pixel; only inside the context's clip box and the slate.
class QVCAntiAliasPainter {
public:
    QVCAntiAliasPainter(QVCSlate* slate, plat::DcHandle dc);
    void Draw(const QVCAntiAliasGlyph& glyph, i32 x, i32 y);

private:
    const QVCColourRamp* m_Ramp;
    plat::DcHandle m_Dc;
    QVCRect m_Clip;
    u8* m_Bits = nullptr;
    i32 m_Stride = 0;
    i32 m_Height = 0;
    bool m_BottomUp = false;
};

// The most bytes the kept glyphs of every anti-aliased font take together, and the most one glyph may take
// to be kept at all: a larger one is made for each draw.
inline constexpr std::size_t kMaxAntiAliasGlyphBytes = std::size_t{4} << 20;
inline constexpr std::size_t kMaxKeptAntiAliasGlyphBytes = std::size_t{64} << 10;
// What the kept glyphs take now, their tables by code included.
std::size_t AntiAliasGlyphBytes();

struct QVCKeptAntiAliasGlyph;

// A system font whose characters are drawn smoothed against the background: mode 0 ("aa_dit") smooths the
// 1-bit glyphs, mode 1 ("aa_sup") samples them at four times the size.
class QVCAntiAliasFont : public QVCGdiFont {
public:
    enum : u32 { kSmoothed = 0, kSupersampled = 1 };
    QVCAntiAliasFont(const QVCFontDesc& desc, u32 mode);
    ~QVCAntiAliasFont() override;

    void DrawText(QVCSlate* slate, plat::DcHandle dc, QVCFontCoord x, QVCFontCoord y, const char* text,
                  i32 length) override;
    QVCFontCoord* GetTextExtent(QVCFontCoord* out, QVCSlate* slate, plat::DcHandle dc, const char* text,
                                i32 length) override;
    u32 GetMode() const { return m_Mode; }
    // The glyph of a code, made with the font selected into the context when it is not kept. Glyphs are kept
    // while there is room, the least lately used of every font giving way; the answer is valid until the
    // next GetGlyph of any anti-aliased font.
    const QVCAntiAliasGlyph* GetGlyph(plat::DcHandle dc, u8 code);

private:
    // Drops the least lately used glyphs until bytes more fit in the bound.
    static void MakeRoom(std::size_t bytes);
    void Forget(QVCKeptAntiAliasGlyph* kept);
    void DropEmptyTable();

    std::unique_ptr<QVCKeptAntiAliasGlyph*[]> m_Kept; // by code, made on the first glyph kept
    u32 m_KeptCount = 0;
    u32 m_Mode;
};

// "aa_dit" and "aa_sup" become font kinds of the screen; other names do nothing.
void RegisterAntiAliasFont(const char* kind);
