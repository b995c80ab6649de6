/*
 * Checks how developer options travel between the INI file, the registry, the command line and
 * memory. The usual path is to seed stored values through the fixture, call LoadDeveloperOptions,
 * then compare the loaded options with what the registry holds afterwards. Setters are tested in
 * the other direction, from memory to the registry. The options, the error switches and the packed
 * file paths are global state, so the order of calls within a test matters, and some steps depend
 * on a cache that must be reset explicitly.
 */
#include "engine/data_discovery.h"
#include "foundation/cached_file_stream.h"
#include "foundation/developer.h"
#include "foundation/error_report.h"
#include "foundation/module.h"
#include "foundation/scripted_presenter.h"
#include "foundation/settings.h"
#include "foundation/text.h"
#include "platform/registry/config.h"
#include "platform/registry/profile.h"
#include "shell/developer_options.h"
#include "temp_drive.h"
#include "options_fixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

using DeveloperOptionsTest = OptionsFixture;

// The registry keeps the text as the INI file has it, while the loaded options hold adjusted
// values: "D:\TITLE\" loses its trailing backslash and a cache size of 1000 is held to 600.
TEST_F(DeveloperOptionsTest, FirstRunCopiesTheIniValuesThatArePresent) {
    const QVCString ini = GetProductIniPath();
    plat::WritePrivateProfileString("Directory", "Data", "D:\\TITLE\\", ini.GetBuffer());
    plat::WritePrivateProfileString("Directory", "MungeMaxCacheSize", "1000", ini.GetBuffer());
    plat::WritePrivateProfileString("Directory", "CanMunge", "1", ini.GetBuffer()); // copy only
    plat::WritePrivateProfileString("Errors", "Log", "1", ini.GetBuffer());

    LoadDeveloperOptions("");
    EXPECT_EQ(ShownCount("copied to the Windows Registry"), 1);
    EXPECT_STREQ(Read("Data").GetBuffer(), "D:\\TITLE\\");
    EXPECT_EQ(ReadInt("CanMunge"), 1u);
    EXPECT_EQ(ReadInt("Log", "Errors"), 1u);
    EXPECT_STREQ(Read("Editor").GetBuffer(), "<absent>"); // not in the INI file: not copied
    const QVCDeveloperOptions& o = DeveloperOptions();
    EXPECT_STREQ(o.m_DataPath.GetBuffer(), "D:\\TITLE");
    EXPECT_EQ(o.m_MungeMaxCacheSize, 600u);
    EXPECT_EQ(g_MungeMaxCacheSize, 600u);
    EXPECT_STREQ(o.m_Editor.GetBuffer(), "NOTEPAD");
    EXPECT_NE(GetErrorSwitches() & 0x0010, 0); // "Log" of "Errors" turns logging on

    // "Data" is in the registry now: no second copy, unless AlwaysReadINI asks for one.
    m_Presenter.Clear();
    LoadDeveloperOptions("");
    EXPECT_EQ(ShownCount("copied to the Windows Registry"), 0);
    // "Data" is still stored at this point, so the second notice can only come from this switch.
    WriteInt("AlwaysReadINI", 1);
    LoadDeveloperOptions("");
    EXPECT_EQ(ShownCount("copied to the Windows Registry"), 1);
}

// A path without a drive gets "E:" put in front and nothing else, so "data\" becomes the
// drive-relative "E:data", with no backslash added. Paths that start with a drive letter or a
// double backslash keep their start.
TEST_F(DeveloperOptionsTest, DataPathGetsTheExecutablesDrive) {
    const struct {
        const char* m_Stored;
        const char* m_Loaded;
    } cases[] = {
        {"data\\", "E:data"},
        {"\\TITLE\\DATA\\", "E:\\TITLE\\DATA"},
        {"\\\\SERVER\\SHARE\\", "\\\\SERVER\\SHARE"},
        {"C:\\DATA", "C:\\DATA"},
    };
    for (const auto& c : cases) {
        Write("Data", c.m_Stored);
        LoadDeveloperOptions("");
        EXPECT_STREQ(DeveloperOptions().m_DataPath.GetBuffer(), c.m_Loaded) << c.m_Stored;
    }
}

TEST_F(DeveloperOptionsTest, DeveloperModeFromTheProductKeyTheSharedKeyAndTheCommandLine) {
    // With "Data" already in the registry, loading skips the INI copy, so the mode can come only
    // from the sources set up here.
    Write("Data", "C:\\DATA");
    ASSERT_TRUE(QVCSettings(QVCString("VEZO"), 0, QVCString()).WriteInt("Developer", 1, "", 0));
    LoadDeveloperOptions("");
    EXPECT_EQ(DeveloperOptions().m_Developer, 1);
    EXPECT_EQ(IsDeveloperMode(), 1);
    EXPECT_EQ(ReadInt("Developer"), 1u); // written to the product's key

    WriteInt("Developer", 0); // the product's key wins from now on
    LoadDeveloperOptions("");
    EXPECT_EQ(IsDeveloperMode(), 0);
    LoadDeveloperOptions("/start=1 developer");
    EXPECT_EQ(IsDeveloperMode(), 0); // the word is case-sensitive
    // The switch overrides the stored 0 and is also saved, so it outlasts this one load.
    LoadDeveloperOptions("/start=1 Developer");
    EXPECT_EQ(IsDeveloperMode(), 1);
    EXPECT_EQ(ReadInt("Developer"), 1u);
}

TEST_F(DeveloperOptionsTest, SettersWriteThroughAndSeamsSeeThem) {
    Write("Data", "C:\\DATA");
    LoadDeveloperOptions("");
    InstallDeveloperOptions();
    SetDataPath("F:\\NEW\\");
    EXPECT_STREQ(GetDataPath().GetBuffer(), "F:\\NEW");
    EXPECT_STREQ(Read("Data").GetBuffer(), "F:\\NEW");
    // No label has been written in this test, so this is the one in force until SetVolumeLabel
    // replaces it.
    EXPECT_STREQ(GetExpectedVolumeLabel().GetBuffer(), "VEZO_RUMX");
    EXPECT_TRUE(SetVolumeLabel("MYDISC"));
    EXPECT_STREQ(GetExpectedVolumeLabel().GetBuffer(), "MYDISC");
    EXPECT_STREQ(Read("VolumeLabel").GetBuffer(), "MYDISC");
    // Window positions may be negative. ReadInt returns the value unsigned, so the check casts it
    // back to get -1.
    EXPECT_TRUE(SetWindowLeft(-1));
    EXPECT_EQ(static_cast<i32>(ReadInt("Left")), -1);
    EXPECT_TRUE(SetDisplayHotspots(1));
    EXPECT_EQ(ReadInt("Display Hotspot"), 1u);
    EXPECT_TRUE(SetDisplayPageName(1));
    EXPECT_TRUE(SetPagesPath("C:\\PAGES"));
    // Loading again shows that the two values come back from the registry and were not merely kept
    // in memory.
    LoadDeveloperOptions("");
    EXPECT_EQ(DeveloperOptions().m_DisplayPageName, 1);
    EXPECT_STREQ(DeveloperOptions().m_PagesPath.GetBuffer(), "C:\\PAGES");
}

// The stored path leads nowhere, so the search has to go by the volume label. The drive it finds
// replaces the path both in memory and in the registry, as "R:" without a backslash.
TEST_F(DeveloperOptionsTest, TheCdFoundByItsLabelBecomesTheStoredDataPath) {
    testsupport::TempDrive cd('R', plat::DRIVE_CDROM, "VEZO_RUMX");
    Write("Data", "C:\\NOWHERE");
    LoadDeveloperOptions("");
    InstallDeveloperOptions();
    ASSERT_TRUE(FindDataCdQuiet());
    EXPECT_STREQ(DeveloperOptions().m_DataPath.GetBuffer(), "R:");
    EXPECT_STREQ(Read("Data").GetBuffer(), "R:");
}

TEST_F(DeveloperOptionsTest, ErrorReportingFollowsDeveloperModeOrTheLogSwitch) {
    // LoadDeveloperOptions is not called here, so the test names the settings section itself.
    GetProgramSettings().SetName("Directory");
    const struct {
        u16 m_Developer;
        int m_Log; // -1: absent
        u16 m_Switches;
    } cases[] = {
        {1, 0, 0x8000 | 0x0001 | 0x0004 | 0x0008 | 0x0010}, // never Break
        {0, -1, 0x8000 | 0x0001 | 0x0002},
        {0, 1, 0x8000 | 0x0001 | 0x0002 | 0x0010},
    };
    // The rows share one registry, so their order counts: a negative m_Log writes nothing and
    // leaves the value of the row before. Developer mode sets 0x0010 even with "Log" at 0;
    // otherwise that bit follows "Log".
    for (const auto& c : cases) {
        if (c.m_Log >= 0) WriteInt("Log", c.m_Log, "Errors");
        ConfigureErrorReporting(c.m_Developer);
        EXPECT_EQ(GetErrorSwitches(), c.m_Switches) << c.m_Developer << " " << c.m_Log;
    }
}

TEST_F(DeveloperOptionsTest, PackedFilesBesideTheExecutableThenDataThenMungeFolder) {
    testsupport::TempDrive data('F');
    Write("Data", "F:\\");
    Write("MungePath", "G:\\MUNGE");
    LoadDeveloperOptions("");
    EXPECT_STREQ(DeveloperOptions().m_MungeFile.GetBuffer(), "quarn");

    // With no file on either drive the result is still a full path, in the munge folder, so a
    // returned path does not prove that the file exists.
    EXPECT_STREQ(MngFilePath().GetBuffer(), "G:\\MUNGE\\quarn.mng"); // found nowhere
    data.Write("quarn.mnt", "x");
    EXPECT_STREQ(MntFilePath().GetBuffer(), "F:\\quarn.mnt");
    m_Exe.Write("quarn.mnt", "x");
    EXPECT_STREQ(MntFilePath().GetBuffer(), "F:\\quarn.mnt"); // cached
    // The copy beside the executable ranks first, but it is noticed only once the remembered path
    // is dropped.
    ResetPackedFilePaths();
    EXPECT_STREQ(MntFilePath().GetBuffer(), "E:\\quarn.mnt");

    EXPECT_EQ(IsMungedData(), 0); // not a compound file
    // The file is rewritten without a reset and the answer changes from 0 to 1: the path is
    // cached, the verdict on the contents is not.
    m_Exe.Write("quarn.mnt", std::string("\xD0\xCF\x11\xE0", 4));
    EXPECT_EQ(IsMungedData(), 1);
    SetUseMunge(0);
    EXPECT_EQ(IsMungedData(), 0);

    // The new name exists on neither drive, so the lookup falls back to the munge folder. A name
    // that already has its extension does not get a second one.
    ResetPackedFilePaths();
    SetMungeFile("OTHER.MNT");
    EXPECT_STREQ(MntFilePath().GetBuffer(), "G:\\MUNGE\\OTHER.MNT");
}

TEST_F(DeveloperOptionsTest, ClampedIntAndBackslash) {
    GetProgramSettings().SetName("Directory");
    u32 value = 0;
    EXPECT_FALSE(ClampedIntSetting("Size", nullptr, 5, 0, 10));
    const struct {
        int m_Stored;
        u32 m_Read;
    } cases[] = {{1000, 600}, {300, 300}, {-1, 600}, {0, 0}};
    // The comparison is unsigned: a stored -1 reads as 4294967295 and is cut to the upper limit
    // 600, not raised to 0.
    for (const auto& c : cases) {
        WriteInt("Size", c.m_Stored);
        EXPECT_TRUE(ClampedIntSetting("Size", &value, 300, 0, 600));
        EXPECT_EQ(value, c.m_Read) << c.m_Stored;
    }
    QVCString path("C:\\A\\\\");
    // Each call removes at most one backslash, so two calls are needed here, and the third leaves
    // the path as it is.
    StripTrailingBackslash(path);
    EXPECT_STREQ(path.GetBuffer(), "C:\\A\\");
    StripTrailingBackslash(path);
    StripTrailingBackslash(path);
    EXPECT_STREQ(path.GetBuffer(), "C:\\A");
}

// The last letter of the "PSS" entry gives the array index, A for 0 up to N for 13. The entry
// holds a name and a type, n for a number or t for text, and the value itself is stored under that
// name in "Project".
TEST_F(DeveloperOptionsTest, ProjectLabelsRoundTrip) {
    Write("PSSA", "Year,n", "Project\\Types");
    WriteInt("Year", 1912, "Project");
    Write("PSSB", "Place,t", "Project\\Types");
    Write("Place", "Boston", "Project");
    Write("PSSC", ",n", "Project\\Types"); // too short: kept as the name, not read further
    Write("PSSN", "ThisNameIsMuchTooLong,t", "Project\\Types");
    Write("ThisNameIsMuchTooLong", "v", "Project");
    LoadProjectLabels();
    const QVCProjectLabel* labels = ProjectLabels();
    EXPECT_STREQ(labels[0].m_Name, "Year");
    EXPECT_EQ(labels[0].m_Numeric, 1);
    EXPECT_EQ(labels[0].m_Number, 1912);
    EXPECT_STREQ(labels[1].m_Name, "Place");
    EXPECT_STREQ(labels[1].m_Text, "Boston");
    EXPECT_STREQ(labels[2].m_Name, ",n");
    EXPECT_STREQ(labels[13].m_Name, "ThisNameIsMuchT"); // 15 characters
    // The value is found although the name was cut to 15 characters, so the lookup uses the full
    // name.
    EXPECT_STREQ(labels[13].m_Text, "v");

    // ProjectLabels gives access to the live array, so an edit made through it is what
    // SaveProjectLabels writes. The type entries must come out in the same "name,type" form, or
    // the next load could not read them.
    ProjectLabels()[0].m_Number = 1914;
    SaveProjectLabels();
    EXPECT_EQ(ReadInt("Year", "Project"), 1914u);
    EXPECT_STREQ(Read("PSSA", "Project\\Types").GetBuffer(), "Year,n");
    EXPECT_STREQ(Read("PSSB", "Project\\Types").GetBuffer(), "Place,t");
}

} // namespace
