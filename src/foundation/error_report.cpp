/*
 * Turns message ids and texts with percent forms into error reports, shows them through a
 * presenter, logs them and answers which way the user decided. The reporting functions format the
 * text and usually a location, build a QVCErrorReport, whose Init settles the flags against the
 * current switches, and call Show, which runs the log, the dialog and the pressed button's action.
 * One ReporterState holds the switches, nesting level, ignored locations, presenter, log and text
 * source for all of them. The log and the text source are best set before InitErrorReporting,
 * which loads the fixed texts and writes the start lines.
 */
#include "foundation/error_report.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "foundation/developer.h"
#include "foundation/report_hook.h"
#include "foundation/scripted_presenter.h"

namespace {

// In force until InitErrorReporting runs: reports are logged if a log is set, and neither Ignore
// nor Break is held back.
constexpr u16 kSwitchUnconfigured = kErrSwitchLogging;

// The presenter and log are borrowed pointers, and null selects the built-in default. m_Nesting
// counts the Show calls now running, m_Reports all calls of Show.
struct ReporterState {
    u16 m_Switches = kSwitchUnconfigured;
    u16 m_Nesting = 0;
    u32 m_Reports = 0;
    QVCIgnoreRing m_Ignored;
    QVCErrorPresenter* m_Presenter = nullptr;
    QVCErrorLog* m_Log = nullptr;
    QVCMessageTextSource m_TextSource = nullptr;
    // The fixed texts, loaded on first use.
    bool m_TextsLoaded = false;
    QVCString m_UnknownError;
    QVCString m_ShortLocation;
    QVCString m_LongLocation;
};

// Made on first use and never deleted, so reports still work from static constructors and from
// exit handlers.
ReporterState& State() {
    static ReporterState* state = new ReporterState;
    return *state;
}

// Stands in while no log is set. It answers true because false would make Show report a failed
// log.
class NullLog final : public QVCErrorLog {
public:
    bool WriteLine(const QVCString&) override { return true; }
};

QVCErrorPresenter& DefaultPresenter() {
    static QVCScriptedPresenter* presenter = new QVCScriptedPresenter;
    return *presenter;
}

QVCErrorLog& Log() {
    static NullLog* none = new NullLog;
    return State().m_Log ? *State().m_Log : *none;
}

// Each text has a built-in form in case its message cannot be loaded. m_TextsLoaded is cleared
// wherever the source or the configuration changes, so the next use loads them again.
void LoadFixedTexts() {
    ReporterState& st = State();
    if (st.m_TextsLoaded) return;
    if (!LoadMessageString(8106, st.m_UnknownError)) st.m_UnknownError = "An unknown error has occurred.";
    if (!LoadMessageString(8111, st.m_ShortLocation)) st.m_ShortLocation = "%2:%1";
    if (!LoadMessageString(8112, st.m_LongLocation)) st.m_LongLocation = "%2:%1 (%3 %4)";
    st.m_TextsLoaded = true;
}

bool IsMessageOrQuestion(u32 flags) {
    const u32 kind = flags & kErrKindMask;
    return kind == kErrKindMessage || kind == kErrKindQuestion;
}

// The bits of the buttons in the order the dialog shows them, and the order in which the default is chosen.
constexpr u16 kDisplayOrder[] = {kErrOK, kErrYes, kErrNo, kErrCancel, kErrRetry, kErrContinue, kErrIgnore, kErrQuit, kErrBreak};
// The first allowed entry becomes the default: a report with Cancel and Retry defaults to Retry,
// and Quit only wins when none of the five before it is there.
constexpr u16 kDefaultOrder[] = {kErrOK, kErrYes, kErrContinue, kErrRetry, kErrBreak, kErrQuit, kErrCancel, kErrNo, kErrIgnore};

// The bit must be a single set bit below bit 32; for 0 or a mix of bits the loop finds no match.
// Bit 4 gives index 2, so its label is message 8122.
int BitIndex(u16 bit) {
    int index = 0;
    while ((1u << index) != bit) ++index;
    return index;
}

// Init has already removed the forbidden bits, but the switches may have changed between building
// a report and showing it, so they are asked again.
bool Allowed(u16 flags, u16 bit, u16 switches) {
    if (!(flags & bit)) return false;
    if (bit == kErrBreak && (switches & kErrSwitchNoBreak)) return false;
    if (bit == kErrIgnore && (switches & kErrSwitchNoIgnore)) return false;
    return true;
}

QVCString SignedText(long long v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld", v);
    return QVCString(buffer);
}

QVCString UnsignedText(unsigned long long v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%llu", v);
    return QVCString(buffer);
}

// Linux names the tracing process in the TracerPid line, with 0 for none. If the file cannot be
// opened or has no such line, the answer is no debugger.
bool DebuggerAttached() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return false;
    char line[256];
    bool attached = false;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            attached = std::atoi(line + 10) != 0;
            break;
        }
    }
    std::fclose(f);
    return attached;
}

// The form InstallErrorReporter hands to the report hook. At most nine arguments are taken over,
// and places without one stay empty. The empty date makes the location take its short form.
u16 RaisedReport(u16 messageId, u32 flags, const char* source, int line, const QVCString* args, int argCount) {
    QVCErrorArg filled[9];
    for (int i = 0; i < argCount && i < 9; ++i) filled[i] = args[i];
    QVCString text;
    if (LoadMessageString(messageId, text)) text = FormatArgs(text.GetBuffer(), filled, 9);
    else text = LoadMessageText(messageId);
    return ReportError(text, flags, source, line, "", "");
}

} // namespace

// ---------------------------------------------------------------------------------------------------------

// Longs are 32 bits wide in the messages' printf forms.
QVCErrorArg::QVCErrorArg(u16 v) : QVCString(UnsignedText(v)) {}
QVCErrorArg::QVCErrorArg(unsigned int v) : QVCString(UnsignedText(v)) {}
QVCErrorArg::QVCErrorArg(i16 v) : QVCString(SignedText(v)) {}
QVCErrorArg::QVCErrorArg(int v) : QVCString(SignedText(v)) {}
// Cut to 32 bits where long is wider: 4294967297 prints as "1".
QVCErrorArg::QVCErrorArg(unsigned long v) : QVCString(UnsignedText(static_cast<u32>(v))) {}
QVCErrorArg::QVCErrorArg(long v) : QVCString(SignedText(static_cast<i32>(v))) {}

// SIGTRAP ends a process that nobody traces, so it is raised only under a debugger; otherwise
// Break does nothing and the report goes on.
void QVCErrorPresenter::Break() {
    if (DebuggerAttached()) std::raise(SIGTRAP);
}

// Ends the process at once with status 1: exit handlers and static destructors do not run.
void QVCErrorPresenter::Quit() { std::_Exit(1); }

// The pointer is kept and not owned, so the presenter must live as long as it is set; null brings
// back the default. The same holds for the log below.
void SetErrorPresenter(QVCErrorPresenter* presenter) { State().m_Presenter = presenter; }
void SetErrorLog(QVCErrorLog* log) { State().m_Log = log; }
QVCErrorPresenter& GetErrorPresenter() {
    return State().m_Presenter ? *State().m_Presenter : DefaultPresenter();
}

// The fixed texts came from the old source, so they are marked for loading again.
void SetMessageTextSource(QVCMessageTextSource source) {
    State().m_TextSource = source;
    State().m_TextsLoaded = false;
}

bool LoadMessageString(u32 id, QVCString& out) {
    QVCMessageTextSource source = State().m_TextSource;
    return source ? source(id, out) : out.LoadString(id) != 0;
}

// ---------------------------------------------------------------------------------------------------------
// Formatting

QVCString FormatArgs(const char* text, const QVCErrorArg* args, int count) {
    // Assembled in a plain buffer and made a string once.
    size_t capacity = 256, length = 0;
    // Without memory for the buffer the result is an empty string.
    char* out = static_cast<char*>(std::malloc(capacity));
    if (out == nullptr) return QVCString();
    auto append = [&](const char* p, size_t n) {
        // The extra 1 keeps room for the closing NUL, which is written without another test. With
        // 250 bytes used, adding 10 needs 261, so the buffer grows to 512.
        if (length + n + 1 > capacity) {
            size_t wanted = capacity;
            while (length + n + 1 > wanted) wanted *= 2;
            char* grown = static_cast<char*>(std::realloc(out, wanted));
            // A failed realloc leaves the old block valid: this piece is dropped and the text goes
            // on with what fits.
            if (grown == nullptr) return;
            out = grown;
            capacity = wanted;
        }
        std::memcpy(out + length, p, n);
        length += n;
    };
    auto appendArg = [&](int index) {
        if (index < count) append(args[index].GetBuffer(), static_cast<size_t>(args[index].GetLength()));
    };

    // Counts only the unnumbered forms; numbered ones do not move it. In "%s %1 %d" the arguments
    // used are the first, the first again and the second.
    int next = 0;
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p != '%') {
            append(p, 1);
            continue;
        }
        // Skips printf flags and size letters, since the arguments are already text. The digits 1
        // to 9 are not among them, so "%5d" means argument five followed by a "d". A space is
        // skipped too: "100% done" reads "% d" as a form, so a plain percent sign must be written
        // "%%". The test for NUL is needed because strchr also finds the end of its set.
        ++p;
        while (*p && std::strchr("lFNH0.-+#hL *", *p)) ++p;
        // A form cut off by the end of the text leaves just the percent sign.
        if (*p == 0) {
            append("%", 1);
            break;
        }
        if (*p >= '1' && *p <= '9') {
            appendArg(*p - '1');
        } else if (*p == '%') {
            append("%", 1);
        } else if (std::strchr("cdefginopsuxEGX", *p)) {
            appendArg(next++);
        } else {
            // An unknown letter stays as written with its percent sign, but skipped flags are
            // lost: "%-q" becomes "%q".
            append("%", 1);
            append(p, 1);
        }
    }
    out[length] = 0;
    QVCString result(out);
    std::free(out);
    return result;
}

QVCString FormatArgs(const char* text, QVCErrorArg a1, QVCErrorArg a2, QVCErrorArg a3, QVCErrorArg a4,
                     QVCErrorArg a5, QVCErrorArg a6, QVCErrorArg a7, QVCErrorArg a8, QVCErrorArg a9) {
    const QVCErrorArg args[9] = {a1, a2, a3, a4, a5, a6, a7, a8, a9};
    return FormatArgs(text, args, 9);
}

QVCString LoadMessageText(u16 id, QVCErrorArg a1, QVCErrorArg a2, QVCErrorArg a3, QVCErrorArg a4, QVCErrorArg a5,
                          QVCErrorArg a6, QVCErrorArg a7, QVCErrorArg a8, QVCErrorArg a9) {
    QVCString text;
    if (LoadMessageString(id, text)) return FormatArgs(text.GetBuffer(), a1, a2, a3, a4, a5, a6, a7, a8, a9);
    // The missing message's id goes in as the first argument, so the user can still see which one
    // it was, provided the text has a place for it.
    if (!LoadMessageString(8106, text))
        text = "An unknown error (%d) has occured, or the correct error text cannot be displayed.";
    return FormatArgs(text.GetBuffer(), QVCErrorArg(id));
}

QVCString FormatErrorLocation(const char* file, int line, const char* date, const char* time) {
    LoadFixedTexts();
    const ReporterState& st = State();
    if (date && *date && (st.m_Switches & kErrSwitchLongLocation))
        return FormatArgs(st.m_LongLocation.GetBuffer(), QVCErrorArg(line), QVCErrorArg(file), QVCErrorArg(date),
                          QVCErrorArg(time));
    return FormatArgs(st.m_ShortLocation.GetBuffer(), QVCErrorArg(line), QVCErrorArg(file));
}

// ---------------------------------------------------------------------------------------------------------
// Reports

QVCErrorReport::QVCErrorReport(const QVCString& message, u32 flags, const QVCString& location) : m_Message(message) {
    Init(flags, location);
}

// A failed load is not reported here. If the message stays empty, RunFallbackBox puts the
// unknown-error text in its place.
QVCErrorReport::QVCErrorReport(u16 messageId, u32 flags, const QVCString& location) {
    LoadMessageString(messageId, m_Message);
    Init(flags, location);
}

void QVCErrorReport::Init(u32 flags, const QVCString& location) {
    LoadFixedTexts();
    m_Location = location;
    const u16 switches = State().m_Switches;
    u32 f = flags & 0xFFFF;
    // Each report that is not a message or question is given Break; this comes before the
    // switches, which can take it away again.
    if (!IsMessageOrQuestion(f)) f |= kErrBreak;
    if (switches & kErrSwitchNoIgnore) f &= ~kErrIgnore;
    if (switches & kErrSwitchNoBreak) f &= ~kErrBreak;
    // Ignoring works by location, so without one there is nothing to remember.
    if (m_Location.IsEmpty()) f &= ~kErrIgnore;
    m_Flags = static_cast<u16>(f);
}

// Shows the message in the plain message box; answers the button it stands for, 0 when it cannot show.
int QVCErrorReport::RunFallbackBox() const {
    QVCErrorPresenter& presenter = GetErrorPresenter();
    const u16 f = m_Flags;
    int result;
    if (m_Message.IsEmpty()) {
        // The unknown-error text without an id to fill in: the plain form of it.
        result = presenter.MessageBox(QVCString("An unknown error has occurred."), kMbOK);
    } else {
        u32 style = kMbOK;
        // The plain box has fixed button sets, so the nearest one is picked, and the switch below
        // turns its buttons back into flags. Retry with Quit shows Abort, Retry and Ignore, which
        // come back as kErrQuit, kErrRetry and kErrContinue.
        if ((f & kErrRetry) && (f & kErrQuit)) style = kMbAbortRetryIgnore;
        else if (f & kErrRetry) style = kMbRetryCancel;
        else if ((f & kErrYes) && (f & kErrCancel)) style = kMbYesNoCancel;
        else if (f & kErrYes) style = kMbYesNo;
        else if (f & kErrCancel) style = kMbOKCancel;
        if (f & kErrKindQuestion) style |= kMbIconQuestion;
        else if (f & kErrKindWarning) style |= kMbIconExclamation;
        else if (f & kErrKindError) style |= kMbIconHand;
        else style |= kMbIconInformation;
        result = presenter.MessageBox(m_Message, style);
    }
    switch (result) {
    case kIdOK: return kErrOK;
    case kIdCancel: return kErrCancel;
    case kIdAbort: return kErrQuit;
    case kIdRetry: return kErrRetry;
    case kIdIgnore: return kErrContinue;
    case kIdYes: return kErrYes;
    case kIdNo: return kErrNo;
    default: break;
    }
    // The box gave no known button. A last, system-modal box is tried, and if that answers 0 as
    // well the program ends, since the user cannot be told anything.
    if (presenter.MessageBox(m_Message, kMbOK | kMbIconHand | kMbSystemModal) == 0) presenter.Quit();
    return 0;
}

// Answers 1 for OK, Yes and Retry and 0 for the rest, including reports that are ignored or raised
// while another is showing. Break and Quit are carried out here, not left to the caller.
u16 QVCErrorReport::Show() {
    ReporterState& st = State();
    ++st.m_Reports;
    // An ignored report is still counted, but it is neither logged nor shown.
    if (!m_Location.IsEmpty() && st.m_Ignored.Contains(m_Location)) return 0;
    LoadFixedTexts();
    QVCErrorPresenter& presenter = GetErrorPresenter();

    // Lowers the level on every way out of Show; a missed one would push later reports into the
    // plainer forms below.
    struct Nesting {
        u16& level;
        explicit Nesting(u16& l) : level(l) { ++level; }
        ~Nesting() { --level; }
    } nesting(st.m_Nesting);
    // A report raised while another is being shown must not use the dialog that may have caused
    // it. The second level uses the plain box, the third a bare system-modal box, and deeper ones
    // are dropped, which stops an endless chain.
    if (st.m_Nesting == 2) {
        RunFallbackBox();
        return 0;
    }
    if (st.m_Nesting == 3) {
        if (presenter.MessageBox(m_Message, kMbOK | kMbIconHand | kMbSystemModal) == 0) presenter.Quit();
        return 0;
    }
    if (st.m_Nesting > 3) return 0;

    const bool logged = (st.m_Switches & kErrSwitchLogging) && !IsMessageOrQuestion(m_Flags);
    bool logWritten = true;
    if (logged) {
        // The location follows only if the message was written. Its extra line feed leaves a blank
        // line between reports in the file log. A failure is kept until the user has answered the
        // report itself.
        logWritten = Log().WriteLine(m_Message);
        if (logWritten) logWritten = Log().WriteLine(m_Location + "\n");
    }

    QVCErrorDialogSetup setup;
    bool labelsComplete = true;
    int taken = 0;
    for (u16 bit : kDisplayOrder) {
        // At most eight entries, the check box included. If all nine bits are allowed, Break, the
        // last in display order, is left out.
        if (taken >= 8) break;
        if (!Allowed(m_Flags, bit, st.m_Switches)) continue;
        QVCString label;
        // One missing label stops the gathering: the setup goes out with the entries found so far,
        // no default chosen here and m_KeepIcon set.
        if (!LoadMessageString(8120u + static_cast<u32>(BitIndex(bit)), label)) {
            labelsComplete = false;
            break;
        }
        // Ignore is offered as a check box beside the buttons, so the user can silence a location
        // and still choose an answer.
        if (bit == kErrIgnore) {
            setup.m_HasCheckBox = 1;
            setup.m_CheckLabel = label;
        } else {
            setup.m_Buttons[setup.m_ButtonCount].m_Bit = bit;
            setup.m_Buttons[setup.m_ButtonCount].m_Label = label;
            ++setup.m_ButtonCount;
        }
        ++taken;
    }
    if (labelsComplete) {
        for (u16 bit : kDefaultOrder)
            if (Allowed(m_Flags, bit, st.m_Switches)) {
                setup.m_DefaultButton = bit;
                break;
            }
        setup.m_Icon = static_cast<u16>(m_Flags & kErrKindMask);
    } else {
        setup.m_KeepIcon = 1;
    }

    QVCString secondText;
    if ((st.m_Switches & kErrSwitchShowLocation) && !IsMessageOrQuestion(m_Flags) && !m_Location.IsEmpty())
        secondText = m_Location;
    u16 checked = 0;
    int pressed = presenter.RunDialog(setup, m_Message, secondText, &checked);
    // -1 means the dialog did not run. The check mark is cleared so that nothing is ignored on the
    // strength of a dialog nobody saw.
    if (pressed == -1) {
        checked = 0;
        pressed = RunFallbackBox();
    }
    // No button at all counts as Cancel, so the answer is 0.
    if (pressed == 0) pressed = kErrCancel;
    if (setup.m_HasCheckBox && checked) st.m_Ignored.Add(m_Location);

    u16 answer = 0;
    switch (pressed) {
    case kErrOK:
    case kErrYes:
    case kErrRetry: answer = 1; break;
    case kErrBreak: presenter.Break(); break;
    // Should Quit return, the case runs on into the default and the answer is 0.
    case kErrQuit: presenter.Quit();
    default: break;
    }

    if (!logWritten) {
        // This report runs inside the current one, at level 2, so it takes the plain box and does
        // not reach the log again. Logging is off meanwhile and on again afterwards, so the next
        // report tries the log anew.
        st.m_Switches &= static_cast<u16>(~kErrSwitchLogging);
        QVCErrorReport(8113, 0x11, m_Location).Show();
        st.m_Switches |= kErrSwitchLogging;
    }
    return answer;
}

// A ring of 16: the seventeenth location takes the place of the first, whose reports then appear
// again.
void QVCIgnoreRing::Add(const QVCString& location) {
    m_Slots[m_Next] = location.GetBuffer();
    m_Next = static_cast<u16>((m_Next + 1) % 16);
}

// Unused slots are empty and are passed over, so an empty location never matches.
bool QVCIgnoreRing::Contains(const QVCString& location) const {
    for (const QVCString& slot : m_Slots)
        if (!slot.IsEmpty() && slot == location) return true;
    return false;
}

void QVCIgnoreRing::Clear() {
    for (QVCString& slot : m_Slots) slot.Release();
    m_Next = 0;
}

QVCIgnoreRing& GetIgnoreRing() { return State().m_Ignored; }

u16 ReportError(const QVCString& text, u32 flags, const char* file, int line, const char* date, const char* time) {
    return QVCErrorReport(text, flags, FormatErrorLocation(file, line, date, time)).Show();
}

u16 ReportErrorId(u16 messageId, u32 flags, const char* file, int line, const char* date, const char* time) {
    return QVCErrorReport(messageId, flags, FormatErrorLocation(file, line, date, time)).Show();
}

u16 ReportErrorNoLocation(const QVCString& text, u32 buttons, u32 kindBits) {
    // Only kind bits from 0x1000 up are kept, so button bits that come along in kindBits do not
    // get in: 0x2170 with buttons 0x11 gives 0x2011. Init later drops what lies above 16 bits.
    return QVCErrorReport(text, (kindBits & ~0xFFFu) | buttons, QVCString()).Show();
}

u16 ReportErrorIdNoLocation(u16 messageId, u32 buttons, u32 kindBits) {
    return QVCErrorReport(messageId, (kindBits & ~0xFFFu) | buttons, QVCString()).Show();
}

// Answers 4 when Show gives 1 and 5 when it gives 0; without a text for the id nothing is shown
// and the answer is 0.
u16 ReportMessageId(u16 messageId, QVCErrorArg a1, QVCErrorArg a2, QVCErrorArg a3, QVCErrorArg a4, QVCErrorArg a5,
                    QVCErrorArg a6, QVCErrorArg a7, QVCErrorArg a8, QVCErrorArg a9) {
    QVCString text;
    if (!LoadMessageString(messageId, text)) return 0;
    QVCString filled;
    if (IsDeveloperMode()) {
        const QVCString prefixed = QVCString("[%d]: ") + text;
        filled = FormatArgs(prefixed.GetBuffer(), QVCErrorArg(static_cast<int>(messageId)), a1, a2, a3, a4, a5, a6,
                            a7, a8);
    } else {
        filled = FormatArgs(text.GetBuffer(), a1, a2, a3, a4, a5, a6, a7, a8, a9);
    }
    return QVCErrorReport(filled, 0x170, QVCString()).Show() ? 4 : 5;
}

// Just informs: the button is not looked at and the answer is 1. A missing text is replaced by the
// unknown-error text.
u16 ShowMessageId(u16 messageId, QVCErrorArg a1, QVCErrorArg a2, QVCErrorArg a3, QVCErrorArg a4, QVCErrorArg a5,
                  QVCErrorArg a6, QVCErrorArg a7, QVCErrorArg a8, QVCErrorArg a9) {
    QVCErrorReport(LoadMessageText(messageId, a1, a2, a3, a4, a5, a6, a7, a8, a9), 0x41, QVCString()).Show();
    return 1;
}

u16 ReportSoundError(u16 code) {
    // Four codes are message ids themselves; any other code shows message 1090.
    const u16 id = (code == 1058 || code == 1087 || code == 1088 || code == 1089) ? code : 1090;
    return ReportErrorId(id, 0x170, "error_report.cpp", __LINE__, __DATE__, __TIME__) ? 4 : 5;
}

// ---------------------------------------------------------------------------------------------------------
// Configuration

u16 InitErrorReporting(u16 showLocation, u16 longLocation, u16 allowIgnore, u16 allowBreak, u16 logging,
                       const QVCBannerInfo& banner) {
    ReporterState& st = State();
    st.m_TextsLoaded = false;
    GetErrorPresenter().ReloadDialog();
    LoadFixedTexts();
    u16 switches = kErrSwitchConfigured;
    if (!allowIgnore) switches |= kErrSwitchNoIgnore;
    if (!allowBreak) switches |= kErrSwitchNoBreak;
    if (showLocation) switches |= kErrSwitchShowLocation;
    if (longLocation) switches |= kErrSwitchLongLocation;
    if (logging) switches |= kErrSwitchLogging;
    // The whole word is replaced, so switches from an earlier call do not linger.
    st.m_Switches = switches;

    if (logging) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char when[64];
        std::strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y\n", &local); // the C library's asctime text
        // Without a log set before this call, the lines go to the log that drops them. Write
        // failures are not looked at here; the first logged report brings them up.
        QVCErrorLog& log = Log();
        log.WriteLine(FormatArgs("Starting '%1' - %2", banner.m_ProductName, QVCErrorArg(when)));
        log.WriteLine(FormatArgs("EXE path  :  %1", banner.m_ExePath));
        log.WriteLine(FormatArgs("Version   : %1 ", banner.m_FileVersion));
        if (banner.m_HaveExeEntry) {
            // The numbers are not padded: hour 9 and minute 5 give "9:5".
            log.WriteLine(FormatArgs("Build time: %1:%2", QVCErrorArg(banner.m_BuildHour),
                                     QVCErrorArg(banner.m_BuildMinute)));
            log.WriteLine(FormatArgs("Build date: %1.%2.%3", QVCErrorArg(banner.m_BuildDay),
                                     QVCErrorArg(banner.m_BuildMonth), QVCErrorArg(banner.m_BuildYear)));
            log.WriteLine(FormatArgs("EXE size  :   %1 bytes", QVCErrorArg(static_cast<unsigned long>(banner.m_ExeSize))));
        }
    } else {
        // With logging off, a log left from before is removed as well.
        Log().Delete();
    }
    return 1;
}

u16 GetErrorSwitches() { return State().m_Switches; }

u32 GetReportCount() { return State().m_Reports; }

// The presenter, log, text source and report count stay. It must not run while a report is
// showing: Show lowers m_Nesting on its way out, and from 0 that would wrap to 65535.
void ResetErrorReporting() {
    ReporterState& st = State();
    st.m_Switches = kSwitchUnconfigured;
    st.m_Nesting = 0;
    st.m_Ignored.Clear();
    st.m_TextsLoaded = false;
}

// 0 means that there is no message for the code.
u16 MscdexErrorToMessage(int code) {
    switch (code) {
    case 2:
    case 3: return 1066;
    case 21: return 1075;
    case 102: return 1078;
    case 103: return 1077;
    case 104: return 1076;
    default: return 0;
    }
}

void InstallErrorReporter() { SetReportHook(RaisedReport); }

// ---------------------------------------------------------------------------------------------------------
// Shared constants

namespace {
// The slot is a static of the calling function, so each constant is made once, on its first call.
// It is never deleted, so the reference stays good until the process ends.
const QVCString& Constant(const QVCString*& slot, const char* text) {
    if (slot == nullptr) slot = new QVCString(text);
    return *slot;
}
} // namespace

#define QVC_CONSTANT(fn, text)                                                                                    \
    const QVCString& fn() {                                                                                       \
        static const QVCString* s = nullptr;                                                                      \
        return Constant(s, text);                                                                                 \
    }
QVC_CONSTANT(WaveExtension, ".wav")
QVC_CONSTANT(PngExtension, ".png")
QVC_CONSTANT(DibExtension, ".dib")
QVC_CONSTANT(AniExtension, ".ani")
QVC_CONSTANT(AviExtension, ".avi")
QVC_CONSTANT(MntExtension, ".mnt")
QVC_CONSTANT(MngExtension, ".mng")
QVC_CONSTANT(PathSeparator, "\\")
QVC_CONSTANT(EmptyString, "")
QVC_CONSTANT(ArrowCursorName, "Arrow")
QVC_CONSTANT(HandCursorName, "Hand")
#undef QVC_CONSTANT
