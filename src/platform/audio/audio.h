#pragma once

#include "platform/kernel/types.h"
#include "platform/window/types.h"

#include <cstdint>
#include <string>
#include <vector>

// Sound output: waveOut streams and DirectSound buffers, mixed into one device that plays into a sink
// against the tick clock; the multimedia timer; the audio compression manager, which is not present.
// Every function may be called from any thread.
namespace plat {

class Backend;

// ---------------------------------------------------------------------------------------------------------
// The device and its sinks.

// The mixed sound: 16-bit signed samples, channels interleaved.
struct AudioFormat {
    u32 rate = 22050;
    u16 channels = 2;
};

// Where the mixed sound goes. Open and Close run on the caller's thread, Write on whichever thread renders.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual const char* Name() const = 0;
    virtual bool Open(const AudioFormat& format) = 0;
    virtual void Close() = 0;
    virtual void Write(const i16* samples, u32 frames) = 0;
};

// Discards the sound; the clock still runs, so every buffer plays for its time.
class NullSink final : public AudioSink {
public:
    const char* Name() const override { return "null"; }
    bool Open(const AudioFormat&) override { return true; }
    void Close() override {}
    void Write(const i16*, u32) override {}
};

// Keeps every sample written, for tests; can write them as a WAVE file.
class CaptureSink final : public AudioSink {
public:
    const char* Name() const override { return "capture"; }
    bool Open(const AudioFormat& format) override;
    void Close() override {}
    void Write(const i16* samples, u32 frames) override;

    const AudioFormat& Format() const { return m_Format; }
    // Interleaved samples written so far.
    std::vector<i16> Samples() const;
    void Clear();
    bool WriteWave(const std::string& path) const;

private:
    AudioFormat m_Format;
    std::vector<i16> m_Samples;
};

struct AudioConfig {
    AudioSink* sink = nullptr; // not owned; null: a null sink
    AudioFormat format;
    // The clock: this backend's ticks; null: the window manager's backend while a desktop runs, else a
    // steady clock. A virtual clock plays the sound as it moves; a real one has a thread render it.
    Backend* clock = nullptr;
};

// Starts the device (a running one is stopped first). waveOut and DirectSound start it with the defaults
// when it is not running.
bool StartAudio(const AudioConfig& config);
// Stops the device: open streams and buffers stay, silent, and play again when it restarts.
void StopAudio();
bool IsAudioRunning();
// The device's clock in milliseconds.
u32 AudioTicks();
// Plays everything due by now into the sink and posts the done messages it brings.
void PumpAudio();
// Milliseconds until the next buffer ends or timer comes due; Backend::kInfinite when nothing waits.
u32 AudioWakeDelay();

// ---------------------------------------------------------------------------------------------------------
// waveOut

using MmResult = u32;
inline constexpr MmResult MMSYSERR_NOERROR = 0;
inline constexpr MmResult MMSYSERR_BADDEVICEID = 2;
inline constexpr MmResult MMSYSERR_ALLOCATED = 4;
inline constexpr MmResult MMSYSERR_INVALHANDLE = 5;
inline constexpr MmResult MMSYSERR_NODRIVER = 6;
inline constexpr MmResult MMSYSERR_NOMEM = 7;
inline constexpr MmResult MMSYSERR_NOTSUPPORTED = 8;
inline constexpr MmResult MMSYSERR_INVALFLAG = 10;
inline constexpr MmResult MMSYSERR_INVALPARAM = 11;
inline constexpr MmResult WAVERR_BADFORMAT = 32;
inline constexpr MmResult WAVERR_STILLPLAYING = 33;
inline constexpr MmResult WAVERR_UNPREPARED = 34;
inline constexpr MmResult WAVERR_SYNC = 35;

inline constexpr u32 WAVE_MAPPER = 0xFFFFFFFF;
inline constexpr u32 CALLBACK_NULL = 0;
inline constexpr u32 CALLBACK_WINDOW = 0x10000;
inline constexpr u16 WAVE_FORMAT_PCM = 1;
inline constexpr u16 WAVE_FORMAT_ADPCM = 2;

inline constexpr u32 WHDR_DONE = 0x01;
inline constexpr u32 WHDR_PREPARED = 0x02;
inline constexpr u32 WHDR_INQUEUE = 0x10;

// A WAVEFORMATEX as it lies in a file: little-endian, 18 bytes, cbSize bytes of extension after it.
struct __attribute__((packed, may_alias)) WaveFormatEx {
    u16 wFormatTag;
    u16 nChannels;
    u32 nSamplesPerSec;
    u32 nAvgBytesPerSec;
    u16 nBlockAlign;
    u16 wBitsPerSample;
    u16 cbSize;
};
static_assert(sizeof(WaveFormatEx) == 18);

struct WaveHdr {
    u8* lpData = nullptr;
    u32 dwBufferLength = 0;
    u32 dwBytesRecorded = 0;
    std::uintptr_t dwUser = 0;
    u32 dwFlags = 0;
    u32 dwLoops = 0;
    WaveHdr* lpNext = nullptr;
    std::uintptr_t reserved = 0;
};

// Never reused: a message about a closed stream finds nothing.
enum class WaveOutHandle : std::uintptr_t {};
inline constexpr WaveOutHandle kNoWaveOut{};

// Opens a stream on the mapper. The format is PCM (8 or 16 bits, 1 or 2 channels) or MS ADPCM, which the
// mapper decodes itself. With CALLBACK_WINDOW, callback is the window (a WindowHandle) that receives
// MM_WOM_OPEN, one MM_WOM_DONE per header in the order written, and MM_WOM_CLOSE (wParam the stream,
// lParam the header).
MmResult WaveOutOpen(WaveOutHandle* out, u32 deviceId, const WaveFormatEx* format, std::uintptr_t callback,
                     std::uintptr_t instance, u32 flags);
MmResult WaveOutClose(WaveOutHandle h);
MmResult WaveOutPrepareHeader(WaveOutHandle h, WaveHdr* header, u32 size);
// WAVERR_STILLPLAYING while the header is queued.
MmResult WaveOutUnprepareHeader(WaveOutHandle h, WaveHdr* header, u32 size);
// Queues a prepared header; its done message comes when the clock has played all of it.
MmResult WaveOutWrite(WaveOutHandle h, WaveHdr* header, u32 size);
// Stops the stream and marks every queued header done, posting their done messages before it returns.
MmResult WaveOutReset(WaveOutHandle h);
MmResult WaveOutPause(WaveOutHandle h);
MmResult WaveOutRestart(WaveOutHandle h);
// Left volume in the low word, right in the high word, 0-0xFFFF each.
MmResult WaveOutSetVolume(WaveOutHandle h, u32 volume);
// h may be a stream or WAVE_MAPPER (as a handle value).
MmResult WaveOutGetVolume(WaveOutHandle h, u32* volume);
// Bytes of the stream's own format played since it opened or was reset.
MmResult WaveOutGetPosition(WaveOutHandle h, u32* bytes);

// What the mapper answers to opens, for tests of the start-up check: results are taken from the front of
// the list, one per open, then opens succeed again.
void SetWaveOutOpenResults(std::vector<MmResult> results);

// ---------------------------------------------------------------------------------------------------------
// DirectSound

using HResult = i32;
inline constexpr HResult DS_OK = 0;
inline constexpr HResult DSERR_INVALIDPARAM = static_cast<HResult>(0x80070057);
inline constexpr HResult DSERR_OUTOFMEMORY = static_cast<HResult>(0x8007000E);
inline constexpr HResult DSERR_BADFORMAT = static_cast<HResult>(0x88780064);
inline constexpr HResult DSERR_INVALIDCALL = static_cast<HResult>(0x88780032);
inline constexpr HResult DSERR_NODRIVER = static_cast<HResult>(0x88780078);
inline constexpr HResult DSERR_ALLOCATED = static_cast<HResult>(0x8878000A);

inline constexpr u32 DSSCL_NORMAL = 1;
inline constexpr u32 DSBCAPS_CTRLFREQUENCY = 0x20;
inline constexpr u32 DSBCAPS_CTRLPAN = 0x40;
inline constexpr u32 DSBCAPS_CTRLVOLUME = 0x80;
inline constexpr u32 DSBPLAY_LOOPING = 1;
inline constexpr i32 DSBVOLUME_MIN = -10000;
inline constexpr i32 DSBVOLUME_MAX = 0;
inline constexpr i32 DSBPAN_LEFT = -10000;
inline constexpr i32 DSBPAN_RIGHT = 10000;
// Secondary buffers that can play at once.
inline constexpr u32 kDirectSoundBuffers = 8;

struct DsBufferDesc {
    u32 dwSize = 20; // the size of the original 32-bit record
    u32 dwFlags = 0;
    u32 dwBufferBytes = 0;
    u32 dwReserved = 0;
    const WaveFormatEx* lpwfxFormat = nullptr; // PCM only
};

class DirectSoundBuffer;

// The DirectSound object. Release deletes it and every buffer it made that is still alive.
class DirectSound {
public:
    virtual ~DirectSound() = default;
    virtual HResult CreateSoundBuffer(const DsBufferDesc* desc, DirectSoundBuffer** out, void* outer) = 0;
    virtual HResult SetCooperativeLevel(WindowHandle window, u32 level) = 0;
    virtual u32 Release() = 0;
};

// A looping secondary buffer.
class DirectSoundBuffer {
public:
    virtual ~DirectSoundBuffer() = default;
    // The play cursor, moving at the buffer's byte rate while it plays, and the write cursor ahead of it.
    virtual HResult GetCurrentPosition(u32* play, u32* write) = 0;
    // Two regions, the second when the locked range wraps past the end.
    virtual HResult Lock(u32 offset, u32 bytes, void** p1, u32* n1, void** p2, u32* n2, u32 flags) = 0;
    virtual HResult Unlock(void* p1, u32 n1, void* p2, u32 n2) = 0;
    virtual HResult Play(u32 reserved1, u32 reserved2, u32 flags) = 0;
    virtual HResult SetCurrentPosition(u32 position) = 0;
    // Hundredths of a decibel, DSBVOLUME_MIN-DSBVOLUME_MAX; pan DSBPAN_LEFT-DSBPAN_RIGHT.
    virtual HResult SetVolume(i32 volume) = 0;
    virtual HResult SetPan(i32 pan) = 0;
    virtual HResult Stop() = 0;
    virtual u32 Release() = 0;
};

// Whether DirectSound can be loaded (tests turn it off); it is by default.
void SetDirectSoundAvailable(bool available);
bool IsDirectSoundAvailable();
// DirectSoundCreate: DSERR_NODRIVER when DirectSound is not available.
HResult DirectSoundCreate(const void* guid, DirectSound** out, void* outer);

// ---------------------------------------------------------------------------------------------------------
// The multimedia timer: callbacks on a thread of their own. On a virtual clock each one runs as the clock
// passes its time, and the clock waits until it has run.

inline constexpr u32 TIMERR_NOERROR = 0;
inline constexpr u32 TIMERR_NOCANDO = 97;
inline constexpr u32 TIME_ONESHOT = 0;
inline constexpr u32 TIME_PERIODIC = 1;

using TimerCallback = void (*)(u32 id, u32 message, std::uintptr_t user, std::uintptr_t dw1,
                               std::uintptr_t dw2);
u32 TimeBeginPeriod(u32 ms);
u32 TimeEndPeriod(u32 ms);
// The timer's id (never 0), or 0 when it cannot be made.
u32 TimeSetEvent(u32 delayMs, u32 resolutionMs, TimerCallback callback, std::uintptr_t user, u32 flags);
// When it returns, the callback is not running and will not run again.
u32 TimeKillEvent(u32 id);

// ---------------------------------------------------------------------------------------------------------
// The audio compression manager is not present: the library does not load.
bool LoadAudioCompressionManager();

} // namespace plat
