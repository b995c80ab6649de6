// The Index page: the title's index as an outline that leads to its places.

#include "sample_index_page.h"
#include "sample_media.h"
#include "sample_pages.h"

#include "component_writer.h"

namespace sampletitle {

namespace {

constexpr std::int16_t kIndexId = 90;
constexpr std::int16_t kZ = 3;
enum : std::uint16_t { kOnDoubleClick = 90 };
constexpr const char* kClosedMarker = "IXSHUT";
constexpr const char* kOpenMarker = "IXOPEN";

// A subject of the index: the headings above it (below the top heading), its text and the page it is on.
struct Subject {
    std::vector<const char*> m_Headings;
    const char* m_Text;
    int m_Page;
};

// As a newspaper's index: subjects by section, in alphabetical order, with a section's subjects under
// sub-headings where it has many.
const std::vector<Subject>& Subjects() {
    static const std::vector<Subject> subjects = {
        {{"Arts"}, "Gallery, new wing opened", kGalleryPage},
        {{"Arts"}, "Puzzles and pastimes", kGamesPage},
        {{"Foreign news"}, "Delegates sign the treaty", kWorldPage},
        {{"Foreign news"}, "Peace conference, last session", kWorldPage},
        {{"Opinion"}, "Letters to the editor", kLettersPage},
        {{"Opinion"}, "Report from the front", kStoriesPage},
        {{"Science"}, "Comet seen over the hills", kSciencePage},
        {{"Science"}, "Telescope, the new", kSciencePage},
        {{"Sport", "Football"}, "Cup final, tickets sold out", kSportsPage},
        {{"Sport", "Football"}, "Supporters asked to come early", kSportsPage},
        {{"Sport"}, "Rowing: the college crews", kSportsPage},
        {{}, "Today's front page", kFrontPage},
    };
    return subjects;
}

// The texts as the row style sets them: headings and subjects in their own styles.
std::string HeadingText(const char* text) { return std::string("<h>") + text + "</h>"; }
std::string SubjectText(const char* text) { return std::string("<e>") + text + "</e>"; }

// A small triangle, pointing right while closed and down while open, on the list's paper.
Picture Marker(bool open) {
    Picture p(12, 15, kPaper);
    for (int i = 0; i < 5; ++i) {
        if (open)
            p.Fill(1 + i, 5 + i, 11 - i, 6 + i, kInk);
        else
            p.Fill(3 + i, 3 + i, 4 + i, 13 - i, kInk);
    }
    return p;
}

} // namespace

std::string IndexStyleSheet() {
    return "// The index\n"
           "style h { face \"Arial\" height 9 pt weight 700 }\n"
           "style e { face \"Times New Roman\" height 10 pt highlit_text_colour 255 255 255 "
           "highlit_back_colour 0 0 128 }\n";
}

std::vector<testsupport::IndexEntryRecord> IndexEntries() {
    const std::vector<Subject>& subjects = Subjects();
    const std::size_t count = subjects.size();
    // Heading level L of a subject (the top heading is level 1).
    const auto heading = [&](std::size_t s, std::size_t level) -> std::string {
        if (level == 1) return "Index";
        const std::vector<const char*>& h = subjects[s].m_Headings;
        return level - 2 < h.size() ? HeadingText(h[level - 2]) : std::string();
    };
    std::vector<testsupport::IndexEntryRecord> entries;
    for (std::size_t s = 0; s < count; ++s) {
        testsupport::IndexEntryRecord e;
        e.m_Id = static_cast<std::uint32_t>(subjects[s].m_Page);
        e.m_Name = SubjectText(subjects[s].m_Text);
        e.m_NextIndex = static_cast<std::uint16_t>(s);
        const std::size_t levels = subjects[s].m_Headings.size() + 1;
        for (std::size_t level = 1; level <= levels; ++level) {
            // Where the subjects whose heading one level deeper differs from this one's start.
            std::size_t skip = 0;
            if (level < levels) {
                skip = s + 1;
                while (skip < count && heading(skip, level + 1) == heading(s, level + 1)) ++skip;
            }
            e.m_Headings.push_back({heading(s, level), static_cast<std::uint16_t>(skip)});
        }
        entries.push_back(e);
    }
    return entries;
}

void AddIndexNames(testsupport::TitleFileDescription& title) {
    title.m_Strings.push_back(kClosedMarker);
    title.m_Strings.push_back(kOpenMarker);
    title.m_NameTables[4].push_back({"on_doubleclick", kOnDoubleClick});
}

void AddIndexPage(PageBuild& page) {
    testsupport::RecordWriter w(page.m_Headers);
    testsupport::DisplayObjectRecord base = InContent(kIndexId, kIndexList, kZ);
    base.m_Window = kIndexId;
    testsupport::WriteDisplayObject(w, base);
    testsupport::CollageRecord collage;
    collage.red = kPaper.r, collage.green = kPaper.g, collage.blue = kPaper.b;
    collage.dataManager = "IndexDataManager";
    collage.arrangement = "Linear";
    collage.dataManagerPart =
        testsupport::IndexListRecord(kIndexRowHeight, kClosedMarker, kOpenMarker, kIndexIndent, kIndexSheet, 0);
    const std::vector<std::uint8_t> tail = testsupport::CollageTail(collage);
    w.Bytes(tail.data(), tail.size());
    page.m_Content.m_Objects.emplace_back(kCollageClass, w.Data());
    // An entry's row follows its link when double-clicked; the page gives it the buttons' click.
    page.m_PageHandlers.push_back({kOnDoubleClick, {ButtonSound(page.m_Headers)}});
}

bool WriteIndexFiles(const std::string& cdFolder, std::string* error) {
    const std::string folder = cdFolder + "/PICS/";
    return WriteFile(folder + kClosedMarker + ".DIB", BmpOf(Marker(false)), error) &&
           WriteFile(folder + kOpenMarker + ".DIB", BmpOf(Marker(true)), error);
}

} // namespace sampletitle
