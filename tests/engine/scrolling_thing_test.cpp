/*
 * Checks how a scrolling object keeps its position inside its range and how two linked objects
 * stay in step. The fixture loads objects from hand-written records, so loading, Open and the link
 * by window number are tested together. The motion tests build objects directly and drive them
 * through range, page size and pixel span, each expected position following from the one before.
 * The last test ends linked objects in different orders, because each end of a link holds a
 * pointer to the other that must be cleared.
 */
#include "engine/panel_object.h"
#include "engine/scrolling_thing.h"
#include "engine_fixture.h"

#include <gtest/gtest.h>
#include <limits>

using namespace enginetest;

namespace {

class ScrollingThingTest : public ::testing::Test {
protected:
    // Records: a leader (window 7, range 10..20, start 25) and a follower linked to window 7;
    // and an inverted range (start 5 in 9..3).
    void SetUp() override {
        std::vector<std::vector<std::uint8_t>> objects;
        // The fields after the class header go out in the order the object reads them back: linked
        // flag, partner window, minimum, maximum, start.
        auto add = [&](std::int16_t window, std::uint16_t linked, std::int16_t partner, std::int32_t minimum,
                       std::int32_t maximum, std::int32_t start) {
            ObjectSpec spec;
            spec.window = window;
            spec.rect = QVCRect(0, 0, 20, 100);
            testsupport::RecordWriter w;
            WriteObject(w, spec);
            w.ClassHeader("QVCScrollingThing").U16(linked).I16(partner).I32(minimum).I32(maximum).I32(start);
            objects.push_back(w.Data());
        };
        add(7, 0, 0, 10, 20, 25);
        // The follower's own range is 0..0, so the 10..20 it reports after Open can only come from
        // window 7.
        add(8, 1, 7, 0, 0, 0);
        add(9, 0, 0, 9, 3, 5);
        ASSERT_TRUE(m_Objects.Open(objects));
    }
    // Uses EXPECT because an ASSERT cannot stand in a function that returns a value; a failed load
    // still hands null to the caller.
    QVCScrollingThing* Load(i32 index) {
        auto* object = m_Objects.Load<QVCScrollingThing>(index);
        EXPECT_NE(object, nullptr);
        return object;
    }

    RecordPanel m_Objects;
};

TEST_F(ScrollingThingTest, TheRecordClampsTheStartAndAFollowerTakesItsPartnersState) {
    QVCScrollingThing* leader = Load(0);
    i32 minimum = 0;
    i32 maximum = 0;
    leader->GetRange(&minimum, &maximum);
    EXPECT_EQ(minimum, 10);
    EXPECT_EQ(maximum, 20);
    EXPECT_EQ(leader->GetSpan(), 10);
    EXPECT_EQ(leader->GetPosition(), 20);
    EXPECT_EQ(Load(2)->GetPosition(), 9); // inverted: the minimum wins

    // Set before the follower opens, since Open is where it takes over the page size 4 and
    // position 13.
    leader->SetPageSize(4);
    leader->ScrollTo(13);
    QVCScrollingThing* follower = Load(1);
    ASSERT_EQ(follower->Open(), 1);
    EXPECT_EQ(follower->GetPartner(), leader);
    EXPECT_EQ(leader->GetFollower(), follower);
    follower->GetRange(&minimum, &maximum);
    EXPECT_EQ(minimum, 10);
    EXPECT_EQ(maximum, 20);
    EXPECT_EQ(follower->GetPageSize(), 4);
    EXPECT_EQ(follower->GetPosition(), 13);

    // A re-open keeps the position reached; a follower takes its partner's again.
    leader->PageDown();
    follower->PageDown();
    // 13 plus a page of 4 is 17, and opening again must not put back the 20 from the record.
    ASSERT_EQ(leader->Open(), 1);
    EXPECT_EQ(leader->GetPosition(), 17);
    ASSERT_EQ(follower->Open(), 1);
    EXPECT_EQ(follower->GetPosition(), 17);
}

TEST(ScrollingThingMotionTest, MovesClampToTheRange) {
    QVCScrollingThing thing;
    thing.SetRange(0, 10);
    thing.SetPageSize(4);
    struct Step {
        void (QVCScrollingThing::*move)();
        i32 position;
    };
    // The steps run in order on one object, so each position depends on the last: 9 plus a page of
    // 4 would be 13 and stops at 10, and a page up from there gives 6.
    const Step steps[] = {
        {&QVCScrollingThing::LineUp, 0},    {&QVCScrollingThing::LineDown, 1},
        {&QVCScrollingThing::PageDown, 5},  {&QVCScrollingThing::PageDown, 9},
        {&QVCScrollingThing::PageDown, 10}, {&QVCScrollingThing::PageUp, 6},
        {&QVCScrollingThing::Home, 0},      {&QVCScrollingThing::End, 10},
    };
    for (const Step& s : steps) {
        (thing.*s.move)();
        EXPECT_EQ(thing.GetPosition(), s.position);
    }
    thing.ScrollTo(-5);
    EXPECT_EQ(thing.GetPosition(), 0);
    thing.SetPosition(50);
    EXPECT_EQ(thing.GetPosition(), 10);

    // A range of one value has span 1, not 0. The full range differs by more than an i32 holds, so
    // its span stops at the largest i32.
    thing.SetRange(3, 3);
    EXPECT_EQ(thing.GetSpan(), 1);
    thing.SetRange(std::numeric_limits<i32>::min(), std::numeric_limits<i32>::max());
    EXPECT_EQ(thing.GetSpan(), std::numeric_limits<i32>::max());
    thing.End();
    thing.LineDown(); // no wrap past the top
    EXPECT_EQ(thing.GetPosition(), std::numeric_limits<i32>::max());
}

TEST(ScrollingThingMotionTest, ValuesAndPixelsConvertRoundingHalfUp) {
    struct Case {
        i32 minimum, maximum, pixelSpan, value, pixels;
    };
    // Pixels are value times pixel span over the range's span: 2 * 100 / 3 = 66.7 gives 67, and 1
    // * 10 / 4 = 2.5 gives 3. The last product is near 10^12, which needs 64 bits.
    const Case cases[] = {
        {0, 3, 100, 1, 33},   {0, 3, 100, 2, 67}, {0, 3, 100, 3, 100},
        {0, 3, 100, -1, -33}, {0, 4, 10, 1, 3},   {0, 1000000, 1000000, 999999, 999999}, // no 32-bit overflow
    };
    for (const Case& c : cases) {
        QVCScrollingThing thing;
        thing.SetRange(c.minimum, c.maximum);
        thing.SetPixelSpan(c.pixelSpan);
        EXPECT_EQ(thing.ValueToPixels(c.value), c.pixels) << c.pixelSpan << " " << c.value;
    }
    QVCScrollingThing thing;
    thing.SetRange(0, 3);
    thing.SetPixelSpan(100);
    EXPECT_EQ(thing.PixelsToValue(33), 1);
    EXPECT_EQ(thing.PixelsToValue(50), 2); // 1.5 rounds up
    // A pixel span of 0 answers 0 instead of dividing by it.
    thing.SetPixelSpan(0);
    EXPECT_EQ(thing.PixelsToValue(40), 0);
}

TEST(ScrollingThingMotionTest, AGoneFollowerOrPartnerIsForgotten) {
    QVCScrollingThing leader;
    {
        QVCScrollingThing follower;
        follower.Link(&leader);
        EXPECT_EQ(leader.GetFollower(), &follower);
    }
    EXPECT_EQ(leader.GetFollower(), nullptr);
    QVCScrollingThing follower;
    {
        QVCScrollingThing partner;
        follower.Link(&partner);
    }
    EXPECT_EQ(follower.GetPartner(), nullptr);

    // Two objects follow one partner (the partner knows only the later one): when it goes, neither keeps it.
    auto* first = new QVCScrollingThing;
    // Made on the heap so that both outlive the partner in the block below.
    auto* second = new QVCScrollingThing;
    {
        QVCScrollingThing partner;
        first->Link(&partner);
        second->Link(&partner);
        EXPECT_EQ(partner.GetFollower(), second);
    }
    EXPECT_EQ(first->GetPartner(), nullptr);
    EXPECT_EQ(second->GetPartner(), nullptr);
    // The partner is already gone here, so a destructor that still held its address would touch a
    // dead object.
    delete first;
    delete second;
}

} // namespace
