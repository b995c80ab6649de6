#include "graphics/display_host.h"

namespace {

QVCDisplayHost* g_Host = nullptr;

QVCDisplayHost& DefaultHost() {
    static auto* host = new QVCDisplayHost;
    return *host;
}

} // namespace

void SetDisplayHost(QVCDisplayHost* host) { g_Host = host; }

QVCDisplayHost& GetDisplayHost() { return g_Host ? *g_Host : DefaultHost(); }

QVCColour GetPaletteColour(i16 index) {
    plat::PaletteEntry e;
    plat::GetPaletteEntries(GetCurrentPalette(), static_cast<u32>(index & 255), 1, &e);
    return QVCColour(e.red, e.green, e.blue);
}
