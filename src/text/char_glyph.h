#pragma once

#include "text/glyph.h"

#include "graphics/font.h"

// How a font's 8-bit codes stand for Unicode characters.
class QVCFontEncoding {
public:
    QVCFontEncoding(const u16* table, u16 count, u32 symbol, u16 first, u16 last, u16 defaultCode);
    virtual ~QVCFontEncoding() = default;
    // The code as one byte and a NUL; nothing with room below 2. Answers the bytes of the code.
    virtual u32 EncodeChar(char* buffer, u32 room, u16 code) const;
    // The font code of a character, or 0xFFFF.
    virtual u16 FindCode(u16 unicode) const;
    // The character of a font code, 0xFFFF outside the table.
    u16 CharOf(u16 code) const;

    const u16* m_Table;
    u16 m_Count;
    u32 m_Symbol;
    u16 m_First, m_Last;
    u16 m_DefaultCode;
};

const QVCFontEncoding& AnsiEncoding();
const QVCFontEncoding& SymbolEncoding();
// ANSI, then Symbol.
const QVCFontEncoding* const* FontEncodingList(u32* count);

// A character of a realised font, one per font code, shared by every text.
class QVCCharGlyph : public QVCGlyph {
public:
    QVCCharGlyph() = default;
    QVCCharGlyph(QVCFont* font, u16 code) : m_Font(font), m_Code(code) {}

    QVCGlyph* Clone() override { return this; }
    u16 IsOwned() const override { return 0; }
    i32 Width() override;
    i32 Height() override;
    i32 Depth() override;
    void Draw(QVCSlate* slate, i32 x, i32 y, const QVCCharFormat& format) override;
    QVCFont* GetFont() override { return m_Font; }
    QVCGlyph* ChangeFont(u32 unused, const QVCFontDesc& desc, u16 mask) override;
    u32 AppendChars(char* buffer, u32 room) override;
    u16 CharCode() override;
    u16 IsSpace() override { return CharCode() == 0x20; }
    u16 IsBreakPoint() override;
    void WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics* device) override;
    void GetExtents(i32* width, i32* height, i32* depth) override;

    u16 GetCode() const { return m_Code; }
    // The width of the code drawn as text in the font, from the font's measures.
    i32 Advance();

    QVCFont* m_Font = nullptr;
    u16 m_Code = 0;
};

// A hyphen shown only at the end of a line.
class QVCSoftHyphenGlyph : public QVCCharGlyph {
public:
    explicit QVCSoftHyphenGlyph(const QVCCharGlyph& hyphen) : QVCCharGlyph(hyphen.m_Font, hyphen.m_Code) {}
    QVCGlyph* Clone() override { return new (std::nothrow) QVCSoftHyphenGlyph(*this); }
    u16 IsOwned() const override { return 1; }
    QVCGlyph* ChangeFont(u32 unused, const QVCFontDesc& desc, u16 mask) override;
    u16 CharCode() override { return 0xAD; }
    u16 IsSpace() override { return 0; }
    u16 IsBreakPoint() override { return 1; }
    u16 HiddenInLine() override { return 1; }
};

// A base letter with an accent, for accented letters a font lacks.
class QVCCompositeGlyph : public QVCGlyph {
public:
    // From the table of accented letters.
    QVCCompositeGlyph(QVCDeviceMetrics* device, QVCFont* font, u16 code);
    // A base and a combining mark that followed it.
    QVCCompositeGlyph(QVCDeviceMetrics* device, QVCFont* font, u16 base, u16 mark);
    QVCCompositeGlyph(const QVCCompositeGlyph& o);
    QVCCompositeGlyph& operator=(const QVCCompositeGlyph&) = delete;
    ~QVCCompositeGlyph() override;

    QVCGlyph* Clone() override { return new (std::nothrow) QVCCompositeGlyph(*this); }
    u16 IsOwned() const override { return 1; }
    i32 Width() override { return m_Width; }
    i32 Height() override { return m_Height; }
    i32 Depth() override { return m_Depth; }
    void Draw(QVCSlate* slate, i32 x, i32 y, const QVCCharFormat& format) override;
    QVCGlyph* ChangeFont(u32 unused, const QVCFontDesc& desc, u16 mask) override;
    u16 CharCode() override { return m_Code; }
    void WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics* device) override;

    QVCGlyph* m_Base = nullptr;
    QVCGlyph* m_Accent = nullptr;
    u16 m_Code;
    u16 m_Mark; // the combining mark it was made from, or 0xFFFF
    i32 m_BaseX = 0, m_BaseY = 0, m_AccentX = 0, m_AccentY = 0;
    i32 m_Width = 0, m_Height = 0, m_Depth = 0;

private:
    void Build(QVCDeviceMetrics* device, QVCFont* font, u16 base, u16 accent, u32 kind);
    QVCDeviceMetrics* m_Device;
};

// A space of a fixed width (the Unicode spaces).
class QVCSpaceGlyph : public QVCGlyph {
public:
    QVCSpaceGlyph(u16 code, i32 width) : m_Code(code), m_Width(width) {}
    // The Unicode space's share of the font's em.
    QVCSpaceGlyph(QVCDeviceMetrics* device, QVCFont* font, u16 code);

    QVCGlyph* Clone() override { return new (std::nothrow) QVCSpaceGlyph(*this); }
    u16 IsOwned() const override { return 1; }
    i32 Width() override { return m_Width; }
    i32 Height() override { return 0; }
    i32 Depth() override { return 0; }
    void Draw(QVCSlate*, i32, i32, const QVCCharFormat&) override {}
    u16 CharCode() override { return m_Code; }
    u16 IsSpace() override;
    u16 IsBreakPoint() override;
    void WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics* device) override;

    u16 m_Code;
    i32 m_Width;
};

const QVCFontEncoding& GetFontEncoding(QVCFont* font);
// The shared glyph of a font code, null outside the encoding's range.
QVCCharGlyph* GlyphForCode(QVCFont* font, u16 code);
// The glyph the font draws for characters it has not.
QVCCharGlyph* DefaultGlyph(QVCFont* font);
QVCCharGlyph* GlyphForRawCode(QVCFont* font, u16 code);
// The font's glyph of a character, else that of the font's variant in another encoding; the font's
// default glyph (exact 0) when no encoding has it.
QVCCharGlyph* MakeFontGlyph(QVCFont* font, u16 unicode, u16* exact = nullptr);
// The glyph of a character for the builders: Unicode spaces, the soft hyphen and accented letters made
// of parts when the font lacks them; the caller holds the result in a QVCGlyphRef.
QVCGlyph* MakeGlyph(QVCDeviceMetrics* device, QVCFont* font, u16 unicode, u16* exact = nullptr);

// Writes one character in an output format: 0 plain, 1 16-bit, 2 markup, 3 RTF. Flags: 1 base letters,
// 4 upper case, 8 lower case, 0x40 font bytes in plain text. bytes are the glyph's font codes or null.
void WriteChar(QVCFont* font, u16 unicode, const char* bytes, QVCCharString& out, u32 format, u32 flags);

// The width of a font's codes drawn as one string, from the font's table of advances (filled a code at a
// time on first use, on the font's measuring slate).
i32 FontTextWidth(QVCFont* font, const char* bytes, u32 length);
