#pragma once

#include "platform/window/region.h"
#include "platform/window/screen.h"
#include "platform/window/types.h"

#include <cstdint>
#include <string>
#include <vector>

// The graphics device interface: a software rasteriser over 8-bit indexed and 24-bit surfaces, with device
// contexts for windows (drawing into the window's visible part of the emulated screen), for the whole screen
// and for memory bitmaps; logical palettes realised into the screen's system palette; pens, brushes and
// rectangle regions. It keeps the pixel rules the engine relies on: a shape drawn with the null pen is one
// pixel smaller in width and height, a line leaves out its end point, palette-relative colours resolve to
// the nearest entry of the selected palette, raster operations work on palette indexes of 8-bit surfaces.
// Handles are checked: a deleted or made-up handle finds nothing and the call fails, never crashes.
// User-interface thread only.
namespace plat {

enum class DcHandle : std::uintptr_t {};
enum class BitmapHandle : std::uintptr_t {};
enum class PaletteHandle : std::uintptr_t {};
enum class PenHandle : std::uintptr_t {};
enum class BrushHandle : std::uintptr_t {};
enum class RegionHandle : std::uintptr_t {};
inline constexpr DcHandle kNoDc{};
inline constexpr BitmapHandle kNoBitmap{};
inline constexpr PaletteHandle kNoPalette{};
inline constexpr PenHandle kNoPen{};
inline constexpr BrushHandle kNoBrush{};
inline constexpr RegionHandle kNoRegion{};

// A colour: 0x00bbggrr; the top byte 1 names an entry of the selected palette by index (low word), 2 asks
// for the nearest entry of the selected palette.
using ColourRef = u32;
constexpr ColourRef Rgb(u8 r, u8 g, u8 b) {
    return r | (u32{g} << 8) | (u32{b} << 16);
}
constexpr ColourRef PaletteRgb(u8 r, u8 g, u8 b) {
    return 0x02000000u | Rgb(r, g, b);
}
constexpr ColourRef PaletteIndex(u16 i) {
    return 0x01000000u | i;
}
constexpr u8 RedOf(ColourRef c) {
    return static_cast<u8>(c);
}
constexpr u8 GreenOf(ColourRef c) {
    return static_cast<u8>(c >> 8);
}
constexpr u8 BlueOf(ColourRef c) {
    return static_cast<u8>(c >> 16);
}
inline constexpr ColourRef CLR_INVALID = 0xFFFFFFFF;

// Palette entry flags (PaletteEntry::flags). An explicit entry names a system palette index in its red byte.
inline constexpr u8 PC_RESERVED = 0x01;
inline constexpr u8 PC_EXPLICIT = 0x02;
inline constexpr u8 PC_NOCOLLAPSE = 0x04;

// Device-independent bitmaps, laid out as in a packed DIB: the 40-byte header, then the colour table.
struct RgbQuad {
    u8 rgbBlue = 0;
    u8 rgbGreen = 0;
    u8 rgbRed = 0;
    u8 rgbReserved = 0;
    bool operator==(const RgbQuad&) const = default;
};
struct BitmapInfoHeader {
    u32 biSize = 40;
    i32 biWidth = 0;
    i32 biHeight = 0; // negative: the top row comes first in memory
    u16 biPlanes = 1;
    u16 biBitCount = 0;
    u32 biCompression = 0;
    u32 biSizeImage = 0;
    i32 biXPelsPerMeter = 0;
    i32 biYPelsPerMeter = 0;
    u32 biClrUsed = 0;
    u32 biClrImportant = 0;
};
static_assert(sizeof(BitmapInfoHeader) == 40);
struct BitmapInfo {
    BitmapInfoHeader bmiHeader;
    RgbQuad bmiColors[256]; // with DIB_PAL_COLORS: 16-bit indexes into the selected palette
};
inline constexpr u32 BI_RGB = 0;
inline constexpr u32 BI_RLE8 = 1;
inline constexpr u32 DIB_RGB_COLORS = 0;
inline constexpr u32 DIB_PAL_COLORS = 1;
// Bytes in one row of a DIB: rows are padded to 32 bits.
constexpr u32 DibStride(i32 width, u32 bitCount) {
    return static_cast<u32>(((static_cast<u64>(width < 0 ? 0 : width) * bitCount + 31) / 32) * 4);
}

// What GetObject answers for a bitmap.
struct BitmapDesc {
    i32 bmType = 0;
    i32 bmWidth = 0;
    i32 bmHeight = 0;
    i32 bmWidthBytes = 0;
    u16 bmPlanes = 1;
    u16 bmBitsPixel = 0;
    void* bmBits = nullptr;
};

// The emulated display. A setting switches the answers of GetDeviceCaps to a true-colour display; the screen
// itself stays an 8-bit surface with its system palette.
struct DisplaySettings {
    int dpi = 96;
    bool trueColour = false;
};
void SetDisplaySettings(const DisplaySettings& settings);
DisplaySettings GetDisplaySettings();

// GetDeviceCaps indexes.
inline constexpr int TECHNOLOGY = 2;
inline constexpr int HORZSIZE = 4;
inline constexpr int VERTSIZE = 6;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int NUMCOLORS = 24;
inline constexpr int RASTERCAPS = 38;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int SIZEPALETTE = 104;
inline constexpr int NUMRESERVED = 106;
inline constexpr int COLORRES = 108;
inline constexpr int DT_RASDISPLAY = 1;
inline constexpr int DT_RASPRINTER = 2;
inline constexpr int RC_BITBLT = 0x0001;
inline constexpr int RC_BITMAP64 = 0x0008;
inline constexpr int RC_DI_BITMAP = 0x0080;
inline constexpr int RC_PALETTE = 0x0100;
inline constexpr int RC_DIBTODEV = 0x0200;
inline constexpr int RC_STRETCHBLT = 0x0800;
inline constexpr int RC_STRETCHDIB = 0x2000;

// Device contexts. A window's context draws into the visible part of its client area on the screen, as it
// was when the context was made; GetDC(kNoWindow) gives the whole screen. Without a running desktop the
// screen is a 640 x 480 surface of the layer's own, so off-screen drawing works headless.
DcHandle GetDC(WindowHandle w);
bool ReleaseDC(WindowHandle w, DcHandle dc);
DcHandle CreateCompatibleDC(DcHandle dc); // a memory context holding a 1 x 1 monochrome bitmap
bool DeleteDC(DcHandle dc);
int GetDeviceCaps(DcHandle dc, int index);
// A memory context over a white 24-bit top-down page of width x height pixels that answers GetDeviceCaps
// as a printer of that page at the resolution (dots per inch); the page goes with the context. kNoDc when
// memory is short, an argument is not positive or the page has more than kMaxPagePixels pixels.
inline constexpr u64 kMaxPagePixels = u64{1} << 28;
DcHandle CreatePageDC(i32 width, i32 height, int dpiX, int dpiY);
// The pixels of a page context (rows of B, G, R from the top); false for any other context.
bool GetPagePixels(DcHandle dc, const u8** bits, i32* width, i32* height, i32* stride);
// Text written with TextOut on a page context: what a printed document's text layer holds.
struct PageTextRun {
    i32 x = 0;        // the left end of the baseline, in page pixels
    i32 baseline = 0;
    i32 em = 0;       // the font's em height in pixels
    i32 width = 0;    // the run's advance in pixels
    std::string text; // CP1252
};
// Moves the runs written on a page context since the last call into out; false for any other context.
bool TakePageText(DcHandle dc, std::vector<PageTextRun>* out);
// Gives BeginPaint a device context over the area being painted; done at start in every program that
// links the device contexts.
void InstallPaintHooks();
// The screen the layer draws on: the desktop's, or its own when no desktop runs.
Screen& ActiveScreen();

// Stock objects.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
PenHandle GetStockPen(int index);
BrushHandle GetStockBrush(int index);
PaletteHandle GetStockPalette(); // DEFAULT_PALETTE: the 20 static colours

// Pens and brushes.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_NULL = 5;
PenHandle CreatePen(int style, int width, ColourRef colour);
BrushHandle CreateSolidBrush(ColourRef colour);
// An 8 x 8 pattern from a monochrome bitmap: 0 bits paint the text colour, 1 bits the back colour.
BrushHandle CreatePatternBrush(BitmapHandle bitmap);

// Bitmaps.
// A monochrome bitmap (planes and bits 1); rows of bits are padded to 16 bits, the leftmost pixel in the
// most significant bit.
BitmapHandle CreateBitmap(i32 width, i32 height, u32 planes, u32 bitsPerPixel, const void* bits);
// A bitmap in the format of the context's surface: 8-bit in system palette indexes for the screen.
BitmapHandle CreateCompatibleBitmap(DcHandle dc, i32 width, i32 height);
// An 8-bit or 24-bit bitmap whose pixels the caller reaches at *bits (zero-filled).
BitmapHandle CreateDIBSection(DcHandle dc, const BitmapInfo* info, u32 usage, void** bits);
// A new bitmap like the given one (its size, format, colour table and pixels), as CopyImage makes one;
// *bits receives its pixels. kNoBitmap when there is no such bitmap or memory is short.
BitmapHandle CopyImage(BitmapHandle bitmap, void** bits);
bool GetObject(BitmapHandle bitmap, BitmapDesc* out);
bool GetObject(PaletteHandle palette, u16* entryCount);
u32 GetDIBColorTable(DcHandle dc, u32 first, u32 count, RgbQuad* out); // of the selected bitmap
u32 SetDIBColorTable(DcHandle dc, u32 first, u32 count, const RgbQuad* colours);

// Deleting fails for stock objects and for objects selected into a context; a palette is taken out of the
// contexts that hold it instead.
bool DeleteObject(PenHandle h);
bool DeleteObject(BrushHandle h);
bool DeleteObject(BitmapHandle h);
bool DeleteObject(PaletteHandle h);
bool DeleteObject(RegionHandle h);

// Selection answers the previous object, or the null handle on failure. A bitmap goes into one memory
// context at a time.
PenHandle SelectObject(DcHandle dc, PenHandle pen);
BrushHandle SelectObject(DcHandle dc, BrushHandle brush);
BitmapHandle SelectObject(DcHandle dc, BitmapHandle bitmap);

// Palettes.
PaletteHandle CreatePalette(const PaletteEntry* entries, u16 count); // 1 to 256 entries
u32 GetPaletteEntries(PaletteHandle palette, u32 first, u32 count, PaletteEntry* out);
u32 SetPaletteEntries(PaletteHandle palette, u32 first, u32 count, const PaletteEntry* entries);
// The entry nearest the colour (explicit entries by the system colour they name); CLR_INVALID on failure.
u32 GetNearestPaletteIndex(PaletteHandle palette, ColourRef colour);
u32 GetSystemPaletteEntries(DcHandle dc, u32 first, u32 count, PaletteEntry* out);
PaletteHandle SelectPalette(DcHandle dc, PaletteHandle palette, bool background);
// Maps the selected palette's entries to system palette entries: in the foreground it takes the free
// entries of the system palette for its colours; in the background, and in memory contexts, it takes only
// what is still free and otherwise the nearest colours. Answers how many system entries changed; when any
// did, every top-level window gets WM_PALETTECHANGED with the realising window in wParam.
u32 RealizePalette(DcHandle dc);
inline constexpr u32 GDI_ERROR = 0xFFFFFFFF;

// Drawing attributes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
inline constexpr int R2_BLACK = 1;
inline constexpr int R2_NOT = 6;
inline constexpr int R2_XORPEN = 7;
inline constexpr int R2_NOP = 11;
inline constexpr int R2_COPYPEN = 13;
inline constexpr int R2_WHITE = 16;
inline constexpr int BLACKONWHITE = 1;
inline constexpr int COLORONCOLOR = 3;
ColourRef SetTextColor(DcHandle dc, ColourRef colour); // answers the previous one, CLR_INVALID on failure
ColourRef GetTextColor(DcHandle dc);
ColourRef SetBkColor(DcHandle dc, ColourRef colour);
ColourRef GetBkColor(DcHandle dc);
int SetBkMode(DcHandle dc, int mode); // 0 on failure
int GetBkMode(DcHandle dc);
int SetROP2(DcHandle dc, int rop2); // any of the 16 binary raster operations
int GetROP2(DcHandle dc);
int SetStretchBltMode(DcHandle dc, int mode); // stretching always takes the nearest pixel

// Window origin: logical point (x, y) lies at device point (x - origin.x, y - origin.y).
bool SetWindowOrgEx(DcHandle dc, i32 x, i32 y, Point* previous);
bool OffsetWindowOrgEx(DcHandle dc, i32 dx, i32 dy, Point* previous);
bool GetWindowOrgEx(DcHandle dc, Point* out);

// Shapes, in logical coordinates. Rectangle and Ellipse fill with the brush and outline one pixel wide in
// the pen's colour; with the null pen the shape is one pixel smaller in width and height. Lines leave out
// their end point; pens wider than one pixel draw solid lines with round ends.
bool MoveToEx(DcHandle dc, i32 x, i32 y, Point* previous);
bool LineTo(DcHandle dc, i32 x, i32 y);
bool Polyline(DcHandle dc, const Point* points, int count);
bool Polygon(DcHandle dc, const Point* points, int count); // alternate filling
bool Rectangle(DcHandle dc, i32 left, i32 top, i32 right, i32 bottom);
bool Ellipse(DcHandle dc, i32 left, i32 top, i32 right, i32 bottom);
bool FillRect(DcHandle dc, const Rect* r, BrushHandle brush); // right and bottom excluded, no raster mode
// One pixel at a logical point in the colour, within the clip; false when the context cannot draw.
bool SetPixelV(DcHandle dc, i32 x, i32 y, ColourRef colour);
// The colour the context's surface shows for a colour (its nearest on an 8-bit surface); CLR_INVALID on
// failure.
ColourRef GetNearestColor(DcHandle dc, ColourRef colour);

// Blits. Rectangles are logical in each context; pixels convert between the surfaces' colours.
inline constexpr u32 SRCCOPY = 0x00CC0020;
bool BitBlt(DcHandle dst, i32 x, i32 y, i32 width, i32 height, DcHandle src, i32 srcX, i32 srcY, u32 rop);
bool StretchBlt(DcHandle dst, i32 x, i32 y, i32 width, i32 height, DcHandle src, i32 srcX, i32 srcY,
                i32 srcWidth, i32 srcHeight, u32 rop);
// DIB blits take 8-bit and 24-bit uncompressed DIBs; source y counts from the bottom of a bottom-up DIB.
// A negative destination extent mirrors: the pixels run back from the start one.
// They answer the number of rows drawn, 0 on failure.
int StretchDIBits(DcHandle dc, i32 x, i32 y, i32 width, i32 height, i32 srcX, i32 srcY, i32 srcWidth,
                  i32 srcHeight, const void* bits, const BitmapInfo* info, u32 usage, u32 rop);
int SetDIBitsToDevice(DcHandle dc, i32 x, i32 y, u32 width, u32 height, i32 srcX, i32 srcY, u32 startScan,
                      u32 lines, const void* bits, const BitmapInfo* info, u32 usage);
// An 8-bit DIB_RGB_COLORS DIB's block of width x height pixels, its top-left pixel (srcX, srcY) counted from
// the top of the picture, onto an 8-bit context at logical (x, y), within the context's clip: where the DIB's
// pixel is not the key it is drawn in its colour; where it is the key, or the block reaches past the DIB, the
// context's pixel is read back as GetDIBits with DIB_PAL_COLORS gives it (the entry of the selected palette
// that shows it) and drawn again in that entry's colour, which leaves it as it is wherever the palette shows
// it. This is what copying the area into such a DIB, keying the block over it and copying it back does, in
// one pass and without the copy. False for another kind of DIB or context.
bool KeyedDIBitsToDevice(DcHandle dc, i32 x, i32 y, i32 width, i32 height, i32 srcX, i32 srcY,
                         const void* bits, const BitmapInfo* info, u8 key);
// Rows of a bitmap as a DIB of the asked bit count (8 or 24) and row order. Without bits only the header
// is filled (and the colour table when the bit count was given). DIB_PAL_COLORS gives, for each pixel
// value, the index of the entry of the context's palette that shows it. Answers the rows copied.
int GetDIBits(DcHandle dc, BitmapHandle bitmap, u32 startScan, u32 lines, void* bits, BitmapInfo* info,
              u32 usage);
bool GdiFlush();

// Moves the pixels of the scroll rectangle (the whole surface when null) by (dx, dy), within the clip
// rectangle; the area uncovered, in device coordinates, goes into update (and updateRect, logical).
bool ScrollDC(DcHandle dc, i32 dx, i32 dy, const Rect* scroll, const Rect* clip, RegionHandle update,
              Rect* updateRect);

// Regions, in device coordinates.
inline constexpr int RGN_ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;
inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;
RegionHandle CreateRectRgn(i32 left, i32 top, i32 right, i32 bottom);
bool SetRectRgn(RegionHandle rgn, i32 left, i32 top, i32 right, i32 bottom);
int CombineRgn(RegionHandle dst, RegionHandle a, RegionHandle b, int mode); // b unused with RGN_COPY
int GetRgnBox(RegionHandle rgn, Rect* out);
int OffsetRgn(RegionHandle rgn, i32 dx, i32 dy);
// The context's clip region becomes a copy of rgn; kNoRegion removes it. Answers the new clip's kind.
int SelectClipRgn(DcHandle dc, RegionHandle rgn);
// The bounds of what the context may draw on, in logical coordinates.
int GetClipBox(DcHandle dc, Rect* out);

} // namespace plat
