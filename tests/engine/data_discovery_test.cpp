/*
 * Checks how the data path is found and validated: drive types, the search for the CD by volume
 * label, folder paths in developer mode, and the country and version check of a data record. Each
 * test sets up its drives as TempDrive objects, then reads the outcome from the data path and from
 * the messages the scripted presenter kept. Developer mode, options, data path and presenter are
 * shared state, so the fixture sets them anew before each test. Answers to dialogs have to be
 * queued before the call that asks.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/data_discovery.h"
#include "foundation/data_file.h"
#include "foundation/developer.h"
#include "foundation/error_report.h"
#include "foundation/scripted_presenter.h"
#include "foundation/text.h"
#include "foundation/version_info.h"
#include "platform/files/drives.h"
#include "record_writer.h"
#include "temp_drive.h"

namespace {

class DataDiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguageFromCountry(1033, "US");
        ResetErrorReporting();
        m_Presenter.SetQuiet(true);
        SetErrorPresenter(&m_Presenter);
        SetDeveloperMode(0);
        DataOptions() = QVCDataOptions{};
        // The label the search looks for; drives that should be found carry it in some mix of
        // cases.
        DataOptions().m_GetVolumeLabelSetting = [] { return QVCString("QUARN_CD"); };
        SetDataPath("");
    }
    void TearDown() override {
        // The presenter is a member of the fixture, so the global pointer has to be dropped before
        // the fixture is destroyed.
        SetErrorPresenter(nullptr);
        SetDeveloperMode(0);
        DataOptions() = QVCDataOptions{};
        // Back to the defaults, so that no hook set during a test reaches the next one.
        DataDiscoveryHooks() = QVCDataDiscoveryHooks{};
    }
    // Uses at(), so asking for a message that was not shown throws and fails the test instead of
    // reading past the end.
    std::string Message(size_t i) const { return m_Presenter.GetShown().at(i).m_Message.GetBuffer(); }
    QVCScriptedPresenter m_Presenter;
};

// Indexes count from A as 0: 4 is E, 10 is K, and 16 is Q, which has no drive here and gives 0.
// Indexes outside 0 to 25 give 0xFFFF instead.
TEST_F(DataDiscoveryTest, DriveTypesByIndex) {
    testsupport::TempDrive cd('E', plat::DRIVE_CDROM, "QUARN_CD");
    testsupport::TempDrive fixed('K', plat::DRIVE_FIXED);
    const struct {
        i32 m_Index;
        u32 m_Type;
    } cases[] = {{-1, 0xFFFF}, {26, 0xFFFF}, {4, plat::DRIVE_CDROM}, {10, plat::DRIVE_FIXED}, {16, 0}};
    for (const auto& c : cases) EXPECT_EQ(GetDriveTypeOfIndex(c.m_Index), c.m_Type) << c.m_Index;
}

TEST_F(DataDiscoveryTest, TheCdIsFoundByItsLabelInAnyCase) {
    testsupport::TempDrive data('D', plat::DRIVE_FIXED);
    testsupport::TempDrive other('F', plat::DRIVE_CDROM, "OTHER");
    testsupport::TempDrive cd('G', plat::DRIVE_CDROM, "quarn_cd");
    SetDataPath("D:\\DATA\\");
    // This looks only at the drive of the current path, D, although the right CD is already in G.
    // FindDataCd goes through the other drives and moves the path, after which the same question
    // is answered with yes.
    EXPECT_FALSE(IsDataCdInDrive());
    EXPECT_TRUE(FindDataCd());
    EXPECT_STREQ(GetDataPath().GetBuffer(), "G:"); // the drive alone
    EXPECT_TRUE(IsDataCdInDrive());
    EXPECT_TRUE(m_Presenter.GetShown().empty());
}

TEST_F(DataDiscoveryTest, ANetworkDriveWithTheLabelCountsAndOtherKindsDoNot) {
    // A fixed disk and a removable one with the right label are passed over; a remote drive is taken.
    testsupport::TempDrive fixed('E', plat::DRIVE_FIXED, "QUARN_CD");
    testsupport::TempDrive removable('F', plat::DRIVE_REMOVABLE, "QUARN_CD");
    testsupport::TempDrive remote('N', plat::DRIVE_REMOTE, "Quarn_Cd");
    SetDataPath("E:\\TITLE");
    // The path already points to a drive with the right label, so the refusal comes from the
    // drive's type.
    EXPECT_FALSE(IsDataCdInDrive());
    EXPECT_TRUE(FindDataCd());
    EXPECT_STREQ(GetDataPath().GetBuffer(), "N:");
    EXPECT_TRUE(m_Presenter.GetShown().empty());
}

TEST_F(DataDiscoveryTest, NoCdAsksForIt) {
    testsupport::TempDrive cd('G', plat::DRIVE_CDROM, "OTHER");
    // Retry searches again and, as nothing has changed, asks a second time; Continue gives up.
    // That makes two messages and a failure.
    m_Presenter.QueueDialogAnswer(kErrRetry);
    m_Presenter.QueueDialogAnswer(kErrContinue);
    EXPECT_FALSE(FindDataCd());
    ASSERT_EQ(m_Presenter.GetShown().size(), 2u);
    EXPECT_EQ(Message(0), "Please put the " + std::string(GetProductName().GetBuffer()) + " CD in a CD drive");
}

TEST_F(DataDiscoveryTest, FileOpeningFollowsTheCdToItsDrive) {
    testsupport::TempDrive old('D', plat::DRIVE_CDROM, "OLD");
    testsupport::TempDrive cd('G', plat::DRIVE_CDROM, "QUARN_CD");
    cd.Write("NAV/A.WAV", "x");
    InstallDataDiscovery();
    SetDataPath("D:");
    u32 error = 0;
    // The file exists only on G, so a valid handle for a path on D shows that the search ran and
    // the open was repeated on the drive it found.
    plat::FileHandle file = OpenDataFile("D:\\NAV\\A.WAV", 0, &error);
    EXPECT_NE(file, nullptr);
    FileClose(file);
    EXPECT_STREQ(GetDataPath().GetBuffer(), "G:");
}

TEST_F(DataDiscoveryTest, DeveloperDataPaths) {
    SetDeveloperMode(1);
    testsupport::TempDrive data('T', plat::DRIVE_FIXED);
    data.MakeFolder("TITLE");
    SetDataPath("T:\\TITLE");
    // In developer mode a folder on a fixed disk is a valid data path, without any label.
    EXPECT_TRUE(ValidateDataPath());
    EXPECT_TRUE(CheckDataPath("T:"));
    // A final backslash names the same drive or folder.
    for (const char* same : {"T:\\", "T:\\\\", "T:\\TITLE\\", "t:\\title"}) EXPECT_TRUE(CheckDataPath(same)) << same;
    EXPECT_FALSE(CheckDataPath("T:\\MISSING\\"));
    EXPECT_FALSE(CheckDataPath("Q:\\")); // no such drive
    EXPECT_FALSE(CheckDataPath(""));
    EXPECT_FALSE(CheckDataPath("T:\\MISSING"));
    EXPECT_FALSE(CheckDataPath("Q:\\ANY")); // no such drive
    // A relative path is not judged by a drive named after its first letter.
    EXPECT_FALSE(CheckDataPath("Quux\\Missing"));

    SetDataPath("T:\\MISSING");
    // Takes the place of the folder dialog. Its final backslash is dropped when the path is
    // stored, so "T:\TITLE\" becomes "T:\TITLE".
    DataOptions().m_ChooseFolder = [](QVCString* chosen) {
        *chosen = "T:\\TITLE\\";
        return true;
    };
    m_Presenter.QueueDialogAnswer(kErrYes);
    EXPECT_TRUE(ValidateDataPath());
    EXPECT_STREQ(GetDataPath().GetBuffer(), "T:\\TITLE");
    QVCString copy("old");
    GetDataPathCopy(&copy);
    EXPECT_STREQ(copy.GetBuffer(), "T:\\TITLE");
    EXPECT_EQ(Message(0), "Your Data Path (T:\\MISSING) may be invalid .\n\nDo you wish to choose another?");

    SetDataPath("");
    // The chooser would still offer a valid folder, but answering No ends the validation with a
    // failure. An empty path also gets a question of its own, different from that for an invalid
    // one.
    m_Presenter.QueueDialogAnswer(kErrNo);
    EXPECT_FALSE(ValidateDataPath());
    EXPECT_EQ(Message(1), "Your Data Path is not set.\n\nDo you wish to try to set it now?");

    testsupport::TempDrive cd('G', plat::DRIVE_CDROM, "QUARN_CD");
    SetDataPath("X:"); // a bare drive goes straight to the CD search
    EXPECT_TRUE(ValidateDataPath());
    EXPECT_STREQ(GetDataPath().GetBuffer(), "G:");
}

TEST_F(DataDiscoveryTest, VersionCheck) {
    testsupport::TempDrive drive('T');
    // Writes a data record as four strings: product, version, country and an end mark.
    auto writeRecord = [&](const char* version, const char* country) {
        testsupport::RecordWriter w;
        w.String("QUARN").String(version).String(country).String("END");
        drive.Write("QUARN.PNG", std::string(w.Data().begin(), w.Data().end()));
    };
    const std::string ours = GetVersionCode();
    QVCVersionRecord record;
    record.m_VersionCode = ours.c_str();
    record.m_CountryCode = "us";
    // Nothing has been written to the drive yet, so a record that matches passes without its file
    // being read.
    EXPECT_TRUE(CheckDataVersion(record, "T:\\QUARN.PNG")); // the country in any case
    EXPECT_TRUE(m_Presenter.GetShown().empty());

    // A country mismatch comes first; going on does not compare the version.
    record.m_CountryCode = "GE";
    // The version is wrong as well, yet the single message below is about the country: Continue
    // accepts the record as a whole.
    record.m_VersionCode = "99";
    m_Presenter.QueueDialogAnswer(kErrContinue);
    EXPECT_TRUE(CheckDataVersion(record, "T:\\QUARN.PNG"));
    ASSERT_EQ(m_Presenter.GetShown().size(), 1u);
    EXPECT_EQ(Message(0), "The Country Code for this product is US.\nThe CD in the drive is for GE.\n"
                          "Please change the CD and try again");

    // A version mismatch; Retry reads the record again, and a fixed file ends the check.
    m_Presenter.Clear();
    record.m_CountryCode = "US";
    // The file now holds the right version while the record in memory still says "99". Retry
    // replaces the record from the file, so the check passes after one message.
    writeRecord(ours.c_str(), "US");
    m_Presenter.QueueDialogAnswer(kErrRetry);
    EXPECT_TRUE(CheckDataVersion(record, "T:\\QUARN.PNG"));
    ASSERT_EQ(m_Presenter.GetShown().size(), 1u);
    // Version codes are shown with a point after the first digit, so "99" appears as 9.9.
    EXPECT_EQ(Message(0), "The version number of this product is " + ours.substr(0, 1) + "." + ours.substr(1) +
                              ".\nThe CD in the drive is for 9.9.\nPlease change the CD and try again");
    EXPECT_STREQ(record.GetVersionCode().GetBuffer(), ours.c_str());

    SetDeveloperMode(1);
    m_Presenter.Clear();
    record.m_CountryCode = "FR";
    m_Presenter.QueueDialogAnswer(kErrContinue);
    EXPECT_TRUE(CheckDataVersion(record, "T:\\QUARN.PNG"));
    // Compares only the beginning of the message: rfind with position 0 gives 0 exactly when the
    // text starts that way. In developer mode the wording speaks of the data path instead of the
    // CD.
    EXPECT_EQ(Message(0).rfind("The Country Code for this product is US.\nThe Data Path is pointing", 0), 0u);
}

} // namespace
