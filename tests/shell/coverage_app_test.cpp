// The coverage log of a running application in its dBase tables beside the executable.
#include "app_fixture.h"
#include "engine/page_definition.h"
#include "shell/coverage_log.h"

#include <gtest/gtest.h>

using namespace apptest;

namespace {

TEST(CoverageAppTest, PageVisitsAreCountedInTheCoverageTable) {
    AppFixture world;
    InstallCoverageLog();
    ASSERT_TRUE(world.Start(1));
    QVCProduct* app = world.App();
    // "Offsets" is prepared outside the program: here it names the second page.
    {
        QVCDbfTable offsets;
        ASSERT_EQ(offsets.Create("Q:\\Offsets", QVCDbfCoverageLog::kOffsetsSpec, 0, 0), 0);
        QVCDbfRecord r(&offsets);
        ASSERT_EQ(r.SetFieldText(0, "SECOND"), 0);
        ASSERT_EQ(r.SetFieldInt(1, static_cast<i32>(app->GetTitleData().GetObjectOffset(kSecondPage))), 0);
        ASSERT_EQ(offsets.Append(r), 0);
    }
    app->SetCoverageSwitch(1);
    app->OpenCoverageLog();
    for (int i = 0; i < 3; ++i) {
        QVCPageDefinition visited;
        visited.LoadById(kSecondPage);
    }
    QVCPageDefinition other;
    other.LoadById(kFirstPage); // not in "Offsets": not counted
    world.Shutdown();
    SetCoverageLogFactory(nullptr);

    const std::string coverage = world.m_Drive.Read("Coverage.DBF");
    ASSERT_EQ(coverage.size(), 97u + 19 + 1);
    EXPECT_EQ(coverage.substr(97, 19), " SECOND           3");
}

} // namespace
