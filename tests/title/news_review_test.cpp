#include "foundation/stream.h"
#include "title/news_review_data.h"
#include "title/news_screen.h"
#include "title/story_ref.h"
#include "title/title_product.h"
#include "allocation_probe.h"
#include "news_fixture.h"
#include "title_file_writer.h"

#include <memory>
#include <set>
#include <string>

using namespace testsupport;
using namespace newstest;

namespace {

// A chapter's place, 0-based.
struct Place {
    int section, chapter;
    bool operator<(const Place& o) const { return section != o.section ? section < o.section : chapter < o.chapter; }
    bool operator==(const Place& o) const { return section == o.section && chapter == o.chapter; }
};

// The review read through the title as the engine reads it; the story lists come from a stream over the
// written title part that counts how often a list is read.
class NewsReviewTest : public NewsTitleFixture {
protected:
    void CountListReads() {
        m_Part = std::make_unique<QVCStream>(m_Section.data() + m_PartStart, static_cast<u32>(m_Section.size() - m_PartStart));
        Review().SetStreamSource([this] {
            ++m_ListReads;
            return m_Part.get();
        });
    }
    std::set<Place> Loaded() {
        std::set<Place> out;
        for (int s = 0; s < 14; ++s)
            for (int c = 0; c < static_cast<int>(Shape()[s].size()); ++c)
                if (Review().GetChapter(Ref(s, c, 0))->IsLoaded()) out.insert({s, c});
        return out;
    }

    std::unique_ptr<QVCStream> m_Part;
    int m_ListReads = 0;
};

TEST_F(NewsReviewTest, StoriesComeFromTheTitlesOwnDataStream) {
    // The story-list offsets count from the start of the title's part, where its data stream starts.
    ASSERT_GT(m_PartStart, 0u);
    const NewsReviewStory* story = Review().GetStory(Ref(13, 3, 2));
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(story->m_Headline, QVCString(Headline(13, 3, 2).c_str()));
    EXPECT_EQ(story->m_Picture, QVCString(Picture(13, 3, 2).c_str()));
    EXPECT_EQ(story->m_TargetPage, PageOf(13, 3, 2));
    EXPECT_EQ(Reports(), 0u);
}

TEST_F(NewsReviewTest, PlacesOutsideTheReviewHaveNoStoryAndReadNothing) {
    CountListReads();
    for (const StoryRef& r : {Ref(0, 0, 2), Ref(0, 0, -1), Ref(14, 0, 0), Ref(-1, 0, 0), Ref(0, 3, 0), Ref(9, 0, 0)})
        EXPECT_EQ(Review().GetStory(r), nullptr) << r.m_Section << "." << r.m_Chapter << "." << r.m_Story;
    EXPECT_EQ(m_ListReads, 0);
    EXPECT_TRUE(Loaded().empty());
}

TEST_F(NewsReviewTest, TheWindowHoldsFiveChaptersAroundTheAskedOneInsideTheReview) {
    CountListReads();
    const struct {
        StoryRef asked;
        std::set<Place> loaded;
    } cases[] = {
        // The start: the window lies after it.
        {Ref(0, 0, 1), {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}}},
        // Across the empty section 9.
        {Ref(10, 0, 0), {{7, 0}, {8, 0}, {10, 0}, {11, 0}, {12, 0}}},
        // The middle: two chapters before and two after.
        {Ref(5, 0, 0), {{3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}},
        // The end: the last five chapters.
        {Ref(13, 3, 0), {{12, 0}, {13, 0}, {13, 1}, {13, 2}, {13, 3}}},
        {Ref(13, 1, 0), {{12, 0}, {13, 0}, {13, 1}, {13, 2}, {13, 3}}},
        {Ref(13, 0, 0), {{11, 0}, {12, 0}, {13, 0}, {13, 1}, {13, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked.m_Section << "." << c.asked.m_Chapter);
        Review().MoveWindow(c.asked.m_Section < 7 ? Ref(13, 3, 0) : Ref(0, 0, 0)); // far away first
        const NewsReviewStory* story = Review().GetStory(c.asked);
        ASSERT_NE(story, nullptr);
        EXPECT_EQ(story->m_Headline, QVCString(Headline(c.asked.m_Section, c.asked.m_Chapter, c.asked.m_Story).c_str()));
        EXPECT_EQ(Loaded(), c.loaded);
    }
}

TEST_F(NewsReviewTest, BrowsingReadsOnlyTheChaptersThatEnterTheWindow) {
    CountListReads();
    ASSERT_NE(Review().GetStory(Ref(0, 0, 0)), nullptr);
    EXPECT_EQ(m_ListReads, 5);
    // Any story of the window again: nothing is read.
    for (const StoryRef& r : {Ref(0, 2, 2), Ref(1, 0, 0), Ref(2, 0, 0), Ref(0, 0, 1)}) EXPECT_NE(Review().GetStory(r), nullptr);
    EXPECT_EQ(m_ListReads, 5);
    // Section 4 is outside: the window moves to 2.1 .. 6.0; those chapters enter and the first five leave.
    ASSERT_NE(Review().GetStory(Ref(4, 0, 1)), nullptr);
    EXPECT_EQ(m_ListReads, 10);
    EXPECT_EQ(Loaded(), (std::set<Place>{{2, 1}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}));
    // The next chapter: the window moves on past the empty section 9; three lists enter.
    ASSERT_NE(Review().GetStory(Ref(7, 0, 0)), nullptr);
    EXPECT_EQ(m_ListReads, 13);
    EXPECT_EQ(Loaded(), (std::set<Place>{{5, 0}, {6, 0}, {7, 0}, {8, 0}, {10, 0}}));
    // Back to the start: the lists left behind are read again.
    ASSERT_NE(Review().GetStory(Ref(0, 1, 0)), nullptr);
    EXPECT_EQ(m_ListReads, 18);
    EXPECT_EQ(Loaded(), (std::set<Place>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}}));
}

TEST_F(NewsReviewTest, WithoutAStreamNoListLoadsAndTheWindowStillMoves) {
    Review().SetStreamSource([] { return static_cast<QVCStream*>(nullptr); });
    EXPECT_EQ(Review().GetStory(Ref(5, 0, 0)), nullptr);
    EXPECT_TRUE(Loaded().empty());
    EXPECT_EQ(Review().GetWindowSlot(2), Review().GetChapter(Ref(5, 0, 0)));
}

TEST(NewsReviewWindowTest, AReviewOfFewerThanFiveChaptersRepeatsTheLastOne) {
    std::array<NewsSectionRecord, 14> sections;
    sections[0].m_Chapters.resize(1);
    sections[13].m_Chapters.resize(1);
    std::vector<std::uint8_t> area;
    const std::size_t areaStart = NewsReviewAreaOffset(sections);
    PlaceNewsStories(sections, area, areaStart, 0, 0, {{1, "a", "first"}});
    PlaceNewsStories(sections, area, areaStart, 13, 0, {{2, "b", "last"}, {3, "c", "very last"}});
    RecordWriter w;
    WriteNewsReview(w, sections, area);
    QVCStream whole(w.Data().data(), static_cast<u32>(w.Size()));
    NewsReviewData review;
    ASSERT_TRUE(review.Read(whole));
    int reads = 0;
    review.SetStreamSource([&] {
        ++reads;
        return &whole;
    });
    StoryRef last;
    last.m_Section = 13;
    last.m_Story = 1;
    ASSERT_NE(review.GetStory(last), nullptr);
    EXPECT_EQ(review.GetStory(last)->m_Headline, QVCString("very last"));
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(review.GetWindowSlot(0), review.GetSection(0)->GetChapter(0));
    for (int slot = 1; slot < NewsReviewData::kWindow; ++slot) EXPECT_EQ(review.GetWindowSlot(slot), review.GetSection(13)->GetChapter(0));
    // Moving again keeps both (a chapter in several old slots is freed once, if at all).
    review.MoveWindow(StoryRef());
    EXPECT_TRUE(review.GetSection(13)->GetChapter(0)->IsLoaded());
    EXPECT_EQ(reads, 2);
}

TEST_F(NewsReviewTest, AListPastTheEndOfTheDataReadsAsEmptyStories) {
    CountListReads();
    Review().GetChapter(Ref(5, 0, 0))->m_StoryListOffset = 0xFFFFFFF0u;
    const NewsReviewStory* story = Review().GetStory(Ref(5, 0, 1));
    ASSERT_NE(story, nullptr);
    EXPECT_TRUE(story->m_Headline.IsEmpty());
    EXPECT_EQ(story->m_TargetPage, 0xFFFFFFFFu);
}

// Counts of chapters or stories beyond the bytes that hold them take no room for what is not there: a
// section of 32767 chapters in a few bytes fails to read, and a list of 32767 stories at the end of the
// data reads its stories past the end as empty ones.
TEST(NewsReviewBoundsTest, CountsBeyondTheDataTakeNoRoomForWhatIsNotThere) {
    if (!testsupport::AllocationProbe::Available()) GTEST_SKIP() << "allocations cannot be seen in this build";
    constexpr std::size_t kSmall = 4096;
    {
        RecordWriter w;
        w.String("section").String("").I16(32767).I16(1).U32(0);
        QVCStream stream(w.Data().data(), static_cast<u32>(w.Size()));
        NewsReviewData review;
        bool read = true;
        EXPECT_LE(AllocationProbe::LargestDuring([&] { read = review.Read(stream); }), kSmall);
        EXPECT_FALSE(read);
    }
    std::array<NewsSectionRecord, 14> sections;
    sections[0].m_Chapters.resize(1);
    std::vector<std::uint8_t> area;
    PlaceNewsStories(sections, area, NewsReviewAreaOffset(sections), 0, 0, {{7, "p", "first"}});
    sections[0].m_Chapters[0].m_StoryCount = 32767;
    RecordWriter w;
    WriteNewsReview(w, sections, area);
    QVCStream whole(w.Data().data(), static_cast<u32>(w.Size()));
    NewsReviewData review;
    ASSERT_TRUE(review.Read(whole));
    review.SetStreamSource([&] { return &whole; });
    StoryRef first, last;
    last.m_Story = 32766;
    const NewsReviewStory* story = nullptr;
    EXPECT_LE(AllocationProbe::LargestDuring([&] { story = review.GetStory(last); }), kSmall);
    ASSERT_NE(story, nullptr);
    EXPECT_TRUE(story->m_Headline.IsEmpty());
    EXPECT_EQ(story->m_TargetPage, 0xFFFFFFFFu);
    ASSERT_NE(review.GetStory(first), nullptr);
    EXPECT_EQ(review.GetStory(first)->m_Headline, QVCString("first"));
    EXPECT_EQ(review.GetStory(first)->m_TargetPage, 7u);
}

// The news screen's panel record: an empty panel, then the story code.
std::vector<std::uint8_t> NewsScreenRecord(const std::string& code) {
    RecordWriter w;
    const std::vector<std::uint8_t> panel = WritePanelRecord(PanelRecord{}, false);
    w.Bytes(panel.data(), panel.size()).String(code);
    return w.Data();
}

TEST_F(NewsReviewTest, ANewsScreenMakesItsStoryCurrentAndClosesTheDataStreamWhenItGoes) {
    const struct {
        std::string code;
        StoryRef current;
    } cases[] = {{"050102b", StoryRefParse(QVCString("050102b"))}, {"", StoryRefParse(QVCString(""))}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const std::vector<std::uint8_t> bytes = NewsScreenRecord(c.code);
        QVCStream stream(bytes.data(), static_cast<u32>(bytes.size()));
        auto screen = std::make_unique<NewsScreen>();
        ASSERT_EQ(screen->Load(&stream, nullptr), 1);
        EXPECT_EQ(screen->GetStoryCode(), QVCString(c.code.c_str()));
        EXPECT_TRUE(StoryRefEquals(m_Title->GetCurrentStory(), c.current));
        QVCStream* data = m_Title->GetTitleDataStream();
        ASSERT_NE(data, nullptr);
        // Another screen's story is current: this one leaves the stream open.
        m_Title->SetCurrentStory(StoryRefParse(QVCString("010101")));
        screen.reset();
        EXPECT_EQ(m_Title->GetTitleDataStream(), data);
        // Its own story is current: the stream closes (and opens again on the next use).
        stream.Seek(0);
        screen = std::make_unique<NewsScreen>();
        ASSERT_EQ(screen->Load(&stream, nullptr), 1);
        screen.reset();
        EXPECT_NE(m_Title->GetTitleDataStream(), nullptr);
        EXPECT_EQ(Reports(), 0u);
    }
}

} // namespace
