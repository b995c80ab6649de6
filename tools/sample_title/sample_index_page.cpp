// The Index page: the title's index as an outline that leads to its places.

#include "sample_index_page.h"
#include "sample_pages.h"

#include "component_writer.h"

namespace sampletitle {

namespace {

constexpr std::int16_t kIndexId = 90;
constexpr std::int16_t kZ = 3;
constexpr const char* kClosedMarker = "IXSHUT";
constexpr const char* kOpenMarker = "IXOPEN";
constexpr const char* kStoryNames[] = {"World story", "Science story", "Sports story"};

// A small triangle, pointing right while closed and down while open, on the page's colour.
Picture Marker(bool open) {
    const Colour paper = ContentColour(kIndexPage);
    Picture p(12, 15, paper);
    for (int i = 0; i < 5; ++i) {
        if (open)
            p.Fill(1 + i, 5 + i, 11 - i, 6 + i, kPaper);
        else
            p.Fill(3 + i, 3 + i, 4 + i, 13 - i, kPaper);
    }
    return p;
}

} // namespace

std::vector<testsupport::IndexEntryRecord> IndexEntries() {
    std::vector<testsupport::IndexEntryRecord> entries;
    const auto pages = static_cast<std::uint16_t>(kPageCount);
    const auto all = static_cast<std::uint16_t>(kPageCount + std::size(kStoryNames));
    for (std::uint16_t page = 0; page < pages; ++page)
        entries.push_back({page, PageName(page), page, {{"Index", pages}, {"Pages", 0}}});
    for (std::uint16_t s = 0; s < std::size(kStoryNames); ++s) {
        const auto at = static_cast<std::uint16_t>(pages + s);
        entries.push_back({static_cast<std::uint32_t>(kWorldPage + s), kStoryNames[s], at, {{"Index", all}, {"Stories", 0}}});
    }
    return entries;
}

void AddIndexNames(testsupport::TitleFileDescription& title) {
    title.m_Strings.push_back(kClosedMarker);
    title.m_Strings.push_back(kOpenMarker);
}

void AddIndexPage(PageBuild& page) {
    testsupport::RecordWriter w(page.m_Headers);
    testsupport::DisplayObjectRecord base = InContent(kIndexId, kIndexList, kZ);
    base.m_Window = kIndexId;
    testsupport::WriteDisplayObject(w, base);
    testsupport::CollageRecord collage;
    const Colour paper = ContentColour(kIndexPage);
    collage.red = paper.r, collage.green = paper.g, collage.blue = paper.b;
    collage.dataManager = "IndexDataManager";
    collage.arrangement = "Linear";
    collage.dataManagerPart =
        testsupport::IndexListRecord(kIndexRowHeight, kClosedMarker, kOpenMarker, kIndexIndent, "", 0);
    const std::vector<std::uint8_t> tail = testsupport::CollageTail(collage);
    w.Bytes(tail.data(), tail.size());
    page.m_Content.m_Objects.emplace_back(kCollageClass, w.Data());
}

bool WriteIndexFiles(const std::string& cdFolder, std::string* error) {
    const std::string folder = cdFolder + "/PICS/";
    return WriteFile(folder + kClosedMarker + ".DIB", BmpOf(Marker(false)), error) &&
           WriteFile(folder + kOpenMarker + ".DIB", BmpOf(Marker(true)), error);
}

} // namespace sampletitle
