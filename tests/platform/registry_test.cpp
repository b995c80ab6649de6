/*
 * Runs the registry and INI profile calls against real files in a new temporary folder, and checks
 * return codes together with the bytes left on disk. The fixtures point process-wide settings at
 * that folder and reset them afterwards, so a test starts with empty hives. Some tests write a
 * file directly and then use the calls again, which relies on the store picking up the changed
 * file. Notices about unusable files reach a test through Collect and g_Notices, which
 * SettingsFileTest connects.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/kernel/last_error.h"
#include "platform/registry/config.h"
#include "platform/registry/profile.h"
#include "platform/registry/registry.h"
#include "temp_drive.h"

namespace {

using namespace plat;

class ConfigFolderTest : public ::testing::Test {
protected:
    // mkdtemp writes the generated name over the six X's, so it needs the string's own writable
    // buffer, and pattern is the real folder name only after the call. The windows folder is named
    // here but not created.
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarn-config-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
        SetConfigFolders(m_Folder, m_Folder + "/windows");
        SetRegistryReadOnly(false);
    }
    // These settings live outside the fixture and would carry over to the next test;
    // ReadOnlyStoreRefusesWrites, for one, leaves the read-only switch on. With the error code, a
    // failed removal does not throw out of TearDown.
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
    // A buffer of 4 bytes cannot take the 8 of the text and its NUL: the call fails, and size
    // changes from the room offered to the room needed. That is why size is set again before the
    // next read.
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
    // The key was opened while writing was allowed, so the refusal has to come from the write
    // itself and not from the access given at opening.
    EXPECT_EQ(RegSetValueEx(key, "v", REG_DWORD, &v, 4), kRegAccessDenied);
    RegKey other;
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Y", &other), kRegAccessDenied);
    RegCloseKey(key);
}

TEST_F(RegistryTest, AKeyPathWithALineBreakIsRefusedAndTheHiveKeepsItsKeys) {
    RegKey key;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Q", &key), kRegSuccess);
    RegCloseKey(key);
    const std::string before = [&] {
        std::ifstream in(m_Folder + "/hklm.reg", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    // A hive is a text file, and a key's line is K, a tab and its path. Stored as it stands, the
    // first path would end its line after Software\Q and add a second one that reads back as the
    // key Software\Injected.
    for (const char* path : {"Software\\Q\nK\tSoftware\\Injected", "Software\\Q\r\nK\tX", "Software\\Q\rX"}) {
        EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path, &key), kRegInvalidParameter) << path;
        EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Injected", &key), kRegFileNotFound) << path;
    }
    std::ifstream in(m_Folder + "/hklm.reg", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), before);
}

// Collect gets nothing but the text, so this pointer tells it which test's list to fill. It is
// null outside SettingsFileTest, and notices are then dropped.
std::vector<std::string>* g_Notices = nullptr;
void Collect(const std::string& text) {
    if (g_Notices) g_Notices->push_back(text);
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names and data past the host's bounds are refused, and nothing of them is kept.
TEST_F(RegistryTest, NamesAndDataPastTheHostsBoundsAreRefused) {
    const std::string part(kRegMaxKeyName, 'k');
    const struct {
        std::string path;
        i32 result;
    } keys[] = {
        {"Software\\" + part, kRegSuccess},
        {"Software\\" + part + "k", kRegInvalidParameter},
        {"Software\\" + part + "k\\Below", kRegInvalidParameter},
        {"Software\\New\\" + part + "k", kRegInvalidParameter}, // and no "New" either
    };
    for (const auto& c : keys) {
        RegKey key;
        EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, c.path.c_str(), &key), c.result) << c.path.size();
        if (c.result == kRegSuccess) RegCloseKey(key);
    }
    RegKey key;
    // The parts of a path must be checked before the first key is made; a store that made keys on
    // its way down would leave New behind.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\New", &key), kRegFileNotFound);

    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Q", &key), kRegSuccess);
    const std::string data(kRegMaxValueData + 1, 'd');
    const struct {
        std::string name;
        std::size_t size;
        i32 result;
    } values[] = {
        {std::string(kRegMaxValueName, 'n'), 4, kRegSuccess},
        {std::string(kRegMaxValueName + 1, 'n'), 4, kRegInvalidParameter},
        {"Full", kRegMaxValueData, kRegSuccess},
        {"Over", kRegMaxValueData + 1, kRegOutOfMemory},
    };
    for (const auto& c : values) {
        EXPECT_EQ(RegSetValueEx(key, c.name.c_str(), REG_BINARY, data.data(), static_cast<u32>(c.size)), c.result)
            << c.name.size() << " " << c.size;
        u32 type = 0, size = 0;
        EXPECT_EQ(RegQueryValueEx(key, c.name.c_str(), &type, nullptr, &size),
                  c.result == kRegSuccess ? kRegSuccess : kRegFileNotFound);
    }
    RegCloseKey(key);
}

// A hive holds a few MiB of names and data: once full, new keys and values and larger data are refused,
// while changes that do not grow it still go; one stored larger is read whole and can still shrink.
TEST_F(RegistryTest, AHiveIsBoundedAndStaysUsableWhenFull) {
    RegKey key;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Q", &key), kRegSuccess);
    const std::string data(kRegMaxValueData, 'd');
    const auto set = [&](const std::string& name, std::size_t size) {
        return RegSetValueEx(key, name.c_str(), REG_BINARY, data.data(), static_cast<u32>(size));
    };
    // Values as large as fit, each half the last that did not, until not even an empty one fits.
    std::size_t held = 0;
    int count = 0;
    // A success keeps the size and a refusal halves it, so the values close in on the bound until
    // size reaches 0. Empty values still use room for their names, which brings the refusal that
    // ends the loop. The condition on held stops it if the store takes more than the bound, and
    // the check below then fails.
    for (std::size_t size = kRegMaxValueData; held <= kRegMaxHive;) {
        const i32 rc = set("V" + std::to_string(count), size);
        if (rc == kRegSuccess) {
            held += size;
            ++count;
        } else {
            ASSERT_EQ(rc, kRegOutOfMemory);
            if (size == 0) break;
            size /= 2;
        }
    }
    EXPECT_LE(held, kRegMaxHive);
    EXPECT_GT(held, kRegMaxHive - 4096);
    EXPECT_EQ(set("new", 0), kRegOutOfMemory);
    RegKey other;
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Other", &other), kRegOutOfMemory);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Other", &other), kRegFileNotFound);
    // The order matters from here on: writing the same size adds nothing, shrinking V0 to 10 bytes
    // frees the rest, and "new" then takes a little of that, so V0 no longer fits at its full
    // size.
    EXPECT_EQ(set("V0", kRegMaxValueData), kRegSuccess) << "the same size again";
    EXPECT_EQ(set("V0", 10), kRegSuccess) << "smaller";
    EXPECT_EQ(set("new", 0), kRegSuccess) << "what V0 gave up";
    EXPECT_EQ(set("V0", kRegMaxValueData), kRegOutOfMemory) << "no longer all there";
    EXPECT_EQ(RegDeleteValue(key, "V1"), kRegSuccess);
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Other", &other), kRegSuccess) << "a deletion makes room";
    RegCloseKey(other);
    RegCloseKey(key);

    const std::string hive = m_Folder + "/hkcu.reg";
    std::string stored = Contents(hive);
    // These lines reach the file without passing the bound check. V0 holds 10 bytes and V1 is
    // gone, which leaves room for about two full values at most, so three are needed to exceed the
    // bound. Appended lines belong to the last key in the file, which the query below expects to
    // be Software\Q.
    for (const char* name : {"Extra", "Extra2", "Extra3"}) stored += HiveValueLine(name, REG_BINARY, data);
    std::ofstream(hive, std::ios::binary) << stored;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Q", &key), kRegSuccess);
    u32 type = 0, size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "Extra", &type, nullptr, &size), kRegSuccess);
    EXPECT_EQ(size, kRegMaxValueData);
    EXPECT_EQ(set("more", 0), kRegOutOfMemory);
    EXPECT_EQ(set("Extra", 4), kRegSuccess);
    EXPECT_EQ(RegDeleteValue(key, "V2"), kRegSuccess);
    RegCloseKey(key);
}

// Creating a key makes every missing key above it, and each counts: a path of thousands of parts makes none
// of them.
TEST_F(RegistryTest, ADeepPathPastTheBoundMakesNoKeys) {
    // The path has 8 + 5000 * 2 = 10008 characters, but each key along it has a path of its own.
    // Counted with full paths, as the hive's lines spell them, they come to about 25 million
    // characters. The first 2000 characters hold 996 of the one-letter parts, about a million
    // counted that way, and that must fit.
    std::string path = "Software";
    for (int i = 0; i < 5000; ++i) path += "\\k";
    RegKey key;
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), &key), kRegOutOfMemory);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", &key), kRegFileNotFound);
    EXPECT_FALSE(std::filesystem::exists(m_Folder + "/hkcu.reg"));
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path.substr(0, 2000).c_str(), &key), kRegSuccess);
    RegCloseKey(key);
}

// Settings files that cannot be used are told once, never overwritten, and the run goes on with defaults.
class SettingsFileTest : public ConfigFolderTest {
protected:
    // The base class runs first because it sets the folder. A file is told about once until
    // ForgetSettingsNotices, so what earlier tests were told is cleared. g_Notices is set before
    // the handler, so that no notice finds it null.
    void SetUp() override {
        ConfigFolderTest::SetUp();
        ForgetSettingsNotices();
        g_Notices = &m_Notices;
        SetSettingsNoticeHandler(Collect);
    }
    // The handler is taken away while m_Notices still exists, since Collect writes to it through
    // the global pointer. Some tests have no hkcu.reg, and without the error code permissions
    // would throw for it. The base class comes last because it deletes the folder.
    void TearDown() override {
        SetSettingsNoticeHandler(nullptr);
        g_Notices = nullptr;
        ForgetSettingsNotices();
        std::error_code ignored;
        std::filesystem::permissions(m_Folder + "/hkcu.reg", std::filesystem::perms::owner_all, ignored);
        ConfigFolderTest::TearDown();
    }
    // A value of the hive, or "-" when there is none.
    static std::string ValueOf(const char* name) {
        RegKey key;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Q", &key) != kRegSuccess) return "-";
        char text[64] = {};
        u32 size = sizeof text, type = 0;
        const i32 rc = RegQueryValueEx(key, name, &type, text, &size);
        RegCloseKey(key);
        return rc == kRegSuccess ? std::string(text) : "-";
    }
    static i32 Write(const char* name, const char* value) {
        RegKey key;
        i32 rc = RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Q", &key);
        if (rc != kRegSuccess) return rc;
        rc = RegSetValueEx(key, name, REG_SZ, value, static_cast<u32>(std::strlen(value) + 1));
        RegCloseKey(key);
        return rc;
    }
    std::vector<std::string> m_Notices;
};

TEST_F(SettingsFileTest, ADamagedHiveIsMovedAsideAndTheRunGoesOnWithDefaults) {
    const std::string good = "K\tSoftware\nK\tSoftware\\Q\nV\t41\t1\t7800\n"; // A = "x"
    // Explicit lengths are given where a text holds NULs, as a plain C string would end at the
    // first. The last case drops "00" and the line end, which leaves 78: still valid hex, so the
    // digits alone do not show the damage.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"random bytes", std::string("\x8f\x12\xfe\x33 garbage\x01\x02", 15)},
        {"NULs", std::string(64, '\0')},
        {"a good file with a NUL in it", good + std::string(1, '\0') + "\n"},
        {"cut short", good.substr(0, good.size() - 3)},
    };
    for (const auto& c : cases) {
        const std::string hive = m_Folder + "/hkcu.reg";
        // With the previous round's copy still there, the file would be moved to a numbered name
        // such as hkcu.reg.damaged-2, and the checks on .damaged would compare the wrong bytes.
        std::filesystem::remove(m_Folder + "/hkcu.reg.damaged");
        std::ofstream(hive, std::ios::binary) << c.bytes;
        ForgetSettingsNotices();
        m_Notices.clear();
        EXPECT_EQ(ValueOf("A"), "-") << c.what;
        ASSERT_EQ(m_Notices.size(), 1u) << c.what;
        EXPECT_NE(m_Notices[0].find(hive + " is damaged: it was moved to " + hive + ".damaged"),
                  std::string::npos)
            << m_Notices[0];
        EXPECT_EQ(Contents(hive + ".damaged"), c.bytes) << c.what;
        EXPECT_EQ(Write("B", "new"), kRegSuccess);
        EXPECT_EQ(ValueOf("B"), "new") << c.what;
        EXPECT_EQ(Contents(hive + ".damaged"), c.bytes) << c.what << ": the damaged file is kept";
        EXPECT_EQ(m_Notices.size(), 1u) << c.what << ": told once";
    }
    // A second damaged file does not take the first one's place.
    std::ofstream(m_Folder + "/hkcu.reg", std::ios::binary) << "junk";
    ForgetSettingsNotices();
    EXPECT_EQ(ValueOf("B"), "-");
    EXPECT_EQ(Contents(m_Folder + "/hkcu.reg.damaged-2"), "junk");

    std::ofstream(m_Folder + "/hkcu.reg", std::ios::binary) << good;
    EXPECT_EQ(ValueOf("A"), "x") << "a good file reads as it is";
}

TEST_F(SettingsFileTest, AHiveThatCannotBeReadIsLeftAsItIs) {
    // A folder in the hive's place cannot be read by anyone, root included; a file without read permission
    // cannot be read by anyone else.
    const std::string hive = m_Folder + "/hkcu.reg";
    std::filesystem::create_directory(hive);
    EXPECT_EQ(ValueOf("A"), "-");
    EXPECT_EQ(Write("A", "in memory"), kRegSuccess);
    EXPECT_EQ(ValueOf("A"), "in memory") << "the run goes on in memory";
    EXPECT_TRUE(std::filesystem::is_directory(hive));
    ASSERT_EQ(m_Notices.size(), 1u);
    EXPECT_NE(m_Notices[0].find(hive + " cannot be read"), std::string::npos) << m_Notices[0];
    EXPECT_NE(m_Notices[0].find("left as it is"), std::string::npos) << m_Notices[0];
    std::filesystem::remove(hive);

    // Root reads files whatever their permission bits, so this half would fail for it. The second
    // folder gives a hive path not yet told about, which is why the notices go from 1 to 2.
    if (geteuid() != 0) {
        SetConfigFolders(m_Folder + "/other", m_Folder + "/windows");
        const std::string locked = m_Folder + "/other/hkcu.reg";
        std::filesystem::create_directories(m_Folder + "/other");
        std::ofstream(locked) << "K\tSoftware\n";
        std::filesystem::permissions(locked, std::filesystem::perms::none);
        EXPECT_EQ(ValueOf("A"), "-");
        EXPECT_EQ(Write("A", "x"), kRegSuccess);
        std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
        EXPECT_EQ(Contents(locked), "K\tSoftware\n");
        EXPECT_EQ(m_Notices.size(), 2u);
    }
}

TEST_F(SettingsFileTest, AReadOnlyHiveIsNotReplaced) {
    const std::string hive = m_Folder + "/hkcu.reg";
    const std::string good = "K\tSoftware\nK\tSoftware\\Q\nV\t41\t1\t7800\n";
    std::ofstream(hive, std::ios::binary) << good;
    // The folder stays writable, so a store that saved by renaming a new file over the old one
    // would get past the file's own permissions; the mode itself has to be respected.
    std::filesystem::permissions(hive, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    EXPECT_EQ(ValueOf("A"), "x");
    EXPECT_TRUE(m_Notices.empty()) << "reading it is fine";
    EXPECT_EQ(Write("A", "changed"), kRegSuccess);
    EXPECT_EQ(Write("B", "more"), kRegSuccess);
    EXPECT_EQ(ValueOf("A"), "changed");
    EXPECT_EQ(Contents(hive), good);
    ASSERT_EQ(m_Notices.size(), 1u);
    EXPECT_NE(m_Notices[0].find(hive + " is read-only"), std::string::npos) << m_Notices[0];
}

TEST_F(SettingsFileTest, IniFilesThatCannotBeReadOrAreReadOnlyAreNotReplaced) {
    std::filesystem::create_directories(m_Folder + "/windows");
    const std::string ini = m_Folder + "/windows/Testing.ini";
    std::ofstream(ini) << "[Pages]\r\nPage=Front\r\n";
    std::filesystem::permissions(ini, std::filesystem::perms::owner_read);
    char out[32];
    EXPECT_EQ(GetPrivateProfileString("Pages", "Page", "", out, sizeof out, "Testing.ini"), 5u);
    // Unlike a registry write, which goes on in memory, an INI write that cannot reach its file
    // fails. No notice comes with it: the one counted at the end is for the folder below.
    EXPECT_FALSE(WritePrivateProfileString("Pages", "Page", "World", "Testing.ini"));
    EXPECT_EQ(Contents(ini), "[Pages]\r\nPage=Front\r\n");
    std::filesystem::permissions(ini, std::filesystem::perms::owner_all);
    std::filesystem::remove(ini);

    std::filesystem::create_directory(ini); // cannot be read
    EXPECT_EQ(GetPrivateProfileInt("Pages", "Changing", 7, "Testing.ini"), 7u);
    EXPECT_FALSE(WritePrivateProfileString("Pages", "Changing", "1", "Testing.ini"));
    EXPECT_TRUE(std::filesystem::is_directory(ini));
    ASSERT_EQ(m_Notices.size(), 1u);
    EXPECT_NE(m_Notices[0].find(ini + " cannot be read"), std::string::npos) << m_Notices[0];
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
    // A buffer of 4 takes 3 characters and the NUL, and the result counts what was copied, not the
    // full length of 7.
    EXPECT_EQ(GetPrivateProfileString("Options", "Data", "", out, 4, file), 3u);
    EXPECT_STREQ(out, "D:\\");
    EXPECT_EQ(GetPrivateProfileInt("Options", "Count", 5, file), 12u);
    EXPECT_EQ(GetPrivateProfileInt("Options", "Nothing", 5, file), 5u);
    EXPECT_EQ(GetPrivateProfileInt("Other", "A", 5, "T:\\NOWHERE\\X.INI"), 5u);

    char list[64];
    // Without a section the call lists section names, each ended by a NUL that the count takes in:
    // 8 + 8 + 6 = 22. Both spellings of Options are listed, although lookups stop at the first.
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
    // A changed line takes the caller's spelling of the key, so x becomes X. A new key goes behind
    // the section's last entry and before the blank line, and a new section goes to the end of the
    // file.
    EXPECT_EQ(drive.Read("Q.INI"), "[A]\r\nX=9\r\nz=3\r\n\r\n[B]\r\n[New]\r\nk=v\r\n");
    EXPECT_TRUE(WritePrivateProfileString("A", nullptr, nullptr, file));
    EXPECT_EQ(drive.Read("Q.INI"), "[B]\r\n[New]\r\nk=v\r\n");
    EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, file)); // a flush
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "1", "T:\\NO\\SUCH\\FOLDER\\Q.INI"));
}

TEST_F(ProfileTest, ALineBreakInASectionKeyOrValueIsRefusedAndAddsNoLines) {
    testsupport::TempDrive drive('T');
    const std::string original = "[Pages]\r\nPage=Front\r\n";
    drive.Write("T.INI", original);
    const char* file = "T:\\T.INI";
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // The break is tried in the value, the key and the section name, and as CR LF, LF and CR
    // alone. Written as it stands, the first text would start a Directory section with
    // Developer=1, which the loop then looks for.
    const Case cases[] = {
        {"Pages", "Page", "Front\r\n[Directory]\r\nDeveloper=1"},
        {"Pages", "Page", "Front\n[Directory]\nDeveloper=1"},
        {"Pages", "Page", "Front\r[Directory]"},
        {"Pages", "Page\r\n[Directory]\r\nDeveloper", "1"},
        {"Pages]\r\n[Directory", "Developer", "1"},
        {"Directory\n", "Developer", "1"},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, file)) << c.key;
        EXPECT_EQ(GetLastError(), kErrorInvalidParameter) << c.key;
        EXPECT_EQ(drive.Read("T.INI"), original) << c.key;
        EXPECT_EQ(GetPrivateProfileInt("Directory", "Developer", 0, file), 0u) << c.key;
    }
    // Any other text is written and reads back whole.
    EXPECT_TRUE(WritePrivateProfileString("Pages", "Page", "Front; [Directory] = 1\t", file));
    char out[64];
    GetPrivateProfileString("Pages", "Page", "", out, sizeof out, file);
    // Reading drops blanks around a value, tabs too, so the tab written at the end is not in the
    // expected text.
    EXPECT_STREQ(out, "Front; [Directory] = 1");
}

// A write may not take an INI file past the host's bound; one stored larger still reads and may shrink.
TEST_F(ProfileTest, AWriteMayNotTakeAFilePastTheBound) {
    testsupport::TempDrive drive('T');
    const char* file = "T:\\BIG.INI";
    const std::string value(1000, 'v');
    int written = 0;
    // A line takes 1005 bytes, from k10 on 1006, after 5 for the section. The 61 to 65 lines asked
    // for below thus put the bound somewhere from 61361 to 66390 bytes. The limit of 100 ends the
    // loop if no write is refused.
    while (written < 100 && WritePrivateProfileString("S", ("k" + std::to_string(written)).c_str(), value.c_str(), file))
        ++written;
    EXPECT_EQ(GetLastError(), kErrorNotEnoughMemory);
    EXPECT_GT(written, 60);
    EXPECT_LT(written, 66);
    const std::string before = drive.Read("BIG.INI");
    EXPECT_LE(before.size(), kProfileMaxFile);
    EXPECT_TRUE(WritePrivateProfileString("S", "k0", "short", file));
    EXPECT_TRUE(WritePrivateProfileString("S", "k0", value.c_str(), file)) << "the same size again";

    std::string stored = "[S]\r\n";
    for (int i = 0; i < 100; ++i) stored += "k" + std::to_string(i) + "=" + value + "\r\n";
    drive.Write("BIG.INI", stored);
    char out[8];
    // k99 is in the last line, about 100000 bytes in, so finding it shows that reading does not
    // stop at the bound. 7 characters are what fits into out beside the NUL.
    EXPECT_EQ(GetPrivateProfileString("S", "k99", "", out, sizeof out, file), 7u);
    EXPECT_FALSE(WritePrivateProfileString("S", "new", "1", file));
    EXPECT_EQ(drive.Read("BIG.INI"), stored);
    // Both changes make the file smaller and so are allowed, although the 98590 bytes that remain
    // are still past the bound.
    EXPECT_TRUE(WritePrivateProfileString("S", "k99", nullptr, file));
    EXPECT_TRUE(WritePrivateProfileString("S", "k98", "1", file));
    EXPECT_EQ(GetPrivateProfileInt("S", "k98", 0, file), 1u);
}

TEST_F(ProfileTest, BareNamesLieInTheWindowsFolder) {
    // SetUp did not create the windows folder, so this write has to make it. A missing folder in a
    // full path is not made, as WritesKeepTheRestOfTheFile checks.
    EXPECT_TRUE(WritePrivateProfileString("Pages", "Changing", "1", "Testing.ini"));
    EXPECT_TRUE(std::filesystem::exists(m_Folder + "/windows/Testing.ini"));
    EXPECT_EQ(GetPrivateProfileInt("PAGES", "changing", 0, "TESTING.INI"), 1u);
    EXPECT_TRUE(WriteProfileString("mmapp", "Path", "C:\\MMAPP.INI"));
    char out[32];
    EXPECT_EQ(GetProfileString("MMAPP", "path", "", out, sizeof out), 12u);
    EXPECT_STREQ(out, "C:\\MMAPP.INI");
}

} // namespace
