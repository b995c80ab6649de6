#include <gtest/gtest.h>

#include "engine/cursor_manager.h"
#include "foundation/text.h"
#include "platform/headless/headless_backend.h"
#include "platform/window/window_manager.h"

// The program's own cursor resources, the ones display objects name.
TEST(ProgramCursorsTest, EveryNamedCursorLoads) {
    SetLanguageFromCountry(1033, "");
    plat::HeadlessBackend backend;
    ASSERT_TRUE(plat::StartDesktop(&backend));
    {
        QVCCursorManager cursors;
        for (const char* name : {"ARROW_DN", "ARROW_L", "ARROW_R", "HAND", "hand2", "NEWS"}) {
            EXPECT_TRUE(cursors.SetCursorByName(name)) << name;
            EXPECT_STREQ(cursors.GetCurrentName().GetBuffer(), name);
        }
        // Naming the cursor that shows (in any case) keeps it: the pointer moving over a button must not
        // make a new cursor each time.
        ASSERT_TRUE(cursors.SetCursorByName("HAND"));
        const plat::CursorHandle hand = plat::GetCursor();
        EXPECT_TRUE(cursors.SetCursorByName("hand"));
        EXPECT_EQ(plat::GetCursor(), hand);
        EXPECT_TRUE(cursors.SetCursorByName("NEWS"));
        EXPECT_NE(plat::GetCursor(), hand);
    }
    plat::StopDesktop();
}
