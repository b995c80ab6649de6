#pragma once

#include "foundation/string.h"
#include "foundation/types.h"

class NewsReviewData;

// One story of the title (section, chapter, story, all 0-based), or the opening of a section.
struct StoryRef {
    i16 m_Section = 0;
    i16 m_Chapter = 0;
    i16 m_Story = 0;
    QVCString m_Suffix;
    u16 m_SectionStart = 0;
};

// Six digits SSCCNN, each pair a 1-based number read as atoi reads it, then a suffix.
StoryRef StoryRefParse(const QVCString& code);
u16 StoryRefEquals(const StoryRef& a, const StoryRef& b);
u16 StoryRefIsNull(const StoryRef& ref);
// The section and chapter exist in the review and the story lies inside its chapter.
u16 StoryRefIsValid(const StoryRef& ref, const NewsReviewData& review);
