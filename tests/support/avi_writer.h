#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// An AVI of width x height MS RLE frames at 10 frames a second, with an index: every frame is the picture
// of rows (height rows from the top, width palette indexes each); the palette's colours are 0xRRGGBB.
std::string WriteRleAvi(int width, int height, int frames, const std::vector<std::uint32_t>& palette,
                        const std::vector<std::vector<std::uint8_t>>& rows);
// The left half of every frame pure red, the right half pure green (palette indexes 10 and 20).
std::string WriteRleAvi(int width, int height, int frames);

} // namespace testsupport
