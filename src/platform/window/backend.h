#pragma once

#include "platform/window/screen.h"
#include "platform/window/types.h"

#include <vector>

namespace plat {

// One raw input event from a backend, before the window manager routes it to a window. Points are screen
// coordinates; time is in the tick clock.
struct InputEvent {
    enum class Kind : u8 {
        MouseMove,
        ButtonDown,
        ButtonUp,
        KeyDown,
        KeyUp,
        Character,  // a character with no key of its own (text input); goes to the focus window as WM_CHAR
        Close,      // the user closed the application's window: the close command
        Activate,   // the application became the active one
        Deactivate, // another application became active
        Minimize,   // the user minimised the application's window
        Restore,    // the user restored it
    };
    enum Button : u8 { kLeft = 0, kRight = 1, kMiddle = 2 };

    Kind kind = Kind::MouseMove;
    u32 time = 0;
    Point pt;
    u8 button = kLeft;
    u32 vk = 0; // virtual key (left/right variants of Shift, Ctrl and Alt allowed)
    bool extended = false;
    bool repeat = false; // a key-down repeated by holding the key
    u8 character = 0;    // CP1252 character the key types (0: from the layout), or the Character event's
};

// A cursor image to show: a system cursor by its IDC_ number, or pixels.
struct CursorShape {
    u32 systemId = 0;
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    const u32* argb = nullptr; // width x height pixels 0xAARRGGBB when systemId is 0
};

// Hears a virtual clock move: the sound device plays as the clock passes.
class ClockListener {
public:
    virtual ~ClockListener() = default;
    // The clock reads now; answers the milliseconds until the listener wants to see it again (the clock
    // stops there on its way), or Backend::kInfinite.
    virtual u32 ClockMoved(u32 now) = 0;
    // The clock is going away.
    virtual void ClockGone() = 0;
};

// What the window manager needs from a display: a clock, input, and a place to show the screen.
// Everything except Wake runs on the user-interface thread.
class Backend {
public:
    static constexpr u32 kInfinite = 0xFFFFFFFF;

    virtual ~Backend() = default;
    virtual const char* Name() const = 0;

    // Called by StartDesktop and StopDesktop.
    virtual bool Open(const Screen& screen) = 0;
    virtual void Close() = 0;

    // Milliseconds; wraps after 49.7 days like the original tick count.
    virtual u32 Ticks() = 0;
    // True for a clock that runs by itself; a virtual clock moves only when waited on.
    virtual bool IsRealTime() const = 0;

    // The next raw event that is due, without waiting.
    virtual bool NextEvent(InputEvent* out) = 0;
    // Waits until an event may be due, Wake is called, or timeoutMs passed. A virtual clock moves forward
    // instead of sleeping when it can.
    virtual void Wait(u32 timeoutMs) = 0;
    // Ends a Wait early; safe from any thread.
    virtual void Wake() = 0;
    // A program that spins while something plays or moves: a virtual clock moves on as a real one would
    // during a pass, stopping where something is due (a sound's next block, a scripted event); a real clock
    // passes by itself.
    virtual void LetTimePass() {}
    // False once no more input can come (a script that has run out); a person can always act.
    virtual bool InputCanArrive() const { return true; }

    // Shows area of the screen (the whole screen when the backend has lost its picture); caret rectangles
    // appear inverted.
    virtual void Present(const Screen& screen, const Rect& area, const std::vector<Rect>& caret) = 0;
    // Waits for the next display frame (modal effects step once per frame).
    virtual void WaitFrame() = 0;

    // A virtual clock tells the listener (one at a time, null for none) each time it moves; a real one
    // never does.
    virtual void SetClockListener(ClockListener* listener) { (void)listener; }

    virtual void SetCursorShape(const CursorShape* shape) { (void)shape; }
    virtual void WarpCursor(Point p) { (void)p; }
    // The application's main window was minimised or restored, or is to come to the front.
    virtual void SetMinimized(bool minimized) { (void)minimized; }
    virtual void Raise() {}
};

} // namespace plat
