// The Stories page: a story of the title's ".STR" file laid out with a named style sheet.

#include "sample_pages.h"

namespace sampletitle {

void AddStoriesNames(testsupport::TitleFileDescription&) {}

void AddStoriesPage(PageBuild&) {}

bool WriteStoriesFiles(const std::string&, std::string*) { return true; }

} // namespace sampletitle
