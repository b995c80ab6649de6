#include "text/char_glyph.h"
#include "text/paragraph.h"
#include "text/text.h"
#include "text_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace text_test;

namespace {

// A box of a set width (negative ones pull back) that counts how often it is measured.
class CountedBox : public QVCGlyph {
public:
    explicit CountedBox(i32 width) : m_Width(width) {}
    QVCGlyph* Clone() override { return new (std::nothrow) CountedBox(*this); }
    u16 IsOwned() const override { return 1; }
    i32 Width() override { return m_Width; }
    i32 Height() override { return 10; }
    i32 Depth() override { return 2; }
    void Draw(QVCSlate*, i32, i32, const QVCCharFormat&) override {}
    void GetExtents(i32* width, i32* height, i32* depth) override {
        ++s_Measured;
        QVCGlyph::GetExtents(width, height, depth);
    }

    static inline i64 s_Measured = 0;
    i32 m_Width;
};

// Glyphs by letter: 'a' a character advancing 6, '-' a hyphen, ' ' a space, '~' a soft hyphen, a digit a
// counted box that wide, 'n' one of width -4 and 'N' of width -9.
std::vector<QVCGlyphRef> Glyphs(const std::string& spec) {
    QVCFont* font = FixedFont(12);
    std::vector<QVCGlyphRef> out;
    for (const char c : spec) {
        QVCGlyph* g = nullptr;
        if (c >= '0' && c <= '9')
            g = new CountedBox(c - '0');
        else if (c == 'n' || c == 'N')
            g = new CountedBox(c == 'n' ? -4 : -9);
        else if (c == '~')
            g = MakeGlyph(&GetScreenMetrics(), font, 0xAD);
        else
            g = GlyphForRawCode(font, static_cast<u8>(c));
        out.emplace_back(g);
    }
    return out;
}

// The line ends of a paragraph laid out in a column of the width.
std::vector<i32> LineEnds(std::vector<QVCGlyphRef>&& glyphs, std::vector<QVCKern>&& kerns, i32 width) {
    QVCText text(new QVCColumnFrame(width, 0, 1, 16), true);
    QVCParagraph p(&text, std::move(glyphs), {}, std::move(kerns), QVCParFormat());
    i32 y = 0;
    EXPECT_EQ(p.Layout(y, 0), 1);
    std::vector<i32> ends;
    for (const QVCTextLine* l = p.m_FirstLine; l; l = l->m_Next)
        ends.push_back(l->m_End);
    return ends;
}

TEST(LineBreakTest, LineEnds) {
    struct Case {
        const char* name;
        const char* glyphs;
        std::vector<QVCKern> kerns;
        i32 width;
        std::vector<i32> ends;
    } cases[] = {
        {"long word", "aaaaaaaaaa", {}, 20, {3, 6, 9, 10}},
        {"one pixel", "aaaaa", {}, 1, {1, 2, 3, 4, 5}},
        {"short then long word", "aa aaaaaaaaaaaaa aa", {}, 20, {2, 6, 9, 12, 15, 16, 19}},
        {"after hyphens", "aa-aaaa-aaaaaaaaa", {}, 25, {3, 7, 8, 12, 16, 17}},
        {"soft hyphens", "aa~aa~aaaaaaa~a", {}, 15, {2, 3, 5, 6, 8, 10, 12, 15}},
        {"negative kerns", "aaaaaaaaaaaaaa", {{2, -10}, {5, -7}, {9, -20}, {10, 3}}, 13, {3, 6, 11, 13, 14}},
        {"kerns on soft hyphens", "aa~aa~aaaa~aa", {{2, -9}, {5, 4}, {10, -12}}, 14, {3, 5, 6, 8, 11, 13}},
        {"negative boxes", "5n5n5n9N9N3333n", {}, 7, {6, 12, 15}},
        {"negative boxes, one pixel", "n5n5Nn9", {}, 1, {7}},
        {"boxes and kerns", "44444444a4444", {{3, -8}, {4, -8}, {9, 5}}, 9, {6, 8, 9, 10, 12, 13}},
        {"negative boxes between words", "9N9 5n5n5 3N3N3", {}, 8, {1, 3, 9, 15}},
        {"narrower again past the halfway point", "9999NNNN99", {}, 5, {1, 2, 10}},
    };
    for (Case& c : cases)
        EXPECT_EQ(LineEnds(Glyphs(c.glyphs), std::move(c.kerns), c.width), c.ends) << c.name;
}

// A word far too long for its column is measured a bounded number of times per glyph, however many lines
// it takes.
TEST(LineBreakTest, LongWordIsMeasuredOncePerGlyph) {
    constexpr i32 kLength = 10000;
    struct Case {
        i32 width;
        i32 perLine;
    } cases[] = {{1, 1}, {20, 3}};
    for (const Case& c : cases) {
        std::vector<QVCKern> kerns;
        for (i32 i = 0; i < kLength; i += 7)
            kerns.push_back({i, -2});
        CountedBox::s_Measured = 0;
        const std::vector<i32> ends = LineEnds(Glyphs(std::string(kLength, '6')), std::move(kerns), c.width);
        EXPECT_LE(CountedBox::s_Measured, 4 * kLength) << c.width;
        std::vector<i32> expected;
        for (i32 e = c.perLine; e < kLength + c.perLine; e += c.perLine)
            expected.push_back(std::min(e, kLength));
        EXPECT_EQ(ends, expected) << c.width;
    }
}

// Plain text of one long word in a one-pixel column: a character a line.
TEST(LineBreakTest, LongPlainWordInAOnePixelColumn) {
    const std::string word(10000, 'x');
    QVCText text(word.c_str(), 0, 1, 0, 1, 16);
    EXPECT_EQ(text.m_Status, 1);
    const QVCParagraph* p = text.GetParagraph(0);
    ASSERT_NE(p, nullptr);
    i32 lines = 0;
    for (const QVCTextLine* l = p->m_FirstLine; l; l = l->m_Next, ++lines)
        if (l->m_First != lines || l->m_End != lines + 1) break;
    EXPECT_EQ(lines, 10000);
}

} // namespace
