#pragma once

#include "media/wave_channel.h"
#include "platform/window/window_manager.h"

namespace media_test {

// A window whose procedure hands the wave-out messages to the sound output, as the main window's does.
inline plat::LResult SoundHostProc(plat::WindowHandle w, u32 message, plat::WParam wParam, plat::LParam lParam) {
    if (message >= plat::MM_WOM_OPEN && message <= plat::MM_WOM_DONE)
        return OnWaveOutMessage(message, static_cast<plat::WaveOutHandle>(wParam),
                                reinterpret_cast<plat::WaveHdr*>(lParam));
    return plat::DefWindowProc(w, message, wParam, lParam);
}

// Registers the class (once per desktop) and makes such a window.
inline plat::WindowHandle MakeSoundHostWindow() {
    plat::WindowClass cls;
    cls.name = "SoundHost";
    cls.proc = SoundHostProc;
    plat::RegisterClass(cls);
    return plat::CreateWindowEx(0, "SoundHost", "", plat::WS_POPUP, 0, 0, 10, 10, plat::kNoWindow, nullptr);
}

} // namespace media_test
