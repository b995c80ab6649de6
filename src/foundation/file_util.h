#pragma once

#include "foundation/string.h"

// The text ends with the suffix, byte for byte; false for an empty suffix.
bool StringEndsWith(const QVCString& text, QVCString suffix);
// Appends the suffix unless the text already ends with it; true when it appended.
bool AppendIfMissing(QVCString& text, QVCString suffix);
QVCString StringFromCString(const char* text);
