/*
 * Compiles a small style language into named styles, keeps them in a sheet and applies them to the
 * style state of a text builder. Characters pass from NextChar through Next, which leaves one
 * token in m_Token and m_Kind, to Definition and Attribute, which fill a QVCStyle and its field
 * masks. A finished style goes into the sheet by AddStyle, so later definitions can name it as
 * their base. ApplyStyle later copies just the masked fields into the builder. The style command
 * looks names up in one global current sheet, which has to be set before the command has any
 * effect.
 */
#include "text/style_sheet.h"

#include "text/markup.h"
#include "text/text_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Not owned here: whoever sets a sheet must keep it alive for as long as it stays current. While
// it is null the style command does nothing.
QVCStyleSheet* g_CurrentStyleSheet = nullptr;

// Changes ASCII capitals only, whatever the locale. Other bytes stay as they are, so accented
// letters in style names match only byte for byte.
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A null name is treated as an empty one, so FindStyle can be called with null.
std::string LowerName(const char* name) {
    std::string out(name ? name : "");
    for (char& c : out)
        c = AsciiLower(c);
    return out;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The clamp comes before the cast so that large values saturate instead of changing sign: 40000
// becomes 32767, not a negative number.
i16 TruncateShort(double v) {
    return static_cast<i16>(std::clamp<i32>(TruncateToI32(v), -32768, 32767));
}

u8 TruncateByte(double v) {
    return static_cast<u8>(TruncateToI32(v));
}

// Argument 1 carries the style name. A name the current sheet lacks is ignored, and the builder's
// style stays as it was.
void StyleCommand(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    if (g_CurrentStyleSheet == nullptr) return;
    if (const QVCStyle* style = FindStyle(g_CurrentStyleSheet, a[1].m_Text.Text())) ApplyStyle(style, &b);
}

} // namespace

// The copy constructor is built on this operator, so a field added to QVCStyle has to be added
// here as well, or it is lost both when a style is inherited and when the sheet stores its copy.
// Self-assignment returns early so that the name is not assigned from its own text.
QVCStyle& QVCStyle::operator=(const QVCStyle& o) {
    if (this == &o) return *this;
    m_Name.Assign(o.m_Name.m_Text, 0, static_cast<i32>(o.m_Name.m_Length));
    m_Font = o.m_Font;
    m_FontMask = o.m_FontMask;
    m_CharFormat = o.m_CharFormat;
    m_CharMask = o.m_CharMask;
    m_ParFormat = o.m_ParFormat;
    m_ParMask = o.m_ParMask;
    m_Superscript = o.m_Superscript;
    m_Subscript = o.m_Subscript;
    m_Capitals = o.m_Capitals;
    m_MathItalic = o.m_MathItalic;
    m_ExtraSpace = o.m_ExtraSpace;
    m_DropCap = o.m_DropCap;
    m_ScannerMask = o.m_ScannerMask;
    m_NewParagraph = o.m_NewParagraph;
    return *this;
}

// ---------------------------------------------------------------------------------------------------------
// Sheets

std::vector<u32>::const_iterator QVCStyleSheet::FirstNotBefore(const char* name) const {
    // Binary search over m_Order, which holds indexes into m_Styles sorted by strcmp of the stored
    // names. It relies on those names being lower-cased, and the caller has to pass a lower-cased
    // name too.
    return std::lower_bound(m_Order.begin(), m_Order.end(), name, [this](u32 index, const char* key) {
        return std::strcmp(m_Styles[index].m_Name.Text(), key) < 0;
    });
}

// The search gives the place where the name would stand, so the entry found there still has to be
// compared for equality. The pointer leads into the sheet's vector, and a later AddStyle may move
// the elements and leave it dangling.
QVCStyle* FindStyle(QVCStyleSheet* sheet, const char* name) {
    if (sheet == nullptr) return nullptr;
    const std::string key = LowerName(name);
    const auto at = sheet->FirstNotBefore(key.c_str());
    if (at == sheet->m_Order.end()) return nullptr;
    QVCStyle& style = sheet->m_Styles[*at];
    return std::strcmp(style.m_Name.Text(), key.c_str()) == 0 ? &style : nullptr;
}

u16 AddStyle(QVCStyleSheet* sheet, const QVCStyle& style) {
    if (sheet == nullptr) return 0;
    // Lowered into a copy first, so that "Title" and "title" count as the same name and the
    // duplicate test matches what FindStyle does.
    const std::string name = LowerName(style.m_Name.Text());
    const auto at = sheet->FirstNotBefore(name.c_str());
    if (at != sheet->m_Order.end() && name == sheet->m_Styles[*at].m_Name.Text()) return 0;
    const auto index = static_cast<u32>(sheet->m_Styles.size());
    // The new style's index is its position after the push_back below, and only the index vector
    // is kept sorted. With "body" at 0 and "title" at 1, adding "Note" inserts 2 between them:
    // m_Order becomes 0, 2, 1, while m_Styles keeps the order of addition.
    sheet->m_Order.insert(at, index);
    sheet->m_Styles.push_back(style);
    // The stored copy gets the lower-cased name, which the search order depends on; the caller's
    // style keeps its own spelling.
    sheet->m_Styles.back().m_Name.Assign(name.c_str(), 0, static_cast<i32>(name.size()));
    return 1;
}

// Each group is written only where its mask has bits, so a style that sets nothing but italic
// leaves face, size, colours and paragraph format as earlier styles left them. m_NewParagraph is
// not applied here.
void ApplyStyle(const QVCStyle* style, QVCTextBuilder* builder) {
    if (style == nullptr || builder == nullptr) return;
    QVCStyleState& state = builder->Style();
    // A style never changes the output device; a named face carries its symbol flag with it.
    u16 fontMask = static_cast<u16>(style->m_FontMask & ~QVCFontDesc::kCopyMetrics);
    if (fontMask & QVCFontDesc::kCopyFamily) fontMask |= QVCFontDesc::kCopySymbol;
    if (fontMask) state.SetFontFields(style->m_Font, fontMask);
    if (style->m_CharMask) state.m_CharFormat.Merge(style->m_CharFormat, style->m_CharMask);
    if (style->m_ParMask) state.m_ParFormat.Merge(style->m_ParFormat, style->m_ParMask);
    const u16 scanner = style->m_ScannerMask;
    QVCDeviceMetrics* device = builder->GetDevice();
    if (scanner & QVCStyle::kScannerSuperscript) state.SetSuperscript(style->m_Superscript != 0, device);
    if (scanner & QVCStyle::kScannerSubscript) state.SetSubscript(style->m_Subscript != 0, device);
    if (scanner & QVCStyle::kScannerCapitals) state.SetCaseMode(style->m_Capitals);
    if (scanner & QVCStyle::kScannerMathItalic) state.SetMathItalic(style->m_MathItalic ? 1 : 0);
    if (scanner & QVCStyle::kScannerExtraSpace) state.SetLetterSpacing(style->m_ExtraSpace);
    // The inner limit comes before the cast because m_DropCap is unsigned: 40000 is cut to 32767
    // first, where a direct cast to i16 would go negative and slip under the kMaxDropLines limit.
    if (scanner & QVCStyle::kScannerDropCap)
        builder->SetPendingDropCap(std::min<i16>(static_cast<i16>(std::min<u16>(style->m_DropCap, 0x7FFF)),
                                                 QVCTextBuilder::kMaxDropLines));
}

QVCStyleSheet* SetStyleSheetForStyleCommand(QVCStyleSheet* sheet) {
    // A function-local static runs its initialiser once, so the command is added a single time
    // however often sheets are switched.
    static const bool registered = [] {
        MarkupCommands().AddCommand("S\\|s", StyleCommand);
        return true;
    }();
    (void)registered;
    // The former sheet is handed back so that a caller can switch sheets for a while and then
    // restore the old one with a second call.
    QVCStyleSheet* previous = g_CurrentStyleSheet;
    g_CurrentStyleSheet = sheet;
    return previous;
}

QVCStyleSheet* CurrentStyleSheet() {
    return g_CurrentStyleSheet;
}

// ---------------------------------------------------------------------------------------------------------
// The compiler

struct QVCStyleSource::Keyword {
    enum Id : u32 {
        // Attribute subtracts kTextColour from an id to index an array, so the five colour ids
        // from kTextColour to kRuleColour must stay adjacent and in this order. The other ids are
        // compared by value only.
        kDefaultFont, kFace, kHeight, kWidth, kWeight, kItalic, kFontType,
        kDefaultChar, kTextColour, kHighTextColour, kBackColour, kHighBackColour, kRuleColour, kTransparent,
        kOffset, kHighlight,
        kDefaultPar, kJustify, kFigureJustify, kIndent, kRightIndent, kMinLine, kMaxLine, kLeading, kGrid,
        kAbove, kBelow, kTableWidth,
        kDefaultScanner, kSuperscript, kSubscript, kAllCaps, kSmallCaps, kMathItalic, kExtraSpace, kNewPar,
        kDropCap
    };
    const char* m_Name;
    Id m_Id;
};

namespace {

using Keyword = QVCStyleSource::Keyword;

// Matched by exact spelling, so unlike style names the keywords are case-sensitive: "Height" is
// not found.
constexpr Keyword kKeywords[] = {
    {"default_font", Keyword::kDefaultFont},
    {"face", Keyword::kFace},
    {"height", Keyword::kHeight},
    {"width", Keyword::kWidth},
    {"weight", Keyword::kWeight},
    {"italic", Keyword::kItalic},
    {"font_type", Keyword::kFontType},
    {"default_char_style", Keyword::kDefaultChar},
    {"text_colour", Keyword::kTextColour},
    {"highlit_text_colour", Keyword::kHighTextColour},
    {"back_colour", Keyword::kBackColour},
    {"highlit_back_colour", Keyword::kHighBackColour},
    {"rule_colour", Keyword::kRuleColour},
    {"transparent", Keyword::kTransparent},
    {"offset", Keyword::kOffset},
    {"highlight", Keyword::kHighlight},
    {"default_par_style", Keyword::kDefaultPar},
    {"justify", Keyword::kJustify},
    {"figure_justify", Keyword::kFigureJustify},
    {"indent", Keyword::kIndent},
    {"right_indent", Keyword::kRightIndent},
    {"min_line_height", Keyword::kMinLine},
    {"max_line_height", Keyword::kMaxLine},
    {"leading", Keyword::kLeading},
    {"grid", Keyword::kGrid},
    {"above", Keyword::kAbove},
    {"below", Keyword::kBelow},
    {"table_width", Keyword::kTableWidth},
    {"default_scanner_style", Keyword::kDefaultScanner},
    {"superscript", Keyword::kSuperscript},
    {"subscript", Keyword::kSubscript},
    {"all_caps", Keyword::kAllCaps},
    {"small_caps", Keyword::kSmallCaps},
    {"math_italic", Keyword::kMathItalic},
    {"extra_space", Keyword::kExtraSpace},
    {"new_par", Keyword::kNewPar},
    {"drop_cap", Keyword::kDropCap},
};
// Ties the table to the number of ids in Keyword::Id; a new keyword needs an id, a row here, a
// case in Attribute and a new count.
static_assert(sizeof kKeywords / sizeof kKeywords[0] == 37);

const Keyword* FindKeyword(const char* name) {
    for (const Keyword& k : kKeywords)
        if (std::strcmp(k.m_Name, name) == 0) return &k;
    return nullptr;
}

} // namespace

u16 QVCStringStyleSource::NextChar(char& out) {
    // The read position never passes the terminating NUL, so further calls at the end keep
    // answering 0.
    if (*m_Read == 0) return 0;
    out = *m_Read++;
    return 1;
}

void QVCStringStyleSource::UngetChar() {
    if (m_Read > m_Start) --m_Read;
}

// Messages accumulate, one per line, each prefixed with the style and attribute being read, as in
// "title: height: number expected". Setting m_Failed is what makes Next refuse further tokens.
void QVCStyleSource::Report(u32 level, const char* message, const char* quoted, const char* after) {
    m_ErrorLevel = level;
    m_Failed = 1;
    if (m_Message.m_Length) m_Message.AppendChar('\n');
    if (m_StyleName.m_Length) {
        m_Message.Append(m_StyleName.Text());
        m_Message.Append(": ");
    }
    if (m_Keyword) {
        m_Message.Append(m_Keyword);
        m_Message.Append(": ");
    }
    m_Message.Append(message);
    if (quoted) m_Message.Append(quoted);
    if (after) m_Message.Append(after);
}

u16 QVCStyleSource::Next(bool endAllowed) {
    // A pushed-back token needs no storage of its own: m_Token and m_Kind still hold it, so they
    // must not be cleared before this test.
    if (m_Pushed) {
        m_Pushed = 0;
        return 1;
    }
    m_Token.Clear();
    m_Kind = kNone;
    // After an error no more input is read, so callers only have to pass the 0 upwards.
    if (m_Failed) return 0;
    char c = 0;
    for (;;) {
        if (!NextChar(c)) {
            if (!endAllowed) {
                Report(kEndOfInput, "unexpected end of file");
                m_EndReported = 1;
            }
            return 0;
        }
        if (IsBlank(c)) continue;
        if (c != '/') break;
        char d = 0;
        if (!NextChar(d)) {
            Report(kEndOfInput, "end of file after '/'");
            return 0;
        }
        if (d != '/') {
            Report(kSyntax, "'/' expected after '/'");
            return 0;
        }
        // A comment runs to the next CR or LF; the outer loop then goes on skipping blanks and
        // further comments until a token starts.
        do {
            if (!NextChar(d)) {
                // The end inside a comment ends the input without a message.
                if (!endAllowed) m_Failed = 1;
                return 0;
            }
        } while (d != '\r' && d != '\n');
    }
    switch (c) {
    case '{': m_Kind = kOpen; break;
    case '}': m_Kind = kClose; break;
    case ',': m_Kind = kComma; break;
    default: break;
    }
    if (m_Kind != kNone) {
        m_Token.AppendChar(c);
        return 1;
    }
    if (c == '"') {
        // Strings have no escapes: each character up to the next quote is taken as it is, line
        // breaks and "//" included. A quote therefore cannot occur inside one.
        for (;;) {
            if (!NextChar(c)) {
                Report(kEndOfInput, "end of file while reading string");
                return 0;
            }
            if (c == '"') break;
            m_Token.AppendChar(c);
        }
        m_Kind = kString;
        return 1;
    }
    if (IsLetter(c)) {
        m_Token.AppendChar(c);
        while (NextChar(c)) {
            if (!IsLetter(c) && !IsDigit(c) && c != '_') {
                // The character that ended the name belongs to the next token, as the brace in
                // "title{" does. At the end of the input there is nothing to give back, and the
                // name still counts.
                UngetChar();
                break;
            }
            m_Token.AppendChar(c);
        }
        m_Kind = kName;
        return 1;
    }
    if (c == '-' || IsDigit(c)) {
        m_Token.AppendChar(c);
        // Only the first point belongs to the number. "1.5em" gives the number 1.5 and then the
        // name em, while "1.2.3" gives 1.2 and leaves a point that no token can start with. A
        // minus sign is taken only in front, so "5-3" reads as 5 and -3.
        bool point = false;
        while (NextChar(c)) {
            if (c == '.' && !point) {
                point = true;
            } else if (!IsDigit(c)) {
                UngetChar();
                break;
            }
            m_Token.AppendChar(c);
        }
        m_Kind = kNumber;
        return 1;
    }
    Report(kSyntax, "unrecognised token");
    return 0;
}

u16 QVCStyleSource::Parse() {
    for (;;) {
        // Each round reads one whole style. An input holding only blanks and comments gives 2 at
        // once and so counts as success.
        const u16 r = Definition();
        if (r == 0) return 0;
        if (r == 2) return 1;
    }
}

// 1 for a style added, 2 at the end of the input, 0 after an error.
u16 QVCStyleSource::Definition() {
    // Both are cleared so that a message about this definition does not carry the name or keyword
    // of the previous one. The form read below is: style name, optionally a comma and a base name,
    // then attributes in braces.
    m_StyleName.Clear();
    m_Keyword = nullptr;
    // The one place where the input may end. Next answers 0 both there and after an error, and
    // m_Failed tells the two apart.
    if (!Next(true)) return m_Failed ? 0 : 2;
    if (m_Kind != kName || std::strcmp(m_Token.Text(), "style") != 0) {
        Report(kSyntax, "'style' expected");
        return 0;
    }
    if (!Next(false)) {
        // Adds a second line to the "unexpected end of file" that Next has already reported. An
        // end inside a string has its own message and does not set m_EndReported.
        if (m_EndReported) Report(kEndOfInput, "end of style sheet after 'style'");
        return 0;
    }
    QVCStyle style;
    style.m_Name.Assign(m_Token.Text(), 0);
    m_StyleName.Assign(m_Token.Text(), 0);
    if (!Next(false)) {
        if (m_EndReported) Report(kEndOfInput, "end of style sheet after style name");
        return 0;
    }
    if (m_Kind == kComma) {
        if (!Next(false)) return 0;
        if (m_Kind != kName) {
            Report(kSyntax, "name expected");
            return 0;
        }
        // The base must already be in the target sheet, so a style can build only on styles
        // defined before it or present before compilation.
        const QVCStyle* base = FindStyle(m_Target, m_Token.Text());
        if (base == nullptr) {
            Report(kUndefined, "undefined base style ", m_Token.Text());
            return 0;
        }
        // Takes over the base's masks along with its values, so the attributes that follow add to
        // or replace what is inherited. The assignment also overwrites the name, which is why it
        // is set again from m_StyleName.
        style = *base;
        style.m_Name.Assign(m_StyleName.Text(), 0);
        if (!Next(false)) return 0;
    }
    if (m_Kind != kOpen) {
        Report(kSyntax, "'{' expected");
        return 0;
    }
    for (;;) {
        if (!Next(false)) return 0;
        if (m_Kind == kClose) break;
        // The kind is tested too, so that a quoted "height" is not taken for the keyword.
        const Keyword* keyword = m_Kind == kName ? FindKeyword(m_Token.Text()) : nullptr;
        if (keyword == nullptr) {
            Report(kSyntax, "font, character style or paragraph style attribute expected");
            return 0;
        }
        // Set only while the value is read, to name the attribute in messages. It points into the
        // static keyword table, so it stays valid.
        m_Keyword = keyword->m_Name;
        if (!Attribute(style, *keyword)) return 0;
        m_Keyword = nullptr;
    }
    // The style reaches the sheet only after its closing brace, so a definition that fails halfway
    // leaves nothing behind. A duplicate name is likewise noticed only here, after the whole body
    // has been read.
    if (!AddStyle(m_Target, style)) {
        Report(kDuplicate, "duplicate style name");
        return 0;
    }
    return 1;
}

u16 QVCStyleSource::Number(double& out) {
    if (!Next(false)) return 0;
    if (m_Kind != kNumber) {
        Report(kSyntax, "number expected");
        return 0;
    }
    out = std::strtod(m_Token.Text(), nullptr);
    return 1;
}

// The unit is required, even for zero: after a bare 0 the following token is read as the unit.
u16 QVCStyleSource::Dimension(QVCDimension& out) {
    double value = 0;
    if (!Number(value) || !Next(false)) return 0;
    if (m_Kind != kName) {
        Report(kSyntax, "name expected");
        return 0;
    }
    const u32 unit = UnitByName(m_Token.Text());
    if (unit >= kUnitCount) {
        Report(kSyntax, "illegal unit in dimension");
        return 0;
    }
    out = DimensionFromValue(value, unit);
    return 1;
}

u16 QVCStyleSource::Colour(QVCColour& out) {
    if (!Next(false)) return 0;
    // Three numbers without commas between them, as in "255 128 0", give red, green and blue. Any
    // other token is looked up by its text, so a colour name may also stand in quotes.
    if (m_Kind == kNumber) {
        double g = 0, b = 0;
        const double r = std::strtod(m_Token.Text(), nullptr);
        if (!Number(g) || !Number(b)) return 0;
        out = QVCColour(TruncateByte(r), TruncateByte(g), TruncateByte(b));
        return 1;
    }
    if (!ColourByName(m_Token.Text(), out)) {
        Report(kUndefined, "undefined colour '", m_Token.Text(), "'");
        return 0;
    }
    return 1;
}

u16 QVCStyleSource::Justification(u32& out) {
    // The position in this list is the value stored in the paragraph format, "centre" giving 1, so
    // the order must match the justification numbers used there.
    static const char* const kNames[] = {"left", "centre", "right", "full"};
    if (!Next(false)) return 0;
    if (m_Kind == kName)
        for (u32 i = 0; i < 4; ++i)
            if (std::strcmp(m_Token.Text(), kNames[i]) == 0) {
                out = i;
                return 1;
            }
    Report(kSyntax, "'left', 'centre', 'right' or 'full' expected");
    return 0;
}

// A dimension for a number of lines, then a dimension for the lines after them; commas between the three
// may be left out.
u16 QVCStyleSource::Indents(QVCIndentTable& out) {
    QVCDimension first = 0, second = 0;
    double lines = 0;
    // Reads one token and pushes it back if it is not a comma, which makes the comma optional. For
    // "1 cm 2 3 cm" the token 2 is read here, pushed back, and then returned again to Number.
    auto comma = [&] {
        if (!Next(false)) return false;
        if (m_Kind != kComma) m_Pushed = 1;
        return true;
    };
    if (!Dimension(first) || !comma() || !Number(lines) || !comma() || !Dimension(second)) return 0;
    out = second == 0 ? QVCIndentTable(first, TruncateToI32(lines)) : QVCIndentTable(first, TruncateToI32(lines), second, -1);
    return 1;
}

// Each case reads its value first and sets the mask bit only once that has succeeded. An attribute
// given twice keeps the later value, since the bits are only added.
u16 QVCStyleSource::Attribute(QVCStyle& s, const Keyword& keyword) {
    double n = 0;
    QVCDimension d = 0;
    switch (keyword.m_Id) {
    // The default keywords take no value. They set the group's whole mask and leave its fields
    // alone, so the style then also imposes the fields it never mentions, with their initial or
    // inherited values. They may stand before or after the other attributes of the group.
    case Keyword::kDefaultFont: s.m_FontMask = QVCFontDesc::kCopyAll; return 1;
    case Keyword::kDefaultChar: s.m_CharMask = QVCCharFormat::kMaskAll; return 1;
    case Keyword::kDefaultPar: s.m_ParMask = QVCParFormat::kMaskAll; return 1;
    case Keyword::kDefaultScanner: s.m_ScannerMask = QVCStyle::kScannerAll; return 1;
    case Keyword::kFace:
    case Keyword::kFontType:
        if (!Next(false)) return 0;
        if (m_Kind != kString) {
            Report(kSyntax, "string expected");
            return 0;
        }
        if (keyword.m_Id == Keyword::kFace) {
            s.m_Font.SetFace(m_Token.Text());
            s.m_FontMask |= QVCFontDesc::kCopyFamily;
        } else {
            s.m_Font.SetKindName(m_Token.Text());
            s.m_FontMask |= QVCFontDesc::kCopyKind;
        }
        return 1;
    case Keyword::kHeight:
        if (!Dimension(d)) return 0;
        // Converted to pixels while compiling, so the style holds a fixed pixel size rather than
        // the dimension as written.
        s.m_Font.SetSize(DimensionToPixels(d, kUnitYp));
        s.m_FontMask |= QVCFontDesc::kCopySize;
        return 1;
    case Keyword::kWidth:
        if (!Number(n)) return 0;
        s.m_Font.SetWidth(TruncateShort(n));
        s.m_FontMask |= QVCFontDesc::kCopyWidth;
        return 1;
    case Keyword::kWeight: {
        if (!Number(n)) return 0;
        const i16 w = TruncateShort(n);
        // Tested after truncation, so 0, negative weights and fractions such as 0.5 all become
        // 400.
        s.m_Font.SetWeight(w < 1 ? 400 : w);
        s.m_FontMask |= QVCFontDesc::kCopyWeight;
        return 1;
    }
    case Keyword::kItalic:
        if (!Number(n)) return 0;
        s.m_Font.SetItalic(n != 0 ? 1 : 0);
        s.m_FontMask |= QVCFontDesc::kCopyItalic;
        return 1;
    case Keyword::kTextColour:
    case Keyword::kHighTextColour:
    case Keyword::kBackColour:
    case Keyword::kHighBackColour:
    case Keyword::kRuleColour: {
        QVCCharFormat& f = s.m_CharFormat;
        struct Field {
            QVCColour* m_Colour;
            u16 m_Mask;
        };
        const Field fields[] = {{&f.m_TextColour, QVCCharFormat::kMaskText},
                                {&f.m_HighTextColour, QVCCharFormat::kMaskHighText},
                                {&f.m_BackColour, QVCCharFormat::kMaskBack},
                                {&f.m_HighBackColour, QVCCharFormat::kMaskHighBack},
                                {&f.m_RuleColour, QVCCharFormat::kMaskRule}};
        // The id serves as an offset: kBackColour is two after kTextColour and picks m_BackColour
        // with kMaskBack. The array must follow the order of the enum.
        const Field& field = fields[keyword.m_Id - Keyword::kTextColour];
        if (!Colour(*field.m_Colour)) return 0;
        s.m_CharMask |= field.m_Mask;
        return 1;
    }
    case Keyword::kTransparent:
    case Keyword::kHighlight:
        if (!Number(n)) return 0;
        if (keyword.m_Id == Keyword::kTransparent) {
            s.m_CharFormat.m_Transparent = n != 0 ? 1 : 0;
            s.m_CharMask |= QVCCharFormat::kMaskTransparent;
        } else {
            s.m_CharFormat.m_Highlight = n != 0 ? 1 : 0;
            s.m_CharMask |= QVCCharFormat::kMaskHighlight;
        }
        return 1;
    case Keyword::kOffset:
        if (!Dimension(s.m_CharFormat.m_Offset)) return 0;
        s.m_CharMask |= QVCCharFormat::kMaskOffset;
        return 1;
    case Keyword::kJustify:
        if (!Justification(s.m_ParFormat.m_Justify)) return 0;
        s.m_ParMask |= QVCParFormat::kMaskJustify;
        return 1;
    case Keyword::kFigureJustify:
        if (!Justification(s.m_ParFormat.m_FigureJustify)) return 0;
        s.m_ParMask |= QVCParFormat::kMaskFigureJustify;
        return 1;
    case Keyword::kIndent:
        if (!Indents(s.m_ParFormat.m_LeftIndents)) return 0;
        s.m_ParMask |= QVCParFormat::kMaskLeftIndents;
        return 1;
    case Keyword::kRightIndent:
        if (!Indents(s.m_ParFormat.m_RightIndents)) return 0;
        s.m_ParMask |= QVCParFormat::kMaskRightIndents;
        return 1;
    case Keyword::kMinLine:
    case Keyword::kMaxLine:
    case Keyword::kLeading:
    case Keyword::kAbove:
    case Keyword::kBelow:
    case Keyword::kTableWidth: {
        QVCParFormat& f = s.m_ParFormat;
        struct Field {
            Keyword::Id m_Id;
            QVCDimension* m_Value;
            u16 m_Mask;
        };
        // Searched by id instead of indexed, because these ids are not adjacent: kGrid, which
        // takes a plain number, lies between kLeading and kAbove.
        const Field fields[] = {{Keyword::kMinLine, &f.m_MinLine, QVCParFormat::kMaskMinLine},
                                {Keyword::kMaxLine, &f.m_MaxLine, QVCParFormat::kMaskMaxLine},
                                {Keyword::kLeading, &f.m_Leading, QVCParFormat::kMaskLeading},
                                {Keyword::kAbove, &f.m_SpaceAbove, QVCParFormat::kMaskSpaceAbove},
                                {Keyword::kBelow, &f.m_SpaceBelow, QVCParFormat::kMaskSpaceBelow},
                                {Keyword::kTableWidth, &f.m_TableWidth, QVCParFormat::kMaskTableWidth}};
        for (const Field& field : fields)
            if (field.m_Id == keyword.m_Id) {
                if (!Dimension(*field.m_Value)) return 0;
                s.m_ParMask |= field.m_Mask;
            }
        return 1;
    }
    case Keyword::kGrid:
        if (!Number(n)) return 0;
        s.m_ParFormat.m_Grid = n != 0 ? 1 : 0;
        s.m_ParMask |= QVCParFormat::kMaskGrid;
        return 1;
    case Keyword::kExtraSpace:
        if (!Dimension(s.m_ExtraSpace)) return 0;
        s.m_ScannerMask |= QVCStyle::kScannerExtraSpace;
        return 1;
    default: break;
    }
    // The scanner's flags and numbers.
    if (!Number(n)) return 0;
    // The keywords left over take one plain number, and any value but zero switches them on;
    // drop_cap uses the number itself.
    const bool on = n != 0;
    switch (keyword.m_Id) {
    case Keyword::kSuperscript:
        s.m_Superscript = on;
        s.m_ScannerMask |= QVCStyle::kScannerSuperscript;
        break;
    case Keyword::kSubscript:
        s.m_Subscript = on;
        s.m_ScannerMask |= QVCStyle::kScannerSubscript;
        break;
    case Keyword::kAllCaps:
    case Keyword::kSmallCaps:
        // Both keywords write the same field, so the last one wins: "all_caps 1" followed by
        // "small_caps 0" ends with no capitals at all.
        s.m_Capitals = on ? (keyword.m_Id == Keyword::kAllCaps ? 2 : 3) : 0;
        s.m_ScannerMask |= QVCStyle::kScannerCapitals;
        break;
    case Keyword::kMathItalic:
        s.m_MathItalic = on;
        s.m_ScannerMask |= QVCStyle::kScannerMathItalic;
        break;
    // Has no mask bit, so a derived style simply inherits the base's value unless it gives new_par
    // itself.
    case Keyword::kNewPar: s.m_NewParagraph = on; break;
    case Keyword::kDropCap:
        // Held to the range of the unsigned field: -3 becomes 0 and 70000 becomes 65535.
        // ApplyStyle lowers it further to the builder's own limit.
        s.m_DropCap = static_cast<u16>(std::clamp<i32>(TruncateToI32(n), 0, 0xFFFF));
        s.m_ScannerMask |= QVCStyle::kScannerDropCap;
        break;
    default: break;
    }
    return 1;
}
