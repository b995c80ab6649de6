/*
 * Runs the numbered built-in functions of scripts, the event blocks attached to sprites and the
 * linking of sprites. A call to a built-in usually starts as a function record, which ReadContext
 * loads into the context, and goes through Evaluate, so the postfix evaluator takes part as well.
 * The event tests put fake sprites behind the sprite interface and fire events at handler lists
 * whose blocks count their runs in global variables. The seed, settings, sprite interface, tick
 * source and history query are shared by the process, so whatever a test replaces has to be put
 * back.
 */
#include "script_fixture.h"

#include "foundation/settings.h"
#include "script/script_host.h"
#include "script/sprite_object.h"

#include <filesystem>
#include <set>
#include <string>

namespace scripttest {
namespace {

using A = ArgRecord;
using testsupport::FunctionRecord;
using testsupport::ScopeRecord;

VariableRecord TextVariable(std::int16_t name) {
    VariableRecord v;
    v.m_Name = name;
    v.m_Type = 3;
    v.m_Strings = {""};
    return v;
}

// A function without a body bound to a built-in, with parameters of the given variables.
FunctionRecord Builtin(std::int16_t id, std::vector<VariableRecord> parameters) {
    FunctionRecord f;
    f.m_Id = id;
    f.m_ParameterCount = static_cast<std::int16_t>(parameters.size());
    // The parameters form one scope. They are moved out here, so the count above has to be taken
    // first.
    f.m_Parameters = {ScopeRecord{std::move(parameters), {}}};
    return f;
}

// Keeps changes to the random seed and the program settings from leaking between tests. Both are
// reached through references to shared objects, so a test assigns to them directly and TearDown
// assigns the saved copies back.
class BuiltinTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        m_Seed = RandomSeed();
        m_SavedSettings = GetProgramSettings();
    }
    void TearDown() override {
        RandomSeed() = m_Seed;
        GetProgramSettings() = m_SavedSettings;
        ScriptTest::TearDown();
    }
    // The draw built-in bound to id 2, and a target array 40 of the size; the reference that names the target:
    // an object reference with name 40 binds to the variable.
    A ReadDrawContext(std::int16_t size) {
        // The values and the dimension both come from size: with 8 the record has eight zeros and
        // the dimension {8}. A draw starts at 1, so an element that was not filled stands out as
        // 0.
        VariableRecord target = NumberVariable(40, std::vector<std::int32_t>(static_cast<std::size_t>(size), 0), {size});
        VariableRecord object;
        object.m_Name = 2;
        object.m_Type = 6;
        // An object parameter that names nothing yet. The tests pass the same -1 and 0xFFFFFFFF to
        // FindVariable for a global variable.
        object.m_ObjectIds = {0};
        object.m_PanelIds = {-1};
        object.m_PageIds = {0xFFFFFFFFu};
        // The parameters follow the order of the call: the target array, how many numbers to draw,
        // and the upper end of the range.
        FunctionRecord draw = Builtin(2, {object, NumberVariable(3, {0}), NumberVariable(4, {0})});
        EXPECT_TRUE(ReadContext({{target}, {}, {draw}, {{2, 2}}}));
        A targetRef;
        targetRef.m_Kind = 3;
        targetRef.m_Type = 6;
        targetRef.m_Name = 40;
        return targetRef;
    }

    u32 m_Seed = 0;
    QVCSettings m_SavedSettings;
};

TEST_F(BuiltinTest, RandomNumbersFollowTheGenerator) {
    // Multiplying cannot leave 0: the seed stays 0, so every draw gives the lowest result, 1.
    RandomSeed() = 0;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(RandomInRange(1000), 1u);
    RandomSeed() = 1;
    // The seed is multiplied by 16807 first, and the number is then taken from bits 8 to 23 of the
    // new seed: 16807 >> 8 is 65, 65 * 6 = 390, 390 >> 16 is 0, and adding 1 gives 1.
    EXPECT_EQ(RandomInRange(6), 1u);
    EXPECT_EQ(RandomSeed(), 16807u);
    // The product wraps at 32 bits. The seed becomes 282475249, its middle bits give 54842, and
    // 54842 * 0xFFFFFFFF wraps to 2^32 - 54842; shifted down by 16 that is 65535, so the expected
    // result is 65536.
    EXPECT_EQ(RandomInRange(0xFFFFFFFFu), ((((16807u * 16807u) >> 8) & 0xFFFFu) * 0xFFFFFFFFu >> 16) + 1);
}

// A range of 0 or less gives 1 without touching the generator, while a range of 1 gives 1 but uses
// up a draw. The result cannot tell the two apart, so the seed is checked too: it stays 77 for 0
// and -5 and becomes 77 * 16807 for 1.
TEST_F(BuiltinTest, RandomBuiltinAdvancesTheSeedOnlyForPositiveRanges) {
    ASSERT_TRUE(ReadContext({{}, {}, {Builtin(1, {NumberVariable(1, {0})})}, {{1, 1}}}));
    for (const std::int32_t n : {0, -5, 1}) {
        RandomSeed() = 77;
        // Each 18 takes the next argument record, and 23 calls the function whose id stands in the
        // third list. A call therefore has one 18 for each parameter, then 23.
        const QVCArg r = Evaluate({{18, 23}, {A::Number(n)}, {1}});
        EXPECT_EQ(r.m_Number, 1) << n;
        EXPECT_EQ(RandomSeed(), n == 1 ? 77u * 16807u : 77u) << n;
    }
}

// The numbers arrive in the target array and not as a result, so the test reads variable 40
// afterwards. Finding all of 1 to 8 in eight elements shows that no number came twice and that no
// element was left out.
TEST_F(BuiltinTest, DistinctDrawsArePermutations) {
    const A targetRef = ReadDrawContext(8);
    // Asking for 50 numbers with an array and a range of 8 still succeeds, and the array again
    // holds each of 1 to 8 once.
    for (const std::int32_t m : {8, 50}) {
        RandomSeed() = 12345;
        u16 ok = 0;
        Evaluate({{18, 18, 18, 23}, {targetRef, A::Number(m), A::Number(8)}, {2}}, nullptr, &ok);
        EXPECT_EQ(ok, 1);
        std::set<i32> drawn;
        QVCVariable* v = m_Context->FindVariable(40, -1, 0xFFFFFFFFu);
        for (i32 i = 1; i <= 8; ++i) drawn.insert(v->GetNumberAt({i}));
        EXPECT_EQ(drawn, (std::set<i32>{1, 2, 3, 4, 5, 6, 7, 8})) << m;
    }
    // A huge range draws without a pool of its size.
    u16 ok = 0;
    Evaluate({{18, 18, 18, 23}, {targetRef, A::Number(8), A::Number(0x7FFFFFFF)}, {2}}, nullptr, &ok);
    EXPECT_EQ(ok, 1);
}

// Every draw is a step of the budget: a block that draws more than its budget allows stops.
TEST_F(BuiltinTest, DistinctDrawsTakeTheirStepsFromTheBudget) {
    const A targetRef = ReadDrawContext(30000);
    BlockRecord record;
    record.m_Code = {7, 0};
    record.m_Statements = {{{18, 18, 18, 23}, {targetRef, A::Number(30000), A::Number(30000)}, {2}}};
    auto block = LoadBlock(record);
    {
        // 10000 steps cannot cover 30000 draws, so the run fails. The inner braces end this limit
        // before the next one is set.
        StepLimit limit(10000);
        EXPECT_EQ(block->Run(nullptr), 0);
    }
    // The draws leave 10 steps for the rest of the block, so this run passes only if a draw costs
    // no more than one step and the steps of the failed run are not counted again.
    StepLimit limit(30010);
    EXPECT_EQ(block->Run(nullptr), 1);
    QVCVariable* v = m_Context->FindVariable(40, -1, 0xFFFFFFFFu);
    std::set<i32> drawn;
    for (i32 i = 1; i <= 30000; ++i) drawn.insert(v->GetNumberAt({i}));
    // 30000 different values with 1 as the smallest and 30000 as the largest leave no gap, so the
    // three checks together show a full permutation.
    EXPECT_EQ(drawn.size(), 30000u);
    EXPECT_EQ(*drawn.begin(), 1);
    EXPECT_EQ(*drawn.rbegin(), 30000);
}

// Built-ins 6 and 7 read a number and a text, 8 and 9 write them. The third argument is the
// default for a read and the value for a write, which lets one helper make all four kinds of call.
TEST_F(BuiltinTest, SettingsBuiltinsUseTheIniFileInTheProgramFolder) {
    // The second argument 1 selects ini files, as 0 in the next test selects the registry. The
    // values go to the file named in each call, not to program.ini.
    GetProgramSettings() = QVCSettings("Scripts", 1, m_Exe.Path("program.ini").c_str());
    ASSERT_FALSE(GetProgramSettings().UsesRegistry());
    const std::vector<VariableRecord> numberArgs = {TextVariable(1), TextVariable(2), NumberVariable(3, {0}),
                                                    TextVariable(4)};
    const std::vector<VariableRecord> textArgs = {TextVariable(1), TextVariable(2), TextVariable(3), TextVariable(4)};
    ASSERT_TRUE(ReadContext({{}, {},
                             {Builtin(6, numberArgs), Builtin(7, textArgs), Builtin(8, numberArgs), Builtin(9, textArgs)},
                             {{6, 6}, {7, 7}, {8, 8}, {9, 9}}}));
    auto call = [this](std::int16_t id, A value, const char* file) {
        return Evaluate({{18, 18, 18, 18, 23}, {A::Text("Game"), A::Text("Best"), value, A::Text(file)}, {id}});
    };
    call(8, A::Number(-17), "scores.ini");
    EXPECT_TRUE(std::filesystem::exists(m_Exe.HostPath("scores.ini")));
    EXPECT_EQ(call(6, A::Number(3), "scores.ini").m_Number, -17);
    // Nothing was written to other.ini, so the default comes back: an entry in one file does not
    // show through in another.
    EXPECT_EQ(call(6, A::Number(3), "other.ini").m_Number, 3);
    // The entry that held -17 now takes a text, so an entry has no fixed type.
    call(9, A::Text("Ada"), "scores.ini");
    EXPECT_STREQ(call(7, A::Text("none"), "scores.ini").m_String.GetBuffer(), "Ada");
    // Names that leave the program folder are refused.
    for (const char* file : {"..\\escape.ini", "sub\\x.ini", "C:x.ini", "", ".."}) {
        // A refused write is noticed only through the read after it, which gives the default; had
        // both reached a file, the text would be Ada.
        call(9, A::Text("Ada"), file);
        EXPECT_STREQ(call(7, A::Text("none"), file).m_String.GetBuffer(), "none") << file;
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(m_Exe.Folder()).parent_path() / "escape.ini"));
}

// With the registry the file argument has no effect: the write names a path outside the program
// folder and the read an empty one, yet both reach the same entry. The default 0 differs from the
// 4 written, so a lost value would show.
TEST_F(BuiltinTest, SettingsBuiltinsUseTheRegistryWhenTheStoreDoes) {
    GetProgramSettings() = QVCSettings("Scripts", 0, "");
    ASSERT_TRUE(GetProgramSettings().UsesRegistry());
    const std::vector<VariableRecord> numberArgs = {TextVariable(1), TextVariable(2), NumberVariable(3, {0}),
                                                    TextVariable(4)};
    ASSERT_TRUE(ReadContext({{}, {}, {Builtin(6, numberArgs), Builtin(8, numberArgs)}, {{6, 6}, {8, 8}}}));
    Evaluate({{18, 18, 18, 18, 23}, {A::Text("Game"), A::Text("Level"), A::Number(4), A::Text("..\\unused")}, {8}});
    const QVCArg level =
        Evaluate({{18, 18, 18, 18, 23}, {A::Text("Game"), A::Text("Level"), A::Number(0), A::Text("")}, {6}});
    EXPECT_EQ(level.m_Number, 4);
}

// The query is a plain function pointer without a context argument, so its answer has to live at
// namespace scope.
u16 g_HistoryEmpty = 1;
u16 HistoryEmpty() { return g_HistoryEmpty; }

TEST_F(BuiltinTest, TheHistoryBuiltinAsksTheTitle) {
    ASSERT_TRUE(ReadContext({{}, {}, {Builtin(12, {})}, {{12, 12}}}));
    SetHistoryEmptyQuery(&HistoryEmpty);
    for (const u16 empty : {1, 0}) {
        g_HistoryEmpty = empty;
        EXPECT_EQ(Evaluate({{23}, {}, {12}}).m_Number, empty);
    }
    // The query is held outside the fixture, so it is taken out here before other tests run.
    SetHistoryEmptyQuery(nullptr);
    QVCVariableList none;
    EXPECT_EQ(CallBuiltinFunction(13, none, nullptr), 0);
    EXPECT_EQ(CallBuiltinFunction(0, none, nullptr), 0);
}

// ---------------------------------------------------------------------------------------------------------
// Event blocks

class FakeSprites : public QVCScriptSprites {
public:
    bool IsSprite(QVCDisplayObject* object) override { return m_Sprites.count(object) != 0; }
    QVCPoint GetHotPoint(QVCDisplayObject*) override { return m_HotPoint; }
    bool IsCaptured(QVCDisplayObject*) override { return m_Captured; }
    QVCPoint GetDragOffset(QVCDisplayObject*) override { return m_Drag; }
    i32 GetCurrentFrame(QVCDisplayObject*) override { return m_Frame; }
    // A fixed start lets a test choose the elapsed time through g_Now alone.
    u32 GetStartTick(QVCDisplayObject*) override { return 1000; }
    i32 GetLoopCounter(QVCDisplayObject*) override { return m_Loops; }
    // A sprite without an entry gives null, not an empty list. A collision reaches the blocks of
    // the other sprite this way.
    QVCScriptHandlerList* GetHandlers(QVCDisplayObject* sprite) override {
        auto it = m_Handlers.find(sprite);
        return it == m_Handlers.end() ? nullptr : it->second;
    }
    std::set<QVCDisplayObject*> m_Sprites;
    std::map<QVCDisplayObject*, QVCScriptHandlerList*> m_Handlers;
    // (-1, -1) stands for no hot point, which lets the drag offset of a captured sprite decide a
    // region hit.
    QVCPoint m_HotPoint{-1, -1};
    bool m_Captured = false;
    QVCPoint m_Drag;
    i32 m_Frame = 0, m_Loops = 0;
};

u32 g_Now = 0;
u32 Now() { return g_Now; }

// Holds two sprites on one panel and a handler list for each. The tests fire the list of m_Sprite
// directly, while that of m_Other is reached through FakeSprites::GetHandlers. Global variables 1
// and 2 start at 0 and count the runs of blocks.
class EventTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        ASSERT_TRUE(ReadContext({{NumberVariable(1, {0}), NumberVariable(2, {0})}, {}, {}, {}}));
        OpenPage& page = AddPage(5);
        QVCPanelObject* panel = page.AddPanel(1);
        m_Sprite = OpenPage::AddObject(panel, 1);
        m_Other = OpenPage::AddObject(panel, 2);
        m_Sprites.m_Sprites = {m_Sprite, m_Other};
        m_Sprites.m_Handlers[m_Other] = &m_OtherHandlers;
        m_Previous = SetScriptSprites(&m_Sprites);
        SetScriptTickSource(&Now);
    }
    void TearDown() override {
        // m_Sprites is a member of this fixture, so the process has to stop pointing at it before
        // it goes. The lists are emptied while the context that their blocks count in still
        // exists.
        SetScriptSprites(m_Previous);
        SetScriptTickSource(nullptr);
        m_Handlers.RemoveAll();
        m_OtherHandlers.RemoveAll();
        ScriptTest::TearDown();
    }
    // A block of the event that counts its runs in global variable counter.
    QVCScriptBlock* AddBlock(QVCScriptHandlerList& list, std::int16_t event, std::int16_t flags = 0,
                             std::int16_t parameter = 0, std::int16_t counter = 1) {
        BlockRecord record;
        record.m_Id = event;
        record.m_Flags = flags;
        record.m_Parameter = parameter;
        record.m_Left = 0, record.m_Top = 0, record.m_Right = 10, record.m_Bottom = 10;
        record.m_Code = {4, 0};
        // The first expression is the target and the second the value: {18, 18, 7} puts the
        // counter and 1 on the stack and adds them.
        record.m_Assignments = {{{{18}, {A::Name(counter)}, {}}, {{18, 18, 7}, {A::Name(counter), A::Number(1)}, {}}}};
        // The list takes the block over from the unique_ptr. The returned pointer is good only
        // while the list keeps the block.
        QVCScriptBlock* block = LoadBlock(record).release();
        EXPECT_TRUE(list.Add(block));
        return block;
    }
    i32 Count(i32 counter = 1) { return m_Context->FindVariable(counter, -1, 0xFFFFFFFFu)->GetNumberAt({}); }
    // The sprite becomes a 4 by 4 square with its top left corner at x, y. At 8 it reaches 12 and
    // so crosses the edge of the blocks' region at 10.
    void Place(QVCDisplayObject* sprite, i32 x, i32 y) { sprite->SetRect(QVCRect(x, y, x + 4, y + 4)); }

    FakeSprites m_Sprites;
    QVCScriptSprites* m_Previous = nullptr;
    FakeObject* m_Sprite = nullptr;
    FakeObject* m_Other = nullptr;
    QVCScriptHandlerList m_Handlers;
    QVCScriptHandlerList m_OtherHandlers;
};

// Both events are fired at every position, but the counts move only when the sprite changes sides.
// Over 50, 2, 3, 50, 51, 4 the entries come at 2 and 4 and the exits at both 50s: the first look
// outside already counts as an exit, although the sprite has not been inside.
TEST_F(EventTest, EnteringARegionRunsOnceUntilTheSpriteLeavesIt) {
    AddBlock(m_Handlers, kEventEnterRegion);
    AddBlock(m_Handlers, kEventExitRegion, 0, 0, 2);
    const struct {
        i32 x;
        i32 enters, exits;
    } steps[] = {{50, 0, 1}, {2, 1, 1}, {3, 1, 1}, {50, 1, 2}, {51, 1, 2}, {4, 2, 2}};
    for (const auto& step : steps) {
        Place(m_Sprite, step.x, step.x);
        m_Handlers.FireScriptEvent(kEventEnterRegion, m_Sprite, 0, nullptr);
        m_Handlers.FireScriptEvent(kEventExitRegion, m_Sprite, 0, nullptr);
        EXPECT_EQ(Count(1), step.enters) << step.x;
        EXPECT_EQ(Count(2), step.exits) << step.x;
    }
}

TEST_F(EventTest, RegionHitsUseTheHotPointThenTheDragOffset) {
    AddBlock(m_Handlers, kEventEnterRegion);
    Place(m_Sprite, 8, 8); // the rect meets the region
    m_Sprites.m_HotPoint = QVCPoint(3, 3);
    // The hot point is relative to the sprite: 8 + 3 = 11 lies outside the region, so the event
    // does not run although the rects meet. Taken as a position of its own, (3, 3) would have hit.
    EXPECT_EQ(m_Handlers.FireScriptEvent(kEventEnterRegion, m_Sprite, 0, nullptr), 0);
    m_Sprites.m_HotPoint = QVCPoint(-1, -1);
    m_Sprites.m_Captured = true;
    m_Sprites.m_Drag = QVCPoint(1, 1);
    // The drag offset is added to the sprite's position too: 8 + 1 = 9 is inside.
    EXPECT_EQ(m_Handlers.FireScriptEvent(kEventEnterRegion, m_Sprite, 0, nullptr), 1);
    EXPECT_EQ(m_Handlers.FireScriptEvent(kEventEnterRegion, m_Other, 0, nullptr), 0);
    m_Sprites.m_Sprites.clear();
    EXPECT_EQ(m_Handlers.FireScriptEvent(kEventEnterRegion, m_Sprite, 0, nullptr), 0) << "not a sprite";
}

// The flags of a collision block name the sides it answers to. One call serves both lists: the
// sprite's own blocks are matched with the side as given, those of the other sprite with the
// opposite side, 1 against 4 and 2 against 8.
TEST_F(EventTest, CollisionsFireOnTheOtherSpriteWithMirroredSides) {
    AddBlock(m_Handlers, kEventCollision, 2);
    AddBlock(m_OtherHandlers, kEventCollision, 4, 0, 2);
    // The result speaks only for the sprite's own list: it is 0 although the block of the other
    // sprite runs.
    EXPECT_EQ(m_Handlers.FireScriptEvent(kEventCollision, m_Sprite, 1, m_Other), 0);
    EXPECT_EQ(Count(1), 0);
    EXPECT_EQ(Count(2), 1) << "side 1 mirrors to side 4";
    EXPECT_EQ(m_Handlers.FireScriptEvent(kEventCollision, m_Sprite, 2, m_Other), 1);
    EXPECT_EQ(Count(1), 1);
    EXPECT_EQ(Count(2), 1) << "side 2 mirrors to side 8";
}

// The fourth argument of AddBlock is the frame, the loop count or the seconds that a block is
// matched with; the boundary block is matched through its flags.
TEST_F(EventTest, FrameLoopBoundaryAndTimeEvents) {
    AddBlock(m_Handlers, kEventFrame, 0, 3);
    AddBlock(m_Handlers, kEventLoop, 0, 2);
    AddBlock(m_Handlers, kEventBoundary, 8);
    m_Sprites.m_Frame = 2;
    EXPECT_EQ(m_Handlers.FireScriptEvent(kEventFrame, m_Sprite, 0, nullptr), 0);
    m_Sprites.m_Frame = 3;
    EXPECT_EQ(m_Handlers.FireScriptEvent(kEventFrame, m_Sprite, 0, nullptr), 1);
    m_Sprites.m_Loops = 2;
    EXPECT_EQ(m_Handlers.FireScriptEvent(kEventLoop, m_Sprite, 0, nullptr), 1);
    // Sides combine as bits: 4 does not contain the block's 8, while 12 does.
    EXPECT_EQ(m_Handlers.FireScriptEvent(kEventBoundary, m_Sprite, 4, nullptr), 0);
    EXPECT_EQ(m_Handlers.FireScriptEvent(kEventBoundary, m_Sprite, 12, nullptr), 1);
    // The time event runs while its seconds are not yet past, once.
    QVCScriptBlock* timed = AddBlock(m_Handlers, kEventTime, 0, 5);
    g_Now = 1000;
    // No time has passed since the start tick of 1000, so the block runs. The mark it leaves in
    // its flags stops the second call.
    EXPECT_EQ(m_Handlers.FireScriptEvent(kEventTime, m_Sprite, 0, nullptr), 1);
    EXPECT_NE(timed->m_Flags & kBlockTimeFired, 0);
    EXPECT_EQ(m_Handlers.FireScriptEvent(kEventTime, m_Sprite, 0, nullptr), 0);
    // With the mark gone only the time can stop the block: 7000 - 1000 = 6000 ticks, past its five
    // seconds.
    timed->m_Flags = 0;
    g_Now = 7000;
    EXPECT_EQ(m_Handlers.FireScriptEvent(kEventTime, m_Sprite, 0, nullptr), 0);
    EXPECT_EQ(m_Handlers.FireScriptEvent(kEventEnterRegion, m_Sprite, 0, nullptr), 0) << "no block of the event";
    QVCScriptBlock outside;
    // The list does not take 18 as an event. A refused block stays with its caller, which matters
    // here because this one lives on the stack.
    outside.m_Id = 18;
    EXPECT_FALSE(m_Handlers.Add(&outside));
}

// A button release runs the sprite's "On L ButtonUp()" blocks only while the sprite is active and running.
TEST_F(EventTest, TheButtonUpEventIsForActiveRunningSprites) {
    SpriteObject sprite;
    AddBlock(sprite.Handlers(), 5);
    // kSpriteActive is not set here: the first case clears nothing and expects a run, so it relies
    // on a new sprite being active already.
    sprite.m_StateFlags |= kSpriteEnabled | kSpriteRunning;
    const QVCPoint at(1, 1);
    const struct {
        u32 clear;
        i32 runs;
    } cases[] = {{0, 1}, {kSpriteRunning, 0}, {kSpriteActive, 0}};
    for (const auto& c : cases) {
        const u32 flags = sprite.m_StateFlags;
        sprite.m_StateFlags &= ~c.clear;
        const i32 before = Count();
        // OnClick gives 1 whether or not a block runs, so only the counter tells the cases apart.
        EXPECT_EQ(sprite.OnClick(&at, 0), 1);
        EXPECT_EQ(Count() - before, c.runs) << c.clear;
        sprite.m_StateFlags = flags;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Linking sprites

class LinkRecorder : public QVCScriptSprites {
public:
    bool IsSprite(QVCDisplayObject* object) override { return object != nullptr && object != m_NotSprite; }
    void AddFollower(QVCDisplayObject* leader, i32 followerId, i32 link) override {
        m_Calls.push_back({"follow", leader, followerId, link});
    }
    void SetLeader(QVCDisplayObject* follower, i32 leaderId, i32 link) override {
        m_Calls.push_back({"lead", follower, leaderId, link});
    }
    struct Call {
        std::string what;
        QVCDisplayObject* sprite;
        i32 id, link;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> m_Calls;
    QVCDisplayObject* m_NotSprite = nullptr;
};

// The third argument chooses the direction. When true, the first sprite gets a follower, named by
// the handle number of the second: {a, 42, 1}. When false, the second sprite is told its leader by
// the handle number of the first: {b, 41, 0}.
TEST_F(BuiltinTest, TheLinkBuiltinNamesPartnersByTheirHandleNumbers) {
    OpenPage& page = AddPage(5);
    QVCPanelObject* panel = page.AddPanel(1);
    // Object ids and handle numbers differ, as in title data.
    FakeObject* a = OpenPage::AddObject(panel, 1);
    FakeObject* b = OpenPage::AddObject(panel, 2);
    u32 hwnd = 41;
    a->SetHwnd(&hwnd);
    hwnd = 42;
    b->SetHwnd(&hwnd);
    VariableRecord flag;
    flag.m_Name = 3;
    flag.m_Type = 2;
    flag.m_Logicals = {0};
    VariableRecord object;
    object.m_Type = 6;
    object.m_ObjectIds = {0};
    object.m_PanelIds = {-1};
    object.m_PageIds = {0xFFFFFFFFu};
    // The copy is taken before either has a name, so the two parameters differ in m_Name alone.
    VariableRecord second = object;
    object.m_Name = 1;
    second.m_Name = 2;
    const FunctionRecord link = Builtin(11, {object, second, flag});
    ASSERT_TRUE(ReadContext({{}, {}, {link}, {{11, 11}}}));
    LinkRecorder recorder;
    // The recorder is local to this test, so the previous interface has to come back before it
    // goes out of scope.
    QVCScriptSprites* previous = SetScriptSprites(&recorder);
    // References to objects 1, 2 and a missing 9 of panel 1 on page 5.
    const auto ref = [](std::int16_t objectId) {
        A r;
        r.m_Kind = 3;
        r.m_Type = 6;
        r.m_Name = objectId;
        r.m_PanelId = 1;
        r.m_PageId = 5;
        return r;
    };
    using Call = LinkRecorder::Call;
    // An empty list of calls means that nothing was linked or unlinked.
    const struct {
        std::int16_t first, second;
        bool flag;
        std::vector<Call> calls;
        QVCDisplayObject* notSprite = nullptr;
    } cases[] = {
        {1, 2, true, {{"follow", a, 42, 1}}},
        {1, 2, false, {{"lead", b, 41, 0}}},
        {1, 9, true, {}},  // the follower names no object
        {9, 2, false, {}}, // the leader names no object
        {1, 9, false, {}},
        // Unlinking asks only that the follower exists: one that is no sprite is not made to follow.
        {1, 2, false, {{"lead", b, 41, 0}}, b},
    };
    for (const auto& c : cases) {
        recorder.m_Calls.clear();
        recorder.m_NotSprite = c.notSprite;
        u16 ok = 0;
        Evaluate({{18, 18, 18, 23}, {ref(c.first), ref(c.second), A::Logical(c.flag)}, {11}}, nullptr, &ok);
        // A missing object is no evaluation error: ok is 1 in every case, and the difference lies
        // only in the recorded calls.
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(recorder.m_Calls, c.calls) << c.first << " " << c.second << " " << c.flag;
    }
    SetScriptSprites(previous);
}

} // namespace
} // namespace scripttest
