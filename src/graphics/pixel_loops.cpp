#include "graphics/pixel_loops.h"

#include <cstring>

namespace {

// The source of a run-length stream, read only within its size.
struct Source {
    const u8* p;
    const u8* end;
    bool Next(u8& b) {
        if (p >= end) return false;
        b = *p++;
        return true;
    }
};

// Writes within the output only; a write past it marks the data as overrunning.
struct Output {
    u8* base;
    u64 pos;
    u64 size;
    bool overrun = false;
    void Put(u8 v) {
        if (pos < size) base[pos] = v;
        else overrun = true;
        ++pos;
    }
    void Fill(u8 v, u64 n) {
        const u64 room = pos < size ? size - pos : 0;
        if (n > room) overrun = true;
        std::memset(base + pos, v, n < room ? n : room);
        pos += n;
    }
};

} // namespace

bool RleDecode(const u8* source, u32 sourceSize, i32 outputSize, u8* output) {
    if (outputSize <= 0) return outputSize == 0;
    Source in{source, source + sourceSize};
    Output out{output, 0, static_cast<u64>(outputSize)};
    u8 c;
    while (out.pos < out.size && in.Next(c)) {
        if (c & 0x80) {
            const u32 n = c & 0x7F;
            const u64 room = out.size - out.pos;
            const u64 available = static_cast<u64>(in.end - in.p);
            const u64 copied = n < room ? (n < available ? n : available) : (room < available ? room : available);
            std::memcpy(out.base + out.pos, in.p, copied);
            in.p += copied;
            out.pos += copied;
            if (copied < n) return false;
        } else {
            u8 v;
            if (!in.Next(v)) return false;
            out.Fill(v, c);
            if (out.overrun) return false;
        }
    }
    return out.pos == out.size;
}

bool RleDecodeTransparent(const u8* source, u32 sourceSize, u32 outputSize, u8* output, u8 transparent) {
    Source in{source, source + sourceSize};
    Output out{output, 0, outputSize};
    u8 c;
    while (out.pos < out.size && in.Next(c)) {
        if (c & 0x80) {
            for (u32 i = c & 0x7F; i > 0; --i) {
                u8 v;
                if (!in.Next(v)) return false;
                if (v == transparent) ++out.pos;
                else out.Put(v);
            }
        } else {
            u8 v;
            if (!in.Next(v)) return false;
            if (v == transparent) out.pos += c;
            else out.Fill(v, c);
        }
        if (out.overrun || out.pos > out.size) return false;
    }
    return out.pos == out.size;
}

namespace {

// The padded variants share their walk; transparent is -1 when every pixel is written.
bool DecodeRows(const u8* source, u32 sourceSize, u64 outputSize, u8* output, u16 rowWidth, int transparent) {
    if (rowWidth == 0) return false;
    Source in{source, source + sourceSize};
    Output out{output, 0, outputSize};
    const i32 width = rowWidth;
    i32 left = width;
    // One pixel of a literal run or the odd pixel of a repeat run.
    auto single = [&](u8 v) {
        if (static_cast<int>(v) == transparent) ++out.pos;
        else out.Put(v);
        if (--left == 0) {
            out.pos += 2;
            left = width;
        }
    };
    u8 c;
    while (out.pos < out.size && in.Next(c)) {
        if (c & 0x80) {
            for (u32 i = c & 0x7F; i > 0; --i) {
                u8 v;
                if (!in.Next(v)) return false;
                single(v);
            }
        } else {
            u8 v;
            if (!in.Next(v)) return false;
            if (static_cast<int>(v) == transparent) {
                out.pos += c;
                left -= c;
                while (left <= 0) {
                    out.pos += 2;
                    left += width;
                }
            } else {
                if (c & 1) single(v);
                for (u32 pairs = c / 2; pairs > 0; --pairs) {
                    out.Put(v);
                    out.Put(v);
                    left -= 2;
                    if (left <= 0) {
                        // The row is full: one more pair covers the padding.
                        out.Put(v);
                        out.Put(v);
                        left += width;
                    }
                }
            }
        }
        if (out.overrun || out.pos > out.size) return false;
    }
    return out.pos == out.size;
}

} // namespace

bool RleDecodeRows(const u8* source, u32 sourceSize, i32 outputSize, u8* output, u16 rowWidth) {
    if (outputSize <= 0) return outputSize == 0;
    return DecodeRows(source, sourceSize, static_cast<u64>(outputSize), output, rowWidth, -1);
}

bool RleDecodeRowsTransparent(const u8* source, u32 sourceSize, u32 outputSize, u8* output, u16 rowWidth,
                              u8 transparent) {
    return DecodeRows(source, sourceSize, outputSize, output, rowWidth, transparent);
}

bool ExpandRle8(i32 width, u8* output, const u8* source, u32 sourceSize, u32 outputSize, u16 topDown) {
    if (width <= 0) return false;
    const u64 stride = (static_cast<u64>(width) + 3) & ~u64{3};
    const u64 rows = outputSize / stride;
    const u8* const start = source;
    const u8* const end = source + sourceSize;
    u64 row = 0;
    u64 x = 0;
    auto rowStart = [&](u64 r) { return topDown ? output + outputSize - stride * (r + 1) : output + stride * r; };
    // Pixels past the row's end are dropped; a row beyond the picture ends the expansion.
    auto put = [&](const u8* pixels, u8 value, u64 n) {
        if (row >= rows) return false;
        u8* line = rowStart(row);
        const u64 room = x < stride ? stride - x : 0;
        const u64 k = n < room ? n : room;
        if (pixels) std::memcpy(line + x, pixels, k);
        else std::memset(line + x, value, k);
        x += n;
        return true;
    };
    while (end - source >= 2) {
        const u8 n = source[0];
        const u8 v = source[1];
        source += 2;
        if (n != 0) {
            if (!put(nullptr, v, n)) return false;
            continue;
        }
        switch (v) {
        case 0: // end of line
            ++row;
            x = 0;
            break;
        case 1: // end of bitmap
            return true;
        case 2: // delta
            if (end - source < 2) return false;
            x += source[0];
            row += source[1];
            source += 2;
            break;
        default: // absolute run, padded to an even offset from the start of the data
            if (static_cast<u64>(end - source) < v) return false;
            if (!put(source, 0, v)) return false;
            source += v;
            if ((source - start) & 1) {
                if (source == end) return false;
                ++source;
            }
            break;
        }
    }
    return false;
}

u32 DissolveStep(const u8* source, u8* destination, i32 pixelCount, u32 state, u32 taps, u32 n, i16 width) {
    (void)width; // the index is the state itself; the width only split it into row and column
    if (state == 0) return state; // a register at 0 never moves
    // A register of k bits that has not come back to 1 within 2^k steps never will.
    int bits = 0;
    for (u32 v = state | taps; v; v >>= 1) ++bits;
    u64 budget = u64{1} << bits;
    const u32 count = pixelCount > 0 ? static_cast<u32>(pixelCount) : 0;
    // n of 0 wraps round on the first copy: the walk goes on until the register is back at 1.
    u64 left = n == 0 ? u64{1} << 32 : n;
    // Eight steps of the register at once: each of the next eight states is the state shifted, its low byte
    // replaced by what that byte becomes in as many steps (the steps are linear, and the bits above the low
    // byte only shift within eight steps).
    u32 ahead[8][256];
    for (u32 b = 0; b < 256; ++b) {
        u32 s = b;
        for (int k = 0; k < 8; ++k) ahead[k][b] = s = (s >> 1) ^ (taps & (0u - (s & 1)));
    }
    // The register runs ahead a batch at a time and the pixels follow, so that its steps do not wait on
    // the memory.
    u32 batch[256];
    bool done = false;
    while (!done) {
        u32 k = 0;
        // Whole groups of eight while none can end the walk: the budget and the pixels left allow eight
        // more, and none of the eight is the state 1 that ends it.
        while (k + 8 <= 256 && budget >= 8 && left - k >= 8) {
            const u32 high = state & ~0xFFu, low = state & 0xFFu;
            u32 next[8];
            bool last = false;
            for (int i = 0; i < 8; ++i) {
                next[i] = (high >> (i + 1)) ^ ahead[i][low];
                last |= next[i] == 1;
            }
            if (last) break;
            for (int i = 0; i < 8; ++i) {
                batch[k] = next[i];
                k += next[i] < count ? 1 : 0;
            }
            budget -= 8;
            state = next[7];
        }
        done = k == left;
        while (!done && k < 256) {
            if (budget-- == 0) {
                done = true;
                break;
            }
            state = (state >> 1) ^ (taps & (0u - (state & 1)));
            batch[k] = state;
            k += state < count ? 1 : 0;
            if (k == left || state == 1) {
                done = true;
                break;
            }
        }
        for (u32 i = 0; i < k; ++i) destination[batch[i]] = source[batch[i]];
        left -= k;
    }
    return state;
}
