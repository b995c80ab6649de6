/*
 * Keeps a clipboard inside the process as a list of formats, each with a memory or palette handle
 * that the clipboard owns. Changes are accepted only between OpenClipboard and CloseClipboard,
 * while lookups work at any time. Closing after the text changed passes it as UTF-8 to the desktop
 * sink, if one is set.
 */
#include "platform/clipboard/clipboard.h"

#include "platform/kernel/code_page.h"

#include <cstring>
#include <strings.h>
#include <vector>

namespace plat {

namespace {

// Holds either memory or a palette; the other handle stays at its null value, which Free relies
// on.
struct Entry {
    u32 m_Format = 0;
    MemoryHandle m_Memory = nullptr;
    PaletteHandle m_Palette = kNoPalette;
};

struct Clipboard {
    bool m_Open = false;
    WindowHandle m_Opener = kNoWindow;
    WindowHandle m_Owner = kNoWindow;
    bool m_TextChanged = false;
    std::vector<Entry> m_Entries;
    std::vector<std::string> m_Names; // format 0xC000 + i
    DesktopClipboardSink m_Sink = nullptr;
};

Clipboard& Board() {
    // Created on first use and not destroyed at exit.
    static auto* board = new Clipboard;
    return *board;
}

constexpr u32 kFirstNamedFormat = 0xC000;

void Free(Entry& e) {
    if (e.m_Memory != nullptr) GlobalFree(e.m_Memory);
    if (e.m_Palette != kNoPalette) DeleteObject(e.m_Palette);
    e.m_Memory = nullptr;
    e.m_Palette = kNoPalette;
}

Entry* Find(u32 format) {
    for (Entry& e : Board().m_Entries)
        if (e.m_Format == format) return &e;
    return nullptr;
}

// The clipboard takes over the handle only when this returns true; after false it is still the
// caller's. Replacing a format frees the old handle and keeps its place in the enumeration order.
bool Put(u32 format, MemoryHandle memory, PaletteHandle palette) {
    Clipboard& b = Board();
    if (!b.m_Open || format == 0) return false;
    if (Entry* old = Find(format)) {
        Free(*old);
        old->m_Memory = memory;
        old->m_Palette = palette;
    } else {
        b.m_Entries.push_back({format, memory, palette});
    }
    // Only noted here, so several text changes in one session reach the sink once, at closing.
    if (format == CF_TEXT) b.m_TextChanged = true;
    return true;
}

} // namespace

u32 RegisterClipboardFormat(const char* name) {
    if (name == nullptr || *name == 0) return 0;
    auto& names = Board().m_Names;
    // Names match without regard to case, so registering one again returns its first number. The
    // third distinct name gets 0xC002.
    for (size_t i = 0; i < names.size(); ++i)
        if (strcasecmp(names[i].c_str(), name) == 0) return kFirstNamedFormat + static_cast<u32>(i);
    // The last number handed out is 0xC000 + 0x3FFE = 0xFFFE, so formats fit in 16 bits.
    if (names.size() >= 0x3FFF) return 0;
    names.emplace_back(name);
    return kFirstNamedFormat + static_cast<u32>(names.size() - 1);
}

bool GetClipboardFormatName(u32 format, std::string* name) {
    const auto& names = Board().m_Names;
    if (format < kFirstNamedFormat || format - kFirstNamedFormat >= names.size() || name == nullptr) return false;
    *name = names[format - kFirstNamedFormat];
    return true;
}

bool OpenClipboard(WindowHandle owner) {
    Clipboard& b = Board();
    // A second open fails even for the window that already has it open.
    if (b.m_Open) return false;
    b.m_Open = true;
    b.m_Opener = owner;
    b.m_TextChanged = false;
    return true;
}

bool CloseClipboard() {
    Clipboard& b = Board();
    if (!b.m_Open) return false;
    b.m_Open = false;
    if (b.m_TextChanged && b.m_Sink != nullptr) {
        // Text set and then emptied in the same session is no longer found, and nothing is sent.
        if (const Entry* text = Find(CF_TEXT)) {
            const char* bytes = static_cast<const char*>(GlobalLock(text->m_Memory));
            if (bytes != nullptr) {
                const size_t size = GlobalSize(text->m_Memory);
                // The length is bounded by the block size, so text without a terminator ends with
                // its memory.
                b.m_Sink(Cp1252ToUtf8(std::string_view(bytes, strnlen(bytes, size))));
                GlobalUnlock(text->m_Memory);
            }
        }
    }
    b.m_TextChanged = false;
    return true;
}

bool EmptyClipboard() {
    Clipboard& b = Board();
    if (!b.m_Open) return false;
    for (Entry& e : b.m_Entries) Free(e);
    b.m_Entries.clear();
    // Ownership passes on emptying, not on opening or setting data.
    b.m_Owner = b.m_Opener;
    return true;
}

bool SetClipboardData(u32 format, MemoryHandle data) {
    if (data == nullptr || format == CF_PALETTE) return false;
    return Put(format, data, kNoPalette);
}

bool SetClipboardPalette(PaletteHandle palette) {
    if (palette == kNoPalette) return false;
    return Put(CF_PALETTE, nullptr, palette);
}

// The handle stays the clipboard's property: the caller must not free it, and it lasts only until
// the format is replaced or the clipboard emptied.
MemoryHandle GetClipboardData(u32 format) {
    const Entry* e = Find(format);
    return e != nullptr ? e->m_Memory : nullptr;
}

PaletteHandle GetClipboardPalette() {
    const Entry* e = Find(CF_PALETTE);
    return e != nullptr ? e->m_Palette : kNoPalette;
}

bool IsClipboardFormatAvailable(u32 format) {
    return Find(format) != nullptr;
}

u32 CountClipboardFormats() {
    return static_cast<u32>(Board().m_Entries.size());
}

// Start with 0 and pass each result back in. With formats 1 and 8 stored, the answers are 1, 8 and
// then 0; a format that is not stored also gives 0.
u32 EnumClipboardFormats(u32 format) {
    const auto& entries = Board().m_Entries;
    if (format == 0) return entries.empty() ? 0 : entries.front().m_Format;
    for (size_t i = 0; i + 1 < entries.size(); ++i)
        if (entries[i].m_Format == format) return entries[i + 1].m_Format;
    return 0;
}

WindowHandle GetClipboardOwner() {
    return Board().m_Owner;
}

void SetDesktopClipboardSink(DesktopClipboardSink sink) {
    Board().m_Sink = sink;
}

} // namespace plat
