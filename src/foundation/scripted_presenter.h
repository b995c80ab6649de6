#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

#include "foundation/error_report.h"

// A presenter that answers from a queue. With nothing queued it writes the report to standard error and
// answers as the flag word's default; Retry is not chosen by itself, since nobody can mend the cause.
// It keeps the last kKeptShown reports shown, oldest first: a run that repeats a report holds no more.
class QVCScriptedPresenter : public QVCErrorPresenter {
public:
    static constexpr std::size_t kKeptShown = 256;

    struct Answer {
        int m_Result = 0;    // a button bit for the dialog (-1: cannot run), a kId value for a box (0: failed)
        u16 m_Checked = 0;   // the check box ticked
        std::function<void()> m_During; // runs while the dialog or box is up (nested reports)
    };
    struct Shown {
        bool m_Dialog = false;
        QVCErrorDialogSetup m_Setup;
        QVCString m_Message;
        QVCString m_SecondText;
        u32 m_Style = 0;
        QVCString m_Caption;
    };

    void QueueDialogAnswer(int bit, u16 checked = 0, std::function<void()> during = {});
    void QueueBoxAnswer(int id, std::function<void()> during = {});
    void SetQuiet(bool quiet) { m_Quiet = quiet; }
    const std::deque<Shown>& GetShown() const { return m_Shown; }
    void Clear();

    int RunDialog(const QVCErrorDialogSetup& setup, const QVCString& message, const QVCString& secondText,
                  u16* checked) override;
    int MessageBox(const QVCString& text, u32 style, const QVCString& caption = QVCString()) override;
    void Break() override { ++m_Breaks; }
    int GetBreaks() const { return m_Breaks; }

private:
    void Keep(Shown shown);

    std::deque<Answer> m_DialogAnswers;
    std::deque<Answer> m_BoxAnswers;
    std::deque<Shown> m_Shown;
    bool m_Quiet = false;
    int m_Breaks = 0;
};
