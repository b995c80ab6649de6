/*
 * Plays sound through SDL's audio sink, first directly and then through the mixer with a looping
 * DirectSound buffer. The driver variable has to be set before the sink opens, and the sink must
 * outlive StopAudio, since StartAudio is given its address.
 */
#include "platform/audio/audio.h"
#include "platform/sdl/sdl_audio.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace plat;

namespace {

// SDL's dummy driver takes the sound at its real rate without a sound card.
TEST(SdlAudio, TheMixedSoundReachesSdlsQueue) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlAudioSink sink;
    AudioFormat format;
    ASSERT_TRUE(sink.Open(format)) << sink.Error();
    // Two samples to a frame, so 2205 frames take 4410 values.
    std::vector<i16> silence(2 * 2205, 0);
    sink.Write(silence.data(), 2205);
    sink.Close();
    EXPECT_EQ(sink.Queued(), 0u);

    // Through the device, on the real clock.
    ASSERT_TRUE(StartAudio({&sink, format, nullptr}));
    DirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    const WaveFormatEx pcm{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    DsBufferDesc desc;
    desc.dwFlags = DSBCAPS_CTRLVOLUME;
    // One second of sound at 22050 two-byte samples, so the play position cannot wrap to 0 during
    // the 60 ms sleep.
    desc.dwBufferBytes = 44100;
    desc.lpwfxFormat = &pcm;
    DirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    u32 play = 0;
    u32 write = 0;
    EXPECT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_GT(play, 0u);
    ds->Release();
    StopAudio();
}

} // namespace
