#pragma once

#include "platform/audio/audio.h"

#include <string>

// The sound device for people: the mixed sound queued to SDL's default audio output.
namespace plat {

struct SdlLibrary;

class SdlAudioSink final : public AudioSink {
public:
    SdlAudioSink() = default;
    ~SdlAudioSink() override;
    SdlAudioSink(const SdlAudioSink&) = delete;
    SdlAudioSink& operator=(const SdlAudioSink&) = delete;

    const char* Name() const override { return "sdl"; }
    bool Open(const AudioFormat& format) override;
    void Close() override;
    void Write(const i16* samples, u32 frames) override;

    const std::string& Error() const { return m_Error; }
    // Bytes waiting in SDL's queue.
    u32 Queued() const;

private:
    const SdlLibrary* m_Sdl = nullptr; // once loaded, for good
    u32 m_Device = 0;
    AudioFormat m_Format;
    std::string m_Error;
};

} // namespace plat
