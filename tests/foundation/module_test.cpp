/*
 * Checks how string resources, the program's instance handle and the module directory are looked
 * up. Packs built in memory are loaded through ModuleOf, then put in a module list or set as the
 * instance, and their texts come back through LoadString. The instance, the string module list and
 * the directory are process-wide, so the tests that change them put them back before the next test
 * runs.
 */
#include "foundation/developer.h"
#include "foundation/error_report.h"
#include "foundation/module.h"
#include "foundation/report_hook.h"
#include "foundation/scripted_presenter.h"
#include "foundation/stream.h"
#include "foundation/string.h"
#include "foundation/text.h"
#include "platform/resources/pack_writer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// Linked with the program's own resources.
namespace {

// The pack is gone when this returns, while the handle stays in use; whoever gets the handle frees
// it, through FreeModule or a list's FreeAll.
plat::ModuleHandle ModuleOf(const std::vector<std::pair<u32, std::string>>& strings) {
    plat::ResourcePackWriter w;
    for (const auto& [id, text] : strings)
        w.AddString(id, text);
    const std::vector<u8> pack = w.Build();
    return plat::LoadModuleFromMemory(pack.data(), static_cast<u32>(pack.size()));
}

class LoadStringTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends the test early, so modules added by one test cannot answer the
    // lookups of the next.
    void TearDown() override { GetStringResourceModules().FreeAll(); }
};

TEST_F(LoadStringTest, ProgramTextsAsTheyStand) {
    QVCString s;
    ASSERT_EQ(s.LoadString(1063), 1);
    EXPECT_STREQ(s.GetBuffer(),
                 "This operation failed because your system is running low on memory.\n\nPlease close "
                 "some applications, or reconfigure your system to use less memory and try again.");
    ASSERT_EQ(s.LoadString(1030), 1);
    EXPECT_STREQ(s.GetBuffer(), "Couldn't find Display Object %d "); // the trailing blank is part of it
    ASSERT_EQ(s.LoadString(8126), 1);
    EXPECT_STREQ(s.GetBuffer(), "&Ignore this error during this run");
}

TEST_F(LoadStringTest, ExtraModulesInOrderAfterTheProgram) {
    ASSERT_TRUE(GetStringResourceModules().Add(ModuleOf({{1063, "shadowed"}, {90001, "first"}})));
    // Id 90001 is in both modules and the one added first wins. Id 90002 is only in the second, so
    // the search has to go on past a module without the id; its 600 characters come back cut to
    // 511.
    ASSERT_TRUE(
        GetStringResourceModules().Add(ModuleOf({{90001, "second"}, {90002, std::string(600, 'w')}})));
    QVCString s;
    s.LoadString(1063);
    EXPECT_NE(s, "shadowed");
    ASSERT_EQ(s.LoadString(90001), 1);
    EXPECT_STREQ(s.GetBuffer(), "first");
    ASSERT_EQ(s.LoadString(90002), 1);
    EXPECT_EQ(s.GetLength(), 511);
    EXPECT_EQ(GetStreamResourceModules().GetCount(), 0); // the lists are apart
}

TEST_F(LoadStringTest, MissingLeavesTheStringAlone) {
    QVCString s("kept");
    EXPECT_EQ(s.LoadString(99999), 0);
    EXPECT_STREQ(s.GetBuffer(), "kept");
}

// In developer mode a wrong class header names the data file, the header expected and the one read.
TEST(ProgramMessages, AWrongClassHeaderShowsItsThreeFields) {
    SetLanguageFromCountry(1033, "");
    ResetErrorReporting();
    QVCScriptedPresenter presenter;
    presenter.SetQuiet(true);
    SetErrorPresenter(&presenter);
    InstallErrorReporter();
    SetDeveloperMode(1);
    EnableClassHeaders();
    SetClassHeaderReportPath("C:\\QV\\QUARN.PNG");
    // Read high byte first: 3 * 256 + 72 = 840, against 81 + 86 + 67 + 66 + 105 + 116 + 109 + 97 +
    // 112 = 839 for the letters.
    const u8 record[] = {0x03, 0x48}; // 840, one above the sum of "QVCBitmap"
    QVCStream s(record, sizeof record);
    CheckClassHeader(s, "QVCBitmap");
    // Undone before the ASSERT below, which could leave the test early with the process-wide
    // presenter pointer still aimed at this local object.
    DisableClassHeaders();
    SetDeveloperMode(0);
    SetReportHook(nullptr);
    SetErrorPresenter(nullptr);
    ASSERT_EQ(presenter.GetShown().size(), 1u);
    EXPECT_STREQ(presenter.GetShown()[0].m_Message.GetBuffer(),
                 "Error reading file 'C:\\QV\\QUARN.PNG': the class header should be 839, but 840 was read");
}

TEST(Instance, CachedAndSettable) {
    plat::ModuleHandle program = GetInstance();
    EXPECT_EQ(program, plat::GetModuleHandle());
    plat::ModuleHandle other = ModuleOf({{1063, "other instance"}});
    SetInstance(other);
    QVCString s;
    s.LoadString(1063);
    EXPECT_STREQ(s.GetBuffer(), "other instance");
    SetInstance(nullptr); // keeps the cached one
    EXPECT_EQ(GetInstance(), other);
    // The program's handle goes back in before other is freed, or the cached instance would name a
    // freed module.
    SetInstance(program);
    plat::FreeModule(other);
}

TEST(ResourceModuleList, AddRemoveKeepOrder) {
    QVCResourceModuleList list;
    plat::ModuleHandle a = ModuleOf({{1, "a"}}), b = ModuleOf({{1, "b"}});
    EXPECT_FALSE(list.Add(nullptr));
    EXPECT_TRUE(list.Add(a));
    EXPECT_TRUE(list.Add(b));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetAt(0), a);
    EXPECT_TRUE(list.Remove(a));
    EXPECT_FALSE(list.Remove(a));
    EXPECT_EQ(list.GetAt(0), b);
    // Remove only takes the handle out of the list, so a is freed here; b is still listed and goes
    // with FreeAll.
    plat::FreeModule(a);
    list.FreeAll();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(ModuleDirectory, CachedUntilAnotherFolderIsPretended) {
    SetModuleDirectory(QVCString("C:\\FIRST\\"));
    const char* kept = GetCachedModuleDirectory().GetBuffer();
    EXPECT_STREQ(kept, "C:\\FIRST\\");
    EXPECT_EQ(GetCachedModuleDirectory().GetBuffer(), kept); // the same text, not made again
    EXPECT_STREQ(GetExeFolder().GetBuffer(), "C:\\FIRST"); // joined to names with a separator
    SetModuleDirectory(QVCString("C:\\SECOND\\"));
    EXPECT_STREQ(GetCachedModuleDirectory().GetBuffer(), "C:\\SECOND\\");
    EXPECT_STREQ(GetExeFolder().GetBuffer(), "C:\\SECOND");
    // An empty folder ends the pretence: the cached text is the real directory again, with the
    // trailing separator that GetExeFolder leaves off.
    SetModuleDirectory(QVCString());
    EXPECT_EQ(GetCachedModuleDirectory(), GetModuleDirectory());
    EXPECT_EQ(GetExeFolder() + "\\", GetModuleDirectory());
}

} // namespace
