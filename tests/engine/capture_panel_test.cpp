// A panel that holds the mouse capture of open pages and goes: no page keeps it as its capture panel, and
// the next mouse move on the page finds the panels under the mouse.
#include "app_fixture.h"
#include "engine/display_object.h"
#include "engine/panel_object.h"
#include "foundation/stream.h"
#include "title_file_writer.h"

#include <gtest/gtest.h>

namespace {

using namespace apptest;

TEST(CapturePanelTest, APanelThatGoesIsNoPagesCapturePanel) {
    // A panel whose record's capture flag makes it the capture panel of every open page, and one that
    // captured the mouse for one of its objects.
    for (bool byFlag : {true, false}) {
        SCOPED_TRACE(byFlag ? "capture flag" : "captured object");
        AppFixture world;
        ASSERT_TRUE(world.Start(1));
        QVCPage* page = world.Page(kFirstPage);
        ASSERT_NE(page, nullptr);
        testsupport::PanelRecord record;
        record.m_CaptureFlag = byFlag ? 1 : 0;
        record.m_PanelId = 9;
        const std::vector<std::uint8_t> bytes = testsupport::WritePanelRecord(record, false);
        QVCStream stream(bytes.data(), static_cast<u32>(bytes.size()));
        auto* panel = new QVCDisplayPanel;
        ASSERT_TRUE(panel->Load(&stream, page->GetPageDefinition()));
        panel->SetPage(page);
        if (byFlag)
            panel->Prepare();
        else
            panel->SetCaptureObject(nullptr);
        ASSERT_EQ(page->GetCapturePanel(), panel);
        delete panel;
        EXPECT_EQ(page->GetCapturePanel(), nullptr);
        const QVCPoint point(20, 20);
        page->OnMouseMove(&point);
        world.Shutdown();
    }
}

} // namespace
