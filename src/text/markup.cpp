/*
 * Turns backslash markup into calls on a text builder. Parse walks the bytes, sends plain
 * characters to the builder and passes commands to Command, which splits the fields and has the
 * process-wide table dispatch them. Dispatch finds the entry by name, lays the given fields over
 * the defaults of its spec, converts them by type and runs the handler. Handlers may read further
 * texts through nested builders, so Parse can be re-entered. The raw-byte flag belongs to the
 * style; m_Raw is a copy to be refreshed after the style may have changed.
 */
#include "text/markup.h"

#include "foundation/saturating.h"
#include "text/text.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Counts the Parse calls in progress on this thread over all builders, because a nested builder
// has members of its own and cannot see how deep its callers are.
thread_local u32 g_ParseDepth = 0;

// The length is needed because the quoted bytes may lack a final zero: Parse hands in a two-byte
// escape without one.
void ReportQuoted(const char* message, const char* quoted, u32 length) {
    QVCCharString text;
    text.Append(message);
    text.AppendChar('\'');
    text.Append(quoted, static_cast<i32>(length));
    text.AppendChar('\'');
    TextErrorHook(text.Text());
}

u32 TypeOfLetter(char c) {
    switch (c) {
    case 's': return QVCMarkupArg::kString;
    case 't': return QVCMarkupArg::kText;
    case 'i': return QVCMarkupArg::kInteger;
    case 'x': return QVCMarkupArg::kHorizontal;
    case 'y': return QVCMarkupArg::kVertical;
    case 'b': return QVCMarkupArg::kBoolean;
    case 'c': return QVCMarkupArg::kColour;
    default: return QVCMarkupArg::kUntyped;
    }
}

// Decimal digits after an optional '-', clamped to the 32-bit range.
i32 ReadInteger(const char*& p) {
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    i64 value = 0;
    while (*p >= '0' && *p <= '9') {
        // Digits stop being added once the value passes 2147483648, so a long run cannot overflow
        // the i64: 99999999999 stays at 9999999999 and is then clamped to 2147483647.
        if (value <= i64(INT_MAX) + 1) value = value * 10 + (*p - '0');
        ++p;
    }
    if (negative) value = -value;
    return ClampToI32(value);
}

// Up to three integers separated by commas; answers how many were read.
u32 ReadIntegers(const char* p, i32* out) {
    while (*p == ' ' || *p == '\t')
        ++p;
    u32 count = 0;
    while (count < 3 && (*p == '-' || (*p >= '0' && *p <= '9'))) {
        out[count++] = ReadInteger(p);
        while (*p && *p != ',')
            ++p;
        if (*p != ',') break;
        ++p;
    }
    return count;
}

struct NamedColour {
    const char* m_Name;
    int m_Standard;
};
constexpr NamedColour kColourNames[] = {{"black", 0}, {"white", 7}, {"red", 3},  {"green", 5},
                                        {"blue", 6},  {"yellow", 1}, {"cyan", 4}, {"magenta", 2}};

int HexDigit(u8 c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    return -1;
}

} // namespace

QVCMarkupArg::QVCMarkupArg(const QVCMarkupArg& o)
    : m_Number(o.m_Number), m_Dimension(o.m_Dimension), m_Colour(o.m_Colour), m_Type(o.m_Type) {
    m_Text.Assign(o.m_Text.m_Text, 0, static_cast<i32>(o.m_Text.m_Length));
}

QVCMarkupArg& QVCMarkupArg::operator=(const QVCMarkupArg& o) {
    if (this != &o) {
        m_Text.Assign(o.m_Text.m_Text, 0, static_cast<i32>(o.m_Text.m_Length));
        m_Number = o.m_Number;
        m_Dimension = o.m_Dimension;
        m_Colour = o.m_Colour;
        m_Type = o.m_Type;
    }
    return *this;
}

const QVCMarkupArg& QVCMarkupArgList::operator[](u32 index) const {
    // MergeArguments depends on this: fields missing from a short command read as empty, which
    // leaves the defaults in place.
    static const QVCMarkupArg empty;
    return index < m_Items.size() ? m_Items[index] : empty;
}

QVCMarkupArg& QVCMarkupArgList::Append() {
    m_Items.emplace_back();
    return m_Items.back();
}

const char* QVCMarkupArgList::Split(const char* text, bool typed) {
    m_Items.clear();
    const char* p = text;
    const char* start = p;
    // The caller has already passed the opening "\[", so the "\]" that brings the count to 0 ends
    // this command. Separators of inner commands stay in the field's text.
    u32 depth = 1;
    auto endField = [&](const char* end) {
        QVCMarkupArg& arg = Append();
        const char* from = start;
        // The field has just been appended, so a size above 1 means it is not the name. "h\|y12"
        // gives the name "h" and a vertical field with the text "12".
        if (typed && m_Items.size() > 1 && from < end) {
            arg.m_Type = TypeOfLetter(*from);
            if (arg.m_Type != QVCMarkupArg::kUntyped) ++from;
        }
        arg.m_Text.Assign(from, 0, static_cast<i32>(end - from));
    };
    while (*p) {
        if (p[0] != '\\') {
            ++p;
            continue;
        }
        const char c = p[1];
        if (c == 0) {
            ++p;
            break;
        }
        if (c == '[') {
            ++depth;
        } else if (c == ']') {
            if (--depth == 0) {
                endField(p);
                return p + 2;
            }
        } else if (c == '|' && depth == 1) {
            endField(p);
            start = p + 2;
        }
        // Both bytes are skipped at once, so the second backslash of "\\" cannot start an escape:
        // in "\\]" the bracket is plain text.
        p += 2;
    }
    // Without a closing "\]" the rest of the text becomes the last field, and the answer points at
    // the final zero.
    endField(p);
    return p;
}

void QVCMarkupCommandTable::AddCommand(const char* spec, QVCMarkupHandler handler) {
    if (spec == nullptr || handler == nullptr) return;
    if (m_Entries.size() == m_Entries.capacity()) m_Entries.reserve(m_Entries.size() + 32);
    Entry entry;
    entry.m_Spec.Split(spec, true);
    entry.m_Handler = handler;
    m_Entries.push_back(std::move(entry));
    // The new entry stands at the end, so the next Dispatch has to sort before its binary search.
    m_Sorted = 0;
}

u16 QVCMarkupCommandTable::Dispatch(QVCTextBuilder& builder, const QVCMarkupArgList& given) {
    if (!m_Sorted) {
        std::stable_sort(m_Entries.begin(), m_Entries.end(), [](const Entry& a, const Entry& b) {
            return a.m_Spec[0].m_Text.Compare(b.m_Spec.Name(), 0) < 0;
        });
        m_Sorted = 1;
    }
    const char* name = given.Name();
    u32 low = 0, n = static_cast<u32>(m_Entries.size());
    // The range still to search is [low, low + n). order is negative when the wanted name sorts
    // before the middle entry. With low 0 and n 5 the middle is 2; a later name continues at low 3
    // with n 2.
    while (n > 0) {
        const u32 mid = n / 2;
        const i32 order = -m_Entries[low + mid].m_Spec[0].m_Text.Compare(name, 0);
        if (order == 0) {
            const Entry& entry = m_Entries[low + mid];
            // The handler gets a merged copy, so the defaults in the table survive the call.
            QVCMarkupArgList merged;
            MergeArguments(builder, entry.m_Spec, given, merged);
            entry.m_Handler(builder, merged);
            return 1;
        }
        if (order < 0) {
            n = mid;
        } else {
            low = low + mid + 1;
            n = n - mid - 1;
        }
    }
    return 0;
}

QVCMarkupCommandTable& MarkupCommands() {
    // Built on first use and not deleted, so it stays usable while other statics are destroyed.
    // Registration functions must use the table they are handed: calling MarkupCommands from
    // inside this initialiser would re-enter it, which is undefined.
    static QVCMarkupCommandTable* table = [] {
        auto* t = new QVCMarkupCommandTable;
        RegisterTextCommands(*t);
        return t;
    }();
    return *table;
}

// The spec decides the number and types of the fields; surplus given fields are ignored. An empty
// given field keeps the default: "\[drop\|A\|\|1\]" yields A, the default 2, and 1.
void MergeArguments(QVCTextBuilder& builder, const QVCMarkupArgList& spec, const QVCMarkupArgList& given,
                    QVCMarkupArgList& out) {
    out = spec;
    for (u32 i = 0; i < out.Count(); ++i) {
        QVCMarkupArg& arg = out.Item(i);
        const QVCMarkupArg& field = given[i];
        if (field.m_Text.m_Length) arg.m_Text.Assign(field.m_Text.m_Text, 0, static_cast<i32>(field.m_Text.m_Length));
        ConvertArgument(builder, arg);
    }
}

void ConvertArgument(QVCTextBuilder& builder, QVCMarkupArg& arg) {
    arg.m_Number = 0;
    const char* text = arg.m_Text.Text();
    switch (arg.m_Type) {
    case QVCMarkupArg::kInteger:
    case QVCMarkupArg::kBoolean:
    case QVCMarkupArg::kColour: {
        i32 values[3] = {};
        const u32 count = ReadIntegers(text, values);
        if (count) arg.m_Number = values[0];
        if (arg.m_Type == QVCMarkupArg::kBoolean) {
            if (arg.m_Number) arg.m_Number = 1;
        } else if (arg.m_Type == QVCMarkupArg::kColour) {
            // One number packs the three components: 16711680 is 0xFF0000 and gives 255, 0, 0.
            if (count == 1) {
                const u32 v = static_cast<u32>(values[0]);
                arg.m_Colour = QVCColour(u8(v >> 16), u8(v >> 8), u8(v));
            } else if (count == 3) {
                arg.m_Colour = QVCColour(u8(values[0]), u8(values[1]), u8(values[2]));
            } else {
                // Reached with no number or with two. The default colour is set first because
                // ColourByName leaves its output untouched when the name is unknown.
                arg.m_Colour = QVCColour();
                ColourByName(text, arg.m_Colour);
            }
        }
        break;
    }
    case QVCMarkupArg::kHorizontal:
    case QVCMarkupArg::kVertical:
        arg.m_Dimension = 0;
        ParseDimension(&arg.m_Dimension, text, arg.m_Type == QVCMarkupArg::kHorizontal ? kUnitXp : kUnitYp,
                       builder.GetDevice(), builder.Style().GetFont());
        break;
    default: break;
    }
}

bool ColourByName(const char* name, QVCColour& out) {
    for (const NamedColour& c : kColourNames)
        if (std::strcmp(name ? name : "", c.m_Name) == 0) {
            out = QVCColour(c.m_Standard);
            return true;
        }
    return false;
}

// The first character decides, so "r", "Right" and "2" all give 2; null or empty text gives the
// default.
u32 ParseJustification(const char* text, u32 defaultValue) {
    switch (text ? text[0] : 0) {
    case '0': case 'l': case 'L': return 0;
    case '1': case 'c': case 'C': return 1;
    case '2': case 'r': case 'R': return 2;
    case '3': case 'f': case 'F': return 3;
    default: return defaultValue;
    }
}

// ---------------------------------------------------------------------------------------------------------
// The reader

void QVCMarkupBuilder::Char(u8 c) {
    if (m_Raw) {
        const char byte[2] = {static_cast<char>(c), 0};
        AddByteChar(byte);
    } else {
        AddChar(c);
    }
}

void QVCMarkupBuilder::Command(const char*& p) {
    QVCMarkupArgList fields;
    p = fields.Split(p, false);
    if (!MarkupCommands().Dispatch(*this, fields))
        ReportQuoted("text markup error: unrecognised command ", fields.Name(), fields[0].m_Text.m_Length);
    // The handler may have changed bit 0 of the style flags.
    m_Raw = static_cast<u16>(Style().m_Flags & 1);
}

void QVCMarkupBuilder::HexChars(const char*& p) {
    u32 code = 0, digits = 0;
    while (*p) {
        if (p[0] == '\\' && p[1] == ')') {
            p += 2;
            break;
        }
        const int d = HexDigit(static_cast<u8>(*p++));
        // Other bytes are passed over without ending the group, so "0041 0042" gives two
        // characters, 0x41 and 0x42.
        if (d < 0) continue;
        code = code * 16 + static_cast<u32>(d);
        if (++digits == 4) {
            AddChar(static_cast<u16>(code));
            code = 0;
            digits = 0;
        }
    }
    if (digits) AddChar(static_cast<u16>(code));
}

void QVCMarkupBuilder::Parse(const char* text) {
    if (text == nullptr) return;
    if (g_ParseDepth >= kMaxNesting) {
        TextErrorHook("text markup error: texts nested too deeply");
        return;
    }
    ++g_ParseDepth;
    m_Raw = static_cast<u16>(Style().m_Flags & 1);
    const char* p = text;
    while (*p) {
        const u8 c = static_cast<u8>(*p);
        if (c != '\\') {
            ++p;
            // Control characters other than a line feed are dropped, so a carriage return and line
            // feed make one new paragraph.
            if (c >= 0x20)
                Char(c);
            else if (c == '\n')
                NewParagraph(1);
            continue;
        }
        const u8 e = static_cast<u8>(p[1]);
        if (e == 0) { // a backslash at the end stands for itself
            Char('\\');
            ++p;
            continue;
        }
        p += 2;
        switch (e) {
        case '[': Command(p); break;
        case '{':
            // At the limit the group is counted instead of pushed. Lost groups are the innermost
            // ones, so "\}" uses up that count first; otherwise it would pop the style of an outer
            // group that is still open.
            if (m_Current + 1 >= kMaxGroups)
                ++m_LostGroups;
            else
                PushStyle();
            break;
        case '}':
            if (m_LostGroups)
                --m_LostGroups;
            else if (!PopStyle())
                TextErrorHook("text markup error: too many '\\}' (pop) commands");
            m_Raw = static_cast<u16>(Style().m_Flags & 1);
            break;
        case '(': HexChars(p); break;
        case '\\': Char('\\'); break;
        case '\r':
        case '\n':
        case ' ':
        case '\t':
            if (e == ' ' || e == '\t')
                while (*p == ' ' || *p == '\t')
                    ++p;
            // "\\" before a carriage return or blanks joins the next line too.
            if (e != '\n' && *p == '\n') ++p;
            break;
        default: {
            const char escape[2] = {'\\', static_cast<char>(e)};
            ReportQuoted("text markup error: unrecognised escape sequence ", escape, 2);
            break;
        }
        }
    }
    --g_ParseDepth;
}

QVCTextBuilder* QVCMarkupBuilder::CreateNested(QVCText* target) {
    auto* nested = new (std::nothrow) QVCMarkupBuilder(target);
    // The nested builder starts in the current style, raw flag included, but its count of lost
    // groups starts at 0.
    if (nested) nested->CopyStyleFrom(*this);
    return nested;
}
