/*
 * Checks that editing a laid-out text keeps its characters, format runs, tracked positions, lines
 * and damage rectangle in step. A typical test builds a text in a frame of known size, makes an
 * edit, and compares the plain text, the changed range and the rectangle to repaint. Replace,
 * InsertText and DeleteRange can cross paragraphs, while InsertGlyph and DeleteInParagraph stay in
 * one. Later tests repaint the damage alone and compare it with a fresh picture, then cover edits
 * that overfill the frame or make room in it. m_Status is 1 while the whole text fits and 0 once
 * some of it does not.
 */
#include "text/char_glyph.h"
#include "text/formats.h"
#include "text/paragraph.h"
#include "text/text.h"
#include "text/text_builder.h"
#include "text_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace text_test;

// The default style's font is System at 12 pixels: on the fixed-metric face every character advances 6,
// lines are 10 above the baseline and 2 below.
namespace {

// The largest i32, which expected strings below spell out as 2147483647. As a position it means
// the end, whatever the length.
constexpr i32 kEnd = QVCTextPos::kEnd;

// Paragraphs come out joined by CR LF, which is why the expected strings hold both characters. The
// returned buffer belongs to the caller, and a null result counts as empty text.
std::string Plain(const QVCText& text) {
    char* s = text.WriteToNewString(0, 0, nullptr, nullptr);
    std::string out = s ? s : "";
    std::free(s);
    return out;
}

std::string Rect(const QVCRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

std::string Positions(const QVCTextPosArray& a) {
    std::string out;
    for (const QVCTextPos& p : a.m_Items)
        out += Pos(p);
    return out;
}

QVCTextPosArray Track(std::vector<QVCTextPos> positions) {
    QVCTextPosArray a;
    a.m_Items = std::move(positions);
    return a;
}

// A fresh glyph in the default font, held by a reference. InsertGlyph takes that reference over
// and leaves it empty, so each insertion needs a glyph of its own.
QVCGlyphRef Char(u16 c) {
    return QVCGlyphRef(MakeGlyph(nullptr, GetFontTable().GetDefaultFont(), c));
}

// The first line of every paragraph, as the layout left it.
std::vector<const QVCTextLine*> FirstLines(const QVCText& text) {
    // The pointers serve as identities: the same pointer after an edit shows that the paragraph
    // kept its lines. Compare them but do not read through them after an edit, since a new layout
    // may have replaced the line.
    std::vector<const QVCTextLine*> out;
    for (const QVCParagraph* p = text.m_First; p; p = p->m_Next)
        out.push_back(p->m_FirstLine);
    return out;
}

} // namespace

TEST(TextEditTest, ReplaceOnAnEmptyTextFillsItsOwnFrame) {
    auto* frame = new QVCColumnFrame(60, 1000, 1, 16);
    // The text takes ownership of the frame, so the test does not delete it.
    QVCText text(frame, true);
    QVCTextPosArray tracked = Track({{0, 0}, {3, 9}});
    QVCRect rect;
    QVCTextPos start{5, 5}, end{5, 5};
    // Null ends stand for the whole text. There is nothing to replace here, so the markup becomes
    // the entire content.
    text.Replace(rect, nullptr, nullptr, "aaaa bbbb cccc", &tracked, &start, &end);
    EXPECT_EQ(Plain(text), "aaaa bbbb cccc");
    EXPECT_EQ(text.GetFrame(), frame);
    EXPECT_EQ(text.m_OwnsFrame, 1);
    EXPECT_EQ(text.GetParagraph(0)->m_LastLine->m_Rect[2], 60); // laid out in that frame
    EXPECT_EQ(Positions(tracked), Pos({kEnd, kEnd}) + Pos({kEnd, kEnd}));
    EXPECT_EQ(Pos(start), "(0,0)");
    EXPECT_EQ(Pos(end), Pos({kEnd, kEnd}));
    EXPECT_EQ(Rect(rect), Rect(text.GetBounds()));

    // No new text on an empty text changes nothing.
    QVCText empty;
    // rect still holds the bounds of the other text, so the check below shows that Replace empties
    // it even when nothing changes.
    empty.Replace(rect, nullptr, nullptr, "", nullptr, nullptr, nullptr);
    EXPECT_EQ(empty.m_First, nullptr);
    EXPECT_TRUE(rect.IsEmpty());
}

TEST(TextEditTest, ReplaceMovesTrackedPositions) {
    // Positions before the range stay, those from its start to its end go behind the new text, and
    // later ones shift with their characters: replacing [2, 5) by "XY" sends 2, 3 and 5 to 4, and
    // 7 to 6. When the markup splits a paragraph, (0,3) in "abcd" becomes (1,2) in "Ycd", still
    // behind the 'c'.
    struct Case {
        const char* name;
        const char* text;
        QVCTextPos from, to;
        const char* markup;
        std::vector<QVCTextPos> tracked;
        const char* plain;
        const char* moved;
        const char* end;
    } cases[] = {
        {"in one paragraph", "aaaa bbbb\ncccc", {0, 2}, {0, 5}, "XY",
         {{0, 1}, {0, 2}, {0, 3}, {0, 5}, {0, 7}, {1, 2}}, "aaXYbbbb\r\ncccc",
         "(0,1)(0,4)(0,4)(0,4)(0,6)(1,2)", "(0,2147483647)"},
        {"splitting a paragraph", "abcd\nef", {0, 2}, {0, 2}, "X\nY", {{0, 1}, {0, 2}, {0, 3}, {1, 1}},
         "abX\r\nYcd\r\nef", "(0,1)(1,1)(1,2)(2,1)", "(1,2147483647)"},
        {"deleting across paragraphs", "abcd\nefgh\nij", {0, 2}, {1, 2}, nullptr,
         {{0, 1}, {0, 3}, {1, 1}, {1, 3}, {2, 1}}, "abgh\r\nij", "(0,1)(0,2)(0,2)(0,3)(1,1)", "(0,2147483647)"},
        {"the ends given backwards", "abcd\nefgh", {1, 1}, {0, 3}, "-", {{1, 3}}, "abc-fgh", "(0,6)",
         "(0,2147483647)"},
        {"everything", "abc\ndef", {0, 0}, {1, 3}, "Z", {{0, 0}, {1, 3}}, "Z", "(0,1)(0,1)", "(0,2147483647)"},
    };
    for (const Case& c : cases) {
        QVCText text(c.text, 0, 600, 1000, 1, 16);
        QVCTextPosArray tracked = Track(c.tracked);
        QVCRect rect;
        QVCTextPos start{9, 9}, end{9, 9};
        text.Replace(rect, &c.from, &c.to, c.markup, &tracked, &start, &end);
        EXPECT_EQ(Plain(text), c.plain) << c.name;
        EXPECT_EQ(Positions(tracked), c.moved) << c.name;
        // The range reported is made of whole paragraphs: from the start of the first one touched,
        // whichever end was given first, to the end of the last new one.
        EXPECT_EQ(Pos(start), "(" + std::to_string(std::min(c.from.m_Para, c.to.m_Para)) + ",0)") << c.name;
        EXPECT_EQ(Pos(end), c.end) << c.name;
        // The new paragraphs sit where the old ones were, one line of 12 each.
        i32 top = 0;
        // The width of 600 keeps each paragraph on one line, so the tops are multiples of 12 and
        // the final step leaves the content height in top.
        for (const QVCParagraph* p = text.m_First; p; p = p->m_Next, top += 12)
            EXPECT_EQ(p->m_Top, top) << c.name;
        EXPECT_EQ(text.m_ContentHeight, top) << c.name;
        EXPECT_EQ(text.m_Status, 1) << c.name;
    }
}

TEST(TextEditTest, ReplaceAtAParagraphStartKeepsItsFont) {
    QVCText text;
    QVCFont* big = FixedFont(20, QVCFontDesc::kArial);
    {
        QVCPlainTextBuilder builder(&text);
        builder.Style().SetFont(big);
        builder.Parse("abc\ndef");
    }
    ASSERT_EQ(text.GetParagraph(1)->m_Format.m_Font, big);
    const QVCTextPos at{1, 0};
    QVCRect rect;
    // At (1,0) there is no character before the position in its paragraph, so the font has to come
    // from that paragraph and not from the default style.
    text.InsertText(rect, &at, "X", nullptr, nullptr, nullptr);
    EXPECT_EQ(Plain(text), "abc\r\nXdef");
    EXPECT_EQ(text.GetParagraph(1)->m_Glyphs[0]->GetFont(), big);
    // Styles of the new text stay inside it.
    const QVCTextPos mid{0, 1};
    // The markup sets a font size for the rest of the inserted piece; the 'b' behind it must keep
    // the font it had.
    text.InsertText(rect, &mid, "\\[h\\|30bp\\]Y", nullptr, nullptr, nullptr);
    EXPECT_EQ(Plain(text), "aYbc\r\nXdef");
    EXPECT_NE(text.GetParagraph(0)->m_Glyphs[1]->GetFont(), big);
    EXPECT_EQ(text.GetParagraph(0)->m_Glyphs[2]->GetFont(), big);
}

TEST(TextEditTest, TypingDamagesWhatChanged) {
    // In 60 units "aaaa bbbb cccc" is [0, 9) on the first line and [10, 14) on the second.
    struct Case {
        // Ten characters fill a line. Typing at 12 leaves what stands before it in the second
        // line, so the damage begins at (12 - 10) * 6 = 12. "aaxaa bbbb" is exactly 10 characters,
        // so the damage ends with the first line, while "aaxaaa bbbb" is 11 and sends "bbbb" down,
        // which damages both lines.
        const char* name;
        const char* text;
        // With 1 the lines are centred. Such a line shifts as a whole when it grows, so its damage
        // starts at its first character, 10, and not at 12.
        u32 justify;
        QVCTextPos at;
        const char* start;
        const char* end;
        const char* rect; // empty: not checked
        i32 lines;
    } cases[] = {
        {"inside a line that keeps its start", "aaaa bbbb cccc", 0, {0, 12}, "(0,12)", "(0,15)", "12,12,60,24", 2},
        {"filling the first line", "aaaa bbbb cccc", 0, {0, 2}, "(0,2)", "(0,10)", "12,0,60,12", 2},
        {"pushing a word down", "aaaaa bbbb cccc", 0, {0, 2}, "(0,2)", "(0,16)", "0,0,60,24", 2},
        {"centred", "aaaa bbbb cccc", 1, {0, 12}, "(0,10)", "(0,15)", "0,12,60,24", 2},
        {"at the paragraph end", "aaaa bbbb cccc", 0, {0, 14}, "(0,14)", "(0,15)", "24,12,60,24", 2},
    };
    for (const Case& c : cases) {
        QVCText text;
        text.SetFrame(new QVCColumnFrame(60, 1000, 1, 16), 1);
        {
            QVCPlainTextBuilder builder(&text);
            builder.Style().m_ParFormat.m_Justify = c.justify;
            builder.Parse(c.text);
        }
        // One position before the insertion, one at it and one far past the end: the first stays,
        // the second moves behind the new character and the last is cut to the new length.
        QVCTextPosArray tracked = Track({{0, 1}, c.at, {0, 0x7fff}});
        QVCGlyphRef x = Char('x');
        QVCRect rect;
        QVCTextPos start, end;
        text.InsertGlyph(rect, c.at, QVCCharFormat(), x, &tracked, &start, &end);
        EXPECT_FALSE(x) << c.name;
        std::string typed = c.text;
        typed.insert(static_cast<std::size_t>(c.at.m_Char), "x");
        EXPECT_EQ(Plain(text), typed) << c.name;
        EXPECT_EQ(Pos(start), c.start) << c.name;
        EXPECT_EQ(Pos(end), c.end) << c.name;
        EXPECT_EQ(Rect(rect), c.rect) << c.name;
        i32 lines = 0;
        text.GetCounts(nullptr, &lines, nullptr);
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(Positions(tracked), "(0,1)" + Pos({0, c.at.m_Char + 1}) + Pos({0, i32(typed.size())})) << c.name;
        EXPECT_EQ(text.m_ContentHeight, 12 * c.lines) << c.name;
    }
}

TEST(TextEditTest, TypingGivesTheCharacterItsFormatAndMovesLaterParagraphs) {
    QVCText text("ab\ncd\nef", 0, 600, 1000, 1, 16);
    QVCCharFormat red;
    red.m_TextColour = QVCColour(255, 0, 0);
    // The steps build on one another in the same paragraph, so their order matters. After the last
    // one the runs are red 1, default 1, red 2 and default 2.
    struct Step {
        QVCTextPos at;
        bool red;
        const char* runs;
    } steps[] = {
        {{0, 1}, true, "1 1 1 "},    // its own run inside the default one
        {{0, 2}, true, "1 2 1 "},    // joins the run before it
        {{0, 4}, false, "1 2 2 "},   // at the end, the default run
        {{0, 0}, true, "1 1 2 2 "},  // at the start, before the first run
    };
    for (const Step& s : steps) {
        QVCGlyphRef g = Char('r');
        QVCRect rect;
        text.InsertGlyph(rect, s.at, s.red ? red : QVCCharFormat(), g, nullptr, nullptr, nullptr);
        EXPECT_EQ(Runs(text, 0), s.runs) << Pos(s.at);
    }
    // A typed line break of a full line moves the later paragraphs down by the new line.
    QVCText narrow("aaaa bbbbb\ncc\ndd", 0, 60, 1000, 1, 16);
    const std::vector<const QVCTextLine*> before = FirstLines(narrow);
    QVCGlyphRef g = Char('z');
    QVCRect rect;
    // "aaaa bbbbb" fills the 60 units exactly. The eleventh character wraps it to two lines, so
    // the second paragraph moves from 12 to 24 and the third to 36, with its baseline at 46.
    narrow.InsertGlyph(rect, QVCTextPos{0, 4}, QVCCharFormat(), g, nullptr, nullptr, nullptr);
    EXPECT_EQ(narrow.GetParagraph(1)->m_Top, 24);
    EXPECT_EQ(narrow.GetParagraph(2)->m_FirstLine->m_Baseline, 46);
    EXPECT_EQ(FirstLines(narrow)[2], before[2]); // moved, not laid out again
    EXPECT_EQ(narrow.m_ContentHeight, 48);
    EXPECT_EQ(Rect(rect), "0,0,60,48");

    // Typing into an empty text first makes its paragraph.
    QVCText empty;
    QVCGlyphRef first = Char('q');
    empty.InsertGlyph(rect, QVCTextPos{0, 0}, QVCCharFormat(), first, nullptr, nullptr, nullptr);
    EXPECT_EQ(Plain(empty), "q");
    EXPECT_EQ(empty.m_ContentHeight, 12);
}

TEST(TextEditTest, DeletingInAParagraph) {
    struct Case {
        // The end may lie past the paragraph and is cut to its length, as 99 is.
        const char* name;
        i32 from, to;
        const char* plain;
        // Lengths of the format runs. A paragraph that loses all its characters keeps one run of
        // length 0.
        const char* runs;
        const char* start;
        // The new end of the paragraph, but at least one past the start when something was
        // deleted: removing [5, 6) gives (0,5) to (0,6) although five characters remain. The range
        // is therefore empty only for the empty deletion.
        const char* end;
        const char* moved;
    } cases[] = {
        // "abc" red, "def" default; tracked 1, 3, 5 and 6.
        {"across two runs", 2, 4, "abef", "2 2 ", "(0,2)", "(0,4)", "(0,1)(0,2)(0,3)(0,4)"},
        {"from the start", 0, 4, "ef", "2 ", "(0,0)", "(0,2)", "(0,0)(0,0)(0,1)(0,2)"},
        {"everything", 0, 6, "", "0 ", "(0,0)", "(0,1)", "(0,0)(0,0)(0,0)(0,0)"},
        {"the last character", 5, 6, "abcde", "3 2 ", "(0,5)", "(0,6)", "(0,1)(0,3)(0,5)(0,5)"},
        {"past the end", 4, 99, "abcd", "3 1 ", "(0,4)", "(0,5)", "(0,1)(0,3)(0,4)(0,4)"},
        {"nothing", 3, 3, "abcdef", "3 3 ", "(0,3)", "(0,3)", "(0,1)(0,3)(0,5)(0,6)"},
    };
    for (const Case& c : cases) {
        QVCText text;
        {
            QVCPlainTextBuilder builder(&text);
            // Characters get the style in force when Parse runs, so changing the colour between
            // the two calls splits the paragraph into runs of 3 and 3.
            builder.Style().m_CharFormat.m_TextColour = QVCColour(255, 0, 0);
            builder.Parse("abc");
            builder.Style().m_CharFormat = QVCCharFormat();
            builder.Parse("def\nnext");
        }
        QVCTextPosArray tracked = Track({{0, 1}, {0, 3}, {0, 5}, {0, 6}});
        QVCRect rect;
        QVCTextPos start, end;
        text.DeleteInParagraph(rect, 0, c.from, c.to, &tracked, &start, &end);
        EXPECT_EQ(Plain(text), std::string(c.plain) + "\r\nnext") << c.name;
        EXPECT_EQ(Runs(text, 0), c.runs) << c.name;
        EXPECT_EQ(Pos(start), c.start) << c.name;
        EXPECT_EQ(Pos(end), c.end) << c.name;
        EXPECT_EQ(Positions(tracked), c.moved) << c.name;
        EXPECT_EQ(rect.IsEmpty(), c.from == c.to) << c.name;
    }
    // A deletion that pulls the next line back starts the damage at the line before.
    QVCText text("aaaa bb cccccc", 0, 60, 1000, 1, 16);
    QVCRect rect;
    QVCTextPos start, end;
    // Removing four of the six c's leaves 10 characters, which fit on the first line. The damage
    // still reaches down to 24 because the old second line has to be erased, while the content
    // height falls to 12.
    text.DeleteInParagraph(rect, 0, 8, 12, nullptr, &start, &end);
    EXPECT_EQ(Plain(text), "aaaa bb cc");
    EXPECT_EQ(Pos(start), "(0,0)");
    EXPECT_EQ(Pos(end), "(0,10)");
    EXPECT_EQ(Rect(rect), "0,0,60,24");
    EXPECT_EQ(text.m_ContentHeight, 12);
}

TEST(TextEditTest, HighlightRedrawsWithoutANewLayout) {
    QVCText text("aaaa bbbb cccc\nsecond\nthird", 0, 60, 1000, 1, 16);
    const std::vector<const QVCTextLine*> lines = FirstLines(text);
    QVCRect rect;
    const QVCTextPos from{0, 10}, to{1, 3};
    text.SetHighlight(rect, &from, &to, 1);
    // The h marks a highlighted run. Setting the highlight splits runs at the ends of the range
    // without replacing a line.
    EXPECT_EQ(Runs(text, 0), "10 4h ");
    EXPECT_EQ(Runs(text, 1), "3h 3 ");
    EXPECT_EQ(Runs(text, 2), "5 ");
    EXPECT_EQ(FirstLines(text), lines);
    // Both touched paragraphs, the one the range ends in too.
    EXPECT_EQ(Rect(rect), "0,0,60,36");
    text.SetHighlight(rect, &from, &to, 0);
    // Once the highlight is gone the neighbouring runs have equal formats and are merged again.
    EXPECT_EQ(Runs(text, 0), "14 ");
    EXPECT_EQ(Runs(text, 1), "6 ");

    // A range that ends at a paragraph's start leaves that paragraph alone.
    const QVCTextPos next{2, 0};
    text.SetHighlight(rect, &to, &next, 1);
    EXPECT_EQ(Rect(rect), "0,24,60,36");
    // Without a format nothing happens.
    text.ApplyFormat(rect, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr, 0);
    EXPECT_TRUE(rect.IsEmpty());
}

TEST(TextEditTest, FormatsThatNeedANewLayout) {
    QVCText text("aaaa bbbb cccc\nnext", 0, 60, 1000, 1, 16);
    QVCRect rect;
    // Centred paragraph: its lines move, the next paragraph stays.
    QVCParFormat centre;
    centre.m_Justify = 1;
    const QVCTextPos from{0, 0}, to{0, 1};
    // A paragraph format goes to the whole paragraph although the range covers one character, and
    // the mask limits the change to the justification.
    text.ApplyFormat(rect, &from, &to, &centre, QVCParFormat::kMaskJustify, nullptr, 0, nullptr, 0);
    // "aaaa bbbb" takes 54 of the 60 units, and half of the 6 left over is 3.
    EXPECT_EQ(text.GetParagraph(0)->m_FirstLine->m_X, 3);
    EXPECT_EQ(text.GetParagraph(1)->m_FirstLine->m_X, 0);
    EXPECT_EQ(Rect(rect), "0,0,60,24");
    // A bigger font over the first word: lines grow and the next paragraph moves down.
    QVCFontDesc big(QVCFontDesc::kSystem, 20);
    text.ApplyFormat(rect, &from, &to, nullptr, 0, nullptr, 0, &big, QVCFontDesc::kCopySize);
    EXPECT_EQ(text.GetParagraph(0)->m_Glyphs[0]->GetFont()->GetDesc().m_Size, 20);
    // m_Height is the part above the baseline. With the part below, this line takes 20 units and
    // the second 12, so the next paragraph starts at 32.
    EXPECT_EQ(text.GetParagraph(0)->m_FirstLine->m_Height, 16);
    EXPECT_EQ(text.GetParagraph(1)->m_Top, 32);
    EXPECT_EQ(text.m_ContentHeight, 44);
    // A lowered run re-lays too.
    QVCCharFormat low;
    low.m_Offset = DimensionFromValue(3, kUnitYp);
    const QVCTextPos second{1, 0}, end{1, 4};
    text.ApplyFormat(rect, &second, &end, nullptr, 0, &low, QVCCharFormat::kMaskOffset, nullptr, 0);
    // Lowering the whole line by 3 moves 3 units from above the baseline to below it: 10 - 3 = 7
    // and 2 + 3 = 5. The line stays 12 high, so the damage is 32 to 44.
    EXPECT_EQ(text.GetParagraph(1)->m_FirstLine->m_Depth, 5);
    EXPECT_EQ(text.GetParagraph(1)->m_FirstLine->m_Height, 7);
    EXPECT_EQ(Rect(rect), "0,32,60,44");
}

TEST(TextEditTest, CaretAndFormatsAtAPosition) {
    QVCText text;
    text.SetFrame(new QVCColumnFrame(60, 1000, 1, 16), 1);
    {
        QVCPlainTextBuilder builder(&text);
        builder.Style().m_ParFormat.m_SpaceAbove = DimensionFromValue(4, kUnitYp);
        builder.Parse("aaaa bbbb cccc");
    }
    // At 9 the caret stands behind the last character of the first line, at 9 * 6 = 54; at 10 it
    // is at the start of the second, because the space between them belongs to neither line. The
    // space above of 4 puts the first baseline at 4 + 10 = 14. kEnd is cut to 14, the length of
    // the text.
    struct Case {
        QVCTextPos at;
        i32 x, baseline, above, below;
        u16 atStart, atEnd;
    } cases[] = {
        {{0, 0}, 0, 14, 10, 2, 1, 0},   {{0, 3}, 18, 14, 10, 2, 0, 0}, {{0, 9}, 54, 14, 10, 2, 0, 1},
        {{0, 10}, 0, 26, 10, 2, 1, 0},  {{0, 12}, 12, 26, 10, 2, 0, 0}, {{0, 14}, 24, 26, 10, 2, 0, 1},
        {{kEnd, kEnd}, 24, 26, 10, 2, 0, 1},
    };
    for (const Case& c : cases) {
        i32 x = -1, y = -1, above = -1, below = -1;
        u16 s = 9, e = 9;
        text.GetCaretInfo(c.at, &x, &y, &above, &below, &s, &e);
        EXPECT_EQ(x, c.x) << Pos(c.at);
        EXPECT_EQ(y, c.baseline) << Pos(c.at);
        EXPECT_EQ(above, c.above) << Pos(c.at);
        EXPECT_EQ(below, c.below) << Pos(c.at);
        EXPECT_EQ(s, c.atStart) << Pos(c.at);
        EXPECT_EQ(e, c.atEnd) << Pos(c.at);
    }
    QVCText empty;
    i32 x = 1, y = 1, above = 1, below = 1;
    empty.GetCaretInfo(QVCTextPos{0, 0}, &x, &y, &above, &below, nullptr, nullptr);
    // The bitwise or is 0 only if all four outputs are, and each of them started at 1.
    EXPECT_EQ(x | y | above | below, 0);

    // Formats: of the character before the position, of the first one at a paragraph start.
    QVCText styled;
    QVCFont* big = FixedFont(20, QVCFontDesc::kArial);
    {
        QVCPlainTextBuilder builder(&styled);
        builder.Style().m_CharFormat.m_Highlight = 1;
        builder.Parse("ab");
        builder.Style().m_CharFormat.m_Highlight = 0;
        builder.Style().SetFont(big);
        builder.Style().m_ParFormat.m_Justify = 2;
        builder.Parse("cd");
    }
    // Position 2 lies on the border between the runs and takes the format of the 'b' before it,
    // not of the 'c' after it. The justification set before the second Parse holds for the whole
    // paragraph, so it is 2 at every position.
    struct Format {
        i32 at;
        u16 highlight;
        i32 size;
    } formats[] = {{0, 1, 12}, {1, 1, 12}, {2, 1, 12}, {3, 0, 20}, {4, 0, 20}};
    for (const Format& f : formats) {
        QVCParFormat par;
        QVCCharFormat chr;
        QVCFontDesc font;
        styled.GetFormatsAt(QVCTextPos{0, f.at}, &par, &chr, &font);
        EXPECT_EQ(par.m_Justify, 2u) << f.at;
        EXPECT_EQ(chr.m_Highlight, f.highlight) << f.at;
        EXPECT_EQ(font.m_Size, f.size) << f.at;
    }
    QVCParFormat par;
    par.m_Justify = 3;
    QVCFontDesc font(QVCFontDesc::kArial, 30);
    // An empty text has no character to ask, so the outputs are overwritten with defaults: the
    // justification goes from 3 to 0 and the size from 30 to that of the default font. An output
    // that is not wanted may be null.
    empty.GetFormatsAt(QVCTextPos{0, 0}, &par, nullptr, &font);
    EXPECT_EQ(par.m_Justify, 0u);
    EXPECT_EQ(font.m_Size, GetFontTable().GetDefaultFont()->GetDesc().m_Size);
}

TEST(TextEditTest, LinesCountedForScrolling) {
    // Lines of 12, 2, 2 and 12: the two thin ones count as one line of 4.
    QVCText text;
    {
        QVCPlainTextBuilder builder(&text);
        builder.Parse("a\n");
        builder.Style().SetFont(FixedFont(2, QVCFontDesc::kSystem));
        builder.Parse("b\nc\n");
        builder.Style().SetFont(FixedFont(12, QVCFontDesc::kSystem));
        builder.Parse("d");
    }
    ASSERT_EQ(text.m_ContentHeight, 28);
    struct Case {
        i32 y;
        u16 nearest;
        i32 line, top;
    } cases[] = {
        {-5, 0, 0, 0}, {0, 0, 0, 0},  {11, 0, 0, 0},  {11, 1, 1, 12}, {12, 0, 1, 12},
        {15, 0, 1, 12}, {16, 0, 2, 16}, {27, 1, 3, 28}, {28, 0, 3, 28},  {500, 1, 3, 28},
    };
    for (const Case& c : cases) {
        i32 top = -1;
        EXPECT_EQ(text.LineAtY(c.y, c.nearest, &top, 0), c.line) << c.y << " " << c.nearest;
        EXPECT_EQ(top, c.top) << c.y << " " << c.nearest;
    }
    // YOfLine goes the other way, from a counted line to its top. Numbers outside 0 to 3 are cut,
    // so -1 gives 0 and 9 gives 28.
    const i32 tops[][2] = {{-1, 0}, {0, 0}, {1, 12}, {2, 16}, {3, 28}, {9, 28}};
    for (const auto& t : tops)
        EXPECT_EQ(text.YOfLine(t[0], 0), t[1]) << t[0];

    // A line holding one boxed text counts the box's lines with the nested flag.
    QVCText boxed("\\[text\\|one\ntwo\nthree\\]\nafter", 2, 600, 1000, 1, 16);
    const QVCText* inner = boxed.GetParagraph(0)->m_Glyphs[0]->GetNestedText();
    ASSERT_NE(inner, nullptr);
    i32 innerLines = 0;
    inner->GetCounts(nullptr, &innerLines, nullptr);
    ASSERT_EQ(innerLines, 3);
    const i32 boxBottom = boxed.GetParagraph(0)->m_LastLine->m_Rect[3];
    EXPECT_EQ(boxed.LineAtY(boxBottom, 0, nullptr, 0), 1);
    EXPECT_EQ(boxed.LineAtY(boxed.m_ContentHeight - 1, 0, nullptr, 1), 3);
    EXPECT_EQ(boxed.YOfLine(1, 1), 12);
}

TEST(TextEditTest, EditsInColumnsAndFramesThatFill) {
    // Columns: the paragraphs after the edit are laid out again, into the next column.
    QVCText columns("aaaa bbbbb\nb\nc", 0, 60, 24, 2, 16);
    // The first column holds two lines of 12. "c" is the third line, so it starts in the second
    // column at 60 + 16 = 76.
    ASSERT_EQ(columns.GetParagraph(2)->m_FirstLine->m_Rect[0], 76);
    QVCGlyphRef g = Char('x');
    QVCRect rect;
    // The eleventh character wraps the first paragraph to two lines. They fill the first column
    // and push "b" to the top of the second, with "c" below it.
    columns.InsertGlyph(rect, QVCTextPos{0, 2}, QVCCharFormat(), g, nullptr, nullptr, nullptr);
    const QVCTextLine* b = columns.GetParagraph(1)->m_FirstLine;
    const QVCTextLine* c = columns.GetParagraph(2)->m_FirstLine;
    EXPECT_EQ(b->m_Rect[0], 76);
    EXPECT_EQ(b->m_Rect[1], 0);
    EXPECT_EQ(c->m_Rect[1], 12);
    // The content height runs on through the columns: 24 for the full first one and 24 in the
    // second.
    EXPECT_EQ(columns.m_ContentHeight, 48);
    EXPECT_EQ(columns.m_Status, 1);
    EXPECT_EQ(Rect(rect), "0,0,136,24");
    // A line that no longer fits the last column.
    columns.InsertText(rect, nullptr, "\nd", nullptr, nullptr, nullptr);
    EXPECT_EQ(columns.m_Status, 0);

    // One column of two lines: a third does not fit, taking it out again fits.
    QVCText frame("a\nb", 0, 60, 24, 1, 16);
    const QVCTextPos end{1, 1};
    // The third line would end at 36 in a frame 24 high. Its characters are kept all the same; it
    // is the status that tells.
    frame.InsertText(rect, &end, "\nc", nullptr, nullptr, nullptr);
    EXPECT_EQ(Plain(frame), "a\r\nb\r\nc");
    EXPECT_EQ(frame.m_Status, 0);
    const QVCTextPos last{2, 1};
    // The range from behind "b" to behind "c" includes the break between them, so the third
    // paragraph goes as a whole.
    frame.DeleteRange(rect, &end, &last, nullptr, nullptr, nullptr);
    EXPECT_EQ(Plain(frame), "a\r\nb");
    EXPECT_EQ(frame.m_Status, 1);
    EXPECT_EQ(frame.m_ContentHeight, 24);
}

TEST(TextEditTest, MovingPastTheEndOfTheFrameDropsTheParagraph) {
    // Paragraphs with the largest space above, laid out to just short of the largest running y, after one
    // that gains a line.
    QVCText text(new QVCColumnFrame(60, 0, 1, 16), true);
    {
        QVCPlainTextBuilder builder(&text);
        builder.Parse("aaaa bbbbb\n");
        builder.Style().m_ParFormat.m_SpaceAbove = 0x7fffffff;
        // The frame height of 0 sets no bound, so the running y is limited by the largest i32
        // instead. The large spaces bring it close in few paragraphs, and m_Status ends the loop
        // should one no longer fit.
        while (text.m_ContentHeight < 0x7fffffff - 200000 && text.m_Status) {
            builder.Parse("b\n");
        }
        builder.Style().m_ParFormat.m_SpaceAbove = 0;
        // Lines of 12 close the rest of the distance. At most 11 units are left afterwards, so
        // moving the last paragraph down by one more line runs past the largest value.
        while (text.m_Status && text.m_ContentHeight < 0x7fffffff - 11) {
            builder.Parse("c\n");
        }
    }
    ASSERT_EQ(text.m_Status, 1);
    QVCGlyphRef g = Char('x');
    QVCRect rect;
    text.InsertGlyph(rect, QVCTextPos{0, 2}, QVCCharFormat(), g, nullptr, nullptr, nullptr);
    // The first paragraph has wrapped to two lines and keeps them; it is the last paragraph that
    // loses its line to the missing room.
    EXPECT_EQ(text.GetParagraph(0)->m_LastLine->m_Rect[3], 24);
    EXPECT_EQ(text.m_Last->m_FirstLine, nullptr);
    EXPECT_EQ(text.m_Status, 0);
}

namespace {

// The lines of every paragraph: characters, x, baseline and rectangle.
std::vector<std::vector<i32>> Layout(const QVCText& text) {
    std::vector<std::vector<i32>> out;
    for (const QVCParagraph* p = text.m_First; p; p = p->m_Next)
        for (const QVCTextLine* l = p->m_FirstLine; l; l = l->m_Next)
            out.push_back({l->m_First, l->m_End, l->m_X, l->m_Baseline, l->m_Rect[0], l->m_Rect[1], l->m_Rect[2],
                           l->m_Rect[3]});
    return out;
}

void TypeAt(QVCText& text, QVCRect& rect, QVCTextPos at) {
    QVCGlyphRef g = Char('w');
    text.InsertGlyph(rect, at, QVCCharFormat(), g, nullptr, nullptr, nullptr);
}

} // namespace

// Redrawing only the damage of an edit gives the picture of the edited text drawn afresh, and the edited
// layout is the one its markup gets when read again.
TEST(TextEditTest, RedrawingTheDamageGivesTheEditedText) {
    struct Case {
        const char* name;
        void (*edit)(QVCText& text, QVCRect& rect);
    } cases[] = {
        {"typing inside a line", [](QVCText& t, QVCRect& r) { TypeAt(t, r, {0, 2}); }},
        {"typing that wraps", [](QVCText& t, QVCRect& r) { TypeAt(t, r, {0, 6}); TypeAt(t, r, {0, 6}); }},
        {"typing at a line start", [](QVCText& t, QVCRect& r) { TypeAt(t, r, {0, 10}); }},
        {"typing a space that breaks a word", [](QVCText& t, QVCRect& r) {
             QVCGlyphRef g = Char(' ');
             t.InsertGlyph(r, {1, 3}, QVCCharFormat(), g, nullptr, nullptr, nullptr);
         }},
        {"typing centred", [](QVCText& t, QVCRect& r) { TypeAt(t, r, {2, 1}); }},
        {"deleting that pulls a line back", [](QVCText& t, QVCRect& r) {
             // This leaves "bbb cccc dddd", 13 characters or 78 of the 80 units, so the two lines
             // become one.
             t.DeleteInParagraph(r, 0, 0, 6, nullptr, nullptr, nullptr);
         }},
        {"deleting a last character", [](QVCText& t, QVCRect& r) {
             t.DeleteInParagraph(r, 1, 10, 11, nullptr, nullptr, nullptr);
         }},
        {"a line break", [](QVCText& t, QVCRect& r) {
             const QVCTextPos at{0, 7};
             t.InsertText(r, &at, "\n", nullptr, nullptr, nullptr);
         }},
        {"joining paragraphs", [](QVCText& t, QVCRect& r) {
             // The range runs from behind the last character of one paragraph to the start of the
             // next, so just the break between them goes.
             const QVCTextPos from{0, 19}, to{1, 0};
             t.DeleteRange(r, &from, &to, nullptr, nullptr, nullptr);
         }},
        {"a whole paragraph out", [](QVCText& t, QVCRect& r) {
             const QVCTextPos from{0, 19}, to{1, 11};
             t.DeleteRange(r, &from, &to, nullptr, nullptr, nullptr);
         }},
        {"paragraphs in", [](QVCText& t, QVCRect& r) {
             const QVCTextPos from{0, 3}, to{1, 2};
             t.Replace(r, &from, &to, "one\ntwo three four\nfive", nullptr, nullptr, nullptr);
         }},
        {"highlight", [](QVCText& t, QVCRect& r) {
             const QVCTextPos from{0, 3}, to{1, 4};
             t.SetHighlight(r, &from, &to, 1);
         }},
        {"a bigger font", [](QVCText& t, QVCRect& r) {
             const QVCTextPos from{0, 5}, to{0, 9};
             const QVCFontDesc big(QVCFontDesc::kSystem, 20);
             t.ApplyFormat(r, &from, &to, nullptr, 0, nullptr, 0, &big, QVCFontDesc::kCopySize);
         }},
    };
    for (const Case& c : cases) {
        QVCText text;
        text.SetFrame(new QVCColumnFrame(80, 1000, 1, 16), 1);
        {
            QVCPlainTextBuilder builder(&text);
            builder.Parse("aaaa bbbb cccc dddd\nsecond para\n");
            builder.Style().m_ParFormat.m_Justify = 1;
            builder.Parse("third one");
        }
        Canvas screen(120, 120);
        text.Draw(screen.Slate(), 0, 0);
        QVCRect rect;
        c.edit(text, rect);
        QVCDrawState* state = screen.Slate()->GetDrawState();
        // Draw paints a line whole if it meets the damage. Without this clip it would also paint
        // outside the rectangle and hide damage that was reported too small.
        state->SetClipRect(rect);
        // Old ink inside the damage is erased before the text is drawn over it. Old ink that the
        // damage missed stays on the screen and shows as a difference from the fresh picture.
        screen.Slate()->FillRect(&rect, QVCColour(7));
        text.Draw(screen.Slate(), 0, 0, &rect, 0);
        state->SetClipRect(QVCRect(0, 0, 32767, 32767));
        Canvas fresh(120, 120);
        text.Draw(fresh.Slate(), 0, 0);
        EXPECT_EQ(screen.Marked(), fresh.Marked()) << c.name << " damage " << Rect(rect);

        // Reading the markup into an equal frame builds the layout from scratch, against which the
        // partial layout made by the edit is compared. The markup has to carry the formats too, or
        // the centred and enlarged parts would differ.
        char* markup = text.WriteToNewString(2, 0x2, nullptr, nullptr);
        QVCText again;
        again.SetFrame(new QVCColumnFrame(80, 1000, 1, 16), 1);
        again.SetText(markup, 2);
        std::free(markup);
        EXPECT_EQ(Layout(text), Layout(again)) << c.name;
        EXPECT_EQ(text.m_ContentHeight, again.m_ContentHeight) << c.name;
    }
}

namespace {

i32 LineCount(const QVCText& text, i32 paragraph) {
    i32 n = 0;
    for (const QVCTextLine* l = text.GetParagraph(paragraph)->m_FirstLine; l; l = l->m_Next)
        ++n;
    return n;
}

// Every line of a text lies inside a frame of that height, each below the one before.
void ExpectLinesInOrderWithin(const QVCText& text, i32 height, const char* name) {
    // This holds for one column, where lines do not restart at the top and the content height is
    // the bottom of the last line. A text without lines must have a content height of 0.
    i32 bottom = 0;
    for (const QVCParagraph* p = text.m_First; p; p = p->m_Next)
        for (const QVCTextLine* l = p->m_FirstLine; l; l = l->m_Next) {
            EXPECT_GE(l->m_Rect[1], bottom) << name;
            EXPECT_LE(l->m_Rect[3], height) << name;
            bottom = l->m_Rect[3];
        }
    EXPECT_EQ(text.m_ContentHeight, bottom) << name;
}

} // namespace

// An edit after which a paragraph no longer fits its frame leaves the paragraphs after it without lines, as
// building the text does: none of them stands where the lines that did not fit would be.
TEST(TextEditTest, EditsThatRunOutOfTheFrameLeaveTheLaterParagraphsWithoutLines) {
    struct Case {
        const char* name;
        void (*edit)(QVCText&, QVCRect&);
        // Four lines of 12 take 48 of the 50 units. At size 20 two lines take 40 and the third
        // fails. At size 40 the second paragraph would end at 12 + 40 = 52. With 36 characters it
        // needs four lines and would end at 60. Three paragraphs inserted behind it make index 4
        // the first one without room.
        i32 failing; // the paragraph that no longer fits
    } cases[] = {
        {"a bigger font over the text",
         [](QVCText& t, QVCRect& r) {
             const QVCFontDesc big(QVCFontDesc::kSystem, 20);
             t.ApplyFormat(r, nullptr, nullptr, nullptr, 0, nullptr, 0, &big, QVCFontDesc::kCopySize);
         },
         2},
        {"a bigger font over one paragraph",
         [](QVCText& t, QVCRect& r) {
             const QVCFontDesc huge(QVCFontDesc::kSystem, 40);
             const QVCTextPos from{1, 0}, to{1, 1};
             t.ApplyFormat(r, &from, &to, nullptr, 0, nullptr, 0, &huge, QVCFontDesc::kCopySize);
         },
         1},
        {"typing lines more",
         [](QVCText& t, QVCRect& r) {
             for (int i = 0; i < 35; ++i)
                 TypeAt(t, r, QVCTextPos{1, 1});
         },
         1},
        {"markup of paragraphs more",
         [](QVCText& t, QVCRect& r) {
             const QVCTextPos at{1, 1};
             t.InsertText(r, &at, "\nx\ny\nz", nullptr, nullptr, nullptr);
         },
         4},
    };
    for (const Case& c : cases) {
        QVCText text("a\nb\nc\nd", 0, 60, 50, 1, 16);
        ASSERT_EQ(text.m_Status, 1);
        QVCRect rect;
        c.edit(text, rect);
        EXPECT_EQ(text.m_Status, 0) << c.name;
        // At least one paragraph must follow the failing one, or the loop below would check
        // nothing.
        ASSERT_GT(text.GetParagraphCount(), c.failing + 1) << c.name;
        for (i32 i = c.failing + 1; i < text.GetParagraphCount(); ++i)
            EXPECT_EQ(text.GetParagraph(i)->m_FirstLine, nullptr) << c.name << " " << i;
        ExpectLinesInOrderWithin(text, 50, c.name);
    }
}

// An edit that makes room again lays out the paragraphs that did not fit before.
TEST(TextEditTest, EditsThatMakeRoomLayOutWhatDidNotFit) {
    // In a width of 30 each word takes its own line, so the fourth would end at 48 in a height of
    // 40, and "ee" gets no line at first. Each edit shortens the first paragraph enough for both:
    // deleting [9, 19) leaves two words, which end at 24, and "ee" ends at 36.
    struct Case {
        const char* name;
        void (*edit)(QVCText&, QVCRect&);
    } cases[] = {
        {"deleting two lines' words",
         [](QVCText& t, QVCRect& r) {
             const QVCTextPos from{0, 9}, to{0, 19};
             t.DeleteRange(r, &from, &to, nullptr, nullptr, nullptr);
         }},
        {"a smaller font",
         [](QVCText& t, QVCRect& r) {
             const QVCFontDesc small(QVCFontDesc::kSystem, 6);
             const QVCTextPos from{0, 0}, to{0, 19};
             t.ApplyFormat(r, &from, &to, nullptr, 0, nullptr, 0, &small, QVCFontDesc::kCopySize);
         }},
        {"a smaller font over the whole text",
         [](QVCText& t, QVCRect& r) {
             const QVCFontDesc small(QVCFontDesc::kSystem, 6);
             t.ApplyFormat(r, nullptr, nullptr, nullptr, 0, nullptr, 0, &small, QVCFontDesc::kCopySize);
         }},
        {"replacing words by markup",
         [](QVCText& t, QVCRect& r) {
             // "aaaa!" is five characters and fills the width exactly, so the paragraph shrinks to
             // one line.
             const QVCTextPos from{0, 4}, to{0, 19};
             t.Replace(r, &from, &to, "!", nullptr, nullptr, nullptr);
         }},
    };
    for (const Case& c : cases) {
        QVCText text("aaaa bbbb cccc dddd\nee", 0, 30, 40, 1, 16);
        ASSERT_EQ(text.m_Status, 0);
        ASSERT_EQ(text.GetParagraph(1)->m_FirstLine, nullptr);
        QVCRect rect;
        c.edit(text, rect);
        EXPECT_EQ(text.m_Status, 1) << c.name;
        const QVCTextLine* last = text.GetParagraph(1)->m_FirstLine;
        ASSERT_NE(last, nullptr) << c.name;
        // The second paragraph starts right where the first now ends, with no gap left for lines
        // that are gone.
        EXPECT_EQ(last->m_Rect[1], text.GetParagraph(0)->m_LastLine->m_Rect[3]) << c.name;
        ExpectLinesInOrderWithin(text, 40, c.name);
        // The new lines are in the damage.
        EXPECT_LE(rect.bottom, 40) << c.name;
        EXPECT_GE(rect.bottom, last->m_Rect[3]) << c.name;
    }
}

// Edits of paragraphs that come after one that did not fit lay nothing out: the text still ends with the
// lines of that one that fit.
TEST(TextEditTest, EditsAfterAParagraphThatDidNotFitLayNothingOut) {
    struct Case {
        const char* name;
        void (*edit)(QVCText&, QVCRect&);
    } cases[] = {
        {"typing", [](QVCText& t, QVCRect& r) { TypeAt(t, r, QVCTextPos{1, 1}); }},
        {"deleting",
         [](QVCText& t, QVCRect& r) {
             const QVCTextPos from{2, 0}, to{2, 1};
             t.DeleteRange(r, &from, &to, nullptr, nullptr, nullptr);
         }},
        {"replacing by markup",
         [](QVCText& t, QVCRect& r) {
             const QVCTextPos from{1, 0}, to{2, 1};
             t.Replace(r, &from, &to, "f\ng", nullptr, nullptr, nullptr);
         }},
        {"a format",
         [](QVCText& t, QVCRect& r) {
             QVCParFormat centre;
             centre.m_Justify = 1;
             const QVCTextPos from{1, 0};
             // A null second end lets the range run to the end of the text.
             t.ApplyFormat(r, &from, nullptr, &centre, QVCParFormat::kMaskJustify, nullptr, 0, nullptr, 0);
         }},
    };
    for (const Case& c : cases) {
        // The big second word does not fit below the first line; a small paragraph would.
        QVCText text("aaaa \\{\\[h\\|20\\]bbbb\\}\nd\ne", QVCText::kMarkup, 30, 30, 1, 16);
        ASSERT_EQ(text.m_Status, 0);
        // The first line takes 12 of the 30 units, and the big word needs 20 more, which would end
        // at 32. "d" would end at 24, so a layout that went on after the failure would give it a
        // line, and the checks below would find it.
        ASSERT_EQ(text.m_ContentHeight, 12);
        QVCRect rect;
        c.edit(text, rect);
        EXPECT_EQ(text.m_Status, 0) << c.name;
        for (i32 i = 1; i < text.GetParagraphCount(); ++i)
            EXPECT_EQ(text.GetParagraph(i)->m_FirstLine, nullptr) << c.name << " " << i;
        ExpectLinesInOrderWithin(text, 12, c.name);
    }

    // A paragraph that stopped short is laid out again, not moved, when an edit above it makes room.
    QVCText shortened("xxxx yyyy\naaaa bbbb\nee", 0, 30, 44, 1, 16);
    ASSERT_EQ(shortened.m_Status, 0);
    // "aaaa" ends at 36 of the 44 units and "bbbb" would end at 48, so the paragraph holds one of
    // its two lines.
    ASSERT_EQ(LineCount(shortened, 1), 1);
    QVCRect rect;
    const QVCTextPos from{0, 4}, to{0, 9};
    // Deleting " yyyy" frees one line, so "bbbb" now ends at 36, while "ee" would end at 48 and
    // still has no room. Merely moving the paragraph up would leave it with its single line.
    shortened.DeleteRange(rect, &from, &to, nullptr, nullptr, nullptr);
    EXPECT_EQ(LineCount(shortened, 1), 2);
    EXPECT_EQ(shortened.GetParagraph(2)->m_FirstLine, nullptr);
    EXPECT_EQ(shortened.m_Status, 0);
    ExpectLinesInOrderWithin(shortened, 44, "shortened");
}
