/*
 * Exercises dialog descriptions, dialogs, message boxes, menus, property sheets and the file
 * chooser on a headless desktop. A modal call does not return until its window ends, so a test
 * first queues a step with DialogScript's Then, and that step plays the user from inside the call.
 * With no step queued, the modal window ends as if cancelled. Dialog procedures are free functions
 * and report through the globals g_Seen, g_Ending, g_Pages and g_Hook, which a test resets before
 * the run whose record it checks.
 */
#include "platform/dialogs/dialog_internal.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/menus.h"
#include "platform/resources/pack_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialog_script.h"
#include "headless_desktop.h"
#include "temp_drive.h"

using namespace plat;

namespace {

// A text that does not compile fails the test with the compiler's reason but does not stop it; the
// caller still gets the template in whatever state it was left.
DialogTemplate Compile(const std::string& text) {
    DialogTemplate t;
    std::string why;
    EXPECT_TRUE(CompileDialogText(text, &t, &why)) << why;
    return t;
}

// The two push buttons carry the ids 1 and 2, which are IDOK and IDCANCEL, so SampleProc can end
// the dialog from either. The style does not ask for visibility; tests that need a shown modeless
// dialog add WS_VISIBLE themselves.
const char* const kSample = R"(# a sample
DIALOG 120 60
STYLE CAPTION SYSMENU MODALFRAME
CAPTION "Sample \"one\""
FONT 8 "MS Sans Serif"
EDITTEXT 10 4 4 80 12 AUTOHSCROLL
CHECKBOX 11 4 20 80 10 "&Tick"
DEFPUSHBUTTON 1 4 40 50 14 "OK"
PUSHBUTTON 2 60 40 50 14 "Cancel"
)";

TEST(DialogTemplateTest, TextCompilesToBinaryAndBack) {
    const DialogTemplate t = Compile(kSample);
    EXPECT_EQ(t.cx, 120);
    EXPECT_EQ(t.cy, 60);
    EXPECT_EQ(t.caption, "Sample \"one\"");
    EXPECT_TRUE(t.style & WS_CAPTION);
    EXPECT_TRUE(t.style & DS_MODALFRAME);
    ASSERT_EQ(t.items.size(), 4u);
    EXPECT_EQ(t.items[0].className, "EDIT");
    EXPECT_TRUE(t.items[0].style & ES_AUTOHSCROLL);
    // The button type is a number in the low bits and not a set of flags, so it is masked out and
    // compared whole; testing single bits would confuse one type with another.
    EXPECT_EQ(t.items[1].style & BS_TYPEMASK, BS_AUTOCHECKBOX);
    EXPECT_EQ(t.items[2].style & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(t.items[3].text, "Cancel");

    const std::vector<u8> bytes = WriteDialogTemplate(t);
    DialogTemplate back;
    ASSERT_TRUE(ParseDialogTemplate(bytes.data(), static_cast<u32>(bytes.size()), &back));
    // Writing the parsed template again and comparing the bytes covers everything the format
    // stores, without a comparison field by field.
    EXPECT_EQ(WriteDialogTemplate(back), bytes);
    // Every cut of the description is refused without reading past it.
    for (size_t n = 0; n < bytes.size(); ++n) {
        // Each cut gets a vector of its own, so a read past its end leaves the buffer instead of
        // landing on the remaining valid bytes. The first turn passes a size of zero, with a
        // pointer that may be null.
        const std::vector<u8> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(ParseDialogTemplate(cut.data(), static_cast<u32>(n), &back)) << n;
    }
}

TEST(DialogTemplateTest, BadTextsNameTheirLine) {
    // Lines are counted from 1. The last text holds nothing but a comment, so its error has no
    // line to name.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"PUSHBUTTON 1 0 0 10 10\n", "line 1: the description must start with DIALOG <cx> <cy>"},
        {"DIALOG 10\n", "line 1: expected DIALOG <cx> <cy>"},
        {"DIALOG 10 10\nBUTTONZ 1 0 0 1 1\n", "line 2: unknown statement BUTTONZ"},
        {"DIALOG 10 10\nPUSHBUTTON 1 0 0 1\n", "line 2: expected PUSHBUTTON <id> <x> <y> <cx> <cy>"},
        {"DIALOG 10 10\nCAPTION \"open\n", "line 2: a text has no closing quote"},
        {"DIALOG 10 10\nLTEXT 1 0 0 1 1 WIGGLY\n", "line 2: unknown control flag WIGGLY"},
        {"DIALOG 10 10\nFONT 73 \"Arial\"\n", "line 2: a font of more than 72 points"},
        {"DIALOG 10 10\nFONT 4352 \"Arial\"\n", "line 2: a font of more than 72 points"},
        {"# nothing\n", "no DIALOG line"},
    };
    for (const auto& c : cases) {
        DialogTemplate t;
        std::string why;
        EXPECT_FALSE(CompileDialogText(c.text, &t, &why)) << c.text;
        EXPECT_EQ(why, c.error) << c.text;
    }
}

class DialogsTest : public ::testing::Test {
protected:
    testsupport::HeadlessDesktop m_Desktop;
};

struct Seen {
    std::vector<int> commands;
    std::vector<i32> notes;
};
Seen g_Seen;

// Records the control id from the low word of each WM_COMMAND and ends the dialog for OK with 100
// and for Cancel with 200. Those values differ from the ids, so a test can tell that the result
// came through EndDialog here.
LResult SampleProc(WindowHandle w, u32 message, WParam wParam, LParam) {
    if (message == WM_COMMAND) {
        const int id = LoWord(wParam);
        g_Seen.commands.push_back(id);
        if (id == IDOK || id == IDCANCEL) EndDialog(w, id == IDOK ? 100 : 200);
        return 1;
    }
    return message == WM_INITDIALOG ? 1 : 0;
}

TEST_F(DialogsTest, ModalDialogsEndByButtonEnterEscapeOrLackOfInput) {
    const DialogTemplate t = Compile(kSample);
    testsupport::DialogScript script;
    std::string typed;
    u32 ticked = 0;
    // The step runs inside the DialogBoxIndirectParam call below. It captures locals by reference,
    // so they have to live until that call has returned.
    script.Then([&](WindowHandle w, ModalKind) {
        // Typing into the field, ticking the box by a click, then Enter: the default button.
        const WindowHandle edit = GetDlgItem(w, 10);
        SetFocus(edit);
        for (char c : std::string("abc")) SendMessage(edit, WM_CHAR, static_cast<u8>(c), 0);
        // The backspace is the fourth change to the field: it leaves "ab" and accounts for the
        // fourth 10 among the commands.
        SendMessage(edit, WM_CHAR, VK_BACK, 0);
        typed = GetDlgItemString(w, 10);
        PressDlgButton(w, 11);
        ticked = IsDlgButtonChecked(w, 11);
        // Enter is addressed to the edit field, not to a button. IsDialogMessage has to find the
        // default button from there, which SampleProc then sees as IDOK and answers with 100.
        Message enter{edit, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
        EXPECT_TRUE(IsDialogMessage(w, &enter));
    });
    g_Seen = {};
    EXPECT_EQ(DialogBoxIndirectParam(t, kNoWindow, SampleProc, 0), 100);
    EXPECT_EQ(typed, "ab");
    EXPECT_EQ(ticked, BST_CHECKED);
    // Each change of the field is told (EN_CHANGE), then the tick and the default button.
    EXPECT_EQ(g_Seen.commands, (std::vector<int>{10, 10, 10, 10, 11, IDOK}));

    script.Then([](WindowHandle w, ModalKind) {
        // Escape arrives at SampleProc as IDCANCEL, which gives the 200 below.
        Message escape{w, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
        IsDialogMessage(w, &escape);
    });
    EXPECT_EQ(DialogBoxIndirectParam(t, kNoWindow, SampleProc, 0), 200);

    // Nothing answers and no input can come: the dialog is cancelled, never waited on.
    EXPECT_EQ(DialogBoxIndirectParam(t, kNoWindow, SampleProc, 0), 200);
    // The dialog that had no step queued is counted as well.
    EXPECT_EQ(script.Seen().size(), 3u);
}

TEST_F(DialogsTest, TabMovesThroughTheTabStopsThatCanTakeTheFocus) {
    DialogTemplate t = Compile(kSample);
    t.style |= WS_VISIBLE;
    const WindowHandle w = CreateDialogIndirectParam(t, kNoWindow, SampleProc, 0);
    ASSERT_NE(w, kNoWindow);
    EnableWindow(GetDlgItem(w, IDOK), false);
    SetFocus(GetDlgItem(w, 10));
    std::vector<int> order;
    // Starting from the field 10, the first Tab reaches 11, the second skips the disabled OK and
    // reaches Cancel, the third wraps round to 10 and the fourth reaches 11 again. The message is
    // built anew in each turn because the focus it is addressed to has moved.
    for (int i = 0; i < 4; ++i) {
        Message tab{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
        EXPECT_TRUE(IsDialogMessage(w, &tab));
        order.push_back(GetDlgCtrlID(GetFocus()));
    }
    EXPECT_EQ(order, (std::vector<int>{11, IDCANCEL, 10, 11})); // the disabled OK is passed over
    // A message for another window is none of the dialog's business.
    const WindowHandle other = m_Desktop.MakeWindow({0, 0, 10, 10});
    Message elsewhere{other, WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_FALSE(IsDialogMessage(w, &elsewhere));
    DestroyWindow(w);
}

TEST_F(DialogsTest, DialogUnitsFollowTheFont) {
    DialogTemplate t = Compile(kSample);
    t.style |= WS_VISIBLE;
    const WindowHandle w = CreateDialogIndirectParam(t, kNoWindow, SampleProc, 0);
    ASSERT_NE(w, kNoWindow);
    const Size base = GetDialogBaseUnits(w);
    EXPECT_GT(base.cx, 3);
    EXPECT_GT(base.cy, 9);
    Rect client, button;
    GetClientRect(w, &client);
    // Horizontal units are quarters of the base width and vertical ones eighths of the base
    // height. With a base of 6 by 13, 120 by 60 units would make 180 by 97 pixels, the half pixel
    // being dropped.
    EXPECT_EQ(client.Width(), 120 * base.cx / 4);
    EXPECT_EQ(client.Height(), 60 * base.cy / 8);
    GetWindowRect(GetDlgItem(w, 2), &button);
    // GetWindowRect answers in screen coordinates, so the screen position of the client area's
    // corner is subtracted before comparing.
    Point origin{0, 0};
    ClientToScreen(w, &origin);
    EXPECT_EQ(button.left - origin.x, 60 * base.cx / 4);
    // The width is the distance between two converted edges, at 60 and 60 + 50 = 110 units. With a
    // base width of 6 that is 165 - 90 = 75 pixels. Converting edges lets controls that touch in
    // units also touch in pixels.
    EXPECT_EQ(button.Width(), 110 * base.cx / 4 - 60 * base.cx / 4);
    DestroyWindow(w);
}

// A description's font stops at the largest size: a binary description that asks for more is read at
// it, and a dialog made from a description in code is measured with it.
TEST_F(DialogsTest, FontSizesStopAtTheLargest) {
    DialogTemplate t = Compile("DIALOG 100 40\nFONT 72 \"MS Sans Serif\"\nLTEXT 1 0 0 90 30 \"Wide text\"\n");
    ASSERT_EQ(t.pointSize, kMaxDialogPoints);
    t.style |= WS_VISIBLE;
    const WindowHandle largest = CreateDialogIndirectParam(t, kNoWindow, SampleProc, 0);
    ASSERT_NE(largest, kNoWindow);
    // The yardstick: a dialog whose font has exactly the largest size. Larger requests must
    // measure the same.
    const Size base = GetDialogBaseUnits(largest);
    DestroyWindow(largest);
    for (u16 points : {u16{kMaxDialogPoints + 1}, u16{4352}, u16{65535}}) {
        SCOPED_TRACE(points);
        // Set directly in the structure, since the text compiler refuses such sizes.
        t.pointSize = points;
        const std::vector<u8> bytes = WriteDialogTemplate(t);
        DialogTemplate back;
        ASSERT_TRUE(ParseDialogTemplate(bytes.data(), static_cast<u32>(bytes.size()), &back));
        EXPECT_EQ(back.pointSize, kMaxDialogPoints);
        // Made from t, which still holds the excessive size, and not from the parsed copy;
        // creation therefore has to apply the limit itself.
        const WindowHandle w = CreateDialogIndirectParam(t, kNoWindow, SampleProc, 0);
        ASSERT_NE(w, kNoWindow);
        EXPECT_EQ(GetDialogBaseUnits(w), base);
        DestroyWindow(w);
    }
}

// Descriptions may name any number of faces: of the fonts made for them only a few outlive their
// dialogs, while the font of a dialog still open stays whatever else comes and goes.
TEST_F(DialogsTest, DialogFontsStayFewAndThoseInUseStay) {
    // The templates differ in the face name alone, so each new name asks for a font of its own.
    auto make = [](const std::string& face) {
        DialogTemplate t = Compile("DIALOG 100 40\nFONT 9 \"" + face + "\"\nLTEXT 1 0 0 90 30 \"Text\"\n");
        t.style |= WS_VISIBLE;
        return CreateDialogIndirectParam(t, kNoWindow, SampleProc, 0);
    };
    // GetObject fails for a font that has been deleted, which is how this test asks whether a
    // handle is still alive. It also fills in the face name checked below.
    LogFont logical;
    const WindowHandle open = make("Open Face");
    ASSERT_NE(open, kNoWindow);
    const auto openFont = static_cast<FontHandle>(SendMessage(open, WM_GETFONT, 0, 0));
    const FontHandle standard = dlg::DefaultDialogFont();
    std::vector<FontHandle> made;
    for (int i = 0; i < 64; ++i) {
        const WindowHandle w = make("Face " + std::to_string(i));
        ASSERT_NE(w, kNoWindow);
        made.push_back(static_cast<FontHandle>(SendMessage(w, WM_GETFONT, 0, 0)));
        m_Desktop.Pump();
        DestroyWindow(w);
    }
    // Neither the open dialog's font nor the standard one is in this list, so the count covers
    // just the fonts of dialogs that have closed.
    const auto alive = std::count_if(made.begin(), made.end(), [&](FontHandle f) { return GetObject(f, &logical); });
    EXPECT_EQ(static_cast<size_t>(alive), dlg::kKeptDialogFonts);
    EXPECT_TRUE(GetObject(made.back(), &logical)) << "the last used are the ones kept";
    ASSERT_TRUE(GetObject(openFont, &logical));
    EXPECT_STREQ(logical.lfFaceName, "Open Face");
    EXPECT_TRUE(GetObject(standard, &logical));
    // The open dialog still paints with its font; closed, its font is one among those kept.
    InvalidateRect(open, nullptr, true);
    m_Desktop.Pump();
    DestroyWindow(open);
    EXPECT_TRUE(GetObject(openFont, &logical));
    // Closing the dialog turned its font into the latest of those kept, so it takes
    // kKeptDialogFonts newer ones to push it out. The standard font is not subject to this and
    // stays.
    for (int i = 0; i < static_cast<int>(dlg::kKeptDialogFonts); ++i) {
        const WindowHandle w = make("Later " + std::to_string(i));
        DestroyWindow(w);
    }
    EXPECT_FALSE(GetObject(openFont, &logical));
    EXPECT_TRUE(GetObject(standard, &logical));
}

// A procedure that destroys its dialog when the message comes, answering as told.
struct Ending {
    u32 message = 0;
    // EndingProc returns this after destroying its dialog. EndingPageProc reads it as a choice
    // instead: zero destroys the page, anything else the sheet around it.
    LResult answer = 0;
    // The window that was destroyed, or kNoWindow while none has been. Once set, the procedures
    // ignore everything further, so g_Ending must be filled anew for each window that is to end.
    WindowHandle ended = kNoWindow;
};
Ending g_Ending;

LResult EndingProc(WindowHandle w, u32 message, WParam, LParam) {
    if (message != g_Ending.message || g_Ending.ended != kNoWindow) return 0;
    // Recorded before the call because DestroyWindow sends messages to this same procedure; the
    // check above then turns them away instead of destroying the window twice.
    g_Ending.ended = w;
    DestroyWindow(w);
    return g_Ending.answer;
}

// A dialog its procedure destroys while it is made or shown is no dialog: creation answers none, a modal
// dialog does not run, and the dialog's data goes once.
TEST_F(DialogsTest, ADialogDestroyedAsItIsMadeGivesNone) {
    const struct {
        u32 message;
        LResult answer;
    } cases[] = {
        {WM_SIZE, 0},       {WM_MOVE, 0},       {WM_SETFONT, 0},    {WM_SETFONT, 1},
        {WM_INITDIALOG, 0}, {WM_INITDIALOG, 1}, {WM_SHOWWINDOW, 0}, {WM_SHOWWINDOW, 1},
    };
    testsupport::DialogScript script;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "message " << c.message << " answered " << c.answer);
        DialogTemplate t = Compile(kSample);
        g_Ending = {c.message, c.answer, kNoWindow};
        const LParam modal = DialogBoxIndirectParam(t, kNoWindow, EndingProc, 0);
        // EndingProc never calls EndDialog, so both results come from the dialog code. A dialog
        // lost while it is being made gives -1; by WM_SHOWWINDOW it has been made, and its loss
        // counts as a cancel.
        EXPECT_EQ(modal, c.message == WM_SHOWWINDOW ? IDCANCEL : -1); // shown, it ends as if cancelled
        ASSERT_NE(g_Ending.ended, kNoWindow);
        EXPECT_FALSE(IsWindow(g_Ending.ended));

        // Without this style the modeless dialog would not be shown during creation, and the
        // WM_SHOWWINDOW cases would have nothing to react to.
        t.style |= WS_VISIBLE;
        g_Ending = {c.message, c.answer, kNoWindow};
        EXPECT_EQ(CreateDialogIndirectParam(t, kNoWindow, EndingProc, 0), kNoWindow);
        ASSERT_NE(g_Ending.ended, kNoWindow);
        EXPECT_FALSE(IsWindow(g_Ending.ended));
    }
    // None of the modal attempts got as far as asking the script for an answer.
    EXPECT_TRUE(script.Seen().empty());
    // A notification that ends the dialog answers nothing further.
    const DialogTemplate t = Compile(kSample);
    // Creation succeeds here because the awaited message is not part of it; the dialog lives until
    // the notification is sent by hand below.
    g_Ending = {WM_NOTIFY, 1, kNoWindow};
    const WindowHandle w = CreateDialogIndirectParam(t, kNoWindow, EndingProc, 0);
    ASSERT_NE(w, kNoWindow);
    NmHdr note;
    // The procedure answers 1, yet the sender gets 0, because the dialog that would carry the
    // answer is gone.
    EXPECT_EQ(SendMessage(w, WM_NOTIFY, 0, reinterpret_cast<LParam>(&note)), 0);
    EXPECT_FALSE(IsWindow(w));
    // The font those dialogs shared is still sound for the next.
    const WindowHandle next = CreateDialogIndirectParam(t, kNoWindow, SampleProc, 0);
    ASSERT_NE(next, kNoWindow);
    LogFont logical;
    EXPECT_TRUE(GetObject(static_cast<FontHandle>(SendMessage(next, WM_GETFONT, 0, 0)), &logical));
    DestroyWindow(next);
}

TEST_F(DialogsTest, MessageBoxesOfferTheStandardButtons) {
    // The ids stand in the order of the buttons, so the last one in each list is the last button
    // of the box.
    const struct {
        u32 style;
        std::vector<int> ids;
    } sets[] = {
        {MB_OK, {IDOK}},
        {MB_OKCANCEL, {IDOK, IDCANCEL}},
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}},
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}},
        {MB_YESNO, {IDYES, IDNO}},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}},
    };
    testsupport::DialogScript script;
    for (const auto& set : sets) {
        std::vector<int> present;
        script.Then([&](WindowHandle w, ModalKind kind) {
            EXPECT_EQ(kind, ModalKind::MessageBox);
            // Looks for every id from IDOK to IDNO, so a button that does not belong to the set is
            // noticed as well as one that is missing.
            for (int id = IDOK; id <= IDNO; ++id)
                if (GetDlgItem(w, id) != kNoWindow) present.push_back(id);
            PressDlgButton(w, set.ids.back());
        });
        EXPECT_EQ(MessageBox(kNoWindow, "Text", "Caption", set.style | MB_ICONQUESTION), set.ids.back());
        // The scan finds ids in rising order while the table follows the buttons: Yes, No, Cancel
        // is 6, 7, 2 there and has to become 2, 6, 7.
        std::vector<int> expected = set.ids;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(present, expected);
    }
    // The text and the icon above the buttons, which stand centred in a row.
    script.Then([&](WindowHandle w, ModalKind) {
        Rect client, text, yes, no;
        GetClientRect(w, &client);
        // Turns a control's rectangle from screen to client coordinates. The new rectangle is
        // built completely before it is assigned, so Width and Height still use the old edges.
        const auto at = [&](int id, Rect* r) {
            GetWindowRect(GetDlgItem(w, id), r);
            Point p{r->left, r->top};
            ScreenToClient(w, &p);
            *r = {p.x, p.y, p.x + r->Width(), p.y + r->Height()};
        };
        at(0xFFFF, &text);
        at(IDYES, &yes);
        at(IDNO, &no);
        EXPECT_GE(text.left, 12 + 32);
        EXPECT_LE(text.bottom, yes.top);
        EXPECT_EQ(yes.top, no.top);
        // Equal margins on both sides mean a centred row; two pixels are allowed for rounding.
        EXPECT_NEAR(yes.left - client.left, client.right - no.right, 2);
        EXPECT_EQ(GetFocus(), GetDlgItem(w, IDNO)); // the second button is the default
        // A picture is written just when the variable names a folder, so an ordinary run leaves no
        // file behind.
        if (const char* dir = std::getenv("QUARN_SCREENSHOTS")) {
            PresentScreen();
            m_Desktop.Backend().WriteScreenshot(std::string(dir) + "/message_box.png", nullptr);
        }
        // Yes is not the default here, so the result IDYES tells this press apart from an
        // unanswered box, which would give IDNO.
        PressDlgButton(w, IDYES);
    });
    EXPECT_EQ(MessageBox(kNoWindow, "Do you wish to choose another data path?\nThe one set cannot be found.", "Quarn",
                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2),
              IDYES);

    // Unanswered: a box without Cancel answers its last button, one with Cancel answers Cancel.
    EXPECT_EQ(MessageBox(kNoWindow, "Text", nullptr, MB_YESNO), IDNO);
    EXPECT_EQ(MessageBox(kNoWindow, "Text", nullptr, MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBox(kNoWindow, "Text", nullptr, MB_OK), IDOK);
}

TEST_F(DialogsTest, MenusKeepTheirItemsByPositionAndId) {
    const MenuHandle m = CreatePopupMenu();
    ASSERT_TRUE(AppendMenu(m, MF_STRING, 7, "Seven"));
    ASSERT_TRUE(AppendMenu(m, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(AppendMenu(m, MF_STRING | MF_GRAYED, 9, "Nine"));
    // With MF_POPUP the third argument is taken as a menu handle. This one belongs to no menu, and
    // the refused call must leave the count at 3.
    EXPECT_FALSE(AppendMenu(m, MF_POPUP, 12345, "No such sub-menu"));
    EXPECT_EQ(GetMenuItemCount(m), 3);
    // CheckMenuItem and EnableMenuItem return the state before the change, so checking an
    // unchecked item gives MF_UNCHECKED. Position 5 lies beyond the three items and gives all
    // ones. The check is set by position and read back by id, showing that both reach the same
    // item.
    EXPECT_EQ(CheckMenuItem(m, 0, MF_BYPOSITION | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(GetMenuState(m, 7, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(EnableMenuItem(m, 2, MF_BYPOSITION | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(m, 5, MF_BYPOSITION), 0xFFFFFFFFu);
    EXPECT_EQ(GetMenuString(m, 9, MF_BYCOMMAND), "Nine");

    // Tracking: a disabled item cannot be chosen; the choice comes back as WM_COMMAND.
    std::vector<WParam> commands;
    testsupport::HeadlessDesktop::s_Paint = nullptr;
    const WindowHandle owner = m_Desktop.MakeWindow({0, 0, 100, 100});
    // The item was enabled above and has to be grey again for the step to be refused it.
    EnableMenuItem(m, 2, MF_BYPOSITION | MF_GRAYED);
    testsupport::DialogScript script;
    script.Then([&](WindowHandle popup, ModalKind kind) {
        EXPECT_EQ(kind, ModalKind::PopupMenu);
        EXPECT_EQ(GetTrackedMenu(popup), m);
        EXPECT_FALSE(ChooseTrackedItem(popup, 1)); // the separator
        EXPECT_FALSE(ChooseTrackedItem(popup, 2)); // greyed
        EXPECT_TRUE(ChooseTrackedItem(popup, 0));
    });
    // TPM_RETURNCMD makes the chosen id the return value: 7 belongs to position 0. Zero means that
    // nothing was chosen.
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 7);
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 0); // dismissed
    // The later items move up: the separator is now at 0 and the item with id 9 at 1.
    EXPECT_TRUE(DeleteMenu(m, 0, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemID(m, 1), 9u);
    EXPECT_TRUE(DestroyMenu(m));
    EXPECT_FALSE(IsMenu(m));

    // The system menu comes with the standard items; choosing one sends the system command.
    const MenuHandle sys = GetSystemMenu(owner, false);
    EXPECT_EQ(GetMenuItemID(sys, GetMenuItemCount(sys) - 1), SC_CLOSE);
    EXPECT_EQ(GetSystemMenu(owner, false), sys);
}

struct PageLog {
    std::vector<std::pair<int, i32>> notes; // page, code
    // Counts WM_INITDIALOG for each page. PageProc uses its N as the index, so N has to be 0 or 1.
    int inits[2] = {};
};
PageLog g_Pages;

// The messages do not say which page they concern, so each page gets its own instance of the
// procedure with its number built in.
template <int N>
LResult PageProc(WindowHandle w, u32 message, WParam, LParam lParam) {
    if (message == WM_INITDIALOG) ++g_Pages.inits[N];
    if (message == WM_NOTIFY) {
        g_Pages.notes.emplace_back(N, reinterpret_cast<const NmHdr*>(lParam)->code);
        // The return value 1 says that the notification was handled; the answer for the sheet is
        // stored separately. Zero lets the page be left and applied.
        SetDialogMsgResult(w, 0);
        return 1;
    }
    return 0;
}

TEST_F(DialogsTest, PropertySheetsMakePagesWhenShownAndApplyThem) {
    // The pages come from a resource module of their own.
    ResourcePackWriter pack;
    for (const auto& [name, text] : {std::pair<const char*, const char*>{"PAGEONE", "DIALOG 100 50\nSTYLE CHILD\nCAPTION \"One\"\nCHECKBOX 5 4 4 60 10 \"Box\"\n"},
                                     {"PAGETWO", "DIALOG 120 40\nSTYLE CHILD\nCAPTION \"Two\"\nEDITTEXT 6 4 4 60 12\n"}}) {
        const std::vector<u8> bytes = WriteDialogTemplate(Compile(text));
        ASSERT_TRUE(pack.Add(RT_DIALOG, name, bytes.data(), static_cast<u32>(bytes.size())));
    }
    const std::vector<u8> image = pack.Build();
    const ModuleHandle module = LoadModuleFromMemory(image.data(), static_cast<u32>(image.size()));
    ASSERT_NE(module, nullptr);
    PropSheetHeader header;
    header.caption = "Sheet";
    header.pages = {{module, "PAGEONE", PageProc<0>, 0}, {module, "PAGETWO", PageProc<1>, 0}};

    g_Pages = {};
    testsupport::DialogScript script;
    script.Then([](WindowHandle sheet, ModalKind kind) {
        EXPECT_EQ(kind, ModalKind::PropertySheet);
        const std::vector<WindowHandle> pages = GetPropertySheetPages(sheet);
        // A failed ASSERT inside the step leaves just the lambda, not the test, and the press of
        // OK below would then be skipped.
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_NE(pages[0], kNoWindow);
        EXPECT_EQ(pages[1], kNoWindow); // not shown yet
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(pages[0], 5)));
        PressDlgButton(sheet, IDOK);
    });
    EXPECT_EQ(PropertySheet(header), 1);
    EXPECT_EQ(g_Pages.inits[0], 1);
    EXPECT_EQ(g_Pages.inits[1], 0);
    // The second page was never made, so it hears nothing. The first is told that it is being left
    // before it is told to apply.
    EXPECT_EQ(g_Pages.notes, (std::vector<std::pair<int, i32>>{{0, PSN_SETACTIVE}, {0, PSN_KILLACTIVE}, {0, PSN_APPLY}}));

    g_Pages = {};
    script.Then([](WindowHandle sheet, ModalKind) {
        EXPECT_TRUE(SelectPropertySheetPage(sheet, 1));
        const std::vector<WindowHandle> pages = GetPropertySheetPages(sheet);
        EXPECT_FALSE(IsWindowVisible(pages[0]));
        EXPECT_TRUE(IsWindowVisible(pages[1]));
        SendMessage(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    EXPECT_EQ(PropertySheet(header), 0);
    EXPECT_EQ(g_Pages.inits[1], 1);
    // Both pages have been made by now, so cancelling resets both, in page order. The page in view
    // gets no PSN_KILLACTIVE on this way out.
    EXPECT_EQ(g_Pages.notes, (std::vector<std::pair<int, i32>>{{0, PSN_SETACTIVE}, {0, PSN_KILLACTIVE}, {1, PSN_SETACTIVE},
                                                               {0, PSN_RESET}, {1, PSN_RESET}}));
    // The missing page is the third and not the one shown first, yet the whole sheet is refused.
    header.pages.push_back({module, "MISSING", PageProc<0>, 0});
    EXPECT_EQ(PropertySheet(header), -1);
    FreeModule(module);
}

// The page destroys itself, or the sheet, at the first g_Ending.message (a notification code for WM_NOTIFY).
LResult EndingPageProc(WindowHandle w, u32 message, WParam, LParam lParam) {
    // A notification's code lies in the structure behind lParam. The test for WM_NOTIFY comes
    // first because other messages carry no such pointer there. Property sheet codes are negative,
    // so as unsigned numbers they stay clear of the message numbers.
    const bool due = message == g_Ending.message ||
                     (message == WM_NOTIFY &&
                      static_cast<u32>(reinterpret_cast<const NmHdr*>(lParam)->code) == g_Ending.message);
    if (!due || g_Ending.ended != kNoWindow) return 0;
    g_Ending.ended = g_Ending.answer ? GetParent(w) : w;
    DestroyWindow(g_Ending.ended);
    return 0;
}

// A page destroyed as it is made or first shown is made again when next chosen; a sheet destroyed so
// does not run.
TEST_F(DialogsTest, PropertySheetPagesDestroyedAsTheyAreMadeAreMadeAgain) {
    ResourcePackWriter pack;
    const std::vector<u8> bytes = WriteDialogTemplate(
        Compile("DIALOG 100 50\nSTYLE CHILD\nCAPTION \"One\"\nCHECKBOX 5 4 4 60 10 \"Box\"\n"));
    ASSERT_TRUE(pack.Add(RT_DIALOG, "PAGE", bytes.data(), static_cast<u32>(bytes.size())));
    const std::vector<u8> image = pack.Build();
    const ModuleHandle module = LoadModuleFromMemory(image.data(), static_cast<u32>(image.size()));
    ASSERT_NE(module, nullptr);
    PropSheetHeader header;
    header.caption = "Sheet";
    header.pages = {{module, "PAGE", EndingPageProc, 0}, {module, "PAGE", PageProc<1>, 0}};
    testsupport::DialogScript script;
    // Three moments in a page's life: while it is made, while it is initialised, and when it is
    // told that it is being shown.
    for (const u32 message : {WM_SIZE, WM_INITDIALOG, static_cast<u32>(PSN_SETACTIVE)}) {
        SCOPED_TRACE(message);
        g_Ending = {message, 0, kNoWindow};
        script.Then([](WindowHandle sheet, ModalKind) {
            // The page destroyed itself before the step ran, and the sheet carries on with an
            // empty place for it. Going to the other page and back makes it anew; g_Ending.ended
            // is set by then, so the new one survives.
            EXPECT_EQ(GetPropertySheetPages(sheet)[0], kNoWindow);
            EXPECT_TRUE(SelectPropertySheetPage(sheet, 1));
            EXPECT_TRUE(SelectPropertySheetPage(sheet, 0));
            const WindowHandle again = GetPropertySheetPages(sheet)[0];
            EXPECT_TRUE(IsWindow(again));
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(again, 5)));
            PressDlgButton(sheet, IDOK);
        });
        EXPECT_EQ(PropertySheet(header), 1);
        EXPECT_TRUE(script.Done());

        const size_t seen = script.Seen().size();
        // The answer 1 now has the page destroy the sheet. No step is queued, and the unchanged
        // count below shows that the sheet never waited for input.
        g_Ending = {message, 1, kNoWindow};
        EXPECT_EQ(PropertySheet(header), -1);
        EXPECT_NE(g_Ending.ended, kNoWindow);
        EXPECT_FALSE(IsWindow(g_Ending.ended));
        EXPECT_EQ(script.Seen().size(), seen);
    }
    FreeModule(module);
}

struct HookLog {
    std::vector<i32> codes;
    // Overwritten at every notification, so it ends as the folder at the last one.
    std::string folder;
};
HookLog g_Hook;

// The hook window is a child of the chooser, so requests go to its parent. It asks for the folder
// at each notification, and at the first it renames Cancel and hides OK, leaving "Select" as the
// way to finish.
LResult ChooserHook(WindowHandle hook, u32 message, WParam, LParam lParam) {
    if (message != WM_NOTIFY) return 0;
    const auto* n = reinterpret_cast<const OfNotify*>(lParam);
    g_Hook.codes.push_back(n->hdr.code);
    char folder[260] = {};
    SendMessage(GetParent(hook), CDM_GETFOLDERPATH, sizeof folder, reinterpret_cast<LParam>(folder));
    g_Hook.folder = folder;
    if (n->hdr.code == CDN_INITDONE) {
        SendMessage(GetParent(hook), CDM_SETCONTROLTEXT, IDCANCEL, reinterpret_cast<LParam>("Select"));
        SendMessage(GetParent(hook), CDM_HIDECONTROL, IDOK, 0);
    }
    return 0;
}

TEST_F(DialogsTest, TheFileChooserWalksFoldersAndChoosesAFile) {
    testsupport::TempDrive drive('T');
    drive.Write("TITLE/PAGES/A.PAG", "x");
    drive.Write("TITLE/NOTES.TXT", "x");
    drive.Write("TITLE/EDIT.EXE", "x");
    // The buffer works both ways: it brings in a pattern for the list and takes the chosen path
    // back, so it must be writable and large enough for a full path.
    char file[512] = "*.exe";
    char title[512] = {};
    OpenFileName ofn;
    // Pairs of label and pattern, each ended by a zero byte. The literal's own closing zero
    // follows the last one and forms the empty string that ends the list.
    ofn.filter = "Programs\0*.exe\0All files\0*.*\0";
    ofn.file = file;
    ofn.maxFile = sizeof file;
    ofn.fileTitle = title;
    ofn.maxFileTitle = sizeof title;
    ofn.initialDir = "T:\\TITLE";
    testsupport::DialogScript script;
    std::vector<std::string> listed;
    script.Then([&](WindowHandle w, ModalKind kind) {
        EXPECT_EQ(kind, ModalKind::FileChooser);
        const LResult n = SendDlgItemMessage(w, kChooserList, LB_GETCOUNT, 0, 0);
        for (LResult i = 0; i < n; ++i) {
            char text[260];
            SendDlgItemMessage(w, kChooserList, LB_GETTEXT, static_cast<WParam>(i), reinterpret_cast<LParam>(text));
            listed.push_back(text);
        }
        // Typed in lower case and without a folder. The result puts the current folder in front
        // and keeps the typed case, although the list shows EDIT.EXE.
        SetDlgItemText(w, kChooserFileName, "edit.exe");
        if (const char* dir = std::getenv("QUARN_SCREENSHOTS")) {
            PresentScreen();
            m_Desktop.Backend().WriteScreenshot(std::string(dir) + "/file_chooser.png", nullptr);
        }
        PressDlgButton(w, IDOK);
    });
    EXPECT_TRUE(GetOpenFileName(&ofn));
    // Stops the test here if the list is too short, since the next lines index it.
    ASSERT_GE(listed.size(), 3u);
    EXPECT_EQ(listed[0], "[..]");
    EXPECT_EQ(listed[1], "[PAGES]");
    EXPECT_EQ(listed[2], "EDIT.EXE"); // the pattern keeps the text file out
    EXPECT_EQ(std::find(listed.begin(), listed.end(), "NOTES.TXT"), listed.end());
    EXPECT_STREQ(file, "T:\\TITLE\\edit.exe");
    EXPECT_STREQ(title, "edit.exe");

    // With a hook: it hears of the start and of every folder change; "Select" is the renamed Cancel.
    g_Hook = {};
    ofn.flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_HIDEREADONLY;
    ofn.hook = ChooserHook;
    // The buffer still holds the path chosen before, so a new pattern is put in for the second
    // run.
    std::strcpy(file, "*.*");
    script.Then([&](WindowHandle w, ModalKind) {
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(w, IDOK)));
        EXPECT_EQ(GetDlgItemString(w, IDCANCEL), "Select");
        EXPECT_TRUE(SetChooserFolder(w, "T:\\TITLE\\PAGES"));
        // A folder that does not exist is refused without a notification: the codes below show one
        // change, and the hook's folder stays at PAGES.
        EXPECT_FALSE(SetChooserFolder(w, "T:\\NOWHERE"));
        PressDlgButton(w, IDCANCEL);
    });
    // "Select" is still IDCANCEL underneath, so the call answers false. The chosen folder comes
    // from the hook instead of the file buffer.
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(g_Hook.codes, (std::vector<i32>{CDN_INITDONE, CDN_FOLDERCHANGE}));
    EXPECT_EQ(g_Hook.folder, "T:\\TITLE\\PAGES");
}

} // namespace
