#include "text_fuzz.h"

#include <cstddef>
#include <cstdint>

// A style sheet compiled and a line in each style laid out and drawn with the host's faces.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return textfuzz::StyleSheet(data, size, textfuzz::Faces::kHostDrawn);
}
