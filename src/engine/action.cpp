/*
 * Runs actions and tells their watchers, and also loads action lists and shares resources through
 * a cache. Start queues a copy and Trigger either a copy or the action itself; Perform then
 * announces the start, executes, and announces the finish through SetDone unless the action is
 * still running. Watchers are subscription records linked to the action, and a copy gets records
 * of its own for the same targets. GetResource and ReleaseResource keep a resource cached while it
 * has users.
 */
#include "engine/action.h"

#include "engine/action_scheduler.h"
#include "engine/product_services.h"
#include "engine/resource.h"
#include "foundation/error_report.h"
#include "foundation/stream.h"

#include <new>

QVCAction::QVCAction() {
    // The watcher lists only link the records; these are released through Unsubscribe, so a list
    // must not delete them as well.
    m_FinishWatchers.SetOwnsItems(0);
    m_StartWatchers.SetOwnsItems(0);
}

QVCAction::QVCAction(const QVCActionName& type) : QVCAction() {
    m_Type = type;
}

QVCAction::~QVCAction() {
    delete m_Attachment;
    // The subscriptions were made with this action as their sender, so they have to go before it
    // does.
    ClearSubscriptionList(&m_FinishWatchers);
    ClearSubscriptionList(&m_StartWatchers);
}

// Takes over settings only; watchers are copied separately by CopySubscriptionsFrom.
void QVCAction::CopyBaseFields(const QVCAction* source) {
    m_Type = source->m_Type;
    m_ResourceType = source->m_ResourceType;
    m_Word = source->m_Word;
    m_Owner = source->m_Owner;
    m_UseOwnerFolder = source->m_UseOwnerFolder;
    m_CompletesAtOnce = source->m_CompletesAtOnce;
    m_Done = source->m_Done;
}

i16 QVCAction::Watch(QVCObject* watcher, QVCSubscriptionList& watchers,
                     QVCSubscription* (*subscribe)(QVCObject*, const QVCActionName&, u16, void*)) {
    if (watcher == nullptr) return 0;
    // A watcher is entered once per list; asking again succeeds without a second record, so it
    // does not hear the same event twice.
    if (watchers.FindByTarget(watcher) != nullptr) return 1;
    QVCSubscription* record = subscribe(watcher, m_Type, static_cast<u16>(m_ResourceType.m_Id), this);
    if (record == nullptr) return 0;
    if (!watchers.AddTail(record)) {
        Unsubscribe(record);
        return 0;
    }
    // The record points back to the list that links it; ClearSubscriptionList resets this pointer
    // before it lets the record go.
    record->m_WatcherList = &watchers;
    return 1;
}

i16 QVCAction::WatchFinish(QVCObject* watcher) {
    return Watch(watcher, m_FinishWatchers, SubscribeToActionFinish);
}

i16 QVCAction::WatchStart(QVCObject* watcher) {
    return Watch(watcher, m_StartWatchers, SubscribeToActionStart);
}

// Subscribes the source's watchers to this action anew, leaving the source's records alone. The
// casts are needed only to walk the lists.
void QVCAction::CopySubscriptionsFrom(const QVCAction* source) {
    auto& from = const_cast<QVCAction*>(source)->m_FinishWatchers;
    for (QVCListNode* n = from.GetHeadNode(); n != nullptr; n = n->m_Next)
        WatchFinish(QVCSubscriptionList::ItemOf(n)->m_Target);
    auto& starts = const_cast<QVCAction*>(source)->m_StartWatchers;
    for (QVCListNode* n = starts.GetHeadNode(); n != nullptr; n = n->m_Next)
        WatchStart(QVCSubscriptionList::ItemOf(n)->m_Target);
    m_Copy = 1;
}

void QVCAction::ClearSubscriptionList(QVCSubscriptionList* list) {
    if (list == nullptr) return;
    // Takes the head afresh each time, so no node is used after its record has been removed.
    while (QVCSubscription* record = list->GetFirst()) {
        list->Remove(record); // the watcher list does not own it
        record->m_WatcherList = nullptr;
        Unsubscribe(record);
    }
}

namespace {

// Queues the action and asks the scheduler to run; false without a scheduler.
bool QueueAndRun(QVCAction* action) {
    QVCActionScheduler* scheduler = Product().GetScheduler();
    // On false the action has not been handed over and still belongs to the caller.
    if (scheduler == nullptr) return false;
    scheduler->ScheduleAction(action);
    scheduler->PostRunActions();
    return true;
}

} // namespace

i16 QueueActionCopy(QVCAction* copy, const QVCAction* source) {
    if (copy == nullptr) return 0;
    // Watchers are attached before queueing, so that they are in place whenever the copy runs. The
    // caller gives the copy up in both outcomes: it is queued or deleted.
    copy->CopySubscriptionsFrom(source);
    if (!QueueAndRun(copy)) {
        delete copy;
        return 0;
    }
    return 1;
}

i16 QVCAction::Start() {
    // A blocked type counts as success, though nothing is queued.
    if (IsActionTypeBlocked(m_Type)) return 1;
    return QueueActionCopy(CopyAction(this), this);
}

// With asCopy the virtual Start decides how the copy is made; otherwise this very object is queued
// and has to live until it has run.
i16 QVCAction::Trigger(u16 asCopy) {
    if (IsActionTypeBlocked(m_Type)) return 1;
    if (asCopy) return Start();
    return QueueAndRun(this) ? 1 : 0;
}

i16 QVCAction::Perform() {
    // Start watchers hear of the action before Execute does anything.
    BroadcastActionStart(m_Type, static_cast<u16>(m_ResourceType.m_Id), this);
    m_Failed = 0;
    m_Executing = 1;
    const i16 result = Execute();
    m_Executing = 0;
    if (result == 0) m_Failed = 1;
    // An action that goes on after Execute is not marked done here; its finish is announced when
    // SetDone(1) is called later. A failed one is finished at once.
    if (!m_Failed && IsRunning()) return 1;
    // Marking the action done may end its life (its finish is heard); read nothing of it afterwards.
    const u16 failed = m_Failed;
    SetDone(1);
    return failed ? 0 : 1;
}

void QVCAction::SetDone(u16 value) {
    if (value == 0) {
        m_Done = 0;
        return;
    }
    // The finish is broadcast once; a repeated call does nothing until SetDone(0) has reset the
    // flag.
    if (m_Done) return;
    m_Done = 1;
    BroadcastActionFinish(m_Type, static_cast<u16>(m_ResourceType.m_Id), this);
}

// ---------------------------------------------------------------------------------------------------------
// Action lists and the registry

i16 QVCActionList::Load(QVCStream* stream, QVCBaseObject* owner) {
    i32 count = 0;
    ReadI16(*stream, count);
    i16 result = 1;
    for (i32 i = 0; i < count; ++i) {
        if (stream->AtEnd()) return 0;
        QVCActionName type;
        ReadActionName(*stream, type);
        QVCAction* action = CreateActionByType(type);
        if (action == nullptr) return 0; // the record of an unknown type cannot be skipped
        action->SetOwner(owner);
        // An action that fails to load or to be added is deleted and the loop goes on with the
        // next record, so the list can hold the others although the answer is 0.
        if (action->Load(stream, owner) && AddTail(action)) continue;
        delete action;
        result = 0;
    }
    return result;
}

QVCAction* CreateActionByType(const QVCActionName& type) {
    QVCAction* action = type.CreateAction<QVCAction>();
    if (action != nullptr) action->SetType(type);
    return action;
}

QVCAction* CreateActionByName(const char* name) {
    QVCActionName type;
    type.m_Id = ActionRegistry().FindId(name);
    // A negative id means that the name is not registered.
    return type.m_Id < 0 ? nullptr : CreateActionByType(type);
}

QVCAction* CopyAction(const QVCAction* action) {
    if (action == nullptr) return nullptr;
    QVCAction* copy = action->GetType().CloneAction<QVCAction>(action);
    // A failed copy is reported with the type's name, and the caller gets null.
    if (copy == nullptr) {
        const QVCString name = action->GetType().GetName();
        ReportMessageId(1126, QVCErrorArg(name.GetBuffer()));
    }
    return copy;
}

// ---------------------------------------------------------------------------------------------------------
// The resource cache

QVCResource* QVCAction::GetResource(const QVCResourceTypeName& type, const QVCString& name, u32 /*ignored*/,
                                    u32 param) {
    QVCTypedList<QVCResource>& cache = ResourceCache();
    for (QVCListNode* n = cache.GetHeadNode(); n != nullptr; n = n->m_Next) {
        QVCResource* resource = QVCTypedList<QVCResource>::ItemOf(n);
        // Type and name together identify a resource. The param is used only to set up a new one,
        // so it has no effect on a hit.
        if (resource->GetType().m_Id != type.m_Id || !(resource->GetName() == name)) continue;
        if (!resource->IsOpen()) resource->Open(this);
        resource->AddUser(this);
        return resource;
    }
    QVCResource* resource = type.CreateResource<QVCResource>();
    if (resource == nullptr) {
        const QVCString typeName = type.GetName();
        ReportMessageId(1125, QVCErrorArg(typeName.GetBuffer()));
        return nullptr;
    }
    resource->SetType(type);
    // The order matters: a resource enters the cache only once it is set up and open, so one that
    // failed is never found by a later request and can be deleted here.
    if (resource->Init(name, param) && resource->Open(this) && cache.AddTail(resource)) {
        resource->AddUser(this);
        return resource;
    }
    delete resource;
    return nullptr;
}

void QVCAction::KeepOwnerFolder() {
    if (m_Owner == nullptr || m_UseOwnerFolder == 0) return;
    // Stores the owner's folder in the action itself, so it can be used later without asking the
    // owner again.
    m_Owner->GetResourceFolder(&m_KeptOwnerFolder);
    m_HasKeptOwnerFolder = 1;
}

i16 QVCAction::ReleaseResource(QVCResource* resource) {
    if (resource == nullptr) return 0;
    if (m_Attachment != nullptr) m_Attachment->OnReleaseResource(resource);
    // This action must leave the users before they are checked, or its own use would keep the
    // resource cached. The answer is 1 only when the resource left the cache.
    resource->RemoveUser(this);
    QVCTypedList<QVCResource>& cache = ResourceCache();
    if (!cache.IsEmpty() && !resource->HasUsers() && cache.FindNode(resource) != nullptr) {
        cache.Remove(resource);
        return 1;
    }
    return 0;
}
