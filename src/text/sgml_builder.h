#pragma once

#include "text/char_string.h"
#include "text/text_builder.h"

#include <vector>

class QVCMarkupArgList;
class QVCSgmlAttributeList;
class QVCSgmlBuilder;

// One attribute of a tag: its lower-cased name and its value.
struct QVCSgmlAttribute {
    QVCSgmlAttribute() = default;
    QVCSgmlAttribute(const QVCSgmlAttribute& o);
    QVCSgmlAttribute& operator=(const QVCSgmlAttribute&) = delete;
    QVCCharString m_Name;
    QVCCharString m_Value;
};

class QVCSgmlAttributeList {
public:
    u32 Count() const { return static_cast<u32>(m_Items.size()); }
    const QVCSgmlAttribute& operator[](u32 index) const { return m_Items[index]; }
    QVCSgmlAttribute& Append();
    void Clear() { m_Items.clear(); }

private:
    std::vector<QVCSgmlAttribute> m_Items;
};

// Handlers get the tag or entity name, the tag's attributes and the text of its section.
using QVCSgmlHandler = void (*)(QVCSgmlBuilder& builder, const char* name, const QVCSgmlAttributeList& attributes,
                                const char* content);

// Handlers by name, sorted on the first lookup after an addition.
class QVCSgmlTagTable {
public:
    enum : u32 { kSection = 0, kEmpty = 1 };
    struct Entry {
        Entry(const char* name, QVCSgmlHandler handler, u32 kind);
        Entry(const Entry& o);
        Entry& operator=(const Entry& o);
        QVCCharString m_Name;
        QVCSgmlHandler m_Handler;
        u32 m_Kind;
    };
    explicit QVCSgmlTagTable(u16 foldCase) : m_FoldCase(foldCase) {}
    void Add(const char* name, QVCSgmlHandler handler, u32 kind);
    const Entry* Find(const char* name);
    u32 Count() const { return static_cast<u32>(m_Entries.size()); }

private:
    std::vector<Entry> m_Entries;
    u16 m_Sorted = 1;
    u16 m_FoldCase;
};

// A named character of the SGML texts.
struct QVCSgmlEntity {
    u32 m_Code;
    const char* m_Name;
};
// The entity table as it is kept (sgml_entities.cpp).
const QVCSgmlEntity* SgmlEntityTable(u32* count);
// The character of an entity name (letter case counts), 0xFFFFFFFF when there is none.
u32 FindSgmlEntity(const char* name);

// Reads the SGML of the stored texts: style tags named after the current style sheet's styles, the structure
// tags, entity references and collapsed white space.
class QVCSgmlBuilder : public QVCTextBuilder {
public:
    explicit QVCSgmlBuilder(QVCText* target) : QVCTextBuilder(target) {}
    void Parse(const char* text) override;
    QVCTextBuilder* CreateNested(QVCText* target) override;
    // After every tag, known or not.
    virtual void OnTag(const char* name, const char* attributes, u16 opening);
    virtual QVCSgmlTagTable& GetTagTable();
    virtual QVCSgmlTagTable& GetEntityHandlers();

    // Texts read inside texts stop at this depth.
    static constexpr u32 kMaxNesting = 32;
    // Style tags opened beyond this depth are counted but change nothing.
    static constexpr u32 kMaxStyles = 256;

    // Makes an element by a markup command; its texts are SGML, read by this builder. 0 when there is no
    // such command.
    virtual u16 RunCommand(const QVCMarkupArgList& args);
    // Lays an SGML text out on its own in the current style, with the justification and without indents,
    // and appends it as markup.
    void WriteAsMarkup(const char* sgml, QVCCharString& out, u32 justification);
    // Ends the paragraph and adds the element of the command in a centred paragraph of its own, with no
    // line heights (and no space above and below when tight).
    void AddDisplayElement(const QVCMarkupArgList& args, bool tight, bool italic);
    // Moves the last element's depth into its height.
    void RaiseLastElement();

private:
    void Tag(const char*& p);
    void Entity(const char*& p);
    u32 m_LostStyles = 0;
};

// One section from the cursor: an opening tag, its content and the matching closing tag; the cursor moves
// past it. Without a tag at the cursor, the bytes up to the next tag go into the content and the answer is 0.
u16 ReadSgmlSection(const char** cursor, QVCCharString& name, QVCSgmlAttributeList& attributes,
                    QVCCharString& content);
void ParseSgmlAttributes(const char* text, QVCSgmlAttributeList& out);
// The value of the first attribute of the name, or null (reported when a tag is given).
const char* GetSgmlAttribute(const QVCSgmlAttributeList& attributes, const char* name, const char* tag);
