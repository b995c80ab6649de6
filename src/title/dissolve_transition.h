#pragma once

#include "engine/transition.h"
#include "foundation/types.h"

// Number of significant bits of x (0 for 0).
u32 LfsrBitCount(u32 x);
// The feedback mask of an n-bit Galois register from the tap table; 0 when n has no taps.
u32 LfsrTapMask(u32 n);

// Replaces the old picture by the new one pixel by pixel, in the order of a shift register that visits
// every pixel once; the whole picture is shown after each tenth.
class DissolveTransition : public Transition {
public:
    u16 Execute() override;
};
