// PNG files made by ImageMagick in every colour type, bit depth and interlace, decoded by us and by
// ImageMagick; our palette indexes must show the colours ImageMagick reads, through the picture's palette,
// the grey samples as indexes, or the program palette's nearest colours.

#include "foundation/big_endian.h"
#include "graphics/display_host.h"
#include "graphics/png_reader.h"
#include "image_magick.h"
#include "media_fixture.h"
#include "video_maker.h"

using namespace media_test;
using testsupport::Bytes;
using testsupport::RunProgram;

namespace {

Bytes ReadFile(const std::string& path) {
    const std::string b = testsupport::ReadHostFile(path);
    return Bytes(b.begin(), b.end());
}

// The PLTE colours of a PNG file.
std::vector<testsupport::Rgb> ReadPalette(const Bytes& png) {
    std::vector<testsupport::Rgb> out;
    // The first chunk follows the 8-byte signature. The bound leaves room for the length and type
    // read here; a file with no PLTE chunk gives an empty list.
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const u32 length = BigEndian32(&png[at]);
        if (std::memcmp(&png[at + 4], "PLTE", 4) == 0)
            for (u32 i = 0; i + 3 <= length; i += 3)
                out.push_back({png[at + 8 + i], png[at + 9 + i], png[at + 10 + i]});
        // A chunk is 4 bytes of length, 4 of type, the data and 4 of checksum, so the header chunk
        // at 8 with 13 data bytes leads to 8 + 12 + 13 = 33.
        at += 12 + length;
    }
    return out;
}

// A picture of many colours and an alpha ramp, as a PAM file ImageMagick reads.
Bytes SourcePicture(int width, int height) {
    std::string head = "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " + std::to_string(height) +
                       "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    Bytes b(head.begin(), head.end());
    // A picture one pixel wide or high would divide by 0; with 1 as the divisor its ramp stays at
    // 0. At width 45, red runs from 0 to 44 * 255 / 44 = 255.
    const int across = width > 1 ? width - 1 : 1, down = height > 1 ? height - 1 : 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            b.push_back(static_cast<u8>(x * 255 / across));
            b.push_back(static_cast<u8>(y * 255 / down));
            b.push_back(static_cast<u8>((x * 7 + y * 13) * 3 % 256));
            b.push_back(static_cast<u8>((x + y) * 4 % 256));
        }
    return b;
}

// One form of PNG to ask for: type is the file's colour type (0 grey, 2 RGB, 3 palette, 4 grey
// with alpha, 6 RGB with alpha), depth the bits per sample.
struct Kind {
    int type, depth;
    int colours; // for palette pictures
};

class PngCrossCheckTest : public PictureTest {
protected:
    // The base fixture goes first, since the lookup table is built from its host's palette.
    void SetUp() override {
        PictureTest::SetUp();
        std::vector<plat::PaletteEntry> shown(256);
        GetShownPaletteEntries(m_Host.m_Palette, 0, 256, shown.data());
        BuildQuantizeTable(shown.data(), 256, m_Lookup);
    }

    // ImageMagick writes the source picture as the kind; our decode must show what ImageMagick reads back.
    void Check(const Kind& k, bool interlace, int width, int height) {
        const std::string convert = testsupport::ConvertProgram();
        const std::string source = m_Drive.HostPath("source.pam");
        Write("source.pam", SourcePicture(width, height));
        const std::string name = std::string("t") + std::to_string(k.type) + "d" + std::to_string(k.depth) +
                                 (interlace ? "i" : "") + "_" + std::to_string(width) + "x" +
                                 std::to_string(height) + ".png";
        const std::string png = m_Drive.HostPath(name);
        std::vector<std::string> args = {convert, source};
        // Types 4 and 6 keep the source's alpha; the other kinds drop it.
        if (k.type == 0 || k.type == 4) args.insert(args.end(), {"-colorspace", "Gray"});
        if (k.type == 0 || k.type == 2) args.insert(args.end(), {"-alpha", "off"});
        // Dithering is off, and the colours are cut down to what the depth can index, such as 16
        // at 4 bits.
        if (k.type == 3)
            args.insert(args.end(), {"-alpha", "off", "+dither", "-colors", std::to_string(k.colours)});
        // Palette pictures are asked for by the PNG8 format; the others by their colour type.
        if (k.type != 3) args.insert(args.end(), {"-define", "png:color-type=" + std::to_string(k.type)});
        args.insert(args.end(), {"-define", "png:bit-depth=" + std::to_string(k.depth), "-interlace",
                                 interlace ? "PNG" : "None", k.type == 3 ? "PNG8:" + png : png});
        ASSERT_TRUE(RunProgram(args, m_Drive.HostPath("convert.out"))) << name;
        const Bytes file = ReadFile(png);
        // The signature and the whole header chunk take 33 bytes, so the bytes at 24, 25 and 28
        // can be read.
        ASSERT_GT(file.size(), 33u) << name;
        // The file is the kind asked for.
        ASSERT_EQ(file[24], k.depth) << name;
        ASSERT_EQ(file[25], k.type) << name;
        ASSERT_EQ(file[28], interlace ? 1 : 0) << name;

        const std::string raw = m_Drive.HostPath("decoded.raw");
        // Each pixel comes back as three 16-bit samples, high byte first and without alpha, so 45
        // x 31 pixels make 8370 bytes.
        ASSERT_TRUE(RunProgram({convert, png, "-depth", "16", "-endian", "MSB", "rgb:-"}, raw)) << name;
        const Bytes rgb = ReadFile(raw);
        ASSERT_EQ(rgb.size(), static_cast<std::size_t>(width) * height * 6) << name;

        QVCDibHandle dib;
        ASSERT_EQ(LoadPngImage(nullptr, &dib, file.data(), static_cast<u32>(file.size())), kPngOk) << name;
        m_Made.push_back(dib.m_Bitmap);
        const std::vector<testsupport::Rgb> plte = ReadPalette(file);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 6;
                const u8 r = rgb[at], g = rgb[at + 2], b = rgb[at + 4]; // high bytes
                const u8 ours = At(dib, x, y);
                if (k.type == 3) {
                    ASSERT_LT(ours, plte.size()) << name;
                    const testsupport::Rgb c = plte[ours];
                    ASSERT_TRUE(c.r == r && c.g == g && c.b == b) << name << " at " << x << "," << y;
                } else if (k.type == 0 || k.type == 4) {
                    // Grey pixels have r, g and b alike, so one is enough. Low depths must be
                    // spread over the full range: a 2-bit sample of 1 reads as 85, and the index
                    // must be 85 too.
                    ASSERT_EQ(ours, r) << name << " at " << x << "," << y;
                } else {
                    // The table is indexed by the top five bits of each channel: 255, 128, 8 gives
                    // 31 << 10 | 16 << 5 | 1 = 32257.
                    ASSERT_EQ(ours, m_Lookup[((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)])
                        << name << " at " << x << "," << y;
                }
            }
        // A failed ASSERT leaves only Check, and the caller goes on with the next kind; the count
        // tells how many pictures were compared to the last pixel.
        ++m_Checked;
    }

    u8 m_Lookup[32768] = {};
    int m_Checked = 0;
};

TEST_F(PngCrossCheckTest, EveryKindDecodesAsImageMagickReadsIt) {
    if (testsupport::ConvertProgram().empty())
        GTEST_SKIP() << "ImageMagick's convert was not found when the tests were built";
    const Kind kinds[] = {{0, 1, 0},   {0, 2, 0},  {0, 4, 0},  {0, 8, 0}, {0, 16, 0},
                          {2, 8, 0},   {2, 16, 0}, {3, 1, 2},  {3, 2, 4}, {3, 4, 16},
                          {3, 8, 200}, {4, 8, 0},  {4, 16, 0}, {6, 8, 0}, {6, 16, 0}};
    // 45 and 31 are not multiples of 8, so the interlace blocks are cut off at the right and
    // bottom edges, and a 1-bit row ends inside a byte. 15 kinds, each with and without interlace,
    // give the 30 checks.
    for (const Kind& k : kinds)
        for (const bool interlace : {false, true})
            Check(k, interlace, 45, 31);
    EXPECT_EQ(m_Checked, 30);
}

TEST_F(PngCrossCheckTest, InterlacedPicturesOfOneRowDecodeWhole) {
    if (testsupport::ConvertProgram().empty())
        GTEST_SKIP() << "ImageMagick's convert was not found when the tests were built";
    const Kind kinds[] = {{2, 8, 0}, {2, 16, 0}, {6, 8, 0}, {0, 8, 0}, {3, 8, 200}};
    // With one row, the interlace passes that start at row 4, 2 or 1 are empty, and the decoder
    // must go past them without expecting data.
    for (const Kind& k : kinds)
        for (const int width : {37, 641})
            Check(k, true, width, 1);
    EXPECT_EQ(m_Checked, 10);
}

} // namespace
