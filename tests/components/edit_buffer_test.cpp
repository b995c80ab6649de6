/*
 * Tests the edit buffer's text and selection rules by themselves, then the caret manager against a
 * recorder that stands in for the platform's caret calls. The recorder writes each call as text
 * and passes focus changes back to the manager, as a window would, so the expected lists include
 * the calls the manager makes in reply. Take() empties the log, so each list covers what happened
 * since the last one. The last test uses the platform's own caret instead.
 */
#include "components/caret_manager.h"
#include "components/edit_buffer.h"
#include "engine_fixture.h"
#include "platform/window/window_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace enginetest;

namespace {

struct Sel {
    i32 start, end;
    bool operator==(const Sel&) const = default;
};

Sel SelectionOf(const QVCEditBuffer& b) { return {b.GetSelStart(), b.GetSelEnd()}; }

// Commands 3 to 6 collapse the selection to one place: one before the end, one after it, the
// text's start or its finish. Commands 7 to 10 move the end the same way but keep the start, so
// {2, 5} becomes {4, 4} under 3 and {2, 4} under 7. Steps stop at 0 and at the length, 8.
TEST(EditBufferTest, MoveCommandsCollapseOrGrowTheSelection) {
    struct Case {
        i32 command;
        Sel before, after;
    } cases[] = {
        {1, {5, 2}, {2, 2}}, {2, {5, 2}, {3, 3}},  {2, {8, 8}, {8, 8}}, {3, {2, 5}, {4, 4}}, {3, {0, 0}, {0, 0}},
        {4, {2, 5}, {6, 6}}, {4, {8, 8}, {8, 8}},  {5, {2, 5}, {0, 0}}, {6, {2, 5}, {8, 8}}, {7, {0, 0}, {0, 0}},
        {7, {2, 5}, {2, 4}}, {8, {2, 8}, {2, 8}},  {9, {2, 5}, {2, 0}}, {10, {2, 5}, {2, 8}}, {0, {2, 5}, {2, 5}},
        {99, {2, 5}, {2, 5}},
    };
    for (const Case& c : cases) {
        QVCEditBuffer b;
        ASSERT_TRUE(b.SetText("abcdefgh"));
        b.SetSelStart(c.before.start);
        b.SetSelEnd(c.before.end);
        // Of these cases, only command 0 answers false. The unknown 99 answers true although it
        // changes nothing.
        EXPECT_EQ(b.Move(c.command), c.command != 0) << c.command;
        EXPECT_EQ(SelectionOf(b), c.after) << c.command << " from " << c.before.start << "," << c.before.end;
    }
}

TEST(EditBufferTest, InsertReplacesTheSelectionUnlessAFullBufferWouldGrow) {
    QVCEditBuffer b;
    b.SetText("hello");
    b.SetSelStart(1);
    b.SetSelEnd(3);
    // Replaces el, positions 1 to 3. The false flag leaves the caret after the new text at 3; the
    // true flag below keeps the new text selected, {0, 1}.
    EXPECT_TRUE(b.Insert("EY", false));
    EXPECT_STREQ(b.GetText(), "hEYlo");
    EXPECT_EQ(SelectionOf(b), (Sel{3, 3}));
    EXPECT_FALSE(b.Insert("", false)); // nothing selected, nothing given
    b.SetFull(1);
    EXPECT_FALSE(b.Insert("x", false)); // growth refused
    b.SetSelStart(0);
    b.SetSelEnd(1);
    EXPECT_TRUE(b.Insert("H", true)); // same length: accepted
    EXPECT_STREQ(b.GetText(), "HEYlo");
    EXPECT_EQ(SelectionOf(b), (Sel{0, 1}));
    EXPECT_TRUE(b.Insert("", false)); // shrinking is always accepted
    EXPECT_STREQ(b.GetText(), "EYlo");
    EXPECT_EQ(b.GetLength(), 4);
}

TEST(EditBufferTest, SelectionsStayInsideTheText) {
    QVCEditBuffer b;
    b.SetText("abcdef");
    b.SetSelStart(-3);
    b.SetSelEnd(40);
    EXPECT_EQ(SelectionOf(b), (Sel{0, 6}));
    EXPECT_FALSE(b.SetText(nullptr));
    EXPECT_STREQ(b.GetText(), "abcdef");
    b.SetText("ab"); // a shorter text pulls the selection in
    EXPECT_EQ(SelectionOf(b), (Sel{0, 2}));
    // The pulled-in selection covers both letters, so Z replaces the whole text.
    EXPECT_TRUE(b.Insert("Z", false));
    EXPECT_STREQ(b.GetText(), "Z");
}

TEST(EditBufferTest, TheBuffersOwnTextCanBeSetAgain) {
    QVCEditBuffer b;
    b.SetText("a longer text than the short one");
    ASSERT_TRUE(b.SetText(b.GetText()));
    EXPECT_STREQ(b.GetText(), "a longer text than the short one");
    // The source points into the buffer's own storage, nine characters in, so SetText must not
    // release or overwrite that storage before it has the copy.
    ASSERT_TRUE(b.SetText(b.GetText() + 9));
    EXPECT_STREQ(b.GetText(), "text than the short one");
    EXPECT_EQ(b.GetLength(), 23);
}

// Records the caret calls and delivers focus changes to the manager as the window would.
class CaretRecorder : public QVCCaretCalls {
public:
    void CreateCaret(plat::WindowHandle, i32 width, i32 height) override {
        Add("create " + std::to_string(width) + "x" + std::to_string(height));
    }
    void DestroyCaret() override { Add("destroy"); }
    void ShowCaret(plat::WindowHandle) override { Add("show"); }
    void HideCaret(plat::WindowHandle) override { Add("hide"); }
    void SetCaretPos(i32 x, i32 y) override { Add("pos " + std::to_string(x) + "," + std::to_string(y)); }
    void SetFocus(plat::WindowHandle window) override {
        Add(window == plat::kNoWindow ? "focus none" : "focus");
        // The kill message is sent before m_Focus changes and only if a window had the focus. That
        // is why the first "focus none" in a test brings no hide and destroy, while a later one
        // does.
        if (window == plat::kNoWindow && m_Focus != plat::kNoWindow) m_Manager->OnKillFocus(m_Focus);
        m_Focus = window;
        if (window != plat::kNoWindow) m_Manager->OnSetFocus(window);
    }
    void Add(const std::string& call) { m_Calls.push_back(call); }

    QVCCaretManager* m_Manager = nullptr;
    plat::WindowHandle m_Focus = plat::kNoWindow;
    std::vector<std::string> m_Calls;
};

class CaretManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Calls.m_Manager = &m_Caret;
        ASSERT_TRUE(m_Objects.Open({}));
        m_Box.SetRect(QVCRect(10, 20, 50, 60));
        m_Other.SetRect(QVCRect(100, 100, 120, 120));
        m_Box.InitObject(&m_Objects.m_Panel, QVCClassName());
        m_Other.InitObject(&m_Objects.m_Panel, QVCClassName());
    }
    std::vector<std::string> Take() {
        auto calls = m_Calls.m_Calls;
        m_Calls.m_Calls.clear();
        return calls;
    }
    plat::WindowHandle Window() { return m_Objects.m_Page->GetWindow(); }

    CaretRecorder m_Calls;
    // m_Calls is declared first so that its address is valid here; SetUp closes the circle by
    // giving the recorder the manager.
    QVCEditCaretManager m_Caret{&m_Calls};
    RecordPanel m_Objects;
    QVCDisplayObject m_Box;
    QVCDisplayObject m_Other;
};

TEST_F(CaretManagerTest, TakingTheCaretMakesPlacesAndShowsIt) {
    m_Caret.SetOwner(&m_Box, QVCPoint(3, 1), 14);
    EXPECT_EQ(m_Caret.GetWindow(), Window());
    // The position is the owner's corner plus the offset: 10 + 3 and 20 + 1. The last three calls
    // are the manager's answer to the focus the recorder hands back.
    EXPECT_EQ(Take(), (std::vector<std::string>{"hide", "create 2x14", "hide", "pos 13,21", "focus none", "show",
                                                "focus", "create 2x14", "pos 13,21", "show"}));
    EXPECT_TRUE(m_Caret.SetPosition(&m_Box, QVCPoint(7, 1)));
    EXPECT_EQ(Take(), (std::vector<std::string>{"hide", "pos 17,21", "show"}));
    // Another object's calls are ignored.
    EXPECT_FALSE(m_Caret.SetPosition(&m_Other, QVCPoint(0, 0)));
    EXPECT_FALSE(m_Caret.Hide(&m_Other));
    EXPECT_FALSE(m_Caret.Release(&m_Other));
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(m_Caret.GetPosition().x, 7);
}

TEST_F(CaretManagerTest, PaintingHidesTheCaretOnlyOverItsOwner) {
    m_Caret.SetOwner(&m_Box, QVCPoint(0, 0), 10);
    Take();
    const QVCRect away(150, 0, 190, 10), over(40, 50, 70, 70);
    m_Caret.HideForPaint(Window(), &away);
    m_Caret.RestoreAfterPaint();
    EXPECT_TRUE(Take().empty());
    m_Caret.HideForPaint(Window(), &over);
    EXPECT_EQ(Take(), (std::vector<std::string>{"hide"}));
    m_Caret.RestoreAfterPaint();
    // Restoring takes the focus off and puts it on again: hide and destroy answer the loss, and
    // the caret is made anew at the box's corner.
    EXPECT_EQ(Take(), (std::vector<std::string>{"focus none", "hide", "destroy", "show", "focus", "create 2x10",
                                                "pos 10,20", "show"}));
}

TEST_F(CaretManagerTest, AnotherOwnerTakesTheCaretAway) {
    struct Owner : QVCDisplayObject, QVCCaretOwner {
        void OnCaretLost() override { ++lost; }
        int lost = 0;
    } first;
    first.InitObject(&m_Objects.m_Panel, QVCClassName());
    first.SetRect(QVCRect(0, 0, 10, 10));
    m_Caret.SetOwner(&first, QVCPoint(0, 0), 10);
    m_Caret.SetOwner(&m_Box, QVCPoint(0, 0), 10);
    EXPECT_EQ(first.lost, 1);
    EXPECT_EQ(m_Caret.GetOwner(), &m_Box);
    EXPECT_TRUE(m_Caret.Release(&m_Box));
    EXPECT_EQ(m_Caret.GetOwner(), nullptr);
    EXPECT_EQ(m_Caret.GetWindow(), plat::kNoWindow);
}

TEST_F(CaretManagerTest, ADestroyedWindowTakesTheCaretWithIt) {
    m_Caret.SetOwner(&m_Box, QVCPoint(0, 0), 10);
    Take();
    m_Caret.OnWindowDestroyed(plat::kNoWindow); // not its window
    EXPECT_TRUE(Take().empty());
    m_Caret.OnWindowDestroyed(Window());
    EXPECT_EQ(Take(), (std::vector<std::string>{"hide", "hide", "destroy"}));
    EXPECT_EQ(m_Caret.GetOwner(), nullptr);
    EXPECT_EQ(m_Caret.IsShown(), 0);
    EXPECT_EQ(m_Caret.OnSetFocus(Window()), 1); // no longer its window: nothing is made
    EXPECT_TRUE(Take().empty());
}

TEST_F(CaretManagerTest, ThePlatformCaretIsGoneWithItsWindow) {
    QVCEditCaretManager real;
    plat::SetFocus(Window());
    real.SetOwner(&m_Box, QVCPoint(2, 2), 12);
    // No recorder passes the focus on here, so the test calls the manager itself. The successful
    // GetCaretInfo that follows shows that a caret exists, without which the final failure would
    // prove nothing.
    real.OnSetFocus(Window());
    plat::CaretInfo info;
    ASSERT_TRUE(plat::GetCaretInfo(&info));
    EXPECT_EQ(info.window, Window());
    real.OnWindowDestroyed(Window());
    EXPECT_FALSE(plat::GetCaretInfo(&info));
}

} // namespace
