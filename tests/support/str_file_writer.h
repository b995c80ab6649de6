#pragma once

// ".STR" multi-buffer text files: "TEXT", the buffer count and lengths (little-endian), then the texts.

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

std::vector<std::uint8_t> StrFileBytes(const std::vector<std::string>& buffers);
// A file whose header says count and lengths whatever the texts are, for damaged files.
std::vector<std::uint8_t> StrFileBytes(std::uint32_t count, const std::vector<std::uint32_t>& lengths,
                                       const std::string& texts, const char* magic = "TEXT");

} // namespace testsupport
