#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

// A BMP file: the file header, a 40-byte information header, the colour table and the pixel data as given.
struct BmpSpec {
    std::int32_t width = 0;
    std::int32_t height = 0; // negative: top-down
    std::uint16_t bitCount = 8;
    std::uint32_t compression = 0;
    std::uint32_t colourUsed = 0;
    std::vector<Rgb> colours;      // the colour table written
    Bytes pixels;                  // the pixel data as it stands in the file
    std::int64_t pixelOffset = -1; // -1: right after the colour table
};
Bytes WriteBmp(const BmpSpec& spec);
// Rows of 8-bit pixels in file order (bottom-up unless topDown), each padded to 4 bytes.
Bytes PackRows8(std::int32_t width, std::int32_t height, bool topDown,
                const std::function<std::uint8_t(int x, int y)>& pixel);

// A PNG file written by libpng. samples holds width x height x channels values of the bit depth, rows
// from the top; palette pictures hold indexes.
struct PngSpec {
    std::uint32_t width = 0, height = 0;
    int colourType = 0; // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    int bitDepth = 8;
    bool interlace = false;
    std::vector<Rgb> palette; // PLTE, written for any colour type when not empty
    std::vector<std::uint16_t> samples;
    int filters = 0;                // the row filters libpng may choose from (PNG_FILTER_*); 0 its default
    std::size_t chunkData = 0;      // the largest IDAT chunk, when not libpng's default
    std::string textAfterImage;     // a tEXt chunk after the image data, when not empty
    int compressionLevel = -1;      // zlib's level; -1 its default
};
Bytes WritePng(const PngSpec& spec);
int Channels(int colourType);

} // namespace testsupport
