#pragma once

#include "foundation/types.h"

// Developer mode: reports show more detail. Set once when the developer options load.
u16 IsDeveloperMode();
void SetDeveloperMode(u16 developer);
