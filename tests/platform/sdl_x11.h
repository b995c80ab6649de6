#pragma once

#include <SDL.h>

// Maps the window again, as the desktop does when the user restores an iconified window; false off X11.
bool MapWindowAgain(SDL_Window* window);
