/*
 * Draws through the platform's GDI calls and checks exact pixels: what a shape covers, which
 * palette index a colour becomes, what blits, clips, scrolls and palette realisation leave behind.
 * The memory tests select a surface into a device context, draw through the context and then read
 * the surface's bytes directly, so the check does not pass through the drawing code. A shared
 * fixture makes the palette and turns an entry number into a colour that lands on that same index.
 * The screen tests add a headless desktop and read its screen through window contexts. Brushes and
 * pens are swapped for stock ones before they are deleted, because a selected brush refuses
 * deletion.
 */
#include "headless_desktop.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/wing.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace plat;

// An 8-bit top-down memory surface in the colours of a palette, with the palette selected.
class Canvas {
public:
    // The colour table is filled in two passes, the palette's entries first and the static colours
    // over both ends. Pixel values 10 to 245 therefore show the palette entry of the same number,
    // and 0 to 9 and 246 to 255 show system colours whatever the palette holds there.
    Canvas(i32 width, i32 height, PaletteHandle palette, u16 bits = 8, bool topDown = true)
        : m_Width(width), m_Height(height), m_Bits(bits) {
        m_Dc = CreateCompatibleDC(kNoDc);
        BitmapInfo info;
        info.bmiHeader.biWidth = width;
        // A negative height asks for rows stored from the top down, a positive one for rows stored
        // from the bottom up.
        info.bmiHeader.biHeight = topDown ? -height : height;
        info.bmiHeader.biBitCount = bits;
        // Zeroed, so a palette of fewer than 256 entries leaves the rest of the table black.
        PaletteEntry e[256] = {};
        u16 count = 0;
        GetObject(palette, &count);
        GetPaletteEntries(palette, 0, count, e);
        for (int i = 0; i < 256; ++i)
            info.bmiColors[i] = {e[i].blue, e[i].green, e[i].red, 0};
        // The first ten static colours go to the bottom of the table and the second ten to the
        // top. With i = 3, static colour 13 goes to index 249, which the colour tests expect to be
        // red.
        for (int i = 0; i < 10; ++i) {
            const PaletteEntry& s = Screen::kStaticColours[i];
            info.bmiColors[i] = {s.blue, s.green, s.red, 0};
            const PaletteEntry& t = Screen::kStaticColours[10 + i];
            info.bmiColors[246 + i] = {t.blue, t.green, t.red, 0};
        }
        void* p = nullptr;
        m_Bitmap = CreateDIBSection(m_Dc, &info, DIB_RGB_COLORS, &p);
        m_Pixels = static_cast<u8*>(p);
        // Rows are padded to a multiple of four bytes: five pixels take 8 bytes at 8 bits and 16
        // at 24 bits. Stepping by the width instead would slant the image.
        m_Stride = static_cast<i32>(DibStride(width, bits));
        m_TopDown = topDown;
        // The bitmap that the context came with is kept, because the destructor needs it to take
        // this one out again.
        m_Old = SelectObject(m_Dc, m_Bitmap);
        SelectPalette(m_Dc, palette, false);
    }
    // The destructor deletes the context and the bitmap, so a copy would delete the same handles a
    // second time.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    // The order matters: the bitmap leaves the context first, then the context goes, then the
    // bitmap, which nothing holds by then. Pens and brushes still selected belong to the test.
    ~Canvas() {
        SelectObject(m_Dc, m_Old);
        DeleteDC(m_Dc);
        DeleteObject(m_Bitmap);
    }

    DcHandle Dc() const { return m_Dc; }
    BitmapHandle Bitmap() const { return m_Bitmap; }
    // Takes y from the top whichever way the rows are stored. On a bottom-up surface of height 4,
    // y = 0 is stored row 3, at three strides into the memory. Tests can so compare surfaces of
    // both orders with the same coordinates.
    u8* Row(i32 y) const {
        return m_Pixels + static_cast<std::ptrdiff_t>(m_TopDown ? y : m_Height - 1 - y) * m_Stride;
    }
    // Reads one byte per pixel, so it and the helpers built on it, Count and Bounds, fit 8-bit
    // surfaces. Rgb24 reads the 24-bit ones.
    u8 At(i32 x, i32 y) const { return Row(y)[x]; }
    // Pixels are stored blue, green, red; the result has red in the high byte, so Rgb(1, 2, 3)
    // reads back as 0x010203.
    u32 Rgb24(i32 x, i32 y) const {
        const u8* p = Row(y) + x * 3;
        return (u32{p[2]} << 16) | (u32{p[1]} << 8) | p[0];
    }
    // Writes the memory directly, padding included, so the context's clip, origin and raster mode
    // have no effect on it.
    void Clear(u8 v) {
        for (i32 y = 0; y < m_Height; ++y)
            std::memset(Row(y), v, static_cast<size_t>(m_Stride));
    }
    int Count(u8 v) const {
        int n = 0;
        for (i32 y = 0; y < m_Height; ++y)
            for (i32 x = 0; x < m_Width; ++x)
                n += At(x, y) == v;
        return n;
    }
    // The bounds of the pixels of value v, as (left, top, right, bottom) with right and bottom excluded.
    Rect Bounds(u8 v) const {
        // Starts inside out, with left and top at their largest and right and bottom at zero, so
        // the first match sets all four sides. Without a match the rectangle stays empty and the
        // result is Rect{}, which tests compare with a plain {}.
        Rect r{m_Width, m_Height, 0, 0};
        for (i32 y = 0; y < m_Height; ++y)
            for (i32 x = 0; x < m_Width; ++x)
                if (At(x, y) == v)
                    r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1),
                         std::max(r.bottom, y + 1)};
        return r.IsEmpty() ? Rect{} : r;
    }

private:
    i32 m_Width, m_Height;
    u16 m_Bits;
    DcHandle m_Dc;
    BitmapHandle m_Bitmap;
    BitmapHandle m_Old;
    // Points into the memory of m_Bitmap and is valid until the destructor deletes that bitmap.
    u8* m_Pixels = nullptr;
    i32 m_Stride = 0;
    bool m_TopDown = true;
};

// Gives each test a fresh palette of 256 program colours. Tests pick an index, draw with the
// colour of that entry and look for the same number in the surface's bytes.
class GdiTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::vector<PaletteEntry> entries = testsupport::ProgramPaletteEntries();
        m_Palette = CreatePalette(entries.data(), 256);
    }
    // Runs after the test body has returned, so a Canvas local to the test has already let go of
    // the palette.
    void TearDown() override { DeleteObject(m_Palette); }

    // A colour of the program palette, palette-relative.
    ColourRef Entry(int i) const {
        // The colour is looked up again by value when it is drawn. It lands on index i as long as
        // no other entry of the surface has the same colour, so tests pick indexes from the
        // palette's own range.
        PaletteEntry e;
        GetPaletteEntries(m_Palette, static_cast<u32>(i), 1, &e);
        return PaletteRgb(e.red, e.green, e.blue);
    }
    // The new brush is selected before the old one is deleted, since a selected brush cannot be
    // deleted. A stock brush that comes back just refuses. A brush of the test's own that was
    // selected here is gone after the call.
    void UseBrush(DcHandle dc, int index) {
        const BrushHandle b = CreateSolidBrush(Entry(index));
        DeleteObject(SelectObject(dc, b));
        m_Brushes.push_back(b);
    }

    PaletteHandle m_Palette = kNoPalette;
    // In the order they were made: the last is the one UseBrush selected most recently, while
    // earlier handles may already be deleted.
    std::vector<BrushHandle> m_Brushes;
};

// A rectangle leaves out its right and bottom edges, and without a pen it loses one more pixel
// there. The call (10, 10, 21, 21) fills columns and rows 10 to 19, 100 pixels. The call (30, 5,
// 20, 15) is first put in order and then fills 9 by 9.
TEST_F(GdiTest, NullPenShapesAreOnePixelSmaller) {
    struct Case {
        Rect call;
        Rect covered; // right and bottom excluded
    } cases[] = {
        {{10, 10, 21, 21}, {10, 10, 20, 20}},
        {{10, 10, 11, 11}, {}},             // a zero-sized slate fill covers nothing
        {{30, 5, 20, 15}, {20, 5, 29, 14}}, // corners in any order
        {{-5, -5, 3, 3}, {0, 0, 2, 2}},     // cut by the surface
    };
    Canvas c(64, 32, m_Palette);
    UseBrush(c.Dc(), 100);
    SelectObject(c.Dc(), GetStockPen(NULL_PEN));
    for (const Case& k : cases) {
        c.Clear(0);
        Rectangle(c.Dc(), k.call.left, k.call.top, k.call.right, k.call.bottom);
        EXPECT_EQ(c.Bounds(100), k.covered);
        // The bounds alone would accept a shape with holes; a count equal to the area shows that
        // it is solid.
        EXPECT_EQ(c.Count(100), k.covered.Width() * k.covered.Height());
    }
    // With a pen: a one-pixel ring in the pen's colour around the brush's interior.
    c.Clear(0);
    SelectObject(c.Dc(), GetStockPen(BLACK_PEN));
    // The black pen draws index 0, so the background needs another value for the ring to be
    // counted.
    c.Clear(7);
    Rectangle(c.Dc(), 2, 2, 12, 8);
    // The rectangle is 10 wide and 6 high: the ring takes two rows of 10 and two columns of the 4
    // rows between, 28 pixels, and leaves 8 by 4 for the brush.
    EXPECT_EQ(c.Count(0), 2 * 10 + 2 * 4);
    EXPECT_EQ(c.Count(100), 8 * 4);
    EXPECT_EQ(c.Bounds(0), (Rect{2, 2, 12, 8}));
    // FillRect leaves out right and bottom and ignores the raster mode.
    c.Clear(0);
    SetROP2(c.Dc(), R2_XORPEN);
    const Rect r{1, 1, 4, 3};
    FillRect(c.Dc(), &r, m_Brushes.back());
    EXPECT_EQ(c.Bounds(100), r);
}

// The null pen takes a pixel off the right and bottom as it does for rectangles. A call to 11
// fills a circle of diameter 10 with 80 pixels, near its area of 78.5, and a call to 2 leaves a
// single pixel. A box of no width draws nothing.
TEST_F(GdiTest, EllipsesAreSymmetricAndInscribed) {
    Canvas c(64, 64, m_Palette);
    UseBrush(c.Dc(), 50);
    SelectObject(c.Dc(), GetStockPen(NULL_PEN));
    struct Case {
        Rect call;
        int pixels;
    } cases[] = {{{0, 0, 2, 2}, 1}, {{0, 0, 3, 3}, 4}, {{0, 0, 11, 11}, 80}, {{4, 4, 4, 9}, 0}};
    for (const Case& k : cases) {
        c.Clear(0);
        Ellipse(c.Dc(), k.call.left, k.call.top, k.call.right, k.call.bottom);
        EXPECT_EQ(c.Count(50), k.pixels) << k.call.right;
        const Rect b = c.Bounds(50);
        if (k.pixels == 0) continue;
        EXPECT_EQ(b, (Rect{k.call.left, k.call.top, k.call.right - 1, k.call.bottom - 1}));
        for (i32 y = b.top; y < b.bottom; ++y)
            for (i32 x = b.left; x < b.right; ++x) {
                // Compares a pixel with its mirror image across the box: with columns 0 to 9,
                // column 2 is checked against column 7. The next check does the same for rows.
                EXPECT_EQ(c.At(x, y), c.At(b.right - 1 - (x - b.left), y));
                EXPECT_EQ(c.At(x, y), c.At(x, b.bottom - 1 - (y - b.top)));
            }
    }
}

// An ellipse far larger than the surface draws the part the surface shows, at once.
TEST_F(GdiTest, EllipsesFarLargerThanTheSurfaceDrawTheirVisiblePart) {
    // The widest box spans 4294967295 pixels, more than an i32 holds, so its size needs wider
    // arithmetic. A loop over the rows of the ellipse rather than those of the surface would take
    // far too long.
    Canvas c(32, 32, m_Palette);
    UseBrush(c.Dc(), 50);
    const PenHandle pen = CreatePen(PS_SOLID, 1, Entry(60));
    struct Case {
        Rect call;
        bool outline;
        int filled, outlined;
    } cases[] = {
        {{-1000000000, -1000000000, 1000000000, 1000000000}, false, 32 * 32, 0},
        {{-1000000000, -1000000000, 1000000000, 1000000000}, true, 32 * 32, 0},
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, true, 32 * 32, 0},
        // The top of the ellipse crosses the surface at row 10, nearly flat there.
        {{-1000000, 10, 1000000, 2000010}, false, 22 * 32, 0},
        {{-1000000, 10, 1000000, 2000010}, true, 21 * 32, 32},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.call.top << " " << k.outline);
        c.Clear(0);
        SelectObject(c.Dc(), k.outline ? pen : GetStockPen(NULL_PEN));
        EXPECT_TRUE(Ellipse(c.Dc(), k.call.left, k.call.top, k.call.right, k.call.bottom));
        // With its top at row 10 the ellipse covers rows 10 to 31, 22 rows of 32 pixels. A pen
        // takes row 10 for the outline and leaves 21. At a radius of a million the edge drops less
        // than a thousandth of a pixel over 32 columns, so that row is straight.
        EXPECT_EQ(c.Count(50), k.filled);
        EXPECT_EQ(c.Count(60), k.outlined);
    }
    // The pen has to leave the context before it is deleted.
    SelectObject(c.Dc(), GetStockPen(BLACK_PEN));
    DeleteObject(pen);
}

// A line reaching far beyond the surface draws the pixels the surface shows, at once, the same pixels as
// on a surface that holds all of it.
TEST_F(GdiTest, LinesFarBeyondTheSurfaceDrawTheirVisiblePart) {
    // The endpoints lie so far out that stepping along the line from its start would take billions
    // of steps. The expected counts are the pixels on the surface: 32 for a thin line that crosses
    // it, three times that for a pen of width 3.
    Canvas c(32, 32, m_Palette);
    const PenHandle thin = CreatePen(PS_SOLID, 1, Entry(60));
    const PenHandle wide = CreatePen(PS_SOLID, 3, Entry(60));
    struct Case {
        Point a, b;
        PenHandle pen;
        int pixels;
    } cases[] = {
        {{-1000000000, 5}, {1000000000, 5}, thin, 32},
        {{-1000000000, -1000000000}, {1000000000, 1000000000}, thin, 32},
        {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, thin, 32},
        {{7, INT32_MAX}, {7, INT32_MIN}, thin, 32},
        {{-1000000000, 10}, {1000000000, 10}, wide, 3 * 32},
        {{20, -1000000000}, {20, 1000000000}, wide, 3 * 32},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.a.x << "," << k.a.y << " " << k.b.x << "," << k.b.y);
        c.Clear(0);
        SelectObject(c.Dc(), k.pen);
        MoveToEx(c.Dc(), k.a.x, k.a.y, nullptr);
        LineTo(c.Dc(), k.b.x, k.b.y);
        EXPECT_EQ(c.Count(60), k.pixels);
    }
    // Large enough to hold the test lines entirely once they are shifted by 110: coordinates from
    // -100 to 131 become 10 to 241, with room left for the wide pen.
    Canvas whole(256, 256, m_Palette);
    const Point ends[][2] = {{{-100, -13}, {130, 50}}, {{70, -90}, {-5, 120}},     {{-40, 31}, {100, 2}},
                             {{16, 130}, {18, -100}},  {{-100, -100}, {131, 131}}, {{130, -3}, {-90, 29}}};
    for (const PenHandle pen : {thin, wide})
        for (const auto& e : ends) {
            SCOPED_TRACE(testing::Message() << e[0].x << "," << e[0].y << " " << e[1].x << "," << e[1].y);
            c.Clear(0);
            whole.Clear(0);
            SelectObject(c.Dc(), pen);
            SelectObject(whole.Dc(), pen);
            MoveToEx(c.Dc(), e[0].x, e[0].y, nullptr);
            LineTo(c.Dc(), e[1].x, e[1].y);
            MoveToEx(whole.Dc(), e[0].x + 110, e[0].y + 110, nullptr);
            LineTo(whole.Dc(), e[1].x + 110, e[1].y + 110);
            // A clipped line must keep the steps of the whole line. Starting it afresh at the
            // surface's edge could round differently and shift pixels of a slanted line. The
            // differences are summed so that a failure reports one number, not up to 1024
            // messages.
            int differ = 0;
            for (i32 y = 0; y < 32; ++y)
                for (i32 x = 0; x < 32; ++x)
                    differ += c.At(x, y) != whole.At(x + 110, y + 110);
            EXPECT_EQ(differ, 0);
            // Two empty surfaces would also match, so the line must have left something on the
            // small one.
            EXPECT_GT(c.Count(60), 0);
        }
    SelectObject(c.Dc(), GetStockPen(BLACK_PEN));
    SelectObject(whole.Dc(), GetStockPen(BLACK_PEN));
    DeleteObject(thin);
    DeleteObject(wide);
}

// The start is drawn and the end is not, so a line has as many pixels as the larger of its two
// distances: (0, 0) to (9, 3) gives 9, and a line to its own start gives none.
TEST_F(GdiTest, LinesLeaveOutTheirEndPoint) {
    Canvas c(32, 32, m_Palette);
    const PenHandle pen = CreatePen(PS_SOLID, 1, Entry(60));
    SelectObject(c.Dc(), pen);
    struct Case {
        Point a, b;
        int pixels;
    } cases[] = {{{2, 2}, {12, 2}, 10},
                 {{5, 20}, {5, 10}, 10},
                 {{0, 0}, {7, 7}, 7},
                 {{3, 3}, {3, 3}, 0},
                 {{0, 0}, {9, 3}, 9}};
    for (const Case& k : cases) {
        c.Clear(0);
        MoveToEx(c.Dc(), k.a.x, k.a.y, nullptr);
        LineTo(c.Dc(), k.b.x, k.b.y);
        EXPECT_EQ(c.Count(60), k.pixels);
        // A line of no length has the same start and end, so there is no drawn pixel to look for.
        if (k.pixels) {
            EXPECT_EQ(c.At(k.a.x, k.a.y), 60);
            EXPECT_EQ(c.At(k.b.x, k.b.y), 0);
        }
    }
    // A closed polyline drawn with exclusive-or touches each corner once.
    c.Clear(0);
    SetROP2(c.Dc(), R2_XORPEN);
    // The fifth point repeats the first, because a polyline does not close itself.
    const Point square[5] = {{4, 4}, {14, 4}, {14, 14}, {4, 14}, {4, 4}};
    Polyline(c.Dc(), square, 5);
    // Four sides of 10 pixels, each without its end, make 40. A corner drawn by both of its sides
    // would be 60 ^ 60 = 0 and go missing from the count.
    EXPECT_EQ(c.Count(60), 40);
    // A wider pen draws a band of its width.
    c.Clear(0);
    SetROP2(c.Dc(), R2_COPYPEN);
    const PenHandle wide = CreatePen(PS_SOLID, 3, Entry(61));
    SelectObject(c.Dc(), wide);
    MoveToEx(c.Dc(), 5, 10, nullptr);
    LineTo(c.Dc(), 25, 10);
    // A pen of width 3 on row 10 covers rows 9 to 11. The columns stop short of both ends of the
    // line, so the shape of the ends is not tested.
    for (i32 x = 6; x < 24; ++x) {
        EXPECT_EQ(c.At(x, 8), 0);
        EXPECT_EQ(c.At(x, 9), 61);
        EXPECT_EQ(c.At(x, 10), 61);
        EXPECT_EQ(c.At(x, 11), 61);
        EXPECT_EQ(c.At(x, 12), 0);
    }
    SelectObject(c.Dc(), GetStockPen(BLACK_PEN));
    DeleteObject(pen);
    DeleteObject(wide);
}

// The dotted pen draws three pixels and skips three, starting at the first pixel of the line.
// Column 4 falls in a gap and column 6 starts the next dot. In a gap the opaque mode paints the
// background colour, 71, and the transparent mode leaves the surface's 0.
TEST_F(GdiTest, StyledPensPaintGapsOnlyWhenOpaque) {
    Canvas c(64, 4, m_Palette);
    const PenHandle dots = CreatePen(PS_DOT, 1, Entry(70));
    SelectObject(c.Dc(), dots);
    SetBkColor(c.Dc(), Entry(71));
    for (int mode : {TRANSPARENT, OPAQUE}) {
        c.Clear(0);
        SetBkMode(c.Dc(), mode);
        MoveToEx(c.Dc(), 0, 1, nullptr);
        LineTo(c.Dc(), 12, 1);
        for (i32 x = 0; x < 12; ++x)
            EXPECT_EQ(c.At(x, 1), (x % 6) < 3 ? 70 : (mode == OPAQUE ? 71 : 0)) << x;
    }
    SelectObject(c.Dc(), GetStockPen(BLACK_PEN));
    DeleteObject(dots);
}

// The modes combine the stored bytes, not the colours they stand for: 0x35 drawn with exclusive-or
// over 0x0F gives 0x3A, and R2_NOT turns 0x0F into 0xF0 without using the brush.
TEST_F(GdiTest, RasterModesWorkOnPaletteIndexes) {
    Canvas c(8, 1, m_Palette);
    UseBrush(c.Dc(), 0x35);
    SelectObject(c.Dc(), GetStockPen(NULL_PEN));
    struct Case {
        int rop;
        u8 under, result;
    } cases[] = {{R2_COPYPEN, 0x0F, 0x35}, {R2_XORPEN, 0x0F, 0x3A}, {R2_NOT, 0x0F, 0xF0},
                 {R2_NOP, 0x0F, 0x0F},     {R2_BLACK, 0x0F, 0x00},  {R2_WHITE, 0x0F, 0xFF}};
    for (const Case& k : cases) {
        c.Clear(k.under);
        SetROP2(c.Dc(), k.rop);
        // One more than the surface each way, because the null pen takes a pixel off: this fills
        // the 8 by 1 surface.
        Rectangle(c.Dc(), 0, 0, 9, 2);
        EXPECT_EQ(c.At(3, 0), k.result) << k.rop;
    }
}

TEST_F(GdiTest, PolygonsFillAlternately) {
    Canvas c(40, 40, m_Palette);
    UseBrush(c.Dc(), 90);
    SelectObject(c.Dc(), GetStockPen(NULL_PEN));
    const Point box[4] = {{5, 5}, {15, 5}, {15, 15}, {5, 15}};
    Polygon(c.Dc(), box, 4);
    // Unlike Rectangle, a polygon without a pen loses no extra pixel: corners at 5 and 15 fill 5
    // to 14, 10 by 10.
    EXPECT_EQ(c.Bounds(90), (Rect{5, 5, 15, 15}));
    EXPECT_EQ(c.Count(90), 100);
    // A five-pointed star leaves its centre empty.
    c.Clear(0);
    // The points are joined across the star, so its edges cross. Going right from (20, 20) meets
    // two edges, near columns 26 and 30; an even number means outside. From (20, 6) in the top
    // point it meets one, so that pixel is filled.
    const Point star[5] = {{20, 2}, {32, 36}, {2, 14}, {38, 14}, {8, 36}};
    Polygon(c.Dc(), star, 5);
    EXPECT_EQ(c.At(20, 20), 0);
    EXPECT_EQ(c.At(20, 6), 90);
}

TEST_F(GdiTest, PatternBrushesPaintTextAndBackColours) {
    Canvas c(16, 8, m_Palette);
    // One word for each row of the pattern. The eight pixels are in the low byte with the leftmost
    // in its high bit, so 0xF0 is four 1 bits followed by four 0 bits.
    const u16 rows[8] = {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F};
    const BitmapHandle bits = CreateBitmap(8, 8, 1, 1, rows);
    const BrushHandle pattern = CreatePatternBrush(bits);
    // The bitmap goes before anything is drawn, so the brush has to keep the pattern itself.
    DeleteObject(bits);
    SelectObject(c.Dc(), pattern);
    SelectObject(c.Dc(), GetStockPen(NULL_PEN));
    // Set after the brush is made: the fill has to take its two colours from the context when it
    // draws.
    SetTextColor(c.Dc(), Entry(20));
    SetBkColor(c.Dc(), Entry(21));
    Rectangle(c.Dc(), 0, 0, 17, 9);
    EXPECT_EQ(c.At(0, 0), 21); // 1 bits: back colour
    EXPECT_EQ(c.At(4, 0), 20); // 0 bits: text colour
    EXPECT_EQ(c.At(8, 0), 21); // the pattern repeats
    EXPECT_EQ(c.At(0, 4), 20);
    SelectObject(c.Dc(), GetStockBrush(WHITE_BRUSH));
    DeleteObject(pattern);
}

// The byte left on the surface tells which index a colour chose. PaletteRgb and Rgb are matched by
// colour, while PaletteIndex(200) gives 200 whatever colour that entry holds.
TEST_F(GdiTest, ColoursResolveThroughTheSelectedPalette) {
    Canvas c(4, 1, m_Palette);
    PaletteEntry e;
    GetPaletteEntries(m_Palette, 123, 1, &e);
    struct Case {
        ColourRef colour;
        u8 index;
    } cases[] = {
        {PaletteRgb(e.red, e.green, e.blue), 123},
        {PaletteRgb(static_cast<u8>(e.red + 1), e.green, e.blue), 123}, // the nearest entry
        {PaletteIndex(200), 200},
        {Rgb(255, 255, 255), 255},
        {Rgb(0, 0, 0), 0},
        {PaletteRgb(255, 0, 0), 249}, // an explicit entry shows the system colour it names
    };
    for (const Case& k : cases) {
        const BrushHandle b = CreateSolidBrush(k.colour);
        // Selecting returns the brush of the previous case, which is deleted here; on the first
        // pass it is the brush the context came with.
        DeleteObject(SelectObject(c.Dc(), b));
        SelectObject(c.Dc(), GetStockPen(NULL_PEN));
        Rectangle(c.Dc(), 0, 0, 5, 2);
        EXPECT_EQ(c.At(1, 0), k.index) << std::hex << k.colour;
    }
    SelectObject(c.Dc(), GetStockBrush(WHITE_BRUSH));
    EXPECT_EQ(GetNearestPaletteIndex(m_Palette, Rgb(255, 255, 255)), 255u);
    EXPECT_EQ(GetNearestPaletteIndex(m_Palette, Rgb(e.red, e.green, e.blue)), 123u);
    EXPECT_EQ(GetNearestPaletteIndex(kNoPalette, 0), CLR_INVALID);
}

TEST_F(GdiTest, BlitsConvertBetweenFormatsAndRowOrders) {
    // The fill below gives each pixel a value of its own, 10 to 41, so a swapped row or column
    // shows up, and all the values lie within the palette's own range.
    Canvas src(8, 4, m_Palette, 8, false); // bottom-up
    for (i32 y = 0; y < 4; ++y)
        for (i32 x = 0; x < 8; ++x)
            src.Row(y)[x] = static_cast<u8>(10 + y * 8 + x);
    Canvas same(8, 4, m_Palette);
    ASSERT_TRUE(BitBlt(same.Dc(), 0, 0, 8, 4, src.Dc(), 0, 0, SRCCOPY));
    for (i32 y = 0; y < 4; ++y)
        for (i32 x = 0; x < 8; ++x)
            EXPECT_EQ(same.At(x, y), 10 + y * 8 + x);
    // Into 24 bits through the source's colours, and back to 8 bits by nearest colour.
    Canvas deep(8, 4, m_Palette, 24);
    ASSERT_TRUE(BitBlt(deep.Dc(), 0, 0, 8, 4, src.Dc(), 0, 0, SRCCOPY));
    PaletteEntry e;
    // The pixel at (1, 1) holds 10 + 8 + 1, which is entry 10 + 9.
    GetPaletteEntries(m_Palette, 10 + 9, 1, &e);
    EXPECT_EQ(deep.Rgb24(1, 1), (u32{e.red} << 16) | (u32{e.green} << 8) | e.blue);
    Canvas back(8, 4, m_Palette);
    // Coming back from 24 bits, the index is found by colour, so the round trip holds as long as
    // entries 10 to 41 have distinct colours.
    ASSERT_TRUE(BitBlt(back.Dc(), 0, 0, 8, 4, deep.Dc(), 0, 0, SRCCOPY));
    for (i32 y = 0; y < 4; ++y)
        for (i32 x = 0; x < 8; ++x)
            EXPECT_EQ(back.At(x, y), 10 + y * 8 + x);
    // Stretching doubles and mirrors by the nearest pixel.
    Canvas big(16, 8, m_Palette);
    // A negative width draws leftwards from column 15. Source pixel (0, 0) fills columns 15 and 14
    // of rows 0 and 1, and the last source pixel, (7, 3), ends up at (0, 7) with the value 41.
    ASSERT_TRUE(StretchBlt(big.Dc(), 15, 0, -16, 8, src.Dc(), 0, 0, 8, 4, SRCCOPY));
    EXPECT_EQ(big.At(15, 0), 10);
    EXPECT_EQ(big.At(14, 1), 10);
    EXPECT_EQ(big.At(0, 7), 10 + 3 * 8 + 7);
    // Only copying is a raster code of blits here.
    EXPECT_FALSE(BitBlt(same.Dc(), 0, 0, 8, 4, src.Dc(), 0, 0, 0x00660046));
}

TEST_F(GdiTest, DibBlitsCountSourceRowsFromTheBottom) {
    Canvas c(4, 4, m_Palette);
    BitmapInfo info;
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = 4; // bottom-up
    info.bmiHeader.biBitCount = 8;
    for (int i = 0; i < 256; ++i)
        info.bmiColors[i] = {0, 0, 0, 0};
    PaletteEntry e;
    GetPaletteEntries(m_Palette, 77, 1, &e);
    // The source's own table gives value 5 the colour of entry 77, so the surface must show 77:
    // the blit carries colours across, not the raw value.
    info.bmiColors[5] = {e.blue, e.green, e.red, 0};
    // Four rows of four bytes; at this width the rows need no padding.
    std::vector<u8> bits(16, 0);
    bits[0] = 5; // bottom-left
    EXPECT_EQ(SetDIBitsToDevice(c.Dc(), 0, 0, 4, 4, 0, 0, 0, 4, bits.data(), &info, DIB_RGB_COLORS), 4);
    EXPECT_EQ(c.At(0, 3), 77);
    c.Clear(0);
    // The bottom row alone, stretched over the top two rows.
    EXPECT_EQ(StretchDIBits(c.Dc(), 0, 0, 4, 2, 0, 0, 4, 1, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY), 1);
    // Row 0 of the source counts from the bottom, so it is the row that holds the 5.
    EXPECT_EQ(c.At(0, 0), 77);
    EXPECT_EQ(c.At(0, 1), 77);
    EXPECT_EQ(c.At(0, 2), 0);
}

TEST_F(GdiTest, GetDIBitsReadsRowsAndPaletteIndexes) {
    Canvas c(5, 3, m_Palette);
    for (i32 y = 0; y < 3; ++y)
        for (i32 x = 0; x < 5; ++x)
            c.Row(y)[x] = static_cast<u8>(30 + y * 5 + x);
    BitmapInfo info;
    // A bit count of zero with no buffer asks for the bitmap's format alone. The call fills in the
    // header, and the reads below use it to describe their output.
    info.bmiHeader.biBitCount = 0;
    EXPECT_EQ(GetDIBits(c.Dc(), c.Bitmap(), 0, 0, nullptr, &info, DIB_RGB_COLORS), 3);
    EXPECT_EQ(info.bmiHeader.biWidth, 5);
    EXPECT_EQ(info.bmiHeader.biHeight, 3);
    EXPECT_EQ(info.bmiHeader.biBitCount, 8);
    // Three rows of five pixels, each padded to 8 bytes.
    EXPECT_EQ(info.bmiHeader.biSizeImage, 24u);
    // Bottom-up rows; the table names, for each pixel value, the palette entry that shows it.
    std::vector<u8> out(24, 0xEE);
    EXPECT_EQ(GetDIBits(c.Dc(), c.Bitmap(), 0, 3, out.data(), &info, DIB_PAL_COLORS), 3);
    // The first byte out is the bottom-left pixel, 30 + 2 * 5 = 40; the top row starts 16 bytes in
    // with 30.
    EXPECT_EQ(out[0], 40);
    EXPECT_EQ(out[16], 30);
    // With DIB_PAL_COLORS the memory of the colour table holds 16-bit palette indexes instead of
    // colours, so it is read as such.
    const auto* table = reinterpret_cast<const u16*>(info.bmiColors);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(table[i], i);
    // The same rows as 24-bit colours.
    info.bmiHeader.biBitCount = 24;
    // Fifteen bytes of pixels pad to 16 a row, 48 in all.
    std::vector<u8> rgb(DibStride(5, 24) * 3);
    EXPECT_EQ(GetDIBits(c.Dc(), c.Bitmap(), 0, 3, rgb.data(), &info, DIB_RGB_COLORS), 3);
    PaletteEntry e;
    GetPaletteEntries(m_Palette, 40, 1, &e);
    EXPECT_EQ(rgb[0], e.blue);
    EXPECT_EQ(rgb[2], e.red);
}

TEST_F(GdiTest, ClipRegionsAndTheWindowOrigin) {
    Canvas c(20, 20, m_Palette);
    UseBrush(c.Dc(), 44);
    SelectObject(c.Dc(), GetStockPen(NULL_PEN));
    Rect box;
    EXPECT_EQ(GetClipBox(c.Dc(), &box), SIMPLEREGION);
    EXPECT_EQ(box, (Rect{0, 0, 20, 20}));
    const RegionHandle rgn = CreateRectRgn(2, 2, 6, 6);
    EXPECT_EQ(SelectClipRgn(c.Dc(), rgn), SIMPLEREGION);
    SetRectRgn(rgn, 0, 0, 1, 1); // the context holds its own copy
    Rectangle(c.Dc(), -10, -10, 50, 50);
    EXPECT_EQ(c.Bounds(44), (Rect{2, 2, 6, 6}));
    SetWindowOrgEx(c.Dc(), 10, 10, nullptr);
    GetClipBox(c.Dc(), &box);
    // The clip stays where it is on the surface, but the box is given in logical coordinates. An
    // origin of 10 turns 2 to 6 into 12 to 16.
    EXPECT_EQ(box, (Rect{12, 12, 16, 16}));
    c.Clear(0);
    SelectClipRgn(c.Dc(), kNoRegion);
    // With the clip gone, logical 10 to 13 is 0 to 3 on the surface, less the pixel that the null
    // pen takes off.
    Rectangle(c.Dc(), 10, 10, 13, 13);
    EXPECT_EQ(c.Bounds(44), (Rect{0, 0, 2, 2}));
    // Regions combine.
    const RegionHandle other = CreateRectRgn(4, 0, 8, 1);
    // The region is still the single pixel set above. Joined with columns 4 to 7 it becomes two
    // separate pieces, hence complex, and taking them away leaves one rectangle again. The result
    // is written to one of the operands, so the call must allow that.
    EXPECT_EQ(CombineRgn(rgn, rgn, other, RGN_OR), COMPLEXREGION);
    GetRgnBox(rgn, &box);
    EXPECT_EQ(box, (Rect{0, 0, 8, 1}));
    EXPECT_EQ(CombineRgn(rgn, rgn, other, RGN_DIFF), SIMPLEREGION);
    EXPECT_EQ(CombineRgn(rgn, rgn, rgn, RGN_XOR), NULLREGION);
    DeleteObject(rgn);
    DeleteObject(other);
}

TEST_F(GdiTest, SinglePixelsAndNearestColours) {
    Canvas c(8, 8, m_Palette);
    c.Clear(0);
    PaletteEntry e;
    GetPaletteEntries(m_Palette, 44, 1, &e);
    // An 8-bit surface shows the nearest entry of its colours; the pixel goes where the origin says.
    EXPECT_EQ(GetNearestColor(c.Dc(), Rgb(e.red, e.green, e.blue)), Rgb(e.red, e.green, e.blue));
    SetWindowOrgEx(c.Dc(), 1, 1, nullptr);
    // With the origin at (1, 1), logical (3, 4) is the surface's pixel (2, 3).
    EXPECT_TRUE(SetPixelV(c.Dc(), 3, 4, Rgb(e.red, e.green, e.blue)));
    EXPECT_EQ(c.Bounds(44), (Rect{2, 3, 3, 4}));
    // Outside the clip nothing is written.
    const RegionHandle rgn = CreateRectRgn(0, 0, 2, 2);
    SelectClipRgn(c.Dc(), rgn);
    // The clip has to outlive this handle, because the context keeps a copy of its own.
    DeleteObject(rgn);
    // A pixel outside the clip still counts as success; the count on the next line shows that
    // nothing was drawn.
    EXPECT_TRUE(SetPixelV(c.Dc(), 6, 6, Rgb(e.red, e.green, e.blue)));
    EXPECT_EQ(c.Count(44), 1);
    // A 24-bit surface shows every colour as it is.
    Canvas deep(4, 4, m_Palette, 24);
    EXPECT_EQ(GetNearestColor(deep.Dc(), Rgb(1, 2, 3)), Rgb(1, 2, 3));
    EXPECT_TRUE(SetPixelV(deep.Dc(), 1, 2, Rgb(1, 2, 3)));
    EXPECT_EQ(deep.Rgb24(1, 2), 0x010203u);
    EXPECT_FALSE(SetPixelV(kNoDc, 0, 0, 0));
    EXPECT_EQ(GetNearestColor(kNoDc, 0), CLR_INVALID);
}

TEST_F(GdiTest, ScrollingReportsTheUncoveredArea) {
    Canvas c(10, 3, m_Palette);
    for (i32 x = 0; x < 10; ++x)
        c.Row(1)[x] = static_cast<u8>(x + 1);
    const Rect area{0, 1, 10, 2};
    const RegionHandle update = CreateRectRgn(0, 0, 0, 0);
    Rect updateBox;
    ASSERT_TRUE(ScrollDC(c.Dc(), 3, 0, &area, &area, update, &updateBox));
    // Columns 3 to 9 receive the old columns 0 to 6. Columns 0 to 2 keep their old bytes, since
    // scrolling does not erase, and are the ones reported for repainting. The last three values
    // move out of the area and are lost.
    const u8 expected[10] = {1, 2, 3, 1, 2, 3, 4, 5, 6, 7};
    for (i32 x = 0; x < 10; ++x)
        EXPECT_EQ(c.At(x, 1), expected[x]);
    EXPECT_EQ(updateBox, (Rect{0, 1, 3, 2}));
    Rect box;
    GetRgnBox(update, &box);
    EXPECT_EQ(box, updateBox);
    EXPECT_EQ(c.At(0, 0), 0); // outside the area nothing moved
    DeleteObject(update);
}

TEST_F(GdiTest, HandlesAreCheckedAndSelectedObjectsKept) {
    const DcHandle dc = CreateCompatibleDC(kNoDc);
    const BrushHandle brush = CreateSolidBrush(Rgb(1, 2, 3));
    SelectObject(dc, brush);
    EXPECT_FALSE(DeleteObject(brush)); // still selected
    EXPECT_FALSE(DeleteObject(GetStockBrush(BLACK_BRUSH)));
    SelectObject(dc, GetStockBrush(WHITE_BRUSH));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(brush)); // gone
    // Selecting a deleted brush returns the null handle and not the brush that is selected.
    EXPECT_EQ(SelectObject(dc, brush), kNoBrush);

    Canvas c(4, 4, m_Palette);
    EXPECT_EQ(SelectObject(dc, c.Bitmap()), kNoBitmap); // a bitmap sits in one context at a time
    // The vector of entries lasts only until the end of this statement, so the palette has to copy
    // them.
    const PaletteHandle pal = CreatePalette(testsupport::ProgramPaletteEntries().data(), 256);
    const DcHandle other = CreateCompatibleDC(kNoDc);
    SelectPalette(dc, pal, true);
    SelectPalette(other, pal, true);
    EXPECT_TRUE(DeleteObject(pal)); // palettes leave the contexts that hold them
    // SelectPalette returns the palette it replaces. Getting the stock palette back shows that the
    // deletion had already put it in this context, and the next check shows the same for the other
    // one.
    EXPECT_EQ(SelectPalette(dc, GetStockPalette(), true), GetStockPalette());
    EXPECT_EQ(SelectPalette(other, GetStockPalette(), true), GetStockPalette());
    const PaletteHandle held = CreatePalette(testsupport::ProgramPaletteEntries().data(), 256);
    SelectPalette(other, held, true);
    SelectPalette(other, GetStockPalette(), true);
    EXPECT_TRUE(DeleteObject(held)); // one no longer held
    EXPECT_TRUE(DeleteDC(other));
    EXPECT_TRUE(DeleteDC(dc));
    // Once the context is deleted, calls on its handle fail or give zero.
    EXPECT_FALSE(Rectangle(dc, 0, 0, 2, 2));
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 0);
    // Made-up handles find nothing.
    EXPECT_FALSE(DeleteObject(static_cast<PenHandle>(0x1234567)));
    EXPECT_EQ(CreatePalette(nullptr, 3), kNoPalette);
    BitmapInfo huge;
    // The image would take 30000000000 bytes, more than 32 bits can count, so a size computed in
    // 32 bits would wrap to something that looks possible.
    huge.bmiHeader.biWidth = 100000;
    huge.bmiHeader.biHeight = 100000;
    huge.bmiHeader.biBitCount = 24;
    // Starts out non-null, so the null found afterwards must come from the failing call.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(kNoDc, &huge, DIB_RGB_COLORS, &bits), kNoBitmap);
    EXPECT_EQ(bits, nullptr);
}

// A copy of a bitmap has its size, format, colour table and pixels, in memory of its own.
TEST_F(GdiTest, CopyImageMakesABitmapOfItsOwnLikeTheSource) {
    // Both row orders, since the copy must have the rows in the same order in memory.
    for (const i32 height : {3, -3}) {
        BitmapInfo info;
        info.bmiHeader.biWidth = 5;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biBitCount = 8;
        info.bmiHeader.biClrUsed = 2;
        info.bmiColors[1] = {10, 20, 30, 0};
        void* bits = nullptr;
        const BitmapHandle source = CreateDIBSection(kNoDc, &info, DIB_RGB_COLORS, &bits);
        ASSERT_NE(source, kNoBitmap);
        // Five pixels pad to 8 bytes a row. The padding is filled as well, because the comparison
        // below covers whole rows.
        for (int i = 0; i < 8 * 3; ++i) static_cast<u8*>(bits)[i] = static_cast<u8>(i);
        void* copied = nullptr;
        const BitmapHandle copy = CopyImage(source, &copied);
        ASSERT_NE(copy, kNoBitmap);
        ASSERT_NE(copied, nullptr);
        EXPECT_NE(copied, bits);
        BitmapDesc a, b;
        ASSERT_TRUE(GetObject(source, &a));
        ASSERT_TRUE(GetObject(copy, &b));
        EXPECT_EQ(b.bmWidth, a.bmWidth);
        EXPECT_EQ(b.bmHeight, a.bmHeight);
        EXPECT_EQ(b.bmWidthBytes, a.bmWidthBytes);
        EXPECT_EQ(b.bmBitsPixel, 8);
        EXPECT_EQ(std::memcmp(copied, bits, 8 * 3), 0);
        const DcHandle dc = CreateCompatibleDC(kNoDc);
        SelectObject(dc, copy);
        RgbQuad colours[2] = {};
        // The colour table is read through a context, so the copy has to be selected first.
        EXPECT_EQ(GetDIBColorTable(dc, 0, 2, colours), 2u);
        EXPECT_EQ(colours[1].rgbGreen, 20);
        // The copy is still selected here; deleting the context must release it, or its own
        // deletion below would be refused.
        DeleteDC(dc);
        // Writing to the source must leave the copy's first byte at its original 0.
        static_cast<u8*>(bits)[0] = 99;
        EXPECT_EQ(static_cast<u8*>(copied)[0], 0);
        EXPECT_TRUE(DeleteObject(source));
        EXPECT_TRUE(DeleteObject(copy));
    }
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(CopyImage(kNoBitmap, &none), kNoBitmap);
    EXPECT_EQ(none, nullptr);
}

TEST_F(GdiTest, TheDisplayIsA256ColourScreenUnlessSetToTrueColour) {
    const DcHandle dc = GetDC(kNoWindow);
    struct Case {
        int index, palette, trueColour;
    } cases[] = {{BITSPIXEL, 8, 24},    {NUMCOLORS, 20, -1},   {NUMRESERVED, 20, 0}, {SIZEPALETTE, 256, 0},
                 {LOGPIXELSX, 96, 120}, {LOGPIXELSY, 96, 120}, {HORZRES, 640, 640},  {VERTRES, 480, 480}};
    for (const Case& k : cases)
        EXPECT_EQ(GetDeviceCaps(dc, k.index), k.palette) << k.index;
    EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE);
    // The settings are shared by the whole program, so they are put back to the defaults below,
    // before the system palette is read and before other tests run.
    SetDisplaySettings({120, true});
    for (const Case& k : cases)
        EXPECT_EQ(GetDeviceCaps(dc, k.index), k.trueColour) << k.index;
    EXPECT_FALSE(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE);
    SetDisplaySettings({});
    PaletteEntry sys[256];
    EXPECT_EQ(GetSystemPaletteEntries(dc, 0, 256, sys), 256u);
    // Entry 249 is static colour 13, red, as in the table that Canvas builds.
    EXPECT_EQ(sys[249], (PaletteEntry{255, 0, 0, 0}));
    EXPECT_EQ(sys[7], (PaletteEntry{192, 192, 192, 0}));
    ReleaseDC(kNoWindow, dc);
}

TEST_F(GdiTest, WinGBitmapsAreTopDownDibs) {
    BitmapInfo info;
    ASSERT_TRUE(WinGRecommendDIBFormat(&info));
    EXPECT_EQ(info.bmiHeader.biHeight, -1);
    EXPECT_EQ(info.bmiHeader.biBitCount, 8);
    info.bmiHeader.biWidth = 6;
    info.bmiHeader.biHeight = -4;
    for (int i = 0; i < 256; ++i)
        info.bmiColors[i] = {static_cast<u8>(i), 0, 0, 0};
    const DcHandle dc = WinGCreateDC();
    void* bits = nullptr;
    const BitmapHandle bm = WinGCreateBitmap(dc, &info, &bits);
    ASSERT_NE(bm, kNoBitmap);
    BitmapInfoHeader header;
    EXPECT_EQ(WinGGetDIBPointer(bm, &header), bits);
    EXPECT_EQ(header.biWidth, 6);
    EXPECT_EQ(header.biHeight, -4);
    const BitmapHandle old = SelectObject(dc, bm);
    RgbQuad table[4];
    // Eight entries are asked for from 252, but only 252 to 255 exist, so four come back and the
    // array of four is enough.
    EXPECT_EQ(WinGGetDIBColorTable(dc, 252, 8, table), 4u);
    EXPECT_EQ(table[3].rgbBlue, 255);
    static_cast<u8*>(bits)[8] = 42; // row 1, column 0 (rows of 8 bytes)
    Canvas c(6, 4, m_Palette);
    ASSERT_TRUE(WinGBitBlt(c.Dc(), 0, 0, 6, 4, dc, 0, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
    // The same header at 24 bits is refused: these bitmaps have 8 bits a pixel.
    info.bmiHeader.biBitCount = 24;
    EXPECT_EQ(WinGCreateBitmap(kNoDc, &info, &bits), kNoBitmap);
}

// The screen: window contexts, painting and palette realisation.
class GdiScreenTest : public GdiTest {
protected:
    // Made before SetUp and destroyed after TearDown, so the palette comes and goes while the
    // desktop exists.
    testsupport::HeadlessDesktop m_Desktop;
};

TEST_F(GdiScreenTest, WindowContextsDrawOnTheVisiblePartOfTheirWindow) {
    const WindowHandle below = m_Desktop.MakeWindow({10, 10, 110, 110});
    m_Desktop.MakeWindow({60, 60, 160, 160});
    // Lets the windows finish their first painting, so the dirty area taken next is out of the way
    // and the one checked later comes from this drawing alone.
    m_Desktop.Pump();
    Screen& screen = m_Desktop.Screen();
    screen.TakeDirty();
    const u8 covered = screen.PixelAt(80, 80);
    const DcHandle dc = GetDC(below);
    SelectObject(dc, GetStockBrush(WHITE_BRUSH));
    SelectObject(dc, GetStockPen(NULL_PEN));
    Rectangle(dc, -50, -50, 500, 500);
    EXPECT_EQ(screen.PixelAt(10, 10), 255);
    // The last column of the window, one row above where the upper window begins.
    EXPECT_EQ(screen.PixelAt(109, 59), 255);
    EXPECT_EQ(screen.PixelAt(110, 30), screen.PixelAt(130, 30)); // outside the window
    EXPECT_EQ(screen.PixelAt(80, 80), covered);
    // The dirty area is one rectangle around what was drawn, so it includes the corner under the
    // upper window, though nothing changed there.
    EXPECT_EQ(screen.TakeDirty(), (Rect{10, 10, 110, 110}));
    EXPECT_TRUE(ReleaseDC(below, dc));
    EXPECT_FALSE(ReleaseDC(below, dc));
}

TEST_F(GdiScreenTest, PaintContextsCoverTheUpdateArea) {
    const WindowHandle w = m_Desktop.MakeWindow({0, 0, 100, 100});
    // The first painting has to be over, or the update area would be the whole window instead of
    // the part invalidated below.
    m_Desktop.Pump();
    testsupport::HeadlessDesktop::s_Paint = [](WindowHandle win) {
        PaintStruct ps;
        BeginPaint(win, &ps);
        const auto dc = static_cast<DcHandle>(ps.dc);
        SelectObject(dc, GetStockBrush(WHITE_BRUSH));
        SelectObject(dc, GetStockPen(NULL_PEN));
        // Asks for the whole window, so it is the context's clip that keeps the white inside the
        // update area.
        Rectangle(dc, 0, 0, 101, 101);
        EndPaint(win, &ps);
    };
    const Rect area{20, 30, 40, 35};
    InvalidateRect(w, &area, false);
    UpdateWindow(w);
    Screen& screen = m_Desktop.Screen();
    int white = 0;
    for (i32 y = 0; y < 100; ++y)
        for (i32 x = 0; x < 100; ++x)
            white += screen.PixelAt(x, y) == 255;
    // The invalidated area is 20 wide and 5 high.
    EXPECT_EQ(white, 20 * 5);
    EXPECT_EQ(screen.PixelAt(20, 30), 255);
    EXPECT_EQ(screen.PixelAt(39, 34), 255);
}

TEST_F(GdiScreenTest, ForegroundRealisationLoadsThePalette) {
    const WindowHandle w = m_Desktop.MakeWindow({0, 0, 50, 50});
    const WindowHandle other = m_Desktop.MakeWindow({100, 0, 150, 50});
    const DcHandle dc = GetDC(w);
    SelectPalette(dc, m_Palette, false);
    // The 256 system entries less the 20 static colours leave 236, entries 10 to 245, for the
    // program.
    EXPECT_EQ(RealizePalette(dc), 236u);
    PaletteEntry sys[256];
    GetSystemPaletteEntries(dc, 0, 256, sys);
    const std::vector<PaletteEntry> entries = testsupport::ProgramPaletteEntries();
    for (int i = 10; i < 246; ++i) {
        EXPECT_EQ(sys[i].red, entries[i].red);
        EXPECT_EQ(sys[i].blue, entries[i].blue);
    }
    // A reference to the running list, so the later check of its size sees notices added since.
    // The two windows hear of the change once each, in either order.
    const auto& changes = testsupport::HeadlessDesktop::s_PaletteChanges;
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].by, static_cast<WParam>(w));
    EXPECT_TRUE((changes[0].window == w && changes[1].window == other) ||
                (changes[0].window == other && changes[1].window == w));
    // Nothing is left to change, so no entries are loaded and the windows are not told again.
    EXPECT_EQ(RealizePalette(dc), 0u);
    EXPECT_EQ(changes.size(), 2u);
    // Palette colours now land on the screen as their own indexes.
    UseBrush(dc, 123);
    SelectObject(dc, GetStockPen(NULL_PEN));
    Rectangle(dc, 0, 0, 3, 3);
    EXPECT_EQ(m_Desktop.Screen().PixelAt(1, 1), 123);
    SelectObject(dc, GetStockBrush(WHITE_BRUSH));
    ReleaseDC(w, dc);

    // A palette realised in the background takes the nearest colours once the entries are all taken.
    PaletteEntry odd[2] = {{entries[123].red, entries[123].green, static_cast<u8>(entries[123].blue + 1), 4},
                           {1, 1, 1, 4}};
    const PaletteHandle second = CreatePalette(odd, 2);
    const DcHandle dc2 = GetDC(other);
    SelectPalette(dc2, second, true);
    EXPECT_EQ(RealizePalette(dc2), 0u);
    const BrushHandle b = CreateSolidBrush(PaletteIndex(0));
    SelectObject(dc2, b);
    SelectObject(dc2, GetStockPen(NULL_PEN));
    Rectangle(dc2, 0, 0, 3, 3);
    // The second window begins at column 100, so its pixel (1, 1) is at (101, 1). The palette's
    // first colour differs from entry 123 by one step of blue, which makes 123 the nearest.
    EXPECT_EQ(m_Desktop.Screen().PixelAt(101, 1), 123);
    SelectObject(dc2, GetStockBrush(WHITE_BRUSH));
    DeleteObject(b);
    ReleaseDC(other, dc2);
    DeleteObject(second);
}

TEST_F(GdiScreenTest, BackgroundRealisationTakesOnlyFreeEntries) {
    const WindowHandle w = m_Desktop.MakeWindow({0, 0, 50, 50});
    PaletteEntry three[3] = {{1, 2, 3, 4}, {4, 5, 6, 4}, {255, 255, 255, 0}};
    const PaletteHandle p = CreatePalette(three, 3);
    const DcHandle dc = GetDC(w);
    SelectPalette(dc, p, true);
    EXPECT_EQ(RealizePalette(dc), 2u); // white is already a static colour
    PaletteEntry sys[256];
    GetSystemPaletteEntries(dc, 0, 256, sys);
    // The free entries are taken from the lowest upwards, starting right after the first ten
    // static colours.
    EXPECT_EQ(sys[10], (PaletteEntry{1, 2, 3, 0}));
    EXPECT_EQ(sys[11], (PaletteEntry{4, 5, 6, 0}));
    ReleaseDC(w, dc);
    DeleteObject(p);
}

// Which system entry each palette entry lands on: a colour in use is shared (at its lowest entry, a static
// colour included) unless the entry is PC_NOCOLLAPSE in the foreground, and a colour taken earlier in the
// same realisation is shared by the entries after it.
TEST_F(GdiScreenTest, RealisationSharesTheColoursInUse) {
    const WindowHandle w = m_Desktop.MakeWindow({0, 0, 50, 50});
    // Traced in order: the first colour takes entry 10 and its repeat shares it, but the
    // PC_NOCOLLAPSE copy takes 11. White is found at 255. The next PC_NOCOLLAPSE colour takes 12,
    // which the plain one after it shares. Another PC_NOCOLLAPSE copy takes 13, and the last
    // entry, with 10, 11 and 13 to choose from, gets the lowest.
    const struct {
        PaletteEntry entry;
        u8 lands;
    } cases[] = {
        {{1, 2, 3, 0}, 10},           {{1, 2, 3, 0}, 10},   {{1, 2, 3, PC_NOCOLLAPSE}, 11},
        {{255, 255, 255, 0}, 255},    {{7, 8, 9, PC_NOCOLLAPSE}, 12}, {{7, 8, 9, 0}, 12},
        {{1, 2, 3, PC_NOCOLLAPSE}, 13}, {{1, 2, 3, 0}, 10},
    };
    std::vector<PaletteEntry> entries;
    for (const auto& c : cases) entries.push_back(c.entry);
    const PaletteHandle p = CreatePalette(entries.data(), static_cast<u16>(entries.size()));
    const DcHandle dc = GetDC(w);
    // Selected for the foreground, where PC_NOCOLLAPSE has its effect.
    SelectPalette(dc, p, false);
    RealizePalette(dc);
    SelectObject(dc, GetStockPen(NULL_PEN));
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        // A brush that names palette entry k leaves on the screen the number of the system entry
        // where k landed.
        const BrushHandle b = CreateSolidBrush(PaletteIndex(static_cast<u16>(k)));
        SelectObject(dc, b);
        Rectangle(dc, 0, 0, 3, 3);
        EXPECT_EQ(m_Desktop.Screen().PixelAt(1, 1), cases[k].lands) << k;
        // The brush leaves the context before it is deleted, so the next pass can make its own.
        SelectObject(dc, GetStockBrush(WHITE_BRUSH));
        DeleteObject(b);
    }
    ReleaseDC(w, dc);
    DeleteObject(p);
}

} // namespace
