#pragma once

#include "text/formats.h"
#include "text/glyph.h"
#include "text/paragraph.h"

#include <string>
#include <utility>
#include <vector>

class QVCText;

// The one channel through which the text readers report; the default drops every message.
using QVCTextErrorFunction = void (*)(const char* message);
extern QVCTextErrorFunction TextErrorHook;

// Turns characters, glyphs, style changes and paragraph breaks into the paragraphs of a text. Each
// paragraph is laid out when it ends, below what the text already holds.
class QVCTextBuilder {
public:
    explicit QVCTextBuilder(QVCText* target);
    QVCTextBuilder(const QVCTextBuilder&) = delete;
    QVCTextBuilder& operator=(const QVCTextBuilder&) = delete;
    // Ends a paragraph that holds glyphs; the target keeps its paragraphs.
    virtual ~QVCTextBuilder();

    virtual void Parse(const char* text) = 0;
    virtual QVCTextBuilder* CreateNested(QVCText* target) = 0;

    QVCDeviceMetrics* GetDevice() const;
    QVCStyleState& Style() { return m_Styles[m_Current]; }
    // Takes the glyph out of the slot; answers the length of the run that now counts it (valid until the
    // next glyph is added), or null when there was no glyph.
    u32* AddGlyph(QVCGlyphRef& glyph);
    void AddChar(u16 c);
    // The first byte as a raw code of the current font.
    u16 AddByteChar(const char* text);
    // Extra space before the next glyph, in device pixels across.
    void AddKern(i32 extra);
    // Ends the paragraph; makeEmpty also makes one without glyphs (a blank line).
    void NewParagraph(u16 makeEmpty);
    void DiscardParagraph();
    void TrimTrailingSpaces();
    void CopyStyleFrom(QVCTextBuilder& other);
    void PushStyle();
    // 0 at the bottom of the stack.
    u16 PopStyle();
    // Ends the paragraph and makes a capital letter of the markup that spans the first lines of the next
    // one, whose following lines are indented past it. readNested reads the letter through a nested builder
    // of this one, else through a new markup builder in the current style; withDepth measures the lines
    // with the depth of the last. The caller adds the glyph.
    QVCGlyph* MakeDropCap(const char* markup, i16 lines, u16 readNested, u16 withDepth);
    void SetPendingDropCap(i16 lines) { m_PendingDropCap = lines; }
    // A drop capital spans at most this many lines.
    static constexpr i16 kMaxDropLines = 64;
    // Takes a glyph from the shared table (the slot is left empty); an index outside the table or an empty
    // slot is reported and adds nothing.
    void AddSharedGlyph(i16 index);

    QVCText* GetTarget() const { return m_Target; }
    u32 GetGlyphCount() const { return static_cast<u32>(m_Glyphs.size()); }
    i32 GetRunningY() const { return m_RunningY; }
    // Where the next paragraph goes, after paragraphs were taken out of the target.
    void SetRunningY(i32 y) { m_RunningY = y; }

protected:
    std::vector<QVCStyleState> m_Styles;
    std::size_t m_Current = 0;
    QVCText* m_Target;
    std::vector<QVCGlyphRef> m_Glyphs;
    std::vector<QVCFormatRun> m_Runs;
    std::vector<QVCKern> m_Kerns;
    i32 m_RunningY;
    i16 m_PendingDropCap = 0;
    QVCIndentTable m_PendingIndents;
};

// Stores a glyph made elsewhere in the first empty slot of the process-wide table; answers its index, -1
// when it could not.
i16 RegisterSharedGlyph(QVCGlyphRef& glyph);

// Lends glyphs to generated markup through the shared table: each lent glyph is named by a "glyph" command,
// and whatever the markup did not take back is freed when the loan ends.
class QVCSharedGlyphLoan {
public:
    QVCSharedGlyphLoan() = default;
    QVCSharedGlyphLoan(const QVCSharedGlyphLoan&) = delete;
    QVCSharedGlyphLoan& operator=(const QVCSharedGlyphLoan&) = delete;
    ~QVCSharedGlyphLoan();
    // Appends "\[glyph\|" and the glyph's slot "\]" to the markup; a glyph that finds no slot is freed.
    void Lend(QVCGlyph* glyph, std::string& markup);

private:
    std::vector<std::pair<i16, QVCGlyph*>> m_Lent;
};

// Plain text: bytes are Latin-1 characters, a newline ends a paragraph, other control bytes are dropped.
class QVCPlainTextBuilder : public QVCTextBuilder {
public:
    explicit QVCPlainTextBuilder(QVCText* target) : QVCTextBuilder(target) {}
    void Parse(const char* text) override;
    QVCTextBuilder* CreateNested(QVCText* target) override;
};
