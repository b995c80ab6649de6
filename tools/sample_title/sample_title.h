#pragma once

// The sample title: a small title laid out like the real one's screens. A masthead across the top, a
// navigation panel on the left that every page shares, with one button per page whose click changes to
// that page, and a section picture on each page. Its pictures are drawn here, as BMP and PNG files, on a
// folder that the drive table serves as the title's CD.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sampletitle {

// The volume label of the title's CD.
inline constexpr const char* kVolumeLabel = "VEZO_RUMX";

enum PageId : int {
    kFrontPage = 0,
    kWorldPage = 1,
    kSciencePage = 2,
    kSportsPage = 3,
    kStoriesPage = 4,
    kLettersPage = 5,
    kGamesPage = 6,
    kGalleryPage = 7,
    kPageCount = 8
};

// A navigation button: the page it changes to, its rectangle in the main window's client area.
struct Button {
    int m_Page;
    int m_Left, m_Top, m_Right, m_Bottom;
    int CentreX() const { return (m_Left + m_Right) / 2; }
    int CentreY() const { return (m_Top + m_Bottom) / 2; }
};
const std::vector<Button>& NavigationButtons();
// The name and the content colour of a page of the navigation panel or a screen of the masthead.
const char* PageName(int page);
// The content panel's colour of each page (red, green, blue) and where the content panel lies.
struct Colour {
    std::uint8_t r, g, b;
};
Colour ContentColour(int page);
inline constexpr int kContentLeft = 130, kContentTop = 70;
// The section pages' paper: newsprint yellow for the world, grey for science, the pink of a sports paper.
inline constexpr Colour kWorldPaper{255, 255, 204}, kSciencePaper{231, 231, 231}, kSportsPaper{255, 204, 204};

// The front page's section picture is a hotspot that lights while it opens the popup page "About": a framed
// window with a caption, centred over the page, in the popup colour, that shows the picture small with its
// story's words and how to close it. Rectangles are in the main window's client area.
inline constexpr int kPopupPage = kPageCount;
struct Area {
    int m_Left, m_Top, m_Right, m_Bottom;
    int CentreX() const { return (m_Left + m_Right) / 2; }
    int CentreY() const { return (m_Top + m_Bottom) / 2; }
};
inline constexpr Area kPopupHotspot{kContentLeft + 105, kContentTop + 95, kContentLeft + 405, kContentTop + 295};
inline constexpr int kPopupWidth = 240, kPopupHeight = 120, kPopupCaption = 18, kPopupShadow = 6;
inline constexpr Colour kPopupColour{255, 255, 0};
// On the world page, an animation hotspot plays the front page's animation where it lies.
inline constexpr Area kAnimationHotspot{kContentLeft + 420, kContentTop + 20, kContentLeft + 484, kContentTop + 84};
// Under the world page's story, an animation control plays the same animation beside the hotspot; the
// message number presses its play button.
inline constexpr Area kAnimationStrip{kContentLeft + 148, kContentTop + 362, kContentLeft + 470, kContentTop + 375};
inline constexpr Area kStripFrames{kContentLeft + 420, kContentTop + 100, kContentLeft + 484, kContentTop + 164};
inline constexpr int kAnimationPlayMessage = 4401;
// On the sports page, a command button ("Shoot") runs a script: it shows the hidden dot (the card that cries
// the goal), moves the star (the ball on the spot) to its second place (in the goal's net), gives it its second
// picture (the ball turned, a black patch at its middle) and plays the button sound. The colours are those at
// the middles of the star's two pictures and of the dot.
inline constexpr Area kCommandButton{kContentLeft + 410, kContentTop + 305, kContentLeft + 500, kContentTop + 345};
inline constexpr Area kStarBefore{kContentLeft + 300, kContentTop + 346, kContentLeft + 340, kContentTop + 386};
inline constexpr Area kStarAfter{kContentLeft + 345, kContentTop + 346, kContentLeft + 385, kContentTop + 386};
inline constexpr Area kCommandDot{kContentLeft + 410, kContentTop + 348, kContentLeft + 450, kContentTop + 388};
inline constexpr Colour kStarColour{255, 255, 255}, kChangedStarColour{0, 0, 0}, kDotColour{255, 0, 0};
// On the sports page, a hotspot over the heading's "See World" whose link goes to the world page; in the
// masthead, a "Back" button that returns to the place before.
inline constexpr Area kLinkHotspot{kContentLeft + 6, kContentTop + 4, kContentLeft + 86, kContentTop + 30};
inline constexpr int kLinkTargetPage = kWorldPage;
inline constexpr Area kBackButton{500, 10, 566, 56};
// In the masthead, a "Tour" button opens the tour page, a popup like "About" whose TourSpot shows the
// world, science and sports pages in random order, each for kTourPlaceMs, and then closes it. The page lies
// over the masthead's nameplate, clear of the places it shows, and says what it is and how to stop it: its
// close box. Its rectangle (caption and shadow included) and its close box, in the main window's client area.
inline constexpr int kTourPage = kPopupPage + 1;
inline constexpr int kTourWidth = 348, kTourHeight = 44;
inline constexpr Area kTourWindow{144, 1, 144 + kTourWidth + kPopupShadow, 1 + kPopupCaption + kTourHeight + kPopupShadow};
inline constexpr Area kTourCloseBox{kTourWindow.m_Left + 1, kTourWindow.m_Top + 1, kTourWindow.m_Left + kPopupCaption,
                                    kTourWindow.m_Top + kPopupCaption};
// The tour page's words, and the pictures of the tour page's and the About page's panels (sample_common.h).
inline constexpr const char* kTourCaption = "A tour of the paper: the next page in a few seconds";
inline constexpr const char* kTourStop = "To stop the tour, click the box at the top left";
struct Picture;
Picture TourCaption();
Picture AboutCard();
// The title's screens reached from the masthead's section buttons (left of the nameplate): a news screen, the
// news in brief, the index and the search. They follow the tour page in the data file.
enum ScreenId : int { kNewsPage = kTourPage + 1, kBriefsPage, kIndexPage, kSearchPage, kLastPage = kSearchPage };
inline constexpr int kScreenCount = kLastPage - kNewsPage + 1;
// The masthead's section buttons, each naming its screen, in the main window's client area.
const std::vector<Button>& MastheadButtons();
inline constexpr Area kTourButton{574, 10, 630, 56};
// Each place shows longer than the science page's film plays: the tour page's close, queued behind a film
// that still plays, would be held there after the film's end until the reader's next action.
inline constexpr int kTourPlaceMs = 4000;
// The stories of the pages, one buffer a page, in the multi-buffer text file "TEXT\STORIES.STR" of the CD,
// and the named style sheets that lay them out. The title reads them; they are shown once the text
// library draws story columns.
inline constexpr const char* kStoryFile = "TEXT\\STORIES";
const std::vector<std::string>& Stories();
const std::vector<std::pair<std::string, std::string>>& StyleSheetSources();
// On the sports page, an edit box that takes the keys when the page opens (the reader's cheer, on a white
// field framed in grey, its label left of it), and under it a radio group of two buttons (the side the reader
// cheers for, "Home" or "Away" right of each), each a square ring that is filled while it is checked.
inline constexpr Area kEntryBox{kContentLeft + 228, kContentTop + 318, kContentLeft + 405, kContentTop + 342};
inline constexpr Area kEntryField{kEntryBox.m_Left - 2, kEntryBox.m_Top - 2, kEntryBox.m_Right + 2, kEntryBox.m_Bottom + 2};
inline constexpr Area kEntryLabel{kContentLeft + 155, kEntryBox.m_Top, kEntryField.m_Left - 2, kEntryBox.m_Bottom};
inline constexpr int kRadioTop = kContentTop + 350, kRadioLeft = kContentLeft + 155, kRadioSide = 20;
inline constexpr int kRadioSpacing = 60;
inline constexpr int RadioButtonLeft(int i) { return kRadioLeft + i * kRadioSpacing; }
inline constexpr Area RadioLabel(int i) {
    return Area{RadioButtonLeft(i) + kRadioSide + 2, kRadioTop, RadioButtonLeft(i) + kRadioSpacing - 2, kRadioTop + kRadioSide};
}
// Also on the sports page, a list of picture tiles (a collage: the clubs' shirts) in rows of kTileRow pixels,
// more than it shows at once, under its label.
inline constexpr Area kTileList{kContentLeft + 420, kContentTop + 20, kContentLeft + 500, kContentTop + 300};
inline constexpr Area kTileLabel{kTileList.m_Left, kContentTop + 2, kTileList.m_Right, kTileList.m_Top - 2};
inline constexpr int kTileRow = 40, kTileSide = 36, kTileCount = 12;
// The world, science and sports pages are laid out as a newspaper's section pages: across the top a heading
// with the section's name and the story's headline, under it the section picture with its caption, and the
// story in two columns, one left of the picture and one under its caption (each page's objects below it).
inline constexpr Area kSectionHeading{kContentLeft, kContentTop, kContentLeft + 405, kContentTop + 60};
inline constexpr Area kSectionPicture{kContentLeft + 155, kContentTop + 66, kContentLeft + 405, kContentTop + 232};
inline constexpr Area kSectionCaption{kContentLeft + 155, kContentTop + 234, kContentLeft + 405, kContentTop + 250};
inline constexpr int kSectionColumns = 2;
// A section page's story column (0: left of the picture, 1: under its caption).
Area SectionColumn(int page, int column);
// The popup window's rectangle (caption and shadow included) and its close box.
Area PopupWindow();
Area PopupCloseBox();
// Writes the title data file "quarn.png" into the program folder and the CD's files into the CD folder
// (both made when missing). False, with the reason, when a file cannot be written. The layout, when asked
// for, says where its records lie in the data file (sample_layout.h), for tests that damage them.
struct SampleTitleLayout;
bool WriteSampleTitle(const std::string& programFolder, const std::string& cdFolder, std::string* error,
                      SampleTitleLayout* layout = nullptr);
// The search's mapping files lie in the program folder's "MAPBIN", with the word list "STORIES.TXT" they
// were built from: two stories a page, each naming its page.

// A drive table that serves the CD folder as drive D: with the title's volume label.
bool WriteDriveTable(const std::string& path, const std::string& cdFolder, std::string* error);

} // namespace sampletitle
