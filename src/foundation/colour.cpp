/*
 * Turns a standard colour number into its three channel bytes by table lookup; a number outside
 * the table leaves the channels at zero.
 */
#include "foundation/colour.h"

namespace {
constexpr u8 kStandard[8][3] = {
    {0, 0, 0}, {252, 243, 5}, {242, 8, 133}, {221, 9, 7}, {2, 171, 235}, {0, 101, 18}, {0, 0, 212}, {255, 255, 255},
};
} // namespace

QVCColour::QVCColour(int standardIndex) {
    if (standardIndex < 0 || standardIndex > 7) return; // black
    red = kStandard[standardIndex][0];
    green = kStandard[standardIndex][1];
    blue = kStandard[standardIndex][2];
}
