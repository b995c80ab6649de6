#pragma once

#include "media/decoder.h"
#include "platform/gdi/gdi.h"

// The decoders of the title's pictures and the converters that make them 8-bit bitmaps in the program
// palette. Each decoder hands out the file's undecoded picture data as one item.

// What the picture decoders share: format version 1.0, and values that cannot be set.
class QVCPictureDecoder : public QVCDecoder {
public:
    using QVCDecoder::QVCDecoder;
    u32 GetFormatVersion() override { return 0x10000; }
    void SetInfo(u16, std::uintptr_t) override {}
    void SetItemInfo(u32, u16 id, std::uintptr_t value) override { SetInfo(id, value); }
};

// Windows BMP files (tag "BM"): the 14-byte file header, a BITMAPINFOHEADER at byte 14 (or a larger header
// that begins with its 40 bytes), the colour table after it and the pixels at the file header's offset.
class QVCBmpDecoder : public QVCPictureDecoder {
public:
    explicit QVCBmpDecoder(QVCByteStream* stream) : QVCPictureDecoder(stream) {}
    ~QVCBmpDecoder() override;

    u16 Open() override;
    u16 Close() override;
    u32 GetBlockSize(u32 wanted) override;
    std::uintptr_t GetInfo(u16 id, void* out) override;
    std::uintptr_t GetItemInfo(u32 item, u16 id, void* out) override;
    u16 SeekBlock(u32 n) override;
    u16 ReadItem(QVCStoreItem* item) override;
    u16 ReadItemAt(u32 n, QVCStoreItem* item) override;
    // The pixels.
    u16 GetItemPlace(u32* position, u32* size) override;

    const plat::BitmapInfoHeader& GetHeader() const { return m_Header; }

private:
    // The logical palette of the colour table, built once; false when it cannot be.
    bool BuildPalette();

    u32 m_PixelSize = 0;
    u32 m_PixelOffset = 0;
    plat::BitmapInfoHeader m_Header;
    plat::MemoryHandle m_Palette = nullptr; // count and entries
};

// PNG files (tag: the 8-byte signature): the header chunk gives the picture's values.
class QVCPngDecoder : public QVCPictureDecoder {
public:
    explicit QVCPngDecoder(QVCByteStream* stream) : QVCPictureDecoder(stream) {}
    ~QVCPngDecoder() override;

    u16 Open() override;
    u16 Close() override;
    u32 GetBlockSize(u32 wanted) override;
    std::uintptr_t GetInfo(u16 id, void* out) override;
    std::uintptr_t GetItemInfo(u32 item, u16 id, void* out) override;
    u16 SeekBlock(u32 n) override;
    u16 ReadItem(QVCStoreItem* item) override;
    u16 ReadItemAt(u32 n, QVCStoreItem* item) override;
    // The whole file.
    u16 GetItemPlace(u32* position, u32* size) override;

private:
    struct Chunk {
        u32 m_Length;
        u8 m_Type[4];
        u32 m_Offset; // of the length field
        u8 m_Crc[4];
    };
    std::uintptr_t Answer(u16 id, void* out, bool handOver);
    plat::PaletteHandle Palette();

    u32 m_FileSize = 0;
    u32 m_LargestData = 0;
    plat::PaletteHandle m_Palette = plat::kNoPalette;
    u32 m_Width = 0, m_Height = 0, m_BitDepth = 0, m_ColourType = 0, m_Compression = 0, m_Filter = 0,
        m_Interlace = 0;
    QVCTypedPtrArray<Chunk> m_Chunks;
    u16 m_Opened = 0;
    u16 m_Block = 0;
};

class QVCBmpConverter : public QVCConverter {
public:
    // Uncompressed or BI_RLE8 8-bit pictures to "BMP".
    u16 CanConvert(const QVCMediaTag& from, const QVCMediaTag& wanted, QVCDecoder* decoder) override;
    u16 Convert(const QVCMediaTag& wanted, QVCDecoder* decoder, QVCStoreItem* source,
                QVCStoreItem* target) override;
};

class QVCPngConverter : public QVCConverter {
public:
    u16 CanConvert(const QVCMediaTag& from, const QVCMediaTag& wanted, QVCDecoder* decoder) override;
    u16 Begin(QVCDecoder* decoder) override;
    u16 Convert(const QVCMediaTag& wanted, QVCDecoder* decoder, QVCStoreItem* source,
                QVCStoreItem* target) override;

private:
    u32 m_BitDepth = 0, m_Width = 0, m_ColourType = 0, m_Interlace = 0;
};

QVCMediaTag BmpTag();
QVCMediaTag PngTag();
