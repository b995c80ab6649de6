/*
 * Loads buttons from written records and checks how they prepare their pictures, react to presses,
 * moves and clicks, and choose the cursor. The fixture writes six button records and opens them
 * through one RecordPanel, so the index a test passes to Load picks the variant. A click shows
 * itself in two places: in the button's state and current picture, and in the log once the world
 * has been pumped. Pictures come from the drawing service, whose list of known paths has to be set
 * before a button is prepared.
 */
#include "clearing_drawing.h"
#include "engine/button.h"
#include "engine/hotspot.h"
#include "engine/panel_object.h"
#include "engine/resource.h"
#include "engine_fixture.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// An empty name stands for no picture. The three flags are 0 or 1 and go into the record as 16-bit
// words.
struct ButtonSpec {
    const char* normal;
    const char* pressed;
    const char* disabled;
    std::uint16_t startDisabled, transparent, wholeRect;
};

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only these paths can be loaded. The records name pictures without folder or extension,
        // so "up" finds "\UP.dib" while "gone" finds nothing.
        Drawer().m_Pictures = {"\\UP.dib", "\\DOWN.dib", "\\OFF.dib"};
        // By index: 0 plain, 1 disabled at the start with its own picture for that, 2 without a
        // pressed picture, 3 with a disabled picture that cannot be found, 4 transparent, 5
        // transparent but hit anywhere in its rectangle.
        const ButtonSpec specs[] = {
            {"up", "down", "", 0, 0, 0},     {"up", "down", "off", 1, 0, 0}, {"up", "", "", 0, 0, 0},
            {"up", "down", "gone", 0, 0, 0}, {"up", "down", "", 0, 1, 0},    {"up", "down", "", 0, 1, 1},
        };
        std::vector<std::vector<std::uint8_t>> objects;
        // Counts along with the rows, so "action 4" in the log can only come from the button at
        // index 4.
        std::int16_t tag = 0;
        for (const ButtonSpec& b : specs) {
            ObjectSpec spec;
            // Shared by all six: it contains the tests' inside point (20, 30) and leaves out (100,
            // 100).
            spec.rect = QVCRect(10, 20, 50, 60);
            spec.cursor = 1; // "Hand"
            spec.handlers = {{kOnClick, {{kLogAction, tag++}}}}; // "action <index>" when clicked
            testsupport::RecordWriter w;
            // The common object part has to come first; the class header and the button's own
            // strings and words follow in the order they are read.
            WriteObject(w, spec);
            w.ClassHeader("QVCButton").String(b.normal).String(b.pressed).String(b.disabled);
            w.U16(b.startDisabled).U16(b.transparent).U16(b.wholeRect);
            objects.push_back(w.Data());
        }
        ASSERT_TRUE(m_Objects.Open(objects));
    }
    QVCButton* Load(i32 index) {
        auto* object = m_Objects.Load<QVCButton>(index);
        EXPECT_NE(object, nullptr);
        return object;
    }

    // OnClick is expected to return 1 even when the click misses or the button is disabled, so
    // callers judge by the log. It is emptied first, to hold this click alone, and read after
    // pumping, so that actions still waiting have run.
    std::vector<std::string> Click(QVCButton* button, const QVCPoint& at) {
        Log().clear();
        EXPECT_EQ(button->OnClick(&at, 0), 1);
        m_Objects.m_World.Pump();
        return Log();
    }
    // Gives the button a 4x1 picture whose first pixel is see-through: point (11, 21) reads it, (12, 21)
    // the next.
    static void PaintSeeThrough(QVCButton* button) {
        // The picture has to be loaded before PictureOf can find it. A failed ASSERT here leaves
        // only this helper, not the calling test.
        ASSERT_EQ(button->Prepare(), 1);
        TestPicture* picture = Drawer().PictureOf(&button->GetNormalPicture());
        ASSERT_NE(picture, nullptr);
        picture->m_Width = 4;
        picture->m_Height = 1;
        // 255 counts as see-through and 7 as solid.
        picture->m_Bits = {255, 7, 7, 7};
    }
    const std::string& Cursor() const { return m_Objects.m_World.m_Product.m_Cursor; }

    RecordPanel m_Objects;
};

// An empty disabled name is accepted, as at index 0, but a name that finds no picture fails the
// whole preparation, as at index 3. A failed preparation leaves no current picture.
TEST_F(ButtonTest, PreparingNeedsTheNormalAndPressedPicturesAndANamedDisabledOne) {
    QVCButton* plain = Load(0);
    EXPECT_EQ(plain->Prepare(), 1);
    EXPECT_EQ(plain->GetCurrentPicture(), &plain->GetNormalPicture());
    EXPECT_FALSE(plain->TestState(kStateDisabled));

    QVCButton* startsOff = Load(1);
    EXPECT_EQ(startsOff->Prepare(), 1);
    EXPECT_TRUE(startsOff->TestState(kStateDisabled));

    for (i32 broken : {2, 3}) {
        QVCButton* button = Load(broken);
        EXPECT_EQ(button->Prepare(), 0) << broken;
        EXPECT_EQ(button->GetCurrentPicture(), nullptr);
    }
    plain->ReleaseBitmaps();
    EXPECT_EQ(plain->GetCurrentPicture(), nullptr);
}

// The drawing service lets the pictures go: each loaded one is given to ClearDib.
TEST_F(ButtonTest, ReleasingThePicturesClearsEachThroughTheDrawingService) {
    ClearingDrawing drawing;
    drawing.m_Pictures = Drawer().m_Pictures;
    // Installed before loading and preparing, so that the drawing that notes the clearing is also
    // the one that loaded the pictures.
    SetDrawingServices(&drawing);
    // Index 1 is the variant with all three pictures, hence three paths in the order normal,
    // pressed, disabled.
    QVCButton* button = Load(1);
    ASSERT_EQ(button->Prepare(), 1);
    button->ReleaseBitmaps();
    EXPECT_EQ(drawing.m_Cleared, (std::vector<std::string>{"\\UP.dib", "\\DOWN.dib", "\\OFF.dib"}));
    EXPECT_EQ(drawing.IsDibLoaded(&button->GetNormalPicture()), 0);
    EXPECT_EQ(button->GetCurrentPicture(), nullptr);
    // The shared drawing goes back in before the local one leaves scope, or the service pointer
    // would dangle.
    SetDrawingServices(&Drawer());
}

TEST_F(ButtonTest, HeldButtonsShowThePressedPictureOnlyOverThemselves) {
    QVCButton* button = Load(0);
    const QVCPoint inside(20, 30);
    const QVCPoint outside(100, 100);
    ASSERT_EQ(button->OnMouseMove(&inside), 1); // prepares; not held, so stays normal
    EXPECT_EQ(button->GetCurrentPicture(), &button->GetNormalPicture());
    // Being the panel's capture object is what makes the button count as held; the same move a
    // moment ago left it normal.
    m_Objects.m_Panel.SetCaptureObject(button);
    button->OnMouseMove(&inside);
    EXPECT_EQ(button->GetCurrentPicture(), &button->GetPressedPicture());
    button->OnMouseMove(&outside);
    EXPECT_EQ(button->GetCurrentPicture(), &button->GetNormalPicture());
    // Shows the pressed picture again, so that the return to normal below is the work of OnClick.
    button->OnMouseMove(&inside);
    button->SetState(kStateSelected);
    EXPECT_EQ(button->OnClick(&inside, 0), 1);
    EXPECT_EQ(button->GetCurrentPicture(), &button->GetNormalPicture());
    EXPECT_FALSE(button->TestState(kStateSelected));

    // Disabled, it neither presses nor releases.
    button->Disable(0);
    // The button still has the capture, so its disabled state alone keeps the pressed picture
    // away.
    button->OnMouseMove(&inside);
    EXPECT_EQ(button->GetCurrentPicture(), &button->GetNormalPicture());
    m_Objects.m_Panel.ClearCaptureObject();
}

// Unlike a move, a press needs no capture object to show the pressed picture.
TEST_F(ButtonTest, PressingShowsThePressedPictureAtOnceWhereItHits) {
    const QVCPoint inside(20, 30);
    QVCButton* button = Load(0);
    EXPECT_EQ(button->OnMouseDown(&inside), 1); // prepares on demand
    EXPECT_EQ(button->GetCurrentPicture(), &button->GetPressedPicture());
    EXPECT_EQ(button->OnClick(&inside, 0), 1);
    EXPECT_EQ(button->GetCurrentPicture(), &button->GetNormalPicture());

    QVCButton* off = Load(1); // starts disabled
    // A result of 1 does not mean that the press landed: a disabled button gives it too, and just
    // the unchanged picture tells. A button that cannot be prepared gives 0.
    EXPECT_EQ(off->OnMouseDown(&inside), 1);
    EXPECT_EQ(off->GetCurrentPicture(), &off->GetNormalPicture());

    QVCButton* transparent = Load(4);
    PaintSeeThrough(transparent);
    const QVCPoint clear(11, 21), solid(12, 21);
    transparent->OnMouseDown(&clear);
    EXPECT_EQ(transparent->GetCurrentPicture(), &transparent->GetNormalPicture());
    transparent->OnMouseDown(&solid);
    EXPECT_EQ(transparent->GetCurrentPicture(), &transparent->GetPressedPicture());

    EXPECT_EQ(Load(2)->OnMouseDown(&inside), 0); // a button that cannot be prepared
}

TEST_F(ButtonTest, PressingAResetResourcesButtonStopsTheMediaThatPlay) {
    // An object whose click plays a clip until it is stopped; its loaded action keeps the clip cached.
    QVCBaseObject player;
    QVCAction* loaded = GiveClipOnClick(player, 9);
    ASSERT_NE(loaded, nullptr);
    QVCResource* clip = loaded->GetResource(TestResourceType(), "clip9", 0, 0);

    const QVCPoint inside(20, 30);
    // The pass without the style goes first and leaves the clip playing; the second pass stops it,
    // so nothing plays when the clip is released.
    for (const bool reset : {false, true}) {
        QVCButton* button = Load(0);
        // Cleared explicitly, so that the outcome does not depend on the style the button was
        // loaded with.
        button->ClearStyle(kStyleResetResources);
        if (reset) button->SetStyle(kStyleResetResources);
        player.FireEvent(OnClick(), 0);
        m_Objects.m_World.Pump();
        // Without this, the pass with the style could succeed merely because no clip had started.
        ASSERT_TRUE(AnyResourcePlaying()) << reset;
        EXPECT_EQ(button->OnMouseDown(&inside), 1);
        EXPECT_EQ(AnyResourcePlaying(), reset ? 0 : 1) << reset;
        EXPECT_EQ(button->GetCurrentPicture(), &button->GetPressedPicture()) << reset;
    }
    ServiceResources(0);
    loaded->ReleaseResource(clip);
}

TEST_F(ButtonTest, TransparentPixelsMissUnlessTheWholeRectangleCounts) {
    const QVCPoint clear(11, 21);
    const QVCPoint solid(12, 21);
    QVCButton* transparent = Load(4);
    PaintSeeThrough(transparent);
    // The selected state serves as the probe: a click that hits clears it, one that misses leaves
    // it, and both return 1.
    transparent->SetState(kStateSelected);
    EXPECT_EQ(transparent->OnClick(&clear, 0), 1);
    EXPECT_TRUE(transparent->TestState(kStateSelected)); // missed
    EXPECT_EQ(transparent->OnClick(&solid, 0), 1);
    EXPECT_FALSE(transparent->TestState(kStateSelected));

    // Differs from index 4 only in the whole-rectangle word, so the same see-through point now
    // hits.
    QVCButton* whole = Load(5);
    PaintSeeThrough(whole);
    whole->SetState(kStateSelected);
    EXPECT_EQ(whole->OnClick(&clear, 0), 1);
    EXPECT_FALSE(whole->TestState(kStateSelected));
}

TEST_F(ButtonTest, OnlyAnEnabledButtonReleasedOverItselfFiresAndShowsItsCursor) {
    const QVCPoint inside(20, 30);
    const QVCPoint outside(100, 100); // a release away from the button, which held the mouse
    QVCButton* button = Load(0);
    EXPECT_EQ(Click(button, inside), std::vector<std::string>{"action 0"});
    EXPECT_TRUE(Click(button, outside).empty());
    button->OnMouseMove(&inside);
    EXPECT_EQ(Cursor(), "Hand");

    QVCButton* off = Load(1); // starts disabled, with a disabled picture
    EXPECT_TRUE(Click(off, inside).empty());
    // The cursor was "Hand" until here, so "Arrow" shows that a disabled button resets it instead
    // of leaving it alone.
    off->OnMouseMove(&inside);
    EXPECT_EQ(Cursor(), "Arrow");
    off->Enable(0);
    EXPECT_EQ(Click(off, inside), std::vector<std::string>{"action 1"});

    // Over a see-through pixel of a transparent button: no click and the arrow.
    QVCButton* transparent = Load(4);
    PaintSeeThrough(transparent);
    const QVCPoint clear(11, 21), solid(12, 21);
    EXPECT_TRUE(Click(transparent, clear).empty());
    transparent->OnMouseMove(&clear);
    EXPECT_EQ(Cursor(), "Arrow");
    transparent->OnMouseMove(&solid);
    EXPECT_EQ(Cursor(), "Hand");
    EXPECT_EQ(Click(transparent, solid), std::vector<std::string>{"action 4"});
}

// A button passes kBoxClass as the value of its click event. The listeners have to be in place
// before the click, and the button's own handler still logs its action beside them.
TEST_F(ButtonTest, AClickFiresOnClickWithTheButtonsClassAsItsValue) {
    // Subscribers that filter on the button's class hear the click; those of another class do not.
    ValueListener ownClass(OnClickEvent(), kBoxClass);
    ValueListener otherClass(OnClickEvent(), kHotspotClass);
    ASSERT_NE(ownClass.m_Record, nullptr);
    EXPECT_EQ(Click(Load(0), QVCPoint(20, 30)), std::vector<std::string>{"action 0"});
    EXPECT_EQ(ownClass.m_Heard, 1);
    EXPECT_EQ(otherClass.m_Heard, 0);
}

} // namespace
