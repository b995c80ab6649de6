#include "engine/drawing_services.h"
#include "foundation/stream.h"
#include "script/script_function.h"
#include "sprite_fixture.h"
#include "sprite_writer.h"

#include <set>

namespace {

using spritetest::SpriteStage;
using testsupport::ClipRectRecord;
using testsupport::RecordWriter;

using SpriteCollections = SpriteStage;

TEST_F(SpriteCollections, NotifierQueuesTheRectanglesItsFlagsName) {
    const QVCRect oldRect(0, 0, 10, 10), newRect(20, 20, 30, 30);
    struct Case {
        u32 flags;
        std::vector<QVCRect> queued;
    } cases[] = {{kRedrawOld, {oldRect}}, {kRedrawBoth, {oldRect, newRect}}, {kRedrawNew, {newRect}}, {0, {}}};
    for (const Case& c : cases) {
        SpritePanel panel;
        QVCSpriteCollection list;
        list.m_Notifier.m_Panel = &panel;
        list.m_Notifier.Notify(nullptr, c.flags, oldRect, newRect);
        EXPECT_EQ(panel.PendingRects(), c.queued) << c.flags;
    }
    // Without a panel nothing is told; an empty rectangle is not queued.
    QVCSpriteCollection loose;
    loose.m_Notifier.Notify(nullptr, kRedrawBoth, oldRect, newRect);
    SpritePanel panel;
    panel.Invalidate(nullptr);
    const QVCRect empty(5, 5, 5, 9);
    panel.Invalidate(&empty);
    panel.Invalidate(&oldRect);
    EXPECT_EQ(panel.PendingRects().size(), 1u);
}

TEST_F(SpriteCollections, FindsSpritesByHandleNumber) {
    SpriteObject* a = AddSprite(QVCRect(0, 0, 10, 10), 7);
    SpriteObject* b = AddSprite(QVCRect(0, 0, 10, 10), 9);
    const QVCSpriteNotifier& n = m_Panel.Sprites().m_Notifier;
    EXPECT_EQ(n.FindSprite(7), a);
    EXPECT_EQ(n.FindSprite(9), b);
    EXPECT_EQ(n.FindSprite(8), nullptr);
    // Linking to a sprite the panel does not have answers 0.
    EXPECT_EQ(a->AddFollower(8, 1, 0), 0);
    EXPECT_EQ(a->SetLeader(8, 1, 0), 0);
    EXPECT_EQ(m_Panel.Sprites().GetNext(a), b);
    EXPECT_EQ(m_Panel.Sprites().GetNext(b), nullptr);
    EXPECT_EQ(m_Panel.Sprites().GetNext(nullptr), a);
}

std::vector<std::uint8_t> ClipRectBytes(const ClipRectRecord& r) {
    RecordWriter w;
    r.Write(w);
    return w.Data();
}

TEST_F(SpriteCollections, ClipRectReadsItsRecordAndRefusesShortOnes) {
    ClipRectRecord r;
    r.m_Object.m_Left = 100;
    r.m_Object.m_Top = 50;
    r.m_Object.m_Right = 200;
    r.m_Object.m_Bottom = 150;
    r.m_MinDelay = 5;
    r.m_DelayRange = 10;
    r.m_Ids = {3, 4, 5};
    r.m_Offsets = {{1, 2}, {3, 4}};
    const auto bytes = ClipRectBytes(r);
    {
        QVCStream s(bytes.data(), static_cast<u32>(bytes.size()));
        ClipRect area;
        ASSERT_EQ(area.Load(&s, &m_Panel, ClipRect::ClassName()), 1);
        EXPECT_EQ(area.m_Ids, (std::vector<i32>{3, 4, 5}));
        ASSERT_EQ(area.m_Offsets.size(), 3u);
        EXPECT_EQ(area.m_Offsets[1], QVCPoint(3, 4));
        EXPECT_EQ(area.m_Offsets[2], QVCPoint(0, 0));
        EXPECT_EQ(area.GetRect(), QVCRect(100, 50, 200, 150));
        for (int i = 0; i < 200; ++i) {
            const u32 delay = area.NextDelay();
            EXPECT_GE(delay, 6000u);
            EXPECT_LE(delay, 15000u);
        }
    }
    for (size_t cut = bytes.size() - 1; cut > bytes.size() - 30; --cut) {
        QVCStream s(bytes.data(), static_cast<u32>(cut));
        ClipRect area;
        EXPECT_EQ(area.Load(&s, &m_Panel, ClipRect::ClassName()), 0) << cut;
    }
}

// Pool sprites for the test, given back when it ends.
class IdlerScheduling : public SpriteStage {
protected:
    // The picks are drawn from a known seed, whatever ran before in the process.
    void SetUp() override {
        SpriteStage::SetUp();
        m_Seed = RandomSeed();
        RandomSeed() = 12345;
    }
    void TearDown() override {
        SpritePool().m_Sprites.RemoveAll();
        RandomSeed() = m_Seed;
        SpriteStage::TearDown();
    }
    u32 m_Seed = 0;
    SpriteObject* AddPoolSprite(u32 hwnd, i32 w, i32 h, i32 entrySide) {
        auto* s = new SpriteObject;
        s->InitObject(nullptr, SpriteObject::ClassName());
        s->SetHwnd(&hwnd);
        s->SetRect(QVCRect(0, 0, w, h));
        s->m_EntrySide = entrySide;
        s->m_LoadRange = QVCPoint(-1, -1);
        s->m_Flags |= kSpriteIdler;
        SpritePool().Add(s);
        return s;
    }
    ClipRect* AddArea(const QVCRect& r, std::vector<i32> ids, i32 minDelay = 0, i32 range = 0) {
        auto* area = new ClipRect;
        area->InitObject(&m_Panel, ClipRect::ClassName());
        area->SetRect(r);
        area->m_Ids = ids;
        area->m_Offsets.assign(ids.size(), QVCPoint(4, 6));
        area->m_MinDelay = minDelay;
        area->m_DelayRange = range;
        m_Panel.GetObjects().Insert(area);
        m_Panel.Idlers().Add(area);
        return area;
    }
};

TEST_F(IdlerScheduling, AnEmptyPoolGivesNoIdlerAndNoFault) {
    ClipRect* area = AddArea(QVCRect(10, 10, 100, 100), {1, 2, 3});
    QVCIdlerList& idlers = m_Panel.Idlers();
    idlers.Reset();
    EXPECT_EQ(idlers.m_Total, 0);
    EXPECT_EQ(area->GetIdCount(), 0);
    EXPECT_EQ(idlers.Poll(0), nullptr);
    EXPECT_EQ(idlers.Poll(1000000), nullptr);
    idlers.Finished();
    EXPECT_EQ(idlers.Poll(1000000), nullptr);
}

TEST_F(IdlerScheduling, EntrySidesPlaceTheSpriteJustOutsideTheArea) {
    const QVCRect a(100, 50, 300, 250);
    struct Case {
        i32 side;
        QVCPoint start;
    } cases[] = {{0, {104, 56}}, {1, {80, 56}}, {2, {300, 56}}, {4, {104, 40}}, {8, {104, 250}}};
    u32 hwnd = 1;
    for (const Case& c : cases) {
        SpriteObject* s = AddPoolSprite(hwnd, 20, 10, c.side);
        ClipRect* area = AddArea(a, {static_cast<i32>(hwnd)});
        area->ResolveSprites();
        ASSERT_EQ(area->GetIdCount(), 1);
        EXPECT_EQ(s->m_StartPosition, c.start) << c.side;
        EXPECT_EQ(s->GetPanel(), &m_Panel);
        EXPECT_EQ(s->m_ClipTo, a);
        EXPECT_EQ(s->m_Boundary, a);
        ++hwnd;
    }
    SpritePool().ReleaseAll();
    EXPECT_EQ(SpritePool().m_Sprites.GetAt(0)->GetPanel(), nullptr);
}

TEST_F(IdlerScheduling, PicksAtRandomNeverTheSameTwiceAndWaitsTheAreasDelay) {
    AddPoolSprite(1, 10, 10, 0);
    AddPoolSprite(2, 10, 10, 0);
    AddPoolSprite(3, 10, 10, 0);
    AddArea(QVCRect(0, 0, 100, 100), {1}, 5, 10);
    AddArea(QVCRect(200, 0, 300, 100), {2, 3}, 5, 10);
    QVCIdlerList& idlers = m_Panel.Idlers();
    idlers.Reset();
    EXPECT_EQ(idlers.m_Total, 3);
    EXPECT_EQ(idlers.m_NextDelay, 500u);
    EXPECT_EQ(idlers.Poll(499), nullptr);
    std::set<i32> seen;
    for (int i = 0; i < 100; ++i) {
        const i32 before = idlers.m_Pick;
        SpriteObject* idler = idlers.Poll(100000);
        ASSERT_NE(idler, nullptr);
        seen.insert(idler->GetHwnd());
        idlers.Finished();
        EXPECT_NE(idlers.m_Pick, before);
        EXPECT_GE(idlers.m_NextDelay, 6000u);
        EXPECT_LE(idlers.m_NextDelay, 15000u);
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(IdlerScheduling, OneSpriteInAllAreasIsPickedEveryTime) {
    AddPoolSprite(4, 10, 10, 0);
    AddArea(QVCRect(0, 0, 100, 100), {4, 99});
    QVCIdlerList& idlers = m_Panel.Idlers();
    idlers.Reset();
    // The missing sprite 99 was dropped when the area resolved its sprites.
    EXPECT_EQ(idlers.m_Total, 1);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(idlers.m_Pick, 0);
        SpriteObject* idler = idlers.Poll(100000);
        ASSERT_NE(idler, nullptr);
        EXPECT_EQ(idler->GetHwnd(), 4);
        idlers.Finished();
    }
}

} // namespace

namespace {

using IdlersOnThePanel = IdlerScheduling;
using spritetest::Clock;

// A sprite panel whose one area lends pool sprite 7.
SpritePanel* IdlerPanel() {
    auto* panel = new SpritePanel;
    panel->SetRect(QVCRect(0, 0, 640, 480));
    panel->Sprites().m_Notifier.m_Panel = panel;
    auto* area = new ClipRect;
    area->InitObject(panel, ClipRect::ClassName());
    area->SetRect(QVCRect(0, 0, 100, 100));
    area->m_Ids = {7};
    area->m_Offsets = {QVCPoint()};
    area->m_MinDelay = 0;
    panel->GetObjects().Insert(area);
    panel->Idlers().Add(area);
    return panel;
}

// An idler is lent to the panel while it plays and handed back to the pool when it finishes: the panel's
// lists let it go without deleting it, and it can be lent again.
TEST_F(IdlersOnThePanel, AFinishedIdlerGoesBackToThePool) {
    SpriteObject* s = AddPoolSprite(7, 10, 10, 0);
    s->m_Flags |= kSpriteFramed;
    s->m_MsPerFrame = 100;
    s->m_Start.flags = s->m_Flags;
    s->m_Start.msPerFrame = 100;
    AddArea(QVCRect(0, 0, 100, 100), {7});
    m_Panel.Open();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Clock() += 100000;
        m_Panel.OnIdle(1);
        ASSERT_EQ(m_Panel.Sprites().GetCount(), 1) << "the idler plays on the panel";
        EXPECT_NE(m_Panel.GetObjects().FindNode(s), nullptr);
        Clock() += 100;
        m_Panel.OnIdle(1);
        EXPECT_EQ(m_Panel.Sprites().GetCount(), 0);
        EXPECT_EQ(m_Panel.GetObjects().FindNode(s), nullptr);
        ASSERT_EQ(SpritePool().m_Sprites.GetCount(), 1);
        EXPECT_EQ(SpritePool().m_Sprites.GetAt(0), s);
        EXPECT_TRUE(s->TestStateFlag(kSpriteFinished));
    }
}


// The pool's sprite stays the pool's when a script clears its Idler flag while it plays: the panel that
// goes lets it go without deleting it.
TEST_F(IdlersOnThePanel, APanelThatGoesGivesTheIdlerBackWhateverItsFlag) {
    SpriteObject* s = AddPoolSprite(7, 10, 10, 0);
    SpritePanel* panel = IdlerPanel();
    panel->Open();
    Clock() += 100000;
    panel->OnIdle(1);
    ASSERT_NE(panel->GetObjects().FindNode(s), nullptr) << "the idler plays on the panel";
    ASSERT_EQ(s->SetBoolProperty(69, 0), 0); // "Idler" cleared by a script
    delete panel;
    ASSERT_EQ(SpritePool().m_Sprites.GetCount(), 1);
    EXPECT_EQ(SpritePool().m_Sprites.GetAt(0), s);
    EXPECT_EQ(s->GetPanel(), nullptr);
}

// Frame pictures that are blocks of memory of their own, counted while they live; the drawing service while
// it lives.
class CountedFrames : public QVCDrawingServices {
public:
    CountedFrames() : m_Previous(SetDrawingServices(this)) {}
    CountedFrames(const CountedFrames&) = delete;
    CountedFrames& operator=(const CountedFrames&) = delete;
    ~CountedFrames() override { SetDrawingServices(m_Previous); }
    void DecodePicture(QVCDibHandle* out, const QVCString&, QVCRect*, u32) override {
        ClearDib(out);
        out->m_Bits = new u8[64]();
        ++m_Live;
    }
    void ClearDib(QVCDibHandle* dib) override {
        if (dib == nullptr) return;
        if (dib->m_Bits != nullptr) --m_Live;
        delete[] static_cast<u8*>(dib->m_Bits);
        dib->Clear();
    }
    u16 IsDibLoaded(const QVCDibHandle* dib) override { return dib != nullptr && dib->m_Bits != nullptr; }
    int m_Live = 0;
    QVCDrawingServices* m_Previous;
};

// An idler whose page closes while it plays is handed back without its frames, as one that finishes, and
// loads them again when it is next lent; one that another panel has taken meanwhile keeps them for it.
TEST_F(IdlersOnThePanel, AnIdlerCutShortByItsPanelGoingKeepsNoFrames) {
    CountedFrames frames;
    SpriteObject* s = AddPoolSprite(7, 10, 10, 0);
    s->m_BaseName = "WALK";
    s->m_FrameCount = 3;
    s->m_LoadRange = QVCPoint(0, -1);
    s->m_Flags |= kSpriteFramed;
    s->m_MsPerFrame = 100000;
    s->m_Start.flags = s->m_Flags;
    s->m_Start.msPerFrame = 100000;
    for (bool takenMeanwhile : {false, true, false}) {
        SCOPED_TRACE(takenMeanwhile);
        SpritePanel* panel = IdlerPanel();
        panel->Open();
        Clock() += 100000;
        panel->OnIdle(1);
        ASSERT_NE(panel->GetObjects().FindNode(s), nullptr) << "the idler plays on the panel";
        EXPECT_EQ(frames.m_Live, 3);
        SpritePanel* other = takenMeanwhile ? IdlerPanel() : nullptr;
        if (other != nullptr) other->Open();
        delete panel;
        ASSERT_TRUE(SpritePool().m_Sprites.Contains(s));
        EXPECT_EQ(frames.m_Live, takenMeanwhile ? 3 : 0);
        EXPECT_EQ(s->m_Frames.empty(), !takenMeanwhile);
        delete other;
    }
    s->ReleaseBitmapNames();
}

} // namespace

namespace {

// Counts the sprites of its kind that were deleted.
class CountedSprite : public SpriteObject {
public:
    ~CountedSprite() override { ++s_Deleted; }
    static int s_Deleted;
};
int CountedSprite::s_Deleted = 0;

TEST(SpritePanelOwnership, APanelDeletesItsOwnIdlerSpritesAndLendsBackThePools) {
    // A sprite of the panel's own record with the idler flag is the panel's; the pool's idler goes back.
    for (bool pools : {false, true}) {
        SCOPED_TRACE(pools ? "the pool's" : "the panel's own");
        CountedSprite::s_Deleted = 0;
        auto* panel = new SpritePanel;
        // The area the pool lends its idlers through; going with the panel, it takes them back.
        auto* area = new ClipRect;
        area->InitObject(panel, ClipRect::ClassName());
        panel->GetObjects().Insert(area);
        auto* sprite = new CountedSprite;
        sprite->InitObject(panel, SpriteObject::ClassName());
        sprite->m_Flags |= kSpriteIdler;
        if (pools) SpritePool().Add(sprite);
        panel->GetObjects().Insert(sprite);
        panel->Sprites().Append(sprite);
        delete panel;
        EXPECT_EQ(CountedSprite::s_Deleted, pools ? 0 : 1);
        if (pools) {
            EXPECT_TRUE(SpritePool().m_Sprites.Contains(sprite));
            SpritePool().Clear();
            EXPECT_EQ(CountedSprite::s_Deleted, 1);
        }
    }
}

} // namespace
