#pragma once

#include "engine/action.h"
#include "engine/base_object.h"
#include "platform/window/types.h"

#include <vector>

// The run message the scheduler posts to the main window: WM_USER, lParam the scheduler.
inline constexpr u32 kRunActionsMessage = 0x400;

// Actions queued behind one another: removing an action deletes it only when it is a working copy.
// A level knows where each of its actions stands, and which of them may be done or running: those it was
// told of (performed, or their finish heard). The others were queued undone and have not run since, so
// looking for done or running actions passes them by.
class QVCActionLevel : public QVCList {
public:
    QVCActionLevel();
    ~QVCActionLevel() override;
    u16 AddTail(QVCAction* a);
    u16 AddHead(QVCAction* a);
    QVCAction* GetFirst() { return static_cast<QVCAction*>(FirstItem()); }
    QVCAction* GetLast() { return static_cast<QVCAction*>(LastItem()); }
    QVCAction* GetNext(const QVCAction* a) { return static_cast<QVCAction*>(NextItem(a)); }
    QVCAction* GetPrev(const QVCAction* a) { return static_cast<QVCAction*>(PrevItem(a)); }
    // Removes the action, deleting it when it is a copy.
    u16 Drop(const QVCAction* a);
    // Takes the action out without deleting it.
    u16 Detach(const QVCAction* a);
    // Every action leaves the level, told so.
    void RemoveAll();
    void DropDone();
    u16 HasUndone();
    bool Holds(const QVCAction* a) const;
    // The action may be done or running from now on.
    void Watch(const QVCAction* a);
    // Whether some action of the level, other than the candidate, runs and is matched by it.
    bool RunningMatches(QVCAction* candidate);

protected:
    void NodeRemoved(const QVCListNode* node) override;

private:
    // Every action of the level is placed in it (none stands twice, here or in another level, nor came in
    // through the plain list).
    bool Placed() const { return m_Placed == static_cast<u32>(GetCount()); }
    void Place(QVCAction* a, QVCListNode* node);
    void Unwatch(QVCAction* a);

    std::vector<QVCAction*> m_Watched;
    u32 m_Placed = 0; // actions placed here
};

// Performs queued actions when its posted message arrives. Actions wait in levels: an action that
// completes at once runs on a level of its own and holds back the actions queued after it until it is done.
class QVCActionScheduler : public QVCBaseObject {
public:
    QVCActionScheduler();
    ~QVCActionScheduler() override;

    virtual void Run();
    // Marks every queued action done except the one being performed; answers HasWork.
    virtual i16 Flush(u32 mode);
    void OnPostNotify(QVCSubscription* subscription, void* sender) override;

    // Queues the action at the end (or the head) of the current level.
    void ScheduleAction(QVCAction* action);
    void ScheduleActionFirst(QVCAction* action);
    // Posts the run message to the main window unless one is on its way.
    void PostRunActions();
    // A modal loop has ended: the run it held back is posted.
    void OnModalLoopEnded();
    // Prunes done actions and empty levels; answers whether the current level has actions.
    i16 HasWork();
    // The object is going: the queued actions it owns (and the one being performed) no longer refer to it.
    void ForgetOwner(const QVCBaseObject* owner);

    i32 GetLevelCount() const { return m_Levels.GetCount(); }
    QVCActionLevel* GetLevel(i32 index) const { return m_Levels.GetAt(index); }
    QVCAction* GetPerforming() const { return m_Performing; }
    u16 IsPosted() const { return m_Posted; }

private:
    QVCActionLevel* CurrentLevel();
    QVCActionLevel* FirstLevel() { return m_Levels.GetFirst(); }
    u16 MatchedByRunning(QVCAction* candidate);
    void Enqueue(QVCAction* action, bool first);
    // Takes the candidate to the level it runs on.
    void MoveForPerforming(QVCActionLevel* level, QVCAction* action);
    // Every level that holds the action watches it.
    void Watch(const QVCAction* action);

    QVCTypedList<QVCActionLevel> m_Levels;
    QVCAction* m_Performing = nullptr;
    QVCActionLevel* m_Current = nullptr;
    u16 m_Posted = 0;
    u16 m_Flushing = 0;
    u16 m_AfterModalLoop = 0; // a run waits for the end of a modal loop
    u16 m_Emptying = 0;       // a full queue is being emptied
    u32 m_Runs = 0;           // runs begun
};

// The product's scheduler: queue an action (ignored when null or without a scheduler), ask it to run,
// flush it.
void ScheduleAction(QVCAction* action);
void PostRunActions();
i16 FlushScheduler(u32 mode);
// Called by a base object as it goes, so that no queued action keeps it as its owner.
void ForgetActionOwner(const QVCBaseObject* owner);
// What the main window does with the run message; 1 when it was the scheduler's.
i16 HandleRunActionsMessage(u32 message, plat::LParam lParam);
