// The Gallery page: a collage of pictures with a scroll bar, and a radio group choosing its arrangement.
//
// The arrangement of a collage is fixed by its record, so the page holds two collages of the same pictures
// in the same place: a list ("Linear", rows) bound to the scroll bar over its right edge by a group
// collage, and a strip ("Standard" made horizontal, columns). A radio button's script raises its collage
// (with the list, the bar) above the others: an object given its own Z order again goes on top of those of
// the same order. A "CollageRefresh" then reloads the collage shown and selects its first picture.

#include "component_writer.h"
#include "sample_gallery_page.h"
#include "sample_media.h"
#include "sample_pages.h"
#include "script_writer.h"

#include <algorithm>
#include <cmath>

namespace sampletitle {

namespace {

using testsupport::ArgRecord;
using testsupport::DisplayObjectRecord;
using testsupport::HandlerRecord;
using testsupport::RecordWriter;

enum : std::uint16_t { kScrollBarClass = 50, kGroupCollageClass = 51 };
enum : std::uint16_t { kCollageRefreshAction = 50, kOldPicsAction = 51, kStopPicsAction = 52, kSeekPicsAction = 53 };
enum : std::uint16_t { kOnRewind = 50 };
// The content panel's id, which the refresh finds the collages by.
constexpr std::int16_t kContentPanelId = 3;
enum : std::int16_t {
    kListId = 100,
    kStripId = 101,
    kBarId = 102,
    kGroupId = 103,
    kRadioGroupId = 104,
    kFirstRadioId = 105,
    kWordsId = 107,
    kReelStillId = 108,
    kReelId = 109,
    kFirstReelButtonId = 110, // and the next two; their hotspots the three after
    kReelNoteId = 116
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
constexpr const char* kReelAnimation = "REEL";
constexpr const char* kReelStill = "GREEL";
constexpr const char* kReelNote = "GREELN";
const char* const kReelButtonPictures[] = {"GRPLAY", "GRSTOP", "GRREW"};
const char* const kReelButtonWords[] = {"Play", "Stop", "Rewind"};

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

testsupport::AssignmentRecord Assign(ArgRecord target, ArgRecord value) {
    return testsupport::AssignmentRecord{{{18}, {target}, {}}, {{18}, {value}, {}}};
}
// An object shown again, which repaints it.
testsupport::AssignmentRecord Repaint(std::int16_t id) {
    return Assign(ArgRecord::Name(id, kPropVisible, kLogicalArg), ArgRecord::Logical(true));
}
// A script that makes its assignments in turn.
testsupport::BlockRecord Assignments(std::vector<testsupport::AssignmentRecord> assignments) {
    testsupport::BlockRecord script;
    script.m_Assignments = std::move(assignments);
    for (std::int16_t i = 0; i < static_cast<std::int16_t>(script.m_Assignments.size()); ++i)
        script.m_Code.insert(script.m_Code.end(), {4, i});
    return script;
}

// A radio button's script: its collage (the list with the bar above it) raised over the others and
// repainted, then the collage shown refreshed with its first picture selected.
testsupport::ActionRecord ChooseArrangement(bool strip, bool headers) {
    const std::int16_t shown = strip ? kStripId : kListId;
    auto raise = [](std::int16_t id) { return Assign(ArgRecord::Name(id, kPropZ, kNumberArg), ArgRecord::Number(kZ)); };
    testsupport::BlockRecord script = strip ? Assignments({raise(kStripId), Repaint(kStripId)})
                                            : Assignments({raise(kListId), raise(kBarId), Repaint(kListId)});
    RecordWriter refresh(headers);
    refresh.I16(shown).I16(kContentPanelId).U32(0);
    script.m_Actions = {{kCollageRefreshAction, refresh.Data()}};
    script.m_Code.insert(script.m_Code.end(), {6, 0});
    return {kCommand, testsupport::BlockBytes(script)};
}

// The palette indexes of the reel's frames: the program palette's static black, grey and white.
enum : std::uint8_t { kReelInk = 0, kReelGrey = 248, kReelWhite = 255 };
// A frame of the reel; frame -1 is its still, swept nowhere.
std::uint8_t ReelPixel(int frame, int x, int y) {
    constexpr double kPi = 3.14159265358979323846, kRing = 27;
    const double cx = x - kGalleryReelSide / 2.0 + 0.5, cy = y - kGalleryReelSide / 2.0 + 0.5;
    const double r = std::hypot(cx, cy);
    if (std::fabs(r - kRing) < 1.5 || ((std::fabs(cx) < 1 || std::fabs(cy) < 1) && r < kRing)) return kReelInk;
    double turned = std::atan2(cx, -cy);
    if (turned < 0) turned += 2 * kPi;
    return r < kRing && turned < (frame + 1) * 2 * kPi / kGalleryReelFrames ? kReelGrey : kReelWhite;
}

Picture ReelStill() {
    Picture p(kGalleryReelSide, kGalleryReelSide, Colour{255, 255, 255});
    for (int y = 0; y < kGalleryReelSide; ++y)
        for (int x = 0; x < kGalleryReelSide; ++x)
            if (ReelPixel(-1, x, y) == kReelInk) p.Fill(x, y, x + 1, y + 1, kInk);
    return p;
}

// Words on paper in a frame, the size of the area.
Picture Label(const Area& a, const char* first, const char* second) {
    const int w = a.m_Right - a.m_Left, h = a.m_Bottom - a.m_Top;
    Picture p = Filled(w, h, kPaper);
    Letter(p, first, "Arial", 13, true, w / 2, second ? h / 2 - 3 : h / 2 + 5, kInk);
    if (second) Letter(p, second, "Arial", 13, false, w / 2, h / 2 + 14, kInk);
    return p;
}

// The projector: the reel's still under the reel, its buttons and the hidden note of a rewind.
void AddProjector(PageBuild& page) {
    const bool headers = page.m_Headers;
    auto& objects = page.m_Content.m_Objects;
    objects.emplace_back(kBitmapClass, ObjectRecord(InPanel(kReelStillId, kGalleryReel, kZ), kBitmapClass, kReelStill, headers));
    {
        const Area& a = kGalleryReel;
        DisplayObjectRecord base = InPanel(kReelId, a, kZ);
        base.m_Style = 0x20; // plays as the page opens
        base.m_Handlers = {HandlerRecord{
            kOnRewind,
            {ShowNote(page.m_Title, kReelNoteId, headers), {kCommand, testsupport::BlockBytes(Assignments({Repaint(kReelStillId)}))}}}};
        RecordWriter w(headers);
        testsupport::WriteDisplayObject(w, base);
        // Animation, target page, offset, mode, transparent, busy while playing, message number.
        w.ClassHeader("QVCAnimHotspot").String(kReelAnimation).I16(0);
        w.U32(static_cast<std::uint32_t>(a.m_Left - kContentLeft)).U32(static_cast<std::uint32_t>(a.m_Top - kContentTop));
        w.I16(0).U16(0).U16(0).I16(0);
        objects.emplace_back(kAnimHotspotClass, w.Data());
    }
    const testsupport::ActionRecord actions[3] = {
        PicsAction(kOldPicsAction, kReelAnimation, kGalleryReel.m_Left - kContentLeft, kGalleryReel.m_Top - kContentTop,
                   headers),
        {kStopPicsAction, RecordWriter(headers).String(kReelAnimation).Data()},
        {kSeekPicsAction, RecordWriter(headers).String(kReelAnimation).U16(0).Data()}};
    for (int i = 0; i < 3; ++i) {
        const auto id = static_cast<std::int16_t>(kFirstReelButtonId + i);
        objects.emplace_back(kBitmapClass, ObjectRecord(InPanel(id, kGalleryReelButton[i], kZ), kBitmapClass,
                                                        kReelButtonPictures[i], headers));
        DisplayObjectRecord spot = InPanel(static_cast<std::int16_t>(id + 3), kGalleryReelButton[i], kZ);
        spot.m_Handlers = {HandlerRecord{kOnClick, {actions[i]}}};
        objects.emplace_back(kHotspotClass, ObjectRecord(spot, kHotspotClass, "", headers));
    }
    objects.push_back(HiddenNote(page.m_Title, InPanel(kReelNoteId, kGalleryReelNote, kZ), kReelNote, headers));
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
    title.m_NameTables[1].insert(title.m_NameTables[1].end(), {{"collagerefresh", kCollageRefreshAction},
                                                               {"oldpics", kOldPicsAction},
                                                               {"stoppics", kStopPicsAction},
                                                               {"seekpics", kSeekPicsAction}});
    title.m_NameTables[4].push_back({"on_rewind", kOnRewind});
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
    AddProjector(page);
}

bool WriteGalleryFiles(const std::string& cdFolder, std::string* error) {
    const std::string folder = cdFolder + "/PICS/";
    for (int i = 0; i < kGalleryPictures; ++i)
        if (!WriteFile(folder + PictureName(i) + ".DIB", BmpOf(GalleryPicture(i)), error)) return false;
    for (int i = 0; i < 12; ++i)
        if (!WriteFile(folder + kBarPictures[i] + ".DIB", BmpOf(BarPicture(i)), error)) return false;
    for (int i = 0; i < 3; ++i)
        if (!WriteFile(folder + kReelButtonPictures[i] + ".DIB",
                       BmpOf(Label(kGalleryReelButton[i], kReelButtonWords[i], nullptr)), error))
            return false;
    return WriteFile(folder + kWordsPicture + ".DIB", BmpOf(WordsPicture()), error) &&
           WriteFile(folder + kReelStill + ".DIB", BmpOf(ReelStill()), error) &&
           WriteFile(folder + kReelNote + ".DIB", BmpOf(Label(kGalleryReelNote, "Rewound", "to the start")), error) &&
           WriteFile(folder + kReelAnimation + ".ANI",
                     AnimationFile(kGalleryReelFrames, kGalleryReelSide, 220, &ReelPixel), error);
}

} // namespace sampletitle
