#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/font/font.h"
#include "text/char_string.h"
#include "text/sgml_builder.h"
#include "text/style_sheet.h"
#include "text/text.h"

// Reads arbitrary SGML with a style sheet of every kind of style into a frame whose width comes from the
// first byte, and writes what it read as markup.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QVCStyleSheet* const sheet = [] {
        plat::SetFixedMetricFonts(true);
        auto* s = new QVCStyleSheet;
        QVCStringStyleSource source(s, "style p { new_par 1 below 2 pt } style head, p { height 16 pt justify centre }\n"
                                       "style em { italic 1 small_caps 1 } style sup { superscript 1 }\n"
                                       "style drop { drop_cap 3 } style wide { extra_space 1 pt indent 4 pt, 2, 1 pt }\n");
        source.Parse();
        return s;
    }();
    if (size < 1) return 0;
    SetStyleSheetForStyleCommand(sheet);
    const i32 width = (data[0] & 0x7F) * 4;
    const std::string sgml(reinterpret_cast<const char*>(data + 1), size - 1);
    QVCText text(nullptr, QVCText::kPlain, width, 4000, 1 + (data[0] >> 7), 8);
    {
        QVCSgmlBuilder builder(&text);
        builder.Parse(sgml.c_str());
    }
    QVCCharString out;
    text.Write(out, 2, 0x2);
    SetStyleSheetForStyleCommand(nullptr);
    return 0;
}
