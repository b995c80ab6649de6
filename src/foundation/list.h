#pragma once

#include "foundation/point.h"
#include "foundation/root_object.h"
#include "foundation/types.h"

class QVCListNode : public QVCRootObject {
public:
    QVCListNode* m_Next = nullptr;
    QVCListNode* m_Prev = nullptr;
    void* m_Item = nullptr;
};

// Doubly linked list of object pointers with an owns-items flag and a cursor that speeds up walking.
// An owning list deletes an item whenever it removes it.
class QVCList : public QVCRootObject {
public:
    QVCList();
    QVCList(const QVCList&) = delete;
    QVCList& operator=(const QVCList&) = delete;
    ~QVCList() override;

    u16 AddTail(QVCRootObject* item) { return AddTailItem(item); }
    u16 AddHead(QVCRootObject* item) { return AddHeadItem(item); }
    u16 InsertBefore(QVCRootObject* existing, QVCRootObject* item) { return InsertBeforeItem(existing, item); }
    u16 Remove(QVCRootObject* item) { return RemoveItem(item); }
    QVCRootObject* GetFirst() { return static_cast<QVCRootObject*>(FirstItem()); }
    QVCRootObject* GetLast() { return static_cast<QVCRootObject*>(LastItem()); }
    QVCRootObject* GetNext(const QVCRootObject* item) { return static_cast<QVCRootObject*>(NextItem(item)); }
    QVCRootObject* GetPrev(const QVCRootObject* item) { return static_cast<QVCRootObject*>(PrevItem(item)); }
    QVCRootObject* GetAt(int index) const { return static_cast<QVCRootObject*>(ItemAt(index)); }
    QVCListNode* FindNode(const QVCRootObject* item) const { return FindItemNode(item); }

    void RemoveAll();
    bool IsEmpty() const { return m_Count == 0; }
    i32 GetCount() const { return m_Count; }
    void SetOwnsItems(u16 owns) { m_OwnsItems = owns; }
    u16 OwnsItems() const { return m_OwnsItems; }

    u16 UnlinkNode(QVCListNode* node);
    void AppendNode(QVCListNode* node);
    u16 ContainsNode(const QVCListNode* node) const;

    QVCListNode* GetHeadNode() const { return m_Head; }
    QVCListNode* GetTailNode() const { return m_Tail; }
    QVCListNode* GetCursor() const { return m_Cursor; }

protected:
    using ItemDeleter = void (*)(void* item);
    explicit QVCList(ItemDeleter deleter);

    u16 AddTailItem(void* item);
    u16 AddHeadItem(void* item);
    u16 InsertBeforeItem(const void* existing, void* item);
    u16 RemoveItem(const void* item);
    void* FirstItem();
    void* LastItem();
    void* NextItem(const void* item);
    void* PrevItem(const void* item);
    void* ItemAt(int index) const;
    QVCListNode* FindItemNode(const void* item) const;
    // Removes a node known to be in this list, deleting its item when the list owns it.
    void RemoveNode(QVCListNode* node);
    // Called when a node leaves the list, its links still naming its former neighbours; null when every node
    // goes.
    virtual void NodeRemoved(const QVCListNode* /*node*/) {}
    void DeleteItem(void* item) const {
        if (m_OwnsItems && item != nullptr) m_Deleter(item);
    }

private:
    void Unlink(QVCListNode* node);

    QVCListNode* m_Head = nullptr;
    QVCListNode* m_Tail = nullptr;
    i32 m_Count = 0;
    u16 m_OwnsItems = 1;
    mutable QVCListNode* m_Cursor = nullptr;
    ItemDeleter m_Deleter;
};

// A list whose items are T: its own members take and give T, and removing an owned item deletes it as a T.
template <class T>
class QVCTypedList : public QVCList {
public:
    QVCTypedList() : QVCList([](void* item) { delete static_cast<T*>(item); }) {}

    u16 AddTail(T* item) { return AddTailItem(item); }
    u16 AddHead(T* item) { return AddHeadItem(item); }
    u16 InsertBefore(const T* existing, T* item) { return InsertBeforeItem(existing, item); }
    u16 Remove(const T* item) { return RemoveItem(item); }
    T* GetFirst() { return static_cast<T*>(FirstItem()); }
    T* GetLast() { return static_cast<T*>(LastItem()); }
    T* GetNext(const T* item) { return static_cast<T*>(NextItem(item)); }
    T* GetPrev(const T* item) { return static_cast<T*>(PrevItem(item)); }
    T* GetAt(int index) const { return static_cast<T*>(ItemAt(index)); }
    QVCListNode* FindNode(const T* item) const { return FindItemNode(item); }
    static T* ItemOf(const QVCListNode* node) { return node ? static_cast<T*>(node->m_Item) : nullptr; }
};

// Plain heap values, such as 32-bit ids.
template <class T>
using QVCValueList = QVCTypedList<T>;

// Heap points: region outlines.
class QVCPointList : public QVCTypedList<QVCPoint> {
public:
    void Copy(const QVCPointList& src);
    u16 IsEqual(const QVCPointList& other) const;
};
