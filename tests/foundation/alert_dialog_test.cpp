/*
 * Runs the alert dialog on a headless desktop and checks its layout, texts, focus, icon and
 * answer. A test queues a step on the dialog script and then starts the modal run; the step
 * receives the live window, may measure it into a Shot, and presses a control to end the run. The
 * step has to be queued first, because the run returns only when the dialog has ended.
 * Measurements are compared afterwards, from the copied values. The dialog behind GetAlertDialog
 * is shared, so its buttons are cleared before each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_script.h"
#include "foundation/alert_dialog.h"
#include "foundation/error_report.h"
#include "headless_desktop.h"
#include "platform/dialogs/dialogs.h"

using namespace plat;

namespace {

// Values copied while the dialog is open, so that the expectations can run after it has closed.
// The two handles are then only compared with each other, not used for calls.
struct Shot {
    Size client;
    Size outer;
    Size templateClient; // the client size the description gives
    std::vector<Rect> buttons; // client coordinates of the shown buttons, in order
    int hidden = 0;
    Rect check;
    bool checkShown = false;
    bool secondShown = false;
    bool messageScroll = false;
    std::string message;
    std::string caption;
    WindowHandle focus = kNoWindow;
    WindowHandle defaultButton = kNoWindow;
    bool noClose = false;
};

// Only the top left corner is mapped from screen to client coordinates; the far corner is rebuilt
// from the width and height, which the mapping does not change.
Rect ClientRectOf(WindowHandle dialog, WindowHandle control) {
    Rect r;
    GetWindowRect(control, &r);
    Point p{r.left, r.top};
    ScreenToClient(dialog, &p);
    return {p.x, p.y, p.x + r.Width(), p.y + r.Height()};
}

// Has to run inside a script step, while the window exists. It relies on the control ids: 101 to
// 108 for the buttons, 109 for the message, 111 for the check box and 112 for the second text.
Shot Take(WindowHandle w) {
    Shot s;
    Rect c;
    GetClientRect(w, &c);
    s.client = {c.Width(), c.Height()};
    Rect outer;
    GetWindowRect(w, &outer);
    s.outer = {outer.Width(), outer.Height()};
    // These are dialog units. MapDialogRect turns them into pixels for this dialog's font, so the
    // expected size follows the font instead of being a fixed pixel count.
    Rect t{0, 0, 226, 140};
    MapDialogRect(w, &t);
    s.templateClient = {t.Width(), t.Height()};
    // Going up by id keeps the rectangles in button order, which the row checks use to find the
    // start of the second row.
    for (int id = 101; id <= 108; ++id) {
        const WindowHandle b = GetDlgItem(w, id);
        if (IsWindowVisible(b)) s.buttons.push_back(ClientRectOf(w, b));
        else ++s.hidden;
    }
    s.checkShown = IsWindowVisible(GetDlgItem(w, 111));
    s.check = ClientRectOf(w, GetDlgItem(w, 111));
    s.secondShown = IsWindowVisible(GetDlgItem(w, 112));
    s.messageScroll = IsScrollBarShown(GetDlgItem(w, 109), SB_VERT);
    s.message = GetDlgItemString(w, 109);
    char title[100];
    GetWindowText(w, title, sizeof title);
    s.caption = title;
    s.focus = GetFocus();
    // The default button's id is in the low word of the answer; the high word carries a flag and
    // has to be cut off before the lookup.
    const LResult def = SendMessage(w, DM_GETDEFID, 0, 0);
    s.defaultButton = GetDlgItem(w, LoWord(static_cast<std::uintptr_t>(def)));
    // This style belongs to the window class, not to the one window, so it also affects other
    // dialogs of the class while it is set.
    s.noClose = (GetClassLong(w, GCL_STYLE) & CS_NOCLOSE) != 0;
    return s;
}

class AlertDialogTest : public ::testing::Test {
protected:
    void SetUp() override { GetAlertDialog().ClearButtons(); }
    // Runs the alert with n buttons (values 1, 2, 4, ...), answering with the step.
    i16 Run(int n, bool check, const QVCString& message, const QVCString& second, Shot* shot, int press = 101) {
        QVCAlertDialog& d = GetAlertDialog();
        d.ClearButtons();
        // Each button answers with its own bit: the fourth has id 104 and value 1 << 3 = 8.
        for (int i = 0; i < n; ++i) d.AddButton((std::string("B") + std::to_string(i + 1)).c_str(), static_cast<u16>(1u << i));
        if (check) d.SetCheckBox("Ignore", 0);
        // The step copies the pointer, not the Shot, so the caller's Shot must live until the run
        // returns.
        m_Script.Then([=](WindowHandle w, ModalKind) {
            if (shot) *shot = Take(w);
            if (press) PressDlgButton(w, press);
        });
        return d.Run(message, second);
    }
    testsupport::HeadlessDesktop m_Desktop;
    testsupport::DialogScript m_Script;
};

TEST_F(AlertDialogTest, ButtonsFillOneOrTwoRowsByTheirCount) {
    // Rows by count: first row + second row.
    const int rows[9][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {2, 2}, {3, 2}, {3, 3}, {4, 3}, {4, 4}};
    for (int n = 1; n <= 8; ++n) {
        Shot s;
        // The default press is id 101, the first button, whose value is 1 for every count.
        ASSERT_EQ(Run(n, false, "Message", "Location", &s), 1) << n;
        ASSERT_EQ(static_cast<int>(s.buttons.size()), n);
        EXPECT_EQ(s.hidden, 8 - n);
        const int first = rows[n][0];
        const i32 bh = s.buttons[0].Height();
        for (int row = 0; row < 2; ++row) {
            const int k = rows[n][row];
            if (k == 0) continue;
            // The second row starts right after the first: with 7 buttons in rows of 4 and 3 it
            // begins at index 4.
            const Rect* r = &s.buttons[static_cast<size_t>(row == 0 ? 0 : first)];
            // With a client height of 200 and buttons 20 high, a single row starts at 170, while
            // two rows start at 200 - 40 - 26 = 134 and 200 - 20 - 5 = 175.
            const i32 y = row == 0 ? (rows[n][1] ? s.client.cy - 2 * bh - 26 : s.client.cy - bh - 10) : s.client.cy - bh - 5;
            for (int i = 0; i < k; ++i) EXPECT_EQ(r[i].top, y) << n << " row " << row;
            if (k == 1) {
                EXPECT_NEAR(r[0].left, s.client.cx - r[0].right, 1) << n; // centred
            }
            if (k == 2) {
                // Equal gaps before, between and after.
                const i32 gap = r[0].left - 15;
                EXPECT_EQ(r[1].left - r[0].right, gap) << n;
                // The spare width is split three ways in whole pixels, so the last gap may differ
                // by a remainder of up to 2: 200 spare pixels give 66, 66 and 68.
                EXPECT_NEAR(s.client.cx - 15 - r[1].right, gap, 2) << n;
            }
            if (k >= 3) {
                // The row fills the width between margins of 15 pixels.
                EXPECT_EQ(r[0].left, 15) << n;
                // Whole-pixel widths can leave a remainder at the right, so the tolerance grows
                // with the number of buttons in the row.
                EXPECT_NEAR(s.client.cx - 15 - r[k - 1].right, 0, k) << n;
            }
        }
    }
}

TEST_F(AlertDialogTest, FiveButtonsThreeAboveTwo) {
    Shot s;
    ASSERT_EQ(Run(5, false, "Five", "Core\\Windows\\Data line 12", &s, 104), 8);
    ASSERT_EQ(s.buttons.size(), 5u);
    EXPECT_EQ(s.buttons[0].top, s.buttons[2].top);
    EXPECT_EQ(s.buttons[3].top, s.buttons[4].top);
    // The row offsets of 26 and 5 differ by 21, which is the space left between the two rows.
    EXPECT_EQ(s.buttons[3].top - s.buttons[0].top, s.buttons[0].Height() + 21);
    EXPECT_LT(s.buttons[0].left, s.buttons[1].left);
    EXPECT_TRUE(s.secondShown);
}

TEST_F(AlertDialogTest, SecondTextAndCheckBoxChangeTheHeight) {
    // Each run differs from the one before in one thing only, first the second text and then the
    // check box, so each height difference has a single cause.
    Shot withSecond, without, withCheck;
    Run(3, false, "M", "Location", &withSecond);
    Run(3, false, "M", "", &without);
    Run(3, true, "M", "", &withCheck);
    // The outer size becomes the description's client size: the frame and caption come off the client.
    EXPECT_EQ(withSecond.outer.cx, withSecond.templateClient.cx);
    EXPECT_EQ(withSecond.outer.cy, withSecond.templateClient.cy);
    EXPECT_EQ(without.outer.cy, without.templateClient.cy - 36);
    // The empty second text takes away 36 and the check box adds 30, so the dialog ends up 6
    // pixels lower than the description.
    EXPECT_EQ(withCheck.outer.cy, withCheck.templateClient.cy - 36 + 30);
    EXPECT_EQ(withSecond.client.cy - without.client.cy, 36);
    EXPECT_FALSE(without.secondShown);
    EXPECT_EQ(withCheck.client.cy - without.client.cy, 30);
    // The check box sits 26 pixels above the bottom; the buttons move up by 30.
    EXPECT_TRUE(withCheck.checkShown);
    EXPECT_FALSE(without.checkShown);
    EXPECT_EQ(withCheck.check.left, 15);
    EXPECT_EQ(withCheck.check.top, withCheck.client.cy - 26);
    // The client also grows by 30, so the buttons keep their distance from the top and the new
    // strip lies below them.
    EXPECT_EQ(withCheck.client.cy - withCheck.buttons[0].top, without.client.cy - without.buttons[0].top + 30);
}

TEST_F(AlertDialogTest, TheDialogSetsItselfUp) {
    QVCAlertDialog& d = GetAlertDialog();
    Shot s;
    d.ClearButtons();
    d.AddButton("One", 1);
    d.AddButton("Two", 2);
    d.AddButton("Three", 4);
    // The buttons have to be added first, since a default is refused while there are fewer than
    // two.
    EXPECT_TRUE(d.SetDefaultButton(2));
    m_Script.Then([&](WindowHandle w, ModalKind) {
        s = Take(w);
        PressDlgButton(w, 102);
    });
    EXPECT_EQ(d.Run("first\nsecond", ""), 2);
    EXPECT_EQ(s.message, "first\r\nsecond");
    EXPECT_FALSE(s.messageScroll);
    // With the focus on the default button, Enter and Space act on the same button.
    EXPECT_EQ(s.defaultButton, s.focus);
    EXPECT_TRUE(s.noClose);
    EXPECT_EQ(s.caption, GetDefaultAlertCaption().GetBuffer());

    std::string longText;
    for (int i = 0; i < 30; ++i) longText += "A long message line that needs room\n";
    Run(1, false, longText.c_str(), "", &s);
    EXPECT_TRUE(s.messageScroll);

    // The class lost the no-close style again when the dialog ended.
    DialogTemplate plain;
    std::string why;
    ASSERT_TRUE(CompileDialogText("DIALOG 40 20\nSTYLE CAPTION SYSMENU\n", &plain, &why));
    plain.style |= WS_VISIBLE;
    // A second, plain dialog reads the class style after the alert has ended. A style left behind
    // would take the close command from later dialogs too.
    const WindowHandle other = CreateDialogIndirectParam(plain, kNoWindow, nullptr, 0);
    EXPECT_FALSE(GetClassLong(other, GCL_STYLE) & CS_NOCLOSE);
    DestroyWindow(other);
}

TEST_F(AlertDialogTest, EndingWithoutAButton) {
    // Escape, closing, and no input at all answer 0.
    QVCAlertDialog& d = GetAlertDialog();
    d.ClearButtons();
    d.AddButton("A", 1);
    m_Script.Then([](WindowHandle w, ModalKind) {
        // IsDialogMessage is what turns Escape into a cancel command, so the key goes through it
        // instead of straight to the window.
        Message esc{w, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
        IsDialogMessage(w, &esc);
    });
    EXPECT_EQ(d.Run("x", ""), 0);
    // The no-close style takes away the user's close command, but a WM_CLOSE sent directly still
    // ends the run.
    m_Script.Then([](WindowHandle w, ModalKind) { SendMessage(w, WM_CLOSE, 0, 0); });
    EXPECT_EQ(d.Run("x", ""), 0);
    // No step is queued here, so this run also shows that an empty script does not leave the
    // dialog waiting.
    EXPECT_EQ(d.Run("x", ""), 0);

    // Without buttons the message box says so and the dialog does not run.
    d.ClearButtons();
    std::string shown;
    m_Script.Then([&](WindowHandle w, ModalKind kind) {
        EXPECT_EQ(kind, ModalKind::MessageBox);
        // 0xFFFF is the low word of -1, the id that a message box gives its text.
        shown = GetDlgItemString(w, 0xFFFF);
        PressDlgButton(w, IDOK);
    });
    // -1 means that the dialog did not run, as opposed to 0 for a dialog that ended without a
    // button.
    EXPECT_EQ(d.Run("x", ""), -1);
    EXPECT_EQ(shown, "Text dialog has no buttons");
}

TEST_F(AlertDialogTest, ACaptionFromTheStringTableAndAMissingTemplate) {
    const QVCAlertDialog captioned(110, 8108);
    EXPECT_STREQ(captioned.GetCaption().GetBuffer(), "Errors");
    EXPECT_STREQ(QVCAlertDialog(110, 0).GetCaption().GetBuffer(), ""); // the shared default serves

    // Without its template the dialog cannot run: -1, and nothing is shown.
    QVCAlertDialog missing(9999, 0);
    EXPECT_FALSE(missing.LoadTemplate(9999));
    // With a button present, the -1 below can come only from the missing template and not from an
    // empty button list.
    missing.AddButton("A", 1);
    EXPECT_EQ(missing.Run("x", ""), -1);
    // Unlike the case without buttons, not even a message box appears.
    EXPECT_TRUE(m_Script.Seen().empty());
}

TEST_F(AlertDialogTest, ButtonsAndCheckBoxAreRefusedWhenTheyDoNotFit) {
    QVCAlertDialog& d = GetAlertDialog();
    d.ClearButtons();
    for (u16 v = 1; v <= 8; ++v) EXPECT_TRUE(d.AddButton("b", v));
    // The value 9 is new, so this refusal comes from the limit of eight and not from a duplicate.
    EXPECT_FALSE(d.AddButton("ninth", 9));
    d.ClearButtons();
    EXPECT_TRUE(d.AddButton("a", 5));
    // Run answers with the button's value, so two buttons with one value could not be told apart.
    EXPECT_FALSE(d.AddButton("same value", 5));
    EXPECT_FALSE(d.SetDefaultButton(5)); // fewer than two buttons
    EXPECT_TRUE(d.SetCheckBox("c", 1));
    EXPECT_FALSE(d.SetCheckBox("again", 0));
}

TEST_F(AlertDialogTest, ThePresenterShowsReportsWithTheirCheckBox) {
    QVCAlertPresenter presenter;
    QVCErrorDialogSetup setup;
    setup.m_Buttons[0] = {kErrContinue, "Continue"};
    setup.m_Buttons[1] = {kErrQuit, "Quit"};
    setup.m_ButtonCount = 2;
    setup.m_HasCheckBox = 1;
    setup.m_CheckLabel = "Ignore this error during this run";
    setup.m_DefaultButton = kErrContinue;
    setup.m_Icon = kErrKindError;
    m_Script.Then([](WindowHandle w, ModalKind) {
        // The check box has to be pressed first, because the button ends the dialog.
        PressDlgButton(w, 111);
        PressDlgButton(w, 101);
    });
    u16 checked = 0;
    EXPECT_EQ(presenter.RunDialog(setup, "Report", "Here", &checked), static_cast<int>(kErrContinue));
    EXPECT_EQ(checked, 1);
    // The icon stays on the shared dialog after the run, and the next part builds on that.
    EXPECT_EQ(GetAlertDialog().GetIcon(), QVCAlertDialog::kIconStop);

    // A set-up that ended before the icon leaves the last one; kind 0 is the exclamation mark.
    setup.m_HasCheckBox = 0;
    setup.m_Icon = 0;
    // The same kind 0 is shown twice: with this flag set the stop icon survives, and with it
    // cleared the exclamation mark replaces it.
    setup.m_KeepIcon = 1;
    m_Script.Then([](WindowHandle w, ModalKind) { PressDlgButton(w, 101); });
    presenter.RunDialog(setup, "Report", "", &checked);
    EXPECT_EQ(GetAlertDialog().GetIcon(), QVCAlertDialog::kIconStop);
    setup.m_KeepIcon = 0;
    m_Script.Then([](WindowHandle w, ModalKind) { PressDlgButton(w, 101); });
    presenter.RunDialog(setup, "Report", "", &checked);
    EXPECT_EQ(GetAlertDialog().GetIcon(), QVCAlertDialog::kIconExclamation);
}

} // namespace
