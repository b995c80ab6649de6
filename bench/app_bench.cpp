/*
 * Builds a small title in a temporary drive and times it under the benchmark library, with no
 * screen needed. Each benchmark makes a World, which sets the global services and writes the title
 * file, then calls Start for an application object that the benchmark must delete before the World
 * goes. Posted messages wait until Pump runs, so the loops pump by hand after each step that may
 * leave some. The title's boxes are created through a static registration, which is in place
 * before main begins.
 */
#include "engine/action_scheduler.h"
#include "engine/display_object.h"
#include "engine/drawing_services.h"
#include "engine/page_definition.h"
#include "engine/product.h"
#include "engine/shell_services.h"
#include "foundation/error_report.h"
#include "foundation/scripted_presenter.h"
#include "foundation/text.h"
#include "graphics/slate_drawing.h"
#include "headless_shell.h"
#include "platform/headless/headless_backend.h"
#include "platform/window/window_manager.h"
#include "temp_drive.h"
#include "title_file_writer.h"

#include <benchmark/benchmark.h>
#include <new>
#include <string>

// The application object on the headless backend with the real slates: start-up of a title of 100 pages
// to its first page painted, and opening a page by id.

namespace {

constexpr int kPages = 100;
constexpr std::uint16_t kBoxClass = 1;
constexpr std::uint16_t kBasePage = 1, kChildPage = 2;

// A display object that fills its rectangle in a colour of its id.
class BenchBox : public QVCDisplayObject {
public:
    i16 Draw(QVCSlate* slate, const QVCRect* area) override {
        // The cast keeps the low eight bits: id 6 gives red 240, id 7 gives 280 - 256 = 24, so
        // boxes next to each other still differ. The area is dereferenced and must not be null.
        return Drawing().FillSolid(slate, *area, QVCColour(static_cast<u8>(m_ObjectId * 40), 90, 160));
    }
};
QVCDisplayObject* CreateBox() {
    return new (std::nothrow) BenchBox;
}
// Made on first call and never destroyed, so the static registration below can take its address
// whatever the order of initialisation, and it stays valid until the process ends.
QVCClassName& BoxName() {
    static auto* name = new QVCClassName;
    return *name;
}
const QVCDisplayClassRegistration g_Box("BenchBox", ToAnyFunction(&CreateBox), &BoxName());

// Ids count from 1 and z from 0. Each box is 100 x 50 and lies 28 right of and 20 below the one
// before, so neighbours overlap and painting has covered parts to deal with. With 4 boxes the last
// ends at 194, 120, inside the child page of 200 x 150.
testsupport::PanelRecord Panel(std::int16_t id, int boxes) {
    testsupport::PanelRecord panel{0, id, {}, {}, {}};
    for (int i = 0; i < boxes; ++i) {
        testsupport::DisplayObjectRecord box;
        box.m_Id = static_cast<std::int16_t>(i + 1);
        box.m_Z = static_cast<std::int16_t>(i);
        box.m_Left = 10 + 28 * i, box.m_Top = 10 + 20 * i, box.m_Right = 110 + 28 * i,
        box.m_Bottom = 60 + 20 * i;
        testsupport::RecordWriter w;
        testsupport::WriteDisplayObject(w, box);
        // The class number goes beside the bytes, since the record written for the box does not
        // name its class. It must be the number that the title's name table gives to benchbox.
        panel.m_Objects.emplace_back(kBoxClass, w.Data());
    }
    return panel;
}

// Pages 0-99 on the main template (a panel of their own and a stored one of the template), page 100 a
// child page, object 101 the stored panel.
void WriteTitle(const testsupport::TempDrive& drive) {
    testsupport::TitleFileDescription title;
    title.m_NameTables[0] = {{"benchbox", kBoxClass}};
    title.m_NameTables[2] = {{"base_page", kBasePage}, {"child_page", kChildPage}};
    title.m_NameTables[3] = {{"display", 1}};
    title.m_Strings = {"Quarn"};
    testsupport::ProductRecord product;
    product.m_ProductRef = 1;
    product.m_Height = 460;
    product.m_StartPages = {0};
    testsupport::TemplateRecord main;
    main.m_PageType = kBasePage;
    main.m_TemplateId = 1;
    main.m_Width = 640;
    main.m_Height = 460;
    // The second number of each definition is the id given to Panel() for its contents: 1 for the
    // page's own panel, 2 for the stored one, 3 for the child's. Change one and the other must
    // follow.
    testsupport::PanelDefinitionRecord own{1, 1, false, 0, 200, 200, 180, 640, 300, 0, 0, 0};
    testsupport::PanelDefinitionRecord stored{1, 2, true, kPages + 1, 30, 60, 90, 640, 160, 0, 300, 0};
    main.m_Panels = {own, stored};
    testsupport::TemplateRecord child;
    child.m_PageType = kChildPage;
    child.m_TemplateId = 2;
    child.m_Width = 200;
    child.m_Height = 150;
    child.m_Panels = {{1, 3, false, 0, 250, 240, 200, 200, 150, 0, 0, 0}};
    product.m_Templates = {main, child};
    title.m_ProductSection = testsupport::WriteProductRecord(product, false);
    // An object's id is its position in m_Objects, so the order of the pushes counts: one more
    // object ahead of the child page would break both kPages as its id and the kPages + 1 in the
    // stored panel's definition.
    for (int i = 0; i < kPages; ++i) {
        testsupport::PageRecord page;
        page.m_Name = "Page " + std::to_string(i);
        page.m_TemplateId = 1;
        page.m_Panels = {{1, Panel(1, 12)}};
        title.m_Objects.push_back(testsupport::WritePageRecord(page, false));
    }
    testsupport::PageRecord childPage;
    childPage.m_Name = "Child";
    childPage.m_TemplateId = 2;
    childPage.m_X = 100;
    childPage.m_Y = 80;
    childPage.m_Panels = {{1, Panel(3, 4)}};
    title.m_Objects.push_back(testsupport::WritePageRecord(childPage, false));
    title.m_Objects.push_back(testsupport::WriteStoredPanel(Panel(2, 12), false));
    const std::vector<std::uint8_t> bytes = testsupport::WriteTitleFile(title);
    drive.Write("QUARN.PNG", std::string(bytes.begin(), bytes.end()));
}

// The desktop, the title beside a pretended executable folder and the slates, for one benchmark.
class World {
public:
    // The presenter comes before the shell, so that a report made during start-up already finds
    // it. The title only has to be on the drive before Start is called.
    World() {
        SetLanguageFromCountry(1033, "");
        m_Presenter.SetQuiet(true);
        SetErrorPresenter(&m_Presenter);
        testsupport::StartHeadlessShell(&m_Backend, m_Drive.Path(""));
        SetDrawingServices(&SlateDrawing());
        WriteTitle(m_Drive);
    }
    // Takes the services down in the reverse order of the constructor. The members are destroyed
    // after this body, so the backend, drive and presenter still exist while the shell stops.
    ~World() {
        SetDrawingServices(nullptr);
        testsupport::StopHeadlessShell();
        SetErrorPresenter(nullptr);
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Start-up as the shell runs it: the object, Init, the main window shown and painted.
    QVCProduct* Start() {
        // The object is made the current application before Init, so code that Init reaches can
        // look it up. On failure it is deleted here and the caller gets null; otherwise the caller
        // owns it.
        auto* app = new QVCApplication;
        SetApplication(app);
        app->SetCompiledData(1);
        if (!app->Init()) {
            delete app;
            return nullptr;
        }
        plat::ShowWindow(app->GetMainWindow(), plat::SW_SHOWNORMAL);
        plat::UpdateWindow(app->GetMainWindow());
        return app;
    }
    // Empties the queue and returns. PeekMessage does not wait when nothing is left, where a
    // blocking read would hang with no user to send input.
    void Pump() {
        plat::Message m;
        while (plat::PeekMessage(&m, plat::kNoWindow, 0, 0, plat::PM_REMOVE))
            plat::DispatchMessage(&m);
    }

    plat::HeadlessBackend m_Backend;
    testsupport::TempDrive m_Drive{'Q'};
    QVCScriptedPresenter m_Presenter;
};

void BM_StartUpToTheFirstPagePainted(benchmark::State& state) {
    // One World serves all iterations, so writing the title is not timed, while every iteration
    // gets a new application object. Flush and the delete fall inside the measured time.
    World world;
    for (auto _ : state) {
        QVCProduct* app = world.Start();
        if (app == nullptr) {
            state.SkipWithError("the title did not start");
            break;
        }
        world.Pump();
        app->Flush(0);
        delete app;
    }
}
BENCHMARK(BM_StartUpToTheFirstPagePainted)->Unit(benchmark::kMillisecond);

void BM_OpenPageById(benchmark::State& state) {
    World world;
    QVCProduct* app = world.Start();
    if (app == nullptr) {
        state.SkipWithError("the title did not start");
        return;
    }
    world.Pump();
    for (auto _ : state) {
        app->BeginBusy();
        // Object kPages is the child page, a small one with 4 boxes, and it opens over the start
        // page that is already up.
        if (!app->OpenPageById(kPages, 0, 0, 0, nullptr)) {
            state.SkipWithError("the page did not open");
            break;
        }
        QVCPage* page = app->FindOpenPage(kPages);
        plat::UpdateWindow(page->GetWindow()); // painted
        world.Pump();                          // opened
        // Closing is left out of the time. The pump belongs to the pause too: messages left over
        // from the close would otherwise be handled, and counted, in the next opening.
        state.PauseTiming();
        QVCPage::ClosePage(page);
        world.Pump();
        state.ResumeTiming();
    }
    app->Flush(0);
    delete app;
}
BENCHMARK(BM_OpenPageById)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
