#pragma once

#include "foundation/rect.h"
#include "graphics/display_host.h"
#include "graphics/offscreen_slate.h"
#include "platform/font/font.h"
#include "program_palette_host.h"
#include "text/char_string.h"
#include "text/markup.h"
#include "text/sgml_builder.h"
#include "text/style_sheet.h"
#include "text/text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The bodies of the text targets. Each runs either with the fixed-metric face, laying out only (fast, for
// the layout's coverage), or with the host's faces through fontconfig and FreeType, laying out and drawing.
namespace textfuzz {

enum class Faces { kFixedLayout, kHostDrawn };

inline constexpr i32 kScreenWidth = 640;
inline constexpr i32 kScreenHeight = 480;

// The program palette with WinG, as the application has it, so that 8-bit slates have their bitmaps.
inline void UseProgramPalette() {
    static const bool once = [] {
        SetDisplayHost(new testsupport::ProgramPaletteHost);
        return true;
    }();
    (void)once;
}

// Fonts made from now on are realised with the faces of the run; with the host's faces, slates can be drawn.
inline void UseFaces(Faces faces) {
    plat::SetFixedMetricFonts(faces == Faces::kFixedLayout);
    if (faces == Faces::kHostDrawn) UseProgramPalette();
}

// An 8-bit (or, deep, 24-bit) slate of the screen's size whose top-left is at (x, y), held within the
// coordinates a region takes.
inline std::unique_ptr<QVCOffscreenSlate> ScreenSlateAt(i32 x, i32 y, bool deep = false) {
    const auto held = [](i32 v, i32 size) { return std::clamp(v, -32767, 32767 - size); };
    return std::make_unique<QVCOffscreenSlate>(kScreenWidth, kScreenHeight, held(x, kScreenWidth),
                                               held(y, kScreenHeight), 0, deep ? 1 : 0);
}

// Draws the text on a screen at its origin: the lines at its top, then, for a taller text, those at its
// bottom.
inline void DrawOnScreen(QVCText& text, bool deep) {
    const std::unique_ptr<QVCOffscreenSlate> slate = ScreenSlateAt(0, 0, deep);
    const QVCRect screen = slate->GetRect();
    text.Draw(slate.get(), 0, 0, &screen);
    const QVCRect bounds = text.GetBounds();
    if (bounds.bottom > screen.bottom) text.Draw(slate.get(), 0, screen.bottom - bounds.bottom, &screen);
}

// Arbitrary markup in a frame whose width comes from the first byte and whose columns from the second
// (with the host's faces, its bit 2 draws on a 24-bit screen), written in every format, the markup it
// wrote read again.
inline int Markup(const std::uint8_t* data, std::size_t size, Faces faces) {
    UseFaces(faces);
    if (size < 2) return 0;
    const i32 width = (data[0] & 0x7F) * 4;
    const u16 columns = static_cast<u16>(1 + (data[1] & 3));
    const std::string markup(reinterpret_cast<const char*>(data + 2), size - 2);
    QVCText text(markup.c_str(), QVCText::kMarkup, width, 2000, columns, 8);
    if (faces == Faces::kHostDrawn) DrawOnScreen(text, (data[1] & 4) != 0);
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

// Arbitrary SGML with a style sheet of every kind of style in a frame whose width comes from the first
// byte, written as markup.
inline int Sgml(const std::uint8_t* data, std::size_t size, Faces faces) {
    UseFaces(faces);
    static QVCStyleSheet* const sheet = [] {
        auto* s = new QVCStyleSheet;
        QVCStringStyleSource source(
            s, "style p { new_par 1 below 2 pt } style head, p { height 16 pt justify centre }\n"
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
    if (faces == Faces::kHostDrawn) DrawOnScreen(text, false);
    QVCCharString out;
    text.Write(out, 2, 0x2);
    SetStyleSheetForStyleCommand(nullptr);
    return 0;
}

// An arbitrary style sheet, compiled, and a line laid out in each of its styles through the "S" command.
inline int StyleSheet(const std::uint8_t* data, std::size_t size, Faces faces) {
    UseFaces(faces);
    const std::string source(reinterpret_cast<const char*>(data), size);
    QVCStyleSheet sheet;
    QVCStringStyleSource compiler(&sheet, source.c_str());
    compiler.Parse();
    (void)compiler.GetMessage();
    SetStyleSheetForStyleCommand(&sheet);
    std::string markup;
    for (u32 i = 0; i < sheet.Count() && i < 64; ++i)
        markup += std::string("\\{\\[S\\|") + sheet.At(i).m_Name.Text() + "\\]Styled line " +
                  std::to_string(i) + "\\}\n";
    QVCText text(markup.c_str(), QVCText::kMarkup, 300, 4000, 1, 8);
    if (faces == Faces::kHostDrawn) DrawOnScreen(text, false);
    SetStyleSheetForStyleCommand(nullptr);
    return 0;
}

} // namespace textfuzz
