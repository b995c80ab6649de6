#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/font/font.h"
#include "text/markup.h"
#include "text/style_sheet.h"
#include "text/text.h"

// Compiles an arbitrary style sheet and lays out a line in each of its styles through the "S" command.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = [] {
        plat::SetFixedMetricFonts(true);
        return true;
    }();
    (void)once;
    const std::string source(reinterpret_cast<const char*>(data), size);
    QVCStyleSheet sheet;
    QVCStringStyleSource compiler(&sheet, source.c_str());
    compiler.Parse();
    (void)compiler.GetMessage();
    SetStyleSheetForStyleCommand(&sheet);
    std::string markup;
    for (u32 i = 0; i < sheet.Count() && i < 64; ++i)
        markup += std::string("\\{\\[S\\|") + sheet.At(i).m_Name.Text() + "\\]Styled line " + std::to_string(i) +
                  "\\}\n";
    QVCText text(markup.c_str(), QVCText::kMarkup, 300, 4000, 1, 8);
    SetStyleSheetForStyleCommand(nullptr);
    return 0;
}
