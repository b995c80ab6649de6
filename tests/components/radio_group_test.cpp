/*
 * Loads radio buttons from records built in memory and checks how they act in a group and alone.
 * Make writes a group's records and loads them, Press sends a mouse press and returns what was
 * logged, and Checked reads the buttons' states back. The extra class names must be in place
 * before a record is loaded, so the fixture sets them up first.
 */
#include "component_fixture.h"
#include "components/component_names.h"
#include "components/radio_group.h"
#include "engine/hotspot.h"
#include "engine_fixture.h"
#include "foundation/error_report.h"

#include <gtest/gtest.h>

using namespace enginetest;
using namespace componenttest;

namespace {

constexpr std::uint16_t kRadioButtonClass = 20;
constexpr std::uint16_t kUnknownClass = 21;

// A radio button record at x, 20 x 20, window id w, logging "action <tag>" when it fires.
std::vector<std::uint8_t> RadioButtonRecord(std::int16_t w, std::int32_t x, std::int16_t tag, const char* value) {
    ObjectSpec spec;
    spec.window = w;
    spec.rect = QVCRect(x, 10, x + 20, 30);
    spec.handlers = {{kOnClick, {{kLogAction, tag}}}};
    testsupport::RecordWriter r;
    WriteObject(r, spec);
    r.String("on").String("off").String("").U16(0).U16(0).U16(0).String(value);
    return r.Data();
}

class RadioGroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterComponentNames();
        ExtraClassNames() = {{"radiobutton", kRadioButtonClass}, {"nosuchclass", kUnknownClass}};
        Drawer().m_Pictures = {"\\ON.dib", "\\OFF.dib"};
    }
    // The extra names live outside the fixture and would otherwise reach the next test.
    void TearDown() override { ExtraClassNames().clear(); }

    // A group of three radio buttons at x = 0, 30, 60 (window ids 11-13); with a bad class as the second child
    // when asked.
    QVCRadioGroup* Make(bool badChild = false) {
        ObjectSpec spec;
        spec.rect = QVCRect(0, 0, 100, 40);
        testsupport::RecordWriter w;
        WriteObject(w, spec);
        // The group's own object record is followed by the child count, then a class number and a
        // record for each child. The count must match the loop below.
        w.I16(3);
        for (std::int16_t i = 0; i < 3; ++i) {
            w.U16(badChild && i == 1 ? kUnknownClass : kRadioButtonClass);
            const auto child = RadioButtonRecord(11 + i, 30 * i, i, i == 0 ? "first" : "other");
            w.Bytes(child.data(), child.size());
        }
        if (!m_Objects.Open({w.Data()})) return nullptr;
        return m_Objects.Load<QVCRadioGroup>(0);
    }
    QVCRadioButton* Child(QVCRadioGroup* g, int i) { return static_cast<QVCRadioButton*>(g->GetChildren().GetAt(i)); }
    std::vector<std::string> Press(QVCRadioGroup* g, i32 x) {
        // The buttons span y 10 to 30, so 15 hits whichever one covers x. Pumping lets pending
        // actions run before the log is copied.
        const QVCPoint p(x, 15);
        Log().clear();
        g->OnMouseDown(&p);
        m_Objects.m_World.Pump();
        return Log();
    }
    std::vector<u16> Checked(QVCRadioGroup* g) {
        return {Child(g, 0)->IsChecked(), Child(g, 1)->IsChecked(), Child(g, 2)->IsChecked()};
    }

    RecordPanel m_Objects;
};

TEST_F(RadioGroupTest, OneChildAtATimeIsCheckedAndOnlyTheNewOneFires) {
    QVCRadioGroup* group = Make();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(Child(group, 0)->GetDefaultText(), QVCString("first"));
    EXPECT_EQ(Press(group, 5), (std::vector<std::string>{"action 0"}));
    EXPECT_EQ(Checked(group), (std::vector<u16>{1, 0, 0}));
    EXPECT_EQ(Press(group, 5), (std::vector<std::string>{})); // the selected one again: nothing changes
    EXPECT_EQ(Checked(group), (std::vector<u16>{1, 0, 0}));
    EXPECT_EQ(Press(group, 35), (std::vector<std::string>{"action 1"}));
    EXPECT_EQ(Checked(group), (std::vector<u16>{0, 1, 0}));
    EXPECT_EQ(Press(group, 90), (std::vector<std::string>{})); // between and after the children
    i32 id = 0;
    EXPECT_EQ(group->GetSelectedId(&id), 1);
    // The id is the child's window id, 11 + 1 for the second button, while the value property
    // below gives its position, 1.
    EXPECT_EQ(id, 12);
    i32 value = 0;
    EXPECT_EQ(group->GetIntProperty(QVCRadioGroup::kPropValue, &value), 0);
    EXPECT_EQ(value, 1);
    // Preparing fits each button to its normal picture (empty here).
    EXPECT_EQ(group->Prepare(), 1);
    // The third button starts at x = 30 * 2 = 60; its width drops from 20 to 0, so right equals
    // left.
    EXPECT_EQ(Child(group, 2)->GetRect().right, 60);
}

// A radio button fires "on_click" with its class as the subscriptions' filter, pressed or chosen by value.
TEST_F(RadioGroupTest, ClicksCarryTheButtonsClassAsTheirFilter) {
    QVCRadioGroup* g = Make();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(FiresWithClassFilter(OnClickEvent(), kRadioButtonClass, [&] { Press(g, 35); }));
    EXPECT_TRUE(FiresWithClassFilter(OnClickEvent(), kRadioButtonClass, [&] { g->SetIntProperty(28, 2); }));
    // Press pumps by itself but the property call above does not, so whatever it left pending runs
    // here and its log lines are dropped.
    m_Objects.m_World.Pump();
    Log().clear();
}

TEST_F(RadioGroupTest, TheValuePropertySelectsByPosition) {
    QVCRadioGroup* group = Make();
    ASSERT_NE(group, nullptr);
    i32 value = 0;
    group->GetIntProperty(QVCRadioGroup::kPropValue, &value);
    EXPECT_EQ(value, -1);
    // A value outside 0 to 2 selects the first button: -4 and 7 both give 0. The selected position
    // also indexes the expected flags below, so it must itself stay within 0 to 2.
    const std::pair<i32, i32> cases[] = {{2, 2}, {-4, 0}, {7, 0}, {1, 1}};
    for (auto [set, selected] : cases) {
        group->SetIntProperty(QVCRadioGroup::kPropValue, set);
        group->GetIntProperty(QVCRadioGroup::kPropValue, &value);
        EXPECT_EQ(value, selected) << set;
        std::vector<u16> expected(3, 0);
        expected[selected] = 1;
        EXPECT_EQ(Checked(group), expected) << set;
    }
    u32 label = 0;
    EXPECT_EQ(group->GetPropertyInfo(QVCRadioGroup::kPropValue, &label), kPropertyInt);
}

TEST_F(RadioGroupTest, AnUnknownChildClassIsReportedAndEndsTheGroup) {
    SetMessageTextSource([](u32 id, QVCString& out) {
        if (id != 1030) return false;
        out = "Couldn't find Display Object %d ";
        return true;
    });
    // The first child is good and only the second is not, yet the whole group is refused rather
    // than loaded with fewer buttons.
    EXPECT_EQ(Make(true), nullptr);
    EXPECT_EQ(m_Objects.m_World.Shown("Couldn't find Display Object"), 1);
    SetMessageTextSource(nullptr);
}

TEST_F(RadioGroupTest, ALoneRadioButtonTogglesOnEveryPress) {
    ASSERT_TRUE(m_Objects.Open({RadioButtonRecord(5, 0, 9, "")}));
    auto* button = m_Objects.Load<QVCRadioButton>(0);
    ASSERT_NE(button, nullptr);
    const QVCPoint p(5, 15);
    std::vector<std::string> fired;
    // Without a group a second press turns the button off, and only turning it on fires: presses
    // one and three log the action, press two logs nothing and is noted as "-".
    for (int i = 0; i < 3; ++i) {
        Log().clear();
        button->ClickAt(&p);
        m_Objects.m_World.Pump();
        fired.push_back(Log().empty() ? "-" : Log()[0]);
    }
    EXPECT_EQ(fired, (std::vector<std::string>{"action 9", "-", "action 9"}));
}

} // namespace
