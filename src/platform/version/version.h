#pragma once

#include "platform/kernel/types.h"
#include "platform/resources/resources.h"

// Version information of a module: its version resource (type RT_VERSION, name 1), a text of one entry a
// line, a name and a TAB and the value: "Translation" holds language and code page as eight hex digits
// (040904e4), every other line a text of the string table of that translation. Queried with the
// Windows paths "\VarFileInfo\Translation" (two u16: language, code page) and
// "\StringFileInfo\<language><code page>\<name>".
namespace plat {

// The size of the block that GetFileVersionInfo fills; 0 when the module has no version resource or
// the version library is off.
u32 GetFileVersionInfoSize(ModuleHandle module);
bool GetFileVersionInfo(ModuleHandle module, u32 size, void* block);
// A pointer into the block at the value and its size (characters with the NUL for texts).
bool VerQueryValue(const void* block, const char* subBlock, const void** value, u32* size);

// Whether the version library can be loaded (tests turn it off).
void SetVersionLibraryAvailable(bool available);
bool IsVersionLibraryAvailable();

// What GetVersionEx answers: Windows NT 4.0 unless a test sets another system.
inline constexpr u32 VER_PLATFORM_WIN32s = 0;
inline constexpr u32 VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr u32 VER_PLATFORM_WIN32_NT = 2;
struct OsVersionInfo {
    u32 dwMajorVersion = 4;
    u32 dwMinorVersion = 0;
    u32 dwBuildNumber = 1381;
    u32 dwPlatformId = VER_PLATFORM_WIN32_NT;
};
bool GetVersionEx(OsVersionInfo* out);
void SetVersionAnswer(const OsVersionInfo& answer);

} // namespace plat
