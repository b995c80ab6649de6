/*
 * Stands in for a user when reports are shown. RunDialog and MessageBox first record what they
 * were given, then take the front of their own answer queue or work out a default. The queues are
 * separate, so dialogs and boxes may interleave without taking each other's answers.
 */
#include "foundation/scripted_presenter.h"

#include <cstdio>
#include <utility>

namespace {

int DefaultDialogAnswer(const QVCErrorDialogSetup& setup) {
    // With Retry as the default and Cancel also present but no Continue, the answer is Cancel.
    if (setup.m_DefaultButton != kErrRetry) return setup.m_DefaultButton;
    // Unanswered, a run never retries for ever: it goes on, or else it quits.
    for (u16 bit : {kErrContinue, kErrCancel, kErrNo, kErrOK, kErrQuit})
        for (int i = 0; i < setup.m_ButtonCount; ++i)
            if (setup.m_Buttons[i].m_Bit == bit) return bit;
    // Reached only when none of the buttons tried above is present.
    return kErrRetry;
}

// The low four bits of the style choose the button set. Sets with Retry get Ignore or Cancel, so a
// caller looping on Retry ends.
int DefaultBoxAnswer(u32 style) {
    switch (style & 0x0F) {
    case kMbOKCancel: return kIdOK;
    case kMbAbortRetryIgnore: return kIdIgnore;
    case kMbYesNoCancel:
    case kMbYesNo: return kIdYes;
    case kMbRetryCancel: return kIdCancel;
    default: return kIdOK;
    }
}

} // namespace

void QVCScriptedPresenter::QueueDialogAnswer(int bit, u16 checked, std::function<void()> during) {
    m_DialogAnswers.push_back({bit, checked, std::move(during)});
}

void QVCScriptedPresenter::QueueBoxAnswer(int id, std::function<void()> during) {
    m_BoxAnswers.push_back({id, 0, std::move(during)});
}

// The quiet setting is left as it was.
void QVCScriptedPresenter::Clear() {
    m_DialogAnswers.clear();
    m_BoxAnswers.clear();
    m_Shown.clear();
    m_Breaks = 0;
}

void QVCScriptedPresenter::Keep(Shown shown) {
    if (m_Shown.size() >= kKeptShown) m_Shown.pop_front();
    m_Shown.push_back(std::move(shown));
}

int QVCScriptedPresenter::RunDialog(const QVCErrorDialogSetup& setup, const QVCString& message,
                                    const QVCString& secondText, u16* checked) {
    Keep({true, setup, message, secondText, 0, {}});
    if (m_DialogAnswers.empty()) {
        if (!m_Quiet)
            std::fprintf(stderr, "quarn: %s%s%s\n", message.GetBuffer(), secondText.IsEmpty() ? "" : " - ",
                         secondText.GetBuffer());
        *checked = 0;
        return DefaultDialogAnswer(setup);
    }
    // Taken off the queue before its callback runs, because a nested report may use the next
    // answer or queue more.
    Answer answer = std::move(m_DialogAnswers.front());
    m_DialogAnswers.pop_front();
    if (answer.m_During) answer.m_During();
    *checked = answer.m_Checked;
    return answer.m_Result;
}

int QVCScriptedPresenter::MessageBox(const QVCString& text, u32 style, const QVCString& caption) {
    Keep({false, {}, text, {}, style, caption});
    if (m_BoxAnswers.empty()) {
        if (!m_Quiet) std::fprintf(stderr, "quarn: %s\n", text.GetBuffer());
        return DefaultBoxAnswer(style);
    }
    Answer answer = std::move(m_BoxAnswers.front());
    m_BoxAnswers.pop_front();
    if (answer.m_During) answer.m_During();
    return answer.m_Result;
}
