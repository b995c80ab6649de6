/*
 * Converts lengths between named units and the internal QVCDimension, in which a point is 65536,
 * and keeps the character, paragraph and indent formats that use them. Parsing, writing and pixel
 * rounding share one factor per unit, and conversions to 32 bits saturate. Merging a format copies
 * the fields its mask selects, while merging indent tables adds them line by line. The style state
 * changes a font description first and looks up the font only when GetFont is called, so the font
 * in its paragraph format can lag behind until then.
 */
#include "text/formats.h"

#include "foundation/saturating.h"
#include "text/char_string.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

double PointsPerPixel(QVCDeviceMetrics* device, bool across) {
    QVCDeviceMetrics* d = device ? device : &GetScreenMetrics();
    return across ? d->GetPointsPerPixelX() : d->GetPointsPerPixelY();
}

// Internal units in one unit of the given kind.
double UnitFactor(u32 unit, QVCDeviceMetrics* device, QVCFont* font) {
    static constexpr double kFixed[] = {65536, 786432, 4736287, 65782, 1864680, 186468, 70124, 841488, 1};
    // The nine fixed factors stand in the order of the names in UnitByName, whose index is the
    // unit's number; the two lists must change together.
    if (unit < 9) return kFixed[unit];
    switch (unit) {
    case kUnitXp:
        return PointsPerPixel(device, true);
    case kUnitYp:
        return PointsPerPixel(device, false);
    case kUnitTw:
        return 65536 * 0.05;
    case kUnitEm: {
        QVCFont* f = font ? font : GetFontTable().GetDefaultFont();
        const i32* m = f ? f->GetMetrics() : nullptr;
        // The em is the sum of the font's first two metrics, taken as vertical pixels. Without a
        // font or metrics the factor is 0, which DimensionToValue must not divide by.
        const i32 height = m ? m[0] + m[1] : 0;
        return height * PointsPerPixel(device, false);
    }
    default:
        return 65536;
    }
}

} // namespace

i32 TruncateToI32(double v) {
    // Only NaN differs from itself. Converting NaN or an out-of-range double to an integer is
    // undefined in C++, so NaN becomes 0 and the rest is held at the limits.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<i32>(v);
}

QVCDimension DimensionFromValue(double value, u32 unit, QVCDeviceMetrics* device, QVCFont* font) {
    if (value == 0) return 0;
    return TruncateToI32(value * UnitFactor(unit, device, font));
}

double DimensionToValue(QVCDimension d, u32 unit, QVCDeviceMetrics* device, QVCFont* font) {
    if (d == 0) return 0;
    const double factor = UnitFactor(unit, device, font);
    return factor == 0 ? 0 : d / factor;
}

i32 DimensionToPixels(QVCDimension d, u32 unit, QVCDeviceMetrics* device, QVCFont* font) {
    const double v = DimensionToValue(d, unit, device, font);
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3, since the conversion itself cuts
    // towards zero.
    return TruncateToI32(v > 0 ? v + 0.5 : v - 0.5);
}

u32 UnitByName(const char* name) {
    static const char* const kNames[kUnitCount] = {"pt", "pc", "in", "bp", "cm", "mm", "dd",
                                                   "cc", "sp", "xp", "yp", "tw", "em"};
    // A name must be exactly two characters long and is matched case-sensitively; kUnitCount means
    // no match.
    if (name == nullptr || name[0] == 0 || name[1] == 0 || name[2] != 0) return kUnitCount;
    for (u32 i = 0; i < kUnitCount; ++i)
        if (name[0] == kNames[i][0] && name[1] == kNames[i][1]) return i;
    return kUnitCount;
}

// Reads blanks, minus signs, a decimal number and an optional unit. "1.5pt" gives whole 1 and
// fraction 0.5, thus 98304. An unknown unit answers 0, yet the number is still stored in the
// default unit; text without digits stores 0.
u16 ParseDimension(QVCDimension* out, const char* text, u32 defaultUnit, QVCDeviceMetrics* device,
                   QVCFont* font) {
    const char* p = text ? text : "";
    while (*p == ' ' || *p == '\t')
        ++p;
    double sign = 1, whole = 0, fraction = 0, step = 0.1;
    bool digits = false, point = false;
    for (;; ++p) {
        const char c = *p;
        // Each minus before the first digit or point flips the sign, so "--5" is 5; a later one
        // ends the number.
        if (c == '-' && !digits && !point) {
            sign = -sign;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (point) {
                fraction += (c - '0') * step;
                step /= 10;
            } else {
                whole = whole * 10 + (c - '0');
            }
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    u32 unit = defaultUnit < kUnitCount ? defaultUnit : kUnitPt;
    u16 result = 1;
    // A unit needs two characters and only those two are looked at: a single leftover one is
    // ignored, and the default unit applies.
    if (p[0] && p[1]) {
        const char two[3] = {p[0], p[1], 0};
        const u32 named = UnitByName(two);
        result = named < kUnitCount ? 1 : 0;
        if (result) unit = named;
    }
    if (out) *out = DimensionFromValue((whole + fraction) * sign, unit, device, font);
    return result;
}

void WriteDimension(QVCCharString& out, QVCDimension d, u32 options, bool horizontal, QVCDeviceMetrics* device) {
    if (d == 0) {
        out.AppendChar('0');
        return;
    }
    // Either bit asks for pixels, rounded along the given axis; 0x400 also adds the suffix. A zero
    // length has already been written as a bare 0 without a unit.
    if (options & 0x600) {
        out.AppendNumber(DimensionToPixels(d, horizontal ? kUnitXp : kUnitYp, device));
        if (options & 0x400) out.Append("bp");
        return;
    }
    // A twip is a twentieth of a point, so 65536 is written as "20tw". Fractions are cut off and
    // the result is held to the signed 16-bit range, about 1638 points either way.
    i32 twips = static_cast<i32>(DimensionToValue(d, kUnitTw, device));
    if (twips > 32767) twips = 32767;
    if (twips < -32768) twips = -32768;
    out.AppendNumber(twips);
    out.Append("tw");
}

u32 PackColour(const QVCColour& c) {
    // Red lands in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: (255, 128, 0) gives
    // 0xFF8000.
    return c.red * 65536u + c.green * 256u + c.blue;
}

// ---------------------------------------------------------------------------------------------------------
// Character formats

QVCCharFormat::QVCCharFormat()
    : m_TextColour(0), m_HighTextColour(7), m_BackColour(7), m_HighBackColour(0), m_RuleColour(0) {}

void QVCCharFormat::Merge(const QVCCharFormat& s, u16 mask) {
    // The full mask copies the whole object, including m_Ess, which none of the single bits below
    // reaches.
    if (mask == kMaskAll) {
        *this = s;
        return;
    }
    if (mask & kMaskText) m_TextColour = s.m_TextColour;
    if (mask & kMaskHighText) m_HighTextColour = s.m_HighTextColour;
    if (mask & kMaskBack) m_BackColour = s.m_BackColour;
    if (mask & kMaskHighBack) m_HighBackColour = s.m_HighBackColour;
    if (mask & kMaskRule) m_RuleColour = s.m_RuleColour;
    if (mask & kMaskTransparent) m_Transparent = s.m_Transparent;
    if (mask & kMaskOffset) m_Offset = s.m_Offset;
    if (mask & kMaskHighlight) m_Highlight = s.m_Highlight;
}

bool QVCCharFormat::operator==(const QVCCharFormat& o) const {
    return m_TextColour == o.m_TextColour && m_HighTextColour == o.m_HighTextColour &&
           m_BackColour == o.m_BackColour && m_HighBackColour == o.m_HighBackColour &&
           m_Transparent == o.m_Transparent && m_Offset == o.m_Offset && m_Highlight == o.m_Highlight &&
           m_Ess == o.m_Ess;
}

// ---------------------------------------------------------------------------------------------------------
// Indent tables

QVCIndentTable::QVCIndentTable(QVCDimension first, i32 firstLines) {
    Add(first, firstLines);
}

QVCIndentTable::QVCIndentTable(QVCDimension first, i32 firstLines, QVCDimension second, i32 secondLines) {
    Add(first, firstLines);
    Add(second, secondLines);
}

void QVCIndentTable::Add(QVCDimension indent, i32 lines) {
    m_Entries.push_back({indent, lines});
}

QVCDimension QVCIndentTable::IndentFor(i32 line) const {
    i64 running = 0;
    for (const QVCIndentEntry& e : m_Entries) {
        if (e.m_Lines < 0) return e.m_Indent;
        running += e.m_Lines;
        if (running > 0x7FFFFFFF) return e.m_Indent; // overflowing counts never end
        if (running > line) return e.m_Indent;
    }
    return 0;
}

namespace {

// Walks a table as (indent, lines left) pieces; -1 lines left never ends; past the end, 0 for ever.
struct IndentWalk {
    const std::vector<QVCIndentEntry>& entries;
    std::size_t index = 0;
    i64 left = 0;
    bool started = false;

    bool Done() const { return index >= entries.size(); }
    // Entries of zero lines are skipped, so a walk that isn't done has lines left or is endless.
    // It must run before the walk is first read.
    void Load() {
        while (index < entries.size() && entries[index].m_Lines == 0)
            ++index;
        left = index < entries.size() ? (entries[index].m_Lines < 0 ? -1 : entries[index].m_Lines) : -1;
    }
    QVCDimension Indent() const { return Done() ? 0 : entries[index].m_Indent; }
    void Take(i64 n) {
        if (Done() || left < 0) return;
        // The caller passes at most the smaller remainder of the two walks, so left reaches
        // exactly 0 and never jumps below it.
        left -= n;
        if (left == 0) {
            ++index;
            Load();
        }
    }
};

} // namespace

// Adds two tables by cutting them at every boundary of either. (10, 2), (0, -1) with (5, 3) gives
// 15 for two lines, then 5 for one, then 0 without end.
void QVCIndentTable::MergeWith(const QVCIndentTable& other) {
    IndentWalk a{m_Entries}, b{other.m_Entries};
    a.Load();
    b.Load();
    std::vector<QVCIndentEntry> out;
    auto add = [&out](QVCDimension indent, i64 lines) {
        const i32 n = lines < 0 || lines > 0x7FFFFFFF ? -1 : static_cast<i32>(lines);
        // Neighbouring pieces with the same indent are joined. A joined count that no longer fits
        // 32 bits becomes -1, endless.
        if (!out.empty() && out.back().m_Indent == indent && out.back().m_Lines >= 0) {
            const i64 sum = static_cast<i64>(out.back().m_Lines) + lines;
            out.back().m_Lines = n < 0 || sum > 0x7FFFFFFF ? -1 : static_cast<i32>(sum);
            return;
        }
        out.push_back({indent, n});
    };
    while (!(a.Done() && b.Done())) {
        const i64 sum = static_cast<i64>(a.Indent()) + b.Indent();
        const QVCDimension indent = ClampToI32(sum);
        const i64 la = a.Done() ? -1 : a.left, lb = b.Done() ? -1 : b.left;
        // Neither table has a further boundary, so one endless entry finishes the result. Two
        // finite tables don't get here: the loop ends when both are used up.
        if (la < 0 && lb < 0) {
            add(indent, -1);
            break;
        }
        const i64 n = la < 0 ? lb : lb < 0 ? la : (la < lb ? la : lb);
        add(indent, n);
        a.Take(n);
        b.Take(n);
    }
    // Both walks refer to the entry lists while they run, so the result is built aside and swapped
    // in last. This also lets a table be merged with itself.
    m_Entries.swap(out);
}

// ---------------------------------------------------------------------------------------------------------
// Paragraph formats

QVCParFormat::QVCParFormat() : m_Font(GetFontTable().GetDefaultFont()) {}

void QVCParFormat::ClearLineDistances() {
    m_SpaceAbove = m_SpaceBelow = m_Leading = m_MinLine = m_MaxLine = 0;
    m_Grid = 0;
}

void QVCParFormat::Merge(const QVCParFormat& s, u16 mask) {
    if (mask == kMaskAll) {
        *this = s;
        return;
    }
    if (mask & kMaskJustify) m_Justify = s.m_Justify;
    if (mask & kMaskFigureJustify) m_FigureJustify = s.m_FigureJustify;
    // Indent tables are replaced whole here, not added as MergeWith does.
    if (mask & kMaskLeftIndents) m_LeftIndents = s.m_LeftIndents;
    if (mask & kMaskRightIndents) m_RightIndents = s.m_RightIndents;
    if (mask & kMaskMinLine) m_MinLine = s.m_MinLine;
    if (mask & kMaskMaxLine) m_MaxLine = s.m_MaxLine;
    if (mask & kMaskLeading) m_Leading = s.m_Leading;
    if (mask & kMaskGrid) m_Grid = s.m_Grid;
    if (mask & kMaskFont) m_Font = s.m_Font;
    if (mask & kMaskSpaceAbove) m_SpaceAbove = s.m_SpaceAbove;
    if (mask & kMaskSpaceBelow) m_SpaceBelow = s.m_SpaceBelow;
    if (mask & kMaskGlyphMetrics) m_GlyphMetrics = s.m_GlyphMetrics;
    if (mask & kMaskTableWidth) m_TableWidth = s.m_TableWidth;
}

// ---------------------------------------------------------------------------------------------------------
// Style state

QVCStyleState::QVCStyleState() : m_FontDesc(QVCFontDesc::kSystem, 12, 400, 0) {}

QVCFont* QVCStyleState::GetFont() {
    if (m_FontStale || m_FontRef == nullptr) {
        QVCFont* f = FindOrCreateFont(m_FontDesc);
        // The default font also clears the stale mark, so a failed lookup is not repeated on every
        // call, only after the description changes again.
        if (f == nullptr) f = GetFontTable().GetDefaultFont();
        m_FontRef = f;
        m_FontStale = 0;
    }
    m_ParFormat.m_Font = m_FontRef;
    return m_FontRef;
}

void QVCStyleState::SetFont(QVCFont* font) {
    if (font == nullptr) return;
    m_FontRef = font;
    // The description is taken from the font, so a later SetFontFields changes this font's values
    // and not those of an earlier one.
    m_FontDesc = font->GetDesc();
    m_FontStale = 0;
    m_ParFormat.m_Font = font;
}

void QVCStyleState::SetFontFields(const QVCFontDesc& desc, u16 mask) {
    m_FontDesc.CopyFields(desc, mask);
    m_FontStale = 1;
}

u16 QVCStyleState::SetScript(u16& which, u16& other, bool on, bool raise, QVCDeviceMetrics* device) {
    // Asking for the present state must stop here: switching on twice would save the reduced size
    // as the original.
    if ((which != 0) == on) return 0;
    if (on) {
        // Changing straight from one script to the other restores the full size first, so the
        // reduction isn't applied twice.
        if (other) {
            other = 0;
            m_FontDesc.SetSize(m_SavedSize);
        }
        const i32 s = m_FontDesc.m_Size;
        m_SavedSize = s;
        // About 76 percent, rounded: 12 becomes 9. A result below 4 keeps the old size, so 4 stays
        // 4 and not 3.
        const i32 smaller = static_cast<i32>((i64{s} * 76 + 50) / 100);
        m_FontDesc.SetSize(smaller < 4 ? s : smaller);
        // Negative offsets raise the text. Size 12 goes up 4 pixels as superscript and down 3 as
        // subscript, both reckoned from the full size.
        const i64 pixels = raise ? -((i64{s} * 35 + 50) / 100) : ((i64{s} + 2) * 25) / 100;
        m_CharFormat.m_Offset = DimensionFromValue(pixels, kUnitYp, device);
        which = 1;
    } else {
        // The saved size comes back whatever was set meanwhile, so a size change made while the
        // script is on is lost here.
        m_FontDesc.SetSize(m_SavedSize);
        m_CharFormat.m_Offset = 0;
        which = 0;
    }
    m_FontStale = 1;
    return 1;
}

u16 QVCStyleState::SetSuperscript(bool on, QVCDeviceMetrics* device) {
    return SetScript(m_Superscript, m_Subscript, on, true, device);
}

u16 QVCStyleState::SetSubscript(bool on, QVCDeviceMetrics* device) {
    return SetScript(m_Subscript, m_Superscript, on, false, device);
}

// The flag is derived from three settings, so every setter of one of them has to call this
// afterwards; code that writes those fields directly would leave it out of date.
void QVCStyleState::UpdatePerGlyph() {
    m_PerGlyph = m_CaseMode != kCaseNone || m_LetterSpacing != 0 || m_MathItalic ? 1 : 0;
}

void QVCStyleState::SetCaseMode(u32 mode) {
    // A mode beyond the last known one counts as no case change.
    m_CaseMode = mode <= kCaseSmallCaps ? mode : kCaseNone;
    UpdatePerGlyph();
}

void QVCStyleState::SetLetterSpacing(QVCDimension spacing) {
    m_LetterSpacing = spacing;
    m_SkipNext = 1;
    UpdatePerGlyph();
}

void QVCStyleState::SetMathItalic(u16 on) {
    m_MathItalic = on ? 1 : 0;
    UpdatePerGlyph();
}
