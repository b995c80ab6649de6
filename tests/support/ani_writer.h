#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace testsupport {

// Picture-animation files: a header, the sound format, then frames of sound and run-length coded picture.
struct AniFrameSpec {
    std::vector<std::uint8_t> sound;
    std::uint16_t left = 0, top = 0, right = 0, bottom = 0;
    std::uint32_t draw = 1;
    std::vector<std::uint8_t> picture; // already coded (see RlePicture)
    std::int64_t soundSize = -1;       // the sizes written; -1: those of the data
    std::int64_t pictureSize = -1;
};

struct AniSpec {
    std::uint16_t version = 1;
    std::int64_t frameCount = -1; // -1: the frames given less the lead-in frames
    std::uint16_t framesPerSecond = 10;
    std::uint16_t leadInSeconds = 0;
    std::uint16_t rectA[4] = {}, rectB[4] = {}; // written for version 2
    std::vector<std::uint8_t> format;           // a WAVEFORMATEX (see WriteWaveFormat)
    std::vector<AniFrameSpec> frames;
};
std::vector<std::uint8_t> WriteAni(const AniSpec& spec);

// The byte run-length code of animation pictures: bit 7 set, (c & 0x7F) literal bytes follow; clear, the
// next byte repeats c times.
std::vector<std::uint8_t> RleEncode(const std::vector<std::uint8_t>& pixels);
// A picture of width x height pixels, rows from the top, each row widened to an even width with pad and
// coded on its own.
std::vector<std::uint8_t> RlePicture(int width, int height,
                                     const std::function<std::uint8_t(int x, int y)>& pixel,
                                     std::uint8_t pad = 0);
// The same picture coded as one stream whose runs go on across the rows, as the decoder of rows with a
// 2-byte skip reads it (a repeat run that fills a row covers the skip as well); an odd width is widened by
// each row's last pixel.
std::vector<std::uint8_t> RleRowsPicture(int width, int height,
                                         const std::function<std::uint8_t(int x, int y)>& pixel);

} // namespace testsupport
