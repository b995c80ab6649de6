/*
 * Builds script blocks from records, loads and runs them, and checks the result, the variables and
 * what is left on the value stack. A block's code is a flat list of opcodes and operands, where an
 * operand picks an entry of the record's tables or a place in the code. Expressions are postfix:
 * each 18 pushes the next argument, the other numbers work on what was pushed, and the third list
 * holds the ids of functions to call. The context, the value stack, the step limit and the sprite
 * host outlive a single run, so several tests restore or empty them.
 */
#include "script_fixture.h"

#include "script/script_host.h"

namespace scripttest {
namespace {

using A = ArgRecord;
using testsupport::AssignmentRecord;
using testsupport::ConditionRecord;
using testsupport::FunctionRecord;
using testsupport::ScopeRecord;

// A reference stored already resolved to a variable.
A Var(std::int16_t name, std::int16_t type) {
    A a;
    a.m_Kind = 1;
    a.m_Name = name;
    a.m_Type = type;
    return a;
}

// The target is an expression too, a single push of the target record. That is why a subscripted
// target can be written as a longer expression in its place.
AssignmentRecord Assign(A target, ExpressionRecord value) { return {{{18}, {target}, {}}, std::move(value)}; }

class BlockTest : public ScriptTest {
protected:
    i32 Global(i32 name) {
        QVCVariable* v = m_Context->FindVariable(name, -1, 0xFFFFFFFFu);
        // -999 stands for a missing variable, so a failed lookup cannot pass for a variable that
        // holds 0.
        return v ? v->GetNumberAt({}) : -999;
    }
};

TEST_F(BlockTest, ALoopRunsToItsEnd) {
    ASSERT_TRUE(ReadContext({{NumberVariable(1, {0}), NumberVariable(2, {0})}, {}, {}, {}}));
    BlockRecord loop;
    // At 0, opcode 2 tests condition 0 and goes to 9 when it is false. At 3 and 5, opcode 4 runs
    // assignments 0 and 1, and at 7, opcode 3 jumps back to 0. The list has nine entries, so 9 is
    // just past the end, which finishes the block with 1.
    loop.m_Code = {2, 0, 9, 4, 0, 4, 1, 3, 0};
    // Variable 1 is raised before it is added to variable 2, so ten turns add 1 to 10 and give 55.
    // When variable 1 reaches 10 the condition fails and the loop ends.
    loop.m_Conditions = {{1, {{18, 18, 2}, {A::Name(1), A::Number(10)}, {}}}};
    loop.m_Assignments = {Assign(A::Name(1), {{18, 18, 7}, {A::Name(1), A::Number(1)}, {}}),
                          Assign(A::Name(2), {{18, 18, 7}, {A::Name(2), A::Name(1)}, {}})};
    auto block = LoadBlock(loop);
    EXPECT_EQ(block->Run(nullptr), 1);
    EXPECT_EQ(Global(1), 10);
    EXPECT_EQ(Global(2), 55);
    // Conditions and assignments take their values off the stack again, so a loop leaves nothing
    // behind however often it turns.
    EXPECT_EQ(ScriptValueStack().GetCount(), 0);
}

TEST_F(BlockTest, OpcodesThatEndTheBlock) {
    struct Case {
        const char* name;
        std::vector<std::int16_t> code;
        u16 result;
    };
    // Running off the end, or a direct jump outside the code, finishes with 1, while a missing
    // operand or one outside its table gives 0. In {8, 0, 5}, condition 0 is true, so the block
    // ends with 1 before the failing 5 is reached. {12, 1} evaluates a false condition and goes on
    // regardless.
    const Case cases[] = {
        {"empty", {}, 1},
        {"opcode 5", {5, 0}, 0},
        {"opcode 0", {0}, 0},
        {"opcode 1", {1}, 0},
        {"opcode 13", {13}, 0},
        {"false ending condition", {8, 1}, 0},
        {"true ending condition", {8, 0, 5}, 1},
        {"jump past the end", {3, 100}, 1},
        {"jump before the start", {11, -4}, 1},
        {"missing operand", {4}, 0},
        {"condition out of range", {12, 7}, 0},
        {"assignment out of range", {4, 3}, 0},
        {"action out of range", {6, 0}, 0},
        {"statement out of range", {7, -1}, 0},
        {"indirect jump", {10, 2, 3, 0, 100}, 1},
        {"indirect jump out of range", {10, 30000}, 0},
        {"ignored condition", {12, 1}, 1},
    };
    // Condition 0 is true and condition 1 is false. The tables of assignments, actions and
    // statements stay empty, so any index into them is out of range.
    BlockRecord record;
    record.m_Conditions = {{1, {{18}, {A::Logical(true)}, {}}}, {1, {{18}, {A::Logical(false)}, {}}}};
    for (const Case& c : cases) {
        record.m_Code = c.code;
        auto block = LoadBlock(record);
        EXPECT_EQ(block->Run(nullptr), c.result) << c.name;
    }
}

TEST_F(BlockTest, EndlessLoopsStopAtTheStepBudget) {
    // The limit is shared by all scripts, so it is put back at the end; otherwise later tests
    // would run with 1000 steps.
    const u64 previous = GetScriptStepLimit();
    SetScriptStepLimit(1000);
    BlockRecord spin;
    // The jump goes to itself and there is no condition to leave by, so the budget is what ends
    // the run, with 0.
    spin.m_Code = {3, 0};
    auto block = LoadBlock(spin);
    EXPECT_EQ(block->Run(nullptr), 0);
    BlockRecord indirect;
    indirect.m_Code = {10, 0};
    auto again = LoadBlock(indirect);
    EXPECT_EQ(again->Run(nullptr), 0);
    SetScriptStepLimit(previous);
}

// A string that doubles on every turn stops at the longest a record holds, with the block.
TEST_F(BlockTest, DoublingStringsStopAtTheirBound) {
    VariableRecord text;
    text.m_Name = 5;
    text.m_Type = 3;
    text.m_Strings = {"ab"};
    ASSERT_TRUE(ReadContext({{NumberVariable(1, {0}), text}, {}, {}, {}}));
    BlockRecord loop;
    loop.m_Code = {2, 0, 9, 4, 0, 4, 1, 3, 0};
    loop.m_Conditions = {{1, {{18, 18, 2}, {A::Name(1), A::Number(20)}, {}}}};
    // The text is doubled before the counter is raised, so a turn that fails in the doubling is
    // not counted.
    loop.m_Assignments = {Assign(A::Name(5), {{18, 18, 7}, {A::Name(5), A::Name(5)}, {}}),
                          Assign(A::Name(1), {{18, 18, 7}, {A::Name(1), A::Number(1)}, {}})};
    EXPECT_EQ(LoadBlock(loop)->Run(nullptr), 0);
    // The text starts with 2 characters and holds 2^14 = 16384 after 13 turns. The 14th would make
    // 32768, one more than the bound, so it fails before either variable changes.
    EXPECT_EQ(Global(1), 13);
    EXPECT_EQ(m_Context->FindVariable(5, -1, 0xFFFFFFFFu)->GetStringAt({}).GetLength(), 1 << 14);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Bad operand for strings longer than 32767 characters, 7"});
}

// String operators take a step of the budget for every 16 characters they go through.
TEST_F(BlockTest, StringOperatorsTakeStepsByTheirLength) {
    const std::string text(16000, 'a');
    BlockRecord record;
    record.m_Code = {7, 0};
    // Both operands are 16000 characters long, which makes 32000 / 16 = 2000 steps for each of
    // these operators.
    for (const std::int16_t op : {1, 4, 7, 16}) {
        record.m_Statements = {{{18, 18, op}, {A::Text(text), A::Text(text)}, {}}};
        auto block = LoadBlock(record);
        {
            // The inner braces end this limit before the next one begins. 1000 steps would pay for
            // one of the two strings but not for both.
            StepLimit limit(1000);
            EXPECT_EQ(block->Run(nullptr), 0) << op;
        }
        // 2000 steps for the characters, and four for the rest of the run.
        StepLimit limit(2004);
        EXPECT_EQ(block->Run(nullptr), 1) << op;
        // The statement's result stays on the stack, so it is removed to let the next operator
        // start from an empty one.
        ScriptValueStack().RemoveAll();
    }
}

// A sprite of many frames whose frame loads and unloads it counts.
class FrameSprites : public QVCScriptSprites {
public:
    bool IsSprite(QVCDisplayObject*) override { return true; }
    i32 GetFrameCount(QVCDisplayObject*) override { return 30000; }
    // The comma counts the call first and then answers 1 for success.
    u16 LoadFrames(QVCDisplayObject*, i32, i32) override { return ++m_Calls, 1; }
    u16 UnloadFrames(QVCDisplayObject*, i32, i32) override { return ++m_Calls, 1; }
    int m_Calls = 0;
};

// Loading or unloading a range of frames takes a step for each frame the range holds.
TEST_F(BlockTest, FrameRangesTakeAStepPerFrame) {
    FrameSprites sprites;
    // The sprite host is shared and points to a local object here, so the previous one has to be
    // back before the test returns.
    QVCScriptSprites* previous = SetScriptSprites(&sprites);
    FakeObject sprite;
    struct Case {
        i32 property;
        QVCPoint range;
        u64 frames;
    };
    // An end of -1 means the last frame, so {1, -1} holds 30000 frames. {101, 200} holds 200 - 101
    // + 1 = 100, and {0, 40000} is cut to the 30000 frames that exist before it is counted.
    const Case cases[] = {{96, {1, -1}, 30000}, {97, {101, 200}, 100}, {58, {1, 30000}, 30000}, {96, {0, 40000}, 30000}};
    auto run = [&](const Case& c, u64 limit) {
        LoadBlock(BlockRecord{})->Run(nullptr); // a new outermost run: the budget starts afresh
        StepLimit steps(limit);
        QVCArg range;
        range.SetPoint(c.range);
        return SetObjectProperty(&sprite, c.property, range, kArgPoint);
    };
    for (const Case& c : cases) {
        sprites.m_Calls = 0;
        // With one step too few the property fails before the sprite host is called, so no part of
        // the range is loaded. The exact number of steps is enough for one call that takes the
        // whole range.
        EXPECT_EQ(run(c, c.frames - 1), 0) << c.property;
        EXPECT_EQ(sprites.m_Calls, 0) << c.property;
        EXPECT_EQ(run(c, c.frames), 1) << c.property;
        EXPECT_EQ(sprites.m_Calls, 1) << c.property;
    }
    SetScriptSprites(previous);
}

TEST_F(BlockTest, TheValueStackHasABound) {
    // Each turn leaves two values behind, until a push finds the stack full.
    BlockRecord record;
    // Statement 0 pushes two values and the jump returns to the start, so the stack grows by two
    // each turn. 32768 turns reach 65536 values, well before the usual step budget may end the
    // run.
    record.m_Code = {7, 0, 3, 0};
    record.m_Statements = {{{18, 18}, {A::Number(1), A::Number(2)}, {}}};
    EXPECT_EQ(LoadBlock(record)->Run(nullptr), 0);
    EXPECT_LE(ScriptValueStack().GetCount(), 65536);
    EXPECT_GE(ScriptValueStack().GetCount(), 65535);
}

TEST_F(BlockTest, StatementsAndTheValueStack) {
    BlockRecord record;
    record.m_Code = {7, 0};
    record.m_Statements = {{{18, 18}, {A::Number(1), A::Number(2)}, {}}};
    auto block = LoadBlock(record);
    EXPECT_EQ(block->Run(nullptr), 1);
    EXPECT_EQ(ScriptValueStack().GetCount(), 2) << "two values left on the stack are not popped";
    record.m_Statements = {{{7}, {}, {}}};
    // Without this, the two values left by the first statement could feed the operator, and the
    // failure would not show.
    ScriptValueStack().RemoveAll();
    EXPECT_EQ(LoadBlock(record)->Run(nullptr), 0) << "an operator needs two values";
}

TEST_F(BlockTest, AssignmentsCheckTypesAndBounds) {
    VariableRecord flag;
    flag.m_Name = 3;
    flag.m_Type = 2;
    flag.m_Logicals = {0};
    VariableRecord point;
    point.m_Name = 5;
    point.m_Type = 4;
    point.m_Points = {{1, 2}};
    // Variable 4 is an array of two elements; the others hold a single value.
    ASSERT_TRUE(ReadContext({{NumberVariable(1, {0}), flag, NumberVariable(4, {0, 0}, {2}), point}, {}, {}, {}}));
    BlockRecord record;
    record.m_Code = {4, 0};
    record.m_Assignments = {Assign(A::Name(3), {{18}, {A::Number(7)}, {}})};
    EXPECT_EQ(LoadBlock(record)->Run(nullptr), 1);
    // A logical variable keeps the truth of a number and not the number itself, so 7 is stored as
    // 1.
    EXPECT_EQ(m_Context->FindVariable(3, -1, 0xFFFFFFFFu)->GetLogicalAt({}), 1);
    record.m_Assignments = {Assign(A::Name(1), {{18}, {A::Text("x")}, {}})};
    EXPECT_EQ(LoadBlock(record)->Run(nullptr), 0);
    // The mismatch of types fails the block through its result alone; no message is shown to the
    // user.
    EXPECT_TRUE(Shown().empty());
    record.m_Assignments = {Assign(A::Name(1), {{18}, {A::Real(2.75)}, {}})};
    EXPECT_EQ(LoadBlock(record)->Run(nullptr), 1);
    // Storing a real in a number variable drops the fraction, so 2.75 becomes 2 and is not rounded
    // to 3.
    EXPECT_EQ(Global(1), 2);
    // An element subscript: 4[2] = 9, and 4[3] lies outside.
    for (const std::int16_t subscript : {2, 3}) {
        // The target expression pushes the array and the subscript, and 25 picks the element.
        // Subscripts count from 1, so 2 is the last element and 3 fails the block.
        record.m_Assignments = {{{{18, 18, 25}, {A::Name(4), A::Number(subscript)}, {}}, {{18}, {A::Number(9)}, {}}}};
        EXPECT_EQ(LoadBlock(record)->Run(nullptr), subscript == 2 ? 1 : 0);
    }
    EXPECT_EQ(m_Context->FindVariable(4, -1, 0xFFFFFFFFu)->GetNumberAt({2}), 9);
    // A member that a point does not have leaves it as it is; Right is its y.
    record.m_Assignments = {Assign(A::Name(5, 4, 1), {{18}, {A::Number(9)}, {}}),
                            Assign(A::Name(5, 43, 1), {{18}, {A::Number(7)}, {}})};
    // Both assignments run in one block. The first changes nothing yet does not fail it, or the
    // second would not be reached and y would stay 2.
    record.m_Code = {4, 0, 4, 1};
    EXPECT_EQ(LoadBlock(record)->Run(nullptr), 1);
    EXPECT_EQ(m_Context->FindVariable(5, -1, 0xFFFFFFFFu)->GetPointAt({}), QVCPoint(1, 7));
}

TEST_F(BlockTest, AssignmentsSetDisplayObjectProperties) {
    OpenPage& page = AddPage(5);
    QVCPanelObject* panel = page.AddPanel(2);
    FakeObject* context = OpenPage::AddObject(panel, 1);
    FakeObject* target = OpenPage::AddObject(panel, 8);
    // The values are set to 0 first, so the 1 and the 120 found afterwards must come from the run.
    target->m_Bools[30] = 0;
    target->m_Ints[1] = 0;
    BlockRecord record;
    record.m_Code = {4, 0, 4, 1, 4, 2};
    // A logical property takes the truth of any value.
    record.m_Assignments = {Assign(A::Name(8, 30, 2), {{18}, {A::Number(5)}, {}}),
                            Assign(A::Name(8, 1, 1), {{18}, {A::Number(120)}, {}}),
                            Assign(A::Name(8, 23, 3), {{18}, {A::Text("name")}, {}})};
    EXPECT_EQ(LoadBlock(record)->Run(context), 1);
    EXPECT_EQ(target->m_Bools[30], 1);
    EXPECT_EQ(target->m_Ints[1], 120);
    EXPECT_EQ(target->m_Strings[23], "name");
    // Points go to sprites only.
    record.m_Code = {4, 0};
    record.m_Assignments = {Assign(A::Name(8, 57, 4), {{18}, {A::Point(3, 4)}, {}})};
    EXPECT_EQ(LoadBlock(record)->Run(context), 0);
}

TEST_F(BlockTest, FunctionsBindTheirArgumentsLastFirst) {
    VariableRecord number = NumberVariable(10, {0});
    VariableRecord text;
    text.m_Name = 11;
    text.m_Type = 3;
    text.m_Strings = {""};
    FunctionRecord mixed;
    mixed.m_Id = 50;
    mixed.m_ParameterCount = 2;
    mixed.m_Parameters = {ScopeRecord{{number, text}, {}}};
    // Opcode 8 ends the function with the value of condition 0, which here is parameter 10 plus 1.
    mixed.m_Body.m_Code = {8, 0};
    mixed.m_Body.m_Conditions = {{2, {{18, 18, 7}, {Var(10, 1), A::Number(1)}, {}}}};
    // The copy keeps the body, which names variable 10, a parameter this function lacks. That does
    // not matter, since the call is meant to fail while binding, before the body runs.
    FunctionRecord numbers = mixed;
    numbers.m_Id = 51;
    numbers.m_Parameters = {ScopeRecord{{NumberVariable(12, {0}), NumberVariable(13, {0})}, {}}};
    ASSERT_TRUE(ReadContext({{}, {}, {mixed, numbers}, {}}));

    u16 ok = 0;
    // 3 and "x" are pushed and 23 calls function 50. "x" is on top and goes to the last parameter,
    // then 3 goes to the first, and the body answers 3 + 1 = 4.
    const QVCArg result = Evaluate({{18, 18, 23}, {A::Number(3), A::Text("x")}, {50}}, nullptr, &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(result.m_Number, 4);
    QVCScriptFunction* function = m_Context->FindFunction(50);
    ASSERT_NE(function, nullptr);
    EXPECT_STREQ(function->GetParameterScope()->m_Variables.GetLast()->GetStringAt({}).GetBuffer(), "x");

    Evaluate({{18, 18, 23}, {A::Number(3), A::Text("x")}, {51}}, nullptr, &ok);
    EXPECT_EQ(ok, 0);
    // The text was tried on the last parameter first and did not fit a number, so the call failed
    // before 3 reached the first one, which is still 0.
    EXPECT_EQ(m_Context->FindFunction(51)->GetParameterScope()->m_Variables.GetFirst()->GetNumberAt({}), 0);
    Evaluate({{18, 23}, {A::Number(3)}, {51}}, nullptr, &ok);
    EXPECT_EQ(ok, 0) << "fewer arguments than parameters";
    Evaluate({{23}, {}, {99}}, nullptr, &ok);
    EXPECT_EQ(ok, 0) << "an unknown function";
}

TEST_F(BlockTest, BrokenFunctionsFailTheirCalls) {
    FunctionRecord noScope;
    noScope.m_Id = 52;
    // Three parameters are declared but there is no scope to hold them, so the call has to fail
    // even with the right number of arguments.
    noScope.m_ParameterCount = 3;
    noScope.m_Body.m_Code = {8, 0};
    noScope.m_Body.m_Conditions = {{0, {}}};
    FunctionRecord recursive;
    recursive.m_Id = 53;
    recursive.m_Body.m_Code = {7, 0};
    // The body calls its own function twice and has no way out. The innermost failure must pass up
    // through all callers, or each level would go on to its second call and the calls would
    // multiply.
    recursive.m_Body.m_Statements = {{{23, 23}, {}, {53, 53}}};
    ASSERT_TRUE(ReadContext({{}, {}, {noScope, recursive}, {}}));
    // 9 is neither success nor failure, so a 0 afterwards shows that the evaluation wrote it.
    u16 ok = 9;
    Evaluate({{18, 18, 18, 23}, {A::Number(1), A::Number(2), A::Number(3)}, {52}}, nullptr, &ok);
    EXPECT_EQ(ok, 0);
    Evaluate({{23}, {}, {53}}, nullptr, &ok);
    EXPECT_EQ(ok, 0);
}

TEST_F(BlockTest, BuiltinsRunForFunctionsWithoutABody) {
    FunctionRecord decimal;
    decimal.m_Id = 70;
    decimal.m_ParameterCount = 1;
    decimal.m_Parameters = {ScopeRecord{{NumberVariable(1, {0})}, {}}};
    // The last list maps function 70 to builtin 10, which turns the number into text. The function
    // has no code of its own, so this entry decides what it does.
    ASSERT_TRUE(ReadContext({{}, {}, {decimal}, {{70, 10}}}));
    const QVCArg text = Evaluate({{18, 23}, {A::Number(-42)}, {70}});
    EXPECT_STREQ(text.m_String.GetBuffer(), "-42");
    // The same function and argument are used again, so the missing entry is the sole reason for
    // the failure.
    BuiltinFunctions().RemoveAll();
    u16 ok = 9;
    Evaluate({{18, 23}, {A::Number(-42)}, {70}}, nullptr, &ok);
    EXPECT_EQ(ok, 0) << "no table entry";
}

TEST_F(BlockTest, ACopiedBlockRunsWithoutTheLocalScope) {
    ASSERT_TRUE(ReadContext({{NumberVariable(1, {100})}, {}, {}, {}}));
    BlockRecord record;
    record.m_Code = {8, 0};
    record.m_Conditions = {{1, {{18, 18, 1}, {Var(1, 1), A::Number(5)}, {}}}};
    // The local variable has the same name as the global one but holds 5 instead of 100, so the
    // comparison with 5 tells which of them was found.
    record.m_LocalScope = {ScopeRecord{{NumberVariable(1, {5})}, {}}};
    auto block = LoadBlock(record);
    EXPECT_EQ(block->Run(nullptr), 1) << "the local variable is found";
    QVCScriptBlock copy;
    // The copy takes the code and the conditions but not the local scope, so the same comparison
    // then sees 100 and the block answers 0.
    ASSERT_TRUE(copy.CopyFrom(*block));
    EXPECT_EQ(copy.GetLocalScope(), nullptr);
    EXPECT_EQ(copy.Run(nullptr), 0) << "the global one is found instead";
    EXPECT_EQ(m_Context->GetCount(), 2) << "the local scope is off the stack again";
}

TEST_F(BlockTest, TruncatedBlockRecordsFail) {
    BlockRecord record;
    record.m_Code = {7, 0};
    record.m_Statements = {{{18}, {A::Number(1)}, {}}};
    const std::vector<std::uint8_t> bytes = testsupport::BlockBytes(record);
    // Each shorter prefix is tried, from no bytes at all to one byte short, so the cut falls
    // inside each field of the record in turn.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        // The bytes beyond the cut are still in memory, so a read that ignored the stream's length
        // would find valid data and wrongly succeed.
        QVCStream s(bytes.data(), static_cast<u32>(cut));
        QVCScriptBlock block;
        EXPECT_EQ(block.Read(s, nullptr), 0) << cut;
    }
}

} // namespace
} // namespace scripttest
