// The Stories page: a story of the title's ".STR" file laid out with a named style sheet.

#include "sample_pages.h"
#include "sample_stories.h"
#include "sgml_writer.h"
#include "str_file_writer.h"

namespace sampletitle {

namespace {

enum : std::uint16_t { kStoryColumnClass = 20 };

} // namespace

const std::vector<std::string>& FeatureStories() {
    using testsupport::SgmlElement;
    static const std::vector<std::string> stories = {
        SgmlElement("head", "The Harbour Bridge") + "\n" +
            SgmlElement("sub", "A feature of the Evening Edition") + "\n" +
            SgmlElement("p", "The bridge opened at noon <q>before a crowd that filled both banks</q>. Its main "
                             "span is " + testsupport::SgmlFraction("3", "4") + " of a mile, and the "
                             "engineers&rsquo; rule for a cable was " + testsupport::SgmlRoot("2 &times; <em>L</em>") +
                             " tonnes. Crossings in its first years:" +
                             testsupport::SgmlTable({{"1931", "4&thinsp;200"}, {"1932", "5&thinsp;800"},
                                                     {SgmlElement("em", "in all"), SgmlElement("em", "10&thinsp;000")}},
                                                    "border=1", {{SgmlElement("b", "Year"), SgmlElement("b", "Crossings")}}) +
                             "Tolls were set at &frac13; of a penny.") + "\n" +
            SgmlElement("sub", "On the quay") + "\n" +
            SgmlElement("p", "Caf&eacute; owners served free coffee until dusk, and the mayor thanked each crew "
                             "&mdash; <b>by name</b>. The first tram crossed at six; its driver, &Agrave;ngel "
                             "Ib&aacute;&ntilde;ez, rang the bell the whole way over.") + "\n" +
            SgmlElement("p", "Engineers had worked through the winter to finish the last span. <q>We counted every "
                             "rivet twice</q>, said the foreman &hellip; and the load tests passed at "
                             "&frac78; of the rated weight.") + "\n",
        SgmlElement("head", "Second feature") + SgmlElement("p", "Kept for another day."),
    };
    return stories;
}

void AddStoriesNames(testsupport::TitleFileDescription& title) {
    title.m_NameTables[0].push_back({"storycolumn", kStoryColumnClass});
}

// The column's record: the display object's, the class header, the story (a text reference naming the
// file and buffer), the style sheet's name, then the columns and their gap.
void AddStoriesPage(PageBuild& page) {
    testsupport::RecordWriter w(page.m_Headers);
    testsupport::WriteDisplayObject(w, At(kStoryColumnId, kStoryLeft, kStoryTop, kStoryRight, kStoryBottom, 0));
    w.ClassHeader("StoryColumn");
    w.U16(1).String(kFeatureFile).U32(0);
    w.String(kFeatureSheet).U16(kStoryColumns).I16(kStoryGap);
    page.m_Content.m_Objects.emplace_back(kStoryColumnClass, w.Data());
}

bool WriteStoriesFiles(const std::string& cdFolder, std::string* error) {
    return MakeFolders(cdFolder + "/TEXT") &&
           WriteFile(cdFolder + "/TEXT/FEATURES.STR", testsupport::StrFileBytes(FeatureStories()), error);
}

} // namespace sampletitle
