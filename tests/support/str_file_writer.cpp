/*
 * Builds the bytes of a multi-buffer text file. The overload taking buffers works out the count,
 * lengths and joined text, then hands them to the other, which writes what it is told without
 * checking that they agree.
 */
#include "str_file_writer.h"

namespace testsupport {

namespace {

void Little(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

} // namespace

std::vector<std::uint8_t> StrFileBytes(std::uint32_t count, const std::vector<std::uint32_t>& lengths,
                                       const std::string& texts, const char* magic) {
    // Takes exactly four characters, so magic must have at least that many.
    std::vector<std::uint8_t> out(magic, magic + 4);
    Little(out, count);
    for (std::uint32_t length : lengths) Little(out, length);
    out.insert(out.end(), texts.begin(), texts.end());
    return out;
}

// Buffers "ab" and "c" give count 2, lengths 2 and 1, then "abc": 19 bytes in all.
std::vector<std::uint8_t> StrFileBytes(const std::vector<std::string>& buffers) {
    std::vector<std::uint32_t> lengths;
    std::string texts;
    for (const std::string& b : buffers) {
        lengths.push_back(static_cast<std::uint32_t>(b.size()));
        texts += b;
    }
    return StrFileBytes(static_cast<std::uint32_t>(buffers.size()), lengths, texts);
}

} // namespace testsupport
