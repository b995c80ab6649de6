/*
 * Tests and completes string endings by comparing raw bytes, so case matters.
 */
#include "foundation/file_util.h"

#include <cstring>

bool StringEndsWith(const QVCString& text, QVCString suffix) {
    const i32 n = suffix.GetLength();
    // The length test keeps the start offset from going negative: a 5-byte suffix on 3-byte text
    // would give -2.
    if (n == 0 || n > text.GetLength()) return false;
    return std::memcmp(text.GetBuffer() + text.GetLength() - n, suffix.GetBuffer(), static_cast<size_t>(n)) == 0;
}

bool AppendIfMissing(QVCString& text, QVCString suffix) {
    if (StringEndsWith(text, suffix)) return false;
    text += suffix;
    return true;
}

QVCString StringFromCString(const char* text) { return QVCString(text); }
