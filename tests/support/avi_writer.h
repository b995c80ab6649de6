#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// An AVI of width x height MS RLE frames at 10 frames a second, with an index: every row of every frame
// holds the palette indexes of row (width of them); the palette's colours are 0xRRGGBB.
std::string WriteRleAvi(int width, int height, int frames, const std::vector<std::uint32_t>& palette,
                        const std::vector<std::uint8_t>& row);
// The left half of every frame pure red, the right half pure green (palette indexes 10 and 20).
std::string WriteRleAvi(int width, int height, int frames);

} // namespace testsupport
