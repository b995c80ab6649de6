#include "graphics/offscreen_slate.h"
#include "media/ani_decoder.h"
#include "media/wave_decoder.h"
#include "picture_fuzz.h"

// Arbitrary bytes as a picture animation, its frames read by number and converted as the animation
// resource plays them (sound into a block of the playing size, picture into the frame's bitmap), plain and
// laid over a target slate, as waveOut and DirectSound play it.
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
        // A block holds no more than a frame of the file can: played as it stands, the bytes after one
        // frame header, in whole blocks of the format.
        const u32 blockSize = decoder.GetBlockSize(0);
        const auto* format = reinterpret_cast<const u8*>(decoder.GetInfo(kInfoWaveFileFormat, nullptr));
        if ((!directSound || (format[0] == 1 && format[1] == 0)) && blockSize > u64{size} + 0xffff)
            __builtin_trap();
        if (decoder.GetLeadInFramesHeld(0xffffffffu) > size / 28) __builtin_trap();
        QVCGlobalBlock sound(kItemSoundBlock, blockSize < (1u << 20) ? blockSize : 0);
        QVCAnimFrame frame;
        frame.m_SoundBlock = &sound;
        QVCMovableBlock source(0, 0);
        // The frames in order, with a step back to the first and on to the middle on the way, as seeks
        // take them.
        for (u32 n = 0, read = 0; n < items && read < 64; ++n, ++read) {
            decoder.GetItemInfo(0, kInfoBounds, &rect);
            sound.Resize(blockSize < (1u << 20) ? blockSize : 0);
            decoder.GetItemInfo(n + 1, kInfoAniDraw, nullptr);
            if (read == 5) n = 0;
            if (read == 8) n = items / 2;
            if (decoder.ReadItemAt(n, &source) != 0) break;
            converter.Convert(AniTag(), &decoder, &source, &frame);
        }
        decoder.SeekBlock(items / 2);
        converter.End(&decoder);
    }
    SetWaveUsesDirectSound(false);
    return 0;
}
