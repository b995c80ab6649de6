// The Games page: sprites that move, collide and can be dragged.

#include "sample_pages.h"

namespace sampletitle {

void AddGamesNames(testsupport::TitleFileDescription&) {}

void AddGamesPage(PageBuild&) {}

bool WriteGamesFiles(const std::string&, std::string*) { return true; }

} // namespace sampletitle
