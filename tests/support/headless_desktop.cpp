/*
 * Starts a window system over a headless backend and gives tests a bare window class on it, so
 * that palette and paint messages can be driven without a display. Pump takes waiting messages off
 * the queue and dispatches them to PlainProc. That procedure is a plain function with no object to
 * reach, so it leaves its records in static members. The statics outlive each object, which is why
 * the constructor and the destructor both reset them.
 */
#include "headless_desktop.h"

namespace testsupport {

std::vector<HeadlessDesktop::PaletteChange> HeadlessDesktop::s_PaletteChanges;
std::function<void(plat::WindowHandle)> HeadlessDesktop::s_Paint;

namespace {

plat::LResult PlainProc(plat::WindowHandle w, plat::u32 message, plat::WParam wParam, plat::LParam lParam) {
    // A palette change is recorded and still goes on to DefWindowProc, unlike a paint that a
    // handler takes.
    if (message == plat::WM_PALETTECHANGED) HeadlessDesktop::s_PaletteChanges.push_back({w, wParam});
    if (message == plat::WM_PAINT && HeadlessDesktop::s_Paint) {
        HeadlessDesktop::s_Paint(w);
        return 0;
    }
    return plat::DefWindowProc(w, message, wParam, lParam);
}

} // namespace

HeadlessDesktop::HeadlessDesktop(int width, int height) {
    plat::DesktopConfig config;
    config.width = width;
    config.height = height;
    plat::StartDesktop(&m_Backend, config);
    plat::WindowClass cls;
    cls.name = "Plain";
    cls.proc = PlainProc;
    plat::RegisterClass(cls);
    s_PaletteChanges.clear();
    s_Paint = nullptr;
}

HeadlessDesktop::~HeadlessDesktop() {
    plat::StopDesktop();
    s_Paint = nullptr;
    s_PaletteChanges.clear();
}

plat::WindowHandle HeadlessDesktop::MakeWindow(plat::Rect r, plat::u32 style, plat::WindowHandle parent) {
    return plat::CreateWindowEx(0, "Plain", "", style, r.left, r.top, r.Width(), r.Height(), parent, nullptr);
}

void HeadlessDesktop::Pump() {
    plat::Message m;
    while (plat::PeekMessage(&m, plat::kNoWindow, 0, 0, plat::PM_REMOVE)) {
        plat::TranslateMessage(&m);
        plat::DispatchMessage(&m);
    }
}

std::vector<plat::PaletteEntry> ProgramPaletteEntries() {
    std::vector<plat::PaletteEntry> p(256);
    for (int i = 0; i < 256; ++i) {
        if (i < 10 || i >= 246) {
            p[i] = {static_cast<plat::u8>(i), 0, 0, 0x02};
        } else {
            // Channels stay away from 0, 128, 192 and 255 so that no entry repeats a static colour.
            p[i] = {static_cast<plat::u8>(i), static_cast<plat::u8>(250 - i),
                    static_cast<plat::u8>((i * 37) % 241 + 3), 0x04};
        }
    }
    return p;
}

} // namespace testsupport
