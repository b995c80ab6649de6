#include "media/ms_adpcm.h"
#include "media/wave_decoder.h"
#include "memory_stream.h"

#include <cstring>

// Arbitrary bytes as a WAVE file, read block by block and converted as waveOut and DirectSound play them;
// and as an MS ADPCM format record followed by blocks.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (bool directSound : {false, true}) {
        SetWaveUsesDirectSound(directSound);
        testsupport::MemoryStream stream(data, size);
        QVCWaveDecoder decoder(&stream);
        if (decoder.Open() != 0) continue;
        for (u16 id = 515; id <= 527; ++id)
            decoder.GetInfo(id, nullptr);
        QVCAcmConverter converter;
        if (converter.Begin(&decoder) != 0) continue;
        const u32 blocks = static_cast<u32>(decoder.GetInfo(271, nullptr));
        // Blocks of more than 1 MB (over 5 s of 48 kHz 16-bit stereo) are passed over: runs stay quick.
        const u32 sourceSize = static_cast<u32>(decoder.GetItemInfo(0, 261, nullptr));
        const u32 targetSize = decoder.GetBlockSize(0);
        const bool small = sourceSize <= (1u << 20) && targetSize <= (1u << 20);
        for (u32 n = 1; small && n <= blocks + 1 && n <= 64; ++n) {
            QVCGlobalBlock source(kItemSoundBlock, sourceSize);
            QVCGlobalBlock target(kItemSoundBlock, targetSize);
            if (source.GetError() != 0 || target.GetError() != 0) break;
            if (n % 2 == 0) {
                // As a source whose stream holds the file in memory: the block is used where it lies.
                u32 at = 0, bytes = 0;
                if (decoder.GetItemPlace(&at, &bytes) != 0) break;
                if (u64{at} + bytes > size || bytes > sourceSize) __builtin_trap();
                QVCGlobalBlock view(kItemSoundBlock, bytes);
                if (view.GetError() != 0 || decoder.PassItem(&view) != 0) break;
                {
                    QVCBlockLock lock(&view);
                    if (bytes > 0) std::memcpy(lock.GetData(), data + at, bytes);
                }
                converter.Convert(QVCMediaTag("PCM"), &decoder, &view, &target);
                continue;
            }
            if (decoder.ReadItemAt(n, &source) != 0) break;
            converter.Convert(QVCMediaTag("PCM"), &decoder, &source, &target);
        }
        converter.End(&decoder);
    }
    SetWaveUsesDirectSound(false);

    QVCAdpcmFormat format;
    const u32 length = size < 1024 ? static_cast<u32>(size) : 1024;
    if (size >= 2 && ReadAdpcmFormat(data + 2, length - 2, format)) {
        const u32 skip = data[0] | (data[1] << 8);
        if (skip < size) {
            std::vector<u8> out(4096);
            u32 produced = 0;
            DecodeMsAdpcm(format, data + skip, static_cast<u32>(size - skip), out.data(), 4096,
                          data[0] & 1 ? 8 : 16, produced);
            // As the wave mapper decodes a header: into exactly the room the blocks need.
            const u32 bytes = static_cast<u32>(size - skip);
            std::vector<u8> mapped(plat::MsAdpcmDecodedSize(format, bytes));
            if (plat::DecodeMsAdpcmBlocks(format, data + skip, bytes, mapped.data(),
                                          static_cast<u32>(mapped.size()), 16, produced) &&
                produced != mapped.size())
                __builtin_trap();
        }
    }
    return 0;
}
