#pragma once

#include "foundation/types.h"

class HyperlinkListIterator;
class HyperlinkRecord;
class QVCColour;

// A character belongs to a link when its text colour is a strong red: red at least 190, green and blue
// below 190.
bool IsLinkColour(const QVCColour& colour);

// The hyperlink records of a text column, owned, in the order added. Live iterators register with the
// list; clearing it first parks every one of them, so none is left on a freed node.
class HyperlinkList {
public:
    HyperlinkList() = default;
    HyperlinkList(const HyperlinkList&) = delete;
    HyperlinkList& operator=(const HyperlinkList&) = delete;
    ~HyperlinkList();

    // Takes the record; answers 0 (and deletes it) when there is no room.
    u16 AddTail(HyperlinkRecord* record);
    void Clear();
    i32 GetCount() const { return m_Count; }

private:
    friend class HyperlinkListIterator;
    struct Node {
        Node* m_Next;
        HyperlinkRecord* m_Record;
    };

    Node* m_Head = nullptr;
    Node* m_Tail = nullptr;
    i32 m_Count = 0;
    HyperlinkListIterator* m_Iterators = nullptr; // the live ones, chained
};

class HyperlinkListIterator {
public:
    explicit HyperlinkListIterator(HyperlinkList& list);
    HyperlinkListIterator(const HyperlinkListIterator&) = delete;
    HyperlinkListIterator& operator=(const HyperlinkListIterator&) = delete;
    ~HyperlinkListIterator();

    void First();
    void Next();
    bool HasCurrent() const { return m_Node != nullptr; }
    // Null when there is none.
    HyperlinkRecord* Current() const;

private:
    friend class HyperlinkList;

    HyperlinkList* m_List;
    HyperlinkList::Node* m_Node = nullptr;
    HyperlinkListIterator* m_NextLive = nullptr;
};
