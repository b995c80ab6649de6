/*
 * Checks that BMP and PNG pictures decode to the expected palette indexes, sizes and error codes.
 * Small builders make picture specs whose samples follow simple formulas, and testsupport writers
 * turn the specs into file bytes. Those bytes go through Decode, through a decoder or LoadPngImage
 * over a memory stream, or to LoadPngImage straight from memory, and the pixels are then compared
 * by position. Bad files are made by patching good bytes, with the chunk checksum put right where
 * a later check is the one under test. For true colour the expected indexes come from libpng's
 * quantizer run on the same file. Palettes and bitmaps that a test gets straight from these calls
 * are its own to delete.
 */
#include "compound_file_writer.h"
#include "foundation/big_endian.h"
#include "graphics/dib.h"
#include "graphics/png_reader.h"
#include "media/picture_decoders.h"
#include "media_fixture.h"
#include "memory_stream.h"

#include <algorithm>
#include <functional>
#include <png.h>
#include <zlib.h>

using namespace media_test;
using testsupport::BmpSpec;
using testsupport::Bytes;
using testsupport::PngSpec;
using testsupport::Rgb;

namespace {

// Entry i is the grey (i, i, i), so the red value of a palette entry tells which index it came
// from. The cast wraps above 255, which makes 256 the largest n with distinct entries.
std::vector<Rgb> Grey(int n) {
    std::vector<Rgb> c;
    for (int i = 0; i < n; ++i)
        c.push_back({static_cast<u8>(i), static_cast<u8>(i), static_cast<u8>(i)});
    return c;
}

// Moving one pixel right adds 1 and one row down adds 7, so rows that are swapped or shifted show
// up as wrong values. Pixel (4, 2) is 30 + 4 + 14 = 48. The largest picture using it here, 37 x
// 11, reaches 30 + 36 + 70 = 136, so the cast to a byte cuts nothing and no pixel is 0.
u8 Pattern(int x, int y) {
    return static_cast<u8>(30 + x + 7 * y);
}

// A negative height in a BMP header says that the rows are stored top row first. PackRows8 gets
// the plain height and the flag instead, so header and row order have to be set from the same
// topDown value to agree.
BmpSpec Bmp8(i32 w, i32 h, bool topDown) {
    BmpSpec s;
    s.width = w;
    s.height = topDown ? -h : h;
    s.colours = Grey(256);
    s.pixels = testsupport::PackRows8(w, h, topDown, Pattern);
    return s;
}

// ---------------------------------------------------------------------------------------------------------
// BMP

TEST_F(PictureTest, BmpRowsBecomeProgramPaletteIndexes) {
    // Both row orders have to give the same result, because At counts y from the top of the
    // picture whichever way the file stored its rows.
    for (const bool topDown : {false, true}) {
        const Decoded d = Decode(testsupport::WriteBmp(Bmp8(5, 3, topDown)));
        ASSERT_EQ(d.open, 0);
        ASSERT_EQ(d.read, 0);
        ASSERT_NE(d.dib.m_Bitmap, plat::kNoBitmap);
        EXPECT_EQ(GetBitmapWidth(d.dib.m_Bitmap), 5);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(At(d.dib, x, y), Pattern(x, y)) << topDown << " " << x << "," << y;
    }
}

TEST_F(PictureTest, BmpRunLengthPicturesExpand) {
    // 6 x 3, bottom row first: a run and an end of line; an odd absolute run with its pad byte and a
    // delta; then the end of the picture.
    BmpSpec s;
    s.width = 6;
    s.height = 3;
    s.compression = 1;
    s.colours = Grey(256);
    // In pairs: 6, 50 fills the bottom row; 0, 0 ends the line; 0, 3 announces three literal bytes
    // 60, 61, 62, and a zero pads them to an even count; 0, 2, 1, 1 moves from (3, 1) to (4, 0);
    // 1, 70 writes one pixel there; 0, 1 ends the picture.
    s.pixels = {6, 50, 0, 0, 0, 3, 60, 61, 62, 0, 0, 2, 1, 1, 1, 70, 0, 1};
    const Decoded d = Decode(testsupport::WriteBmp(s));
    ASSERT_EQ(d.read, 0);
    ASSERT_NE(d.dib.m_Bitmap, plat::kNoBitmap);
    // The first encoded row is the bottom one, so it appears at y = 2 when counting from the top.
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(At(d.dib, x, 2), 50);
    EXPECT_EQ(At(d.dib, 0, 1), 60);
    EXPECT_EQ(At(d.dib, 2, 1), 62);
    EXPECT_EQ(At(d.dib, 4, 0), 70); // the delta moved right 1 and up 1 from (3, 1)
    // Pixels that a delta jumps over are not left to chance: they read as 0.
    EXPECT_EQ(At(d.dib, 3, 0), 0);
}

// Two bytes of run-length data describe a picture of any size: one larger than the program takes is refused
// before its bitmap is made, one within it decodes.
TEST_F(PictureTest, BmpRunLengthPicturesOfAnySizeWithinTheLargest) {
    // The first two cases sit on either side of the limit: 4096 x 4096 is 16,777,216 pixels and
    // decodes, while one more column is refused.
    const struct {
        i32 width, height;
        bool decodes;
    } cases[] = {{4096, 4096, true}, {4097, 4096, false}, {8192, 8192, false}, {32767, 32767, false}};
    for (const auto& c : cases) {
        BmpSpec s;
        s.width = c.width;
        s.height = c.height;
        s.compression = 1;
        s.colours = Grey(256);
        s.pixels = {4, 90, 0, 1}; // four pixels of 90, then the end of the picture
        const Decoded d = Decode(testsupport::WriteBmp(s));
        // The header is accepted for refused sizes too. The refusal comes from the read, so a
        // caller that looks only at the result of opening does not learn of it.
        ASSERT_EQ(d.open, 0);
        if (!c.decodes) {
            EXPECT_EQ(d.read, kMediaBadHeader) << c.width << " x " << c.height;
            EXPECT_EQ(d.dib.m_Bitmap, plat::kNoBitmap);
            continue;
        }
        ASSERT_EQ(d.read, 0);
        ASSERT_NE(d.dib.m_Bitmap, plat::kNoBitmap);
        EXPECT_EQ(GetBitmapHeight(d.dib.m_Bitmap), c.height);
        // Four pixels are written at the start of the bottom row, which is y = height - 1. Pixel 3
        // is the last of the run and pixel 4 the first that the data never mentions, so it has to
        // be 0.
        EXPECT_EQ(At(d.dib, 3, c.height - 1), 90);
        EXPECT_EQ(At(d.dib, 4, c.height - 1), 0);
        // The bitmap of a decoded case has 16 million pixels and is deleted at once. The last
        // entry of m_Made is dropped in the same step, so delete and pop_back belong together.
        plat::DeleteObject(d.dib.m_Bitmap);
        m_Made.pop_back();
    }
}

TEST_F(PictureTest, BmpDepthsAndCompressionsWithoutConverter) {
    // Each case is a bit depth with a compression value. 8 bits with compression 3 shows that the
    // depth alone does not decide, since 8 bits with compression 0 or 1 decode in the tests above.
    const struct {
        u16 bits;
        u32 compression;
    } cases[] = {{4, 0}, {24, 0}, {4, 2}, {8, 3}, {1, 0}};
    for (const auto& c : cases) {
        // Only the two header fields change; colours and pixels stay those of an 8-bit picture.
        // That does no harm, as the answer is expected from opening, before pixels matter.
        // BmpPalettes opens 4-bit and 24-bit headers on QVCBmpDecoder itself and gets 0, so having
        // no codec is not the answer of the decoder's own Open.
        BmpSpec s = Bmp8(4, 2, false);
        s.bitCount = c.bits;
        s.compression = c.compression;
        EXPECT_EQ(Decode(testsupport::WriteBmp(s)).open, kMediaNoCodec) << c.bits << "/" << c.compression;
    }
}

TEST_F(PictureTest, BmpHeadersThatLieAreRefused) {
    // 16 x 16 pixels need 256 bytes and the file keeps 100. Opening succeeds because the headers
    // are whole; the missing rows are found when reading, and no bitmap may be left behind.
    BmpSpec cut = Bmp8(16, 16, false);
    cut.pixels.resize(100); // rows the file does not hold
    const Decoded d = Decode(testsupport::WriteBmp(cut));
    EXPECT_EQ(d.open, 0);
    EXPECT_EQ(d.read, kMediaBadHeader);
    EXPECT_EQ(d.dib.m_Bitmap, plat::kNoBitmap);

    // The pixels are said to start at byte 100000 of a file that is cut to 200 bytes. Here it is
    // the open that fails, unlike the case above where the offset was good and only rows were
    // missing.
    BmpSpec beyond = Bmp8(4, 2, false);
    beyond.pixelOffset = 100000;
    Bytes file = testsupport::WriteBmp(beyond);
    file.resize(200);
    EXPECT_EQ(Decode(file).open, kMediaBadHeader);

    // 40000 pixels to a row, while the pixel data is still that of a 4 x 2 picture.
    BmpSpec huge = Bmp8(4, 2, false);
    huge.width = 40000;
    EXPECT_EQ(Decode(testsupport::WriteBmp(huge)).read, kMediaBadHeader);

    // Five bytes that start with BM are taken for a BMP with a bad header. The next case has the
    // same letters one byte later, behind a zero, and finds no codec at all.
    Bytes tiny = {'B', 'M', 1, 2, 3};
    EXPECT_EQ(Decode(tiny).open, kMediaBadHeader);
    EXPECT_EQ(Decode(Bytes{0, 'B', 'M', 0, 0, 0, 0, 0, 0, 0}).open, kMediaNoCodec); // empty tag
}

TEST_F(PictureTest, BmpPalettes) {
    Write("A.BMP", testsupport::WriteBmp(Bmp8(4, 2, false)));
    QVCPictureSource source;
    ASSERT_EQ(source.Open(Path("A.BMP").c_str(), 0, 0, 0x1000), 0);
    EXPECT_EQ(source.GetInfo(kInfoColourCount, nullptr), 256u);
    // Each request makes a palette that belongs to the caller, so both handles have to be deleted
    // below.
    const auto p1 = static_cast<plat::PaletteHandle>(source.GetInfo(kInfoPalette, nullptr));
    const auto p2 = static_cast<plat::PaletteHandle>(source.GetInfo(kInfoPalette, nullptr));
    EXPECT_NE(p1, p2); // a new handle for each request
    plat::PaletteEntry e[256];
    ASSERT_EQ(plat::GetPaletteEntries(p1, 0, 256, e), 256u);
    // Twenty entries of the 256 are marked PC_EXPLICIT. Entry 100 is an ordinary one: it keeps its
    // colour from the file and carries PC_NOCOLLAPSE.
    int explicitEntries = 0;
    for (const plat::PaletteEntry& x : e)
        explicitEntries += (x.flags & plat::PC_EXPLICIT) ? 1 : 0;
    EXPECT_EQ(explicitEntries, 20);
    EXPECT_EQ(e[9].red, 9);
    EXPECT_EQ(e[100].red, 100);
    EXPECT_EQ(e[100].flags, plat::PC_NOCOLLAPSE);
    plat::DeleteObject(p1);
    plat::DeleteObject(p2);
    source.Close(0);

    // A 4-bit header without a colour count: 16 entries, flags 0.
    BmpSpec four = Bmp8(4, 2, false);
    // The table size then follows from the depth, 2 to the power 4. Unlike in the 256-entry
    // palette above, entry 15 has no flag set.
    four.bitCount = 4;
    four.colours = Grey(16);
    testsupport::MemoryStream stream(testsupport::WriteBmp(four));
    // The decoder works on a stream that is a local of this test, so the stream has to outlive it.
    // The decoders below are locals declared after their streams and are destroyed before them.
    auto* decoder = new QVCBmpDecoder(&stream);
    ASSERT_EQ(decoder->Open(), 0);
    const auto p = static_cast<plat::PaletteHandle>(decoder->GetInfo(kInfoPalette, nullptr));
    u16 count = 0;
    plat::GetObject(p, &count);
    EXPECT_EQ(count, 16);
    ASSERT_EQ(plat::GetPaletteEntries(p, 0, 16, e), 16u);
    EXPECT_EQ(e[15].red, 15);
    EXPECT_EQ(e[15].flags, 0);
    plat::DeleteObject(p);
    delete decoder;

    // A 24-bit picture has no colour table: no palette, and nothing read past the headers.
    BmpSpec deep = Bmp8(4, 2, false);
    // The colour table is emptied as well, so that the pixels follow the headers directly and an
    // attempt to read a table would take pixel bytes for colours.
    deep.bitCount = 24;
    deep.colours.clear();
    testsupport::MemoryStream deepStream(testsupport::WriteBmp(deep));
    QVCBmpDecoder deepDecoder(&deepStream);
    ASSERT_EQ(deepDecoder.Open(), 0);
    EXPECT_EQ(deepDecoder.GetInfo(kInfoColourCount, nullptr), 0u);
    EXPECT_EQ(deepDecoder.GetInfo(kInfoPalette, nullptr), 0u);
    // The palette request answers 0, and the reason is left in GetError as kMediaNoMemory.
    EXPECT_EQ(deepDecoder.GetError(), kMediaNoMemory);

    // A colour count larger than the table is cut to the entries before the pixels.
    BmpSpec lying = Bmp8(4, 2, false);
    // The header claims 70000 colours, but only three entries of four bytes lie between it and the
    // pixels, so the palette has to stop at 3.
    lying.colourUsed = 70000;
    lying.colours = Grey(3);
    testsupport::MemoryStream lyingStream(testsupport::WriteBmp(lying));
    QVCBmpDecoder lyingDecoder(&lyingStream);
    ASSERT_EQ(lyingDecoder.Open(), 0);
    const auto q = static_cast<plat::PaletteHandle>(lyingDecoder.GetInfo(kInfoPalette, nullptr));
    plat::GetObject(q, &count);
    EXPECT_EQ(count, 3);
    plat::DeleteObject(q);
}

TEST_F(PictureTest, BmpPalettesAreTheTableAfterTheHeader) {
    const std::vector<graphics_test::BmpLayout> layouts = graphics_test::BmpLayouts(m_Drive.Folder());
    for (const graphics_test::BmpLayout& l : layouts) {
        // Decode leaves the picture as L.BMP, which the source opens again below, so this call has
        // to come first. Pixels come from the one and the palette from the other; MatchColours
        // joins them and compares with the colours the layout should show.
        const Decoded d = Decode(l.file, "L.BMP");
        ASSERT_EQ(d.read, 0) << l.name;
        ASSERT_NE(d.dib.m_Bitmap, plat::kNoBitmap) << l.name;
        QVCPictureSource source;
        ASSERT_EQ(source.Open(Path("L.BMP").c_str(), 0, 0, 0x1000), 0) << l.name;
        const auto palette = static_cast<plat::PaletteHandle>(source.GetInfo(kInfoPalette, nullptr));
        const ColourMatch m = MatchColours(d.dib, palette, l.colour);
        EXPECT_EQ(m.differing, 0) << l.name;
        // At least half of the pixels must really have been compared. Without this a run that
        // compared nothing would also report no difference.
        EXPECT_GE(m.compared, graphics_test::kLayoutWidth * graphics_test::kLayoutHeight / 2) << l.name;
        plat::DeleteObject(palette);
    }
    // This comes after the loop so that the layouts that do exist are checked even where the test
    // is then marked as skipped.
    if (layouts.size() < 6) GTEST_SKIP() << "ImageMagick's convert was not found when the tests were built";
}

TEST_F(PictureTest, BmpDecoderAnswers) {
    testsupport::MemoryStream stream(testsupport::WriteBmp(Bmp8(5, 3, false)));
    QVCBmpDecoder d(&stream);
    ASSERT_EQ(d.Open(), 0);
    EXPECT_EQ(d.GetInfo(kInfoWidth, nullptr), 5u);
    // A row of 5 one-byte pixels is padded to a multiple of four, 8 bytes, and three rows make 24.
    EXPECT_EQ(d.GetInfo(kInfoDataSize, nullptr), 24u);
    EXPECT_EQ(d.GetBlockSize(0), 24u);
    EXPECT_EQ(d.GetFormatVersion(), 0x10000u);
    QVCRect r;
    d.GetInfo(kInfoBounds, &r);
    EXPECT_EQ(r, QVCRect(0, 0, 5, 3));
    // The picture is block 1 and the only one: 2 and 0 are refused, while the read of 1 further
    // down gets as far as looking at the buffer.
    EXPECT_EQ(d.SeekBlock(2), kMediaNoSuchBlock);
    EXPECT_EQ(d.ReadItemAt(0, nullptr), kMediaNoSuchBlock);
    // 0 may also be a real answer, as with the colour count of a 24-bit picture, so only GetError
    // tells an unknown question apart.
    EXPECT_EQ(d.GetInfo(999, nullptr), 0u);
    EXPECT_EQ(d.GetError(), kMediaUnknownInfo);
    // Ten bytes cannot take the 24 bytes of pixels; the read is refused instead of filling what
    // fits.
    QVCMovableBlock small(0, 10);
    EXPECT_EQ(d.ReadItemAt(1, &small), kMediaNoMemory);
}

// ---------------------------------------------------------------------------------------------------------
// PNG

PngSpec Png(int colourType, int depth, u32 w, u32 h) {
    PngSpec s;
    // A palette picture gets one grey for each value a sample can take, so no sample points past
    // the table and each index can be told from its colour.
    if (colourType == 3) s.palette = Grey(1 << depth);
    s.width = w;
    s.height = h;
    s.colourType = colourType;
    s.bitDepth = depth;
    // Samples are stored row by row with the channels of a pixel side by side, so pixel (x, y)
    // starts at (y * w + x) * channels. The tests below index s.samples by this rule.
    const int channels = testsupport::Channels(colourType);
    // Taking the formula modulo top + 1 keeps each sample within its depth. At depth 4, pixel (2,
    // 1) gives 74 + 11 = 85, and 85 % 16 is 5.
    const u32 top = (1u << depth) - 1;
    for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c)
                s.samples.push_back(static_cast<u16>((x * 37 + y * 11 + c * 53) % (top + 1)));
    return s;
}

TEST_F(PictureTest, PngPaletteAndGreyPicturesKeepTheirSamples) {
    // A width of 13 leaves the last byte of a row partly used at depths 1, 2 and 4 (13, 26 and 52
    // bits). The picture holds the plain index afterwards, not a value stretched to eight bits:
    // sample 15 of a 4-bit palette picture stays 15.
    const struct {
        int type, depth;
        bool interlace;
    } cases[] = {{3, 8, false}, {3, 4, false}, {3, 1, true}, {0, 8, false}, {0, 8, true}, {3, 2, true}};
    for (const auto& c : cases) {
        PngSpec s = Png(c.type, c.depth, 13, 9);
        s.interlace = c.interlace;
        if (c.type == 3) s.palette = Grey(1 << c.depth);
        const Decoded d = Decode(testsupport::WritePng(s), "P.PNG");
        ASSERT_EQ(d.read, 0) << c.type << "/" << c.depth;
        ASSERT_NE(d.dib.m_Bitmap, plat::kNoBitmap);
        for (u32 y = 0; y < 9; ++y)
            for (u32 x = 0; x < 13; ++x)
                ASSERT_EQ(At(d.dib, x, y), s.samples[y * 13 + x])
                    << c.type << "/" << c.depth << " " << x << "," << y;
    }
}

TEST_F(PictureTest, PngSixteenBitGreyIsCutToItsHighByte) {
    PngSpec s = Png(0, 16, 7, 3);
    const Decoded d = Decode(testsupport::WritePng(s), "G.PNG");
    ASSERT_EQ(d.read, 0);
    for (u32 i = 0; i < 21; ++i)
        EXPECT_EQ(At(d.dib, i % 7, i / 7), s.samples[i] >> 8);
    PngSpec ga = Png(4, 8, 7, 3); // grey and alpha: the alpha goes
    const Decoded g = Decode(testsupport::WritePng(ga), "GA.PNG");
    ASSERT_EQ(g.read, 0);
    // Grey and alpha alternate in the samples, so the grey of pixel i is at i * 2.
    for (u32 i = 0; i < 21; ++i)
        EXPECT_EQ(At(g.dib, i % 7, i / 7), ga.samples[i * 2]);
}

// libpng's own quantizer over the same palette: what the picture's pixels must equal.
std::vector<u8> LibpngQuantized(const Bytes& file, const std::vector<plat::PaletteEntry>& palette) {
    testsupport::MemoryStream in(file);
    // No error handler and no setjmp are set up, so a file that libpng rejects would end the whole
    // test program instead of failing one case. Callers must pass complete, valid files.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng takes a plain function pointer, so the lambda cannot capture anything. The stream
    // travels as the io pointer and is fetched back with png_get_io_ptr.
    png_set_read_fn(png, &in, [](png_structp p, png_bytep out, png_size_t n) {
        u32 done = 0;
        static_cast<testsupport::MemoryStream*>(png_get_io_ptr(p))->Read(out, 1, static_cast<u32>(n), &done);
    });
    png_read_info(png, info);
    std::vector<png_color> colours;
    for (const plat::PaletteEntry& e : palette)
        colours.push_back({e.red, e.green, e.blue});
    // The quantizer looks at 8-bit red, green and blue only, so the low bytes and the alpha have
    // to go. These settings must precede png_read_update_info, which fixes the form of the rows
    // that come out.
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    // At most 256 colours are allowed and none of the palettes here has more, so libpng drops no
    // entries. The last argument asks for the full mapping, a table indexed by five bits of each
    // channel, which turns true-colour pixels into indexes.
    png_set_quantize(png, colours.data(), static_cast<int>(colours.size()), 256, nullptr, 1);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const u32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // After quantizing, a pixel is one byte, so a row takes w bytes.
    std::vector<u8> pixels(static_cast<std::size_t>(w) * h);
    // An interlaced file takes seven passes, others one. Each pass adds only its own pixels to a
    // row and leaves the others as they are, so all passes have to be read into the same buffer.
    for (int pass = 0; pass < passes; ++pass)
        for (u32 y = 0; y < h; ++y)
            png_read_row(png, pixels.data() + y * w, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return pixels;
}

TEST_F(PictureTest, PngTrueColourMapsAsLibpngWould) {
    std::vector<plat::PaletteEntry> shown(256);
    GetShownPaletteEntries(m_Host.m_Palette, 0, 256, shown.data());
    // 64 colours with a full range in each channel; entry 10, for example, is (40, 215, 170). They
    // are used as the palette carried inside a true-colour file.
    const std::vector<plat::PaletteEntry> own = [] {
        std::vector<plat::PaletteEntry> p;
        for (int i = 0; i < 64; ++i)
            p.push_back(
                {static_cast<u8>(i * 4), static_cast<u8>(255 - i * 4), static_cast<u8>(i * 17 % 256), 0});
        return p;
    }();
    // In an interlaced picture of one row only passes 1, 2, 4 and 6 carry pixels, so a reader has
    // to step over the empty ones between them. The 5 x 2 picture also has a second row, which
    // comes in pass 7.
    const struct {
        int type, depth;
        bool interlace, plte;
        u32 width, height;
    } cases[] = {{2, 8, false, false, 33, 17},
                 {2, 16, false, false, 33, 17},
                 {6, 8, true, false, 33, 17},
                 {2, 8, true, true, 33, 17},
                 {6, 16, false, true, 33, 17},
                 // Interlaced pictures of one row: every pass, not only the first.
                 {2, 8, true, false, 37, 1},
                 {2, 8, true, false, 641, 1},
                 {6, 16, true, true, 37, 1},
                 {2, 8, true, false, 5, 2}};
    for (const auto& c : cases) {
        PngSpec s = Png(c.type, c.depth, c.width, c.height);
        s.interlace = c.interlace;
        if (c.plte)
            for (const auto& e : own)
                s.palette.push_back({e.red, e.green, e.blue});
        const Bytes file = testsupport::WritePng(s);
        const Decoded d = Decode(file, "RGB.PNG");
        ASSERT_EQ(d.read, 0) << c.type << "/" << c.depth;
        // A true-colour file that brings its own palette is mapped to that; without one the target
        // is the palette shown by the host. Both sides get the same file bytes.
        const std::vector<u8> expected = LibpngQuantized(file, c.plte ? own : shown);
        for (u32 y = 0; y < c.height; ++y)
            for (u32 x = 0; x < c.width; ++x)
                ASSERT_EQ(At(d.dib, x, y), expected[y * c.width + x])
                    << c.type << "/" << c.depth << " " << c.width << "x" << c.height << " " << x << "," << y;
    }
}

TEST_F(PictureTest, QuantizeTablesAreLibpngsForEveryColour) {
    // A picture of every 5-5-5 colour, its low bits varied, mapped by libpng's own quantizer.
    PngSpec cube;
    // 256 x 128 is 32768 pixels, one for each 15-bit colour. Pixel k has colour k, so expected[k]
    // below can be compared with table[k] directly.
    cube.width = 256;
    cube.height = 128;
    cube.colourType = 2;
    // Each channel gets its five bits at the top and changing low bits beneath. For k = 1 the
    // samples are 5, 5 and 14, which shifted right by three give 0, 0 and 1 again. The mapping
    // must not depend on the low bits.
    for (u32 k = 0; k < 32768; ++k)
        for (const u32 v : {k >> 10, (k >> 5) & 31, k & 31})
            cube.samples.push_back(static_cast<u16>((v << 3) | (k * 5 + v) % 8));
    const Bytes file = testsupport::WritePng(cube);

    const auto made = [](u32 n, const std::function<plat::PaletteEntry(u32)>& entry) {
        std::vector<plat::PaletteEntry> p;
        for (u32 i = 0; i < n; ++i)
            p.push_back(entry(i));
        return p;
    };
    const auto grey = [](u32 v) { return plat::PaletteEntry{u8(v), u8(v), u8(v), 0}; };
    std::vector<plat::PaletteEntry> shown(256), system(256);
    GetShownPaletteEntries(m_Host.m_Palette, 0, 256, shown.data());
    const plat::DcHandle screen = plat::GetDC(plat::kNoWindow);
    plat::GetSystemPaletteEntries(screen, 0, 256, system.data());
    plat::ReleaseDC(plat::kNoWindow, screen);
    // The generator for the scattered palette starts from a fixed value and made calls it in index
    // order, so the palette is the same on each run. Overflow of the unsigned product simply
    // wraps.
    u32 seed = 1;
    // Most of these palettes are chosen for their ties. Greys 16 apart are two steps apart in five
    // bits, so a grey between them is equally far from both and the order of entries decides; the
    // same greys reversed test the other order. The one-colour and three-colour palettes are the
    // smallest.
    const struct {
        const char* name;
        std::vector<plat::PaletteEntry> palette;
    } cases[] = {
        {"program palette", shown},
        {"system palette", system},
        {"sixteen colours again and again",
         made(256,
              [](u32 i) {
                  // Entries i and i + 16 are equal, so each colour occurs sixteen times and the
                  // index picked among them has to be the one libpng picks.
                  return plat::PaletteEntry{u8(i % 16 * 17), u8(255 - i % 16 * 16), u8(i % 4 * 80), 0};
              })},
        {"different colours that are one in five bits",
         made(200,
              [](u32 i) {
                  // Entries 0 and 1, for instance, are (0, 0, 0) and (7, 3, 1): different colours
                  // that both become zero when cut to five bits a channel.
                  return plat::PaletteEntry{u8(i / 2 * 8 + i % 2 * 7), u8(i * 3 % 256),
                                            u8(i / 2 % 32 * 8 + i % 2), 0};
              })},
        {"greys two steps apart: ties halfway", made(16, [&](u32 i) { return grey(i * 16); })},
        {"the same, darkest last", made(16, [&](u32 i) { return grey(240 - i * 16); })},
        {"one colour", {{200, 10, 99, 0}}},
        {"three colours", {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 0, 0}}},
        {"scattered", made(256,
                           [&](u32) {
                               seed = seed * 1103515245 + 12345;
                               return plat::PaletteEntry{u8(seed >> 24), u8(seed >> 16), u8(seed >> 8), 0};
                           })},
    };
    // The table is reused from one palette to the next, so each call of BuildQuantizeTable has to
    // write it in full; an entry left over would be compared with the wrong palette.
    static u8 table[32768];
    for (const auto& c : cases) {
        const std::vector<u8> expected = LibpngQuantized(file, c.palette);
        // Stops the test before the loop could index past the end of a shorter result.
        ASSERT_EQ(expected.size(), 32768u);
        BuildQuantizeTable(c.palette.data(), static_cast<u32>(c.palette.size()), table);
        for (u32 k = 0; k < 32768; ++k) {
            ASSERT_EQ(table[k], expected[k]) << c.name << " at colour " << k;
            // Chosen one colour at a time, as a picture of few colours asks for them.
            ASSERT_EQ(QuantizeIndex(c.palette.data(), static_cast<u32>(c.palette.size()), k), expected[k])
                << c.name << " at colour " << k << " alone";
        }
    }
    // No colours: every colour maps to entry 0.
    std::memset(table, 7, sizeof table);
    // The table was filled with 7 first, so 32768 zeros prove that each entry was written even for
    // an empty palette.
    BuildQuantizeTable(shown.data(), 0, table);
    EXPECT_EQ(std::count(table, table + 32768, 0), 32768);
}

TEST_F(PictureTest, PngReaderCodes) {
    const Bytes file = testsupport::WritePng(Png(3, 8, 40, 30));
    // From memory: the stream is not read.
    testsupport::MemoryStream unused(Bytes{});
    QVCDibHandle dib;
    // A data pointer makes the reader work from memory and the stream is left alone; with a null
    // pointer and size 0, as further down, it reads the stream instead.
    EXPECT_EQ(LoadPngImage(&unused, &dib, file.data(), static_cast<u32>(file.size())), kPngOk);
    EXPECT_EQ(unused.Reads(), 0u);
    EXPECT_EQ(dib.m_TopDown, 1);
    // The handle has to be deleted by hand, and dib still holds the old value afterwards. The
    // failed load that follows must therefore clear it, which the check for kNoBitmap confirms.
    plat::DeleteObject(dib.m_Bitmap);
    // Cut inside the image data, in memory and from a stream.
    const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(file.size() - 20));
    // The 20 bytes cut off are the 12-byte end chunk, the 4-byte CRC of the image data chunk and
    // the last 4 bytes of its data.
    EXPECT_EQ(LoadPngImage(nullptr, &dib, cut.data(), static_cast<u32>(cut.size())), kPngShortRead);
    EXPECT_EQ(dib.m_Bitmap, plat::kNoBitmap);
    testsupport::MemoryStream stream(cut);
    EXPECT_EQ(LoadPngImage(&stream, &dib, nullptr, 0), kPngShortRead);
    // Damaged data.
    Bytes damaged = file;
    // Counted from the end, byte 30 lies 14 bytes before the end of the image data. Only failure
    // as such is checked, not which code, because damaged data can be noticed in more than one
    // way.
    damaged[damaged.size() - 30] ^= 0x55;
    EXPECT_NE(LoadPngImage(nullptr, &dib, damaged.data(), static_cast<u32>(damaged.size())), kPngOk);
    EXPECT_EQ(dib.m_Bitmap, plat::kNoBitmap);

    // Through the source: the reader's failure is the converter's 9904.
    const Decoded d = Decode(cut, "CUT.PNG");
    EXPECT_EQ(d.open, 0);
    EXPECT_EQ(d.read, kMediaBadHeader);
}

// Deflate gives at most 1032 bytes for each of its own: a picture whose header asks for more pixels than its
// file can hold gets no bitmap, while one packed as tightly as deflate packs decodes.
TEST_F(PictureTest, PngPicturesTheirFilesCannotHoldAreRefused) {
    Bytes huge = testsupport::WritePng(Png(3, 8, 40, 30));
    // The header's width follows the 8-byte signature and the 8 bytes of chunk length and name,
    // hence 16, and the height comes 4 bytes later. 0x3E80 is 16000, so the file now claims 256
    // million pixels but holds the data of 1200.
    for (const int at : {16, 20}) // width and height: 16000 each
        huge[at] = 0, huge[at + 1] = 0, huge[at + 2] = 0x3E, huge[at + 3] = 0x80;
    // The CRC covers the chunk name and its 13 data bytes, 17 from offset 12, and is stored
    // big-endian at 29. It has to be right, or the file could be refused for its checksum and the
    // size check would go untested.
    const uLong crc = crc32(0, huge.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        huge[29 + i] = static_cast<u8>(crc >> (24 - 8 * i));
    QVCDibHandle dib;
    EXPECT_EQ(LoadPngImage(nullptr, &dib, huge.data(), static_cast<u32>(huge.size())), kPngShortRead);
    EXPECT_EQ(dib.m_Bitmap, plat::kNoBitmap);
    testsupport::MemoryStream stream(huge);
    EXPECT_EQ(LoadPngImage(&stream, &dib, nullptr, 0), kPngShortRead);
    EXPECT_EQ(dib.m_Bitmap, plat::kNoBitmap);
    EXPECT_EQ(Decode(huge, "HUGE.PNG").read, kMediaBadHeader);

    // One-bit rows are 512 bytes and a filter byte, 131,328 bytes for 256 rows. All samples are
    // set to 0 because a uniform picture is what deflate packs tightest.
    PngSpec tight = Png(0, 1, 4096, 256);
    std::fill(tight.samples.begin(), tight.samples.end(), u16{0});
    tight.compressionLevel = 9;
    const Bytes packed = testsupport::WritePng(tight);
    // Guards the test itself: the whole file may have at most 254 bytes, so that it really lies
    // close to the limit. A looser file would pass the size check without saying anything about
    // its edge.
    ASSERT_LT(packed.size() * 1032, 2u * 4096 * 256 / 8); // within twice the most deflate gives
    const Decoded d = Decode(packed, "TIGHT.PNG");
    ASSERT_EQ(d.read, 0);
    ASSERT_NE(d.dib.m_Bitmap, plat::kNoBitmap);
    EXPECT_EQ(GetBitmapWidth(d.dib.m_Bitmap), 4096);
    testsupport::MemoryStream tightStream(packed);
    ASSERT_EQ(LoadPngImage(&tightStream, &dib, nullptr, 0), kPngOk);
    plat::DeleteObject(dib.m_Bitmap);
}

// A picture held in memory decodes as the same file read through a stream does, whatever the rows' filters,
// however its image data is split into chunks, and whatever follows it, a damaged file included.
TEST_F(PictureTest, PngFromMemoryDecodesAsFromAStream) {
    // What is varied about one picture: how its rows are filtered, how its image data is split,
    // what text follows it, and a change made to the finished file. Without a damage function the
    // file stays as written.
    struct Variant {
        const char* name;
        int filters;
        std::size_t chunkData;
        const char* text;
        std::function<void(Bytes&)> damage;
    };
    // The offset of the first chunk of a type.
    auto chunk = [](const Bytes& b, const char* type) {
        // The walk starts behind the 8-byte signature. A chunk takes 12 bytes for length, name and
        // CRC besides its data, which gives the step to the next one.
        for (std::size_t at = 8; at + 8 <= b.size();) {
            if (std::memcmp(&b[at + 4], type, 4) == 0) return at;
            at += 12 + std::size_t{BigEndian32(&b[at])};
        }
        // A missing chunk gives the size of the file, and an offset added to that would lie
        // outside the buffer. The damage functions may therefore ask only for chunks that their
        // variant writes, such as tEXt where there is text.
        return b.size();
    };
    // The names matter, as the expectations further down are chosen by them. In a chunk name the
    // case of the first letter says whether the chunk is critical, so writing T over the first t
    // makes an unknown critical chunk, and a digit is no legal name character. These patches leave
    // the CRC as it was, so it no longer fits.
    const Variant variants[] = {
        {"none", PNG_FILTER_NONE, 0, "", nullptr},
        {"sub", PNG_FILTER_SUB, 0, "", nullptr},
        {"up", PNG_FILTER_UP, 0, "", nullptr},
        {"average", PNG_FILTER_AVG, 0, "", nullptr},
        {"paeth", PNG_FILTER_PAETH, 0, "", nullptr},
        {"every filter", PNG_ALL_FILTERS, 0, "", nullptr},
        {"many chunks", PNG_ALL_FILTERS, 64, "", nullptr},
        {"text after", PNG_ALL_FILTERS, 0, "made by hand", nullptr},
        {"damaged data", PNG_ALL_FILTERS, 64, "", [&](Bytes& b) { b[chunk(b, "IDAT") + 20] ^= 0x40; }},
        {"damaged text", PNG_ALL_FILTERS, 0, "made by hand", [&](Bytes& b) { b[chunk(b, "tEXt") + 10] ^= 1; }},
        {"critical after", PNG_ALL_FILTERS, 0, "made by hand", [&](Bytes& b) { b[chunk(b, "tEXt") + 4] = 'T'; }},
        {"bad name after", PNG_ALL_FILTERS, 0, "made by hand", [&](Bytes& b) { b[chunk(b, "tEXt") + 5] = '7'; }},
        {"damaged end", PNG_ALL_FILTERS, 0, "", [&](Bytes& b) { b[b.size() - 1] ^= 1; }},
        {"bad filter", PNG_FILTER_NONE, 0, "", nullptr},
    };
    for (int type : {0, 2, 3})
        for (const Variant& v : variants) {
            PngSpec s = Png(type, 8, 37, 23);
            // Smooth stretches and noise, so that every filter's predictions and their ties turn up.
            u32 noise = 99;
            // Positions 0 to 39 of each 97 hold one value, the rest are noise in steps of 40 up to
            // 240. Sample 100 is in the second stretch and gets 1 * 5 = 5. As 97 does not divide
            // by the row length, the stretches shift from row to row.
            for (std::size_t i = 0; i < s.samples.size(); ++i) {
                noise = noise * 1103515245u + 12345u;
                s.samples[i] = static_cast<u16>(i % 97 < 40 ? (i / 97) * 5 % 256 : (noise >> 16) % 7 * 40);
            }
            s.filters = v.filters;
            s.chunkData = v.chunkData;
            s.textAfterImage = v.text;
            Bytes file = testsupport::WritePng(s);
            if (v.damage) v.damage(file);
            if (std::string(v.name) == "bad filter") {
                // Stored rows: the second row's filter byte lies after the zlib and block headers and the
                // first row; the chunk's CRC is made good again.
                s.compressionLevel = 0;
                file = testsupport::WritePng(s);
                const std::size_t idat = chunk(file, "IDAT");
                const std::size_t length = BigEndian32(&file[idat]);
                // Past the chunk's length and name (8) come the zlib header (2), the header of a
                // stored block (5) and the first row with its filter byte. For grey that is 8 + 2
                // + 5 + 38 = 53. PNG defines filters 0 to 4, so 5 is invalid.
                file[idat + 8 + 2 + 5 + (37 * testsupport::Channels(type) + 1)] = 5;
                const uLong crc = crc32(0, &file[idat + 4], static_cast<uInt>(length + 4));
                for (int i = 0; i < 4; ++i) file[idat + 8 + length + i] = static_cast<u8>(crc >> (24 - 8 * i));
            }
            QVCDibHandle fromMemory, fromStream;
            const u32 memoryCode = LoadPngImage(nullptr, &fromMemory, file.data(), static_cast<u32>(file.size()));
            testsupport::MemoryStream stream(file);
            const u32 streamCode = LoadPngImage(&stream, &fromStream, nullptr, 0);
            // The two ways of reading are held to each other, also for damaged files: whatever the
            // code is, both must give the same one and the same pixels.
            EXPECT_EQ(memoryCode, streamCode) << type << " " << v.name;
            EXPECT_EQ(PixelsOf(fromMemory), PixelsOf(fromStream)) << type << " " << v.name;
            const std::string name = v.name;
            // A new variant that is meant to fail needs "damaged" or "bad" in its name or a place
            // in this condition; otherwise it is expected to decode.
            const bool good = name.find("damaged") == std::string::npos && name.find("bad") == std::string::npos &&
                              name != "critical after";
            if (good) {
                EXPECT_EQ(memoryCode, kPngOk) << type << " " << v.name;
            }
            if (name == "bad filter") {
                EXPECT_EQ(memoryCode, kPngBadData) << type;
            }
            // Some variants leave no bitmap, so each handle is checked before it is deleted.
            if (fromMemory.m_Bitmap != plat::kNoBitmap) plat::DeleteObject(fromMemory.m_Bitmap);
            if (fromStream.m_Bitmap != plat::kNoBitmap) plat::DeleteObject(fromStream.m_Bitmap);
        }
}

// A PNG file made by hand: the header, one IDAT chunk holding the zlib stream as given, and the end.
Bytes HandMadePng(u32 width, u32 height, int depth, int type, const Bytes& stream) {
    // The fixed 8-byte PNG signature. No palette chunk is written, so this builder suits grey and
    // true colour, not palette pictures.
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&file](const char* name, const Bytes& data) {
        const u32 length = static_cast<u32>(data.size());
        for (int i = 24; i >= 0; i -= 8) file.push_back(static_cast<u8>(length >> i));
        // Taken after the length has been written, because the CRC covers the name and the data
        // but not the length.
        const std::size_t start = file.size();
        file.insert(file.end(), name, name + 4);
        file.insert(file.end(), data.begin(), data.end());
        const uLong crc = crc32(0, &file[start], static_cast<uInt>(length + 4));
        for (int i = 24; i >= 0; i -= 8) file.push_back(static_cast<u8>(crc >> i));
    };
    Bytes header;
    for (u32 v : {width, height})
        for (int i = 24; i >= 0; i -= 8) header.push_back(static_cast<u8>(v >> i));
    // Depth and colour type are followed by compression method, filter method and interlace, all
    // 0, which completes the 13 bytes of the header.
    header.insert(header.end(), {static_cast<u8>(depth), static_cast<u8>(type), 0, 0, 0});
    chunk("IHDR", header);
    chunk("IDAT", stream);
    chunk("IEND", {});
    return file;
}

Bytes Deflated(const Bytes& raw) {
    // compressBound gives the largest size the result can need. compress2 takes that as the room
    // available and puts the true length in size, to which the buffer is then cut.
    Bytes out(compressBound(static_cast<uLong>(raw.size())));
    uLongf size = static_cast<uLongf>(out.size());
    EXPECT_EQ(compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
    out.resize(size);
    return out;
}

// Files whose image data is laid out for another depth than theirs, or whose stream reaches back past the
// window its header declares, decode from memory as the library decodes them from a stream.
TEST_F(PictureTest, PngFromMemoryKeepsTheLibrarysVerdict) {
    // Rows repeating every ten rows of 101 bytes: the stream reaches back 1010 bytes; its header then says
    // the window is 256 bytes.
    Bytes rows;
    // The noise is seeded with r % 10 + 1, so row 10 repeats row 0, row 11 repeats row 1 and so
    // on, while the rows in between do not match. A compressor therefore finds its repeats 10 *
    // 101 = 1010 bytes back.
    for (u32 r = 0; r < 30; ++r) {
        rows.push_back(0);
        u32 noise = r % 10 + 1;
        for (int x = 0; x < 100; ++x) {
            noise = noise * 1103515245u + 12345u;
            rows.push_back(static_cast<u8>(noise >> 16));
        }
    }
    Bytes narrow = Deflated(rows);
    // In the first zlib byte the low half, 8, means deflate and the high half, 0, a window of 256
    // bytes.
    narrow[0] = 0x08;
    // The two header bytes read as one big-endian number must divide by 31. 0x0800 is 2048 with
    // remainder 2, so the second byte is 29, and 2077 is 67 * 31. The outer modulo covers a
    // remainder of 0, and the result stays below 32, which leaves the preset dictionary bit clear.
    narrow[1] = static_cast<u8>((31 - (0x08 * 256) % 31) % 31);
    // The one-bit picture needs 2 rows of 2 bytes and gets 18, so it has data to spare and
    // decodes. The sixteen-bit one needs 2 rows of 13 bytes and gets 14, so its data runs out. In
    // both, the byte 1 that begins a row selects the Sub filter.
    const struct {
        const char* name;
        Bytes file;
        u32 code;
    } cases[] = {
        // One-bit grey with eighteen bytes of data: what eight-bit rows of eight would hold.
        {"one-bit grey", HandMadePng(8, 2, 1, 0, Deflated(Bytes(18, 0x01))), kPngOk},
        // Sixteen-bit colour with the data of eight-bit rows.
        {"sixteen-bit colour", HandMadePng(2, 2, 16, 2, Deflated(Bytes(14, 0x01))), kPngBadData},
        {"distance past the window", HandMadePng(100, 30, 8, 0, narrow), kPngBadData},
    };
    for (const auto& c : cases) {
        QVCDibHandle fromMemory, fromStream;
        const u32 memoryCode = LoadPngImage(nullptr, &fromMemory, c.file.data(), static_cast<u32>(c.file.size()));
        testsupport::MemoryStream stream(c.file);
        // The stream result is pinned to the expected code as well, so the two readers cannot pass
        // by being wrong in the same way.
        EXPECT_EQ(LoadPngImage(&stream, &fromStream, nullptr, 0), c.code) << c.name;
        EXPECT_EQ(memoryCode, c.code) << c.name;
        EXPECT_EQ(PixelsOf(fromMemory), PixelsOf(fromStream)) << c.name;
        if (fromMemory.m_Bitmap != plat::kNoBitmap) plat::DeleteObject(fromMemory.m_Bitmap);
        if (fromStream.m_Bitmap != plat::kNoBitmap) plat::DeleteObject(fromStream.m_Bitmap);
    }
}

TEST_F(PictureTest, PngDecoderAnswers) {
    Bytes file = testsupport::WritePng(Png(3, 8, 40, 30));
    Write("A.PNG", file);
    QVCPictureSource source;
    ASSERT_EQ(source.Open(Path("A.PNG").c_str(), 0, 0, 0x1000), 0);
    EXPECT_EQ(source.GetInfo(kInfoWidth, nullptr), 40u);
    EXPECT_EQ(source.GetInfo(kInfoXResolution, nullptr), 2834u);
    EXPECT_EQ(source.GetInfo(kInfoColourCount, nullptr), 256u);
    // For a PNG the data size is that of the whole file, whereas the BMP decoder answers with the
    // size of the unpacked rows.
    EXPECT_EQ(source.GetInfo(kInfoDataSize, nullptr), file.size());
    QVCMediaTag tag;
    source.GetInfo(kInfoTag, &tag);
    EXPECT_TRUE(tag.Matches(PngTag()));
    const auto p1 = static_cast<plat::PaletteHandle>(source.GetInfo(kInfoPalette, nullptr));
    const auto p2 = static_cast<plat::PaletteHandle>(source.GetInfo(kInfoPalette, nullptr));
    EXPECT_NE(p1, plat::kNoPalette);
    EXPECT_NE(p1, p2); // the first was handed over
    plat::DeleteObject(p1);
    plat::DeleteObject(p2);
    source.Close(0);

    Bytes method = file;
    // Signature, then chunk length and name, then width, height, depth and colour type: 8 + 8 +
    // 10. The CRC is not adjusted, and the answer is still that there is no codec.
    method[8 + 8 + 10] = 1; // the header's compression method
    EXPECT_EQ(Decode(method, "M.PNG").open, kMediaNoCodec);
    Bytes first = file;
    // Offset 12 is the name of the first chunk. A PNG has to begin with IHDR, so any other name
    // there makes opening fail.
    std::memcpy(&first[12], "gAMA", 4);
    EXPECT_EQ(Decode(first, "F.PNG").open, kMediaBadHeader);
}

TEST_F(PictureTest, PngPaletteKeepsTheStaticColours) {
    PngSpec s = Png(3, 8, 4, 4);
    s.palette = Grey(256);
    testsupport::MemoryStream stream(testsupport::WritePng(s));
    // The palette is returned to the caller, who deletes it. Entries at both ends are PC_EXPLICIT,
    // while entry 10 keeps the file's colour and is marked PC_NOCOLLAPSE.
    const plat::PaletteHandle p = CreatePngPalette(&stream);
    plat::PaletteEntry e[256];
    ASSERT_EQ(plat::GetPaletteEntries(p, 0, 256, e), 256u);
    EXPECT_EQ(e[0].flags, plat::PC_EXPLICIT);
    EXPECT_EQ(e[255].flags, plat::PC_EXPLICIT);
    EXPECT_EQ(e[10].flags, plat::PC_NOCOLLAPSE);
    EXPECT_EQ(e[10].red, 10);
    plat::DeleteObject(p);
    testsupport::MemoryStream bad(Bytes{1, 2, 3});
    // Three bytes that are no PNG give no palette, and the failure is also reported once.
    EXPECT_EQ(CreatePngPalette(&bad), plat::kNoPalette);
    EXPECT_EQ(Reports("low on memory"), 1);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Pictures that are members of a compound-file index and data pair

TEST_F(PictureTest, MembersOfAnIndexDecodeAsTheirFilesDo) {
    // Both pictures are filled from Pattern, so one comparison serves for either format; their
    // different sizes show that the right member was opened.
    const Bytes bmp = testsupport::WriteBmp(Bmp8(37, 11, false));
    PngSpec png;
    png.width = 23;
    png.height = 9;
    png.colourType = 3;
    png.palette = Grey(256);
    for (u32 y = 0; y < png.height; ++y)
        for (u32 x = 0; x < png.width; ++x)
            png.samples.push_back(Pattern(static_cast<int>(x), static_cast<int>(y)));
    const Bytes pngFile = testsupport::WritePng(png);
    const std::string b(bmp.begin(), bmp.end()), p(pngFile.begin(), pngFile.end());
    // In their storage's window (read in place) and in a storage without one (read through the stream).
    testsupport::CompoundFileWriter index;
    // The two pictures lie one after the other in the data file, so the window of IN spans the sum
    // of their sizes. OUT is given a window of size 0.
    const auto total = static_cast<u32>(b.size() + p.size());
    index.AddStorage("IN", 1, 0, total);
    // A stub holds the offset and size of its member in the data file. The BMP starts at 0 and the
    // PNG right behind it at b.size(); the stubs in OUT point to the same bytes.
    index.AddStream("IN/A.BMP", testsupport::LinkStub(0, static_cast<u32>(b.size()), b));
    index.AddStream("IN/B.PNG",
                    testsupport::LinkStub(static_cast<u32>(b.size()), static_cast<u32>(p.size()), p));
    index.AddStorage("OUT", 1, 0, 0);
    index.AddStream("OUT/A.BMP", testsupport::LinkStub(0, static_cast<u32>(b.size()), b));
    index.AddStream("OUT/B.PNG",
                    testsupport::LinkStub(static_cast<u32>(b.size()), static_cast<u32>(p.size()), p));
    const std::string built = index.Build();
    Write("PICS.MNT", Bytes(built.begin(), built.end()));
    // The order must match the offsets in the stubs: first the BMP, then the PNG, with nothing
    // between them. The index and the data file share the base name PICS and differ in extension.
    Bytes data(bmp);
    data.insert(data.end(), pngFile.begin(), pngFile.end());
    Write("PICS.MNG", data);

    const struct {
        const char* member;
        int width, height;
    } cases[] = {{"IN!A.BMP", 37, 11}, {"IN!B.PNG", 23, 9}, {"OUT!A.BMP", 37, 11}, {"OUT!B.PNG", 23, 9}};
    for (const auto& c : cases) {
        // In the path, ! separates the index file, the storage and the member, whereas the index
        // itself was built with names divided by a slash.
        const Decoded d = DecodePath(Path("PICS.MNT!") + c.member);
        ASSERT_EQ(d.open, 0) << c.member;
        ASSERT_EQ(d.read, 0) << c.member;
        ASSERT_NE(d.dib.m_Bitmap, plat::kNoBitmap) << c.member;
        EXPECT_EQ(GetBitmapWidth(d.dib.m_Bitmap), c.width);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(At(d.dib, x, y), Pattern(x, y)) << c.member << " " << x << "," << y;
    }
}
