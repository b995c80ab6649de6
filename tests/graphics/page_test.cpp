/*
 * Draws a page on a window slate and checks each screen pixel against a model kept in plain
 * memory. Every drawing call is followed by the same change made to the model by hand, in the same
 * order, since later shapes may cover or combine with earlier ones. The model holds palette
 * indexes; a few points are then also compared as colours in the presented frame.
 */
#include "graphics/offscreen_slate.h"
#include "graphics/window_slate.h"
#include "graphics_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using graphics_test::Pixels;

// A full page composed on a window slate, against a model of the screen drawn by hand.
class PageTest : public graphics_test::GraphicsTest {
protected:
    static constexpr i32 kW = 640, kH = 480;

    void SetUp() override {
        // The base fixture goes first: it creates the palette that is selected and realized below.
        GraphicsTest::SetUp();
        // This index is both the page background and the sprite's see-through value further down.
        m_Host.m_Transparent = 200;
        m_Window = m_Desktop.MakeWindow({0, 0, kW, kH});
        m_Desktop.Pump();
        const plat::DcHandle dc = plat::GetDC(m_Window);
        plat::SelectPalette(dc, m_Host.m_Palette, false);
        plat::RealizePalette(dc);
        plat::ReleaseDC(m_Window, dc);
        m_Model.assign(static_cast<size_t>(kW) * kH, 0);
    }

    // Right and bottom are excluded, and parts outside the page are cut off. With xorIt the value
    // is combined with the index already there, so the result depends on what was filled before.
    void Fill(i32 l, i32 t, i32 r, i32 b, u8 v, bool xorIt = false) {
        for (i32 y = std::max(t, 0); y < std::min(b, kH); ++y)
            for (i32 x = std::max(l, 0); x < std::min(r, kW); ++x) {
                u8& p = m_Model[static_cast<size_t>(y) * kW + x];
                p = xorIt ? static_cast<u8>(p ^ v) : v;
            }
    }
    void Set(i32 x, i32 y, u8 v) { Fill(x, y, x + 1, y + 1, v); }

    testsupport::HeadlessDesktop m_Desktop;
    plat::WindowHandle m_Window = plat::kNoWindow;
    std::vector<u8> m_Model;
};

TEST_F(PageTest, FillsCopiesAndLinesComposeThePage) {
    QVCWindowSlate page(m_Window, 0, 0);
    ASSERT_EQ(page.GetLogicalRect(), QVCRect(0, 0, kW, kH));

    FillSlateWithBackground(&page);
    Fill(0, 0, kW, kH, 200);

    for (i32 i = 0; i < 10; ++i) {
        const QVCRect r(i * 60 + 10, 20, i * 60 + 60, 100);
        page.FillRect(&r, Colour(20 + i));
        Fill(r.left, r.top, r.right, r.bottom, static_cast<u8>(20 + i));
    }

    const QVCRect thin(10, 120, 300, 200);
    page.FrameRect(&thin, Colour(40));
    // A frame lies inside its rectangle: the bottom edge of one ending at 200 is row 199. The side
    // strips leave out the corner rows, which the top and bottom strips have set.
    Fill(10, 120, 300, 121, 40);
    Fill(10, 199, 300, 200, 40);
    Fill(10, 121, 11, 199, 40);
    Fill(299, 121, 300, 199, 40);
    QVCPen thick;
    thick.m_Width = 4;
    thick.m_Colour = Colour(41);
    page.GetDrawState()->SetPen(thick);
    const QVCRect wide(20, 130, 120, 190);
    page.DrawFrame(&wide);
    // The 4-pixel pen also stays inside the rectangle, so the top edge covers rows 130 to 133 and
    // the bottom edge rows 186 to 189.
    Fill(20, 130, 120, 134, 41);
    Fill(20, 186, 120, 190, 41);
    Fill(20, 134, 24, 186, 41);
    Fill(116, 134, 120, 186, 41);
    page.GetDrawState()->SetPen(QVCPen());

    page.DrawLineColoured(0, 250, kW, 250, Colour(50));
    Fill(0, 250, kW, 251, 50);
    page.DrawLineColoured(320, 0, 320, 10, Colour(51));
    Fill(320, 0, 321, 10, 51);
    page.DrawLineColoured(0, 260, 100, 360, Colour(52));
    // A line leaves out its end point: from (0, 260) to (100, 360) the last pixel set is (99,
    // 359).
    for (i32 i = 0; i < 100; ++i)
        Set(i, 260 + i, 52);
    const QVCPoint zigzag[4] = {{200, 270}, {240, 270}, {240, 290}, {280, 290}};
    page.GetDrawState()->SetPenColour(Colour(53));
    page.DrawPolyline(zigzag, 4);
    // Each joint belongs to the segment that starts there, so (240, 270) is set by the second one,
    // and the final point (280, 290) is not drawn.
    Fill(200, 270, 240, 271, 53);
    Fill(240, 270, 241, 290, 53);
    Fill(240, 290, 280, 291, 53);

    // A picture copied opaquely, then part of it again through DrawBitmap once no slate holds it.
    QVCDibHandle bitmap;
    {
        QVCOffscreenSlate picture(200, 100);
        const Pixels pp(picture);
        for (i32 y = 0; y < 100; ++y)
            for (i32 x = 0; x < 200; ++x)
                *pp.At(x, y) = static_cast<u8>(10 + (x + 3 * y) % 180);
        const QVCRect at(400, 120, 600, 220);
        EXPECT_EQ(page.CopyFrom(&picture, nullptr, &at, 0), 1);
        for (i32 y = 0; y < 100; ++y)
            for (i32 x = 0; x < 200; ++x)
                Set(400 + x, 120 + y, static_cast<u8>(10 + (x + 3 * y) % 180));
        bitmap = picture.GetBitmap();
        // The bitmap is drawn and deleted after this block, so it has to outlive the slate.
        // Attaching it back releases the slate's hold on it and leaves the deletion to the test.
        picture.Attach(bitmap.m_Bitmap, bitmap.m_Bits, bitmap.m_TopDown);
    }
    const QVCRect part(50, 50, 100, 80), there(500, 300, 550, 330);
    EXPECT_EQ(page.DrawBitmap(bitmap, &part, &there, 0), 1);
    // The model repeats the picture's formula, shifted by the source corner: the first pixel is
    // (50 + 3 * 50) % 180 + 10 = 30.
    for (i32 y = 0; y < 30; ++y)
        for (i32 x = 0; x < 50; ++x)
            Set(500 + x, 300 + y, static_cast<u8>(10 + (50 + x + 3 * (50 + y)) % 180));
    plat::DeleteObject(bitmap.m_Bitmap);

    // A sprite on a transparent background.
    QVCOffscreenSlate sprite(40, 40);
    const Pixels sp(sprite);
    sp.Fill(200);
    for (i32 i = 0; i < 40; ++i) {
        *sp.At(i, i) = 60;
        *sp.At(39 - i, i) = 61;
    }
    const QVCRect spriteAt(100, 300, 140, 340);
    EXPECT_EQ(page.CopyFrom(&sprite, nullptr, &spriteAt, 1), 1);
    // Only the diagonals enter the model, as pixels of index 200 are to leave the page as it was.
    // With an even size the two never meet, so their order does not matter.
    for (i32 i = 0; i < 40; ++i) {
        Set(100 + i, 300 + i, 60);
        Set(100 + 39 - i, 300 + i, 61);
    }

    // Clipped to the left half of the bottom band.
    {
        // The clip has to end with this block, or the fill across the full width below would be
        // cut off.
        QVCSavedDrawState saved(&page);
        page.GetDrawState()->SetClipRect(QVCRect(0, 400, 320, 480));
        const QVCRect band(0, 400, kW, kH);
        page.FillRect(&band, Colour(70));
        Fill(0, 400, 320, kH, 70);
    }
    // An exclusive-or fill over the grid of fills and the background.
    page.GetDrawState()->SetDrawMode(QVCDrawState::kDrawXor);
    const QVCRect across(0, 50, kW, 60);
    page.FillRect(&across, Colour(0x0F));
    // Works on indexes, not colours: background 200 becomes 199, and the first fill's 20 becomes
    // 27.
    Fill(0, 50, kW, 60, 0x0F, true);
    page.GetDrawState()->SetDrawMode(QVCDrawState::kDrawCopy);

    const plat::Screen& screen = m_Desktop.Screen();
    int wrong = 0;
    for (i32 y = 0; y < kH; ++y)
        for (i32 x = 0; x < kW; ++x) {
            const u8 want = m_Model[static_cast<size_t>(y) * kW + x];
            // Every mismatch is counted, but only the first five are described, to keep a failure
            // readable.
            if (screen.PixelAt(x, y) != want && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(screen.PixelAt(x, y)) << ", not "
                              << int(want);
        }
    EXPECT_EQ(wrong, 0);

    // What the backend shows is the model in the program palette's colours.
    plat::PresentScreen();
    const plat::HeadlessBackend& shown = m_Desktop.Backend();
    ASSERT_EQ(shown.FrameWidth(), kW);
    // The points fall on the background, the copied picture, the sprite and the clipped band, with
    // model values 200, 50, 60 and 70.
    for (const QVCPoint& p : {QVCPoint(5, 5), QVCPoint(410, 130), QVCPoint(100, 300), QVCPoint(10, 470)}) {
        const QVCColour c = Colour(m_Model[static_cast<size_t>(p.y) * kW + p.x]);
        EXPECT_EQ(shown.FramePixel(p.x, p.y),
                  0xFF000000u | (u32{c.red} << 16) | (u32{c.green} << 8) | c.blue);
    }
}

} // namespace
