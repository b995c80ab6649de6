// The Gallery page: a collage of pictures with a scroll bar, and a radio group choosing its arrangement.

#include "sample_pages.h"

namespace sampletitle {

void AddGalleryNames(testsupport::TitleFileDescription&) {}

void AddGalleryPage(PageBuild&) {}

bool WriteGalleryFiles(const std::string&, std::string*) { return true; }

} // namespace sampletitle
