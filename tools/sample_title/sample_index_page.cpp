// The Index page: the title's index as an outline that leads to its places.

#include "sample_pages.h"

namespace sampletitle {

void AddIndexNames(testsupport::TitleFileDescription&) {}

void AddIndexPage(PageBuild&) {}

bool WriteIndexFiles(const std::string&, std::string*) { return true; }

} // namespace sampletitle
