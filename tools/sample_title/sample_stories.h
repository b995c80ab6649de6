#pragma once

// The Stories page: a feature story stored as SGML in a ".STR" file of the title's CD, shown in the
// title's story column ("STextColumn") with the named style sheet "features", its two pictures from the
// CD's "PICS" folder, a link to the World page and a text scroll bar.

#include <cstdint>
#include <string>
#include <vector>

namespace sampletitle {

inline constexpr const char* kFeatureFile = "\\TEXT\\FEATURES"; // from the CD's root, without its extension
inline constexpr const char* kFeatureSheet = "features";
// The column's view in the content panel, and its scroll bar right of it.
inline constexpr int kStoryLeft = 10, kStoryTop = 8, kStoryRight = 440, kStoryBottom = 366;
inline constexpr int kStoryBarLeft = 444;
inline constexpr std::int16_t kStoryColumnId = 100, kStoryBarId = 101;
// The linked words of the story, and the page they lead to.
inline constexpr const char* kStoryLink = "the World page";
// Where the tour clicks the link with the story at its top, in the main window's client area.
struct StoryPoint {
    int x, y;
};
inline constexpr StoryPoint kStoryLinkClient{190, 86};
// The story's pictures, by name in "PICS" (without extension).
inline constexpr const char* kStoryPictures[2] = {"BRIDGE", "QUAY"};

// The buffers of the features file; the page shows the first.
const std::vector<std::string>& FeatureStories();

} // namespace sampletitle
