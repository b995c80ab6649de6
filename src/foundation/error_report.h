#pragma once

#include "foundation/string.h"
#include "foundation/types.h"

// Flag word of a report: bits 0-8 choose the buttons, bits 12-15 give the kind.
enum : u32 {
    kErrOK = 0x001,
    kErrCancel = 0x002,
    kErrYes = 0x004,
    kErrNo = 0x008,
    kErrBreak = 0x010,
    kErrQuit = 0x020,
    kErrIgnore = 0x040, // a check box, not a button
    kErrRetry = 0x080,
    kErrContinue = 0x100,
    kErrButtonMask = 0x1FF,

    kErrKindMask = 0xF000,
    kErrKindMessage = 0x1000,
    kErrKindQuestion = 0x2000,
    kErrKindWarning = 0x4000,
    kErrKindError = 0x8000,
};

// Switch word of the reporter.
enum : u16 {
    kErrSwitchNoBreak = 0x0001,
    kErrSwitchNoIgnore = 0x0002,
    kErrSwitchShowLocation = 0x0004,
    kErrSwitchLongLocation = 0x0008,
    kErrSwitchLogging = 0x0010,
    kErrSwitchConfigured = 0x8000,
};

// Message-box styles and results of the fallback box.
enum : u32 {
    kMbOK = 0x00,
    kMbOKCancel = 0x01,
    kMbAbortRetryIgnore = 0x02,
    kMbYesNoCancel = 0x03,
    kMbYesNo = 0x04,
    kMbRetryCancel = 0x05,
    kMbIconHand = 0x10,
    kMbIconQuestion = 0x20,
    kMbIconExclamation = 0x30,
    kMbIconInformation = 0x40,
    kMbSystemModal = 0x1000,
    kMbNoFocus = 0x8000,
};
enum : int { kIdOK = 1, kIdCancel = 2, kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5, kIdYes = 6, kIdNo = 7 };

// One message argument: the text of a value.
class QVCErrorArg : public QVCString {
public:
    QVCErrorArg() = default;
    QVCErrorArg(const QVCString& s) : QVCString(s) {} // NOLINT
    QVCErrorArg(const char* s) : QVCString(s) {}      // NOLINT
    QVCErrorArg(u16 v);                                // NOLINT
    QVCErrorArg(unsigned int v);                       // NOLINT
    QVCErrorArg(i16 v);                                // NOLINT
    QVCErrorArg(int v);                                // NOLINT
    QVCErrorArg(unsigned long v);                      // NOLINT
    QVCErrorArg(long v);                               // NOLINT
};

// What the error dialog shows: up to eight buttons, the check box, the default button and the icon.
struct QVCErrorDialogSetup {
    struct Button {
        u16 m_Bit = 0;
        QVCString m_Label;
    };
    Button m_Buttons[8];
    int m_ButtonCount = 0;
    u16 m_HasCheckBox = 0;
    QVCString m_CheckLabel;
    u16 m_DefaultButton = 0; // a button bit, 0 when none
    u16 m_Icon = 0;          // the report's kind: 0x1000 information, 0x2000 question, 0x8000 stop, else exclamation
    u16 m_KeepIcon = 0;      // the set-up ended before the icon: the dialog keeps the one it showed last
};

// Shows reports to the user. The drawn dialog implements it; tests and headless runs script it.
class QVCErrorPresenter {
public:
    virtual ~QVCErrorPresenter() = default;
    // Answers the bit of the pressed button, 0 when closed without one, -1 when the dialog cannot run.
    // *checked tells whether the check box was ticked.
    virtual int RunDialog(const QVCErrorDialogSetup& setup, const QVCString& message, const QVCString& secondText,
                          u16* checked) = 0;
    // The plain message box with the error dialog's caption, or the one given: answers kIdOK ... kIdNo, or 0
    // when it cannot be shown.
    virtual int MessageBox(const QVCString& text, u32 style, const QVCString& caption = QVCString()) = 0;
    // Loads the dialog's description again (at configuration).
    virtual void ReloadDialog() {}
    // Stops in the debugger when one is attached.
    virtual void Break();
    // Ends the process at once with exit code 1, without exit handlers.
    [[noreturn]] virtual void Quit();
};

// Where logged reports go, one line at a time.
class QVCErrorLog {
public:
    virtual ~QVCErrorLog() = default;
    virtual bool WriteLine(const QVCString& line) = 0;
    // Removes the log file (logging is off).
    virtual void Delete() {}
};

// Installs the presenter and the log; null restores the defaults (a presenter that writes each report to
// standard error and answers as the flag word's default, and a log that keeps nothing).
void SetErrorPresenter(QVCErrorPresenter* presenter);
void SetErrorLog(QVCErrorLog* log);
QVCErrorPresenter& GetErrorPresenter();

// Where message texts come from: the program's string table unless another source is installed.
using QVCMessageTextSource = bool (*)(u32 id, QVCString& out);
void SetMessageTextSource(QVCMessageTextSource source);
bool LoadMessageString(u32 id, QVCString& out);

class QVCErrorReport {
public:
    QVCErrorReport(const QVCString& message, u32 flags, const QVCString& location);
    QVCErrorReport(u16 messageId, u32 flags, const QVCString& location);

    u16 Show();
    u16 GetFlags() const { return m_Flags; }
    const QVCString& GetMessage() const { return m_Message; }
    const QVCString& GetLocation() const { return m_Location; }

private:
    void Init(u32 flags, const QVCString& location);
    int RunFallbackBox() const;

    u16 m_Flags = 0;
    QVCString m_Message;
    QVCString m_Location;
};

// The locations the user chose to ignore during this run: 16 slots, the oldest overwritten first.
class QVCIgnoreRing {
public:
    void Add(const QVCString& location);
    bool Contains(const QVCString& location) const;
    void Clear();

private:
    QVCString m_Slots[16];
    u16 m_Next = 0;
};
QVCIgnoreRing& GetIgnoreRing();

u16 ReportError(const QVCString& text, u32 flags, const char* file, int line, const char* date, const char* time);
u16 ReportErrorId(u16 messageId, u32 flags, const char* file, int line, const char* date, const char* time);
u16 ReportErrorNoLocation(const QVCString& text, u32 buttons, u32 kindBits);
u16 ReportErrorIdNoLocation(u16 messageId, u32 buttons, u32 kindBits);
// Answers 4 when the user's answer is nonzero, else 5; 0 when the id has no text.
u16 ReportMessageId(u16 messageId, QVCErrorArg a1 = {}, QVCErrorArg a2 = {}, QVCErrorArg a3 = {},
                    QVCErrorArg a4 = {}, QVCErrorArg a5 = {}, QVCErrorArg a6 = {}, QVCErrorArg a7 = {},
                    QVCErrorArg a8 = {}, QVCErrorArg a9 = {});
u16 ShowMessageId(u16 messageId, QVCErrorArg a1 = {}, QVCErrorArg a2 = {}, QVCErrorArg a3 = {},
                  QVCErrorArg a4 = {}, QVCErrorArg a5 = {}, QVCErrorArg a6 = {}, QVCErrorArg a7 = {},
                  QVCErrorArg a8 = {}, QVCErrorArg a9 = {});
// Answers 4 when the user's answer is nonzero, else 5.
u16 ReportSoundError(u16 code);

// %1 to %9 take a fixed argument, printf conversions the next one in sequence; numbers are never formatted
// here, each argument already holds its text.
QVCString FormatArgs(const char* text, const QVCErrorArg* args, int count);
QVCString FormatArgs(const char* text, QVCErrorArg a1 = {}, QVCErrorArg a2 = {}, QVCErrorArg a3 = {},
                     QVCErrorArg a4 = {}, QVCErrorArg a5 = {}, QVCErrorArg a6 = {}, QVCErrorArg a7 = {},
                     QVCErrorArg a8 = {}, QVCErrorArg a9 = {});
QVCString LoadMessageText(u16 id, QVCErrorArg a1 = {}, QVCErrorArg a2 = {}, QVCErrorArg a3 = {},
                          QVCErrorArg a4 = {}, QVCErrorArg a5 = {}, QVCErrorArg a6 = {}, QVCErrorArg a7 = {},
                          QVCErrorArg a8 = {}, QVCErrorArg a9 = {});
inline QVCString FormatText1(const char* t, QVCErrorArg a) { return FormatArgs(t, a); }
inline QVCString FormatText2(const char* t, QVCErrorArg a, QVCErrorArg b) { return FormatArgs(t, a, b); }
inline QVCString FormatText3(const char* t, QVCErrorArg a, QVCErrorArg b, QVCErrorArg c) {
    return FormatArgs(t, a, b, c);
}
inline QVCString FormatText4(const char* t, QVCErrorArg a, QVCErrorArg b, QVCErrorArg c, QVCErrorArg d) {
    return FormatArgs(t, a, b, c, d);
}
inline QVCString FormatById1(u16 id, QVCErrorArg a) { return LoadMessageText(id, a); }
inline QVCString FormatById2(u16 id, QVCErrorArg a, QVCErrorArg b) { return LoadMessageText(id, a, b); }
inline QVCString FormatById3(u16 id, QVCErrorArg a, QVCErrorArg b, QVCErrorArg c) {
    return LoadMessageText(id, a, b, c);
}
inline QVCString FormatById4(u16 id, QVCErrorArg a, QVCErrorArg b, QVCErrorArg c, QVCErrorArg d) {
    return LoadMessageText(id, a, b, c, d);
}
QVCString FormatErrorLocation(const char* file, int line, const char* date, const char* time);

// What the start-up banner of the log names.
struct QVCBannerInfo {
    QVCString m_ProductName;
    QVCString m_ExePath;
    QVCString m_FileVersion;
    u16 m_HaveExeEntry = 0; // the executable's directory entry could be read
    int m_BuildHour = 0, m_BuildMinute = 0;
    int m_BuildDay = 0, m_BuildMonth = 0, m_BuildYear = 0;
    u32 m_ExeSize = 0;
};

u16 InitErrorReporting(u16 showLocation, u16 longLocation, u16 allowIgnore, u16 allowBreak, u16 logging,
                       const QVCBannerInfo& banner);
u16 GetErrorSwitches();
// How many reports were made so far (each one counts, whether shown, ignored or only logged).
u32 GetReportCount();
// Back to the state before configuration, and an empty ignore ring (tests).
void ResetErrorReporting();

// A file-system or CD error code into the message that explains it; 0 when it has none of its own.
u16 MscdexErrorToMessage(int code);

// Routes the foundation's raised reports to this reporter.
void InstallErrorReporter();

// Shared constant strings.
const QVCString& WaveExtension(); // ".wav"
const QVCString& PngExtension();  // ".png"
const QVCString& DibExtension();  // ".dib"
const QVCString& AniExtension();  // ".ani"
const QVCString& AviExtension();  // ".avi"
const QVCString& MntExtension();  // ".mnt"
const QVCString& MngExtension();  // ".mng"
const QVCString& PathSeparator(); // "\"
const QVCString& EmptyString();
const QVCString& ArrowCursorName(); // "Arrow"
const QVCString& HandCursorName();  // "Hand"
