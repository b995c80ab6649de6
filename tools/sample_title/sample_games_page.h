#pragma once

// The Games page's sprites, where they start and how they move, in the content panel's coordinates.

#include "sample_title.h"

#include <cstdint>
#include <utility>

namespace sampletitle {

struct GameSprite {
    std::int16_t m_Id; // the object id and the handle number
    int m_StartX, m_StartY, m_Width, m_Height;
    int m_SpeedX, m_SpeedY; // pixels a second
};

// The area the moving sprites keep to; below it the content panel's corner stays the page's colour.
inline constexpr Area kGamesArea{0, 0, 510, 360};
// The sea, along the bottom of that area: the boat keeps to it. Above it the harbour, its sky the page's
// colour, and on its quay the board that gives the regatta's name and the rule of the game.
inline constexpr Area kSea{0, 300, 510, 360};
inline constexpr Area kHarbour{0, 0, 510, 300};
inline constexpr Area kRuleBoard{8, 154, 250, 262};

// The kite flies a loop of path points (offsets from its start), one a frame.
inline constexpr GameSprite kKite{100, 60, 30, 40, 48, 0, 0};
inline constexpr int kKiteFrames = 8, kKiteMsPerFrame = 150;
inline constexpr std::pair<int, int> kKitePath[kKiteFrames] = {{0, 0},   {30, -12}, {80, -16}, {130, -12},
                                                               {160, 0}, {130, 12}, {80, 16},  {30, 12}};
inline std::pair<std::int32_t, std::int32_t> KitePathPoint(int frame) { return kKitePath[frame % kKiteFrames]; }
// Its two halves and the bows of its tail.
inline constexpr Colour kKiteColours[3] = {{128, 0, 128}, {0, 128, 128}, {128, 0, 0}};

// The ball and the boat bounce off their boundaries and off each other; a hit changes their colours.
inline constexpr GameSprite kBall{101, 20, 220, 32, 32, 90, 60};
inline constexpr GameSprite kBoat{102, 300, 312, 64, 40, -80, 0};
inline constexpr Colour kBallColour{255, 0, 0}, kHitBallColour{0, 255, 0};
inline constexpr Colour kBoatHull{128, 128, 128}, kBoatSail{255, 251, 240}, kHitBoatSail{255, 0, 255};
inline constexpr Colour kSeaColour{0, 0, 128}, kWaveColour{0, 255, 255};

// The sun can be dragged and thrown; it stops at the area's edges.
inline constexpr GameSprite kSun{103, 400, 40, 48, 48, 0, 0};
inline constexpr Colour kSunColour{255, 255, 0}, kSunRim{128, 128, 0};
// Each of these colours is found on the page only in its sprite's picture: the harbour is drawn in the page's
// colour, white, the two greys of the palette and ink.

// The sky where the title's idlers appear once the page has been left alone for half a second, one at a time,
// two seconds apart: the bird flies in from the left, the balloon rises from below, each for four seconds
// (its frames' loops), seen only inside the area. Their speeds move them a whole pixel a step.
inline constexpr Area kIdlerArea{40, 110, 480, 190};
inline constexpr int kIdlerFirstDelayMs = 500, kIdlerDelayMs = 2000, kIdlerPlayMs = 4000;
inline constexpr GameSprite kBird{120, 0, 20, 40, 20, 120, 0};     // start: the offset in the area
inline constexpr GameSprite kBalloon{121, 300, 0, 28, 40, 0, -20};
inline constexpr Colour kBirdColours[2] = {{0, 0, 255}, {166, 202, 240}};
inline constexpr Colour kBalloonColours[2] = {{0, 128, 0}, {160, 160, 164}};

} // namespace sampletitle
