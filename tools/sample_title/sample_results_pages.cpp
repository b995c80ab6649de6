// The sections window and the results window of the Search page (see sample_results_pages.h).
//
// The sections window is a "DatesPanel" popup: its "DatesControls" partners the fourteen section switches
// and the apply button; a switch only changes its look until the apply button gives the choice to the
// search data, which keeps the stories of the sections switched on, and refreshes the Search page's results
// below, whose lamp then shows that a section is off. The results window is a "ResultsPanel" popup: its
// list's rows come through the search data's texts aggregate, which the Search page's two buttons point at
// the headlines or at the headlines with their years ("SetMap") before they open the window; its
// "ResultsMinControl" selects the result chosen last, and a result followed from it keeps the window open.

#include "sample_results_pages.h"

#include "mapping_writer.h"
#include "sample_search_page.h"

#include <string>

namespace sampletitle {

namespace {

using testsupport::ActionRecord;
using testsupport::HandlerRecord;
using testsupport::RecordWriter;

enum : std::uint16_t { kDatesControlsClass = 140, kResultsMinControlClass = 141 };
enum : std::uint16_t { kSetMap = 140, kClosePageAction = 141 }; // unless another page named "closepage"
enum : std::uint16_t { kDatesPanelType = 140, kResultsPanelType = 141 };
constexpr std::int16_t kSectionsTemplate = 130, kResultsTemplate = 131;
constexpr std::int16_t kSectionsPanel = 130, kResultsPanel = 131;
constexpr Colour kWindowColour{255, 251, 240};

enum : std::int16_t {
    kFirstSwitchId = 100,
    kApplyId = 120,
    kSectionsCloseId = 121,
    kDatesControlsId = 122,
    kSectionsHeadingId = 123,
    kWindowCollageId = 130,
    kWindowListId = 131,
    kResultsCloseId = 132,
    kMinControlId = 133,
    // On the Search page.
    kSectionsButtonId = 141,
    kResultsWindowButtonId = 142,
    kByYearButtonId = 143,
};

// A four-picture title button's pictures: normal, held, pressed and disabled.
struct ButtonPictures {
    std::string m_Normal, m_Held, m_Pressed, m_Disabled;
};

ButtonPictures SwitchPictures(int section) {
    const std::string name = "SECT" + std::to_string(section);
    return {name + "N", name + "P", name + "P", name + "N"};
}
ButtonPictures PushPictures(const std::string& name) { return {name, name + "H", name + "H", name}; }

std::vector<std::uint8_t> TitleButton(testsupport::TitleFileDescription& title, const Area& a, std::int16_t id,
                                      const ButtonPictures& pictures, const std::vector<HandlerRecord>& handlers,
                                      bool headers) {
    RecordWriter names;
    for (const std::string* name : {&pictures.m_Normal, &pictures.m_Held, &pictures.m_Pressed, &pictures.m_Disabled})
        names.I16(TableIndex(title, *name));
    return SearchObject(a, id, names.Data(), headers, handlers);
}

ActionRecord ClosePage(const testsupport::TitleFileDescription& title, int page, bool headers) {
    return {NameIdIn(title.m_NameTables[1], "closepage"),
            RecordWriter(headers).ClassHeader("QVCClosePageAction").U32(static_cast<std::uint32_t>(page)).Data()};
}

// A "SetMap" that points the results' texts at the headlines or at the headlines with their years.
ActionRecord ResultTexts(bool byYear, bool headers) {
    return {kSetMap, RecordWriter(headers)
                         .I16(testsupport::kResultTextsMapping)
                         .I16(byYear ? testsupport::kDatedHitTexts : testsupport::kHitTexts)
                         .Data()};
}

testsupport::PageRecord WindowPage(const testsupport::TitleFileDescription& title, const char* name,
                                   std::int16_t templateId) {
    testsupport::PageRecord p;
    p.m_Name = name;
    p.m_PageType = NameIdIn(title.m_NameTables[2], "popup_page");
    p.m_TemplateId = templateId;
    p.m_FolderRef = 2;
    return p;
}

// The picture of a button: its words on its colour, in a frame.
bool WriteButton(const std::string& cdFolder, const std::string& name, const Area& a, const std::string& words,
                 Colour face, Colour ink, std::string* error) {
    Picture p = Filled(a.m_Right - a.m_Left, a.m_Bottom - a.m_Top, face);
    Letter(p, words, "Arial", 13, true, p.m_Width / 2, (p.m_Height + 9) / 2, ink);
    return WriteBmp(cdFolder + "/PICS/" + name + ".DIB", p, error);
}

bool WritePushButton(const std::string& cdFolder, const std::string& name, const Area& a, const std::string& words,
                     std::string* error) {
    return WriteButton(cdFolder, name, a, words, {255, 255, 255}, kInk, error) &&
           WriteButton(cdFolder, name + "H", a, words, kInk, {255, 255, 255}, error);
}

} // namespace

void AddResultsNames(testsupport::TitleFileDescription& title) {
    title.m_NameTables[0].insert(title.m_NameTables[0].end(), {{"datescontrols", kDatesControlsClass},
                                                               {"resultsmincontrol", kResultsMinControlClass}});
    title.m_NameTables[1].push_back({"setmap", kSetMap});
    NameId(title.m_NameTables[1], "closepage", kClosePageAction);
    title.m_NameTables[3].insert(title.m_NameTables[3].end(),
                                 {{"datespanel", kDatesPanelType}, {"resultspanel", kResultsPanelType}});
}

void AddResultsTemplates(const testsupport::TitleFileDescription& title,
                         std::vector<testsupport::TemplateRecord>& templates) {
    const std::uint16_t popup = NameIdIn(title.m_NameTables[2], "popup_page");
    templates.push_back(
        PopupTemplate(popup, kSectionsTemplate, kSectionsPanel, kSectionsWidth, kSectionsHeight, kWindowColour));
    // The results window stays open over the story that a result leads to.
    testsupport::TemplateRecord results =
        PopupTemplate(popup, kResultsTemplate, kResultsPanel, kResultsWidth, kResultsHeight, kWindowColour);
    results.m_PageWords[testsupport::kSurvivesOwner] = 1;
    templates.push_back(results);
}

void AddResultsButtons(PageBuild& search) {
    auto& title = search.m_Title;
    auto& objects = search.m_Content.m_Objects;
    const bool headers = search.m_Headers;
    const std::uint16_t button = NameIdIn(title.m_NameTables[0], "zibelbut");
    objects.emplace_back(button, TitleButton(title, kSectionsButton, kSectionsButtonId, PushPictures("SECTBTN"),
                                             {HandlerRecord{kOnClick, {OpenPage(kSectionsPage, headers)}}}, headers));
    for (const bool byYear : {false, true})
        objects.emplace_back(
            button, TitleButton(title, byYear ? kByYearButton : kResultsWindowButton,
                                byYear ? kByYearButtonId : kResultsWindowButtonId,
                                PushPictures(byYear ? "RWYEAR" : "RWHEAD"),
                                {HandlerRecord{kOnClick, {ResultTexts(byYear, headers),
                                                          OpenPage(kResultsWindowPage, headers)}}},
                                headers));
    // The lamp: dark while every section is searched, lit by the results while one is off.
    objects.emplace_back(button, TitleButton(title, kSectionsOffLamp, kSectionsOffLampId,
                                             {"SECTLAMP", "SECTLAMP", "SECTLIT", "SECTLAMP"}, {}, headers));
}

std::vector<std::uint8_t> SectionsPageRecord(testsupport::TitleFileDescription& title, bool headers,
                                             testsupport::PageRecordLayout* layout) {
    testsupport::PageRecord p = WindowPage(title, "Sections", kSectionsTemplate);
    testsupport::PanelRecord panel{0, kSectionsPanel, {}, {}, {}};
    const std::uint16_t button = NameIdIn(title.m_NameTables[0], "zibelbut");
    panel.m_Objects.emplace_back(
        kBitmapClass, ObjectRecord(At(kSectionsHeadingId, 10, 4, 290, 28, 1), kBitmapClass, "SECTHEAD", headers));
    RecordWriter control;
    for (int i = 0; i < kSections; ++i) {
        const auto id = static_cast<std::int16_t>(kFirstSwitchId + i);
        panel.m_Objects.emplace_back(button, TitleButton(title, SectionSwitch(i), id, SwitchPictures(i), {}, headers));
        control.U16(1).I16(id);
    }
    panel.m_Objects.emplace_back(button, TitleButton(title, kApplyButton, kApplyId, PushPictures("SECTAPLY"), {}, headers));
    control.U16(1).I16(kApplyId);
    panel.m_Objects.emplace_back(kDatesControlsClass,
                                 SearchObject(Area{0, 0, 1, 1}, kDatesControlsId, control.Data(), headers));
    panel.m_Objects.emplace_back(
        button, TitleButton(title, kSectionsClose, kSectionsCloseId, PushPictures("WINCLOSE"),
                            {HandlerRecord{kOnClick, {ClosePage(title, kSectionsPage, headers)}}}, headers));
    p.m_Panels = {{kDatesPanelType, panel}};
    return testsupport::WritePageRecord(p, headers, layout);
}

std::vector<std::uint8_t> ResultsWindowRecord(testsupport::TitleFileDescription& title, bool headers,
                                              testsupport::PageRecordLayout* layout) {
    testsupport::PageRecord p = WindowPage(title, "Results", kResultsTemplate);
    testsupport::PanelRecord panel{0, kResultsPanel, {}, {}, {}};
    // The results are followed from the window itself: no page change first.
    panel.m_Objects.emplace_back(
        kCollageClass, SearchList(kWindowResults, kWindowCollageId, "ResultsListDataManager", "ResultsArrangement",
                                  RecordWriter().String(kSearchSheet).U32(kResultsWindowPage).Data(), headers));
    panel.m_Objects.emplace_back(NameIdIn(title.m_NameTables[0], "groupcollage"),
                                 SearchGroup(kWindowResults, kWindowListId, kWindowCollageId, {}, headers));
    panel.m_Objects.emplace_back(kResultsMinControlClass,
                                 SearchObject(Area{0, 0, 1, 1}, kMinControlId,
                                              RecordWriter().U16(1).I16(kWindowListId).Data(), headers));
    panel.m_Objects.emplace_back(
        NameIdIn(title.m_NameTables[0], "zibelbut"),
        TitleButton(title, kResultsClose, kResultsCloseId, PushPictures("WINCLOSE"),
                    {HandlerRecord{kOnClick, {ClosePage(title, kResultsWindowPage, headers)}}}, headers));
    p.m_Panels = {{kResultsPanelType, panel}};
    return testsupport::WritePageRecord(p, headers, layout);
}

bool WriteResultsFiles(const std::string& cdFolder, std::string* error) {
    for (int i = 0; i < kSections; ++i) {
        const ButtonPictures names = SwitchPictures(i);
        const Area& a = SectionSwitch(i);
        if (!WriteButton(cdFolder, names.m_Normal, a, kSectionNames[i], kSectionOff, {128, 128, 128}, error) ||
            !WriteButton(cdFolder, names.m_Pressed, a, kSectionNames[i], kSectionOn, kInk, error))
            return false;
    }
    Picture heading(280, 24, kWindowColour);
    Letter(heading, "Search these sections", "Times New Roman", 18, true, 140, 18, kInk);
    return WriteBmp(cdFolder + "/PICS/SECTHEAD.DIB", heading, error) &&
           WritePushButton(cdFolder, "SECTBTN", kSectionsButton, "Sections", error) &&
           WritePushButton(cdFolder, "RWHEAD", kResultsWindowButton, "Results window", error) &&
           WritePushButton(cdFolder, "RWYEAR", kByYearButton, "Results by year", error) &&
           WritePushButton(cdFolder, "SECTAPLY", kApplyButton, "Apply", error) &&
           WritePushButton(cdFolder, "WINCLOSE", kApplyButton, "Close", error) &&
           WriteButton(cdFolder, "SECTLAMP", kSectionsOffLamp, "All sections", {192, 192, 192}, {128, 128, 128}, error) &&
           WriteButton(cdFolder, "SECTLIT", kSectionsOffLamp, "Sections off", kLampLit, {255, 255, 255}, error);
}

} // namespace sampletitle
