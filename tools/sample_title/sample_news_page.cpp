// The News page: a news screen, its story columns with their links.

#include "sample_pages.h"

namespace sampletitle {

void AddNewsNames(testsupport::TitleFileDescription&) {}

void AddNewsPage(PageBuild&) {}

bool WriteNewsFiles(const std::string&, std::string*) { return true; }

} // namespace sampletitle
