/*
 * Reads resource packs and answers lookups in them. ReadPack checks an image and turns its table
 * into a sorted array of entries whose names and data point into that image, and FindResource
 * searches this array in halves. The program's pack is read in place on first use, while a loaded
 * module keeps its own copy of the image until FreeModule. A resource handle is simply a pointer
 * to an entry, so it lasts as long as its module.
 */
#include "platform/resources/resources.h"

#include "platform/kernel/last_error.h"
#include "platform/resources/pack_format.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace plat {

// A type or name as the pack holds it: a number, or a text inside the pack.
struct PackKey {
    u32 m_Number;
    const char* m_Name; // null for a number
};

struct ResourceEntry {
    PackKey m_Type;
    PackKey m_Name;
    const u8* m_Data;
    u32 m_Size;
};

struct ResourceModule {
    u8* m_Copy;               // the image this module frees; null for the program's pack
    ResourceEntry* m_Entries; // ordered by type, then name
    u32 m_Count;
};

namespace {

// Put together byte by byte, so the number may stand at an unaligned address and the host's byte
// order does not matter.
u32 ReadU32(const u8* p) {
    return p[0] | (u32{p[1]} << 8) | (u32{p[2]} << 16) | (u32{p[3]} << 24);
}

u8 FoldAscii(u8 c) {
    return c >= 'a' && c <= 'z' ? static_cast<u8>(c - 32) : c;
}

// Compares as unsigned bytes after folding a-z to upper case. The terminator is the smallest byte,
// so a name sorts before any longer one that starts with it: "AB" before "abc".
int CompareNames(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const u8 ca = FoldAscii(static_cast<u8>(*a)), cb = FoldAscii(static_cast<u8>(*b));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

// Numbers come before texts.
int CompareKeys(const PackKey& a, const PackKey& b) {
    if (!a.m_Name || !b.m_Name) {
        if (a.m_Name) return 1;
        if (b.m_Name) return -1;
        return a.m_Number < b.m_Number ? -1 : a.m_Number > b.m_Number;
    }
    return CompareNames(a.m_Name, b.m_Name);
}

// The text is borrowed from the caller, which is enough for a probe that lives only during a
// lookup.
PackKey KeyOf(ResourceKey key) {
    return {key.GetNumber(), key.GetName()};
}

int CompareEntries(const ResourceEntry& a, const ResourceEntry& b) {
    const int byType = CompareKeys(a.m_Type, b.m_Type);
    return byType ? byType : CompareKeys(a.m_Name, b.m_Name);
}

bool DecodeKey(const u8* pack, u32 size, u32 raw, PackKey& key) {
    if (!(raw & kPackTextKey)) {
        key = {raw, nullptr};
        return true;
    }
    const u32 offset = raw & ~kPackTextKey;
    // The terminator has to lie inside the pack, because CompareNames later reads the text with no
    // length to stop it.
    if (offset >= size || std::memchr(pack + offset, 0, size - offset) == nullptr) return false;
    key = {0, reinterpret_cast<const char*>(pack + offset)};
    return true;
}

// Reads the entries of a pack image that stays in place for the module's life; false when the image is
// not a valid pack.
bool ReadPack(const u8* pack, u32 size, ResourceModule& module) {
    module.m_Entries = nullptr;
    module.m_Count = 0;
    if (size < kPackHeaderSize || std::memcmp(pack, kPackMagic, 4) != 0) return false;
    const u32 count = ReadU32(pack + 8);
    if (ReadU32(pack + 4) != kPackVersion || ReadU32(pack + 12) != size) return false;
    // Multiplied in 64 bits: a count of 0x10000000 would give 0 in 32 bits and pass with a table
    // far larger than the pack.
    if (u64{count} * kPackEntrySize > size - kPackHeaderSize) return false;
    auto* entries = new (std::nothrow) ResourceEntry[count ? count : 1];
    if (entries == nullptr) return false;
    for (u32 i = 0; i < count; ++i) {
        const u8* raw = pack + kPackHeaderSize + i * kPackEntrySize;
        ResourceEntry& e = entries[i];
        const u32 offset = ReadU32(raw + 8);
        e.m_Size = ReadU32(raw + 12);
        // The offset is tested before it is subtracted, or size - offset could wrap. In a pack of
        // 100 bytes, data at 90 may have 10 bytes but not 11.
        if (!DecodeKey(pack, size, ReadU32(raw), e.m_Type) ||
            !DecodeKey(pack, size, ReadU32(raw + 4), e.m_Name) || offset > size || e.m_Size > size - offset) {
            delete[] entries;
            return false;
        }
        e.m_Data = pack + offset;
    }
    // Stable, so that the first of equal entries is the one kept.
    auto less = [](const ResourceEntry& a, const ResourceEntry& b) { return CompareEntries(a, b) < 0; };
    std::stable_sort(entries, entries + count, less);
    // Equal entries are neighbours after the sort. Those dropped remain in the array's tail, which
    // m_Count leaves out.
    const auto end =
        std::unique(entries, entries + count,
                    [](const ResourceEntry& a, const ResourceEntry& b) { return CompareEntries(a, b) == 0; });
    module.m_Entries = entries;
    module.m_Count = static_cast<u32>(end - entries);
    return true;
}

ModuleHandle ProgramModule() {
    // Set up once, at the first call. The pack's symbol is weak, so its address is null when none
    // is linked; then, or when ReadPack refuses the image, the module stays empty and lookups find
    // nothing.
    static ModuleHandle module = [] {
        static ResourceModule program{nullptr, nullptr, 0};
        const ResourcePackImage* image = &g_ProgramResourcePack;
        if (image != nullptr && image->m_Data != nullptr) ReadPack(image->m_Data, image->m_Size, program);
        return &program;
    }();
    return module;
}

ModuleHandle ModuleOrProgram(ModuleHandle module) {
    return module ? module : ProgramModule();
}

const ResourceEntry* Find(const ResourceModule& module, const PackKey& type, const PackKey& name) {
    const ResourceEntry probe{type, name, nullptr, 0};
    const ResourceEntry* begin = module.m_Entries;
    const ResourceEntry* end = begin + module.m_Count;
    // The halving relies on the order ReadPack sorted by, so both must go on using CompareEntries.
    const ResourceEntry* it =
        std::lower_bound(begin, end, probe, [](const ResourceEntry& a, const ResourceEntry& b) {
            return CompareEntries(a, b) < 0;
        });
    return it != end && CompareEntries(*it, probe) == 0 ? it : nullptr;
}

bool HasType(const ResourceModule& module, const PackKey& type) {
    for (u32 i = 0; i < module.m_Count; ++i)
        if (CompareKeys(module.m_Entries[i].m_Type, type) == 0) return true;
    return false;
}

} // namespace

ModuleHandle GetModuleHandle() {
    return ProgramModule();
}

ModuleHandle LoadModuleFromMemory(const void* data, u32 size) {
    if (data == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    // At least one byte is asked for, so that null means lack of memory even for size 0; ReadPack
    // then refuses the empty image.
    auto* copy = static_cast<u8*>(std::malloc(size ? size : 1));
    auto* module = new (std::nothrow) ResourceModule{copy, nullptr, 0};
    if (copy == nullptr || module == nullptr) {
        std::free(copy);
        delete module;
        SetLastError(kErrorNotEnoughMemory);
        return nullptr;
    }
    std::memcpy(copy, data, size);
    if (!ReadPack(copy, size, *module)) {
        std::free(copy);
        delete module;
        SetLastError(kErrorBadExeFormat);
        return nullptr;
    }
    return module;
}

ModuleHandle LoadModuleFromFile(const char* hostPath) {
    if (hostPath == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    std::FILE* file = std::fopen(hostPath, "rb");
    if (file == nullptr) {
        SetLastError(ErrorFromErrno(errno));
        return nullptr;
    }
    u8* data = nullptr;
    long size = -1;
    // Stays -1 when the length cannot be learned, which selects kErrorReadFault below.
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size >= 0 && static_cast<u64>(size) <= UINT32_MAX && std::fseek(file, 0, SEEK_SET) == 0) {
        data = static_cast<u8*>(std::malloc(size ? static_cast<size_t>(size) : 1));
        if (data != nullptr &&
            std::fread(data, 1, static_cast<size_t>(size), file) != static_cast<size_t>(size)) {
            std::free(data);
            data = nullptr;
        }
    }
    std::fclose(file);
    if (data == nullptr) {
        SetLastError(size < 0 ? kErrorReadFault : kErrorNotEnoughMemory);
        return nullptr;
    }
    // The module makes its own copy, so this buffer is freed whether or not the load succeeds.
    ModuleHandle module = LoadModuleFromMemory(data, static_cast<u32>(size));
    std::free(data);
    return module;
}

bool FreeModule(ModuleHandle module) {
    if (module == nullptr) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    // The program's module is a static object over a linked image, neither of them from the heap,
    // so it must not reach the deletes below.
    if (module == ProgramModule()) return true;
    delete[] module->m_Entries;
    std::free(module->m_Copy);
    delete module;
    return true;
}

ResourceHandle FindResource(ModuleHandle module, ResourceKey name, ResourceKey type) {
    const ResourceModule& m = *ModuleOrProgram(module);
    // Find takes the type first, the reverse of this call's own order. The scan in HasType runs
    // only after a miss, to tell a missing type from a missing name.
    const ResourceEntry* entry = Find(m, KeyOf(type), KeyOf(name));
    if (entry == nullptr)
        SetLastError(HasType(m, KeyOf(type)) ? kErrorResourceNameNotFound : kErrorResourceTypeNotFound);
    return entry;
}

u32 SizeofResource(ModuleHandle, ResourceHandle resource) {
    if (resource == nullptr) {
        SetLastError(kErrorInvalidHandle);
        return 0;
    }
    return resource->m_Size;
}

LoadedResource LoadResource(ModuleHandle, ResourceHandle resource) {
    if (resource == nullptr) {
        SetLastError(kErrorInvalidHandle);
        return nullptr;
    }
    // The loaded resource is the address of the data inside the module's image. Nothing is
    // allocated, so LockResource hands the same pointer back and FreeResource has nothing to do.
    return reinterpret_cast<LoadedResource>(resource->m_Data);
}

const void* LockResource(LoadedResource resource) {
    return resource;
}

bool FreeResource(LoadedResource) {
    return true;
}

int LoadString(ModuleHandle module, u32 id, char* buffer, int bufferSize) {
    if (buffer == nullptr || bufferSize <= 0) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    const ResourceModule& m = *ModuleOrProgram(module);
    const ResourceEntry* entry = Find(m, {RT_STRING, nullptr}, {id, nullptr});
    if (entry == nullptr) {
        SetLastError(kErrorResourceNameNotFound);
        buffer[0] = 0;
        return 0;
    }
    // One byte is kept for the terminator: 10 characters into a buffer of 8 copy 7, and 7 is
    // returned. An entry that is present but empty also returns 0, without setting an error.
    const u32 n = std::min<u32>(entry->m_Size, static_cast<u32>(bufferSize - 1));
    std::memcpy(buffer, entry->m_Data, n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

} // namespace plat
