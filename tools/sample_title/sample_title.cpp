#include "sample_title.h"
#include "sample_layout.h"
#include "sample_stories.h"
#include "sgml_writer.h"
#include "sample_common.h"
#include "sample_drawing.h"
#include "sample_news_page.h"
#include "sample_index_page.h"
#include "sample_pages.h"
#include "sample_print.h"
#include "sample_results_pages.h"
#include "sample_search_page.h"
#include "sample_sections.h"
#include "sample_timeline_page.h"
#include "sample_video.h"

#include "platform/font/font.h"
#include "platform/headless/headless_backend.h"
#include "title/search_settings.h"
#include "mapping_writer.h"
#include "record_writer.h"
#include "sample_media.h"
#include "sample_text.h"
#include "script_writer.h"
#include "str_file_writer.h"
#include "title_file_writer.h"
#include "title_part_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace sampletitle {

using testsupport::DisplayObjectRecord;
using testsupport::HandlerRecord;
using testsupport::PageRecord;
using testsupport::PanelDefinitionRecord;
using testsupport::PanelRecord;
using testsupport::RecordWriter;
using testsupport::TemplateRecord;

namespace {

// Ids of the title's name tables that only this file uses.
enum : std::uint16_t { kAnimationControlClass = 11, kTitleButtonClass = 12 }; // 10: the video window
enum : std::uint16_t { kNavPanelType = 2 };
// The window number of a page's navigation button, which the navigation panel's rule names.
std::int16_t NavButtonWindow(int page) {
    return static_cast<std::int16_t>(100 + page);
}
// The title's strings: its name, the pages' picture folder and the world page's animation.
enum : std::int16_t { kSpinString = 3 };
// The edit boxes' character style.
constexpr std::int16_t kEditStyle = 1;
enum : std::uint16_t { kBasePage = 1, kPopupPageType = 2 };
enum : std::uint16_t { kDisplayPanel = 1 };
enum : std::int16_t { kMastheadPanel = 1, kNavigationPanel = 2, kContentPanel = 3, kPopupPanel = 4 };
// Each page has a masthead and a navigation panel of its own, and all share the content panel: a page
// change's transition runs on the panels that the pages share.
std::int16_t OwnPanel(std::int16_t id, int page) {
    return static_cast<std::int16_t>(id + 10 * page);
}
// The transition names of the page changes (names the title registers), and the transitions the title
// part gives them.
enum : std::int16_t { kDissolveName = 1, kSlideName = 2 };
constexpr const char* kDissolveTransition = "Opening";
constexpr const char* kSlideTransition = "TimebarUp";
constexpr std::int16_t kPopupTemplate = 1 + kPageCount;
// The tour page survives the page changes beneath it: the places of the tour are not its own.
constexpr std::int16_t kTourTemplate = 2 + kPageCount;
static_assert(kAnimationHotspot.m_Left == kContentLeft + kAnimationLeft &&
                  kAnimationHotspot.m_Top == kContentTop + kAnimationTop &&
                  kAnimationHotspot.m_Right - kAnimationHotspot.m_Left == kAnimationSide &&
                  kAnimationHotspot.m_Bottom - kAnimationHotspot.m_Top == kAnimationSide,
              "the world page's animation hotspot lies where the animation plays");

constexpr const char* kPageNames[kPageCount] = {"Front", "World", "Science", "Sports",
                                                "Stories", "Letters", "Games", "Gallery"};
// Pictures are named without their extension: the engine tries ".png", then ".dib".
// The navigation buttons, one under another.
constexpr int kButtonWidth = 110, kButtonHeight = 38, kButtonSpacing = 44;
// The first four pages show a section picture.
constexpr int kSectionPictures = 4;
constexpr const char* kPictureNames[kSectionPictures] = {"FRONT", "WORLD", "SCIENCE", "SPORTS"};
constexpr const char* kScreenNames[kScreenCount] = {"News", "Briefs", "Index", "Search"};
constexpr Colour kScreenColours[kScreenCount] = {{128, 128, 0}, {0, 128, 128}, {128, 0, 128}, {0, 0, 128}};
constexpr std::int16_t kScreenTemplate = 3 + kPageCount; // the first screen's; the others follow
constexpr std::int16_t kTimelineTemplate = 110;
constexpr Colour kContentColours[kPageCount] = {{255, 255, 255}, kWorldPaper,     kSciencePaper,   kSportsPaper,
                                               {255, 251, 240}, {166, 202, 240}, {192, 220, 192}, {160, 160, 164}};
constexpr const char* kTitleName = "Quarn";

Picture Masthead() {
    Picture p(kWidth, kMastheadHeight, kPaper);
    p.Fill(0, kMastheadHeight - 6, kWidth, kMastheadHeight - 2, kInk);
    // The title's name as a newspaper's nameplate stands, between two thin rules.
    p.Fill(140, 8, kWidth - 140, 9, kInk);
    p.Fill(140, kMastheadHeight - 12, kWidth - 140, kMastheadHeight - 11, kInk);
    Letter(p, kTitleName, "Times New Roman", 40, true, kWidth / 2, 48, kInk);
    return p;
}

// A navigation button: its section's colour and name; the current page's button is drawn inverted, in ink
// with paper lettering and a thick frame.
Picture ButtonPicture(int page, bool current) {
    const Colour ground = current ? kInk : kPaper, lettering = current ? kPaper : kInk;
    Picture p(kButtonWidth, kButtonHeight, ground);
    p.Frame(0, 0, kButtonWidth, kButtonHeight, kInk);
    if (current) p.Frame(3, 3, kButtonWidth - 3, kButtonHeight - 3, kPaper);
    p.Fill(8, 7, 22, kButtonHeight - 7, kContentColours[page]);
    Letter(p, kPageNames[page], "Arial", 14, true, 66, kButtonHeight / 2 + 5, lettering);
    return p;
}

std::string ButtonPictureName(int page, bool current) {
    return (current ? "CURRENT" : "BUTTON") + std::to_string(page);
}

// An arrow pointing left.
Picture BackPicture() {
    const int w = kBackButton.m_Right - kBackButton.m_Left, h = kBackButton.m_Bottom - kBackButton.m_Top;
    Picture p(w, h, kPaper);
    p.Frame(0, 0, w, h, kInk);
    for (int i = 0; i < 14; ++i) p.Fill(10 + i, h / 2 - i, 11 + i, h / 2 + i + 1, kInk);
    p.Fill(24, h / 2 - 4, w - 10, h / 2 + 5, kInk);
    return p;
}

// Three steps, one after another, in the colours of the pages the tour shows.
Picture TourPicture() {
    const int w = kTourButton.m_Right - kTourButton.m_Left, h = kTourButton.m_Bottom - kTourButton.m_Top;
    Picture p(w, h, kPaper);
    p.Frame(0, 0, w, h, kInk);
    for (int i = 0; i < 3; ++i) {
        const int l = 6 + i * 15, t = 28 - i * 8;
        p.Fill(l, t, l + 14, t + 12, kInk);
        p.Fill(l + 2, t + 2, l + 12, t + 10, kContentColours[1 + i]);
    }
    return p;
}

// The section pictures: the harbour bridge of the front page's story, a map of the coast, the observatory and
// the football ground.
Picture SectionPicture(int page) {
    const int w = kSectionPicture.m_Right - kSectionPicture.m_Left, h = kSectionPicture.m_Bottom - kSectionPicture.m_Top;
    switch (page) {
    case kFrontPage: return HarbourBridge(300, 200);
    case kWorldPage: return CoastMap(w, h);
    case kSciencePage: return Observatory(w, h);
    default: return FootballGround(w, h);
    }
}

// The sports page's command button: its word on the paper colour, framed.
Picture CommandButtonPicture() {
    const int w = kCommandButton.m_Right - kCommandButton.m_Left, h = kCommandButton.m_Bottom - kCommandButton.m_Top;
    Picture p = Filled(w, h, kPaper);
    Letter(p, "Shoot", "Arial", 16, true, w / 2, h / 2 + 6, kInk);
    return p;
}

// A radio button's pictures: a ring, filled when checked.
Picture RadioPicture(bool checked) {
    Picture p(kRadioSide, kRadioSide, kPaper);
    p.Frame(0, 0, kRadioSide, kRadioSide, kInk);
    if (checked) p.Fill(5, 5, kRadioSide - 5, kRadioSide - 5, kInk);
    return p;
}

// A word in the serif face on the sports paper, for the labels of the page's list, field and buttons.
Picture SportsLabel(const Area& a, const char* words, bool bold) {
    Picture p(a.m_Right - a.m_Left, a.m_Bottom - a.m_Top, kSportsPaper);
    Letter(p, words, "Times New Roman", 12, bold, p.m_Width / 2, p.m_Height / 2 + 4, kInk);
    return p;
}

// The ground the edit box's letters are typed on: white inside the box, a grey frame round it.
Picture EntryField() {
    const Area& f = kEntryField;
    Picture p(f.m_Right - f.m_Left, f.m_Bottom - f.m_Top, Colour{128, 128, 128});
    p.Fill(kEntryBox.m_Left - f.m_Left, kEntryBox.m_Top - f.m_Top, kEntryBox.m_Right - f.m_Left,
           kEntryBox.m_Bottom - f.m_Top, Colour{255, 255, 255});
    return p;
}

// The penalty of the command button: the goal's net on the paper, the ball (its middle white on the spot,
// a black patch at its middle once it has turned in the net), and the card that cries the goal.
Picture Net() {
    const int side = kStarAfter.m_Right - kStarAfter.m_Left;
    Picture p(side, side, kSportsPaper);
    // The mesh keeps off the middle: its lines lie two pixels past every fourth.
    for (int i = 6; i < side - 4; i += 4) {
        p.Fill(i, 4, i + 1, side, Colour{128, 128, 128});
        p.Fill(4, i, side - 4, i + 1, Colour{128, 128, 128});
    }
    p.Fill(0, 0, side, 4, Colour{255, 255, 255});
    p.Fill(0, 0, 4, side, Colour{255, 255, 255});
    p.Fill(side - 4, 0, side, side, Colour{255, 255, 255});
    p.Frame(0, 0, side, 4, kInk);
    return p;
}

Picture Ball(Picture p, bool turned) {
    const int c = p.m_Width / 2;
    FillEllipse(p, c, c, 10, 10, kInk);
    FillEllipse(p, c, c, 9, 9, Colour{255, 255, 255});
    const int patch = turned ? 0 : 5;
    const std::pair<int, int> patches[] = {{-patch, -patch}, {patch + 1, -patch}, {0, patch + 2}};
    for (const auto& [dx, dy] : patches) FillEllipse(p, c + dx, c + dy, 2, 2, kInk);
    return p;
}

Picture GoalCard() {
    const int side = kCommandDot.m_Right - kCommandDot.m_Left;
    Picture p(side, side, kDotColour);
    p.Frame(0, 0, side, side, kInk);
    Letter(p, "GOAL", "Arial", 11, true, side / 2, 15, Colour{255, 255, 255});
    return p;
}

// A tile of the sports page's list: a club's shirt in its colours (plain, striped, hooped, in halves or with
// sleeves of its second colour) on the paper, framed.
Picture TilePicture(int i) {
    static constexpr Colour kMain[] = {{255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {0, 0, 255},
                                       {0, 255, 0},   {128, 0, 128}, {0, 128, 128}, {128, 128, 0}};
    static constexpr Colour kSecond[] = {{0, 128, 0}, {0, 0, 128}, {255, 255, 255}, {255, 255, 255},
                                         {0, 0, 0},   {255, 255, 0}, {255, 255, 255}, {128, 0, 0}};
    const Colour main = kMain[i % 8], second = kSecond[(i + i / 8) % 8];
    Picture p(kTileSide, kTileSide, kPaper);
    p.Frame(0, 0, kTileSide, kTileSide, kInk);
    const std::vector<std::pair<int, int>> sleeves[] = {{{11, 8}, {3, 14}, {7, 20}, {11, 16}},
                                                        {{25, 8}, {33, 14}, {29, 20}, {25, 16}}};
    const int kind = i % 5;
    for (const auto& sleeve : sleeves) FillPolygon(p, sleeve, kind == 4 ? second : main);
    p.Fill(11, 8, 25, 32, main);
    for (int k = 0; k < 14; ++k) {
        const int x = 11 + k, y = 8 + 2 * k;
        if (kind == 1 && k % 4 < 2) p.Fill(x, 8, x + 1, 32, second);          // stripes
        if (kind == 2 && k % 4 < 2 && y < 32) p.Fill(11, y, 25, y + 2, second); // hoops
        if (kind == 3 && k >= 7) p.Fill(x, 8, x + 1, 32, second);             // halves
    }
    FillPolygon(p, {{15, 8}, {18, 12}, {21, 8}}, kInk);
    for (const auto& sleeve : sleeves)
        for (std::size_t k = 0; k < sleeve.size(); ++k)
            DrawLine(p, sleeve[k].first, sleeve[k].second, sleeve[(k + 1) % sleeve.size()].first,
                     sleeve[(k + 1) % sleeve.size()].second, 1, kInk);
    p.Frame(10, 7, 26, 33, kInk);
    p.Fill(11, 8, 25, 9, main);
    p.Fill(15, 7, 22, 9, kPaper);
    FillPolygon(p, {{15, 8}, {18, 12}, {21, 8}}, kInk);
    return p;
}

std::string TileName(int i) { return "TILE" + std::to_string(i); }

// The sports page's list: a collage of the tiles, one under another.
void AddTileList(PanelRecord& panel, bool headers) {
    RecordWriter w(headers);
    testsupport::WriteDisplayObject(w, At(45, kTileList.m_Left - kContentLeft, kTileList.m_Top - kContentTop,
                                          kTileList.m_Right - kContentLeft, kTileList.m_Bottom - kContentTop, 2));
    w.Colour(kPaper.r, kPaper.g, kPaper.b).U16(0).String("PictureList").String("Linear");
    w.I16(kTileRow).I16(kTileCount);
    for (int i = 0; i < kTileCount; ++i) w.String(TileName(i));
    panel.m_Objects.emplace_back(kCollageClass, w.Data());
    panel.m_Objects.emplace_back(kBitmapClass, ObjectRecord(InContent(46, kTileLabel, 1), kBitmapClass, "CLUBS", headers));
}

// The sports page's edit box (focused when the page opens) and a radio group of two buttons under it.
void AddEntryObjects(PanelRecord& panel, bool headers) {
    {
        RecordWriter w(headers);
        testsupport::WriteDisplayObject(w, At(40, kEntryBox.m_Left - kContentLeft, kEntryBox.m_Top - kContentTop,
                                              kEntryBox.m_Right - kContentLeft, kEntryBox.m_Bottom - kContentTop, 2));
        w.String("").String("").String("").I16(kEditStyle);
        panel.m_Objects.emplace_back(kEditBoxClass, w.Data());
    }
    panel.m_Objects.emplace_back(kBitmapClass, ObjectRecord(InContent(47, kEntryField, 1), kBitmapClass, "FIELD", headers));
    panel.m_Objects.emplace_back(kBitmapClass, ObjectRecord(InContent(48, kEntryLabel, 1), kBitmapClass, "CHEER", headers));
    for (int i = 0; i < 2; ++i)
        panel.m_Objects.emplace_back(kBitmapClass, ObjectRecord(InContent(static_cast<std::int16_t>(57 + i), RadioLabel(i), 1),
                                                                kBitmapClass, i == 0 ? "HOME" : "AWAY", headers));
    RecordWriter group(headers);
    testsupport::WriteDisplayObject(group, At(41, kRadioLeft - kContentLeft, kRadioTop - kContentTop,
                                              kRadioLeft - kContentLeft + 2 * kRadioSpacing,
                                              kRadioTop - kContentTop + kRadioSide, 2));
    group.I16(2);
    for (int i = 0; i < 2; ++i) {
        const int left = RadioButtonLeft(i) - kContentLeft, top = kRadioTop - kContentTop;
        DisplayObjectRecord button = At(static_cast<std::int16_t>(42 + i), left, top, left + kRadioSide,
                                        top + kRadioSide, 3);
        button.m_Window = static_cast<std::int16_t>(42 + i);
        group.U16(kRadioButtonClass);
        testsupport::WriteDisplayObject(group, button);
        group.String("RADIOON").String("RADIOOFF").String("").U16(0).U16(0).U16(0).String(i == 0 ? "List" : "Grid");
    }
    panel.m_Objects.emplace_back(kRadioGroupClass, group.Data());
}

// A section button of the masthead: the screen's colour and name, drawn inverted on its own screen.
Picture ScreenButtonPicture(int page, bool current) {
    const Colour ground = current ? kInk : kPaper, lettering = current ? kPaper : kInk;
    Picture p(60, 26, ground);
    p.Frame(0, 0, 60, 26, kInk);
    p.Fill(5, 5, 11, 21, ContentColour(page));
    Letter(p, PageName(page), "Arial", 11, true, 35, 17, lettering);
    return p;
}

std::string ScreenButtonName(int page, bool current) {
    return (current ? "SCRNOW" : "SCREEN") + std::to_string(page);
}

// A "CHANGEPAGE" to the page with the transition of that name.
testsupport::ActionRecord ChangePage(int page, std::int16_t transition, bool headers) {
    return {kChangePage, RecordWriter(headers)
                             .ClassHeader("QVCChangePageAction")
                             .U32(static_cast<std::uint32_t>(page))
                             .I16(transition)
                             .Data()};
}

PanelRecord MastheadPanel(int page, bool headers) {
    PanelRecord panel{0, OwnPanel(kMastheadPanel, page), {}, {}, {}};
    panel.m_Objects.emplace_back(kBitmapClass, ObjectRecord(At(1, 0, 0, kWidth, kMastheadHeight, 0),
                                                            kBitmapClass, "MAST", headers));
    const Area& b = kBackButton;
    panel.m_Objects.emplace_back(
        kBitmapClass, ObjectRecord(At(4, b.m_Left, b.m_Top, b.m_Right, b.m_Bottom, 1), kBitmapClass, "BACK", headers));
    DisplayObjectRecord back = At(5, b.m_Left, b.m_Top, b.m_Right, b.m_Bottom, 2);
    back.m_Handlers = {HandlerRecord{kOnClick, {ButtonSound(headers), {kBack, {}}}}};
    panel.m_Objects.emplace_back(kHotspotClass, ObjectRecord(back, kHotspotClass, "", headers));
    // The section buttons of the title's screens.
    for (const Button& s : MastheadButtons()) {
        const auto n = static_cast<std::int16_t>(s.m_Page - kNewsPage);
        panel.m_Objects.emplace_back(
            kBitmapClass, ObjectRecord(At(static_cast<std::int16_t>(6 + 2 * n), s.m_Left, s.m_Top, s.m_Right, s.m_Bottom, 1),
                                       kBitmapClass, ScreenButtonName(s.m_Page, s.m_Page == (NewsStoryOf(page) >= 0 ? kNewsPage : page)), headers));
        DisplayObjectRecord spot = At(static_cast<std::int16_t>(7 + 2 * n), s.m_Left, s.m_Top, s.m_Right, s.m_Bottom, 2);
        spot.m_Style = kStopsMedia;
        spot.m_Handlers = {HandlerRecord{kOnClick, {ButtonSound(headers), ChangePage(s.m_Page, kDissolveName, headers)}}};
        panel.m_Objects.emplace_back(kHotspotClass, ObjectRecord(spot, kHotspotClass, "", headers));
    }
    const Area& t = kTourButton;
    panel.m_Objects.emplace_back(
        kBitmapClass, ObjectRecord(At(2, t.m_Left, t.m_Top, t.m_Right, t.m_Bottom, 1), kBitmapClass, "TOUR", headers));
    DisplayObjectRecord hotspot = At(3, t.m_Left, t.m_Top, t.m_Right, t.m_Bottom, 2);
    hotspot.m_Handlers = {HandlerRecord{kOnClick,
                                        {OpenPage(kTourPage, headers)}}};
    panel.m_Objects.emplace_back(kHotspotClass, ObjectRecord(hotspot, kHotspotClass, "", headers));
    return panel;
}

// The world and sports pages dissolve in; the front and science pages slide in from the right.
std::int16_t PageTransition(int page) {
    return page == kWorldPage || page == kSportsPage ? kDissolveName : kSlideName;
}

// The stories the title's search finds, as a word list: each names its page (the page's catalogue entry),
// a year, a heading, its words and its section (the section of its page).
constexpr const char* kStoryWords =
    "0\t1901\tThe new century\tcrowds greet the new century with bells and fireworks\t3\n"
    "0\t1903\tFirst powered flight\tthe wright brothers fly a powered aeroplane at kitty hawk\t3\n"
    "1\t1912\tTitanic sinks\tthe liner sinks in the atlantic after striking an iceberg\t0\n"
    "1\t1919\tPeace treaty signed\tthe treaty of peace is signed at versailles\t0\n"
    "2\t1928\tPenicillin found\ta mould kills bacteria in a london laboratory\t1\n"
    "2\t1969\tMen walk on the moon\tthe first men walk on the moon and return\t1\n"
    "3\t1954\tThe four minute mile\ta runner breaks the four minute mile at oxford\t2\n"
    "3\t1966\tWorld cup final\tengland win the world cup final at wembley\t2\n";

testsupport::SearchIndex SearchIndexOfStories() {
    return testsupport::BuildSectionedSearchIndex(testsupport::ParseWordList(kStoryWords), DatesControls::kSectionColumns,
                                                  testsupport::kCdromData, kResultRowStyle);
}

} // namespace

const std::vector<std::string>& Stories() {
    static const std::vector<std::string> stories = {
        "<story><head>Front page</head><p>The day's news at a glance: world, science and sports.</p></story>",
        "<story><head>World</head><p>Delegates meet to sign the treaty; the <a>Cup</a> final is played.</p></story>",
        "<story><head>Science</head><p>A new telescope sees farther than any before it.</p></story>",
        "<story><head>Sports</head><p>The <a>World</a> watches the final of the Cup.</p></story>",
    };
    return stories;
}

const std::vector<std::pair<std::string, std::string>>& StyleSheetSources() {
    static const std::vector<std::pair<std::string, std::string>> sheets = [] {
        std::vector<std::pair<std::string, std::string>> own = {
        {"newsscrn", "// The news screen\nstyle body { face \"Times New Roman\" height 12 pt }\n"
                     "style head, body { height 18 pt }\nstyle p, body { new_par 1 }\nstyle b { weight 700 }\n"},
        {"story", "style body { face \"Arial\" height 10 pt }\nstyle head, body { height 14 pt }\n"},
        {kFeatureSheet, testsupport::StoryStyleSheet()},
        {kSectionSheet, SectionStyleSheet()},
        {"briefs", "style p { face \"Arial\" height 10 pt new_par 1 }\nstyle b { weight 700 }\n"},
        {"briefsH", "style p { face \"Arial\" height 10 pt new_par 1 text_colour 0 0 160 }\nstyle b { weight 700 }\n"},
        {kIndexSheet, IndexStyleSheet()},
        };
        own.insert(own.end(), NewsStyleSheets().begin(), NewsStyleSheets().end());
        own.insert(own.end(), SearchStyleSheets().begin(), SearchStyleSheets().end());
        return own;
    }();
    return sheets;
}

namespace {

// The title's own part of the data file: its transitions, its style sheets, and catalogues of the places it has (each page
// by its id), of an index over them and their stories and of a tour through the world, science and sports pages; last,
// the sprite pool of the idlers.
std::vector<std::uint8_t> TitlePart(testsupport::TitleFileDescription& title, testsupport::TitlePartLayout* layout) {
    testsupport::TitlePartDescription part;
    testsupport::TransitionRecord dissolve{kDissolveTransition, testsupport::kDisolveKind};
    testsupport::TransitionRecord slide{kSlideTransition, testsupport::kSlideKind, 1, 34, 0, 300, 0, 2, 0};
    part.m_Transitions = {dissolve, slide};
    AddTimelineTransitions(part.m_Transitions);
    part.m_StyleSheets = StyleSheetSources();
    testsupport::CharStyleRecord entry;
    entry.m_Id = kEditStyle;
    entry.m_Size = 240;
    entry.m_Transparent = 0;
    entry.m_Colours = {255, 255, 255, 0, 0, 0, 0, 0, 128, 255, 255, 255};
    part.m_CharStyles = {entry};
    for (int page = 0; page < kPageCount; ++page) {
        const auto id = static_cast<std::uint32_t>(page);
        part.m_Xref.push_back({id, testsupport::PageAddressBytes({{{id, "None"}}, std::nullopt})});
        if (page >= kWorldPage && page <= kSportsPage) part.m_Tour.push_back({id, testsupport::TourEntryBytes({id, kTourPlaceMs})});
    }
    const std::vector<testsupport::IndexEntryRecord> index = IndexEntries();
    for (std::size_t i = 0; i < index.size(); ++i)
        part.m_Index.push_back({static_cast<std::uint32_t>(i), testsupport::IndexEntryBytes(index[i])});
    part.m_MappingData = SearchIndexOfStories().m_MappingData;
    AddNewsReview(part, kContentPanel);
    part.m_SpritePool = GamesSpritePool(title);
    RecordWriter w;
    testsupport::WriteTitlePart(w, part, layout);
    return w.Data();
}

// The navigation panel ("Nav"): one title button a page, its section's picture, drawn inverted on its own
// page; the panel's rule disables the button of the page that is open, so that it cannot change to itself.
PanelRecord NavigationPanel(int page, bool headers) {
    PanelRecord panel{0, OwnPanel(kNavigationPanel, page), {}, {}, {}};
    for (const Button& b : NavigationButtons()) {
        const int l = b.m_Left, t = b.m_Top - kMastheadHeight, r = b.m_Right,
                  bottom = b.m_Bottom - kMastheadHeight;
        DisplayObjectRecord button = At(static_cast<std::int16_t>(20 + b.m_Page), l, t, r, bottom, 1);
        button.m_Window = NavButtonWindow(b.m_Page);
        button.m_Style = kStopsMedia;
        button.m_Handlers = {HandlerRecord{kOnClick,
                                           {ButtonSound(headers), ChangePage(b.m_Page, PageTransition(b.m_Page), headers)}}};
        RecordWriter w(headers);
        testsupport::WriteDisplayObject(w, button);
        // Normal, pressed and disabled pictures, start enabled, opaque, hit anywhere; no rollover picture.
        w.ClassHeader("QVCButton")
            .String(ButtonPictureName(b.m_Page, false))
            .String(ButtonPictureName(b.m_Page, true))
            .String(ButtonPictureName(b.m_Page, true))
            .U16(0)
            .U16(0)
            .U16(1)
            .String("");
        panel.m_Objects.emplace_back(kTitleButtonClass, w.Data());
    }
    RecordWriter rules;
    if (page >= 0 && page < kPageCount)
        rules.I16(1).I16(NavButtonWindow(page)).I16(1).I16(static_cast<std::int16_t>(page));
    else
        rules.I16(0);
    panel.m_Tail = rules.Data();
    return panel;
}

PanelRecord ContentPanel(int page, bool headers) {
    PanelRecord panel{0, kContentPanel, {}, {}, {}};
    if (page < kSectionPictures)
        panel.m_Objects.emplace_back(kBitmapClass, ObjectRecord(page == kFrontPage ? At(30, 105, 95, 405, 295, 0)
                                                                                   : InContent(30, kSectionPicture, 0),
                                                                kBitmapClass, kPictureNames[page], headers));
    if (page == kFrontPage) panel.m_Handlers = FrontPageMedia(kOnOpen, headers);
    if (page == kWorldPage) {
        // The front page's animation again, played where it is clicked.
        const Area& a = kAnimationHotspot;
        RecordWriter w(headers);
        testsupport::WriteDisplayObject(w, At(32, a.m_Left - kContentLeft, a.m_Top - kContentTop,
                                              a.m_Right - kContentLeft, a.m_Bottom - kContentTop, 1));
        // Animation, target page, offset, mode, transparent, busy while playing, message number.
        w.ClassHeader("QVCAnimHotspot").String("SPIN").I16(0);
        w.U32(static_cast<std::uint32_t>(a.m_Left - kContentLeft)).U32(static_cast<std::uint32_t>(a.m_Top - kContentTop));
        w.I16(0).U16(0).U16(0).I16(0);
        panel.m_Objects.emplace_back(kAnimHotspotClass, w.Data());
        // A player strip for the same animation, under the section picture: it shows the frames beside the
        // hotspot.
        RecordWriter c(headers);
        const Area& strip = kAnimationStrip;
        testsupport::WriteDisplayObject(c, InContent(34, strip, 1));
        c.ClassHeader("QVCResourceController").I16(0);
        c.U32(static_cast<std::uint32_t>(strip.m_Left - kContentLeft)).U32(static_cast<std::uint32_t>(strip.m_Top - kContentTop));
        c.U32(static_cast<std::uint32_t>(strip.m_Right - kContentLeft)).U32(static_cast<std::uint32_t>(strip.m_Bottom - kContentTop));
        c.I16(kSpinString).I16(0).U16(0).U16(1); // the animation, the usual cursor, not at open, rewound at its end
        for (int i = 0; i < 6; ++i) c.U32(0);    // the three origins: the control's own
        c.U32(static_cast<std::uint32_t>(kStripFrames.m_Left - kContentLeft));
        c.U32(static_cast<std::uint32_t>(kStripFrames.m_Top - kContentTop));
        c.I16(kAnimationPlayMessage);
        panel.m_Objects.emplace_back(kAnimationControlClass, c.Data());
    }
    if (page == kSportsPage) {
        AddEntryObjects(panel, headers);
        AddTileList(panel, headers);
        // A link to the world page's place, with an anchor text for the columns there to highlight.
        const Area& a = kLinkHotspot;
        DisplayObjectRecord hotspot = At(33, a.m_Left - kContentLeft, a.m_Top - kContentTop,
                                         a.m_Right - kContentLeft, a.m_Bottom - kContentTop, 1);
        RecordWriter link(headers);
        testsupport::WritePageAddress(link, {{{static_cast<std::uint32_t>(kLinkTargetPage), "Opening"}}, std::nullopt});
        link.I16(-1).U16(1).String("treaty");
        hotspot.m_Handlers = {HandlerRecord{kOnClick, {{kLink, link.Data()}}}};
        panel.m_Objects.emplace_back(kHotspotClass,
                                     ObjectRecord(hotspot, kHotspotClass, "", headers, kHighlightYellow));
    }
    if (page == kFrontPage) {
        // A column of text left of the picture.
        RecordWriter w(headers);
        testsupport::WriteDisplayObject(w, At(33, kTextLeft, kTextTop, kTextLeft + kTextWidth, kTextBottom, 0));
        w.ClassHeader("SampleTextColumn");
        panel.m_Objects.emplace_back(kSampleTextClass, w.Data());
    }
    if (page == kFrontPage) {
        DisplayObjectRecord hotspot = At(31, 105, 95, 405, 295, 1);
        hotspot.m_Style = kStopsMedia; // a click while the front page's sounds play still opens the popup
        hotspot.m_Handlers = {HandlerRecord{kOnClick,
                                            {OpenPage(kPopupPage, headers)}}};
        panel.m_Objects.emplace_back(kHotspotClass,
                                     ObjectRecord(hotspot, kHotspotClass, "", headers, kHighlightYellow));
    }
    return panel;
}

// The sports page's command button, the star it moves and repaints and the dot it shows.
void AddCommandObjects(PanelRecord& panel, bool headers) {
    using testsupport::ArgRecord;
    panel.m_Objects.emplace_back(kBitmapClass, ObjectRecord(InContent(49, kStarAfter, 0), kBitmapClass, "NET", headers));
    panel.m_Objects.emplace_back(kBitmapClass, ObjectRecord(InContent(40, kStarBefore, 1), kBitmapClass, "STAR", headers));
    DisplayObjectRecord dot = InContent(41, kCommandDot, 1);
    dot.m_Visible = 0;
    panel.m_Objects.emplace_back(kBitmapClass, ObjectRecord(dot, kBitmapClass, "DOT", headers));
    panel.m_Objects.emplace_back(kBitmapClass,
                                 ObjectRecord(InContent(43, kCommandButton, 1), kBitmapClass, "GO", headers));
    // Visible (30) of the dot, Left (1) and the picture file (24) of the star, then the button sound.
    testsupport::BlockRecord script;
    script.m_Code = {4, 0, 4, 1, 4, 2, 6, 0};
    auto assign = [](ArgRecord target, ArgRecord value) {
        return testsupport::AssignmentRecord{{{18}, {target}, {}}, {{18}, {value}, {}}};
    };
    script.m_Assignments = {assign(ArgRecord::Name(41, 30, 2), ArgRecord::Logical(true)),
                            assign(ArgRecord::Name(40, 1, 1), ArgRecord::Number(kStarAfter.m_Left - kContentLeft)),
                            assign(ArgRecord::Name(40, 24, 3), ArgRecord::Text("STAR2"))};
    script.m_Actions = {ButtonSound(headers)};
    DisplayObjectRecord hotspot = InContent(42, kCommandButton, 2);
    hotspot.m_Style = kStopsMedia;
    hotspot.m_Handlers = {HandlerRecord{kOnClick, {{kCommand, testsupport::BlockBytes(script)}}}};
    panel.m_Objects.emplace_back(kHotspotClass, ObjectRecord(hotspot, kHotspotClass, "", headers));
}

PanelDefinitionRecord PanelDefinition(std::int16_t id, int x, int y, int w, int h, Colour c) {
    PanelDefinitionRecord d;
    d.m_PanelType = kDisplayPanel;
    d.m_PanelId = id;
    d.m_X = x, d.m_Y = y, d.m_Width = w, d.m_Height = h;
    d.m_Red = c.r, d.m_Green = c.g, d.m_Blue = c.b;
    return d;
}

// The masthead's section buttons, as they stand and on their own screens.
bool WriteScreenButtons(const std::string& cdFolder, std::string* error) {
    for (int screen = kNewsPage; screen <= kLastPage; ++screen)
        for (bool current : {false, true})
            if (!WriteBmp(cdFolder + "/PICS/" + ScreenButtonName(screen, current) + ".DIB",
                          ScreenButtonPicture(screen, current), error))
                return false;
    return true;
}

} // namespace

// The tour page's panel: what the tour does and how to stop it, in the popup's colour.
Picture TourCaption() {
    Picture p(kTourWidth, kTourHeight, kPopupColour);
    Letter(p, kTourCaption, "Times New Roman", 14, true, kTourWidth / 2, 18, kInk);
    Letter(p, kTourStop, "Times New Roman", 12, false, kTourWidth / 2, 35, kInk);
    return p;
}

// The About page's panel: the front page's photograph small beside its story's words, and how to close it.
Picture AboutCard() {
    Picture p(kPopupWidth, kPopupHeight, kPopupColour);
    p.Paste(HarbourBridge(100, 68), 8, 8);
    constexpr int kWordsX = 108 + (kPopupWidth - 108) / 2;
    Letter(p, "The new bridge", "Times New Roman", 14, true, kWordsX, 22, kInk);
    Letter(p, "at dusk, from", "Times New Roman", 13, false, kWordsX, 40, kInk);
    Letter(p, "the north shore", "Times New Roman", 13, false, kWordsX, 56, kInk);
    Letter(p, "Photograph: the Quarn", "Times New Roman", 11, false, kWordsX, 72, kInk);
    p.Fill(8, 86, kPopupWidth - 8, 87, kInk);
    Letter(p, "To close it, click the box at the top left", "Times New Roman", 12, false, kPopupWidth / 2, 104, kInk);
    return p;
}

const std::vector<Button>& NavigationButtons() {
    static const std::vector<Button> buttons = [] {
        std::vector<Button> b;
        for (int page = 0; page < kPageCount; ++page) {
            const int top = kMastheadHeight + 6 + page * kButtonSpacing;
            b.push_back(Button{page, 10, top, 10 + kButtonWidth, top + kButtonHeight});
        }
        return b;
    }();
    return buttons;
}

Area PopupWindow() {
    // Centred in the main window's 640x460 client area, below the caption.
    const int left = (kWidth - kPopupWidth) >> 1, top = (kHeight - kPopupHeight - kPopupCaption) >> 1;
    return Area{left, top, left + kPopupWidth + kPopupShadow, top + kPopupHeight + kPopupCaption + kPopupShadow};
}

Area PopupCloseBox() {
    const Area w = PopupWindow();
    return Area{w.m_Left + 1, w.m_Top + 1, w.m_Left + kPopupCaption, w.m_Top + kPopupCaption};
}

const char* PageName(int page) {
    if (page >= kNewsPage && page <= kLastPage) return kScreenNames[page - kNewsPage];
    if (page == kTimelinePage) return "Timeline";
    return page >= 0 && page < kPageCount ? kPageNames[page] : "";
}
Colour ContentColour(int page) {
    if (NewsStoryOf(page) >= 0) page = kNewsPage; // every news screen
    if (page >= kNewsPage && page <= kLastPage) return kScreenColours[page - kNewsPage];
    if (page == kTimelinePage) return kTimelineColour;
    return kContentColours[page >= 0 && page < kPageCount ? page : 0];
}

const std::vector<Button>& MastheadButtons() {
    static const std::vector<Button> buttons = [] {
        std::vector<Button> b;
        for (int i = 0; i < kScreenCount; ++i) {
            const int left = 8 + (i % 2) * 64, top = 8 + (i / 2) * 30;
            b.push_back(Button{kNewsPage + i, left, top, left + 60, top + 26});
        }
        return b;
    }();
    return buttons;
}

bool WriteSampleTitle(const std::string& programFolder, const std::string& cdFolder, std::string* error,
                      SampleTitleLayout* layout) {
    SampleTitleLayout at;
    if (!MakeFolders(programFolder) || !MakeFolders(cdFolder + "/PICS")) {
        if (error) *error = "cannot make the folders " + programFolder + " and " + cdFolder;
        return false;
    }
    const bool headers = false;
    testsupport::TitleFileDescription title;
    title.m_ClassHeaders = headers;
    title.m_NameTables[0] = {
        {"hotspot", kHotspotClass},
        {"bitmap", kBitmapClass},
        {"animationhotspot", kAnimHotspotClass},
        {"sampletext", kSampleTextClass},
        {"tourspot", kTourSpotClass},
        {"editbox", kEditBoxClass},
        {"radiogroup", kRadioGroupClass},
        {"radiobutton", kRadioButtonClass},
        {"collage", kCollageClass},
        {"animationcontrol", kAnimationControlClass},
        {"button", kTitleButtonClass}};
    title.m_NameTables[1] = {
        {"changepage", kChangePage}, {"openpage", kOpenPage}, {"command", kCommand}, {"link", kLink}, {"back", kBack}};
    title.m_NameTables[2] = {{"base_page", kBasePage}, {"popup_page", kPopupPageType}};
    title.m_NameTables[3] = {{"display", kDisplayPanel}, {"nav", kNavPanelType}};
    title.m_NameTables[4] = {{"on_click", kOnClick}, {"on_open", kOnOpen}, {"on_close", kOnClose}};
    title.m_NameTables[6] = {{"opening", kDissolveName}, {"timebarup", kSlideName}};
    AddMediaNames(title);
    // The pages' picture folder, inside the data folder (the title's CD).
    title.m_Strings = {"Quarn", "PICS\\", "SPIN"};
    AddVideoNames(title);
    AddStoriesNames(title);
    AddLettersNames(title);
    AddGamesNames(title);
    AddGalleryNames(title);
    AddNewsNames(title);
    AddBriefsNames(title);
    AddIndexNames(title);
    AddSearchNames(title);
    AddTimelineNames(title);
    AddResultsNames(title);

    testsupport::ProductRecord product;
    product.m_ProductRef = 1;
    product.m_Width = kWidth;
    product.m_Height = 480; // the main window is 20 pixels shorter, less its caption
    product.m_Red = kPaper.r, product.m_Green = kPaper.g, product.m_Blue = kPaper.b;
    product.m_StartPages = {kFrontPage};
    product.m_Extension = testsupport::ScriptContextBytes({}); // the title's script context
    product.m_Handlers = TimelineTitleHandlers(headers);
    for (int page = 0; page < kPageCount; ++page) {
        TemplateRecord t;
        t.m_PageType = kBasePage;
        t.m_TemplateId = static_cast<std::int16_t>(1 + page);
        t.m_Width = kWidth;
        t.m_Height = kHeight;
        t.m_Panels = {PanelDefinition(OwnPanel(kMastheadPanel, page), 0, 0, kWidth, kMastheadHeight, kPaper),
                      PanelDefinition(OwnPanel(kNavigationPanel, page), 0, kMastheadHeight, kNavigationWidth,
                                      kHeight - kMastheadHeight, kPaper),
                      PanelDefinition(kContentPanel, kContentLeft, kContentTop, kWidth - kContentLeft,
                                      kHeight - kContentTop, kContentColours[page])};
        product.m_Templates.push_back(t);
    }
    {
        TemplateRecord t = PopupTemplate(kPopupPageType, kPopupTemplate, kPopupPanel, kPopupWidth, kPopupHeight, kPopupColour);
        product.m_Templates.push_back(t);
        // The tour page over the masthead's nameplate.
        t = PopupTemplate(kPopupPageType, kTourTemplate, kPopupPanel, kTourWidth, kTourHeight, kPopupColour);
        t.m_PageWords[testsupport::kSurvivesOwner] = 1;
        t.m_UseRect = true;
        t.m_Left = kTourWindow.m_Left, t.m_Top = kTourWindow.m_Top;
        t.m_Right = kTourWindow.m_Left + kTourWidth, t.m_Bottom = kTourWindow.m_Top + kPopupCaption + kTourHeight;
        product.m_Templates.push_back(t);
    }
    // The title's screens, each a masthead, a navigation panel and a content panel of its own colour.
    auto screenTemplate = [](int screen, std::int16_t id) {
        TemplateRecord t;
        t.m_PageType = kBasePage;
        t.m_TemplateId = id;
        t.m_Width = kWidth;
        t.m_Height = kHeight;
        t.m_Panels = {PanelDefinition(OwnPanel(kMastheadPanel, screen), 0, 0, kWidth, kMastheadHeight, kPaper),
                      PanelDefinition(OwnPanel(kNavigationPanel, screen), 0, kMastheadHeight, kNavigationWidth,
                                      kHeight - kMastheadHeight, kPaper),
                      PanelDefinition(kContentPanel, kContentLeft, kContentTop, kWidth - kContentLeft,
                                      kHeight - kContentTop, ContentColour(screen))};
        return t;
    };
    for (int screen = kNewsPage; screen <= kLastNewsScreen; ++screen)
        product.m_Templates.push_back(screenTemplate(screen, static_cast<std::int16_t>(kScreenTemplate + screen - kNewsPage)));
    product.m_Templates.push_back(screenTemplate(kTimelinePage, kTimelineTemplate));
    AddTimelineTemplates(title, product.m_Templates);
    AddResultsTemplates(title, product.m_Templates);
    title.m_ProductSection = testsupport::WriteProductRecord(product, headers);
    at.m_ProductRecord = title.m_ProductSection.size();
    const std::vector<std::uint8_t> part = TitlePart(title, &at.m_Part);
    title.m_ProductSection.insert(title.m_ProductSection.end(), part.begin(), part.end());
    for (int page = 0; page < kPageCount; ++page) {
        PageRecord p;
        p.m_Name = kPageNames[page];
        p.m_PageType = kBasePage;
        p.m_TemplateId = static_cast<std::int16_t>(1 + page);
        p.m_FolderRef = 2;
        PanelRecord content = ContentPanel(page, headers);
        if (page == kSciencePage) AddScienceVideo(title, content, kContentPanel, headers);
        if (page == kSportsPage) AddCommandObjects(content, headers);
        PageBuild build{title, content, headers};
        if (page == kStoriesPage) AddStoriesPage(build);
        if (page == kLettersPage) AddLettersPage(build);
        if (page == kGamesPage) AddGamesPage(build);
        if (page == kGalleryPage) AddGalleryPage(build);
        if (page == kSciencePage) AddSciencePrint(build);
        AddSectionStory(build, page);
        if (page == kFrontPage) AddCenturyButton(build);
        if (page == kFrontPage) AddLateNews(build);
        p.m_Panels = {{kDisplayPanel, MastheadPanel(page, headers)},
                      {kNavPanelType, NavigationPanel(page, headers)},
                      {build.m_ContentPanelType, content}};
        title.m_Objects.emplace_back(testsupport::WritePageRecord(p, headers, &at.m_Pages.emplace_back()));
    }
    {
        PageRecord p;
        p.m_Name = "About";
        p.m_PageType = kPopupPageType;
        p.m_TemplateId = kPopupTemplate;
        p.m_FolderRef = 2;
        PanelRecord panel{0, kPopupPanel, {}, {}, {}};
        panel.m_Objects.emplace_back(
            kBitmapClass, ObjectRecord(At(41, 0, 0, kPopupWidth, kPopupHeight, 0), kBitmapClass, "ABOUT", headers));
        p.m_Panels = {{kDisplayPanel, panel}};
        title.m_Objects.emplace_back(testsupport::WritePageRecord(p, headers, &at.m_Pages.emplace_back()));
    }
    {
        PageRecord p;
        p.m_Name = "Tour";
        p.m_PageType = kPopupPageType;
        p.m_TemplateId = kTourTemplate;
        p.m_FolderRef = 2;
        PanelRecord panel{0, kPopupPanel, {}, {}, {}};
        RecordWriter spot(headers);
        testsupport::WriteDisplayObject(spot, At(40, 0, 0, 10, 10, 0));
        panel.m_Objects.emplace_back(kTourSpotClass, spot.Data());
        panel.m_Objects.emplace_back(
            kBitmapClass, ObjectRecord(At(42, 0, 0, kTourWidth, kTourHeight, 0), kBitmapClass, "TOURCAP", headers));
        p.m_Panels = {{kDisplayPanel, panel}};
        title.m_Objects.emplace_back(testsupport::WritePageRecord(p, headers, &at.m_Pages.emplace_back()));
    }
    // The title's screens, after the tour page.
    static_assert(kNewsPage == kTourPage + 1, "the screens follow the tour page in the data file");
    for (int screen = kNewsPage; screen <= kLastNewsScreen; ++screen) {
        PageRecord p;
        p.m_Name = screen > kLastPage ? NewsScreenName(screen) : PageName(screen);
        p.m_PageType = kBasePage;
        p.m_TemplateId = static_cast<std::int16_t>(kScreenTemplate + screen - kNewsPage);
        p.m_FolderRef = 2;
        PanelRecord content{0, kContentPanel, {}, {}, {}};
        PageBuild build{title, content, headers};
        if (NewsStoryOf(screen) >= 0) AddNewsPage(build, screen);
        if (screen == kBriefsPage) AddBriefsPage(build);
        if (screen == kIndexPage) AddIndexPage(build);
        if (screen == kSearchPage) AddSearchPage(build);
        p.m_Panels = {{kDisplayPanel, MastheadPanel(screen, headers)},
                      {kNavPanelType, NavigationPanel(screen, headers)},
                      {build.m_ContentPanelType, content}};
        p.m_Handlers = build.m_PageHandlers;
        title.m_Objects.emplace_back(testsupport::WritePageRecord(p, headers, &at.m_Pages.emplace_back()));
    }
    // The news extra's popups, after the news screens.
    static_assert(kFirstNewsExtraPage == kLastNewsScreen + 1, "the news extra's popups follow the news screens");
    for (int i = 0; i < kNewsExtraTexts; ++i) {
        PageRecord p;
        p.m_Name = "In the news " + std::to_string(i + 1);
        p.m_PageType = kPopupPageType;
        p.m_TemplateId = kPopupTemplate;
        p.m_FolderRef = 2;
        PanelRecord panel{0, kPopupPanel, {}, {}, {}};
        PageBuild build{title, panel, headers};
        AddNewsExtraPage(build, i);
        p.m_Panels = {{kDisplayPanel, panel}};
        title.m_Objects.emplace_back(testsupport::WritePageRecord(p, headers, &at.m_Pages.emplace_back()));
    }
    // The Timeline screen and its era page, at ids of their own.
    title.m_Objects.resize(kTimelinePage);
    at.m_Pages.resize(kTimelinePage);
    {
        PageRecord p;
        p.m_Name = PageName(kTimelinePage);
        p.m_PageType = kBasePage;
        p.m_TemplateId = kTimelineTemplate;
        p.m_FolderRef = 2;
        PanelRecord content{0, kContentPanel, {}, {}, {}};
        PageBuild build{title, content, headers};
        AddTimelinePage(build);
        p.m_Panels = {{kDisplayPanel, MastheadPanel(kTimelinePage, headers)},
                      {kNavPanelType, NavigationPanel(kTimelinePage, headers)},
                      {build.m_ContentPanelType, content}};
        title.m_Objects.emplace_back(testsupport::WritePageRecord(p, headers, &at.m_Pages.emplace_back()));
    }
    static_assert(kEraPage == kTimelinePage + 1, "the era page follows the Timeline screen");
    title.m_Objects.emplace_back(EraPageRecord(headers, &at.m_Pages.emplace_back()));
    static_assert(kCardPage == kEraPage + 1, "the postcard follows the era page");
    title.m_Objects.emplace_back(CardPageRecord(title, headers, &at.m_Pages.emplace_back()));
    // The Search page's windows.
    title.m_Objects.resize(kSectionsPage);
    at.m_Pages.resize(kSectionsPage);
    static_assert(kResultsWindowPage == kSectionsPage + 1, "the results window follows the sections window");
    title.m_Objects.emplace_back(SectionsPageRecord(title, headers, &at.m_Pages.emplace_back()));
    title.m_Objects.emplace_back(ResultsWindowRecord(title, headers, &at.m_Pages.emplace_back()));
    if (!WriteFile(programFolder + "/quarn.png", testsupport::WriteTitleFile(title, &at.m_File), error)) return false;
    if (layout) *layout = at;
    // The search's mapping files beside the program, built from the stories' word list, which is kept too.
    const std::string words(kStoryWords);
    if (!testsupport::WriteSearchIndex(SearchIndexOfStories(), programFolder + "/MAPBIN", error) ||
        !WriteFile(programFolder + "/MAPBIN/STORIES.TXT", std::vector<std::uint8_t>(words.begin(), words.end()), error))
        return false;

    // The pictures on the CD.
    if (!WriteFile(cdFolder + "/PICS/MAST.DIB", BmpOf(Masthead()), error)) return false;
    // The command button's pictures, as PNG: they keep their colours in any page palette.
    const int side = kStarBefore.m_Right - kStarBefore.m_Left;
    const std::pair<const char*, Picture> commandPictures[] = {
        {"STAR", Ball(Picture(side, side, kSportsPaper), false)},
        {"STAR2", Ball(Net(), true)},
        {"NET", Net()},
        {"DOT", GoalCard()},
        {"MAYOR", Portrait(40, 50, 1)},
        {"GO", CommandButtonPicture()},
        {"CLUBS", SportsLabel(kTileLabel, "Club colours", true)},
        {"CHEER", SportsLabel(kEntryLabel, "Your cheer:", false)},
        {"FIELD", EntryField()},
        {"HOME", SportsLabel(RadioLabel(0), "Home", false)},
        {"AWAY", SportsLabel(RadioLabel(1), "Away", false)},
    };
    for (const auto& [name, picture] : commandPictures)
        if (!WritePngFile(cdFolder + "/PICS/" + name + ".PNG", picture, error)) return false;
    if (!WriteFile(cdFolder + "/PICS/BACK.DIB", BmpOf(BackPicture()), error)) return false;
    if (!WritePngFile(cdFolder + "/PICS/TOUR.PNG", TourPicture(), error) ||
        !WriteBmp(cdFolder + "/PICS/TOURCAP.DIB", TourCaption(), error) ||
        !WritePngFile(cdFolder + "/PICS/ABOUT.PNG", AboutCard(), error))
        return false;
    if (!MakeFolders(cdFolder + "/TEXT") ||
        !WriteFile(cdFolder + "/TEXT/STORIES.STR", testsupport::StrFileBytes(Stories()), error))
        return false;
    if (!WriteVideoFiles(cdFolder + "/PICS", error)) return false;
    for (int i = 0; i < kTileCount; ++i)
        if (!WriteFile(cdFolder + "/PICS/" + TileName(i) + ".DIB", BmpOf(TilePicture(i)), error)) return false;
    for (bool checked : {true, false})
        if (!WriteFile(cdFolder + "/PICS/" + (checked ? "RADIOON" : "RADIOOFF") + ".DIB", BmpOf(RadioPicture(checked)),
                       error))
            return false;
    for (int page = 0; page < kPageCount; ++page) {
        for (bool current : {false, true})
            // As PNG: the section colours of the pages are not all static colours.
            if (!WritePngFile(cdFolder + "/PICS/" + ButtonPictureName(page, current) + ".PNG",
                              ButtonPicture(page, current), error))
                return false;
        if (page < kSectionPictures &&
            !WritePngFile(cdFolder + "/PICS/" + kPictureNames[page] + std::string(".PNG"), SectionPicture(page), error))
            return false;
    }
    return WriteMediaFiles(cdFolder + "/PICS", error) && WriteStoriesFiles(cdFolder, error) &&
           WriteLettersFiles(cdFolder, error) && WriteGamesFiles(cdFolder, error) && WriteGalleryFiles(cdFolder, error) &&
           WriteNewsFiles(cdFolder, error) && WriteBriefsFiles(cdFolder, error) && WriteIndexFiles(cdFolder, error) &&
           WriteSearchFiles(cdFolder, error) && WriteScreenButtons(cdFolder, error) && WriteSectionFiles(cdFolder, error) &&
           WriteTimelineFiles(cdFolder, error) && WriteResultsFiles(cdFolder, error);
}

bool WriteDriveTable(const std::string& path, const std::string& cdFolder, std::string* error) {
    const std::string line = std::string("D\tcdrom\t") + kVolumeLabel + "\tready\t" + cdFolder + "\n";
    return WriteFile(path, std::vector<std::uint8_t>(line.begin(), line.end()), error);
}

} // namespace sampletitle
