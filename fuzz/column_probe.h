#pragma once

#include "foundation/object.h"
#include "foundation/point.h"
#include "foundation/rect.h"
#include "foundation/stream.h"

#include <cstddef>
#include <cstdint>

// Class headers on or off as the input's first byte says; false for an empty input.
inline bool SwitchClassHeaders(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return false;
    if (data[0] & 1)
        EnableClassHeaders();
    else
        DisableClassHeaders();
    return true;
}

// The corners, edge middles and centre of a rectangle, each handed to probe.
template <class Probe>
void ProbeGrid(const QVCRect& r, Probe probe) {
    const i64 xs[] = {r.left, (i64{r.left} + r.right) / 2, i64{r.right} - 1};
    const i64 ys[] = {r.top, (i64{r.top} + r.bottom) / 2, i64{r.bottom} - 1};
    for (i64 x : xs)
        for (i64 y : ys) probe(QVCPoint(static_cast<i32>(x), static_cast<i32>(y)));
}
