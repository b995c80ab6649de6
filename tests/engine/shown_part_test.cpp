#include "allocation_probe.h"
#include "app_fixture.h"
#include "engine/change_page_action.h"
#include "engine/panel_object.h"
#include "engine/popup_page.h"
#include "engine/title_services.h"
#include "platform/window/codes.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>

using namespace apptest;
using testsupport::AllocationProbe;
using testsupport::RecordWriter;

namespace {

// Far larger than the screen, as a record may make a page, a panel or a popup.
constexpr std::int32_t kWide = 8000, kTall = 6000;
constexpr std::uint16_t kPopupPageType = 4;
constexpr std::int16_t kHugePopupTemplate = 40;
constexpr std::int32_t kHugePopupPage = 12;
constexpr std::uint16_t kBoundWipe = 3;

// What a picture of the whole screen takes at a byte a pixel: no off-screen slate needs more.
std::size_t ScreenBytes() {
    return static_cast<std::size_t>(plat::GetSystemMetrics(plat::SM_CXSCREEN)) *
           static_cast<std::size_t>(plat::GetSystemMetrics(plat::SM_CYSCREEN));
}

// A transition of the title's list that remembers the area of each run.
class AreaWipe : public Transition {
public:
    bool Run(QVCSlate*, QVCSlate*, QVCSlate*, const QVCRect* area, u32) override {
        m_Areas.push_back(area ? *area : QVCRect());
        return true;
    }
    std::vector<QVCRect> m_Areas;
};

AreaWipe& Wipe() {
    static auto* wipe = [] {
        auto* w = new AreaWipe;
        TransitionList::Instance().Add("boundwipe", w);
        RegisterTransitionName(QVCString("boundwipe"), 0, 41);
        return w;
    }();
    return *wipe;
}

enginetest::ObjectSpec Box(std::int16_t id, const QVCRect& rect) {
    enginetest::ObjectSpec box;
    box.id = id;
    box.rect = rect;
    return box;
}

testsupport::PanelRecord PanelOf(std::int16_t id, const std::vector<enginetest::ObjectSpec>& objects) {
    testsupport::PanelRecord panel{0, id, {}, {}, {}};
    for (const enginetest::ObjectSpec& object : objects) {
        RecordWriter w(ClassHeadersEnabled() != 0);
        enginetest::WriteObject(w, object);
        panel.m_Objects.emplace_back(object.classId, w.Data());
    }
    return panel;
}

class ShownPartTest : public ::testing::Test {
protected:
    // The main template and the child template are 8000 x 6000, and so are their panels (red 4 and 9),
    // with a box (7) near the top-left and one (9) across the screen's bottom-right corner; the second page
    // shares the first page's panel. A popup of the same size with a shadow stands at a fixed point.
    void SetUp() override {
        for (const std::int16_t id : {kMainTemplate, kChildTemplate}) {
            testsupport::TemplateRecord& t = m_World.m_Product.m_Templates[static_cast<std::size_t>(id - 1)];
            t.m_Width = t.m_Panels[0].m_Width = kWide;
            t.m_Height = t.m_Panels[0].m_Height = kTall;
        }
        testsupport::TemplateRecord popup;
        popup.m_PageType = kPopupPageType;
        popup.m_TemplateId = kHugePopupTemplate;
        popup.m_Width = kWide;
        popup.m_Height = kTall;
        popup.m_BorderWidth = 4;
        popup.m_FixedPosition = true;
        popup.m_X = 30;
        popup.m_Y = 40;
        popup.m_Panels = {PanelDefinition(41, 0, 0, kWide, kTall, 21)};
        m_World.m_Product.m_Templates.push_back(popup);
        m_World.m_Title.m_NameTables[2].push_back({"popup_page", kPopupPageType});
        m_World.m_Title.m_NameTables[6].push_back({"boundwipe", kBoundWipe});

        const bool headers = ClassHeadersEnabled() != 0;
        const std::vector<enginetest::ObjectSpec> boxes = {Box(7, QVCRect(10, 10, 110, 60)),
                                                           Box(9, QVCRect(500, 300, 7000, 5000))};
        for (const auto& [index, name, templateId, panel] :
             {std::tuple<std::int32_t, const char*, std::int16_t, std::int16_t>{kFirstPage, "Front",
                                                                                kMainTemplate, 1},
              {kSecondPage, "Second", kMainTemplate, 1},
              {kChildPage, "Child", kChildTemplate, 5}}) {
            testsupport::PageRecord page;
            page.m_Name = name;
            page.m_PageType = kChildPageType; // the template decides
            page.m_TemplateId = templateId;
            page.m_X = index == kChildPage ? 20 : 0;
            page.m_Y = index == kChildPage ? 30 : 0;
            page.m_Panels = {{1, PanelOf(panel, boxes)}}; // display panels
            m_World.m_Objects[static_cast<std::size_t>(index)] = testsupport::WritePageRecord(page, headers);
        }
        testsupport::PageRecord page;
        page.m_Name = "Huge popup";
        page.m_TemplateId = kHugePopupTemplate;
        while (m_World.m_Objects.size() < static_cast<std::size_t>(kHugePopupPage))
            m_World.m_Objects.push_back(std::nullopt);
        m_World.m_Objects.push_back(testsupport::WritePageRecord(page, headers));
        Wipe().m_Areas.clear();

        ASSERT_TRUE(m_World.Start(1));
        m_World.Pump();
        m_App = m_World.App();
        m_Page = m_World.Page(kFirstPage);
        ASSERT_NE(m_Page, nullptr);
    }
    // Opens the page as an action would.
    QVCPage* Open(i32 id, i32 in = 0, i32 out = 0) {
        m_App->BeginBusy();
        if (!m_App->OpenPageById(id, in, out, 0, nullptr)) return nullptr;
        m_World.Pump();
        return m_World.Page(id);
    }
    // The page's top-left on the screen.
    static QVCPoint Corner(QVCPage* page) {
        plat::Point corner{0, 0};
        plat::ClientToScreen(page->GetWindow(), &corner);
        return QVCPoint(corner.x, corner.y + page->GetCaptionHeight());
    }
    // The screen pixel at the page point.
    u8 PagePixel(QVCPage* page, int x, int y) const {
        const QVCPoint corner = Corner(page);
        return m_World.ScreenPixel(corner.x + x, corner.y + y);
    }
    // The page points that its window, the main window and the screen show.
    QVCRect ShownOfPage(QVCPage* page) const {
        const QVCPoint corner = Corner(page);
        QVCRect shown(0, 0, plat::GetSystemMetrics(plat::SM_CXSCREEN),
                      plat::GetSystemMetrics(plat::SM_CYSCREEN));
        for (const plat::WindowHandle w : {page->GetWindow(), m_App->GetMainWindow()}) {
            plat::Rect client;
            plat::GetClientRect(w, &client);
            plat::Point origin{0, 0};
            plat::ClientToScreen(w, &origin);
            shown.Intersect(QVCRect(origin.x, origin.y, origin.x + client.right, origin.y + client.bottom));
        }
        shown.Intersect(QVCRect(corner.x, corner.y, shown.right, shown.bottom));
        shown.Offset(-corner.x, -corner.y);
        return shown;
    }
    static void ClearScreen() { plat::GetScreen()->Fill(plat::Rect{0, 0, 4096, 4096}, 0); }
    // The page shows its panel and both boxes where its window and the screen show them.
    void ExpectShown(QVCPage* page, u8 panel) {
        const QVCRect shown = ShownOfPage(page);
        ASSERT_EQ(shown.TopLeft(), QVCPoint(0, 0));
        ASSERT_GT(shown.right, 500);
        ASSERT_GT(shown.bottom, 300);
        EXPECT_EQ(PagePixel(page, 2, 2), panel);
        EXPECT_EQ(PagePixel(page, 20, 20), 7);                            // the first box
        EXPECT_EQ(PagePixel(page, shown.right - 1, shown.bottom - 1), 9); // the second, at the corner
        EXPECT_EQ(PagePixel(page, 499, shown.bottom - 1), panel);
    }

    AppFixture m_World;
    QVCProduct* m_App = nullptr;
    QVCPage* m_Page = nullptr;
};

// A page and a panel far larger than the screen compose off screen only what the screen shows of them, and
// show it as drawn straight on the screen.
TEST_F(ShownPartTest, PagesAndPanelsLargerThanTheScreenComposeOnlyWhatShows) {
    if (!AllocationProbe::Available()) GTEST_SKIP() << "allocations cannot be seen in this build";
    QVCPage* child = Open(kChildPage);
    ASSERT_NE(child, nullptr);
    QVCPanelObject* panel = m_Page->FindPanel(1);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->GetRect(), QVCRect(0, 0, kWide, kTall));
    const struct {
        const char* what;
        QVCPage* page;
        u8 colour;
        std::function<void()> paint;
    } cases[] = {
        {"child page", child, 9,
         [&] {
             plat::InvalidateRect(child->GetWindow(), nullptr, false);
             plat::UpdateWindow(child->GetWindow());
         }},
        {"panel", m_Page, 4, [&] { EXPECT_EQ(panel->Paint(nullptr, nullptr, 1), 1); }},
        {"panel on screen", m_Page, 4, [&] { EXPECT_EQ(panel->Paint(nullptr, nullptr, 0), 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearScreen();
        EXPECT_LE(AllocationProbe::LargestDuring(c.paint), ScreenBytes());
        ExpectShown(c.page, c.colour);
    }
}

// The transition between the old and the new image of a shared panel larger than the screen runs over the
// part that shows.
TEST_F(ShownPartTest, APageTransitionOfAPanelLargerThanTheScreenRunsOverWhatShows) {
    if (!AllocationProbe::Available()) GTEST_SKIP() << "allocations cannot be seen in this build";
    QVCChangePageAction action{QVCActionName(static_cast<i32>(kChangePageAction))};
    std::uint32_t second = kSecondPage;
    action.SetTarget(&second, kBoundWipe);
    ClearScreen();
    const std::size_t largest = AllocationProbe::LargestDuring([&] {
        ASSERT_EQ(action.Start(), 1);
        m_World.Pump();
    });
    EXPECT_LE(largest, ScreenBytes());
    ASSERT_EQ(Wipe().m_Areas.size(), 1u);
    EXPECT_EQ(Wipe().m_Areas[0], ShownOfPage(m_Page));
    ExpectShown(m_Page, 4);
}

// A popup larger than the screen slides in, draws its shadow and goes through the title's transition with
// pictures of the part that shows.
TEST_F(ShownPartTest, APopupLargerThanTheScreenSlidesWithPicturesOfWhatShows) {
    if (!AllocationProbe::Available()) GTEST_SKIP() << "allocations cannot be seen in this build";
    Wipe();
    RegisterTransitionName(QVCString("slidein"), 0, QVCPopupPage::kSlideInLeft);
    const i32 in = FindTransitionNameId(QVCString("slidein"));
    const i32 out = FindTransitionNameId(QVCString("boundwipe"));
    QVCPopupPage* popup = nullptr;
    const std::size_t opening = AllocationProbe::LargestDuring(
        [&] { popup = dynamic_cast<QVCPopupPage*>(Open(kHugePopupPage, in, out)); });
    ASSERT_NE(popup, nullptr);
    EXPECT_LE(opening, ScreenBytes());
    plat::Point corner{0, 0};
    plat::ClientToScreen(popup->GetWindow(), &corner);
    const int right = plat::GetSystemMetrics(plat::SM_CXSCREEN),
              bottom = plat::GetSystemMetrics(plat::SM_CYSCREEN);
    EXPECT_EQ(m_World.ScreenPixel(corner.x + 5, corner.y + 5), 21);
    EXPECT_EQ(m_World.ScreenPixel(right - 1, bottom - 1), 21);
    const std::size_t closing = AllocationProbe::LargestDuring([&] {
        QVCPage::ClosePage(popup);
        m_World.Pump();
    });
    EXPECT_LE(closing, ScreenBytes());
    ASSERT_EQ(Wipe().m_Areas.size(), 1u);
    EXPECT_EQ(Wipe().m_Areas[0], QVCRect(0, 0, right - corner.x, bottom - corner.y));
    const QVCPoint under = Corner(m_Page);
    EXPECT_EQ(PagePixel(m_Page, corner.x + 5 - under.x, corner.y + 5 - under.y), 7); // the box under it
    ExpectShown(m_Page, 4);
}

} // namespace
