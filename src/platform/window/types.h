#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel/types.h"

// The value types of the window manager: handles, message parameters, points, rectangles and the records
// that travel inside messages.
namespace plat {

// Message parameters and results are pointer-sized, so that they carry object pointers.
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;
static_assert(sizeof(LParam) == sizeof(void*));

// A window handle names a window slot and the generation of that slot, so a handle kept after its window
// was destroyed never names the window that later reuses the slot. Zero is no window.
enum class WindowHandle : std::uintptr_t {};
inline constexpr WindowHandle kNoWindow{};

// A cursor handle, generation-checked like window handles.
enum class CursorHandle : std::uintptr_t {};
inline constexpr CursorHandle kNoCursor{};

inline LParam ToParam(WindowHandle w) {
    return static_cast<LParam>(w);
}
inline WindowHandle WindowFromParam(std::uintptr_t v) {
    return static_cast<WindowHandle>(v);
}
inline WindowHandle WindowFromParam(std::intptr_t v) {
    return static_cast<WindowHandle>(static_cast<std::uintptr_t>(v));
}

using WindowProc = LResult (*)(WindowHandle window, u32 message, WParam wParam, LParam lParam);

struct Point {
    i32 x = 0;
    i32 y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    i32 cx = 0;
    i32 cy = 0;
    bool operator==(const Size&) const = default;
};

// A window-manager rectangle: left and top belong to it, right and bottom do not.
struct Rect {
    i32 left = 0;
    i32 top = 0;
    i32 right = 0;
    i32 bottom = 0;

    bool operator==(const Rect&) const = default;
    bool IsEmpty() const { return right <= left || bottom <= top; }
    i32 Width() const { return right - left; }
    i32 Height() const { return bottom - top; }
    bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    Rect Offset(i32 dx, i32 dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    // The common part; empty rectangles come back as all zero.
    Rect Intersect(const Rect& o) const {
        Rect r{left > o.left ? left : o.left, top > o.top ? top : o.top, right < o.right ? right : o.right,
               bottom < o.bottom ? bottom : o.bottom};
        return r.IsEmpty() ? Rect{} : r;
    }
    bool Intersects(const Rect& o) const { return !Intersect(o).IsEmpty(); }
    // The smallest rectangle holding both; an empty one adds nothing.
    Rect Union(const Rect& o) const {
        if (IsEmpty()) return o;
        if (o.IsEmpty()) return *this;
        return {left < o.left ? left : o.left, top < o.top ? top : o.top, right > o.right ? right : o.right,
                bottom > o.bottom ? bottom : o.bottom};
    }
};

// One retrieved message. The time is in the tick clock (milliseconds); pt is the cursor position on the
// screen when the message was made.
struct Message {
    WindowHandle window = kNoWindow;
    u32 message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    u32 time = 0;
    Point pt;
};

// The creation record passed by address in WM_NCCREATE and WM_CREATE.
struct CreateStruct {
    void* createParams = nullptr;
    WindowHandle parent = kNoWindow;
    i32 cy = 0;
    i32 cx = 0;
    i32 y = 0;
    i32 x = 0;
    u32 style = 0;
    const char* name = nullptr;
    const char* className = nullptr;
    u32 exStyle = 0;
};

// The position record of WM_WINDOWPOSCHANGING (changes are honoured) and WM_WINDOWPOSCHANGED.
struct WindowPos {
    WindowHandle window = kNoWindow;
    WindowHandle insertAfter = kNoWindow;
    i32 x = 0;
    i32 y = 0;
    i32 cx = 0;
    i32 cy = 0;
    u32 flags = 0;
};

// WM_GETMINMAXINFO.
struct MinMaxInfo {
    Point reserved;
    Point maxSize;
    Point maxPosition;
    Point minTrackSize;
    Point maxTrackSize;
};

struct PaintStruct {
    std::uintptr_t dc = 0; // from the drawing library's hook, 0 without one
    bool erase = false;    // the background still needs erasing
    Rect paint;            // bounds of the area to paint, client coordinates
};

struct WindowPlacement {
    u32 flags = 0;
    u32 showCmd = 0;
    Point minPosition;
    Point maxPosition;
    Rect normalPosition;
};

inline constexpr u16 LoWord(std::uintptr_t v) {
    return static_cast<u16>(v & 0xFFFF);
}
inline constexpr u16 HiWord(std::uintptr_t v) {
    return static_cast<u16>((v >> 16) & 0xFFFF);
}
inline constexpr LParam MakeLParam(i32 lo, i32 hi) {
    return static_cast<LParam>(static_cast<u32>(static_cast<u16>(lo)) |
                               (static_cast<u32>(static_cast<u16>(hi)) << 16));
}
inline constexpr WParam MakeWParam(u32 lo, u32 hi) {
    return static_cast<WParam>(MakeLParam(lo, hi)) & 0xFFFFFFFF;
}
// Signed coordinates packed in the low and high words.
inline constexpr i32 XFromLParam(LParam l) {
    return static_cast<i16>(LoWord(static_cast<std::uintptr_t>(l)));
}
inline constexpr i32 YFromLParam(LParam l) {
    return static_cast<i16>(HiWord(static_cast<std::uintptr_t>(l)));
}

} // namespace plat
