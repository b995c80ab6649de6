/*
 * Keeps places in a list with the newest at the head: Push adds there and trims the tail,
 * TakeNewest takes from the head.
 */
#include "title/page_history.h"

#include <new>

void PageHistory::Push(const PageAddress& address) {
    auto* item = new (std::nothrow) PageHistoryItem;
    if (item == nullptr) return;
    item->m_Address.Assign(address);
    // Done before the length test: pushing a listed place onto a full history goes from 13 to 12
    // and back to 13, so no other place is lost.
    if (PageHistoryItem* same = Find(item->m_Address)) m_Items.Remove(same);
    if (m_Items.GetCount() >= kMaximum) m_Items.Remove(m_Items.GetLast());
    if (!m_Items.AddHead(item)) delete item;
}

PageAddress* PageHistory::TakeNewest() {
    // Allocated first, so that a failure leaves the list untouched.
    auto* address = new (std::nothrow) PageAddress;
    if (address == nullptr) return nullptr;
    QVCListNode* head = m_Items.GetHeadNode();
    if (head == nullptr) return address;
    PageHistoryItem* item = QVCTypedList<PageHistoryItem>::ItemOf(head);
    address->Assign(item->m_Address);
    m_Items.Remove(item);
    return address;
}

PageHistoryItem* PageHistory::Find(const PageAddress& address) {
    for (QVCListNode* n = m_Items.GetHeadNode(); n != nullptr; n = n->m_Next)
        if (PageAddressEquals(QVCTypedList<PageHistoryItem>::ItemOf(n)->m_Address, address))
            return QVCTypedList<PageHistoryItem>::ItemOf(n);
    return nullptr;
}

u16& BackDisableCount() {
    static u16 count = 0;
    return count;
}
