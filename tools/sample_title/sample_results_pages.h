#pragma once

// The Search page's two windows: the sections a search looks in, fourteen switches applied together, and the
// results in a window of their own, as headlines or by year, which reopens at the result chosen last.
// Rectangles of the windows' parts are in their own panels; the Search page's buttons in its content panel.

#include "sample_pages.h"
#include "title_part_writer.h"

#include <vector>

namespace sampletitle {

inline constexpr int kSectionsPage = 130, kResultsWindowPage = 131;
inline constexpr int kSections = 14;
// The title's sections, in the order of the search data's section switches.
inline constexpr const char* kSectionNames[kSections] = {
    "World", "Science", "Sport", "Home", "Arts", "Business", "Letters",
    "Opinion", "Travel", "Motoring", "Books", "Weather", "Gallery", "Obituaries"};

// On the Search page, beside its Search button: the sections window, the results window as headlines and by
// year, and the lamp that the results light while a section is switched off.
inline constexpr Area kSectionsButton{280, 50, 360, 74};
inline constexpr Area kResultsWindowButton{370, 20, 500, 44};
inline constexpr Area kByYearButton{370, 50, 500, 74};
inline constexpr Area kSectionsOffLamp{360, 340, 500, 364};

// The sections window: a switch a section in two columns, the apply and close buttons.
inline constexpr int kSectionsWidth = 300, kSectionsHeight = 262;
inline constexpr Area SectionSwitch(int i) {
    return Area{10 + (i / 7) * 145, 32 + (i % 7) * 26, 145 + (i / 7) * 145, 54 + (i % 7) * 26};
}
inline constexpr Area kApplyButton{10, 220, 145, 244};
inline constexpr Area kSectionsClose{155, 220, 290, 244};
// Where the engine centres the windows' panels, in the main window's client area.
inline constexpr int kSectionsLeft = 169, kSectionsTop = 105;
inline constexpr int kResultsLeft = 159, kResultsTop = 86;
// The results window: the list and its close button.
inline constexpr int kResultsWidth = 320, kResultsHeight = 300;
inline constexpr Area kWindowResults{10, 10, 310, 250};
inline constexpr Area kResultsClose{10, 262, 150, 286};

inline constexpr Colour kSectionOn{255, 255, 0}, kSectionOff{255, 255, 255}, kLampLit{255, 0, 0};

void AddResultsNames(testsupport::TitleFileDescription& title);
void AddResultsTemplates(const testsupport::TitleFileDescription& title,
                         std::vector<testsupport::TemplateRecord>& templates);
// The Search page's buttons to the windows, and its results' lamp (the number of the lamp's window).
void AddResultsButtons(PageBuild& search);
inline constexpr std::int16_t kSectionsOffLampId = 140;
std::vector<std::uint8_t> SectionsPageRecord(testsupport::TitleFileDescription& title, bool headers,
                                             testsupport::PageRecordLayout* layout);
std::vector<std::uint8_t> ResultsWindowRecord(testsupport::TitleFileDescription& title, bool headers,
                                              testsupport::PageRecordLayout* layout);
bool WriteResultsFiles(const std::string& cdFolder, std::string* error);

} // namespace sampletitle
