#pragma once

#include "platform/kernel/types.h"
#include "platform/resources/resources.h"

#include <string>
#include <string_view>
#include <vector>

// Builds resource packs: the resource compiler writes the program's pack with it, and tests make
// extra modules with it.
namespace plat {

class ResourcePackWriter {
public:
    // False when the pack already holds a resource of that type and name (ignoring ASCII case).
    bool Add(ResourceKey type, ResourceKey name, const void* data, u32 size);
    bool Add(ResourceKey type, ResourceKey name, std::string_view bytes) {
        return Add(type, name, bytes.data(), static_cast<u32>(bytes.size()));
    }
    // A string-table entry (CP1252 text).
    bool AddString(u32 id, std::string_view text) { return Add(RT_STRING, id, text); }

    std::vector<u8> Build() const;

private:
    struct Key {
        u32 m_Number;
        std::string m_Name;
        bool m_IsName;
    };
    struct Entry {
        Key m_Type;
        Key m_Name;
        std::vector<u8> m_Data;
    };
    static Key KeyOf(ResourceKey key);
    static bool SameKey(const Key& a, const Key& b);

    std::vector<Entry> m_Entries;
};

} // namespace plat
