/*
 * Turns a table's content markup into rows and cells, and writes them back as markup or RTF. Read
 * parses the row and cell groups, makes a nested text block for each non-empty cell and ends with
 * MergeRules, so the widths solved later already count rules and padding. A glyph keeps the source
 * text rather than the parsed rows: Build and WriteMarkup each parse it afresh with a short-lived
 * layout. Build then runs Layout and Generate, in that order, and lays the resulting line markup
 * out as its own nested text. WriteRtf needs Layout first, while WriteContent needs only Read.
 */
#include "text/table.h"

#include "foundation/saturating.h"
#include "text/markup.h"
#include "text/paragraph.h"
#include "text/text.h"
#include "text/text_builder.h"
#include "text/text_writer.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr i32 kMaxRule = 0x7FFF;
constexpr char kJustifyLetters[] = "lcrf";

// The index is capped, so a justification of 3 or more gives 'f' and cannot read past the letters.
char JustifyLetter(u32 justify) {
    return kJustifyLetters[std::min<u32>(justify, 3)];
}

bool IsEscape(const char* p, char c) {
    return p[0] == '\\' && p[1] == c;
}

// One byte, or an escape and the byte it escapes.
const char* Step(const char* p) {
    // A backslash that ends the text counts as a single byte, so a walk made of these steps meets
    // the terminating zero and never jumps over it.
    return p[0] == '\\' && p[1] ? p + 2 : p + 1;
}

// The end of a field of a group: the "\]" (or, unless bars are kept, the "\|") at the group's own level, or
// the end of the text.
const char* FieldEnd(const char* p, bool keepBars) {
    // Depth counts the groups opened since p. In "a\[b\|c\]\|d\]" the first bar lies at depth 1
    // and is passed over, the "\]" after it brings depth back to 0, and the second bar ends the
    // field.
    i32 depth = 0;
    while (*p) {
        if (p[0] == '\\') {
            if (p[1] == '[') {
                ++depth;
            } else if (p[1] == ']') {
                if (depth == 0) return p;
                --depth;
            } else if (p[1] == '|' && depth == 0 && !keepBars) {
                return p;
            }
        }
        p = Step(p);
    }
    return p;
}

// Text without a leading number reads as 0. Values too large for long long saturate in strtoll,
// and the clamp then brings them into the i32 range.
i32 ReadInteger(const char* text) {
    const long long v = std::strtoll(text, nullptr, 10);
    return ClampToI32(v);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Reading the content

QVCTableLayout::QVCTableLayout(QVCDeviceMetrics* device, QVCStyleState& style, i32 border, u32 justify)
    : m_Device(device), m_Style(&style), m_Border(std::clamp(border, 0, kMaxRule)), m_Justify(justify) {
    QVCFont* font = style.GetFont();
    // The length is kept beside its pixel value because WriteRtf converts it to twips on its own,
    // without the rounding to pixels that the layout works with.
    m_PaddingLength = DimensionFromValue(1.0 / 6, kUnitEm, device, font);
    m_Padding = DimensionToPixels(m_PaddingLength, kUnitXp, device, font);
}

namespace {

struct CellText {
    std::string m_Markup, m_Attributes;
};

// Reads attribute items ("letter value", separated by commas, blanks ignored) over the defaults in a.
void ReadAttributes(const std::string& text, QVCTableAttributes& a, QVCDeviceMetrics* device, QVCFont* font) {
    // With "a2, l, vb, s3" the blanks go first, then each item sets one field: above becomes 2
    // read in kUnitYp, left becomes 1 pixel, the alignment 2 and the span 3. Fields not named keep
    // what the caller put in, and a letter given twice takes its last value.
    std::string items;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') items += c;
    std::size_t start = 0;
    // The last item has no comma after it, so end falls back to the size and start becomes size +
    // 1, which ends the loop. Empty items, as in "a,,b", are passed over.
    while (start <= items.size()) {
        std::size_t end = items.find(',', start);
        if (end == std::string::npos) end = items.size();
        const std::string item = items.substr(start, end - start);
        start = end + 1;
        if (item.empty()) continue;
        const std::string value = item.substr(1);
        const bool given = !value.empty();
        // A letter alone means a rule of one pixel. A given value is limited to 0 to kMaxRule, so
        // a negative length becomes no rule and sums of rules stay small.
        auto rule = [&](u32 unit) {
            if (!given) return 1;
            QVCDimension d = 0;
            ParseDimension(&d, value.c_str(), unit, device, font);
            return std::clamp(DimensionToPixels(d, unit, device, font), 0, kMaxRule);
        };
        switch (item[0]) {
        case 'a': a.m_Above = rule(kUnitYp); break;
        case 'b': a.m_Below = rule(kUnitYp); break;
        case 'l': a.m_Left = rule(kUnitXp); break;
        case 'r': a.m_Right = rule(kUnitXp); break;
        case 'i': a.m_I = !given || ReadInteger(value.c_str()) != 0 ? 1 : 0; break;
        case 'j': a.m_Justify = given ? ParseJustification(value.c_str(), 1) : 1; break;
        case 'v':
            // The letters c, t and b are tried before a number. Anything else goes through
            // ReadInteger, so "v7" is clamped to 2 and an unknown word reads as 0, the top.
            if (!given || value[0] == 'c')
                a.m_Align = 1;
            else if (value[0] == 't')
                a.m_Align = 0;
            else if (value[0] == 'b')
                a.m_Align = 2;
            else
                a.m_Align = static_cast<u16>(std::clamp(ReadInteger(value.c_str()), 0, 2));
            break;
        case 's':
            // A span below one column covers one; past the solvable width it only needs to stay past it.
            a.m_Span = static_cast<u16>(given ? std::clamp(ReadInteger(value.c_str()), 1, QVCTableLayout::kMaxColumns + 1) : 1);
            break;
        default: break;
        }
    }
}

// From the byte after a group's "\[": the group's field and optional attributes up to its "\]"; p is left
// after the group.
void ReadGroup(const char*& p, bool keepBars, std::string& field, std::string& attributes) {
    // With keepBars false, the first bar at the group's own level splits field from attributes.
    // The attributes are then read with bars kept, so further bars stay part of them. If the text
    // ends before "\]", p stays on the terminating zero and the caller's loops stop there.
    const char* end = FieldEnd(p, keepBars);
    field.assign(p, end);
    p = end;
    if (IsEscape(p, '|')) {
        p += 2;
        end = FieldEnd(p, true);
        attributes.assign(p, end);
        p = end;
    }
    if (IsEscape(p, ']')) p += 2;
}

} // namespace

// Bytes outside the row groups are skipped, as are those between the cell groups of a row. For
// "\[\[A\|s2\]\[B\]\|jr\]" this gives one row with the attributes "jr" and two cells, the first
// spanning two columns. Rows are appended to m_Rows, which is not emptied first. Null content
// reads as no rows.
void QVCTableLayout::Read(const char* content) {
    const char* p = content ? content : "";
    QVCFont* font = m_Style->GetFont();
    std::vector<CellText> cells;
    while (*p) {
        if (!IsEscape(p, '[')) {
            p = Step(p);
            continue;
        }
        p += 2;
        // A row's attributes follow its cells in the text, but the cells inherit from them. The
        // cell texts are therefore collected here and turned into cells only after the row has
        // been read to its end.
        cells.clear();
        std::string rowAttributes;
        while (*p) {
            if (IsEscape(p, '[')) {
                p += 2;
                CellText cell;
                ReadGroup(p, false, cell.m_Markup, cell.m_Attributes);
                cells.push_back(std::move(cell));
            } else if (IsEscape(p, '|')) {
                // p stands on the bar itself, so ReadGroup finds an empty field at once and puts
                // what follows into the row's attributes. It also steps over the row's "\]", which
                // is why the loop ends here.
                std::string none;
                ReadGroup(p, false, none, rowAttributes);
                break;
            } else if (IsEscape(p, ']')) {
                p += 2;
                break;
            } else {
                p = Step(p);
            }
        }
        QVCTableRow& row = m_Rows.emplace_back();
        row.m_Attributes.m_Justify = m_Justify;
        ReadAttributes(rowAttributes, row.m_Attributes, m_Device, font);
        row.m_Cells.reserve(cells.size());
        for (const CellText& text : cells) {
            QVCTableCell& cell = row.m_Cells.emplace_back();
            // Justification and vertical alignment pass from the row to the cell before the cell's
            // own items are read, so the cell's items win. The rules are not inherited here;
            // MergeRules combines those.
            cell.m_Attributes.m_Justify = row.m_Attributes.m_Justify;
            cell.m_Attributes.m_Align = row.m_Attributes.m_Align;
            ReadAttributes(text.m_Attributes, cell.m_Attributes, m_Device, font);
            if (text.m_Markup.empty()) continue;
            // When the allocation fails the cell stays without an element and is treated like an
            // empty one from here on.
            cell.m_Element.reset(new (std::nothrow) QVCTextBlockGlyph);
            if (!cell.m_Element) continue;
            cell.m_Element->m_Text.SetDevice(m_Device);
            cell.m_Element->m_Align = cell.m_Attributes.m_Align;
            // The justification is put in front of the cell's markup as a command, so a later
            // command in the cell can still change it. A justification of 1 gives "\[j\|c\]"
            // before the text.
            const std::string markup =
                std::string("\\[j\\|") + JustifyLetter(cell.m_Attributes.m_Justify) + "\\]" + text.m_Markup;
            cell.m_Element->Layout(markup.c_str(), nullptr, m_Style);
        }
    }
    MergeRules();
}

// Neighbours share one rule at their common edge, and both store the thickest of the border, their
// own rule and the neighbour's facing rule. With a border of 1, a row with b3 above a row with a2
// gives 3 on both sides. Generate relies on the two values being equal, since it draws the shared
// edge once. At the ends of a row, the row's own left and right rules take the place of the
// missing neighbour's.
void QVCTableLayout::MergeRules() {
    const i32 b = m_Border;
    for (std::size_t r = 0; r < m_Rows.size(); ++r) {
        QVCTableRow& row = m_Rows[r];
        const QVCTableAttributes& own = row.m_Attributes;
        row.m_AboveRule = std::max({b, own.m_Above, r > 0 ? m_Rows[r - 1].m_Attributes.m_Below : 0});
        row.m_BelowRule = std::max({b, own.m_Below, r + 1 < m_Rows.size() ? m_Rows[r + 1].m_Attributes.m_Above : 0});
        std::vector<QVCTableCell>& cells = row.m_Cells;
        for (std::size_t k = 0; k < cells.size(); ++k) {
            QVCTableCell& cell = cells[k];
            const bool last = k + 1 == cells.size();
            cell.m_LeftRule = std::max({b, cell.m_Attributes.m_Left,
                                        k > 0 ? cells[k - 1].m_Attributes.m_Right : own.m_Left});
            cell.m_RightRule = std::max({b, cell.m_Attributes.m_Right,
                                         last ? own.m_Right : cells[k + 1].m_Attributes.m_Left});
            // A shared vertical rule is charged to the cell on its left, so only the first cell
            // counts its left rule. With rules of 1 and a padding of 2, the first of two cells has
            // 1 + 1 + 2 + 2 = 6 and the second 0 + 1 + 2 + 2 = 5. The padding conditions must
            // match those in Generate, or the columns of different rows would no longer line up.
            // Empty cells count rules only.
            cell.m_Overhead = (k == 0 ? cell.m_LeftRule : 0) + cell.m_RightRule;
            if (cell.m_Element)
                cell.m_Overhead += (cell.m_LeftRule ? m_Padding : 0) + (cell.m_RightRule || !last ? m_Padding : 0);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Writing

void QVCTableLayout::WriteAttributes(QVCCharString& out, const QVCTableAttributes& a, u32 flags) const {
    out.Append("\\|");
    bool first = true;
    auto item = [&](char letter) {
        if (!first) out.AppendChar(',');
        first = false;
        out.AppendChar(letter);
    };
    const struct {
        char m_Letter;
        i32 m_Pixels;
        bool m_Horizontal;
    } rules[] = {{'a', a.m_Above, false}, {'b', a.m_Below, false}, {'l', a.m_Left, true}, {'r', a.m_Right, true}};
    for (const auto& rule : rules) {
        // A rule of zero is left out because that is what a reader starts from.
        if (rule.m_Pixels == 0) continue;
        item(rule.m_Letter);
        WriteDimension(out,
                       DimensionFromValue(rule.m_Pixels, rule.m_Horizontal ? kUnitXp : kUnitYp, m_Device),
                       flags, rule.m_Horizontal, m_Device);
    }
    if (a.m_I) item('i');
    // Justification and alignment are written even at their default values: a cell inherits both
    // from its row, so leaving them out could change the cell when it is read back. A cell with
    // values 0 and 0 and a span of 2 ends in "jl,v0,s2".
    item('j');
    out.AppendChar(JustifyLetter(a.m_Justify));
    item('v');
    out.AppendNumber(a.m_Align);
    if (a.m_Span >= 2) {
        item('s');
        out.AppendNumber(a.m_Span);
    }
}

void QVCTableLayout::WriteContent(QVCCharString& out, u32 flags) const {
    for (const QVCTableRow& row : m_Rows) {
        out.Append("\\[");
        for (const QVCTableCell& cell : row.m_Cells) {
            out.Append("\\[");
            if (cell.m_Element) {
                cell.m_Element->m_Text.Write(out, 2, flags);
                WriteAttributes(out, cell.m_Attributes, flags);
            }
            out.Append("\\]");
        }
        WriteAttributes(out, row.m_Attributes, flags);
        out.Append("\\]");
    }
}

// Each row is a definition part, with one "\cellx" per covered column, followed by the cell texts
// with one "\cell" per covered column. The two counts must agree, so both loops run over the span.
// The cell widths come from Layout, which has to run before this.
void QVCTableLayout::WriteRtf(QVCCharString& out, u32 flags) const {
    auto twips = [&](i32 pixels) {
        return DimensionToPixels(DimensionFromValue(pixels, kUnitXp, m_Device), kUnitTw, m_Device);
    };
    // The caller's control word ends in "\brdr" and is completed here: one pixel gives "\brdrs", a
    // single line, and more gives "\brdrth", a thick one.
    auto border = [&](const char* control, i32 pixels) {
        if (pixels == 0) return;
        out.Append(control);
        out.Append(pixels <= 1 ? "s " : "th ");
    };
    out.Append("\\par\n{");
    for (const QVCTableRow& row : m_Rows) {
        out.Append("\\trowd\\trgaph");
        out.AppendNumber(DimensionToPixels(m_PaddingLength, kUnitTw, m_Device));
        out.AppendChar(' ');
        border("\\trbrdrt\\brdr", row.m_AboveRule);
        border("\\trbrdrb\\brdr", row.m_BelowRule);
        if (!row.m_Cells.empty()) {
            border("\\trbrdrl\\brdr", row.m_Cells.front().m_LeftRule);
            border("\\trbrdrr\\brdr", row.m_Cells.back().m_RightRule);
        }
        i64 x = 0;
        for (const QVCTableCell& cell : row.m_Cells) {
            // RTF wants the right edge of each cell, not its width, so the widths are summed along
            // the row: cells of 46 and 35 pixels end at 46 and 81. The edge is converted from the
            // running sum, which keeps rounding errors from adding up.
            x += static_cast<i64>(cell.m_ContentWidth) + cell.m_Overhead;
            const i32 right = twips(static_cast<i32>(std::min<i64>(x, INT32_MAX)));
            for (u16 s = 0; s < cell.m_Attributes.m_Span; ++s) {
                // A span of 3 becomes one "\clmgf" cell, which starts the merge, and two "\clmrg"
                // cells, which join it.
                if (cell.m_Attributes.m_Span > 1) out.Append(s == 0 ? "\\clmgf " : "\\clmrg ");
                // A rule that runs along the whole row takes precedence; the cell's own rule shows
                // only where the row has none, as in Generate.
                border("\\clbrdrt\\brdr", row.m_AboveRule ? row.m_AboveRule : cell.m_Attributes.m_Above);
                border("\\clbrdrb\\brdr", row.m_BelowRule ? row.m_BelowRule : cell.m_Attributes.m_Below);
                border("\\clbrdrl\\brdr", cell.m_LeftRule);
                border("\\clbrdrr\\brdr", cell.m_RightRule);
                out.Append("\\cellx");
                out.AppendNumber(right);
                out.AppendChar(' ');
            }
        }
        out.Append("\\pard\\intbl ");
        for (const QVCTableCell& cell : row.m_Cells) {
            if (cell.m_Element) cell.m_Element->m_Text.Write(out, 3, flags | 0x10);
            for (u16 s = 0; s < cell.m_Attributes.m_Span; ++s)
                out.Append("\\cell ");
        }
        out.Append("\\row\n");
    }
    out.Append("}\n");
}

// ---------------------------------------------------------------------------------------------------------
// The glyph

QVCTableGlyph::QVCTableGlyph(const char* content, QVCTextBuilder& builder, QVCDimension width, QVCDimension border,
                             u32 justify)
    : m_Style(builder.Style()), m_TableWidth(width ? width : builder.Style().m_ParFormat.m_TableWidth),
      m_Border(border), m_Justify(justify) {
    m_Source.Assign(content, 0);
    // The indents are dropped from the glyph's copy of the style, so the paragraph around the
    // table does not indent its cells a second time.
    m_Style.m_ParFormat.m_LeftIndents.Clear();
    m_Style.m_ParFormat.m_RightIndents.Clear();
    m_Text.SetDevice(builder.GetDevice());
    // Zero means no limit. It stays so without a target or with several columns, where the first
    // line's width is not taken as the limit.
    i32 available = 0;
    QVCText* target = builder.GetTarget();
    QVCTextFrame* frame = target ? target->GetFrame() : nullptr;
    if (frame && frame->IsSingleColumn()) {
        QVCLineSlot slot;
        frame->GetLineSlot(0, slot);
        available = slot.m_Width;
    }
    Build(available);
}

QVCTableGlyph::QVCTableGlyph(const QVCTableGlyph& o)
    : QVCTextBlockGlyph(o), m_Style(o.m_Style), m_TableWidth(o.m_TableWidth), m_Border(o.m_Border),
      m_Justify(o.m_Justify) {
    m_Source.Assign(o.m_Source.m_Text, 0, static_cast<i32>(o.m_Source.m_Length));
}

void QVCTableGlyph::Build(i32 available) {
    QVCDeviceMetrics* device = m_Text.GetDevice();
    QVCFont* font = m_Style.GetFont();
    QVCTableLayout layout(device, m_Style, DimensionToPixels(m_Border, kUnitXp, device, font), m_Justify);
    layout.Read(m_Source.Text());
    const i32 width = layout.Layout(std::max(0, DimensionToPixels(m_TableWidth, kUnitXp, device, font)), available);
    std::string markup;
    // Generate hands the cells' elements to the loan, and the markup refers to them there. The
    // loan must therefore live until Layout has read that markup.
    QVCSharedGlyphLoan loan;
    layout.Generate(markup, loan, width);
    m_Align = 0;
    m_ColumnWidth = 0;
    m_ColumnHeight = 0;
    m_Columns = 1;
    m_Gap = 16;
    // The lines are placed exactly: each from the table's left edge, right below the one before. The
    // paragraph's justification and line distances are its cells'.
    QVCStyleState lines = m_Style;
    lines.m_ParFormat.m_Justify = 0;
    lines.m_ParFormat.ClearLineDistances();
    Layout(markup.c_str(), nullptr, &lines);
    // The whole table stands on the baseline.
    m_Height += m_Depth;
    m_Depth = 0;
}

// The rows are parsed again from the source, since Build's layout gave its elements away and is
// gone. Other formats write nothing. The device passed in is ignored in favour of the one the
// table was laid out for.
void QVCTableGlyph::WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics*) {
    if (format != 2 && format != 3) return;
    QVCDeviceMetrics* device = m_Text.GetDevice();
    QVCFont* font = m_Style.GetFont();
    QVCTableLayout layout(device, m_Style, DimensionToPixels(m_Border, kUnitXp, device, font), m_Justify);
    layout.Read(m_Source.Text());
    if (format == 3) {
        // RTF needs the cell widths, so they are solved here with no available limit. They can
        // differ from those on screen, where Build may have had to squeeze the table.
        layout.Layout(std::max(0, DimensionToPixels(m_TableWidth, kUnitXp, device, font)), 0);
        layout.WriteRtf(out, flags);
        return;
    }
    // The style and the table share one "\{ \}" group, so the style ends with the table. The
    // fields follow the order in which the table command takes them: content, width, border,
    // justification.
    out.Append("\\{");
    WriteStyleState(m_Style, out, 2, flags, device);
    out.Append("\\[table\\|");
    layout.WriteContent(out, flags);
    out.Append("\\|");
    WriteDimension(out, m_TableWidth, flags, true, device);
    out.Append("\\|");
    WriteDimension(out, m_Border, flags, true, device);
    out.Append("\\|");
    out.AppendChar(JustifyLetter(m_Justify));
    out.Append("\\]\\}");
}

namespace {

void Table(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    QVCGlyphRef table(new (std::nothrow) QVCTableGlyph(a[1].m_Text.Text(), b, a[2].m_Dimension, a[3].m_Dimension,
                                                      ParseJustification(a[4].m_Text.Text(), 1)));
    b.AddGlyph(table);
}

} // namespace

void RegisterTableCommands(QVCMarkupCommandTable& table) {
    // The fields after the name correspond to a[1] to a[4] in Table, so a change of order here
    // needs the same change there and in WriteMarkup.
    table.AddCommand("table\\|t\\|x0\\|x0\\|sc", Table);
}
