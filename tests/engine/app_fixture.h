#pragma once

// A whole application on the headless backend: a fixture title written beside a pretended executable
// folder, the window class "QVZantu" with a small main-window procedure that routes paint, timers, the
// scheduler's and the open-panels messages and mouse input to the application object, a title object, and
// the tests' drawing service with window slates.

#include "engine/base_page.h"
#include "engine/child_page.h"
#include "engine/product.h"
#include "engine/shell_services.h"
#include "engine/title_services.h"
#include "engine_fixture.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace apptest {

// A panel definition at (x, y), w x h, with the given red level.
testsupport::PanelDefinitionRecord PanelDefinition(std::int16_t id, std::int32_t x, std::int32_t y, std::int32_t w,
                                                   std::int32_t h, std::uint8_t colour);

// Ids of the fixture title's page types and templates.
enum PageTypeId : std::uint16_t {
    kBasePageType = 1,
    kChildPageType = 2,
    kFramePageType = 3,
    kUnknownPageType = 9
};
enum TemplateId : std::int16_t {
    kMainTemplate = 1,
    kChildTemplate = 2,
    kIndependentTemplate = 3,
    kSurvivorTemplate = 4,
    kFloatingTemplate = 5,
    kSingleTemplate = 6,
    kDeepTemplate = 7,
};
// Ids of the page-navigation actions and of the transition names in the fixture title.
enum NavigationId : std::uint16_t {
    kChangePageAction = 20,
    kOpenPageAction = 21,
    kAppendPageAction = 22,
    kClosePageAction = 23,
    kSendMessageAction = 24,
    kWipeTransition = 1,
    kUnknownTransition = 2,
};
// Page ids (object indexes) of the fixture title.
enum PageId : std::int32_t {
    kFirstPage = 0,
    kSecondPage = 1,
    kChildPage = 2,
    kStoredPanel = 3, // not a page: the stored panel of the main template
    kIndependentPage = 4,
    kSurvivorPage = 5,
    kFloatingPage = 6,
    kSinglePage = 7,
    kUnknownPanelPage = 8,
    kMissingPage = 9,
    kDeepPage = 10,
    kBadTypePage = 11,
};

// A framed page of the tests ("TEST_FRAME"): a child window that takes all five page words of its template,
// as popups do.
class TestFramePage : public QVCChildPage {
public:
    i16 AttachDefinition(QVCPageDefinition* definition) override;
};

class TestTitle : public QVCTitle {
public:
    bool Init() override;
    bool ReadData(QVCStream& stream) override;
    bool m_InitResult = true;
    std::vector<std::uint8_t> m_Data; // what ReadData found after the product definition
};

class AppDrawing : public enginetest::TestDrawing {
public:
    QVCSlate* CreateWindowSlate(plat::WindowHandle window, i32 x, i32 y) override;
    void DeleteWindowSlate(QVCSlate* slate) override;
    QVCRect GetSlateRect(QVCSlate* slate) override;
    QVCSlate* CreatePageOffscreen(const QVCRect& area, u16 deep) override;
    std::uintptr_t LoadProgramPalette() override { return m_Palette; }
    void DeletePalette(std::uintptr_t palette) override { m_DeletedPalettes.push_back(palette); }
    u16 GetResourceBitmapSize(u32 id, QVCSize* out) override;
    i16 DrawResourceBitmap(plat::WindowHandle window, u32 id) override;

    std::uintptr_t m_Palette = 0x1907;
    std::vector<std::uintptr_t> m_DeletedPalettes;
    QVCSize m_Splash{200, 100};        // the splash bitmap's size; empty for none
    std::vector<u16> m_PageOffscreens; // the deep word of each page composition
    int m_SplashesDrawn = 0;
};

class AppShell : public QVCShellServices {
public:
    plat::WindowHandle CreateClassWindow(const QVCWindowParams& params, const QVCString& className) override;
    QVCString GetDataPath() override { return m_DataPath; }
    u16 GetDisplayPageName() override { return m_DisplayPageName; }
    QVCString GetPagesPath() override { return "Q:\\PAGES"; }
    u16 IsMungedData() override { return m_MungedData; }
    QVCString GetMntFilePath() override { return m_MntFilePath; }
    QVCString GetMngFilePath() override { return m_MngFilePath; }
    bool m_FailChildWindows = false;
    bool m_FailPopupWindows = false;
    bool m_FailMainWindow = false;
    u16 m_DisplayPageName = 0;
    QVCString m_DataPath;
    u16 m_MungedData = 0;
    QVCString m_MntFilePath;
    QVCString m_MngFilePath;
    std::vector<QVCWindowParams> m_Made;
};

// Counts the actions of its kind alive, so that tests see which are deleted.
class CountedAction : public QVCAction {
public:
    CountedAction();
    ~CountedAction() override;
    i16 Execute() override { return 1; }
    static int s_Alive;
};

class AppFixture {
public:
    AppFixture();
    ~AppFixture();
    AppFixture(const AppFixture&) = delete;
    AppFixture& operator=(const AppFixture&) = delete;

    // The fixture title: two base start pages, a child page, framed pages of the closing kinds and faulty
    // pages, as PageId lists them. Tests change m_Product or m_Objects before writing.
    void Build();
    void Write();
    // Writes the title, creates the application with the start entry and a title object and runs its
    // start-up; on success shows the main window as the shell does. The application stays for inspection
    // either way.
    bool Start(i32 startEntry = 1);
    // Handles every waiting message, advancing the clock while only timers wait when ms is given.
    void Pump(u32 ms = 0);
    void Input(const std::string& script);
    // Flushes the scheduler and deletes the application.
    void Shutdown();

    QVCProduct* App() const { return m_App; }
    QVCPage* Page(i32 pageId) const { return m_App ? m_App->FindOpenPage(pageId) : nullptr; }
    int Shown(const char* fragment) const;
    bool Logged(const std::string& line) const;
    u8 ScreenPixel(int x, int y) const;

    plat::HeadlessBackend m_Backend;
    testsupport::TempDrive m_Drive{'Q'};
    QVCScriptedPresenter m_Presenter;
    AppDrawing m_Drawing;
    AppShell m_Shell;
    testsupport::TitleFileDescription m_Title;
    testsupport::ProductRecord m_Product;
    std::vector<std::optional<std::vector<std::uint8_t>>> m_Objects;
    std::vector<enginetest::ObjectSpec> m_FirstPageExtras; // more objects on the first page's panel 1
    QVCProduct* m_App = nullptr;
    TestTitle* m_TitleObject = nullptr; // owned by the application
    u16 m_PackedFileSwitch = 0;         // handed to the application before its start-up
};

} // namespace apptest
