#include "platform/mci/ffmpeg_library.h"
#include "platform/mci/mci.h"

extern "C" {
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/version.h>
#include <libswscale/version.h>
}

#include <dlfcn.h>

namespace plat {

namespace {

// One library: its file name by the major version of the headers, and its handle once loaded.
struct Library {
    const char* file;
    unsigned major;
    void* handle = nullptr;
};

// In the order they depend on each other.
Library g_Libraries[] = {
    {"libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR), LIBAVUTIL_VERSION_MAJOR},
    {"libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR), LIBSWSCALE_VERSION_MAJOR},
    {"libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR), LIBAVCODEC_VERSION_MAJOR},
    {"libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR), LIBAVFORMAT_VERSION_MAJOR},
};
enum { avutil, swscale, avcodec, avformat };

FfmpegLibrary g_Table;
bool g_Loaded = false;

std::string& Folder() {
    static auto* folder = new std::string;
    return *folder;
}

void Unload() {
    for (Library& l : g_Libraries)
        if (l.handle != nullptr) {
            dlclose(l.handle);
            l.handle = nullptr;
        }
    g_Table = FfmpegLibrary{};
}

bool Fail(std::string* error, const std::string& reason) {
    if (error != nullptr) *error = reason;
    Unload();
    return false;
}

template <class T>
bool Resolve(Library& l, const char* name, T& out, std::string* error) {
    out = reinterpret_cast<T>(dlsym(l.handle, name));
    return out != nullptr || Fail(error, std::string(l.file) + " has no " + name);
}

bool Load(std::string* error) {
    for (Library& l : g_Libraries) {
        const std::string path = Folder().empty() ? std::string(l.file) : Folder() + "/" + l.file;
        l.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (l.handle == nullptr) {
            const char* why = dlerror();
            return Fail(error, why != nullptr ? why : path + " cannot be loaded");
        }
    }
#define QUARN_FFMPEG_RESOLVE(library, name)                                                                    \
    if (!Resolve(g_Libraries[library], #name, g_Table.name, error)) return false;
    QUARN_FFMPEG_FUNCTIONS(QUARN_FFMPEG_RESOLVE)
#undef QUARN_FFMPEG_RESOLVE
    const unsigned versions[] = {g_Table.avutil_version(), g_Table.swscale_version(), g_Table.avcodec_version(),
                                 g_Table.avformat_version()};
    for (int i = 0; i < 4; ++i)
        if (AV_VERSION_MAJOR(versions[i]) != g_Libraries[i].major)
            return Fail(error, std::string(g_Libraries[i].file) + " is of version " +
                                   std::to_string(AV_VERSION_MAJOR(versions[i])) + ", not " +
                                   std::to_string(g_Libraries[i].major));
    // The device answers with errors of its own; FFmpeg's messages are not shown.
    g_Table.av_log_set_level(AV_LOG_QUIET);
    return true;
}

} // namespace

const FfmpegLibrary* LoadFfmpegLibrary(std::string* error) {
    if (!g_Loaded) g_Loaded = Load(error);
    return g_Loaded ? &g_Table : nullptr;
}

void MciSetFfmpegFolder(const char* folder) {
    if (!g_Loaded) Folder() = folder != nullptr ? folder : "";
}

} // namespace plat
