/*
 * Exercises QVCOffscreenSlate by drawing on small slates and reading the resulting bitmap bytes. A
 * drawing test usually sets a mapping, opens a Pixels view of the slate, clears it to 0, draws
 * with Colour(n) and then looks for index n. Later tests follow the device context: it comes from
 * a pool of limited size or belongs to the slate, depending on m_Host.m_UseWinG when the slate is
 * made. m_Presenter collects the messages shown when the pool runs out. The last tests cover
 * bitmap layout and attaching a bitmap made elsewhere.
 */
#include "graphics/dib.h"
#include "graphics/offscreen_slate.h"
#include "graphics/wing_dc_pool.h"
#include "graphics_fixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using graphics_test::Pixels;

class SlateTest : public graphics_test::GraphicsTest {};

// Right and bottom edges are excluded, so a fill from 10 to 20 covers ten pixels and one from 10
// to 10 covers none.
TEST_F(SlateTest, FillsCoverRightMinusLeftPixels) {
    struct Case {
        QVCRect mapping; // logical rectangle of a 64 x 64 slate
        QVCRect fill;
        QVCRect covered;
    } cases[] = {
        {{0, 0, 64, 64}, {10, 10, 20, 20}, {10, 10, 20, 20}},
        {{0, 0, 64, 64}, {10, 10, 10, 10}, {}},
        {{100, 50, 164, 114}, {100, 50, 104, 52}, {0, 0, 4, 2}}, // a logical origin
        {{0, 0, 32, 32}, {1, 1, 3, 2}, {2, 2, 6, 4}},            // scale 2
        {{0, 0, 64, 64}, {-10, 60, 5, 90}, {0, 60, 5, 64}},      // cut by the bitmap
    };
    // The mapping turns logical into device units before filling. In the fourth case 32 logical
    // units span 64 pixels, so {1, 1, 3, 2} becomes {2, 2, 6, 4}; in the third the origin (100,
    // 50) is taken off first.
    for (const Case& c : cases) {
        QVCOffscreenSlate slate(64, 64);
        slate.SetMapping(QVCRect(0, 0, 64, 64), c.mapping);
        const Pixels px(slate);
        px.Fill(0);
        slate.FillRect(&c.fill, Colour(100));
        // For the empty fill the expected rectangle is the default one, so Bounds has to answer
        // that when no pixel has the index.
        EXPECT_EQ(px.Bounds(100), c.covered) << c.fill.left;
        EXPECT_EQ(px.Count(100), c.covered.Width() * c.covered.Height());
        // The brush colour is the state's again.
        EXPECT_EQ(slate.GetDrawState()->m_Brush.m_Colour, QVCColour());
    }
}

TEST_F(SlateTest, FramesAreBandsInsideTheRectangle) {
    struct Case {
        u32 penWidth;
        QVCRect logical;
        QVCRect frame;
        int ring;       // pixels painted
        QVCRect inside; // left unpainted
    } cases[] = {
        {1, {0, 0, 40, 40}, {5, 5, 15, 12}, 2 * 10 + 2 * 5, {6, 6, 14, 11}},
        {3, {0, 0, 40, 40}, {5, 5, 25, 25}, 20 * 20 - 14 * 14, {8, 8, 22, 22}},
        {1, {0, 0, 20, 20}, {2, 2, 8, 8}, 12 * 12 - 8 * 8, {6, 6, 14, 14}}, // scale 2: bands of 2
    };
    // The band lies wholly within the frame's rectangle and its width is scaled like the
    // coordinates. In the last case {2, 2, 8, 8} becomes a 12 by 12 square, a pen of 1 becomes 2
    // pixels, and 144 - 64 = 80 pixels are painted.
    for (const Case& c : cases) {
        QVCOffscreenSlate slate(40, 40);
        slate.SetMapping(QVCRect(0, 0, 40, 40), c.logical);
        const Pixels px(slate);
        px.Fill(0);
        QVCPen pen;
        pen.m_Width = c.penWidth;
        pen.m_Colour = Colour(77);
        slate.GetDrawState()->SetPen(pen);
        slate.DrawFrame(&c.frame);
        EXPECT_EQ(px.Count(77), c.ring) << c.penWidth;
        // The count alone would accept a band in the wrong place, so the inner rectangle is
        // checked pixel by pixel.
        for (i32 y = c.inside.top; y < c.inside.bottom; ++y)
            for (i32 x = c.inside.left; x < c.inside.right; ++x)
                ASSERT_EQ(px.Index(x, y), 0);
        EXPECT_EQ(slate.GetDrawState()->m_Brush.m_Colour, QVCColour());
    }
    // FrameRect replaces the pen colour for the call only.
    QVCOffscreenSlate slate(20, 20);
    const Pixels px(slate);
    px.Fill(0);
    const QVCRect r(2, 2, 6, 6);
    slate.FrameRect(&r, Colour(90));
    // A 4 by 4 square less its 2 by 2 inside.
    EXPECT_EQ(px.Count(90), 12);
    EXPECT_EQ(slate.GetDrawState()->m_Pen.m_Colour, QVCColour());
}

TEST_F(SlateTest, PensScaleWithTheSlate) {
    QVCOffscreenSlate slate(40, 40);
    slate.SetMapping(QVCRect(0, 0, 40, 40), QVCRect(0, 0, 20, 20));
    const Pixels px(slate);
    px.Fill(0);
    slate.DrawLineColoured(2, 10, 12, 10, Colour(33));
    // Device width 2 from (4, 20) to (24, 20): two rows of it.
    EXPECT_EQ(px.Index(10, 19) == 33 || px.Index(10, 21) == 33, true);
    EXPECT_EQ(px.Index(10, 20), 33);
    int rows = 0;
    // Scanning a few rows on either side shows the line is exactly two thick; the checks above
    // would also pass with three rows.
    for (i32 y = 16; y < 24; ++y)
        rows += px.Index(12, y) == 33;
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(slate.GetDrawState()->m_Pen.m_Colour, QVCColour());
}

// The draw mode applies to fills only. 0x0F combined with 0x30 gives 0x3F, while a line in the
// same mode stores plain 0x30.
TEST_F(SlateTest, ExclusiveOrFillsLeaveLinesAlone) {
    QVCOffscreenSlate slate(20, 4);
    const Pixels px(slate);
    px.Fill(0x0F);
    QVCDrawState* s = slate.GetDrawState();
    s->SetDrawMode(QVCDrawState::kDrawXor);
    const QVCRect r(0, 0, 10, 2);
    slate.FillRect(&r, Colour(0x30));
    EXPECT_EQ(px.Index(3, 1), 0x3F);
    EXPECT_EQ(px.Index(12, 1), 0x0F);
    slate.DrawLineColoured(0, 3, 20, 3, Colour(0x30));
    EXPECT_EQ(px.Index(3, 3), 0x30);
    // Filling again with the same colour undoes the first fill: 0x3F with 0x30 gives 0x0F back.
    slate.FillRect(&r, Colour(0x30));
    EXPECT_EQ(px.Index(3, 1), 0x0F);
}

TEST_F(SlateTest, ShapesWithTooFewPointsDrawNothing) {
    QVCOffscreenSlate slate(20, 20);
    const Pixels px(slate);
    px.Fill(0);
    const QVCPoint one[1] = {{5, 5}};
    const QVCPoint two[2] = {{1, 1}, {10, 10}};
    // Pen and brush get the same index, so a shape counts whether its outline or its inside was
    // painted.
    slate.GetDrawState()->SetPenColour(Colour(40));
    slate.GetDrawState()->SetBrushColour(Colour(40));
    slate.DrawPolyline(one, 1);
    slate.FillPolygon(two, 2);
    EXPECT_EQ(px.Count(40), 0);
    slate.DrawPolyline(two, 2);
    // The diagonal from (1, 1) to (10, 10) leaves out its last point, hence 9 pixels and not 10.
    EXPECT_EQ(px.Count(40), 9);
    const QVCPoint tri[3] = {{0, 0}, {10, 0}, {0, 10}};
    px.Fill(0);
    slate.FillPolygon(tri, 3);
    // The triangle's area is 50; the loose bound leaves room for how edge pixels are decided.
    EXPECT_GT(px.Count(40), 40);
    EXPECT_EQ(px.Index(1, 1), 40);
    EXPECT_EQ(px.Index(9, 9), 0);
    const QVCRect circle(0, 0, 10, 10);
    px.Fill(0);
    slate.PaintEllipse(&circle);
    // The ellipse touches all four sides of its rectangle but leaves the corner bare.
    EXPECT_EQ(px.Bounds(40), QVCRect(0, 0, 10, 10));
    EXPECT_EQ(px.Index(0, 0), 0);
}

TEST_F(SlateTest, ClipRectsPastThe640By480LimitClipNothing) {
    struct Case {
        QVCRect clip;
        bool clips;
    } cases[] = {{{0, 0, 640, 480}, true},
                 {{0, 0, 700, 300}, false},
                 {{0, 0, 100, 481}, false},
                 {{-5, -5, 640, 10}, true}};
    // A clip rectangle is ignored when its right edge is past 640 or its bottom past 480. The
    // limit is on the edges, not the size: the last case is 645 wide and still clips.
    for (const Case& c : cases) {
        QVCOffscreenSlate slate(700, 500);
        const Pixels px(slate);
        px.Fill(0);
        slate.GetDrawState()->SetClipRect(c.clip);
        const QVCRect all(0, 0, 700, 500);
        slate.FillRect(&all, Colour(50));
        // This pixel lies outside all four clip rectangles, so it is painted only when the clip
        // was ignored. Pixel (5, 5) lies inside all of them.
        EXPECT_EQ(px.Index(699, 499) == 50, !c.clips) << c.clip.right;
        EXPECT_EQ(px.Index(5, 5), 50);
    }
}

TEST_F(SlateTest, TheFifthWinGSlateReportsThePoolLimit) {
    SetWinGDCPoolSize(4);
    std::vector<std::unique_ptr<QVCOffscreenSlate>> slates;
    for (int i = 0; i < 4; ++i)
        slates.push_back(std::make_unique<QVCOffscreenSlate>(8, 8));
    for (auto& s : slates)
        EXPECT_NE(s->GetDC(), plat::kNoDc);
    EXPECT_TRUE(m_Presenter.GetShown().empty());
    // The four slates above hold the whole pool, so this one is left without a context and one
    // message is shown.
    QVCOffscreenSlate fifth(8, 8);
    EXPECT_EQ(fifth.GetDC(), plat::kNoDc);
    EXPECT_EQ(fifth.GetBitsPerPixel(), 0);
    ASSERT_EQ(m_Presenter.GetShown().size(), 1u);
    EXPECT_STREQ(m_Presenter.GetShown()[0].m_Message.GetBuffer(),
                 "Your system has reached it's limit of 4 WinG DC's.");
    // It draws nothing and copies nothing, without failing.
    const QVCRect r(0, 0, 4, 4);
    fifth.FillRect(&r, Colour(3));
    EXPECT_EQ(fifth.CopyFrom(slates[0].get(), nullptr, nullptr, 0), 0);
    // A context freed goes back to the pool.
    slates.pop_back();
    QVCOffscreenSlate again(8, 8);
    EXPECT_NE(again.GetDC(), plat::kNoDc);
    // Without WinG every slate has a context of its own.
    m_Host.m_UseWinG = false;
    // The pool is fully lent at this point, to three slates and to again, so this context cannot
    // have come from it.
    QVCOffscreenSlate own(8, 8);
    EXPECT_NE(own.GetDC(), plat::kNoDc);
    EXPECT_EQ(m_Presenter.GetShown().size(), 1u);
}

// A slate must remember where its context came from when it was made. Going by the current setting
// would delete a pooled context or hand the pool one that is not its own.
TEST_F(SlateTest, ContextsGoBackWhereTheyCameFromWhateverWinGSaysLater) {
    SetWinGDCPoolSize(4);
    auto pooled = std::make_unique<QVCOffscreenSlate>(8, 8);
    m_Host.m_UseWinG = false;
    auto own = std::make_unique<QVCOffscreenSlate>(8, 8);
    // The handle is kept to ask about it after its slate is gone; a bit depth of 0 then shows that
    // the context was deleted.
    const plat::DcHandle ownDc = own->GetDC();
    pooled.reset(); // back to the pool, though WinG is off now
    m_Host.m_UseWinG = true;
    own.reset(); // deleted, though WinG is on now
    EXPECT_EQ(plat::GetDeviceCaps(ownDc, plat::BITSPIXEL), 0);
    std::vector<std::unique_ptr<QVCOffscreenSlate>> four;
    // All four contexts can be lent again only if the first slate's went back to the pool.
    for (int i = 0; i < 4; ++i)
        four.push_back(std::make_unique<QVCOffscreenSlate>(8, 8));
    for (auto& s : four)
        EXPECT_NE(s->GetDC(), plat::kNoDc);
    EXPECT_TRUE(m_Presenter.GetShown().empty());
}

TEST_F(SlateTest, TheProgramsEndDeletesThePoolsContexts) {
    m_Host.m_UseWinG = true;
    plat::DcHandle pooled;
    {
        // The block ends the slate first, so its context is back in the pool when the pool is
        // destroyed.
        QVCOffscreenSlate slate(8, 8);
        pooled = slate.GetDC();
    }
    EXPECT_NE(plat::GetDeviceCaps(pooled, plat::BITSPIXEL), 0); // kept by the pool
    DestroyWinGDCPool();
    EXPECT_EQ(plat::GetDeviceCaps(pooled, plat::BITSPIXEL), 0);
    // A use after that finds a new pool.
    QVCOffscreenSlate later(8, 8);
    EXPECT_NE(later.GetDC(), plat::kNoDc);
}

// A slate kept between uses lends its context back to the pool meanwhile and keeps its pixels; taken up
// again it draws on them, or, when the pool has no context free, draws nothing.
TEST_F(SlateTest, ASuspendedSlateLendsItsContextBackAndKeepsItsPixels) {
    SetWinGDCPoolSize(4);
    QVCOffscreenSlate kept(8, 8);
    // The view stays usable while the slate is suspended, because only the context is given up and
    // not the bitmap.
    const Pixels px(kept);
    const QVCRect all(0, 0, 8, 8), corner(0, 0, 2, 2);
    kept.FillRect(&all, Colour(50));
    std::vector<std::unique_ptr<QVCOffscreenSlate>> others;
    // With kept these three use up the pool of four, so the borrower below depends on the context
    // that Suspend frees.
    for (int i = 0; i < 3; ++i)
        others.push_back(std::make_unique<QVCOffscreenSlate>(8, 8));
    kept.Suspend();
    EXPECT_EQ(kept.GetDC(), plat::kNoDc);
    auto borrower = std::make_unique<QVCOffscreenSlate>(8, 8);
    EXPECT_NE(borrower->GetDC(), plat::kNoDc) << "the context went back to the pool";
    EXPECT_FALSE(kept.Resume()) << "every context is lent";
    kept.FillRect(&corner, Colour(60));
    // The fill after the failed Resume had no context to draw with, so the corner still holds 50.
    EXPECT_EQ(px.Index(0, 0), 50);
    borrower.reset();
    ASSERT_TRUE(kept.Resume());
    EXPECT_EQ(px.Index(7, 7), 50);
    kept.FillRect(&corner, Colour(60));
    EXPECT_EQ(px.Index(1, 1), 60);
    EXPECT_EQ(px.Index(2, 2), 50);
    EXPECT_EQ(m_Presenter.GetShown().size(), 1u) << "the one time the pool was empty";
}

TEST_F(SlateTest, BitmapsFollowWinG) {
    // With WinG the bitmap is top-down, which the header shows as a negative height; without it
    // the rows run bottom-up and the height is positive.
    for (bool wing : {true, false}) {
        m_Host.m_UseWinG = wing;
        QVCOffscreenSlate slate(10, 6);
        ASSERT_NE(slate.GetBitmap().m_Bitmap, plat::kNoBitmap);
        EXPECT_EQ(slate.GetBitmap().m_TopDown, wing ? 1 : 0);
        EXPECT_EQ(slate.GetBitsPerPixel(), 8);
        plat::BitmapInfoHeader h;
        const QVCDibHandle b = slate.GetBitmap();
        EXPECT_EQ(GetDIBInfo(b.m_Bitmap, b.m_Bits, b.m_TopDown, &h), b.m_Bits);
        EXPECT_EQ(h.biWidth, 10);
        EXPECT_EQ(h.biHeight, wing ? -6 : 6);
        // The colour table: static colours at both ends, the program palette between.
        plat::RgbQuad table[256];
        ASSERT_EQ(plat::GetDIBColorTable(slate.GetDC(), 0, 256, table), 256u);
        // RgbQuad is ordered blue, green, red, reserved, the reverse of the way QVCColour is
        // written.
        EXPECT_EQ(table[255], (plat::RgbQuad{255, 255, 255, 0}));
        const QVCColour c = Colour(100);
        EXPECT_EQ(table[100], (plat::RgbQuad{c.blue, c.green, c.red, 0}));
    }
    QVCOffscreenSlate deep(nullptr, 10, 6, 1);
    EXPECT_EQ(deep.GetBitsPerPixel(), 24);
    // WinG is off after the loop, so the top-down order here comes from the negative height alone.
    // The device rectangle still has a positive height of 6.
    QVCOffscreenSlate topDown(10, -6, 0, 0, 0, 0);
    EXPECT_EQ(topDown.GetBitmap().m_TopDown, 1);
    EXPECT_EQ(topDown.GetDeviceRect(), QVCRect(0, 0, 10, 6));
}

TEST_F(SlateTest, AttachDrawsIntoAGivenBitmapKeepingTheOrigin) {
    QVCDibHandle bitmap;
    {
        QVCOffscreenSlate owner(6, 4);
        bitmap = owner.GetBitmap();
        // Attaching its own bitmap makes the slate give up ownership, so the bitmap outlives this
        // block.
        owner.Attach(bitmap.m_Bitmap, bitmap.m_Bits, bitmap.m_TopDown); // no longer owns it
    }
    plat::BitmapDesc d;
    ASSERT_TRUE(plat::GetObject(bitmap.m_Bitmap, &d));
    {
        QVCOffscreenSlate later;
        EXPECT_EQ(later.GetDC(), plat::kNoDc);
        EXPECT_EQ(later.GetBitsPerPixel(), 0);
        // The origin is moved before there is a bitmap. Attach keeps it and adds the bitmap's 6 by
        // 4 size, giving {30, 40, 36, 44}.
        later.GetDrawState()->OffsetOrigin(30, 40);
        later.Attach(bitmap.m_Bitmap, bitmap.m_Bits, bitmap.m_TopDown);
        EXPECT_EQ(later.GetLogicalRect(), QVCRect(30, 40, 36, 44));
        const Pixels px(later);
        px.Fill(0);
        const QVCRect r(30, 40, 32, 41);
        later.FillRect(&r, Colour(66));
        EXPECT_EQ(px.Bounds(66), QVCRect(0, 0, 2, 1));
    }
    // Attach takes no ownership, so the bitmap is still there after the second slate and the test
    // has to delete it.
    EXPECT_TRUE(plat::DeleteObject(bitmap.m_Bitmap));
}

} // namespace
