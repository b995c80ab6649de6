#pragma once

// Multi-buffer text files (".STR"): "TEXT", a buffer count N and N lengths (all little-endian), then the
// N texts back to back. A text reference of the title data carries its text or names a file and buffer.

#include "foundation/string.h"
#include "foundation/types.h"
#include "media/decoder.h"
#include "media/media_source.h"

class QVCBaseObject;
class QVCStream;

// One text of the store.
class TextItem : public QVCStoreItem {
public:
    TextItem() : QVCStoreItem(kItemText) {}
    QVCString m_Text;
};

class TextDecoder : public QVCDecoder {
public:
    using QVCDecoder::QVCDecoder;
    ~TextDecoder() override { Close(); }

    // Reads the header: 9904 for a file that is not a text file or whose lengths run past its end, 9900
    // when the lengths cannot be held.
    u16 Open() override;
    u16 Close() override;
    // 258: the tag "TEXT".
    std::uintptr_t GetInfo(u16 id, void* out) override;
    // 261: the length of that buffer.
    std::uintptr_t GetItemInfo(u32 buffer, u16 id, void* out) override;
    // 9905 for a buffer the file does not have.
    u16 SeekBlock(u32 buffer) override;
    // The current buffer into a text item, then the next one becomes current.
    u16 ReadItem(QVCStoreItem* item) override;
    u16 ReadItemAt(u32 buffer, QVCStoreItem* item) override;

    u32 GetBufferCount() const { return m_Count; }

private:
    u32 m_Count = 0;
    u32* m_Lengths = nullptr; // owned
    u64* m_Starts = nullptr;  // owned: where each buffer starts
    u32 m_Current = 0;
};

// Hands out the buffers of a ".STR" file as text items.
class TextSource : public QVCMediaSource {
public:
    TextSource() : QVCMediaSource(QVCMediaTag("STR")) {}
    // A given item must be a text item (else 9907); without one a new one is made and handed back.
    u16 ReadBlock(QVCStoreItem*& item, u32 flags) override;
};

// A text of the title data: inline, or buffer m_Buffer of the file m_File (without its extension).
class TagTextRef {
public:
    // The flag, then the text, or the file name and buffer number, loaded at once. Answers 1.
    u16 Read(QVCStream& stream, QVCBaseObject* owner);
    // The text of the named buffer, from the file in the owner's resource folder; reported and 0 when it
    // cannot be read, with the text unchanged.
    u16 Load(QVCBaseObject* owner);
    void Set(const QVCString& text);
    void Clear();

    QVCString m_Text;
    QVCString m_File;
    u32 m_Buffer = 0;
};

// The decoder of "TEXT" and the converter to text items are registered with this file; the title's name
// table calls this so that they are linked in.
void RegisterTextDecoder();
