#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

// An AVI of width x height MS RLE frames at 10 frames a second, with an index: the left half of every
// frame is pure red, the right half pure green (palette indexes 10 and 20).
std::string WriteRleAvi(int width, int height, int frames);

} // namespace testsupport
