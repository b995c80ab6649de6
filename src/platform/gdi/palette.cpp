/*
 * Turns colours and palette entries into pixel values, an index for 8-bit surfaces and a packed
 * colour for 24-bit ones. One shared state says who holds each system entry and starts again when
 * the active screen changes; its version numbers tell a palette whether its cached map still
 * holds. SelectPalette records a choice, and RealizePalette then claims system entries, writes the
 * colours to the screen and tells the windows. Drawing resolves colours through ResolveColour, and
 * SystemMap rebuilds a map that is out of date without claiming anything.
 */
#include "platform/gdi/gdi_objects.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <new>
#include <vector>

// Logical palettes, the system palette of the emulated display and the resolution of colours to pixel
// values.
namespace plat::gdi {

namespace {

// Static entries are not given up; the two claimed kinds go back to free at the next foreground
// realisation.
constexpr u8 kFree = 0;
constexpr u8 kStatic = 1;
constexpr u8 kForeground = 2;
constexpr u8 kBackground = 3;

// Who holds each entry of the system palette. It belongs to one screen and starts again with a new one.
struct SystemState {
    Screen* screen = nullptr;
    u32 version = 1; // grows whenever the system palette's colours change
    u32 epoch = 1;   // the version at which this screen's palette began
    u8 use[256] = {};
    // Handle of the palette last realised in the foreground, 0 for none; RealizePalette compares
    // it to skip repeated work.
    std::uintptr_t foreground = 0;
};

// Compares the active screen on each call, so a switch is noticed at the next use. The version
// grows before the epoch takes it: from version 7 both become 8, and a map made at 7 is then out
// of date even for a realised palette.
SystemState& Sys() {
    static auto* state = new SystemState;
    SystemState& s = *state;
    Screen* now = &ActiveScreen();
    if (s.screen != now) {
        s.screen = now;
        ++s.version;
        s.epoch = s.version;
        s.foreground = 0;
        for (int i = 0; i < 256; ++i)
            s.use[i] = (i < 10 || i >= 246) ? kStatic : kFree;
    }
    return s;
}

// The squared distance is enough for comparing, and its largest value, 3 * 255 * 255 = 195075,
// fits easily.
u32 Distance(const PaletteEntry& e, u8 r, u8 g, u8 b) {
    const int dr = e.red - r;
    const int dg = e.green - g;
    const int db = e.blue - b;
    return static_cast<u32>(dr * dr + dg * dg + db * db);
}

// The system entry in use nearest a colour (an exact one when there is one).
u8 NearestSystem(const SystemState& s, const PaletteEntry* colours, u8 r, u8 g, u8 b, bool staticOnly) {
    u32 best = UINT32_MAX;
    int bestIndex = 0;
    for (int i = 0; i < 256; ++i) {
        if (s.use[i] == kFree || (staticOnly && s.use[i] != kStatic)) continue;
        const u32 d = Distance(colours[i], r, g, b);
        // Strictly less, so the lowest index wins a tie.
        if (d < best) {
            best = d;
            bestIndex = i;
            if (d == 0) break;
        }
    }
    return static_cast<u8>(bestIndex);
}

// The lowest system entry in use of each colour, kept as entries are taken: a look-up in place of a scan of
// the system palette for every colour mapped.
class UsedColours {
public:
    UsedColours(const SystemState& s, const PaletteEntry* colours) {
        for (int i = 0; i < 256; ++i)
            if (s.use[i] != kFree) Note(i, colours[i]);
    }
    // The lowest entry in use that shows the colour; -1 when none does.
    int Find(const PaletteEntry& e) const {
        const u32 key = Key(e);
        for (u32 h = Hash(key);; h = (h + 1) & kMask) {
            // Entries are not removed from the table, so a key that is present sits before the
            // first empty slot of its probe.
            if (m_Slots[h].index < 0) return -1;
            if (m_Slots[h].key == key) return m_Slots[h].index;
        }
    }
    // The entry is in use with the colour.
    void Note(int index, const PaletteEntry& e) {
        const u32 key = Key(e);
        for (u32 h = Hash(key);; h = (h + 1) & kMask) {
            Slot& slot = m_Slots[h];
            if (slot.index < 0) {
                slot = {key, index};
                return;
            }
            if (slot.key == key) {
                slot.index = std::min(slot.index, index);
                return;
            }
        }
    }

private:
    // Twice the 256 colours there can be, so that a probe always ends at a free slot.
    static constexpr u32 kSize = 512, kMask = kSize - 1;
    struct Slot {
        u32 key = 0;
        int index = -1;
    };
    static u32 Key(const PaletteEntry& e) { return static_cast<u32>(e.red) << 16 | static_cast<u32>(e.green) << 8 | e.blue; }
    // The shift keeps the top 9 bits of the 32-bit product, 0 to 511, so it has to change together
    // with kSize.
    static u32 Hash(u32 key) { return (key * 2654435761u) >> 23; }
    Slot m_Slots[kSize];
};

// The first free entry from the one given on, or -1.
int FreeSlot(const SystemState& s, int from) {
    // The bounds keep claims off the ten static entries at each end.
    for (int i = std::max(from, 10); i < 246; ++i)
        if (s.use[i] == kFree) return i;
    return -1;
}

// Maps every entry of a palette to the system palette. Claiming takes free system entries (marked with
// claim) for colours the system palette lacks; without it the nearest colour serves.
void MapEntries(PaletteObj& p, SystemState& s, PaletteEntry* colours, u8 claim) {
    const std::size_t n = p.entries.size();
    p.map.assign(n, 0);
    UsedColours used(s, colours);
    int nextFree = 10; // entries are only taken here, so no entry below this one is free
    for (std::size_t k = 0; k < n; ++k) {
        const PaletteEntry& e = p.entries[k];
        // An explicit entry names a system index in its red byte: red 42 maps to entry 42,
        // whatever colour is there.
        if (e.flags & PC_EXPLICIT) {
            p.map[k] = e.red;
            continue;
        }
        // Only a foreground claim for an entry flagged PC_NOCOLLAPSE or PC_RESERVED skips the
        // search for an equal colour and tries for an entry of its own.
        const bool mayShare =
            claim == kFree || !(e.flags & (PC_NOCOLLAPSE | PC_RESERVED)) || claim == kBackground;
        if (mayShare) {
            const int exact = used.Find(e);
            if (exact >= 0) {
                p.map[k] = static_cast<u8>(exact);
                continue;
            }
        }
        const int slot = claim == kFree ? -1 : FreeSlot(s, nextFree);
        if (slot >= 0) {
            colours[slot] = {e.red, e.green, e.blue, 0};
            s.use[slot] = claim;
            // Noted at once, so that a later entry of the same colour can share the slot: of two
            // equal unflagged entries, the first may take 10 and the second then finds 10.
            used.Note(slot, colours[slot]);
            p.map[k] = static_cast<u8>(slot);
            nextFree = slot + 1;
        } else {
            // Nothing is free any more, and starting at 246 makes the remaining searches end at
            // once.
            if (claim != kFree) nextFree = 246;
            p.map[k] = NearestSystem(s, colours, e.red, e.green, e.blue, false);
        }
    }
}

void BroadcastPaletteChanged(WindowHandle by) {
    if (!IsDesktopRunning()) return;
    // The handles are gathered first because a message handler may create, destroy or reorder
    // windows during the walk; each is checked again before its message.
    std::vector<WindowHandle> windows;
    for (WindowHandle w = GetWindow(GetDesktopWindow(), GW_CHILD); w != kNoWindow;
         w = GetWindow(w, GW_HWNDNEXT))
        windows.push_back(w);
    for (WindowHandle w : windows)
        if (IsWindow(w)) SendMessage(w, WM_PALETTECHANGED, static_cast<WParam>(by), 0);
}

// Puts the new colours into the screen's palette; answers how many entries changed.
u32 Apply(SystemState& s, const PaletteEntry* colours) {
    PaletteEntry old[256];
    s.screen->GetPaletteEntries(0, 256, old);
    u32 changed = 0;
    for (int i = 0; i < 256; ++i)
        if (old[i].red != colours[i].red || old[i].green != colours[i].green ||
            old[i].blue != colours[i].blue)
            ++changed;
    if (changed > 0) {
        s.screen->SetPaletteEntries(0, 256, colours);
        // Grows only on a real change of colour, so maps of unrealised palettes outlast a
        // realisation that altered nothing.
        ++s.version;
    }
    return changed;
}

// A realised map holds for as long as its screen does, an unrealised one only for the exact
// version. With epoch 2, version 5 and a map made at 3, the realised palette keeps its map and the
// other rebuilds it. Version 0 marks a map as void.
bool MapCurrent(const PaletteObj& p, const SystemState& s) {
    if (p.map.size() != p.entries.size() || p.mapVersion == 0) return false;
    return p.realised ? p.mapVersion >= s.epoch : p.mapVersion == s.version;
}

} // namespace

u32 SystemPaletteVersion() {
    return Sys().version;
}

RgbQuad SystemColour(u8 index) {
    const PaletteEntry& e = Sys().screen->Entry(index);
    return {e.blue, e.green, e.red, 0};
}

PaletteObj& SelectedPalette(DcObj& dc) {
    if (PaletteObj* p = FindPalette(dc.palette)) return *p;
    return *FindPalette(Raw(GetStockPalette()));
}

// An index past the end means entry 0, so the palette must not be empty. An explicit entry gives
// the colour the system palette shows now, with its own flags kept.
PaletteEntry EffectiveEntry(const PaletteObj& p, u32 index) {
    if (index >= p.entries.size()) index = 0;
    const PaletteEntry& e = p.entries[index];
    if (!(e.flags & PC_EXPLICIT)) return e;
    PaletteEntry sys = Sys().screen->Entry(e.red);
    sys.flags = e.flags;
    return sys;
}

u32 NearestEntry(const PaletteObj& p, u8 r, u8 g, u8 b) {
    u32 best = UINT32_MAX;
    u32 bestIndex = 0;
    for (u32 i = 0; i < p.entries.size(); ++i) {
        const u32 d = Distance(EffectiveEntry(p, i), r, g, b);
        if (d < best) {
            best = d;
            bestIndex = i;
            if (d == 0) break;
        }
    }
    return bestIndex;
}

const std::vector<u8>& SystemMap(PaletteObj& p) {
    SystemState& s = Sys();
    if (!MapCurrent(p, s)) {
        PaletteEntry colours[256];
        s.screen->GetPaletteEntries(0, 256, colours);
        MapEntries(p, s, colours, kFree);
        // From here on the map is held to the exact version, since it rests on colours that others
        // may replace.
        p.realised = false;
        p.mapVersion = s.version;
    }
    return p.map;
}

u8 SystemIndex(PaletteObj& p, u32 entry) {
    const std::vector<u8>& map = SystemMap(p);
    if (entry >= map.size()) entry = 0;
    return map.empty() ? 0 : map[entry];
}

// An exact match at the preferred index wins over an equal colour lower down: with black at 0 and
// 5, preferring 5 gives 5, while -1 gives 0.
u8 NearestInTable(const RgbQuad* table, int count, u8 r, u8 g, u8 b, int preferred) {
    if (preferred >= 0 && preferred < count) {
        const RgbQuad& q = table[preferred];
        if (q.rgbRed == r && q.rgbGreen == g && q.rgbBlue == b) return static_cast<u8>(preferred);
    }
    u32 best = UINT32_MAX;
    int bestIndex = 0;
    for (int i = 0; i < count; ++i) {
        const int dr = table[i].rgbRed - r;
        const int dg = table[i].rgbGreen - g;
        const int db = table[i].rgbBlue - b;
        const u32 d = static_cast<u32>(dr * dr + dg * dg + db * db);
        if (d < best) {
            best = d;
            bestIndex = i;
            if (d == 0) break;
        }
    }
    return static_cast<u8>(bestIndex);
}

// The top byte selects the kind: 1 takes a palette index from the low 16 bits, 2 the palette entry
// nearest the colour, and others the plain colour. So 0x01000005 means entry 5.
u32 ResolveColour(DcObj& dc, const Surface& s, ColourRef colour) {
    const u8 r = RedOf(colour);
    const u8 g = GreenOf(colour);
    const u8 b = BlueOf(colour);
    const u32 kind = colour >> 24;
    if (s.bpp == 24 && kind != 1) return (u32{r} << 16) | (u32{g} << 8) | b;
    PaletteObj& pal = SelectedPalette(dc);
    if (kind == 1 || kind == 2) {
        const u32 k = kind == 1 ? (colour & 0xFFFF) : NearestEntry(pal, r, g, b);
        const PaletteEntry e = EffectiveEntry(pal, k);
        if (s.bpp == 24) return (u32{e.red} << 16) | (u32{e.green} << 8) | e.blue;
        if (s.systemColours) return SystemIndex(pal, k);
        return NearestInTable(s.colours, s.colourCount, e.red, e.green, e.blue, static_cast<int>(k));
    }
    if (s.systemColours) {
        SystemState& sys = Sys();
        PaletteEntry colours[256];
        sys.screen->GetPaletteEntries(0, 256, colours);
        // Plain colours use static entries alone, which claims leave untouched, so realising a
        // palette does not shift them.
        return NearestSystem(sys, colours, r, g, b, true);
    }
    return NearestInTable(s.colours, s.colourCount, r, g, b, -1);
}

} // namespace plat::gdi

namespace plat {

using namespace gdi;

PaletteHandle CreatePalette(const PaletteEntry* entries, u16 count) {
    if (entries == nullptr || count == 0 || count > 256) return kNoPalette;
    auto* p = new (std::nothrow) PaletteObj;
    if (p == nullptr) return kNoPalette;
    p->entries.assign(entries, entries + count);
    return static_cast<PaletteHandle>(AddObject(p));
}

u32 GetPaletteEntries(PaletteHandle palette, u32 first, u32 count, PaletteEntry* out) {
    const PaletteObj* p = FindPalette(Raw(palette));
    if (p == nullptr || out == nullptr || first >= p->entries.size()) return 0;
    // The check above keeps first below the size, so the subtraction cannot wrap: 16 entries,
    // first 10 and count 20 give 6.
    const u32 n = std::min<u32>(count, static_cast<u32>(p->entries.size()) - first);
    std::copy_n(p->entries.begin() + first, n, out);
    return n;
}

u32 SetPaletteEntries(PaletteHandle palette, u32 first, u32 count, const PaletteEntry* entries) {
    PaletteObj* p = FindPalette(Raw(palette));
    if (p == nullptr || p->stock || entries == nullptr || first >= p->entries.size()) return 0;
    const u32 n = std::min<u32>(count, static_cast<u32>(p->entries.size()) - first);
    std::copy_n(entries, n, p->entries.begin() + first);
    // Voids the map, so the next SystemMap or RealizePalette builds it again; the screen's colours
    // stay as they are until a realisation.
    p->mapVersion = 0;
    p->realised = false;
    return n;
}

u32 GetNearestPaletteIndex(PaletteHandle palette, ColourRef colour) {
    const PaletteObj* p = FindPalette(Raw(palette));
    if (p == nullptr) return CLR_INVALID;
    return NearestEntry(*p, RedOf(colour), GreenOf(colour), BlueOf(colour));
}

u32 GetSystemPaletteEntries(DcHandle dc, u32 first, u32 count, PaletteEntry* out) {
    if (FindDc(dc) == nullptr || out == nullptr || first > 255 || GetDisplaySettings().trueColour) return 0;
    return static_cast<u32>(Sys().screen->GetPaletteEntries(
        static_cast<int>(first), static_cast<int>(std::min<u32>(count, 256)), out));
}

PaletteHandle SelectPalette(DcHandle dc, PaletteHandle palette, bool background) {
    DcObj* d = FindDc(dc);
    if (d == nullptr || FindPalette(Raw(palette)) == nullptr) return kNoPalette;
    const auto old = static_cast<PaletteHandle>(d->palette);
    Reselect(d->palette, Raw(palette));
    d->paletteBackground = background;
    return old;
}

// Answers the number of system colours changed, not of entries mapped; 0 also covers the cases
// where nothing is done.
u32 RealizePalette(DcHandle dc) {
    DcObj* d = FindDc(dc);
    if (d == nullptr) return GDI_ERROR;
    PaletteObj& p = SelectedPalette(*d);
    if (p.stock || d->dcKind == DcKind::Memory) return 0;
    SystemState& s = Sys();
    if (d->screen != s.screen) return 0;
    const bool foreground = !d->paletteBackground;
    if (foreground && s.foreground == d->palette && MapCurrent(p, s) && p.realised) return 0;
    PaletteEntry colours[256];
    s.screen->GetPaletteEntries(0, 256, colours);
    // A foreground palette first frees what earlier ones claimed, while a background palette takes
    // only what is still free.
    if (foreground) {
        for (u8& u : s.use)
            if (u == kForeground || u == kBackground) u = kFree;
        s.foreground = d->palette;
    }
    MapEntries(p, s, colours, foreground ? kForeground : kBackground);
    const u32 changed = Apply(s, colours);
    p.realised = true;
    p.mapVersion = s.version;
    // Comes last, since a handler may realise a palette itself and must find the map and the
    // shared state complete.
    if (changed > 0) BroadcastPaletteChanged(d->window);
    return changed;
}

} // namespace plat
