/*
 * Keeps untyped item pointers in a doubly linked list with a head, a tail, a count and a cursor
 * that remembers the last item visited. Lookups by item try the cursor before scanning from the
 * head, so a walk with FirstItem and NextItem costs constant time per step. Removing a node also
 * passes its item to DeleteItem, while unlinking leaves both to the caller. The point list builds
 * on this with deep copies and comparison in order.
 */
#include "foundation/list.h"

#include <new>

// Items must have been stored as QVCRootObject pointers, since the cast back from void* is
// unchecked.
QVCList::QVCList() : m_Deleter([](void* item) { delete static_cast<QVCRootObject*>(item); }) {}

QVCList::QVCList(ItemDeleter deleter) : m_Deleter(deleter) {}

QVCList::~QVCList() { RemoveAll(); }

u16 QVCList::AddTailItem(void* item) {
    auto* node = new (std::nothrow) QVCListNode;
    if (node == nullptr) return 0;
    node->m_Item = item;
    AppendNode(node);
    return 1;
}

u16 QVCList::AddHeadItem(void* item) {
    // An empty list needs its tail set too, which the append path does.
    if (m_Head == nullptr) return AddTailItem(item);
    auto* node = new (std::nothrow) QVCListNode;
    if (node == nullptr) return 0;
    node->m_Item = item;
    node->m_Next = m_Head;
    m_Head->m_Prev = node;
    m_Head = node;
    ++m_Count;
    return 1;
}

u16 QVCList::InsertBeforeItem(const void* existing, void* item) {
    QVCListNode* at = FindItemNode(existing);
    // An item that is not found, or an empty list, turns the insertion into an append.
    if (at == nullptr) return AddTailItem(item);
    auto* node = new (std::nothrow) QVCListNode;
    if (node == nullptr) return 0;
    node->m_Item = item;
    node->m_Next = at;
    node->m_Prev = at->m_Prev;
    if (at->m_Prev) at->m_Prev->m_Next = node;
    else m_Head = node;
    at->m_Prev = node;
    ++m_Count;
    return 1;
}

void QVCList::AppendNode(QVCListNode* node) {
    node->m_Next = nullptr;
    node->m_Prev = m_Tail;
    if (m_Tail) m_Tail->m_Next = node;
    else m_Head = node;
    m_Tail = node;
    ++m_Count;
}

void QVCList::Unlink(QVCListNode* node) {
    if (node->m_Prev) node->m_Prev->m_Next = node->m_Next;
    else m_Head = node->m_Next;
    if (node->m_Next) node->m_Next->m_Prev = node->m_Prev;
    else m_Tail = node->m_Prev;
    // The cursor must not outlive its node, because FindItemNode dereferences it.
    if (m_Cursor == node) m_Cursor = nullptr;
    --m_Count;
    // The node still has its old neighbours here; its links are cleared only afterwards.
    NodeRemoved(node);
    node->m_Next = node->m_Prev = nullptr;
}

void QVCList::RemoveNode(QVCListNode* node) {
    Unlink(node);
    DeleteItem(node->m_Item);
    delete node;
}

u16 QVCList::RemoveItem(const void* item) {
    for (QVCListNode* node = m_Head; node; node = node->m_Next) {
        if (node->m_Item != item) continue;
        RemoveNode(node);
        return 1;
    }
    return 0;
}

void QVCList::RemoveAll() {
    QVCListNode* node = m_Head;
    // The list is emptied before any item is deleted, so code run by a deletion finds no dying
    // nodes in it.
    m_Head = m_Tail = m_Cursor = nullptr;
    m_Count = 0;
    if (node) NodeRemoved(nullptr);
    while (node) {
        QVCListNode* next = node->m_Next;
        DeleteItem(node->m_Item);
        delete node;
        node = next;
    }
}

void* QVCList::FirstItem() {
    m_Cursor = m_Head;
    return m_Head ? m_Head->m_Item : nullptr;
}

void* QVCList::LastItem() {
    m_Cursor = m_Tail;
    return m_Tail ? m_Tail->m_Item : nullptr;
}

// With items A, B, A, the cursor tells the repeats apart: after the second A is reached,
// NextItem(A) gives null instead of B again. An unknown item clears the cursor.
void* QVCList::NextItem(const void* item) {
    QVCListNode* node = FindItemNode(item);
    m_Cursor = node ? node->m_Next : nullptr;
    return m_Cursor ? m_Cursor->m_Item : nullptr;
}

void* QVCList::PrevItem(const void* item) {
    QVCListNode* node = FindItemNode(item);
    m_Cursor = node ? node->m_Prev : nullptr;
    return m_Cursor ? m_Cursor->m_Item : nullptr;
}

void* QVCList::ItemAt(int index) const {
    if (m_Count == 0 || index > m_Count - 1) return nullptr;
    QVCListNode* node = m_Head;
    for (int i = 0; i < index; ++i) node = node->m_Next;
    return node->m_Item;
}

QVCListNode* QVCList::FindItemNode(const void* item) const {
    if (m_Count == 0) return nullptr;
    if (m_Cursor && m_Cursor->m_Item == item) return m_Cursor;
    for (QVCListNode* node = m_Head; node; node = node->m_Next)
        if (node->m_Item == item) return node;
    return nullptr;
}

u16 QVCList::ContainsNode(const QVCListNode* node) const {
    if (m_Count == 0 || node == nullptr) return 0;
    if (node == m_Cursor) return 1;
    // Walks back to see whether the chain starts at this list's head. The node must be live, as
    // its links are read; an unlinked one fails at once.
    for (const QVCListNode* n = node; n; n = n->m_Prev)
        if (n == m_Head) return 1;
    return 0;
}

u16 QVCList::UnlinkNode(QVCListNode* node) {
    if (!ContainsNode(node)) return 0;
    Unlink(node);
    return 1;
}

void QVCPointList::Copy(const QVCPointList& src) {
    if (&src == this) return;
    RemoveAll();
    for (QVCListNode* node = src.GetHeadNode(); node; node = node->m_Next) {
        auto* p = new (std::nothrow) QVCPoint(*ItemOf(node));
        if (p == nullptr || !AddTail(p)) {
            // The list did not take this point, so it is freed here; the points copied earlier
            // stay.
            delete p;
            return;
        }
    }
}

u16 QVCPointList::IsEqual(const QVCPointList& other) const {
    if (GetCount() != other.GetCount()) return 0;
    for (QVCListNode *a = GetHeadNode(), *b = other.GetHeadNode(); a && b; a = a->m_Next, b = b->m_Next)
        if (*ItemOf(a) != *ItemOf(b)) return 0;
    return 1;
}
