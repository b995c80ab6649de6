// The Gallery page: a collage of pictures with a scroll bar, and a radio group choosing its arrangement.
//
// The arrangement of a collage is fixed by its record, so the page holds two collages of the same pictures
// in the same place: a list ("Linear", rows) bound to the scroll bar over its right edge by a group
// collage, and a strip ("Standard" made horizontal, columns). A radio button's script raises its collage
// (with the list, the bar) above the others: an object given its own Z order again goes on top of those of
// the same order. A "CollageRefresh" then reloads the collage shown and selects its first picture.

#include "component_writer.h"
#include "sample_gallery_page.h"
#include "sample_pages.h"
#include "script_writer.h"

#include <algorithm>

namespace sampletitle {

namespace {

using testsupport::ArgRecord;
using testsupport::DisplayObjectRecord;
using testsupport::HandlerRecord;
using testsupport::RecordWriter;

enum : std::uint16_t { kScrollBarClass = 50, kGroupCollageClass = 51 };
enum : std::uint16_t { kCollageRefreshAction = 50 };
// The content panel's id, which the refresh finds the collages by.
constexpr std::int16_t kContentPanelId = 3;
enum : std::int16_t {
    kListId = 100,
    kStripId = 101,
    kBarId = 102,
    kGroupId = 103,
    kRadioGroupId = 104,
    kFirstRadioId = 105,
    kWordsId = 107
};
// Every object of the page has this Z order.
constexpr std::int16_t kZ = 3;
enum : std::int16_t { kPropVisible = 30, kPropZ = 29 };
enum : std::int16_t { kNumberArg = 1, kLogicalArg = 2 };

// The scroll bar's twelve pictures, in the bar's order: arrows, thumb, track, their pressed forms, the
// track's ends and their pressed forms.
const char* const kBarPictures[] = {"SB0", "SB1", "SB2", "SB3", "SB4", "SB5",
                                    "SB6", "SB7", "SB8", "SB9", "SB10", "SB11"};
const char* const kWords[] = {"List", "Strip"};
constexpr const char* kWordsPicture = "GW";

// Short names: the list names a picture for each of its rows.
std::string PictureName(int i) { return std::string("G") + "0123456789ABCDEF"[i % 16]; }

DisplayObjectRecord InPanel(std::int16_t id, const Area& a, std::int16_t z) {
    DisplayObjectRecord o = At(id, a.m_Left - kContentLeft, a.m_Top - kContentTop, a.m_Right - kContentLeft,
                               a.m_Bottom - kContentTop, z);
    o.m_Window = id;
    return o;
}

// An arrow pointing up or down, ink on paper, or paper on ink while pressed.
Picture Arrow(bool up, bool pressed) {
    const Colour back = pressed ? kInk : kPaper, fore = pressed ? kPaper : kInk;
    Picture p(kGalleryBarWidth, kGalleryArrow, back);
    p.Frame(0, 0, kGalleryBarWidth, kGalleryArrow, kInk);
    for (int row = 0; row < 6; ++row) {
        const int y = up ? 5 + row : 10 - row;
        p.Fill(7 - row, y, 9 + row, y + 1, fore);
    }
    return p;
}

Picture BarPicture(int index) {
    constexpr Colour white{255, 255, 255}, yellow{255, 255, 0}, grey{128, 128, 128};
    switch (index) {
    case 0:
    case 1:
    case 4:
    case 5:
        return Arrow(index % 4 == 0, index >= 4);
    case 2:
    case 6: {
        Picture p(kGalleryBarWidth, kGalleryThumb, index == 2 ? kGalleryThumbColour : kGalleryDraggedColour);
        p.Frame(0, 0, kGalleryBarWidth, kGalleryThumb, kInk);
        return p;
    }
    case 3:
    case 7: {
        Picture p(kGalleryBarWidth, kGalleryTrackTile, index == 3 ? white : yellow);
        p.Fill(0, 0, 1, kGalleryTrackTile, kInk);
        p.Fill(kGalleryBarWidth - 1, 0, kGalleryBarWidth, kGalleryTrackTile, kInk);
        p.Fill(4, 3, 12, 4, grey);
        return p;
    }
    default: {
        Picture p(kGalleryBarWidth, 4, index >= 10 ? yellow : white);
        p.Frame(0, 0, kGalleryBarWidth, 4, kInk);
        return p;
    }
    }
}

Picture GalleryPicture(int i) {
    Picture p(kGalleryPictureWidth, kGalleryPictureHeight, GalleryColour(i));
    p.Frame(0, 0, kGalleryPictureWidth, kGalleryPictureHeight, kInk);
    Letter(p, "No. " + std::to_string(i + 1), "Arial", 14, true, kGalleryPictureWidth / 2, 44, kInk);
    return p;
}

// The radio buttons' words, one beside each button.
Picture WordsPicture() {
    Picture p(50, kGalleryRadioSpacing + kRadioSide, kPaper);
    for (int i = 0; i < 2; ++i) Letter(p, kWords[i], "Arial", 14, false, 25, 15 + i * kGalleryRadioSpacing, kInk);
    return p;
}

// One of the two collages of the gallery's pictures: rows of the list, or columns of the strip.
std::vector<std::uint8_t> Collage(std::int16_t id, bool strip, bool headers) {
    RecordWriter w(headers);
    testsupport::WriteDisplayObject(w, InPanel(id, kGalleryList, kZ));
    std::vector<std::string> names;
    for (int i = 0; i < (strip ? kGalleryPictures : kGalleryItems); ++i) names.push_back(PictureName(i));
    testsupport::CollageRecord record =
        testsupport::PictureListCollage(static_cast<std::int16_t>(strip ? kGalleryColumn : kGalleryRow), names);
    record.red = kPaper.r, record.green = kPaper.g, record.blue = kPaper.b;
    record.horizontal = strip ? 1 : 0;
    record.arrangement = strip ? "Standard" : "Linear";
    const std::vector<std::uint8_t> tail = testsupport::CollageTail(record);
    w.Bytes(tail.data(), tail.size());
    return w.Data();
}

// A radio button's script: its collage (the list with the bar above it) raised over the others and
// repainted, then the collage shown refreshed with its first picture selected.
testsupport::ActionRecord ChooseArrangement(bool strip, bool headers) {
    const std::int16_t shown = strip ? kStripId : kListId;
    auto assign = [](ArgRecord target, ArgRecord value) {
        return testsupport::AssignmentRecord{{{18}, {target}, {}}, {{18}, {value}, {}}};
    };
    auto raise = [&assign](std::int16_t id) {
        return assign(ArgRecord::Name(id, kPropZ, kNumberArg), ArgRecord::Number(kZ));
    };
    auto repaint = [&assign](std::int16_t id) {
        return assign(ArgRecord::Name(id, kPropVisible, kLogicalArg), ArgRecord::Logical(true));
    };
    testsupport::BlockRecord script;
    if (strip)
        script.m_Assignments = {raise(kStripId), repaint(kStripId)};
    else
        script.m_Assignments = {raise(kListId), raise(kBarId), repaint(kListId)};
    for (std::int16_t i = 0; i < static_cast<std::int16_t>(script.m_Assignments.size()); ++i)
        script.m_Code.insert(script.m_Code.end(), {4, i});
    RecordWriter refresh(headers);
    refresh.I16(shown).I16(kContentPanelId).U32(0);
    script.m_Actions = {{kCollageRefreshAction, refresh.Data()}};
    script.m_Code.insert(script.m_Code.end(), {6, 0});
    return {kCommand, testsupport::BlockBytes(script)};
}

} // namespace

const char* GalleryBarPicture(int i) {
    return i >= 0 && i < 12 ? kBarPictures[i] : "";
}

Colour GalleryColour(int picture) {
    static constexpr Colour kColours[] = {{255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {0, 255, 0},
                                          {255, 255, 255}, {0, 128, 128}, {128, 128, 0}, {128, 0, 128}};
    return kColours[picture % 8];
}

void AddGalleryNames(testsupport::TitleFileDescription& title) {
    title.m_NameTables[0].push_back({"scrollbar", kScrollBarClass});
    title.m_NameTables[0].push_back({"groupcollage", kGroupCollageClass});
    title.m_NameTables[1].push_back({"collagerefresh", kCollageRefreshAction});
    for (const char* name : kBarPictures) title.m_Strings.push_back(name);
}

void AddGalleryPage(PageBuild& page) {
    const bool headers = page.m_Headers;
    auto& objects = page.m_Content.m_Objects;
    // Under the list and the bar at first.
    objects.emplace_back(kCollageClass, Collage(kStripId, true, headers));
    objects.emplace_back(kCollageClass, Collage(kListId, false, headers));
    {
        RecordWriter w(headers);
        testsupport::WriteDisplayObject(w, InPanel(kBarId, kGalleryBar, kZ));
        testsupport::ScrollBarRecord bar;
        for (int i = 0; i < 12; ++i) bar.names[i] = StringIndex(page.m_Title, kBarPictures[i]);
        bar.d = 2; // speeds up every tenth repeat
        bar.page = 1;
        const std::vector<std::uint8_t> tail = testsupport::ScrollBarTail(bar, headers);
        w.Bytes(tail.data(), tail.size());
        objects.emplace_back(kScrollBarClass, w.Data());
    }
    {
        // After the list, so that its page is known when the group sizes the bar.
        RecordWriter w(headers);
        testsupport::WriteDisplayObject(w, InPanel(kGroupId, Area{0, 0, 0, 0}, kZ));
        w.U16(1).I16(kListId).U16(0).U16(1).I16(kBarId).I16(0).U16(0);
        objects.emplace_back(kGroupCollageClass, w.Data());
    }
    RecordWriter group(headers);
    testsupport::WriteDisplayObject(
        group, InPanel(kRadioGroupId,
                       Area{kGalleryRadioLeft, GalleryRadioTop(0), kGalleryRadioLeft + kRadioSide,
                            GalleryRadioTop(1) + kRadioSide},
                       kZ));
    group.I16(2);
    for (int i = 0; i < 2; ++i) {
        const Area at{kGalleryRadioLeft, GalleryRadioTop(i), kGalleryRadioLeft + kRadioSide,
                      GalleryRadioTop(i) + kRadioSide};
        DisplayObjectRecord button = InPanel(static_cast<std::int16_t>(kFirstRadioId + i), at, kZ);
        button.m_Handlers = {HandlerRecord{kOnClick, {ChooseArrangement(i == 1, headers)}}};
        group.U16(kRadioButtonClass);
        testsupport::WriteDisplayObject(group, button);
        group.String("RADIOON").String("RADIOOFF").String("").U16(0).U16(0).U16(0).String(kWords[i]);
    }
    objects.emplace_back(kRadioGroupClass, group.Data());
    const int wordsLeft = kGalleryRadioLeft + kRadioSide + 6;
    const Area words{wordsLeft, GalleryRadioTop(0), wordsLeft + 50, GalleryRadioTop(1) + kRadioSide};
    objects.emplace_back(kBitmapClass, ObjectRecord(InPanel(kWordsId, words, 1), kBitmapClass, kWordsPicture, headers));
}

bool WriteGalleryFiles(const std::string& cdFolder, std::string* error) {
    const std::string folder = cdFolder + "/PICS/";
    for (int i = 0; i < kGalleryPictures; ++i)
        if (!WriteFile(folder + PictureName(i) + ".DIB", BmpOf(GalleryPicture(i)), error)) return false;
    for (int i = 0; i < 12; ++i)
        if (!WriteFile(folder + kBarPictures[i] + ".DIB", BmpOf(BarPicture(i)), error)) return false;
    return WriteFile(folder + kWordsPicture + ".DIB", BmpOf(WordsPicture()), error);
}

} // namespace sampletitle
