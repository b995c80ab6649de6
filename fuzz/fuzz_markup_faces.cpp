#include "text_fuzz.h"

#include <cstddef>
#include <cstdint>

// Markup read, laid out and drawn with the host's faces and written in every format.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return textfuzz::Markup(data, size, textfuzz::Faces::kHostDrawn);
}
