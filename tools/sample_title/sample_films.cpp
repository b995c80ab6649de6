#include "sample_films.h"

#include "avi_writer.h"
#include "sample_drawing.h"

#include <algorithm>
#include <cstdint>

namespace sampletitle {

namespace {

constexpr const char* kSerif = "Times New Roman";
constexpr const char* kSans = "Arial";

// Every pixel's grey moved by the amount (the flicker of a print, the fading in of a card).
void Brighten(Picture& p, int amount) {
    for (std::uint32_t& px : p.m_Pixels) px = Picture::Argb(Grey(FilmGrey(px) + amount));
}

// The corners of the frame rounded off in black, as the gate of the projector or the tube shows them.
void RoundCorners(Picture& p, int r) {
    for (int y = 0; y < r; ++y)
        for (int x = 0; x < r; ++x) {
            const int dx = 2 * (r - x) - 1, dy = 2 * (r - y) - 1;
            if (dx * dx + dy * dy <= 4 * r * r) continue;
            const std::pair<int, int> corners[] = {
                {x, y}, {p.m_Width - 1 - x, y}, {x, p.m_Height - 1 - y}, {p.m_Width - 1 - x, p.m_Height - 1 - y}};
            for (const auto& [cx, cy] : corners) Dot(p, cx, cy, kInk);
        }
}

// The wear of an old print on one frame: the picture a little brighter or darker than the frame before, a
// scratch down the film now and then, and specks of dust.
void PrintWear(Picture& p, int frame) {
    Dice dice{static_cast<std::uint32_t>(frame * 7919 + 17)};
    Brighten(p, dice.Next(17) - 8);
    if (dice.Next(3) == 0) {
        const int x = 2 + dice.Next(p.m_Width - 4);
        for (int y = 0; y < p.m_Height; ++y) {
            const std::size_t i = static_cast<std::size_t>(y * p.m_Width + x);
            p.m_Pixels[i] = Picture::Argb(Grey(FilmGrey(p.m_Pixels[i]) + 60));
        }
    }
    for (int i = 0; i < 2; ++i) Dot(p, dice.Next(p.m_Width), dice.Next(p.m_Height), Grey(dice.Next(2) ? 20 : 235));
    RoundCorners(p, 3);
}

// The year of a scene, white in its corner as the reels print it.
void Year(Picture& p, const char* year) {
    Letter(p, year, kSerif, 10, true, 13, p.m_Height - 4, Grey(245));
}

// The reel's title card: the paper's name on a plaque framed in white, the rays of a sunburst turning
// behind it; the card comes up out of the dark.
Picture TitleCard(int w, int h, int frame) {
    Picture p(w, h, Grey(20));
    const int cx = w / 2, cy = h / 2, reach = w;
    for (int ray = 0; ray < 12; ray += 2) {
        // Each ray a wedge of a twelfth of the turn, the wedges a step further round each frame.
        const auto at = [&](int step) {
            static constexpr int kCos[24] = {100, 97, 87, 71, 50, 26, 0, -26, -50, -71, -87, -97,
                                             -100, -97, -87, -71, -50, -26, 0, 26, 50, 71, 87, 97};
            const int k = ((ray * 2 + step + frame) % 24 + 24) % 24;
            return std::pair{cx + reach * kCos[k] / 100, cy + reach * kCos[(k + 18) % 24] / 100};
        };
        FillPolygon(p, {{cx, cy}, at(0), at(2)}, Grey(55));
    }
    const int l = 5, t = 9, r = w - 5, b = h - 9;
    p.Fill(l, t, r, b, Grey(28));
    for (const int inset : {0, 2}) {
        p.Fill(l + inset, t + inset, r - inset, t + inset + 1, Grey(230));
        p.Fill(l + inset, b - inset - 1, r - inset, b - inset, Grey(230));
        p.Fill(l + inset, t + inset, l + inset + 1, b - inset, Grey(230));
        p.Fill(r - inset - 1, t + inset, r - inset, b - inset, Grey(230));
    }
    Letter(p, "QUARN", kSerif, 13, true, cx, cy + 2, Grey(245));
    Letter(p, "NEWS", kSans, 8, true, cx, cy + 11, Grey(200));
    if (frame == 0) Brighten(p, -120);
    return p;
}

// A sky over a sea, each a blend of greys, and the sea's waves: rows of short strokes a row apart (a stroke
// as long), slanting with the row, that drift along with the frame.
struct Sea {
    int m_Horizon, m_SkyTop, m_SkyLow, m_SeaFar, m_SeaNear, m_Wave;
    int m_Row, m_Slant, m_Drift, m_Period;
};

Picture SeaScene(int w, int h, int frame, const Sea& sea) {
    Picture p(w, h, kInk);
    FillBlend(p, 0, 0, w, sea.m_Horizon, Grey(sea.m_SkyTop), Grey(sea.m_SkyLow));
    FillBlend(p, 0, sea.m_Horizon, w, h, Grey(sea.m_SeaFar), Grey(sea.m_SeaNear));
    for (int y = sea.m_Horizon + sea.m_Row - 1; y < h; y += sea.m_Row)
        for (int x = (y * sea.m_Slant + frame * sea.m_Drift) % sea.m_Period - sea.m_Period; x < w; x += sea.m_Period)
            p.Fill(x, y, x + sea.m_Row, y + 1, Grey(sea.m_Wave));
    return p;
}

// 1909: the monoplane over the Channel, flying from the left for the white cliffs.
Picture ChannelScene(int w, int h, int frame) {
    const int horizon = h * 55 / 100;
    Picture p = SeaScene(w, h, frame, {horizon, 140, 190, 120, 70, 150, 4, 7, 3, 13});
    // The white cliffs of the far shore, their face in shadow.
    FillPolygon(p, {{w * 66 / 100, horizon}, {w * 74 / 100, horizon - 8}, {w, horizon - 10}, {w, horizon}}, Grey(240));
    FillPolygon(p, {{w * 66 / 100, horizon}, {w * 74 / 100, horizon - 8}, {w * 77 / 100, horizon}}, Grey(175));
    // The monoplane in profile: its fuselage and tail, the wing over the front, the wheels, the propeller.
    const int x = -12 + frame * (w + 16) / 8, y = 13 + (frame % 3 == 1 ? 1 : 0);
    DrawLine(p, x - 9, y, x + 5, y, 1, Grey(35));
    DrawLine(p, x - 8, y + 1, x + 3, y + 1, 1, Grey(60));
    FillPolygon(p, {{x - 10, y - 4}, {x - 7, y}, {x - 11, y + 1}}, Grey(35));
    p.Fill(x - 3, y - 2, x + 4, y - 1, Grey(25));
    DrawLine(p, x + 1, y + 1, x, y + 4, 1, Grey(40));
    DrawLine(p, x + 3, y + 1, x + 4, y + 4, 1, Grey(40));
    p.Fill(x - 1, y + 4, x + 1, y + 5, Grey(20));
    p.Fill(x + 4, y + 4, x + 6, y + 5, Grey(20));
    DrawLine(p, x + 6, y - 3, x + 6, y + 3, 1, Grey(frame % 2 ? 90 : 140));
    Year(p, "1909");
    return p;
}

// 1912: the liner steaming out, right to left, her four funnels smoking.
Picture LinerScene(int w, int h, int frame) {
    const int horizon = h * 62 / 100;
    Picture p = SeaScene(w, h, frame, {horizon, 185, 225, 105, 60, 135, 3, 5, 2, 11});
    const int x = w - 18 - frame * 5, deck = horizon - 2;
    for (int f = 0; f < 4; ++f) {
        const int fx = x + 9 + f * 7;
        for (int s = 0; s < 3; ++s)
            FillEllipse(p, fx + 3 + s * 4 + frame % 2, deck - 15 - s * 2, 2 + s, 1 + s / 2, Grey(150 + s * 20));
    }
    FillPolygon(p, {{x, deck - 6}, {x + 44, deck - 6}, {x + 41, deck + 1}, {x + 4, deck + 1}}, Grey(30));
    p.Fill(x + 4, deck - 6, x + 41, deck - 5, Grey(200));
    p.Fill(x + 6, deck - 10, x + 38, deck - 6, Grey(232));
    for (int wx = x + 8; wx < x + 37; wx += 3) p.Fill(wx, deck - 9, wx + 1, deck - 8, Grey(70));
    for (int f = 0; f < 4; ++f) p.Fill(x + 9 + f * 7, deck - 16, x + 12 + f * 7, deck - 10, Grey(45));
    Year(p, "1912");
    return p;
}

// 1938: the streamlined engine and its train at full speed along the embankment, steam thrown back.
Picture TrainScene(int w, int h, int frame) {
    Picture p(w, h, kInk);
    FillBlend(p, 0, 0, w, h * 60 / 100, Grey(200), Grey(225));
    FillPolygon(p, {{0, h * 60 / 100}, {0, h * 48 / 100}, {w * 30 / 100, h * 40 / 100}, {w * 65 / 100, h * 50 / 100},
                    {w, h * 44 / 100}, {w, h * 60 / 100}},
                Grey(160));
    p.Fill(0, h * 60 / 100, w, h * 72 / 100, Grey(140));
    p.Fill(0, h * 72 / 100, w, h, Grey(85));
    const int rail = h * 72 / 100;
    p.Fill(0, rail, w, rail + 1, Grey(40));
    for (int s = (frame * 5) % 6 - 6; s < w; s += 6) p.Fill(s, rail + 1, s + 2, rail + 2, Grey(55));
    const int x = -20 + frame * 10, top = rail - 9;
    // The coaches behind the engine, their windows lit.
    p.Fill(x - 48, top + 1, x - 2, rail - 1, Grey(70));
    for (int wx = x - 46; wx < x - 4; wx += 4) p.Fill(wx, top + 3, wx + 2, top + 5, Grey(210));
    for (int c = 1; c < 3; ++c) p.Fill(x - 2 - c * 16, top + 1, x - 1 - c * 16, rail - 1, Grey(30));
    // The engine, its wedge-shaped nose forward, and its wheels.
    p.Fill(x, top, x + 16, rail - 1, Grey(35));
    FillPolygon(p, {{x + 16, top}, {x + 23, rail - 1}, {x + 16, rail - 1}}, Grey(35));
    p.Fill(x + 2, top + 5, x + 18, top + 6, Grey(170));
    for (int wx = x + 3; wx < x + 18; wx += 5) FillEllipse(p, wx, rail - 1, 1, 1, Grey(15));
    for (int s = 0; s < 4; ++s)
        FillEllipse(p, x + 8 - s * 7 - frame % 2, top - 3 - s, 3 + s, 2 + s / 2, Grey(238 - s * 10));
    Year(p, "1938");
    return p;
}

Picture EndCard(int w, int h) {
    Picture p(w, h, Grey(15));
    Letter(p, "THE END", kSerif, 11, true, w / 2, h / 2 + 4, Grey(240));
    return p;
}

// The observatory by night: stars that twinkle from frame to frame, the moon, the hill with its path, and
// the domed building: its shutter open by `shutter` (0 to 100), its telescope out by `telescope` (0 to 100).
Picture NightDome(int w, int h, int shutter, int telescope, int frame) {
    Picture p(w, h, kInk);
    FillBlend(p, 0, 0, w, h * 3 / 4, Grey(12), Grey(70));
    Dice dice{31};
    for (int i = 0; i < w * h / 100; ++i) {
        const int x = dice.Next(w), y = dice.Next(h * 2 / 3), bright = dice.Next(4);
        Dot(p, x, y, Grey(150 + 30 * ((bright + frame + i) % 4)));
    }
    FillEllipse(p, w * 18 / 100, h * 18 / 100, h / 12, h / 12, Grey(235));
    FillEllipse(p, w * 18 / 100 + 2, h * 18 / 100 - 1, h / 13, h / 13, Grey(26));
    FillEllipse(p, w / 2, h + h / 6, w * 7 / 10, h * 42 / 100, Grey(45));
    const int cx = w * 56 / 100, base = h * 82 / 100, drum = w / 5, drumTop = base - h / 6, dome = drum * 9 / 10;
    FillEllipse(p, cx, drumTop, drum, dome, Grey(190));
    p.Fill(cx - drum, drumTop, cx + drum, base, Grey(150));
    p.Fill(cx - drum, drumTop, cx + drum, drumTop + 1, Grey(110));
    for (int x = cx - drum + 3; x < cx + drum - 3; x += 6) p.Fill(x, base - 6, x + 3, base - 3, Grey(60));
    // The shutter's seam, then the slot as it opens, the telescope rising out of it towards the sky.
    const int slot = shutter * (drum / 3) / 100;
    p.Fill(cx - std::max(slot, 0), drumTop - dome, cx + std::max(slot, 1), drumTop, Grey(slot > 0 ? 25 : 120));
    if (telescope > 0) {
        const int x0 = cx, y0 = drumTop - dome / 3;
        DrawLine(p, x0, y0, x0 + dome * telescope / 100, y0 - dome * 5 / 4 * telescope / 100, 4, Grey(215));
    }
    p.Fill(cx - 2, base - 6, cx + 2, base, Grey(250));
    DrawLine(p, cx, base, cx - w / 4, h - 1, 1, Grey(110));
    p.Frame(0, 0, w, h, kInk);
    return p;
}

// The Moon as the television pictures came down: the grey ground to the black sky, the Earth over it, the
// lander on its legs, an astronaut coming down its ladder and stepping off; the lines of the picture tube.
Picture MoonScene(int w, int h, int frame) {
    Picture p(w, h, Grey(8));
    FillEllipse(p, w * 82 / 100, h * 17 / 100, 5, 5, Grey(210));
    FillEllipse(p, w * 82 / 100 - 3, h * 17 / 100 - 1, 5, 5, Grey(8));
    const int horizon = h * 62 / 100;
    FillPolygon(p, {{0, horizon + 2}, {w / 2, horizon}, {w, horizon + 3}, {w, h}, {0, h}}, Grey(120));
    FillBlend(p, 0, horizon + 4, w, h, Grey(125), Grey(175));
    FillEllipse(p, w * 70 / 100, h * 84 / 100, 6, 2, Grey(100));
    FillEllipse(p, w * 88 / 100, h * 72 / 100, 3, 1, Grey(105));
    // The lander: the foil of its descent stage, the cabin over it, its legs and pads, the ladder.
    const int l = w * 18 / 100, r = l + 18, deck = horizon + 1;
    FillEllipse(p, r + 5, deck + 10, 7, 1, Grey(100));
    p.Fill(l + 3, deck - 14, r - 3, deck - 7, Grey(205));
    p.Fill(l + 6, deck - 12, l + 9, deck - 10, Grey(30));
    p.Fill(l, deck - 7, r, deck + 1, Grey(150));
    p.Fill(l, deck - 7, r, deck - 6, Grey(215));
    DrawLine(p, l + 1, deck, l - 4, deck + 8, 1, Grey(205));
    DrawLine(p, r - 2, deck, r + 3, deck + 8, 1, Grey(205));
    p.Fill(l - 6, deck + 8, l - 2, deck + 9, Grey(215));
    p.Fill(r + 1, deck + 8, r + 5, deck + 9, Grey(215));
    const int ladder = l + 8;
    for (int y = deck + 1; y < deck + 9; y += 2) p.Fill(ladder, y, ladder + 3, y + 1, Grey(215));
    // The astronaut: down the ladder for the first frames, then a few steps over the ground.
    const int down = std::min(frame, 8), walk = std::max(frame - 8, 0);
    const int ax = ladder + 1 + walk * 2, feet = deck + 1 + down;
    p.Fill(ax - 1, feet - 6, ax + 2, feet - 2, Grey(245));
    p.Fill(ax + 2, feet - 6, ax + 3, feet - 3, Grey(205));
    FillEllipse(p, ax, feet - 8, 1, 1, Grey(250));
    DrawLine(p, ax - 1, feet - 2, ax - 1 - (walk % 2), feet, 1, Grey(235));
    DrawLine(p, ax + 1, feet - 2, ax + 1 + (walk % 2), feet, 1, Grey(235));
    Letter(p, "1969", kSans, 8, true, 12, 9, Grey(220));
    // The picture tube's lines, and its flicker.
    for (int y = 1; y < h; y += 2)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * w + x);
            p.m_Pixels[i] = Picture::Argb(Grey(FilmGrey(p.m_Pixels[i]) - 14));
        }
    Brighten(p, frame % 3 == 0 ? 6 : 0);
    RoundCorners(p, 4);
    return p;
}

} // namespace

int FilmGrey(std::uint32_t argb) {
    const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return (r * 299 + g * 587 + b * 114 + 500) / 1000;
}

Film ObservatoryFilm(int w, int h) {
    Film film{8, {}};
    // Dark for a moment; the shutter opens, then the telescope rises; a shooting star over the last frames.
    for (int frame = 0; frame < 24; ++frame) {
        const int shutter = std::clamp((frame - 3) * 100 / 8, 0, 100);
        const int telescope = std::clamp((frame - 11) * 100 / 7, 0, 100);
        Picture p = NightDome(w, h, shutter, telescope, frame);
        if (frame >= 18) {
            const int x = w * 40 / 100 + (frame - 18) * w / 12, y = h / 10 + (frame - 18) * h / 24;
            DrawLine(p, x - w / 10, y - h / 20, x, y, 1, Grey(150));
            Dot(p, x, y, Grey(250));
        }
        film.m_Frames.push_back(std::move(p));
    }
    return film;
}

Film Newsreel(int w, int h) {
    Film film{6, {}};
    int frame = 0;
    const auto shoot = [&](Picture p) {
        PrintWear(p, frame++);
        film.m_Frames.push_back(std::move(p));
    };
    for (int i = 0; i < 8; ++i) shoot(TitleCard(w, h, i));
    for (int i = 0; i < 8; ++i) shoot(ChannelScene(w, h, i));
    for (int i = 0; i < 8; ++i) shoot(LinerScene(w, h, i));
    for (int i = 0; i < 8; ++i) shoot(TrainScene(w, h, i));
    for (int i = 0; i < 4; ++i) shoot(EndCard(w, h));
    return film;
}

Film MoonReel(int w, int h) {
    Film film{6, {}};
    for (int frame = 0; frame < 15; ++frame) film.m_Frames.push_back(MoonScene(w, h, frame));
    return film;
}

std::string FilmAvi(const Film& film) {
    if (film.m_Frames.empty()) return {};
    const int w = film.m_Frames[0].m_Width, h = film.m_Frames[0].m_Height;
    std::vector<std::uint32_t> greys(256);
    for (std::uint32_t i = 0; i < 256; ++i) greys[i] = i * 0x010101u;
    std::vector<testsupport::RleFrame> frames;
    for (const Picture& p : film.m_Frames) {
        testsupport::RleFrame& rows = frames.emplace_back(static_cast<std::size_t>(h), std::vector<std::uint8_t>(w));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                rows[y][x] = static_cast<std::uint8_t>(FilmGrey(p.m_Pixels[static_cast<std::size_t>(y * w + x)]));
    }
    return testsupport::WriteRleFilm(w, h, film.m_Fps, greys, frames);
}

bool WriteFilm(const std::string& path, const Film& film, std::string* error) {
    const std::string avi = FilmAvi(film);
    return WriteFile(path, std::vector<std::uint8_t>(avi.begin(), avi.end()), error);
}

} // namespace sampletitle
