/*
 * Draws the sample title's illustrations in code, without any image files. Small helpers for
 * lines, ellipses, polygons and blends all end in Picture::Fill, which clips, so shapes may run
 * over the edges. Each scene derives its main positions from the width and height it is given and
 * paints from back to front, so the order of the calls decides what hides what, and the frame goes
 * on last. Scenes that need irregular detail take it from a Dice with a fixed seed, where one
 * extra draw changes all that follow.
 */
#include "sample_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sampletitle {

namespace {

// Goes from a at num = 0 to b at num = den, in whole numbers: from 120 to 225 at 50 of 100 gives
// 120 + 105 * 50 / 100 = 172. A den of 0 is raised to 1. Keep num between 0 and den, or the byte
// wraps.
Colour Mix(Colour a, Colour b, int num, int den) {
    auto m = [&](int x, int y) { return static_cast<std::uint8_t>(x + (y - x) * num / std::max(den, 1)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

} // namespace

void Dot(Picture& p, int x, int y, Colour c) {
    p.Fill(x, y, x + 1, y + 1, c);
}

Colour Grey(int v) {
    // Clamped, so callers may compute a shade past either end; the grain of Portrait subtracts
    // without a check of its own.
    const auto g = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
    return {g, g, g};
}

int Dice::Next(int n) {
    // A linear congruential step; the unsigned product wraps by definition. The low bits of such a
    // generator repeat quickly, so the result comes from bit 16 upwards. It lies in 0 to n - 1,
    // and an n below 1 gives 0 but still advances the state.
    m_State = m_State * 1103515245u + 12345u;
    return static_cast<int>((m_State >> 16) % static_cast<std::uint32_t>(std::max(n, 1)));
}

void DrawLine(Picture& p, int x0, int y0, int x1, int y1, int width, Colour c) {
    // One step per pixel of the longer side, so the line has no gaps; both ends are drawn, and
    // equal ends give a single dot. From (0, 0) to (4, 2) the third step is at (2, 1).
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    const int half = width / 2;
    for (int i = 0; i <= steps; ++i) {
        const int x = steps == 0 ? x0 : x0 + (x1 - x0) * i / steps;
        const int y = steps == 0 ? y0 : y0 + (y1 - y0) * i / steps;
        // The pen is a square: width 3 covers x - 1 to x + 1, width 2 covers x - 1 and x.
        p.Fill(x - half, y - half, x - half + width, y - half + width, c);
    }
}

void FillEllipse(Picture& p, int cx, int cy, int rx, int ry, Colour c) {
    // Radii are often small fractions of a picture's size; one that comes out as 0 draws nothing
    // and also keeps the division below from a zero.
    if (rx <= 0 || ry <= 0) return;
    for (int dy = -ry; dy <= ry; ++dy) {
        const double f = 1.0 - static_cast<double>(dy * dy) / (static_cast<double>(ry) * ry);
        // Half the row's width by the ellipse's equation: with both radii 3, the row at dy = 2 has
        // 3 * sqrt(5 / 9) = 2.24, so 2, and is 5 pixels wide. The + 1 below is there because Fill
        // leaves out its right edge.
        const int half = static_cast<int>(std::lround(rx * std::sqrt(std::max(f, 0.0))));
        p.Fill(cx - half, cy + dy, cx + half + 1, cy + dy + 1, c);
    }
}

void FillPolygon(Picture& p, const std::vector<std::pair<int, int>>& points, Colour c) {
    if (points.size() < 3) return;
    int top = p.m_Height, bottom = 0;
    for (const auto& [x, y] : points) top = std::min(top, y), bottom = std::max(bottom, y);
    std::vector<int> crossings;
    for (int y = std::max(top, 0); y <= std::min(bottom, p.m_Height - 1); ++y) {
        crossings.clear();
        // Rows are tested at their middle, so a corner, being a whole number, never lies on the
        // test line and is not counted twice. A square from 0 to 4 fills rows and columns 0 to 3.
        const double sy = y + 0.5;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const auto [ax, ay] = points[i];
            const auto [bx, by] = points[(i + 1) % points.size()];
            // Skips edges with both ends on one side of the line. Level edges are among them, so
            // by - ay is not zero in the division.
            if ((ay <= sy) == (by <= sy)) continue;
            crossings.push_back(static_cast<int>(std::lround(ax + (sy - ay) * (bx - ax) / (by - ay))));
        }
        std::sort(crossings.begin(), crossings.end());
        // A closed outline crosses a line an even number of times, so the sorted crossings pair up
        // as left and right edges of the inside; hollows between pairs stay unpainted.
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) p.Fill(crossings[i], y, crossings[i + 1], y + 1, c);
    }
}

void FillBlend(Picture& p, int l, int t, int r, int b, Colour top, Colour bottom) {
    // Divides by one less than the number of rows, so that the last row has exactly the bottom
    // colour: ten rows run from 0 / 9 to 9 / 9.
    for (int y = t; y < b; ++y) p.Fill(l, y, r, y + 1, Mix(top, bottom, y - t, b - t - 1));
}

Picture HarbourBridge(int w, int h) {
    Picture p(w, h, Grey(200));
    const int water = h * 62 / 100, deck = h * 50 / 100;
    FillBlend(p, 0, 0, w, water, Grey(120), Grey(225));
    FillEllipse(p, w * 78 / 100, h * 30 / 100, h / 12, h / 12, Grey(250));
    // The far shore: hills and the roofs of the town.
    FillPolygon(p, {{0, water}, {0, water - h / 7}, {w / 5, water - h / 5}, {w * 2 / 5, water - h / 9},
                    {w * 3 / 5, water - h / 6}, {w, water - h / 10}, {w, water}},
                Grey(150));
    Dice dice{7};
    // Roofs are 6 wide and 7 to 12 apart, which leaves gaps of 1 to 6 pixels where the hills show
    // through.
    for (int x = 4; x < w - 8; x += 7 + dice.Next(6)) {
        const int roof = water - h / 14 - dice.Next(h / 12 + 1);
        p.Fill(x, roof, x + 6, water, Grey(110 + dice.Next(30)));
    }
    FillBlend(p, 0, water, w, h, Grey(90), Grey(40));
    // Glints of 4 pixels, 9 to 15 apart; the start depends on the row, so they do not line up in
    // columns.
    for (int y = water + 3; y < h; y += 4)
        for (int x = (y * 7) % 11; x < w; x += 9 + (x + y) % 7) p.Fill(x, y, x + 4, y + 1, Grey(140));
    // Two towers, the cables hung between them, the deck and its hangers.
    const int t1 = w * 25 / 100, t2 = w * 75 / 100, towerTop = h * 12 / 100;
    for (int t : {t1, t2}) {
        p.Fill(t - 4, towerTop, t + 4, water + 4, Grey(30));
        p.Fill(t - 6, towerTop + (deck - towerTop) / 3, t + 6, towerTop + (deck - towerTop) / 3 + 3, Grey(30));
    }
    auto cable = [&](int x) {
        // Runs from -1 at the left tower to 1 at the right one. Squared, it puts the cable at the
        // tower tops there and 4 above the deck midway: with a height of 200 that is 24 at the
        // towers and 96 in the middle. Outside the towers the cable falls straight to the deck at
        // the picture's edge.
        const double u = static_cast<double>(x - t1) / (t2 - t1) * 2.0 - 1.0;
        if (x < t1) return towerTop + (deck - towerTop) * (t1 - x) / std::max(t1, 1);
        if (x > t2) return towerTop + (deck - towerTop) * (x - t2) / std::max(w - t2, 1);
        return static_cast<int>(deck - 4 - (deck - 4 - towerTop) * u * u);
    };
    for (int x = 0; x < w; ++x) {
        const int y = cable(x);
        p.Fill(x, y, x + 1, y + 2, Grey(20));
        if (x % 8 == 0 && y < deck) p.Fill(x, y, x + 1, deck, Grey(50));
    }
    p.Fill(0, deck, w, deck + 5, Grey(25));
    // A tram crossing.
    p.Fill(w * 40 / 100, deck - 9, w * 40 / 100 + 26, deck, Grey(60));
    for (int i = 0; i < 4; ++i) p.Fill(w * 40 / 100 + 3 + i * 6, deck - 7, w * 40 / 100 + 7 + i * 6, deck - 4, Grey(230));
    DrawLine(p, w * 40 / 100 + 13, deck - 9, w * 40 / 100 + 13, deck - 15, 1, Grey(20));
    p.Frame(0, 0, w, h, kInk);
    return p;
}

Picture CoastMap(int w, int h) {
    const Colour sea{166, 202, 240}, land{232, 220, 180}, coast{120, 96, 60}, grid{110, 140, 180};
    Picture p(w, h, sea);
    auto outline = [&](const std::vector<std::pair<int, int>>& per) {
        std::vector<std::pair<int, int>> pts;
        // Outlines are given in percent of the picture. The land is filled before its coast is
        // drawn, or it would cover half of the line.
        for (const auto& [x, y] : per) pts.emplace_back(x * w / 100, y * h / 100);
        FillPolygon(p, pts, land);
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const auto [ax, ay] = pts[i];
            const auto [bx, by] = pts[(i + 1) % pts.size()];
            DrawLine(p, ax, ay, bx, by, 1, coast);
        }
    };
    // A mainland along the north and west, a long gulf, and islands.
    outline({{0, 0}, {100, 0}, {100, 18}, {84, 26}, {70, 22}, {62, 34}, {50, 30}, {44, 42}, {36, 40}, {30, 56},
             {22, 62}, {18, 78}, {8, 84}, {0, 100}});
    outline({{60, 56}, {72, 50}, {86, 58}, {82, 72}, {68, 76}, {58, 68}});
    outline({{40, 78}, {48, 74}, {52, 82}, {44, 88}});
    outline({{88, 82}, {94, 80}, {96, 88}, {90, 92}});
    for (int i = 1; i < 4; ++i) {
        for (int x = 0; x < w; x += 3) Dot(p, x, h * i / 4, grid);
        for (int y = 0; y < h; y += 3) Dot(p, w * i / 4, y, grid);
    }
    // Towns, and a road between the two largest.
    const std::pair<int, int> towns[] = {{30, 20}, {56, 14}, {14, 50}, {72, 62}, {80, 10}};
    // The road goes down before the towns, so that their marks cover its ends.
    DrawLine(p, towns[0].first * w / 100, towns[0].second * h / 100, towns[1].first * w / 100,
             towns[1].second * h / 100, 1, Colour{160, 40, 40});
    for (const auto& [x, y] : towns) {
        FillEllipse(p, x * w / 100, y * h / 100, 3, 3, kInk);
        FillEllipse(p, x * w / 100, y * h / 100, 1, 1, Colour{255, 255, 255});
    }
    // A compass rose in the open sea.
    const int cx = w * 88 / 100, cy = h * 40 / 100, r = std::min(w, h) / 12;
    FillPolygon(p, {{cx, cy - r}, {cx + r / 4, cy}, {cx, cy + r}, {cx - r / 4, cy}}, kInk);
    FillPolygon(p, {{cx - r, cy}, {cx, cy - r / 4}, {cx + r, cy}, {cx, cy + r / 4}}, Grey(90));
    p.Frame(0, 0, w, h, kInk);
    return p;
}

Picture Observatory(int w, int h) {
    Picture p(w, h, kInk);
    FillBlend(p, 0, 0, w, h * 3 / 4, Grey(10), Grey(70));
    Dice dice{31};
    // One star for every 180 pixels, 400 in a picture of 360 by 200, in the upper two thirds only.
    for (int i = 0; i < w * h / 180; ++i) Dot(p, dice.Next(w), dice.Next(h * 2 / 3), Grey(160 + dice.Next(96)));
    FillEllipse(p, w * 18 / 100, h * 18 / 100, h / 14, h / 14, Grey(235));
    // A smaller dark disc, moved right and up over the bright one, leaves a crescent at the lower
    // left. With a height of 240 the radii are 15 and 17 and the shift is 6 and 4.
    FillEllipse(p, w * 18 / 100 + h / 40, h * 18 / 100 - h / 60, h / 16, h / 16, Grey(30));
    // The hill, the drum of the building and its dome with the open slot.
    FillEllipse(p, w / 2, h + h / 6, w * 7 / 10, h * 42 / 100, Grey(45));
    const int cx = w * 55 / 100, base = h * 78 / 100, drum = w / 7, drumTop = base - h / 7, dome = drum * 9 / 10;
    // A whole ellipse centred on the drum's top edge; the drum painted next hides it from there
    // down to the base.
    FillEllipse(p, cx, drumTop, drum, dome, Grey(190));
    p.Fill(cx - drum, drumTop, cx + drum, base, Grey(150));
    p.Fill(cx - drum, drumTop, cx + drum, drumTop + 2, Grey(110));
    for (int x = cx - drum + 6; x < cx + drum - 4; x += 12) p.Fill(x, base - h / 10, x + 4, base - h / 20, Grey(60));
    p.Fill(cx - 5, drumTop - dome, cx + 5, drumTop, Grey(25));
    // Rises at 45 degrees, as both ends differ by four thirds of the dome in each direction, and
    // comes after the slot so that it seems to stick out of it.
    DrawLine(p, cx, drumTop - dome / 3, cx + dome * 4 / 3, drumTop - dome * 5 / 3, 7, Grey(210));
    // A lit window at the door and the path up the hill.
    p.Fill(cx - 4, base - 14, cx + 4, base, Grey(250));
    DrawLine(p, cx, base, cx - w / 4, h - 1, 3, Grey(110));
    p.Frame(0, 0, w, h, kInk);
    return p;
}

Picture FootballGround(int w, int h) {
    Picture p(w, h, Grey(120));
    const int pitchTop = h * 30 / 100;
    // The crowd on the far stand, under its roof.
    p.Fill(0, 0, w, h / 10, Grey(60));
    Dice dice{5};
    // Rows are 3 apart, so odd and even rows take turns, and every other row of heads is shifted
    // by 2.
    for (int y = h / 10; y < pitchTop - 4; y += 3)
        for (int x = (y % 2) * 2; x < w; x += 4) p.Fill(x, y, x + 2, y + 2, Grey(60 + dice.Next(150)));
    p.Fill(0, pitchTop - 4, w, pitchTop, Grey(230));
    // The pitch in its mown stripes, with the lines seen in perspective.
    for (int y = pitchTop; y < h; ++y) p.Fill(0, y, w, y + 1, Grey((y / 12) % 2 ? 150 : 170));
    const Colour chalk = Grey(245);
    p.Fill(0, pitchTop + 6, w, pitchTop + 8, chalk);
    DrawLine(p, w / 2, pitchTop + 6, w / 2, h, 2, chalk);
    for (int i = 0; i < 360; ++i) {
        const double a = i * 3.14159265 / 180;
        Dot(p, w / 2 + static_cast<int>(w / 8 * std::cos(a)), (pitchTop + h) / 2 + static_cast<int>(h / 10 * std::sin(a)),
            chalk);
    }
    // The goal on the left, and the players: one side in dark shirts, the other in light.
    p.Fill(6, pitchTop + 18, 8, pitchTop + 52, chalk);
    p.Fill(6, pitchTop + 18, 30, pitchTop + 20, chalk);
    p.Fill(28, pitchTop + 18, 30, pitchTop + 52, chalk);
    const std::pair<int, int> players[] = {{20, 52}, {34, 70}, {45, 48}, {52, 78}, {61, 58}, {70, 66}, {78, 50}, {86, 82}};
    for (std::size_t i = 0; i < std::size(players); ++i) {
        // Players lower in the picture are nearer and larger: with a height of 200, one at 48
        // percent has s = 6 and one at 82 percent has s = 8. The point is at the feet, and the
        // figure stands 4 * s above it.
        const int x = players[i].first * w / 100, y = players[i].second * h / 100, s = 4 + y * 6 / h;
        const Colour shirt = i % 2 ? Grey(30) : Grey(235);
        p.Fill(x - s / 2, y - 3 * s, x + s / 2 + 1, y - s, shirt);
        p.Fill(x - s / 2, y - s, x + s / 2 + 1, y, Grey(70));
        FillEllipse(p, x, y - 3 * s - s / 2, s / 2, s / 2, Grey(200));
    }
    FillEllipse(p, w * 40 / 100, h * 60 / 100, 3, 3, Grey(250));
    p.Frame(0, 0, w, h, kInk);
    return p;
}

Picture Portrait(int w, int h, int variant) {
    // The remainder by 3 picks background and hair, the remainder by 2 the jacket and the bar
    // above the mouth. Variant 4 has a background from 195, grey hair, the darker jacket and no
    // bar. From 6 on the six looks repeat, but with another seed and so another grain.
    Dice dice{static_cast<std::uint32_t>(variant * 977 + 3)};
    Picture p(w, h, Grey(200));
    FillBlend(p, 0, 0, w, h, Grey(215 - 20 * (variant % 3)), Grey(150));
    const int cx = w / 2, headY = h * 40 / 100, rx = w * 20 / 100, ry = h * 24 / 100;
    // Shoulders and jacket, collar and tie.
    FillEllipse(p, cx, h + h / 10, w * 46 / 100, h * 38 / 100, Grey(50 + 20 * (variant % 2)));
    FillPolygon(p, {{cx - w / 10, h * 74 / 100}, {cx, h * 90 / 100}, {cx + w / 10, h * 74 / 100}}, Grey(240));
    FillPolygon(p, {{cx - 3, h * 76 / 100}, {cx + 3, h * 76 / 100}, {cx + 5, h}, {cx - 5, h}}, Grey(90));
    p.Fill(cx - w / 14, headY + ry - 4, cx + w / 14, h * 76 / 100, Grey(170));
    // Hair behind the face (short and dark, grey, or dark and full), the ears, and the face lit from one side.
    const Colour hair = Grey(variant % 3 == 1 ? 150 : 35);
    FillEllipse(p, cx, headY - ry / 6, rx + 2 + (variant % 3 == 2 ? 3 : 0), ry, hair);
    for (int side : {-1, 1}) FillEllipse(p, cx + side * rx, headY + ry / 8, rx / 5, ry / 4, Grey(170));
    FillEllipse(p, cx, headY + ry / 8, rx, ry * 7 / 8, Grey(185));
    // Three quarters of the face's width, moved right by a quarter: it meets the right edge of the
    // face and leaves the shadow on the left.
    FillEllipse(p, cx + rx / 4, headY + ry / 8, rx * 3 / 4, ry * 3 / 4, Grey(205));
    if (variant % 3 != 1) FillEllipse(p, cx - rx / 3, headY - ry / 2, rx * 2 / 3, ry / 5, hair);
    // Brows, eyes, nose and mouth.
    for (int side : {-1, 1}) {
        const int ex = cx + side * rx * 2 / 5;
        p.Fill(ex - 4, headY - ry / 3, ex + 5, headY - ry / 3 + 1, Grey(60));
        FillEllipse(p, ex, headY - ry / 8, 2, 1, Grey(30));
    }
    DrawLine(p, cx + 1, headY, cx + 4, headY + ry / 3, 2, Grey(150));
    p.Fill(cx - rx / 3, headY + ry / 2, cx + rx / 3, headY + ry / 2 + 2, Grey(110));
    if (variant % 2 == 1) p.Fill(cx - rx / 3, headY + ry / 3 + 1, cx + rx / 3, headY + ry / 2 - 1, Grey(80));
    // The grain of a printed photograph.
    for (int i = 0; i < w * h / 40; ++i) {
        const int x = dice.Next(w), y = dice.Next(h);
        // The lowest byte is enough, since everything drawn so far is grey. A pixel drawn twice is
        // darkened twice, by 36.
        const std::uint32_t px = p.m_Pixels[static_cast<std::size_t>(y * w + x)];
        Dot(p, x, y, Grey(static_cast<int>(px & 0xFF) - 18));
    }
    p.Frame(0, 0, w, h, kInk);
    return p;
}

Picture QuayScene(int w, int h) {
    Picture p(w, h, Grey(200));
    const int quay = h * 70 / 100, water = h * 55 / 100;
    FillBlend(p, 0, 0, w, water, Grey(170), Grey(230));
    Dice dice{11};
    // The town: gabled houses along the water.
    for (int x = 0; x < w;) {
        // Houses are 14 to 25 wide with a gap of 1, and the last may run over the right edge. With
        // a height of 240 they are 40 to 79 high, without the gable.
        const int width = 14 + dice.Next(12), height = h / 6 + dice.Next(h / 6);
        p.Fill(x, water - height, x + width, water, Grey(120 + dice.Next(60)));
        FillPolygon(p, {{x, water - height}, {x + width / 2, water - height - width / 2}, {x + width, water - height}},
                    Grey(70));
        for (int wy = water - height + 4; wy < water - 5; wy += 8) p.Fill(x + 3, wy, x + 6, wy + 4, Grey(60));
        x += width + 1;
    }
    FillBlend(p, 0, water, w, quay, Grey(110), Grey(80));
    // Two ferries with their funnels and smoke.
    for (int i = 0; i < 2; ++i) {
        // The ferries start at 10 and 58 percent and are 34 percent long: in a width of 300 they
        // take 30 to 132 and 174 to 276.
        const int fx = w * (10 + 48 * i) / 100, fw = w * 34 / 100, fy = quay - 4;
        FillPolygon(p, {{fx, fy - 12}, {fx + fw, fy - 12}, {fx + fw - 8, fy}, {fx + 6, fy}}, Grey(30));
        p.Fill(fx + 8, fy - 20, fx + fw - 10, fy - 12, Grey(235));
        for (int wx = fx + 11; wx < fx + fw - 12; wx += 7) p.Fill(wx, fy - 18, wx + 3, fy - 15, Grey(60));
        p.Fill(fx + fw / 2 - 3, fy - 30, fx + fw / 2 + 3, fy - 20, Grey(40));
        // Each puff is 7 further right, 4 higher, a pixel larger in radius and 15 paler than the
        // one before, so the smoke drifts and thins.
        for (int s = 0; s < 4; ++s) FillEllipse(p, fx + fw / 2 + 6 + s * 7, fy - 34 - s * 4, 4 + s, 3 + s, Grey(150 + s * 15));
    }
    // The stone quay and its bollards.
    p.Fill(0, quay, w, h, Grey(150));
    for (int x = 0; x < w; x += 16) p.Fill(x, quay, x + 1, h, Grey(110));
    for (int x = 10; x < w; x += 40) p.Fill(x, quay - 5, x + 5, quay, Grey(30));
    p.Frame(0, 0, w, h, kInk);
    return p;
}

// The rules and both lines of text stand at fixed rows, down to a baseline at 53, so only the
// bottom rule and the reference follow the size given; a picture much lower than 60 would lose the
// headline.
Picture SectionHeading(int w, int h, Colour paper, const std::string& section, const std::string& headline,
                       const std::string& reference, const Area& referenceArea) {
    constexpr const char* kSerif = "Times New Roman";
    Picture p(w, h, paper);
    p.Fill(0, 0, w, 1, kInk);
    Letter(p, section, kSerif, 24, true, w / 2, 25, kInk);
    p.Fill(0, 30, w, 32, kInk);
    p.Fill(0, 34, w, 35, kInk);
    Letter(p, headline, kSerif, 19, true, w / 2, 53, kInk);
    p.Fill(0, h - 2, w, h - 1, kInk);
    // An empty reference draws neither words nor box, and its area is not read. The area is in
    // this picture's own coordinates.
    if (!reference.empty()) {
        const Area& a = referenceArea;
        p.Frame(a.m_Left, a.m_Top, a.m_Right, a.m_Bottom, kInk);
        Letter(p, reference, kSerif, 13, true, a.CentreX(), a.m_Bottom - 8, kInk);
    }
    return p;
}

Picture CaptionLine(int w, int h, Colour paper, const std::string& caption) {
    Picture p(w, h, paper);
    p.Fill(0, 0, w, 1, Grey(96));
    // The baseline is 4 above the bottom edge, which leaves room for the tails of letters such as
    // g and p.
    Letter(p, caption, "Times New Roman", 11, false, w / 2, h - 4, kInk);
    return p;
}

} // namespace sampletitle
