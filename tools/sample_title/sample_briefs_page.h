#pragma once

// Where the Briefs page shows its news in brief, in the main window's client area.

#include "sample_title.h"

namespace sampletitle {

// The list of briefs: four items, each its text with two link buttons at its right edge.
inline constexpr Area kBriefsList{kContentLeft + 20, kContentTop + 20, kContentLeft + 360, kContentTop + 350};
inline constexpr int kBriefCount = 4;
// The id of the brief that the third brief's right button leads to (the fourth); its style then is
// "briefsH".
inline constexpr std::int16_t kBriefIdBase = 81, kLinkedBriefId = kBriefIdBase + 3;

} // namespace sampletitle
