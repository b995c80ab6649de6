#pragma once

#include "foundation/ptr_array.h"
#include "foundation/types.h"
#include "graphics/dib_handle.h"
#include "platform/memory/global_memory.h"

class QVCBlockLock;

// The store's error codes.
constexpr u16 kMediaNoMemory = 9900;    // no memory, no stream for the path, or an item missing or too small
constexpr u16 kMediaNotOwned = 9901;    // a block that does not own its memory was asked to grow
constexpr u16 kMediaNoAddress = 9902;   // a lock got no data address
constexpr u16 kMediaUnknownInfo = 9903; // an information id the decoder does not answer
constexpr u16 kMediaBadHeader = 9904; // the file is not what the decoder expects; no stream for a source item
constexpr u16 kMediaNoSuchBlock = 9905;  // a block index the decoder does not have
constexpr u16 kMediaNotSupported = 9906; // the base decoder's Open
constexpr u16 kMediaWrongKind = 9907;    // an item of the wrong kind given to a source
constexpr u16 kMediaNoDecoder = 9908;    // a converter begun or ended without a decoder
constexpr u16 kMediaNoSoundConverter = 9910;
constexpr u16 kMediaInPlace = 9911;  // the source item views the stream's own memory
constexpr u16 kMediaMustRead = 9912; // the source item was allocated and must be read
constexpr u16 kMediaNoCodec = 65535; // no decoder for the file's tag, or no converter to the wanted tag

// Item kinds.
enum : u16 { kItemPicture = 4, kItemSoundBlock = 5, kItemAnimationFrame = 6, kItemText = 20 };

// A data item of the store. Its data is reached through locks (QVCBlockLock), which the item lists while
// they live.
class QVCStoreItem {
public:
    explicit QVCStoreItem(u16 kind);
    QVCStoreItem(const QVCStoreItem&) = delete;
    QVCStoreItem& operator=(const QVCStoreItem&) = delete;
    virtual ~QVCStoreItem();

    // Copies size and offset; the copy owns no memory and has no locks.
    virtual void CopyFrom(const QVCStoreItem& other);
    virtual u32 GetSize() const { return m_Size; }
    // Answers the size afterwards; the base holds nothing and answers 0.
    virtual u32 Resize(u32 size);
    // Lists the lock (once) and answers the data address; the base has none.
    virtual void* AttachLock(QVCBlockLock* lock);
    virtual void DetachLock(QVCBlockLock* lock);
    virtual bool IsLocked() const { return m_Locks.GetCount() > 0; }

    u16 GetKind() const { return m_Kind; }
    u16 GetError() const { return m_Error; }
    u16 OwnsMemory() const { return m_OwnsMemory; }

protected:
    bool AddLock(QVCBlockLock* lock);
    bool RemoveLock(QVCBlockLock* lock);
    // Gives every attached lock the data address.
    void Relocate(void* data);

    u32 m_Size = 0;
    u32 m_Offset = 0;
    u16 m_Kind;
    QVCPtrArray m_Locks;
    u16 m_OwnsMemory = 1;
    u16 m_Error = 0;
};

// Fixed memory, locked from creation; the capacity is kept, and growing past it does not keep the bytes.
class QVCGlobalBlock : public QVCStoreItem {
public:
    QVCGlobalBlock(u16 kind, u32 size);
    ~QVCGlobalBlock() override;
    u32 Resize(u32 size) override;
    void* AttachLock(QVCBlockLock* lock) override;
    // Copies the other block's bytes, growing this one when needed; answers the bytes copied.
    u32 Copy(const QVCGlobalBlock& other);
    u32 GetCapacity() const { return m_Capacity; }

private:
    plat::MemoryHandle m_Handle = nullptr;
    u8* m_Data = nullptr;
    u32 m_Capacity = 0;
};

// A movable block, locked only while locks are attached. Growing keeps every attached lock's address valid.
class QVCMovableBlock : public QVCStoreItem {
public:
    QVCMovableBlock(u16 kind, u32 size);
    ~QVCMovableBlock() override;
    u32 Resize(u32 size) override;
    void* AttachLock(QVCBlockLock* lock) override;
    void DetachLock(QVCBlockLock* lock) override;
    // Views size bytes at offset of another object's block; the view does not own it.
    void Attach(plat::MemoryHandle handle, u32 offset, u32 size);
    plat::MemoryHandle GetHandle() const { return m_Handle; }

private:
    void Free();

    plat::MemoryHandle m_Handle = nullptr;
};

// A decoded picture: an 8-bit bitmap in the program palette. Its lock answers the bitmap handle; its
// destructor deletes the bitmap when the item owns it.
class QVCBitmapItem : public QVCStoreItem {
public:
    QVCBitmapItem();
    ~QVCBitmapItem() override;
    void* AttachLock(QVCBlockLock* lock) override;
    u32 GetSize() const override { return 0; }

    // Deletes a bitmap the item owns and clears the bitmap fields.
    void DeleteBitmap();

    u32 m_OwnsBitmap = 1;
    QVCDibHandle m_Dib;
    u32 m_Spare = 0;
};

// A scoped lock on one item: attaches in its constructor, detaches in its destructor.
class QVCBlockLock {
public:
    explicit QVCBlockLock(QVCStoreItem* item);
    QVCBlockLock(const QVCBlockLock&) = delete;
    QVCBlockLock& operator=(const QVCBlockLock&) = delete;
    ~QVCBlockLock();

    u32 GetSize() const { return m_Item ? m_Item->GetSize() : 0; }
    bool Equals(const QVCBlockLock& other) const { return m_Serial == other.m_Serial; }
    void* GetData() const { return m_Data; }
    u8* GetBytes() const { return static_cast<u8*>(m_Data); }
    void SetData(void* data) { m_Data = data; }
    u16 GetError() const { return m_Error; }

private:
    QVCStoreItem* m_Item;
    void* m_Data = nullptr;
    u16 m_Error = 0;
    u32 m_Serial;
};
