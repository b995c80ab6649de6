#pragma once

// The world, science and sports pages as a newspaper's section pages: a heading with the section's name and
// the story's headline, a caption under the section picture, and the story in two of the title's story
// columns ("STextColumn"), each column a buffer of the CD's sections file set with the named style sheet
// "section".

#include "sample_title.h"

#include <string>
#include <vector>

namespace sampletitle {

struct PageBuild;

inline constexpr const char* kSectionFile = "\\TEXT\\SECTIONS"; // from the CD's root, without its extension
inline constexpr const char* kSectionSheet = "section";

// The buffers of the sections file: the first and the second column of the world, science and sports pages
// in turn.
const std::vector<std::string>& SectionStories();
std::string SectionStyleSheet();
// The heading, the caption and the story's columns, added to a section page's content panel.
void AddSectionStory(PageBuild& build, int page);
// The front page's late news: a story column right of the picture whose file, "LATE", lies in the page's
// own folder (the CD's "PICS").
inline constexpr const char* kLateNewsFile = "LATE";
inline constexpr Area kLateNewsColumn{kContentLeft + 412, kContentTop + 100, kContentLeft + 502, kContentTop + 360};
std::string LateNewsStory();
void AddLateNews(PageBuild& build);
// The sections file, the late news file and the headings' and captions' pictures.
bool WriteSectionFiles(const std::string& cdFolder, std::string* error);

} // namespace sampletitle
