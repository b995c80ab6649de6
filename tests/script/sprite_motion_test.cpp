#include "engine/drawing_services.h"
#include "foundation/scripted_presenter.h"
#include "foundation/stream.h"
#include "graphics/offscreen_slate.h"
#include "platform/window/codes.h"
#include "platform/window/window_manager.h"
#include "sprite_fixture.h"
#include "engine/product_services.h"
#include "script/arg.h"
#include "script/sprite_services.h"
#include "script/variable.h"
#include "script_writer.h"
#include "sprite_writer.h"

#include <memory>

namespace {

using spritetest::Clock;
using spritetest::SpriteStage;
using testsupport::RecordWriter;
using testsupport::SpriteBoundaryRecord;

using SpriteMotion = SpriteStage;

SpriteObject* Pathed(SpriteObject* s, i32 sx, i32 sy) {
    s->m_SpeedX = sx;
    s->m_SpeedY = sy;
    s->m_PathType = 1;
    s->m_Flags |= kSpritePathed;
    s->Start(Clock());
    return s;
}

// Steps the sprite at every millisecond up to the given time, as a fast idle loop would.
void RunUntil(SpriteObject* s, u32 until) {
    for (; Clock() < until;) {
        ++Clock();
        u32 wake = 0;
        s->Step(Clock(), &wake);
    }
}

TEST_F(SpriteMotion, VelocityFollowsTickTimeNotIdlePasses) {
    struct Case {
        i32 speedX, speedY;
        u32 after;
        QVCPoint moved;
    } cases[] = {
        {100, 0, 25, {2, 0}},      // 25 x 100 / 1000 = 2; the fraction is dropped
        {100, 0, 1000, {80, 0}},   // 40 steps of 2
        {10, 0, 99, {0, 0}},       // the interval is 25 ms, a pixel needs 100 ms
        {10, 0, 100, {1, 0}},
        {-200, 50, 100, {-20, 4}}, // the x interval (5 ms) is raised to 25; y moves 1 every 25 ms
        {0, 0, 500, {0, 0}},
    };
    for (const Case& c : cases) {
        Clock() = 1000;
        SpriteObject* s = Pathed(AddSprite(QVCRect(300, 200, 320, 220)), c.speedX, c.speedY);
        RunUntil(s, 1000 + c.after);
        EXPECT_EQ(s->m_Position, QVCPoint(300 + c.moved.x, 200 + c.moved.y)) << c.speedX << " " << c.after;
    }
    // Passes at one time move once.
    Clock() = 1000;
    SpriteObject* s = Pathed(AddSprite(QVCRect(300, 200, 320, 220)), 100, 0);
    u32 wake = 0;
    for (int i = 0; i < 10; ++i) s->Step(1025, &wake);
    EXPECT_EQ(s->m_Position.x, 302);
    EXPECT_EQ(wake, 1050u);
}

TEST_F(SpriteMotion, MoveIntervalIsTheFasterAxisButAtLeast25) {
    SpriteObject* s = AddSprite(QVCRect(0, 0, 10, 10));
    struct Case {
        i32 sx, sy, interval;
    } cases[] = {{0, 0, 25}, {10, 0, 25}, {10, 20, 50}, {-10, 0, 25}, {5, 4, 200}, {2000, 1, 25}};
    for (const Case& c : cases) {
        s->m_SpeedX = c.sx;
        s->m_SpeedY = c.sy;
        if (c.sx != 0 && c.sy != 0) EXPECT_EQ(s->MoveInterval(), c.interval) << c.sx << " " << c.sy;
        else EXPECT_EQ(s->MoveInterval(), 25);
    }
}

SpriteObject* Framed(SpriteObject* s, i32 frames, i32 atEnd, i32 loops) {
    s->m_FrameCount = frames;
    s->m_Loaded.assign(static_cast<size_t>(frames), 1); // frames count as loaded: no pictures are read
    s->m_AtEnd = atEnd;
    s->m_Loops = s->m_Start.loops = loops;
    s->m_MsPerFrame = s->m_Start.msPerFrame = 100;
    s->m_Flags |= kSpriteFramed;
    s->m_Start.flags = s->m_Flags;
    s->Start(Clock());
    return s;
}

TEST_F(SpriteMotion, AtEndDecidesWhatFollowsTheLastFrame) {
    struct Case {
        i32 atEnd, loops;
        std::vector<i32> frames; // the frame after each step, -1 once the run has ended
    } cases[] = {
        {1, 2, {1, 2, 0, 1, 2, -1}},
        {2, 1, {1, 2, -1}},
        {2, 2, {1, 2, 2, 1, 0, -1}},
        {3, 1, {1, 2, 2, 2}},
        {0, 1, {1, 2, -1}},
    };
    for (const Case& c : cases) {
        Clock() = 1000;
        SpriteObject* s = Framed(AddSprite(QVCRect(0, 0, 10, 10)), 3, c.atEnd, c.loops);
        for (size_t i = 0; i < c.frames.size(); ++i) {
            Clock() += 100;
            u32 wake = 0;
            s->Step(Clock(), &wake);
            if (c.frames[i] < 0) {
                EXPECT_TRUE(s->TestStateFlag(kSpriteFinished)) << c.atEnd << " step " << i;
                EXPECT_FALSE(s->TestStateFlag(kSpriteRunning));
            } else {
                EXPECT_EQ(s->m_CurrentFrame, c.frames[i]) << c.atEnd << "/" << c.loops << " step " << i;
                EXPECT_TRUE(s->TestStateFlag(kSpriteRunning));
            }
        }
    }
}

TEST_F(SpriteMotion, BoundaryPolicies) {
    struct Case {
        i32 policy;
        QVCPoint to;
        QVCPoint at;
        i32 speedX;
        bool stopped;
    } cases[] = {
        {5, {700, 10}, {-18, 10}, 50, false},  // wraps in with its right edge 2 px inside
        {5, {-30, 10}, {638, 10}, 50, false},
        {4, {700, 10}, {0, 0}, 0, true},       // stopped, back at its start values
        {2, {630, 10}, {620, 10}, -50, false}, // bounces off the right edge
        {3, {630, 10}, {620, 10}, 50, false},  // stops at it
        {2, {700, 10}, {620, 10}, -50, false},
        {0, {700, 10}, {700, 10}, 50, false},  // passes
    };
    for (const Case& c : cases) {
        SpriteObject* s = Pathed(AddSprite(QVCRect(0, 0, 20, 20)), 50, 0);
        s->m_AtBoundary = c.policy;
        s->MoveTo(c.to.x, c.to.y, 1);
        EXPECT_EQ(s->m_Position, c.at) << c.policy << " " << c.to.x;
        EXPECT_EQ(s->m_SpeedX, c.speedX) << c.policy;
        EXPECT_EQ(s->TestStateFlag(kSpriteFinished) != 0, c.stopped) << c.policy;
    }
}

TEST_F(SpriteMotion, CollisionsBounceOnTheSideOfLeastOverlap) {
    struct Case {
        QVCRect other;
        i32 speedX, speedY, otherX, otherY;
    } cases[] = {
        {{90, 105, 110, 115}, 50, -30, -40, 20},  // touches the left edge: this goes right, the other back
        {{110, 105, 130, 115}, -50, -30, 40, 20},  // right edge: this goes left; the other moves away already
        {{100, 105, 120, 115}, -50, -30, 40, 20},  // equal left edges: side 0, nothing changes
        {{102, 90, 118, 101}, -50, 30, 40, -20},   // top edge, overlap 1 < 16
    };
    for (const Case& c : cases) {
        SpriteObject* s = AddSprite(QVCRect(100, 100, 120, 120));
        SpriteObject* o = AddSprite(c.other);
        s->m_SpeedX = -50;
        s->m_SpeedY = -30;
        o->m_SpeedX = 40;
        o->m_SpeedY = 20;
        ASSERT_TRUE(s->CanCollideWith(o));
        s->OnCollision(o);
        EXPECT_EQ(s->m_SpeedX, c.speedX) << c.other.left;
        EXPECT_EQ(s->m_SpeedY, c.speedY) << c.other.left;
        EXPECT_EQ(o->m_SpeedX, c.otherX) << c.other.left;
        EXPECT_EQ(o->m_SpeedY, c.otherY) << c.other.left;
    }
    SpriteObject* a = AddSprite(QVCRect(0, 0, 10, 10));
    SpriteObject* b = AddSprite(QVCRect(5, 5, 15, 15));
    EXPECT_FALSE(a->CanCollideWith(a));
    b->SetZOrder(4);
    EXPECT_FALSE(a->CanCollideWith(b));
    b->SetZOrder(0);
    a->m_WhenHit = 1;
    EXPECT_FALSE(a->CanCollideWith(b));
}

TEST_F(SpriteMotion, FollowersMoveWithTheirLeaderAndACycleEnds) {
    SpriteObject* leader = AddSprite(QVCRect(0, 0, 10, 10), 1);
    SpriteObject* follower = AddSprite(QVCRect(100, 100, 110, 110), 2);
    ASSERT_EQ(leader->AddFollower(2, 1, 0), 1);
    EXPECT_EQ(follower->m_Leader, leader);
    EXPECT_EQ(leader->m_LinkType, 2);
    EXPECT_EQ(follower->m_LinkType, 1);
    EXPECT_TRUE(leader->TestFlag(kSpriteLinked));
    leader->MoveTo(5, 7, 1);
    EXPECT_EQ(follower->m_Position, QVCPoint(105, 107));

    // Each leads the other: a move goes round once and stops.
    ASSERT_EQ(follower->AddFollower(1, 1, 1), 1);
    leader->MoveTo(10, 10, 1);
    EXPECT_EQ(leader->m_Position, QVCPoint(10, 10));
    EXPECT_EQ(follower->m_Position, QVCPoint(110, 110));

    ASSERT_EQ(leader->AddFollower(2, 0, 0), 1);
    EXPECT_FALSE(leader->m_Followers.Contains(follower));
}

// A sprite follows one leader: a second leader takes it from the first, and when any of the three goes, no
// sprite keeps a link to it.
TEST_F(SpriteMotion, ASecondLeaderTakesTheFollowerAndLinksGoWithEitherSide) {
    enum How { kSecondAdds, kSecondAddsForced, kFollowerTakesSecond };
    enum Gone { kFirstGoes, kSecondGoes, kFollowerGoes };
    for (How how : {kSecondAdds, kSecondAddsForced, kFollowerTakesSecond})
        for (Gone gone : {kFirstGoes, kSecondGoes, kFollowerGoes}) {
            SCOPED_TRACE(testing::Message() << "how " << how << " gone " << gone);
            SpriteObject* first = AddSprite(QVCRect(0, 0, 10, 10), 1);
            SpriteObject* second = AddSprite(QVCRect(50, 0, 60, 10), 2);
            SpriteObject* follower = AddSprite(QVCRect(100, 100, 110, 110), 3);
            ASSERT_EQ(first->AddFollower(3, 1, 0), 1);
            const u16 linked = how == kFollowerTakesSecond ? follower->SetLeader(2, 1, 0)
                                                           : second->AddFollower(3, 1, how == kSecondAddsForced);
            ASSERT_EQ(linked, 1);
            EXPECT_EQ(follower->m_Leader, second);
            EXPECT_FALSE(first->m_Followers.Contains(follower));
            EXPECT_TRUE(second->m_Followers.Contains(follower));
            EXPECT_EQ(first->m_LinkType & 2, 0);
            EXPECT_FALSE(first->TestFlag(kSpriteLinked));
            first->MoveTo(5, 5, 1); // the first leader no longer moves it
            EXPECT_EQ(follower->m_Position, QVCPoint(100, 100));
            second->MoveTo(55, 5, 1);
            EXPECT_EQ(follower->m_Position, QVCPoint(105, 105));

            SpriteObject* victim = gone == kFirstGoes ? first : gone == kSecondGoes ? second : follower;
            m_Panel.GetObjects().Remove(victim); // the panel's list deletes it
            for (SpriteObject* s : {first, second, follower}) {
                if (s == victim) continue;
                s->MoveTo(s->m_Position.x + 1, s->m_Position.y, 1);
                for (SpriteObject* f : s->m_Followers) EXPECT_NE(f, victim);
                EXPECT_NE(s->m_Leader, victim);
            }
            m_Panel.GetObjects().RemoveAll();
        }
}

// Unlinking a follower ends its following, whichever sprite is named: the leader it had lets it go too.
TEST_F(SpriteMotion, UnlinkingAFollowerEndsItsFollowingWhicheverSpriteIsNamed) {
    enum How { kAnotherLetsItGo, kItLeavesAnother };
    for (How how : {kAnotherLetsItGo, kItLeavesAnother}) {
        SCOPED_TRACE(how);
        SpriteObject* leader = AddSprite(QVCRect(0, 0, 10, 10), 1);
        SpriteObject* other = AddSprite(QVCRect(50, 0, 60, 10), 2);
        SpriteObject* follower = AddSprite(QVCRect(100, 100, 110, 110), 3);
        ASSERT_EQ(leader->AddFollower(3, 1, 0), 1);
        const u16 answer = how == kAnotherLetsItGo ? other->AddFollower(3, 0, 0) : follower->SetLeader(2, 0, 0);
        EXPECT_EQ(answer, 1);
        EXPECT_EQ(follower->m_Leader, nullptr);
        EXPECT_EQ(follower->m_LinkType & 1, 0);
        EXPECT_FALSE(follower->TestFlag(kSpriteLinked));
        EXPECT_FALSE(leader->m_Followers.Contains(follower));
        EXPECT_EQ(leader->m_LinkType & 2, 0);
        EXPECT_FALSE(leader->TestFlag(kSpriteLinked));
        leader->MoveTo(5, 5, 1);
        EXPECT_EQ(follower->m_Position, QVCPoint(100, 100));
        m_Panel.GetObjects().RemoveAll();
    }
}

// The links are kept on both sides whatever the link type says: a type set beforehand neither keeps a
// follower from its leader nor leaves a link behind when one of them goes.
TEST_F(SpriteMotion, LinksAreMutualWhateverTheLinkTypeSays) {
    for (bool followerGoes : {false, true}) {
        SpriteObject* leader = AddSprite(QVCRect(0, 0, 10, 10), 1);
        SpriteObject* follower = AddSprite(QVCRect(100, 100, 110, 110), 2);
        ASSERT_EQ(follower->SetIntProperty(39, 1), 0); // "follows a leader", though it follows none
        ASSERT_EQ(leader->AddFollower(2, 1, 0), 1);
        EXPECT_EQ(follower->m_Leader, leader);
        ASSERT_EQ(leader->SetIntProperty(39, 0), 0); // "leads no one": the followers stay still
        leader->MoveTo(5, 5, 1);
        EXPECT_EQ(follower->m_Position, QVCPoint(100, 100));
        m_Panel.GetObjects().Remove(followerGoes ? follower : leader);
        if (followerGoes) {
            EXPECT_TRUE(leader->m_Followers.IsEmpty());
            ASSERT_EQ(leader->SetIntProperty(39, 2), 0);
            leader->MoveTo(6, 6, 1);
        } else {
            EXPECT_EQ(follower->m_Leader, nullptr);
        }
        m_Panel.GetObjects().RemoveAll();
    }
}

TEST_F(SpriteMotion, DraggingKeepsTheHotPointInsideTheRegionAndThrows) {
    SpriteObject* s = AddSprite(QVCRect(50, 50, 70, 70));
    s->m_Flags |= kSpriteDraggable | kSpritePathed | kSpriteThrow;
    s->m_HotPoint = QVCPoint(10, 10);
    RecordWriter w;
    SpriteBoundaryRecord::Box(0, 0, 200, 200).Write(w);
    QVCStream in(w.Data().data(), static_cast<u32>(w.Size()));
    s->m_Region = new QVCSpriteBoundary;
    ASSERT_TRUE(QVCSpriteBoundary::Read(in, *s->m_Region));
    s->m_AtBoundary = 3;

    const QVCPoint down(60, 60);
    ASSERT_EQ(s->OnMouseDown(&down), 1);
    EXPECT_TRUE(s->TestStateFlag(kSpriteCaptured));
    const QVCPoint inside(100, 80);
    s->OnMouseMove(&inside);
    EXPECT_EQ(s->m_Position, QVCPoint(90, 70));
    // Past the right edge the hot point slides along it.
    const QVCPoint outside(300, 120);
    s->OnMouseMove(&outside);
    EXPECT_EQ(s->m_Position.x + s->m_HotPoint.x, 199);
    EXPECT_EQ(s->m_Position.y + s->m_HotPoint.y, 120);

    const QVCPoint up(160, 100);
    s->OnClick(&up, 0);
    EXPECT_FALSE(s->TestStateFlag(kSpriteCaptured));
    EXPECT_EQ(s->m_SpeedX, 100);
    EXPECT_EQ(s->m_SpeedY, 40);
}

// Thrown after resting a while, the sprite goes on from where it was dropped at the speed of the throw: the
// time it rested is not made up for.
TEST_F(SpriteMotion, AThrownSpriteGoesOnFromWhereItWasDropped) {
    SpriteObject* s = Pathed(AddSprite(QVCRect(50, 50, 70, 70)), 0, 0);
    s->m_Flags |= kSpriteDraggable | kSpriteThrow;
    RunUntil(s, 6000);
    EXPECT_EQ(s->m_Position, QVCPoint(50, 50));
    const QVCPoint down(60, 60), up(160, 80);
    ASSERT_EQ(s->OnMouseDown(&down), 1);
    s->OnMouseMove(&up);
    s->OnClick(&up, 0);
    EXPECT_EQ(s->m_Position, QVCPoint(150, 70)) << "where it was dropped";
    EXPECT_EQ(s->m_SpeedX, 100);
    EXPECT_EQ(s->m_SpeedY, 20);
    // 2 pixels across every 25 ms; down, half a pixel a step, so a pixel every 50 ms.
    RunUntil(s, 6025);
    EXPECT_EQ(s->m_Position, QVCPoint(152, 70));
    RunUntil(s, 7000);
    EXPECT_EQ(s->m_Position, QVCPoint(230, 90));
}

TEST(SpriteRects, MergesMeetingRectanglesUntilNoneMeet) {
    struct Case {
        std::vector<QVCRect> in, out;
    } cases[] = {
        {{{0, 0, 10, 10}, {5, 5, 20, 20}, {100, 100, 110, 110}}, {{0, 0, 20, 20}, {100, 100, 110, 110}}},
        {{{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}}, // edges count
        {{{0, 0, 10, 10}, {30, 0, 40, 10}, {8, 0, 32, 5}}, {{0, 0, 40, 10}}},
        {{{0, 0, 10, 10}, {50, 50, 60, 60}}, {{0, 0, 10, 10}, {50, 50, 60, 60}}},
    };
    for (Case& c : cases) {
        MergeSpriteRects(c.in);
        EXPECT_EQ(c.in, c.out);
    }
}

// Drawing services that count the composing slates, with their areas, and the copies to the window.
class CountingDrawing : public QVCDrawingServices {
public:
    QVCSlate* CreateOffscreen(const QVCRect& area, u16) override {
        ++m_Made;
        m_Areas.push_back(area);
        return new QVCOffscreenSlate;
    }
    void DeleteOffscreen(QVCSlate* slate) override {
        ++m_Deleted;
        delete slate;
    }
    i16 CopyArea(QVCSlate*, QVCSlate*, const QVCRect& area) override {
        m_Copies.push_back(area);
        return 1;
    }
    void SuspendOffscreen(QVCSlate*) override { --m_Holding; }
    u16 ResumeOffscreen(QVCSlate*) override {
        if (!m_ContextFree) return 0;
        ++m_Holding;
        ++m_Resumed;
        return 1;
    }
    int m_Made = 0, m_Deleted = 0;
    std::vector<QVCRect> m_Areas, m_Copies;
    int m_Holding = 0, m_Resumed = 0;
    bool m_ContextFree = true;
};

class WindowedPanel : public SpritePanel {
public:
    QVCSlate* CreateSlate() override { return new QVCOffscreenSlate; }
    i16 ReleaseSlate(QVCSlate* slate) override {
        delete slate;
        return 1;
    }
};

TEST(SpritePanelDrawing, RedrawsOnlyPendingRectanglesOnOneKeptSlate) {
    CountingDrawing drawing;
    QVCDrawingServices* previous = SetDrawingServices(&drawing);
    {
        WindowedPanel panel;
        panel.SetRect(QVCRect(0, 0, 640, 480));
        const QVCRect a(0, 0, 10, 10), b(5, 5, 20, 20), c(100, 100, 110, 110);
        panel.Invalidate(&a);
        panel.Invalidate(&b);
        panel.Invalidate(&c);
        EXPECT_EQ(panel.DrawPending(), 1);
        EXPECT_EQ(drawing.m_Copies, (std::vector<QVCRect>{QVCRect(0, 0, 20, 20), c}));
        EXPECT_TRUE(panel.PendingRects().empty());
        panel.Invalidate(&c);
        EXPECT_EQ(panel.DrawPending(), 1);
        EXPECT_EQ(panel.DrawPending(), 1);
        EXPECT_EQ(drawing.m_Copies.size(), 3u);
        EXPECT_EQ(drawing.m_Made, 1);
    }
    EXPECT_EQ(drawing.m_Deleted, 1);
    SetDrawingServices(previous);
}

// A sprite panel far larger than the screen composes its sprites on a slate of the part the screen shows.
TEST(SpritePanelDrawing, APanelLargerThanTheScreenComposesOnASlateOfWhatShows) {
    CountingDrawing drawing;
    QVCDrawingServices* previous = SetDrawingServices(&drawing);
    {
        WindowedPanel panel;
        panel.SetRect(QVCRect(100, 50, 8100, 6050));
        const QVCRect near(0, 0, 10, 10), far(7000, 5000, 7010, 5010);
        panel.Invalidate(&near);
        panel.Invalidate(&far);
        EXPECT_EQ(panel.DrawPending(), 1);
        const QVCRect shown(0, 0, plat::GetSystemMetrics(plat::SM_CXSCREEN) - 100,
                            plat::GetSystemMetrics(plat::SM_CYSCREEN) - 50);
        EXPECT_EQ(drawing.m_Areas, std::vector<QVCRect>{shown});
        EXPECT_EQ(drawing.m_Copies, (std::vector<QVCRect>{near, far}));
        EXPECT_TRUE(panel.PendingRects().empty());
    }
    SetDrawingServices(previous);
}

// The classes a sprite panel's record names: sprites, and a picture class "Bitmap".
QVCClassName& PictureClass() {
    static auto* name = new QVCClassName;
    return *name;
}
QVCDisplayObject* MakePicture() { return new QVCDisplayObject; }
const QVCDisplayClassRegistration g_Sprites("SpriteObject", ToAnyFunction(&SpriteObject::Create),
                                            &SpriteObject::ClassName());
const QVCDisplayClassRegistration g_Pictures("Bitmap", ToAnyFunction(&MakePicture), &PictureClass());

TEST(SpritePanelLoading, SortsItsObjectsAndPutsTheFirstPictureBehindThem) {
    testsupport::PanelRecord record{0, 3, {}, {}, {}};
    const auto add = [&](std::uint16_t classId, const auto& object) {
        RecordWriter w;
        object.Write(w);
        record.m_Objects.emplace_back(classId, w.Data());
    };
    struct Picture {
        testsupport::DisplayObjectRecord m_Object;
        void Write(RecordWriter& w) const { testsupport::WriteDisplayObject(w, m_Object); }
    };
    const auto picture = [](std::int16_t id, std::int16_t z) {
        Picture p;
        p.m_Object.m_Id = id;
        p.m_Object.m_Z = z;
        p.m_Object.m_Right = p.m_Object.m_Bottom = 10;
        return p;
    };
    const auto sprite = [](std::int16_t id, std::int16_t z) {
        testsupport::SpriteRecord r;
        r.m_Object.m_Id = r.m_Object.m_Window = id;
        r.m_Object.m_Z = z;
        r.m_Object.m_Right = r.m_Object.m_Bottom = 10;
        return r;
    };
    const auto sprites = static_cast<std::uint16_t>(SpriteObject::ClassName().m_Id);
    const auto pictures = static_cast<std::uint16_t>(PictureClass().m_Id);
    add(pictures, picture(1, 0));
    add(sprites, sprite(2, 1));
    add(pictures, picture(3, 2));
    add(sprites, sprite(4, 3));
    const std::vector<std::uint8_t> bytes = testsupport::WritePanelRecord(record, false);
    QVCStream s(bytes.data(), static_cast<u32>(bytes.size()));
    SpritePanel panel;
    ASSERT_EQ(panel.Load(&s, nullptr), 1);
    std::vector<i32> order;
    for (QVCListNode* n = panel.GetObjects().GetHeadNode(); n != nullptr; n = n->m_Next)
        order.push_back(QVCDisplayList::ItemOf(n)->GetObjectId());
    EXPECT_EQ(order, (std::vector<i32>{1, 2, 3, 4}));
    i32 z = 0;
    QVCDisplayList::ItemOf(panel.GetObjects().GetHeadNode())->GetIntProperty(kPropZOrder, &z);
    EXPECT_EQ(z, -30000) << "the first picture only";
    ASSERT_EQ(panel.Sprites().GetCount(), 2);
    EXPECT_EQ(panel.Sprites().GetAt(0)->GetObjectId(), 2);
    EXPECT_EQ(panel.Sprites().GetAt(1)->GetObjectId(), 4);
    EXPECT_EQ(panel.Sprites().m_Notifier.m_Panel, &panel);
    EXPECT_EQ(panel.Sprites().GetAt(1)->GetNotifier(), &panel.Sprites().m_Notifier);
}

// The composing slate kept from pass to pass holds a device context of the shared pool only while it
// composes; without one the rectangles wait for the next pass.
TEST(SpritePanelDrawing, TheKeptSlateHoldsAContextOnlyWhileItComposes) {
    CountingDrawing drawing;
    QVCDrawingServices* previous = SetDrawingServices(&drawing);
    {
        WindowedPanel panel;
        panel.SetRect(QVCRect(0, 0, 640, 480));
        const QVCRect a(0, 0, 10, 10);
        for (int pass = 1; pass <= 3; ++pass) {
            panel.Invalidate(&a);
            EXPECT_EQ(panel.DrawPending(), 1);
            EXPECT_EQ(drawing.m_Resumed, pass);
            EXPECT_EQ(drawing.m_Holding, 0) << pass;
        }
        drawing.m_ContextFree = false;
        panel.Invalidate(&a);
        EXPECT_EQ(panel.DrawPending(), 0);
        EXPECT_EQ(panel.PendingRects().size(), 1u);
        EXPECT_EQ(drawing.m_Copies.size(), 3u);
        drawing.m_ContextFree = true;
        EXPECT_EQ(panel.DrawPending(), 1);
        EXPECT_EQ(drawing.m_Copies.size(), 4u);
        EXPECT_EQ(drawing.m_Holding, 0);
        EXPECT_EQ(drawing.m_Made, 1);
    }
    SetDrawingServices(previous);
}

using SpritePanelStepping = SpriteStage;

TEST_F(SpritePanelStepping, StepsEnabledSpritesAndTestsTheirCollisions) {
    SpriteObject* a = Pathed(AddSprite(QVCRect(100, 100, 120, 120), 1), 400, 0);
    SpriteObject* b = AddSprite(QVCRect(130, 100, 150, 120), 2);
    SpriteObject* idle = AddSprite(QVCRect(0, 0, 10, 10), 3, false);
    idle->m_SpeedX = 999;
    u32 elapsed = 0;
    for (; elapsed < 1000 && a->m_SpeedX > 0; elapsed += 25) {
        Clock() += 25;
        m_Panel.StepSprites();
    }
    // a met b: it turned back, b was not moving and keeps still.
    EXPECT_LT(a->m_SpeedX, 0);
    EXPECT_EQ(b->m_Position, QVCPoint(130, 100));
    EXPECT_EQ(idle->m_Position, QVCPoint(0, 0));
    EXPECT_GE(a->GetRect().right, 130);
}

} // namespace

namespace {

using SpriteFrameTurns = spritetest::SpriteStage;

TEST_F(SpriteFrameTurns, TurningAroundShowsNoFrameAnew) {
    SpriteObject* s = AddSprite(QVCRect(0, 0, 10, 10));
    s->m_FrameCount = 3;
    s->m_Loaded.assign(3, 1);
    s->m_AtEnd = 2;
    s->m_Loops = 2;
    s->m_MsPerFrame = 100;
    s->m_Flags |= kSpriteFramed;
    s->Start(Clock());
    u32 wake = 0;
    for (int i = 0; i < 2; ++i) s->Step(Clock() += 100, &wake);
    ASSERT_EQ(s->m_CurrentFrame, 2);
    const size_t pending = m_Panel.PendingRects().size();
    EXPECT_EQ(s->Step(Clock() += 100, &wake), 1);
    EXPECT_EQ(s->m_CurrentFrame, 2);
    EXPECT_FALSE(s->TestStateFlag(kSpriteForward));
    EXPECT_EQ(m_Panel.PendingRects().size(), pending);
    s->Step(Clock() += 100, &wake);
    EXPECT_EQ(s->m_CurrentFrame, 1);
    EXPECT_EQ(m_Panel.PendingRects().size(), pending + 1);
}

} // namespace

namespace {

using SpritePanelMouse = spritetest::SpriteStage;

TEST_F(SpritePanelMouse, AMouseMoveWithoutScriptsKeepsNoPoint) {
    // No product-level script context: the mouse point has nowhere to go and nothing fails.
    const QVCPoint p(20, 30);
    m_Panel.OnMouseMove(&p);
    m_Panel.OnLButtonDown(&p);
    m_Panel.OnLButtonUp(&p);
    SUCCEED();
}

class ContextProduct : public QVCProductServices {
public:
    QVCProductExtension* GetProductExtension() override { return &m_Context; }
    QVCScopeStack m_Context;
};

TEST_F(SpritePanelMouse, TheMousePointGoesToTheFirstGlobalVariable) {
    ContextProduct product;
    QVCProductServices* previous = SetProductServices(&product);
    testsupport::VariableRecord mouse;
    mouse.m_Name = 1;
    mouse.m_Type = kArgPoint;
    mouse.m_Points = {{0, 0}};
    const std::vector<std::uint8_t> bytes = testsupport::ScriptContextBytes({{mouse}, {}, {}, {}});
    QVCStream s(bytes.data(), static_cast<u32>(bytes.size()));
    ASSERT_TRUE(product.m_Context.ReadRecord(&s));
    m_Panel.SetRect(QVCRect(100, 50, 740, 530));
    const QVCPoint p(120, 90);
    m_Panel.OnMouseMove(&p);
    QVCVariable* v = product.m_Context.GetGlobalScope(0)->m_Variables.GetFirst();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetPointAt({}), QVCPoint(20, 40));
    SetProductServices(previous);
}

} // namespace

namespace {

using SpriteHandlers = spritetest::SpriteStage;

// An "On Frame()" handler that shows its own frame again fires itself from inside: the nesting ends at a
// bound instead of running the stack out, and the sprite stays on the frame.
TEST_F(SpriteHandlers, AHandlerThatFiresItsOwnEventEndsAtABound) {
    SpriteObject* s = AddSprite(QVCRect(0, 0, 10, 10));
    s->m_FrameCount = 3;
    s->m_Loaded.assign(3, 1);
    testsupport::BlockRecord record;
    record.m_Id = kEventFrame;
    record.m_Parameter = 2;
    record.m_Code = {4, 0};
    using A = testsupport::ArgRecord;
    record.m_Assignments = {{{{18}, {A::Name(-1, 61, kArgNumber)}, {}}, {{18}, {A::Number(2)}, {}}}};
    const std::vector<std::uint8_t> bytes = testsupport::BlockBytes(record);
    QVCStream stream(bytes.data(), static_cast<u32>(bytes.size()));
    auto* block = new QVCScriptBlock;
    ASSERT_EQ(block->Read(stream, s), 1);
    ASSERT_TRUE(s->Handlers().Add(block));
    InstallSpriteScriptServices();
    EXPECT_EQ(s->SetIntProperty(61, 2), 0);
    EXPECT_EQ(s->m_CurrentFrame, 1);
    SetScriptSprites(nullptr);
}

} // namespace

namespace {

using SpriteRunEnds = spritetest::SpriteStage;

// A handler of the sprite's event that counts its runs in the sprite's "Start Speed X", which stopping does
// not reset.
QVCScriptBlock* CountingHandler(SpriteObject* s, std::int16_t event) {
    using A = testsupport::ArgRecord;
    testsupport::BlockRecord record;
    record.m_Id = event;
    record.m_Code = {4, 0};
    record.m_Assignments = {{{{18}, {A::Name(-1, 54, kArgNumber)}, {}},
                             {{18, 18, kOpAdd}, {A::Name(-1, 54, kArgNumber), A::Number(1)}, {}}}};
    const std::vector<std::uint8_t> bytes = testsupport::BlockBytes(record);
    QVCStream stream(bytes.data(), static_cast<u32>(bytes.size()));
    auto* block = new QVCScriptBlock;
    if (block->Read(stream, s) != 1 || !s->Handlers().Add(block)) {
        delete block;
        return nullptr;
    }
    return block;
}

// A sprite whose frames have run out is stopped by the panel once, though its start values keep it enabled;
// a sprite enabled by its record but never started is not stopped at all.
TEST_F(SpriteRunEnds, ThePanelStopsASpriteOnceWhenItsRunEnds) {
    SpriteObject* ends = AddSprite(QVCRect(0, 0, 10, 10), 1);
    ends->m_FrameCount = 2;
    ends->m_Loaded.assign(2, 1);
    ends->m_MsPerFrame = 100;
    ends->m_Flags |= kSpriteFramed;
    ends->m_Start.stateFlags |= kSpriteEnabled;
    ends->m_Start.msPerFrame = 100;
    ends->m_Start.flags |= kSpriteFramed;
    ends->Start(Clock());
    SpriteObject* waits = AddSprite(QVCRect(50, 0, 60, 10), 2, false);
    waits->m_StateFlags |= kSpriteEnabled;
    ASSERT_NE(CountingHandler(ends, kSpriteEventStop), nullptr);
    ASSERT_NE(CountingHandler(waits, kSpriteEventStop), nullptr);
    for (int pass = 0; pass < 10; ++pass) {
        Clock() += 100;
        m_Panel.StepSprites();
    }
    EXPECT_TRUE(ends->TestStateFlag(kSpriteFinished));
    EXPECT_FALSE(ends->TestStateFlag(kSpriteRunning));
    EXPECT_EQ(ends->m_Start.speedX, 1);
    EXPECT_EQ(waits->m_Start.speedX, 0);
}

} // namespace

namespace {

// A sprite whose frames cannot be loaded fails its preparation, and the panel drops it: the panel's own
// lists let it go too, so that the panel's preparation and steps never reach it.
TEST(SpritePanelPreparing, ASpriteThatFailsToPrepareLeavesThePanelsLists) {
    testsupport::PanelRecord record{0, 3, {}, {}, {}};
    const auto sprites = static_cast<std::uint16_t>(SpriteObject::ClassName().m_Id);
    for (const char* base : {"", "nosuchframe"}) {
        testsupport::SpriteRecord r;
        r.m_Object.m_Id = r.m_Object.m_Window = base[0] == 0 ? 1 : 2;
        r.m_Object.m_Right = r.m_Object.m_Bottom = 10;
        r.m_Object.m_Style = kStyleAutoPlay;
        r.m_State = 0x52 | kSpriteEnabled;
        if (base[0] != 0) {
            r.m_FrameCount = 1;
            r.m_BaseName = base;
            r.m_LoadFirst = 1;
            r.m_LoadLast = 1;
        }
        RecordWriter w;
        r.Write(w);
        record.m_Objects.emplace_back(sprites, w.Data());
    }
    const std::vector<std::uint8_t> bytes = testsupport::WritePanelRecord(record, false);
    QVCStream s(bytes.data(), static_cast<u32>(bytes.size()));
    QVCScriptedPresenter presenter;
    presenter.SetQuiet(true);
    QVCErrorPresenter* previous = &GetErrorPresenter();
    SetErrorPresenter(&presenter);
    {
        SpritePanel panel;
        panel.SetRect(QVCRect(0, 0, 640, 480));
        ASSERT_EQ(panel.Load(&s, nullptr), 1);
        ASSERT_EQ(panel.Sprites().GetCount(), 2);
        EXPECT_EQ(panel.Prepare(), 1);
        ASSERT_EQ(panel.GetObjects().GetCount(), 1);
        ASSERT_EQ(panel.Sprites().GetCount(), 1);
        EXPECT_EQ(panel.Sprites().GetAt(0)->GetObjectId(), 1);
        panel.StepSprites();
    }
    SetErrorPresenter(previous);
}

} // namespace

namespace {

using SpriteSpeeds = spritetest::SpriteStage;

// The lowest speed a script can set turns round to the highest instead of overflowing: at a boundary and in
// a collision, for this sprite and for the one it pushes.
TEST_F(SpriteSpeeds, TheLowestSpeedTurnsRoundToTheHighest) {
    constexpr i32 kMin = INT32_MIN, kMax = INT32_MAX;
    SpriteObject* s = AddSprite(QVCRect(0, 0, 20, 20));
    s->m_AtBoundary = 2;
    s->m_SpeedX = kMin;
    s->MoveTo(-30, 10, 1);
    EXPECT_EQ(s->m_SpeedX, kMax);
    SpriteObject* a = AddSprite(QVCRect(100, 100, 120, 120));
    SpriteObject* b = AddSprite(QVCRect(110, 105, 130, 115));
    a->m_SpeedX = kMax;
    b->m_SpeedX = kMin;
    a->OnCollision(b); // b touches a's right edge
    EXPECT_EQ(a->m_SpeedX, -kMax);
    EXPECT_EQ(b->m_SpeedX, kMax);
    SpriteObject* c = AddSprite(QVCRect(300, 300, 320, 320));
    SpriteObject* d = AddSprite(QVCRect(290, 305, 310, 315));
    c->m_SpeedX = kMin;
    c->OnCollision(d); // d touches c's left edge
    EXPECT_EQ(c->m_SpeedX, kMax);
}

} // namespace

namespace {

using SpriteScriptNumbers = spritetest::SpriteStage;
using A = testsupport::ArgRecord;

// A block of the sprite read from its record; with handler set, one of the sprite's handlers.
QVCScriptBlock* SpriteBlock(SpriteObject* s, const testsupport::BlockRecord& record, bool handler) {
    const std::vector<std::uint8_t> bytes = testsupport::BlockBytes(record);
    QVCStream stream(bytes.data(), static_cast<u32>(bytes.size()));
    auto block = std::make_unique<QVCScriptBlock>();
    if (block->Read(stream, s) != 1) return nullptr;
    if (handler && !s->Handlers().Add(block.get())) return nullptr;
    return block.release();
}

// A script that sets properties of its sprite: number, then text values, by property id.
std::unique_ptr<QVCScriptBlock> Setting(SpriteObject* s, std::vector<std::pair<std::int16_t, A>> values) {
    testsupport::BlockRecord record;
    for (auto& [property, value] : values) {
        const std::int16_t type = value.m_Type == kArgString ? kArgString : kArgNumber;
        record.m_Code.push_back(4);
        record.m_Code.push_back(static_cast<std::int16_t>(record.m_Assignments.size()));
        record.m_Assignments.push_back({{{18}, {A::Name(-1, property, type)}, {}}, {{18}, {value}, {}}});
    }
    return std::unique_ptr<QVCScriptBlock>(SpriteBlock(s, record, false));
}

// Loops of 0 or below never run out, also the lowest number a script can set, which does not go lower; at
// the end of the frames, looping or turning round.
TEST_F(SpriteScriptNumbers, LoopsOfZeroOrBelowNeverRunOut) {
    struct Case {
        i32 m_Loops, m_AtEnd, m_After; // loops after three ends of the frames
    } const cases[] = {
        {INT32_MIN, 1, INT32_MIN},
        {INT32_MIN, 2, INT32_MIN},
        {INT32_MIN + 1, 1, INT32_MIN},
        {0, 1, -3},
        {-1, 2, -4},
    };
    InstallSpriteScriptServices();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Loops);
        SpriteObject* s = AddSprite(QVCRect(0, 0, 10, 10));
        s->m_FrameCount = 2;
        s->m_Loaded.assign(2, 1);
        s->m_AtEnd = c.m_AtEnd;
        s->m_MsPerFrame = 100;
        s->m_Flags |= kSpriteFramed;
        std::unique_ptr<QVCScriptBlock> script = Setting(s, {{46, A::Number(c.m_Loops)}});
        ASSERT_NE(script, nullptr);
        ASSERT_EQ(script->Run(s), 1);
        ASSERT_EQ(s->m_Loops, c.m_Loops);
        for (int step = 0; step < 6; ++step) { // three times past the last frame
            Clock() += 100;
            u32 wake = 0;
            s->Step(Clock(), &wake);
        }
        EXPECT_TRUE(s->TestStateFlag(kSpriteRunning));
        EXPECT_EQ(s->m_Loops, c.m_After);
    }
    SetScriptSprites(nullptr);
}

// The point of a sprite that regions test, its hot point or, while it is dragged, the point it was taken
// at, lies past the last coordinate when a script puts the sprite far from it: it meets a region that ends
// there.
TEST_F(SpriteScriptNumbers, RegionsMeetPointsPastTheEndOfTheRange) {
    InstallSpriteScriptServices();
    for (const bool dragged : {false, true}) {
        SCOPED_TRACE(dragged ? "dragged" : "hot point");
        SpriteObject* s = AddSprite(QVCRect(0, 0, 10, 10));
        testsupport::BlockRecord region;
        region.m_Id = kEventEnterRegion;
        region.m_Left = INT32_MAX - 1000, region.m_Top = -100, region.m_Right = INT32_MAX,
        region.m_Bottom = 100;
        region.m_Code = {4, 0};
        region.m_Assignments = {{{{18}, {A::Name(-1, 54, kArgNumber)}, {}},
                                 {{18, 18, kOpAdd}, {A::Name(-1, 54, kArgNumber), A::Number(1)}, {}}}};
        ASSERT_NE(SpriteBlock(s, region, true), nullptr);
        std::unique_ptr<QVCScriptBlock> script;
        if (dragged) {
            // Taken at the far left, dragged, and put at the far right.
            s->m_Flags |= kSpriteDraggable;
            s->m_Position = QVCPoint(INT32_MIN, 0);
            const QVCPoint mouse(5, 5);
            s->OnMouseDown(&mouse);
            ASSERT_TRUE(s->TestStateFlag(kSpriteCaptured));
            script = Setting(s, {{57, A::Text("2147483000, 0")}});
        } else {
            script = Setting(s, {{62, A::Text("0, 0, 2147483647, 2147483647")},
                                 {105, A::Text("2147483000, 5")},
                                 {57, A::Text("1000, 0")}});
        }
        ASSERT_NE(script, nullptr);
        ASSERT_EQ(script->Run(s), 1);
        EXPECT_EQ(s->m_Start.speedX, 1);
        s->SetStateFlag(kSpriteCaptured, 0);
    }
    SetScriptSprites(nullptr);
}

} // namespace
