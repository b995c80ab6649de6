#pragma once

#include "platform/window/backend.h"
#include "platform/window/codes.h"
#include "platform/window/region.h"
#include "platform/window/screen.h"
#include "platform/window/types.h"

#include <vector>

// The window manager: one tree of windows on the emulated screen, their classes and procedures, the message
// queue, painting, timers, capture, focus, activation, carets and cursors. It behaves as the engine expects
// of its original window manager: sent messages are synchronous and re-entrant; retrieval keeps the order
// posted, input, quit, paint, timer; every message carries a millisecond time in the tick clock.
// Only the user-interface thread calls it, except PostMessage, which any thread may call.
namespace plat {

struct DesktopConfig {
    int width = 640;
    int height = 480;
    int captionHeight = 19;
    u32 doubleClickTime = 500; // ms between the two presses
    int doubleClickWidth = 4;  // the second press lies within half of these of the first
    int doubleClickHeight = 4;
    u32 caretBlinkTime = 530;
    std::size_t postedLimit = 10000; // PostMessage fails when this many messages wait
    u8 desktopColour = 6;            // palette index of the desktop background
};

// Starts the window manager on a backend (which it opens) and stops it, destroying every window.
bool StartDesktop(Backend* backend, const DesktopConfig& config = {});
void StopDesktop();
bool IsDesktopRunning();
Backend* GetBackend();
// Lets the clock move on while the program spins without waiting (see Backend::LetTimePass).
void LetTimePass();
Screen* GetScreen();

// Sources outside the backend (such as the single-instance socket), looked at whenever input is.
using PollFunction = void (*)(void* context);
bool AddPoller(PollFunction fn, void* context);
void RemovePoller(PollFunction fn, void* context);

// Classes.
struct WindowClass {
    const char* name = nullptr; // compared ignoring case
    WindowProc proc = nullptr;
    u32 style = 0;       // CS_*
    int extraWords = 0;  // pointer-sized words per window, addressed by GetWindowLong(index >= 0)
    int background = -1; // palette index the default erase fills with, -1 for none
    CursorHandle cursor = kNoCursor;
    u32 icon = 0;
};
bool RegisterClass(const WindowClass& cls);
bool UnregisterClass(const char* name); // fails while windows of the class exist
bool GetClassInfo(const char* name, WindowClass* out);
LParam GetClassLong(WindowHandle w, int index);               // GCL_STYLE
LParam SetClassLong(WindowHandle w, int index, LParam value); // answers the previous value

// Windows. A WS_CHILD window lives in its parent's client area; any other window is top-level and the
// parent argument names its owner (the top-level window of the one given).
WindowHandle CreateWindowEx(u32 exStyle, const char* className, const char* title, u32 style, i32 x, i32 y,
                            i32 width, i32 height, WindowHandle parent, void* createParams);
bool DestroyWindow(WindowHandle w);
bool IsWindow(WindowHandle w);
bool IsWindowVisible(WindowHandle w); // it and all its ancestors have WS_VISIBLE
bool IsWindowEnabled(WindowHandle w);
bool EnableWindow(WindowHandle w, bool enable); // answers whether it was disabled before
bool IsIconic(WindowHandle w);
bool IsChild(WindowHandle parent, WindowHandle w);
WindowHandle GetDesktopWindow();
WindowHandle GetParent(WindowHandle w); // parent of a child, owner of a popup
WindowHandle SetParent(WindowHandle w, WindowHandle newParent);
WindowHandle GetAncestor(WindowHandle w, u32 kind);
WindowHandle GetWindow(WindowHandle w, u32 relation);
WindowHandle FindWindow(const char* className, const char* title); // top-level; null matches any

LResult DefWindowProc(WindowHandle w, u32 message, WParam wParam, LParam lParam);
LResult CallWindowProc(WindowProc proc, WindowHandle w, u32 message, WParam wParam, LParam lParam);
WindowProc GetWindowProc(WindowHandle w);
WindowProc SetWindowProc(WindowHandle w, WindowProc proc); // subclassing: answers the previous procedure
LParam GetWindowLong(WindowHandle w, int index);
LParam SetWindowLong(WindowHandle w, int index, LParam value); // answers the previous value
int GetWindowText(WindowHandle w, char* buffer, int size);
bool SetWindowText(WindowHandle w, const char* text);

// Geometry. Window rectangles are screen coordinates; client rectangles start at (0, 0).
bool GetWindowRect(WindowHandle w, Rect* out);
bool GetClientRect(WindowHandle w, Rect* out);
bool ClientToScreen(WindowHandle w, Point* p);
bool ScreenToClient(WindowHandle w, Point* p);
// Converts points from the client area of from to the client area of to (null is the screen).
bool MapWindowPoints(WindowHandle from, WindowHandle to, Point* points, int count);
WindowHandle WindowFromPoint(Point screen); // the deepest visible, enabled window there
WindowHandle ChildWindowFromPoint(WindowHandle parent, Point client);
bool SetWindowPos(WindowHandle w, WindowHandle insertAfter, i32 x, i32 y, i32 cx, i32 cy, u32 flags);
bool MoveWindow(WindowHandle w, i32 x, i32 y, i32 width, i32 height, bool repaint);
bool ShowWindow(WindowHandle w, int command); // answers whether it was visible before
bool BringWindowToTop(WindowHandle w);
bool GetWindowPlacement(WindowHandle w, WindowPlacement* out);

// Messages.
LResult SendMessage(WindowHandle w, u32 message, WParam wParam, LParam lParam);
bool PostMessage(WindowHandle w, u32 message, WParam wParam, LParam lParam); // w null: a thread message
void PostQuitMessage(int exitCode);
// Both filters 0 take every message; WM_QUIT is taken only when the range holds it.
bool GetMessage(Message* out, WindowHandle w, u32 filterMin, u32 filterMax); // false on WM_QUIT
bool PeekMessage(Message* out, WindowHandle w, u32 filterMin, u32 filterMax, u32 removeFlags);
bool WaitMessage();
bool TranslateMessage(const Message* m); // key-downs post WM_CHAR / WM_SYSCHAR
LResult DispatchMessage(const Message* m);
u32 GetMessageTime();
Point GetMessagePos();
u32 GetTickCount();

// Painting.
bool InvalidateRect(WindowHandle w, const Rect* r, bool erase); // r in client coordinates, null: all
bool ValidateRect(WindowHandle w, const Rect* r);
bool GetUpdateRect(WindowHandle w, Rect* out, bool erase);
bool GetUpdateRegion(WindowHandle w, Region* out);
bool UpdateWindow(WindowHandle w); // sends WM_PAINT at once when something is invalid
bool BeginPaint(WindowHandle w, PaintStruct* ps);
bool EndPaint(WindowHandle w, const PaintStruct* ps);

// Where a window draws: the screen, the screen position of the area's top-left corner, and the visible
// part of the area in screen coordinates. The desktop window's target is the whole screen, unclipped.
struct DrawTarget {
    Screen* screen = nullptr;
    Point origin;
    Region clip;
};
enum class DrawArea { Client, Window };
bool GetDrawTarget(WindowHandle w, DrawArea area, DrawTarget* out);

// The drawing library installs these to give BeginPaint a device context over the painted area.
struct PaintHooks {
    std::uintptr_t (*open)(WindowHandle w, const DrawTarget& target) = nullptr;
    void (*close)(std::uintptr_t dc) = nullptr;
};
void SetPaintHooks(const PaintHooks& hooks);

// What the dialogs layer adds to the frames the window manager draws: the caption's title (bar and clip in
// screen coordinates) and the system menu, opened by Alt+Space or a right click on the caption.
struct NonClientHooks {
    void (*drawCaption)(WindowHandle w, const Rect& bar, const Region& clip, bool active) = nullptr;
    void (*systemMenu)(WindowHandle w, Point screen) = nullptr;
};
void SetNonClientHooks(const NonClientHooks& hooks);
const NonClientHooks& GetNonClientHooks();

// Presentation: shows what changed on the screen; WaitForNextFrame presents and then waits for the next
// display frame (modal effects use it between steps).
void PresentScreen();
void WaitForNextFrame();

// Timers: WM_TIMER with wParam = id (0 included) when due and nothing else waits.
WParam SetTimer(WindowHandle w, WParam id, u32 periodMs); // nonzero on success
bool KillTimer(WindowHandle w, WParam id);

// Capture, focus, activation.
WindowHandle SetCapture(WindowHandle w); // answers the previous capture window
bool ReleaseCapture();
WindowHandle GetCapture();
WindowHandle SetFocus(WindowHandle w); // WM_KILLFOCUS and WM_SETFOCUS are sent before it returns
WindowHandle GetFocus();
WindowHandle SetActiveWindow(WindowHandle w);
WindowHandle GetActiveWindow();
bool SetForegroundWindow(WindowHandle w);
WindowHandle GetForegroundWindow();
bool IsApplicationActive();

// Keyboard and mouse state.
i16 GetKeyState(u32 vk);      // as of the last retrieved input message; negative while down
i16 GetAsyncKeyState(u32 vk); // as of now
bool GetCursorPos(Point* out);
bool SetCursorPos(i32 x, i32 y);
u32 GetDoubleClickTime();
int GetSystemMetrics(int index);
u32 GetSysColor(int index);     // 0x00bbggrr
u8 GetSysColorIndex(int index); // the same colour as a palette index of the screen

// The caret: one per application, hidden until shown as often as it was hidden.
bool CreateCaret(WindowHandle w, int width, int height);
bool DestroyCaret();
bool ShowCaret(WindowHandle w); // null: the caret's own window
bool HideCaret(WindowHandle w);
bool SetCaretPos(i32 x, i32 y);
bool GetCaretPos(Point* out);
u32 GetCaretBlinkTime();
struct CaretInfo {
    WindowHandle window = kNoWindow;
    Rect rect; // client coordinates
    int hideCount = 0;
    bool blinkOn = false; // in the visible half of its blink
};
bool GetCaretInfo(CaretInfo* out);

// Cursors.
CursorHandle LoadSystemCursor(u32 idc); // IDC_*; null for an unknown number
CursorHandle CreateCursor(int hotX, int hotY, int width, int height, const u32* argb);
bool DestroyCursor(CursorHandle c);
CursorHandle SetCursor(CursorHandle c); // answers the previous cursor
CursorHandle GetCursor();
int ShowCursor(bool show); // display counter; the cursor shows while it is >= 0

} // namespace plat
