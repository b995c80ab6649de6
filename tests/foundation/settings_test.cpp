/*
 * Runs the settings store against a scratch folder, checking what it writes by reading it back
 * through the store or through the platform profile calls. The platform id, registry lock, version
 * library, config folders and page hooks are process-wide, so the fixture sets known values before
 * each test and puts most of them back afterwards. Failures reach a quiet presenter, whose list of
 * shown messages the tests count and compare. The later tests use the same INI layer to look up a
 * shared INI file and to log page changes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/error_report.h"
#include "foundation/module.h"
#include "foundation/scripted_presenter.h"
#include "foundation/settings.h"
#include "foundation/text.h"
#include "foundation/version_info.h"
#include "platform/registry/config.h"
#include "platform/registry/profile.h"
#include "platform/registry/registry.h"
#include "platform/version/version.h"
#include "temp_drive.h"

namespace {

class SettingsTest : public ::testing::Test {
protected:
    // mkdtemp overwrites the XXXXXX in place, so the path is held in a mutable string and copied
    // to m_Folder only once it is final. The config folders can be set only after that.
    void SetUp() override {
        SetLanguageFromCountry(1033, "");
        std::string pattern = (std::filesystem::temp_directory_path() / "quarn-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
        plat::SetConfigFolders(m_Folder, m_Folder + "/windows");
        plat::SetRegistryReadOnly(false);
        ResetErrorReporting();
        m_Presenter.SetQuiet(true);
        SetErrorPresenter(&m_Presenter);
        SetPlatformId(2);
    }
    // The presenter is detached first because m_Presenter dies with the fixture. The version
    // object is built after the library is available again, so that a test which turned it off
    // does not leave its fallback product name behind.
    void TearDown() override {
        SetErrorPresenter(nullptr);
        SetPlatformId(2);
        plat::SetRegistryReadOnly(false);
        plat::SetVersionLibraryAvailable(true);
        QVCVersionInfo reload;
        plat::SetConfigFolders("", "");
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }
    std::string m_Folder;
    QVCScriptedPresenter m_Presenter;
};

TEST_F(SettingsTest, ProgramStoreKeyComesFromTheProductName) {
    QVCSettings program;
    EXPECT_TRUE(program.UsesRegistry());
    EXPECT_STREQ(program.GetKeyPath().GetBuffer(), "Software\\DE Didedavuzo\\Quarn");
    EXPECT_TRUE(program.GetIniPath().IsEmpty());
    // An empty section stands for the store's own name, if it has one. A section that is given
    // replaces the name instead of nesting below it, so "Errors" does not land under Directory.
    EXPECT_STREQ(program.BuildKeyPath("").GetBuffer(), "Software\\DE Didedavuzo\\Quarn");
    program.SetName("Directory");
    EXPECT_STREQ(program.BuildKeyPath("").GetBuffer(), "Software\\DE Didedavuzo\\Quarn\\Directory");
    EXPECT_STREQ(program.BuildKeyPath("Errors").GetBuffer(), "Software\\DE Didedavuzo\\Quarn\\Errors");

    // Without version data the last part of the key falls back to Default. The version object must
    // be built after the switch for a new store to see it.
    plat::SetVersionLibraryAvailable(false);
    QVCVersionInfo reload;
    EXPECT_STREQ(QVCSettings().GetKeyPath().GetBuffer(), "Software\\DE Didedavuzo\\Default");
    EXPECT_STREQ(GetVersionCode(), ""); // no version: a code that matches no data
}

TEST_F(SettingsTest, CurrentUserWinsAndWritesGoToTheMachine) {
    QVCSettings store;
    store.SetName("Directory");
    // The last argument picks the hive: 0 writes for the machine, 1 for the user. The empty
    // section resolves to Directory.
    EXPECT_TRUE(store.WriteString("Data", "D:\\MACHINE", "", 0));
    EXPECT_TRUE(store.WriteInt("Count", 3, "", 0));
    QVCString text;
    u32 n = 0;
    // Value names match without regard to case.
    EXPECT_TRUE(store.ReadString("data", text, "", "x"));
    EXPECT_STREQ(text.GetBuffer(), "D:\\MACHINE");
    EXPECT_TRUE(store.ReadInt("Count", &n, "", 9));
    EXPECT_EQ(n, 3u);
    EXPECT_TRUE(store.WriteString("Data", "D:\\USER", "", 1));
    EXPECT_TRUE(store.ReadString("Data", text, "", "x"));
    EXPECT_STREQ(text.GetBuffer(), "D:\\USER"); // the user's hive is read first

    // The user's key exists now, so values only the machine has are not found there.
    EXPECT_FALSE(store.ReadInt("Count", &n, "", 9));
    // A failed read still fills the output with the caller's default.
    EXPECT_EQ(n, 9u);
    EXPECT_FALSE(store.ReadString("Missing", text, "Nowhere", "dflt"));
    EXPECT_STREQ(text.GetBuffer(), "dflt");

    // A number read as a text is cut safely at its own bytes.
    EXPECT_TRUE(store.WriteInt("Flag", 0x41, "Other", 1));
    EXPECT_TRUE(store.ReadString("Flag", text, "Other", ""));
    // The low byte 0x41 is the letter A and the byte after it is zero, so the text ends after one
    // character.
    EXPECT_STREQ(text.GetBuffer(), "A");
    u16 s = 0;
    EXPECT_TRUE(store.ReadShort("Flag", &s, "Other", 0));
    EXPECT_EQ(s, 0x41);
    EXPECT_TRUE(store.DeleteValue("Flag", "Other", 1));
    EXPECT_FALSE(store.DeleteValue("Flag", "Other", 1));
}

TEST_F(SettingsTest, RegistryWriteFailureIsReported) {
    QVCSettings store;
    // This write creates the key while the registry is still writable, so the next failure
    // concerns the value and gets reported.
    EXPECT_TRUE(store.WriteInt("v", 1, "Errors", 0));
    plat::SetRegistryReadOnly(true);
    EXPECT_FALSE(store.WriteInt("v", 2, "Errors", 0));
    ASSERT_EQ(m_Presenter.GetShown().size(), 1u);
    EXPECT_STREQ(m_Presenter.GetShown()[0].m_Message.GetBuffer(),
                 "Error writing to Windows Registry- Key: Software\\DE Didedavuzo\\Quarn\\Errors");
    EXPECT_FALSE(store.WriteInt("v", 2, "NoSuchKeyYet", 0)); // a key that cannot be made fails quietly
    EXPECT_EQ(m_Presenter.GetShown().size(), 1u);
}

TEST_F(SettingsTest, Win32sKeepsEverythingInIniFiles) {
    // The platform id must be set before the store is built, since the constructor chooses between
    // registry and INI file.
    SetPlatformId(0);
    QVCSettings program;
    EXPECT_FALSE(program.UsesRegistry());
    EXPECT_STREQ(program.GetIniPath().GetBuffer(), "quarn.ini"); // nothing better found: the bare name
    program.SetName("Directory");
    EXPECT_TRUE(program.WriteString("Data", "D:\\", "", 0));
    EXPECT_TRUE(std::filesystem::exists(m_Folder + "/windows/quarn.ini"));
    char out[16];
    plat::GetPrivateProfileString("Directory", "Data", "", out, sizeof out, "quarn.ini");
    EXPECT_STREQ(out, "D:\\");
    u32 n = 0;
    EXPECT_TRUE(program.ReadInt("Missing", &n, "", 7)); // INI reads of numbers always succeed
    EXPECT_EQ(n, 7u);
    QVCString text;
    // For a missing text the result depends on the default: an empty one gives false, "dflt" gives
    // true.
    EXPECT_FALSE(program.ReadString("Missing", text, "", ""));
    EXPECT_TRUE(program.ReadString("Missing", text, "", "dflt"));

    QVCSettings broken(QVCString("X"), 1, QVCString("T:\\NO\\SUCH\\FOLDER\\X.INI"));
    EXPECT_FALSE(broken.WriteString("k", "v", "S", 0));
    ASSERT_EQ(m_Presenter.GetShown().size(), 1u);
    EXPECT_STREQ(m_Presenter.GetShown()[0].m_Message.GetBuffer(),
                 "Error writing to product's INI file (read only?) T:\\NO\\SUCH\\FOLDER\\X.INI [S] k = v");
}

TEST_F(SettingsTest, MmappIniThroughWinIni) {
    testsupport::TempDrive drive('M');
    drive.Write("SHARED/MMAPP.INI", "[InstalledApp]\r\nDeveloper=0\r\n");
    QVCString found;
    // Nothing in WIN.INI points to the file yet.
    EXPECT_FALSE(FindIniFileInWinIni(found));
    // ShortPath names a folder, to which mmapp.ini is appended, while Path below names the file
    // itself.
    plat::WriteProfileString("mmapp", "ShortPath", "M:\\SHARED\\");
    EXPECT_TRUE(FindIniFileInWinIni(found));
    EXPECT_STREQ(found.GetBuffer(), "M:\\SHARED\\mmapp.ini");
    plat::WriteProfileString("mmapp", "Path", "M:\\NOWHERE\\MMAPP.INI");
    EXPECT_FALSE(FindIniFileInWinIni(found)); // a Path that names nothing wins over ShortPath
    plat::WriteProfileString("mmapp", "Path", "M:\\SHARED\\MMAPP.INI");
    EXPECT_TRUE(FindIniFileInWinIni(found));
    EXPECT_STREQ(found.GetBuffer(), "M:\\SHARED\\MMAPP.INI");
    // A named store finds its INI file there.
    QVCSettings named(QVCString("Mappings"), 1, QVCString());
    EXPECT_STREQ(named.GetIniPath().GetBuffer(), "M:\\SHARED\\MMAPP.INI");
    // The name given to the constructor does not become the store's section name.
    EXPECT_TRUE(named.GetName().IsEmpty());
}

QVCString g_PageName;
bool g_Display = false;
QVCString g_Title;

TEST_F(SettingsTest, PageChangeTimer) {
    PageChangeHooks().m_DisplayPageName = [] { return g_Display; };
    PageChangeHooks().m_CurrentPageName = [] { return g_PageName; };
    PageChangeHooks().m_SetMainWindowTitle = [](const QVCString& t) { g_Title = t; };
    g_PageName = "FrontPage";
    { QVCPageChangeTimer quiet; }
    EXPECT_FALSE(std::filesystem::exists(m_Folder + "/windows/Testing.ini"));
    EXPECT_TRUE(g_Title.IsEmpty());

    GetProgramSettings().WriteInt("Testing", 1, "Testing", 0);
    {
        QVCPageChangeTimer timing;
        char out[8];
        plat::GetPrivateProfileString("Pages", "Changing", "", out, sizeof out, "Testing.ini");
        // Changing is 1 only while the timer lives; its destructor sets it to 0.
        EXPECT_STREQ(out, "1");
    }
    char out[32];
    plat::GetPrivateProfileString("Pages", "Changing", "", out, sizeof out, "Testing.ini");
    EXPECT_STREQ(out, "0");
    plat::GetPrivateProfileString("Pages", "Page", "", out, sizeof out, "Testing.ini");
    EXPECT_STREQ(out, "FrontPage");

    g_Display = true;
    { QVCPageChangeTimer shown; }
    EXPECT_STREQ(g_Title.GetBuffer(), "Quarn  (Page: FrontPage)");
    // The hooks outlive the test, so they are reset to empty ones.
    PageChangeHooks() = QVCPageChangeHooks{};
}

TEST_F(SettingsTest, APageNameWithLineBreaksCannotAddSectionsToTheTestingLog) {
    PageChangeHooks().m_CurrentPageName = [] { return g_PageName; };
    GetProgramSettings().WriteInt("Testing", 1, "Testing", 0);
    // Written as it stands, this name would end the Page line and open a [Directory] section
    // holding Developer=1.
    g_PageName = "Front\r\n[Directory]\r\nDeveloper=1";
    { QVCPageChangeTimer timing; }
    PageChangeHooks() = QVCPageChangeHooks{};
    EXPECT_EQ(plat::GetPrivateProfileInt("Directory", "Developer", 0, "Testing.ini"), 0u);
    char names[64];
    // A null section asks for the section names, each ended by a NUL. One name, Pages, gives 5 + 1
    // = 6 characters.
    const u32 n = plat::GetPrivateProfileString(nullptr, nullptr, nullptr, names, sizeof names, "Testing.ini");
    EXPECT_EQ(std::string(names, n), std::string("Pages\0", 6));
    // The write is refused with the store's own message.
    ASSERT_EQ(m_Presenter.GetShown().size(), 1u);
    EXPECT_EQ(std::string(m_Presenter.GetShown()[0].m_Message.GetBuffer()),
              "Error writing to product's INI file (read only?) Testing.ini [Pages] Page = " +
                  std::string(g_PageName.GetBuffer()));
}

} // namespace
