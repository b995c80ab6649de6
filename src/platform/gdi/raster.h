#pragma once

#include "platform/gdi/gdi_objects.h"

// The rasteriser's building blocks: how a pen or brush paints, and spans and pixels within a target's clip.
namespace plat::gdi {

// What a pen or brush writes: one value, or an 8 x 8 pattern of two values, combined with the pixel
// under it by a binary raster operation.
struct Paint {
    bool none = false;
    u32 ink = 0;
    bool pattern = false;
    u32 patternInk[2] = {};
    u8 bits[8] = {};
    Point patternOrigin; // surface position of the pattern's top-left cell
    int rop2 = R2_COPYPEN;
};

Paint BrushPaint(const Target& t, const BrushObj& brush, int rop2);
Paint SolidPaint(const Target& t, ColourRef colour, int rop2);

// Surface coordinates, right end excluded; clipped to the target.
void FillSpan(const Target& t, i32 y, i32 x0, i32 x1, const Paint& p);
void FillArea(const Target& t, const Rect& surfaceArea, const Paint& p);
void Plot(const Target& t, i32 x, i32 y, const Paint& p);

} // namespace plat::gdi
