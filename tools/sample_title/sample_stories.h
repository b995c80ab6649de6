#pragma once

// The Stories page: a feature story stored as SGML in a ".STR" file of the title's CD, laid out in two
// columns with the title's named style sheet "features" by a display object of the sample ("StoryColumn").

#include <cstdint>
#include <string>
#include <vector>

class QVCDisplayObject;
class QVCText;

namespace sampletitle {

inline constexpr const char* kFeatureFile = "TEXT\\FEATURES"; // on the CD, without its extension
inline constexpr const char* kFeatureSheet = "features";
// The column in the content panel: its rectangle, columns and gap.
inline constexpr int kStoryLeft = 10, kStoryTop = 8, kStoryRight = 460, kStoryBottom = 366;
inline constexpr int kStoryColumns = 2, kStoryGap = 20;
inline constexpr std::int16_t kStoryColumnId = 100;

// The buffers of the features file; the page shows the first.
const std::vector<std::string>& FeatureStories();
// The laid-out text of a story column; null for any other object.
QVCText* StoryColumnText(QVCDisplayObject* object);

} // namespace sampletitle
