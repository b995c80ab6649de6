#pragma once

#include "media/decoder.h"

// A client's handle on one media file: opens a stream on the path, reads the file's tag from its first
// eight bytes, makes the decoder for that tag and the converter from it to the wanted tag, then hands out
// data items. A source cannot be copied: it owns its stream, decoder and converter.
class QVCMediaSource {
public:
    explicit QVCMediaSource(const QVCMediaTag& wanted);
    QVCMediaSource(const QVCMediaSource&) = delete;
    QVCMediaSource& operator=(const QVCMediaSource&) = delete;
    virtual ~QVCMediaSource();

    // Takes over everything the other source holds, which is left closed.
    virtual void Assign(QVCMediaSource& source);
    // flags go to the stream factory; mode and buffer size to the stream's open.
    virtual u16 Open(const char* path, u32 flags, u32 mode, u32 bufferSize);
    virtual u16 Close(u16 flag);
    virtual u16 GetError() const { return m_Error; }
    virtual bool IsReady() const;
    virtual const QVCMediaTag* GetFileTag() const { return m_FileTag; }

    u16 Read(QVCStoreItem* item, u32 count);
    u16 Write(QVCStoreItem* item, u32 count);
    u16 Seek(i32 offset, u32 origin);
    u32 GetFormatVersion();
    u32 GetBlockSize(u32 wanted);
    std::uintptr_t GetInfo(u16 id, void* out);
    void SetInfo(u16 id, std::uintptr_t value);
    std::uintptr_t GetItemInfo(u32 item, u16 id, void* out);
    void SetItemInfo(u32 item, u16 id, std::uintptr_t value);
    u16 SeekBlock(u32 n);

    // Reads and converts the next item into item; a null item may be made and handed back.
    u16 Read(QVCStoreItem* item) { return ReadBlock(item, 0); }
    virtual u16 ReadBlock(QVCStoreItem*& item, u32 flags);
    u16 ReadAt(u32 n, QVCStoreItem* item) { return ReadBlockAt(n, item, 0); }
    virtual u16 ReadBlockAt(u32 n, QVCStoreItem*& item, u32 flags);
    // The item that receives undecoded data: 9912 when it was allocated and must be read, 9911 when it
    // views the stream's own memory.
    u16 GetSourceItem(QVCStoreItem*& item);
    void SetConverter(QVCConverter* converter);
    QVCConverter* GetConverter() const { return m_Converter; }
    QVCDecoder* GetDecoder() const { return m_Decoder; }

protected:
    u16 Fail(u16 code) { return m_Error = code; }
    // Makes the stream for the path with the factory and opens it at 0.
    u16 OpenStream(const char* path, u32 mode, u32 bufferSize);

    QVCByteStream* m_Stream = nullptr;
    QVCMediaTag* m_FileTag = nullptr;
    QVCDecoder* m_Decoder = nullptr;
    QVCMediaTag* m_Wanted;
    QVCConverter* m_Converter = nullptr;
    u16 m_Error = 0;
    QVCStoreItem* m_Intermediate = nullptr;
};

// The source of pictures: hands out kind-4 bitmap items in the program palette.
class QVCPictureSource : public QVCMediaSource {
public:
    QVCPictureSource();
    // A given item must be a picture item (else 9907); its old bitmap goes. Without one a new item that
    // owns its bitmap is made and handed back.
    u16 ReadBlock(QVCStoreItem*& item, u32 flags) override;
};
