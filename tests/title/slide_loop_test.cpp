// The sample title run in this process: what the loops of the slides and the zoom box let through while
// they run.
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

// A popup zooms open from its owner page while a close of the main window is asked for, by the window's
// close command or by Alt+F4: the close waits for the zoom box to end (handled inside it, it would take the
// owner page and the main window away from the opening that goes on), then ends the run.
TEST(ZoomBoxLoopTest, ACloseAskedForWhileAPopupZoomsOpenWaitsForTheZoom) {
    for (const char* request : {"10 close\n", "10 keydown alt\n11 key f4\n12 keyup alt\n"}) {
        sampletitle::SampleHost host;
        ASSERT_TRUE(host.Start()) << request;
        // The title's data gives the transitions: this one joins them once they are read.
        RegisterTransitionName(QVCString("ZoomTest"), 0, 1);
        const i32 zoom = FindTransitionNameId(QVCString("ZoomTest"));
        ASSERT_GE(zoom, 0);
        QVCProduct* app = host.App();
        QVCPage* front = app->GetFirstPage();
        ASSERT_NE(front, nullptr);
        host.Backend().Advance(50);
        std::string error;
        ASSERT_TRUE(host.Backend().LoadScript(request, &error)) << error;
        app->SetCurrentPage(front);
        app->BeginBusy(); // the opened page's panels end it
        const u32 start = plat::GetTickCount();
        ASSERT_TRUE(app->OpenPageById(sampletitle::kPopupPage, zoom, 0, 0, nullptr)) << request;
        EXPECT_GT(plat::GetTickCount() - start, 12u) << request; // the request was due while the box ran
        EXPECT_EQ(app->GetFirstPage(), front) << request;
        QVCPage* popup = app->FindOpenPage(sampletitle::kPopupPage);
        ASSERT_NE(popup, nullptr) << request;
        EXPECT_EQ(popup->GetOwnerPage(), front) << request;
        const plat::WindowHandle main = app->GetMainWindow();
        EXPECT_TRUE(plat::IsWindow(main)) << request;

        host.Pump(); // now the close is handled
        EXPECT_FALSE(plat::IsWindow(main)) << request;
        host.Stop();
    }
}

} // namespace
