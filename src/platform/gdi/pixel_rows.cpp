/*
 * Copies 8-bit rows but leaves out the pixels of a key value. CopyKeyedRows chooses between steps
 * of 32 and 16 bytes by a processor check made once at start-up. Both run the same templates,
 * which are inlined so that the wide version is built with AVX2 instructions.
 */
#include "platform/gdi/pixel_rows.h"

#include <cstring>

namespace plat {

namespace {

using Bytes16 = u8 __attribute__((vector_size(16)));
using Bytes32 = u8 __attribute__((vector_size(32)));

// Where the source byte is the key the destination byte stays; whole vectors at a time, then byte by byte.
template <class Bytes>
[[gnu::always_inline]] inline void KeyRow(u8* dest, const u8* source, u32 n, u8 key) {
    const Bytes keys = Bytes{} + key;
    u32 x = 0;
    for (; x + sizeof(Bytes) <= n; x += sizeof(Bytes)) {
        Bytes s, d;
        // Loading through memcpy lets rows start at any address.
        std::memcpy(&s, source + x, sizeof s);
        std::memcpy(&d, dest + x, sizeof d);
        // The comparison gives 0xFF where the bytes are equal and 0 elsewhere: with key 0, source
        // 0 7 over destination 9 9 gives 9 7.
        const auto keep = reinterpret_cast<Bytes>(s == keys);
        const Bytes out = (d & keep) | (s & ~keep);
        std::memcpy(dest + x, &out, sizeof out);
    }
    // Takes the rest without touching bytes past the row: a width of 37 leaves 5 after two 16-byte
    // steps.
    for (; x < n; ++x) {
        const u8 v = source[x];
        if (v != key) dest[x] = v;
    }
}

template <class Bytes>
[[gnu::always_inline]] inline void KeyRows(u8* dest, std::ptrdiff_t destStep, const u8* source,
                                           std::ptrdiff_t sourceStep, u32 width, u32 height, u8 key) {
    for (u32 y = 0; y < height; ++y, dest += destStep, source += sourceStep)
        KeyRow<Bytes>(dest, source, width, key);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUARN_WIDE_ROWS 1
// Thirty-two bytes a step where the processor has the instructions for it.
[[gnu::target("avx2")]] void KeyRows32(u8* dest, std::ptrdiff_t destStep, const u8* source,
                                       std::ptrdiff_t sourceStep, u32 width, u32 height, u8 key) {
    KeyRows<Bytes32>(dest, destStep, source, sourceStep, width, height, key);
}
const bool g_Wide = __builtin_cpu_supports("avx2");
#endif

} // namespace

void CopyKeyedRows(u8* dest, std::ptrdiff_t destStep, const u8* source, std::ptrdiff_t sourceStep, u32 width,
                   u32 height, u8 key) {
#ifdef QUARN_WIDE_ROWS
    if (g_Wide) {
        KeyRows32(dest, destStep, source, sourceStep, width, height, key);
        return;
    }
#endif
    KeyRows<Bytes16>(dest, destStep, source, sourceStep, width, height, key);
}

} // namespace plat
