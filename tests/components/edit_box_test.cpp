/*
 * Drives edit boxes loaded from records through the calls the engine would make (characters, keys,
 * mouse and focus) and checks the text, the selection, the caret and the pixels drawn. The fixture
 * installs a fake host for key states, a style table and a caret manager in the engine's shared
 * slots, and takes them out again after each test. With fixed font metrics a character is 6 pixels
 * wide, so expected positions can be worked out by hand: a box 40 wide fits six.
 */
#include "component_fixture.h"
#include "components/component_names.h"
#include "components/edit_box.h"
#include "components/style_table.h"
#include "engine_fixture.h"
#include "foundation/error_report.h"
#include "graphics/offscreen_slate.h"
#include "program_palette_host.h"
#include "graphics/slate_drawing.h"
#include "platform/font/font.h"
#include "platform/window/codes.h"
#include "shell/key_message.h"

#include <gtest/gtest.h>

using namespace enginetest;
using namespace componenttest;

namespace {

class EditBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterComponentNames();
        plat::SetFixedMetricFonts(true);
        auto* style = new QVCCharStyle;
        style->m_Id = 4;
        style->m_Size = 240; // 12 pixels: each character 6 wide
        m_Table.GetCharStyles().AddTail(style);
        SetEditStyleTable(&m_Table);
        m_PreviousCaret = SetEditCaret(&m_Caret);
        std::vector<std::vector<std::uint8_t>> records;
        // Record 0 names style 4, which the table holds; record 1 names style 9, which it lacks,
        // for the test of a failing Prepare.
        for (std::int16_t styleId : {4, 9}) {
            ObjectSpec spec;
            spec.rect = QVCRect(10, 20, 50, 40); // 40 wide: six characters fit
            testsupport::RecordWriter w;
            WriteObject(w, spec);
            w.String("").String("").String("").I16(styleId);
            records.push_back(w.Data());
        }
        ASSERT_TRUE(m_Objects.Open(records));
    }
    void TearDown() override {
        // The boxes go while the test's caret manager and style table are still installed, because
        // a box that is destroyed gives its caret back.
        m_Objects.m_Panel.GetObjects().RemoveAll();
        SetEditCaret(m_PreviousCaret);
        SetEditStyleTable(nullptr);
        plat::SetFixedMetricFonts(false);
    }
    QVCEditBox* Box() {
        auto* box = m_Objects.Load<QVCEditBox>(0);
        EXPECT_NE(box, nullptr);
        EXPECT_EQ(box->Prepare(), 1);
        box->Layout();
        return box;
    }
    static QVCKeyMessage Char(u16 c) {
        QVCKeyMessage k;
        k.m_Message = plat::WM_CHAR;
        k.m_KeyCode = c;
        return k;
    }
    static QVCKeyMessage Key(u16 vk) {
        QVCKeyMessage k;
        k.m_Message = plat::WM_KEYDOWN;
        k.m_KeyCode = vk;
        k.m_KeyDown = 1;
        return k;
    }
    void Type(QVCEditBox* box, const std::string& text) {
        for (char c : text) {
            const QVCKeyMessage k = Char(static_cast<u8>(c));
            box->OnKey(&k);
        }
    }
    // Held keys are entered in the fake host, whose key state calls then answer with the high bit
    // set. Clearing them afterwards keeps Shift or Control from leaking into the next key.
    void Press(QVCEditBox* box, u16 vk, std::initializer_list<u32> held = {}) {
        for (u32 h : held) m_Host.m_Down[h] = true;
        const QVCKeyMessage k = Key(vk);
        box->OnKey(&k);
        m_Host.m_Down.clear();
    }
    // The pair is not sorted: a start greater than the end shows which side moved.
    static std::pair<i32, i32> Sel(QVCEditBox* box) {
        return {box->GetBuffer().GetSelStart(), box->GetBuffer().GetSelEnd()};
    }

    FakeHost m_Host;
    QVCStyleTable m_Table;
    QVCEditCaretManager m_Caret;
    QVCEditCaretManager* m_PreviousCaret = nullptr;
    RecordPanel m_Objects;
};

TEST_F(EditBoxTest, TypingBackspaceAndSelectionKeys) {
    QVCEditBox* box = Box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetLineHeight() > 0, true);
    Type(box, "abcd");
    EXPECT_STREQ(box->GetBuffer().GetText(), "abcd");
    Type(box, "\b");
    EXPECT_STREQ(box->GetBuffer().GetText(), "abc");
    Press(box, plat::VK_LEFT);
    Press(box, plat::VK_HOME, {plat::VK_SHIFT}); // from the caret to the start
    EXPECT_EQ(Sel(box), (std::pair{2, 0}));
    Press(box, plat::VK_RIGHT, {plat::VK_CONTROL}); // Control+Right is End
    EXPECT_EQ(Sel(box), (std::pair{3, 3}));
    Press(box, plat::VK_HOME, {plat::VK_CONTROL}); // Control+Home stays Home
    EXPECT_EQ(Sel(box), (std::pair{0, 0}));
    Type(box, "\b"); // at 0: nothing
    Press(box, plat::VK_RIGHT, {plat::VK_CONTROL, plat::VK_SHIFT}); // select to the end
    EXPECT_EQ(Sel(box), (std::pair{0, 3}));
    Type(box, "Z");
    EXPECT_STREQ(box->GetBuffer().GetText(), "Z");
    Press(box, plat::VK_DELETE); // at the end: nothing
    Press(box, plat::VK_HOME);
    Press(box, plat::VK_DELETE);
    EXPECT_STREQ(box->GetBuffer().GetText(), "");
    // Control codes and characters from 128 up type nothing.
    for (u16 c : {9, 10, 13, 27, 0xE9, 0x80, 0xFF}) {
        const QVCKeyMessage k = Char(c);
        box->OnKey(&k);
    }
    EXPECT_STREQ(box->GetBuffer().GetText(), "");
}

// The interim character overwrites the one after the caret and leaves the caret where it is, so
// the next one overwrites it in turn: abc becomes aXc, then aYc, and c stays untouched.
TEST_F(EditBoxTest, InterimCharactersReplaceTheOneAfterTheCaret) {
    QVCEditBox* box = Box();
    ASSERT_NE(box, nullptr);
    Type(box, "abc");
    Press(box, plat::VK_LEFT);
    Press(box, plat::VK_LEFT); // the caret after "a"
    for (u16 c : {'X', 'Y'}) {
        QVCKeyMessage k;
        k.m_Message = QVCEditBox::kInterimCharacter;
        k.m_KeyCode = c;
        k.m_KeyDown = 1;
        box->OnKey(&k);
    }
    EXPECT_STREQ(box->GetBuffer().GetText(), "aYc");
    EXPECT_EQ(Sel(box), (std::pair{1, 1})); // the caret stays before the interim character
}

TEST_F(EditBoxTest, ABoxAcceptsCharactersUntilItsTextOverflowsOnce) {
    QVCEditBox* box = Box();
    ASSERT_NE(box, nullptr);
    Type(box, "abcdefghij");
    // Six characters take 36 of the 40 pixels. The seventh makes 42 and is still taken, but it
    // marks the buffer full, so h, i and j are refused. Backspace brings the width back to 36 and
    // clears the mark.
    EXPECT_STREQ(box->GetBuffer().GetText(), "abcdefg");
    EXPECT_EQ(box->GetBuffer().IsFull(), 1);
    Type(box, "\b");
    EXPECT_EQ(box->GetBuffer().IsFull(), 0);
}

TEST_F(EditBoxTest, TheTextPropertyAndItsCaret) {
    QVCEditBox* box = Box();
    ASSERT_NE(box, nullptr);
    box->OnSetFocus();
    EXPECT_EQ(m_Caret.GetOwner(), box);
    const QVCString fits("abc"), wide("much too wide");
    EXPECT_EQ(box->SetStringProperty(QVCEditBox::kPropText, &fits), 0);
    EXPECT_EQ(Sel(box), (std::pair{3, 3}));
    box->UpdateCaret();
    EXPECT_EQ(m_Caret.GetPosition().x, 18);
    EXPECT_EQ(box->SetStringProperty(QVCEditBox::kPropText, &wide), 0);
    // The text needs 13 * 6 = 78 pixels. It is kept whole, but the selection goes to the start
    // instead of the end.
    EXPECT_EQ(Sel(box), (std::pair{0, 0}));
    QVCString out;
    EXPECT_EQ(box->GetStringProperty(QVCEditBox::kPropText, &out), 0);
    EXPECT_EQ(out, wide);
    // A caret past the visible width shows at the left edge.
    box->SetSelection(10, 10, 0);
    EXPECT_EQ(m_Caret.GetPosition().x, 0);
    u32 label = 0;
    EXPECT_EQ(box->GetPropertyInfo(QVCEditBox::kPropText, &label), kPropertyString);
    EXPECT_EQ(label, 1332u);

    m_Objects.m_Panel.GetObjects().RemoveAll(); // the box goes: it gives the caret back
    EXPECT_EQ(m_Caret.GetOwner(), nullptr);
}

TEST_F(EditBoxTest, APartnerHearsTheKeysFirstAndEveryChange) {
    QVCEditBox* box = Box();
    ASSERT_NE(box, nullptr);
    struct Partner : RecordingPartner {
        // A nonzero answer means that the partner used up the key: x is not typed and gives no
        // notification, so a and b alone account for the two entries.
        i16 OnKey(const QVCKeyMessage* key) override { return key->m_KeyCode == 'x'; }
    } partner;
    box->SetPartner(&partner);
    Type(box, "axb");
    EXPECT_STREQ(box->GetBuffer().GetText(), "ab");
    Press(box, plat::VK_UP); // changes nothing: no notification
    EXPECT_EQ(partner.m_Codes, (std::vector<std::string>{"1 0", "1 0"}));
    // The partner is a local and the box outlives it until TearDown, so the link is cut first.
    box->SetPartner(nullptr);
}

TEST_F(EditBoxTest, AMissingCharacterStyleFailsPrepare) {
    SetMessageTextSource(nullptr);
    auto* box = m_Objects.Load<QVCEditBox>(1);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Prepare(), 0);
    EXPECT_EQ(m_Objects.m_World.Shown("QVCEditBox::Character style specified was not defined"), 1);
    // It still draws and takes keys without a style.
    Type(box, "q");
    EXPECT_EQ(box->Draw(nullptr, nullptr), 1);
}

TEST_F(EditBoxTest, ClicksPlaceTheSelection) {
    QVCEditBox* box = Box();
    ASSERT_NE(box, nullptr);
    box->SetText("abcdef", 1);
    // The box starts at x 10, so 12 is 2 pixels into the first character and 29 is 19 pixels in,
    // inside the fourth, which covers 18 to 23. Both place the selection after the character hit.
    const QVCPoint first(12, 30), fourth(29, 30);
    box->OnMouseDown(&first); // not focused: nothing moves yet
    box->OnClick(&first, 0);
    EXPECT_TRUE(box->HasFocus());
    box->OnMouseDown(&first); // inside the first character: after it
    EXPECT_EQ(Sel(box), (std::pair{1, 1}));
    box->OnMouseMove(&fourth);
    box->OnClick(&fourth, 0);
    // Dragging moves the start and leaves the end at 1, the reverse of the Shift keys.
    EXPECT_EQ(Sel(box), (std::pair{4, 1}));
    box->Disable(0);
    EXPECT_FALSE(box->HasFocus());
    box->OnMouseDown(&first);
    EXPECT_EQ(Sel(box), (std::pair{4, 1}));
}

// A line taller than its box is cut at the box's edges: nothing is drawn above or below the box, on a real
// slate with the engine's own drawing.
TEST_F(EditBoxTest, ALineTallerThanTheBoxIsDrawnInsideTheBoxOnly) {
    QVCEditBox* box = Box();
    ASSERT_NE(box, nullptr);
    QVCCharStyle* style = m_Table.FindCharStyle(4);
    style->m_Transparent = 0; // an opaque background shows the whole line cell
    style->m_Text = QVCColour(255, 255, 255);
    style->m_Background = QVCColour(255, 0, 0);
    box->SetText("abc", 1);
    const QVCRect boxRect(10, 20, 50, 24); // 4 high: the 12-pixel line sticks out above and below
    box->SetRect(boxRect);
    box->InvalidateLayout();
    QVCDrawingServices* previous = SetDrawingServices(&SlateDrawing());
    testsupport::ProgramPaletteHost palette;
    SetDisplayHost(&palette);
    constexpr i32 kWidth = 64, kHeight = 48;
    {
        QVCOffscreenSlate slate(kWidth, kHeight, 0, 0, 1, 0);
        ASSERT_TRUE(slate.IsValid());
        auto* bits = static_cast<const u8*>(slate.GetBitmap().m_Bits);
        // Copies the pixels before drawing, since bits points at the slate's live memory. The
        // comparison indexes y * kWidth + x, which relies on one byte a pixel and rows without
        // padding.
        const std::vector<u8> before(bits, bits + kWidth * kHeight);
        const QVCRect area(0, 0, kWidth - 1, kHeight - 1);
        box->Draw(&slate, &area);
        // Text rectangles count from the box's top, so a negative top proves the overflow. Without
        // it, finding no pixel outside would prove nothing.
        EXPECT_LT(box->GetTextRect().top, 0); // the line does stick out
        int inside = 0, outside = 0;
        for (i32 y = 0; y < kHeight; ++y)
            for (i32 x = 0; x < kWidth; ++x) {
                if (bits[y * kWidth + x] == before[y * kWidth + x]) continue;
                (boxRect.Contains(QVCPoint(x, y)) ? inside : outside) += 1;
            }
        EXPECT_GT(inside, 0);
        EXPECT_EQ(outside, 0);
    }
    SetDisplayHost(nullptr);
    SetDrawingServices(previous);
}

} // namespace

namespace {

// Rectangles at the ends of the 32-bit range, as damaged records give them: laying out, typing, the caret
// and the mouse go through them without overflowing.
TEST_F(EditBoxTest, RectanglesAtTheEndsOfTheRangeAreHandled) {
    constexpr i32 kMin = INT32_MIN, kMax = INT32_MAX;
    QVCEditBox* box = Box();
    ASSERT_NE(box, nullptr);
    // The rectangles are a point at either end, the whole range, the same range inverted, and an
    // ordinary width with a huge height. The whole range is 2^32 - 1 wide, more than an i32 holds,
    // so a plain subtraction would overflow.
    for (QVCRect r : {QVCRect(kMin, kMin, kMin, kMin), QVCRect(kMin, kMin, kMax, kMax), QVCRect(kMax, kMax, kMax, kMax),
                      QVCRect(kMax, kMax, kMin, kMin), QVCRect(0, 0, 100, kMax)}) {
        SCOPED_TRACE(r.left);
        box->SetRect(r);
        box->InvalidateLayout();
        box->Layout();
        EXPECT_LE(box->GetTextRect().top, box->GetTextRect().bottom);
        // A box without focus ignores mouse presses, so focus comes before them in each pass and
        // is dropped at its end.
        box->OnSetFocus();
        Type(box, "hello");
        for (QVCPoint p : {QVCPoint(kMin, kMin), QVCPoint(kMax, kMax), QVCPoint(0, 0)}) {
            box->OnMouseDown(&p);
            box->OnMouseMove(&p);
            box->OnClick(&p, 0);
        }
        box->UpdateCaret();
        box->UpdateFull();
        box->OnKillFocus();
    }
}

} // namespace
