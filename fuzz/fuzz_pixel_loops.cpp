/*
 * Runs five decoders in turn over one source and one output buffer, which isn't cleared between
 * them.
 */
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/pixel_loops.h"

// Decodes arbitrary bytes with every run-length decoder into outputs sized by the first bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    // Gives 1 to 1024, never 0: bytes 0xFF and 0x03 make 1 + 1023. The output size below likewise
    // spans 1 to 16384.
    const u16 width = static_cast<u16>(1 + (data[0] | (data[1] & 0x03) << 8));
    const u32 outputSize = 1 + (data[2] | (data[3] & 0x3F) << 8);
    const u8* source = data + 4;
    const u32 sourceSize = static_cast<u32>(size - 4);
    // Exactly as long as the limit passed to the decoders, so a write beyond that limit leaves the
    // allocation.
    std::vector<u8> out(outputSize);
    RleDecode(source, sourceSize, static_cast<i32>(outputSize), out.data());
    RleDecodeTransparent(source, sourceSize, outputSize, out.data(), data[0]);
    RleDecodeRows(source, sourceSize, static_cast<i32>(outputSize), out.data(), width);
    RleDecodeRowsTransparent(source, sourceSize, outputSize, out.data(), width, data[1]);
    ExpandRle8(width, out.data(), source, sourceSize, outputSize, data[2] & 1);
    return 0;
}
