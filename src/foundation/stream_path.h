#pragma once

#include "foundation/byte_stream.h"

// The stream for a path, chosen by the last '\', '!' or '@' in it: a file stream, a compound-file member
// stream, or a resource stream (whose extension, the text after the path's last '.', is then put in
// extension when there is one). Null for an empty path, a bare name, or when the stream cannot be made.
// The caller opens the stream with OpenPath and owns it.
QVCByteStream* CreateStreamForPath(const char* path, const char** extension);
