// The Stories page: a story of the title's ".STR" file in the title's story column, with two pictures, a
// link to the World page and a text scroll bar.

#include "component_writer.h"
#include "sample_gallery_page.h"
#include "sample_drawing.h"
#include "sample_pages.h"
#include "sample_stories.h"
#include "sgml_writer.h"
#include "str_file_writer.h"
#include "title_part_writer.h"

#include <algorithm>

namespace sampletitle {

namespace {

// The column's number is used as it stands in AddStoriesPage, because AddStoriesNames enters it
// under its name. The bar's goes through ClassId when its object is added.
enum : std::uint16_t { kSTextColumnClass = 20, kStoryBarClass = 21 };

// The picture is named without folder or extension, from the same array WriteStoriesFiles uses to
// name the files. The caption is nested inside the picture's element, so the two travel together
// in the story.
std::string StoryPicture(int i, const char* caption) {
    return "<pic source=" + std::string(kStoryPictures[i]) + ">" + testsupport::SgmlElement("caption", caption) +
           "</pic>";
}

} // namespace

const std::vector<std::string>& FeatureStories() {
    using testsupport::SgmlElement;
    // The opening paragraph holds the link. Its words come from kStoryLink, which the column's
    // link record repeats, and kStoryLinkClient is a fixed point on them with the story at its
    // top: text put before them, or a change of style, can move them from under the tour's click.
    // The table's last row is typed, not summed, so 4,200 and 5,800 must go on making 10,000.
    static const std::vector<std::string> stories = {
        SgmlElement("p", "See " + SgmlElement("a", kStoryLink) + " for the cables of the day.") + "\n" +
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
            StoryPicture(0, "The span at dusk") + "\n" +
            SgmlElement("sub", "On the quay") + "\n" +
            SgmlElement("p", "Caf&eacute; owners served free coffee until dusk, and the mayor thanked each crew "
                             "&mdash; <b>by name</b>. The first tram crossed at six; its driver, &Agrave;ngel "
                             "Ib&aacute;&ntilde;ez, rang the bell the whole way over.") + "\n" +
            SgmlElement("p", "Engineers had worked through the winter to finish the last span. <q>We counted every "
                             "rivet twice</q>, said the foreman &hellip; and the load tests passed at "
                             "&frac78; of the rated weight.") + "\n" +
            StoryPicture(1, "Ferries at the old quay") + "\n" +
            SgmlElement("p", "The ferries that had carried the city across the water for eighty years sailed "
                             "half empty that evening. Their crews lined the rails and waved at the trams "
                             "overhead; one captain sounded his horn until the harbour master asked him to stop.") +
            "\n",
        SgmlElement("head", "Second feature") + SgmlElement("p", "Kept for another day."),
    };
    return stories;
}

// Appends without looking for an earlier entry, so a second call on the same title would enter the
// name twice.
void AddStoriesNames(testsupport::TitleFileDescription& title) {
    title.m_NameTables[0].push_back({"stextcolumn", kSTextColumnClass});
}

// The column: the first story of the features file with the "features" sheet, its link, and the bar
// (named by the second partner number) right of it, wearing the gallery's pictures.
void AddStoriesPage(PageBuild& page) {
    const bool headers = page.m_Headers;
    testsupport::STextColumnRecord column;
    column.m_Object = At(kStoryColumnId, kStoryLeft, kStoryTop, kStoryRight, kStoryBottom, 0);
    column.m_Object.m_Window = kStoryColumnId;
    column.m_View = {kStoryLeft, kStoryTop, kStoryRight, kStoryBottom};
    column.m_StyleSheet = TableIndex(page.m_Title, kFeatureSheet);
    column.m_Text.m_File = kFeatureFile;
    column.m_Text.m_Buffer = 0;
    // This must be the window number given to the bar below; it is what ties the column to its
    // scroll bar.
    column.m_PartnerB = kStoryBarId;
    // The text must match the words inside the story's link element, so both are taken from
    // kStoryLink.
    column.m_Links = {{kStoryLink, static_cast<std::uint32_t>(kWorldPage), 1}};
    testsupport::RecordWriter w(headers);
    column.Write(w);
    page.m_Content.m_Objects.emplace_back(kSTextColumnClass, w.Data());

    testsupport::RecordWriter b(headers);
    // The bar starts at 444, 4 right of the column's edge at 440, and shares its top and bottom,
    // so it runs the column's full height from 8 to 366.
    testsupport::DisplayObjectRecord bar = At(kStoryBarId, kStoryBarLeft, kStoryTop, kStoryBarLeft + kGalleryBarWidth,
                                              kStoryBottom, 1);
    bar.m_Window = kStoryBarId;
    testsupport::WriteDisplayObject(b, bar);
    testsupport::ScrollBarRecord record;
    record.page = 1;
    // The record holds twelve pictures as indices of the title's strings, not as names, in the
    // order in which GalleryBarPicture numbers them.
    for (int i = 0; i < 12; ++i) record.names[i] = StringIndex(page.m_Title, GalleryBarPicture(i));
    // The bar's own fields follow the common display object fields in the same record, so the tail
    // is appended only after WriteDisplayObject, and with the same headers setting.
    const std::vector<std::uint8_t> tail = testsupport::ScrollBarTail(record, headers);
    b.Bytes(tail.data(), tail.size());
    page.m_Content.m_Objects.emplace_back(ClassId(page.m_Title, "textscrollbar", kStoryBarClass), b.Data());
}

bool WriteStoriesFiles(const std::string& cdFolder, std::string* error) {
    const Picture bridge = HarbourBridge(200, 90), quay = QuayScene(160, 80);
    // The steps run in order and stop at the first failure: the TEXT folder has to be there before
    // the story file is written. PICS is not created here and must exist. The file's path has to
    // agree with kFeatureFile, and the pictures' order with the captions: the bridge is picture 0,
    // the quay picture 1.
    return MakeFolders(cdFolder + "/TEXT") &&
           WriteFile(cdFolder + "/TEXT/FEATURES.STR", testsupport::StrFileBytes(FeatureStories()), error) &&
           WritePngFile(cdFolder + "/PICS/" + kStoryPictures[0] + ".PNG", bridge, error) &&
           WritePngFile(cdFolder + "/PICS/" + kStoryPictures[1] + ".PNG", quay, error);
}

} // namespace sampletitle
