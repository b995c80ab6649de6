/*
 * Dialog descriptions are turned from text into a DialogTemplate, from there into a compact byte
 * form, and from the bytes back into a DialogTemplate. The text compiler works line by line: it
 * cuts a line into tokens, takes the first as the statement and looks up control kinds and flags
 * in constant tables. The byte writer and the parser must visit the same fields in the same order,
 * so a change to one needs the same change in the other. Compiler and parser both fill a local
 * template and move it out at the end, which leaves the caller's object untouched on failure.
 */
#include "platform/dialogs/dialog_template.h"

#include "platform/dialogs/dialog_codes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace plat {

namespace {

struct Token {
    std::string text;
    // Keeps a control's text apart from a keyword: "HIDDEN" in quotes is a label, HIDDEN without
    // them is a flag.
    bool quoted = false;
};

// Cuts a line at blanks, tabs and carriage returns; the last matter because getline leaves them on
// lines that end in CR LF. On false, why holds the reason and out may already hold the earlier
// tokens.
bool Tokenise(const std::string& line, std::vector<Token>* out, std::string* why) {
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        Token t;
        if (c == '"') {
            t.quoted = true;
            // The loop has no end condition because running off the line is an error here. It
            // stops on the closing quote, which is stepped over after the loop, so an empty text
            // still yields a token.
            for (++i;; ++i) {
                if (i >= line.size()) {
                    *why = "a text has no closing quote";
                    return false;
                }
                if (line[i] == '"') break;
                if (line[i] == '\\') {
                    if (++i >= line.size()) {
                        *why = "a backslash ends the line";
                        return false;
                    }
                    const char e = line[i];
                    if (e == 'n') t.text += '\n';
                    else if (e == '"' || e == '\\') t.text += e;
                    else {
                        *why = std::string("unknown escape \\") + e;
                        return false;
                    }
                } else {
                    t.text += line[i];
                }
            }
            ++i;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') t.text += line[i++];
        }
        out->push_back(std::move(t));
    }
    return true;
}

// Accepts a whole decimal number in the i16 range and writes out only then. "40x" fails because
// strtol stops at the x, and "32768" fails the range check.
bool Number(const Token& t, i16* out) {
    if (t.quoted || t.text.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(t.text.c_str(), &end, 10);
    if (*end != '\0' || v < -32768 || v > 32767) return false;
    *out = static_cast<i16>(v);
    return true;
}

struct Kind {
    const char* name;
    const char* className;
    u32 style;
};
// Several statements share one window class and differ only in the type bits. The static texts
// carry WS_GROUP already, so each starts a new group without the GROUP flag.
constexpr Kind kKinds[] = {
    {"PUSHBUTTON", "BUTTON", BS_PUSHBUTTON | WS_TABSTOP},
    {"DEFPUSHBUTTON", "BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"CHECKBOX", "BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP},
    {"GROUPBOX", "BUTTON", BS_GROUPBOX},
    {"LTEXT", "STATIC", SS_LEFT | WS_GROUP},
    {"CTEXT", "STATIC", SS_CENTER | WS_GROUP},
    {"RTEXT", "STATIC", SS_RIGHT | WS_GROUP},
    {"EDITTEXT", "EDIT", ES_LEFT | WS_BORDER | WS_TABSTOP},
    {"LISTBOX", "LISTBOX", LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP},
};

// The clear bits are removed before the set bits are added, so one flag can swap styles. Flags
// apply after the kind's own style, which lets NOTABSTOP take away the WS_TABSTOP a PUSHBUTTON
// starts with.
struct Flag {
    const char* name;
    u32 set;
    u32 clear;
};
constexpr Flag kItemFlags[] = {
    {"MULTILINE", ES_MULTILINE, 0},   {"READONLY", ES_READONLY, 0}, {"VSCROLL", WS_VSCROLL, 0},
    {"BORDER", WS_BORDER, 0},         {"HIDDEN", 0, WS_VISIBLE},    {"DISABLED", WS_DISABLED, 0},
    {"TABSTOP", WS_TABSTOP, 0},       {"NOTABSTOP", 0, WS_TABSTOP}, {"GROUP", WS_GROUP, 0},
    {"AUTOHSCROLL", ES_AUTOHSCROLL, 0}, {"NOTIFY", LBS_NOTIFY, 0},
};
constexpr Flag kDialogFlags[] = {
    {"CAPTION", WS_CAPTION, 0},
    {"SYSMENU", WS_SYSMENU, 0},
    {"MODALFRAME", DS_MODALFRAME, 0},
    {"CHILD", WS_CHILD, WS_POPUP},
};

template <size_t N>
const Flag* FindFlag(const Flag (&flags)[N], const std::string& name) {
    for (const Flag& f : flags)
        if (name == f.name) return &f;
    return nullptr;
}

// Little-endian writing and bounded reading.
void Put16(std::vector<u8>& out, u32 v) {
    out.push_back(static_cast<u8>(v));
    out.push_back(static_cast<u8>(v >> 8));
}
void Put32(std::vector<u8>& out, u32 v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
// Writes a 16-bit byte count and then the bytes without a terminator. Longer strings are cut to
// 65535 bytes so that the count matches what follows and the reader stays in step.
void PutString(std::vector<u8>& out, const std::string& s) {
    const size_t n = s.size() > 0xFFFF ? 0xFFFF : s.size();
    Put16(out, static_cast<u32>(n));
    out.insert(out.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
}

// Reads from the caller's buffer without copying it, so the buffer must outlive the reader and any
// pointer from Take. m_Pos never exceeds m_Size.
class Reader {
public:
    Reader(const u8* data, u32 size) : m_Data(data), m_Size(size) {}
    bool Take(u32 n, const u8** at) {
        // Comparing with the bytes left avoids a sum that could wrap. With size 10 and position 8,
        // a request for 4 exceeds the 2 left and is refused without moving.
        if (n > m_Size - m_Pos) return false;
        *at = m_Data + m_Pos;
        m_Pos += n;
        return true;
    }
    bool U16(u16* v) {
        const u8* p;
        if (!Take(2, &p)) return false;
        *v = static_cast<u16>(p[0] | (p[1] << 8));
        return true;
    }
    bool I16(i16* v) {
        u16 u;
        if (!U16(&u)) return false;
        *v = static_cast<i16>(u);
        return true;
    }
    bool U32(u32* v) {
        u16 lo, hi;
        if (!U16(&lo) || !U16(&hi)) return false;
        *v = lo | (static_cast<u32>(hi) << 16);
        return true;
    }
    bool String(std::string* s) {
        u16 n;
        const u8* p;
        if (!U16(&n) || !Take(n, &p)) return false;
        s->assign(reinterpret_cast<const char*>(p), n);
        return true;
    }

private:
    const u8* m_Data;
    u32 m_Size;
    u32 m_Pos = 0;
};

} // namespace

bool CompileDialogText(const std::string& text, DialogTemplate* out, std::string* error) {
    DialogTemplate d;
    // DS_SETFONT is set even when no FONT line follows; face and size then keep the defaults of
    // DialogTemplate.
    d.style = WS_POPUP | DS_SETFONT;
    bool sized = false;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::vector<Token> t;
        std::string why;
        // Always answers false, so a caller can report and leave in one statement. The line number
        // counts blank and comment lines too.
        auto fail = [&](const std::string& reason) {
            if (error) *error = "line " + std::to_string(number) + ": " + reason;
            return false;
        };
        if (!Tokenise(line, &t, &why)) return fail(why);
        // An unquoted token has at least one character, so reading text[0] is valid once t is
        // known not to be empty.
        if (t.empty() || (!t[0].quoted && t[0].text[0] == '#')) continue;
        const std::string& word = t[0].text;
        if (word == "DIALOG") {
            if (sized) return fail("a second DIALOG line");
            if (t.size() != 3 || !Number(t[1], &d.cx) || !Number(t[2], &d.cy) || d.cx <= 0 || d.cy <= 0)
                return fail("expected DIALOG <cx> <cy>");
            sized = true;
            continue;
        }
        if (!sized) return fail("the description must start with DIALOG <cx> <cy>");
        if (word == "STYLE") {
            for (size_t i = 1; i < t.size(); ++i) {
                const Flag* f = FindFlag(kDialogFlags, t[i].text);
                if (!f || t[i].quoted) return fail("unknown dialog style " + t[i].text);
                // CHILD turns the initial WS_POPUP into WS_CHILD here. Flags from several STYLE
                // lines add up.
                d.style = (d.style & ~f->clear) | f->set;
            }
        } else if (word == "CAPTION") {
            if (t.size() != 2 || !t[1].quoted) return fail("expected CAPTION \"<text>\"");
            d.caption = t[1].text;
        } else if (word == "FONT") {
            i16 points = 0;
            if (t.size() != 3 || !Number(t[1], &points) || points <= 0 || !t[2].quoted)
                return fail("expected FONT <points> \"<face>\"");
            if (points > kMaxDialogPoints)
                return fail("a font of more than " + std::to_string(kMaxDialogPoints) + " points");
            d.pointSize = static_cast<u16>(points);
            d.faceName = t[2].text;
        } else {
            const Kind* kind = nullptr;
            for (const Kind& k : kKinds)
                if (word == k.name) kind = &k;
            if (!kind) return fail("unknown statement " + word);
            DialogItemTemplate item;
            i16 id = 0;
            // The size test comes first and protects the indexes up to t[5]. Unlike on the DIALOG
            // line, negative numbers pass.
            if (t.size() < 6 || !Number(t[1], &id) || !Number(t[2], &item.x) || !Number(t[3], &item.y) ||
                !Number(t[4], &item.cx) || !Number(t[5], &item.cy))
                return fail("expected " + word + " <id> <x> <y> <cx> <cy>");
            // An id of -1 is stored as 65535.
            item.id = static_cast<u16>(id);
            item.className = kind->className;
            item.style = WS_CHILD | WS_VISIBLE | kind->style;
            // Text and flags may come in any order after the numbers; of several quoted texts the
            // last one stays.
            for (size_t i = 6; i < t.size(); ++i) {
                if (t[i].quoted) {
                    item.text = t[i].text;
                    continue;
                }
                const Flag* f = FindFlag(kItemFlags, t[i].text);
                if (!f) return fail("unknown control flag " + t[i].text);
                item.style = (item.style & ~f->clear) | f->set;
            }
            // The parser refuses more items than this, so the limit keeps a compiled template
            // readable after writing.
            if (d.items.size() >= kMaxDialogItems) return fail("too many controls");
            d.items.push_back(std::move(item));
        }
    }
    if (!sized) {
        if (error) *error = "no DIALOG line";
        return false;
    }
    *out = std::move(d);
    return true;
}

// Without strings and items the result is 30 bytes: 4 magic, 2 version, 8 styles, 8 position and
// size, 2 points, two empty string counts of 2 each and 2 for the item count. Each item adds 22
// bytes plus its strings.
std::vector<u8> WriteDialogTemplate(const DialogTemplate& d) {
    std::vector<u8> out = {'Q', 'D', 'L', 'G'};
    Put16(out, 1);
    Put32(out, d.style);
    Put32(out, d.exStyle);
    for (i16 v : {d.x, d.y, d.cx, d.cy}) Put16(out, static_cast<u16>(v));
    Put16(out, d.pointSize);
    PutString(out, d.faceName);
    PutString(out, d.caption);
    // Items beyond the limit are left out, and the count written is the reduced one.
    const size_t n = d.items.size() > kMaxDialogItems ? kMaxDialogItems : d.items.size();
    Put16(out, static_cast<u32>(n));
    for (size_t i = 0; i < n; ++i) {
        const DialogItemTemplate& it = d.items[i];
        Put32(out, it.style);
        Put32(out, it.exStyle);
        for (i16 v : {it.x, it.y, it.cx, it.cy}) Put16(out, static_cast<u16>(v));
        Put16(out, it.id);
        PutString(out, it.className);
        PutString(out, it.text);
    }
    return out;
}

// Answers false for null pointers, a wrong magic or version, too many items or data that ends
// early. Bytes after the last item are ignored.
bool ParseDialogTemplate(const void* data, u32 size, DialogTemplate* out) {
    if (data == nullptr || out == nullptr) return false;
    Reader r(static_cast<const u8*>(data), size);
    const u8* magic;
    u16 version = 0, count = 0;
    DialogTemplate d;
    if (!r.Take(4, &magic) || std::memcmp(magic, "QDLG", 4) != 0 || !r.U16(&version) || version != 1)
        return false;
    // The reads run left to right and stop at the first failure, so their order is the byte layout
    // itself.
    if (!r.U32(&d.style) || !r.U32(&d.exStyle) || !r.I16(&d.x) || !r.I16(&d.y) || !r.I16(&d.cx) ||
        !r.I16(&d.cy) || !r.U16(&d.pointSize) || !r.String(&d.faceName) || !r.String(&d.caption) ||
        !r.U16(&count) || count > kMaxDialogItems)
        return false;
    // Too large a font size is lowered here, while the text compiler rejects it; the writer stores
    // the size unchecked.
    d.pointSize = std::min(d.pointSize, kMaxDialogPoints);
    // The count was checked against kMaxDialogItems above, which bounds this allocation whatever
    // the data says.
    d.items.resize(count);
    for (DialogItemTemplate& it : d.items)
        if (!r.U32(&it.style) || !r.U32(&it.exStyle) || !r.I16(&it.x) || !r.I16(&it.y) || !r.I16(&it.cx) ||
            !r.I16(&it.cy) || !r.U16(&it.id) || !r.String(&it.className) || !r.String(&it.text))
            return false;
    *out = std::move(d);
    return true;
}

} // namespace plat
