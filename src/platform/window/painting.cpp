/*
 * Decides which parts of windows need repainting and carries the result to the display.
 * Invalidations are cut down to what is visible of a window and gathered by AddUpdate in its
 * record; UpdateWindow sends the paint messages, and BeginPaint takes the gathered region and
 * turns it into a drawing target. EndPaint must follow a successful BeginPaint, as it closes the
 * device context and brings the caret back. PresentIfNeeded then hands the dirty part of the
 * screen and the caret rectangles to the backend.
 */
#include "platform/window/window_state.h"

#include <algorithm>

namespace plat {

namespace {
PaintHooks g_hooks; // installed once by the drawing library; outlives desktops
NonClientHooks g_nonClientHooks; // installed once by the dialogs layer
} // namespace

void SetNonClientHooks(const NonClientHooks& hooks) {
    g_nonClientHooks = hooks;
}
const NonClientHooks& GetNonClientHooks() {
    return g_nonClientHooks;
}

namespace detail {

namespace {

bool ClipsChildren(const WindowRec& r) {
    return (r.style & WS_CLIPCHILDREN) != 0;
}

// Visits w and everything below it, parents before children. The visits change update regions only, never
// the tree.
void ForEachInTree(WindowHandle w, void (*fn)(WindowHandle, void*), void* ctx, int depth = 0) {
    WindowRec* r = Find(w);
    // A handle that no longer resolves ends its branch, and the depth limit stops the recursion
    // should the child lists ever form a loop.
    if (!r || depth > 4096) return;
    fn(w, ctx);
    for (WindowHandle c : r->children)
        ForEachInTree(c, fn, ctx, depth + 1);
}

// Children of a window without WS_CLIPCHILDREN are invalidated with it.
void InvalidateChildren(WindowRec& r, const Region& area, bool erase) {
    if (ClipsChildren(r)) return;
    for (WindowHandle c : r.children) {
        WindowRec* cr = Find(c);
        if (!cr || !ShownSelf(*cr)) continue;
        Region part = VisibleRegion(c, false, ClipsChildren(*cr));
        part.Intersect(area);
        if (part.IsEmpty()) continue;
        AddUpdate(*cr, part, erase);
        // The full area goes down, not part: each level cuts it by its own visible region.
        InvalidateChildren(*cr, area, erase);
    }
}

void FillClipped(const Region& clip, const Rect& r, u8 index) {
    Region a(r);
    a.Intersect(clip);
    S().screen->Fill(a, index);
}

void PlotClipped(const Region& clip, int x, int y, u8 index) {
    if (!clip.Contains({x, y})) return;
    Screen& sc = *S().screen;
    // Writing through Row bypasses Fill, so the pixel must be marked dirty here. Row checks no
    // bounds either, so clip has to lie within the screen.
    sc.Row(y)[x] = index;
    sc.MarkDirty({x, y, x + 1, y + 1});
}

} // namespace

// Splits a screen area into client and frame damage. Client damage is stored relative to the
// client corner: with the client at (100, 50), the screen rectangle (110, 60, 120, 70) becomes
// (10, 10, 20, 20). Frame damage is only a flag, so DrawFrame repaints all of the frame that is
// visible.
void AddUpdate(WindowRec& r, const Region& screenArea, bool erase) {
    if (screenArea.IsEmpty()) return;
    const Rect client = ClientScreenRect(r);
    Region inClient = screenArea;
    inClient.Intersect(client);
    if (!inClient.IsEmpty()) {
        inClient.Offset(-client.left, -client.top);
        r.update.Add(inClient);
        if (erase) r.erase = true;
    }
    if (HasFrame(r)) {
        Region frame = screenArea;
        frame.Subtract(client);
        if (!frame.IsEmpty()) r.ncDirty = true;
    }
}

void InvalidateScreenArea(const Region& area) {
    if (area.IsEmpty()) return;
    struct Ctx {
        const Region* area;
    } ctx{&area};
    ForEachInTree(
        S().desktop,
        [](WindowHandle w, void* p) {
            WindowRec* r = Find(w);
            if (!r || r->destroying || !OnScreen(*r)) return;
            Region part = VisibleRegion(w, false, ClipsChildren(*r));
            part.Intersect(*static_cast<Ctx*>(p)->area);
            AddUpdate(*r, part, true);
        },
        &ctx);
}

void InvalidateTree(WindowHandle w) {
    ForEachInTree(
        w,
        [](WindowHandle x, void*) {
            WindowRec* r = Find(x);
            if (!r || !OnScreen(*r)) return;
            AddUpdate(*r, VisibleRegion(x, false, ClipsChildren(*r)), true);
        },
        nullptr);
}

void InvalidateTreeArea(WindowHandle w, const Region& area) {
    if (area.IsEmpty()) return;
    ForEachInTree(
        w,
        [](WindowHandle x, void* p) {
            WindowRec* r = Find(x);
            if (!r || !OnScreen(*r)) return;
            Region part = VisibleRegion(x, false, ClipsChildren(*r));
            part.Intersect(*static_cast<const Region*>(p));
            AddUpdate(*r, part, true);
        },
        const_cast<Region*>(&area));
}

void ClearUpdateTree(WindowHandle w) {
    ForEachInTree(
        w,
        [](WindowHandle x, void*) {
            WindowRec* r = Find(x);
            r->update.Clear();
            r->erase = false;
            r->ncDirty = false;
        },
        nullptr);
}

void PaintDesktop() {
    State& s = S();
    WindowRec* d = Find(s.desktop);
    if (!d || d->update.IsEmpty()) return;
    Region area = VisibleRegion(s.desktop, true, true);
    // Used without an offset: for the desktop, client and screen coordinates are the same, as
    // GetDrawTarget also assumes with its origin of (0, 0).
    area.Intersect(d->update);
    s.screen->Fill(area, s.config.desktopColour);
    d->update.Clear();
    d->erase = false;
}

// The frame the window manager draws for windows with a border or caption: grey edges, the caption bar in
// the active or inactive caption colour, and a close box when the window has a system menu.
void DrawFrame(WindowHandle w) {
    WindowRec* r = Find(w);
    if (!r || !OnScreen(*r) || !HasFrame(*r)) return;
    Region clip = VisibleRegion(w, false, false);
    const Rect client = ClientScreenRect(*r);
    // With the client area taken out, the fills below can name the whole window rectangle without
    // touching client pixels.
    clip.Subtract(client);
    if (clip.IsEmpty()) return;
    const Rect win = WindowScreenRect(*r);
    const Rect in = Insets(*r);
    FillClipped(clip, win, GetSysColorIndex(COLOR_BTNFACE));
    FillClipped(clip, {win.left, win.top, win.right, win.top + 1}, GetSysColorIndex(COLOR_BTNSHADOW));
    FillClipped(clip, {win.left, win.bottom - 1, win.right, win.bottom}, GetSysColorIndex(COLOR_BTNSHADOW));
    FillClipped(clip, {win.left, win.top, win.left + 1, win.bottom}, GetSysColorIndex(COLOR_BTNSHADOW));
    FillClipped(clip, {win.right - 1, win.top, win.right, win.bottom}, GetSysColorIndex(COLOR_BTNSHADOW));
    if ((r->style & WS_CAPTION) != WS_CAPTION) return;
    const int cap = S().config.captionHeight;
    const Rect bar{win.left + in.left, win.top + in.left, win.right - in.right, win.top + in.left + cap - 1};
    const bool active = r->ncActive;
    FillClipped(clip, bar, GetSysColorIndex(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    // A captionHeight of 19 gives a bar 18 high and a size of 14. The close box is then 16 wide
    // and 14 high, the title stops 20 short of the bar's right end, and the cross spans n = 14 - 6
    // = 8 pixels.
    const int size = bar.Height() - 4;
    if (GetNonClientHooks().drawCaption && !r->title.empty()) {
        Rect text = bar;
        if (r->style & WS_SYSMENU) text.right -= size + 6;
        GetNonClientHooks().drawCaption(w, text, clip, active);
    }
    if (!(r->style & WS_SYSMENU) || bar.Height() < 6) return;
    const Rect box{bar.right - 2 - size - 2, bar.top + 2, bar.right - 2, bar.bottom - 2};
    FillClipped(clip, box, GetSysColorIndex(COLOR_BTNFACE));
    const u8 ink = GetSysColorIndex(r->cls && (r->cls->style & CS_NOCLOSE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    const int n = std::min(box.Width(), box.Height()) - 6;
    for (int i = 0; i < n; ++i) {
        const int x0 = box.left + (box.Width() - n) / 2;
        const int y0 = box.top + (box.Height() - n) / 2;
        PlotClipped(clip, x0 + i, y0 + i, ink);
        PlotClipped(clip, x0 + n - 1 - i, y0 + i, ink);
    }
}

// Answers the first window in tree order with client or frame damage, so a parent comes up before
// its children. A filter limits the search to that one window, without its children; kNoWindow
// accepts any. The desktop is left out because PaintDesktop fills it without messages.
WindowHandle FindPaintWindow(WindowHandle filter) {
    struct Ctx {
        WindowHandle found = kNoWindow;
        WindowHandle filter;
    } ctx;
    ctx.filter = filter;
    ForEachInTree(
        S().desktop,
        [](WindowHandle w, void* p) {
            auto* c = static_cast<Ctx*>(p);
            if (c->found != kNoWindow || IsDesktop(w)) return;
            if (c->filter != kNoWindow && w != c->filter) return;
            WindowRec* r = Find(w);
            if (r && !r->destroying && (!r->update.IsEmpty() || r->ncDirty)) c->found = w;
        },
        &ctx);
    return ctx.found;
}

std::vector<Rect> CaretScreenRects() {
    State& s = S();
    std::vector<Rect> out;
    const Caret& c = s.caret;
    if (!c.exists || c.hideCount > 0) return out;
    // At least 1, to keep the division valid. The caret shows in even periods: with a blink time
    // of 500 it is on for ticks 0 to 499 after phaseStart, off for 500 to 999, then on again.
    const u32 blink = std::max<u32>(1, s.config.caretBlinkTime);
    if (((s.backend->Ticks() - c.phaseStart) / blink) % 2 != 0) return out;
    WindowRec* r = Find(c.window);
    if (!r || !OnScreen(*r)) return out;
    const Rect client = ClientScreenRect(*r);
    Region area(
        Rect{c.pos.x, c.pos.y, c.pos.x + c.width, c.pos.y + c.height}.Offset(client.left, client.top));
    area.Intersect(VisibleRegion(c.window, true, ClipsChildren(*r)));
    out = area.Rects();
    return out;
}

void PresentIfNeeded(bool force) {
    State& s = S();
    std::vector<Rect> caret = CaretScreenRects();
    // The caret is not part of the surface's pixels, so when it moves or blinks both the old
    // rectangles and the new ones must be presented again.
    if (caret != s.presentedCaret) {
        for (const Rect& r : s.presentedCaret)
            s.screen->MarkDirty(r);
        for (const Rect& r : caret)
            s.screen->MarkDirty(r);
    }
    if (!s.screen->IsDirty()) return;
    const u32 now = s.backend->Ticks();
    // Returning here loses nothing: the dirty area has not been taken and presentedCaret is
    // unchanged, so a later call picks up both.
    if (!force && s.backend->IsRealTime() && now - s.lastPresent < 8) return;
    s.lastPresent = now;
    const Rect area = s.screen->TakeDirty();
    s.backend->Present(*s.screen, area, caret);
    s.presentedCaret = std::move(caret);
}

} // namespace detail

using namespace detail;

bool InvalidateRect(WindowHandle w, const Rect* rect, bool erase) {
    State* s = Current();
    if (!s) return false;
    if (w == kNoWindow) {
        InvalidateScreenArea(Region(s->screen->Bounds()));
        return true;
    }
    WindowRec* r = Find(w);
    if (!r) return false;
    if (!OnScreen(*r)) return true;
    const Rect client = ClientScreenRect(*r);
    Rect area{0, 0, client.Width(), client.Height()};
    // Clipped in client coordinates: in a client of 200 by 100, (150, 50, 300, 80) shrinks to
    // (150, 50, 200, 80).
    if (rect) area = rect->Intersect(area);
    if (area.IsEmpty()) return true;
    const Region screenArea(area.Offset(client.left, client.top));
    Region part = VisibleRegion(w, true, ClipsChildren(*r));
    part.Intersect(screenArea);
    AddUpdate(*r, part, erase);
    InvalidateChildren(*r, screenArea, erase);
    return true;
}

bool ValidateRect(WindowHandle w, const Rect* rect) {
    WindowRec* r = Find(w);
    if (!r) return false;
    if (rect)
        r->update.Subtract(*rect);
    else
        r->update.Clear();
    if (r->update.IsEmpty()) r->erase = false;
    return true;
}

bool GetUpdateRect(WindowHandle w, Rect* out, bool erase) {
    WindowRec* r = Find(w);
    if (!r) return false;
    const bool pending = !r->update.IsEmpty();
    if (out) *out = r->update.Bounds();
    if (pending && erase && r->erase) {
        // Lowered before the message, so that a handler asking again does not start a second
        // erase. The bounds in out and the result describe the state before the message.
        r->erase = false;
        SendMessage(w, WM_ERASEBKGND, 0, 0);
    }
    return pending;
}

bool GetUpdateRegion(WindowHandle w, Region* out) {
    WindowRec* r = Find(w);
    if (!r) return false;
    if (out) *out = r->update;
    return !r->update.IsEmpty();
}

bool UpdateWindow(WindowHandle w) {
    WindowRec* r = Find(w);
    if (!r) return false;
    if (r->ncDirty) {
        r->ncDirty = false;
        SendMessage(w, WM_NCPAINT, 1, 0);
        // The handler may have destroyed the window, so the record is looked up anew instead of
        // using the old pointer.
        r = Find(w);
        if (!r) return true;
    }
    if (!r->update.IsEmpty()) SendMessage(w, WM_PAINT, 0, 0);
    return true;
}

bool BeginPaint(WindowHandle w, PaintStruct* ps) {
    WindowRec* r = Find(w);
    if (!r || !ps) return false;
    State& s = S();
    *ps = PaintStruct{};
    // Hidden before any drawing starts; the flag records that this call did it, so that EndPaint
    // shows the caret again only in that case.
    r->paintHidCaret = s.caret.exists && s.caret.window == w && HideCaret(w);
    if (r->ncDirty) {
        r->ncDirty = false;
        SendMessage(w, WM_NCPAINT, 1, 0);
        r = Find(w);
        if (!r) return false;
    }
    const Region update = r->update;
    const bool erase = r->erase;
    // Cleared before the erase message goes out, so that damage reported while painting gathers in
    // an empty region and stays pending for another paint.
    r->update.Clear();
    r->erase = false;
    ps->paint = update.Bounds();
    const Rect client = ClientScreenRect(*r);
    Region area = update;
    area.Offset(client.left, client.top);
    // The stored region can be older than the present window layout, so it is cut again by what is
    // visible now.
    area.Intersect(VisibleRegion(w, true, ClipsChildren(*r)));
    r->painting = area;
    ++r->paintDepth;
    if (g_hooks.open) {
        DrawTarget t{s.screen.get(), {client.left, client.top}, area};
        ps->dc = g_hooks.open(w, t);
    }
    ps->erase = erase;
    // A handler that answers 0 has not erased the background, and ps->erase then leaves that to
    // the caller.
    if (erase) ps->erase = SendMessage(w, WM_ERASEBKGND, ps->dc, 0) == 0;
    return true;
}

bool EndPaint(WindowHandle w, const PaintStruct* ps) {
    State* s = Current();
    if (!s) return false;
    // Closed ahead of the lookup, so that the device context is released even when the window was
    // destroyed during painting.
    if (ps && ps->dc && g_hooks.close) g_hooks.close(ps->dc);
    WindowRec* r = Find(w);
    if (!r) return false;
    // Nested paints count down here, and the painting region goes only with the last one.
    if (r->paintDepth > 0 && --r->paintDepth == 0) r->painting.Clear();
    if (r->paintHidCaret) {
        r->paintHidCaret = false;
        ShowCaret(w);
    }
    return true;
}

bool GetDrawTarget(WindowHandle w, DrawArea area, DrawTarget* out) {
    WindowRec* r = Find(w);
    if (!r || !out) return false;
    State& s = S();
    out->screen = s.screen.get();
    if (IsDesktop(w)) {
        out->origin = {0, 0};
        out->clip = Region(s.screen->Bounds());
        return true;
    }
    const Rect base = area == DrawArea::Client ? ClientScreenRect(*r) : WindowScreenRect(*r);
    out->origin = {base.left, base.top};
    out->clip = VisibleRegion(w, area == DrawArea::Client, ClipsChildren(*r));
    return true;
}

void SetPaintHooks(const PaintHooks& hooks) {
    g_hooks = hooks;
}

// Forcing skips only the minimum time between presentations; with nothing dirty, still nothing is
// presented.
void PresentScreen() {
    if (Current()) PresentIfNeeded(true);
}

void WaitForNextFrame() {
    State* s = Current();
    if (!s) return;
    PresentIfNeeded(true);
    s->backend->WaitFrame();
}

} // namespace plat
