/*
 * Runs the Quit, go-to-address and online set-up actions and checks what comes out of them: window
 * messages, started programs, the clipboard and the program settings. Programs are really started,
 * but the fixture makes its own bin folder the whole of PATH and puts shell scripts there that
 * record their arguments in a file. Settings in the Internet section decide between the browser,
 * the desktop's opener and no launch, so a test writes them before it calls Go, which loads an
 * action from a record and executes it. Dialog answers are queued beforehand too, since the
 * dialogs run inside Execute.
 */
#include "components/internet_actions.h"
#include "components/quit_action.h"
#include "dialog_script.h"
#include "engine/action_scheduler.h"
#include "engine/base_object.h"
#include "engine/product_services.h"
#include "foundation/error_report.h"
#include "foundation/settings.h"
#include "foundation/stream.h"
#include "headless_desktop.h"
#include "mapping_fixture.h"
#include "platform/clipboard/clipboard.h"
#include "platform/dialogs/dialog_codes.h"
#include "platform/memory/global_memory.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

using namespace testsupport;

namespace {

// Written by both the window procedure and the watchers, so the order of its entries is the order
// of the events. It outlives a test, hence the clearing in SetUp.
std::vector<std::string> g_Log;

plat::LResult HostProc(plat::WindowHandle w, u32 message, plat::WParam wParam, plat::LParam lParam) {
    // Queued actions run when this message is delivered, which is why the Quit test finds the log
    // empty until it pumps.
    if (message == kRunActionsMessage) return HandleRunActionsMessage(message, lParam);
    // Answered here and not passed on to the default procedure, so that the close is only logged
    // and the same window can be asked again in the second round of the Quit test.
    if (message == plat::WM_CLOSE) {
        g_Log.push_back("close");
        return 0;
    }
    return plat::DefWindowProc(w, message, wParam, lParam);
}

// Gives the actions a main window and a scheduler that belong to one test, so nothing queued
// carries over to the next.
class TestProduct : public QVCProductServices {
public:
    plat::WindowHandle GetMainWindow() override { return m_Window; }
    QVCActionScheduler* GetScheduler() override { return &m_Scheduler; }
    plat::WindowHandle m_Window = plat::kNoWindow;
    QVCActionScheduler m_Scheduler;
};

class Watcher : public QVCObject {
public:
    void OnPostNotify(QVCSubscription*, void*) override { g_Log.push_back("finish"); }
};

class Owner : public QVCBaseObject {
public:
    void GetResourceFolder(QVCString* out) override { *out = m_Folder; }
    QVCString m_Folder;
};

// The action type the watches of the Quit test name.
QVCActionName g_QuitType;
// g_QuitType stands above this line so that it is constructed before its address is handed over;
// objects of one file are constructed in the order they are declared.
const QVCActionRegistration g_Quit("Quit", ToAnyFunction(&CreateQuitAction), ToAnyFunction(&CopyQuitAction),
                                   ToAnyFunction(&CompareQuitActions), &g_QuitType);

class ActionTest : public MappingFixture {
protected:
    void SetUp() override {
        // The base goes first because the bin folder below is made on its m_Drive.
        MappingFixture::SetUp();
        g_Log.clear();
        plat::WindowClass cls;
        cls.name = "ComponentHost";
        cls.proc = HostProc;
        plat::RegisterClass(cls);
        m_Product.m_Window =
            plat::CreateWindowEx(0, "ComponentHost", "", plat::WS_POPUP, 0, 0, 10, 10, plat::kNoWindow, nullptr);
        // The services are process-wide and m_Product dies with the fixture, so the previous ones
        // are kept for TearDown to put back.
        m_Old = SetProductServices(&m_Product);
        // The text is copied because setenv below may invalidate the pointer. An unset PATH gives
        // null, which std::string cannot be built from, so it is kept as an empty string.
        const char* path = std::getenv("PATH");
        m_Path = path ? path : "";
        // Neither the desktop's opener nor anything else of the machine: the tests put their programs here.
        m_Drive.MakeFolder("bin");
        ::setenv("PATH", m_Drive.HostPath("bin").c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", m_Path.c_str(), 1);
        SetProductServices(m_Old);
        MappingFixture::TearDown();
    }

    // A program that writes its arguments, one a line, to <name>.out beside it.
    std::string RecordingProgram(const std::string& name) {
        const std::string path = m_Drive.HostPath("bin/" + name);
        // The output is written under .tmp and renamed to .out as the last step, so Recorded,
        // which waits for .out to exist, cannot read a half-written file. mv needs its full path
        // because PATH holds just the test's bin folder. With one argument a line, an address
        // split at its spaces would show as several lines.
        m_Drive.Write("bin/" + name, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\n/bin/mv \"$0.tmp\" \"$0.out\"\n");
        ::chmod(path.c_str(), 0755);
        return path;
    }
    // The arguments the recording program got; empty when it did not run within a few seconds.
    std::vector<std::string> Recorded(const std::string& name) {
        const std::string out = m_Drive.HostPath("bin/" + name + ".out");
        // The program is a process of its own and may finish after Execute has returned. 500 waits
        // of 10 ms make about five seconds at most.
        for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(out);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        // Removed so that the next call in the same test waits for a new run and does not read
        // this one again.
        std::filesystem::remove(out);
        return lines;
    }
    // Looks once, without waiting. Output already taken by Recorded no longer counts.
    bool Ran(const std::string& name) { return std::filesystem::exists(m_Drive.HostPath("bin/" + name + ".out")); }

    QVCString Section() { return QVCString("Internet"); }
    void Set(const char* key, int value) { GetProgramSettings().WriteInt(QVCString(key), value, Section(), 1); }
    void SetBrowser(const std::string& path) {
        GetProgramSettings().WriteString(QVCString("Browser"), QVCString(path.c_str()), Section(), 1);
    }
    std::string Browser() {
        QVCString out;
        // The default tells a missing key from one that holds an empty string.
        GetProgramSettings().ReadString(QVCString("Browser"), out, Section(), "<none>");
        return out.GetBuffer();
    }
    u32 Flag(const char* key) {
        // No test stores 99, so getting it back means the key is not there.
        u32 v = 99;
        GetProgramSettings().ReadInt(QVCString(key), &v, Section(), 99);
        return v;
    }
    std::string Clipboard() {
        plat::MemoryHandle h = plat::GetClipboardData(plat::CF_TEXT);
        if (h == nullptr) return "<empty>";
        // Copied into a string before the unlock, as the pointer is good only while the memory is
        // locked.
        std::string text = static_cast<const char*>(plat::GlobalLock(h));
        plat::GlobalUnlock(h);
        return text;
    }
    // Writes the record Load expects, the address and an empty second string. A failed ASSERT here
    // leaves this function only; the calling test goes on.
    void Go(const char* address, QVCBaseObject* owner = nullptr) {
        RecordWriter w;
        w.String(address).String("");
        QVCStream stream(w.Data().data(), static_cast<u32>(w.Size()));
        QVCGoUrlAction action;
        ASSERT_EQ(action.Load(&stream, owner), 1);
        EXPECT_EQ(action.Execute(), 1);
    }

    HeadlessDesktop m_Desktop;
    TestProduct m_Product;
    QVCProductServices* m_Old = nullptr;
    std::string m_Path;
    DialogScript m_Script;
};

TEST_F(ActionTest, QuitClosesTheMainWindowAfterItsWatchersHeardItFinish) {
    for (bool withOwner : {false, true}) {
        g_Log.clear();
        Owner owner;
        QVCQuitAction quit(g_QuitType);
        quit.SetOwner(withOwner ? &owner : nullptr);
        Watcher watcher;
        quit.WatchFinish(&watcher);
        ASSERT_EQ(quit.Start(), 1);
        // Start only queues the action: the finish notice and the close both wait for Pump.
        EXPECT_TRUE(g_Log.empty());
        m_Desktop.Pump();
        EXPECT_EQ(g_Log, (std::vector<std::string>{"finish", "close"})) << withOwner;
    }
}

// The addresses hold spaces, quotes, semicolons and leading dashes, and each must still arrive as
// one argument. One that begins with a dash gets ./ in front, so that the browser cannot read it
// as an option; a file arrives as its host path.
TEST_F(ActionTest, AddressesReachTheBrowserAsItsOneArgument) {
    const std::string browser = RecordingProgram("browser");
    SetBrowser(m_Drive.Path("bin\\browser"));
    Set("UseDefault", 0);
    m_Drive.Write("page.htm", "<p>");
    struct Case {
        const char* m_Address;
        std::string m_Argument;
    } cases[] = {
        {"http://example.com/a b?q=\"x\";rm -rf ~", "http://example.com/a b?q=\"x\";rm -rf ~"},
        {"-remote; touch pwned", "./-remote; touch pwned"},
        {"--new-window 'x' \"y\"", "./--new-window 'x' \"y\""},
        {"\\DOCS\\page.htm", m_Drive.HostPath("page.htm")},
    };
    for (const Case& c : cases) {
        Go(c.m_Address);
        EXPECT_EQ(Recorded("browser"), std::vector<std::string>{c.m_Argument}) << c.m_Address;
        // The clipboard gets the address as it was given, without the added ./, but for the file
        // it gets the drive path and not the host path.
        EXPECT_EQ(Clipboard(), c.m_Address[0] == '\\' ? m_Drive.Path("page.htm") : std::string(c.m_Address));
    }
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    // A file of the owner's resource folder, by its host path.
    m_Drive.Write("NAV/-story.htm", "x");
    Owner owner;
    owner.m_Folder = m_Drive.Path("NAV\\").c_str();
    Go("-story.htm", &owner);
    // No ./ is needed here: the folder comes first in the path, so the dash no longer leads.
    EXPECT_EQ(Recorded("browser"), std::vector<std::string>{m_Drive.HostPath("NAV/-story.htm")});
    EXPECT_EQ(Reports(), 0u) << ShownText();
}

TEST_F(ActionTest, TheDesktopOpensAddressesFirstWhenAskedTo) {
    RecordingProgram("browser");
    SetBrowser(m_Drive.Path("bin\\browser"));
    Set("UseDefault", 1);
    // Without the desktop's opener the browser runs.
    Go("http://example.com/");
    EXPECT_EQ(Recorded("browser"), std::vector<std::string>{"http://example.com/"});
    // From here on bin holds a program of the opener's name, and UseDefault prefers it to the
    // browser.
    RecordingProgram("xdg-open");
    Go("http://example.com/two");
    EXPECT_EQ(Recorded("xdg-open"), std::vector<std::string>{"http://example.com/two"});
    // Recorded took away the browser's first output, so a file here would mean a second run.
    EXPECT_FALSE(Ran("browser"));
}

TEST_F(ActionTest, WithoutLaunchingTheAddressIsOnlyCopied) {
    RecordingProgram("browser");
    SetBrowser(m_Drive.Path("bin\\browser"));
    // Takes precedence although a browser is set and can be run.
    Set("NoLaunch", 1);
    Go("http://example.com/only");
    EXPECT_EQ(Clipboard(), "http://example.com/only");
    EXPECT_NE(ShownText().find("has been copied to the clipboard"), std::string::npos);
    EXPECT_NE(ShownText().find("'Online Setup'"), std::string::npos);
    EXPECT_FALSE(Ran("browser"));
}

TEST_F(ActionTest, AMissingBrowserStartsTheSetUpAgain) {
    const std::string opener = RecordingProgram("xdg-open");
    // Nothing of this name is ever written to bin, so starting it fails and the set-up runs within
    // Go.
    SetBrowser(m_Drive.Path("bin\\gone"));
    Set("UseDefault", 0);
    m_Drive.Write("page.htm", "x");
    m_Presenter.QueueDialogAnswer(kErrYes);
    Go("page.htm");
    EXPECT_NE(ShownText().find("Your default Web browser is Xdg-open."), std::string::npos) << ShownText();
    // The set-up stored the opener as the browser in place of bin\gone. That is why the page
    // reaches xdg-open although UseDefault is 0.
    EXPECT_EQ(Browser(), opener);
    EXPECT_EQ(Recorded("xdg-open"), std::vector<std::string>{m_Drive.HostPath("page.htm")});
}

TEST_F(ActionTest, OnLineSetupAsksAgainFromACleanChoice) {
    SetBrowser("C:\\OLD.EXE");
    Set("UseAOL", 1);
    Set("NoLaunch", 1);
    // No default browser: cancelling the dialog stores that nothing is to be launched.
    m_Script.Press(2);
    QVCOnLineSetupAction setup;
    EXPECT_EQ(setup.Execute(), 1);
    // The browser and UseAOL keys are gone, as their defaults come back, while NoLaunch and
    // UseDefault hold stored values.
    EXPECT_EQ(Browser(), "<none>");
    EXPECT_EQ(Flag("UseAOL"), 99u);
    EXPECT_EQ(Flag("NoLaunch"), 1u);
    EXPECT_EQ(Flag("UseDefault"), 0u);
    // Locate, choose, go back, choose another, finish.
    m_Drive.Write("TOOLS/firefox.exe", "x");
    m_Drive.Write("TOOLS/lynx.exe", "x");
    auto choose = [](std::string name) {
        // The name is captured by value because the step runs later, inside Execute, when the
        // argument no longer exists.
        return [name](plat::WindowHandle chooser, plat::ModalKind) {
            plat::SetDlgItemText(chooser, plat::kChooserFileName, name.c_str());
            plat::PressDlgButton(chooser, plat::IDOK);
        };
    };
    std::string confirmed;
    // One step answers one dialog, in the order they open: 1 goes on to the file chooser, and 2 on
    // the confirmation goes back to it.
    m_Script.Press(1);
    m_Script.Then(choose(m_Drive.Path("TOOLS\\lynx.exe")));
    m_Script.Press(2);
    m_Script.Then(choose(m_Drive.Path("TOOLS\\firefox.exe")));
    m_Script.Then([&confirmed](plat::WindowHandle dialog, plat::ModalKind) {
        // Read before the press, while the dialog is still up.
        confirmed = plat::GetDlgItemString(dialog, 2752);
        plat::PressDlgButton(dialog, 1);
    });
    EXPECT_EQ(setup.Execute(), 1);
    // Steps left over would mean that fewer dialogs opened than expected.
    EXPECT_TRUE(m_Script.Done());
    EXPECT_EQ(Browser(), m_Drive.Path("TOOLS\\firefox.exe"));
    EXPECT_NE(confirmed.find("You have selected Firefox as your Web browser."), std::string::npos) << confirmed;
    // Finishing the set-up undoes the 1 that cancelling stored.
    EXPECT_EQ(Flag("NoLaunch"), 0u);
}

TEST_F(ActionTest, StartCopiesAndQueuesOnlyWhatCanRun) {
    QVCGoUrlAction empty;
    EXPECT_EQ(empty.Start(), 0);
    QVCGoUrlAction go;
    go.SetAddresses("http://a/", "aol://b");
    QVCAction* copy = CopyGoUrlAction(&go);
    // The comparison answers 1 for equal and 0 for different, unlike strcmp. The copy is a
    // separate object that the caller deletes.
    EXPECT_EQ(CompareGoUrlActions(copy, &go), 1);
    delete copy;
    QVCGoUrlAction other;
    other.SetAddresses("http://c/", "");
    EXPECT_EQ(CompareGoUrlActions(&other, &go), 0);
}

} // namespace
