#pragma once

#include "foundation/rect.h"
#include "foundation/stream.h"
#include "foundation/string.h"
#include "foundation/types.h"

// What the news screens ask of a story text column besides its properties (120 its style sheet): a new
// inline text, and its layout done again, without a repaint.
class StoryColumn {
public:
    enum : u32 { kPropText = 31, kPropStyleSheet = 120 };

    virtual ~StoryColumn() = default;
    virtual void SetInlineText(const QVCString& text) = 0;
    virtual u16 Layout() = 0;
};

// A column's edges are held within this, so that widths, heights and sums of two stay in 32 bits.
inline constexpr i32 kColumnEdgeLimit = kEdgeLimit;

inline i32 ClampColumnEdge(i64 v) {
    return ClampEdge(v);
}

// A rectangle with its edges held within the limit.
inline QVCRect ClampColumnRect(const QVCRect& r) {
    return ClampEdges(r);
}

// A column's rectangle from its record, its edges held within the limit.
inline QVCStream& ReadColumnRect(QVCStream& s, QVCRect& r) {
    return ReadClampedRect(s, r);
}
