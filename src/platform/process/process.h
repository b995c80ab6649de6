#pragma once

#include <string>

#include "platform/kernel/types.h"

// Starting programs and the machine's memory.
namespace plat {

// Starts a host program with one argument, never through a shell, and reaps it when it ends; answers false
// with the error number (errno) when it cannot start.
bool StartProgram(const std::string& program, const std::string& argument, int* error);

// The program that opens files and web addresses with the desktop's choice of program.
constexpr const char* kDesktopOpener = "xdg-open";
// The full path of a program found in the folders of PATH (a name with a "/" is taken as it stands);
// false when none is there or it cannot be run.
bool FindProgramOnPath(const std::string& name, std::string* path);

// The physical memory free for use, in KB (the kernel's MemAvailable).
u32 GetFreePhysicalMemoryKB();
// Pretends an amount of free memory (tests); UINT32_MAX measures again.
void SetFreePhysicalMemoryKB(u32 kb);

} // namespace plat
