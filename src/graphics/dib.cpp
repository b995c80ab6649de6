/*
 * Creates, describes, copies and loads bitmaps, for the most part with 8 bits per pixel. Picture
 * files and program resources become packed DIBs, which CheckPackedDIB measures before
 * CreateWinGBitmapFromDIB makes a bitmap and fills it by run-length expansion or row copy. UseWinG
 * decides in several places whether WinG or plain GDI does the work, and the row order of a bitmap
 * may differ between them. Screen areas go the other way, through AreaCopy into a new packed DIB.
 * Returned bitmaps, palettes and memory blocks belong to the caller.
 */
#include "graphics/dib.h"

#include "foundation/error_report.h"
#include "foundation/little_endian.h"
#include "graphics/display_host.h"
#include "graphics/pixel_copy.h"
#include "graphics/pixel_loops.h"
#include "graphics/wing_dc_pool.h"
#include "media/media_source.h"
#include "platform/gdi/wing.h"
#include "platform/resources/resources.h"

#include <cstring>
#include <strings.h>

namespace {

constexpr const char* kSource = "Graphics\\DIB";

void Report(u16 id, QVCErrorArg arg = {}) {
    ReportError(LoadMessageText(id, arg), 0x170, kSource, __LINE__, __DATE__, __TIME__);
}

// The size of the information header, when it is one the bitmap functions read (the 40-byte header, or the
// 108- and 124-byte ones that begin with the same fields) and size bytes hold it; else 0.
u32 HeaderSize(const plat::BitmapInfoHeader* h, u32 size) {
    // biSize is read before size is looked at, so callers first make sure that size covers the
    // basic header.
    const u32 n = h->biSize;
    return (n == 40 || n == 108 || n == 124) && n <= size ? n : 0;
}

} // namespace

// An explicit biClrUsed wins over the depth, even above 8 bits. Otherwise an 8-bit DIB has 256
// colours and depths such as 24 have no table. The count is cut to 16 bits, so a caller that needs
// a limit has to test biClrUsed itself.
u16 DIBNumColors(const plat::BitmapInfoHeader* header) {
    if (header->biClrUsed != 0) return static_cast<u16>(header->biClrUsed);
    switch (header->biBitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

u32 DIBPaletteSize(const plat::BitmapInfoHeader* header) {
    return u32{DIBNumColors(header)} * 4;
}

// Takes the pixels to follow the colour table directly: byte 40 + 1024 = 1064 for a 40-byte header
// with 256 colours. A file may place them elsewhere; PixelsAfterTable moves them for that reason.
u8* DIBBits(plat::BitmapInfoHeader* header) {
    return reinterpret_cast<u8*>(header) + header->biSize + DIBPaletteSize(header);
}

u16 DIBWidth(const plat::BitmapInfoHeader* header) {
    return static_cast<u16>(header->biWidth);
}

// A negative biHeight means the top row is stored first; the number of rows is its absolute value.
i32 DIBHeight(const plat::BitmapInfoHeader* header) {
    return header->biHeight < 0 ? -header->biHeight : header->biHeight;
}

// Answers the bytes that follow the colour table, or 0 when the DIB cannot be used. The size test
// comes first because every later test reads header fields.
u32 CheckPackedDIB(const plat::BitmapInfoHeader* h, u32 size) {
    if (h == nullptr || size < sizeof *h || HeaderSize(h, size) == 0 || h->biPlanes != 1 ||
        h->biBitCount != 8)
        return 0;
    // Both sides must fit in 16 bits with their sign, as CreateWinGBitmapFromDIB passes them on as
    // i16.
    if (h->biWidth < 1 || h->biWidth > 32767 || h->biHeight == 0 || h->biHeight < -32767 ||
        h->biHeight > 32767)
        return 0;
    // Tested before DIBPaletteSize, which sees only the low 16 bits: 65537 colours would count as
    // 1.
    if (h->biClrUsed > 256) return 0;
    const u64 table = u64{h->biSize} + DIBPaletteSize(h);
    if (table > size) return 0;
    const u64 pixels = size - table;
    // The length of run-length data says nothing about the size of the picture, so the width times
    // height is limited instead. Such a DIB must be bottom-up, and the answer is its compressed
    // byte count.
    if (h->biCompression == plat::BI_RLE8)
        return h->biHeight > 0 && u64{static_cast<u32>(h->biWidth)} * static_cast<u32>(h->biHeight) <=
                                      kLargestRunLengthPixels
                   ? static_cast<u32>(pixels)
                   : 0;
    if (h->biCompression != plat::BI_RGB) return 0;
    // Rows are padded to four bytes: a picture 5 wide and 3 high needs 8 * 3 = 24 bytes. Extra
    // bytes after the pixels are accepted and counted in the answer.
    const u64 needed = u64{plat::DibStride(h->biWidth, 8)} * static_cast<u64>(DIBHeight(h));
    return needed <= pixels ? static_cast<u32>(pixels) : 0;
}

i16 GetBitmapWidth(plat::BitmapHandle bitmap) {
    plat::BitmapDesc d;
    return plat::GetObject(bitmap, &d) ? static_cast<i16>(d.bmWidth) : 0;
}

i16 GetBitmapHeight(plat::BitmapHandle bitmap) {
    plat::BitmapDesc d;
    return plat::GetObject(bitmap, &d) ? static_cast<i16>(d.bmHeight) : 0;
}

// Answers the pixel address and, when header is given, describes the bitmap there. WinG can look
// up the address from the bitmap; the GDI path cannot and hands back the bits it was given, so
// callers must keep that pointer.
void* GetDIBInfo(plat::BitmapHandle bitmap, void* bits, u16 topDown, plat::BitmapInfoHeader* header) {
    const auto signHeight = [&] {
        // topDown alone decides the sign, whatever the system reported: a height of -200 with
        // topDown 0 becomes 200.
        const i32 h = header->biHeight < 0 ? -header->biHeight : header->biHeight;
        header->biHeight = topDown ? -h : h;
    };
    if (UseWinG()) {
        if (header == nullptr && bits != nullptr) return bits;
        plat::BitmapInfoHeader h;
        void* p = plat::WinGGetDIBPointer(bitmap, &h);
        if (header) {
            *header = h;
            signHeight();
        }
        return p;
    }
    if (header) {
        plat::BitmapInfo info;
        info.bmiHeader.biSize = 40;
        // With a bit count of 0 and no pixel buffer, GetDIBits fills in the header only and copies
        // neither colours nor pixels.
        info.bmiHeader.biBitCount = 0;
        const plat::DcHandle dc = plat::CreateCompatibleDC(plat::kNoDc);
        plat::GetDIBits(dc, bitmap, 0, 0, nullptr, &info, plat::DIB_RGB_COLORS);
        plat::DeleteDC(dc);
        *header = info.bmiHeader;
        signHeight();
    }
    return bits;
}

// Both calls read the table of the bitmap selected into dc, so the bitmap must be selected there
// first.
u32 GetDIBColorTable(plat::DcHandle dc, u32 first, u32 count, plat::RgbQuad* out) {
    return UseWinG() ? plat::WinGGetDIBColorTable(dc, first, count, out)
                     : plat::GetDIBColorTable(dc, first, count, out);
}

// Replaces every pixel by its table entry, in place. Bitmaps of another depth or without a pixel
// address are left alone. The padding at the end of each row is mapped too, which does no harm as
// it is not shown.
void MapBitmapPixels(const QVCDibHandle& bitmap, const u16 table[256]) {
    plat::BitmapDesc d;
    if (bitmap.m_Bits == nullptr || !plat::GetObject(bitmap.m_Bitmap, &d) || d.bmBitsPixel != 8) return;
    plat::BitmapInfoHeader h;
    GetDIBInfo(bitmap.m_Bitmap, bitmap.m_Bits, bitmap.m_TopDown, &h);
    const u64 whole = u64{plat::DibStride(d.bmWidth, 8)} * static_cast<u64>(d.bmHeight);
    // biSizeImage may be 0 for uncompressed bitmaps. The smaller of the two sizes keeps the loop
    // inside the pixels.
    const u64 n = h.biSizeImage != 0 && h.biSizeImage < whole ? h.biSizeImage : whole;
    auto* p = static_cast<u8*>(bitmap.m_Bits);
    for (u64 i = 0; i < n; ++i)
        p[i] = static_cast<u8>(table[p[i]]);
}

u16 GetBitmapBitsPerPixel(const QVCDibHandle& bitmap) {
    plat::BitmapInfoHeader h;
    GetDIBInfo(bitmap.m_Bitmap, bitmap.m_Bits, bitmap.m_TopDown, &h);
    return h.biBitCount;
}

// Sets the entry flags for CreatePalette. On an 8-bit screen a full palette gives up keep entries
// at each end to the system colours; with keep 10 these are 0 to 9 and 246 to 255. A negative keep
// means half of the screen's reserved entries.
void MakeLogicalPalette(plat::PaletteEntry* entries, u32 count, int keep) {
    bool eight = false;
    if (count == 256) {
        const plat::DcHandle screen = plat::GetDC(plat::kNoWindow);
        eight = plat::GetDeviceCaps(screen, plat::BITSPIXEL) == 8;
        if (keep < 0) keep = plat::GetDeviceCaps(screen, plat::NUMRESERVED) / 2;
        plat::ReleaseDC(plat::kNoWindow, screen);
    }
    for (u32 i = 0; i < count; ++i) {
        // PC_EXPLICIT makes the entry name a hardware palette index, held in its low bytes, so
        // entry i shows system colour i. The middle entries get PC_NOCOLLAPSE, which asks for
        // slots of their own instead of sharing similar colours, so pixel values and hardware
        // indexes can agree.
        if (eight && (static_cast<int>(i) < keep || static_cast<int>(i) >= 256 - keep))
            entries[i] = {static_cast<u8>(i), 0, 0, plat::PC_EXPLICIT};
        else
            entries[i].flags = count == 256 ? plat::PC_NOCOLLAPSE : 0;
    }
}

plat::PaletteHandle CreateDIBPalette(const plat::BitmapInfoHeader* header, u32 size) {
    if (header == nullptr || size < sizeof *header || HeaderSize(header, size) == 0) return plat::kNoPalette;
    u32 n = DIBNumColors(header);
    if (n > 256) n = 256;
    // Only entries that lie inside the block are read: 440 bytes with a 40-byte header hold at
    // most 100, whatever the header says.
    if (n > (size - header->biSize) / 4) n = (size - header->biSize) / 4;
    // Without a colour table, as in most 24-bit DIBs, there is nothing to build a palette from.
    // This is not reported.
    if (n == 0) return plat::kNoPalette;
    const plat::MemoryHandle block = plat::GlobalAlloc(plat::GHND, 4 + 4 * n);
    auto* entries = static_cast<plat::PaletteEntry*>(plat::GlobalLock(block));
    if (entries == nullptr) {
        plat::GlobalFree(block);
        Report(1002);
        return plat::kNoPalette;
    }
    const auto* colours =
        reinterpret_cast<const plat::RgbQuad*>(reinterpret_cast<const u8*>(header) + header->biSize);
    // The two types order their bytes differently, a DIB colour starting with blue and a palette
    // entry with red, so each part is copied by name.
    for (u32 i = 0; i < n; ++i)
        entries[i] = {colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue, 0};
    MakeLogicalPalette(entries, n, 10);
    const plat::PaletteHandle palette = plat::CreatePalette(entries, static_cast<u16>(n));
    plat::GlobalUnlock(block);
    plat::GlobalFree(block);
    return palette;
}

namespace {

// The program's bitmap resource: its packed DIB and size; null when missing.
const plat::BitmapInfoHeader* FindBitmapResource(u16 id, u32* size) {
    const plat::ResourceHandle found =
        plat::FindResource(nullptr, plat::ResourceKey(u32{id}), plat::RT_BITMAP);
    if (found == nullptr) return nullptr;
    *size = plat::SizeofResource(nullptr, found);
    // A bitmap resource has no file header and starts directly with the information header. The
    // memory belongs to the module and must not be freed.
    return static_cast<const plat::BitmapInfoHeader*>(plat::LockResource(plat::LoadResource(nullptr, found)));
}

} // namespace

plat::PaletteHandle CreatePaletteFromBitmapResource(u16 id) {
    u32 size = 0;
    const plat::BitmapInfoHeader* dib = FindBitmapResource(id, &size);
    return dib ? CreateDIBPalette(dib, size) : plat::kNoPalette;
}

namespace {

// A zero-filled block for a header and 256 colour entries, locked.
plat::BitmapInfo* NewHeaderBlock(plat::MemoryHandle& block) {
    block = plat::GlobalAlloc(plat::GHND, sizeof(plat::BitmapInfo));
    if (block == nullptr) return nullptr;
    auto* info = static_cast<plat::BitmapInfo*>(plat::GlobalLock(block));
    if (info == nullptr) {
        plat::GlobalFree(block);
        // Leaves the caller with a null handle, so a failed block cannot be freed twice.
        block = nullptr;
    }
    return info;
}

// The caller takes the header block when it asked for it; otherwise it goes.
void HandOver(plat::MemoryHandle block, plat::MemoryHandle* header) {
    plat::GlobalUnlock(block);
    if (header)
        *header = block;
    else
        plat::GlobalFree(block);
}

plat::RgbQuad Quad(const plat::PaletteEntry& e) {
    return {e.blue, e.green, e.red, 0};
}

} // namespace

// Fills all 256 colours for a new bitmap, or answers false when the palette cannot be read.
// Indexes beyond the palette's count stay black unless a rule below sets them.
bool BitmapColourTable(plat::DcHandle dc, plat::PaletteHandle palette, plat::RgbQuad* colours) {
    u16 count = 0;
    if (!plat::GetObject(palette, &count)) return false;
    for (int i = 0; i < 256; ++i)
        colours[i] = {};
    plat::PaletteEntry entries[256] = {};
    plat::GetPaletteEntries(palette, 0, count, entries);
    if (plat::GetDeviceCaps(dc, plat::BITSPIXEL) != 8) {
        for (int i = 0; i < count; ++i)
            colours[i] = Quad(entries[i]);
        // Without an 8-bit screen there are no system colours to copy, so a full palette gets
        // fixed black and white ends. A palette of 255 entries ends at index 254 and gets only the
        // white at 255.
        if (count == 256) colours[0] = {0, 0, 0, 0};
        if (count == 256 || count == 255) colours[255] = {255, 255, 255, 0};
    } else {
        // On an 8-bit screen NUMCOLORS is usually the 20 static colours, which makes r 10. Indexes
        // 0 to 9 and 246 to 255 then take the screen's own colours and the palette supplies the
        // rest, so that pixels can be copied to the screen without translation.
        const int r = plat::GetDeviceCaps(dc, plat::NUMCOLORS) / 2;
        plat::PaletteEntry sys[256] = {};
        plat::GetSystemPaletteEntries(dc, 0, 256, sys);
        for (int i = 0; i < 256; ++i) {
            if (i < r || i >= 256 - r)
                colours[i] = Quad(sys[i]);
            else if (i < count)
                colours[i] = Quad(entries[i]);
        }
    }
    return true;
}

// Makes an empty 8-bit bitmap, top-down when height is negative. Both outputs are cleared first,
// so they are null after a failure in the early steps. A caller that passes header takes over the
// header block and must free it.
QVCDibHandle CreateWinGBitmap(plat::DcHandle dc, plat::PaletteHandle palette, i16 width, i16 height,
                              void** bits, plat::MemoryHandle* header) {
    if (bits) *bits = nullptr;
    if (header) *header = nullptr;
    if (dc == plat::kNoDc) return {};
    plat::MemoryHandle block = nullptr;
    plat::BitmapInfo* info = NewHeaderBlock(block);
    if (info == nullptr) return {};
    if (!BitmapColourTable(dc, palette, info->bmiColors)) {
        plat::GlobalUnlock(block);
        plat::GlobalFree(block);
        return {};
    }
    plat::BitmapInfoHeader& h = info->bmiHeader;
    i32 rows = height;
    if (UseWinG()) {
        // WinG may recommend top-down rows as the faster order for this display. A positive height
        // of 200 then becomes -200, while a height that is already negative keeps its sign.
        plat::WinGRecommendDIBFormat(info);
        if (rows >= 0 && h.biHeight < 0) rows = -rows;
    } else {
        h = plat::BitmapInfoHeader{};
        h.biBitCount = 8;
    }
    h.biWidth = width;
    h.biHeight = rows;
    h.biClrUsed = h.biClrImportant = 256;
    void* pixels = nullptr;
    QVCDibHandle result;
    result.m_Bitmap = UseWinG() ? plat::WinGCreateBitmap(dc, info, &pixels)
                                : plat::CreateDIBSection(dc, info, plat::DIB_RGB_COLORS, &pixels);
    result.m_Bits = pixels;
    // Recorded from the header actually used and not from the height asked for, because WinG may
    // have turned the rows round. Code that writes pixels depends on it.
    result.m_TopDown = h.biHeight < 0 ? 1 : 0;
    if (result.m_Bitmap == plat::kNoBitmap) result.Clear();
    if (bits) *bits = result.m_Bits;
    HandOver(block, header);
    return result;
}

// The 24-bit counterpart of CreateWinGBitmap. It uses GDI in either mode, and the palette has no
// part in it because each pixel carries its own colour.
QVCDibHandle CreateDIBSection24(plat::DcHandle dc, plat::PaletteHandle palette, i16 width, i16 height,
                                void** bits, plat::MemoryHandle* header) {
    (void)palette;
    if (bits) *bits = nullptr;
    if (header) *header = nullptr;
    if (dc == plat::kNoDc) return {};
    plat::MemoryHandle block = nullptr;
    plat::BitmapInfo* info = NewHeaderBlock(block);
    if (info == nullptr) return {};
    info->bmiHeader = plat::BitmapInfoHeader{};
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = height;
    info->bmiHeader.biBitCount = 24;
    void* pixels = nullptr;
    const plat::BitmapHandle made = plat::CreateDIBSection(dc, info, plat::DIB_RGB_COLORS, &pixels);
    QVCDibHandle result(made, pixels);
    result.m_TopDown = height < 0 ? 1 : 0;
    if (result.m_Bitmap == plat::kNoBitmap) result.Clear();
    if (bits) *bits = result.m_Bits;
    HandOver(block, header);
    return result;
}

namespace {

// A memory context with a bitmap holding a copy of an area of dc, the palette selected into both.
class AreaCopy {
public:
    AreaCopy(plat::DcHandle dc, i32 x, i32 y, i32 width, i32 height, plat::PaletteHandle palette,
             bool realise)
        : m_Dc(dc), m_Mem(plat::CreateCompatibleDC(dc)),
          m_Bitmap(plat::CreateCompatibleBitmap(dc, width, height)) {
        // If either object is missing, nothing has been selected yet and m_Ok stays false; the
        // destructor still releases the one that was made.
        if (m_Mem == plat::kNoDc || m_Bitmap == plat::kNoBitmap) return;
        m_OldPalette = plat::SelectPalette(dc, palette, false);
        if (realise) plat::RealizePalette(dc);
        m_OldMemPalette = plat::SelectPalette(m_Mem, palette, false);
        if (realise) plat::RealizePalette(m_Mem);
        const plat::BitmapHandle old = plat::SelectObject(m_Mem, m_Bitmap);
        m_Ok = plat::BitBlt(m_Mem, 0, 0, width, height, dc, x, y, plat::SRCCOPY);
        // GetDIBits needs a bitmap that is not selected into any context, so it is taken out again
        // before Read can be called.
        plat::SelectObject(m_Mem, old);
    }
    AreaCopy(const AreaCopy&) = delete;
    AreaCopy& operator=(const AreaCopy&) = delete;
    // dc belongs to the caller and must get its former palette back. The memory context lets go of
    // the palette before it is deleted.
    ~AreaCopy() {
        if (m_OldPalette != plat::kNoPalette) plat::SelectPalette(m_Dc, m_OldPalette, false);
        if (m_OldMemPalette != plat::kNoPalette) plat::SelectPalette(m_Mem, m_OldMemPalette, false);
        plat::DeleteDC(m_Mem);
        plat::DeleteObject(m_Bitmap);
    }

    bool Ok() const { return m_Ok; }
    // The rows of the copy as a DIB described by info, pixels at bits; answers the rows read.
    int Read(i32 rows, void* bits, plat::BitmapInfo* info, u16 usage) const {
        return plat::GetDIBits(m_Mem, m_Bitmap, 0, static_cast<u32>(rows), bits, info, usage);
    }

private:
    plat::DcHandle m_Dc;
    plat::DcHandle m_Mem;
    plat::BitmapHandle m_Bitmap;
    plat::PaletteHandle m_OldPalette = plat::kNoPalette;
    plat::PaletteHandle m_OldMemPalette = plat::kNoPalette;
    bool m_Ok = false;
};

} // namespace

// Copies a screen area into a packed DIB of the chosen depth, in a global block the caller frees.
// The palette is selected but not realised, so the screen's current colours stay as they are. Null
// means that the copy, the memory or the row read failed.
plat::MemoryHandle ScreenToDIB(plat::DcHandle dc, const QVCRect* area, plat::PaletteHandle palette,
                               u16 bitsPerPixel, u16 compression, u16 usage) {
    if (area == nullptr) return nullptr;
    const i32 w = area->Width(), h = area->Height();
    AreaCopy copy(dc, area->left, area->top, w, h, palette, false);
    if (!copy.Ok()) return nullptr;
    const u32 stride = plat::DibStride(w, bitsPerPixel);
    // The 1072 extra bytes cover the 40-byte header and a colour table of 256 entries, 1064 bytes
    // together.
    const plat::MemoryHandle block = plat::GlobalAlloc(plat::GHND, static_cast<u32>(h) * stride + 1072);
    auto* header = static_cast<plat::BitmapInfoHeader*>(plat::GlobalLock(block));
    if (header == nullptr) {
        plat::GlobalFree(block);
        return nullptr;
    }
    header->biSize = 40;
    header->biWidth = w;
    header->biHeight = h;
    header->biPlanes = 1;
    header->biBitCount = bitsPerPixel;
    header->biCompression = compression;
    // Must be set before DIBBits is called below. It fixes the table at 1024 bytes for every
    // depth, so the pixels begin at byte 1064 even in a 24-bit copy.
    header->biClrUsed = header->biClrImportant = 256;
    auto* info = reinterpret_cast<plat::BitmapInfo*>(header);
    if (copy.Read(h, DIBBits(header), info, usage) != h) {
        plat::GlobalUnlock(block);
        plat::GlobalFree(block);
        return nullptr;
    }
    // GetDIBits may leave the image size at 0, so readers of the block are given the computed one.
    if (header->biSizeImage == 0) header->biSizeImage = static_cast<u32>(h) * stride;
    plat::GlobalUnlock(block);
    return block;
}

// Copies a screen area as an 8-bit DIB with the current palette, which it also realises. The right
// and bottom edges belong to the area: 0 to 639 is 640 wide. The caller frees the block.
plat::MemoryHandle GrabScreenDIB(plat::DcHandle dc, const QVCRect* area) {
    if (area == nullptr) return nullptr;
    const i32 w = area->right - area->left + 1, h = area->bottom - area->top + 1;
    AreaCopy copy(dc, area->left, area->top, w, h, GetCurrentPalette(), true);
    if (!copy.Ok()) return nullptr;
    // Rounds each row up to four bytes: a width of 641 gives 161 * 4 = 644.
    const plat::MemoryHandle block =
        plat::GlobalAlloc(plat::GHND, static_cast<u32>((w + 3) / 4) * static_cast<u32>(h) * 4 + 1072);
    auto* bytes = static_cast<u8*>(plat::GlobalLock(block));
    if (bytes == nullptr) {
        plat::GlobalFree(block);
        return nullptr;
    }
    auto* info = reinterpret_cast<plat::BitmapInfo*>(bytes);
    info->bmiHeader.biSize = 40;
    info->bmiHeader.biWidth = w;
    info->bmiHeader.biHeight = h;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = 8;
    // With DIB_PAL_COLORS the colour table receives 16-bit palette indexes and not colours, so the
    // block only makes sense together with the palette used here.
    const bool whole = copy.Read(h, bytes + 1068, info, plat::DIB_PAL_COLORS) == h;
    plat::GlobalUnlock(block);
    if (!whole) {
        plat::GlobalFree(block);
        return nullptr;
    }
    return block;
}

bool BlitToScreen(plat::DcHandle dst, i32 x, i32 y, i32 width, i32 height, plat::DcHandle src, i32 srcX,
                  i32 srcY) {
    const bool ok = UseWinG() ? plat::WinGBitBlt(dst, x, y, width, height, src, srcX, srcY)
                              : plat::BitBlt(dst, x, y, width, height, src, srcX, srcY, plat::SRCCOPY);
    // GDI may queue drawing calls. The flush completes them, so the caller can write to the source
    // pixels straight afterwards without changing what is shown.
    plat::GdiFlush();
    return ok;
}

// ---------------------------------------------------------------------------------------------------------
// Bitmaps from packed DIBs

u16 CopyDIBRect(void* destBits, const plat::BitmapInfoHeader* dest, const QVCRect* destRect,
                const void* sourceBits, const plat::BitmapInfoHeader* source, const QVCRect* sourceRect) {
    // Answers 0 only for missing arguments or a depth other than 8. Rectangles that leave nothing
    // to copy count as success, with 1.
    if (!destBits || !dest || !destRect || !sourceBits || !source || !sourceRect) return 0;
    if (dest->biBitCount != 8 || source->biBitCount != 8) return 0;
    QVCRect d = *destRect, s = *sourceRect;
    // A negative side on either moves the other by as much.
    const auto cut = [](i32& a, i32& b) {
        // With a destination left of -5 and a source left of 0, the source moves to 5 and the
        // destination to 0: the five columns outside are dropped and the rest keeps its place.
        if (a < 0) {
            b -= a;
            a = 0;
        }
    };
    // Each cut can only raise the other side, so after both pairs no edge is negative. Lefts of -5
    // and -8 become 0 and -3, then 3 and 0.
    cut(d.left, s.left);
    cut(d.top, s.top);
    cut(s.left, d.left);
    cut(s.top, d.top);
    if (d.right <= d.left || d.bottom <= d.top || s.right <= s.left || s.bottom <= s.top) return 1;
    const i32 dw = dest->biWidth, dh = DIBHeight(dest), sw = source->biWidth, sh = DIBHeight(source);
    // Nothing is stretched. The smaller of the two rectangles is copied, then cut to what both
    // bitmaps hold.
    i32 w = d.Width() < s.Width() ? d.Width() : s.Width();
    i32 h = d.Height() < s.Height() ? d.Height() : s.Height();
    if (w > dw - d.left) w = dw - d.left;
    if (w > sw - s.left) w = sw - s.left;
    if (h > dh - d.top) h = dh - d.top;
    if (h > sh - s.top) h = sh - s.top;
    if (w <= 0 || h <= 0) return 1;
    const i32 dStride = static_cast<i32>(plat::DibStride(dw, 8)),
              sStride = static_cast<i32>(plat::DibStride(sw, 8));
    const bool dTop = dest->biHeight < 0, sTop = source->biHeight < 0;
    const i32 dRow = dTop ? d.top : dh - d.top - h, sRow = sTop ? s.top : sh - s.top - h;
    u8* to = static_cast<u8*>(destBits) + static_cast<std::ptrdiff_t>(dRow) * dStride + d.left;
    const u8* from =
        static_cast<const u8*>(sourceBits) + static_cast<std::ptrdiff_t>(sRow) * sStride + s.left;
    CopyRows(to, dStride, from, sStride, static_cast<u32>(w), static_cast<u32>(h), dTop != sTop);
    return 1;
}

// Makes a bitmap and fills it from an 8-bit DIB. Null bits mean that the pixels follow the colour
// table; separate bits must hold at least the pixel bytes that CheckPackedDIB found in size. The
// source is only read and stays with the caller.
QVCDibHandle CreateWinGBitmapFromDIB(const plat::BitmapInfoHeader* header, plat::PaletteHandle palette,
                                     const void* bits, u32 size) {
    const u32 pixelBytes = CheckPackedDIB(header, size);
    if (pixelBytes == 0) return {};
    if (bits == nullptr) bits = reinterpret_cast<const u8*>(header) + header->biSize + DIBPaletteSize(header);
    const i32 w = header->biWidth, h = DIBHeight(header);
    QVCWinGDCPool& pool = GetWinGDCPool();
    const plat::DcHandle dc = pool.AllocDC();
    plat::MemoryHandle block = nullptr;
    void* pixels = nullptr;
    // The signed height is passed on, so a top-down source asks for a top-down bitmap. The header
    // that comes back tells which order was really used.
    QVCDibHandle made = CreateWinGBitmap(dc, palette, static_cast<i16>(w), static_cast<i16>(header->biHeight),
                                         &pixels, &block);
    pool.FreeDC(dc);
    const auto* madeHeader = static_cast<const plat::BitmapInfoHeader*>(plat::GlobalLock(block));
    bool ok = made.m_Bitmap != plat::kNoBitmap && pixels != nullptr && madeHeader != nullptr;
    if (ok && header->biCompression == plat::BI_RLE8) {
        // The expander is given the output size as well as the input size, and the row order of
        // the new bitmap, since run-length data is bottom-up and the bitmap may not be.
        const u32 out = plat::DibStride(w, 8) * static_cast<u32>(h);
        ok = ExpandRle8(w, static_cast<u8*>(pixels), static_cast<const u8*>(bits), pixelBytes, out,
                        made.m_TopDown);
    } else if (ok) {
        const QVCRect all(0, 0, w, h);
        ok = CopyDIBRect(pixels, madeHeader, &all, bits, header, &all) != 0;
    }
    if (block) {
        plat::GlobalUnlock(block);
        plat::GlobalFree(block);
    }
    // A bitmap that was made but not filled is deleted, so the caller gets a complete picture or
    // none.
    if (!ok) {
        if (made.m_Bitmap != plat::kNoBitmap) plat::DeleteObject(made.m_Bitmap);
        return {};
    }
    return made;
}

// Realises the palette on the main window while the bitmap is made, then puts the previous one
// back before the context is released. Without a main window the bitmap is made all the same.
QVCDibHandle CreateBitmapFromDIB(const plat::BitmapInfoHeader* header, plat::PaletteHandle palette,
                                 u32 size) {
    const plat::WindowHandle main = GetDisplayHost().GetMainWindow();
    plat::DcHandle dc = plat::kNoDc;
    plat::PaletteHandle previous = plat::kNoPalette;
    if (main != plat::kNoWindow) {
        dc = plat::GetDC(main);
        previous = plat::SelectPalette(dc, palette, true);
        plat::RealizePalette(dc);
    }
    const QVCDibHandle made = CreateWinGBitmapFromDIB(header, palette, nullptr, size);
    if (dc != plat::kNoDc) {
        if (previous != plat::kNoPalette) plat::SelectPalette(dc, previous, true);
        plat::ReleaseDC(main, dc);
    }
    return made;
}

QVCDibHandle CreateBitmapFromPackedDIB(plat::MemoryHandle dib, plat::PaletteHandle palette) {
    const auto* header = static_cast<const plat::BitmapInfoHeader*>(plat::GlobalLock(dib));
    if (header == nullptr) {
        Report(1002);
        return {};
    }
    // The block's own size is the limit for all header checks. The block is only locked here, so
    // the caller still has to free it.
    const QVCDibHandle made = CreateBitmapFromDIB(header, palette, plat::GlobalSize(dib));
    plat::GlobalUnlock(dib);
    return made;
}

// ---------------------------------------------------------------------------------------------------------
// Picture files and resources

i32 GetImageFileType(QVCByteStream* stream) {
    if (stream == nullptr) return -1;
    u8 b[8] = {};
    u32 got = 0;
    // Answers 0 for BMP, 1 for GIF, 2 for PNG and -1 for anything else, including a stream with
    // fewer than 8 bytes.
    if (stream->Read(b, 1, 8, &got) != 0 || got < 8) return -1;
    u32 position = 0;
    // Goes back to the start so that the next reader, such as ReadPackedDIB, finds the signature
    // again.
    stream->Seek(0, 0, &position);
    static const u8 kPng[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (b[0] == 'B' && b[1] == 'M') return 0;
    if (std::memcmp(b, "GIF", 3) == 0) return 1;
    if (std::memcmp(b, kPng, 8) == 0) return 2;
    return -1;
}

namespace {

// No memory for the picture of the stream's file: message 1094 with its name.
void ReportNoRoomFor(QVCByteStream* stream) {
    const QVCWideName* path = stream->GetPath();
    Report(1094, path ? path->GetNarrow() : "");
}

// The packed DIB of size bytes in block, with its pixels moved from pixelsAt to right after its colour
// table (missing colour entries are black): the block itself when they are there already, or when the
// header is not one to lay out or pixelsAt lies outside it. Null, with block freed, when memory is short.
plat::MemoryHandle PixelsAfterTable(plat::MemoryHandle block, u32 size, u32 pixelsAt, QVCByteStream* stream) {
    const auto* old = static_cast<const u8*>(plat::GlobalLock(block));
    const auto* h = reinterpret_cast<const plat::BitmapInfoHeader*>(old);
    const u32 header = old != nullptr && size >= sizeof *h ? HeaderSize(h, size) : 0;
    const u64 table = header != 0 ? u64{header} + DIBPaletteSize(h) : 0;
    // Computed in 64 bits so that an overflow can be seen and refused below. An offset past the
    // end counts as the end, which keeps the subtraction from wrapping.
    const u64 moved = table + (size - (pixelsAt < size ? pixelsAt : size));
    if (header == 0 || pixelsAt < header || pixelsAt > size || pixelsAt == table || moved > 0xFFFFFFFFu) {
        plat::GlobalUnlock(block);
        return block;
    }
    const plat::MemoryHandle made = plat::GlobalAlloc(plat::GHND, static_cast<u32>(moved));
    auto* bytes = static_cast<u8*>(plat::GlobalLock(made));
    if (bytes != nullptr) {
        // A file may hold fewer colours than its header implies. With pixels at 104 and a table
        // end of 1064, only 104 bytes are copied and the other 960 stay zero, which is black.
        std::memcpy(bytes, old, pixelsAt < table ? pixelsAt : static_cast<u32>(table));
        std::memcpy(bytes + table, old + pixelsAt, size - pixelsAt);
        plat::GlobalUnlock(made);
    }
    plat::GlobalUnlock(block);
    // The old block goes whether or not the new one could be made, so the caller may use only the
    // returned handle.
    plat::GlobalFree(block);
    if (bytes == nullptr) {
        plat::GlobalFree(made);
        ReportNoRoomFor(stream);
        return nullptr;
    }
    return made;
}

} // namespace

// Reads a BMP file without its 14-byte file header into a global block that the caller frees. The
// stream must stand at the start of the file. A wrong signature or a short read gives null without
// a message, while lack of memory is reported.
plat::MemoryHandle ReadPackedDIB(QVCByteStream* stream) {
    if (stream == nullptr) return nullptr;
    u8 file[14];
    u32 got = 0;
    if (stream->Read(file, 1, sizeof file, &got) != 0 || got != sizeof file || file[0] != 'B' ||
        file[1] != 'M')
        return nullptr;
    u32 total = 0;
    stream->GetSize(&total);
    const u32 size = total > sizeof file ? total - sizeof file : 0;
    const plat::MemoryHandle block = size ? plat::GlobalAlloc(plat::GHND, size) : nullptr;
    if (block == nullptr) {
        ReportNoRoomFor(stream);
        return nullptr;
    }
    void* p = plat::GlobalLock(block);
    if (p == nullptr) {
        plat::GlobalFree(block);
        Report(1002);
        return nullptr;
    }
    const bool read = stream->Read(p, 1, size, &got) == 0 && got == size;
    plat::GlobalUnlock(block);
    if (!read) {
        plat::GlobalFree(block);
        return nullptr;
    }
    // The file header tells where its pixels begin.
    const u32 offset = LittleEndian32(file + 10);
    // The offset counts from the start of the file, the block from 14 bytes later: the usual 1078
    // of an 8-bit file becomes 1064. An offset below 14 cannot be right, so the pixels are then
    // taken to follow the table.
    return offset >= sizeof file ? PixelsAfterTable(block, size, offset - sizeof file, stream) : block;
}

// Only BMP files are turned into bitmaps; a missing file or another type gives an empty handle
// without a message. The packed DIB can be freed at once because the bitmap has its own pixels.
// The stream is closed and deleted here in every case.
QVCDibHandle LoadBitmapFile(const char* name) {
    QVCByteStream* stream = name ? GetDisplayHost().OpenPackedResource(name) : nullptr;
    if (stream == nullptr) return {};
    QVCDibHandle made;
    if (GetImageFileType(stream) == 0) {
        if (const plat::MemoryHandle dib = ReadPackedDIB(stream)) {
            made = CreateBitmapFromPackedDIB(dib, GetCurrentPalette());
            plat::GlobalFree(dib);
        }
    }
    stream->Close(0);
    delete stream;
    return made;
}

QVCDibHandle LoadBitmapResource(u16 id, u16 quiet) {
    u32 size = 0;
    const plat::BitmapInfoHeader* dib = FindBitmapResource(id, &size);
    const QVCDibHandle made = dib ? CreateBitmapFromDIB(dib, GetCurrentPalette(), size) : QVCDibHandle();
    // A missing resource and a bitmap that could not be made give the same message 1045; a nonzero
    // quiet leaves it out.
    if (made.m_Bitmap == plat::kNoBitmap && !quiet) Report(1045, id);
    return made;
}

QVCDibHandle LoadBitmapResourceOrReport(u16 id) {
    return LoadBitmapResource(id, 0);
}

// Loads a stored picture by name. The name gets a leading "@" and the extension where they are
// missing: "pic" becomes "@pic" plus DibExtension(), while "@pic.DIB" is used as it is.
QVCDibHandle LoadDIBByName(const QVCString& name, u16 quiet) {
    QVCString path;
    if (name.GetLength() == 0 || name.GetBuffer()[0] != '@') path = "@";
    path += name;
    const i32 n = path.GetLength();
    // The length test comes first because the comparison starts four characters before the end.
    if (n < 4 || strcasecmp(path.GetBuffer() + n - 4, ".dib") != 0) path += DibExtension();

    QVCDibHandle made;
    QVCPictureSource source;
    if (source.Open(path.GetBuffer(), 0, 0, 0x1000) == 0 && source.IsReady()) {
        QVCStoreItem* item = nullptr;
        source.ReadBlock(item, 0);
        source.Close(0);
        // The kind must be tested before the cast, as the source may deliver another sort of item.
        if (item != nullptr && item->GetKind() == kItemPicture) {
            auto* picture = static_cast<QVCBitmapItem*>(item);
            // The bitmap passes to the caller, so the item has to give up ownership before it is
            // deleted below.
            picture->m_OwnsBitmap = 0;
            made = picture->m_Dib;
        }
        delete item;
    }
    // The message shows the name as the caller gave it, without the added prefix or extension.
    if (made.m_Bitmap == plat::kNoBitmap && !quiet) Report(1045, name);
    return made;
}
