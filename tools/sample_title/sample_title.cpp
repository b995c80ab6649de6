#include "sample_title.h"
#include "sample_video.h"

#include "platform/font/font.h"
#include "platform/headless/headless_backend.h"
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

// Ids of the title's name tables.
enum : std::uint16_t {
    kHotspotClass = 1,
    kBitmapClass = 2,
    kAnimHotspotClass = 3,
    kSampleTextClass = 4,
    kTourSpotClass = 5,
    kEditBoxClass = 6,
    kRadioGroupClass = 7,
    kRadioButtonClass = 8,
    kCollageClass = 9
};
// The edit boxes' character style.
constexpr std::int16_t kEditStyle = 1;
enum : std::uint16_t { kChangePage = 1, kOpenPage = 4, kCommand = 5, kLink = 6, kBack = 7 }; // 2 and 3: media actions
enum : std::uint16_t { kBasePage = 1, kPopupPageType = 2 };
enum : std::uint16_t { kDisplayPanel = 1 };
enum : std::uint16_t { kOnClick = 1, kOnOpen = 2, kOnClose = 3 };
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
constexpr std::int16_t kHighlightYellow = 1;
static_assert(kAnimationHotspot.m_Left == kContentLeft + kAnimationLeft &&
                  kAnimationHotspot.m_Top == kContentTop + kAnimationTop &&
                  kAnimationHotspot.m_Right - kAnimationHotspot.m_Left == kAnimationSide &&
                  kAnimationHotspot.m_Bottom - kAnimationHotspot.m_Top == kAnimationSide,
              "the world page's animation hotspot lies where the animation plays");

constexpr int kWidth = 640, kHeight = 460; // the page, below the caption
constexpr int kMastheadHeight = kContentTop;
constexpr int kNavigationWidth = kContentLeft;
constexpr const char* kPageNames[kPageCount] = {"Front", "World", "Science", "Sports"};
// Pictures are named without their extension: the engine tries ".png", then ".dib".
constexpr const char* kPictureNames[kPageCount] = {"FRONT", "WORLD", "SCIENCE", "SPORTS"};
constexpr Colour kContentColours[kPageCount] = {{255, 255, 255}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}};
constexpr Colour kPaper{192, 192, 192};
constexpr const char* kTitleName = "Quarn";
constexpr Colour kInk{0, 0, 0};

bool MakeFolders(const std::string& path) {
    for (std::size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/') {
            const std::string part = path.substr(0, i);
            if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    return true;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (out) return true;
    if (error) *error = "cannot write " + path;
    return false;
}

// A picture drawn here: 0xAARRGGBB pixels.
struct Picture {
    int m_Width, m_Height;
    std::vector<std::uint32_t> m_Pixels;
    Picture(int w, int h, Colour c)
        : m_Width(w), m_Height(h), m_Pixels(static_cast<std::size_t>(w * h), Argb(c)) {}
    static std::uint32_t Argb(Colour c) { return 0xFF000000u | (c.r << 16) | (c.g << 8) | c.b; }
    void Fill(int l, int t, int r, int b, Colour c) {
        for (int y = t; y < b && y < m_Height; ++y)
            for (int x = l; x < r && x < m_Width; ++x)
                if (x >= 0 && y >= 0) m_Pixels[static_cast<std::size_t>(y * m_Width + x)] = Argb(c);
    }
    void Frame(int l, int t, int r, int b, Colour c) {
        Fill(l, t, r, t + 2, c);
        Fill(l, b - 2, r, b, c);
        Fill(l, t, l + 2, b, c);
        Fill(r - 2, t, r, b, c);
    }
};

// The twenty static colours of the program palette, where the engine finds them: an 8-bit picture's pixels
// are indexes of the program palette.
struct PaletteEntry {
    std::uint8_t m_Index;
    Colour m_Colour;
};
constexpr PaletteEntry kStaticColours[] = {
    {0, {0, 0, 0}},         {1, {128, 0, 0}},       {2, {0, 128, 0}},       {3, {128, 128, 0}},
    {4, {0, 0, 128}},       {5, {128, 0, 128}},     {6, {0, 128, 128}},     {7, {192, 192, 192}},
    {8, {192, 220, 192}},   {9, {166, 202, 240}},   {246, {255, 251, 240}}, {247, {160, 160, 164}},
    {248, {128, 128, 128}}, {249, {255, 0, 0}},     {250, {0, 255, 0}},     {251, {255, 255, 0}},
    {252, {0, 0, 255}},     {253, {255, 0, 255}},   {254, {0, 255, 255}},   {255, {255, 255, 255}},
};

// The static colour nearest to the pixel.
std::uint8_t PaletteIndexOf(std::uint32_t argb) {
    const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    std::uint8_t best = 0;
    int bestDistance = 1 << 30;
    for (const PaletteEntry& e : kStaticColours) {
        const int dr = r - e.m_Colour.r, dg = g - e.m_Colour.g, db = b - e.m_Colour.b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) bestDistance = d, best = e.m_Index;
    }
    return best;
}

// An 8-bit BMP in the program palette's static colours.
std::vector<std::uint8_t> BmpOf(const Picture& p) {
    std::vector<std::uint32_t> table(256, 0);
    for (const PaletteEntry& e : kStaticColours)
        table[e.m_Index] = Picture::Argb(e.m_Colour) & 0xFFFFFF;
    std::vector<std::uint8_t> indexes(p.m_Pixels.size());
    for (std::size_t i = 0; i < p.m_Pixels.size(); ++i)
        indexes[i] = PaletteIndexOf(p.m_Pixels[i]);
    const int stride = (p.m_Width + 3) & ~3;
    const std::uint32_t bitsOffset = 14 + 40 + 256 * 4;
    const std::uint32_t size = bitsOffset + static_cast<std::uint32_t>(stride * p.m_Height);
    std::vector<std::uint8_t> out;
    auto u16 = [&](std::uint32_t v) { out.push_back(v & 0xFF), out.push_back((v >> 8) & 0xFF); };
    auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    out.push_back('B'), out.push_back('M');
    u32(size), u32(0), u32(bitsOffset);
    u32(40), u32(static_cast<std::uint32_t>(p.m_Width)), u32(static_cast<std::uint32_t>(p.m_Height));
    u16(1), u16(8), u32(0), u32(static_cast<std::uint32_t>(stride * p.m_Height)), u32(2835), u32(2835),
        u32(256), u32(0);
    for (std::uint32_t c : table)
        out.push_back(c & 0xFF), out.push_back((c >> 8) & 0xFF), out.push_back(c >> 16), out.push_back(0);
    for (int y = p.m_Height - 1; y >= 0; --y) {
        for (int x = 0; x < p.m_Width; ++x)
            out.push_back(indexes[static_cast<std::size_t>(y * p.m_Width + x)]);
        for (int x = p.m_Width; x < stride; ++x)
            out.push_back(0);
    }
    return out;
}

// Words on a picture, drawn with the platform's fonts: the face, its em height and weight, centred on
// centreX with its baseline at baseline.
void Letter(Picture& p, const std::string& text, const char* face, int em, bool bold, int centreX, int baseline,
            Colour ink) {
    const plat::DcHandle dc = plat::CreateCompatibleDC(plat::DcHandle{});
    if (dc == plat::DcHandle{}) return;
    plat::LogFont lf;
    lf.lfHeight = -em;
    lf.lfWeight = bold ? plat::FW_BOLD : plat::FW_NORMAL;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
    const plat::FontHandle font = plat::CreateFontIndirect(&lf);
    const plat::FontHandle old = plat::SelectObject(dc, font);
    plat::Size size;
    plat::GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    int pen = centreX - size.cx / 2;
    for (char c : text) {
        plat::GlyphMetrics gm;
        const auto ch = static_cast<std::uint8_t>(c);
        const std::uint32_t bytes = plat::GetGlyphOutline(dc, ch, plat::GGO_BITMAP, &gm, 0, nullptr, nullptr);
        std::vector<std::uint8_t> mask(bytes == plat::GDI_ERROR ? 0 : bytes);
        if (!mask.empty() &&
            plat::GetGlyphOutline(dc, ch, plat::GGO_BITMAP, &gm, bytes, mask.data(), nullptr) != plat::GDI_ERROR) {
            const std::uint32_t stride = (gm.gmBlackBoxX + 31) / 32 * 4;
            for (std::uint32_t y = 0; y < gm.gmBlackBoxY; ++y)
                for (std::uint32_t x = 0; x < gm.gmBlackBoxX; ++x)
                    if (y * stride + x / 8 < mask.size() && (mask[y * stride + x / 8] & (0x80 >> (x % 8)))) {
                        const int px = pen + gm.gmptGlyphOrigin.x + static_cast<int>(x);
                        const int py = baseline - gm.gmptGlyphOrigin.y + static_cast<int>(y);
                        p.Fill(px, py, px + 1, py + 1, ink);
                    }
        }
        pen += gm.gmCellIncX;
    }
    plat::SelectObject(dc, old);
    plat::DeleteObject(font);
    plat::DeleteDC(dc);
}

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
    Picture p(110, 60, ground);
    p.Frame(0, 0, 110, 60, kInk);
    if (current) p.Frame(3, 3, 107, 57, kPaper);
    p.Fill(10, 10, 26, 50, kContentColours[page]);
    Letter(p, kPageNames[page], "Arial", 15, true, 67, 36, lettering);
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

// Three steps, one after another.
Picture TourPicture() {
    const int w = kTourButton.m_Right - kTourButton.m_Left, h = kTourButton.m_Bottom - kTourButton.m_Top;
    Picture p(w, h, kPaper);
    p.Frame(0, 0, w, h, kInk);
    for (int i = 0; i < 3; ++i) p.Fill(6 + i * 15, 30 - i * 8, 18 + i * 15, 38 - i * 8, kContentColours[1 + i]);
    return p;
}

Picture SectionPicture(int page) {
    Picture p(300, 200, kContentColours[page]);
    p.Frame(0, 0, 300, 200, kInk);
    for (int i = 0; i < 6; ++i)
        p.Fill(20, 30 + i * 25, 280 - (i % 3) * 40, 40 + i * 25, kInk);
    return p;
}

DisplayObjectRecord At(std::int16_t id, int l, int t, int r, int b, std::int16_t z) {
    DisplayObjectRecord o;
    o.m_Id = id;
    o.m_Z = z;
    o.m_Left = l, o.m_Top = t, o.m_Right = r, o.m_Bottom = b;
    return o;
}

// A radio button's pictures: a ring, filled when checked.
Picture RadioPicture(bool checked) {
    Picture p(kRadioSide, kRadioSide, kPaper);
    p.Frame(0, 0, kRadioSide, kRadioSide, kInk);
    if (checked) p.Fill(5, 5, kRadioSide - 5, kRadioSide - 5, kInk);
    return p;
}

// A tile of the sports page's list: a square of one of the static colours, framed.
Picture TilePicture(int i) {
    static constexpr Colour kTileColours[] = {{255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {0, 0, 255},
                                             {0, 255, 0},   {128, 0, 128}, {0, 128, 128}, {128, 128, 0}};
    Picture p(kTileSide, kTileSide, kTileColours[i % 8]);
    p.Frame(0, 0, kTileSide, kTileSide, kInk);
    p.Fill(6, 6 + (i % 4) * 5, kTileSide - 6, 9 + (i % 4) * 5, kInk);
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

std::vector<std::uint8_t> ObjectRecord(const DisplayObjectRecord& base, std::uint16_t classId,
                                       const std::string& picture, bool classHeaders,
                                       std::int16_t highlight = 0) {
    RecordWriter w(classHeaders);
    testsupport::WriteDisplayObject(w, base);
    if (classId == kBitmapClass)
        w.ClassHeader("QVCBitmap").String(picture);
    else
        w.ClassHeader("QVCHotspot").I16(highlight).I16(0);
    return w.Data();
}

// An "OPENPAGE" of the page without transitions.
testsupport::ActionRecord OpenPage(int page, bool headers) {
    return {kOpenPage, RecordWriter(headers)
                           .ClassHeader("QVCOpenPageAction")
                           .U32(static_cast<std::uint32_t>(page))
                           .I16(0)
                           .I16(0)
                           .Data()};
}

PanelRecord MastheadPanel(int page, bool headers) {
    PanelRecord panel{0, OwnPanel(kMastheadPanel, page), {}, {}};
    panel.m_Objects.emplace_back(kBitmapClass, ObjectRecord(At(1, 0, 0, kWidth, kMastheadHeight, 0),
                                                            kBitmapClass, "MAST", headers));
    const Area& b = kBackButton;
    panel.m_Objects.emplace_back(
        kBitmapClass, ObjectRecord(At(4, b.m_Left, b.m_Top, b.m_Right, b.m_Bottom, 1), kBitmapClass, "BACK", headers));
    DisplayObjectRecord back = At(5, b.m_Left, b.m_Top, b.m_Right, b.m_Bottom, 2);
    back.m_Handlers = {HandlerRecord{kOnClick, {ButtonSound(headers), {kBack, {}}}}};
    panel.m_Objects.emplace_back(kHotspotClass, ObjectRecord(back, kHotspotClass, "", headers));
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
// a year, a heading and its words.
constexpr const char* kStoryWords =
    "0\t1901\tThe new century\tcrowds greet the new century with bells and fireworks\n"
    "0\t1903\tFirst powered flight\tthe wright brothers fly a powered aeroplane at kitty hawk\n"
    "1\t1912\tTitanic sinks\tthe liner sinks in the atlantic after striking an iceberg\n"
    "1\t1919\tPeace treaty signed\tthe treaty of peace is signed at versailles\n"
    "2\t1928\tPenicillin found\ta mould kills bacteria in a london laboratory\n"
    "2\t1969\tMen walk on the moon\tthe first men walk on the moon and return\n"
    "3\t1954\tThe four minute mile\ta runner breaks the four minute mile at oxford\n"
    "3\t1966\tWorld cup final\tengland win the world cup final at wembley\n";

testsupport::SearchIndex SearchIndexOfStories() {
    return testsupport::BuildSearchIndex(testsupport::ParseWordList(kStoryWords));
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
    static const std::vector<std::pair<std::string, std::string>> sheets = {
        {"newsscrn", "// The news screen\nstyle body { face \"Times New Roman\" height 12 pt }\n"
                     "style head, body { height 18 pt }\n"},
        {"story", "style body { face \"Arial\" height 10 pt }\nstyle head, body { height 14 pt }\n"},
    };
    return sheets;
}

namespace {

// The title's own part of the data file: its transitions, its style sheets, and catalogues of the places it has (each page
// by its id), of an index over them and of a tour through the pages after the front page.
std::vector<std::uint8_t> TitlePart() {
    testsupport::TitlePartDescription part;
    testsupport::TransitionRecord dissolve{kDissolveTransition, testsupport::kDisolveKind};
    testsupport::TransitionRecord slide{kSlideTransition, testsupport::kSlideKind, 1, 34, 0, 300, 0, 2, 0};
    part.m_Transitions = {dissolve, slide};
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
        part.m_Index.push_back(
            {id, testsupport::IndexEntryBytes({id, kPageNames[page], static_cast<std::uint16_t>(page + 1), {}})});
        if (page != kFrontPage) part.m_Tour.push_back({id, testsupport::TourEntryBytes({id, kTourPlaceMs})});
    }
    part.m_MappingData = SearchIndexOfStories().m_MappingData;
    RecordWriter w;
    testsupport::WriteTitlePart(w, part);
    return w.Data();
}

PanelRecord NavigationPanel(int page, bool headers) {
    PanelRecord panel{0, OwnPanel(kNavigationPanel, page), {}, {}};
    for (const Button& b : NavigationButtons()) {
        const int l = b.m_Left, t = b.m_Top - kMastheadHeight, r = b.m_Right,
                  bottom = b.m_Bottom - kMastheadHeight;
        const std::string name = ButtonPictureName(b.m_Page, b.m_Page == page);
        panel.m_Objects.emplace_back(
            kBitmapClass, ObjectRecord(At(static_cast<std::int16_t>(10 + b.m_Page), l, t, r, bottom, 0),
                                       kBitmapClass, name, headers));
        DisplayObjectRecord hotspot = At(static_cast<std::int16_t>(20 + b.m_Page), l, t, r, bottom, 1);
        hotspot.m_Style = kStopsMedia;
        hotspot.m_Handlers = {HandlerRecord{kOnClick,
                                            {ButtonSound(headers),
                                             {kChangePage, RecordWriter(headers)
                                                               .ClassHeader("QVCChangePageAction")
                                                               .U32(static_cast<std::uint32_t>(b.m_Page))
                                                               .I16(PageTransition(b.m_Page))
                                                               .Data()}}}};
        panel.m_Objects.emplace_back(kHotspotClass, ObjectRecord(hotspot, kHotspotClass, "", headers));
    }
    return panel;
}

PanelRecord ContentPanel(int page, bool headers) {
    PanelRecord panel{0, kContentPanel, {}, {}};
    panel.m_Objects.emplace_back(
        kBitmapClass, ObjectRecord(At(30, 105, 95, 405, 295, 0), kBitmapClass, kPictureNames[page], headers));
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
        link.I16(-1).U16(1).String("World");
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

// A content-panel rectangle of a main-window area.
DisplayObjectRecord InContent(std::int16_t id, const Area& a, std::int16_t z) {
    return At(id, a.m_Left - kContentLeft, a.m_Top - kContentTop, a.m_Right - kContentLeft, a.m_Bottom - kContentTop, z);
}

// The sports page's command button, the star it moves and repaints and the dot it shows.
void AddCommandObjects(PanelRecord& panel, bool headers) {
    using testsupport::ArgRecord;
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

Picture Filled(int w, int h, Colour c) {
    Picture p(w, h, c);
    p.Frame(0, 0, w, h, kInk);
    return p;
}

PanelDefinitionRecord PanelDefinition(std::int16_t id, int x, int y, int w, int h, Colour c) {
    PanelDefinitionRecord d;
    d.m_PanelType = kDisplayPanel;
    d.m_PanelId = id;
    d.m_X = x, d.m_Y = y, d.m_Width = w, d.m_Height = h;
    d.m_Red = c.r, d.m_Green = c.g, d.m_Blue = c.b;
    return d;
}

} // namespace

const std::vector<Button>& NavigationButtons() {
    static const std::vector<Button> buttons = [] {
        std::vector<Button> b;
        for (int page = 0; page < kPageCount; ++page) {
            const int top = kMastheadHeight + 20 + page * 80;
            b.push_back(Button{page, 10, top, 120, top + 60});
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
    return page >= 0 && page < kPageCount ? kPageNames[page] : "";
}
Colour ContentColour(int page) {
    return kContentColours[page >= 0 && page < kPageCount ? page : 0];
}

bool WriteSampleTitle(const std::string& programFolder, const std::string& cdFolder, std::string* error) {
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
        {"collage", kCollageClass}};
    title.m_NameTables[1] = {
        {"changepage", kChangePage}, {"openpage", kOpenPage}, {"command", kCommand}, {"link", kLink}, {"back", kBack}};
    title.m_NameTables[2] = {{"base_page", kBasePage}, {"popup_page", kPopupPageType}};
    title.m_NameTables[3] = {{"display", kDisplayPanel}};
    title.m_NameTables[4] = {{"on_click", kOnClick}, {"on_open", kOnOpen}, {"on_close", kOnClose}};
    title.m_NameTables[6] = {{"opening", kDissolveName}, {"timebarup", kSlideName}};
    AddMediaNames(title);
    // The pages' picture folder, inside the data folder (the title's CD).
    title.m_Strings = {"Quarn", "PICS\\"};
    AddVideoNames(title);

    testsupport::ProductRecord product;
    product.m_ProductRef = 1;
    product.m_Width = kWidth;
    product.m_Height = 480; // the main window is 20 pixels shorter, less its caption
    product.m_Red = kPaper.r, product.m_Green = kPaper.g, product.m_Blue = kPaper.b;
    product.m_StartPages = {kFrontPage};
    product.m_Extension = testsupport::ScriptContextBytes({}); // the title's script context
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
        TemplateRecord t;
        t.m_PageType = kPopupPageType;
        t.m_TemplateId = kPopupTemplate;
        t.m_Width = kPopupWidth;
        t.m_Height = kPopupHeight;
        t.m_CaptionHeight = kPopupCaption;
        t.m_BorderWidth = kPopupShadow;
        t.m_Centre = 1;
        t.m_AnchorMode = 0x2; // over the page that opens it
        t.m_Panels = {PanelDefinition(kPopupPanel, 0, 0, kPopupWidth, kPopupHeight, kPopupColour)};
        product.m_Templates.push_back(t);
        t.m_TemplateId = kTourTemplate;
        t.m_PageWords[testsupport::kSurvivesOwner] = 1;
        product.m_Templates.push_back(t);
    }
    title.m_ProductSection = testsupport::WriteProductRecord(product, headers);
    const std::vector<std::uint8_t> part = TitlePart();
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
        p.m_Panels = {{kDisplayPanel, MastheadPanel(page, headers)},
                      {kDisplayPanel, NavigationPanel(page, headers)},
                      {kDisplayPanel, content}};
        title.m_Objects.emplace_back(testsupport::WritePageRecord(p, headers));
    }
    {
        PageRecord p;
        p.m_Name = "About";
        p.m_PageType = kPopupPageType;
        p.m_TemplateId = kPopupTemplate;
        p.m_Panels = {{kDisplayPanel, PanelRecord{0, kPopupPanel, {}, {}}}};
        title.m_Objects.emplace_back(testsupport::WritePageRecord(p, headers));
    }
    {
        PageRecord p;
        p.m_Name = "Tour";
        p.m_PageType = kPopupPageType;
        p.m_TemplateId = kTourTemplate;
        PanelRecord panel{0, kPopupPanel, {}, {}};
        RecordWriter spot(headers);
        testsupport::WriteDisplayObject(spot, At(40, 0, 0, 10, 10, 0));
        panel.m_Objects.emplace_back(kTourSpotClass, spot.Data());
        p.m_Panels = {{kDisplayPanel, panel}};
        title.m_Objects.emplace_back(testsupport::WritePageRecord(p, headers));
    }
    if (!WriteFile(programFolder + "/quarn.png", testsupport::WriteTitleFile(title), error)) return false;
    // The search's mapping files beside the program, built from the stories' word list, which is kept too.
    const std::string words(kStoryWords);
    if (!testsupport::WriteSearchIndex(SearchIndexOfStories(), programFolder + "/MAPBIN", error) ||
        !WriteFile(programFolder + "/MAPBIN/STORIES.TXT", std::vector<std::uint8_t>(words.begin(), words.end()), error))
        return false;

    // The pictures on the CD.
    std::string pngError;
    if (!WriteFile(cdFolder + "/PICS/MAST.DIB", BmpOf(Masthead()), error)) return false;
    // The command button's pictures, as PNG: they keep their colours in any page palette.
    const int side = kStarBefore.m_Right - kStarBefore.m_Left;
    const std::pair<const char*, Picture> commandPictures[] = {
        {"STAR", Filled(side, side, kStarColour)},
        {"STAR2", Filled(side, side, kChangedStarColour)},
        {"DOT", Filled(side, side, kDotColour)},
        {"GO", Filled(kCommandButton.m_Right - kCommandButton.m_Left, kCommandButton.m_Bottom - kCommandButton.m_Top,
                      kPaper)},
    };
    for (const auto& [name, picture] : commandPictures)
        if (!plat::WritePng(cdFolder + "/PICS/" + name + ".PNG", picture.m_Pixels.data(), picture.m_Width,
                            picture.m_Height, &pngError)) {
            if (error) *error = pngError;
            return false;
        }
    if (!WriteFile(cdFolder + "/PICS/BACK.DIB", BmpOf(BackPicture()), error)) return false;
    if (!WriteFile(cdFolder + "/PICS/TOUR.DIB", BmpOf(TourPicture()), error)) return false;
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
            if (!WriteFile(cdFolder + "/PICS/" + ButtonPictureName(page, current) + ".DIB",
                           BmpOf(ButtonPicture(page, current)), error))
                return false;
        const Picture section = SectionPicture(page);
        if (!plat::WritePng(cdFolder + "/PICS/" + kPictureNames[page] + std::string(".PNG"), section.m_Pixels.data(),
                            section.m_Width, section.m_Height, &pngError)) {
            if (error) *error = pngError;
            return false;
        }
    }
    return WriteMediaFiles(cdFolder + "/PICS", error);
}

bool WriteDriveTable(const std::string& path, const std::string& cdFolder, std::string* error) {
    const std::string line = std::string("D\tcdrom\t") + kVolumeLabel + "\tready\t" + cdFolder + "\n";
    return WriteFile(path, std::vector<std::uint8_t>(line.begin(), line.end()), error);
}

} // namespace sampletitle
