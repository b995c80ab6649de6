/*
 * Implements the waveOut calls on top of the software mixer. An open stream is a voice with a
 * queue of caller-owned headers; WaveOutWrite appends to it, decoding ADPCM first, and Mix plays
 * from the front. A header that has been played is flagged done and, if the stream has a window,
 * announced by a message. Callers open, prepare, write, wait for done or reset, unprepare and
 * close. The device lock guards the streams and their queues, and calls that alter playback run
 * RenderNow first so earlier sound keeps its old state.
 */
#include "platform/audio/audio_internal.h"
#include "platform/audio/ms_adpcm.h"
#include "platform/kernel/handle_table.h"
#include "platform/window/window_manager.h"

#include <cstring>
#include <deque>
#include <memory>

namespace plat {

using namespace audio_detail;

namespace {

constexpr u32 kCallbackTypeMask = 0x70000;

// One queued header with the PCM it plays (its own bytes, or what the mapper decoded from them).
struct Queued {
    // Belongs to the caller and must stay alive until it is marked done, as its flags are written
    // then.
    WaveHdr* header = nullptr;
    std::vector<u8> decoded;
    // Points into decoded or into the caller's buffer. Moving a Queued keeps it valid because a
    // moved vector keeps its storage; a copy would still point into the source's vector.
    const u8* data = nullptr;
    u32 bytes = 0; // whole frames
    // Can pass bytes when a resampling step is larger than what was left; Mix carries the surplus
    // to the next header.
    u32 consumed = 0;
};

// The handle table and the mixer both hold plain pointers to a stream, and WaveOutClose deletes it
// after removing it from both.
class WaveOutStream final : public Voice {
public:
    void Mix(i32* acc, u32 frames, const AudioFormat& device) override;
    u64 FramesToEvent(const AudioFormat&) const override;
    void Finish(Queued& q);
    void PostDone(WaveHdr* header);

    WaveOutHandle handle{};
    WindowHandle window = kNoWindow;
    PcmReader reader;
    u32 rate = 0;
    bool adpcm = false;
    std::unique_ptr<MsAdpcmFormat> adpcmFormat;
    std::deque<Queued> queue;
    bool paused = false;
    RateStep step;
    i32 leftGain = kUnity;
    i32 rightGain = kUnity;
    // The caller's word as given, left in the low half and right in the high half, kept so it can
    // be read back unchanged.
    u32 volume = 0xFFFFFFFF;
    // Source frames since opening or the last reset, not device frames; the reported position
    // comes from it.
    u64 playedFrames = 0;
};

HandleTable<WaveOutStream>& Streams() {
    // Allocated once and not destroyed at exit, so calls made during static destruction still find
    // a table.
    static HandleTable<WaveOutStream>* table = new HandleTable<WaveOutStream>;
    return *table;
}

// Results that coming WaveOutOpen calls are to return, used up from the front, one per call.
std::vector<MmResult>& OpenResults() {
    static std::vector<MmResult>* results = new std::vector<MmResult>;
    return *results;
}

WaveOutStream* Find(WaveOutHandle h) {
    return Streams().Find(static_cast<std::uintptr_t>(h));
}

void WaveOutStream::PostDone(WaveHdr* header) {
    // The flags change before the message is posted, so whoever handles it finds the header out of
    // the queue and free to be written again or unprepared.
    header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    if (window != kNoWindow)
        PostMessage(window, MM_WOM_DONE, static_cast<WParam>(handle), reinterpret_cast<LParam>(header));
}

void WaveOutStream::Finish(Queued& q) {
    PostDone(q.header);
}

// Plays queued headers back to back, one source frame per device frame. Running out of headers
// just returns, leaving the rest of the accumulator as it was.
void WaveOutStream::Mix(i32* acc, u32 frames, const AudioFormat& device) {
    if (paused) return;
    const u32 frameBytes = reader.FrameBytes();
    for (u32 i = 0; i < frames; ++i) {
        // A loop, since the next header may be empty or shorter than the surplus. If 408 of 400
        // bytes were consumed, the next header starts at byte 8, which keeps the timing even
        // across the seam. With nothing queued behind it, the surplus is dropped.
        while (!queue.empty() && queue.front().consumed >= queue.front().bytes) {
            const u32 excess = queue.front().consumed - queue.front().bytes;
            Finish(queue.front());
            queue.pop_front();
            if (!queue.empty()) queue.front().consumed += excess;
        }
        if (queue.empty()) return;
        Queued& q = queue.front();
        i32 left = 0;
        i32 right = 0;
        // The loop above left consumed below bytes, and both are whole frames, so a complete frame
        // is there to read.
        reader.Read(q.data + q.consumed, &left, &right);
        AddFrame(acc + std::size_t{i} * device.channels, device.channels, left, right, leftGain, rightGain);
        const u32 moved = step.Advance();
        q.consumed += moved * frameBytes;
        playedFrames += moved;
    }
    // A header played to its end is done now, not when the next frame is asked for.
    while (!queue.empty() && queue.front().consumed >= queue.front().bytes) {
        const u32 excess = queue.front().consumed - queue.front().bytes;
        Finish(queue.front());
        queue.pop_front();
        if (!queue.empty()) queue.front().consumed += excess;
    }
}

// Gives the number of device frames until the front header runs out, the next moment at which Mix
// has something to report. The maximum value means no such moment is coming.
u64 WaveOutStream::FramesToEvent(const AudioFormat&) const {
    if (paused || queue.empty()) return UINT64_MAX;
    const Queued& q = queue.front();
    const u32 frameBytes = reader.FrameBytes();
    // The comparison keeps the unsigned subtraction from wrapping when consumed has passed the
    // end; the header is then due at once.
    const u32 left = q.bytes > q.consumed ? (q.bytes - q.consumed) / frameBytes : 0;
    return step.DeviceFramesFor(left);
}

// Whether the mapper plays the format: PCM, or MS ADPCM, which it decodes.
MmResult CheckFormat(const WaveFormatEx* f, std::unique_ptr<MsAdpcmFormat>* adpcm) {
    WaveFormatEx format;
    std::memcpy(&format, f, sizeof format);
    if (format.nChannels < 1 || format.nChannels > 2 || format.nSamplesPerSec == 0 ||
        format.nSamplesPerSec > 192000)
        return WAVERR_BADFORMAT;
    // PCM leaves *adpcm empty, and WaveOutOpen takes that to mean no decoding is needed.
    if (format.wFormatTag == WAVE_FORMAT_PCM) {
        if (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) return WAVERR_BADFORMAT;
        if (format.nBlockAlign != format.nChannels * format.wBitsPerSample / 8) return WAVERR_BADFORMAT;
        return MMSYSERR_NOERROR;
    }
    if (format.wFormatTag == WAVE_FORMAT_ADPCM) {
        auto decoder = std::make_unique<MsAdpcmFormat>();
        // The length comes from the record's own cbSize, so the caller must supply that many bytes
        // after the base structure.
        if (!ReadMsAdpcmFormat(reinterpret_cast<const u8*>(f), sizeof format + format.cbSize, *decoder))
            return WAVERR_BADFORMAT;
        *adpcm = std::move(decoder);
        return MMSYSERR_NOERROR;
    }
    return WAVERR_BADFORMAT;
}

i32 GainOf(u32 word) {
    word &= 0xFFFF;
    // Full scale maps to exact unity, since 65535 as a 16.16 gain would fall just short of it.
    // Other words are used directly: 0x8000 is 32768, one half.
    return word == 0xFFFF ? kUnity : static_cast<i32>(word);
}

} // namespace

// Replaces results still waiting from an earlier call instead of adding to them.
void SetWaveOutOpenResults(std::vector<MmResult> results) {
    std::lock_guard<std::recursive_mutex> held(DeviceLock());
    OpenResults() = std::move(results);
}

MmResult WaveOutOpen(WaveOutHandle* out, u32 deviceId, const WaveFormatEx* format, std::uintptr_t callback,
                     std::uintptr_t, u32 flags) {
    // Set before the checks, so a failed open leaves no usable handle behind.
    if (out != nullptr) *out = kNoWaveOut;
    if (format == nullptr) return MMSYSERR_INVALPARAM;
    std::lock_guard<std::recursive_mutex> held(DeviceLock());
    // A prepared result is used up before the device, flags and format are checked. An error is
    // returned as it is, while a success entry lets the open go on normally.
    if (!OpenResults().empty()) {
        const MmResult r = OpenResults().front();
        OpenResults().erase(OpenResults().begin());
        if (r != MMSYSERR_NOERROR) return r;
    }
    if (deviceId != WAVE_MAPPER && deviceId != 0) return MMSYSERR_BADDEVICEID;
    const u32 type = flags & kCallbackTypeMask;
    if (type != CALLBACK_NULL && type != CALLBACK_WINDOW) return MMSYSERR_INVALFLAG;
    std::unique_ptr<MsAdpcmFormat> adpcm;
    if (const MmResult r = CheckFormat(format, &adpcm)) return r;
    // Tested after the format, so a caller without an output pointer still learns that a format is
    // unsupported.
    if (out == nullptr) return MMSYSERR_INVALPARAM;
    if (!EnsureAudio()) return MMSYSERR_NODRIVER;
    auto stream = std::make_unique<WaveOutStream>();
    WaveFormatEx f;
    std::memcpy(&f, format, sizeof f);
    stream->rate = f.nSamplesPerSec;
    stream->reader.channels = f.nChannels;
    // The mixer reads ADPCM data only after decoding, so the reader is set for 16 bits whatever
    // the record says.
    stream->reader.bits = adpcm ? 16 : f.wBitsPerSample;
    // Must come before the next line, which moves the pointer away.
    stream->adpcm = adpcm != nullptr;
    stream->adpcmFormat = std::move(adpcm);
    stream->window = type == CALLBACK_WINDOW ? WindowFromParam(callback) : kNoWindow;
    stream->step.Set(stream->rate, DeviceFormat().rate);
    const std::uintptr_t h = Streams().Add(stream.get());
    // The unique_ptr still owns the stream here and frees it on this path.
    if (h == 0) return MMSYSERR_NOMEM;
    stream->handle = static_cast<WaveOutHandle>(h);
    *out = stream->handle;
    if (stream->window != kNoWindow) PostMessage(stream->window, MM_WOM_OPEN, static_cast<WParam>(h), 0);
    // Ownership is let go only at the last step, once the handle is registered; from here
    // WaveOutClose is what deletes the stream.
    AddVoice(stream.release());
    return MMSYSERR_NOERROR;
}

MmResult WaveOutClose(WaveOutHandle h) {
    std::lock_guard<std::recursive_mutex> held(DeviceLock());
    WaveOutStream* s = Find(h);
    if (s == nullptr) return MMSYSERR_INVALHANDLE;
    // Queued headers still belong to the stream, so they must play out or be returned by
    // WaveOutReset before closing.
    if (!s->queue.empty()) return WAVERR_STILLPLAYING;
    RemoveVoice(s);
    Streams().Remove(static_cast<std::uintptr_t>(h));
    if (s->window != kNoWindow) PostMessage(s->window, MM_WOM_CLOSE, static_cast<WParam>(h), 0);
    delete s;
    return MMSYSERR_NOERROR;
}

MmResult WaveOutPrepareHeader(WaveOutHandle h, WaveHdr* header, u32 size) {
    std::lock_guard<std::recursive_mutex> held(DeviceLock());
    if (Find(h) == nullptr) return MMSYSERR_INVALHANDLE;
    if (header == nullptr || size < sizeof(WaveHdr) || header->lpData == nullptr) return MMSYSERR_INVALPARAM;
    // Only sets the flag that WaveOutWrite insists on; the sample data is not read or copied here.
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MmResult WaveOutUnprepareHeader(WaveOutHandle h, WaveHdr* header, u32 size) {
    std::lock_guard<std::recursive_mutex> held(DeviceLock());
    if (Find(h) == nullptr) return MMSYSERR_INVALHANDLE;
    if (header == nullptr || size < sizeof(WaveHdr)) return MMSYSERR_INVALPARAM;
    // A queued header is still referenced by the stream. One that was never prepared passes and
    // simply stays unprepared.
    if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MmResult WaveOutWrite(WaveOutHandle h, WaveHdr* header, u32 size) {
    std::lock_guard<std::recursive_mutex> held(DeviceLock());
    WaveOutStream* s = Find(h);
    if (s == nullptr) return MMSYSERR_INVALHANDLE;
    if (header == nullptr || size < sizeof(WaveHdr) || header->lpData == nullptr) return MMSYSERR_INVALPARAM;
    if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    RenderNow(); // what played before now does not take the new header's time
    Queued q;
    q.header = header;
    if (s->adpcm) {
        // Allocates for the largest possible output, then shrinks to what was produced. The data
        // pointer is taken after the last resize.
        q.decoded.resize(MsAdpcmDecodedSize(*s->adpcmFormat, header->dwBufferLength));
        u32 produced = 0;
        if (!DecodeMsAdpcmBlocks(*s->adpcmFormat, header->lpData, header->dwBufferLength, q.decoded.data(),
                           static_cast<u32>(q.decoded.size()), 16, produced))
            produced = 0; // a block the mapper cannot decode plays as nothing
        q.decoded.resize(produced);
        q.data = q.decoded.data();
        q.bytes = produced;
    } else {
        q.data = header->lpData;
        // Drops a trailing partial frame: 1003 bytes with 4-byte frames play as 1000.
        q.bytes = header->dwBufferLength - header->dwBufferLength % s->reader.FrameBytes();
    }
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    // A header with no playable bytes is queued too, and Mix marks it done when its turn comes.
    s->queue.push_back(std::move(q));
    return MMSYSERR_NOERROR;
}

MmResult WaveOutReset(WaveOutHandle h) {
    std::lock_guard<std::recursive_mutex> held(DeviceLock());
    WaveOutStream* s = Find(h);
    if (s == nullptr) return MMSYSERR_INVALHANDLE;
    RenderNow();
    // Headers that ended before now were already reported and popped by RenderNow, so only
    // unfinished ones are returned here, in queue order. The reset also lifts a pause and restarts
    // the position at 0.
    for (Queued& q : s->queue) s->PostDone(q.header);
    s->queue.clear();
    s->paused = false;
    s->playedFrames = 0;
    s->step.fraction = 0;
    return MMSYSERR_NOERROR;
}

MmResult WaveOutPause(WaveOutHandle h) {
    std::lock_guard<std::recursive_mutex> held(DeviceLock());
    WaveOutStream* s = Find(h);
    if (s == nullptr) return MMSYSERR_INVALHANDLE;
    RenderNow();
    // Mix returns at once while this is set, so both the queue and the position stand still.
    s->paused = true;
    return MMSYSERR_NOERROR;
}

MmResult WaveOutRestart(WaveOutHandle h) {
    std::lock_guard<std::recursive_mutex> held(DeviceLock());
    WaveOutStream* s = Find(h);
    if (s == nullptr) return MMSYSERR_INVALHANDLE;
    RenderNow(); // the pause lasted until now
    s->paused = false;
    return MMSYSERR_NOERROR;
}

MmResult WaveOutSetVolume(WaveOutHandle h, u32 volume) {
    std::lock_guard<std::recursive_mutex> held(DeviceLock());
    WaveOutStream* s = Find(h);
    if (s == nullptr) return MMSYSERR_INVALHANDLE;
    RenderNow();
    s->volume = volume;
    // The low word is left and the high word right: 0x8000FFFF gives full volume on the left and
    // half on the right.
    s->leftGain = GainOf(volume);
    s->rightGain = GainOf(volume >> 16);
    return MMSYSERR_NOERROR;
}

MmResult WaveOutGetVolume(WaveOutHandle h, u32* volume) {
    if (volume == nullptr) return MMSYSERR_INVALPARAM;
    std::lock_guard<std::recursive_mutex> held(DeviceLock());
    if (static_cast<std::uintptr_t>(h) == WAVE_MAPPER || static_cast<std::uintptr_t>(h) == 0) {
        *volume = 0xFFFFFFFF; // the mapper plays at full volume
        return MMSYSERR_NOERROR;
    }
    WaveOutStream* s = Find(h);
    if (s == nullptr) return MMSYSERR_INVALHANDLE;
    *volume = s->volume;
    return MMSYSERR_NOERROR;
}

// Counts bytes of PCM as the reader sees it, so for ADPCM it is the decoded size, not the
// compressed one: 1000 frames of 16-bit stereo are 4000. The result keeps only the low 32 bits.
MmResult WaveOutGetPosition(WaveOutHandle h, u32* bytes) {
    if (bytes == nullptr) return MMSYSERR_INVALPARAM;
    std::lock_guard<std::recursive_mutex> held(DeviceLock());
    WaveOutStream* s = Find(h);
    if (s == nullptr) return MMSYSERR_INVALHANDLE;
    RenderNow();
    *bytes = static_cast<u32>(s->playedFrames * s->reader.FrameBytes());
    return MMSYSERR_NOERROR;
}

} // namespace plat
