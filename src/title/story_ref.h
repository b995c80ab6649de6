#pragma once

#include "foundation/string.h"
#include "foundation/types.h"

class NewsReviewData;
struct NewsReviewChapter;
struct NewsReviewSection;

// One story of the title (section, chapter, story, all 0-based), or the opening of a section.
struct StoryRef {
    static constexpr i16 kLastSection = 13;

    i16 m_Section = 0;
    i16 m_Chapter = 0;
    i16 m_Story = 0;
    QVCString m_Suffix;
    u16 m_SectionStart = 0;
};

// Six digits SSCCNN, each pair a 1-based number read as atoi reads it, then a suffix.
StoryRef StoryRefParse(const QVCString& code);
// Equal places and suffixes (letter case ignored).
u16 StoryRefEquals(const StoryRef& a, const StoryRef& b);
u16 StoryRefIsNull(const StoryRef& ref);
// The last story of the last section.
u16 StoryRefIsLast(const StoryRef& ref, const NewsReviewData& review);
// The section and chapter exist in the review and the story lies inside its chapter.
u16 StoryRefIsValid(const StoryRef& ref, const NewsReviewData& review);
const NewsReviewSection* StoryRefGetSection(const StoryRef& ref, const NewsReviewData& review);
const NewsReviewChapter* StoryRefGetChapter(const StoryRef& ref, const NewsReviewData& review);

// Each setter changes nothing for a value outside the review; a lower level beyond its new parent is
// lowered to the parent's last.
void StoryRefSetSection(StoryRef& ref, i32 section, const NewsReviewData& review);
void StoryRefSetChapter(StoryRef& ref, i32 chapter, const NewsReviewData& review);
void StoryRefSetStory(StoryRef& ref, i32 story, const NewsReviewData& review);
// Moves by whole chapters across sections, stopping at the first or the last chapter of the title.
void StoryRefAdvanceChapters(StoryRef& ref, i32 n, const NewsReviewData& review);
void StoryRefBackChapters(StoryRef& ref, i32 n, const NewsReviewData& review);
// One step in reading order (a section's opening comes before its first story); out, when given,
// receives the value before the step.
void StoryRefNext(StoryRef& ref, const NewsReviewData& review, StoryRef* out = nullptr);
void StoryRefPrev(StoryRef& ref, const NewsReviewData& review, StoryRef* out = nullptr);
StoryRef StoryRefForward(const StoryRef& ref, i32 n, const NewsReviewData& review);
StoryRef StoryRefBackward(const StoryRef& ref, i32 n, const NewsReviewData& review);
