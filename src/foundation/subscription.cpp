#include "foundation/subscription.h"

QVCSubscription::~QVCSubscription() {
    if (m_WatcherList != nullptr) {
        QVCSubscriptionList* list = m_WatcherList;
        m_WatcherList = nullptr;
        const u16 owns = list->OwnsItems();
        list->SetOwnsItems(0);
        list->Remove(this);
        list->SetOwnsItems(owns);
    }
}

template <class Notify>
i16 QVCSubscription::Invoke(u16 value, void* sender, Notify notify) {
    if (m_Value != 0 && m_Value != value) return 0;
    if (m_Callback != nullptr) {
        m_Callback(this, sender);
    } else if ((m_SenderFilter == nullptr || m_SenderFilter == sender) && m_Target != nullptr) {
        notify(m_Target);
    }
    return 1;
}

i16 QVCSubscription::InvokeBefore(u16 value, void* sender) {
    return Invoke(value, sender, [&](QVCObject* target) { target->OnPreNotify(this, sender); });
}

i16 QVCSubscription::InvokeAfter(u16 value, void* sender) {
    return Invoke(value, sender, [&](QVCObject* target) { target->OnPostNotify(this, sender); });
}

u16 QVCSubscriptionList::AddTail(QVCSubscription* record) {
    if (!QVCTypedList::AddTail(record)) return 0;
    if (record != nullptr && OwnsItems()) {
        record->m_List = this;
        record->m_Node = GetTailNode();
    }
    return 1;
}

u16 QVCSubscriptionList::Remove(const QVCSubscription* record) {
    if (record == nullptr || record->m_List != this) return QVCTypedList::Remove(record);
    RemoveNode(record->m_Node);
    return 1;
}

void QVCSubscriptionList::RemoveAll() {
    for (QVCListNode* node = GetHeadNode(); node != nullptr; node = node->m_Next)
        NodeRemoved(node);
    QVCTypedList::RemoveAll();
}

bool QVCSubscriptionList::Holds(const QVCSubscription* record) const {
    if (record == nullptr) return false;
    if (record->m_List == this) return true;
    // A record has one owner; only lists that do not own their records are searched.
    if (record->m_List != nullptr && OwnsItems()) return false;
    return FindNode(record) != nullptr;
}

void QVCSubscriptionList::NodeRemoved(const QVCListNode* node) {
    for (Walk* walk = m_Walks; walk != nullptr; walk = walk->m_Outer) {
        if (node == nullptr) {
            walk->m_Next = walk->m_Last = nullptr;
            continue;
        }
        if (node == walk->m_Next) walk->m_Next = node == walk->m_Last ? nullptr : node->m_Next;
        if (node == walk->m_Last) walk->m_Last = node->m_Prev;
    }
    QVCSubscription* record = node != nullptr ? ItemOf(node) : nullptr;
    if (record != nullptr && record->m_List == this && record->m_Node == node) {
        record->m_List = nullptr;
        record->m_Node = nullptr;
    }
}

void QVCSubscriptionList::RemoveTarget(const QVCObject* target) {
    QVCListNode* node = GetHeadNode();
    while (node != nullptr) {
        QVCListNode* next = node->m_Next;
        QVCSubscription* record = ItemOf(node);
        if (record != nullptr && record->m_Target == target) Remove(record);
        node = next;
    }
}

QVCSubscription* QVCSubscriptionList::FindByTarget(const QVCObject* target) {
    for (QVCListNode* node = GetHeadNode(); node != nullptr; node = node->m_Next) {
        QVCSubscription* record = ItemOf(node);
        if (record != nullptr && record->m_Target == target) return record;
    }
    return nullptr;
}

// The records to call are the nodes from the head to the tail as they stand now; a node that leaves the list
// moves the walk on (NodeRemoved), and nodes added behind the last one are not reached.
template <class Call>
void QVCSubscriptionList::WalkRecords(Call call) {
    if (GetHeadNode() == nullptr) return;
    Walk walk{GetHeadNode(), GetTailNode(), m_Walks};
    m_Walks = &walk;
    while (QVCListNode* node = walk.m_Next) {
        walk.m_Next = node == walk.m_Last ? nullptr : node->m_Next;
        call(ItemOf(node));
    }
    m_Walks = walk.m_Outer;
}

void QVCSubscriptionList::InvokeAllBefore(u16 value, void* sender) {
    WalkRecords([&](QVCSubscription* r) { r->InvokeBefore(value, sender); });
}

void QVCSubscriptionList::InvokeAllAfter(u16 value, void* sender) {
    WalkRecords([&](QVCSubscription* r) { r->InvokeAfter(value, sender); });
}

QVCSubscription* FindSubscriptionByTarget(QVCSubscriptionList* list, const QVCObject* target) {
    return list ? list->FindByTarget(target) : nullptr;
}
