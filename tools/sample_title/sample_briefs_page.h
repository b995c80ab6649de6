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
// The town crier's button, beside the list, and the note of what he cried, shown by his button (his cry
// lasts a second).
inline constexpr Area kBriefsCrier{kContentLeft + 380, kContentTop + 20, kContentLeft + 500, kContentTop + 64};
inline constexpr Area kBriefsCrierNote{kContentLeft + 380, kContentTop + 72, kContentLeft + 500, kContentTop + 116};

} // namespace sampletitle
