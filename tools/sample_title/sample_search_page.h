#pragma once

// Where the Search page's parts lie in its content panel, for the tests and the tour.

#include "sample_title.h"
#include "title_file_writer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

// The named style sheet of the search screens' lists: the hit list's words and the results' headlines in the
// title's serif face.
inline constexpr const char* kSearchSheet = "srchlist";
// The style of the results' rows: the search index sets each row's text in its tag.
inline constexpr const char* kResultRowStyle = "qresult";
const std::vector<std::pair<std::string, std::string>>& SearchStyleSheets();

// The records of the search screens' objects, each with its id as its window number: an object with its
// class's record, a collage of a data manager and an arrangement, and a group collage of a collage and its
// buttons.
std::vector<std::uint8_t> SearchObject(const Area& a, std::int16_t id, const std::vector<std::uint8_t>& tail,
                                       bool headers, const std::vector<testsupport::HandlerRecord>& handlers = {});
std::vector<std::uint8_t> SearchList(const Area& a, std::int16_t id, const char* manager, const char* arrangement,
                                     const std::vector<std::uint8_t>& part, bool headers);
std::vector<std::uint8_t> SearchGroup(const Area& a, std::int16_t id, std::int16_t collage,
                                      const std::vector<std::int16_t>& buttons, bool headers);

} // namespace sampletitle
