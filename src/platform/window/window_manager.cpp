/*
 * Keeps the tree of windows on one desktop: their classes, handles, stacking order, geometry,
 * visibility and lifetime. The shared State behind g_state exists from StartDesktop to
 * StopDesktop. Callers hold handles, which Find turns into records; a window procedure may destroy
 * windows, so records are looked up again after calls that can run one. A parent's children are
 * stored front to back, and drawing, hit testing and stacking rely on that order. Changes of
 * place, size, order and visibility mostly meet in SetWindowPos, which compares what was visible
 * before and after and invalidates the difference.
 */
#include "platform/window/window_state.h"

#include <algorithm>
#include <cstring>

namespace plat {

namespace detail {

namespace {

// Null while no desktop runs, and the lookups below then answer null or kNoWindow.
State* g_state = nullptr;

// Ignores case for the letters a to z only; other bytes must be equal, so "Button" matches
// "BUTTON" but accented letters do not fold. b must not be null.
bool SameName(const std::string& a, const char* b) {
    const std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// Passes over unregistered records, so their names can be registered again. The desktop's own
// class is kept outside this list and is not found here.
ClassRec* FindClass(const char* name) {
    if (!g_state || name == nullptr) return nullptr;
    for (ClassRec& c : g_state->classes)
        if (c.used && SameName(c.name, name)) return &c;
    return nullptr;
}

LResult DesktopProc(WindowHandle w, u32 message, WParam wParam, LParam lParam) {
    return DefWindowProc(w, message, wParam, lParam);
}

// Takes the most recently freed slot, or grows the list when none is free. The generation is read
// before the record is reset and then advanced: a slot last used with generation 5 comes back with
// 6, so handles to its former window no longer pass Find. The caller must fill in class,
// procedure, parent and rectangle.
WindowHandle Allocate(WindowRec** out) {
    State& s = S();
    u32 slot;
    if (!s.freeSlots.empty()) {
        slot = s.freeSlots.back();
        s.freeSlots.pop_back();
    } else {
        slot = static_cast<u32>(s.windows.size());
        s.windows.emplace_back();
    }
    WindowRec& r = s.windows[slot];
    const u32 generation = NextGeneration(r.generation);
    r = WindowRec{};
    r.generation = generation;
    r.used = true;
    // Slots are reused and say nothing about age; the rising serial is what lets MainWindow pick
    // the oldest window.
    r.serial = s.nextSerial++;
    r.self = static_cast<WindowHandle>(PackHandle(slot, generation));
    *out = &r;
    return r.self;
}

// Gives the slot back and lowers the class's window count, on which UnregisterClass depends. It
// does not touch the parent's list of children, so callers run Unlink first, while the record can
// still be found.
void Free(WindowHandle w) {
    WindowRec* r = Find(w);
    if (!r) return;
    const u32 generation = r->generation;
    if (r->cls) --r->cls->windows;
    *r = WindowRec{};
    r->generation = generation; // the next use of the slot takes generation + 1
    S().freeSlots.push_back(static_cast<u32>(SlotOf(static_cast<std::uint64_t>(w), S().windows.size())));
}

// Places w among its parent's children. Top-level windows keep the topmost ones first.
void InsertChild(WindowRec& parent, WindowHandle w, WindowHandle after) {
    auto& c = parent.children;
    // Taking w out first lets the same call insert a new window or move an old one, and the
    // positions below are counted without it.
    c.erase(std::remove(c.begin(), c.end(), w), c.end());
    WindowRec* r = Find(w);
    const bool desktop = IsDesktop(HandleOf(parent));
    const bool topmost = desktop && r && (r->exStyle & WS_EX_TOPMOST);
    // The number of topmost windows at the front of the desktop's list, which is also the index of
    // the first ordinary one. It stays 0 for other parents.
    std::size_t firstPlain = 0;
    if (desktop)
        while (firstPlain < c.size() && Find(c[firstPlain]) && (Find(c[firstPlain])->exStyle & WS_EX_TOPMOST))
            ++firstPlain;
    // The front of the window's own group. This stands for the special "top" values and also when
    // the window to follow is not among these children.
    std::size_t pos = topmost ? 0 : firstPlain;
    if (after == HWND_BOTTOM) {
        pos = c.size();
    } else if (after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
        auto it = std::find(c.begin(), c.end(), after);
        if (it != c.end()) pos = static_cast<std::size_t>(it - c.begin()) + 1;
    }
    // Keeps the two groups apart whatever was asked. With T1 T2 A B, firstPlain is 2: an ordinary
    // window to go after T1 gets 1 and is raised to 2, while a topmost window sent to the bottom
    // gets 4 and is lowered to 2.
    if (topmost && pos > firstPlain) pos = firstPlain;
    if (!topmost && pos < firstPlain) pos = firstPlain;
    c.insert(c.begin() + static_cast<std::ptrdiff_t>(pos), w);
}

// Owned top-level windows stay above their owner.
void KeepOwnedAbove(WindowHandle owner, int depth = 0) {
    State& s = S();
    WindowRec* d = Find(s.desktop);
    WindowRec* o = Find(owner);
    // The depth limit ends the recursion if ownership links ever form a ring.
    if (!d || !o || depth > 64) return;
    std::vector<WindowHandle> owned;
    for (WindowHandle c : d->children) {
        WindowRec* r = Find(c);
        // A topmost window owned by an ordinary one is left where it is: it is already in front,
        // and placing it next to its owner would take it out of the topmost group.
        if (r && r->owner == owner && !((r->exStyle & WS_EX_TOPMOST) && !(o->exStyle & WS_EX_TOPMOST)))
            owned.push_back(c);
    }
    if (owned.empty()) return;
    auto& c = d->children;
    for (WindowHandle w : owned)
        c.erase(std::remove(c.begin(), c.end(), w), c.end());
    // The owned windows go directly in front of the owner in their existing order. With A, O, B, P
    // and P owned by O, the result is A, P, O, B.
    auto at = std::find(c.begin(), c.end(), owner);
    c.insert(at, owned.begin(), owned.end());
    // Windows owned by those just moved must follow them in turn.
    for (WindowHandle w : owned)
        KeepOwnedAbove(w, depth + 1);
}

// Removes w from its parent's list but leaves its own parent link as it was; the caller then sets
// a new parent or frees the record.
void Unlink(WindowHandle w) {
    WindowRec* r = Find(w);
    if (!r) return;
    if (WindowRec* p = Find(r->parent)) {
        auto& c = p->children;
        c.erase(std::remove(c.begin(), c.end(), w), c.end());
    }
}

// Climbs the parent links from w, so a window counts as inside its own subtree. Owners are not
// followed: an owned dialog is not inside its owner. The guard bounds the climb should the links
// ever loop.
bool InSubtree(WindowHandle w, WindowHandle root) {
    for (int guard = 0; w != kNoWindow && guard < 4096; ++guard) {
        if (w == root) return true;
        WindowRec* r = Find(w);
        if (!r) return false;
        w = r->parent;
    }
    return false;
}

// Hides w without messages: its update regions go, and activation, focus and capture leave it.
void HideInternal(WindowHandle w) {
    State& s = S();
    WindowRec* r = Find(w);
    if (!r) return;
    // The bit goes first, so visibility tests made by the activation and focus calls below already
    // find w hidden.
    r->style &= ~WS_VISIBLE;
    ClearUpdateTree(w);
    if (s.active != kNoWindow && InSubtree(s.active, w)) ActivateOther(w);
    if (s.focus != kNoWindow && InSubtree(s.focus, w)) {
        WindowRec* rr = Find(w);
        const WindowHandle parent = rr ? rr->parent : kNoWindow;
        // Focus moves to the parent only if that is a visible window other than the desktop.
        // Hiding a top-level window therefore leaves the focus nowhere.
        SetFocus(parent != kNoWindow && !IsDesktop(parent) && IsWindowVisible(parent) ? parent : kNoWindow);
    }
}

// Sends WM_DESTROY to w, then destroys its children depth first, then sends WM_NCDESTROY to w and
// frees it. A parent thus hears of its end before its children do and is released after them. A
// procedure can destroy windows on the way, hence the repeated lookups.
void SendDestroy(WindowHandle w) {
    WindowRec* r = Find(w);
    if (!r) return;
    r->destroying = true;
    CallProc(w, WM_DESTROY, 0, 0);
    r = Find(w);
    if (!r) return;
    // A copy, because the destruction of a child removes it from the real list.
    const std::vector<WindowHandle> children = r->children;
    for (WindowHandle c : children) {
        WindowRec* cr = Find(c);
        // A child already marked is being destroyed by a call further up the stack, which will
        // finish it.
        if (cr && !cr->destroying) SendDestroy(c);
    }
    if (!Find(w)) return;
    CallProc(w, WM_NCDESTROY, 0, 0);
    State& s = S();
    // The shared references are cleared after the last message, so that a capture, focus or caret
    // the procedure set while it was being destroyed does not outlive the window.
    if (s.capture == w) s.capture = kNoWindow;
    if (s.focus == w) s.focus = kNoWindow;
    if (s.active == w) s.active = kNoWindow;
    if (s.savedActive == w) s.savedActive = kNoWindow;
    if (s.caret.exists && s.caret.window == w) s.caret = Caret{};
    KillTimersOf(w);
    PurgePosted(w);
    r = Find(w);
    if (!r) return;
    for (WindowHandle c : r->children)
        if (WindowRec* cr = Find(c)) cr->parent = kNoWindow; // orphans destroyed separately never relink
    Unlink(w);
    Free(w);
}

} // namespace

State* Current() {
    return g_state;
}

// Lives outside State, so pollers can be added before StartDesktop and survive StopDesktop.
std::vector<std::pair<PollFunction, void*>>& Pollers() {
    static auto* pollers = new std::vector<std::pair<PollFunction, void*>>; // never destroyed
    return *pollers;
}

// The check that handles go through: it answers null when no desktop runs, the slot is out of
// range or free, or the generation differs. Do not keep the pointer across a call that may destroy
// the window, since Free resets the record in place and the slot may then serve another window.
WindowRec* Find(WindowHandle w) {
    State* s = g_state;
    if (!s) return nullptr;
    const auto v = static_cast<std::uint64_t>(w);
    const long slot = SlotOf(v, s->windows.size());
    if (slot < 0) return nullptr;
    WindowRec& r = s->windows[static_cast<std::size_t>(slot)];
    return r.used && r.generation == GenerationOf(v) ? &r : nullptr;
}

WindowHandle Live(WindowHandle w) {
    return Find(w) ? w : kNoWindow;
}

WindowHandle HandleOf(const WindowRec& r) {
    return r.self;
}

bool IsDesktop(WindowHandle w) {
    return g_state && w == g_state->desktop && w != kNoWindow;
}
// Owned windows are top-level too, since owner and parent are separate links. A window cut off
// from the tree, with parent kNoWindow, is not.
bool IsTopLevel(const WindowRec& r) {
    return IsDesktop(r.parent);
}
WindowRec* ParentOf(const WindowRec& r) {
    return Find(r.parent);
}

// Calls the procedure directly, without the queue. A dead window answers 0, which is also a valid
// answer, so callers that care check Find afterwards.
LResult CallProc(WindowHandle w, u32 message, WParam wParam, LParam lParam) {
    WindowRec* r = Find(w);
    if (!r || !r->proc) return 0;
    return r->proc(w, message, wParam, lParam);
}

// Answers four edge thicknesses, not a rectangle. The sizing frame takes precedence over the
// dialog frame, and that over the thin border. With a frame of 3 and a caption of 18 the result is
// 3, 21, 3, 3.
Rect Insets(const WindowRec& r) {
    if (!r.cls || &r == Find(S().desktop)) return {};
    int f = 0;
    if (r.style & WS_THICKFRAME)
        f = GetSystemMetrics(SM_CXFRAME);
    else if ((r.style & WS_DLGFRAME) || (r.exStyle & WS_EX_DLGMODALFRAME))
        f = GetSystemMetrics(SM_CXDLGFRAME);
    else if (r.style & WS_BORDER)
        f = GetSystemMetrics(SM_CXBORDER);
    // The whole WS_CAPTION mask must be set; a style with only some of its bits gets no caption.
    const int caption = (r.style & WS_CAPTION) == WS_CAPTION ? S().config.captionHeight : 0;
    return {f, f + caption, f, f};
}

bool HasFrame(const WindowRec& r) {
    const Rect i = Insets(r);
    return i.left || i.top || i.right || i.bottom;
}

// A child's rectangle is stored relative to its parent's client area, a top-level window's
// relative to the screen. This and ClientScreenRect call each other up to the top-level window. If
// that one is at 100, 50 with insets of 3 left and 21 above, a child at 10, 10 is at 113, 81 on
// the screen.
Rect WindowScreenRect(const WindowRec& r) {
    const WindowRec* p = Find(r.parent);
    if (!p || IsDesktop(r.parent)) return r.rect;
    const Rect pc = ClientScreenRect(*p);
    return r.rect.Offset(pc.left, pc.top);
}

Rect ClientScreenRect(const WindowRec& r) {
    const Rect w = WindowScreenRect(r);
    const Rect i = Insets(r);
    Rect c{w.left + i.left, w.top + i.top, w.right - i.right, w.bottom - i.bottom};
    // A window smaller than its frame gets an empty client area rather than a negative one: 4 wide
    // with 3 on both sides gives left 3 and right 1, and right becomes 3.
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
}

// Looks at the window alone, not its ancestors. A minimised top-level window keeps WS_VISIBLE but
// counts as not shown.
bool ShownSelf(const WindowRec& r) {
    if (!(r.style & WS_VISIBLE)) return false;
    return !(IsTopLevel(r) && (r.style & WS_MINIMIZE));
}

// Needs an unbroken chain of shown windows up to the desktop, so a child of a minimised window is
// not on screen, nor is one cut off from the tree.
bool OnScreen(const WindowRec& r) {
    const WindowRec* c = &r;
    for (int guard = 0; c && guard < 4096; ++guard) {
        if (IsDesktop(c->self)) return true;
        if (!ShownSelf(*c)) return false;
        c = Find(c->parent);
    }
    return false;
}

// Answers, in screen coordinates, the part of w that nothing in front covers. It starts from the
// window or client rectangle clipped to the screen, then climbs to the desktop, at each level
// clipping to the parent's client area and taking away the siblings in front. With clipChildren
// the window's own shown children are taken away as well.
Region VisibleRegion(WindowHandle w, bool client, bool clipChildren) {
    WindowRec* r = Find(w);
    State& s = S();
    if (!r) return {};
    const Rect screen = s.screen->Bounds();
    if (IsDesktop(w)) {
        Region v(screen);
        (void)client;
        if (clipChildren)
            for (WindowHandle c : r->children)
                if (WindowRec* cr = Find(c); cr && ShownSelf(*cr)) v.Subtract(WindowScreenRect(*cr));
        return v;
    }
    if (!OnScreen(*r)) return {};
    Region v((client ? ClientScreenRect(*r) : WindowScreenRect(*r)).Intersect(screen));
    WindowHandle cur = w;
    for (int guard = 0; !IsDesktop(cur) && guard < 4096 && !v.IsEmpty(); ++guard) {
        WindowRec* c = Find(cur);
        WindowRec* p = c ? Find(c->parent) : nullptr;
        if (!p) return {};
        // Skipped below the desktop, since the region is already clipped to the screen.
        if (!IsDesktop(c->parent)) v.Intersect(ClientScreenRect(*p));
        for (WindowHandle sib : p->children) {
            // Siblings are stored front first, so those after cur lie behind it and hide nothing.
            // A window spanning 0 to 100 with one in front at 60 to 160 keeps 0 to 60.
            if (sib == cur) break;
            if (WindowRec* sr = Find(sib); sr && ShownSelf(*sr)) v.Subtract(WindowScreenRect(*sr));
        }
        cur = c->parent;
    }
    if (clipChildren)
        for (WindowHandle c : r->children)
            if (WindowRec* cr = Find(c); cr && ShownSelf(*cr)) v.Subtract(WindowScreenRect(*cr));
    return v;
}

// Finds the window under a screen point by trying children front first and descending into the
// first hit. Excluded windows are looked through together with their children, as are hidden ones
// and those being destroyed.
WindowHandle DeepestAt(WindowHandle parent, Point pt, const std::vector<WindowHandle>& excluded) {
    WindowRec* p = Find(parent);
    if (!p) return kNoWindow;
    if (!IsDesktop(parent) && !ClientScreenRect(*p).Contains(pt)) return parent;
    for (WindowHandle c : p->children) {
        WindowRec* r = Find(c);
        if (!r || !ShownSelf(*r) || r->destroying) continue;
        if (std::find(excluded.begin(), excluded.end(), c) != excluded.end()) continue;
        if (!WindowScreenRect(*r).Contains(pt)) continue;
        // A disabled child is transparent to the pointer and its parent answers for it. A disabled
        // top-level window still answers for itself, so that windows behind it are not hit through
        // it.
        if ((r->style & WS_DISABLED) && !IsTopLevel(*r)) return parent;
        if (ClientScreenRect(*r).Contains(pt)) return DeepestAt(c, pt, excluded);
        // The point is on the frame or caption, where no child can be, so the window itself is the
        // answer.
        return c;
    }
    return parent;
}

// Climbs to the top-level window that holds w, which may be w itself. The desktop and windows cut
// off from the tree have none.
WindowHandle RootOf(WindowHandle w) {
    for (int guard = 0; guard < 4096; ++guard) {
        WindowRec* r = Find(w);
        if (!r || IsDesktop(w)) return kNoWindow;
        if (IsTopLevel(*r)) return w;
        w = r->parent;
    }
    return kNoWindow;
}

// The main window is the oldest living top-level window without an owner, judged by serial and not
// by stacking order. When it is destroyed, the next oldest takes its place, so do not keep the
// answer.
WindowHandle MainWindow() {
    WindowRec* d = Find(S().desktop);
    if (!d) return kNoWindow;
    WindowHandle best = kNoWindow;
    u64 serial = 0;
    for (WindowHandle c : d->children) {
        WindowRec* r = Find(c);
        if (r && !r->destroying && r->owner == kNoWindow && (best == kNoWindow || r->serial < serial)) {
            best = c;
            serial = r->serial;
        }
    }
    return best;
}

} // namespace detail

using namespace detail;

// ---------------------------------------------------------------------------------------------------------
// Start and stop.

bool StartDesktop(Backend* backend, const DesktopConfig& config) {
    // Only one desktop can run at a time; a second start is refused without touching the first.
    if (g_state || backend == nullptr) return false;
    auto* s = new (std::nothrow) State;
    if (!s) return false;
    s->backend = backend;
    s->config = config;
    // Limits the sizes before the screen is made from them: a width of 0 becomes 1 and one of
    // 10000 becomes 8192.
    s->config.width = std::clamp(config.width, 1, 8192);
    s->config.height = std::clamp(config.height, 1, 8192);
    s->config.captionHeight = std::clamp(config.captionHeight, 0, 256);
    s->screen = std::make_unique<Screen>(s->config.width, s->config.height);
    s->uiThread = std::this_thread::get_id();
    // g_state is still null here, so a backend that fails to open leaves nothing behind but s,
    // which is deleted.
    if (!backend->Open(*s->screen)) {
        delete s;
        return false;
    }
    // Must precede the calls below, which reach the state through this pointer.
    g_state = s;
    s->desktopClass.used = true;
    s->desktopClass.name = "#desktop";
    s->desktopClass.proc = DesktopProc;
    WindowRec* d = nullptr;
    s->desktop = Allocate(&d);
    d->cls = &s->desktopClass;
    d->proc = DesktopProc;
    d->style = WS_VISIBLE | WS_CLIPCHILDREN;
    d->rect = s->screen->Bounds();
    // The whole desktop starts out needing paint.
    d->update = Region(d->rect);
    s->cursorPos = {s->screen->Width() / 2, s->screen->Height() / 2};
    s->cursorCount = 0;
    SetCursor(LoadSystemCursor(IDC_ARROW));
    return true;
}

void StopDesktop() {
    State* s = g_state;
    if (!s) return;
    // Takes the front window afresh on each turn, because destroying one also destroys the windows
    // it owns and its procedure may create others. The limit ends the loop if that goes on.
    for (int guard = 0; guard < 100000; ++guard) {
        WindowRec* d = Find(s->desktop);
        if (!d || d->children.empty()) break;
        if (!DestroyWindow(d->children.front())) {
            // DestroyWindow refuses a window whose destruction is already under way further up the
            // stack. Unlinking it lets the loop go on to the next.
            Unlink(d->children.front());
        }
    }
    s->backend->SetCursorShape(nullptr);
    s->backend->Close();
    // Cleared before the delete, so that code run by the destructors finds no desktop instead of
    // one half taken apart.
    g_state = nullptr;
    delete s;
}

bool IsDesktopRunning() {
    return g_state != nullptr;
}
Backend* GetBackend() {
    return g_state ? g_state->backend : nullptr;
}
void LetTimePass() {
    if (g_state && g_state->backend) g_state->backend->LetTimePass();
}
Screen* GetScreen() {
    return g_state ? g_state->screen.get() : nullptr;
}

// The same pair added twice is stored twice, while RemovePoller takes out all its copies at once.
bool AddPoller(PollFunction fn, void* context) {
    if (!fn) return false;
    Pollers().emplace_back(fn, context);
    return true;
}

void RemovePoller(PollFunction fn, void* context) {
    auto& p = Pollers();
    p.erase(std::remove(p.begin(), p.end(), std::make_pair(fn, context)), p.end());
}

// ---------------------------------------------------------------------------------------------------------
// Classes.

bool RegisterClass(const WindowClass& cls) {
    if (!g_state || cls.name == nullptr || cls.name[0] == 0 || cls.proc == nullptr) return false;
    // Names are compared without regard to case, so a name differing only in case from a
    // registered one is refused.
    if (cls.extraWords < 0 || cls.extraWords > 1024 || FindClass(cls.name)) return false;
    State& s = S();
    ClassRec* slot = nullptr;
    // Windows point at their class record, so a record is taken over only when it is unregistered
    // and has no windows left. For the same reason the list must not move its elements when it
    // grows.
    for (ClassRec& c : s.classes)
        if (!c.used && c.windows == 0) {
            slot = &c;
            break;
        }
    if (!slot) slot = &s.classes.emplace_back();
    slot->used = true;
    slot->name = cls.name;
    slot->proc = cls.proc;
    slot->style = cls.style;
    slot->extraWords = cls.extraWords;
    slot->background = cls.background;
    slot->cursor = cls.cursor;
    slot->icon = cls.icon;
    return true;
}

// Refused while windows of the class exist, because they still read style, insets and extra words
// through the record. The record stays in the list for RegisterClass to reuse.
bool UnregisterClass(const char* name) {
    ClassRec* c = FindClass(name);
    if (!c || c->windows > 0) return false;
    c->used = false;
    return true;
}

bool GetClassInfo(const char* name, WindowClass* out) {
    ClassRec* c = FindClass(name);
    if (!c || !out) return false;
    // Points into the class record; a caller that needs the name after the class may be
    // unregistered must copy it.
    out->name = c->name.c_str();
    out->proc = c->proc;
    out->style = c->style;
    out->extraWords = c->extraWords;
    out->background = c->background;
    out->cursor = c->cursor;
    out->icon = c->icon;
    return true;
}

LParam GetClassLong(WindowHandle w, int index) {
    WindowRec* r = Find(w);
    if (!r || !r->cls || index != GCL_STYLE) return 0;
    return static_cast<LParam>(r->cls->style);
}

// Writes to the record shared by the class, so the change reaches its existing windows too. The
// answer 0 means either failure or an old style of 0.
LParam SetClassLong(WindowHandle w, int index, LParam value) {
    WindowRec* r = Find(w);
    if (!r || !r->cls || index != GCL_STYLE) return 0;
    const LParam old = static_cast<LParam>(r->cls->style);
    r->cls->style = static_cast<u32>(value);
    return old;
}

// ---------------------------------------------------------------------------------------------------------
// Creation and destruction.

WindowHandle CreateWindowEx(u32 exStyle, const char* className, const char* title, u32 style, i32 x, i32 y,
                            i32 width, i32 height, WindowHandle parent, void* createParams) {
    if (!g_state) return kNoWindow;
    State& s = S();
    ClassRec* cls = FindClass(className);
    if (!cls) return kNoWindow;
    WindowHandle treeParent = s.desktop;
    WindowHandle owner = kNoWindow;
    // For a child, parent is the window that contains it and must be alive and not the desktop.
    // For other windows it names the owner, raised to its top-level window: passing a button
    // inside a dialog makes the dialog the owner.
    if (style & WS_CHILD) {
        if (!Find(parent) || IsDesktop(parent)) return kNoWindow;
        treeParent = parent;
    } else if (parent != kNoWindow) {
        if (!Find(parent)) return kNoWindow;
        owner = IsDesktop(parent) ? kNoWindow : RootOf(parent);
    }
    // A window that is neither child nor popup gets a caption whether it was asked for or not.
    if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CLIPSIBLINGS | WS_CAPTION;
    if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) exStyle |= WS_EX_WINDOWEDGE;
    x = ClampPosition(x);
    y = ClampPosition(y);
    width = ClampSize(width);
    height = ClampSize(height);

    WindowRec* r = nullptr;
    const WindowHandle w = Allocate(&r);
    r->cls = cls;
    ++cls->windows;
    r->proc = cls->proc;
    r->style = style & ~WS_VISIBLE; // WS_VISIBLE comes when the window is shown after WM_CREATE
    r->exStyle = exStyle;
    r->parent = treeParent;
    r->owner = owner;
    r->rect = {x, y, x + width, y + height};
    r->extra.assign(static_cast<std::size_t>(cls->extraWords), 0);
    r->title = title ? title : "";
    // Linked into the tree before any message is sent, so the procedure can already ask for its
    // parent and geometry.
    InsertChild(*Find(treeParent), w, HWND_TOP);
    if (!(style & WS_CHILD)) {
        MinMaxInfo mmi;
        // The frame on both sides. On an 800 by 600 screen with a frame of 3, f is 6, the largest
        // size is 806 by 606 and its position is -3, -3, which puts the frame just outside the
        // screen.
        const int f = 2 * GetSystemMetrics(SM_CXDLGFRAME);
        mmi.maxSize = {s.screen->Width() + f, s.screen->Height() + f};
        mmi.maxTrackSize = mmi.maxSize;
        mmi.maxPosition = {-f / 2, -f / 2};
        // This reaches a top-level window before WM_NCCREATE, so a procedure must cope with it
        // before it has seen its creation record.
        CallProc(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LParam>(&mmi));
        r = Find(w);
        if (!r) return kNoWindow;
        // A limit of zero or less leaves the size as asked.
        if (mmi.maxTrackSize.x > 0) width = std::min(width, ClampSize(mmi.maxTrackSize.x));
        if (mmi.maxTrackSize.y > 0) height = std::min(height, ClampSize(mmi.maxTrackSize.y));
        r->rect = {x, y, x + width, y + height};
    }
    return FinishCreate(w, exStyle, className, title, style, createParams, parent);
}

namespace detail {

// Sends WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE in that order and then shows the window if
// asked. The procedure may destroy the window in any of them, so its life is checked after each. w
// must be alive on entry.
WindowHandle FinishCreate(WindowHandle w, u32 exStyle, const char* className, const char* title, u32 style,
                          void* createParams, WindowHandle parent) {
    WindowRec* r = Find(w);
    CreateStruct cs;
    cs.createParams = createParams;
    cs.parent = parent;
    cs.x = r->rect.left;
    cs.y = r->rect.top;
    cs.cx = r->rect.Width();
    cs.cy = r->rect.Height();
    // The style as requested, WS_VISIBLE included, though the record does not carry that bit yet.
    cs.style = style;
    cs.name = title;
    cs.className = className;
    cs.exStyle = exStyle;
    // An answer of 0 refuses the window. It then gets WM_NCDESTROY without WM_DESTROY, as its
    // creation never got that far.
    if (CallProc(w, WM_NCCREATE, 0, reinterpret_cast<LParam>(&cs)) == 0) {
        // A procedure that destroyed the window itself also leads here, and nothing is left to
        // free.
        if (Find(w)) {
            CallProc(w, WM_NCDESTROY, 0, 0);
            Unlink(w);
            Free(w);
        }
        return kNoWindow;
    }
    if (!Find(w)) return kNoWindow;
    // By now the window may have children and timers, so a refusal goes through the full
    // destruction, WM_DESTROY included.
    if (CallProc(w, WM_CREATE, 0, reinterpret_cast<LParam>(&cs)) == -1) {
        DestroyWindow(w);
        return kNoWindow;
    }
    r = Find(w);
    if (!r || r->destroying) return kNoWindow;
    const Rect client = ClientScreenRect(*r);
    const Rect win = WindowScreenRect(*r);
    CallProc(w, WM_SIZE, SIZE_RESTORED, MakeLParam(client.Width(), client.Height()));
    if (!Find(w)) return kNoWindow;
    // WM_MOVE carries the client area's origin, not the window's: at left 10 with a left inset of
    // 3, x is 13.
    CallProc(w, WM_MOVE, 0,
             MakeLParam(r->rect.left + (client.left - win.left), r->rect.top + (client.top - win.top)));
    if (!Find(w)) return kNoWindow;
    // Children are shown without activation, which belongs to top-level windows.
    if (style & WS_VISIBLE) ShowWindow(w, (style & WS_CHILD) ? SW_SHOWNA : SW_SHOW);
    return Find(w) ? w : kNoWindow;
}

} // namespace detail

// Destroys the owned windows, then hides w and takes activation, capture and caret away from it,
// then sends the destroy messages and frees the subtree. Messages sent on the way can destroy w
// early; that still answers true, since the window is gone.
bool DestroyWindow(WindowHandle w) {
    WindowRec* r = Find(w);
    if (!r || IsDesktop(w) || r->destroying) return false;
    State& s = S();
    // While the owned windows go, a nested call for w is turned away by this mark.
    r->destroying = true;
    // Owned windows go first.
    if (IsTopLevel(*r)) {
        WindowRec* d = Find(s.desktop);
        // A copy, since destroying the owned windows changes the desktop's list.
        const std::vector<WindowHandle> tops = d->children;
        for (WindowHandle t : tops) {
            WindowRec* tr = Find(t);
            if (tr && tr->owner == w && !tr->destroying) DestroyWindow(t);
        }
    }
    r = Find(w);
    if (!r) return true;
    // Measured while the window is still in place; after the hiding below it would count as not on
    // screen.
    const bool shown = OnScreen(*r);
    const Rect area = WindowScreenRect(*r);
    if (r->style & WS_VISIBLE) HideInternal(w);
    // Covers an active window that was already hidden and so did not pass through HideInternal.
    if (s.active == w) ActivateOther(w);
    if (s.capture != kNoWindow && InSubtree(s.capture, w)) ReleaseCapture();
    if (s.caret.exists && InSubtree(s.caret.window, w)) DestroyCaret();
    r = Find(w);
    if (!r) return true;
    r->destroying = false; // SendDestroy marks it again
    SendDestroy(w);
    // Comes last, when the window is out of the tree, so the area goes to what lies beneath.
    if (shown) InvalidateScreenArea(Region(area));
    return true;
}

bool IsWindow(WindowHandle w) {
    return Find(w) != nullptr;
}

// Tests WS_VISIBLE up to the desktop and, unlike OnScreen, ignores minimising: a minimised window
// is still visible here.
bool IsWindowVisible(WindowHandle w) {
    WindowRec* r = Find(w);
    if (!r) return false;
    for (int guard = 0; r && guard < 4096; ++guard) {
        if (!(r->style & WS_VISIBLE)) return false;
        if (IsDesktop(r->self)) return true;
        r = Find(r->parent);
    }
    return false;
}

bool IsWindowEnabled(WindowHandle w) {
    WindowRec* r = Find(w);
    return r && !(r->style & WS_DISABLED);
}

// Answers whether the window was disabled before, not whether the call worked. If the state does
// not change, no message is sent.
bool EnableWindow(WindowHandle w, bool enable) {
    WindowRec* r = Find(w);
    if (!r) return false;
    const bool wasDisabled = (r->style & WS_DISABLED) != 0;
    if (wasDisabled == !enable) return wasDisabled;
    if (enable) {
        r->style &= ~WS_DISABLED;
    } else {
        r->style |= WS_DISABLED;
        State& s = S();
        // Focus and capture leave the disabled subtree before WM_ENABLE tells the window.
        if (s.focus != kNoWindow && InSubtree(s.focus, w)) SetFocus(kNoWindow);
        if (s.capture != kNoWindow && InSubtree(s.capture, w)) ReleaseCapture();
    }
    SendMessage(w, WM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled;
}

bool IsIconic(WindowHandle w) {
    WindowRec* r = Find(w);
    return r && (r->style & WS_MINIMIZE);
}

// True at any depth, but the climb stops at a top-level window, so neither top-level nor owned
// windows count as children.
bool IsChild(WindowHandle parent, WindowHandle w) {
    WindowRec* r = Find(w);
    if (!r || parent == w) return false;
    for (int guard = 0; r && !IsTopLevel(*r) && guard < 4096; ++guard) {
        if (r->parent == parent) return true;
        r = Find(r->parent);
    }
    return false;
}

WindowHandle GetDesktopWindow() {
    return g_state ? g_state->desktop : kNoWindow;
}

// For a top-level window this is the owner, or none; GetAncestor with GA_PARENT gives the desktop
// instead.
WindowHandle GetParent(WindowHandle w) {
    WindowRec* r = Find(w);
    if (!r || IsDesktop(w)) return kNoWindow;
    return IsTopLevel(*r) ? r->owner : r->parent;
}

WindowHandle SetParent(WindowHandle w, WindowHandle newParent) {
    WindowRec* r = Find(w);
    if (!r || IsDesktop(w)) return kNoWindow;
    const WindowHandle np = newParent == kNoWindow ? S().desktop : newParent;
    // Refuses to put a window beneath itself or one of its descendants, which would cut a ring off
    // from the tree.
    if (!Find(np) || InSubtree(np, w)) return kNoWindow;
    const WindowHandle old = r->parent;
    // Taken before the unlinking, after which the old place can no longer be worked out.
    const bool shown = OnScreen(*r);
    const Rect area = WindowScreenRect(*r);
    Unlink(w);
    if (shown) InvalidateScreenArea(Region(area));
    r = Find(w);
    // The rectangle keeps its numbers and is now read against the new parent: a child at 10, 10
    // lands at 10, 10 of the new client area.
    r->parent = np;
    if (!IsDesktop(np)) r->owner = kNoWindow;
    InsertChild(*Find(np), w, HWND_TOP);
    if (OnScreen(*Find(w))) InvalidateTree(w);
    return old;
}

WindowHandle GetAncestor(WindowHandle w, u32 kind) {
    WindowRec* r = Find(w);
    if (!r || IsDesktop(w)) return kNoWindow;
    switch (kind) {
    case GA_PARENT:
        return r->parent;
    case GA_ROOT:
        return RootOf(w);
    // Alternates no further than once with parents: it climbs to the top-level window, then
    // follows owners only, which are top-level themselves.
    case GA_ROOTOWNER: {
        WindowHandle root = RootOf(w);
        for (int guard = 0; guard < 4096; ++guard) {
            WindowRec* rr = Find(root);
            if (!rr || rr->owner == kNoWindow) break;
            root = rr->owner;
        }
        return root;
    }
    default:
        return kNoWindow;
    }
}

// Children are stored front first, so GW_CHILD and GW_HWNDFIRST give the frontmost, GW_HWNDNEXT
// the one behind and GW_HWNDPREV the one in front. The desktop has no parent and so no siblings.
WindowHandle GetWindow(WindowHandle w, u32 relation) {
    WindowRec* r = Find(w);
    if (!r) return kNoWindow;
    if (relation == GW_CHILD) return r->children.empty() ? kNoWindow : r->children.front();
    if (relation == GW_OWNER) return IsTopLevel(*r) ? r->owner : kNoWindow;
    WindowRec* p = Find(r->parent);
    if (!p) return kNoWindow;
    const auto& c = p->children;
    const auto it = std::find(c.begin(), c.end(), w);
    if (it == c.end()) return kNoWindow;
    switch (relation) {
    case GW_HWNDFIRST:
        return c.front();
    case GW_HWNDLAST:
        return c.back();
    case GW_HWNDNEXT:
        return it + 1 == c.end() ? kNoWindow : *(it + 1);
    case GW_HWNDPREV:
        return it == c.begin() ? kNoWindow : *(it - 1);
    default:
        return kNoWindow;
    }
}

// Searches top-level windows only, front to back, and answers the first match. A null class name
// or title matches anything; both are compared without regard to case.
WindowHandle FindWindow(const char* className, const char* title) {
    WindowRec* d = g_state ? Find(g_state->desktop) : nullptr;
    if (!d) return kNoWindow;
    for (WindowHandle c : d->children) {
        WindowRec* r = Find(c);
        if (!r || r->destroying) continue;
        if (className && !SameName(r->cls->name, className)) continue;
        if (title && !SameName(r->title, title)) continue;
        return c;
    }
    return kNoWindow;
}

// ---------------------------------------------------------------------------------------------------------
// Procedures and window words.

LResult CallWindowProc(WindowProc proc, WindowHandle w, u32 message, WParam wParam, LParam lParam) {
    return proc ? proc(w, message, wParam, lParam) : 0;
}

WindowProc GetWindowProc(WindowHandle w) {
    WindowRec* r = Find(w);
    return r ? r->proc : nullptr;
}

// Replaces the procedure of this window alone; its class keeps the old one for windows made later.
// The answer is what the new procedure needs to pass messages on through CallWindowProc.
WindowProc SetWindowProc(WindowHandle w, WindowProc proc) {
    WindowRec* r = Find(w);
    if (!r || !proc) return nullptr;
    WindowProc old = r->proc;
    r->proc = proc;
    return old;
}

LParam GetWindowLong(WindowHandle w, int index) {
    WindowRec* r = Find(w);
    if (!r) return 0;
    // Indexes from 0 up count whole words, not bytes: a class with two extra words has 0 and 1,
    // and others read as 0.
    if (index >= 0) return static_cast<std::size_t>(index) < r->extra.size() ? r->extra[index] : 0;
    switch (index) {
    case GWL_WNDPROC:
        return reinterpret_cast<LParam>(r->proc);
    case GWL_HWNDPARENT:
        return ToParam(IsTopLevel(*r) ? r->owner : r->parent);
    case GWL_ID:
        return r->id;
    case GWL_STYLE:
        return static_cast<LParam>(r->style);
    case GWL_EXSTYLE:
        return static_cast<LParam>(r->exStyle);
    case GWL_USERDATA:
        return r->userData;
    default:
        return 0;
    }
}

// Answers the former value, so 0 can mean failure or an old value of 0.
LParam SetWindowLong(WindowHandle w, int index, LParam value) {
    WindowRec* r = Find(w);
    if (!r || IsDesktop(w)) return 0;
    LParam old = GetWindowLong(w, index);
    if (index >= 0) {
        if (static_cast<std::size_t>(index) >= r->extra.size()) return 0;
        r->extra[index] = value;
        return old;
    }
    switch (index) {
    case GWL_WNDPROC:
        if (value) r->proc = reinterpret_cast<WindowProc>(value);
        break;
    case GWL_HWNDPARENT:
        if (IsTopLevel(*r)) {
            // An owner must be top-level, so the handle is raised to its root. A dead handle, the
            // desktop, or a window inside w itself leaves w without an owner.
            const WindowHandle owner = WindowFromParam(value);
            r->owner =
                Find(owner) && !IsDesktop(owner) && !InSubtree(RootOf(owner), w) ? RootOf(owner) : kNoWindow;
            KeepOwnedAbove(r->owner);
        }
        break;
    case GWL_ID:
        r->id = value;
        break;
    case GWL_STYLE:
        // WS_VISIBLE keeps its present state, because showing and hiding must go through
        // SetWindowPos, which also invalidates the screen and moves the focus.
        r->style = (static_cast<u32>(value) & ~WS_VISIBLE) | (r->style & WS_VISIBLE);
        break;
    case GWL_EXSTYLE:
        r->exStyle = static_cast<u32>(value);
        break;
    case GWL_USERDATA:
        r->userData = value;
        break;
    default:
        return 0;
    }
    return old;
}

// Asks the window by message, so a procedure can supply text of its own. The buffer is emptied
// first and holds a valid string even when the window is dead.
int GetWindowText(WindowHandle w, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    if (!Find(w)) return 0;
    return static_cast<int>(
        SendMessage(w, WM_GETTEXT, static_cast<WParam>(size), reinterpret_cast<LParam>(buffer)));
}

bool SetWindowText(WindowHandle w, const char* text) {
    if (!Find(w)) return false;
    return SendMessage(w, WM_SETTEXT, 0, reinterpret_cast<LParam>(text ? text : "")) != 0;
}

// ---------------------------------------------------------------------------------------------------------
// Geometry.

bool GetWindowRect(WindowHandle w, Rect* out) {
    WindowRec* r = Find(w);
    if (!r || !out) return false;
    *out = WindowScreenRect(*r);
    return true;
}

bool GetClientRect(WindowHandle w, Rect* out) {
    WindowRec* r = Find(w);
    if (!r || !out) return false;
    const Rect c = ClientScreenRect(*r);
    *out = {0, 0, c.Width(), c.Height()};
    return true;
}

bool ClientToScreen(WindowHandle w, Point* p) {
    WindowRec* r = Find(w);
    if (!r || !p) return false;
    const Rect c = ClientScreenRect(*r);
    p->x = WrapAdd(p->x, c.left);
    p->y = WrapAdd(p->y, c.top);
    return true;
}

bool ScreenToClient(WindowHandle w, Point* p) {
    WindowRec* r = Find(w);
    if (!r || !p) return false;
    const Rect c = ClientScreenRect(*r);
    // Widened before the sign changes, since the lowest 32-bit value has no positive counterpart.
    p->x = WrapAdd(p->x, -static_cast<i64>(c.left));
    p->y = WrapAdd(p->y, -static_cast<i64>(c.top));
    return true;
}

// kNoWindow on either side stands for the screen and adds nothing. From a client area at 103, 71
// to one at 53, 41 the shift is 50, 30, so the point 5, 5 becomes 55, 35. Both handles are checked
// before any point changes.
bool MapWindowPoints(WindowHandle from, WindowHandle to, Point* points, int count) {
    if (!g_state || (count > 0 && !points)) return false;
    Point d{};
    if (from != kNoWindow) {
        WindowRec* r = Find(from);
        if (!r) return false;
        const Rect c = ClientScreenRect(*r);
        d.x += c.left;
        d.y += c.top;
    }
    if (to != kNoWindow) {
        WindowRec* r = Find(to);
        if (!r) return false;
        const Rect c = ClientScreenRect(*r);
        d.x -= c.left;
        d.y -= c.top;
    }
    for (int i = 0; i < count; ++i) {
        points[i].x = WrapAdd(points[i].x, d.x);
        points[i].y = WrapAdd(points[i].y, d.y);
    }
    return true;
}

WindowHandle WindowFromPoint(Point pt) {
    if (!g_state) return kNoWindow;
    const WindowHandle w = DeepestAt(g_state->desktop, pt, {});
    return IsDesktop(w) ? kNoWindow : w;
}

// Looks at direct children only and, unlike DeepestAt, also finds hidden and disabled ones. A
// point in no child gives the parent, one outside the client area gives none.
WindowHandle ChildWindowFromPoint(WindowHandle parent, Point client) {
    WindowRec* p = Find(parent);
    if (!p) return kNoWindow;
    const Rect c = ClientScreenRect(*p);
    const Point pt{WrapAdd(client.x, c.left), WrapAdd(client.y, c.top)};
    if (!IsDesktop(parent) && !c.Contains(pt)) return kNoWindow;
    for (WindowHandle ch : p->children)
        if (WindowRec* r = Find(ch); r && WindowScreenRect(*r).Contains(pt)) return ch;
    return parent;
}

// Lets the procedure adjust the request, applies place, order and visibility to the record,
// repaints what changed, activates if allowed, and reports the result with WM_WINDOWPOSCHANGED.
// What was visible must be measured before the record changes.
bool SetWindowPos(WindowHandle w, WindowHandle insertAfter, i32 x, i32 y, i32 cx, i32 cy, u32 flags) {
    WindowRec* r = Find(w);
    if (!r || IsDesktop(w)) return false;
    WindowPos wp{w, insertAfter, x, y, cx, cy, flags};
    // Filled with the present values, so the procedure sees the real place and not the ignored
    // arguments.
    if (flags & SWP_NOMOVE) {
        wp.x = r->rect.left;
        wp.y = r->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        wp.cx = r->rect.Width();
        wp.cy = r->rect.Height();
    }
    if (!(flags & SWP_NOSENDCHANGING)) {
        CallProc(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LParam>(&wp));
        r = Find(w);
        if (!r) return false;
    }
    // The procedure may have changed flags as well as numbers, so the flags are read back and the
    // limits applied only now.
    flags = wp.flags;
    wp.x = ClampPosition(wp.x);
    wp.y = ClampPosition(wp.y);
    wp.cx = ClampSize(wp.cx);
    wp.cy = ClampSize(wp.cy);
    const bool wasShown = OnScreen(*r);
    const Region oldVisible = wasShown ? VisibleRegion(w, false, false) : Region();
    const Rect oldArea = WindowScreenRect(*r);
    const bool moved = !(flags & SWP_NOMOVE) && (wp.x != r->rect.left || wp.y != r->rect.top);
    const i32 ncx = wp.cx;
    const i32 ncy = wp.cy;
    const bool sized = !(flags & SWP_NOSIZE) && (ncx != r->rect.Width() || ncy != r->rect.Height());
    const i32 nx = moved ? wp.x : r->rect.left;
    const i32 ny = moved ? wp.y : r->rect.top;
    r->rect = {nx, ny, nx + (sized ? ncx : r->rect.Width()), ny + (sized ? ncy : r->rect.Height())};

    bool zChanged = false;
    if (!(flags & SWP_NOZORDER)) {
        const WindowHandle after = wp.insertAfter;
        if (IsTopLevel(*r)) {
            // Set before InsertChild, which reads this bit to choose the group.
            if (after == HWND_TOPMOST) r->exStyle |= WS_EX_TOPMOST;
            if (after == HWND_NOTOPMOST || after == HWND_BOTTOM) r->exStyle &= ~WS_EX_TOPMOST;
        }
        WindowRec* p = Find(r->parent);
        if (p) {
            // Comparing whole lists also catches the case where only owned windows moved, and a
            // request that leaves the order as it was.
            const std::vector<WindowHandle> before = p->children;
            InsertChild(*p, w, after);
            if (IsTopLevel(*r) && !(flags & SWP_NOOWNERZORDER)) KeepOwnedAbove(w);
            zChanged = Find(r->parent)->children != before;
        }
    }
    bool shownNow = false;
    if ((flags & SWP_SHOWWINDOW) && !(r->style & WS_VISIBLE)) {
        r->style |= WS_VISIBLE;
        shownNow = true;
    } else if ((flags & SWP_HIDEWINDOW) && (r->style & WS_VISIBLE)) {
        HideInternal(w);
        r = Find(w);
        if (!r) return false;
    }
    const bool isShown = OnScreen(*r);
    if (!(flags & SWP_NOREDRAW)) {
        // What the window no longer covers goes to the windows now seen there. The window and its children
        // paint what they newly show: all of it when it appeared or changed size; when it only moved, the
        // pixels it had on view move with it.
        const Region newVisible = isShown ? VisibleRegion(w, false, false) : Region();
        // Seen before but not now: this part belongs to other windows and is invalidated for them
        // below.
        Region lost = oldVisible;
        lost.Subtract(newVisible);
        const bool copyBits =
            moved && !sized && !shownNow && wasShown && isShown && !(flags & SWP_NOCOPYBITS);
        if (copyBits) {
            // The pixels that were on view move with the window; only what was hidden needs painting.
            const Rect after = WindowScreenRect(*r);
            const i32 dx = after.left - oldArea.left;
            const i32 dy = after.top - oldArea.top;
            // Shifts the old view along and clips it to the new one. A window at -50 to 50 shows 0
            // to 50; moved right by 30 it shows 0 to 80, of which 30 to 80 is copied and 0 to 30
            // is painted.
            Region kept = oldVisible;
            kept.Offset(dx, dy);
            kept.Intersect(newVisible);
            S().screen->CopyArea(kept, dx, dy);
            Region exposed = newVisible;
            exposed.Subtract(kept);
            InvalidateTreeArea(w, exposed);
        } else if (isShown && (moved || sized || shownNow)) {
            InvalidateTree(w);
        } else if (isShown && zChanged) {
            // Only the stacking changed, so the pixels already on view still hold and just the
            // uncovered part is painted.
            Region gained = newVisible;
            gained.Subtract(oldVisible);
            InvalidateTreeArea(w, gained);
        }
        InvalidateScreenArea(lost);
    }
    if (isShown && IsTopLevel(*r) && !(flags & SWP_NOACTIVATE) && (shownNow || zChanged))
        SetActiveInternal(w, WA_ACTIVE, false);

    r = Find(w);
    if (!r) return true;
    // Built from the record, not the request, as activation may have run procedures that moved the
    // window again.
    WindowPos done{w, wp.insertAfter, r->rect.left, r->rect.top, r->rect.Width(), r->rect.Height(), flags};
    if (!moved) done.flags |= SWP_NOMOVE;
    if (!sized) done.flags |= SWP_NOSIZE;
    CallProc(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LParam>(&done));
    return true;
}

bool MoveWindow(WindowHandle w, i32 x, i32 y, i32 width, i32 height, bool repaint) {
    return SetWindowPos(w, kNoWindow, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Answers whether the window was visible before the call, not whether the call worked. It sends
// WM_SHOWWINDOW on a change of visibility and leaves the change itself to SetWindowPos, except
// when minimising or restoring, where it sets the style bits here.
bool ShowWindow(WindowHandle w, int command) {
    WindowRec* r = Find(w);
    if (!r || IsDesktop(w)) return false;
    const bool wasVisible = (r->style & WS_VISIBLE) != 0;
    const bool top = IsTopLevel(*r);
    switch (command) {
    case SW_HIDE:
        if (!wasVisible) return false;
        CallProc(w, WM_SHOWWINDOW, 0, 0);
        SetWindowPos(w, kNoWindow, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return wasVisible;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: {
        if (!top) return wasVisible;
        if (!wasVisible) CallProc(w, WM_SHOWWINDOW, 1, 0);
        r = Find(w);
        if (!r) return wasVisible;
        // Measured before WS_MINIMIZE is set, after which the window no longer counts as on
        // screen.
        const bool shown = OnScreen(*r);
        const Rect area = WindowScreenRect(*r);
        r->style |= WS_MINIMIZE | WS_VISIBLE;
        ClearUpdateTree(w);
        if (shown) InvalidateScreenArea(Region(area));
        // Only SW_SHOWMINIMIZED activates the window; the other two hand activation on if it had
        // it.
        if (command == SW_SHOWMINIMIZED)
            SetActiveInternal(w, WA_ACTIVE);
        else if (S().active == w)
            ActivateOther(w);
        // The backend's own window follows the main window only; other windows minimise within the
        // desktop.
        if (w == MainWindow()) S().backend->SetMinimized(true);
        CallProc(w, WM_SIZE, SIZE_MINIMIZED, 0);
        return wasVisible;
    }
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        // A window that is not minimised falls through and is simply shown.
        if (r->style & WS_MINIMIZE) {
            if (!wasVisible) CallProc(w, WM_SHOWWINDOW, 1, 0);
            r = Find(w);
            if (!r) return wasVisible;
            r->style = (r->style & ~WS_MINIMIZE) | WS_VISIBLE;
            if (OnScreen(*r)) InvalidateTree(w);
            if (w == MainWindow()) S().backend->SetMinimized(false);
            const Rect c = ClientScreenRect(*r);
            CallProc(w, WM_SIZE, SIZE_RESTORED, MakeLParam(c.Width(), c.Height()));
            if (top && Find(w)) SetActiveInternal(w, WA_ACTIVE);
            return wasVisible;
        }
        [[fallthrough]];
    default: {
        const bool activate = top && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE;
        if (!wasVisible) {
            CallProc(w, WM_SHOWWINDOW, 1, 0);
            if (!Find(w)) return false;
            // Activation is held back here and done once below, after the window is on screen.
            SetWindowPos(w, kNoWindow, 0, 0, 0, 0,
                         SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (activate && Find(w) && OnScreen(*Find(w))) SetActiveInternal(w, WA_ACTIVE);
        return wasVisible;
    }
    }
}

// Without SWP_NOACTIVATE this also activates a top-level window on screen, provided the stacking
// order really changed.
bool BringWindowToTop(WindowHandle w) {
    return SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

bool GetWindowPlacement(WindowHandle w, WindowPlacement* out) {
    WindowRec* r = Find(w);
    if (!r || !out) return false;
    *out = WindowPlacement{};
    // Hidden outranks minimised: a window that is both answers SW_HIDE.
    out->showCmd = !(r->style & WS_VISIBLE)   ? SW_HIDE
                   : (r->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                                              : SW_SHOWNORMAL;
    // Minimising leaves the rectangle alone, so this is the place the window returns to.
    out->normalPosition = r->rect;
    return true;
}

} // namespace plat
