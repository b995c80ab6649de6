/*
 * Checks what a SpriteObject takes from a serialized record and how it then answers numbered
 * properties, dragging, stopping and script calls. The loading tests fill in a SpriteRecord, turn
 * it into bytes with Bytes, wrap those in a QVCStream and pass it to Load, which answers 1 or 0.
 * The property tests take a sprite from AddSprite and set members directly, so members that belong
 * together, such as the frame count and m_Loaded, must be kept in step by hand. The tests that
 * start or stop a sprite compare its start tick with the shared Clock.
 */
#include "foundation/stream.h"
#include "sprite_fixture.h"
#include "script/sprite_services.h"
#include "sprite_writer.h"

namespace {

using spritetest::Clock;
using spritetest::SpriteStage;
using testsupport::RecordWriter;
using testsupport::SpriteBoundaryRecord;
using testsupport::SpriteRecord;

using SpriteRecords = SpriteStage;

// Serializes the record through a RecordWriter and returns the bytes by value, so a test can keep
// them in a local for as long as a stream reads from them, or hand over only part of them.
std::vector<std::uint8_t> Bytes(const SpriteRecord& r) {
    RecordWriter w;
    r.Write(w);
    return w.Data();
}

// The reference record for the loading tests. ReadsEveryFieldInOrder repeats these numbers as its
// expectations, so a change here has to be made there too; other tests copy the record and alter a
// field or two.
SpriteRecord Walker() {
    SpriteRecord r;
    r.m_Object.m_Window = 12;
    r.m_Object.m_Z = 3;
    r.m_Object.m_Right = 40;
    r.m_Object.m_Bottom = 30;
    r.m_FrameCount = 4;
    r.m_BaseName = "walk";
    r.m_LoadFirst = 1;
    r.m_LoadLast = 2;
    r.m_LoadOrder = 2;
    r.m_StartX = 15;
    r.m_StartY = 25;
    // Indexes 2 and 3 are the right and bottom edges. Left and top keep the record's defaults,
    // which the loading test expects to be 0, giving (0, 0, 300, 200).
    r.m_Clip[2] = 300;
    r.m_Clip[3] = 200;
    r.m_Boundary[2] = 320;
    r.m_Boundary[3] = 240;
    r.m_StartFrame = 2;
    r.m_MsPerFrame = 100;
    r.m_Flags = 0x8A;
    r.m_FileType = 1;
    r.m_PathType = 1;
    r.m_LinkType = 2;
    r.m_AtEnd = 1;
    r.m_AtBoundary = 2;
    r.m_WhenHit = 1;
    r.m_State = 0x53;
    r.m_Placement = 1;
    r.m_SpeedX = 100;
    r.m_SpeedY = -50;
    r.m_Loops = 3;
    r.m_EntrySide = 4;
    r.m_HotX = 5;
    r.m_HotY = 6;
    r.m_LinkId = 77;
    r.m_Path = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
    return r;
}

TEST_F(SpriteRecords, ReadsEveryFieldInOrder) {
    const auto bytes = Bytes(Walker());
    QVCStream s(bytes.data(), static_cast<u32>(bytes.size()));
    SpriteObject sprite;
    ASSERT_EQ(sprite.Load(&s, &m_Panel, SpriteObject::ClassName()), 1);
    EXPECT_EQ(sprite.m_FrameCount, 4);
    EXPECT_STREQ(sprite.m_BaseName.GetBuffer(), "walk");
    EXPECT_EQ(sprite.m_LoadRange, QVCPoint(1, 2));
    EXPECT_EQ(sprite.m_LoadOrder, 2);
    EXPECT_EQ(sprite.m_StartPosition, QVCPoint(15, 25));
    // Load also sets up the live values: the position begins as a copy of the start position, and
    // the current frame below as the start frame, 2.
    EXPECT_EQ(sprite.m_Position, QVCPoint(15, 25));
    EXPECT_EQ(sprite.m_ClipTo, QVCRect(0, 0, 300, 200));
    EXPECT_EQ(sprite.m_Boundary, QVCRect(0, 0, 320, 240));
    EXPECT_EQ(sprite.m_StartFrame, 2);
    EXPECT_EQ(sprite.m_CurrentFrame, 2);
    EXPECT_EQ(sprite.m_MsPerFrame, 100);
    EXPECT_EQ(sprite.m_Flags, 0x8Au);
    EXPECT_EQ(sprite.m_FileType, 1);
    EXPECT_EQ(sprite.m_PathType, 1);
    EXPECT_EQ(sprite.m_LinkType, 2);
    EXPECT_EQ(sprite.m_AtEnd, 1);
    EXPECT_EQ(sprite.m_AtBoundary, 2);
    EXPECT_EQ(sprite.m_WhenHit, 1);
    EXPECT_EQ(sprite.m_StateFlags, 0x53u);
    EXPECT_EQ(sprite.m_Placement, 1u);
    EXPECT_EQ(sprite.m_SpeedX, 100);
    EXPECT_EQ(sprite.m_SpeedY, -50);
    EXPECT_EQ(sprite.m_Loops, 3);
    EXPECT_EQ(sprite.m_EntrySide, 4);
    EXPECT_EQ(sprite.m_HotPoint, QVCPoint(5, 6));
    EXPECT_EQ(sprite.m_LinkId, 77);
    EXPECT_EQ(sprite.m_Path.size(), 4u);
    EXPECT_EQ(sprite.m_Region, nullptr);
    // Start copies, but none of the link type; the Z order is the display object's.
    EXPECT_EQ(sprite.m_Start.linkType, 0);
    EXPECT_EQ(sprite.m_Start.speedY, -50);
    EXPECT_EQ(sprite.m_Start.zOrder, 3);
    EXPECT_EQ(sprite.GetHwnd(), 12);
}

TEST_F(SpriteRecords, KeepsABoundaryRegionThatHasRuns) {
    SpriteRecord r = Walker();
    r.m_Region = SpriteBoundaryRecord::Box(0, 0, 50, 50);
    {
        const auto bytes = Bytes(r);
        QVCStream s(bytes.data(), static_cast<u32>(bytes.size()));
        SpriteObject sprite;
        ASSERT_EQ(sprite.Load(&s, &m_Panel, SpriteObject::ClassName()), 1);
        ASSERT_NE(sprite.m_Region, nullptr);
        EXPECT_EQ(sprite.m_Region->m_Outline.size(), 4u);
    }
    // The outline is left in place and only the rows go. A region without rows is dropped on
    // loading, yet the record as a whole is still accepted.
    r.m_Region->m_Rows.clear();
    const auto bytes = Bytes(r);
    QVCStream s(bytes.data(), static_cast<u32>(bytes.size()));
    SpriteObject sprite;
    ASSERT_EQ(sprite.Load(&s, &m_Panel, SpriteObject::ClassName()), 1);
    EXPECT_EQ(sprite.m_Region, nullptr);
}

TEST_F(SpriteRecords, RefusesRecordsCutShortAndOddCounts) {
    const auto bytes = Bytes(Walker());
    // The cut stays below the full size, so each stream lacks at least one byte, beginning with an
    // empty one. Load has to answer 0 for each of them rather than accept a half-read sprite.
    for (size_t cut = 0; cut < bytes.size(); cut += 3) {
        QVCStream s(bytes.data(), static_cast<u32>(cut));
        SpriteObject sprite;
        EXPECT_EQ(sprite.Load(&s, &m_Panel, SpriteObject::ClassName()), 0) << cut;
    }
    SpriteRecord odd = Walker();
    // Odd numbers are corrected, not refused: a count of -5 becomes 0, and a start frame of 900,
    // which no longer names a frame, gives current frame 0. Prepare must still succeed with no
    // frames at all.
    odd.m_FrameCount = -5;
    odd.m_StartFrame = 900;
    const auto oddBytes = Bytes(odd);
    QVCStream s(oddBytes.data(), static_cast<u32>(oddBytes.size()));
    SpriteObject sprite;
    ASSERT_EQ(sprite.Load(&s, &m_Panel, SpriteObject::ClassName()), 1);
    EXPECT_EQ(sprite.m_FrameCount, 0);
    EXPECT_EQ(sprite.m_CurrentFrame, 0);
    EXPECT_EQ(sprite.Prepare(), 1);
}

// Draggable from the record captures the mouse itself, so a release anywhere ends the drag, as it does for
// one made draggable by a script; a stop that restores Draggable restores that too.
TEST_F(SpriteRecords, ADraggableRecordEndsItsDragOnAReleaseAnywhere) {
    for (const bool draggable : {true, false}) {
        SpriteRecord r;
        r.m_Object.m_Window = 9;
        r.m_Object.m_Right = 20;
        r.m_Object.m_Bottom = 20;
        // The two values differ only in bit 0x10, so that bit alone decides whether Load turns on
        // the own-capture style.
        r.m_Flags = draggable ? 0x90 : 0x80;
        r.m_Boundary[2] = 640;
        r.m_Boundary[3] = 480;
        const auto bytes = Bytes(r);
        QVCStream s(bytes.data(), static_cast<u32>(bytes.size()));
        auto* sprite = new SpriteObject;
        ASSERT_EQ(sprite->Load(&s, &m_Panel, SpriteObject::ClassName()), 1);
        EXPECT_EQ(sprite->TestStyle(kStyleOwnCapture), draggable ? 1 : 0) << draggable;
        // This sprite was never put on the panel, so the test still owns it and must delete it.
        // The draggable one is inserted below and is left to the panel.
        if (!draggable) {
            delete sprite;
            continue;
        }
        m_Panel.GetObjects().Insert(sprite);
        m_Panel.Sprites().Append(sprite);
        sprite->SetNotifier(&m_Panel.Sprites().m_Notifier);
        sprite->m_StateFlags |= kSpriteEnabled;
        sprite->Start(Clock());
        // The release point lies far off the 20 by 20 sprite and goes to the panel, not to the
        // sprite. The drag can end only if the panel passes the release on to the object holding
        // the capture.
        const QVCPoint down(5, 5), outside(300, 300);
        ASSERT_EQ(sprite->OnMouseDown(&down), 1);
        ASSERT_TRUE(sprite->TestStateFlag(kSpriteCaptured));
        m_Panel.OnLButtonUp(&outside);
        EXPECT_FALSE(sprite->TestStateFlag(kSpriteCaptured));
        EXPECT_EQ(m_Panel.GetCaptureObject(), nullptr);

        // Flag and style have to change together. Clearing Draggable takes the style away at once,
        // and Stop brings the flag back from the start values, which must bring the style back as
        // well.
        sprite->SetFlag(kSpriteDraggable, 0);
        EXPECT_FALSE(sprite->TestStyle(kStyleOwnCapture));
        sprite->Stop();
        EXPECT_TRUE(sprite->TestFlag(kSpriteDraggable));
        EXPECT_TRUE(sprite->TestStyle(kStyleOwnCapture));
    }
}

TEST(SpriteFrames, NamesFramesByFileType) {
    SpriteObject s;
    s.m_BaseName = "a";
    struct Case {
        i32 fileType, number;
        // The number is written with four digits: 7 is padded to 0007, and 12345 keeps only its
        // last four, 2345. Type 1 puts ~ in front and type 2 puts @; type 0 and the unlisted type
        // 5 add nothing.
        const char* name;
    } cases[] = {{0, 12345, "a2345"}, {1, 7, "~a0007"}, {2, 7, "@a0007"}, {0, 7, "a0007"}, {5, 1, "a0001"}};
    for (const Case& c : cases) {
        s.m_FileType = c.fileType;
        EXPECT_STREQ(s.MakeFrameName(c.number).GetBuffer(), c.name);
    }
}

using SpriteProperties = SpriteStage;

TEST_F(SpriteProperties, IntegerPropertiesCheckTheirRanges) {
    SpriteObject* s = AddSprite(QVCRect(10, 20, 30, 40), 1, false);
    s->m_FrameCount = 4;
    s->m_Loaded.assign(4, 0);
    // Status 0 means taken, 2 out of range and 4 read-only. The rows run in order on one sprite,
    // so a refused value reads back what an earlier row left: start frame 5 is refused and 4 is
    // still there. Frame rates are held as milliseconds per frame, no fewer than 25: a rate of 100
    // would need 10 ms, is held at 25 ms and reads back as 1000 / 25 = 40.
    struct Case {
        u32 id;
        i32 value;
        i16 status;
        i32 readBack;
    } cases[] = {
        {35, 1, 0, 1},      {35, 4, 0, 4},     {35, 0, 2, 4},     {35, 5, 2, 4},    // Start Frame
        {37, 100, 0, 40},   {37, 3, 0, 3},     {37, -1, 2, 3},    {37, 0, 0, 0},    // Frame Rate
        {108, 10, 0, 25},   {108, 40, 0, 40},                                      // milliSecs Per Frame
        {110, 2, 0, 2},     {110, 3, 2, 2},                                        // Load Order
        {76, 5, 4, 10},      {107, 1, 4, 0},                                        // read-only
        {47, 100, 0, 40},   {56, 9, 0, 9},                                         // start copies
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s->SetIntProperty(c.id, c.value), c.status) << c.id << " " << c.value;
        // No row expects -1, so a getter that reports success without writing a value is caught.
        i32 v = -1;
        EXPECT_EQ(s->GetIntProperty(c.id, &v), 0) << c.id;
        EXPECT_EQ(v, c.readBack) << c.id << " " << c.value;
    }
    // This is still the 40 set through property 108. Property 47 was given a rate of 100
    // afterwards but changes only the start copy; had it reached the live value, this would be 25.
    EXPECT_EQ(s->m_MsPerFrame, 40);
    s->SetIntProperty(37, 100);
    EXPECT_EQ(s->m_MsPerFrame, 25);
    s->SetIntProperty(37, 3);
    // The division drops the remainder: 1000 / 3 gives 333 ms, and 1000 / 333 reads back as 3
    // again.
    EXPECT_EQ(s->m_MsPerFrame, 333);
    QVCString file("x");
    EXPECT_EQ(s->SetStringProperty(24, &file), 5);
}

TEST_F(SpriteProperties, PointsAndHotPointAndCurrentFrame) {
    SpriteObject* s = AddSprite(QVCRect(10, 20, 30, 40), 1);
    s->m_FrameCount = 4;
    s->m_Loaded.assign(4, 0);
    const QVCString three("1 2 3 4 5 6");
    // Three points are too few and answer 2, but they are stored all the same, so a caller cannot
    // take this status to mean that the path is unchanged. After the four points below are
    // accepted the path holds 7 entries, not 4.
    EXPECT_EQ(s->SetStringProperty(64, &three), 2);
    EXPECT_EQ(s->m_Path.size(), 3u);
    const QVCString four("1 1 2 2 3 3 4 4");
    EXPECT_EQ(s->SetStringProperty(64, &four), 0);
    EXPECT_EQ(s->m_Path.size(), 7u);

    s->m_Boundary = QVCRect(0, 0, 50, 50);
    // The hot point must lie within the boundary. With a right edge of 50, x = 60 is refused and,
    // unlike the path above, the earlier point is kept.
    const QVCString inside("5, 5"), outside("60, 5");
    EXPECT_EQ(s->SetStringProperty(105, &inside), 0);
    EXPECT_EQ(s->m_HotPoint, QVCPoint(5, 5));
    EXPECT_EQ(s->SetStringProperty(105, &outside), 2);
    EXPECT_EQ(s->m_HotPoint, QVCPoint(5, 5));

    // "Current Frame" wraps one step beyond the last frame when the frames loop.
    s->m_AtEnd = 1;
    // The property counts from 1 while m_CurrentFrame counts from 0. With four frames, 4 is the
    // last one, 5 wraps to index 0 only while m_AtEnd is 1, and 0 is refused.
    EXPECT_EQ(s->SetIntProperty(61, 4), 0);
    EXPECT_EQ(s->SetIntProperty(61, 5), 0);
    EXPECT_EQ(s->m_CurrentFrame, 0);
    s->m_AtEnd = 0;
    EXPECT_EQ(s->SetIntProperty(61, 5), 2);
    EXPECT_EQ(s->SetIntProperty(61, 0), 2);
}

TEST_F(SpriteProperties, EdgesMoveThroughThePlacement) {
    SpriteObject* s = AddSprite(QVCRect(10, 20, 30, 40), 1);
    // Setting an edge moves the sprite and keeps its size. Left = 100 carries the right edge to
    // 120; right = 200 through property 43 then puts the left edge at 200 - 20 = 180.
    EXPECT_EQ(s->SetIntProperty(1, 100), 0);
    EXPECT_EQ(s->GetRect(), QVCRect(100, 20, 120, 40));
    EXPECT_EQ(s->SetIntProperty(43, 200), 0);
    EXPECT_EQ(s->GetRect(), QVCRect(180, 20, 200, 40));
    // Anchored at the bottom right (and so kept by moves), the position is that corner.
    s->m_Placement = 4 | 8;
    // The position is set by hand to the corner that the new placement anchors, (200, 40), so that
    // it agrees with the current rectangle before the next move.
    s->m_Position = QVCPoint(200, 40);
    EXPECT_EQ(s->SetIntProperty(101, 300), 0);
    EXPECT_EQ(s->GetRect().bottom, 300);
    EXPECT_EQ(s->m_Position.y, 300);
    // The top edge is not the anchored one, but the height of 20 is still kept: top 100 gives
    // bottom 120, and the horizontal edges stay at 180 and 200.
    EXPECT_EQ(s->SetIntProperty(2, 100), 0);
    EXPECT_EQ(s->GetRect(), QVCRect(180, 100, 200, 120));
    i32 right = 0;
    s->GetIntProperty(43, &right);
    EXPECT_EQ(right, 200);
}

TEST_F(SpriteProperties, StoppingRestoresTheStartValues) {
    SpriteObject* s = AddSprite(QVCRect(10, 20, 30, 40), 1);
    // Only the start copy gets 7; the live speed, link type and position are then moved away from
    // their start values. Stopping must bring all three back, with the link type returning to 0.
    s->m_Start.speedX = 7;
    s->m_LinkType = 3;
    s->SetIntProperty(44, 90);
    s->MoveTo(200, 200, 0);
    s->SetBoolProperty(75, 0); // Enabled off stops the sprite
    EXPECT_EQ(s->m_SpeedX, 7);
    EXPECT_EQ(s->m_LinkType, 0);
    EXPECT_EQ(s->m_Position, QVCPoint(10, 20));
    EXPECT_TRUE(s->TestStateFlag(kSpriteFinished));
    EXPECT_FALSE(s->TestStateFlag(kSpriteRunning));
    EXPECT_FALSE(s->IsVisible());
    // Started again it runs from the start.
    s->SetBoolProperty(75, 1);
    EXPECT_TRUE(s->TestStateFlag(kSpriteRunning));
    EXPECT_FALSE(s->TestStateFlag(kSpriteFinished));
    EXPECT_EQ(s->m_StartTick, Clock());
}

} // namespace

namespace {

using SpriteScripting = spritetest::SpriteStage;

TEST_F(SpriteScripting, TheScriptsReachTheSprites) {
    SpriteObject* s = AddSprite(QVCRect(10, 20, 30, 40), 5);
    QVCDisplayObject plain;
    // This has to come before the installation: until then the script side recognizes no sprite,
    // not even a real one.
    EXPECT_FALSE(ScriptSprites().IsSprite(s));
    InstallSpriteScriptServices();
    QVCScriptSprites& sprites = ScriptSprites();
    EXPECT_TRUE(sprites.IsSprite(s));
    EXPECT_FALSE(sprites.IsSprite(&plain));
    sprites.MoveTo(s, QVCPoint(50, 60));
    EXPECT_EQ(sprites.GetPosition(s), QVCPoint(50, 60));
    // Scripts see frame numbers counted from 1, so a sprite still on its first frame answers 1.
    EXPECT_EQ(sprites.GetCurrentFrame(s), 1);
    EXPECT_TRUE(sprites.IsSpritePanel(&m_Panel));
    EXPECT_EQ(sprites.GetHandlers(s), &s->Handlers());
    // The services are shared by the whole process. Taking them out again lets the check at the
    // top of this test hold when the test is repeated.
    SetScriptSprites(nullptr);
}

} // namespace

namespace {

using SpritePropertyInfo = spritetest::SpriteStage;

// Each property answers its kind; those a sprite shares with other display objects keep their labels.
TEST_F(SpritePropertyInfo, KindsAndLabels) {
    SpriteObject* s = AddSprite(QVCRect(0, 0, 10, 10));
    // Where a label is shared it is the property number plus 1299: 24 gives 1323 and 1 gives 1300.
    // A label of 0 means that the property has none.
    const struct {
        u32 id, kind, label;
    } cases[] = {
        {24, kPropertyString, 1323}, {25, kPropertyMethod, 1324}, {26, kPropertyBool, 1325},
        {30, kPropertyBool, 1329},   {35, kPropertyInt, 0},       {57, kPropertyString, 0},
        {59, kPropertyBool, 0},      {62, kPropertyString, 0},    {77, kPropertyMethod, 0},
        {105, kPropertyString, 0},   {110, kPropertyInt, 0},      {1, kPropertyInt, 1300},
    };
    for (const auto& c : cases) {
        // The 99 matches no row, so a call that leaves the label unwritten fails even where 0 is
        // expected.
        u32 label = 99;
        EXPECT_EQ(s->GetPropertyInfo(c.id, &label), c.kind) << c.id;
        EXPECT_EQ(label, c.label) << c.id;
    }
}

} // namespace

namespace {

using SpriteEnabling = spritetest::SpriteStage;

// A sprite whose start values hold Enabled, as a record may give them: disabling stops it and it stays
// disabled, so that enabling it again starts it anew.
TEST_F(SpriteEnabling, ASpriteEnabledByItsStartValuesStaysDisabledWhenDisabled) {
    SpriteObject* s = AddSprite(QVCRect(10, 20, 30, 40), 1);
    // Stopping copies the start state back, which would set Enabled again. The property must
    // therefore read 0 after the stop, not merely before it.
    s->m_Start.stateFlags |= kSpriteEnabled;
    ASSERT_EQ(s->SetBoolProperty(75, 0), 0);
    u16 enabled = 1;
    ASSERT_EQ(s->GetBoolProperty(75, &enabled), 0);
    EXPECT_EQ(enabled, 0);
    EXPECT_FALSE(s->TestStateFlag(kSpriteRunning));
    EXPECT_TRUE(s->TestStateFlag(kSpriteFinished));
    // Moves the clock on so that the start tick checked below can only come from the second start,
    // not from the one before.
    Clock() += 500;
    ASSERT_EQ(s->SetBoolProperty(75, 1), 0);
    EXPECT_TRUE(s->TestStateFlag(kSpriteRunning));
    EXPECT_EQ(s->m_StartTick, Clock());
}

} // namespace

namespace {

using SpriteExtremes = spritetest::SpriteStage;

// Rectangles and offsets at the ends of the 32-bit range, as damaged records give them: the record's edges
// are held within the edge limit when read, and sizes and places from them and the start offsets saturate
// instead of overflowing.
TEST_F(SpriteExtremes, SizesAndPlacesFromExtremeRecordsSaturate) {
    constexpr std::int32_t kMin = INT32_MIN, kMax = INT32_MAX;
    // Top and bottom are held at minus and plus kEdgeLimit, so the height is twice the limit.
    // Added to a start y of kMin it does not overflow.
    constexpr std::int32_t kTall = kMin + 2 * kEdgeLimit; // the start y plus the held height
    constexpr std::int32_t kWide = kMax - kEdgeLimit;
    // With placement 3 the start point is the top left corner: left is kMax, and adding the width
    // saturates right at kMax too. With placement 0 it is the bottom right: left is kMax -
    // kEdgeLimit, and top saturates at kMin. In the last row right lies left of left, and the
    // negative width is kept, so the placed right edge is kWide, smaller than left.
    const struct {
        std::int32_t left, right;
        std::uint16_t placement;
        QVCRect placed;
    } cases[] = {
        {kMin, 0, 3, QVCRect(kMax, kMin, kMax, kTall)},
        {kMin, kMax, 3, QVCRect(kMax, kMin, kMax, kTall)},
        {kMin, 0, 0, QVCRect(kWide, kMin, kMax, kMin)},
        {0, kMin, 3, QVCRect(kMax, kMin, kWide, kTall)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        SpriteRecord r;
        r.m_Object.m_Left = c.left;
        r.m_Object.m_Right = c.right;
        r.m_Object.m_Top = kMin;
        r.m_Object.m_Bottom = kMax;
        r.m_Placement = static_cast<std::int16_t>(c.placement);
        r.m_StartX = kMax;
        r.m_StartY = kMin;
        const std::vector<std::uint8_t> bytes = Bytes(r);
        QVCStream s(bytes.data(), static_cast<u32>(bytes.size()));
        SpriteObject sprite;
        ASSERT_EQ(sprite.Load(&s, &m_Panel, SpriteObject::ClassName()), 1);
        sprite.ShowCurrentFrame();
        EXPECT_EQ(sprite.GetRect(), c.placed);
        sprite.SetNotifier(&m_Panel.Sprites().m_Notifier);
        sprite.m_StateFlags |= kSpriteEnabled;
        sprite.Start(Clock());
        EXPECT_EQ(sprite.SetIntProperty(43, kMin), 0);
        EXPECT_EQ(sprite.SetIntProperty(101, kMax), 0);
        const QVCPoint mouse(kMax, kMin);
        // From here on no resulting position is checked. The calls send the extreme coordinates
        // through hit testing, dragging, clicking and a change of start position, where sums and
        // differences could overflow.
        m_Panel.OnMouseMove(&mouse);
        sprite.m_Flags |= kSpriteDraggable;
        sprite.OnMouseDown(&mouse);
        sprite.OnMouseMove(&mouse);
        sprite.OnClick(&mouse, 0);
        sprite.SetStartPosition(QVCPoint(kMin, kMax));
        // The sprite is a local that ends with this pass while the panel lives on, so the panel's
        // list must not keep a pointer to it.
        m_Panel.Sprites().Remove(&sprite);
    }
}

} // namespace

namespace {

using SpriteFrameRanges = spritetest::SpriteStage;

// Frame numbers from records and scripts at the ends of the 32-bit range name no frame outside the sprite's.
TEST_F(SpriteFrameRanges, NumbersAtTheEndsOfTheRangeStayWithinTheFrames) {
    SpriteObject* s = AddSprite(QVCRect(10, 20, 30, 40), 1, false);
    s->m_FrameCount = 3;
    s->m_Loaded.assign(3, 1); // loaded: nothing is read
    s->m_Frames.resize(3);
    for (i32 n : {INT32_MIN, INT32_MAX, -1}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(s->LoadSpriteFrames(n, n), 1);
        EXPECT_EQ(s->UnloadSpriteFrames(INT32_MIN, n), 1);
        // All three frames are let go for each n, even when both ends of the range are INT32_MIN.
        // The marks are therefore set again at the end of the pass, so that the next load finds
        // nothing to read.
        EXPECT_EQ(s->m_Loaded, std::vector<u16>(3, 0));
        EXPECT_EQ(s->SetCurrentFrame(n), 0);
        s->m_Loaded.assign(3, 1);
    }
    // The number counts from 1, so 3 is the last of three frames and gives index 2. It shows that
    // the refusals above did not come from a sprite that takes no number.
    EXPECT_EQ(s->SetCurrentFrame(3), 1);
    EXPECT_EQ(s->m_CurrentFrame, 2);
}

} // namespace
