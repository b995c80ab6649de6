// The developer options' property sheet and the choosers, on a headless desktop with a clean registry.
#include "engine/data_discovery.h"
#include "foundation/developer.h"
#include "foundation/error_report.h"
#include "foundation/module.h"
#include "foundation/scripted_presenter.h"
#include "foundation/settings.h"
#include "foundation/text.h"
#include "platform/dialogs/dialogs.h"
#include "platform/registry/config.h"
#include "shell/developer_options.h"
#include "shell/developer_sheet.h"

#include "dialog_script.h"
#include "headless_desktop.h"
#include "options_fixture.h"
#include "temp_drive.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

using plat::WindowHandle;

// Checks the developer options' sheet, the file and folder choosers and the split of a path into
// its folder, by playing the user and then reading back what was stored. A modal call blocks until
// it is closed, so a test first queues a handler in m_Script, then makes the call. The handler
// runs while the window is up, edits its controls and presses the button that ends it. Afterwards
// the test compares the registry, the data path or the returned string with what was typed. The
// options, project labels and developer mode are global, so tests set the values they depend on.
class DeveloperSheetTest : public OptionsFixture {
protected:
    // The base set-up comes first: it points the registry at a fresh folder and resets the global
    // options before anything here uses them.
    void SetUp() override {
        OptionsFixture::SetUp();
        GetProgramSettings().SetName("Directory");
        InstallDeveloperOptions();
    }
    // The page of the running sheet, made by showing it.
    static WindowHandle Page(WindowHandle sheet, u32 index) {
        plat::SelectPropertySheetPage(sheet, index);
        return plat::GetPropertySheetPages(sheet).at(index);
    }
    static void Type(WindowHandle page, int id, const char* text) { plat::SetDlgItemText(page, id, text); }

    // Declared before the script, so it is constructed first and destroyed last.
    testsupport::HeadlessDesktop m_Desktop;
    testsupport::DialogScript m_Script;
};

TEST_F(DeveloperSheetTest, PagesShowTheOptionsAndApplyTheirEdits) {
    QVCDeveloperOptions& o = DeveloperOptions();
    o.m_Developer = 1;
    o.m_DataPath = "C:\\DATA";
    o.m_Editor = "NOTEPAD";
    o.m_MungeFile = "quarn";
    o.m_WindowLeft = -1;
    o.m_WindowTop = 5;
    // The fixture does not reset the project labels. Emptying the first one here means that the
    // "Year" seen on the labels page must come from the registry.
    ProjectLabels()[0] = QVCProjectLabel{};
    // A label's entry holds its name and a type letter, and its value lies under that name in
    // "Project". Here "Year,n" goes with an integer; the text label stored below becomes
    // "Place,t".
    ASSERT_TRUE(QVCSettings().WriteString("PSSA", "Year,n", "Project\\Types", 0));
    ASSERT_TRUE(QVCSettings().WriteInt("Year", 1914, "Project", 0));
    ASSERT_TRUE(QVCSettings().WriteInt("Log", 1, "Errors", 0));

    // Must be queued before ShowDeveloperOptions, which does not return until the sheet closes.
    // The IDOK at the end of the handler closes it.
    m_Script.Then([&](WindowHandle sheet, plat::ModalKind kind) {
        EXPECT_EQ(kind, plat::ModalKind::PropertySheet);
        const WindowHandle main = Page(sheet, 0);
        EXPECT_EQ(plat::IsDlgButtonChecked(main, kOptDeveloper), plat::BST_CHECKED);
        EXPECT_EQ(plat::IsDlgButtonChecked(main, kOptUseScrunge), plat::BST_UNCHECKED);
        EXPECT_EQ(plat::GetDlgItemString(main, kOptDataPath), "C:\\DATA");
        // The page's own OK button stays hidden, as the sheet's OK is the one that applies the
        // edits.
        EXPECT_FALSE(plat::IsWindowVisible(plat::GetDlgItem(main, plat::IDOK)));
        EXPECT_FALSE(plat::IsWindowVisible(plat::GetDlgItem(main, kOptReenableNote)));
        // Ticking this box must show the note on how to get the dialog back, and swap the small
        // group box for the large one.
        plat::PressDlgButton(main, kOptDisableDialog);
        EXPECT_TRUE(plat::IsWindowVisible(plat::GetDlgItem(main, kOptReenableNote)));
        EXPECT_TRUE(plat::IsWindowVisible(plat::GetDlgItem(main, kOptLargeBox)));
        EXPECT_FALSE(plat::IsWindowVisible(plat::GetDlgItem(main, kOptSmallBox)));
        plat::PressDlgButton(main, kOptDisplayPageNames);
        Type(main, kOptDataPath, "D:\\TITLE\\");
        Type(main, kOptPagesPath, "D:\\PAGES");

        const WindowHandle more = Page(sheet, 1);
        EXPECT_EQ(plat::GetDlgItemString(more, kOptVolumeLabel), "VEZO_RUMX");
        EXPECT_EQ(plat::IsDlgButtonChecked(more, kOptCentred), plat::BST_CHECKED); // Left is -1
        EXPECT_FALSE(plat::IsWindowVisible(plat::GetDlgItem(more, kOptX)));
        // Clearing the box reveals the position fields. X then reads 1, not the -1 that stands for
        // centred.
        plat::PressDlgButton(more, kOptCentred);
        EXPECT_TRUE(plat::IsWindowVisible(plat::GetDlgItem(more, kOptX)));
        EXPECT_EQ(plat::GetDlgItemString(more, kOptX), "1");
        Type(more, kOptX, "08"); // decimal, not octal
        // Text without a number is stored as -1; the earlier 5 is not kept.
        Type(more, kOptY, "high");
        Type(more, kOptEditor, "vi");
        plat::PressDlgButton(more, kOptForceScreenPaint);

        const WindowHandle errors = Page(sheet, 2);
        EXPECT_EQ(plat::IsDlgButtonChecked(errors, kOptLogErrors), plat::BST_CHECKED);
        plat::PressDlgButton(errors, kOptKeepLog);

        // Page 3 is never shown by this script, so OK has to work while one page has not been
        // visited.
        const WindowHandle labels = Page(sheet, 4);
        EXPECT_EQ(plat::GetDlgItemString(labels, kOptLabelName), "Year");
        EXPECT_EQ(plat::GetDlgItemString(labels, kOptLabelValue), "1914");
        // The ids of a row's controls lie kOptLabelRowStep above those of the row before, so this
        // fills the second row. It is stored as PSSB, as the first is PSSA.
        Type(labels, kOptLabelName + kOptLabelRowStep, "Place");
        Type(labels, kOptLabelValue + kOptLabelRowStep, "Sarajevo");
        plat::PressDlgButton(sheet, plat::IDOK);
    });
    ShowDeveloperOptions();
    // The checks inside the handler count for nothing if no sheet opened, so make sure that it was
    // used.
    EXPECT_TRUE(m_Script.Done());

    EXPECT_EQ(ReadInt("DisableDialog"), 1u);
    EXPECT_STREQ(Read("Data").GetBuffer(), "D:\\TITLE"); // without its final backslash
    EXPECT_STREQ(GetDataPath().GetBuffer(), "D:\\TITLE");
    EXPECT_STREQ(Read("Pages").GetBuffer(), "D:\\PAGES");
    EXPECT_EQ(ReadInt("DisplayPageName"), 1u);
    EXPECT_STREQ(Read("Editor").GetBuffer(), "vi");
    EXPECT_EQ(ReadInt("Force Screen Paint"), 1u);
    // ReadInt returns an unsigned value, so a stored -1 would compare as 4294967295 without the
    // cast.
    EXPECT_EQ(static_cast<i32>(ReadInt("Left")), 8);
    EXPECT_EQ(static_cast<i32>(ReadInt("Top")), -1); // not a number
    EXPECT_EQ(ReadInt("KeepLog", "Errors"), 1u);
    EXPECT_EQ(ReadInt("Log", "Errors"), 1u);
    EXPECT_STREQ(Read("PSSB", "Project\\Types").GetBuffer(), "Place,t");
    EXPECT_STREQ(Read("Place", "Project").GetBuffer(), "Sarajevo");
    EXPECT_EQ(ReadInt("Year", "Project"), 1914u);
}

TEST_F(DeveloperSheetTest, CancelWritesNothingAndStartUpShowsTheSheetOnlyWhenEnabled) {
    m_Script.Then([](WindowHandle sheet, plat::ModalKind) {
        // Makes an edit first, so that Cancel has something to discard.
        plat::PressDlgButton(Page(sheet, 0), kOptDeveloper);
        plat::PressDlgButton(sheet, plat::IDCANCEL);
    });
    ShowDeveloperOptions();
    // 0xDEAD is the fixture's default for an absent key: Cancel did not even write a 0.
    EXPECT_EQ(ReadInt("Developer"), 0xDEADu);

    LoadDeveloperOptions("Developer"); // shown, and cancelled by the lack of input
    // One sheet from the cancelled call above and one from start-up. The count staying at 2
    // further down shows that no other sheet opened.
    EXPECT_EQ(m_Script.Seen().size(), 2u);
    ASSERT_TRUE(QVCSettings().WriteInt("DisableDialog", 1, "Directory", 0));
    LoadDeveloperOptions("Developer");
    EXPECT_EQ(m_Script.Seen().size(), 2u);
    LoadDeveloperOptions("");
    EXPECT_EQ(m_Script.Seen().size(), 2u);
}

TEST_F(DeveloperSheetTest, TheChoosersAnswerAFileOrTheFolderShown) {
    testsupport::TempDrive drive('T');
    drive.Write("TOOLS/EDIT.EXE", "x");
    drive.MakeFolder("TITLE/DATA");
    m_Script.Then([](WindowHandle chooser, plat::ModalKind kind) {
        EXPECT_EQ(kind, plat::ModalKind::FileChooser);
        // A bare name is enough: the chooser joins it to the folder it was opened on, giving
        // T:\TOOLS\EDIT.EXE.
        plat::SetDlgItemText(chooser, plat::kChooserFileName, "EDIT.EXE");
        plat::PressDlgButton(chooser, plat::IDOK);
    });
    // Goes in as the pattern to list and comes out as the full path chosen.
    QVCString file("*.exe");
    EXPECT_EQ(ChooseFile(file, "T:\\TOOLS", "Choose an editor", "All files (*.*)|*.*|"), 1);
    EXPECT_STREQ(file.GetBuffer(), "T:\\TOOLS\\EDIT.EXE");

    m_Script.Then([](WindowHandle chooser, plat::ModalKind) {
        // The folder chooser relabels its Cancel button "Select", so pressing IDCANCEL accepts the
        // folder shown.
        EXPECT_EQ(plat::GetDlgItemString(chooser, plat::IDCANCEL), "Select");
        plat::SetChooserFolder(chooser, "T:\\TITLE");
        // The second move shows that the folder on display at the end is returned, not the first
        // one visited.
        plat::SetChooserFolder(chooser, "T:\\TITLE\\DATA");
        plat::PressDlgButton(chooser, plat::IDCANCEL);
    });
    EXPECT_STREQ(ChooseFolder().GetBuffer(), "T:\\TITLE\\DATA");

    // The developer's data path check chooses with it.
    SetDeveloperMode(1);
    SetDataPath("T:\\MISSING");
    // Both the Yes to the report about the missing folder and the chooser's handler must be queued
    // before ValidateDataPath, which uses them while it runs.
    m_Presenter.QueueDialogAnswer(kErrYes);
    m_Script.Then([](WindowHandle chooser, plat::ModalKind) {
        plat::SetChooserFolder(chooser, "T:\\TITLE");
        plat::PressDlgButton(chooser, plat::IDCANCEL);
    });
    EXPECT_TRUE(ValidateDataPath());
    EXPECT_STREQ(GetDataPath().GetBuffer(), "T:\\TITLE");
}

// The folder keeps its final backslash, so a file name can be appended directly. "C:B.EXE" has a
// drive but no folder and gives "C:" without one, and a bare name gives an empty string.
TEST(FolderOfPathTest, DriveAndFolder) {
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {{"C:\\A\\B.EXE", "C:\\A\\"}, {"C:B.EXE", "C:"}, {"B.EXE", ""}, {"\\\\SERVER\\SHARE\\X", "\\\\SERVER\\SHARE\\"}};
    for (const auto& c : cases) {
        // Left uninitialised on purpose: the function has to terminate the buffer even when the
        // folder is empty.
        char out[260];
        GetFolderOfPath(c.path, out, sizeof out);
        EXPECT_STREQ(out, c.folder) << c.path;
    }
}

} // namespace
