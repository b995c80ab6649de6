#pragma once

#include "foundation/list.h"
#include "foundation/root_object.h"
#include "media/media_source.h"
#include "media/store_item.h"
#include "platform/audio/audio.h"
#include "platform/window/types.h"

#include <vector>

// Sound channels: numbered outputs that play through wave devices, each a ring of equal blocks on a waveOut
// stream (serviced by the done messages) or a DirectSound buffer (serviced by the multimedia timer). The
// channel's feeder keeps the ring full, reading each block straight into the device's next free block.

class QVCResource;
class QVCWaveDevice;

// Error codes of the sound output.
constexpr u16 kSoundCannotFill = 9012;     // no feeder, or it did not fill a block; no device found
constexpr u16 kSoundNoMemory = 9060;       // a device, its ring or its headers
constexpr u16 kSoundMissing = 9072;        // a required argument is missing
constexpr u16 kSoundDirectSound = 9200;    // plus the low 16 bits of a DirectSound result
constexpr u16 kChannelNotOpen = 12001;
constexpr u16 kChannelNotPlaying = 12002;  // pause while not playing
constexpr u16 kChannelPlaying = 12004;     // play or resume while playing
constexpr u16 kChannelStopped = 12005;     // stop while neither playing nor paused
constexpr u16 kChannelPaused = 12006;      // pause while paused
constexpr u16 kChannelNoNumber = 12008;
constexpr u16 kChannelOwnerBusy = 12011;   // the device's other channel could not be stopped
constexpr u16 kDeviceNoFreeBlock = 12012;
constexpr u16 kSoundStarted = 12101;       // the sound system is already started
constexpr u16 kSoundNotStarted = 12102;    // a device listed before the sound system started
constexpr u16 kDeviceNumberListed = 12103; // a device with that channel number is listed
constexpr u16 kDeviceNotListed = 12104;
constexpr u16 kDeviceListFull = 12105;

// The parameters of a channel, copied into the device that plays it.
struct QVCChannelParams {
    plat::WindowHandle m_Window = plat::kNoWindow; // receives the wave-out messages
    i16 m_Channel = -1;                            // -1: none
    i16 m_BlockCount = 10;
    u32 m_BlockSize = 4096;
    u32 m_TotalSize = 0; // 0: block count x block size
    u32 m_BlockMs = 200; // a quarter of it is the DirectSound service period
    u16 m_Bits = 8;      // the PCM format of a DirectSound buffer
    u16 m_Channels = 1;
    u32 m_Rate = 22050;
    QVCResource* m_Feeder = nullptr;                 // its Service fills one block
    const plat::WaveFormatEx* m_Format = nullptr;    // the format a waveOut stream opens with
    u32 m_Spare = 1;

    // Block count x block size, which a ring holds only when it fits in 32 bits.
    u64 GetRingBytes() const {
        return u64{m_BlockSize} * static_cast<u32>(m_BlockCount > 0 ? m_BlockCount : 0);
    }
    bool RingFits() const { return GetRingBytes() <= 0xffffffffu; }

    // A device open with these parameters can play the other's without reopening.
    bool Matches(const QVCChannelParams& other) const {
        return m_Bits == other.m_Bits && m_Channels == other.m_Channels && m_BlockCount == other.m_BlockCount &&
               m_Rate == other.m_Rate;
    }
};

// What channels and devices share: the last error and the playing operations.
class QVCWaveOutput : public QVCRootObject {
public:
    virtual u16 Close(u16 flag) = 0;
    virtual u16 Play() = 0;
    virtual u16 Stop() = 0;
    virtual u16 Pause() = 0;
    virtual u16 Resume() = 0;
    virtual u16 SetError(u16 code) { return m_Error = code; }
    u16 GetError() const { return m_Error; }

protected:
    u16 m_Error = 0;
};

// A block of sound (kind 5). Locked, a block of a device takes the device's next free buffer, and the
// last unlock queues it with the block's size; a block without a device has no memory.
class QVCSoundBlock : public QVCStoreItem {
public:
    explicit QVCSoundBlock(QVCWaveDevice* device = nullptr);
    u32 Resize(u32 size) override;
    void* AttachLock(QVCBlockLock* lock) override;
    void DetachLock(QVCBlockLock* lock) override;
    QVCWaveDevice* GetDevice() const { return m_Device; }

private:
    void* m_Data = nullptr;
    QVCWaveDevice* m_Device;
};

// The source of sound: RIFF WAVE as PCM blocks.
class QVCSoundSource : public QVCMediaSource {
public:
    QVCSoundSource();
    // A given item must be a sound block (else 9907); without one a block without a device is made.
    u16 ReadBlock(QVCStoreItem*& item, u32 flags) override;
};

class QVCWaveChannel : public QVCWaveOutput {
public:
    enum : u32 { kOpen = 1, kPaused = 2, kPlaying = 4, kStopping = 16 };

    QVCWaveChannel() = default;
    ~QVCWaveChannel() override;

    // Gets a device for the channel number; answers the channel's error.
    u16 Open(const QVCChannelParams& params);
    // Stops the channel and releases its device; with the flag set, the last device's release stops the
    // sound system.
    u16 Close(u16 flag) override;
    u16 Play() override;
    u16 Stop() override;
    u16 Pause() override;
    u16 Resume() override;
    // The device's sound block, claiming the device first when another channel owns it; null on error.
    QVCSoundBlock* GetSoundBlock();
    // Has the feeder read the next block into the device: 0, else 9012.
    u16 Fill(u16 filledBlocks);
    // Left and right volume 0-10000, given to the device when it is attached.
    u16 SetVolume(u32 left, u32 right);

    u32 GetFlags() const { return m_Flags; }
    bool IsOpen() const { return (m_Flags & kOpen) != 0; }
    bool IsPlaying() const { return (m_Flags & kPlaying) != 0; }
    bool IsPaused() const { return (m_Flags & kPaused) != 0; }
    QVCWaveDevice* GetDevice() const { return m_Device; }
    const QVCChannelParams& GetParams() const { return m_Params; }
    u32 GetLeftVolume() const { return m_Left; }
    u32 GetRightVolume() const { return m_Right; }

private:
    friend class QVCWaveDevice;
    friend u16 ClaimWaveDevice(QVCWaveChannel* channel, QVCWaveDevice* device);
    u16 StopLocked();
    u16 Answer(u16 code) { return SetError(code); }

    QVCChannelParams m_Params;
    QVCWaveDevice* m_Device = nullptr; // shared, counted
    u32 m_Left = 10000;
    u32 m_Right = 10000;
    u32 m_Spare[2] = {0, 0};
    u32 m_Flags = 0;
};

// A ring of equal blocks on a waveOut stream or a DirectSound buffer, shared by the channels of one number.
class QVCWaveDevice : public QVCWaveOutput {
public:
    QVCWaveDevice();
    ~QVCWaveDevice() override;

    u16 Open(const QVCChannelParams& params);
    u16 Close(u16 flag) override;
    u16 Play() override { return Start(); }
    // Hands the blocks waiting to start to the output.
    u16 Start();
    u16 Stop() override;
    u16 Pause() override;
    u16 Resume() override;
    // Takes the ring for the channel, which becomes its owner.
    u16 Attach(QVCWaveChannel* channel);
    // The next free block's address and size: 12012 when none is free.
    u16 GetFreeBuffer(void** address, u32* size);
    // Queues the block last taken, holding size bytes (0: nothing to play).
    u16 SubmitBuffer(u32 size, void* address);
    // One block has played.
    void BlockDone();
    // Has the owner fill the blocks that played since the last refill, then starts them.
    u16 Refill();
    u16 SetVolume(u32 left, u32 right);
    // The timer's look at the play cursor: a block that has played is done (DirectSound).
    void TimerTick();

    bool IsOpen() const { return m_Open != 0; }
    u32 GetRingSize() const;
    // Whether the output was opened with this format record (DirectSound buffers are all PCM).
    bool PlaysFormat(const plat::WaveFormatEx* format) const;
    QVCWaveChannel* GetOwner() const { return m_Owner; }
    void ForgetOwner() { m_Owner = nullptr; }
    const QVCChannelParams& GetParams() const { return m_Params; }
    QVCSoundBlock* GetSoundBlock() { return &m_Block; }
    u16 GetFreeBlocks() const { return m_FreeBlocks; }
    u16 GetFilledBlocks() const { return m_FilledBlocks; }
    u16 GetBlocksToStart() const { return m_ToStart; }
    u16 GetBlocksToRefill() const { return m_ToRefill; }
    u32 GetReferences() const { return m_References; }
    plat::WaveOutHandle GetWaveOut() const { return m_WaveOut; }

private:
    friend u16 GetWaveDevice(const QVCChannelParams& params, QVCWaveDevice** out);
    friend u16 ReleaseWaveDevice(QVCWaveDevice*& device, u16 flag);
    u16 BuildHeaders();
    bool PlaysPcm() const;
    void WrapWritePosition();
    void Silence(u32 offset, u32 bytes);
    void FreeRing();
    void ResetCounts();

    QVCChannelParams m_Params;
    QVCWaveChannel* m_Owner = nullptr;
    u32 m_WritePosition = 0;
    u32 m_PlayPosition = 0;
    u16 m_LastPlayBlock = 0;
    u16 m_FreeBlocks = 0;
    u16 m_FilledBlocks = 0;
    u16 m_ToStart = 0;
    u16 m_ToRefill = 0;
    u32 m_References = 0;
    u32 m_Submitted = 0; // blocks queued since the device was made
    u16 m_Open = 0;
    u8* m_Ring = nullptr;
    u32 m_RingSize = 0;
    plat::WaveHdr* m_Headers = nullptr;
    u32 m_HeaderCount = 0;
    u32 m_HeaderPosition = 0;
    plat::DirectSoundBuffer* m_Buffer = nullptr;
    plat::WaveOutHandle m_WaveOut = plat::kNoWaveOut;
    std::vector<u8> m_OpenFormat; // the record the waveOut stream was opened with
    QVCSoundBlock m_Block;
};

// The sound system: one global state, started with the first channel that gets a device.

// Chooses the output: DirectSound on Windows 95 or NT 4 and later when it loads, else waveOut. Runs once at
// start-up (later calls choose again, for tests).
void DetectDirectSound();
bool SoundUsesDirectSound();
// The start-up check: the wave mapper opens an MS ADPCM format; a failure is reported and answers false.
bool ProbeWaveDevice();
i32 GetMasterVolume();
// The window's wave-out messages 955-957 (MM_WOM_OPEN, MM_WOM_CLOSE, MM_WOM_DONE).
plat::LResult OnWaveOutMessage(u32 message, plat::WaveOutHandle stream, plat::WaveHdr* header);
// Refills the devices whose owners play (the idle pass); true when any channel plays.
bool ServiceChannels();
// Stops every playing channel, closes every device and stops the sound system.
void StopAllSounds();

u16 GetWaveDevice(const QVCChannelParams& params, QVCWaveDevice** out);
u16 ReleaseWaveDevice(QVCWaveDevice*& device, u16 flag);
u16 ClaimWaveDevice(QVCWaveChannel* channel, QVCWaveDevice* device);
// The last error of the sound system's own operations.
u16 GetSoundError();
// The devices listed now.
i32 GetWaveDeviceCount();

// The one lock shared with the timer thread; taken again by the thread that holds it.
class QVCSoundLock {
public:
    QVCSoundLock();
    ~QVCSoundLock();
    QVCSoundLock(const QVCSoundLock&) = delete;
    QVCSoundLock& operator=(const QVCSoundLock&) = delete;
};
