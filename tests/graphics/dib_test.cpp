/*
 * Exercises the functions that read, copy and convert device-independent bitmaps, from header
 * queries up to whole pictures. Tests build a header or a packed block in memory, change a few
 * fields and compare pixels whose values encode their row and column. The stream tests go the
 * longer way: file bytes pass through ReadPackedDIB into a memory handle, and from there into a
 * bitmap. Bitmaps, palettes and memory handles are released by the test that asked for them, while
 * messages meant for the user collect in the fixture's presenter, where they are counted.
 */
#include "foundation/string.h"
#include "graphics/dib.h"
#include "graphics_fixture.h"
#include "memory_stream.h"
#include "picture_writer.h"
#include "temp_drive.h"

#include <cstring>
#include <utility>

using namespace graphics_test;

namespace {

// A packed DIB: header, colour table and pixels in one block.
struct PackedDib {
    // The header takes 40 bytes and the colours 1024, so pixels begins at byte 1064, where an
    // 8-bit DIB with biClrUsed 0 keeps its rows. The sizes passed in the tests are worked out from
    // this layout.
    plat::BitmapInfoHeader header;
    plat::RgbQuad colours[256];
    u8 pixels[64 * 64];
};

class DibTest : public GraphicsTest {
protected:
    // Searches the whole list of shown messages, so a count also includes reports caused by
    // earlier calls in the same test.
    int Reports(const char* fragment) const {
        int n = 0;
        for (const auto& shown : m_Presenter.GetShown())
            if (std::strstr(shown.m_Message.GetBuffer(), fragment) != nullptr) ++n;
        return n;
    }
};

TEST_F(DibTest, HeaderQueries) {
    plat::BitmapInfoHeader h;
    h.biBitCount = 8;
    // A count in biClrUsed wins over the bit depth. With 0 the depth decides: 8 bits give 256
    // colours, and 24 bits need no table.
    h.biClrUsed = 16;
    EXPECT_EQ(DIBNumColors(&h), 16);
    h.biClrUsed = 0;
    EXPECT_EQ(DIBNumColors(&h), 256);
    h.biBitCount = 24;
    EXPECT_EQ(DIBNumColors(&h), 0);
    EXPECT_EQ(DIBPaletteSize(&h), 0u);
    // The width comes back as its low 16 bits, so 0x12345 becomes 0x2345. The height loses the
    // sign that marks a top-down picture.
    h.biWidth = 0x12345;
    h.biHeight = -7;
    EXPECT_EQ(DIBWidth(&h), 0x2345);
    EXPECT_EQ(DIBHeight(&h), 7);
    EXPECT_EQ(GetBitmapWidth(plat::kNoBitmap), 0);
}

TEST_F(DibTest, ImageFileTypes) {
    // The third picture type shows that the match is on leading bytes; 'B' 'M' alone is not enough
    // when fewer than 8 bytes follow in total.
    const struct {
        testsupport::Bytes bytes;
        i32 type;
    } cases[] = {
        {{'B', 'M', 0, 0, 0, 0, 0, 0, 9}, 0},
        {{'G', 'I', 'F', '8', '9', 'a', 0, 0}, 1},
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0}, 2},
        {{'B', 'M', 1, 2, 3}, -1},
        {{'R', 'I', 'F', 'F', 0, 0, 0, 0}, -1},
    };
    for (const auto& c : cases) {
        testsupport::MemoryStream s(c.bytes);
        EXPECT_EQ(GetImageFileType(&s), c.type);
        // No case ends at 99, so a Tell that stored nothing would show.
        u32 position = 99;
        s.Tell(&position);
        // The five-byte stream is left where its data ran out, at 5.
        EXPECT_EQ(position, c.bytes.size() < 8 ? c.bytes.size() : 0u); // back at the start after 8 bytes
    }
}

TEST_F(DibTest, CopyDIBRectMovesAndCutsBothRectangles) {
    plat::BitmapInfoHeader src, dst;
    src.biBitCount = dst.biBitCount = 8;
    src.biWidth = 10;
    src.biHeight = 4; // bottom-up
    dst.biWidth = 8;
    dst.biHeight = -4; // top-down
    // Rows are padded to four bytes: 10 pixels take 12 bytes in the source, while 8 pixels need no
    // padding in the destination.
    std::vector<u8> s(12 * 4), d(8 * 4, 0);
    // Picture row y goes to memory row 3 - y because the source is bottom-up. The value 10 * y + x
    // names its origin, so 35 is row 3, column 5.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x)
            s[static_cast<std::size_t>(3 - y) * 12 + x] = static_cast<u8>(10 * y + x);
    // Cutting five columns off the left of the destination must move the source by five as well.
    // Source columns 5 to 9 then land in columns 0 to 4, and column 5 keeps its 0.
    QVCRect dr(-5, 0, 8, 4), sr(0, 0, 10, 4);
    EXPECT_EQ(CopyDIBRect(d.data(), &dst, &dr, s.data(), &src, &sr), 1);
    EXPECT_EQ(d[0], 5); // source column 5 into column 0
    EXPECT_EQ(d[4], 9); // and no further than the source goes
    EXPECT_EQ(d[5], 0);
    EXPECT_EQ(d[3 * 8 + 0], 35); // rows turned the right way up
    // Rectangles past either image copy only what both hold.
    QVCRect far(6, 2, 100, 100), all(0, 0, 100, 100);
    // Clears the first copy so that old values cannot pass for new ones. From (6, 2) the
    // destination has room for two columns and two rows, which receive the source values 0, 1, 10
    // and 11.
    std::fill(d.begin(), d.end(), 0);
    EXPECT_EQ(CopyDIBRect(d.data(), &dst, &far, s.data(), &src, &all), 1);
    EXPECT_EQ(d[2 * 8 + 6], 0);
    EXPECT_EQ(d[2 * 8 + 7], 1);
    EXPECT_EQ(d[3 * 8 + 7], 11);
    // An empty rectangle counts as success with nothing to do, whereas missing pixels or a depth
    // other than 8 bits on one side answer 0.
    const QVCRect empty(3, 3, 3, 9);
    EXPECT_EQ(CopyDIBRect(d.data(), &dst, &empty, s.data(), &src, &all), 1);
    EXPECT_EQ(CopyDIBRect(nullptr, &dst, &all, s.data(), &src, &all), 0);
    src.biBitCount = 4;
    EXPECT_EQ(CopyDIBRect(d.data(), &dst, &all, s.data(), &src, &all), 0);
}

TEST_F(DibTest, PalettesOfDibs) {
    auto* dib = new PackedDib{};
    dib->header.biBitCount = 8;
    // RgbQuad begins with blue, so colour i has blue i and red 255 - i.
    for (int i = 0; i < 256; ++i)
        dib->colours[i] = {static_cast<u8>(i), static_cast<u8>(i), static_cast<u8>(255 - i), 0};
    const plat::PaletteHandle p = CreateDIBPalette(&dib->header, sizeof *dib);
    plat::PaletteEntry e[256];
    ASSERT_EQ(plat::GetPaletteEntries(p, 0, 256, e), 256u);
    int explicitEntries = 0, kept = 0;
    for (int i = 0; i < 256; ++i) {
        // An explicit entry carries its own index in red, a kept one the colour's red of 255 - i.
        // The two sums cannot count the same entry, as i never equals 255 - i.
        explicitEntries += e[i].flags == plat::PC_EXPLICIT && e[i].red == i ? 1 : 0;
        kept += e[i].flags == plat::PC_NOCOLLAPSE && e[i].red == 255 - i ? 1 : 0;
    }
    EXPECT_EQ(explicitEntries, 20);
    EXPECT_EQ(kept, 236);
    plat::DeleteObject(p);
    // A table shorter than 256 gives a palette of just its own colours, with no explicit entries
    // and no flags.
    dib->header.biClrUsed = 5;
    const plat::PaletteHandle five = CreateDIBPalette(&dib->header, sizeof *dib);
    ASSERT_EQ(plat::GetPaletteEntries(five, 0, 256, e), 5u);
    EXPECT_EQ(e[4].flags, 0);
    plat::DeleteObject(five);
    dib->header.biClrUsed = 60000; // more colours than the block holds
    // After the 40 header bytes there is room for three colours of four bytes, so the 60000
    // claimed are cut to 3.
    const plat::PaletteHandle cut = CreateDIBPalette(&dib->header, 40 + 3 * 4);
    EXPECT_EQ(plat::GetPaletteEntries(cut, 0, 256, e), 3u);
    plat::DeleteObject(cut);
    delete dib;
    const plat::PaletteHandle resource = CreatePaletteFromBitmapResource(300);
    EXPECT_NE(resource, plat::kNoPalette);
    plat::DeleteObject(resource);
    EXPECT_EQ(CreatePaletteFromBitmapResource(999), plat::kNoPalette);
}

TEST_F(DibTest, PackedDibsBecomeBitmaps) {
    auto* dib = new PackedDib{};
    dib->header.biBitCount = 8;
    dib->header.biWidth = 5;
    dib->header.biHeight = 3;
    // Five pixels are padded to a row of 8 bytes. The third stored row is the top one, so pixel
    // (4, 0) is byte 2 * 8 + 4 = 20.
    for (int i = 0; i < 8 * 3; ++i)
        dib->pixels[i] = static_cast<u8>(i);
    const QVCDibHandle b = CreateWinGBitmapFromDIB(&dib->header, m_Host.m_Palette, nullptr, sizeof *dib);
    ASSERT_NE(b.m_Bitmap, plat::kNoBitmap);
    EXPECT_EQ(At(b, 0, 2), 0); // the bottom row came first
    EXPECT_EQ(At(b, 4, 0), 20);
    EXPECT_EQ(GetBitmapBitsPerPixel(b), 8);
    u16 table[256];
    // The high byte is set to show that just the low byte reaches the pixel: index 20 maps to
    // 0x1EB and is stored as 235.
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<u16>(0x100 | (255 - i));
    MapBitmapPixels(b, table);
    EXPECT_EQ(At(b, 4, 0), 235);
    plat::DeleteObject(b.m_Bitmap);

    // Headers that promise more than the block holds make no bitmap.
    const struct {
        i32 width, height;
        u16 bits;
        u32 colours, size;
    } bad[] = {{5, 3, 8, 0, 40 + 1024 + 10},
               {5, 3, 4, 0, sizeof(PackedDib)},
               {5, 3, 8, 300, sizeof(PackedDib)},
               {40000, 1, 8, 0, sizeof(PackedDib)},
               {5, 0, 8, 0, sizeof(PackedDib)}};
    for (const auto& c : bad) {
        dib->header.biWidth = c.width;
        dib->header.biHeight = c.height;
        dib->header.biBitCount = c.bits;
        dib->header.biClrUsed = c.colours;
        EXPECT_EQ(CreateWinGBitmapFromDIB(&dib->header, m_Host.m_Palette, nullptr, c.size).m_Bitmap,
                  plat::kNoBitmap);
    }
    delete dib;
}

// BI_RLE8 data of two bytes ends a picture of any size; packed DIBs and resources take no more pixels than
// the largest run-length picture.
TEST_F(DibTest, RunLengthPackedDibsWithinTheLargest) {
    auto* dib = new PackedDib{};
    dib->header.biBitCount = 8;
    dib->header.biCompression = plat::BI_RLE8;
    dib->pixels[0] = 3, dib->pixels[1] = 77; // three pixels of 77, then the end of the picture
    dib->pixels[2] = 0, dib->pixels[3] = 1;
    // The block length stays at 1068 bytes for every picture size, so a refusal can come from the
    // dimensions alone.
    const u32 size = 40 + 1024 + 4;
    for (const auto& [width, height] :
         {std::pair{4096, 4096}, std::pair{4097, 4096}, std::pair{8192, 8192}}) {
        dib->header.biWidth = width;
        dib->header.biHeight = height;
        // Widens before multiplying so that the product is taken in 64 bits.
        const bool within =
            u64{static_cast<u32>(width)} * static_cast<u32>(height) <= kLargestRunLengthPixels;
        EXPECT_EQ(CheckPackedDIB(&dib->header, size) != 0, within) << width << " x " << height;
        const QVCDibHandle b = CreateWinGBitmapFromDIB(&dib->header, m_Host.m_Palette, nullptr, size);
        EXPECT_EQ(b.m_Bitmap != plat::kNoBitmap, within) << width << " x " << height;
        if (b.m_Bitmap == plat::kNoBitmap) continue;
        // Run-length data starts at the bottom row, and x = 2 is the last pixel of the run of
        // three.
        EXPECT_EQ(At(b, 2, height - 1), 77);
        plat::DeleteObject(b.m_Bitmap);
    }
    delete dib;
}

TEST_F(DibTest, BitmapResources) {
    // Resource 300 is a 4 x 2 BI_RLE8 picture: a run of 0x31, then 0x40 0x41 0x42 0x43.
    const QVCDibHandle b = LoadBitmapResourceOrReport(300);
    ASSERT_NE(b.m_Bitmap, plat::kNoBitmap);
    // The first encoded row is the bottom one, so the run is found at y = 1 and the literal values
    // at y = 0.
    EXPECT_EQ(At(b, 0, 1), 0x31);
    EXPECT_EQ(At(b, 3, 1), 0x31);
    EXPECT_EQ(At(b, 0, 0), 0x40);
    EXPECT_EQ(At(b, 3, 0), 0x43);
    plat::DeleteObject(b.m_Bitmap);
    // With 1 as its second argument the loader fails silently; the reporting variant leaves a
    // message for the same id.
    EXPECT_EQ(LoadBitmapResource(999, 1).m_Bitmap, plat::kNoBitmap);
    EXPECT_EQ(Reports("resource id"), 0);
    EXPECT_EQ(LoadBitmapResourceOrReport(999).m_Bitmap, plat::kNoBitmap);
    EXPECT_EQ(Reports("Cannot find  resource id 999"), 1);
}

TEST_F(DibTest, PicturesByName) {
    // The leading @ and the extension, in either letter case, make no difference to which picture
    // is found.
    for (const char* name : {"PIC", "@PIC", "@PIC.DIB", "PIC.dib"}) {
        const QVCDibHandle b = LoadDIBByName(QVCString(name), 0);
        ASSERT_NE(b.m_Bitmap, plat::kNoBitmap) << name;
        EXPECT_EQ(GetBitmapWidth(b.m_Bitmap), 7);
        EXPECT_EQ(At(b, 0, 0), 20);
        EXPECT_EQ(At(b, 6, 4), 66);
        plat::DeleteObject(b.m_Bitmap);
    }
    EXPECT_EQ(Reports("resource id"), 0);
    // The second argument again decides whether a failure is silent: 1 adds no report, 0 adds one
    // that names the picture.
    EXPECT_EQ(LoadDIBByName(QVCString("MISSING"), 1).m_Bitmap, plat::kNoBitmap);
    EXPECT_EQ(Reports("resource id"), 0);
    EXPECT_EQ(LoadDIBByName(QVCString("MISSING"), 0).m_Bitmap, plat::kNoBitmap);
    EXPECT_EQ(Reports("Cannot find  resource id MISSING"), 1);
    EXPECT_EQ(LoadBitmapFile("PIC").m_Bitmap, plat::kNoBitmap); // no packed resource file is open
}

TEST_F(DibTest, PackedDibsFromStreams) {
    testsupport::BmpSpec s;
    s.width = 3;
    s.height = 2;
    // Two rows of three pixels, each padded to four bytes, make the 8 bytes.
    s.pixels.assign(8, 9);
    s.colours.resize(256);
    const testsupport::Bytes file = testsupport::WriteBmp(s);
    testsupport::MemoryStream stream(file);
    const plat::MemoryHandle dib = ReadPackedDIB(&stream);
    ASSERT_NE(dib, nullptr);
    // The block lacks the 14 bytes of the file header and keeps everything after them.
    EXPECT_EQ(plat::GlobalSize(dib), file.size() - 14);
    const QVCDibHandle b = CreateBitmapFromPackedDIB(dib, m_Host.m_Palette);
    ASSERT_NE(b.m_Bitmap, plat::kNoBitmap);
    EXPECT_EQ(At(b, 2, 1), 9);
    plat::DeleteObject(b.m_Bitmap);
    // Making a bitmap does not use up the packed block, so both have to be released.
    plat::GlobalFree(dib);
    testsupport::MemoryStream other(
        testsupport::Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(ReadPackedDIB(&other), nullptr);
}

TEST_F(DibTest, BmpFilesOfEveryLayoutBecomePackedDibs) {
    // Whatever lies between the headers, the colour table and the pixels, the packed DIB holds them in
    // order: its bitmap's indexes name the picture's colours in its palette.
    const testsupport::TempDrive drive;
    const std::vector<BmpLayout> layouts = BmpLayouts(drive.Folder());
    for (const BmpLayout& l : layouts) {
        testsupport::MemoryStream stream(l.file);
        const plat::MemoryHandle dib = ReadPackedDIB(&stream);
        ASSERT_NE(dib, nullptr) << l.name;
        const QVCDibHandle b = CreateBitmapFromPackedDIB(dib, m_Host.m_Palette);
        ASSERT_NE(b.m_Bitmap, plat::kNoBitmap) << l.name;
        EXPECT_EQ(GetBitmapWidth(b.m_Bitmap), kLayoutWidth) << l.name;
        // The header pointer is good while the handle is locked, so the palette is made before the
        // unlock.
        const auto* header = static_cast<const plat::BitmapInfoHeader*>(plat::GlobalLock(dib));
        const plat::PaletteHandle palette = CreateDIBPalette(header, plat::GlobalSize(dib));
        plat::GlobalUnlock(dib);
        const ColourMatch m = MatchColours(b, palette, l.colour);
        EXPECT_EQ(m.differing, 0) << l.name;
        // Guards against an empty success: no differing pixels would mean little if hardly any had
        // been compared.
        EXPECT_GE(m.compared, kLayoutWidth * kLayoutHeight / 2) << l.name;
        plat::DeleteObject(palette);
        plat::DeleteObject(b.m_Bitmap);
        plat::GlobalFree(dib);
    }
    // Comes after the loop, so the layouts that do exist have been tested before the test reports
    // itself as skipped.
    if (layouts.size() < 6) GTEST_SKIP() << "ImageMagick's convert was not found when the tests were built";
}

} // namespace
