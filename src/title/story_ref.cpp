/*
 * Parses, compares and moves zero-based references to a section, chapter and story, taking the
 * counts from the review passed in. The setters and chapter moves keep to the review's bounds by
 * refusing, lowering or stopping. StoryRefNext and StoryRefPrev walk story by story and make an
 * extra stop, marked by m_SectionStart, before the first story of a section they enter or leave.
 * StoryRefForward and StoryRefBackward repeat those steps on a copy.
 */
#include "title/story_ref.h"

#include "title/news_review_data.h"

#include <cstdlib>

namespace {

// atoi of two characters from first (an empty or non-numeric field is 0).
i16 TwoDigits(const QVCString& code, i32 first) {
    // The third byte stays 0 and ends the string for atoi, even when the code runs out early.
    char field[3] = {0, 0, 0};
    for (i32 i = 0; i < 2 && first + i < code.GetLength(); ++i) field[i] = code.GetBuffer()[first + i];
    return static_cast<i16>(std::atoi(field));
}

// A missing section counts as having no chapters, so callers need no null check of their own.
i32 Chapters(const NewsReviewData& review, i32 section) {
    const NewsReviewSection* s = review.GetSection(section);
    return s ? s->m_ChapterCount : 0;
}

i32 Stories(const NewsReviewData& review, i32 section, i32 chapter) {
    const NewsReviewSection* s = review.GetSection(section);
    const NewsReviewChapter* c = s ? s->GetChapter(chapter) : nullptr;
    return c ? c->m_StoryCount : 0;
}

// With a count of 3, 5 becomes 2 and 1 stays. A count of 0 gives -1, and a negative value is not
// raised.
i32 Lowered(i32 value, i32 count) {
    return value > count - 1 ? count - 1 : value;
}

} // namespace

// "0203041" gives section 1, chapter 2, story 3 and suffix "1". A missing or "00" field becomes
// -1.
StoryRef StoryRefParse(const QVCString& code) {
    StoryRef ref;
    ref.m_Section = static_cast<i16>(TwoDigits(code, 0) - 1);
    ref.m_Chapter = static_cast<i16>(TwoDigits(code, 2) - 1);
    ref.m_Story = static_cast<i16>(TwoDigits(code, 4) - 1);
    if (code.GetLength() > 6) ref.m_Suffix = code.Mid(6);
    return ref;
}

// A section's start and its first story share the same three numbers, so the flag has to be
// compared too.
u16 StoryRefEquals(const StoryRef& a, const StoryRef& b) {
    return a.m_Section == b.m_Section && a.m_Chapter == b.m_Chapter && a.m_Story == b.m_Story &&
                   a.m_SectionStart == b.m_SectionStart && a.m_Suffix == b.m_Suffix
               ? 1
               : 0;
}

// True for the very first story, whatever the suffix or the section-start flag; StoryRefPrev stops
// there.
u16 StoryRefIsNull(const StoryRef& ref) {
    return ref.m_Section == 0 && ref.m_Chapter == 0 && ref.m_Story == 0 ? 1 : 0;
}

u16 StoryRefIsLast(const StoryRef& ref, const NewsReviewData& review) {
    const i32 chapter = Chapters(review, StoryRef::kLastSection) - 1;
    return ref.m_Section == StoryRef::kLastSection && ref.m_Chapter == chapter &&
                   ref.m_Story == Stories(review, StoryRef::kLastSection, chapter) - 1
               ? 1
               : 0;
}

u16 StoryRefIsValid(const StoryRef& ref, const NewsReviewData& review) {
    const NewsReviewChapter* chapter = StoryRefGetChapter(ref, review);
    return chapter != nullptr && ref.m_Story >= 0 && ref.m_Story < chapter->m_StoryCount ? 1 : 0;
}

const NewsReviewSection* StoryRefGetSection(const StoryRef& ref, const NewsReviewData& review) {
    return review.GetSection(ref.m_Section);
}

const NewsReviewChapter* StoryRefGetChapter(const StoryRef& ref, const NewsReviewData& review) {
    const NewsReviewSection* section = review.GetSection(ref.m_Section);
    return section ? section->GetChapter(ref.m_Chapter) : nullptr;
}

void StoryRefSetSection(StoryRef& ref, i32 section, const NewsReviewData& review) {
    if (section < 0 || section > StoryRef::kLastSection) return;
    ref.m_Section = static_cast<i16>(section);
    // The chapter is lowered first, because the story's limit depends on it. Moving from chapter
    // 5, story 4 to a section of 3 chapters whose last has 2 stories gives chapter 2, story 1.
    ref.m_Chapter = static_cast<i16>(Lowered(ref.m_Chapter, Chapters(review, section)));
    ref.m_Story = static_cast<i16>(Lowered(ref.m_Story, Stories(review, section, ref.m_Chapter)));
}

void StoryRefSetChapter(StoryRef& ref, i32 chapter, const NewsReviewData& review) {
    if (chapter < 0 || chapter >= Chapters(review, ref.m_Section)) return;
    ref.m_Chapter = static_cast<i16>(chapter);
    ref.m_Story = static_cast<i16>(Lowered(ref.m_Story, Stories(review, ref.m_Section, chapter)));
}

void StoryRefSetStory(StoryRef& ref, i32 story, const NewsReviewData& review) {
    if (story < 0 || story >= Stories(review, ref.m_Section, ref.m_Chapter)) return;
    ref.m_Story = static_cast<i16>(story);
}

void StoryRefAdvanceChapters(StoryRef& ref, i32 n, const NewsReviewData& review) {
    if (review.GetSection(ref.m_Section) == nullptr) return;
    i32 section = ref.m_Section;
    // Summed in 64 bits so that a large n cannot overflow.
    i64 chapter = static_cast<i64>(ref.m_Chapter) + n;
    while (chapter >= Chapters(review, section)) {
        if (section == StoryRef::kLastSection) {
            chapter = Chapters(review, section) - 1;
            break;
        }
        // From chapter 2 of 3 with n = 2 the sum is 4; taking off 3 leaves chapter 1 of the next
        // section. The story number is not touched.
        chapter -= Chapters(review, section);
        ++section;
    }
    ref.m_Section = static_cast<i16>(section);
    // Below 0 after a negative n, or when the last section has no chapters.
    ref.m_Chapter = static_cast<i16>(chapter < 0 ? 0 : chapter);
}

void StoryRefBackChapters(StoryRef& ref, i32 n, const NewsReviewData& review) {
    if (review.GetSection(ref.m_Section) == nullptr) return;
    i32 section = ref.m_Section;
    i64 chapter = static_cast<i64>(ref.m_Chapter) - n;
    while (chapter < 0) {
        if (section == 0) {
            chapter = 0;
            break;
        }
        // The section steps back before its count is added: from chapter 1 with n = 3 the value is
        // -2, and a previous section of 4 chapters makes it 2.
        --section;
        chapter += Chapters(review, section);
    }
    ref.m_Section = static_cast<i16>(section);
    ref.m_Chapter = static_cast<i16>(chapter);
}

void StoryRefNext(StoryRef& ref, const NewsReviewData& review, StoryRef* out) {
    // The caller gets the position before the step, even when no step follows.
    if (out) *out = ref;
    if (StoryRefIsLast(ref, review) || StoryRefGetChapter(ref, review) == nullptr) return;
    // Leaving a section's start only clears the flag, as the numbers already name the first story.
    if (ref.m_SectionStart) {
        ref.m_SectionStart = 0;
        return;
    }
    if (++ref.m_Story < Stories(review, ref.m_Section, ref.m_Chapter)) return;
    ref.m_Story = 0;
    if (++ref.m_Chapter < Chapters(review, ref.m_Section)) return;
    // Past the last story of the last chapter, the walk stops at the next section's start; its
    // first story takes one more call.
    ++ref.m_Section;
    ref.m_Chapter = 0;
    ref.m_SectionStart = 1;
}

void StoryRefPrev(StoryRef& ref, const NewsReviewData& review, StoryRef* out) {
    if (out) *out = ref;
    // A reference outside the review (a short code, say) does not walk out of it.
    if (StoryRefIsNull(ref) || StoryRefGetChapter(ref, review) == nullptr || ref.m_Story < 0) return;
    // From a section's start the code goes on to the previous section's last story. From the first
    // story it only steps back to the start.
    if (ref.m_SectionStart) {
        ref.m_SectionStart = 0;
    } else if (ref.m_Chapter == 0 && ref.m_Story == 0) {
        ref.m_SectionStart = 1;
        return;
    }
    if (--ref.m_Story >= 0) return;
    if (--ref.m_Chapter < 0) {
        // The section is above 0 here, as StoryRefIsNull has already turned back the first
        // section's first story.
        --ref.m_Section;
        ref.m_Chapter = static_cast<i16>(Chapters(review, ref.m_Section) - 1);
    }
    ref.m_Story = static_cast<i16>(Stories(review, ref.m_Section, ref.m_Chapter) - 1);
}

// A section's start uses up a step: from a section's last story, n = 2 reaches the next section's
// first story. A zero or negative n returns an unchanged copy.
StoryRef StoryRefForward(const StoryRef& ref, i32 n, const NewsReviewData& review) {
    StoryRef stepped = ref;
    for (i32 i = 0; i < n; ++i) StoryRefNext(stepped, review);
    return stepped;
}

StoryRef StoryRefBackward(const StoryRef& ref, i32 n, const NewsReviewData& review) {
    StoryRef stepped = ref;
    for (i32 i = 0; i < n; ++i) StoryRefPrev(stepped, review);
    return stepped;
}
