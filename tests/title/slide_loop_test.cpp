// The sample title run in this process: what a slide's loop lets through while it runs.
#include "engine/cursor_manager.h"
#include "engine/page.h"
#include "engine/product.h"
#include "foundation/registry.h"
#include "platform/window/window_manager.h"
#include "sample_host.h"
#include "sample_news_page.h"
#include "sample_title.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Two popups over the front page close with it, both with the title's slide as their closing transition.
// While the first one slides out, a wave-out "done" message and a click on the front page wait: the sound
// is served, but the click waits for the slide to end (handled inside it, it would close the second popup,
// whose own slide would run the same transition over slates gone by the time the first one goes on).
TEST(SlideLoopTest, InputWaitsForTheSlideToEnd) {
    sampletitle::SampleHost host;
    ASSERT_TRUE(host.Start());
    QVCProduct* app = host.App();
    QVCPage* front = app->GetFirstPage();
    ASSERT_NE(front, nullptr);
    const i32 slide = FindTransitionNameId(QVCString("TimebarUp"));
    ASSERT_GE(slide, 0);
    for (int id : {sampletitle::kPopupPage, sampletitle::kFirstNewsExtraPage}) {
        app->SetCurrentPage(front);
        app->BeginBusy(); // the opened page's panels end it
        ASSERT_TRUE(app->OpenPageById(id, 0, slide, 0, nullptr)) << id;
        host.Pump();
        ASSERT_NE(app->FindOpenPage(id), nullptr) << id;
        ASSERT_EQ(app->FindOpenPage(id)->GetOwnerPage(), front) << id;
    }
    QVCPage* first = app->FindOpenPage(sampletitle::kPopupPage);
    // Input after the openings: what comes later is no longer taken for input queued while they ran.
    host.Backend().Advance(50);
    ASSERT_TRUE(app->GetCursorManager().AcceptInputAt(static_cast<i32>(plat::GetTickCount())));

    // The click comes a moment into the slide, between its frames, behind sound that keeps playing.
    plat::Point p{5, 5};
    plat::ClientToScreen(app->GetMainWindow(), &p);
    std::string error;
    ASSERT_TRUE(host.Backend().LoadScript("30 up left " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n", &error))
        << error;
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(plat::PostMessage(app->GetMainWindow(), plat::MM_WOM_DONE, 0, 0));
    const u32 start = plat::GetTickCount();
    front->RemoveChild(first);
    app->GetPageList().Remove(first);
    EXPECT_GT(plat::GetTickCount() - start, 30u); // the click was due while the slide ran
    EXPECT_EQ(app->FindOpenPage(sampletitle::kPopupPage), nullptr);
    EXPECT_NE(app->FindOpenPage(sampletitle::kFirstNewsExtraPage), nullptr); // the click still waits

    host.Pump(); // now the click closes the second popup
    EXPECT_EQ(app->FindOpenPage(sampletitle::kFirstNewsExtraPage), nullptr);
    EXPECT_EQ(app->GetFirstPage(), front);
    host.Stop();
}

} // namespace
