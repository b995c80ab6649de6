#include "engine/page.h"
#include "engine/page_definition.h"
#include "foundation/keyword_table.h"
#include "foundation/registry.h"
#include "news_fixture.h"
#include "shell/bitmap.h"
#include "title/link_action.h"
#include "title/news_review_bar.h"
#include "title/news_screen.h"
#include "title/registered_names.h"
#include "title/story_column.h"

#include <string>
#include <vector>

using namespace testsupport;
using namespace newstest;

namespace {

// A headline column as the bar sees it.
class FakeColumn : public QVCDisplayObject, public StoryColumn {
public:
    void SetInlineText(const QVCString& text) override { m_Text = text.GetBuffer(); }
    u16 Layout() override {
        ++m_Layouts;
        return 1;
    }
    i16 SetStringProperty(u32 id, const QVCString* value) override {
        if (id != kPropStyleSheet) return QVCDisplayObject::SetStringProperty(id, value);
        m_Style = value->GetBuffer();
        return kPropertyDone;
    }
    std::string m_Text, m_Style;
    int m_Layouts = 0;
};

// A picture object that keeps the name it is given instead of loading it.
class FakePicture : public QVCBitmap {
public:
    i16 Prepare() override { return 1; }
    i16 SetPicture(const QVCString& name, u16 redraw) override {
        m_Name = name.GetBuffer();
        m_Redraws += redraw;
        return 1;
    }
    std::string m_Name;
    int m_Redraws = 0;
};

constexpr u16 kBarClass = 61;

// Hears the bar's events, in order.
class Listener : public QVCObject {
public:
    void OnPostNotify(QVCSubscription* s, void*) override {
        for (const char* name : {"on_newstory", "on_atstart", "on_atend"})
            if (s == m_Events[name]) m_Heard.push_back(name);
    }
    std::vector<std::string> Take() { return std::exchange(m_Heard, {}); }

    std::map<std::string, QVCSubscription*> m_Events;
    std::vector<std::string> m_Heard;
};

// A bar that notes the page changes it would start.
class RecordingBar : public NewsReviewBar {
public:
    std::vector<u32> m_Changes;

protected:
    void ChangePage(u32 page) override { m_Changes.push_back(page); }
};

// A page that is never shown.
class StillPage : public QVCPage {
public:
    i16 Prepare() override { return 1; }
};

constexpr i16 kBarWindow = 40;

QVCRect Box(int slot, int height) {
    return QVCRect(slot * 100, 0, slot * 100 + 90, height);
}

// A news screen page: the section title column (window 1), per slot a picture (10 + slot) and a headline
// column (20 + slot), and the bar (40) that names them, on a NewsScreen panel 2 whose story is 05.01.02.
class NewsBarTest : public NewsTitleFixture {
protected:
    TitlePartDescription Part() override {
        TitlePartDescription part = ReviewPart();
        part.m_NewsBarPanel = 2;
        part.m_NewsBarObject = kBarWindow;
        return part;
    }
    void SetUp() override {
        NewsTitleFixture::SetUp();
        LinkRegisteredNames();
        RecordWriter screen;
        const std::vector<std::uint8_t> panel = WritePanelRecord(PanelRecord{0, 2, {}, {}, {}}, false);
        screen.Bytes(panel.data(), panel.size()).String("050102");
        m_Page = new StillPage;
        auto* definition = new QVCPageDefinition;
        m_Screen = new NewsScreen;
        QVCStream s(screen.Data().data(), static_cast<u32>(screen.Size()));
        ASSERT_EQ(m_Screen->Load(&s, definition), 1);
        definition->m_Panels.AddTail(m_Screen);
        m_Page->SetDefinition(definition);
        m_Screen->SetPage(m_Page);
        m_SectionTitle = Add(new FakeColumn, 1);
        for (int i = 0; i < 3; ++i) {
            m_Pictures[i] = Add(new FakePicture, 10 + i);
            m_Headlines[i] = Add(new FakeColumn, 20 + i);
        }
        NewsReviewBarRecord record;
        record.m_Object.m_Window = kBarWindow;
        record.m_SectionTitle = 1;
        for (int i = 0; i < 3; ++i) {
            const QVCRect hit = Box(i, 50), story = Box(i, 40), section = Box(i, 90);
            record.m_Slots[i] = {static_cast<std::int16_t>(10 + i), static_cast<std::int16_t>(20 + i),
                                 {hit.left, hit.top, hit.right, hit.bottom},
                                 {story.left, story.top, story.right, story.bottom},
                                 {section.left, section.top, section.right, section.bottom}};
        }
        m_Bar = LoadBar(record);
        ASSERT_NE(m_Bar, nullptr);
        // The bar's events come with its class as their value (here the id a title's name table gives it):
        // the listener hears only those.
        QVCKeywordTable names;
        names.Append("newsreviewbar", kBarClass);
        DisplayClassRegistry().ApplyNameTable(names);
        const auto barClass = static_cast<u16>(NewsReviewBar::ClassName().m_Id);
        ASSERT_EQ(barClass, kBarClass);
        for (const char* name : {"on_newstory", "on_atstart", "on_atend"})
            m_Listener.m_Events[name] =
                SubscribeToEvent(&m_Listener, QVCEventName(EventRegistry().FindId(QVCString(name))), barClass, nullptr);
    }
    void TearDown() override {
        UnsubscribeAll(&m_Listener);
        delete m_Page;
        NewsTitleFixture::TearDown();
    }
    template <class T>
    T* Add(T* object, i32 window) {
        object->InitObject(m_Screen, QVCClassName());
        const u32 number = static_cast<u32>(window);
        object->SetHwnd(&number);
        m_Screen->GetObjects().Insert(object);
        return object;
    }
    RecordingBar* LoadBar(const NewsReviewBarRecord& record) {
        RecordWriter w;
        record.Write(w);
        QVCStream s(w.Data().data(), static_cast<u32>(w.Size()));
        auto* bar = new RecordingBar;
        if (bar->Load(&s, m_Screen, NewsReviewBar::ClassName()) != 1) {
            delete bar;
            return nullptr;
        }
        m_Screen->GetObjects().Insert(bar);
        return bar;
    }
    // The title's current story becomes the one shown, as a news screen's load makes it.
    void Show(const StoryRef& story) {
        m_Title->SetCurrentStory(story);
        m_Bar->SetStory(story);
    }

public:
    // What a slot shows: the headline ("-" when hidden), the picture, its rectangle's height (40 story,
    // 90 section), the style and the page a click opens.
    struct Shown {
        std::string headline, picture;
        int height;
        std::string style;
        i32 page;
        bool operator==(const Shown&) const = default;
    };
    Shown SlotShows(int i) {
        return {m_Headlines[i]->IsVisible() ? m_Headlines[i]->m_Text : "-", m_Pictures[i]->m_Name,
                m_Pictures[i]->GetRect().Height(), m_Headlines[i]->m_Style, m_Bar->GetSlot(i).m_TargetPage};
    }
    static Shown StorySlot(int s, int c, int n, const char* style, bool clickable) {
        return {Headline(s, c, n), Picture(s, c, n), 40, style, clickable ? static_cast<i32>(PageOf(s, c, n)) : -1};
    }

protected:
    QVCPage* m_Page = nullptr;
    NewsScreen* m_Screen = nullptr; // the page's
    FakeColumn* m_SectionTitle = nullptr;
    FakePicture* m_Pictures[3] = {};
    FakeColumn* m_Headlines[3] = {};
    RecordingBar* m_Bar = nullptr;
    Listener m_Listener;
};

void PrintTo(const NewsBarTest::Shown&, std::ostream*) = delete;

TEST_F(NewsBarTest, TheSlotsShowTheNeighboursOfTheStoryAndKeepItOffTheEnds) {
    EXPECT_EQ(m_Bar->GetIntProperty(NewsReviewBar::kPropShownSection, nullptr), kPropertyBadArgument);
    i32 shown = -5;
    ASSERT_EQ(m_Bar->GetIntProperty(NewsReviewBar::kPropShownSection, &shown), kPropertyDone);
    EXPECT_EQ(shown, 0);
    const char* B = "NEWSREVB";
    const char* R = "NEWSREVR";
    const struct Case {
        const char* what;
        StoryRef story;
        std::vector<Shown> slots;
        std::vector<std::string> events;
        i32 section;
    } cases[] = {
        {"the first story goes to the left", Ref(0, 0, 0),
         {StorySlot(0, 0, 0, B, false), StorySlot(0, 0, 1, R, true), StorySlot(0, 1, 0, R, true)},
         {"on_newstory", "on_atstart"}, 1},
        {"the last story goes to the right", Ref(13, 3, 2),
         {StorySlot(13, 3, 0, R, true), StorySlot(13, 3, 1, R, true), StorySlot(13, 3, 2, B, false)},
         {"on_newstory", "on_atend"}, 14},
        {"a section's first story follows the section's opening", Ref(3, 0, 0),
         {{"-", "sec3.bmp", 90, "", -1}, StorySlot(3, 0, 0, B, false), StorySlot(3, 0, 1, R, true)},
         {"on_newstory"}, 4},
        {"a section's last story comes before the next one's opening", Ref(0, 2, 2),
         {StorySlot(0, 2, 1, R, true), StorySlot(0, 2, 2, B, false), {"-", "sec1.bmp", 90, "", -1}},
         {"on_newstory"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (FakeColumn* h : m_Headlines) h->m_Style.clear();
        Show(c.story);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(SlotShows(i) == c.slots[i]) << "slot " << i << ": " << SlotShows(i).headline;
        EXPECT_EQ(m_Listener.Take(), c.events);
        EXPECT_EQ(m_SectionTitle->m_Text, "Section " + std::to_string(c.section - 1));
        ASSERT_EQ(m_Bar->GetIntProperty(NewsReviewBar::kPropShownSection, &shown), kPropertyDone);
        EXPECT_EQ(shown, c.section);
    }
    // Pictures change without a repaint of their own; the section title is laid out only when it changes.
    for (FakePicture* p : m_Pictures) EXPECT_EQ(p->m_Redraws, 0);
    const int layouts = m_SectionTitle->m_Layouts;
    Show(Ref(0, 1, 0));
    EXPECT_EQ(m_SectionTitle->m_Layouts, layouts);
}

// Rectangles at the ends of the 32-bit range are held within the edge limit: the pictures the bar places
// measure theirs within the range, and clicks anywhere find the slots.
TEST_F(NewsBarTest, RectanglesAtTheEndsOfTheRangeAreHeldWithinTheEdgeLimit) {
    NewsReviewBarRecord record;
    record.m_Object.m_Window = kBarWindow + 1;
    for (int i = 0; i < 3; ++i)
        record.m_Slots[i] = {static_cast<std::int16_t>(10 + i), static_cast<std::int16_t>(20 + i),
                             {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
                             {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
                             {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}};
    m_Screen->GetObjects().Remove(m_Bar);
    m_Bar = LoadBar(record);
    ASSERT_NE(m_Bar, nullptr);
    for (const StoryRef& story : {Ref(3, 0, 0), Ref(0, 2, 1)}) {
        Show(story);
        for (FakePicture* p : m_Pictures) {
            const QVCRect r = p->GetRect();
            EXPECT_EQ(r, ClampEdges(r));
            EXPECT_GE(r.Width(), -2 * kEdgeLimit);
            EXPECT_GE(r.Height(), -2 * kEdgeLimit);
        }
    }
    for (const QVCPoint& at : {QVCPoint(-kEdgeLimit, -kEdgeLimit), QVCPoint(0, 0), QVCPoint(kEdgeLimit, kEdgeLimit)})
        EXPECT_EQ(m_Bar->HitTest(&at), 1) << at.x;
    const QVCPoint middle(0, 0);
    EXPECT_EQ(m_Bar->OnClick(&middle, 0), 1);
    EXPECT_EQ(m_Bar->m_Changes, (std::vector<u32>{PageOf(0, 2, 0), PageOf(0, 2, 2)}));
}

TEST_F(NewsBarTest, ClicksChangeToTheStoriesThatAreNotCurrentUnlessDisabled) {
    Show(Ref(0, 2, 1));
    m_Listener.Take();
    const QVCPoint left(10, 10), middle(110, 10), right(210, 10), below(10, 60);
    EXPECT_EQ(m_Bar->HitTest(&left), 1);
    EXPECT_EQ(m_Bar->HitTest(&middle), 0); // the current story
    EXPECT_EQ(m_Bar->HitTest(&right), 1);
    EXPECT_EQ(m_Bar->HitTest(&below), 0);
    EXPECT_EQ(m_Bar->OnClick(&middle, 0), 1);
    EXPECT_TRUE(m_Bar->m_Changes.empty());
    EXPECT_EQ(m_Bar->OnClick(&right, 0), 1);
    EXPECT_EQ(m_Bar->m_Changes, std::vector<u32>{PageOf(0, 2, 2)});

    EXPECT_EQ(m_Bar->SetBoolProperty(kPropDisabled, 1), kPropertyDone);
    EXPECT_EQ(m_Listener.Take(), std::vector<std::string>{"on_newstory"});
    for (FakeColumn* h : m_Headlines) EXPECT_EQ(h->m_Style, "NEWSREVB");
    EXPECT_EQ(m_Bar->HitTest(&left), 0);
    EXPECT_EQ(m_Bar->OnClick(&left, 0), 1);
    EXPECT_EQ(m_Bar->m_Changes.size(), 1u);
    EXPECT_EQ(m_Bar->SetBoolProperty(kPropDisabled, 0), kPropertyDone);
    EXPECT_EQ(m_Headlines[0]->m_Style, "NEWSREVR");
    EXPECT_EQ(m_Bar->HitTest(&left), 1);
}

TEST_F(NewsBarTest, StepsMoveTheStripButNeverPutAnEndInTheMiddle) {
    // The stories of the data carry suffixes.
    Show(StoryRefParse(QVCString("010102a")));
    m_Listener.Take();
    // Back from the second story: the first would be in the middle; nothing changes.
    EXPECT_EQ(m_Bar->SetBoolProperty(NewsReviewBar::kPropStepBack, 1), kPropertyDone);
    EXPECT_EQ(m_Bar->GetCurrentStory().m_Story, 1);
    EXPECT_EQ(m_Headlines[1]->m_Text, Headline(0, 0, 1));
    EXPECT_EQ(m_Bar->SetBoolProperty(NewsReviewBar::kPropStepForward, 1), kPropertyDone);
    EXPECT_TRUE(StoryRefEquals(m_Bar->GetCurrentStory(), StoryRefParse(QVCString("010201a"))));
    EXPECT_EQ(m_Headlines[1]->m_Text, Headline(0, 1, 0));
    EXPECT_EQ(m_Headlines[2]->m_Text, Headline(0, 2, 0));
    EXPECT_EQ(m_Headlines[0]->m_Text, Headline(0, 0, 1));
    // Stepping fires no "on_newstory", and goes on through 03.02.02 to the next section.
    Show(Ref(2, 1, 0));
    m_Listener.Take();
    for (const StoryRef& expected : {Ref(2, 1, 1), Ref(2, 1, 2), Ref(3, 0, 0, true), Ref(3, 0, 0)}) {
        m_Bar->SetBoolProperty(NewsReviewBar::kPropStepForward, 1);
        EXPECT_TRUE(StoryRefEquals(m_Bar->GetCurrentStory(), expected)) << expected.m_Section << "." << expected.m_Story;
    }
    EXPECT_EQ(m_Listener.Take(), std::vector<std::string>{});
    // Forward onto the last story: it would be in the middle; nothing changes.
    Show(Ref(13, 3, 1));
    m_Listener.Take();
    m_Bar->SetBoolProperty(NewsReviewBar::kPropStepForward, 1);
    EXPECT_TRUE(StoryRefEquals(m_Bar->GetCurrentStory(), Ref(13, 3, 1)));
    m_Bar->SetBoolProperty(NewsReviewBar::kPropStepBack, 1);
    EXPECT_TRUE(StoryRefEquals(m_Bar->GetCurrentStory(), Ref(13, 3, 0)));
    EXPECT_EQ(m_Headlines[2]->m_Text, Headline(13, 3, 1));
    EXPECT_EQ(m_Listener.Take(), std::vector<std::string>{});
    // A story code sets the story as the news screen does.
    const QVCString code("040101");
    EXPECT_EQ(m_Bar->SetStringProperty(NewsReviewBar::kPropStoryCode, &code), kPropertyDone);
    EXPECT_EQ(m_Headlines[1]->m_Text, Headline(3, 0, 0));
    EXPECT_EQ(m_Bar->SetIntProperty(NewsReviewBar::kPropShownSection, 3), kPropertyReadOnly);
}

TEST_F(NewsBarTest, PreparingTheNewsScreenPointsTheBarAtTheCurrentStory) {
    EXPECT_TRUE(StoryRefEquals(m_Title->GetCurrentStory(), Ref(4, 0, 1)));
    ASSERT_EQ(m_Screen->Prepare(), 1);
    EXPECT_EQ(m_Headlines[1]->m_Text, Headline(4, 0, 1));
    EXPECT_EQ(m_Headlines[1]->m_Style, "NEWSREVB");
    EXPECT_EQ(m_Headlines[0]->m_Text, Headline(4, 0, 0));
    EXPECT_EQ(m_Listener.Take(), std::vector<std::string>{"on_newstory"});
}

TEST_F(NewsBarTest, MissingObjectsAndStoriesAreSkipped) {
    NewsReviewBarRecord record;
    record.m_Object.m_Window = 41;
    record.m_SectionTitle = 77;
    record.m_Slots[0] = {99, 98, {0, 0, 90, 50}, {}, {}};
    record.m_Slots[1] = {10, -1, {100, 0, 190, 50}, {100, 0, 190, 40}, {}};
    RecordingBar* bar = LoadBar(record);
    ASSERT_NE(bar, nullptr);
    m_Title->SetCurrentStory(Ref(1, 0, 0));
    bar->SetStory(Ref(5, 0, 1));
    EXPECT_EQ(bar->GetSlot(0).m_TargetPage, static_cast<i32>(PageOf(5, 0, 0)));
    EXPECT_EQ(bar->GetSlot(1).m_TargetPage, static_cast<i32>(PageOf(5, 0, 1)));
    EXPECT_EQ(m_Pictures[0]->m_Name, Picture(5, 0, 1));
    EXPECT_EQ(m_Pictures[0]->GetRect(), QVCRect(100, 0, 190, 40));
    // A list that cannot be read: the slot keeps what it showed and cannot be clicked.
    Review().SetStreamSource([] { return static_cast<QVCStream*>(nullptr); });
    bar->SetStory(Ref(13, 3, 1));
    EXPECT_EQ(bar->GetSlot(1).m_TargetPage, -1);
    EXPECT_EQ(m_Pictures[0]->m_Name, Picture(5, 0, 1));
}

} // namespace

namespace {

// A partner that its panel drops after the bar was read (a picture that cannot be prepared goes, and is
// deleted) is not touched again: the bar finds its partners when it shows a story.
TEST_F(NewsBarTest, PartnersThePanelDroppedAreNotTouched) {
    m_Screen->GetObjects().Remove(m_Pictures[1]); // deletes it
    m_Pictures[1] = nullptr;
    Show(Ref(4, 0, 1));
    EXPECT_EQ(m_Headlines[1]->m_Text, Headline(4, 0, 1));
    EXPECT_EQ(m_Pictures[0]->m_Name, Picture(4, 0, 0));
    EXPECT_FALSE(m_Pictures[2]->m_Name.empty());
}

} // namespace
