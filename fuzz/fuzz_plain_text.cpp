#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/font/font.h"
#include "text/paragraph.h"
#include "text/text.h"
#include "text/text_builder.h"

// Lays arbitrary plain text out in a frame whose measures come from the first bytes, then hit-tests it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = [] {
        plat::SetFixedMetricFonts(true);
        return true;
    }();
    (void)once;
    if (size < 6) return 0;
    // Small measures mostly; a set top bit scales them up to the edges of the 32-bit range.
    auto measure = [](std::uint8_t b, i32 unit) {
        const i32 sign = (b & 0x40) ? -1 : 1;
        const i32 magnitude = b & 0x3F;
        return (b & 0x80) ? sign * (0x7fffffff / 63) * magnitude : sign * magnitude * unit;
    };
    const i32 width = measure(data[0], 3);
    const i32 height = measure(data[1], 4);
    const u16 columns = data[2] % 5;
    const i32 gap = measure(data[3], 1);
    const std::string words(reinterpret_cast<const char*>(data + 6), size - 6);
    QVCText text(words.c_str(), 0, width, height, columns, gap);
    QVCTextPos pos;
    i32 x = 0, y = 0;
    text.HitTest(&pos, static_cast<std::int8_t>(data[4]) * 2, static_cast<std::int8_t>(data[5]) * 2, &x, &y, 1, 0);
    text.Relayout();
    return 0;
}
