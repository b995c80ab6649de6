#pragma once

// The sample title's illustrations, drawn here as a newspaper prints its photographs and maps: scenes in
// greys, a map in a few flat colours. Each is drawn to the size asked for, framed in ink.

#include "sample_common.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sampletitle {

// A grey of the level (clamped to 0-255).
Colour Grey(int v);
// A small repeatable sequence, so that the same picture is drawn on every run.
struct Dice {
    std::uint32_t m_State;
    int Next(int n); // 0 to n - 1
};

// Shapes on a picture, clipped to it: a pixel, a line of a width, a filled disc and ellipse, a filled polygon (even-odd)
// and a vertical blend between two colours.
void Dot(Picture& p, int x, int y, Colour c);
void DrawLine(Picture& p, int x0, int y0, int x1, int y1, int width, Colour c);
void FillEllipse(Picture& p, int cx, int cy, int rx, int ry, Colour c);
void FillPolygon(Picture& p, const std::vector<std::pair<int, int>>& points, Colour c);
void FillBlend(Picture& p, int l, int t, int r, int b, Colour top, Colour bottom);

// A suspension bridge across a harbour at dusk, a tram on its deck.
Picture HarbourBridge(int w, int h);
// A map of coasts and islands, with a graticule and the towns marked.
Picture CoastMap(int w, int h);
// A domed observatory on a hill under the night sky, its telescope out of the slot.
Picture Observatory(int w, int h);
// A football ground seen from the stand: the pitch, its lines and the players.
Picture FootballGround(int w, int h);
// A head-and-shoulders portrait; the variant changes the hair, the collar and the light.
Picture Portrait(int w, int h, int variant);
// Ferries at a quay, the town behind.
Picture QuayScene(int w, int h);

// A section page's heading on its paper: the section's name in the title's serif face between rules and the
// story's headline under them. A cross-reference, when there is one, stands framed in its area at the left.
Picture SectionHeading(int w, int h, Colour paper, const std::string& section, const std::string& headline,
                       const std::string& reference = "", const Area& referenceArea = {});
// A picture's caption: a line in the serif face on the paper, over a hairline.
Picture CaptionLine(int w, int h, Colour paper, const std::string& caption);

} // namespace sampletitle
