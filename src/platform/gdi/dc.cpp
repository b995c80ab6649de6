/*
 * Turns window, screen and memory handles into something the drawing code can write to. A context
 * is created with an origin, a visible region and a screen, is registered in the object table, and
 * from then on is looked up by handle in every public call. Before drawing, Resolve finds the
 * surface and the clip rectangles, and MarkDrawn afterwards tells the screen which area changed.
 * The clip is cached in the context, so code that alters what it depends on must call
 * InvalidateClip. Page contexts are memory contexts that own a 24-bit bitmap and report their own
 * resolution.
 */
#include "platform/gdi/gdi_objects.h"
#include "platform/window/window_manager.h"

#include <cstring>

// Device contexts: making them over windows, the screen and memory bitmaps; what they draw on; their
// attributes and the display's capabilities.
namespace plat::gdi {

namespace {

// Affects only what GetDeviceCaps reports; ViewScreen describes the screen as 8 bits per pixel
// whatever is set here.
DisplaySettings g_settings;

// The screen used while no desktop runs.
Screen& OwnScreen() {
    // Made on first use and never deleted, so references to it stay valid until the process ends.
    static auto* screen = new Screen(640, 480);
    return *screen;
}

// Needs dc.screen to be set. The surface borrows the screen's pixels and does not own them.
void ViewScreen(DcObj& dc) {
    Surface& s = dc.screenSurface;
    Screen& sc = *dc.screen;
    s.width = sc.Width();
    s.height = sc.Height();
    s.bpp = 8;
    s.stride = sc.Stride();
    s.topDown = true;
    s.bits = sc.Pixels();
    s.systemColours = true;
    s.colourCount = 256;
}

// A context over a window's client area (or the whole screen for the desktop and kNoWindow).
DcObj* NewWindowDc(WindowHandle w, const DrawTarget* given) {
    DcObj* dc = NewDc(w == kNoWindow ? DcKind::Screen : DcKind::Window);
    if (dc == nullptr) return nullptr;
    dc->window = w;
    if (given) {
        dc->screen = given->screen;
        dc->origin = given->origin;
        // A paint context takes the caller's clip, so drawing is confined to the area being
        // painted.
        dc->visible = given->clip;
    } else if (!IsDesktopRunning()) {
        dc->screen = &OwnScreen();
        dc->visible = Region(dc->screen->Bounds());
    } else {
        DrawTarget t;
        if (!GetDrawTarget(w == kNoWindow ? GetDesktopWindow() : w, DrawArea::Client, &t) ||
            t.screen == nullptr) {
            // The context has no handle yet, so a plain delete is enough here and FreeDc is not
            // involved.
            delete dc;
            return nullptr;
        }
        dc->screen = t.screen;
        dc->origin = t.origin;
        dc->visible = std::move(t.clip);
    }
    ViewScreen(*dc);
    return dc;
}

std::uintptr_t OpenPaintDc(WindowHandle w, const DrawTarget& target) {
    DcObj* dc = NewWindowDc(w, &target);
    if (dc == nullptr) return 0;
    // The mark makes ReleaseDC and DeleteDC refuse this context, leaving ClosePaintDc to end it.
    dc->painting = true;
    return AddObject(dc);
}

void ClosePaintDc(std::uintptr_t handle) {
    DcObj* dc = FindDc(static_cast<DcHandle>(handle));
    if (dc && dc->painting) FreeDc(static_cast<DcHandle>(handle));
}

bool g_hooksInstalled = false;

// Any program that makes device contexts has BeginPaint give it one.
struct InstallAtStart {
    InstallAtStart() { InstallPaintHooks(); }
} g_installAtStart;

} // namespace

// Returns null when there is nothing to draw on: a memory context whose bitmap is not found, a
// window that no longer exists, or a screen that is no longer the active one.
Surface* SurfaceOf(DcObj& dc) {
    if (dc.dcKind == DcKind::Memory) {
        BitmapObj* bm = FindBitmap(dc.bitmap);
        return bm ? &bm->surface : nullptr;
    }
    // Only the address is compared, so a context that outlived its screen is turned away before
    // the old screen is read.
    if (dc.screen != &ActiveScreen()) return nullptr;
    if (dc.dcKind == DcKind::Window && !IsWindow(dc.window)) return nullptr;
    // Refreshed on each call so that the size, stride and pixel pointer are the screen's current
    // ones.
    ViewScreen(dc);
    return &dc.screenSurface;
}

// Call this after changing the clip, the visible region, the origin or the selected bitmap;
// otherwise Resolve goes on using rectangles worked out for the old state.
void InvalidateClip(DcObj& dc) {
    dc.clipValid = false;
}

// Fills the target with pointers into the context, so it must not be kept after the context is
// freed or its clip is worked out again.
bool Resolve(DcObj& dc, Target& out) {
    Surface* s = SurfaceOf(dc);
    if (s == nullptr) return false;
    out.dc = &dc;
    out.surface = s;
    out.origin = dc.dcKind == DcKind::Memory ? Point{} : dc.origin;
    out.screen = dc.dcKind == DcKind::Memory ? nullptr : dc.screen;
    if (!dc.clipValid) {
        Region area = dc.dcKind == DcKind::Memory ? Region(s->Bounds()) : dc.visible;
        area.Intersect(s->Bounds());
        if (dc.hasClip) {
            Region c = dc.clip;
            // The context's clip is relative to its origin while the area is in surface
            // coordinates. With an origin of (100, 50), a clip starting at (5, 5) starts at (105,
            // 55) on the surface.
            c.Offset(out.origin.x, out.origin.y);
            area.Intersect(c);
        }
        dc.clipRects = area.Rects();
        dc.clipBounds = area.Bounds();
        dc.clipValid = true;
    }
    out.clip = &dc.clipRects;
    out.clipBounds = dc.clipBounds;
    return true;
}

// Other bit depths are refused, though the target has already been filled in by then, so go by the
// result.
bool ResolveColourTarget(DcObj& dc, Target& out) {
    return Resolve(dc, out) && (out.surface->bpp == 8 || out.surface->bpp == 24);
}

bool ResolveColourTarget(DcHandle dc, Target& out) {
    DcObj* d = FindDc(dc);
    return d != nullptr && ResolveColourTarget(*d, out);
}

// Memory contexts have no screen and need no marking. The clip's bounding box is used, so gaps
// between clip rectangles may be marked too.
void MarkDrawn(const Target& t, const Rect& surfaceArea) {
    if (t.screen) t.screen->MarkDirty(surfaceArea.Intersect(t.clipBounds));
}

} // namespace plat::gdi

namespace plat {

using namespace gdi;

void SetDisplaySettings(const DisplaySettings& settings) {
    g_settings = settings;
}
DisplaySettings GetDisplaySettings() {
    return g_settings;
}

// Falls back to the private screen also when the desktop runs but has no screen to give.
Screen& ActiveScreen() {
    if (IsDesktopRunning()) {
        if (Screen* s = GetScreen()) return *s;
    }
    return OwnScreen();
}

// Also called from GetDC and CreateCompatibleDC, because start-up code in another source file may
// run before g_installAtStart is constructed. The flag makes repeated calls harmless.
void InstallPaintHooks() {
    if (g_hooksInstalled) return;
    g_hooksInstalled = true;
    PaintHooks hooks;
    hooks.open = OpenPaintDc;
    hooks.close = ClosePaintDc;
    SetPaintHooks(hooks);
}

DcHandle GetDC(WindowHandle w) {
    InstallPaintHooks();
    if (w != kNoWindow && !IsWindow(w)) return kNoDc;
    return static_cast<DcHandle>(AddObject(NewWindowDc(w, nullptr)));
}

bool ReleaseDC(WindowHandle w, DcHandle dc) {
    (void)w;
    DcObj* d = FindDc(dc);
    if (d == nullptr || d->dcKind == DcKind::Memory || d->painting) return false;
    FreeDc(dc);
    return true;
}

// The given context is only checked for existence; none of its attributes are copied.
DcHandle CreateCompatibleDC(DcHandle dc) {
    InstallPaintHooks();
    if (dc != kNoDc && FindDc(dc) == nullptr) return kNoDc;
    return static_cast<DcHandle>(AddObject(NewDc(DcKind::Memory)));
}

bool DeleteDC(DcHandle dc) {
    DcObj* d = FindDc(dc);
    if (d == nullptr || d->painting) return false;
    // Read before FreeDc, since the context is gone afterwards. The page bitmap is deleted only
    // once the context it was selected into has been freed.
    const std::uintptr_t page = d->pageBitmap;
    FreeDc(dc);
    if (page != 0) DeleteObject(static_cast<BitmapHandle>(page));
    return true;
}

DcHandle CreatePageDC(i32 width, i32 height, int dpiX, int dpiY) {
    if (width <= 0 || height <= 0 || dpiX <= 0 || dpiY <= 0) return kNoDc;
    // Widened before multiplying: 70000 by 70000 is 4.9 billion, which does not fit in 32 bits.
    if (static_cast<u64>(width) * static_cast<u64>(height) > kMaxPagePixels) return kNoDc;
    const DcHandle dc = CreateCompatibleDC(kNoDc);
    if (dc == kNoDc) return kNoDc;
    BitmapInfo info{};
    info.bmiHeader.biWidth = width;
    // A negative height asks for a top-down bitmap, with the first row in memory at the top of the
    // page.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    const BitmapHandle page = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits);
    if (page == kNoBitmap || bits == nullptr) {
        DeleteDC(dc);
        return kNoDc;
    }
    // Starts the page white. The stride is used rather than width * 3 so that row padding is
    // covered.
    std::memset(bits, 0xFF, static_cast<size_t>(DibStride(width, 24)) * static_cast<size_t>(height));
    SelectObject(dc, page);
    DcObj* d = FindDc(dc);
    d->pageDpiX = dpiX;
    d->pageDpiY = dpiY;
    d->pageBitmap = Raw(page);
    return dc;
}

// Reads the page's own bitmap, even if another is selected now. The pixels still belong to the
// page and last until DeleteDC; all four out pointers must be valid.
bool GetPagePixels(DcHandle dc, const u8** bits, i32* width, i32* height, i32* stride) {
    DcObj* d = FindDc(dc);
    if (d == nullptr || d->pageBitmap == 0) return false;
    BitmapObj* page = FindBitmap(d->pageBitmap);
    if (page == nullptr) return false;
    *bits = page->surface.bits;
    *width = page->surface.width;
    *height = page->surface.height;
    *stride = page->surface.stride;
    return true;
}

bool TakePageText(DcHandle dc, std::vector<PageTextRun>* out) {
    DcObj* d = FindDc(dc);
    if (d == nullptr || d->pageBitmap == 0 || out == nullptr) return false;
    *out = std::move(d->pageText);
    // A moved-from vector has no guaranteed contents, so it is emptied explicitly. A second call
    // then succeeds with no runs unless more text was added.
    d->pageText.clear();
    return true;
}

namespace {

int PageDeviceCaps(const DcObj& d, int index) {
    const BitmapObj* page = FindBitmap(d.pageBitmap);
    const int w = page ? page->surface.width : 0;
    const int h = page ? page->surface.height : 0;
    switch (index) {
    case TECHNOLOGY: return DT_RASPRINTER;
    // Millimetres, using 254 / 10 for 25.4 to stay in integers and rounding down: 2480 pixels at
    // 300 dpi give 629920 / 3000 = 209.
    case HORZSIZE: return w * 254 / (d.pageDpiX * 10);
    case VERTSIZE: return h * 254 / (d.pageDpiY * 10);
    case HORZRES: return w;
    case VERTRES: return h;
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX: return d.pageDpiX;
    case LOGPIXELSY: return d.pageDpiY;
    case COLORRES: return 24;
    default: return 0;
    }
}

} // namespace

int GetDeviceCaps(DcHandle dc, int index) {
    const DcObj* d = FindDc(dc);
    if (d == nullptr) return 0;
    // A positive page resolution is what marks a page context. Other contexts, memory ones
    // included, get the display's answers.
    if (d->pageDpiX > 0) return PageDeviceCaps(*d, index);
    const Screen& sc = ActiveScreen();
    const bool tc = g_settings.trueColour;
    const int dpi = g_settings.dpi > 0 ? g_settings.dpi : 96;
    switch (index) {
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZSIZE:
        // At 640 pixels and 96 dpi this is 162560 / 960, which gives 169 mm.
        return sc.Width() * 254 / (dpi * 10);
    case VERTSIZE:
        return sc.Height() * 254 / (dpi * 10);
    case HORZRES:
        return sc.Width();
    case VERTRES:
        return sc.Height();
    case BITSPIXEL:
        return tc ? 24 : 8;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return tc ? -1 : Screen::kStaticCount;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB |
               (tc ? 0 : RC_PALETTE);
    case LOGPIXELSX:
    case LOGPIXELSY:
        return dpi;
    case SIZEPALETTE:
        return tc ? 0 : 256;
    case NUMRESERVED:
        return tc ? 0 : Screen::kStaticCount;
    case COLORRES:
        return tc ? 24 : 18;
    default:
        return 0;
    }
}

namespace {

// Swaps in a new value and returns the old one. The clip cache is left alone because Resolve uses
// none of the attributes set this way.
template <class T>
T SetAttribute(DcHandle dc, T DcObj::*field, T value, T failure) {
    DcObj* d = FindDc(dc);
    if (d == nullptr) return failure;
    const T old = d->*field;
    d->*field = value;
    return old;
}

template <class T>
T GetAttribute(DcHandle dc, T DcObj::*field, T failure) {
    const DcObj* d = FindDc(dc);
    return d ? d->*field : failure;
}

} // namespace

ColourRef SetTextColor(DcHandle dc, ColourRef colour) {
    return SetAttribute(dc, &DcObj::text, colour, CLR_INVALID);
}
ColourRef GetTextColor(DcHandle dc) {
    return GetAttribute(dc, &DcObj::text, CLR_INVALID);
}
ColourRef SetBkColor(DcHandle dc, ColourRef colour) {
    return SetAttribute(dc, &DcObj::back, colour, CLR_INVALID);
}
ColourRef GetBkColor(DcHandle dc) {
    return GetAttribute(dc, &DcObj::back, CLR_INVALID);
}
int GetBkMode(DcHandle dc) {
    return GetAttribute(dc, &DcObj::bkMode, 0);
}
int GetROP2(DcHandle dc) {
    return GetAttribute(dc, &DcObj::rop2, 0);
}

int SetBkMode(DcHandle dc, int mode) {
    // A rejected mode leaves the context unchanged and returns 0, the same result as for an
    // unknown handle.
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return SetAttribute(dc, &DcObj::bkMode, mode, 0);
}

int SetROP2(DcHandle dc, int rop2) {
    if (rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
    return SetAttribute(dc, &DcObj::rop2, rop2, 0);
}

int SetStretchBltMode(DcHandle dc, int mode) {
    if (mode < 1 || mode > 4) return 0;
    return SetAttribute(dc, &DcObj::stretchMode, mode, 0);
}

bool SetWindowOrgEx(DcHandle dc, i32 x, i32 y, Point* previous) {
    DcObj* d = FindDc(dc);
    if (d == nullptr) return false;
    if (previous) *previous = d->windowOrg;
    d->windowOrg = {x, y};
    return true;
}

bool OffsetWindowOrgEx(DcHandle dc, i32 dx, i32 dy, Point* previous) {
    DcObj* d = FindDc(dc);
    if (d == nullptr) return false;
    if (previous) *previous = d->windowOrg;
    // An origin of (10, 20) moved by (5, -5) becomes (15, 15), while previous receives (10, 20).
    d->windowOrg.x += dx;
    d->windowOrg.y += dy;
    return true;
}

bool GetWindowOrgEx(DcHandle dc, Point* out) {
    const DcObj* d = FindDc(dc);
    if (d == nullptr || out == nullptr) return false;
    *out = d->windowOrg;
    return true;
}

bool GdiFlush() {
    return true;
}

} // namespace plat
