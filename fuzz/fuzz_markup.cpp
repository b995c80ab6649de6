#include "text_fuzz.h"

#include <cstddef>
#include <cstdint>

// Markup read, laid out with the fixed-metric face and written in every format.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return textfuzz::Markup(data, size, textfuzz::Faces::kFixedLayout);
}
