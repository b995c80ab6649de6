/*
 * Holds the handlers that the command table calls once a command's fields are merged with their
 * defaults and converted. Most of them edit the builder's current style, which then applies to the
 * text that follows; a few add paragraphs or glyphs directly. The list of specs ties each name to
 * its handler, argument types and defaults, so a handler can read its arguments without checking
 * whether they were given. Handlers serving several commands look at the name in field 0 to tell
 * them apart.
 */
#include "text/markup.h"

#include "text/boxes.h"
#include "text/graphic_glyph.h"
#include "text/math.h"
#include "text/table.h"

#include "graphics/font.h"

#include <algorithm>
#include <cstring>

// The style and builder commands of the markup language.

namespace {

QVCStyleState& StyleOf(QVCTextBuilder& b) {
    return b.Style();
}

// Changes the current font description; the next character is made in the new font.
template <typename F>
void ChangeFont(QVCTextBuilder& b, F change) {
    QVCStyleState& style = StyleOf(b);
    change(style.m_FontDesc);
    // Handlers edit the description and leave the font itself alone; this flag marks that font as
    // out of date.
    style.m_FontStale = 1;
}

i32 PixelsDown(QVCTextBuilder& b, QVCDimension d) {
    return DimensionToPixels(d, kUnitYp, b.GetDevice(), StyleOf(b).GetFont());
}

i32 PixelsAcross(QVCTextBuilder& b, QVCDimension d) {
    return DimensionToPixels(d, kUnitXp, b.GetDevice(), StyleOf(b).GetFont());
}

void DefaultFont(QVCTextBuilder& b, const QVCMarkupArgList&) {
    StyleOf(b).SetFont(GetFontTable().GetDefaultFont());
}

// A single digit from 1 to 4 picks a family by number; other text, "33" included, is taken as a
// face name.
void Family(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    const QVCCharString& t = a[1].m_Text;
    ChangeFont(b, [&](QVCFontDesc& d) {
        if (t.m_Length == 1 && t.m_Text[0] >= '1' && t.m_Text[0] <= '4')
            d.SetFamily(static_cast<u32>(t.m_Text[0] - '0'));
        else
            d.SetFace(t.Text());
    });
}

void Size(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    // Worked out before the description changes, so the size is converted with the font from
    // before this command. Zero and negative results become 1 pixel.
    const i32 size = std::max(1, PixelsDown(b, a[1].m_Dimension));
    ChangeFont(b, [&](QVCFontDesc& d) { d.SetSize(size); });
}

void Width(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    const i16 w = static_cast<i16>(a[1].m_Number);
    ChangeFont(b, [&](QVCFontDesc& d) { d.SetWidth(w < 0 ? 0 : w); });
}

void Weight(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    const i16 w = std::clamp<i16>(static_cast<i16>(a[1].m_Number), 0, 1000);
    ChangeFont(b, [&](QVCFontDesc& d) { d.SetWeight(w); });
}

// The b type has already reduced the number to 0 or 1: "\[b\]" takes the default 1, "\[b\|0\]"
// switches bold off.
void Bold(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    ChangeFont(b, [&](QVCFontDesc& d) { d.SetBold(static_cast<u16>(a[1].m_Number)); });
}

void Italic(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    ChangeFont(b, [&](QVCFontDesc& d) { d.SetItalic(a[1].m_Number); });
}

void FontKind(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    ChangeFont(b, [&](QVCFontDesc& d) { d.SetKindName(a[1].m_Text.Text()); });
}

void DefaultCharFormat(QVCTextBuilder& b, const QVCMarkupArgList&) {
    static const QVCCharFormat format;
    StyleOf(b).m_CharFormat = format;
}

// The colour commands, told apart by name.
void Colour(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    QVCCharFormat& f = StyleOf(b).m_CharFormat;
    const char* name = a.Name();
    // Names not tested here fall to the rule colour, which is how "rc" gets there. A further
    // colour command needs its own test before that last case.
    QVCColour* field = std::strcmp(name, "tc") == 0    ? &f.m_TextColour
                       : std::strcmp(name, "htc") == 0 ? &f.m_HighTextColour
                       : std::strcmp(name, "bc") == 0  ? &f.m_BackColour
                       : std::strcmp(name, "hbc") == 0 ? &f.m_HighBackColour
                                                       : &f.m_RuleColour;
    *field = a[1].m_Colour;
}

// The first character decides: 0, c or o clears transparency, 1 or t sets it, and another leaves
// the mode as it was. The spec's default text is "t".
void BackMode(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    switch (a[1].m_Text.Text()[0]) {
    case '0': case 'c': case 'o': StyleOf(b).m_CharFormat.m_Transparent = 0; break;
    case '1': case 't': StyleOf(b).m_CharFormat.m_Transparent = 1; break;
    default: break;
    }
}

void Offset(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    StyleOf(b).m_CharFormat.m_Offset = a[1].m_Dimension;
}

void Highlight(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    StyleOf(b).m_CharFormat.m_Highlight = static_cast<u16>(a[1].m_Number);
}

void Ess(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    StyleOf(b).m_CharFormat.m_Ess = static_cast<u16>(a[1].m_Number);
}

void DefaultParFormat(QVCTextBuilder& b, const QVCMarkupArgList&) {
    // Made each time: the table's default font may have been made again since.
    StyleOf(b).m_ParFormat = QVCParFormat();
}

void Justify(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    QVCParFormat& f = StyleOf(b).m_ParFormat;
    // Unrecognised text gives 0, left, and does not keep the current justification.
    const u32 j = ParseJustification(a[1].m_Text.Text(), 0);
    (std::strcmp(a.Name(), "fj") == 0 ? f.m_FigureJustify : f.m_Justify) = j;
}

// Pairs of a dimension and a number of lines, separated by commas.
void Indents(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    // Collected afresh and assigned as a whole at the end, so a command replaces the earlier
    // indents and an empty text clears them. "10,2,0,1" adds 10 for 2 lines, then 0 for 1 line.
    QVCIndentTable table;
    const char* p = a[1].m_Text.Text();
    QVCCharString dimension;
    while (*p) {
        const char* comma = std::strchr(p, ',');
        if (comma == nullptr) break; // a dimension without a count
        dimension.Assign(p, 0, static_cast<i32>(comma - p));
        QVCDimension d = 0;
        ParseDimension(&d, dimension.Text(), kUnitXp, b.GetDevice(), StyleOf(b).GetFont());
        p = comma + 1;
        i64 lines = 0;
        while (*p >= '0' && *p <= '9') {
            // The count stops at 2147483647, which keeps the cast to i32 below in range, while the
            // extra digits are still consumed.
            if (lines < 0x7FFFFFFF) lines = std::min<i64>(lines * 10 + (*p - '0'), 0x7FFFFFFF);
            ++p;
        }
        table.Add(d, static_cast<i32>(lines));
        p = std::strchr(p, ',');
        if (p == nullptr) break;
        ++p;
    }
    QVCParFormat& f = StyleOf(b).m_ParFormat;
    (std::strcmp(a.Name(), "rin") == 0 ? f.m_RightIndents : f.m_LeftIndents) = table;
}

// The paragraph dimensions, stored as parsed.
void ParDimension(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    QVCParFormat& f = StyleOf(b).m_ParFormat;
    const char* name = a.Name();
    // "tw" has no test of its own and takes the last case, the table width.
    QVCDimension* field = std::strcmp(name, "minh") == 0    ? &f.m_MinLine
                          : std::strcmp(name, "maxh") == 0  ? &f.m_MaxLine
                          : std::strcmp(name, "le") == 0    ? &f.m_Leading
                          : std::strcmp(name, "above") == 0 ? &f.m_SpaceAbove
                          : std::strcmp(name, "below") == 0 ? &f.m_SpaceBelow
                                                            : &f.m_TableWidth;
    *field = a[1].m_Dimension;
}

void Grid(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    StyleOf(b).m_ParFormat.m_Grid = a[1].m_Number != 0;
}

void Superscript(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    StyleOf(b).SetSuperscript(a[1].m_Number != 0, b.GetDevice());
}

void Subscript(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    StyleOf(b).SetSubscript(a[1].m_Number != 0, b.GetDevice());
}

void Spacing(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    QVCStyleState& style = StyleOf(b);
    // Setting the spacing to 0 leaves m_SkipNext as it was before the call; with another value,
    // whatever SetLetterSpacing leaves there stands.
    const u16 skip = style.m_SkipNext;
    style.SetLetterSpacing(a[1].m_Dimension);
    if (a[1].m_Dimension == 0) style.m_SkipNext = skip;
}

// The first letter of the name separates lc, uc and sc. A 0 sets kCaseNone whichever mode was
// active, so "\[uc\|0\]" also ends lower case.
void CaseMode(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    const char* name = a.Name();
    const i32 n = a[1].m_Number;
    u32 mode = QVCStyleState::kCaseNone;
    if (name[0] == 'l')
        mode = n ? QVCStyleState::kCaseLower : QVCStyleState::kCaseNone;
    else if (n > 0)
        mode = name[0] == 'u' ? QVCStyleState::kCaseUpper : QVCStyleState::kCaseSmallCaps;
    StyleOf(b).SetCaseMode(mode);
}

void RawCodes(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    u32& flags = StyleOf(b).m_Flags;
    // Bit 0 alone changes and the other flags are kept. QVCMarkupBuilder::Command reads this bit
    // again after the handler returns.
    flags = a[1].m_Number ? (flags | 1u) : (flags & ~1u);
}

// The default argument is 0, whereas a line feed in the text calls NewParagraph with 1.
void Paragraph(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    b.NewParagraph(static_cast<u16>(a[1].m_Number));
}

void SoftHyphen(QVCTextBuilder& b, const QVCMarkupArgList&) {
    b.AddChar(0xAD);
}

void Kern(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    b.AddKern(PixelsAcross(b, a[1].m_Dimension));
}

void DropCap(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    // Clamped while still 32 bits wide, so a huge count ends at kMaxDropLines instead of wrapping
    // in the cast to i16.
    const i16 lines = static_cast<i16>(std::clamp<i32>(a[2].m_Number, 1, QVCTextBuilder::kMaxDropLines));
    QVCGlyphRef letter(b.MakeDropCap(a[1].m_Text.Text(), lines, static_cast<u16>(a[3].m_Number), 0));
    b.AddGlyph(letter);
}

struct Command {
    const char* m_Spec;
    QVCMarkupHandler m_Handler;
};

// After the name, each argument is a type letter followed directly by its default: "drop" takes a
// text that is empty by default, the integer 2 and the boolean 0. The letter must not be left out,
// since the first character is read as the type: "bm\|st" is a string with default "t", but
// "bm\|t" would be a text with an empty default. The order of the rows is free because the table
// sorts itself by name.
const Command kCommands[] = {
    {"df", DefaultFont},
    {"f\\|s0", Family},
    {"h\\|y12", Size},
    {"wi\\|i0", Width},
    {"w\\|i400", Weight},
    {"b\\|b1", Bold},
    {"i\\|b1", Italic},
    {"ft\\|s", FontKind},
    {"dg", DefaultCharFormat},
    {"tc\\|cblack", Colour},
    {"htc\\|cwhite", Colour},
    {"bc\\|cwhite", Colour},
    {"hbc\\|cblack", Colour},
    {"rc\\|cblack", Colour},
    {"bm\\|st", BackMode},
    {"os\\|y0", Offset},
    {"hi\\|b1", Highlight},
    {"ess\\|i0", Ess},
    {"dp", DefaultParFormat},
    {"j\\|sl", Justify},
    {"fj\\|sl", Justify},
    {"in\\|s", Indents},
    {"rin\\|s", Indents},
    {"minh\\|y0", ParDimension},
    {"maxh\\|y0", ParDimension},
    {"le\\|y0", ParDimension},
    {"gr\\|b1", Grid},
    {"above\\|y0", ParDimension},
    {"below\\|y0", ParDimension},
    {"tw\\|x0", ParDimension},
    {"u\\|b1", Superscript},
    {"d\\|b1", Subscript},
    {"es\\|x0", Spacing},
    {"lc\\|b1", CaseMode},
    {"uc\\|b1", CaseMode},
    {"sc\\|b1", CaseMode},
    {"n\\|b1", RawCodes},
    {"par\\|b0", Paragraph},
    {"-", SoftHyphen},
    {"k\\|x0", Kern},
    {"drop\\|t\\|i2\\|b0", DropCap},
};

} // namespace

void RegisterTextCommands(QVCMarkupCommandTable& table) {
    // Runs while MarkupCommands is still building its table, so the commands go in through the
    // parameter. Names should be unique across all these groups: a duplicate is stored as well,
    // and the binary search then decides which of the two is called.
    for (const Command& c : kCommands)
        table.AddCommand(c.m_Spec, c.m_Handler);
    RegisterBoxCommands(table);
    RegisterGraphicCommands(table);
    RegisterFractionCommand(table);
    RegisterMathCommands(table);
    RegisterTableCommands(table);
}
