#pragma once

#include "engine/action.h"

// Ends the program: asks the main window to close ("Quit").
class QVCQuitAction : public QVCAction {
public:
    QVCQuitAction() = default;
    explicit QVCQuitAction(const QVCActionName& type) : QVCAction(type) {}

    // Posts WM_CLOSE to the main window; done at once.
    i16 Execute() override;
    i16 Start() override;
};

QVCAction* CreateQuitAction(const QVCActionName& type);
QVCAction* CopyQuitAction(const QVCAction* source);
i16 CompareQuitActions(const QVCAction* a, const QVCAction* b);
