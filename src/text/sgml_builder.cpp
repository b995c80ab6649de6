/*
 * Turns SGML text into glyphs and paragraphs of a text builder. Parse walks the characters and
 * passes each "<" to Tag and each "&" to Entity, which look the name up in a table of handlers and
 * otherwise fall back on the style sheet or the entity list. Section handlers get their whole
 * content as unparsed SGML and either parse it again or hand it to a markup command through
 * RunCommand. Tables go a longer way: each cell is laid out in a text of its own and written back
 * as markup for the table command. Errors are reported through TextErrorHook, and parsing goes on
 * where it can.
 */
#include "text/sgml_builder.h"

#include "text/boxes.h"
#include "text/markup.h"
#include "text/style_sheet.h"
#include "text/text.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

namespace {

// Counts the Parse calls active on this thread across all builders. A member would not do, since
// WriteAsMarkup parses each cell with a new builder and its count would start at zero again.
thread_local u32 g_ParseDepth = 0;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

const char* SkipBlanks(const char* p) {
    while (IsBlank(*p))
        ++p;
    return p;
}

void Report(std::initializer_list<const char*> parts) {
    std::string message;
    for (const char* part : parts)
        message += part ? part : "";
    TextErrorHook(message.c_str());
}

void LowerAscii(QVCCharString& s) {
    for (u32 i = 0; i < s.m_Length; ++i)
        if (s.m_Text[i] >= 'A' && s.m_Text[i] <= 'Z') s.m_Text[i] = static_cast<char>(s.m_Text[i] - 'A' + 'a');
}

// Compares with exact case; it suits section names because ReadSgmlSection lowers them when it
// succeeds.
bool SameName(const QVCCharString& a, const char* b) {
    return std::strcmp(a.Text(), b) == 0;
}

QVCMarkupArgList Args(std::initializer_list<const char*> fields) {
    QVCMarkupArgList list;
    for (const char* field : fields)
        list.Append().m_Text.Assign(field, 0);
    return list;
}

// A tag from its "<" (not a comment): its name and attribute text. The cursor ends after the ">", or at the
// end of the text when the tag is not finished there (the answer is then false).
struct RawTag {
    bool m_Closing = false;
    QVCCharString m_Name;
    const char* m_Attributes = nullptr;
    u32 m_AttributeLength = 0;
};

// For <pic source=a> the name is "pic" and the attribute text "source=a". The first ">" ends the
// tag, also within quotes. m_Attributes points into the source text, so the tag must not outlive
// it.
bool ReadTag(const char*& p, RawTag& tag) {
    ++p;
    tag.m_Closing = *p == '/';
    if (tag.m_Closing) ++p;
    const char* name = p;
    while (*p && *p != '>' && !IsBlank(*p))
        ++p;
    tag.m_Name.Assign(name, 0, static_cast<i32>(p - name));
    p = SkipBlanks(p);
    tag.m_Attributes = p;
    while (*p && *p != '>')
        ++p;
    tag.m_AttributeLength = static_cast<u32>(p - tag.m_Attributes);
    if (*p == 0) return false;
    ++p;
    return true;
}

// From "<!" past the next ">"; false when the text ends first.
bool SkipComment(const char*& p) {
    const char* end = std::strchr(p, '>');
    if (end == nullptr) {
        p += std::strlen(p);
        return false;
    }
    p = end + 1;
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Structure tags

void QuoteTag(QVCSgmlBuilder& b, const char*, const QVCSgmlAttributeList&, const char* content) {
    b.AddChar(0x201C);
    // Parses into the same builder, so the quoted text continues the current line and style and
    // may hold further tags, including another quote.
    b.Parse(content);
    b.AddChar(0x201D);
}

// The next section of a structure, when it has the name.
bool NextSection(const char*& p, const char* wanted, QVCCharString& content) {
    QVCCharString name;
    QVCSgmlAttributeList attributes;
    return ReadSgmlSection(&p, name, attributes, content) && SameName(name, wanted);
}

void FractionTag(QVCSgmlBuilder& b, const char*, const QVCSgmlAttributeList&, const char* content) {
    const char* p = content;
    QVCCharString numerator, denominator;
    if (!NextSection(p, "nu", numerator)) {
        Report({"fraction: <nu> expected in <fr>"});
        return;
    }
    if (!NextSection(p, "de", denominator)) {
        Report({"fraction: <de> expected in <fr>"});
        return;
    }
    // Both parts are still SGML text here; their tags and entities have not been parsed yet.
    b.RunCommand(Args({"over", numerator.Text(), denominator.Text(), "0.075em", "0.2em"}));
}

// A second section of another name than the index is reported and left out.
void RootTag(QVCSgmlBuilder& b, const char*, const QVCSgmlAttributeList&, const char* content) {
    const char* p = content;
    QVCCharString radicand, name, index;
    QVCSgmlAttributeList attributes;
    if (!NextSection(p, "rcd", radicand)) {
        Report({"root: <rcd> expected in <rad>"});
        return;
    }
    if (ReadSgmlSection(&p, name, attributes, index) && !SameName(name, "rdx")) {
        Report({"root: <rdx> expected in <rad>"});
        index.Clear();
    }
    // With no second section, ReadSgmlSection answers 0 but may have put plain text into the
    // index: after the radicand, a bare "3" gives an empty name and the content "3". Testing the
    // name keeps such text out of the root.
    if (!SameName(name, "rdx")) index.Clear();
    b.RunCommand(Args({"root", radicand.Text(), index.Text()}));
}

void MathTag(QVCSgmlBuilder& b, const char* name, const QVCSgmlAttributeList& attributes, const char*) {
    // Passing the tag name makes the attribute required, so a missing one is reported; an empty
    // value is passed over silently.
    const char* source = GetSgmlAttribute(attributes, "source", name);
    if (source == nullptr || source[0] == 0) return;
    b.AddDisplayElement(Args({"bmchar", source}), false, false);
}

void PictureTag(QVCSgmlBuilder& b, const char* name, const QVCSgmlAttributeList& attributes, const char* content) {
    const char* source = GetSgmlAttribute(attributes, "source", name);
    if (source == nullptr || source[0] == 0) return;
    QVCCharString caption, sectionName, section;
    QVCSgmlAttributeList sectionAttributes;
    const char* p = content;
    bool found = false;
    // The first caption is used, and sections of other names are read past. The loop ends at the
    // first thing that is no complete section, such as plain text between sections.
    while (ReadSgmlSection(&p, sectionName, sectionAttributes, section))
        if (!found && SameName(sectionName, "caption")) {
            caption.Move(section);
            found = true;
        }
    // Gap and inner margin of 3 device pixels, no frames.
    b.AddDisplayElement(Args({"figure", source, "", caption.Text(), "3", "3", "0", "0"}), false, true);
}

// Tables: each cell is laid out on its own and written back as markup into the table's content.

void TableError(const char* message) {
    Report({"table: ", message});
}

// The pairs in order, each name followed by its value, separated by commas.
void JoinAttributes(const QVCSgmlAttributeList& attributes, QVCCharString& out) {
    // The attributes width="10" j="r" become width,10,j,r.
    for (u32 i = 0; i < attributes.Count(); ++i) {
        if (i) out.AppendChar(',');
        for (const QVCCharString* s : {&attributes[i].m_Name, &attributes[i].m_Value})
            for (u32 k = 0; k < s->m_Length; ++k)
                if (s->m_Text[k] != '\\') out.AppendChar(s->m_Text[k]); // no escapes into the table's markup
    }
}

// The value passes down from table to row to cell: each level hands its own result on as the
// inherited one, and a j attribute replaces it from there.
u32 JustificationOf(const QVCSgmlAttributeList& attributes, u32 inherited) {
    const char* j = GetSgmlAttribute(attributes, "j", nullptr);
    return j ? ParseJustification(j, 1) : inherited;
}

// Writes each row as \[ cells \| attributes \] and each cell inside it in the same form. One row
// with one cell "A" and j="r" gives \[\[A\|j,r\]\|\], where A stands for the markup of the
// laid-out cell. Empty input is a success that adds nothing, which is how a table without a head
// passes. On false, out holds a half-written row and has to be thrown away.
bool TableRows(QVCSgmlBuilder& b, const char* rows, u32 tableJustification, QVCCharString& out) {
    const char* p = rows;
    QVCCharString rowName, row, cellName, cell;
    QVCSgmlAttributeList rowAttributes, cellAttributes;
    while (ReadSgmlSection(&p, rowName, rowAttributes, row)) {
        if (!SameName(rowName, "row")) {
            TableError("<row> expected in <thead> or <tbody>");
            return false;
        }
        const u32 rowJustification = JustificationOf(rowAttributes, tableJustification);
        out.Append("\\[");
        const char* q = row.Text();
        u32 cells = 0;
        while (ReadSgmlSection(&q, cellName, cellAttributes, cell)) {
            if (!SameName(cellName, "cell")) {
                TableError("<cell> expected in <row>");
                return false;
            }
            ++cells;
            out.Append("\\[");
            b.WriteAsMarkup(cell.Text(), out, JustificationOf(cellAttributes, rowJustification));
            out.Append("\\|");
            JoinAttributes(cellAttributes, out);
            out.Append("\\]");
        }
        if (cells == 0) {
            TableError("row contains no cells");
            return false;
        }
        out.Append("\\|");
        JoinAttributes(rowAttributes, out);
        out.Append("\\]");
    }
    return true;
}

void TableTag(QVCSgmlBuilder& b, const char*, const QVCSgmlAttributeList& attributes, const char* content) {
    const char* width = GetSgmlAttribute(attributes, "width", nullptr);
    const char* border = GetSgmlAttribute(attributes, "border", nullptr);
    const u32 justification = JustificationOf(attributes, 1);
    const char* p = content;
    QVCCharString name, head, body;
    QVCSgmlAttributeList sectionAttributes;
    if (!ReadSgmlSection(&p, name, sectionAttributes, body) || (!SameName(name, "thead") && !SameName(name, "tbody"))) {
        TableError("neither <thead> nor <tbody> found");
        return;
    }
    // The first section is read into body before its kind is known. If it is the head, it moves
    // over and a body must follow; otherwise head stays empty.
    if (SameName(name, "thead")) {
        head.Move(body);
        if (!NextSection(p, "tbody", body)) {
            TableError("<thead> not followed by <tbody>");
            return;
        }
    }
    QVCCharString markup;
    if (!TableRows(b, head.Text(), justification, markup) || !TableRows(b, body.Text(), justification, markup)) return;
    // Indexed by the justification number: a table without a j attribute has 1 and gets "c". The
    // mask keeps the index within the four letters.
    static const char* const kLetters[] = {"l", "c", "r", "f"};
    b.AddDisplayElement(Args({"table", markup.Text(), width ? width : "", border ? border : "", kLetters[justification & 3]}),
                        true, false);
}

// ---------------------------------------------------------------------------------------------------------
// Entity handlers

void SmallFraction(QVCSgmlBuilder& b, const char* name, const QVCSgmlAttributeList&, const char*) {
    // The digits are the fifth and sixth characters of the entity name: frac38 gives "3" over "8".
    const char numerator[2] = {name[4], 0};
    const char denominator[2] = {name[5], 0};
    b.RunCommand(Args({"fr", numerator, denominator}));
}

void GraphicEntity(QVCSgmlBuilder& b, const char* name, const QVCSgmlAttributeList&, const char*) {
    // Arguments of a markup command are text, so the current font size travels as decimal digits.
    const std::string size = std::to_string(b.Style().m_FontDesc.m_Size);
    b.RunCommand(Args({"gg", name, size.c_str()}));
}

// A letter with a combining mark after it.
void MarkedLetter(QVCSgmlBuilder& b, const char* name, const QVCSgmlAttributeList&, const char*) {
    // The first letter of the name is both the base letter and the key to the mark: a and b take a
    // macron below, x a macron above, n a circumflex. The mark follows its letter, as Unicode
    // orders combining characters.
    u16 mark = 0x0331;
    if (name[0] == 'x')
        mark = 0x0304;
    else if (name[0] == 'n')
        mark = 0x0302;
    b.AddChar(static_cast<u8>(name[0]));
    b.AddChar(mark);
}

void Bullet(QVCSgmlBuilder& b, const char*, const QVCSgmlAttributeList&, const char*) {
    b.AddChar(0x2022);
    // U+2003 is an em space, a character of its own that Parse does not merge with blanks in the
    // source as it does with ' '.
    b.AddChar(0x2003);
}

void StackedArrows(QVCSgmlBuilder& b, const char* name, const QVCSgmlAttributeList&, const char*) {
    const bool rightOverLeft = name[0] == 'r';
    b.RunCommand(Args({"over", rightOverLeft ? "&rarr;" : "&larr;", rightOverLeft ? "&larr;" : "&rarr;", "0", "0"}));
}

// "AB" with an arrow above it, smaller, standing on the baseline.
void Vector(QVCSgmlBuilder& b, const char*, const QVCSgmlAttributeList&, const char*) {
    b.PushStyle();
    QVCStyleState& style = b.Style();
    const i32 size = style.m_FontDesc.m_Size;
    // Sizes from 8 up shrink to three quarters, rounded: 12 gives 9.5, cut to 9. Smaller fonts
    // keep their size. The pushed style confines the change to this element.
    if (size >= 8) {
        style.m_FontDesc.SetSize(static_cast<i32>(size * 0.75 + 0.5));
        style.m_FontStale = 1;
    }
    const u32 before = b.GetGlyphCount();
    b.RunCommand(Args({"over", "&rarr;", "AB", "0", "0"}));
    // If the command added nothing, the last glyph is one that stood there before and must not be
    // moved.
    if (b.GetGlyphCount() > before) b.RaiseLastElement();
    b.PopStyle();
}

struct Handler {
    const char* m_Name;
    QVCSgmlHandler m_Handler;
};

// Several handlers read their data from the letters of the name, so a new entry has to fit its
// handler: SmallFraction takes characters five and six, MarkedLetter and StackedArrows the first
// one.
const Handler kEntityHandlers[] = {
    {"frac13", SmallFraction}, {"frac23", SmallFraction}, {"frac15", SmallFraction}, {"frac25", SmallFraction},
    {"frac35", SmallFraction}, {"frac45", SmallFraction}, {"frac16", SmallFraction}, {"frac56", SmallFraction},
    {"frac18", SmallFraction}, {"frac38", SmallFraction}, {"frac58", SmallFraction}, {"frac78", SmallFraction},
    {"sbond", GraphicEntity},  {"dbond", GraphicEntity},  {"tbond", GraphicEntity},  {"rarrlg", GraphicEntity},
    {"rlhalg", GraphicEntity}, {"aubar", MarkedLetter},   {"bubar", MarkedLetter},   {"xbar", MarkedLetter},
    {"ncirc", MarkedLetter},   {"ABvect", Vector},        {"rlarr2", StackedArrows}, {"lrarr2", StackedArrows},
    {"qvbullet", Bullet},
};

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Attributes and tables

QVCSgmlAttribute::QVCSgmlAttribute(const QVCSgmlAttribute& o) {
    m_Name.Assign(o.m_Name.m_Text, 0, static_cast<i32>(o.m_Name.m_Length));
    m_Value.Assign(o.m_Value.m_Text, 0, static_cast<i32>(o.m_Value.m_Length));
}

QVCSgmlAttribute& QVCSgmlAttributeList::Append() {
    m_Items.emplace_back();
    return m_Items.back();
}

QVCSgmlTagTable::Entry::Entry(const char* name, QVCSgmlHandler handler, u32 kind) : m_Handler(handler), m_Kind(kind) {
    m_Name.Assign(name, 0);
}

QVCSgmlTagTable::Entry::Entry(const Entry& o) : m_Handler(o.m_Handler), m_Kind(o.m_Kind) {
    m_Name.Assign(o.m_Name.m_Text, 0, static_cast<i32>(o.m_Name.m_Length));
}

QVCSgmlTagTable::Entry& QVCSgmlTagTable::Entry::operator=(const Entry& o) {
    if (this != &o) {
        m_Name.Assign(o.m_Name.m_Text, 0, static_cast<i32>(o.m_Name.m_Length));
        m_Handler = o.m_Handler;
        m_Kind = o.m_Kind;
    }
    return *this;
}

// Entries may be added at any time, since clearing m_Sorted makes the next Find sort again. Names
// should be unique: both of two equal names are kept, and the sort does not settle which one is
// found. Room grows by 32 entries when the vector is full.
void QVCSgmlTagTable::Add(const char* name, QVCSgmlHandler handler, u32 kind) {
    if (m_Entries.size() == m_Entries.capacity()) m_Entries.reserve(m_Entries.size() + 32);
    m_Entries.emplace_back(name, handler, kind);
    if (m_FoldCase) LowerAscii(m_Entries.back().m_Name);
    m_Sorted = 0;
}

// Sorts on the first search after an Add, then searches by halves. In a case-folding table the key
// is lowered just as Add lowered the names, or the two would not meet. The answer points into the
// vector and holds until the next Add or sort.
const QVCSgmlTagTable::Entry* QVCSgmlTagTable::Find(const char* name) {
    if (!m_Sorted) {
        std::sort(m_Entries.begin(), m_Entries.end(),
                  [](const Entry& a, const Entry& b) { return std::strcmp(a.m_Name.Text(), b.m_Name.Text()) < 0; });
        m_Sorted = 1;
    }
    QVCCharString key;
    key.Assign(name, 0);
    if (m_FoldCase) LowerAscii(key);
    auto it = std::lower_bound(m_Entries.begin(), m_Entries.end(), key.Text(),
                               [](const Entry& e, const char* k) { return std::strcmp(e.m_Name.Text(), k) < 0; });
    return it != m_Entries.end() && std::strcmp(it->m_Name.Text(), key.Text()) == 0 ? &*it : nullptr;
}

u32 FindSgmlEntity(const char* name) {
    // Built once, on the first call, as an index of pointers, so the entity table itself can stay
    // in any order. The comparison is exact in case, as SGML entity names that differ only in case
    // can mean different letters.
    static const std::vector<const QVCSgmlEntity*>* sorted = [] {
        u32 count = 0;
        const QVCSgmlEntity* table = SgmlEntityTable(&count);
        auto* v = new std::vector<const QVCSgmlEntity*>;
        for (u32 i = 0; i < count; ++i)
            v->push_back(&table[i]);
        std::sort(v->begin(), v->end(),
                  [](const QVCSgmlEntity* a, const QVCSgmlEntity* b) { return std::strcmp(a->m_Name, b->m_Name) < 0; });
        return v;
    }();
    auto it = std::lower_bound(sorted->begin(), sorted->end(), name,
                               [](const QVCSgmlEntity* e, const char* k) { return std::strcmp(e->m_Name, k) < 0; });
    return it != sorted->end() && std::strcmp((*it)->m_Name, name) == 0 ? (*it)->m_Code : 0xFFFFFFFFu;
}

// Reads names with bare or quoted values: width="10 cm" border=1 gives two pairs, and the quotes
// let the first value contain a blank. Names are lowered, values kept as written.
void ParseSgmlAttributes(const char* text, QVCSgmlAttributeList& out) {
    out.Clear();
    const char* p = text ? text : "";
    for (;;) {
        p = SkipBlanks(p);
        if (*p == 0) return;
        const char* name = p;
        while (*p && !IsBlank(*p) && *p != '=')
            ++p;
        QVCSgmlAttribute& attribute = out.Append();
        attribute.m_Name.Assign(name, 0, static_cast<i32>(p - name));
        attribute.m_Name.ToLower();
        // Blanks and "=" are skipped alike, so "a = b" and "a b" both give the name a the value b.
        // At the end of the text the value is empty.
        while (IsBlank(*p) || *p == '=')
            ++p;
        const char* value = p;
        if (*p == '"' || *p == '\'') {
            const char quote = *p++;
            value = p;
            while (*p && *p != quote)
                ++p;
            // A missing closing quote lets the value run to the end of the text; the step past the
            // quote is then left out, so that p stays on the terminating zero.
            attribute.m_Value.Assign(value, 0, static_cast<i32>(p - value));
            if (*p) ++p;
        } else {
            while (*p && !IsBlank(*p))
                ++p;
            attribute.m_Value.Assign(value, 0, static_cast<i32>(p - value));
        }
    }
}

// The first of several equal names wins. A non-null tag makes the attribute required and names the
// tag in the message. The answer points into the list and lasts only as long as that entry is
// unchanged.
const char* GetSgmlAttribute(const QVCSgmlAttributeList& attributes, const char* name, const char* tag) {
    for (u32 i = 0; i < attributes.Count(); ++i)
        if (SameName(attributes[i].m_Name, name)) return attributes[i].m_Value.Text();
    if (tag) Report({"'", name, "' attribute required in <", tag, ">"});
    return nullptr;
}

// Reads one element from its opening tag to the matching closing tag, after blanks and comments,
// and answers 1 with its parts filled in. On 0 the cursor has still moved past what was read, and
// name and content may hold leftovers, so callers should look at the answer or the name before
// using them.
u16 ReadSgmlSection(const char** cursor, QVCCharString& name, QVCSgmlAttributeList& attributes,
                    QVCCharString& content) {
    name.Clear();
    attributes.Clear();
    content.Clear();
    const char* p = SkipBlanks(*cursor);
    while (p[0] == '<' && p[1] == '!') {
        SkipComment(p);
        p = SkipBlanks(p);
    }
    // Plain text before the next tag is no section: it lands in content, the name stays empty, and
    // the cursor stops at the "<" or at the end.
    if (*p != '<') {
        const char* start = p;
        while (*p && *p != '<')
            ++p;
        content.Assign(start, 0, static_cast<i32>(p - start));
        *cursor = p;
        return 0;
    }
    RawTag tag;
    const bool complete = ReadTag(p, tag);
    name.Move(tag.m_Name);
    if (complete && tag.m_Closing) {
        Report({"section starts with closing tag '", name.Text(), ">'"});
        *cursor = p;
        return 0;
    }
    if (complete) {
        QVCCharString text;
        text.Assign(tag.m_Attributes, 0, static_cast<i32>(tag.m_AttributeLength));
        ParseSgmlAttributes(text.Text(), attributes);
    }
    // Counts open elements of this section's own name, so one nested in itself is kept whole:
    // <q>a<q>b</q>c</q> goes 1, 2, 1, 0 and gives the content a<q>b</q>c. Tags of other names are
    // copied without being checked for balance.
    u32 depth = 1;
    while (*p) {
        if (*p != '<') {
            const char* start = p;
            while (*p && *p != '<')
                ++p;
            content.Append(start, static_cast<i32>(p - start));
            continue;
        }
        const char* start = p;
        if (p[1] == '!') {
            SkipComment(p);
            // Comments stay in the content and are skipped when that content is parsed in turn.
            content.Append(start, static_cast<i32>(p - start));
            continue;
        }
        if (!ReadTag(p, tag)) break;
        if (tag.m_Name.Compare(name.Text(), 1) == 0) {
            depth = tag.m_Closing ? depth - 1 : depth + 1;
            if (depth == 0) {
                // Handlers and callers compare section names with exact case, so the name is
                // lowered before it is handed out. It stays as written until here, which also
                // keeps the spelling of the source for error messages.
                LowerAscii(name);
                *cursor = p;
                return 1;
            }
        }
        // The tag is written anew from its parts, with one space before the attributes however
        // many blanks stood there. The closing tag that ends the section never gets here.
        content.AppendChar('<');
        if (tag.m_Closing) content.AppendChar('/');
        content.Append(tag.m_Name.Text());
        if (tag.m_AttributeLength) {
            content.AppendChar(' ');
            content.Append(tag.m_Attributes, static_cast<i32>(tag.m_AttributeLength));
        }
        content.AppendChar('>');
    }
    Report({"end of text while looking for '</", name.Text(), ">'"});
    *cursor = p;
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// The builder

QVCSgmlTagTable& QVCSgmlBuilder::GetTagTable() {
    static QVCSgmlTagTable* table = [] {
        // The argument 1 makes tag names match in either letter case; the entity handlers' table
        // is made with 0, because names such as ABvect are told apart by case.
        auto* t = new QVCSgmlTagTable(1);
        t->Add("q", QuoteTag, QVCSgmlTagTable::kSection);
        t->Add("ttable", TableTag, QVCSgmlTagTable::kSection);
        t->Add("fr", FractionTag, QVCSgmlTagTable::kSection);
        t->Add("rad", RootTag, QVCSgmlTagTable::kSection);
        t->Add("math", MathTag, QVCSgmlTagTable::kSection);
        t->Add("pic", PictureTag, QVCSgmlTagTable::kSection);
        return t;
    }();
    return *table;
}

QVCSgmlTagTable& QVCSgmlBuilder::GetEntityHandlers() {
    static QVCSgmlTagTable* table = [] {
        auto* t = new QVCSgmlTagTable(0);
        for (const Handler& h : kEntityHandlers)
            t->Add(h.m_Name, h.m_Handler, QVCSgmlTagTable::kEmpty);
        return t;
    }();
    return *table;
}

// Does nothing here; a derived builder can override it to learn of each tag after Tag has dealt
// with it.
void QVCSgmlBuilder::OnTag(const char*, const char*, u16) {}

QVCTextBuilder* QVCSgmlBuilder::CreateNested(QVCText* target) {
    // Makes a builder of the SGML kind, so that nested text is read as SGML too, and starts it
    // with the current style. Allocation failure gives null, which callers must check.
    auto* nested = new (std::nothrow) QVCSgmlBuilder(target);
    if (nested) nested->CopyStyleFrom(*this);
    return nested;
}

u16 QVCSgmlBuilder::RunCommand(const QVCMarkupArgList& args) {
    const u16 done = MarkupCommands().Dispatch(*this, args);
    if (!done) Report({"SGML element needs the markup command '", args.Name(), "'"});
    return done;
}

void QVCSgmlBuilder::WriteAsMarkup(const char* sgml, QVCCharString& out, u32 justification) {
    QVCText text;
    text.SetDevice(GetDevice());
    {
        std::unique_ptr<QVCTextBuilder> nested(CreateNested(&text));
        if (!nested) return;
        QVCParFormat& format = nested->Style().m_ParFormat;
        // The style copied from the surrounding text brings its indents along; they are cleared so
        // that a cell starts at its own edge, with the justification worked out for it.
        format.m_Justify = justification;
        format.m_LeftIndents.Clear();
        format.m_RightIndents.Clear();
        nested->Parse(sgml);
        nested->TrimTrailingSpaces();
        nested->NewParagraph(0);
    }
    text.Write(out, 2, 0);
}

void QVCSgmlBuilder::AddDisplayElement(const QVCMarkupArgList& args, bool tight, bool italic) {
    // Closes the running paragraph first, so that the display format does not reach back into it.
    NewParagraph(0);
    PushStyle();
    QVCStyleState& style = Style();
    QVCParFormat& format = style.m_ParFormat;
    format.m_MinLine = 0;
    format.m_MaxLine = 0;
    if (tight) {
        format.m_SpaceAbove = 0;
        format.m_SpaceBelow = 0;
    }
    format.m_Justify = 1;
    if (italic) {
        style.m_FontDesc.SetItalic(1);
        style.m_FontStale = 1;
    }
    RunCommand(args);
    // The element's paragraph is ended while its style is still in force; popping first would
    // finish it with the format of the surrounding text.
    NewParagraph(0);
    PopStyle();
}

void QVCSgmlBuilder::RaiseLastElement() {
    if (m_Glyphs.empty()) return;
    // Turns the depth below the baseline into height: a block of height 10 and depth 3 gets 13 and
    // 0. Glyphs of other kinds are left alone.
    if (auto* block = dynamic_cast<QVCTextBlockGlyph*>(m_Glyphs.back().Get())) {
        block->m_Height += block->m_Depth;
        block->m_Depth = 0;
    }
}

void QVCSgmlBuilder::Tag(const char*& p) {
    const char* start = p;
    if (p[1] == '!') {
        if (!SkipComment(p)) Report({"end of text inside an SGML comment"});
        return;
    }
    RawTag tag;
    if (!ReadTag(p, tag)) {
        Report({"end of text inside the SGML tag <", tag.m_Closing ? "/" : "", tag.m_Name.Text()});
        return;
    }
    QVCCharString attributeText;
    attributeText.Assign(tag.m_Attributes, 0, static_cast<i32>(tag.m_AttributeLength));
    const char* name = tag.m_Name.Text();
    // Handlers come before the style sheet, so a style that shares its name with a handled tag is
    // not reached.
    const QVCSgmlTagTable::Entry* entry = GetTagTable().Find(name);
    const QVCStyle* style = nullptr;
    if (entry && entry->m_Kind == QVCSgmlTagTable::kSection) {
        // Only the opening tag has been read so far, so the section is read again from its "<". If
        // it is complete, its handler runs; either way parsing resumes after the furthest point
        // read, which for an unclosed section is the end of the text.
        const char* cursor = start;
        QVCCharString section, content;
        QVCSgmlAttributeList attributes;
        if (ReadSgmlSection(&cursor, section, attributes, content))
            entry->m_Handler(*this, section.Text(), attributes, content.Text());
        if (cursor > p) p = cursor;
    } else if (entry) {
        if (tag.m_Closing) {
            Report({"illegal closing tag </", name, ">"});
        } else {
            QVCSgmlAttributeList attributes;
            ParseSgmlAttributes(attributeText.Text(), attributes);
            entry->m_Handler(*this, name, attributes, "");
        }
    } else if (CurrentStyleSheet() && (style = FindStyle(CurrentStyleSheet(), name)) != nullptr) {
        if (!tag.m_Closing) {
            if (style->m_NewParagraph) NewParagraph(0);
            if (m_Current + 1 >= kMaxStyles) {
                // With the style stack full the opening tag is counted instead of pushed. Closing
                // tags use up that count first: after two lost openings, the next two closings pop
                // nothing and the third pops a real style, so outer styles stay in force.
                ++m_LostStyles;
            } else {
                PushStyle();
                ApplyStyle(style, this);
            }
        } else {
            if (style->m_NewParagraph) {
                // The paragraph is finished before the style is popped, so it keeps the format it
                // was written in.
                TrimTrailingSpaces();
                NewParagraph(0);
            }
            if (m_LostStyles)
                --m_LostStyles;
            else
                PopStyle();
        }
    } else {
        Report({"undefined SGML tag <", name, ">"});
    }
    // Called for undefined tags and stray closing tags as well, but not for comments or tags cut
    // off by the end of the text, which return earlier. The last argument is 1 for an opening tag.
    OnTag(name, attributeText.Text(), tag.m_Closing ? 0 : 1);
}

void QVCSgmlBuilder::Entity(const char*& p) {
    ++p;
    const char* start = p;
    while (IsAlnum(*p))
        ++p;
    QVCCharString name;
    name.Assign(start, 0, static_cast<i32>(p - start));
    // The semicolon is optional: any character other than a letter or digit ends the name, and
    // only a semicolon is swallowed with it.
    if (*p == ';') ++p;
    // An "&" with no name after it, as in "a & b", stands for itself.
    if (name.m_Length == 0) {
        AddChar('&');
        return;
    }
    // Handlers are asked first, so they cover characters that need more than one code or a markup
    // command, and they take precedence over an entity of the same name.
    if (const QVCSgmlTagTable::Entry* handler = GetEntityHandlers().Find(name.Text())) {
        static const QVCSgmlAttributeList none;
        handler->m_Handler(*this, name.Text(), none, "");
        return;
    }
    const u32 code = FindSgmlEntity(name.Text());
    if (code != 0xFFFFFFFFu)
        AddChar(static_cast<u16>(code));
    else
        Report({"unknown SGML entity reference '", name.Text(), "'"});
}

void QVCSgmlBuilder::Parse(const char* text) {
    if (text == nullptr) return;
    // Handlers call Parse again for their content, so deeply nested input would otherwise use up
    // the stack. A text beyond the limit is reported and left out, while the outer ones continue.
    if (g_ParseDepth >= kMaxNesting) {
        Report({"SGML texts nested too deeply"});
        return;
    }
    ++g_ParseDepth;
    const char* p = text;
    while (*p) {
        const char c = *p;
        if (c == '<') {
            Tag(p);
        } else if (c == '&') {
            Entity(p);
        } else if (IsBlank(c)) {
            ++p;
            if (GetGlyphCount()) {
                // Earlier spaces are removed before one is added, so a run of blanks and line ends
                // leaves a single space. Blanks before the first glyph leave none.
                TrimTrailingSpaces();
                AddChar(' ');
            }
        } else {
            ++p;
            const u8 byte = static_cast<u8>(c);
            // Control characters and bytes above 0x7F are dropped; other characters have to be
            // written as entities.
            if (byte >= 0x21 && byte <= 0x7F) AddChar(byte);
        }
    }
    --g_ParseDepth;
}
