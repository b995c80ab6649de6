#pragma once

#include "foundation/byte_stream.h"
#include "foundation/ptr_array.h"
#include "media/media_tag.h"
#include "media/store_item.h"

#include <cstdint>
#include <new>

// Information ids of decoders.
enum : u16 {
    kInfoTag = 258, // the decoder's tag, into a QVCMediaTag
    kInfoWidth = 259,
    kInfoHeight = 260,
    kInfoDataSize = 261,
    kInfoBounds = 262,      // {0, 0, width, height}, into a QVCRect
    kInfoPalette = 263,     // a palette built for the picture
    kInfoXResolution = 264, // pixels per metre
    kInfoYResolution = 265,
    kInfoColourCount = 266,
    kInfoBitDepth = 267,
    kInfoCompression = 268,
    kInfoHeader = 269, // the whole BITMAPINFOHEADER, into a plat::BitmapInfoHeader
    kInfoColourType = 270,
    kInfoItemCount = 271,
    kInfoItemNumber = 272,
    kInfoInterlace = 273,
};

// The base of every decoder: reads one format from a stream that the media source owns. Operations that
// fail record their code as the decoder's error and answer it.
class QVCDecoder {
public:
    explicit QVCDecoder(QVCByteStream* stream) : m_Stream(stream) {}
    QVCDecoder(const QVCDecoder&) = delete;
    QVCDecoder& operator=(const QVCDecoder&) = delete;
    virtual ~QVCDecoder() = default;

    virtual u16 Open();
    virtual u16 Close() { return 0; }
    virtual u16 Read(QVCStoreItem* item, u32 count);
    virtual u16 Write(QVCStoreItem* item, u32 count);
    virtual u16 Seek(i32 offset, u32 origin);
    virtual u32 GetFormatVersion() { return 0; }
    virtual u32 GetBlockSize(u32 wanted) { return wanted ? wanted : 512; }
    // The value of a property; out, when given, receives it too: a QVCMediaTag for 258, a QVCRect for
    // 262, a BITMAPINFOHEADER for 269, and a std::uintptr_t for every other id. Unknown ids record 9903.
    virtual std::uintptr_t GetInfo(u16 id, void* out);
    virtual void SetInfo(u16 id, std::uintptr_t value);
    virtual std::uintptr_t GetItemInfo(u32 item, u16 id, void* out);
    virtual void SetItemInfo(u32 item, u16 id, std::uintptr_t value);
    virtual u16 SeekBlock(u32 n);
    virtual u16 ReadItem(QVCStoreItem* item);
    virtual u16 ReadItemAt(u32 n, QVCStoreItem* item);
    // Where the bytes of the next item lie in the stream, for a source whose stream holds them in memory:
    // their position and size. The base: the stream's position and the size of item 0.
    virtual u16 GetItemPlace(u32* position, u32* size);
    // Moves past the next item as ReadItem does, for an item that views those bytes in place.
    virtual u16 PassItem(QVCStoreItem* item) { return item ? 0 : Record(kMediaNoMemory); }

    u16 GetError() const { return m_Error; }
    QVCByteStream* GetStream() const { return m_Stream; }

protected:
    u16 Record(u16 code) { return m_Error = code; }
    // Stores a number through out and answers it.
    static std::uintptr_t Answer(std::uintptr_t value, void* out);
    // Reads exactly size bytes at position; a short read records 9904.
    u16 ReadExactly(u32 position, void* buffer, u32 size);

    QVCByteStream* m_Stream;
    u16 m_Error = 0;
    u32 m_Item = 1;
    u32 m_ItemCount = 0;
};

using QVCDecoderFactory = QVCDecoder* (*)(QVCByteStream* stream);

// One decoder's entry in the decoder registry: the first registration whose tag matches a file's wins.
class QVCDecoderRegistration {
public:
    QVCDecoderRegistration(const QVCMediaTag& tag, QVCDecoderFactory factory);
    QVCDecoderRegistration(const QVCDecoderRegistration&) = delete;
    QVCDecoderRegistration& operator=(const QVCDecoderRegistration&) = delete;
    ~QVCDecoderRegistration();

    QVCMediaTag m_Tag;
    QVCDecoderFactory m_Factory;
    u16 m_Registered = 0;
};

// The decoder of the first registration matching the tag, made for the stream; null when none.
QVCDecoder* CreateDecoder(const QVCMediaTag& tag, QVCByteStream* stream);
// Whether some registration matches the tag.
bool IsDecoderRegistered(const QVCMediaTag& tag);

class QVCConverter {
public:
    QVCConverter() = default;
    QVCConverter(const QVCConverter&) = delete;
    QVCConverter& operator=(const QVCConverter&) = delete;
    virtual ~QVCConverter() = default;

    virtual u16 Begin(QVCDecoder* decoder) { return decoder ? 0 : kMediaNoDecoder; }
    virtual u16 End(QVCDecoder* decoder) { return decoder ? 0 : kMediaNoDecoder; }
    virtual u16 CanConvert(const QVCMediaTag& from, const QVCMediaTag& wanted, QVCDecoder* decoder);
    // Copies the source item's bytes into the target, growing it when it is smaller.
    virtual u16 Convert(const QVCMediaTag& wanted, QVCDecoder* decoder, QVCStoreItem* source,
                        QVCStoreItem* target);
    // Whether the converter works from a source item that the media source fills first.
    virtual u16 WantsSourceItem() { return 1; }
    virtual QVCConverter* GetConverter() { return this; }
};

using QVCConverterFactory = QVCConverter* (*)();

// One converter's entry in the converter registry, asked in registration order.
class QVCConverterRegistration {
public:
    explicit QVCConverterRegistration(QVCConverterFactory factory);
    QVCConverterRegistration(const QVCConverterRegistration&) = delete;
    QVCConverterRegistration& operator=(const QVCConverterRegistration&) = delete;
    ~QVCConverterRegistration();

    u32 m_Serial;
    QVCConverterFactory m_Factory;
    u16 m_Registered = 0;
};

// The first registered converter that can turn the tag from into wanted for the decoder (the caller owns
// it); null when none can.
QVCConverter* FindConverter(const QVCMediaTag& from, const QVCMediaTag& wanted, QVCDecoder* decoder);

// The registered factories of decoder and converter classes.
template <class T>
QVCDecoder* MakeDecoder(QVCByteStream* stream) {
    return new (std::nothrow) T(stream);
}
template <class T>
QVCConverter* MakeConverter() {
    return new (std::nothrow) T;
}

// Registers the engine's own decoders and converters, once; the media source does it before its first
// open, after the registrations made while the program started.
void RegisterEngineCodecs();
