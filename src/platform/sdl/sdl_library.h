/*
 * One list of SDL function names drives everything here: it is expanded once into the members of
 * SdlLibrary and once more in the loader, which looks up each name and stores its address in the
 * member of the same name. Code that needs SDL first calls LoadSdlLibrary, checks the result for
 * null, and then calls through the pointer, as in sdl->SDL_GetTicks(). SDL.h supplies types and
 * constants only; calling an SDL function directly, not through the table, would make the program
 * need the library at link time. Successful callers all get the same table.
 */
#pragma once

// SDL2 is loaded when the window or the sound device first opens, not with the program: a headless run never
// needs it. Its functions are reached through a table of the types the headers declare, from the library of
// SDL's major version 2.

#include <SDL.h>
#include <string>

namespace plat {

// The list takes a macro F and applies it to each name with nothing in between, so F has to bring
// its own semicolon. A new entry needs no other change: it gains both a member and a lookup. Each
// entry is required, since the loader gives up at the first name it can't find, so adding a
// function that only newer SDL2 releases export makes older ones fail to load altogether. Entries
// must be real exported functions, not macros: SDL_BlitSurface, an alias of SDL_UpperBlit, would
// be looked up under the alias and not found.
#define QUARN_SDL_FUNCTIONS(F)                                                                               \
    F(SDL_Init)                                                                                              \
    F(SDL_InitSubSystem)                                                                                     \
    F(SDL_QuitSubSystem)                                                                                     \
    F(SDL_Quit)                                                                                              \
    F(SDL_GetError)                                                                                          \
    F(SDL_SetHint)                                                                                           \
    F(SDL_GetTicks)                                                                                          \
    F(SDL_Delay)                                                                                             \
    F(SDL_GetCurrentVideoDriver)                                                                             \
    F(SDL_GetDisplayUsableBounds)                                                                            \
    F(SDL_CreateWindow)                                                                                      \
    F(SDL_DestroyWindow)                                                                                     \
    F(SDL_GetWindowID)                                                                                       \
    F(SDL_GetWindowFlags)                                                                                    \
    F(SDL_MinimizeWindow)                                                                                    \
    F(SDL_RestoreWindow)                                                                                     \
    F(SDL_RaiseWindow)                                                                                       \
    F(SDL_WarpMouseInWindow)                                                                                 \
    F(SDL_CreateRenderer)                                                                                    \
    F(SDL_DestroyRenderer)                                                                                   \
    F(SDL_GetRendererOutputSize)                                                                             \
    F(SDL_SetRenderDrawColor)                                                                                \
    F(SDL_RenderClear)                                                                                       \
    F(SDL_RenderCopy)                                                                                        \
    F(SDL_RenderPresent)                                                                                     \
    F(SDL_RenderReadPixels)                                                                                  \
    F(SDL_CreateTexture)                                                                                     \
    F(SDL_DestroyTexture)                                                                                    \
    F(SDL_UpdateTexture)                                                                                     \
    F(SDL_CreateRGBSurfaceWithFormat)                                                                        \
    F(SDL_FreeSurface)                                                                                       \
    F(SDL_CreateSystemCursor)                                                                                \
    F(SDL_CreateColorCursor)                                                                                 \
    F(SDL_FreeCursor)                                                                                        \
    F(SDL_SetCursor)                                                                                         \
    F(SDL_ShowCursor)                                                                                        \
    F(SDL_RegisterEvents)                                                                                    \
    F(SDL_PollEvent)                                                                                         \
    F(SDL_PumpEvents)                                                                                        \
    F(SDL_PeepEvents)                                                                                        \
    F(SDL_PushEvent)                                                                                         \
    F(SDL_WaitEventTimeout)                                                                                  \
    F(SDL_StartTextInput)                                                                                    \
    F(SDL_SetClipboardText)                                                                                  \
    F(SDL_OpenAudioDevice)                                                                                   \
    F(SDL_PauseAudioDevice)                                                                                  \
    F(SDL_CloseAudioDevice)                                                                                  \
    F(SDL_QueueAudio)                                                                                        \
    F(SDL_GetQueuedAudioSize)                                                                                \
    F(SDL_ClearQueuedAudio)

// Plain pointers, all null in a fresh object, which lets the loader build a table on the side and
// copy it over in one assignment. Callers receive it as const and so can't redirect an entry that
// other users of the table share.
struct SdlLibrary {
// For SDL_Delay this gives decltype(&::SDL_Delay) SDL_Delay = nullptr, a pointer with exactly the
// parameters, result and calling convention of the header's declaration, so calls through the
// table are type checked like direct ones. The leading :: is needed because the member has the
// function's own name and would otherwise clash with it inside the struct. Inside decltype the
// address is never evaluated, so no link reference to SDL arises.
#define QUARN_SDL_POINTER(name) decltype(&::name) name = nullptr;
    // The helper macro goes away after this expansion, but the list itself stays defined because
    // the loader expands it again.
    QUARN_SDL_FUNCTIONS(QUARN_SDL_POINTER)
#undef QUARN_SDL_POINTER
};

// The table, loading the library on the first call; null, with the reason in error, when the library or one
// of its functions is not there. After a failure the next call tries again; once loaded, the library stays
// until the process ends.
const SdlLibrary* LoadSdlLibrary(std::string* error = nullptr);

} // namespace plat
