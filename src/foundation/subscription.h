#pragma once

#include "foundation/list.h"
#include "foundation/object.h"
#include "foundation/types.h"

#include <unordered_map>
#include <vector>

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
    // The list that owns this record and its node there, kept by that list.
    QVCSubscriptionList* m_List = nullptr;
    QVCListNode* m_Node = nullptr;
    // That list's index: the record's arrival there, the chain that holds it (and the sender it was filed
    // under) and its neighbours there.
    u64 m_Order = 0;
    u8 m_IndexChain = 0;
    void* m_IndexSender = nullptr;
    QVCSubscription* m_IndexPrev = nullptr;
    QVCSubscription* m_IndexNext = nullptr;

private:
    template <class Notify>
    i16 Invoke(u16 value, void* sender, Notify notify);
};

// The subscriptions of one event or action type, or an action's watchers (which do not own them). A list
// that owns its records tells each where it stands, so that it is found and taken out at once.
class QVCSubscriptionList : public QVCTypedList<QVCSubscription> {
public:
    QVCSubscriptionList() = default;
    ~QVCSubscriptionList() override { RemoveAll(); }

    u16 AddTail(QVCSubscription* record);
    u16 Remove(const QVCSubscription* record);
    void RemoveAll();
    // Whether the record is in this list.
    bool Holds(const QVCSubscription* record) const;
    // Removes every record whose target is the object (deleting it when the list owns its records).
    void RemoveTarget(const QVCObject* target);
    QVCSubscription* FindByTarget(const QVCObject* target);
    // Calls InvokeBefore / InvokeAfter on each record that is in the list when the call begins, from the
    // head, skipping those that leave meanwhile (a record may unsubscribe itself or others).
    void InvokeAllBefore(u16 value, void* sender);
    void InvokeAllAfter(u16 value, void* sender);

protected:
    void NodeRemoved(const QVCListNode* node) override;

private:
    // A walk under way: the node to call next and the last node it calls; nested walks form a stack.
    struct Walk {
        QVCListNode* m_Next;
        QVCListNode* m_Last;
        Walk* m_Outer;
    };
    template <class Call>
    void WalkRecords(Call call);
    // A list that owns its records keeps them by sender as well, so that a firing calls only the records
    // that can hear that sender (a function, no sender filter or that sender), in list order: chains in
    // arrival order, one of the records that hear every sender and one for each sender filter.
    struct Chain {
        QVCSubscription* m_First = nullptr;
        QVCSubscription* m_Last = nullptr;
    };
    // Records are filed by what they hear when they are first fired to: until then they wait in arrival
    // order (their fields may still be set).
    enum : u8 { kNotFiled, kWaiting, kOpen, kBound };
    Chain* ChainOf(const QVCSubscription* record);
    static void Link(Chain* chain, QVCSubscription* record);
    static void Unlink(Chain* chain, QVCSubscription* record);
    void Index(QVCSubscription* record);
    void Unindex(QVCSubscription* record);
    void FileWaiting();
    template <class Call>
    void WalkForSender(void* sender, Call call);
    template <class Call>
    void InvokeEach(void* sender, Call call);

    Walk* m_Walks = nullptr;
    Chain m_Waiting;
    Chain m_Open;
    std::unordered_map<void*, Chain> m_BySender;
    std::size_t m_Indexed = 0;
    u64 m_NextOrder = 0;
    // The records each walk under way is to call (one that leaves is cleared there), deepest walk last.
    std::vector<std::vector<QVCSubscription*>> m_Pending;
    std::size_t m_Depth = 0;
};

// The first record of the list with that target, or null.
QVCSubscription* FindSubscriptionByTarget(QVCSubscriptionList* list, const QVCObject* target);
