#pragma once

#include "foundation/byte_stream.h"

// A doubly linked list of item pointers that keeps up to ten freed nodes for reuse.
class QVCSortedList {
public:
    struct Node {
        Node* m_Previous;
        Node* m_Next;
        void* m_Item;
    };

    QVCSortedList() = default;
    QVCSortedList(const QVCSortedList&) = delete;
    QVCSortedList& operator=(const QVCSortedList&) = delete;
    ~QVCSortedList();

    // Links a new node before at (at the tail when at is null); false when no node can be made.
    bool InsertBefore(Node* at, void* item);
    void Unlink(Node* node);

    Node* Head() const { return m_Head; }
    u32 Count() const { return m_Count; }
    u32 FreeCount() const { return m_FreeCount; }

    static constexpr u32 kPoolLimit = 10;

private:
    u32 m_FreeCount = 0;
    Node* m_Free = nullptr;
    Node* m_Head = nullptr;
    Node* m_Tail = nullptr;
    u32 m_Count = 0;
};

constexpr u16 kTableNotUsed = 9102;
constexpr u16 kTableNotFound = 9100;

// Open objects kept in ascending order of their paths.
class QVCSortedTable {
public:
    QVCSortedTable() = default;
    QVCSortedTable(const QVCSortedTable&) = delete;
    QVCSortedTable& operator=(const QVCSortedTable&) = delete;

    // Orders by the objects' paths: the shorter first, then by 16-bit characters.
    virtual int Compare(QVCFileObject* a, QVCFileObject* b);
    virtual ~QVCSortedTable();
    // A new object of the table's kind, not yet open; null when memory runs out.
    virtual QVCFileObject* CreateEntry() = 0;

    // Links the object before the first that compares greater; equal objects keep their order.
    u16 InsertSorted(QVCFileObject* object);
    // The object of that path, or null.
    QVCFileObject* Find(const QVCWideName& path);
    // Unlinks the object of the same path; 9100 when none is in the table.
    u16 Remove(QVCFileObject* object);
    // Closes and deletes every object.
    void CloseAll();

    u32 Count() const { return m_List.Count(); }
    u16 GetLastError() const { return m_LastError; }

protected:
    QVCSortedList m_List;
    u16 m_LastError = kTableNotUsed;
};
