#include <cstdint>

#include "foundation/stream.h"
#include "quiet_reports.h"
#include "title/news_extra.h"
#include "title/news_review_bar.h"
#include "title/news_review_data.h"
#include "title/story_ref.h"

// Reads arbitrary bytes as the news review (its story-list offsets counting from the first byte), then
// asks for stories across the review, moving the window of loaded chapters, and steps through it; then
// reads the same bytes as the records of the news screens' objects, the review bar and the news extra.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QuietReports().Clear();

    QVCStream stream(data, static_cast<u32>(size));
    NewsReviewData review;
    review.Read(stream);
    QVCStream lists(data, static_cast<u32>(size));
    review.SetStreamSource([&lists] { return &lists; });
    for (i32 s = -1; s <= NewsReviewData::kSections; ++s) {
        const NewsReviewSection* section = review.GetSection(s);
        const i32 chapters = section ? section->m_ChapterCount : 1;
        for (i32 c = 0; c < chapters && c < 8; ++c) {
            const NewsReviewChapter* chapter = section ? section->GetChapter(c) : nullptr;
            const i32 stories = chapter ? chapter->m_StoryCount : 1;
            for (i32 n : {-1, 0, stories - 1, stories}) {
                StoryRef ref;
                ref.m_Section = static_cast<i16>(s);
                ref.m_Chapter = static_cast<i16>(c);
                ref.m_Story = static_cast<i16>(n);
                if (const NewsReviewStory* story = review.GetStory(ref)) (void)story->m_Headline.GetLength();
            }
        }
    }
    // Reading order from the first story, as the review bar steps.
    StoryRef place = StoryRefParse(QVCString("010101"));
    for (int i = 0; i < 64; ++i) {
        review.GetStory(place);
        StoryRefNext(place, review);
    }
    for (int kind = 0; kind < 2; ++kind) {
        QVCStream record(data, static_cast<u32>(size));
        if (kind == 0) {
            NewsReviewBar bar;
            if (bar.Load(&record, nullptr, NewsReviewBar::ClassName())) bar.SetStory(StoryRefParse(QVCString("020101")));
        } else {
            NewsExtra extra;
            if (extra.Load(&record, nullptr, NewsExtra::ClassName())) extra.Prepare();
        }
    }
    return 0;
}
