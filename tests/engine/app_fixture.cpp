/*
 * Builds a small title file in memory, starts a real application on it over a headless shell, and
 * lets tests drive it and look at the outcome. The constructor installs the fake drawing, shell
 * and error presenter and calls Build, which fills the title, product and object records. Start
 * writes them to the test drive and runs the application, so changes to the records must be made
 * before it. Pump and Input then move messages and time along, and Shown, Logged and ScreenPixel
 * report what happened. The destructor shuts the application down before it takes the services
 * away.
 */
#include "app_fixture.h"

#include "engine/action_scheduler.h"
#include "engine/page_definition.h"
#include "engine/resource.h"
#include "foundation/error_report.h"
#include "foundation/text.h"
#include "headless_shell.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace apptest {

using namespace enginetest;
using testsupport::HandlerRecord;
using testsupport::PageRecord;
using testsupport::PanelDefinitionRecord;
using testsupport::PanelRecord;
using testsupport::TemplateRecord;

namespace {

QVCPage* CreateFramePage() {
    return new (std::nothrow) TestFramePage;
}
// Registration happens during static initialisation, so the page type is known before a fixture is
// built.
const QVCPageTypeRegistration g_FramePage("TEST_FRAME", ToAnyFunction(&CreateFramePage), nullptr);

HandlerRecord LogOn(std::uint16_t event, std::int16_t tag) {
    return HandlerRecord{event, {{kLogAction, testsupport::RecordWriter().I16(tag).Data()}}};
}


TemplateRecord Template(std::uint16_t type, std::int16_t id, std::int32_t w, std::int32_t h) {
    TemplateRecord t;
    t.m_PageType = type;
    t.m_TemplateId = id;
    t.m_Width = w;
    t.m_Height = h;
    return t;
}

PageRecord PageOf(const char* name, std::int16_t templateId, std::int32_t x, std::int32_t y,
                  std::int16_t tag) {
    PageRecord p;
    p.m_Name = name;
    p.m_PageType = kChildPageType; // the template decides
    p.m_TemplateId = templateId;
    p.m_X = x;
    p.m_Y = y;
    // The tag marks which page opened; Build gives every page a different one.
    p.m_Handlers = {LogOn(kOnOpen, tag)};
    return p;
}

ObjectSpec Box(std::int16_t id, QVCRect rect, std::uint16_t classId = kBoxClass) {
    ObjectSpec o;
    o.classId = classId;
    o.id = id;
    o.rect = rect;
    return o;
}

PanelRecord Panel(std::int16_t id, const std::vector<ObjectSpec>& objects) {
    PanelRecord panel{0, id, {}, {}, {}};
    for (const ObjectSpec& o : objects) {
        // The class header setting must be the same here as in Build, which writes the enclosing
        // page records with it.
        testsupport::RecordWriter w(ClassHeadersEnabled() != 0);
        WriteObject(w, o);
        panel.m_Objects.emplace_back(o.classId, w.Data());
    }
    return panel;
}

} // namespace

PanelDefinitionRecord PanelDefinition(std::int16_t id, std::int32_t x, std::int32_t y, std::int32_t w,
                                      std::int32_t h, std::uint8_t colour) {
    PanelDefinitionRecord d;
    d.m_PanelId = id;
    d.m_X = x;
    d.m_Y = y;
    d.m_Width = w;
    d.m_Height = h;
    // The colour goes into the red part alone; the other parts keep their defaults.
    d.m_Red = colour;
    return d;
}

i16 TestFramePage::AttachDefinition(QVCPageDefinition* definition) {
    // The base class attaches the definition before the template words are taken. Its own result
    // is not passed on: the answer is 1 in either case.
    QVCChildPage::AttachDefinition(definition);
    TakeTemplateWords(1, 1);
    return 1;
}

bool TestTitle::Init() {
    return m_InitResult;
}

bool TestTitle::ReadData(QVCStream& stream) {
    u8 b = 0;
    // Reads to the end of the stream and appends, so a second call adds to the bytes already held.
    // An empty stream still counts as success.
    while (stream.ReadByte(b))
        m_Data.push_back(b);
    return true;
}

// Constructions minus destructions, shared by all instances. The fixture's constructor sets it
// back to 0, so a test counts only its own actions.
int CountedAction::s_Alive = 0;
CountedAction::CountedAction() {
    ++s_Alive;
}
CountedAction::~CountedAction() {
    --s_Alive;
}

// ---------------------------------------------------------------------------------------------------------
// Drawing and shell

QVCSlate* AppDrawing::CreateWindowSlate(plat::WindowHandle window, i32 x, i32 y) {
    if (!plat::IsWindow(window)) return nullptr;
    auto* slate = new (std::nothrow) TestSlate;
    if (slate == nullptr) return nullptr;
    slate->window = window;
    slate->shift = QVCPoint(x, y);
    // The engine sees the test's slate only as an opaque pointer. It must come back to this class,
    // which casts it to TestSlate again to measure or delete it.
    return reinterpret_cast<QVCSlate*>(slate);
}

void AppDrawing::DeleteWindowSlate(QVCSlate* slate) {
    delete reinterpret_cast<TestSlate*>(slate);
}

QVCRect AppDrawing::GetSlateRect(QVCSlate* slate) {
    const auto* s = reinterpret_cast<const TestSlate*>(slate);
    if (s == nullptr) return QVCRect();
    if (s->offscreen) return s->area;
    // A window's slate is measured afresh on each call, so it follows a resize. With shift (20,
    // 30) and a client area of 100 x 80 the result is (20, 30)-(120, 110).
    plat::Rect client;
    plat::GetClientRect(s->window, &client);
    return QVCRect(s->shift.x, s->shift.y, s->shift.x + client.Width(), s->shift.y + client.Height());
}

QVCSlate* AppDrawing::CreatePageOffscreen(const QVCRect& area, u16 deep) {
    // The flag is only noted for the test; the picture itself is made the same way whether it is
    // set or not.
    m_PageOffscreens.push_back(deep);
    return CreateOffscreen(area, 1);
}

u16 AppDrawing::GetResourceBitmapSize(u32 id, QVCSize* out) {
    // A splash width of 0 means there is no splash picture. The caller may pass a null out to ask
    // only whether one exists.
    if (id != 1908 || m_Splash.cx == 0) return 0;
    if (out) *out = m_Splash;
    return 1;
}

i16 AppDrawing::DrawResourceBitmap(plat::WindowHandle, u32) {
    ++m_SplashesDrawn;
    return 1;
}

plat::WindowHandle AppShell::CreateClassWindow(const QVCWindowParams& params, const QVCString& className) {
    // The parameters are noted before a refusal, so a test also finds the windows that failed.
    // Child and popup windows are told by a style bit, the main window by its exact style.
    m_Made.push_back(params);
    if (m_FailChildWindows && (params.m_Style & plat::WS_CHILD)) return plat::kNoWindow;
    if (m_FailPopupWindows && (params.m_Style & plat::WS_POPUP)) return plat::kNoWindow;
    if (m_FailMainWindow && params.m_Style == kMainWindowStyle) return plat::kNoWindow;
    return QVCShellServices::CreateClassWindow(params, className);
}

// ---------------------------------------------------------------------------------------------------------
// The fixture

AppFixture::AppFixture() {
    // The log, the action count and the language, message and error settings outlive a fixture, so
    // each one starts by clearing what the last test left.
    Log().clear();
    CountedAction::s_Alive = 0;
    SetLanguageFromCountry(1033, "");
    SetMessageTextSource(nullptr);
    ResetErrorReporting();
    m_Presenter.SetQuiet(true);
    SetErrorPresenter(&m_Presenter);
    testsupport::StartHeadlessShell(&m_Backend, m_Drive.Path(""));
    ResetPageNames();
    SetDrawingServices(&m_Drawing);
    SetShellServices(&m_Shell);
    Build();
}

AppFixture::~AppFixture() {
    // The application goes first, while its services are still installed. The presenter, drawing
    // and shell are members of this fixture, so the global pointers to them must be cleared before
    // the members are destroyed.
    Shutdown();
    SetShellServices(nullptr);
    SetDrawingServices(nullptr);
    ResourceCache().RemoveAll();
    testsupport::StopHeadlessShell();
    ResetPageNames();
    SetErrorPresenter(nullptr);
}

void AppFixture::Build() {
    // Starting from fresh records makes Build repeatable. The constructor has already run it once,
    // so page extras added later reach the file only if Build runs again.
    m_Title = testsupport::TitleFileDescription{};
    FillNameTables(m_Title);
    m_Title.m_NameTables[2] = {
        {"base_page", kBasePageType}, {"child_page", kChildPageType}, {"test_frame", kFramePageType}};
    // These names are added to what FillNameTables put in the table, while tables 2 and 6 are
    // replaced outright.
    m_Title.m_NameTables[1].insert(m_Title.m_NameTables[1].end(), {{"changepage", kChangePageAction},
                                                                    {"openpage", kOpenPageAction},
                                                                    {"appendpage", kAppendPageAction},
                                                                    {"closepage", kClosePageAction},
                                                                    {"sendmessage", kSendMessageAction}});
    m_Title.m_NameTables[6] = {{"testwipe", kWipeTransition}, {"nosuchwipe", kUnknownTransition}};
    // The product refers to string 1 and the first page's folder to string 2, so the order
    // matters.
    m_Title.m_Strings = {"Quarn", "NEWS\\"};

    TemplateRecord main = Template(kBasePageType, kMainTemplate, 640, 460);
    PanelDefinitionRecord stored = PanelDefinition(2, 320, 0, 320, 240, 6);
    stored.m_Stored = true;
    // The second panel is not held in the page's record: its contents are a separate entry in
    // m_Objects, found by this index.
    stored.m_ObjectIndex = kStoredPanel;
    main.m_Panels = {PanelDefinition(1, 0, 0, 320, 240, 4), stored};

    TemplateRecord child = Template(kChildPageType, kChildTemplate, 100, 80);
    child.m_Panels = {PanelDefinition(5, 0, 0, 100, 80, 9)};
    TemplateRecord independent = Template(kFramePageType, kIndependentTemplate, 60, 40);
    // The three frame templates share a size and a panel and differ in the one page word that each
    // sets.
    independent.m_PageWords[testsupport::kIndependent] = 1;
    TemplateRecord survivor = Template(kFramePageType, kSurvivorTemplate, 60, 40);
    survivor.m_PageWords[testsupport::kSurvivesOwner] = 1;
    TemplateRecord floating = Template(kFramePageType, kFloatingTemplate, 60, 40);
    floating.m_PageWords[testsupport::kFloating] = 1;
    for (TemplateRecord* t : {&independent, &survivor, &floating})
        t->m_Panels = {PanelDefinition(6, 0, 0, 60, 40, 12)};
    TemplateRecord single = Template(kChildPageType, kSingleTemplate, 50, 50);
    single.m_OnePagePerTemplate = 1;
    single.m_Panels = {PanelDefinition(7, 0, 0, 50, 50, 13)};
    TemplateRecord deep = Template(kChildPageType, kDeepTemplate, 40, 40);
    PanelDefinitionRecord deepPanel = PanelDefinition(8, 0, 0, 40, 40, 14);
    deepPanel.m_Deep = 1;
    deep.m_Panels = {deepPanel};
    TemplateRecord badType = Template(kUnknownPageType, 8, 40, 40);

    m_Product = testsupport::ProductRecord{};
    m_Product.m_ProductRef = 1;
    m_Product.m_Width = 640;
    m_Product.m_Height = 460;
    m_Product.m_StartPages = {kFirstPage, kSecondPage};
    m_Product.m_Templates = {main, child, independent, survivor, floating, single, deep, badType};

    const bool headers = ClassHeadersEnabled() != 0;
    ObjectSpec hotspot = Box(5, QVCRect(200, 100, 300, 200), kHotspotClass);
    hotspot.handlers = {{kOnClick, {{kLogAction, 50}}}};
    PageRecord first = PageOf("Front", kMainTemplate, 0, 0, 100);
    first.m_FolderRef = 2;
    std::vector<ObjectSpec> firstObjects = {Box(7, QVCRect(10, 10, 110, 60)), hotspot};
    firstObjects.insert(firstObjects.end(), m_FirstPageExtras.begin(), m_FirstPageExtras.end());
    first.m_Panels = {{1, Panel(1, firstObjects)}};
    PageRecord unknownPanel = PageOf("Unknown", kChildTemplate, 0, 0, 800);
    // The child template defines only panel 5, so the reference to panel 44 matches nothing.
    unknownPanel.m_Panels = {{44, Panel(5, {})}};

    // Objects are found by their place in this list, as kStoredPanel shows. Add new records at the
    // end; one put in the middle would shift those after it.
    m_Objects.clear();
    m_Objects.push_back(testsupport::WritePageRecord(first, headers));
    m_Objects.push_back(testsupport::WritePageRecord(PageOf("Second", kMainTemplate, 0, 0, 200), headers));
    m_Objects.push_back(testsupport::WritePageRecord(PageOf("Child", kChildTemplate, 20, 30, 300), headers));
    m_Objects.push_back(testsupport::WriteStoredPanel(Panel(2, {Box(11, QVCRect(0, 0, 50, 50))}), headers));
    m_Objects.push_back(
        testsupport::WritePageRecord(PageOf("Independent", kIndependentTemplate, 5, 5, 400), headers));
    m_Objects.push_back(
        testsupport::WritePageRecord(PageOf("Survivor", kSurvivorTemplate, 70, 5, 500), headers));
    m_Objects.push_back(
        testsupport::WritePageRecord(PageOf("Floating", kFloatingTemplate, 140, 5, 600), headers));
    m_Objects.push_back(
        testsupport::WritePageRecord(PageOf("Single", kSingleTemplate, 300, 300, 700), headers));
    m_Objects.push_back(testsupport::WritePageRecord(unknownPanel, headers));
    // An entry without a record, which still takes up a place in the list.
    m_Objects.push_back(std::nullopt);
    m_Objects.push_back(testsupport::WritePageRecord(PageOf("Deep", kDeepTemplate, 0, 0, 900), headers));
    m_Objects.push_back(testsupport::WritePageRecord(PageOf("BadType", 8, 0, 0, 950), headers));
}

void AppFixture::Write() {
    std::vector<std::uint8_t> section = testsupport::WriteProductRecord(m_Product, m_Title.m_ClassHeaders);
    section.push_back(0xAB); // the title's own data
    section.push_back(0xCD);
    m_Title.m_ProductSection = section;
    // The objects are copied into the title here, so a later change to m_Objects needs another
    // Write to reach the file.
    m_Title.m_Objects = m_Objects;
    const std::vector<std::uint8_t> bytes = testsupport::WriteTitleFile(m_Title);
    m_Drive.Write("QUARN.PNG", std::string(bytes.begin(), bytes.end()));
}

bool AppFixture::Start(i32 startEntry) {
    Write();
    m_App = new QVCApplication;
    SetApplication(m_App);
    m_TitleObject = new TestTitle;
    m_App->SetTitle(m_TitleObject);
    m_App->SetCompiledData(1);
    m_App->SetStartEntry(startEntry);
    m_App->SetPackedFileSwitch(m_PackedFileSwitch);
    // Title, start entry and switches must be set before Init, which uses them. When it fails,
    // m_App stays set and Shutdown still cleans it up.
    if (!m_App->Init()) return false;
    plat::ShowWindow(m_App->GetMainWindow(), plat::SW_SHOWNORMAL);
    plat::UpdateWindow(m_App->GetMainWindow());
    m_App->DestroySplashWindow();
    return true;
}

void AppFixture::Pump(u32 ms) {
    u32 waited = 0;
    for (;;) {
        plat::Message m;
        // The guard ends a round after 10000 messages, so a window that keeps posting to itself
        // cannot hang the test.
        for (int guard = 0; guard < 10000 && plat::PeekMessage(&m, plat::kNoWindow, 0, 0, plat::PM_REMOVE);
             ++guard) {
            plat::TranslateMessage(&m);
            plat::DispatchMessage(&m);
        }
        // Checking the time after the messages means that those caused by the last step are
        // handled too. Time moves in steps of 10: Pump(0) only empties the queue, and Pump(25)
        // advances 30.
        if (waited >= ms) return;
        m_Backend.Advance(10);
        waited += 10;
    }
}

void AppFixture::Input(const std::string& script) {
    std::string error;
    m_Backend.LoadScript(script, &error);
    Pump(100);
}

void AppFixture::Shutdown() {
    // Without an application there is nothing to do, so a test may call this itself and the
    // destructor may call it again.
    if (m_App == nullptr) return;
    Pump();
    m_App->Flush(0);
    delete m_App;
    m_App = nullptr;
    // Only the application is deleted above; the title was handed to it in Start, and here its
    // pointer is just forgotten.
    m_TitleObject = nullptr;
}

int AppFixture::Shown(const char* fragment) const {
    int n = 0;
    for (const auto& shown : m_Presenter.GetShown())
        if (std::strstr(shown.m_Message.GetBuffer(), fragment) != nullptr) ++n;
    return n;
}

bool AppFixture::Logged(const std::string& line) const {
    // The whole line must match, unlike the fragments that Shown accepts.
    return std::find(Log().begin(), Log().end(), line) != Log().end();
}

u8 AppFixture::ScreenPixel(int x, int y) const {
    // The coordinates are those of the screen, not of a window or page.
    return plat::GetScreen()->PixelAt(x, y);
}

} // namespace apptest
