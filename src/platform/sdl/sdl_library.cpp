/*
 * Loads SDL on demand and fills one shared table of function pointers, whose address
 * LoadSdlLibrary hands out when the load succeeds.
 */
#include "platform/sdl/sdl_library.h"

#include "platform/kernel/shared_library.h"
#include "platform/sdl/sdl_backend.h"

namespace plat {

namespace {

SharedLibraries& Libraries() {
    static auto* libraries = new SharedLibraries{"libSDL2-2.0.so.0"};
    return *libraries;
}

SdlLibrary g_Table;

bool Resolve(SharedLibraries& libraries, std::string* error) {
    // Names are resolved into a local table, so one missing function leaves g_Table as it was
    // instead of half filled.
    SdlLibrary t;
#define QUARN_SDL_RESOLVE(name)                                                                              \
    if (!libraries.Find(0, #name, &t.name, error)) return false;
    QUARN_SDL_FUNCTIONS(QUARN_SDL_RESOLVE)
#undef QUARN_SDL_RESOLVE
    g_Table = t;
    return true;
}

} // namespace

const SdlLibrary* LoadSdlLibrary(std::string* error) {
    return Libraries().Load(Resolve, error) ? &g_Table : nullptr;
}

void SdlSetLibraryFolder(const char* folder) {
    Libraries().SetFolder(folder);
}

} // namespace plat
