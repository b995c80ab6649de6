#include "platform/sdl/sdl_audio.h"

#include "platform/kernel/shared_library.h"
#include "platform/sdl/sdl_library.h"

namespace plat {

namespace {
// More than this waiting means the device's clock runs slower than ours: what waits is dropped, so that
// sound stays with the pictures.
constexpr u32 kMostQueuedMs = 400;

// ALSA's library prints its own lines on standard error while it looks for a device that is not there; the
// program says in one line that there is no sound. Its messages go to a handler that keeps them to itself.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);
AlsaSetErrorHandler g_SetAlsaErrorHandler = nullptr;

void KeepAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

bool ResolveAlsa(SharedLibraries& libraries, std::string* error) {
    return libraries.Find(0, "snd_lib_error_set_handler", &g_SetAlsaErrorHandler, error);
}

// Where SDL has no ALSA library to use, there is nothing to quiet.
void QuietAlsa() {
    static auto* alsa = new SharedLibraries{"libasound.so.2"};
    if (alsa->Load(ResolveAlsa, nullptr)) g_SetAlsaErrorHandler(KeepAlsaMessage);
}
} // namespace

SdlAudioSink::~SdlAudioSink() {
    Close();
}

bool SdlAudioSink::Open(const AudioFormat& format) {
    Close();
    m_Format = format;
    std::string why;
    m_Sdl = LoadSdlLibrary(&why);
    if (!m_Sdl) {
        m_Error = "cannot load SDL: " + why;
        return false;
    }
    QuietAlsa();
    if (m_Sdl->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        m_Error = m_Sdl->SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format.rate);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = 512;
    SDL_AudioSpec have{};
    m_Device = m_Sdl->SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_Device == 0) {
        m_Error = m_Sdl->SDL_GetError();
        m_Sdl->SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    m_Sdl->SDL_PauseAudioDevice(m_Device, 0);
    return true;
}

void SdlAudioSink::Close() {
    if (m_Device == 0) return;
    m_Sdl->SDL_CloseAudioDevice(m_Device);
    m_Device = 0;
    m_Sdl->SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioSink::Write(const i16* samples, u32 frames) {
    if (m_Device == 0 || frames == 0) return;
    const u32 frameBytes = 2u * m_Format.channels;
    if (m_Sdl->SDL_GetQueuedAudioSize(m_Device) > m_Format.rate * frameBytes / 1000 * kMostQueuedMs)
        m_Sdl->SDL_ClearQueuedAudio(m_Device);
    m_Sdl->SDL_QueueAudio(m_Device, samples, frames * frameBytes);
}

u32 SdlAudioSink::Queued() const {
    return m_Device ? m_Sdl->SDL_GetQueuedAudioSize(m_Device) : 0;
}

} // namespace plat
