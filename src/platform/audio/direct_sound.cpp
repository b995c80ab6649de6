/*
 * Plays DirectSound buffers in software. Each buffer owns a block of PCM memory and is also a
 * voice that the shared mixer asks for frames, while the device object creates buffers and
 * destroys those still alive when it is released. Lock hands out pointers straight into the memory
 * that Mix reads, so writes need no later copy. Calls that change playback take the device lock
 * and then call RenderNow before touching state, so sound up to that moment is mixed with the old
 * settings.
 */
#include "platform/audio/audio_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace plat {

using namespace audio_detail;

namespace {

constexpr u32 kMaxBufferBytes = 64u << 20;
constexpr u32 kWriteLeadMs = 10; // the write cursor runs this far ahead of the play cursor

// Read only when a device is created; devices and buffers that already exist carry on when it
// changes.
bool g_Available = true;

// Hundredths of a decibel as a 16.16 gain.
i32 GainOfCentibels(i32 centibels) {
    if (centibels >= 0) return kUnity;
    // The lowest volume must be true silence; the formula below would give 0.66 at -10000, which
    // rounds to 1.
    if (centibels <= DSBVOLUME_MIN) return 0;
    // Dividing by 2000 turns hundredths of a decibel into a power of ten for amplitude: -2000 is
    // -20 dB, so 0.1 * 65536 rounds to 6554.
    return static_cast<i32>(std::lround(std::pow(10.0, centibels / 2000.0) * kUnity));
}

class SoftBuffer;

class SoftDirectSound final : public DirectSound {
public:
    HResult CreateSoundBuffer(const DsBufferDesc* desc, DirectSoundBuffer** out, void* outer) override;
    HResult SetCooperativeLevel(WindowHandle window, u32 level) override;
    u32 Release() override;
    void Forget(SoftBuffer* buffer);

private:
    // Live buffers in creation order. SoftBuffer::Release takes its own entry out through Forget,
    // so no dead pointer stays here.
    std::vector<SoftBuffer*> m_Buffers;
};

class SoftBuffer final : public DirectSoundBuffer, public Voice {
public:
    HResult GetCurrentPosition(u32* play, u32* write) override;
    HResult Lock(u32 offset, u32 bytes, void** p1, u32* n1, void** p2, u32* n2, u32 flags) override;
    HResult Unlock(void* p1, u32 n1, void* p2, u32 n2) override;
    HResult Play(u32, u32, u32 flags) override;
    HResult SetCurrentPosition(u32 position) override;
    HResult SetVolume(i32 volume) override;
    HResult SetPan(i32 pan) override;
    HResult Stop() override;
    u32 Release() override;
    void Mix(i32* acc, u32 frames, const AudioFormat& device) override;
    void UpdateGains();

    SoftDirectSound* owner = nullptr;
    std::vector<u8> memory;
    PcmReader reader;
    u32 rate = 0;
    u32 caps = 0;
    RateStep step;
    // Always the start of a frame and below memory.size(), which lets Mix read a whole frame here
    // without a bounds check.
    u32 cursor = 0; // bytes
    bool playing = false;
    bool looping = false;
    i32 volume = 0;
    i32 pan = 0;
    i32 leftGain = kUnity;
    i32 rightGain = kUnity;
};

HResult SoftDirectSound::SetCooperativeLevel(WindowHandle, u32 level) {
    // The level is only range-checked. Neither it nor the window is kept, so playback does not
    // depend on this call.
    return level >= 1 && level <= 4 ? DS_OK : DSERR_INVALIDPARAM;
}

HResult SoftDirectSound::CreateSoundBuffer(const DsBufferDesc* desc, DirectSoundBuffer** out, void* outer) {
    if (out == nullptr) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (desc == nullptr || desc->dwSize != 20 || outer != nullptr ||
        desc->lpwfxFormat == nullptr)
        return DSERR_INVALIDPARAM;
    WaveFormatEx f;
    // Copying the record allows the caller's pointer to have any alignment.
    std::memcpy(&f, desc->lpwfxFormat, sizeof f);
    if (f.wFormatTag != WAVE_FORMAT_PCM || (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) ||
        f.nChannels < 1 || f.nChannels > 2 || f.nSamplesPerSec < 100 || f.nSamplesPerSec > 192000 ||
        f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8)
        return DSERR_BADFORMAT;
    // A size in whole frames keeps the last frame complete and lets the cursor wrap without losing
    // its frame alignment.
    if (desc->dwBufferBytes < 4 || desc->dwBufferBytes > kMaxBufferBytes ||
        desc->dwBufferBytes % f.nBlockAlign != 0)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::recursive_mutex> held(DeviceLock());
    if (m_Buffers.size() >= kDirectSoundBuffers) return DSERR_ALLOCATED;
    auto buffer = std::make_unique<SoftBuffer>();
    buffer->owner = this;
    // Silence is the midpoint 0x80 for unsigned 8-bit samples and 0 for signed 16-bit ones.
    buffer->memory.assign(desc->dwBufferBytes, f.wBitsPerSample == 8 ? 0x80 : 0);
    buffer->reader.bits = f.wBitsPerSample;
    buffer->reader.channels = f.nChannels;
    buffer->rate = f.nSamplesPerSec;
    buffer->caps = desc->dwFlags;
    buffer->step.Set(buffer->rate, DeviceFormat().rate);
    // The device list and the mixer keep plain pointers; the caller gets the buffer and ends its
    // life with Release. It stays silent until Play.
    m_Buffers.push_back(buffer.get());
    AddVoice(buffer.get());
    *out = buffer.release();
    return DS_OK;
}

// There is no reference count: one call destroys the device and its remaining buffers, so buffer
// pointers the caller still holds are dead afterwards. The loop ends because each buffer's Release
// removes it from m_Buffers, and it relies on the lock being recursive.
u32 SoftDirectSound::Release() {
    std::lock_guard<std::recursive_mutex> held(DeviceLock());
    while (!m_Buffers.empty()) m_Buffers.back()->Release();
    delete this;
    return 0;
}

// Takes no lock itself; SoftBuffer::Release calls it with the device lock held.
void SoftDirectSound::Forget(SoftBuffer* buffer) {
    m_Buffers.erase(std::remove(m_Buffers.begin(), m_Buffers.end(), buffer), m_Buffers.end());
}

HResult SoftBuffer::GetCurrentPosition(u32* play, u32* write) {
    std::lock_guard<std::recursive_mutex> held(DeviceLock());
    RenderNow();
    const u32 size = static_cast<u32>(memory.size());
    if (play) *play = cursor;
    if (write) {
        // Whole frames only: at 22050 Hz with 4-byte frames the lead is 220 frames, or 880 bytes.
        // A stopped buffer reports both cursors at the same place.
        const u32 lead = playing ? (rate * kWriteLeadMs / 1000) * reader.FrameBytes() : 0;
        *write = static_cast<u32>((u64{cursor} + lead) % size);
    }
    return DS_OK;
}

HResult SoftBuffer::Lock(u32 offset, u32 bytes, void** p1, u32* n1, void** p2, u32* n2, u32) {
    const u32 size = static_cast<u32>(memory.size());
    if (p1 == nullptr || n1 == nullptr || offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    // A range that runs past the end continues at the start: with 1000 bytes, offset 900 and
    // length 300 give 100 bytes at 900 and 200 at 0.
    const u32 first = std::min(bytes, size - offset);
    *p1 = memory.data() + offset;
    *n1 = first;
    if (p2) *p2 = first < bytes ? memory.data() : nullptr;
    if (n2) *n2 = bytes - first;
    // A wrapped range needs both second outputs. The first pair is already filled in by now, so
    // callers must go by the result.
    if (first < bytes && (p2 == nullptr || n2 == nullptr)) return DSERR_INVALIDPARAM;
    return DS_OK;
}

HResult SoftBuffer::Unlock(void* p1, u32 n1, void* p2, u32 n2) {
    const u8* begin = memory.data();
    const u8* end = begin + memory.size();
    // An empty part passes whatever its pointer. Otherwise the pointer is tested against both ends
    // first, so that end - b cannot be negative when compared with the length.
    const auto inside = [&](const void* p, u32 n) {
        const u8* b = static_cast<const u8*>(p);
        return n == 0 || (b >= begin && b <= end && n <= static_cast<u32>(end - b));
    };
    return inside(p1, n1) && (p2 == nullptr || inside(p2, n2)) ? DS_OK : DSERR_INVALIDPARAM;
}

// Starts from the current cursor. On a buffer that already plays, only the looping choice changes.
HResult SoftBuffer::Play(u32, u32, u32 flags) {
    std::lock_guard<std::recursive_mutex> held(DeviceLock());
    RenderNow();
    playing = true;
    looping = (flags & DSBPLAY_LOOPING) != 0;
    return DS_OK;
}

HResult SoftBuffer::SetCurrentPosition(u32 position) {
    std::lock_guard<std::recursive_mutex> held(DeviceLock());
    if (position >= memory.size()) return DSERR_INVALIDPARAM;
    RenderNow();
    // Rounds down to a frame start: 1003 becomes 1000 with 4-byte frames. Clearing the fraction
    // makes resampling begin exactly there.
    cursor = position - position % reader.FrameBytes();
    step.fraction = 0;
    return DS_OK;
}

// Pan only attenuates the side it moves away from. With volume 0 and pan 2000, the left gain is
// 6554 and the right stays 65536. The products need 64 bits because unity times unity is 2^32.
void SoftBuffer::UpdateGains() {
    const i32 level = GainOfCentibels(volume);
    const i32 leftPan = GainOfCentibels(pan > 0 ? -pan : 0);
    const i32 rightPan = GainOfCentibels(pan < 0 ? pan : 0);
    leftGain = static_cast<i32>((i64{level} * leftPan) >> 16);
    rightGain = static_cast<i32>((i64{level} * rightPan) >> 16);
}

HResult SoftBuffer::SetVolume(i32 v) {
    // Volume can change only if the buffer was created with this capability; SetPan has the same
    // rule for its own flag.
    if (!(caps & DSBCAPS_CTRLVOLUME)) return DSERR_INVALIDCALL;
    if (v < DSBVOLUME_MIN || v > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    std::lock_guard<std::recursive_mutex> held(DeviceLock());
    RenderNow();
    volume = v;
    UpdateGains();
    return DS_OK;
}

HResult SoftBuffer::SetPan(i32 p) {
    if (!(caps & DSBCAPS_CTRLPAN)) return DSERR_INVALIDCALL;
    if (p < DSBPAN_LEFT || p > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    std::lock_guard<std::recursive_mutex> held(DeviceLock());
    RenderNow();
    pan = p;
    UpdateGains();
    return DS_OK;
}

// Keeps the cursor, so a later Play resumes here, unlike a buffer that ran out, which Mix rewinds
// to 0.
HResult SoftBuffer::Stop() {
    std::lock_guard<std::recursive_mutex> held(DeviceLock());
    RenderNow();
    playing = false;
    return DS_OK;
}

u32 SoftBuffer::Release() {
    std::lock_guard<std::recursive_mutex> held(DeviceLock());
    // The mixer and the device must both drop their pointers before the memory goes.
    RemoveVoice(this);
    if (owner) owner->Forget(this);
    delete this;
    return 0;
}

// Adds into the accumulator, one source frame per device frame. The step then says how many source
// frames to move, which may be 0 when the buffer's rate is below the device's, so a frame can be
// read again.
void SoftBuffer::Mix(i32* acc, u32 frames, const AudioFormat& device) {
    if (!playing) return;
    const u32 frameBytes = reader.FrameBytes();
    const u32 size = static_cast<u32>(memory.size());
    for (u32 i = 0; i < frames; ++i) {
        i32 left = 0;
        i32 right = 0;
        reader.Read(memory.data() + cursor, &left, &right);
        AddFrame(acc + std::size_t{i} * device.channels, device.channels, left, right, leftGain, rightGain);
        const u64 next = cursor + u64{step.Advance()} * frameBytes;
        if (next >= size) {
            // A one-shot buffer rewinds and stops; the remaining frames get nothing added.
            if (!looping) {
                cursor = 0;
                playing = false;
                return;
            }
            // The remainder is needed because one step can pass a short buffer several times: 12
            // bytes on in a 4-byte buffer lands on 0 again.
            cursor = static_cast<u32>(next % size);
        } else {
            cursor = static_cast<u32>(next);
        }
    }
}

} // namespace

void SetDirectSoundAvailable(bool available) {
    g_Available = available;
}

bool IsDirectSoundAvailable() {
    return g_Available;
}

HResult DirectSoundCreate(const void*, DirectSound** out, void* outer) {
    if (out == nullptr || outer != nullptr) return DSERR_INVALIDPARAM;
    *out = nullptr;
    // While DirectSound is marked unavailable, the audio device is not even started.
    if (!g_Available || !EnsureAudio()) return DSERR_NODRIVER;
    *out = new SoftDirectSound;
    return DS_OK;
}

} // namespace plat
