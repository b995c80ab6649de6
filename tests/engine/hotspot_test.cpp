/*
 * Loads hotspots from byte records into a test panel and checks what clicks, messages, timer ticks
 * and property changes do to them. A click that is not consumed fires the click event and, in a
 * mode other than 0, lights the hotspot; a timer tick puts the light out once no action runs. The
 * light is checked both as a flag and as pixels on the shared screen, where a background has to be
 * loaded before the hotspot on top of it. OnClick answers 1 whether or not the click is consumed,
 * so the tests look at its effects.
 */
#include "allocation_probe.h"
#include "engine/hotspot.h"
#include "engine/panel_object.h"
#include "engine/resource.h"
#include "engine_fixture.h"
#include "foundation/stream.h"
#include "platform/window/window_manager.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

class HotspotTest : public ::testing::Test {
protected:
    // A hotspot at (10, 20)-(50, 60) with highlight mode 2, and one that is always active with mode 0.
    void SetUp() override {
        std::vector<std::vector<std::uint8_t>> objects;
        for (const auto& [style, mode] :
             {std::pair<std::uint32_t, std::int16_t>{0, 2}, {kStyleAlwaysActive, 0}}) {
            ObjectSpec spec;
            spec.style = style;
            spec.rect = QVCRect(10, 20, 50, 60);
            testsupport::RecordWriter w;
            WriteObject(w, spec);
            // The hotspot's own part follows the common object part under its own class header,
            // with the mode as its first value.
            w.ClassHeader("QVCHotspot").I16(mode).I16(7);
            objects.push_back(w.Data());
        }
        ASSERT_TRUE(m_Objects.Open(objects));
    }
    // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. After a
    // failed load the caller therefore gets the null pointer.
    QVCHotspot* Load(i32 index) {
        auto* object = m_Objects.Load<QVCHotspot>(index, kHotspotClass);
        EXPECT_NE(object, nullptr);
        return object;
    }

    RecordPanel m_Objects;
};

TEST_F(HotspotTest, ClicksLightItOnlyInsideAndWhenNotConsumed) {
    QVCHotspot* hotspot = Load(0);
    EXPECT_EQ(hotspot->GetHighlightMode(), 2);

    // x is 60 and the hotspot ends at 50, so this click misses although its y lies inside.
    const QVCPoint outside(60, 30);
    const QVCPoint inside(50, 60); // the edges belong to it
    EXPECT_EQ(hotspot->OnClick(&outside, 0), 1);
    EXPECT_FALSE(hotspot->IsHighlighted());
    EXPECT_EQ(hotspot->OnClick(&inside, 1), 1); // flagged: consumed
    EXPECT_FALSE(hotspot->IsHighlighted());
    EXPECT_EQ(hotspot->OnClick(&inside, 0), 1);
    EXPECT_TRUE(hotspot->IsHighlighted());
    // No action runs, so the next tick puts the light out.
    EXPECT_EQ(hotspot->OnTimer(nullptr), 1);
    EXPECT_FALSE(hotspot->IsHighlighted());
    // A message carries no position, so it lights the hotspot without any hit test.
    EXPECT_EQ(hotspot->ReceiveMessage(0), 1);
    EXPECT_TRUE(hotspot->IsHighlighted());

    QVCHotspot* always = Load(1);
    EXPECT_EQ(always->OnClick(&inside, 1), 1);
    EXPECT_FALSE(always->IsHighlighted()); // mode 0 never lights
    // Only the mode changes between the two flagged clicks. That the second one lights shows that
    // mode 0, and not the flag, kept the first dark.
    EXPECT_EQ(always->SetIntProperty(kPropHighlight, 3), kPropertyDone);
    EXPECT_EQ(always->OnClick(&inside, 1), 1); // always active: not consumed
    EXPECT_TRUE(always->IsHighlighted());
}

TEST_F(HotspotTest, ClicksAndMessagesFireOnClickWithTheHotspotsClassAsItsValue) {
    // A subscription hears only its own value, so two listeners with different classes show which
    // value was fired: the click and the message give 2 and 0.
    ValueListener ownClass(OnClickEvent(), kHotspotClass);
    ValueListener otherClass(OnClickEvent(), kBoxClass);
    ASSERT_NE(ownClass.m_Record, nullptr);
    QVCHotspot* hotspot = Load(0);
    const QVCPoint inside(20, 30);
    EXPECT_EQ(hotspot->OnClick(&inside, 0), 1);
    EXPECT_EQ(hotspot->ReceiveMessage(0), 1);
    EXPECT_EQ(ownClass.m_Heard, 2);
    EXPECT_EQ(otherClass.m_Heard, 0);
}

TEST(HotspotHighlightTest, TheLightTintsTheBackgroundUnderTheHotspotUntilTheActionsEnd) {
    // A background "Bitmap" of index 7 over the whole panel, a hotspot of mode 2 on it, and one of mode 0.
    RecordPanel world;
    std::vector<std::vector<std::uint8_t>> objects;
    {
        ObjectSpec background;
        // Record 0 is the picture the light has to tint. It is loaded ahead of the hotspots, which
        // lie over it.
        background.classId = kBitmapClass;
        background.id = 7;
        background.rect = QVCRect(0, 0, 200, 150);
        testsupport::RecordWriter w;
        WriteObject(w, background);
        objects.push_back(w.Data());
    }
    // The two rectangles share no pixel, so a click on one cannot disturb what is checked on the
    // other.
    for (const auto& [mode, rect] : {std::pair<std::int16_t, QVCRect>{2, QVCRect(10, 20, 50, 60)},
                                     {0, QVCRect(100, 20, 140, 60)}}) {
        ObjectSpec spec;
        spec.classId = kHotspotClass;
        spec.rect = rect;
        testsupport::RecordWriter w;
        WriteObject(w, spec);
        w.ClassHeader("QVCHotspot").I16(mode).I16(0);
        objects.push_back(w.Data());
    }
    ASSERT_TRUE(world.Open(objects));
    ASSERT_NE(world.Load<TestBox>(0, kBitmapClass), nullptr);
    QVCHotspot* lit = world.Load<QVCHotspot>(1, kHotspotClass);
    QVCHotspot* plain = world.Load<QVCHotspot>(2, kHotspotClass);
    ASSERT_TRUE(lit && plain);
    plat::Screen& screen = *plat::GetScreen();
    // Reads the row afresh on each call, so a value is that of the screen at that moment.
    auto pixel = [&](int x, int y) { return screen.Row(y)[x]; };
    // Sampled at one point and compared at others below, which relies on the screen being of one
    // colour here before the first click.
    const u8 before = pixel(30, 40);

    const QVCPoint inLit(30, 40), inPlain(120, 40);
    EXPECT_EQ(plain->OnClick(&inPlain, 0), 1);
    EXPECT_EQ(pixel(120, 40), before); // mode 0 never draws
    EXPECT_EQ(lit->OnClick(&inLit, 0), 1);
    // Top left is painted and the last painted pixel is (49, 59), which makes 40 by 40. The hit
    // test is wider: a click at (50, 60) still counts as inside.
    EXPECT_EQ(pixel(10, 20), 27); // index 7 through the table of mode 2
    EXPECT_EQ(pixel(49, 59), 27);
    EXPECT_EQ(pixel(50, 40), before); // the right and bottom edges are not painted
    EXPECT_EQ(pixel(30, 60), before);
    EXPECT_EQ(pixel(9, 40), before);

    // The click's actions are over: the light goes out and the picture shows as it is.
    EXPECT_EQ(lit->OnTimer(nullptr), 1);
    EXPECT_FALSE(lit->IsHighlighted());
    // Back to the picture's own index 7, and not left at the tinted 27.
    EXPECT_EQ(pixel(10, 20), 7);
    EXPECT_EQ(pixel(49, 59), 7);
    // Modes end at 4, so there is no table for 5 and the answer is null.
    EXPECT_EQ(lit->GetHighlightTable(5), nullptr);
}

// A hotspot far larger than its 200 x 150 page lights through a picture of the part its page shows only.
TEST(HotspotHighlightTest, AHotspotLargerThanItsPageTintsOnlyWhatShows) {
    if (!testsupport::AllocationProbe::Available())
        GTEST_SKIP() << "allocations cannot be seen in this build";
    RecordPanel world;
    const QVCRect huge(0, 0, 8000, 6000);
    std::vector<std::vector<std::uint8_t>> objects;
    // Both values are cast to one type so that the braces form a list to loop over. The order
    // makes the background record 0 and the hotspot record 1.
    for (const std::uint16_t classId : {std::uint16_t{kBitmapClass}, std::uint16_t{kHotspotClass}}) {
        ObjectSpec spec;
        spec.classId = classId;
        spec.id = 7;
        spec.rect = huge;
        testsupport::RecordWriter w;
        WriteObject(w, spec);
        if (classId == kHotspotClass) w.ClassHeader("QVCHotspot").I16(2).I16(0);
        objects.push_back(w.Data());
    }
    ASSERT_TRUE(world.Open(objects));
    ASSERT_NE(world.Load<TestBox>(0, kBitmapClass), nullptr);
    QVCHotspot* hotspot = world.Load<QVCHotspot>(1, kHotspotClass);
    ASSERT_NE(hotspot, nullptr);
    // Loading must not cut the rectangle down to the page, or the click below would test an
    // ordinary hotspot.
    ASSERT_EQ(hotspot->GetRect(), huge);
    plat::Screen& screen = *plat::GetScreen();
    // A value other than 7 and 27, so that a pixel the click left alone can be told from one it
    // painted.
    screen.Fill(plat::Rect{0, 0, 640, 480}, 3);
    const QVCPoint inside(30, 40);
    // Measures the largest single allocation made during the click, not their sum.
    const std::size_t largest =
        testsupport::AllocationProbe::LargestDuring([&] { hotspot->OnClick(&inside, 0); });
    EXPECT_TRUE(hotspot->IsHighlighted());
    // At a byte a pixel the visible part takes 30000 bytes, whereas a picture of the whole hotspot
    // would take 48 million.
    EXPECT_LE(largest, std::size_t{200} * 150);
    EXPECT_EQ(screen.PixelAt(0, 0), 27); // index 7 through the table of mode 2
    EXPECT_EQ(screen.PixelAt(199, 149), 27);
    EXPECT_EQ(screen.PixelAt(200, 40), 3); // past the page
    EXPECT_EQ(screen.PixelAt(30, 150), 3);
}

TEST(HotspotMediaTest, AClickWhileMediaPlaysStopsItAndIsConsumedUnlessAlwaysActive) {
    RecordPanel world;
    std::vector<std::vector<std::uint8_t>> objects;
    std::int16_t tag = 1;
    // The two records differ in the always-active style and in their tag, so "action 1" or "action
    // 2" names the hotspot whose handler ran.
    for (std::uint32_t style : {std::uint32_t{kStyleResetResources}, std::uint32_t{kStyleResetResources | kStyleAlwaysActive}}) {
        ObjectSpec spec;
        spec.classId = kHotspotClass;
        spec.style = style;
        spec.rect = QVCRect(10, 20, 50, 60);
        spec.handlers = {{kOnClick, {{kLogAction, tag++}}}};
        testsupport::RecordWriter w;
        WriteObject(w, spec);
        w.ClassHeader("QVCHotspot").I16(2).I16(0);
        objects.push_back(w.Data());
    }
    ASSERT_TRUE(world.Open(objects));
    QVCHotspot* plain = world.Load<QVCHotspot>(0, kHotspotClass);
    QVCHotspot* always = world.Load<QVCHotspot>(1, kHotspotClass);
    ASSERT_TRUE(plain && always);
    // Something that plays a clip until it is stopped.
    QVCBaseObject player;
    // The loaded action holds the clip too, as media actions do, so it outlives the copy that plays it.
    QVCAction* loaded = GiveClipOnClick(player, 9);
    ASSERT_NE(loaded, nullptr);
    // This hold is taken on the loaded action and given back at the end of the test, after the
    // last click that needs the clip.
    QVCResource* clip = loaded->GetResource(TestResourceType(), "clip9", 0, 0);
    // Pumping lets the clip start; the log is cleared only afterwards, so that what the player did
    // is not mistaken for the result of a click.
    auto play = [&] {
        player.FireEvent(OnClick(), 0);
        world.m_World.Pump();
        Log().clear();
        ASSERT_TRUE(AnyResourcePlaying());
    };
    // Does not clear the log itself: the lines are those since the last play(). The result is a
    // copy, unaffected by later clears.
    auto click = [&](QVCHotspot* hotspot) {
        const QVCPoint inside(30, 40);
        EXPECT_EQ(hotspot->OnClick(&inside, 0), 1);
        world.m_World.Pump();
        return Log();
    };

    play();
    EXPECT_TRUE(click(plain).empty()); // the click stops the clip and goes no further
    EXPECT_FALSE(plain->IsHighlighted());
    EXPECT_EQ(click(plain), std::vector<std::string>{"action 1"}); // nothing plays any more
    EXPECT_TRUE(plain->IsHighlighted());

    // The clip has to be started again, since the first click on the other hotspot stopped it.
    play();
    EXPECT_EQ(click(always), std::vector<std::string>{"action 2"});
    EXPECT_TRUE(always->IsHighlighted());
    loaded->ReleaseResource(clip);
}

TEST_F(HotspotTest, PropertiesKeepTheModeInRangeAndTheHotspotInsideItsPanel) {
    QVCHotspot* hotspot = Load(0);
    struct Case {
        u32 id;
        i32 value;
        i16 status;
    };
    // The cases run in order on one hotspot, and each builds on the ones before. Left 161 with
    // width 40 ends at 201, past the panel's 200; Top 110 with height 40 ends exactly at 150 and
    // is accepted. Height 41 is refused only because Top is 110 by then: 151 is one too many,
    // while from the first Top of 20 it would have fitted.
    const Case cases[] = {
        {kPropHighlight, 4, kPropertyDone},         {kPropHighlight, 5, kPropertyBadArgument},
        {kPropHighlight, -1, kPropertyBadArgument}, {kPropLeft, -1, kPropertyOutside},
        {kPropLeft, 161, kPropertyOutside},         {kPropTop, 110, kPropertyDone},
        {kPropWidth, 191, kPropertyOutside},        {kPropHeight, 41, kPropertyOutside},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hotspot->SetIntProperty(c.id, c.value), c.status) << c.id << " " << c.value;
    i32 value = 0;
    EXPECT_EQ(hotspot->GetIntProperty(kPropHighlight, &value), kPropertyDone);
    // Still the 4 of the first case: the refused 5 and -1 changed nothing.
    EXPECT_EQ(value, 4);
    // A null result pointer is answered with a status and not written through.
    EXPECT_EQ(hotspot->GetIntProperty(kPropHighlight, nullptr), kPropertyBadArgument);
    EXPECT_EQ(hotspot->GetRect(), QVCRect(10, 110, 50, 150)); // Top kept the height

    u32 label = 0;
    // The kind is the return value and the label comes back through the pointer; the click shows
    // up as a method, not as a value.
    EXPECT_EQ(hotspot->GetPropertyInfo(kPropHighlight, &label), kPropertyInt);
    EXPECT_EQ(label, 1304u);
    EXPECT_EQ(hotspot->GetPropertyInfo(kPropOnClick, &label), kPropertyMethod);
    EXPECT_EQ(label, 1324u);
    EXPECT_EQ(hotspot->GetPropertyInfo(kPropLeft, &label), kPropertyInt);
    EXPECT_EQ(label, 1300u);
}

} // namespace
