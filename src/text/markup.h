#pragma once

#include "foundation/colour.h"
#include "text/char_string.h"
#include "text/formats.h"
#include "text/text_builder.h"

#include <vector>

// One field of a markup command.
struct QVCMarkupArg {
    enum : u32 {
        kUntyped = 0,
        kString = 1,    // s
        kText = 2,      // t: markup read by a nested builder
        kInteger = 3,   // i
        kHorizontal = 4, // x
        kVertical = 5,  // y
        kBoolean = 6,   // b
        kColour = 7     // c
    };
    QVCMarkupArg() = default;
    QVCMarkupArg(const QVCMarkupArg& o);
    QVCMarkupArg& operator=(const QVCMarkupArg& o);

    QVCCharString m_Text;
    i32 m_Number = 0;
    QVCDimension m_Dimension = 0;
    QVCColour m_Colour;
    u32 m_Type = kUntyped;
};

// The fields of a command; item 0 is its name. Reading past the end gives a shared empty field.
class QVCMarkupArgList {
public:
    u32 Count() const { return static_cast<u32>(m_Items.size()); }
    const QVCMarkupArg& operator[](u32 index) const;
    QVCMarkupArg& Item(u32 index) { return m_Items[index]; }
    QVCMarkupArg& Append();
    const char* Name() const { return (*this)[0].m_Text.Text(); }
    // The fields of a command's text, from the byte after "\[" up to its "\]" or the end; answers the byte
    // after the command. With types, each field but the name starts with its type letter.
    const char* Split(const char* text, bool typed);

private:
    std::vector<QVCMarkupArg> m_Items;
};

using QVCMarkupHandler = void (*)(QVCTextBuilder& builder, const QVCMarkupArgList& args);

// The commands of the markup language, found by name (case-sensitive).
class QVCMarkupCommandTable {
public:
    // A spec is the name, then per argument "\|", its type letter and its default text.
    void AddCommand(const char* spec, QVCMarkupHandler handler);
    // Calls the command named by the first field; 0 when there is no such command.
    u16 Dispatch(QVCTextBuilder& builder, const QVCMarkupArgList& given);
    u32 Count() const { return static_cast<u32>(m_Entries.size()); }

private:
    struct Entry {
        QVCMarkupArgList m_Spec;
        QVCMarkupHandler m_Handler;
    };
    std::vector<Entry> m_Entries;
    u16 m_Sorted = 1;
};

// The process-wide table, holding the text library's commands.
QVCMarkupCommandTable& MarkupCommands();

// The merged fields of a spec and what was given, each converted by its type.
void MergeArguments(QVCTextBuilder& builder, const QVCMarkupArgList& spec, const QVCMarkupArgList& given,
                    QVCMarkupArgList& out);
void ConvertArgument(QVCTextBuilder& builder, QVCMarkupArg& arg);
// One of the eight colour names (black, white, red, green, blue, yellow, cyan, magenta); false for another.
bool ColourByName(const char* name, QVCColour& out);
// 0 left, 1 centre, 2 right, 3 full, else the default.
u32 ParseJustification(const char* text, u32 defaultValue);

// Reads the backslash markup into paragraphs.
class QVCMarkupBuilder : public QVCTextBuilder {
public:
    explicit QVCMarkupBuilder(QVCText* target) : QVCTextBuilder(target) {}
    void Parse(const char* text) override;
    QVCTextBuilder* CreateNested(QVCText* target) override;

    // Texts read inside texts (nested blocks, captions) stop at this depth.
    static constexpr u32 kMaxNesting = 32;
    // Groups opened beyond this depth are counted but keep the style.
    static constexpr u32 kMaxGroups = 256;

private:
    void Command(const char*& p);
    void HexChars(const char*& p);
    void Char(u8 c);
    u32 m_LostGroups = 0;
    u16 m_Raw = 0;
};

// The built-in handlers (markup_commands.cpp).
void RegisterTextCommands(QVCMarkupCommandTable& table);
