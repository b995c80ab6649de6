#pragma once

// The news screens: one "NewsScreen" page a story of the title's news review, three sections of three
// periods each, and the two stories of the late news in the review's last section. A screen shows its
// section's name, the story's headline and its text with a picture and links in a scrolling story column,
// the news extra's rotating texts with their buttons, a "See also" box whose link marks its words on the
// page it leads to, along the bottom the news review bar: the story before, this one and the story after,
// each a picture and a headline; and below it the periods' ruler, marked at the story's period. The
// masthead's "News" button leads to the first story's screen (kNewsPage); the others follow the last of
// the title's screens.

#include "sample_common.h"
#include "sample_pages.h"
#include "title_part_writer.h"

#include <string>
#include <utility>
#include <vector>

namespace sampletitle {

inline constexpr int kNewsSections = 3, kNewsPeriods = 3, kNewsStories = kNewsSections * kNewsPeriods;
// After the periods' stories, the two of the "Late news", the review's last section, in one chapter; the
// second is the review's last story.
inline constexpr int kLateNewsStory = kNewsStories, kLateNewsStories = 2, kLateNewsSection = 13;
inline constexpr int kNewsScreens = kNewsStories + kLateNewsStories;
// The section of a story: i / 3 for the periods' stories (period i % 3).
inline constexpr int NewsSectionOf(int story) { return story >= kLateNewsStory ? kLateNewsSection : story / kNewsPeriods; }
// The screen of story i: the first is the News page, the others follow the search screen.
inline constexpr int kFirstNewsScreen = kLastPage + 1;
inline constexpr int kLastNewsScreen = kFirstNewsScreen + kNewsScreens - 2;
inline constexpr int NewsScreenPage(int story) { return story == 0 ? kNewsPage : kFirstNewsScreen + story - 1; }
// The story a page shows; -1 for a page that is no news screen.
inline constexpr int NewsStoryOf(int page) {
    return page == kNewsPage ? 0 : page >= kFirstNewsScreen && page <= kLastNewsScreen ? page - kFirstNewsScreen + 1 : -1;
}
// The story's code in the news review: section, period and story, each counted from 1 in two digits.
std::string NewsStoryCode(int story);
const char* NewsSectionName(int section);
// The headline of a story, as the review bar shows it.
const char* NewsHeadline(int story);
// The page name of a news screen.
std::string NewsScreenName(int page);

inline constexpr const char* kNewsFile = "NEWS"; // the stories, in the page's folder ("PICS"), without extension
// The named style sheet of the screens' story columns: a link is an "a" (or "link") in red.
inline constexpr const char* kNewsSheet = "newsstory";

// Where the screen's objects lie, in the content panel.
inline constexpr Area kNewsSectionTitle{12, 4, 330, 30};
inline constexpr Area kNewsHeadline{12, 36, 330, 88};
inline constexpr Area kNewsStoryView{12, 92, 312, 294};
inline constexpr int kNewsStoryBarLeft = 314;
inline constexpr Area kNewsExtraText{344, 54, 500, 128};
inline constexpr int kNewsExtraTexts = 3;
inline constexpr int kNewsExtraButtonTop = 132, kNewsExtraButtonSide = 48, kNewsExtraButtonHeight = 36;
inline constexpr int NewsExtraButtonLeft(int i) { return 344 + i * 54; }
inline constexpr Area kNewsSeeAlso{344, 180, 500, 254};
// The review bar's notes, above the news extra: around this story, or where the review begins in the bar,
// in dark blue.
inline constexpr Area kNewsReviewNote{344, 8, 500, 30};
// The periods' ruler, below the paper: a cell a period; under it a red mark that the bar's script puts under
// the period of the story that the story data gives.
inline constexpr Area kNewsPeriodRuler{12, 367, 462, 380};
inline constexpr int kNewsPeriodMarkTop = 380, kNewsPeriodMarkBottom = 384;
inline constexpr int kNewsPeriodWidth = (kNewsPeriodRuler.m_Right - kNewsPeriodRuler.m_Left) / kNewsPeriods;
const char* NewsPeriodName(int period);
// The review bar's slots: previous, this story, next.
inline constexpr int kNewsBarTop = 302, kNewsBarBottom = 366, kNewsSlotWidth = 150;
inline constexpr int NewsSlotLeft(int slot) { return 12 + slot * 160; }
inline constexpr int kNewsSlotPicture = 56, kNewsSlotPictureHeight = 42;
// In the main window's client area: a point of the first story's link once its column's bar has paged it
// down twice (a click on the bar below its thumb pages once), and that point of the bar.
inline constexpr Area kNewsStoryPageDown{kContentLeft + kNewsStoryBarLeft, kContentTop + 240, kContentLeft + kNewsStoryBarLeft + 16,
                                         kContentTop + 260};
inline constexpr int kNewsScrolledLinkX = 304, kNewsScrolledLinkY = 277;

// Window numbers of the screen's objects.
enum : std::int16_t {
    kNewsSectionWindow = 170,
    kNewsHeadlineWindow,
    kNewsStoryWindow,
    kNewsStoryBarWindow,
    kNewsSeeAlsoWindow,
    kNewsExtraWindow,
    kNewsBarWindow,
    kNewsPeriodMarkWindow,
    kNewsStoryDataWindow,
    kNewsExtraButtonWindow = 180, // and the next two
    kNewsSlotPictureWindow = 184, // and the next two
    kNewsSlotHeadlineWindow = 188 // and the next two
};

// The story's link in its text: the words, and the story whose screen they open.
struct NewsLink {
    const char* m_Words;
    int m_Story;
};
NewsLink NewsStoryLink(int story);
// The "See also" box: the story it leads to and the words it marks there.
struct NewsSeeAlso {
    int m_Story;
    std::vector<std::string> m_Words;
};
NewsSeeAlso NewsStorySeeAlso(int story);
// A click on the news extra's text opens its popup page over the screen: the text at length beside its
// picture. The popups follow the news screens.
inline constexpr int kFirstNewsExtraPage = kLastNewsScreen + 1;
inline constexpr int kLastNewsExtraPage = kFirstNewsExtraPage + kNewsExtraTexts - 1;
// The popup's objects, on a panel of the popup's size.
void AddNewsExtraPage(PageBuild& page, int i);

// The stories as the screens' story columns read them, one buffer a story, then the news extra's texts, then
// the same at length for its popups.
const std::vector<std::string>& NewsStories();
// The title's style sheets of the news screens: name and source.
const std::vector<std::pair<std::string, std::string>>& NewsStyleSheets();
// The news review (its sections, periods and story lists), the news bar's anchor and the screens' places.
void AddNewsReview(testsupport::TitlePartDescription& part, std::int16_t contentPanel);

// The pictures of the stories (a map, a portrait or a scene each), of the sections and of the screen's
// paper, drawn here.
Picture NewsStoryPicture(int story, int w, int h);
Picture NewsSectionPicture(int section, int w, int h);
// The pictures of the news extra's texts: a liner, an aeroplane, a doctor.
Picture NewsExtraPicture(int i, int w, int h);
Picture NewsPaper();
Picture NewsPeriodRuler(int w, int h);

} // namespace sampletitle
