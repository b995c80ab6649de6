/*
 * Checks when a repeating button fires: at the press, then at each timer tick while it is held
 * with the pointer on it, and not at the release. The buttons are loaded from two records that
 * differ only in their period, 250 and -5. A fake host notes the timers started and running, and
 * the tests deliver the ticks themselves by calling OnTimer. The remaining tests check the class
 * filter that button events carry and the making of a hotspot by name.
 */
#include "component_fixture.h"
#include "components/buttons.h"
#include "components/component_names.h"
#include "engine_fixture.h"
#include "platform/window/codes.h"

#include <gtest/gtest.h>

using namespace enginetest;
using namespace componenttest;

namespace {

class RepeatingButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterComponentNames();
        // The drawer must know these before a button is loaded, since the records name them as up,
        // down and off.
        Drawer().m_Pictures = {"\\UP.dib", "\\DOWN.dib", "\\OFF.dib"};
        std::vector<std::vector<std::uint8_t>> records;
        for (std::int16_t period : {250, -5}) {
            ObjectSpec spec;
            spec.rect = QVCRect(10, 20, 50, 60);
            // The click handler is a log action, so the length of the log is the number of clicks.
            spec.handlers = {{kOnClick, {{kLogAction, 7}}}};
            testsupport::RecordWriter w;
            WriteObject(w, spec);
            w.String("up").String("down").String("off").U16(0).U16(0).U16(0).I16(period);
            records.push_back(w.Data());
        }
        ASSERT_TRUE(m_Objects.Open(records));
    }
    QVCRepeatingButton* Load(i32 index) { return m_Objects.Load<QVCRepeatingButton>(index); }
    int Clicks() {
        // The handlers' actions are queued, so without the pump the clicks would not be in the log
        // yet. Clearing it afterwards makes each call count only what came since the last one;
        // some tests call it just to discard the click of the press.
        m_Objects.m_World.Pump();
        int n = static_cast<int>(Log().size());
        Log().clear();
        return n;
    }

    FakeHost m_Host;
    RecordPanel m_Objects;
    const QVCTimerMessage m_Tick;
};

TEST_F(RepeatingButtonTest, FiresOnPressAndEveryPeriodWhileHeldButNotOnRelease) {
    QVCRepeatingButton* button = Load(0);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetPeriod(), 250);
    Log().clear();
    const QVCPoint inside(20, 30), outside(100, 100);
    // The test calls the button directly and not through the panel, so it has to give it the mouse
    // capture itself.
    m_Objects.m_Panel.SetCaptureObject(button);
    // A tick asks the host whether the mouse button is still down, and would stop the repetition
    // if it were not.
    m_Host.m_Down[plat::VK_LBUTTON] = true;
    button->OnMouseDown(&inside);
    EXPECT_EQ(Clicks(), 1);
    EXPECT_EQ(m_Host.m_Calls, (std::vector<std::string>{"start 250"}));
    for (int i = 0; i < 3; ++i) button->OnTimer(&m_Tick);
    EXPECT_EQ(Clicks(), 3);
    EXPECT_TRUE(button->IsRepeating());

    button->OnMouseMove(&outside); // off the button: the repetition stops
    EXPECT_FALSE(button->IsRepeating());
    EXPECT_TRUE(m_Host.m_Running.empty());
    // A tick that arrives after the timer was stopped must not fire.
    button->OnTimer(&m_Tick);
    EXPECT_EQ(Clicks(), 0);
    button->OnMouseMove(&inside); // back on: it starts again
    EXPECT_TRUE(button->IsRepeating());
    button->OnTimer(&m_Tick);
    EXPECT_EQ(Clicks(), 1);

    // This is the release. The press has already fired, so a click here would count it twice.
    button->OnClick(&inside, 0);
    EXPECT_EQ(Clicks(), 0);
    EXPECT_FALSE(button->IsRepeating());
    EXPECT_TRUE(m_Host.m_Running.empty());
    m_Objects.m_Panel.ClearCaptureObject();
}

TEST_F(RepeatingButtonTest, StopsAtTheNextTickWhenDisabledOrReleased) {
    QVCRepeatingButton* button = Load(0);
    ASSERT_NE(button, nullptr);
    const QVCPoint inside(20, 30);
    m_Host.m_Down[plat::VK_LBUTTON] = true;
    button->OnMouseDown(&inside);
    Clicks();
    button->Disable(0);
    // The tick finds the button disabled, so it stops the timer and fires nothing.
    button->OnTimer(&m_Tick);
    EXPECT_EQ(Clicks(), 0);
    EXPECT_FALSE(button->IsRepeating());
    EXPECT_TRUE(m_Host.m_Running.empty());

    button->Enable(0);
    button->OnMouseDown(&inside);
    Clicks();
    m_Host.m_Down.clear(); // the button went up without a release message
    button->OnTimer(&m_Tick);
    EXPECT_EQ(Clicks(), 0);
    EXPECT_FALSE(button->IsRepeating());
}

TEST_F(RepeatingButtonTest, ANonPositivePeriodRepeatsAtTheUsualRate) {
    QVCRepeatingButton* button = Load(1);
    ASSERT_NE(button, nullptr);
    // The period is kept as it was read; only the timer is started with 100 in its place.
    EXPECT_EQ(button->GetPeriod(), -5);
    const QVCPoint inside(20, 30);
    button->OnMouseDown(&inside);
    EXPECT_EQ(m_Host.m_Calls, (std::vector<std::string>{"start 100"}));
}

// The buttons fire their events with their class as the subscriptions' filter.
TEST_F(RepeatingButtonTest, EventsCarryTheButtonsClassAsTheirFilter) {
    QVCRepeatingButton* repeating = Load(0);
    ASSERT_NE(repeating, nullptr);
    QVCClassName rollClass;
    // The two objects below come from no record, so their class is set by hand and handed over
    // through InitObject.
    rollClass.m_Id = 7;
    QVCRolloverButton rollover;
    rollover.InitObject(&m_Objects.m_Panel, rollClass);
    QVCRollHotspot hotspot;
    hotspot.InitObject(&m_Objects.m_Panel, rollClass);
    hotspot.SetStyle(kStyleAlwaysActive);
    // This class got its id from the registry, so the id is read from the button and not assumed.
    const u16 buttonClass = static_cast<u16>(repeating->GetClassName().m_Id);
    EXPECT_TRUE(FiresWithClassFilter(OnClickEvent(), buttonClass, [&] { repeating->Click(); }));
    EXPECT_TRUE(FiresWithClassFilter(OnRollOnEvent(), 7, [&] { rollover.OnMouseEnter(); }));
    EXPECT_TRUE(FiresWithClassFilter(OnRollOffEvent(), 7, [&] { rollover.OnMouseLeave(); }));
    EXPECT_TRUE(FiresWithClassFilter(OnRollOnEvent(), 7, [&] { hotspot.OnMouseEnter(); }));
    EXPECT_TRUE(FiresWithClassFilter(OnRollOffEvent(), 7, [&] { hotspot.OnMouseLeave(); }));
    // The log is shared between tests, and Click has queued a log action: it is run and cleared
    // here so that the next test does not count it.
    m_Objects.m_World.Pump();
    Log().clear();
}

TEST(RollHotspotTest, HotspotNamesMakeRollingHotspots) {
    RegisterComponentNames();
    QVCClassName hotspot;
    hotspot.m_Id = DisplayClassRegistry().FindId(QVCString("hotspot"));
    QVCDisplayObject* made = hotspot.CreateObject<QVCDisplayObject>();
    // The plain name hotspot must give the rolling kind, which the cast tells from other display
    // objects.
    EXPECT_NE(dynamic_cast<QVCRollHotspot*>(made), nullptr);
    delete made;
}

} // namespace
