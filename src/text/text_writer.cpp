/*
 * Writes a range of a text as plain text, 16-bit text, markup or RTF, and puts such output on the
 * clipboard. QVCText::Write walks the range with a QVCTextIterator; before a glyph writes itself,
 * the change functions write only what differs between its formats and the ones written last. RTF
 * needs its colour table in front of a body that is what first tells the colours, so the body is
 * collected apart and joined on at the end. Glyphs can write texts of their own, which enter Write
 * again and share the outer document's colour table.
 */
#include "text/text_writer.h"

#include "text/text.h"

#include "engine/product_services.h"
#include "graphics/font.h"
#include "platform/clipboard/clipboard.h"
#include "text/char_string.h"
#include "text/formats.h"
#include "text/paragraph.h"
#include "text/text_iterator.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

enum : u32 { kPlainText = 0, kWideText = 1, kMarkupText = 2, kRtfText = 3 };

// Writes a command up to its argument; the caller adds the argument and the closing bracket.
// NumberCommand with "gr" and 12 gives \[gr\|12\].
void Command(QVCCharString& out, const char* name) {
    out.Append("\\[");
    out.Append(name);
    out.Append("\\|");
}

void NumberCommand(QVCCharString& out, const char* name, i32 n) {
    Command(out, name);
    out.AppendNumber(n);
    out.Append("\\]");
}

void DimensionCommand(QVCCharString& out, const char* name, QVCDimension d, u32 options, bool horizontal,
                      QVCDeviceMetrics* device) {
    Command(out, name);
    WriteDimension(out, d, options, horizontal, device);
    out.Append("\\]");
}

void TextCommand(QVCCharString& out, const char* name, const char* text) {
    Command(out, name);
    out.Append(text);
    out.Append("\\]");
}

// The blank ends an RTF control word and is swallowed by the reader, so text that follows cannot
// run into the number. Callers pass false where a backslash, a semicolon or a blank of their own
// comes next.
void RtfWord(QVCCharString& out, const char* word, i32 n, bool blank = true) {
    out.Append(word);
    out.AppendNumber(n);
    if (blank) out.AppendChar(' ');
}

i32 Twips(QVCDimension d, QVCDeviceMetrics* device) {
    return DimensionToPixels(d, kUnitTw, device);
}

const QVCFontDesc& DefaultFontDesc() {
    // Taken once, at the first call, and kept for the rest of the program; a default font changed
    // later is not seen here.
    static const QVCFontDesc desc = [] {
        QVCFont* f = GetFontTable().GetDefaultFont();
        return f ? f->GetDesc() : QVCFontDesc();
    }();
    return desc;
}

// Family 1 or 2 for a face these names stand for, else 0.
u32 KnownFamily(const QVCFontDesc& d) {
    // The face is looked at only for a named font. Every other family is returned as it is, so
    // kSymbol and kSystem reach the caller too.
    if (d.m_Family != QVCFontDesc::kNamed) return d.m_Family;
    QVCCharString face;
    face.Assign(d.m_Face, 0);
    face.ToLower();
    const char* f = face.Text();
    if (std::strcmp(f, "times") == 0 || std::strcmp(f, "times roman") == 0) return QVCFontDesc::kTimesNewRoman;
    if (std::strcmp(f, "helvetica") == 0 || std::strcmp(f, "arial") == 0) return QVCFontDesc::kArial;
    return QVCFontDesc::kNamed;
}

void WriteFontTable(QVCCharString& out) {
    out.Append("\\rtf1\\ansi{\\fonttbl");
    // Ids are taken to run from 0 without a gap, since the first one without a font ends the
    // table. They are the numbers WriteFontChange puts after \f. The test of id ends the loop
    // should the 16-bit value wrap below zero.
    for (i16 id = 0; id >= 0; ++id) {
        QVCFont* font = FindFontById(id);
        if (font == nullptr) break;
        const QVCFontDesc& d = font->GetDesc();
        out.AppendChar('\n');
        RtfWord(out, "\\f", id, false);
        const u32 family = KnownFamily(d);
        if (family == QVCFontDesc::kSymbol || d.m_Symbol) {
            out.Append("\\ftech\\fcharset2 Symbol");
        } else if (family == QVCFontDesc::kTimesNewRoman) {
            out.Append("\\froman Times Roman");
        } else if (family == QVCFontDesc::kArial) {
            out.Append("\\fswiss Helvetica");
        } else if (family == QVCFontDesc::kSystem) {
            out.Append("\\fnil System");
        } else {
            out.Append("\\fnil ");
            for (const char* p = d.m_Face; *p; ++p) {
                // These characters would end the entry or the group, or begin a control word, so
                // they are written as hexadecimal escapes: a semicolon becomes \'3b.
                if (*p == '\\' || *p == '{' || *p == '}' || *p == ';') {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\'%02x", static_cast<u8>(*p));
                    out.Append(escaped);
                } else {
                    out.AppendChar(*p);
                }
            }
        }
        out.AppendChar(';');
    }
    out.AppendChar('}');
}

// The colour table of the RTF document being written, which the texts written inside it share.
class RtfColourTable {
public:
    // Makes a table the document's while it lives (null: changes nothing).
    class Scope {
    public:
        explicit Scope(RtfColourTable* table) : m_Table(table) {
            if (m_Table) s_Current = m_Table;
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope() {
            // Setting null instead of an earlier table is enough, because Write passes a table
            // only when there is no current one. A nested Write passes null, and its scope leaves
            // the outer document's table in place.
            if (m_Table) s_Current = nullptr;
        }

    private:
        RtfColourTable* m_Table;
    };

    static RtfColourTable* Current() { return s_Current; }

    // In order of first use; the table grows by 8 entries at a time.
    i32 IndexOf(const QVCColour& c) {
        // The index goes into the body at once, so entries are only ever added at the end and
        // never move: red, blue, red gives 0, 1, 0.
        for (std::size_t i = 0; i < m_Colours.size(); ++i)
            if (m_Colours[i] == c) return static_cast<i32>(i);
        if (m_Colours.size() == m_Colours.capacity()) m_Colours.reserve(m_Colours.size() + 8);
        m_Colours.push_back(c);
        return static_cast<i32>(m_Colours.size() - 1);
    }

    std::vector<QVCColour> m_Colours;

private:
    // Points at a local of the outermost RTF Write on this thread, and is null while none is
    // running.
    static thread_local RtfColourTable* s_Current;
};

thread_local RtfColourTable* RtfColourTable::s_Current = nullptr;

} // namespace

void WriteFontChange(QVCCharString& out, u32 format, u32 options, QVCDeviceMetrics* device, QVCFont* font,
                     QVCFont* previous) {
    if (font == nullptr) return;
    const QVCFontDesc& d = font->GetDesc();
    if (format == kMarkupText) {
        // Without a previous font the markup first goes back to the default font, and the
        // differences are then taken against that font's description. The size is written in this
        // case even if it is equal.
        if (previous == nullptr) out.Append("\\[df\\]");
        const QVCFontDesc& p = previous ? previous->GetDesc() : DefaultFontDesc();
        if (d.m_Family >= 1 && d.m_Family <= 4 && d.m_Family != p.m_Family) NumberCommand(out, "f", i32(d.m_Family));
        // Faces are compared only when both fonts are named; after a numbered family the face is
        // written whatever the old description holds.
        if (d.m_Family == QVCFontDesc::kNamed && (p.m_Family != QVCFontDesc::kNamed || std::strcmp(d.m_Face, p.m_Face)))
            TextCommand(out, "f", d.m_Face);
        if (previous == nullptr || d.m_Size != p.m_Size)
            DimensionCommand(out, "h", DimensionFromValue(d.m_Size, kUnitYp, device), options, false, device);
        if (d.m_Width != p.m_Width) NumberCommand(out, "wi", d.m_Width);
        if (d.m_Weight != p.m_Weight) NumberCommand(out, "w", d.m_Weight);
        if ((d.m_Style & 1) != (p.m_Style & 1)) NumberCommand(out, "i", i32(d.m_Style & 1));
        if (std::strcmp(d.m_KindName, p.m_KindName)) TextCommand(out, "ft", d.m_KindName);
    } else if (format == kRtfText) {
        const QVCFontDesc* p = previous ? &previous->GetDesc() : nullptr;
        if (previous == nullptr || previous->GetId() != font->GetId()) RtfWord(out, "\\f", font->GetId());
        if (p == nullptr || p->m_Size != d.m_Size) {
            const i64 ppy = device ? device->GetPointsPerPixelY() : GetScreenMetrics().GetPointsPerPixelY();
            // \fs counts half points. The points per pixel carry 16 fraction bits, so dividing by
            // 32768 instead of 65536 doubles the result, and 16384 rounds it. A size of 16 at 0.75
            // points per pixel (49152) gives 24, which is 12 points. The product is formed in 64
            // bits so that it does not overflow.
            RtfWord(out, "\\fs", static_cast<i32>((i64(d.m_Size) * ppy + 16384) / 32768));
        }
        // RTF knows only bold or not, with the border above 500: a change from 400 to 600 writes
        // \b, one from 600 to 700 writes nothing.
        if (p == nullptr || (p->m_Weight > 500) != (d.m_Weight > 500)) out.Append(d.m_Weight > 500 ? "\\b " : "\\b0 ");
        if (p == nullptr || (p->m_Style & 1) != (d.m_Style & 1)) out.Append(d.m_Style & 1 ? "\\i " : "\\i0 ");
    }
}

void WriteCharFormatChange(QVCCharString& out, u32 format, u32 options, QVCDeviceMetrics* device,
                           const QVCCharFormat& f, const QVCCharFormat* previous) {
    static const QVCCharFormat defaults;
    const QVCCharFormat& p = previous ? *previous : defaults;
    if (format == kPlainText) {
        // Plain text marks only the way from and to the base line: an H2O with a lowered 2 becomes
        // H_2 O. A change between two offsets that are both not zero writes nothing.
        if ((options & 0x80) && f.m_Offset != p.m_Offset) {
            if (f.m_Offset == 0)
                out.AppendChar(' ');
            else if (p.m_Offset == 0)
                out.AppendChar(f.m_Offset > 0 ? '_' : '^');
        }
    } else if (format == kMarkupText) {
        if (previous == nullptr) out.Append("\\[dg\\]");
        if (!(options & 0x20)) {
            const struct {
                const char* m_Name;
                const QVCColour& m_New;
                const QVCColour& m_Old;
            } colours[] = {{"tc", f.m_TextColour, p.m_TextColour},
                           {"htc", f.m_HighTextColour, p.m_HighTextColour},
                           {"bc", f.m_BackColour, p.m_BackColour},
                           {"hbc", f.m_HighBackColour, p.m_HighBackColour},
                           {"rc", f.m_RuleColour, p.m_RuleColour}};
            for (const auto& c : colours)
                if (c.m_New != c.m_Old) NumberCommand(out, c.m_Name, i32(PackColour(c.m_New)));
        }
        if (f.m_Transparent != p.m_Transparent) TextCommand(out, "bm", f.m_Transparent ? "t" : "o");
        if (f.m_Offset != p.m_Offset) DimensionCommand(out, "os", f.m_Offset, options, false, device);
        if (f.m_Highlight != p.m_Highlight) NumberCommand(out, "hi", f.m_Highlight ? 1 : 0);
        if (f.m_Ess != p.m_Ess) NumberCommand(out, "ess", f.m_Ess);
    } else if (format == kRtfText) {
        // The colours are missing here because RTF names them by their index in the document's
        // table, which Write holds; it adds \cf and \cb itself after this call.
        if (previous && f.m_Offset == p.m_Offset) return;
        const i32 h = static_cast<i32>(std::lround(DimensionToValue(f.m_Offset, kUnitPt) * 2));
        if (h < 0)
            RtfWord(out, "\\up", -h);
        else if (h > 0)
            RtfWord(out, "\\dn", h);
        else
            out.Append(p.m_Offset < 0 ? "\\up0 " : "\\dn0 ");
    }
}

void WriteIndentChange(QVCCharString& out, u32 format, u32 options, QVCDeviceMetrics* device,
                       const QVCIndentTable& table, const QVCIndentTable& previous, u16 right) {
    if (format != kMarkupText) return;
    const auto& a = table.Entries();
    const auto& b = previous.Entries();
    // A table is written whole as soon as one entry differs, as pairs of indent and line count.
    // The sizes are compared first, which keeps the loop inside both tables. An empty table that
    // replaces a filled one gives the command without arguments.
    bool same = a.size() == b.size();
    for (std::size_t i = 0; same && i < a.size(); ++i)
        same = a[i].m_Indent == b[i].m_Indent && a[i].m_Lines == b[i].m_Lines;
    if (same) return;
    out.Append(right ? "\\[rin" : "\\[in");
    bool first = true;
    for (const QVCIndentEntry& e : a) {
        out.Append(first ? "\\|" : ",");
        first = false;
        WriteDimension(out, e.m_Indent, options, true, device);
        out.AppendChar(',');
        out.AppendNumber(e.m_Lines);
    }
    out.Append("\\]");
}

void WriteParFormatChange(QVCCharString& out, u32 format, u32 options, QVCDeviceMetrics* device,
                          const QVCParFormat& f, const QVCParFormat* previous) {
    static const QVCParFormat defaults;
    const QVCParFormat& p = previous ? *previous : defaults;
    static const char* const justifications[] = {"l", "c", "r", "f"};
    if (format == kMarkupText) {
        if (previous == nullptr) out.Append("\\[dp\\]");
        WriteIndentChange(out, format, options, device, f.m_LeftIndents, p.m_LeftIndents, 0);
        WriteIndentChange(out, format, options, device, f.m_RightIndents, p.m_RightIndents, 1);
        // The mask keeps the index within the four names.
        if (f.m_Justify != p.m_Justify) TextCommand(out, "j", justifications[f.m_Justify & 3]);
        if (f.m_FigureJustify != p.m_FigureJustify) TextCommand(out, "fj", justifications[f.m_FigureJustify & 3]);
        const struct {
            const char* m_Name;
            QVCDimension m_New, m_Old;
        } heights[] = {{"minh", f.m_MinLine, p.m_MinLine}, {"maxh", f.m_MaxLine, p.m_MaxLine}, {"le", f.m_Leading, p.m_Leading}};
        for (const auto& h : heights)
            if (h.m_New != h.m_Old) DimensionCommand(out, h.m_Name, h.m_New, options, false, device);
        if (f.m_Grid != p.m_Grid) NumberCommand(out, "gr", f.m_Grid);
        if (f.m_SpaceAbove != p.m_SpaceAbove) DimensionCommand(out, "above", f.m_SpaceAbove, options, false, device);
        if (f.m_SpaceBelow != p.m_SpaceBelow) DimensionCommand(out, "below", f.m_SpaceBelow, options, false, device);
        if (f.m_GlyphMetrics != p.m_GlyphMetrics) NumberCommand(out, "gm", f.m_GlyphMetrics);
        if (f.m_TableWidth != p.m_TableWidth) DimensionCommand(out, "tw", f.m_TableWidth, options, true, device);
    } else if (format == kRtfText) {
        // RTF gives the first line's indent relative to that of the other lines. A first line at 0
        // and the rest at 360 twips gives \fi-360 and \li360, so a change of either indent writes
        // both words.
        const QVCDimension first = f.m_LeftIndents.IndentFor(0), rest = f.m_LeftIndents.IndentFor(1);
        if (first != p.m_LeftIndents.IndentFor(0) || rest != p.m_LeftIndents.IndentFor(1)) {
            RtfWord(out, "\\fi", Twips(first, device) - Twips(rest, device));
            RtfWord(out, "\\li", Twips(rest, device));
        }
        if (f.m_Justify != p.m_Justify) {
            static const char* const words[] = {"\\ql ", "\\qc ", "\\qr ", "\\qj "};
            out.Append(words[f.m_Justify & 3]);
        }
    }
}

void WriteStyleState(QVCStyleState& style, QVCCharString& out, u32 format, u32 options, QVCDeviceMetrics* device) {
    // With null as the previous format, each call starts its markup with a reset to the defaults,
    // so the result does not depend on what stands before it in the output.
    WriteParFormatChange(out, format, options, device, style.m_ParFormat, nullptr);
    WriteCharFormatChange(out, format, options, device, style.m_CharFormat, nullptr);
    WriteFontChange(out, format, options, device, style.GetFont(), nullptr);
    if (format != kMarkupText) return;
    static const char* const modes[] = {nullptr, "\\[lc\\]", "\\[uc\\]", "\\[sc\\]"};
    // Mode 0 has no command and its entry is null, so the range test has to come before the
    // lookup.
    if (style.m_CaseMode >= 1 && style.m_CaseMode <= 3) out.Append(modes[style.m_CaseMode]);
    if (style.m_LetterSpacing) DimensionCommand(out, "es", style.m_LetterSpacing, options, true, device);
    if (style.m_Flags & 1) out.Append("\\[n\\]");
}

void QVCText::Write(QVCCharString& out, u32 format, u32 options, const QVCTextPos* from, const QVCTextPos* to) const {
    if (format > kRtfText) return;
    QVCDeviceMetrics* device = m_Device;
    // 0x10 tells a text written by a glyph that it stands inside another one: it then leaves out
    // the closing zero of 16-bit text and the RTF font table.
    const u32 glyphOptions = options | 0x10;
    // One colour table for the whole document: the texts that glyphs write of their own while this one is
    // written (links, boxes, cells, formulas) add their colours to it.
    RtfColourTable own;
    RtfColourTable* const document = format == kRtfText ? RtfColourTable::Current() : nullptr;
    RtfColourTable& colours = document ? *document : own;
    RtfColourTable::Scope scope(format == kRtfText && document == nullptr ? &own : nullptr);
    auto colourIndex = [&](const QVCColour& c) { return colours.IndexOf(c); };
    // The body is held apart when a header goes in front of it; a text inside a document has none.
    const bool header = format == kRtfText && (document == nullptr || !(options & 0x10));
    QVCCharString body;
    QVCCharString& o = header ? body : out;
    if (format == kRtfText && !header) o.AppendChar('{');

    QVCTextIterator it;
    it.Start(this, from, to);
    const QVCParagraph* lastParagraph = nullptr;
    const QVCParFormat* previousPar = nullptr;
    const QVCFormatRun* lastRun = nullptr;
    const QVCCharFormat* previousFormat = nullptr;
    QVCFont* lastFont = nullptr;
    bool firstRun = true;
    i32 line = 0;
    while (it.m_Paragraph && it.m_Pos < it.m_To) {
        QVCParagraph* paragraph = it.m_Paragraph;
        // The paragraph end is a position without a glyph. The break is written only when the
        // range goes beyond it, so a selection that stops at the end of a paragraph brings no
        // break along.
        if (it.m_Pos.m_Char >= it.m_GlyphCount) {
            switch (format) {
            case kPlainText: o.Append("\r\n"); break;
            case kWideText: o.AppendU16(0x0A); break;
            case kMarkupText: o.Append(options & 0x800 ? "\\[par\\|1\\]" : "\n"); break;
            default: o.Append("\\par \n"); break;
            }
            line = 0;
            if (!it.Next()) break;
            continue;
        }
        if (paragraph != lastParagraph) {
            WriteParFormatChange(o, format, options, device, paragraph->m_Format, previousPar);
            // Only pointers to the formats are kept, here and for the runs below; the text must
            // not change during the walk.
            previousPar = &paragraph->m_Format;
            lastParagraph = paragraph;
        }
        if (it.m_Run && it.m_Run != lastRun) {
            const QVCCharFormat& f = it.m_Run->m_Format;
            WriteCharFormatChange(o, format, options, device, f, previousFormat);
            if (format == kRtfText) {
                // For the first run there is no previous format, so firstRun has to be tested
                // before it is read. Both colours are then written in any case.
                if (firstRun || f.m_TextColour != previousFormat->m_TextColour)
                    RtfWord(o, "\\cf", colourIndex(f.m_TextColour));
                if (firstRun || f.m_BackColour != previousFormat->m_BackColour)
                    RtfWord(o, "\\cb", colourIndex(f.m_BackColour));
            }
            firstRun = false;
            previousFormat = &f;
            lastRun = it.m_Run;
        }
        QVCGlyph* glyph = paragraph->m_Glyphs[static_cast<std::size_t>(it.m_Pos.m_Char)].Get();
        if (glyph) {
            QVCFont* font = glyph->GetFont();
            // The font is asked of the glyph and not of the run, so it is compared at every glyph.
            // One without a font leaves the last font in force.
            if (font && font != lastFont) {
                WriteFontChange(o, format, options, device, font, lastFont);
                lastFont = font;
            }
            if (format == kMarkupText) {
                // The extra space belongs in front of the glyph, so its command has to be written
                // before the glyph itself.
                const i32 kern = it.CurrentKern();
                if (kern) DimensionCommand(o, "k", DimensionFromValue(kern, kUnitXp, device), options, true, device);
            }
            if (!glyph->HiddenInLine() || (options & 0x2)) glyph->WriteMarkup(o, format, glyphOptions, device);
            // Long lines are broken only after a blank, once more than 60 glyphs stand on them: a
            // blank at 58 is passed over, the next one at 64 gets the break.
            if (++line > 60 && IsBlankChar(glyph->CharCode())) {
                switch (format) {
                case kPlainText:
                    if (options & 0x100) o.Append("\r\n");
                    break;
                case kWideText:
                    if (options & 0x100) o.AppendU16(0x0A);
                    break;
                case kMarkupText:
                    // A bare newline is how markup writes a paragraph end, so this one gets a
                    // backslash before it. With 0x800 paragraph ends are commands and no line is
                    // broken here.
                    if (!(options & 0x800)) o.Append("\\\n");
                    break;
                default: o.AppendChar('\n'); break;
                }
                line = 0;
            }
        }
        if (!it.Next()) break;
    }

    // A whole 16-bit text ends in a 16-bit zero; what a glyph writes of its own text does not.
    if (format == kWideText && !(options & 0x10)) o.AppendChar(0);
    if (format != kRtfText) return;
    if (!header) {
        o.AppendChar('}');
        return;
    }
    out.AppendChar('{');
    if (!(options & 0x10)) WriteFontTable(out);
    // Only now are all colours known, those of nested texts included. The entries follow the order
    // of their indexes, because \cf and \cb in the body count from the table's start.
    if (document == nullptr && !own.m_Colours.empty()) {
        out.Append("{\\colortbl\n");
        for (const QVCColour& c : own.m_Colours) {
            RtfWord(out, "\\red", c.red, false);
            RtfWord(out, "\\green", c.green, false);
            RtfWord(out, "\\blue", c.blue, false);
            out.Append(";\n");
        }
        out.AppendChar('}');
    }
    out.Append(body.Text(), static_cast<i32>(body.m_Length));
    out.AppendChar('}');
}

namespace {

// A shareable block holding the text and a NUL; the clipboard owns it once it took it.
bool PutOnClipboard(u32 format, const QVCCharString& text) {
    plat::MemoryHandle block = plat::GlobalAlloc(plat::GMEM_MOVEABLE | plat::GMEM_SHARE, text.m_Length + 1);
    if (block == nullptr) return false;
    char* bytes = static_cast<char*>(plat::GlobalLock(block));
    if (bytes == nullptr) {
        plat::GlobalFree(block);
        return false;
    }
    // An empty text has nothing to copy and gives a block that holds just the NUL.
    if (text.m_Length) std::memcpy(bytes, text.m_Text, text.m_Length);
    bytes[text.m_Length] = 0;
    plat::GlobalUnlock(block);
    if (plat::SetClipboardData(format, block)) return true;
    plat::GlobalFree(block);
    return false;
}

} // namespace

char* QVCText::WriteToNewString(u32 format, u32 options, const QVCTextPos* from, const QVCTextPos* to) const {
    QVCCharString out;
    Write(out, format, options, from, to);
    // The caller takes over the buffer and has to free it. An empty result gives null and not an
    // empty string, so callers must test for it.
    return out.m_Length ? out.Detach() : nullptr;
}

u16 QVCText::CopyToClipboard(const QVCTextPos* from, const QVCTextPos* to, u16 plain, u16 rtf, u16 markup) const {
    // The order is the order on the clipboard, where programs commonly take the first format they
    // know, so RTF stands before plain text. Of the plain text's options 0x80 marks raised and
    // lowered characters and 0x100 breaks long lines.
    struct Form {
        u16 m_Wanted;
        u32 m_Format, m_Options, m_Clipboard;
        QVCCharString m_Text;
    } forms[] = {{rtf, kRtfText, 0, plat::RegisterClipboardFormat("Rich Text Format"), {}},
                 {plain, kPlainText, 0x1C0, plat::CF_TEXT, {}},
                 {markup, kMarkupText, 0, plat::RegisterClipboardFormat("QV Text Markup"), {}}};
    // Everything is written before the clipboard is opened, which keeps it closed to other
    // programs only for the short copying below.
    for (Form& f : forms)
        if (f.m_Wanted) Write(f.m_Text, f.m_Format, f.m_Options, from, to);
    if (!plat::OpenClipboard(Product().GetMainWindow())) return 0;
    bool ok = plat::EmptyClipboard();
    // The first failure stops the rest and returns 0, though forms placed before it stay on the
    // clipboard. With no form wanted the clipboard is just emptied and the result is 1.
    for (Form& f : forms)
        if (ok && f.m_Wanted) ok = PutOnClipboard(f.m_Clipboard, f.m_Text);
    plat::CloseClipboard();
    return ok ? 1 : 0;
}
