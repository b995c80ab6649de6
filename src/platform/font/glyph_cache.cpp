/*
 * Stores finished glyph masks under a number made of font key and character, and keeps their total
 * bytes within a bound. A font takes its key with Hold and gives it back with Let; in between, a
 * Find that answers null is the cue to make the glyph and pass it to Keep. The running sums (the
 * total, the key's own bytes and, while no font holds the key, the waiting bytes) must change
 * together whenever an entry comes or goes.
 */
#include "platform/font/glyph_cache.h"

namespace plat::font {

namespace {
// What a kept glyph takes besides its mask: its entry, its place in the order and the map's node.
constexpr std::size_t kEntryBytes = sizeof(Glyph) + 96;
} // namespace

GlyphCache& GlyphCache::Instance() {
    static auto* cache = new GlyphCache;
    return *cache;
}

u32 GlyphCache::Hold(const std::string& text) {
    if (auto found = m_KeyByText.find(text); found != m_KeyByText.end()) {
        KeyInfo& info = m_Keys.at(found->second);
        // A waiting key leaves the queue here, and its bytes count as held again.
        if (info.holders++ == 0) {
            m_Waiting.erase(info.waiting);
            m_WaitingBytes -= info.bytes;
        }
        return found->second;
    }
    // Zero is not given out, and once the counter has wrapped round, numbers still in use are
    // passed over.
    while (m_NextKey == 0 || m_Keys.count(m_NextKey) != 0)
        ++m_NextKey;
    const u32 key = m_NextKey++;
    KeyInfo& info = m_Keys[key];
    info.text = text;
    info.holders = 1;
    m_KeyByText.emplace(text, key);
    return key;
}

void GlyphCache::Let(u32 key) {
    auto found = m_Keys.find(key);
    if (found == m_Keys.end() || found->second.holders == 0 || --found->second.holders != 0) return;
    KeyInfo& info = found->second;
    info.waiting = m_Waiting.insert(m_Waiting.end(), key);
    m_WaitingBytes += info.bytes;
    // The 65th waiting key pushes out the one that has waited longest.
    if (m_Waiting.size() > kKeptKeys) DropKey(m_Waiting.front());
}

GlyphCache::Kept* GlyphCache::Find(u32 key, u8 c) {
    auto found = m_Entries.find(EntryKey(key, c));
    if (found == m_Entries.end()) return nullptr;
    m_Order.splice(m_Order.begin(), m_Order, found->second.order);
    found->second.placed = ++m_Clock;
    return &found->second.kept;
}

GlyphCache::Kept* GlyphCache::Keep(u32 key, u8 c, Glyph&& made) {
    const std::size_t bytes = made.mask.capacity() + kEntryBytes;
    auto info = m_Keys.find(key);
    if (info == m_Keys.end() || made.mask.capacity() > kLargestCachedGlyph) {
        m_Unkept = std::move(made);
        return nullptr;
    }
    const u64 entryKey = EntryKey(key, c);
    Drop(entryKey);
    // This drops glyphs but no keys, so info stays valid across it.
    MakeRoom(bytes);
    Entry& entry = m_Entries[entryKey];
    entry.kept.glyph = std::move(made);
    entry.bytes = bytes;
    entry.placed = ++m_Clock;
    entry.order = m_Order.insert(m_Order.begin(), entryKey);
    m_Bytes += bytes;
    info->second.bytes += bytes;
    info->second.cached.set(c);
    if (info->second.holders == 0) m_WaitingBytes += bytes;
    return &entry.kept;
}

// Drops the least lately used glyphs until the bytes fit; one used since it took its place goes to the
// front once instead.
void GlyphCache::MakeRoom(std::size_t bytes) {
    while (!m_Order.empty() && m_Bytes + bytes > kGlyphCacheBytes) {
        Entry& last = m_Entries.at(m_Order.back());
        // Use sets a time without moving the entry. The new placing time is later than that use,
        // so the entry is spared once and the loop comes to an end.
        if (last.kept.used > last.placed) {
            last.placed = ++m_Clock;
            m_Order.splice(m_Order.begin(), m_Order, last.order);
        } else {
            Drop(m_Order.back());
        }
    }
}

void GlyphCache::Drop(u64 entryKey) {
    auto found = m_Entries.find(entryKey);
    if (found == m_Entries.end()) return;
    const u32 key = static_cast<u32>(entryKey >> 8);
    const u8 c = static_cast<u8>(entryKey & 0xFF);
    KeyInfo& info = m_Keys.at(key);
    info.bytes -= found->second.bytes;
    info.cached.reset(c);
    if (info.holders == 0) m_WaitingBytes -= found->second.bytes;
    m_Bytes -= found->second.bytes;
    // The list position is stored in the entry, so it has to be used before the entry is erased.
    m_Order.erase(found->second.order);
    m_Entries.erase(found);
    ++m_Epoch;
}

void GlyphCache::DropKey(u32 key) {
    KeyInfo& info = m_Keys.at(key);
    for (int c = 0; c < 256; ++c)
        if (info.cached.test(static_cast<std::size_t>(c))) Drop(EntryKey(key, static_cast<u8>(c)));
    // The waiting position is valid only while no font holds the key; m_Keys is erased last
    // because info points into it.
    m_Waiting.erase(info.waiting);
    m_KeyByText.erase(info.text);
    m_Keys.erase(key);
}

} // namespace plat::font
