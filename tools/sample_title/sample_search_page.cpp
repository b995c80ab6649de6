// The Search page: the query fields, the alphabetical hit list that follows what is typed, the Search
// button, and the results of the last search, each followed by a double-click; beside them the buttons of
// the sections and results windows (sample_results_pages.cpp).

#include "sample_pages.h"
#include "sample_results_pages.h"
#include "sample_search_page.h"

#include "component_writer.h"
#include "sgml_writer.h"

#include <algorithm>

namespace sampletitle {

namespace {

enum : std::uint16_t {
    kEditControlClass = 100,
    kSearchControlClass = 101,
    kZibelButClass = 102,
    kResultsControlClass = 103,
    kSearchGroupClass = 104,
    kCollageButtonClass = 105,
};
// The page's content panel is the search screen's own panel type.
enum : std::uint16_t { kSearchPanelType = 100 };
constexpr std::int16_t kZ = 5;
const char* const kButtonPictures[] = {"SRCHUP", "SRCHHELD", "SRCHSET", "SRCHGREY"};
// The read button's normal, pressed and disabled pictures.
const char* const kReadPictures[] = {"SRCHREAD", "SRCHREDD", "SRCHREDX"};

} // namespace

std::vector<std::uint8_t> SearchObject(const Area& a, std::int16_t id, const std::vector<std::uint8_t>& tail, bool headers,
                                       const std::vector<testsupport::HandlerRecord>& handlers) {
    testsupport::RecordWriter w(headers);
    testsupport::DisplayObjectRecord base = At(id, a.m_Left, a.m_Top, a.m_Right, a.m_Bottom, kZ);
    base.m_Window = id; // the controls find their parts by window number
    base.m_Handlers = handlers;
    testsupport::WriteDisplayObject(w, base);
    w.Bytes(tail.data(), tail.size());
    return w.Data();
}

std::vector<std::uint8_t> SearchList(const Area& a, std::int16_t id, const char* manager, const char* arrangement,
                               const std::vector<std::uint8_t>& part, bool headers) {
    testsupport::CollageRecord record;
    record.red = kPaper.r, record.green = kPaper.g, record.blue = kPaper.b; // white is see-through
    record.dataManager = manager;
    record.arrangement = arrangement;
    record.dataManagerPart = part;
    return SearchObject(a, id, testsupport::CollageTail(record), headers);
}

// A group collage of the collage and the collage buttons.
std::vector<std::uint8_t> SearchGroup(const Area& a, std::int16_t id, std::int16_t collage,
                                const std::vector<std::int16_t>& buttons, bool headers) {
    testsupport::RecordWriter w;
    w.U16(1).I16(collage).U16(0).U16(0).I16(static_cast<std::int16_t>(buttons.size()));
    for (std::int16_t button : buttons) w.I16(button);
    return SearchObject(a, id, w.U16(0).Data(), headers);
}

const std::vector<std::pair<std::string, std::string>>& SearchStyleSheets() {
    using testsupport::StyleDefinition;
    static const std::vector<std::pair<std::string, std::string>> sheets = {
        {kSearchSheet, StyleDefinition("body", "face \"Times New Roman\" height 10 pt") +
                           StyleDefinition("qsrchhead", "", "body") + StyleDefinition(kResultRowStyle, "", "body")},
    };
    return sheets;
}

void AddSearchNames(testsupport::TitleFileDescription& title) {
    // Another page may have named a class already: one id a name.
    const std::pair<const char*, std::uint16_t> names[] = {
        {"editcontrol", kEditControlClass},     {"searchcontrol", kSearchControlClass},
        {"zibelbut", kZibelButClass},           {"resultscontrol", kResultsControlClass},
        {"groupcollage", kSearchGroupClass},    {"collagebutton", kCollageButtonClass}};
    for (const auto& [name, id] : names)
        NameId(title.m_NameTables[0], name, id);
    for (const char* name : kButtonPictures) title.m_Strings.push_back(name);
    title.m_NameTables[3].push_back({"searchpanel", kSearchPanelType});
}

void AddSearchPage(PageBuild& page) {
    const bool headers = page.m_Headers;
    auto& objects = page.m_Content.m_Objects;
    const auto id = [&page](const char* name) { return NameIdIn(page.m_Title.m_NameTables[0], name); };
    const std::uint16_t groupClass = id("groupcollage");
    page.m_ContentPanelType = kSearchPanelType;
    for (const Area& field : {kSearchField1, kSearchField2})
        objects.emplace_back(id("editcontrol"),
                             SearchObject(field, field.m_Top == kSearchField1.m_Top ? kField1Id : kField2Id,
                                    testsupport::RecordWriter().U16(0).Data(), headers));
    testsupport::RecordWriter button;
    for (const char* name : kButtonPictures) button.I16(StringIndex(page.m_Title, name));
    objects.emplace_back(id("zibelbut"), SearchObject(kSearchButton, kSearchButtonId, button.Data(), headers));
    objects.emplace_back(kCollageClass, SearchList(kSearchHits, kHitCollageId, "SearchDataManager", "Standard",
                                             testsupport::RecordWriter().String(kSearchSheet).Data(), headers));
    objects.emplace_back(groupClass, SearchGroup(kSearchHits, kHitListId, kHitCollageId, {}, headers));
    objects.emplace_back(kCollageClass,
                         SearchList(kSearchResults, kResultCollageId, "ResultsListDataManager", "ResultsArrangement",
                              testsupport::RecordWriter().String(kSearchSheet).U32(kSearchPage).Data(), headers));
    // The results' group holds the read button as well.
    objects.emplace_back(groupClass, SearchGroup(kSearchResults, kResultListId, kResultCollageId, {kReadButtonId}, headers));
    {
        // Normal, pressed and disabled pictures, starts enabled (the results of an earlier search stay),
        // opaque, hit anywhere; shown, and the value the results' double-click takes.
        testsupport::RecordWriter read(headers);
        read.ClassHeader("QVCButton").String(kReadPictures[0]).String(kReadPictures[1]).String(kReadPictures[2]);
        read.U16(0).U16(0).U16(1).U16(1).U32(0);
        objects.emplace_back(id("collagebutton"), SearchObject(kReadButton, kReadButtonId, read.Data(), headers));
    }
    testsupport::RecordWriter control;
    for (std::int16_t n : {kField1Id, kField2Id, kHitListId}) control.U16(1).I16(n);
    control.U16(0).U16(0).U16(0).U16(0); // one search mode
    control.U16(1).I16(kSearchButtonId).U16(0);
    objects.emplace_back(id("searchcontrol"), SearchObject(Area{0, 0, 1, 1}, 120, control.Data(), headers));
    testsupport::RecordWriter results;
    // No lamp for a search with terms; the lamp of sections switched off; no options; the list.
    results.U16(0).U16(1).I16(kSectionsOffLampId);
    for (int i = 0; i < 4; ++i) results.U16(0);
    results.U16(1).I16(kResultListId);
    objects.emplace_back(id("resultscontrol"), SearchObject(Area{0, 0, 1, 1}, 121, results.Data(), headers));
    AddResultsButtons(page);
}

bool WriteSearchFiles(const std::string& cdFolder, std::string* error) {
    const Colour faces[] = {{255, 255, 255}, {128, 128, 128}, {255, 255, 0}, {192, 192, 192}};
    for (int i = 0; i < 4; ++i) {
        Picture p = Filled(kSearchButton.m_Right - kSearchButton.m_Left, kSearchButton.m_Bottom - kSearchButton.m_Top,
                           faces[i]);
        Letter(p, "Search", "Arial", 14, true, p.m_Width / 2, 17, kInk);
        if (!WriteBmp(cdFolder + "/PICS/" + kButtonPictures[i] + ".DIB", p, error)) return false;
    }
    const Colour reads[][2] = {{{255, 255, 255}, kInk}, {kInk, {255, 255, 255}}, {{192, 192, 192}, {128, 128, 128}}};
    for (int i = 0; i < 3; ++i) {
        Picture p = Filled(kReadButton.m_Right - kReadButton.m_Left, kReadButton.m_Bottom - kReadButton.m_Top,
                           reads[i][0]);
        Letter(p, "Read the story", "Arial", 13, true, p.m_Width / 2, 17, reads[i][1]);
        if (!WriteBmp(cdFolder + "/PICS/" + kReadPictures[i] + ".DIB", p, error)) return false;
    }
    return true;
}

} // namespace sampletitle
