/*
 * Answers version queries from a module's version resource, which is text with one name, a tab and
 * a value per line. A caller asks for the size, has the block filled, then queries it by path; the
 * queries read only the block, and the values they return point into it, so it must outlive them.
 * Turning availability off makes the first two steps fail but leaves filled blocks usable. The
 * system version answer at the end is separate state.
 */
#include "platform/version/version.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace plat {
namespace {

std::atomic<bool> g_Available{true};

// The block: u32 block size, u32 text length, the text with every line end made a NUL (so each value is a
// text of its own), a final NUL, then four bytes for the decoded translation.
constexpr u32 kHeader = 8;
constexpr u32 kTrailer = 4;

bool Same(const char* a, size_t n, const char* b, size_t m) {
    if (n != m) return false;
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        // Only ASCII letters are folded, so the result doesn't depend on the locale and bytes
        // above 127 must match exactly.
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool Same(const char* a, const char* b) { return Same(a, std::strlen(a), b, std::strlen(b)); }

// The value of a line, pointing into the block; false when absent.
bool FindLine(const char* text, u32 textLength, const char* name, const char** value) {
    const size_t nameLength = std::strlen(name);
    for (u32 at = 0; at < textLength;) {
        const char* line = text + at;
        const size_t length = std::strlen(line);
        const char* tab = static_cast<const char*>(std::memchr(line, '\t', length));
        // The first tab ends the name, so a value may itself contain tabs.
        if (tab && Same(line, static_cast<size_t>(tab - line), name, nameLength)) {
            *value = tab + 1;
            return true;
        }
        // A CR LF pair became two NULs, which reads as an empty line: "A\tB" moves on by 4, then
        // the empty one by 1.
        at += static_cast<u32>(length) + 1;
    }
    return false;
}

} // namespace

void SetVersionLibraryAvailable(bool available) { g_Available = available; }
bool IsVersionLibraryAvailable() { return g_Available; }

u32 GetFileVersionInfoSize(ModuleHandle module) {
    if (!g_Available) return 0;
    ResourceHandle r = FindResource(module, 1, RT_VERSION);
    if (r == nullptr) return 0;
    // The text and its NUL are rounded up to a multiple of 4 before the trailer: 21 bytes of text
    // give 8 + 21 + 1 = 30, then 32, then 36.
    return ((kHeader + SizeofResource(module, r) + 1 + 3) & ~3u) + kTrailer;
}

bool GetFileVersionInfo(ModuleHandle module, u32 size, void* block) {
    if (!g_Available || block == nullptr) return false;
    ResourceHandle r = FindResource(module, 1, RT_VERSION);
    if (r == nullptr) return false;
    const u32 length = SizeofResource(module, r);
    if (size < ((kHeader + length + 1 + 3) & ~3u) + kTrailer) return false;
    const void* bits = LockResource(LoadResource(module, r));
    if (bits == nullptr) return false;
    char* out = static_cast<char*>(block);
    std::memcpy(out, &size, 4);
    std::memcpy(out + 4, &length, 4);
    char* text = out + kHeader;
    std::memcpy(text, bits, length);
    text[length] = 0;
    for (u32 i = 0; i < length; ++i)
        if (text[i] == '\r' || text[i] == '\n') text[i] = 0;
    return true;
}

bool VerQueryValue(const void* block, const char* subBlock, const void** value, u32* size) {
    if (block == nullptr || subBlock == nullptr || value == nullptr || size == nullptr) return false;
    u32 blockSize, textLength;
    std::memcpy(&blockSize, block, 4);
    std::memcpy(&textLength, static_cast<const char*>(block) + 4, 4);
    char* base = static_cast<char*>(const_cast<void*>(block));
    const char* text = base + kHeader;
    const char* translation;
    // Both kinds of query need this line, so without eight characters of translation even plain
    // strings are not found.
    if (!FindLine(text, textLength, "Translation", &translation) || std::strlen(translation) != 8) return false;

    if (Same(subBlock, "\\VarFileInfo\\Translation")) {
        const unsigned long both = std::strtoul(translation, nullptr, 16);
        const u16 pair[2] = {static_cast<u16>(both >> 16), static_cast<u16>(both & 0xFFFF)};
        // The decoded pair is written into the block's last four bytes, so the block must be
        // writable although it is passed as const. "040904B0" becomes 0x0409, 0x04B0.
        char* slot = base + blockSize - kTrailer;
        std::memcpy(slot, pair, sizeof pair);
        *value = slot;
        *size = 4;
        return true;
    }
    // "\StringFileInfo\" + the translation's eight hex digits + "\" + the name.
    static const char prefix[] = "\\StringFileInfo\\";
    const size_t p = sizeof prefix - 1;
    const size_t n = std::strlen(subBlock);
    // The prefix is 16 characters, so 26 is the shortest path with a one-letter name; testing the
    // length first keeps the later reads inside the string.
    if (n < p + 10 || !Same(subBlock, p, prefix, p) || subBlock[p + 8] != '\\' ||
        !Same(subBlock + p, 8, translation, 8))
        return false;
    const char* v;
    // The name starts at index 25. The reported size counts the closing NUL, so an empty value has
    // size 1.
    if (!FindLine(text, textLength, subBlock + p + 9, &v)) return false;
    *value = v;
    *size = static_cast<u32>(std::strlen(v)) + 1;
    return true;
}

namespace {
OsVersionInfo g_Version;
} // namespace

bool GetVersionEx(OsVersionInfo* out) {
    if (out == nullptr) return false;
    *out = g_Version;
    return true;
}

void SetVersionAnswer(const OsVersionInfo& answer) {
    g_Version = answer;
}

} // namespace plat
