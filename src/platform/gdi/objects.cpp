/*
 * Keeps pens, brushes, bitmaps, palettes, regions and device contexts in one table that answers a
 * handle with an object only when its kind matches. A creator fills a new object and gives it to
 * AddObject, which owns it from then on. Selection passes through Reselect, which counts the
 * contexts holding each object, and Delete refuses an object while that count is above zero or it
 * is a stock object. Selecting a bitmap or a clip region also drops the context's cached clip, so
 * that Resolve works from the new state.
 */
#include "platform/gdi/gdi_objects.h"
#include "platform/kernel/handle_table.h"

#include <cstdlib>
#include <cstring>
#include <new>

// The handle table, stock objects, and making, selecting and deleting pens, brushes, bitmaps and regions.
namespace plat::gdi {

namespace {

// Made on first use, so it is ready whichever static initialiser asks first. It is not destroyed
// at exit, so handles still resolve while other statics are being torn down.
HandleTable<Object>& Table() {
    static auto* table = new HandleTable<Object>;
    return *table;
}

// Bitmaps larger than this are refused rather than allocated.
constexpr u64 kMaxBitmapBytes = u64{1} << 28;
// With this bound a row's stride stays far inside i32: 32767 pixels of 24 bits take 98304 bytes.
// The byte limit above is still needed, as 32767 such rows would come to about 3.2 billion bytes.
constexpr i32 kMaxBitmapSide = 32767;

// Holds handles, not pointers, so stock objects are looked up like any others. Brushes are indexed
// by their stock constant, pens by the constant less WHITE_PEN.
struct Stock {
    std::uintptr_t brushes[6] = {};
    std::uintptr_t pens[3] = {};
    std::uintptr_t palette = 0;
    std::uintptr_t bitmap = 0;
};

// The flag makes Delete refuse the object, which keeps the handles stored in Stock valid for the
// whole run.
std::uintptr_t AddStock(Object* o) {
    o->stock = true;
    return AddObject(o);
}

Stock* MakeStock() {
    auto* s = new Stock;
    // The order follows WHITE_BRUSH (0) to BLACK_BRUSH (4), because GetStockBrush uses the
    // constant as the array index.
    const ColourRef brushColours[5] = {Rgb(255, 255, 255), Rgb(192, 192, 192), Rgb(128, 128, 128),
                                       Rgb(64, 64, 64), Rgb(0, 0, 0)};
    for (int i = 0; i < 5; ++i) {
        auto* b = new BrushObj;
        b->colour = brushColours[i];
        s->brushes[i] = AddStock(b);
    }
    auto* nullBrush = new BrushObj;
    nullBrush->style = BS_NULL;
    s->brushes[NULL_BRUSH] = AddStock(nullBrush);
    const ColourRef penColours[2] = {Rgb(255, 255, 255), Rgb(0, 0, 0)};
    for (int i = 0; i < 2; ++i) {
        auto* p = new PenObj;
        p->colour = penColours[i];
        s->pens[i] = AddStock(p);
    }
    auto* nullPen = new PenObj;
    nullPen->style = PS_NULL;
    s->pens[2] = AddStock(nullPen);

    auto* pal = new PaletteObj;
    pal->entries.resize(Screen::kStaticCount);
    for (int i = 0; i < Screen::kStaticCount; ++i)
        pal->entries[i] = Screen::kStaticColours[i];
    s->palette = AddStock(pal);

    auto* bm = new BitmapObj;
    // One monochrome pixel padded to a 16-bit row is 2 bytes. It comes from calloc because the
    // bitmap's destructor releases it with free.
    bm->memory = static_cast<u8*>(std::calloc(1, 2));
    bm->surface.width = 1;
    bm->surface.height = 1;
    bm->surface.bpp = 1;
    bm->surface.stride = 2;
    bm->surface.bits = bm->memory;
    bm->surface.colourCount = 2;
    // Entry 0 keeps its zero default, black, so a 0 bit is black and a 1 bit white.
    bm->surface.colours[1] = {255, 255, 255, 0};
    s->bitmap = AddStock(bm);
    return s;
}

Stock& Stocks() {
    // The static initialiser runs once, at the first call. MakeStock must therefore not call
    // Stocks itself, directly or through a helper.
    static Stock* stock = MakeStock();
    return *stock;
}

template <class T>
T* Find(std::uintptr_t handle, Kind kind) {
    // The downcast holds because FindObject has compared the kind; T has to be the class whose
    // constructor sets that kind.
    return static_cast<T*>(FindObject(handle, kind));
}

// Removes a deletable object: not stock and not selected anywhere.
bool Delete(std::uintptr_t handle, Kind kind) {
    Object* o = FindObject(handle, kind);
    if (o == nullptr || o->stock || o->selections > 0) return false;
    // The handle goes out of the table before the object is freed, so no lookup can reach freed
    // memory.
    Table().Remove(handle);
    delete o;
    return true;
}

// A new bitmap with zeroed pixel memory (left as it comes for a caller that fills all of it); null when the
// size is out of range or memory is short.
BitmapObj* NewBitmap(i32 width, i32 height, u16 bpp, i32 stride, bool topDown, bool zeroed = true) {
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) return nullptr;
    // Multiplied in 64 bits, since both factors can be large. An 8-bit bitmap 32767 wide has a
    // stride of 32768: 8192 rows make exactly the limit and pass, 8193 are refused.
    const u64 bytes = static_cast<u64>(stride) * static_cast<u64>(height);
    if (bytes == 0 || bytes > kMaxBitmapBytes) return nullptr;
    auto* bm = new (std::nothrow) BitmapObj;
    if (bm == nullptr) return nullptr;
    bm->memory = static_cast<u8*>(zeroed ? std::calloc(1, bytes) : std::malloc(bytes));
    if (bm->memory == nullptr) {
        // Memory is still null here, which the destructor's free accepts.
        delete bm;
        return nullptr;
    }
    Surface& s = bm->surface;
    s.width = width;
    s.height = height;
    s.bpp = bpp;
    s.stride = stride;
    s.topDown = topDown;
    s.bits = bm->memory;
    // Not in the table yet: until AddBitmap takes it, the caller owns it and must delete it on
    // failure.
    return bm;
}

// Lets a null from a failed allocation through as kNoBitmap.
BitmapHandle AddBitmap(BitmapObj* bm) {
    return bm ? static_cast<BitmapHandle>(AddObject(bm)) : kNoBitmap;
}

} // namespace

BitmapObj::~BitmapObj() {
    // The pixel pointer that CreateDIBSection or CopyImage gave its caller stops being valid here.
    std::free(memory);
}

std::uintptr_t AddObject(Object* object) {
    if (object == nullptr) return 0;
    const std::uintptr_t h = Table().Add(object);
    // Ownership passes in either case, so a caller must not touch the object after an answer of 0.
    if (h == 0) delete object;
    return h;
}

bool RemoveObject(std::uintptr_t handle, Kind kind) {
    return Delete(handle, kind);
}

Object* FindObject(std::uintptr_t handle, Kind kind) {
    Object* o = Table().Find(handle);
    // A handle of another kind is treated like an unknown one: a pen's handle given where a brush
    // is expected finds nothing.
    return o && o->kind == kind ? o : nullptr;
}

DcObj* FindDc(DcHandle dc) {
    return Find<DcObj>(Raw(dc), Kind::Dc);
}
PaletteObj* FindPalette(std::uintptr_t handle) {
    return Find<PaletteObj>(handle, Kind::Palette);
}
BitmapObj* FindBitmap(std::uintptr_t handle) {
    return Find<BitmapObj>(handle, Kind::Bitmap);
}
std::uintptr_t StockBitmap() {
    return Stocks().bitmap;
}

// A plain function pointer and a context pointer let the template in the header pass any callable
// while the table stays private to this source file.
void ForEachDcImpl(void (*fn)(DcObj&, void*), void* context) {
    Table().ForEach([&](Object* o) {
        if (o->kind == Kind::Dc) fn(*static_cast<DcObj*>(o), context);
    });
}

// Handle 0 stands for no object, so filling an empty slot only counts up and clearing a slot only
// counts down. Kinds, a bitmap's selectedIn and the cached clip are not looked after here; callers
// see to them.
void Reselect(std::uintptr_t& slot, std::uintptr_t handle) {
    if (slot == handle) return;
    if (Object* old = Table().Find(slot)) --old->selections;
    if (Object* now = Table().Find(handle)) ++now->selections;
    slot = handle;
}

// A new context holding the stock objects.
DcObj* NewDc(DcKind kind) {
    // The context is returned outside the table; it has no handle until the caller adds it.
    auto* dc = new (std::nothrow) DcObj;
    if (dc == nullptr) return nullptr;
    dc->dcKind = kind;
    Stock& s = Stocks();
    // The pens array starts at WHITE_PEN, so BLACK_PEN is entry 7 - 6 = 1.
    Reselect(dc->pen, s.pens[BLACK_PEN - WHITE_PEN]);
    Reselect(dc->brush, s.brushes[WHITE_BRUSH]);
    Reselect(dc->palette, s.palette);
    // Window and screen contexts draw on a view of the screen, so their bitmap slot stays 0.
    if (kind == DcKind::Memory) Reselect(dc->bitmap, s.bitmap);
    return dc;
}

void FreeDc(DcHandle handle) {
    DcObj* dc = FindDc(handle);
    if (dc == nullptr) return;
    // The bitmap outlives the context. Left set, selectedIn would point at freed memory and
    // SelectObject would refuse the bitmap to other contexts.
    if (BitmapObj* bm = FindBitmap(dc->bitmap)) {
        if (bm->selectedIn == dc) bm->selectedIn = nullptr;
    }
    // Giving up each selection lowers the counts, without which these objects could not be deleted
    // once the context is gone.
    Reselect(dc->bitmap, 0);
    Reselect(dc->pen, 0);
    Reselect(dc->brush, 0);
    Reselect(dc->palette, 0);
    Reselect(dc->font, 0);
    Table().Remove(Raw(handle));
    delete dc;
}

} // namespace plat::gdi

namespace plat {

using namespace gdi;

PenHandle GetStockPen(int index) {
    // The three pen constants are consecutive, 6 to 8, and map to entries 0 to 2.
    if (index < WHITE_PEN || index > NULL_PEN) return kNoPen;
    return static_cast<PenHandle>(Stocks().pens[index - WHITE_PEN]);
}

BrushHandle GetStockBrush(int index) {
    if (index < WHITE_BRUSH || index > NULL_BRUSH) return kNoBrush;
    return static_cast<BrushHandle>(Stocks().brushes[index]);
}

PaletteHandle GetStockPalette() {
    return static_cast<PaletteHandle>(Stocks().palette);
}

PenHandle CreatePen(int style, int width, ColourRef colour) {
    if (style != PS_SOLID && style != PS_DASH && style != PS_DOT && style != PS_NULL) return kNoPen;
    auto* p = new (std::nothrow) PenObj;
    if (p == nullptr) return kNoPen;
    p->style = style;
    // A width of 0 or less gives a one-pixel pen.
    p->width = width < 1 ? 1 : width;
    p->colour = colour;
    return static_cast<PenHandle>(AddObject(p));
}

BrushHandle CreateSolidBrush(ColourRef colour) {
    auto* b = new (std::nothrow) BrushObj;
    if (b == nullptr) return kNoBrush;
    b->colour = colour;
    return static_cast<BrushHandle>(AddObject(b));
}

BrushHandle CreatePatternBrush(BitmapHandle bitmap) {
    const BitmapObj* bm = FindBitmap(Raw(bitmap));
    // The pattern's bits are copied into the brush, so the bitmap may be changed or deleted
    // afterwards. Of a bitmap larger than 8 x 8 only the top-left block is used.
    if (bm == nullptr || bm->surface.bpp != 1) return kNoBrush;
    auto* b = new (std::nothrow) BrushObj;
    if (b == nullptr) return kNoBrush;
    b->style = BS_PATTERN;
    const Surface& s = bm->surface;
    // A pattern smaller than 8 x 8 repeats.
    for (int y = 0; y < 8; ++y) {
        // Row takes the surface's row order into account, so y counts from the top of the picture.
        const u8* row = s.Row(y % s.height);
        u8 bits = 0;
        for (int x = 0; x < 8; ++x) {
            const int sx = x % s.width;
            // With a bitmap 3 pixels wide, x = 5 reads pixel 2 (mask 0x20) and sets bit 0x04 of
            // the pattern row.
            if (row[sx >> 3] & (0x80 >> (sx & 7))) bits |= static_cast<u8>(0x80 >> x);
        }
        b->pattern[y] = bits;
    }
    return static_cast<BrushHandle>(AddObject(b));
}

BitmapHandle CreateBitmap(i32 width, i32 height, u32 planes, u32 bitsPerPixel, const void* bits) {
    if (planes != 1 || bitsPerPixel != 1) return kNoBitmap;
    // Rounds up to whole 16-bit words: 16 pixels take 2 bytes, 17 take 4. The caller's bits must
    // use the same padding, as they are copied in one block.
    const i32 stride = ((width + 15) / 16) * 2;
    BitmapObj* bm = NewBitmap(width, height, 1, stride, true);
    if (bm == nullptr) return kNoBitmap;
    bm->surface.colourCount = 2;
    bm->surface.colours[1] = {255, 255, 255, 0};
    // Without bits the pixels stay zero, which is black.
    if (bits) std::memcpy(bm->memory, bits, static_cast<std::size_t>(stride) * height);
    return AddBitmap(bm);
}

BitmapHandle CreateCompatibleBitmap(DcHandle dc, i32 width, i32 height) {
    DcObj* d = FindDc(dc);
    if (d == nullptr) return kNoBitmap;
    // The format comes from the surface, not from the kind of context: a memory context that still
    // holds its stock bitmap yields a monochrome bitmap.
    const Surface* like = SurfaceOf(*d);
    if (like == nullptr) return kNoBitmap;
    const u16 bpp = like->bpp;
    // Rows are padded to 32 bits here, even for a monochrome bitmap, unlike the 16 bits of
    // CreateBitmap.
    BitmapObj* bm = NewBitmap(width, height, bpp, static_cast<i32>(DibStride(width, bpp)), true);
    if (bm == nullptr) return kNoBitmap;
    Surface& s = bm->surface;
    // Carried over so that pixel values mean the same in both: system palette indexes, or indexes
    // into the copied colour table.
    s.systemColours = like->systemColours;
    s.colourCount = like->colourCount;
    std::memcpy(s.colours, like->colours, sizeof s.colours);
    if (d->dcKind == DcKind::Memory) {
        // When the context holds a DIB, the new bitmap becomes one too, so GetObject answers its
        // pixel pointer. It also takes over the row order: for a held height of -480, a request
        // for 100 rows is recorded as -100.
        if (const BitmapObj* held = FindBitmap(d->bitmap); held && held->dib) {
            bm->dib = true;
            bm->header = held->header;
            bm->header.biWidth = width;
            bm->header.biHeight = held->header.biHeight < 0 ? -height : height;
            s.topDown = held->surface.topDown;
        }
    }
    return AddBitmap(bm);
}

BitmapHandle CreateDIBSection(DcHandle dc, const BitmapInfo* info, u32 usage, void** bits) {
    // Cleared first, so that every failure below leaves the caller with null.
    if (bits) *bits = nullptr;
    if (info == nullptr) return kNoBitmap;
    const BitmapInfoHeader& h = info->bmiHeader;
    if (h.biBitCount != 8 && h.biBitCount != 24) return kNoBitmap;
    // INT32_MIN is refused because its negation, needed for the row count, does not fit in an i32.
    if (h.biCompression != BI_RGB || h.biPlanes != 1 || h.biHeight == INT32_MIN) return kNoBitmap;
    if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) return kNoBitmap;
    const i32 height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    BitmapObj* bm = NewBitmap(h.biWidth, height, h.biBitCount,
                              static_cast<i32>(DibStride(h.biWidth, h.biBitCount)), h.biHeight < 0);
    if (bm == nullptr) return kNoBitmap;
    bm->dib = true;
    bm->header = h;
    Surface& s = bm->surface;
    if (h.biBitCount == 8) {
        // A count of 0 means the full table, and one above 256 is cut to 256, the size of the
        // colour array.
        const u32 n = h.biClrUsed == 0 || h.biClrUsed > 256 ? 256 : h.biClrUsed;
        s.colourCount = static_cast<u16>(n);
        if (usage == DIB_RGB_COLORS) {
            std::memcpy(s.colours, info->bmiColors, n * sizeof(RgbQuad));
        } else {
            DcObj* d = FindDc(dc);
            if (d == nullptr) {
                // The bitmap has not reached the table yet, so it is deleted directly.
                delete bm;
                return kNoBitmap;
            }
            const PaletteObj& pal = SelectedPalette(*d);
            // In this mode the colour area holds 16-bit indexes in place of colours, so n entries
            // take 2 * n bytes.
            const auto* indexes = reinterpret_cast<const u16*>(info->bmiColors);
            for (u32 i = 0; i < n; ++i) {
                // The colours are looked up now and stored; a later change to the palette leaves
                // this table as it is.
                const PaletteEntry e = EffectiveEntry(pal, indexes[i]);
                s.colours[i] = {e.blue, e.green, e.red, 0};
            }
        }
    }
    const BitmapHandle handle = AddBitmap(bm);
    // Set only once the table has accepted the bitmap, since a full table means the bitmap and its
    // memory are already freed.
    if (handle != kNoBitmap && bits) *bits = bm->memory;
    return handle;
}

BitmapHandle CopyImage(BitmapHandle bitmap, void** bits) {
    if (bits) *bits = nullptr;
    const BitmapObj* from = FindBitmap(Raw(bitmap));
    if (from == nullptr) return kNoBitmap;
    const Surface& s = from->surface;
    // Zeroing is skipped because the copy below overwrites the whole block. Stock status and
    // selection are not carried over, so a copy of a stock or selected bitmap starts free.
    BitmapObj* bm = NewBitmap(s.width, s.height, s.bpp, s.stride, s.topDown, false);
    if (bm == nullptr) return kNoBitmap;
    bm->dib = from->dib;
    bm->header = from->header;
    Surface& to = bm->surface;
    to.systemColours = s.systemColours;
    to.colourCount = s.colourCount;
    std::memcpy(to.colours, s.colours, sizeof to.colours);
    // Stride and row order are the same in both, so the memory can be copied as one block.
    std::memcpy(bm->memory, s.bits, static_cast<std::size_t>(s.stride) * static_cast<std::size_t>(s.height));
    const BitmapHandle handle = AddBitmap(bm);
    if (handle != kNoBitmap && bits) *bits = bm->memory;
    return handle;
}

bool GetObject(BitmapHandle bitmap, BitmapDesc* out) {
    const BitmapObj* bm = FindBitmap(Raw(bitmap));
    if (bm == nullptr || out == nullptr) return false;
    const Surface& s = bm->surface;
    *out = BitmapDesc{};
    out->bmWidth = s.width;
    out->bmHeight = s.height;
    out->bmWidthBytes = s.stride;
    out->bmBitsPixel = s.bpp;
    // Other bitmaps answer null here, even one whose pixel pointer CopyImage handed out.
    out->bmBits = bm->dib ? bm->memory : nullptr;
    return true;
}

bool GetObject(PaletteHandle palette, u16* entryCount) {
    const PaletteObj* p = FindPalette(Raw(palette));
    if (p == nullptr || entryCount == nullptr) return false;
    *entryCount = static_cast<u16>(p->entries.size());
    return true;
}

u32 GetDIBColorTable(DcHandle dc, u32 first, u32 count, RgbQuad* out) {
    DcObj* d = FindDc(dc);
    const BitmapObj* bm = d ? FindBitmap(d->bitmap) : nullptr;
    // A bitmap in system palette indexes is refused, because its colours are those of the system
    // palette.
    if (bm == nullptr || out == nullptr || bm->surface.bpp != 8 || bm->surface.systemColours) return 0;
    const u32 n = bm->surface.colourCount;
    if (first >= n) return 0;
    // Since first is below n, n - first cannot wrap. With 256 colours, first = 250 and count = 10
    // give 6.
    const u32 k = count < n - first ? count : n - first;
    std::memcpy(out, bm->surface.colours + first, k * sizeof(RgbQuad));
    return k;
}

u32 SetDIBColorTable(DcHandle dc, u32 first, u32 count, const RgbQuad* colours) {
    DcObj* d = FindDc(dc);
    BitmapObj* bm = d ? FindBitmap(d->bitmap) : nullptr;
    if (bm == nullptr || colours == nullptr || bm->surface.bpp != 8 || bm->surface.systemColours) return 0;
    const u32 n = bm->surface.colourCount;
    if (first >= n) return 0;
    const u32 k = count < n - first ? count : n - first;
    // Pixel values stay as they are, so pixels already drawn show the new colours from the next
    // read on.
    std::memcpy(bm->surface.colours + first, colours, k * sizeof(RgbQuad));
    return k;
}

bool DeleteObject(PenHandle h) {
    return Delete(Raw(h), Kind::Pen);
}
bool DeleteObject(BrushHandle h) {
    return Delete(Raw(h), Kind::Brush);
}
bool DeleteObject(BitmapHandle h) {
    return Delete(Raw(h), Kind::Bitmap);
}
bool DeleteObject(RegionHandle h) {
    // SelectClipRgn copies the region and counts no selection, so a region in use as a clip can be
    // deleted.
    return Delete(Raw(h), Kind::Region);
}

bool DeleteObject(PaletteHandle h) {
    PaletteObj* p = FindPalette(Raw(h));
    if (p == nullptr || p->stock) return false;
    const std::uintptr_t raw = Raw(h);
    const std::uintptr_t stock = Stocks().palette;
    // The contexts that hold it take the stock palette back; only when there are any is every object looked at.
    if (p->selections > 0)
        ForEachDc([&](DcObj& dc) {
            if (dc.palette == raw) Reselect(dc.palette, stock);
        });
    // Delete checks the count again; moving the contexts to the stock palette has brought it down.
    return Delete(raw, Kind::Palette);
}

namespace {

// The member pointer names the context's slot, so pens and brushes share this code. Both handles
// are checked before anything changes, and a failure leaves the old selection in place.
template <class Handle>
Handle SelectInto(DcHandle dc, std::uintptr_t DcObj::*slot, Handle object, Kind kind) {
    DcObj* d = FindDc(dc);
    if (d == nullptr || FindObject(Raw(object), kind) == nullptr) return Handle{};
    const auto old = static_cast<Handle>(d->*slot);
    Reselect(d->*slot, Raw(object));
    return old;
}

} // namespace

PenHandle SelectObject(DcHandle dc, PenHandle pen) {
    return SelectInto(dc, &DcObj::pen, pen, Kind::Pen);
}

BrushHandle SelectObject(DcHandle dc, BrushHandle brush) {
    return SelectInto(dc, &DcObj::brush, brush, Kind::Brush);
}

BitmapHandle SelectObject(DcHandle dc, BitmapHandle bitmap) {
    DcObj* d = FindDc(dc);
    BitmapObj* bm = FindBitmap(Raw(bitmap));
    if (d == nullptr || bm == nullptr || d->dcKind != DcKind::Memory) return kNoBitmap;
    // The stock bitmap is shared by the memory contexts, so it is exempt from the one-context rule
    // and its selectedIn stays null.
    if (!bm->stock && bm->selectedIn != nullptr && bm->selectedIn != d) return kNoBitmap;
    const auto old = static_cast<BitmapHandle>(d->bitmap);
    // Released before the new owner is set below: when the same bitmap is selected again, the
    // other order would leave it marked as free while still held.
    if (BitmapObj* held = FindBitmap(d->bitmap); held && held->selectedIn == d) held->selectedIn = nullptr;
    Reselect(d->bitmap, Raw(bitmap));
    if (!bm->stock) bm->selectedIn = d;
    // The cached clip was worked out for the previous bitmap's size.
    InvalidateClip(*d);
    return old;
}

// Regions.

namespace {

int KindOf(const Region& r) {
    if (r.IsEmpty()) return NULLREGION;
    return r.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

RegionObj* FindRegion(RegionHandle h) {
    return Find<RegionObj>(Raw(h), Kind::Region);
}

// Accepts corners in any order: (10, 20, 0, 5) becomes (0, 5, 10, 20).
Rect Ordered(i32 left, i32 top, i32 right, i32 bottom) {
    return {left < right ? left : right, top < bottom ? top : bottom, left < right ? right : left,
            top < bottom ? bottom : top};
}

} // namespace

RegionHandle CreateRectRgn(i32 left, i32 top, i32 right, i32 bottom) {
    auto* r = new (std::nothrow) RegionObj;
    if (r == nullptr) return kNoRegion;
    r->region.Add(Ordered(left, top, right, bottom));
    return static_cast<RegionHandle>(AddObject(r));
}

bool SetRectRgn(RegionHandle rgn, i32 left, i32 top, i32 right, i32 bottom) {
    RegionObj* r = FindRegion(rgn);
    if (r == nullptr) return false;
    // Add unites with what is there, so without this the old area would remain.
    r->region.Clear();
    r->region.Add(Ordered(left, top, right, bottom));
    return true;
}

int CombineRgn(RegionHandle dst, RegionHandle a, RegionHandle b, int mode) {
    RegionObj* d = FindRegion(dst);
    const RegionObj* ra = FindRegion(a);
    // For RGN_COPY the first source stands in for b, so the null check passes whatever handle b
    // is.
    const RegionObj* rb = mode == RGN_COPY ? ra : FindRegion(b);
    if (d == nullptr || ra == nullptr || rb == nullptr) return RGN_ERROR;
    // Working on a copy lets dst be the same region as a or b, and leaves dst unchanged when the
    // mode is unknown.
    Region result = ra->region;
    switch (mode) {
    case RGN_AND:
        result.Intersect(rb->region);
        break;
    case RGN_OR:
        result.Add(rb->region);
        break;
    case RGN_XOR: {
        // Exclusive or is the union less the common part. For spans 0 to 10 and 5 to 15, the
        // common part is 5 to 10, which leaves 0 to 5 and 10 to 15.
        Region common = ra->region;
        common.Intersect(rb->region);
        result.Add(rb->region);
        result.Subtract(common);
        break;
    }
    case RGN_DIFF:
        result.Subtract(rb->region);
        break;
    case RGN_COPY:
        break;
    default:
        return RGN_ERROR;
    }
    d->region = std::move(result);
    return KindOf(d->region);
}

int GetRgnBox(RegionHandle rgn, Rect* out) {
    const RegionObj* r = FindRegion(rgn);
    if (r == nullptr || out == nullptr) return RGN_ERROR;
    *out = r->region.Bounds();
    return KindOf(r->region);
}

int OffsetRgn(RegionHandle rgn, i32 dx, i32 dy) {
    RegionObj* r = FindRegion(rgn);
    if (r == nullptr) return RGN_ERROR;
    r->region.Offset(dx, dy);
    return KindOf(r->region);
}

int SelectClipRgn(DcHandle dc, RegionHandle rgn) {
    DcObj* d = FindDc(dc);
    if (d == nullptr) return RGN_ERROR;
    if (rgn == kNoRegion) {
        d->hasClip = false;
        d->clip.Clear();
    } else {
        const RegionObj* r = FindRegion(rgn);
        // Nothing has been changed yet, so a bad handle keeps the previous clip.
        if (r == nullptr) return RGN_ERROR;
        d->hasClip = true;
        // A copy: changing the region later does not move the clip until it is selected again.
        d->clip = r->region;
    }
    // Has to come before Resolve, which would otherwise go by rectangles cached for the old clip.
    InvalidateClip(*d);
    Target t;
    if (!Resolve(*d, t)) return NULLREGION;
    if (t.clip->empty()) return NULLREGION;
    // Describes the area the context can really draw on, so a one-rectangle region can still
    // answer COMPLEXREGION on a partly covered window.
    return t.clip->size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Clip bounds are kept in surface coordinates. Taking off the surface origin gives device
// coordinates, and adding the window origin gives logical ones: surface x 110 with origin 100 and
// window origin 5 becomes 15.
int GetClipBox(DcHandle dc, Rect* out) {
    DcObj* d = FindDc(dc);
    if (d == nullptr || out == nullptr) return RGN_ERROR;
    Target t;
    // A context with nothing left to draw on answers like one whose clip is empty: a zero
    // rectangle and NULLREGION, not RGN_ERROR.
    if (!Resolve(*d, t) || t.clip->empty()) {
        *out = Rect{};
        return NULLREGION;
    }
    *out = t.clipBounds.Offset(d->windowOrg.x - t.origin.x, d->windowOrg.y - t.origin.y);
    return t.clip->size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

} // namespace plat
