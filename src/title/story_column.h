#pragma once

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
