// The Briefs page: the news in brief, items with their texts and link buttons.

#include "sample_briefs_page.h"

#include "sample_media.h"
#include "sample_pages.h"
#include "component_writer.h"
#include "title_part_writer.h"

#include <algorithm>

namespace sampletitle {

namespace {

enum : std::uint16_t { kNewsInBriefClass = 80, kBriefsGroupClass = 81 };
enum : std::uint16_t { kNBPlayWave = 80 };
enum : std::int16_t { kBriefsId = 100, kListId = 101, kGroupId = 102, kCrierId, kCrierSpotId, kHeardId };
constexpr const char* kBriefStyle = "briefs";
// Every brief takes this many units of 16 pixels of the list.
constexpr std::uint16_t kBriefUnits = 5;

struct BriefText {
    const char* m_Text;
    int m_LeftPage, m_RightPage; // -1: no link
};
constexpr BriefText kBriefs[kBriefCount] = {
    {"<p><b>Harbour strike ends.</b> Dockers went back to work at dawn after the port board agreed to a "
     "shorter week.</p>",
     kWorldPage, kSportsPage},
    {"<p><b>Comet over the hills.</b> Observers at the college saw its tail for nine minutes.</p>", -1,
     kSciencePage},
    {"<p><b>Cup final on Saturday.</b> Tickets are sold out; the club asks supporters to come early and to "
     "bring their rattles.</p>",
     kSportsPage, kBriefsPage},
    {"<p><b>Gallery reopens.</b> The new wing shows forty pictures of the old town.</p>", kGalleryPage, -1},
};

// An object of the content panel at a main-window area, found by its window number.
testsupport::DisplayObjectRecord Placed(std::int16_t id, const Area& a) {
    testsupport::DisplayObjectRecord o = InContent(id, a, 0);
    o.m_Window = id;
    return o;
}

// Gives 0 when the style is not in the string table yet, so AddBriefsNames has to run before
// AddBriefsPage.
std::int16_t StyleIndex(const testsupport::TitleFileDescription& title) {
    return StringIndex(title, kBriefStyle);
}

testsupport::LinkTargetRecord LinkTo(int page, std::int16_t objectId) {
    testsupport::LinkTargetRecord link;
    link.m_Address.m_Levels = {{static_cast<std::uint32_t>(page), "None"}};
    link.m_ObjectId = objectId;
    return link;
}

} // namespace

// Pushes its entries without looking for earlier ones, so call it once for a title. Name tables 0
// (display classes) and 1 (actions) must exist by then.
void AddBriefsNames(testsupport::TitleFileDescription& title) {
    title.m_NameTables[0].push_back({"newsinbrief", kNewsInBriefClass});
    title.m_NameTables[0].push_back({"nsbriefsgroupcollage", kBriefsGroupClass});
    title.m_Strings.push_back(kBriefStyle);
    title.m_NameTables[1].push_back({"nbplaywave", kNBPlayWave});
}

namespace {

// Bare names, without folder or extension: WriteBriefsFiles adds PICS and .WAV or .DIB to these
// same constants, which keeps the records and the files in step.
constexpr const char* kCrierSound = "CRIER";
constexpr const char* kCrierPicture = "BCRIER";
constexpr const char* kHeardPicture = "BHEARD";

// The town crier: his button cries the news with the news in brief's sound and shows the note of what he
// cried.
void AddCrier(PageBuild& page) {
    const bool headers = page.m_Headers;
    auto& objects = page.m_Content.m_Objects;
    // The class id is given twice, as the entry's class and to ObjectRecord, which picks the
    // layout of the fields after the base by it; the two must agree.
    objects.emplace_back(kBitmapClass, ObjectRecord(InContent(kCrierId, kBriefsCrier, 1), kBitmapClass, kCrierPicture, headers));
    testsupport::DisplayObjectRecord spot = InContent(kCrierSpotId, kBriefsCrier, 2);
    const std::vector<std::uint8_t> cry =
        testsupport::RecordWriter(headers).String(kCrierSound).U16(0).U16(0).U16(1).U16(0).Data();
    // One click carries two actions, the cry and then the note. ShowNote, like HiddenNote below,
    // looks its id up by name and gets 0 for a name the title lacks, so "sendmessage" and
    // "togglebitmap" must be in the name tables before this runs.
    spot.m_Handlers = {testsupport::HandlerRecord{kOnClick, {{kNBPlayWave, cry}, ShowNote(page.m_Title, kHeardId, headers)}}};
    objects.emplace_back(kHotspotClass, ObjectRecord(spot, kHotspotClass, "", headers));
    objects.push_back(HiddenNote(page.m_Title, InContent(kHeardId, kBriefsCrierNote, 1), kHeardPicture, headers));
}

} // namespace

// The briefs (an invisible holder), the list that shows them and the group that follows the links.
void AddBriefsPage(PageBuild& page) {
    const bool headers = page.m_Headers;
    auto& objects = page.m_Content.m_Objects;
    std::vector<testsupport::NewsBriefRecord> items;
    for (int i = 0; i < kBriefCount; ++i) {
        testsupport::NewsBriefRecord item;
        // The ids run from 81 to 84 and the last equals kLinkedBriefId; adding or reordering
        // briefs has to keep that link on the brief it means.
        item.m_Id = static_cast<std::int16_t>(kBriefIdBase + i);
        // The third brief's right link leads to the fourth brief on this page.
        if (kBriefs[i].m_LeftPage >= 0) item.m_Left = LinkTo(kBriefs[i].m_LeftPage, -1);
        // A page of -1 leaves the link as its record constructs it: the second brief sets only its
        // right link, the fourth only its left one.
        if (kBriefs[i].m_RightPage >= 0)
            item.m_Right = LinkTo(kBriefs[i].m_RightPage, kBriefs[i].m_RightPage == kBriefsPage ? kLinkedBriefId : -1);
        // The end is cumulative, not a height: the briefs end at 5, 10, 15 and 20 units. Twenty
        // units are 320 pixels, which fit the list's 330; a fifth brief would not.
        item.m_End = static_cast<std::uint16_t>((i + 1) * kBriefUnits);
        testsupport::NSTextColumnRecord column;
        column.m_KeepText = 1;
        column.m_Text.m_Text = kBriefs[i].m_Text;
        testsupport::RecordWriter w(headers);
        column.Write(w);
        item.m_Column = w.Data();
        items.push_back(item);
    }
    {
        testsupport::RecordWriter w(headers);
        testsupport::DisplayObjectRecord holder = Placed(kBriefsId, kBriefsList);
        holder.m_Visible = 0;
        testsupport::WriteDisplayObject(w, holder);
        testsupport::WriteNewsInBrief(w, StyleIndex(page.m_Title), items);
        objects.emplace_back(kNewsInBriefClass, w.Data());
    }
    {
        testsupport::RecordWriter w(headers);
        testsupport::WriteDisplayObject(w, Placed(kListId, kBriefsList));
        testsupport::CollageRecord list;
        list.red = kPaper.r, list.green = kPaper.g, list.blue = kPaper.b;
        list.dataManager = "NewsInBriefData";
        const std::vector<std::uint8_t> tail = testsupport::CollageTail(list);
        w.Bytes(tail.data(), tail.size());
        objects.emplace_back(kCollageClass, w.Data());
    }
    {
        testsupport::RecordWriter w(headers);
        // The zero area is shifted by the panel's origin like any other, to a rectangle without
        // size at (-kContentLeft, -kContentTop), so the group covers no pixels of the page.
        testsupport::WriteDisplayObject(w, Placed(kGroupId, Area{0, 0, 0, 0}));
        w.U16(1).I16(kListId).U16(0).U16(0).I16(0).U16(0);
        objects.emplace_back(kBriefsGroupClass, w.Data());
    }
    AddCrier(page);
}

bool WriteBriefsFiles(const std::string& cdFolder, std::string* error) {
    const std::string pics = cdFolder + "/PICS/";
    auto picture = [&](const char* name, const Area& a, const char* first, const char* second) {
        // Both areas are 120 by 44, so the two lines are centred on x = 60 with their baselines at
        // 19 and 36.
        const int w = a.m_Right - a.m_Left, h = a.m_Bottom - a.m_Top;
        Picture p = Filled(w, h, kPaper);
        Letter(p, first, "Arial", 13, true, w / 2, h / 2 - 3, kInk);
        Letter(p, second, "Arial", 13, false, w / 2, h / 2 + 14, kInk);
        return WriteFile(pics + name + ".DIB", BmpOf(p), error);
    };
    // The folder must come first, since opening a file for writing does not create it; the first
    // step that fails skips the rest.
    return MakeFolders(cdFolder + "/PICS") && picture(kCrierPicture, kBriefsCrier, "Town crier", "Hear the news") &&
           picture(kHeardPicture, kBriefsCrierNote, "Cried:", "the strike is over") &&
           WriteFile(pics + kCrierSound + ".WAV", TuneWave({523, 659, 784, 659, 523}, kSoundRate / 5), error);
}

} // namespace sampletitle
