/*
 * Builds BMP and PNG pictures in memory from a description. The BMP side writes its header fields
 * by hand in little-endian order and takes the values as given, so a header can disagree with its
 * pixels. The PNG side hands rows to libpng, which passes the encoded bytes back through a
 * callback that appends them to the result.
 */
#include "picture_writer.h"

#include <cstring>
#include <png.h>
#include <stdexcept>

namespace testsupport {

namespace {

void Put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

void Append(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

} // namespace

Bytes WriteBmp(const BmpSpec& s) {
    const std::uint32_t tableBytes = static_cast<std::uint32_t>(s.colours.size() * 4);
    // Two colours take 8 bytes, so the pixels then start at 14 + 40 + 8 = 62. A given offset goes
    // into the header as it is.
    const std::uint32_t offset =
        s.pixelOffset >= 0 ? static_cast<std::uint32_t>(s.pixelOffset) : 14 + 40 + tableBytes;
    Bytes b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, 14 + 40 + tableBytes + static_cast<std::uint32_t>(s.pixels.size()));
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, static_cast<std::uint32_t>(s.width));
    Put32(b, static_cast<std::uint32_t>(s.height));
    Put16(b, 1);
    Put16(b, s.bitCount);
    Put32(b, s.compression);
    Put32(b, static_cast<std::uint32_t>(s.pixels.size()));
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, s.colourUsed);
    Put32(b, 0);
    for (const Rgb& c : s.colours) {
        b.push_back(c.b);
        b.push_back(c.g);
        // Table entries are stored blue first, with a fourth byte of zero.
        b.push_back(c.r);
        b.push_back(0);
    }
    // A given offset beyond the table is reached by zero padding: 70 after a table ending at 62
    // adds 8 bytes. A smaller one cuts nothing off, so the pixels still follow the table while the
    // header names the earlier place.
    if (s.pixelOffset >= 0) b.resize(offset > b.size() ? offset : b.size());
    b.insert(b.end(), s.pixels.begin(), s.pixels.end());
    return b;
}

Bytes PackRows8(std::int32_t width, std::int32_t height, bool topDown,
                const std::function<std::uint8_t(int x, int y)>& pixel) {
    // Rounds up to a multiple of 4: a width of 5 gives 8, and 4 stays 4. The padding bytes keep
    // the zero they were built with.
    const std::int32_t stride = (width + 3) & ~3;
    Bytes b(static_cast<std::size_t>(stride) * height, 0);
    for (int y = 0; y < height; ++y) {
        // The callback sees y from the top in both orders; bottom-up with 3 rows, y 0 lands in row
        // 2.
        const int row = topDown ? y : height - 1 - y;
        for (int x = 0; x < width; ++x)
            b[static_cast<std::size_t>(row) * stride + x] = pixel(x, y);
    }
    return b;
}

// Samples a pixel by PNG colour type; grey and palette pictures share the default of one.
int Channels(int colourType) {
    switch (colourType) {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 1;
    }
}

Bytes WritePng(const PngSpec& s) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng signals an error by jumping back here, and the failure leaves as an exception once
    // its structures are freed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the picture");
    }
    png_set_write_fn(png, &out, Append, nullptr);
    png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colourType,
                 s.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> plte;
    for (const Rgb& c : s.palette)
        plte.push_back({c.r, c.g, c.b});
    if (!plte.empty()) png_set_PLTE(png, info, plte.data(), static_cast<int>(plte.size()));
    if (s.filters != 0) png_set_filter(png, PNG_FILTER_TYPE_BASE, s.filters);
    if (s.chunkData != 0) png_set_compression_buffer_size(png, s.chunkData);
    if (s.compressionLevel >= 0) png_set_compression_level(png, s.compressionLevel);
    png_write_info(png, info);
    // Lets rows hold one sample a byte at depths 1, 2 and 4, which libpng packs into bits itself.
    // That is why rowBytes counts a whole byte for these depths.
    if (s.bitDepth < 8) png_set_packing(png);
    if (s.bitDepth == 16) png_set_swap(png); // rows below are little-endian
    const int channels = Channels(s.colourType);
    const std::size_t bytesPerSample = s.bitDepth == 16 ? 2 : 1;
    // Three RGB pixels at 16 bits take 3 * 3 * 2 = 18 bytes.
    const std::size_t rowBytes = s.width * channels * bytesPerSample;
    std::vector<Bytes> rows(s.height, Bytes(rowBytes));
    // The row pointers refer into rows, whose buffers must stay in place until the image is
    // written.
    std::vector<png_bytep> pointers;
    for (std::uint32_t y = 0; y < s.height; ++y) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(s.width) * channels; ++i) {
            const std::uint16_t v = s.samples[y * s.width * channels + i];
            if (bytesPerSample == 2) {
                rows[y][i * 2] = static_cast<std::uint8_t>(v);
                rows[y][i * 2 + 1] = static_cast<std::uint8_t>(v >> 8);
            } else {
                rows[y][i] = static_cast<std::uint8_t>(v);
            }
        }
        pointers.push_back(rows[y].data());
    }
    png_write_image(png, pointers.data());
    png_text text{};
    if (!s.textAfterImage.empty()) {
        text.compression = PNG_TEXT_COMPRESSION_NONE;
        text.key = const_cast<char*>("Comment");
        text.text = const_cast<char*>(s.textAfterImage.c_str());
        // Set only after png_write_info has run, so the text is not written ahead of the image
        // data.
        png_set_text(png, info, &text, 1);
    }
    // Passing info makes libpng write the text still pending in it; null writes just the end of
    // the file.
    png_write_end(png, s.textAfterImage.empty() ? nullptr : info);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace testsupport
