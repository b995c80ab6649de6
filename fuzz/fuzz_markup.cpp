#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/font/font.h"
#include "text/char_string.h"
#include "text/markup.h"
#include "text/paragraph.h"
#include "text/text.h"

// Reads arbitrary markup into a frame whose width comes from the first byte, writes what it read in every
// format and reads the markup it wrote again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = [] {
        plat::SetFixedMetricFonts(true);
        return true;
    }();
    (void)once;
    if (size < 2) return 0;
    const i32 width = (data[0] & 0x7F) * 4;
    const u16 columns = static_cast<u16>(1 + (data[1] & 3));
    const std::string markup(reinterpret_cast<const char*>(data + 2), size - 2);
    QVCText text(markup.c_str(), QVCText::kMarkup, width, 2000, columns, 8);
    for (u32 format = 0; format < 4; ++format) {
        QVCCharString out;
        text.Write(out, format, format == 2 ? 0x2 : 0x1C0);
        if (format == 2) {
            QVCText again(out.Text(), QVCText::kMarkup, width, 2000, columns, 8);
            (void)again;
        }
    }
    return 0;
}
