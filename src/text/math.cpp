#include "text/math.h"

#include "foundation/saturating.h"
#include "text/char_string.h"
#include "text/markup.h"
#include "text/paragraph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>

namespace {

using Part = std::unique_ptr<QVCTextBlockGlyph>;

i32 Down(QVCTextBuilder& b, QVCDimension d) {
    return DimensionToPixels(d, kUnitYp, b.GetDevice(), b.Style().GetFont());
}

i32 EmDown(QVCTextBuilder& b, double ems) {
    QVCFont* font = b.Style().GetFont();
    return DimensionToPixels(DimensionFromValue(ems, kUnitEm, b.GetDevice(), font), kUnitYp, b.GetDevice(), font);
}

void SetSize(QVCTextBuilder& b, i32 size) {
    QVCStyleState& style = b.Style();
    QVCFontDesc desc = style.m_FontDesc;
    desc.SetSize(std::max(1, size));
    style.SetFontFields(desc, QVCFontDesc::kCopySize);
}

// Three quarters of the size, at least 6 points and at most the size.
void ScriptSize(QVCTextBuilder& b) {
    const i32 size = b.Style().m_FontDesc.m_Size;
    const i32 least = Down(b, DimensionFromValue(6, kUnitPt, b.GetDevice()));
    SetSize(b, std::min(size, std::max(least, static_cast<i32>(std::lround(0.75 * size)))));
}

// A block of a construction in the current style. Its text is read by the given reader, or as markup when
// there is none.
Part MakeBlock(QVCTextBuilder& b, const char* text, u16 align, QVCTextBuilder* reader) {
    Part part(new (std::nothrow) QVCTextBlockGlyph);
    if (part) {
        part->m_Text.SetDevice(b.GetDevice());
        part->m_Align = align;
        part->Layout(text, reader, &b.Style());
    }
    return part;
}

// A part given in the command: a text in the reader's language.
Part MakePart(QVCTextBuilder& b, const char* text, u16 align) {
    return MakeBlock(b, text, align, &b);
}

// Markup made here (the "glyph" commands that place the parts, the radical sign) is read as markup, whatever
// language the reader reads.
Part MakeGeneratedPart(QVCTextBuilder& b, const char* markup, u16 align) {
    return MakeBlock(b, markup, align, nullptr);
}

void LayoutGenerated(QVCTextBlockGlyph& block, const char* markup, QVCTextBuilder& b) {
    block.Layout(markup, nullptr, &b.Style());
}

// Moves the baseline of a block so that its height becomes the given one.
void SetHeightKeepingExtent(QVCTextBlockGlyph& block, i32 height) {
    block.m_Depth += block.m_Height - height;
    block.m_Height = height;
}

// The construction's own block, empty on the reader's device, and the group its parts are read in. The
// parts stack by their own extents, without the paragraph's line distances.
void Start(QVCTextBuilder& b, QVCTextBlockGlyph& block) {
    block.m_Text.SetDevice(b.GetDevice());
    block.m_Align = 0;
    block.m_ColumnWidth = 0;
    block.m_Columns = 1;
    block.m_Gap = 16;
    b.PushStyle();
    b.Style().SetMathItalic(1);
    b.Style().m_ParFormat.m_GlyphMetrics = 1;
    b.Style().m_ParFormat.ClearLineDistances();
}

void Finish(QVCTextBuilder& b, QVCTextBlockGlyph* block) {
    b.PopStyle();
    QVCGlyphRef slot(block);
    b.AddGlyph(slot);
}

QVCRuleGlyph* MakeRule(i32 width, i32 height, i32 below, i32 above) {
    auto* rule = new (std::nothrow) QVCRuleGlyph;
    if (rule) {
        rule->m_Width = width;
        rule->m_Height = height;
        rule->m_Above = above;
        rule->m_Below = below;
    }
    return rule;
}

void Over(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    auto* over = new (std::nothrow) QVCOverGlyph;
    if (over == nullptr) return;
    over->m_Thickness = a[3].m_Dimension;
    over->m_Gap = a[4].m_Dimension;
    Start(b, *over);
    b.Style().m_ParFormat.m_Justify = 1;
    i32 thickness = Down(b, over->m_Thickness);
    if (over->m_Thickness != 0) thickness = std::max(1, thickness);
    const i32 gap = Down(b, over->m_Gap);
    Part n = MakePart(b, a[1].m_Text.Text(), 0), d = MakePart(b, a[2].m_Text.Text(), 0);
    const i32 width = std::max(n ? n->Width() : 0, d ? d->Width() : 0);
    const i64 upper = n ? i64{n->Height()} + n->Depth() : 0;
    std::string content;
    {
        QVCSharedGlyphLoan loan;
        loan.Lend(n.release(), content);
        content += '\n';
        if (width && thickness) {
            loan.Lend(MakeRule(width, thickness, gap, gap), content);
            content += '\n';
        }
        loan.Lend(d.release(), content);
        over->m_Align = 3;
        over->m_ColumnWidth = width;
        LayoutGenerated(*over, content.c_str(), b);
    }
    // The rule on the mathematical axis.
    const i64 h = over->m_Height, p = over->m_Depth;
    const i64 target = h - (h + p) / 2 + upper + thickness / 2 + gap;
    over->m_Depth = ClampEdge(p + h - target);
    over->m_Height = ClampEdge(target);
    Finish(b, over);
}

void Root(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    auto* root = new (std::nothrow) QVCRootGlyph;
    if (root == nullptr) return;
    Start(b, *root);
    QVCSharedGlyphLoan loan;
    Part r = MakePart(b, a[1].m_Text.Text(), 3);
    const i32 thickness = EmDown(b, 0.075), gap = EmDown(b, 0.1);
    std::string barred;
    loan.Lend(MakeRule(r ? r->Width() : 0, thickness, gap, 0), barred);
    barred += '\n';
    loan.Lend(r.release(), barred);
    Part bar = MakeGeneratedPart(b, barred.c_str(), 2);
    Part sign, index;
    if (bar) {
        b.PushStyle();
        SetSize(b, bar->Height() + bar->Depth());
        sign = MakeGeneratedPart(b, "\\(221A\\)", 0);
        b.PopStyle();
        b.PushStyle();
        ScriptSize(b);
        index = MakePart(b, a[2].m_Text.Text(), 1);
        b.PopStyle();
    }
    if (sign && index) {
        SetHeightKeepingExtent(*sign, bar->Height());
        SetHeightKeepingExtent(*index, sign->Height());
    }
    std::string content;
    loan.Lend(index.release(), content);
    loan.Lend(sign.release(), content);
    loan.Lend(bar.release(), content);
    LayoutGenerated(*root, content.c_str(), b);
    Finish(b, root);
}

void Scripts(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    if (a[2].m_Text.m_Length == 0 && a[3].m_Text.m_Length == 0) {
        b.Parse(a[1].m_Text.Text());
        return;
    }
    auto* script = new (std::nothrow) QVCScriptGlyph;
    if (script == nullptr) return;
    Start(b, *script);
    QVCSharedGlyphLoan loan;
    Part base = MakePart(b, a[1].m_Text.Text(), 3);
    b.PushStyle();
    ScriptSize(b);
    Part up = MakePart(b, a[2].m_Text.Text(), 1), low = MakePart(b, a[3].m_Text.Text(), 1);
    b.PopStyle();
    const i32 baseExtent = base ? base->Height() + base->Depth() : 0;
    Part stack;
    if (up && low) {
        const i32 least = Down(b, DimensionFromValue(1, kUnitPt, b.GetDevice()));
        const i32 space = std::max(least, baseExtent - up->Depth() - low->Height());
        const i32 reach = up->Height() + up->Depth() + space / 2;
        up->m_Depth += space;
        std::string scripts;
        loan.Lend(up.release(), scripts);
        scripts += '\n';
        loan.Lend(low.release(), scripts);
        stack = MakeGeneratedPart(b, scripts.c_str(), 1);
        if (stack) {
            const i32 v = reach - stack->Height() - baseExtent / 2;
            stack->m_Depth += v;
            stack->m_Height -= v;
        }
    }
    std::string content;
    loan.Lend(base.release(), content);
    loan.Lend(stack.release(), content);
    script->m_Align = 3;
    LayoutGenerated(*script, content.c_str(), b);
    Finish(b, script);
}

void Fraction(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    auto* fraction = new (std::nothrow) QVCFractionGlyph;
    if (fraction == nullptr) return;
    fraction->m_Numerator = a[1].m_Number;
    fraction->m_Denominator = a[2].m_Number;
    i32 h = b.Style().m_FontDesc.m_Size;
    if (h >= 8) h = static_cast<i32>(std::lround(0.625 * h));
    const std::string size = "\\[h\\|" + std::to_string(h) + "\\]", kern = "\\[k\\|" + std::to_string(-(h / 4)) + "\\]";
    const std::string markup = "\\{" + size + "\\[os\\|" + std::to_string(-(h / 2)) + "\\]" +
                               std::to_string(fraction->m_Numerator) + "\\}" + kern + "/" + kern + "\\{" + size +
                               std::to_string(fraction->m_Denominator) + "\\}";
    fraction->m_Text.SetDevice(b.GetDevice());
    // Like the other constructions, the fraction stands inside a line: the paragraph's line distances stay
    // out of it.
    b.PushStyle();
    b.Style().m_ParFormat.ClearLineDistances();
    LayoutGenerated(*fraction, markup.c_str(), b);
    b.PopStyle();
    QVCGlyphRef slot(fraction);
    b.AddGlyph(slot);
}

void SharedGlyph(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    const i32 slot = a[1].m_Number;
    if (slot < 0 || slot > 0x7FFF) {
        char message[48];
        std::snprintf(message, sizeof message, "Shared glyph %d does not exist", slot);
        TextErrorHook(message);
        return;
    }
    b.AddSharedGlyph(static_cast<i16>(slot));
}

void MathItalic(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    b.Style().SetMathItalic(static_cast<u16>(a[1].m_Number));
}

void GlyphMetrics(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    b.Style().m_ParFormat.m_GlyphMetrics = static_cast<u16>(a[1].m_Number);
}

// ---------------------------------------------------------------------------------------------------------
// Writers

// Glyph k of the first or last paragraph of a construction's text.
QVCGlyph* PartOf(QVCText* text, bool last, u32 k) {
    QVCParagraph* p = text ? (last ? text->m_Last : text->m_First) : nullptr;
    return p && k < p->GetGlyphCount() ? p->m_Glyphs[k].Get() : nullptr;
}

bool HasText(QVCGlyph* part) {
    return part && part->GetNestedText() && part->GetNestedText()->m_First;
}

// Text between the parts: bytes, or 16-bit characters in the 16-bit format.
void Literal(QVCCharString& out, u32 format, const char* text) {
    for (; *text; ++text) {
        if (format == 1)
            out.AppendU16(static_cast<u8>(*text));
        else
            out.AppendChar(*text);
    }
}

// Whether a part's 16-bit text (bytes, low byte first) needs parentheses to stand as one term outside markup.
bool NeedsParentheses(const char* wide, u32 bytes) {
    const u32 count = bytes / 2;
    if (count <= 2) return false;
    const auto at = [&](u32 k) { return static_cast<u16>(u8(wide[2 * k]) | u8(wide[2 * k + 1]) << 8); };
    const u16 first = at(0), last = at(count - 1);
    if ((first == '(' && last == ')') || (first == '[' && last == ']')) return false;
    for (u32 k = 0; k < count; ++k) {
        const u16 c = at(k);
        if (!((c >= '0' && c <= '9') || IsLetterChar(c))) return true;
    }
    return false;
}

// The formula write in progress: the outermost construction that writes itself outside markup numbers it,
// and each part keeps the answer to NeedsParentheses for that write, so that a part's 16-bit text is made once,
// not again for every level above it. The answer lives in the part itself: texts made and dropped during the
// write (the cells of a table written as RTF) cannot hand theirs to others.
class FormulaWrite {
public:
    FormulaWrite() : m_Outermost(s_Current == 0) {
        if (m_Outermost) s_Current = ++s_Count;
    }
    FormulaWrite(const FormulaWrite&) = delete;
    FormulaWrite& operator=(const FormulaWrite&) = delete;
    ~FormulaWrite() {
        if (m_Outermost) s_Current = 0;
    }

    // wide: the part's text as it was just written in 16-bit form with no other flag, or null.
    static bool Needs(QVCGlyph* part, const char* wide = nullptr, u32 bytes = 0) {
        QVCText* text = part ? part->GetNestedText() : nullptr;
        if (text == nullptr || text->m_First == nullptr) return false;
        auto* block = s_Current ? dynamic_cast<QVCTextBlockGlyph*>(part) : nullptr;
        if (block && block->m_TermWrite == s_Current) return block->m_TermNeedsParentheses;
        bool needs = false;
        if (wide) {
            needs = NeedsParentheses(wide, bytes);
        } else {
            QVCCharString written;
            text->Write(written, 1, 0x10);
            needs = NeedsParentheses(written.Text(), written.m_Length);
        }
        if (block) {
            block->m_TermWrite = s_Current;
            block->m_TermNeedsParentheses = needs;
        }
        return needs;
    }

private:
    static thread_local u64 s_Current, s_Count;
    bool m_Outermost;
};

thread_local u64 FormulaWrite::s_Current = 0;
thread_local u64 FormulaWrite::s_Count = 0;

// A part outside markup; a term is put in parentheses when it needs them. The answer for a term comes before
// the term is written (its 16-bit text then answers for the parts inside it too), except when the part
// is written as that very 16-bit text.
void WritePart(QVCCharString& out, QVCGlyph* part, u32 format, u32 flags, QVCDeviceMetrics* device,
               bool term = false) {
    if (part == nullptr) return;
    QVCText* text = part->GetNestedText();
    const u32 textFlags = format == 2 ? flags : flags | 0x10;
    const bool asWide = text && format == 1 && textFlags == 0x10;
    bool enclose = term && format != 2 && !asWide && FormulaWrite::Needs(part);
    if (enclose) Literal(out, format, "(");
    const u32 start = out.m_Length;
    if (text)
        text->Write(out, format, textFlags);
    else
        part->WriteMarkup(out, format, flags, device);
    if (term && asWide && FormulaWrite::Needs(part, out.Text() + start, out.m_Length - start)) {
        static const char kOpen[2] = {'(', 0};
        out.Insert(start, kOpen, 2);
        enclose = true;
    }
    if (enclose) Literal(out, format, ")");
}

// "\\[", the name and each part as markup after "\\|"; the caller closes the command.
void WriteCommand(QVCCharString& out, const char* name, std::initializer_list<QVCGlyph*> parts, u32 flags,
                  QVCDeviceMetrics* device) {
    out.Append("\\[");
    out.Append(name);
    for (QVCGlyph* part : parts) {
        out.Append("\\|");
        WritePart(out, part, 2, flags, device);
    }
}

void WriteDimensionField(QVCCharString& out, QVCDimension d, u32 flags, QVCDeviceMetrics* device) {
    out.Append("\\|");
    WriteDimension(out, d, flags, false, device);
}

} // namespace

void QVCFractionGlyph::WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics*) {
    if (format != 2) {
        m_Text.Write(out, format, (flags & ~0x80u) | 0x10);
        return;
    }
    out.Append("\\[fr\\|");
    out.AppendNumber(m_Numerator);
    out.Append("\\|");
    out.AppendNumber(m_Denominator);
    out.Append("\\]");
}

void QVCOverGlyph::WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics* device) {
    QVCGlyph* n = PartOf(&m_Text, false, 0);
    QVCGlyph* d = PartOf(&m_Text, true, 0);
    if (format == 2) {
        WriteCommand(out, "over", {n, d}, flags, device);
        WriteDimensionField(out, m_Thickness, flags, device);
        WriteDimensionField(out, m_Gap, flags, device);
        out.Append("\\]");
        return;
    }
    FormulaWrite write;
    WritePart(out, n, format, flags, device, true);
    Literal(out, format, m_Thickness != 0 ? "/" : " ");
    WritePart(out, d, format, flags, device, true);
}

void QVCRootGlyph::WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics* device) {
    QVCGlyph* index = PartOf(&m_Text, false, 0);
    QVCGlyph* bar = PartOf(&m_Text, false, 2);
    QVCGlyph* radicand = bar ? PartOf(bar->GetNestedText(), true, 0) : nullptr;
    if (format == 2) {
        WriteCommand(out, "root", {radicand, index}, flags, device);
        out.Append("\\]");
        return;
    }
    FormulaWrite write;
    if (format == 1)
        out.AppendU16(0x221A);
    else
        out.Append("root");
    WritePart(out, index, format, flags, device);
    Literal(out, format, " ");
    WritePart(out, radicand, format, flags, device, true);
}

void QVCScriptGlyph::WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics* device) {
    QVCGlyph* base = PartOf(&m_Text, false, 0);
    QVCGlyph* stack = PartOf(&m_Text, false, 1);
    QVCGlyph* up = stack ? PartOf(stack->GetNestedText(), false, 0) : nullptr;
    QVCGlyph* low = stack ? PartOf(stack->GetNestedText(), true, 0) : nullptr;
    if (format == 2) {
        WriteCommand(out, "ss", {base, up, low}, flags, device);
        out.Append("\\]");
        return;
    }
    FormulaWrite write;
    WritePart(out, base, format, flags, device);
    if (HasText(up)) {
        Literal(out, format, "^(");
        WritePart(out, up, format, flags, device);
        Literal(out, format, ")");
    }
    if (HasText(low)) {
        Literal(out, format, "_(");
        WritePart(out, low, format, flags, device);
        Literal(out, format, ")");
    }
}

void RegisterMathCommands(QVCMarkupCommandTable& table) {
    table.AddCommand("glyph\\|i0", SharedGlyph);
    table.AddCommand("mi\\|b1", MathItalic);
    table.AddCommand("gm\\|b1", GlyphMetrics);
    table.AddCommand("over\\|t\\|t\\|y0.075em\\|y0.2em", Over);
    table.AddCommand("root\\|t\\|t", Root);
    table.AddCommand("ss\\|t\\|t\\|t", Scripts);
}

void RegisterFractionCommand(QVCMarkupCommandTable& table) {
    table.AddCommand("fr\\|i\\|i", Fraction);
}
