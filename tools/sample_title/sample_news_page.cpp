// The News page: a news screen, its story columns with their links.

#include "sample_news_page.h"
#include "sample_news_actions.h"

#include "sample_pages.h"
#include "sgml_writer.h"
#include "str_file_writer.h"
#include "title_part_writer.h"

#include <algorithm>

namespace sampletitle {

namespace {

enum : std::uint16_t { kNewsColumnClass = 70 };

std::string Link(const std::string& text) { return testsupport::SgmlElement("link", text); }

std::int16_t SheetIndex(const testsupport::TitleFileDescription& title) {
    const auto it = std::find(title.m_Strings.begin(), title.m_Strings.end(), kNewsSheet);
    return it == title.m_Strings.end() ? 0 : static_cast<std::int16_t>(it - title.m_Strings.begin() + 1);
}

} // namespace

const std::vector<std::string>& NewsStories() {
    using testsupport::SgmlElement;
    static const std::vector<std::string> stories = {
        SgmlElement("head", "Harbour strike ends") +
            SgmlElement("p", "Dockers voted by a show of hands to go back on Monday after the owners agreed "
                             "a rise of &frac14; on the day rate.") +
            SgmlElement("p", "Cargo left waiting since May will move first; see the " + Link("Sports Cup") +
                             " crowds for the week&rsquo;s other queues."),
        SgmlElement("head", "Caf&eacute;s stay open late") +
            SgmlElement("p", "The council lifted the ten o&rsquo;clock rule for the summer. Owners on the quay "
                             "say trade is up by a third &mdash; <em>and still rising</em>.") +
            SgmlElement("p", "Residents asked for quiet after midnight."),
        SgmlElement("p", Link("Cup final") + " tonight: the holders meet the league leaders at the new ground.") +
            SgmlElement("p", "Gates open at six. Tickets were sold out by noon, and the club asked supporters "
                             "without one to stay away.") +
            SgmlElement("p", "Kick-off is at half past seven."),
    };
    return stories;
}

std::string NewsStyleSheet() {
    return testsupport::StoryStyleSheet() + testsupport::StyleDefinition("link", "text_colour 200 0 0");
}

void AddNewsNames(testsupport::TitleFileDescription& title) {
    title.m_NameTables[0].push_back({"nstextcolumn", kNewsColumnClass});
    title.m_Strings.push_back(kNewsSheet);
}

// Three columns of the stories; the first and the third link to the sports page (its "XREF" entry).
void AddNewsPage(PageBuild& page) {
    const std::int16_t sheet = SheetIndex(page.m_Title);
    for (int i = 0; i < kNewsColumns; ++i) {
        testsupport::NSTextColumnRecord column;
        const int left = NewsColumnLeft(i);
        column.m_Object = At(static_cast<std::int16_t>(100 + i), left, kNewsColumnTop, left + kNewsColumnWidth,
                             kNewsColumnTop + 20, 5);
        column.m_Object.m_Window = static_cast<std::int16_t>(kNewsColumnWindow + i);
        column.m_Rect = {left, kNewsColumnTop, left + kNewsColumnWidth, kNewsColumnTop + 20};
        column.m_StyleSheet = sheet;
        column.m_Text.m_File = kNewsFile;
        column.m_Text.m_Buffer = static_cast<std::uint32_t>(i);
        if (i == 0) column.m_Links = {{"Sports Cup", static_cast<std::uint32_t>(kNewsLinkPage), 1}};
        if (i == 2) column.m_Links = {{"Cup final", static_cast<std::uint32_t>(kNewsLinkPage), 1}};
        testsupport::RecordWriter w(page.m_Headers);
        column.Write(w);
        page.m_Content.m_Objects.emplace_back(kNewsColumnClass, w.Data());
    }
    AddNewsActions(page);
}

bool WriteNewsFiles(const std::string& cdFolder, std::string* error) {
    return MakeFolders(cdFolder + "/PICS") &&
           WriteFile(cdFolder + "/PICS/NEWS.STR", testsupport::StrFileBytes(NewsStories()), error) &&
           WriteNewsActionFiles(cdFolder, error);
}

} // namespace sampletitle
