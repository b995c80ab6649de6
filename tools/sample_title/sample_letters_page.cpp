// The Letters page: a letter to the editor typed into a field, beside a text that scrolls.

#include "sample_pages.h"

namespace sampletitle {

void AddLettersNames(testsupport::TitleFileDescription&) {}

void AddLettersPage(PageBuild&) {}

bool WriteLettersFiles(const std::string&, std::string*) { return true; }

} // namespace sampletitle
