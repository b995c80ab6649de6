/*
 * Builds a one-entry cursor file from front to back in a single byte vector. Strides and sizes are
 * worked out first because the entry and the header state them before the data follows. The colour
 * table, colour rows and mask rows then come in that fixed order.
 */
#include "cursor_file_writer.h"

namespace testsupport {

std::vector<std::uint8_t> CursorFileBytes(int width, int height, int bits, int hotX, int hotY, int tableColours) {
    std::vector<std::uint8_t> f;
    auto u8 = [&](unsigned v) { f.push_back(static_cast<std::uint8_t>(v)); };
    auto u16 = [&](unsigned v) {
        u8(v & 0xFF);
        u8(v >> 8);
    };
    auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    // Depths above 8 bits have no palette, so by default their table is empty.
    const unsigned depth = bits <= 8 ? 1u << bits : 0;
    const unsigned colours = tableColours >= 0 ? static_cast<unsigned>(tableColours) : depth;
    // Rows are filled up to 4 bytes: 10 pixels of 4 bits make 40 bits, hence 8 bytes, and their
    // mask row takes 4.
    const std::uint32_t colourStride = (static_cast<std::uint32_t>(width) * bits + 31) / 32 * 4;
    const std::uint32_t maskStride = (static_cast<std::uint32_t>(width) + 31) / 32 * 4;
    const std::uint32_t rows = (colourStride + maskStride) * static_cast<std::uint32_t>(height);
    const std::uint32_t size = 40 + 4 * colours + rows;
    u16(0), u16(2), u16(1);                                             // the directory: a cursor of one entry
    // Only the low byte fits, so 256 is written as 0, which the format reads as 256.
    u8(width & 0xFF), u8(height & 0xFF), u8(colours & 0xFF), u8(0);     // the entry
    // The picture starts at 22, after the 6-byte directory and the 16-byte entry.
    u16(static_cast<unsigned>(hotX)), u16(static_cast<unsigned>(hotY)), u32(size), u32(22);
    // The height is doubled because it counts colour and mask rows together.
    u32(40), u32(static_cast<std::uint32_t>(width)), u32(static_cast<std::uint32_t>(2 * height)); // the header
    u16(1), u16(static_cast<unsigned>(bits)), u32(0), u32(rows), u32(0), u32(0), u32(colours), u32(0);
    for (unsigned i = 0; i < colours; ++i) { // a grey ramp
        // A single colour becomes black, which avoids dividing by zero.
        const unsigned grey = colours > 1 ? i * 255 / (colours - 1) : 0;
        u8(grey), u8(grey), u8(grey), u8(0);
    }
    for (int y = 0; y < height; ++y) {
        std::vector<std::uint8_t> row(colourStride, 0);
        for (int x = 0; x < width; ++x) {
            const unsigned value = static_cast<unsigned>(x + y);
            if (bits <= 8) {
                const int perByte = 8 / bits;
                const unsigned index = depth - 1 - value % depth;
                // The leftmost pixel takes the highest bits: at 4 bits, x = 0 is shifted by 4 and
                // x = 1 by 0.
                row[static_cast<std::size_t>(x / perByte)] |=
                    static_cast<std::uint8_t>(index << ((perByte - 1 - x % perByte) * bits));
            } else {
                // Each channel keeps the low 8 bits: value 3 gives 120, 240 and 104 (360 - 256).
                for (int c = 0; c < bits / 8; ++c)
                    row[static_cast<std::size_t>(x * (bits / 8) + c)] = static_cast<std::uint8_t>(value * (c + 1) * 40);
            }
        }
        f.insert(f.end(), row.begin(), row.end());
    }
    for (int y = 0; y < height; ++y) {
        std::vector<std::uint8_t> row(maskStride, 0);
        // Rows are stored bottom-up: the top rows are the last ones.
        const int top = height - 1 - y;
        // Marks 3, 2 and 1 pixels in the top three rows, the leftmost pixel in the highest bit.
        for (int x = 0; x < width; ++x)
            if (x + top < 3) row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        f.insert(f.end(), row.begin(), row.end());
    }
    return f;
}

} // namespace testsupport
