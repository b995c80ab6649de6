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
    const i32 width = static_cast<std::int8_t>(data[0]) * 3;
    const i32 height = static_cast<std::int8_t>(data[1]) * 4;
    const u16 columns = data[2] % 5;
    const i32 gap = static_cast<std::int8_t>(data[3]);
    const std::string words(reinterpret_cast<const char*>(data + 6), size - 6);
    QVCText text(words.c_str(), 0, width, height, columns, gap);
    QVCTextPos pos;
    i32 x = 0, y = 0;
    text.HitTest(&pos, static_cast<std::int8_t>(data[4]) * 2, static_cast<std::int8_t>(data[5]) * 2, &x, &y, 1, 0);
    text.Relayout();
    return 0;
}
