/*
 * Keeps the pointer to the installed host, falls back to a default host made on first use, and
 * reads palette entries as the colours the screen shows.
 */
#include "graphics/display_host.h"

namespace {

QVCDisplayHost* g_Host = nullptr;

QVCDisplayHost& DefaultHost() {
    static auto* host = new QVCDisplayHost;
    return *host;
}

} // namespace

void SetDisplayHost(QVCDisplayHost* host) {
    g_Host = host;
}

QVCDisplayHost& GetDisplayHost() {
    return g_Host ? *g_Host : DefaultHost();
}

u32 GetShownPaletteEntries(plat::PaletteHandle palette, u32 first, u32 count, plat::PaletteEntry* out) {
    const u32 n = plat::GetPaletteEntries(palette, first, count, out);
    plat::DcHandle screen = plat::kNoDc;
    for (u32 i = 0; i < n; ++i) {
        if (!(out[i].flags & plat::PC_EXPLICIT)) continue;
        if (screen == plat::kNoDc) screen = plat::GetDC(plat::kNoWindow);
        plat::PaletteEntry shown;
        // The entry's own flags are put back after the read, so a caller can still tell that it
        // was explicit. When the system palette cannot be read, the entry stays as it was.
        if (plat::GetSystemPaletteEntries(screen, out[i].red, 1, &shown) == 1) {
            shown.flags = out[i].flags;
            out[i] = shown;
        }
    }
    if (screen != plat::kNoDc) plat::ReleaseDC(plat::kNoWindow, screen);
    return n;
}

QVCColour GetPaletteColour(i16 index) {
    plat::PaletteEntry e;
    GetShownPaletteEntries(GetCurrentPalette(), static_cast<u32>(index & 255), 1, &e);
    return QVCColour(e.red, e.green, e.blue);
}
