// The Gallery page: a collage of pictures with a scroll bar, and a radio group choosing its arrangement.
//
// The arrangement of a collage is fixed by its record, so the page holds two collages of the same pictures
// in the same place: a list ("Linear", rows) bound to the scroll bar over its right edge by a group
// collage, and a strip ("Standard" made horizontal, columns). A radio button's script raises its collage
// (with the list, the bar) above the others: an object given its own Z order again goes on top of those of
// the same order. A "CollageRefresh" then reloads the collage shown and selects its first picture.
//
// A selection runs no script, but each collage's group collage writes the name of the picture selected into
// the hidden edit box they share; the Enlarge button's script reads it there, gives the one hidden viewer
// that picture's enlargement and raises the viewer over the collages.

#include "component_writer.h"
#include "sample_drawing.h"
#include "sample_gallery_page.h"
#include "sample_media.h"
#include "sample_pages.h"
#include "script_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sampletitle {

namespace {

// The photographs of the century, drawn to any size: each scene's top-left corner (its sky, or its shade) is
// its own static colour of the program palette, the rest in greys and a few tints as a print of the period.

// The sky: its top third the scene's own colour, then a blend to the horizon.
void Sky(Picture& p, int horizon, Colour top, Colour low) {
    const int flat = std::max(horizon / 3, 14);
    p.Fill(0, 0, p.m_Width, flat, top);
    FillBlend(p, 0, flat, p.m_Width, horizon, top, low);
}

// Water from its top down, darkening, with the light on its ripples.
void Water(Picture& p, int top, Colour upper, Colour lower, Colour light) {
    FillBlend(p, 0, top, p.m_Width, p.m_Height, upper, lower);
    for (int y = top + 3; y < p.m_Height; y += 4)
        for (int x = (y * 5) % 9; x < p.m_Width; x += 12) p.Fill(x, y, x + 5, y + 1, light);
}

// Roofs and towers along a horizon.
void Skyline(Picture& p, int ground, int tallest, std::uint32_t seed, int shade) {
    Dice dice{seed};
    for (int x = 0; x < p.m_Width;) {
        const int w = 5 + dice.Next(9), h = tallest / 4 + dice.Next(tallest);
        p.Fill(x, ground - h, x + w, ground, Grey(shade + dice.Next(24)));
        for (int y = ground - h + 3; y < ground - 2; y += 4)
            for (int wx = x + 1; wx < x + w - 1; wx += 3)
                if (dice.Next(3) == 0) p.Fill(wx, y, wx + 1, y + 2, Grey(shade + 60));
        x += w + dice.Next(2);
    }
}

// The Graf Zeppelin over the towers of Manhattan.
void Airship(Picture& p) {
    const int w = p.m_Width, h = p.m_Height, ground = h * 88 / 100;
    Sky(p, ground, GalleryColour(0), Grey(232));
    FillEllipse(p, w * 20 / 100, h * 30 / 100, w / 7, h / 18, Grey(245));
    Skyline(p, ground, h * 45 / 100, 3, 70);
    p.Fill(w * 60 / 100, ground - h * 62 / 100, w * 60 / 100 + 4, ground, Grey(60)); // the tallest tower
    p.Fill(0, ground, w, h, Grey(50));
    const int cx = w * 52 / 100, cy = h * 26 / 100, rx = w * 36 / 100, ry = std::max(h / 10, 4);
    FillEllipse(p, cx, cy + 1, rx, ry, Grey(110));
    FillEllipse(p, cx, cy, rx, ry - 1, Grey(205));
    FillEllipse(p, cx, cy - ry / 3, rx - 3, ry / 3, Grey(235));
    FillPolygon(p, {{cx - rx + 2, cy}, {cx - rx - 5, cy - ry - 2}, {cx - rx + 8, cy}}, Grey(120)); // the fins
    FillPolygon(p, {{cx - rx + 2, cy}, {cx - rx - 5, cy + ry + 2}, {cx - rx + 8, cy}}, Grey(120));
    p.Fill(cx + rx / 3, cy + ry - 1, cx + rx / 3 + 7, cy + ry + 3, Grey(60)); // the gondola
    p.Frame(0, 0, w, h, kInk);
}

// Bleriot's monoplane over the cliffs of Dover at dawn.
void Monoplane(Picture& p) {
    const int w = p.m_Width, h = p.m_Height, sea = h * 70 / 100;
    Sky(p, sea, GalleryColour(1), Grey(240));
    Water(p, sea, Grey(130), Grey(80), Grey(170));
    FillPolygon(p, {{w * 55 / 100, sea + 1}, {w * 62 / 100, sea - h * 22 / 100}, {w, sea - h * 26 / 100}, {w, sea + 1}},
                Grey(238)); // the chalk cliffs
    p.Fill(w * 62 / 100, sea - h * 26 / 100, w, sea - h * 22 / 100, Grey(120));
    const int cx = w * 38 / 100, cy = h * 40 / 100, span = w * 30 / 100;
    p.Fill(cx - span, cy - 2, cx + span, cy + 1, Grey(200)); // the wing
    p.Fill(cx - span, cy + 1, cx + span, cy + 2, Grey(70));
    DrawLine(p, cx + 6, cy + 1, cx - span, cy + 3, 2, Grey(60)); // the frame of the fuselage
    p.Fill(cx - span - 2, cy - 3, cx - span + 5, cy + 6, Grey(190)); // the tail
    p.Fill(cx + 6, cy - 5, cx + 8, cy + 7, Grey(40)); // the propeller
    DrawLine(p, cx + 2, cy + 2, cx, cy + 7, 1, Grey(40));
    DrawLine(p, cx + 4, cy + 2, cx + 6, cy + 7, 1, Grey(40));
    FillEllipse(p, cx + 3, cy - 3, 2, 2, Grey(30)); // the pilot
    p.Frame(0, 0, w, h, kInk);
}

// A liner of four funnels leaving the quay, her smoke blown back.
void LinerSailing(Picture& p) {
    const int w = p.m_Width, h = p.m_Height, water = h * 72 / 100;
    Sky(p, water, GalleryColour(2), Grey(215));
    Water(p, water, Grey(110), Grey(60), Grey(140));
    const int l = w * 12 / 100, r = w * 92 / 100, deck = water - h * 18 / 100;
    FillPolygon(p, {{l, deck}, {r, deck}, {r - w / 20, water + 2}, {l + w / 30, water + 2}}, Grey(25)); // the hull
    p.Fill(l + 2, deck + 3, r - 2, deck + 5, Grey(230));
    p.Fill(l + w / 10, deck - h / 14, r - w / 8, deck, Grey(235)); // the superstructure
    for (int x = l + w / 10 + 2; x < r - w / 8 - 2; x += 4) p.Fill(x, deck - h / 20, x + 2, deck - h / 20 + 2, Grey(90));
    for (int i = 0; i < 4; ++i) {
        const int fx = l + w / 6 + i * (r - l - w / 3) / 4, fw = std::max(w / 22, 3);
        p.Fill(fx, deck - h / 14 - h / 6, fx + fw, deck - h / 14, Grey(175));
        p.Fill(fx, deck - h / 14 - h / 6, fx + fw, deck - h / 14 - h / 8, Grey(20));
        FillEllipse(p, fx + fw / 2 - 3 - i, deck - h / 14 - h / 5 - 2, 5 + i, 3, Grey(200)); // smoke
    }
    p.Fill(0, water - 2, w / 10, h, Grey(70)); // the end of the quay
    p.Frame(0, 0, w, h, kInk);
}

// A rocket rising from its pad at night on a column of flame.
void RocketLaunch(Picture& p) {
    const int w = p.m_Width, h = p.m_Height, ground = h * 84 / 100;
    Sky(p, ground, GalleryColour(3), Grey(60));
    Dice dice{17};
    for (int i = 0; i < w * h / 150; ++i) {
        const int x = dice.Next(w), y = dice.Next(ground / 2);
        if (x < 16 && y < 16) continue; // the corner keeps the night's own colour
        p.Fill(x, y, x + 1, y + 1, Grey(200 + dice.Next(55)));
    }
    const int cx = w * 55 / 100, top = h * 12 / 100, bottom = h * 56 / 100, half = std::max(w / 28, 2);
    FillEllipse(p, cx, bottom + h / 6, w / 5, h / 5, Colour{250, 200, 120}); // the glow
    FillPolygon(p, {{cx - half, bottom}, {cx + half, bottom}, {cx + half * 3, ground}, {cx - half * 3, ground}},
                Colour{255, 230, 160}); // the flame
    FillPolygon(p, {{cx - half / 2, bottom}, {cx + half / 2, bottom}, {cx + half, ground - h / 10}, {cx - half, ground - h / 10}},
                Grey(255));
    p.Fill(cx - half, top + h / 12, cx + half, bottom, Grey(235)); // the rocket
    for (int y = top + h / 12 + 4; y < bottom; y += h / 10) p.Fill(cx - half, y, cx + half, y + 1, Grey(60));
    FillPolygon(p, {{cx - half, top + h / 12}, {cx, top}, {cx + half, top + h / 12}}, Grey(235));
    p.Fill(w * 20 / 100, h * 20 / 100, w * 20 / 100 + 4, ground, Grey(70)); // the gantry
    for (int y = h * 20 / 100; y < ground; y += 6) DrawLine(p, w * 20 / 100, y, w * 20 / 100 + 4, y + 6, 1, Grey(110));
    p.Fill(0, ground, w, h, Grey(35));
    FillBlend(p, 0, ground, w, ground + 3, Colour{200, 150, 90}, Grey(35));
    p.Frame(0, 0, w, h, kInk);
}

// An avenue at the rush hour: towers, a tram, motor cars and the crowd on the pavements.
void CityStreet(Picture& p) {
    const int w = p.m_Width, h = p.m_Height, kerb = h * 74 / 100;
    p.Fill(0, 0, w, h, GalleryColour(4)); // the face of the building in the shade
    for (int y = 4; y < h * 55 / 100; y += 7)
        for (int x = 16; x < w / 3; x += 6) p.Fill(x, y, x + 3, y + 4, Grey(90));
    FillBlend(p, w / 3, 0, w * 2 / 3, h / 3, Grey(230), Grey(205)); // the sky down the avenue
    FillPolygon(p, {{w / 3, h / 3}, {w * 2 / 3, h / 3}, {w * 2 / 3, kerb}, {w / 3, kerb}}, Grey(180));
    Skyline(p, kerb - h / 4, h / 3, 29, 150);
    p.Fill(w * 2 / 3, 0, w, kerb, Grey(150)); // the lit side
    for (int y = 4; y < kerb - 6; y += 7)
        for (int x = w * 2 / 3 + 4; x < w - 3; x += 6) p.Fill(x, y, x + 3, y + 4, Grey(105));
    FillPolygon(p, {{0, h}, {w, h}, {w * 58 / 100, kerb}, {w * 42 / 100, kerb}}, Grey(95)); // the road
    p.Fill(0, kerb, w * 42 / 100, h, Grey(175));
    p.Fill(w * 58 / 100, kerb, w, h, Grey(175));
    DrawLine(p, w / 2 - 2, h, w / 2 - 1, kerb, 1, Grey(200)); // the tramlines
    DrawLine(p, w / 2 + 2, h, w / 2 + 1, kerb, 1, Grey(200));
    const int tl = w * 44 / 100, tt = kerb - h / 8;
    p.Fill(tl, tt, tl + w / 9, kerb + h / 10, Grey(40)); // the tram
    p.Fill(tl + 2, tt + 2, tl + w / 9 - 2, tt + h / 18, Grey(220));
    DrawLine(p, tl + w / 18, tt, tl + w / 18, tt - h / 8, 1, Grey(30));
    for (const int cx : {w * 30 / 100, w * 66 / 100}) { // the motor cars
        p.Fill(cx - 7, h * 86 / 100, cx + 7, h * 92 / 100, Grey(20));
        p.Fill(cx - 4, h * 82 / 100, cx + 4, h * 86 / 100, Grey(20));
        FillEllipse(p, cx - 5, h * 93 / 100, 2, 2, Grey(10));
        FillEllipse(p, cx + 5, h * 93 / 100, 2, 2, Grey(10));
    }
    Dice dice{41};
    for (int i = 0; i < 14; ++i) { // the crowd
        const int x = i < 7 ? dice.Next(w * 38 / 100) : w * 62 / 100 + dice.Next(w * 38 / 100);
        const int y = kerb + 3 + dice.Next(h - kerb - 6);
        p.Fill(x, y - 6, x + 3, y, Grey(30 + dice.Next(60)));
        p.Fill(x, y - 8, x + 3, y - 6, Grey(200));
    }
    p.Frame(0, 0, w, h, kInk);
}

// The Olympic stadium from its rim: the stands full, the track and the runners.
void OlympicStadium(Picture& p) {
    const int w = p.m_Width, h = p.m_Height, field = h * 48 / 100;
    p.Fill(0, 0, w, h, GalleryColour(5)); // the brick of the stand
    FillBlend(p, w / 3, 0, w, h / 8, Grey(215), Grey(235));
    Dice dice{13};
    for (int y = h / 8; y < field; y += 3)
        for (int x = (y % 2) * 2 + (y < h / 4 ? w / 3 : 0); x < w; x += 4)
            p.Fill(x, y, x + 2, y + 2, Grey(50 + dice.Next(170)));
    p.Fill(0, field - 3, w, field, Grey(230));
    FillEllipse(p, w / 2, field + (h - field) * 3 / 4, w * 62 / 100, (h - field) * 3 / 4, Grey(120)); // the track
    FillEllipse(p, w / 2, field + (h - field) * 3 / 4 + 4, w * 48 / 100, (h - field) / 2, Grey(165)); // the grass
    for (int lane = 1; lane < 4; ++lane)
        for (int i = 0; i < 360; i += 2) {
            const double a = i * 3.14159265 / 180;
            const int x = w / 2 + static_cast<int>((w * 48 / 100 + lane * 3) * std::cos(a));
            const int y = field + (h - field) * 3 / 4 + static_cast<int>(((h - field) / 2 + lane * 2) * std::sin(a));
            if (y > field) p.Fill(x, y, x + 1, y + 1, Grey(215));
        }
    for (int i = 0; i < 4; ++i) { // the runners
        const int x = w * 30 / 100 + i * w / 12, y = field + (h - field) / 2 + i;
        p.Fill(x, y - 8, x + 3, y - 3, Grey(i % 2 ? 245 : 30));
        DrawLine(p, x + 1, y - 3, x - 1, y, 1, Grey(200));
        DrawLine(p, x + 2, y - 3, x + 4, y, 1, Grey(200));
        FillEllipse(p, x + 1, y - 10, 1, 1, Grey(200));
    }
    p.Fill(w * 85 / 100, h / 8 - 6, w * 85 / 100 + 2, field, Grey(40)); // the flagpole
    p.Fill(w * 85 / 100 + 2, h / 8 - 6, w * 85 / 100 + 9, h / 8 - 1, Grey(90));
    p.Frame(0, 0, w, h, kInk);
}

// A streamlined locomotive at speed under the evening sky, its smoke laid back over the train.
void Locomotive(Picture& p) {
    const int w = p.m_Width, h = p.m_Height, rail = h * 78 / 100;
    Sky(p, rail, GalleryColour(6), Grey(200));
    FillPolygon(p, {{0, rail}, {0, rail - h / 8}, {w / 3, rail - h / 5}, {w * 2 / 3, rail - h / 9}, {w, rail - h / 6}, {w, rail}},
                Grey(120)); // the hills
    p.Fill(0, rail, w, h, Grey(90));
    p.Fill(0, rail, w, rail + 2, Grey(200));
    for (int x = 0; x < w; x += 5) p.Fill(x, rail + 3, x + 3, rail + 5, Grey(60));
    const int nose = w * 80 / 100, top = rail - h * 26 / 100;
    FillEllipse(p, nose - w / 10, rail - h * 14 / 100, w / 10, h * 13 / 100, Grey(30)); // the streamlined nose
    p.Fill(w / 8, top, nose - w / 10, rail - 3, Grey(30)); // the engine
    p.Fill(w / 8, top + h / 20, nose - w / 10, top + h / 20 + 2, Grey(170));
    p.Fill(0, top + 2, w / 8 - 2, rail - 3, Grey(55)); // the first carriage
    for (int x = 2; x < w / 8 - 4; x += 5) p.Fill(x, top + 5, x + 3, top + 9, Grey(200));
    for (int i = 0; i < 3; ++i) FillEllipse(p, w / 4 + i * w / 7, rail - 4, w / 22, w / 22, Grey(15));
    for (int i = 0; i < 5; ++i) // the smoke
        FillEllipse(p, nose - w / 6 - i * w / 7, top - 3 - i * 2, w / 10 + i * 2, h / 16 + i, Grey(215 - i * 8));
    p.Frame(0, 0, w, h, kInk);
}

// A black wall of dust rolling over a farm: the house, the windmill and the fence.
void DustStorm(Picture& p) {
    const int w = p.m_Width, h = p.m_Height, ground = h * 76 / 100;
    p.Fill(0, 0, w, ground, GalleryColour(7)); // the brown sky
    Dice dice{23};
    for (int x = w / 3; x < w; ++x) { // the cloud of dust, highest on the right
        const int top = ground - (x - w / 3) * (ground - 4) / (w - w / 3) - dice.Next(5);
        FillBlend(p, x, std::max(top, 0), x + 1, ground, Grey(70), Grey(30));
    }
    p.Fill(0, ground, w, h, Colour{150, 130, 90});
    for (int y = ground + 3; y < h; y += 4) p.Fill(0, y, w, y + 1, Colour{120, 100, 70}); // the furrows
    const int hx = w * 18 / 100, hy = ground;
    p.Fill(hx, hy - h / 7, hx + w / 6, hy, Grey(215)); // the farmhouse
    FillPolygon(p, {{hx - 2, hy - h / 7}, {hx + w / 12, hy - h / 4}, {hx + w / 6 + 2, hy - h / 7}}, Grey(60));
    p.Fill(hx + w / 14, hy - h / 12, hx + w / 14 + 3, hy, Grey(50));
    const int mx = w * 48 / 100; // the windmill
    DrawLine(p, mx - 4, ground, mx, ground - h * 36 / 100, 1, Grey(40));
    DrawLine(p, mx + 4, ground, mx, ground - h * 36 / 100, 1, Grey(40));
    for (int i = 0; i < 6; ++i) {
        const double a = i * 3.14159265 / 3;
        DrawLine(p, mx, ground - h * 36 / 100, mx + static_cast<int>(7 * std::cos(a)),
                 ground - h * 36 / 100 + static_cast<int>(7 * std::sin(a)), 1, Grey(30));
    }
    for (int x = 2; x < w; x += w / 10) p.Fill(x, ground - 6, x + 1, ground + 2, Grey(40)); // the fence
    p.Fill(0, ground - 4, w, ground - 3, Grey(60));
    p.Frame(0, 0, w, h, kInk);
}

// A photograph of the gallery at a size.
Picture GalleryScene(int picture, int w, int h) {
    Picture p(w, h, Grey(200));
    switch (picture % kGalleryPictures) {
    case 0: Airship(p); break;
    case 1: Monoplane(p); break;
    case 2: LinerSailing(p); break;
    case 3: RocketLaunch(p); break;
    case 4: CityStreet(p); break;
    case 5: OlympicStadium(p); break;
    case 6: Locomotive(p); break;
    default: DustStorm(p); break;
    }
    return p;
}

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
    kReelNoteId = 116,
    kKeyId = 117, // the hidden key field both groups write the selected picture's name into
    kStripGroupId = 118,
    kEnlargeId = 119, // and its hotspot the next
    kCloseId = 121,   // the hotspot over the enlargement
    kViewerId = 122   // the bitmap that shows an enlargement
};
// The title's character style of edit boxes.
constexpr std::int16_t kKeyStyle = 1;
// Hidden enlargements lie under the collages, where they take no clicks; one shown is raised over them.
constexpr std::int16_t kUnderZ = 1, kOverZ = 4, kCloseZ = 5;
// Every object of the page has this Z order.
constexpr std::int16_t kZ = 3;
enum : std::int16_t { kPropVisible = 30, kPropZ = 29, kPropText = 31, kPropFile = 24 };
enum : std::int16_t { kNumberArg = 1, kLogicalArg = 2, kStringArg = 3 };
// Expression tokens: a value pushed, equality and "or".
enum : std::int16_t { kPush = 18, kEqual = 1, kOr = 9 };
// Script opcodes: a condition that jumps when false, an assignment.
enum : std::int16_t { kIfNot = 2, kAssign = 4 };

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

// Short names: the list names a row picture for each of its rows, the strip a column picture for each of its
// columns.
std::string RowName(int i) { return "GROW" + std::to_string(i % kGalleryPictures); }
std::string ColumnName(int i) { return "GCOL" + std::to_string(i % kGalleryPictures); }
std::string LargeName(int i) { return "GBIG" + std::to_string(i % kGalleryPictures); }
constexpr const char* kEnlargePicture = "GENLARGE";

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

const GalleryCaption kCaptions[kGalleryPictures] = {
    {"The airship over the city", {"The Graf Zeppelin passes over Manhattan", "on her voyage round the world."}, "1929"},
    {"Across the Channel", {"Louis Bleriot lands his monoplane", "on the cliffs above Dover."}, "1909"},
    {"The liner sails", {"Four funnels and two thousand souls", "leave Southampton for New York."}, "1912"},
    {"Lift-off for the Moon", {"Apollo 11 rises from Cape Kennedy", "on a column of flame."}, "1969"},
    {"The rush hour", {"Motor cars and a tram crowd the avenue", "under the new towers."}, "1925"},
    {"The Olympic stadium", {"A hundred thousand watch the runners", "in the games at Berlin."}, "1936"},
    {"The fastest steam", {"Mallard runs at 126 miles an hour", "down the Stoke bank."}, "1938"},
    {"The dust storm", {"A black wall of earth rolls", "over the farms of Kansas."}, "1935"},
};

// A row of the list: the photograph, and beside it on the caption paper its title, its lines and its year.
Picture RowPicture(int i) {
    const GalleryCaption& c = GalleryCaptionOf(i);
    Picture p(kGalleryRowWidth, kGalleryPictureHeight, kGalleryCaptionPaper);
    const Picture scene = GalleryScene(i, kGalleryRowPicture, kGalleryPictureHeight);
    for (int y = 0; y < scene.m_Height; ++y)
        std::copy_n(scene.m_Pixels.begin() + y * scene.m_Width, scene.m_Width, p.m_Pixels.begin() + y * p.m_Width);
    // The scroll bar covers the row's right edge.
    const int middle = (kGalleryRowPicture + kGalleryRowWidth - kGalleryBarWidth) / 2;
    Letter(p, c.m_Title, "Times New Roman", 14, true, middle, 20, kInk);
    p.Fill(middle - 60, 26, middle + 60, 27, kInk);
    for (int line = 0; line < 2; ++line) Letter(p, c.m_Lines[line], "Times New Roman", 11, false, middle, 42 + line * 13, kInk);
    Letter(p, c.m_Year, "Times New Roman", 12, true, middle, 71, kInk);
    p.Fill(kGalleryRowPicture, kGalleryPictureHeight - 1, kGalleryRowWidth, kGalleryPictureHeight, Colour{160, 160, 164});
    return p;
}

// A column of the strip: the photograph, its title (broken at a blank into two lines) and its year.
Picture ColumnPicture(int i) {
    const GalleryCaption& c = GalleryCaptionOf(i);
    Picture p(kGalleryColumnWidth, kGalleryColumnHeight, kGalleryCaptionPaper);
    const Picture scene = GalleryScene(i, kGalleryColumnWidth, kGalleryColumnPicture);
    std::copy(scene.m_Pixels.begin(), scene.m_Pixels.end(), p.m_Pixels.begin());
    const std::string title = c.m_Title;
    const std::size_t blank = title.find(' ', title.size() / 2 - 1);
    const std::string lines[2] = {title.substr(0, blank), blank == std::string::npos ? "" : title.substr(blank + 1)};
    for (int line = 0; line < 2; ++line)
        Letter(p, lines[line], "Times New Roman", 12, true, kGalleryColumnWidth / 2, kGalleryColumnPicture + 18 + line * 14, kInk);
    p.Fill(kGalleryColumnWidth / 2 - 16, kGalleryColumnPicture + 40, kGalleryColumnWidth / 2 + 16, kGalleryColumnPicture + 41, kInk);
    Letter(p, c.m_Year, "Times New Roman", 12, false, kGalleryColumnWidth / 2, kGalleryColumnPicture + 58, kInk);
    p.Frame(0, 0, kGalleryColumnWidth, kGalleryColumnHeight, Colour{160, 160, 164});
    p.Frame(0, 0, kGalleryColumnWidth, kGalleryColumnPicture, kInk);
    return p;
}

// An enlargement: the photograph large on the caption paper, its title, its lines and its year under it.
Picture LargePicture(int i) {
    const GalleryCaption& c = GalleryCaptionOf(i);
    const Area& a = kGalleryEnlargement;
    const int w = a.m_Right - a.m_Left, h = a.m_Bottom - a.m_Top;
    Picture p(w, h, kGalleryCaptionPaper);
    const Picture scene = GalleryScene(i, kGalleryLargeWidth, kGalleryLargeHeight);
    for (int y = 0; y < scene.m_Height; ++y)
        std::copy_n(scene.m_Pixels.begin() + y * scene.m_Width, scene.m_Width,
                    p.m_Pixels.begin() + (y + kGalleryLargeTop) * w + kGalleryLargeLeft);
    const int bottom = kGalleryLargeTop + kGalleryLargeHeight;
    Letter(p, c.m_Title, "Times New Roman", 18, true, w / 2, bottom + 22, kInk);
    for (int line = 0; line < 2; ++line) Letter(p, c.m_Lines[line], "Times New Roman", 13, false, w / 2, bottom + 40 + line * 15, kInk);
    Letter(p, c.m_Year, "Times New Roman", 13, true, w / 2, bottom + 74, kInk);
    p.Frame(0, 0, w, h, kInk);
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
    for (int i = 0; i < (strip ? kGalleryPictures : kGalleryItems); ++i) names.push_back(strip ? ColumnName(i) : RowName(i));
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

// The Enlarge button's script: the viewer given the enlargement of the picture whose name the key field
// holds (a row's or a column's) while it is still hidden, then shown and raised over the collages, with the
// hotspot that puts it away over it.
testsupport::ActionRecord ShowEnlargement() {
    testsupport::BlockRecord script;
    const ArgRecord key = ArgRecord::Name(kKeyId, kPropText, kStringArg);
    const auto raise = [](std::int16_t id, std::int16_t z) {
        return Assign(ArgRecord::Name(id, kPropZ, kNumberArg), ArgRecord::Number(z));
    };
    // Shared by every picture's branch: the viewer raised and shown, then the hotspot raised over it.
    script.m_Assignments = {raise(kViewerId, kOverZ), Repaint(kViewerId), raise(kCloseId, kCloseZ)};
    for (int i = 0; i < kGalleryPictures; ++i) {
        testsupport::ConditionRecord chosen;
        chosen.m_Expression.m_Tokens = {kPush, kPush, kEqual, kPush, kPush, kEqual, kOr};
        chosen.m_Expression.m_Operands = {key, ArgRecord::Text(RowName(i)), key, ArgRecord::Text(ColumnName(i))};
        script.m_Conditions.push_back(chosen);
        const auto picture = static_cast<std::int16_t>(script.m_Assignments.size());
        script.m_Assignments.push_back(
            Assign(ArgRecord::Name(kViewerId, kPropFile, kStringArg), ArgRecord::Text(LargeName(i))));
        const auto next = static_cast<std::int16_t>(script.m_Code.size() + 11);
        script.m_Code.insert(script.m_Code.end(), {kIfNot, static_cast<std::int16_t>(i), next, kAssign,
                                                   picture, kAssign, 0, kAssign, 1, kAssign, 2});
    }
    return {kCommand, testsupport::BlockBytes(script)};
}

// The script of a click on the enlargement: the viewer hidden and lowered under the collages again, and the
// hotspot with it.
testsupport::ActionRecord PutEnlargementAway() {
    const auto lower = [](std::int16_t id) { return Assign(ArgRecord::Name(id, kPropZ, kNumberArg), ArgRecord::Number(kUnderZ)); };
    return {kCommand,
            testsupport::BlockBytes(Assignments(
                {Assign(ArgRecord::Name(kViewerId, kPropVisible, kLogicalArg), ArgRecord::Logical(false)),
                 lower(kViewerId), lower(kCloseId)}))};
}

// The key field, the strip's group, the Enlarge button and the hidden viewer of enlargements with its
// hotspot.
void AddEnlargements(PageBuild& page) {
    const bool headers = page.m_Headers;
    auto& objects = page.m_Content.m_Objects;
    {
        // Hidden and of no size: it only holds the name of the picture selected.
        DisplayObjectRecord key = InPanel(kKeyId, Area{kContentLeft, kContentTop, kContentLeft, kContentTop}, kUnderZ);
        key.m_Visible = 0;
        RecordWriter w(headers);
        testsupport::WriteDisplayObject(w, key);
        w.String("").String("").String("").I16(kKeyStyle);
        objects.emplace_back(kEditBoxClass, w.Data());
    }
    {
        RecordWriter w(headers);
        testsupport::WriteDisplayObject(w, InPanel(kStripGroupId, Area{0, 0, 0, 0}, kZ));
        w.U16(1).I16(kStripId).U16(1).I16(kKeyId).U16(0).I16(0).U16(0);
        objects.emplace_back(kGroupCollageClass, w.Data());
    }
    // Until the Enlarge button gives it an enlargement, it holds that button's picture, which the two share:
    // no enlargement is read before one is asked for. (A bitmap without a picture would leave the page.)
    DisplayObjectRecord viewer = InPanel(kViewerId, kGalleryEnlargement, kUnderZ);
    viewer.m_Visible = 0;
    objects.emplace_back(kBitmapClass, ObjectRecord(viewer, kBitmapClass, kEnlargePicture, headers));
    DisplayObjectRecord close = InPanel(kCloseId, kGalleryEnlargement, kUnderZ);
    close.m_Handlers = {HandlerRecord{kOnClick, {PutEnlargementAway()}}};
    objects.emplace_back(kHotspotClass, ObjectRecord(close, kHotspotClass, "", headers));
    objects.emplace_back(kBitmapClass, ObjectRecord(InPanel(kEnlargeId, kGalleryEnlarge, kZ), kBitmapClass, kEnlargePicture, headers));
    DisplayObjectRecord spot = InPanel(static_cast<std::int16_t>(kEnlargeId + 1), kGalleryEnlarge, kZ);
    spot.m_Handlers = {HandlerRecord{kOnClick, {ShowEnlargement()}}};
    objects.emplace_back(kHotspotClass, ObjectRecord(spot, kHotspotClass, "", headers));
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
    // Sky blue, a pale dawn, an overcast grey, the night, a shaded wall, a stand's brick, dusk and dust.
    // None is the scroll bar's thumb colour, which the strip's last column covers.
    static constexpr Colour kColours[kGalleryPictures] = {{166, 202, 240}, {192, 220, 192}, {160, 160, 164},
                                                          {0, 0, 0},       {128, 128, 128}, {128, 0, 0},
                                                          {0, 128, 128},   {128, 128, 0}};
    return kColours[((picture % kGalleryPictures) + kGalleryPictures) % kGalleryPictures];
}

const GalleryCaption& GalleryCaptionOf(int picture) {
    return kCaptions[((picture % kGalleryPictures) + kGalleryPictures) % kGalleryPictures];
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
        w.U16(1).I16(kListId).U16(1).I16(kKeyId).U16(1).I16(kBarId).I16(0).U16(0);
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
    AddEnlargements(page);
}

bool WriteGalleryFiles(const std::string& cdFolder, std::string* error) {
    const std::string folder = cdFolder + "/PICS/";
    // As PNG: the photographs' greys are not static colours.
    for (int i = 0; i < kGalleryPictures; ++i)
        if (!WritePngFile(folder + RowName(i) + ".PNG", RowPicture(i), error) ||
            !WritePngFile(folder + ColumnName(i) + ".PNG", ColumnPicture(i), error) ||
            !WritePngFile(folder + LargeName(i) + ".PNG", LargePicture(i), error))
            return false;
    if (!WriteFile(folder + kEnlargePicture + ".DIB", BmpOf(Label(kGalleryEnlarge, "Enlarge", nullptr)), error))
        return false;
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
