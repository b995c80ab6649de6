/*
 * Plays known samples through the wave-out calls, the DirectSound buffers and the multimedia
 * timer, then compares what reached a capture sink, the message queue and the callbacks with
 * figures worked out by hand. The fixture starts the audio layer on a virtual clock, so a test
 * writes or plays something, moves the clock, and reads the sink and the queue. Before measuring,
 * tests call PumpAudio and then clear the sink, in that order, so that captured sample 0 belongs
 * to the sound under test. The last test passes no backend and runs against real time, with loose
 * bounds instead of exact ones.
 */
#include "headless_desktop.h"
#include "platform/audio/audio.h"
#include "platform/audio/ms_adpcm.h"
#include "riff_writer.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <unistd.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace plat;

namespace {

// The sound device on the headless desktop's virtual clock, capturing 16-bit mono (or stereo) at 22050 Hz.
class AudioTest : public ::testing::Test {
protected:
    // The channel count is read here, before the test body runs, so changing m_Channels in a body
    // has no effect. A test that needs stereo stops and restarts the audio, as VolumeAndPan does.
    void SetUp() override {
        AudioFormat format;
        format.channels = m_Channels;
        ASSERT_TRUE(StartAudio({&m_Capture, format, &m_Desktop.Backend()}));
    }
    // The device was given pointers to the sink and the backend, so it must stop before the
    // fixture's members are destroyed.
    void TearDown() override { StopAudio(); }

    // Moves the clock in steps of ms, as a message loop would.
    void Run(u32 total, u32 step = 10) {
        // Whole steps only: a total that is not a multiple of step overshoots, so Run(25) moves
        // the clock 30 ms. A step of 0 would never end.
        for (u32 t = 0; t < total; t += step) m_Desktop.Backend().Advance(step);
    }
    u32 Now() { return m_Desktop.Backend().Ticks(); }
    // The wave-out messages waiting, taken from the queue.
    std::vector<Message> Taken() {
        // The filter spans the open, close and done messages and leaves others in the queue.
        std::vector<Message> out;
        Message m;
        while (PeekMessage(&m, kNoWindow, MM_WOM_OPEN, MM_WOM_DONE, PM_REMOVE)) out.push_back(m);
        return out;
    }
    // This empties the queue through Taken, so open and close messages are thrown away too. Call
    // Taken instead when those matter.
    std::vector<Message> Done() {
        std::vector<Message> out;
        for (const Message& m : Taken())
            if (m.message == MM_WOM_DONE) out.push_back(m);
        return out;
    }

    u16 m_Channels = 1;
    testsupport::HeadlessDesktop m_Desktop;
    CaptureSink m_Capture;
    // Made by m_Desktop, so it has to be declared after it: members are initialised in declaration
    // order.
    WindowHandle m_Window = m_Desktop.MakeWindow({0, 0, 10, 10});
};

// The alignment is the bytes in one sample frame and the byte rate follows from it: 16-bit mono at
// 22050 Hz gives 2 and 44100, 8-bit mono gives 1 and 22050.
WaveFormatEx Pcm(u16 bits, u16 channels, u32 rate = 22050) {
    const u16 align = static_cast<u16>(bits / 8 * channels);
    return {WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

// Low byte first, as PCM data is laid out: -2 becomes 0xFE, 0xFF.
std::vector<u8> Samples16(const std::vector<i16>& samples) {
    std::vector<u8> bytes;
    for (i16 s : samples) {
        bytes.push_back(static_cast<u8>(s & 0xff));
        bytes.push_back(static_cast<u8>((s >> 8) & 0xff));
    }
    return bytes;
}

// A sawtooth that stays within -10000 to 9999 for a seed of 0 or more. The seed shifts the start,
// so seeds 0, 1 and 2 begin at -10000, -9000 and -8000, and blocks played in the wrong order
// cannot compare equal.
std::vector<i16> Tone(std::size_t n, int seed) {
    std::vector<i16> s(n);
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<i16>((static_cast<int>(i) * 97 + seed * 1000) % 20000 - 10000);
    return s;
}

// Follows headers through their whole life: refused while unprepared, prepared, queued, done,
// unprepared.
TEST_F(AudioTest, HeadersPlayInOrderAgainstTheClock) {
    WaveOutHandle h{};
    const WaveFormatEx format = Pcm(16, 1);
    ASSERT_EQ(WaveOutOpen(&h, WAVE_MAPPER, &format, static_cast<std::uintptr_t>(m_Window), 0, CALLBACK_WINDOW),
              MMSYSERR_NOERROR);
    // The open message must already be waiting here, before the clock has moved at all.
    std::vector<Message> opened = Taken();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].message, MM_WOM_OPEN);

    // Three headers of 100 ms each.
    std::vector<std::vector<u8>> data;
    std::vector<i16> expected;
    WaveHdr headers[3];
    for (int i = 0; i < 3; ++i) {
        const std::vector<i16> tone = Tone(2205, i);
        expected.insert(expected.end(), tone.begin(), tone.end());
        data.push_back(Samples16(tone));
    }
    PumpAudio();
    m_Capture.Clear();
    const u32 start = Now();
    for (int i = 0; i < 3; ++i) {
        headers[i].lpData = data[i].data();
        headers[i].dwBufferLength = static_cast<u32>(data[i].size());
        // The order of these four calls is the rule being checked: a write needs a prepared
        // header, and a header in the queue cannot be unprepared until it has played.
        EXPECT_EQ(WaveOutWrite(h, &headers[i], sizeof(WaveHdr)), WAVERR_UNPREPARED);
        ASSERT_EQ(WaveOutPrepareHeader(h, &headers[i], sizeof(WaveHdr)), MMSYSERR_NOERROR);
        ASSERT_EQ(WaveOutWrite(h, &headers[i], sizeof(WaveHdr)), MMSYSERR_NOERROR);
        EXPECT_EQ(WaveOutUnprepareHeader(h, &headers[i], sizeof(WaveHdr)), WAVERR_STILLPLAYING);
    }
    std::vector<u32> times;
    std::vector<LParam> order;
    // 400 ms in all, 100 more than the headers last, which leaves a silent tail to check. The
    // times come from the messages themselves, not from when the loop picks them up.
    for (int step = 0; step < 40; ++step) {
        Run(10);
        for (const Message& m : Done()) {
            times.push_back(m.time - start);
            order.push_back(m.lParam);
            EXPECT_EQ(m.wParam, static_cast<WParam>(h));
        }
    }
    EXPECT_EQ(times, (std::vector<u32>{100, 200, 300}));
    EXPECT_EQ(order, (std::vector<LParam>{reinterpret_cast<LParam>(&headers[0]), reinterpret_cast<LParam>(&headers[1]),
                                          reinterpret_cast<LParam>(&headers[2])}));
    for (WaveHdr& header : headers) {
        EXPECT_EQ(header.dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
        EXPECT_EQ(WaveOutUnprepareHeader(h, &header, sizeof(WaveHdr)), MMSYSERR_NOERROR);
    }
    std::vector<i16> played = m_Capture.Samples();
    ASSERT_GE(played.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), played.begin()));
    EXPECT_TRUE(std::all_of(played.begin() + static_cast<long>(expected.size()), played.end(), [](i16 s) { return s == 0; }));
    // The capture as a WAVE file: 16-bit mono at the device's rate, the samples as played.
    char folder[] = "/tmp/quarn-capture-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/capture.wav";
    ASSERT_TRUE(m_Capture.WriteWave(file));
    std::vector<u8> bytes;
    if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
        for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<u8>(c));
        std::fclose(f);
    }
    std::remove(file.c_str());
    rmdir(folder);
    // A 44-byte header, then two bytes a sample. The rate fits in the two low bytes read below,
    // and the first sample starts at offset 44.
    ASSERT_EQ(bytes.size(), 44 + played.size() * 2);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(bytes[22], 1);                                          // channels
    EXPECT_EQ(bytes[24] | (bytes[25] << 8), 22050);                   // rate
    EXPECT_EQ(static_cast<i16>(bytes[44] | (bytes[45] << 8)), played[0]);
    u32 position = 0;
    EXPECT_EQ(WaveOutGetPosition(h, &position), MMSYSERR_NOERROR);
    // The position counts bytes of written data, 3 * 2205 * 2 = 13230. The silent 100 ms
    // afterwards adds nothing.
    EXPECT_EQ(position, 3u * 2205 * 2);
    EXPECT_EQ(WaveOutClose(h), MMSYSERR_NOERROR);
    EXPECT_EQ(Taken().back().message, MM_WOM_CLOSE);
    EXPECT_EQ(WaveOutClose(h), MMSYSERR_INVALHANDLE);
}

// With nothing playing the device still writes silence, as much as the clock has passed.
TEST_F(AudioTest, WithNothingPlayingTheClockPassesInSilence) {
    PumpAudio();
    m_Capture.Clear();
    // A 1 ms step is 22.05 samples, so the fraction has to carry over between steps. Dropping it
    // each time would give 2200 samples, not 2205.
    Run(100, 1);
    const std::vector<i16> played = m_Capture.Samples();
    EXPECT_EQ(played.size(), 2205u);
    EXPECT_TRUE(std::all_of(played.begin(), played.end(), [](i16 s) { return s == 0; }));
}

TEST_F(AudioTest, PauseHoldsTheClockAndResetPostsThePendingDones) {
    WaveOutHandle h{};
    const WaveFormatEx format = Pcm(8, 1);
    ASSERT_EQ(WaveOutOpen(&h, WAVE_MAPPER, &format, static_cast<std::uintptr_t>(m_Window), 0, CALLBACK_WINDOW), 0u);
    Taken();
    std::vector<u8> block(2205, 0xC0); // 100 ms
    WaveHdr headers[3];
    for (WaveHdr& header : headers) {
        header.lpData = block.data();
        header.dwBufferLength = static_cast<u32>(block.size());
        WaveOutPrepareHeader(h, &header, sizeof header);
        WaveOutWrite(h, &header, sizeof header);
    }
    // The first header ends after 50 ms here and 50 ms after the restart. The 200 ms spent paused
    // must not count, so exactly one done is waiting after the second Run(50).
    Run(50);
    EXPECT_EQ(WaveOutPause(h), 0u);
    Run(200);
    EXPECT_TRUE(Done().empty());
    EXPECT_EQ(WaveOutRestart(h), 0u);
    Run(50);
    EXPECT_EQ(Done().size(), 1u);
    // Two headers are still queued, so the close is refused and the handle stays usable for the
    // reset.
    EXPECT_EQ(WaveOutClose(h), WAVERR_STILLPLAYING);
    // The reset's dones wait in the queue when it returns, in the order written.
    EXPECT_EQ(WaveOutReset(h), 0u);
    const std::vector<Message> done = Done();
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].lParam, reinterpret_cast<LParam>(&headers[1]));
    EXPECT_EQ(done[1].lParam, reinterpret_cast<LParam>(&headers[2]));
    for (WaveHdr& header : headers) EXPECT_EQ(WaveOutUnprepareHeader(h, &header, sizeof header), 0u);
    // Longer than the two dropped headers would have lasted, to show that the reset removed them
    // and their dones are not posted twice.
    Run(500);
    EXPECT_TRUE(Done().empty());
    EXPECT_EQ(WaveOutClose(h), 0u);
}

TEST_F(AudioTest, TheMapperDecodesMsAdpcmAndRefusesWhatItCannotPlay) {
    // Two stereo-less blocks of 64 bytes, 116 samples each.
    std::vector<u8> format = testsupport::WriteWaveFormat(
        {WAVE_FORMAT_ADPCM, 1, 22050, 11025, 64, 4, testsupport::MsAdpcmExtension(116), true});
    // In a mono block of 64 bytes the 7-byte header holds two samples and the other 57 bytes hold
    // two each: 2 + 114 = 116. Two blocks make 232 samples, or 464 bytes decoded to 16 bits.
    std::vector<u8> data(128);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<u8>(i * 37 + 11);
    // The predictor is an index into the coefficient pairs. The filler would leave 11 and 75 here,
    // beyond the seven standard pairs. The delta is 16-bit, low byte first, so its high byte is
    // cleared too.
    data[0] = data[64] = 1;     // predictors
    data[1] = data[65] = 40;    // deltas
    data[2] = data[66] = 0;
    MsAdpcmFormat decoder;
    ASSERT_TRUE(ReadMsAdpcmFormat(format.data(), static_cast<u32>(format.size()), decoder));
    std::vector<u8> reference(4 * 116);
    u32 produced = 0;
    // The reference comes from calling the decoder directly, so the comparison below shows that
    // opening and writing through the mapper plays the same samples.
    ASSERT_TRUE(DecodeMsAdpcmBlocks(decoder, data.data(), 128, reference.data(), 4 * 116, 16, produced));
    ASSERT_EQ(produced, 4u * 116);

    WaveOutHandle h{};
    ASSERT_EQ(WaveOutOpen(&h, WAVE_MAPPER, reinterpret_cast<const WaveFormatEx*>(format.data()),
                          static_cast<std::uintptr_t>(m_Window), 0, CALLBACK_WINDOW),
              0u);
    PumpAudio();
    m_Capture.Clear();
    WaveHdr header;
    header.lpData = data.data();
    header.dwBufferLength = 128;
    WaveOutPrepareHeader(h, &header, sizeof header);
    WaveOutWrite(h, &header, sizeof header);
    Run(20, 1);
    EXPECT_EQ(Done().size(), 1u); // 232 samples: 10.5 ms
    const std::vector<i16> played = m_Capture.Samples();
    ASSERT_GE(played.size(), 232u);
    for (std::size_t i = 0; i < 232; ++i)
        ASSERT_EQ(played[i], static_cast<i16>(reference[2 * i] | (reference[2 * i + 1] << 8))) << i;
    WaveOutUnprepareHeader(h, &header, sizeof header);
    EXPECT_EQ(WaveOutClose(h), 0u);

    struct Case {
        const char* what;
        std::vector<u8> record;
    };
    // The byte rate and alignment of the first two rows agree with their sample size, 22050 * 3 =
    // 66150, so it is the bit depth or the channel count that gets them refused.
    const Case refused[] = {
        {"24-bit PCM", testsupport::WriteWaveFormat({1, 1, 22050, 66150, 3, 24, {}, true})},
        {"three channels", testsupport::WriteWaveFormat({1, 3, 22050, 66150, 3, 8, {}, true})},
        {"no rate", testsupport::WriteWaveFormat({1, 1, 0, 0, 1, 8, {}, true})},
        {"another codec", testsupport::WriteWaveFormat({0x11, 1, 22050, 11100, 256, 4, {2, 0, 0xf9, 1}, true})},
        {"ADPCM without its coefficients", testsupport::WriteWaveFormat({2, 1, 22050, 11155, 512, 4, {0xf4, 3, 7, 0}, true})},
    };
    for (const Case& c : refused) {
        WaveOutHandle bad{};
        EXPECT_EQ(WaveOutOpen(&bad, WAVE_MAPPER, reinterpret_cast<const WaveFormatEx*>(c.record.data()), 0, 0, 0),
                  WAVERR_BADFORMAT)
            << c.what;
    }
    // What the mapper answers can be set for the start-up check's sake.
    SetWaveOutOpenResults({MMSYSERR_ALLOCATED});
    const WaveFormatEx pcm = Pcm(8, 1);
    // The one result set above is used up by this open, and the next one succeeds as usual.
    EXPECT_EQ(WaveOutOpen(&h, WAVE_MAPPER, &pcm, 0, 0, 0), MMSYSERR_ALLOCATED);
    EXPECT_EQ(WaveOutOpen(&h, WAVE_MAPPER, &pcm, 0, 0, 0), 0u);
    EXPECT_EQ(WaveOutClose(h), 0u);
    EXPECT_FALSE(LoadAudioCompressionManager());
}

// The default caps allow volume and pan changes; with caps of 0, SetVolume answers
// DSERR_INVALIDCALL. The buffer belongs to ds and goes when ds is released.
DirectSoundBuffer* MakeBuffer(DirectSound* ds, u32 bytes, u16 bits = 16, u16 channels = 1, u32 caps = 0xE0) {
    const WaveFormatEx format = Pcm(bits, channels);
    DsBufferDesc desc;
    desc.dwFlags = caps;
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = &format;
    DirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    return buffer;
}

// For 16-bit buffers. The lock starts at 0 and so does not wrap, which is why no second region is
// asked for. An odd last byte is left alone. A failed lock leaves only this function, not the
// calling test.
void Fill(DirectSoundBuffer* buffer, u32 bytes, i16 value) {
    void* p1 = nullptr;
    u32 n1 = 0;
    ASSERT_EQ(buffer->Lock(0, bytes, &p1, &n1, nullptr, nullptr, 0), DS_OK);
    auto* s = static_cast<u8*>(p1);
    for (u32 i = 0; i + 1 < n1; i += 2) {
        s[i] = static_cast<u8>(value & 0xff);
        s[i + 1] = static_cast<u8>((value >> 8) & 0xff);
    }
    EXPECT_EQ(buffer->Unlock(p1, n1, nullptr, 0), DS_OK);
}

TEST_F(AudioTest, EightLoopingBuffersMixWithCursorsAtTheirByteRate) {
    DirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    EXPECT_EQ(ds->SetCooperativeLevel(m_Window, DSSCL_NORMAL), DS_OK);
    std::vector<DirectSoundBuffer*> buffers;
    // Each buffer holds its own constant, 100 to 800, so a wrong sum hints at which one is missing
    // from the mix.
    for (u32 i = 0; i < kDirectSoundBuffers; ++i) {
        buffers.push_back(MakeBuffer(ds, 4410)); // 100 ms
        Fill(buffers.back(), 4410, static_cast<i16>(100 * (i + 1)));
    }
    DsBufferDesc desc;
    const WaveFormatEx format = Pcm(16, 1);
    desc.dwBufferBytes = 4410;
    desc.lpwfxFormat = &format;
    DirectSoundBuffer* ninth = nullptr;
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &ninth, nullptr), DSERR_ALLOCATED);

    PumpAudio();
    m_Capture.Clear();
    for (DirectSoundBuffer* b : buffers) ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    Run(30);
    u32 play = 0;
    u32 write = 0;
    ASSERT_EQ(buffers[0]->GetCurrentPosition(&play, &write), DS_OK);
    // The division comes before the doubling so that the cursor lands on a whole sample: 661
    // samples, byte 1322.
    EXPECT_EQ(play, 30u * 22050 / 1000 * 2);
    EXPECT_NE(write, play);
    Run(120); // past the end: the buffer loops
    buffers[0]->GetCurrentPosition(&play, &write);
    // 3307 samples are 6614 bytes, which wraps once to 2204.
    EXPECT_EQ(play, (150u * 22050 / 1000 * 2) % 4410);
    std::vector<i16> mixed = m_Capture.Samples();
    ASSERT_EQ(mixed.size(), 150u * 22050 / 1000);
    EXPECT_TRUE(std::all_of(mixed.begin(), mixed.end(), [](i16 s) { return s == 3600; })); // 100 + ... + 800

    // Stopped buffers stand still and are silent; the rest go on.
    for (u32 i = 1; i < kDirectSoundBuffers; ++i) buffers[i]->Stop();
    buffers[1]->GetCurrentPosition(&play, &write);
    const u32 stoppedAt = play;
    m_Capture.Clear();
    Run(50);
    buffers[1]->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, stoppedAt);
    mixed = m_Capture.Samples();
    EXPECT_TRUE(std::all_of(mixed.begin(), mixed.end(), [](i16 s) { return s == 100; }));

    // A buffer played once ends at its end.
    buffers[0]->Stop();
    // 410 bytes are left from here, 205 samples or about 9.3 ms, so the run below goes well past
    // the end and the cursor returns to 0. Valid positions stop short of the buffer size, hence
    // the refusal of 4410.
    EXPECT_EQ(buffers[0]->SetCurrentPosition(4000), DS_OK);
    EXPECT_EQ(buffers[0]->SetCurrentPosition(4410), DSERR_INVALIDPARAM);
    buffers[0]->Play(0, 0, 0);
    Run(100);
    buffers[0]->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 0u);
    m_Capture.Clear();
    Run(20);
    mixed = m_Capture.Samples();
    EXPECT_TRUE(std::all_of(mixed.begin(), mixed.end(), [](i16 s) { return s == 0; }));

    // Locking across the end gives two regions.
    void* p1 = nullptr;
    void* p2 = nullptr;
    u32 n1 = 0;
    u32 n2 = 0;
    // 10 bytes remain before the end at 4410, and the other 10 are at the start of the buffer.
    ASSERT_EQ(buffers[2]->Lock(4400, 20, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 10u);
    EXPECT_EQ(n2, 10u);
    EXPECT_EQ(buffers[2]->Unlock(p1, n1, p2, n2), DS_OK);
    EXPECT_EQ(buffers[2]->Lock(4410, 4, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    // The address is not inside this buffer's memory, so the unlock is refused.
    EXPECT_EQ(buffers[2]->Unlock(buffers[3], 4, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(ds->Release(), 0u); // and every buffer with it
}

TEST_F(AudioTest, VolumeAndPan) {
    StopAudio();
    AudioFormat stereo;
    stereo.channels = 2;
    ASSERT_TRUE(StartAudio({&m_Capture, stereo, &m_Desktop.Backend()}));
    DirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    DirectSoundBuffer* b = MakeBuffer(ds, 4410);
    Fill(b, 4410, 10000);
    struct Case {
        i32 volume;
        i32 pan;
        i16 left;
        i16 right;
    };
    // Volume and pan are in hundredths of a decibel: -600 is -6 dB, a factor of 0.5012, so 10000
    // becomes 5012. A positive pan lowers the left side and a negative one the right; 10000 either
    // way silences that side.
    const Case cases[] = {
        {0, 0, 10000, 10000},          {-600, 0, 5012, 5012},      {0, 10000, 0, 10000},
        {0, -10000, 10000, 0},         {0, 600, 5012, 10000},      {-10000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
        ASSERT_EQ(b->SetPan(c.pan), DS_OK);
        b->Play(0, 0, DSBPLAY_LOOPING);
        // Comes after the new volume and pan are set, so that the samples kept below were mixed
        // with them.
        PumpAudio();
        m_Capture.Clear();
        Run(10);
        const std::vector<i16> s = m_Capture.Samples();
        ASSERT_GE(s.size(), 2u);
        // Stereo samples alternate left and right. The margin of 2 allows for rounding in the
        // gain.
        EXPECT_NEAR(s[0], c.left, 2) << c.volume << " " << c.pan;
        EXPECT_NEAR(s[1], c.right, 2) << c.volume << " " << c.pan;
    }
    // Volume can only lower the sound, so anything above 0 is out of range.
    EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetPan(-10001), DSERR_INVALIDPARAM);
    DirectSoundBuffer* plain = MakeBuffer(ds, 4410, 8, 2, 0);
    EXPECT_EQ(plain->SetVolume(0), DSERR_INVALIDCALL);
    ds->Release();

    // waveOut: left in the low word.
    WaveOutHandle h{};
    const WaveFormatEx format = Pcm(16, 1);
    ASSERT_EQ(WaveOutOpen(&h, WAVE_MAPPER, &format, 0, 0, 0), 0u);
    EXPECT_EQ(WaveOutSetVolume(h, 0xFFFF0000u), 0u);
    u32 volume = 0;
    EXPECT_EQ(WaveOutGetVolume(h, &volume), 0u);
    EXPECT_EQ(volume, 0xFFFF0000u);
    // 441 samples last 20 ms and only 10 are run, so the header is still queued and needs the
    // reset before it can be unprepared and the handle closed.
    std::vector<u8> data = Samples16(std::vector<i16>(441, 8000));
    WaveHdr header;
    header.lpData = data.data();
    header.dwBufferLength = static_cast<u32>(data.size());
    WaveOutPrepareHeader(h, &header, sizeof header);
    PumpAudio();
    m_Capture.Clear();
    WaveOutWrite(h, &header, sizeof header);
    Run(10);
    const std::vector<i16> s = m_Capture.Samples();
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[1], 8000);
    WaveOutReset(h);
    WaveOutUnprepareHeader(h, &header, sizeof header);
    WaveOutClose(h);
    // Given the mapper instead of a handle, the call still reads full volume: the change above
    // applied to that handle alone.
    EXPECT_EQ(WaveOutGetVolume(static_cast<WaveOutHandle>(WAVE_MAPPER), &volume), 0u);
    EXPECT_EQ(volume, 0xFFFFFFFFu);
}

// Added to on the timer's thread and read by the tests, hence atomic. The two below are plain, and
// are read only after the clock move that ran the callbacks has returned.
std::atomic<int> g_Ticks{0};
std::vector<u32> g_TickTimes;
std::thread::id g_TickThread;

// The user value is the amount to add, which lets a test tell its timers apart in one total.
void OnTick(u32, u32, std::uintptr_t user, std::uintptr_t, std::uintptr_t) {
    g_TickTimes.push_back(AudioTicks());
    g_TickThread = std::this_thread::get_id();
    g_Ticks += static_cast<int>(user);
}

TEST_F(AudioTest, TheTimerCallsBackOnItsOwnThreadAsTheClockPasses) {
    g_Ticks = 0;
    g_TickTimes.clear();
    EXPECT_EQ(TimeBeginPeriod(50), TIMERR_NOERROR);
    const u32 start = AudioTicks();
    const u32 id = TimeSetEvent(50, 10, OnTick, 1, TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    m_Desktop.Backend().Advance(200); // in one move: the clock stops at each tick
    // Advance returns only when the callbacks for the time it covered have run: 200 / 50 = 4, at
    // 50, 100, 150 and 200 ms.
    EXPECT_EQ(g_Ticks, 4);
    ASSERT_EQ(g_TickTimes.size(), 4u);
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(g_TickTimes[i] - start, 50 * (i + 1));
    EXPECT_NE(g_TickThread, std::this_thread::get_id());
    EXPECT_EQ(TimeKillEvent(id), TIMERR_NOERROR);
    // Four more periods pass, so a timer that outlived its kill would show in the count.
    Run(200);
    EXPECT_EQ(g_Ticks, 4);
    EXPECT_EQ(TimeKillEvent(id), MMSYSERR_INVALPARAM);
    EXPECT_EQ(TimeEndPeriod(50), TIMERR_NOERROR);

    // A one-shot timer runs once; the message loop's wait moves the clock to it.
    const u32 once = TimeSetEvent(30, 10, OnTick, 10, TIME_ONESHOT);
    ASSERT_NE(once, 0u);
    EXPECT_EQ(AudioWakeDelay(), 30u);
    m_Desktop.Backend().Wait(Backend::kInfinite);
    // The 4 earlier ticks plus 10 from the one-shot. With that timer spent there is nothing left
    // to wake for, so the delay is infinite again.
    EXPECT_EQ(g_Ticks, 14);
    EXPECT_EQ(AudioWakeDelay(), Backend::kInfinite);
}

// A plain test without the fixture, so it starts and stops the audio itself. The null backend
// selects the real clock.
TEST(AudioDevice, RealTimeClockPlaysWithoutADesktop) {
    CaptureSink capture;
    ASSERT_TRUE(StartAudio({&capture, {}, nullptr}));
    g_Ticks = 0;
    const u32 id = TimeSetEvent(5, 1, OnTick, 1, TIME_PERIODIC);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    TimeKillEvent(id);
    // Read after the kill, so the count has to hold still through the 20 ms sleep, four more
    // periods. At least 2 of about 20 possible ticks are asked for, since a busy machine may run
    // late.
    const int ticks = g_Ticks;
    EXPECT_GE(ticks, 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(g_Ticks, ticks);
    PumpAudio();
    // 2205 values after some 120 ms of real time, a low bound for the same reason.
    EXPECT_GT(capture.Samples().size(), 22050u * 2 * 50 / 1000);
    // The sink is a local, so the device must stop before it goes out of scope.
    StopAudio();
}

} // namespace
