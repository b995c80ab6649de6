/*
 * Media data is held in global memory or as a bitmap, and callers reach it through scoped locks. A
 * lock registers with its item when constructed and receives an address; the item keeps the list
 * so that, when its memory moves, it can push the new address into the locks still attached. A
 * fixed block stays locked for its lifetime, while a movable one holds a single system lock as
 * long as its list is not empty. Failures are recorded as an error code in the item or lock. An
 * item must outlive its locks, because their destructors call back into it.
 */
#include "media/store_item.h"

#include <cstring>
#include <utility>

namespace {

u32 g_LockSerial = 0;

} // namespace

QVCStoreItem::QVCStoreItem(u16 kind) : m_Kind(kind) {}

QVCStoreItem::~QVCStoreItem() {
    m_Locks.RemoveAll();
}

void QVCStoreItem::CopyFrom(const QVCStoreItem& other) {
    m_Size = other.m_Size;
    m_Offset = other.m_Offset;
    m_Locks.RemoveAll();
    m_OwnsMemory = 0;
}

u32 QVCStoreItem::Resize(u32) {
    return 0;
}

// Listing a lock twice would leave a stale entry after one RemoveLock, so a repeated lock counts
// as success without a second entry.
bool QVCStoreItem::AddLock(QVCBlockLock* lock) {
    for (u32 i = 0; i < m_Locks.GetCount(); ++i)
        if (*m_Locks.GetAt(i) == lock) return true;
    return m_Locks.Add(lock) >= 0;
}

bool QVCStoreItem::RemoveLock(QVCBlockLock* lock) {
    for (u32 i = 0; i < m_Locks.GetCount(); ++i)
        if (*m_Locks.GetAt(i) == lock) {
            m_Locks.RemoveAt(i);
            return true;
        }
    return false;
}

void QVCStoreItem::Relocate(void* data) {
    for (u32 i = 0; i < m_Locks.GetCount(); ++i)
        static_cast<QVCBlockLock*>(*m_Locks.GetAt(i))->SetData(data);
}

void* QVCStoreItem::AttachLock(QVCBlockLock* lock) {
    AddLock(lock);
    return nullptr;
}

void QVCStoreItem::DetachLock(QVCBlockLock* lock) {
    RemoveLock(lock);
}

// ---------------------------------------------------------------------------------------------------------

QVCGlobalBlock::QVCGlobalBlock(u16 kind, u32 size) : QVCStoreItem(kind) {
    m_Handle = plat::GlobalAlloc(plat::GMEM_MOVEABLE | plat::GMEM_SHARE, size);
    m_Data = static_cast<u8*>(plat::GlobalLock(m_Handle));
    if (m_Data == nullptr) {
        plat::GlobalFree(m_Handle);
        m_Handle = nullptr;
        m_Error = kMediaNoMemory;
        return;
    }
    m_Size = size;
    // The system may round the size up. If 100 bytes were asked for and GlobalSize answers 104, a
    // later Resize(102) changes only m_Size.
    m_Capacity = plat::GlobalSize(m_Handle);
}

QVCGlobalBlock::~QVCGlobalBlock() {
    if (m_OwnsMemory && m_Handle) {
        plat::GlobalUnlock(m_Handle);
        plat::GlobalFree(m_Handle);
    }
}

u32 QVCGlobalBlock::Resize(u32 size) {
    if (!m_OwnsMemory) {
        m_Error = kMediaNotOwned;
        return m_Size;
    }
    if (size <= m_Capacity) {
        m_Size = size;
        return m_Size;
    }
    QVCGlobalBlock bigger(m_Kind, size);
    if (bigger.m_Data == nullptr) {
        m_Error = kMediaNoMemory;
        return m_Size;
    }
    // After the swap the temporary holds the old memory and frees it on return, so attached locks
    // must get the new address before then.
    std::swap(m_Handle, bigger.m_Handle);
    std::swap(m_Data, bigger.m_Data);
    m_Size = size;
    m_Capacity = bigger.m_Capacity;
    Relocate(m_Data ? m_Data + m_Offset : nullptr);
    return m_Size;
}

void* QVCGlobalBlock::AttachLock(QVCBlockLock* lock) {
    AddLock(lock);
    return m_Data ? m_Data + m_Offset : nullptr;
}

u32 QVCGlobalBlock::Copy(const QVCGlobalBlock& other) {
    if (other.m_Data == nullptr) return 0;
    // A failed Resize answers the old, smaller size, which this comparison catches before any byte
    // is written.
    if (Resize(other.m_Size) < other.m_Size || m_Data == nullptr) return 0;
    std::memcpy(m_Data + m_Offset, other.m_Data + other.m_Offset, other.m_Size);
    return other.m_Size;
}

// ---------------------------------------------------------------------------------------------------------

QVCMovableBlock::QVCMovableBlock(u16 kind, u32 size) : QVCStoreItem(kind) {
    m_Handle = plat::GlobalAlloc(plat::GMEM_MOVEABLE | plat::GMEM_SHARE, size);
    if (m_Handle == nullptr) {
        m_Error = kMediaNoMemory;
        return;
    }
    m_Size = size;
}

QVCMovableBlock::~QVCMovableBlock() {
    Free();
}

void QVCMovableBlock::Free() {
    if (m_OwnsMemory && m_Handle) {
        // Every outstanding lock count is undone before the handle is freed. A view skips this and
        // just forgets the handle.
        for (u32 n = plat::GlobalFlags(m_Handle) & plat::GMEM_LOCKCOUNT; n > 0; --n)
            plat::GlobalUnlock(m_Handle);
        plat::GlobalFree(m_Handle);
    }
    m_Handle = nullptr;
}

u32 QVCMovableBlock::Resize(u32 size) {
    if (!m_OwnsMemory) {
        m_Error = kMediaNotOwned;
        return m_Size;
    }
    if (m_Handle && size <= plat::GlobalSize(m_Handle)) {
        m_Size = size;
        return m_Size;
    }
    const bool locked = IsLocked();
    // The block's one lock count is dropped so that the system may move the memory. It is taken
    // again on success and on failure alike, since DetachLock will later release it.
    if (locked) plat::GlobalUnlock(m_Handle);
    plat::MemoryHandle grown = m_Handle ? plat::GlobalReAlloc(m_Handle, size, plat::GMEM_MOVEABLE)
                                        : plat::GlobalAlloc(plat::GMEM_MOVEABLE | plat::GMEM_SHARE, size);
    if (grown == nullptr) {
        m_Error = kMediaNoMemory;
        if (locked && m_Handle) Relocate(static_cast<u8*>(plat::GlobalLock(m_Handle)) + m_Offset);
        return 0;
    }
    m_Handle = grown;
    // The size becomes what the system granted, which can exceed the request; the shrinking path
    // above stores the exact request.
    m_Size = plat::GlobalSize(m_Handle);
    m_OwnsMemory = 1;
    if (locked) Relocate(static_cast<u8*>(plat::GlobalLock(m_Handle)) + m_Offset);
    return m_Size;
}

void* QVCMovableBlock::AttachLock(QVCBlockLock* lock) {
    // This must be asked before AddLock, which makes the list non-empty. For a second lock,
    // GlobalLock serves only to get the address, and its extra count is undone at once.
    const bool first = !IsLocked();
    AddLock(lock);
    if (m_Handle == nullptr) return nullptr;
    // The block holds one lock count while any lock is attached.
    auto* data = static_cast<u8*>(plat::GlobalLock(m_Handle));
    if (!first) plat::GlobalUnlock(m_Handle);
    return data ? data + m_Offset : nullptr;
}

void QVCMovableBlock::DetachLock(QVCBlockLock* lock) {
    if (!RemoveLock(lock)) return;
    if (!IsLocked() && m_Handle) plat::GlobalUnlock(m_Handle);
}

void QVCMovableBlock::Attach(plat::MemoryHandle handle, u32 offset, u32 size) {
    Free();
    m_Handle = handle;
    m_Offset = offset;
    m_Size = size;
    m_OwnsMemory = 0;
}

// ---------------------------------------------------------------------------------------------------------

QVCBitmapItem::QVCBitmapItem() : QVCStoreItem(kItemPicture) {}

QVCBitmapItem::~QVCBitmapItem() {
    DeleteBitmap();
}

void QVCBitmapItem::DeleteBitmap() {
    // A bitmap that is not owned is left to its owner, but the fields are cleared either way.
    if (m_OwnsBitmap && m_Dib.m_Bitmap != plat::kNoBitmap) plat::DeleteObject(m_Dib.m_Bitmap);
    m_Dib.Clear();
}

void* QVCBitmapItem::AttachLock(QVCBlockLock* lock) {
    AddLock(lock);
    // The pointer is the handle's value in disguise: cast it back, never dereference it.
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(m_Dib.m_Bitmap));
}

// ---------------------------------------------------------------------------------------------------------

QVCBlockLock::QVCBlockLock(QVCStoreItem* item) : m_Item(item), m_Serial(++g_LockSerial) {
    if (m_Item) m_Data = m_Item->AttachLock(this);
    if (m_Data == nullptr) m_Error = kMediaNoAddress;
}

QVCBlockLock::~QVCBlockLock() {
    if (m_Item) m_Item->DetachLock(this);
}
