#include "platform/dialogs/dialogs.h"
#include "platform/headless/headless_backend.h"
#include "platform/window/window_manager.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Feeds arbitrary bytes to the dialog description's two readers: as text to the compiler, and as the
// binary form to the parser; whatever is accepted is made into a dialog on a headless desktop, painted and
// destroyed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::DialogTemplate dialog;
    std::string why;
    const bool compiled =
        plat::CompileDialogText(std::string(reinterpret_cast<const char*>(data), size), &dialog, &why);
    if (!compiled && !plat::ParseDialogTemplate(data, static_cast<plat::u32>(size), &dialog)) return 0;
    if (compiled) {
        const std::vector<plat::u8> bytes = plat::WriteDialogTemplate(dialog);
        plat::DialogTemplate back;
        if (!plat::ParseDialogTemplate(bytes.data(), static_cast<plat::u32>(bytes.size()), &back)) __builtin_trap();
    }
    // Sizes stay on the screen's scale so that painting stays quick.
    if (dialog.cx > 400 || dialog.cy > 400 || dialog.cx < 0 || dialog.cy < 0) return 0;
    for (const plat::DialogItemTemplate& item : dialog.items)
        if (item.cx > 400 || item.cy > 400) return 0;
    plat::HeadlessBackend backend;
    if (!plat::StartDesktop(&backend)) return 0;
    dialog.style |= plat::WS_VISIBLE;
    dialog.style &= ~plat::WS_CHILD;
    const plat::WindowHandle w = plat::CreateDialogIndirectParam(dialog, plat::kNoWindow, nullptr, 0);
    if (w != plat::kNoWindow) {
        plat::Message m;
        while (plat::PeekMessage(&m, plat::kNoWindow, 0, 0, plat::PM_REMOVE)) plat::DispatchMessage(&m);
        plat::DestroyWindow(w);
    }
    plat::StopDesktop();
    return 0;
}
