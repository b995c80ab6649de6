#include "engine/resource.h"
#include "headless_desktop.h"
#include "media/ms_adpcm.h"
#include "media/wave_channel.h"
#include "media/wave_decoder.h"
#include "platform/version/version.h"
#include "foundation/error_report.h"
#include "foundation/scripted_presenter.h"
#include "riff_writer.h"
#include "sound_host.h"
#include "memory_stream.h"
#include "temp_drive.h"

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using testsupport::MsAdpcmExtension;
using testsupport::WaveFormat;
using testsupport::WriteRiff;
using testsupport::WriteWaveFormat;
using Bytes = std::vector<u8>;

namespace {

// Plays a wave file on a channel as the wave resources do: the first blocks before the channel plays, then
// one block for each that has played, until the sound is out and nothing is left to play.
class ChannelPlayer : public QVCResource {
public:
    u16 Open(const std::string& path, plat::WindowHandle window, i16 number) {
        if (const u16 e = m_Source.Open(path.c_str(), 0, 0, 4096)) return e;
        const auto* format =
            reinterpret_cast<const plat::WaveFormatEx*>(m_Source.GetInfo(kInfoWavePlayingFormat, nullptr));
        QVCChannelParams p;
        p.m_Window = window;
        p.m_Channel = number;
        p.m_BlockCount = 10;
        p.m_BlockSize = m_Source.GetBlockSize(0);
        p.m_Bits = format->wBitsPerSample;
        p.m_Rate = static_cast<u32>(m_Source.GetInfo(kInfoWaveRate, nullptr));
        p.m_Channels = static_cast<u16>(m_Source.GetInfo(kInfoWaveChannels, nullptr));
        p.m_Feeder = this;
        p.m_Format = format;
        return m_Channel.Open(p);
    }
    u16 Play() {
        m_Source.SeekBlock(0);
        m_Playing = true;
        m_Finished = false;
        // Blocks past the end would put empty blocks in the ring ahead of a repeat.
        QVCWaveDevice* device = m_Channel.GetDevice();
        for (int n = 0; device && device->GetFreeBlocks() > 0 && n < 10; ++n)
            if (Next()) break;
        return m_Channel.Play();
    }
    i16 Service(u32 filled, u32) override {
        ++m_Services;
        if (m_Reenter) m_ReentryAnswer = ServiceChannels();
        if (!m_Playing) return 1;
        if (Next() && filled == 0) {
            if (m_CloseAtEnd)
                m_Channel.Close(1);
            else
                m_Channel.Stop();
            m_Playing = false;
            m_Finished = true;
            return 0;
        }
        return 1;
    }
    // Reads the next block; a repeated sound starts again at its end. Answers whether the sound is out.
    // Nothing is read past the end, as the wave resources do: the ring is left as it is.
    bool Next() {
        if (!Exhausted()) ReadNext();
        if (!Exhausted()) return false;
        if (m_Loops == 0) return true;
        --m_Loops;
        m_Source.SeekBlock(0);
        return false;
    }
    bool Exhausted() {
        return m_Source.GetInfo(kInfoItemNumber, nullptr) > m_Source.GetInfo(kInfoItemCount, nullptr);
    }
    void ReadNext() {
        QVCStoreItem* block = m_Channel.GetSoundBlock();
        if (block != nullptr) m_Source.ReadBlock(block, 0);
    }

    QVCWaveChannel m_Channel;
    QVCSoundSource m_Source;
    bool m_Playing = false;
    bool m_Finished = false;
    int m_Loops = 0;
    int m_Services = 0;
    bool m_Reenter = false;
    bool m_ReentryAnswer = true;
    bool m_CloseAtEnd = false; // lets its channel and device go from inside the service
};

// Both outputs on the headless desktop's virtual clock, the sound captured at 22050 Hz.
class ChannelTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { UseDirectSound(GetParam()); }
    void TearDown() override {
        StopAllSounds();
        plat::StopAudio();
        plat::SetDirectSoundAvailable(true);
        DetectDirectSound();
    }
    void UseDirectSound(bool on, u16 channels = 1, u32 rate = 22050) {
        plat::StopAudio();
        plat::SetDirectSoundAvailable(on);
        DetectDirectSound();
        plat::AudioFormat format;
        format.channels = channels;
        format.rate = rate;
        ASSERT_TRUE(plat::StartAudio({&m_Capture, format, &m_Desktop.Backend()}));
    }
    void Step(u32 ms = 10) {
        m_Desktop.Backend().Advance(ms);
        m_Desktop.Pump();
        ServiceChannels();
    }
    std::string Write(const char* name, const Bytes& bytes) {
        m_Drive.Write(name, std::string(bytes.begin(), bytes.end()));
        return m_Drive.Path(name);
    }
    static QVCChannelParams Params(plat::WindowHandle window, i16 number, const plat::WaveFormatEx* format) {
        QVCChannelParams p;
        p.m_Window = window;
        p.m_Channel = number;
        p.m_BlockSize = 4410;
        p.m_Bits = 8;
        p.m_Format = format;
        return p;
    }

    testsupport::HeadlessDesktop m_Desktop;
    plat::CaptureSink m_Capture;
    testsupport::TempDrive m_Drive{'T'};
    plat::WindowHandle m_Window = media_test::MakeSoundHostWindow();
    const plat::WaveFormatEx m_Pcm8{1, 1, 22050, 22050, 1, 8, 0};
};

INSTANTIATE_TEST_SUITE_P(BothOutputs, ChannelTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "DirectSound" : "WaveOut"; });

Bytes Ramp(std::size_t n, u32 seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<u8>((i * 7 + seed + i / 300) & 0xff);
    return b;
}

Bytes AdpcmBlocks(u32 blocks, u32 align, u16 channels) {
    Bytes data;
    for (u32 b = 0; b < blocks; ++b) {
        Bytes block(align);
        for (u32 c = 0; c < channels; ++c) {
            block[c] = static_cast<u8>((b + c) % 7);
            block[channels + 2 * c] = static_cast<u8>(16 + b);
        }
        for (u32 i = 7 * channels; i < align; ++i) block[i] = static_cast<u8>((i * 37 + b * 11) & 0xff);
        data.insert(data.end(), block.begin(), block.end());
    }
    return data;
}

std::vector<i16> Pcm16(const Bytes& bytes) {
    std::vector<i16> out;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) out.push_back(static_cast<i16>(bytes[i] | (bytes[i + 1] << 8)));
    return out;
}

struct Fixture {
    const char* name;
    WaveFormat format;
    Bytes data;
    std::vector<i16> reference; // 16-bit samples as the device plays them
};

std::vector<Fixture> Fixtures() {
    std::vector<Fixture> all;
    {
        Fixture f{"8-bit mono PCM", {1, 1, 22050, 22050, 1, 8, {}, true}, Ramp(28700, 3), {}};
        for (u8 b : f.data) f.reference.push_back(static_cast<i16>((b - 128) * 256));
        all.push_back(f);
    }
    {
        // The ring goes round more than once: what it held before is not heard after the end.
        Fixture f{"8-bit mono PCM longer than the ring", {1, 1, 22050, 22050, 1, 8, {}, true}, Ramp(67500, 11), {}};
        for (u8 b : f.data) f.reference.push_back(static_cast<i16>((b - 128) * 256));
        all.push_back(f);
    }
    {
        Fixture f{"16-bit stereo PCM", {1, 2, 22050, 88200, 4, 16, {}, true}, Ramp(4 * 19000, 9), {}};
        f.reference = Pcm16(f.data);
        all.push_back(f);
    }
    // MS ADPCM: mono, stereo, and mono whose last block is cut short (what it does not hold is not played).
    struct Adpcm {
        const char* name;
        u16 channels;
        u32 cut;
    };
    for (const Adpcm& a : {Adpcm{"MS ADPCM mono", 1, 0}, Adpcm{"MS ADPCM stereo at a rounded rate", 2, 0},
                           Adpcm{"MS ADPCM mono with a short last block", 1, 300}}) {
        const u16 channels = a.channels;
        const u32 cut = a.cut;
        Fixture f{a.name, {2, channels, 22050, channels == 1 ? 11155u : 22358u, static_cast<u16>(512 * channels), 4,
                           {}, true},
                  AdpcmBlocks(23, 512u * channels, channels), {}};
        f.format.extension = MsAdpcmExtension(1012);
        f.data.resize(f.data.size() - cut);
        const Bytes record = WriteWaveFormat(f.format);
        QVCAdpcmFormat decoder;
        EXPECT_TRUE(ReadAdpcmFormat(record.data(), static_cast<u32>(record.size()), decoder));
        Bytes decoded(23u * 1012 * 2 * channels);
        u32 produced = 0;
        EXPECT_EQ(DecodeMsAdpcm(decoder, f.data.data(), static_cast<u32>(f.data.size()), decoded.data(),
                                static_cast<u32>(decoded.size()), 16, produced),
                  0);
        decoded.resize(produced);
        f.reference = Pcm16(decoded);
        all.push_back(f);
    }
    return all;
}

TEST_P(ChannelTest, FixturesPlayToTheirEndAsTheReferenceDecodes) {
    for (const Fixture& f : Fixtures()) {
        SCOPED_TRACE(f.name);
        UseDirectSound(GetParam(), f.format.channels);
        const std::string path =
            Write("SOUND.WAV", WriteRiff("WAVE", {{"fmt ", WriteWaveFormat(f.format)}, {"data", f.data},
                                                  {"LIST", Bytes(24, 0x55)}}));
        ChannelPlayer player;
        ASSERT_EQ(player.Open(path, m_Window, 1), 0);
        Step(25); // blocks start between two of the service timer's ticks
        m_Capture.Clear();
        ASSERT_EQ(player.Play(), 0);
        EXPECT_TRUE(player.m_Channel.IsPlaying());
        const u32 frames = static_cast<u32>(f.reference.size() / f.format.channels);
        const u32 playMs = frames * 1000 / 22050;
        u32 elapsed = 0;
        while (!player.m_Finished && elapsed < playMs + 3000) {
            Step();
            elapsed += 10;
        }
        EXPECT_TRUE(player.m_Finished);
        EXPECT_FALSE(player.m_Channel.IsPlaying());
        // It ends within a block and a service period of the sound's end.
        EXPECT_GE(elapsed, playMs);
        EXPECT_LE(elapsed, playMs + 500);
        Step(200);
        const std::vector<i16> played = m_Capture.Samples();
        ASSERT_GE(played.size(), f.reference.size());
        std::size_t first = 0;
        while (first < f.reference.size() && played[first] == f.reference[first]) ++first;
        EXPECT_EQ(first, f.reference.size()) << "the first difference";
        const bool silent = std::all_of(played.begin() + static_cast<long>(f.reference.size()), played.end(),
                                        [&](i16 s) { return s == 0 || (f.format.bits == 8 && s == 0); });
        EXPECT_TRUE(silent) << "nothing after the sound";
        player.m_Channel.Close(1);
        EXPECT_EQ(GetWaveDeviceCount(), 0);
    }
}

// A sound stopped with its ring full leaves the device to the next sound of the channel: the next one, shorter
// than the ring, is followed by silence and not by what the first left unplayed.
TEST_P(ChannelTest, ASoundStoppedEarlyLeavesNothingBehindForTheNext) {
    const std::string longPath =
        Write("LONG.WAV", WriteRiff("WAVE", {{"fmt ", WriteWaveFormat({})}, {"data", Ramp(66150, 4)}}));
    const Bytes shortData = Ramp(6000, 8);
    const std::string shortPath =
        Write("SHORT.WAV", WriteRiff("WAVE", {{"fmt ", WriteWaveFormat({})}, {"data", shortData}}));
    ChannelPlayer first;
    ChannelPlayer second;
    ASSERT_EQ(first.Open(longPath, m_Window, 1), 0);
    ASSERT_EQ(second.Open(shortPath, m_Window, 1), 0);
    ASSERT_EQ(first.Play(), 0);
    for (int i = 0; i < 30; ++i) Step();
    ASSERT_EQ(first.m_Channel.Stop(), 0);
    first.m_Playing = false;
    Step(25);
    m_Capture.Clear();
    ASSERT_EQ(second.Play(), 0);
    EXPECT_EQ(second.m_Channel.GetDevice(), first.m_Channel.GetDevice()) << "one device for the number";
    for (int i = 0; i < 100 && !second.m_Finished; ++i) Step();
    EXPECT_TRUE(second.m_Finished);
    Step(200);
    const std::vector<i16> played = m_Capture.Samples();
    ASSERT_GE(played.size(), shortData.size());
    for (std::size_t i = 0; i < shortData.size(); ++i)
        ASSERT_EQ(played[i], static_cast<i16>((shortData[i] - 128) * 256)) << i;
    for (std::size_t i = shortData.size(); i < played.size(); ++i) ASSERT_EQ(played[i], 0) << "after the end: " << i;
    first.m_Channel.Close(0);
    second.m_Channel.Close(1);
}

TEST_P(ChannelTest, ALoopedSoundPlaysAgainWithoutAGap) {
    const Bytes data = Ramp(22050, 1);
    const std::string path = Write("LOOP.WAV", WriteRiff("WAVE", {{"fmt ", WriteWaveFormat({})}, {"data", data}}));
    ChannelPlayer player;
    player.m_Loops = 1;
    ASSERT_EQ(player.Open(path, m_Window, 2), 0);
    plat::PumpAudio();
    m_Capture.Clear();
    player.Play();
    for (int i = 0; i < 300 && !player.m_Finished; ++i) Step();
    EXPECT_TRUE(player.m_Finished);
    const std::vector<i16> played = m_Capture.Samples();
    ASSERT_GE(played.size(), 2 * data.size());
    for (std::size_t i = 0; i < 2 * data.size(); ++i)
        ASSERT_EQ(played[i], static_cast<i16>((data[i % data.size()] - 128) * 256)) << i;
}

// A program that idles while its sound plays, as the message loop does, hears it to its end: the headless
// clock moves on while the program spins.
TEST_P(ChannelTest, AProgramThatSpinsWhileSoundPlaysHearsItToTheEnd) {
    const Bytes data = Ramp(11025, 5);
    const std::string path = Write("SPIN.WAV", WriteRiff("WAVE", {{"fmt ", WriteWaveFormat({})}, {"data", data}}));
    ChannelPlayer player;
    ASSERT_EQ(player.Open(path, m_Window, 1), 0);
    plat::PumpAudio();
    m_Capture.Clear();
    const u32 start = m_Desktop.Backend().Ticks();
    ASSERT_EQ(player.Play(), 0);
    plat::Message m;
    for (int guard = 0; !player.m_Finished && guard < 10000; ++guard) {
        while (!plat::PeekMessage(&m, plat::kNoWindow, 0, 0, plat::PM_NOREMOVE)) {
            if (!ServiceChannels()) break;
            plat::LetTimePass();
        }
        if (player.m_Finished || !plat::GetMessage(&m, plat::kNoWindow, 0, 0)) break;
        plat::DispatchMessage(&m);
    }
    EXPECT_TRUE(player.m_Finished);
    const u32 took = m_Desktop.Backend().Ticks() - start;
    EXPECT_GE(took, 500u);
    EXPECT_LE(took, 1000u);
    const std::vector<i16> played = m_Capture.Samples();
    ASSERT_GE(played.size(), data.size());
    for (std::size_t i = 0; i < data.size(); ++i)
        ASSERT_EQ(played[i], static_cast<i16>((data[i] - 128) * 256)) << i;
}

// A second run in the same process on the other output: what the first run leaves behind does not answer
// for the new output, however the first run's channel went and whether its sounds were stopped.
TEST_P(ChannelTest, ASecondRunPlaysOnTheOtherOutput) {
    enum class End { CloseKeepingTheSystem, CloseStoppingTheSystem, AfterTheShutDown, Never };
    struct Case {
        End end;
        bool stopAll; // the first run ends with StopAllSounds
    };
    for (const Case c : {Case{End::CloseKeepingTheSystem, true}, Case{End::CloseStoppingTheSystem, true},
                         Case{End::AfterTheShutDown, true}, Case{End::Never, true},
                         Case{End::CloseKeepingTheSystem, false}, Case{End::Never, false}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.end)) + (c.stopAll ? " stopped" : " left"));
        UseDirectSound(GetParam());
        auto first = std::make_unique<QVCWaveChannel>();
        ASSERT_EQ(first->Open(Params(m_Window, 1, &m_Pcm8)), 0);
        ASSERT_EQ(first->Play(), 0);
        Step();
        if (c.end == End::CloseKeepingTheSystem) {
            EXPECT_EQ(first->Close(0), 0);
        }
        if (c.end == End::CloseStoppingTheSystem) {
            EXPECT_EQ(first->Close(1), 0);
        }
        if (c.stopAll) StopAllSounds();
        plat::StopAudio();
        if (c.end == End::AfterTheShutDown) {
            EXPECT_EQ(first->Close(0), 0);
        }

        UseDirectSound(!GetParam());
        QVCWaveChannel second;
        ASSERT_EQ(second.Open(Params(m_Window, 1, &m_Pcm8)), 0);
        EXPECT_EQ(second.Play(), 0);
        EXPECT_TRUE(second.IsPlaying());
        m_Capture.Clear();
        for (int i = 0; i < 20; ++i) Step();
        EXPECT_FALSE(m_Capture.Samples().empty()) << "the new output plays";
        EXPECT_EQ(second.Close(1), 0);
        if (c.end == End::Never) first->Close(1);
        first.reset();
        EXPECT_EQ(GetWaveDeviceCount(), 0);
        StopAllSounds();
        plat::StopAudio();
    }
}

TEST_P(ChannelTest, ChannelErrorsFollowItsState) {
    QVCWaveChannel none;
    EXPECT_EQ(none.Open(Params(m_Window, -1, &m_Pcm8)), kChannelNoNumber);
    EXPECT_FALSE(none.IsOpen());
    EXPECT_EQ(none.Play(), kChannelNotOpen);

    QVCChannelParams noBlocks = Params(m_Window, 3, &m_Pcm8);
    noBlocks.m_BlockSize = 0; // no division by it
    EXPECT_EQ(none.Open(noBlocks), kSoundMissing);
    EXPECT_FALSE(none.IsOpen());
    // A ring of more bytes than 32 bits count is refused, not taken for the few its count wraps to.
    QVCChannelParams huge = Params(m_Window, 3, &m_Pcm8);
    huge.m_BlockSize = (1u << 20) + 1;
    huge.m_BlockCount = 4097;
    EXPECT_EQ(none.Open(huge), kSoundNoMemory);
    EXPECT_FALSE(none.IsOpen());
    QVCWaveDevice device;
    EXPECT_EQ(device.Open(huge), kSoundNoMemory);
    EXPECT_EQ(device.GetRingSize(), 0u);

    QVCWaveChannel c;
    ASSERT_EQ(c.Open(Params(m_Window, 3, &m_Pcm8)), 0);
    struct Step {
        const char* op;
        u16 answer;
        u32 flags; // afterwards, without the open flag
    };
    const Step steps[] = {
        {"pause", kChannelNotPlaying, 0},
        {"stop", kChannelStopped, 0},   // and the stopping flag is cleared again
        {"stop", kChannelStopped, 0},
        {"play", 0, QVCWaveChannel::kPlaying},
        {"play", kChannelPlaying, QVCWaveChannel::kPlaying},
        {"resume", kChannelPlaying, QVCWaveChannel::kPlaying},
        {"pause", 0, QVCWaveChannel::kPaused},
        {"pause", kChannelNotPlaying, QVCWaveChannel::kPaused},
        {"resume", 0, QVCWaveChannel::kPlaying}, // no longer paused
        {"pause", 0, QVCWaveChannel::kPaused},   // so it pauses again
        {"resume", 0, QVCWaveChannel::kPlaying},
        {"stop", 0, 0},
        {"stop", kChannelStopped, 0},
    };
    for (const Step& s : steps) {
        const std::string op = s.op;
        const u16 r = op == "play" ? c.Play() : op == "stop" ? c.Stop() : op == "pause" ? c.Pause() : c.Resume();
        EXPECT_EQ(r, s.answer) << s.op;
        EXPECT_EQ(c.GetFlags() & ~static_cast<u32>(QVCWaveChannel::kOpen), s.flags) << s.op;
    }
    EXPECT_EQ(c.Close(1), 0);
    EXPECT_EQ(GetWaveDeviceCount(), 0);
    EXPECT_EQ(c.Close(1), kChannelNotOpen);
}

TEST_P(ChannelTest, DevicesAreSharedByNumberAndClaimedByTheLowerNumber) {
    QVCWaveChannel low;
    QVCWaveChannel mid;
    QVCWaveChannel high;
    ASSERT_EQ(low.Open(Params(m_Window, 0, &m_Pcm8)), 0);
    ASSERT_EQ(mid.Open(Params(m_Window, 1, &m_Pcm8)), 0);
    ASSERT_EQ(high.Open(Params(m_Window, 2, &m_Pcm8)), 0);
    const bool shared = !GetParam();
    EXPECT_EQ(GetWaveDeviceCount(), shared ? 1 : 3);
    EXPECT_EQ(low.GetDevice() == high.GetDevice(), shared);
    ASSERT_EQ(mid.Play(), 0);
    if (shared) {
        // A higher number waits; a lower one stops the owner and takes the device.
        EXPECT_EQ(high.Play(), kChannelOwnerBusy);
        EXPECT_TRUE(mid.IsPlaying());
        EXPECT_EQ(low.Play(), 0);
        EXPECT_FALSE(mid.IsPlaying());
        EXPECT_EQ(low.GetDevice()->GetOwner(), &low);
    } else {
        EXPECT_EQ(high.Play(), 0);
        EXPECT_EQ(low.Play(), 0);
        EXPECT_TRUE(mid.IsPlaying());
    }
    low.Close(0);
    mid.Close(0);
    high.Close(1);
    EXPECT_EQ(GetWaveDeviceCount(), 0);
}

TEST_P(ChannelTest, ASharedStreamOpensAgainForAnotherCompressedFormat) {
    const Bytes a = WriteWaveFormat({2, 1, 22050, 11155, 512, 4, MsAdpcmExtension(1012), true});
    const Bytes b = WriteWaveFormat({2, 1, 22050, 11025, 256, 4, MsAdpcmExtension(500), true});
    QVCWaveChannel first;
    QVCWaveChannel second;
    QVCChannelParams pa = Params(m_Window, 0, reinterpret_cast<const plat::WaveFormatEx*>(a.data()));
    QVCChannelParams pb = Params(m_Window, 1, reinterpret_cast<const plat::WaveFormatEx*>(b.data()));
    pa.m_Bits = pb.m_Bits = 16;
    ASSERT_EQ(first.Open(pa), 0);
    ASSERT_EQ(second.Open(pb), 0);
    ASSERT_NE(first.GetSoundBlock(), nullptr);
    const plat::WaveOutHandle before = first.GetDevice()->GetWaveOut();
    ASSERT_NE(second.GetSoundBlock(), nullptr);
    if (!GetParam()) {
        EXPECT_EQ(first.GetDevice(), second.GetDevice());
        EXPECT_NE(second.GetDevice()->GetWaveOut(), before);
        EXPECT_TRUE(second.GetDevice()->PlaysFormat(pb.m_Format));
        EXPECT_FALSE(second.GetDevice()->PlaysFormat(pa.m_Format));
    }
    first.Close(0);
    second.Close(1);
}

// The louder side plays at full level and the other is attenuated by the ratio of the two, whichever side
// it is; any pair of volumes gives a pan DirectSound takes.
TEST_P(ChannelTest, VolumesPanSymmetrically) {
    UseDirectSound(GetParam(), 2);
    struct Case {
        u32 left;
        u32 right;
        bool leftLouder;
    };
    for (const Case& v : {Case{10000, 2500, true}, Case{2500, 10000, false}, Case{10000, 0, true}}) {
        const std::string path =
            Write("PAN.WAV", WriteRiff("WAVE", {{"fmt ", WriteWaveFormat({1, 1, 22050, 44100, 2, 16, {}, true})},
                                                {"data", Bytes(44100, 0x20)}}));
        ChannelPlayer player;
        ASSERT_EQ(player.Open(path, m_Window, 1), 0);
        EXPECT_EQ(player.m_Channel.SetVolume(v.left, v.right), 0);
        plat::PumpAudio();
        m_Capture.Clear();
        ASSERT_EQ(player.Play(), 0);
        EXPECT_EQ(player.m_Channel.GetError(), 0);
        Step(50);
        const std::vector<i16> s = m_Capture.Samples();
        ASSERT_GE(s.size(), 4u);
        const i16 full = 0x2020;
        const i16 loud = v.leftLouder ? s[0] : s[1];
        const i16 quiet = v.leftLouder ? s[1] : s[0];
        if (GetParam()) {
            EXPECT_EQ(loud, full);
            EXPECT_LT(quiet, full / 100); // a quarter by volume is -75 dB as a pan
        } else {
            EXPECT_NEAR(loud, full, 2);
            EXPECT_NEAR(quiet, full * static_cast<i32>(std::min(v.left, v.right)) / 10000, 2);
        }
        player.m_Channel.Close(1);
    }
}

// A feeder may let its channel go as the sound ends, from inside the refill that asked it for a block: the
// device goes with it, and neither the refill nor the service that called it touch it afterwards.
TEST_P(ChannelTest, AFeederThatClosesItsChannelAtTheEndTakesTheDeviceWithIt) {
    const Bytes data = Ramp(9000, 6);
    const std::string path = Write("END.WAV", WriteRiff("WAVE", {{"fmt ", WriteWaveFormat({})}, {"data", data}}));
    for (const bool withOther : {false, true}) {
        ChannelPlayer other; // under DirectSound its device is listed after the first and plays on
        ChannelPlayer player;
        player.m_CloseAtEnd = true;
        ASSERT_EQ(player.Open(path, m_Window, 1), 0);
        if (withOther) {
            ASSERT_EQ(other.Open(path, m_Window, 2), 0);
        }
        ASSERT_EQ(player.Play(), 0);
        if (withOther && GetParam()) {
            ASSERT_EQ(other.Play(), 0);
        }
        for (int n = 0; n < 200 && !player.m_Finished; ++n) Step();
        EXPECT_TRUE(player.m_Finished);
        EXPECT_FALSE(player.m_Channel.IsOpen());
        EXPECT_EQ(player.m_Channel.GetDevice(), nullptr);
        EXPECT_EQ(GetWaveDeviceCount(), withOther ? 1 : 0);
        for (int n = 0; n < 20; ++n) Step();
        if (withOther) other.m_Channel.Close(1);
        EXPECT_EQ(GetWaveDeviceCount(), 0);
    }
}

// Each service timer the last device's release ends is killed once the lock is let go, however many go
// while it is held.
TEST_P(ChannelTest, EveryServiceTimerEndedUnderTheLockIsKilled) {
    QVCWaveChannel c;
    {
        QVCSoundLock held;
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(c.Open(Params(m_Window, 1, &m_Pcm8)), 0);
            ASSERT_EQ(c.Close(0), 0);
        }
    }
    EXPECT_EQ(GetWaveDeviceCount(), 0);
    EXPECT_EQ(plat::AudioWakeDelay(), plat::Backend::kInfinite) << "no timer is left running";
}

TEST_P(ChannelTest, ServiceDoesNotRunInsideItself) {
    if (!GetParam()) GTEST_SKIP() << "waveOut refills from its done messages, not from the service";
    const std::string path =
        Write("RE.WAV", WriteRiff("WAVE", {{"fmt ", WriteWaveFormat({})}, {"data", Ramp(22050, 2)}}));
    ChannelPlayer player;
    ASSERT_EQ(player.Open(path, m_Window, 1), 0);
    player.Play();
    player.m_Reenter = true;
    for (int i = 0; i < 50 && player.m_Services == 0; ++i) Step();
    ASSERT_GT(player.m_Services, 0);
    EXPECT_FALSE(player.m_ReentryAnswer);
    player.m_Channel.Close(1);
}

TEST(SoundSystem, DirectSoundOnNinetyFiveAndNtFourWhenItLoads) {
    struct Case {
        u32 platform;
        u32 major;
        bool available;
        bool chosen;
    };
    const Case cases[] = {{plat::VER_PLATFORM_WIN32_NT, 4, true, true},     {plat::VER_PLATFORM_WIN32_NT, 3, true, false},
                          {plat::VER_PLATFORM_WIN32_WINDOWS, 4, true, true}, {plat::VER_PLATFORM_WIN32s, 3, true, false},
                          {plat::VER_PLATFORM_WIN32_NT, 4, false, false}};
    for (const Case& c : cases) {
        plat::OsVersionInfo v;
        v.dwPlatformId = c.platform;
        v.dwMajorVersion = c.major;
        plat::SetVersionAnswer(v);
        plat::SetDirectSoundAvailable(c.available);
        DetectDirectSound();
        EXPECT_EQ(SoundUsesDirectSound(), c.chosen) << c.platform << " " << c.major;
        EXPECT_EQ(WaveUsesDirectSound(), c.chosen);
    }
    plat::SetVersionAnswer({});
    plat::SetDirectSoundAvailable(true);
    DetectDirectSound();
}

bool NumberedTexts(u32 id, QVCString& out) {
    out = QVCString("message ") + QVCString(std::to_string(id).c_str());
    return true;
}

TEST(SoundSystem, WaveOutMessagesOfNoDeviceAndOtherMessages) {
    EXPECT_EQ(OnWaveOutMessage(plat::MM_WOM_DONE, static_cast<plat::WaveOutHandle>(12345), nullptr), 0);
    EXPECT_EQ(OnWaveOutMessage(plat::MM_WOM_CLOSE, static_cast<plat::WaveOutHandle>(12345), nullptr), 0);
    EXPECT_EQ(OnWaveOutMessage(958, plat::kNoWaveOut, nullptr), 1);
    EXPECT_EQ(OnWaveOutMessage(0x100, plat::kNoWaveOut, nullptr), 0x100 - 957);
    plat::SetDirectSoundAvailable(false);
    DetectDirectSound();
    EXPECT_EQ(GetMasterVolume(), 10000); // the mapper plays at full volume
    plat::SetDirectSoundAvailable(true);
    DetectDirectSound();
    EXPECT_EQ(GetMasterVolume(), 10000);
    plat::StopAudio();
}

TEST(SoundSystem, TheStartUpCheckRetriesABusyDeviceAndReportsWhatFails) {
    testsupport::HeadlessDesktop desktop;
    QVCScriptedPresenter presenter;
    presenter.SetQuiet(true);
    SetMessageTextSource(NumberedTexts);
    ResetErrorReporting();
    SetErrorPresenter(&presenter);
    EXPECT_TRUE(ProbeWaveDevice()); // the null sink plays anything
    EXPECT_TRUE(presenter.GetShown().empty());
    struct Case {
        std::vector<plat::MmResult> results;
        bool ok;
        int message;
    };
    const Case cases[] = {
        {std::vector<plat::MmResult>(5, plat::MMSYSERR_ALLOCATED), true, 0}, // the sixth try opens
        {std::vector<plat::MmResult>(6, plat::MMSYSERR_ALLOCATED), false, 1087},
        {std::vector<plat::MmResult>(6, plat::MMSYSERR_NOTSUPPORTED), false, 1087},
        {std::vector<plat::MmResult>(6, plat::WAVERR_BADFORMAT), false, 1058},
        {{plat::MMSYSERR_BADDEVICEID, 0}, false, 1089},
        {{plat::MMSYSERR_NODRIVER, 0}, false, 1088},
        {{plat::MMSYSERR_NOMEM, 0}, false, 1090},
    };
    for (const Case& c : cases) {
        presenter.Clear();
        plat::SetWaveOutOpenResults(c.results);
        EXPECT_EQ(ProbeWaveDevice(), c.ok) << c.message;
        if (c.ok) {
            EXPECT_TRUE(presenter.GetShown().empty());
        } else {
            ASSERT_EQ(presenter.GetShown().size(), 1u) << c.message;
            EXPECT_NE(std::string(presenter.GetShown()[0].m_Message.GetBuffer()).find("message " + std::to_string(c.message)),
                      std::string::npos);
        }
        plat::SetWaveOutOpenResults({});
    }
    SetErrorPresenter(nullptr);
    SetMessageTextSource(nullptr);
    plat::StopAudio();
}

// A DirectSound buffer of a format from a file with any number of channels: more than two are refused.
TEST(SoundSystem, DirectSoundRefusesAFormatOfManyChannels) {
    testsupport::HeadlessDesktop desktop;
    plat::CaptureSink capture;
    plat::SetDirectSoundAvailable(true);
    DetectDirectSound();
    ASSERT_TRUE(plat::StartAudio({&capture, {}, &desktop.Backend()}));
    const plat::WindowHandle window = desktop.MakeWindow({0, 0, 10, 10});
    for (u16 channels : {u16{3}, u16{40}, u16{19760}, u16{65535}}) {
        SCOPED_TRACE(channels);
        const plat::WaveFormatEx pcm{1, channels, 22050, 22050, 1, 16, 0};
        QVCWaveChannel channel;
        QVCChannelParams p;
        p.m_Window = window;
        p.m_Channel = 5;
        p.m_BlockSize = 4410;
        p.m_Bits = 16;
        p.m_Channels = channels;
        p.m_Format = &pcm;
        ASSERT_EQ(channel.Open(p), 0);
        // The device's buffer is made as the channel first plays.
        EXPECT_EQ(channel.Play(), kSoundDirectSound + (static_cast<u32>(plat::DSERR_BADFORMAT) & 0xFFFF));
    }
    plat::StopAudio();
}

// The timer thread walks the devices under the sound lock: a device the main thread deletes under the lock
// is never seen by a callback that waited for it, and the timer's end does not wait for itself.
TEST(SoundSystem, TheLastDeviceGoesWhileTheTimerWaitsForTheLock) {
    testsupport::HeadlessDesktop desktop;
    plat::CaptureSink capture;
    plat::SetDirectSoundAvailable(true);
    DetectDirectSound();
    ASSERT_TRUE(plat::StartAudio({&capture, {}, &desktop.Backend()}));
    const plat::WaveFormatEx pcm{1, 1, 22050, 22050, 1, 8, 0};
    const plat::WindowHandle window = desktop.MakeWindow({0, 0, 10, 10});
    auto channel = std::make_unique<QVCWaveChannel>();
    QVCChannelParams p;
    p.m_Window = window;
    p.m_Channel = 5;
    p.m_BlockSize = 4410;
    p.m_Format = &pcm;
    ASSERT_EQ(channel->Open(p), 0);
    {
        QVCSoundBlock* block = channel->GetSoundBlock();
        ASSERT_NE(block, nullptr);
        QVCBlockLock lock(block); // one block to play
    }
    ASSERT_EQ(channel->Play(), 0);
    {
        QVCSoundLock held;
        desktop.Backend().Advance(60); // the timer comes due and waits for the lock
        channel->Close(1);
        channel.reset();
        EXPECT_EQ(GetWaveDeviceCount(), 0);
    }
    desktop.Backend().Advance(200);
    EXPECT_EQ(GetWaveDeviceCount(), 0);
    plat::StopAudio();
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// MS ADPCM against a decoder written elsewhere: sox encodes the fixtures and decodes them for reference.

namespace {

#ifdef QUARN_SOX
const char* kSox = QUARN_SOX;
#else
const char* kSox = nullptr;
#endif

struct SoxFixture {
    Bytes file;
    std::vector<i16> decoded; // interleaved
};

#ifdef QUARN_FFMPEG
const char* kFfmpeg = QUARN_FFMPEG;
#else
const char* kFfmpeg = nullptr;
#endif

Bytes ReadHostFile(const std::string& path) {
    Bytes b;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF)
            b.push_back(static_cast<u8>(c));
        std::fclose(f);
    }
    return b;
}

// MS ADPCM as other encoders write it, with the byte rates they give: sox rounds the true rate, FFmpeg
// writes 16000 whatever the rate and channels, well above or below the rate its blocks play at.
struct ForeignAdpcm {
    const char* name;
    bool ffmpeg; // else sox
    u32 rate;
    u16 channels;
};

// A sweep with a second tone encoded by the case's encoder and decoded by the same program again.
bool ForeignEncode(const std::string& folder, const ForeignAdpcm& c, SoxFixture& out) {
    const std::string wav = folder + "/foreign.wav";
    const std::string raw = folder + "/foreign.raw";
    const std::string rate = std::to_string(c.rate);
    std::string encode;
    std::string decode;
    if (c.ffmpeg) {
        std::string tones = "0.7*sin(2*PI*(300+1000*t)*t)";
        if (c.channels == 2) tones += "|0.5*sin(2*PI*440*t)";
        encode = std::string(kFfmpeg) + " -nostdin -loglevel error -y -f lavfi -i 'aevalsrc=" + tones +
                 ":s=" + rate + ":d=1.3' -c:a adpcm_ms '" + wav + "'";
        decode = std::string(kFfmpeg) + " -nostdin -loglevel error -y -i '" + wav +
                 "' -f s16le -c:a pcm_s16le '" + raw + "'";
    } else {
        encode = std::string(kSox) + " -q -n -r " + rate + " -c " + std::to_string(c.channels) +
                 " -e ms-adpcm '" + wav + "' synth 1.3 sine 300-3000 sine 440 vol 0.7";
        decode = std::string(kSox) + " -q '" + wav + "' -t raw -e signed -b 16 -L '" + raw + "'";
    }
    if (std::system(encode.c_str()) != 0 || std::system(decode.c_str()) != 0) return false;
    out.file = ReadHostFile(wav);
    out.decoded = Pcm16(ReadHostFile(raw));
    return !out.file.empty() && !out.decoded.empty();
}

bool SoxEncode(const std::string& folder, u16 channels, SoxFixture& out) {
    return ForeignEncode(folder, {"sox", false, 22050, channels}, out);
}

// Our decoder's samples of a whole file, through the wave decoder and its converter to 16-bit PCM.
std::vector<i16> DecodeOurs(const Bytes& file, u32* spb) {
    testsupport::MemoryStream stream(file);
    struct DirectSoundFormats {
        DirectSoundFormats() { SetWaveUsesDirectSound(true); }
        ~DirectSoundFormats() { SetWaveUsesDirectSound(false); }
    } formats;
    QVCWaveDecoder decoder(&stream);
    std::vector<i16> out;
    if (decoder.Open() != 0) return out;
    const u8* record = reinterpret_cast<const u8*>(decoder.GetInfo(kInfoWaveFileFormat, nullptr));
    QVCAdpcmFormat format;
    if (!ReadAdpcmFormat(record, 18 + (record[16] | (record[17] << 8)), format)) return out;
    *spb = format.m_SamplesPerBlock;
    const u32 fileBlock = static_cast<u32>(decoder.GetInfo(kInfoWaveFileBytesPerBlock, nullptr));
    Bytes all;
    for (;;) {
        QVCGlobalBlock item(kItemSoundBlock, fileBlock);
        if (decoder.ReadItem(&item) != 0 || item.GetSize() == 0) break;
        QVCBlockLock lock(&item);
        all.insert(all.end(), lock.GetBytes(), lock.GetBytes() + item.GetSize());
    }
    Bytes pcm(all.size() / format.m_BlockAlign * format.m_SamplesPerBlock * 2 * format.m_Channels + 4096);
    u32 produced = 0;
    if (DecodeMsAdpcm(format, all.data(), static_cast<u32>(all.size()), pcm.data(), static_cast<u32>(pcm.size()),
                      16, produced) != 0)
        return out;
    pcm.resize(produced);
    return Pcm16(pcm);
}

class SoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (kSox == nullptr) GTEST_SKIP() << "sox is not installed: the MS ADPCM cross-check needs it";
    }
    testsupport::TempDrive m_Drive{'S'};
};

TEST_F(SoxTest, OurMsAdpcmDecodesAsSoxDoes) {
    for (u16 channels : {1, 2}) {
        SCOPED_TRACE(channels);
        SoxFixture fixture;
        ASSERT_TRUE(SoxEncode(m_Drive.Folder(), channels, fixture));
        u32 spb = 0;
        const std::vector<i16> ours = DecodeOurs(fixture.file, &spb);
        ASSERT_FALSE(ours.empty());
        // sox may stop at the fact chunk's count or play the last block whole.
        const std::size_t n = std::min(ours.size(), fixture.decoded.size());
        EXPECT_LE(std::max(ours.size(), fixture.decoded.size()) - n, std::size_t{spb} * channels);
        EXPECT_GT(n, 22050u * channels);
        std::size_t first = 0;
        while (first < n && ours[first] == fixture.decoded[first]) ++first;
        EXPECT_EQ(first, n) << "the first sample that differs";
    }
}

// Blocks no encoder writes: deltas below the least the decoder adapts to, or negative, every predictor, and
// first samples and deltas that drive the samples to their limits; sox decodes them as the published
// decoder does.
TEST_F(SoxTest, OddBlocksDecodeAsSoxDecodesThem) {
    for (u16 channels : {1, 2}) {
        SCOPED_TRACE(channels);
        const u32 align = 256u * channels;
        const u16 spb = static_cast<u16>((align - 7 * channels) * 2 / channels + 2);
        const i16 deltas[] = {0, 1, 15, 16, -40, 900, 32767, -32768};
        Bytes data;
        for (u32 b = 0; b < 16; ++b) {
            Bytes block(align);
            for (u32 c = 0; c < channels; ++c) {
                const i16 delta = deltas[(b + 3 * c) % 8];
                block[c] = static_cast<u8>((b + c) % 7);
                block[channels + 2 * c] = static_cast<u8>(delta & 0xff);
                block[channels + 2 * c + 1] = static_cast<u8>((delta >> 8) & 0xff);
                block[3 * channels + 2 * c] = static_cast<u8>(b * 40);
                block[5 * channels + 2 * c + 1] = static_cast<u8>(b * 23);
            }
            // Mostly small steps, with bursts of the largest: the deltas stay far from overflow.
            const u8 small[] = {0x01, 0x1f, 0xf2, 0x2e, 0x30, 0xd0, 0x0d};
            for (u32 i = 7 * channels; i < align; ++i)
                block[i] = i % 24 == 0 ? (b % 2 ? 0x78 : 0x87) : small[(i * 5 + b) % 7];
            data.insert(data.end(), block.begin(), block.end());
        }
        const Bytes file = WriteRiff(
            "WAVE", {{"fmt ", WriteWaveFormat({2, channels, 22050, 22050u * align / spb, static_cast<u16>(align), 4,
                                               MsAdpcmExtension(spb), true})},
                     {"data", data}});
        const std::string wav = m_Drive.HostPath("ODD.WAV");
        const std::string raw = m_Drive.HostPath("ODD.RAW");
        m_Drive.Write("ODD.WAV", std::string(file.begin(), file.end()));
        const std::string decode = std::string(kSox) + " -q '" + wav + "' -t raw -e signed -b 16 -L '" + raw + "'";
        ASSERT_EQ(std::system(decode.c_str()), 0);
        const std::vector<i16> theirs = Pcm16(ReadHostFile(raw));
        u32 ourSpb = 0;
        const std::vector<i16> ours = DecodeOurs(file, &ourSpb);
        ASSERT_EQ(ours.size(), 16u * spb * channels);
        ASSERT_EQ(theirs.size(), ours.size());
        std::size_t first = 0;
        while (first < ours.size() && ours[first] == theirs[first]) ++first;
        EXPECT_EQ(first, ours.size()) << "the first sample that differs";
    }
}

} // namespace

// Every sample the encoder's own decoder gives is played, in order, with nothing in between, on both outputs.
TEST_P(ChannelTest, AdpcmOfOtherEncodersPlaysAsTheirDecodersDecodeIt) {
    const ForeignAdpcm cases[] = {
        {"sox stereo 22050 Hz", false, 22050, 2},   {"sox mono 22050 Hz, rate rounded up", false, 22050, 1},
        {"sox mono 11025 Hz", false, 11025, 1},     {"FFmpeg mono 22050 Hz", true, 22050, 1},
        {"FFmpeg stereo 22050 Hz", true, 22050, 2}, {"FFmpeg mono 44100 Hz", true, 44100, 1},
        {"FFmpeg mono 11025 Hz", true, 11025, 1},   {"FFmpeg stereo 8000 Hz", true, 8000, 2},
    };
    if (kSox == nullptr || kFfmpeg == nullptr) GTEST_SKIP() << "the cross-check needs sox and ffmpeg";
    for (const ForeignAdpcm& c : cases) {
        SCOPED_TRACE(c.name);
        SoxFixture fixture;
        ASSERT_TRUE(ForeignEncode(m_Drive.Folder(), c, fixture));
        UseDirectSound(GetParam(), c.channels, c.rate);
        ChannelPlayer player;
        ASSERT_EQ(player.Open(Write("FOREIGN.WAV", fixture.file), m_Window, 1), 0);
        plat::PumpAudio();
        m_Capture.Clear();
        ASSERT_EQ(player.Play(), 0);
        for (int i = 0; i < 400 && !player.m_Finished; ++i)
            Step();
        EXPECT_TRUE(player.m_Finished);
        Step(300);
        player.m_Channel.Close(1);
        const std::vector<i16> played = m_Capture.Samples();
        EXPECT_GT(fixture.decoded.size(), c.rate * c.channels);
        const std::size_t n = std::min(played.size(), fixture.decoded.size());
        std::size_t first = 0;
        while (first < n && played[first] == fixture.decoded[first])
            ++first;
        EXPECT_EQ(first, fixture.decoded.size()) << "the first sample that differs, of " << played.size();
    }
}
