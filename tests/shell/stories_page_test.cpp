// The Stories page of the sample title in this process: its story column, read as SGML from the CD's
// features file with the title's named style sheet, with its pictures, its scroll bar and its link.
#include "engine/page.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "platform/window/window_manager.h"
#include "sample_host.h"
#include "sample_stories.h"
#include "sample_title.h"
#include "text/paragraph.h"
#include "text/picture.h"
#include "title/s_text_column.h"
#include "title/scroll_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A paragraph's characters, with "#" for each element that is no character (formulas, tables, pictures).
std::u16string Shown(const QVCParagraph* p) {
    std::u16string out;
    for (const QVCGlyphRef& g : p->m_Glyphs)
        out += g->GetNestedText() || g->CharCode() == 0xFFFF ? u'#' : static_cast<char16_t>(g->CharCode());
    return out;
}

class StoriesPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_Host.Start());
        const auto& button = sampletitle::NavigationButtons()[sampletitle::kStoriesPage];
        m_Host.ClickClient(button.CentreX(), button.CentreY());
        m_Host.Pump();
        ASSERT_EQ(m_Host.ShownPage(), sampletitle::kStoriesPage);
        QVCPage* page = m_Host.App()->GetCurrentPage();
        ASSERT_NE(page, nullptr);
        QVCPanelObject* content = page->FindPanel(3);
        ASSERT_NE(content, nullptr);
        const u32 id = sampletitle::kStoryColumnId, barId = sampletitle::kStoryBarId;
        m_Column = dynamic_cast<STextColumn*>(content->FindObjectById(&id));
        ASSERT_NE(m_Column, nullptr);
        m_Bar = dynamic_cast<ScrollBar*>(content->FindObjectById(&barId));
        ASSERT_NE(m_Bar, nullptr);
    }
    void TearDown() override { m_Host.Stop(); }
    // The client point of a character of the column's text, as it is scrolled now.
    QVCPoint ClientPointOf(const QVCTextPos& pos) {
        i32 x = 0, baseline = 0, above = 0, below = 0;
        m_Column->GetText().GetCaretInfo(pos, &x, &baseline, &above, &below);
        return QVCPoint(sampletitle::kContentLeft + sampletitle::kStoryLeft + x + 2,
                        sampletitle::kContentTop + sampletitle::kStoryTop + baseline - 2);
    }

    sampletitle::SampleHost m_Host;
    STextColumn* m_Column = nullptr;
    ScrollBar* m_Bar = nullptr;
};

TEST_F(StoriesPageTest, TheStoryColumnShowsTheStoryWithItsPictures) {
    QVCEditText& text = m_Column->GetText();
    std::vector<std::u16string> shown;
    for (QVCParagraph* p = text.m_First; p; p = p->m_Next) shown.push_back(Shown(p));
    // Headings and paragraphs by the sheet's styles, quotations and entities, a fraction and a radical in
    // the text, the table and each picture in a paragraph of its own.
    ASSERT_GE(shown.size(), 12u);
    EXPECT_EQ(shown[0], u"See the World page for the cables of the day.");
    EXPECT_EQ(shown[1], u"The Harbour Bridge");
    EXPECT_EQ(shown[2], u"A feature of the Evening Edition");
    EXPECT_EQ(shown[4], u"#");
    EXPECT_EQ(shown[5], u"Tolls were set at # of a penny.");
    EXPECT_EQ(shown[6], u"#");
    EXPECT_EQ(shown[7], u"On the quay");
    EXPECT_EQ(shown[8], u"Caf\u00E9 owners served free coffee until dusk, and the mayor thanked each crew \u2014 by name. "
                        u"The first tram crossed at six; its driver, \u00C0ngel Ib\u00E1\u00F1ez, rang the bell the "
                        u"whole way over.");
    EXPECT_EQ(shown[10], u"#");
    EXPECT_EQ(text.GetParagraph(1)->m_Format.m_Justify, 1u);

    // Both pictures come from the page's folder, at their own sizes.
    const std::pair<i32, i32> sizes[2] = {{200, 90}, {160, 80}};
    for (int i = 0; i < 2; ++i) {
        i32 w = 0, h = 0;
        EXPECT_EQ(GetPictureSize(FindPicture(sampletitle::kStoryPictures[i]), &w, &h), 1) << i;
        EXPECT_EQ(std::make_pair(w, h), sizes[i]);
    }

    // The view is inked on the screen where the column's lines lie.
    plat::Point origin{sampletitle::kContentLeft + sampletitle::kStoryLeft, sampletitle::kContentTop + sampletitle::kStoryTop};
    ASSERT_TRUE(plat::ClientToScreen(m_Host.App()->GetMainWindow(), &origin));
    const plat::HeadlessBackend& screen = m_Host.Backend();
    const u32 paper = screen.FramePixel(origin.x + 1, origin.y + 1);
    const QVCTextLine* first = text.GetParagraph(1)->m_FirstLine;
    int ink = 0;
    for (int y = origin.y + first->m_Rect[1]; y < origin.y + first->m_Rect[3]; ++y)
        for (int x = origin.x + first->m_Rect[0]; x < origin.x + first->m_Rect[2]; ++x) ink += screen.FramePixel(x, y) != paper;
    EXPECT_GT(ink, 50);
}

TEST_F(StoriesPageTest, TheBarScrollsTheStoryAndTheLinkLeadsToTheWorldPage) {
    ASSERT_EQ(m_Column->GetScrollBar(), m_Bar);
    const i32 max = m_Column->GetText().GetMaxScroll();
    ASSERT_GT(max, 0);
    i32 minimum = -1, maximum = -1;
    m_Bar->GetRange(&minimum, &maximum);
    EXPECT_EQ(maximum, max);

    // A click below the thumb pages the story down, and the bar follows.
    const QVCRect below = m_Bar->GetPartRect(ScrollBar::kPageDown);
    ASSERT_FALSE(below.IsEmpty());
    m_Host.ClickClient(sampletitle::kContentLeft + (below.left + below.right) / 2,
                       sampletitle::kContentTop + below.bottom - 2);
    m_Host.Pump();
    EXPECT_GT(m_Column->GetText().GetScroll(), 0);
    EXPECT_EQ(m_Bar->GetPosition(), m_Column->GetText().GetScroll());

    // At the end and back at the top, where the tour clicks the link, which it follows.
    m_Column->ScrollTo(max);
    EXPECT_EQ(m_Bar->GetPosition(), max);
    m_Column->ScrollTo(0);
    m_Host.Pump();
    const std::u16string words = Shown(m_Column->GetText().GetParagraph(0));
    const std::size_t at = words.find(u"World");
    ASSERT_NE(at, std::u16string::npos);
    const QVCPoint p = ClientPointOf(QVCTextPos{0, static_cast<i32>(at)});
    EXPECT_NEAR(p.x, sampletitle::kStoryLinkClient.x, 30);
    EXPECT_NEAR(p.y, sampletitle::kStoryLinkClient.y, 6);
    EXPECT_STREQ(m_Column->GetLinkAt(QVCPoint(p.x - sampletitle::kContentLeft, p.y - sampletitle::kContentTop)).GetBuffer(),
                 sampletitle::kStoryLink);
    m_Host.ClickClient(p.x, p.y);
    m_Host.Pump();
    EXPECT_EQ(m_Host.ShownPage(), sampletitle::kWorldPage);
}

} // namespace
