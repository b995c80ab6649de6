/*
 * Builds one template and one page record for each entry of a case table, with positions and sizes
 * at the ends of 32 bits, and checks that what the engine keeps from them lies between -kEdgeLimit
 * and kEdgeLimit. SetUp writes the records into the fixture's world and only then starts it, so
 * the numbers pass through the engine's own loading. The first test checks the loaded templates,
 * then takes each page through opening, painting, moving and removal. It finds them by counting up
 * from the first template and page ids, so the table's order ties everything together. The last
 * test needs no page and sets rectangle properties on a bare object.
 */
#include "app_fixture.h"
#include "engine/page_definition.h"
#include "engine/panel_object.h"
#include "engine/popup_page.h"
#include "engine/product_definition.h"
#include "platform/window/window_manager.h"

#include <climits>
#include <functional>
#include <gtest/gtest.h>

using namespace apptest;

// Templates, panel definitions and page records whose positions and sizes lie at the ends of 32 bits: each
// page opens, is placed, painted, changed and closed, and everything kept from them lies within the edge
// limit.
namespace {

constexpr std::uint16_t kPopupPageType = 4;
constexpr std::int16_t kFirstTemplate = 40;
// A page's id is its index in m_Objects, so the eight cases take pages 12 to 19 and templates 40
// to 47.
constexpr std::int32_t kFirstCase = 12;

struct Case {
    const char* name;
    std::uint16_t type;
    std::int32_t x, y; // the page record's position
    // Runs on a template that already holds SetUp's defaults, so a case states only what differs.
    std::function<void(testsupport::TemplateRecord&)> shape;
};

const Case kCases[] = {
    {"a popup as wide as 32 bits allow, with a shadow", kPopupPageType, 0, 0,
     [](testsupport::TemplateRecord& t) {
         // The window is as wide as the template plus its border, and INT_MAX + 32767 no longer
         // fits in 32 bits.
         t.m_Width = INT_MAX;
         t.m_BorderWidth = 32767;
         t.m_CaptionHeight = 32767;
         t.m_Centre = 1;
         t.m_AnchorMode = 0x2;
     }},
    {"a popup whose panels lie at the ends", kPopupPageType, 0, 0,
     [](testsupport::TemplateRecord& t) {
         t.m_Width = 0;
         t.m_Height = 0;
         t.m_Centre = 1;
         // The first panel's right edge would be INT_MAX + INT_MAX, far beyond 32 bits; the
         // second's is INT_MIN + INT_MAX = -1, which fits although its left edge is at the end.
         t.m_Panels = {PanelDefinition(1, INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0),
                       PanelDefinition(2, INT_MIN, INT_MIN, INT_MAX, 0, 0)};
     }},
    {"a popup centred on a far panel", kPopupPageType, 0, 0,
     [](testsupport::TemplateRecord& t) {
         t.m_Centre = 1;
         t.m_PanelAnchor = true;
         // The popup is anchored to a panel of its own template; the id can be read here because
         // SetUp sets it before calling shape.
         t.m_AnchorTemplateId = t.m_TemplateId;
         t.m_AnchorPanelId = 3;
         t.m_AnchorMode = 0x100;
         // Centring a 100-pixel popup on this panel gives INT_MAX + ((INT_MAX - 100) >> 1) =
         // 3221225420, more than a signed 32-bit number holds. Panel 1 of the defaults stays
         // beside it.
         t.m_Panels.push_back(PanelDefinition(3, INT_MAX, INT_MIN, 0x7FFFFFFF, 0x7FFFFFFF, 0));
     }},
    {"a popup in a rectangle from end to end", kPopupPageType, 0, 0,
     [](testsupport::TemplateRecord& t) {
         t.m_UseRect = true;
         // From INT_MIN to INT_MAX the width is 4294967295, which a signed 32-bit number can't
         // hold, while top and bottom are the wrong way round.
         t.m_Left = INT_MIN;
         t.m_Top = INT_MAX;
         t.m_Right = INT_MAX;
         t.m_Bottom = INT_MIN;
         t.m_AnchorMode = 0x1;
         t.m_PanelAnchor = true;
         t.m_AnchorTemplateId = kMainTemplate;
         t.m_AnchorPanelId = 1;
     }},
    {"a popup at a fixed point at the ends", kPopupPageType, 0, 0,
     [](testsupport::TemplateRecord& t) {
         t.m_FixedPosition = true;
         t.m_X = INT_MIN;
         t.m_Y = INT_MAX;
         t.m_CaptionHeight = 20;
     }},
    {"a popup whose page record lies at the end", kPopupPageType, INT_MAX, INT_MIN,
     [](testsupport::TemplateRecord& t) { t.m_AnchorMode = 0x2; }},
    {"a child page at a fixed point at the end", kChildPageType, INT_MIN, INT_MAX,
     [](testsupport::TemplateRecord& t) {
         t.m_FixedPosition = true;
         t.m_X = INT_MAX;
         t.m_Y = INT_MAX;
         t.m_Panels = {PanelDefinition(1, INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0)};
     }},
    {"a child page anchored to a far panel", kChildPageType, INT_MAX, INT_MAX,
     [](testsupport::TemplateRecord& t) {
         t.m_Width = 0;
         t.m_Height = 0;
         t.m_PanelAnchor = true;
         t.m_AnchorTemplateId = t.m_TemplateId;
         t.m_AnchorPanelId = 1;
         t.m_Panels = {PanelDefinition(1, INT_MAX, INT_MAX, 0, 0, 0),
                       PanelDefinition(2, INT_MIN, INT_MIN, INT_MIN, INT_MIN, 0)};
     }},
};

// The limit itself is allowed. Each edge is tested alone, so a rectangle with left beyond right
// can still pass.
bool WithinLimit(const QVCRect& r) {
    for (i32 edge : {r.left, r.top, r.right, r.bottom})
        if (edge < -kEdgeLimit || edge > kEdgeLimit) return false;
    return true;
}

class PlacementLimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_World.m_Title.m_NameTables[2].push_back({"popup_page", kPopupPageType});
        const bool headers = ClassHeadersEnabled() != 0;
        // Fills the unused ids with empty entries so that the first case lands on index 12. This
        // relies on the fixture bringing no more than 12 objects of its own.
        while (m_World.m_Objects.size() < static_cast<std::size_t>(kFirstCase))
            m_World.m_Objects.push_back(std::nullopt);
        std::int16_t id = kFirstTemplate;
        for (const Case& c : kCases) {
            testsupport::TemplateRecord t;
            t.m_PageType = c.type;
            t.m_TemplateId = id;
            t.m_Width = 100;
            t.m_Height = 60;
            t.m_BorderWidth = 4;
            t.m_Panels = {PanelDefinition(1, 0, 0, 100, 60, 0)};
            // Must come after the defaults, which it overrides, and before the push_back, which
            // copies the template.
            c.shape(t);
            m_World.m_Product.m_Templates.push_back(t);
            testsupport::PageRecord page;
            page.m_Name = c.name;
            page.m_TemplateId = id++;
            page.m_X = c.x;
            page.m_Y = c.y;
            // The page gets one panel for each panel the case left in the template, matched by
            // panel id.
            for (const testsupport::PanelDefinitionRecord& panel : t.m_Panels)
                page.m_Panels.push_back({1, testsupport::PanelRecord{0, panel.m_PanelId, {}, {}, {}}});
            m_World.m_Objects.push_back(testsupport::WritePageRecord(page, headers));
        }
        // A fatal failure here keeps the test body from running, so the tests may use m_App
        // without checking it.
        ASSERT_TRUE(m_World.Start(1));
        m_World.Pump();
        m_App = m_World.App();
    }

    AppFixture m_World;
    QVCProduct* m_App = nullptr;
};

TEST_F(PlacementLimitsTest, PagesFromTheEndsOfTheRangeArePlacedWithinTheEdgeLimit) {
    QVCProductDefinition* product = m_App->GetProductDefinition();
    ASSERT_NE(product, nullptr);
    for (std::int16_t id = kFirstTemplate; id < kFirstTemplate + static_cast<std::int16_t>(std::size(kCases));
         ++id) {
        const QVCTemplate* t = product->LookUpTemplate(id);
        ASSERT_NE(t, nullptr) << id;
        // The rectangle only carries four numbers to the check: position and size are each held to
        // the limit, not their sum.
        EXPECT_TRUE(WithinLimit(QVCRect(t->m_Position.x, t->m_Position.y, t->m_Size.cx, t->m_Size.cy))) << id;
        EXPECT_TRUE(WithinLimit(t->m_Rect)) << id;
    }
    i32 pageId = kFirstCase;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_App->BeginBusy();
        ASSERT_TRUE(m_App->OpenPageById(pageId, 0, 0, 0, nullptr));
        m_World.Pump();
        QVCPage* page = m_World.Page(pageId);
        ASSERT_NE(page, nullptr);
        plat::Rect w;
        ASSERT_TRUE(plat::GetWindowRect(page->GetWindow(), &w));
        EXPECT_TRUE(WithinLimit(QVCRect(w.left, w.top, w.right, w.bottom)));
        const QVCPoint at = page->GetDefinitionPosition();
        // A point is checked as an empty rectangle with both corners on it.
        EXPECT_TRUE(WithinLimit(QVCRect(at.x, at.y, at.x, at.y)));
        for (QVCListNode* n = page->GetPageDefinition()->m_Panels.GetHeadNode(); n != nullptr;
             n = n->m_Next) {
            QVCPanelObject* panel = QVCPanelList::ItemOf(n);
            EXPECT_TRUE(WithinLimit(panel->GetRect()));
            // A script asking for its size gets it.
            i32 width = 0, height = 0;
            // Property 3 is read as the width and 4 as the height; a result of 0 means the
            // property was answered.
            EXPECT_EQ(panel->GetIntProperty(3, &width), 0);
            EXPECT_EQ(panel->GetIntProperty(4, &height), 0);
            panel->Paint(nullptr, nullptr, 1);
        }
        // Painted again, then moved with its owner and refilled in place, then closed.
        plat::InvalidateRect(page->GetWindow(), nullptr, false);
        m_World.Pump();
        page->OnOwnerMoved();
        QVCSize extent;
        page->GetExtent(&extent);
        EXPECT_TRUE(WithinLimit(QVCRect(0, 0, extent.cx, extent.cy)));
        // The page is gone after this and the pump, so the pointer isn't used again and the next
        // case starts without it.
        m_App->GetPageList().Remove(page);
        m_World.Pump();
        EXPECT_EQ(m_World.Page(pageId), nullptr);
        ++pageId;
    }
}

// A script that sets the rectangle of an object without a panel names any number: the edges stay within
// the limit.
TEST_F(PlacementLimitsTest, RectanglePropertiesOfAnObjectWithoutAPanelStayWithinTheLimit) {
    struct Set {
        u32 id;
        i32 value;
    };
    const Set sets[] = {{1, INT_MAX}, {2, INT_MIN}, {3, INT_MAX}, {4, INT_MAX}, {1, INT_MIN}, {2, INT_MAX}};
    // One object takes all the sets, so each works on the rectangle the earlier ones left: the
    // second set of property 1, to INT_MIN, meets a width already set from INT_MAX.
    QVCDisplayObject object;
    for (const Set& s : sets) {
        // An extreme value is accepted with 0, not refused; it is the resulting rectangle that
        // must stay within the limit.
        EXPECT_EQ(object.SetIntProperty(s.id, s.value), 0) << s.id << " " << s.value;
        EXPECT_TRUE(WithinLimit(object.GetRect())) << s.id << " " << s.value;
    }
}

} // namespace
