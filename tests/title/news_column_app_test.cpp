// The News page of the sample title run in this process: its story columns, and the link that opens the
// third one.
#include "engine/page.h"
#include "engine/page_definition.h"
#include "engine/panel_list.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "sample_host.h"
#include "sample_news_page.h"
#include "title/link_action.h"
#include "title/link_target.h"
#include "title/ns_text_column.h"
#include "title/page_history.h"
#include "title/title_product.h"

#include <gtest/gtest.h>

namespace {

class NewsColumnAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_Host.Start());
        for (const sampletitle::Button& b : sampletitle::MastheadButtons())
            if (b.m_Page == sampletitle::kNewsPage) m_Host.ClickClient(b.CentreX(), b.CentreY());
        m_Host.Input("1500 move 5 5\n");
        ASSERT_EQ(m_Host.ShownPage(), sampletitle::kNewsPage);
    }
    void TearDown() override { m_Host.Stop(); }

    NSTextColumn* Column(int i) {
        QVCPage* page = m_Host.App()->GetCurrentPage();
        for (QVCPanelObject* panel = page->GetPageDefinition()->m_Panels.GetFirst(); panel != nullptr;
             panel = page->GetPageDefinition()->m_Panels.GetNext(panel)) {
            const u32 window = static_cast<u32>(sampletitle::kNewsColumnWindow + i);
            if (auto* c = dynamic_cast<NSTextColumn*>(panel->FindObjectByWindow(&window))) return c;
        }
        return nullptr;
    }

    sampletitle::SampleHost m_Host;
};

TEST_F(NewsColumnAppTest, TheColumnsHoldTheirStoriesInTheirSheet) {
    for (int i = 0; i < sampletitle::kNewsColumns; ++i) {
        NSTextColumn* column = Column(i);
        ASSERT_NE(column, nullptr) << i;
        EXPECT_GE(column->GetText().GetParagraphCount(), 2) << i;
        EXPECT_EQ(column->GetRect().Height(), column->GetText().m_ContentHeight) << i;
        EXPECT_EQ(column->GetLayoutCount(), 1u) << i;
    }
    const QVCPoint link(sampletitle::kNewsLink.CentreX() - sampletitle::kContentLeft,
                        sampletitle::kNewsLink.CentreY() - sampletitle::kContentTop);
    EXPECT_EQ(Column(2)->FindLinkText(link), QVCString("Cup final"));
}

// A click on the link runs its "Link": the sports page, the arrival recorded once; Back returns.
TEST_F(NewsColumnAppTest, AClickOnTheLinkFollowsItAndBackReturns) {
    TitleProduct* title = GetTitleProduct();
    ASSERT_NE(title, nullptr);
    const i32 before = title->GetHistory().GetCount();
    m_Host.ClickClient(sampletitle::kNewsLink.CentreX(), sampletitle::kNewsLink.CentreY());
    m_Host.Input("1500 move 5 5\n");
    EXPECT_EQ(m_Host.ShownPage(), sampletitle::kNewsLinkPage);
    EXPECT_EQ(title->GetHistory().GetCount(), before + 1);
    EXPECT_EQ(PendingLinkTarget(), nullptr);
    BackAction back(ActionNamed("Back"));
    ASSERT_EQ(back.Start(), 1);
    m_Host.Input("1500 move 5 5\n");
    EXPECT_EQ(m_Host.ShownPage(), sampletitle::kNewsPage);

    // Plain text beside the link follows nothing.
    m_Host.ClickClient(sampletitle::kNewsLink.CentreX() + 80, sampletitle::kNewsLink.CentreY());
    m_Host.Input("1500 move 5 5\n");
    EXPECT_EQ(m_Host.ShownPage(), sampletitle::kNewsPage);
}

} // namespace
