#include "title/story_ref.h"

#include "title/news_review_data.h"

#include <cstdlib>

namespace {

// atoi of two characters from first (an empty or non-numeric field is 0).
i16 TwoDigits(const QVCString& code, i32 first) {
    char field[3] = {0, 0, 0};
    for (i32 i = 0; i < 2 && first + i < code.GetLength(); ++i) field[i] = code.GetBuffer()[first + i];
    return static_cast<i16>(std::atoi(field));
}

} // namespace

StoryRef StoryRefParse(const QVCString& code) {
    StoryRef ref;
    ref.m_Section = static_cast<i16>(TwoDigits(code, 0) - 1);
    ref.m_Chapter = static_cast<i16>(TwoDigits(code, 2) - 1);
    ref.m_Story = static_cast<i16>(TwoDigits(code, 4) - 1);
    if (code.GetLength() > 6) ref.m_Suffix = code.Mid(6);
    return ref;
}

u16 StoryRefEquals(const StoryRef& a, const StoryRef& b) {
    return a.m_Section == b.m_Section && a.m_Chapter == b.m_Chapter && a.m_Story == b.m_Story &&
                   a.m_SectionStart == b.m_SectionStart && a.m_Suffix == b.m_Suffix
               ? 1
               : 0;
}

u16 StoryRefIsNull(const StoryRef& ref) {
    return ref.m_Section == 0 && ref.m_Chapter == 0 && ref.m_Story == 0 ? 1 : 0;
}

u16 StoryRefIsValid(const StoryRef& ref, const NewsReviewData& review) {
    const NewsReviewSection* section = review.GetSection(ref.m_Section);
    const NewsReviewChapter* chapter = section ? section->GetChapter(ref.m_Chapter) : nullptr;
    return chapter != nullptr && ref.m_Story >= 0 && ref.m_Story < chapter->m_StoryCount ? 1 : 0;
}
