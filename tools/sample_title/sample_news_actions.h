#pragma once

// The News page's Print and Copy buttons: the title action prints the page as a picture, and copies its
// picture and then its text columns (when it has some) to the clipboard.

#include "sample_pages.h"

namespace sampletitle {

// Main-window areas of the buttons.
inline constexpr Area kNewsPrintButton{kContentLeft + 344, kContentTop + 262, kContentLeft + 418, kContentTop + 288};
inline constexpr Area kNewsCopyButton{kContentLeft + 426, kContentTop + 262, kContentLeft + 500, kContentTop + 288};

// Adds the action's name (News range) and the two buttons to the page (the first news screen's).
void AddNewsActions(PageBuild& page);
bool WriteNewsActionFiles(const std::string& cdFolder, std::string* error);

} // namespace sampletitle
