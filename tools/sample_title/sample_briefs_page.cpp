// The Briefs page: the news in brief, items with their texts and link buttons.

#include "sample_pages.h"

namespace sampletitle {

void AddBriefsNames(testsupport::TitleFileDescription&) {}

void AddBriefsPage(PageBuild&) {}

bool WriteBriefsFiles(const std::string&, std::string*) { return true; }

} // namespace sampletitle
