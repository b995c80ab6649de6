/*
 * Builds integers from bytes stored lowest first, whatever the host's byte order or alignment.
 */
#pragma once

#include "foundation/types.h"

// Little-endian values in file data.
inline u16 LittleEndian16(const u8* p) {
    return static_cast<u16>(p[0] | (p[1] << 8));
}

inline u32 LittleEndian32(const u8* p) {
    return p[0] | (u32{p[1]} << 8) | (u32{p[2]} << 16) | (u32{p[3]} << 24);
}
