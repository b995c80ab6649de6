#pragma once

#include <string>

#include "platform/kernel/types.h"

// Starting programs and the machine's memory.
namespace plat {

// Starts a host program with one argument, never through a shell; answers false with the error number
// (errno) when it cannot start.
bool StartProgram(const std::string& program, const std::string& argument, int* error);

// The physical memory free for use, in KB (the kernel's MemAvailable).
u32 GetFreePhysicalMemoryKB();
// Pretends an amount of free memory (tests); UINT32_MAX measures again.
void SetFreePhysicalMemoryKB(u32 kb);

} // namespace plat
