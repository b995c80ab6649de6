#include "graphics/pixel_loops.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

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

namespace {

// One step of the register: a shift right, the taps added when the bit shifted out was set.
u32 RegisterStep(u32 s, u32 taps) {
    return (s >> 1) ^ (taps & (0u - (s & 1)));
}

} // namespace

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
        for (int k = 0; k < 8; ++k) ahead[k][b] = s = RegisterStep(s, taps);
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
            state = RegisterStep(state, taps);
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

namespace {

// kLaneSteps steps of the register at once: the steps are linear, so the state that many steps on is the sum
// of what each set bit of the state becomes, looked up a byte at a time.
constexpr u32 kLaneSteps = 32;
constexpr u32 kBlockSteps = kLaneSteps * 8; // eight lanes of kLaneSteps

struct LaneJump {
    u32 byte[4][256];
    explicit LaneJump(u32 taps) {
        u32 column[32];
        for (int b = 0; b < 32; ++b) {
            u32 v = u32{1} << b;
            for (u32 k = 0; k < kLaneSteps; ++k)
                v = RegisterStep(v, taps);
            column[b] = v;
        }
        for (auto& table : byte) {
            const int q = static_cast<int>(&table - byte);
            table[0] = 0;
            for (u32 x = 1; x < 256; ++x)
                table[x] = table[x & (x - 1)] ^ column[8 * q + __builtin_ctz(x)];
        }
    }
    u32 operator()(u32 s) const {
        return byte[0][s & 0xFF] ^ byte[1][s >> 8 & 0xFF] ^ byte[2][s >> 16 & 0xFF] ^ byte[3][s >> 24];
    }
};

using Lanes4 = u32 __attribute__((vector_size(16)));

// The walk from 1 into order, false when it does not come back to 1 within 2^k steps for a k-bit register.
bool Walk(u32 count, u32 taps, std::vector<u32>& order) {
    int bits = 0;
    for (u32 v = 1 | taps; v; v >>= 1)
        ++bits;
    u64 budget = u64{1} << bits;
    u32 state = 1;
    // Whole blocks of steps, eight lanes walking the eight stretches of a block side by side, while no
    // block can hold the state 1; the block that does is walked again one step at a time.
    const LaneJump jump(taps);
    const Lanes4 tapLanes = Lanes4{} + taps, oneLanes = Lanes4{} + 1;
    u32 block[kBlockSteps];
    u32 at[kBlockSteps];
    while (budget >= kBlockSteps) {
        u32 start[8];
        start[0] = state;
        for (int j = 1; j < 8; ++j)
            start[j] = jump(start[j - 1]);
        Lanes4 low, high;
        std::memcpy(&low, start, sizeof low);
        std::memcpy(&high, start + 4, sizeof high);
        Lanes4 one = {};
        for (u32 i = 0; i < kLaneSteps; ++i) {
            low = (low >> 1) ^ (tapLanes & (Lanes4{} - (low & 1)));
            high = (high >> 1) ^ (tapLanes & (Lanes4{} - (high & 1)));
            std::memcpy(block + 8 * i, &low, sizeof low);
            std::memcpy(block + 8 * i + 4, &high, sizeof high);
            one |= reinterpret_cast<Lanes4>(low == oneLanes) | reinterpret_cast<Lanes4>(high == oneLanes);
        }
        if ((one[0] | one[1] | one[2] | one[3]) != 0) break;
        // The block's steps in the walk's order: lane j's i-th step is step 32 j + i.
        u32 k = 0;
        for (u32 j = 0; j < 8; ++j)
            for (u32 i = 0; i < kLaneSteps; ++i) {
                const u32 x = block[8 * i + j];
                at[k] = x;
                k += x < count ? 1 : 0;
            }
        order.insert(order.end(), at, at + k);
        budget -= kBlockSteps;
        state = high[3];
    }
    while (budget-- > 0) {
        state = RegisterStep(state, taps);
        if (state < count) order.push_back(state);
        if (state == 1) return true;
    }
    return false;
}

// The last two index lists made, by the numbers they were made from.
template <std::size_t N>
class KeptLists {
public:
    using Key = std::array<u32, N>;
    std::shared_ptr<const std::vector<u32>> Find(const Key& key) const {
        for (const Kept& k : m_Kept)
            if (k.list != nullptr && k.key == key) return k.list;
        return nullptr;
    }
    void Keep(const Key& key, std::shared_ptr<const std::vector<u32>> list) {
        m_Kept[m_Next] = {key, std::move(list)};
        m_Next = (m_Next + 1) % 2;
    }

private:
    struct Kept {
        Key key{};
        std::shared_ptr<const std::vector<u32>> list;
    };
    Kept m_Kept[2];
    int m_Next = 0;
};

} // namespace

std::shared_ptr<const std::vector<u32>> DissolveOrder(i32 pixelCount, u32 taps) {
    static KeptLists<2> kept;
    const u32 count = pixelCount > 0 ? static_cast<u32>(pixelCount) : 0;
    if (auto order = kept.Find({count, taps})) return order;
    if (taps == 0) return nullptr; // a register without taps never comes back
    std::shared_ptr<std::vector<u32>> order;
    try {
        order = std::make_shared<std::vector<u32>>();
        order->reserve(count);
        if (!Walk(count, taps, *order)) return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    kept.Keep({count, taps}, order);
    return order;
}

std::shared_ptr<const std::vector<u32>> DissolveFrames(i32 pixelCount, u32 taps, u32 perFrame) {
    static KeptLists<3> kept;
    const u32 count = pixelCount > 0 ? static_cast<u32>(pixelCount) : 0;
    if (auto frames = kept.Find({count, taps, perFrame})) return frames;
    const std::shared_ptr<const std::vector<u32>> order = DissolveOrder(pixelCount, taps);
    if (order == nullptr) return nullptr;
    const std::size_t size = order->size();
    const std::size_t step = perFrame == 0 ? std::max<std::size_t>(size, 1) : perFrame;
    std::shared_ptr<std::vector<u32>> frames;
    try {
        // A counting sort by frame: each index gets its frame, then the indexes go up into their frames.
        constexpr u32 kUnvisited = ~u32{0};
        std::vector<u32> frameOf(count, kUnvisited);
        for (std::size_t p = 0; p < size; ++p) frameOf[(*order)[p]] = static_cast<u32>(p / step);
        std::vector<std::size_t> fill((size + step - 1) / step);
        for (std::size_t f = 0; f < fill.size(); ++f) fill[f] = f * step;
        frames = std::make_shared<std::vector<u32>>(size);
        for (u32 index = 0; index < count; ++index)
            if (frameOf[index] != kUnvisited) (*frames)[fill[frameOf[index]]++] = index;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    kept.Keep({count, taps, perFrame}, frames);
    return frames;
}

void CopyAtIndexes(const u8* source, u8* destination, const u32* indexes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        destination[indexes[i]] = source[indexes[i]];
}
