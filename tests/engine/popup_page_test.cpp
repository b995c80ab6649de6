#include "app_fixture.h"
#include "engine/popup_page.h"
#include "platform/window/window_manager.h"

#include <gtest/gtest.h>

using namespace apptest;

namespace {

constexpr std::uint16_t kPopupPageType = 4;
constexpr std::int16_t kPopupTemplate = 20, kSmallCaptionTemplate = 21, kFixedTemplate = 22;
constexpr std::int32_t kPopupPage = 12, kSmallCaptionPage = 13, kFixedPage = 14;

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
            t.m_AnchorMode = 0x2; // the owner page
            testsupport::PanelDefinitionRecord panel;
            panel.m_PanelId = 30 + id;
            panel.m_Width = 100;
            panel.m_Height = 60;
            panel.m_Red = 21;
            t.m_Panels = {panel};
            return t;
        };
        testsupport::TemplateRecord fixed = popupTemplate(kFixedTemplate, 0);
        fixed.m_Centre = 0;
        fixed.m_AnchorMode = 0;
        fixed.m_FixedPosition = true;
        fixed.m_X = 33;
        fixed.m_Y = 44;
        m_World.m_Product.m_Templates.push_back(popupTemplate(kPopupTemplate, 20));
        m_World.m_Product.m_Templates.push_back(popupTemplate(kSmallCaptionTemplate, 5));
        m_World.m_Product.m_Templates.push_back(fixed);
        const bool headers = ClassHeadersEnabled() != 0;
        for (const auto& [name, id] : {std::pair<const char*, std::int16_t>{"Popup", kPopupTemplate},
                                       {"Small", kSmallCaptionTemplate},
                                       {"Fixed", kFixedTemplate}}) {
            testsupport::PageRecord page;
            page.m_Name = name;
            page.m_TemplateId = id;
            while (m_World.m_Objects.size() < static_cast<std::size_t>(kPopupPage)) m_World.m_Objects.push_back(std::nullopt);
            m_World.m_Objects.push_back(testsupport::WritePageRecord(page, headers));
        }
        ASSERT_TRUE(m_World.Start(1));
        m_World.Pump();
        m_App = m_World.App();
        m_First = m_World.Page(kFirstPage);
        ASSERT_NE(m_First, nullptr);
    }
    QVCPopupPage* Open(i32 id) {
        m_App->BeginBusy();
        if (!m_App->OpenPageById(id, 0, 0, 0, nullptr)) return nullptr;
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

} // namespace
