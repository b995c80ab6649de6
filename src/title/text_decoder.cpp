/*
 * Fetches numbered texts from a multi-buffer file for the text references of the title data. Open
 * turns the table of lengths into start offsets, and the reading methods share m_Current, which
 * moves on by one after each successful read. TextSource checks or makes the text item before the
 * base class reads into it. TagTextRef::Load uses a source for just one buffer and then lets it
 * go. The registrations at namespace scope join a source that wants "STR" to the decoder tagged
 * "TEXT".
 */
#include "title/text_decoder.h"

#include "engine/base_object.h"
#include "engine/product.h"
#include "engine/resource.h"
#include "foundation/error_report.h"
#include "foundation/stream.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr const char* kSource = "Title\\Text\\TagText";
constexpr u32 kHeaderSize = 8;

// Puts the value together byte by byte, so neither the machine's byte order nor the alignment of p
// matters: the bytes 10 02 00 00 (hex) give 0x210, which is 528.
u32 LittleEndian(const u8* p) {
    return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
           static_cast<u32>(p[3]) << 24;
}

// Texts pass through unchanged: the decoder reads straight into the caller's item. It serves a text source
// (which wants "STR") on a ".STR" file (whose tag is "TEXT"), and that way only.
class TextConverter : public QVCConverter {
public:
    u16 CanConvert(const QVCMediaTag& from, const QVCMediaTag& wanted, QVCDecoder*) override {
        return from.Matches(QVCMediaTag("TEXT")) && wanted.Matches(QVCMediaTag("STR")) ? 1 : 0;
    }
    u16 Convert(const QVCMediaTag&, QVCDecoder*, QVCStoreItem*, QVCStoreItem*) override { return 0; }
    u16 WantsSourceItem() override { return 0; }
};

const QVCDecoderRegistration g_Decoder(QVCMediaTag("TEXT"), &MakeDecoder<TextDecoder>);
const QVCConverterRegistration g_Converter(&MakeConverter<TextConverter>);

void ReportTextError(const char* what) {
    ReportError(FormatById1(1068, what), 0x170, kSource, __LINE__, __DATE__, __TIME__);
}

} // namespace

void RegisterTextDecoder() {}

// Closes first, so opening again drops the old tables. m_Count is set only after the last check,
// so after a failed open every buffer number is out of range.
u16 TextDecoder::Open() {
    Close();
    u8 header[kHeaderSize];
    if (const u16 e = ReadExactly(0, header, kHeaderSize)) return Record(e);
    if (std::memcmp(header, "TEXT", 4) != 0) return Record(kMediaBadHeader);
    u32 size = 0;
    if (const u16 e = m_Stream->GetSize(&size)) return Record(e);
    const u32 count = LittleEndian(header + 4);
    // Worked out in 64 bits because count * 4 can wrap in 32: a count of 0x40000000 gives
    // 0x100000008 here, not 8, and is refused. Passing the test below also means that the later
    // count * 4 fits in 32 bits.
    const u64 dataStart = kHeaderSize + static_cast<u64>(count) * 4;
    if (dataStart > size) return Record(kMediaBadHeader);
    // A file with no buffers still gets arrays of one element, so a null pointer means only that
    // memory ran out.
    m_Lengths = new (std::nothrow) u32[count ? count : 1];
    m_Starts = new (std::nothrow) u64[count ? count : 1];
    auto* raw = new (std::nothrow) u8[count ? count * 4 : 1];
    std::unique_ptr<u8[]> rawOwner(raw);
    if (m_Lengths == nullptr || m_Starts == nullptr || raw == nullptr) {
        Close();
        return Record(kMediaNoMemory);
    }
    if (const u16 e = ReadExactly(kHeaderSize, raw, count * 4)) {
        Close();
        return Record(e);
    }
    // Each text starts where the one before it ends. With two buffers of lengths 5 and 3,
    // dataStart is 16, the starts are 16 and 21, and start ends at 24, which must not exceed the
    // file size.
    u64 start = dataStart;
    for (u32 i = 0; i < count; ++i) {
        m_Lengths[i] = LittleEndian(raw + 4 * i);
        m_Starts[i] = start;
        start += m_Lengths[i];
    }
    // Every buffer lies inside the file.
    if (start > size) {
        Close();
        return Record(kMediaBadHeader);
    }
    m_Count = count;
    m_Current = 0;
    return Record(0);
}

// Nulling the pointers lets Close run again, from Open or the destructor, without freeing the
// arrays twice.
u16 TextDecoder::Close() {
    delete[] m_Lengths;
    delete[] m_Starts;
    m_Lengths = nullptr;
    m_Starts = nullptr;
    m_Count = 0;
    m_Current = 0;
    return 0;
}

std::uintptr_t TextDecoder::GetInfo(u16 id, void* out) {
    if (id == kInfoTag) {
        if (out) *static_cast<QVCMediaTag*>(out) = QVCMediaTag("TEXT");
        return 1;
    }
    return QVCDecoder::GetInfo(id, out);
}

std::uintptr_t TextDecoder::GetItemInfo(u32 buffer, u16 id, void* out) {
    if (id != kInfoDataSize) return GetInfo(id, out);
    if (buffer >= m_Count) {
        Record(kMediaNoSuchBlock);
        return 0;
    }
    return Answer(m_Lengths[buffer], out);
}

u16 TextDecoder::SeekBlock(u32 buffer) {
    if (buffer >= m_Count) return Record(kMediaNoSuchBlock);
    m_Current = buffer;
    u32 position = 0;
    return Record(m_Stream ? m_Stream->Seek(static_cast<i32>(m_Starts[buffer]), 0, &position) : kStreamNotOpen);
}

u16 TextDecoder::ReadItem(QVCStoreItem* item) {
    if (m_Current >= m_Count) return Record(kMediaNoSuchBlock);
    if (const u16 e = SeekBlock(m_Current)) return e;
    if (m_Stream == nullptr || !m_Stream->IsReady()) return Record(kStreamNotOpen);
    if (item == nullptr) return Record(kMediaNoMemory);
    if (item->GetKind() != kItemText) return Record(kMediaWrongKind);
    const u32 length = m_Lengths[m_Current];
    // The extra byte holds the closing zero, so an empty buffer still allocates one byte. The
    // block is freed here only when the read fails; otherwise AdoptText takes it over.
    auto* text = static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1));
    if (text == nullptr) return Record(kMediaNoMemory);
    if (const u16 e = ReadExactly(static_cast<u32>(m_Starts[m_Current]), text, length)) {
        std::free(text);
        return e;
    }
    text[length] = 0;
    static_cast<TextItem*>(item)->m_Text.AdoptText(text);
    // Reached only on success, so a failed read leaves the same buffer current. After the last
    // buffer m_Current equals m_Count, and the next ReadItem answers kMediaNoSuchBlock.
    ++m_Current;
    return Record(0);
}

u16 TextDecoder::ReadItemAt(u32 buffer, QVCStoreItem* item) {
    if (buffer >= m_Count) return Record(kMediaNoSuchBlock);
    m_Current = buffer;
    return ReadItem(item);
}

u16 TextSource::ReadBlock(QVCStoreItem*& item, u32 flags) {
    if (item == nullptr) {
        item = new (std::nothrow) TextItem;
        if (item == nullptr) return Fail(kMediaNoMemory);
    } else if (item->GetKind() != kItemText) {
        return Fail(kMediaWrongKind);
    }
    return QVCMediaSource::ReadBlock(item, flags);
}

u16 TagTextRef::Read(QVCStream& s, QVCBaseObject* owner) {
    u16 flag = 0;
    ReadU16BE(s, flag);
    if (flag == 0) {
        ReadString(s, m_Text);
        m_File = QVCString();
        return 1;
    }
    ReadString(s, m_File);
    ReadU32BE(s, m_Buffer);
    // A short read skips the load, since the file name or buffer number may be incomplete. A
    // failed load is reported inside Load and does not change the answer here.
    if (!s.HadShortRead()) Load(owner);
    return 1;
}

u16 TagTextRef::Load(QVCBaseObject* owner) {
    // The owner's folder is already a whole path (its page's); without an owner the file is the data root's.
    QVCString path;
    ResolveResourcePathFor(path, m_File, QVCString(".STR"), owner, 1);
    std::unique_ptr<TextSource> source(new (std::nothrow) TextSource);
    if (!source) {
        ReportErrorId(1063, 0x170, kSource, __LINE__, __DATE__, __TIME__);
        return 0;
    }
    source->Open(path.GetBuffer(), 0, 0, 4096);
    // A file without buffers opens too: its reads find no buffer.
    if (source->GetDecoder() == nullptr || (source->GetError() != 0 && source->GetError() != kMediaNoSuchBlock)) {
        ReportTextError("Cannot locate text stream!");
        return 0;
    }
    // The item lives on the stack, so none of the returns below has one to free.
    TextItem item;
    QVCStoreItem* read = &item;
    const u16 e = source->ReadBlockAt(m_Buffer, read, 0);
    if (e == kMediaNoSuchBlock) {
        ReportTextError("Invalid buffer number");
        return 0;
    }
    // A read that failed otherwise leaves the text as it was.
    if (e != 0) {
        ReportTextError("Cannot read text stream!");
        return 0;
    }
    m_Text = item.m_Text;
    return 1;
}

// An empty m_File marks the text as inline. m_Buffer keeps its old number, which has no meaning
// without a file.
void TagTextRef::Set(const QVCString& text) {
    m_Text = text;
    m_File = QVCString();
}

void TagTextRef::Clear() {
    m_Text = QVCString();
    m_File = QVCString();
    m_Buffer = 0;
}
