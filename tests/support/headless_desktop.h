#pragma once

#include "platform/headless/headless_backend.h"
#include "platform/window/codes.h"
#include "platform/window/window_manager.h"

#include <functional>
#include <vector>

namespace testsupport {

// A headless desktop for the life of the object, with a window class "Plain" that erases nothing, records
// WM_PALETTECHANGED and runs an optional paint handler.
class HeadlessDesktop {
public:
    explicit HeadlessDesktop(int width = 640, int height = 480);
    HeadlessDesktop(const HeadlessDesktop&) = delete;
    HeadlessDesktop& operator=(const HeadlessDesktop&) = delete;
    ~HeadlessDesktop();

    plat::WindowHandle MakeWindow(plat::Rect r, plat::u32 style = plat::WS_POPUP | plat::WS_VISIBLE,
                                  plat::WindowHandle parent = plat::kNoWindow);
    // Dispatches every message that waits.
    void Pump();
    plat::Screen& Screen() { return *plat::GetScreen(); }
    plat::HeadlessBackend& Backend() { return m_Backend; }

    struct PaletteChange {
        plat::WindowHandle window;
        plat::WParam by;
    };
    static std::vector<PaletteChange> s_PaletteChanges;
    // Called for WM_PAINT in place of the default handling.
    static std::function<void(plat::WindowHandle)> s_Paint;

private:
    plat::HeadlessBackend m_Backend;
};

// A program palette as pictures give it: entries 0-9 and 246-255 name the static colours of the system
// palette, entries 10-245 are distinct colours that stay apart from them.
std::vector<plat::PaletteEntry> ProgramPaletteEntries();

} // namespace testsupport
