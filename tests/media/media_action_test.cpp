#include "../graphics/graphics_fixture.h"
#include "action_host.h"
#include "ani_writer.h"
#include "compound_file_writer.h"
#include "engine/action_scheduler.h"
#include "engine/base_object.h"
#include "engine/product_services.h"
#include "engine/shell_services.h"
#include "foundation/module.h"
#include "foundation/registry.h"
#include "foundation/stream.h"
#include "headless_desktop.h"
#include "media/media_actions.h"
#include "media/media_resource.h"
#include "media/wave_channel.h"
#include "platform/audio/audio.h"
#include "platform/resources/pack_writer.h"
#include "platform/resources/resources.h"
#include "record_writer.h"
#include "riff_writer.h"
#include "temp_drive.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

using testsupport::RecordWriter;
using Bytes = std::vector<u8>;
using Samples = std::vector<i16>;

namespace {


// The object whose actions play: its slate is an off-screen one the test looks at.
class TestOwner : public QVCBaseObject {
public:
    QVCSlate* CreateSlate() override { return &m_Slate; }
    i16 ReleaseSlate(QVCSlate*) override { return 1; }
    i16 Rewind() override { return ++m_Rewinds; }
    void GetResourceFolder(QVCString* out) override { *out = QVCString("T:\\"); }
    QVCOffscreenSlate m_Slate{64, 48};
    i16 m_Rewinds = 0;
};

// Hears the start and the finish of actions.
class Watcher : public QVCObject {
public:
    void OnPreNotify(QVCSubscription*, void*) override { m_Heard += "start "; }
    void OnPostNotify(QVCSubscription*, void*) override { m_Heard += "finish "; }
    std::string m_Heard;
};

// A tone of n samples, distinct for each seed.
Samples Tone(std::size_t n, int seed) {
    Samples s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<i16>(((i * (37 + seed)) % 2000) * 8 - 8000 + seed);
    return s;
}

Bytes Pcm(const Samples& samples) {
    Bytes b;
    for (i16 v : samples)
        testsupport::Put16(b, static_cast<u16>(v));
    return b;
}

Bytes PcmFormat() {
    testsupport::WaveFormat f;
    f.rate = 22050;
    f.byteRate = 44100;
    f.align = 2;
    f.bits = 16;
    return testsupport::WriteWaveFormat(f);
}

Bytes Wave(const Samples& samples) {
    return testsupport::WriteRiff("WAVE", {{"fmt ", PcmFormat()}, {"data", Pcm(samples)}});
}

QVCActionName Type(const char* name) {
    QVCString lower(name);
    lower.MakeLower();
    return QVCActionName(ActionRegistry().FindId(lower));
}

// Both outputs on the virtual clock, the sound captured as 16-bit mono at 22050 Hz, the data on drive T:.
class MediaActionTest : public graphics_test::GraphicsTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        SetMessageTextSource([](u32 id, QVCString& out) {
            if (id != 1001) return false;
            out = "Cannot find file '%s'.";
            return true;
        });
        plat::StopAudio();
        plat::SetDirectSoundAvailable(GetParam());
        DetectDirectSound();
        plat::AudioFormat format;
        format.channels = 1;
        ASSERT_TRUE(plat::StartAudio({&m_Capture, format, &m_Desktop.Backend()}));
        m_Host.Install("MediaHost");
    }
    void TearDown() override {
        m_Actions.clear();
        StopAllSounds();
        plat::StopAudio();
        plat::SetDirectSoundAvailable(true);
        DetectDirectSound();
        m_Host.Restore();
        GraphicsTest::TearDown();
    }
    void Write(const char* name, const Bytes& bytes) {
        m_Drive.Write(name, std::string(bytes.begin(), bytes.end()));
    }
    // An action of the registered type loaded from its record; the test keeps it.
    template <class T = QVCAction>
    T* Load(const char* type, const RecordWriter& record, QVCBaseObject* owner = nullptr) {
        QVCAction* action = CreateActionByType(Type(type));
        if (action == nullptr) return nullptr;
        action->SetOwner(owner);
        QVCStream s(record.Data().data(), static_cast<u32>(record.Size()));
        m_Actions.emplace_back(action);
        return action->Load(&s, owner) ? dynamic_cast<T*>(action) : nullptr;
    }
    static RecordWriter WaveRecord(const char* name, u16 channel, i16 key, i16 repeat) {
        return std::move(RecordWriter(false).String(name).U16(channel).I16(key).I16(repeat).U16(0));
    }
    void Step(u32 ms = 10) {
        m_Desktop.Backend().Advance(ms);
        m_Desktop.Pump();
        ServiceChannels();
    }
    // Lets the clock run while the action's media plays (at most the time given).
    void PlayOut(QVCAction* action, u32 mostMs = 20000) {
        for (u32 ms = 0; ms < mostMs && action->IsRunning(); ms += 10)
            Step();
        for (int i = 0; i < 60; ++i)
            Step(); // the ring plays out
    }
    // The captured samples with the silence before and after left out.
    Samples Heard() const {
        Samples s = m_Capture.Samples();
        std::size_t first = 0, last = s.size();
        while (first < last && s[first] == 0)
            ++first;
        while (last > first && s[last - 1] == 0)
            --last;
        return Samples(s.begin() + static_cast<std::ptrdiff_t>(first),
                       s.begin() + static_cast<std::ptrdiff_t>(last));
    }

    testsupport::HeadlessDesktop m_Desktop;
    plat::CaptureSink m_Capture;
    testsupport::TempDrive m_Drive{'T'};
    testsupport::ActionHost m_Host;
    std::vector<std::unique_ptr<QVCAction>> m_Actions;
};

INSTANTIATE_TEST_SUITE_P(BothOutputs, MediaActionTest, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "DirectSound" : "WaveOut"; });

// Where two sample runs part, for the failure message.
std::string Parting(const Samples& a, const Samples& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
           ", first difference at " + std::to_string(i);
}

// The sound played times over: each time its last block is padded with silence to the full 200 ms.
Samples Repeated(const Samples& s, int times) {
    Samples out;
    for (int i = 0; i < times; ++i) {
        out.insert(out.end(), s.begin(), s.end());
        if (i + 1 < times) out.resize((out.size() + 4409) / 4410 * 4410, 0);
    }
    return out;
}

TEST_P(MediaActionTest, AWavePlaysAsOftenAsItsRepeatCountSays) {
    const Samples tone = Tone(11025 + 333, 1); // two and a half blocks
    Write("TONE.WAV", Wave(tone));
    struct Case {
        i16 repeat;
        int times;
    } cases[] = {{1, 1}, {2, 2}, {3, 3}};
    for (const Case& c : cases) {
        m_Capture.Clear();
        auto* play = Load<PlayWavech>("PlayWavech", WaveRecord("TONE", 1, 0, c.repeat));
        ASSERT_NE(play, nullptr);
        EXPECT_EQ(play->Execute(), 1);
        EXPECT_EQ(play->IsRunning(), 1);
        PlayOut(play);
        EXPECT_EQ(play->IsRunning(), 0) << c.repeat;
        EXPECT_EQ(play->IsDone(), 1) << "the end of the sound finishes its action";
        const Samples heard = Heard(), expected = Repeated(tone, c.times);
        EXPECT_TRUE(heard == expected) << c.repeat << ": " << Parting(heard, expected);
        m_Actions.clear();
    }
}

TEST_P(MediaActionTest, AWaveCutShortEndsWhereItsDataEnds) {
    const Samples tone = Tone(11025 + 333, 11);
    Bytes file = Wave(tone);
    const std::size_t data = std::string(file.begin(), file.end()).find("data");
    ASSERT_NE(data, std::string::npos);
    file[data + 6] = 0x7f; // the data chunk announces more than the file holds
    Write("CUT.WAV", file);
    auto* play = Load<PlayWavech>("PlayWavech", WaveRecord("CUT", 1, 0, 1));
    ASSERT_NE(play, nullptr);
    play->Execute();
    PlayOut(play, 5000);
    EXPECT_EQ(play->IsRunning(), 0);
    EXPECT_EQ(play->IsDone(), 1);
    const Samples heard = Heard();
    EXPECT_TRUE(heard == tone) << Parting(heard, tone);
}

// MS ADPCM data that ends in a piece too short for a block of its own plays what comes before it, then
// finishes, as the same sound without that piece does.
TEST_P(MediaActionTest, AnAdpcmWaveEndingInAPieceOfABlockFinishes) {
    Bytes whole = testsupport::MsAdpcmBlocks(5, 512);
    whole.resize(2048);
    Bytes pieced = whole;
    pieced.insert(pieced.end(), 100, 0x21);
    Samples alone;
    for (const Bytes* data : {&whole, &pieced}) {
        const bool piece = data == &pieced;
        SCOPED_TRACE(piece ? "with the piece" : "whole blocks");
        m_Capture.Clear();
        const char* name = piece ? "PIECED" : "WHOLE";
        Write((std::string(name) + ".WAV").c_str(),
              testsupport::WriteRiff("WAVE", {{"fmt ", testsupport::WriteWaveFormat(testsupport::MsAdpcmFormat(1, 11155))},
                                              {"data", *data}}));
        auto* play = Load<PlayWavech>("PlayWavech", WaveRecord(name, 1, 0, 1));
        ASSERT_NE(play, nullptr);
        play->Execute();
        PlayOut(play, 5000);
        EXPECT_EQ(play->IsRunning(), 0);
        EXPECT_EQ(play->IsDone(), 1) << "the end of the sound finishes its action";
        const Samples heard = Heard();
        if (!piece) alone = heard;
        EXPECT_FALSE(heard.empty());
        EXPECT_TRUE(heard == alone) << Parting(heard, alone);
        m_Actions.clear();
    }
}

// A compound-file member whose data file ends before the member does: the sound plays what the data file
// holds and its action finishes.
TEST_P(MediaActionTest, AMemberWhoseDataFileEndsEarlyFinishes) {
    const Samples tone = Tone(22050, 9); // five blocks
    const Bytes wave = Wave(tone);
    const std::string w(wave.begin(), wave.end());
    testsupport::CompoundFileWriter index;
    index.AddStorage("OUT", 1, 0, 0);
    index.AddStream("OUT/TONE.WAV", testsupport::LinkStub(0, static_cast<u32>(w.size()), w));
    const std::string built = index.Build();
    Write("X.MNT", Bytes(built.begin(), built.end()));
    Write("X.MNG", Bytes(wave.begin(), wave.begin() + static_cast<std::ptrdiff_t>(wave.size() / 2)));
    auto* play = Load<PlayWavech>("PlayWavech", WaveRecord("X.MNT!OUT!TONE", 1, 0, 1));
    ASSERT_NE(play, nullptr);
    play->Execute();
    PlayOut(play, 5000);
    EXPECT_EQ(play->IsRunning(), 0);
    EXPECT_EQ(play->IsDone(), 1) << "the end of what can be read finishes the action";
    EXPECT_FALSE(Heard().empty());
}

TEST_P(MediaActionTest, ALoopingWavePlaysUntilStopWavechEndsItAtOnce) {
    const Samples tone = Tone(4410 * 2, 2); // whole blocks: no silence between the rounds
    Write("LOOP.WAV", Wave(tone));
    auto* play = Load<PlayWavech>("PlayWavech", WaveRecord("LOOP", 0, 0, -1));
    ASSERT_NE(play, nullptr);
    play->Execute();
    for (int i = 0; i < 400; ++i)
        Step(); // four seconds: ten times round
    EXPECT_EQ(play->IsRunning(), 1);
    auto* stop = Load("STOPWAVE", RecordWriter(false).String("LOOP"));
    ASSERT_NE(stop, nullptr);
    Watcher watcher;
    QVCSubscription* starts = SubscribeToActionStart(&watcher, stop->GetType(), 0, nullptr);
    QVCSubscription* finishes = SubscribeToActionFinish(&watcher, stop->GetType(), 0, nullptr);
    EXPECT_EQ(stop->Start(), 1) << "it runs at once, outside the scheduler";
    // It tells the subscribers of its type; being a user of the sound, it is also finished with it.
    EXPECT_EQ(watcher.m_Heard, "start finish finish ");
    Unsubscribe(starts);
    Unsubscribe(finishes);
    EXPECT_EQ(play->IsRunning(), 0);
    EXPECT_EQ(play->IsDone(), 1);
    for (int i = 0; i < 30; ++i)
        Step();
    const Samples heard = Heard();
    ASSERT_GE(heard.size(), tone.size() * 9);
    EXPECT_LE(heard.size(), tone.size() * 13);
    const Samples nine(heard.begin(), heard.begin() + static_cast<std::ptrdiff_t>(tone.size() * 9));
    EXPECT_TRUE(nine == Repeated(tone, 9)) << Parting(nine, Repeated(tone, 9));
    // Stopping a sound that has ended does nothing more.
    EXPECT_EQ(stop->Start(), 1);
}

TEST_P(MediaActionTest, NoResourceKeyOrNoFileMeansNoSound) {
    Write("TONE.WAV", Wave(Tone(2205, 3)));
    auto* unbound = Load<PlayWavech>("ANPlayWavech", WaveRecord("TONE", 0, -1, 1));
    ASSERT_NE(unbound, nullptr);
    EXPECT_EQ(unbound->Execute(), 1);
    EXPECT_EQ(unbound->GetCurrentResource(), nullptr);
    auto* missing = Load<PlayWavech>("TRPlayWavech", WaveRecord("NONE", 0, 0, 1));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->Execute(), 1);
    EXPECT_EQ(missing->GetCurrentResource(), nullptr);
    EXPECT_EQ(m_Presenter.GetShown().size(), 1u) << "message 1001";
    for (int i = 0; i < 30; ++i)
        Step();
    EXPECT_TRUE(Heard().empty());
}

TEST_P(MediaActionTest, SeekWavechPausesSeeksAndResumesAPlayingSound) {
    const Samples tone = Tone(22050, 4); // five blocks
    Write("SEEK.WAV", Wave(tone));
    auto* play = Load<PlayWavech>("PlayWavech", WaveRecord("SEEK", 0, 0, 1));
    ASSERT_NE(play, nullptr);
    auto* seek = Load("SEEKWAVE", RecordWriter(false).String("SEEK").U16(3));
    ASSERT_NE(seek, nullptr);
    // Stopped: only the place moves; block 3 begins 2 x 8820 bytes in.
    EXPECT_EQ(seek->Start(), 0) << "its Execute answers 0";
    auto* sound = dynamic_cast<waveChannelRes*>(seek->GetCurrentResource());
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetSoundPosition(), 2u * 8820);
    EXPECT_EQ(play->IsRunning(), 0);
    play->Execute();
    EXPECT_EQ(play->GetCurrentResource(), sound) << "one resource for the file";
    Step(50);
    ASSERT_EQ(play->IsRunning(), 1);
    seek->Start();
    EXPECT_EQ(play->IsRunning(), 1) << "a playing sound plays on";
    EXPECT_EQ(play->IsPaused(), 0);
    PlayOut(play);
    EXPECT_EQ(play->IsDone(), 1);
}

// A seek past the end of a sound fails for itself: the sound still plays from its start afterwards.
TEST_P(MediaActionTest, ASeekPastTheEndLeavesTheSoundPlayable) {
    const Samples tone = Tone(22050, 9); // five blocks
    Write("PAST.WAV", Wave(tone));
    auto* seek = Load("SEEKWAVE", RecordWriter(false).String("PAST").U16(9));
    auto* play = Load<PlayWavech>("PlayWavech", WaveRecord("PAST", 0, 0, 1));
    ASSERT_TRUE(seek && play);
    seek->Start();
    ASSERT_NE(seek->GetCurrentResource(), nullptr);
    play->Execute();
    EXPECT_EQ(play->GetCurrentResource(), seek->GetCurrentResource());
    PlayOut(play);
    EXPECT_EQ(play->IsDone(), 1);
    const Samples heard = Heard();
    EXPECT_TRUE(heard == tone) << Parting(heard, tone);
}

TEST_P(MediaActionTest, NamesWithAnAmpersandOrAnAtSignFallBackToTheDataFolder) {
    m_Drive.MakeFolder("SUB");
    struct Case {
        const char* name;
        const char* path;
        const char* after; // the name kept
    } cases[] = {
        {"PLAIN", "T:\\PLAIN.wav", "PLAIN"},
        {"&LOCAL", "T:\\LOCAL.wav", "LOCAL"},    // not in the program's folder
        {"@NOSUCH", "T:\\NOSUCH.wav", "NOSUCH"}, // no such program resource, no such local file
        {"\\SUB\\ROOTED", "T:\\SUB\\ROOTED.wav", "\\SUB\\ROOTED"},
    };
    PlayWavech requester(Type("PlayWavech"));
    for (const Case& c : cases) {
        QVCString name(c.name);
        EXPECT_STREQ(MediaResourcePath(name, QVCString(".wav"), &requester).GetBuffer(), c.path) << c.name;
        EXPECT_STREQ(name.GetBuffer(), c.after) << c.name;
    }
}

// "&" and a name: the name's file in the program's folder when it is there, and the name is kept.
TEST_P(MediaActionTest, AnAmpersandNameIsFirstLookedForInTheProgramsFolder) {
    const Samples tone = Tone(3000, 10);
    const std::string stem = "AMPTONE" + std::to_string(::getpid());
    const std::filesystem::path local =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / (stem + ".wav");
    {
        const Bytes wave = Wave(tone);
        std::ofstream out(local, std::ios::binary);
        out.write(reinterpret_cast<const char*>(wave.data()), static_cast<std::streamsize>(wave.size()));
    }
    PlayWavech requester(Type("PlayWavech"));
    QVCString name(("&" + stem).c_str());
    const QVCString path = MediaResourcePath(name, QVCString(".wav"), &requester);
    EXPECT_STREQ(name.GetBuffer(), ("&" + stem).c_str());
    auto* play = Load<PlayWavech>("PlayWavech", WaveRecord(("&" + stem).c_str(), 0, 0, 1));
    ASSERT_NE(play, nullptr);
    play->Execute();
    PlayOut(play);
    const Samples heard = Heard();
    EXPECT_TRUE(heard == tone) << path.GetBuffer() << ": " << Parting(heard, tone);
    m_Actions.clear();
    std::filesystem::remove(local);
}

// "@" and the name of one of the program's WAVE resources plays that resource, and the name stays as it is.
TEST_P(MediaActionTest, AnAtSignNamesAWaveResourceOfTheProgram) {
    const Samples click = Tone(3000, 9);
    const Bytes wave = Wave(click);
    plat::ResourcePackWriter pack;
    ASSERT_TRUE(pack.Add("WAVE", "CLICK1", wave.data(), static_cast<u32>(wave.size())));
    const std::vector<u8> built = pack.Build();
    ASSERT_TRUE(GetStreamResourceModules().Add(
        plat::LoadModuleFromMemory(built.data(), static_cast<u32>(built.size()))));
    PlayWavech requester(Type("PlayWavech"));
    QVCString name("@CLICK1");
    EXPECT_STREQ(MediaResourcePath(name, QVCString(".wav"), &requester).GetBuffer(), "@CLICK1.wav");
    EXPECT_STREQ(name.GetBuffer(), "@CLICK1");
    auto* play = Load<PlayWavech>("PlayWavech", WaveRecord("@CLICK1", 0, 0, 1));
    ASSERT_NE(play, nullptr);
    play->Execute();
    EXPECT_EQ(m_Presenter.GetShown().size(), 0u) << "no message 1001";
    PlayOut(play);
    EXPECT_EQ(play->IsDone(), 1);
    const Samples heard = Heard();
    EXPECT_TRUE(heard == click) << Parting(heard, click);
    m_Actions.clear();
    GetStreamResourceModules().FreeAll();
}

TEST_P(MediaActionTest, WaveRecordsDescribeAndCopyThemselves) {
    Write("TONE.WAV", Wave(Tone(2205, 5)));
    auto* play = Load<PlayWavech>("PlayAmbientSound", WaveRecord("TONE", 3, 7, 2));
    ASSERT_NE(play, nullptr);
    QVCString text;
    play->Describe(&text);
    EXPECT_STREQ(text.GetBuffer(), "TONE, 3,7");
    EXPECT_EQ(play->GetKindCode(0), 5);
    play->Execute();
    QVCResource* resource = play->GetCurrentResource();
    ASSERT_NE(resource, nullptr);
    std::unique_ptr<QVCAction> copy(CopyAction(play));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetCurrentResource(), resource) << "a copy shares the resource";
    EXPECT_EQ(resource->GetUserCount(), 2);
    copy.reset();
    EXPECT_EQ(resource->GetUserCount(), 1);
    // PLAYWAVE set up by the page change: channel 0, played once.
    auto* nav = dynamic_cast<PLAYWAVE*>(Load("PLAYWAVE", WaveRecord("", 0, 0, 0)));
    ASSERT_NE(nav, nullptr);
    nav->SetSound(QVCString("TONE"), 0, 0xffff, nullptr);
    EXPECT_EQ(nav->GetRepeat(), 1);
    EXPECT_EQ(nav->GetChannelNumber(), 0);
    EXPECT_NE(nav->GetCurrentResource(), nullptr);
}

TEST_P(MediaActionTest, ThePageChangesNavigationSoundPlaysOnceThroughTheScheduler) {
    m_Drive.MakeFolder("NAV");
    const Samples chime = Tone(6000, 7);
    Write("NAV/CHIME.WAV", Wave(chime));
    PlayNavigationSoundFile(QVCString("NAV\\CHIME"));
    for (int i = 0; i < 200; ++i)
        Step();
    const Samples heard = Heard();
    EXPECT_TRUE(heard == chime) << Parting(heard, chime);
    EXPECT_EQ(AnyResourcePlaying(), 0);
}

// ---------------------------------------------------------------------------------------------------------
// Picture animations

// Frames of 8 x 4 pixels of their own index + 1, each with its own piece of sound.
Bytes Animation(int leadIn, int frames, Samples& sound) {
    testsupport::AniSpec spec;
    spec.framesPerSecond = 10;
    spec.leadInSeconds = static_cast<u16>(leadIn / 10);
    spec.format = PcmFormat();
    sound = Tone(2205 * static_cast<std::size_t>(leadIn + frames), 6);
    for (int i = 0; i < leadIn + frames; ++i) {
        testsupport::AniFrameSpec f;
        f.sound = Pcm(Samples(sound.begin() + 2205 * i, sound.begin() + 2205 * (i + 1)));
        if (i >= leadIn) {
            f.left = 2, f.top = 1, f.right = 10, f.bottom = 5;
            const u8 v = static_cast<u8>(i - leadIn + 1);
            f.picture = testsupport::RlePicture(8, 4, [v](int, int) { return v; });
        }
        spec.frames.push_back(f);
    }
    return testsupport::WriteAni(spec);
}

// A frame of 4 x 2 pixels of one value at (left, 0), drawn, without sound.
testsupport::AniFrameSpec SmallPicture(u16 left, u8 value) {
    testsupport::AniFrameSpec f;
    f.left = left, f.top = 0, f.right = static_cast<u16>(left + 4), f.bottom = 2;
    f.picture = testsupport::RlePicture(4, 2, [value](int, int) { return value; });
    return f;
}

RecordWriter PicsRecord(const char* name, u16 start, u16 end, i16 repeat, u16 endMode, u16 rewind,
                        QVCPoint origin = QVCPoint(20, 10)) {
    return std::move(RecordWriter(false)
                         .String(name)
                         .U16(start)
                         .U16(end)
                         .I16(repeat)
                         .U16(0)
                         .U16(0)
                         .U16(1)
                         .U16(endMode)
                         .U16(rewind)
                         .Point(origin.x, origin.y)
                         .Rect(0, 0, 0, 0));
}

TEST_P(MediaActionTest, PlayPicsDrawsItsFramesWithTheirSoundAndFinishesAtTheEnd) {
    Samples sound;
    Write("SPIN.ANI", Animation(10, 5, sound));
    TestOwner owner;
    graphics_test::Pixels(owner.m_Slate).Fill(200);
    auto* play = Load<PlayPics>("PlayPics", PicsRecord("SPIN", 1, 0, 1, 0, 1), &owner);
    ASSERT_NE(play, nullptr);
    ASSERT_NE(play->GetCurrentResource(), nullptr) << "its Load binds the resource";
    EXPECT_EQ(play->Execute(), 1);
    EXPECT_EQ(play->IsRunning(), 1);
    graphics_test::Pixels pixels(owner.m_Slate);
    EXPECT_EQ(pixels.Index(22, 11), 1) << "the first picture frame at the origin";
    EXPECT_EQ(pixels.Index(21, 11), 200);
    PlayOut(play);
    EXPECT_EQ(play->IsDone(), 1);
    EXPECT_EQ(owner.m_Rewinds, 1) << "the rewind-owner flag";
    EXPECT_EQ(pixels.Index(22, 11), 5) << "the last frame stays";
    EXPECT_EQ(pixels.Index(29, 14), 5);
    EXPECT_EQ(pixels.Index(30, 14), 200);
    const Samples heard = Heard();
    EXPECT_TRUE(heard == sound) << Parting(heard, sound);
    EXPECT_EQ(play->GetPosition(), play->GetLength());
    QVCString text;
    play->Describe(&text);
    EXPECT_STREQ(text.GetBuffer(), "SPIN, 1, 0, 1, 0, 0, 1, 0, 1, 20, 10, 0, 0, 0, 0");
}

// An animation's ring holds its lead-in frames and one more, each block the sound of a frame: no more blocks
// than the file holds frames, and none larger than the sound a frame of the file can hold, whatever its
// header claims (but for DirectSound's blocks, which last the 50 ms between its services). Files of 76
// bytes claiming 64 MB a second, or 32,760 lead-in frames, play their one frame. Nor does the ring hold more
// than twice the sound the file has room for: a hundred lead-in frames of a sample each, which would ask for
// a ring a hundred times the file, play through two blocks.
TEST_P(MediaActionTest, AnAnimationsRingHoldsNoMoreThanItsFileCanFill) {
    const auto format = [](u32 byteRate) {
        testsupport::WaveFormat f;
        f.byteRate = byteRate, f.align = 2, f.bits = 16, f.withSize = false;
        return testsupport::WriteWaveFormat(f);
    };
    const Samples nine = Tone(9, 3);
    const auto small = [&](u32 byteRate, u16 fps, u16 leadIn) {
        testsupport::AniSpec spec;
        spec.framesPerSecond = fps;
        spec.leadInSeconds = leadIn;
        spec.format = format(byteRate);
        testsupport::AniFrameSpec frame;
        frame.sound = Pcm(nine);
        spec.frames.push_back(frame);
        spec.frameCount = leadIn == 0 ? 1 : 0;
        return testsupport::WriteAni(spec);
    };
    // A hundred lead-in frames of a sample each: each takes a block, however little sound it holds.
    const Samples crowdedSound = Tone(100, 5);
    const auto crowded = [&] {
        testsupport::AniSpec spec;
        spec.leadInSeconds = 10;
        spec.format = format(44100);
        for (const i16 v : crowdedSound) {
            testsupport::AniFrameSpec frame;
            frame.sound = Pcm(Samples(1, v));
            spec.frames.push_back(frame);
        }
        return testsupport::WriteAni(spec);
    };
    Samples normal;
    const Bytes normalFile = Animation(10, 5, normal);
    const Bytes smallRate = small(64u << 20, 1, 0), manyFrames = small(44100, 10, 3276), crowdedFile = crowded();
    // Under DirectSound, two blocks of 50 ms of 16-bit sound at 22050 Hz, in whole samples.
    const u64 smallMost = GetParam() ? 2 * 2206 : smallRate.size();
    struct Case {
        const char* what;
        const Bytes& file;
        const Samples& sound;
        u32 ring; // 0: no more than most
        u64 most;
        bool gaps; // blocks filled out with silence
    } cases[] = {
        {"64 MB a second", smallRate, nine, 0, smallMost, false},
        {"32,760 lead-in frames", manyFrames, nine, 0, smallMost, false},
        {"a normal animation", normalFile, normal, 11 * 4410, 0, false},
        {"a hundred lead-in frames of a sample", crowdedFile, crowdedSound, 0,
         std::max<u64>(2 * crowdedFile.size(), smallMost), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Capture.Clear();
        Write("RING.ANI", c.file);
        TestOwner owner;
        auto* play = Load<PlayPics>("PlayPics", PicsRecord("RING", 1, 0, 1, 0, 0), &owner);
        ASSERT_NE(play, nullptr);
        auto* resource = dynamic_cast<aniRes*>(play->GetCurrentResource());
        ASSERT_NE(resource, nullptr);
        EXPECT_EQ(play->Execute(), 1);
        const QVCWaveDevice* device = resource->GetChannel().GetDevice();
        ASSERT_NE(device, nullptr);
        if (c.ring != 0) {
            EXPECT_EQ(device->GetRingSize(), c.ring);
        } else {
            EXPECT_GT(device->GetRingSize(), 0u);
            EXPECT_LE(device->GetRingSize(), c.most);
        }
        PlayOut(play);
        EXPECT_EQ(play->IsDone(), 1);
        Samples heard;
        for (const i16 v : Heard())
            if (v != 0 || !c.gaps) heard.push_back(v);
        EXPECT_TRUE(heard == c.sound) << Parting(heard, c.sound);
        m_Actions.clear();
    }
}

// A sound shorter than the 50 ms between DirectSound's services plays once, as under waveOut: its looping
// buffer does not come round to it again before the service has taken it as played. A wave of nine
// samples, and an animation of five frames of nine samples each.
TEST_P(MediaActionTest, ASoundShorterThanTheServicePeriodPlaysOnce) {
    const Samples nine = Tone(9, 4);
    Write("TINY.WAV", Wave(nine));
    testsupport::AniSpec spec;
    spec.framesPerSecond = 10;
    spec.format = PcmFormat();
    Samples frames;
    for (int i = 0; i < 5; ++i) {
        const Samples piece = Tone(9, 5 + i);
        frames.insert(frames.end(), piece.begin(), piece.end());
        testsupport::AniFrameSpec f;
        f.sound = Pcm(piece);
        spec.frames.push_back(f);
    }
    Write("TINY.ANI", testsupport::WriteAni(spec));
    for (const bool animation : {false, true}) {
        SCOPED_TRACE(animation ? "animation" : "wave");
        m_Capture.Clear();
        TestOwner owner;
        QVCAction* play = animation ? static_cast<QVCAction*>(Load<PlayPics>(
                                          "PlayPics", PicsRecord("TINY", 1, 0, 1, 0, 0), &owner))
                                    : Load<PlayWavech>("PlayWavech", WaveRecord("TINY", 1, 0, 1));
        ASSERT_NE(play, nullptr);
        EXPECT_EQ(play->Execute(), 1);
        PlayOut(play, 5000);
        EXPECT_EQ(play->IsDone(), 1);
        // The pieces of sound without the silence that fills out their blocks.
        Samples sounding;
        for (const i16 v : Heard())
            if (v != 0) sounding.push_back(v);
        const Samples& sound = animation ? frames : nine;
        EXPECT_TRUE(sounding == sound) << Parting(sounding, sound);
        m_Actions.clear();
    }
}

// An origin as far as the title's numbers reach puts the frames out of the owner's sight: the animation
// plays its sound through and draws nothing.
TEST_P(MediaActionTest, AnAnimationWhoseOriginLiesFarOffPlaysUnseen) {
    Samples sound;
    Write("SPIN.ANI", Animation(10, 5, sound));
    for (const QVCPoint& origin : {QVCPoint(INT32_MAX, INT32_MAX), QVCPoint(INT32_MIN, INT32_MIN)}) {
        SCOPED_TRACE(origin.x);
        m_Capture.Clear();
        TestOwner owner;
        graphics_test::Pixels(owner.m_Slate).Fill(200);
        auto* play = Load<PlayPics>("PlayPics", PicsRecord("SPIN", 1, 0, 1, 0, 0, origin), &owner);
        ASSERT_NE(play, nullptr);
        EXPECT_EQ(play->Execute(), 1);
        PlayOut(play);
        EXPECT_EQ(play->IsDone(), 1);
        const Samples heard = Heard();
        EXPECT_TRUE(heard == sound) << Parting(heard, sound);
        graphics_test::Pixels pixels(owner.m_Slate);
        int drawn = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                drawn += pixels.Index(x, y) != 200;
        EXPECT_EQ(drawn, 0);
        m_Actions.clear();
    }
}

// A start frame below 1, as the resource takes it, starts at the first frame.
TEST_P(MediaActionTest, AStartFrameBelowOneStartsAtTheFirst) {
    Samples sound;
    Write("SPIN.ANI", Animation(10, 5, sound));
    for (u16 start : {u16{0}, u16{0xffff}, u16{0x8000}}) {
        TestOwner owner;
        graphics_test::Pixels(owner.m_Slate).Fill(200);
        auto* play = Load<PlayPics>("PlayPics", PicsRecord("SPIN", start, 0, 1, 0, 0), &owner);
        ASSERT_NE(play, nullptr);
        play->Execute();
        EXPECT_EQ(graphics_test::Pixels(owner.m_Slate).Index(22, 11), 1) << start;
        EXPECT_EQ(play->GetCurrentResource()->IsAtStart(), 1) << start;
        PlayOut(play);
        EXPECT_EQ(play->IsDone(), 1) << start;
        m_Actions.clear();
    }
}

// Media with nothing to play from where it starts ends at once: the scheduler finds its action done.
TEST_P(MediaActionTest, MediaWithNothingToPlayFinishesAtOnce) {
    Samples sound;
    Write("SPIN.ANI", Animation(10, 5, sound));
    Write("EMPTY.WAV", Wave(Samples()));
    TestOwner owner;
    auto* pics = Load<PlayPics>("PlayPics", PicsRecord("SPIN", 100, 0, 1, 0, 0), &owner);
    auto* wave = Load<PlayWavech>("PlayWavech", WaveRecord("EMPTY", 1, 0, 1));
    ASSERT_TRUE(pics && wave);
    for (QVCAction* play : {static_cast<QVCAction*>(pics), static_cast<QVCAction*>(wave)}) {
        EXPECT_EQ(play->Perform(), 1);
        PlayOut(play, 2000);
        EXPECT_EQ(play->IsRunning(), 0);
        EXPECT_EQ(play->IsDone(), 1);
    }
    EXPECT_TRUE(Heard().empty());
}

// The slates an animation draws on go back to their owner, also when it has nothing to play from where it
// starts and lets its action go at once.
TEST_P(MediaActionTest, EverySlateOfAnAnimationGoesBackToItsOwner) {
    class CountingOwner : public TestOwner {
    public:
        QVCSlate* CreateSlate() override {
            ++m_Made;
            return TestOwner::CreateSlate();
        }
        i16 ReleaseSlate(QVCSlate* slate) override {
            ++m_Released;
            return TestOwner::ReleaseSlate(slate);
        }
        int m_Made = 0, m_Released = 0;
    };
    Samples sound;
    Write("SPIN.ANI", Animation(10, 5, sound));
    for (u16 start : {u16{1}, u16{100}}) {
        SCOPED_TRACE(start);
        CountingOwner owner;
        auto* play = Load<PlayPics>("PlayPics", PicsRecord("SPIN", start, 0, 1, 0, 0), &owner);
        ASSERT_NE(play, nullptr);
        EXPECT_EQ(play->Perform(), 1);
        PlayOut(play, 2000);
        EXPECT_GT(owner.m_Made, 0);
        EXPECT_EQ(owner.m_Released, owner.m_Made);
        m_Actions.clear();
    }
}

// Frames without sound give the channel nothing to play: a run of them longer than the ring, at the start or
// further on, is passed through rather than leaving the animation waiting for a block that never comes.
TEST_P(MediaActionTest, ARunOfSilentFramesDoesNotHoldTheAnimation) {
    const Samples sound = Tone(2205, 12);
    for (const int sounding : {0, 3}) {
        m_Capture.Clear();
        testsupport::AniSpec spec;
        spec.framesPerSecond = 10;
        spec.format = PcmFormat();
        for (int i = 0; i < 8; ++i) {
            testsupport::AniFrameSpec f = SmallPicture(0, static_cast<u8>(i + 1));
            if (i == sounding || i == 7) f.sound = Pcm(sound);
            spec.frames.push_back(f);
        }
        Write("QUIET.ANI", testsupport::WriteAni(spec));
        TestOwner owner;
        graphics_test::Pixels(owner.m_Slate).Fill(200);
        auto* play = Load<PlayPics>("PlayPics", PicsRecord("QUIET", 1, 0, 1, 0, 0), &owner);
        ASSERT_NE(play, nullptr);
        EXPECT_EQ(play->Perform(), 1);
        PlayOut(play, 5000);
        EXPECT_EQ(play->IsRunning(), 0) << sounding;
        EXPECT_EQ(play->IsDone(), 1) << sounding;
        EXPECT_EQ(graphics_test::Pixels(owner.m_Slate).Index(20, 10), 8) << "the last frame";
        Samples twice = sound;
        twice.insert(twice.end(), sound.begin(), sound.end());
        const Samples heard = Heard();
        EXPECT_TRUE(heard == twice) << sounding << ": " << Parting(heard, twice);
        m_Actions.clear();
    }
}

// Each frame is drawn at its own rectangle, and only when its own draw value asks for it.
TEST_P(MediaActionTest, EachFrameIsDrawnWhereAndWhenItsOwnHeaderSays) {
    testsupport::AniSpec spec;
    spec.framesPerSecond = 10;
    spec.leadInSeconds = 1;
    spec.format = PcmFormat();
    const Samples sound = Tone(2205 * 13, 8);
    struct Picture {
        u16 left;
        u32 draw;
    } pictures[] = {{0, 1}, {10, 0}, {20, 1}};
    for (int i = 0; i < 13; ++i) {
        testsupport::AniFrameSpec f;
        f.draw = 0;
        if (i >= 10) {
            f = SmallPicture(pictures[i - 10].left, static_cast<u8>(i - 9));
            f.draw = pictures[i - 10].draw;
        }
        f.sound = Pcm(Samples(sound.begin() + 2205 * i, sound.begin() + 2205 * (i + 1)));
        spec.frames.push_back(f);
    }
    Write("STEPS.ANI", testsupport::WriteAni(spec));
    TestOwner owner;
    graphics_test::Pixels(owner.m_Slate).Fill(200);
    auto* play = Load<PlayPics>("PlayPics", PicsRecord("STEPS", 1, 0, 1, 0, 0), &owner);
    ASSERT_NE(play, nullptr);
    play->Execute();
    graphics_test::Pixels pixels(owner.m_Slate);
    EXPECT_EQ(pixels.Index(20, 10), 1) << "the first picture at its rectangle and the origin";
    PlayOut(play);
    EXPECT_EQ(play->IsDone(), 1);
    EXPECT_EQ(pixels.Index(20, 10), 1);
    EXPECT_EQ(pixels.Index(23, 11), 1);
    EXPECT_EQ(pixels.Index(30, 10), 200) << "the second frame asks not to be drawn";
    EXPECT_EQ(pixels.Index(40, 10), 3);
    EXPECT_EQ(pixels.Index(43, 11), 3);
    EXPECT_EQ(pixels.Index(44, 11), 200);
    const Samples heard = Heard();
    EXPECT_TRUE(heard == sound) << Parting(heard, sound);
}

// A sound and an animation kept as members of a compound file play once through and finish, as their
// loose files do: in a storage whose window lets them be read in place, and in one without a window.
TEST_P(MediaActionTest, MembersOfACompoundFilePlayOnceThroughAsTheirLooseFilesDo) {
    Samples frames;
    const Bytes wave = testsupport::WriteRiff(
        "WAVE", {{"fmt ", testsupport::WriteWaveFormat(testsupport::MsAdpcmFormat(1, 11155))},
                 {"data", testsupport::MsAdpcmBlocks(7, 512)}});
    const Bytes ani = Animation(0, 6, frames);
    Write("TONE.WAV", wave);
    Write("SPIN.ANI", ani);
    const std::string w(wave.begin(), wave.end()), a(ani.begin(), ani.end());
    const auto total = static_cast<u32>(w.size() + a.size());
    testsupport::CompoundFileWriter index;
    index.AddStorage("IN", 1, 0, total);
    index.AddStream("IN/TONE.WAV", testsupport::LinkStub(0, static_cast<u32>(w.size()), w));
    index.AddStream("IN/SPIN.ANI", testsupport::LinkStub(static_cast<u32>(w.size()), static_cast<u32>(a.size()), a));
    index.AddStorage("OUT", 1, 0, 0);
    index.AddStream("OUT/TONE.WAV", testsupport::LinkStub(0, static_cast<u32>(w.size()), w));
    index.AddStream("OUT/SPIN.ANI", testsupport::LinkStub(static_cast<u32>(w.size()), static_cast<u32>(a.size()), a));
    const std::string built = index.Build();
    Write("X.MNT", Bytes(built.begin(), built.end()));
    Bytes data(wave);
    data.insert(data.end(), ani.begin(), ani.end());
    Write("X.MNG", data);

    // The owner's slate at the end, pixel by pixel.
    auto shown = [](TestOwner& owner) {
        std::vector<int> pixels;
        graphics_test::Pixels p(owner.m_Slate);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                pixels.push_back(p.Index(x, y));
        return pixels;
    };
    for (const bool animation : {false, true}) {
        Samples loose;
        std::vector<int> looseFrame;
        for (const char* place : {"", "X.MNT!IN!", "X.MNT!OUT!"}) {
            const std::string name = std::string(place) + (animation ? "SPIN" : "TONE");
            SCOPED_TRACE(name);
            m_Capture.Clear();
            TestOwner owner;
            QVCAction* play = animation ? Load<QVCAction>("PlayPics", PicsRecord(name.c_str(), 1, 0, 1, 0, 0), &owner)
                                        : Load<QVCAction>("PlayWavech", WaveRecord(name.c_str(), 1, 0, 1));
            ASSERT_NE(play, nullptr);
            play->Execute();
            PlayOut(play, 5000);
            EXPECT_EQ(play->IsRunning(), 0);
            EXPECT_EQ(play->IsDone(), 1) << "the end of the media finishes its action";
            const Samples heard = Heard();
            if (*place == '\0') {
                loose = heard;
                looseFrame = shown(owner);
                EXPECT_FALSE(loose.empty());
            }
            EXPECT_TRUE(heard == loose) << Parting(heard, loose);
            EXPECT_TRUE(shown(owner) == looseFrame) << "the last frame";
            m_Actions.clear();
        }
    }
}

// A file cut short ends its animation where the frames end: the action finishes and the actions behind it go on.
TEST_P(MediaActionTest, AnAnimationCutShortEndsWhereItsFramesEnd) {
    Samples sound;
    const Bytes whole = Animation(10, 5, sound);
    const std::size_t frame = 28 + 2205 * 2 + 8; // a picture of 8 x 4 pixels codes in 8 bytes
    struct Case {
        const char* what;
        std::size_t size;
        u16 endFrame;
        int heard; // frames
    } cases[] = {
        {"in a frame's data", whole.size() - 20, 0, 14},
        {"in a frame's header", whole.size() - frame + 10, 0, 14},
        {"bytes after the frames its header announces, an end frame past them", whole.size() + 40, 9, 15},
    };
    for (const Case& c : cases) {
        m_Capture.Clear();
        Bytes file = whole;
        file.resize(c.size, 0);
        Write("CUT.ANI", file);
        TestOwner owner;
        auto* play = Load<PlayPics>("PlayPics", PicsRecord("CUT", 1, c.endFrame, 1, 0, 0), &owner);
        ASSERT_NE(play, nullptr) << c.what;
        play->Execute();
        PlayOut(play, 5000);
        EXPECT_EQ(play->IsRunning(), 0) << c.what;
        EXPECT_EQ(play->IsDone(), 1) << c.what;
        const Samples heard = Heard(), expected(sound.begin(), sound.begin() + 2205 * c.heard);
        EXPECT_TRUE(heard == expected) << c.what << ": " << Parting(heard, expected);
        m_Actions.clear();
    }
}

TEST_P(MediaActionTest, AClickThatStopsAnAnimationFinishesItsAction) {
    Samples sound;
    Write("SPIN.ANI", Animation(10, 10, sound));
    TestOwner owner;
    auto* play = Load<PlayPics>("PlayPics", PicsRecord("SPIN", 1, 0, 1, 0, 0), &owner);
    ASSERT_NE(play, nullptr);
    play->Execute();
    for (int i = 0; i < 50; ++i)
        Step();
    ASSERT_EQ(play->IsRunning(), 1);
    EXPECT_EQ(ServiceResources(0), 1) << "media was playing";
    EXPECT_EQ(play->IsRunning(), 0);
    EXPECT_EQ(play->IsDone(), 1) << "so that the actions queued behind it go on";
}

TEST_P(MediaActionTest, StopPicsPausesWhereItIsAndSeekPicsRewinds) {
    Samples sound;
    Write("SPIN.ANI", Animation(10, 10, sound));
    TestOwner owner;
    auto* play = Load<PlayPics>("OLDPICS", PicsRecord("SPIN", 1, 0, -1, 0, 0), &owner);
    auto* pause = Load("StopPics", RecordWriter(false).String("SPIN"), &owner);
    auto* seek = Load("SeekPics", RecordWriter(false).String("SPIN").U16(0), &owner);
    ASSERT_TRUE(play && pause && seek);
    play->Execute();
    for (int i = 0; i < 150; ++i)
        Step();
    ASSERT_EQ(play->IsRunning(), 1) << "a repeat of -1 loops";
    pause->Execute();
    EXPECT_EQ(play->IsPaused(), 1);
    EXPECT_EQ(play->IsRunning(), 0);
    const u32 there = play->GetPosition();
    for (int i = 0; i < 50; ++i)
        Step();
    EXPECT_EQ(play->GetPosition(), there) << "paused where it is";
    seek->Execute();
    EXPECT_EQ(play->IsPaused(), 0);
    EXPECT_EQ(play->GetCurrentResource()->IsAtStart(), 1);
}

// The same three actions set up in code, as a player control makes them.
TEST_P(MediaActionTest, PictureActionsSetUpInCodeBindTheirAnimation) {
    Samples sound;
    Write("SPIN.ANI", Animation(10, 10, sound));
    TestOwner owner;
    auto make = [&](const char* type) {
        m_Actions.emplace_back(CreateActionByType(Type(type)));
        return m_Actions.back().get();
    };
    auto* play = dynamic_cast<PlayPics*>(make("PlayPics"));
    auto* pause = dynamic_cast<StopPics*>(make("StopPics"));
    auto* seek = dynamic_cast<SeekPics*>(make("SeekPics"));
    ASSERT_TRUE(play && pause && seek);
    ASSERT_TRUE(play->SetTarget("SPIN", 0xFFFF, 0xFFFF, 0, 0xFFFF, 0, &owner, 3, 4));
    EXPECT_EQ(play->GetOwner(), &owner);
    EXPECT_EQ(play->GetRepeat(), 1);
    EXPECT_EQ(play->GetOrigin(), QVCPoint(3, 4));
    ASSERT_TRUE(pause->SetTarget("spin", &owner));
    ASSERT_TRUE(seek->SetTarget("SPIN", 0, &owner));
    EXPECT_EQ(pause->GetCurrentResource(), play->GetCurrentResource()) << "one animation, bound by all three";
    EXPECT_EQ(seek->GetCurrentResource(), play->GetCurrentResource());
    EXPECT_EQ(seek->GetOwner(), &owner);

    play->Execute();
    for (int i = 0; i < 50; ++i)
        Step();
    ASSERT_EQ(play->IsRunning(), 1);
    pause->Execute();
    EXPECT_EQ(play->IsPaused(), 1);
    seek->Execute();
    EXPECT_EQ(play->GetCurrentResource()->IsAtStart(), 1);

    // An animation that cannot be had binds nothing.
    EXPECT_FALSE(dynamic_cast<PlayPics*>(make("PlayPics"))->SetTarget("NONE", 1, 0, 0, 1, 0, &owner, 0, 0));
    EXPECT_FALSE(dynamic_cast<StopPics*>(make("StopPics"))->SetTarget("NONE", &owner));
    EXPECT_FALSE(dynamic_cast<SeekPics*>(make("SeekPics"))->SetTarget("NONE", 0, &owner));
}

// A panel closes while its animation plays: the copy the scheduler performs outlives the panel and the action
// loaded with it. The animation stops there and draws no more through the panel; the copy is done, so the
// actions queued after it go on.
TEST_P(MediaActionTest, AnAnimationStopsWhenThePanelItDrawsOnGoes) {
    Samples sound;
    Write("SPIN.ANI", Animation(10, 10, sound));
    auto panel = std::make_unique<TestOwner>();
    auto* play = Load<PlayPics>("PlayPics", PicsRecord("SPIN", 1, 0, -1, 0, 1), panel.get());
    ASSERT_NE(play, nullptr);
    QVCResource* resource = play->GetCurrentResource();
    ASSERT_EQ(play->Start(), 1);
    for (int i = 0; i < 50; ++i)
        Step();
    ASSERT_EQ(resource->IsPlaying(), 1) << "the copy plays";
    QVCAction* copy = resource->GetCurrentUser();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, play);
    Watcher watcher;
    copy->WatchFinish(&watcher);
    // The panel's handlers go with it.
    m_Actions.clear();
    panel.reset();
    EXPECT_EQ(resource->IsPlaying(), 0);
    EXPECT_EQ(watcher.m_Heard, "finish ") << "the copy is done";
    for (int i = 0; i < 50; ++i)
        Step();
    EXPECT_EQ(AnyResourcePlaying(), 0);
    EXPECT_EQ(ServiceResources(0), 0) << "nothing to stop, and no rewind of the panel that went";
}

// The same when the loaded action plays itself, and for a sound: a sound draws nothing, so it plays on to its
// end for a copy whose panel went, and that copy finishes as usual.
TEST_P(MediaActionTest, MediaOfAPanelThatGoesStopOrPlayOnWithoutIt) {
    Samples sound;
    Write("SPIN.ANI", Animation(10, 10, sound));
    const Samples chime = Tone(6000, 3);
    Write("CHIME.WAV", Wave(chime));
    {
        auto panel = std::make_unique<TestOwner>();
        auto* play = Load<PlayPics>("PlayPics", PicsRecord("SPIN", 1, 0, -1, 0, 1), panel.get());
        ASSERT_NE(play, nullptr);
        play->Execute();
        for (int i = 0; i < 30; ++i)
            Step();
        ASSERT_EQ(play->IsRunning(), 1);
        m_Actions.clear();
        panel.reset();
        for (int i = 0; i < 30; ++i)
            Step();
        EXPECT_EQ(AnyResourcePlaying(), 0);
    }
    auto panel = std::make_unique<TestOwner>();
    auto* wave = Load("PlayWavech", WaveRecord("CHIME", 1, 1, 1), panel.get());
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(wave->Start(), 1);
    Step();
    Step();
    ASSERT_EQ(wave->GetCurrentResource(), nullptr) << "the copy binds";
    QVCResource* resource = ResourceCache().GetFirst();
    ASSERT_NE(resource, nullptr);
    QVCAction* copy = resource->GetCurrentUser();
    ASSERT_TRUE(copy != nullptr && copy != wave);
    Watcher watcher;
    copy->WatchFinish(&watcher);
    m_Actions.clear();
    panel.reset();
    EXPECT_EQ(resource->IsPlaying(), 1);
    for (int i = 0; i < 200; ++i)
        Step();
    EXPECT_EQ(watcher.m_Heard, "finish ");
    EXPECT_EQ(AnyResourcePlaying(), 0);
    const Samples heard = Heard();
    ASSERT_GE(heard.size(), chime.size());
    const Samples end(heard.end() - static_cast<std::ptrdiff_t>(chime.size()), heard.end());
    EXPECT_TRUE(end == chime) << "the whole sound, after the animation's: " << Parting(end, chime);
}

} // namespace
