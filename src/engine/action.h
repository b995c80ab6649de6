#pragma once

#include "engine/base_object.h"
#include "foundation/list.h"
#include "foundation/registry.h"
#include "foundation/subscription.h"

class QVCActionLevel;
class QVCResource;
class QVCStream;

// Something an action owns and deletes with itself; it is told first when the action releases a resource.
class QVCActionAttachment : public QVCRootObject {
public:
    virtual void OnReleaseResource(QVCResource* /*resource*/) {}
};

// One step of an event handler's list. Starting it queues a working copy on the action scheduler, which
// performs it; an action that still plays media when Execute returns is finished by the resource cache.
class QVCAction : public QVCObject {
public:
    QVCAction();
    explicit QVCAction(const QVCActionName& type);
    QVCAction(const QVCAction&) = delete;
    QVCAction& operator=(const QVCAction&) = delete;
    ~QVCAction() override;

    // Reads the action's record after its type id.
    virtual i16 Load(QVCStream* /*stream*/, QVCBaseObject* /*owner*/) { return 1; }
    // The action's work; 0 marks it failed.
    virtual i16 Execute() = 0;
    virtual u32 GetPosition() { return 0; }
    // With asCopy, Start; otherwise this action itself is queued.
    virtual i16 Trigger(u16 asCopy);
    // Queues a working copy and asks the scheduler to run; 0 when no copy can be made.
    virtual i16 Start();
    virtual i16 PassToResource() { return 0; }
    // Called by resources when they rewind.
    virtual i16 RewindOwner() { return 1; }
    virtual i16 Finish() {
        SetDone(1);
        return 1;
    }
    virtual u32 GetLength() { return 0; }
    // Media actions answer whether their media plays.
    virtual i16 IsRunning() { return m_Executing; }
    virtual i16 IsPaused() { return 0; }
    virtual i16 IsDone() { return m_Done; }
    virtual i16 CompletesAtOnce() { return m_CompletesAtOnce; }
    virtual i16 Matches(const QVCAction* other) { return MatchesType(other->m_Type, other->m_ResourceType); }
    virtual i16 MatchesType(const QVCActionName& /*type*/, const QVCResourceTypeName& /*resourceType*/) {
        return 0;
    }
    // 0 clears done; a nonzero value sets it once and broadcasts the finish.
    virtual void SetDone(u16 value);
    virtual i16 StopResource(u32 /*mode*/) { return 0; }
    virtual i16 StartResourceTimer(u32 /*period*/) { return 0; }
    virtual i16 StopResourceTimer(u32 /*mode*/) { return 1; }
    // Writes the action's fields as text.
    virtual i16 Describe(QVCString* /*out*/) { return 1; }
    virtual i16 GetKindCode(u32 /*mode*/) { return 1; }
    virtual QVCResource* GetCurrentResource() { return nullptr; }

    // Called by the scheduler: announces the start, executes, and marks the action done unless its media
    // plays on. 0 when Execute failed.
    i16 Perform();

    i16 SetType(const QVCActionName& type) {
        m_Type = type;
        return 1;
    }
    // Copies type, resource type, the first word, owner, owner-folder flag, completes-at-once and done.
    void CopyBaseFields(const QVCAction* source);
    // Watches the finish (or start) of this action for the watcher; 1 when it already watches.
    i16 WatchFinish(QVCObject* watcher);
    i16 WatchStart(QVCObject* watcher);
    // Repeats the source's watches on this action and marks it a working copy.
    void CopySubscriptionsFrom(const QVCAction* source);
    static void ClearSubscriptionList(QVCSubscriptionList* list);

    // The resource cache: a shared resource of that type and name, which this action then uses.
    QVCResource* GetResource(const QVCResourceTypeName& type, const QVCString& name, u32 ignored, u32 param);
    // Stops using the resource; 1 when that deleted it.
    i16 ReleaseResource(QVCResource* resource);

    const QVCActionName& GetType() const { return m_Type; }
    const QVCResourceTypeName& GetResourceType() const { return m_ResourceType; }
    void SetResourceType(const QVCResourceTypeName& type) { m_ResourceType = type; }
    QVCBaseObject* GetOwner() const { return m_Owner; }
    void SetOwner(QVCBaseObject* owner) { m_Owner = owner; }
    u16 IsCopy() const { return m_Copy; }
    u16 UsesOwnerFolder() const { return m_UseOwnerFolder; }
    // The owner's resource folder, kept while the owner lives, for a queued action whose owner goes before it
    // runs; null when none was kept.
    void KeepOwnerFolder();
    const QVCString* GetKeptOwnerFolder() const {
        return m_HasKeptOwnerFolder ? &m_KeptOwnerFolder : nullptr;
    }
    u16 HasFailed() const { return m_Failed; }
    u16 IsExecuting() const { return m_Executing; }

private:
    friend class QVCActionLevel;
    // Where the scheduler's level that holds the action keeps it: its node, and its slot among the actions
    // the level watches (-1: not watched).
    struct LevelPlace {
        QVCActionLevel* m_Level = nullptr;
        QVCListNode* m_Node = nullptr;
        i32 m_WatchSlot = -1;
    };
    LevelPlace m_LevelPlace;

protected:
    QVCActionName m_Type;
    QVCResourceTypeName m_ResourceType;
    u16 m_Word = 0; // copied with the action
    QVCBaseObject* m_Owner = nullptr;
    u16 m_UseOwnerFolder = 1;
    QVCString m_KeptOwnerFolder;
    u16 m_HasKeptOwnerFolder = 0;
    u16 m_LocalWord = 0; // not copied
    u16 m_Done = 0;
    u16 m_Executing = 0;
    u16 m_Failed = 0;
    u16 m_CompletesAtOnce = 1;
    u16 m_Copy = 0;
    QVCActionAttachment* m_Attachment = nullptr;
    QVCSubscriptionList m_FinishWatchers; // records of the registry's lists, not owned
    QVCSubscriptionList m_StartWatchers;

private:
    i16 Watch(QVCObject* watcher, QVCSubscriptionList& watchers,
              QVCSubscription* (*subscribe)(QVCObject*, const QVCActionName&, u16, void*));
};

// The actions of an event handler, in record order; it owns them.
class QVCActionList : public QVCTypedList<QVCAction> {
public:
    // A signed 16-bit count of (type id, record); an action that fails to load is deleted. Reading stops at
    // a type that is not registered, since its record cannot be skipped. 0 when any action failed.
    i16 Load(QVCStream* stream, QVCBaseObject* owner);
};

// The registered creator of the type, typed; null when the type is unregistered.
QVCAction* CreateActionByType(const QVCActionName& type);
// The registered creator of the name (lower case, as names are registered); null when none.
QVCAction* CreateActionByName(const char* name);
// The type's registered copier; reports 1126 and answers null when it gives nothing.
QVCAction* CopyAction(const QVCAction* action);
// Queues a working copy with the source's watches and asks the scheduler to run; 0 (and the copy deleted)
// when it cannot be queued.
i16 QueueActionCopy(QVCAction* copy, const QVCAction* source);

// Registry signatures of action types.
using QVCActionCreator = QVCAction* (*)(const QVCActionName& type);
using QVCActionCopier = QVCAction* (*)(const QVCAction* source);
