/*
 * Lists directory entries through the platform's find calls and matches names with a small
 * wildcard matcher that ignores case. A plain search hands the whole path to the system; a
 * recursive one lists everything in a folder, applies the pattern itself and gives subfolders to a
 * child finder of the same class. FindFirst must precede FindNext, since it sets the flag that
 * makes ReadEntry open the search. While a child lives, names and attributes come from it.
 */
#include "foundation/file_finder.h"

#include <cstring>
#include <new>

#include "foundation/text.h"

namespace {

u8 Fold(char c) { return CharToLower(static_cast<u8>(c)); }

// Matches one bracketed set at *p (just after "["); advances p past it. Answers -1 for a malformed set.
int MatchSet(const char*& p, char c) {
    bool negate = false;
    if (*p == '!' || *p == '^') {
        negate = true;
        ++p;
    }
    bool matched = false;
    bool first = true;
    // A "]" in first place is an ordinary member, so "[]a]" holds "]" and "a".
    while (*p && (*p != ']' || first)) {
        first = false;
        char lo = *p++;
        if (lo == '\\' && *p) lo = *p++;
        char hi = lo;
        // A "-" right before the closing bracket is literal: "[a-c]" is a range, "[a-]" holds "a"
        // and "-".
        if (*p == '-' && p[1] && p[1] != ']') {
            ++p;
            hi = *p++;
            if (hi == '\\' && *p) hi = *p++;
        }
        if (Fold(c) >= Fold(lo) && Fold(c) <= Fold(hi)) matched = true;
    }
    if (*p != ']') return -1;
    ++p;
    return matched != negate;
}

bool Match(const char* name, const char* p) {
    for (; *p; ++p) {
        switch (*p) {
        case '*': {
            while (p[1] == '*') ++p;
            if (p[1] == 0) return true;
            // Tries the rest of the pattern at each remaining position: for "*.wav" and "a.b.wav"
            // the try at ".b.wav" fails and the one at ".wav" succeeds.
            for (const char* n = name; *n; ++n)
                if (Match(n, p + 1)) return true;
            return Match("", p + 1);
        }
        case '?':
            if (*name == 0) return false;
            ++name;
            break;
        case '[': {
            if (*name == 0) return false;
            const char* q = p + 1;
            const int m = MatchSet(q, *name);
            if (m != 1) return false;
            ++name;
            // q stands past the bracket; the loop's ++p makes up for the step back.
            p = q - 1;
            break;
        }
        case '\\':
            if (p[1]) ++p;
            [[fallthrough]];
        default:
            if (Fold(*name) != Fold(*p)) return false;
            ++name;
            break;
        }
    }
    return *name == 0;
}

} // namespace

bool MatchesPattern(const char* name, const char* pattern) { return Match(name ? name : "", pattern ? pattern : ""); }

QVCFileFinder::QVCFileFinder(QVCString path, u16 recursive) : m_Path(path), m_Recursive(recursive) {
    const char* text = m_Path.GetBuffer();
    const char* slash = std::strrchr(text, '\\');
    if (slash != nullptr && slash != text) {
        std::strncpy(m_Pattern, slash + 1, sizeof m_Pattern - 1);
        m_Folder = QVCString::FromRange(text, slash + 1);
    }
}

QVCFileFinder::~QVCFileFinder() {
    if (m_Find) plat::FindClose(m_Find);
    delete m_Child;
}

bool QVCFileFinder::FindFirst() {
    m_First = 1;
    return FindNext();
}

bool QVCFileFinder::ReadEntry() {
    if (m_First) {
        m_First = 0;
        if (m_Find) plat::FindClose(m_Find);
        // Recursion needs "*.*" because a pattern such as "*.wav" would hide the subfolders.
        const QVCString search = m_Recursive ? m_Folder + "*.*" : m_Path;
        m_Find = plat::FindFirstFile(search.GetBuffer(), &m_Entry);
        if (m_Find == nullptr) return false;
    } else if (m_Find == nullptr || !plat::FindNextFile(m_Find, &m_Entry)) {
        return false;
    }
    m_Attributes = m_Entry.m_Attributes;
    return true;
}

bool QVCFileFinder::FindNext() {
    if (m_Child) {
        if (m_Child->FindNext()) return true;
        delete m_Child;
        m_Child = nullptr;
    }
    while (ReadEntry()) {
        const char* name = m_Entry.m_FileName;
        // Passing over names that start with "." keeps "." and ".." from being entered without
        // end. Such folders are still matched by name below, while entered ones are not reported
        // themselves.
        if (m_Recursive && (m_Attributes & plat::FILE_ATTRIBUTE_DIRECTORY) && name[0] != '.') {
            m_Child = new (std::nothrow) QVCFileFinder(m_Folder + name + "\\" + m_Pattern, 1);
            if (m_Child && m_Child->FindFirst()) return true;
            delete m_Child;
            m_Child = nullptr;
            continue;
        }
        if (!m_Recursive || Match(name, m_Pattern)) return true;
    }
    return false;
}

const char* QVCFileFinder::GetName() const { return m_Child ? m_Child->GetName() : m_Entry.m_FileName; }

u32 QVCFileFinder::GetAttributes() const { return m_Child ? m_Child->GetAttributes() : m_Attributes; }

bool FileExists(const char* path) {
    QVCFileFinder finder(QVCString(path), 0);
    return finder.FindFirst();
}
