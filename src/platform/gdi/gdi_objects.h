#pragma once

#include "platform/gdi/gdi.h"

#include <vector>

// The objects behind the handles of the graphics device interface, shared by its source files.
namespace plat::gdi {

enum class Kind : u8 { Dc, Pen, Brush, Bitmap, Palette, Region, Font };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    Kind kind;
    bool stock = false;
    u32 selections = 0; // contexts that hold it
};

// Pixel memory: 1, 8 or 24 bits per pixel, rows `stride` bytes apart.
struct Surface {
    i32 width = 0;
    i32 height = 0;
    u16 bpp = 0;
    i32 stride = 0;
    bool topDown = true;
    u8* bits = nullptr;
    bool systemColours =
        false;           // 8 bits: pixel values are system palette indexes (the screen, device bitmaps)
    u16 colourCount = 0; // entries of the colour table in use
    RgbQuad colours[256]{};

    u8* Row(i32 y) const { return bits + static_cast<std::ptrdiff_t>(topDown ? y : height - 1 - y) * stride; }
    Rect Bounds() const { return {0, 0, width, height}; }
};

struct PenObj final : Object {
    PenObj() : Object(Kind::Pen) {}
    int style = PS_SOLID;
    int width = 1;
    ColourRef colour = 0;
};

inline constexpr int BS_SOLID = 0;
inline constexpr int BS_NULL = 1;
inline constexpr int BS_PATTERN = 3;

struct BrushObj final : Object {
    BrushObj() : Object(Kind::Brush) {}
    int style = BS_SOLID;
    ColourRef colour = 0;
    u8 pattern[8] = {}; // rows, leftmost pixel in the most significant bit
};

struct DcObj;

struct BitmapObj final : Object {
    BitmapObj() : Object(Kind::Bitmap) {}
    ~BitmapObj() override;
    Surface surface;
    u8* memory = nullptr;    // owned, from malloc
    BitmapInfoHeader header; // as made, for WinGGetDIBPointer
    bool dib = false;        // made with CreateDIBSection or WinGCreateBitmap
    DcObj* selectedIn = nullptr;
};

struct PaletteObj final : Object {
    PaletteObj() : Object(Kind::Palette) {}
    std::vector<PaletteEntry> entries;
    std::vector<u8> map;   // system palette index of each entry
    u32 mapVersion = 0;    // the system palette's version the map was made for; 0: none
    bool realised = false; // the map came from a realisation and holds until the next one
};

struct RegionObj final : Object {
    RegionObj() : Object(Kind::Region) {}
    Region region;
};

enum class DcKind : u8 { Memory, Window, Screen };

struct DcObj final : Object {
    DcObj() : Object(Kind::Dc) {}
    DcKind dcKind = DcKind::Memory;
    WindowHandle window = kNoWindow;
    bool painting = false;    // made by BeginPaint: ended by EndPaint, not by ReleaseDC
    Screen* screen = nullptr; // window and screen contexts
    Point origin;             // where device (0, 0) lies on the surface
    Region visible;           // window and screen contexts: the screen area they may draw on
    Surface screenSurface;    // window and screen contexts: a view of the screen

    std::uintptr_t bitmap = 0;
    std::uintptr_t pen = 0;
    std::uintptr_t brush = 0;
    std::uintptr_t palette = 0;
    std::uintptr_t font = 0; // 0: the system font
    bool paletteBackground = false;

    bool hasClip = false;
    Region clip; // device coordinates

    ColourRef text = 0;
    ColourRef back = 0xFFFFFF;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    u32 textAlign = 0;
    Point windowOrg;
    Point position;

    // What the context may draw on, in surface coordinates; rebuilt when the clip or the surface changes.
    bool clipValid = false;
    std::vector<Rect> clipRects;
    Rect clipBounds;

    // Page contexts: the resolution they answer as a printer, and their page bitmap, deleted with them.
    int pageDpiX = 0;
    int pageDpiY = 0;
    std::uintptr_t pageBitmap = 0;
    std::vector<PageTextRun> pageText;
};

// Handles.
std::uintptr_t AddObject(Object* object); // 0 when the table is full; the object is then deleted
Object* FindObject(std::uintptr_t handle, Kind kind);
// Removes and deletes an object that is neither stock nor selected anywhere.
bool RemoveObject(std::uintptr_t handle, Kind kind);
DcObj* FindDc(DcHandle dc);
PaletteObj* FindPalette(std::uintptr_t handle);
BitmapObj* FindBitmap(std::uintptr_t handle);
template <class Handle>
std::uintptr_t Raw(Handle h) {
    return static_cast<std::uintptr_t>(h);
}
std::uintptr_t StockBitmap(); // the 1 x 1 monochrome bitmap of new memory contexts
// Calls f for every device context.
void ForEachDcImpl(void (*fn)(DcObj&, void*), void* context);
template <class F>
void ForEachDc(F f) {
    ForEachDcImpl([](DcObj& dc, void* p) { (*static_cast<F*>(p))(dc); }, &f);
}

DcObj* NewDc(DcKind kind); // holding the stock objects; null when memory is short
void FreeDc(DcHandle dc);

// Selection bookkeeping: moves a context's selection of one kind from the old handle to the new one.
void Reselect(std::uintptr_t& slot, std::uintptr_t handle);

// Where a context draws.
struct Target {
    DcObj* dc = nullptr;
    Surface* surface = nullptr;
    Point origin; // surface position of device (0, 0)
    const std::vector<Rect>* clip = nullptr;
    Rect clipBounds;
    Screen* screen = nullptr; // marked dirty where drawn
};
// False when the context has nothing to draw on any more (its window or its screen is gone).
bool Resolve(DcObj& dc, Target& out);
// Resolve for drawing in colour: the surface must have 8 or 24 bits per pixel.
bool ResolveColourTarget(DcObj& dc, Target& out);
bool ResolveColourTarget(DcHandle dc, Target& out);
// Logical coordinates of a context -> device coordinates.
inline Point ToDevice(const DcObj& dc, i32 x, i32 y) {
    return {x - dc.windowOrg.x, y - dc.windowOrg.y};
}
void InvalidateClip(DcObj& dc);
Surface* SurfaceOf(DcObj& dc); // the pixels a context reads from; null when it has none
// Device rectangle -> surface rectangle.
inline Rect ToSurface(const Target& t, const Rect& device) {
    return device.Offset(t.origin.x, t.origin.y);
}
void MarkDrawn(const Target& t, const Rect& surfaceArea);

// Colours.
PaletteObj& SelectedPalette(DcObj& dc);
PaletteEntry EffectiveEntry(const PaletteObj& p, u32 index); // explicit entries read from the system palette
u32 NearestEntry(const PaletteObj& p, u8 r, u8 g, u8 b);
u8 SystemIndex(PaletteObj& p, u32 entry);
// The system palette index of every entry (what SystemIndex answers), brought up to date.
const std::vector<u8>& SystemMap(PaletteObj& p);
// The pixel value of a colour on a surface: a palette index for 8 bits, 0x00rrggbb for 24.
u32 ResolveColour(DcObj& dc, const Surface& s, ColourRef colour);
// Index of the table entry nearest a colour; preferred wins when it holds the colour exactly.
u8 NearestInTable(const RgbQuad* table, int count, u8 r, u8 g, u8 b, int preferred);
RgbQuad SystemColour(u8 index);
u32 SystemPaletteVersion();

} // namespace plat::gdi
