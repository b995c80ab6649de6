/*
 * Checks the tables that turn each palette index into the index of a transformed colour. Map
 * builds a block for one mode and copies its entries out, and Nearest turns an expected colour
 * into an index of the same palette. Results are therefore compared as indexes, so two colours
 * with the same nearest entry count as equal.
 */
#include "graphics/palette_map.h"
#include "graphics_fixture.h"

#include <gtest/gtest.h>

namespace {

class PaletteMapTest : public graphics_test::GraphicsTest {
protected:
    // The map of one mode, read from its block.
    std::vector<u16> Map(u16 mode, plat::ColourRef colour, plat::ColourRef second, const u16* map = nullptr) {
        const plat::MemoryHandle block = MakePaletteMapDIB(m_Host.m_Palette, map, mode, colour, second);
        EXPECT_NE(block, nullptr);
        // EXPECT lets the function go on, so a null block has to return here, before it is locked.
        // The empty result then fails the caller's size check in the mode test.
        if (block == nullptr) return {};
        EXPECT_EQ(plat::GlobalSize(block), 556u);
        const auto* bytes = static_cast<const u8*>(plat::GlobalLock(block));
        const auto* entries = reinterpret_cast<const u16*>(bytes + 40);
        // The entries are copied because the pointer is no longer valid once the block is unlocked
        // and freed.
        std::vector<u16> out(entries, entries + 256);
        plat::GlobalUnlock(block);
        plat::GlobalFree(block);
        return out;
    }
    u16 Nearest(u8 r, u8 g, u8 b) const {
        return static_cast<u16>(plat::GetNearestPaletteIndex(m_Host.m_Palette, plat::Rgb(r, g, b)));
    }
};

// The expected values can be worked out by hand. Multiply gives green 150 * 128 / 255 = 75;
// lighten gives blue 128 + 127 * 200 / 255 = 227; scale gives blue 128 * 100 / 255 = 50. Lighten
// above stretches what exceeds the second luminance: (128 - 100) * 255 / 155 = 46. Fractions are
// dropped.
TEST_F(PaletteMapTest, EveryModeTransformsTheColour) {
    // Entry 100 of the test palette is (100, 150, 88), of luminance 128.
    struct Case {
        u16 mode;
        plat::ColourRef colour, second;
        u8 r, g, b; // the transformed colour
    } cases[] = {
        {kMapUnchanged, 0, 0, 100, 150, 88},
        {kMapMultiply, plat::Rgb(255, 128, 0), 0, 100, 75, 0},
        {kMapMultiplyKeepWhite, plat::Rgb(255, 128, 0), 0, 100, 75, 0},
        {kMapLighten, plat::Rgb(0, 0, 200), 0, 128, 128, 227},
        {kMapLightenKeepWhite, plat::Rgb(0, 0, 200), 0, 128, 128, 227},
        {kMapFlat, plat::Rgb(10, 20, 30), 0, 10, 20, 30},
        {kMapGrey, 0, 0, 128, 128, 128},
        {kMapLightenAbove, 0, plat::Rgb(100, 100, 100), 46, 46, 46},
        {kMapGreyAtLeast, plat::Rgb(200, 200, 200), 0, 200, 200, 200},
        {kMapScale, plat::Rgb(255, 0, 100), 0, 128, 0, 50},
        {kMapInactiveGrey, 0, 0, 96, 96, 96},
    };
    for (const Case& c : cases) {
        const std::vector<u16> m = Map(c.mode, c.colour, c.second);
        ASSERT_EQ(m.size(), 256u);
        EXPECT_EQ(m[100], Nearest(c.r, c.g, c.b)) << c.mode;
    }
}

TEST_F(PaletteMapTest, WhiteAndStaticEntries) {
    // Explicit entries are read as the system colours they name: 255 is white, 0 black.
    const std::vector<u16> grey = Map(kMapInactiveGrey, 0, 0);
    EXPECT_EQ(grey[255], Nearest(170, 170, 170));
    EXPECT_EQ(grey[0], 0);
    // White has to keep its own index in these modes, even where the flat mode gives other entries
    // one dark colour.
    for (u16 mode : {kMapMultiplyKeepWhite, kMapLightenKeepWhite, kMapFlat, kMapGrey, kMapLightenAbove,
                     kMapGreyAtLeast}) {
        EXPECT_EQ(Map(mode, plat::Rgb(9, 9, 9), 0)[255], 255) << mode;
    }
    // The second colour's luminance is held below 255.
    EXPECT_EQ(Map(kMapLightenAbove, 0, plat::Rgb(255, 255, 255))[255], 255);
    const std::vector<u16> same = Map(kMapUnchanged, 0, 0);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(same[i], i);
    // A map chooses the entries transformed.
    u16 reverse[256];
    for (int i = 0; i < 256; ++i)
        reverse[i] = static_cast<u16>(255 - i);
    // Position i takes palette entry reverse[i], and the unchanged mode keeps it, so the result
    // equals the map passed in.
    const std::vector<u16> turned = Map(kMapUnchanged, 0, 0, reverse);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(turned[i], 255 - i);
}

TEST_F(PaletteMapTest, FailuresGiveNoBlock) {
    // Mode 11 is refused with a valid palette, and a missing palette with a mode of 0, so each
    // failure is tested on its own.
    EXPECT_EQ(MakePaletteMapDIB(m_Host.m_Palette, nullptr, 11, 0, 0), nullptr);
    EXPECT_EQ(MakePaletteMapDIB(plat::kNoPalette, nullptr, 0, 0, 0), nullptr);
    u16 table[256] = {};
    // The table version fills the caller's buffer and reports by return value, 0 for failure and 1
    // for success.
    EXPECT_EQ(BuildPaletteMapTable(m_Host.m_Palette, 11, 0, 0, table), 0);
    EXPECT_EQ(BuildPaletteMapTable(m_Host.m_Palette, kMapGrey, 0, 0, table), 1);
    EXPECT_EQ(table[100], Nearest(128, 128, 128));
}

} // namespace
