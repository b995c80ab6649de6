/*
 * Builds a text from the markup in the input, applies up to 64 edits, searches and queries to it,
 * and checks its structure after each one. Four tracked positions are passed to the editing calls,
 * which may shift them, and the checks then normalise them against the changed text. A broken rule
 * aborts the process at the operation that caused it. Fixed-metric fonts are switched on before
 * the first text is laid out.
 */
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "graphics/font.h"
#include "platform/font/font.h"
#include "text/char_glyph.h"
#include "text/formats.h"
#include "text/paragraph.h"
#include "text/text.h"

// Edits and searches a text read from markup. Input: the frame's width (x 4) and column count, a 16-bit
// little-endian length and that much markup, then operations, each a kind byte and its operands; a
// position is a paragraph byte and a character byte (0xFF: the end). After every operation the text must
// still hang together.
namespace {

struct Input {
    const std::uint8_t* m_Data;
    std::size_t m_Size;
    // Never exceeds m_Size, so the subtraction in Text() cannot wrap.
    std::size_t m_At = 0;

    bool More() const { return m_At < m_Size; }
    std::uint8_t Byte() { return m_At < m_Size ? m_Data[m_At++] : 0; }
    i32 Index() {
        const std::uint8_t b = Byte();
        return b == 0xFF ? QVCTextPos::kEnd : b;
    }
    QVCTextPos Pos() {
        // Reads the paragraph first, then the character: bytes 2 and 0xFF mean the end of
        // paragraph 2.
        const i32 p = Index();
        return QVCTextPos{p, Index()};
    }
    std::string Text() {
        std::size_t n = Byte();
        // A length beyond the input is cut to what remains: 200 claimed with 5 bytes left gives 5.
        if (n > m_Size - m_At) n = m_Size - m_At;
        std::string s(reinterpret_cast<const char*>(m_Data + m_At), n);
        m_At += n;
        return s;
    }
};

// Aborts in every build, where an assert would vanish under NDEBUG, and the fuzzer records the
// abort as a crash.
void Check(bool ok) {
    if (!ok) std::abort();
}

// Links both ways, each paragraph of this text, runs covering the glyphs, lines within them, tracked
// positions inside.
void CheckText(QVCText& text, QVCTextPosArray& tracked) {
    // Trails one paragraph behind the loop. Afterwards it is the last paragraph, or null for an
    // empty text, which is what m_Last has to match.
    const QVCParagraph* previous = nullptr;
    for (const QVCParagraph* p = text.m_First; p; previous = p, p = p->m_Next) {
        Check(p->m_Prev == previous && p->m_Text == &text);
        u64 covered = 0;
        for (const QVCFormatRun& r : p->m_Runs)
            covered += r.m_Length;
        // Format runs must add up to exactly the glyph count, with no glyph left without a format
        // and no run reaching past the end.
        Check(covered == p->GetGlyphCount());
        // An index equal to the glyph count is allowed, for a kern after the last glyph.
        for (const QVCKern& k : p->m_Kerns)
            Check(k.m_Index >= 0 && k.m_Index <= static_cast<i32>(p->GetGlyphCount()));
        // A line covers m_First up to but not including m_End, so an empty line is valid.
        for (const QVCTextLine* l = p->m_FirstLine; l; l = l->m_Next)
            Check(l->m_Paragraph == p && 0 <= l->m_First && l->m_First <= l->m_End &&
                  l->m_End <= static_cast<i32>(p->GetGlyphCount()));
    }
    Check(text.m_Last == previous);
    for (QVCTextPos& q : tracked.m_Items) {
        QVCTextPos n = q;
        // A position may hold kEnd or lie past an edit, so a copy is normalised before the check
        // and then stored, and the next operation starts from the resolved value. A text without
        // paragraphs has no valid position, so none is demanded.
        n.Normalise(text);
        Check(text.m_First == nullptr || (n.m_Para < text.GetParagraphCount() && n.m_Char >= 0));
        q = n;
    }
}

void Operate(QVCText& text, Input& in, QVCTextPosArray& tracked) {
    QVCRect rect;
    QVCTextPos start, end;
    const std::uint8_t kind = in.Byte();
    // The kind chooses by its remainder while some cases also use its bits as flags: 11 and 21
    // both insert a glyph, but only 21 has bit 0x10 set and so highlights it.
    switch (kind % 10) {
    case 0: {
        // Nothing puts the two in order, so a range may run backwards or lie outside the text.
        const QVCTextPos from = in.Pos(), to = in.Pos();
        const std::string markup = in.Text();
        text.Replace(rect, &from, &to, markup.c_str(), &tracked, &start, &end);
        break;
    }
    case 1: {
        const QVCTextPos at = in.Pos();
        QVCCharFormat format;
        format.m_Highlight = kind & 0x10 ? 1 : 0;
        QVCGlyphRef glyph(MakeGlyph(text.GetDevice(), GetFontTable().GetDefaultFont(), in.Byte()));
        text.InsertGlyph(rect, at, format, glyph, &tracked, &start, &end);
        break;
    }
    case 2: {
        const i32 paragraph = in.Index(), from = in.Index();
        text.DeleteInParagraph(rect, paragraph, from, in.Index(), &tracked, &start, &end);
        break;
    }
    case 3: {
        const QVCTextPos from = in.Pos(), to = in.Pos();
        text.DeleteRange(rect, &from, &to, &tracked, &start, &end);
        break;
    }
    case 4: {
        const QVCTextPos from = in.Pos(), to = in.Pos();
        // One byte sets every format value and also which of them apply. For 0x4D, justification
        // is 1, space above 4, offset 77 and font size 4 + 13 = 17, and bits 4, 8 and 0x40 turn on
        // the paragraph, character and font size masks.
        const std::uint8_t which = in.Byte();
        QVCParFormat par;
        par.m_Justify = which & 3;
        par.m_SpaceAbove = DimensionFromValue(which >> 4, kUnitYp);
        QVCCharFormat chr;
        // The signed cast makes bytes from 0x80 up negative, so 0xFF lowers the offset to -1.
        chr.m_Offset = DimensionFromValue(static_cast<i8>(which), kUnitYp);
        QVCFontDesc font(QVCFontDesc::kArial, 4 + (which & 31));
        text.ApplyFormat(rect, &from, &to, &par, which & 4 ? QVCParFormat::kMaskAll : 0, &chr,
                         which & 8 ? QVCCharFormat::kMaskAll : 0, &font, which & 0x40 ? QVCFontDesc::kCopySize : 0);
        break;
    }
    case 5: {
        const QVCTextPos from = in.Pos(), to = in.Pos();
        text.SetHighlight(rect, &from, &to, kind & 0x10);
        break;
    }
    case 6:
    case 7: {
        // The low four bits are the search options and 0x80 makes the pattern markup; 0x10 matters
        // only when highlighting.
        const std::uint8_t options = in.Byte();
        const QVCTextPos from = in.Pos(), to = in.Pos();
        const std::string pattern = in.Text();
        const u32 format = options & 0x80 ? u32{QVCText::kMarkup} : 0u;
        if (kind % 10 == 6)
            text.FindString(pattern.c_str(), format, &start, &end, options & 15, &from, &to);
        else
            text.HighlightString(rect, pattern.c_str(), format, options & 15, options & 0x10, &from, &to);
        break;
    }
    case 8: {
        const QVCTextPos at = in.Pos();
        text.FindWordBounds(at, start, end);
        text.IsWordBoundary(at);
        char* word = text.GetWordAt(in.Byte() * 2, in.Byte() * 2, kind & 3, 0, &start, &end);
        // The word belongs to the caller and is released with free, which accepts null.
        std::free(word);
        break;
    }
    default: {
        const QVCTextPos at = in.Pos();
        i32 x, y, above, below, top;
        u16 atStart, atEnd;
        text.GetCaretInfo(at, &x, &y, &above, &below, &atStart, &atEnd);
        // Runs from 0 to 1020, and the twelfth of it used as a line number from 0 to 85, so both
        // can pass the end of a short text.
        const i32 dy = in.Byte() * 4;
        text.LineAtY(dy, kind & 0x10, &top, kind & 0x20);
        text.YOfLine(dy / 12, kind & 0x20);
        QVCParFormat par;
        QVCCharFormat chr;
        QVCFontDesc font;
        text.GetFormatsAt(at, &par, &chr, &font);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = [] {
        plat::SetFixedMetricFonts(true);
        return true;
    }();
    (void)once;
    // The four bytes are the width, the columns and the two length bytes, so the cursor stands at
    // 4 when the markup length is cut below.
    if (size < 4) return 0;
    Input in{data, size};
    // Gives 0 to 508, so a frame of no width is tried too.
    const i32 width = (in.Byte() & 0x7F) * 4;
    const u16 columns = static_cast<u16>(1 + (in.Byte() & 3));
    std::size_t length = in.Byte();
    // The low byte comes first: 0x2C then 0x01 is 300. An input of 10 bytes cuts that to 6 and
    // leaves nothing for operations.
    length |= static_cast<std::size_t>(in.Byte()) << 8;
    if (length > size - in.m_At) length = size - in.m_At;
    const std::string markup(reinterpret_cast<const char*>(data + in.m_At), length);
    in.m_At += length;
    QVCText text(markup.c_str(), QVCText::kMarkup, width, 400, columns, 8);
    QVCTextPosArray tracked;
    // The start, a place inside the first paragraph, one in the second and the very end; a shorter
    // text may not have them all until they are normalised.
    tracked.Add(QVCTextPos{0, 0});
    tracked.Add(QVCTextPos{0, 3});
    tracked.Add(QVCTextPos{1, 1});
    tracked.Add(QVCTextPos{QVCTextPos::kEnd, QVCTextPos::kEnd});
    for (u32 n = 0; in.More() && n < 64; ++n) {
        Operate(text, in, tracked);
        CheckText(text, tracked);
    }
    return 0;
}
