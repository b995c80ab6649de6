#include "graphics/offscreen_slate.h"
#include "media/ani_decoder.h"
#include "media/wave_decoder.h"
#include "picture_fuzz.h"

// Arbitrary bytes as a picture animation, every frame read and converted as the animation resource plays
// it (sound into a block of the playing size, picture into the frame's bitmap), plain and laid over a
// target slate, as waveOut and DirectSound play it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    picturefuzz::Start();
    static QVCOffscreenSlate* target = new QVCOffscreenSlate(64, 48);
    for (bool directSound : {false, true}) {
        SetWaveUsesDirectSound(directSound);
        testsupport::MemoryStream stream(data, size);
        QVCAniDecoder decoder(&stream);
        if (decoder.Open() != 0) continue;
        QVCPoint origin;
        QVCRect rect;
        for (u16 id = 516; id <= 541; ++id) {
            void* out = id == kInfoAniOrigin                         ? static_cast<void*>(&origin)
                        : id == kInfoAniRectA || id == kInfoAniRectB ? static_cast<void*>(&rect)
                                                                     : nullptr;
            decoder.GetInfo(id, out);
        }
        QVCAniFrameConverter converter;
        if (converter.Begin(&decoder) != 0) continue;
        const i32 overlay = directSound ? 0 : kAniNoOverlay;
        decoder.SetInfo(kInfoAniEndValue, reinterpret_cast<std::uintptr_t>(&overlay));
        decoder.SetInfo(kInfoAniSlate, reinterpret_cast<std::uintptr_t>(static_cast<QVCSlate*>(target)));
        const u32 items = static_cast<u32>(decoder.GetInfo(kInfoItemCount, nullptr));
        QVCGlobalBlock sound(kItemSoundBlock,
                             decoder.GetBlockSize(0) < (1u << 20) ? decoder.GetBlockSize(0) : 0);
        QVCAnimFrame frame;
        frame.m_SoundBlock = &sound;
        QVCMovableBlock source(0, 0);
        for (u32 n = 0; n < items && n < 64; ++n) {
            decoder.GetItemInfo(0, kInfoBounds, &rect);
            sound.Resize(decoder.GetBlockSize(0) < (1u << 20) ? decoder.GetBlockSize(0) : 0);
            decoder.GetItemInfo(n + 1, kInfoAniDraw, nullptr);
            if (decoder.ReadItem(&source) != 0) break;
            converter.Convert(AniTag(), &decoder, &source, &frame);
        }
        decoder.SeekBlock(items / 2);
        converter.End(&decoder);
    }
    SetWaveUsesDirectSound(false);
    return 0;
}
