/*
 * Gathers glyphs, format runs and kerns in parallel buffers and, at each paragraph break, moves
 * them into a new paragraph that is appended to the target and laid out at the running y. The top
 * of a style stack supplies the font and formats for whatever is added next. A drop capital ends
 * the open paragraph, is built as a boxed text, and leaves indents behind for the paragraph that
 * it then starts. A process-wide table of glyph slots lets generated markup refer to ready-made
 * glyphs by index; a slot is emptied when its glyph is used.
 */
#include "text/text_builder.h"

#include "foundation/saturating.h"
#include "text/boxes.h"
#include "text/char_glyph.h"
#include "text/char_string.h"
#include "text/text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

void DropTextError(const char*) {}

std::vector<QVCGlyphRef>& SharedGlyphs() {
    // Allocated once and never destroyed, so loans that end during static destruction still find
    // the table.
    static auto* table = new std::vector<QVCGlyphRef>;
    return *table;
}

} // namespace

QVCTextErrorFunction TextErrorHook = DropTextError;

// A null target is allowed: the screen metrics then apply and NewParagraph discards what was
// gathered.
QVCTextBuilder::QVCTextBuilder(QVCText* target) : m_Target(target), m_RunningY(target ? target->m_ContentHeight : 0) {
    m_Styles.reserve(8);
    // Style() indexes the stack unchecked, so this bottom entry must exist from the start;
    // PopStyle never removes it.
    m_Styles.emplace_back();
    QVCDeviceMetrics* device = GetDevice();
    if (device != &GetScreenMetrics()) {
        QVCFontDesc desc = m_Styles[0].m_FontDesc;
        desc.SetMetrics(device);
        m_Styles[0].SetFontFields(desc, QVCFontDesc::kCopyAll);
    }
}

QVCTextBuilder::~QVCTextBuilder() {
    // The target must still be alive here, since the last paragraph is appended to it and laid
    // out.
    NewParagraph(0);
}

QVCDeviceMetrics* QVCTextBuilder::GetDevice() const {
    return m_Target ? m_Target->GetDevice() : &GetScreenMetrics();
}

u32* QVCTextBuilder::AddGlyph(QVCGlyphRef& slot) {
    QVCGlyph* glyph = slot.Take();
    if (glyph == nullptr) return nullptr;
    i32 extra = 0;
    // The result is extra space, which is kept back until the glyph is about to be stored.
    if (Style().m_PerGlyph) extra = Style().TransformGlyph(glyph, GetDevice());
    if (glyph == nullptr) return nullptr;
    if (m_PendingDropCap && glyph->CharCode() == 0xFFFF) {
        // A glyph without a character (a link, a box, a picture) has no letter to drop: it stays as it is.
        m_PendingDropCap = 0;
    } else if (m_PendingDropCap) {
        char letter[16];
        // The letter travels as markup with its code in hex: A, code 0x41, becomes \(41\).
        std::snprintf(letter, sizeof letter, "\\(%x\\)", glyph->CharCode());
        ReleaseGlyph(glyph);
        glyph = MakeDropCap(letter, m_PendingDropCap, 0, 1);
        if (glyph == nullptr) return nullptr;
    }
    // A kern refers to the next glyph by the current glyph count, so it must be recorded before
    // the glyph is stored. It must also follow MakeDropCap, which ends the paragraph and would
    // take the kern with it.
    if (extra) AddKern(extra);
    m_Glyphs.emplace_back(glyph);
    // Making a drop capital pushes styles, which may move the stack: the style is taken afresh.
    const QVCCharFormat& format = Style().m_CharFormat;
    if (!m_Runs.empty() && m_Runs.back().m_Format == format)
        ++m_Runs.back().m_Length;
    else
        m_Runs.push_back(QVCFormatRun{format, 1});
    return &m_Runs.back().m_Length;
}

void QVCTextBuilder::AddChar(u16 c) {
    QVCFont* font = Style().GetFont();
    // These combining marks alter the glyph before them instead of adding one, so runs and kern
    // indices stay valid. Without a preceding character in this paragraph the mark is dropped.
    if (c >= 0x300 && c <= 0x341) {
        QVCGlyph* previous = m_Glyphs.empty() ? nullptr : m_Glyphs.back().Get();
        if (previous == nullptr || previous->GetFont() == nullptr || previous->CharCode() == 0xFFFF) return;
        const u16 base = previous->CharCode();
        const u16 composed = ComposeChar(base, c);
        // ComposeChar answering the base itself means there is no single composed character; base
        // and mark are then held together in a composite glyph. The font is that of the glyph
        // being replaced, which may differ from the current style's.
        QVCGlyph* replacement = composed != base
                                    ? MakeGlyph(GetDevice(), previous->GetFont(), composed)
                                    : new (std::nothrow) QVCCompositeGlyph(GetDevice(), previous->GetFont(), base, c);
        if (replacement) m_Glyphs.back().Set(replacement);
        return;
    }
    u16 exact = 1;
    QVCGlyphRef glyph(MakeGlyph(GetDevice(), font, c, &exact));
    // Only a report: whatever glyph MakeGlyph supplied is still added below.
    if (!exact) {
        char message[48];
        std::snprintf(message, sizeof message, "Unicode character %x is not available", c);
        TextErrorHook(message);
    }
    AddGlyph(glyph);
}

u16 QVCTextBuilder::AddByteChar(const char* text) {
    const u8 byte = text ? static_cast<u8>(text[0]) : 0;
    QVCGlyphRef glyph(GlyphForRawCode(Style().GetFont(), byte));
    AddGlyph(glyph);
    return 1;
}

void QVCTextBuilder::AddKern(i32 extra) {
    m_Kerns.push_back({static_cast<i32>(m_Glyphs.size()), extra});
}

void QVCTextBuilder::NewParagraph(u16 makeEmpty) {
    // Leaves pending indents in place, so those of a drop capital wait for the paragraph that has
    // glyphs.
    if (!makeEmpty && m_Glyphs.empty()) return;
    if (m_Target == nullptr) {
        DiscardParagraph();
        return;
    }
    QVCStyleState& style = Style();
    QVCParFormat format = style.m_ParFormat;
    format.m_Font = style.GetFont();
    format.m_LeftIndents.MergeWith(m_PendingIndents);
    m_PendingIndents.Clear();
    // A paragraph without glyphs still gets one run, of length 0.
    if (m_Runs.empty()) m_Runs.push_back(QVCFormatRun{QVCCharFormat(), 0});
    auto* paragraph = new (std::nothrow)
        QVCParagraph(m_Target, std::move(m_Glyphs), std::move(m_Runs), std::move(m_Kerns), format);
    // Moved-from vectors have no guaranteed content, and after a failed allocation they may not
    // have been moved at all.
    m_Glyphs.clear();
    m_Runs.clear();
    m_Kerns.clear();
    if (paragraph == nullptr) return;
    m_Target->AppendParagraph(paragraph);
    // A text that already ran out of frame keeps its status; later paragraphs are not laid out.
    if (m_Target->m_Status) m_Target->m_Status = paragraph->Layout(m_RunningY, 0);
    // Layout advances the running y past the paragraph; when it was skipped, the height stays as
    // it was.
    m_Target->m_ContentHeight = m_RunningY;
}

void QVCTextBuilder::DiscardParagraph() {
    m_Glyphs.clear();
    m_Runs.clear();
    m_Kerns.clear();
    m_PendingIndents.Clear();
}

void QVCTextBuilder::TrimTrailingSpaces() {
    while (!m_Glyphs.empty() && m_Glyphs.back() && IsBlankChar(m_Glyphs.back()->CharCode())) {
        m_Glyphs.pop_back();
        // Run lengths are unsigned, so empty runs must go before the decrement, which would
        // otherwise wrap around.
        while (!m_Runs.empty() && m_Runs.back().m_Length == 0)
            m_Runs.pop_back();
        if (!m_Runs.empty() && --m_Runs.back().m_Length == 0) m_Runs.pop_back();
    }
    const i32 end = static_cast<i32>(m_Glyphs.size());
    // Drops kerns whose following glyph is gone: after trimming four glyphs to two, kerns at index
    // 2 and above go.
    while (!m_Kerns.empty() && m_Kerns.back().m_Index >= end)
        m_Kerns.pop_back();
}

void QVCTextBuilder::CopyStyleFrom(QVCTextBuilder& other) {
    Style() = other.Style();
}

void QVCTextBuilder::PushStyle() {
    // Growing moves the styles, so a reference from Style() must not be used after a push.
    if (m_Styles.size() == m_Styles.capacity()) m_Styles.reserve(m_Styles.size() + 8);
    m_Styles.push_back(m_Styles[m_Current]);
    m_Current = m_Styles.size() - 1;
}

u16 QVCTextBuilder::PopStyle() {
    if (m_Current == 0) return 0;
    m_Styles.pop_back();
    m_Current = m_Styles.size() - 1;
    return 1;
}

QVCGlyph* QVCTextBuilder::MakeDropCap(const char* markup, i16 lines, u16 readNested, u16 withDepth) {
    // Fewer than one line would leave the indent running for ever.
    if (lines < 1) lines = 1;
    // Must come first: it uses up the indents left by an earlier drop capital before new ones are
    // set below.
    NewParagraph(0);
    PushStyle();
    m_PendingDropCap = 0;
    QVCDeviceMetrics* device = GetDevice();
    {
        QVCStyleState& style = Style();
        // These changes touch only the pushed copy, which serves both the measuring and the
        // letter.
        style.m_ParFormat.m_SpaceAbove = 0;
        style.m_ParFormat.m_SpaceBelow = 0;
        style.m_ParFormat.m_MaxLine = DimensionFromValue(style.m_FontDesc.m_Size, kUnitYp, device);
    }
    QVCTextBuilder* reader = readNested ? this : nullptr;
    // One X per line, but at least two: 3 lines give three, 1 line gives two.
    std::string sample = "X";
    for (i32 i = 1; i < std::max<i32>(lines, 2); ++i)
        sample += "\nX";
    i32 height = 0;
    {
        // From the top of the first line down to the last line's baseline.
        QVCTextBlockGlyph measure;
        measure.m_Align = 2;
        measure.m_Text.SetDevice(device);
        measure.Layout(sample.c_str(), reader, &Style());
        height = measure.Height() + (withDepth ? measure.Depth() : 0);
    }
    QVCStyleState& style = Style();
    QVCFontDesc desc = style.m_FontDesc;
    // The measured height becomes the letter's font size, kept at 1 or more.
    desc.SetSize(std::max(1, height));
    style.SetFontFields(desc, QVCFontDesc::kCopySize);
    auto* letter = new (std::nothrow) QVCTextBlockGlyph;
    if (letter) {
        letter->m_Text.SetDevice(device);
        letter->Layout(markup, reader, &style);
    }
    // From here Style() is the caller's style again, whose indents are needed below.
    PopStyle();
    if (letter == nullptr) return nullptr;
    const QVCIndentTable& indents = Style().m_ParFormat.m_LeftIndents;
    // The distance from the following lines' own indent to the letter's right edge: width 40,
    // first indent 10 and following indent 0 give 50. Summed in 64 bits, then clamped, so it
    // cannot overflow.
    const i64 sum = static_cast<i64>(DimensionFromValue(letter->Width(), kUnitXp, device)) + indents.IndentFor(0) -
                    indents.IndentFor(1);
    const QVCDimension w = ClampToI32(sum);
    m_PendingIndents.Clear();
    // Each entry is an indent and a line count, -1 meaning all remaining lines. For 3 lines: none
    // on the first, w on the next two, none after.
    m_PendingIndents.Add(0, 1);
    m_PendingIndents.Add(w, lines - 1);
    m_PendingIndents.Add(0, -1);
    return letter;
}

i16 RegisterSharedGlyph(QVCGlyphRef& glyph) {
    std::vector<QVCGlyphRef>& table = SharedGlyphs();
    for (std::size_t i = 0; i < table.size(); ++i)
        if (!table[i]) {
            table[i] = std::move(glyph);
            return static_cast<i16>(i);
        }
    // Indices must fit an i16, with -1 left for failure; the glyph then stays in the caller's
    // slot.
    if (table.size() >= 0x7FFF) return -1;
    if (table.size() == table.capacity()) table.reserve(table.size() + 64);
    table.push_back(std::move(glyph));
    return static_cast<i16>(table.size() - 1);
}

void QVCTextBuilder::AddSharedGlyph(i16 index) {
    std::vector<QVCGlyphRef>& table = SharedGlyphs();
    if (index < 0 || static_cast<std::size_t>(index) >= table.size() || !table[static_cast<std::size_t>(index)]) {
        char message[48];
        std::snprintf(message, sizeof message, "Shared glyph %d does not exist", index);
        TextErrorHook(message);
        return;
    }
    // Out of the table first: what the glyph brings about (a drop capital read from markup) may add to it.
    QVCGlyphRef glyph(table[static_cast<std::size_t>(index)].Take());
    AddGlyph(glyph);
}

void QVCSharedGlyphLoan::Lend(QVCGlyph* glyph, std::string& markup) {
    QVCGlyphRef slot(glyph);
    const i16 index = RegisterSharedGlyph(slot);
    if (index >= 0) m_Lent.emplace_back(index, glyph);
    // Written even when no slot was found; AddSharedGlyph reports index -1 and adds nothing.
    markup += "\\[glyph\\|" + std::to_string(index) + "\\]";
}

QVCSharedGlyphLoan::~QVCSharedGlyphLoan() {
    std::vector<QVCGlyphRef>& table = SharedGlyphs();
    for (const auto& [index, glyph] : m_Lent) {
        const std::size_t i = static_cast<std::size_t>(index);
        // A slot that was emptied may since hold someone else's glyph, so it is released only if
        // it still holds the lent pointer.
        if (i < table.size() && table[i].Get() == glyph) table[i].Release();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Plain text

void QVCPlainTextBuilder::Parse(const char* text) {
    if (text == nullptr) return;
    for (const char* p = text; *p; ++p) {
        // As signed char, bytes from 0x80 up would be negative and fail the test below.
        const u8 c = static_cast<u8>(*p);
        if (c >= 0x20)
            AddChar(c);
        else if (c == 0x0A)
            NewParagraph(1);
    }
}

QVCTextBuilder* QVCPlainTextBuilder::CreateNested(QVCText* target) {
    auto* nested = new (std::nothrow) QVCPlainTextBuilder(target);
    // Only the current style is handed on, not the stack beneath it; the caller owns the nested
    // builder.
    if (nested) nested->CopyStyleFrom(*this);
    return nested;
}
