#pragma once

#include <string_view>

// File-name patterns as FindFirstFile matches them (CP1252, letter case ignored):
// - '*' matches any run of characters;
// - '?' matches one character, or nothing at the end of the name or before a '.';
// - a '*' before a '.' stops at the name's last '.', so "*.TXT" wants the last extension;
// - a '.' before '*' or '?', or at the end of the pattern, matches a '.' or the end of the name, so
//   "NAME.*" and "*." also take names without an extension, and "*.*" takes every name.
namespace plat {

bool MatchesFindPattern(std::string_view pattern, std::string_view name);

} // namespace plat
