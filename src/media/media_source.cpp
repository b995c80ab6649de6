/*
 * Opens a media file and hands out its items, converted to the wanted format. Open builds a chain
 * in order, stream, file tag, decoder, converter, and Close takes it down with the users first.
 * ReadBlock lets the decoder read straight into the caller's item or, when the converter wants
 * undecoded data, brings that into m_Intermediate first and converts from there. Fail stores a
 * result in m_Error, and a 0 stored that way clears an earlier error.
 */
#include "media/media_source.h"

#include "foundation/stream_path.h"

#include <algorithm>
#include <new>
#include <utility>

// The copy is made with a non-throwing new, so m_Wanted can be null; Open tests it before use.
QVCMediaSource::QVCMediaSource(const QVCMediaTag& wanted)
    : m_Wanted(new (std::nothrow) QVCMediaTag(wanted)) {}

QVCMediaSource::~QVCMediaSource() {
    Close(0);
    delete m_Wanted;
}

// After Close the pointers here are null, so the swaps move the other's objects over and leave
// nulls there. The wanted tag is the exception: Close keeps it, so the two sources exchange
// theirs.
void QVCMediaSource::Assign(QVCMediaSource& source) {
    if (&source == this) return;
    Close(0);
    std::swap(m_Stream, source.m_Stream);
    std::swap(m_FileTag, source.m_FileTag);
    std::swap(m_Decoder, source.m_Decoder);
    std::swap(m_Wanted, source.m_Wanted);
    std::swap(m_Converter, source.m_Converter);
    std::swap(m_Intermediate, source.m_Intermediate);
    m_Error = source.m_Error;
}

// A failure keeps what was made so far and leaves its code in m_Error; the next Open or Close
// releases the parts.
u16 QVCMediaSource::Open(const char* path, u32 flags, u32 mode, u32 bufferSize) {
    (void)flags; // the factory takes none
    RegisterEngineCodecs();
    if (m_Stream) Close(0);
    m_Error = 0;
    if (const u16 e = OpenStream(path, mode, bufferSize)) return e;
    u32 position = 0;
    u8 first[8] = {};
    u32 got = 0;
    if (const u16 e = m_Stream->Read(first, 1, sizeof first, &got)) return Fail(e);
    m_FileTag = new (std::nothrow) QVCMediaTag(first, got);
    if (m_FileTag == nullptr) return Fail(kMediaNoMemory);
    // The decoder gets this same stream, so the bytes read for the tag are given back first.
    m_Error = m_Stream->Seek(0, 0, &position);

    m_Decoder = CreateDecoder(*m_FileTag, m_Stream);
    if (m_Decoder == nullptr) return Fail(kMediaNoCodec);
    if (const u16 e = m_Decoder->Open()) return Fail(e);
    if (m_Wanted && !m_Wanted->IsEmpty()) SetConverter(FindConverter(*m_FileTag, *m_Wanted, m_Decoder));
    if (m_Converter == nullptr) return Fail(kMediaNoCodec);
    if (const u16 e = m_Converter->Begin(m_Decoder)) return Fail(e);
    SeekBlock(0);
    return GetError();
}

u16 QVCMediaSource::OpenStream(const char* path, u32 mode, u32 bufferSize) {
    m_Stream = CreateStreamForPath(path, nullptr);
    if (m_Stream == nullptr) return Fail(kMediaNoMemory);
    QVCWideName name;
    name.SetFromNarrow(path);
    if (const u16 e = m_Stream->OpenPath(name, mode, bufferSize)) return Fail(e);
    u32 position = 0;
    if (const u16 e = m_Stream->Seek(0, 0, &position)) return Fail(e);
    return 0;
}

// End still takes the decoder, and the decoder works on the stream, so each is closed before what
// it uses. The pointers become null, so a second call finds nothing to do and answers 0. m_Error
// and the wanted tag stay as they are.
u16 QVCMediaSource::Close(u16 flag) {
    if (m_Converter) {
        m_Converter->End(m_Decoder);
        delete m_Converter;
        m_Converter = nullptr;
    }
    if (m_Decoder) {
        m_Decoder->Close();
        delete m_Decoder;
        m_Decoder = nullptr;
    }
    u16 result = 0;
    if (m_Stream) {
        result = m_Stream->Close(flag);
        delete m_Stream;
        m_Stream = nullptr;
    }
    delete m_FileTag;
    m_FileTag = nullptr;
    delete m_Intermediate;
    m_Intermediate = nullptr;
    return result;
}

bool QVCMediaSource::IsReady() const {
    return m_Error == 0 && m_Decoder != nullptr && m_Decoder->GetError() == 0 && m_Stream != nullptr &&
           m_Stream->IsReady();
}

u16 QVCMediaSource::Read(QVCStoreItem* item, u32 count) {
    return m_Decoder ? m_Decoder->Read(item, count) : Fail(kMediaNoCodec);
}

u16 QVCMediaSource::Write(QVCStoreItem* item, u32 count) {
    return m_Decoder ? m_Decoder->Write(item, count) : Fail(kMediaNoCodec);
}

u16 QVCMediaSource::Seek(i32 offset, u32 origin) {
    return m_Decoder ? m_Decoder->Seek(offset, origin) : Fail(kMediaNoCodec);
}

u32 QVCMediaSource::GetFormatVersion() {
    return m_Decoder ? m_Decoder->GetFormatVersion() : 0;
}

u32 QVCMediaSource::GetBlockSize(u32 wanted) {
    return m_Decoder ? m_Decoder->GetBlockSize(wanted) : 0;
}

std::uintptr_t QVCMediaSource::GetInfo(u16 id, void* out) {
    return m_Decoder ? m_Decoder->GetInfo(id, out) : 0;
}

void QVCMediaSource::SetInfo(u16 id, std::uintptr_t value) {
    if (m_Decoder) m_Decoder->SetInfo(id, value);
}

std::uintptr_t QVCMediaSource::GetItemInfo(u32 item, u16 id, void* out) {
    return m_Decoder ? m_Decoder->GetItemInfo(item, id, out) : 0;
}

void QVCMediaSource::SetItemInfo(u32 item, u16 id, std::uintptr_t value) {
    if (m_Decoder) m_Decoder->SetItemInfo(item, id, value);
}

// Unlike Seek, this keeps the decoder's answer in m_Error, so a successful move sets it to 0.
u16 QVCMediaSource::SeekBlock(u32 n) {
    return Fail(m_Decoder ? m_Decoder->SeekBlock(n) : kMediaNoCodec);
}

u16 QVCMediaSource::ReadBlock(QVCStoreItem*& item, u32) {
    if (m_Decoder == nullptr) return Fail(kMediaNoCodec);
    const bool wantsSource = m_Converter != nullptr && m_Converter->WantsSourceItem();
    QVCStoreItem* read = item;
    u16 e = 0;
    if (wantsSource) {
        e = GetSourceItem(m_Intermediate);
        // Both codes mean success: the block already views the data, or it is ready to be read
        // into.
        if (e != kMediaInPlace && e != kMediaMustRead) return Fail(e);
        read = m_Intermediate;
    }
    // An item read in place is passed over as a read would, so that the next one follows it.
    e = e == kMediaInPlace ? m_Decoder->PassItem(read) : m_Decoder->ReadItem(read);
    if (e == 0 && wantsSource) return Fail(m_Converter->Convert(*m_Wanted, m_Decoder, m_Intermediate, item));
    return Fail(e);
}

u16 QVCMediaSource::ReadBlockAt(u32 n, QVCStoreItem*& item, u32 flags) {
    if (SeekBlock(n) != 0) return GetError();
    return ReadBlock(item, flags);
}

// The item must be null or a QVCMovableBlock, since the view branch casts it without a test. When
// the stream gives no view for that place, the code goes on to memory of the item's own.
u16 QVCMediaSource::GetSourceItem(QVCStoreItem*& item) {
    if (m_Stream == nullptr || m_Decoder == nullptr) return kMediaBadHeader;
    if (m_Stream->HasMemoryView()) {
        // The view starts where the decoder's next item lies and holds no more than the stream does.
        u32 place = 0, size = 0, length = 0, at = 0, offset = 0;
        if (const u16 e = m_Decoder->GetItemPlace(&place, &size)) return e;
        plat::MemoryHandle view = nullptr;
        if (m_Stream->GetSize(&length) == 0 && place <= length && m_Stream->Seek(static_cast<i32>(place), 0, &at) == 0)
            view = m_Stream->GetMemoryView(&offset);
        if (view != nullptr) {
            auto* block = static_cast<QVCMovableBlock*>(item);
            if (block == nullptr) item = block = new (std::nothrow) QVCMovableBlock(0, 0);
            if (block == nullptr) return kMediaNoMemory;
            // The view is cut at the stream's end: with a length of 1000, an item at 900 and a
            // size of 200, it covers 100 bytes.
            block->Attach(view, offset, std::min(size, length - place));
            return kMediaInPlace;
        }
    }
    const auto size = static_cast<u32>(m_Decoder->GetItemInfo(0, kInfoDataSize, nullptr));
    // A view left from an earlier block is not memory to read into: its window may be gone.
    if (item != nullptr && !item->OwnsMemory()) {
        delete item;
        item = nullptr;
    }
    if (item == nullptr) {
        item = new (std::nothrow) QVCMovableBlock(0, size);
        if (item == nullptr) return kMediaNoMemory;
        // The object can exist without its memory, which shows only in its error.
        if (item->GetError() != 0) {
            delete item;
            item = nullptr;
            return kMediaNoMemory;
        }
    } else if (item->Resize(size) < size) {
        return kMediaNoMemory;
    }
    return kMediaMustRead;
}

// The source owns the converter from here on. Giving the present one again must change nothing, or
// it would be deleted while still in use.
void QVCMediaSource::SetConverter(QVCConverter* converter) {
    if (converter == m_Converter) return;
    delete m_Converter;
    m_Converter = converter;
}

QVCPictureSource::QVCPictureSource() : QVCMediaSource(QVCMediaTag("BMP")) {}

u16 QVCPictureSource::ReadBlock(QVCStoreItem*& item, u32 flags) {
    if (item != nullptr) {
        if (item->GetKind() != kItemPicture) return Fail(kMediaWrongKind);
        auto* picture = static_cast<QVCBitmapItem*>(item);
        picture->DeleteBitmap();
        // Unlike an item made below, a given one is marked as not owning the bitmap it is about to
        // receive.
        picture->m_OwnsBitmap = 0;
    } else {
        auto* made = new (std::nothrow) QVCBitmapItem;
        if (made == nullptr) return Fail(kMediaNoMemory);
        // Set before the read, so the caller holds the new item even when the read then fails.
        item = made;
    }
    return QVCMediaSource::ReadBlock(item, flags);
}
