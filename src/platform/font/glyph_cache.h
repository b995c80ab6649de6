#pragma once

#include "platform/gdi/gdi.h"

#include <atomic>
#include <cstddef>
#include <list>
#include <mutex>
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

class GlyphCache {
public:
    static GlyphCache& Instance();

    // The number of a key, held by one more font; the same text gives the same number while it is held.
    u32 Hold(const std::string& key);
    // A font that held the key has gone.
    void Let(u32 key);

    // The kept glyph of a character, or null.
    const Glyph* Find(u32 key, u8 c);
    // Keeps a glyph made for the key, giving way the least lately found ones; answers where it lies. A
    // glyph that is too large for the cache lies in one place that the next glyph not kept takes over.
    const Glyph& Keep(u32 key, u8 c, Glyph&& made, bool* kept);

    // Changes whenever a kept glyph goes, so that those who keep pointers to glyphs know to drop them.
    u64 Epoch() const { return m_Epoch.load(std::memory_order_relaxed); }
    // The bytes of the glyphs of keys that fonts hold, and of every kept glyph.
    std::size_t HeldBytes();
    std::size_t Bytes();

private:
    GlyphCache() = default;

    struct Entry {
        Glyph glyph;
        std::size_t bytes = 0;
        std::list<u64>::iterator order;
    };
    struct KeyInfo {
        std::string text;
        u32 holders = 0;
        std::size_t bytes = 0;
        u8 cached[32] = {}; // a bit a character
        std::list<u32>::iterator waiting; // in m_Waiting while no font holds it
    };

    static u64 EntryKey(u32 key, u8 c) { return static_cast<u64>(key) << 8 | c; }
    void Drop(u64 entry);
    void DropKey(u32 key);

    std::mutex m_Lock;
    std::unordered_map<u64, Entry> m_Entries;
    std::list<u64> m_Order; // the most lately found first
    std::unordered_map<u32, KeyInfo> m_Keys;
    std::unordered_map<std::string, u32> m_KeyByText;
    std::list<u32> m_Waiting; // keys no font holds, the oldest first
    u32 m_NextKey = 1;
    std::size_t m_Bytes = 0;
    std::size_t m_WaitingBytes = 0;
    std::atomic<u64> m_Epoch{0};
    Glyph m_Unkept;
};

} // namespace plat::font
