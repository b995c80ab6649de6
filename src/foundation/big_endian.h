#pragma once

#include "foundation/types.h"

// Big-endian values in file data.
inline u32 BigEndian32(const u8* p) {
    return (u32{p[0]} << 24) | (u32{p[1]} << 16) | (u32{p[2]} << 8) | p[3];
}
