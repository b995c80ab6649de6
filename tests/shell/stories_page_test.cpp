// The Stories page of the sample title in this process: its story column, read as SGML from the CD's
// features file with the title's named style sheet, against what the screen shows.
#include "engine/page.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "platform/window/window_manager.h"
#include "sample_host.h"
#include "sample_stories.h"
#include "sample_title.h"
#include "text/paragraph.h"
#include "text/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A paragraph's characters, with "#" for each element that is no character (formulas and tables).
std::u16string Shown(const QVCParagraph* p) {
    std::u16string out;
    for (const QVCGlyphRef& g : p->m_Glyphs)
        out += g->GetNestedText() ? u'#' : static_cast<char16_t>(g->CharCode());
    return out;
}

TEST(StoriesPageTest, TheStoryColumnShowsTheStorysParagraphs) {
    sampletitle::SampleHost host;
    ASSERT_TRUE(host.Start());
    const auto& button = sampletitle::NavigationButtons()[sampletitle::kStoriesPage];
    host.ClickClient(button.CentreX(), button.CentreY());
    host.Pump();
    ASSERT_EQ(host.ShownPage(), sampletitle::kStoriesPage);
    QVCPage* page = host.App()->GetCurrentPage();
    ASSERT_NE(page, nullptr);
    QVCPanelObject* content = page->FindPanel(3);
    ASSERT_NE(content, nullptr);
    const u32 id = sampletitle::kStoryColumnId;
    QVCText* text = sampletitle::StoryColumnText(content->FindObjectById(&id));
    ASSERT_NE(text, nullptr);

    // Headings and paragraphs by the sheet's styles, quotations and entities, a fraction and a radical in
    // the text, the table in a paragraph of its own, and a small fraction.
    const std::vector<std::u16string> expected = {
        u"The Harbour Bridge",
        u"A feature of the Evening Edition",
        u"The bridge opened at noon \u201Cbefore a crowd that filled both banks\u201D. Its main span is # of a mile, "
        u"and the engineers\u2019 rule for a cable was # tonnes. Crossings in its first years:",
        u"#",
        u"Tolls were set at # of a penny.",
        u"On the quay",
        u"Caf\u00E9 owners served free coffee until dusk, and the mayor thanked each crew \u2014 by name. The first "
        u"tram crossed at six; its driver, \u00C0ngel Ib\u00E1\u00F1ez, rang the bell the whole way over.",
        u"Engineers had worked through the winter to finish the last span. \u201CWe counted every rivet twice\u201D, "
        u"said the foreman \u2026 and the load tests passed at # of the rated weight.",
    };
    std::vector<std::u16string> shown;
    for (QVCParagraph* p = text->m_First; p; p = p->m_Next)
        shown.push_back(Shown(p));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(text->m_Status, 1); // all of it fits the columns
    EXPECT_EQ(text->GetParagraph(0)->m_Format.m_Justify, 1u);
    EXPECT_EQ(text->GetParagraph(3)->m_Format.m_Justify, 1u);

    // Every line of the layout is inked on the screen where the layout puts it, in both columns.
    plat::Point origin{sampletitle::kContentLeft + sampletitle::kStoryLeft,
                       sampletitle::kContentTop + sampletitle::kStoryTop};
    ASSERT_TRUE(plat::ClientToScreen(host.App()->GetMainWindow(), &origin));
    const plat::HeadlessBackend& screen = host.Backend();
    const u32 paper = screen.FramePixel(origin.x - 4, origin.y + 2);
    int lines = 0, secondColumn = 0;
    for (QVCParagraph* p = text->m_First; p; p = p->m_Next)
        for (QVCTextLine* l = p->m_FirstLine; l; l = l->m_Next, ++lines) {
            int ink = 0;
            for (int y = origin.y + l->m_Rect[1]; y < origin.y + l->m_Rect[3]; ++y)
                for (int x = origin.x + l->m_Rect[0]; x < origin.x + l->m_Rect[2]; ++x)
                    ink += screen.FramePixel(x, y) != paper;
            EXPECT_GT(ink, 10) << "line " << lines;
            secondColumn += l->m_Rect[0] > (sampletitle::kStoryRight - sampletitle::kStoryLeft) / 2;
        }
    EXPECT_GE(lines, 18);
    EXPECT_GT(secondColumn, 0);
    host.Stop();
}

} // namespace
