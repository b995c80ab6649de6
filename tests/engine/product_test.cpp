#include "app_fixture.h"
#include "engine/hotspot.h"
#include "engine/munge_file.h"
#include "engine/page_definition.h"
#include "engine/product_definition.h"
#include "engine/scrolling_thing.h"
#include "foundation/system_services.h"
#include "graphics/dib.h"
#include "graphics/slate_drawing.h"
#include "packed_file_writer.h"
#include "picture_writer.h"
#include "platform/window/window_manager.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

using namespace apptest;
using enginetest::Log;

namespace {

class ProductTest : public ::testing::Test {
protected:
    // The screen pixel at a point of the main window's client area.
    u8 ClientPixel(int x, int y) {
        plat::Point p{x, y};
        plat::ClientToScreen(m_World.App()->GetMainWindow(), &p);
        return m_World.ScreenPixel(p.x, p.y);
    }
    int Count(const std::string& line) {
        return static_cast<int>(std::count(Log().begin(), Log().end(), line));
    }
    AppFixture m_World;
};

// Counts its timer calls and idle passes; a slow one uses up the idle budget.
class Owner : public QVCObject {
public:
    explicit Owner(plat::HeadlessBackend* clock = nullptr, u32 idleMs = 0)
        : m_Clock(clock), m_IdleMs(idleMs) {}
    i16 OnTimer(const QVCTimerMessage* message) override {
        m_Timers.push_back(static_cast<int>(message->m_WParam));
        return 1;
    }
    i16 OnIdle(u32 count) override {
        m_Idle.push_back(count);
        if (m_Clock) m_Clock->Advance(m_IdleMs);
        return 1;
    }
    plat::HeadlessBackend* m_Clock;
    u32 m_IdleMs;
    std::vector<int> m_Timers;
    std::vector<u32> m_Idle;
};

TEST_F(ProductTest, StartsOnTheFirstStartPageAndPaintsIt) {
    ASSERT_TRUE(m_World.Start(1));
    QVCProduct* app = m_World.App();
    QVCPage* first = m_World.Page(kFirstPage);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(dynamic_cast<QVCBasePage*>(first), nullptr); // the template's page type, not the record's
    EXPECT_EQ(app->GetCurrentPage(), first);
    EXPECT_EQ(app->GetActivePage(), first);
    EXPECT_EQ(first->GetWindow(), app->GetMainWindow());
    EXPECT_EQ(m_World.m_TitleObject->m_Data, (std::vector<std::uint8_t>{0xAB, 0xCD}));
    EXPECT_EQ(m_World.m_Drawing.m_SplashesDrawn, 1);

    // The main window takes the page's size, centred below the caption.
    plat::Rect r;
    plat::GetWindowRect(app->GetMainWindow(), &r);
    const int caption = plat::GetSystemMetrics(plat::SM_CYCAPTION);
    EXPECT_EQ(r.Width(), 640);
    EXPECT_EQ(r.Height(), 460 + caption - 20);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, (plat::GetSystemMetrics(plat::SM_CYFULLSCREEN) + caption - r.Height()) / 2);

    // Shown and painted: the page's own panel with its box, the stored template panel with its box.
    EXPECT_EQ(ClientPixel(20, 20), 7);
    EXPECT_EQ(ClientPixel(150, 150), 4);
    EXPECT_EQ(ClientPixel(330, 10), 11);
    EXPECT_EQ(ClientPixel(400, 200), 6);
    EXPECT_FALSE(m_World.Logged("action 100")); // the panels open with the first show's message

    m_World.Pump();
    EXPECT_TRUE(m_World.Logged("action 100"));
    EXPECT_EQ(app->GetBusyCount(), 0);
    EXPECT_TRUE(m_World.m_Presenter.GetShown().empty());
}

TEST_F(ProductTest, TheMainPagesScreenRectangleAndTheNearestColourOfThePalette) {
    plat::Rect none{1, 2, 3, 4};
    GetMainPageScreenRect(none); // no application yet
    EXPECT_EQ(none, plat::Rect{});
    const QVCColour sand(190, 110, 40);
    EXPECT_EQ(GetNearestPaletteColor(nullptr, plat::kNoDc), QVCColour(0, 0, 0));
    // An 8-bit picture context whose colours are grey steps and the two colours of the palette below.
    plat::BitmapInfo info;
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = 4;
    info.bmiHeader.biBitCount = 8;
    info.bmiHeader.biClrUsed = 256;
    for (int i = 0; i < 256; ++i)
        info.bmiColors[i] = plat::RgbQuad{static_cast<u8>(i), static_cast<u8>(i), static_cast<u8>(i), 0};
    info.bmiColors[1] = plat::RgbQuad{30, 20, 10, 0};
    info.bmiColors[2] = plat::RgbQuad{50, 100, 200, 0};
    void* bits = nullptr;
    const plat::DcHandle page = plat::CreateCompatibleDC(plat::kNoDc);
    ASSERT_NE(page, plat::kNoDc);
    const plat::BitmapHandle picture = plat::CreateDIBSection(page, &info, plat::DIB_RGB_COLORS, &bits);
    ASSERT_NE(picture, plat::kNoBitmap);
    const plat::BitmapHandle held = plat::SelectObject(page, picture);
    EXPECT_EQ(GetNearestPaletteColor(&sand, page), sand); // no application: the colour itself

    ASSERT_TRUE(m_World.Start(1));
    QVCProduct* app = m_World.App();
    plat::Rect client;
    plat::GetClientRect(app->GetMainWindow(), &client);
    plat::Point origin{0, 0};
    plat::ClientToScreen(app->GetMainWindow(), &origin);
    plat::Rect screen;
    GetMainPageScreenRect(screen);
    EXPECT_EQ(screen, (plat::Rect{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom}));
    EXPECT_GT(origin.y, 0); // below the caption

    const plat::PaletteEntry entries[] = {{10, 20, 30, 0}, {200, 100, 50, 0}};
    const plat::PaletteHandle palette = plat::CreatePalette(entries, 2);
    const std::uintptr_t saved = app->SetCurrentPalette(static_cast<std::uintptr_t>(palette), 0);
    const plat::PaletteHandle before = plat::SelectPalette(page, plat::GetStockPalette(), false);
    EXPECT_EQ(GetNearestPaletteColor(&sand, page), QVCColour(200, 100, 50));
    EXPECT_EQ(GetNearestPaletteColor(&sand, plat::kNoDc), sand);
    // The context has its own palette back.
    EXPECT_EQ(plat::SelectPalette(page, before, false), plat::GetStockPalette());
    app->SetCurrentPalette(saved, 0);
    plat::SelectObject(page, held);
    plat::DeleteObject(picture);
    plat::DeleteDC(page);
    plat::DeleteObject(palette);
}

TEST_F(ProductTest, TheProductDefinitionNamesThePackedDataFile) {
    m_World.m_Shell.m_MngFilePath = "Q:\\PACK\\quarn.mng";
    ASSERT_TRUE(m_World.Start(1));
    const QVCProductDefinition* definition = m_World.App()->GetProductDefinition();
    ASSERT_NE(definition, nullptr);
    EXPECT_STREQ(definition->m_MungeFilePath.GetBuffer(), "Q:\\PACK\\quarn.mng");
}

TEST_F(ProductTest, PicturesComeFromThePackedFileOnlyWhileItsSwitchIsOn) {
    testsupport::BmpSpec spec;
    spec.width = 2;
    spec.height = 2;
    spec.colours.resize(256);
    spec.pixels =
        testsupport::PackRows8(2, 2, false, [](int x, int y) { return static_cast<u8>(x + 2 * y); });
    const testsupport::Bytes bmp = testsupport::WriteBmp(spec);
    m_World.m_Drive.Write("QUARN.MNG",
                          testsupport::WritePackedFile({{"PICS\\A.BMP", std::string(bmp.begin(), bmp.end())},
                                                        {"PICS\\B.TXT", "not a picture"}}));
    m_World.m_Shell.m_DataPath = "Q:\\DATA";
    ASSERT_TRUE(m_World.Start(1));
    EXPECT_EQ(m_World.App()->GetPackedFile(), nullptr);
    EXPECT_EQ(LoadBitmapFile("Q:\\DATA\\PICS\\A.BMP").m_Bitmap, plat::kNoBitmap);
    m_World.Shutdown();

    m_World.m_PackedFileSwitch = 1;
    SetDrawingServices(&SlateDrawing()); // a real program palette for the picture
    ASSERT_TRUE(m_World.Start(1));
    ASSERT_NE(m_World.App()->GetPackedFile(), nullptr);
    EXPECT_EQ(m_World.App()->GetPackedFile()->GetDirectory().Count(), 2u);
    const QVCDibHandle picture = LoadBitmapFile("Q:\\DATA\\PICS\\A.BMP");
    EXPECT_NE(picture.m_Bitmap, plat::kNoBitmap);
    if (picture.m_Bitmap != plat::kNoBitmap) plat::DeleteObject(picture.m_Bitmap);
    EXPECT_EQ(LoadBitmapFile("Q:\\DATA\\PICS\\B.TXT").m_Bitmap, plat::kNoBitmap);
    EXPECT_EQ(LoadBitmapFile("Q:\\DATA\\PICS\\C.BMP").m_Bitmap, plat::kNoBitmap);
    EXPECT_EQ(m_World.App()->GetPackedFile()->OpenResources(), 0u);
}

TEST_F(ProductTest, FirstPagePaintsThroughTheSlates) {
    SetDrawingServices(&SlateDrawing());
    auto& panels = m_World.m_Product.m_Templates[kMainTemplate - 1].m_Panels;
    panels[0].m_Red = 0, panels[0].m_Green = 0, panels[0].m_Blue = 255;
    panels[1].m_Red = 0, panels[1].m_Green = 255, panels[1].m_Blue = 0;
    ASSERT_TRUE(m_World.Start(1));
    ASSERT_NE(m_World.App()->GetCurrentPalette(), 0u); // the program palette from the resources
    // The colours the screen shows: the panels' backgrounds and the box in its near-black colour.
    const struct {
        int x, y;
        plat::PaletteEntry shown;
    } cases[] = {{150, 150, {0, 0, 255}}, {9, 9, {0, 0, 255}}, {400, 200, {0, 255, 0}}, {20, 20, {0, 0, 0}}};
    for (const auto& c : cases) {
        const plat::PaletteEntry& e = plat::GetScreen()->Entry(ClientPixel(c.x, c.y));
        EXPECT_EQ(e.red, c.shown.red) << c.x << "," << c.y;
        EXPECT_EQ(e.green, c.shown.green) << c.x << "," << c.y;
        EXPECT_EQ(e.blue, c.shown.blue) << c.x << "," << c.y;
    }
    m_World.Pump();
    EXPECT_TRUE(m_World.Logged("action 100"));
}

TEST_F(ProductTest, StartEntryChoosesTheStartPage) {
    // Entry 3 with two start pages gives the first, without the splash.
    ASSERT_TRUE(m_World.Start(3));
    EXPECT_NE(m_World.Page(kFirstPage), nullptr);
    EXPECT_EQ(m_World.App()->GetProductDefinition()->m_StartEntry, 3);
    EXPECT_EQ(m_World.m_Drawing.m_SplashesDrawn, 0);
    m_World.Shutdown();

    ASSERT_TRUE(m_World.Start(2));
    EXPECT_EQ(m_World.Page(kFirstPage), nullptr);
    EXPECT_NE(m_World.Page(kSecondPage), nullptr);
    m_World.Pump();
    EXPECT_TRUE(m_World.Logged("action 200"));
}

TEST(StartOptionTest, TheNumberAfterTheOption) {
    const struct {
        const char* line;
        i32 entry;
    } cases[] = {
        {"quarn.exe /start=12", 12},
        {"quarn.exe /START=  12 /x", 12},
        {"/Start=\t3", 3},
        {"/start=abc", 1},
        {"/start=0", 1},
        {"/start=7/developer", 7},
        {"/start=5\\x", 5},
        {"quarn.exe", 1},
        {"", 1},
        // Numbers beyond 32 bits are held at the limit, never wrapped into the list (2^32 + 12).
        {"/start=4294967308", INT32_MAX},
        {"/start=123456789012345678901234567890", INT32_MAX},
        {"/start=-4294967308", INT32_MIN},
        {"/start=00000000000000000000012", 12}, // a long run of digits is read whole
    };
    for (const auto& c : cases) {
        char line[64];
        std::strcpy(line, c.line);
        EXPECT_EQ(ReadStartOption(line), c.entry) << c.line;
    }
    char line[] = "Quarn.EXE /START=2";
    ReadStartOption(line);
    EXPECT_STREQ(line, "quarn.exe /start=2"); // lower-cased in place
    EXPECT_EQ(ReadStartOption(nullptr), 1);
}

TEST_F(ProductTest, StartUpFailuresEndTheBusyLevelTheyBegan) {
    m_World.m_Drawing.m_Palette = 0; // neither palette resource
    EXPECT_FALSE(m_World.Start(1));
    ASSERT_EQ(m_World.m_Presenter.GetShown().size(), 2u);
    EXPECT_EQ(m_World.Shown("shortage of Windows resources"), 1);
    EXPECT_EQ(m_World.Shown("Error loading palette resource"), 1);
    m_World.Shutdown();
    m_World.m_Drawing.m_Palette = 0x1907;

    m_World.m_Presenter.Clear();
    m_World.m_Product.m_StartPages = {kMissingPage};
    EXPECT_FALSE(m_World.Start(1));
    EXPECT_EQ(m_World.Shown("No data is available for change page"), 1);
    EXPECT_EQ(m_World.App()->GetBusyCount(), 0);
    EXPECT_EQ(m_World.App()->GetPageCount(), 0);
    m_World.Shutdown();

    m_World.Build();
    m_World.m_Shell.m_FailMainWindow = true;
    EXPECT_FALSE(m_World.Start(1));
    EXPECT_EQ(m_World.App()->GetBusyCount(), 0);
    m_World.Shutdown();
    m_World.m_Shell.m_FailMainWindow = false;

    QVCProduct* app = new QVCApplication;
    SetApplication(app);
    m_World.m_Presenter.Clear();
    m_World.m_Drive.Write("QUARN.PNG", "QU"); // cut inside the version record
    app->SetTitle(new TestTitle);
    EXPECT_FALSE(app->LoadProductData());
    EXPECT_EQ(m_World.Shown("Error reading file"), 1);
    delete app;
    EXPECT_EQ(GetApplication(), nullptr);

    auto* refusing = new TestTitle;
    refusing->m_InitResult = false;
    m_World.Write();
    app = new QVCApplication;
    SetApplication(app);
    app->SetTitle(refusing);
    EXPECT_FALSE(app->Init());
    EXPECT_EQ(app->GetBusyCount(), 0);
    EXPECT_EQ(app->GetPageCount(), 0);
    delete app;
}

TEST_F(ProductTest, OpenPageByIdEndsTheCallersBusyLevelOnceOnEveryWay) {
    ASSERT_TRUE(m_World.Start(1));
    m_World.Pump();
    QVCProduct* app = m_World.App();
    auto open = [&](i32 id, u16 keep) {
        app->BeginBusy(); // the level the caller (an action) raised
        return app->OpenPageById(id, 0, 0, keep, new CountedAction);
    };

    EXPECT_FALSE(open(kMissingPage, 0));
    EXPECT_EQ(app->GetBusyCount(), 0);
    EXPECT_EQ(CountedAction::s_Alive, 0);

    EXPECT_TRUE(open(kFirstPage, 1)); // kept open as it is
    EXPECT_EQ(app->GetPageCount(), 1);
    EXPECT_EQ(app->GetBusyCount(), 0);
    EXPECT_EQ(CountedAction::s_Alive, 0);

    EXPECT_TRUE(open(kSinglePage, 0));
    EXPECT_EQ(CountedAction::s_Alive, 1); // the new definition holds it
    m_World.Pump();
    EXPECT_EQ(app->GetBusyCount(), 0); // ended by the panels' opening message
    EXPECT_TRUE(open(kSinglePage, 0)); // one page per template
    EXPECT_EQ(app->GetPageCount(), 2);
    EXPECT_EQ(app->GetBusyCount(), 0);
    EXPECT_EQ(CountedAction::s_Alive, 1);

    EXPECT_FALSE(open(kUnknownPanelPage, 0));
    EXPECT_EQ(m_World.Shown("Cannot find panel id 44"), 1);
    EXPECT_FALSE(open(kBadTypePage, 0));
    EXPECT_EQ(m_World.Shown("Weird page type '9' found!"), 1);
    EXPECT_EQ(app->GetBusyCount(), 0);

    // A page that cannot prepare ends exactly one level: another holder's level stays.
    app->BeginBusy();
    m_World.m_Shell.m_FailChildWindows = true;
    EXPECT_FALSE(open(kChildPage, 0));
    EXPECT_EQ(app->GetBusyCount(), 1);
    EXPECT_EQ(m_World.Shown("running low on memory"), 1);
    EXPECT_EQ(m_World.Page(kChildPage), nullptr);
    EXPECT_EQ(app->GetCurrentPage(), m_World.Page(kFirstPage));
    EXPECT_EQ(CountedAction::s_Alive, 1);
    app->EndBusy();

    QVCPage::ClosePage(m_World.Page(kSinglePage));
    EXPECT_EQ(CountedAction::s_Alive, 0);
}

TEST_F(ProductTest, AHotspotStaysLitUntilItsActionsAreDone) {
    ASSERT_TRUE(m_World.Start(1));
    QVCProduct* app = m_World.App();
    auto timing = [app](const QVCObject* owner) {
        for (i32 i = 0; i < 15; ++i)
            if (app->GetTimerSlot(i).m_Owner == owner && app->GetTimerSlot(i).m_Active) return true;
        return false;
    };
    QVCHotspot unlit;
    unlit.ReceiveMessage(0); // mode 0: no light and no timer
    EXPECT_FALSE(unlit.IsHighlighted());
    EXPECT_FALSE(timing(&unlit));

    QVCHotspot hotspot;
    ASSERT_EQ(hotspot.SetIntProperty(kPropHighlight, 2), kPropertyDone);
    hotspot.ReceiveMessage(0);
    EXPECT_TRUE(hotspot.IsHighlighted());
    EXPECT_TRUE(timing(&hotspot));
    m_World.Pump(150); // no action runs: the first tick puts it out
    EXPECT_FALSE(hotspot.IsHighlighted());
    EXPECT_FALSE(timing(&hotspot));

    // One gone while lit leaves no timer behind.
    {
        QVCHotspot gone;
        gone.SetIntProperty(kPropHighlight, 1);
        gone.ReceiveMessage(0);
        EXPECT_TRUE(timing(&gone));
    }
    for (i32 i = 0; i < 15; ++i)
        EXPECT_FALSE(app->GetTimerSlot(i).m_Active) << i;
    m_World.Pump(150);
}

TEST_F(ProductTest, FifteenTimerSlots) {
    ASSERT_TRUE(m_World.Start(1));
    QVCProduct* app = m_World.App();
    Owner owners[16];
    for (int i = 0; i < 15; ++i) {
        i32 slot = -1;
        ASSERT_TRUE(app->StartTimer(&owners[i], &slot, i == 0 ? 0 : 50));
        EXPECT_EQ(slot, i);
    }
    i32 slot = -7;
    EXPECT_FALSE(app->StartTimer(&owners[15], &slot, 0));
    EXPECT_EQ(slot, -7);
    EXPECT_TRUE(app->StartTimer(&owners[3], &slot, 1000)); // only marked active again
    EXPECT_EQ(slot, -7);

    m_World.Pump(100);
    EXPECT_EQ(owners[0].m_Timers, std::vector<int>{0}); // the default period is 100 ms
    EXPECT_EQ(owners[1].m_Timers.size(), 2u);
    EXPECT_EQ(owners[1].m_Timers[0], 1);

    // A timer id beyond the slots is not ours.
    plat::PostMessage(app->GetMainWindow(), plat::WM_TIMER, 99, 0);
    const QVCTimerMessage stray{15, 0};
    EXPECT_EQ(app->OnTimer(&stray), 0);

    EXPECT_FALSE(app->StopTimer(&owners[15], -1));
    EXPECT_FALSE(app->StopTimer(&owners[2], 1)); // another owner's slot
    EXPECT_TRUE(app->StopTimer(&owners[1], -1));
    EXPECT_FALSE(app->StopTimer(&owners[1], -1));
    const size_t before = owners[1].m_Timers.size();
    m_World.Pump(200);
    EXPECT_EQ(owners[1].m_Timers.size(), before);
    EXPECT_EQ(owners[0].m_Timers.size(), 3u);
    EXPECT_TRUE(app->StartTimer(&owners[15], &slot, 0)); // the freed slot
    EXPECT_EQ(slot, 1);
    for (int i = 0; i < 16; ++i)
        app->StopTimer(&owners[i], -1);
}

TEST_F(ProductTest, AScrollingThingThatGoesStopsItsTimers) {
    ASSERT_TRUE(m_World.Start(1));
    QVCProduct* app = m_World.App();
    auto* thing = new QVCScrollingThing;
    ASSERT_TRUE(app->StartTimer(thing, nullptr, 0));
    ASSERT_TRUE(app->StartTimer(thing, nullptr, 0));
    delete thing;
    for (i32 slot = 0; slot < QVCProduct::kTimerSlots; ++slot)
        EXPECT_FALSE(app->GetTimerSlot(slot).m_Active && app->GetTimerSlot(slot).m_Owner == thing) << slot;
}

TEST_F(ProductTest, IdlePassBudgetAndActivity) {
    ASSERT_TRUE(m_World.Start(1));
    m_World.Pump();
    QVCProduct* app = m_World.App();
    Owner slow(&m_World.m_Backend, 600), quick;
    app->AddIdleHandler(&slow);
    app->AddIdleHandler(&quick);
    EXPECT_TRUE(app->RunIdleHandlers(0));
    EXPECT_EQ(slow.m_Idle, std::vector<u32>{0});
    EXPECT_TRUE(quick.m_Idle.empty()); // the slow one used up the pass
    slow.m_IdleMs = 0;
    EXPECT_TRUE(app->RunIdleHandlers(1));
    EXPECT_EQ(quick.m_Idle, std::vector<u32>{1});

    // The sound channels' service runs after the handlers and may ask for more passes.
    app->RemoveIdleHandler(&slow);
    app->RemoveIdleHandler(&quick);
    EXPECT_FALSE(app->RunIdleHandlers(2));
    SetSoundService([] { return true; });
    EXPECT_TRUE(app->RunIdleHandlers(3));
    SetSoundService(nullptr);

    // Nothing runs while the application is inactive.
    app->AddIdleHandler(&quick);
    m_World.Input("0 deactivate");
    EXPECT_FALSE(app->RunIdleHandlers(4));
    EXPECT_EQ(quick.m_Idle.size(), 1u);
    m_World.Input("0 activate");
    EXPECT_TRUE(app->RunIdleHandlers(5));
    EXPECT_EQ(quick.m_Idle.size(), 2u);
    app->RemoveIdleHandler(&quick);
}

// The coverage tables of the tests: what the log was asked to do.
struct CoverageCalls {
    std::vector<std::string> calls;
};
CoverageCalls g_Coverage;
class TestCoverage : public QVCCoverageLog {
public:
    bool Open(const QVCString& folder) override {
        g_Coverage.calls.push_back(std::string("open ") + folder.GetBuffer());
        return s_Opens;
    }
    void Close() override { g_Coverage.calls.push_back("close"); }
    void CountVisit(u32 offset) override { g_Coverage.calls.push_back("visit " + std::to_string(offset)); }
    static bool s_Opens;
};
bool TestCoverage::s_Opens = true;

TEST_F(ProductTest, CoverageLogOnlyWhileItsSwitchIsOn) {
    SetCoverageLogFactory([]() -> QVCCoverageLog* { return new TestCoverage; });
    g_Coverage.calls.clear();
    ASSERT_TRUE(m_World.Start(1));
    EXPECT_TRUE(g_Coverage.calls.empty()); // off by default: nothing is opened
    QVCProduct* app = m_World.App();
    app->SetCoverageSwitch(1);
    app->OpenCoverageLog();
    QVCPageDefinition visited;
    visited.LoadById(kSecondPage);
    app->LogPageVisit(1000); // no such object: not counted
    const std::string visit = "visit " + std::to_string(app->GetTitleData().GetObjectOffset(kSecondPage));
    m_World.Shutdown();
    EXPECT_EQ(g_Coverage.calls, (std::vector<std::string>{"open Q:\\", visit, "close"}));

    // Tables that cannot be had switch the log off for the run.
    TestCoverage::s_Opens = false;
    g_Coverage.calls.clear();
    ASSERT_TRUE(m_World.Start(1));
    m_World.App()->SetCoverageSwitch(1);
    m_World.App()->OpenCoverageLog();
    EXPECT_EQ(m_World.App()->GetCoverageSwitch(), 0);
    m_World.App()->LogPageVisit(kFirstPage);
    EXPECT_EQ(g_Coverage.calls, (std::vector<std::string>{"open Q:\\", "close"}));
    TestCoverage::s_Opens = true;
    SetCoverageLogFactory(nullptr);
}

// A palette given up is deleted once, one change later (the contexts that held it have taken the new one by
// then) or at exit; the current and the default palettes never are, nor one the caller is handed back.
TEST_F(ProductTest, APaletteGivenUpIsDeletedOnceAtTheNextChangeOrAtExit) {
    ASSERT_TRUE(m_World.Start(1));
    QVCProduct* app = m_World.App();
    const std::vector<std::uintptr_t>& deleted = m_World.m_Drawing.m_DeletedPalettes;
    ASSERT_EQ(app->GetDefaultPalette(), 0x1907u);
    struct Step {
        std::uintptr_t palette;
        u16 alsoDefault;
        std::vector<std::uintptr_t> deleted; // so far
    } steps[] = {
        {0xA1, 0, {}},            // the default palette that it replaces stays
        {0xA2, 0, {}},            // 0xA1 waits
        {0xA2, 1, {0xA1}},        // the former default 0x1907 waits, and 0xA1 goes
        {0xA3, 0, {0xA1}},        // 0xA2 is the default: it stays
        {0xA3, 1, {0xA1, 0x1907}}, // the former default 0xA2 waits, and 0x1907 goes
        {0xA4, 0, {0xA1, 0x1907}}, // 0xA3, the default, stays
        {0xA5, 0, {0xA1, 0x1907, 0xA2}}, // 0xA4 waits, and 0xA2 goes
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.palette);
        app->RetirePalette(app->SetCurrentPalette(step.palette, step.alsoDefault));
        EXPECT_EQ(deleted, step.deleted);
    }
    // One made current again is not deleted when it was waiting.
    app->SetCurrentPalette(0xA4, 0);
    app->RetirePalette(0xA5);
    EXPECT_EQ(deleted, (std::vector<std::uintptr_t>{0xA1, 0x1907, 0xA2}));
    m_World.Shutdown();
    EXPECT_EQ(deleted, (std::vector<std::uintptr_t>{0xA1, 0x1907, 0xA2, 0xA5, 0xA3, 0xA4}));
}

TEST_F(ProductTest, ShutsDownInOrder) {
    ASSERT_TRUE(m_World.Start(1));
    m_World.Pump();
    QVCProduct* app = m_World.App();
    app->BeginBusy();
    ASSERT_TRUE(app->OpenPageById(kChildPage, 0, 0, 0, new CountedAction));
    app->BeginBusy();
    ASSERT_TRUE(app->OpenPageById(kSurvivorPage, 0, 0, 0, nullptr));
    m_World.Pump();
    m_World.Page(kFirstPage)->CloseChildPages(1); // the survivor waits in the kept list
    EXPECT_EQ(app->GetKeptList().GetCount(), 1);
    Owner owner;
    ASSERT_TRUE(app->StartTimer(&owner, nullptr, 0));
    const plat::WindowHandle main = app->GetMainWindow();

    m_World.Shutdown();
    EXPECT_EQ(GetApplication(), nullptr);
    EXPECT_FALSE(plat::IsWindow(main)); // the base page took its window along
    EXPECT_EQ(CountedAction::s_Alive, 0);
    EXPECT_EQ(m_World.m_Drawing.m_DeletedPalettes, std::vector<std::uintptr_t>{0x1907}); // once: it is both
    m_World.Pump(200);
    EXPECT_TRUE(owner.m_Timers.empty());
}

} // namespace
