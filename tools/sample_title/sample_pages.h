#pragma once

// The pages after the sports page, each built in a file of its own: the Stories page (sample_stories_page.cpp),
// the Letters page (sample_letters_page.cpp), the Games page (sample_games_page.cpp) and the Gallery page
// (sample_gallery_page.cpp).
//
// Each page file gives three functions: its names, added to the title's name tables in its own range of ids
// (Stories 20-29, Letters 30-39, Games 40-49, Gallery 50-59, the Science page's extras 60-69, in every table);
// its objects, added to its content panel (ids from 100); and its files, written into the CD folder (pictures
// go into "PICS", where the pages find them by name without extension). The bottom-right corner of the
// content panel (x >= 470 and y >= 370 in the panel) stays the page's colour: the tests tell the page shown by it.

#include "sample_common.h"

#include <string>

namespace sampletitle {

struct PageBuild {
    testsupport::TitleFileDescription& m_Title;
    testsupport::PanelRecord& m_Content;
    bool m_Headers;
};

void AddStoriesNames(testsupport::TitleFileDescription& title);
void AddStoriesPage(PageBuild& page);
bool WriteStoriesFiles(const std::string& cdFolder, std::string* error);

void AddLettersNames(testsupport::TitleFileDescription& title);
void AddLettersPage(PageBuild& page);
bool WriteLettersFiles(const std::string& cdFolder, std::string* error);

void AddGamesNames(testsupport::TitleFileDescription& title);
void AddGamesPage(PageBuild& page);
bool WriteGamesFiles(const std::string& cdFolder, std::string* error);

void AddGalleryNames(testsupport::TitleFileDescription& title);
void AddGalleryPage(PageBuild& page);
bool WriteGalleryFiles(const std::string& cdFolder, std::string* error);

} // namespace sampletitle
