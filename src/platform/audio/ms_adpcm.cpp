/*
 * Turns Microsoft ADPCM blocks into PCM. A format record is first checked and unpacked, and its
 * coefficient pairs then drive the decoder. Each block stands alone: its header sets up the state
 * per channel, and every following nibble yields one sample and updates that state. The size
 * function counts frames by the same rules as the decoder, so a caller can allocate the target
 * before decoding to 16 bits.
 */
#include "platform/audio/ms_adpcm.h"

#include <algorithm>

namespace plat {
namespace {

u16 LittleEndian16(const u8* p) {
    return static_cast<u16>(p[0] | (p[1] << 8));
}

// Factors in 1/256, indexed by the raw nibble, so entries 8 to 15 belong to -8 to -1. Small
// nibbles shrink the step (230/256), and -8 triples it (768/256).
constexpr i32 kAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                 768, 614, 512, 409, 307, 230, 230, 230};
constexpr i32 kMinDelta = 16;
constexpr i32 kMaxDelta = 0x7fffffff / 768; // keeps the next adaptation in range

// Decoder state of one channel within one block; m_S1 is the latest sample and m_S2 the one before
// it.
struct Channel {
    i32 m_C1 = 0;
    i32 m_C2 = 0;
    i32 m_Delta = 0;
    i32 m_S1 = 0;
    i32 m_S2 = 0;

    // Predicts from the last two samples and adds the signed nibble times the step. With
    // coefficients 256 and 0, m_S1 100, delta 16 and nibble 15 (-1), the sample is 100 - 16 = 84;
    // the delta becomes 230 * 16 >> 8 = 14 and is raised to 16. The nibble must be below 16, as it
    // indexes the table.
    i32 Next(u32 nibble) {
        const i32 signedNibble = nibble >= 8 ? static_cast<i32>(nibble) - 16 : static_cast<i32>(nibble);
        i32 sample = ((m_S1 * m_C1 + m_S2 * m_C2) >> 8) + signedNibble * m_Delta;
        sample = std::clamp(sample, -32768, 32767);
        m_S2 = m_S1;
        m_S1 = sample;
        m_Delta = std::clamp((kAdaptation[nibble] * m_Delta) >> 8, kMinDelta, kMaxDelta);
        return sample;
    }
};

// Writes one sample; false when the target is full.
bool Put(i32 sample, u8* target, u32 capacity, u16 outBits, u32& at) {
    if (outBits == 8) {
        if (capacity - at < 1) return false;
        // Signed 16-bit to unsigned 8-bit: -32768 gives 0, 0 gives 128 and 32767 gives 255.
        target[at++] = static_cast<u8>((sample >> 8) + 128);
        return true;
    }
    // Refuses rather than writing half a sample. The subtraction cannot wrap because at never
    // passes capacity.
    if (capacity - at < 2) return false;
    target[at++] = static_cast<u8>(sample & 0xff);
    target[at++] = static_cast<u8>((sample >> 8) & 0xff);
    return true;
}

// The same conversion as Put without the room check, so the caller must have proved that the
// sample fits.
template <bool Eight>
u8* Store(u8* out, i32 sample) {
    if constexpr (Eight) {
        *out = static_cast<u8>((sample >> 8) + 128);
        return out + 1;
    } else {
        out[0] = static_cast<u8>(sample & 0xff);
        out[1] = static_cast<u8>((sample >> 8) & 0xff);
        return out + 2;
    }
}

// The nibbles of a whole block into a target known to hold them: high nibble first, channels alternating.
template <bool Stereo, bool Eight>
u8* DecodeNibbles(const u8* nibbleBytes, u32 nibbles, Channel* state, u8* out) {
    const u8* q = nibbleBytes;
    for (u32 n = 0; n + 1 < nibbles; n += 2) {
        const u8 b = *q++;
        out = Store<Eight>(out, state[0].Next(b >> 4));
        out = Store<Eight>(out, state[Stereo ? 1 : 0].Next(b & 0x0f));
    }
    // An odd count arises only in mono, since stereo counts are doubled; the low nibble of the
    // last byte is then unused.
    if (nibbles & 1) out = Store<Eight>(out, state[0].Next(*q >> 4));
    return out;
}

} // namespace

bool ReadMsAdpcmFormat(const u8* record, u32 length, MsAdpcmFormat& format) {
    constexpr u32 kHeader = 18 + 4; // WAVEFORMATEX, samples per block, coefficient count
    if (!record || length < kHeader || LittleEndian16(record) != 2) return false;
    format.m_Channels = LittleEndian16(record + 2);
    format.m_BlockAlign = LittleEndian16(record + 12);
    const u16 extension = LittleEndian16(record + 16);
    format.m_SamplesPerBlock = LittleEndian16(record + 18);
    // Keeping the low byte limits the count to 255, which fits the 256 rows of m_Coef.
    format.m_CoefCount = static_cast<u16>(LittleEndian16(record + 20) & 0xff);
    if (format.m_Channels < 1 || format.m_Channels > 2 || format.m_SamplesPerBlock < 2 ||
        format.m_CoefCount < 1)
        return false;
    // A block header takes 7 bytes per channel: one for the predictor and two each for the delta
    // and the two samples.
    if (format.m_BlockAlign < 7u * format.m_Channels) return false;
    // Seven pairs need 4 + 28 = 32 bytes of extension. Both the declared extension and the real
    // length must cover them before the loop reads any.
    const u32 needed = 4u + 4u * format.m_CoefCount;
    if (extension < needed || length < 18u + needed) return false;
    for (u32 i = 0; i < format.m_CoefCount; ++i) {
        format.m_Coef[i][0] = static_cast<i16>(LittleEndian16(record + kHeader + 4 * i));
        format.m_Coef[i][1] = static_cast<i16>(LittleEndian16(record + kHeader + 4 * i + 2));
    }
    return true;
}

bool DecodeMsAdpcmBlocks(const MsAdpcmFormat& format, const u8* source, u32 size, u8* target, u32 capacity,
                   u16 outBits, u32& produced) {
    produced = 0;
    const u32 channels = format.m_Channels;
    if (channels < 1 || channels > 2 || format.m_SamplesPerBlock < 2 || format.m_BlockAlign < 7 * channels)
        return false;
    u32 at = 0;
    bool full = false;
    // The subtraction stays valid because a block cut short by the end of the data leaves the loop
    // before block is advanced past size.
    for (u32 block = 0; !full && size - block >= 7 * channels; block += format.m_BlockAlign) {
        const u8* p = source + block;
        const u32 blockEnd = std::min<u32>(format.m_BlockAlign, size - block);
        Channel state[2];
        for (u32 c = 0; c < channels; ++c) {
            // Header fields are grouped by kind, not by channel. In stereo, bytes 0-1 are
            // predictors, 2-5 deltas, 6-9 the newer samples, 10-13 the older ones, and nibbles
            // start at 14.
            const u8 predictor = p[c];
            if (predictor >= format.m_CoefCount) {
                produced = 0;
                return false;
            }
            state[c].m_C1 = format.m_Coef[predictor][0];
            state[c].m_C2 = format.m_Coef[predictor][1];
            // As the block gives it: the least delta bounds only what adaptation makes of it.
            state[c].m_Delta = static_cast<i16>(LittleEndian16(p + channels + 2 * c));
            state[c].m_S1 = static_cast<i16>(LittleEndian16(p + 3 * channels + 2 * c));
            state[c].m_S2 = static_cast<i16>(LittleEndian16(p + 5 * channels + 2 * c));
        }
        // The older sample comes first in time, so m_S2 goes out for all channels before m_S1.
        for (u32 c = 0; c < channels && !full; ++c)
            full = !Put(state[c].m_S2, target, capacity, outBits, at);
        for (u32 c = 0; c < channels && !full; ++c)
            full = !Put(state[c].m_S1, target, capacity, outBits, at);
        u32 offset = 7 * channels;
        const u32 nibbles = (format.m_SamplesPerBlock - 2u) * channels;
        const u32 bytesOut = outBits == 8 ? 1u : 2u;
        // Taken only when every nibble is in the data and every sample fits the target; 498
        // nibbles need 249 bytes. Otherwise the checked loop below decodes as far as it can.
        if (!full && (nibbles + 1) / 2 <= blockEnd - offset && u64{nibbles} * bytesOut <= capacity - at) {
            // The block and its samples fit: no bounds to check sample by sample.
            u8* out = target + at;
            const u8* q = p + offset;
            if (channels == 2)
                out = outBits == 8 ? DecodeNibbles<true, true>(q, nibbles, state, out)
                                   : DecodeNibbles<true, false>(q, nibbles, state, out);
            else
                out = outBits == 8 ? DecodeNibbles<false, true>(q, nibbles, state, out)
                                   : DecodeNibbles<false, false>(q, nibbles, state, out);
            at = static_cast<u32>(out - target);
            if (blockEnd < format.m_BlockAlign) break;
            continue;
        }
        for (u32 n = 0; n < nibbles && !full; ++n) {
            // A new byte is needed only on even nibbles; the offset moves on after the low half
            // has been used.
            if (n % 2 == 0 && offset >= blockEnd) break;
            const u32 nibble = n % 2 == 0 ? p[offset] >> 4 : p[offset++] & 0x0f;
            full = !Put(state[n % channels].Next(nibble), target, capacity, outBits, at);
        }
        if (blockEnd < format.m_BlockAlign) break;
    }
    // Whole frames only.
    const u32 frame = channels * (outBits == 8 ? 1u : 2u);
    // A target that fills between left and right leaves half a frame: 10 bytes of 16-bit stereo
    // are reported as 8.
    produced = at - at % frame;
    return true;
}

u32 MsAdpcmDecodedSize(const MsAdpcmFormat& format, u32 size) {
    const u32 channels = format.m_Channels;
    if (channels < 1 || channels > 2 || format.m_BlockAlign < 7 * channels || format.m_SamplesPerBlock < 2)
        return 0;
    // A block gives its two header samples and as many more as it has nibbles for, up to the format's count.
    const auto framesOf = [&](u32 bytes) {
        // A mono block of 256 bytes has 249 * 2 = 498 nibbles, so with 500 samples per block it
        // gives 2 + 498 = 500 frames. In stereo two nibbles make one frame.
        return 2 + std::min<u64>(format.m_SamplesPerBlock - 2u, u64{bytes - 7 * channels} * 2 / channels);
    };
    const u32 whole = size / format.m_BlockAlign;
    u64 frames = u64{whole} * framesOf(format.m_BlockAlign);
    const u32 rest = size % format.m_BlockAlign;
    // A remainder too short for its header adds nothing, matching the decoder's loop condition.
    if (rest >= 7 * channels) frames += framesOf(rest);
    // Two bytes per sample; a total beyond 32 bits is capped instead of wrapping to a small size.
    return static_cast<u32>(std::min<u64>(frames * channels * 2, 0xffffffffu));
}

} // namespace plat
