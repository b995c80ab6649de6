#pragma once

#include "platform/dialogs/dialogs.h"

#include <deque>
#include <functional>
#include <vector>

namespace testsupport {

// Answers modal dialogs from a queue of steps, one step per dialog, installed while the object lives. A step
// sees the window once it is up; without a step the dialog runs on (and ends as cancelled when no input can
// come). Every dialog's kind is recorded.
class DialogScript : public plat::DialogScript {
public:
    using Step = std::function<void(plat::WindowHandle, plat::ModalKind)>;
    DialogScript() { plat::SetDialogScript(this); }
    ~DialogScript() override { plat::SetDialogScript(nullptr); }
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    void Then(Step step) { m_Steps.push_back(std::move(step)); }
    // A step that presses a dialog's button.
    void Press(int id) {
        Then([id](plat::WindowHandle w, plat::ModalKind) { plat::PressDlgButton(w, id); });
    }
    const std::vector<plat::ModalKind>& Seen() const { return m_Seen; }
    bool Done() const { return m_Steps.empty(); }

    void OnModal(plat::WindowHandle w, plat::ModalKind kind) override {
        m_Seen.push_back(kind);
        if (m_Steps.empty()) return;
        Step step = std::move(m_Steps.front());
        m_Steps.pop_front();
        step(w, kind);
    }

private:
    std::deque<Step> m_Steps;
    std::vector<plat::ModalKind> m_Seen;
};

} // namespace testsupport
