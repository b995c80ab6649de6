#include "text/edit_text.h"
#include "picture_writer.h"
#include "temp_drive.h"
#include "text/paragraph.h"
#include "text_fixture.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace text_test;

namespace {

using Pixels = std::set<std::pair<i32, i32>>;

// Lines of the fixed-metric 12-pixel face are 12 high: "a\nb\n..." has its n-th line at 12 n.
std::string Letters(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        if (i) s += '\n';
        s += static_cast<char>('a' + i % 26);
    }
    return s;
}

// One short line, a line 100 high (a 100-point letter), one short line: 12 + 100 + 12.
const char kTall[] = "a\\[par\\]\\[h\\|100\\]B\\[par\\]\\[h\\|12\\]c";

// The offsets that repeated steps pass through, up to a fixed point (or 100 steps).
template <typename Step>
std::vector<i32> Walk(QVCEditText& field, Step step) {
    std::vector<i32> offsets{field.m_Scroll};
    for (int i = 0; i < 100; ++i) {
        step();
        if (field.m_Scroll == offsets.back()) break;
        offsets.push_back(field.m_Scroll);
    }
    return offsets;
}

TEST(EditTextTest, MeasuresOfTheView) {
    struct Case {
        const char* name;
        std::string text;
        u32 format;
        i32 height;
        i32 scroll;
        i32 visible, max;
    } cases[] = {
        // 10 lines (120) in 50: the line at 50 starts at 48, so 2 pixels of it are not shown; the last
        // offset at a line top less than a step past 70 is 72.
        {"ten lines", Letters(10), 0, 50, 0, 48, 72},
        {"ten lines, scrolled to a line top", Letters(10), 0, 50, 24, 48, 72},
        {"ten lines, view of whole lines", Letters(10), 0, 48, 0, 48, 72},
        {"shorter than the view", Letters(3), 0, 50, 0, 36, 0},
        {"empty", "", 0, 50, 0, 50, 0},
        // The tall line goes on 62 below the view, its top 38 above the bottom: the whole view shows.
        {"a tall line", kTall, 2, 50, 0, 50, 74},
    };
    for (const Case& c : cases) {
        QVCEditText field(c.text.c_str(), c.format, 100, c.height);
        field.m_Scroll = c.scroll;
        EXPECT_EQ(field.VisibleHeight(), c.visible) << c.name;
        EXPECT_EQ(field.GetMaxScroll(), c.max) << c.name;
    }
}

TEST(EditTextTest, ClampingAndSnapping) {
    QVCEditText field(Letters(10).c_str(), 0, 100, 50); // maximum 72
    struct Case {
        i32 offset;
        u16 centre, snap;
        i32 expected;
    } cases[] = {
        {-5, 0, 0, 0},  {0, 0, 1, 0},    {100, 0, 1, 72}, {72, 0, 0, 72}, {29, 0, 0, 29},
        {29, 0, 1, 24}, {31, 0, 1, 36},  {55, 1, 0, 30},  {55, 1, 1, 24}, {20, 1, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(field.ClampScroll(c.offset, c.centre, c.snap), c.expected)
            << c.offset << " centre " << c.centre << " snap " << c.snap;

    QVCEditText shorter(Letters(3).c_str(), 0, 100, 50);
    for (i32 offset : {-10, 0, 12, 1000})
        EXPECT_EQ(shorter.ClampScroll(offset, 0, 1), 0);
    shorter.ScrollLines(nullptr, 0, 0, 1);
    shorter.ScrollPages(nullptr, 0, 0, 3, 1);
    shorter.ScrollTo(nullptr, 0, 0, 40, 0, 0);
    EXPECT_EQ(shorter.m_Scroll, 0);
}

TEST(EditTextTest, ScrollingByLinesAndPages) {
    struct Case {
        const char* name;
        std::string text;
        u32 format;
        i32 height;
        i32 start;
        i32 lines; // 0: pages
        std::vector<i32> offsets;
    } cases[] = {
        {"lines down", Letters(6), 0, 50, 0, 1, {0, 12, 24}},
        {"lines up from inside a line", Letters(6), 0, 50, 17, -1, {17, 12, 0}},
        {"a tall line in steps of 32", kTall, 2, 50, 0, 1, {0, 12, 44, 74}},
        {"back through the tall line", kTall, 2, 50, 74, -1, {74, 42, 12, 0}},
        {"pages down", Letters(10), 0, 50, 0, 0, {0, 24, 48, 72}},
        // From the tall line's top, snapping would go back to it: the step is taken without it.
        {"pages through the tall line", kTall, 2, 50, 0, 0, {0, 12, 37, 62, 74}},
    };
    for (const Case& c : cases) {
        QVCEditText field(c.text.c_str(), c.format, 100, c.height);
        field.m_Scroll = c.start;
        const std::vector<i32> offsets = Walk(field, [&] {
            if (c.lines)
                field.ScrollLines(nullptr, 0, 0, c.lines);
            else
                field.ScrollPages(nullptr, 0, 0, 1, 1);
        });
        EXPECT_EQ(offsets, c.offsets) << c.name;
    }

    QVCEditText field(Letters(10).c_str(), 0, 100, 50);
    field.ScrollLines(nullptr, 0, 0, 3);
    EXPECT_EQ(field.m_Scroll, 36);
    field.m_Scroll = 40; // nearest to the line at 36
    field.ScrollLines(nullptr, 0, 0, -2);
    EXPECT_EQ(field.m_Scroll, 12);
    field.ScrollLines(nullptr, 0, 0, 0);
    EXPECT_EQ(field.m_Scroll, 12);
    field.ScrollLines(nullptr, 0, 0, 0x7fffffff);
    EXPECT_EQ(field.m_Scroll, 72);
    field.ScrollPages(nullptr, 0, 0, -0x7fffffff, 1);
    EXPECT_EQ(field.m_Scroll, 0);
}

// What the view shows: the field drawn afresh at its offset.
Pixels Fresh(QVCEditText& field, i32 x, i32 y, i32 width, i32 height) {
    Canvas canvas(width, height);
    field.Draw(canvas.Slate(), x, y);
    return canvas.Marked();
}

TEST(EditTextTest, DrawsWholeLinesAtTheOffset) {
    QVCEditText field(Letters(5).c_str(), 0, 40, 30);
    field.m_Scroll = 12;
    // "b" and "c" in view, "d" (from 24 to 36) only partly, so not at all.
    const Pixels shown = Fresh(field, 5, 7, 60, 50);
    QVCText reference("b\nc", 0, 40, 1000, 1, 16);
    Pixels expected;
    {
        Canvas canvas(60, 50);
        reference.Draw(canvas.Slate(), 5, 7);
        expected = canvas.Marked();
    }
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(shown.empty());

    // A clip outside the view draws nothing; one inside draws only there.
    {
        Canvas clipped(60, 50);
        const QVCRect away(50, 0, 60, 50);
        field.Draw(clipped.Slate(), 5, 7, &away);
        EXPECT_TRUE(clipped.Marked().empty());
        const QVCRect top(0, 0, 60, 19);
        field.Draw(clipped.Slate(), 5, 7, &top);
        Pixels firstLine;
        for (const auto& p : expected)
            if (p.second < 19) firstLine.insert(p);
        EXPECT_EQ(clipped.Marked(), firstLine);
    }

    // The background fills the view.
    Canvas coloured(60, 50);
    field.SetBackColour(coloured.Slate(), 5, 7, QVCColour(0, 0, 0));
    Pixels view;
    AddBox(view, 5, 7, 45, 37);
    EXPECT_EQ(coloured.Marked(), view);
}

TEST(EditTextTest, BackgroundPictureUnderTheText) {
    testsupport::TempDrive drive;
    testsupport::BmpSpec spec;
    spec.width = 40, spec.height = 30;
    for (int i = 0; i < 256; ++i)
        spec.colours.push_back({static_cast<u8>(i), static_cast<u8>(i), 255});
    spec.pixels = testsupport::PackRows8(40, 30, false, [](int, int) { return u8{9}; });
    const testsupport::Bytes bytes = testsupport::WriteBmp(spec);
    drive.Write("back.bmp", std::string(bytes.begin(), bytes.end()));

    QVCEditText field(Letters(5).c_str(), 0, 40, 30);
    field.m_Scroll = 12;
    const Pixels ink = Fresh(field, 5, 7, 60, 50);
    field.m_BackPicture = FindPicture(drive.Path("back.bmp").c_str());
    ASSERT_TRUE(field.m_BackPicture);
    Canvas canvas(60, 50);
    field.Draw(canvas.Slate(), 5, 7);
    // The text's ink where it was without the picture, the picture everywhere else in the view.
    const u8 white = canvas.At(0, 0), picture = canvas.At(44, 36), black = canvas.At(ink.begin()->first, ink.begin()->second);
    EXPECT_NE(picture, white);
    EXPECT_NE(picture, black);
    for (i32 y = 0; y < 50; ++y)
        for (i32 x = 0; x < 60; ++x) {
            const bool inView = x >= 5 && x < 45 && y >= 7 && y < 37;
            const u8 expected = !inView ? white : ink.count({x, y}) ? black : picture;
            ASSERT_EQ(canvas.At(x, y), expected) << x << "," << y;
        }
    // Scrolling over a picture draws the whole view again.
    field.ScrollTo(canvas.Slate(), 5, 7, 0, 0, 0);
    Pixels after = canvas.Marked();
    EXPECT_EQ(after, Fresh(field, 5, 7, 60, 50));
}

TEST(EditTextTest, ScrolledPixelsMatchAFreshDrawing) {
    struct Case {
        const char* name;
        std::string text;
        u32 format;
        i32 from, to;
    } cases[] = {
        {"one line down", Letters(10), 0, 0, 12},
        {"one line up", Letters(10), 0, 24, 12},
        {"down with a hidden partial line", Letters(10), 0, 0, 5},
        {"up with a hidden partial line", Letters(10), 0, 29, 17},
        {"a jump past the view", Letters(10), 0, 0, 72},
        {"into the tall line", kTall, 2, 0, 20},
        {"out of the tall line", kTall, 2, 40, 3},
    };
    for (const Case& c : cases) {
        QVCEditText field(c.text.c_str(), c.format, 40, 50);
        field.m_Scroll = c.from;
        field.ShowCaret(nullptr, 0, 0, 1);
        Canvas canvas(60, 70);
        field.Draw(canvas.Slate(), 4, 6);
        field.ScrollTo(canvas.Slate(), 4, 6, c.to, 0, 0);
        ASSERT_EQ(field.m_Scroll, c.to) << c.name;
        EXPECT_EQ(canvas.Marked(), Fresh(field, 4, 6, 60, 70)) << c.name;
    }
}

TEST(EditTextTest, XorCaret) {
    QVCEditText field("ab\ncd", 0, 40, 30);
    Canvas canvas(50, 40);
    EXPECT_EQ(field.ShowCaret(canvas.Slate(), 0, 0, 1), 0);
    Pixels caret;
    AddBox(caret, 0, 0, 2, 12); // centred on x 0, moved inside the view
    EXPECT_EQ(canvas.Marked(), caret);
    EXPECT_EQ(field.ShowCaret(canvas.Slate(), 0, 0, 1), 1); // no change, nothing drawn
    EXPECT_EQ(canvas.Marked(), caret);
    EXPECT_EQ(field.ShowCaret(canvas.Slate(), 0, 0, 0), 1);
    EXPECT_TRUE(canvas.Marked().empty());

    struct Case {
        QVCTextPos pos;
        QVCRect rect;
    } cases[] = {
        {{0, 1}, QVCRect(5, 0, 7, 12)},
        {{1, 2}, QVCRect(11, 12, 13, 24)},
        {{1, 99}, QVCRect(11, 12, 13, 24)},
        {{-3, -3}, QVCRect(0, 0, 2, 12)},
    };
    for (const Case& c : cases) {
        const QVCRect r = field.CaretRect(c.pos.m_Para, c.pos.m_Char);
        EXPECT_TRUE(r == c.rect) << c.pos.m_Para << "," << c.pos.m_Char << ": " << r.left << " " << r.top;
    }
    QVCEditText wide("abcdefgh", 0, 48, 30);
    const QVCRect atEnd = wide.CaretRect(0, 8);
    EXPECT_TRUE(atEnd == QVCRect(46, 0, 48, 12)); // moved inside the right edge

    // Moving the caret on a slate redraws both places: the drawing then equals a fresh one.
    field.ShowCaret(nullptr, 0, 0, 1);
    Pixels afterMove;
    {
        Canvas moved(50, 40);
        field.Draw(moved.Slate(), 3, 2);
        QVCRect before, after;
        field.SetCaret(1, 1, &before, &after, moved.Slate(), 3, 2);
        EXPECT_TRUE(before == QVCRect(0, 0, 2, 12));
        EXPECT_TRUE(after == QVCRect(5, 12, 7, 24));
        afterMove = moved.Marked();
    }
    EXPECT_EQ(afterMove, Fresh(field, 3, 2, 50, 40));
    // Scrolled, the caret follows the text and is clipped to the whole lines shown.
    field.m_Scroll = 12;
    EXPECT_TRUE(field.CaretRect(1, 1) == QVCRect(5, 0, 7, 12));
    i32 baseline = 0;
    field.GetCaretInfo({1, 1}, nullptr, &baseline, nullptr, nullptr);
    EXPECT_EQ(baseline, 10);
}

TEST(EditTextTest, HitTestInTheView) {
    QVCEditText field(Letters(10).c_str(), 0, 40, 50);
    field.m_Scroll = 24;
    struct Case {
        i32 x, y;
        u16 found;
        QVCTextPos pos;
    } cases[] = {
        {1, 1, 1, {2, 0}},   {4, 13, 1, {3, 1}}, {-1, 5, 0, {-1, -1}}, {5, 50, 0, {-1, -1}},
        {40, 5, 0, {-1, -1}}, {5, -1, 0, {-1, -1}},
    };
    for (const Case& c : cases) {
        QVCTextPos pos;
        EXPECT_EQ(field.HitTest(&pos, c.x, c.y, nullptr, nullptr, 1, 0), c.found) << c.x << "," << c.y;
        EXPECT_TRUE(pos == c.pos) << c.x << "," << c.y << ": " << pos.m_Para << "," << pos.m_Char;
    }

    // The word under a point of the view, the scroll offset added; none outside the view.
    QVCEditText words("one two\nthree four", 0, 60, 12);
    words.m_Scroll = 12;
    QVCTextPos start, end;
    char* word = words.GetWordAt(40, 5, 0, 0, &start, &end);
    ASSERT_NE(word, nullptr);
    EXPECT_STREQ(word, "four");
    EXPECT_TRUE(start == (QVCTextPos{1, 6}) && end == (QVCTextPos{1, 10}));
    free(word);
    EXPECT_EQ(words.GetWordAt(40, 12, 0, 0, &start, &end), nullptr);
    EXPECT_TRUE(start == (QVCTextPos{-1, -1}) && end == (QVCTextPos{-1, -1}));
}

TEST(EditTextTest, ResizeLaysOutAgainAndRefreshKeepsTheOffsetInRange) {
    QVCEditText field("aa bb cc dd", 0, 100, 30);
    EXPECT_EQ(field.m_ContentHeight, 12);
    Canvas canvas(60, 60);
    field.Resize(canvas.Slate(), 0, 0, 20, 30);
    EXPECT_EQ(field.m_ContentHeight, 48);
    EXPECT_EQ(field.GetViewWidth(), 20);
    EXPECT_EQ(canvas.Marked(), Fresh(field, 0, 0, 60, 60));

    field.m_Scroll = 40; // beyond the maximum of 24
    field.Refresh(nullptr, 0, 0, nullptr);
    EXPECT_EQ(field.m_Scroll, 24);
    field.m_Scroll = 7; // off a line top
    field.Refresh(nullptr, 0, 0, nullptr);
    EXPECT_EQ(field.m_Scroll, 12);

    // An area to refresh is in the text's coordinates: the second line shows at the view's top.
    Canvas refreshed(60, 60);
    field.m_BackColour = QVCColour(0, 0, 0);
    const QVCRect secondLine(0, 12, 10, 24);
    field.Refresh(refreshed.Slate(), 3, 4, &secondLine);
    Pixels area;
    AddBox(area, 3, 4, 13, 16);
    EXPECT_EQ(refreshed.Marked(), area);
}

// Views of any size and requests of any size leave the field in range and draw without fault.
TEST(EditTextTest, ExtremeSizesAndRequests) {
    const i32 big = 0x7fffffff, small = -0x7fffffff - 1;
    struct Size {
        i32 width, height;
    } sizes[] = {{0, 0}, {-5, -5}, {1, 1}, {40, big}, {big, 30}, {40, 30}};
    for (const Size& size : sizes) {
        QVCEditText field(Letters(12).c_str(), 0, size.width, size.height);
        field.m_LineStep = size.width == 1 ? 0 : 32;
        Canvas canvas(50, 40);
        for (i32 n : {big, small, 1, -1, 0, 3}) {
            field.ScrollLines(canvas.Slate(), 0, 0, n);
            field.ScrollPages(canvas.Slate(), 0, 0, n, 1);
            field.ScrollTo(canvas.Slate(), 0, 0, n, 1, 1);
            EXPECT_GE(field.m_Scroll, 0);
            EXPECT_LE(field.m_Scroll, field.GetMaxScroll());
            EXPECT_EQ(field.ClampScroll(n, 1, 0), field.ClampScroll(n, 1, 0));
            field.ShowCaret(canvas.Slate(), 0, 0, static_cast<u16>(n & 1));
            field.SetCaret(n, n, nullptr, nullptr, canvas.Slate(), 0, 0);
            QVCTextPos pos;
            field.HitTest(&pos, n, n, nullptr, nullptr, 1, 0);
            free(field.GetWordAt(n, n, 0, 0, nullptr, nullptr));
        }
        field.Resize(canvas.Slate(), 0, 0, size.height, size.width);
        field.Refresh(canvas.Slate(), 0, 0, nullptr);
        EXPECT_GE(field.GetViewWidth(), 0);
        EXPECT_GE(field.GetViewHeight(), 0);
        EXPECT_GE(field.VisibleHeight(), 0);
    }
}

} // namespace
