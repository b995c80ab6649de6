/*
 * Plays sound from a ring of equal blocks, through a looping DirectSound buffer or a waveOut
 * stream, whichever detection chose. A channel claims a device, gets free blocks from it, and
 * submits them filled; starting the device plays them. Each block reported as played, by a
 * periodic timer or by a waveOut message, is counted free, and Refill asks the owning channel's
 * feeder for more. Several channels may share a device, but it has one owner at a time. The sound
 * system is one shared object under a recursive lock, and it must be started before a device can
 * be listed.
 */
#include "media/wave_channel.h"

#include "engine/resource.h"
#include "foundation/error_report.h"
#include "media/wave_decoder.h"
#include "platform/version/version.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

namespace {

constexpr u32 kTimerPeriodBase = 50; // timeBeginPeriod's resolution
constexpr u32 kTimerResolution = 10;
constexpr u16 kProbeAttempts = 6;

// The state shared by the channels and devices, and by the timer thread as well, so changes to it
// belong under QVCSoundLock.
struct SoundSystem {
    // The chosen output: nonzero for DirectSound, 0 for waveOut. Only DetectDirectSound changes
    // it.
    u16 m_DirectSound = 0;
    bool m_Detected = false;
    // Exists only while the system is started on DirectSound; buffers cannot be created without
    // it.
    plat::DirectSound* m_Object = nullptr;
    u16 m_Started = 0;
    // With waveOut this is 1, so channels beyond the first share its device.
    u16 m_MaxDevices = 1;
    QVCTypedList<QVCWaveDevice> m_Devices;
    u32 m_TimerId = 0; // 0: none
    // From 0 to 10000, the full volume. Read again from the system on waveOut, and left as it is
    // on DirectSound.
    i32 m_MasterVolume = 10000;
    u16 m_LastError = 0;
    // Set during ServiceChannels, so that a feeder which calls it again gets out at once.
    u16 m_Servicing = 0;
    std::recursive_mutex m_Lock;
    // How many locks the holding thread has nested; read and changed only with the lock held.
    u32 m_LockDepth = 0;
    std::vector<u32> m_TimersToKill; // killed when the outermost lock is let go

    // The list does not own its devices: ReleaseWaveDevice takes one off the list, then still has
    // to close and delete it.
    SoundSystem() { m_Devices.SetOwnsItems(0); }
};

SoundSystem& S() {
    static SoundSystem* system = new SoundSystem; // lives to the end: the timer thread may still ask
    return *system;
}

// Stores the code and returns it, so a failure can be recorded and returned in one statement.
// Success stores 0 and so wipes the error before it.
u16 Record(u16 code) {
    return S().m_LastError = code;
}

u16 DirectSoundError(plat::HResult hr) {
    // The low 16 bits of the result are added to a base code: 0x8878000A gives kSoundDirectSound +
    // 10.
    return hr == plat::DS_OK ? 0 : static_cast<u16>(kSoundDirectSound + (static_cast<u32>(hr) & 0xffff));
}

u16 WaveOutError(plat::MmResult r) {
    switch (r) {
    case plat::MMSYSERR_NOERROR:
        return 0;
    case plat::MMSYSERR_BADDEVICEID:
        return 12108;
    case plat::MMSYSERR_INVALHANDLE:
        return 12024;
    case plat::MMSYSERR_NOMEM:
        return 9060;
    case plat::MMSYSERR_INVALFLAG:
    case plat::MMSYSERR_INVALPARAM:
        return 9072;
    case plat::WAVERR_BADFORMAT:
        return 12015;
    case plat::WAVERR_STILLPLAYING:
        return 12020;
    case plat::WAVERR_UNPREPARED:
        return 12021;
    case plat::WAVERR_SYNC:
        return 12022;
    default:
        // A result without a code of its own still counts as an error and does not turn into 0.
        return 12023;
    }
}

void EnsureDetected() {
    if (!S().m_Detected) DetectDirectSound();
}

void OnSoundTimer(u32 id, u32, std::uintptr_t, std::uintptr_t, std::uintptr_t);

// The period of the DirectSound service, in ms.
u32 ServicePeriod(u32 blockMs) {
    // A quarter of a block's time, so the timer looks several times during each block, and never
    // less than 1: 100 ms gives 25, while 3 ms would give 0 and becomes 1.
    return std::max<u32>(blockMs / 4, 1);
}

// DirectSound buffers are serviced by a periodic timer while devices are listed.
void StartServiceTimer(u32 blockMs) {
    SoundSystem& s = S();
    // One timer serves all devices, so the device that starts it sets the period and later ones
    // find it running. On waveOut there is none, because played blocks are reported by messages.
    if (s.m_TimerId != 0 || !s.m_DirectSound) return;
    // Has to be undone with the same value, which StopServiceTimer does.
    plat::TimeBeginPeriod(kTimerPeriodBase);
    s.m_TimerId = plat::TimeSetEvent(ServicePeriod(blockMs), kTimerResolution, OnSoundTimer, 0,
                                     plat::TIME_PERIODIC);
}

void StopServiceTimer() {
    SoundSystem& s = S();
    // If the period cannot be ended, the timer and its id stay, and a later stop can try again.
    if (s.m_TimerId == 0 || plat::TimeEndPeriod(kTimerPeriodBase) != plat::TIMERR_NOERROR) return;
    // The callback may be waiting for the lock this thread holds: it is killed once the lock is free, and a
    // callback that gets the lock first finds no timer of its id.
    s.m_TimersToKill.push_back(s.m_TimerId);
    s.m_TimerId = 0;
}

// The callers hold the lock and have had the output detected. The window is needed for
// DirectSound's cooperative level, and a second start is refused.
u16 StartSoundSystem(plat::WindowHandle window) {
    SoundSystem& s = S();
    if (window == plat::kNoWindow) return Record(kSoundMissing);
    if (s.m_Started) return Record(kSoundStarted);
    s.m_MaxDevices = s.m_DirectSound ? plat::kDirectSoundBuffers : 1;
    if (s.m_DirectSound) {
        plat::HResult hr = plat::DirectSoundCreate(nullptr, &s.m_Object, nullptr);
        if (hr == plat::DS_OK) {
            hr = s.m_Object->SetCooperativeLevel(window, plat::DSSCL_NORMAL);
            if (hr != plat::DS_OK) {
                // Without its cooperative level the object is given up again, so a failed start
                // leaves the system as it was and can be repeated.
                s.m_Object->Release();
                s.m_Object = nullptr;
            }
        }
        if (hr != plat::DS_OK) return Record(DirectSoundError(hr));
    }
    s.m_Started = 1;
    // Devices that outlived a stop are serviced again.
    if (QVCWaveDevice* first = s.m_Devices.GetFirst()) StartServiceTimer(first->GetParams().m_BlockMs);
    return Record(0);
}

// The devices stay on the list. Those that are still there are serviced again after the next
// start.
u16 StopSoundSystem() {
    SoundSystem& s = S();
    // The timer goes first, while the objects it works with still exist.
    StopServiceTimer();
    if (s.m_Object) {
        s.m_Object->Release();
        s.m_Object = nullptr;
    }
    s.m_Started = 0;
    return Record(0);
}

u16 AddWaveDevice(QVCWaveDevice* device) {
    SoundSystem& s = S();
    if (device == nullptr) return Record(kSoundMissing);
    if (!s.m_Started) return Record(kSoundNotStarted);
    // Channel numbers are unique on the list, since GetWaveDevice finds a device by that number.
    for (QVCListNode* n = s.m_Devices.GetHeadNode(); n; n = n->m_Next)
        if (QVCTypedList<QVCWaveDevice>::ItemOf(n)->GetParams().m_Channel == device->GetParams().m_Channel)
            return Record(kDeviceNumberListed);
    if (s.m_Devices.GetCount() >= static_cast<i32>(plat::kDirectSoundBuffers)) return Record(kDeviceListFull);
    s.m_Devices.AddTail(device);
    StartServiceTimer(device->GetParams().m_BlockMs);
    return Record(0);
}

u16 RemoveWaveDevice(QVCWaveDevice* device) {
    SoundSystem& s = S();
    if (s.m_Devices.FindNode(device) == nullptr) return Record(kDeviceNotListed);
    s.m_Devices.Remove(device);
    // With the last device gone nothing is left for the timer to look at.
    if (s.m_Devices.IsEmpty() && s.m_DirectSound) StopServiceTimer();
    return Record(0);
}

void OnSoundTimer(u32 id, u32, std::uintptr_t, std::uintptr_t, std::uintptr_t) {
    QVCSoundLock lock;
    SoundSystem& s = S();
    // A callback that waited for the lock while its timer was being stopped finds another id, or
    // 0, and does nothing.
    if (!s.m_DirectSound || id != s.m_TimerId) return;
    for (QVCListNode* n = s.m_Devices.GetHeadNode(); n; n = n->m_Next)
        QVCTypedList<QVCWaveDevice>::ItemOf(n)->TimerTick();
}

// A 50-byte MS ADPCM format: mono 22050 Hz in 512-byte blocks of 76 samples, the seven standard pairs.
struct ProbeFormat {
    plat::WaveFormatEx m_Format{2, 1, 22050, 11025, 512, 4, 32};
    u16 m_SamplesPerBlock = 76;
    u16 m_CoefCount = 7;
    i16 m_Coef[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
} __attribute__((packed));
// The plain header takes 18 bytes, the two counts 4 and the seven pairs 28. The last 32 are the
// extra size given in the header, so padding would make that size wrong.
static_assert(sizeof(ProbeFormat) == 50);

u16 ProbeMessage(plat::MmResult r) {
    switch (r) {
    case plat::MMSYSERR_BADDEVICEID:
        return 1089;
    case plat::MMSYSERR_ALLOCATED:
    case plat::MMSYSERR_NOTSUPPORTED:
        return 1087;
    case plat::MMSYSERR_NODRIVER:
        return 1088;
    case plat::WAVERR_BADFORMAT:
        return 1058;
    default:
        return 1090;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The lock

QVCSoundLock::QVCSoundLock() {
    // The lock is recursive, because the methods here take it and then call others that take it
    // again.
    S().m_Lock.lock();
    ++S().m_LockDepth;
}

QVCSoundLock::~QVCSoundLock() {
    SoundSystem& s = S();
    std::vector<u32> kill;
    // Only the outermost lock takes the list: with two nested, the inner one goes from 2 to 1 and
    // leaves it alone, and the outer one reaches 0. The swap is done while the list is still
    // protected.
    if (--s.m_LockDepth == 0) std::swap(kill, s.m_TimersToKill);
    s.m_Lock.unlock();
    // Killing a timer may wait for its callback, and the callback may wait for the lock, so the
    // lock has to be free by now.
    for (const u32 id : kill) plat::TimeKillEvent(id);
}

// ---------------------------------------------------------------------------------------------------------
// The sound system

void DetectDirectSound() {
    QVCSoundLock lock;
    SoundSystem& s = S();
    plat::OsVersionInfo version;
    // DirectSound is wanted on the Windows 95 family, and on Windows NT from major version 4 on.
    bool wanted = plat::GetVersionEx(&version) &&
                  (version.dwPlatformId == plat::VER_PLATFORM_WIN32_WINDOWS ||
                   (version.dwPlatformId == plat::VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 4));
    if (wanted && !plat::IsDirectSoundAvailable()) wanted = false;
    // A sound system started on the other output is stopped: its next start is on this one.
    if (s.m_Started && wanted != (s.m_DirectSound != 0)) StopAllSounds();
    s.m_DirectSound = wanted ? 1 : 0;
    s.m_Detected = true;
    s.m_LastError = 0;
    SetWaveUsesDirectSound(wanted);
}

// The first question triggers the detection, so the answer does not depend on who asks first.
bool SoundUsesDirectSound() {
    EnsureDetected();
    return S().m_DirectSound != 0;
}

u16 GetSoundError() {
    return S().m_LastError;
}

i32 GetWaveDeviceCount() {
    QVCSoundLock lock;
    return S().m_Devices.GetCount();
}

// Opens the default device with a compressed format and closes it at once, to learn whether such
// sound can be played. Devices in use, unsupported or refusing the format are tried again, up to
// six times; other errors end the attempts. The last error picks the message shown.
bool ProbeWaveDevice() {
    EnsureDetected();
    const ProbeFormat probe;
    plat::MmResult r = plat::MMSYSERR_NOERROR;
    for (u16 attempt = 0; attempt < kProbeAttempts; ++attempt) {
        plat::WaveOutHandle h = plat::kNoWaveOut;
        r = plat::WaveOutOpen(&h, plat::WAVE_MAPPER, &probe.m_Format, 0, 0, plat::CALLBACK_NULL);
        if (r == plat::MMSYSERR_NOERROR) {
            plat::WaveOutClose(h);
            return true;
        }
        if (r != plat::MMSYSERR_ALLOCATED && r != plat::MMSYSERR_NOTSUPPORTED && r != plat::WAVERR_BADFORMAT)
            break;
    }
    ReportSoundError(ProbeMessage(r));
    return false;
}

i32 GetMasterVolume() {
    SoundSystem& s = S();
    if (!SoundUsesDirectSound()) {
        u32 volume = 0;
        // The left volume is in the low word and the right in the high word; the louder is scaled
        // to 10000. For 0x80004000 that is 32768 * 10000 / 65535 = 5000. If the query fails, the
        // last known volume stays.
        if (plat::WaveOutGetVolume(static_cast<plat::WaveOutHandle>(plat::WAVE_MAPPER), &volume) == 0)
            s.m_MasterVolume = static_cast<i32>(std::max(volume & 0xffff, volume >> 16) * 10000 / 65535);
    }
    return s.m_MasterVolume;
}

// Looks for a device in three steps: the one listed under the channel's number, then a new one if
// there is room, then the first on the list, to be shared. Each success adds one reference, which
// the caller returns through ReleaseWaveDevice. The device may still be closed and owned by
// another channel; ClaimWaveDevice settles that.
u16 GetWaveDevice(const QVCChannelParams& params, QVCWaveDevice** out) {
    QVCSoundLock lock;
    SoundSystem& s = S();
    EnsureDetected();
    if (out == nullptr) return Record(kSoundMissing);
    *out = nullptr;
    if (!s.m_Started) {
        const u16 e = StartSoundSystem(params.m_Window);
        if (e != 0) return e;
    }
    for (QVCListNode* n = s.m_Devices.GetHeadNode(); n; n = n->m_Next) {
        QVCWaveDevice* d = QVCTypedList<QVCWaveDevice>::ItemOf(n);
        if (d->GetParams().m_Channel == params.m_Channel) {
            ++d->m_References;
            *out = d;
            return Record(0);
        }
    }
    if (s.m_Devices.GetCount() < s.m_MaxDevices) {
        auto* d = new (std::nothrow) QVCWaveDevice;
        if (d == nullptr) return Record(kSoundNoMemory);
        d->m_References = 1;
        // Set before the device is listed, since AddWaveDevice reads the channel number and the
        // block time from it.
        d->m_Params = params;
        d->ResetCounts(); // its blocks are free before the first channel claims it
        if (const u16 e = AddWaveDevice(d)) {
            delete d;
            return e;
        }
        *out = d;
        return Record(0);
    }
    // On waveOut a second channel ends up here: it gets the first channel's device, which then has
    // two references.
    QVCWaveDevice* first = s.m_Devices.GetFirst();
    if (first == nullptr) return Record(kSoundCannotFill);
    ++first->m_References;
    *out = first;
    return Record(0);
}

// The caller's pointer becomes null only if this was the last reference. A nonzero flag also stops
// the whole sound system once no device is listed.
u16 ReleaseWaveDevice(QVCWaveDevice*& device, u16 flag) {
    QVCSoundLock lock;
    if (device == nullptr) return Record(kSoundMissing);
    u16 e = 0;
    if (device->m_References > 0) --device->m_References;
    if (device->m_References == 0) {
        // Taken off the list before it is closed, so that no timer tick or message can find it
        // half gone.
        e = RemoveWaveDevice(device);
        device->Close(0);
        delete device;
        device = nullptr;
    }
    if (flag && S().m_Devices.IsEmpty()) StopSoundSystem();
    return e;
}

// Makes the channel the owner of the device, opening the device again if it does not suit the
// channel. The counts start afresh, so blocks have to be filled after the claim, not before.
u16 ClaimWaveDevice(QVCWaveChannel* channel, QVCWaveDevice* device) {
    QVCSoundLock lock;
    if (channel == nullptr || device == nullptr) return Record(kSoundMissing);
    if (!S().m_Started) {
        const u16 e = StartSoundSystem(channel->m_Params.m_Window);
        if (e != 0) return e;
    }
    QVCWaveChannel* owner = device->GetOwner();
    if (owner != nullptr && owner != channel && (owner->IsPlaying() || owner->IsPaused())) {
        // A device with queued blocks is never taken from under its owner: a claimer of a higher number
        // waits its turn.
        if (channel->m_Params.m_Channel > owner->m_Params.m_Channel) return Record(kChannelOwnerBusy);
        // The lower or equal number wins: channel 3 stops a playing channel 5 and takes the
        // device, while channel 7 is turned away. An owner that cannot be stopped keeps it.
        if (owner->Stop() != 0) return Record(kChannelOwnerBusy);
    }
    const u64 total = channel->m_Params.GetRingBytes();
    // Parameters that match leave the ring's size and a waveOut stream's compressed format out: a device
    // that differs in them is opened again rather than played in the wrong size or format.
    if (!device->IsOpen() || !device->GetParams().Matches(channel->m_Params) || device->GetRingSize() != total ||
        !device->PlaysFormat(channel->m_Params.m_Format)) {
        if (const u16 e = device->Open(channel->m_Params)) return e;
    }
    // Also needed when the device was not reopened, because it still holds the previous owner's
    // counts and volume.
    return device->Attach(channel);
}

// Called with the messages a waveOut stream sends to its window. Other messages give a nonzero
// result, their distance from the done message, and a stream that no listed device holds gives 0.
plat::LResult OnWaveOutMessage(u32 message, plat::WaveOutHandle stream, plat::WaveHdr* header) {
    if (message != plat::MM_WOM_OPEN && message != plat::MM_WOM_CLOSE && message != plat::MM_WOM_DONE)
        return static_cast<plat::LResult>(message) - plat::MM_WOM_DONE;
    QVCSoundLock lock;
    QVCWaveDevice* device = nullptr;
    for (QVCListNode* n = S().m_Devices.GetHeadNode(); n && device == nullptr; n = n->m_Next) {
        QVCWaveDevice* d = QVCTypedList<QVCWaveDevice>::ItemOf(n);
        // Closed devices all hold kNoWaveOut, so a match on that value must not count.
        if (d->GetWaveOut() == stream && stream != plat::kNoWaveOut) device = d;
    }
    if (device == nullptr) return 0;
    if (message == plat::MM_WOM_OPEN) return 0;
    if (message == plat::MM_WOM_CLOSE) return -1;
    if (header != nullptr && (header->dwFlags & plat::WHDR_PREPARED))
        device->SetError(WaveOutError(plat::WaveOutUnprepareHeader(stream, header, sizeof *header)));
    device->BlockDone();
    return 0;
}

// Refills the devices whose owner is playing and tells whether there was one. On DirectSound this
// is where played blocks are replaced, since the timer just counts them.
bool ServiceChannels() {
    SoundSystem& s = S();
    {
        QVCSoundLock lock;
        // The lock alone would not stop a nested call, because the same thread may take it again.
        if (s.m_Servicing) return false;
        s.m_Servicing = 1;
    }
    bool playing = false;
    {
        QVCSoundLock lock;
        for (QVCListNode* n = s.m_Devices.GetHeadNode(); n;) {
            QVCWaveDevice* d = QVCTypedList<QVCWaveDevice>::ItemOf(n);
            // The next node is fetched first, since the feeder called by the refill may release
            // this device.
            n = n->m_Next;
            if (d->GetOwner() == nullptr || !d->GetOwner()->IsPlaying()) continue;
            playing = true;
            if (d->GetBlocksToRefill() > 0) d->Refill();
        }
    }
    QVCSoundLock lock;
    s.m_Servicing = 0;
    return playing;
}

void StopAllSounds() {
    QVCSoundLock lock;
    SoundSystem& s = S();
    for (QVCListNode* n = s.m_Devices.GetHeadNode(); n; n = n->m_Next) {
        QVCWaveDevice* d = QVCTypedList<QVCWaveDevice>::ItemOf(n);
        // Owners are stopped while the devices still know them; closing a device forgets its owner
        // and would leave the channel marked as playing.
        if (QVCWaveChannel* owner = d->GetOwner())
            if (owner->IsPlaying() || owner->IsPaused()) owner->Stop();
    }
    for (QVCListNode* n = s.m_Devices.GetHeadNode(); n; n = n->m_Next)
        QVCTypedList<QVCWaveDevice>::ItemOf(n)->Close(0);
    // The channels stay open: their next play claims the device, which starts the system and opens
    // the device again.
    StopSoundSystem();
}

// ---------------------------------------------------------------------------------------------------------
// Sound blocks and the sound source

QVCSoundBlock::QVCSoundBlock(QVCWaveDevice* device) : QVCStoreItem(kItemSoundBlock), m_Device(device) {}

// The size says how many bytes were written, and the last lock to go submits that number to the
// device.
u32 QVCSoundBlock::Resize(u32 size) {
    m_Size = size;
    return m_Size;
}

void* QVCSoundBlock::AttachLock(QVCBlockLock* lock) {
    AddLock(lock);
    // The first lock fetches a free buffer from the device; further locks share its address. If
    // none is free, the result is null and the reason is in m_Error.
    if (m_Data == nullptr && m_Device != nullptr) {
        void* address = nullptr;
        u32 size = 0;
        m_Error = m_Device->GetFreeBuffer(&address, &size);
        if (m_Error == 0) {
            m_Data = address;
            m_Size = size;
        }
    }
    return m_Data;
}

void QVCSoundBlock::DetachLock(QVCBlockLock* lock) {
    RemoveLock(lock);
    // The buffer is submitted once, when its last lock goes. After a failed submit the address is
    // kept, so the block still counts as holding it.
    if (m_Locks.GetCount() == 0 && m_Device != nullptr && m_Data != nullptr) {
        m_Error = m_Device->SubmitBuffer(m_Size, m_Data);
        if (m_Error == 0) m_Data = nullptr;
    }
}

QVCSoundSource::QVCSoundSource() : QVCMediaSource(QVCMediaTag("PCM")) {
    EnsureDetected();
}

u16 QVCSoundSource::ReadBlock(QVCStoreItem*& item, u32 flags) {
    if (item != nullptr) {
        if (item->GetKind() != kItemSoundBlock) return Fail(kMediaWrongKind);
    } else {
        // A block made here stays in the caller's item even if the read then fails.
        item = new (std::nothrow) QVCSoundBlock;
        if (item == nullptr) return Fail(kMediaNoMemory);
    }
    return QVCMediaSource::ReadBlock(item, flags);
}

// ---------------------------------------------------------------------------------------------------------
// Channels

QVCWaveChannel::~QVCWaveChannel() {
    if (IsOpen()) Close(0);
}

u16 QVCWaveChannel::Open(const QVCChannelParams& params) {
    QVCSoundLock lock;
    m_Error = 0;
    // The number -1 stands for no channel and cannot be opened.
    if (params.m_Channel == -1) return SetError(kChannelNoNumber);
    // Opening again first gives back the device held so far.
    if (IsOpen()) Close(0);
    m_Device = nullptr;
    QVCChannelParams p = params;
    if (p.m_BlockSize == 0 || p.m_BlockCount <= 0) return SetError(kSoundMissing);
    if (p.m_TotalSize == 0) {
        if (!p.RingFits()) return SetError(kSoundNoMemory);
        // Without a given total the ring is as large as its blocks together.
        p.m_TotalSize = static_cast<u32>(p.GetRingBytes());
    }
    // The count follows from the total, and a remainder is dropped: 40000 bytes in blocks of 16384
    // make 2 blocks. The cap keeps the count within its signed 16 bits.
    p.m_BlockCount = static_cast<i16>(std::min<u32>(p.m_TotalSize / p.m_BlockSize, 0x7fff));
    if (S().m_DirectSound) {
        // The service looks at a looping buffer once a period and takes one block as played: a shorter
        // block would come round again before it is taken. What the feeder does not fill is silence.
        const u64 align = std::max<u64>(u64{p.m_Bits / 8u} << std::min<u32>(p.m_Channels / 2u, 16), 1);
        const u64 byteRate = std::min<u64>(u64{p.m_Bits / 8u} * p.m_Rate * p.m_Channels, 0xffffffffu);
        // Rounded up to whole bytes, and on the next line to whole samples. For 16-bit stereo at
        // 22050 Hz with a period of 25 ms, 88200 bytes a second give 2205, then 2208: a block of
        // 1024 grows to that, while one of 4096 stays.
        const u64 least = (byteRate * ServicePeriod(p.m_BlockMs) + 999) / 1000;
        const u64 whole = (least + align - 1) / align * align;
        p.m_BlockSize = static_cast<u32>(std::clamp<u64>(whole, p.m_BlockSize, 0xffffffffu));
        if (!p.RingFits()) return SetError(kSoundNoMemory);
        // The number of blocks stays the same, so larger blocks make a larger ring.
        p.m_TotalSize = static_cast<u32>(p.GetRingBytes());
    }
    m_Params = p;
    const u16 e = GetWaveDevice(m_Params, &m_Device);
    if (e == 0 && m_Device != nullptr) {
        m_Flags |= kOpen;
        return SetError(0);
    }
    m_Device = nullptr;
    m_Flags = 0;
    return SetError(e ? e : kSoundCannotFill);
}

u16 QVCWaveChannel::Close(u16 flag) {
    QVCSoundLock lock;
    // A close that arrives in the middle of this channel's stop is ignored, and the channel stays
    // open.
    if (m_Flags & kStopping) return 0;
    m_Error = 0;
    if (!IsOpen()) return SetError(kChannelNotOpen);
    if (IsPlaying() || IsPaused()) Stop();
    // A shared device outlives this release and must not keep a pointer to a channel that no
    // longer uses it.
    if (m_Device && m_Device->GetOwner() == this) m_Device->ForgetOwner();
    m_Flags &= ~static_cast<u32>(kOpen);
    const u16 e = m_Device ? ReleaseWaveDevice(m_Device, flag) : 0;
    m_Device = nullptr;
    return SetError(e);
}

u16 QVCWaveChannel::Play() {
    QVCSoundLock lock;
    m_Error = 0;
    if (!IsOpen() || m_Device == nullptr) return SetError(kChannelNotOpen);
    if (IsPlaying()) return SetError(kChannelPlaying);
    // GetSoundBlock has normally claimed the device already, and the blocks filled since then are
    // what starts now. A claim made here begins with an empty ring.
    if (m_Device->GetOwner() != this)
        if (const u16 e = ClaimWaveDevice(this, m_Device)) return SetError(e);
    const u16 e = m_Device->Start();
    // The flags change only after the device has started, so a failed play leaves the channel as
    // it was.
    if (e == 0) m_Flags = (m_Flags | kPlaying) & ~static_cast<u32>(kPaused);
    return SetError(e);
}

u16 QVCWaveChannel::Stop() {
    QVCSoundLock lock;
    // A stop called from within the stop returns at once as a success.
    if (m_Flags & kStopping) return 0;
    // Every way out clears the stopping flag, so that a refused stop does not block the channel for good.
    struct Stopping {
        u32& flags;
        explicit Stopping(u32& f) : flags(f) { flags |= kStopping; }
        ~Stopping() { flags &= ~static_cast<u32>(kStopping); }
    } stopping(m_Flags);
    m_Error = 0;
    if (!IsOpen() || m_Device == nullptr) return SetError(kChannelNotOpen);
    if (!IsPlaying() && !IsPaused()) return SetError(kChannelStopped);
    u16 e = 0;
    // If another channel owns the device by now, its sound goes on and just this channel's flags
    // change.
    if (m_Device->GetOwner() == this) e = m_Device->Stop();
    m_Flags &= ~static_cast<u32>(kPlaying | kPaused);
    return SetError(e);
}

u16 QVCWaveChannel::Pause() {
    QVCSoundLock lock;
    m_Error = 0;
    if (!IsOpen() || m_Device == nullptr) return SetError(kChannelNotOpen);
    if (!IsPlaying()) return SetError(kChannelNotPlaying);
    if (IsPaused()) return SetError(kChannelPaused);
    // Playing and paused exclude each other. Without the playing flag, timer ticks and done
    // messages leave the block counts alone until the channel resumes.
    m_Flags = (m_Flags | kPaused) & ~static_cast<u32>(kPlaying);
    return SetError(m_Device->GetOwner() == this ? m_Device->Pause() : 0);
}

u16 QVCWaveChannel::Resume() {
    QVCSoundLock lock;
    m_Error = 0;
    if (!IsOpen() || m_Device == nullptr) return SetError(kChannelNotOpen);
    if (IsPlaying()) return SetError(kChannelPlaying);
    const u16 e = m_Device->GetOwner() == this ? m_Device->Resume() : 0;
    // Playing again is no longer paused.
    m_Flags = (m_Flags | kPlaying) & ~static_cast<u32>(kPaused);
    return SetError(e);
}

QVCSoundBlock* QVCWaveChannel::GetSoundBlock() {
    QVCSoundLock lock;
    if (m_Device == nullptr) return nullptr;
    // Writing needs ownership as much as playing does: the claim sets the block size and the
    // counts that the block's buffer comes from.
    if (m_Device->GetOwner() != this) {
        if (const u16 e = ClaimWaveDevice(this, m_Device)) {
            SetError(e);
            return nullptr;
        }
    }
    return m_Device->GetSoundBlock();
}

// Asks the feeder for one more block and tells it how many filled ones are still queued. Any
// answer but 1 counts as a failure and ends the refill.
u16 QVCWaveChannel::Fill(u16 filledBlocks) {
    QVCResource* feeder = m_Params.m_Feeder;
    if (feeder == nullptr) return kSoundCannotFill;
    return feeder->Service(filledBlocks, 0) == 1 ? 0 : kSoundCannotFill;
}

u16 QVCWaveChannel::SetVolume(u32 left, u32 right) {
    QVCSoundLock lock;
    // Both sides are limited to 10000 and remembered. A channel that does not own its device has
    // them applied later, when the device is attached to it.
    m_Left = std::min<u32>(left, 10000);
    m_Right = std::min<u32>(right, 10000);
    if (m_Device != nullptr && m_Device->GetOwner() == this) return SetError(m_Device->SetVolume(m_Left, m_Right));
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// Devices

QVCWaveDevice::QVCWaveDevice() : m_Block(this) {}

QVCWaveDevice::~QVCWaveDevice() {
    Close(0);
}

u32 QVCWaveDevice::GetRingSize() const {
    return m_RingSize;
}

namespace {
std::vector<u8> FormatBytes(const plat::WaveFormatEx* format) {
    if (format == nullptr) return {};
    plat::WaveFormatEx head;
    // Copied out because the caller's bytes need not be aligned for the structure.
    std::memcpy(&head, format, sizeof head);
    const u8* bytes = reinterpret_cast<const u8*>(format);
    // The extra size counts only for compressed formats and is ignored for PCM. An ADPCM format
    // with 32 extra bytes gives 18 + 32 = 50 bytes to compare.
    return std::vector<u8>(bytes, bytes + sizeof head + (head.wFormatTag == plat::WAVE_FORMAT_PCM ? 0 : head.cbSize));
}
} // namespace

bool QVCWaveDevice::PlaysPcm() const {
    // The first two bytes are the format tag, low byte first: 2 and 0 make 2, which is not PCM.
    // With no format kept, as on DirectSound, the sound is PCM.
    return m_OpenFormat.size() < 2 || (m_OpenFormat[0] | (m_OpenFormat[1] << 8)) == plat::WAVE_FORMAT_PCM;
}

bool QVCWaveDevice::PlaysFormat(const plat::WaveFormatEx* format) const {
    // A DirectSound buffer is created as PCM from the parameters, so the channel's own format does
    // not matter to it.
    return m_Buffer != nullptr || m_OpenFormat == FormatBytes(format);
}

// The headers point into the ring, so the driver must have let go of them; Close calls this only
// once the stream is closed.
void QVCWaveDevice::FreeRing() {
    delete[] m_Ring;
    m_Ring = nullptr;
    delete[] m_Headers;
    m_Headers = nullptr;
    m_HeaderCount = 0;
}

// Back to an empty ring: all blocks free, none filled, every position at the start. A negative
// block count is taken as 0. The submit counter runs on, since Refill just compares it before and
// after a call.
void QVCWaveDevice::ResetCounts() {
    const u16 count = static_cast<u16>(std::max<i16>(m_Params.m_BlockCount, 0));
    m_WritePosition = m_PlayPosition = m_HeaderPosition = 0;
    m_LastPlayBlock = 0;
    m_ToStart = m_FilledBlocks = m_ToRefill = 0;
    m_FreeBlocks = count;
}

u16 QVCWaveDevice::BuildHeaders() {
    const u32 count = static_cast<u32>(std::max<i16>(m_Params.m_BlockCount, 0));
    // An array of the right length is kept; the loop below rewrites its headers in either case.
    if (m_HeaderCount != count) {
        delete[] m_Headers;
        m_Headers = new (std::nothrow) plat::WaveHdr[count];
        m_HeaderCount = m_Headers ? count : 0;
        if (m_Headers == nullptr) return kSoundNoMemory;
    }
    for (u32 i = 0; i < count; ++i) {
        // This also clears the flags, so no header may still be prepared with the driver. Header i
        // covers block i: with blocks of 4096 bytes, header 2 starts at 8192.
        m_Headers[i] = plat::WaveHdr{};
        m_Headers[i].lpData = m_Ring + i * m_Params.m_BlockSize;
        m_Headers[i].dwBufferLength = m_Params.m_BlockSize;
    }
    return 0;
}

// Leaves the device open with an empty ring and no owner; Attach has to follow before anything
// plays.
u16 QVCWaveDevice::Open(const QVCChannelParams& params) {
    QVCSoundLock lock;
    Close(0);
    m_Error = 0;
    m_Params = params;
    if (!m_Params.RingFits()) return SetError(kSoundNoMemory);
    const auto total = static_cast<u32>(m_Params.GetRingBytes());
    if (total == 0) return SetError(kSoundMissing);
    u16 e = 0;
    if (S().m_DirectSound) {
        if (S().m_Object == nullptr) return SetError(kSoundMissing);
        // Channels from the file may be any number: the buffer refuses a format of more than two.
        const u32 shift = m_Params.m_Channels / 2u;
        // The bytes of one sample on all channels: 16-bit mono gives 2 << 0 = 2, 16-bit stereo 2
        // << 1 = 4.
        const u16 align = static_cast<u16>(shift < 16 ? (m_Params.m_Bits / 8u) << shift : 0);
        const plat::WaveFormatEx format{plat::WAVE_FORMAT_PCM, m_Params.m_Channels, m_Params.m_Rate,
                                        m_Params.m_Bits / 8u * m_Params.m_Rate * m_Params.m_Channels, align,
                                        m_Params.m_Bits, 0};
        plat::DsBufferDesc desc;
        // Without these flags DirectSound refuses the pan and volume that SetVolume sets.
        desc.dwFlags = plat::DSBCAPS_CTRLFREQUENCY | plat::DSBCAPS_CTRLPAN | plat::DSBCAPS_CTRLVOLUME;
        desc.dwBufferBytes = total;
        desc.lpwfxFormat = &format;
        e = DirectSoundError(S().m_Object->CreateSoundBuffer(&desc, &m_Buffer, nullptr));
        if (e == 0) m_RingSize = total;
    } else {
        if (m_Params.m_Format == nullptr) return SetError(kSoundMissing);
        // Kept as a copy, so PlaysFormat can still compare after the channel's own format is gone.
        m_OpenFormat = FormatBytes(m_Params.m_Format);
        // The stream reports its finished blocks as messages to this window.
        e = WaveOutError(plat::WaveOutOpen(&m_WaveOut, plat::WAVE_MAPPER, m_Params.m_Format,
                                           static_cast<std::uintptr_t>(m_Params.m_Window), 0,
                                           plat::CALLBACK_WINDOW));
        if (e == 0) {
            m_Ring = new (std::nothrow) u8[total]();
            m_RingSize = m_Ring ? total : 0;
            e = m_Ring ? BuildHeaders() : kSoundNoMemory;
        }
    }
    if (e != 0) {
        // The error is set after the close, which stores a result of its own and would hide the
        // cause.
        Close(0);
        return SetError(e);
    }
    ResetCounts();
    m_Open = 1;
    return SetError(0);
}

u16 QVCWaveDevice::Close(u16) {
    QVCSoundLock lock;
    // With no owner, a late tick or done message changes no counts and asks for no refill.
    m_Owner = nullptr;
    u16 e = 0;
    if (m_Buffer != nullptr) {
        m_Buffer->Release();
        m_Buffer = nullptr;
    }
    if (m_WaveOut != plat::kNoWaveOut) {
        // The reset makes the driver return the blocks it still holds. Only then can the headers
        // be unprepared and the stream closed.
        plat::WaveOutReset(m_WaveOut);
        for (u32 i = 0; i < m_HeaderCount; ++i)
            if (m_Headers[i].dwFlags & plat::WHDR_PREPARED)
                plat::WaveOutUnprepareHeader(m_WaveOut, &m_Headers[i], sizeof(plat::WaveHdr));
        e = WaveOutError(plat::WaveOutClose(m_WaveOut));
        if (e == 0) m_WaveOut = plat::kNoWaveOut;
    }
    // If the stream could not be closed, the ring and headers are kept, because the driver may
    // still use them.
    if (m_WaveOut == plat::kNoWaveOut) {
        FreeRing();
        m_OpenFormat.clear();
    }
    m_RingSize = m_Ring ? m_RingSize : 0;
    m_Open = 0;
    return SetError(e);
}

// Takes over the channel's ring layout and number, empties the counts, and becomes the channel's
// device as the last step, when its memory is ready.
u16 QVCWaveDevice::Attach(QVCWaveChannel* channel) {
    QVCSoundLock lock;
    if (channel == nullptr) return SetError(kSoundMissing);
    const QVCChannelParams& p = channel->GetParams();
    if (!p.RingFits()) return SetError(kSoundNoMemory);
    const auto total = static_cast<u32>(p.GetRingBytes());
    if (p.m_BlockSize == 0 || total == 0) return SetError(kSoundMissing);
    m_Params.m_BlockSize = p.m_BlockSize;
    m_Params.m_BlockCount = static_cast<i16>(total / p.m_BlockSize);
    m_Params.m_TotalSize = total;
    m_Params.m_Channel = p.m_Channel;
    ResetCounts();
    if (m_WaveOut != plat::kNoWaveOut) {
        // A waveOut ring belongs to the device and can be replaced while the stream stays open.
        if (total != m_RingSize) {
            delete[] m_Ring;
            m_Ring = new (std::nothrow) u8[total]();
            m_RingSize = m_Ring ? total : 0;
            if (m_Ring == nullptr) return SetError(kSoundNoMemory);
        }
        if (const u16 e = BuildHeaders()) return SetError(e);
    }
    m_Owner = channel;
    return SetError(SetVolume(channel->GetLeftVolume(), channel->GetRightVolume()));
}

// Does not move the write position: asking twice without a submit gives the same block.
// SubmitBuffer moves on.
u16 QVCWaveDevice::GetFreeBuffer(void** address, u32* size) {
    QVCSoundLock lock;
    if (address == nullptr || size == nullptr) return SetError(kSoundMissing);
    const u32 count = static_cast<u32>(std::max<i16>(m_Params.m_BlockCount, 0));
    if (!m_Open || m_FreeBlocks == 0 || m_FilledBlocks >= count) return SetError(kDeviceNoFreeBlock);
    const u64 total = m_Params.GetRingBytes();
    WrapWritePosition();
    if (m_Buffer != nullptr) {
        void* p1 = nullptr;
        void* p2 = nullptr;
        u32 n1 = 0;
        u32 n2 = 0;
        // After the wrap the block lies whole inside the ring, so the lock returns it in one piece
        // and the second part can be left out.
        if (const u16 e = DirectSoundError(m_Buffer->Lock(m_WritePosition, m_Params.m_BlockSize, &p1, &n1, &p2,
                                                           &n2, 0)))
            return SetError(e);
        *address = p1;
        *size = n1;
        return SetError(0);
    }
    if (m_Ring == nullptr) return SetError(kDeviceNoFreeBlock);
    *address = m_Ring + m_WritePosition;
    *size = static_cast<u32>(std::min<u64>(m_Params.m_BlockSize, total - m_WritePosition));
    return SetError(0);
}

// Advances past the block in any case. A size of 0 uses up a free block but adds none to be
// played: in an empty ring of 4, a filled block leaves 3 free and 1 filled, and an empty one after
// it 2 free and still 1 filled.
u16 QVCWaveDevice::SubmitBuffer(u32 size, void* address) {
    QVCSoundLock lock;
    if (address != nullptr && m_Buffer != nullptr)
        if (const u16 e = DirectSoundError(m_Buffer->Unlock(address, m_Params.m_BlockSize, nullptr, 0)))
            return SetError(e);
    const u16 count = static_cast<u16>(std::max<i16>(m_Params.m_BlockCount, 0));
    // Compressed sound padded with zeros is not silence: the mapper is given only what was written.
    const u32 index = m_Params.m_BlockSize ? m_WritePosition / m_Params.m_BlockSize : 0;
    // A prepared header is in the driver's hands and must not be changed.
    if (m_Headers != nullptr && index < m_HeaderCount && !(m_Headers[index].dwFlags & plat::WHDR_PREPARED)) {
        const bool whole = PlaysPcm() || size == 0;
        m_Headers[index].dwBufferLength = whole ? m_Params.m_BlockSize : std::min(size, m_Params.m_BlockSize);
    }
    // This may reach the end of the ring; WrapWritePosition brings it back before the next block
    // is handed out.
    m_WritePosition += m_Params.m_BlockSize;
    ++m_Submitted;
    if (m_FreeBlocks > 0) --m_FreeBlocks;
    if (size != 0 && m_FilledBlocks < count) {
        ++m_ToStart;
        ++m_FilledBlocks;
    }
    return SetError(0);
}

u16 QVCWaveDevice::Start() {
    QVCSoundLock lock;
    if (m_Buffer != nullptr) {
        // The buffer loops until it is stopped, so one play call covers all waiting blocks, and
        // none is made when nothing waits.
        if (m_ToStart == 0) return SetError(0);
        m_ToStart = 0;
        return SetError(DirectSoundError(m_Buffer->Play(0, 0, plat::DSBPLAY_LOOPING)));
    }
    if (m_WaveOut == plat::kNoWaveOut || m_Headers == nullptr) return SetError(m_ToStart ? kSoundMissing : 0);
    const u64 total = u64{m_HeaderCount} * m_Params.m_BlockSize;
    u16 e = 0;
    // Each waiting block goes to the stream in ring order. The count drops only after a successful
    // write, so a block that was refused still waits for the next start.
    while (m_ToStart > 0) {
        if (u64{m_HeaderPosition} + m_Params.m_BlockSize > total) m_HeaderPosition = 0;
        plat::WaveHdr& header = m_Headers[m_HeaderPosition / m_Params.m_BlockSize];
        if (header.dwFlags & plat::WHDR_PREPARED) break; // still playing
        e = WaveOutError(plat::WaveOutPrepareHeader(m_WaveOut, &header, sizeof header));
        if (e == 0) e = WaveOutError(plat::WaveOutWrite(m_WaveOut, &header, sizeof header));
        if (e != 0) break;
        m_HeaderPosition += m_Params.m_BlockSize;
        if (m_HeaderPosition >= total) m_HeaderPosition = 0;
        --m_ToStart;
    }
    return SetError(e);
}

u16 QVCWaveDevice::Stop() {
    QVCSoundLock lock;
    u16 e = 0;
    if (m_Buffer != nullptr) {
        e = DirectSoundError(m_Buffer->Stop());
    } else if (m_WaveOut != plat::kNoWaveOut) {
        e = WaveOutError(plat::WaveOutReset(m_WaveOut));
        // The done messages of the blocks just reset are not played blocks.
        plat::Message m;
        while (plat::PeekMessage(&m, plat::kNoWindow, plat::MM_WOM_OPEN, plat::MM_WOM_DONE, plat::PM_REMOVE)) {
        }
        if (e == 0)
            for (u32 i = 0; i < m_HeaderCount; ++i)
                if (m_Headers[i].dwFlags & plat::WHDR_PREPARED)
                    plat::WaveOutUnprepareHeader(m_WaveOut, &m_Headers[i], sizeof(plat::WaveHdr));
    }
    // The headers are unprepared before the counts say that all blocks are free.
    ResetCounts();
    // The play cursor has to agree with the counts, which now begin at block 0.
    if (e == 0 && m_Buffer != nullptr) e = DirectSoundError(m_Buffer->SetCurrentPosition(0));
    // What the ring held is not the next sound's.
    if (m_Buffer != nullptr) Silence(0, m_RingSize);
    return SetError(e);
}

void QVCWaveDevice::WrapWritePosition() {
    // In a ring of 16384 bytes with blocks of 4096, position 12288 stays and 16384 becomes 0. The
    // sum is made in 64 bits so that it cannot overflow.
    if (u64{m_WritePosition} + m_Params.m_BlockSize > m_Params.GetRingBytes()) m_WritePosition = 0;
}

// A looping buffer plays on past its last block until it is stopped: what it may reach holds silence.
void QVCWaveDevice::Silence(u32 offset, u32 bytes) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    u32 n1 = 0;
    u32 n2 = 0;
    // If the buffer cannot be locked, its contents stay as they are.
    if (bytes == 0 || m_Buffer->Lock(offset, bytes, &p1, &n1, &p2, &n2, 0) != plat::DS_OK) return;
    // 8-bit PCM is unsigned with its middle at 0x80; wider samples are signed, and their silence
    // is 0.
    const int silence = m_Params.m_Bits == 8 ? 0x80 : 0;
    if (p1 != nullptr) std::memset(p1, silence, n1);
    if (p2 != nullptr) std::memset(p2, silence, n2);
    m_Buffer->Unlock(p1, n1, p2, n2);
}

u16 QVCWaveDevice::Pause() {
    QVCSoundLock lock;
    // Stopping a DirectSound buffer keeps its play cursor, so Resume goes on where the sound broke
    // off. The block counts are untouched.
    if (m_Buffer != nullptr) return SetError(DirectSoundError(m_Buffer->Stop()));
    if (m_WaveOut != plat::kNoWaveOut) return SetError(WaveOutError(plat::WaveOutPause(m_WaveOut)));
    return SetError(0);
}

u16 QVCWaveDevice::Resume() {
    QVCSoundLock lock;
    if (m_Buffer != nullptr) return SetError(DirectSoundError(m_Buffer->Play(0, 0, plat::DSBPLAY_LOOPING)));
    if (m_WaveOut != plat::kNoWaveOut) return SetError(WaveOutError(plat::WaveOutRestart(m_WaveOut)));
    return SetError(0);
}

// Moves one block from filled to free and notes that it is to be refilled. The limits keep the
// counts within the ring even when more blocks are reported than were filled.
void QVCWaveDevice::BlockDone() {
    QVCSoundLock lock;
    if (m_Owner == nullptr || !m_Owner->IsPlaying()) return;
    const u16 count = static_cast<u16>(std::max<i16>(m_Params.m_BlockCount, 0));
    m_PlayPosition += m_Params.m_BlockSize;
    if (m_PlayPosition >= m_Params.GetRingBytes()) m_PlayPosition = 0;
    if (m_FreeBlocks < count) ++m_FreeBlocks;
    if (m_FilledBlocks > 0) --m_FilledBlocks;
    ++m_ToRefill;
    // waveOut is refilled at once. On DirectSound this runs in the timer callback, so the feeder
    // is left to ServiceChannels.
    if (m_Buffer == nullptr) Refill();
}

void QVCWaveDevice::TimerTick() {
    if (m_Owner == nullptr || !m_Owner->IsPlaying() || m_Buffer == nullptr || m_Params.m_BlockSize == 0) return;
    u32 play = 0;
    u32 write = 0;
    if (const u16 e = DirectSoundError(m_Buffer->GetCurrentPosition(&play, &write))) {
        SetError(e);
        return;
    }
    const u16 block = static_cast<u16>(play / m_Params.m_BlockSize);
    // The block under the play cursor tells when another was finished: with blocks of 4096, cursor
    // 9000 is in block 2. A change counts as one block however far the cursor went, which is why a
    // channel's blocks last at least one timer period.
    if (block == m_LastPlayBlock) return;
    m_LastPlayBlock = block;
    // The cursor has moved, so the buffer is playing and the blocks written so far need no start.
    m_ToStart = 0;
    BlockDone();
}

u16 QVCWaveDevice::Refill() {
    QVCSoundLock lock;
    u16 e = 0;
    while (m_ToRefill > 0) {
        // Checked on each round, because the feeder may stop or close the channel while it is
        // being asked.
        if (m_FreeBlocks == 0 || m_Owner == nullptr) break;
        const u32 submitted = m_Submitted;
        e = m_Owner->Fill(m_FilledBlocks);
        if (e != 0) break;
        // A feeder with nothing more leaves the next block as it was, and the looping buffer reaches it
        // before the end is noticed.
        if (m_Buffer != nullptr && m_Submitted == submitted) {
            WrapWritePosition();
            Silence(m_WritePosition, m_Params.m_BlockSize);
        }
        // A feeder that stopped the sound has reset this count to 0, and taking one more away
        // would wrap it round.
        if (m_ToRefill > 0) --m_ToRefill;
    }
    // Blocks submitted during the loop are started together at the end, but not after a feeder's
    // failure.
    if (e == 0 && m_ToStart > 0) e = Start();
    return e;
}

u16 QVCWaveDevice::SetVolume(u32 left, u32 right) {
    QVCSoundLock lock;
    const i32 master = GetMasterVolume();
    // Each side is scaled by the master volume: with a master of 5000, a side at 10000 comes to
    // 5000.
    const i32 l = master * static_cast<i32>(left) / 10000;
    const i32 r = master * static_cast<i32>(right) / 10000;
    if (m_Buffer != nullptr) {
        // The quieter side is attenuated by the ratio of the two, symmetrically.
        i32 pan = 0;
        // Two silent sides skip both cases and keep the pan in the middle, which also avoids a
        // division by 0. With left at 5000 and right at 10000 the pan is 10000 - 5000 = 5000,
        // towards the right.
        if (l >= r && l > 0)
            pan = r * 10000 / l - 10000;
        else if (r > l)
            pan = 10000 - l * 10000 / r;
        pan = std::clamp(pan, plat::DSBPAN_LEFT, plat::DSBPAN_RIGHT);
        if (const u16 e = DirectSoundError(m_Buffer->SetPan(pan))) return SetError(e);
        // The louder side sets the volume, counted down from full: 10000 gives 0, 5000 gives
        // -5000.
        return SetError(DirectSoundError(m_Buffer->SetVolume(std::max(l, r) - 10000)));
    }
    if (m_WaveOut != plat::kNoWaveOut) {
        // The right side goes into the high word and the left into the low one, each scaled from
        // 10000 to 65535: 5000 becomes 32767.
        const u32 word = (static_cast<u32>(r * 6.5535) << 16) | static_cast<u32>(l * 6.5535);
        return SetError(WaveOutError(plat::WaveOutSetVolume(m_WaveOut, word)));
    }
    return SetError(0);
}
