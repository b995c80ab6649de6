/*
 * Turns the passing of time into sound and timer callbacks for one process-wide device. Rendering
 * converts the clock into a frame count, lets each registered voice add its share, and writes the
 * clamped mix to the sink. With a virtual clock, ClockMoved renders and then waits for the timer
 * thread to run what is due; otherwise a render thread wakes periodically and the timer thread
 * sleeps until the next due time. The device lock covers voices and rendering, the timer lock the
 * timers; where both are held, the device lock is taken first. Timer callbacks run with the timer
 * lock released.
 */
#include "platform/audio/audio_internal.h"
#include "platform/window/backend.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <thread>

namespace plat {

using namespace audio_detail;

namespace {

// The most frames mixed in one pass, which bounds the buffers: a gap of 1000 frames goes out as
// 512 and then 488.
constexpr u32 kChunkFrames = 512;
constexpr u32 kRenderPeriodMs = 5;
// How long a virtual clock waits for the timer thread before it moves on (a callback blocked by a lock
// that the clock's own thread holds).
constexpr auto kCatchUpLimit = std::chrono::seconds(2);

struct Timer {
    u32 id = 0;
    u32 period = 0;
    u64 due = 0; // device milliseconds
    TimerCallback callback = nullptr;
    std::uintptr_t user = 0;
    bool periodic = false;
};

class Device final : public ClockListener {
public:
    bool Start(const AudioConfig& config, bool automatic);
    void Stop();
    u64 NowMs();
    void Render();
    u32 WakeDelay();

    u32 ClockMoved(u32 now) override;
    void ClockGone() override;

    u32 SetTimer(u32 delay, TimerCallback callback, std::uintptr_t user, bool periodic);
    bool KillTimer(u32 id);

    std::recursive_mutex lock; // the device lock
    bool running = false;
    AudioFormat format;
    std::vector<Voice*> voices;

private:
    void RenderLoop();
    void TimerLoop();
    void RunDue(std::unique_lock<std::mutex>& held, u64 now);
    void StopThreads();
    void Halt();

    NullSink m_Null;
    AudioSink* m_Sink = nullptr;
    // Null when real time drives the device; this pointer decides between the two modes
    // throughout.
    Backend* m_Virtual = nullptr;
    u32 m_Origin = 0; // the virtual clock's ticks at the start
    std::chrono::steady_clock::time_point m_Start;
    // Frames written since the start. Comparing this total with the clock keeps rounding errors
    // from adding up.
    u64 m_Rendered = 0;
    std::vector<i32> m_Acc;
    std::vector<i16> m_Out;

    std::thread m_RenderThread;
    std::mutex m_RenderLock;
    std::condition_variable m_RenderSignal;
    bool m_RenderStop = false;

    std::mutex m_TimerLock;
    std::condition_variable m_TimerSignal;
    std::vector<Timer> m_Timers;
    u32 m_NextTimerId = 1;
    // The id whose callback is running now, 0 for none; KillTimer waits on it.
    u32 m_RunningTimer = 0;
    bool m_TimerStop = false;
    std::thread m_TimerThread;
    // Lets KillTimer recognise a call made from inside a callback, where waiting for that callback
    // would never end.
    std::thread::id m_TimerThreadId;
    u64 m_VirtualNow = 0;
    // ClockMoved raises m_Generation to hand over a new time; the timer thread copies that number
    // to m_Caught once the callbacks due by then have run.
    u64 m_Generation = 0;
    u64 m_Caught = 0;
};

Device& D() {
    static Device* device = new Device; // never destroyed: threads may still ask for it at exit
    return *device;
}

bool Device::Start(const AudioConfig& config, bool automatic) {
    // Must come before the lock is taken: stopping joins the render thread, which needs the device
    // lock to finish its pass.
    Stop();
    std::lock_guard<std::recursive_mutex> held(lock);
    format = config.format;
    if (format.rate == 0) format.rate = 22050;
    if (format.channels != 1) format.channels = 2;
    m_Sink = config.sink ? config.sink : &m_Null;
    if (!m_Sink->Open(format)) {
        // An explicit start reports a sink that will not open; an automatic one carries on
        // silently with the null sink.
        if (!automatic) return false;
        m_Sink = &m_Null;
    }
    Backend* clock = config.clock;
    if (clock == nullptr && automatic && IsDesktopRunning()) clock = GetBackend();
    // A backend that runs in real time is not kept: the steady clock and the render thread serve
    // instead.
    m_Virtual = clock != nullptr && !clock->IsRealTime() ? clock : nullptr;
    m_Origin = m_Virtual ? m_Virtual->Ticks() : 0;
    m_Start = std::chrono::steady_clock::now();
    m_Rendered = 0;
    {
        // Device time begins again at zero, so each surviving timer comes due one full period
        // after this start.
        std::lock_guard<std::mutex> t(m_TimerLock);
        // Timers keep their times from one start to the next.
        for (Timer& timer : m_Timers) timer.due = timer.period;
        m_TimerStop = false;
        m_Generation = m_Caught = 0;
        m_VirtualNow = 0;
    }
    running = true;
    m_TimerThread = std::thread([this] { TimerLoop(); });
    m_TimerThreadId = m_TimerThread.get_id();
    if (m_Virtual) {
        m_Virtual->SetClockListener(this);
    } else {
        m_RenderStop = false;
        m_RenderThread = std::thread([this] { RenderLoop(); });
    }
    return true;
}

// Call without the device lock, which the render thread may be waiting for. Each flag is set under
// the lock its thread waits with, so the signal cannot fall between that thread's test and its
// wait.
void Device::StopThreads() {
    {
        std::lock_guard<std::mutex> t(m_RenderLock);
        m_RenderStop = true;
    }
    m_RenderSignal.notify_all();
    if (m_RenderThread.joinable()) m_RenderThread.join();
    {
        std::lock_guard<std::mutex> t(m_TimerLock);
        m_TimerStop = true;
    }
    m_TimerSignal.notify_all();
    if (m_TimerThread.joinable()) m_TimerThread.join();
}

void Device::Stop() {
    if (!running) return;
    if (m_Virtual) m_Virtual->SetClockListener(nullptr);
    Halt();
}

// A clock that goes away has forgotten its listener already.
void Device::ClockGone() {
    Halt();
}

// Voices and timers stay in their lists, ready for the next start.
void Device::Halt() {
    StopThreads();
    std::lock_guard<std::recursive_mutex> held(lock);
    running = false;
    m_Virtual = nullptr;
    if (m_Sink) m_Sink->Close();
    m_Sink = nullptr;
}

u64 Device::NowMs() {
    // The subtraction is done in 32 bits so that it survives a wrap of the ticks: origin
    // 0xFFFFFFF0 and ticks 0x10 give 32 ms.
    if (m_Virtual) return static_cast<u32>(m_Virtual->Ticks() - m_Origin);
    return static_cast<u64>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - m_Start)
                                .count());
}

// The caller holds the device lock. At 22050 Hz, 10 ms calls for 220 frames and 20 ms for 441, so
// the half frame dropped first is made up later.
void Device::Render() {
    if (!running || m_Sink == nullptr) return;
    const u64 target = NowMs() * format.rate / 1000;
    const u32 channels = format.channels;
    while (m_Rendered < target) {
        const u32 n = static_cast<u32>(std::min<u64>(target - m_Rendered, kChunkFrames));
        if (voices.empty()) {
            m_Out.assign(std::size_t{n} * channels, 0); // silence
        } else {
            // Sums are kept in 32 bits and clamped once at the end: two voices at 30000 add up to
            // 60000 and are written as 32767.
            m_Acc.assign(std::size_t{n} * channels, 0);
            for (std::size_t i = 0; i < voices.size(); ++i) voices[i]->Mix(m_Acc.data(), n, format);
            m_Out.resize(m_Acc.size());
            for (std::size_t i = 0; i < m_Acc.size(); ++i)
                m_Out[i] = static_cast<i16>(std::clamp(m_Acc[i], -32768, 32767));
        }
        m_Sink->Write(m_Out.data(), n);
        m_Rendered += n;
    }
}

u32 Device::WakeDelay() {
    if (!running) return Backend::kInfinite;
    const u64 now = NowMs();
    u64 wish = UINT64_MAX;
    {
        std::lock_guard<std::recursive_mutex> held(lock);
        u64 frames = UINT64_MAX;
        for (Voice* v : voices) frames = std::min(frames, v->FramesToEvent(format));
        if (frames != UINT64_MAX) {
            // Rounded up so that the clock has really reached the event on waking: 100 frames at
            // 22050 Hz last 4.5 ms, and at 4 ms only 88 would be rendered, so the answer is 5.
            const u64 at = ((m_Rendered + frames) * 1000 + format.rate - 1) / format.rate;
            wish = at > now ? at - now : 1;
        }
    }
    {
        std::lock_guard<std::mutex> t(m_TimerLock);
        for (const Timer& timer : m_Timers) wish = std::min(wish, timer.due > now ? timer.due - now : 1);
    }
    // Never 0 while running: something already overdue asks for 1 ms.
    return wish >= Backend::kInfinite ? Backend::kInfinite : static_cast<u32>(std::max<u64>(wish, 1));
}

// The argument is ignored in favour of NowMs, which counts from the device's start. The device
// lock is released before the wait below, since a callback may need it.
u32 Device::ClockMoved(u32) {
    {
        std::lock_guard<std::recursive_mutex> held(lock);
        Render();
    }
    const u64 now = NowMs();
    {
        std::unique_lock<std::mutex> t(m_TimerLock);
        const bool due = std::any_of(m_Timers.begin(), m_Timers.end(), [&](const Timer& x) { return x.due <= now; });
        if (due) {
            m_VirtualNow = now;
            const u64 generation = ++m_Generation;
            m_TimerSignal.notify_all();
            // Waiting releases the timer lock, which the timer thread needs to proceed. A later
            // generation also satisfies the test.
            m_TimerSignal.wait_for(t, kCatchUpLimit, [&] { return m_Caught >= generation || m_TimerStop; });
        }
    }
    return WakeDelay();
}

void Device::RenderLoop() {
    std::unique_lock<std::mutex> t(m_RenderLock);
    while (!m_RenderStop) {
        m_RenderSignal.wait_for(t, std::chrono::milliseconds(kRenderPeriodMs));
        if (m_RenderStop) break;
        // Released while mixing, so that this lock is never held together with the device lock.
        t.unlock();
        {
            std::lock_guard<std::recursive_mutex> held(lock);
            Render();
        }
        t.lock();
    }
}

// Runs every timer due by now, one period at a time; the timer lock is released around each callback.
void Device::RunDue(std::unique_lock<std::mutex>& held, u64 now) {
    for (;;) {
        // Searched afresh each round, because a callback may add or kill timers and so invalidate
        // the iterator.
        auto it = std::min_element(m_Timers.begin(), m_Timers.end(),
                                   [](const Timer& a, const Timer& b) { return a.due < b.due; });
        if (it == m_Timers.end() || it->due > now || m_TimerStop) return;
        const Timer timer = *it;
        if (timer.periodic) {
            // With period 10, due 10 and now 35, a virtual clock runs the callback for 10, 20 and
            // 30; in real time it runs once and is next due at 45.
            it->due += timer.period;
            if (it->due <= now && !m_Virtual) it->due = now + timer.period; // a late thread does not race
        } else {
            m_Timers.erase(it);
        }
        // Set before the lock is released, so KillTimer finds a timer either in the list or
        // running, with no gap between.
        m_RunningTimer = timer.id;
        held.unlock();
        timer.callback(timer.id, 0, timer.user, 0, 0);
        held.lock();
        m_RunningTimer = 0;
        // Waiters of several kinds share this signal, hence notify_all: KillTimer may be waiting
        // for this callback to end.
        m_TimerSignal.notify_all();
    }
}

void Device::TimerLoop() {
    std::unique_lock<std::mutex> t(m_TimerLock);
    while (!m_TimerStop) {
        if (m_Virtual) {
            m_TimerSignal.wait(t, [&] { return m_TimerStop || m_Generation != m_Caught; });
            if (m_TimerStop) break;
            // Read before the callbacks run, as the lock is dropped around them. If the clock
            // moves meanwhile, the numbers still differ and the loop goes round again.
            const u64 generation = m_Generation;
            RunDue(t, m_VirtualNow);
            m_Caught = generation;
            m_TimerSignal.notify_all();
            continue;
        }
        u64 next = UINT64_MAX;
        for (const Timer& timer : m_Timers) next = std::min(next, timer.due);
        if (next == UINT64_MAX) {
            m_TimerSignal.wait(t);
            continue;
        }
        const auto at = m_Start + std::chrono::milliseconds(next);
        if (std::chrono::steady_clock::now() < at) {
            // SetTimer also signals, so the earliest due time is worked out again after each wake.
            m_TimerSignal.wait_until(t, at);
            continue;
        }
        RunDue(t, NowMs());
    }
}

u32 Device::SetTimer(u32 delay, TimerCallback callback, std::uintptr_t user, bool periodic) {
    const u64 now = NowMs();
    std::lock_guard<std::mutex> t(m_TimerLock);
    Timer timer;
    timer.id = m_NextTimerId++;
    // Skips 0 when the counter wraps, because TimeSetEvent returns 0 for failure.
    if (m_NextTimerId == 0) m_NextTimerId = 1;
    // At least 1: with a period of 0, RunDue would never move a periodic timer past a virtual now.
    timer.period = std::max<u32>(delay, 1);
    timer.due = now + timer.period;
    timer.callback = callback;
    timer.user = user;
    timer.periodic = periodic;
    m_Timers.push_back(timer);
    m_TimerSignal.notify_all();
    return timer.id;
}

// Erasing prevents further runs, then the wait sees out a callback in progress. The caller must
// not hold a lock which that callback needs.
bool Device::KillTimer(u32 id) {
    std::unique_lock<std::mutex> t(m_TimerLock);
    auto it = std::find_if(m_Timers.begin(), m_Timers.end(), [&](const Timer& x) { return x.id == id; });
    const bool found = it != m_Timers.end();
    if (found) m_Timers.erase(it);
    if (std::this_thread::get_id() != m_TimerThreadId)
        m_TimerSignal.wait(t, [&] { return m_RunningTimer != id; });
    m_TimerSignal.notify_all();
    // The second test can hold only on the timer thread: a one-shot that kills itself has already
    // left the list but still counts as found.
    return found || m_RunningTimer == id;
}

} // namespace

namespace audio_detail {

std::recursive_mutex& DeviceLock() {
    return D().lock;
}

bool EnsureAudio() {
    Device& d = D();
    if (d.running) return true;
    return d.Start(AudioConfig{}, true);
}

// The voice is not owned. Frames already due but not yet rendered will include it, unless
// RenderNow is called first.
void AddVoice(Voice* voice) {
    std::lock_guard<std::recursive_mutex> held(D().lock);
    D().voices.push_back(voice);
}

// Rendering holds the same lock, so once this returns no other thread is mixing the voice and its
// owner may delete it.
void RemoveVoice(Voice* voice) {
    std::lock_guard<std::recursive_mutex> held(D().lock);
    auto& v = D().voices;
    v.erase(std::remove(v.begin(), v.end(), voice), v.end());
}

void RenderNow() {
    D().Render();
}

const AudioFormat& DeviceFormat() {
    return D().format;
}

} // namespace audio_detail

bool StartAudio(const AudioConfig& config) {
    return D().Start(config, false);
}

void StopAudio() {
    D().Stop();
}

bool IsAudioRunning() {
    return D().running;
}

u32 AudioTicks() {
    return static_cast<u32>(D().NowMs());
}

void PumpAudio() {
    std::lock_guard<std::recursive_mutex> held(D().lock);
    D().Render();
}

u32 AudioWakeDelay() {
    return D().WakeDelay();
}

u32 TimeBeginPeriod(u32 ms) {
    return ms == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR;
}

u32 TimeEndPeriod(u32 ms) {
    return ms == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR;
}

// The resolution is ignored. Timers run on the device's thread and clock, so the device is started
// if need be.
u32 TimeSetEvent(u32 delayMs, u32, TimerCallback callback, std::uintptr_t user, u32 flags) {
    if (callback == nullptr || !EnsureAudio()) return 0;
    return D().SetTimer(delayMs, callback, user, (flags & TIME_PERIODIC) != 0);
}

u32 TimeKillEvent(u32 id) {
    return D().KillTimer(id) ? TIMERR_NOERROR : MMSYSERR_INVALPARAM;
}

bool LoadAudioCompressionManager() {
    return false;
}

// ---------------------------------------------------------------------------------------------------------
// The capture sink.

namespace {
// Shared by all capture sinks: samples may be read on one thread while another renders.
std::mutex g_CaptureLock;

// Low byte first, whatever the byte order of the machine.
void Put16(std::FILE* f, u32 v) {
    std::fputc(static_cast<int>(v & 0xff), f);
    std::fputc(static_cast<int>((v >> 8) & 0xff), f);
}

void Put32(std::FILE* f, u32 v) {
    Put16(f, v & 0xffff);
    Put16(f, v >> 16);
}
} // namespace

bool CaptureSink::Open(const AudioFormat& format) {
    std::lock_guard<std::mutex> held(g_CaptureLock);
    m_Format = format;
    m_Samples.clear();
    return true;
}

void CaptureSink::Write(const i16* samples, u32 frames) {
    std::lock_guard<std::mutex> held(g_CaptureLock);
    m_Samples.insert(m_Samples.end(), samples, samples + std::size_t{frames} * m_Format.channels);
}

std::vector<i16> CaptureSink::Samples() const {
    std::lock_guard<std::mutex> held(g_CaptureLock);
    return m_Samples;
}

void CaptureSink::Clear() {
    std::lock_guard<std::mutex> held(g_CaptureLock);
    m_Samples.clear();
}

bool CaptureSink::WriteWave(const std::string& path) const {
    // Works on a copy, so rendering is not held up while the file is written.
    const std::vector<i16> samples = Samples();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const u32 bytes = static_cast<u32>(samples.size() * 2);
    const u32 align = m_Format.channels * 2u;
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own first 8 bytes of the 44-byte header: one second of stereo
    // at 22050 Hz has 88200 data bytes and gives 88236.
    Put32(f, 36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    Put32(f, 16);
    Put16(f, WAVE_FORMAT_PCM);
    Put16(f, m_Format.channels);
    Put32(f, m_Format.rate);
    Put32(f, m_Format.rate * align);
    Put16(f, align);
    Put16(f, 16);
    std::fwrite("data", 1, 4, f);
    Put32(f, bytes);
    for (i16 s : samples) Put16(f, static_cast<u16>(s));
    // Closing flushes the last buffered bytes, so a failure here also counts as a failed write.
    return std::fclose(f) == 0;
}

} // namespace plat
