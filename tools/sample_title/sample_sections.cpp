// The section pages' stories: headings, captions and two story columns a page.

#include "sample_sections.h"

#include "sample_drawing.h"
#include "sample_pages.h"
#include "sample_print.h"
#include "sgml_writer.h"
#include "str_file_writer.h"
#include "title_part_writer.h"

namespace sampletitle {

namespace {

// The story column's class, which the Stories page names first.
constexpr std::uint16_t kStoryColumnClass = 20;
// AddSectionStory numbers its columns kColumnId + i, so the ids that follow 52 are taken, one for
// each further column. The late news id at 56 stays clear of them while kSectionColumns is at most
// four.
enum : std::int16_t { kHeadingId = 50, kCaptionId = 51, kColumnId = 52, kLateNewsId = 56 };

struct SectionText {
    const char* m_Section;
    const char* m_Headline;
    const char* m_Caption;
};
// Indexed by SectionOf, so the rows must keep the order of the page numbers: world, science,
// sports. A row out of place would put one page's headline and caption on another.
constexpr SectionText kTexts[] = {
    {"The World", "Peace Signed in the Hall of Mirrors", "The coast as the treaty redraws it, its ports made free"},
    {"Science", "The Great Eye Opens on Palomar", "The dome on Palomar Mountain, its shutter open"},
    {"Sport", "England Win the World Cup at Wembley", "Wembley: the home side press in the second half"},
};
// The sports page's cross-reference, over which its link hotspot lies.
constexpr const char* kSportsReference = "See World";

// Turns a page number into a row of kTexts, an entry of kObjectTops and the first factor of a
// story buffer's number. It checks no range: callers pass only kWorldPage to kSportsPage, and the
// three pages must have consecutive numbers.
int SectionOf(int page) {
    return page - kWorldPage;
}

// The one source of the background for the heading, the caption and the story columns, so that
// pictures and text lie on the same colour as the page's content.
Colour Paper(int page) {
    return ContentColour(page);
}

// A rectangle of the main window's client area in the content panel.
Area InPanel(const Area& a) {
    // Only the origin moves; width and height stay. kLateNewsColumn, for example, is given as
    // kContentLeft + 412, kContentTop + 100 and so on, and comes out as 412, 100, 502, 360.
    return {a.m_Left - kContentLeft, a.m_Top - kContentTop, a.m_Right - kContentLeft, a.m_Bottom - kContentTop};
}

// Used both for the object's record and for the file that WriteSectionFiles writes, which adds the
// folder and ".PNG". Building the name in one place keeps the two in step.
std::string HeadingName(int page) {
    return "HEAD" + std::to_string(page);
}

std::string CaptionName(int page) {
    return "CAPT" + std::to_string(page);
}

Picture Heading(int page) {
    const Area& a = kSectionHeading;
    const SectionText& t = kTexts[SectionOf(page)];
    // Only the sports heading carries the cross-reference; the other two pages use the shorter
    // call without it.
    if (page != kSportsPage)
        return SectionHeading(a.m_Right - a.m_Left, a.m_Bottom - a.m_Top, Paper(page), t.m_Section, t.m_Headline);
    // The hotspot and the heading are placed in the same coordinates, while the picture starts at
    // its own 0, 0. Taking the heading's corner from the hotspot puts the printed words exactly
    // under the clickable area, so moving either rectangle means writing the picture again.
    const Area& r = kLinkHotspot;
    return SectionHeading(a.m_Right - a.m_Left, a.m_Bottom - a.m_Top, Paper(page), t.m_Section, t.m_Headline,
                          kSportsReference,
                          {r.m_Left - a.m_Left, r.m_Top - a.m_Top, r.m_Right - a.m_Left, r.m_Bottom - a.m_Top});
}

} // namespace

// The result is in the main window's client area, not in the panel; AddSectionStory passes it
// through InPanel before use. A page or column out of range gives a default Area rather than
// reading past kObjectTops.
Area SectionColumn(int page, int column) {
    if (page < kWorldPage || page > kSportsPage || column < 0 || column >= kSectionColumns) return {};
    const Area& p = kSectionPicture;
    // The first column fills the space left of the picture: from 6 inside the panel to 9 short of
    // the picture, level with the picture's top and down to 384 below the panel's top.
    if (column == 0) return {kContentLeft + 6, p.m_Top, p.m_Left - 9, kContentTop + 384};
    // Under the caption down to the page's own objects: the animation strip, the print button, the edit box.
    static constexpr int kObjectTops[] = {kAnimationStrip.m_Top, kContentTop + kPrintObject.m_Top, kEntryBox.m_Top};
    // The second column is as wide as the picture, starts 4 below the caption and stops 6 above
    // the page's object. kObjectTops follows the page order too, and its print entry alone adds
    // kContentTop because kPrintObject is measured from the panel.
    return {p.m_Left, kSectionCaption.m_Bottom + 4, p.m_Right, kObjectTops[SectionOf(page)] - 6};
}

std::string SectionStyleSheet() {
    using testsupport::StyleDefinition;
    // SectionStories and LateNewsStory use just these three tags, sub, p and b. The front page's
    // late news is set with the same sheet, so a change here alters that column as well.
    return "// The section pages' stories\n" +
           StyleDefinition("p", "face \"Times New Roman\" height 10 pt new_par 1 below 3 pt") +
           StyleDefinition("sub", "height 9 pt italic 1 below 4 pt", "p") +
           StyleDefinition("b", "weight 700");
}

const std::vector<std::string>& SectionStories() {
    using testsupport::SgmlElement;
    // A buffer's place in this list is its number in the file, and AddSectionStory computes that
    // number from page and column. Inserting or removing one entry shifts the text of every later
    // column. The list is built on the first call and kept, so the reference returned stays valid.
    static const std::vector<std::string> stories = {
        // The world page: the peace treaty.
        SgmlElement("sub", "From our correspondent, Versailles, 28 June 1919") + "\n" +
            SgmlElement("p", "<b>The treaty that ends the Great War</b> was signed this afternoon in the Hall of "
                             "Mirrors, five years to the day after the shots at Sarajevo. The two German "
                             "delegates put their names to it at a quarter past three, and the guns in the park "
                             "fired a salute that was heard in Paris.") + "\n" +
            SgmlElement("p", "The delegates of twenty-seven nations followed in turn. President Wilson signed first "
                             "for the Allies, then Mr Lloyd George and M. Clemenceau, who was seen to smile. "
                             "Outside, the fountains played for the first time since 1914."),
        SgmlElement("p", "The crowds broke through the lines of soldiers to cheer the statesmen. The treaty "
                         "runs to four hundred and forty articles: it founds a League of Nations, returns Alsace "
                         "and Lorraine to France and draws new frontiers in the east. The Senate in Washington "
                         "has still to ratify it."),
        // The science page: the telescope on Palomar Mountain.
        SgmlElement("sub", "From our science correspondent, Pasadena, 3 June 1948") + "\n" +
            SgmlElement("p", "<b>The largest telescope in the world</b> was dedicated today on Palomar Mountain, in "
                             "the hills north of San Diego, before a thousand guests who had climbed the new road "
                             "to the summit. Its mirror, two hundred inches across and fourteen tons of glass, "
                             "took eleven years to cast, to cool and to grind.") + "\n" +
            SgmlElement("p", "The astronomers say that it will see a thousand million light years into space, "
                             "twice as far as any instrument before it."),
        SgmlElement("p", "It bears the name of George Ellery Hale, who asked for the money in 1928 and did not "
                         "live to see it finished. The first photographs are promised for the autumn; they may "
                         "tell how old the universe is."),
        // The sports page: the final of the World Cup.
        SgmlElement("sub", "By our football correspondent, Wembley, 30 July 1966") + "\n" +
            SgmlElement("p", "<b>England are the champions of the world.</b> Before ninety-seven thousand at "
                             "Wembley this afternoon they beat West Germany by four goals to two after extra "
                             "time, in a final that will be talked of for as long as the game is played.") + "\n" +
            SgmlElement("p", "Weber levelled the score at two in the last minute of normal time, and for a "
                             "moment the whole stadium fell silent. Then Hurst, with a shot that struck the "
                             "underside of the bar, gave England the lead again."),
        SgmlElement("p", "In the last seconds, with the crowd already on the pitch, Hurst ran through to score "
                         "his third. The Queen gave the trophy to Bobby Moore, who wiped his hands first."),
    };
    return stories;
}

void AddSectionStory(PageBuild& build, int page) {
    // Any other page is left untouched, so the numbers and table rows worked out below are always
    // in range.
    if (page < kWorldPage || page > kSportsPage) return;
    const bool headers = build.m_Headers;
    auto& objects = build.m_Content.m_Objects;
    objects.emplace_back(kBitmapClass,
                         ObjectRecord(InContent(kHeadingId, kSectionHeading, 0), kBitmapClass, HeadingName(page), headers));
    objects.emplace_back(kBitmapClass,
                         ObjectRecord(InContent(kCaptionId, kSectionCaption, 0), kBitmapClass, CaptionName(page), headers));
    const Colour paper = Paper(page);
    // Each column gets its own object and its own buffer; how the story divides between them is
    // fixed by the text in SectionStories, not worked out here.
    for (int i = 0; i < kSectionColumns; ++i) {
        const Area view = InPanel(SectionColumn(page, i));
        testsupport::STextColumnRecord column;
        const auto id = static_cast<std::int16_t>(kColumnId + i);
        column.m_Object = At(id, view.m_Left, view.m_Top, view.m_Right, view.m_Bottom, 0);
        column.m_Object.m_Window = id;
        // The view repeats the object's rectangle, so the text may use the whole column. Both are
        // in panel coordinates.
        column.m_View = {view.m_Left, view.m_Top, view.m_Right, view.m_Bottom};
        column.m_StyleSheet = TableIndex(build.m_Title, kSectionSheet);
        column.m_Text.m_File = kSectionFile;
        // For the second column of the sports page this is 2 * 2 + 1 = 5, the last of the six
        // buffers. A different kSectionColumns would need the stories divided anew to match.
        column.m_Text.m_Buffer = static_cast<std::uint32_t>(kSectionColumns * SectionOf(page) + i);
        column.m_Background = {paper.r, paper.g, paper.b};
        testsupport::RecordWriter w(headers);
        column.Write(w);
        // The number passed here equals the one AddStoriesNames enters for the same class name,
        // and AddStoriesPage uses that number directly. The two constants must stay equal.
        objects.emplace_back(ClassId(build.m_Title, "stextcolumn", kStoryColumnClass), w.Data());
    }
}

// The whole content of the late news file: WriteSectionFiles stores it as a single buffer.
std::string LateNewsStory() {
    using testsupport::SgmlElement;
    return SgmlElement("sub", "Stop press") + "\n" +
           SgmlElement("p", "<b>The bridge stays lit</b> all night, the mayor said at nine, for the crowds still "
                            "crossing on foot.");
}

// Builds the same kind of record as a section column, but from a file of its own. The buffer
// number is left at its default, since that file holds one story.
void AddLateNews(PageBuild& build) {
    const Area view = InPanel(kLateNewsColumn);
    testsupport::STextColumnRecord column;
    column.m_Object = At(kLateNewsId, view.m_Left, view.m_Top, view.m_Right, view.m_Bottom, 0);
    column.m_Object.m_Window = kLateNewsId;
    column.m_View = {view.m_Left, view.m_Top, view.m_Right, view.m_Bottom};
    column.m_StyleSheet = TableIndex(build.m_Title, kSectionSheet);
    column.m_Text.m_File = kLateNewsFile;
    // The column sits on the front page, so it takes that page's colour and not a section's.
    const Colour paper = Paper(kFrontPage);
    column.m_Background = {paper.r, paper.g, paper.b};
    testsupport::RecordWriter w(build.m_Headers);
    column.Write(w);
    build.m_Content.m_Objects.emplace_back(ClassId(build.m_Title, "stextcolumn", kStoryColumnClass), w.Data());
}

bool WriteSectionFiles(const std::string& cdFolder, std::string* error) {
    // The TEXT folder is made before the file that goes into it; PICS is not made here and has to
    // exist already. The literal path must agree with kSectionFile, which the records name. The
    // first step that fails ends the chain, and files written before it stay on the disk.
    if (!MakeFolders(cdFolder + "/TEXT") ||
        !WriteFile(cdFolder + "/TEXT/SECTIONS.STR", testsupport::StrFileBytes(SectionStories()), error) ||
        !WriteFile(cdFolder + "/PICS/" + kLateNewsFile + ".STR", testsupport::StrFileBytes({LateNewsStory()}), error))
        return false;
    const Area& c = kSectionCaption;
    // Two pictures a page, drawn at the exact size of their rectangles. The names come from the
    // same functions as the records', so each object finds its file.
    for (int page = kWorldPage; page <= kSportsPage; ++page)
        if (!WritePngFile(cdFolder + "/PICS/" + HeadingName(page) + ".PNG", Heading(page), error) ||
            !WritePngFile(cdFolder + "/PICS/" + CaptionName(page) + ".PNG",
                          CaptionLine(c.m_Right - c.m_Left, c.m_Bottom - c.m_Top, Paper(page),
                                      kTexts[SectionOf(page)].m_Caption),
                          error))
            return false;
    return true;
}

} // namespace sampletitle
