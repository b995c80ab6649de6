/*
 * Keeps objects in path order on a linked list and finds them again by binary search over a
 * temporary array of the list's pointers. InsertSorted establishes the order, so an object's path
 * must not change while it is linked, or Find can miss it. The list recycles its nodes but does
 * not own the items: Remove only unlinks, while CloseAll also closes and deletes.
 */
#include "foundation/sorted_table.h"

#include <new>
#include <vector>

QVCSortedList::~QVCSortedList() {
    for (Node* n = m_Head; n != nullptr;) {
        Node* next = n->m_Next;
        delete n;
        n = next;
    }
    for (Node* n = m_Free; n != nullptr;) {
        Node* next = n->m_Next;
        delete n;
        n = next;
    }
}

bool QVCSortedList::InsertBefore(Node* at, void* item) {
    Node* node = m_Free;
    if (node != nullptr) {
        m_Free = node->m_Next;
        --m_FreeCount;
    } else {
        node = new (std::nothrow) Node;
        if (node == nullptr) return false;
    }
    node->m_Item = item;
    node->m_Next = at;
    // With no node to stand before, the new one follows the old tail. A null neighbour on either
    // side makes the links below set the head or the tail instead.
    node->m_Previous = at ? at->m_Previous : m_Tail;
    (node->m_Previous ? node->m_Previous->m_Next : m_Head) = node;
    (at ? at->m_Previous : m_Tail) = node;
    ++m_Count;
    return true;
}

// The node must belong to this list, and the caller must drop its pointer: the node is pooled for
// the next InsertBefore, or deleted when the pool is full.
void QVCSortedList::Unlink(Node* node) {
    (node->m_Previous ? node->m_Previous->m_Next : m_Head) = node->m_Next;
    (node->m_Next ? node->m_Next->m_Previous : m_Tail) = node->m_Previous;
    --m_Count;
    if (m_FreeCount < kPoolLimit) {
        node->m_Next = m_Free;
        node->m_Previous = nullptr;
        node->m_Item = nullptr;
        m_Free = node;
        ++m_FreeCount;
    } else {
        delete node;
    }
}

namespace {

const QVCWideName& PathOf(QVCFileObject* object) {
    static const QVCWideName none;
    const QVCWideName* path = object->GetPath();
    return path ? *path : none;
}

} // namespace

int QVCSortedTable::Compare(QVCFileObject* a, QVCFileObject* b) {
    return PathOf(a).Compare(PathOf(b));
}

QVCSortedTable::~QVCSortedTable() = default;

u16 QVCSortedTable::InsertSorted(QVCFileObject* object) {
    QVCSortedList::Node* at = m_List.Head();
    while (at != nullptr && Compare(static_cast<QVCFileObject*>(at->m_Item), object) <= 0)
        at = at->m_Next;
    m_LastError = m_List.InsertBefore(at, object) ? kStreamOk : kStreamOutOfMemory;
    return m_LastError;
}

QVCFileObject* QVCSortedTable::Find(const QVCWideName& path) {
    if (m_List.Count() == 1) {
        auto* only = static_cast<QVCFileObject*>(m_List.Head()->m_Item);
        return path.Compare(PathOf(only)) == 0 ? only : nullptr;
    }
    std::vector<QVCFileObject*> objects;
    objects.reserve(m_List.Count());
    for (QVCSortedList::Node* n = m_List.Head(); n != nullptr; n = n->m_Next)
        objects.push_back(static_cast<QVCFileObject*>(n->m_Item));
    // The range is half-open: with 5 objects the first probe is index 2, and a smaller path leaves
    // 0 and 1.
    size_t low = 0, high = objects.size();
    while (low < high) {
        const size_t middle = (low + high) / 2;
        const int order = path.Compare(PathOf(objects[middle]));
        if (order == 0) return objects[middle];
        if (order < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return nullptr;
}

// Matches the pointer itself, not the path, and leaves the object open and undeleted.
u16 QVCSortedTable::Remove(QVCFileObject* object) {
    for (QVCSortedList::Node* n = m_List.Head(); n != nullptr; n = n->m_Next) {
        if (n->m_Item == object) {
            m_List.Unlink(n);
            return m_LastError = kStreamOk;
        }
    }
    return m_LastError = kTableNotFound;
}

void QVCSortedTable::CloseAll() {
    while (QVCSortedList::Node* n = m_List.Head()) {
        auto* object = static_cast<QVCFileObject*>(n->m_Item);
        // Unlinked before Close, so the table no longer lists an object while it closes.
        m_List.Unlink(n);
        object->Close(0);
        delete object;
    }
}
