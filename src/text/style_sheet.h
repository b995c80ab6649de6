#pragma once

#include "graphics/font.h"
#include "text/char_string.h"
#include "text/formats.h"

#include <vector>

class QVCTextBuilder;

// One compiled style: four groups of attributes, each with a mask of the fields the style sets.
struct QVCStyle {
    enum : u16 {
        kScannerSuperscript = 1,
        kScannerSubscript = 2,
        kScannerCapitals = 4,
        kScannerMathItalic = 8,
        kScannerExtraSpace = 16,
        kScannerDropCap = 32,
        kScannerAll = 0xFFFF
    };
    QVCStyle() = default;
    QVCStyle(const QVCStyle& o) { *this = o; }
    QVCStyle& operator=(const QVCStyle& o);

    QVCCharString m_Name; // lower-cased
    QVCFontDesc m_Font;
    u16 m_FontMask = 0; // QVCFontDesc::CopyFields bits
    QVCCharFormat m_CharFormat;
    u16 m_CharMask = 0;
    QVCParFormat m_ParFormat;
    u16 m_ParMask = 0;
    u16 m_Superscript = 0;
    u16 m_Subscript = 0;
    u32 m_Capitals = 0; // 0 none, 2 all capitals, 3 small capitals
    u32 m_MathItalic = 0;
    i32 m_ExtraSpace = 0;
    u16 m_DropCap = 0;
    u16 m_ScannerMask = 0;
    u16 m_NewParagraph = 0; // read by the SGML style tags
};

// Styles by name, kept in the order they were added beside an index in name order.
class QVCStyleSheet {
public:
    u32 Count() const { return static_cast<u32>(m_Styles.size()); }
    // In name order.
    const QVCStyle& At(u32 index) const { return m_Styles[m_Order[index]]; }

private:
    friend QVCStyle* FindStyle(QVCStyleSheet* sheet, const char* name);
    friend u16 AddStyle(QVCStyleSheet* sheet, const QVCStyle& style);
    // The first entry of the index whose lower-cased name does not sort before the name.
    std::vector<u32>::const_iterator FirstNotBefore(const char* name) const;

    std::vector<QVCStyle> m_Styles;
    std::vector<u32> m_Order;
};

// The style of that name (letter case ignored), or null.
QVCStyle* FindStyle(QVCStyleSheet* sheet, const char* name);
// 0 when the sheet already has a style of the name; else a copy is added.
u16 AddStyle(QVCStyleSheet* sheet, const QVCStyle& style);
// Sets the fields the style's masks name in the builder's current style state.
void ApplyStyle(const QVCStyle* style, QVCTextBuilder* builder);

// Makes the sheet the one that the markup command "S" and the SGML style tags use (null: none); answers the
// one before. The first call registers "S".
QVCStyleSheet* SetStyleSheetForStyleCommand(QVCStyleSheet* sheet);
QVCStyleSheet* CurrentStyleSheet();

// Compiles the style-sheet language into a sheet. Compilation stops at the first error; the styles finished
// before it stay, and the error's level and message stay here.
class QVCStyleSource {
public:
    enum : u32 { kNone = 0, kOpen = 1, kClose = 2, kComma = 3, kName = 4, kString = 5, kNumber = 6 };
    enum : u32 { kSyntax = 1, kUndefined = 2, kDuplicate = 3, kEndOfInput = 4 };
    struct Keyword;

    explicit QVCStyleSource(QVCStyleSheet* target) : m_Target(target) {}
    QVCStyleSource(const QVCStyleSource&) = delete;
    QVCStyleSource& operator=(const QVCStyleSource&) = delete;
    virtual ~QVCStyleSource() = default;
    // 0 at the end of the input.
    virtual u16 NextChar(char& out) = 0;
    // Gives back the character the last successful NextChar read.
    virtual void UngetChar() = 0;

    // 1 when the whole input was read without error (an empty one included).
    u16 Parse();
    u32 GetErrorLevel() const { return m_ErrorLevel; }
    const char* GetMessage() const { return m_Message.Text(); }

private:
    // 1 with a token; 0 at the end of the input (reported unless allowed) or after an error.
    u16 Next(bool endAllowed);
    void Report(u32 level, const char* message, const char* quoted = nullptr, const char* after = nullptr);
    u16 Definition();
    u16 Attribute(QVCStyle& style, const Keyword& keyword);
    u16 Number(double& out);
    u16 Dimension(QVCDimension& out);
    u16 Colour(QVCColour& out);
    u16 Justification(u32& out);
    u16 Indents(QVCIndentTable& out);

    QVCStyleSheet* m_Target;
    QVCCharString m_Token;
    u32 m_Kind = kNone;
    u32 m_ErrorLevel = 0;
    u16 m_Failed = 0;
    u16 m_Pushed = 0;      // the current token is read again
    u16 m_EndReported = 0; // the input ended where a token was needed
    QVCCharString m_Message;
    QVCCharString m_StyleName; // while a style is read
    const char* m_Keyword = nullptr; // while an attribute's value is read
};

// A style-sheet source over a NUL-terminated string.
class QVCStringStyleSource : public QVCStyleSource {
public:
    QVCStringStyleSource(QVCStyleSheet* target, const char* text)
        : QVCStyleSource(target), m_Start(text ? text : ""), m_Read(m_Start) {}
    u16 NextChar(char& out) override;
    void UngetChar() override;

private:
    const char* m_Start;
    const char* m_Read;
};
