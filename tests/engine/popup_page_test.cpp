#include "app_fixture.h"
#include "engine/change_page_action.h"
#include "engine/effect_pace.h"
#include "engine/panel_object.h"
#include "engine/popup_page.h"
#include "engine/title_services.h"
#include "foundation/registry.h"
#include "foundation/system_services.h"
#include "platform/window/window_manager.h"

#include <gtest/gtest.h>

using namespace apptest;

namespace {

constexpr std::uint16_t kPopupPageType = 4;
constexpr std::int16_t kPopupTemplate = 20, kSmallCaptionTemplate = 21, kFixedTemplate = 22, kFloatTemplate = 23,
                       kPanelTemplate = 24;
constexpr std::int16_t kUnanchoredTemplate = 25, kSurvivorTemplate = 26, kFollowMainTemplate = 27,
                       kWideTemplate = 28, kLongTemplate = 29;
constexpr std::int32_t kPopupPage = 12, kSmallCaptionPage = 13, kFixedPage = 14, kFloatPage = 15,
                       kPanelAnchoredPage = 16, kUnanchoredPage = 17, kSurvivorPage = 18, kFollowMainPage = 19,
                       kWidePage = 20, kLongPage = 21;
constexpr std::uint16_t kOnPreopen = 40, kOnPopupClose = 41;

testsupport::HandlerRecord LogOn(std::uint16_t event, std::int16_t tag) {
    return testsupport::HandlerRecord{event, {{enginetest::kLogAction, testsupport::RecordWriter().I16(tag).Data()}}};
}

// A transition of the title's list that records its runs.
class RecordingTransition : public Transition {
public:
    bool Run(QVCSlate* target, QVCSlate* first, QVCSlate* second, const QVCRect* area, u32) override {
        ++m_Runs;
        m_Area = area ? *area : QVCRect();
        return target != nullptr && first != nullptr && second != nullptr;
    }
    int m_Runs = 0;
    QVCRect m_Area;
};

RecordingTransition& Recording() {
    static auto* transition = [] {
        auto* t = new RecordingTransition;
        TransitionList::Instance().Add("popupwipe", t);
        return t;
    }();
    return *transition;
}

class PopupPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_World.m_Title.m_NameTables[2].push_back({"popup_page", kPopupPageType});
        // A 100x60 popup with a 20-pixel caption and a 4-pixel shadow, centred over its owner; one with a
        // 5-pixel caption; one at a fixed point.
        auto popupTemplate = [](std::int16_t id, std::int16_t caption) {
            testsupport::TemplateRecord t;
            t.m_PageType = kPopupPageType;
            t.m_TemplateId = id;
            t.m_Width = 100;
            t.m_Height = 60;
            t.m_CaptionHeight = caption;
            t.m_BorderWidth = 4;
            t.m_Centre = 1;
            t.m_AnchorMode = 0x1002; // placed on the owner page and following it
            testsupport::PanelDefinitionRecord panel;
            panel.m_PanelId = 30 + id;
            panel.m_Width = 100;
            panel.m_Height = 60;
            panel.m_Red = 21;
            t.m_Panels = {panel};
            return t;
        };
        testsupport::TemplateRecord floating = popupTemplate(kFloatTemplate, 0);
        floating.m_PageWords[testsupport::kFloating] = 1;
        floating.m_Centre = 0;
        floating.m_AnchorMode = 0;
        // Centred on the main template's second panel, whose stored size is 0 (the live panel's is used).
        testsupport::TemplateRecord anchored = popupTemplate(kPanelTemplate, 0);
        anchored.m_PanelAnchor = true;
        anchored.m_AnchorTemplateId = kMainTemplate;
        anchored.m_AnchorPanelId = 9;
        anchored.m_AnchorMode = 0x100;
        m_World.m_Product.m_Templates[0].m_Panels.push_back(testsupport::PanelDefinitionRecord{});
        m_World.m_Product.m_Templates[0].m_Panels.back().m_PanelId = 9;
        m_World.m_Product.m_Templates[0].m_Panels.back().m_X = 300;
        m_World.m_Product.m_Templates[0].m_Panels.back().m_Y = 200;
        testsupport::TemplateRecord fixed = popupTemplate(kFixedTemplate, 0);
        fixed.m_Centre = 0;
        fixed.m_AnchorMode = 0;
        fixed.m_FixedPosition = true;
        fixed.m_X = 33;
        fixed.m_Y = 44;
        m_World.m_Product.m_Templates.push_back(popupTemplate(kPopupTemplate, 20));
        m_World.m_Product.m_Templates.push_back(popupTemplate(kSmallCaptionTemplate, 5));
        m_World.m_Product.m_Templates.push_back(fixed);
        m_World.m_Product.m_Templates.push_back(floating);
        m_World.m_Product.m_Templates.push_back(anchored);
        testsupport::TemplateRecord unanchored = popupTemplate(kUnanchoredTemplate, 0);
        unanchored.m_AnchorMode = 0;
        m_World.m_Product.m_Templates.push_back(unanchored);
        testsupport::TemplateRecord survivor = popupTemplate(kSurvivorTemplate, 0);
        survivor.m_PageWords[testsupport::kSurvivesOwner] = 1;
        m_World.m_Product.m_Templates.push_back(survivor);
        testsupport::TemplateRecord followsMain = popupTemplate(kFollowMainTemplate, 20);
        followsMain.m_AnchorMode = 0x2002; // centred on its owner, following the main window
        m_World.m_Product.m_Templates.push_back(followsMain);
        testsupport::TemplateRecord wide = popupTemplate(kWideTemplate, 20); // like the first, wider
        wide.m_Width = 140;
        wide.m_Height = 70;
        wide.m_Panels[0].m_Width = 140;
        wide.m_Panels[0].m_Height = 70;
        m_World.m_Product.m_Templates.push_back(wide);
        // 2,000 pixels wide, without caption or shadow, at the main window's left edge.
        testsupport::TemplateRecord longer = popupTemplate(kLongTemplate, 0);
        longer.m_Width = longer.m_Panels[0].m_Width = 2000;
        longer.m_Height = longer.m_Panels[0].m_Height = 30;
        longer.m_BorderWidth = 0;
        longer.m_Centre = 0;
        longer.m_AnchorMode = 0;
        m_World.m_Product.m_Templates.push_back(longer);
        m_World.m_Title.m_NameTables[4].push_back({"on_preopen", kOnPreopen});
        m_World.m_Title.m_NameTables[4].push_back({"on_popupclose", kOnPopupClose});
        const bool headers = ClassHeadersEnabled() != 0;
        for (const auto& [name, id] : {std::pair<const char*, std::int16_t>{"Popup", kPopupTemplate},
                                       {"Small", kSmallCaptionTemplate},
                                       {"Fixed", kFixedTemplate},
                                       {"Float", kFloatTemplate},
                                       {"Anchored", kPanelTemplate},
                                       {"Unanchored", kUnanchoredTemplate},
                                       {"Survivor", kSurvivorTemplate},
                                       {"FollowsMain", kFollowMainTemplate},
                                       {"Wide", kWideTemplate},
                                       {"Long", kLongTemplate}}) {
            testsupport::PageRecord page;
            page.m_Name = name;
            page.m_TemplateId = id;
            if (id == kPopupTemplate) page.m_Handlers = {LogOn(kOnPreopen, 1), LogOn(enginetest::kOnOpen, 2)};
            while (m_World.m_Objects.size() < static_cast<std::size_t>(kPopupPage)) m_World.m_Objects.push_back(std::nullopt);
            m_World.m_Objects.push_back(testsupport::WritePageRecord(page, headers));
        }
        ASSERT_TRUE(m_World.Start(1));
        m_World.Pump();
        m_App = m_World.App();
        m_First = m_World.Page(kFirstPage);
        ASSERT_NE(m_First, nullptr);
    }
    QVCPopupPage* Open(i32 id, i32 in = 0, i32 out = 0) {
        m_App->BeginBusy();
        if (!m_App->OpenPageById(id, in, out, 0, nullptr)) return nullptr;
        m_World.Pump();
        return dynamic_cast<QVCPopupPage*>(m_World.Page(id));
    }
    plat::Point MainOrigin() {
        plat::Point p;
        plat::ClientToScreen(m_App->GetMainWindow(), &p);
        return p;
    }

    AppFixture m_World;
    QVCProduct* m_App = nullptr;
    QVCPage* m_First = nullptr;
};

TEST_F(PopupPageTest, APopupOpensCentredInAFrameWindowOfItsOwnAndCloses) {
    QVCPopupPage* popup = Open(kPopupPage);
    ASSERT_NE(popup, nullptr);
    const plat::WindowHandle w = popup->GetWindow();
    EXPECT_FALSE(plat::IsChild(m_App->GetMainWindow(), w)); // top-level, owned by its opener
    EXPECT_EQ(plat::GetParent(w), m_App->GetMainWindow());
    EXPECT_TRUE(plat::IsWindowVisible(w));
    EXPECT_EQ(popup->GetOwnerPage(), m_First);
    EXPECT_EQ(m_App->GetActivePage(), popup);
    EXPECT_EQ(m_First->GetDependents(), 1);

    // Size: the extent, the caption and the shadow; place: centred in the owner's client area.
    plat::Rect r;
    plat::GetWindowRect(w, &r);
    const plat::Point main = MainOrigin();
    EXPECT_EQ(r.Width(), 104);
    EXPECT_EQ(r.Height(), 84);
    const QVCRect owner = m_First->GetRect();
    EXPECT_EQ(QVCPoint(owner.left, owner.top), QVCPoint(main.x, main.y));
    EXPECT_EQ(r.left - main.x, (owner.Width() - 100) >> 1);
    EXPECT_EQ(r.top - main.y, (owner.Height() - 60 - 20) >> 1);

    // Caption geometry and hit codes.
    EXPECT_TRUE(popup->HasCaption());
    EXPECT_EQ(popup->GetCaptionHeight(), 19);
    EXPECT_EQ(popup->GetCloseBoxWidth(), 20);
    struct Hit {
        int x, y;
        i16 code;
    };
    const Hit hits[] = {{5, 5, kHitClose},     {19, 5, kHitClose},  {20, 5, kHitCaption}, {60, 19, kHitCaption},
                        {60, 20, kHitClient},  {101, 40, kHitClose}, {50, 81, kHitClose},  {99, 79, kHitClient}};
    for (const Hit& h : hits) {
        const QVCPoint p(r.left + h.x, r.top + h.y);
        EXPECT_EQ(popup->FrameHitTest(&p), h.code) << h.x << "," << h.y;
    }
    // The panel shows below the caption; the shadow strips are what lies under them, greyed.
    EXPECT_EQ(m_World.ScreenPixel(r.left + 50, r.top + 40), 21);
    EXPECT_EQ(popup->GetShadowStrip(0), QVCRect(100, 4, 104, 84));
    EXPECT_EQ(popup->GetShadowStrip(1), QVCRect(4, 80, 104, 84));
    EXPECT_EQ(popup->GetShadowStrip(2), QVCRect(100, 0, 104, 4));
    EXPECT_EQ(popup->GetShadowStrip(3), QVCRect(0, 80, 4, 84));
    // The shadow is what lies under it through the grey table (the tests' table of mode 10 adds 10); the
    // corners beside it show what lies under them, as the screen beside the window does.
    EXPECT_EQ(m_World.ScreenPixel(r.right - 2, r.top + 10), m_World.ScreenPixel(r.right + 1, r.top + 10) + 10);
    EXPECT_EQ(m_World.ScreenPixel(r.left + 1, r.bottom - 2), m_World.ScreenPixel(r.left - 1, r.bottom - 2));
    EXPECT_EQ(m_World.ScreenPixel(r.right - 2, r.top + 1), m_World.ScreenPixel(r.right + 1, r.top + 1));

    // Closing: the window goes, the owner is active and current again, its dependents counted down.
    QVCPage::ClosePage(popup);
    m_World.Pump();
    EXPECT_EQ(m_World.Page(kPopupPage), nullptr);
    EXPECT_FALSE(plat::IsWindow(w));
    EXPECT_EQ(m_App->GetActivePage(), m_First);
    EXPECT_EQ(m_App->GetCurrentPage(), m_First);
    EXPECT_EQ(m_First->GetDependents(), 0);
    EXPECT_EQ(m_App->GetBusyCount(), 0);
}

TEST_F(PopupPageTest, OnlyPopupsThatCloseWithTheirOwnerAreCountedAndCountedDownOnce) {
    // One that survives its owner and one that does not, both on the first page.
    QVCPopupPage* survivor = Open(kSurvivorPage);
    ASSERT_NE(survivor, nullptr);
    EXPECT_EQ(m_First->GetDependents(), 0);
    QVCPopupPage* dependent = Open(kPopupPage);
    ASSERT_NE(dependent, nullptr);
    ASSERT_EQ(dependent->GetOwnerPage(), m_First);
    EXPECT_EQ(m_First->GetDependents(), 1);

    // A close box clears the survivor's word before the page goes: the dependent one is still counted.
    survivor->SetSurvivesOwner(0);
    QVCPage::ClosePage(survivor);
    m_World.Pump();
    ASSERT_EQ(m_World.Page(kSurvivorPage), nullptr);
    EXPECT_EQ(m_First->GetDependents(), 1);
    QVCPage::ClosePage(dependent);
    m_World.Pump();
    ASSERT_EQ(m_World.Page(kPopupPage), nullptr);
    EXPECT_EQ(m_First->GetDependents(), 0);

    // A popup whose window cannot be made is not left counted.
    m_World.m_Shell.m_FailPopupWindows = true;
    EXPECT_EQ(Open(kPopupPage), nullptr);
    EXPECT_EQ(m_First->GetDependents(), 0);
    m_World.m_Shell.m_FailPopupWindows = false;
    ASSERT_NE(Open(kPopupPage), nullptr);
    EXPECT_EQ(m_First->GetDependents(), 1);
}

TEST_F(PopupPageTest, CaptionHeightsGiveTheCloseBoxAtLeastTwelvePixels) {
    QVCPopupPage* small = Open(kSmallCaptionPage);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->GetCloseBoxWidth(), 12);
    EXPECT_EQ(small->GetCaptionHeight(), 4);
    QVCPage::ClosePage(small);
    m_World.Pump();

    QVCPopupPage* fixed = Open(kFixedPage);
    ASSERT_NE(fixed, nullptr);
    EXPECT_FALSE(fixed->HasCaption());
    EXPECT_EQ(fixed->GetCaptionHeight(), 0);
    plat::Rect r;
    plat::GetWindowRect(fixed->GetWindow(), &r);
    EXPECT_EQ(r.left, 33); // a fixed point: no anchor, so screen coordinates
    EXPECT_EQ(r.top, 44);
    const QVCPoint inside(r.left + 10, r.top + 2);
    EXPECT_EQ(fixed->FrameHitTest(&inside), kHitClient); // no caption
}

TEST_F(PopupPageTest, PopupsFollowTheirOwnersWhenTheyMove) {
    QVCPopupPage* popup = Open(kPopupPage);
    ASSERT_NE(popup, nullptr);
    QVCPopupPage* inner = Open(kSmallCaptionPage); // opened from the popup, which is the current page
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(inner->GetOwnerPage(), popup);
    const auto where = [](QVCPage* page) {
        plat::Rect r;
        plat::GetWindowRect(page->GetWindow(), &r);
        return QVCPoint(r.left, r.top);
    };
    const QVCPoint outer0 = where(popup), inner0 = where(inner);

    // The main window moves: every page hears it; the popup on the main page follows, the inner one follows
    // the popup.
    plat::Rect main;
    plat::GetWindowRect(m_App->GetMainWindow(), &main);
    plat::MoveWindow(m_App->GetMainWindow(), main.left + 20, main.top + 10, main.Width(), main.Height(), false);
    for (QVCListNode* n = m_App->GetPageList().GetHeadNode(); n != nullptr; n = n->m_Next)
        QVCPageList::ItemOf(n)->OnOwnerMoved();
    popup->OnOwnerMoved(); // its own window moved meanwhile
    EXPECT_EQ(where(popup), QVCPoint(outer0.x + 20, outer0.y + 10));
    EXPECT_EQ(where(inner), QVCPoint(inner0.x + 20, inner0.y + 10));

    // The popup alone moves: the inner one goes with it; nothing else moves.
    plat::Rect r;
    plat::GetWindowRect(popup->GetWindow(), &r);
    plat::MoveWindow(popup->GetWindow(), r.left - 5, r.top + 7, r.Width(), r.Height(), false);
    popup->OnOwnerMoved();
    inner->OnOwnerMoved();
    EXPECT_EQ(where(inner), QVCPoint(inner0.x + 15, inner0.y + 17));
}

TEST_F(PopupPageTest, APopupThatFollowsTheMainWindowKeepsItsPlaceOverIt) {
    QVCPopupPage* popup = Open(kFollowMainPage);
    ASSERT_NE(popup, nullptr);
    const auto offset = [&] {
        plat::Rect r;
        plat::GetWindowRect(popup->GetWindow(), &r);
        const plat::Point main = MainOrigin();
        return QVCPoint(r.left - main.x, r.top - main.y);
    };
    const QVCPoint opened = offset();
    for (const auto& [dx, dy] : {std::pair<int, int>{20, 10}, {-35, 5}}) {
        plat::Rect main;
        plat::GetWindowRect(m_App->GetMainWindow(), &main);
        plat::MoveWindow(m_App->GetMainWindow(), main.left + dx, main.top + dy, main.Width(), main.Height(), false);
        for (QVCListNode* n = m_App->GetPageList().GetHeadNode(); n != nullptr; n = n->m_Next)
            QVCPageList::ItemOf(n)->OnOwnerMoved();
        popup->OnOwnerMoved(); // its own window moved meanwhile
        const QVCPoint now = offset();
        EXPECT_EQ(now.x, opened.x) << dx << "," << dy;
        EXPECT_EQ(now.y, opened.y) << dx << "," << dy;
    }
}

// A change of the popup's contents to a page of another template keeps the popup where the user dragged it
// over the first page, and its frame: the caption bar above the new extent and the shadow beside it.
TEST_F(PopupPageTest, AChangedPopupKeepsItsPlaceOverTheFirstPageAndItsFrame) {
    QVCPopupPage* popup = Open(kPopupPage);
    ASSERT_NE(popup, nullptr);
    const plat::WindowHandle w = popup->GetWindow();
    plat::Rect r;
    plat::GetWindowRect(w, &r);
    plat::MoveWindow(w, r.left + 30, r.top - 17, r.Width(), r.Height(), true); // dragged by its caption
    m_World.Pump();
    plat::GetWindowRect(w, &r);
    const plat::Point main = MainOrigin();

    const auto page = static_cast<u32>(kWidePage);
    QVCChangePageAction change{QVCActionName(static_cast<i32>(kChangePageAction))};
    change.SetTarget(&page, -1);
    ASSERT_EQ(change.Start(), 1);
    m_World.Pump();
    ASSERT_EQ(m_World.Page(kWidePage), popup) << "the popup's contents changed";
    plat::Rect now;
    plat::GetWindowRect(popup->GetWindow(), &now);
    EXPECT_EQ(now.left, r.left);
    EXPECT_EQ(now.top, r.top);
    EXPECT_EQ(now.Width(), 140 + 4);
    EXPECT_EQ(now.Height(), 20 + 70 + 4);
    EXPECT_EQ(popup->GetDefinitionPosition().x, r.left - main.x);
    EXPECT_EQ(popup->GetDefinitionPosition().y, r.top - main.y);
    // Below the caption the new panel shows; beside it the shadow: what lies under it, greyed.
    EXPECT_EQ(m_World.ScreenPixel(now.left + 70, now.top + 20 + 35), 21);
    EXPECT_EQ(m_World.ScreenPixel(now.right - 2, now.top + 30),
              m_World.ScreenPixel(now.right + 1, now.top + 30) + 10);
    EXPECT_EQ(m_World.ScreenPixel(now.left + 30, now.bottom - 2),
              m_World.ScreenPixel(now.left + 30, now.bottom + 1) + 10);
    EXPECT_EQ(m_App->GetBusyCount(), 0);
}

TEST_F(PopupPageTest, OpeningFiresPreopenThenOpen) {
    enginetest::Log().clear();
    ASSERT_NE(Open(kPopupPage), nullptr);
    std::vector<std::string> order;
    for (const std::string& line : enginetest::Log())
        if (line == "action 1" || line == "action 2") order.push_back(line);
    // The panels' own "on_open" reaches the page's handlers too; the page's comes last.
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order.front(), "action 1");
    EXPECT_EQ(order.back(), "action 2");
}

TEST_F(PopupPageTest, AnchoredToAPanelWithoutAStoredSizeItCentresOnTheLivePanel) {
    QVCPanelObject* live = m_First->FindPanel(9);
    ASSERT_NE(live, nullptr);
    live->SetRect(QVCRect(300, 200, 500, 300));
    QVCPopupPage* popup = Open(kPanelAnchoredPage);
    ASSERT_NE(popup, nullptr);
    plat::Rect r;
    plat::GetWindowRect(popup->GetWindow(), &r);
    const plat::Point main = MainOrigin();
    EXPECT_EQ(r.left - main.x, 300 + ((200 - 100) >> 1));
    EXPECT_EQ(r.top - main.y, 200 + ((100 - 60) >> 1));
}

TEST_F(PopupPageTest, ACentredPopupWithoutAnAnchorCentresOnTheFirstPage) {
    QVCPopupPage* popup = Open(kUnanchoredPage);
    ASSERT_NE(popup, nullptr);
    plat::Rect r;
    plat::GetWindowRect(popup->GetWindow(), &r);
    const QVCRect first = m_First->GetRect();
    EXPECT_EQ(r.left - first.left, (first.Width() - 100) >> 1);
    EXPECT_EQ(r.top - first.top, (first.Height() - 60) >> 1);
}

TEST_F(PopupPageTest, AFloatingPopupIsAdoptedByTheNextPopupWithoutAnOnClose) {
    QVCPopupPage* floating = Open(kFloatPage);
    ASSERT_NE(floating, nullptr);
    EXPECT_TRUE(floating->IsFloating());
    const plat::WindowHandle before = floating->GetWindow();
    plat::Rect was;
    plat::GetWindowRect(before, &was);
    // Whether "on_close" could fire while the replaced window is destroyed.
    static bool s_CloseBlocked = false;
    static plat::WindowProc s_Previous = nullptr;
    s_Previous = plat::SetWindowProc(before, [](plat::WindowHandle w, u32 m, plat::WParam wp, plat::LParam lp) {
        if (m == plat::WM_DESTROY) s_CloseBlocked = IsEventBlocked(OnCloseEvent()) != 0;
        return plat::CallWindowProc(s_Previous, w, m, wp, lp);
    });
    m_App->GetFloatingList().AddTail(floating); // as the page lists keep floating pages

    QVCPopupPage* popup = Open(kPopupPage);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(floating->GetOwnerPage(), popup);
    EXPECT_TRUE(popup->HasChild(floating));
    EXPECT_FALSE(plat::IsWindow(before));
    EXPECT_TRUE(s_CloseBlocked);
    EXPECT_FALSE(IsEventBlocked(OnCloseEvent()));
    ASSERT_TRUE(plat::IsWindow(floating->GetWindow()));
    EXPECT_EQ(plat::GetParent(floating->GetWindow()), popup->GetWindow());
    plat::Rect now;
    plat::GetWindowRect(floating->GetWindow(), &now);
    EXPECT_EQ(now.left, was.left);
    EXPECT_EQ(now.top, was.top);

    // The popup closes: the floating one passes to its owner with a window of its own.
    QVCPage::ClosePage(popup);
    m_World.Pump();
    ASSERT_EQ(m_World.Page(kFloatPage), floating);
    EXPECT_EQ(floating->GetOwnerPage(), m_First);
    EXPECT_TRUE(plat::IsWindow(floating->GetWindow()));
    EXPECT_EQ(plat::GetParent(floating->GetWindow()), m_App->GetMainWindow());
}

TEST_F(PopupPageTest, OpeningAndClosingRunTheNamedTransitionOrTheBuiltInSlides) {
    RegisterTransitionName(QVCString("slidein"), 0, QVCPopupPage::kSlideInLeft);
    RegisterTransitionName(QVCString("slideout"), 0, QVCPopupPage::kSlideOutRight);
    Recording();
    RegisterTransitionName(QVCString("popupwipe"), 0, 30);
    const i32 in = FindTransitionNameId(QVCString("slidein"));
    const i32 out = FindTransitionNameId(QVCString("slideout"));
    const u32 presents = m_World.m_Backend.PresentCount();
    const u32 start = plat::GetTickCount();
    QVCPopupPage* popup = Open(kPopupPage, in, out);
    ASSERT_NE(popup, nullptr);
    // A pixel a step, 100 of them: more than a second of display frames holds them, and a second shows
    // them, a step or two a frame.
    EXPECT_GE(m_World.m_Backend.PresentCount() - presents, 60u);
    EXPECT_GE(plat::GetTickCount() - start, QVCEffectPace::kLongestMs);
    plat::Rect r;
    plat::GetWindowRect(popup->GetWindow(), &r);
    const int x = r.left + 50, y = r.top + 40;
    EXPECT_EQ(m_World.ScreenPixel(x, y), 21); // the popup in the end
    const u8 under = 4;                       // the first page's panel there
    const u32 closing = m_World.m_Backend.PresentCount();
    QVCPage::ClosePage(popup);
    m_World.Pump();
    EXPECT_GE(m_World.m_Backend.PresentCount() - closing, 60u);
    EXPECT_EQ(m_World.ScreenPixel(x, y), under);

    // A value the title's list has a transition for runs that transition.
    const i32 wipe = FindTransitionNameId(QVCString("popupwipe"));
    const int runs = Recording().m_Runs;
    QVCPopupPage* wiped = Open(kPopupPage, wipe, wipe);
    ASSERT_NE(wiped, nullptr);
    EXPECT_EQ(Recording().m_Runs, runs + 1);
    EXPECT_EQ(Recording().m_Area, QVCRect(0, 0, 100, 60));
    QVCPage::ClosePage(wiped);
    m_World.Pump();
    EXPECT_EQ(Recording().m_Runs, runs + 2);
}

// The sound channels are serviced at each display frame a built-in slide waits for.
TEST_F(PopupPageTest, TheSoundIsServicedWhileAPopupSlides) {
    RegisterTransitionName(QVCString("slidein"), 0, QVCPopupPage::kSlideInLeft);
    RegisterTransitionName(QVCString("slideout"), 0, QVCPopupPage::kSlideOutRight);
    static u32 serviced = 0;
    SetSoundService([] {
        ++serviced;
        return false;
    });
    const u32 frames = QVCEffectPace::kLongestMs / plat::HeadlessBackend::kFrameMs;
    QVCPopupPage* popup =
        Open(kPopupPage, FindTransitionNameId(QVCString("slidein")), FindTransitionNameId(QVCString("slideout")));
    ASSERT_NE(popup, nullptr);
    EXPECT_GE(serviced, frames);
    serviced = 0;
    QVCPage::ClosePage(popup);
    m_World.Pump();
    EXPECT_GE(serviced, frames);
    SetSoundService(nullptr);
}

// A slide over 2,000 pixels holds the modal loop for about a second, whatever the direction, and ends as
// every step would leave it: the popup in, or what lay under it once it is out.
TEST_F(PopupPageTest, ALongSlideLastsAboutASecond) {
    for (u32 value : {u32{QVCPopupPage::kSlideInDown}, u32{QVCPopupPage::kSlideInLeft},
                      u32{QVCPopupPage::kSlideInRight}}) {
        const u32 closing = value == QVCPopupPage::kSlideInDown  ? QVCPopupPage::kSlideOutUp
                            : value == QVCPopupPage::kSlideInLeft ? QVCPopupPage::kSlideOutLeft
                                                                  : QVCPopupPage::kSlideOutRight;
        const QVCString inName = QVCString("in") + QVCErrorArg(static_cast<int>(value));
        const QVCString outName = QVCString("out") + QVCErrorArg(static_cast<int>(closing));
        RegisterTransitionName(inName, 0, value);
        RegisterTransitionName(outName, 0, closing);
        u32 start = plat::GetTickCount();
        QVCPopupPage* popup = Open(kLongPage, FindTransitionNameId(inName), FindTransitionNameId(outName));
        ASSERT_NE(popup, nullptr) << value;
        EXPECT_LE(plat::GetTickCount() - start, QVCEffectPace::kLongestMs + 4 * plat::HeadlessBackend::kFrameMs) << value;
        plat::Rect r;
        plat::GetWindowRect(popup->GetWindow(), &r);
        const int x = r.left + 300, y = r.top + 15;
        EXPECT_EQ(m_World.ScreenPixel(x, y), 21) << value; // the popup
        start = plat::GetTickCount();
        QVCPage::ClosePage(popup);
        m_World.Pump();
        EXPECT_LE(plat::GetTickCount() - start, QVCEffectPace::kLongestMs + 4 * plat::HeadlessBackend::kFrameMs) << value;
        EXPECT_EQ(m_World.ScreenPixel(x, y), 4) << value; // the first page's panel
    }
}

} // namespace
