/*
 * Maps Unicode characters onto the 8-bit codes of fonts, measures and draws the resulting glyphs,
 * and writes them back out as text in several formats. MakeGlyph is the entry for builders: it
 * makes spaces, soft hyphens and accented letters itself and leaves the rest to MakeFontGlyph,
 * which tries the font's own encoding and then a variant font in another one. Font glyphs and
 * their measures sit in a FontTextData hung on each font, filled on first use, so glyph pointers
 * last as long as that data. Composites build their parts through the same functions and place
 * them by measured extents. On output, each glyph's WriteMarkup passes its character to WriteChar,
 * which applies case and base-letter flags before choosing the format.
 */
#include "text/char_glyph.h"

#include "foundation/error_report.h"
#include "foundation/string.h"
#include "graphics/glyph_cache_hook.h"
#include "graphics/slate.h"
#include "text/char_string.h"
#include "text/char_tables.h"
#include "text/formats.h"

#include <cstdio>
#include <cstring>
#include <new>

// ---------------------------------------------------------------------------------------------------------
// Encodings

QVCFontEncoding::QVCFontEncoding(const u16* table, u16 count, u32 symbol, u16 first, u16 last, u16 defaultCode)
    : m_Table(table), m_Count(count), m_Symbol(symbol), m_First(first), m_Last(last), m_DefaultCode(defaultCode) {}

// Keeps the low byte of the code, so 0x141 would come out as 0x41. The count returned leaves out
// the NUL, and on failure the buffer is not touched.
u32 QVCFontEncoding::EncodeChar(char* buffer, u32 room, u16 code) const {
    if (buffer == nullptr || room < 2) return 0;
    buffer[0] = static_cast<char>(code & 0xFF);
    buffer[1] = 0;
    return 1;
}

// Tries the slot where code and character are equal first, which settles plain letters at once,
// then searches the whole table. A character below m_First wraps to a huge unsigned index and
// fails the range test.
u16 QVCFontEncoding::FindCode(u16 unicode) const {
    const u32 direct = static_cast<u32>(unicode) - m_First;
    if (direct < m_Count && m_Table[direct] == unicode) return unicode;
    // 0xFFFF marks the holes of a table; without this test the search would match a hole and
    // return its code.
    if (unicode == 0xFFFF) return 0xFFFF;
    // Runs from the top down, so the highest code wins when a character is listed twice: in the
    // Symbol table 0xAE stands at 0xD2 and 0xE2, and 0xE2 is returned.
    for (u32 i = m_Count; i-- > 0;)
        if (m_Table[i] == unicode) return static_cast<u16>(m_First + i);
    return 0xFFFF;
}

// The unsigned subtraction covers both ends with one test, since a code below m_First wraps past
// m_Count.
u16 QVCFontEncoding::CharOf(u16 code) const {
    const u32 i = static_cast<u32>(code) - m_First;
    return i < m_Count ? m_Table[i] : 0xFFFF;
}

namespace {

// Each code stands for itself except 0x80 to 0x9F, which kHigh replaces: 0x85 becomes 0x2026.
// Codes 0x88 and 0x98 are entered as the combining marks 0x302 and 0x303, so composites find those
// two accents directly.
struct AnsiTable {
    u16 codes[256];
    AnsiTable() {
        static constexpr u16 kHigh[32] = {
            0xFFFF, 0xFFFF, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x0302, 0x2030, 0x0160,
            0x2039, 0x0152, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
            0x2013, 0x2014, 0x0303, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFF, 0xFFFF, 0x0178};
        for (u32 i = 0; i < 256; ++i)
            codes[i] = static_cast<u16>(i);
        for (u32 i = 0; i < 32; ++i)
            codes[0x80 + i] = kHigh[i];
    }
};

// Starts with holes throughout and then fills ranges, so a code that no range covers, such as
// 0xA0, answers 0xFFFF. The sizes of the arrays must match their ranges: 95 entries from 0x20 end
// at 0x7E, and 69 from 0xA1 end at 0xE5.
struct SymbolTable {
    u16 codes[256];
    SymbolTable() {
        static constexpr u16 kPrintable[95] = {
            0x20,   0x21,   0x2200, 0x23,   0x2203, 0x25,   0x26,   0x220D, 0x28,   0x29,   0x2217, 0x2B,
            0x2C,   0x2212, 0x2E,   0x2F,   0x30,   0x31,   0x32,   0x33,   0x34,   0x35,   0x36,   0x37,
            0x38,   0x39,   0x3A,   0x3B,   0x3C,   0x3D,   0x3E,   0x3F,   0x2245, 0x391,  0x392,  0x3A7,
            0x394,  0x395,  0x3A6,  0x393,  0x397,  0x399,  0x3D1,  0x39A,  0x39B,  0x39C,  0x39D,  0x39F,
            0x3A0,  0x398,  0x3A1,  0x3A3,  0x3A4,  0x3A5,  0x3C2,  0x3A9,  0x39E,  0x3A8,  0x396,  0x5B,
            0x2234, 0x5D,   0x22A5, 0x5F,   0x203E, 0x3B1,  0x3B2,  0x3C7,  0x3B4,  0x3B5,  0x3C6,  0x3B3,
            0x3B7,  0x3B9,  0x3D5,  0x3BA,  0x3BB,  0x3BC,  0x3BD,  0x3BF,  0x3C0,  0x3B8,  0x3C1,  0x3C3,
            0x3C4,  0x3C5,  0x3D6,  0x3C9,  0x3BE,  0x3C8,  0x3B6,  0x7B,   0x7C,   0x7D,   0x223C};
        static constexpr u16 kUpper[69] = {
            0x3D2,  0x2032, 0x2264, 0x2044, 0x221E, 0x192,  0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190,
            0x2191, 0x2192, 0x2193, 0xB0,   0xB1,   0x2033, 0x2265, 0xD7,   0x221D, 0x2202, 0x2022, 0xF7,
            0x2260, 0x2261, 0x2248, 0x2026, 0x2223, 0x2014, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118, 0x2297,
            0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209, 0x2220,
            0x2207, 0xAE,   0xA9,   0x2122, 0x220F, 0x221A, 0xB7,   0xAC,   0x2227, 0x2228, 0x21D4, 0x21D0,
            0x21D1, 0x21D2, 0x21D3, 0x22C4, 0x2329, 0xAE,   0xA9,   0x2122, 0x2211};
        for (u32 i = 0; i < 256; ++i)
            codes[i] = 0xFFFF;
        for (u32 i = 0; i < 0x20; ++i)
            codes[i] = static_cast<u16>(i);
        for (u32 i = 0x7F; i < 0xA0; ++i)
            codes[i] = static_cast<u16>(i);
        for (u32 i = 0; i < 95; ++i)
            codes[0x20 + i] = kPrintable[i];
        for (u32 i = 0; i < 69; ++i)
            codes[0xA1 + i] = kUpper[i];
        codes[0xF1] = 0x232A;
        codes[0xF2] = 0x222B;
    }
};

} // namespace

// Table and encoding are made once and never deleted, so references to them hold until the program
// ends. There must be just one object per encoding, because MakeFontGlyph compares encodings by
// address. The default code 63 is the question mark.
const QVCFontEncoding& AnsiEncoding() {
    static const AnsiTable* table = new AnsiTable;
    static const QVCFontEncoding* encoding = new QVCFontEncoding(table->codes, 256, 0, 0, 255, 63);
    return *encoding;
}

const QVCFontEncoding& SymbolEncoding() {
    static const SymbolTable* table = new SymbolTable;
    // Symbol number 1 is what GetFontEncoding looks for in a font's descriptor; the default code
    // 32 is a blank.
    static const QVCFontEncoding* encoding = new QVCFontEncoding(table->codes, 256, 1, 0, 255, 32);
    return *encoding;
}

// The order of the list is the order in which MakeFontGlyph tries the encodings. A null count is
// accepted.
const QVCFontEncoding* const* FontEncodingList(u32* count) {
    static const QVCFontEncoding* const list[2] = {&AnsiEncoding(), &SymbolEncoding()};
    if (count) *count = 2;
    return list;
}

// ---------------------------------------------------------------------------------------------------------
// The text library's part of a realised font: its encoding, its glyphs and their measures

namespace {

// Extents and advance are measured by different calls at different times, so each has its own
// flag; the flags also tell a measured zero from a value not yet taken.
struct CodeMeasures {
    i32 width = 0, height = 0, depth = 0, advance = 0;
    bool haveExtents = false, haveAdvance = false;
};

// The glyphs and measures of a font's codes, made a block of codes at a time as the codes are used; a
// block stays until the font goes, since texts hold its glyphs.
constexpr u32 kCodes = 256;
// Must divide kCodes evenly. With 32 codes to a block there are 8 blocks, and code 0x41 (65) falls
// in block 2 at slot 1.
constexpr u32 kBlockCodes = 32;

struct CodeBlock {
    QVCCharGlyph glyphs[kBlockCodes];
    CodeMeasures measures[kBlockCodes];
};

// One per font, owned through the font's glyph cache pointer. Deleting it frees the blocks and
// with them every glyph GlyphForCode has handed out for this font.
struct FontTextData {
    const QVCFontEncoding* encoding = nullptr;
    CodeBlock* blocks[kCodes / kBlockCodes] = {};

    ~FontTextData() {
        for (CodeBlock* b : blocks)
            delete b;
    }
    // The block of a one-byte code, made on first use; null when there is no room.
    CodeBlock* BlockOf(QVCFont* font, u8 code) {
        // A reference to the array slot, so that the new block is stored by the assignment below
        // and found by the next call.
        CodeBlock*& b = blocks[code / kBlockCodes];
        if (b == nullptr) {
            b = new (std::nothrow) CodeBlock;
            if (b == nullptr) return nullptr;
            // Rounds down to the first code of the block: 0x41 gives 0x40, and the glyphs get
            // codes 0x40 to 0x5F.
            const u32 first = code - code % kBlockCodes;
            for (u32 i = 0; i < kBlockCodes; ++i)
                b->glyphs[i] = QVCCharGlyph(font, static_cast<u16>(first + i));
        }
        return b;
    }
    // The measures of a code; a code past a byte, or with no room for its block, measures into scratch.
    CodeMeasures& MeasuresOf(QVCFont* font, u16 code, CodeMeasures& scratch) {
        // Measures put in scratch are lost when the caller returns, so such a code is measured
        // again on each call.
        CodeBlock* b = code < kCodes ? BlockOf(font, static_cast<u8>(code)) : nullptr;
        return b ? b->measures[code % kBlockCodes] : scratch;
    }
};

// The cast must name the type that TextDataOf gave to SetGlyphCache, since the font holds it as a
// bare void pointer.
void ReleaseFontTextData(void* data) {
    delete static_cast<FontTextData*>(data);
}

// Makes the data on first use. Null means no font or no memory, and callers must allow for both.
FontTextData* TextDataOf(QVCFont* font) {
    if (font == nullptr) return nullptr;
    auto* data = static_cast<FontTextData*>(font->GetGlyphCache());
    if (data == nullptr) {
        data = new (std::nothrow) FontTextData;
        if (data == nullptr) return nullptr;
        font->SetGlyphCache(data);
        // Installed together with the data, so the hook is in place before any font holds data
        // that needs it.
        g_GlyphCacheReleaseHook = ReleaseFontTextData;
    }
    return data;
}

// Uses the device the font was described for, or the screen if it names none. The slate can be
// null, which callers test before drawing or measuring.
QVCSlate* MeasuringSlate(QVCFont* font) {
    QVCDeviceMetrics* device = font->GetDesc().m_Metrics;
    return device ? device->GetSlate() : GetScreenMetrics().GetSlate();
}

// The height, internal leading and depth factors of the estimate used when a font cannot tell a glyph's
// ink.
void EstimateFactors(u16 c, double& h, double& l, double& d) {
    // Characters that match no case below keep full height and depth and no leading. GetExtents
    // multiplies h by fm[0], l by fm[2] and d by fm[1].
    h = 1;
    l = 0;
    d = 1;
    if (c < 0x80) {
        // strchr also finds the terminating NUL, so the test of c keeps character 0 from counting
        // as a small letter. 'a' ends with factors 0.667, 0, 0 and '(' with 1, 1, 1.
        h = std::strchr("acemnopqrsuvwxyz", c) && c ? 0.667 : 1;
        const bool tall = c && std::strchr("()[]{}gjpqy", c);
        l = tall ? 1 : 0;
        d = tall ? 1 : 0;
    } else if (c >= 0x3B1 && c <= 0x3C9) {
        // Small Greek letters are taken as low unless listed here, and as having no depth unless
        // listed below: 0x3B1 gets 0.667 and 0, 0x3B2 gets 1 and 1.
        h = (c == 0x3B2 || c == 0x3B4 || c == 0x3B6 || c == 0x3B8 || c == 0x3BB || c == 0x3BE || c == 0x3C6)
                ? 1
                : 0.667;
        d = (c == 0x3B2 || c == 0x3B3 || c == 0x3B7 || c == 0x3BC || c == 0x3C1 || c == 0x3C6 || c == 0x3C7 ||
             c == 0x3C8)
                ? 1
                : 0;
    } else if ((c >= 0x391 && c <= 0x3A9) || (c >= 0x220F && c <= 0x2211)) {
        // Greek capitals and the signs 0x220F to 0x2211 stand on the baseline at full height.
        d = 0;
    } else if (c == 0x221A) {
        l = 1;
        d = 0;
    }
}

} // namespace

// The choice is made once per font and kept, so the descriptor is not looked at again. Without a
// font or memory the answer is ANSI, which lets callers use the reference unchecked.
const QVCFontEncoding& GetFontEncoding(QVCFont* font) {
    FontTextData* data = TextDataOf(font);
    if (data == nullptr) return AnsiEncoding();
    if (data->encoding == nullptr)
        data->encoding = font->GetDesc().m_Symbol == 1 ? &SymbolEncoding() : &AnsiEncoding();
    return *data->encoding;
}

// The glyph belongs to the font's block and must not be deleted by the caller. Null also results
// when the block cannot be allocated.
QVCCharGlyph* GlyphForCode(QVCFont* font, u16 code) {
    if (font == nullptr) return nullptr;
    const QVCFontEncoding& e = GetFontEncoding(font);
    // Has to come before the narrowing to u8 below, or code 0x141 would quietly give the glyph of
    // 0x41.
    if (code < e.m_First || code > e.m_Last || code >= kCodes) return nullptr;
    FontTextData* data = TextDataOf(font);
    CodeBlock* block = data ? data->BlockOf(font, static_cast<u8>(code)) : nullptr;
    return block ? &block->glyphs[code % kBlockCodes] : nullptr;
}

QVCCharGlyph* DefaultGlyph(QVCFont* font) {
    return font ? GlyphForCode(font, GetFontEncoding(font).m_DefaultCode) : nullptr;
}

// Takes a font code, not a character, so no encoding search is made; a code out of range falls
// back to the default glyph.
QVCCharGlyph* GlyphForRawCode(QVCFont* font, u16 code) {
    QVCCharGlyph* g = GlyphForCode(font, code);
    return g ? g : DefaultGlyph(font);
}

// For 0x3B1 in an ANSI font the own lookup fails, Symbol answers code 0x61, and the glyph comes
// from the same descriptor with its symbol set to 1.
QVCCharGlyph* MakeFontGlyph(QVCFont* font, u16 unicode, u16* exact) {
    // exact tells whether an encoding had the character, not whether a glyph was made, so a null
    // result can come with exact 1.
    if (exact) *exact = 1;
    if (font == nullptr) font = GetFontTable().GetDefaultFont();
    if (font == nullptr) return nullptr;
    const QVCFontEncoding& own = GetFontEncoding(font);
    const u16 code = own.FindCode(unicode);
    if (code != 0xFFFF) return GlyphForCode(font, code);
    u32 count = 0;
    const QVCFontEncoding* const* list = FontEncodingList(&count);
    for (u32 i = 0; i < count; ++i) {
        if (list[i] == &own) continue;
        const u16 other = list[i]->FindCode(unicode);
        if (other == 0xFFFF) continue;
        QVCFontDesc desc = font->GetDesc();
        desc.SetSymbol(list[i]->m_Symbol);
        QVCFont* variant = FindOrCreateFont(desc);
        // The variant found may not use the encoding asked for. The code is valid in that encoding
        // alone; in another table it would show a different character.
        if (variant && &GetFontEncoding(variant) == list[i]) return GlyphForCode(variant, other);
    }
    if (exact) *exact = 0;
    return DefaultGlyph(font);
}

// The result may be a shared font glyph or a new object, as its IsOwned tells, so it must not
// simply be deleted.
QVCGlyph* MakeGlyph(QVCDeviceMetrics* device, QVCFont* font, u16 unicode, u16* exact) {
    if (exact) *exact = 1;
    if (font == nullptr) font = GetFontTable().GetDefaultFont();
    // Tested before any font lookup, so these codes get their width from the em and not from a
    // font. The gap between the ranges, 0x2010 to 0x2027, holds dashes, quotes and other visible
    // marks that do come from fonts.
    if ((unicode >= 0x2000 && unicode <= 0x200F) || (unicode >= 0x2028 && unicode <= 0x202E))
        return new (std::nothrow) QVCSpaceGlyph(device, font, unicode);
    if (unicode == 0xAD) {
        // The soft hyphen copies the font and code of the plain hyphen, so it looks the same while
        // its own CharCode answers 0xAD.
        QVCCharGlyph* hyphen = MakeFontGlyph(font, '-', exact);
        return hyphen ? new (std::nothrow) QVCSoftHyphenGlyph(*hyphen) : nullptr;
    }
    // The bounds are those of kCompositeCharTable. A letter that an encoding has stays a font
    // glyph: 0x160 is ANSI code 0x8A, while 0x100 is in neither table and is built from parts.
    if (unicode >= 0x100 && unicode <= 0x1F0) {
        // Kept apart from exact because a letter built from parts still counts as exact for the
        // caller.
        u16 found = 1;
        QVCCharGlyph* g = MakeFontGlyph(font, unicode, &found);
        if (found) return g;
        return new (std::nothrow) QVCCompositeGlyph(device, font, unicode);
    }
    return MakeFontGlyph(font, unicode, exact);
}

// ---------------------------------------------------------------------------------------------------------
// Character glyphs

void QVCCharGlyph::GetExtents(i32* width, i32* height, i32* depth) {
    // Measures once and then answers from the font's data. Any of the three pointers may be null,
    // which Width, Height and Depth rely on.
    FontTextData* data = TextDataOf(m_Font);
    CodeMeasures scratch;
    CodeMeasures& m = data ? data->MeasuresOf(m_Font, m_Code, scratch) : scratch;
    if (!m.haveExtents && m_Font) {
        QVCSlate* slate = MeasuringSlate(m_Font);
        if (slate) {
            QVCSavedDrawState saved(slate);
            slate->GetDrawState()->SetFont(m_Font);
            // When the slate has no ink measures for the code, the width comes from the text width
            // and the height and depth are estimated from the font's metrics.
            if (!slate->GetGlyphMetrics(m_Code, &m.width, &m.height, &m.depth)) {
                char bytes[8] = {};
                const u32 n = AppendChars(bytes, sizeof bytes);
                m.width = slate->GetTextWidth(bytes, static_cast<i32>(n));
                const i32* fm = m_Font->GetMetrics();
                double h, l, d;
                EstimateFactors(CharCode(), h, l, d);
                // Adding 0.5 before the cut rounds to the nearest pixel. With fm[0] 12 and fm[2]
                // 3, 'a' gives 8.504 and so 8, and '(' gives 15.5 and so 15.
                m.height = static_cast<i32>(fm[0] * h + fm[2] * l + 0.5);
                m.depth = static_cast<i32>(fm[1] * d + 0.5);
            }
        }
        // Raised after one attempt whatever came of it, so a font without a measuring slate keeps
        // zeros and is not tried again.
        m.haveExtents = true;
    }
    if (width) *width = m.width;
    if (height) *height = m.height;
    if (depth) *depth = m.depth;
}

i32 QVCCharGlyph::Width() {
    i32 w = 0;
    GetExtents(&w, nullptr, nullptr);
    return w;
}

i32 QVCCharGlyph::Height() {
    i32 h = 0;
    GetExtents(nullptr, &h, nullptr);
    return h;
}

i32 QVCCharGlyph::Depth() {
    i32 d = 0;
    GetExtents(nullptr, nullptr, &d);
    return d;
}

namespace {

// Kept apart from the extents because this is the text width of a single code, which may differ
// from the ink width GetGlyphMetrics reports.
i32 AdvanceOf(QVCFont* font, FontTextData& data, u8 code) {
    CodeMeasures scratch;
    CodeMeasures& m = data.MeasuresOf(font, code, scratch);
    if (!m.haveAdvance) {
        QVCSlate* slate = MeasuringSlate(font);
        if (slate) {
            QVCSavedDrawState saved(slate);
            slate->GetDrawState()->SetFont(font);
            const char byte = static_cast<char>(code);
            m.advance = slate->GetTextWidth(&byte, 1);
        }
        m.haveAdvance = true;
    }
    return m.advance;
}

} // namespace

i32 QVCCharGlyph::Advance() {
    FontTextData* data = TextDataOf(m_Font);
    if (data == nullptr || m_Code > 255) return 0;
    return AdvanceOf(m_Font, *data, static_cast<u8>(m_Code));
}

// Adds up the advances of single codes, so any adjustment the device makes between neighbours is
// not counted: advances 5, 6 and 5 give 16. It goes by length and does not stop at a NUL.
i32 FontTextWidth(QVCFont* font, const char* bytes, u32 length) {
    FontTextData* data = TextDataOf(font);
    if (data == nullptr || bytes == nullptr) return 0;
    i32 width = 0;
    for (u32 i = 0; i < length; ++i)
        width += AdvanceOf(font, *data, static_cast<u8>(bytes[i]));
    return width;
}

void QVCCharGlyph::Draw(QVCSlate* slate, i32 x, i32 y, const QVCCharFormat& format) {
    if (slate == nullptr) return;
    // Must be declared before the font and colours are set, and lives until after DrawText.
    QVCSavedDrawState saved(slate);
    QVCDrawState* state = slate->GetDrawState();
    state->SetFont(m_Font);
    state->SetTextColour(format.m_Highlight ? format.m_HighTextColour : format.m_TextColour);
    state->SetBackColour(format.m_Highlight ? format.m_HighBackColour : format.m_BackColour);
    state->SetTransparentText(1);
    char bytes[8] = {};
    const u32 n = AppendChars(bytes, sizeof bytes);
    slate->DrawText(x, y, bytes, static_cast<i32>(n));
}

// Null tells the caller to keep the glyph it has: nothing would change, or no font could be had.
// The new glyph is looked up by character and not by code, since the changed font may use another
// encoding; code 0x61 is 'a' in ANSI but 0x3B1 in Symbol.
QVCGlyph* QVCCharGlyph::ChangeFont(u32, const QVCFontDesc& desc, u16 mask) {
    if (m_Font == nullptr) return nullptr;
    const u16 c = CharCode();
    if (c == 0xFFFF) return nullptr;
    QVCFontDesc changed = m_Font->GetDesc();
    changed.CopyFields(desc, mask);
    if (changed.Equals(m_Font->GetDesc())) return nullptr;
    QVCFont* font = FindOrCreateFont(changed);
    if (font == nullptr || font == m_Font) return nullptr;
    return MakeFontGlyph(font, c);
}

u32 QVCCharGlyph::AppendChars(char* buffer, u32 room) {
    return GetFontEncoding(m_Font).EncodeChar(buffer, room, m_Code);
}

// Answers 0xFFFF for a glyph without a font and for a hole in the encoding; callers take that as
// no character.
u16 QVCCharGlyph::CharCode() {
    return m_Font ? GetFontEncoding(m_Font).CharOf(m_Code) : 0xFFFF;
}

u16 QVCCharGlyph::IsBreakPoint() {
    const u16 c = CharCode();
    return c == 0x20 || c == '-' || c == 0xAD;
}

void QVCCharGlyph::WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics*) {
    // Format 4 writes the bare font code and bypasses WriteChar, so the case and base-letter flags
    // have no effect on it. A code that does not fit a byte is reported and nothing is written.
    if (format == 4) {
        if (m_Code > 0xFF) {
            char text[48];
            std::snprintf(text, sizeof text, "Cannot make raw glyph for %d", m_Code);
            ReportError(QVCString(text), 0x170, "Text\\Glyph", __LINE__, __DATE__, __TIME__);
            return;
        }
        out.AppendChar(static_cast<char>(m_Code));
        return;
    }
    char bytes[8] = {};
    // WriteChar looks at the font bytes in the plain and RTF formats alone.
    const bool withBytes = format == 0 || format == 3;
    if (withBytes) AppendChars(bytes, sizeof bytes);
    WriteChar(m_Font, CharCode(), withBytes ? bytes : nullptr, out, format, flags);
}

QVCGlyph* QVCSoftHyphenGlyph::ChangeFont(u32 unused, const QVCFontDesc& desc, u16 mask) {
    // Goes through a plain character glyph because this object's own CharCode is 0xAD, and the
    // font change would then look up 0xAD and not the visible hyphen.
    QVCCharGlyph hyphen(m_Font, m_Code);
    QVCGlyph* replacement = hyphen.ChangeFont(unused, desc, mask);
    if (replacement && replacement->GetFont()) {
        m_Font = replacement->GetFont();
        // The cast holds because QVCCharGlyph::ChangeFont returns nothing but font glyphs. The
        // replacement is shared, so it is read and not released; null is returned as this object
        // has changed in place.
        m_Code = static_cast<QVCCharGlyph*>(replacement)->GetCode();
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Spaces

QVCSpaceGlyph::QVCSpaceGlyph(QVCDeviceMetrics* device, QVCFont* font, u16 code) : m_Code(code), m_Width(0) {
    // A code that is not one of these spaces becomes 0x200B, which has no width but allows a line
    // break.
    if (!((code >= 0x2000 && code <= 0x200F) || (code >= 0x2028 && code <= 0x202E))) m_Code = 0x200B;
    // Share of an em; codes without a case keep 0 and stay zero wide. Where an em is 12 pixels,
    // 0x2002 comes to about 6.
    double share = 0;
    switch (m_Code) {
    case 0x2000:
    case 0x2002: share = 0.5; break;
    case 0x2001:
    case 0x2003: share = 1.0; break;
    case 0x2004: share = 0.3333; break;
    case 0x2005: share = 0.25; break;
    case 0x2006:
    case 0x2007:
    case 0x2008:
    case 0x2009:
    case 0x200A: share = 0.1666; break;
    default: break;
    }
    if (share != 0)
        m_Width = DimensionToPixels(DimensionFromValue(share, kUnitEm, device, font), kUnitXp, device, font);
}

// 0x2007 is the figure space, which must not break or stretch like a blank, so it is left out here
// and in IsBreakPoint. The zero-width 0x200B is a break point but not a space.
u16 QVCSpaceGlyph::IsSpace() {
    return m_Code >= 0x2000 && m_Code <= 0x200A && m_Code != 0x2007;
}

u16 QVCSpaceGlyph::IsBreakPoint() {
    return (m_Code >= 0x2000 && m_Code <= 0x200B && m_Code != 0x2007) || m_Code == 0x2028;
}

void QVCSpaceGlyph::WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics* device) {
    if (format == 2) {
        // Markup keeps the space's kind: a blank read back is a plain character.
        if (m_Code != 0xFFFF) {
            char escape[16];
            std::snprintf(escape, sizeof escape, "\\(%x\\)", m_Code);
            out.Append(escape);
        } else {
            // A space made from a bare width, with 0xFFFF as its code, has no character to name,
            // so its width is written as a dimension. In the other formats it writes nothing.
            out.Append("\\[hs\\|");
            WriteDimension(out, DimensionFromValue(m_Width, kUnitXp, device), flags, true, device);
            out.Append("\\]");
        }
        return;
    }
    if (m_Code != 0xFFFF) WriteChar(nullptr, m_Code, nullptr, out, format, flags);
}

// ---------------------------------------------------------------------------------------------------------
// Composite glyphs

namespace {

// Gives the free-standing form of a combining mark, for fonts that lack the mark itself; 0xFFFF
// when there is none listed.
u16 SpacingAccent(u16 mark) {
    switch (mark) {
    case 0x300: return 0x60;
    case 0x301: return 0xB4;
    case 0x302: return 0x5E;
    case 0x303: return 0x7E;
    case 0x304: return 0xAF;
    case 0x305: return 0x203E;
    case 0x306: return 0x2D8;
    case 0x307: return 0x2D9;
    case 0x308: return 0xA8;
    case 0x309: return 0x2C0;
    case 0x30A: return 0x2DA;
    case 0x30B: return 0x2DD;
    case 0x30C: return 0x2C7;
    case 0x327: return 0xB8;
    case 0x328: return 0x2DB;
    case 0x331:
    case 0x332: return 0x5F;
    case 0x333: return 0x2017;
    default: return 0xFFFF;
    }
}

i32 Max(i32 a, i32 b) {
    return a > b ? a : b;
}

} // namespace

QVCCompositeGlyph::QVCCompositeGlyph(QVCDeviceMetrics* device, QVCFont* font, u16 code)
    : m_Code(code), m_Mark(0xFFFF), m_Device(device) {
    // Guards the table index below. Kind 7 makes Build stop after the base, so such a code is
    // shown without an accent.
    if (code < 0x100 || code > 0x1F0) {
        Build(device, font, code, 0xFFFF, 7);
        return;
    }
    const QVCCompositeEntry& e = kCompositeCharTable[code - 0x100];
    u16 accent = e.m_Accent;
    u32 kind = e.m_Kind;
    // Kind 4 stands for two accents: the table's accent is joined with 0x30C into one character,
    // then placed like any accent above.
    if (kind == 4) {
        accent = ComposeChar(accent, 0x30C);
        kind = 2;
    }
    Build(device, font, e.m_Base, accent, kind);
}

// m_Code holds the base letter, so CharCode answers the base; the mark is kept in m_Mark for
// WriteMarkup and for rebuilding in ChangeFont.
QVCCompositeGlyph::QVCCompositeGlyph(QVCDeviceMetrics* device, QVCFont* font, u16 base, u16 mark)
    : m_Code(base), m_Mark(mark), m_Device(device) {
    const bool above = (mark >= 0x300 && mark <= 0x315) || mark == 0x31A || mark == 0x31B || (mark >= 0x33F && mark < 0x3420);
    Build(device, font, base, mark, above ? 2 : 0);
}

// Each part is cloned so that both composites can release their own; a shared font glyph clones to
// itself. Offsets and extents are copied, as the font is the same.
QVCCompositeGlyph::QVCCompositeGlyph(const QVCCompositeGlyph& o)
    : QVCGlyph(o), m_Base(o.m_Base ? o.m_Base->Clone() : nullptr), m_Accent(o.m_Accent ? o.m_Accent->Clone() : nullptr),
      m_Code(o.m_Code), m_Mark(o.m_Mark), m_BaseX(o.m_BaseX), m_BaseY(o.m_BaseY), m_AccentX(o.m_AccentX),
      m_AccentY(o.m_AccentY), m_Width(o.m_Width), m_Height(o.m_Height), m_Depth(o.m_Depth), m_Device(o.m_Device) {}

QVCCompositeGlyph::~QVCCompositeGlyph() {
    ReleaseGlyph(m_Base);
    ReleaseGlyph(m_Accent);
}

namespace {

// Parts made of parts: letters of the table whose base is again such a letter. A base that leads back to
// a letter being built takes the font's own glyph.
thread_local u32 g_BuildDepth = 0;
constexpr u32 kMaxBuildDepth = 4;

// MakeGlyph can build another composite, which calls back here. At depth 4 the part is taken from
// MakeFontGlyph, which never builds composites, so a table entry that leads back to itself still
// ends.
QVCGlyph* PartGlyph(QVCDeviceMetrics* device, QVCFont* font, u16 code) {
    if (g_BuildDepth >= kMaxBuildDepth) return MakeFontGlyph(font, code);
    ++g_BuildDepth;
    QVCGlyph* glyph = MakeGlyph(device, font, code);
    --g_BuildDepth;
    return glyph;
}

} // namespace

// Makes the base, finds an accent the font can show, places it by kind and takes the box around
// both. Offsets count y downwards, so a negative m_AccentY raises the accent. Without a base all
// measures stay zero.
void QVCCompositeGlyph::Build(QVCDeviceMetrics* device, QVCFont* font, u16 base, u16 accent, u32 kind) {
    m_Base = PartGlyph(device, font, base);
    if (m_Base == nullptr) return;
    m_Base->GetExtents(&m_Width, &m_Height, &m_Depth);
    if (kind == 7 || accent == 0xFFFF) return;
    const i32 bw = m_Width, bh = m_Height, bd = m_Depth;
    QVCCharGlyph* x = MakeFontGlyph(font, 'x');
    const i32 xh = x ? x->Height() : 0;
    m_Accent = PartGlyph(device, font, accent);
    u16 wanted = accent;
    // A different CharCode means the font gave its default glyph for the mark, so the spacing form
    // is tried: 0x301 is in neither encoding, but 0xB4 is in ANSI.
    if (m_Accent && m_Accent->CharCode() != accent && accent >= 0x300 && accent <= 0x341 &&
        SpacingAccent(accent) != 0xFFFF) {
        wanted = SpacingAccent(accent);
        ReleaseGlyph(m_Accent);
        // MakeGlyph can be called directly here and below because no spacing accent or substitute
        // lies between 0x100 and 0x1F0, so no composite can follow.
        m_Accent = MakeGlyph(device, font, wanted);
        if (wanted == 0xAF) m_AccentY += xh / 2;
    }
    // Last resort when neither form is found. The dot 0x307 becomes 0xB7 raised by half the height
    // of 'x', the arrows become ordinary arrows raised by that full height, and other accents
    // become a blank so that no default glyph is printed over the letter.
    if (m_Accent == nullptr || m_Accent->CharCode() != wanted) {
        u16 substitute = 0x20;
        i32 dy = 0;
        if (accent == 0x307) {
            substitute = 0xB7;
            dy = -(xh / 2);
        } else if (accent == 0x20D6 || accent == 0x20D7) {
            substitute = accent == 0x20D6 ? 0x2190 : 0x2192;
            dy = -xh;
        }
        ReleaseGlyph(m_Accent);
        m_Accent = MakeGlyph(device, font, substitute);
        m_AccentY += dy;
    }
    if (m_Accent == nullptr) return;
    i32 aw = 0, ah = 0, ad = 0;
    m_Accent->GetExtents(&aw, &ah, &ad);
    // Kinds 0, 1 and 2 centre the accent, 1 lowering it by the base's depth and 2 raising it by
    // what the base exceeds 'x'. Kind 3 sets it after the base and 5 aligns the right edges. With
    // bw 10 and aw 4, x is 3 for the centred kinds, 10 for kind 3 and 6 for kind 5; with xh 7 and
    // bh 10, kind 2 adds -3 to y.
    switch (kind) {
    case 0: m_AccentX += bw / 2 - aw / 2; break;
    case 1:
        m_AccentX += bw / 2 - aw / 2;
        m_AccentY += bd;
        break;
    case 2:
        m_AccentX += bw / 2 - aw / 2;
        m_AccentY += xh - bh;
        break;
    case 3: m_AccentX += bw; break;
    case 5: m_AccentX += bw - aw; break;
    default: break;
    }
    // An accent wider than its base would start left of the origin, so the base moves right
    // instead: bw 4 and aw 10 give -3, which becomes m_BaseX 3, m_AccentX 0 and a width of 10.
    if (m_AccentX < 0) {
        m_BaseX = -m_AccentX;
        m_AccentX = 0;
    }
    m_Width = Max(bw + m_BaseX, aw + m_AccentX);
    // Raising a part adds to its height and takes from its depth: an accent of height 10 at y -3
    // reaches 13 above the baseline.
    m_Height = Max(bh - m_BaseY, ah - m_AccentY);
    m_Depth = Max(bd + m_BaseY, ad + m_AccentY);
}

void QVCCompositeGlyph::Draw(QVCSlate* slate, i32 x, i32 y, const QVCCharFormat& format) {
    if (m_Base) m_Base->Draw(slate, x + m_BaseX, y + m_BaseY, format);
    if (m_Accent) m_Accent->Draw(slate, x + m_AccentX, y + m_AccentY, format);
}

QVCGlyph* QVCCompositeGlyph::ChangeFont(u32, const QVCFontDesc& desc, u16 mask) {
    // The holder takes the base over while its font changes, since the glyph may be replaced;
    // m_Base is cleared so that it has one owner at a time.
    QVCGlyphRef base(m_Base);
    m_Base = nullptr;
    ChangeHeldGlyphFont(base, desc, mask);
    m_Base = base.Take();
    // The accent's choice and place depend on the font's measures, so a new composite is built in
    // the new font and returned for the caller to put in place of this one.
    if (m_Base && m_Base->GetFont()) {
        QVCFont* font = m_Base->GetFont();
        if (m_Mark != 0xFFFF) return new (std::nothrow) QVCCompositeGlyph(m_Device, font, m_Base->CharCode(), m_Mark);
        return new (std::nothrow) QVCCompositeGlyph(m_Device, font, m_Code);
    }
    // Reached when the base is missing or has no font to build from; the accent alone is changed,
    // in place, and null tells the caller to keep this object.
    QVCGlyphRef accent(m_Accent);
    m_Accent = nullptr;
    ChangeHeldGlyphFont(accent, desc, mask);
    m_Accent = accent.Take();
    return nullptr;
}

void QVCCompositeGlyph::WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics*) {
    QVCFont* font = m_Base ? m_Base->GetFont() : nullptr;
    WriteChar(font, m_Code, nullptr, out, format, flags);
    // The mark follows its base, as combining marks do in Unicode text. Flag 1 asks for base
    // letters, so the mark is dropped.
    if (m_Mark != 0xFFFF && !(flags & 1)) WriteChar(font, m_Mark, nullptr, out, format, flags);
}

// ---------------------------------------------------------------------------------------------------------
// Writing characters

namespace {

const char* PlainName(u16 c) {
    struct Name {
        u16 code;
        const char* text;
    };
    static constexpr Name kNames[] = {
        {0x2013, "-"}, {0x2014, "-"}, {0x2212, "-"}, {0x2018, "'"}, {0x2019, "'"}, {0x2032, "'"},
        {0x201C, "\""}, {0x201D, "\""}, {0x2033, "\""}, {0x2026, "..."}, {0x223C, "~"}, {0x2192, "->"},
        {0x2264, "<="}, {0x2265, ">="}, {0x0393, "(Gamma)"}, {0x0394, "(Delta)"}, {0x0398, "(Theta)"},
        {0x039B, "(Lambda)"}, {0x039E, "(Xi)"}, {0x03A0, "(Pi)"}, {0x03A3, "(Sigma)"}, {0x03A5, "(Upsilon)"},
        {0x03A6, "(Phi)"}, {0x03A8, "(Psi)"}, {0x03A9, "(Omega)"}, {0x03B1, "(alpha)"}, {0x03B2, "(beta)"},
        {0x03B3, "(gamma)"}, {0x03B4, "(delta)"}, {0x03B5, "(epsilon)"}, {0x03B6, "(zeta)"}, {0x03B7, "(eta)"},
        {0x03B8, "(theta)"}, {0x03B9, "(iota)"}, {0x03BA, "(kappa)"}, {0x03BB, "(lambda)"}, {0x03BC, "(mu)"},
        {0x03BD, "(nu)"}, {0x03BE, "(xi)"}, {0x03C0, "(pi)"}, {0x03C1, "(rho)"}, {0x03C2, "(sigma)"},
        {0x03C3, "(sigma)"}, {0x03C4, "(tau)"}, {0x03C5, "(upsilon)"}, {0x03C6, "(phi)"}, {0x03C7, "(chi)"},
        {0x03C8, "(psi)"}, {0x03C9, "(omega)"}, {0x2118, "(weierstrass p)"}, {0x2135, "(aleph)"},
        {0x21C4, "(right over left arrow)"}, {0x21C6, "(left over right arrow)"}, {0x21D2, "(right double arrow)"},
        {0x2200, "(for all)"}, {0x2205, "(empty set)"}, {0x2208, "(element of)"}, {0x2209, "(not an element of)"},
        {0x221A, "(root)"}, {0x221D, "(proportional to)"}, {0x221E, "(infinity)"}, {0x2227, "(and)"},
        {0x2228, "(or)"}, {0x2229, "(intersection with)"}, {0x222A, "(union with)"}, {0x222B, "(integral)"},
        {0x2248, "(almost equal to)"}, {0x2260, "(not equal to)"}, {0x2261, "(identical to)"},
        {0x2282, "(subset of)"}, {0x2283, "(superset of)"}, {0x2284, "(not a subset of)"},
        {0x2285, "(not a superset of)"}, {0x22A5, "(bottom)"},
    };
    for (const Name& n : kNames)
        if (n.code == c) return n.text;
    return nullptr;
}

// Wide spaces and zero-width 0x200B become a blank. Any other character outside 0x20 to 0xFF is
// written by name, and one without a name, such as a control code, writes nothing.
void WritePlain(u16 u, const char* bytes, QVCCharString& out, u32 flags) {
    if (u >= 0x20 && u <= 0xFF) {
        if ((flags & 0x40) && bytes && bytes[0])
            out.Append(bytes);
        else
            out.AppendChar(static_cast<char>(u));
        return;
    }
    if (u == 0x3000 || (u >= 0x2000 && u <= 0x200B)) {
        out.AppendChar(' ');
        return;
    }
    if (const char* name = PlainName(u)) out.Append(name);
}

} // namespace

void WriteChar(QVCFont* font, u16 u, const char* bytes, QVCCharString& out, u32 format, u32 flags) {
    const u16 original = u;
    // Lower case wins when both case flags are set. Case comes before decomposition, so the base
    // letter is taken from the character already changed.
    if (flags & 8)
        u = ToLowerChar(u);
    else if (flags & 4)
        u = ToUpperChar(u);
    // Plain text holds single bytes, so an accented letter above 0xFF is reduced to its base
    // letter even without flag 1.
    if ((flags & 1) || (format == 0 && u > 0xFF)) DecomposeChar(u, &u, nullptr);
    char fontBytes[8] = {};
    // The caller's bytes belong to the original character, so they are fetched anew once case or
    // decomposition has changed it. This is done just for the outputs that use bytes.
    if (((format == 0 && (flags & 0x40)) || format == 3) && (u != original || bytes == nullptr)) {
        QVCCharGlyph* g = MakeFontGlyph(font ? font : GetFontTable().GetDefaultFont(), u);
        bytes = nullptr;
        if (g && g->AppendChars(fontBytes, sizeof fontBytes)) bytes = fontBytes;
    }
    switch (format) {
    case 0:
        WritePlain(u, bytes, out, flags);
        break;
    case 1:
        out.AppendU16(u);
        break;
    case 2:
        // A backslash opens an escape in the markup, so a literal one is doubled. Characters
        // outside 0x20 to 0xFF go out in hex: 0x3B1 becomes \(3b1\).
        if (u == '\\') {
            out.Append("\\\\");
        } else if (u >= 0x20 && u <= 0xFF) {
            out.AppendChar(static_cast<char>(u));
        } else {
            char escape[16];
            std::snprintf(escape, sizeof escape, "\\(%x\\)", u);
            out.Append(escape);
        }
        break;
    case 3: {
        const char* named = nullptr;
        // The blank that ends each control word is its delimiter, which an RTF reader swallows;
        // without it, following letters would be read as part of the word.
        switch (u) {
        case 0x2002: named = "\\enspace "; break;
        case 0x2003: named = "\\emspace "; break;
        case 0x2013: named = "\\endash "; break;
        case 0x2014: named = "\\emdash "; break;
        case 0x2018: named = "\\lquote "; break;
        case 0x2019: named = "\\rquote "; break;
        case 0x201C: named = "\\ldblquote "; break;
        case 0x201D: named = "\\rdblquote "; break;
        case 0x2022: named = "\\bullet "; break;
        default: break;
        }
        // Braces and backslash are RTF syntax and need a backslash before them to stand as text.
        if (u == '{' || u == '}' || u == '\\') {
            out.AppendChar('\\');
            out.AppendChar(static_cast<char>(u));
        } else if (named) {
            out.Append(named);
        } else if (u < 0xFF) {
            out.AppendChar(static_cast<char>(u));
        } else if (bytes && bytes[0]) {
            out.Append(bytes);
        } else {
            WritePlain(u, nullptr, out, 0);
        }
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------
// The style's change of each glyph

i32 QVCStyleState::TransformGlyph(QVCGlyph*& glyph, QVCDeviceMetrics* device) {
    // Returns the extra pixels of letter spacing and may replace the caller's glyph through the
    // reference. m_SkipNext holds back the spacing for one call and is then cleared. A null glyph
    // still gets its spacing.
    i32 extra = 0;
    if (m_LetterSpacing != 0) {
        if (m_SkipNext)
            m_SkipNext = 0;
        else
            extra = DimensionToPixels(m_LetterSpacing, kUnitXp, device);
    }
    if (glyph == nullptr) return extra;
    const u16 c = glyph->CharCode();
    QVCFont* font = glyph->GetFont();
    if (m_CaseMode != kCaseNone && c != 0xFFFF && font) {
        // Every mode other than lower case, small capitals included, maps to upper case.
        const u16 mapped = m_CaseMode == kCaseLower ? ToLowerChar(c) : ToUpperChar(c);
        // A character the mapping leaves alone keeps its glyph, so true capitals stay at full size
        // in small capitals.
        if (mapped != c) {
            QVCFontDesc desc = font->GetDesc();
            // Three quarters of the size, rounded to nearest: 10 gives 8 and 12 gives 9.
            if (m_CaseMode == kCaseSmallCaps) desc.SetSize(static_cast<i32>(desc.m_Size * 0.75 + 0.5));
            QVCFont* changed = FindOrCreateFont(desc);
            QVCGlyph* replacement = MakeGlyph(device, changed ? changed : font, mapped);
            // The old glyph is released only once its replacement exists, so a failed allocation
            // leaves the text as it was.
            if (replacement) {
                ReleaseGlyph(glyph);
                glyph = replacement;
            }
        }
    }
    // Read again because the case change may have put a glyph of another font here.
    font = glyph->GetFont();
    if (m_MathItalic && font && !(font->GetDesc().m_Style & 1) && IsLetterChar(glyph->CharCode())) {
        QVCFontDesc italic = font->GetDesc();
        italic.SetItalic(1);
        // The slot owns the glyph while its font changes, and Take hands back whichever glyph it
        // then holds.
        QVCGlyphRef slot(glyph);
        ChangeHeldGlyphFont(slot, italic, QVCFontDesc::kCopyItalic);
        glyph = slot.Take();
    }
    return extra;
}
