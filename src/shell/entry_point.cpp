/*
 * Starts the program, runs its message loop and closes it down. WinMain first makes way for a copy
 * that already runs, then opens the error log, runs the start-up chain of InitApplication, pumps
 * messages until the quit message, and releases what was set up. The chain's order matters:
 * CreateApplication installs the services and loads the options that the later steps rely on, and
 * each step notes itself in g_FailedStep before it runs. Together with a presenter that counts
 * reports, this lets WinMain explain a failed start that has not been explained yet. The window
 * procedures for page and video windows, and the services object through which the engine reaches
 * shell functions and options, are here too.
 */
#include "shell/entry_point.h"
#include "shell/menu.h"

#include "shell/coverage_log.h"
#include "shell/printing.h"

#include "engine/action_scheduler.h"
#include "engine/anim_hotspot.h"
#include "engine/caret_services.h"
#include "engine/change_page_action.h"
#include "engine/data_discovery.h"
#include "engine/hotspot.h"
#include "engine/page.h"
#include "engine/panel_object.h"
#include "engine/play_pics_animation.h"
#include "engine/popup_page.h"
#include "engine/product.h"
#include "engine/resource.h"
#include "engine/shell_services.h"
#include "engine/title_services.h"
#include "foundation/alert_dialog.h"
#include "foundation/developer.h"
#include "foundation/error_log.h"
#include "foundation/error_report.h"
#include "foundation/memory_reserve.h"
#include "foundation/module.h"
#include "foundation/registry.h"
#include "foundation/settings.h"
#include "foundation/text.h"
#include "foundation/version_info.h"
#include "foundation/system_services.h"
#include "graphics/font.h"
#include "graphics/slate_drawing.h"
#include "graphics/wing_dc_pool.h"
#include "media/decoder.h"
#include "media/media_actions.h"
#include "media/wave_channel.h"
#include "platform/gdi/gdi.h"
#include "platform/registry/config.h"
#include "platform/window/single_instance.h"
#include "platform/window/window_manager.h"
#include "media/video_io.h"
#include "media/video_resource.h"
#include "shell/bitmap.h"
#include "shell/developer_options.h"
#include "shell/main_window_dispatcher.h"
#include "shell/window_class.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr const char* kSource = "Core\\Shell\\Main";
constexpr u16 kIconId = 1900;

// Owned here from the first CheckSingleInstance until CloseSingleInstance.
plat::SingleInstance* g_Instance = nullptr;
std::string g_InstanceFolder;
// Numbers the idle passes; RunMessageLoop restarts it from 0 when messages arrive and hands the
// value to the idle handlers.
u32 g_IdleCounter = 0;

// The steps of the start-up chain, and the one that stopped it.
enum class StartStep { None, CreateApplication, RegisterClasses, CheckDevices, ShowMainWindow, SystemMenu };
StartStep g_FailedStep = StartStep::None;

// Stands in front of the presenter while the start-up chain runs, counting the reports that reach the user.
// A notice for information (the first run's settings copied) says nothing of why the chain stopped.
class CountingPresenter final : public QVCErrorPresenter {
public:
    // Keeps a reference only, so the wrapped presenter must outlive this object.
    explicit CountingPresenter(QVCErrorPresenter& inner) : m_Inner(inner) {}
    int RunDialog(const QVCErrorDialogSetup& setup, const QVCString& message, const QVCString& secondText,
                  u16* checked) override {
        if (setup.m_Icon != kErrKindMessage) ++m_Shown;
        return m_Inner.RunDialog(setup, message, secondText, checked);
    }
    int MessageBox(const QVCString& text, u32 style, const QVCString& caption) override {
        // The mask leaves only the icon bits of the style, so the choice of buttons plays no part
        // in the test.
        if ((style & 0x70) != kMbIconInformation) ++m_Shown;
        return m_Inner.MessageBox(text, style, caption);
    }
    void ReloadDialog() override { m_Inner.ReloadDialog(); }
    void Break() override { m_Inner.Break(); }
    [[noreturn]] void Quit() override {
        // This method promises not to return. Should the inner presenter come back, the process
        // ends on the next line with code 1, without running destructors or exit handlers.
        m_Inner.Quit();
        std::_Exit(1);
    }
    int Shown() const { return m_Shown; }

private:
    QVCErrorPresenter& m_Inner;
    int m_Shown = 0;
};

// Why the title did not start, for a step that stopped the chain without a word of its own.
QVCString StartFailureText(StartStep step) {
    switch (step) {
    case StartStep::CreateApplication:
        return "The title could not start: its data was not found, or there is not enough memory.";
    case StartStep::RegisterClasses:
        return "The title could not start: its window classes could not be registered.";
    case StartStep::CheckDevices:
        return "The title could not start: the sound device could not be checked.";
    case StartStep::ShowMainWindow: {
        QVCString name;
        // The file name comes from the string resources, with a built-in name when the resource
        // cannot be loaded; the full path lets the user see which file is meant.
        if (!name.LoadString(5402)) name = "quarn.png";
        const QVCString path = GetModuleDirectory() + name;
        return FormatText1("The title could not be shown: its data file %1 is damaged, or its first page "
                           "could not be opened.",
                           path);
    }
    case StartStep::SystemMenu:
        return "The title could not start: its system menu could not be built.";
    case StartStep::None:
        break;
    }
    return "The title could not start.";
}

QVCWindowClass PageWindowClass() {
    QVCWindowClass c;
    c.m_Name = kPageWindowClass;
    c.m_Creator = CreatePageWindowObject;
    c.m_WindowProc = MainWindowProc;
    c.m_Brush = 255; // white
    c.m_IconId = kIconId;
    c.m_DoubleClicks = 1;
    return c;
}

QVCWindowClass VideoWindowClass() {
    QVCWindowClass c;
    c.m_Name = "Video";
    c.m_Creator = CreatePlainWindowObject;
    c.m_WindowProc = ChildWindowProc;
    c.m_IconId = kIconId;
    c.m_DoubleClicks = 1;
    return c;
}

// These objects are built during static initialisation, before WinMain runs, so both classes are
// known by the time RegisterWindowClasses is called.
const QVCWindowClassRegistration g_PageWindows(PageWindowClass(), 0);
const QVCWindowClassRegistration g_VideoWindows(VideoWindowClass(), 0);

// What the application object and the pages ask of the shell.
class ShellServices final : public QVCShellServices {
public:
    plat::WindowHandle CreateMainWindow(const QVCString& title, i32 width, i32 height) override {
        // The leading "::" is needed: without it the name would find this very method, which would
        // call itself without end.
        return ::CreateMainWindow(title, width, height);
    }
    plat::WindowHandle CreateClassWindow(const QVCWindowParams& params, const QVCString& className) override {
        return ::CreateClassWindow(params, className);
    }
    u16 IsApplicationActive() override { return GetMainWindowDispatcher().IsApplicationActive(); }
    QVCString GetDataPath() override { return ::GetDataPath(); }
    QVCString GetMungePath() override { return DeveloperOptions().m_MungePath; }
    QVCString GetPagesPath() override { return DeveloperOptions().m_PagesPath; }
    u16 GetDisplayPageName() override { return DeveloperOptions().m_DisplayPageName; }
    u16 GetTestSwitch() override { return DeveloperOptions().m_TestSwitch; }
    u16 IsMungedData() override { return ::IsMungedData(); }
    QVCString GetMntFilePath() override { return MntFilePath(); }
    QVCString GetMngFilePath() override { return MngFilePath(); }
};

ShellServices& TheShellServices() {
    // Never deleted, so the pointer given to SetShellServices stays valid until the process ends,
    // whatever the order of static destruction.
    static auto* services = new ShellServices;
    return *services;
}

// A settings file that cannot be used is told to the user like any other report.
void ReportSettingsNotice(const std::string& text) {
    ReportErrorNoLocation(QVCString(text.c_str()), kErrContinue, kErrKindWarning);
}

} // namespace

void SetSingleInstanceFolder(const std::string& folder) {
    // Has to be set before the first CheckSingleInstance, which builds the instance object with
    // this folder.
    g_InstanceFolder = folder;
}

QVCString GetVersionProductName() {
    return GetProductName();
}

u32 GetIdleCounter() {
    return g_IdleCounter;
}

// True only when another copy holds the place. Lack of memory for the object answers false, so the
// program starts without the check rather than not at all.
bool CheckSingleInstance() {
    if (g_Instance == nullptr) g_Instance = new (std::nothrow) plat::SingleInstance(g_InstanceFolder);
    if (g_Instance == nullptr) return false;
    const QVCString name = GetVersionProductName();
    const plat::SingleInstance::Result r =
        g_Instance->Acquire(name.GetBuffer(), kPageWindowClass, name.GetBuffer());
    // On any other result the object stays alive, to be given up by CloseSingleInstance at the end
    // of the run.
    if (r != plat::SingleInstance::Result::Other) return false;
    CloseSingleInstance();
    return true;
}

void CloseSingleInstance() {
    // Deleting null does nothing, so a repeated call does no harm.
    delete g_Instance;
    g_Instance = nullptr;
}

void ReleaseProgramObjects() {
    DestroyFontTable();
    DestroyWinGDCPool();
    DestroyNameRegistries();
}

// The short way out: it gives up the instance and the log but destroys no application, pages or
// caches.
void EndRunAtOnce() {
    CloseSingleInstance();
    ReleaseErrorLogForRun();
}

int WinMain(void* instance, void* previousInstance, char* commandLine, int /*show*/) {
    LoadVersionInfo();
    SetDrawingServices(&SlateDrawing());
    // A second copy ends before it touches the log, which belongs to the copy that runs.
    if (CheckSingleInstance()) {
        std::fprintf(stderr, "quarn: %s already runs for this user: that copy was brought forward\n",
                     GetVersionProductName().GetBuffer());
        // The start-up chain has not run in this copy, so there is no application to shut down.
        // Code 0 means that handing over to the running copy is not a failure.
        ReleaseProgramObjects();
        return 0;
    }
    // The error log is held open from here to the end of the run; reports go to it.
    static QVCFileErrorLog* log = new QVCFileErrorLog;
    SetErrorLog(log);
    HoldErrorLogForRun();
    QVCStartRecord start{instance, previousInstance, commandLine};
    QVCErrorPresenter& presenter = GetErrorPresenter();
    // The counter stands on this function's stack and is in force only during the chain; the
    // former presenter is put back right after it, before the message loop and before the closing
    // report below.
    CountingPresenter counting(presenter);
    SetErrorPresenter(&counting);
    const bool started = InitApplication(&start);
    SetErrorPresenter(&presenter);
    // A title that could not be shown ends with a failure, and always after saying why.
    int code = 1;
    // The code remains 1 unless the loop ran and gave its own. The general text is shown only when
    // the chain reported nothing itself, so the user does not get a second message for the same
    // failure.
    if (started)
        code = RunMessageLoop();
    else if (counting.Shown() == 0)
        ReportErrorNoLocation(StartFailureText(g_FailedStep), kErrOK, kErrKindError);
    CloseSingleInstance();
    ShutdownApplication();
    // Released only after the shutdown, so that reports made while the application closes still
    // reach the log.
    ReleaseErrorLogForRun();
    ReleaseProgramObjects();
    return code;
}

bool InitApplication(QVCStartRecord* start) {
    // Each step is noted before it is called, so when one answers false its name is left for
    // StartFailureText; None comes back only after the last has succeeded.
    g_FailedStep = StartStep::CreateApplication;
    if (!CreateApplication(start)) return false;
    g_FailedStep = StartStep::RegisterClasses;
    if (!RegisterWindowClasses(start)) return false;
    g_FailedStep = StartStep::CheckDevices;
    if (!CheckDevices()) return false;
    g_FailedStep = StartStep::ShowMainWindow;
    if (!ShowMainWindow()) return false;
    g_FailedStep = StartStep::SystemMenu;
    if (!BuildSystemMenu()) return false;
    g_FailedStep = StartStep::None;
    return true;
}

// Runs at the very start of CreateApplication, well before ShowMainWindow opens the title.
void RegisterCoreNames() {
    RegisterPageNavigationActions();
    RegisterHotspotClass();
    RegisterPopupPageType();
    RegisterAnimHotspotClass();
    RegisterBitmapClass();
    RegisterVideo();
    RegisterMediaActions();
    RegisterEngineCodecs();
}

bool CreateApplication(QVCStartRecord* start) {
    RegisterCoreNames();
    InstallPlayPicsAnimation();
    SetShellServices(&TheShellServices());
    // The owner is looked up on each alert, not once here, because no application exists yet;
    // alerts raised this early have no owner window.
    SetAlertDialogOwner([] {
        QVCProduct* application = GetApplication();
        return application ? application->GetMainWindow() : plat::kNoWindow;
    });
    // Set before the options are loaded, so that a problem with the settings file found during
    // that reading is reported.
    plat::SetSettingsNoticeHandler(ReportSettingsNotice);
    LoadDeveloperOptions(start ? start->m_CommandLine : nullptr);
    InstallCoverageLog();
    // Country and the memory minimum below come from the options, so both uses must follow
    // LoadDeveloperOptions.
    const QVCDeveloperOptions& options = DeveloperOptions();
    SetLanguageFromCountry(GetVersionLanguage(), options.m_Country.GetBuffer());
    CheckFreeMemory(options.m_MinimumkRAM);
    InstallMemoryReserve();
    InstallDataDiscovery();
    // In developer mode the configured data path is checked; otherwise the data is searched for.
    // If that fails the chain ends before an application object exists.
    if (IsDeveloperMode() ? !ValidateDataPath() : !FindDataCdQuiet()) return false;

    auto* application = new (std::nothrow) QVCApplication;
    if (application == nullptr) return false;
    // From here on the application is reached through GetApplication; ShowMainWindow deletes it
    // when its Init fails, ShutdownApplication otherwise.
    SetApplication(application);
    application->SetCompiledData(1);
    application->SetStartEntry(ReadStartOption(start ? start->m_CommandLine : nullptr));
    return true;
}

bool RegisterWindowClasses(QVCStartRecord* start) {
    // A previous instance means the classes count as registered already. 32-bit Windows passes
    // null here, which leads to the registration.
    if (start != nullptr && start->m_PreviousInstance != nullptr) return true;
    return RegisterListedClasses();
}

bool CheckDevices() {
    // The idle pass services the sound channels.
    SetSoundService(ServiceChannels);
    // A failed probe of the sound device stops the start, while a missing mouse is only reported.
    if (!ProbeWaveDevice()) return false;
    if (plat::GetSystemMetrics(plat::SM_MOUSEPRESENT) == 0) ReportErrorIdNoLocation(1165, 0x100, 0);
    return true;
}

bool ShowMainWindow() {
    QVCProduct* application = GetApplication();
    if (application == nullptr) return false;
    application->SetTitle(CreateTitle());
    if (!application->Init()) {
        // The splash window goes while the application still exists. Clearing the pointer after
        // the delete keeps ShutdownApplication, which runs after a failed start as well, from
        // deleting the object again.
        application->DestroySplashWindow();
        delete application;
        SetApplication(nullptr);
        return false;
    }
    const plat::WindowHandle main = application->GetMainWindow();
    // Gives the window the chance to realize its palette before it becomes visible.
    plat::SendMessage(main, plat::WM_QUERYNEWPALETTE, 0, 0);
    plat::ShowWindow(main, plat::SW_SHOWNORMAL);
    plat::UpdateWindow(main);
    // UpdateWindow has the main window painted at once, so the splash window disappears only when
    // there is something in its place.
    application->DestroySplashWindow();
    return true;
}

plat::WindowHandle CreateMainWindow(const QVCString& title, i32 width, i32 height) {
    QVCWindowParams params;
    params.m_Title = title;
    params.m_Width = width;
    params.m_Height = height;
    params.m_Style = kMainWindowStyle;
    const plat::WindowHandle window = CreateClassWindow(params, QVCString(kPageWindowClass));
    if (window == plat::kNoWindow) {
        // The busy state ends before the report is shown.
        if (QVCProduct* application = GetApplication()) application->EndBusy();
        ReportErrorId(1019, 0x170, kSource, __LINE__, __DATE__, __TIME__);
        return plat::kNoWindow;
    }
    plat::SetFocus(window);
    const plat::DcHandle dc = plat::GetDC(window);
    if (dc == plat::DcHandle{}) return window;
    const int bits = plat::GetDeviceCaps(dc, plat::PLANES) * plat::GetDeviceCaps(dc, plat::BITSPIXEL);
    // Shifting a 32-bit 1 by 32 or more is undefined, so deep displays are capped at 2 to the
    // power 31; 1 plane of 4 bits gives 16 colours, and 1 of 8 gives 256.
    const double colours = bits >= 31 ? 2147483648.0 : static_cast<double>(1u << bits);
    // Catches displays such as 16 colours: 16 is below 20 and lies between 2 and 256. On a
    // true-colour display NUMCOLORS is -1, also below 20, and only the upper bound on colours
    // keeps the report away.
    if (plat::GetDeviceCaps(dc, plat::NUMCOLORS) < 20 && colours > 2 && colours < 256)
        ReportErrorId(1166, 0x170, kSource, __LINE__, __DATE__, __TIME__);

    QVCProduct* application = GetApplication();
    const auto palette = static_cast<plat::PaletteHandle>(application ? application->GetCurrentPalette() : 0);
    if (palette != plat::PaletteHandle{}) {
        plat::PaletteEntry entries[256];
        plat::GetPaletteEntries(palette, 0, 256, entries);
        plat::PaletteEntry system[256];
        const bool eightBits = plat::GetDeviceCaps(dc, plat::BITSPIXEL) == 8;
        if (eightBits) plat::GetSystemPaletteEntries(dc, 0, 256, system);
        for (int i = 0; i < 256; ++i) {
            // Windows reserves the first ten and last ten entries of a 256-colour palette for
            // itself. On an 8-bit display they are copied from the screen so that both agree. The
            // 236 between are marked PC_NOCOLLAPSE, so each asks for its own slot instead of being
            // matched to an equal colour.
            if (i < 10 || i > 245) {
                if (eightBits) entries[i] = system[i];
            } else {
                entries[i].flags = plat::PC_NOCOLLAPSE;
            }
        }
        plat::SetPaletteEntries(palette, 0, 256, entries);
        // The palette is selected only long enough to be realized; the former one returns to the
        // device context before that is released.
        const plat::PaletteHandle old = plat::SelectPalette(dc, palette, false);
        plat::RealizePalette(dc);
        plat::SelectPalette(dc, old, true);
    }
    plat::ReleaseDC(window, dc);
    return window;
}

bool BuildSystemMenu() {
    MenuRegistry* registry = MenuRegistry::create();
    if (registry == nullptr) return false;
    QVCProduct* application = GetApplication();
    // The chain reaches this step after ShowMainWindow, so the main window exists to own the menu.
    SetMenuOwnerWindow(application ? application->GetMainWindow() : plat::kNoWindow);
    Menu* menu = registry->AddMenu(new (std::nothrow) Menu("The System Menu", "SystemMenu"));
    if (menu == nullptr) return false;
    menu->AddSeparator("-");
    QVCString about;
    // Built-in text for a missing string resource.
    if (!about.LoadString(3012)) about = "&About ...";
    menu->AddItem(about, "item",
                  new SimpleCommandConst<QVCMainWindowDispatcher>(&GetMainWindowDispatcher(),
                                                                  &QVCMainWindowDispatcher::ShowAboutDialog),
                  1);
    // The way back for a developer who ticked the box that disables the options dialog: the item
    // calls SetDisableDialog with 0. It is decided once, when the menu is built.
    if (IsDeveloperMode() && DeveloperOptions().m_DisableDialog) {
        menu->AddSeparator("-");
        menu->AddItem("Enable Options Dialog", "item", new QVCValueCommand(SetDisableDialog, 0), 1);
    }
    return true;
}

bool RunIdle(u32 count) {
    QVCProduct* application = GetApplication();
    // Without an application the answer is false, which sends the message loop to wait in
    // GetMessage.
    return application != nullptr && application->RunIdleHandlers(count);
}

int RunMessageLoop() {
    plat::Message m;
    for (;;) {
        // The message is only looked at and stays in the queue for GetMessage below. While none
        // waits, idle passes run one after another; once the handlers answer false, the loop
        // leaves them and blocks until a message comes.
        while (!plat::PeekMessage(&m, plat::kNoWindow, 0, 0, plat::PM_NOREMOVE)) {
            const u32 n = g_IdleCounter++;
            if (!RunIdle(n)) break;
            plat::LetTimePass();
        }
        // A finished sound buffer does not count as activity, so its message leaves the idle count
        // running.
        if (m.message != plat::MM_WOM_DONE) g_IdleCounter = 0;
        // GetMessage answers false for the quit message, whose wParam is the exit code: 0 when
        // OnWindowDestroyed posted it.
        if (!plat::GetMessage(&m, plat::kNoWindow, 0, 0)) break;
        plat::TranslateMessage(&m);
        plat::DispatchMessage(&m);
    }
    return static_cast<int>(m.wParam);
}

void ShutdownApplication() {
    FreeMemoryReserve();
    // There is no application when the start failed before creating one or when ShowMainWindow has
    // already deleted it; the releases below are still done.
    if (QVCProduct* application = GetApplication()) {
        application->Flush(0);
        delete application;
        SetApplication(nullptr);
        FreeMemoryReserve();
    }
    GetBitmapCache().ReleaseAll();
    RemoveVideoIoProcs();
    FreePrinterDialogRecord();
    // Taken away only after the application is deleted, since the application and its pages ask
    // the shell through this object.
    SetShellServices(nullptr);
    plat::SetSettingsNoticeHandler(nullptr);
}

plat::LResult MainWindowProc(plat::WindowHandle w, u32 message, plat::WParam wParam, plat::LParam lParam) {
    QVCMainWindowDispatcher& dispatcher = GetMainWindowDispatcher();
    // Push and pop must stay paired around the dispatch: a handler may send messages that enter
    // this procedure again, and each level then finds its own message on top.
    dispatcher.PushMessage(w, message, wParam, lParam);
    const plat::LResult result = dispatcher.Dispatch(w, message, wParam, lParam);
    dispatcher.PopMessage();
    return result;
}

plat::LResult ChildWindowProc(plat::WindowHandle w, u32 message, plat::WParam wParam, plat::LParam lParam) {
    switch (message) {
    // The window object is tied to its window from WM_CREATE until WM_DESTROY, which deletes it.
    case plat::WM_CREATE:
        BindCreatedWindowObject(w, lParam);
        return 0;
    case plat::WM_DESTROY:
        DeleteWindowObject(w);
        return 0;
    case plat::WM_ERASEBKGND:
        // Says that the background has been erased, so none is painted under the video.
        return 1;
    case plat::WM_LBUTTONUP:
        ServiceResources(0);
        return 1;
    case plat::MM_MCINOTIFY:
        // Of the MCI notify codes, 1 means that the play ended successfully and 4 that it was
        // aborted; the others are answered without any action.
        if (wParam == 1 || wParam == 4) {
            ServiceResources(1);
            if (QVCProduct* application = GetApplication()) application->ClearVideoPlaying();
        }
        return 1;
    default:
        return plat::DefWindowProc(w, message, wParam, lParam);
    }
}

void OnWindowDestroyed(plat::WindowHandle w) {
    QVCProduct* application = GetApplication();
    if (application != nullptr && application->GetCaretManager() != nullptr)
        application->GetCaretManager()->OnWindowDestroyed(w);
    // The end of the main window ends the program: the menus go, and the quit message makes
    // RunMessageLoop return 0. The same happens when no application is left to ask.
    if (application == nullptr || w == application->GetMainWindow()) {
        MenuRegistry::destroy();
        plat::PostQuitMessage(0);
        return;
    }
    // The splash window belongs to no page, so its end fires no close event.
    if (w == application->GetSplashWindow()) return;
    const auto owner = static_cast<plat::WindowHandle>(plat::GetParent(w));
    // The page that owned the window is made current before the close event is fired; if the
    // parent is no page's window, the current page stays as it is.
    if (QVCPage* page = application->FindPageByWindow(owner)) application->SetCurrentPage(page);
    application->FireEvent(OnCloseEvent(), 0);
}

void CenterOverFirstPage(plat::WindowHandle w) {
    QVCProduct* application = GetApplication();
    QVCPage* first = application ? application->GetFirstPage() : nullptr;
    if (first == nullptr) return;
    plat::Rect page, r;
    plat::GetWindowRect(first->GetWindow(), &page);
    plat::GetWindowRect(w, &r);
    // Half the window's width is taken from the page's middle: a page from 100 to 740 has its
    // middle at 420, so a window 200 wide starts at 320. The size is kept, and without a first
    // page the window is not moved.
    const i32 x = (page.left + page.right) / 2 - (r.right - r.left) / 2;
    const i32 y = (page.top + page.bottom) / 2 - (r.bottom - r.top) / 2;
    plat::MoveWindow(w, x, y, r.right - r.left, r.bottom - r.top, false);
}
