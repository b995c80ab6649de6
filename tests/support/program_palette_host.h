#pragma once

#include "graphics/display_host.h"
#include "headless_desktop.h"

// The application's side of drawing for tests and benchmarks that link the drawing library: the program
// palette of ProgramPaletteEntries as the current palette, WinG on, a transparent index to choose, and a
// main window when one is given.
namespace testsupport {

class ProgramPaletteHost : public QVCDisplayHost {
public:
    explicit ProgramPaletteHost(plat::u8 transparent = 255) : m_Transparent(transparent) {
        const std::vector<plat::PaletteEntry> entries = ProgramPaletteEntries();
        m_Palette = plat::CreatePalette(entries.data(), 256);
    }
    ProgramPaletteHost(const ProgramPaletteHost&) = delete;
    ProgramPaletteHost& operator=(const ProgramPaletteHost&) = delete;
    ~ProgramPaletteHost() override { plat::DeleteObject(m_Palette); }

    plat::PaletteHandle GetCurrentPalette() override { return m_Palette; }
    bool UseWinG() override { return true; }
    plat::u8 GetTransparentColourIndex() override { return m_Transparent; }
    plat::WindowHandle GetMainWindow() override { return m_Main; }

    plat::PaletteHandle m_Palette;
    plat::u8 m_Transparent;
    plat::WindowHandle m_Main = plat::kNoWindow;
};

} // namespace testsupport
