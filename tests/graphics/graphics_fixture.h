#pragma once

#include "foundation/scripted_presenter.h"
#include "graphics/display_host.h"
#include "graphics/offscreen_slate.h"
#include "headless_desktop.h"
#include "picture_writer.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace graphics_test {

// The application's side of drawing, set by each test.
class TestHost : public QVCDisplayHost {
public:
    plat::PaletteHandle GetCurrentPalette() override { return m_Palette; }
    bool UseWinG() override { return m_UseWinG; }
    u8 GetTransparentColourIndex() override { return m_Transparent; }

    plat::PaletteHandle m_Palette = plat::kNoPalette;
    bool m_UseWinG = true;
    u8 m_Transparent = 255;
};

// The program palette installed as current, WinG on, reports caught quietly.
class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The palette colour of an entry.
    QVCColour Colour(int index) const;
    // The palette index at (x, y) of an 8-bit bitmap, counting rows from the top.
    static u8 At(const QVCDibHandle& dib, i32 x, i32 y);

    // How the colours that a bitmap's indexes name in a palette compare with the colours its pixels should
    // show; entries that stand for the display's static colours are not compared.
    struct ColourMatch {
        int compared = 0, differing = 0;
    };
    static ColourMatch MatchColours(const QVCDibHandle& dib, plat::PaletteHandle palette,
                                    const std::function<testsupport::Rgb(int x, int y)>& expected);

    TestHost m_Host;
    QVCScriptedPresenter m_Presenter;
};

// 8-bit BMP files of one picture laid out in different ways: ImageMagick's with 40-, 108- and 124-byte
// headers (when ImageMagick is there), ours with a gap before the pixels and with a short colour table.
struct BmpLayout {
    std::string name;
    testsupport::Bytes file;
    std::function<testsupport::Rgb(int x, int y)> colour; // what each pixel shows
};
constexpr int kLayoutWidth = 23, kLayoutHeight = 9;
std::vector<BmpLayout> BmpLayouts(const std::string& folder);

// Reads and writes the pixels of an off-screen slate by device position.
class Pixels {
public:
    explicit Pixels(QVCOffscreenSlate& slate);
    u8* At(i32 x, i32 y) const;
    u8 Index(i32 x, i32 y) const { return *At(x, y); }
    u32 Rgb(i32 x, i32 y) const; // 24-bit: 0xrrggbb
    void Fill(u8 v) const;
    int Count(u8 v) const;
    // Bounds of the pixels of value v, right and bottom excluded.
    QVCRect Bounds(u8 v) const;
    i32 Width() const { return m_Width; }
    i32 Height() const { return m_Height; }

private:
    u8* m_Bits;
    i32 m_Width, m_Height, m_Bytes;
    u32 m_Stride;
    bool m_TopDown;
};

} // namespace graphics_test
