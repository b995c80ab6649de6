#pragma once

#include "platform/gdi/gdi.h"

// Fonts and text on the device contexts of the graphics device interface. A logical font names a face
// (or a family and pitch) and an em height; realising it finds a face on the host through fontconfig and
// scales it with FreeType. The faces the engine names map to metric-compatible free faces: "Times New
// Roman" to Liberation Serif, "Arial" to Liberation Sans, "Symbol" to a face with the Symbol encoding,
// "System" to a fixed-pitch face; other names go to fontconfig as they are, which substitutes. Glyphs are
// drawn as one-bit masks, hinted, so the same font version always gives the same pixels. Text is CP1252.
// A fixed-metric face, whose measures follow from the em height alone, can take the place of every face
// (layout tests use it). User-interface thread only.
namespace plat {

enum class FontHandle : std::uintptr_t {};
inline constexpr FontHandle kNoFont{};

inline constexpr u8 ANSI_CHARSET = 0;
inline constexpr u8 DEFAULT_CHARSET = 1;
inline constexpr u8 SYMBOL_CHARSET = 2;
inline constexpr u8 OUT_TT_PRECIS = 4;
inline constexpr u8 FIXED_PITCH = 1;
inline constexpr u8 VARIABLE_PITCH = 2;
inline constexpr u8 FF_ROMAN = 0x10;
inline constexpr u8 FF_SWISS = 0x20;
inline constexpr u8 FF_MODERN = 0x30;
inline constexpr i32 FW_NORMAL = 400;
inline constexpr i32 FW_BOLD = 700;

struct LogFont {
    i32 lfHeight = 0; // negative: the em height; positive: the cell height; 0: a default size
    i32 lfWidth = 0;  // average character width; 0: as the face is drawn
    i32 lfEscapement = 0;
    i32 lfOrientation = 0;
    i32 lfWeight = 0;
    u8 lfItalic = 0;
    u8 lfUnderline = 0;
    u8 lfStrikeOut = 0;
    u8 lfCharSet = 0;
    u8 lfOutPrecision = 0;
    u8 lfClipPrecision = 0;
    u8 lfQuality = 0;
    u8 lfPitchAndFamily = 0;
    char lfFaceName[32] = {};
};

struct TextMetric {
    i32 tmHeight = 0;
    i32 tmAscent = 0;
    i32 tmDescent = 0;
    i32 tmInternalLeading = 0;
    i32 tmExternalLeading = 0;
    i32 tmAveCharWidth = 0;
    i32 tmMaxCharWidth = 0;
    i32 tmWeight = 0;
    i32 tmOverhang = 0;
    u8 tmFirstChar = 0;
    u8 tmLastChar = 0;
    u8 tmDefaultChar = 0;
    u8 tmBreakChar = 0;
    u8 tmItalic = 0;
    u8 tmUnderlined = 0;
    u8 tmStruckOut = 0;
    u8 tmPitchAndFamily = 0;
    u8 tmCharSet = 0;
};

// A 16.16 fixed-point value and the 2 x 2 matrix of glyph requests.
struct Fixed {
    u16 fract = 0;
    i16 value = 0;
};
struct Mat2 {
    Fixed eM11{0, 1};
    Fixed eM12;
    Fixed eM21;
    Fixed eM22{0, 1};
};

struct GlyphMetrics {
    u32 gmBlackBoxX = 0;
    u32 gmBlackBoxY = 0;
    Point gmptGlyphOrigin; // of the black box's top-left, from the pen position, y up
    i16 gmCellIncX = 0;
    i16 gmCellIncY = 0;
};
inline constexpr u32 GGO_METRICS = 0;
inline constexpr u32 GGO_BITMAP = 1; // one bit a pixel, rows padded to 32 bits, the top row first

// Text alignment: where the reference point of TextOut lies.
inline constexpr u32 TA_LEFT = 0;
inline constexpr u32 TA_RIGHT = 2;
inline constexpr u32 TA_CENTER = 6;
inline constexpr u32 TA_TOP = 0;
inline constexpr u32 TA_BOTTOM = 8;
inline constexpr u32 TA_BASELINE = 24;

// The largest em, and the widest character cell, a font is realised with, in pixels: a logical font that
// asks for more is drawn and measured at this size.
inline constexpr i32 kMaxFontEm = 1024;

FontHandle CreateFontIndirect(const LogFont* font);
bool DeleteObject(FontHandle font); // fails while the font is selected into a context
// Answers the previous font (the system font of a new context), or kNoFont on failure.
FontHandle SelectObject(DcHandle dc, FontHandle font);
FontHandle GetStockSystemFont();
// The logical font a handle was made from.
bool GetObject(FontHandle font, LogFont* out);

bool GetTextMetrics(DcHandle dc, TextMetric* out);
// The advance of the text with the selected font; cy is the font's height.
bool GetTextExtentPoint32(DcHandle dc, const char* text, int length, Size* out);
// GGO_METRICS fills metrics; GGO_BITMAP also writes the glyph's mask into buffer when it is large enough.
// Answers the mask's size in bytes, GDI_ERROR on failure. The matrix scales the glyph (null: identity).
u32 GetGlyphOutline(DcHandle dc, u32 character, u32 format, GlyphMetrics* metrics, u32 bufferSize,
                    void* buffer, const Mat2* matrix);
// The face the selected font was realised with, as the host names it; answers its length.
int GetTextFace(DcHandle dc, int bufferSize, char* out);
// Draws with the text colour; in opaque mode the cells are filled with the back colour first.
bool TextOut(DcHandle dc, i32 x, i32 y, const char* text, int length);
u32 SetTextAlign(DcHandle dc, u32 align); // answers the previous alignment, GDI_ERROR on failure
u32 GetTextAlign(DcHandle dc);

// While on, every font is realised with the fixed-metric face: an em of e pixels has ascent e - e / 5,
// descent e / 5 and internal leading e / 8 above it; every character advances (e + 1) / 2 (or lfWidth);
// the ink of a character other than the space is a box one pixel narrower than its advance, from the
// baseline up to the ascent (capitals, digits and ascenders) or to e / 2 (other small letters), and down
// to the descent for g, j, p, q and y. Fonts made before the switch keep their faces.
void SetFixedMetricFonts(bool on);
bool FixedMetricFonts();

// Reading the host's font configuration takes milliseconds: a program may start it on a thread of its own
// as it starts, so that its first font finds it done. Without this the first font reads it. Start it once
// the libraries that fork as they start (the display's, the sound's) have started: a child forked while the
// reader holds a lock of the allocator hangs on it.
void StartFontLookup();

} // namespace plat
