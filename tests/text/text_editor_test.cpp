#include "text/paragraph.h"
#include "text/text_editor.h"
#include "text_fixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>

using namespace text_test;

namespace {

using Pos = QVCTextPos;
using Pixels = std::set<std::pair<i32, i32>>;

// The characters of a text, paragraphs joined by line feeds.
std::string Plain(const QVCText& text) {
    std::string s;
    for (QVCParagraph* p = text.m_First; p; p = p->m_Next) {
        if (p != text.m_First) s += '\n';
        for (const QVCGlyphRef& g : p->m_Glyphs)
            s += static_cast<char>(g ? g->CharCode() : '?');
    }
    return s;
}

// Which characters are highlit, as '^' under the text's characters.
std::string Highlit(const QVCText& text) {
    std::string s;
    for (QVCParagraph* p = text.m_First; p; p = p->m_Next) {
        if (p != text.m_First) s += '\n';
        for (i32 i = 0; i < static_cast<i32>(p->GetGlyphCount()); ++i)
            s += p->RunOf(i, nullptr, nullptr)->m_Format.m_Highlight ? '^' : ' ';
    }
    return s;
}

QVCTextEvent Key(u32 code, u16 extend = 0, u16 byWord = 0, u16 c = 0xFFFF) {
    QVCTextEvent e;
    e.m_Code = code;
    e.m_Extend = extend;
    e.m_ByWord = byWord;
    e.m_Char = c;
    return e;
}

void Send(QVCTextEditor& editor, const QVCTextEvent& e) {
    QVCTextEventResult r;
    editor.OnKey(r, e);
    EXPECT_EQ(r.m_Code, 0);
}

void Type(QVCTextEditor& editor, const char* s) {
    for (; *s; ++s)
        if (*s == '\n')
            Send(editor, Key(QVCTextEditor::kNewParagraph));
        else
            Send(editor, Key(QVCTextEditor::kCharacter, 0, 0, static_cast<u8>(*s)));
}

std::string Describe(const Pos& p) {
    return "(" + std::to_string(p.m_Para) + "," + std::to_string(p.m_Char) + ")";
}

#define EXPECT_POS(actual, para, chr) EXPECT_EQ(Describe(actual), Describe(Pos{para, chr}))

TEST(TextEditorTest, ScriptedSession) {
    using E = QVCTextEditor;
    QVCTextEditor editor(200, 60, 12); // characters 6 wide, lines 12 high
    QVCEditText& field = editor.GetField();
    ASSERT_EQ(field.GetParagraphCount(), 1);

    Type(editor, "ab cd");
    EXPECT_EQ(Plain(field), "ab cd");
    EXPECT_POS(editor.GetPosition(E::kCaret), 0, 5);
    // Typing at the end of a left-aligned line damages from the insertion point to the line end.
    EXPECT_POS(editor.GetPosition(E::kDamageStart), 0, 0);
    EXPECT_POS(editor.GetPosition(E::kDamageEnd), 0, 5);
    editor.Update(nullptr, 0, 0);
    EXPECT_EQ(editor.IsDamagePending(), 0);
    Type(editor, "x");
    EXPECT_POS(editor.GetPosition(E::kDamageStart), 0, 5);
    EXPECT_POS(editor.GetPosition(E::kDamageEnd), 0, 6);
    Send(editor, Key(E::kBackspace));
    EXPECT_EQ(Plain(field), "ab cd");
    editor.Update(nullptr, 0, 0);

    // Backspace at the very start and delete at the very end change nothing.
    Send(editor, Key(E::kLineStart));
    EXPECT_POS(editor.GetPosition(E::kCaret), 0, 0);
    editor.Update(nullptr, 0, 0);
    Send(editor, Key(E::kBackspace));
    EXPECT_EQ(Plain(field), "ab cd");
    EXPECT_POS(editor.GetPosition(E::kCaret), 0, 0);
    EXPECT_EQ(editor.IsDamagePending(), 0);
    Send(editor, Key(E::kLineEnd));
    editor.Update(nullptr, 0, 0);
    Send(editor, Key(E::kDelete));
    EXPECT_EQ(Plain(field), "ab cd");
    EXPECT_POS(editor.GetPosition(E::kCaret), 0, 5);
    EXPECT_EQ(editor.IsDamagePending(), 0);

    Type(editor, "\nef gh");
    EXPECT_EQ(Plain(field), "ab cd\nef gh");
    EXPECT_POS(editor.GetPosition(E::kCaret), 1, 5);

    // Word moves: to the start of this or the previous word, to the end of this or the next.
    struct Move {
        u32 code;
        u16 extend, byWord;
        Pos caret, selStart, selEnd;
    } moves[] = {
        {E::kLeft, 0, 1, {1, 3}, {1, 3}, {1, 3}},
        {E::kLeft, 0, 1, {1, 0}, {1, 0}, {1, 0}},
        {E::kLeft, 0, 1, {0, 3}, {0, 3}, {0, 3}},
        {E::kLeft, 0, 1, {0, 0}, {0, 0}, {0, 0}},
        {E::kLeft, 0, 1, {0, 0}, {0, 0}, {0, 0}},
        {E::kRight, 0, 1, {0, 2}, {0, 2}, {0, 2}},
        {E::kRight, 0, 1, {0, 5}, {0, 5}, {0, 5}},
        {E::kRight, 0, 1, {1, 2}, {1, 2}, {1, 2}},
        {E::kRight, 0, 0, {1, 3}, {1, 3}, {1, 3}},
        {E::kLeft, 0, 0, {1, 2}, {1, 2}, {1, 2}},
        {E::kLeft, 0, 0, {1, 1}, {1, 1}, {1, 1}},
        {E::kLeft, 0, 0, {1, 0}, {1, 0}, {1, 0}},
        {E::kLeft, 0, 0, {0, 5}, {0, 5}, {0, 5}},
        {E::kRight, 0, 0, {1, 0}, {1, 0}, {1, 0}},
        {E::kRight, 0, 0, {1, 1}, {1, 1}, {1, 1}},
        {E::kLineUp, 0, 0, {0, 1}, {0, 1}, {0, 1}},
        {E::kLineUp, 0, 0, {0, 1}, {0, 1}, {0, 1}},
        {E::kLineDown, 0, 0, {1, 1}, {1, 1}, {1, 1}},
        {E::kRight, 0, 0, {1, 2}, {1, 2}, {1, 2}},
        // Shift: extending right, then up across the line, which swaps the ends, then left.
        {E::kRight, 1, 0, {1, 3}, {1, 2}, {1, 3}},
        {E::kLineUp, 1, 0, {0, 3}, {0, 3}, {1, 2}},
        {E::kLeft, 1, 0, {0, 2}, {0, 2}, {1, 2}},
    };
    for (const Move& m : moves) {
        Send(editor, Key(m.code, m.extend, m.byWord));
        const std::string at =
            "after code " + std::to_string(m.code) + " from " + Describe(editor.GetPosition(E::kCaret));
        EXPECT_EQ(Describe(editor.GetPosition(E::kCaret)), Describe(m.caret)) << at;
        EXPECT_EQ(Describe(editor.GetPosition(E::kSelStart)), Describe(m.selStart)) << at;
        EXPECT_EQ(Describe(editor.GetPosition(E::kSelEnd)), Describe(m.selEnd)) << at;
        editor.Update(nullptr, 0, 0);
    }
    EXPECT_EQ(Highlit(field), "  ^^^\n^^   ");
    // Extending damages only what changed: from the new caret to the old one.
    Send(editor, Key(E::kLeft, 1, 0));
    EXPECT_POS(editor.GetPosition(E::kDamageStart), 0, 1);
    EXPECT_POS(editor.GetPosition(E::kDamageEnd), 0, 2);
    Send(editor, Key(E::kRight, 1, 0));
    editor.Update(nullptr, 0, 0);

    // Typing over the selection replaces it.
    Type(editor, "X");
    EXPECT_EQ(Plain(field), "abX gh");
    EXPECT_EQ(Highlit(field), "      ");
    EXPECT_POS(editor.GetPosition(E::kCaret), 0, 3);
    EXPECT_FALSE(editor.HasSelection());
    EXPECT_POS(editor.GetPosition(E::kDamageStart), 0, 0);
    EXPECT_POS(editor.GetPosition(E::kDamageEnd), 0, 6);
    Send(editor, Key(E::kBackspace));
    Send(editor, Key(E::kDelete));
    EXPECT_EQ(Plain(field), "abgh");
    EXPECT_POS(editor.GetPosition(E::kCaret), 0, 2);

    // Deleting everything leaves one empty paragraph.
    Send(editor, Key(E::kLineStart, 1));
    Send(editor, Key(E::kLineEnd, 1)); // the ends swap back: the caret was at the start
    EXPECT_POS(editor.GetPosition(E::kSelStart), 0, 2);
    Send(editor, Key(E::kLineStart));
    Send(editor, Key(E::kLineEnd, 1));
    Send(editor, Key(E::kBackspace));
    EXPECT_EQ(field.GetParagraphCount(), 1);
    EXPECT_EQ(Plain(field), "");
    EXPECT_POS(editor.GetPosition(E::kCaret), 0, 0);
    EXPECT_NE(field.m_First->m_FirstLine, nullptr);
}

TEST(TextEditorTest, MouseAndWords) {
    using E = QVCTextEditor;
    QVCTextEditor editor(200, 60, 12);
    editor.SetText("one two\nthree");
    QVCTextEventResult r;
    QVCTextEvent e;
    e.m_X = 13, e.m_Y = 5; // nearer the boundary at 12
    editor.OnMouseDown(r, e);
    EXPECT_POS(editor.GetPosition(E::kCaret), 0, 2);
    e.m_X = 7, e.m_Y = 17;
    editor.OnMouse4(r, e); // a drag extends
    EXPECT_POS(editor.GetPosition(E::kSelStart), 0, 2);
    EXPECT_POS(editor.GetPosition(E::kSelEnd), 1, 1);
    e.m_X = -4; // outside the view: nothing
    editor.OnMouse4(r, e);
    EXPECT_POS(editor.GetPosition(E::kSelEnd), 1, 1);
    e.m_X = 40, e.m_Y = 3, e.m_Extend = 0;
    editor.OnMouseDown(r, e);
    EXPECT_FALSE(editor.HasSelection());
    EXPECT_POS(editor.GetPosition(E::kCaret), 0, 7);
    editor.OnMouse2(r, e); // the word at the caret, the caret at its end
    EXPECT_POS(editor.GetPosition(E::kSelStart), 0, 4);
    EXPECT_POS(editor.GetPosition(E::kSelEnd), 0, 7);
    EXPECT_POS(editor.GetPosition(E::kCaret), 0, 7);
    EXPECT_EQ(Highlit(editor.GetField()), "    ^^^\n     ");
}

// The editor's font size holds for its empty text, also once the caret has been placed there.
TEST(TextEditorTest, TypingStyleOfAnEmptyText) {
    QVCTextEditor editor(200, 60, 24);
    QVCTextEventResult r;
    QVCTextEvent click;
    editor.OnMouseDown(r, click);
    EXPECT_EQ(editor.TypingStyle().m_FontDesc.m_Size, 24);
    Type(editor, "a");
    EXPECT_EQ(editor.GetField().m_ContentHeight, 24);
    editor.SetFontSize(12);
    Type(editor, "b");
    EXPECT_EQ(editor.GetField().m_ContentHeight, 24);
    Send(editor, Key(QVCTextEditor::kRight)); // the caret moved: the style of the "b" before it
    EXPECT_EQ(editor.TypingStyle().m_FontDesc.m_Size, 12);
}

// End puts the caret after the last character of its line and keeps it on that line: where the line is broken
// inside a word the next line starts at that same character, and the caret's line-end affinity keeps it at
// the upper line's end (drawn there, the line Shift+End selects whole, the line Down and Up move from);
// typing there inserts after that character. A line that wraps at blanks ends before them.
TEST(TextEditorTest, EndOfALine) {
    using E = QVCTextEditor;
    struct At {
        Pos m_Pos;
        u16 m_Affinity;
    };
    struct Case {
        const char* m_Text;
        int m_Ups; // from the text's end, then Home
        At m_End;
        QVCRect m_Caret;        // as drawn after End
        const char* m_Selected; // by Home, Shift+End
        At m_Down, m_Up;        // End, then Down; End, then Up
        i32 m_Typed;            // End, then "x": where it goes, paragraphs joined by line feeds
    } const cases[] = {
        // Broken inside a word: the first, middle and last lines (five characters to the line).
        {"aaaaaaaaaaaa", 2, {{0, 5}, 1}, {28, 0, 30, 12}, "^^^^^       ", {{0, 10}, 1}, {{0, 5}, 1}, 5},
        {"aaaaaaaaaaaa", 1, {{0, 10}, 1}, {28, 12, 30, 24}, "     ^^^^^  ", {{0, 12}, 0}, {{0, 5}, 1}, 10},
        {"aaaaaaaaaaaa", 0, {{0, 12}, 0}, {11, 24, 13, 36}, "          ^^", {{0, 12}, 0}, {{0, 7}, 0}, 12},
        // Broken at blanks, and the last line.
        {"aaa bb cc", 1, {{0, 3}, 0}, {17, 0, 19, 12}, "^^^      ", {{0, 7}, 0}, {{0, 3}, 0}, 3},
        {"aaa   bb", 1, {{0, 3}, 0}, {17, 0, 19, 12}, "^^^     ", {{0, 8}, 0}, {{0, 3}, 0}, 3},
        {"aaa bb cc", 0, {{0, 9}, 0}, {28, 12, 30, 24}, "    ^^^^^", {{0, 9}, 0}, {{0, 3}, 0}, 9},
        // An empty line between two others.
        {"ab\n\ncd", 1, {{1, 0}, 0}, {0, 12, 2, 24}, "  \n\n  ", {{2, 0}, 0}, {{0, 0}, 0}, 3},
    };
    const auto expectAt = [](const QVCTextEditor& editor, const At& at) {
        EXPECT_EQ(Describe(editor.GetPosition(E::kCaret)), Describe(at.m_Pos));
        EXPECT_EQ(editor.GetCaretAffinity(), at.m_Affinity);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.m_Text) + ", " + std::to_string(c.m_Ups) + " up");
        const auto place = [&](QVCTextEditor& editor) {
            editor.SetText(c.m_Text);
            for (int i = 0; i < c.m_Ups; ++i)
                Send(editor, Key(E::kLineUp));
            Send(editor, Key(E::kLineStart));
        };
        {
            QVCTextEditor editor(30, 60, 12); // five characters to the line, lines 12 high
            place(editor);
            Send(editor, Key(E::kLineEnd));
            expectAt(editor, c.m_End);
            Send(editor, Key(E::kLineEnd)); // again: it stays
            expectAt(editor, c.m_End);
            editor.Update(nullptr, 0, 0);
            QVCEditText& field = editor.GetField();
            EXPECT_TRUE(field.CaretRect(field.GetCaret().m_Para, field.GetCaret().m_Char,
                                        field.m_CaretAffinity) == c.m_Caret);
            // Home from there goes to the start of the same line.
            QVCTextPos start = editor.GetPosition(E::kCaret);
            Send(editor, Key(E::kLineStart));
            Send(editor, Key(E::kLineEnd));
            EXPECT_EQ(Describe(editor.GetPosition(E::kCaret)), Describe(start));
            Send(editor, Key(E::kLineStart));
            EXPECT_EQ(editor.GetCaretAffinity(), 0);
            start = editor.GetPosition(E::kCaret);
            Send(editor, Key(E::kLineEnd, 1));
            EXPECT_EQ(Describe(editor.GetPosition(E::kSelStart)), Describe(start));
            EXPECT_EQ(Describe(editor.GetPosition(E::kSelEnd)), Describe(c.m_End.m_Pos));
            EXPECT_EQ(Highlit(field), c.m_Selected);
        }
        {
            QVCTextEditor editor(30, 60, 12);
            place(editor);
            Send(editor, Key(E::kLineEnd));
            Send(editor, Key(E::kLineDown));
            expectAt(editor, c.m_Down);
        }
        {
            QVCTextEditor editor(30, 60, 12);
            place(editor);
            Send(editor, Key(E::kLineEnd));
            Send(editor, Key(E::kLineUp));
            expectAt(editor, c.m_Up);
        }
        {
            QVCTextEditor editor(30, 60, 12);
            place(editor);
            Send(editor, Key(E::kLineEnd));
            const Pos end = editor.GetPosition(E::kCaret);
            Type(editor, "x");
            std::string typed = Plain(editor.GetField());
            EXPECT_EQ(typed.find('x'), static_cast<std::size_t>(c.m_Typed));
            EXPECT_EQ(typed.erase(typed.find('x'), 1),
                      Plain(QVCEditText(c.m_Text, QVCText::kMarkup, 30, 60)));
            expectAt(editor, At{{end.m_Para, end.m_Char + 1}, 0});
        }
    }
}

// Line moves and clicks that meet the end of a line broken inside a word keep the caret at the end of that
// line, instead of taking it to the start of the next line, which begins at the same character.
TEST(TextEditorTest, CaretStaysOnALineBrokenInsideAWord) {
    using E = QVCTextEditor;
    QVCTextEditor editor(60, 60, 12); // ten characters to the line
    editor.SetText("bbbbbbbbbb aaaaaaaaaaaaaa");
    const QVCParagraph* p = editor.GetField().m_First;
    ASSERT_NE(p, nullptr);
    const QVCTextLine* broken = p->m_FirstLine ? p->m_FirstLine->m_Next : nullptr;
    ASSERT_NE(broken, nullptr);
    ASSERT_EQ(broken->m_First, 11);
    ASSERT_EQ(broken->m_End, 21);
    ASSERT_NE(broken->m_Next, nullptr);
    ASSERT_EQ(broken->m_Next->m_First, 21);
    Send(editor, Key(E::kLineUp));
    Send(editor, Key(E::kLineUp));
    Send(editor, Key(E::kLineEnd));
    EXPECT_POS(editor.GetPosition(E::kCaret), 0, 10);
    EXPECT_EQ(editor.GetCaretAffinity(), 0);
    Send(editor, Key(E::kLineDown)); // past the broken line's text
    EXPECT_POS(editor.GetPosition(E::kCaret), 0, 21);
    EXPECT_EQ(editor.GetCaretAffinity(), 1);
    EXPECT_EQ(p->LineOf(editor.GetPosition(E::kCaret).m_Char, 1), broken);
    Send(editor, Key(E::kLineDown));
    EXPECT_POS(editor.GetPosition(E::kCaret), 0, 25);
    EXPECT_EQ(editor.GetCaretAffinity(), 0);
    // A click on the right half of the broken line's last character, one past its end, and a drag to it.
    struct Click {
        i32 m_X;
        u16 m_Drag;
        Pos m_Caret, m_SelStart;
        u16 m_Affinity;
    } const clicks[] = {
        {59, 0, {0, 21}, {0, 21}, 1}, {70, 0, {0, 21}, {0, 21}, 1}, {2, 0, {0, 11}, {0, 11}, 0},
        {59, 1, {0, 21}, {0, 11}, 1}, {20, 1, {0, 14}, {0, 11}, 0},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.m_X);
        QVCTextEventResult r;
        QVCTextEvent e;
        e.m_X = c.m_X;
        e.m_Y = broken->m_Rect[1] + 1;
        if (c.m_Drag)
            editor.OnMouse4(r, e);
        else
            editor.OnMouseDown(r, e);
        EXPECT_POS(editor.GetPosition(E::kCaret), c.m_Caret.m_Para, c.m_Caret.m_Char);
        EXPECT_POS(editor.GetPosition(E::kSelStart), c.m_SelStart.m_Para, c.m_SelStart.m_Char);
        EXPECT_EQ(editor.GetCaretAffinity(), c.m_Affinity);
    }
    // On the next line the same character is its start; the arrows leave the line's end.
    QVCTextEventResult r;
    QVCTextEvent e;
    e.m_X = 1;
    e.m_Y = broken->m_Next->m_Rect[1] + 1;
    editor.OnMouseDown(r, e);
    EXPECT_POS(editor.GetPosition(E::kCaret), 0, 21);
    EXPECT_EQ(editor.GetCaretAffinity(), 0);
    Send(editor, Key(E::kLineUp));
    Send(editor, Key(E::kLineEnd));
    EXPECT_EQ(editor.GetCaretAffinity(), 1);
    Send(editor, Key(E::kLeft));
    EXPECT_POS(editor.GetPosition(E::kCaret), 0, 20);
    EXPECT_EQ(editor.GetCaretAffinity(), 0);
    Send(editor, Key(E::kLineEnd));
    Send(editor, Key(E::kRight));
    EXPECT_POS(editor.GetPosition(E::kCaret), 0, 22);
    EXPECT_EQ(editor.GetCaretAffinity(), 0);
}

TEST(TextEditorTest, LimitsRollBack) {
    using E = QVCTextEditor;
    QVCLimitedTextEditor limited(200, 60, 2, 8, 1000); // characters 8 wide, lines 16 high
    QVCEditText& field = limited.GetField();
    Type(limited, "abcdefghij");
    EXPECT_EQ(Plain(field), "abcdefgh");
    EXPECT_POS(limited.GetPosition(E::kCaret), 0, 8);
    Send(limited, Key(E::kBackspace));
    Send(limited, Key(E::kLeft));
    Send(limited, Key(E::kLeft));
    Type(limited, "\n");
    EXPECT_EQ(Plain(field), "abcde\nfg");
    limited.Update(nullptr, 0, 0);
    Type(limited, "\n"); // two lines already
    EXPECT_EQ(Plain(field), "abcde\nfg");
    EXPECT_EQ(limited.IsDamagePending(), 0);

    // A character over a selection that breaks a limit goes again; the selection stays deleted.
    QVCLimitedTextEditor tall(200, 60, 3, 100, 20);
    Type(tall, "abcd");
    Send(tall, Key(E::kLeft, 1));
    Send(tall, Key(E::kLeft, 1));
    tall.SetFontSize(40);
    Type(tall, "Z");
    EXPECT_EQ(Plain(tall.GetField()), "ab");
    EXPECT_POS(tall.GetPosition(E::kCaret), 0, 2);
    EXPECT_FALSE(tall.HasSelection());
    EXPECT_EQ(tall.GetField().m_ContentHeight, 16);

    // The one-line editor refuses a paragraph break and redraws nothing.
    QVCLineEditor line(200, 20, 5);
    Type(line, "abc");
    line.Update(nullptr, 0, 0);
    QVCTextEvent e = Key(E::kNewParagraph);
    Canvas canvas(220, 30);
    e.m_Slate = canvas.Slate();
    Send(line, e);
    EXPECT_EQ(Plain(line.GetField()), "abc");
    EXPECT_TRUE(canvas.Marked().empty());
    Type(line, "defg");
    EXPECT_EQ(Plain(line.GetField()), "abcde");
}

// The editor's drawing after each update equals the field drawn afresh.
Pixels Fresh(QVCEditText& field, i32 width, i32 height) {
    Canvas canvas(width, height);
    field.Draw(canvas.Slate(), 3, 4);
    return canvas.Marked();
}

TEST(TextEditorTest, UpdateRedrawsAndFollowsTheCaret) {
    using E = QVCTextEditor;
    QVCTextEditor editor(100, 60, 12); // 5 lines of 12
    Canvas canvas(110, 70);
    editor.GetField().Draw(canvas.Slate(), 3, 4);
    struct Step {
        const char* typed;
        u32 code;
        i32 scroll;
    } steps[] = {
        {"one\ntwo\nthree", E::kNoKey, 0},
        {nullptr, E::kLineUp, 0},
        {"\n", E::kNoKey, 0}, // the lines below move down
        {"\n\n", E::kNoKey, 0},
        {"x", E::kNoKey, 0},
        {nullptr, E::kLineDown, 12}, // the caret's line is one below the view: one line on
        {"\nfour\nfive\nsix", E::kNoKey, 48},
        {nullptr, E::kBackspace, 48},
    };
    for (const Step& s : steps) {
        QVCTextEvent e = Key(s.code);
        e.m_Slate = canvas.Slate();
        e.m_OriginX = 3, e.m_OriginY = 4;
        for (const char* c = s.typed; c && *c; ++c) {
            QVCTextEvent k =
                *c == '\n' ? Key(E::kNewParagraph) : Key(E::kCharacter, 0, 0, static_cast<u8>(*c));
            k.m_Slate = e.m_Slate, k.m_OriginX = 3, k.m_OriginY = 4;
            Send(editor, k);
        }
        if (s.code != E::kNoKey) Send(editor, e);
        const std::string at = s.typed ? s.typed : std::to_string(s.code);
        EXPECT_EQ(editor.GetField().m_Scroll, s.scroll) << at;
        EXPECT_EQ(canvas.Marked(), Fresh(editor.GetField(), 110, 70)) << at;
    }
    // Up from the bottom: the view follows once the caret's line starts above it.
    QVCTextEvent home = Key(E::kLineUp);
    home.m_Slate = canvas.Slate();
    home.m_OriginX = 3, home.m_OriginY = 4;
    for (int i = 0; i < 6; ++i)
        Send(editor, home);
    EXPECT_EQ(editor.GetField().m_Scroll, 24);
    EXPECT_EQ(canvas.Marked(), Fresh(editor.GetField(), 110, 70));
}

u32 g_WordClassCalls = 0;
u16 CountingWordClass(u16 c, u16 wordClass) {
    ++g_WordClassCalls;
    return QVCText::WordClass(c, wordClass);
}

TEST(TextEditorTest, NoKeystrokeOrDragBreaksIt) {
    std::mt19937 random(25);
    for (int kind = 0; kind < 2; ++kind) {
        QVCTextEditor plain(90, 40, 12);
        QVCLineEditor line(90, 20, 12);
        QVCTextEditor& editor = kind ? static_cast<QVCTextEditor&>(line) : plain;
        editor.SetText(kind ? "alpha beta" : "alpha beta\n\ngamma-delta 3.14 it's");
        Canvas canvas(100, 50);
        for (int i = 0; i < 1500; ++i) {
            QVCTextEvent e =
                Key(random() % 27, random() % 2, random() % 2, static_cast<u16>("ab -.'\n"[random() % 7]));
            e.m_X = static_cast<i32>(random() % 120) - 10;
            e.m_Y = static_cast<i32>(random() % 70) - 10;
            e.m_Slate = random() % 2 ? canvas.Slate() : nullptr;
            QVCTextEventResult r;
            editor.Dispatch(random() % 7, r, e);
            QVCEditText& field = editor.GetField();
            ASSERT_GE(field.GetParagraphCount(), 1);
            const QVCTextPos& start = editor.GetPosition(QVCTextEditor::kSelStart);
            const QVCTextPos& end = editor.GetPosition(QVCTextEditor::kSelEnd);
            for (u32 k = 0; k < 5; ++k) {
                QVCTextPos p = editor.GetPosition(k);
                p.Normalise(field);
                ASSERT_TRUE(p == editor.GetPosition(k)) << "position " << k << " at event " << i;
            }
            ASSERT_TRUE(start.m_Para < end.m_Para ||
                        (start.m_Para == end.m_Para && start.m_Char <= end.m_Char));
            if (e.m_Slate) {
                ASSERT_LE(field.m_Scroll, field.GetMaxScroll()) << "after the update of event " << i;
            }
        }
        i32 lines = 0;
        editor.GetField().GetCounts(nullptr, &lines, nullptr);
        if (kind) {
            EXPECT_LE(lines, 1);
        }
    }

    // Word moves over a long run of spaces look at each character a few times, not once per step.
    QVCTextEditor spaces(200, 40, 12);
    std::string s = "a" + std::string(5000, ' ') + "b";
    spaces.SetText(s.c_str());
    const QVCWordClassFunction saved = WordClassHook;
    WordClassHook = CountingWordClass;
    struct Case {
        u32 code;
        i32 caret;
    } moves[] = {{QVCTextEditor::kLeft, 5001},
                 {QVCTextEditor::kLeft, 0},
                 {QVCTextEditor::kRight, 1},
                 {QVCTextEditor::kRight, 5002}};
    for (const Case& m : moves) {
        g_WordClassCalls = 0;
        Send(spaces, Key(m.code, 0, 1));
        EXPECT_POS(spaces.GetPosition(QVCTextEditor::kCaret), 0, m.caret);
        EXPECT_LT(g_WordClassCalls, 20u * 5002u);
    }
    WordClassHook = saved;
}

} // namespace
