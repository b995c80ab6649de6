#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/registry/config.h"
#include "platform/registry/profile.h"
#include "platform/registry/registry.h"
#include "temp_drive.h"

namespace {

using namespace plat;

class ConfigFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarn-config-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
        SetConfigFolders(m_Folder, m_Folder + "/windows");
        SetRegistryReadOnly(false);
    }
    void TearDown() override {
        SetConfigFolders("", "");
        SetRegistryReadOnly(false);
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }
    std::string m_Folder;
};

using RegistryTest = ConfigFolderTest;

TEST_F(RegistryTest, KeysAndValuesIgnoreCaseAndPersist) {
    RegKey key;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\DE Didedavuzo\\Quarn", &key), kRegFileNotFound);
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\DE Didedavuzo\\Quarn\\Directory", &key), kRegSuccess);
    const char data[] = "D:\\DATA";
    EXPECT_EQ(RegSetValueEx(key, "Data", REG_SZ, data, sizeof data), kRegSuccess);
    const u32 count = 7;
    EXPECT_EQ(RegSetValueEx(key, "Count", REG_DWORD, &count, 4), kRegSuccess);
    EXPECT_EQ(RegCloseKey(key), kRegSuccess);
    EXPECT_EQ(RegCloseKey(key), kRegInvalidHandle); // a closed handle names nothing

    // The file holds it: read again from disk, in other letter case.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\de didedavuzo\\QUARN\\directory", &key), kRegSuccess);
    u32 type = 0, size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "DATA", &type, nullptr, &size), kRegSuccess);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, sizeof data); // the NUL counts
    char small[4];
    size = sizeof small;
    EXPECT_EQ(RegQueryValueEx(key, "data", &type, small, &size), kRegMoreData);
    EXPECT_EQ(size, sizeof data);
    char text[32] = {};
    size = sizeof text;
    EXPECT_EQ(RegQueryValueEx(key, "data", &type, text, &size), kRegSuccess);
    EXPECT_STREQ(text, data);
    u32 read = 0;
    size = 4;
    EXPECT_EQ(RegQueryValueEx(key, "count", &type, &read, &size), kRegSuccess);
    EXPECT_EQ(read, 7u);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(RegQueryValueEx(key, "missing", &type, nullptr, &size), kRegFileNotFound);
    EXPECT_EQ(RegDeleteValue(key, "COUNT"), kRegSuccess);
    EXPECT_EQ(RegDeleteValue(key, "count"), kRegFileNotFound);
    EXPECT_EQ(RegFlushKey(key), kRegSuccess);
    RegCloseKey(key);

    // The other hive is another store.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\DE Didedavuzo\\Quarn\\Directory", &key), kRegFileNotFound);
    EXPECT_TRUE(std::filesystem::exists(m_Folder + "/hklm.reg"));
    EXPECT_FALSE(std::filesystem::exists(m_Folder + "/hkcu.reg"));
}

TEST_F(RegistryTest, ReadOnlyStoreRefusesWrites) {
    RegKey key;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\X", &key), kRegSuccess);
    SetRegistryReadOnly(true);
    const u32 v = 1;
    EXPECT_EQ(RegSetValueEx(key, "v", REG_DWORD, &v, 4), kRegAccessDenied);
    RegKey other;
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Y", &other), kRegAccessDenied);
    RegCloseKey(key);
}

using ProfileTest = ConfigFolderTest;

TEST_F(ProfileTest, WindowsParsingRules) {
    testsupport::TempDrive drive('T');
    drive.Write("QUARN.INI", "; comment\r\n[Options]\r\n  Data = \"D:\\DATA\"  \r\nCount=12abc\r\n"
                             "[options]\r\nData=second\r\n\r\n[Other]\r\nA=1\r\n");
    char out[64];
    const char* file = "T:\\quarn.ini"; // resolved ignoring case
    EXPECT_EQ(GetPrivateProfileString("OPTIONS", "data", "x", out, sizeof out, file), 7u);
    EXPECT_STREQ(out, "D:\\DATA"); // blanks and quotes dropped; the first section wins
    EXPECT_EQ(GetPrivateProfileString("Options", "Missing", "dflt  ", out, sizeof out, file), 4u);
    EXPECT_STREQ(out, "dflt");
    EXPECT_EQ(GetPrivateProfileString("Options", "Data", "", out, 4, file), 3u);
    EXPECT_STREQ(out, "D:\\");
    EXPECT_EQ(GetPrivateProfileInt("Options", "Count", 5, file), 12u);
    EXPECT_EQ(GetPrivateProfileInt("Options", "Nothing", 5, file), 5u);
    EXPECT_EQ(GetPrivateProfileInt("Other", "A", 5, "T:\\NOWHERE\\X.INI"), 5u);

    char list[64];
    const u32 n = GetPrivateProfileString(nullptr, nullptr, nullptr, list, sizeof list, file);
    EXPECT_EQ(std::string(list, n), std::string("Options\0options\0Other\0", 22));
    const u32 keys = GetPrivateProfileString("Options", nullptr, nullptr, list, sizeof list, file);
    EXPECT_EQ(std::string(list, keys), std::string("Data\0Count\0", 11));
}

TEST_F(ProfileTest, WritesKeepTheRestOfTheFile) {
    testsupport::TempDrive drive('T');
    drive.Write("Q.INI", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    const char* file = "T:\\Q.INI";
    EXPECT_TRUE(WritePrivateProfileString("a", "X", "9", file));
    EXPECT_TRUE(WritePrivateProfileString("A", "z", "3", file));
    EXPECT_TRUE(WritePrivateProfileString("New", "k", "v", file));
    EXPECT_TRUE(WritePrivateProfileString("B", "y", nullptr, file));
    EXPECT_EQ(drive.Read("Q.INI"), "[A]\r\nX=9\r\nz=3\r\n\r\n[B]\r\n[New]\r\nk=v\r\n");
    EXPECT_TRUE(WritePrivateProfileString("A", nullptr, nullptr, file));
    EXPECT_EQ(drive.Read("Q.INI"), "[B]\r\n[New]\r\nk=v\r\n");
    EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, file)); // a flush
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "1", "T:\\NO\\SUCH\\FOLDER\\Q.INI"));
}

TEST_F(ProfileTest, BareNamesLieInTheWindowsFolder) {
    EXPECT_TRUE(WritePrivateProfileString("Pages", "Changing", "1", "Testing.ini"));
    EXPECT_TRUE(std::filesystem::exists(m_Folder + "/windows/Testing.ini"));
    EXPECT_EQ(GetPrivateProfileInt("PAGES", "changing", 0, "TESTING.INI"), 1u);
    EXPECT_TRUE(WriteProfileString("mmapp", "Path", "C:\\MMAPP.INI"));
    char out[32];
    EXPECT_EQ(GetProfileString("MMAPP", "path", "", out, sizeof out), 12u);
    EXPECT_STREQ(out, "C:\\MMAPP.INI");
}

} // namespace
