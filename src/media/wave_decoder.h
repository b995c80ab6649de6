#pragma once

#include "media/decoder.h"
#include "platform/mmio/mmio.h"

#include <memory>

// RIFF WAVE sounds, handed out in blocks of 200 ms, and their conversion to PCM for the sound output.

constexpr u16 kWaveNotOpen = 10001;  // no stream, or the file is not open
constexpr u16 kWaveNotWave = 10002;  // not a RIFF "WAVE" file, or one whose format cannot be played
constexpr u16 kWaveCannotOpen = 10003; // the file could not be opened through the multimedia file layer
constexpr u16 kWaveBadChunk = 10004;   // a chunk could not be found or read
constexpr u16 kWaveBadSeek = 10005;    // a seek in the data failed
constexpr u16 kWaveCloseFailed = 10007;
constexpr u16 kWaveNoFormatMemory = 10008;
constexpr u16 kWaveNoDecoder = 10009; // the converter was begun or ended without a decoder
constexpr u16 kWaveConvertFailed = 10010;
constexpr u16 kWaveNoPlayingMemory = 9060;
constexpr u16 kWaveNoFormat = 9072;

// Information ids of the wave decoder.
enum : u16 {
    kInfoWaveFormatTag = 515,
    kInfoWaveBits = 516,
    kInfoWaveRate = 517,
    kInfoWaveByteRate = 518,
    kInfoWaveChannels = 519,
    kInfoWaveBlockAlign = 520,
    kInfoWaveFileBytesPerBlock = 521,
    kInfoWaveSamplesPerBlock = 522,
    kInfoWaveDataSize = 523,
    kInfoWaveSampleCount = 524,
    kInfoWaveNextBlock = 525,
    kInfoWaveFileFormat = 526,    // the file's format record (a WAVEFORMATEX and its extension)
    kInfoWavePlayingFormat = 527, // the format the sound output plays
};

// Whether the sound output mixes through DirectSound; then compressed sound is played as 16-bit PCM.
bool WaveUsesDirectSound();
void SetWaveUsesDirectSound(bool on);

QVCMediaTag RiffTag();

// The format the sound output plays for a file format record of length bytes (at least 18): the record
// itself, or with DirectSound and compressed sound, 16-bit PCM of the file's channels and rate.
void MakePlayingFormat(const u8* file, u32 length, u8* play);

// The most a block read from `bytes` of sound in the file's format need hold: the bytes in whole blocks of
// the format, at least one.
u32 WholeFileBlocks(const u8* file, u32 bytes);
// The bytes of the playing format (as MakePlayingFormat makes it) that `bytes` of sound in the file's
// format become: as many when it is played as it stands. Both records hold their announced extension.
u32 PlayingBytesFor(const u8* file, const u8* play, u32 bytes);

// Parses the file through the multimedia file layer with an I/O procedure of its own that reads the
// decoder's stream, so that loose files, resources and compound-file members take one path.
class QVCWaveDecoder : public QVCDecoder {
public:
    explicit QVCWaveDecoder(QVCByteStream* stream) : QVCDecoder(stream) {}
    ~QVCWaveDecoder() override;

    u16 Open() override;
    u16 Close() override;
    // Seeks within the sound data: origin 0 from its start, 1 from the current place, 2 from its end.
    u16 Seek(i32 offset, u32 origin) override;
    u32 GetFormatVersion() override { return 0x10000; }
    u32 GetBlockSize(u32) override { return m_BlockSize; }
    std::uintptr_t GetInfo(u16 id, void* out) override;
    void SetInfo(u16, std::uintptr_t) override {}
    std::uintptr_t GetItemInfo(u32 item, u16 id, void* out) override;
    void SetItemInfo(u32, u16, std::uintptr_t) override {}
    u16 SeekBlock(u32 n) override;
    u16 ReadItem(QVCStoreItem* item) override;
    u16 ReadItemAt(u32 n, QVCStoreItem* item) override;
    u16 GetItemPlace(u32* position, u32* size) override;
    u16 PassItem(QVCStoreItem* item) override;

    bool AtEnd() const { return m_AtEnd != 0; }

private:
    bool IsOpen() const { return m_Mmio != plat::kNoMmio; }
    u16 OpenFile();
    u16 ReadChunks();
    u16 ReadFormat(const plat::MmckInfo& chunk, u32 room);
    u16 SetUpPlayingFormat();
    u16 FileFormat16(u32 offset) const;
    u32 FileFormat32(u32 offset) const;
    // Whether the decoder can hand out its next block.
    u16 ReadyToRead();
    // Moves past count bytes of data that were handed out; false when the file cannot follow.
    bool Advance(u32 count);
    // The bytes of a block handed out that count as sound: a piece of MS ADPCM too short for a whole
    // block is not played.
    u32 SoundBytes(u32 count) const;
    // Counts a block of count bytes of sound handed out.
    void CountBlock(u32 count);

    std::unique_ptr<u8[]> m_FileFormat;
    std::unique_ptr<u8[]> m_PlayingFormat;
    u32 m_FormatLength = 0;
    u32 m_DataSize = 0;
    u32 m_SampleCount = 0;
    u32 m_DataOffset = 0;
    u32 m_Position = 0; // within the data
    u16 m_AtEnd = 0;
    plat::MmioInfo m_Info;
    plat::MmioHandle m_Mmio = plat::kNoMmio;
    plat::MmckInfo m_Riff;  // the RIFF chunk, cut to the file
    plat::MmckInfo m_Chunk; // the data chunk
    u32 m_FileBytesPerBlock = 0;
    u32 m_SamplesPerBlock = 0;
    u32 m_BlockSize = 0;
};

// RIFF sound to "PCM": a copy when the sound is PCM or the output plays the file's own format, else the
// built-in MS ADPCM decoder (the audio compression manager is not present).
class QVCAcmConverter : public QVCConverter {
public:
    u16 Begin(QVCDecoder* decoder) override;
    u16 End(QVCDecoder* decoder) override;
    u16 CanConvert(const QVCMediaTag& from, const QVCMediaTag& wanted, QVCDecoder* decoder) override;
    u16 Convert(const QVCMediaTag& wanted, QVCDecoder* decoder, QVCStoreItem* source,
                QVCStoreItem* target) override;
    u16 WantsSourceItem() override { return m_NeedsConversion; }

    u32 GetProduced() const { return m_Produced; }
    u32 GetConsumed() const { return m_Consumed; }

private:
    u16 ConvertBlock(const QVCBlockLock& source, const QVCBlockLock& target);

    u32 m_Produced = 0;
    u32 m_Consumed = 0;
    u16 m_NeedsConversion = 0;
    const u8* m_Source = nullptr; // format records, owned by the decoder
    u32 m_SourceLength = 0;
    const u8* m_Target = nullptr;
    u16 m_Bits = 0;
    u16 m_Channels = 0;
};
