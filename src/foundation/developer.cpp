/*
 * Holds the process-wide developer flag, kept as 0 or 1 and off until set.
 */
#include "foundation/developer.h"

namespace {
u16 g_Developer = 0;
} // namespace

u16 IsDeveloperMode() { return g_Developer; }
void SetDeveloperMode(u16 developer) { g_Developer = developer ? 1 : 0; }
