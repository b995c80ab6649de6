#include "engine/cursor_manager.h"
#include "foundation/module.h"
#include "headless_desktop.h"
#include "platform/resources/pack_writer.h"
#include "platform/resources/resources.h"
#include "platform/window/window_manager.h"
#include "quiet_reports.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Cursor files, the form of the program's cursor resources: the bytes are read as a file, then as the
// cursor resource of a module that a title names, through the cursor manager as a page's cursor name asks
// for it (twice: the second finds it shown).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const testsupport::HeadlessDesktop* desktop = [] {
        QuietReports();
        return new testsupport::HeadlessDesktop;
    }();
    (void)desktop;
    QuietReports().Clear();
    if (const plat::CursorHandle cursor = CreateCursorFromFile(data, static_cast<u32>(size)); cursor != plat::kNoCursor)
        plat::DestroyCursor(cursor);

    plat::ResourcePackWriter pack;
    pack.Add(plat::RT_CURSOR, "FUZZ", std::string_view(reinterpret_cast<const char*>(data), size));
    const std::vector<plat::u8> bytes = pack.Build();
    const plat::ModuleHandle module = plat::LoadModuleFromMemory(bytes.data(), static_cast<plat::u32>(bytes.size()));
    if (module == nullptr) return 0;
    const plat::ModuleHandle before = GetInstance();
    SetInstance(module);
    {
        QVCCursorManager cursors;
        cursors.SetCursorByName(QVCString("Fuzz"));
        cursors.SetCursorByName(QVCString("FUZZ"));
        cursors.SetCursorByName(QVCString("Arrow"));
        if (const plat::CursorHandle cursor = LoadNamedCursor(QVCString("fuzz")); cursor != plat::kNoCursor)
            plat::DestroyCursor(cursor);
    }
    plat::SetCursor(plat::LoadSystemCursor(plat::IDC_ARROW));
    SetInstance(before);
    plat::FreeModule(module);
    return 0;
}
