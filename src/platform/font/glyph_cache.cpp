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
    const std::lock_guard<std::mutex> lock(m_Lock);
    if (auto found = m_KeyByText.find(text); found != m_KeyByText.end()) {
        KeyInfo& info = m_Keys.at(found->second);
        if (info.holders++ == 0) {
            m_Waiting.erase(info.waiting);
            m_WaitingBytes -= info.bytes;
        }
        return found->second;
    }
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
    const std::lock_guard<std::mutex> lock(m_Lock);
    auto found = m_Keys.find(key);
    if (found == m_Keys.end() || found->second.holders == 0 || --found->second.holders != 0) return;
    KeyInfo& info = found->second;
    info.waiting = m_Waiting.insert(m_Waiting.end(), key);
    m_WaitingBytes += info.bytes;
    if (m_Waiting.size() > kKeptKeys) DropKey(m_Waiting.front());
}

const Glyph* GlyphCache::Find(u32 key, u8 c) {
    const std::lock_guard<std::mutex> lock(m_Lock);
    auto found = m_Entries.find(EntryKey(key, c));
    if (found == m_Entries.end()) return nullptr;
    m_Order.splice(m_Order.begin(), m_Order, found->second.order);
    return &found->second.glyph;
}

const Glyph& GlyphCache::Keep(u32 key, u8 c, Glyph&& made, bool* kept) {
    const std::lock_guard<std::mutex> lock(m_Lock);
    const std::size_t bytes = made.mask.capacity() + kEntryBytes;
    auto info = m_Keys.find(key);
    *kept = false;
    if (info == m_Keys.end() || made.mask.capacity() > kLargestCachedGlyph) {
        m_Unkept = std::move(made);
        return m_Unkept;
    }
    const u64 entryKey = EntryKey(key, c);
    if (auto same = m_Entries.find(entryKey); same != m_Entries.end()) Drop(entryKey);
    while (!m_Order.empty() && m_Bytes + bytes > kGlyphCacheBytes)
        Drop(m_Order.back());
    Entry& entry = m_Entries[entryKey];
    entry.glyph = std::move(made);
    entry.bytes = bytes;
    entry.order = m_Order.insert(m_Order.begin(), entryKey);
    m_Bytes += bytes;
    info->second.bytes += bytes;
    info->second.cached[c >> 3] |= static_cast<u8>(1u << (c & 7));
    if (info->second.holders == 0) m_WaitingBytes += bytes;
    *kept = true;
    return entry.glyph;
}

void GlyphCache::Drop(u64 entryKey) {
    auto found = m_Entries.find(entryKey);
    if (found == m_Entries.end()) return;
    const u32 key = static_cast<u32>(entryKey >> 8);
    const u8 c = static_cast<u8>(entryKey & 0xFF);
    KeyInfo& info = m_Keys.at(key);
    info.bytes -= found->second.bytes;
    info.cached[c >> 3] &= static_cast<u8>(~(1u << (c & 7)));
    if (info.holders == 0) m_WaitingBytes -= found->second.bytes;
    m_Bytes -= found->second.bytes;
    m_Order.erase(found->second.order);
    m_Entries.erase(found);
    m_Epoch.fetch_add(1, std::memory_order_relaxed);
}

void GlyphCache::DropKey(u32 key) {
    KeyInfo& info = m_Keys.at(key);
    for (int c = 0; c < 256; ++c)
        if (info.cached[c >> 3] & (1u << (c & 7))) Drop(EntryKey(key, static_cast<u8>(c)));
    m_Waiting.erase(info.waiting);
    m_KeyByText.erase(info.text);
    m_Keys.erase(key);
}

std::size_t GlyphCache::HeldBytes() {
    const std::lock_guard<std::mutex> lock(m_Lock);
    return m_Bytes - m_WaitingBytes;
}

std::size_t GlyphCache::Bytes() {
    const std::lock_guard<std::mutex> lock(m_Lock);
    return m_Bytes;
}

} // namespace plat::font
