#include "foundation/subscription.h"

#include <vector>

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

namespace {

// Walks a list whose records may be removed (and deleted) by the calls it makes: the records are taken
// first, and each is called only while it is still in the list.
template <class Call>
void WalkRecords(QVCSubscriptionList& list, Call call) {
    const i32 count = list.GetCount();
    if (count == 0) return;
    QVCSubscription* local[16];
    std::vector<QVCSubscription*> spill;
    QVCSubscription** records = local;
    if (count > 16) {
        spill.resize(static_cast<std::size_t>(count));
        records = spill.data();
    }
    i32 n = 0;
    for (QVCListNode* node = list.GetHeadNode(); node != nullptr && n < count; node = node->m_Next)
        records[n++] = QVCSubscriptionList::ItemOf(node);
    for (i32 i = 0; i < n; ++i)
        if (i == 0 || list.FindNode(records[i]) != nullptr) call(records[i]);
}

} // namespace

void QVCSubscriptionList::InvokeAllBefore(u16 value, void* sender) {
    WalkRecords(*this, [&](QVCSubscription* r) { r->InvokeBefore(value, sender); });
}

void QVCSubscriptionList::InvokeAllAfter(u16 value, void* sender) {
    WalkRecords(*this, [&](QVCSubscription* r) { r->InvokeAfter(value, sender); });
}

QVCSubscription* FindSubscriptionByTarget(QVCSubscriptionList* list, const QVCObject* target) {
    return list ? list->FindByTarget(target) : nullptr;
}
