#pragma once

// Writers of the generic components' own record parts (after the display-object part).

#include "record_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct CollageRecord {
    std::uint8_t red = 0, green = 0, blue = 0;
    std::uint16_t horizontal = 0;
    std::string dataManager = "standard";
    std::string arrangement = "standard";
    std::vector<std::uint8_t> dataManagerPart; // the data manager's own data
    std::vector<std::uint8_t> arrangementPart; // the arrangement's own data
};
std::vector<std::uint8_t> CollageTail(const CollageRecord& r);
// A collage of a "PictureList": the pictures of the names, unit pixels each along the axis.
CollageRecord PictureListCollage(std::int16_t unit, const std::vector<std::string>& names);

// The scroll bar's record after the display-object part: the scrolling thing's part, then the bar's own.
struct ScrollBarRecord {
    std::uint16_t linked = 0;
    std::int16_t partner = 0;
    std::int32_t minimum = 0, maximum = 100, start = 0;
    std::int16_t names[12] = {}; // string-table indexes, 0 for none
    std::int16_t a = 1, b = 1, c = 1, d = 1;
    std::uint16_t notifyWhileDragging = 1;
    std::uint32_t page = 10;
};
std::vector<std::uint8_t> ScrollBarTail(const ScrollBarRecord& r, bool classHeaders = false);

} // namespace testsupport
