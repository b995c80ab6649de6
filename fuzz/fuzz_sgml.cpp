#include "text_fuzz.h"

#include <cstddef>
#include <cstdint>

// SGML with a style sheet, laid out with the fixed-metric face and written as markup.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return textfuzz::Sgml(data, size, textfuzz::Faces::kFixedLayout);
}
