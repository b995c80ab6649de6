/*
 * Checks the action that runs a script block for an owning object and then repaints the sprite
 * panels of the open pages. A test fills a BlockRecord, and Load turns it into bytes and reads an
 * action from them. After Execute the test looks at the owner's properties or at the panels that
 * CountingSprites was asked to draw. The repaint needs both an owner and a script that succeeds.
 */
#include "script_fixture.h"

#include "script/command_action.h"
#include "script/script_host.h"

#include <set>

namespace scripttest {
namespace {

using A = ArgRecord;

// Keeps the panels in the order of the calls, so a test can check the order of the repaint as well
// as its extent.
class CountingSprites : public QVCScriptSprites {
public:
    bool IsSpritePanel(QVCPanelObject* panel) override { return m_SpritePanels.count(panel) != 0; }
    void DrawPending(QVCPanelObject* panel) override { m_Drawn.push_back(panel); }
    std::set<QVCPanelObject*> m_SpritePanels;
    std::vector<QVCPanelObject*> m_Drawn;
};

class CommandTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        m_Previous = SetScriptSprites(&m_Sprites);
        OpenPage& first = AddPage(5);
        OpenPage& second = AddPage(6);
        m_Panel = first.AddPanel(1);
        QVCPanelObject* sprites1 = first.AddPanel(2);
        QVCPanelObject* sprites2 = second.AddPanel(1);
        m_Sprites.m_SpritePanels = {sprites1, sprites2};
        // Page by page, in the order of opening. The owner's panel is missing on purpose: a
        // repaint that took in every panel would fail the comparison.
        m_Expected = {sprites1, sprites2};
        m_Owner = OpenPage::AddObject(m_Panel, 3);
        // The entry makes property 1 known to FakeObject as a number.
        m_Owner->m_Ints[1] = 0;
    }
    void TearDown() override {
        SetScriptSprites(m_Previous);
        ScriptTest::TearDown();
    }
    // A cut below the length of the record leaves the stream that many bytes; a larger one has no
    // effect. A failed load is not reported here, so a test that cares passes result.
    std::unique_ptr<QVCCommandAction> Load(const BlockRecord& script, u32 cut = 0xFFFFFFFFu, i16* result = nullptr) {
        auto action = std::make_unique<QVCCommandAction>(QVCActionName());
        const std::vector<std::uint8_t> bytes = testsupport::BlockBytes(script);
        QVCStream s(bytes.data(), cut < bytes.size() ? cut : static_cast<u32>(bytes.size()));
        const i16 loaded = action->Load(&s, m_Owner);
        if (result != nullptr) *result = loaded;
        return action;
    }

    CountingSprites m_Sprites;
    QVCScriptSprites* m_Previous = nullptr;
    QVCPanelObject* m_Panel = nullptr;
    FakeObject* m_Owner = nullptr;
    std::vector<QVCPanelObject*> m_Expected;
};

TEST_F(CommandTest, AnEmptyScriptRepaintsEverySpritePanel) {
    auto action = Load({});
    EXPECT_EQ(action->GetOwner(), m_Owner);
    EXPECT_EQ(action->Execute(), 1);
    EXPECT_EQ(m_Sprites.m_Drawn, m_Expected);
}

TEST_F(CommandTest, TheScriptRunsForTheOwner) {
    BlockRecord script;
    script.m_Code = {4, 0};
    script.m_Assignments = {{{{18}, {A::Name(-1, 1, 1)}, {}}, {{18}, {A::Number(42)}, {}}}};
    auto action = Load(script);
    EXPECT_EQ(action->Execute(), 1);
    EXPECT_EQ(m_Owner->m_Ints[1], 42) << "an object reference without an id is the owner";
}

TEST_F(CommandTest, FailuresRepaintNothing) {
    BlockRecord failing;
    failing.m_Code = {5};
    EXPECT_EQ(Load(failing)->Execute(), 0);
    auto orphan = Load({});
    // An empty script repaints when it has an owner, so the missing owner alone makes this one
    // fail.
    orphan->SetOwner(nullptr);
    EXPECT_EQ(orphan->Execute(), 0);
    EXPECT_TRUE(m_Sprites.m_Drawn.empty());
}

TEST_F(CommandTest, ARecordThatCannotBeReadFailsTheLoad) {
    BlockRecord script;
    script.m_Code = {7, 0};
    script.m_Statements = {{{18}, {A::Number(1)}, {}}};
    // 9 is neither of the expected results, so the 0 below must come from the load.
    i16 result = 9;
    Load(script, 20, &result);
    EXPECT_EQ(result, 0);
    Load(script, 0xFFFFFFFFu, &result);
    EXPECT_EQ(result, 1);
}

TEST_F(CommandTest, DescribeCompareAndClone) {
    BlockRecord script;
    script.m_Code = {7, 0};
    script.m_Statements = {{{18}, {A::Number(1)}, {}}};
    script.m_LocalScope = {testsupport::ScopeRecord{{NumberVariable(1, {5})}, {}}};
    auto action = Load(script);
    QVCString text("Command: ");
    EXPECT_EQ(action->Describe(&text), 0);
    EXPECT_STREQ(text.GetBuffer(), "Command: not yet possible");
    EXPECT_EQ(action->GetKindCode(0), 5);
    EXPECT_EQ(CompareCommandActions(action.get(), action.get()), 0);
    std::unique_ptr<QVCAction> clone(CloneCommandAction(action.get()));
    ASSERT_NE(clone, nullptr);
    auto* copy = static_cast<QVCCommandAction*>(clone.get());
    EXPECT_EQ(copy->GetOwner(), m_Owner);
    EXPECT_EQ(copy->GetScript().m_Code, action->GetScript().m_Code);
    EXPECT_EQ(copy->GetScript().m_Statements.GetCount(), 1);
    // The clone takes over the code, the statements and the owner but not the local scope. It
    // still executes, since its statement uses no local variable.
    EXPECT_NE(action->GetScript().GetLocalScope(), nullptr);
    EXPECT_EQ(copy->GetScript().GetLocalScope(), nullptr);
    EXPECT_EQ(copy->Execute(), 1);
}

} // namespace
} // namespace scripttest
