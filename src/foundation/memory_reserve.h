#pragma once

#include "foundation/types.h"

// A 20 KB reserve freed at the first shortage, and the allocator's handler that then asks the user to
// retry or give up.
void InstallMemoryReserve();
void FreeMemoryReserve();
bool HasMemoryReserve();
// Frees the reserve and reports the shortage, unless such a report is being shown; true when it reported.
bool ReportLowMemory();
// The allocator's handler: frees the reserve and asks; 1 lets the allocation try again, 0 makes it fail.
int MemoryNewHandler(size_t size);
// The start-up check: while less physical memory is free than minimumKB, report it and let the user retry.
void CheckFreeMemory(u32 minimumKB);
