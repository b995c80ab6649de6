#pragma once

#include "foundation/rect.h"
#include "foundation/types.h"

#include <algorithm>
#include <cstdint>

// Numbers from outside data (title records, scripts, files): their sums and sizes saturate at the ends of
// the 32-bit range instead of overflowing. Edges kept for later sums are held by ClampEdge (rect.h).
inline i32 ClampToI32(i64 v) { return static_cast<i32>(std::clamp<i64>(v, INT32_MIN, INT32_MAX)); }
inline i32 SumI32(i64 a, i64 b) { return ClampToI32(a + b); }
inline i32 WidthOf(const QVCRect& r) { return SumI32(r.right, -i64{r.left}); }
inline i32 HeightOf(const QVCRect& r) { return SumI32(r.bottom, -i64{r.top}); }
