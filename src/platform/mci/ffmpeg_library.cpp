/*
 * Fills one process-wide table of FFmpeg function pointers from shared libraries opened at run
 * time. LoadFfmpegLibrary hands Resolve to the loader; Resolve looks up each function, compares
 * versions, sets the log level and block limit, and then publishes the table. The enum, kMajors
 * and the file names share one order, because the same index selects from all three.
 */
#include "platform/mci/ffmpeg_library.h"

#include "platform/kernel/shared_library.h"
#include "platform/mci/mci.h"

extern "C" {
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/version.h>
#include <libswscale/version.h>
}

namespace plat {

namespace {

// In the order they depend on each other, by the major versions of the headers.
enum { avutil, swscale, avcodec, avformat };
const unsigned kMajors[] = {LIBAVUTIL_VERSION_MAJOR, LIBSWSCALE_VERSION_MAJOR, LIBAVCODEC_VERSION_MAJOR,
                            LIBAVFORMAT_VERSION_MAJOR};

SharedLibraries& Libraries() {
    // AV_STRINGIFY expands the macro before quoting it, so a major of 58 gives "libavutil.so.58".
    // The object is never deleted, so no exit-time destructor runs on it.
    static auto* libraries = new SharedLibraries{"libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
                                                 "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
                                                 "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
                                                 "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR)};
    return *libraries;
}

FfmpegLibrary g_Table;

// Works on a local table, so a failure partway leaves g_Table as it was.
bool Resolve(SharedLibraries& libraries, std::string* error) {
    FfmpegLibrary t;
#define QUARN_FFMPEG_RESOLVE(library, name)                                                                  \
    if (!libraries.Find(library, #name, &t.name, error)) return false;
    QUARN_FFMPEG_FUNCTIONS(QUARN_FFMPEG_RESOLVE)
#undef QUARN_FFMPEG_RESOLVE
    const unsigned versions[] = {t.avutil_version(), t.swscale_version(), t.avcodec_version(),
                                 t.avformat_version()};
    // The major sits above the low 16 bits: 60.3.100 is packed as 3933028, which shifts down to
    // 60.
    for (int i = 0; i < 4; ++i)
        if (AV_VERSION_MAJOR(versions[i]) != kMajors[i])
            return SharedLibraries::Fail(error, std::string(libraries.File(i)) + " is of version " +
                                                    std::to_string(AV_VERSION_MAJOR(versions[i])) + ", not " +
                                                    std::to_string(kMajors[i]));
    // The device answers with errors of its own; FFmpeg's messages are not shown.
    t.av_log_set_level(AV_LOG_QUIET);
    t.av_max_alloc(kFfmpegLargestBlock);
    g_Table = t;
    return true;
}

} // namespace

// Successful calls return the same address, which callers must not free.
const FfmpegLibrary* LoadFfmpegLibrary(std::string* error) {
    return Libraries().Load(Resolve, error) ? &g_Table : nullptr;
}

void MciSetFfmpegFolder(const char* folder) {
    Libraries().SetFolder(folder);
}

} // namespace plat
