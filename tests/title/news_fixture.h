/*
 * Makes a news review whose values can all be worked out from section, chapter and story indexes,
 * and loads it for the tests built on it. Shape gives the counts, and ReviewPart fills them with
 * the headlines, pictures and pages of the small helpers, which tests call again for their
 * expected values. SetUp writes that part to bytes and has the title read them back. A derived
 * fixture changes the data by overriding Part.
 */
#pragma once

// A title whose news review has story lists in every chapter, read through the title object as the engine
// reads it, the title being the application's.

#include "foundation/stream.h"
#include "title/news_review_data.h"
#include "title/story_ref.h"
#include "title/title_product.h"
#include "title_fixture.h"

#include <string>
#include <vector>

namespace newstest {

inline std::string Headline(int s, int c, int n) {
    return "Story " + std::to_string(s) + "." + std::to_string(c) + "." + std::to_string(n);
}
// Without separators the names differ only while chapter and story are single digits: (13, 3, 2)
// gives pic1332.
inline std::string Picture(int s, int c, int n) {
    return "pic" + std::to_string(s) + std::to_string(c) + std::to_string(n);
}
// The page a story opens.
inline std::uint32_t PageOf(int s, int c, int n) {
    // Unique while chapter and story stay below 100: (13, 3, 2) gives 130302, and the very first
    // story has page 0.
    return static_cast<std::uint32_t>(s * 10000 + c * 100 + n);
}

// Chapter story counts per section: section 0 has three chapters, section 9 none, section 13 four.
inline const std::vector<std::vector<int>>& Shape() {
    // Needs 14 entries, since ReviewPart indexes it with sections 0 to 13.
    static const std::vector<std::vector<int>> shape = {{2, 1, 3}, {1}, {1, 3}, {2}, {2}, {2}, {2},
                                                        {2},       {2}, {},     {2}, {2}, {2}, {1, 2, 1, 3}};
    return shape;
}

inline testsupport::TitlePartDescription ReviewPart() {
    testsupport::TitlePartDescription part;
    for (int s = 0; s < 14; ++s) {
        part.m_Sections[s].m_Name = "Section " + std::to_string(s);
        part.m_Sections[s].m_Picture = "sec" + std::to_string(s) + ".bmp";
        part.m_Sections[s].m_Chapters.resize(Shape()[s].size());
    }
    for (int s = 0; s < 14; ++s)
        for (int c = 0; c < static_cast<int>(Shape()[s].size()); ++c) {
            std::vector<testsupport::NewsStoryRecord> stories;
            for (int n = 0; n < Shape()[s][c]; ++n) stories.push_back({PageOf(s, c, n), Picture(s, c, n), Headline(s, c, n)});
            testsupport::PlaceNewsStories(part, s, c, stories);
        }
    return part;
}

// Indexes count from 0, while the written story codes count from 1: 040101 is Ref(3, 0, 0). With
// sectionStart it means the section's opening, which comes before its first story.
inline StoryRef Ref(int s, int c, int n, bool sectionStart = false) {
    StoryRef r;
    r.m_Section = static_cast<i16>(s);
    r.m_Chapter = static_cast<i16>(c);
    r.m_Story = static_cast<i16>(n);
    r.m_SectionStart = sectionStart ? 1 : 0;
    return r;
}

class NewsTitleFixture : public TitleFixture {
protected:
    void SetUp() override {
        TitleFixture::SetUp();
        m_Section = WriteTitle(Part());
        m_Title = new TitleProduct;
        m_App->SetTitle(m_Title);
        ASSERT_TRUE(m_Title->Init());
        QVCStream stream(m_Section.data(), static_cast<u32>(m_Section.size()));
        // The part does not have to begin at the first byte, and ReadData reads from the stream's
        // position.
        stream.Seek(static_cast<u32>(m_PartStart));
        ASSERT_TRUE(m_Title->ReadData(stream));
    }
    virtual testsupport::TitlePartDescription Part() { return ReviewPart(); }
    NewsReviewData& Review() { return m_Title->GetNewsReview(); }

    std::vector<std::uint8_t> m_Section;
    TitleProduct* m_Title = nullptr; // the application's
};

} // namespace newstest
