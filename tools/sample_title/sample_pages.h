#pragma once

// The pages after the sports page, each built in a file of its own: the Stories page (sample_stories_page.cpp),
// the Letters page (sample_letters_page.cpp), the Games page (sample_games_page.cpp) and the Gallery page
// (sample_gallery_page.cpp); and the title's screens of the masthead's section buttons: the News page
// (sample_news_page.cpp), the Briefs page (sample_briefs_page.cpp), the Index page (sample_index_page.cpp) and
// the Search page (sample_search_page.cpp).
//
// Each page file gives three functions: its names, added to the title's name tables in its own range of ids
// (Stories 20-29, Letters 30-39, Games 40-49, Gallery 50-59, the Science page's extras 60-69, News 70-79,
// Briefs 80-89, Index 90-99, Search 100-109, in every table);
// its objects, added to its content panel (ids from 100); and its files, written into the CD folder (pictures
// go into "PICS", where the pages find them by name without extension). The bottom-right corner of the
// content panel (x >= 470 and y >= 370 in the panel) stays the page's colour: the tests tell the page shown by it.

#include "sample_common.h"

#include <string>
#include <vector>

namespace sampletitle {

struct PageBuild {
    testsupport::TitleFileDescription& m_Title;
    testsupport::PanelRecord& m_Content;
    bool m_Headers;
    // The content panel's type (an id of the panel-type table); a page may make it another than "display".
    std::uint16_t m_ContentPanelType = 1;
    // The page's own handlers: they run for the events of every object on the page.
    std::vector<testsupport::HandlerRecord> m_PageHandlers = {};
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
// The record of the title's sprite pool: the Games page's idlers.
std::vector<std::uint8_t> GamesSpritePool(testsupport::TitleFileDescription& title);

void AddGalleryNames(testsupport::TitleFileDescription& title);
void AddGalleryPage(PageBuild& page);
bool WriteGalleryFiles(const std::string& cdFolder, std::string* error);

void AddNewsNames(testsupport::TitleFileDescription& title);
// The news screen on a page (kNewsPage or a page of the review's other stories, sample_news_page.h).
void AddNewsPage(PageBuild& page, int screen);
bool WriteNewsFiles(const std::string& cdFolder, std::string* error);

void AddBriefsNames(testsupport::TitleFileDescription& title);
void AddBriefsPage(PageBuild& page);
bool WriteBriefsFiles(const std::string& cdFolder, std::string* error);

void AddIndexNames(testsupport::TitleFileDescription& title);
void AddIndexPage(PageBuild& page);
bool WriteIndexFiles(const std::string& cdFolder, std::string* error);

void AddSearchNames(testsupport::TitleFileDescription& title);
void AddSearchPage(PageBuild& page);
bool WriteSearchFiles(const std::string& cdFolder, std::string* error);

} // namespace sampletitle
