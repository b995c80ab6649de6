#pragma once

#include "platform/window/window_manager.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The window manager's own state, shared by its source files and by nothing else.
namespace plat::detail {

struct ClassRec {
    bool used = false;
    std::string name;
    WindowProc proc = nullptr;
    u32 style = 0;
    int extraWords = 0;
    int background = -1;
    CursorHandle cursor = kNoCursor;
    u32 icon = 0;
    int windows = 0; // live windows of the class
};

struct WindowRec {
    u32 generation = 0;
    bool used = false;
    bool destroying = false;
    ClassRec* cls = nullptr;
    WindowProc proc = nullptr;
    u32 style = 0;
    u32 exStyle = 0;
    std::string title;
    LParam id = 0;
    LParam userData = 0;
    WindowHandle parent = kNoWindow; // the desktop for top-level windows
    WindowHandle owner = kNoWindow;
    std::vector<WindowHandle> children; // the first is on top
    Rect rect;                          // in the parent's client coordinates
    std::vector<LParam> extra;
    Region update; // client coordinates
    bool erase = false;
    bool ncDirty = false;
    bool ncActive = false;
    Region painting; // the area of the BeginPaint in progress, screen coordinates
    int paintDepth = 0;
    bool paintHidCaret = false;
    u64 serial = 0;
    WindowHandle self = kNoWindow;
};

struct TimerRec {
    WindowHandle window;
    WParam id;
    u32 period;
    u32 due;
};

struct CursorRec {
    u32 generation = 0;
    bool used = false;
    u32 systemId = 0;
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<u32> argb;
};

// A raw event with the key and button state at the time it arrived.
struct QueuedInput {
    InputEvent ev;
    WParam mk = 0;
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
    bool wasDown = false; // the key was already down (a repeat)
};

struct Caret {
    bool exists = false;
    WindowHandle window = kNoWindow;
    i32 width = 0;
    i32 height = 0;
    Point pos;
    int hideCount = 0;
    u32 phaseStart = 0;
};

struct LastClick {
    bool valid = false;
    u32 time = 0;
    Point pt;
    WindowHandle window = kNoWindow;
    u8 button = 0;
    bool client = false;
};

struct State {
    Backend* backend = nullptr;
    DesktopConfig config;
    std::unique_ptr<Screen> screen;
    std::thread::id uiThread;

    std::deque<WindowRec> windows; // stable addresses; a slot is reused with a new generation
    std::vector<u32> freeSlots;
    std::deque<ClassRec> classes;
    ClassRec desktopClass;
    WindowHandle desktop = kNoWindow;
    u64 nextSerial = 1;

    std::mutex postLock;
    std::deque<Message> posted;
    std::deque<QueuedInput> input;
    bool quit = false;
    int quitCode = 0;
    std::vector<TimerRec> timers;

    WindowHandle capture = kNoWindow;
    WindowHandle focus = kNoWindow;
    WindowHandle active = kNoWindow;
    WindowHandle savedActive = kNoWindow; // the active window when the application was deactivated
    bool appActive = true;
    bool appAnnounced = false; // WM_ACTIVATEAPP (TRUE) went out for the current activation
    WindowHandle closePressed = kNoWindow;

    u8 syncKeys[256] = {};
    u8 asyncKeys[256] = {};
    u8 keyChars[256] = {};
    Point cursorPos;
    LastClick lastClick;
    u32 messageTime = 0;
    Point messagePos;

    Caret caret;
    std::vector<Rect> presentedCaret;
    u32 lastPresent = 0;

    bool polling = false;

    std::deque<CursorRec> cursors;
    CursorHandle cursor = kNoCursor;
    int cursorCount = 0;
};

State* Current();

// Handles of windows and cursors: generation in the high half, slot + 1 in the low half.
inline std::uint64_t PackHandle(std::size_t slot, u32 generation) {
    return (static_cast<std::uint64_t>(generation) << 32) | (slot + 1);
}
// The slot a handle names, or -1 when it names none of size slots.
inline long SlotOf(std::uint64_t handle, std::size_t size) {
    const u32 low = static_cast<u32>(handle & 0xFFFFFFFF);
    return low == 0 || low > size ? -1 : static_cast<long>(low - 1);
}
inline u32 GenerationOf(std::uint64_t handle) {
    return static_cast<u32>(handle >> 32);
}
inline u32 NextGeneration(u32 g) {
    return g + 1 == 0 ? 1 : g + 1;
}

// Window positions and sizes keep to 16 bits, as the coordinates in mouse messages do; sums of them stay far
// from overflow.
inline i32 ClampPosition(i32 v) {
    return v < -32768 ? -32768 : v > 32767 ? 32767 : v;
}
inline i32 ClampSize(i32 v) {
    return v < 0 ? 0 : v > 32767 ? 32767 : v;
}
// Adds with the wrap of 32-bit arithmetic, never overflowing.
inline i32 WrapAdd(i32 a, i64 b) {
    return static_cast<i32>(static_cast<u32>(static_cast<i64>(a) + b));
}

std::vector<std::pair<PollFunction, void*>>& Pollers(); // process-wide: they may come before a desktop
inline State& S() {
    return *Current();
}

WindowRec* Find(WindowHandle w);
WindowHandle Live(WindowHandle w); // w while it names a window, else none
WindowHandle HandleOf(const WindowRec& r);
bool IsDesktop(WindowHandle w);
bool IsTopLevel(const WindowRec& r);
WindowRec* ParentOf(const WindowRec& r);
LResult CallProc(WindowHandle w, u32 message, WParam wParam, LParam lParam);

// Geometry.
Rect Insets(const WindowRec& r);
Rect WindowScreenRect(const WindowRec& r);
Rect ClientScreenRect(const WindowRec& r);
bool ShownSelf(const WindowRec& r); // visible and not minimised
bool OnScreen(const WindowRec& r);  // it and every ancestor shown
bool HasFrame(const WindowRec& r);
Region VisibleRegion(WindowHandle w, bool client, bool clipChildren);
WindowHandle DeepestAt(WindowHandle parent, Point screen, const std::vector<WindowHandle>& excluded);
WindowHandle RootOf(WindowHandle w);
WindowHandle MainWindow(); // the oldest unowned top-level window
WindowHandle FinishCreate(WindowHandle w, u32 exStyle, const char* className, const char* title, u32 style,
                          void* createParams, WindowHandle parent);

// Painting.
void AddUpdate(WindowRec& r, const Region& screenArea, bool erase);
void InvalidateScreenArea(const Region& area);
void InvalidateTree(WindowHandle w);
void InvalidateTreeArea(WindowHandle w, const Region& screenArea);
void ClearUpdateTree(WindowHandle w);
void PaintDesktop();
void DrawFrame(WindowHandle w);
WindowHandle FindPaintWindow(WindowHandle filter);
void PresentIfNeeded(bool force);

// Input and activation.
void PullInput();
bool RetrieveInput(Message* out, WindowHandle filter, u32 min, u32 max, bool remove);
void SetActiveInternal(WindowHandle w, u32 how, bool raise = true); // raise: to the top of the z-order
void ActivateOther(WindowHandle leaving);
void ApplyAppActivation(bool active);
void RunMoveLoop(WindowHandle w);
u8 CharForKey(u32 vk);
std::vector<Rect> CaretScreenRects();

// Retrieval.
bool InRange(u32 message, u32 min, u32 max);
bool RangeMeets(u32 min, u32 max, u32 first, u32 last); // the filter takes some of first..last
u32 NextWakeDelay(WindowHandle filter, u32 min, u32 max);
void PurgePosted(WindowHandle w);
void KillTimersOf(WindowHandle w);

} // namespace plat::detail
