/*
 * Keeps the program-wide registries of decoders and converters and supplies the base behaviour
 * that concrete decoders and converters override. Registration objects enter themselves when
 * constructed and leave when destroyed, so the lists hold borrowed pointers. CreateDecoder and
 * FindConverter first have the engine's codecs registered, then walk a list in order of entry
 * until one fits. Base decoder calls end in the stream and keep the resulting code in m_Error,
 * while converters have no such field and just answer their code.
 */
#include "media/decoder.h"

#include "foundation/rect.h"

#include <cstring>
#include <new>

namespace {

// Null is set before any constructor runs, so registration objects in other source files can enter
// during start-up in whatever order they are built.
QVCPtrArray* g_Decoders = nullptr;
QVCPtrArray* g_Converters = nullptr;
u32 g_ConverterSerial = 0;

// Adds to the registry, making it first; false when memory is short.
bool Enter(QVCPtrArray*& registry, void* entry) {
    if (registry == nullptr) registry = new (std::nothrow) QVCPtrArray;
    if (registry == nullptr) return false;
    // A negative answer from Add counts as failure, and the registration then stays unregistered.
    return registry->Add(entry) >= 0;
}

// Takes an entry out; the registry goes with its last entry.
void Leave(QVCPtrArray*& registry, void* entry) {
    if (registry == nullptr) return;
    for (u32 i = 0; i < registry->GetCount(); ++i)
        if (*registry->GetAt(i) == entry) {
            registry->RemoveAt(i);
            // Removal shifts the later entries, so the walk must not go on with the same index.
            break;
        }
    if (registry->GetCount() == 0) {
        delete registry;
        registry = nullptr;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Decoders

u16 QVCDecoder::Open() {
    return Record(kMediaNotSupported);
}

// Asks for the smaller of count and the item's size, so the item's memory is never overrun: count
// 512 with a 100-byte item reads 100.
u16 QVCDecoder::Read(QVCStoreItem* item, u32 count) {
    if (item == nullptr || m_Stream == nullptr) return Record(kMediaNoMemory);
    QVCBlockLock lock(item);
    if (lock.GetData() == nullptr) return Record(lock.GetError());
    const u32 n = item->GetSize() < count ? item->GetSize() : count;
    u32 done = 0;
    return Record(m_Stream->Read(lock.GetData(), 1, n, &done));
}

u16 QVCDecoder::Write(QVCStoreItem* item, u32 count) {
    if (item == nullptr || m_Stream == nullptr) return Record(kMediaNoMemory);
    QVCBlockLock lock(item);
    if (lock.GetData() == nullptr) return Record(lock.GetError());
    const u32 n = item->GetSize() < count ? item->GetSize() : count;
    u32 done = 0;
    return Record(m_Stream->Write(lock.GetData(), 1, n, &done));
}

u16 QVCDecoder::Seek(i32 offset, u32 origin) {
    if (m_Stream == nullptr) return Record(kMediaNoMemory);
    u32 position = 0;
    return Record(m_Stream->Seek(offset, origin, &position));
}

std::uintptr_t QVCDecoder::Answer(std::uintptr_t value, void* out) {
    // Writes a full std::uintptr_t however small the value, so out must not point to a narrower
    // variable.
    if (out) *static_cast<std::uintptr_t*>(out) = value;
    return value;
}

std::uintptr_t QVCDecoder::GetInfo(u16 id, void* out) {
    switch (id) {
    case kInfoDataSize: {
        u32 size = 0;
        if (m_Stream) m_Stream->GetSize(&size);
        return Answer(size, out);
    }
    case kInfoItemCount:
        return Answer(m_ItemCount, out);
    case kInfoItemNumber:
        return Answer(m_Item, out);
    default:
        // Leaves out untouched. Since 0 can also be a real value, only the recorded code marks the
        // id as unknown.
        Record(kMediaUnknownInfo);
        return 0;
    }
}

void QVCDecoder::SetInfo(u16, std::uintptr_t) {
    Record(kMediaUnknownInfo);
}

std::uintptr_t QVCDecoder::GetItemInfo(u32, u16, void*) {
    Record(kMediaUnknownInfo);
    return 0;
}

void QVCDecoder::SetItemInfo(u32, u16, std::uintptr_t) {
    Record(kMediaUnknownInfo);
}

u16 QVCDecoder::SeekBlock(u32 n) {
    // Blocks are 512 bytes here, so block 3 starts at byte 1536; a decoder with items of another
    // size needs its own version.
    return Seek(static_cast<i32>(n * 512), 0);
}

u16 QVCDecoder::ReadItem(QVCStoreItem* item) {
    if (item == nullptr) return Record(kMediaNoMemory);
    return Read(item, item->GetSize());
}

u16 QVCDecoder::ReadItemAt(u32 n, QVCStoreItem* item) {
    const u16 e = SeekBlock(n);
    // A stream that is not ready ends the call with the seek's 0 and the item unread.
    if (e != 0 || m_Stream == nullptr || !m_Stream->IsReady()) return e;
    return ReadItem(item);
}

u16 QVCDecoder::GetItemPlace(u32* position, u32* size) {
    if (m_Stream == nullptr) return Record(kMediaBadHeader);
    if (const u16 e = m_Stream->Tell(position)) return Record(e);
    *size = static_cast<u32>(GetItemInfo(0, kInfoDataSize, nullptr));
    return 0;
}

u16 QVCDecoder::ReadExactly(u32 position, void* buffer, u32 size) {
    if (m_Stream == nullptr) return Record(kMediaBadHeader);
    u32 done = 0;
    const u16 e = ReadAt(*m_Stream, position, buffer, 1, size, &done);
    if (e != 0) return Record(e);
    // Turns a short read into an error even when the stream reports none: 20 bytes of a wanted 28
    // record kMediaBadHeader.
    return done == size ? 0 : Record(kMediaBadHeader);
}

QVCDecoderRegistration::QVCDecoderRegistration(const QVCMediaTag& tag, QVCDecoderFactory factory)
    : m_Tag(tag), m_Factory(factory) {
    // A tag already covered leaves this object out of the list with m_Registered 0, so its
    // destructor leaves the earlier entry alone.
    if (g_Decoders)
        for (u32 i = 0; i < g_Decoders->GetCount(); ++i)
            if (static_cast<QVCDecoderRegistration*>(*g_Decoders->GetAt(i))->m_Tag.Matches(tag)) return;
    m_Registered = Enter(g_Decoders, this) ? 1 : 0;
}

QVCDecoderRegistration::~QVCDecoderRegistration() {
    if (m_Registered) Leave(g_Decoders, this);
}

QVCDecoder* CreateDecoder(const QVCMediaTag& tag, QVCByteStream* stream) {
    RegisterEngineCodecs();
    if (g_Decoders == nullptr) return nullptr;
    for (u32 i = 0; i < g_Decoders->GetCount(); ++i) {
        auto* r = static_cast<QVCDecoderRegistration*>(*g_Decoders->GetAt(i));
        // The first match settles it: if its factory is null or fails, later entries are not
        // tried.
        if (r->m_Tag.Matches(tag)) return r->m_Factory ? r->m_Factory(stream) : nullptr;
    }
    return nullptr;
}

bool IsDecoderRegistered(const QVCMediaTag& tag) {
    RegisterEngineCodecs();
    if (g_Decoders == nullptr) return false;
    for (u32 i = 0; i < g_Decoders->GetCount(); ++i)
        if (static_cast<QVCDecoderRegistration*>(*g_Decoders->GetAt(i))->m_Tag.Matches(tag)) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------------------
// Converters

u16 QVCConverter::CanConvert(const QVCMediaTag&, const QVCMediaTag&, QVCDecoder*) {
    return 0;
}

u16 QVCConverter::Convert(const QVCMediaTag&, QVCDecoder*, QVCStoreItem* source, QVCStoreItem* target) {
    if (source == nullptr || target == nullptr) return kMediaNoMemory;
    const u32 n = source->GetSize();
    // Resized before locking, so the addresses below belong to the final block. A larger target
    // keeps its size and its bytes past n.
    if (target->GetSize() < n && target->Resize(n) < n) return kMediaNoMemory;
    QVCBlockLock from(source), to(target);
    if (from.GetData() == nullptr || to.GetData() == nullptr) return kMediaNoAddress;
    std::memmove(to.GetData(), from.GetData(), n);
    return 0;
}

QVCConverterRegistration::QVCConverterRegistration(QVCConverterFactory factory)
    : m_Serial(++g_ConverterSerial), m_Factory(factory) {
    if (g_Converters)
        for (u32 i = 0; i < g_Converters->GetCount(); ++i)
            if (static_cast<QVCConverterRegistration*>(*g_Converters->GetAt(i))->m_Serial == m_Serial) return;
    m_Registered = Enter(g_Converters, this) ? 1 : 0;
}

QVCConverterRegistration::~QVCConverterRegistration() {
    if (m_Registered) Leave(g_Converters, this);
}

// Makes a new converter from each entry just to ask it, deleting those that decline. CanConvert
// therefore runs before Begin and must not rely on it.
QVCConverter* FindConverter(const QVCMediaTag& from, const QVCMediaTag& wanted, QVCDecoder* decoder) {
    RegisterEngineCodecs();
    if (g_Converters == nullptr) return nullptr;
    for (u32 i = 0; i < g_Converters->GetCount(); ++i) {
        auto* r = static_cast<QVCConverterRegistration*>(*g_Converters->GetAt(i));
        QVCConverter* c = r->m_Factory ? r->m_Factory() : nullptr;
        if (c == nullptr) continue;
        if (c->CanConvert(from, wanted, decoder)) return c;
        delete c;
    }
    return nullptr;
}
