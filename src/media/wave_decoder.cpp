/*
 * Splits a RIFF WAVE file into blocks of up to 200 ms and, when DirectSound plays, turns MS ADPCM
 * blocks into 16-bit PCM. Opening reads the chunks through the multimedia I/O functions, makes the
 * playing format from the file's format and derives the block sizes from both. Blocks are then
 * read in order or by number, or located and passed by a caller that reads the bytes itself. The
 * converter borrows the decoder's two format records, so it has to begin after the decoder is
 * open. One DirectSound switch decides the playing format for both.
 */
#include "media/wave_decoder.h"

#include "foundation/little_endian.h"
#include "media/ms_adpcm.h"
#include "platform/audio/audio.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The upper limit of a block's length: rounding down to the format's block alignment usually makes
// it shorter.
constexpr double kBlockMs = 200.0;
constexpr u32 kMinFormat = 18; // a WAVEFORMATEX
constexpr u16 kFormatPcm = 1;
constexpr u16 kFormatMsAdpcm = 2;

// Consulted when a decoder opens and again by PlayingBytesFor and Begin, so it is set before
// opening. An open decoder keeps the playing format it made under the earlier setting.
bool g_DirectSound = false;

void Set16(u8* p, u32 v) {
    p[0] = static_cast<u8>(v & 0xff);
    p[1] = static_cast<u8>((v >> 8) & 0xff);
}

void Set32(u8* p, u32 v) {
    Set16(p, v & 0xffff);
    Set16(p + 2, v >> 16);
}

// The values of a format record that the block arithmetic uses.
struct Rates {
    // Doubles, because the products below outgrow 32 bits: a rate of 44100 times 176400 bytes is
    // about 7.8 billion.
    double m_Rate;
    double m_ByteRate;
    u32 m_Align;
};

Rates RatesOf(const u8* f) {
    return {static_cast<double>(LittleEndian32(f + 4)), static_cast<double>(LittleEndian32(f + 8)),
            LittleEndian16(f + 12)};
}

// Zero, negative and NaN values give 0 and large ones stop at 0xffffffff, since converting a
// double outside the range of u32 is undefined.
u32 Truncate(double v) {
    return !(v > 0.0) ? 0u : v >= 4294967295.0 ? 0xffffffffu : static_cast<u32>(v);
}

u32 SamplesForMs(const Rates& f, double ms) {
    return Truncate(f.m_Rate * ms * 0.001);
}

// Rounds down to whole alignment units. MS ADPCM at 22050 Hz with 11155 bytes per second and
// 512-byte blocks: 4410 samples are 2231 bytes, which leaves 2048. Rate and alignment must not be
// 0, so callers test Playable first.
u32 BytesForSamples(const Rates& f, u32 n) {
    const u32 bytes = Truncate(f.m_ByteRate * n / f.m_Rate);
    return bytes - bytes % f.m_Align;
}

u32 SamplesForBytes(const Rates& f, u32 bytes) {
    return Truncate(f.m_Rate * bytes / f.m_ByteRate);
}

bool Playable(const Rates& f) {
    return f.m_Rate > 0 && f.m_ByteRate > 0 && f.m_Align > 0;
}

// PCM is played in whole frames: a piece of a frame is not sound. Other formats keep every byte.
u32 WholeFrames(const u8* format, u32 bytes) {
    const u32 align = LittleEndian16(format + 12);
    return LittleEndian16(format) == kFormatPcm && align > 0 ? bytes - bytes % align : bytes;
}

} // namespace

bool WaveUsesDirectSound() {
    return g_DirectSound;
}

void SetWaveUsesDirectSound(bool on) {
    g_DirectSound = on;
}

QVCMediaTag RiffTag() {
    return QVCMediaTag("RIFF");
}

// Both records are length bytes, at least 18. PCM, and every format under waveOut, is copied
// unchanged. Otherwise the result is 16-bit PCM with the file's channels and rate: mono at 22050
// Hz gets 44100 bytes per second and 2-byte frames. The extension size becomes 0 and the bytes
// after it stay zero.
void MakePlayingFormat(const u8* file, u32 length, u8* play) {
    if (!WaveUsesDirectSound() || LittleEndian16(file) == kFormatPcm) {
        std::memcpy(play, file, length);
        return;
    }
    std::memset(play, 0, length);
    const u32 channels = LittleEndian16(file + 2);
    const u32 rate = LittleEndian32(file + 4) & 0xffff;
    Set16(play, kFormatPcm);
    Set16(play + 2, channels);
    Set32(play + 4, rate);
    Set32(play + 8, channels * rate * 2);
    Set16(play + 12, 2 * channels);
    Set16(play + 14, 16);
    Set16(play + 16, 0);
}

namespace {

// The length handed on is 18 plus the announced extension, which ReadFormat always allocates, so
// the coefficients are looked for inside the record.
bool ReadsAsAdpcm(const u8* file, QVCAdpcmFormat& adpcm) {
    return LittleEndian16(file) == kFormatMsAdpcm &&
           ReadAdpcmFormat(file, kMinFormat + LittleEndian16(file + 16), adpcm);
}

} // namespace

// Rounds up to whole alignment units and answers at least one: with 512-byte units, 1000 bytes
// give 1024 and 0 bytes give 512. The sum is done in 64 bits and capped, so a size near 4 GB does
// not wrap.
u32 WholeFileBlocks(const u8* file, u32 bytes) {
    const u64 align = std::max<u32>(LittleEndian16(file + 12), 1);
    const u64 whole = std::max<u64>((bytes + align - 1) / align * align, align);
    return static_cast<u32>(std::min<u64>(whole, 0xffffffffu));
}

u32 PlayingBytesFor(const u8* file, const u8* play, u32 bytes) {
    // Played as it stands.
    if (!WaveUsesDirectSound() || LittleEndian16(file) == kFormatPcm) return bytes;
    // MS ADPCM blocks decode to the samples they hold, whatever byte rate the file gives: a block of the
    // output holds all of them, and nothing but them.
    QVCAdpcmFormat adpcm;
    if (ReadsAsAdpcm(file, adpcm)) return AdpcmDecodedSize(adpcm, bytes);
    // Other formats go by playing time. 1600 bytes at 8000 bytes and 8000 samples per second are
    // 1600 samples, or 3200 bytes of 16-bit mono.
    const Rates fileRates = RatesOf(file);
    const Rates playRates = RatesOf(play);
    if (!Playable(fileRates) || !Playable(playRates)) return 0;
    return BytesForSamples(playRates, SamplesForBytes(fileRates, bytes));
}

// ---------------------------------------------------------------------------------------------------------
// Decoder

QVCWaveDecoder::~QVCWaveDecoder() {
    Close();
}

// Answers 0 while there is no format record, so GetInfo can be asked about a closed decoder.
u16 QVCWaveDecoder::FileFormat16(u32 offset) const {
    return m_FileFormat ? LittleEndian16(m_FileFormat.get() + offset) : 0;
}

u32 QVCWaveDecoder::FileFormat32(u32 offset) const {
    return m_FileFormat ? LittleEndian32(m_FileFormat.get() + offset) : 0;
}

// The order matters: Close drops the former handle and records, and only then is the error
// cleared, so a failed close does not spoil the new opening. ReadChunks needs the handle, and
// SetUpPlayingFormat needs the format and data size that ReadChunks finds. On failure everything
// opened so far is closed again.
u16 QVCWaveDecoder::Open() {
    Close();
    m_Error = 0;
    m_FileBytesPerBlock = m_SamplesPerBlock = m_BlockSize = 0;
    m_DataSize = m_SampleCount = m_DataOffset = m_Position = 0;
    m_AtEnd = 0;
    m_Item = 1;
    m_ItemCount = 0;
    if (m_Stream == nullptr) return Record(kWaveNotOpen);
    u16 e = OpenFile();
    if (e == 0) e = ReadChunks();
    if (e == 0) e = SetUpPlayingFormat();
    if (e == 0) {
        // The sound starts in the data chunk.
        m_Chunk = plat::MmckInfo{};
        m_Chunk.ckid = plat::MakeFourCC('d', 'a', 't', 'a');
        // A chunk header is 8 bytes, so this goes back to the header of the data chunk already
        // found. Descending again leaves the file at the first byte of sound, where m_Position is
        // 0, and the offset comparison makes sure it is the same chunk.
        if (plat::MmioSeek(m_Mmio, static_cast<i32>(m_DataOffset - 8), 0) < 0 ||
            plat::MmioDescend(m_Mmio, &m_Chunk, &m_Riff, plat::MMIO_FINDCHUNK) != 0 ||
            m_Chunk.dwDataOffset != m_DataOffset)
            e = kWaveBadChunk;
    }
    if (e != 0) {
        Close();
        return Record(e);
    }
    // A null pointer with a size asks the multimedia I/O functions to allocate the buffer
    // themselves.
    plat::MmioSetBuffer(m_Mmio, nullptr, static_cast<i32>(plat::MMIO_DEFAULTBUFFER), 0);
    // A last block that holds no sound (a piece of MS ADPCM too short to play) is not counted: reading
    // it would not move on, and the sound would never end.
    const u32 rest = m_DataSize % m_FileBytesPerBlock;
    m_ItemCount = m_DataSize / m_FileBytesPerBlock + (SoundBytes(rest) > 0 ? 1 : 0);
    return 0;
}

namespace {

// The decoder's I/O procedure: the file is the decoder's stream (the first word of the record), read at
// the record's disk offset wherever others have moved the stream.
plat::LResult WaveIoProc(plat::MmioInfo* info, u32 message, plat::LParam p1, plat::LParam p2) {
    const auto* decoder = reinterpret_cast<const QVCDecoder*>(info->adwInfo[0]);
    QVCByteStream* stream = decoder ? decoder->GetStream() : nullptr;
    switch (message) {
    case plat::MMIOM_OPEN:
        if (stream == nullptr || !stream->IsReady()) return plat::MMIOERR_CANNOTOPEN;
        info->lDiskOffset = 0;
        return 0;
    case plat::MMIOM_CLOSE:
        return stream ? 0 : -1;
    case plat::MMIOM_READ:
    case plat::MMIOM_WRITE: {
        // A request for 0 bytes may come with a null buffer; it still goes to the stream.
        if (stream == nullptr || p2 < 0 || (p2 > 0 && p1 == 0) || info->lDiskOffset < 0) return -1;
        u32 done = 0;
        const auto at = static_cast<u32>(info->lDiskOffset);
        const u16 e = message == plat::MMIOM_READ
                          ? ReadAt(*stream, at, reinterpret_cast<void*>(p1), 1, static_cast<u32>(p2), &done)
                          : WriteAt(*stream, at, reinterpret_cast<const void*>(p1), 1, static_cast<u32>(p2), &done);
        if (e != 0) return -1;
        // Moves by what was really transferred, so after a short read the next one continues at
        // the right byte.
        info->lDiskOffset += static_cast<i32>(done);
        return static_cast<plat::LResult>(done);
    }
    case plat::MMIOM_SEEK: {
        u32 size = 0;
        if (stream == nullptr || stream->GetSize(&size) != 0) return -1;
        // The target is worked out in 64 bits and must lie between 0 and INT32_MAX, because the
        // record's disk offset is a signed 32-bit value. The record changes only once the stream
        // has accepted the seek.
        i64 to = p1;
        if (p2 == 1)
            to += info->lDiskOffset;
        else if (p2 == 2)
            to += size;
        else if (p2 != 0)
            return -1;
        u32 position = 0;
        if (to < 0 || to > INT32_MAX || stream->Seek(static_cast<i32>(to), 0, &position) != 0) return -1;
        info->lDiskOffset = static_cast<i32>(to);
        return static_cast<plat::LResult>(to);
    }
    default:
        return -1;
    }
}

} // namespace

u16 QVCWaveDecoder::OpenFile() {
    m_Info = plat::MmioInfo{};
    m_Info.pIOProc = WaveIoProc;
    // Cast to QVCDecoder first, because WaveIoProc reads the word back as that type; the address
    // of a base class part can differ from that of the whole object.
    m_Info.adwInfo[0] = reinterpret_cast<std::uintptr_t>(static_cast<QVCDecoder*>(this));
    const QVCWideName* path = m_Stream->GetPath();
    const char* name = path && path->GetNarrow() ? path->GetNarrow() : "";
    // The name selects nothing here: WaveIoProc ignores it on opening and works on the decoder's
    // stream.
    m_Mmio = plat::MmioOpen(name, &m_Info, plat::MMIO_READ);
    return IsOpen() ? 0 : kWaveCannotOpen;
}

// The RIFF chunk's form type, then the chunks inside it, each within the RIFF chunk and the file.
u16 QVCWaveDecoder::ReadChunks() {
    const i32 fileSize = plat::MmioSeek(m_Mmio, 0, 2);
    if (fileSize < 0 || plat::MmioSeek(m_Mmio, 0, 0) != 0) return kWaveBadChunk;
    m_Riff = plat::MmckInfo{};
    // A file without a whole first chunk header (a RIFF one holds its form type) has no chunk to read.
    if (plat::MmioDescend(m_Mmio, &m_Riff, nullptr, 0) != 0) return kWaveBadChunk;
    if (m_Riff.ckid != plat::FOURCC_RIFF || m_Riff.fccType != plat::MakeFourCC('W', 'A', 'V', 'E'))
        return kWaveNotWave;
    // A RIFF size beyond the file is cut to what is there: in a file of 1000 bytes whose RIFF data
    // starts at 8, a claimed 5000 becomes 992, and the end computed next is 1000.
    m_Riff.cksize = std::min<u32>(m_Riff.cksize, static_cast<u32>(fileSize) - m_Riff.dwDataOffset);
    const u64 end = u64{m_Riff.dwDataOffset} + m_Riff.cksize;
    bool haveData = false;
    bool haveFact = false;
    plat::MmckInfo chunk;
    // Chunks may come in any order, so the data chunk is only noted here and judged against the
    // format after the loop. The first data chunk and the first usable fact chunk count; a later
    // format chunk replaces an earlier one.
    while (plat::MmioDescend(m_Mmio, &chunk, &m_Riff, 0) == 0) {
        const u32 size = chunk.cksize;
        const auto room = static_cast<u32>(end - chunk.dwDataOffset);
        if (chunk.ckid == plat::MakeFourCC('f', 'm', 't', ' ')) {
            if (const u16 e = ReadFormat(chunk, room)) return e;
        } else if (chunk.ckid == plat::MakeFourCC('d', 'a', 't', 'a') && !haveData) {
            // A data chunk cut short by the end of the file plays what is there.
            haveData = true;
            m_DataSize = std::min(size, room);
            m_DataOffset = chunk.dwDataOffset;
        } else if (chunk.ckid == plat::MakeFourCC('f', 'a', 'c', 't') && !haveFact && size >= 4 && room >= 4) {
            u8 count[4];
            if (plat::MmioRead(m_Mmio, count, 4) != 4) return kWaveBadChunk;
            haveFact = true;
            m_SampleCount = LittleEndian32(count);
        }
        // Failing to leave a chunk is not an error: the loop ends and the checks below decide
        // whether enough was found.
        if (plat::MmioAscend(m_Mmio, &chunk, 0) != 0) break;
    }
    if (!m_FileFormat) return kWaveNoFormat;
    if (!haveData) return kWaveBadChunk;
    if (!Playable(RatesOf(m_FileFormat.get()))) return kWaveNotWave;
    m_DataSize = WholeFrames(m_FileFormat.get(), m_DataSize);
    // Without a fact chunk the count follows from the rates: 44100 bytes of 16-bit mono at 22050
    // Hz are 22050 samples.
    if (!haveFact && m_DataSize > 0) m_SampleCount = SamplesForBytes(RatesOf(m_FileFormat.get()), m_DataSize);
    return 0;
}

// The "fmt " chunk into a record of at least a WAVEFORMATEX, with room for the whole extension that the
// record announces (zero past the chunk).
u16 QVCWaveDecoder::ReadFormat(const plat::MmckInfo& chunk, u32 room) {
    const u32 size = chunk.cksize;
    if (size > room) return kWaveBadChunk;
    std::unique_ptr<u8[]> read(new (std::nothrow) u8[std::max(size, kMinFormat)]());
    if (!read) return kWaveNoFormatMemory;
    if (plat::MmioRead(m_Mmio, read.get(), static_cast<i32>(size)) != static_cast<i32>(size)) return kWaveBadChunk;
    // A chunk under 18 bytes has no complete extension size, so a stray byte of it must not count.
    if (size < kMinFormat) Set16(read.get() + 16, 0);
    const u32 length = std::max(std::max(size, kMinFormat), kMinFormat + LittleEndian16(read.get() + 16));
    std::unique_ptr<u8[]> format(new (std::nothrow) u8[length]());
    if (!format) return kWaveNoFormatMemory;
    std::memcpy(format.get(), read.get(), std::max(size, kMinFormat));
    m_FileFormat = std::move(format);
    m_FormatLength = length;
    // The rates of MS ADPCM at 22050 Hz as some encoders round them.
    const u32 byteRate = FileFormat32(8);
    if (byteRate == 11179) Set32(m_FileFormat.get() + 8, 11155);
    if (byteRate == 22358) Set32(m_FileFormat.get() + 8, 22311);
    return 0;
}

// Works out one block in file bytes, samples and playing bytes. MS ADPCM, mono, 22050 Hz, 11155
// bytes per second, 512-byte units of 1012 samples: 200 ms are 4410 samples or 2231 bytes, rounded
// to 2048. Under waveOut the playing block is those 2048 bytes; under DirectSound it is 4 x 1012
// samples x 2 bytes = 8096.
u16 QVCWaveDecoder::SetUpPlayingFormat() {
    if (!m_FileFormat) return kWaveNoFormat;
    const u8* file = m_FileFormat.get();
    if (!Playable(RatesOf(file))) return kWaveNotWave;
    m_PlayingFormat.reset(new (std::nothrow) u8[m_FormatLength]());
    if (!m_PlayingFormat) return kWaveNoPlayingMemory;
    u8* play = m_PlayingFormat.get();
    const bool directSound = WaveUsesDirectSound();
    MakePlayingFormat(file, m_FormatLength, play);
    const Rates fileRates = RatesOf(file);
    const Rates playRates = RatesOf(play);
    if (!Playable(playRates)) return kWaveNotWave;
    const u32 samples = SamplesForMs(playRates, kBlockMs);
    // A block need not be larger than the data, whatever rates the file gives.
    m_FileBytesPerBlock = std::min(BytesForSamples(fileRates, samples), WholeFileBlocks(file, m_DataSize));
    if (!directSound) {
        m_SamplesPerBlock = samples;
        m_BlockSize = m_FileBytesPerBlock;
    } else {
        m_SamplesPerBlock = SamplesForBytes(fileRates, m_FileBytesPerBlock);
        m_BlockSize = LittleEndian16(file) == kFormatPcm ? BytesForSamples(playRates, m_SamplesPerBlock)
                                                         : PlayingBytesFor(file, play, m_FileBytesPerBlock);
        QVCAdpcmFormat adpcm;
        // Replaces the estimate from the byte rate with the samples the block really decodes to, 2
        // bytes for each channel.
        if (ReadsAsAdpcm(file, adpcm)) m_SamplesPerBlock = m_BlockSize / (2u * adpcm.m_Channels);
    }
    // A block must hold some sound, or the file cannot be read block by block.
    return m_FileBytesPerBlock == 0 || m_BlockSize == 0 ? kWaveNotWave : 0;
}

// May be called repeatedly. The handle and records are dropped even when closing fails, and the
// stream itself stays open. Record pointers handed out by GetInfo end here.
u16 QVCWaveDecoder::Close() {
    u16 result = 0;
    if (IsOpen() && plat::MmioClose(m_Mmio, 0) != 0) result = kWaveCloseFailed;
    m_Mmio = plat::kNoMmio;
    m_FileFormat.reset();
    m_PlayingFormat.reset();
    m_FormatLength = 0;
    if (m_Stream == nullptr) return kWaveNotOpen;
    return result != 0 ? Record(result) : 0;
}

// Offsets count from the start of the sound, not of the file, and may reach exactly its end. Only
// a seek of 0 from the end marks the end as reached. The block number is left alone; SeekBlock
// keeps that in step.
u16 QVCWaveDecoder::Seek(i32 offset, u32 origin) {
    if (!IsOpen()) return Record(kWaveNotOpen);
    // A failed seek is that seek's answer: the next one starts afresh.
    if (m_Error == kWaveBadSeek) m_Error = 0;
    i64 base = 0;
    if (origin == 1)
        base = m_Position;
    else if (origin == 2)
        base = m_DataSize;
    else if (origin != 0)
        return Record(kWaveBadSeek);
    const i64 position = base + offset;
    if (position < 0 || position > m_DataSize ||
        plat::MmioSeek(m_Mmio, static_cast<i32>(m_DataOffset + position), 0) < 0)
        return Record(kWaveBadSeek);
    m_Position = static_cast<u32>(position);
    m_AtEnd = origin == 2 && offset == 0 ? 1 : 0;
    return 0;
}

std::uintptr_t QVCWaveDecoder::GetInfo(u16 id, void* out) {
    switch (id) {
    case kInfoTag:
        if (out) *static_cast<QVCMediaTag*>(out) = RiffTag();
        return 0;
    case kInfoWaveFormatTag:
        return Answer(FileFormat16(0), out);
    case kInfoWaveBits:
        return Answer(FileFormat16(14), out);
    case kInfoWaveRate:
        return Answer(FileFormat32(4), out);
    case kInfoWaveByteRate:
        return Answer(FileFormat32(8), out);
    case kInfoWaveChannels:
        return Answer(FileFormat16(2), out);
    case kInfoWaveBlockAlign:
        return Answer(FileFormat16(12), out);
    case kInfoWaveFileBytesPerBlock:
        return Answer(m_FileBytesPerBlock, out);
    case kInfoWaveSamplesPerBlock:
        return Answer(m_SamplesPerBlock, out);
    case kInfoWaveDataSize:
        return Answer(m_DataSize, out);
    case kInfoWaveSampleCount:
        return Answer(m_SampleCount, out);
    case kInfoWaveNextBlock:
        // Blocks are numbered from 1 inside, so this answers 0 before the first read.
        return Answer(m_Item - 1, out);
    case kInfoWaveFileFormat:
        // Both records stay the decoder's property; callers borrow them until it is closed or
        // opened again.
        return Answer(reinterpret_cast<std::uintptr_t>(m_FileFormat.get()), out);
    case kInfoWavePlayingFormat:
        return Answer(reinterpret_cast<std::uintptr_t>(m_PlayingFormat.get()), out);
    default:
        return QVCDecoder::GetInfo(id, out);
    }
}

// Blocks share one size, so the item number is ignored; the last block may hold less.
std::uintptr_t QVCWaveDecoder::GetItemInfo(u32, u16 id, void* out) {
    if (id == kInfoDataSize) return Answer(m_FileBytesPerBlock, out);
    return GetInfo(id, out);
}

// Block 0 means block 1. With 2048-byte blocks, block 3 starts at 4096. A start exactly at the end
// of the data is allowed, and the read that follows finds nothing and marks the end. The number
// changes only after the seek succeeded.
u16 QVCWaveDecoder::SeekBlock(u32 n) {
    if (m_Error == kWaveBadSeek) m_Error = 0;
    if (m_Error != 0 || m_Stream == nullptr || !m_Stream->IsReady()) return m_Error;
    if (n == 0) n = 1;
    const u64 offset = u64{n - 1} * m_FileBytesPerBlock;
    if (offset > m_DataSize) return Record(kWaveBadSeek);
    if (const u16 e = Seek(static_cast<i32>(offset), 0)) return e;
    m_Item = n;
    return 0;
}

// An earlier error is answered again instead of reading on. Open clears it, and a bad seek is also
// cleared by the next seek.
u16 QVCWaveDecoder::ReadyToRead() {
    if (m_Error != 0 || m_Stream == nullptr || !m_Stream->IsReady()) return m_Error;
    if (!IsOpen()) return Record(kWaveNotOpen);
    return 0;
}

bool QVCWaveDecoder::Advance(u32 count) {
    m_Position += count;
    return plat::MmioSeek(m_Mmio, static_cast<i32>(m_DataOffset + m_Position), 0) >= 0;
}

// MS ADPCM shorter than one alignment unit cannot be decoded and counts as 0; longer pieces keep
// their size, even when it is not a multiple of the unit.
u32 QVCWaveDecoder::SoundBytes(u32 count) const {
    return FileFormat16(0) == kFormatMsAdpcm && count < FileFormat16(12) ? 0 : count;
}

// An empty block ends the sound without using up a number. Of the methods here, only Open and Seek
// take the end mark away again.
void QVCWaveDecoder::CountBlock(u32 count) {
    if (count == 0)
        m_AtEnd = 1;
    else
        ++m_Item;
}

// Fills the item with the file's bytes, unconverted. An item of 4410 bytes with 1000 left in 8-bit
// data gets those 1000, then 3410 bytes of silence, and is resized to 1000. The next read gets 0
// and marks the end.
u16 QVCWaveDecoder::ReadItem(QVCStoreItem* item) {
    if (const u16 e = ReadyToRead()) return e;
    if (item == nullptr) return Record(kMediaNoMemory);
    u32 count = 0;
    {
        // A block of the sound output has its size once it is locked.
        QVCBlockLock lock(item);
        if (lock.GetData() == nullptr) return Record(kMediaNoMemory);
        const u32 size = item->GetSize();
        // Only the data chunk's bytes: chunks after it are not sound.
        const u32 want = std::min(size, m_DataSize - m_Position);
        if (want > 0) {
            const i32 got = plat::MmioRead(m_Mmio, lock.GetData(), static_cast<i32>(want));
            if (got < 0) return Record(kWaveBadChunk);
            count = static_cast<u32>(got);
        }
        // Moves by the raw count, before a fragment too short to play becomes 0, because the file
        // pointer has moved past those bytes too.
        m_Position += count;
        count = SoundBytes(count);
        // Silence is 0x80 in unsigned 8-bit sound and 0 otherwise.
        if (count < size)
            std::memset(lock.GetBytes() + count, FileFormat16(14) == 8 ? 0x80 : 0, size - count);
        // Sized while locked: a block of the sound output is queued with its size when it is let go.
        if (count != size) item->Resize(count);
    }
    CountBlock(count);
    return 0;
}

// Reading in sequence needs no seek; only a number other than the next block's causes one.
u16 QVCWaveDecoder::ReadItemAt(u32 n, QVCStoreItem* item) {
    if (std::max(n, 1u) != m_Item)
        if (const u16 e = SeekBlock(n)) return e;
    return ReadItem(item);
}

// Answers where the next block lies in the file itself without moving: with data at 44 and
// 4410-byte blocks, the second is at 4454. The caller reads the bytes and then calls PassItem to
// move on.
u16 QVCWaveDecoder::GetItemPlace(u32* position, u32* size) {
    if (const u16 e = ReadyToRead()) return e;
    *position = m_DataOffset + m_Position;
    *size = SoundBytes(std::min(m_FileBytesPerBlock, m_DataSize - m_Position));
    return 0;
}

u16 QVCWaveDecoder::PassItem(QVCStoreItem* item) {
    if (const u16 e = ReadyToRead()) return e;
    if (item == nullptr) return Record(kMediaNoMemory);
    // Goes by the item's own size, so the item must have the size of the block that was read into
    // it.
    const u32 count = SoundBytes(std::min(item->GetSize(), m_DataSize - m_Position));
    if (!Advance(count)) return Record(kWaveBadChunk);
    CountBlock(count);
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// Converter

u16 QVCAcmConverter::Begin(QVCDecoder* decoder) {
    if (decoder == nullptr) return kWaveNoDecoder;
    // Only DirectSound's PCM asks for conversion; without the compression manager the built-in decoder
    // does it.
    if (WaveUsesDirectSound()) plat::LoadAudioCompressionManager();
    m_Produced = m_Consumed = 0;
    m_Bits = static_cast<u16>(decoder->GetInfo(kInfoWaveBits, nullptr));
    m_Channels = static_cast<u16>(decoder->GetInfo(kInfoWaveChannels, nullptr));
    // Borrowed from the decoder, so Begin has to run again after the decoder is reopened.
    m_Source = reinterpret_cast<const u8*>(decoder->GetInfo(kInfoWaveFileFormat, nullptr));
    m_Target = reinterpret_cast<const u8*>(decoder->GetInfo(kInfoWavePlayingFormat, nullptr));
    m_NeedsConversion = 0;
    // Under waveOut and for PCM the playing format is a copy, so the tags agree and blocks are
    // merely copied.
    if (m_Source && m_Target && LittleEndian16(m_Source) != LittleEndian16(m_Target) &&
        LittleEndian16(m_Source) != kFormatPcm)
        m_NeedsConversion = 1;
    return 0;
}

u16 QVCAcmConverter::End(QVCDecoder* decoder) {
    return decoder ? 0 : kWaveNoDecoder;
}

u16 QVCAcmConverter::CanConvert(const QVCMediaTag& from, const QVCMediaTag& wanted, QVCDecoder*) {
    return wanted.Matches(QVCMediaTag("PCM")) && from.Matches(RiffTag()) ? 1 : 0;
}

// The source stays locked throughout, since its bytes are read until the end. The target is
// resized while locked, because a device's block is queued with its size on the last unlock.
u16 QVCAcmConverter::Convert(const QVCMediaTag&, QVCDecoder*, QVCStoreItem* source, QVCStoreItem* target) {
    if (source == nullptr) return kMediaWrongKind;
    QVCBlockLock from(source);
    if (from.GetData() == nullptr) return kMediaNoMemory;
    if (target == nullptr || target->GetKind() != kItemSoundBlock) return kMediaWrongKind;
    u16 e = 0;
    {
        QVCBlockLock to(target);
        if (to.GetData() == nullptr) return kMediaNoMemory;
        // Both items share one memory, so the sound is already in place and the size is left as it
        // is.
        if (to.GetData() == from.GetData()) return 0;
        e = ConvertBlock(from, to);
        if (e == 0) target->Resize(m_Produced);
    }
    return e;
}

u16 QVCAcmConverter::ConvertBlock(const QVCBlockLock& source, const QVCBlockLock& target) {
    m_Produced = m_Consumed = 0;
    const u32 capacity = target.GetSize();
    // Copies no more than both blocks hold, in whole frames: 10 source bytes, room for 7 and
    // 4-byte frames give 4, and the other 3 bytes of the target become silence.
    const u32 most = std::min(source.GetSize(), capacity);
    const u32 n = m_Source ? WholeFrames(m_Source, most) : most;
    // An empty source produces nothing, and Convert then sizes the target to 0.
    if (source.GetSize() == 0) return 0;
    if (!m_NeedsConversion) {
        std::memcpy(target.GetData(), source.GetData(), n);
        m_Produced = m_Consumed = n;
        if (n < capacity) std::memset(target.GetBytes() + n, m_Bits == 8 ? 0x80 : 0, capacity - n);
        return 0;
    }
    // The record holds at least its announced extension (the decoder sees to that).
    QVCAdpcmFormat format;
    if (m_Source == nullptr || m_Target == nullptr ||
        !ReadAdpcmFormat(m_Source, kMinFormat + LittleEndian16(m_Source + 16), format))
        return kWaveConvertFailed;
    if (const u16 e = DecodeMsAdpcm(format, source.GetBytes(), source.GetSize(), target.GetBytes(), capacity,
                                    LittleEndian16(m_Target + 14), m_Produced))
        return kWaveConvertFailed;
    // The whole source counts as used, however many bytes were produced.
    m_Consumed = source.GetSize();
    // Zero is silence here, because the decoded sound is 16-bit.
    if (m_Produced < capacity) std::memset(target.GetBytes() + m_Produced, 0, capacity - m_Produced);
    return 0;
}
