/*
 * Checks how a character code becomes a glyph and how a glyph turns back into text. An encoding
 * maps characters to a font's byte codes; GlyphForCode gives the font's shared glyph for such a
 * code, while MakeGlyph starts from the character and may go to the Symbol font, build an accented
 * composite, make a special space or fall back to the default glyph. Later tests cover font
 * changes and the output formats. Expected sizes rest on the fixed metrics of FixedFont: at an em
 * of 20, an advance of 10, an x height of 10 and capitals 16 high.
 */
#include "foundation/error_report.h"
#include "foundation/scripted_presenter.h"
#include "graphics/slate.h"
#include "text/char_glyph.h"
#include "text/char_string.h"
#include "text/char_tables.h"
#include "text/formats.h"
#include "allocation_probe.h"
#include "text_fixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using namespace text_test;
using testsupport::AllocationProbe;

namespace {

// Held is for glyphs made for the caller, those with IsOwned() of 1. Shared glyphs belong to their
// font and are kept here as plain pointers.
struct GlyphDeleter {
    void operator()(QVCGlyph* g) const { ReleaseGlyph(g); }
};
using Held = std::unique_ptr<QVCGlyph, GlyphDeleter>;

TEST(FontEncodingTest, AnsiAndSymbolTables) {
    const QVCFontEncoding& ansi = AnsiEncoding();
    EXPECT_EQ(ansi.FindCode('A'), 'A');
    EXPECT_EQ(ansi.FindCode(0x2014), 0x97);
    EXPECT_EQ(ansi.FindCode(0x302), 0x88);
    EXPECT_EQ(ansi.FindCode(0x303), 0x98);
    EXPECT_EQ(ansi.FindCode(0x20AC), 0xFFFF); // 0x80 has no character here
    EXPECT_EQ(ansi.FindCode(0x17D), 0xFFFF);
    EXPECT_EQ(ansi.FindCode(0x178), 0x9F);
    // 0xFFFF stands for "no character" in the table, as at 0x8D, and also for "not found" in the
    // result. Looking it up must not return the first empty slot.
    EXPECT_EQ(ansi.FindCode(0xFFFF), 0xFFFF);
    EXPECT_EQ(ansi.CharOf(0x8D), 0xFFFF);
    EXPECT_EQ(ansi.m_DefaultCode, '?');
    const QVCFontEncoding& symbol = SymbolEncoding();
    EXPECT_EQ(symbol.FindCode(0x3B1), 'a');
    EXPECT_EQ(symbol.FindCode(0x391), 'A');
    EXPECT_EQ(symbol.FindCode(0x2200), 0x22);
    EXPECT_EQ(symbol.FindCode(0x223C), 0x7E);
    EXPECT_EQ(symbol.FindCode(0x2265), 0xB3);
    EXPECT_EQ(symbol.FindCode(0x2211), 0xE5);
    EXPECT_EQ(symbol.FindCode(0xAE), 0xE2); // the last of two codes wins the search from the end
    EXPECT_EQ(symbol.FindCode(0x232A), 0xF1);
    EXPECT_EQ(symbol.FindCode(0x222B), 0xF2);
    EXPECT_EQ(symbol.FindCode(0x41), 0xFFFF);
    EXPECT_EQ(symbol.CharOf(0xA0), 0xFFFF);
    // Unlike 0xA0, this code maps to itself.
    EXPECT_EQ(symbol.CharOf(0x85), 0x85);
    EXPECT_EQ(symbol.m_DefaultCode, ' ');
    char buffer[4] = {'x', 'x', 'x', 'x'};
    // The room must include the terminator: a size of 1 cannot hold "A" and leaves the buffer
    // untouched, and a size of 2 writes the letter and returns 1.
    EXPECT_EQ(ansi.EncodeChar(buffer, 1, 'A'), 0u);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(ansi.EncodeChar(buffer, 2, 'A'), 1u);
    EXPECT_STREQ(buffer, "A");
}

TEST(CharGlyphTest, SharedGlyphsOfAFont) {
    QVCFont* f = FixedFont(20);
    QVCCharGlyph* a = GlyphForCode(f, 'a');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(GlyphForCode(f, 'a'), a);
    // Cloning a shared glyph returns the same object, so pointers can be compared to tell whether
    // two places use the same letter of the same font.
    EXPECT_EQ(a->Clone(), a);
    EXPECT_EQ(a->IsOwned(), 0);
    // Codes are one byte here, so 256 is refused with null, whereas GlyphForRawCode answers an
    // excessive code with the default glyph.
    EXPECT_EQ(GlyphForCode(f, 256), nullptr);
    EXPECT_EQ(a->GetFont(), f);
    EXPECT_EQ(a->CharCode(), 'a');
    EXPECT_EQ(a->Advance(), 10);
    i32 w, h, d;
    a->GetExtents(&w, &h, &d);
    EXPECT_EQ(w, 9);
    EXPECT_EQ(h, 10);
    EXPECT_EQ(d, 0);
    GlyphForCode(f, 'g')->GetExtents(&w, &h, &d);
    EXPECT_EQ(h, 10);
    EXPECT_EQ(d, 4);
    EXPECT_EQ(GlyphForCode(f, 'H')->Height(), 16);
    EXPECT_EQ(GlyphForCode(f, ' ')->IsSpace(), 1);
    EXPECT_EQ(GlyphForCode(f, ' ')->IsBreakPoint(), 1);
    EXPECT_EQ(GlyphForCode(f, '-')->IsBreakPoint(), 1);
    EXPECT_EQ(GlyphForCode(f, '-')->IsSpace(), 0);
    // The no-break space is not counted as a space, unlike the blank; the hyphen is the reverse
    // case of a break point that is no space.
    EXPECT_EQ(GlyphForCode(f, 0xA0)->IsSpace(), 0);
    EXPECT_EQ(GlyphForRawCode(f, 0x141), DefaultGlyph(f));
}

// A font's text data takes room for the codes it uses, a few dozen at a time, and its glyphs stay put.
TEST(CharGlyphTest, AFontTakesRoomForTheCodesItUses) {
    if (!AllocationProbe::Available()) GTEST_SKIP() << "allocations cannot be seen in this build";
    ASSERT_NE(GlyphForCode(FixedFont(36), 'A'), nullptr); // the first use makes the tables of codes
    QVCFont* f = FixedFont(37);
    // The face measures its letters once first, so that what follows is the text library's own room.
    QVCSlate* slate = GetScreenMetrics().GetSlate();
    ASSERT_NE(slate, nullptr);
    {
        // The saved state puts the screen slate's font back at the end of this block, as the slate
        // is shared with other code.
        QVCSavedDrawState saved(slate);
        slate->GetDrawState()->SetFont(f);
        i32 w, h, d;
        for (const char* letter : {"A", "B"}) {
            slate->GetGlyphMetrics(static_cast<u16>(letter[0]), &w, &h, &d);
            slate->GetTextWidth(letter, 1);
        }
    }
    f->GetMetrics();
    QVCCharGlyph* a = nullptr;
    // The four calls touch the glyph, its extents, its advance and the text width, so the limit
    // covers what the library keeps for a first letter. Tables of all 256 codes made up front
    // would be likely to exceed it.
    const std::size_t one = AllocationProbe::TotalDuring([&] {
        a = GlyphForCode(f, 'A');
        a->GetExtents(nullptr, nullptr, nullptr);
        a->Advance();
        FontTextWidth(f, "A", 1);
    });
    ASSERT_NE(a, nullptr);
    EXPECT_LE(one, std::size_t{2048});
    const std::size_t neighbour = AllocationProbe::TotalDuring([&] {
        GlyphForCode(f, 'B')->GetExtents(nullptr, nullptr, nullptr);
        FontTextWidth(f, "AB", 2);
    });
    EXPECT_LE(neighbour, std::size_t{512}); // its room came with the first letter's
    // Asking for every code makes the font's data grow as far as it can. The pointer taken for 'A'
    // before must still be the one returned, because texts hold glyph pointers across such growth.
    for (u16 code = 0; code < 256; ++code) {
        QVCCharGlyph* g = GlyphForCode(f, code);
        ASSERT_NE(g, nullptr) << code;
        EXPECT_EQ(g->GetCode(), code);
        EXPECT_EQ(g->GetFont(), f);
        EXPECT_EQ(GlyphForCode(f, code), g);
    }
    EXPECT_EQ(GlyphForCode(f, 'A'), a);
    // Half of 37, rounded up, is 19, so three letters measure 57.
    EXPECT_EQ(a->Advance(), 19);
    EXPECT_EQ(FontTextWidth(f, "AAB", 3), 3 * 19);
}

TEST(CharGlyphTest, MakeGlyphFindsEncodingsAndFallsBack) {
    QVCFont* f = FixedFont(20);
    // Starts at a value that is neither 0 nor 1, so the check also proves that the call wrote it.
    u16 exact = 9;
    QVCGlyph* e = MakeGlyph(nullptr, f, 0xE9, &exact);
    EXPECT_EQ(exact, 1);
    EXPECT_EQ(e, GlyphForCode(f, 0xE9));

    // A Greek letter comes from the Symbol form of the same font.
    QVCGlyph* alpha = MakeGlyph(nullptr, f, 0x3B1, &exact);
    EXPECT_EQ(exact, 1);
    ASSERT_NE(alpha->GetFont(), nullptr);
    EXPECT_EQ(alpha->GetFont()->GetDesc().m_Symbol, 1u);
    EXPECT_EQ(alpha->GetFont()->GetDesc().m_Size, 20);
    // The glyph reports the character it stands for, 0x3B1, but appends the byte its own font uses
    // for it, 'a'. Such bytes make sense only together with the Symbol font.
    EXPECT_EQ(alpha->CharCode(), 0x3B1);
    char bytes[4] = {};
    EXPECT_EQ(alpha->AppendChars(bytes, sizeof bytes), 1u);
    EXPECT_STREQ(bytes, "a");

    // No encoding has it: the font's default glyph.
    QVCGlyph* none = MakeGlyph(nullptr, f, 0x4E00, &exact);
    EXPECT_EQ(exact, 0);
    EXPECT_EQ(none->CharCode(), '?');
    QVCFont* symbol = FixedFont(20, QVCFontDesc::kSymbol, 1);
    EXPECT_EQ(MakeGlyph(nullptr, symbol, 0x4E00, &exact)->CharCode(), ' ');
    EXPECT_EQ(exact, 0);

    // These spaces are made per call and owned by the caller, as their widths come from the font's
    // measurements and not from a letter in it.
    Held space(MakeGlyph(nullptr, f, 0x2003));
    EXPECT_EQ(space->IsOwned(), 1);
    EXPECT_EQ(space->CharCode(), 0x2003);
    EXPECT_EQ(space->Width(), 20); // one em of ascent 16 + descent 4
    EXPECT_EQ(space->IsSpace(), 1);
    Held thin(MakeGlyph(nullptr, f, 0x2007));
    EXPECT_EQ(thin->IsSpace(), 0);
    EXPECT_EQ(thin->Width(), 3);
    Held joiner(MakeGlyph(nullptr, f, 0x2028));
    EXPECT_EQ(joiner->Width(), 0);
    EXPECT_EQ(joiner->IsBreakPoint(), 1);

    Held soft(MakeGlyph(nullptr, f, 0xAD));
    EXPECT_EQ(soft->IsOwned(), 1);
    EXPECT_EQ(soft->CharCode(), 0xAD);
    // A soft hyphen allows a break but stays hidden inside a line. It keeps a font for when it
    // does show, and each one is a separate object, so its clone is a new glyph.
    EXPECT_EQ(soft->HiddenInLine(), 1);
    EXPECT_EQ(soft->IsBreakPoint(), 1);
    EXPECT_EQ(soft->GetFont(), f);
    Held copy(soft->Clone());
    EXPECT_NE(copy.get(), soft.get());
}

TEST(CharGlyphTest, ChangeFontGivesTheCharacterInAnotherFont) {
    QVCFont* f = FixedFont(20);
    QVCGlyphRef slot(GlyphForCode(f, 'k'));
    // The result tells whether the slot now holds a different glyph. The same description changes
    // nothing, so it is false.
    EXPECT_FALSE(ChangeHeldGlyphFont(slot, f->GetDesc(), QVCFontDesc::kCopyAll));
    EXPECT_EQ(slot.Get(), GlyphForCode(f, 'k'));
    QVCFontDesc bigger(QVCFontDesc::kArial, 30, 400, 0);
    EXPECT_TRUE(ChangeHeldGlyphFont(slot, bigger, QVCFontDesc::kCopySize));
    ASSERT_NE(slot->GetFont(), nullptr);
    EXPECT_EQ(slot->GetFont()->GetDesc().m_Size, 30);
    // kCopySize takes only the size from the description: the family stays Times New Roman
    // although Arial was passed.
    EXPECT_EQ(slot->GetFont()->GetDesc().m_Family, QVCFontDesc::kTimesNewRoman);
    EXPECT_EQ(slot->CharCode(), 'k');

    QVCGlyphRef soft(MakeGlyph(nullptr, f, 0xAD));
    QVCGlyph* held = soft.Get();
    EXPECT_FALSE(ChangeHeldGlyphFont(soft, bigger, QVCFontDesc::kCopySize));
    EXPECT_EQ(soft.Get(), held); // re-targeted itself
    EXPECT_EQ(soft->GetFont()->GetDesc().m_Size, 30);
}

TEST(CompositeGlyphTest, TableRowsAndKinds) {
    std::map<u32, int> kinds;
    for (const QVCCompositeEntry& e : kCompositeCharTable)
        ++kinds[e.m_Kind];
    // The counts add up to 241 rows, one for each code from 0x100 to 0x1F0. Rows are found by code
    // - 0x100, so a missing or extra row would shift the ones after it.
    EXPECT_EQ(kinds, (std::map<u32, int>{{0, 70}, {1, 3}, {2, 56}, {3, 21}, {4, 3}, {5, 5}, {6, 4}, {7, 79}}));
    struct Row {
        u16 code, base, accent;
        u32 kind;
    } rows[] = {{0x100, 'A', 0x304, 2}, {0x101, 'a', 0x304, 0}, {0x104, 'A', 0x328, 5}, {0x123, 'g', 0x327, 1},
                {0x110, 'D', 0x335, 6}, {0x1C4, 'D', 'Z', 4},     {0x1DE, 'A', 0xFFFF, 7}, {0x10F, 'd', 0x2019, 3},
                {0x13D, 'L', 0x2019, 3}, {0x13E, 'l', 0x2019, 3}, {0x165, 't', 0x2019, 3}, {0x132, 'I', 'J', 3}};
    for (const Row& r : rows) {
        const QVCCompositeEntry& e = kCompositeCharTable[r.code - 0x100];
        EXPECT_EQ(e.m_Base, r.base) << std::hex << r.code;
        EXPECT_EQ(e.m_Accent, r.accent) << std::hex << r.code;
        EXPECT_EQ(e.m_Kind, r.kind) << std::hex << r.code;
    }
}

TEST(CompositeGlyphTest, AccentedLettersTheFontLacks) {
    QVCFont* f = FixedFont(20);
    // o with double acute: the spacing accent is missing too, so a blank centred over the o.
    Held small(MakeGlyph(nullptr, f, 0x151));
    ASSERT_EQ(small->IsOwned(), 1);
    EXPECT_EQ(small->CharCode(), 0x151);
    EXPECT_EQ(small->GetFont(), nullptr);
    auto* c = static_cast<QVCCompositeGlyph*>(small.get());
    EXPECT_EQ(c->m_Base, GlyphForCode(f, 'o'));
    ASSERT_NE(c->m_Accent, nullptr);
    EXPECT_EQ(c->m_Accent->CharCode(), ' ');
    EXPECT_EQ(c->m_AccentX, 0); // centred it would start at 9 / 2 - 10 / 2 = -1: the base moves instead
    EXPECT_EQ(c->m_BaseX, 1);
    // The base starts at 1 and is 9 wide, and the blank covers 0 to 10, so both end at 10.
    EXPECT_EQ(c->Width(), 10);
    EXPECT_EQ(c->m_AccentY, 0);

    // A capital with a macron: the font has the spacing macron (0xAF), which moves down by half an x
    // height and is raised by the capital's height less the x height.
    Held capital(MakeGlyph(nullptr, f, 0x100));
    auto* m = static_cast<QVCCompositeGlyph*>(capital.get());
    EXPECT_EQ(m->m_Accent, GlyphForCode(f, 0xAF));
    EXPECT_EQ(m->m_AccentX, 0);
    // Offsets grow downwards: 5 - 6 = -1 lifts the accent by one pixel, which makes the whole 17
    // high instead of 16.
    EXPECT_EQ(m->m_AccentY, 10 / 2 + (10 - 16));
    EXPECT_EQ(m->Width(), 9);
    EXPECT_EQ(m->Height(), 16 + 1);
    EXPECT_EQ(m->Depth(), 0);

    // d with caron: the apostrophe after the letter.
    Held after(MakeGlyph(nullptr, f, 0x10F));
    auto* a = static_cast<QVCCompositeGlyph*>(after.get());
    EXPECT_EQ(a->m_Accent, GlyphForCode(f, 0x92));
    // The apostrophe starts where the 9 pixels of the letter end, so the widths add up to 18
    // rather than overlap.
    EXPECT_EQ(a->m_AccentX, 9);
    EXPECT_EQ(a->Width(), 18);

    // A letter that the font has is its own glyph.
    EXPECT_EQ(MakeGlyph(nullptr, f, 0x160), GlyphForCode(f, 0x8A));

    // A composite copies deeply and writes the character it stands for.
    Held copy(capital->Clone());
    EXPECT_NE(copy.get(), capital.get());
    EXPECT_EQ(copy->CharCode(), 0x100);
    QVCCharString out;
    copy->WriteMarkup(out, 2, 0x10, nullptr);
    EXPECT_STREQ(out.Text(), "\\(100\\)");

    // From a base and a mark: a mark above takes kind 2, others kind 0.
    QVCCompositeGlyph grave(nullptr, f, 'q', 0x300);
    EXPECT_EQ(grave.m_Accent, GlyphForCode(f, '`'));
    // The lift is the x height less the letter's height: 0 over a 'q', which is 10 high above the
    // baseline, and 10 - 16 = -6 over a capital 'Q'. A mark below the letter is not moved at all.
    EXPECT_EQ(grave.m_AccentY, 10 - 10);
    QVCCompositeGlyph tilde(nullptr, f, 'Q', 0x303);
    EXPECT_EQ(tilde.m_Accent, GlyphForCode(f, 0x98)); // the font's own combining tilde
    EXPECT_EQ(tilde.m_AccentY, 10 - 16);
    QVCCompositeGlyph below(nullptr, f, 'Q', 0x331);
    EXPECT_EQ(below.m_Accent, GlyphForCode(f, '_'));
    EXPECT_EQ(below.m_AccentY, 0);
    QVCCompositeGlyph dot(nullptr, f, 'q', 0x307); // no dot above: the middle dot, raised
    EXPECT_EQ(dot.m_Accent, GlyphForCode(f, 0xB7));
    // The middle dot goes up by half the x height, 5, and by nothing more, because 'q' is no
    // taller than the x height.
    EXPECT_EQ(dot.m_AccentY, -(10 / 2) + 10 - 10);
    out.Clear();
    dot.WriteMarkup(out, 2, 0x10, nullptr);
    // A composite made from a base and a mark has no single character to write, so it writes the
    // two in turn; flag 1 drops the mark. The one made from 0x100 above writes that code instead.
    EXPECT_STREQ(out.Text(), "q\\(307\\)");
    out.Clear();
    dot.WriteMarkup(out, 2, 0x11, nullptr); // base letters only
    EXPECT_STREQ(out.Text(), "q");

    // A font change moves both parts.
    QVCGlyphRef slot(capital->Clone());
    QVCFontDesc bigger(QVCFontDesc::kTimesNewRoman, 40, 400, 0);
    EXPECT_TRUE(ChangeHeldGlyphFont(slot, bigger, QVCFontDesc::kCopySize));
    // The slot is read again because the change replaced the composite, as the true result says.
    auto* moved = static_cast<QVCCompositeGlyph*>(slot.Get());
    EXPECT_EQ(moved->CharCode(), 0x100);
    EXPECT_EQ(moved->m_Base->GetFont()->GetDesc().m_Size, 40);
    EXPECT_EQ(moved->Width(), 19);
}

TEST(WriteCharTest, Formats) {
    QVCFont* f = FixedFont(20);
    // Format 0 is plain text, 1 two bytes a character with the low byte first, 2 the library's
    // markup and 3 RTF. For plain text, flag 1 strips accents, 4 gives capitals and 8 small
    // letters; with both case flags, 12, small letters win.
    struct Case {
        u16 c;
        u32 format, flags;
        const char* text;
    } cases[] = {
        {'a', 0, 0, "a"},           {0xA0, 0, 0, "\xA0"},        {0x2003, 0, 0, " "},      {0x3000, 0, 0, " "},
        {0x2014, 0, 0, "-"},        {0x2019, 0, 0, "'"},         {0x201C, 0, 0, "\""},     {0x2026, 0, 0, "..."},
        {0x2192, 0, 0, "->"},       {0x2264, 0, 0, "<="},        {0x3B1, 0, 0, "(alpha)"}, {0x3C2, 0, 0, "(sigma)"},
        {0x22A5, 0, 0, "(bottom)"}, {0x0A, 0, 0, ""},            {0x4E00, 0, 0, ""},       {0x151, 0, 0, "o"},
        {0xE9, 0, 1, "e"},          {'a', 0, 4, "A"},            {'A', 0, 8, "a"},         {'A', 0, 12, "a"},
        {0x2014, 1, 0, "\x14\x20"}, {'\\', 2, 0, "\\\\"},         {0x2003, 2, 0, "\\(2003\\)"},
        {0xE9, 2, 0, "\xE9"},       {'{', 3, 0, "\\{"},          {'\\', 3, 0, "\\\\"},     {0x2014, 3, 0, "\\emdash "},
        {0x2022, 3, 0, "\\bullet "}, {0xE9, 3, 0, "\xE9"},        {0x2030, 3, 0, "\x89"},   {0x3B1, 3, 0, "a"},
        {0x4E00, 3, 0, "?"},
    };
    for (const Case& k : cases) {
        QVCCharString out;
        WriteChar(f, k.c, nullptr, out, k.format, k.flags);
        EXPECT_EQ(std::string(out.Text(), out.m_Length), std::string(k.text)) << std::hex << k.c << " " << k.format;
    }
    // The plain text of alpha, blank, less-or-equal, blank, beta.
    QVCCharString out;
    for (u16 c : {0x3B1, 0x20, 0x2264, 0x20, 0x3B2})
        WriteChar(f, c, nullptr, out, 0, 0);
    EXPECT_STREQ(out.Text(), "(alpha) <= (beta)");
}

TEST(WriteCharTest, RawCodesAboveAByteAreReported) {
    QVCScriptedPresenter presenter;
    presenter.SetQuiet(true);
    ResetErrorReporting();
    SetErrorPresenter(&presenter);
    QVCFont* f = FixedFont(20);
    QVCCharString out;
    GlyphForCode(f, 'x')->WriteMarkup(out, 4, 0x10, nullptr);
    EXPECT_STREQ(out.Text(), "x");
    // Built directly, since GlyphForCode refuses codes above 255. Format 4 writes raw bytes, so
    // 0x141, which is 321, cannot be written: the output stays empty and one message is shown.
    QVCCharGlyph wide(f, 0x141);
    out.Clear();
    wide.WriteMarkup(out, 4, 0x10, nullptr);
    EXPECT_EQ(out.m_Length, 0u);
    ASSERT_EQ(presenter.GetShown().size(), 1u);
    EXPECT_NE(std::strstr(presenter.GetShown()[0].m_Message.GetBuffer(), "Cannot make raw glyph for 321"), nullptr);
    // The presenter is a local object, so it is detached before it goes out of scope.
    SetErrorPresenter(nullptr);
}

} // namespace
