#pragma once

#include "platform/kernel/types.h"

// The executable's resources and those of extra resource modules. A module is a resource pack (see
// pack_format.h): the program's own pack is compiled into the executable, extra ones are loaded from
// pack files or from memory. Resources are found by type and name, each a number or a text; texts
// compare ignoring ASCII case. Failures leave their reason in GetLastError.
namespace plat {

constexpr u32 RT_CURSOR = 1;
constexpr u32 RT_BITMAP = 2;
constexpr u32 RT_ICON = 3;
constexpr u32 RT_DIALOG = 5;
constexpr u32 RT_STRING = 6;
constexpr u32 RT_RCDATA = 10;
constexpr u32 RT_GROUP_CURSOR = 12;
constexpr u32 RT_GROUP_ICON = 14;
constexpr u32 RT_VERSION = 16;

// A resource type or name: a number, or a NUL-terminated text that the key does not own.
class ResourceKey {
public:
    ResourceKey(u32 number) : m_Number(number) {}   // NOLINT: numbers stand for keys
    ResourceKey(const char* name) : m_Name(name) {} // NOLINT: texts stand for keys
    bool IsNumber() const { return m_Name == nullptr; }
    u32 GetNumber() const { return m_Number; }
    const char* GetName() const { return m_Name; }

private:
    u32 m_Number = 0;
    const char* m_Name = nullptr;
};

struct ResourceModule;
struct ResourceEntry;
struct ResourceBits;
using ModuleHandle = ResourceModule*;
using ResourceHandle = const ResourceEntry*;
using LoadedResource = const ResourceBits*;

// The program's own module; never null (a program linked without a pack has an empty one).
ModuleHandle GetModuleHandle();

// An extra module over a copy of a pack image; null when the image is not a valid pack
// (kErrorBadExeFormat) or cannot be copied.
ModuleHandle LoadModuleFromMemory(const void* data, u32 size);
// An extra module from a pack file named by a host path.
ModuleHandle LoadModuleFromFile(const char* hostPath);
// Frees an extra module; its resources become invalid. The program's module is never freed.
bool FreeModule(ModuleHandle module);

// A null module stands for the program's own in the calls below.
ResourceHandle FindResource(ModuleHandle module, ResourceKey name, ResourceKey type);
u32 SizeofResource(ModuleHandle module, ResourceHandle resource);
LoadedResource LoadResource(ModuleHandle module, ResourceHandle resource);
const void* LockResource(LoadedResource resource);
bool FreeResource(LoadedResource resource);

// Copies string-table entry id into buffer, cut to bufferSize - 1 characters and NUL-terminated, and
// answers the characters copied; 0 when the module has no such entry.
int LoadString(ModuleHandle module, u32 id, char* buffer, int bufferSize);

} // namespace plat
