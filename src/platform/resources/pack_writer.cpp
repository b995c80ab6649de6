/*
 * Gathers resources in memory and lays them out as one pack in the format of pack_format.h. Add
 * turns type and name into keys that own their text, refuses a pair already held and copies the
 * data, so the caller's buffers may go afterwards. Build writes the header and an entry table of
 * fixed size, then appends texts and data behind it; it changes no member, so more can be added
 * and the pack built again.
 */
#include "platform/resources/pack_writer.h"

#include "platform/resources/pack_format.h"

#include <cstring>

namespace plat {
namespace {

void PutU32(std::vector<u8>& out, size_t at, u32 v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<u8>(v >> (8 * i));
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

} // namespace

ResourcePackWriter::Key ResourcePackWriter::KeyOf(ResourceKey key) {
    if (key.IsNumber()) return {key.GetNumber(), {}, false};
    return {0, key.GetName(), true};
}

bool ResourcePackWriter::SameKey(const Key& a, const Key& b) {
    if (a.m_IsName != b.m_IsName) return false;
    return a.m_IsName ? SameNameIgnoringCase(a.m_Name, b.m_Name) : a.m_Number == b.m_Number;
}

bool ResourcePackWriter::Add(ResourceKey type, ResourceKey name, const void* data, u32 size) {
    Entry entry{KeyOf(type), KeyOf(name), {}};
    for (const Entry& e : m_Entries)
        if (SameKey(e.m_Type, entry.m_Type) && SameKey(e.m_Name, entry.m_Name)) return false;
    const auto* bytes = static_cast<const u8*>(data);
    entry.m_Data.assign(bytes, bytes + size);
    m_Entries.push_back(std::move(entry));
    return true;
}

std::vector<u8> ResourcePackWriter::Build() const {
    const size_t count = m_Entries.size();
    std::vector<u8> out(kPackHeaderSize + count * kPackEntrySize);
    std::memcpy(out.data(), kPackMagic, 4);
    PutU32(out, 4, kPackVersion);
    PutU32(out, 8, static_cast<u32>(count));
    auto encode = [&out](const Key& key) -> u32 {
        if (!key.m_IsName) return key.m_Number;
        // The text goes at the end of what is built so far, and its offset becomes the key: in a
        // pack of two entries the first text lands at 48 and is written as 0x80000030.
        const size_t at = out.size();
        out.insert(out.end(), key.m_Name.begin(), key.m_Name.end());
        out.push_back(0);
        return kPackTextKey | static_cast<u32>(at);
    };
    for (size_t i = 0; i < count; ++i) {
        const Entry& e = m_Entries[i];
        const size_t at = kPackHeaderSize + i * kPackEntrySize;
        PutU32(out, at, encode(e.m_Type));
        PutU32(out, at + 4, encode(e.m_Name));
        // Data starts at a multiple of four: after texts ending at 53, three zeros bring it to 56.
        while (out.size() % 4)
            out.push_back(0);
        PutU32(out, at + 8, static_cast<u32>(out.size()));
        PutU32(out, at + 12, static_cast<u32>(e.m_Data.size()));
        out.insert(out.end(), e.m_Data.begin(), e.m_Data.end());
    }
    PutU32(out, 12, static_cast<u32>(out.size()));
    return out;
}

} // namespace plat
