// The packed data file that compound-file members read from, with and without a running title.

#include "app_fixture.h"
#include "engine/product_definition.h"
#include "shell/developer_options.h"

#include <gtest/gtest.h>

namespace {

TEST(PackedDataTest, TheRunningTitlesProductDefinitionNamesIt) {
    const QVCString found = MngFilePath();
    EXPECT_STREQ(PackedDataFilePath().GetBuffer(), found.GetBuffer()); // no title yet
    apptest::AppFixture world;
    world.m_Shell.m_MngFilePath = "Q:\\PACK\\quarn.mng";
    ASSERT_TRUE(world.Start(1));
    EXPECT_STREQ(PackedDataFilePath().GetBuffer(), "Q:\\PACK\\quarn.mng");
    world.Shutdown();
    EXPECT_STREQ(PackedDataFilePath().GetBuffer(), found.GetBuffer());
}

} // namespace
