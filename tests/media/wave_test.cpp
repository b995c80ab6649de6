/*
 * Builds RIFF WAVE files in memory, plays them through the wave decoder and the ADPCM converter,
 * and compares the blocks handed out with the bytes that went in. The early tests drive the
 * decoder directly over a memory stream: Open reads the chunks, then reads and seeks move through
 * the data chunk one block of about 200 ms at a time. Converter tests pass those blocks on to
 * become 16-bit PCM when DirectSound is chosen, or leave them as ADPCM for waveOut. The last tests
 * write files to disk and read them through media sources, both loose and inside a compound file.
 * The waveOut or DirectSound choice is one global switch that has to be set before Open and put
 * back to waveOut afterwards.
 */
#include "ani_writer.h"
#include "compound_file_writer.h"
#include "foundation/stream_path.h"
#include "media/ani_decoder.h"
#include "media/media_source.h"
#include "media/ms_adpcm.h"
#include "media/wave_decoder.h"
#include "media_fixture.h"
#include "memory_stream.h"
#include "riff_writer.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

using testsupport::MemoryStream;
using testsupport::MsAdpcmExtension;
using testsupport::RiffChunk;
using testsupport::WaveFormat;
using testsupport::WriteRiff;
using testsupport::WriteWaveFormat;
using Bytes = std::vector<u8>;

namespace {

// The bytes depend only on the index and the seed, so Ramp(8820) is also the start of Ramp(8822),
// which lets tests compare a cut read with a shorter ramp. The pattern repeats after 256 bytes,
// and 4410 is not a multiple of that, so the second block starts with 150 instead of 0 and can't
// be mistaken for the first.
Bytes Ramp(std::size_t n, u32 seed = 0) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<u8>((i * 7 + seed) & 0xff);
    return b;
}

// The align is the size in bytes of one ADPCM block with its channels together, so a stereo caller
// passes 1024 where a mono one passes 512.
Bytes AdpcmBlocks(u32 blocks, u32 align, u16 channels = 1) {
    return testsupport::MsAdpcmBlocks(blocks, align, channels);
}

WaveFormat AdpcmFormat(u16 channels, u32 byteRate) {
    return testsupport::MsAdpcmFormat(channels, byteRate);
}

// A decoder over a file held in memory, reset to waveOut playing afterwards.
struct WaveFile {
    // The stream is declared before the decoder because the decoder is built on its address and
    // has to be destroyed first. The switch is set here, before the test calls Open. It is global,
    // so building a second WaveFile also changes the mode for one that is still alive.
    explicit WaveFile(Bytes bytes, bool directSound = false)
        : m_Stream(std::move(bytes)), m_Decoder(&m_Stream) {
        SetWaveUsesDirectSound(directSound);
    }
    ~WaveFile() { SetWaveUsesDirectSound(false); }
    // Only for numeric answers: the cast to 32 bits would cut a pointer, so tests that want a
    // format record call GetInfo on the decoder themselves.
    u32 Info(u16 id) { return static_cast<u32>(m_Decoder.GetInfo(id, nullptr)); }
    MemoryStream m_Stream;
    QVCWaveDecoder m_Decoder;
};

// Reads the next block into a fresh sound block of the decoder's item size.
Bytes ReadNext(QVCWaveDecoder& decoder, u16* error = nullptr) {
    // The item starts at the full block size and ReadItem lowers its size to what was read, so the
    // result is empty at the end of the sound. The bytes are copied out while the lock is still
    // held.
    QVCGlobalBlock item(kItemSoundBlock, static_cast<u32>(decoder.GetItemInfo(0, kInfoDataSize, nullptr)));
    const u16 e = decoder.ReadItem(&item);
    if (error) *error = e;
    QVCBlockLock lock(&item);
    return Bytes(lock.GetBytes(), lock.GetBytes() + item.GetSize());
}

TEST(WaveDecoder, EightBitPcmInBlocksEndsAtTheDataChunk) {
    WaveFormat f;
    // Writes the 16-byte form of the format chunk, without the trailing cbSize field. The decoder
    // still has to give an 18-byte record, which is why bytes 16 and 17 are read below.
    f.withSize = false;
    const Bytes samples = Ramp(5000);
    // 5000 bytes make one block of 4410 (22050 bytes a second for 200 ms) and one of 590. The LIST
    // chunk behind the data is 600 bytes of 0x55, so a read that ran past the data chunk would
    // show up as extra sound.
    WaveFile w(
        WriteRiff("WAVE", {{"fmt ", WriteWaveFormat(f)}, {"data", samples}, {"LIST", Bytes(600, 0x55)}}));
    ASSERT_EQ(w.m_Decoder.Open(), 0);
    const u8* format = reinterpret_cast<const u8*>(w.m_Decoder.GetInfo(kInfoWaveFileFormat, nullptr));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format[16] | format[17], 0) << "a 16-byte format gets cbSize 0";
    EXPECT_EQ(w.Info(kInfoWaveSamplesPerBlock), 4410u);
    EXPECT_EQ(w.Info(kInfoWaveFileBytesPerBlock), 4410u);
    EXPECT_EQ(w.m_Decoder.GetBlockSize(0), 4410u);
    EXPECT_EQ(w.Info(kInfoItemCount), 2u);
    EXPECT_EQ(w.Info(kInfoWaveSampleCount), 5000u) << "computed without a fact chunk";
    EXPECT_EQ(w.Info(kInfoWaveDataSize), 5000u);

    EXPECT_EQ(ReadNext(w.m_Decoder), Bytes(samples.begin(), samples.begin() + 4410));
    EXPECT_EQ(w.Info(kInfoWaveNextBlock), 1u);
    {
        // Read by hand instead of through ReadNext, because the test also looks at the bytes
        // between the item's new size and the 4410 it was made with.
        QVCGlobalBlock item(kItemSoundBlock, 4410);
        ASSERT_EQ(w.m_Decoder.ReadItem(&item), 0);
        ASSERT_EQ(item.GetSize(), 590u) << "the last block is cut to what was read";
        QVCBlockLock lock(&item);
        EXPECT_EQ(Bytes(lock.GetBytes(), lock.GetBytes() + 590),
                  Bytes(samples.begin() + 4410, samples.end()));
        EXPECT_EQ(lock.GetBytes()[590], 0x80) << "8-bit silence after the sound";
        EXPECT_EQ(lock.GetBytes()[4409], 0x80);
    }
    // The 5000 bytes are used up by now, but the end is reported only after a read that comes back
    // empty. A loop on AtEnd therefore sees one empty block last.
    EXPECT_FALSE(w.m_Decoder.AtEnd());
    EXPECT_TRUE(ReadNext(w.m_Decoder).empty()) << "the LIST chunk is not sound";
    EXPECT_TRUE(w.m_Decoder.AtEnd());

    // Block 0 is block 1; ReadItemAt seeks only to another block.
    ASSERT_EQ(w.m_Decoder.SeekBlock(0), 0);
    EXPECT_EQ(w.Info(kInfoItemNumber), 1u);
    QVCGlobalBlock item(kItemSoundBlock, 4410);
    ASSERT_EQ(w.m_Decoder.ReadItemAt(2, &item), 0);
    EXPECT_EQ(item.GetSize(), 590u);
    EXPECT_EQ(w.m_Decoder.SeekBlock(4), kWaveBadSeek);
}

// A seek outside the sound answers 10005 for itself alone: the next seek inside the sound reads again.
TEST(WaveDecoder, ASeekOutsideTheSoundFailsOnlyItself) {
    // 9000 bytes give blocks of 4410, 4410 and 180. Offsets given to Seek count from the start of
    // the sound, not of the file, so 9001 is one byte past the end.
    const Bytes samples = Ramp(9000);
    WaveFile w(WriteRiff("WAVE", {{"fmt ", WriteWaveFormat(WaveFormat{})}, {"data", samples}}));
    ASSERT_EQ(w.m_Decoder.Open(), 0);
    ASSERT_EQ(w.Info(kInfoItemCount), 3u);
    const struct {
        const char* what;
        u16 (*seek)(QVCWaveDecoder&);
    } outside[] = {
        {"block 5 of 3", [](QVCWaveDecoder& d) { return d.SeekBlock(5); }},
        {"past the end", [](QVCWaveDecoder& d) { return d.Seek(9001, 0); }},
        {"before the start", [](QVCWaveDecoder& d) { return d.Seek(-1, 0); }},
        {"past the end from it", [](QVCWaveDecoder& d) { return d.Seek(1, 2); }},
        {"an unknown origin", [](QVCWaveDecoder& d) { return d.Seek(0, 3); }},
    };
    // Each bad seek is made twice, once followed by SeekBlock and once by Seek, so both ways of
    // moving have to clear the error. The read after each one shows that the position is right as
    // well.
    for (const auto& c : outside) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.seek(w.m_Decoder), kWaveBadSeek);
        EXPECT_EQ(w.m_Decoder.GetError(), kWaveBadSeek);
        ASSERT_EQ(w.m_Decoder.SeekBlock(2), 0);
        EXPECT_EQ(w.m_Decoder.GetError(), 0);
        EXPECT_EQ(ReadNext(w.m_Decoder), Bytes(samples.begin() + 4410, samples.begin() + 8820));
        EXPECT_EQ(c.seek(w.m_Decoder), kWaveBadSeek);
        ASSERT_EQ(w.m_Decoder.Seek(8820, 0), 0);
        EXPECT_EQ(ReadNext(w.m_Decoder), Bytes(samples.begin() + 8820, samples.end()));
    }
}

TEST(WaveDecoder, SixteenBitStereoWithFactAndOddChunks) {
    // The byte rate of 44100 gives 8820 bytes for 200 ms, which is 2205 frames of 4 bytes. The
    // data chunk has 8822 bytes, so two are left over.
    WaveFormat f;
    f.channels = 2;
    f.rate = 11025;
    f.byteRate = 44100;
    f.align = 4;
    f.bits = 16;
    // Little-endian 0x3039, which is 12345. The data holds only 2205 whole frames, so the expected
    // count can come only from the fact chunk.
    Bytes fact{0x39, 0x30, 0, 0};
    // The junk chunk has an odd length of 3. RIFF pads chunks to an even size, so the walk has to
    // step over one more byte or it misses the format chunk behind it.
    WaveFile w(WriteRiff(
        "WAVE", {{"junk", Bytes(3, 1)}, {"fmt ", WriteWaveFormat(f)}, {"fact", fact}, {"data", Ramp(8822)}}));
    ASSERT_EQ(w.m_Decoder.Open(), 0);
    EXPECT_EQ(w.Info(kInfoWaveSampleCount), 12345u);
    EXPECT_EQ(w.Info(kInfoWaveChannels), 2u);
    EXPECT_EQ(w.Info(kInfoWaveBits), 16u);
    EXPECT_EQ(w.Info(kInfoWaveFileBytesPerBlock), 8820u);
    EXPECT_EQ(w.Info(kInfoItemCount), 1u) << "the half frame after the last whole one is not sound";
    EXPECT_EQ(ReadNext(w.m_Decoder), Ramp(8820));
    EXPECT_TRUE(ReadNext(w.m_Decoder).empty());
}

// PCM data that ends inside a frame: every block handed out holds whole frames, silence after the last.
TEST(WaveDecoder, PcmHandsOutWholeFramesOnly) {
    // The third case is 17646 bytes of 4-byte frames: 17644 are whole, so a full block of 17640 is
    // followed by one of a single frame. The last case is one byte of 16-bit sound, which holds no
    // frame and must count zero blocks.
    struct Case {
        u16 channels;
        u16 bits;
        u32 bytes;
    } cases[] = {{1, 16, 1001}, {2, 16, 8823}, {2, 16, 4410 * 4 + 6}, {2, 8, 3001}, {1, 16, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " x " << c.bits << " bits, " << c.bytes << " bytes");
        const u16 align = static_cast<u16>(c.channels * c.bits / 8);
        WaveFile w(WriteRiff(
            "WAVE",
            {{"fmt ", WriteWaveFormat({1, c.channels, 22050, 22050u * align, align, c.bits, {}, true})},
             {"data", Ramp(c.bytes)}}));
        ASSERT_EQ(w.m_Decoder.Open(), 0);
        const u32 whole = c.bytes - c.bytes % align;
        const u32 block = w.Info(kInfoWaveFileBytesPerBlock);
        // Rounds up, so a partly filled last block counts. The division also needs a block size
        // above zero, even for the case with no whole frame.
        EXPECT_EQ(w.Info(kInfoItemCount), (whole + block - 1) / block);
        Bytes all;
        // Goes one read past the count on purpose: that read has to succeed with an empty item, be
        // silent over its full length, and set AtEnd.
        for (u32 n = 0; n <= w.Info(kInfoItemCount); ++n) {
            QVCGlobalBlock item(kItemSoundBlock, block);
            ASSERT_EQ(w.m_Decoder.ReadItem(&item), 0);
            EXPECT_EQ(item.GetSize() % align, 0u) << "block " << n;
            QVCBlockLock lock(&item);
            all.insert(all.end(), lock.GetBytes(), lock.GetBytes() + item.GetSize());
            if (item.GetSize() < block) {
                // 8-bit PCM is unsigned with its middle at 0x80, while 16-bit PCM is signed and
                // rests at 0.
                const u8 silence = c.bits == 8 ? 0x80 : 0;
                EXPECT_TRUE(std::all_of(lock.GetBytes() + item.GetSize(), lock.GetBytes() + block,
                                        [&](u8 b) { return b == silence; }))
                    << "after the last whole frame, block " << n;
            }
        }
        EXPECT_EQ(all, Ramp(whole));
        EXPECT_TRUE(w.m_Decoder.AtEnd());
    }
}

TEST(WaveDecoder, CorrectsTheRoundedAdpcmRates) {
    struct Case {
        u16 channels;
        u32 written;
        u32 played;
    };
    // A 512-byte mono block decodes to 1012 samples, and 22050 * 512 / 1012 is 11155 when cut to a
    // whole number; with 1024-byte stereo blocks it is 22311. The last case shows a rate of 11025
    // passing through unchanged.
    for (const Case& c : {Case{1, 11179, 11155}, Case{2, 22358, 22311}, Case{1, 11025, 11025}}) {
        WaveFile w(WriteRiff("WAVE", {{"fmt ", WriteWaveFormat(AdpcmFormat(c.channels, c.written))},
                                      {"data", AdpcmBlocks(2, 512u * c.channels, c.channels)}}));
        ASSERT_EQ(w.m_Decoder.Open(), 0) << c.written;
        EXPECT_EQ(w.Info(kInfoWaveByteRate), c.played) << c.written;
    }
}

TEST(WaveDecoder, RefusesFilesItCannotPlay) {
    WaveFormat pcm;
    WaveFormat noRate = pcm;
    noRate.rate = 0;
    WaveFormat noByteRate = pcm;
    noByteRate.byteRate = 0;
    WaveFormat noAlign = pcm;
    noAlign.align = 0;
    WaveFormat hugeAlign = pcm;
    hugeAlign.align = 60000;
    // The third member of a chunk is the size written in its header. 400 promises far more than
    // the file holds, and for a format chunk that is an error, whereas a data chunk that is too
    // long is cut to the file.
    Bytes cutFormat = WriteRiff("WAVE", {{"fmt ", WriteWaveFormat(pcm), 400}, {"data", Ramp(10)}});
    Bytes notRiff = WriteRiff("WAVE", {{"fmt ", WriteWaveFormat(pcm)}, {"data", Ramp(10)}});
    notRiff[0] = 'X';
    struct Case {
        const char* what;
        Bytes file;
        u16 error;
    };
    // The codes follow the kind of failure: a bad chunk when a header or chunk is cut or absent,
    // no format when data comes without one, and not a wave when the tags are wrong or the format
    // has values that can't be played.
    const Case cases[] = {
        {"an AVI", WriteRiff("AVI ", {{"fmt ", WriteWaveFormat(pcm)}, {"data", Ramp(10)}}), kWaveNotWave},
        {"not RIFF", notRiff, kWaveNotWave},
        {"empty", {}, kWaveBadChunk},
        {"only RIFF", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0}, kWaveBadChunk},
        {"RIFF cut in its form type", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V'}, kWaveBadChunk},
        {"no format", WriteRiff("WAVE", {{"data", Ramp(10)}}), kWaveNoFormat},
        {"no data", WriteRiff("WAVE", {{"fmt ", WriteWaveFormat(pcm)}}), kWaveBadChunk},
        {"format past the file", cutFormat, kWaveBadChunk},
        {"rate 0", WriteRiff("WAVE", {{"fmt ", WriteWaveFormat(noRate)}, {"data", Ramp(10)}}), kWaveNotWave},
        {"byte rate 0", WriteRiff("WAVE", {{"fmt ", WriteWaveFormat(noByteRate)}, {"data", Ramp(10)}}),
         kWaveNotWave},
        {"align 0", WriteRiff("WAVE", {{"fmt ", WriteWaveFormat(noAlign)}, {"data", Ramp(10)}}),
         kWaveNotWave},
        {"align past 200 ms", WriteRiff("WAVE", {{"fmt ", WriteWaveFormat(hugeAlign)}, {"data", Ramp(10)}}),
         kWaveNotWave},
    };
    for (const Case& c : cases) {
        WaveFile w(c.file);
        EXPECT_EQ(w.m_Decoder.Open(), c.error) << c.what;
        // Holds even where the format chunk itself was good, as in the file with no data: a failed
        // Open must not leave a format behind for callers to find.
        EXPECT_EQ(w.m_Decoder.GetInfo(kInfoWaveFileFormat, nullptr), 0u) << c.what;
    }
}

TEST(WaveDecoder, BlocksAreNoLargerThanTheData) {
    WaveFormat f;
    // 200 ms at this rate would be 400000000 bytes. Without a limit set by the data, that is the
    // buffer each caller would be told to allocate for ten bytes of sound.
    f.byteRate = 2000000000;
    f.align = 4;
    WaveFile w(WriteRiff("WAVE", {{"fmt ", WriteWaveFormat(f)}, {"data", Ramp(10)}}));
    ASSERT_EQ(w.m_Decoder.Open(), 0);
    // The two whole frames of the ten bytes.
    EXPECT_EQ(w.Info(kInfoWaveFileBytesPerBlock), 8u);
    EXPECT_EQ(w.m_Decoder.GetBlockSize(0), 8u);
    EXPECT_EQ(w.Info(kInfoItemCount), 1u);
    EXPECT_EQ(ReadNext(w.m_Decoder), Ramp(8));

    // An MS ADPCM file shorter than one 200 ms block: one whole ADPCM block, decoded to its samples.
    WaveFile a(
        WriteRiff("WAVE", {{"fmt ", WriteWaveFormat(AdpcmFormat(1, 11155))}, {"data", AdpcmBlocks(1, 512)}}),
        true);
    ASSERT_EQ(a.m_Decoder.Open(), 0);
    EXPECT_EQ(a.Info(kInfoWaveFileBytesPerBlock), 512u);
    // A mono block of 512 bytes has a 7-byte header that carries two samples, then 505 bytes of
    // two samples each: 1012 samples, or 2024 bytes at 16 bits.
    EXPECT_EQ(a.m_Decoder.GetBlockSize(0), 2024u);
}

TEST(WaveDecoder, DataCutByTheEndOfTheFilePlaysWhatIsThere) {
    WaveFormat f;
    // The header claims 100000 bytes and 100 follow. The reported size has to be the 100 that
    // exist, since block counts and seek limits rest on it.
    WaveFile w(WriteRiff("WAVE", {{"fmt ", WriteWaveFormat(f)}, {"data", Ramp(100), 100000}}));
    ASSERT_EQ(w.m_Decoder.Open(), 0);
    EXPECT_EQ(w.Info(kInfoWaveDataSize), 100u);
    EXPECT_EQ(ReadNext(w.m_Decoder), Ramp(100));
}

TEST(WaveConverter, WaveOutTakesAdpcmAsItIs) {
    Bytes data = AdpcmBlocks(5, 512);
    // Four whole ADPCM blocks and 100 bytes of a fifth. At 11155 bytes a second 200 ms is 2231
    // bytes, which is cut down to whole ADPCM blocks: 2048.
    data.resize(2048 + 100);
    WaveFile w(WriteRiff("WAVE", {{"fmt ", WriteWaveFormat(AdpcmFormat(1, 11155))}, {"data", data}}));
    ASSERT_EQ(w.m_Decoder.Open(), 0);
    EXPECT_EQ(w.Info(kInfoWaveFileBytesPerBlock), 2048u);
    QVCAcmConverter converter;
    ASSERT_EQ(converter.Begin(&w.m_Decoder), 0);
    // Zero means there is nothing to convert, so the caller reads straight into the block it will
    // play and needs no second one.
    EXPECT_EQ(converter.WantsSourceItem(), 0);
    const u8* play = reinterpret_cast<const u8*>(w.m_Decoder.GetInfo(kInfoWavePlayingFormat, nullptr));
    EXPECT_EQ(play[0], 2) << "the playing format is the file's";
    EXPECT_EQ(ReadNext(w.m_Decoder), Bytes(data.begin(), data.begin() + 2048));
    // A final piece shorter than one ADPCM block is not played.
    EXPECT_TRUE(ReadNext(w.m_Decoder).empty());
    EXPECT_TRUE(w.m_Decoder.AtEnd());
}

// The blocks counted are the blocks that hold sound: reading the last of them passes the count.
TEST(WaveDecoder, APieceOfAdpcmTooShortToPlayIsNotCountedAsABlock) {
    Bytes data = AdpcmBlocks(5, 512);
    const struct {
        u32 size;
        u32 blocks;
    } cases[] = {{2048 + 100, 1}, {2048 + 512, 2}, {2048 + 600, 2}, {2048, 1}, {100, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // The vector is shared by the cases, so growing it after a cut fills the gap with 0x21.
        // The contents don't matter here, because waveOut mode doesn't decode them.
        data.resize(c.size, 0x21);
        WaveFile w(WriteRiff("WAVE", {{"fmt ", WriteWaveFormat(AdpcmFormat(1, 11155))}, {"data", data}}));
        ASSERT_EQ(w.m_Decoder.Open(), 0);
        EXPECT_EQ(w.Info(kInfoItemCount), c.blocks);
        for (u32 n = 0; n < c.blocks; ++n)
            EXPECT_FALSE(ReadNext(w.m_Decoder).empty()) << n;
        // Item numbers start at 1, so after the last block the number is one that doesn't exist.
        // Callers use this comparison to detect the end, and with 100 bytes it must already hold
        // before the first read.
        EXPECT_GT(w.Info(kInfoItemNumber), w.Info(kInfoItemCount));
    }
}

TEST(WaveConverter, DirectSoundDecodesAdpcmToSixteenBitBlocks) {
    const Bytes data = AdpcmBlocks(4, 512);
    WaveFile w(WriteRiff("WAVE", {{"fmt ", WriteWaveFormat(AdpcmFormat(1, 11179))}, {"data", data}}), true);
    ASSERT_EQ(w.m_Decoder.Open(), 0);
    const u8* play = reinterpret_cast<const u8*>(w.m_Decoder.GetInfo(kInfoWavePlayingFormat, nullptr));
    // The first two bytes of the record are the format tag, where 1 is PCM, and byte 14 begins the
    // bits per sample. The file's own record still says ADPCM and is asked for separately below.
    EXPECT_EQ(play[0] | play[1] << 8, 1);
    EXPECT_EQ(play[14], 16);
    EXPECT_EQ(w.Info(kInfoWaveFileBytesPerBlock), 2048u);
    EXPECT_EQ(w.Info(kInfoWaveSamplesPerBlock), 4048u);
    EXPECT_EQ(w.m_Decoder.GetBlockSize(0), 8096u);

    QVCAcmConverter converter;
    ASSERT_EQ(converter.Begin(&w.m_Decoder), 0);
    EXPECT_EQ(converter.WantsSourceItem(), 1);
    // The conversion path takes two blocks: a source of 2048 bytes for the compressed data and a
    // target of 8096 bytes for the result, from 4 blocks of 1012 samples at 2 bytes each.
    QVCGlobalBlock source(kItemSoundBlock, 2048);
    ASSERT_EQ(w.m_Decoder.ReadItem(&source), 0);
    QVCGlobalBlock target(kItemSoundBlock, w.m_Decoder.GetBlockSize(0));
    ASSERT_EQ(converter.Convert(QVCMediaTag("PCM"), &w.m_Decoder, &source, &target), 0);
    EXPECT_EQ(target.GetSize(), 8096u);
    EXPECT_EQ(converter.GetConsumed(), 2048u);

    QVCAdpcmFormat format;
    const u8* record = reinterpret_cast<const u8*>(w.m_Decoder.GetInfo(kInfoWaveFileFormat, nullptr));
    // 18 bytes of wave format followed by the 32 bytes that MS ADPCM adds for its samples per
    // block and coefficient table. Decoding the raw data directly gives a reference that owes
    // nothing to the converter.
    ASSERT_TRUE(ReadAdpcmFormat(record, 18 + 32, format));
    Bytes expected(8096);
    u32 produced = 0;
    ASSERT_EQ(DecodeMsAdpcm(format, data.data(), 2048, expected.data(), 8096, 16, produced), 0);
    QVCBlockLock lock(&target);
    EXPECT_EQ(Bytes(lock.GetBytes(), lock.GetBytes() + 8096), expected);

    // Items of the wrong kind, and none.
    QVCGlobalBlock picture(kItemPicture, 8096);
    EXPECT_EQ(converter.Convert(QVCMediaTag("PCM"), &w.m_Decoder, &source, &picture), kMediaWrongKind);
    EXPECT_EQ(converter.Convert(QVCMediaTag("PCM"), &w.m_Decoder, nullptr, &target), kMediaWrongKind);
    EXPECT_EQ(converter.Begin(nullptr), kWaveNoDecoder);
    EXPECT_EQ(converter.End(nullptr), kWaveNoDecoder);
}

// Byte rates as encoders write them, above and below the rate the blocks play at: every block of the
// output holds all that its file bytes decode to, and only that.
TEST(WaveConverter, DirectSoundBlocksHoldWhatTheirAdpcmDecodesTo) {
    // At 8000 Hz stereo the blocks play at about 8094 bytes a second, half of the 16000 written;
    // at 44100 Hz mono it is about 22180, well above it. A size worked out from the written rate
    // would be wrong both ways.
    struct Case {
        u32 rate;
        u16 channels;
        u16 align;
        u32 byteRate;
    } cases[] = {{22050, 1, 1024, 16000}, {44100, 1, 1024, 16000}, {22050, 2, 1024, 16000},
                 {8000, 2, 1024, 16000},  {22050, 1, 512, 11156},  {11025, 1, 256, 5645}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels, " << c.byteRate);
        // Each channel has a 7-byte header with two samples, and the remaining bytes hold two
        // samples each, shared between the channels. 1024 bytes give (1024 - 7) * 2 + 2 = 2036
        // samples in mono and 1012 in stereo.
        const u16 spb = static_cast<u16>((c.align - 7 * c.channels) * 2 / c.channels + 2);
        const Bytes data = AdpcmBlocks(12, c.align, c.channels);
        WaveFile w(WriteRiff("WAVE", {{"fmt ", WriteWaveFormat({2, c.channels, c.rate, c.byteRate, c.align, 4,
                                                                MsAdpcmExtension(spb), true})},
                                      {"data", data}}),
                   true);
        ASSERT_EQ(w.m_Decoder.Open(), 0);
        const u32 fileBlock = w.Info(kInfoWaveFileBytesPerBlock);
        // The file's block size is taken from the decoder and only the output is computed: whole
        // ADPCM blocks, times their samples, times 2 bytes, times the channels.
        const u32 decoded = fileBlock / c.align * spb * 2u * c.channels;
        EXPECT_EQ(w.m_Decoder.GetBlockSize(0), decoded);
        EXPECT_EQ(w.Info(kInfoWaveSamplesPerBlock), fileBlock / c.align * spb);

        QVCAcmConverter converter;
        ASSERT_EQ(converter.Begin(&w.m_Decoder), 0);
        QVCGlobalBlock source(kItemSoundBlock, fileBlock);
        ASSERT_EQ(w.m_Decoder.ReadItem(&source), 0);
        QVCGlobalBlock target(kItemSoundBlock, w.m_Decoder.GetBlockSize(0));
        ASSERT_EQ(converter.Convert(QVCMediaTag("PCM"), &w.m_Decoder, &source, &target), 0);
        EXPECT_EQ(target.GetSize(), decoded);
    }
}

// The answer depends on both tags: a wrong source or a wrong target is enough to refuse.
TEST(WaveConverter, ConvertsRiffToPcmOnly) {
    QVCAcmConverter converter;
    EXPECT_EQ(converter.CanConvert(RiffTag(), QVCMediaTag("PCM"), nullptr), 1);
    EXPECT_EQ(converter.CanConvert(QVCMediaTag("BM"), QVCMediaTag("PCM"), nullptr), 0);
    EXPECT_EQ(converter.CanConvert(RiffTag(), QVCMediaTag("BMP"), nullptr), 0);
}

} // namespace

namespace {

using media_test::PictureTest;

// Sound files through the store: the source finds the RIFF decoder and the converter to PCM itself.
TEST_F(PictureTest, WaveSourceReadsPcmBlocks) {
    // 4096 bytes, which is two blocks of 2048, each decoding to 8096 bytes under DirectSound.
    const Bytes data = AdpcmBlocks(8, 512);
    Write("NARRATE.WAV",
          WriteRiff("WAVE", {{"fmt ", WriteWaveFormat(AdpcmFormat(1, 11155))}, {"data", data}}));
    for (bool directSound : {false, true}) {
        // Set before the source opens, because the block size it reports depends on the mode.
        SetWaveUsesDirectSound(directSound);
        QVCMediaSource source(QVCMediaTag("PCM"));
        ASSERT_EQ(source.Open(Path("NARRATE.WAV").c_str(), 0, 0, 0x1000), 0) << directSound;
        const u32 blockSize = source.GetBlockSize(0);
        EXPECT_EQ(blockSize, directSound ? 8096u : 2048u);
        u32 total = 0;
        // Allows more reads than there are blocks; the first one past the end succeeds with an
        // empty item and stops the loop.
        for (int n = 0; n < 4; ++n) {
            QVCGlobalBlock item(kItemSoundBlock, blockSize);
            QVCStoreItem* p = &item;
            ASSERT_EQ(source.ReadBlock(p, 0), 0) << n;
            total += item.GetSize();
            if (item.GetSize() == 0) break;
        }
        EXPECT_EQ(total, directSound ? 2 * 8096u : 2 * 2048u) << directSound;
        source.Close(0);
    }
    SetWaveUsesDirectSound(false);
}

// A sound and an animation read through their sources from a compound file: in a storage whose window lets
// them be read in place, and in one without a window, they give what their loose files give, once through.
TEST_F(PictureTest, CompoundFileMembersReadOnceThroughAsTheirLooseFilesDo) {
    // Nine ADPCM blocks are 4608 bytes, read as 2048, 2048 and 512. These are the three items
    // expected below, with a short one last.
    const Bytes wave = WriteRiff("WAVE", {{"fmt ", WriteWaveFormat(AdpcmFormat(1, 11155))}, {"data", AdpcmBlocks(9, 512)}});
    testsupport::AniSpec spec;
    WaveFormat pcm;
    spec.format = WriteWaveFormat(pcm);
    for (u8 i = 0; i < 6; ++i) {
        testsupport::AniFrameSpec f;
        // Each frame's sound is filled with its own value (0, 40, up to 200), so a frame that is
        // skipped, repeated or out of order changes the joined bytes.
        f.sound.assign(2205, static_cast<u8>(i * 40));
        spec.frames.push_back(f);
    }
    const Bytes ani = testsupport::WriteAni(spec);
    const std::string w(wave.begin(), wave.end()), a(ani.begin(), ani.end());
    testsupport::CompoundFileWriter index;
    // The last two arguments are the start and length of the storage's window in the data file. IN
    // covers both members and OUT has a length of 0, so it has no window.
    index.AddStorage("IN", 1, 0, static_cast<u32>(w.size() + a.size()));
    index.AddStorage("OUT", 1, 0, 0);
    for (const char* storage : {"IN/", "OUT/"}) {
        index.AddStream(std::string(storage) + "S.WAV", testsupport::LinkStub(0, static_cast<u32>(w.size()), w));
        index.AddStream(std::string(storage) + "A.ANI",
                        testsupport::LinkStub(static_cast<u32>(w.size()), static_cast<u32>(a.size()), a));
    }
    const std::string built = index.Build();
    Write("X.MNT", Bytes(built.begin(), built.end()));
    // The wave has to come first and the animation directly after it, because the link stubs above
    // give their offsets as 0 and the size of the wave.
    Bytes data(wave);
    data.insert(data.end(), ani.begin(), ani.end());
    Write("X.MNG", data);
    Write("S.WAV", wave);
    Write("A.ANI", ani);

    // Everything a source hands out until it says it is at the end (at most 40 items).
    auto readSound = [&](const std::string& path, int* items) {
        QVCMediaSource source(QVCMediaTag("PCM"));
        Bytes all;
        *items = -1;
        if (source.Open(path.c_str(), 0, 0, 0x1000) != 0) return all;
        for (*items = 0; *items < 40; ++*items) {
            // The end has to be seen from the item numbers, since a sound read past its end
            // succeeds with an empty block and would run on to the limit of 40.
            if (source.GetInfo(kInfoItemNumber, nullptr) > source.GetInfo(kInfoItemCount, nullptr)) break;
            QVCGlobalBlock item(kItemSoundBlock, source.GetBlockSize(0));
            QVCStoreItem* p = &item;
            if (source.ReadBlock(p, 0) != 0) break;
            QVCBlockLock lock(&item);
            all.insert(all.end(), lock.GetBytes(), lock.GetBytes() + item.GetSize());
        }
        return all;
    };
    auto readAnimation = [&](const std::string& path, int* items) {
        QVCAnimSource source;
        Bytes all;
        *items = -1;
        if (source.Open(path.c_str(), 0, 0, 0x1000) != 0) return all;
        for (*items = 0; *items < 40; ++*items) {
            QVCAnimFrame frame;
            // Made anew for each frame, because a read can lower the block's size. The frame only
            // points to it, so the block has to outlive the read. Here the end shows as a
            // ReadBlock that fails.
            QVCGlobalBlock sound(kItemSoundBlock, 4410);
            frame.m_SoundBlock = &sound;
            QVCStoreItem* p = &frame;
            if (source.ReadBlock(p, 0) != 0) break;
            QVCBlockLock lock(&sound);
            all.insert(all.end(), lock.GetBytes(), lock.GetBytes() + sound.GetSize());
        }
        return all;
    };
    for (bool directSound : {false, true}) {
        SetWaveUsesDirectSound(directSound);
        int looseItems = 0, items = 0;
        const Bytes looseSound = readSound(Path("S.WAV"), &looseItems);
        EXPECT_EQ(looseItems, 3) << directSound;
        const Bytes looseAnimation = readAnimation(Path("A.ANI"), &items);
        EXPECT_EQ(items, 6) << directSound;
        for (const char* storage : {"IN!", "OUT!"}) {
            SCOPED_TRACE(testing::Message() << storage << " DirectSound " << directSound);
            EXPECT_EQ(readSound(Path("X.MNT!") + storage + "S.WAV", &items), looseSound);
            EXPECT_EQ(items, looseItems);
            EXPECT_EQ(readAnimation(Path("X.MNT!") + storage + "A.ANI", &items), looseAnimation);
            EXPECT_EQ(items, 6);
        }
    }
    SetWaveUsesDirectSound(false);
}

// A source whose last block viewed the data file's window in place, when that window has gone and another
// cannot be loaded, reads its next block into memory of its own.
TEST_F(PictureTest, ASourceThatCannotViewItsWindowAgainReadsIntoItsOwnBlock) {
    const Bytes one = WriteRiff("WAVE", {{"fmt ", WriteWaveFormat(AdpcmFormat(1, 11155))}, {"data", AdpcmBlocks(9, 512)}});
    const Bytes two = WriteRiff("WAVE", {{"fmt ", WriteWaveFormat(AdpcmFormat(1, 11155))}, {"data", AdpcmBlocks(5, 512)}});
    const std::string a(one.begin(), one.end()), b(two.begin(), two.end());
    // The size of the first wave is also where the second one starts, so the two windows lie side
    // by side without overlapping and loading one can't serve the other.
    const auto at = static_cast<u32>(a.size());
    testsupport::CompoundFileWriter index;
    index.AddStorage("ONE", 1, 0, at);
    index.AddStorage("TWO", 1, at, static_cast<u32>(b.size()));
    index.AddStream("ONE/S.WAV", testsupport::LinkStub(0, at, a));
    index.AddStream("TWO/S.WAV", testsupport::LinkStub(at, static_cast<u32>(b.size()), b));
    const std::string built = index.Build();
    Write("X.MNT", Bytes(built.begin(), built.end()));
    Bytes data(one);
    data.insert(data.end(), two.begin(), two.end());
    Write("X.MNG", data);
    Write("S.WAV", one);
    // In this mode the converter wants a compressed source item, so the source keeps a block of
    // its own besides the one the caller passes in.
    SetWaveUsesDirectSound(true);

    auto next = [](QVCMediaSource& source) {
        QVCGlobalBlock item(kItemSoundBlock, source.GetBlockSize(0));
        QVCStoreItem* p = &item;
        EXPECT_EQ(source.ReadBlock(p, 0), 0);
        QVCBlockLock lock(&item);
        return Bytes(lock.GetBytes(), lock.GetBytes() + item.GetSize());
    };
    // The loose file is read in step with the first source and serves as the reference. Its nine
    // ADPCM blocks give three reads: before the window is lost, while it can't be loaded, and
    // after it is free again.
    QVCMediaSource loose(QVCMediaTag("PCM")), first(QVCMediaTag("PCM")), second(QVCMediaTag("PCM"));
    ASSERT_EQ(loose.Open(Path("S.WAV").c_str(), 0, 0, 0x1000), 0);
    ASSERT_EQ(first.Open((Path("X.MNT!") + "ONE!S.WAV").c_str(), 0, 0, 0x1000), 0);
    ASSERT_EQ(second.Open((Path("X.MNT!") + "TWO!S.WAV").c_str(), 0, 0, 0x1000), 0);
    EXPECT_EQ(next(first), next(loose));
    // The second storage's window replaces the first one's, and is held while the first source reads on.
    next(second);
    const std::string member = Path("X.MNT!") + "TWO!S.WAV";
    // The stream belongs to the test, which closes and deletes it at the end. It opens the same
    // member as the second source in order to reach that storage's window.
    QVCByteStream* held = CreateStreamForPath(member.c_str(), nullptr);
    ASSERT_NE(held, nullptr);
    QVCWideName name;
    name.SetFromNarrow(member.c_str());
    ASSERT_EQ(held->OpenPath(name, 0, 0x1000), 0);
    u32 offset = 0;
    const plat::MemoryHandle window = held->GetMemoryView(&offset);
    ASSERT_NE(window, nullptr);
    // The lock keeps the second storage's window in use, so the next read of the first source
    // can't replace it with its own.
    ASSERT_NE(plat::GlobalLock(window), nullptr);
    EXPECT_EQ(next(first), next(loose));
    // From here the window can be replaced again, and the first source has to carry on at the
    // right place after a read that went through its own memory.
    plat::GlobalUnlock(window);
    EXPECT_EQ(next(first), next(loose));
    held->Close(0);
    delete held;
    SetWaveUsesDirectSound(false);
}

} // namespace
