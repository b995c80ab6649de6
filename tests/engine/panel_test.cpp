/*
 * Tests a panel on a page: loading and preparing its objects, painting, finding the object under
 * the mouse, clicks, events, properties, scrolling and its drawing context. SetUp builds a title
 * of four panel records and three definitions, and each test adds the record it needs to a page.
 * Effects are read from the shared log, from screen pixels and from the product's counters.
 * Loading writes to the log as well, so a test that compares the whole log empties it after adding
 * the panel. The page lies at the screen's origin, so page and screen positions agree in the pixel
 * checks.
 */
#include "engine_fixture.h"
#include "foundation/stream.h"
#include "platform/window/window_manager.h"

#include <gtest/gtest.h>
#include <tuple>

using namespace enginetest;

namespace {

class PanelTest : public ::testing::Test {
protected:
    // Object 0: a panel (id 1) with a box (id 7, Z 1) behind a hotspot (id 5, Z 2) whose "on_click" starts
    // two actions. Object 1: a panel (id 2) whose middle object fails to prepare. Object 2: an object of an
    // unregistered class. Object 3: a transparent panel (id 3) with a background picture.
    void SetUp() override {
        ObjectSpec back;
        back.id = 7;
        back.z = 1;
        back.rect = QVCRect(40, 40, 100, 90);
        ObjectSpec hotspot;
        hotspot.classId = kHotspotClass;
        hotspot.id = 5;
        hotspot.z = 2;
        hotspot.cursor = 1;
        hotspot.rect = QVCRect(10, 10, 60, 60);
        hotspot.handlers = {{kOnClick, {{kLogAction, 1}, {kLogAction, 2}}}};
        ObjectSpec failing;
        failing.classId = kFailingClass;
        failing.id = 8;
        failing.rect = QVCRect(0, 0, 10, 10);
        ObjectSpec far;
        far.id = 9;
        far.rect = QVCRect(0, 0, 120, 130);
        ObjectSpec unknown;
        unknown.classId = 44;
        ObjectSpec picture;
        picture.classId = kBitmapClass;
        picture.id = 3;
        picture.rect = QVCRect(0, 0, 40, 40);
        // Record 0 lists the hotspot before the box although the box has the lower Z, so a load
        // that kept the record's order would be noticed.
        ASSERT_TRUE(m_World.LoadTitle({PanelRecord(0, 1, {hotspot, back}, {{kOnOpen, {{kLogAction, 30}}}}),
                                       PanelRecord(1, 2, {far, failing}), PanelRecord(0, 1, {back, unknown}),
                                       PanelRecord(0, 3, {picture})}));
        Define(1, QVCPoint(20, 10), {160, 100}, 9);
        // Width 0 makes the panel take its size from its objects, and the height of 50 is then not
        // used either.
        Define(2, QVCPoint(0, 0), {0, 50}, 4);
        Define(3, QVCPoint(0, 0), {40, 40}, 4);
        m_Page = m_World.OpenPage(QVCRect(0, 0, 200, 150));
    }
    // The id ties the definition to the panel records: the record gives the objects, the
    // definition gives place, size and colour.
    void Define(i32 id, QVCPoint at, QVCSize size, u8 colour) {
        QVCPanelDefinition d;
        d.m_PanelId = id;
        d.m_Position = at;
        d.m_Size = size;
        d.m_Colour = QVCColour(colour, 0, 0);
        m_World.m_Product.m_PanelDefinitions.push_back(d);
    }
    u8 Pixel(int x, int y) { return plat::GetScreen()->PixelAt(x, y); }
    bool Logged(const std::string& line) {
        return std::find(Log().begin(), Log().end(), line) != Log().end();
    }

    EngineFixture m_World;
    TestPage* m_Page = nullptr;
};

TEST_F(PanelTest, APanelLoadsItsObjectsInZOrderAndTakesItsPlaceFromTheDefinition) {
    QVCPanelObject* panel = m_World.AddPanel(m_Page, 0);
    ASSERT_NE(panel, nullptr);
    // The position (20, 10) plus the size 160 x 100 gives right 180 and bottom 110.
    EXPECT_EQ(panel->GetRect(), QVCRect(20, 10, 180, 110));
    ASSERT_EQ(panel->GetObjects().GetCount(), 2);
    EXPECT_EQ(panel->GetObjects().GetFirst()->GetObjectId(), 7);
    EXPECT_EQ(panel->GetObjects().GetLast()->GetObjectId(), 5);
    // The extent is the furthest right and bottom edge of the objects: the box reaches (100, 90),
    // the hotspot only (60, 60).
    EXPECT_EQ(panel->GetContentExtent(), (QVCSize{100, 90}));
    EXPECT_EQ(panel->GetHandlers()->GetCount(), 1);

    // The front-most object takes a point that two objects share; a blocked class is passed over.
    const QVCPoint shared(50, 50), onlyBack(90, 80);
    EXPECT_EQ(panel->FindObjectAt(&shared)->GetObjectId(), 5);
    QVCClassName(BlockedClass()).SetFlags(0);
    EXPECT_EQ(panel->FindObjectAt(&onlyBack)->GetObjectId(), 7);
    const u32 id = 7;
    EXPECT_EQ(panel->FindObjectById(&id), panel->GetObjects().GetFirst());
}

TEST_F(PanelTest, AnObjectOfAClassWithoutCreatorFailsTheLoad) {
    // The box in this record is of a known class, yet one unknown class is enough to lose the
    // whole panel. An object that merely fails to prepare costs only itself, as the next test
    // shows.
    EXPECT_EQ(m_World.AddPanel(m_Page, 2), nullptr);
    EXPECT_EQ(m_World.Shown("Couldn't find Display Object 44 "), 1);
}

TEST_F(PanelTest, PrepareDropsObjectsThatFailAndSizesAPanelWithoutWidthFromItsObjects) {
    QVCPanelObject* panel = m_World.AddPanel(m_Page, 1);
    ASSERT_NE(panel, nullptr);
    // This line was logged while the panel was being added, so the log must not be cleared before
    // this check.
    EXPECT_TRUE(Logged("prepare fails 8"));
    ASSERT_EQ(panel->GetObjects().GetCount(), 1); // the failed object is gone (and deleted)
    // Object 9 alone decides the size, 120 x 130, in place of the defined 0 x 50.
    EXPECT_EQ(panel->GetRect(), QVCRect(0, 0, 120, 130));
    // Capture flag 1: the panel holds the mouse on every open page.
    EXPECT_EQ(m_Page->GetCapturePanel(), panel);
    EXPECT_EQ(plat::GetCapture(), m_Page->GetWindow());
    // Clearing the flag has to release the page's capture at once, without waiting for a mouse
    // message.
    panel->SetCaptureFlag(0);
    EXPECT_EQ(m_Page->GetCapturePanel(), nullptr);
}

TEST_F(PanelTest, PaintingFillsTheBackgroundAndDrawsTheObjectsBackToFront) {
    QVCPanelObject* panel = m_World.AddPanel(m_Page, 0);
    ASSERT_NE(panel, nullptr);
    Log().clear();
    for (u16 offscreen : {0, 1}) {
        // Wiping the screen before each pass keeps the pixels of the direct pass from satisfying
        // the checks of the offscreen one.
        plat::GetScreen()->Fill(plat::Rect{0, 0, 640, 480}, 0);
        ASSERT_EQ(panel->Paint(nullptr, nullptr, offscreen), 1);
        EXPECT_EQ(Log(), (std::vector<std::string>{"draw 7", "draw 5"}));
        Log().clear();
        EXPECT_EQ(Pixel(170, 105), 9); // background, panel point (150, 95)
        // Screen (110, 95) is panel point (90, 85), inside the box (40, 40, 100, 90) but outside
        // the hotspot, which ends at 60. The next point is panel (50, 50), which lies in both.
        // Each object paints in the colour index of its own id.
        EXPECT_EQ(Pixel(110, 95), 7);  // behind only
        EXPECT_EQ(Pixel(70, 60), 5);   // where both lie the front one shows
        EXPECT_EQ(Pixel(35, 25), 5);
        EXPECT_EQ(Pixel(19, 9), 0); // outside the panel
        EXPECT_TRUE(panel->IsPainted());
    }
    // Only the second pass asked for an offscreen picture, so a count of 2 would mean that direct
    // painting made one too.
    EXPECT_EQ(Drawer().m_Offscreens, 1);
    // A part of the panel: only the objects that meet it draw.
    const QVCRect part(100, 0, 160, 30);
    panel->Paint(nullptr, &part, 0);
    EXPECT_TRUE(Log().empty());
}

TEST_F(PanelTest, AClickOnAnObjectFiresOnClickAndItsActionsRunInOrder) {
    QVCPanelObject* panel = m_World.AddPanel(m_Page, 0);
    ASSERT_NE(panel, nullptr);
    Log().clear();
    // Page (45, 35) is panel (25, 25) and the click is at panel (30, 30); both lie in the hotspot
    // alone, so the box must not show up in the log.
    m_World.Input("0 move 45 35\n0 click left 50 40\n");
    EXPECT_EQ(Log(), (std::vector<std::string>{"enter 5", "down 5", "click 5", "action 1", "action 2"}));
    EXPECT_EQ(m_World.m_Product.m_Busy, 0);
    EXPECT_EQ(m_World.m_Product.m_Cursor, "Hand");
    EXPECT_EQ(panel->GetCaptureObject(), nullptr);
    EXPECT_EQ(m_Page->GetCapturePanel(), nullptr);
    EXPECT_EQ(plat::GetCapture(), plat::kNoWindow);

    // Moving off every object shows the arrow; the object last entered stays until the mouse leaves.
    Log().clear();
    m_World.Input("0 move 170 105\n");
    EXPECT_EQ(m_World.m_Product.m_Cursor, "Arrow");
    EXPECT_EQ(panel->GetMouseOverObject()->GetObjectId(), 5);
    m_World.Input("0 move 110 95\n");
    // The leave of object 5 is logged only now, together with the enter of object 7; the move over
    // empty ground in between logged nothing.
    EXPECT_EQ(Log(), (std::vector<std::string>{"leave 5", "enter 7"}));
}

TEST_F(PanelTest, ReleasingOutsideThePressedObjectServicesResourcesInsteadOfClicking) {
    QVCPanelObject* panel = m_World.AddPanel(m_Page, 0);
    ASSERT_NE(panel, nullptr);
    Log().clear();
    // The press is at panel (30, 30) on the hotspot, the release at panel (150, 95) where no
    // object lies. The capture and the busy count must still end up as they were, although no
    // click is fired.
    m_World.Input("0 down left 50 40\n0 up left 170 105\n");
    EXPECT_EQ(Log(), std::vector<std::string>{"down 5"});
    EXPECT_EQ(m_World.m_Product.m_Busy, 0);
    EXPECT_EQ(panel->GetCaptureObject(), nullptr);
}

TEST_F(PanelTest, AClickThatClosesAChildPageEndsThereAndLeavesNoBusyLevel) {
    QVCPanelObject* panel = m_World.AddPanel(m_Page, 0);
    ASSERT_NE(panel, nullptr);
    TestPage* child = m_World.OpenPage(QVCRect(300, 300, 400, 400));
    // Makes the first page current again, so that the click is handled with the child open above
    // it.
    m_World.m_Product.m_Current = m_Page;
    m_Page->m_ChildPagesToClose = 1;
    Log().clear();
    m_World.Input("0 click left 50 40\n");
    // The press reaches the object, but the release is used up by closing the child, so neither
    // "click 5" nor its actions follow.
    EXPECT_EQ(Log(), std::vector<std::string>{"down 5"});
    EXPECT_EQ(m_World.m_Product.m_Busy, 0);
    EXPECT_EQ(m_World.m_Product.GetOpenPageCount(), 1);
    (void)child;
    // With nothing left to close, the next click reaches the object.
    Log().clear();
    m_World.Input("0 click left 50 40\n");
    EXPECT_TRUE(Logged("click 5"));
    EXPECT_EQ(m_World.m_Product.m_Busy, 0);
}

TEST_F(PanelTest, OpenAndCloseFireTheirEventsWithTheDisplayPanelTypeAsValue) {
    QVCPanelObject* panel = m_World.AddPanel(m_Page, 0);
    ASSERT_NE(panel, nullptr);
    Log().clear();
    EXPECT_EQ(panel->Open(), 1);
    // The event's action is looked for only after the message queue has been worked through.
    m_World.Pump();
    EXPECT_EQ(Log(), std::vector<std::string>{"action 30"});
    EXPECT_STREQ(DisplayPanelType().GetName().GetBuffer(), "display");
}

TEST_F(PanelTest, PanelPropertiesAreBoundedByThePanelItself) {
    QVCPanelObject* panel = m_World.AddPanel(m_Page, 0);
    ASSERT_NE(panel, nullptr);
    // 5 lies left of the panel's own left edge at 20, and 200 is wider than its 160, so both are
    // refused; a scroll value out of range is limited instead.
    EXPECT_EQ(panel->SetIntProperty(kPropLeft, 5), kPropertyOutside);
    EXPECT_EQ(panel->SetIntProperty(kPropWidth, 200), kPropertyOutside);
    i32 v = 0;
    EXPECT_EQ(panel->GetIntProperty(kPropHeight, &v), kPropertyDone);
    EXPECT_EQ(v, 100);
    // Empties the update region first, so that what is found below comes from the scrolling alone
    // and starts at the panel's corner, not the page's.
    plat::ValidateRect(m_Page->GetWindow(), nullptr);
    EXPECT_EQ(panel->SetIntProperty(kPropScrollWidth, 30), kPropertyDone);
    EXPECT_EQ(panel->GetScrollOrigin(), (QVCSize{30, 0}));
    plat::Rect update;
    ASSERT_TRUE(plat::GetUpdateRect(m_Page->GetWindow(), &update, false));
    EXPECT_EQ(update.left, 20);
    EXPECT_EQ(update.top, 10);
    // Scrolled by 30, page point (50, 40) is panel point (60, 30): the back object's edge is not there.
    const QVCPoint p = panel->ToPanelPoint(QVCPoint(50, 40));
    // x is 50 - 20 + 30 = 60 and y is 40 - 10 + 0 = 30: the panel's place is taken off and the
    // scroll origin added.
    EXPECT_EQ(p, QVCPoint(60, 30));
    EXPECT_EQ(panel->SetBoolProperty(kPropPageCloseIfClicked, 1), kPropertyDone);
    u16 b = 0;
    EXPECT_EQ(panel->GetBoolProperty(kPropPageCloseIfClicked, &b), kPropertyDone);
    EXPECT_EQ(b, 1);
    QVCString s;
    EXPECT_EQ(panel->GetStringProperty(kPropName, &s), kPropertyDone);
    EXPECT_STREQ(s.GetBuffer(), "m_Name");
    EXPECT_EQ(panel->SetStringProperty(kPropName, &s), kPropertyReadOnly);
    // Left is an integer property, so asking for it as a string reports the wrong kind and not a
    // missing property.
    EXPECT_EQ(panel->GetStringProperty(kPropLeft, &s), kPropertyOtherKind);
}

TEST_F(PanelTest, TheScrollOriginStaysWithinTheContent) {
    QVCPanelObject* panel = m_World.AddPanel(m_Page, 0); // its objects reach x 100 and y 90
    ASSERT_NE(panel, nullptr);
    // The cases build on each other in one panel: the width of 100 left by the second is still
    // there in the third and fourth. Values are limited to 0 up to the content's extent and still
    // report success, and the two INT32 limits must not overflow on the way.
    for (const auto& [id, value, expected] :
         {std::tuple<u32, i32, QVCSize>{kPropScrollWidth, -5, {0, 0}}, {kPropScrollWidth, 1000, {100, 0}},
          {kPropScrollHeight, INT32_MAX, {100, 90}}, {kPropScrollHeight, INT32_MIN, {100, 0}},
          {kPropScrollWidth, 40, {40, 0}}}) {
        EXPECT_EQ(panel->SetIntProperty(id, value), kPropertyDone) << value;
        EXPECT_EQ(panel->GetScrollOrigin(), expected) << value;
    }
}

TEST_F(PanelTest, APanelsContextDrawsInScrolledPanelCoordinatesWithinThePanel) {
    QVCPanelObject* panel = m_World.AddPanel(m_Page, 0); // at (20, 10), 160 x 100
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->SetIntProperty(kPropScrollWidth, 30), kPropertyDone);
    // Lets the repaint caused by the scrolling happen now; left pending, it could later draw over
    // the test colour.
    m_World.Pump();
    plat::Point corner{0, 0};
    plat::ClientToScreen(m_Page->GetWindow(), &corner);
    plat::GetScreen()->Fill(plat::Rect{0, 0, 640, 480}, 3);
    const auto dc = static_cast<plat::DcHandle>(panel->GetDC());
    ASSERT_NE(dc, plat::kNoDc);
    const plat::BrushHandle white = plat::CreateSolidBrush(plat::Rgb(255, 255, 255));
    const plat::BrushHandle black = plat::CreateSolidBrush(plat::Rgb(0, 0, 0));
    const plat::Rect everything{-1000, -1000, 1000, 1000};
    const plat::Rect origin{30, 0, 31, 1}; // the panel's first visible point
    // The fill reaches far beyond the panel on every side, so only the context's own clipping can
    // keep the pixels around it at 3.
    plat::FillRect(dc, &everything, white);
    plat::FillRect(dc, &origin, black);
    panel->ReleaseDC(static_cast<std::uintptr_t>(dc));
    plat::DeleteObject(white);
    plat::DeleteObject(black);
    const auto at = [&](int x, int y) { return Pixel(corner.x + x, corner.y + y); };
    EXPECT_EQ(at(20, 10), 0);    // panel point (30, 0)
    EXPECT_EQ(at(21, 10), 255);
    EXPECT_EQ(at(179, 109), 255); // the panel's last pixel
    // One point just beyond each edge: left, top, right and bottom, the last two being exclusive
    // at 180 and 110.
    for (const auto& [x, y] : {std::pair{19, 10}, {20, 9}, {180, 109}, {179, 110}})
        EXPECT_EQ(at(x, y), 3) << x << "," << y; // outside the panel: left alone
}

TEST_F(PanelTest, TheCursorInPanelCoordinatesLeavesThePagesCaptionOut) {
    QVCPanelObject* panel = m_World.AddPanel(m_Page, 0); // at (20, 10)
    ASSERT_NE(panel, nullptr);
    m_Page->m_Caption = 12;
    plat::Point screen{50, 40};
    plat::ClientToScreen(m_Page->GetWindow(), &screen);
    ASSERT_TRUE(plat::SetCursorPos(screen.x, screen.y));
    QVCPoint p;
    panel->GetCursorPos(&p);
    // x is 50 - 20 = 30, and y is 40 - 10 - 12 = 18 with the caption's height taken off.
    EXPECT_EQ(p, QVCPoint(30, 18));
}

TEST_F(PanelTest, ATransparentPanelPassesClicksOnSeeThroughPixelsToThePageBelow) {
    TestPage* above = m_World.OpenPage(QVCRect(100, 50, 140, 90));
    QVCPanelObject* panel = m_World.AddPanel(above, 3, "transparent");
    ASSERT_NE(panel, nullptr);
    // The cast is unchecked and relies on the fixture making a TestBox for the bitmap class.
    auto* picture = static_cast<TestBox*>(panel->GetObjects().GetFirst());
    std::vector<u8> bits(40 * 40, 3);
    for (int x = 0; x < 20; ++x)
        bits[x] = 255; // the top row's left half is see-through
    // The negative height stores the rows from the top, so the first 20 bytes belong to the top
    // row; with a positive height they would be the bottom one.
    picture->m_Picture =
        std::make_unique<QVCDibHandle>(Drawer().MakePicture("BACK", 40, -40, bits)); // top-down
    Log().clear();
    const QVCPoint seeThrough(6, 1), opaque(30, 20);
    panel->OnLButtonUp(&seeThrough);
    // The page below gets the point in screen coordinates: the upper page lies at (100, 50), so
    // panel point (6, 1) becomes (106, 51).
    EXPECT_EQ(Log(), std::vector<std::string>{"page up 106,51"});
    Log().clear();
    panel->OnLButtonUp(&opaque);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(m_World.m_Product.m_Busy, 0);
    EXPECT_EQ(panel->Open(), 1);
    EXPECT_TRUE(picture->IsTransparent());
}

} // namespace
