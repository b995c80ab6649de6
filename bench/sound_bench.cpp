/*
 * Both ADPCM benchmarks draw on one generated set of blocks and one format record, so their times
 * can be compared. The FFmpeg benchmark first decodes everything once with each decoder, outside
 * the timing, and reports how far the samples differ. The mixer benchmark instead drives the audio
 * layer by advancing a headless backend's clock, with a null sink taking the output.
 */
#include "media/ms_adpcm.h"
#include "platform/audio/audio.h"
#include "platform/headless/headless_backend.h"
#include "riff_writer.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
}

// Sound: decoding ten seconds of stereo MS ADPCM with the built-in decoder against FFmpeg's decoder of the
// same bytes, in the same run; and the mixer's cost for eight looping DirectSound buffers.
namespace {

constexpr u16 kChannels = 2;
constexpr u32 kAlign = 1024;
// A block opens with 7 header bytes per channel, 14 in all, which already hold two samples per
// channel. The other 1010 bytes carry two nibbles each, one per channel, giving 1010 + 2 = 1012.
constexpr u32 kSamplesPerBlock = 1012;
// The division truncates: 220500 / 1012 gives 217 whole blocks, or 219604 samples per channel,
// slightly under ten seconds.
constexpr u32 kBlocks = 22050 * 10 / kSamplesPerBlock;
// Four blocks are 4048 samples per channel, about 184 ms. As 217 = 54 * 4 + 1, the last group
// holds a single block.
constexpr u32 kBlocksPer200Ms = 4;

// Blocks whose nibbles stay small, as a real sound's do.
const std::vector<u8>& AdpcmData() {
    // Built once, on first use, and shared from then on. The zeroed padding at the end is there
    // because FFmpeg may read past a packet's last byte; it is not sound, so loops must count by
    // kBlocks and not by the vector's size.
    static const std::vector<u8> data = [] {
        std::vector<u8> d(std::size_t{kBlocks} * kAlign + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        u32 seed = 1;
        static const u8 kSmall[] = {0x0, 0x1, 0xf, 0x2, 0xe, 0x1, 0xf, 0x0};
        for (u32 b = 0; b < kBlocks; ++b) {
            u8* block = d.data() + std::size_t{b} * kAlign;
            for (u32 c = 0; c < kChannels; ++c) {
                // The predictor index stays within 0 to 6, the seven standard coefficient pairs.
                block[c] = static_cast<u8>((b + c) % 7);
                // This is the low byte of the channel's 16-bit starting step; the high byte and
                // both header samples keep the zero fill, so the step is 64 and the sound starts
                // from silence.
                block[kChannels + 2 * c] = 64;
            }
            for (u32 i = 7 * kChannels; i < kAlign; ++i) {
                // The fixed seed and wrapping unsigned arithmetic yield the same bytes in every
                // run. The indexes come from the upper bits, since the low bits of such a
                // generator repeat after short periods.
                seed = seed * 1103515245 + 12345;
                block[i] = static_cast<u8>((kSmall[(seed >> 16) & 7] << 4) | kSmall[(seed >> 20) & 7]);
            }
        }
        return d;
    }();
    return data;
}

std::vector<u8> FormatRecord() {
    // 22311 is the average byte rate, 22050 * 1024 / 1012 rounded down; it has to follow if the
    // rate or block size changes.
    return testsupport::WriteWaveFormat({2, kChannels, 22050, 22311, kAlign, 4,
                                         testsupport::MsAdpcmExtension(kSamplesPerBlock), true});
}

std::vector<i16> DecodeOurs() {
    const std::vector<u8> record = FormatRecord();
    QVCAdpcmFormat format;
    ReadAdpcmFormat(record.data(), static_cast<u32>(record.size()), format);
    std::vector<u8> out(std::size_t{kBlocksPer200Ms} * kSamplesPerBlock * kChannels * 2);
    std::vector<i16> all;
    const std::vector<u8>& data = AdpcmData();
    for (u32 b = 0; b < kBlocks; b += kBlocksPer200Ms) {
        // The last group is cut to what is left: at b = 216 only one block, 1024 bytes, is passed.
        const u32 size = std::min(kBlocksPer200Ms, kBlocks - b) * kAlign;
        u32 produced = 0;
        DecodeMsAdpcm(format, data.data() + std::size_t{b} * kAlign, size, out.data(), static_cast<u32>(out.size()), 16,
                      produced);
        // The produced count is in bytes, and each sample is put together low byte first whatever
        // the host's byte order.
        for (u32 i = 0; i + 1 < produced; i += 2) all.push_back(static_cast<i16>(out[i] | (out[i + 1] << 8)));
    }
    return all;
}

// FFmpeg's MS ADPCM decoder, one block per packet, the samples interleaved as ours are.
class Ffmpeg {
public:
    Ffmpeg() {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_MS);
        m_Context = avcodec_alloc_context3(codec);
        m_Context->sample_rate = 22050;
        av_channel_layout_default(&m_Context->ch_layout, kChannels);
        m_Context->block_align = kAlign;
        m_Context->bits_per_coded_sample = 4;
        const std::vector<u8> record = FormatRecord();
        // The extradata is what follows the 18-byte fixed part of the wave format: the samples per
        // block and the coefficients.
        const std::size_t extra = record.size() - 18;
        // The context takes ownership and avcodec_free_context frees this, so it must come from
        // FFmpeg's allocator. It has to be filled in before avcodec_open2, where the decoder reads
        // it.
        m_Context->extradata = static_cast<u8*>(av_mallocz(extra + AV_INPUT_BUFFER_PADDING_SIZE));
        std::memcpy(m_Context->extradata, record.data() + 18, extra);
        m_Context->extradata_size = static_cast<int>(extra);
        m_Ok = avcodec_open2(m_Context, codec, nullptr) == 0;
        m_Packet = av_packet_alloc();
        m_Frame = av_frame_alloc();
    }
    ~Ffmpeg() {
        av_frame_free(&m_Frame);
        av_packet_free(&m_Packet);
        avcodec_free_context(&m_Context);
    }
    bool Ok() const { return m_Ok; }
    // Decodes every block; keeps the samples when asked.
    u64 Decode(std::vector<i16>* keep) {
        const std::vector<u8>& data = AdpcmData();
        u64 samples = 0;
        for (u32 b = 0; b < kBlocks; ++b) {
            m_Packet->data = const_cast<u8*>(data.data()) + std::size_t{b} * kAlign;
            m_Packet->size = kAlign;
            if (avcodec_send_packet(m_Context, m_Packet) != 0) break;
            // Frames are taken until the decoder has none ready, so that it can accept the next
            // packet.
            while (avcodec_receive_frame(m_Context, m_Frame) == 0) {
                samples += static_cast<u64>(m_Frame->nb_samples);
                // With nothing to keep, frames are still drained but not copied, which leaves the
                // copying out of the timed runs.
                if (keep == nullptr) continue;
                for (int i = 0; i < m_Frame->nb_samples; ++i)
                    for (int c = 0; c < kChannels; ++c) {
                        // Planar output has a plane per channel, interleaved output has all in
                        // plane 0: sample 5 of channel 1 is p[5] of plane 1, or p[11] of plane 0.
                        const bool planar = m_Frame->format == AV_SAMPLE_FMT_S16P;
                        const auto* p = reinterpret_cast<const i16*>(m_Frame->extended_data[planar ? c : 0]);
                        keep->push_back(planar ? p[i] : p[i * kChannels + c]);
                    }
            }
        }
        return samples;
    }

private:
    AVCodecContext* m_Context = nullptr;
    AVPacket* m_Packet = nullptr;
    AVFrame* m_Frame = nullptr;
    bool m_Ok = false;
};

void BM_MsAdpcmBuiltIn(benchmark::State& state) {
    const std::vector<u8> record = FormatRecord();
    QVCAdpcmFormat format;
    ReadAdpcmFormat(record.data(), static_cast<u32>(record.size()), format);
    // Parsing the format and allocating the output stay outside the loop; each group of blocks
    // overwrites the same buffer.
    std::vector<u8> out(std::size_t{kBlocksPer200Ms} * kSamplesPerBlock * kChannels * 2);
    const std::vector<u8>& data = AdpcmData();
    for (auto _ : state) {
        for (u32 b = 0; b < kBlocks; b += kBlocksPer200Ms) {
            u32 produced = 0;
            DecodeMsAdpcm(format, data.data() + std::size_t{b} * kAlign, std::min(kBlocksPer200Ms, kBlocks - b) * kAlign,
                          out.data(), static_cast<u32>(out.size()), 16, produced);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kBlocks * kSamplesPerBlock);
    state.counters["seconds_of_sound"] = kBlocks * kSamplesPerBlock / 22050.0;
}
BENCHMARK(BM_MsAdpcmBuiltIn)->Unit(benchmark::kMillisecond);

void BM_MsAdpcmFfmpeg(benchmark::State& state) {
    Ffmpeg ffmpeg;
    if (!ffmpeg.Ok()) {
        state.SkipWithError("FFmpeg's MS ADPCM decoder did not open");
        return;
    }
    std::vector<i16> theirs;
    ffmpeg.Decode(&theirs);
    const std::vector<i16> ours = DecodeOurs();
    // The same work: as many samples, and the same sound but for FFmpeg's rounding of negative predictions
    // (it divides where the published decoder shifts).
    int largest = 0;
    // Only the common length is compared, as the counts may differ; the subtraction is done in
    // int, so two i16 extremes cannot overflow it.
    for (std::size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i)
        largest = std::max(largest, std::abs(ours[i] - theirs[i]));
    state.counters["same_sample_count"] = ours.size() == theirs.size() ? 1 : 0;
    state.counters["largest_difference"] = largest;
    for (auto _ : state) benchmark::DoNotOptimize(ffmpeg.Decode(nullptr));
    state.SetItemsProcessed(state.iterations() * kBlocks * kSamplesPerBlock);
}
BENCHMARK(BM_MsAdpcmFfmpeg)->Unit(benchmark::kMillisecond);

// Eight 16-bit mono buffers looping at 22050 Hz, mixed into 16-bit stereo: 200 ms of sound per iteration.
void BM_MixEightBuffers(benchmark::State& state) {
    // The clock and sink are declared first because StartAudio is given their addresses; both
    // outlive StopAudio below.
    plat::HeadlessBackend clock;
    plat::NullSink sink;
    plat::AudioFormat format;
    plat::StartAudio({&sink, format, &clock});
    plat::DirectSound* ds = nullptr;
    plat::DirectSoundCreate(nullptr, &ds, nullptr);
    const plat::WaveFormatEx pcm{plat::WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    std::vector<plat::DirectSoundBuffer*> buffers;
    for (u32 i = 0; i < plat::kDirectSoundBuffers; ++i) {
        plat::DsBufferDesc desc;
        desc.dwFlags = plat::DSBCAPS_CTRLVOLUME | plat::DSBCAPS_CTRLPAN;
        // Two seconds of 16-bit mono at 44100 bytes per second.
        desc.dwBufferBytes = 88200;
        desc.lpwfxFormat = &pcm;
        plat::DirectSoundBuffer* b = nullptr;
        ds->CreateSoundBuffer(&desc, &b, nullptr);
        // Each buffer gets its own gain and position, in hundredths of a decibel: buffer 0 plays
        // at full volume with pan -7000, buffer 7 at -2100 (-21 dB) with pan 7000.
        b->SetVolume(-300 * static_cast<i32>(i));
        b->SetPan(static_cast<i32>(i) * 2000 - 7000);
        b->Play(0, 0, plat::DSBPLAY_LOOPING);
        buffers.push_back(b);
    }
    for (auto _ : state) clock.Advance(200);
    state.SetItemsProcessed(state.iterations() * 4410);
    // The rate counter divides the seconds of sound mixed by the time taken: 100 iterations in
    // 0.01 s are 20 s of sound, a factor of 2000.
    state.counters["realtime_factor"] =
        benchmark::Counter(0.2 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    ds->Release();
    plat::StopAudio();
}
BENCHMARK(BM_MixEightBuffers)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
