/*
 * Runs the whole sample title inside the calling process, with its files in a temporary folder and
 * its screen and input on a headless backend. The constructor sets up what outlives a run (files,
 * drives, folders, desktop, drawing) and the destructor takes it down; Start and Stop bracket the
 * run between them. Input and ClickClient turn a script into events, and Pump carries the
 * resulting messages to the windows. Drives, desktop and folders are set through free functions,
 * not held in the object, so two hosts alive together would disturb each other.
 */
#include "sample_host.h"
#include "sample_text.h"

#include "title/title_product.h"

#include "engine/page.h"
#include "engine/product.h"
#include "foundation/module.h"
#include "graphics/slate_drawing.h"
#include "platform/files/drives.h"
#include "platform/registry/config.h"
#include "platform/window/window_manager.h"
#include "sample_title.h"
#include "shell/entry_point.h"
#include "shell/window_class.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace sampletitle {

namespace {
constexpr char kProgramDrive = 'P';
constexpr char kCdDrive = 'D';
} // namespace

SampleHost::SampleHost() {
    RegisterSampleTextClass();
    char pattern[] = "/tmp/quarn-sample-XXXXXX";
    if (mkdtemp(pattern) != nullptr) m_Folder = pattern;
    std::string error;
    WriteSampleTitle(m_Folder + "/prog", m_Folder + "/cd", &error);
    plat::MapDrive(kProgramDrive, plat::DriveInfo{m_Folder + "/prog", plat::DRIVE_FIXED, "", true});
    plat::MapDrive(kCdDrive, plat::DriveInfo{m_Folder + "/cd", plat::DRIVE_CDROM, kVolumeLabel, true});
    SetModuleDirectory(QVCString("P:\\"));
    // Settings the run writes stay in the host's folder.
    plat::SetConfigFolders(m_Folder + "/config", m_Folder + "/config/windows");
    // The desktop keeps using m_Backend through this pointer, so the destructor stops it before
    // the member goes.
    plat::StartDesktop(&m_Backend, plat::DesktopConfig{});
    SetDrawingServices(&SlateDrawing());
}

SampleHost::~SampleHost() {
    // The program must close while its desktop, drawing services and drives still exist; the
    // folder goes last.
    Stop();
    SetDrawingServices(nullptr);
    plat::StopDesktop();
    SetModuleDirectory(QVCString());
    plat::SetConfigFolders("", "");
    plat::UnmapDrive(kProgramDrive);
    plat::UnmapDrive(kCdDrive);
    std::error_code ignored;
    std::filesystem::remove_all(m_Folder, ignored);
}

bool SampleHost::Start(const std::string& commandLine, bool playOut) {
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back(0);
    QVCStartRecord start{nullptr, nullptr, line.data()};
    RegisterTitle();
    m_Running = InitApplication(&start);
    // A failed start is undone here, because Stop does nothing while m_Running is false.
    if (!m_Running) {
        ShutdownApplication();
        UnregisterListedClasses();
        return false;
    }
    if (playOut) Pump();
    return true;
}

void SampleHost::Stop() {
    if (!m_Running) return;
    m_Running = false;
    Pump();
    ShutdownApplication();
    // What the end of the process does for the program's classes.
    while (plat::IsWindow(plat::FindWindow(nullptr, nullptr)))
        plat::DestroyWindow(plat::FindWindow(nullptr, nullptr));
    UnregisterListedClasses();
    // Messages left over, a quit message included, are dropped undispatched so that a later Start
    // does not meet them.
    plat::Message m;
    while (plat::PeekMessage(&m, plat::kNoWindow, 0, 0, plat::PM_REMOVE)) {
    }
}

void SampleHost::Pump() {
    plat::Message m;
    // The limit ends the loop even when handlers keep posting new messages.
    for (int guard = 0; guard < 100000; ++guard) {
        if (!plat::PeekMessage(&m, plat::kNoWindow, 0, 0, plat::PM_REMOVE)) {
            // Idle work may post messages itself, so the queue is looked at again, without
            // removing anything, before giving up.
            if (!RunIdle(0) && !plat::PeekMessage(&m, plat::kNoWindow, 0, 0, plat::PM_NOREMOVE)) return;
            plat::LetTimePass();
            continue;
        }
        if (m.message == plat::WM_QUIT) return;
        plat::TranslateMessage(&m);
        plat::DispatchMessage(&m);
    }
}

void SampleHost::Input(const std::string& script) {
    std::string error;
    m_Backend.LoadScript(script, &error);
    // Time moves in small steps with a pump after each, so an event is handled before later ones
    // come due.
    while (m_Backend.HasPendingEvents()) {
        m_Backend.Advance(10);
        Pump();
    }
    Pump();
}

void SampleHost::ClickClient(int x, int y) {
    QVCProduct* app = App();
    if (app == nullptr) return;
    plat::Point p{x, y};
    plat::ClientToScreen(app->GetMainWindow(), &p);
    // A moment after whatever ran before: input stamped inside the last busy period is dropped.
    Input("30 click left " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n");
}

int SampleHost::ShownPage() const {
    QVCProduct* app = App();
    QVCPage* page = app ? app->FindPageByWindow(app->GetMainWindow()) : nullptr;
    return page ? page->GetId() : -1;
}

QVCProduct* SampleHost::App() const {
    return GetApplication();
}

// Searches depth first and stops at the first window with an update area; passing false asks
// without erasing the background.
bool NeedsPaint(plat::WindowHandle w) {
    plat::Rect r;
    if (plat::GetUpdateRect(w, &r, false)) return true;
    for (plat::WindowHandle c = plat::GetWindow(w, plat::GW_CHILD); c != plat::kNoWindow;
         c = plat::GetWindow(c, plat::GW_HWNDNEXT))
        if (NeedsPaint(c)) return true;
    return false;
}

} // namespace sampletitle
