#include "engine/anim_hotspot.h"
#include "engine/hotspot.h"
#include "engine_fixture.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

struct AnimSpec {
    std::uint32_t style = 0;
    std::int16_t mode = 0;
    std::uint16_t transparent = 0;
    std::int16_t message = 0;
};

class AnimHotspotTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log().clear();
        FakeAnimation::s_SetUpResult = 1;
        FakeAnimation::s_TriggerResult = 1;
    }
    // An animation hotspot at (10, 20)-(50, 60) whose animation starts at (5, 6).
    QVCAnimHotspot* Load(const AnimSpec& a) {
        ObjectSpec spec;
        spec.style = a.style;
        spec.rect = QVCRect(10, 20, 50, 60);
        spec.handlers = {{kOnClick, {{kLogAction, 9}}}};
        testsupport::RecordWriter w;
        WriteObject(w, spec);
        w.ClassHeader("QVCAnimHotspot").String("ANIM\\FLY").I16(0).U32(5).U32(6).I16(a.mode);
        w.U16(a.transparent).U16(0).I16(a.message);
        if (!m_Objects.Open({w.Data()})) return nullptr;
        return m_Objects.Load<QVCAnimHotspot>(0);
    }
    bool Logged(const std::string& line) const {
        for (const std::string& l : Log())
            if (l == line) return true;
        return false;
    }

    // The record of a hotspot at (10, 20)-(50, 60) whose animation, starting at (5, 6), plays in page 7.
    static std::vector<std::uint8_t> PlayedInPageSeven() {
        ObjectSpec spec;
        spec.style = kStylePlayInChild;
        spec.rect = QVCRect(10, 20, 50, 60);
        testsupport::RecordWriter w;
        WriteObject(w, spec);
        w.ClassHeader("QVCAnimHotspot").String("ANIM\\FLY").I16(7).U32(5).U32(6).I16(0).U16(0).U16(0).I16(0);
        return w.Data();
    }
    // Opens page 7 with one panel, where animations that play in a child play.
    TestPage* OpenPageSeven() {
        TestPage* page = m_Objects.m_World.OpenPage(QVCRect(0, 0, 100, 100));
        page->Definition()->m_PageId = 7;
        auto* host = new QVCDisplayPanel;
        host->SetPage(page);
        page->Definition()->m_Panels.AddTail(host);
        return page;
    }

    RecordPanel m_Objects;
};

TEST_F(AnimHotspotTest, TheRecordSetsTheAnimationUpAtTheOffsetUnlessItLoadsOnDemand) {
    QVCAnimHotspot* hotspot = Load({0, 0, 1, 0});
    ASSERT_NE(hotspot, nullptr);
    ASSERT_NE(hotspot->GetAnimation(), nullptr);
    EXPECT_EQ(hotspot->GetCurrentPoint(), QVCPoint(5, 6));
    EXPECT_EQ(Log(), (std::vector<std::string>{"setup ANIM\\FLY 0 -1 1 at 5,6", "wait 0", "mode 2",
                                               "rewind flag 0", "transparent"}));
    // Loaded once: afterwards it is only placed.
    EXPECT_EQ(hotspot->LoadAnimation(), 1);
    EXPECT_EQ(Log().back(), "move 5,6");

    Log().clear();
    QVCAnimHotspot* later = Load({kStyleLoadOnDemand | kStyleAutoRewind, 0, 0, 0});
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->GetAnimation(), nullptr);
    EXPECT_TRUE(Log().empty());

    FakeAnimation::s_SetUpResult = 0; // an animation that cannot be had fails the record
    EXPECT_EQ(Load({0, 0, 0, 0}), nullptr);
}

TEST_F(AnimHotspotTest, AClickInsidePlaysTheAnimationAndItsEndIsHeard) {
    QVCAnimHotspot* hotspot = Load({kStyleLoadOnDemand, 0, 0, 42});
    ASSERT_NE(hotspot, nullptr);
    const QVCPoint inside(20, 30), outside(60, 30);
    EXPECT_EQ(hotspot->OnClick(&outside, 0), 1);
    ASSERT_NE(hotspot->GetAnimation(), nullptr); // loaded on demand by the click
    EXPECT_FALSE(Logged("trigger"));
    EXPECT_EQ(hotspot->OnClick(&inside, 1), 1); // flagged: released and consumed
    EXPECT_TRUE(Logged("release"));
    EXPECT_FALSE(Logged("trigger"));

    auto* animation = static_cast<FakeAnimation*>(hotspot->GetAnimation());
    animation->m_AtStart = 0;
    Log().clear();
    EXPECT_EQ(hotspot->OnClick(&inside, 0), 1);
    EXPECT_EQ(Log(), (std::vector<std::string>{"move 5,6", "rewind", "trigger"}));
    // Still playing: nothing; done: released under LoadOnDemand.
    Log().clear();
    EXPECT_EQ(hotspot->OnTimer(nullptr), 1);
    EXPECT_TRUE(Log().empty());
    animation->Finish(1);
    EXPECT_EQ(hotspot->OnTimer(nullptr), 1);
    EXPECT_EQ(Log(), std::vector<std::string>{"release"});

    // Its message clicks it at the top-left corner; another message does nothing.
    Log().clear();
    EXPECT_EQ(hotspot->ReceiveMessage(7), 1);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(hotspot->ReceiveMessage(42), 1);
    EXPECT_TRUE(Logged("trigger"));

    // A played-out animation (by the hotspot, or by another action of its resource) starts again from its
    // start.
    animation->m_Finished = 1;
    animation->m_AtStart = 0;
    Log().clear();
    EXPECT_EQ(hotspot->OnClick(&inside, 0), 1);
    EXPECT_EQ(Log(), (std::vector<std::string>{"move 5,6", "rewind", "trigger"}));
}

TEST_F(AnimHotspotTest, ModeMinusTwoFiresTheClickAndLoopsWhatPlaysByItself) {
    QVCAnimHotspot* hotspot = Load({kStyleAutoPlay, QVCAnimHotspot::kClickOnly, 0, 0});
    ASSERT_NE(hotspot, nullptr);
    auto* animation = static_cast<FakeAnimation*>(hotspot->GetAnimation());
    Log().clear();
    const QVCPoint inside(20, 30);
    EXPECT_EQ(hotspot->OnClick(&inside, 0), 1);
    m_Objects.m_World.Pump();
    EXPECT_TRUE(Logged("action 9"));
    EXPECT_FALSE(Logged("trigger"));

    Log().clear();
    EXPECT_EQ(hotspot->Open(), 1);
    EXPECT_EQ(Log(), std::vector<std::string>{"execute"});
    animation->Finish(1);
    Log().clear();
    EXPECT_EQ(hotspot->OnTimer(nullptr), 1);
    EXPECT_EQ(Log(), (std::vector<std::string>{"stop at start", "trigger"})); // round again
    FakeAnimation::s_TriggerResult = 0;
    animation->Finish(1);
    Log().clear();
    EXPECT_EQ(hotspot->OnTimer(nullptr), 1);
    EXPECT_EQ(Log(), (std::vector<std::string>{"stop at start", "trigger"})); // the loop ends here
}

TEST_F(AnimHotspotTest, PlayedInAnotherPageItFollowsThatPageClosingAndOpeningAgain) {
    // Its animation plays in the first panel of page 7.
    ASSERT_TRUE(m_Objects.Open({PlayedInPageSeven()}));
    EngineFixture& world = m_Objects.m_World;
    EXPECT_EQ(m_Objects.Load<QVCAnimHotspot>(0), nullptr); // page 7 is not open
    TestPage* target = OpenPageSeven();
    // That panel's background, in front of Z order 0.
    QVCPanelObject* panel = QVCPanelList::ItemOf(target->Definition()->m_Panels.GetHeadNode());
    auto* background = new TestBox;
    background->InitObject(panel, QVCClassName());
    ASSERT_EQ(background->SetIntProperty(kPropZOrder, 5), kPropertyDone);
    panel->GetObjects().Insert(background);
    QVCAnimHotspot* hotspot = m_Objects.Load<QVCAnimHotspot>(0);
    ASSERT_NE(hotspot, nullptr);

    // It plays in an object of its own in that panel, which goes with the hotspot.
    QVCDisplayObject* child = hotspot->GetChildHost();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(FakeAnimation::s_Last->m_Host, child);
    EXPECT_EQ(child->GetPanel(), panel);
    EXPECT_NE(panel->GetObjects().FindNode(child), nullptr);
    EXPECT_EQ(panel->GetObjects().GetLast(), child); // never in the background picture's place
    EXPECT_EQ(panel->GetObjects().GetFirst(), background);
    QVCPoint corner(child->GetRect().left, child->GetRect().top);
    EXPECT_EQ(corner, QVCPoint(5, 6));
    EXPECT_EQ(panel->FindObjectAt(&corner), nullptr); // never hit
    const QVCPoint inside(20, 30);
    Log().clear();
    EXPECT_EQ(hotspot->OnClick(&inside, 0), 1);
    EXPECT_EQ(Log(), std::vector<std::string>{"trigger"});
    // Page 7 closes: the animation has nowhere to play.
    world.m_Product.m_Open.pop_back();
    Log().clear();
    EXPECT_EQ(hotspot->OnClick(&inside, 0), 0);
    EXPECT_FALSE(Logged("trigger"));
    // It opens again: the animation is set up there anew.
    world.m_Product.m_Open.push_back(target);
    Log().clear();
    EXPECT_EQ(hotspot->OnClick(&inside, 0), 1);
    EXPECT_TRUE(Logged("setup ANIM\\FLY 0 -1 1 at 5,6"));
    EXPECT_TRUE(Logged("trigger"));
    ASSERT_NE(hotspot->GetChildHost(), nullptr);
    EXPECT_EQ(panel->GetObjects().GetCount(), 2);

    // The hotspot goes: its animation is stopped by its stop action, and its object leaves the panel.
    Log().clear();
    m_Objects.m_Panel.GetObjects().Remove(hotspot);
    EXPECT_TRUE(Logged("stop"));
    EXPECT_EQ(panel->GetObjects().GetCount(), 1);
    EXPECT_EQ(panel->GetObjects().GetFirst(), background);
}

TEST_F(AnimHotspotTest, AnAnimationWhoseHostPanelGoesStopsAndIsSetUpAgainLater) {
    ASSERT_TRUE(m_Objects.Open({PlayedInPageSeven()}));
    TestPage* target = OpenPageSeven();
    QVCAnimHotspot* hotspot = m_Objects.Load<QVCAnimHotspot>(0);
    ASSERT_NE(hotspot, nullptr);
    const QVCPoint inside(20, 30);
    ASSERT_EQ(hotspot->OnClick(&inside, 0), 1);

    // Page 7's panel goes with everything in it while the animation plays.
    Log().clear();
    target->Definition()->m_Panels.RemoveAll();
    EXPECT_TRUE(Logged("stop"));
    EXPECT_EQ(hotspot->GetAnimation(), nullptr);
    EXPECT_EQ(hotspot->GetChildHost(), nullptr);
    // A new panel there: the next click sets the animation up in it.
    auto* again = new QVCDisplayPanel;
    again->SetPage(target);
    target->Definition()->m_Panels.AddTail(again);
    Log().clear();
    EXPECT_EQ(hotspot->OnClick(&inside, 0), 1);
    EXPECT_TRUE(Logged("setup ANIM\\FLY 0 -1 1 at 5,6"));
    ASSERT_NE(hotspot->GetChildHost(), nullptr);
    EXPECT_EQ(hotspot->GetChildHost()->GetPanel(), again);
}

TEST_F(AnimHotspotTest, AnAnimationLoopingInAnotherPageEndsWhenThatPageCloses) {
    ObjectSpec spec;
    spec.style = kStylePlayInChild | kStyleAutoPlay;
    spec.rect = QVCRect(10, 20, 50, 60);
    testsupport::RecordWriter w;
    WriteObject(w, spec);
    w.ClassHeader("QVCAnimHotspot").String("ANIM\\FLY").I16(7).U32(5).U32(6).I16(QVCAnimHotspot::kClickOnly);
    w.U16(0).U16(0).I16(0);
    ASSERT_TRUE(m_Objects.Open({w.Data()}));
    EngineFixture& world = m_Objects.m_World;
    OpenPageSeven();
    QVCAnimHotspot* hotspot = m_Objects.Load<QVCAnimHotspot>(0);
    ASSERT_NE(hotspot, nullptr);
    EXPECT_EQ(hotspot->Open(), 1);
    auto* animation = static_cast<FakeAnimation*>(hotspot->GetAnimation());
    animation->Finish(1);
    Log().clear();
    EXPECT_EQ(hotspot->OnTimer(nullptr), 1);
    EXPECT_EQ(Log(), (std::vector<std::string>{"stop at start", "trigger"})); // round again

    world.m_Product.m_Open.pop_back(); // page 7 closes
    animation->Finish(1);
    Log().clear();
    EXPECT_EQ(hotspot->OnTimer(nullptr), 1);
    EXPECT_FALSE(Logged("trigger"));
    EXPECT_FALSE(hotspot->IsTiming());
}

TEST_F(AnimHotspotTest, ItsEventsCarryTheHotspotsClassAsTheirValue) {
    QVCAnimHotspot* hotspot = Load({0, QVCAnimHotspot::kClickOnly, 0, 0});
    ASSERT_NE(hotspot, nullptr);
    for (const QVCEventName* event : {&OnClickEvent(), &OnFinishEvent(), &OnRewindEvent()}) {
        ValueListener ownClass(*event, kBoxClass);
        ValueListener otherClass(*event, kHotspotClass);
        ASSERT_NE(ownClass.m_Record, nullptr);
        const QVCPoint inside(20, 30);
        if (event == &OnClickEvent()) hotspot->OnClick(&inside, 0);
        if (event == &OnRewindEvent()) hotspot->Rewind();
        if (event == &OnFinishEvent()) {
            FakeAnimation::s_TriggerResult = 0; // the round does not start again: the animation ends
            static_cast<FakeAnimation*>(hotspot->GetAnimation())->Finish(1);
            hotspot->OnTimer(nullptr);
        }
        EXPECT_EQ(ownClass.m_Heard, 1) << event->m_Id;
        EXPECT_EQ(otherClass.m_Heard, 0) << event->m_Id;
    }
}

TEST_F(AnimHotspotTest, FixedPositionMovesTheAnimationWithTheHotspot) {
    QVCAnimHotspot* fixed = Load({kStyleFixedPosition, 0, 0, 0});
    ASSERT_NE(fixed, nullptr);
    fixed->PlaceAtOffset(QVCPoint(100, 200));
    EXPECT_EQ(fixed->GetCurrentPoint(), QVCPoint(105, 206));
    QVCAnimHotspot* loose = Load({0, 0, 0, 0});
    ASSERT_NE(loose, nullptr);
    const QVCRect before = loose->GetRect();
    loose->PlaceAtOffset(QVCPoint(100, 200));
    EXPECT_EQ(loose->GetCurrentPoint(), QVCPoint(5, 6));
    EXPECT_EQ(loose->GetRect(), before);
}

} // namespace
