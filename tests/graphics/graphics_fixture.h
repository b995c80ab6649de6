#pragma once

#include "foundation/scripted_presenter.h"
#include "graphics/display_host.h"
#include "graphics/offscreen_slate.h"
#include "headless_desktop.h"

#include <gtest/gtest.h>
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

    TestHost m_Host;
    QVCScriptedPresenter m_Presenter;
};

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
