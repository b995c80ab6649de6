// The news screens' pictures, drawn here at any size: maps, portraits and scenes for the stories, an emblem
// and the name for each section, and the screens' paper with its rules.

#include "sample_news_page.h"

#include <cmath>

namespace sampletitle {

namespace {

// Paints the news screens' pictures from simple shapes, at the size the caller asks for. The
// functions at the end make a cream Picture, hand it to a painter chosen by number and return it
// by value; the painters work through Ellipse, Line and Label and through the picture's own Fill
// and Frame. Later shapes cover earlier ones, so the order of the calls is the depth of the scene,
// and the scenes draw their frame last. Scenes place shapes by fractions of width and height,
// while dots and line thicknesses are in pixels. NewsPaper alone is laid out in fixed pixels.
constexpr Colour kCream{255, 251, 240}, kSea{120, 160, 208}, kLand{208, 200, 160}, kRed{192, 0, 0},
    kSky{150, 190, 230}, kGrass{72, 140, 64}, kSkin{232, 190, 150}, kDark{48, 40, 36}, kWhite{255, 255, 255},
    kGrey{128, 128, 128}, kStone{176, 164, 132};

// Tests each pixel of the bounding box against the ellipse's equation and fills those inside, one
// by one. Nothing is clipped here: a shape that hangs over the edge, such as the shoulders in
// Portrait, hands Fill coordinates outside the picture.
void Ellipse(Picture& p, double cx, double cy, double rx, double ry, Colour c) {
    for (int y = static_cast<int>(cy - ry); y <= static_cast<int>(cy + ry); ++y)
        for (int x = static_cast<int>(cx - rx); x <= static_cast<int>(cx + rx); ++x) {
            const double dx = (x - cx) / rx, dy = (y - cy) / ry;
            // The edge itself counts as inside: with cx 10 and rx 3 the middle row runs from 7 to
            // 13, seven pixels.
            if (dx * dx + dy * dy <= 1.0) p.Fill(x, y, x + 1, y + 1, c);
        }
}

// A line of the given thickness; dashed when dash is not 0 (that many pixels on, as many off).
void Line(Picture& p, double x0, double y0, double x1, double y1, Colour c, int thick = 1, int dash = 0) {
    // One step more than the longer side, so neighbouring points lie less than a pixel apart on
    // either axis and the line has no gaps. The extra one also keeps the division below from a
    // zero when both ends are the same point.
    const int steps = static_cast<int>(std::max(std::abs(x1 - x0), std::abs(y1 - y0))) + 1;
    for (int i = 0; i <= steps; ++i) {
        // With a dash of 4, steps 0 to 3 are drawn, 4 to 7 left out, 8 to 11 drawn again. The test
        // of dash comes first because 0 must not reach the division.
        if (dash && (i / dash) % 2) continue;
        const int x = static_cast<int>(x0 + (x1 - x0) * i / steps), y = static_cast<int>(y0 + (y1 - y0) * i / steps);
        // A square brush round the point, right and bottom edges exclusive: a thickness of 3
        // covers x - 1 to x + 1, a thickness of 2 covers x - 1 and x, so even lines lean one pixel
        // to the left and up.
        p.Fill(x - thick / 2, y - thick / 2, x - thick / 2 + thick, y - thick / 2 + thick, c);
    }
}

// Words on a picture large enough to read them.
void Label(Picture& p, const char* text, double x, double y, int em, Colour ink, const char* face = "Arial") {
    // Below a width of 120 nothing is written: a map at the review bar's 56 pixels comes out
    // without its names.
    if (p.m_Width >= 120) Letter(p, text, face, em, false, static_cast<int>(x), static_cast<int>(y), ink);
}

// A coast with land to the east, towns and a line across it: the front (0) or the air corridors (1).
void Map(Picture& p, int kind) {
    const double w = p.m_Width, h = p.m_Height;
    p.Fill(0, 0, p.m_Width, p.m_Height, kSea);
    // The centre at 0.62 and the half width of 0.55 let the land run from 0.07 of the width to
    // beyond the right edge, which leaves sea only along the west and in the corners.
    Ellipse(p, w * 0.62, h * 0.55, w * 0.55, h * 0.62, kLand);
    Ellipse(p, w * 0.25, h * 0.18, w * 0.16, h * 0.14, kLand);
    // Drawn in the sea's colour, so it has to come after the land.
    Line(p, w * 0.45, h * 0.05, w * 0.58, h * 0.95, kSea, 2); // a river
    if (kind == 0) {
        const double xs[] = {0.72, 0.66, 0.74, 0.68, 0.78, 0.72}, ys[] = {0.0, 0.2, 0.4, 0.6, 0.8, 1.0};
        // Six points make five pieces, hence the test on i + 1. The first point is at height 0 and
        // the last at 1, so the line crosses the whole map.
        for (int i = 0; i + 1 < 6; ++i) Line(p, w * xs[i], h * ys[i], w * xs[i + 1], h * ys[i + 1], kRed, 3);
        Ellipse(p, w * 0.55, h * 0.42, 3, 3, kInk);
        Label(p, "Compi\xE8gne", w * 0.50, h * 0.36, 10, kInk);
        Ellipse(p, w * 0.50, h * 0.72, 3, 3, kInk);
        Label(p, "Paris", w * 0.50, h * 0.86, 10, kInk);
        Label(p, "the front", w * 0.86, h * 0.30, 9, kRed);
    } else {
        const double bx = w * 0.82, by = h * 0.45;
        const double from[3][2] = {{0.30, 0.12}, {0.25, 0.48}, {0.32, 0.88}};
        // The corridors share one end, and each town's dot is painted after its own line to cover
        // the start of it.
        for (const auto& f : from) {
            Line(p, w * f[0], h * f[1], bx, by, kRed, 2, 4);
            Ellipse(p, w * f[0], h * f[1], 3, 3, kInk);
        }
        // A red disc of radius 7 under a cream one of radius 4 leaves a ring three pixels wide. It
        // follows the loop because it has to hide the place where the three dashed lines meet.
        Ellipse(p, bx, by, 7, 7, kRed);
        Ellipse(p, bx, by, 4, 4, kCream);
        Label(p, "Berlin", bx, by + 20, 10, kInk);
        // The names repeat the fractions of the table above by hand; a town that is moved there
        // has to be moved here too.
        Label(p, "Hamburg", w * 0.30, h * 0.12 - 5, 9, kInk);
        Label(p, "Hanover", w * 0.25, h * 0.48 + 14, 9, kInk);
        Label(p, "Frankfurt", w * 0.32, h * 0.88 - 5, 9, kInk);
    }
    p.Frame(0, 0, p.m_Width, p.m_Height, kInk);
}

// Head and shoulders: in a laboratory coat (0) or an athlete's vest with a medal (1).
void Portrait(Picture& p, int kind) {
    const double w = p.m_Width, h = p.m_Height;
    p.Fill(0, 0, p.m_Width, p.m_Height, kind == 0 ? Colour{200, 196, 180} : kSky);
    // Only the laboratory has these four lines on its back wall, at 0.20, 0.38, 0.56 and 0.74 of
    // the height.
    if (kind == 0)
        for (int i = 0; i < 4; ++i) p.Fill(static_cast<int>(w * 0.05), static_cast<int>(h * (0.2 + 0.18 * i)),
                                           static_cast<int>(w * 0.22), static_cast<int>(h * (0.2 + 0.18 * i)) + 2, kGrey);
    const Colour coat = kind == 0 ? kWhite : Colour{240, 240, 240};
    // The centre lies below the bottom edge, so only the top of the ellipse shows, from 0.63 of
    // the height down, as a pair of shoulders.
    Ellipse(p, w * 0.5, h * 1.05, w * 0.36, h * 0.42, coat);
    if (kind == 0) {
        Line(p, w * 0.5, h * 0.68, w * 0.42, h, kGrey, 2);
        Line(p, w * 0.5, h * 0.68, w * 0.58, h, kGrey, 2);
        Ellipse(p, w * 0.5, h * 0.80, w * 0.05, h * 0.10, kDark); // a tie
    } else {
        // The two halves of the ribbon meet at 0.86 of the height, and the medal painted next
        // covers the join.
        Line(p, w * 0.40, h * 0.68, w * 0.5, h * 0.86, Colour{0, 0, 160}, 2);
        Line(p, w * 0.60, h * 0.68, w * 0.5, h * 0.86, Colour{0, 0, 160}, 2);
        // Both radii come from the width, which keeps the medal round in a picture that is not
        // square; the added 2 keeps it visible in a small one.
        Ellipse(p, w * 0.5, h * 0.90, w * 0.04 + 2, w * 0.04 + 2, Colour{224, 176, 0});
    }
    // The neck goes in before the face, which reaches down to 0.62 of the height and so overlaps
    // its top.
    p.Fill(static_cast<int>(w * 0.46), static_cast<int>(h * 0.55), static_cast<int>(w * 0.54), static_cast<int>(h * 0.70), kSkin);
    Ellipse(p, w * 0.5, h * 0.40, w * 0.13, h * 0.22, kSkin);
    // The hair reaches from 0.15 to 0.33 of the height. Painted after the face, it covers the brow
    // and stops short of the eyes at 0.40.
    Ellipse(p, w * 0.5, h * 0.24, w * 0.13, h * 0.09, kind == 0 ? Colour{120, 120, 120} : kDark);
    Ellipse(p, w * 0.45, h * 0.40, 1.5, 1.5, kDark);
    Ellipse(p, w * 0.55, h * 0.40, 1.5, 1.5, kDark);
    Line(p, w * 0.46, h * 0.52, w * 0.54, h * 0.52, Colour{150, 80, 70});
    if (kind == 0) Ellipse(p, w * 0.82, h * 0.30, w * 0.07, w * 0.07, Colour{220, 230, 200}); // a culture plate
    p.Frame(0, 0, p.m_Width, p.m_Height, kInk);
}

// A gate of six columns behind a fence of wire.
void Gate(Picture& p) {
    const double w = p.m_Width, h = p.m_Height;
    p.Fill(0, 0, p.m_Width, p.m_Height, kSky);
    p.Fill(0, static_cast<int>(h * 0.75), p.m_Width, p.m_Height, kGrey);
    p.Fill(static_cast<int>(w * 0.2), static_cast<int>(h * 0.22), static_cast<int>(w * 0.8), static_cast<int>(h * 0.34), kStone);
    for (int i = 0; i < 6; ++i) {
        // The columns begin at 0.22 of the width and the last ends at 0.78, inside the beam above
        // them, which runs from 0.2 to 0.8.
        const int x = static_cast<int>(w * (0.22 + 0.105 * i));
        // The minimum of 2 matters in the review bar: 0.035 of 56 pixels would be cut down to a
        // single one.
        p.Fill(x, static_cast<int>(h * 0.34), x + std::max(2, static_cast<int>(w * 0.035)), static_cast<int>(h * 0.75), kStone);
    }
    Ellipse(p, w * 0.5, h * 0.16, w * 0.06, h * 0.07, Colour{64, 96, 64}); // the quadriga
    for (int row = 0; row < 3; ++row) {
        const double y = h * (0.66 + 0.08 * row);
        // One zigzag is eight pixels long, three up and three down, at any picture size, so a
        // wider picture gets more of them. The comma makes both strokes the body of the loop.
        for (double x = 0; x < w; x += 8) Line(p, x, y, x + 4, y - 3, kDark), Line(p, x + 4, y - 3, x + 8, y, kDark);
    }
    // The posts stand a sixth of the width apart and are painted over the wire.
    for (double x = 4; x < w; x += w / 6) Line(p, x, h * 0.60, x, h * 0.95, kDark, 2);
    p.Frame(0, 0, p.m_Width, p.m_Height, kInk);
}

// Two strands wound round each other, with the rungs between them.
void Helix(Picture& p) {
    const double w = p.m_Width, h = p.m_Height;
    p.Fill(0, 0, p.m_Width, p.m_Height, Colour{236, 232, 220});
    for (int x = 4; x < p.m_Width - 4; ++x) {
        // One full turn takes 0.45 of the width: 90 pixels in a picture of 200, a little over two
        // turns from side to side.
        const double phase = x * 6.2832 / (w * 0.45);
        // The second strand is the first mirrored at the middle line, which is the same wave half
        // a turn on.
        const double y1 = h * 0.5 + std::sin(phase) * h * 0.32, y2 = h * 0.5 - std::sin(phase) * h * 0.32;
        // A rung in every seventh column, red and blue by turns. It is drawn before the strands'
        // dots of its column, so they cover its ends.
        if (x % 7 == 0) Line(p, x, y1, x, y2, (x / 7) % 2 ? kRed : Colour{0, 0, 160}, 2);
        // The cosine stands for depth: the strand in front is dark and the other grey, and they
        // change places every half turn.
        const bool front = std::cos(phase) > 0;
        Ellipse(p, x, y1, 2, 2, front ? kDark : kGrey);
        Ellipse(p, x, y2, 2, 2, front ? kGrey : kDark);
    }
    p.Frame(0, 0, p.m_Width, p.m_Height, kInk);
}

// The lunar module on a grey plain, the Earth in a black sky.
void Moon(Picture& p) {
    const double w = p.m_Width, h = p.m_Height;
    p.Fill(0, 0, p.m_Width, p.m_Height, kInk);
    for (int i = 0; i < 30; ++i) {
        // Multiples taken modulo the size scatter the stars without a random source, so each
        // drawing of one size is the same. The modulus for y may not be 0, hence the minimum of 1;
        // the width has to be at least 1 by itself. Stars stay in the upper 0.6, clear of the
        // ground at 0.7.
        const int x = (i * 37) % p.m_Width, y = (i * 53) % std::max(1, static_cast<int>(h * 0.6));
        p.Fill(x, y, x + 1, y + 1, kWhite);
    }
    Ellipse(p, w * 0.8, h * 0.22, w * 0.07, w * 0.07, Colour{40, 96, 200});
    Ellipse(p, w * 0.78, h * 0.20, w * 0.03, w * 0.025, Colour{232, 232, 232});
    p.Fill(0, static_cast<int>(h * 0.7), p.m_Width, p.m_Height, Colour{150, 150, 150});
    Ellipse(p, w * 0.2, h * 0.86, w * 0.08, h * 0.04, Colour{110, 110, 110});
    Ellipse(p, w * 0.7, h * 0.92, w * 0.05, h * 0.03, Colour{110, 110, 110});
    // The middle of the module's base. The body, the legs and the flag are all offsets from this
    // point and move with it; the feet end at 0.76 of the height, below the horizon at 0.7, so the
    // module stands on the plain.
    const double mx = w * 0.42, my = h * 0.66;
    p.Fill(static_cast<int>(mx - w * 0.08), static_cast<int>(my - h * 0.14), static_cast<int>(mx + w * 0.08),
           static_cast<int>(my), Colour{224, 176, 0});
    p.Fill(static_cast<int>(mx - w * 0.05), static_cast<int>(my - h * 0.28), static_cast<int>(mx + w * 0.05),
           static_cast<int>(my - h * 0.14), Colour{200, 200, 200});
    Line(p, mx - w * 0.08, my, mx - w * 0.13, my + h * 0.1, Colour{200, 200, 200}, 2);
    Line(p, mx + w * 0.08, my, mx + w * 0.13, my + h * 0.1, Colour{200, 200, 200}, 2);
    Line(p, mx + w * 0.2, my - h * 0.2, mx + w * 0.2, my + h * 0.08, kWhite);
    p.Fill(static_cast<int>(mx + w * 0.2), static_cast<int>(my - h * 0.2), static_cast<int>(mx + w * 0.28),
           static_cast<int>(my - h * 0.13), Colour{200, 0, 0}); // the flag
    p.Frame(0, 0, p.m_Width, p.m_Height, kGrey);
}

// A runner on the last bend of a cinder track.
void Track(Picture& p) {
    const double w = p.m_Width, h = p.m_Height;
    p.Fill(0, 0, p.m_Width, p.m_Height, kSky);
    p.Fill(0, static_cast<int>(h * 0.45), p.m_Width, p.m_Height, kGrass);
    Ellipse(p, w * 0.5, h * 1.1, w * 0.75, h * 0.6, Colour{168, 88, 56});
    Ellipse(p, w * 0.5, h * 1.15, w * 0.55, h * 0.45, kGrass);
    for (int i = 0; i < 3; ++i) Ellipse(p, w * 0.5, h * 1.1, w * (0.62 + 0.045 * i), h * (0.5 + 0.035 * i), Colour{168, 88, 56});
    // These two are the runner's place, not radii as in Ellipse: head, body and limbs are offsets
    // from them, so changing them moves the whole figure.
    const double rx = w * 0.3, ry = h * 0.62;
    Ellipse(p, rx, ry - h * 0.22, h * 0.05 + 1, h * 0.05 + 1, kSkin);
    Line(p, rx, ry - h * 0.17, rx + w * 0.02, ry, kWhite, 3);
    Line(p, rx + w * 0.02, ry, rx - w * 0.04, ry + h * 0.12, kSkin, 2);
    Line(p, rx + w * 0.02, ry, rx + w * 0.07, ry + h * 0.1, kSkin, 2);
    Line(p, rx, ry - h * 0.14, rx + w * 0.06, ry - h * 0.08, kSkin, 2);
    Line(p, w * 0.75, h * 0.4, w * 0.75, h * 0.75, kWhite, 2); // the finishing post
    p.Fill(static_cast<int>(w * 0.70), static_cast<int>(h * 0.15), static_cast<int>(w * 0.95), static_cast<int>(h * 0.35), kStone);
    p.Frame(0, 0, p.m_Width, p.m_Height, kInk);
}

// A stadium of two towers, its stands full and its pitch striped.
void Stadium(Picture& p) {
    const double w = p.m_Width, h = p.m_Height;
    p.Fill(0, 0, p.m_Width, p.m_Height, kSky);
    p.Fill(0, static_cast<int>(h * 0.3), p.m_Width, static_cast<int>(h * 0.62), Colour{96, 80, 80});
    // The crowd is a grid of single pixels, each odd row shifted by two. One in three is red: in
    // row 30 the pixels at x 0 and 12 are red, those at 4 and 8 white.
    for (int y = static_cast<int>(h * 0.32); y < h * 0.6; y += 3)
        for (int x = (y % 2) * 2; x < p.m_Width; x += 4)
            p.Fill(x, y, x + 1, y + 1, (x + y) % 3 ? kWhite : kRed);
    // Eight stripes of 0.0475 fill the height from 0.62 to 1. A stripe's lower edge is computed
    // just as the next one's upper edge, so rounding leaves no gap between them.
    for (int i = 0; i < 8; ++i)
        p.Fill(0, static_cast<int>(h * (0.62 + 0.0475 * i)), p.m_Width, static_cast<int>(h * (0.62 + 0.0475 * (i + 1))),
               i % 2 ? kGrass : Colour{96, 168, 80});
    // The towers end at 0.32 of the height, a little below the top of the stands at 0.3, and are
    // painted later to stand in front of them.
    for (double tx : {0.38, 0.62}) {
        p.Fill(static_cast<int>(w * tx - w * 0.03), static_cast<int>(h * 0.08), static_cast<int>(w * tx + w * 0.03),
               static_cast<int>(h * 0.32), kWhite);
        Ellipse(p, w * tx, h * 0.08, w * 0.03, h * 0.05, kWhite);
    }
    Line(p, w * 0.5, h * 0.62, w * 0.5, h, kWhite);
    p.Frame(0, 0, p.m_Width, p.m_Height, kInk);
}

// Fireworks over a river at night: bursts of rays, their lights on the water.
void Fireworks(Picture& p) {
    const double w = p.m_Width, h = p.m_Height;
    p.Fill(0, 0, p.m_Width, p.m_Height, Colour{16, 24, 64});
    p.Fill(0, static_cast<int>(h * 0.75), p.m_Width, p.m_Height, Colour{24, 40, 96});
    const Colour lights[] = {{255, 220, 64}, {255, 96, 96}, {128, 255, 160}};
    const double bursts[][3] = {{0.25, 0.3, 0.18}, {0.55, 0.22, 0.22}, {0.8, 0.4, 0.14}};
    for (int b = 0; b < 3; ++b) {
        // The table gives each burst's centre and size. The size is taken from the height in both
        // directions, which keeps the burst round: 0.18 becomes a radius of 0.288 of the height.
        const double cx = w * bursts[b][0], cy = h * bursts[b][1], r = h * bursts[b][2] * 1.6;
        for (int i = 0; i < 12; ++i) {
            const double a = i * 3.14159265 / 6;
            // Twelve rays, 30 degrees apart, begin at 0.3 of the radius so that the middle of the
            // burst stays dark.
            Line(p, cx + std::cos(a) * r * 0.3, cy + std::sin(a) * r * 0.3, cx + std::cos(a) * r, cy + std::sin(a) * r, lights[b]);
        }
        // The reflection lies straight below its burst, in the same colour, two pixels on and two
        // off.
        Line(p, cx, h * 0.8, cx, h * 0.95, lights[b], 1, 2);
    }
    // The dark bank comes last because it covers the line where sky and water meet at 0.75.
    p.Fill(0, static_cast<int>(h * 0.72), p.m_Width, static_cast<int>(h * 0.76), kDark);
    p.Frame(0, 0, p.m_Width, p.m_Height, kInk);
}

// A clock face at midnight on a brick tower.
void Clock(Picture& p) {
    const double w = p.m_Width, h = p.m_Height, r = h * 0.36;
    p.Fill(0, 0, p.m_Width, p.m_Height, kSky);
    p.Fill(static_cast<int>(w * 0.5 - r * 1.3), 0, static_cast<int>(w * 0.5 + r * 1.3), p.m_Height, Colour{160, 96, 72});
    Ellipse(p, w * 0.5, h * 0.5, r, r, kWhite);
    for (int i = 0; i < 12; ++i) {
        const double a = i * 3.14159265 / 6;
        // The twelve marks run from 0.8 to 0.95 of the radius and so stay inside the white face.
        Line(p, w * 0.5 + std::cos(a) * r * 0.8, h * 0.5 + std::sin(a) * r * 0.8, w * 0.5 + std::cos(a) * r * 0.95,
             h * 0.5 + std::sin(a) * r * 0.95, kInk);
    }
    // At midnight both hands point straight up, so they overlap. The short one is thicker and set
    // one pixel to the right, which lets it show beside the long one.
    Line(p, w * 0.5, h * 0.5, w * 0.5, h * 0.5 - r * 0.8, kInk, 2);
    Line(p, w * 0.5 + 1, h * 0.5, w * 0.5 + 1, h * 0.5 - r * 0.55, kInk, 3);
    p.Frame(0, 0, p.m_Width, p.m_Height, kInk);
}

// A liner of four funnels on a dark sea, an iceberg ahead.
void Liner(Picture& p) {
    const double w = p.m_Width, h = p.m_Height;
    p.Fill(0, 0, p.m_Width, p.m_Height, Colour{40, 48, 88});
    // The stars are scattered as in Moon, here over the upper half. Each place is computed twice
    // because Fill wants both corners.
    for (int i = 0; i < 12; ++i) p.Fill((i * 29) % p.m_Width, (i * 17) % std::max(1, static_cast<int>(h * 0.5)),
                                        (i * 29) % p.m_Width + 1, (i * 17) % std::max(1, static_cast<int>(h * 0.5)) + 1, kWhite);
    p.Fill(0, static_cast<int>(h * 0.7), p.m_Width, p.m_Height, Colour{16, 24, 56});
    p.Fill(static_cast<int>(w * 0.1), static_cast<int>(h * 0.55), static_cast<int>(w * 0.7), static_cast<int>(h * 0.72), kDark);
    // The white decks reach down to 0.56, just past the top of the hull at 0.55, so rounding
    // cannot open a gap between them.
    p.Fill(static_cast<int>(w * 0.14), static_cast<int>(h * 0.5), static_cast<int>(w * 0.66), static_cast<int>(h * 0.56), kWhite);
    for (int i = 0; i < 4; ++i) {
        const int x = static_cast<int>(w * (0.2 + 0.11 * i));
        p.Fill(x, static_cast<int>(h * 0.3), x + std::max(2, static_cast<int>(w * 0.06)), static_cast<int>(h * 0.5), Colour{224, 176, 0});
        // The black top is painted over the upper part of the funnel, with the same left and right
        // edges.
        p.Fill(x, static_cast<int>(h * 0.3), x + std::max(2, static_cast<int>(w * 0.06)), static_cast<int>(h * 0.35), kDark);
    }
    for (int y = 0; y < static_cast<int>(h * 0.4); ++y)
        Line(p, w * 0.85 - y * 0.35, h * 0.72 - y, w * 0.85 + y * 0.2, h * 0.72 - y, Colour{220, 235, 245});
    p.Frame(0, 0, p.m_Width, p.m_Height, kInk);
}

// A monoplane over the clouds.
void Plane(Picture& p) {
    const double w = p.m_Width, h = p.m_Height;
    p.Fill(0, 0, p.m_Width, p.m_Height, kSky);
    // The clouds span 0.04 to 0.36, 0.34 to 0.66 and 0.64 to 0.96 of the width; their slight
    // overlap joins them into one bank.
    for (double cx : {0.2, 0.5, 0.8}) Ellipse(p, w * cx, h * 0.85, w * 0.16, h * 0.12, kWhite);
    Ellipse(p, w * 0.5, h * 0.45, w * 0.3, h * 0.07, Colour{176, 176, 184});       // the fuselage
    p.Fill(static_cast<int>(w * 0.38), static_cast<int>(h * 0.32), static_cast<int>(w * 0.58), static_cast<int>(h * 0.38), kGrey);
    Line(p, w * 0.22, h * 0.45, w * 0.16, h * 0.3, Colour{176, 176, 184}, 3);       // the tail
    Line(p, w * 0.8, h * 0.3, w * 0.8, h * 0.6, kDark, 2);                          // the propeller
    p.Frame(0, 0, p.m_Width, p.m_Height, kInk);
}

// The emblems of the sections: a globe, a flask, a laurel wreath round a ball; and an open book for the
// review's end.
void Emblem(Picture& p, int section, double cx, double cy, double r) {
    // Sections 0 to 2 have emblems of their own. Any other number, the late news' 13 among them,
    // gets the book.
    switch (section) {
    case 0:
        Ellipse(p, cx, cy, r, r, kSea);
        Ellipse(p, cx - r * 0.3, cy - r * 0.2, r * 0.35, r * 0.45, kGrass);
        Ellipse(p, cx + r * 0.35, cy + r * 0.3, r * 0.3, r * 0.3, kGrass);
        Line(p, cx - r, cy, cx + r, cy, kInk);
        Line(p, cx, cy - r, cx, cy + r, kInk);
        break;
    case 1:
        // The flask's body is a stack of lines, each 0.6 pixel wider on either side than the one
        // above. From y beyond 0.6 of r, which is just below cy, the lines are the liquid's
        // colour.
        for (int y = 0; y < static_cast<int>(r * 1.4); ++y)
            Line(p, cx - y * 0.6, cy - r * 0.6 + y, cx + y * 0.6, cy - r * 0.6 + y, y > r * 0.6 ? Colour{0, 160, 160} : kWhite);
        p.Fill(static_cast<int>(cx - r * 0.2), static_cast<int>(cy - r), static_cast<int>(cx + r * 0.2),
               static_cast<int>(cy - r * 0.6), kWhite);
        // The outline ends at 0.84 of r because the body's last line is about 0.6 times 1.4 r wide
        // on each side. Change one and the other has to follow.
        Line(p, cx - r * 0.2, cy - r, cx - r * 0.84, cy + r * 0.8, kInk);
        Line(p, cx + r * 0.2, cy - r, cx + r * 0.84, cy + r * 0.8, kInk);
        break;
    case 2:
        for (int i = 0; i < 10; ++i) {
            // Ten leaves from 0.6 to 5.1 radians leave the wreath open over the remaining 1.8 or
            // so.
            const double a = 0.6 + i * 0.5;
            Ellipse(p, cx + std::cos(a) * r * 0.9, cy + std::sin(a) * r * 0.9, r * 0.18, r * 0.1, kGrass);
        }
        Ellipse(p, cx, cy, r * 0.5, r * 0.5, kWhite);
        Ellipse(p, cx, cy, r * 0.15, r * 0.15, kInk);
        break;
    default:
        // The pages stop one pixel short of the middle on either side, and the ground that shows
        // between them makes the spine.
        p.Fill(static_cast<int>(cx - r), static_cast<int>(cy - r * 0.6), static_cast<int>(cx - 1), static_cast<int>(cy + r * 0.6), kWhite);
        p.Fill(static_cast<int>(cx + 1), static_cast<int>(cy - r * 0.6), static_cast<int>(cx + r), static_cast<int>(cy + r * 0.6), kWhite);
        for (int i = 0; i < 4; ++i) {
            const int y = static_cast<int>(cy - r * 0.4 + i * r * 0.25);
            p.Fill(static_cast<int>(cx - r * 0.8), y, static_cast<int>(cx - r * 0.2), y + 1, kGrey);
            p.Fill(static_cast<int>(cx + r * 0.2), y, static_cast<int>(cx + r * 0.8), y + 1, kGrey);
        }
    }
}

} // namespace

// The cases follow the order of the stories' table, so rows moved there need their cases moved
// here. Story 10 has no case of its own and gets the clock by default, as would any number beyond
// it.
Picture NewsStoryPicture(int story, int w, int h) {
    Picture p(w, h, kCream);
    switch (story) {
    case 0: Map(p, 0); break;
    case 1: Map(p, 1); break;
    case 2: Gate(p); break;
    case 3: Portrait(p, 0); break;
    case 4: Helix(p); break;
    case 5: Moon(p); break;
    case 6: Portrait(p, 1); break;
    case 7: Track(p); break;
    case 8: Stadium(p); break;
    case 9: Fireworks(p); break;
    default: Clock(p); break;
    }
    return p;
}

// The order is that of the news extra's texts. The third picture is the same laboratory portrait
// as story 3's.
Picture NewsExtraPicture(int i, int w, int h) {
    Picture p(w, h, kCream);
    if (i == 0) Liner(p);
    else if (i == 1) Plane(p);
    else Portrait(p, 0);
    return p;
}

// The section's emblem and its name in the newspaper's face; the review's end for a section without
// stories. The late news, the last pages of the review, share the end's emblem.
Picture NewsSectionPicture(int section, int w, int h) {
    Picture p(w, h, kCream);
    p.Frame(0, 0, w, h, kInk);
    p.Fill(4, 4, w - 4, 6, kInk);
    p.Fill(4, h - 6, w - 4, h - 4, kInk);
    // The emblem sits in a square of the picture's height at the left end; the name gets the rest.
    Emblem(p, section, h * 0.5, h * 0.5, h * 0.3);
    // An unknown section has an empty name, not a null one, so its first character can be read
    // safely as the test.
    const char* name = *NewsSectionName(section) ? NewsSectionName(section) : "End of the review";
    std::string text(name);
    const std::size_t amp = text.find("&amp;");
    // The names are stored as markup, but Letter draws plain characters, so the five characters of
    // the entity become one ampersand. Only the first in a name is replaced.
    if (amp != std::string::npos) text = text.substr(0, amp) + "&" + text.substr(amp + 5);
    // A long name on two lines, broken at its last blank.
    const std::size_t blank = text.size() > 12 ? text.rfind(' ') : std::string::npos;
    // A name of 13 characters or more is split, so World Affairs takes two lines while Late news
    // stays on one. A long name without a blank also lands here, on one line.
    if (blank == std::string::npos) {
        // The middle of the space right of the emblem's square: in a picture 150 wide and 42 high,
        // 96.
        Letter(p, text, "Times New Roman", 15, true, (h + w) / 2, h / 2 + 5, kInk);
    } else {
        Letter(p, text.substr(0, blank), "Times New Roman", 13, true, (h + w) / 2, h / 2 - 2, kInk);
        Letter(p, text.substr(blank + 1), "Times New Roman", 13, true, (h + w) / 2, h / 2 + 13, kInk);
    }
    return p;
}

// The periods' ruler: a framed cell a period, its name in the middle.
Picture NewsPeriodRuler(int w, int h) {
    Picture p(w, h, kCream);
    // Rounded down, so up to two pixels may be left over at the right. The screen's ruler is 450
    // wide and divides evenly into 150 a cell, the width kNewsPeriodWidth also gives.
    const int cell = w / kNewsPeriods;
    for (int i = 0; i < kNewsPeriods; ++i) {
        p.Frame(i * cell, 0, (i + 1) * cell, h, kGrey);
        Letter(p, NewsPeriodName(i), "Arial", 10, false, i * cell + cell / 2, h - 3, kInk);
    }
    return p;
}

// Cream paper: a heavy rule under the section's name, a column rule before the right-hand column, the
// news extra's frame and heading, and a rule over the review bar.
Picture NewsPaper() {
    // The numbers below are places in the content panel and have to stay in step with the areas in
    // the header.
    Picture p(kContentWidth, 370, kCream);
    p.Fill(8, 31, kContentWidth - 8, 34, kInk);
    p.Fill(8, 35, kContentWidth - 8, 36, kInk);
    // Stands between the story's scroll bar, which begins at 314, and the right-hand column at
    // 344.
    p.Fill(337, 40, 338, 294, kInk);
    // Encloses the extra's text, from 54 to 128, and its buttons, from 132 to 168.
    p.Frame(340, 38, kContentWidth - 6, 176, kGrey);
    Letter(p, "IN THE NEWS", "Times New Roman", 12, true, 422, 51, kInk);
    p.Fill(8, 297, kContentWidth - 8, 299, kInk);
    return p;
}

} // namespace sampletitle
