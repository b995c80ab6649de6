// What the tests do to an SDL window from the X side, as a desktop would (kept apart: Xlib's macros clash
// with GoogleTest's names).
#include "sdl_x11.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

bool MapWindowAgain(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    XMapWindow(info.info.x11.display, info.info.x11.window);
    XFlush(info.info.x11.display);
    return true;
}
