#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// The palette indexes of the MS RLE clips' colours.
inline constexpr std::uint8_t kRleRed = 10, kRleGreen = 20, kRleWhite = 30;

// An AVI of width x height MS RLE frames at 10 frames a second, with an index: every frame is the picture
// of rows (height rows from the top, width palette indexes each); the palette's colours are 0xRRGGBB.
std::string WriteRleAvi(int width, int height, int frames, const std::vector<std::uint32_t>& palette,
                        const std::vector<std::vector<std::uint8_t>>& rows);
// The left half of every frame pure red, the right half pure green.
std::string WriteRleAvi(int width, int height, int frames);
// The same with a white bar of barWidth pixels across the frame's height, at barLeft in the first frame
// and step pixels further right in each next one.
std::string WriteMovingBarAvi(int width, int height, int frames, int barLeft, int barWidth, int step);
// A film: an AVI of width x height MS RLE frames at fps frames a second, every frame a key frame, each the
// picture of its rows as above.
using RleFrame = std::vector<std::vector<std::uint8_t>>;
std::string WriteRleFilm(int width, int height, int fps, const std::vector<std::uint32_t>& palette,
                         const std::vector<RleFrame>& frames);

} // namespace testsupport
