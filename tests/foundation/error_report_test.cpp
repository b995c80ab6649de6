/*
 * Follows an error report from message text and flags, through the dialogue or a fallback box, to
 * the 1 or 0 the caller gets back, along with logging and the ignore list. The fixture swaps in a
 * text table, a scripted presenter and an in-memory log, so a test queues its answers before it
 * reports and inspects the records afterwards. Flags combine button bits with a kind, and the
 * configuration set by InitErrorReporting decides which of those bits survive. Reporting state is
 * shared by the whole process, so the fixture resets it before and after each test.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/developer.h"
#include "foundation/error_report.h"
#include "foundation/report_hook.h"
#include "foundation/scripted_presenter.h"
#include "foundation/text.h"

namespace {

// The table is handed out by reference and can be changed. It outlives each test, so a test that
// removes an entry has to put it back. Placeholders come in two styles, %s or %d taken in turn and
// %1 to %4 by number.
std::map<u32, std::string>& Texts() {
    static std::map<u32, std::string> texts = {
        {1066, "Cannot find file %s.\nYou should be able to continue (by pressing Ignore) but the next screen may "
               "not display or operate correctly."},
        {2502, "Error reading file '%1'"},
        {8106, "An unknown error (%d) has occured, or the correct error text cannot be displayed."},
        {8111, "line %1 in %2"},
        {8112, "At line %1 in %2\n(Compiled on %3 at %4)"},
        {8113, "Unable to log error"},
        {8120, "OK"}, {8121, "Cancel"}, {8122, "&Yes"}, {8123, "&No"}, {8124, "&Break"}, {8125, "&Quit"},
        {8126, "&Ignore this error during this run"}, {8127, "&Retry"}, {8128, "&Continue"},
    };
    return texts;
}

// An unknown id answers false and leaves the output untouched, which is what sends the callers to
// their unknown-error text.
bool FromTable(u32 id, QVCString& out) {
    auto it = Texts().find(id);
    if (it == Texts().end()) return false;
    out = it->second.c_str();
    return true;
}

// Keeps log lines in memory for comparison. Delete only counts its calls and leaves the lines in
// place, and m_Fail makes each write fail without storing anything.
class MemoryLog : public QVCErrorLog {
public:
    bool WriteLine(const QVCString& line) override {
        if (m_Fail) return false;
        m_Lines.emplace_back(line.GetBuffer());
        return true;
    }
    void Delete() override { ++m_Deleted; }
    std::vector<std::string> m_Lines;
    bool m_Fail = false;
    int m_Deleted = 0;
};

class ErrorReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguageFromCountry(1033, "");
        SetMessageTextSource(FromTable);
        ResetErrorReporting();
        m_Presenter.SetQuiet(true);
        SetErrorPresenter(&m_Presenter);
        SetErrorLog(&m_Log);
        SetDeveloperMode(0);
    }
    // The presenter and the log are members of the fixture, so the shared pointers to them must go
    // before it is destroyed.
    void TearDown() override {
        SetErrorPresenter(nullptr);
        SetErrorLog(nullptr);
        SetMessageTextSource(nullptr);
        ResetErrorReporting();
        SetDeveloperMode(0);
    }
    // The configuration of an ordinary run: no Break, no Ignore, no location shown, logging on.
    void ConfigureUserRun() { InitErrorReporting(0, 0, 0, 0, 1, QVCBannerInfo{}); }
    // Turns on the first three settings, so Break and Ignore survive and the location is shown;
    // logging is on as in the user run.
    void ConfigureDeveloperRun() { InitErrorReporting(1, 1, 1, 0, 1, QVCBannerInfo{}); }

    // Valid only once something has been shown, because back() on an empty record is undefined.
    const QVCScriptedPresenter::Shown& LastShown() const { return m_Presenter.GetShown().back(); }
    // Returns the button bits in display order, which is not the numeric order of the bits. Only
    // the first m_ButtonCount entries are read.
    std::vector<u16> LastButtons() const {
        std::vector<u16> bits;
        const auto& setup = LastShown().m_Setup;
        for (int i = 0; i < setup.m_ButtonCount; ++i) bits.push_back(setup.m_Buttons[i].m_Bit);
        return bits;
    }

    QVCScriptedPresenter m_Presenter;
    MemoryLog m_Log;
};

TEST_F(ErrorReportTest, FormatArgs) {
    // A digit after % picks an argument by number and ends the placeholder. "%5d" therefore gives
    // argument five and then a literal d: "fived". In "[%-08s]" the - and 0 are skipped, 8 picks
    // an empty argument and the s stays, giving "[s]". A numbered placeholder can reuse an
    // argument already taken in turn, as "%s %s %1" shows.
    struct Case {
        const char* text;
        std::vector<const char*> args;
        const char* result;
    } cases[] = {
        {"%5d", {"1", "2", "3", "4", "five"}, "fived"},
        {"100%", {}, "100%"},
        {"a %% b", {}, "a % b"},
        {"%z!", {}, "%z!"},
        {"%s %s %1", {"a", "b"}, "a b a"},
        {"%ld and %lu", {"7", "8"}, "7 and 8"},
        {"[%-0s]", {"x"}, "[x]"},
        {"[%-08s]", {"x"}, "[s]"}, // a width digit other than 0 is read as a field number
        {"%2%1", {"one", "two"}, "twoone"},
        {"%s %s", {"only"}, "only "},
        {"", {"unused"}, ""},
    };
    for (const Case& c : cases) {
        // Nine arguments are passed each time. Those not filled in print as nothing, so "%s %s"
        // with one value gives "only " with its trailing space.
        QVCErrorArg args[9];
        for (size_t i = 0; i < c.args.size(); ++i) args[i] = c.args[i];
        EXPECT_STREQ(FormatArgs(c.text, args, 9).GetBuffer(), c.result) << c.text;
    }
    // The argument's own type decides the sign, not the letter in the text: a 16-bit -1 prints as
    // -1 rather than 65535.
    EXPECT_STREQ(FormatArgs("%d/%u/%d", QVCErrorArg(-5), QVCErrorArg(7u), QVCErrorArg(static_cast<i16>(-1))).GetBuffer(),
                 "-5/7/-1");
    // The largest 32-bit value must not come out as -1.
    EXPECT_STREQ(FormatArgs("%lu", QVCErrorArg(4294967295ul)).GetBuffer(), "4294967295");
}

TEST_F(ErrorReportTest, MessageTexts) {
    EXPECT_STREQ(LoadMessageText(2502, "F.PNG").GetBuffer(), "Error reading file 'F.PNG'");
    // 4242 is not in the table, so text 8106 is used with the id in place of %d.
    EXPECT_STREQ(LoadMessageText(4242).GetBuffer(),
                 "An unknown error (4242) has occured, or the correct error text cannot be displayed.");
    // 22 characters cover the 17 of "Cannot find file " and the 5 of the name, leaving out the
    // long remainder.
    EXPECT_STREQ(FormatById1(1066, "X.PNG").Left(22).GetBuffer(), "Cannot find file X.PNG");
    EXPECT_STREQ(FormatErrorLocation("Core\\General\\Stream", 510, "Jan  1 1996", "10:00:00").GetBuffer(),
                 "line 510 in Core\\General\\Stream");
    // The compile date and time passed above were ignored; only after this configuration does the
    // longer form 8112 appear.
    ConfigureDeveloperRun();
    EXPECT_STREQ(FormatErrorLocation("Stream", 5, "Jan  1 1996", "10:00:00").GetBuffer(),
                 "At line 5 in Stream\n(Compiled on Jan  1 1996 at 10:00:00)");
    // With no date and time the short form is used even in a developer run.
    EXPECT_STREQ(FormatErrorLocation("Stream", 5, "", "").GetBuffer(), "line 5 in Stream");
    // A source that fails for every id, 8106 included, forces the texts held in the code itself.
    // SetUp installs the table again for the next test.
    SetMessageTextSource([](u32, QVCString&) { return false; }); // the built-in forms
    EXPECT_STREQ(FormatErrorLocation("Stream", 5, "D", "T").GetBuffer(), "Stream:5 (D T)");
    EXPECT_STREQ(LoadMessageText(7).GetBuffer(),
                 "An unknown error (7) has occured, or the correct error text cannot be displayed.");
}

TEST_F(ErrorReportTest, FlagsAreNormalised) {
    // The cases show the bits at work: 0x40 is Ignore and 0x10 is Break. Of 0x170 a user run keeps
    // 0x120, because both are removed; without a location only Ignore goes, leaving 0x130. The
    // kinds 0x1000 and 0x2000 are not given Break, whereas 0x8001 becomes 0x8011.
    struct Case {
        u32 flags;
        const char* location;
        bool configured;
        u16 expected;
    } cases[] = {
        {0x170, "here", false, 0x170},         // before configuration Ignore and Break stay
        {0x160, "here", false, 0x170},         // Break is added to plain reports
        {0x170, "", false, 0x130},             // no location: no Ignore
        {0x1041, "here", false, 0x1041},       // messages get no Break
        {0x200C, "here", false, 0x200C},       // nor do questions
        {0x8001, "here", false, 0x8011},
        {0x170, "here", true, 0x120},          // configured for users: neither Ignore nor Break
        {0x1F0, "here", true, 0x1A0},
    };
    for (const Case& c : cases) {
        // A configuration made for one case would otherwise carry over to the next.
        ResetErrorReporting();
        if (c.configured) ConfigureUserRun();
        // The constructor already settles the flags, so nothing has to be shown.
        EXPECT_EQ(QVCErrorReport(QVCString("m"), c.flags, QVCString(c.location)).GetFlags(), c.expected)
            << std::hex << c.flags;
    }
}

TEST_F(ErrorReportTest, ButtonsDefaultAndIcon) {
    m_Presenter.QueueDialogAnswer(kErrContinue);
    EXPECT_EQ(QVCErrorReport(QVCString("m"), 0x1F0 | kErrKindError, QVCString("loc")).Show(), 0);
    // Of 0x1F0, the bit 0x40 becomes the check box instead of a button. Quit (0x100) is placed
    // before Break (0x10), so the row does not follow bit values.
    EXPECT_EQ(LastButtons(), (std::vector<u16>{kErrRetry, kErrContinue, kErrQuit, kErrBreak}));
    EXPECT_EQ(LastShown().m_Setup.m_HasCheckBox, 1);
    EXPECT_STREQ(LastShown().m_Setup.m_CheckLabel.GetBuffer(), "&Ignore this error during this run");
    EXPECT_STREQ(LastShown().m_Setup.m_Buttons[0].m_Label.GetBuffer(), "&Retry");
    // The default need not be the first button: Retry leads the row, yet Continue is chosen.
    EXPECT_EQ(LastShown().m_Setup.m_DefaultButton, kErrContinue);
    EXPECT_EQ(LastShown().m_Setup.m_Icon, kErrKindError);
    EXPECT_TRUE(LastShown().m_SecondText.IsEmpty()); // the location is not shown before configuration

    m_Presenter.QueueDialogAnswer(kErrYes);
    // 0x0C is Yes (4) plus No (8). As a question it gets no Break.
    EXPECT_EQ(QVCErrorReport(QVCString("q"), 0x2000 | 0x0C, QVCString("loc")).Show(), 1);
    EXPECT_EQ(LastButtons(), (std::vector<u16>{kErrYes, kErrNo}));
    EXPECT_EQ(LastShown().m_Setup.m_DefaultButton, kErrYes);

    // Every button at once: eight are taken, the ninth in display order (Break) is left out.
    m_Presenter.QueueDialogAnswer(kErrOK);
    QVCErrorReport(QVCString("all"), 0x1FF, QVCString("loc")).Show();
    // 0x1FF sets nine bits. Ignore yields no button and Break finds no room, so seven buttons
    // remain.
    EXPECT_EQ(LastButtons(),
              (std::vector<u16>{kErrOK, kErrYes, kErrNo, kErrCancel, kErrRetry, kErrContinue, kErrQuit}));
    EXPECT_EQ(LastShown().m_Setup.m_DefaultButton, kErrOK);

    // A label that cannot be loaded ends the set-up: no further buttons, no default, no icon.
    Texts().erase(8122);
    m_Presenter.QueueDialogAnswer(0);
    // 0x0D asks for OK (1), Yes (4) and No (8). OK is added first, then the missing Yes label
    // stops the set-up, so No is not reached although its own label exists.
    EXPECT_EQ(QVCErrorReport(QVCString("m"), 0x8000 | 0x0D, QVCString("loc")).Show(), 0); // closed: Cancel
    EXPECT_EQ(LastButtons(), (std::vector<u16>{kErrOK}));
    EXPECT_EQ(LastShown().m_Setup.m_DefaultButton, 0);
    EXPECT_EQ(LastShown().m_Setup.m_Icon, 0);
    EXPECT_EQ(LastShown().m_Setup.m_KeepIcon, 1);
    // The table is shared by all tests here, so the erased label must be put back.
    Texts()[8122] = "&Yes";
}

TEST_F(ErrorReportTest, AnswersAndRetryLoops) {
    // Under a user run Break would be stripped from the flags, and the location would not be
    // shown.
    ConfigureDeveloperRun();
    struct Case {
        int pressed;
        u16 answer;
    } cases[] = {{kErrOK, 1}, {kErrYes, 1}, {kErrRetry, 1}, {kErrCancel, 0}, {kErrNo, 0}, {kErrContinue, 0}};
    // The same nine-bit report is answered with a different button each time. OK, Yes and Retry
    // give 1; Cancel, No and Continue give 0.
    for (const Case& c : cases) {
        m_Presenter.QueueDialogAnswer(c.pressed);
        EXPECT_EQ(ReportError(QVCString("m"), 0x1FF, "file", 1, "", ""), c.answer) << c.pressed;
    }
    EXPECT_STREQ(LastShown().m_SecondText.GetBuffer(), "line 1 in file"); // shown in developer mode

    m_Presenter.QueueDialogAnswer(kErrBreak);
    EXPECT_EQ(ReportError(QVCString("m"), 0x170, "file", 2, "", ""), 0);
    // The presenter counts the break instead of stopping the program, and the caller still gets 0.
    EXPECT_EQ(m_Presenter.GetBreaks(), 1);

    // A caller that repeats while the answer is 1.
    m_Presenter.QueueDialogAnswer(kErrRetry);
    m_Presenter.QueueDialogAnswer(kErrRetry);
    m_Presenter.QueueDialogAnswer(kErrContinue);
    int attempts = 0;
    // Two Retry answers repeat the loop and Continue ends it, so the body runs three times.
    do {
        ++attempts;
    } while (ReportError(QVCString("Cannot open"), 0x1F0, "file", 3, "", "") == 1);
    EXPECT_EQ(attempts, 3);
}

TEST_F(ErrorReportTest, QuitEndsTheProcess) {
    m_Presenter.QueueDialogAnswer(kErrQuit);
    // The exit takes place in a child process, so the test program itself goes on. Quit ends with
    // status 1.
    EXPECT_EXIT(ReportError(QVCString("m"), 0x170, "file", 1, "", ""), ::testing::ExitedWithCode(1), "");
}

TEST_F(ErrorReportTest, IgnoredLocationsAreSkipped) {
    ConfigureDeveloperRun();
    // The second argument ticks the check box, which puts the location on the ignore list along
    // with the Continue answer.
    m_Presenter.QueueDialogAnswer(kErrContinue, 1);
    EXPECT_EQ(ReportError(QVCString("m"), 0x170, "Stream", 7, "", ""), 0);
    const size_t shown = m_Presenter.GetShown().size();
    const size_t logged = m_Log.m_Lines.size();
    // Only the location is compared, without regard to case; the message and flags differ here.
    // The skipped report answers 0 even though Retry was offered, so a caller that loops on 1 will
    // stop.
    EXPECT_EQ(ReportError(QVCString("again"), 0x1F0, "STREAM", 7, "", ""), 0); // the same place, other case
    EXPECT_EQ(m_Presenter.GetShown().size(), shown);
    EXPECT_EQ(m_Log.m_Lines.size(), logged);

    for (int line = 100; line < 116; ++line) GetIgnoreRing().Add(FormatErrorLocation("f", line, "", ""));
    EXPECT_FALSE(GetIgnoreRing().Contains(QVCString("line 7 in Stream"))); // the seventeenth drops the oldest
    EXPECT_TRUE(GetIgnoreRing().Contains(QVCString("line 100 in f")));
}

TEST_F(ErrorReportTest, LoggingSkipsMessagesAndQuestions) {
    ConfigureUserRun();
    // Configuring with logging on has already written the banner, so it is cleared to leave just
    // the lines of the reports.
    m_Log.m_Lines.clear();
    ReportError(QVCString("broken"), 0x170, "Stream", 9, "", "");
    // The message and the location are two separate writes. The extra line end after the location
    // leaves a blank line between entries.
    EXPECT_EQ(m_Log.m_Lines, (std::vector<std::string>{"broken", "line 9 in Stream\n"}));
    ReportError(QVCString("note"), 0x1001, "Stream", 10, "", "");
    ReportError(QVCString("ask"), 0x200C, "Stream", 11, "", "");
    // The count is still 2, so neither the note (0x1000) nor the question (0x2000) was written.
    EXPECT_EQ(m_Log.m_Lines.size(), 2u);
    ReportErrorNoLocation(QVCString("no place"), 0x100, 0x4FFF);
    // With no location the second write still happens but holds only the separating line end.
    EXPECT_EQ(m_Log.m_Lines.back(), "\n");
}

TEST_F(ErrorReportTest, FailedLogWriteIsReportedOnce) {
    ConfigureUserRun();
    m_Log.m_Fail = true;
    m_Presenter.QueueDialogAnswer(kErrContinue);
    ReportError(QVCString("broken"), 0x170, "Stream", 9, "", "");
    // The failure report could not be logged either. Exactly two entries show that it does not
    // lead to a further one.
    ASSERT_EQ(m_Presenter.GetShown().size(), 2u);
    EXPECT_FALSE(LastShown().m_Dialog); // the nested report comes as a message box
    EXPECT_STREQ(LastShown().m_Message.GetBuffer(), "Unable to log error");
    // The logging switch is still on afterwards, so one failed write does not end logging for the
    // run.
    EXPECT_EQ(GetErrorSwitches() & kErrSwitchLogging, kErrSwitchLogging);
}

TEST_F(ErrorReportTest, NestedReportsFallBack) {
    std::vector<u16> nestedAnswers;
    // Each callback reports again while the outer report is still open. The first level uses the
    // dialogue, the second a box with matching buttons, the third a plain system-modal stop box,
    // and the fourth shows nothing.
    m_Presenter.QueueDialogAnswer(kErrContinue, 0, [&] {
        nestedAnswers.push_back(ReportError(QVCString("second"), 0x1F0, "f", 2, "", ""));
    });
    // Retry on a first-level report would answer 1. Nested, it answers 0, so an inner retry loop
    // cannot keep going while an outer report is open.
    m_Presenter.QueueBoxAnswer(kIdRetry, [&] {
        nestedAnswers.push_back(ReportError(QVCString("third"), 0x170, "f", 3, "", ""));
    });
    m_Presenter.QueueBoxAnswer(kIdOK, [&] {
        nestedAnswers.push_back(ReportError(QVCString("fourth"), 0x170, "f", 4, "", ""));
    });
    EXPECT_EQ(ReportError(QVCString("first"), 0x170, "f", 1, "", ""), 0);
    EXPECT_EQ(nestedAnswers, (std::vector<u16>{0, 0, 0})); // the inner ones answer 0 whatever is pressed
    const auto& shown = m_Presenter.GetShown();
    ASSERT_EQ(shown.size(), 3u); // the fourth is dropped
    EXPECT_STREQ(shown[1].m_Message.GetBuffer(), "second");
    EXPECT_EQ(shown[1].m_Style, kMbAbortRetryIgnore | kMbIconInformation);
    EXPECT_STREQ(shown[2].m_Message.GetBuffer(), "third");
    EXPECT_EQ(shown[2].m_Style, kMbOK | kMbIconHand | kMbSystemModal);
    // The next report is at the first level again.
    m_Presenter.QueueDialogAnswer(kErrRetry);
    // The nesting depth must be back to zero here, otherwise Retry would again come back as 0.
    EXPECT_EQ(ReportError(QVCString("again"), 0x1F0, "f", 5, "", ""), 1);
}

TEST_F(ErrorReportTest, FallbackBoxWhenTheDialogCannotRun) {
    // The box has fixed button sets, so the nearest one is chosen: 0x082 is Retry with Cancel,
    // 0x0E is Yes, No and Cancel, and flags holding both Retry and Continue take Abort, Retry,
    // Ignore. Flags that fit no set, such as 0x170, get OK alone. The kind picks the icon: hand
    // for 0x8000, question for 0x2000, exclamation for 0x4000, otherwise information.
    struct Case {
        u32 flags;
        u32 style;
        int result;
        u16 answer;
    } cases[] = {
        {0x1F0, kMbAbortRetryIgnore | kMbIconInformation, kIdRetry, 1},
        {0x1F0, kMbAbortRetryIgnore | kMbIconInformation, kIdIgnore, 0}, // Ignore stands for Continue
        {0x082 | 0x8000, kMbRetryCancel | kMbIconHand, kIdRetry, 1},
        {0x0F2 | 0x8000, kMbAbortRetryIgnore | kMbIconHand, kIdIgnore, 0},
        {0x0E | 0x2000, kMbYesNoCancel | kMbIconQuestion, kIdYes, 1},
        {0x0C | 0x2000, kMbYesNo | kMbIconQuestion, kIdNo, 0},
        {0x03 | 0x4000, kMbOKCancel | kMbIconExclamation, kIdOK, 1},
        {0x170, kMbOK | kMbIconInformation, kIdOK, 1},
    };
    for (const Case& c : cases) {
        m_Presenter.Clear();
        // An answer of -1 stands for a dialogue that cannot run. The attempt is still recorded,
        // which is why two entries are expected for each case.
        m_Presenter.QueueDialogAnswer(-1);
        m_Presenter.QueueBoxAnswer(c.result);
        EXPECT_EQ(QVCErrorReport(QVCString("m"), c.flags, QVCString("loc")).Show(), c.answer) << std::hex << c.flags;
        ASSERT_EQ(m_Presenter.GetShown().size(), 2u);
        EXPECT_EQ(LastShown().m_Style, c.style) << std::hex << c.flags;
    }
    // An empty message shows the unknown-error text; a box that fails gives way to the stop box.
    m_Presenter.Clear();
    m_Presenter.QueueDialogAnswer(-1);
    // A box answer of 0 stands for a box that fails. Three entries follow: the dialogue, the
    // failed box and the stop box, whose OK answers 0 and not 1.
    m_Presenter.QueueBoxAnswer(0);
    m_Presenter.QueueBoxAnswer(kIdOK);
    EXPECT_EQ(QVCErrorReport(QVCString(), 0x170, QVCString("loc")).Show(), 0);
    ASSERT_EQ(m_Presenter.GetShown().size(), 3u);
    EXPECT_STREQ(m_Presenter.GetShown()[1].m_Message.GetBuffer(), "An unknown error has occurred.");
    // The box for an empty message carries no icon, unlike the one with a real text for the same
    // flags.
    EXPECT_EQ(m_Presenter.GetShown()[1].m_Style, kMbOK);
    EXPECT_EQ(LastShown().m_Style, kMbOK | kMbIconHand | kMbSystemModal);
}

// A run that shows a report on every repaint keeps only the latest ones shown, oldest first.
TEST_F(ErrorReportTest, OnlyTheLatestReportsShownAreKept) {
    // A hundred more than the limit are made, so numbers 0 to 99 drop out and number 100 is the
    // oldest left.
    constexpr std::size_t kMade = QVCScriptedPresenter::kKeptShown + 100;
    for (std::size_t i = 0; i < kMade; ++i) {
        const std::string text = "report " + std::to_string(i);
        // Even numbers go through a full report and odd ones straight to a message box, so both
        // kinds share one limit. Number 100 must therefore be a dialogue and the last one a box.
        if (i % 2 == 0) ReportError(QVCString(text.c_str()), 0x170, "f", static_cast<int>(i), "", "");
        else m_Presenter.MessageBox(QVCString(text.c_str()), kMbOK);
    }
    const auto& shown = m_Presenter.GetShown();
    ASSERT_EQ(shown.size(), QVCScriptedPresenter::kKeptShown);
    EXPECT_STREQ(shown.front().m_Message.GetBuffer(), "report 100");
    EXPECT_TRUE(shown.front().m_Dialog);
    EXPECT_STREQ(shown.back().m_Message.GetBuffer(), ("report " + std::to_string(kMade - 1)).c_str());
    EXPECT_FALSE(shown.back().m_Dialog);
    m_Presenter.Clear();
    EXPECT_TRUE(m_Presenter.GetShown().empty());
}

TEST_F(ErrorReportTest, MessageIdReports) {
    m_Presenter.QueueDialogAnswer(kErrContinue);
    // These answers differ from the 1 and 0 of ReportError: 5 for Continue, 4 for OK further down,
    // and 0 when the id has no text.
    EXPECT_EQ(ReportMessageId(2502, "A.PNG"), 5);
    EXPECT_STREQ(LastShown().m_Message.GetBuffer(), "Error reading file 'A.PNG'");
    EXPECT_EQ(ReportMessageId(4242), 0); // no text: nothing shown
    SetDeveloperMode(1);
    m_Presenter.QueueDialogAnswer(kErrOK);
    EXPECT_EQ(ReportMessageId(1066, "x"), 4);
    // Developer mode puts the id in front. 27 characters cover the 8 of "[1066]: " and the 19 of
    // the first sentence.
    EXPECT_STREQ(LastShown().m_Message.Left(27).GetBuffer(), "[1066]: Cannot find file x.");
    SetDeveloperMode(0);

    m_Presenter.QueueDialogAnswer(kErrOK);
    // Unlike ReportMessageId, this call does show a dialogue for an id without a text, and OK
    // answers 1.
    EXPECT_EQ(ShowMessageId(4242), 1);
    EXPECT_EQ(LastButtons(), (std::vector<u16>{kErrOK, kErrBreak})); // 0x41 without a location loses Ignore
    EXPECT_EQ(LastShown().m_Setup.m_HasCheckBox, 0);
}

TEST_F(ErrorReportTest, RaisedReportsReachTheReporter) {
    InstallErrorReporter();
    m_Presenter.QueueDialogAnswer(kErrContinue);
    // The raised report carries only an id and its arguments. The installed reporter loads text
    // 2502 and puts the path in place of %1.
    RaiseReport(2502, 0x170, "Core\\General\\Stream", 510, {QVCString("C:\\QUARN.PNG")});
    EXPECT_STREQ(LastShown().m_Message.GetBuffer(), "Error reading file 'C:\\QUARN.PNG'");
    // TearDown does not remove the hook, so it is taken out here to keep later tests free of it.
    SetReportHook(nullptr);
}

TEST_F(ErrorReportTest, BannerAndLogRemoval) {
    QVCBannerInfo banner;
    banner.m_ProductName = "Quarn";
    banner.m_ExePath = "C:\\QV\\QUARN.EXE";
    banner.m_FileVersion = "1.0";
    // This flag adds the build time, build date and size lines; without it the banner ends after
    // the version.
    banner.m_HaveExeEntry = 1;
    banner.m_BuildHour = 9;
    banner.m_BuildMinute = 5;
    banner.m_BuildDay = 3;
    banner.m_BuildMonth = 7;
    banner.m_BuildYear = 1996;
    banner.m_ExeSize = 123456;
    InitErrorReporting(0, 0, 0, 0, 1, banner);
    // A fatal check, because the lines below index into the vector directly.
    ASSERT_EQ(m_Log.m_Lines.size(), 6u);
    EXPECT_EQ(m_Log.m_Lines[0].rfind("Starting 'Quarn' - ", 0), 0u);
    EXPECT_EQ(m_Log.m_Lines[0].back(), '\n'); // the time text brings its own line end
    EXPECT_EQ(m_Log.m_Lines[1], "EXE path  :  C:\\QV\\QUARN.EXE");
    EXPECT_EQ(m_Log.m_Lines[2], "Version   : 1.0 ");
    // The numbers are not padded, so five past nine is written 9:5. The date runs day, month,
    // year, while the size is filled with spaces on the left.
    EXPECT_EQ(m_Log.m_Lines[3], "Build time: 9:5");
    EXPECT_EQ(m_Log.m_Lines[4], "Build date: 3.7.1996");
    EXPECT_EQ(m_Log.m_Lines[5], "EXE size  :   123456 bytes");
    EXPECT_EQ(GetErrorSwitches(), kErrSwitchConfigured | kErrSwitchNoIgnore | kErrSwitchNoBreak | kErrSwitchLogging);
    InitErrorReporting(0, 0, 0, 0, 0, banner);
    // A count of one shows that configuring with logging on deleted nothing and that turning
    // logging off removes the old log.
    EXPECT_EQ(m_Log.m_Deleted, 1);
}

// Codes 2 and 3 share one message. A code with no message of its own, such as 5 or 0, gives 0.
TEST(MscdexTest, ErrorCodesToMessages) {
    const std::pair<int, u16> cases[] = {{2, 1066}, {3, 1066}, {21, 1075}, {102, 1078}, {103, 1077}, {104, 1076},
                                         {5, 0}, {0, 0}};
    for (const auto& [code, id] : cases) EXPECT_EQ(MscdexErrorToMessage(code), id) << code;
}

} // namespace
