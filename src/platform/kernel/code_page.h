#pragma once

#include "platform/kernel/types.h"

#include <string>
#include <string_view>

// Code page 1252, the engine's character set, against the UTF-8 of the host's names and texts.
namespace plat {

// The Unicode code point of a CP1252 byte; the five undefined bytes keep their own number.
char32_t Cp1252CodePoint(u8 c);

// The UTF-8 form of CP1252 text. The five bytes that CP1252 leaves undefined become the C1 controls of
// the same number, so that every byte comes back unchanged.
std::string Cp1252ToUtf8(std::string_view text);

// The CP1252 form of UTF-8 text. Characters that CP1252 lacks become '?' (and exact, when given, is set
// false); bytes that are not UTF-8 stand for themselves.
std::string Utf8ToCp1252(std::string_view text, bool* exact = nullptr);

// A CP1252 character as file names compare it: the upper-case letter of every letter that has one.
u8 FoldNameChar(u8 c);

} // namespace plat
