#pragma once

#include "engine/action.h"
#include "script/script_block.h"

// "Command": runs its script for the object whose handler holds it, then repaints the pending areas of the
// sprite panels of the open pages.
class QVCCommandAction : public QVCAction {
public:
    explicit QVCCommandAction(const QVCActionName& type) : QVCAction(type) {}

    // The script's block record; 0 when the block cannot be read.
    i16 Load(QVCStream* stream, QVCBaseObject* owner) override;
    i16 Execute() override;
    // Queues a working copy (the script without its local scope) on the scheduler; 0 when none can be made.
    i16 Start() override;
    i16 Describe(QVCString* out) override;
    i16 GetKindCode(u32 /*mode*/) override { return 5; }

    QVCScriptBlock& GetScript() { return m_Script; }
    const QVCScriptBlock& GetScript() const { return m_Script; }

private:
    QVCScriptBlock m_Script;
};

// The functions "Command" registers with: create, clone (the script copied) and compare (never equal).
QVCAction* CreateCommandAction(const QVCActionName& type);
QVCAction* CloneCommandAction(const QVCAction* source);
i16 CompareCommandActions(const QVCAction* a, const QVCAction* b);
