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
    EXPECT_EQ(px.Bounds(Number(0, 0)), QVCRect(0, 0, 1, 1));
    EXPECT_EQ(40 * 30 - px.Count(1), 9);
}

TEST_F(CopyTest, BothAreasDefaultToTheSourcesLogicalRectangle) {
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
        plat::SelectPalette(dc, m_Host.m_Palette, false);
        plat::RealizePalette(dc);
        plat::ReleaseDC(m_Window, dc);
    }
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
        plat::BeginPaint(w, &ps);
        plat::EndPaint(w, &ps);
    };
    QVCWindowSlate window(m_Window, 0, 0);
    const QVCRect outside(200, 200, 300, 300);
    EXPECT_EQ(window.Invalidate(&outside, 1), 0);
    EXPECT_EQ(paints, 0);
    const QVCRect part(90, 50, 200, 200);
    EXPECT_EQ(window.Invalidate(&part, 0), 1);
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(window.Invalidate(nullptr, 0), 1);
    EXPECT_EQ(paints, 2);
}

TEST_F(WindowCopyTest, BackgroundIsTheTransparentIndexColour) {
    m_Host.m_Transparent = 222;
    QVCWindowSlate window(m_Window, 0, 0);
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
    EXPECT_EQ(window.Scroll(0, 10, &area, &uncovered), 1);
    EXPECT_EQ(uncovered, QVCRect(0, 0, 100, 10));
    EXPECT_EQ(Screen(0, 10), 61);
    EXPECT_EQ(Screen(0, 14), 61);
    EXPECT_EQ(Screen(0, 15), 60);
    EXPECT_EQ(Screen(0, 45), 60);
}

} // namespace
