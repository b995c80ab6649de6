#pragma once

#include "foundation/list.h"
#include "foundation/types.h"
#include "title/page_address.h"

// A history item: one owned place.
class PageHistoryItem : public QVCRootObject {
public:
    PageAddress m_Address;
};

// The places the user has been, newest first: at most 13, each at most once.
class PageHistory {
public:
    static constexpr i32 kMaximum = 13;

    // Adds a copy of the place at the head, after removing an equal place and, when full, the oldest.
    void Push(const PageAddress& address);
    // The newest place, taken off the history; empty when there is none. The caller owns it; null when
    // memory runs out.
    PageAddress* TakeNewest();
    PageHistoryItem* Find(const PageAddress& address);
    i32 GetCount() const { return m_Items.GetCount(); }

private:
    QVCTypedList<PageHistoryItem> m_Items;
};

// Raised while a followed link's pages change, so that only its arrival is recorded.
u16& BackDisableCount();
