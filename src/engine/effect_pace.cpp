/*
 * Turns a step count and a time per step into one duration, and measures progress by the clock or
 * by the frames waited, whichever is further.
 */
#include "engine/effect_pace.h"

#include "foundation/system_services.h"
#include "media/wave_channel.h"
#include "platform/window/window_manager.h"

#include <algorithm>

QVCEffectPace::QVCEffectPace(i32 steps, u32 stepMs)
    : m_Steps(std::max(steps, 1)), m_Start(plat::GetTickCount()) {
    const u64 n = static_cast<u64>(m_Steps);
    const u64 asked = n * stepMs;
    // Only the frame-based time is capped: 100 steps of 0 ms last 1000 ms, not 1600, while 100
    // steps of 20 ms keep their 2000.
    const u64 frames = std::min<u64>(n * kFrameMs, kLongestMs);
    m_Duration = static_cast<u32>(std::min<u64>(std::max(asked, frames), 0xFFFFFFFFu));
}

u32 QVCEffectPace::Elapsed() const {
    return std::max(plat::GetTickCount() - m_Start, m_Frames * kFrameMs);
}

bool QVCEffectPace::IsDue(i32 step) const {
    if (step <= 1) return true;
    // With 4 steps in 1000 ms, step 3 is due at 2 * 1000 / 4 = 500 ms.
    const u64 due = static_cast<u64>(step - 1) * m_Duration / static_cast<u64>(m_Steps);
    return Elapsed() >= due;
}

void WaitFrameServingSound() {
    ServiceSoundChannels();
    plat::Message m;
    if (plat::PeekMessage(&m, plat::kNoWindow, plat::MM_WOM_DONE, plat::MM_WOM_DONE, plat::PM_REMOVE))
        OnWaveOutMessage(m.message, static_cast<plat::WaveOutHandle>(m.wParam), reinterpret_cast<plat::WaveHdr*>(m.lParam));
    plat::WaitForNextFrame();
}
