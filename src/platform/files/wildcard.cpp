/*
 * Decides whether a file name fits a find pattern, ignoring case and treating dots specially.
 * Elements first turns the pattern into numbers, so that what a '*' or '.' means is settled by the
 * character after it. MatchesFindPattern then fills a table of suffix matches from the ends
 * backwards, which keeps the work proportional to the two lengths multiplied, however many stars
 * there are.
 */
#include "platform/files/wildcard.h"

#include "platform/kernel/code_page.h"

#include <vector>

namespace plat {
namespace {

// Pattern elements beside plain characters.
enum : int {
    // Starts above 255 so that no element equals a folded character.
    kAnyRun = 256, // '*'
    kRunToLastDot, // '*' before '.'
    kOneOrNone,    // '?'
    kDotOrEnd,     // '.' before '*' or '?', or last
};

// "*.*" becomes kRunToLastDot, kDotOrEnd, kAnyRun, which is why it also matches "README".
std::vector<int> Elements(std::string_view pattern) {
    std::vector<int> out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : 0;
        if (c == '*')
            out.push_back(next == '.' ? kRunToLastDot : kAnyRun);
        else if (c == '?')
            out.push_back(kOneOrNone);
        else if (c == '.' && (next == 0 || next == '*' || next == '?'))
            out.push_back(kDotOrEnd);
        else
            out.push_back(FoldNameChar(static_cast<u8>(c)));
    }
    return out;
}

} // namespace

bool MatchesFindPattern(std::string_view pattern, std::string_view name) {
    const std::vector<int> p = Elements(pattern);
    const size_t n = name.size(), m = p.size();
    const size_t lastDot = name.rfind('.');
    // matches[i * (m + 1) + j]: name from i matches the pattern from j.
    std::vector<char> matches((n + 1) * (m + 1), 0);
    auto at = [&](size_t i, size_t j) -> char& { return matches[i * (m + 1) + j]; };
    // Backwards, because a cell reads only the row below it and cells to its right.
    for (size_t i = n + 1; i-- > 0;) {
        at(i, m) = i == n;
        for (size_t j = m; j-- > 0;) {
            const int e = p[j];
            const bool more = i < n;
            bool result;
            if (e == kAnyRun) {
                result = at(i, j + 1) || (more && at(i + 1, j));
            } else if (e == kRunToLastDot) {
                // With "*.c" and "a.b.c" the star may take "a.b" but not the last dot.
                const bool beforeLastDot = lastDot == std::string_view::npos || i < lastDot;
                result = at(i, j + 1) || (more && beforeLastDot && at(i + 1, j));
            } else if (e == kOneOrNone) {
                if (!more || name[i] == '.') {
                    size_t k = j;
                    while (k < m && p[k] == kOneOrNone)
                        ++k;
                    result = at(i, k);
                } else {
                    result = at(i + 1, j + 1);
                }
            } else if (e == kDotOrEnd) {
                result = more ? name[i] == '.' && at(i + 1, j + 1) : at(i, j + 1);
            } else {
                result = more && FoldNameChar(static_cast<u8>(name[i])) == e && at(i + 1, j + 1);
            }
            at(i, j) = result;
        }
    }
    return at(0, 0);
}

} // namespace plat
