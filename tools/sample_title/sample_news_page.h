#pragma once

// The News page: three story columns side by side in the content panel, laid out with the news sheet from
// the stories of "NEWS.STR" in the page's folder. The third story opens with a link to the sports page.

#include "sample_title.h"

#include <string>
#include <utility>
#include <vector>

namespace sampletitle {

inline constexpr const char* kNewsFile = "NEWS"; // in the page's folder ("PICS"), without its extension
inline constexpr const char* kNewsSheet = "newscols";
inline constexpr int kNewsColumns = 3;
inline constexpr int kNewsColumnWidth = 145, kNewsColumnGap = 10, kNewsColumnTop = 12;
// The first column's window number; the others follow.
inline constexpr int kNewsColumnWindow = 170;
// The columns' left edges in the content panel.
inline constexpr int NewsColumnLeft(int i) { return 10 + i * (kNewsColumnWidth + kNewsColumnGap); }
// The link that opens the third story, in the main window's client area: its first letters.
inline constexpr Area kNewsLink{kContentLeft + NewsColumnLeft(2) + 2, kContentTop + kNewsColumnTop + 3,
                                kContentLeft + NewsColumnLeft(2) + 14, kContentTop + kNewsColumnTop + 9};
inline constexpr int kNewsLinkPage = kSportsPage;

const std::vector<std::string>& NewsStories();
// The sheet of the news columns: the stories' styles and a red "link".
std::string NewsStyleSheet();

} // namespace sampletitle
