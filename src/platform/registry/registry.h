#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/kernel/types.h"

// The registry: two file-backed hives, HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, kept in the config
// folder (config.h) as hkcu.reg and hklm.reg. Keys and value names compare ignoring ASCII case; values
// keep their type and bytes. Every change is written through at once. The calls answer Windows error
// numbers (0 success).
namespace plat {

enum class RegKey : std::uintptr_t {};
inline constexpr RegKey HKEY_CURRENT_USER{0x80000001u};
inline constexpr RegKey HKEY_LOCAL_MACHINE{0x80000002u};

constexpr u32 REG_NONE = 0;
constexpr u32 REG_SZ = 1;
constexpr u32 REG_BINARY = 3;
constexpr u32 REG_DWORD = 4;

// The host's bounds: a key name (one part of a path), a value name, a value's data, and the whole hive,
// counted as its names and data and kRegEntryCost more for each key and value. A create or set past them
// fails (kRegInvalidParameter for a name, kRegOutOfMemory for data and the hive); a hive stored larger is
// read whole and may still be changed where that does not grow it.
constexpr std::size_t kRegMaxKeyName = 255;
constexpr std::size_t kRegMaxValueName = 16383;
constexpr std::size_t kRegMaxValueData = std::size_t{1} << 20;
constexpr std::size_t kRegMaxHive = std::size_t{4} << 20;
constexpr std::size_t kRegEntryCost = 64;

constexpr i32 kRegSuccess = 0;
constexpr i32 kRegFileNotFound = 2;
constexpr i32 kRegAccessDenied = 5;
constexpr i32 kRegInvalidHandle = 6;
constexpr i32 kRegOutOfMemory = 14;
constexpr i32 kRegInvalidParameter = 87;
constexpr i32 kRegMoreData = 234;

// Opens an existing key below an open one (or a hive); kRegFileNotFound when it does not exist.
i32 RegOpenKeyEx(RegKey parent, const char* subKey, RegKey* out);
// Opens the key, creating it and the keys above it when needed.
i32 RegCreateKeyEx(RegKey parent, const char* subKey, RegKey* out);
i32 RegCloseKey(RegKey key);
// With data null only *type and *size are filled; a buffer too small gets kRegMoreData and the size needed.
i32 RegQueryValueEx(RegKey key, const char* name, u32* type, void* data, u32* size);
i32 RegSetValueEx(RegKey key, const char* name, u32 type, const void* data, u32 size);
i32 RegDeleteValue(RegKey key, const char* name);
i32 RegFlushKey(RegKey key);

// Fails every later write with kRegAccessDenied while on (tests of write failures).
void SetRegistryReadOnly(bool readOnly);

// A value as a line of a hive file: "V", its name, type and bytes (name and bytes in hex), tab-separated.
std::string HiveValueLine(const std::string& name, u32 type, const std::string& bytes);

} // namespace plat
