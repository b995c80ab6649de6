#include "graphics/dib.h"
#include "graphics/picture_cache.h"
#include "graphics/slate_drawing.h"
#include "allocation_probe.h"
#include "media_fixture.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

using media_test::PictureTest;
using testsupport::BmpSpec;
using testsupport::Rgb;

// An 8-bit BMP whose colour table is a ramp of the colour and whose pixels follow a pattern of the seed.
testsupport::Bytes Picture(int w, int h, Rgb tint, int seed) {
    BmpSpec s;
    s.width = w;
    s.height = h;
    for (int i = 0; i < 256; ++i)
        s.colours.push_back({static_cast<u8>(i * tint.r / 255), static_cast<u8>(i * tint.g / 255),
                             static_cast<u8>(i * tint.b / 255)});
    s.pixels = testsupport::PackRows8(w, h, false, [&](int x, int y) { return static_cast<u8>(seed + 3 * x + 11 * y); });
    return testsupport::WriteBmp(s);
}

class PictureCacheTest : public PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        Cache().Clear();
        Cache().SetLimit(QVCPictureCache::kDefaultLimit);
    }
    void TearDown() override {
        Cache().Clear();
        Cache().SetLimit(QVCPictureCache::kDefaultLimit);
        for (plat::PaletteHandle p : m_Palettes) plat::DeleteObject(p);
        PictureTest::TearDown();
    }
    static QVCPictureCache& Cache() { return QVCPictureCache::Instance(); }

    // The drawing service's decoding of a file of the drive, for the area when one is given; the bitmap is
    // deleted with the test.
    QVCDibHandle Decode(const char* name, QVCRect* area = nullptr) {
        QVCDibHandle dib;
        SlateDrawing().DecodePicture(&dib, QVCString(Path(name).c_str()), area, 0);
        if (dib.m_Bitmap != plat::kNoBitmap) m_Made.push_back(dib.m_Bitmap);
        return dib;
    }
    void Remove(const char* name) const { std::remove(m_Drive.HostPath(name).c_str()); }
    // The program palette becomes one of other colours.
    void ChangeProgramPalette() {
        std::vector<plat::PaletteEntry> entries = testsupport::ProgramPaletteEntries();
        for (int i = 10; i < 246; ++i) entries[i] = {static_cast<u8>(255 - i), static_cast<u8>(i / 2), 7, 0};
        m_Host.m_Palette = plat::CreatePalette(entries.data(), 256);
        m_Palettes.push_back(m_Host.m_Palette);
    }
    static std::vector<u8> Pixels(const QVCDibHandle& dib) {
        std::vector<u8> p;
        const i32 w = GetBitmapWidth(dib.m_Bitmap), h = GetBitmapHeight(dib.m_Bitmap);
        for (i32 y = 0; y < h; ++y)
            for (i32 x = 0; x < w; ++x) p.push_back(At(dib, x, y));
        return p;
    }

    std::vector<plat::PaletteHandle> m_Palettes;
};

// A handle that holds a picture lets it go when another, or nothing, is decoded into it.
TEST_F(PictureCacheTest, DecodingIntoAHandleThatHoldsAPictureDeletesIt) {
    Write("A.BMP", Picture(9, 5, {255, 255, 255}, 1));
    Write("B.BMP", Picture(4, 3, {255, 255, 255}, 2));
    QVCDibHandle dib;
    for (const char* name : {"A.BMP", "A.BMP", "B.BMP", "MISSING.BMP"}) {
        const plat::BitmapHandle before = dib.m_Bitmap;
        SlateDrawing().DecodePicture(&dib, QVCString(Path(name).c_str()), nullptr, 0);
        plat::BitmapDesc desc;
        if (before != plat::kNoBitmap) {
            EXPECT_FALSE(plat::GetObject(before, &desc)) << name;
        }
        EXPECT_EQ(dib.m_Bitmap != plat::kNoBitmap, std::string(name) != "MISSING.BMP") << name;
    }
    EXPECT_EQ(dib.m_Bits, nullptr);
}

TEST_F(PictureCacheTest, APictureDecodedAgainComesFromTheCacheAsACopyOfItsOwn) {
    Write("A.BMP", Picture(9, 5, {255, 255, 255}, 1));
    const QVCDibHandle first = Decode("A.BMP");
    ASSERT_NE(first.m_Bitmap, plat::kNoBitmap);
    EXPECT_EQ(Cache().GetCount(), 1u);
    // The file is not read again: the picture comes without it, in another bitmap of the same pixels.
    Remove("A.BMP");
    const QVCDibHandle second = Decode("a.bmp");
    ASSERT_NE(second.m_Bitmap, plat::kNoBitmap);
    EXPECT_NE(second.m_Bitmap, first.m_Bitmap);
    EXPECT_NE(second.m_Bits, first.m_Bits);
    EXPECT_EQ(second.m_TopDown, first.m_TopDown);
    EXPECT_EQ(Pixels(second), Pixels(first));
    // What the caller does with its copy leaves the kept picture alone.
    static_cast<u8*>(second.m_Bits)[0] ^= 0xFF;
    plat::DeleteObject(first.m_Bitmap);
    m_Made.erase(m_Made.begin());
    const QVCDibHandle third = Decode("A.BMP");
    ASSERT_NE(third.m_Bitmap, plat::kNoBitmap);
    EXPECT_NE(Pixels(third), Pixels(second));
    // A picture that cannot be read is not kept.
    EXPECT_EQ(Decode("MISSING.BMP").m_Bitmap, plat::kNoBitmap);
    EXPECT_EQ(Cache().GetCount(), 1u);
}

// A picture decoded in the program palette goes when the palette's colours change; one decoded for an area
// in its own palette does not depend on them and stays.
TEST_F(PictureCacheTest, APaletteChangeDropsOnlyThePicturesDecodedInTheProgramPalette) {
    Write("PROGRAM.BMP", Picture(8, 4, {255, 128, 0}, 2));
    Write("OWN.BMP", Picture(8, 4, {0, 128, 255}, 5));
    QVCRect area(0, 0, 8, 4);
    const QVCDibHandle inProgram = Decode("PROGRAM.BMP");
    const QVCDibHandle inOwn = Decode("OWN.BMP", &area);
    ASSERT_NE(inProgram.m_Bitmap, plat::kNoBitmap);
    ASSERT_NE(inOwn.m_Bitmap, plat::kNoBitmap);
    ASSERT_EQ(Cache().GetCount(), 2u);
    // The same palette's colours in another palette keep both.
    const std::vector<plat::PaletteEntry> same = testsupport::ProgramPaletteEntries();
    m_Host.m_Palette = plat::CreatePalette(same.data(), 256);
    m_Palettes.push_back(m_Host.m_Palette);
    EXPECT_NE(Decode("PROGRAM.BMP").m_Bitmap, plat::kNoBitmap);
    EXPECT_EQ(Cache().GetCount(), 2u);

    ChangeProgramPalette();
    Remove("PROGRAM.BMP");
    Remove("OWN.BMP");
    EXPECT_EQ(Decode("PROGRAM.BMP").m_Bitmap, plat::kNoBitmap);
    const QVCDibHandle ownAgain = Decode("OWN.BMP", &area);
    ASSERT_NE(ownAgain.m_Bitmap, plat::kNoBitmap);
    EXPECT_EQ(Pixels(ownAgain), Pixels(inOwn));
    EXPECT_EQ(Cache().GetCount(), 1u);
    // Decoded for another area, it is another picture.
    QVCRect other(0, 0, 4, 4);
    EXPECT_EQ(Decode("OWN.BMP", &other).m_Bitmap, plat::kNoBitmap);

    // Decoded anew in the new palette, it is kept for that palette.
    Write("PROGRAM.BMP", Picture(8, 4, {255, 128, 0}, 2));
    ASSERT_NE(Decode("PROGRAM.BMP").m_Bitmap, plat::kNoBitmap);
    Remove("PROGRAM.BMP");
    EXPECT_NE(Decode("PROGRAM.BMP").m_Bitmap, plat::kNoBitmap);
    EXPECT_EQ(Cache().GetCount(), 2u);
}

TEST_F(PictureCacheTest, TheCacheKeepsWithinItsBoundAndLetsTheLeastRecentlyUsedGo) {
    EXPECT_EQ(QVCPictureCache::kDefaultLimit, 16u << 20);
    // Each picture takes 64 x 16 bytes of pixels and what its entry costs beside them; the names are of one
    // length, so every picture costs as much as the first.
    for (const char* name : {"P1.BMP", "P2.BMP", "P3.BMP", "P4.BMP"}) Write(name, Picture(64, 16, {255, 255, 255}, name[1]));
    ASSERT_NE(Decode("P1.BMP").m_Bitmap, plat::kNoBitmap);
    const std::size_t each = Cache().GetBytes();
    EXPECT_GE(each, 64u * 16 + QVCPictureCache::kEntryOverhead);
    Cache().SetLimit(3 * each);
    for (const char* name : {"P2.BMP", "P3.BMP"}) ASSERT_NE(Decode(name).m_Bitmap, plat::kNoBitmap);
    EXPECT_EQ(Cache().GetBytes(), 3 * each);
    // P1 is used again, so P2 is the one that goes for P4.
    ASSERT_NE(Decode("P1.BMP").m_Bitmap, plat::kNoBitmap);
    ASSERT_NE(Decode("P4.BMP").m_Bitmap, plat::kNoBitmap);
    EXPECT_EQ(Cache().GetCount(), 3u);
    EXPECT_LE(Cache().GetBytes(), Cache().GetLimit());
    for (const char* name : {"P1.BMP", "P2.BMP", "P3.BMP", "P4.BMP"}) Remove(name);
    EXPECT_EQ(Decode("P2.BMP").m_Bitmap, plat::kNoBitmap);
    for (const char* name : {"P1.BMP", "P3.BMP", "P4.BMP"}) EXPECT_NE(Decode(name).m_Bitmap, plat::kNoBitmap) << name;

    // A picture larger than the bound is not kept; a smaller bound lets pictures go at once.
    Write("BIG.BMP", Picture(512, 16, {255, 255, 255}, 9));
    ASSERT_NE(Decode("BIG.BMP").m_Bitmap, plat::kNoBitmap);
    EXPECT_EQ(Cache().GetCount(), 3u);
    Cache().SetLimit(each);
    EXPECT_EQ(Cache().GetCount(), 1u);
    Cache().SetLimit(0);
    EXPECT_EQ(Cache().GetCount(), 0u);
    EXPECT_EQ(Cache().GetBytes(), 0u);
}

// Pictures of a pixel, each of another name, cost their entries: the cache keeps no more of them than its
// count and its bytes allow, and what it holds of the heap is within what it counts.
TEST_F(PictureCacheTest, ManyTinyPicturesStayWithinTheCountAndTheBytes) {
    Write("DOT.BMP", Picture(1, 1, {255, 255, 255}, 1));
    const QVCDibHandle dot = Decode("DOT.BMP");
    ASSERT_NE(dot.m_Bitmap, plat::kNoBitmap);
    Cache().Clear();
    const plat::PaletteHandle program = GetCurrentPalette();
    const auto name = [&](std::size_t i) { return QVCString(Path(("DOT" + std::to_string(i) + ".BMP").c_str()).c_str()); };
    const std::size_t most = QVCPictureCache::kMostPictures;
    const auto fill = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) Cache().Add(name(i), nullptr, program, false, dot);
    };
    if (testsupport::AllocationProbe::Available()) {
        const std::size_t held = testsupport::AllocationProbe::HeldAfter([&] { fill(0, most); });
        EXPECT_EQ(Cache().GetCount(), most);
        EXPECT_LE(held, Cache().GetBytes());
    } else {
        fill(0, most);
    }
    fill(most, 3 * most);
    EXPECT_EQ(Cache().GetCount(), most);
    EXPECT_LE(Cache().GetBytes(), Cache().GetLimit());
    QVCDibHandle found;
    EXPECT_FALSE(Cache().Find(name(2 * most - 1), nullptr, program, &found));
    ASSERT_TRUE(Cache().Find(name(3 * most - 1), nullptr, program, &found));
    m_Made.push_back(found.m_Bitmap);

    // A bound of 100 entries' overhead keeps fewer than 100 of them.
    Cache().SetLimit(100 * QVCPictureCache::kEntryOverhead);
    EXPECT_LT(Cache().GetCount(), 100u);
    fill(0, most);
    EXPECT_LT(Cache().GetCount(), 100u);
    EXPECT_LE(Cache().GetBytes(), Cache().GetLimit());
}

// The same path on a drive that now stands for another folder names another file.
TEST_F(PictureCacheTest, APathOnADriveMappedElsewhereIsDecodedFromItsNewFile) {
    Write("A.BMP", Picture(6, 6, {255, 255, 255}, 1));
    const QVCDibHandle first = Decode("A.BMP");
    ASSERT_NE(first.m_Bitmap, plat::kNoBitmap);
    testsupport::TempDrive other('T');
    other.Write("A.BMP", [] {
        const testsupport::Bytes b = Picture(6, 6, {255, 255, 255}, 77);
        return std::string(b.begin(), b.end());
    }());
    const QVCDibHandle second = Decode("A.BMP");
    ASSERT_NE(second.m_Bitmap, plat::kNoBitmap);
    EXPECT_NE(Pixels(second), Pixels(first));
}

} // namespace
