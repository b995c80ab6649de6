// The News page: a news screen, its story columns with their links.

#include "sample_news_actions.h"
#include "sample_pages.h"

namespace sampletitle {

void AddNewsNames(testsupport::TitleFileDescription&) {}

void AddNewsPage(PageBuild& page) { AddNewsActions(page); }

bool WriteNewsFiles(const std::string& cdFolder, std::string* error) { return WriteNewsActionFiles(cdFolder, error); }

} // namespace sampletitle
