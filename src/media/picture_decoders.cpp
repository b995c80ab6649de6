/*
 * Turns BMP and PNG files into bitmaps held by picture items. Each format is a pair: a decoder
 * that checks the headers in Open and hands out one undecoded item, and a converter that makes the
 * bitmap from it. For BMP that item is the data from the pixel offset on; for PNG it is the whole
 * file. The decoder answers the item's size as kInfoDataSize, and ReadItem refuses an item smaller
 * than that. RegisterEngineCodecs makes these pairs known, along with the wave and animation
 * codecs, and runs before a decoder is looked up.
 */
#include "media/picture_decoders.h"

#include "foundation/big_endian.h"
#include "foundation/little_endian.h"
#include "foundation/rect.h"
#include "graphics/dib.h"
#include "graphics/display_host.h"
#include "graphics/pixel_loops.h"
#include "graphics/png_reader.h"
#include "graphics/wing_dc_pool.h"
#include "media/ani_decoder.h"
#include "media/wave_decoder.h"

#include <cstring>
#include <new>

namespace {

constexpr u8 kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr u32 kFileHeader = 14;
// 14 + 40, the lowest pixel offset that Open accepts.
constexpr u32 kColourTable = 54; // after the 40-byte information header
constexpr u32 kLowMemoryMessage = 1002;


// The stream's position, put back when the object goes.
class PositionKeeper {
public:
    // Without a stream both ends do nothing, so the position stays 0 and is not used.
    explicit PositionKeeper(QVCByteStream* s) : m_Stream(s) {
        if (m_Stream) m_Stream->Tell(&m_Position);
    }
    PositionKeeper(const PositionKeeper&) = delete;
    PositionKeeper& operator=(const PositionKeeper&) = delete;
    ~PositionKeeper() {
        u32 p = 0;
        if (m_Stream) m_Stream->Seek(static_cast<i32>(m_Position), 0, &p);
    }

private:
    QVCByteStream* m_Stream;
    u32 m_Position = 0;
};

// The logical palette block of the BMP decoder: a count, then 256 entries.
struct LogicalPalette {
    u16 version;
    u16 count;
    plat::PaletteEntry entries[256];
};

// Null for a missing item as well as for one of another kind, so the converters check both with a
// single test.
QVCBitmapItem* PictureItem(QVCStoreItem* item) {
    return item && item->GetKind() == kItemPicture ? static_cast<QVCBitmapItem*>(item) : nullptr;
}

} // namespace

QVCMediaTag BmpTag() {
    return QVCMediaTag("BM");
}

// The signature is eight bytes with no zero among them, so the tag holds it whole.
QVCMediaTag PngTag() {
    return QVCMediaTag(kPngSignature, 8);
}

// ---------------------------------------------------------------------------------------------------------
// BMP

QVCBmpDecoder::~QVCBmpDecoder() {
    Close();
}

// The pixel size is taken as everything from the pixel offset to the end of the file, not from a
// header field: a file of 10000 bytes with its pixels at 1078 has 8922. The information header is
// read last, from byte 14, and GetInfo answers from that copy.
u16 QVCBmpDecoder::Open() {
    u8 file[kFileHeader];
    if (ReadExactly(0, file, sizeof file) != 0) return m_Error;
    if (file[0] != 'B' || file[1] != 'M') return Record(kMediaBadHeader);
    u32 size = 0;
    if (const u16 e = m_Stream->GetSize(&size)) return Record(e);
    m_PixelOffset = LittleEndian32(file + 10);
    // The pixels must lie after the headers and within the file.
    if (m_PixelOffset < kColourTable || m_PixelOffset > size) return Record(kMediaBadHeader);
    m_PixelSize = size - m_PixelOffset;
    return ReadExactly(sizeof file, &m_Header, sizeof m_Header);
}

u16 QVCBmpDecoder::Close() {
    if (m_Palette) {
        plat::GlobalFree(m_Palette);
        m_Palette = nullptr;
    }
    return 0;
}

// A wanted size of 0, or one past the pixel data, gives the whole of the data.
u32 QVCBmpDecoder::GetBlockSize(u32 wanted) {
    return wanted == 0 || wanted >= m_PixelSize ? m_PixelSize : wanted;
}

// The palette is built on first demand and kept until Close. Asking for it may fall between two
// reads, so the stream's position is restored on every way out. A failure leaves m_Palette null
// and the next request tries again.
bool QVCBmpDecoder::BuildPalette() {
    if (m_Palette) return true;
    PositionKeeper keep(m_Stream);
    u32 n = static_cast<u32>(GetInfo(kInfoColourCount, nullptr));
    // The colour table follows the information header, whatever its size. Only the entries that lie
    // before the pixels, and no more than a palette holds.
    const u64 at = u64{kFileHeader} + m_Header.biSize;
    // With a 40-byte header and pixels at 1078 the table starts at 54 and has room for (1078 - 54)
    // / 4 = 256 entries; with pixels at 118, for 16. The sum is 64 bits wide because the header
    // size comes from the file and could wrap 32.
    const u64 room = m_PixelOffset > at ? (m_PixelOffset - at) / 4 : 0;
    if (n > room) n = static_cast<u32>(room);
    if (n > 256) n = 256;
    // Reached when the file counts no colours, such as 24 bits per pixel with biClrUsed 0, or when
    // no room lies before the pixels.
    if (n == 0) {
        Record(kMediaNoMemory);
        return false;
    }
    u8 table[256 * 4];
    // The cast loses nothing: n above 0 means the table starts before m_PixelOffset, which is
    // itself 32 bits. The buffer holds the 256 entries that n is limited to.
    if (ReadExactly(static_cast<u32>(at), table, n * 4) != 0) return false;
    m_Palette = plat::GlobalAlloc(plat::GHND, sizeof(LogicalPalette));
    auto* p = static_cast<LogicalPalette*>(plat::GlobalLock(m_Palette));
    if (p == nullptr) {
        plat::GlobalFree(m_Palette);
        m_Palette = nullptr;
        Record(kLowMemoryMessage);
        return false;
    }
    p->version = 0x300;
    p->count = static_cast<u16>(n);
    for (u32 i = 0; i < n; ++i) {
        const u8* q = table + i * 4;
        // The file stores blue, green, red and a spare byte, while a palette entry starts with
        // red: 10, 20, 30, 0 becomes 30, 20, 10, 0.
        p->entries[i] = {q[2], q[1], q[0], 0};
    }
    MakeLogicalPalette(p->entries, n, -1);
    plat::GlobalUnlock(m_Palette);
    return true;
}

// Numbers come back as the result; the tag, the bounds and the header are written only through
// out, and the result is then 0.
std::uintptr_t QVCBmpDecoder::GetInfo(u16 id, void* out) {
    const plat::BitmapInfoHeader& h = m_Header;
    switch (id) {
    case kInfoTag:
        if (out) *static_cast<QVCMediaTag*>(out) = BmpTag();
        return 0;
    case kInfoWidth:
        return Answer(static_cast<u32>(h.biWidth), out);
    case kInfoHeight:
        return Answer(static_cast<u32>(h.biHeight), out);
    case kInfoDataSize:
        return Answer(m_PixelSize, out);
    case kInfoBounds:
        if (out) *static_cast<QVCRect*>(out) = QVCRect(0, 0, h.biWidth, h.biHeight);
        return 0;
    // Each request creates a new palette from the kept entries. The decoder holds on to no handle,
    // so the one answered is the caller's to delete; it is kNoPalette when the table could not be
    // built.
    case kInfoPalette: {
        plat::PaletteHandle palette = plat::kNoPalette;
        if (BuildPalette()) {
            const auto* p = static_cast<const LogicalPalette*>(plat::GlobalLock(m_Palette));
            if (p) palette = plat::CreatePalette(p->entries, p->count);
            plat::GlobalUnlock(m_Palette);
        }
        return Answer(static_cast<std::uintptr_t>(palette), out);
    }
    case kInfoXResolution:
        return Answer(static_cast<u32>(h.biXPelsPerMeter), out);
    case kInfoYResolution:
        return Answer(static_cast<u32>(h.biYPelsPerMeter), out);
    case kInfoColourCount:
        // A count in the header wins. Otherwise the depth decides: 8 bits give 256, 4 bits give
        // 16, and depths above 8 give 0.
        if (h.biClrUsed != 0) return Answer(h.biClrUsed, out);
        return Answer(h.biBitCount <= 8 ? u32{1} << h.biBitCount : 0, out);
    case kInfoCompression:
        return Answer(h.biCompression, out);
    case kInfoHeader:
        if (out) *static_cast<plat::BitmapInfoHeader*>(out) = h;
        return 0;
    default:
        return QVCDecoder::GetInfo(id, out);
    }
}

// The file holds a single picture, so the item number makes no difference.
std::uintptr_t QVCBmpDecoder::GetItemInfo(u32, u16 id, void* out) {
    return GetInfo(id, out);
}

// Both 0 and 1 lead to the pixels: the source seeks to 0 when it opens, and the reads here use 1.
u16 QVCBmpDecoder::SeekBlock(u32 n) {
    if (n > 1) return Record(kMediaNoSuchBlock);
    return Seek(static_cast<i32>(m_PixelOffset), 0);
}

// Each read starts again from the pixels, wherever the stream stood. The item must already have
// room for all of them, because it is not enlarged here.
u16 QVCBmpDecoder::ReadItem(QVCStoreItem* item) {
    SeekBlock(1);
    if (m_Error != 0 || !m_Stream->IsReady()) return m_Error;
    if (item == nullptr || item->GetSize() < m_PixelSize) return Record(kMediaNoMemory);
    return Read(item, m_PixelSize);
}

// Items count from 1 here, so 0 is refused although SeekBlock takes it.
u16 QVCBmpDecoder::ReadItemAt(u32 n, QVCStoreItem* item) {
    if (n != 1) return Record(kMediaNoSuchBlock);
    return ReadItem(item);
}

u16 QVCBmpDecoder::GetItemPlace(u32* position, u32* size) {
    // As a read does: from the pixels.
    SeekBlock(1);
    if (m_Error != 0) return m_Error;
    *position = m_PixelOffset;
    *size = m_PixelSize;
    return 0;
}

// The decoder must have been opened, since the depth and compression come from the header it read.
u16 QVCBmpConverter::CanConvert(const QVCMediaTag& from, const QVCMediaTag& wanted, QVCDecoder* decoder) {
    if (decoder == nullptr || !wanted.Matches(QVCMediaTag("BMP")) || !from.Matches(BmpTag())) return 0;
    plat::BitmapInfoHeader h;
    decoder->GetInfo(kInfoHeader, &h);
    // The bitmaps are made by copying 8-bit pixels, so other depths have no converter.
    const auto compression = decoder->GetInfo(kInfoCompression, nullptr);
    return (compression == plat::BI_RGB || compression == plat::BI_RLE8) && h.biBitCount == 8 ? 1 : 0;
}

// The picture's earlier bitmap must be gone by now, because m_Dib is simply overwritten;
// QVCPictureSource::ReadBlock deletes it first. The bitmap is made with the current palette, and
// the file's own colour table is not asked for.
u16 QVCBmpConverter::Convert(const QVCMediaTag&, QVCDecoder* decoder, QVCStoreItem* source,
                             QVCStoreItem* target) {
    QVCBitmapItem* picture = PictureItem(target);
    if (decoder == nullptr || source == nullptr || picture == nullptr) return kMediaNoMemory;
    const plat::PaletteHandle palette = GetCurrentPalette();
    plat::BitmapInfoHeader header;
    decoder->GetInfo(kInfoHeader, &header);
    QVCBlockLock lock(source);
    if (lock.GetData() == nullptr) return lock.GetError();

    // The file's header with its pixels as one packed DIB; a header or pixels that do not fit are refused.
    header.biSize = 40;
    // A count of 0 stands for the full 256 colours at this depth, which is the 1024 bytes of table
    // counted in the check below.
    header.biClrUsed = 0;
    const u32 pixelBytes = source->GetSize();
    // Uncompressed rows are padded to 4 bytes, so 101 by 50 pixels need 104 * 50 = 5200 bytes. The
    // product is 64 bits wide so that large dimensions cannot wrap and pass. For RLE8 the needed
    // size does not follow from the dimensions, so only the general check applies.
    if (CheckPackedDIB(&header, 40 + 1024 + pixelBytes) == 0 ||
        (header.biCompression == plat::BI_RGB &&
         u64{plat::DibStride(header.biWidth, 8)} * static_cast<u64>(DIBHeight(&header)) > pixelBytes))
        return kMediaBadHeader;

    const i32 w = header.biWidth, h = header.biHeight;
    QVCWinGDCPool& pool = GetWinGDCPool();
    const plat::DcHandle dc = pool.AllocDC();
    plat::MemoryHandle block = nullptr;
    void* bits = nullptr;
    QVCDibHandle made =
        CreateWinGBitmap(dc, palette, static_cast<i16>(w), static_cast<i16>(h), &bits, &block);
    const auto* madeHeader = static_cast<const plat::BitmapInfoHeader*>(plat::GlobalLock(block));
    bool ok = made.m_Bitmap != plat::kNoBitmap && bits != nullptr && madeHeader != nullptr;
    if (ok) {
        made.m_Bits = bits;
        // The sign of the new bitmap's height tells its row order, which the expansion below needs
        // to place the rows.
        made.m_TopDown = madeHeader->biHeight < 0 ? 1 : 0;
        if (header.biCompression == plat::BI_RLE8) {
            // The room in the target, from its padded row length, and not the size of the
            // compressed data.
            const u32 out = plat::DibStride(w, 8) * static_cast<u32>(DIBHeight(&header));
            ok = ExpandRle8(w, static_cast<u8*>(bits), lock.GetBytes(), pixelBytes, out, made.m_TopDown);
        } else {
            // The same rectangle on both sides: the whole picture, without scaling.
            const QVCRect all(0, 0, w, DIBHeight(&header));
            ok = CopyDIBRect(bits, madeHeader, &all, lock.GetData(), &header, &all) != 0;
        }
    }
    pool.FreeDC(dc);
    // madeHeader points into this block, so it is let go only after the pixels have been copied.
    // The bitmap itself stays.
    if (block) {
        plat::GlobalUnlock(block);
        plat::GlobalFree(block);
    }
    // A bitmap that could not be filled is deleted here, as the picture never receives it.
    if (!ok && made.m_Bitmap != plat::kNoBitmap) plat::DeleteObject(made.m_Bitmap);
    picture->m_Dib = ok ? made : QVCDibHandle();
    // The answer is also 0 when no bitmap could be created, with an empty m_Dib in the picture, so
    // callers have to look there too. The error is for a bitmap that was created but not filled.
    return ok || made.m_Bitmap == plat::kNoBitmap ? 0 : kMediaBadHeader;
}

// ---------------------------------------------------------------------------------------------------------
// PNG

QVCPngDecoder::~QVCPngDecoder() {
    Close();
}

u16 QVCPngDecoder::Open() {
    m_Opened = 1;
    u8 signature[8];
    if (ReadExactly(0, signature, sizeof signature) != 0) return m_Error;
    if (std::memcmp(signature, kPngSignature, sizeof signature) != 0) return Record(kMediaBadHeader);
    u8 head[8], crc[4];
    if (ReadExactly(8, head, sizeof head) != 0) return m_Error;
    const u32 length = BigEndian32(head);
    // The limit also keeps the sum below from wrapping. Reading the four bytes behind the data
    // shows that the chunk lies inside the file: with a length of 13 they start at 8 + 8 + 13 =
    // 29.
    if (length > 0x7FFFFFFFu || ReadExactly(8 + 8 + length, crc, sizeof crc) != 0)
        return Record(kMediaBadHeader);
    auto* chunk = new (std::nothrow)
        Chunk{length, {head[4], head[5], head[6], head[7]}, 8, {crc[0], crc[1], crc[2], crc[3]}};
    // A chunk the list did not take still belongs to this method; deleting null does nothing.
    if (chunk == nullptr || m_Chunks.Add(chunk) < 0) {
        delete chunk;
        return Record(kMediaNoMemory);
    }
    m_Chunks.SetOwnsItems(1);
    const Chunk* header = nullptr;
    for (u32 i = 0; i < m_Chunks.GetCount(); ++i)
        if (std::memcmp(m_Chunks.Get(i)->m_Type, "IHDR", 4) == 0) header = m_Chunks.Get(i);
    // The header chunk holds 13 bytes; a shorter one is not a header.
    if (header == nullptr || header->m_Length < 13) return Record(kMediaBadHeader);
    u8 data[13];
    // m_Offset is where the chunk starts, so its data follows the 4-byte length and 4-byte type: 8
    // + 8 = 16.
    if (ReadExactly(header->m_Offset + 8, data, sizeof data) != 0) return m_Error;
    m_Width = BigEndian32(data);
    m_Height = BigEndian32(data + 4);
    m_BitDepth = data[8];
    m_ColourType = data[9];
    m_Compression = data[10];
    m_Filter = data[11];
    m_Interlace = data[12];
    if (const u16 e = m_Stream->GetSize(&m_FileSize)) return Record(e);
    for (u32 i = 0; i < m_Chunks.GetCount(); ++i) {
        const Chunk* c = m_Chunks.Get(i);
        if (std::memcmp(c->m_Type, "IDAT", 4) == 0 && c->m_Length > m_LargestData)
            m_LargestData = c->m_Length;
    }
    return 0;
}

// Only a palette still held here is deleted; one handed over through GetInfo is no longer in
// m_Palette. Resetting the handle lets the destructor call this again after an explicit Close.
u16 QVCPngDecoder::Close() {
    if (m_Palette != plat::kNoPalette) plat::DeleteObject(m_Palette);
    m_Palette = plat::kNoPalette;
    return 0;
}

u32 QVCPngDecoder::GetBlockSize(u32) {
    return m_LargestData;
}

// Made on first demand and kept. After a hand-over the next request makes another one. The keeper
// puts the stream back, as making the palette works on the same stream as the reads.
plat::PaletteHandle QVCPngDecoder::Palette() {
    if (m_Palette == plat::kNoPalette) {
        PositionKeeper keep(m_Stream);
        m_Palette = CreatePngPalette(m_Stream);
    }
    return m_Palette;
}

std::uintptr_t QVCPngDecoder::Answer(u16 id, void* out, bool handOver) {
    switch (id) {
    case kInfoTag:
        if (out) *static_cast<QVCMediaTag*>(out) = PngTag();
        return 0;
    case kInfoWidth:
        return QVCDecoder::Answer(m_Width, out);
    case kInfoHeight:
        return QVCDecoder::Answer(m_Height, out);
    // The item is the complete file, signature included, so its size is the file's.
    case kInfoDataSize:
        return QVCDecoder::Answer(m_FileSize, out);
    case kInfoBounds:
        if (out)
            *static_cast<QVCRect*>(out) =
                QVCRect(0, 0, static_cast<i32>(m_Width), static_cast<i32>(m_Height));
        return 0;
    case kInfoPalette: {
        const plat::PaletteHandle palette = Palette();
        // Through GetInfo the handle leaves the decoder and the caller has to delete it. Through
        // GetItemInfo it stays the decoder's and is valid only until Close, so the caller must not
        // delete it.
        if (handOver) m_Palette = plat::kNoPalette;
        return QVCDecoder::Answer(static_cast<std::uintptr_t>(palette), out);
    }
    case kInfoXResolution:
    case kInfoYResolution:
        // A fixed answer for both directions; it is not read from the file.
        return QVCDecoder::Answer(2834, out);
    case kInfoColourCount:
        // A depth of 8 gives 256. The depth is a byte from the file, and shifting a 32-bit value
        // by 32 or more is undefined, hence the test.
        return QVCDecoder::Answer(m_BitDepth < 32 ? u32{1} << m_BitDepth : 0, out);
    case kInfoBitDepth:
        return QVCDecoder::Answer(m_BitDepth, out);
    case kInfoCompression:
        return QVCDecoder::Answer(m_Compression, out);
    case kInfoColourType:
        return QVCDecoder::Answer(m_ColourType, out);
    case kInfoInterlace:
        return QVCDecoder::Answer(m_Interlace, out);
    default:
        return QVCDecoder::GetInfo(id, out);
    }
}

std::uintptr_t QVCPngDecoder::GetInfo(u16 id, void* out) {
    return Answer(id, out, true);
}

std::uintptr_t QVCPngDecoder::GetItemInfo(u32, u16 id, void* out) {
    return Answer(id, out, false);
}

// Whatever the number, the item starts at the beginning of the file.
u16 QVCPngDecoder::SeekBlock(u32) {
    return Seek(0, 0);
}

// The item must already hold room for the entire file. The seek makes a repeated read deliver the
// same bytes.
u16 QVCPngDecoder::ReadItem(QVCStoreItem* item) {
    if (m_Error != 0 || !m_Stream->IsReady()) return m_Error;
    if (item == nullptr || item->GetSize() < m_FileSize) return Record(kMediaNoMemory);
    if (Seek(0, 0) != 0) return m_Error;
    return Read(item, m_FileSize);
}

u16 QVCPngDecoder::ReadItemAt(u32 n, QVCStoreItem* item) {
    m_Block = static_cast<u16>(n - 1);
    return ReadItem(item);
}

u16 QVCPngDecoder::GetItemPlace(u32* position, u32* size) {
    if (m_Error != 0) return m_Error;
    *position = 0;
    *size = m_FileSize;
    return 0;
}

// Unlike the BMP converter, this one does not test the depth; only compression method 0 is
// required.
u16 QVCPngConverter::CanConvert(const QVCMediaTag& from, const QVCMediaTag& wanted, QVCDecoder* decoder) {
    if (decoder == nullptr || !wanted.Matches(QVCMediaTag("BMP")) || !from.Matches(PngTag())) return 0;
    return decoder->GetInfo(kInfoCompression, nullptr) == 0 ? 1 : 0;
}

u16 QVCPngConverter::Begin(QVCDecoder* decoder) {
    if (decoder == nullptr) return kMediaNoDecoder;
    m_BitDepth = static_cast<u32>(decoder->GetInfo(kInfoBitDepth, nullptr));
    m_Width = static_cast<u32>(decoder->GetInfo(kInfoWidth, nullptr));
    m_ColourType = static_cast<u32>(decoder->GetInfo(kInfoColourType, nullptr));
    m_Interlace = static_cast<u32>(decoder->GetInfo(kInfoInterlace, nullptr));
    return 0;
}

u16 QVCPngConverter::Convert(const QVCMediaTag&, QVCDecoder* decoder, QVCStoreItem* source,
                             QVCStoreItem* target) {
    QVCBitmapItem* picture = PictureItem(target);
    if (decoder == nullptr || source == nullptr || picture == nullptr) return kMediaNoMemory;
    // The old bitmap goes first, so the picture is left without one when the image cannot be
    // loaded.
    picture->DeleteBitmap();
    // The loader is given the stream as well as the file's bytes in memory, so the stream is put
    // at the start for it.
    decoder->Seek(0, 0);
    QVCBlockLock lock(source);
    if (lock.GetData() == nullptr) return lock.GetError();
    QVCDibHandle made;
    if (LoadPngImage(decoder->GetStream(), &made, lock.GetData(), source->GetSize()) != kPngOk)
        return kMediaBadHeader;
    picture->m_Dib = made;
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// Registration

void RegisterEngineCodecs() {
    // Every Open of a media source comes through here, but a local static is initialised once, so
    // the codecs are registered on the first call only.
    static const bool once = [] {
        new QVCDecoderRegistration(BmpTag(), MakeDecoder<QVCBmpDecoder>);
        new QVCDecoderRegistration(PngTag(), MakeDecoder<QVCPngDecoder>);
        new QVCConverterRegistration(MakeConverter<QVCBmpConverter>);
        new QVCConverterRegistration(MakeConverter<QVCPngConverter>);
        new QVCDecoderRegistration(RiffTag(), MakeDecoder<QVCWaveDecoder>);
        new QVCConverterRegistration(MakeConverter<QVCAcmConverter>);
        RegisterAnimationCodecs();
        return true;
    }();
    (void)once;
}
