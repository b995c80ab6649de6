#pragma once

// Where the Index page's outline lies, for the tests and the tour; and the title's index entries.

#include "sample_title.h"
#include "title_part_writer.h"

#include <string>
#include <vector>

namespace sampletitle {

// The outline, in the main window's client area: rows of 15 pixels, one pixel apart.
inline constexpr Area kIndexList{kContentLeft + 20, kContentTop + 20, kContentLeft + 260, kContentTop + 340};
inline constexpr int kIndexRowHeight = 15, kIndexRowStep = kIndexRowHeight + 1, kIndexIndent = 14;
// The middle of a row's text.
inline constexpr int IndexRowX() { return kIndexList.m_Left + 60; }
inline constexpr int IndexRowY(int row) { return kIndexList.m_Top + kIndexRowStep * row + kIndexRowStep / 2; }
// Under the top heading "Index": the sections of the paper, each with its subjects in alphabetical order
// (the sport under a sub-heading "Football" as well), then the front page. Each entry's id is its page's
// place.
std::vector<testsupport::IndexEntryRecord> IndexEntries();
// The named style sheet of the rows: headings and subjects.
inline constexpr const char* kIndexSheet = "index";
std::string IndexStyleSheet();

} // namespace sampletitle
