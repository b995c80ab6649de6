#pragma once

#include "foundation/list.h"
#include "foundation/object.h"
#include "foundation/types.h"

class QVCSubscriptionList;

// A watch on an event (kind 1) or an action type (kind 0): it hears the firings that pass its value filter
// and, unless it calls a plain function, its sender filter, and tells its target.
class QVCSubscription : public QVCRootObject {
public:
    using Callback = void (*)(QVCSubscription* subscription, void* sender);
    enum : u32 { kAction = 0, kEvent = 1 };

    QVCSubscription() = default;
    QVCSubscription(const QVCSubscription&) = delete;
    QVCSubscription& operator=(const QVCSubscription&) = delete;
    // Leaves the watcher list that refers to it, if any.
    ~QVCSubscription() override;

    // 0 when the value filter turns the firing away; 1 otherwise, whether or not anyone was told.
    i16 InvokeBefore(u16 value, void* sender);
    i16 InvokeAfter(u16 value, void* sender);
    // 1 for a watch on an action type, 0 for one on an event.
    u16 IsActionSubscription() const { return m_Kind == kAction ? 1 : 0; }

    u32 m_Kind = kEvent;
    Callback m_Callback = nullptr;
    u16 m_Id = 0;
    u16 m_Value = 0; // 0 hears every firing
    QVCObject* m_Target = nullptr;
    void* m_SenderFilter = nullptr; // null hears every sender
    // A list that refers to this record without owning it (an action's watchers); the record leaves it when
    // it is deleted, so that the list never keeps a record its registry list already deleted.
    QVCSubscriptionList* m_WatcherList = nullptr;

private:
    template <class Notify>
    i16 Invoke(u16 value, void* sender, Notify notify);
};

// The subscriptions of one event or action type, or an action's watchers (which do not own them).
class QVCSubscriptionList : public QVCTypedList<QVCSubscription> {
public:
    // Removes every record whose target is the object (deleting it when the list owns its records).
    void RemoveTarget(const QVCObject* target);
    QVCSubscription* FindByTarget(const QVCObject* target);
    // Calls InvokeBefore / InvokeAfter on each record from the head; a record may unsubscribe itself or
    // others meanwhile.
    void InvokeAllBefore(u16 value, void* sender);
    void InvokeAllAfter(u16 value, void* sender);
};

// The first record of the list with that target, or null.
QVCSubscription* FindSubscriptionByTarget(QVCSubscriptionList* list, const QVCObject* target);
