#pragma once

// Where the Search page's parts lie in its content panel, for the tests and the tour.

#include "sample_title.h"

#include <cstdint>

namespace sampletitle {

inline constexpr Area kSearchField1{20, 20, 260, 40};
inline constexpr Area kSearchField2{20, 50, 260, 70};
inline constexpr Area kSearchButton{280, 20, 360, 44};
inline constexpr Area kSearchHits{20, 90, 200, 330};
inline constexpr Area kSearchResults{220, 90, 460, 330};
// Under the results, the button that follows the result selected; a search that finds nothing disables it.
inline constexpr Area kReadButton{220, 340, 340, 364};
enum : std::int16_t {
    kField1Id = 100,
    kField2Id,
    kSearchButtonId,
    kHitCollageId,
    kHitListId,
    kResultCollageId,
    kResultListId,
    kReadButtonId,
};

} // namespace sampletitle
