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

} // namespace testsupport
