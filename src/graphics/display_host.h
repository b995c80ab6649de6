#pragma once

#include "foundation/colour.h"
#include "foundation/types.h"
#include "platform/gdi/gdi.h"

// What the drawing library asks of the application object and of the product definition. The application
// installs its host at start-up; until then, and after SetDisplayHost(nullptr), the defaults answer as when
// no application exists: no program palette, no WinG, no main window, transparent colour index 255.
class QVCDisplayHost {
public:
    virtual ~QVCDisplayHost() = default;
    virtual plat::PaletteHandle GetCurrentPalette() { return plat::kNoPalette; }
    virtual bool UseWinG() { return false; }
    virtual plat::WindowHandle GetMainWindow() { return plat::kNoWindow; }
    // The palette index that copies treat as transparent and that gives the page background.
    virtual u8 GetTransparentColourIndex() { return 255; }
};

void SetDisplayHost(QVCDisplayHost* host);
QVCDisplayHost& GetDisplayHost();

inline plat::PaletteHandle GetCurrentPalette() {
    return GetDisplayHost().GetCurrentPalette();
}
inline bool UseWinG() {
    return GetDisplayHost().UseWinG();
}
inline u8 GetTransparentColourIndex() {
    return GetDisplayHost().GetTransparentColourIndex();
}

// Entries of a palette as the screen shows them: an explicit entry, which holds a system palette index in
// place of a colour, gives the colour of that system entry. Answers the number of entries read.
u32 GetShownPaletteEntries(plat::PaletteHandle palette, u32 first, u32 count, plat::PaletteEntry* out);

// The colour of entry (index AND 255) of the current program palette as shown; black when there is none.
QVCColour GetPaletteColour(i16 index);
