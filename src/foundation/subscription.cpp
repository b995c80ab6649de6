/*
 * Delivers the firings of an event or action type to the records that watch it, and keeps the
 * delivery in step while records join or leave from inside a call. An owning list stamps each new
 * record with its list, node and arrival number and lets it wait; the next firing through the
 * index files it under its sender or among those open to every sender. That firing copies the
 * matching records into a pending vector and calls them from there, while a list not fully indexed
 * is walked node by node. NodeRemoved corrects chains, pending vectors and walks for a leaving
 * node.
 */
#include "foundation/subscription.h"

#include <iterator>

// Ownership is switched off around Remove, because an owning list would delete the record whose
// destructor is already running; the old setting is put back afterwards.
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

// A value filter of 3 turns away a firing of 5, while a filter of 0 lets both through. A callback
// goes before the target and is called without a look at m_SenderFilter. No member is read after
// the call, so the called code may delete the record.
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
    // Only an owning list writes these fields: a watcher list holds records that belong elsewhere,
    // and overwriting m_List and m_Node would cut them off from their owner.
    if (record != nullptr && OwnsItems()) {
        record->m_List = this;
        record->m_Node = GetTailNode();
        Index(record);
    }
    return 1;
}

QVCSubscriptionList::Chain* QVCSubscriptionList::ChainOf(const QVCSubscription* record) {
    switch (record->m_IndexChain) {
    case kWaiting:
        return &m_Waiting;
    case kOpen:
        return &m_Open;
    case kBound: {
        // The key is m_IndexSender, not m_SenderFilter, as the public filter may have changed
        // since the record was filed.
        const auto found = m_BySender.find(record->m_IndexSender);
        return found != m_BySender.end() ? &found->second : nullptr;
    }
    default:
        return nullptr;
    }
}

void QVCSubscriptionList::Link(Chain* chain, QVCSubscription* record) {
    record->m_IndexPrev = chain->m_Last;
    record->m_IndexNext = nullptr;
    (chain->m_Last != nullptr ? chain->m_Last->m_IndexNext : chain->m_First) = record;
    chain->m_Last = record;
}

void QVCSubscriptionList::Unlink(Chain* chain, QVCSubscription* record) {
    (record->m_IndexPrev != nullptr ? record->m_IndexPrev->m_IndexNext : chain->m_First) = record->m_IndexNext;
    (record->m_IndexNext != nullptr ? record->m_IndexNext->m_IndexPrev : chain->m_Last) = record->m_IndexPrev;
    record->m_IndexPrev = record->m_IndexNext = nullptr;
}

void QVCSubscriptionList::Index(QVCSubscription* record) {
    // m_NextOrder only grows, so m_Order can be compared across chains, which the merge in
    // WalkForSender relies on.
    record->m_Order = m_NextOrder++;
    record->m_IndexChain = kWaiting;
    record->m_IndexSender = nullptr;
    Link(&m_Waiting, record);
    ++m_Indexed;
}

void QVCSubscriptionList::FileWaiting() {
    // Those filed before came before these, so every chain stays in arrival order.
    while (QVCSubscription* record = m_Waiting.m_First) {
        // Taken out before it is linked again, because every chain uses the same two link fields
        // of the record.
        Unlink(&m_Waiting, record);
        // A callback record is open even with a sender filter, since Invoke ignores the filter for
        // it. A record is filed once, so both fields must be set before that.
        if (record->m_Callback != nullptr || record->m_SenderFilter == nullptr) {
            record->m_IndexChain = kOpen;
            Link(&m_Open, record);
        } else {
            record->m_IndexChain = kBound;
            record->m_IndexSender = record->m_SenderFilter;
            Link(&m_BySender[record->m_SenderFilter], record);
        }
    }
}

void QVCSubscriptionList::Unindex(QVCSubscription* record) {
    Chain* chain = ChainOf(record);
    if (chain == nullptr) return;
    Unlink(chain, record);
    record->m_IndexChain = kNotFiled;
    --m_Indexed;
    // Empty chains stay for the next record of their sender, until they are most of the map.
    if (m_BySender.size() > 64 && m_BySender.size() > 4 * m_Indexed) {
        // With 24 records left, 100 chains are swept (100 > 96); with 25 they are kept, as 100 is
        // not above 100.
        for (auto at = m_BySender.begin(); at != m_BySender.end();)
            at = at->second.m_First == nullptr ? m_BySender.erase(at) : std::next(at);
    }
}

u16 QVCSubscriptionList::Remove(const QVCSubscription* record) {
    // An owned record knows its node and needs no search; any other is left to the base class.
    if (record == nullptr || record->m_List != this) return QVCTypedList::Remove(record);
    RemoveNode(record->m_Node);
    return 1;
}

void QVCSubscriptionList::RemoveAll() {
    // The records are detached while nodes and items still exist, because NodeRemoved reads both.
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

// Must run while the node still has its links and its item. A null node stands for the whole list
// and empties every chain, active pending vector and walk.
void QVCSubscriptionList::NodeRemoved(const QVCListNode* node) {
    const QVCSubscription* leaving = node != nullptr ? ItemOf(node) : nullptr;
    for (std::size_t depth = 0; depth < m_Depth; ++depth)
        for (QVCSubscription*& r : m_Pending[depth])
            if (node == nullptr || r == leaving) r = nullptr;
    if (node == nullptr) {
        m_Waiting = m_Open = Chain{};
        m_BySender.clear();
        m_Indexed = 0;
    } else if (leaving != nullptr && leaving->m_List == this && leaving->m_Node == node) {
        // The test of m_List and m_Node keeps a watcher list from unfiling a record that its owner
        // has indexed.
        Unindex(ItemOf(node));
    }
    for (Walk* walk = m_Walks; walk != nullptr; walk = walk->m_Outer) {
        if (node == nullptr) {
            walk->m_Next = walk->m_Last = nullptr;
            continue;
        }
        // In a list A, B, C with A being called, removing B moves m_Next to C, and removing C
        // moves m_Last to B. m_Next is handled first because it needs the old m_Last to see
        // whether the walk ends here.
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
        // Read before Remove takes the node out of the list.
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
    // The walk lives on the stack and is reachable through m_Walks, so NodeRemoved can correct it;
    // a nested walk is put in front of it.
    Walk walk{GetHeadNode(), GetTailNode(), m_Walks};
    m_Walks = &walk;
    while (QVCListNode* node = walk.m_Next) {
        // Moved on before the call, so that the record may remove its own node meanwhile.
        walk.m_Next = node == walk.m_Last ? nullptr : node->m_Next;
        call(ItemOf(node));
    }
    m_Walks = walk.m_Outer;
}

// The records that can hear the sender as they stand now, in list order; one that leaves meanwhile is not
// called, and records added meanwhile are not reached.
template <class Call>
void QVCSubscriptionList::WalkForSender(void* sender, Call call) {
    FileWaiting();
    const QVCSubscription* bound = nullptr;
    // A null sender reaches the open chain only, since no bound record has a null filter.
    if (sender != nullptr) {
        const auto found = m_BySender.find(sender);
        if (found != m_BySender.end()) bound = found->second.m_First;
    }
    const QVCSubscription* open = m_Open.m_First;
    if (open == nullptr && bound == nullptr) return;
    if (m_Pending.size() <= m_Depth) m_Pending.resize(m_Depth + 1);
    std::vector<QVCSubscription*>& pending = m_Pending[m_Depth];
    pending.clear();
    // The two chains merged in arrival order.
    while (open != nullptr || bound != nullptr) {
        // Open arrivals 0 and 3 with bound arrivals 1 and 2 give 0, 1, 2, 3; an exhausted chain
        // leaves the rest to the other.
        const bool takeOpen = bound == nullptr || (open != nullptr && open->m_Order < bound->m_Order);
        const QVCSubscription*& next = takeOpen ? open : bound;
        pending.push_back(const_cast<QVCSubscription*>(next));
        next = next->m_IndexNext;
    }
    // Raised before the calls, so that a nested firing fills the next vector and NodeRemoved
    // clears entries in this one.
    const std::size_t depth = m_Depth++;
    // The vector is looked up afresh each time, because a nested firing may resize m_Pending and
    // leave the reference above dangling.
    for (std::size_t i = 0; i < m_Pending[depth].size(); ++i)
        if (QVCSubscription* r = m_Pending[depth][i]) call(r);
    --m_Depth;
}

// The index serves only when it covers every node; records added while the list did not own its
// items are missing from it, and then each node is called.
template <class Call>
void QVCSubscriptionList::InvokeEach(void* sender, Call call) {
    // A record that hears no firing of this sender does nothing when it is called, so those are passed by.
    if (OwnsItems() && m_Indexed == static_cast<std::size_t>(GetCount())) WalkForSender(sender, call);
    else WalkRecords(call);
}

void QVCSubscriptionList::InvokeAllBefore(u16 value, void* sender) {
    InvokeEach(sender, [&](QVCSubscription* r) { r->InvokeBefore(value, sender); });
}

void QVCSubscriptionList::InvokeAllAfter(u16 value, void* sender) {
    InvokeEach(sender, [&](QVCSubscription* r) { r->InvokeAfter(value, sender); });
}

QVCSubscription* FindSubscriptionByTarget(QVCSubscriptionList* list, const QVCObject* target) {
    return list ? list->FindByTarget(target) : nullptr;
}
