#include "graphics/dib.h"

#include "graphics/display_host.h"
#include "platform/gdi/wing.h"

#include <cstring>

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

u8* DIBBits(plat::BitmapInfoHeader* header) {
    return reinterpret_cast<u8*>(header) + header->biSize + DIBPaletteSize(header);
}

i16 GetBitmapWidth(plat::BitmapHandle bitmap) {
    plat::BitmapDesc d;
    return plat::GetObject(bitmap, &d) ? static_cast<i16>(d.bmWidth) : 0;
}

i16 GetBitmapHeight(plat::BitmapHandle bitmap) {
    plat::BitmapDesc d;
    return plat::GetObject(bitmap, &d) ? static_cast<i16>(d.bmHeight) : 0;
}

void* GetDIBInfo(plat::BitmapHandle bitmap, void* bits, u16 topDown, plat::BitmapInfoHeader* header) {
    const auto signHeight = [&] {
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
        info.bmiHeader.biBitCount = 0;
        const plat::DcHandle dc = plat::CreateCompatibleDC(plat::kNoDc);
        plat::GetDIBits(dc, bitmap, 0, 0, nullptr, &info, plat::DIB_RGB_COLORS);
        plat::DeleteDC(dc);
        *header = info.bmiHeader;
        signHeight();
    }
    return bits;
}

namespace {

// A zero-filled block for a header and 256 colour entries, locked.
plat::BitmapInfo* NewHeaderBlock(plat::MemoryHandle& block) {
    block = plat::GlobalAlloc(plat::GHND, sizeof(plat::BitmapInfo));
    if (block == nullptr) return nullptr;
    auto* info = static_cast<plat::BitmapInfo*>(plat::GlobalLock(block));
    if (info == nullptr) {
        plat::GlobalFree(block);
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

QVCDibHandle CreateWinGBitmap(plat::DcHandle dc, plat::PaletteHandle palette, i16 width, i16 height,
                              void** bits, plat::MemoryHandle* header) {
    if (bits) *bits = nullptr;
    if (header) *header = nullptr;
    if (dc == plat::kNoDc) return {};
    plat::MemoryHandle block = nullptr;
    plat::BitmapInfo* info = NewHeaderBlock(block);
    u16 count = 0;
    if (info == nullptr) return {};
    if (!plat::GetObject(palette, &count)) {
        plat::GlobalUnlock(block);
        plat::GlobalFree(block);
        return {};
    }
    plat::BitmapInfoHeader& h = info->bmiHeader;
    i32 rows = height;
    if (UseWinG()) {
        plat::WinGRecommendDIBFormat(info);
        if (rows >= 0 && h.biHeight < 0) rows = -rows;
    } else {
        h = plat::BitmapInfoHeader{};
        h.biBitCount = 8;
    }
    h.biWidth = width;
    h.biHeight = rows;
    h.biClrUsed = h.biClrImportant = 256;

    plat::PaletteEntry entries[256] = {};
    plat::GetPaletteEntries(palette, 0, count, entries);
    if (plat::GetDeviceCaps(dc, plat::BITSPIXEL) != 8) {
        for (int i = 0; i < count; ++i)
            info->bmiColors[i] = Quad(entries[i]);
        if (count == 256) info->bmiColors[0] = {0, 0, 0, 0};
        if (count == 256 || count == 255) info->bmiColors[255] = {255, 255, 255, 0};
    } else {
        const int r = plat::GetDeviceCaps(dc, plat::NUMCOLORS) / 2;
        plat::PaletteEntry sys[256] = {};
        plat::GetSystemPaletteEntries(dc, 0, 256, sys);
        for (int i = 0; i < 256; ++i) {
            if (i < r || i >= 256 - r)
                info->bmiColors[i] = Quad(sys[i]);
            else if (i < count)
                info->bmiColors[i] = Quad(entries[i]);
        }
    }
    void* pixels = nullptr;
    QVCDibHandle result;
    result.m_Bitmap = UseWinG() ? plat::WinGCreateBitmap(dc, info, &pixels)
                                : plat::CreateDIBSection(dc, info, plat::DIB_RGB_COLORS, &pixels);
    result.m_Bits = pixels;
    result.m_TopDown = h.biHeight < 0 ? 1 : 0;
    if (result.m_Bitmap == plat::kNoBitmap) result.Clear();
    if (bits) *bits = result.m_Bits;
    HandOver(block, header);
    return result;
}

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
        if (m_Mem == plat::kNoDc || m_Bitmap == plat::kNoBitmap) return;
        m_OldPalette = plat::SelectPalette(dc, palette, false);
        if (realise) plat::RealizePalette(dc);
        m_OldMemPalette = plat::SelectPalette(m_Mem, palette, false);
        if (realise) plat::RealizePalette(m_Mem);
        const plat::BitmapHandle old = plat::SelectObject(m_Mem, m_Bitmap);
        m_Ok = plat::BitBlt(m_Mem, 0, 0, width, height, dc, x, y, plat::SRCCOPY);
        plat::SelectObject(m_Mem, old);
    }
    AreaCopy(const AreaCopy&) = delete;
    AreaCopy& operator=(const AreaCopy&) = delete;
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

plat::MemoryHandle ScreenToDIB(plat::DcHandle dc, const QVCRect* area, plat::PaletteHandle palette,
                               u16 bitsPerPixel, u16 compression, u16 usage) {
    if (area == nullptr) return nullptr;
    const i32 w = area->Width(), h = area->Height();
    AreaCopy copy(dc, area->left, area->top, w, h, palette, false);
    if (!copy.Ok()) return nullptr;
    const u32 stride = plat::DibStride(w, bitsPerPixel);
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
    header->biClrUsed = header->biClrImportant = 256;
    auto* info = reinterpret_cast<plat::BitmapInfo*>(header);
    if (copy.Read(h, DIBBits(header), info, usage) != h) {
        plat::GlobalUnlock(block);
        plat::GlobalFree(block);
        return nullptr;
    }
    if (header->biSizeImage == 0) header->biSizeImage = static_cast<u32>(h) * stride;
    plat::GlobalUnlock(block);
    return block;
}

plat::MemoryHandle GrabScreenDIB(plat::DcHandle dc, const QVCRect* area) {
    if (area == nullptr) return nullptr;
    const i32 w = area->right - area->left + 1, h = area->bottom - area->top + 1;
    AreaCopy copy(dc, area->left, area->top, w, h, GetCurrentPalette(), true);
    if (!copy.Ok()) return nullptr;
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
    plat::GdiFlush();
    return ok;
}
