// The title on the sample title run in this process: the places it records as pages change.
#include "engine/product.h"
#include "sample_host.h"
#include "sample_title.h"
#include "title/page_history.h"
#include "title/title_product.h"

#include <gtest/gtest.h>

namespace {

class TitleAppTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_Host.Start()); }
    void TearDown() override { m_Host.Stop(); }
    void Go(int page) {
        const sampletitle::Button& b = sampletitle::NavigationButtons()[static_cast<std::size_t>(page)];
        m_Host.ClickClient(b.CentreX(), b.CentreY());
        m_Host.Input("1500 move 5 5\n");
        ASSERT_EQ(m_Host.ShownPage(), page);
    }

    sampletitle::SampleHost m_Host;
};

// The places are recorded when a page change ends and when panels close (before the change, the place
// being left); each place once, the newest first.
TEST_F(TitleAppTest, EveryPlaceIsRecordedOnceNewestFirst) {
    TitleProduct* title = GetTitleProduct();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetHistory().GetCount(), 0);
    Go(sampletitle::kWorldPage);
    Go(sampletitle::kSciencePage);
    Go(sampletitle::kWorldPage); // already there: it moves to the head
    ASSERT_EQ(title->GetHistory().GetCount(), 3);
    for (int page : {sampletitle::kWorldPage, sampletitle::kSciencePage, sampletitle::kFrontPage}) {
        PageAddress* place = title->GetHistory().TakeNewest();
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(place->GetCount(), 1);
        EXPECT_EQ(place->GetLastId(), static_cast<u32>(page));
        EXPECT_EQ(*place->GetName(0), QVCString("None"));
        delete place;
    }
}

TEST_F(TitleAppTest, NothingIsRecordedWhileBackIsDisabled) {
    TitleProduct* title = GetTitleProduct();
    ASSERT_NE(title, nullptr);
    const i32 before = title->GetHistory().GetCount();
    BackDisableCount() = 1;
    Go(sampletitle::kSportsPage);
    BackDisableCount() = 0;
    EXPECT_EQ(title->GetHistory().GetCount(), before);
    Go(sampletitle::kWorldPage); // the sports page as it is left, then the world page
    EXPECT_EQ(title->GetHistory().GetCount(), before + 2);
}

} // namespace
