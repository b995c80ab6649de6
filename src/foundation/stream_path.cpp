/*
 * Picks a stream class by scanning the path backwards for a marker character; the stream is only
 * constructed here, not opened.
 */
#include "foundation/stream_path.h"

#include "foundation/doc_file_path_stream.h"
#include "foundation/file_stream.h"
#include "foundation/resource_stream.h"

#include <cstring>
#include <new>

QVCByteStream* CreateStreamForPath(const char* path, const char** extension) {
    if (path == nullptr || *path == 0) return nullptr;
    // In "a\b!c" the '!' is met before the '\', so the compound-file member stream is chosen.
    for (const char* p = path + std::strlen(path); p-- != path;) {
        if (*p == '\\') return new (std::nothrow) QVCFileStream;
        if (*p == '!') return new (std::nothrow) QVCDocFilePathStream;
        if (*p == '@') {
            const char* dot = std::strrchr(path, '.');
            if (dot && extension) *extension = dot + 1;
            return new (std::nothrow) QVCResourceStream;
        }
    }
    return nullptr;
}
