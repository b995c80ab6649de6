#include "engine_fixture.h"
#include "platform/window/codes.h"
#include "shell/key_message.h"
#include "text/text_editor.h"
#include "title/results_control.h"
#include "title/search_settings.h"
#include "title/title_buttons.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace enginetest;

namespace {

using Heard = std::vector<std::pair<i32, QVCDisplayObject*>>;

// Hears what its parts tell it.
class Partner : public QVCDisplayObject {
public:
    i32 OnNotify(i32 code, QVCDisplayObject* sender) override {
        m_Heard.push_back({code, sender});
        return 0;
    }
    Heard m_Heard;
};

// Counts its refreshes.
class CountingResults : public ResultsControl {
public:
    void RefreshResults() override { ++m_Refreshes; }
    int m_Refreshes = 0;
};

QVCKeyMessage Char(u16 c) {
    QVCKeyMessage k;
    k.m_Message = plat::WM_CHAR;
    k.m_KeyCode = c;
    return k;
}
QVCKeyMessage KeyDown(u16 vk) {
    QVCKeyMessage k;
    k.m_Message = plat::WM_KEYDOWN;
    k.m_KeyCode = vk;
    k.m_KeyDown = 1;
    return k;
}

class SearchSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { SetSearchContext(&m_Settings, nullptr); }
    void TearDown() override { SetSearchContext(nullptr, nullptr); }

    template <class T>
    T* Add(i32 window, const QVCRect& rect) {
        auto* object = new T;
        object->InitObject(&m_Panel, QVCClassName());
        const u32 number = static_cast<u32>(window);
        object->SetHwnd(&number);
        object->SetRect(rect);
        m_Panel.GetObjects().Insert(object);
        return object;
    }
    EditControl* Field() {
        auto* field = Add<EditControl>(40, QVCRect(10, 10, 610, 30));
        EXPECT_EQ(field->Prepare(), 1);
        EXPECT_NE(field->GetEditor(), nullptr);
        field->SetPartner(&m_Partner);
        return field;
    }

    // The partner and the settings outlast the panel's objects. The panel is on no page: its objects draw
    // nowhere.
    EngineFixture m_World;
    Partner m_Partner;
    SearchSettings m_Settings;
    QVCDisplayPanel m_Panel;
};

TEST_F(SearchSettingsTest, SettingsStartSwitchedOnAndKeepToTheirSections) {
    for (i32 i = 0; i < 4; ++i) EXPECT_EQ(m_Settings.GetOption(i), 1) << i;
    for (i32 i = 0; i < SearchSettings::kSections; ++i) EXPECT_EQ(m_Settings.SectionSwitchGet(i), 1) << i;
    EXPECT_EQ(m_Settings.GetMode(), 0);
    EXPECT_EQ(m_Settings.GetRememberedResult(), 0);
    EXPECT_EQ(m_Settings.m_HaveResults, 0);
    EXPECT_EQ(m_Settings.m_SectionsOff, 0);
    EXPECT_TRUE(m_Settings.GetQuery1().IsEmpty());
    EXPECT_EQ(m_Settings.GetWindowPosition(), QVCPoint(160, 30)); // the middle of 640 x 480
    EXPECT_EQ(m_Settings.SectionSwitchGet(14), 0);
    EXPECT_EQ(m_Settings.SectionSwitchGet(-1), 0);
    m_Settings.SectionSwitchSet(14, 0);
    m_Settings.SectionSwitchSet(-1, 0);
    m_Settings.SectionSwitchSet(13, 0);
    EXPECT_EQ(m_Settings.SectionSwitchGet(13), 0);
    m_Settings.SetAllSwitches(0);
    EXPECT_EQ(m_Settings.GetOption(3), 0);
    EXPECT_EQ(m_Settings.SectionSwitchGet(0), 0);
}

// Each key message as the focused field turns it into an edit, and what the partner hears of it.
TEST_F(SearchSettingsTest, TheFocusedFieldEditsByKeyAndTellsItsPartner) {
    EditControl* field = Field();
    field->SetFocus(1);
    field->SetText("ab");
    struct Case {
        QVCKeyMessage m_Key;
        const char* m_Text; // after the key
        std::vector<i32> m_Codes;
    } cases[] = {
        {Char('c'), "abc", {EditControl::kChangedCode}},
        {Char(' '), "abc ", {}}, // a space moves no list
        {Char('~'), "abc ~", {EditControl::kChangedCode}},
        {Char(8), "abc ", {EditControl::kChangedCode}},
        {Char(200), "abc ", {}}, // not a character the field types
        {Char(9), "abc ", {}},
        {KeyDown(13), "abc ", {EditControl::kEnterCode}},
        {KeyDown(37), "abc ", {}},
        {KeyDown(38), "abc ", {}},
        {KeyDown(46), "abc", {EditControl::kChangedCode}}, // the space after the caret
        {KeyDown(39), "abc", {}},
        {KeyDown(36), "abc", {}}, // Home is not a key of the field
        {Char('\\'), "abc\\", {EditControl::kChangedCode}},
    };
    for (const Case& c : cases) {
        m_Partner.m_Heard.clear();
        EXPECT_EQ(field->OnKey(&c.m_Key), 1);
        EXPECT_STREQ(field->GetTextString().GetBuffer(), c.m_Text) << c.m_Key.m_KeyCode;
        std::vector<i32> codes;
        for (const auto& [code, sender] : m_Partner.m_Heard) {
            codes.push_back(code);
            EXPECT_EQ(sender, field);
        }
        EXPECT_EQ(codes, c.m_Codes) << c.m_Key.m_KeyCode;
    }
    // Without the focus every key is ignored.
    field->SetFocus(0);
    m_Partner.m_Heard.clear();
    const QVCKeyMessage x = Char('x'), enter = KeyDown(13);
    field->OnKey(&x);
    field->OnKey(&enter);
    EXPECT_STREQ(field->GetTextString().GetBuffer(), "abc\\");
    EXPECT_TRUE(m_Partner.m_Heard.empty());
}

// A press tells the partner only while the field lacks the focus; disabled fields ignore the mouse; text
// set is read back as given; the field tells its partner when it goes.
TEST_F(SearchSettingsTest, PressesTextAndGoing) {
    EditControl* field = Field();
    const QVCPoint inside(20, 15);
    EXPECT_EQ(field->OnMouseDown(&inside), 1);
    ASSERT_EQ(m_Partner.m_Heard.size(), 1u);
    EXPECT_EQ(m_Partner.m_Heard[0], (std::pair<i32, QVCDisplayObject*>{EditControl::kPressedCode, field}));
    EXPECT_EQ(field->GetMousePhase(), 1);
    EXPECT_EQ(field->OnClick(&inside, 0), 1);
    EXPECT_EQ(field->GetMousePhase(), 2);
    field->SetFocus(1);
    EXPECT_EQ(field->HasFocus(), 1);
    field->OnMouseDown(&inside);
    EXPECT_EQ(m_Partner.m_Heard.size(), 1u);
    field->SetFocus(0);
    field->SetState(kStateDisabled);
    field->OnMouseDown(&inside);
    EXPECT_EQ(m_Partner.m_Heard.size(), 1u);
    field->ClearState(kStateDisabled);

    for (const char* text : {"queen", "a\\b {x}", ""}) {
        field->SetText(text);
        QVCString out;
        EXPECT_EQ(field->GetText(out), static_cast<i32>(std::string(text).size()));
        EXPECT_STREQ(out.GetBuffer(), text);
    }
    field->SetText(nullptr);
    EXPECT_TRUE(field->GetTextString().IsEmpty());
    // The editor keeps to 30 characters.
    field->SetFocus(1);
    for (int i = 0; i < 40; ++i) {
        const QVCKeyMessage k = Char('a');
        field->OnKey(&k);
    }
    EXPECT_EQ(field->GetTextString().GetLength(), EditControl::kMaxChars);

    m_Partner.m_Heard.clear();
    m_Panel.GetObjects().Remove(field); // deletes it
    ASSERT_EQ(m_Partner.m_Heard.size(), 1u);
    EXPECT_EQ(m_Partner.m_Heard[0], (std::pair<i32, QVCDisplayObject*>{EditControl::kGoneCode, nullptr}));
}

// Section buttons only change their look; the apply button stores the choice, and the open results are
// told, with whether a section is off.
TEST_F(SearchSettingsTest, SectionSwitchesApplyOnlyWithTheApplyButton) {
    testsupport::RecordWriter w;
    ObjectSpec spec;
    WriteObject(w, spec);
    for (i32 i = 0; i < 14; ++i) {
        if (i == 5) {
            w.U16(0); // section 5 has no button
        } else {
            w.U16(1).I16(static_cast<std::int16_t>(10 + i));
        }
    }
    w.U16(1).I16(30);
    QVCStream s(w.Data().data(), static_cast<u32>(w.Data().size()));
    auto* dates = new DatesControls;
    ASSERT_EQ(dates->Load(&s, &m_Panel, QVCClassName()), 1);
    m_Panel.GetObjects().Insert(dates);
    std::vector<ZibelBut*> buttons;
    for (i32 i = 0; i < 14; ++i) buttons.push_back(i == 5 ? nullptr : Add<ZibelBut>(10 + i, QVCRect(0, 0, 5, 5)));
    ZibelBut* apply = Add<ZibelBut>(30, QVCRect(0, 0, 5, 5));
    m_Settings.SectionSwitchSet(2, 0);
    ASSERT_EQ(dates->Prepare(), 1);
    EXPECT_EQ(dates->GetSectionButton(5), nullptr);
    EXPECT_EQ(buttons[2]->IsPressed(), 0);
    EXPECT_EQ(buttons[3]->IsPressed(), 1);
    EXPECT_EQ(buttons[3]->m_Partner, dates);
    EXPECT_EQ(apply->m_Partner, dates);

    dates->OnNotify(ZibelBut::kClickedCode, buttons[3]);
    dates->OnNotify(ZibelBut::kClickedCode, buttons[2]);
    dates->OnNotify(ZibelBut::kClickedCode + 1, buttons[4]); // only clicks count
    EXPECT_EQ(buttons[3]->IsPressed(), 0);
    EXPECT_EQ(buttons[2]->IsPressed(), 1);
    EXPECT_EQ(buttons[4]->IsPressed(), 1);
    EXPECT_EQ(m_Settings.SectionSwitchGet(3), 1);

    // Without results open, the flag of switched-off sections stays.
    dates->OnNotify(ZibelBut::kClickedCode, apply);
    EXPECT_EQ(m_Settings.SectionSwitchGet(3), 0);
    EXPECT_EQ(m_Settings.SectionSwitchGet(2), 1);
    EXPECT_EQ(m_Settings.m_SectionsOff, 0);

    CountingResults results;
    m_Settings.SetResultsControl(&results);
    dates->OnNotify(ZibelBut::kClickedCode, apply); // no change: still refreshed
    EXPECT_EQ(results.m_Refreshes, 1);
    EXPECT_EQ(m_Settings.m_SectionsOff, 1);
    dates->OnNotify(ZibelBut::kClickedCode, buttons[3]);
    dates->OnNotify(ZibelBut::kClickedCode, apply);
    EXPECT_EQ(results.m_Refreshes, 2);
    EXPECT_EQ(m_Settings.m_SectionsOff, 0);
    EXPECT_EQ(m_Settings.SectionSwitchGet(3), 1);
    EXPECT_EQ(dates->OnKey(nullptr), 1); // keys go no further
    m_Settings.SetResultsControl(nullptr);
}

} // namespace
