/*
 * Checks how slates copy, draw, grey, fill and scroll pixels, between off-screen bitmaps and
 * windows on a simulated desktop. A test usually fills a source with numbered pixels and a
 * destination with one background value, makes a call, then reads the bitmap or screen back.
 * Rectangles given to slates are in logical coordinates, while the reading helpers count from the
 * bitmap's or window's corner. Palette, transparent index and bitmap direction come from the
 * shared host object, so they are set before the slates that depend on them are used.
 */
#include "graphics/dib.h"
#include "graphics/offscreen_slate.h"
#include "graphics/palette_map.h"
#include "graphics/window_slate.h"
#include "graphics_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace {

using graphics_test::Pixels;

class CopyTest : public graphics_test::GraphicsTest {
protected:
    // Pixel (x, y) of a numbered slate.
    static u8 Number(i32 x, i32 y) { return static_cast<u8>(10 + (y * 7 + x) % 230); }
    // Numbers run from 10 to 239: (0, 0) gives 10, (1, 0) gives 11 and (0, 1) gives 17. The value
    // 1 never occurs, so tests use it as background and count the pixels that are no longer 1 as
    // copied.
    static void NumberAll(QVCOffscreenSlate& s) {
        const Pixels px(s);
        for (i32 y = 0; y < px.Height(); ++y)
            for (i32 x = 0; x < px.Width(); ++x)
                *px.At(x, y) = Number(x, y);
    }
};

TEST_F(CopyTest, OffscreenCopiesClipToTheDestination) {
    QVCOffscreenSlate src(40, 30);
    NumberAll(src);
    // Areas are not stretched. A 10 by 10 block placed at (35, 25) keeps 5 by 5 = 25 pixels in a
    // 40 by 30 bitmap, and a 100 by 50 source area going into 20 by 20 is cut to 400 pixels.
    struct Case {
        QVCRect from, to;
        u16 result;
        int changed;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, 1, 100},
        {{0, 0, 10, 10}, {50, 50, 60, 60}, 0, 0},  // wholly outside the bitmap
        {{0, 0, 10, 10}, {35, 25, 45, 35}, 1, 25}, // partly
        {{0, 0, 100, 50}, {0, 0, 20, 20}, 1, 400}, // the smaller block
    };
    for (const Case& c : cases) {
        QVCOffscreenSlate dst(40, 30);
        const Pixels px(dst);
        px.Fill(1);
        EXPECT_EQ(dst.CopyFrom(&src, &c.from, &c.to, 0), c.result) << c.to.left;
        EXPECT_EQ(40 * 30 - px.Count(1), c.changed) << c.to.left;
        if (c.changed) {
            EXPECT_EQ(px.Index(c.to.left, c.to.top), Number(c.from.left, c.from.top));
        }
    }
    // The destination's clip region cuts too.
    QVCOffscreenSlate dst(40, 30);
    const Pixels px(dst);
    px.Fill(1);
    dst.GetDrawState()->SetClipRect(QVCRect(0, 0, 3, 3));
    EXPECT_EQ(dst.CopyFrom(&src, nullptr, nullptr, 0), 1);
    // The 3 by 3 region receives 10 to 12, 17 to 19 and 24 to 26, so 10 shows up at one pixel, the
    // corner.
    EXPECT_EQ(px.Bounds(Number(0, 0)), QVCRect(0, 0, 1, 1));
    EXPECT_EQ(40 * 30 - px.Count(1), 9);
}

TEST_F(CopyTest, BothAreasDefaultToTheSourcesLogicalRectangle) {
    // The last two arguments place the slate's logical corner at (20, 20). With no rectangles
    // given, the destination area is taken as (20, 20, 30, 30) too, hence 100 pixels at that
    // offset.
    QVCOffscreenSlate src(10, 10, 20, 20);
    NumberAll(src);
    QVCOffscreenSlate dst(40, 40);
    const Pixels px(dst);
    px.Fill(1);
    EXPECT_EQ(dst.CopyFrom(&src, nullptr, nullptr, 0), 1);
    EXPECT_EQ(px.Bounds(Number(0, 0)).GetTopLeft(), QVCPoint(20, 20));
    EXPECT_EQ(40 * 40 - px.Count(1), 100);
    EXPECT_EQ(dst.CopyFrom(nullptr, nullptr, nullptr, 0), 0);
}

TEST_F(CopyTest, TransparentCopiesUseTheTransparentIndex) {
    m_Host.m_Transparent = 42;
    QVCOffscreenSlate src(4, 1);
    const Pixels sp(src);
    *sp.At(0, 0) = 42;
    *sp.At(1, 0) = 43;
    *sp.At(2, 0) = 42;
    *sp.At(3, 0) = 44;
    QVCOffscreenSlate dst(4, 1);
    const Pixels dp(dst);
    dp.Fill(1);
    EXPECT_EQ(dst.CopyFrom(&src, nullptr, nullptr, 1), 1);
    // Index 42 marks the see-through pixels, so the background 1 must survive at x = 0 and 2.
    const u8 want[4] = {1, 43, 1, 44};
    for (i32 x = 0; x < 4; ++x)
        EXPECT_EQ(dp.Index(x, 0), want[x]);
}

TEST_F(CopyTest, BitmapsDrawWithAnOriginAndAPalette) {
    QVCOffscreenSlate picture(100, 100);
    NumberAll(picture);
    QVCOffscreenSlate dst(200, 200);
    const Pixels px(dst);
    px.Fill(1);
    const QVCDibHandle bitmap = picture.GetBitmap();
    // Starting at (10, 10) leaves 90 by 90 of the 100 by 100 picture, which lands at the corner of
    // the rectangle; its first pixel is 10 + 80 = 90.
    EXPECT_EQ(
        DrawBitmapWithPalette(&dst, QVCRect(0, 0, 200, 200), bitmap, QVCPoint(10, 10), m_Host.m_Palette, 0),
        1);
    EXPECT_EQ(200 * 200 - px.Count(1), 90 * 90);
    EXPECT_EQ(px.Index(0, 0), Number(10, 10));
    EXPECT_EQ(DrawBitmapWithPalette(nullptr, QVCRect(), bitmap, QVCPoint(), m_Host.m_Palette, 0), 0);
    EXPECT_EQ(DrawBitmapWithPalette(&dst, QVCRect(), QVCDibHandle(), QVCPoint(), m_Host.m_Palette, 0), 0);
    px.Fill(1);
    const QVCRect from(5, 5, 15, 15), to(100, 100, 110, 110);
    EXPECT_EQ(dst.DrawBitmap(bitmap, &from, &to, 0), 1);
    EXPECT_EQ(px.Index(100, 100), Number(5, 5));
    EXPECT_EQ(200 * 200 - px.Count(1), 100);
}

TEST_F(CopyTest, GreyingTwentyFourBitPixels) {
    struct Case {
        u8 r, g, b, grey;
    } cases[] = {{255, 255, 255, 170}, {0, 0, 0, 0}, {100, 150, 200, 105}, {255, 0, 0, 57}};
    QVCOffscreenSlate slate(nullptr, 4, 2, 1);
    const Pixels px(slate);
    for (int i = 0; i < 4; ++i) {
        u8* p = px.At(i, 0);
        // Pixels of 24 bits are stored blue first, then green and red.
        p[0] = cases[i].b;
        p[1] = cases[i].g;
        p[2] = cases[i].r;
        p = px.At(i, 1);
        p[0] = p[1] = p[2] = 7;
    }
    const QVCRect row(0, 0, 4, 1);
    EXPECT_EQ(slate.GreyRect(&row, nullptr), 1);
    for (int i = 0; i < 4; ++i) {
        const u32 v = cases[i].grey;
        EXPECT_EQ(px.Rgb(i, 0), (v << 16) | (v << 8) | v) << i;
        EXPECT_EQ(px.Rgb(i, 1), 0x070707u);
    }
}

TEST_F(CopyTest, GreyingEightBitPixelsThroughATable) {
    for (bool wing : {true, false}) { // top-down and bottom-up bitmaps
        m_Host.m_UseWinG = wing;
        QVCOffscreenSlate slate(8, 8, 100, 100);
        NumberAll(slate);
        const Pixels px(slate);
        u16 identity[256];
        for (int i = 0; i < 256; ++i)
            identity[i] = static_cast<u16>(i | 0x1200); // only the low byte counts
        const QVCRect all(100, 100, 108, 108);
        EXPECT_EQ(slate.GreyRect(&all, identity), 1);
        for (i32 y = 0; y < 8; ++y)
            for (i32 x = 0; x < 8; ++x)
                ASSERT_EQ(px.Index(x, y), Number(x, y));
        u16 table[256];
        ASSERT_EQ(BuildPaletteMapTable(m_Host.m_Palette, kMapInactiveGrey, 0, 0, table), 1);
        // In bitmap terms this is columns 2 and 3 from row 1 down; the bottom of 200 would be row
        // 100 and is cut at 8.
        const QVCRect part(102, 101, 104, 200); // cut by the slate
        EXPECT_EQ(slate.GreyRect(&part, table), 1);
        for (i32 y = 0; y < 8; ++y)
            for (i32 x = 0; x < 8; ++x) {
                const bool greyed = x >= 2 && x < 4 && y >= 1;
                ASSERT_EQ(px.Index(x, y), greyed ? static_cast<u8>(table[Number(x, y)]) : Number(x, y))
                    << x << y;
            }
    }
    QVCOffscreenSlate none;
    const QVCRect r(0, 0, 1, 1);
    EXPECT_EQ(none.GreyRect(&r, nullptr), 0);
}

// Window slates, on a desktop whose screen shows the program palette.
class WindowCopyTest : public CopyTest {
protected:
    void SetUp() override {
        CopyTest::SetUp();
        m_Window = m_Desktop.MakeWindow({20, 10, 120, 70});
        m_Desktop.Pump();
        const plat::DcHandle dc = plat::GetDC(m_Window);
        // Selecting and realizing the program palette lines screen indexes up with the slate's, so
        // later tests can compare pixel values directly.
        plat::SelectPalette(dc, m_Host.m_Palette, false);
        plat::RealizePalette(dc);
        plat::ReleaseDC(m_Window, dc);
    }
    // The window's corner is at (20, 10) on the screen, so window pixel (5, 6) is read at (25,
    // 16).
    u8 Screen(i32 x, i32 y) { return m_Desktop.Screen().PixelAt(20 + x, 10 + y); }

    testsupport::HeadlessDesktop m_Desktop;
    plat::WindowHandle m_Window = plat::kNoWindow;
};

TEST_F(WindowCopyTest, OffscreenToWindowAndBack) {
    QVCOffscreenSlate src(30, 20);
    NumberAll(src);
    QVCWindowSlate window(m_Window, 0, 0);
    EXPECT_EQ(window.GetLogicalRect(), QVCRect(0, 0, 100, 60));
    EXPECT_EQ(window.GetBitsPerPixel(), 8);
    const QVCRect to(5, 6, 35, 26);
    EXPECT_EQ(window.CopyFrom(&src, nullptr, &to, 0), 1);
    for (i32 y = 0; y < 20; ++y)
        for (i32 x = 0; x < 30; ++x)
            ASSERT_EQ(Screen(5 + x, 6 + y), Number(x, y));
    // And back into a slate with a logical origin.
    QVCOffscreenSlate back(30, 20, 5, 6);
    const Pixels px(back);
    // The slate's logical corner is (5, 6), so the same rectangle names the window area and the
    // whole bitmap. Pixels reads from the bitmap's own corner, and the numbers start at (0, 0)
    // again.
    EXPECT_EQ(back.CopyFrom(&window, &to, &to, 0), 1);
    for (i32 y = 0; y < 20; ++y)
        for (i32 x = 0; x < 30; ++x)
            ASSERT_EQ(px.Index(x, y), Number(x, y));
    // Window to window.
    const QVCRect again(50, 30, 80, 50);
    EXPECT_EQ(window.CopyFrom(&window, &to, &again, 0), 1);
    EXPECT_EQ(Screen(50, 30), Number(0, 0));
}

TEST_F(WindowCopyTest, GrabbingTheWindowTouchesOnlyTheDestinationRectangle) {
    // The program palette of this test holds the shown colours in reverse order, so the screen's indexes
    // are not the palette's.
    std::vector<plat::PaletteEntry> reversed = testsupport::ProgramPaletteEntries();
    // Entry i moves to 255 - i for 10 to 245, so 77 goes to 178. The ten entries at each end stay
    // where they are.
    std::reverse(reversed.begin() + 10, reversed.begin() + 246);
    const plat::PaletteHandle shown = m_Host.m_Palette;
    m_Host.m_Palette = plat::CreatePalette(reversed.data(), 256);
    for (bool wing : {true, false}) {
        m_Host.m_UseWinG = wing;
        QVCWindowSlate window(m_Window, 0, 0);
        QVCOffscreenSlate slate(20, 20);
        const Pixels px(slate);
        px.Fill(100);
        for (i32 y = 0; y < 60; ++y)
            for (i32 x = 0; x < 100; ++x)
                m_Desktop.Screen().Row(10 + y)[20 + x] = 77;
        const QVCRect from(0, 0, 5, 5), to(10, 10, 15, 15);
        EXPECT_EQ(slate.CopyFrom(&window, &from, &to, 0), 1);
        // Screen index 77 shows entry 77 of the first palette, which is entry 255 - 77 of this one.
        EXPECT_EQ(px.Bounds(255 - 77), QVCRect(10, 10, 15, 15));
        EXPECT_EQ(px.Count(100), 400 - 25);
    }
    plat::DeleteObject(m_Host.m_Palette);
    m_Host.m_Palette = shown;
}

TEST_F(WindowCopyTest, TransparentCopiesOntoAWindowKeepWhatItShows) {
    m_Host.m_Transparent = 200;
    QVCWindowSlate window(m_Window, 0, 0);
    const QVCRect all = window.GetLogicalRect();
    window.FillRect(&all, Colour(90));
    QVCOffscreenSlate sprite(10, 10);
    const Pixels px(sprite);
    px.Fill(200);
    for (i32 i = 0; i < 10; ++i)
        *px.At(i, i) = 91;
    const QVCRect to(40, 20, 50, 30);
    EXPECT_EQ(window.CopyFrom(&sprite, nullptr, &to, 1), 1);
    for (i32 y = 0; y < 10; ++y)
        for (i32 x = 0; x < 10; ++x)
            ASSERT_EQ(Screen(40 + x, 20 + y), x == y ? 91 : 90);
}

// A transparent copy onto a window leaves the screen exactly as composing it does: the window's pixels
// copied into an 8-bit slate, the source keyed over them there, the slate copied back.
TEST_F(WindowCopyTest, TransparentCopiesToAWindowMatchComposingThemInASlate) {
    struct Case {
        const char* what;
        plat::Rect window;
        plat::Rect cover; // a window above it, or empty
        QVCRect from, to;
        bool ownPalette; // the copy's palette shows only some of the screen's colours
        bool wing;       // false: a bottom-up source
    };
    const Case cases[] = {
        {"visible", {20, 10, 120, 70}, {}, QVCRect(0, 0, 30, 20), QVCRect(5, 6, 35, 26), false, true},
        {"covered in part",
         {20, 10, 120, 70},
         {50, 20, 70, 40},
         QVCRect(0, 0, 30, 20),
         QVCRect(25, 5, 55, 25),
         false,
         true},
        {"off the screen's left and top",
         {-40, -8, 60, 52},
         {},
         QVCRect(0, 0, 30, 20),
         QVCRect(30, 0, 60, 20),
         false,
         true},
        {"off the screen's right and bottom",
         {600, 440, 700, 500},
         {0, 0, 620, 450},
         QVCRect(0, 0, 30, 20),
         QVCRect(10, 15, 40, 35),
         false,
         false},
        {"source beyond its picture",
         {20, 10, 120, 70},
         {},
         QVCRect(-5, -3, 25, 17),
         QVCRect(5, 6, 35, 26),
         false,
         true},
        {"destination smaller than the source",
         {20, 10, 120, 70},
         {},
         QVCRect(2, 1, 32, 21),
         QVCRect(5, 6, 15, 14),
         false,
         false},
        {"source smaller than the destination",
         {20, 10, 120, 70},
         {},
         QVCRect(0, 0, 8, 5),
         QVCRect(5, 6, 35, 26),
         false,
         true},
        {"a palette that does not show the screen",
         {20, 10, 120, 70},
         {30, 30, 40, 90},
         QVCRect(-2, 0, 30, 20),
         QVCRect(5, 6, 35, 26),
         true,
         true},
        {"that palette, bottom-up and covered",
         {20, 10, 120, 70},
         {0, 0, 40, 30},
         QVCRect(0, 0, 30, 20),
         QVCRect(5, 6, 35, 26),
         true,
         false},
    };
    m_Host.m_Transparent = 200;
    std::vector<plat::PaletteEntry> few(40);
    // Red climbs by 6 and green falls by 5 with each entry, so the 40 colours are distinct; the
    // last is (234, 60, 117).
    for (std::size_t i = 0; i < few.size(); ++i)
        few[i] = {static_cast<u8>(i * 6), static_cast<u8>(255 - i * 5), static_cast<u8>(i * 3), 0};
    const plat::PaletteHandle program = m_Host.m_Palette, own = plat::CreatePalette(few.data(), 40);
    plat::Screen& screen = m_Desktop.Screen();
    for (const Case& c : cases) {
        const plat::WindowHandle target = m_Desktop.MakeWindow(c.window);
        const plat::WindowHandle cover = c.cover.IsEmpty() ? plat::kNoWindow : m_Desktop.MakeWindow(c.cover);
        m_Desktop.Pump();
        m_Host.m_Palette = c.ownPalette ? own : program;
        m_Host.m_UseWinG = c.wing;
        // Every screen value somewhere, and a source of the key and other values.
        for (i32 y = 0; y < screen.Height(); ++y)
            for (i32 x = 0; x < screen.Width(); ++x)
                screen.Row(y)[x] = static_cast<u8>(x * 7 + y * 13);
        // The pattern steps by 7 along a row, and as 7 and 256 share no factor, 256 neighbouring
        // pixels hold each value once. This copy of it is what both ways of drawing start from.
        const std::vector<u8> before(screen.Pixels(), screen.Pixels() + screen.Width() * screen.Height());
        QVCOffscreenSlate source(30, 20);
        const Pixels px(source);
        // The key 200 falls on each third pixel and moves back by one per row, so keyed and solid
        // pixels mix along rows and columns.
        for (i32 y = 0; y < 20; ++y)
            for (i32 x = 0; x < 30; ++x)
                *px.At(x, y) = (x + y) % 3 == 0 ? 200 : static_cast<u8>(x * 9 + y * 5);

        {
            // This way gives the expected picture. The window's pixels have to be in the work
            // slate before the source is keyed over them, since the last copy is opaque and writes
            // the whole block back. The work slate has the size of the source area, which in some
            // cases differs from the destination's.
            QVCWindowSlate window(target, 0, 0);
            QVCOffscreenSlate work(c.from.Width(), c.from.Height());
            const QVCRect t = work.GetDeviceRect();
            ASSERT_EQ(work.CopyFromWindowSlate(&window, &c.to, &t, 0), 1) << c.what;
            ASSERT_EQ(work.CopyFromOffscreenSlate(&source, &c.from, &t, 1), 1) << c.what;
            ASSERT_EQ(window.CopyFromOffscreenSlate(&work, &t, &c.to, 0), 1) << c.what;
        }
        const std::vector<u8> composed(screen.Pixels(), screen.Pixels() + before.size());
        // If neither way drew anything the final comparison would hold without proving anything,
        // so the composed screen must differ from the start.
        ASSERT_NE(composed, before) << c.what;
        // The screen goes back to its starting pixels, as a keyed copy onto the composed picture
        // would hide pixels it failed to draw.
        std::copy(before.begin(), before.end(), screen.Pixels());
        {
            QVCWindowSlate window(target, 0, 0);
            EXPECT_EQ(window.CopyFromOffscreenSlate(&source, &c.from, &c.to, 1), 1) << c.what;
        }
        const std::vector<u8> keyed(screen.Pixels(), screen.Pixels() + before.size());
        EXPECT_EQ(keyed, composed) << c.what;
        if (cover != plat::kNoWindow) plat::DestroyWindow(cover);
        plat::DestroyWindow(target);
    }
    // The host must stop using the small palette before that is deleted.
    m_Host.m_Palette = program;
    m_Host.m_UseWinG = true;
    plat::DeleteObject(own);
}

TEST_F(WindowCopyTest, GreyingAWindowArea) {
    QVCWindowSlate window(m_Window, 0, 0);
    const QVCRect all = window.GetLogicalRect();
    window.FillRect(&all, Colour(255));
    u16 table[256];
    ASSERT_EQ(BuildPaletteMapTable(m_Host.m_Palette, kMapInactiveGrey, 0, 0, table), 1);
    const QVCRect area(10, 10, 30, 20);
    EXPECT_EQ(window.GreyRect(&area, table), 1);
    // White greys to 170, which shows as the entry nearest (170, 170, 170).
    const u8 grey = static_cast<u8>(plat::GetNearestPaletteIndex(m_Host.m_Palette, plat::Rgb(170, 170, 170)));
    // Right and bottom edges are exclusive: (29, 19) is the last pixel greyed, while column 30 and
    // column 9 stay white.
    EXPECT_EQ(Screen(10, 10), grey);
    EXPECT_EQ(Screen(29, 19), grey);
    EXPECT_EQ(Screen(30, 19), 255);
    EXPECT_EQ(Screen(9, 10), 255);
}

TEST_F(WindowCopyTest, InvalidateRepaintsAtOnce) {
    int paints = 0;
    testsupport::HeadlessDesktop::s_Paint = [&](plat::WindowHandle w) {
        ++paints;
        plat::PaintStruct ps;
        // As in Win32, BeginPaint clears the area waiting to be painted; without it the window
        // would still count as needing paint.
        plat::BeginPaint(w, &ps);
        plat::EndPaint(w, &ps);
    };
    QVCWindowSlate window(m_Window, 0, 0);
    const QVCRect outside(200, 200, 300, 300);
    // The window is 100 by 60, so this rectangle misses it: the answer is 0 and no paint is made.
    EXPECT_EQ(window.Invalidate(&outside, 1), 0);
    EXPECT_EQ(paints, 0);
    const QVCRect part(90, 50, 200, 200);
    // Cut to the window this leaves (90, 50) to (100, 60). No messages are pumped here, so the
    // count shows the paint ran inside the call.
    EXPECT_EQ(window.Invalidate(&part, 0), 1);
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(window.Invalidate(nullptr, 0), 1);
    EXPECT_EQ(paints, 2);
}

TEST_F(WindowCopyTest, BackgroundIsTheTransparentIndexColour) {
    m_Host.m_Transparent = 222;
    QVCWindowSlate window(m_Window, 0, 0);
    // A brush colour of its own lets the test see that the fill leaves the slate's brush as it
    // found it.
    window.GetDrawState()->SetBrushColour(Colour(3));
    FillSlateWithBackground(&window);
    EXPECT_EQ(Screen(0, 0), 222);
    EXPECT_EQ(Screen(99, 59), 222);
    EXPECT_EQ(window.GetDrawState()->m_Brush.m_Colour, Colour(3));
    QVCOffscreenSlate off(5, 5);
    FillSlateWithBackground(&off);
    EXPECT_EQ(Pixels(off).Count(222), 25);
}

TEST_F(WindowCopyTest, ScrollingAWindowArea) {
    QVCWindowSlate window(m_Window, 0, 0);
    const QVCRect all = window.GetLogicalRect();
    window.FillRect(&all, Colour(60));
    const QVCRect stripe(0, 0, 100, 5);
    window.FillRect(&stripe, Colour(61));
    QVCRect uncovered;
    const QVCRect area(0, 0, 100, 40);
    // Moving down by 10 takes the stripe from rows 0 to 4 to rows 10 to 14 and uncovers the top 10
    // rows. Row 45 lies below the area and keeps its colour.
    EXPECT_EQ(window.Scroll(0, 10, &area, &uncovered), 1);
    EXPECT_EQ(uncovered, QVCRect(0, 0, 100, 10));
    EXPECT_EQ(Screen(0, 10), 61);
    EXPECT_EQ(Screen(0, 14), 61);
    EXPECT_EQ(Screen(0, 15), 60);
    EXPECT_EQ(Screen(0, 45), 60);
}

} // namespace
