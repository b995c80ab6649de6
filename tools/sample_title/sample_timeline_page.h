#pragma once

// The Timeline screen: the century a decade at a glance. A strip of the seven decades, each a picture that
// shows its caption while the mouse is over it; a pointer on the strip that a held "Later" button moves
// along; two era buttons that choose the pictures of the era page and open it; the lamp's two lights; the
// paper on the Web and its browser set-up; and a button that closes the paper. The front page's "Century"
// button leads here. Rectangles are in the main window's client area.

#include "sample_pages.h"
#include "title_part_writer.h"

#include <vector>

namespace sampletitle {

// The screen and the era page it opens over itself (a child page), apart from the other pages' ids.
inline constexpr int kTimelinePage = 110, kEraPage = 111;
inline constexpr int kDecades = 7;
inline constexpr Colour kTimelineColour{128, 0, 0};
// The front page's button to the screen.
inline constexpr Area kCenturyButton{kContentLeft + 110, kContentTop + 330, kContentLeft + 290,
                                     kContentTop + 366};
// The strip's decade pictures, and the caption under them that the decade under the mouse shows.
inline constexpr Area DecadeArea(int i) {
    return Area{kContentLeft + 12 + i * 70, kContentTop + 40, kContentLeft + 74 + i * 70, kContentTop + 98};
}
inline constexpr Area kDecadeCaption{kContentLeft + 10, kContentTop + 132, kContentLeft + 500,
                                     kContentTop + 160};
// The pointer on the strip's axis, and how far each step of the "Later" button moves it.
inline constexpr Area kPointer{kContentLeft + 36, kContentTop + 99, kContentLeft + 50, kContentTop + 110};
inline constexpr int kPointerStep = 10;
inline constexpr Area EraButton(int i) {
    return Area{kContentLeft + 10 + i * 255, kContentTop + 168, kContentLeft + 245 + i * 255,
                kContentTop + 204};
}
inline constexpr Area kChronicleSpot{kContentLeft + 10, kContentTop + 212, kContentLeft + 245,
                                     kContentTop + 248};
inline constexpr Area kLaterButton{kContentLeft + 265, kContentTop + 212, kContentLeft + 375,
                                   kContentTop + 248};
inline constexpr Area LampButton(int i) {
    return Area{kContentLeft + 385, kContentTop + 212 + i * 18, kContentLeft + 500,
                kContentTop + 229 + i * 18};
}
// The row of the paper on the Web, its browser set-up and the close button.
inline constexpr Area kWebButton{kContentLeft + 10, kContentTop + 256, kContentLeft + 170, kContentTop + 288};
inline constexpr Area kSetupButton{kContentLeft + 180, kContentTop + 256, kContentLeft + 340,
                                   kContentTop + 288};
inline constexpr Area kQuitButton{kContentLeft + 350, kContentTop + 256, kContentLeft + 500,
                                  kContentTop + 288};
// The note that shows once the era page has been closed, over the screen's help line.
inline constexpr Area kChronicleNote{kContentLeft + 10, kContentTop + 300, kContentLeft + 460,
                                     kContentTop + 324};
// The newsreel: its video window, its control bar (play and pause, rewind, progress, and a button that plays
// it full screen) and the bar's caption; a second reel plays where its still is clicked and ends on a title
// card. A note shows when the full-screen play has ended, and a greeting when the program is active again.
inline constexpr Area kReelWindow{kContentLeft + 10, kContentTop + 330, kContentLeft + 74, kContentTop + 378};
inline constexpr Area kReelControl{kContentLeft + 84, kContentTop + 330, kContentLeft + 411,
                                   kContentTop + 349};
inline constexpr Area kReelCaption{kContentLeft + 84, kContentTop + 352, kContentLeft + 411,
                                   kContentTop + 378};
inline constexpr Area kReelSpot{kContentLeft + 420, kContentTop + 322, kContentLeft + 484, kContentTop + 370};
// The full-screen button's origin in the control bar.
inline constexpr int kFullScreenOrigin = 308;
inline constexpr Colour kEndCardColour{0, 0, 0}, kStillColour{160, 160, 164}, kNoteColour{0, 128, 0};
inline constexpr Colour kReelNoteColour{0, 128, 128}, kGreetingColour{0, 0, 128};
// The era page: a child window over the screen with the era's scene and its title, a close box, and a row
// of buttons for the era's broadcast: listen, hush, from the start, and the screen's narration again.
inline constexpr Area kEraWindow{kContentLeft + 95, kContentTop + 130, kContentLeft + 415, kContentTop + 370};
inline constexpr Area EraSoundButton(int i) {
    return Area{kEraWindow.m_Left + 10 + i * 76, kEraWindow.m_Top + 212, kEraWindow.m_Left + 82 + i * 76,
                kEraWindow.m_Top + 234};
}
inline constexpr Area kEraCloseBox{kEraWindow.m_Right - 22, kEraWindow.m_Top + 4, kEraWindow.m_Right - 4,
                                   kEraWindow.m_Top + 22};
// The era page's postcard button, in its caption left of the title: it appends the postcard page over the
// era page, a popup centred over it with a caption and a shadow, whose opening puts its stamp on.
inline constexpr int kCardPage = kEraPage + 1;
inline constexpr Area kCardButton{kEraWindow.m_Left + 4, kEraWindow.m_Top + 4, kEraWindow.m_Left + 84,
                                  kEraWindow.m_Top + 22};
inline constexpr int kCardWidth = 200, kCardHeight = 100, kCardCaption = 18, kCardShadow = 6;
inline constexpr Area kCardWindow{
    kEraWindow.m_Left + (kEraWindow.m_Right - kEraWindow.m_Left - kCardWidth) / 2,
    kEraWindow.m_Top + (kEraWindow.m_Bottom - kEraWindow.m_Top - kCardHeight - kCardCaption) / 2,
    kEraWindow.m_Left + (kEraWindow.m_Right - kEraWindow.m_Left - kCardWidth) / 2 + kCardWidth + kCardShadow,
    kEraWindow.m_Top + (kEraWindow.m_Bottom - kEraWindow.m_Top - kCardHeight - kCardCaption) / 2 + kCardCaption +
        kCardHeight + kCardShadow};
// The postcard's close box at the left end of its caption, and its stamp (in the card's panel).
inline constexpr Area kCardCloseBox{kCardWindow.m_Left + 1, kCardWindow.m_Top + 1, kCardWindow.m_Left + kCardCaption,
                                    kCardWindow.m_Top + kCardCaption};
inline constexpr Area kCardStamp{kCardWidth - 42, 8, kCardWidth - 10, 44};
inline constexpr Colour kCardColour{192, 220, 192}, kStampColour{255, 0, 0};
// The colour of the era buttons' lettering on their normal pictures, one an era.
inline constexpr Colour kEraColours[2] = {{0, 0, 128}, {0, 128, 0}};
// The colour that marks each era's scene (its sky).
inline constexpr Colour kEraSky[2] = {{166, 202, 240}, {255, 251, 240}};
// The picture the era page shows before either era was chosen.
inline constexpr Colour kNoEraColour{192, 192, 192};

void AddTimelineNames(testsupport::TitleFileDescription& title);
// The transitions of the page changes to and from the screen: its own names with kinds "None" and "Null".
void AddTimelineTransitions(std::vector<testsupport::TransitionRecord>& transitions);
// The screen's, the era page's and the postcard's templates.
void AddTimelineTemplates(const testsupport::TitleFileDescription& title,
                          std::vector<testsupport::TemplateRecord>& templates);
// The front page's button to the screen.
void AddCenturyButton(PageBuild& front);
// The title's handlers of the full-screen play's end and of the program's return to the front, which show
// their notes on the screen.
std::vector<testsupport::HandlerRecord> TimelineTitleHandlers(bool headers);
void AddTimelinePage(PageBuild& page);
// The era page's record.
std::vector<std::uint8_t> EraPageRecord(bool headers, testsupport::PageRecordLayout* layout = nullptr);
// The postcard page's record.
std::vector<std::uint8_t> CardPageRecord(const testsupport::TitleFileDescription& title, bool headers,
                                         testsupport::PageRecordLayout* layout = nullptr);
bool WriteTimelineFiles(const std::string& cdFolder, std::string* error);

} // namespace sampletitle
