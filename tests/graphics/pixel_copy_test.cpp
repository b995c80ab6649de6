/*
 * Checks the pixel copying routines against small images built in memory. Dib lays out a picture
 * in either row order and Copy hands two of them to CopyPixelsMapped; the tests then compare
 * pixels by picture position, so the expected values do not depend on how the rows are stored.
 * Tests on GraphicsTest also use the fixture's palette through Colour. The row tests at the end
 * call CopyRows and CopyRowsTransparent directly on plain byte arrays, with strides, width, height
 * and flip given by hand.
 */
#include "graphics/pixel_copy.h"
#include "graphics_fixture.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// A DIB in memory with its pixels addressed by picture position.
struct Dib {
    // A negative height makes a top-down image, as in a Windows bitmap header, so the buffer is
    // sized from its absolute value.
    Dib(i32 width, i32 height, u16 bits, u8 fill = 0) {
        h.biWidth = width;
        h.biHeight = height;
        h.biBitCount = bits;
        stride = plat::DibStride(width, bits);
        pixels.assign(static_cast<size_t>(stride) * static_cast<size_t>(height < 0 ? -height : height), fill);
    }
    i32 Height() const { return h.biHeight < 0 ? -h.biHeight : h.biHeight; }
    // A positive biHeight stores the bottom row first: with a height of 4, picture row 0 is memory
    // row 3. The column step is whole bytes, so this addresses 8-bit and 24-bit pixels but not
    // 4-bit ones.
    u8* At(i32 x, i32 y) {
        const i32 row = h.biHeight < 0 ? y : Height() - 1 - y;
        return pixels.data() + static_cast<size_t>(row) * stride +
               static_cast<size_t>(x) * (h.biBitCount / 8);
    }
    // Needs a 24-bit image. The bytes lie in memory as blue, green, red and are joined as
    // 0xRRGGBB.
    u32 Rgb(i32 x, i32 y) {
        const u8* p = At(x, y);
        return (u32{p[2]} << 16) | (u32{p[1]} << 8) | p[0];
    }
    // Each 8-bit pixel names its place: 10 + y * width + x, kept below 256.
    void Number() {
        // Values run from 10 to 239, so none equals the 1 that targets are filled with. Pixel (0,
        // 0) gets 20; at width 100, pixel (20, 2) gives 230 % 230 + 10 = 10, and from there the
        // values repeat.
        for (i32 y = 0; y < Height(); ++y)
            for (i32 x = 0; x < h.biWidth; ++x)
                *At(x, y) = static_cast<u8>((10 + y * h.biWidth + x) % 230 + 10);
    }
    plat::BitmapInfoHeader h;
    u32 stride;
    std::vector<u8> pixels;
};

// The rectangles are taken by value so that tests can write them as braces, while CopyPixelsMapped
// wants their addresses.
u16 Copy(Dib& d, QVCRect dr, Dib& s, QVCRect sr, u32 mode, u8 transparent = 255) {
    return CopyPixelsMapped(d.pixels.data(), &d.h, &dr, s.pixels.data(), &s.h, &sr, mode, transparent);
}

class PixelCopyTest : public graphics_test::GraphicsTest {};

TEST_F(PixelCopyTest, CopiesTheSmallerBlockInEveryRowOrder) {
    struct Case {
        i32 srcHeight, dstHeight; // sign: row order
    } orders[] = {{50, -80}, {-50, 80}, {50, 80}, {-50, -80}};
    // The rectangles differ in size, and nothing is stretched: the block copied is the smaller
    // width by the smaller height, 60 by 50, from the top left of both.
    for (const Case& o : orders) {
        Dib src(100, o.srcHeight, 8);
        src.Number();
        Dib dst(60, o.dstHeight, 8, 1);
        EXPECT_EQ(Copy(dst, {0, 0, 60, 80}, src, {0, 0, 100, 50}, 0), 1);
        int copied = 0;
        for (i32 y = 0; y < 80; ++y)
            for (i32 x = 0; x < 60; ++x) {
                // Rows 50 to 79 have no source row and must keep the fill, whichever end of the
                // buffer they are stored at.
                if (y < 50)
                    EXPECT_EQ(*dst.At(x, y), *src.At(x, y)) << x << "," << y;
                else
                    EXPECT_EQ(*dst.At(x, y), 1);
                copied += y < 50;
            }
        EXPECT_EQ(copied, 60 * 50);
    }
}

TEST_F(PixelCopyTest, ModesOfEightBitCopies) {
    Dib src(4, 1, 8);
    const u8 row[4] = {5, 9, 5, 7};
    std::copy(row, row + 4, src.At(0, 0));
    struct Case {
        u32 mode;
        u8 expected[4];
    } cases[] = {{0, {5, 9, 5, 7}}, {1, {1, 9, 1, 7}}, {2, {1, 1, 1, 1}}};
    // With 5 as the transparent index, mode 0 copies each byte, mode 1 leaves the target's 1 where
    // the source holds 5, and mode 2 writes nothing between 8-bit images yet still returns 1.
    for (const Case& c : cases) {
        Dib dst(4, 1, 8, 1);
        EXPECT_EQ(Copy(dst, {0, 0, 4, 1}, src, {0, 0, 4, 1}, c.mode, 5), 1);
        for (i32 x = 0; x < 4; ++x)
            EXPECT_EQ(*dst.At(x, 0), c.expected[x]) << c.mode;
    }
}

TEST_F(PixelCopyTest, EightBitsExpandThroughTheCurrentPalette) {
    Dib src(3, 1, 8);
    const u8 row[3] = {40, 41, 42};
    std::copy(row, row + 3, src.At(0, 0));
    // Unlike the 8-bit copy, mode 2 does write here: modes 1 and 2 both skip index 41, the middle
    // pixel, and expand the other two. The key is compared as an index, before the palette lookup.
    for (u32 mode : {0u, 1u, 2u}) {
        Dib dst(3, -1, 24, 0xEE);
        EXPECT_EQ(Copy(dst, {0, 0, 3, 1}, src, {0, 0, 3, 1}, mode, 41), 1);
        for (i32 x = 0; x < 3; ++x) {
            const QVCColour c = Colour(40 + x);
            const u32 rgb = (u32{c.red} << 16) | (u32{c.green} << 8) | c.blue;
            EXPECT_EQ(dst.Rgb(x, 0), x == 1 && mode != 0 ? 0xEEEEEEu : rgb) << mode;
        }
    }
}

TEST_F(PixelCopyTest, StaticColoursExpandToTheColoursTheyShow) {
    // Entries 0 and 255 of a program palette name system entries; their bytes are no colour.
    Dib src(2, 1, 8);
    *src.At(0, 0) = 255;
    *src.At(1, 0) = 249;
    Dib dst(2, 1, 24);
    EXPECT_EQ(Copy(dst, {0, 0, 2, 1}, src, {0, 0, 2, 1}, 0), 1);
    EXPECT_EQ(dst.Rgb(0, 0), 0xFFFFFFu);
    EXPECT_EQ(dst.Rgb(1, 0), 0xFF0000u);
    EXPECT_EQ(GetPaletteColour(255), QVCColour(255, 255, 255));
    EXPECT_EQ(GetPaletteColour(-1), QVCColour(255, 255, 255)); // index AND 255
    EXPECT_EQ(GetPaletteColour(100), Colour(100));
}

// The transparent argument stays a palette index even when the pixels are 24-bit: index 200 is
// turned into its colour, and source pixels of that colour are skipped in mode 1.
TEST_F(PixelCopyTest, TwentyFourBitTransparencyIsTheTransparentIndexColour) {
    const QVCColour key = Colour(200);
    Dib src(2, 1, 24);
    u8* p = src.At(0, 0);
    p[0] = key.blue;
    p[1] = key.green;
    p[2] = key.red;
    // These bytes are blue 1, green 2, red 3, which Rgb reads back as 0x030201.
    p[3] = 1;
    p[4] = 2;
    p[5] = 3;
    Dib dst(2, 1, 24, 9);
    EXPECT_EQ(Copy(dst, {0, 0, 2, 1}, src, {0, 0, 2, 1}, 1, 200), 1);
    EXPECT_EQ(dst.Rgb(0, 0), 0x090909u);
    EXPECT_EQ(dst.Rgb(1, 0), 0x030201u);
    Dib plain(2, 1, 24, 9);
    EXPECT_EQ(Copy(plain, {0, 0, 2, 1}, src, {0, 0, 2, 1}, 0, 200), 1);
    EXPECT_EQ(plain.Rgb(0, 0), (u32{key.red} << 16) | (u32{key.green} << 8) | key.blue);
    // No 24 to 8 bits.
    Dib eight(2, 1, 8, 4);
    // An unsupported pair of depths returns 0 and must leave the target as it was.
    EXPECT_EQ(Copy(eight, {0, 0, 2, 1}, src, {0, 0, 2, 1}, 0), 0);
    EXPECT_EQ(*eight.At(0, 0), 4);
}

TEST_F(PixelCopyTest, RectanglesAreCutToBothImages) {
    struct Case {
        QVCRect dr, sr;
        QVCRect written;    // in the destination, right and bottom excluded
        QVCPoint firstFrom; // the source pixel that lands at written's top-left
    } cases[] = {
        {{-5, 0, 5, 4}, {0, 0, 10, 4}, {0, 0, 3, 4}, {5, 0}}, // cut on both sides
        {{6, 6, 16, 16}, {0, 0, 10, 10}, {6, 6, 8, 8}, {0, 0}},
        {{0, 0, 8, 8}, {4, 4, 12, 12}, {0, 0, 4, 4}, {4, 4}}, // the source ends first
        {{0, 0, 8, 8}, {-3, -2, 5, 6}, {3, 2, 8, 8}, {0, 0}},
        {{20, 20, 30, 30}, {0, 0, 10, 10}, {}, {}}, // wholly outside
    };
    // A cut on one side moves the other side's start by the same amount. In the first case the
    // target loses 5 columns on the left, so reading starts at source column 5; the source ends at
    // 8, which leaves 3 columns to write.
    for (const Case& c : cases) {
        Dib src(8, 8, 8);
        src.Number();
        Dib dst(8, -8, 8, 1);
        // The answer is 1 even when the cut leaves nothing, as in the last case.
        EXPECT_EQ(Copy(dst, c.dr, src, c.sr, 0), 1);
        for (i32 y = 0; y < 8; ++y)
            for (i32 x = 0; x < 8; ++x) {
                // The empty rectangle of the last case holds no point, so there the whole target
                // must still be 1.
                const bool inside =
                    x >= c.written.left && x < c.written.right && y >= c.written.top && y < c.written.bottom;
                const u8 want =
                    inside ? *src.At(c.firstFrom.x + x - c.written.left, c.firstFrom.y + y - c.written.top)
                           : 1;
                ASSERT_EQ(*dst.At(x, y), want) << c.dr.left << " at " << x << "," << y;
            }
    }
}

TEST_F(PixelCopyTest, MissingArgumentsAndEmptyRectangles) {
    Dib a(4, 4, 8), b(4, 4, 8);
    const QVCRect r(0, 0, 4, 4), empty(2, 2, 2, 4);
    EXPECT_EQ(CopyPixelsMapped(nullptr, &a.h, &r, b.pixels.data(), &b.h, &r, 0, 0), 0);
    EXPECT_EQ(CopyPixelsMapped(a.pixels.data(), &a.h, &r, b.pixels.data(), nullptr, &r, 0, 0), 0);
    // Having nothing to copy counts as success, whereas a missing pointer returns 0.
    EXPECT_EQ(CopyPixelsMapped(a.pixels.data(), &a.h, &empty, b.pixels.data(), &b.h, &r, 0, 0), 1);
    Dib four(4, 4, 4);
    EXPECT_EQ(Copy(a, r, four, r, 0), 0);
}

TEST(CopyRowsTest, FlipTurnsTheBlockOver) {
    const u8 src[6] = {1, 2, 3, 4, 5, 6}; // three rows of two
    u8 dst[9] = {};
    // The target stride is 3 for rows 2 wide, so the third byte of each row must stay 0.
    CopyRows(dst, 3, src, 2, 2, 3, 1);
    const u8 flipped[9] = {5, 6, 0, 3, 4, 0, 1, 2, 0};
    EXPECT_TRUE(std::equal(dst, dst + 9, flipped));
    u8 keep[6] = {9, 9, 9, 9, 9, 9};
    const u8 masked[6] = {7, 1, 7, 1, 7, 2};
    CopyRowsTransparent(keep, 2, masked, 2, 2, 3, 0, 7);
    const u8 result[6] = {9, 1, 9, 1, 9, 2};
    EXPECT_TRUE(std::equal(keep, keep + 6, result));
    CopyRows(dst, 3, src, 2, 0, 3, 0); // nothing for a width of 0
}

// Rows of every width around the vector steps, each way up: a byte is copied unless it is the key.
TEST(TransparentRowsTest, RowsOfAnyWidthKeepTheKeyedBytes) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(3);
    for (u32 width : {1u, 15u, 16u, 17u, 31u, 32u, 33u, 47u, 63u, 64u, 65u, 100u, 640u}) {
        for (u16 flip : {0, 1}) {
            const u32 height = 5, stride = width + 7; // rows apart by more than their width
            std::vector<u8> source(stride * height), dest(stride * height), expected;
            // About a third of the source bytes are forced to the key, so copied and kept bytes
            // mix within a row.
            for (u8& b : source)
                b = random() % 3 == 0 ? 200 : static_cast<u8>(random());
            for (u8& b : dest)
                b = static_cast<u8>(random());
            // Starting from the target's own bytes makes the final comparison cover the keyed
            // bytes and the 7 bytes between rows too.
            expected = dest;
            for (u32 y = 0; y < height; ++y)
                for (u32 x = 0; x < width; ++x) {
                    const u8 v = source[y * stride + x];
                    const u32 row = flip ? height - 1 - y : y;
                    if (v != 200) expected[row * stride + x] = v;
                }
            CopyRowsTransparent(dest.data(), static_cast<i32>(stride), source.data(),
                                static_cast<i32>(stride), width, height, flip, 200);
            EXPECT_EQ(dest, expected) << "width " << width << " flip " << flip;
        }
    }
}

} // namespace
