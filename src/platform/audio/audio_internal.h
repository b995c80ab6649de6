#pragma once

#include "platform/audio/audio.h"

#include <mutex>
#include <vector>

// The device's insides, shared by the waveOut streams and the DirectSound buffers.
namespace plat::audio_detail {

// Gains in 16.16 fixed point: kUnity leaves samples exactly as they are.
inline constexpr i32 kUnity = 0x10000;

// One source of sound for the mixer: it adds frames at the device's rate into the accumulator.
class Voice {
public:
    virtual ~Voice() = default;
    // Adds `frames` frames of the device's format into acc (channels interleaved).
    virtual void Mix(i32* acc, u32 frames, const AudioFormat& device) = 0;
    // Output frames until something the clock must not pass (a buffer's end); UINT64_MAX for none.
    virtual u64 FramesToEvent(const AudioFormat&) const { return UINT64_MAX; }
};

// Reads PCM frames of a format: 8-bit unsigned or 16-bit signed, mono or stereo, as 16-bit left and right.
struct PcmReader {
    u16 bits = 16;
    u16 channels = 1;
    u32 FrameBytes() const { return bits / 8u * channels; }
    void Read(const u8* frame, i32* left, i32* right) const {
        if (bits == 8) {
            *left = (static_cast<i32>(frame[0]) - 128) * 256;
            *right = channels == 2 ? (static_cast<i32>(frame[1]) - 128) * 256 : *left;
        } else {
            *left = static_cast<i16>(frame[0] | (frame[1] << 8));
            *right = channels == 2 ? static_cast<i16>(frame[2] | (frame[3] << 8)) : *left;
        }
    }
};

// Steps through a source at its rate for each device frame: 32.32 fixed point, so that equal rates step
// by exactly one frame.
struct RateStep {
    u64 step = u64{1} << 32;
    u64 fraction = 0;
    void Set(u32 sourceRate, u32 deviceRate) {
        step = deviceRate ? (u64{sourceRate} << 32) / deviceRate : u64{1} << 32;
    }
    // Whole source frames to move after one device frame.
    u32 Advance() {
        fraction += step;
        const u32 whole = static_cast<u32>(fraction >> 32);
        fraction &= 0xffffffffu;
        return whole;
    }
    // Device frames needed to move n source frames.
    u64 DeviceFramesFor(u64 n) const {
        if (n == 0) return 0;
        const u64 need = (n << 32) - fraction;
        return (need + step - 1) / step;
    }
};

// Adds one source frame with gains into a device frame.
inline void AddFrame(i32* acc, u16 deviceChannels, i32 left, i32 right, i32 leftGain, i32 rightGain) {
    const i32 l = static_cast<i32>((i64{left} * leftGain) >> 16);
    const i32 r = static_cast<i32>((i64{right} * rightGain) >> 16);
    if (deviceChannels == 2) {
        acc[0] += l;
        acc[1] += r;
    } else {
        acc[0] += (l + r) / 2;
    }
}

// The lock over every stream, buffer and the mixer.
std::recursive_mutex& DeviceLock();
// Starts the device with the defaults when it is not running; false when it cannot.
bool EnsureAudio();
void AddVoice(Voice* voice);
void RemoveVoice(Voice* voice);
// Plays up to the clock's now (with the device lock held).
void RenderNow();
const AudioFormat& DeviceFormat();

} // namespace plat::audio_detail
