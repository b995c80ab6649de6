// The menu model, the system menu and the developer popup menu, on the sample title.
#include "engine/page.h"
#include "engine/page_definition.h"
#include "engine/product.h"
#include "foundation/developer.h"
#include "foundation/error_report.h"
#include "foundation/scripted_presenter.h"
#include "foundation/settings.h"
#include "foundation/version_info.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/menus.h"
#include "platform/window/window_manager.h"
#include "sample_host.h"
#include "shell/developer_options.h"
#include "shell/menu.h"

#include "dialog_script.h"
#include "headless_desktop.h"
#include "record_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

// Tests menus at two levels: the registry, its menus and command ids directly, and then the system
// menu and the developer popup of a running sample title. In the second part a test writes its
// settings, calls Start, and sends timed input or a system command to the main window. The menu or
// dialog this opens is modal, so a handler queued in m_Script beforehand reads its items and makes
// the choice. The chosen command then shows its effect in DeveloperOptions, in the registry or in
// another dialog. Settings must be written before Start, because start-up already acts on them.
int g_Runs = 0;
// A plain function has nowhere to keep state of its own, so the count is a global that the test
// sets to zero before use.
void CountRun() {
    ++g_Runs;
}

// Gives one entry per menu position, with "-" for a separator, so an index into the result is also
// the item's position in the menu.
std::vector<std::string> Labels(plat::MenuHandle m) {
    std::vector<std::string> out;
    for (int i = 0; i < plat::GetMenuItemCount(m); ++i) {
        const u32 state = plat::GetMenuState(m, static_cast<u32>(i), plat::MF_BYPOSITION);
        out.push_back(state & plat::MF_SEPARATOR ? "-" : plat::GetMenuString(m, static_cast<u32>(i), plat::MF_BYPOSITION));
    }
    return out;
}

TEST(MenuModelTest, RegistryItemTableAndCommands) {
    testsupport::HeadlessDesktop desktop;
    SetMenuOwnerWindow(desktop.MakeWindow({0, 0, 50, 50}));
    // The registry is a single global object. Removing any that exists puts the test in the state
    // where instance() has nothing to return and must report it.
    MenuRegistry::destroy();
    QVCScriptedPresenter presenter;
    presenter.SetQuiet(true);
    SetErrorPresenter(&presenter);
    EXPECT_EQ(MenuRegistry::instance(), nullptr);
    ASSERT_EQ(presenter.GetShown().size(), 1u);
    EXPECT_STREQ(presenter.GetShown()[0].m_Message.GetBuffer(), "MenuRegistry::create not called before instance called");
    // The presenter is a local of this test, so the global pointer to it is cleared once the
    // report has been checked.
    SetErrorPresenter(nullptr);

    MenuRegistry* registry = MenuRegistry::create();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(MenuRegistry::create(), registry);
    g_Runs = 0;
    auto* first = new Menu("First", "PopupMenu");
    // The last argument is the enabled state. Type names match whatever their case: "item" here
    // and "Item" below make the same kind.
    MenuItem* a = first->AddItem("A", "item", new QVCFunctionCommand(CountRun), 1);
    first->AddSeparator("-");
    MenuItem* off = first->AddItem("Off", "Item", new QVCFunctionCommand(CountRun), 0);
    // An unknown type makes no item and returns null.
    EXPECT_EQ(first->AddItem("Bad", "Gadget", new QVCFunctionCommand(CountRun), 1), nullptr);
    registry->AddMenu(first);
    // Ids are slots in one table. A has 0 and Off has 2, with the separator between them
    // accounting for the gap.
    EXPECT_EQ(a->GetCommandId(), 0);
    EXPECT_EQ(off->GetCommandId(), 2);
    EXPECT_EQ(DispatchMenuCommand(0, -1), 1);
    EXPECT_EQ(DispatchMenuCommand(2, -1), 1); // found, but disabled: the command never runs
    EXPECT_EQ(DispatchMenuCommand(99, -1), 0);
    EXPECT_EQ(DispatchMenuCommand(0, 0), 1); // by the registry's menu
    // Four dispatches but two runs: id 0 ran twice, id 2 was found but disabled, and 99 was not
    // found.
    EXPECT_EQ(g_Runs, 2);
    EXPECT_EQ(plat::GetMenuState(first->GetNative()->m_Handle, 2, plat::MF_BYPOSITION) & plat::MF_GRAYED, plat::MF_GRAYED);

    // Removing leaves an empty slot that the next registered item takes.
    EXPECT_TRUE(first->RemoveItem(a));
    // A null command is accepted; such an item still gets an id and a place in the menu.
    MenuItem* b = first->AddItem("B", "item", nullptr, 1);
    EXPECT_EQ(b->GetCommandId(), 0);
    // The separator, Off and B. A is gone, and the refused "Gadget" left nothing behind.
    EXPECT_EQ(plat::GetMenuItemCount(first->GetNative()->m_Handle), 3);

    // A check item flips before its command runs.
    auto* check = static_cast<CheckItem*>(first->AddItem("Check", "CheckItem", new QVCFunctionCommand(CountRun), 1));
    // The item starts unchecked, so one dispatch leaves it checked, and its command raises the
    // count from 2 to 3.
    DispatchMenuCommand(check->GetCommandId(), -1);
    EXPECT_EQ(check->IsChecked(), 1);
    EXPECT_EQ(g_Runs, 3);

    // A menu of the same type replaces the held one.
    auto* second = new Menu("Second", "popupmenu");
    second->AddItem("C", "Item", nullptr, 1);
    registry->AddMenu(second);
    ASSERT_EQ(registry->GetMenus().size(), 1u);
    EXPECT_EQ(registry->FindMenu("First"), nullptr);
    EXPECT_EQ(registry->FindMenu("Second"), second);
    // The ids of the replaced menu are free again, so C gets 0 rather than the next higher number.
    EXPECT_EQ(second->GetItemList()[0]->GetCommandId(), 0);

    QVCCommandList list;
    EXPECT_EQ(list.Remove(nullptr), 0);
    QVCFunctionCommand plain(CountRun);
    // A single command cannot hold others, so Add refuses with -1. The list above does support
    // removal, and answers 0 for an entry it does not hold.
    EXPECT_EQ(plain.Add(new QVCFunctionCommand(CountRun)), -1);
    EXPECT_STREQ(plain.GetTypeText(), "Class Command ");
    // The registry and the owner window are global and would outlast the desktop of this test, so
    // both are cleared before it goes.
    MenuRegistry::destroy();
    SetMenuOwnerWindow(plat::kNoWindow);
}

class ShellMenuTest : public ::testing::Test {
protected:
    // A separate call rather than SetUp, so that a test can store settings first. m_Main is valid
    // only after it succeeds.
    void Start(const std::string& commandLine) {
        ASSERT_TRUE(m_Host.Start(commandLine));
        m_Main = m_Host.App()->GetMainWindow();
    }
    // The popup's labels and the item chosen by its label ("" dismisses).
    void RightClick(const std::string& choose, std::vector<std::string>* labels = nullptr) {
        // Runs later, when the popup opens during the Input call below, and stays queued if none
        // opens. It therefore captures copies, the string included; labels is a copied pointer,
        // whose target must live until then.
        m_Script.Then([=](plat::WindowHandle popup, plat::ModalKind kind) {
            EXPECT_EQ(kind, plat::ModalKind::PopupMenu);
            const std::vector<std::string> shown = Labels(plat::GetTrackedMenu(popup));
            if (labels) *labels = shown;
            // Stays -1 when no label matches, which dismisses the popup. An unknown label
            // therefore behaves like "".
            int at = -1;
            for (size_t i = 0; i < shown.size(); ++i)
                if (shown[i] == choose) at = static_cast<int>(i);
            plat::ChooseTrackedItem(popup, at);
        });
        // Input takes screen coordinates, so the point inside the client area is converted first.
        plat::Point p{100, 100};
        plat::ClientToScreen(m_Main, &p);
        m_Host.Backend().Advance(600); // no double click with the click before
        m_Host.Input("30 click right " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n");
    }
    sampletitle::SampleHost m_Host;
    testsupport::DialogScript m_Script;
    plat::WindowHandle m_Main = plat::kNoWindow;
};

TEST_F(ShellMenuTest, TheSystemMenuShowsAboutAndReenablesTheOptionsDialog) {
    // Without this, starting in developer mode would open the options sheet before the test
    // reaches the menu.
    ASSERT_TRUE(QVCSettings().WriteInt("DisableDialog", 1, "Directory", 0));
    Start("Developer");
    EXPECT_TRUE(m_Script.Seen().empty()); // the options dialog is disabled
    const plat::MenuHandle sys = plat::GetSystemMenu(m_Main, false);
    const std::vector<std::string> labels = Labels(sys);
    ASSERT_GE(labels.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(labels.end() - 4, labels.end()),
              (std::vector<std::string>{"-", "&About ...", "-", "Enable Options Dialog"}));

    // The four entries checked above are the last ones, so About is at count - 3 and Enable
    // Options Dialog at count - 1.
    const int count = plat::GetMenuItemCount(sys);
    std::string aboutTitle, aboutText;
    m_Script.Then([&](plat::WindowHandle about, plat::ModalKind) {
        char title[100];
        plat::GetWindowText(about, title, sizeof title);
        aboutTitle = title;
        aboutText = plat::GetDlgItemString(about, 6001);
        plat::PressDlgButton(about, 1);
    });
    // Sends what a real choice from the menu would send. It returns after the handler has closed
    // the About box, so the captured title and text are ready to compare.
    plat::SendMessage(m_Main, plat::WM_SYSCOMMAND, plat::GetMenuItemID(sys, count - 3), 0);
    EXPECT_EQ(aboutTitle, GetProductName().GetBuffer());
    // rfind with position 0 matches only at the start: the text must begin with the product name,
    // two spaces and the version.
    EXPECT_EQ(aboutText.rfind(std::string(GetProductName().GetBuffer()) + "  " + GetFileVersionText().GetBuffer(), 0), 0u);
    EXPECT_NE(aboutText.find("Compiled on: "), std::string::npos); // developer mode

    // Alt+Space opens the system menu; choosing About there shows the About box.
    std::vector<std::string> tracked;
    m_Script.Then([&](plat::WindowHandle popup, plat::ModalKind kind) {
        EXPECT_EQ(kind, plat::ModalKind::PopupMenu);
        tracked = Labels(plat::GetTrackedMenu(popup));
        plat::ChooseTrackedItem(popup, count - 3);
    });
    // Queued behind the popup's handler, this answers the About box that the choice there opens.
    m_Script.Press(1);
    m_Host.Input("0 keydown ALT\n10 key SPACE\n20 keyup ALT\n");
    EXPECT_EQ(tracked, labels);
    // The first About box, the popup and the second About box.
    EXPECT_EQ(m_Script.Seen().size(), 3u);

    plat::SendMessage(m_Main, plat::WM_SYSCOMMAND, plat::GetMenuItemID(sys, count - 1), 0);
    EXPECT_EQ(DeveloperOptions().m_DisableDialog, 0);
    // Starts at 1, and the default passed below is 9, so a 0 can only come from the value in the
    // registry.
    u32 stored = 1;
    QVCSettings().ReadInt("DisableDialog", &stored, "Directory", 9);
    EXPECT_EQ(stored, 0u);
}

TEST_F(ShellMenuTest, TheDeveloperPopupRunsItsCommands) {
    ASSERT_TRUE(QVCSettings().WriteInt("DisableDialog", 1, "Directory", 0));
    Start("Developer");
    std::vector<std::string> labels;
    RightClick("Force Screen Paint", &labels);
    // "Load Current Page File" is absent because DisplayPageName is not set in this test.
    EXPECT_EQ(labels, (std::vector<std::string>{"RELEASE", "-", "Display hotspots", "Update Product", "Force Screen Paint"}));
    EXPECT_EQ(DeveloperOptions().m_ForceScreenPaint, 1);
    RightClick("Force Screen Paint");
    EXPECT_EQ(DeveloperOptions().m_ForceScreenPaint, 0); // each popup takes the value when it is made
    RightClick("Display hotspots"); // greyed: nothing happens
    EXPECT_EQ(DeveloperOptions().m_DisplayHotspots, 0);
    RightClick("Update Product");
    RightClick("RELEASE");
    // Five right clicks and five modal windows: none of the commands opened a dialog of its own.
    EXPECT_EQ(m_Script.Seen().size(), 5u);
    EXPECT_TRUE(m_Script.Done());
}

TEST_F(ShellMenuTest, ThePopupShowsItsItemsStates) {
    ASSERT_TRUE(QVCSettings().WriteInt("DisableDialog", 1, "Directory", 0));
    ASSERT_TRUE(QVCSettings().WriteInt("DisplayPageName", 1, "Directory", 0));
    ASSERT_TRUE(QVCSettings().WriteInt("Force Screen Paint", 1, "Directory", 0)); // set only: starts at 0
    Start("Developer");
    // Returns the greyed and checked bits of each item, masking out the others so that they can be
    // compared exactly. It also chooses the last item, so every call toggles Force Screen Paint as
    // well. The result is filled by the handler during Input, before the return.
    const auto states = [&](std::vector<std::string>* labels) {
        std::vector<u32> out;
        m_Script.Then([&, labels](plat::WindowHandle popup, plat::ModalKind) {
            const plat::MenuHandle m = plat::GetTrackedMenu(popup);
            *labels = Labels(m);
            for (int i = 0; i < plat::GetMenuItemCount(m); ++i)
                out.push_back(plat::GetMenuState(m, static_cast<u32>(i), plat::MF_BYPOSITION) &
                              (plat::MF_GRAYED | plat::MF_CHECKED));
            plat::ChooseTrackedItem(popup, static_cast<int>(labels->size()) - 1);
        });
        plat::Point p{100, 100};
        plat::ClientToScreen(m_Main, &p);
        m_Host.Backend().Advance(600);
        m_Host.Input("30 click right " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n");
        return out;
    };
    std::vector<std::string> labels;
    std::vector<u32> shown = states(&labels); // chooses "Force Screen Paint"
    ASSERT_EQ(labels, (std::vector<std::string>{"RELEASE", "-", "Load Current Page File", "Display hotspots",
                                                "Update Product", "Force Screen Paint"}));
    EXPECT_EQ(shown[2], plat::MF_GRAYED); // no page-name table beside the program: the page has no name
    EXPECT_EQ(shown[3], plat::MF_GRAYED); // greyed and unchecked
    EXPECT_EQ(shown[5], 0u);              // the option was off
    EXPECT_EQ(DeveloperOptions().m_ForceScreenPaint, 1);
    // The first call turned the option on, so this popup shows it checked. Choosing it again turns
    // it off, hence the 0 below.
    shown = states(&labels);
    EXPECT_EQ(shown[5], plat::MF_CHECKED); // on now
    EXPECT_EQ(DeveloperOptions().m_ForceScreenPaint, 0);
}

TEST_F(ShellMenuTest, LoadCurrentPageFileHandsTheEditorTheFileItCanOpen) {
    // The editor is a host program: a script that records the argument it was given.
    const std::string folder = m_Host.Folder();
    const std::string editor = folder + "/editor.sh", out = folder + "/edited.txt";
    // printf writes the argument without a line end, so the file holds exactly the path the editor
    // was given.
    std::ofstream(editor) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << out << "'\n";
    std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
    std::filesystem::create_directories(folder + "/prog/pages");
    ASSERT_TRUE(QVCSettings().WriteInt("DisableDialog", 1, "Directory", 0));
    ASSERT_TRUE(QVCSettings().WriteInt("DisplayPageName", 1, "Directory", 0));
    // The setting is a path on drive P, but the editor is a host program and must be given the
    // same folder as a host path.
    ASSERT_TRUE(QVCSettings().WriteString("Pages", "P:\\PAGES", "Directory", 0));
    ASSERT_TRUE(QVCSettings().WriteString("Editor", editor.c_str(), "Directory", 0));
    Start("Developer");
    ASSERT_NE(m_Host.App()->GetCurrentPage(), nullptr);
    const i32 id = m_Host.App()->GetCurrentPage()->GetId();
    ASSERT_GE(id, 0);
    testsupport::RecordWriter names;
    // The table is looked up by page id. For id 2 it holds Other, Other, Front, so an index that
    // is off by one finds the wrong name. The id is known only once the title runs, which is why
    // the table is written after Start.
    for (i32 i = 0; i <= id; ++i) names.String(i == id ? "Front" : "Other");
    std::ofstream(folder + "/prog/Pagename.str", std::ios::binary)
        .write(reinterpret_cast<const char*>(names.Data().data()), static_cast<std::streamsize>(names.Data().size()));
    std::ofstream(folder + "/prog/pages/Front.PAG") << "page";

    std::vector<std::string> labels;
    RightClick("Load Current Page File", &labels);
    ASSERT_EQ(labels.size(), 6u);
    std::string given;
    // The editor runs as a process of its own, so wait for its output: at most 400 tries of 25 ms,
    // about ten seconds.
    for (int i = 0; i < 400 && given.empty(); ++i) {
        std::ifstream in(out, std::ios::binary);
        given.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (given.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_EQ(given, folder + "/prog/pages/Front.PAG");
    // Drops the names read from this test's folder, so that later tests do not see them.
    ResetPageNames();
}

TEST_F(ShellMenuTest, NoPopupOutsideDeveloperMode) {
    Start("");
    // The handler queued by this call stays unused, as no popup opens; an empty Seen() is the
    // proof.
    RightClick("RELEASE");
    EXPECT_TRUE(m_Script.Seen().empty());
    const std::vector<std::string> labels = Labels(plat::GetSystemMenu(m_Main, false));
    EXPECT_EQ(labels.back(), "&About ...");
}

// Minimize from the system menu: a headless run keeps the main window minimised as time passes, until it is
// restored, and then shows its page again.
TEST_F(ShellMenuTest, MinimizeFromTheSystemMenuKeepsTheStateHeadless) {
    Start("");
    plat::Point p{200, 300};
    plat::ClientToScreen(m_Main, &p);
    // Taken while the page is visible, as the reference for the two comparisons below.
    const plat::u32 page = m_Host.Backend().FramePixel(p.x, p.y);
    m_Script.Then([&](plat::WindowHandle popup, plat::ModalKind) {
        const std::vector<std::string> shown = Labels(plat::GetTrackedMenu(popup));
        // Found by label, because the position depends on the rest of the system menu. The & marks
        // the access key and is part of the stored text.
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i] == "Mi&nimize") plat::ChooseTrackedItem(popup, static_cast<int>(i));
    });
    m_Host.Input("0 keydown ALT\n10 key SPACE\n20 keyup ALT\n");
    EXPECT_TRUE(plat::IsIconic(m_Main));
    m_Host.Input("3000 move 5 5\n");
    EXPECT_TRUE(plat::IsIconic(m_Main)) << "headless, nothing restores it by itself";
    EXPECT_NE(m_Host.Backend().FramePixel(p.x, p.y), page) << "the desktop shows where the page was";
    m_Host.Input("10 restore\n");
    EXPECT_FALSE(plat::IsIconic(m_Main));
    EXPECT_EQ(m_Host.Backend().FramePixel(p.x, p.y), page) << "the page is drawn again";
}

} // namespace
