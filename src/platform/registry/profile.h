#pragma once

#include <cstddef>

#include "platform/kernel/types.h"

// INI files with the Windows rules: sections and keys compare ignoring ASCII case, the first match wins,
// blanks around keys and values and a pair of quotes around a value are dropped. A file name without a
// folder lies in the Windows folder (config.h); any other is a Windows path through the files area.
// Writes rewrite the file through a temporary one; a null value deletes the key, a null key the section.
namespace plat {

// The most bytes a write lets a file grow to (as on the host); past it the write fails with
// kErrorNotEnoughMemory. A file stored larger is read whole and may still be changed where that does not
// grow it.
constexpr std::size_t kProfileMaxFile = 64 * 1024;

// Copies the value (or, with a null key, the section's keys; with a null section, the sections' names,
// each NUL-terminated, a second NUL ending the list) cut to size - 1 characters; answers the characters
// copied. The default is used, without its trailing blanks, when the key is missing.
u32 GetPrivateProfileString(const char* section, const char* key, const char* dflt, char* out, u32 size,
                            const char* file);
// The leading decimal number of the value (0 for none), or dflt when the key is missing.
u32 GetPrivateProfileInt(const char* section, const char* key, i32 dflt, const char* file);
bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file);

// The same on WIN.INI.
u32 GetProfileString(const char* section, const char* key, const char* dflt, char* out, u32 size);
u32 GetProfileInt(const char* section, const char* key, i32 dflt);
bool WriteProfileString(const char* section, const char* key, const char* value);

} // namespace plat
