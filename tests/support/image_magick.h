#pragma once

#include "picture_writer.h"

#include <functional>
#include <string>
#include <vector>

// Fixtures made by ImageMagick's convert, and other programs run as the tests' peers.
namespace testsupport {

// Runs a program (its full path, then its arguments) with its standard output into the host file; true
// when it exits with 0.
bool RunProgram(const std::vector<std::string>& args, const std::string& outputPath);

// ImageMagick's own convert (its full path), or empty when the build found none.
std::string ConvertProgram();

// An uncompressed 8-bit BMP that ImageMagick writes with an information header of 40, 108 or 124 bytes, of
// a picture of at most 256 different colours, made in the host folder; empty when convert fails.
Bytes ImageMagickBmp(const std::string& folder, int headerSize, int width, int height,
                     const std::function<Rgb(int x, int y)>& colour);

} // namespace testsupport
