// The news screens of the sample title run in this process: the screen's story, its review bar, the link
// of its story text and the "See also" link that marks its words where it arrives.
#include "engine/page.h"
#include "engine/page_definition.h"
#include "engine/panel_list.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "sample_host.h"
#include "sample_news_page.h"
#include "text/char_string.h"
#include "text/paragraph.h"
#include "title/link_action.h"
#include "title/link_target.h"
#include "title/news_extra.h"
#include "title/news_review_bar.h"
#include "title/news_screen.h"
#include "title/ns_text_column.h"
#include "title/page_history.h"
#include "title/s_text_column.h"
#include "title/story_ref.h"
#include "title/title_product.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace st = sampletitle;

// The words of a text that carry the highlight, run by run.
std::vector<std::string> Highlighted(const QVCText& text) {
    std::vector<std::string> out;
    i32 para = 0;
    for (const QVCParagraph* p = text.m_First; p != nullptr; p = p->m_Next, ++para) {
        i32 at = 0;
        for (const QVCFormatRun& run : p->m_Runs) {
            if (run.m_Format.m_Highlight) {
                QVCCharString plain;
                const QVCTextPos from{para, at}, to{para, at + static_cast<i32>(run.m_Length)};
                text.Write(plain, 0, 0, &from, &to);
                out.emplace_back(plain.Text());
            }
            at += static_cast<i32>(run.m_Length);
        }
    }
    return out;
}

class NewsScreenAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_Host.Start());
        for (const st::Button& b : st::MastheadButtons())
            if (b.m_Page == st::kNewsPage) m_Host.ClickClient(b.CentreX(), b.CentreY());
        Settle();
        ASSERT_EQ(m_Host.ShownPage(), st::kNewsPage);
    }
    void TearDown() override { m_Host.Stop(); }
    void Settle() { m_Host.Input("1500 move 5 5\n"); }

    template <class T>
    T* Object(i32 window) {
        QVCPage* page = m_Host.App()->GetCurrentPage();
        for (QVCPanelObject* panel = page->GetPageDefinition()->m_Panels.GetFirst(); panel != nullptr;
             panel = page->GetPageDefinition()->m_Panels.GetNext(panel)) {
            const u32 number = static_cast<u32>(window);
            if (auto* o = dynamic_cast<T*>(panel->FindObjectByWindow(&number))) return o;
        }
        return nullptr;
    }
    NewsScreen* Screen() {
        QVCPage* page = m_Host.App()->GetCurrentPage();
        for (QVCPanelObject* panel = page->GetPageDefinition()->m_Panels.GetFirst(); panel != nullptr;
             panel = page->GetPageDefinition()->m_Panels.GetNext(panel))
            if (auto* s = dynamic_cast<NewsScreen*>(panel)) return s;
        return nullptr;
    }
    // The client point of a slot of the review bar.
    static void ClickSlot(st::SampleHost& host, int slot) {
        host.ClickClient(st::kContentLeft + st::NewsSlotLeft(slot) + st::kNewsSlotWidth / 2,
                         st::kContentTop + (st::kNewsBarTop + st::kNewsBarBottom) / 2);
    }
    // The story shown: its code, the bar's slots' target pages.
    struct Shown {
        std::string code;
        std::vector<i32> targets;
        bool operator==(const Shown&) const = default;
    };
    Shown ScreenShows() {
        Shown s;
        if (NewsScreen* screen = Screen()) s.code = screen->GetStoryCode().GetBuffer();
        if (auto* bar = Object<NewsReviewBar>(st::kNewsBarWindow))
            for (int i = 0; i < 3; ++i) s.targets.push_back(bar->GetSlot(i).m_TargetPage);
        return s;
    }

    st::SampleHost m_Host;
};

// The News page is the first story's screen: it names the story, which becomes the title's current one;
// the review bar shows it first, with the next two stories clickable; the column holds the story's
// paragraphs and its picture, with the column's bar beside it.
TEST_F(NewsScreenAppTest, TheFirstScreenShowsTheFirstStoryAndTheBarItsNeighbours) {
    EXPECT_EQ(ScreenShows(), (Shown{"010101", {-1, st::NewsScreenPage(1), st::NewsScreenPage(2)}}));
    TitleProduct* title = GetTitleProduct();
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(StoryRefEquals(title->GetCurrentStory(), StoryRefParse(QVCString("010101"))));
    auto* story = Object<STextColumn>(st::kNewsStoryWindow);
    ASSERT_NE(story, nullptr);
    EXPECT_GE(story->GetText().GetParagraphCount(), 6);
    EXPECT_NE(story->GetScrollBar(), nullptr);
    EXPECT_GT(story->GetText().GetMaxScroll(), 0) << "the story is longer than its view";
    // The story shown is drawn in the bar's bold style, the others in its regular one.
    for (int slot = 0; slot < 3; ++slot) {
        auto* headline = Object<NSTextColumn>(st::kNewsSlotHeadlineWindow + slot);
        ASSERT_NE(headline, nullptr) << slot;
        EXPECT_EQ(headline->GetStyleSheetName(), QVCString(slot == 0 ? "NEWSREVB" : "NEWSREVR")) << slot;
    }
    auto* section = Object<NSTextColumn>(st::kNewsSectionWindow);
    ASSERT_NE(section, nullptr);
    QVCCharString name;
    section->GetText().Write(name, 0, 0, nullptr, nullptr);
    EXPECT_NE(std::string(name.Text()).find("World Affairs"), std::string::npos) << name.Text();
}

// Every story's screen is reached through the review bar: the next slot, step by step, then back with the
// previous one; at a section's end the next slot shows the section boundary and cannot be clicked.
TEST_F(NewsScreenAppTest, TheReviewBarsSlotsLeadFromStoryToStory) {
    for (int story = 1; story < st::kNewsStories; ++story) {
        SCOPED_TRACE(story);
        ClickSlot(m_Host, story == 1 ? 1 : 2);
        Settle();
        ASSERT_EQ(m_Host.ShownPage(), st::NewsScreenPage(story));
        const Shown shown = ScreenShows();
        EXPECT_EQ(shown.code, st::NewsStoryCode(story));
        ASSERT_EQ(shown.targets.size(), 3u);
        EXPECT_EQ(shown.targets[1], -1) << "this story";
        const bool sectionStart = story % st::kNewsPeriods == 0, sectionEnd = story % st::kNewsPeriods == 2;
        EXPECT_EQ(shown.targets[0], sectionStart ? -1 : st::NewsScreenPage(story - 1));
        EXPECT_EQ(shown.targets[2], sectionEnd ? -1 : st::NewsScreenPage(story + 1));
        if (sectionEnd && story + 1 < st::kNewsStories) {
            // Past the section's end: the next story's screen through its own bar.
            ClickSlot(m_Host, 2);
            Settle();
            EXPECT_EQ(m_Host.ShownPage(), st::NewsScreenPage(story)) << "a boundary is not clickable";
        }
        if (sectionEnd) break;
    }
    ClickSlot(m_Host, 0);
    Settle();
    EXPECT_EQ(m_Host.ShownPage(), st::NewsScreenPage(1));
}

// The link of the story's text, scrolled into view, goes to the story it names; the page history records
// the arrival once, and Back returns.
TEST_F(NewsScreenAppTest, TheStorysLinkFollowsItAndBackReturns) {
    auto* story = Object<STextColumn>(st::kNewsStoryWindow);
    ASSERT_NE(story, nullptr);
    const st::NewsLink link = st::NewsStoryLink(0);
    QVCTextPos at{-1, -1};
    for (i32 para = 0; para < story->GetText().GetParagraphCount() && at.m_Para < 0; ++para) {
        QVCCharString plain;
        const QVCTextPos from{para, 0}, to{para, static_cast<i32>(story->GetText().GetParagraph(para)->GetGlyphCount())};
        story->GetText().Write(plain, 0, 0, &from, &to);
        const std::size_t found = std::string(plain.Text()).find(link.m_Words);
        if (found != std::string::npos) at = {para, static_cast<i32>(found) + 1};
    }
    ASSERT_GE(at.m_Para, 0);
    i32 x = 0, baseline = 0;
    story->GetText().GetCaretInfo(at, &x, &baseline, nullptr, nullptr);
    story->ScrollTo(baseline - 30);
    story->GetText().GetCaretInfo(at, &x, &baseline, nullptr, nullptr);
    const QVCRect view = story->GetViewRect();
    ASSERT_LT(baseline, view.Height());
    TitleProduct* title = GetTitleProduct();
    const i32 before = title->GetHistory().GetCount();
    m_Host.ClickClient(st::kContentLeft + view.left + x + 2, st::kContentTop + view.top + baseline - 3);
    Settle();
    EXPECT_EQ(m_Host.ShownPage(), st::NewsScreenPage(link.m_Story));
    EXPECT_EQ(title->GetHistory().GetCount(), before + 1);
    BackAction back(ActionNamed("Back"));
    ASSERT_EQ(back.Start(), 1);
    Settle();
    EXPECT_EQ(m_Host.ShownPage(), st::kNewsPage);
}

// The "See also" box's link carries its words: on arrival the story and the headline columns of the
// screen it opens show them highlighted; the next page change forgets them.
TEST_F(NewsScreenAppTest, TheSeeAlsoLinkMarksItsWordsWhereItArrives) {
    const st::NewsSeeAlso see = st::NewsStorySeeAlso(0);
    m_Host.ClickClient(st::kContentLeft + st::kNewsSeeAlso.CentreX(), st::kContentTop + st::kNewsSeeAlso.CentreY());
    Settle();
    ASSERT_EQ(m_Host.ShownPage(), st::NewsScreenPage(see.m_Story));
    auto* story = Object<STextColumn>(st::kNewsStoryWindow);
    auto* headline = Object<NSTextColumn>(st::kNewsHeadlineWindow);
    ASSERT_NE(story, nullptr);
    ASSERT_NE(headline, nullptr);
    const std::vector<std::string> marked = Highlighted(story->GetText());
    for (const std::string& word : see.m_Words)
        EXPECT_NE(std::find(marked.begin(), marked.end(), word), marked.end()) << word;
    EXPECT_EQ(Highlighted(headline->GetText()), (std::vector<std::string>{"Berlin", "airlift"}));
    // Back to the first screen: nothing marked there.
    BackAction back(ActionNamed("Back"));
    ASSERT_EQ(back.Start(), 1);
    Settle();
    ASSERT_EQ(m_Host.ShownPage(), st::kNewsPage);
    ASSERT_NE(Object<STextColumn>(st::kNewsStoryWindow), nullptr);
    EXPECT_TRUE(Highlighted(Object<STextColumn>(st::kNewsStoryWindow)->GetText()).empty());
}

// The news extra turns its texts every five seconds; a click on the text opens its popup over the screen
// and holds the turning until the popup is closed.
TEST_F(NewsScreenAppTest, TheNewsExtrasTextOpensItsPopupAndTurnsAgainWhenItCloses) {
    auto* extra = Object<NewsExtra>(st::kNewsExtraWindow);
    ASSERT_NE(extra, nullptr);
    ASSERT_EQ(extra->GetCount(), st::kNewsExtraTexts);
    EXPECT_TRUE(extra->IsCycling());
    const i32 before = extra->GetCurrent();
    m_Host.Input("5200 move 5 5\n");
    EXPECT_EQ(extra->GetCurrent(), (before + 1) % st::kNewsExtraTexts);
    m_Host.ClickClient(st::kContentLeft + st::kNewsExtraText.CentreX(), st::kContentTop + st::kNewsExtraText.CentreY());
    Settle();
    const i32 shown = extra->GetCurrent();
    EXPECT_NE(m_Host.App()->FindOpenPage(st::kFirstNewsExtraPage + shown), nullptr);
    EXPECT_FALSE(extra->IsCycling());
    m_Host.Input("6000 move 5 5\n");
    EXPECT_EQ(extra->GetCurrent(), shown) << "held while the popup is open";
    const st::Area close = st::PopupCloseBox();
    m_Host.ClickClient(close.CentreX(), close.CentreY());
    Settle();
    EXPECT_EQ(m_Host.App()->FindOpenPage(st::kFirstNewsExtraPage + shown), nullptr);
    EXPECT_TRUE(extra->IsCycling());
}

// Every story's screen can be reached from the News page: through the review bar's slots within a section,
// and through the story links and the "See also" links, which lead from section to section.
TEST(NewsScreensTest, EveryStoryIsReachedFromTheFirst) {
    std::vector<bool> reached(st::kNewsScreens, false);
    std::vector<int> todo{0};
    reached[0] = true;
    while (!todo.empty()) {
        const int story = todo.back();
        todo.pop_back();
        std::vector<int> next{st::NewsStoryLink(story).m_Story, st::NewsStorySeeAlso(story).m_Story};
        for (int step : {-1, 1})
            if (story + step >= 0 && story + step < st::kNewsScreens &&
                (story + step) / st::kNewsPeriods == story / st::kNewsPeriods)
                next.push_back(story + step);
        for (int n : next) {
            ASSERT_GE(n, 0);
            ASSERT_LT(n, st::kNewsScreens);
            if (!reached[static_cast<std::size_t>(n)]) todo.push_back(n);
            reached[static_cast<std::size_t>(n)] = true;
        }
    }
    for (int story = 0; story < st::kNewsScreens; ++story) EXPECT_TRUE(reached[static_cast<std::size_t>(story)]) << story;
}

} // namespace
