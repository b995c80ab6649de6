// The Search page: the query, its settings and the results.

#include "sample_pages.h"

namespace sampletitle {

void AddSearchNames(testsupport::TitleFileDescription&) {}

void AddSearchPage(PageBuild&) {}

bool WriteSearchFiles(const std::string&, std::string*) { return true; }

} // namespace sampletitle
