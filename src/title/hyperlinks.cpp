/*
 * Tells link text by its colour and keeps an owned, singly linked list of link records that
 * iterators walk. An iterator chains itself into the list when built and takes itself out when
 * destroyed, so Clear can reach the live ones. The list must therefore outlive its iterators.
 */
#include "title/hyperlinks.h"

#include "foundation/colour.h"
#include "title/link_target.h"

#include <new>

// Red 255, 0, 0 passes, while an orange of 255, 200, 0 fails on its green.
bool IsLinkColour(const QVCColour& colour) {
    return colour.red >= 190 && colour.green < 190 && colour.blue < 190;
}

HyperlinkList::~HyperlinkList() { Clear(); }

u16 HyperlinkList::AddTail(HyperlinkRecord* record) {
    if (record == nullptr) return 0;
    Node* node = new (std::nothrow) Node{nullptr, record};
    if (node == nullptr) {
        delete record;
        return 0;
    }
    if (m_Tail != nullptr)
        m_Tail->m_Next = node;
    else
        m_Head = node;
    m_Tail = node;
    ++m_Count;
    return 1;
}

void HyperlinkList::Clear() {
    for (HyperlinkListIterator* it = m_Iterators; it != nullptr; it = it->m_NextLive) it->m_Node = nullptr;
    Node* node = m_Head;
    m_Head = m_Tail = nullptr;
    m_Count = 0;
    while (node != nullptr) {
        Node* next = node->m_Next;
        delete node->m_Record;
        delete node;
        node = next;
    }
}

HyperlinkListIterator::HyperlinkListIterator(HyperlinkList& list) : m_List(&list), m_NextLive(list.m_Iterators) {
    list.m_Iterators = this;
}

HyperlinkListIterator::~HyperlinkListIterator() {
    // Walking by the address of each link lets one assignment unlink the first iterator or a
    // middle one, in whatever order they are destroyed.
    for (HyperlinkListIterator** link = &m_List->m_Iterators; *link != nullptr; link = &(*link)->m_NextLive)
        if (*link == this) {
            *link = m_NextLive;
            break;
        }
}

void HyperlinkListIterator::First() { m_Node = m_List->m_Head; }

void HyperlinkListIterator::Next() {
    if (m_Node != nullptr) m_Node = m_Node->m_Next;
}

HyperlinkRecord* HyperlinkListIterator::Current() const { return m_Node ? m_Node->m_Record : nullptr; }
