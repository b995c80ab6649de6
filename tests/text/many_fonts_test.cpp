/*
 * Builds two markup strings, renders each twice into an offscreen 8-bit slate, and compares the
 * copied pixels. The font table is emptied before each case, so the first rendering has to fill it
 * and the second runs with it already filled. Around the first rendering the test also checks how
 * many fonts were added and how much memory is held.
 */
#include "allocation_probe.h"
#include "graphics/display_host.h"
#include "graphics/font.h"
#include "graphics/offscreen_slate.h"
#include "program_palette_host.h"
#include "text/text.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// Markup that asks for thousands of distinct fonts, laid out and drawn with the real faces: each font
// takes its measures and the glyphs it draws, and no face or size of its own.
namespace {

class ManyFontsTest : public ::testing::Test {
protected:
    void SetUp() override { SetDisplayHost(&m_Host); }
    void TearDown() override { SetDisplayHost(nullptr); }
    testsupport::ProgramPaletteHost m_Host;
};

std::vector<u8> Pixels(QVCOffscreenSlate& s, i32 w, i32 h) {
    const QVCDibHandle dib = s.GetBitmap();
    const u8* bits = static_cast<const u8*>(dib.m_Bits);
    // Rows are padded to a multiple of four bytes, so a width of 401 would step 404; only the
    // first w bytes are copied, keeping padding out of comparisons.
    const std::size_t stride = static_cast<std::size_t>((w + 3) & ~3);
    std::vector<u8> out;
    for (i32 y = 0; y < h; ++y) {
        // Output is top row first: in a bottom-up bitmap of height 300, y = 0 reads stored row
        // 299.
        const u8* row = bits + static_cast<std::size_t>(dib.m_TopDown ? y : h - 1 - y) * stride;
        out.insert(out.end(), row, row + w);
    }
    return out;
}

// The text laid out in a column and drawn into a slate.
std::vector<u8> Drawn(const std::string& markup) {
    constexpr i32 kWidth = 400, kHeight = 300;
    QVCText text(markup.c_str(), QVCText::kMarkup, kWidth, 1 << 26, 1, 16);
    EXPECT_EQ(text.m_Status, 1);
    QVCOffscreenSlate slate(kWidth, kHeight);
    const QVCRect all(0, 0, kWidth, kHeight);
    slate.FillRect(&all, QVCColour(255, 255, 255));
    text.Draw(&slate, 0, 0);
    return Pixels(slate, kWidth, kHeight);
}

TEST_F(ManyFontsTest, ThousandsOfDistinctFontsTakeLittleRoomAndDrawAlikeTwice) {
    if (!testsupport::AllocationProbe::Available()) GTEST_SKIP() << "needs the sanitizer's allocator";
    // Widths run 500 to 1090 and weights 100 to 933, giving 60 * 50 = 3,000 different pairs.
    std::string weightsAndWidths = "\\[h\\|12\\]";
    for (int width = 0; width < 60; ++width)
        for (int weight = 0; weight < 50; ++weight)
            weightsAndWidths += "\\[wi\\|" + std::to_string(500 + width * 10) + "\\]\\[w\\|" +
                                std::to_string(100 + weight * 17) + "\\]" + static_cast<char>('a' + weight % 26);
    std::string sizes;
    for (int size = 1; size <= 3000; ++size)
        sizes += "\\[h\\|" + std::to_string(size) + "\\]" + static_cast<char>('a' + size % 26);
    const struct {
        const char* name;
        // A reference, so both strings must outlive the table.
        const std::string& markup;
    } kCases[] = {{"3,000 weights and widths at 12 points", weightsAndWidths}, {"3,000 sizes from 1 point", sizes}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        DestroyFontTable();
        const u16 fontsBefore = GetFontTable().GetCount();
        std::vector<u8> first, second;
        const std::size_t held = testsupport::AllocationProbe::HeldAfter([&] { first = Drawn(c.markup); });
        EXPECT_GE(GetFontTable().GetCount() - fontsBefore, 2900);
        // 64 MiB across 3,000 fonts allows roughly 22 KB each.
        EXPECT_LE(held, std::size_t{64} << 20);
        second = Drawn(c.markup);
        EXPECT_EQ(first, second);
        // Without this, two equally blank pictures would pass.
        EXPECT_NE(first, Drawn(""));
    }
    DestroyFontTable();
}

} // namespace
