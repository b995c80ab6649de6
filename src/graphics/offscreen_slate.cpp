/*
 * Keeps a bitmap in memory that can be drawn on through a device context borrowed from a shared
 * pool, or changed directly through its pixel bytes. Most constructors go through Init, which maps
 * the coordinates, takes a context and selects a given or newly made bitmap; Attach puts another
 * bitmap in later. Suspend hands the context back while keeping the bitmap, and Resume must
 * succeed before context drawing continues. The copy and grey methods find the pixels with
 * GetDIBInfo and return 0 when there are none to work on.
 */
#include "graphics/offscreen_slate.h"

#include "graphics/dib.h"
#include "graphics/display_host.h"
#include "graphics/pixel_copy.h"
#include "graphics/wing_dc_pool.h"

QVCOffscreenSlate::QVCOffscreenSlate() {
    SelectPalette(GetCurrentPalette(), 1);
}

QVCOffscreenSlate::QVCOffscreenSlate(i32 width, i32 height) {
    Init(nullptr, width, height, 0, 0, 0, 0);
}

QVCOffscreenSlate::QVCOffscreenSlate(i32 width, i32 height, i32 x, i32 y) {
    Init(nullptr, width, height, x, y, 0, 0);
}

// The reference slate has no influence: the format depends on deep and the current palette alone.
QVCOffscreenSlate::QVCOffscreenSlate(const QVCSlate* reference, i32 width, i32 height, u16 deep) {
    (void)reference;
    Init(nullptr, width, height, 0, 0, 0, deep);
}

// Init sets m_OwnsBitmap only for a bitmap it makes itself, so deleting this one stays with the
// caller, who must keep it alive while the slate uses it.
QVCOffscreenSlate::QVCOffscreenSlate(const QVCDibHandle& bitmap) {
    Init(&bitmap, GetBitmapWidth(bitmap.m_Bitmap), GetBitmapHeight(bitmap.m_Bitmap), 0, 0, bitmap.m_TopDown,
         0);
}

QVCOffscreenSlate::QVCOffscreenSlate(i32 width, i32 height, i32 x, i32 y, u16 topDown, u16 deep) {
    Init(nullptr, width, height, x, y, topDown, deep);
}

QVCOffscreenSlate::~QVCOffscreenSlate() {
    Release();
}

void QVCOffscreenSlate::Release() {
    // GDI does not delete a bitmap that is still selected into a context, so the earlier one goes
    // back in before DeleteObject.
    if (m_DC != plat::kNoDc && m_PreviousBitmap.m_Bitmap != plat::kNoBitmap)
        plat::SelectObject(m_DC, m_PreviousBitmap.m_Bitmap);
    if (m_OwnsBitmap) plat::DeleteObject(m_Bitmap.m_Bitmap);
    GetWinGDCPool().FreeDC(m_DC);
    m_DC = plat::kNoDc;
    m_Bitmap.Clear();
    m_PreviousBitmap.Clear();
    m_OwnsBitmap = 0;
    m_Attached = 0;
}

void QVCOffscreenSlate::Suspend() {
    if (m_DC == plat::kNoDc) return;
    if (m_PreviousBitmap.m_Bitmap != plat::kNoBitmap) plat::SelectObject(m_DC, m_PreviousBitmap.m_Bitmap);
    // The remembered bitmap belongs to the context being handed back, and Resume may receive a
    // different one. m_Bitmap, m_OwnsBitmap and m_Attached stay as they are, because Resume and
    // Release still need them.
    m_PreviousBitmap.Clear();
    GetWinGDCPool().FreeDC(m_DC);
    m_DC = plat::kNoDc;
}

// Returns true at once when a context is already held, and false when no bitmap is attached or the
// pool yields no context.
bool QVCOffscreenSlate::Resume() {
    if (m_DC != plat::kNoDc) return true;
    if (!m_Attached || m_Bitmap.m_Bitmap == plat::kNoBitmap) return false;
    m_DC = GetWinGDCPool().AllocDC();
    if (m_DC == plat::kNoDc) return false;
    Select(m_Bitmap);
    SelectPalette(GetCurrentPalette(), 1);
    // Replaces any clipping the pooled context still carries with a region wide enough not to cut
    // into drawing on the bitmap.
    QVCRegion(-32767, -32767, 32767, 32767).Select(m_DC);
    return true;
}

void QVCOffscreenSlate::Select(const QVCDibHandle& bitmap) {
    m_Bitmap = bitmap;
    const plat::BitmapHandle previous = plat::SelectObject(m_DC, bitmap.m_Bitmap);
    // Only the first bitmap displaced is remembered. On a second Select, SelectObject returns the
    // slate's own earlier bitmap, and storing that would lose the one the context came with.
    if (m_PreviousBitmap.m_Bitmap == plat::kNoBitmap) m_PreviousBitmap.m_Bitmap = previous;
    m_Attached = 1;
}

void QVCOffscreenSlate::Init(const QVCDibHandle* bitmap, i32 width, i32 height, i32 x, i32 y, u16 topDown,
                             u16 deep) {
    // A negative height asks for a top-down bitmap: -100 becomes a height of 100 for the mapping,
    // and -100 is passed on again when the bitmap is created.
    if (height < 0) {
        height = -height;
        topDown = 1;
    }
    SetMapping(QVCRect(0, 0, width, height), QVCRect(x, y, x + width, y + height));
    m_DC = GetWinGDCPool().AllocDC();
    if (deep) m_BitsPerPixel = 24;
    if (bitmap) {
        if (bitmap->m_Bitmap != plat::kNoBitmap) Select(*bitmap);
    } else {
        // Both sizes must fit in 16 bits here, though the mapping above takes them in full.
        const i16 w = static_cast<i16>(width);
        const i16 h = static_cast<i16>(topDown ? -height : height);
        const QVCDibHandle made = deep ? CreateDIBSection24(m_DC, GetCurrentPalette(), w, h, nullptr, nullptr)
                                       : CreateWinGBitmap(m_DC, GetCurrentPalette(), w, h, nullptr, nullptr);
        // When creation fails nothing is selected and the constructor reports no error.
        if (made.m_Bitmap != plat::kNoBitmap) {
            m_OwnsBitmap = 1;
            Select(made);
        }
    }
    SelectPalette(GetCurrentPalette(), 1);
    if (m_DC != plat::kNoDc) QVCRegion(-32767, -32767, 32767, 32767).Select(m_DC);
}

void QVCOffscreenSlate::Attach(plat::BitmapHandle bitmap, void* bits, u16 topDown) {
    // Being given the bitmap already in use only ends the slate's ownership, so Release will not
    // delete it; bits and topDown are ignored in this case.
    if (bitmap != plat::kNoBitmap && bitmap == m_Bitmap.m_Bitmap) {
        m_OwnsBitmap = 0;
        return;
    }
    if (m_DC == plat::kNoDc) {
        m_DC = GetWinGDCPool().AllocDC();
        SelectPalette(m_Palette != plat::kNoPalette ? m_Palette : GetCurrentPalette(), 1);
    } else {
        // A slate that already draws somewhere lets go of that first.
        if (m_PreviousBitmap.m_Bitmap != plat::kNoBitmap) plat::SelectObject(m_DC, m_PreviousBitmap.m_Bitmap);
        if (m_OwnsBitmap) plat::DeleteObject(m_Bitmap.m_Bitmap);
        m_OwnsBitmap = 0;
        m_PreviousBitmap.Clear();
    }
    QVCDibHandle given(bitmap, bits);
    given.m_TopDown = topDown;
    Select(given);
    const i32 w = GetBitmapWidth(bitmap), h = GetBitmapHeight(bitmap);
    // The logical origin survives the change of bitmap: with origin (10, 20), a 64 x 32 bitmap
    // gets the logical rectangle (10, 20, 74, 52).
    const QVCPoint origin = GetOrigin();
    SetMapping(QVCRect(0, 0, w, h), QVCRect(origin.x, origin.y, origin.x + w, origin.y + h));
}

i16 QVCOffscreenSlate::CopyFromOffscreenSlate(QVCOffscreenSlate* source, const QVCRect* sourceRect,
                                              const QVCRect* destRect, u16 flags) {
    if (source == nullptr || sourceRect == nullptr || destRect == nullptr) return 0;
    plat::BitmapInfoHeader dh, sh;
    void* dbits = GetDIBInfo(m_Bitmap.m_Bitmap, m_Bitmap.m_Bits, m_Bitmap.m_TopDown, &dh);
    const QVCDibHandle sb = source->GetBitmap();
    void* sbits = GetDIBInfo(sb.m_Bitmap, sb.m_Bits, sb.m_TopDown, &sh);
    const QVCRect within = CommonRect(m_State.m_ClipRegion.GetBox(), GetDeviceRect());
    const QVCRect d = CommonRect(*destRect, within);
    // The destination limits are shifted into source coordinates so that both rectangles lose the
    // same edges. With limits (0, 0, 100, 100), source (0, 0, 50, 50) and destination (-10, 0, 40,
    // 50), the shift is 10: d becomes (0, 0, 40, 50) and s becomes (10, 0, 50, 50), both 40 wide.
    QVCRect moved = within;
    moved.Offset(sourceRect->left - destRect->left, sourceRect->top - destRect->top);
    const QVCRect s = CommonRect(*sourceRect, moved);
    if (d.IsEmpty() || s.IsEmpty() || dbits == nullptr || sbits == nullptr) return 0;
    // BitBlt converts 16-bit pixels to 24-bit itself and clips to the context, so it takes the
    // whole rectangles.
    if (sh.biBitCount == 16 && dh.biBitCount == 24 && flags == 0)
        return plat::BitBlt(m_DC, destRect->left, destRect->top, destRect->Width(), destRect->Height(),
                            source->GetDC(), sourceRect->left, sourceRect->top, plat::SRCCOPY)
                   ? 1
                   : 0;
    return static_cast<i16>(
        CopyPixelsMapped(dbits, &dh, &d, sbits, &sh, &s, flags, GetTransparentColourIndex()));
}

i16 QVCOffscreenSlate::CopyFromWindowSlate(QVCWindowSlate* source, const QVCRect* sourceRect,
                                           const QVCRect* destRect, u16 flags) {
    if (source == nullptr || sourceRect == nullptr || destRect == nullptr) return 0;
    const plat::MemoryHandle grab =
        ScreenToDIB(source->GetDC(), sourceRect, source->GetPalette(), 8, plat::BI_RGB, plat::DIB_PAL_COLORS);
    if (grab == nullptr) return 0;
    i16 result = 0;
    plat::BitmapInfoHeader dh;
    void* dbits = GetDIBInfo(m_Bitmap.m_Bitmap, m_Bitmap.m_Bits, m_Bitmap.m_TopDown, &dh);
    auto* gh = static_cast<plat::BitmapInfoHeader*>(plat::GlobalLock(grab));
    if (dbits != nullptr && gh != nullptr) {
        // The grab's pixels become palette indexes through its table before they are copied, so nothing
        // else of the destination is touched.
        const auto* table = reinterpret_cast<const u16*>(reinterpret_cast<const u8*>(gh) + 40);
        u8* pixels = DIBBits(gh);
        bool identity = true;
        for (int i = 0; i < 256 && identity; ++i)
            identity = (table[i] & 0xFF) == i;
        // If entry 5 holds 17, each pixel of value 5 becomes 17. The loop runs over biSizeImage
        // bytes, so ScreenToDIB must have filled that field in.
        if (!identity)
            for (u32 i = 0; i < gh->biSizeImage; ++i)
                pixels[i] = static_cast<u8>(table[pixels[i]]);
        // The grab holds just the requested area, so its own coordinates start at 0.
        const QVCRect all(0, 0, sourceRect->Width(), sourceRect->Height());
        result = static_cast<i16>(CopyPixelsMapped(dbits, &dh, destRect, pixels, gh, &all, flags ? 1 : 0,
                                                   GetTransparentColourIndex()));
    }
    plat::GlobalUnlock(grab);
    plat::GlobalFree(grab);
    return result;
}

i16 QVCOffscreenSlate::GreyRect(const QVCRect* area, const u16 table[256]) {
    if (area == nullptr) return 0;
    const QVCRect d = ToDeviceRect(CommonRect(*area, GetLogicalRect()));
    plat::BitmapInfoHeader h;
    void* bits = GetDIBInfo(m_Bitmap.m_Bitmap, m_Bitmap.m_Bits, m_Bitmap.m_TopDown, &h);
    if (bits == nullptr) return 0;
    // The bitmap's own format decides, also for a given 24-bit bitmap.
    const bool deep = h.biBitCount == 24;
    // An 8-bit bitmap needs the table; a 24-bit one computes its greys and accepts null.
    if (!deep && (table == nullptr || h.biBitCount != 8)) return 0;
    const i32 width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const i32 logicalHeight = GetLogicalRect().Height();
    const u32 stride = plat::DibStride(width, h.biBitCount);
    const i32 x0 = d.left > 0 ? d.left : 0, x1 = d.right < width ? d.right : width;
    for (i32 y = d.top > 0 ? d.top : 0; y < d.bottom && y < height; ++y) {
        // Bottom-up bitmaps store the lowest line first: with a logical height of 100, y 0 is row
        // 99. The logical height can differ from the bitmap's, hence the range check that follows.
        const i32 row = m_Bitmap.m_TopDown ? y : logicalHeight - 1 - y;
        if (row < 0 || row >= height) continue;
        u8* p = static_cast<u8*>(bits) + static_cast<std::size_t>(row) * stride;
        if (!deep) {
            for (i32 x = x0; x < x1; ++x)
                p[x] = static_cast<u8>(table[p[x]]);
            continue;
        }
        for (i32 x = x0; x < x1; ++x) {
            u8* px = p + static_cast<std::ptrdiff_t>(x) * 3;
            // Bytes lie in the order blue, green, red. The weighted brightness is cut to 75
            // percent and capped at 170: a grey of 100 gives 75, while white gives 191 and ends at
            // 170.
            u32 v = (11u * px[0] + 59u * px[1] + 30u * px[2]) / 100 * 75 / 100;
            if (v > 170) v = 170;
            px[0] = px[1] = px[2] = static_cast<u8>(v);
        }
    }
    return 1;
}
