/*
 * Checks that a place in the news review, held as section, chapter and story counted from zero, is
 * parsed, stepped and changed without leaving the review. The first fixture writes a small review
 * into memory and reads it back, so steps and setters run on known counts. The second installs a
 * whole title and goes through StoryData, whose integer properties count from one and which takes
 * over the title's current story when that moves. A refused change is silent: the place stays as
 * it was and the integer setters still answer 0, so the tests read the place back.
 */
#include "engine/product.h"
#include "foundation/stream.h"
#include "record_writer.h"
#include "title/news_review_data.h"
#include "title/story_data.h"
#include "title/story_ref.h"
#include "title/title_product.h"
#include "title_fixture.h"
#include "title_part_writer.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Section 0: chapters of 2 and 1 stories; section 5: chapters of 3, 1 and 2; section 13: 2 and 3; every
// other section one chapter of one story.
class StoryRefTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::array<NewsSectionRecord, 14> sections;
        // The first number of each pair is the chapter's story count, so {{1, 0}} is one chapter
        // of one story.
        for (NewsSectionRecord& s : sections) s = {"Section", "s.bmp", {{1, 0}}};
        sections[0].m_Chapters = {{2, 0}, {1, 0}};
        sections[5].m_Chapters = {{3, 0}, {1, 0}, {2, 0}};
        sections[13].m_Chapters = {{2, 0}, {3, 0}};
        RecordWriter w;
        WriteNewsReview(w, sections);
        QVCStream stream(w.Data().data(), static_cast<u32>(w.Data().size()));
        ASSERT_EQ(m_Review.Read(stream), 1);
    }
    // A start of 1 marks the opening of a section, a place of its own that comes before the
    // section's first story; 0 is the story itself.
    static StoryRef Ref(i16 section, i16 chapter, i16 story, u16 start = 0) {
        StoryRef r;
        r.m_Section = section;
        r.m_Chapter = chapter;
        r.m_Story = story;
        r.m_SectionStart = start;
        return r;
    }

    NewsReviewData m_Review;
};

void ExpectPlace(const StoryRef& r, i16 section, i16 chapter, i16 story, u16 start) {
    EXPECT_EQ(r.m_Section, section);
    EXPECT_EQ(r.m_Chapter, chapter);
    EXPECT_EQ(r.m_Story, story);
    EXPECT_EQ(r.m_SectionStart, start);
}

TEST(StoryCodeTest, CodesParseToZeroBasedPlacesAndASuffix) {
    // A code is three pairs of digits, each counted from one, and what follows them is the suffix:
    // "140305" gives 13, 2, 4 and no suffix, while "0101011" leaves "1". A pair that is missing or
    // not a number gives -1, as for the story of "0101" and the section of "xx0203", and the other
    // pairs are still read.
    struct Case {
        const char* code;
        i16 section, chapter, story;
        const char* suffix;
    } cases[] = {
        {"0101011", 0, 0, 0, "1"}, {"010101a", 0, 0, 0, "a"}, {"140305", 13, 2, 4, ""},
        {"0101", 0, 0, -1, ""},    {"xx0203", -1, 1, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const StoryRef r = StoryRefParse(QVCString(c.code));
        ExpectPlace(r, c.section, c.chapter, c.story, 0);
        EXPECT_EQ(r.m_Suffix, QVCString(c.suffix));
    }
    // The suffix takes part in the comparison, but its case does not.
    EXPECT_EQ(StoryRefEquals(StoryRefParse("010203Ab"), StoryRefParse("010203aB")), 1);
    EXPECT_EQ(StoryRefEquals(StoryRefParse("010203a"), StoryRefParse("010203b")), 0);
}

// Each step forward, and the same step taken back.
TEST_F(StoryRefTest, StepsFollowReadingOrderAcrossChaptersAndSections) {
    // After the last story of a section comes the next section's opening, and one more step clears
    // the flag but stays on story 0: (0,1,0), then (1,0,0) as opening, then (1,0,0) as story.
    // Between chapters there is no such stop, so (5,0,2) goes straight to (5,1,0).
    struct Case {
        StoryRef from, to;
    } cases[] = {
        {Ref(0, 0, 0), Ref(0, 0, 1)},    {Ref(0, 0, 1), Ref(0, 1, 0)},    {Ref(0, 1, 0), Ref(1, 0, 0, 1)},
        {Ref(1, 0, 0, 1), Ref(1, 0, 0)}, {Ref(4, 0, 0), Ref(5, 0, 0, 1)}, {Ref(5, 0, 2), Ref(5, 1, 0)},
        {Ref(5, 1, 0), Ref(5, 2, 0)},    {Ref(5, 2, 1), Ref(6, 0, 0, 1)}, {Ref(12, 0, 0), Ref(13, 0, 0, 1)},
        {Ref(13, 0, 1), Ref(13, 1, 0)},  {Ref(13, 1, 1), Ref(13, 1, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.m_Section << "/" << c.from.m_Chapter << "/" << c.from.m_Story
                                        << "/" << c.from.m_SectionStart);
        // The step changes r in place, and before receives the place it left.
        StoryRef r = c.from, before;
        StoryRefNext(r, m_Review, &before);
        EXPECT_EQ(StoryRefEquals(before, c.from), 1);
        EXPECT_EQ(StoryRefEquals(r, c.to), 1);
        StoryRefPrev(r, m_Review);
        EXPECT_EQ(StoryRefEquals(r, c.from), 1);
    }
}

TEST_F(StoryRefTest, StepsStopAtBothEndsAndOutsideTheReview) {
    // Ref(2, 4, 0) names a fifth chapter in a section that has one. Such a place is left alone,
    // not moved to the nearest valid one.
    for (StoryRef end : {Ref(13, 1, 2), Ref(-1, 0, 0), Ref(2, 4, 0)}) {
        StoryRef r = end;
        StoryRefNext(r, m_Review);
        EXPECT_EQ(StoryRefEquals(r, end), 1);
    }
    // The first story of section 0 does not step back to its section's opening, though the first
    // story of a later section does.
    for (StoryRef start : {Ref(0, 0, 0), Ref(0, 0, 0, 1), StoryRefParse("0101"), Ref(-1, 3, 3)}) {
        StoryRef r = start;
        StoryRefPrev(r, m_Review);
        EXPECT_EQ(StoryRefEquals(r, start), 1);
    }
    EXPECT_EQ(StoryRefIsLast(Ref(13, 1, 2), m_Review), 1);
    EXPECT_EQ(StoryRefIsLast(Ref(13, 1, 1), m_Review), 0);
    // From the first story to the last and back: every section's opening and story on the way.
    const i32 places = 2 + 1 + 12 * 2 + 6 + 1 + 5 + 1 - 1; // stories and openings after the first
    const StoryRef last = StoryRefForward(Ref(0, 0, 0), places, m_Review);
    ExpectPlace(last, 13, 1, 2, 0);
    ExpectPlace(StoryRefBackward(last, places, m_Review), 0, 0, 0, 0);
    // Five more steps end at the same story, since a step from the last story changes nothing.
    ExpectPlace(StoryRefForward(Ref(0, 0, 0), places + 5, m_Review), 13, 1, 2, 0);
}

TEST_F(StoryRefTest, SettersKeepThePlaceInsideTheReview) {
    StoryRef r = Ref(5, 2, 1);
    // Sections run from 0 to 13, so 14 and -1 lie just outside at either end. Both are refused,
    // not brought to the nearest section.
    StoryRefSetSection(r, 14, m_Review);
    StoryRefSetSection(r, -1, m_Review);
    ExpectPlace(r, 5, 2, 1, 0);
    StoryRefSetSection(r, 0, m_Review); // two chapters: the chapter, then the story, are lowered
    ExpectPlace(r, 0, 1, 0, 0);
    // Index 2 would be a third chapter, and section 0 has two. Only the parts below the one being
    // set are lowered to fit; the part itself is taken or refused.
    StoryRefSetChapter(r, 2, m_Review);
    ExpectPlace(r, 0, 1, 0, 0);
    StoryRefSetChapter(r, 0, m_Review);
    StoryRefSetStory(r, 1, m_Review);
    ExpectPlace(r, 0, 0, 1, 0);
    StoryRefSetStory(r, 2, m_Review);
    ExpectPlace(r, 0, 0, 1, 0);
    EXPECT_EQ(StoryRefIsValid(r, m_Review), 1);
    EXPECT_EQ(StoryRefIsValid(Ref(0, 0, 2), m_Review), 0);
}

TEST_F(StoryRefTest, WholeChaptersCarryIntoNeighbouringSections) {
    StoryRef r = Ref(0, 1, 0);
    StoryRefAdvanceChapters(r, 6, m_Review); // sections 1 to 4 have one chapter each, then 5's second
    ExpectPlace(r, 5, 1, 0, 0);
    // Going back passes 5's first chapter and sections 4 to 1, then enters section 0 at its last
    // chapter, so the sixth step lands where the walk began.
    StoryRefBackChapters(r, 6, m_Review);
    ExpectPlace(r, 0, 1, 0, 0);
    // A count larger than the chapters left stops at the last chapter, and going back stops at the
    // first.
    StoryRefAdvanceChapters(r, 1000, m_Review);
    ExpectPlace(r, 13, 1, 0, 0);
    StoryRefBackChapters(r, 1000, m_Review);
    ExpectPlace(r, 0, 0, 0, 0);
}

} // namespace

namespace {

// A title whose review has sections 0 ("Politics") and 4 ("War") of several chapters.
class StoryDataTest : public TitleFixture {
protected:
    void SetUp() override {
        TitleFixture::SetUp();
        TitlePartDescription part;
        // Indexes 0 and 4 here are 1 and 5 in the properties. The last chapter of section 4 has
        // four stories, which sets the upper limit for the story property in the tests.
        part.m_Sections[0] = {"Politics", "p.bmp", {{2, 0}, {3, 0}}};
        part.m_Sections[4] = {"War", "w.bmp", {{1, 0}, {1, 0}, {1, 0}, {1, 0}, {4, 0}}};
        ReadTitle(part);
    }
    // The title is taken off through m_App, so this comes before the base class's teardown.
    void TearDown() override {
        m_App->SetTitle(nullptr);
        TitleFixture::TearDown();
    }
    i32 Get(StoryData& d, u32 id) {
        // No test expects -99, so a getter that answers 0 without writing a value fails the
        // caller's comparison.
        i32 v = -99;
        EXPECT_EQ(d.GetIntProperty(id, &v), 0);
        return v;
    }
};

TEST_F(StoryDataTest, PropertiesAreOneBasedAndSettersStayInTheReview) {
    StoryData data;
    EXPECT_EQ(data.m_Story.m_Suffix, QVCString("1"));
    EXPECT_EQ(Get(data, StoryData::kPropSection), 1);
    EXPECT_EQ(data.SetIntProperty(StoryData::kPropSection, 5), 0);
    // The property is one more than the stored index, so 5 is kept as m_Chapter 4.
    EXPECT_EQ(data.SetIntProperty(StoryData::kPropChapter, 5), 0);
    EXPECT_EQ(data.m_Story.m_Chapter, 4);
    EXPECT_EQ(Get(data, StoryData::kPropChapter), 5);
    data.SetIntProperty(StoryData::kPropStory, 4);
    EXPECT_EQ(Get(data, StoryData::kPropStory), 4);
    data.SetIntProperty(StoryData::kPropStory, 5); // beyond the chapter: unchanged
    EXPECT_EQ(Get(data, StoryData::kPropStory), 4);
    QVCString name;
    EXPECT_EQ(data.GetStringProperty(StoryData::kPropSectionName, &name), 0);
    EXPECT_EQ(name, QVCString("War"));
    // The name follows from the section and cannot be set, which the nonzero answer tells the
    // caller.
    EXPECT_NE(data.SetStringProperty(StoryData::kPropSectionName, &name), 0);
    // Section 0 has two chapters, the second of three stories: chapter and story are lowered to those.
    data.SetIntProperty(StoryData::kPropSection, 1);
    // Chapter index 4 is lowered to 1 and story index 3 to 2, which the getters give as 2 and 3.
    EXPECT_EQ(Get(data, StoryData::kPropChapter), 2);
    EXPECT_EQ(Get(data, StoryData::kPropStory), 3);
    EXPECT_EQ(data.GetPropertyInfo(StoryData::kPropSection, nullptr), static_cast<u32>(kPropertyInt));
    EXPECT_EQ(data.GetPropertyInfo(StoryData::kPropSectionName, nullptr), static_cast<u32>(kPropertyString));
}

// Values a script gives at the ends of the 32-bit range are places outside the review: nothing moves.
TEST_F(StoryDataTest, SettersGivenTheEndsOfTheRangeChangeNothing) {
    StoryData data;
    data.SetIntProperty(StoryData::kPropSection, 5);
    data.SetIntProperty(StoryData::kPropChapter, 5);
    data.SetIntProperty(StoryData::kPropStory, 2);
    for (u32 id : {StoryData::kPropSection, StoryData::kPropChapter, StoryData::kPropStory})
        for (i32 value : {INT32_MIN, INT32_MIN + 1, 0, INT32_MAX}) {
            // The low 16 bits of INT32_MIN + 1 are 1, so a value cut to 16 bits before the range
            // check would pass for the first place. All three properties are read back, because a
            // section or chapter wrongly taken could lower the parts below it too.
            EXPECT_EQ(data.SetIntProperty(id, value), 0) << id << " " << value;
            EXPECT_EQ(Get(data, StoryData::kPropSection), 5) << id << " " << value;
            EXPECT_EQ(Get(data, StoryData::kPropChapter), 5) << id << " " << value;
            EXPECT_EQ(Get(data, StoryData::kPropStory), 2) << id << " " << value;
        }
}

// The object shows the story the reader is on: it takes the title's current story each time that moves, and
// what a script set holds until then.
TEST_F(StoryDataTest, FollowsTheTitlesCurrentStory) {
    TitleProduct* title = GetTitleProduct();
    ASSERT_NE(title, nullptr);
    // One object serves all the cases, so each current story must replace what the case before
    // left in it.
    StoryData data;
    auto name = [&data] {
        QVCString n;
        EXPECT_EQ(data.GetStringProperty(StoryData::kPropSectionName, &n), 0);
        return n;
    };
    struct Case {
        const char* m_Current;
        i32 m_Section, m_Chapter, m_Story;
        const char* m_Name;
    };
    for (const Case& c : {Case{"050503", 5, 5, 3, "War"}, Case{"010203", 1, 2, 3, "Politics"}, Case{"050201", 5, 2, 1, "War"}}) {
        title->SetCurrentStory(StoryRefParse(QVCString(c.m_Current)));
        EXPECT_EQ(Get(data, StoryData::kPropSection), c.m_Section) << c.m_Current;
        EXPECT_EQ(Get(data, StoryData::kPropChapter), c.m_Chapter) << c.m_Current;
        EXPECT_EQ(Get(data, StoryData::kPropStory), c.m_Story) << c.m_Current;
        EXPECT_EQ(name(), QVCString(c.m_Name)) << c.m_Current;
    }
    // A script looks at the first section; the object stays there while the reader stays on the story.
    EXPECT_EQ(data.SetIntProperty(StoryData::kPropSection, 1), 0);
    EXPECT_EQ(name(), QVCString("Politics"));
    // Chapter index 1 fits the two chapters of section 0, so it is kept, not lowered.
    EXPECT_EQ(Get(data, StoryData::kPropChapter), 2);
    // A move to another chapter of the section the reader is already in is enough to drop the
    // section the script set.
    title->SetCurrentStory(StoryRefParse(QVCString("050101")));
    EXPECT_EQ(Get(data, StoryData::kPropSection), 5);
    EXPECT_EQ(Get(data, StoryData::kPropChapter), 1);
}

} // namespace
