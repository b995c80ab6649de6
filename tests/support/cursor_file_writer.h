#pragma once

// Cursor files (".cur", the form of the program's cursor resources): a directory of one entry, then the
// picture as a bitmap information header, its colour table, the colour rows and the mask rows, bottom-up.

#include <cstdint>
#include <vector>

namespace testsupport {

// A cursor of the size and bits per pixel (1, 4, 8, 24 or 32) with its hot spot; the colours run in
// diagonal stripes from the last index of the depth down, and the mask makes the top-left corner
// see-through. The colour table holds tableColours entries (-1: as many as the depth has), and the header
// says so.
std::vector<std::uint8_t> CursorFileBytes(int width, int height, int bits, int hotX, int hotY, int tableColours = -1);

} // namespace testsupport
