#include "allocation_probe.h"
#include "text/antialias_font.h"
#include "text_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace text_test;
using testsupport::AllocationProbe;

namespace {

// A 1-bit bitmap from rows of '#' (set) and '.' (clear), rows padded to 32 bits as glyph bitmaps are.
struct Bitmap {
    explicit Bitmap(const std::vector<std::string>& rows) {
        height = static_cast<i32>(rows.size());
        width = height ? static_cast<i32>(rows[0].size()) : 0;
        pitch = (width + 31) / 32 * 4;
        bits.assign(static_cast<std::size_t>(pitch * height), 0);
        for (i32 y = 0; y < height; ++y)
            for (i32 x = 0; x < width; ++x)
                if (rows[y][x] == '#') bits[y * pitch + x / 8] |= static_cast<u8>(0x80 >> (x % 8));
    }
    i32 width = 0, height = 0, pitch = 0;
    std::vector<u8> bits;
};

QVCAntiAliasFont* AntiAliasFont(const char* kind, i32 em) {
    static const bool registered = (RegisterAntiAliasFont("aa_dit"), RegisterAntiAliasFont("aa_sup"),
                                    RegisterAntiAliasFont("aa_other"), true);
    (void)registered;
    QVCFontDesc d(QVCFontDesc::kTimesNewRoman, em, 400, 0);
    d.SetKindName(kind);
    return dynamic_cast<QVCAntiAliasFont*>(FindOrCreateFont(d));
}

TEST(AntiAliasTest, NeighbourRules) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        i32 x, y;
        u8 level;
    };
    const Case cases[] = {
        {"middle of a horizontal stroke", {"###"}, 1, 0, 15},
        {"middle of a vertical stroke", {"#", "#", "#"}, 0, 1, 15},
        {"end of a stroke", {"###"}, 0, 0, 13},
        {"lone pixel", {"...", ".#.", "..."}, 1, 1, 13},
        {"diagonal step", {"#..", ".#.", "..#"}, 1, 1, 11},
        {"other diagonal", {"..#", ".#.", "#.."}, 1, 1, 11},
        {"corner with many neighbours", {"###", "##.", "..."}, 1, 1, 9},
        {"corner of a block", {"##", "##"}, 0, 0, 13},
        {"clear pixel in a step", {"#..", ".#.", "..#"}, 1, 0, 2},
        {"clear pixel with only a horizontal neighbour", {"#.", ".."}, 1, 0, 0},
        {"clear pixel with only a diagonal neighbour", {"#.", ".."}, 1, 1, 0},
        {"clear pixel with five neighbours", {"###", "#.#", "..."}, 1, 1, 0},
        {"clear pixel with six neighbours", {"###", "#.#", "#.."}, 1, 1, 6},
        {"clear pixel beside the bitmap's edge", {"#", "."}, 0, 1, 0},
    };
    for (const Case& c : cases) {
        const Bitmap b(c.rows);
        std::vector<u8> levels(static_cast<std::size_t>(b.width * b.height), 99);
        SmoothBitmap(b.bits.data(), b.width, b.height, b.pitch, levels.data());
        EXPECT_EQ(levels[c.y * b.width + c.x], c.level) << c.name;
    }
}

TEST(AntiAliasTest, SupersampleCells) {
    struct Case {
        const char* name;
        i32 width, height, originY;
        i32 columns, rows;
        std::vector<u8> levels;
    };
    const Case cases[] = {
        // The baseline four rows from the top: whole cells.
        {"aligned", 8, 8, 4, 2, 2, {15, 15, 15, 15}},
        // Origin 6: the first group holds two rows, the last two.
        {"shortened first group", 8, 8, 6, 2, 3, {10, 10, 15, 15, 10, 10}},
        // Six columns: the second group has two of them.
        {"partial last column", 6, 4, 4, 2, 1, {15, 10}},
        // Below the baseline only.
        {"negative origin", 4, 4, -2, 1, 2, {10, 10}},
    };
    for (const Case& c : cases) {
        const Bitmap b(std::vector<std::string>(static_cast<std::size_t>(c.height), std::string(c.width, '#')));
        std::vector<u8> levels(c.levels.size() + 4, 99);
        i32 columns = 0, rows = 0;
        SupersampleBitmap(b.bits.data(), b.width, b.height, b.pitch, c.originY, levels.data(), &columns, &rows);
        EXPECT_EQ(columns, c.columns) << c.name;
        EXPECT_EQ(rows, c.rows) << c.name;
        EXPECT_EQ(SupersampledRows(c.height, c.originY), c.rows) << c.name;
        levels.resize(c.levels.size());
        EXPECT_EQ(levels, c.levels) << c.name;
    }
    // Every count of covered sub-pixels in one cell.
    for (int covered = 0; covered <= 16; ++covered) {
        std::vector<std::string> rows(4, "....");
        for (int i = 0; i < covered; ++i)
            rows[i / 4][i % 4] = '#';
        const Bitmap b(rows);
        u8 level = 99;
        SupersampleBitmap(b.bits.data(), 4, 4, b.pitch, 0, &level, nullptr, nullptr);
        EXPECT_EQ(level, SupersampleLevelTable[covered]) << covered;
    }
}

TEST(AntiAliasTest, ColourRampList) {
    FreeColourRamps();
    const auto count = [] {
        u32 n = 0;
        for (const QVCColourRamp* r = FirstColourRamp(); r; r = r->m_Next)
            ++n;
        return n;
    };
    const QVCColour white(255, 255, 255);
    QVCColourRamp* first = FindColourRamp(QVCColour(0, 0, 0), white, plat::kNoDc);
    ASSERT_NE(first, nullptr);
    // Shade 15 is the text colour, shade 0 fifteen sixteenths of the way to the background.
    EXPECT_EQ(first->m_Value[15], plat::Rgb(0, 0, 0));
    EXPECT_EQ(first->m_Value[0], plat::Rgb(239, 239, 239));
    EXPECT_EQ(first->m_Value[8], plat::Rgb(111, 111, 111));
    for (u8 i = 1; i < 8; ++i)
        FindColourRamp(QVCColour(i, 0, 0), white, plat::kNoDc);
    EXPECT_EQ(count(), 8u);
    // Found ramps keep their place: the first one made is still the last.
    EXPECT_EQ(FindColourRamp(QVCColour(0, 0, 0), white, plat::kNoDc), first);
    EXPECT_NE(FirstColourRamp(), first);
    // A ninth pair evicts the last ramp, even though it was just used, and goes first.
    const QVCColourRamp* ninth = FindColourRamp(QVCColour(9, 9, 9), white, plat::kNoDc);
    EXPECT_EQ(FirstColourRamp(), ninth);
    EXPECT_EQ(count(), 8u);
    bool blackLeft = false;
    for (const QVCColourRamp* r = FirstColourRamp(); r; r = r->m_Next)
        blackLeft |= r->m_Text == QVCColour(0, 0, 0);
    EXPECT_FALSE(blackLeft);
    FreeColourRamps();
    EXPECT_EQ(FirstColourRamp(), nullptr);
}

TEST(AntiAliasTest, FailedOutlineGivesEmptyGlyph) {
    // No context, so no outline: nothing to draw and no advance.
    for (QVCAntiAliasGlyph* glyph : {RenderSmoothedGlyph(plat::kNoDc, 'A'), RenderSupersampledGlyph(plat::kNoDc, 'A')}) {
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->m_Width, 0);
        EXPECT_EQ(glyph->m_Height, 0);
        EXPECT_EQ(glyph->m_Advance, 0);
        delete glyph;
    }
    QVCAntiAliasFont* font = AntiAliasFont("aa_sup", 12);
    ASSERT_NE(font, nullptr);
    QVCFontCoord width;
    font->GetTextExtent(&width, nullptr, plat::kNoDc, "ABC", 3);
    EXPECT_EQ(width.m_Whole, 0);
}

TEST(AntiAliasTest, KindsMakeAntiAliasFonts) {
    QVCAntiAliasFont* dit = AntiAliasFont("aa_dit", 13);
    QVCAntiAliasFont* sup = AntiAliasFont("aa_sup", 13);
    ASSERT_NE(dit, nullptr);
    ASSERT_NE(sup, nullptr);
    EXPECT_EQ(dit->GetMode(), QVCAntiAliasFont::kSmoothed);
    EXPECT_EQ(sup->GetMode(), QVCAntiAliasFont::kSupersampled);
    EXPECT_EQ(AntiAliasFont("aa_other", 13), nullptr);
    // Both measure as the face does: 7 a character at an em of 13.
    Canvas canvas(8, 8);
    for (QVCAntiAliasFont* font : {dit, sup}) {
        QVCFontCoord width;
        font->GetTextExtent(&width, canvas.Slate(), canvas.Slate()->GetDC(), "Hex", 3);
        EXPECT_EQ(width.m_Whole, 21) << font->GetMode();
    }
}

// The fixed-metric "H" at an em of 12 is a 5 x 10 box on the baseline; both kinds draw its inside in the
// text colour and leave the background alone.
TEST(AntiAliasTest, DrawsIntoEightAndDeepBitmapsWithinClip) {
    for (const char* kind : {"aa_dit", "aa_sup"}) {
        QVCAntiAliasFont* font = AntiAliasFont(kind, 12);
        ASSERT_NE(font, nullptr);
        Canvas canvas(30, 20);
        QVCSlate* slate = canvas.Slate();
        slate->GetDrawState()->SetFont(font);
        slate->GetDrawState()->SetTextColour(QVCColour(0, 0, 0));
        slate->GetDrawState()->SetBackColour(QVCColour(255, 255, 255));
        slate->DrawText(2, 14, "HH", 2);
        std::set<std::pair<i32, i32>> expected;
        AddBox(expected, 2, 4, 7, 14);
        AddBox(expected, 8, 4, 13, 14);
        const auto marked = canvas.Marked();
        // "aa_dit" draws the box's corners lighter, but it draws them.
        EXPECT_EQ(marked, expected) << kind;
        EXPECT_EQ(canvas.At(4, 8), canvas.At(10, 8)) << kind;

        // Clipped to the second letter's left half.
        Canvas clipped(30, 20);
        clipped.Slate()->GetDrawState()->SetFont(font);
        clipped.Slate()->GetDrawState()->SetClipRect(QVCRect(8, 0, 10, 20));
        clipped.Slate()->DrawText(2, 14, "HH", 2);
        std::set<std::pair<i32, i32>> inside;
        AddBox(inside, 8, 4, 10, 14);
        EXPECT_EQ(clipped.Marked(), inside) << kind;

        // A 24-bit bitmap gets colours, pixel by pixel, at the same places.
        QVCOffscreenSlate deep(nullptr, 30, 20, 1);
        ASSERT_TRUE(deep.IsValid());
        const QVCRect all(0, 0, 30, 20);
        deep.FillRect(&all, QVCColour(255, 255, 255));
        deep.GetDrawState()->SetFont(font);
        deep.GetDrawState()->SetTextColour(QVCColour(0, 0, 0));
        deep.GetDrawState()->SetBackColour(QVCColour(255, 255, 255));
        deep.DrawText(2, 14, "HH", 2);
        const QVCDibHandle dib = deep.GetBitmap();
        const auto* bits = static_cast<const u8*>(dib.m_Bits);
        std::set<std::pair<i32, i32>> deepMarked;
        for (i32 y = 0; y < 20; ++y)
            for (i32 x = 0; x < 30; ++x) {
                const u8* p = bits + static_cast<std::size_t>(dib.m_TopDown ? y : 19 - y) * ((30 * 3 + 3) & ~3) + x * 3;
                if (p[0] != 255 || p[1] != 255 || p[2] != 255) deepMarked.insert({x, y});
            }
        EXPECT_EQ(deepMarked, expected) << kind;
        const u8* middle = bits + static_cast<std::size_t>(dib.m_TopDown ? 8 : 11) * ((30 * 3 + 3) & ~3) + 4 * 3;
        EXPECT_EQ(middle[0] + middle[1] + middle[2], 0) << kind;
    }
}

TEST(AntiAliasTest, AFontThatNeverDrawsKeepsNoGlyphs) {
    if (!AllocationProbe::Available()) GTEST_SKIP() << "allocations cannot be seen in this build";
    ASSERT_NE(AntiAliasFont("aa_dit", 60), nullptr); // the first font of a face sets it up
    QVCAntiAliasFont* font = nullptr;
    const std::size_t largest = AllocationProbe::LargestDuring([&] { font = AntiAliasFont("aa_dit", 61); });
    ASSERT_NE(font, nullptr);
    EXPECT_LT(largest, std::size_t{1024});
}

// Letters drawn one at a time, each over the one before, on a slate an em square.
class LetterCanvas {
public:
    explicit LetterCanvas(QVCAntiAliasFont* font)
        : m_Font(font), m_Canvas(font->GetDesc().m_Size, font->GetDesc().m_Size) {
        m_Canvas.Slate()->GetDrawState()->SetFont(font);
    }
    void Draw(const std::string& letters) {
        const i32 em = m_Font->GetDesc().m_Size;
        for (char c : letters)
            m_Canvas.Slate()->DrawText(0, em - em / 5, &c, 1);
    }
    std::set<std::pair<i32, i32>> Marked() const { return m_Canvas.Marked(); }

private:
    QVCAntiAliasFont* m_Font;
    Canvas m_Canvas;
};

// The fixed-metric glyphs of an em of 180 are up to 89 x 144 levels: three fonts of every letter ask for
// more than the bound.
TEST(AntiAliasTest, KeptGlyphsStayWithinTheirBound) {
    if (!AllocationProbe::Available()) GTEST_SKIP() << "allocations cannot be seen in this build";
    std::string letters;
    for (int c = 0x21; c <= 0xFF; ++c)
        letters += static_cast<char>(c);
    QVCAntiAliasFont* first = AntiAliasFont("aa_dit", 180);
    ASSERT_NE(first, nullptr);
    LetterCanvas firstH(first);
    firstH.Draw("H");
    LetterCanvas(first).Draw(letters);
    for (i32 em : {181, 182}) {
        QVCAntiAliasFont* font = AntiAliasFont("aa_dit", em);
        ASSERT_NE(font, nullptr);
        LetterCanvas(font).Draw(letters);
        EXPECT_LE(AntiAliasGlyphBytes(), kMaxAntiAliasGlyphBytes) << em;
    }
    EXPECT_GT(AntiAliasGlyphBytes(), kMaxAntiAliasGlyphBytes / 2);

    // The last font's letters are kept; the first font's gave way and are made again, alike.
    const std::size_t levelsOfH = 89 * 144;
    LetterCanvas last(AntiAliasFont("aa_dit", 182));
    EXPECT_LT(AllocationProbe::LargestDuring([&] { last.Draw("\xFF"); }), std::size_t{1024});
    LetterCanvas again(first);
    EXPECT_GE(AllocationProbe::LargestDuring([&] { again.Draw("H"); }), levelsOfH);
    EXPECT_EQ(again.Marked(), firstH.Marked());
    EXPECT_FALSE(firstH.Marked().empty());
    EXPECT_LE(AntiAliasGlyphBytes(), kMaxAntiAliasGlyphBytes);
}

// An em of 600 makes an "H" of 299 x 480 levels, more than a glyph may keep.
TEST(AntiAliasTest, LargeGlyphsAreMadeForEachDraw) {
    if (!AllocationProbe::Available()) GTEST_SKIP() << "allocations cannot be seen in this build";
    QVCAntiAliasFont* font = AntiAliasFont("aa_dit", 600);
    ASSERT_NE(font, nullptr);
    const std::size_t kept = AntiAliasGlyphBytes();
    std::set<std::pair<i32, i32>> drawn[2];
    for (auto& d : drawn) {
        LetterCanvas canvas(font);
        EXPECT_GE(AllocationProbe::LargestDuring([&] { canvas.Draw("H"); }), std::size_t{299 * 480});
        EXPECT_EQ(AntiAliasGlyphBytes(), kept);
        d = canvas.Marked();
    }
    EXPECT_EQ(drawn[0], drawn[1]);
    std::set<std::pair<i32, i32>> box;
    AddBox(box, 0, 0, 299, 480);
    EXPECT_EQ(drawn[0], box);
}

} // namespace
