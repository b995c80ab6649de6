#pragma once

#include "platform/gdi/gdi.h"

#include <bitset>
#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

// The glyph masks of every font, kept together within one bound of bytes. Fonts whose faces draw alike
// share one key and so one set of glyphs; a key whose last font went keeps its glyphs for the next font
// that draws alike, until the room is needed or too many such keys wait. The least lately found glyphs
// give way to new ones.
namespace plat::font {

// One character's ink: a mask of one byte a pixel (0 or 1), rows from the top, and where it lies from the
// pen position on the baseline (top counts up).
struct Glyph {
    i32 advance = 0;
    i32 left = 0;
    i32 top = 0;
    i32 width = 0;
    i32 height = 0;
    std::vector<u8> mask;
};

// The bytes that the kept glyphs take together (masks and bookkeeping), their bound, and the largest mask
// kept; a larger one is made each time it is asked for.
inline constexpr std::size_t kGlyphCacheBytes = 32u << 20;
inline constexpr std::size_t kLargestCachedGlyph = 512u << 10;
// Keys whose fonts have all gone that keep their glyphs.
inline constexpr std::size_t kKeptKeys = 64;

// User-interface thread only.
class GlyphCache {
public:
    // A kept glyph, and when it was last used.
    struct Kept {
        Glyph glyph;
        u64 used = 0;
    };

    static GlyphCache& Instance();

    // The number of a key, held by one more font; the same text gives the same number while it is held.
    u32 Hold(const std::string& key);
    // A font that held the key has gone.
    void Let(u32 key);

    // The kept glyph of a character, or null.
    Kept* Find(u32 key, u8 c);
    // Keeps a glyph made for the key, the least lately used giving way; null when the glyph is too large
    // to keep: it then lies in Unkept() until the next such glyph.
    Kept* Keep(u32 key, u8 c, Glyph&& made);
    const Glyph& Unkept() const { return m_Unkept; }
    // A glyph found through a pointer kept from Find or Keep is used again.
    void Use(Kept& kept) { kept.used = ++m_Clock; }

    // Changes whenever a kept glyph goes, so that those who keep pointers to glyphs know to drop them.
    u64 Epoch() const { return m_Epoch; }
    // The bytes of the glyphs of keys that fonts hold, and of every kept glyph.
    std::size_t HeldBytes() const { return m_Bytes - m_WaitingBytes; }
    std::size_t Bytes() const { return m_Bytes; }

private:
    GlyphCache() = default;

    struct Entry {
        Kept kept;
        std::size_t bytes = 0;
        u64 placed = 0; // when it took its place in the order; used since when kept.used is later
        std::list<u64>::iterator order;
    };
    struct KeyInfo {
        std::string text;
        u32 holders = 0;
        std::size_t bytes = 0;
        std::bitset<256> cached; // the characters kept
        std::list<u32>::iterator waiting; // in m_Waiting while no font holds it
    };

    static u64 EntryKey(u32 key, u8 c) { return static_cast<u64>(key) << 8 | c; }
    void MakeRoom(std::size_t bytes);
    void Drop(u64 entry);
    void DropKey(u32 key);

    std::unordered_map<u64, Entry> m_Entries;
    std::list<u64> m_Order; // the most lately placed first
    std::unordered_map<u32, KeyInfo> m_Keys;
    std::unordered_map<std::string, u32> m_KeyByText;
    std::list<u32> m_Waiting; // keys no font holds, the oldest first
    u32 m_NextKey = 1;
    std::size_t m_Bytes = 0;
    std::size_t m_WaitingBytes = 0;
    u64 m_Clock = 0;
    u64 m_Epoch = 0;
    Glyph m_Unkept;
};

} // namespace plat::font
