// The news screens: a "NewsScreen" panel a story, its columns, the news extra and the news review bar.

#include "sample_news_page.h"
#include "sample_news_actions.h"

#include "component_writer.h"
#include "sample_gallery_page.h"
#include "sample_media.h"
#include "sample_pages.h"
#include "script_writer.h"
#include "sgml_writer.h"
#include "str_file_writer.h"

#include <algorithm>

namespace sampletitle {

namespace {

using testsupport::RecordWriter;

// The class ids share one range over three enums: 70 to 73 here, 74 to 76 for the classes other
// pages name too, and 77 for the story data. A class appended here would take 74 and clash with
// kStoryBarClass.
enum : std::uint16_t { kNewsColumnClass = 70, kBoxColumnClass, kNewsBarClass, kNewsExtraClass };
enum : std::uint16_t { kStoryDataClass = 77 };
// Classes other pages name too: their ids here when none did.
enum : std::uint16_t { kStoryBarClass = 74, kStoryColumnClass, kButtonClass };
enum : std::uint16_t { kNewsScreenType = 70 };
// These start at 70 like the classes and the screen type without clashing, because AddNewsNames
// enters classes, panel types and events in different name tables.
enum : std::uint16_t { kOnNewStory = 70, kOnAtStart, kOnAtEnd };
// The story data's period (its chapter, from 1), and the left of a display object.
enum : std::int16_t { kPropChapter = 116, kPropLeft = 1, kNumberArg = 1 };
enum : std::int16_t { kRulerId = 140, kPeriodMarkId, kStoryDataId };
// The sheets' names, as the columns name them in the title's string table.
constexpr const char* kSectionSheet = "newssect";
constexpr const char* kHeadlineSheet = "newshead";
constexpr const char* kBoxSheet = "newsside";
constexpr const char* kSlotSheet = "NEWSREVR";
constexpr Colour kNewsPaperColour{255, 251, 240};

// A line of a column: the texts of the review and of the screens' headlines are SGML.
std::string Line(const std::string& text) { return testsupport::SgmlElement("p", text); }

std::string StoryPictureName(int story) { return "NSTORY" + std::to_string(story); }
std::string ThumbName(int story) { return "NTHUMB" + std::to_string(story); }
std::string SectionPictureName(int section) { return "NSECT" + std::to_string(section); }
std::string ExtraButtonName(int i, bool selected) { return (selected ? "NXSEL" : "NXBTN") + std::to_string(i); }
std::string ExtraPictureName(int i) { return "NXPOP" + std::to_string(i); }
constexpr int kExtraPictureWidth = 80, kExtraPictureHeight = 60;
constexpr const char* kExtraSheet = "newsscrn"; // the title's news screen sheet, as the news extra's

// At with a window number added. The review bar, the story's column and the news extra refer to
// other objects by window number, while notes are shown and the mark is moved by object id, so the
// two must not be mixed up. 0 goes to objects that nothing here addresses by window.
testsupport::DisplayObjectRecord Placed(std::int16_t id, const Area& a, std::int16_t window, std::int16_t z) {
    testsupport::DisplayObjectRecord o = At(id, a.m_Left, a.m_Top, a.m_Right, a.m_Bottom, z);
    o.m_Window = window;
    return o;
}

// A news column of inline text: a headline, a section's name, a box.
std::vector<std::uint8_t> TextColumn(const testsupport::DisplayObjectRecord& o, const Area& a, std::int16_t sheet,
                                     const std::string& text, bool keepText, bool headers) {
    // The area is given twice, as the object's place and as the text's rectangle, and the callers
    // pass the same one for both. The text itself goes into the record, unlike the story's, which
    // is named by file and buffer.
    testsupport::NSTextColumnRecord column;
    column.m_Object = o;
    column.m_Rect = {a.m_Left, a.m_Top, a.m_Right, a.m_Bottom};
    column.m_StyleSheet = sheet;
    column.m_KeepText = keepText ? 1 : 0;
    column.m_Text.m_Text = text;
    RecordWriter w(headers);
    column.Write(w);
    return w.Data();
}

// The story's column with its link, and the text bar beside it.
void AddStoryColumn(PageBuild& page, int story) {
    auto& objects = page.m_Content.m_Objects;
    testsupport::STextColumnRecord column;
    column.m_Object = Placed(102, kNewsStoryView, kNewsStoryWindow, 1);
    column.m_View = {kNewsStoryView.m_Left, kNewsStoryView.m_Top, kNewsStoryView.m_Right, kNewsStoryView.m_Bottom};
    column.m_StyleSheet = StringIndex(page.m_Title, kNewsSheet);
    column.m_Text.m_File = kNewsFile;
    // The buffers of kNewsFile run in three blocks: the stories from 0, the extra's texts from
    // kNewsScreens, and their long versions from kNewsScreens + kNewsExtraTexts. With 10 screens
    // and 3 texts, text 1 would be buffer 11 and its long version buffer 14. NewsStories must keep
    // this order, or pages show the wrong text.
    column.m_Text.m_Buffer = static_cast<std::uint32_t>(story);
    // The column names its scroll bar by this window number, so the bar below must be placed under
    // the same one.
    column.m_PartnerB = kNewsStoryBarWindow;
    column.m_Background = {kNewsPaperColour.r, kNewsPaperColour.g, kNewsPaperColour.b};
    const NewsLink link = NewsStoryLink(story);
    column.m_Links = {{link.m_Words, static_cast<std::uint32_t>(NewsScreenPage(link.m_Story)), 1}};
    RecordWriter w(page.m_Headers);
    column.Write(w);
    objects.emplace_back(ClassId(page.m_Title, "stextcolumn", kStoryColumnClass), w.Data());

    RecordWriter b(page.m_Headers);
    testsupport::WriteDisplayObject(b, Placed(103, Area{kNewsStoryBarLeft, kNewsStoryView.m_Top,
                                                        kNewsStoryBarLeft + kGalleryBarWidth, kNewsStoryView.m_Bottom},
                                              kNewsStoryBarWindow, 2));
    testsupport::ScrollBarRecord bar;
    bar.page = 1;
    for (int i = 0; i < 12; ++i) bar.names[i] = StringIndex(page.m_Title, GalleryBarPicture(i));
    const std::vector<std::uint8_t> tail = testsupport::ScrollBarTail(bar, page.m_Headers);
    // The scroll bar's own fields follow the common display object part, so the tail must be
    // appended after WriteDisplayObject.
    b.Bytes(tail.data(), tail.size());
    objects.emplace_back(ClassId(page.m_Title, "textscrollbar", kStoryBarClass), b.Data());
}

// The "See also" box: the headline of the story it leads to, and a hotspot over it whose link marks the
// box's words on that story's screen.
void AddSeeAlso(PageBuild& page, int story) {
    const NewsSeeAlso see = NewsStorySeeAlso(story);
    std::string words;
    // Joins the words for reading, as in "tide, harbour". The link below takes the list itself,
    // not this joined text.
    for (const std::string& w : see.m_Words) words += (words.empty() ? "" : ", ") + w;
    const std::string text = testsupport::SgmlElement("b", "See also") + testsupport::SgmlElement("p", NewsHeadline(see.m_Story)) +
                             testsupport::SgmlElement("em", "marked there: " + words);
    page.m_Content.m_Objects.emplace_back(
        kBoxColumnClass, TextColumn(Placed(104, kNewsSeeAlso, kNewsSeeAlsoWindow, 1), kNewsSeeAlso,
                                    StringIndex(page.m_Title, kBoxSheet), text, false, page.m_Headers));
    // The hotspot covers the same area as the box but at z 3 against the box's 1, so it lies on
    // top and takes the click.
    testsupport::DisplayObjectRecord spot = Placed(105, kNewsSeeAlso, 0, 3);
    RecordWriter link(page.m_Headers);
    const auto target = static_cast<std::uint32_t>(NewsScreenPage(see.m_Story));
    testsupport::WriteLinkTarget(link, {{{{target, "Opening"}}, std::nullopt}, -1, see.m_Words});
    spot.m_Handlers = {testsupport::HandlerRecord{kOnClick, {ButtonSound(page.m_Headers), {kLink, link.Data()}}}};
    page.m_Content.m_Objects.emplace_back(kHotspotClass, ObjectRecord(spot, kHotspotClass, "", page.m_Headers));
}

// The news extra: its texts over their buttons, the shown one's button selected.
void AddNewsExtra(PageBuild& page) {
    const std::uint16_t button = ClassId(page.m_Title, "button", kButtonClass);
    testsupport::NewsExtraRecord extra;
    extra.m_Object = Placed(110, kNewsExtraText, kNewsExtraWindow, 4);
    extra.m_TextArea = {kNewsExtraText.m_Left, kNewsExtraText.m_Top, kNewsExtraText.m_Right, kNewsExtraText.m_Bottom};
    for (int i = 0; i < kNewsExtraTexts; ++i) {
        const int left = NewsExtraButtonLeft(i);
        // The extra refers to a button by this window number, so both records take it from one
        // variable. The object ids run from 106 towards the extra's own 110, which leaves room for
        // four texts before they collide.
        const auto window = static_cast<std::int16_t>(kNewsExtraButtonWindow + i);
        RecordWriter w(page.m_Headers);
        testsupport::WriteDisplayObject(
            w, Placed(static_cast<std::int16_t>(106 + i),
                      Area{left, kNewsExtraButtonTop, left + kNewsExtraButtonSide, kNewsExtraButtonTop + kNewsExtraButtonHeight},
                      window, 2));
        // Normal, pressed and disabled (the selected one's) pictures, enabled, opaque, hit anywhere.
        w.ClassHeader("QVCButton")
            .String(ExtraButtonName(i, false))
            .String(ExtraButtonName(i, true))
            .String(ExtraButtonName(i, true))
            .U16(0)
            .U16(0)
            .U16(1)
            .String("");
        page.m_Content.m_Objects.emplace_back(button, w.Data());
        testsupport::NewsExtraRecord::Text text;
        text.m_Text.m_File = kNewsFile;
        // The text comes from the block of buffers after the stories; the page set next is the
        // popup that AddNewsExtraPage fills for the same i.
        text.m_Text.m_Buffer = static_cast<std::uint32_t>(kNewsScreens + i);
        text.m_Page = static_cast<std::uint32_t>(kFirstNewsExtraPage + i);
        text.m_Button = window;
        extra.m_Texts.push_back(text);
    }
    RecordWriter w(page.m_Headers);
    extra.Write(w);
    page.m_Content.m_Objects.emplace_back(kNewsExtraClass, w.Data());
}

// The review bar's notes, one over the other: around the story whenever the bar is set, and over it where
// the review begins or ends in the bar.
constexpr const Area& kReviewNote = kNewsReviewNote;
struct ReviewNote {
    std::uint16_t m_Event;
    const char* m_Picture;
    const char* m_Words;
};
// The order is relied on twice: a note's id and depth come from its place here, and AddReviewBar
// adds the ruler's script to the first handler, which must therefore stay the one of kOnNewStory.
const ReviewNote kReviewNotes[] = {{kOnNewStory, "NREVNOW", "Before and after"},
                                   {kOnAtStart, "NREVBEG", "The review begins"},
                                   {kOnAtEnd, "NREVEND", "The review ends"}};

// The notes, hidden until the bar's events show them; the bar's handlers, which do.
std::vector<testsupport::HandlerRecord> AddReviewNotes(PageBuild& page) {
    std::vector<testsupport::HandlerRecord> handlers;
    std::int16_t id = 130;
    for (const ReviewNote& note : kReviewNotes) {
        // Depth follows the id: 130, 131 and 132 give z 6, 7 and 8. All lie above the bar at 5,
        // and as the notes share one area, those for the review's start and end cover the general
        // one when both are shown.
        const testsupport::DisplayObjectRecord o = Placed(id, kReviewNote, 0, static_cast<std::int16_t>(id - 124));
        page.m_Content.m_Objects.push_back(HiddenNote(page.m_Title, o, note.m_Picture, page.m_Headers));
        handlers.push_back({note.m_Event, {ShowNote(page.m_Title, id, page.m_Headers)}});
        ++id;
    }
    return handlers;
}

// Adds the periods' ruler with its mark and the story data; answers the bar's script that, whenever the bar
// is set, moves the mark under the period of the title's current story.
testsupport::ActionRecord AddPeriodRuler(PageBuild& page) {
    auto& objects = page.m_Content.m_Objects;
    objects.emplace_back(kBitmapClass, ObjectRecord(Placed(kRulerId, kNewsPeriodRuler, 0, 1), kBitmapClass, "NPERIODS",
                                                    page.m_Headers));
    const Area mark{kNewsPeriodRuler.m_Left, kNewsPeriodMarkTop, kNewsPeriodRuler.m_Left + kNewsPeriodWidth,
                    kNewsPeriodMarkBottom};
    objects.emplace_back(kBitmapClass, ObjectRecord(Placed(kPeriodMarkId, mark, kNewsPeriodMarkWindow, 2), kBitmapClass,
                                                    "NPERMARK", page.m_Headers));
    RecordWriter data(page.m_Headers);
    // The story data has an empty area and takes no room on the page; it is there for the script
    // to read its period.
    testsupport::WriteDisplayObject(data, Placed(kStoryDataId, Area{0, 0, 0, 0}, kNewsStoryDataWindow, 0));
    objects.emplace_back(ClassId(page.m_Title, "storydata", kStoryDataClass), data.Data());

    // mark.left = (story data's period - 1) * width + ruler's left
    using testsupport::ArgRecord;
    testsupport::BlockRecord script;
    // The first entry names the property that is set, the second the value. With a period width of
    // 50 and the ruler's left at 30, period 3 gives (3 - 1) * 50 + 30 = 130, and period 1 gives
    // 30, where the mark starts. Width and left go in as numbers when the page is built, so the
    // script need not read the ruler.
    script.m_Assignments = {{{{18}, {ArgRecord::Name(kPeriodMarkId, kPropLeft, kNumberArg)}, {}},
                             {{18, 18, 8, 18, 10, 18, 7},
                              {ArgRecord::Name(kStoryDataId, kPropChapter, kNumberArg), ArgRecord::Number(1),
                               ArgRecord::Number(kNewsPeriodWidth), ArgRecord::Number(kNewsPeriodRuler.m_Left)},
                              {}}}};
    script.m_Code = {4, 0};
    return {kCommand, testsupport::BlockBytes(script)};
}

// The sections with a name and a picture: the three of the periods, the empty one after them (the
// review's end, as the bar shows it) and the late news.
std::vector<int> SectionsDrawn() {
    std::vector<int> sections;
    // The bound is inclusive to take in the empty section, whose number is kNewsSections. With
    // three period sections the list is 0, 1, 2, 3 and then the late news. AddNewsReview gives the
    // empty section a name and a picture but no chapters.
    for (int s = 0; s <= kNewsSections; ++s) sections.push_back(s);
    sections.push_back(kLateNewsSection);
    return sections;
}

Area SlotStoryPicture(int slot) {
    const int left = NewsSlotLeft(slot);
    return {left, kNewsBarTop + 8, left + kNewsSlotPicture, kNewsBarTop + 8 + kNewsSlotPictureHeight};
}
// A section's picture takes the slot's whole width and leaves 4 pixels free at the top and at the
// bottom. WriteNewsFiles draws it 8 pixels less high than the bar to match, so change both
// together.
Area SlotSectionPicture(int slot) {
    const int left = NewsSlotLeft(slot);
    return {left, kNewsBarTop + 4, left + kNewsSlotWidth, kNewsBarBottom - 4};
}

// The review bar's slots, each a picture and a headline, and the bar that fills them.
void AddReviewBar(PageBuild& page, int story) {
    auto& objects = page.m_Content.m_Objects;
    testsupport::NewsReviewBarRecord bar;
    bar.m_Object = Placed(120, Area{NewsSlotLeft(0), kNewsBarTop, NewsSlotLeft(2) + kNewsSlotWidth, kNewsBarBottom},
                          kNewsBarWindow, 5);
    bar.m_Object.m_Handlers = AddReviewNotes(page);
    // The late news lie in no period.
    if (story < kLateNewsStory) bar.m_Object.m_Handlers.front().m_Actions.push_back(AddPeriodRuler(page));
    bar.m_SectionTitle = kNewsSectionWindow;
    for (int slot = 0; slot < 3; ++slot) {
        const int left = NewsSlotLeft(slot);
        const auto picture = static_cast<std::int16_t>(kNewsSlotPictureWindow + slot);
        const auto headline = static_cast<std::int16_t>(kNewsSlotHeadlineWindow + slot);
        // The slots start with the story before, the story itself and the one after. At the ends
        // the clamp repeats a story: story 0 gives 0, 0, 1, and the last of ten screens, 9, gives
        // 8, 9, 9. The records hold these until the bar fills its slots.
        const int shown = std::clamp(story - 1 + slot, 0, kNewsScreens - 1);
        objects.emplace_back(kBitmapClass, ObjectRecord(Placed(static_cast<std::int16_t>(121 + slot),
                                                               SlotStoryPicture(slot), picture, 1),
                                                        kBitmapClass, ThumbName(shown), page.m_Headers));
        const Area text{left + kNewsSlotPicture + 6, kNewsBarTop + 6, left + kNewsSlotWidth, kNewsBarBottom - 4};
        objects.emplace_back(kNewsColumnClass, TextColumn(Placed(static_cast<std::int16_t>(124 + slot), text, headline, 1),
                                                          text, StringIndex(page.m_Title, kSlotSheet),
                                                          Line(NewsHeadline(shown)), true, page.m_Headers));
        auto rect = [](const Area& a) { return std::array<std::int32_t, 4>{a.m_Left, a.m_Top, a.m_Right, a.m_Bottom}; };
        // A slot tells the bar its two windows, then its whole area and the places in it for a
        // story's picture and for a section's. The windows must be those given to the bitmap and
        // the column above.
        bar.m_Slots[static_cast<std::size_t>(slot)] = {picture, headline,
                                                       rect(Area{left, kNewsBarTop, left + kNewsSlotWidth, kNewsBarBottom}),
                                                       rect(SlotStoryPicture(slot)), rect(SlotSectionPicture(slot))};
    }
    RecordWriter w(page.m_Headers);
    bar.Write(w);
    objects.emplace_back(kNewsBarClass, w.Data());
}

} // namespace

const std::vector<std::pair<std::string, std::string>>& NewsStyleSheets() {
    using testsupport::StyleDefinition;
    const std::string serif = "face \"Times New Roman\" ";
    // Built on the first call and kept, so the returned reference stays valid. AddNewsNames takes
    // the names from this list, so a sheet added here gets its string table entry with it.
    static const std::vector<std::pair<std::string, std::string>> sheets = {
        {kSectionSheet, StyleDefinition("p", serif + "height 16 pt weight 700 new_par 1")},
        {kHeadlineSheet, StyleDefinition("p", serif + "height 18 pt weight 700 new_par 1")},
        {kNewsSheet, StyleDefinition("body", serif + "height 10 pt") +
                          StyleDefinition("p", serif + "height 10 pt new_par 1 below 4 pt") +
                          StyleDefinition("date", "face \"Arial\" height 8 pt italic 1 new_par 1 below 4 pt text_colour 96 96 96") +
                          StyleDefinition("fig", "face \"Arial\" height 8 pt italic 1 new_par 1 justify centre below 4 pt") +
                          StyleDefinition("em", "italic 1") + StyleDefinition("b", "weight 700") +
                          StyleDefinition("a", "text_colour 204 0 0") + StyleDefinition("link", "", "a")},
        {kBoxSheet, StyleDefinition("body", serif + "height 10 pt") + StyleDefinition("p", serif + "height 11 pt weight 700 new_par 1") +
                        StyleDefinition("b", "face \"Arial\" height 8 pt weight 700 new_par 1") +
                        StyleDefinition("em", "face \"Arial\" height 8 pt italic 1 new_par 1")},
        {"NEWSREVB", StyleDefinition("p", "face \"Arial\" height 8 pt weight 700 new_par 1 text_colour 0 0 128")},
        {kSlotSheet, StyleDefinition("p", "face \"Arial\" height 8 pt new_par 1")},
    };
    return sheets;
}

void AddNewsNames(testsupport::TitleFileDescription& title) {
    title.m_NameTables[0].push_back({"nstextcolumn", kNewsColumnClass});
    title.m_NameTables[0].push_back({"sbtextcolumn", kBoxColumnClass});
    title.m_NameTables[0].push_back({"newsreviewbar", kNewsBarClass});
    title.m_NameTables[0].push_back({"newsextra", kNewsExtraClass});
    title.m_NameTables[3].push_back({"newsscreen", kNewsScreenType});
    title.m_NameTables[4].insert(title.m_NameTables[4].end(),
                                 {{"on_newstory", kOnNewStory}, {"on_atstart", kOnAtStart}, {"on_atend", kOnAtEnd}});
    for (const auto& [name, source] : NewsStyleSheets()) title.m_Strings.push_back(name);
    // This sheet is not one of NewsStyleSheets, so its name has to be added by itself.
    title.m_Strings.push_back(kExtraSheet);
}

void AddNewsReview(testsupport::TitlePartDescription& part, std::int16_t contentPanel) {
    for (int s : SectionsDrawn()) {
        // The sections are indexed, not added, so the part must already hold entries up to the
        // highest number SectionsDrawn gives.
        part.m_Sections[static_cast<std::size_t>(s)].m_Name = Line(NewsSectionName(s));
        part.m_Sections[static_cast<std::size_t>(s)].m_Picture = SectionPictureName(s);
    }
    // The chapters are made before stories are placed in them by number: one a period in these
    // sections, a single one for the late news.
    for (int s = 0; s < kNewsSections; ++s) part.m_Sections[static_cast<std::size_t>(s)].m_Chapters.resize(kNewsPeriods);
    part.m_Sections[kLateNewsSection].m_Chapters.resize(1);
    auto listed = [](int story) {
        return testsupport::NewsStoryRecord{static_cast<std::uint32_t>(NewsScreenPage(story)), ThumbName(story),
                                            Line(NewsHeadline(story))};
    };
    // The remainder gives the chapter from 0: with four periods, stories 0 to 3 take chapters 0 to
    // 3 and story 4 takes 0 again. The story data counts from 1, hence the subtraction in
    // AddPeriodRuler's script.
    for (int story = 0; story < kNewsStories; ++story)
        testsupport::PlaceNewsStories(part, NewsSectionOf(story), story % kNewsPeriods, {listed(story)});
    std::vector<testsupport::NewsStoryRecord> late;
    for (int story = kLateNewsStory; story < kNewsScreens; ++story) late.push_back(listed(story));
    testsupport::PlaceNewsStories(part, kLateNewsSection, 0, late);
    // This loop runs over the late screens as well, so their pages get an address too, in the same
    // form as the "See also" link uses.
    for (int story = 0; story < kNewsScreens; ++story) {
        const auto page = static_cast<std::uint32_t>(NewsScreenPage(story));
        part.m_Xref.push_back({page, testsupport::PageAddressBytes({{{page, "Opening"}}, std::nullopt})});
    }
    // The bar is named by its window number together with its panel, not by its object id, 120.
    part.m_NewsBarPanel = contentPanel;
    part.m_NewsBarObject = kNewsBarWindow;
}

// The screen of a story: the paper, the section's name and the headline, the story, the news extra, the
// "See also" box and the review bar, on a "NewsScreen" panel naming the story.
void AddNewsPage(PageBuild& page, int screen) {
    // A negative answer from NewsStoryOf falls back to the first story, so the buffer and page
    // numbers below are not made from a negative story.
    const int story = std::max(0, NewsStoryOf(screen));
    auto& objects = page.m_Content.m_Objects;
    objects.emplace_back(kBitmapClass,
                         ObjectRecord(At(100, 0, 0, kContentWidth, 370, 0), kBitmapClass, "NEWSPAPR", page.m_Headers));
    objects.emplace_back(kNewsColumnClass,
                         TextColumn(Placed(101, kNewsSectionTitle, kNewsSectionWindow, 1), kNewsSectionTitle,
                                    StringIndex(page.m_Title, kSectionSheet), Line(NewsSectionName(NewsSectionOf(story))),
                                    false, page.m_Headers));
    objects.emplace_back(kNewsColumnClass,
                         TextColumn(Placed(111, kNewsHeadline, kNewsHeadlineWindow, 1), kNewsHeadline,
                                    StringIndex(page.m_Title, kHeadlineSheet), Line(NewsHeadline(story)), false, page.m_Headers));
    AddStoryColumn(page, story);
    AddSeeAlso(page, story);
    AddNewsExtra(page);
    AddReviewBar(page, story);
    // The call also pushes the action's name into the title's name table, so making it for every
    // screen would repeat the entry.
    if (screen == kNewsPage) AddNewsActions(page);
    page.m_ContentPanelType = kNewsScreenType;
    page.m_Content.m_Tail = RecordWriter().String(NewsStoryCode(story)).Data();
}

// The popup of an extra's text: its picture and, beside it, the text at length.
void AddNewsExtraPage(PageBuild& page, int i) {
    auto& objects = page.m_Content.m_Objects;
    objects.emplace_back(kBitmapClass, ObjectRecord(At(100, 8, 8, 8 + kExtraPictureWidth, 8 + kExtraPictureHeight, 0),
                                                    kBitmapClass, ExtraPictureName(i), page.m_Headers));
    testsupport::NSTextColumnRecord column;
    // The picture spans 8 to 88 across, so the text begins at 96, 8 pixels clear of it, and stops
    // 8 pixels short of the popup's right and bottom edges. The object and the text's rectangle
    // must agree.
    column.m_Object = At(101, 16 + kExtraPictureWidth, 8, kPopupWidth - 8, kPopupHeight - 8, 1);
    column.m_Rect = {16 + kExtraPictureWidth, 8, kPopupWidth - 8, kPopupHeight - 8};
    column.m_StyleSheet = StringIndex(page.m_Title, kExtraSheet);
    column.m_Text.m_File = kNewsFile;
    column.m_Text.m_Buffer = static_cast<std::uint32_t>(kNewsScreens + kNewsExtraTexts + i);
    RecordWriter w(page.m_Headers);
    column.Write(w);
    objects.emplace_back(kNewsColumnClass, w.Data());
}

bool WriteNewsFiles(const std::string& cdFolder, std::string* error) {
    const std::string pics = cdFolder + "/PICS/";
    // The folder comes first and the chain stops at the first failure, so nothing is written when
    // the folder can't be made. Files written before a later failure stay on the disk.
    if (!MakeFolders(cdFolder + "/PICS") || !WriteFile(pics + "NEWS.STR", testsupport::StrFileBytes(NewsStories()), error) ||
        !WritePngFile(pics + "NEWSPAPR.PNG", NewsPaper(), error))
        return false;
    for (int story = 0; story < kNewsScreens; ++story)
        if (!WritePngFile(pics + StoryPictureName(story) + ".PNG", NewsStoryPicture(story, 240, 120), error) ||
            !WritePngFile(pics + ThumbName(story) + ".PNG", NewsStoryPicture(story, kNewsSlotPicture, kNewsSlotPictureHeight),
                          error))
            return false;
    for (int s : SectionsDrawn())
        if (!WritePngFile(pics + SectionPictureName(s) + ".PNG", NewsSectionPicture(s, kNewsSlotWidth, kNewsBarBottom - kNewsBarTop - 8),
                          error))
            return false;
    for (int i = 0; i < kNewsExtraTexts; ++i)
        for (bool selected : {false, true}) {
            // Drawn afresh for each state, as the frame is painted into the picture itself. The
            // plain button gets one frame in ink, the selected one a red frame at the edge and a
            // second 2 pixels further in.
            Picture p = NewsExtraPicture(i, kNewsExtraButtonSide, kNewsExtraButtonHeight);
            p.Frame(0, 0, p.m_Width, p.m_Height, selected ? Colour{204, 0, 0} : kInk);
            if (selected) p.Frame(2, 2, p.m_Width - 2, p.m_Height - 2, Colour{204, 0, 0});
            if (!WritePngFile(pics + ExtraButtonName(i, selected) + ".PNG", p, error)) return false;
        }
    for (int i = 0; i < kNewsExtraTexts; ++i)
        if (!WritePngFile(pics + ExtraPictureName(i) + ".PNG",
                          NewsExtraPicture(i, kExtraPictureWidth, kExtraPictureHeight), error))
            return false;
    // A plain block built from the same constants as the mark's area in AddPeriodRuler, so picture
    // and area keep the same size.
    const Picture mark(kNewsPeriodWidth, kNewsPeriodMarkBottom - kNewsPeriodMarkTop, Colour{204, 0, 0});
    if (!WritePngFile(pics + "NPERIODS.PNG",
                      NewsPeriodRuler(kNewsPeriodRuler.m_Right - kNewsPeriodRuler.m_Left,
                                      kNewsPeriodRuler.m_Bottom - kNewsPeriodRuler.m_Top),
                      error) ||
        !WritePngFile(pics + "NPERMARK.PNG", mark, error))
        return false;
    // One size serves all the notes, since they lie over each other at kReviewNote and an upper
    // one has to cover those below.
    const int noteWidth = kReviewNote.m_Right - kReviewNote.m_Left, noteHeight = kReviewNote.m_Bottom - kReviewNote.m_Top;
    for (const ReviewNote& note : kReviewNotes) {
        Picture p = Filled(noteWidth, noteHeight, kNewsPaperColour);
        Letter(p, note.m_Words, "Arial", 13, true, noteWidth / 2, noteHeight - 6, Colour{0, 0, 128});
        if (!WritePngFile(pics + note.m_Picture + ".PNG", p, error)) return false;
    }
    // This comes last because the buttons' files go into the PICS folder made at the top; its
    // result decides the whole.
    return WriteNewsActionFiles(cdFolder, error);
}

} // namespace sampletitle
